// The supplier register's demo: module "FCdForne" checked for the demo user, then the screen
// driven offscreen: an inclusion with its code, the supplier shown by a consultation, and its
// deletion (so the next run counts from the same code).
#include <QApplication>
#include <QLineEdit>
#include <iostream>
#include <string>

#include "core/acessos.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/suppliers/ui/fcdforne.h"

// Goes through a supplier's whole life on one screen: access check, inclusion, consultation of the
// stored row, and deletion. The shared message recorder works both ways, since its shown list
// tells what the screen said and its script supplies answers, so it is cleared between stages. The
// code assigned at inclusion is read from the table by name and then used for the deletion. The
// result is 0 only when no row with that code remains.
int DemoFornecedores(plat::db::Connection& conexao, plat::RecordingMessageService& mensagens) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    const TModulo* m = TModulosBO::Busca("FCdForne");
    // An unknown module gives a null pointer, so it is tested before its menu option is read; the
    // refusal line below makes the same distinction.
    if (!m || !TModulosBO::get().verificaAcesso(m->opcaoMenu, m->nome)) {
        linha("Módulo FCdForne: " + std::string(m ? m->recusa : "desconhecido"));
        return 1;
    }
    linha("Módulo FCdForne (" + NomeUsuarioLogado + "): nível " + NivelAcessoCache("FCdForne"));
    const std::string nome = "FORNECEDOR DEMONSTRACAO LTDA";
    plat::db::Query antigo(conexao);
    // Removes a row left by a run that stopped before its own deletion, so the later lookup by
    // name finds the new supplier.
    antigo.SetSQL("delete from FORNECE where NOME = :N");
    antigo.ParamByName("N").AsString(nome);
    antigo.ExecSQL();
    TFCdForne tela(nullptr, &conexao);
    // The screen lives on the stack, so Qt must not delete it when it closes.
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.show();
    QApplication::processEvents();
    // Leaves only the inclusion's messages in the list, which the success test below depends on.
    mensagens.Clear();
    tela.BtIncClick();
    tela.Nome->setText(plat::qt::ToQString(nome));
    tela.Endereco->setText("RUA DAS FLORES");
    tela.Numero->setText("100");
    tela.Bairro->setText("CENTRO");
    tela.Estado->setText("SP");
    tela.CodCidade->setText("00100");
    tela.Cep->SetValue("01001000");
    tela.CodTipoPes->setText("J");
    tela.CGCCPF->SetEditMask("");
    tela.CGCCPF->SetValue("11444777000161");
    tela.InscEst->setText("ISENTO");
    tela.BtOkClick();
    for (const auto& msg : mensagens.shown) linha(msg.text);
    // rfind with position 0 is a prefix test: the inclusion counts as done only if the last
    // message starts with this text. The empty check comes first because back() needs an element.
    if (mensagens.shown.empty() || mensagens.shown.back().text.rfind("O código do fornecedor ", 0) != 0) return 1;
    std::string codigo;
    {
        plat::db::Query q(conexao);
        // The left join still returns the supplier when its city code has no match in CIDADES.
        q.SetSQL("select CODFORNEC, CIDADES.CIDADE from FORNECE left join CIDADES on CIDADES.CODCIDADE = FORNECE.CODCIDADE "
                 "where NOME = :N");
        q.ParamByName("N").AsString(nome);
        q.Open();
        codigo = plat::Trim(q.Fields(0).AsString());
        linha("Gravado: " + codigo + " - " + nome + " (" + plat::Trim(q.Fields(1).AsString()) + ")");
    }
    mensagens.script.push_back(plat::MsgButton::Yes);  // leave the inclusion
    tela.BtCancelarClick();
    mensagens.Clear();
    // The deletion's question defaults to "Não": the clerk answers "Sim".
    mensagens.script.push_back(plat::MsgButton::Yes);
    tela.BtExcClick();
    // The code is entered after the delete button's handler and then validated by a direct call;
    // the answer queued above must already be waiting by then.
    tela.CodFornec->setText(plat::qt::ToQString(codigo));
    tela.FValidaCodigo();
    for (const auto& msg : mensagens.shown) linha("Exclusão: " + msg.text);
    plat::db::Query r(conexao);
    // Counts in the table instead of relying on the messages: zero rows with this code means the
    // deletion took effect.
    r.SetSQL("select count(*) from FORNECE where CODFORNEC = :C");
    r.ParamByName("C").AsString(codigo);
    r.Open();
    linha("Fornecedor " + codigo + " excluído: " + std::string(r.Fields(0).AsInteger() == 0 ? "sim" : "não"));
    return r.Fields(0).AsInteger() == 0 ? 0 : 1;
}

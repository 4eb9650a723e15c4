// The credit record and delivery places' demo: the demo customer's credit record saved from the
// registry's values, and two delivery places saved beside its default address.
#include <QApplication>
#include <QLineEdit>
#include <iostream>
#include <string>

#include "core/acessos.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customer-satellites/ficha/localentrega.h"
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"
#include "backoffice/customer-satellites/ficha/ui/frmlocalentrega.h"
#include "backoffice/exchanges/ui/frames.h"

// Reads one customer, opens the credit record from those values, saves it, and then enters
// delivery places for the same customer through a second screen. The customer's code is what ties
// the steps together. Each saved result is read back, the record by a query and the places through
// their controller, so success rests on stored data and not on what the screens show. Any failed
// step prints its reason with the messages recorded so far and returns 1.
int DemoFichaCadastral(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    plat::ScopedRecordingMessages mensagens;
    auto falha = [&](const std::string& o_que) {
        linha(o_que);
        for (const auto& m : mensagens->shown) linha("Mensagem: " + m.text);
        return 1;
    };
    plat::db::Query q(conexao);
    // Takes the lowest eight-character code, leaving out the all-zero one.
    q.SetSQL("SELECT FIRST 1 * FROM CLIENTE WHERE CHAR_LENGTH(CODCLIENTE) = 8 AND CODCLIENTE <> '00000000' "
             "ORDER BY CODCLIENTE");
    q.Open();
    if (q.Eof()) return falha("Ficha cadastral: nenhum cliente de demonstração");
    // A column missing from the result gives an empty string, because FindField's pointer is
    // tested before use.
    auto campo = [&](const char* nome) {
        plat::db::Field* f = q.FindField(nome);
        return f ? plat::Trim(f->AsString()) : std::string();
    };
    // The values are filled in by position, so their order must follow the struct's fields. They
    // are copied out as strings before the query is closed.
    TDadosRegistroFicha dados{campo("CODCLIENTE"), campo("NOME"),   campo("CGCCPF"), campo("ENDERECO"),
                              campo("NUMERO"),     campo("BAIRRO"), campo("ESTADO"), campo("CODCIDADE"),
                              campo("CEP"),        campo("FONE"),   campo("PREFIXCELULAR"), campo("CELULAR"),
                              campo("EMAIL")};
    q.Close();
    const std::string codigo = dados.codigo;

    // The credit record: none yet, so the registry's values start one.
    GravaNivelAcessoCache("FFichaCadastral", "3");
    TFFichaCadastral::PerguntaImpressao() = [] { return std::string("C"); };
    // The answer is queued before the screen opens, since no one is there to reply to a question
    // it asks.
    mensagens->script = {plat::MsgButton::Yes};
    AbreFichaCadastral(dados);
    TFFichaCadastral* ficha = TFFichaCadastral::Instancia();
    // The screen is reached through its shared instance pointer, which is tested before anything
    // is typed into it.
    if (!ficha) return falha("Ficha cadastral: a tela não abriu");
    ficha->SetTexto("NOMEMAECLI", "JOANA DAS DORES");
    ficha->SetTexto("NOMEREF1", "CARLOS REFERENCIA");
    ficha->SetTexto("TELEFONEREF1", "3133334444");
    ficha->btOkClick();
    ficha->close();
    // Lets Qt deliver the events left by closing the screen before the table is read.
    QApplication::processEvents();
    plat::db::Query f(conexao);
    f.SetSQL("SELECT CODFICHA FROM FICHACADASTRAL WHERE CODCLIENTE = :C");
    f.ParamByName("C").AsString(codigo);
    f.Open();
    if (f.Eof()) return falha("Ficha cadastral " + codigo + " não gravada");
    linha("Ficha cadastral " + codigo + " gravada");
    f.Close();

    // Two delivery places beside the default address, from a postcode of the demo table.
    auto* locais = new TFrmLocalEntrega();
    locais->show();
    locais->frameCliente->edCodCliente->setText(plat::qt::ToQString(codigo));
    // Setting the text from code is not the same as a user leaving the field, so the validation
    // and the exit handler are called here in turn.
    locais->frameCliente->FValidaCliente();
    locais->frameClienteedCodClienteExit();
    // Both places use the same postcode and differ in description and number: OBRA DO CENTRO gets
    // 10, DEPOSITO gets 20.
    for (const char* nome : {"OBRA DO CENTRO", "DEPOSITO"}) {
        locais->edtLocalEntrega->setText(plat::qt::ToQString(nome));
        locais->edtCEP->SetValue("30110000");
        // Runs after the postcode is set, as it fills the address from it, and before the place is
        // included.
        locais->PPreencheEnderecoCep();
        locais->edtNumero->setText(std::string(nome) == "DEPOSITO" ? "20" : "10");
        locais->btnIncluirEntregaClick();
    }
    // One save covers both places, so it comes after the loop.
    locais->btnGravarClick();
    delete locais;
    plat::RowSet lidos;
    // The row set gets its columns here, before the controller loads the saved places into it.
    TLocalEntregaController::CriaTabelaLocais(lidos);
    TLocalEntregaController::get().carregaLocaisEntrega(codigo, lidos);
    std::string nomes;
    // The separator is added only once nomes has text, so two names A and B come out as "A, B"
    // with no leading comma.
    for (lidos.First(); !lidos.Eof(); lidos.Next())
        nomes += (nomes.empty() ? "" : ", ") + plat::Trim(lidos.FieldByName("DESCRICAO").AsString());
    // Three is the default address plus the two places included above; any other count fails and
    // prints the names found.
    if (lidos.RecordCount() != 3) return falha("Locais de entrega " + codigo + ": " + nomes);
    linha("Locais de entrega " + codigo + ": " + nomes);
    return 0;
}

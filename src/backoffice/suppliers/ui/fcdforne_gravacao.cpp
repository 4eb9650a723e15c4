// "&Ok" on the supplier screen: the checks in their order, then one transaction for the supplier
// row, its code sequence, accounts, contacts, lines, the customer and carrier links, the audit and
// the integration rows; and the deletion, which becomes a deactivation when the supplier has moved.
#include <QCheckBox>
#include <cstdlib>
#include <set>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "core/rotinasreceber.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/normaliza.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registries/registros.h"
#include "backoffice/suppliers/cadforne.h"
#include "backoffice/suppliers/distribuidorb2b.h"
#include "backoffice/suppliers/ui/fcdforne.h"
#include "backoffice/suppliers/ui/fornecedoresglobais.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// This one list drives both the insert and the update in GravaLinha, and each column name is also
// its parameter name. A column added here needs a value bound there as well, in both modes.
const char* const kColunas[] = {"CODFORNEC", "NOME", "NOMEFANTASIA", "BAIRRO", "CEP", "CAMPOLIVRE1", "CAMPOLIVRE2",
                                "CGCCPF", "CODCIDADE", "CODTIPO", "CONTACX", "CONTATO", "CTCTBRED", "ENDERECO",
                                "COMPLEMENTO", "NUMERO", "ESTADO", "FAX", "FONE", "INSCEST", "OBSERVACAO", "PESSOA_FJ",
                                "HOMEPAGE", "EMAIL", "ATIVO", "CODCLIENTE", "CELULAR", "INSCMUNICIPAL", "TIPOFORNECE",
                                "COMISSAO", "IDENTIFICACAO", "CARACTERISTICA_TRIBUTARIA", "REGIMETRIBUTARIO",
                                "DETALHE_REGIME"};

} // namespace

// The supplier's row as the integration rows take it: every column of FORNECE.
TLinhaTabela TFCdForne::LinhaFornece(const std::string& codigo) {
    // The row is read back from the table through con_ and not from the screen, so inside an open
    // transaction it shows what that transaction has already written. Null columns are still
    // defined, with an empty Variant. A code with no row gives back a line without columns.
    TLinhaTabela linha;
    plat::db::Query q(con_);
    q.SetSQL("select * from FORNECE where CODFORNEC = :C");
    q.ParamByName("C").AsString(codigo);
    q.Open();
    if (!q.Eof())
        for (int i = 0; i < q.FieldCount(); ++i)
            linha.Define(q.Fields(i).Name(), q.Fields(i).IsNull() ? plat::Variant() : plat::Variant(q.Fields(i).AsString()));
    return linha;
}

// True for the whole run of BtOkClick, even when the focus has moved to a field or a message box
// meanwhile, and also while the button merely holds the focus.
bool TFCdForne::OkComFoco() const { return ok_ || BtOk->hasFocus(); }

// Runs the search in mode "P", the deletion path in "E", and otherwise the field checks followed
// by Grava. The first check that returns false ends the chain, so nothing is written unless they
// all passed.
void TFCdForne::BtOkClick() {
    if (modo_ == "P") {
        PSelecionaPesquisa();
        return;
    }
    recarrega_ = "N";
    PanFornec->setCurrentIndex(0);
    // Spaces are normalised before any check runs, so the checks and the save read the same text
    // from the fields.
    plat::qt::NormalizaEspacosEdits(this);
    if (listaContasAberta_) btFecharContasClick();
    // A scope guard: ok_ goes back to false on each of the returns below and also when a check
    // throws, so OkComFoco cannot stay true after the chain has ended.
    struct TOk {
        bool& f;
        explicit TOk(bool& x) : f(x) { f = true; }
        ~TOk() { f = false; }
    } ok(ok_);
    // While the code field is still enabled, "&Ok" only checks the code. The deletion is reached
    // only with that field locked and a supplier loaded (consulta_).
    if (modo_ == "E") {
        if (CodFornec->isEnabled()) FValidaCodigo();
        else if (consulta_) PExcluiFornecedor();
        return;
    }
    using Check = bool (TFCdForne::*)();
    // The order matters to the clerk, since the chain stops at the first failure and only that one
    // is reported. The customer check comes after these and before the second group.
    for (Check c : {&TFCdForne::FValidaCodigo, &TFCdForne::FValidaNome, &TFCdForne::NomeFantasiaExit2,
                    &TFCdForne::FValidaTipo, &TFCdForne::FValidaEndereco, &TFCdForne::FValidaNumero,
                    &TFCdForne::FValidaEstado, &TFCdForne::FValidaCidade, &TFCdForne::FValidaCep,
                    &TFCdForne::FValidaTipoPessoa, &TFCdForne::FValidaCgcCpf, &TFCdForne::FValidaInscEstadual,
                    &TFCdForne::FValidaContaContabil}) {
        // The mode is read again before each check, so a check that leaves the screen in "C" or
        // without a mode ends the chain instead of letting the rest run on a screen that is no
        // longer being edited.
        if (modo_ == "C" || modo_.empty()) return;
        if (!(this->*c)()) return;
    }
    // The customer is optional: a blank code skips its check, and GravaLinha then stores null.
    if (!plat::Trim(Texto(CodCliente)).empty() && !CodClienteExit2()) return;
    for (Check c : {&TFCdForne::FValidaContaCaixa, &TFCdForne::FValidaTipoFornecedor, &TFCdForne::FValidaBairro,
                    &TFCdForne::FValidaContasFiliais, &TFCdForne::FValidaContatos, &TFCdForne::FValidaEmail,
                    &TFCdForne::FValidaRegime})
        if (!(this->*c)()) return;
    // The second group of checks runs without looking at the mode, so it is tested here. Grava
    // treats whatever is not "I" as an alteration and must be reached only with "I" or "A".
    if (modo_ != "I" && modo_ != "A") return;
    const std::string modo = modo_;
    // A failed save keeps the screen in its mode with what was typed.
    if (!Grava()) return;
    if (modo == "I") {
        PExecutaOpcao();
    } else if (consulta_) {
        Volta();
    } else {
        PExecutaOpcao();
    }
}

// Writes the supplier's own row from the fields on the screen, as an insert or as an update of the
// row with this code. It opens no transaction and catches nothing: Grava does both, and an
// exception from here makes it roll back.
void TFCdForne::GravaLinha(bool inclusao, const std::string& codigo) {
    plat::db::Query q(con_);
    std::string sql;
    if (inclusao) {
        std::string cols, params;
        // Both lists grow in step, so names and parameters stay paired: after two columns they are
        // "CODFORNEC, NOME" and ":CODFORNEC, :NOME".
        for (const char* c : kColunas) {
            cols += (cols.empty() ? "" : ", ") + std::string(c);
            params += (params.empty() ? ":" : ", :") + std::string(c);
        }
        sql = "insert into Fornece\n  (" + cols + ")\nvalues\n  (" + params + ")";
    } else {
        // CODFORNEC is in the set list too, so the key in the where clause has a parameter of its
        // own, OLD_CODFORNEC. Both receive the same code, and an alteration therefore never
        // renumbers a supplier.
        std::string sets;
        for (const char* c : kColunas) sets += (sets.empty() ? "" : ",\n  ") + std::string(c) + " = :" + c;
        sql = "update Fornece\nset\n  " + sets + "\nwhere\n  CODFORNEC = :OLD_CODFORNEC";
    }
    q.SetSQL(sql);
    auto texto = [&](const char* coluna, const std::string& valor) { q.ParamByName(coluna).AsString(valor); };
    auto inteiro = [&](const char* coluna, int valor) { q.ParamByName(coluna).AsInteger(valor); };
    texto("CODFORNEC", codigo);
    texto("NOME", plat::UpperCase(Texto(Nome)));
    texto("NOMEFANTASIA", plat::UpperCase(Texto(NomeFantasia)));
    texto("BAIRRO", plat::UpperCase(Texto(Bairro)));
    texto("CEP", SomenteNumeros(Cep->Value()));
    texto("CAMPOLIVRE1", Texto(CampoLivre1));
    texto("CAMPOLIVRE2", Texto(CampoLivre2));
    texto("CGCCPF", CgcCpfDigitos());
    texto("CODCIDADE", Texto(CodCidade));
    texto("CODTIPO", Texto(CodTipo));
    texto("CONTACX", plat::Trim(ContaCx->Value()));
    texto("CONTATO", plat::UpperCase(Texto(Contato)));
    // A blank or non-integer account is stored as null, not as 0, which would read as an account
    // number.
    const std::string conta = plat::Trim(Texto(ContaRedu));
    if (conta.empty() || !EhInteiro(conta)) q.ParamByName("CTCTBRED").Clear();
    else inteiro("CTCTBRED", plat::StrToIntDef(conta, 0));
    texto("ENDERECO", plat::UpperCase(Texto(Endereco)));
    texto("COMPLEMENTO", plat::UpperCase(Texto(Complemento)));
    texto("NUMERO", plat::UpperCase(Texto(Numero)));
    texto("ESTADO", plat::UpperCase(Texto(Estado)));
    texto("FAX", ApenasDigitos(Texto(Fax)));
    texto("FONE", ApenasDigitos(Texto(Fone)));
    texto("INSCEST", plat::UpperCase(Texto(InscEst)));
    q.ParamByName("OBSERVACAO").AsString(Texto(Observacao));
    texto("PESSOA_FJ", plat::UpperCase(Texto(CodTipoPes)));
    texto("HOMEPAGE", plat::LowerCase(Texto(HomePage)));
    texto("EMAIL", plat::LowerCase(Texto(EMail)));
    // A new supplier is active whatever the check box shows. In an alteration the box decides, so
    // clearing it brings back a supplier that PExcluiFornecedor had deactivated.
    texto("ATIVO", inclusao ? "S" : (Desativado->isChecked() ? "N" : "S"));
    const std::string cliente = plat::Trim(Texto(CodCliente));
    if (cliente.empty()) q.ParamByName("CODCLIENTE").Clear();
    else texto("CODCLIENTE", cliente);
    texto("CELULAR", ApenasDigitos(Texto(Celular)));
    texto("INSCMUNICIPAL", plat::UpperCase(Texto(InscMun)));
    texto("TIPOFORNECE", plat::Trim(Texto(TipoFornec)));
    // The decimal comma becomes a point before the conversion: "2,5" turns into "2.5" and is
    // stored as 2.5. A blank commission is null, which keeps it distinct from a commission of
    // zero.
    const std::string comissao = plat::StringReplace(plat::Trim(Texto(ComissaoPerc)), ",", ".", plat::rfReplaceAll);
    if (comissao.empty()) q.ParamByName("COMISSAO").Clear();
    else q.ParamByName("COMISSAO").AsFloat(std::strtod(comissao.c_str(), nullptr));
    // Without a selection the combo's index is -1, and 0 is stored in its place.
    inteiro("IDENTIFICACAO", cmbIdentificacao->currentIndex() < 0 ? 0 : cmbIdentificacao->currentIndex());
    // 99 is stored when nothing is selected or the text matches no loaded description. The match
    // is by description, so if two entries share the same text the code of the later one wins.
    int ctbr = 99;
    for (const auto& [descricao, cod] : tributarios_)
        if (cmbCtbr->currentIndex() >= 0 && ToQString(descricao) == cmbCtbr->currentText()) ctbr = cod;
    inteiro("CARACTERISTICA_TRIBUTARIA", ctbr);
    // This column and the next store the position in the combo, not a code. Reordering the entries
    // of either combo would change the meaning of the rows already saved.
    inteiro("REGIMETRIBUTARIO", cmbRegime->currentIndex());
    inteiro("DETALHE_REGIME", cmbDetalhe->currentIndex());
    // OLD_CODFORNEC exists only in the update's SQL, so it is bound only there.
    if (!inclusao) texto("OLD_CODFORNEC", codigo);
    const int linhas = q.ExecSQL();
    if (!inclusao) plat::db::ExigeRegistro(linhas, false, "FORNECE", "CODFORNEC = " + codigo);
}

// Reads the accounts grid from row 1 on, leaving row 0 out. The branch is the first two characters
// of column 0, so a cell "01 - Centro" gives "01". A cell that was never filled has no item and
// counts as empty text, and its row is still returned.
std::vector<cadforne::TContaFilial> TFCdForne::ContasDaGrade() const {
    std::vector<cadforne::TContaFilial> r;
    for (int l = 1; l < GridContas->rowCount(); ++l) {
        auto* f = GridContas->item(l, 0);
        auto* c = GridContas->item(l, 1);
        r.push_back({f ? plat::LeftStr(FromQString(f->text()), 2) : std::string(),
                     c ? plat::Trim(FromQString(c->text())) : std::string()});
    }
    return r;
}

// Hands over the grid's rows from 1 on, their five columns in the order of TContato's fields.
// Blank rows are passed along too, so dropping them is not done here.
void TFCdForne::GravaContatosEm(const std::string& codigo) {
    std::vector<cadforne::TContato> contatos;
    auto celula = [this](int l, int c) {
        auto* it = GridContatos->item(l, c);
        return it ? plat::Trim(FromQString(it->text())) : std::string();
    };
    for (int l = 1; l < GridContatos->rowCount(); ++l)
        contatos.push_back({celula(l, 0), celula(l, 1), celula(l, 2), celula(l, 3), celula(l, 4)});
    cadforne::GravaContatos(con_, codigo, contatos);
}

// A line's number is taken from the first three characters of its list text: "012 Tintas" gives
// 12. The list must therefore keep showing the number first. The set holds a number once even if
// two ticked entries share it.
void TFCdForne::GravaLinhasEm(const std::string& codigo) {
    std::set<int> linhas;
    for (int i = 0; i < clbLinhas->count(); ++i)
        if (clbLinhas->item(i)->checkState() == Qt::Checked)
            linhas.insert(plat::StrToIntDef(plat::LeftStr(FromQString(clbLinhas->item(i)->text()), 3), 0));
    cadforne::GravaLinhas(con_, codigo, linhas);
}

// Saves the supplier and what hangs on it as one unit. It returns true only when everything went
// through; on an exception it shows the message and returns false.
bool TFCdForne::Grava() {
    const bool inclusao = modo_ == "I";
    const int id = DbMirvano().IdTransacao();
    // The transaction is started, committed and rolled back here only if none was open. Inside a
    // caller's transaction the failure is still reported by the return value, but undoing the work
    // is left to that caller.
    const bool iniciou = !con_.InTransaction(id);
    std::string codigo = inclusao ? std::string() : plat::Trim(Texto(CodFornec));
    const std::string cliente = plat::Trim(Texto(CodCliente));
    try {
        if (iniciou) con_.StartTransaction(id);
        if (inclusao) {
            // The number is drawn inside the transaction, together with the row that uses it. When
            // ProximoCodigo gives none, the code typed on the screen is used, passed through
            // StrZero with width 6.
            codigo = cadforne::ProximoCodigo(con_, Paracad("CODFORNECEMP"), plat::Trim(CodEmpresaLogada));
            if (codigo.empty()) codigo = StrZero(Texto(CodFornec), 6);
        }
        GravaLinha(inclusao, codigo);
        // The customer link: what the checks decided is written here, with the supplier.
        if (!cliente.empty() && (inclusao || clienteAmarrado_ == cliente))
            cadforne::AmarraClienteFornecedor(con_, codigo, cliente);
        // With consent and a customer, the supplier is tied to that customer. With consent but no
        // customer, neither branch runs. Without consent, the tie is undone through the number
        // kept in digitosCgcCpf_, whether or not a customer is shown.
        if (consentimento_ && !cliente.empty()) cadforne::AmarraFornecedorCliente(con_, codigo, cliente);
        else if (!consentimento_) cadforne::DesamarraClientePorCgcCpf(con_, codigo, digitosCgcCpf_);
        // The flag is shared beyond this screen and is cleared after the call, so the next
        // supplier saved is not linked to the same carrier. The callable is tested first because
        // it may not be installed.
        if (UsaTransportadoraFornecedor && VinculaTransportadora()) {
            VinculaTransportadora()(codigo, plat::UpperCase(Texto(Nome)));
            UsaTransportadoraFornecedor = false;
        }
        // Accounts per branch are touched only with the accounting integration on. The grid goes
        // along with the supplier's general account and the first two characters of the logged
        // company's code.
        if (UsaIntegracaoContabil)
            cadforne::GravaContasFiliais(con_, codigo, cadforne::Parametro(con_, "PARACTB", "CONTASPORFILIAL"),
                                         ContasDaGrade(), plat::Trim(Texto(ContaRedu)),
                                         plat::LeftStr(plat::Trim(CodEmpresaLogada), 2));
        GravaContatosEm(codigo);
        GravaLinhasEm(codigo);
        // Audit and integration rows belong to the same transaction, so neither survives a save
        // that is rolled back. They come after GravaLinha because LinhaFornece reads the row again
        // and must find the new values.
        const std::string acao = inclusao ? "I" : "A";
        if (Paracad("USARLOG") == "S") GravaMovLogBDE(con_, "Fornece", codigo, acao, "");
        if (UsaMvInteg) registros::GeraMvIntegQuery("Fornece", codigo, acao, LinhaFornece(codigo), con_);
        if (iniciou) con_.Commit(id);
    } catch (const std::exception& e) {
        // The rollback comes before the message, so the transaction does not stay open while the
        // box waits for the clerk.
        if (iniciou) con_.Rollback(id);
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string(inclusao ? "Atenção: Ocorreu um erro ao fazer a inclusão do fornecedor : \r"
                                               : "Atenção: Ocorreu um erro ao fazer a alteracão no fornecedor : \r") +
                              e.what(),
                          "Alerta");
        return false;
    }
    // Only now is the final code known to be saved. It can differ from the one typed, so it is put
    // in the field and told to the clerk.
    if (inclusao) {
        SetTexto(CodFornec, codigo);
        plat::ShowMessage(plat::MsgKind::Information,
                          "O código do fornecedor " + plat::UpperCase(Texto(Nome)) + " é '" + codigo + "'.", "Informação");
    } else if (consulta_) {
        codNavega_.clear();
    }
    return true;
}

// Refusals come first (linked customers, access level, B2B distributor), then the confirmation,
// and only then the search for movement that decides between deactivating and deleting.
void TFCdForne::PExcluiFornecedor() {
    const std::string codigo = plat::Trim(Texto(CodFornec));
    const std::vector<std::string> clientes = cadforne::ClientesVinculados(con_, codigo);
    if (!clientes.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, cadforne::MensagemClientesVinculados(clientes), "Alerta");
        Volta();
        return;
    }
    if (!plat::ContainsStr(NivelAcessoCache("FCdForne"), "3")) return;
    // The parameter is tested first, so the distributor is looked up only where the B2B
    // integration is in use.
    if (cadforne::ParaDivInteiro(con_, "UTILIZAINTEGRACAOB2B") != 0 &&
        TDistribuidorB2BBO::getInstancia(&con_).existeDistribuidor(codigo)) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Não será permitido a exclusão pois o fornecedor está vinculado a um distribuidor B2B.", "Alerta");
        if (CodFornec->isEnabled()) CodFornec->setFocus();
        return;
    }
    // Shared ending for a declined, failed or finished operation: a loaded supplier goes through
    // Volta, otherwise the option is started again.
    auto fim = [this] {
        if (consulta_) Volta();
        else PExecutaOpcao();
    };
    if (plat::ShowMessage(plat::MsgKind::Confirmation, "Confirma a exclusão deste fornecedor?", "Confirmação",
                          {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) != plat::MsgButton::Yes) {
        fim();
        return;
    }
    // Each lookup runs only if the one before found nothing: payables, then carrier, then inbound
    // invoice. A carrier tie counts as movement, so after its warning the clerk is still offered
    // the deactivation.
    bool movimento = cadforne::TemMovimentoPagar(con_, codigo);
    if (!movimento) {
        if (cadforne::TemTransportadora(con_, codigo)) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "Este Fornecedor está vinculado ao cadastro de uma Transportadora.\rA exclusão do "
                              "Fornecedor só poderá ocorrer se a Transportadora for excluída antes.",
                              "Alerta");
            movimento = true;
        } else {
            movimento = cadforne::TemNotaEntrada(con_, codigo);
        }
    }
    const int id = DbMirvano().IdTransacao();
    const bool usaLog = Paracad("USARLOG") == "S";
    const std::string cliente = plat::Trim(Texto(CodCliente));
    // The two action codes are separate because a deactivation is "D" in the audit but "A", an
    // alteration, in the integration. A deletion is "E" in both.
    auto registra = [&](const std::string& acao, const std::string& acaoInteg) {
        if (usaLog) GravaMovLogBDE(con_, "Fornece", codigo, acao, "");
        if (UsaMvInteg) registros::GeraMvIntegQuery("Fornece", codigo, acaoInteg, LinhaFornece(codigo), con_);
    };
    if (movimento) {
        if (plat::ShowMessage(plat::MsgKind::Confirmation, "Existem movimentos para este fornecedor.\rDeseja desativá-lo?",
                              "Confirmação", {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) == plat::MsgButton::Yes) {
            // The transaction begins after the clerk has answered, so it is never held open by the
            // question.
            const bool iniciou = !con_.InTransaction(id);
            try {
                if (iniciou) con_.StartTransaction(id);
                plat::db::Query q(con_);
                q.SetSQL("update FORNECE set ATIVO = 'N' where CODFORNEC = :OLD_CODFORNEC");
                q.ParamByName("OLD_CODFORNEC").AsString(codigo);
                plat::db::ExigeRegistro(q.ExecSQL(), false, "FORNECE", "CODFORNEC = " + codigo);
                // Recorded after the update, so the integration row already carries ATIVO = 'N'.
                registra("D", "A");
                if (iniciou) con_.Commit(id);
            } catch (const std::exception& e) {
                if (iniciou) con_.Rollback(id);
                plat::ShowMessage(plat::MsgKind::Warning,
                                  std::string("Atenção: Ocorreu um erro ao fazer com que o fornecedor fique desativado : \r") +
                                      e.what(),
                                  "Alerta");
            }
        }
        // Supplier with movement ends here whether the clerk accepted, declined or the update
        // failed; the delete below is never reached for it.
        fim();
        return;
    }
    const bool iniciou = !con_.InTransaction(id);
    try {
        if (iniciou) con_.StartTransaction(id);
        // This must precede the delete: LinhaFornece reads the row from the table and would find
        // nothing afterwards. If the delete fails, the rollback takes these records back as well.
        registra("E", "E");
        plat::db::Query q(con_);
        q.SetSQL("delete from Fornece where CODFORNEC = :OLD_CODFORNEC");
        q.ParamByName("OLD_CODFORNEC").AsString(codigo);
        plat::db::ExigeRegistro(q.ExecSQL(), true, "FORNECE", "CODFORNEC = " + codigo);
        cadforne::ApagaDependentes(con_, codigo);
        // The shown customer lets go of the supplier only once the deletion has gone through.
        if (!cliente.empty()) {
            // Both codes are in the condition, so a customer who now points to another supplier
            // keeps that link. Matching no row is normal here, and the count is not checked.
            plat::db::Query c(con_);
            c.SetSQL("update CLIENTE set CODFORNEC = null where CODCLIENTE = :C and CODFORNEC = :F");
            c.ParamByName("C").AsString(cliente);
            c.ParamByName("F").AsString(codigo);
            c.ExecSQL();
        }
        if (iniciou) con_.Commit(id);
    } catch (const std::exception& e) {
        if (iniciou) con_.Rollback(id);
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Atenção: Ocorreu um erro ao fazer a exclusão do fornecedor : \r") + e.what(), "Alerta");
    }
    fim();
}

// The customer screen's coded lookups (status, segment, sellers, carrier, payment term, account,
// route, mobile operator, sale type, country, person and customer types), the supplier link
// and import, the taxpayer-number lookup and the tax settings.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/funcoes.h"
#include "core/messageutil.h"
#include "core/validacoes.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fcadclie_comum.h"
#include "backoffice/lookups/cpfcnpjservice.h"
#include "backoffice/lookups/ui/pesqfornece.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using cadclie::Alerta;
using cadclie::Aviso;
using cadclie::CodigoCompleto;
using cadclie::PosicionaChave;

// ---------------------------------------------------------------- coded lookups

bool TFCadClie::VerificaCodigoLista(QLineEdit* codigo, QComboBox* lista, const std::string& naoEncontrado,
                                     const std::string& campoObrigatorio, const std::string& msgVazio,
                                     QWidget* proximo, const std::string& sqlExiste) {
    // The status, segment, seller, second seller and carrier checks share this routine. It
    // completes the code, places the list on it and asks the database whether it exists. False
    // means the entry was refused and the focus was sent back to the field; a disabled field
    // passes unchecked.
    if (!codigo->isEnabled()) return true;
    if (!Texto(codigo).empty()) {
        // List and query both look for the full stored code, so the zeros must be there first: in
        // a field three places wide, "7" becomes "007".
        SetTexto(codigo, CodigoCompleto(codigo));
        // The list does not decide anything: a code it lacks leaves it blank, and the query below
        // settles whether the code is valid.
        PosicionaChave(lista, Texto(codigo));
        plat::db::Query q(con_);
        q.SetSQL(sqlExiste);
        // Each statement passed in sqlExiste must therefore name its parameter CODIGO.
        q.ParamByName("CODIGO").AsString(Texto(codigo));
        q.Open();
        if (q.Eof()) {
            Alerta(naoEncontrado);
            codigo->clear();
            MostraPaginaFoca(Complet, codigo);
            return false;
        }
    } else if (!campoObrigatorio.empty() && CampoObrigatorio(campoObrigatorio)) {
        Alerta(msgVazio);
        MostraPaginaFoca(Complet, codigo);
        return false;
    }
    // The focus moves on only from a filled field, and not when it is already on BtOk, where a
    // jump would pull the user away from the button.
    if (!BtOk->hasFocus() && !Texto(codigo).empty() && proximo) MostraPaginaFoca(Complet, proximo);
    SetPainel(1, "");
    return true;
}

// The checks on this page form a chain through their next field: status, segment, seller, carrier,
// payment term, and then the account or the home page. A field put between them has to be linked
// in at both ends.
bool TFCadClie::CodClasCliExit2() {
    return VerificaCodigoLista(CodClasCli, MostraStatus, "Status inválido.", "STATUS",
                               "Status não pode ficar em branco.", CodSegmento,
                               "SELECT CODCLASCLI FROM CLASCLI WHERE CODCLASCLI = :CODIGO");
}

bool TFCadClie::CodSegmentoExit2() {
    return VerificaCodigoLista(CodSegmento, MostraSegmento, "Segmento inválido.", "SEGMENTO",
                               "Segmento não pode ficar em branco.", CodVendend1,
                               "SELECT CODSEGMENTO FROM CADSEGM WHERE CODSEGMENTO = :CODIGO");
}

// The statement asks for ATIVO = 'S', so an inactive seller gets the same refusal as an unknown
// code.
bool TFCadClie::CodVendend1Exit2() {
    return VerificaCodigoLista(CodVendend1, MostraVendedor, "Vendedor inválido.", "VENDEDOR",
                               "Vendedor não pode ficar em branco.", CodTranspt,
                               "SELECT CODVENDEDOR FROM VENDEND WHERE CODVENDEDOR = :CODIGO AND VENDEND.ATIVO = 'S'");
}

// The two empty texts switch the mandatory check off, so a blank second seller passes; a valid one
// sends the focus to BtOk.
bool TFCadClie::FValidaVendedor2() {
    return VerificaCodigoLista(CodVendend2Diveva, MostraVendedorDiveva, "Vendedor inválido.", "", "", BtOk,
                               "SELECT CODVENDEDOR FROM VENDEND WHERE CODVENDEDOR = :CODIGO AND VENDEND.ATIVO = 'S'");
}

// Takes the same steps as VerificaCodigoLista but differs in two ways: a blank route is refused
// only while the field is visible, and a valid one moves the focus to the segment even when BtOk
// has it.
bool TFCadClie::CodRotaExit2() {
    if (!CodRota->isEnabled()) return true;
    if (!Texto(CodRota).empty()) {
        SetTexto(CodRota, CodigoCompleto(CodRota));
        PosicionaChave(MostraRota, Texto(CodRota));
        plat::db::Query q(con_);
        q.SetSQL("SELECT CODROTA FROM ROTAS WHERE CODROTA = :CODIGO");
        q.ParamByName("CODIGO").AsString(Texto(CodRota));
        q.Open();
        if (q.Eof()) {
            Alerta("Rota não cadastrada.");
            CodRota->clear();
            MostraPaginaFoca(Complet, CodRota);
            return false;
        }
        MostraPaginaFoca(Complet, CodSegmento);
    } else if (Visivel(CodRota) && CampoObrigatorio("ROTA")) {
        Alerta("Rota não pode ficar em branco.");
        MostraPaginaFoca(Complet, CodRota);
        return false;
    }
    SetPainel(1, "");
    return true;
}

bool TFCadClie::CodTransptExit2() {
    if (!VerificaCodigoLista(CodTranspt, MostraTransportadora, "Transportadora inválida.", "", "", CodPrazo,
                             "SELECT CODTRANSPT FROM TRANSPT WHERE CODTRANSPT = :CODIGO"))
        return false;
    // The second argument tells the kind of record whose city is examined: 2 for a carrier here, 1
    // for a supplier in CodFornecExit2.
    if (EmInclusaoOuAlteracao() && !Texto(CodTranspt).empty() && FVerificaCidadeSemCodMunicipio(Texto(CodTranspt), 2)) {
        const bool outra = plat::Confirm(
            "Não é possível associar uma transportadora que não possua código do município informado na cidade do "
            "respectivo cadastro.\rPara corrigir acesse o cadastro da cidade usada nessa transportadora e informe o "
            "código do município.\rDeseja informar uma outra transportadora?",
            "Confirmação");
        // The carrier is dropped whichever answer is given. Yes puts the focus back for another
        // code and returns false; No carries on without a carrier and blanks the list too.
        CodTranspt->clear();
        if (outra) {
            Foca(CodTranspt);
            return false;
        }
        MostraTransportadora->setCurrentIndex(-1);
    }
    return true;
}

bool TFCadClie::FPrazoValido(const std::string& codigo) {
    plat::db::Query q(con_);
    std::string sql = "SELECT CODPRAZO FROM CONDPAG WHERE CODPRAZO = :CODPRAZO";
    // A deactivated term is refused only while a record is being included or altered. COALESCE
    // makes a null flag count as active, where a bare comparison with null would leave the row
    // out.
    if (EmInclusaoOuAlteracao()) sql += " AND COALESCE(CONDPAG.DESATIVADO, 'N') <> 'S'";
    q.SetSQL(sql);
    q.ParamByName("CODPRAZO").AsString(codigo);
    q.Open();
    return !q.Eof();
}

bool TFCadClie::CodPrazoExit2() {
    // A blank term passes here; this check has no mandatory test.
    if (!CodPrazo->isEnabled() || Texto(CodPrazo).empty()) return true;
    SetTexto(CodPrazo, CodigoCompleto(CodPrazo));
    PosicionaChave(MostraPrazo, Texto(CodPrazo));
    if (!FPrazoValido(Texto(CodPrazo))) {
        Aviso("Código do prazo não cadastrado ou desativado.");
        CodPrazo->clear();
        MostraPaginaFoca(Complet, CodPrazo);
        return false;
    }
    // The account field comes next only when accounts are kept per branch and it can take the
    // focus; otherwise the home page does.
    if (!BtOk->hasFocus()) MostraPaginaFoca(Complet, UsaContaPorFilial && PodeFocar(CtCtBred) ? CtCtBred : HomePage);
    SetPainel(1, "");
    return true;
}

bool TFCadClie::CtCtBredExit2() {
    if (!CtCtBred->isEnabled() || Texto(CtCtBred).empty()) return true;
    int conta = 0;
    std::string msg;
    // The account is compared as a whole number, so it is not completed with zeros like the other
    // codes. Text that is no number is refused before any query runs.
    if (!plat::TryStrToInt(Texto(CtCtBred), conta)) {
        msg = "Conta contábil inválida.";
    } else {
        PosicionaChave(MostraContaContabil, Texto(CtCtBred));
        plat::db::Query q(con_);
        q.SetSQL("SELECT CONTAREDU FROM CONTACT WHERE CONTAREDU = :CONTAREDU");
        q.ParamByName("CONTAREDU").AsInteger(conta);
        q.Open();
        if (q.Eof()) msg = "Conta contábil não cadastrada.";
    }
    if (msg.empty()) return true;
    Alerta(msg);
    CtCtBred->clear();
    PageCliente->setCurrentWidget(Complet);
    CtCtBred->setFocus();
    return false;
}

// Does one of two jobs. With an operator code it checks the code and whether the mobile number
// fits the operator's prefixes; without one it only checks that a mobile number has its area code.
// A hidden field passes.
bool TFCadClie::CodOpCelExit2() {
    if (!Visivel(CodOpCel)) return true;
    // Returns false so that each refusal can be a single return statement. It clears the field it
    // is given, which is the mobile number in the last check below.
    auto falha = [this](const std::string& msg, QLineEdit* campo) {
        Alerta(msg);
        campo->clear();
        MostraPaginaFoca(DadInic, campo);
        return false;
    };
    const std::string cod = plat::Trim(Texto(CodOpCel));
    if (!cod.empty()) {
        if (!EhInteiro(cod)) return falha("Código de operadora de celular inválido.", CodOpCel);
        SetTexto(CodOpCel, CodigoCompleto(CodOpCel, cod));
        PosicionaChave(MostraOpCel, Texto(CodOpCel));
        // A query naming a column the table lacks would fail, so a database without PREFIXOFIM
        // only has the code's existence checked.
        const bool faixa = ExisteColuna(con_, "OPERADORASCEL", "PREFIXOFIM");
        plat::db::Query q(con_);
        q.SetSQL(faixa ? "SELECT PREFIXO, PREFIXOFIM FROM OPERADORASCEL WHERE CODOPCEL = :CODOPCEL"
                       : "SELECT CODOPCEL FROM OPERADORASCEL WHERE CODOPCEL = :CODOPCEL");
        q.ParamByName("CODOPCEL").AsString(Texto(CodOpCel));
        q.Open();
        if (q.Eof()) return falha("Operadora de celular não cadastrada.", CodOpCel);
        const std::string cel = Texto(Celular);
        const std::size_t n = ApenasDigitos(cel).size();
        std::string prefixo;
        // A nine-digit number has one digit more in front, which is skipped: "8765-4321" and
        // "98765-4321" both give "87". Any other length leaves the prefix empty and the range
        // unchecked.
        if (n == 8) prefixo = plat::Copy(cel, 1, 2);
        else if (n == 9) prefixo = plat::Copy(cel, 2, 2);
        if (faixa && !prefixo.empty()) {
            const std::string ini = plat::Trim(q.FieldByName("PREFIXO").AsString());
            const std::string fim = plat::Trim(q.FieldByName("PREFIXOFIM").AsString());
            // This compares text, which orders two-digit prefixes like numbers: with a range of 80
            // to 89, "87" passes and "91" is refused. An empty end means no upper limit, and an
            // empty start refuses nothing.
            if (prefixo < ini || (!fim.empty() && prefixo > fim))
                return falha("Número de celular fora da faixa de prefixos da operadora.", CodOpCel);
        }
        return true;
    }
    // Reached only without an operator code, and skipped when TeclaEnter answers true. On refusal
    // the number is cleared, not the area code.
    if (!TeclaEnter() && !plat::Trim(Texto(Celular)).empty() && plat::Trim(Texto(PrefixCelular)).empty())
        return falha("Se informar o celular deverá também informar seu código DDD.", Celular);
    return true;
}

bool TFCadClie::CodTVendaExit2() {
    if (!CodTVenda->isEnabled() || Texto(CodTVenda).empty()) return true;
    SetTexto(CodTVenda, CodigoCompleto(CodTVenda));
    PosicionaChave(MostraTVenda, Texto(CodTVenda));
    plat::db::Query q(con_);
    // Active rows carry the number 1 in this table, not the 'S' used for sellers. Unknown and
    // inactive types share one message.
    q.SetSQL("SELECT CODTVENDA FROM TIPOVENDA WHERE ATIVO = 1 AND CODTVENDA = :CODIGO");
    q.ParamByName("CODIGO").AsString(Texto(CodTVenda));
    q.Open();
    if (!q.Eof()) return true;
    Aviso("Tipo de venda não cadastrado ou desativado.");
    CodTVenda->clear();
    MostraPaginaFoca(Complet, CodTVenda);
    return false;
}

bool TFCadClie::FValidaPais() {
    // A blank country is accepted.
    if (Texto(CodPais).empty()) return true;
    SetTexto(CodPais, CodigoCompleto(CodPais));
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODPAIS FROM PAISES WHERE CODPAIS = :CODPAIS");
    q.ParamByName("CODPAIS").AsString(Texto(CodPais));
    q.Open();
    if (!q.Eof()) {
        PosicionaChave(MostraPais, Texto(CodPais));
        return true;
    }
    Aviso("Código não cadastrado.");
    CodPais->clear();
    MostraPaginaFoca(DadInic, CodPais);
    return false;
}

bool TFCadClie::FValidaTipoPessoa() {
    if (!CodTipoPes->isEnabled()) return true;
    const std::string t = Texto(CodTipoPes);
    if (t.empty()) {
        // With the focus on the type list the user is about to pick there, so a blank code is let
        // through instead of raising the alert.
        if (QApplication::focusWidget() == MostraTipoPes) return true;
        Alerta("Tipo de pessoa não pode ficar em branco.");
        MostraPaginaFoca(DadInic, CodTipoPes);
        return false;
    }
    if (t != "F" && t != "J") {
        Alerta("Tipo de pessoa inválido.");
        MostraTipoPes->setCurrentIndex(-1);
        MostraPaginaFoca(DadInic, CodTipoPes);
        return false;
    }
    // CGCCPFEnter reads these same positions to choose the mask, so the order of the list's
    // entries must stay "F", then "J".
    MostraTipoPes->setCurrentIndex(t == "F" ? 0 : 1);
    CGCCPF->SetEditMask(t == "F" ? "999.999.999-99;0;_" : "99.999.999/9999-99;0;_");
    QFont f = lblDataNascimento->font();
    // Bold marks the birth date as mandatory, which can apply only to "F"; switching to "J" takes
    // the bold away again.
    f.setBold(t == "F" && CampoObrigatorio("DATANASCIMENTO"));
    lblDataNascimento->setFont(f);
    return true;
}

// Both ends of the range are accepted: 0 and 100 pass, while -1 and 101 are refused. The wording
// depends on which field is passed, and any field but edtAliqIRRFServc is called the product rate.
bool TFCadClie::FValidaAliquotaIRRF(TNumEdit* campo) {
    const std::string rotulo = campo == edtAliqIRRFServc ? "alíquota de IRRF de Serviço" : "alíquota de IRRF de Produto";
    const double v = campo->Value();
    std::string msg;
    if (v < 0) msg = "A " + rotulo + " não pode ser negativa.";
    else if (v > 100) msg = "A " + rotulo + " não pode ser superior a 100%.";
    if (msg.empty()) return true;
    Aviso(msg);
    Foca(campo);
    return false;
}

bool TFCadClie::FValidaAliquotasIRRF() {
    // The second rate is checked only when the first is good, so one warning appears at a time and
    // the focus stays on the field it is about.
    return FValidaAliquotaIRRF(edtAliqIRRFServc) && FValidaAliquotaIRRF(edtAliqIRRFProd);
}

// ---------------------------------------------------------------- tax settings

bool TFCadClie::FValidaDetalhamento() {
    // Position 2 is the "Regime Normal" entry the message names. For the detail list both -1 and 0
    // count as nothing chosen.
    if (cmbRegime->currentIndex() != 2 || cmbDetalhe->currentIndex() > 0) return true;
    TMessageUtil::alerta("É necessário escolher um \"Detalhamento\" quando a opção de \"Regime Normal\" estiver "
                         "selecionada.");
    Foca(cmbDetalhe);
    return false;
}

// checaVazio lets the caller decide whether a blank may be refused, and even then only if the
// setting makes the field mandatory. A filled code is checked on each call while the group is
// visible.
bool TFCadClie::FValidaTPOPadraoPrevenda(bool checaVazio) {
    if (!Visivel(grpTPOPadraoPrevenda)) return true;
    const std::string t = plat::Trim(Texto(edtTPOPadraoPrevenda));
    if (t.empty()) {
        if (checaVazio && CampoObrigatorio("TPOPADRAOPREVENDA")) {
            Aviso("Tipo de operação para cálculo de impostos na pré-venda não pode ficar em branco.");
            MostraPaginaFoca(Complet, edtTPOPadraoPrevenda);
            return false;
        }
        return true;
    }
    const std::string cod = CodigoCompleto(edtTPOPadraoPrevenda, t);
    // There is no query here: the list's own entries decide, and findData answers -1 for a code
    // that is not among them.
    const int i = cmbTPOPadraoPrevenda->findData(ToQString(cod));
    if (i >= 0) {
        SetTexto(edtTPOPadraoPrevenda, cod);
        cmbTPOPadraoPrevenda->setCurrentIndex(i);
        return true;
    }
    Aviso("O tipo de operação informado para cálculo de impostos na pré-venda não está cadastrado ou é inválido para "
          "o estado de entrega informado.");
    edtTPOPadraoPrevenda->clear();
    cmbTPOPadraoPrevenda->setCurrentIndex(-1);
    MostraPaginaFoca(Complet, edtTPOPadraoPrevenda);
    return false;
}

// ---------------------------------------------------------------- supplier link

std::string TFCadClie::FVerificaCPFCNPJFornecedor(const std::string& cgccpf) {
    // Without this, a blank number could match a supplier stored without one. The empty result
    // means that no supplier was found.
    if (plat::Trim(cgccpf).empty()) return {};
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODFORNEC FROM FORNECE WHERE FORNECE.CGCCPF = :CGCCPF");
    q.ParamByName("CGCCPF").AsString(cgccpf);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.FieldByName("CODFORNEC").AsString());
}

void TFCadClie::AmarraClienteFornecedor(const std::string& codCliente, const std::string& codFornec) {
    plat::db::Query q(con_);
    q.SetSQL("UPDATE FORNECE SET CODCLIENTE = :CODCLIENTE WHERE CODFORNEC = :CODFORNEC");
    // An empty customer code writes NULL, which is how a supplier is unlinked;
    // PGravaFornecedorCliente and PDesvinculaFornecedor rely on it.
    if (codCliente.empty()) q.ParamByName("CODCLIENTE").Clear();
    else q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.ParamByName("CODFORNEC").AsString(codFornec);
    q.ExecSQL();
}

// True only when this very supplier has this number. CodFornecExit2 uses it to decide whether to
// offer the tie.
bool TFCadClie::FConsultaFornecedor(const std::string& codFornec, const std::string& cgccpf) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODFORNEC FROM FORNECE WHERE FORNECE.CODFORNEC = :CODIGO AND FORNECE.CGCCPF = :CGCCPF");
    q.ParamByName("CODIGO").AsString(codFornec);
    q.ParamByName("CGCCPF").AsString(cgccpf);
    q.Open();
    return !q.Eof();
}

bool TFCadClie::FFornecedorJaVinculado(const std::string& codCliente, const std::string& codFornec) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODCLIENTE FROM FORNECE WHERE CODCLIENTE = :CODCLIENTE AND CODFORNEC = :CODFORNEC");
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.ParamByName("CODFORNEC").AsString(codFornec);
    q.Open();
    return !q.Eof();
}

// Opens the search for an empty code, then checks that the supplier exists, that its taxpayer
// number agrees and that its city has a municipality code. It ends by noting the wanted link in
// vinculosPendentes_ and amarraFornecedor_, which PGravaFornecedorCliente reads later.
bool TFCadClie::CodFornecExit2(bool pesquisa) {
    if (Texto(CodFornec).empty() && pesquisa && TeclaEnter()) {
        // Forgets the Enter that opened the search, so a later run of this check does not take it
        // for a new request.
        SetUltimaTecla(0);
        const auto escolha = AbrePesqFornecedor()();
        if (!escolha.first.empty()) {
            SetTexto(CodFornec, escolha.first);
            SetTexto(MostraFornecedor, escolha.second);
        } else {
            MostraPaginaFoca(Complet, CodFornec);
        }
    }
    // A cancelled search ends here as well: the code is still empty, and a blank supplier is
    // valid.
    if (Texto(CodFornec).empty()) return true;
    SetTexto(CodFornec, CodigoCompleto(CodFornec));
    auto invalido = [this] {
        Aviso("Fornecedor inválido.");
        CodFornec->clear();
        MostraPaginaFoca(Complet, CodFornec);
        return false;
    };
    std::string cgcFornecedor, nome;
    {
        // The query lives only inside this block, so it is gone before the dialogs below wait for
        // an answer.
        plat::db::Query q(con_);
        q.SetSQL("SELECT CODFORNEC, NOME, CGCCPF FROM FORNECE WHERE (CODFORNEC = :PCODFORNEC)");
        q.ParamByName("PCODFORNEC").AsString(Texto(CodFornec));
        q.Open();
        if (q.Eof()) return invalido();
        cgcFornecedor = q.FieldByName("CGCCPF").AsString();
        nome = plat::Trim(q.FieldByName("NOME").AsString());
    }
    auto limpa = [](std::string s) {
        // With dots, dashes and slashes removed, "12.345.678/0001-90" and "12345678000190" count
        // as the same number.
        return plat::Trim(plat::ReplaceAll(plat::ReplaceAll(plat::ReplaceAll(s, ".", ""), "-", ""), "/", ""));
    };
    const std::string cgcCliente = limpa(CGCCPF->Value());
    // A different number is allowed if the user insists. No is the default button, and refusing is
    // treated like an unknown supplier: the field is cleared and the result is false.
    if (cgcCliente != limpa(cgcFornecedor) &&
        plat::ShowMessage(plat::MsgKind::Warning,
                          "CNPJ/CPF do fornecedor difere do CNPJ/CPF do cliente.\rDeseja usá-lo mesmo assim?",
                          "Confirmação", {plat::MsgButton::Yes, plat::MsgButton::No},
                          plat::MsgButton::No) != plat::MsgButton::Yes)
        return invalido();
    SetTexto(MostraFornecedor, nome);
    Observacao->setEnabled(true);
    if (EmInclusaoOuAlteracao() && FVerificaCidadeSemCodMunicipio(Texto(CodFornec), 1)) {
        // Both answers drop this supplier. Yes returns false so that another can be typed; No goes
        // on with an empty code, for which the steps below record no link.
        if (plat::Confirm("Não é possível associar um fornecedor que não possua código do município informado na "
                          "cidade do respectivo cadastro.\rPara corrigir acesse o cadastro da cidade usada nesse "
                          "fornecedor e informe o código do município. \rDeseja informar um outro fornecedor?",
                          "Confirmação")) {
            CodFornec->clear();
            MostraPaginaFoca(Complet, CodFornec);
            return false;
        }
        CodFornec->clear();
        MostraFornecedor->clear();
    }
    const std::string cliente = plat::Trim(Texto(CodCliente));
    // A customer without a code cannot be linked yet, so the query is skipped and the flag stays
    // false.
    fornecedorJaVinculado_ = !cliente.empty() && FFornecedorJaVinculado(cliente, Texto(CodFornec));
    // The relink is recorded here and written by the save, inside its transaction.
    vinculosPendentes_.clear();
    if (!Texto(CodFornec).empty()) vinculosPendentes_.emplace_back(Texto(CodFornec), "vincula");
    // The question comes only when the numbers agree, no tie has been accepted yet and the link is
    // not already stored. A supplier whose different number was accepted above keeps its pending
    // link without being asked about.
    if (!Texto(CodFornec).empty() && FConsultaFornecedor(Texto(CodFornec), cgcCliente) && !amarraFornecedor_ &&
        !fornecedorJaVinculado_) {
        if (plat::ShowMessage(plat::MsgKind::Confirmation,
                              "O fornecedor digitado tem o mesmo CPF/CNPJ do cliente que está sendo alterado. Deseja "
                              "fazer a amarração entre eles?",
                              "Confirmação", {plat::MsgButton::Yes, plat::MsgButton::No},
                              plat::MsgButton::No) == plat::MsgButton::Yes)
            amarraFornecedor_ = true;
        else
            vinculosPendentes_.clear();  // "No" leaves the supplier unlinked
    }
    fornecedorDigitado_ = true;
    return true;
}

// Writes what CodFornecExit2 noted, so CodCliente must already hold the customer's code when this
// runs.
void TFCadClie::PGravaFornecedorCliente() {
    const std::string cliente = Texto(CodCliente);
    const std::string fornecedor = Texto(CodFornec);
    if (!vinculosPendentes_.empty() && !fornecedor.empty()) {
        // The customer keeps at most one supplier: the others linked to it are unlinked.
        plat::db::Query q(con_);
        q.SetSQL("SELECT CODFORNEC FROM FORNECE WHERE CODCLIENTE = :CODCLIENTE");
        q.ParamByName("CODCLIENTE").AsString(cliente);
        q.Open();
        // The codes are collected and the query closed before any update, because the updates
        // change CODCLIENTE, the column this query filters on.
        std::vector<std::string> outros;
        for (; !q.Eof(); q.Next()) {
            const std::string f = plat::Trim(q.FieldByName("CODFORNEC").AsString());
            if (f != fornecedor) outros.push_back(f);
        }
        q.Close();
        // If the customer has suppliers 010 and 020 and 020 is chosen, only 010 is in this list;
        // it is unlinked here and 020 is linked on the next line.
        for (const auto& f : outros) AmarraClienteFornecedor("", f);
        AmarraClienteFornecedor(cliente, fornecedor);
        plat::db::Query c(con_);
        // The link is held on both sides, in FORNECE.CODCLIENTE and CLIENTE.CODFORNEC, so the two
        // updates belong together.
        c.SetSQL("UPDATE CLIENTE SET CLIENTE.CODFORNEC = :CODFORNEC WHERE CODCLIENTE = :CODCLIENTE");
        c.ParamByName("CODFORNEC").AsString(fornecedor);
        c.ParamByName("CODCLIENTE").AsString(cliente);
        c.ExecSQL();
    }
    if (amarraFornecedor_ && !fornecedor.empty()) {
        // After a pending link was written above, this sets the same values again; it matters when
        // the tie was accepted but nothing is pending.
        AmarraClienteFornecedor(cliente, fornecedor);
    } else if (!fornecedorJaVinculado_ && vinculosPendentes_.empty()) {
        // With no link pending, stored or accepted, a supplier that has the customer's own number
        // loses its customer. This is how a "No" to the tie reaches the database.
        const std::string mesmo = FVerificaCPFCNPJFornecedor(digitosCpfCnpj_);
        if (!mesmo.empty()) AmarraClienteFornecedor("", mesmo);
    }
    // Emptied so that a second save does not write the same link again.
    vinculosPendentes_.clear();
}

void TFCadClie::PDesvinculaFornecedor() {
    // Only the supplier's side is set to NULL here; the customer's CODFORNEC column is not
    // touched.
    if (!Texto(CodFornec).empty()) AmarraClienteFornecedor("", Texto(CodFornec));
}

// The function is static and returned by reference, so assigning to the result replaces the search
// window for every later call.
std::function<std::pair<std::string, std::string>()>& TFCadClie::AbrePesqFornecedor() {
    static std::function<std::pair<std::string, std::string>()> f = [] {
        // The window hands its choice back through these two variables. Clearing them first makes
        // a cancelled search return an empty pair, and clearing them afterwards leaves no old
        // choice behind.
        CodFornecPesq.clear();
        NomeFornecPesq.clear();
        TFPesqFornece tela(QApplication::activeWindow());
        tela.exec();
        auto escolha = std::make_pair(CodFornecPesq, NomeFornecPesq);
        CodFornecPesq.clear();
        NomeFornecPesq.clear();
        return escolha;
    };
    return f;
}

void TFCadClie::PImportaFornecedor(const std::string& codFornec) {
    TLinhaTabela f;
    {
        // The row is copied into f so that the query can end before the screen is filled.
        plat::db::Query q(con_);
        q.SetSQL("SELECT * FROM FORNECE WHERE CODFORNEC = :CODFORNEC");
        q.ParamByName("CODFORNEC").AsString(codFornec);
        q.Open();
        if (!q.Eof())
            for (int i = 0; i < q.FieldCount(); ++i) f.Define(q.Fields(i).Name(), q.Fields(i).AsVariant());
    }
    auto v = [&](const char* c) { return plat::Trim(f.Texto(c)); };
    SetTexto(CodFornec, v("CODFORNEC"));
    SetTexto(MostraFornecedor, v("NOME"));
    SetTexto(Nome, v("NOME"));
    SetTexto(NomeFantasia, v("NOMEFANTASIA"));
    SetTexto(Bairro, v("BAIRRO"));
    Cep->SetValue(SomenteNumeros(v("CEP")));
    SetTexto(Estado, v("ESTADO"));
    SetTexto(Endereco, v("ENDERECO"));
    // The number and complement go with the street copied, empty or not: kept, a second import
    // would give this supplier's street the number of the supplier imported before.
    SetTexto(edtNumero, v("NUMERO"));
    // Only the first 15 places of the supplier's complement are taken over.
    SetTexto(edtComplemento, plat::Copy(v("COMPLEMENTO"), 1, 15));
    // The list must hold the cities of this state before it is placed on the code, or the search
    // for the code would find nothing.
    PreencheCidades(MostraCidade, v("ESTADO"));
    SetTexto(CodCidade, v("CODCIDADE"));
    PosicionaChave(MostraCidade, v("CODCIDADE"));
    Fone->SetValue(FormataTelefone(v("FONE")));
    MostraFax(v("FAX"));
    const std::string cel = v("CELULAR");
    // Under ten places there is no area code, and the whole value goes to the number. From ten on,
    // the first two are split off: "11900000000" gives "11" and "900000000".
    if (cel.size() < 10) {
        SetTexto(Celular, FormataTelefone(cel));
    } else {
        SetTexto(PrefixCelular, cel.substr(0, 2));
        SetTexto(Celular, FormataTelefone(cel.substr(2)));
    }
    SetTexto(CodTipoPes, v("PESSOA_FJ"));
    const std::string cgc = plat::Trim(
        plat::ReplaceAll(plat::ReplaceAll(plat::ReplaceAll(v("CGCCPF"), ".", ""), "-", ""), "/", ""));
    // Anything but "F", a blank included, is taken for a company. The list and the mask are set
    // together so that they match the number filled in below.
    if (v("PESSOA_FJ") != "F") {
        MostraTipoPes->setCurrentIndex(1);
        CGCCPF->SetEditMask("99.999.999/9999-99;0;_");
    } else {
        MostraTipoPes->setCurrentIndex(0);
        CGCCPF->SetEditMask("999.999.999-99;0;_");
    }
    CGCCPF->SetValue(cgc);
    SetTexto(InscEst, v("INSCEST"));
    SetTexto(HomePage, v("HOMEPAGE"));
    SetTexto(EMail, v("EMAIL"));
    PageCliente->setCurrentWidget(DadInic);
    Foca(Dt_Cadastro);
}

// ---------------------------------------------------------------- taxpayer-number lookup

std::string TFCadClie::FConverteDataServico(const std::string& data) {
    // "YYYY-MM-DD" to "DD/MM/YYYY"; the program's own date format is not touched.
    if (data.size() != 10 || data[4] != '-' || data[7] != '-')
        throw plat::Exception("'" + data + "' is not a valid date");
    // The parts are picked by position: "1985-03-07" becomes "07/03/1985".
    const std::string r = data.substr(8, 2) + "/" + data.substr(5, 2) + "/" + data.substr(0, 4);
    TDateTime d;
    // The layout test above lets through text such as "1985-99-99", so the result must also parse
    // as a date. PRecuperaDadosCPF catches the exception and shows its text as a warning.
    if (!plat::TryStrToDate(r, d)) throw plat::Exception("'" + data + "' is not a valid date");
    return r;
}

void TFCadClie::PLimpaEnderecosAdicionais() {
    // Acts only while the single-address box is ticked; otherwise the invoice, billing and
    // delivery addresses are the user's own and stay.
    if (!chkEnderecoUnico->isChecked()) return;
    for (QLineEdit* c : {EnderecoNfe, NumeroNfe, ComplementoNfe, edtBairroNfe, edtEstadoNfe, edtCodCidadeNfe, edtCepNfe,
                         CepCob, EnderecoCob, edtNumeroCob, edtComplementoCob, BairroCob, EstadoCob, CodCidadeCob, CepEnt,
                         EnderecoEnt, edtNumeroEnt, edtComplementoEnt, BairroEnt, EstadoEnt, CodCidadeEnt})
        c->clear();
}

void TFCadClie::btnRecuperaCPFCNPJClick() {
    const std::string tipo = Texto(CodTipoPes);
    // Each type has its own lookup: a company needs just its number, while a person also needs the
    // birth date.
    if (tipo == "J") PRecuperaDadosCNPJ();
    else if (tipo == "F") PRecuperaDadosCPF();
    else {
        Aviso("Informe primeiro se o cadastro é de uma pessoa Física ou Jurídica.");
        Foca(MostraTipoPes);
    }
}

void TFCadClie::PRecuperaDadosCNPJ() {
    const std::string cnpj = plat::Trim(SomenteNumeros(CGCCPF->Value()));
    if (cnpj.empty()) {
        Aviso("Para usar essa funcionalidade para pessoa jurídica, é \rnecessário informar um CNPJ válido.");
        return;
    }
    // The field's own check runs before the service is called, and a refused number ends the
    // lookup there.
    if (!CGCCPFExit2()) return;
    plat::ScopedWaitCursor espera;
    try {
        auto r = TCPFCNPJService::getInstancia().consultaCNPJ(cnpj);
        // No answer leaves the screen exactly as it was.
        if (!r) return;
        if (r->situacao == "INAPTA")
            Aviso("A situação do CNPJ informado está 'Inativo'.\r(Suspenso, Inapto, Baixada ou Nula) e pode ter sua "
                  "nfe rejeitada junto a SEFAZ.\r Certifique que o CNPJ digitado está correto.");
        // Done only once an answer has arrived, so a failed lookup does not cost the user the
        // addresses already typed.
        PLimpaEnderecosAdicionais();
        SetTexto(Nome, r->razaoSocial);
        SetTexto(NomeFantasia, r->nomeFantasia);
        // The address is optional in the answer. Without it the street, state and postal code keep
        // their values, and the city search below is skipped as well.
        if (r->endereco) {
            const auto& e = *r->endereco;
            SetTexto(Endereco, e.tipoLogradouro + " " + e.logradouro);
            SetTexto(edtNumero, e.numero);
            SetTexto(edtComplemento, e.complemento);
            SetTexto(Bairro, e.bairro);
            SetTexto(Estado, e.uf);
            Cep->SetValue(SomenteNumeros(e.cep));
        }
        SetTexto(EMail, r->email);
        if (r->endereco) {
            PreencheCidades(MostraCidade, r->endereco->uf);
            plat::db::Query q(con_);
            q.SetSQL("SELECT CODCIDADE FROM CIDADES WHERE ESTADO = :ESTADO AND CIDADE = :CIDADE");
            q.ParamByName("ESTADO").AsString(r->endereco->uf);
            // The service gives the city's name, not the code this program uses, so the code is
            // looked up by state and name in capitals.
            q.ParamByName("CIDADE").AsString(plat::AnsiUpperCase(r->endereco->municipio));
            q.Open();
            if (!q.Eof()) {
                SetTexto(CodCidade, plat::Trim(q.FieldByName("CODCIDADE").AsString()));
                PosicionaChave(MostraCidade, Texto(CodCidade));
            }
        }
        // The first telephone goes to the main field with area code and number joined. A second
        // one fills the mobile fields, where the area code has its own box.
        if (r->telefones && r->telefones->Count() >= 1) {
            const auto& t = r->telefones->GetItem(0);
            Fone->SetValue(SomenteNumeros(t.ddd) + SomenteNumeros(t.numero));
        }
        if (r->telefones && r->telefones->Count() >= 2) {
            const auto& t = r->telefones->GetItem(1);
            SetTexto(PrefixCelular, t.ddd);
            SetTexto(Celular, t.numero);
        }
    } catch (const std::exception& e) {
        // A failure at any step ends up here as a warning; fields filled before it keep their new
        // values.
        Aviso(e.what());
    }
}

void TFCadClie::PRecuperaDadosCPF() {
    const std::string cpf = plat::Trim(SomenteNumeros(CGCCPF->Value()));
    std::string nascimento;
    TDateTime d;
    // The service takes the birth date as "1985-03-07". A date that does not parse leaves
    // nascimento empty, and the test below catches it together with a missing number.
    if (plat::TryStrToDate(CompletaData(Dt_Nascimento->Texto()), d)) nascimento = plat::FormatDateTime("yyyy-mm-dd", d);
    if (cpf.empty() || nascimento.empty()) {
        Aviso("Para usar essa funcionalidade para pessoa física, é \rnecessário informar um CPF e uma data de "
              "nascimento válidos.");
        Foca(Dt_Nascimento);
        return;
    }
    // The birth date is checked only once the number has passed, so the user deals with one
    // refusal at a time.
    if (!CGCCPFExit2() || !Dt_NascimentoExit2()) return;
    plat::ScopedWaitCursor espera;
    try {
        auto r = TCPFCNPJService::getInstancia().consultaCPF(cpf, nascimento);
        if (!r) return;
        SetTexto(Nome, r->nome);
        // The conversion throws on a malformed date. The name is already in place by then, and the
        // birth date keeps what the user typed.
        Dt_Nascimento->SetValue(FConverteDataServico(r->dataNascimento));
    } catch (const std::exception& e) {
        Aviso(e.what());
    }
}

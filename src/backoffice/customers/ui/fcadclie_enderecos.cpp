// The customer screen's addresses: copies between the groups, the questions of a changed main
// address, postcode look-ups (online service first when switched on, then the local table) and
// the checks of state, city, street, district, number and postcode of every group.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/messageutil.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/mascaracep.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fcadclie_comum.h"
#include "backoffice/lookups/cepservice.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using cadclie::Alerta;
using cadclie::Aviso;
using cadclie::PosicionaChave;

namespace {

std::string TextoDe(const QLineEdit* e) { return FromQString(e->text()); }

// A postcode field's digits as stored (a masked edit's value, a plain edit's text).
std::string ValorCep(const QLineEdit* e) {
    // The parameter's static type is a plain line edit, so the runtime cast decides: a masked edit
    // answers with its Value(), anything else with its visible text. Callers that compare
    // postcodes go through here so that both kinds of field are read alike.
    if (auto* m = dynamic_cast<const plat::qt::MaskedEdit*>(e)) return m->Value();
    return FromQString(e->text());
}
// Counterpart of ValorCep: a masked edit must be written through SetValue, and a plain one takes
// the text as given. The caller passes digits, since no punctuation is removed here.
void DefineCep(QLineEdit* e, const std::string& v) {
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(e)) m->SetValue(v);
    else e->setText(ToQString(v));
}

// Upper case of the letters a to z only: accented letters stay as they are.
std::string MaiusculasAscii(const std::string& s) { return plat::UpperCase(s); }

} // namespace

// ---------------------------------------------------------------- shared look-ups

bool TFCadClie::EstadoCadastrado(const std::string& estado) {
    // Existence is the whole answer, so reaching the end of the result means not registered. The
    // state is bound exactly as received: EstadoAceito trims before calling, while EstadoExit2
    // passes the field's own text.
    plat::db::Query q(con_);
    q.SetSQL("SELECT ESTADO FROM ESTADOS WHERE ESTADO = :ESTADO");
    q.ParamByName("ESTADO").AsString(estado);
    q.Open();
    return !q.Eof();
}

// The pair must exist, not just the code: a city code registered under another state counts as not
// registered. That is why callers need the group's state settled before they check its city.
bool TFCadClie::CidadeCadastrada(const std::string& codigo, const std::string& estado) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODCIDADE FROM CIDADES WHERE ESTADO = :ESTADO AND CODCIDADE = :CODCIDADE");
    q.ParamByName("ESTADO").AsString(plat::Trim(estado));
    q.ParamByName("CODCIDADE").AsString(codigo);
    q.Open();
    return !q.Eof();
}

// True is the bad answer here: the record's city has a null or empty CODMUNICIPIO. The tipo
// argument says whose key codigo is: 0 a city, 1 a row of FORNECE, 2 a row of TRANSPT. Any other
// value answers false without a query.
bool TFCadClie::FVerificaCidadeSemCodMunicipio(const std::string& codigo, int tipo) {
    // The main state decides for whichever code is being checked, so with "EX" there the billing,
    // delivery and NF-e cities are exempt too.
    if (Texto(Estado) == "EX") return false;
    plat::db::Query q(con_);
    switch (tipo) {
    case 0:
        q.SetSQL("SELECT CIDADES.CODCIDADE FROM CIDADES WHERE CIDADES.CODCIDADE = :CODIGO AND "
                 "(CIDADES.CODMUNICIPIO = '' OR CIDADES.CODMUNICIPIO IS NULL)");
        break;
    case 1:
        q.SetSQL("SELECT FORNECE.CODFORNEC FROM FORNECE INNER JOIN CIDADES ON FORNECE.CODCIDADE = CIDADES.CODCIDADE "
                 "WHERE FORNECE.CODFORNEC = :CODIGO AND FORNECE.CODCIDADE IN (SELECT CIDADES.CODCIDADE FROM CIDADES "
                 "WHERE CIDADES.CODMUNICIPIO = '' OR CIDADES.CODMUNICIPIO IS NULL)");
        break;
    case 2:
        q.SetSQL("SELECT TRANSPT.CODTRANSPT FROM TRANSPT INNER JOIN CIDADES ON TRANSPT.CODCIDADE = CIDADES.CODCIDADE "
                 "WHERE TRANSPT.CODTRANSPT = :CODIGO AND TRANSPT.CODCIDADE IN (SELECT CIDADES.CODCIDADE FROM CIDADES "
                 "WHERE CIDADES.CODMUNICIPIO = '' OR CIDADES.CODMUNICIPIO IS NULL)");
        break;
    default: return false;
    }
    // The three statements share the parameter name :CODIGO, which lets this one binding serve
    // them all. A new case must keep that name.
    q.ParamByName("CODIGO").AsString(codigo);
    q.Open();
    return !q.Eof();
}

// Turns the inverted answer of FVerificaCidadeSemCodMunicipio into the usual one, true for
// accepted. On refusal it tells the clerk, brings up the page of a main, billing or delivery city
// and leaves the code in the field for correction.
bool TFCadClie::FValidaCodMunicipioCidadeCampo(QLineEdit* campo) {
    if (!FVerificaCidadeSemCodMunicipio(Texto(campo), 0)) return true;
    plat::ShowMessage(plat::MsgKind::Confirmation,
                      "Não é possível associar ao cliente uma cidade que não possua código do município informado em "
                      "seu cadastro.\rInforme outra cidade ou acesse o cadastro da cidade que está sendo utilizada e "
                      "informe o código do município.",
                      {}, {plat::MsgButton::OK});
    if (campo == CodCidade) PageCliente->setCurrentWidget(DadInic);
    else if (campo == CodCidadeCob || campo == CodCidadeEnt) PageCliente->setCurrentWidget(CobEnt);
    campo->setFocus();
    return false;
}

bool TFCadClie::FValidaCodMunicipioCidade() { return FValidaCodMunicipioCidadeCampo(CodCidade); }

bool TFCadClie::FValidaCodMunicipioCobEnt() {
    // The short circuit keeps it to one message at a time: the delivery city is looked at once the
    // billing city has passed.
    return FValidaCodMunicipioCidadeCampo(CodCidadeCob) && FValidaCodMunicipioCidadeCampo(CodCidadeEnt);
}

// ---------------------------------------------------------------- main group

// The main state passes its check (without a word: for a state left without Enter).
bool TFCadClie::EstadoAceito() {
    const std::string uf = plat::Trim(Texto(Estado));
    // These are the refusals of EstadoExit2 without messages or changes to fields, so a rule added
    // there belongs here too. Unlike that method, this one judges the state even when the field is
    // disabled.
    return !uf.empty() && EstadoCadastrado(uf) && !(uf == "EX" && Texto(CodPais) == "1058");
}

bool TFCadClie::EstadoExit2() {
    // A disabled state field skips all refusals and goes straight to filling the city list below.
    if (Estado->isEnabled()) {
        const std::string uf = Texto(Estado);
        if (plat::Trim(uf).empty()) {
            Alerta("O estado não pode ficar em branco.");
            MostraPaginaFoca(DadInic, Estado);
            return false;
        }
        if (!EstadoCadastrado(uf)) {
            Alerta("O estado não está cadastrado.");
            // The refused text is removed before the focus returns, so leaving the field again
            // without typing meets the blank-state refusal above.
            Estado->clear();
            MostraPaginaFoca(DadInic, Estado);
            return false;
        }
        if (uf == "EX") {
            // The state registration is cleared before the country is checked, so it is gone even
            // when the next test refuses the customer for having "1058", the code treated here as
            // Brazil, as country.
            if (!Texto(InscEst).empty()) {
                TMessageUtil::alerta("O cliente indicado é do exterior e em seu cadastro foi encontrada uma inscrição "
                                     "estadual. \rEsta informação será retirada do cadastro do cliente.");
                InscEst->clear();
            }
            if (Texto(CodPais) == "1058") {
                TMessageUtil::alerta("O cliente indicado é do exterior, portanto o \"País\" tem que ser diferente de "
                                     "\"Brasil\".");
                MostraPaginaFoca(DadInic, CodPais);
                return false;
            }
        }
    }
    // Filled here just when the list is still empty. A list left from an earlier state is not
    // refreshed by this step; CodCidadeExit2 refills it for the current state.
    if (MostraCidade->count() == 0) PreencheCidades(MostraCidade, Texto(Estado));
    return true;
}

bool TFCadClie::CodCidadeExit2() {
    if (!CodCidade->isEnabled()) return true;
    if (Texto(CodCidade).empty()) {
        // A blank code is tolerated while the focus is on the city list, because the clerk may be
        // about to choose the city there instead of typing its code.
        if (QApplication::focusWidget() == MostraCidade) return true;
        Alerta("Cidade não pode ficar em branco.");
        PageCliente->setCurrentWidget(DadInic);
        CodCidade->setFocus();
        return false;
    }
    // The completed code goes back into the field first, because the list positioning, the
    // registration check and the municipality check below all read the field again.
    SetTexto(CodCidade, cadclie::CodigoCompleto(CodCidade));
    const std::string uf = Texto(Estado);
    // All four lists are refilled from the main state. Each key is read before its list is
    // refilled, and for the three secondary lists it is then searched again: findData gives -1
    // when the city is not in the new list, which leaves nothing selected. The main list is
    // positioned from the code field afterwards.
    for (QComboBox* l : {MostraCidade, MostraCidadeCob, MostraCidadeEnt, cmbMostraCidadeNfe}) {
        const QVariant chave = l->currentData();
        PreencheCidades(l, uf);
        if (l != MostraCidade) l->setCurrentIndex(l->findData(chave));
    }
    PosicionaChave(MostraCidade, Texto(CodCidade));
    // In modes "C" and "P" an unregistered code is let through and stays on screen. In other modes
    // it is cleared and the focus returns to it.
    if (!CidadeCadastrada(Texto(CodCidade), uf) && ModoCadastro != "C" && ModoCadastro != "P") {
        Alerta("Código da cidade não cadastrada.");
        CodCidade->clear();
        PageCliente->setCurrentWidget(DadInic);
        CodCidade->setFocus();
        return false;
    }
    // The conditions run from left to right, so the municipality query and its message come up
    // just while a record is being added or changed and TeclaEnter() answers true. Leaving the
    // field otherwise does not raise this refusal.
    if (EmInclusaoOuAlteracao() && TeclaEnter() && !FValidaCodMunicipioCidadeCampo(CodCidade)) return false;
    SetPainel(1, "");
    return true;
}

bool TFCadClie::EnderecoExit2() {
    // With docEletronico_ on, a blank address passes at this point. The save's address step,
    // FConfereEnderecos, then applies the stricter rules of FValidaEnderecoNfe.
    if (Endereco->isEnabled() && !docEletronico_) {
        if (Texto(Endereco).empty()) {
            Alerta("Endereço não pode ficar em branco.");
            PageCliente->setCurrentWidget(DadInic);
            Endereco->setFocus();
            return false;
        }
    }
    if (!Texto(Endereco).empty()) SetTexto(Endereco, validacoes::normalizaTexto(Texto(Endereco)));
    return true;
}

bool TFCadClie::FValidaBairro() {
    bool ok = true;
    if (Bairro->isEnabled()) {
        if (Texto(Bairro).empty()) {
            Aviso("Bairro não pode ficar em branco.");
            PageCliente->setCurrentWidget(DadInic);
            Bairro->setFocus();
            ok = false;
        }
        // ValidaCaracteresXML answers true when the text is refused, the opposite sense of the
        // form's own checks. Read without a negation, it leads to the failure path here and in the
        // methods below.
        if (ValidaCaracteresXML(Texto(Bairro), "Bairro")) {
            MostraPaginaFoca(DadInic, Bairro);
            return false;
        }
        // A blank district has already set ok to false and falls through to the return; a filled
        // one is stored normalised.
        if (!Texto(Bairro).empty()) SetTexto(Bairro, validacoes::normalizaTexto(Texto(Bairro)));
    }
    return ok;
}

// The rules write into one message and the last one that applies wins, so the clerk sees a single
// warning. Blank and more than five characters are refused in every mode, once the field is
// enabled.
bool TFCadClie::FValidaNumeroCampo(QLineEdit* campo) {
    if (!campo->isEnabled()) return true;
    const std::string t = plat::Trim(Texto(campo));
    std::string msg;
    if (!t.empty() && t.size() > 5) msg = "Número não pode ter mais do que 5 caracteres.";
    else if (t.empty()) msg = "Número não pode ficar em branco.";
    // With redf_ or docEletronico_ on, a number with no digit at all is refused unless it is "SN"
    // in either case: "sn" passes, "ABC" does not. With both off, "ABC" passes because it has no
    // more than five characters. A blank keeps the message set above.
    if ((redf_ || docEletronico_) && !t.empty() && SomenteNumeros(t).empty() && plat::UpperCase(t) != "SN")
        msg = "O campo \"Número\" e \"Número da NF\" devem conter somente números ou \"SN\" no caso de não possuir.";
    if (msg.empty()) return true;
    Aviso(msg);
    // Any field other than the main number is taken to be on the billing and delivery page, so a
    // number field placed on another page would need its own case.
    PageCliente->setCurrentWidget(campo == edtNumero ? DadInic : CobEnt);
    Foca(campo);
    return false;
}

bool TFCadClie::FValidaNumero() { return FValidaNumeroCampo(edtNumero) && FValidaNumeroCampo(NumeroNfe); }

// ---------------------------------------------------------------- billing and delivery groups

namespace {
struct GrupoEndereco {
    QLineEdit *endereco, *numero, *complemento, *bairro, *estado, *cidade, *cep;
    QComboBox* lista;
};
} // namespace

// City check shared by the billing, delivery and rural groups, each passing its own list, state
// and page. A disabled or blank code is accepted, so a group that must have a city needs a
// separate check. The municipio argument is false for the rural groups, which are not asked for a
// municipality code.
bool TFCadClie::VerificaCidadeGrupo(QLineEdit* codigo, QComboBox* lista, const std::string& estado, QWidget* pagina,
                                     const std::string& msgNaoCadastrada, bool municipio) {
    if (!codigo->isEnabled()) return true;
    if (Texto(codigo).empty()) return true;
    // Complete the code, refill the list for the group's state, then select the key: the selection
    // needs both the final code and the right cities in the list.
    SetTexto(codigo, cadclie::CodigoCompleto(codigo));
    PreencheCidades(lista, estado);
    PosicionaChave(lista, Texto(codigo));
    if (!CidadeCadastrada(Texto(codigo), estado) && ModoCadastro != "C" && ModoCadastro != "P") {
        Alerta(msgNaoCadastrada);
        codigo->clear();
        PageCliente->setCurrentWidget(pagina);
        // The focus moves only if the page really came to the front after the switch.
        if (PageCliente->currentWidget() == pagina) Foca(codigo);
        return false;
    }
    if (municipio && EmInclusaoOuAlteracao() && TeclaEnter() && !FValidaCodMunicipioCidadeCampo(codigo)) return false;
    return true;
}

bool TFCadClie::EnderecoCobExit2() {
    if (EnderecoCob->isEnabled()) {
        // Going to the leave or cancel button answers false without a message: the clerk is
        // abandoning the entry, so nothing is copied or complained about.
        if (BtSair->hasFocus() || BtCancelar->hasFocus()) return false;
        // While adding a customer, a blank billing address takes the main one and returns at once,
        // before the character check that a typed address goes through.
        if (Texto(EnderecoCob).empty() && ModoCadastro == "I") {
            SetTexto(EnderecoCob, Texto(Endereco));
            return true;
        }
    }
    if (ValidaCaracteresXML(Texto(EnderecoCob), "Endereço de cobrança")) {
        MostraPaginaFoca(CobEnt, EnderecoCob);
        return false;
    }
    return true;
}

bool TFCadClie::EnderecoEntExit2() {
    if (EnderecoEnt->isEnabled()) {
        if (BtSair->hasFocus() || BtCancelar->hasFocus()) return false;
        if (Texto(EnderecoEnt).empty() && ModoCadastro == "I") {
            SetTexto(EnderecoEnt, Texto(Endereco));
            return true;
        }
    }
    // The delivery address is normalised before its character check, a step that the billing
    // address does not have. Text made of blanks alone is left as it is.
    if (!plat::Trim(Texto(EnderecoEnt)).empty()) SetTexto(EnderecoEnt, validacoes::normalizaTexto(Texto(EnderecoEnt)));
    if (ValidaCaracteresXML(Texto(EnderecoEnt), "Endereço de entrega")) {
        MostraPaginaFoca(CobEnt, EnderecoEnt);
        return false;
    }
    return true;
}

// Common part of the billing and delivery state checks. The form's look-up and its page and focus
// handling come in as callbacks, and principal is the main state to fall back on. True means the
// caller may go on.
static bool EstadoGrupo(TFCadClie& t, QLineEdit* estado, const std::function<bool(const std::string&)>& cadastrado,
                        const std::function<void()>& falha, const std::string& principal) {
    if (!estado->isEnabled()) return true;
    const std::string uf = TextoDe(estado);
    if (!uf.empty() && !cadastrado(uf)) {
        Alerta("Estado não cadastrado.");
        estado->clear();
        falha();
        return false;
    }
    // In mode "I" a blank state takes the main one, with no look-up of its own here. In the other
    // modes a blank state is accepted and stays blank.
    if (uf.empty() && ModoCadastro == "I") {
        estado->setText(ToQString(principal));
        return true;
    }
    (void)t;
    return true;
}

bool TFCadClie::EstadoCobExit2() {
    if (!EstadoGrupo(*this, EstadoCob, [this](const std::string& uf) { return EstadoCadastrado(uf); },
                     [this] {
                         PageCliente->setCurrentWidget(CobEnt);
                         EstadoCob->setFocus();
                     },
                     Texto(Estado)))
        return false;
    return true;
}

bool TFCadClie::EstadoEntExit2() {
    if (!EstadoGrupo(*this, EstadoEnt, [this](const std::string& uf) { return EstadoCadastrado(uf); },
                     [this] {
                         PageCliente->setCurrentWidget(CobEnt);
                         EstadoEnt->setFocus();
                     },
                     Texto(Estado)))
        return false;
    return true;
}

bool TFCadClie::CodCidadeCobExit2() {
    // The city is checked against the billing group's own state, so EstadoCobExit2 should come
    // first: it may refuse that state or fill it from the main address.
    return VerificaCidadeGrupo(CodCidadeCob, MostraCidadeCob, Texto(EstadoCob), CobEnt, "Cidade não cadastrada.", true);
}

bool TFCadClie::CodCidadeEntExit2() {
    return VerificaCidadeGrupo(CodCidadeEnt, MostraCidadeEnt, Texto(EstadoEnt), CobEnt, "Cidade não cadastrada.", true);
}

// ---------------------------------------------------------------- NF-e group

bool TFCadClie::FValidaEnderecoNfe() {
    if (EnderecoNfe->isEnabled()) {
        // Shows the warning, leads to the field and answers false, which lets each rule below be a
        // single return. The page is an argument because the field at fault may belong to the main
        // address.
        auto falha = [this](const std::string& msg, QWidget* pagina, QLineEdit* campo) {
            Aviso(msg);
            MostraPaginaFoca(pagina, campo);
            return false;
        };
        // With one address for all, the NF-e address is a copy of the main one, so the main one is
        // measured and the clerk is sent there to correct it. Either way the length must be 2 to
        // 60: 60 passes, 61 and 1 are refused.
        if (chkEnderecoUnico->isChecked()) {
            const std::string e = Texto(Endereco);
            if (e.empty()) return falha("Endereço não pode ficar em branco.", DadInic, Endereco);
            if (e.size() > 60) return falha("Endereço não pode ter mais do que 60 caracteres.", DadInic, Endereco);
            if (e.size() == 1) return falha("Endereço não pode ter apenas 1 caractere.", DadInic, Endereco);
        } else {
            const std::string e = Texto(EnderecoNfe);
            if (e.empty()) return falha("Endereço NFe não pode ficar em branco.", CobEnt, EnderecoNfe);
            if (e.size() > 60) return falha("Endereço NFe não pode ter mais do que 60 caracteres.", CobEnt, EnderecoNfe);
            if (e.size() == 1) return falha("Endereço NFe não pode ter apenas 1 caractere.", CobEnt, EnderecoNfe);
        }
    }
    // This and the character check are outside the enabled test, so they also apply to a disabled
    // field, such as one filled by copying.
    if (!plat::Trim(Texto(EnderecoNfe)).empty()) SetTexto(EnderecoNfe, validacoes::normalizaTexto(Texto(EnderecoNfe)));
    if (ValidaCaracteresXML(Texto(EnderecoNfe), "Endereço da nota fiscal eletrônica")) {
        MostraPaginaFoca(CobEnt, EnderecoNfe);
        return false;
    }
    return true;
}

bool TFCadClie::FValidaBairroNfe() {
    if (!edtBairroNfe->isEnabled()) return true;
    if (!plat::Trim(Texto(edtBairroNfe)).empty()) SetTexto(edtBairroNfe, validacoes::normalizaTexto(Texto(edtBairroNfe)));
    // As with the address, a single shared address moves the check to the main district. The
    // trimmed text is measured, and 30 is the most that passes: 31 is refused.
    if (chkEnderecoUnico->isChecked()) {
        const std::string b = plat::Trim(Texto(Bairro));
        auto falha = [this](const std::string& msg) {
            if (!msg.empty()) Aviso(msg);
            MostraPaginaFoca(DadInic, Bairro);
            return false;
        };
        if (b.empty()) return falha("Bairro não pode ficar em branco.");
        if (ValidaCaracteresXML(b, "Bairro principal")) return falha("");
        if (b.size() > 30) return falha("Bairro não pode ter mais do que 30 caracteres.");
        if (b.size() == 1) {
            Aviso("Bairro não pode ter apenas 1 caractere.");
            PageCliente->setCurrentWidget(CobEnt);
            return falha("");
        }
        return true;
    }
    const std::string b = plat::Trim(Texto(edtBairroNfe));
    auto falha = [this](const std::string& msg) {
        // An empty message means no further warning from here, just the page, the focus and the
        // refusal; it is used after ValidaCaracteresXML has rejected the text.
        if (!msg.empty()) Aviso(msg);
        MostraPaginaFoca(CobEnt, edtBairroNfe);
        return false;
    };
    if (b.empty()) return falha("Bairro NFe não pode ficar em branco.");
    if (ValidaCaracteresXML(b, "Bairro da nota fiscal eletrônica")) return falha("");
    if (b.size() > 30) return falha("Bairro NFe não pode ter mais do que 30 caracteres.");
    if (b.size() == 1) return falha("Bairro NFe não pode ter apenas 1 caractere.");
    return true;
}

bool TFCadClie::FValidaComplementoNfe() {
    if (!plat::Trim(Texto(ComplementoNfe)).empty())
        SetTexto(ComplementoNfe, validacoes::normalizaTexto(Texto(ComplementoNfe)));
    if (ValidaCaracteresXML(Texto(ComplementoNfe), "Complemento de endereço da NFE")) {
        MostraPaginaFoca(CobEnt, ComplementoNfe);
        return false;
    }
    // The complement is compulsory just when redf_ is on and the field can be edited; otherwise a
    // blank one passes.
    if (redf_ && ComplementoNfe->isEnabled() && Texto(ComplementoNfe).empty()) {
        Aviso("Complemento não pode ficar em branco.");
        PageCliente->setCurrentWidget(CobEnt);
        ComplementoNfe->setFocus();
        return false;
    }
    return true;
}

bool TFCadClie::FValidaEstadoNfe() {
    if (!edtEstadoNfe->isEnabled()) return true;
    const std::string uf = Texto(edtEstadoNfe);
    std::string msg;
    // Stricter than the billing and delivery states: a blank is refused, and the main state is not
    // filled in on its own.
    if (uf.empty()) msg = "Estado não pode ficar em branco.";
    else if (!EstadoCadastrado(uf)) msg = "Estado não cadastrado.";
    if (!msg.empty()) {
        Alerta(msg);
        edtEstadoNfe->clear();
        MostraPaginaFoca(CobEnt, edtEstadoNfe);
        return false;
    }
    if (cmbMostraCidadeNfe->count() == 0) PreencheCidades(cmbMostraCidadeNfe, uf);
    return true;
}

bool TFCadClie::FValidaCidadeNfe() {
    if (!edtCodCidadeNfe->isEnabled()) return true;
    // A blank city passes here so that leaving the field does not block the clerk;
    // FValidaEstadoCidadeNfe refuses it at the end of the save's checks. The rest follows the same
    // order as VerificaCidadeGrupo: complete, refill, select, check.
    if (Texto(edtCodCidadeNfe).empty()) return true;
    SetTexto(edtCodCidadeNfe, cadclie::CodigoCompleto(edtCodCidadeNfe));
    PreencheCidades(cmbMostraCidadeNfe, Texto(edtEstadoNfe));
    PosicionaChave(cmbMostraCidadeNfe, Texto(edtCodCidadeNfe));
    if (!CidadeCadastrada(Texto(edtCodCidadeNfe), Texto(edtEstadoNfe)) && ModoCadastro != "C" && ModoCadastro != "P") {
        Alerta("Cidade não cadastrada.");
        edtCodCidadeNfe->clear();
        PageCliente->setCurrentWidget(CobEnt);
        Foca(edtCodCidadeNfe);
        return false;
    }
    if (EmInclusaoOuAlteracao() && TeclaEnter() && !FValidaCodMunicipioCidadeCampo(edtCodCidadeNfe)) return false;
    return true;
}

bool TFCadClie::FValidaEstadoCidadeNfe() {
    // Last of the NF-e steps in FConfereEnderecos. It catches the blank city that FValidaCidadeNfe
    // and the postcode check let through, and looks at enabled fields alone.
    if (edtEstadoNfe->isEnabled() && plat::Trim(Texto(edtEstadoNfe)).empty()) {
        Alerta("O estado não pode ficar em branco.");
        MostraPaginaFoca(CobEnt, edtEstadoNfe);
        return false;
    }
    if (edtCodCidadeNfe->isEnabled() && plat::Trim(Texto(edtCodCidadeNfe)).empty()) {
        Alerta("O código da cidade não pode ficar em branco.");
        MostraPaginaFoca(CobEnt, edtCodCidadeNfe);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- rural producer and property

bool TFCadClie::FValidaEstadoProdutor() {
    // With the rural tab hidden the group does not apply: it passes with no look-up, and its list
    // is not filled. The other rural state and city checks start the same way.
    if (!PageCliente->isTabVisible(PageCliente->indexOf(TabProdRural))) return true;
    if (EstadoPR->isEnabled() && !Texto(EstadoPR).empty() && !EstadoCadastrado(Texto(EstadoPR))) {
        Alerta("Estado não cadastrado.");
        EstadoPR->clear();
        MostraPaginaFoca(TabProdRural, EstadoPR);
        return false;
    }
    // Refilled on each successful pass, even for a blank or unchanged state, so the list follows
    // the state field. FValidaCidadeProdutor refills it again and selects the typed code.
    PreencheCidades(MostraCidadePR, Texto(EstadoPR));
    return true;
}

bool TFCadClie::FValidaEstadoPropriedade() {
    if (!PageCliente->isTabVisible(PageCliente->indexOf(TabProdRural))) return true;
    if (EstadoProp->isEnabled() && !Texto(EstadoProp).empty() && !EstadoCadastrado(Texto(EstadoProp))) {
        Alerta("Estado não cadastrado.");
        EstadoProp->clear();
        MostraPaginaFoca(TabProdRural, EstadoProp);
        return false;
    }
    PreencheCidades(MostraCidadeProp, Texto(EstadoProp));
    return true;
}

bool TFCadClie::FValidaCidadeProdutor() {
    if (!PageCliente->isTabVisible(PageCliente->indexOf(TabProdRural))) return true;
    return VerificaCidadeGrupo(CodCidadePR, MostraCidadePR, Texto(EstadoPR), TabProdRural, "Cidade não cadastrada.",
                               false);
}

bool TFCadClie::FValidaCidadePropriedade() {
    if (!PageCliente->isTabVisible(PageCliente->indexOf(TabProdRural))) return true;
    return VerificaCidadeGrupo(CodCidadeProp, MostraCidadeProp, Texto(EstadoProp), TabProdRural,
                               "Cidade não cadastrada.", false);
}

// ---------------------------------------------------------------- postcodes

// What the main postcode's check says of it (empty: it passes).
std::string TFCadClie::RecusaCep() {
    try {
        // Two readings of the same field: the text without its hyphen tells whether anything was
        // typed, and the value without blanks tells whether it is complete. A value of "12345   "
        // leaves 5 characters and is refused as incomplete, while "12345678" goes on.
        const std::string semHifen = plat::ReplaceAll(Cep->Texto(), "-", "");
        const std::string semBrancos = plat::ReplaceAll(Cep->Value(), " ", "");
        if (plat::Trim(semHifen).empty()) return "O CEP não pode ficar em branco.";
        if (semBrancos.size() < 8) return "Preencha todos os dígitos do CEP.";
        // The table is consulted just when this parameter is "S"; otherwise any complete postcode
        // passes without a query.
        if (Parametro(paratlm_, "BLOQUEIACEPNAOCADASTRADO") != "S") return "";
        plat::db::Query q(con_);
        q.SetSQL("SELECT CEP FROM CEP WHERE CEP = :PCEP");
        q.ParamByName("PCEP").AsString(semBrancos);
        q.Open();
        if (!q.Eof()) return "";
        return std::string("CEP não cadastrado.\rPara cadastrá-lo, acesse: ") +
               (TProgramasChamadores::MenuCepCidades() ? "Cadastros > Cidades/Estados/CEP > CEP"
                                                       : "Cadastros > Clientes > CEP") +
               ".";
    } catch (const std::exception& e) {
        // A failed check is neither a pass nor a refusal, so it leaves as an exception with the
        // cause in its text. FValidaCep does not catch it, so its callers must expect it.
        throw plat::Exception(std::string("Houve um problema ao validar o CEP.\r") + e.what() + "\r" +
                              "Exception");
    }
}

bool TFCadClie::FValidaCep() {
    const std::string msg = RecusaCep();
    if (msg.empty()) return true;
    Aviso(msg);
    MostraPaginaFoca(DadInic, Cep);
    return false;
}

bool TFCadClie::FValidaCepProdutor() {
    if (!CEPPR->isEnabled() || !Visivel(CEPPR)) return true;
    const std::string c = plat::ReplaceAll(Texto(CEPPR), "-", "");
    // The rural postcode is optional: blank passes, as do 8 or more characters once the hyphen is
    // out. "12345-678" leaves 8 and passes; "12345" is refused.
    if (plat::Trim(c).empty() || c.size() >= 8) return true;
    Aviso("CEP do produtor rural inválido.");
    MostraPaginaFoca(TabProdRural, CEPPR);
    return false;
}

static bool CepNumeroGrupo(TFCadClie& t, QLineEdit* endereco, QLineEdit* bairro, QLineEdit* estado, QLineEdit* numero,
                           QLineEdit* cep, const std::string& msgNumero, const std::function<void(QWidget*)>& mostra) {
    // A group with no address, district, state or number is taken as unused, and its postcode is
    // not demanded. One filled field among the four is enough to make both postcode and number
    // compulsory.
    if (TextoDe(endereco).empty() && TextoDe(bairro).empty() && TextoDe(estado).empty() && TextoDe(numero).empty())
        return true;
    bool ok = true;
    const std::string c = ValorCep(cep);
    if (plat::Trim(plat::ReplaceAll(c, "-", "")).empty()) {
        Aviso("O CEP não pode ficar em branco.");
        ok = false;
    }
    // Blanks and hyphens are dropped before counting, so "12345-678" gives 8 and passes. A failure
    // is noted in ok rather than returned, because the number still has to be looked at.
    if (plat::ReplaceAll(plat::ReplaceAll(c, " ", ""), "-", "").size() != 8) {
        Aviso("Preencha todos os dígitos do CEP.");
        ok = false;
    }
    if (!TextoDe(numero).empty()) {
        if (!ok) mostra(cep);
        return ok;
    }
    // A blank number takes the focus and refuses the group whatever the postcode gave; when both
    // are at fault, the clerk lands on the number first.
    mostra(numero);
    Aviso(msgNumero);
    (void)t;
    return false;
}

bool TFCadClie::FValidaCepNumeroCobranca() {
    return CepNumeroGrupo(*this, EnderecoCob, BairroCob, EstadoCob, edtNumeroCob, CepCob,
                          "Informe o número referente ao endereço de cobrança.",
                          [this](QWidget* w) { MostraPaginaFoca(CobEnt, w); });
}

bool TFCadClie::FValidaCepNumeroEntrega() {
    return CepNumeroGrupo(*this, EnderecoEnt, BairroEnt, EstadoEnt, edtNumeroEnt, CepEnt,
                          "Informe o número referente ao endereço de entrega.",
                          [this](QWidget* w) { MostraPaginaFoca(CobEnt, w); });
}

bool TFCadClie::FValidaCepNumeroNfe() {
    if (Texto(EnderecoNfe).empty() && Texto(edtBairroNfe).empty() && Texto(edtEstadoNfe).empty() &&
        Texto(NumeroNfe).empty())
        return true;
    const std::string c = ValorCep(edtCepNfe);
    if (plat::Trim(plat::ReplaceAll(c, "-", "")).empty()) {
        Aviso("O CEP não pode ficar em branco.");
        MostraPaginaFoca(CobEnt, edtCepNfe);
        return false;
    }
    // Same rules as CepNumeroGrupo, but this version returns at the first fault: the number is
    // asked for once the postcode has its 8 digits.
    if (plat::ReplaceAll(plat::ReplaceAll(c, " ", ""), "-", "").size() == 8) {
        if (!Texto(NumeroNfe).empty()) return true;
        MostraPaginaFoca(CobEnt, NumeroNfe);
        Aviso("Informe o número referente ao endereço da nota fiscal eletrônica.");
        return false;
    }
    Aviso("Preencha todos os dígitos do CEP.");
    MostraPaginaFoca(CobEnt, edtCepNfe);
    return false;
}

namespace {
// One address group seen as a set of fields, so that the postcode look-ups need no copy per group.
// The pointers are borrowed from the form. The ultimo pointer leads to the group's remembered
// postcode and is null for the main address, which remembers none.
struct CamposCep {
    QLineEdit *endereco, *bairro, *cep, *cidade, *estado, *complemento, *numero;
    QComboBox* lista;
    std::string* ultimo;
};
} // namespace

// Any tag other than "Cob", "Ent" or "Nfe", "Prin" included, gives the main address. The lists are
// positional: they must keep the member order of CamposCep, where city comes before state, or
// values would go to the wrong fields without a compile error.
static CamposCep GrupoCep(TFCadClie& t, const std::string& tipo, std::string& cob, std::string& ent, std::string& nfe) {
    if (tipo == "Cob")
        return {t.EnderecoCob, t.BairroCob, t.CepCob, t.CodCidadeCob, t.EstadoCob, t.edtComplementoCob, t.edtNumeroCob,
                t.MostraCidadeCob, &cob};
    if (tipo == "Ent")
        return {t.EnderecoEnt, t.BairroEnt, t.CepEnt, t.CodCidadeEnt, t.EstadoEnt, t.edtComplementoEnt, t.edtNumeroEnt,
                t.MostraCidadeEnt, &ent};
    if (tipo == "Nfe")
        return {t.EnderecoNfe, t.edtBairroNfe, t.edtCepNfe, t.edtCodCidadeNfe, t.edtEstadoNfe, t.ComplementoNfe,
                t.NumeroNfe, t.cmbMostraCidadeNfe, &nfe};
    return {t.Endereco, t.Bairro, t.Cep, t.CodCidade, t.Estado, t.edtComplemento, t.edtNumero, t.MostraCidade, nullptr};
}

// Refills the group's list and checks the city just written. The answer is dropped: a refusal
// shows its message and clears the code, but the look-up goes on. "Prin" does nothing here, as its
// callers handle the main city themselves.
void TFCadClie::PValidaCidadeEndereco(const std::string& tipo) {
    if (tipo == "Cob") CodCidadeCobExit2();
    else if (tipo == "Ent") CodCidadeEntExit2();
    else if (tipo == "Nfe") FValidaCidadeNfe();
}

bool TFCadClie::FBuscaCepServico(const std::string& tipo) {
    // A false answer sends the caller to the local table. It covers the service switched off by a
    // 0 here, a postcode it does not know and any exception below.
    if (paracad_.Valor("BUSCACEPBRASILAPI").AsInteger() == 0) return false;
    CamposCep g = GrupoCep(*this, tipo, cepCob_, cepEnt_, cepNfe_);
    plat::ScopedWaitCursor espera;
    try {
        auto resposta = TCEPService::getInstancia().consultaCEP(ValorCep(g.cep));
        if (!resposta || plat::Trim(resposta->cep).empty()) {
            // A postcode the service does not know leaves what was typed alone.
            return false;
        }
        // The fields are written before the city is looked up. If a later step throws, these
        // values stay on screen and the answer is false, so the local look-up may write over them.
        SetTexto(g.endereco, resposta->street);
        SetTexto(g.bairro, resposta->neighborhood);
        SetTexto(g.estado, resposta->state);
        DefineCep(g.cep, SomenteNumeros(resposta->cep));
        PreencheCidades(g.lista, resposta->state);
        plat::db::Query q(con_);
        q.SetSQL("SELECT CODCIDADE FROM CIDADES WHERE ESTADO = :ESTADO AND CIDADE = :CIDADE");
        q.ParamByName("ESTADO").AsString(resposta->state);
        // The service gives a city name, while the form needs a code, so the name is matched in
        // capitals within the state: "Campinas" is searched as "CAMPINAS". With no match, the code
        // field keeps its content and the look-up still counts as done.
        q.ParamByName("CIDADE").AsString(MaiusculasAscii(resposta->city));
        q.Open();
        if (!q.Eof()) {
            SetTexto(g.cidade, plat::Trim(q.FieldByName("CODCIDADE").AsString()));
            if (tipo == "Prin") PosicionaChave(g.lista, Texto(g.cidade));
            else PValidaCidadeEndereco(tipo);
        }
        return true;
    } catch (const std::exception&) {
        // The failure is kept quiet on purpose of the fallback: the caller reads false and tries
        // the local table, so a service that is down does not stop the entry.
        return false;
    }
}

namespace {
struct LinhaCep {
    std::string tipoLoc, rua, bairro, uf, cidade;
};
std::vector<LinhaCep> LeCep(plat::db::Connection& con, const std::string& cep) {
    std::vector<LinhaCep> linhas;
    plat::db::Query q(con);
    q.SetSQL("SELECT TIPOLOC, RUA, BAIRRO1, UF, CIDADE FROM CEP WHERE CEP = :PCEP");
    q.ParamByName("PCEP").AsString(cep);
    q.Open();
    // Reading stops at two rows. The look-ups take street and district from the first, and a
    // second one, when present, has a say in the state and city.
    for (; !q.Eof() && linhas.size() < 2; q.Next())
        linhas.push_back({plat::Trim(q.FieldByName("TIPOLOC").AsString()), plat::Trim(q.FieldByName("RUA").AsString()),
                          plat::Trim(q.FieldByName("BAIRRO1").AsString()), plat::Trim(q.FieldByName("UF").AsString()),
                          plat::Trim(q.FieldByName("CIDADE").AsString())});
    return linhas;
}
std::string CodigoCidade(plat::db::Connection& con, const std::string& cidade, const std::string& uf) {
    plat::db::Query q(con);
    q.SetSQL("SELECT CODCIDADE FROM CIDADES WHERE CIDADE = :PCIDADE AND ESTADO = :PUF");
    q.ParamByName("PCIDADE").AsString(cidade);
    q.ParamByName("PUF").AsString(uf);
    q.Open();
    // An unknown city gives an empty code, which blanks the field it is written to. For the main
    // address, CodCidadeExit2 then treats it as a blank city.
    return q.Eof() ? std::string() : plat::Trim(q.FieldByName("CODCIDADE").AsString());
}
// The street type goes in front as an abbreviation: "AV" and "BRASIL" give "AV. BRASIL". With no
// type, the street stands alone, without a stray full stop.
std::string Rua(const LinhaCep& l) { return l.tipoLoc.empty() ? l.rua : l.tipoLoc + ". " + l.rua; }
} // namespace

void TFCadClie::PBuscaCepLocal(const std::string& cep) {
    if (plat::Trim(cep).empty()) return;
    const auto linhas = LeCep(con_, cep);
    if (linhas.empty()) {
        Alerta("CEP não encontrado.");
        return;
    }
    SetTexto(Endereco, Rua(linhas[0]));
    SetTexto(Bairro, linhas[0].bairro);
    SetTexto(Estado, linhas[0].uf);
    SetTexto(CodCidade, CodigoCidade(con_, linhas[0].cidade, linhas[0].uf));
    // Has to follow both the state and the code: it refills the city lists from the state field
    // and checks the two as a pair.
    CodCidadeExit2();
    if (linhas.size() > 1) {
        // The second row's state and city; the street and district stay those of the first.
        SetTexto(Estado, linhas[1].uf);
        SetTexto(CodCidade, CodigoCidade(con_, linhas[1].cidade, linhas[0].uf));
        CodCidadeExit2();
    }
}

void TFCadClie::PBuscaCepLocalEndereco(const std::string& tipo) {
    CamposCep g = GrupoCep(*this, tipo, cepCob_, cepEnt_, cepNfe_);
    const std::string cep = ValorCep(g.cep);
    // A postcode equal to the remembered one is not looked up again, so passing through the field
    // does not overwrite an address corrected by hand. For the main address ultimo is null, and
    // this comparison is skipped.
    if (plat::Trim(plat::ReplaceAll(cep, "-", "")).empty() || (g.ultimo && cep == *g.ultimo)) return;
    try {
        const auto linhas = LeCep(con_, cep);
        if (linhas.empty()) {
            Alerta("CEP não encontrado.");
        } else {
            SetTexto(g.endereco, Rua(linhas[0]));
            SetTexto(g.bairro, linhas[0].bairro);
            SetTexto(g.estado, linhas[0].uf);
            SetTexto(g.cidade, CodigoCidade(con_, linhas[0].cidade, linhas[0].uf));
            PValidaCidadeEndereco(tipo);
            if (linhas.size() > 1) {
                SetTexto(g.estado, linhas[1].uf);
                SetTexto(g.cidade, CodigoCidade(con_, linhas[1].cidade, linhas[0].uf));
                PValidaCidadeEndereco(tipo);
            }
        }
    } catch (...) {
        // The postcode is remembered even when the look-up throws, so the same one does not fail
        // again each time the field is left; changing it allows a new attempt. The exception still
        // reaches the caller.
        if (g.ultimo) *g.ultimo = ValorCep(g.cep);
        throw;
    }
    // Also reached when the postcode was not found, so the alert is not repeated until the clerk
    // types a different one.
    if (g.ultimo) *g.ultimo = ValorCep(g.cep);
}

void TFCadClie::OrganizaCep() {
    // The postcode knows street, district, state and city; the number and complement typed stay.
    const std::string cep = Cep->Value();
    if (!FBuscaCepServico("Prin")) {
        PBuscaCepLocal(cep);
        // The service may have rewritten the field before failing, so the postcode read at the
        // start is put back.
        Cep->SetValue(cep);
    }
    // With the street known, what remains to type is the number; otherwise the clerk starts at the
    // street.
    if (!plat::Trim(Texto(Endereco)).empty()) Foca(edtNumero);
    else Foca(Endereco);
    plat::qt::MascaraCep(Cep);
}

bool TFCadClie::FBuscaCepNfe() {
    if (edtCepNfe->isEnabled() && plat::Trim(plat::ReplaceAll(Texto(edtCepNfe), "-", "")).empty()) {
        Aviso("CEP não pode ficar em branco.");
        MostraPaginaFoca(CobEnt, edtCepNfe);
        return false;
    }
    const std::string salvo = Texto(edtCepNfe);
    // Unchanged since the address came with it: the service is not asked again (as the local look-up).
    if (salvo == cepNfe_ || !FBuscaCepServico("Nfe")) {
        // Puts back what was typed before the local look-up, which reads the postcode from the
        // field and not from a parameter.
        SetTexto(edtCepNfe, salvo);
        PBuscaCepLocalEndereco("Nfe");
    }
    if (plat::Trim(Texto(edtCepNfe)).empty()) {
        Alerta("CEP não encontrado.");
        Foca(edtCepNfe);
    } else if (!plat::Trim(Texto(EnderecoNfe)).empty()) {
        Foca(NumeroNfe);
    }
    return true;
}

// ---------------------------------------------------------------- copies and the save's address step

void TFCadClie::CopiaAdiante(QLineEdit* campo, const std::string& valor) {
    SetTexto(campo, valor);
    // What is remembered is the field's content after writing, not the value passed in, since a
    // field may hold it in another form. GrupoVazio compares against this to tell a copy from
    // typing.
    copiados_[campo] = Texto(campo);
}

void TFCadClie::PosicionaCidadeCopiada(QLineEdit* codigo, QComboBox* lista, QLineEdit* estado) {
    // The group's own state chooses the cities; the main state stands in while the group's is
    // blank.
    const std::string uf = plat::Trim(Texto(estado)).empty() ? Texto(Estado) : Texto(estado);
    PreencheCidades(lista, uf);
    PosicionaChave(lista, Texto(codigo));
}

// A group the clerk has typed nothing in: each field blank, or holding only what the screen copied
// forward on its own as the main address was typed (its state, district, city and postcode), which
// must not keep the group from taking the whole main address.
bool TFCadClie::GrupoVazio(std::initializer_list<QLineEdit*> campos) const {
    for (QLineEdit* c : campos) {
        // If "SP" was copied into the billing state and it still reads "SP", the field counts as
        // blank. Changed to "RJ", it counts as typed, and the whole group is then kept.
        const std::string t = plat::Trim(Texto(c));
        // Postcodes are compared with cepCopiado_, because PCopiaCepPrincipal records its copies
        // there and not in copiados_. An empty cepCopiado_ means no copy was made yet, so it
        // matches nothing.
        const bool cepCopiado = (c == CepCob || c == CepEnt || c == edtCepNfe) && !cepCopiado_.empty() &&
                                plat::Trim(ValorCep(c)) == cepCopiado_;
        const auto copiado = copiados_.find(c);
        const bool copiadoAdiante = copiado != copiados_.end() && plat::Trim(copiado->second) == t;
        if (!t.empty() && !cepCopiado && !copiadoAdiante) return false;
    }
    return true;
}

void TFCadClie::PCopiaEndereco() {
    const bool unico = chkEnderecoUnico->isChecked();
    auto vazio = [this](std::initializer_list<QLineEdit*> campos) { return GrupoVazio(campos); };
    // The group is copied whole or not at all: one field typed by the clerk keeps all of it,
    // unless the single-address box is ticked, which overwrites it regardless.
    if (unico || vazio({EnderecoCob, BairroCob, CodCidadeCob, EstadoCob, CepCob, edtNumeroCob, edtComplementoCob})) {
        SetTexto(EnderecoCob, Texto(Endereco));
        SetTexto(edtNumeroCob, Texto(edtNumero));
        // The billing complement takes at most the first 15 characters, then trimmed; delivery and
        // NF-e take it whole.
        SetTexto(edtComplementoCob, plat::Trim(plat::Copy(Texto(edtComplemento), 1, 15)));
        SetTexto(BairroCob, Texto(Bairro));
        SetTexto(EstadoCob, Texto(Estado));
        SetTexto(CodCidadeCob, Texto(CodCidade));
        SetTexto(CepCob, Cep->Value());
        // Marks the copied postcode as already looked up, so PBuscaCepLocalEndereco does not
        // replace the copied address with the table's.
        cepCob_ = Cep->Value();
        // Comes after the state and the code are in place, as it fills the list from the first and
        // checks the second against it.
        CodCidadeCobExit2();
    }
    if (unico || vazio({EnderecoEnt, BairroEnt, CodCidadeEnt, EstadoEnt, CepEnt, edtNumeroEnt, edtComplementoEnt})) {
        SetTexto(EnderecoEnt, Texto(Endereco));
        SetTexto(edtNumeroEnt, Texto(edtNumero));
        SetTexto(edtComplementoEnt, Texto(edtComplemento));
        SetTexto(BairroEnt, Texto(Bairro));
        SetTexto(EstadoEnt, Texto(Estado));
        SetTexto(CodCidadeEnt, Texto(CodCidade));
        SetTexto(CepEnt, Cep->Value());
        cepEnt_ = Cep->Value();
        CodCidadeEntExit2();
    }
    // Returning here is harmless to the other groups, as the NF-e group is the last one. It must
    // stay last, or the groups after it would be skipped.
    if (!vazio({EnderecoNfe, NumeroNfe, ComplementoNfe, edtBairroNfe, edtEstadoNfe, edtCodCidadeNfe, edtCepNfe}) &&
        !unico)
        return;
    if (!(docEletronico_ || nfce_ || redf_)) return;
    SetTexto(EnderecoNfe, Texto(Endereco));
    SetTexto(NumeroNfe, Texto(edtNumero));
    SetTexto(ComplementoNfe, Texto(edtComplemento));
    SetTexto(edtBairroNfe, Texto(Bairro));
    SetTexto(edtEstadoNfe, Texto(Estado));
    if (cmbMostraCidadeNfe->count() == 0) PreencheCidades(cmbMostraCidadeNfe, Texto(Estado));
    SetTexto(edtCodCidadeNfe, Texto(CodCidade));
    PosicionaChave(cmbMostraCidadeNfe, Texto(CodCidade));
    SetTexto(edtCepNfe, Cep->Value());
    cepNfe_ = Cep->Value();
    FValidaCidadeNfe();
}

// The other groups are copied as the main address is typed, field by field, and the postcode
// comes after the number that copies them: it follows on its own.
void TFCadClie::PCopiaCepPrincipal() {
    const std::string cep = Cep->Value();
    auto copia = [&](QLineEdit* campo, std::string& ultimo) {
        const std::string atual = plat::Trim(ValorCep(campo));
        // A postcode that is neither blank nor the last copy was typed and stays. With "12345678"
        // copied before and the main one now "87654321", a billing field still at "12345678"
        // follows, while a delivery field at "11112222" does not.
        if (!atual.empty() && atual != cepCopiado_) return;
        DefineCep(campo, cep);
        ultimo = cep;
    };
    copia(CepCob, cepCob_);
    copia(CepEnt, cepEnt_);
    if (docEletronico_ || nfce_ || redf_) copia(edtCepNfe, cepNfe_);
    // Updated after the copies, because each of them compares its field with the previous value.
    cepCopiado_ = cep;
}

bool TFCadClie::FEnderecoPrincipalAlterado() {
    plat::db::Query q(con_);
    // COALESCE turns a null number or complement into an empty text, which then equals a blank
    // field instead of depending on how a null is read.
    q.SetSQL("SELECT ENDERECO, BAIRRO, CODCIDADE, ESTADO, CEP, COALESCE(NUMERO, '') AS NUMERO, "
             "COALESCE(COMPLEMENTO, '') AS COMPLEMENTO FROM CLIENTE WHERE CODCLIENTE = :CODCLIENTE");
    q.ParamByName("CODCLIENTE").AsString(Texto(CodCliente));
    q.Open();
    // With no stored row there is nothing to compare with, so the address counts as unchanged.
    if (q.Eof()) return false;
    auto c = [&](const char* n) { return q.FieldByName(n).AsString(); };
    return c("ENDERECO") != Texto(Endereco) || c("NUMERO") != Texto(edtNumero) ||
           c("COMPLEMENTO") != Texto(edtComplemento) || c("BAIRRO") != Texto(Bairro) ||
           c("CODCIDADE") != Texto(CodCidade) || c("ESTADO") != Texto(Estado) || c("CEP") != Cep->Value();
}

static bool SubstituiGrupo(TFCadClie& t, std::initializer_list<std::pair<QLineEdit*, std::string>> pares, bool unico,
                           const std::string& pergunta) {
    bool igual = true;
    for (const auto& [campo, principal] : pares)
        if (TextoDe(campo) != principal) igual = false;
    // A group that already equals the main address needs no replacing, so no question is asked.
    // Otherwise the ticked box answers for the clerk, and without it the question is shown with No
    // as the default.
    if (igual) return false;
    if (unico) return true;
    (void)t;
    return plat::ShowMessage(plat::MsgKind::Confirmation, pergunta, "Confirmação",
                             {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) == plat::MsgButton::Yes;
}

bool TFCadClie::FSubstituiEnderecoCobranca() {
    return SubstituiGrupo(*this,
                          {{EnderecoCob, Texto(Endereco)}, {edtNumeroCob, Texto(edtNumero)},
                           {edtComplementoCob, Texto(edtComplemento)}, {BairroCob, Texto(Bairro)},
                           {CodCidadeCob, Texto(CodCidade)}, {EstadoCob, Texto(Estado)}, {CepCob, Cep->Value()}},
                          chkEnderecoUnico->isChecked(),
                          "Deseja que o endereço de cobrança seja o mesmo do endereço principal?");
}

bool TFCadClie::FSubstituiEnderecoEntrega() {
    return SubstituiGrupo(*this,
                          {{EnderecoEnt, Texto(Endereco)}, {edtNumeroEnt, Texto(edtNumero)},
                           {edtComplementoEnt, Texto(edtComplemento)}, {BairroEnt, Texto(Bairro)},
                           {CodCidadeEnt, Texto(CodCidade)}, {EstadoEnt, Texto(Estado)}, {CepEnt, Cep->Value()}},
                          chkEnderecoUnico->isChecked(),
                          "Deseja que o endereço de entrega seja o mesmo do endereço principal?");
}

bool TFCadClie::FSubstituiEnderecoNfe() {
    return SubstituiGrupo(*this,
                          {{EnderecoNfe, Texto(Endereco)}, {NumeroNfe, Texto(edtNumero)},
                           {ComplementoNfe, Texto(edtComplemento)}, {edtBairroNfe, Texto(Bairro)},
                           {edtCodCidadeNfe, Texto(CodCidade)}, {edtEstadoNfe, Texto(Estado)},
                           {edtCepNfe, Cep->Value()}},
                          chkEnderecoUnico->isChecked(),
                          "Deseja que o endereço da Nota Fiscal Eletrônica seja o mesmo do endereço principal?");
}

bool TFCadClie::FConfereEnderecos() {
    // Only a changed main address in mode "A" brings up the questions. Accepting one just clears
    // the group: PCopiaEndereco then finds it blank and fills it from the main address, so the
    // clearing must come first.
    if (ModoCadastro == "A" && FEnderecoPrincipalAlterado()) {
        auto limpa = [](std::initializer_list<QLineEdit*> campos) {
            for (QLineEdit* c : campos) c->clear();
        };
        if (FSubstituiEnderecoCobranca())
            limpa({EnderecoCob, edtNumeroCob, edtComplementoCob, BairroCob, CodCidadeCob, EstadoCob, CepCob});
        if (FSubstituiEnderecoEntrega())
            limpa({EnderecoEnt, edtNumeroEnt, edtComplementoEnt, BairroEnt, CodCidadeEnt, EstadoEnt, CepEnt});
        // The NF-e group is considered here just with the single-address box ticked, so
        // SubstituiGrupo settles it without showing its question.
        if (chkEnderecoUnico->isChecked() && FSubstituiEnderecoNfe())
            limpa({EnderecoNfe, NumeroNfe, ComplementoNfe, edtBairroNfe, edtCodCidadeNfe, edtEstadoNfe, edtCepNfe});
    }
    PCopiaEndereco();
    // Placed after the copy because the operations depend on the delivery state, which the copy
    // may just have filled.
    PCarregaOperacoesPrevenda(Texto(EstadoEnt), Texto(edtTPOPadraoPrevenda), false);
    // The order matters: each state is settled before its city, which is checked against it, and
    // the postcode and number checks close the list. The first refusal ends the save's address
    // step, so the clerk deals with one problem at a time.
    const std::function<bool()> passos[] = {
        [this] { return EnderecoCobExit2(); },    [this] { return FValidaBairroCob(); },
        [this] { return EstadoCobExit2(); },      [this] { return CodCidadeCobExit2(); },
        [this] { return EnderecoEntExit2(); },    [this] { return FValidaBairroEnt(); },
        [this] { return EstadoEntExit2(); },      [this] { return FNormalizaComplementoEnt(); },
        [this] { return CodCidadeEntExit2(); },   [this] { return FValidaCepNumeroCobranca(); },
        [this] { return FValidaCepNumeroEntrega(); }};
    for (const auto& p : passos)
        if (!p()) return false;
    // The same three flags decide in PCopiaEndereco whether the NF-e group is filled, so the two
    // conditions must change together.
    if (docEletronico_ || nfce_ || redf_) {
        const std::function<bool()> nfe[] = {
            [this] { return FValidaEnderecoNfe(); }, [this] { return FValidaBairroNfe(); },
            [this] { return FValidaEstadoNfe(); },   [this] { return FValidaCidadeNfe(); },
            [this] { return FValidaCepNumeroNfe(); }, [this] { return FValidaEstadoCidadeNfe(); }};
        for (const auto& p : nfe)
            if (!p()) return false;
    }
    return true;
}

void TFCadClie::PCarregaOperacoesPrevenda(const std::string& estado, const std::string& codigoAtual,
                                          bool limpaSeAusente) {
    operacoesPrevenda_.clear();
    cmbTPOPadraoPrevenda->clear();
    try {
        std::string ufFilial;
        try {
            ufFilial = plat::Trim(TSessao::get().getFilialLogada().Estado);
        } catch (const std::exception&) {
        }
        // Same state as the logged branch gives "5", anything else "6": with the branch in "SP", a
        // customer in "SP" gets "5" and one in "RJ" gets "6". A blank state, or a branch that
        // could not be read, also gives "6".
        const std::string grupo = (!plat::Trim(estado).empty() && ufFilial == plat::Trim(estado)) ? "5" : "6";
        plat::db::Query q(con_);
        q.SetSQL("SELECT CODOPER, DESCRICAO FROM CDOPERC WHERE SUBSTRING(CDOPERC.NOP FROM 1 FOR 1) = :GRUPO "
                 "AND SUBSTRING(CDOPERC.NOP FROM 1 FOR 4) <> '5929' AND SUBSTRING(CDOPERC.NOP FROM 6 FOR 4) <> '6929' "
                 "AND TPOPERACAO IN ('1', '2', '3', '4') AND ATIVO = 'S' AND DEVVENDA <> 'S' AND DEVCMP <> 'S' "
                 "ORDER BY CODOPER");
        q.ParamByName("GRUPO").AsString(grupo);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const std::string cod = plat::Trim(q.FieldByName("CODOPER").AsString());
            const std::string desc = plat::Trim(q.FieldByName("DESCRICAO").AsString());
            operacoesPrevenda_.emplace_back(cod, desc);
            cmbTPOPadraoPrevenda->addItem(ToQString(desc), ToQString(cod));
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
    const std::string atual = cadclie::CodigoCompleto(edtTPOPadraoPrevenda, codigoAtual);
    // Without a current code nothing is selected. The explicit -1 matters because a combo box
    // selects its first item by itself when items are added to an empty one.
    const int i = plat::Trim(codigoAtual).empty() ? -1 : cmbTPOPadraoPrevenda->findData(ToQString(atual));
    cmbTPOPadraoPrevenda->setCurrentIndex(i);
    // The completed code is written back just when it is in the list. When it is not,
    // limpaSeAusente decides between blanking the field and keeping the code; the save's address
    // step passes false and keeps it.
    if (i >= 0) SetTexto(edtTPOPadraoPrevenda, atual);
    else if (limpaSeAusente) edtTPOPadraoPrevenda->clear();
}

// The carrier screen's field checks, key filters and lookups (postcode, supplier, company data).
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/cpfcnpjservice.h"
#include "backoffice/lookups/ui/pesqfornece.h"
#include "backoffice/registries/placaveiculo.h"
#include "backoffice/registries/registros.h"
#include "backoffice/registries/ui/fcadtrans.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {
// The 27 codes InscEstExit2 accepts before it hands the state to ValidaInscricaoEstadual.
// EstadoExit2 does not use this list: it asks the ESTADOS table.
const char* const kEstados[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MT", "MS", "PA",
                                "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
} // namespace

bool TFCadTrans::FEmailValido(const std::string& email) { return registros::FEmailValido(email); }

// The result is the reverse of the field checks': true means the text was refused and the warning
// already shown, so callers return false on true.
bool TFCadTrans::FCaracteresInvalidosXml(const std::string& texto, const std::string& legenda) {
    const std::string msg = registros::MensagemCaracteresInvalidosXml(texto, legenda);
    if (msg.empty()) return false;
    plat::ShowMessage(plat::MsgKind::Warning, msg);
    return true;
}

// Besides checking the code, this moves the operation on according to modo_: "A" opens the fields
// for editing, "E" deletes, "C" shows the record read-only. A disabled code field passes at once,
// which is what lets a change continue after its first pass here.
bool TFCadTrans::CodTransptExit2() {
    if (!CodTranspt->isEnabled()) return true;
    std::string codigo = plat::Trim(Texto(CodTranspt));
    if (codigo.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código não pode ficar em branco.");
        CodTranspt->clear();
        CodTranspt->setFocus();
        return false;
    }
    // The code is brought to its four-character form, so "12" is searched as "0012", and is
    // written back so the field shows the same key that Locate uses.
    codigo = StrZero(codigo, 4);
    SetTexto(CodTranspt, codigo);
    // The search runs on the rowset the screen already holds, not through a new query, so a
    // carrier absent from transpt_ counts as not registered.
    if (!transpt_->Locate("CODTRANSPT", plat::Variant(codigo))) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código não cadastrado.");
        CodTranspt->clear();
        CodTranspt->setFocus();
        return false;
    }
    // The record is shown only while the name is empty. Running the check again therefore does not
    // fill the fields over data that is already there.
    if (Texto(Nome).empty()) PMostraDados();
    // First pass of a change: the fields open, the code is locked and focus goes to the name. It
    // returns false although the code is good, because focus has already been placed; the next
    // call finds CodTranspt disabled and returns true at the top.
    if (modo_ == "A" && !Nome->isEnabled()) {
        PCamposEnabled();
        CodTranspt->setEnabled(false);
        Nome->setFocus();
        return false;
    }
    if (modo_ == "E") {
        // The mode is saved and put back so that PExecutaOpcao starts again in "E", whatever
        // PExclui leaves in modo_.
        const std::string modo = modo_;
        PExclui();
        modo_ = modo;
        PExecutaOpcao();
        return true;
    }
    // Consultation leaves nothing to save, so Ok is switched off, the previous and next buttons
    // are switched on and the fields are locked. consulta_ stays true until something such as
    // TeclaEsc resets it.
    if (modo_ == "C") {
        BtOk->setEnabled(false);
        BtAnterior->setEnabled(true);
        BtProximo->setEnabled(true);
        PTestaPermissao();
        PCamposNaoEnabled();
        BtProximo->setFocus();
        consulta_ = true;
    }
    return true;
}

// The blank test applies only while the field is enabled, but the XML character test runs in
// either state, so a stored name with refused characters also stops here.
bool TFCadTrans::NomeExit2() {
    if (Nome->isEnabled() && Texto(Nome).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O nome da transportadora não pode ficar em branco.");
        Nome->setFocus();
        return false;
    }
    if (FCaracteresInvalidosXml(Texto(Nome), "Nome")) {
        Nome->setFocus();
        return false;
    }
    return true;
}

// Works like NomeExit2: blank is refused only while the field can be typed in, and refused
// characters in any state.
bool TFCadTrans::EnderecoExit2() {
    if (Endereco->isEnabled() && Texto(Endereco).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O Endereco não pode ficar em branco.");
        Endereco->setFocus();
        return false;
    }
    if (FCaracteresInvalidosXml(Texto(Endereco), "Endereço")) {
        Endereco->setFocus();
        return false;
    }
    return true;
}

// The text is trimmed first, so a district of spaces counts as blank. The enabled state is not
// consulted, so the district is required even when its field is locked.
bool TFCadTrans::FValidaBairro() {
    if (plat::Trim(Texto(Bairro)).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O Bairro não pode ficar em branco.");
        Bairro->setFocus();
        return false;
    }
    // A district the NF-e XML cannot carry is not saved.
    if (FCaracteresInvalidosXml(Texto(Bairro), "Bairro")) {
        Bairro->setFocus();
        return false;
    }
    return true;
}

// There is no blank test: the contact is optional and only its characters can stop the operation.
bool TFCadTrans::FValidaContato() {
    if (FCaracteresInvalidosXml(Texto(Contato), "Contato")) {
        Contato->setFocus();
        return false;
    }
    return true;
}

bool TFCadTrans::FValidaLocalAtuacao() {
    if (FCaracteresInvalidosXml(Texto(LocalAtuacao), "Local de atuação")) {
        LocalAtuacao->setFocus();
        return false;
    }
    return true;
}

// The state must exist in the ESTADOS table. It is compared trimmed and in upper case, so "sp " is
// looked up as "SP". A good state also brings the city list into line with it, which the city
// check relies on.
bool TFCadTrans::EstadoExit2() {
    if (!Estado->isEnabled()) return true;
    const std::string uf = plat::UpperCase(plat::Trim(Texto(Estado)));
    if (uf.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O estado não pode ficar em branco.");
        Estado->setFocus();
        return false;
    }
    plat::db::Query q(con_);
    q.SetSQL("select ESTADO from ESTADOS where ESTADO = :UF");
    q.ParamByName("UF").AsString(uf);
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O estado não está cadastrado.");
        Estado->clear();
        Estado->setFocus();
        return false;
    }
    // estadoCidades_ names the state whose cities are loaded, so the list is read again only when
    // the state differs from it.
    if (estadoCidades_ != uf) CarregaCidades(uf);
    return true;
}

bool TFCadTrans::CodCidadeExit2() {
    SetPainel(1, "");
    if (!CodCidade->isEnabled()) return true;
    std::string codigo = plat::Trim(Texto(CodCidade));
    if (codigo.empty()) {
        // A blank code is let through while focus is on the city list, since the clerk may be
        // choosing the city by name there; otherwise the warning would interrupt the choice.
        if (MostraCidade->hasFocus()) return true;
        plat::ShowMessage(plat::MsgKind::Warning, "Cidade não pode ficar em branco.");
        CodCidade->clear();
        CodCidade->setFocus();
        return false;
    }
    codigo = StrZero(codigo, 5);
    plat::db::Query q(con_);
    // With a state filled in, the city must belong to it; with none, the code alone is enough. The
    // code is compared in five-character form, for example "123" as "00123".
    const std::string uf = plat::Trim(Texto(Estado));
    if (uf.empty()) {
        q.SetSQL("select CODCIDADE from CIDADES where CODCIDADE = :C");
    } else {
        q.SetSQL("select CODCIDADE from CIDADES where CODCIDADE = :C and ESTADO = :UF");
        q.ParamByName("UF").AsString(uf);
    }
    q.ParamByName("C").AsString(codigo);
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código da cidade não cadastrada.");
        CodCidade->clear();
        // The list is deselected with the code, so it does not go on showing a city that does not
        // match the emptied field.
        MostraCidade->setCurrentIndex(-1);
        CodCidade->setFocus();
        return false;
    }
    SetTexto(CodCidade, codigo);
    // The list has to hold the cities of this state before PosicionaCidade looks for the code in
    // it, so the order of these two calls matters.
    if (estadoCidades_ != uf) CarregaCidades(uf);
    PosicionaCidade(codigo);
    return true;
}

// The value is read before the mask is set and put back after it, so that changing the mask does
// not cost the clerk the postcode. Eight digits such as 12345678 appear as 12345-678.
void TFCadTrans::PMascaraCep() {
    const std::string v = Cep->Value();
    Cep->SetEditMask("99999-999;0;_");
    Cep->SetValue(v);
}

// Tries the web service and returns true only when its answer carries a postcode. False covers a
// blank postcode, the option switched off, no answer and an error alike; PBuscaCep then turns to
// the local table.
bool TFCadTrans::FBuscaCepWeb() {
    const std::string cep = plat::Trim(Cep->Value());
    if (cep.empty()) return false;
    plat::db::Query p(con_);
    p.SetSQL("select * from PARACAD");
    p.Open();
    // The service is used only when PARACAD has a row and a non-zero BUSCACEPBRASILAPI. FindField
    // comes first so that a database without the column counts as switched off.
    if (p.Eof() || !p.FindField("BUSCACEPBRASILAPI") || p.FieldByName("BUSCACEPBRASILAPI").AsInteger() == 0) return false;
    plat::ScopedWaitCursor cursor;
    try {
        auto r = TCEPService::getInstancia().consultaCEP(cep);
        if (!r) return false;
        SetTexto(Endereco, plat::UpperCase(r->street));
        SetTexto(Bairro, plat::UpperCase(r->neighborhood));
        SetTexto(Estado, plat::UpperCase(r->state));
        Cep->SetValue(SomenteNumeros(r->cep));
        // The cities of the returned state are loaded before the code is looked up, because
        // PosicionaCidade further down needs them in the list.
        CarregaCidades(plat::UpperCase(r->state));
        plat::db::Query q(con_);
        q.SetSQL("select CODCIDADE from CIDADES where CIDADE = :PCidade and ESTADO = :PUF");
        q.ParamByName("PCidade").AsString(plat::UpperCase(r->city));
        q.ParamByName("PUF").AsString(plat::UpperCase(r->state));
        q.Open();
        if (!q.Eof()) {
            SetTexto(CodCidade, plat::Trim(q.Fields(0).AsString()));
            PosicionaCidade(Texto(CodCidade));
        }
        return !plat::Trim(r->cep).empty();
    } catch (const std::exception&) {
        // A failure of the service is not reported: false sends the caller to the local table,
        // which has its own message when the postcode is not found.
        return false;
    }
}

namespace {
// The city code of a postcode row's city and state; empty when not registered.
std::string CidadeDoCep(plat::db::Connection& con, const std::string& cidade, const std::string& uf) {
    plat::db::Query q(con);
    q.SetSQL("select * from cidades\nwhere Cidade =:PCidade\nand ESTADO = :PUF");
    q.ParamByName("PCidade").AsString(cidade);
    q.ParamByName("PUF").AsString(uf);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.FieldByName("CODCIDADE").AsString());
}

// One row of the CEP table. tipoLoc and uf arrive trimmed, so tipoLoc can be tested with empty();
// the other fields keep the text as stored.
struct TLinhaCep {
    std::string rua, tipoLoc, bairro, uf, cidade;
};
// Returns the whole set of rows for the postcode because the callers act on how many there are:
// none, one or several. The postcode is compared as given, so callers pass it reduced to digits.
std::vector<TLinhaCep> LinhasCep(plat::db::Connection& con, const std::string& cep) {
    std::vector<TLinhaCep> r;
    plat::db::Query q(con);
    q.SetSQL("select * from cep\nwhere Cep =:PCep");
    q.ParamByName("PCep").AsString(cep);
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back({q.FieldByName("RUA").AsString(), plat::Trim(q.FieldByName("TIPOLOC").AsString()),
                     q.FieldByName("BAIRRO1").AsString(), plat::Trim(q.FieldByName("UF").AsString()),
                     q.FieldByName("CIDADE").AsString()});
    return r;
}
} // namespace

// The fallback of PBuscaCep. A blank postcode ends quietly, and one without rows gives a warning
// and leaves the fields as they were.
void TFCadTrans::PBuscaCepLocal(const std::string& cep) {
    if (plat::Trim(cep).empty()) return;
    const auto linhas = LinhasCep(con_, cep);
    if (linhas.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "CEP não encontrado.", "Alerta");
        return;
    }
    const TLinhaCep& l = linhas[0];
    // The kind of street goes before its name when there is one: "R" and "DAS FLORES" give "R. DAS
    // FLORES"; with no kind, the name stands alone.
    SetTexto(Endereco, l.tipoLoc.empty() ? l.rua : l.tipoLoc + ". " + l.rua);
    SetTexto(Bairro, l.bairro);
    SetTexto(Estado, l.uf);
    SetTexto(CodCidade, CidadeDoCep(con_, l.cidade, l.uf));
    // Called for its effects, not its result: it loads the cities of the new state, selects this
    // one in the list and warns when CidadeDoCep found no code.
    CodCidadeExit2();
    if (linhas.size() > 1) {
        SetTexto(Estado, linhas[1].uf);
        SetTexto(CodCidade, CidadeDoCep(con_, linhas[1].cidade, linhas[1].uf));
        CodCidadeExit2();
    }
}

// The web service is tried first and the local table second. The digits are taken before either
// search, because the service may rewrite the field, and the typed postcode is put back after the
// local search.
void TFCadTrans::PBuscaCep() {
    const std::string cep = plat::Trim(SomenteNumeros(Cep->Value()));
    if (!FBuscaCepWeb()) {
        PBuscaCepLocal(cep);
        Cep->SetValue(cep);
    }
    // With an address found, the house number is what remains to be typed; without one, the clerk
    // has to start at the address.
    if (!Texto(Endereco).empty()) edtNumero->setFocus();
    else Endereco->setFocus();
    PMascaraCep();
}

// A blank postcode passes, and any other must have exactly eight digits: seven are refused as
// invalid. An eight-digit postcode missing from the CEP table is refused only under the blocking
// setting; otherwise it is accepted without a message.
bool TFCadTrans::FValidaCep() {
    if (!Cep->isEnabled()) return true;
    const std::string cep = plat::Trim(SomenteNumeros(Cep->Value()));
    bool ok = true;
    if (!cep.empty() && cep.size() == 8) {
        plat::db::Query p(con_);
        p.SetSQL("select * from PARATLM");
        p.Open();
        // Blocking needs a PARATLM row, the column itself and the value "S". If any of these is
        // missing, unregistered postcodes are allowed.
        const bool bloqueia = !p.Eof() && p.FindField("BLOQUEIACEPNAOCADASTRADO") &&
                              plat::Trim(p.FieldByName("BLOQUEIACEPNAOCADASTRADO").AsString()) == "S";
        const auto linhas = LinhasCep(con_, cep);
        if (bloqueia && linhas.empty()) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "CEP não cadastrado.\rPara cadastrá-lo, acesse: Cadastros > Cidades/Estados/CEP.", "Atenção");
            Cep->Clear();
            Cep->setFocus();
            ok = false;
        } else if (Texto(Endereco).empty() && Texto(Bairro).empty() && Texto(Estado).empty()) {
            // Reached only with address, district and state all empty, so nothing typed is
            // overwritten. One row fills all of them and the city.
            if (linhas.size() == 1) {
                const TLinhaCep& l = linhas[0];
                SetTexto(Endereco, l.rua);
                SetTexto(Bairro, l.bairro);
                SetTexto(Estado, l.uf);
                SetTexto(CodCidade, CidadeDoCep(con_, l.cidade, l.uf));
                CodCidadeExit2();
            } else if (linhas.size() > 1) {
                // Several rows mean several possible streets, so address and district are left to
                // the clerk and only state and city are filled.
                SetTexto(Estado, linhas[1].uf);
                SetTexto(CodCidade, CidadeDoCep(con_, linhas[1].cidade, linhas[1].uf));
                CodCidadeExit2();
            }
        }
    } else if (!cep.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "CEP inválido.");
        Cep->Clear();
        Cep->setFocus();
        ok = false;
    }
    PMascaraCep();
    return ok;
}

// Keeps the list and the number's mask in step with the text: "F" is index 0 and "J" is index 1.
// Other text leaves the index alone, and an empty type deselects the list but keeps the current
// mask, because the mask follows the index.
void TFCadTrans::TipoPessoaChange() {
    const std::string t = plat::UpperCase(Texto(TipoPessoa));
    if (t == "F") MostraTipoPes->setCurrentIndex(0);
    else if (t == "J") MostraTipoPes->setCurrentIndex(1);
    else if (t.empty()) MostraTipoPes->setCurrentIndex(-1);
    if (MostraTipoPes->currentIndex() == 0) MascaraCgcCpf(true);
    else if (MostraTipoPes->currentIndex() == 1) MascaraCgcCpf(false);
}

// Blank and invalid types are both refused, with different messages. The key filter lets any
// letter into this field, so it is here that the choice is narrowed to "F" or "J".
bool TFCadTrans::TipoPessoaExit2() {
    if (!TipoPessoa->isEnabled()) return true;
    const std::string t = plat::UpperCase(plat::Trim(Texto(TipoPessoa)));
    if (t.empty() || (t != "F" && t != "J")) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          t.empty() ? "Tipo Pessoa não pode ficar em branco." : "Tipo Pessoa inválido.", "Aviso");
        TipoPessoa->clear();
        TipoPessoa->setFocus();
        return false;
    }
    MostraTipoPes->setCurrentIndex(t == "F" ? 0 : 1);
    return true;
}

// Derives the person type from the number, validates it and offers to tie the carrier to a
// supplier with the same number. It may change the type, the mask, the supplier fields and the
// focus, so callers such as RecuperaCNPJ should expect more than a yes or no.
bool TFCadTrans::CGCCPFExit2() {
    if (!CGCCPF->isEnabled()) return true;
    // Noted before anything else because the supplier tie moves focus to CodEmFornece; the end of
    // the method uses it to bring focus back to the number.
    const bool noNumero = CGCCPF->hasFocus();
    const std::string digitos = plat::Trim(CgcCpfDigitos());
    // A CPF has 11 digits and a CNPJ 14, so up to 11 digits is taken as a person and 12 or more as
    // a company. A blank number therefore also sets "F".
    const bool fisica = digitos.size() < 12;
    // The number of digits decides the kind of person.
    SetTexto(TipoPessoa, fisica ? "F" : "J");
    MostraTipoPes->setCurrentIndex(fisica ? 0 : 1);
    MascaraCgcCpf(fisica);
    btnRecuperaCPFCNPJ->setEnabled(!fisica);
    std::string numero = CGCCPF->Value();
    // The validation gets the bare number: "12.345.678/0001-95" becomes "12345678000195".
    for (const char* s : {"-", "/", "."}) numero = plat::StringReplace(numero, s, "", plat::rfReplaceAll);
    numero = plat::Trim(numero);
    // With "S" here, a blank or invalid number stops the operation; otherwise both give a warning
    // and let it go on. FornecedorBuscaPorCgcCpf also makes the number compulsory, but has no
    // effect on an invalid one.
    const bool bloqueia = Paracad("BLOQCGCINVTRN") == "S";
    if (numero.empty()) {
        if (bloqueia || FornecedorBuscaPorCgcCpf) {
            plat::ShowMessage(plat::MsgKind::Warning, "CNPJ/CPF não pode ficar em branco.", "Atenção");
            CGCCPF->setFocus();
            return false;
        }
        plat::ShowMessage(plat::MsgKind::Warning, "Atenção: CNPJ/CPF está em branco.");
        return true;
    }
    if (!ValidaCpfCnpj(numero, fisica ? "F" : "J")) {
        plat::ShowMessage(plat::MsgKind::Warning, fisica ? "CPF inválido." : "CNPJ inválido.");
        if (bloqueia) {
            CGCCPF->Clear();
            CGCCPF->setFocus();
            return false;
        }
    }
    if (!digitos.empty()) {
        const std::string fornecedor = PBuscaFornecedorPorCgcCpf(digitos);
        // Asked once for the number typed. "Sim" is the default: "Não" keeps the clerk on the number
        // (to change it) and is remembered for it, so the next Enter, and Ok's checks, go on without
        // the tie instead of asking again.
        if (!fornecedor.empty() && plat::Trim(Texto(CodEmFornece)).empty() && amarracaoRecusada_ != digitos) {
            if (plat::ShowMessage(plat::MsgKind::Confirmation,
                                  "Existe um fornecedor com esse CPF/CNPJ. Deseja fazer a amarração\rentre a "
                                  "transportadora que está sendo cadastrado e o fornecedor?",
                                  "Confirmação", {plat::MsgButton::Yes, plat::MsgButton::No},
                                  plat::MsgButton::Yes) != plat::MsgButton::Yes) {
                amarracaoRecusada_ = digitos;
                return false;
            }
            // The order matters: CadFornecedorClick enables the supplier code, and
            // CodEmForneceExit2 returns at once on a disabled field, without checking the code or
            // showing the supplier's name.
            CadFornecedor->setChecked(true);
            CadFornecedorClick();
            SetTexto(CodEmFornece, fornecedor);
            if (!CodEmForneceExit2()) return false;
        }
    }
    // An inclusion starts at the number: the name, still blank, is the next to type; once it is
    // there, Enter goes on to the registrations after the number, not past them to the plate.
    // The tie to the supplier does not change that (its code is filled, not typed): Enter goes on
    // from the number as without it.
    if (noNumero && !CGCCPF->hasFocus()) CGCCPF->setFocus();
    if (CGCCPF->hasFocus() && plat::Trim(Texto(Nome)).empty() && Nome->isEnabled()) Nome->setFocus();
    return true;
}

std::string TFCadTrans::PBuscaFornecedorPorCgcCpf(const std::string& cgccpf) {
    return registros::FornecedorPorCgcCpf(con_, cgccpf);
}

// Checks the state registration by the rules of the state, so a state is needed first. Both
// registrations are rewritten without accents, but only the state one is validated.
bool TFCadTrans::InscEstExit2() {
    const std::string ie = TFuncoes::removeAcentos(Texto(InscEst), true);
    SetTexto(InscEst, ie);
    SetTexto(InscMun, TFuncoes::removeAcentos(Texto(InscMun), true));
    const std::string uf = plat::UpperCase(plat::Trim(Texto(Estado)));
    // With no state there is nothing to validate against, so the state's own check answers: it
    // warns and takes the focus, or passes if its field is disabled.
    if (uf.empty()) return EstadoExit2();
    const std::string tipo = plat::Trim(Texto(TipoPessoa));
    // "S" turns the blank and invalid warnings below into refusals. A person ("F") escapes both,
    // with or without a registration.
    const bool bloqueia = Paracad("BLOQIEINVTRN") == "S";
    if (plat::Trim(ie).empty() && tipo != "F") {
        if (bloqueia) {
            plat::ShowMessage(plat::MsgKind::Warning, "Inscrição Estadual não pode ficar em branco.", "Atenção");
            InscEst->clear();
            InscEst->setFocus();
            return false;
        }
        plat::ShowMessage(plat::MsgKind::Warning, "Atenção: Inscrição Estadual está em branco.");
        InscEst->clear();
        return true;
    }
    // An exempt carrier has text instead of a number. Searching for "ISENT" in upper case accepts
    // "Isento" as well as "ISENTA".
    if (plat::UpperCase(ie).find("ISENT") != std::string::npos || tipo == "F") return true;
    // This is stricter than EstadoExit2: a code added to the ESTADOS table but absent from
    // kEstados passes there and is refused here, and the state and city are then cleared together.
    bool conhecido = false;
    for (const char* e : kEstados) conhecido = conhecido || uf == e;
    if (!conhecido) {
        plat::ShowMessage(plat::MsgKind::Warning, "Estado inválido favor verificar.");
        InscEst->clear();
        Estado->clear();
        CodCidade->clear();
        MostraCidade->setCurrentIndex(-1);
        Estado->setFocus();
        return false;
    }
    if (ValidaInscricaoEstadual(ie, uf)) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Inscrição estadual inválida para o estado.", "Atenção");
    // Focus returns to the field in both cases. Without blocking, the number stays as typed and is
    // accepted after the warning; with it, the field is emptied and the check fails.
    InscEst->setFocus();
    if (!bloqueia) return true;
    InscEst->clear();
    return false;
}

bool TFCadTrans::FValidaEmail() {
    if (FEmailValido(Texto(EMail))) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Email inválido.");
    // The page is brought forward before the focus is set, because a field on a hidden tab page
    // cannot visibly take it.
    PageControl->setCurrentIndex(0);
    EMail->setFocus();
    return false;
}

// The plate is optional, so blank passes. A refused one is cleared and the clerk returned to the
// field.
bool TFCadTrans::FValidaPlaca() {
    const std::string placa = plat::Trim(Texto(PlacaIni));
    if (placa.empty()) return true;
    TValidaPlacaVeiculo valida(placa);
    if (valida.validaPlaca(placa)) return true;
    PlacaIni->clear();
    PlacaIni->setFocus();
    return false;
}

void TFCadTrans::CadFornecedorClick() {
    if (CadFornecedor->isChecked()) {
        // The code follows the check box's own enabled state, so ticking the box while the form is
        // locked does not open the supplier code for typing.
        CodEmFornece->setEnabled(CadFornecedor->isEnabled());
        CodEmFornece->setFocus();
    } else {
        CodEmFornece->setEnabled(false);
        CodEmFornece->clear();
        // Focus moves to Ok only if it can be pressed; in a consultation, for instance, Ok is
        // disabled.
        if (BtOk->isEnabled()) BtOk->setFocus();
    }
}

// A blank code opens the supplier search, and a code typed or chosen there is then checked against
// FORNECE.
bool TFCadTrans::CodEmForneceExit2() {
    // Leaving for Cancel or Exit skips the check; otherwise a blank code would open the search
    // window over a clerk who is giving up.
    if (!CodEmFornece->isEnabled() || BtCancelar->hasFocus() || BtSair->hasFocus()) return true;
    if (plat::Trim(Texto(CodEmFornece)).empty()) {
        // The search window is created once and reused. exec() waits until it is closed, and the
        // choice is then read from the shared CodFornecSelecionado and NomeFornecSelecionado.
        if (!FPesqFornece) FPesqFornece = new TFPesqFornece(nullptr, &con_);
        FPesqFornece->exec();
        if (!CodFornecSelecionado.empty()) {
            SetTexto(CodEmFornece, CodFornecSelecionado);
            SetTexto(MostraFornec, NomeFornecSelecionado);
        } else {
            CodEmFornece->setFocus();
        }
    }
    std::string codigo = plat::Trim(Texto(CodEmFornece));
    if (codigo.empty()) return true;
    // A typed and a chosen code both pass through here, so "42" is looked up and shown as
    // "000042".
    codigo = StrZero(codigo, 6);
    SetTexto(CodEmFornece, codigo);
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM FORNECE\nWHERE (CODFORNEC = :PCODFORNEC)");
    q.ParamByName("PCODFORNEC").AsString(codigo);
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código do fornecedor não cadastrado.");
        CodEmFornece->clear();
        CodEmFornece->setFocus();
        return false;
    }
    // The name is taken from the row found, so a code typed by hand or filled by the CNPJ/CPF tie
    // shows its supplier too.
    SetTexto(MostraFornec, q.FieldByName("NOME").AsString());
    return true;
}

void TFCadTrans::BtObsFornecedorClick() {
    plat::ShowMessage(plat::MsgKind::Information,
                      "Deve existir um fornecedor cadastrado, correspondente à  transportadora. \rEste fornecedor "
                      "receberá as informações de contas a  pagar  referente  à \rtransportadora. O código do "
                      "fornecedor será enviado nos arquivos gerados \rpara o sped onde houver movimentações da "
                      "transportadora. \rEm resumo, um código de transportadora \"x\" é igual ao código do "
                      "fornecedor \"y\".");
}

void TFCadTrans::btnRecuperaCPFCNPJClick() {
    const std::string t = plat::Trim(Texto(TipoPessoa));
    if (t == "J") {
        RecuperaCNPJ();
    } else if (t == "F") {
        plat::ShowMessage(plat::MsgKind::Warning, "Esta pesquisa funciona somente para CNPJ");
    } else {
        plat::ShowMessage(plat::MsgKind::Warning, "Informe primeiro se o cadastro é de uma pessoa Física ou Jurídica.");
        MostraTipoPes->setFocus();
    }
}

// Fills the form from the company lookup. The number is checked first, then the answer replaces
// name, address, e-mail and, where found, city and phone, overwriting what was typed.
void TFCadTrans::RecuperaCNPJ() {
    const std::string cnpj = plat::Trim(CgcCpfDigitos());
    if (cnpj.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Para usar essa funcionalidade para pessoa jurídica, é \rnecessário informar um CNPJ válido.");
        return;
    }
    // This check can also ask about the supplier tie, and a "Não" there ends the lookup. An
    // invalid number ends it only when blocking is on; otherwise the query goes ahead after the
    // warning.
    if (!CGCCPFExit2()) return;
    {
        // The inner block ends the wait cursor before the focus is moved below.
        plat::ScopedWaitCursor cursor;
        try {
            auto r = TCPFCNPJService::getInstancia().consultaCNPJ(cnpj);
            // An answer without its address or its phone list is dropped whole, and no field
            // changes.
            if (r && r->endereco && r->telefones) {
                // An "INAPTA" company only gives a warning; its data is still filled in.
                if (r->situacao == "INAPTA")
                    plat::ShowMessage(plat::MsgKind::Warning,
                                      "A situação do CNPJ informado está 'Inativo'.\r(Suspenso, Inapto, Baixada ou Nula) e "
                                      "pode ter sua nfe rejeitada junto a SEFAZ.\r Certifique que o CNPJ digitado está "
                                      "correto.");
                SetTexto(Nome, r->razaoSocial);
                SetTexto(Endereco, r->endereco->tipoLogradouro + " " + r->endereco->logradouro);
                SetTexto(edtNumero, r->endereco->numero);
                SetTexto(Bairro, r->endereco->bairro);
                SetTexto(Estado, r->endereco->uf);
                Cep->SetValue(SomenteNumeros(r->endereco->cep));
                SetTexto(EMail, r->email);
                CarregaCidades(plat::UpperCase(r->endereco->uf));
                // The state and municipality of the answer are bound, never text of the statement.
                plat::db::Query q(cnMirvano().Conexao());
                q.SetSQL("select * from cidades where cidades.estado = :UF and upper(cidades.cidade) = :CIDADE");
                q.ParamByName("UF").AsString(r->endereco->uf);
                q.ParamByName("CIDADE").AsString(plat::UpperCase(r->endereco->municipio));
                q.Open();
                if (!q.Eof()) {
                    SetTexto(CodCidade, plat::Trim(q.FieldByName("CODCIDADE").AsString()));
                    PosicionaCidade(Texto(CodCidade));
                }
                // Only the first phone is used. Area code and number are joined as digits before
                // formatting: "11" and "3333-4444" give "1133334444".
                if (r->telefones->Count() > 0) {
                    const TJSONTelefone& f = r->telefones->GetItem(0);
                    SetTexto(Fone, FormataTelefone(SomenteNumeros(f.ddd) + SomenteNumeros(f.numero)));
                }
            }
        } catch (const std::exception& e) {
            // Unlike the postcode search, this lookup has no local table to fall back on, so the
            // error is shown to the clerk.
            plat::ShowMessage(plat::MsgKind::Warning, e.what());
        }
    }
    if (!Texto(Nome).empty()) PlacaIni->setFocus();
}

// ---- Keys.

bool TFCadTrans::TeclaEnter(QObject* obj) {
    // False leaves Enter to the notes field, where it starts a new line. For the checked fields
    // below, the check runs first, as an argument, and Segue receives its result with the widget
    // to move on from.
    if (obj == MeObservacoes) return false;
    if (obj == CodTranspt) return Segue(CodTranspt, CodTransptExit2());
    if (obj == Nome) return Segue(Nome, NomeExit2());
    if (obj == Endereco) return Segue(Endereco, EnderecoExit2());
    if (obj == Bairro) return Segue(Bairro, FValidaBairro());
    if (obj == Estado) return Segue(Estado, EstadoExit2());
    if (obj == CodCidade || obj == MostraCidade) return Segue(static_cast<QWidget*>(obj), CodCidadeExit2());
    if (obj == Cep) {
        // The search runs only when address, district, state and city are all empty, so Enter on a
        // filled record does not replace its address. FValidaCep then checks the postcode the
        // search left in the field.
        if (Texto(Endereco).empty() && Texto(Bairro).empty() && Texto(Estado).empty() && Texto(CodCidade).empty())
            PBuscaCep();
        return Segue(Cep, FValidaCep());
    }
    if (obj == TipoPessoa || obj == MostraTipoPes) {
        // Enter on the list with no type chosen proposes "F" and stays there; a second Enter
        // checks it and moves on.
        if (obj == MostraTipoPes && Texto(TipoPessoa).empty()) {
            SetTexto(TipoPessoa, "F");
            return true;
        }
        return Segue(static_cast<QWidget*>(obj), TipoPessoaExit2());
    }
    if (obj == CGCCPF) return Segue(CGCCPF, CGCCPFExit2());
    // The municipal registration's exit checks the state registration, another field: Enter's only.
    if (obj == InscEst || (obj == InscMun && !SaidaPorTab())) return Segue(static_cast<QWidget*>(obj), InscEstExit2());
    if (obj == EMail) return Segue(EMail, FValidaEmail());
    if (obj == PlacaIni) return Segue(PlacaIni, FValidaPlaca());
    if (obj == CodEmFornece) return Segue(CodEmFornece, CodEmForneceExit2());
    if (obj == Contato) return Segue(Contato, FValidaContato());
    if (obj == LocalAtuacao) return Segue(LocalAtuacao, FValidaLocalAtuacao());
    // The phones have no check to fail: they are formatted and then leave by the base class's
    // ordinary Enter.
    if (obj == Fone || obj == Fax) {
        auto* e = static_cast<QLineEdit*>(obj);
        SetTexto(e, FormataTelefone(Texto(e)));
    }
    return TFRegistro::TeclaEnter(obj);
}

bool TFCadTrans::SobeLivre(QObject* obj) {
    return obj == MeObservacoes || (obj == MostraCidade && MostraCidade->view()->isVisible()) ||
           (obj == MostraTipoPes && MostraTipoPes->view()->isVisible());
}

bool TFCadTrans::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridTrans) return false;
    // Qt reports the main Enter key and the keypad one as different keys, so both are tested.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        Voltacons();
        return true;
    }
    if (k->key() == Qt::Key_Delete) {
        GridTransDelete();
        return true;
    }
    return false;
}

bool TFCadTrans::TeclaPropria(QObject* obj, QKeyEvent* k) {
    // F9 works only during an inclusion: it takes the bold off the status bar and goes to the
    // postcode.
    if (k->key() == Qt::Key_F9 && modo_ == "I") {
        QFont f = BarraStatus->font();
        f.setBold(false);
        BarraStatus->setFont(f);
        Cep->setFocus();
        return true;
    }
    if (k->key() == Qt::Key_F2 && obj == CodCidade) {
        TRegistrosCliente::Abre("TCadCid", "Cadastro de Cidades");
        return true;
    }
    const QString t = k->text();
    // Keys without printable text, such as Backspace, the arrows and Ctrl combinations, pass
    // before any filter. Pasted text therefore gets in unfiltered, which is why the field checks
    // test the whole text again.
    if (t.isEmpty() || !t.at(0).isPrint()) return false;
    const std::string c = FromQString(t);
    // ch is just the first byte of the converted text, which is enough for digits and punctuation;
    // the letter test uses the QChar so that accented letters are recognised.
    const char ch = c.empty() ? '\0' : c[0];
    const bool digito = ch >= '0' && ch <= '9';
    const bool letra = QChar(t.at(0)).isLetter();
    if (obj == Nome || obj == Endereco || obj == Bairro || obj == Contato || obj == LocalAtuacao) {
        if (!registros::CaractereProibido(ch)) return false;
        plat::ShowMessage(plat::MsgKind::Information, registros::kMensagemCaractereProibido);
        return true;
    }
    if (obj == Estado || obj == TipoPessoa) return !letra;
    if (obj == InscEst || obj == InscMun) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Digits and the letters of "ISENTO", in either case, are let in: "i" passes as "I", while
        // "A" is swallowed.
        return !(digito || u == 'E' || u == 'I' || u == 'N' || u == 'O' || u == 'S' || u == 'T');
    }
    // A hyphen or space cannot be typed; FormataTelefone shapes the number when Enter is pressed.
    if (obj == Fone || obj == Fax) return !(digito || ch == '(' || ch == ')');
    if (obj == edtNumero || obj == CodEmFornece || obj == CodCidade) return !digito;
    return false;
}

// Undoes one layer per press: an open list, then the grid, then the operation, then the window.
// With the city list open during an inclusion, the first Esc closes the list, the second cancels
// the inclusion and the third closes the screen.
void TFCadTrans::TeclaEsc() {
    if (MostraCidade->view()->isVisible()) {
        MostraCidade->hidePopup();
        CodCidade->clear();
        CodCidade->setFocus();
        return;
    }
    if (MostraTipoPes->view()->isVisible()) {
        MostraTipoPes->hidePopup();
        TipoPessoa->clear();
        MostraTipoPes->setCurrentIndex(-1);
        TipoPessoa->setFocus();
        return;
    }
    if (GridTrans->isVisible()) {
        BtVoltarClick();
        return;
    }
    if (!modo_.empty()) {
        // The mode is cleared before HabilitaOpcao, so the options are set for a screen with no
        // operation under way.
        modo_.clear();
        consulta_ = false;
        PCamposLimpa();
        PCamposNaoEnabled();
        HabilitaOpcao();
        return;
    }
    FechaJanela();
}

// The supplier screen's field checks: each shows its own message, puts the focus back and answers
// false, so the "&Ok" chain stops at the first failure.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/rotinasreceber.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "search-print/search/pesqglobais.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registries/registros.h"
#include "backoffice/suppliers/cadforne.h"
#include "backoffice/suppliers/ui/fcdforne.h"
#include "backoffice/suppliers/ui/fornecedoresglobais.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

void Alerta(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto, "Alerta"); }
void Informa(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Information, texto, "Informação"); }

// The position of a state here selects its validator in kValidadores, so both tables must keep the
// same order and length. "MG" sits at index 10, and so does ValidaInscEstadual::MG.
// FValidaInscEstadual walks 27 entries by a literal count, which must change together with the
// tables.
const char* const kEstados[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MT", "MS", "PA",
                                "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
bool (*const kValidadores[])(const std::string&) = {
    ValidaInscEstadual::AC, ValidaInscEstadual::AL, ValidaInscEstadual::AP, ValidaInscEstadual::AM,
    ValidaInscEstadual::BA, ValidaInscEstadual::CE, ValidaInscEstadual::DF, ValidaInscEstadual::ES,
    ValidaInscEstadual::GO, ValidaInscEstadual::MA, ValidaInscEstadual::MG, ValidaInscEstadual::MT,
    ValidaInscEstadual::MS, ValidaInscEstadual::PA, ValidaInscEstadual::PB, ValidaInscEstadual::PR,
    ValidaInscEstadual::PE, ValidaInscEstadual::PI, ValidaInscEstadual::RJ, ValidaInscEstadual::RN,
    ValidaInscEstadual::RS, ValidaInscEstadual::RO, ValidaInscEstadual::RR, ValidaInscEstadual::SC,
    ValidaInscEstadual::SP, ValidaInscEstadual::SE, ValidaInscEstadual::TO};

} // namespace

// Does more than check: it normalises the code, looks the supplier up and then carries out what
// the mode asks for (show, unlock for editing or delete). A false answer therefore does not have
// to mean an error. It also tells the caller that the mode has already been dealt with here and
// the chain must not go on.
bool TFCdForne::FValidaCodigo() {
    // A locked code was settled earlier. The "A" paths below lock it themselves after loading the
    // record, so the next pass through the chain gets by here without another lookup.
    if (!CodFornec->isEnabled()) return true;
    if (plat::Trim(Texto(CodFornec)).empty()) {
        Alerta("Código do fornecedor não pode ficar em branco.");
        CodFornec->clear();
        CodFornec->setFocus();
        return false;
    }
    // The code is brought to six positions before the lookup and written back, so the field shows
    // the same key that was searched.
    const std::string codigo = StrZero(Texto(CodFornec), 6);
    SetTexto(CodFornec, codigo);
    codNavega_.clear();
    const bool achou = MontaSqlFornece(codigo, "", "");
    // In inclusion ("I") a miss is not an error at this point; the branches below decide what it
    // means there.
    if (modo_ != "I" && !achou) {
        Alerta("Fornecedor não cadastrado.");
        CodFornec->clear();
        CodFornec->setFocus();
        return false;
    }
    // Shared ending of both consultation paths: Ok is switched off, so the focus goes to Cancel,
    // and the city is positioned from the code now on the screen.
    auto consulta = [this] {
        consulta_ = true;
        BtOk->setEnabled(false);
        PTestaPermissao();
        PDesabilitaCampos();
        BtCancelar->setFocus();
        PosicionaCidade(Texto(CodCidade));
    };
    // Each path out of this branch answers false, success included. In mode "A" the way forward is
    // the locked code: the next call returns true at the first test. Since other modes with an
    // unknown code have already left, the "not registered" message here can only be reached in
    // inclusion.
    if (Paracad("CODFORNECEMP") != "M") {
        if (!achou) {
            Alerta("Código não cadastrado.");
            return false;
        }
        if (modo_ != "I" && plat::Trim(Texto(Nome)).empty()) PMostraDados();
        if (modo_ == "A") {
            consulta_ = true;
            PHabilitaCampos();
            CodFornec->setEnabled(false);
            Nome->setFocus();
        } else if (modo_ == "E") {
            // The offline rule may refuse the deletion (and cancel) before anything is asked.
            PTestaPermissao();
            if (modo_ == "E") PExcluiFornecedor();
        } else if (modo_ == "C") {
            consulta();
        }
        return false;
    }
    // For an inclusion the meaning of the lookup is reversed: a free code is the success, and a
    // hit means the code is taken.
    if (modo_ == "I") {
        if (!achou) return true;
        Alerta("Código já cadastrado.");
        CodFornec->setFocus();
        return false;
    }
    if (modo_ == "C") {
        // A filled name means a record is already on the screen, so it is not loaded a second
        // time.
        if (plat::Trim(Texto(Nome)).empty()) PMostraDados();
        consulta();
        Observacao->setEnabled(true);
        return true;
    }
    // False on purpose in both outcomes: once the deletion has been handled or refused there is
    // nothing left for the rest of the chain to check. The mode is tested again because
    // PTestaPermissao may change it.
    if (modo_ == "E") {
        PMostraDados();
        PTestaPermissao();
        if (modo_ == "E") PExcluiFornecedor();
        return false;
    }
    if (modo_ == "A") {
        // With the focus on Ok the fields already hold what the user typed, and loading the record
        // again would overwrite it. The load is skipped in that case unless recarrega_ is "S".
        if (!OkComFoco() || recarrega_ == "S") PMostraDados();
        consulta_ = true;
        PHabilitaCampos();
        CodFornec->setEnabled(false);
        Nome->setFocus();
    }
    return true;
}

bool TFCdForne::FValidaNome() {
    if (Nome->isEnabled() && plat::Trim(Texto(Nome)).empty()) {
        Alerta("O nome do fornecedor não pode ficar em branco.");
        FocaDados(Nome);
        return false;
    }
    // ValidaCaracteresXML works the other way round from the checks in this class: true means the
    // text is refused. No message is shown here for that case, only the focus is returned.
    if (ValidaCaracteresXML(Texto(Nome), "Nome")) {
        FocaDados(Nome);
        return false;
    }
    MostraEstado();
    return true;
}

// Serves two purposes: the character check for a normal edit and, once PCicloPesquisa has set
// buscaNomeFantasia_, a supplier search by trade name. The search needs Enter (13) as the last
// key, so leaving the field another way does not start it.
bool TFCdForne::NomeFantasiaExit2() {
    if (ValidaCaracteresXML(Texto(NomeFantasia), "Nome Fantasia")) {
        FocaDados(NomeFantasia);
        return false;
    }
    if (ultimaTecla_ == 13 && buscaNomeFantasia_ && (modo_ == "A" || modo_ == "C" || modo_ == "E")) {
        if (MontaSqlFornece("", "", Texto(NomeFantasia))) {
            consulta_ = true;
            // The flag is dropped before the record is loaded, so the trade name goes back to
            // being an ordinary field and leaving it does not search again. The answer is false
            // although the supplier was found, because PExecutaOpcao or the locked field takes
            // over from here.
            buscaNomeFantasia_ = false;
            PMostraDados();
            if (modo_ != "C") PExecutaOpcao();
            else NomeFantasia->setEnabled(false);
            return false;
        }
        Alerta("Fornecedor não cadastrado com este nome fantasia.");
        NomeFantasia->clear();
        NomeFantasia->setFocus();
        return false;
    }
    return true;
}

bool TFCdForne::FValidaTipo() {
    if (!CodTipo->isEnabled() || plat::Trim(Texto(CodTipo)).empty()) return true;
    const std::string codigo = StrZero(Texto(CodTipo), 3);
    SetTexto(CodTipo, codigo);
    const int i = MostraTipoFor->findData(ToQString(codigo));
    // A code absent from the list may simply be newer than the list. The types are reloaded once,
    // and only a second miss is refused.
    if (i < 0) {
        CarregaTipos();
        if (MostraTipoFor->findData(ToQString(codigo)) < 0) {
            Alerta("Tipo de fornecedor inválido.");
            CodTipo->clear();
            FocaDados(CodTipo);
            return false;
        }
    }
    // Searched again instead of using i, which is still -1 when the code was found only after the
    // reload.
    MostraTipoFor->setCurrentIndex(MostraTipoFor->findData(ToQString(codigo)));
    return true;
}

bool TFCdForne::FValidaEndereco() {
    if (Endereco->isEnabled() && plat::Trim(Texto(Endereco)).empty()) {
        Alerta("O endereço não pode ficar em branco.");
        FocaDados(Endereco);
        return false;
    }
    return true;
}

bool TFCdForne::FValidaNumero() {
    if (Numero->isEnabled() && plat::Trim(Texto(Numero)).empty()) {
        Alerta("O número não pode ficar em branco.");
        FocaDados(Numero);
        return false;
    }
    return true;
}

bool TFCdForne::FValidaBairro() {
    if (plat::Trim(Texto(Bairro)).empty()) {
        Alerta("O bairro é obrigatório.");
        FocaDados(Bairro);
        return false;
    }
    return true;
}

bool TFCdForne::FValidaEstado() {
    if (!Estado->isEnabled()) return true;
    const std::string uf = plat::Trim(Texto(Estado));
    if (uf.empty()) {
        Alerta("O estado não pode ficar em branco.");
        FocaDados(Estado);
        return false;
    }
    plat::db::Query q(con_);
    q.SetSQL("select ESTADO from ESTADOS where ESTADO = :E");
    q.ParamByName("E").AsString(uf);
    q.Open();
    if (q.Eof()) {
        Alerta("O estado não está cadastrado.");
        Estado->clear();
        FocaDados(Estado);
        return false;
    }
    // The city list belongs to one state. Comparing with estadoCidades_ avoids rebuilding it each
    // time the field is left with the same state.
    if (estadoCidades_ != uf) CarregaCidades(uf);
    return true;
}

bool TFCdForne::FValidaCidade() {
    if (!CodCidade->isEnabled()) return true;
    if (plat::Trim(Texto(CodCidade)).empty()) {
        // A blank code is accepted while the city list has the focus, because the user is there to
        // choose the city by name; refusing would pull the focus away from the list.
        if (MostraCidade->hasFocus()) return true;
        Alerta("Cidade não pode ficar em branco.");
        CodCidade->clear();
        FocaDados(CodCidade);
        return false;
    }
    const std::string codigo = StrZero(Texto(CodCidade), 5);
    SetTexto(CodCidade, codigo);
    // The list has to hold the cities of the current state before PosicionaCidade looks for the
    // code in it.
    CarregaCidades(plat::Trim(Texto(Estado)));
    // In consultation an unknown city code is tolerated, since the record is only being shown and
    // there is nothing to correct.
    if (!PosicionaCidade(codigo) && modo_ != "C") {
        Alerta("Código da cidade não cadastrado.");
        CodCidade->clear();
        FocaDados(CodCidade);
        return false;
    }
    return true;
}

bool TFCdForne::FValidaCep() {
    try {
        std::string cep = plat::StringReplace(plat::StringReplace(Texto(Cep), " ", "", plat::rfReplaceAll), "-", "",
                                              plat::rfReplaceAll);
        // Spaces and hyphens are removed first, so unfilled positions do not count as digits.
        // "12345-678" leaves 8 characters and passes, while "12345-67" leaves 7 and is refused as
        // incomplete.
        if (cep.size() > 7) return true;
        Alerta(cep.empty() ? "O CEP não pode ficar em branco." : "Preencha todos os dígitos do CEP.");
        FocaDados(Cep);
        return false;
    } catch (const std::exception& e) {
        // A failure leaves as an exception and not as false, so callers must be ready for it. The
        // original reason is kept after the added text.
        throw std::runtime_error(std::string("Houve um problema ao validar o CEP.\r") + plat::TextoDaFalha(e));
    }
}

bool TFCdForne::FValidaTipoPessoa() {
    if (!CodTipoPes->isEnabled()) return true;
    const std::string tipo = plat::Trim(Texto(CodTipoPes));
    if (tipo.empty()) {
        if (MostraTipoPes->hasFocus()) return true;
        Alerta("Tipo de pessoa não pode ficar em branco.");
        CodTipoPes->clear();
        FocaDados(CodTipoPes);
        return false;
    }
    if (tipo != "F" && tipo != "J") {
        Alerta("Tipo de pessoa inválido.");
        MostraTipoPes->setCurrentIndex(-1);
        FocaDados(CodTipoPes);
        return false;
    }
    // The list order is fixed by this line: index 0 is "F" and index 1 is "J". The mask is then
    // set for the type before the focus reaches the number.
    MostraTipoPes->setCurrentIndex(tipo == "F" ? 0 : 1);
    MascaraCgcCpf(tipo, true);
    // When consulting by CNPJ/CPF the number is the search key, so it gets the focus even if Ok
    // has it. Otherwise the focus moves only when Ok does not hold it, which would interrupt the
    // saving.
    if (modo_ == "C" && FornecedorBuscaPorCgcCpf) CGCCPF->setFocus();
    else if (!OkComFoco()) CGCCPF->setFocus();
    return true;
}

// Runs in a fixed order: length, person type derived from the length, check digits, duplicates,
// search by number and finally the link to a customer with the same number. Later steps rely on
// the earlier ones, for example the check digits on the corrected type. The parameters
// BLOQCGCINVFOR and BLOQUEIACPFCGC decide which findings stop the user and which only warn.
bool TFCdForne::FValidaCgcCpf() {
    if (!CGCCPF->isEnabled()) return true;
    const std::string bloqCgc = Paracad("BLOQCGCINVFOR");
    const std::string bloqueia = cadforne::Parametro(con_, "PARAFAT", "BLOQUEIACPFCGC");
    std::string digitos = CgcCpfDigitos();
    digitosCgcCpf_ = digitos;
    const std::string tipo = plat::Trim(Texto(CodTipoPes));
    // The lower limits depend on the type: "F" needs at least 11 digits and "J" at least 14. An
    // 11-digit number under "J" is therefore refused here, while 14 digits under "F" pass and
    // switch the type to "J" below.
    if (!digitos.empty() && ((tipo == "F" && digitos.size() <= 10) || (tipo == "J" && digitos.size() < 14))) {
        Alerta("CNPJ/CPF incompleto.");
        FocaDados(CGCCPF);
        return false;
    }
    if (digitos.empty()) {
        // A blank number is a firm refusal when it is the search key or when the parameter is "S".
        // In the other cases it is only warned about here, and the test further down lets it
        // through when Ok has the focus.
        if (FornecedorBuscaPorCgcCpf || bloqCgc == "S") {
            Alerta("CNPJ/CPF não pode ficar em branco.");
            FocaDados(CGCCPF);
            return false;
        }
        Alerta("Atenção: CNPJ/CPF não pode ficar em branco.");
        CGCCPF->Clear();
    }
    if (digitos.size() == 11) {
        SetTexto(CodTipoPes, "F");
        MostraTipoPes->setCurrentIndex(0);
        MascaraCgcCpf("F", true);
    } else if (digitos.size() == 14) {
        SetTexto(CodTipoPes, "J");
        MostraTipoPes->setCurrentIndex(1);
        MascaraCgcCpf("J", true);
    }
    // Read again because the length may just have changed the type; the earlier copy in tipo can
    // be out of date.
    const std::string tipoAgora = plat::Trim(Texto(CodTipoPes));
    if (digitos.empty() && !OkComFoco()) {
        Alerta("CNPJ/CPF não pode ficar em branco.");
        return false;
    }
    // A wrong number is reported in any case, but it stops the chain only with BLOQCGCINVFOR at
    // "S". Otherwise the same number goes on to the duplicate test.
    if (!digitos.empty() && !ValidaCpfCnpj(digitos, tipoAgora == "F" ? "F" : "J")) {
        Alerta(tipoAgora == "F" ? "CPF inválido." : "CNPJ inválido.");
        if (bloqCgc == "S") {
            CGCCPF->Clear();
            FocaDados(CGCCPF);
            return false;
        }
    }
    if ((modo_ == "I" || modo_ == "A") && !digitos.empty()) {
        plat::db::Query q(con_);
        // The supplier's own code is left out, otherwise editing a saved record would report its
        // own number as a duplicate.
        q.SetSQL("SELECT CGCCPF FROM FORNECE WHERE CGCCPF = :PCPFCGC And CODFORNEC <> :PCODFORN ");
        q.ParamByName("PCPFCGC").AsString(digitos);
        q.ParamByName("PCODFORN").AsString(plat::Trim(Texto(CodFornec)));
        q.Open();
        if (!q.Eof()) {
            // BLOQUEIACPFCGC grades the answer to a duplicate: blank or "0" refuses and clears the
            // number, "1" informs and goes on, "2" informs, clears and refuses. Another value lets
            // the duplicate pass without a message.
            if (bloqueia.empty() || bloqueia == "0") {
                plat::ShowMessage(plat::MsgKind::Information, tipoAgora == "F" ? "CPF já informado." : "CNPJ já informado.",
                                  "Informação");
                CGCCPF->Clear();
                FocaDados(CGCCPF);
                return false;
            }
            if (bloqueia == "1" || bloqueia == "2") {
                plat::ShowMessage(plat::MsgKind::Information, "CNPJ já informado.", "Alerta");
                if (bloqueia == "2") {
                    CGCCPF->Clear();
                    FocaDados(CGCCPF);
                    return false;
                }
            }
        }
    }
    // Here the number is a search key and not data being entered, so both results answer false: a
    // hit loads the record and hands over to the mode, a miss clears the fields for a new attempt.
    // The flag is dropped before loading so that the number is not searched again.
    if ((modo_ == "A" || modo_ == "C" || modo_ == "E") && FornecedorBuscaPorCgcCpf) {
        if (MontaSqlFornece("", digitos, "")) {
            consulta_ = true;
            FornecedorBuscaPorCgcCpf = false;
            PMostraDados();
            if (modo_ != "C") PExecutaOpcao();
            else CGCCPF->setEnabled(false);
            return false;
        }
        Alerta("Fornecedor não cadastrado.");
        CGCCPF->Clear();
        CodTipoPes->clear();
        CGCCPF->setFocus();
        return false;
    }
    // Asked once for the number typed: a "Não" is kept for it until the record is left.
    if (!digitos.empty() && plat::Trim(Texto(CodCliente)).empty() && amarracaoRecusada_ != digitos) {
        const std::string cliente = cadforne::ClientePorCgcCpf(con_, digitos);
        if (!cliente.empty()) {
            if (plat::ShowMessage(plat::MsgKind::Confirmation,
                                  "Existe um cliente com esse CPF/CNPJ. Deseja fazer a amarração entre o fornecedor "
                                  "que está sendo cadastrado e o cliente?",
                                  "Confirmação", {plat::MsgButton::Yes, plat::MsgButton::No},
                                  plat::MsgButton::No) == plat::MsgButton::Yes) {
                // Set before calling CodClienteExit2, which asks its own linking question only
                // while consentimento_ is false. In the opposite order the user would be asked
                // twice.
                consentimento_ = true;
                SetTexto(CodCliente, cliente);
                CodClienteExit2();
            } else {
                consentimento_ = false;
                amarracaoRecusada_ = digitos;
            }
        }
    }
    return true;
}

bool TFCdForne::FValidaInscEstadual() {
    const std::string ie = plat::Trim(Texto(InscEst));
    // Exempt registrations and natural persons leave before the state is looked at, so neither
    // needs a state for this check.
    if (plat::ContainsStr(plat::UpperCase(ie), "ISENTO") || plat::Trim(Texto(CodTipoPes)) == "F") return true;
    // Without a state no validator can be chosen. FValidaEstado then gives the message, the focus
    // and the answer.
    if (plat::Trim(Texto(Estado)).empty()) return FValidaEstado();
    if (ie.empty()) {
        if (Paracad("BLOQIEINVFOR") == "S") {
            Alerta("Inscrição estadual não pode ficar em branco.");
            FocaDados(InscEst);
            return false;
        }
        // A warning, not a refusal: said once for the record (the municipal registration and Ok
        // check it again), then Enter goes on and Ok saves it blank.
        if (!ieBrancaAvisada_) Alerta("Atenção: inscrição estadual está em branco.");
        ieBrancaAvisada_ = true;
        return true;
    }
    const std::string uf = plat::UpperCase(plat::Trim(Texto(Estado)));
    int indice = -1;
    for (int i = 0; i < 27; ++i)
        if (uf == kEstados[i]) indice = i;
    // The city is cleared along with the state because its code was chosen from that state's list.
    if (indice < 0) {
        Alerta("Estado inválido favor verificar.");
        InscEst->clear();
        Estado->clear();
        CodCidade->clear();
        MostraCidade->setCurrentIndex(-1);
        FocaDados(Estado);
        return false;
    }
    std::string texto = ie;
    // For MG an 11-character registration is widened to 13 before validation, and the field is
    // updated so that the text saved is the text that was checked.
    if (uf == "MG" && texto.size() == 11) {
        texto = StrZero(texto, 13);
        SetTexto(InscEst, texto);
    }
    if (!kValidadores[indice](texto)) {
        Alerta("Inscrição estadual inválida para o estado.");
        // The message appears in any case, but the number is cleared and refused only when
        // BLOQIEINVFOR is "S".
        if (Paracad("BLOQIEINVFOR") == "S") {
            InscEst->clear();
            FocaDados(InscEst);
            return false;
        }
    }
    return true;
}

bool TFCdForne::FValidaTipoFornecedor() {
    const std::string t = plat::Trim(Texto(TipoFornec));
    if (t.empty()) {
        // A blank type does not hold up Ok. On the way through the fields it opens the list
        // instead, and false keeps the focus there for the choice.
        if (OkComFoco()) return true;
        MostraTipoFornec->setCurrentIndex(0);
        MostraTipoFornec->setFocus();
        MostraTipoFornec->showPopup();
        return false;
    }
    // Text that is not a number becomes -1 and falls into the same refusal as values outside 1 to
    // 7. A valid "3" selects index 2, as the list counts from zero.
    const int v = plat::StrToIntDef(t, -1);
    if (v > 7 || v < 1) {
        Alerta("O \"tipo de fornecedor\" não pode ser maior que \"7\" e nem menor que \"0\". Favor verificar.");
        TipoFornec->clear();
        MostraTipoFornec->setCurrentIndex(-1);
        FocaDados(TipoFornec);
        return false;
    }
    MostraTipoFornec->setCurrentIndex(v - 1);
    return true;
}

bool TFCdForne::FValidaEmail() {
    const std::string e = plat::Trim(Texto(EMail));
    if (e.empty()) return true;
    if (!validacoes::validaEmail(e)) {
        Alerta("O e-mail informado não é válido ou possui caracteres especiais.");
        FocaDados(EMail);
        return false;
    }
    return true;
}

bool TFCdForne::FValidaContaContabil() {
    if (!ContaRedu->isEnabled()) return true;
    const std::string conta = plat::Trim(Texto(ContaRedu));
    if (conta.empty()) {
        // Blank is accepted while the user is choosing from the list, or when accounting
        // integration is off and the account is optional.
        if (MostraCtCtBred->hasFocus() || !UsaIntegracaoContabil) return true;
        Alerta("Conta contábil não pode ficar em branco.");
        ContaRedu->clear();
        FocaDados(ContaRedu);
        return false;
    }
    if (!EhInteiro(conta)) {
        Informa("Conta inválida (caracteres não numéricos).");
        ContaRedu->clear();
        MostraCtCtBred->setCurrentIndex(-1);
        ContaRedu->setFocus();
        return false;
    }
    CarregaContas();
    std::string descricao;
    if (!cadforne::DescricaoConta(con_, conta, descricao)) {
        Alerta("Conta não cadastrada.");
        ContaRedu->clear();
        MostraCtCtBred->setCurrentIndex(-1);
        FocaDados(ContaRedu);
        return false;
    }
    MostraCtCtBred->setCurrentIndex(MostraCtCtBred->findData(ToQString(conta)));
    // Row 0 is the heading, so a count of one or less means that the branches have not been loaded
    // yet.
    if (GridContas->rowCount() <= 1) PMostraContasFiliais();
    // Branches are matched by the first two characters of the company code. The account goes only
    // to the rows of the company logged in; the other branches keep the accounts they have.
    const std::string logada = plat::LeftStr(plat::Trim(CodEmpresaLogada), 2);
    for (int l = 1; l < GridContas->rowCount(); ++l) {
        auto* filial = GridContas->item(l, 0);
        if (!filial || plat::LeftStr(FromQString(filial->text()), 2) != logada) continue;
        // QTableWidget returns null for a cell that was never filled, so the cells are created
        // before their text is set. The grid owns them afterwards.
        for (int c = 1; c < 3; ++c)
            if (!GridContas->item(l, c)) GridContas->setItem(l, c, new QTableWidgetItem());
        GridContas->item(l, 1)->setText(ToQString(conta));
        GridContas->item(l, 2)->setText(ToQString(descricao));
    }
    return true;
}

bool TFCdForne::FValidaContaCaixa() {
    if (!ContaCx->isEnabled()) return true;
    ContaCx->SetEditMask("99.99.999;0;_");
    CarregaContasCaixa();
    const std::string conta = plat::Trim(ContaCx->Value());
    // The cash account is optional: a blank one passes, and only a filled one must exist in the
    // list loaded above.
    if (!conta.empty()) {
        const int i = MostraCx->findData(ToQString(conta));
        if (i < 0) {
            Alerta("Conta caixa inválida.");
            ContaCx->Clear();
            MostraCx->setCurrentIndex(-1);
            ContaCx->setFocus();
            return false;
        }
        MostraCx->setCurrentIndex(i);
    }
    if (!OkComFoco() && CampoLivre2->isVisible()) CampoLivre2->setFocus();
    return true;
}

// Called when the customer field is left and also by FValidaCgcCpf after the user accepts a link.
// It finds the customer, compares both CNPJ/CPF numbers and records the choice in memory only.
bool TFCdForne::CodClienteExit2() {
    if (!CodCliente->isEnabled()) return true;
    if (plat::Trim(Texto(CodCliente)).empty()) {
        // The search opens for Enter on an empty field, and just once. Without clientePesquisado_
        // each further Enter would open it again and the user could not get past an optional
        // field.
        if (ultimaTecla_ != 13 || clientePesquisado_) return true;
        ultimaTecla_ = 0;
        clientePesquisado_ = true;
        // The search returns its choice through these globals. They are emptied first so that
        // closing it without choosing does not pick up an older customer.
        CodClientePesq.clear();
        NomeClientePesq.clear();
        if (PesquisaCliente()) PesquisaCliente()();
        if (!CodClientePesq.empty()) {
            SetTexto(CodCliente, CodClientePesq);
            SetTexto(MostraCliente, NomeClientePesq);
        } else {
            // No customer chosen: the supplier has none, and Enter goes on (the search opened once).
            return true;
        }
    }
    const std::string codigo = StrZero(Texto(CodCliente), 8);
    std::string nome;
    if (!cadforne::NomeCliente(con_, codigo, nome)) {
        Alerta("Cliente não cadastrado.");
        CodCliente->clear();
        MostraCliente->clear();
        FocaDados(CodCliente);
        return false;
    }
    SetTexto(CodCliente, codigo);
    SetTexto(MostraCliente, nome);
    plat::db::Query q(con_);
    q.SetSQL("select CGCCPF from CLIENTE where CODCLIENTE = :C");
    q.ParamByName("C").AsString(codigo);
    q.Open();
    // Punctuation is removed from both numbers, so "123.456.789-00" and "12345678900" count as
    // equal. A blank on one side only counts as a difference and leads to the question.
    auto limpa = [](std::string s) {
        for (const char* c : {".", "-", "/"}) s = plat::StringReplace(s, c, "", plat::rfReplaceAll);
        return plat::Trim(s);
    };
    const std::string doCliente = q.Eof() ? std::string() : limpa(q.FieldByName("CGCCPF").AsString());
    const std::string doFornecedor = limpa(CGCCPF->Value());
    if (doCliente != doFornecedor &&
        plat::ShowMessage(plat::MsgKind::Warning,
                          "CNPJ/CPF do cliente difere do CNPJ/CPF do fornecedor.\rDeseja usá-lo mesmo assim?", "Alerta",
                          {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) != plat::MsgButton::Yes) {
        CodCliente->clear();
        MostraCliente->clear();
        FocaDados(CodCliente);
        return false;
    }
    // The link is written by the save, in its transaction; a cancel leaves every link as it was.
    clienteAmarrado_ = codigo;
    // Asked once for the customer and number typed: a "Não" is kept for them until the record is left.
    const std::string par = codigo + "|" + doFornecedor;
    if (!consentimento_ && !doFornecedor.empty() && clienteRecusado_ != par &&
        cadforne::ClienteTemCgcCpf(con_, codigo, doFornecedor)) {
        if (plat::ShowMessage(plat::MsgKind::Confirmation,
                              "O cliente digitado tem o mesmo CPF/CNPJ do fornecedor que está sendo alterado. Deseja "
                              "fazer a amarração entre eles?",
                              "Confirmação", {plat::MsgButton::Yes, plat::MsgButton::No},
                              plat::MsgButton::No) == plat::MsgButton::Yes)
            consentimento_ = true;
        else
            clienteRecusado_ = par;
    }
    CodClientePesq.clear();
    NomeClientePesq.clear();
    return true;
}

bool TFCdForne::FValidaRegime() {
    // Index 2 is the "Regime Normal" of the message, and it requires detail 1 or 2. The first
    // detail entry and an empty selection (-1) are both refused.
    if (cmbRegime->currentIndex() == 2 && cmbDetalhe->currentIndex() != 1 && cmbDetalhe->currentIndex() != 2) {
        Alerta("É necessário escolher um \"Detalhamento\" quando a opção de \"Regime Normal\" estiver selecionada.");
        FocaDados(cmbDetalhe);
        return false;
    }
    return true;
}

// Rotates the search key: code, then CNPJ/CPF, then trade name, then code again. The current step
// is not stored; it is read from which field is enabled, so each branch must leave exactly one of
// the three enabled and the two search flags in agreement with it.
void TFCdForne::PCicloPesquisa() {
    if (CodFornec->isEnabled()) {
        // The person type is not known yet in a search, so the mask is removed and the limit is
        // 14, enough for either 11 or 14 digits.
        CGCCPF->SetEditMask("");
        CGCCPF->setMaxLength(14);
        CGCCPF->setEnabled(true);
        // The focus moves before the old field is disabled, because Qt passes the focus to the
        // next widget when the focused one is disabled.
        CGCCPF->setFocus();
        CodFornec->setEnabled(false);
        NomeFantasia->setEnabled(false);
        FornecedorBuscaPorCgcCpf = true;
        buscaNomeFantasia_ = false;
        SetPainel(1, "Para procurar pelo Nome Fantasia aperte F5");
    } else if (CGCCPF->isEnabled()) {
        NomeFantasia->setEnabled(true);
        NomeFantasia->setFocus();
        CodFornec->setEnabled(false);
        CGCCPF->setEnabled(false);
        FornecedorBuscaPorCgcCpf = false;
        buscaNomeFantasia_ = true;
        SetPainel(1, "Para procurar pelo Código aperte F5");
    } else {
        CodFornec->setEnabled(true);
        CodFornec->setFocus();
        CGCCPF->setEnabled(false);
        NomeFantasia->setEnabled(false);
        FornecedorBuscaPorCgcCpf = false;
        buscaNomeFantasia_ = false;
        SetPainel(1, "Para procurar pelo CNPJ/CPF aperte F5");
    }
}

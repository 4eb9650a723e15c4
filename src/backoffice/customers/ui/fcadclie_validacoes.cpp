// The customer screen's checks of names, dates, phones, e-mail, registrations and the taxpayer
// number, with the identification of a customer by its number, fantasy name or phone.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/listagenerica.h"
#include "core/messageutil.h"
#include "core/validacoes.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/search/colunaspesquisa.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fcadclie_comum.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using cadclie::Alerta;
using cadclie::Aviso;
using cadclie::kDataVazia;

namespace {

void Informa(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Information, texto); }

// A completed date text, or false when it does not convert.
bool LeData(const std::string& texto, TDateTime& data) {
    return plat::TryStrToDate(CompletaData(texto), data);
}

} // namespace

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
// compared; testing one alone would ignore the other key.
bool TFCadClie::TeclaEnter() const {
    const int t = UltimaTecla();
    return t == Qt::Key_Return || t == Qt::Key_Enter;
}


// The page comes first because a field on a tab that is not current is hidden, and a hidden widget
// does not take the focus. Either pointer may be null, and its step is then skipped.
void TFCadClie::MostraPaginaFoca(QWidget* pagina, QWidget* campo) {
    if (pagina) PageCliente->setCurrentWidget(pagina);
    if (campo) Foca(campo);
}

// Tells whether a field is available to the clerk, not whether it is on screen now: isVisible()
// would be false for a field on a tab that is merely not in front. The walk goes from the widget
// up to its page, or to the form when it lies outside the tabs, and stops at the first ancestor
// hidden on purpose.
bool TFCadClie::Visivel(const QWidget* w) const {
    for (const QWidget* a = w; a && a != this; a = a->parentWidget()) {
        // QTabWidget keeps its pages inside an internal stacked widget, so a page is recognised by
        // its grandparent being PageCliente, not its parent.
        if (a->parentWidget() && a->parentWidget()->parentWidget() == PageCliente) {
            // A page: shown while its tab is.
            return PageCliente->isTabVisible(PageCliente->indexOf(const_cast<QWidget*>(a)));
        }
        // Qt also marks as hidden a widget that has not been shown yet. The explicit flag narrows
        // this to those hidden by a call such as setVisible(false).
        if (a->testAttribute(Qt::WA_WState_ExplicitShowHide) && a->testAttribute(Qt::WA_WState_Hidden)) return false;
    }
    return true;
}

bool TFCadClie::CampoObrigatorio(const std::string& campo) {
    try {
        return TParametrosBO::get().getCamposobrigatorios("CLIENTE", campo).Obrigatorio == 1;
    } catch (const std::exception&) {
        // A parameter that cannot be read counts as not required, so a failed lookup lets a blank
        // field pass instead of stopping the clerk.
        return false;
    }
}

// Here true means the character is refused, the opposite of the field checks below, where true
// means accepted. The message has already been shown when it returns true.
bool TFCadClie::FCaractereProibido(QChar c) {
    if (c != '"' && c != '\'' && c != '<' && c != '>') return false;
    Informa("O caractere digitado não pode ser inserido neste campo, pois ele é considerado \rinválido para a geração "
            "de arquivos XML, como a NF-e e a integração OFF-Line. ");
    return true;
}

// ---------------------------------------------------------------- names and texts

bool TFCadClie::NomeExit2() {
    if (!Nome->isEnabled()) return true;
    if (Texto(Nome).empty()) {
        Alerta("O nome não pode ficar em branco.");
        MostraPaginaFoca(DadInic, Nome);
        return false;
    }
    // Normalising comes before the XML check, so what is checked is the text that stays in the
    // field.
    if (!plat::Trim(Texto(Nome)).empty()) SetTexto(Nome, validacoes::normalizaTexto(Texto(Nome)));
    // ValidaCaracteresXML answers true when the text must be refused, the reverse of this screen's
    // own checks.
    if (ValidaCaracteresXML(Texto(Nome), "Nome")) {
        MostraPaginaFoca(DadInic, Nome);
        return false;
    }
    return true;
}

bool TFCadClie::FValidaCaracteresNomeFantasia() {
    if (!ValidaCaracteresXML(Texto(NomeFantasia), "Nome Fantasia")) return true;
    MostraPaginaFoca(DadInic, NomeFantasia);
    return false;
}

bool TFCadClie::FValidaNomeFantasia() {
    // The parameter is looked up only for a blank name, because the first condition already
    // settles a filled one.
    if (!plat::Trim(Texto(NomeFantasia)).empty() || !CampoObrigatorio("NOMEFANTASIA")) return true;
    Aviso("O campo Nome Fantasia não pode ficar em branco.");
    MostraPaginaFoca(DadInic, NomeFantasia);
    return false;
}

namespace {
// The XML character check of one field: caption, page; optionally normalised first.
struct CampoXml {
    QLineEdit* campo;
    const char* legenda;
    QWidget* pagina;
    // Rewrites the field through normalizaTexto before the check; among the callers below, the
    // delivery district alone asks for it.
    bool normaliza;
};
} // namespace

// Common body of the single-field XML checks below. The step that shows the page and focuses the
// field comes in as a callback, so this free function needs no access to the form's members.
static bool VerificaXml(TFCadClie& t, const CampoXml& c, const std::function<void(QWidget*, QWidget*)>& mostra) {
    std::string texto = FromQString(c.campo->text());
    if (c.normaliza && !plat::Trim(texto).empty()) {
        texto = validacoes::normalizaTexto(texto);
        // Written back to the field so the clerk sees, and the check judges, the same text.
        c.campo->setText(ToQString(texto));
    }
    if (!ValidaCaracteresXML(texto, c.legenda)) return true;
    mostra(c.pagina, c.campo);
    (void)t;
    return false;
}

bool TFCadClie::FValidaContato() {
    return VerificaXml(*this, {Contato, "Contato", DadInic, false}, [this](QWidget* p, QWidget* f) { MostraPaginaFoca(p, f); });
}
bool TFCadClie::FValidaBairroCob() {
    return VerificaXml(*this, {BairroCob, "Bairro de cobrança", CobEnt, false},
                       [this](QWidget* p, QWidget* f) { MostraPaginaFoca(p, f); });
}
bool TFCadClie::FValidaBairroEnt() {
    return VerificaXml(*this, {BairroEnt, "Bairro de entrega", CobEnt, true},
                       [this](QWidget* p, QWidget* f) { MostraPaginaFoca(p, f); });
}
bool TFCadClie::FValidaEnderecoProdutor() {
    return VerificaXml(*this, {EnderecoPR, "Endereço do produtor rural", TabProdRural, false},
                       [this](QWidget* p, QWidget* f) { MostraPaginaFoca(p, f); });
}
bool TFCadClie::FValidaBairroProdutor() {
    return VerificaXml(*this, {BairroPR, "Bairro do produtor rural", TabProdRural, false},
                       [this](QWidget* p, QWidget* f) { MostraPaginaFoca(p, f); });
}
bool TFCadClie::FValidaNomePropriedade() {
    return VerificaXml(*this, {NomeProp, "Nome da propriedade rural", TabProdRural, false},
                       [this](QWidget* p, QWidget* f) { MostraPaginaFoca(p, f); });
}

bool TFCadClie::FNormalizaComplemento() {
    if (!plat::Trim(Texto(edtComplemento)).empty())
        SetTexto(edtComplemento, validacoes::normalizaTexto(Texto(edtComplemento)));
    // Nothing here can refuse the field: the method rewrites the text and a blank one is left as
    // it is.
    return true;
}

bool TFCadClie::FNormalizaComplementoEnt() {
    if (!plat::Trim(Texto(edtComplementoEnt)).empty())
        SetTexto(edtComplementoEnt, validacoes::normalizaTexto(Texto(edtComplementoEnt)));
    return true;
}

// ---------------------------------------------------------------- dates

bool TFCadClie::Dt_CadastroExit2() {
    // A disabled field cannot be corrected by the clerk, so it passes unchecked; the other date
    // checks start with the same rule.
    if (!Dt_Cadastro->isEnabled()) return true;
    const std::string texto = Dt_Cadastro->Texto();
    TDateTime data;
    if (LeData(texto, data)) return true;
    // kDataVazia is what the field gives when nothing was typed. Text that differs from it was
    // typed wrongly and is cleared; a blank date is filled with the working date instead, and the
    // focus returns so the clerk can confirm or change it. Both cases return false.
    if (texto != kDataVazia) {
        Alerta("Data inválida.");
        Dt_Cadastro->Clear();
    } else {
        Alerta("Esta data não pode ficar em branco.");
        Dt_Cadastro->SetValue(DataTrabalhoTexto);
    }
    MostraPaginaFoca(DadInic, Dt_Cadastro);
    return false;
}

bool TFCadClie::Dt_ValCadExit2() {
    if (!Dt_ValCad->isEnabled()) return true;
    // The digits are counted apart from the rest of the text, so the separators of an empty date
    // do not make it look filled.
    const std::string digitos = SomenteNumeros(Dt_ValCad->Texto());
    // Two digits are enough to be taken as a date, because LeData has CompletaData complete the
    // text before converting it.
    if (digitos.size() >= 2) {
        TDateTime data;
        if (!LeData(Dt_ValCad->Texto(), data)) {
            Alerta("Data inválida.");
            Dt_ValCad->Clear();
            MostraPaginaFoca(DadInic, Dt_ValCad);
            return false;
        }
        // An unconvertible registration date raises its conversion error to the caller.
        const TDateTime cadastro = plat::StrToDate(CompletaData(Dt_Cadastro->Texto()));
        // The same day is accepted: with a registration on 10/03, a renewal on 09/03 of that year
        // is refused and one on 10/03 passes.
        if (data < cadastro) {
            Alerta("Validade do cadastro menor que a data do cadastro.");
            Dt_ValCad->Clear();
            MostraPaginaFoca(DadInic, Dt_ValCad);
            return false;
        }
        return true;
    }
    if (digitos.empty() && CampoObrigatorio("RENOVARCADASTRO")) {
        Alerta("A data do campo \"Renovar em\" não pode ficar em branco.");
        MostraPaginaFoca(DadInic, Dt_ValCad);
        return false;
    }
    return true;
}

bool TFCadClie::Dt_NascimentoExit2() {
    if (!Dt_Nascimento->isEnabled()) return true;
    const std::string digitos = SomenteNumeros(Dt_Nascimento->Texto());
    if (digitos.size() >= 2) {
        TDateTime data;
        if (!LeData(Dt_Nascimento->Texto(), data)) {
            Alerta("Data inválida.");
            Dt_Nascimento->Clear();
            MostraPaginaFoca(DadInic, Dt_Nascimento);
            return false;
        }
        return true;
    }
    // The parameter binds natural persons alone: with any type other than "F" a blank birth date
    // passes. CGCCPFExit2 rewrites that type from the number of digits typed, so the outcome here
    // can change after the taxpayer number is left.
    if (digitos.empty() && Texto(CodTipoPes) == "F" && CampoObrigatorio("DATANASCIMENTO")) {
        Aviso("Data de nascimento é de preenchimento obrigatório para pessoa física.");
        MostraPaginaFoca(DadInic, Dt_Nascimento);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- phones, e-mail, limits

bool TFCadClie::FValidaTelefone() {
    const std::string formatado = FormataTelefone(Fone->Value());
    Fone->SetValue(formatado);
    // Read back after the write, so the tests below judge what the field really kept and not the
    // formatted text handed to it.
    const std::string texto = Fone->Value();
    // A value of 7 characters is refused and one of 8 passes; a blank one is left to the next
    // test, which depends on the parameter.
    if (!plat::Trim(texto).empty() && texto.size() <= 7) {
        Aviso("Telefone precisa ter no mínimo 8 dígitos.");
        Foca(Fone);
        return false;
    }
    if (plat::Trim(texto).empty() && CampoObrigatorio("TELEFONE")) {
        Aviso("Telefone não pode ficar em branco.");
        Foca(Fone);
        return false;
    }
    const bool modoChave = ModoCadastro == "A" || ModoCadastro == "C" || ModoCadastro == "E";
    // While the screen waits for a phone as its search key, a consultation ("C") searches however
    // the field is left, but "A" and "E" search only after Enter. IdentificaPorTelefone answers
    // false even when it finds the customer, so callers must not read false here as a bad phone.
    if (AguardandoChave.Telefone && modoChave && (TeclaEnter() || ModoCadastro == "C"))
        return IdentificaPorTelefone();
    return true;
}

bool TFCadClie::CelularExit2() {
    const std::string cel = Texto(Celular);
    // A missing area code is reported before a short number, and just one message is shown. A
    // blank number passes whatever the prefix holds.
    std::string msg;
    if (!cel.empty() && plat::Trim(Texto(PrefixCelular)).empty())
        msg = "Se informar o celular deverá também informar seu código DDD.";
    else if (!cel.empty() && cel.size() <= 3)
        msg = "Número de celular inválido.";
    if (msg.empty()) return true;
    Alerta(msg);
    PrefixCelular->clear();
    MostraPaginaFoca(DadInic, PrefixCelular);
    return false;
}

void TFCadClie::BuscaOpCel(const std::string& prefixo) {
    // A database without the operators' prefix range finds no operator.
    if (!ExisteColuna(con_, "OPERADORASCEL", "PREFIXOFIM")) return;
    plat::db::Query q(con_);
    // A row without PREFIXOFIM matches its exact PREFIXO; a row with one matches the whole range,
    // both ends included, so 91 to 94 takes 91, 93 and 94.
    q.SetSQL("SELECT CODOPCEL FROM OPERADORASCEL WHERE (PREFIXOFIM IS NULL AND PREFIXO = :PREFIXO) OR "
             "(:PREFIXO BETWEEN PREFIXO AND PREFIXOFIM)");
    q.ParamByName("PREFIXO").AsString(prefixo);
    q.Open();
    const std::string cod = q.Eof() ? std::string() : plat::Trim(q.FieldByName("CODOPCEL").AsString());
    // No match clears the operator, so a code found for an earlier prefix does not stay beside the
    // new one. A match is completed to the field's width, the one LimitaCampos sets.
    SetTexto(CodOpCel, cod.empty() ? std::string() : cadclie::CodigoCompleto(CodOpCel, cod));
}

bool TFCadClie::FValidaEmail() {
    const std::string texto = plat::Trim(Texto(EMail));
    // Tested before the client's own rule, so a required e-mail is demanded from that client too.
    if (texto.empty() && CampoObrigatorio("EMAIL")) {
        Aviso("E-mail não pode ficar em branco.");
        MostraPaginaFoca(DadInic, EMail);
        return false;
    }
    // One client keeps its own rule: lower-case addresses with an "@", and warnings that do not
    // stop the save.
    if (EmpresaComRegraEmailPropria()) {
        if (!EmInclusaoOuAlteracao()) return true;
        for (const std::string& aviso : AvisosEmailRegraPropria(texto)) Aviso(aviso);
        return true;
    }
    if (texto.empty() || validacoes::validaEmail(texto)) return true;
    Aviso("O e-mail informado não é válido ou possui caracteres especiais.");
    MostraPaginaFoca(DadInic, EMail);
    return false;
}

bool TFCadClie::FValidaLimiteCredito() {
    double valor = 0;
    // The typed text is preferred; when it does not convert, the field's own numeric value is
    // used.
    if (!plat::TryStrToFloat(FromQString(LimiteCredito->text()), valor)) valor = LimiteCredito->Value();
    std::string msg;
    // Zero is the case that depends on the parameter: refused when the limit is required, accepted
    // when it is not. A negative limit is refused either way, with the message that fits.
    if (CampoObrigatorio("LIMITECREDITO") && !(valor > 0))
        msg = "O limite de crédito deve ser maior que zero.";
    else if (valor < 0)
        msg = "Limite de crédito não pode ser menor que zero.";
    if (msg.empty()) return true;
    Aviso(msg);
    // Shown before Foca because a hidden field cannot take the focus.
    LimiteCredito->setVisible(true);
    LimiteCredito->SetValue(0);
    Foca(LimiteCredito);
    // Zero is neither of the keys TeclaEnter accepts, so the Enter that led to this refusal is not
    // left standing as the last key.
    SetUltimaTecla(0);
    return false;
}

bool TFCadClie::FValidaDocEstrangeiro() {
    const std::string t = Texto(DocEstrangeiro);
    // A blank document passes; one to five characters are refused and six or more pass.
    if (t.empty() || t.size() > 5) return true;
    Aviso("Número do documento estrangeiro deve possuir mais de 5 caracteres.");
    Foca(DocEstrangeiro);
    return false;
}

// ---------------------------------------------------------------- registrations

void TFCadClie::PCompletaInscEstMG(std::string& inscricao) {
    // Changes the caller's string in place and leaves the field alone: for MG, the 11 characters
    // "12345678901" become the 13 of "0012345678901". Other lengths and states stay as they are.
    if (plat::Trim(Texto(Estado)) == "MG" && inscricao.size() == 11) inscricao = "00" + inscricao;
}

bool TFCadClie::InscEstExit2() {
    std::string ie = Texto(InscEst);
    const bool contribuinte = ContribuinteICMS->isChecked();
    const bool isento = ie == "ISENTO" || ie == "NAO INSCRITO" || ie == "NÃO INSCRITO";
    // This rule comes before the exits below, so a contributor must give a registration even when
    // a natural person; one of the exempt words satisfies it.
    if (contribuinte && ie.empty()) {
        Aviso("O cliente está configurado como \"Contribuinte de ICMS\", mas não foi informado sua inscrição estadual.");
        Foca(InscEst);
        return false;
    }
    // Informs and goes on: a registration on a customer not marked as contributor is allowed.
    if (!contribuinte && !ie.empty() && !isento)
        Informa("Foi informado inscrição estadual para o cliente, porém o parâmetro \"Contribuinte de ICMS\" está "
                "desmarcado.");
    if (isento) return true;
    if (Texto(CodTipoPes) == "F") return true;
    // The number can be judged only against a state's rule, so with the state blank the answer is
    // that of the state's own check.
    if (Texto(Estado).empty()) {
        if (!EstadoExit2()) {
            PageCliente->setCurrentWidget(DadInic);
            return false;
        }
        return true;
    }
    if (ie.empty()) return true;
    // A customer abroad ("EX") keeps the registration as typed, without the completion made for
    // MG.
    if (Texto(Estado) != "EX") {
        PCompletaInscEstMG(ie);
        SetTexto(InscEst, ie);
    }
    if (ValidaInscricaoEstadual(ie, Texto(Estado))) return true;
    Alerta("Inscrição estadual inválida para o estado.");
    PageCliente->setCurrentWidget(DadInic);
    // The alert appears in both cases; the parameter decides whether the number is also cleared
    // and the clerk held on it, or may go on with it.
    if (Parametro(paracad_, "BLOQIEINVCLI") == "S") {
        InscEst->clear();
        Foca(InscEst);
        return false;
    }
    return true;
}

bool TFCadClie::FValidaSuframa() {
    const std::string t = Texto(edtSUFRAMA);
    if (plat::Trim(t).empty()) return true;
    std::string msg;
    // The tests run from the cheapest to the strictest and the first that fails gives the message.
    // The check digit is verified for 9 characters only, so an 8-character registration passes
    // once it does not begin with "00".
    if (t.size() <= 7)
        msg = "A Inscrição SUFRAMA deve conter 8 ou 9 caracteres!";
    else if (t.substr(0, 2) == "00")
        msg = "A Inscrição SUFRAMA é inválida!\rOs dois primeiros dígitos não podem ser \"00\".";
    else if (t.size() == 9 && !validacoes::DigitoSuframaValido(t))
        msg = "A Inscrição SUFRAMA é inválida!";
    if (msg.empty()) return true;
    TMessageUtil::alerta(msg);
    MostraPaginaFoca(Complet, edtSUFRAMA);
    return false;
}

bool TFCadClie::FValidaTipoCliente() {
    // The type is demanded only when docEletronico_ is set, and not from a disabled field.
    if (!TipoCliente->isEnabled() || !docEletronico_) return true;
    // When the focus is moving to MostraTipoCliente the blank code is let through; refusing it
    // would pull the focus back before the clerk could choose there.
    if (!Texto(TipoCliente).empty() || QApplication::focusWidget() == MostraTipoCliente) return true;
    Alerta("Tipo de cliente não pode ficar em branco.");
    MostraPaginaFoca(DadInic, TipoCliente);
    return false;
}

// ---------------------------------------------------------------- taxpayer number

bool TFCadClie::CGCCPFExit2() {
    const std::string digitos = plat::Trim(SomenteNumeros(CGCCPF->Value()));
    // Stored before any exit, even for a disabled field, because IdentificaPorCpfCnpj searches by
    // this member and not by the field.
    digitosCpfCnpj_ = digitos;
    if (!CGCCPF->isEnabled()) return true;
    const std::string bloqInvalido = Parametro(paracad_, "BLOQCGCINVCLI");
    const bool exterior = Texto(Estado) == "EX";
    if (!digitos.empty() && !exterior) {
        const std::string tipo = Texto(CodTipoPes);
        // Measured against the type the screen shows now: 13 digits with "J" or 10 with "F" stop
        // here. Fourteen digits with "F" pass, and the type is switched to "J" further down.
        if ((tipo == "F" && digitos.size() < 11) || (tipo == "J" && digitos.size() < 14)) {
            Alerta("CNPJ/CPF incompleto.");
            MostraPaginaFoca(DadInic, CGCCPF);
            return false;
        }
    }
    // A consultation searching by the number (F7 took the field's mask away) has nothing to look for
    // in a blank one: said once, instead of the warning that lets a blank number go on. A
    // consultation saves nothing, so no save runs this.
    if (AguardandoChave.CpfCnpj && digitos.empty() && ModoCadastro == "C") {
        Alerta("CNPJ/CPF em branco.");
        MostraPaginaFoca(DadInic, CGCCPF);
        return false;
    }
    if ((AguardandoChave.CpfCnpj || bloqInvalido == "S") && digitos.empty() && ModoCadastro != "C") {
        Alerta("CNPJ/CPF não pode ficar em branco.");
        MostraPaginaFoca(DadInic, CGCCPF);
        return false;
    }
    // A warning that does not stop: the focus goes to the number, but the method continues and a
    // blank one returns true below.
    if (bloqInvalido != "S" && digitos.empty()) {
        Alerta("Atenção: CNPJ/CPF está em branco.");
        MostraPaginaFoca(DadInic, CGCCPF);
    }
    // The number of digits sets the person type, over whatever was chosen: 14 make a company, and
    // any other count, none included, a natural person. Combo index, code and mask change together
    // because the lines below read the combo while other checks read the code.
    if (digitos.size() == 14) {
        MostraTipoPes->setCurrentIndex(1);
        SetTexto(CodTipoPes, "J");
        CGCCPF->SetEditMask("99.999.999/9999-99;0;_");
    } else {
        MostraTipoPes->setCurrentIndex(0);
        SetTexto(CodTipoPes, "F");
        CGCCPF->SetEditMask("999.999.999-99;0;_");
    }
    // Nothing typed: the mask alone passes.
    if (digitos.empty()) return true;
    const bool juridica = MostraTipoPes->currentIndex() == 1;
    // Customers abroad skip the check digits but still go through the duplicate search. For the
    // others an invalid number stops the clerk only when BLOQCGCINVCLI is "S"; otherwise the alert
    // is followed by the remaining steps.
    if (!exterior && !ValidaCpfCnpj(digitos, juridica ? "J" : "F")) {
        Alerta(juridica ? "CNPJ inválido." : "CPF inválido.");
        PageCliente->setCurrentWidget(DadInic);
        if (bloqInvalido == "S") {
            CGCCPF->Clear();
            Foca(CGCCPF);
            return false;
        }
    }
    // Duplicates, by the installation's policy.
    if (ModoCadastro == "I" || (ModoCadastro == "A" && !Texto(CodCliente).empty())) {
        const std::string politica = Parametro(parafat_, "BLOQUEIACPFCGC");
        const std::string nome = juridica ? "CNPJ" : "CPF";
        ListaGenericaLimpa();
        // Dropped on each pass, so a confirmation given for one number does not deactivate
        // customers after the number is changed.
        clientesADesativar_.clear();
        bool resultado = true;
        // When false, the method ends after the duplicate search and returns resultado. It is a
        // flag, not a return inside the block, so the generic list is released first.
        bool segue = true;
        try {
            plat::db::Query q(con_);
            // The customer's own code is left out; otherwise an alteration that keeps the number
            // would report the customer as its own duplicate.
            q.SetSQL("SELECT CODCLIENTE, NOME, ATIVO FROM CLIENTE WHERE CGCCPF = :PCPFCGC AND CODCLIENTE <> :PCODCLIENTE");
            q.ParamByName("PCPFCGC").AsString(digitos);
            q.ParamByName("PCODCLIENTE").AsString(Texto(CodCliente));
            q.Open();
            if (!q.Eof()) {
                // Policy "0" or blank refuses the number in an inclusion and, in an alteration,
                // offers to deactivate the other customers. "1" warns and goes on, "2" clears the
                // number and refuses it, and another value does nothing.
                if (politica == "0" || politica.empty()) {
                    if (ModoCadastro != "A") {
                        Alerta(nome + " já informado.");
                        CGCCPF->Clear();
                        MostraPaginaFoca(DadInic, CGCCPF);
                        resultado = segue = false;
                    } else {
                        bool algumAtivo = false;
                        std::vector<std::string> codigos;
                        for (; !q.Eof(); q.Next()) {
                            const std::string cod = plat::Trim(q.FieldByName("CODCLIENTE").AsString());
                            ListaGenericaAdiciona(cod, plat::Trim(q.FieldByName("NOME").AsString()), "");
                            codigos.push_back(cod);
                            if (plat::Trim(q.FieldByName("ATIVO").AsString()) == "S") algumAtivo = true;
                        }
                        // The question is asked only if some other customer is active and this one
                        // is not being deactivated. The list shown, and kept after a yes, also
                        // holds the inactive ones found.
                        if (algumAtivo && !Desativado->isChecked()) {
                            const std::string msg = "O " + nome + " " + FromQString(CGCCPF->text()) +
                                                    " já foi informado para outros clientes e só poderá ser salvo se os "
                                                    "demais clientes que utilizam este " + nome +
                                                    " forem desativados.\rClique em Sim para desativar os clientes "
                                                    "listados e prosseguir ou Não para voltar e alterar o " + nome + ".";
                            if (ListaGenericaConfirmacao(msg) == 1) {
                                // Deactivated by the save, inside its transaction.
                                clientesADesativar_ = codigos;
                            } else {
                                MostraPaginaFoca(DadInic, CGCCPF);
                                resultado = segue = false;
                            }
                        }
                    }
                } else if (politica == "1") {
                    Alerta(nome + " já informado.");
                    PageCliente->setCurrentWidget(DadInic);
                } else if (politica == "2") {
                    Alerta(nome + " já informado.");
                    CGCCPF->Clear();
                    MostraPaginaFoca(DadInic, CGCCPF);
                    resultado = segue = false;
                }
            }
        } catch (...) {
            // The generic list is released on an error too, and the error then goes on to the
            // caller.
            ListaGenericaLibera();
            throw;
        }
        ListaGenericaLibera();
        if (!segue) return resultado;
    }
    if ((ModoCadastro == "A" || ModoCadastro == "C" || ModoCadastro == "E") && Texto(CodCliente).empty() &&
        AguardandoChave.CpfCnpj) {
        IdentificaPorCpfCnpj();
        // False even when the customer was found, so the supplier link below is not offered for a
        // number typed only to search.
        return false;
    }
    // A supplier with the same number may be linked.
    if (Texto(CodFornec).empty()) {
        const std::string fornecedor = FVerificaCPFCNPJFornecedor(digitos);
        if (!fornecedor.empty()) {
            if (plat::ShowMessage(plat::MsgKind::Confirmation,
                                  "Existe um fornecedor com esse CPF/CNPJ. Deseja fazer a amarração entre o cliente que "
                                  "está sendo cadastrado e o fornecedor?",
                                  "Confirmação", {plat::MsgButton::Yes, plat::MsgButton::No},
                                  plat::MsgButton::No) == plat::MsgButton::Yes) {
                amarraFornecedor_ = true;
                SetTexto(CodFornec, fornecedor);
                // The supplier's own check runs at once only if Enter brought the clerk here;
                // otherwise the code is just placed in its field.
                if (TeclaEnter()) CodFornecExit2(false);
            } else {
                amarraFornecedor_ = false;
            }
        }
    }
    return true;
}

// Searches by the digits CGCCPFExit2 stored, so that must have run first. No match clears the
// number, one match loads the customer, and several open the search screen for the clerk to
// choose.
void TFCadClie::IdentificaPorCpfCnpj() {
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODCLIENTE FROM CLIENTE WHERE CGCCPF = :PCPFCGC");
    q.ParamByName("PCPFCGC").AsString(digitosCpfCnpj_);
    q.Open();
    std::vector<std::string> codigos;
    for (; !q.Eof(); q.Next()) codigos.push_back(plat::Trim(q.FieldByName("CODCLIENTE").AsString()));
    if (codigos.empty()) {
        Alerta("Cliente não cadastrado.");
        CGCCPF->Clear();
        // The type goes too, since CGCCPFExit2 had just set it from the digits now cleared.
        CodTipoPes->clear();
        MostraPaginaFoca(DadInic, CGCCPF);
        return;
    }
    if (codigos.size() == 1) {
        ClienteSelecionado = true;
        CodCliente->setEnabled(true);
        // The code must be in its field before CodClieExit2 runs, as nothing is passed to it; the
        // wait for the number ends only after it returns.
        SetTexto(CodCliente, codigos.front());
        CodClieExit2();
        AguardandoChave.CpfCnpj = false;
        return;
    }
    Informa("Este CNPJ/CPF está associado a mais de um cliente.\rSerá aberta a pesquisa de clientes para que você "
            "possa escolher qual cliente será selecionado.");
    // The search is opened first, then given its filter and text, and run last, so it starts with
    // the digits typed.
    BtPesqClick();
    ClienteSelecionado = true;
    ClienteAMostrar.clear();
    // The index depends on the order of the items in cbTipoFiltro; reordering them would run the
    // digits against another filter.
    cbTipoFiltro->setCurrentIndex(4);
    SetTexto(EdtPesquisa, digitosCpfCnpj_);
    BtLocalizarClick();
}

bool TFCadClie::IdentificaPorNomeFantasia() {
    plat::db::Query q(con_);
    // Whatever case another writer stored it in.
    q.SetSQL("SELECT CODCLIENTE, NOMEFANTASIA FROM CLIENTE WHERE " + NomeMaiusculo("NOMEFANTASIA") + " = :PNOMEFANTASIA");
    // Raised to capitals like the column in the query, so neither the clerk's case nor the stored
    // one hides a match.
    q.ParamByName("PNOMEFANTASIA").AsString(plat::AnsiUpperCase(Texto(NomeFantasia)));
    q.Open();
    if (q.Eof()) {
        Alerta("Cliente não cadastrado com este nome fantasia.");
        NomeFantasia->clear();
        MostraPaginaFoca(DadInic, NomeFantasia);
        return false;
    }
    ClienteSelecionado = true;
    identificadoPorChave_ = true;
    SetTexto(CodCliente, plat::Trim(q.FieldByName("CODCLIENTE").AsString()));
    PMostraDados();
    // In modes "C" and "P" the screen goes back through Voltacons; in the others the chosen option
    // is carried out on the customer just shown.
    if (ModoCadastro != "C" && ModoCadastro != "P") PExecutaOpcao();
    else Voltacons();
    AguardandoChave.NomeFantasia = false;
    return true;
}

bool TFCadClie::IdentificaPorTelefone() {
    const std::string digitos = ApenasDigitos(Fone->Value());
    // One refusal for two cases: no customer with the phone, or a code found that dados_ does not
    // confirm.
    auto naoCadastrado = [this] {
        Alerta("Cliente não cadastrado com este telefone.");
        Fone->Clear();
        MostraPaginaFoca(DadInic, Fone);
        return false;
    };
    // Declared outside the block so the code outlives the query, which is closed before the
    // customer is loaded.
    std::string codigo;
    {
        plat::db::Query q(con_);
        // LIKE only narrows the rows, and the loop then asks for equality after trimming:
        // searching 33334444 also brings 1133334444, which the loop passes over. It stops at the
        // first equal phone.
        q.SetSQL("SELECT CODCLIENTE, FONE FROM CLIENTE WHERE FONE LIKE :PFONE");
        q.ParamByName("PFONE").AsString("%" + digitos + "%");
        q.Open();
        for (; !q.Eof() && codigo.empty(); q.Next())
            if (plat::Trim(q.FieldByName("FONE").AsString()) == digitos)
                codigo = plat::Trim(q.FieldByName("CODCLIENTE").AsString());
    }
    if (codigo.empty() || !dados_.ClienteExiste(codigo)) return naoCadastrado();
    ClienteSelecionado = true;
    identificadoPorChave_ = true;
    SetTexto(CodCliente, codigo);
    PMostraDados();
    AguardandoChave.Telefone = false;
    PTestaPermissao();
    // Done after PTestaPermissao, so these four end up disabled whatever it set. With both dates
    // disabled, Dt_CadastroExit2 and Dt_ValCadExit2 pass at once.
    for (QWidget* w : std::initializer_list<QWidget*>{Fone, Dt_Cadastro, LimiteCredito, Dt_ValCad}) w->setEnabled(false);
    // False on success as well: the customer is already on screen, and FValidaTelefone hands this
    // answer on to its caller.
    return false;
}

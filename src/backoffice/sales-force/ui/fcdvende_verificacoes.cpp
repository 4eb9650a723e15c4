// The salespeople screen's field checks (identity, address, contact), the network rules and the
// routes, work area and branch.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/mascaracep.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/sales-force/metas.h"
#include "backoffice/sales-force/ui/fcdvende.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace vd = vendedores;

// --- 24.106 ----------------------------------------------------------------------------------------

bool TFCdVende::CGCCPFExit2() {
    // A disabled field passes unchecked, as in several of the checks below.
    if (!CGCCPF->isEnabled()) return true;
    // The person type goes in as a local copy because the check may change it; comparing it with
    // the field afterwards tells whether it did.
    std::string letra = T(CodTipoPes);
    const vd::TResultado r = vd::ChecaCgcCpf(con_, CGCCPF->Texto(), letra, modo_, CGCCPFCarregado, par_.bloqueiaCpfCgc);
    if (letra != T(CodTipoPes)) {
        // The number is stripped of punctuation before the new type is written, so a mask change
        // that follows the type cannot affect it. For example "123.456.789-09" becomes
        // "12345678909".
        const std::string numero = SubstituiTexto(SubstituiTexto(SubstituiTexto(CGCCPF->Texto(), "-", ""), "/", ""), ".", "");
        SetT(CodTipoPes, letra);
        CGCCPF->SetValue(numero);
    }
    return Mostra(r, CGCCPF);
}

// Keeps the list, the mask and the bold labels in step with the type letter. "J" also marks lblIE
// as required, and going back to "F" removes that mark. Other letters only unselect the list and
// leave the mask alone.
void TFCdVende::CodTipoPesChange() {
    const std::string l = T(CodTipoPes);
    if (l == "F") {
        MostraTipoPes->setCurrentIndex(0);
        CGCCPF->SetEditMask("999.999.999-99;1;_");
        PMarcaObrigatorios();
    } else if (l == "J") {
        MostraTipoPes->setCurrentIndex(1);
        CGCCPF->SetEditMask("99.999.999/9999-99;1;_");
        PMarcaObrigatorios("lblIE");
    } else {
        MostraTipoPes->setCurrentIndex(-1);
    }
}

bool TFCdVende::CodTipoPesExit2() {
    if (!CodTipoPes->isEnabled()) return true;
    const std::string l = T(CodTipoPes);
    // When the focus has gone to the list beside the code, the user is about to choose there, so a
    // blank or unknown letter raises no warning.
    const bool lista = MostraTipoPes->hasFocus();
    if (l.empty() && !lista) {
        Aviso(CodTipoPes, "Tipo de pessoa não pode ficar em branco!", false, "Atenção");
        return false;
    }
    // The mask is applied again before the focus goes to the number, so typing starts with the
    // right format.
    if (l == "F" || l == "J") {
        CodTipoPesChange();
        Foca(CGCCPF);
        return true;
    }
    if (!lista) {
        MostraTipoPes->setCurrentIndex(-1);
        Aviso(CodTipoPes, "Tipo de pessoa inválido!", true, "Atenção");
    }
    return true;
}

bool TFCdVende::InscEstExit2() {
    // The registration is judged together with the person type and state now on the screen, so
    // both have to be filled in before this check says anything useful.
    return Mostra(vd::ChecaInscEst(con_, T(InscEst), T(CodTipoPes), T(Estado), par_.bloqIeInvCli), InscEst);
}

bool TFCdVende::EstadoExit2() {
    if (!Estado->isEnabled()) return true;
    return Mostra(vd::ChecaEstado(con_, T(Estado)), Estado);
}

void TFCdVende::EstadoChange() { CarregaCidades(); }

bool TFCdVende::CodCidadeExit2() {
    if (!CodCidade->isEnabled()) return true;
    // The check works on a copy of the code and may rewrite it. The field is touched only when the
    // text really differs, which avoids a needless change of its contents.
    std::string codigo = T(CodCidade);
    const vd::TResultado r = vd::ChecaCidade(con_, codigo, T(Estado));
    if (codigo != T(CodCidade)) SetT(CodCidade, codigo);
    return Mostra(r, CodCidade);
}

bool TFCdVende::CepExit2() {
    try {
        const std::string texto = T(Cep);
        std::string a;
        for (char c : texto)
            if (c != ' ') a += c;
        // An untouched masked field can still hold its dash, so the dash is removed before testing
        // for blank: "     -   " counts as empty.
        const std::string b = SubstituiTexto(texto, "-", "");
        if (plat::Trim(b).empty()) {
            Aviso(Cep, "O CEP não pode ficar em branco.", false);
            return false;
        }
        if (a.size() > 7) return true;
        Aviso(Cep, "Preencha todos os dígitos do CEP.", false);
        return false;
    } catch (const std::exception& e) {
        // Failures are thrown again as plat::Exception with a sentence saying which check failed,
        // followed by the original text.
        throw plat::Exception(std::string("Houve um problema ao validar o CEP.\r") + plat::TextoDaFalha(e));
    }
}

// Tries the web service first and the local table only when that answers false. The typed code is
// kept in t, because the local path searches with it and writes it back. The focus then goes to
// the address if it is still blank, otherwise to the telephone.
void TFCdVende::PBuscaCep() {
    const std::string t = Cep->Value();
    if (!FBuscaCepWeb()) {
        PBuscaCepLocal(t);
        Cep->SetValue(t);
    }
    Foca(plat::Trim(T(Endereco)).empty() ? static_cast<QWidget*>(Endereco) : Telefone);
    plat::qt::MascaraCep(Cep);
}

bool TFCdVende::FBuscaCepWeb() {
    const std::string cep = plat::Trim(Cep->Value());
    // A zero parameter turns the web lookup off. Answering false here sends PBuscaCep straight to
    // the local table.
    if (par_.buscaCepBrasilApi == 0 || cep.empty()) return false;
    plat::ScopedWaitCursor cursor;
    try {
        auto r = TCEPService::getInstancia().consultaCEP(cep);
        if (!r) return false;
        SetT(Endereco, r->street);
        SetT(Bairro, r->neighborhood);
        SetT(Estado, r->state);
        Cep->SetValue(SomenteNumeros(r->cep));
        // The city list has to be reloaded for the new state before MostraCidade is given a key,
        // because the key is looked for among the loaded cities.
        CarregaCidades();
        plat::db::Query q(con_);
        // The service gives a city name while the record keeps a code, so the code is found by
        // upper-case name and state together.
        q.SetSQL("SELECT CODCIDADE FROM CIDADES WHERE CIDADE = :C AND ESTADO = :E");
        q.ParamByName("C").AsString(plat::AnsiUpperCase(r->city));
        q.ParamByName("E").AsString(plat::Trim(r->state));
        q.Open();
        if (!q.Eof()) {
            SetT(CodCidade, plat::Trim(q.Fields(0).AsString()));
            MostraCidade->SetChave(T(CodCidade));
        }
        // A reply without a CEP counts as not found, so the local table still gets its turn.
        return !plat::Trim(r->cep).empty();
    } catch (const std::exception&) {
        // The service's failures fall back to the local table without a word.
        return false;
    }
}

void TFCdVende::PBuscaCepLocal(const std::string& cep) {
    if (plat::Trim(cep).empty()) return;
    const vd::TEnderecoCep r = vd::BuscaCepLocal(con_, cep);
    // When nothing is found the address fields keep what they had; they are filled only from a row
    // that exists.
    if (!r.achou) {
        plat::ShowMessage(plat::MsgKind::Warning, "CEP não encontrado.", "Alerta");
        return;
    }
    SetT(Endereco, r.endereco);
    SetT(Bairro, r.bairro);
    SetT(Estado, r.estado);
    SetT(CodCidade, r.codCidade);
    // Runs the normal city check on the code just loaded. The state was set first because the
    // check compares the two.
    CodCidadeExit2();
}

bool TFCdVende::BairroExit2() {
    if (!plat::Trim(T(Bairro)).empty()) return true;
    Aviso(Bairro, "O bairro é obrigatório!", false);
    return false;
}

bool TFCdVende::EMailExit2() {
    // The e-mail is optional: blank passes, and only a filled one is validated.
    const std::string e = plat::Trim(T(EMail));
    if (e.empty() || validacoes::validaEmail(e)) return true;
    Aviso(EMail, "O e-mail informado não é válido ou possui caracteres especiais.", false);
    return false;
}

namespace {
bool ChecaHora(TFCdVende& tela, plat::qt::MaskedEdit* campo, const std::string& mensagem) {
    std::string t = campo->Texto();
    // CorrigeHora may rewrite the text, and the result goes back to the field even when it is
    // refused, so the user sees the value that was judged.
    const bool ok = vd::CorrigeHora(t);
    campo->SetValue(t);
    if (ok) return true;
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    if (campo->isVisible() && campo->isEnabled()) campo->setFocus();
    (void)tela;
    return false;
}
} // namespace

bool TFCdVende::HoraIniExit2() { return ChecaHora(*this, HoraIni, "Horário de inínio de almoço inválido!"); }
bool TFCdVende::HoraFimExit2() { return ChecaHora(*this, HoraFim, "Horário do fim de almoço inválido!"); }

bool TFCdVende::CodBarrasExit2() { return Mostra(vd::ChecaCodBarras(con_, T(CodBarras), T(CodVendedor)), CodBarras); }

// Makes the labels of required fields bold. The names are run together in one string and a label
// matches when its own name occurs anywhere in it, so "lblNome" is found at position 0. A new
// label whose name is part of a listed one would turn bold too. Labels that do not match lose
// their bold, so each call replaces the previous marking.
void TFCdVende::PMarcaObrigatorios(const std::string& extra) {
    std::string l = "lblNomelblTpPessoalblCnpjCpflblBairrolblEstado";
    if (!extra.empty()) l += "," + extra;
    if (par_.temParamdav && par_.controlaVendedorVenda == 1) l += "lblSenha";
    for (QLabel* r : findChildren<QLabel*>()) {
        const std::string nome = FromQString(r->objectName());
        QFont f = r->font();
        // Searching for an empty name would succeed at position 0, so unnamed labels are excluded
        // first.
        f.setBold(!nome.empty() && l.find(nome) != std::string::npos);
        r->setFont(f);
    }
}

// --- 24.107 ----------------------------------------------------------------------------------------

void TFCdVende::TipoVendedorClick() {
    // Only inserting ("I") and altering ("A") count as editing; in other modes the type changes
    // what is visible but opens no field for input.
    const bool editando = modo_ == "I" || modo_ == "A";
    const std::string t = Tipo();
    if (t == "C") {
        AjustaTipoVendedor(false, editando);
        if (editando) Foca(Senha);
        PMostraRede(false);
    } else if (t == "S") {
        AjustaTipoVendedor(true, editando);
        PMostraRede(true);
    } else {
        AjustaTipoVendedor(false, editando);
        // Only a new record loses the password here; altering an existing one keeps what was
        // loaded.
        if (modo_ == "I") Senha->clear();
        PMostraRede(false);
    }
}

// Applies the rules of the current type to the dependent fields. It clears the responsible
// salesperson and the links on the way, so code that wants values there must write them after this
// call.
void TFCdVende::AjustaTipoVendedor(bool supervisor, bool editando) {
    const std::string t = Tipo();
    // A supervisor has no commission of its own, and the other types have no supplier, so the
    // value that does not apply is reset.
    if (supervisor) Comissao->SetValue(0);
    else CodFornec->clear();
    lblSupervisor->setVisible(t != "S");
    CodSupervisor->setVisible(t != "S");
    MostraSupervisor->setVisible(t != "S");
    // Both controls are switched off first and reopened below only for type "P" while editing; a
    // supervisor or a record being viewed therefore leaves them closed.
    CodVendedorResponsavel->setEnabled(false);
    MostraVendedorResponsavel->setEnabled(false);
    if (t == "P")
        for (QWidget* w : std::vector<QWidget*>{lblResponsavel, CodVendedorResponsavel, MostraVendedorResponsavel}) w->show();
    if (!supervisor && editando) {
        CodVendedorResponsavel->setEnabled(t == "P");
        MostraVendedorResponsavel->setEnabled(t == "P");
    }
    if (par_.usaVendedor2 == "S") {
        lblLinks->setVisible(t == "V");
        LinksForcaVendaPrepostos->setVisible(t == "V");
    }
    CodVendedorResponsavel->clear();
    LinksForcaVendaPrepostos->clear();
    // Types "V" and "C" can have a password, and only while editing; for "S" and "P" the field
    // stays disabled.
    const bool senha = (t == "V" || t == "C") && editando;
    Senha->setEnabled(senha);
    lblSenha->setEnabled(senha);
    Comissao->setEnabled(!supervisor && editando);
    PHabilitaRede(supervisor && editando);
}

void TFCdVende::PMostraRede(bool visivel) {
    // For this one configured company the supplier controls stay visible even when the network is
    // hidden. The level and supplier code are still reset in that case.
    const bool jix = plat::UpperCase(NomeEmpresaConfigurada) == "JIX INFORMATICA";
    for (QWidget* w : std::vector<QWidget*>{lblFornecedor, CodFornec, MostraFornec}) w->setVisible(visivel || jix);
    // While inserting, the panel stays hidden even for a supervisor.
    pnlNetworkMarketing->setVisible(visivel && modo_ != "I");
    btnImportar->setVisible(visivel);
    if (!visivel) {
        Nivel->setValue(1);
        CodFornec->clear();
    }
}

void TFCdVende::PHabilitaRede(bool habilita) {
    // The same company name overrides the argument, so calls with false, such as the one in
    // BtPesqClick, still leave these controls enabled there.
    if (plat::UpperCase(NomeEmpresaConfigurada) == "JIX INFORMATICA") habilita = true;
    for (QWidget* w : std::vector<QWidget*>{Nivel, btnComissao, CodFornec, MostraFornec, btnImportar}) w->setEnabled(habilita);
}

// Only switches things off, so it has to run after code that shows or enables controls. The option
// sits at index 4 in the record's group and at 5 in the search group, so a change to either list
// must be followed here.
void TFCdVende::PConfiguraPrepostos() {
    if (!par_.temParamdav || par_.usaVendedor2 != "N") return;
    TipoVendedor->Item(4)->setEnabled(false);
    rgrTipoVend->Item(5)->setEnabled(false);
    LinksForcaVendaPrepostos->hide();
    lblLinks->hide();
}

bool TFCdVende::CodSupervisorExit2() {
    if (!CodSupervisor->isEnabled() || plat::Trim(T(CodSupervisor)).empty()) return true;
    SetT(CodSupervisor, StrZero(T(CodSupervisor), 4));
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODVENDEDOR FROM VENDEND WHERE TIPOVENDEDOR In ('S', 'R') AND CODVENDEDOR = :C");
    q.ParamByName("C").AsString(T(CodSupervisor));
    q.Open();
    // An unknown supervisor is warned about, but the answer is still true; callers cannot use the
    // result to tell that the code exists.
    if (q.Eof()) Aviso(CodSupervisor, "Supervisor não cadastrado!", true);
    return true;
}

bool TFCdVende::CodVendedorResponsavelExit2() {
    if (plat::Trim(T(CodVendedorResponsavel)).empty()) return true;
    SetT(CodVendedorResponsavel, StrZero(T(CodVendedorResponsavel), 4));
    if (!CodVendedorResponsavel->isEnabled()) return true;
    // An empty message means the link is allowed. With a message the warning is given and the
    // database lookup below is skipped.
    const std::string m = vd::FValidaLinksPrepostos(con_, T(CodVendedor), Tipo(), T(CodVendedorResponsavel),
                                                    MostraVendedorResponsavel->Texto());
    if (!m.empty()) {
        Aviso(CodVendedorResponsavel, m, true);
        return true;
    }
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODVENDEDOR FROM VENDEND WHERE TIPOVENDEDOR <> 'P' AND CODVENDEDOR <> :V AND CODVENDEDOR = :C");
    // A new record has no code yet, so "0" is bound and the condition that excludes the
    // salesperson itself still has a value to compare.
    q.ParamByName("V").AsString(plat::Trim(T(CodVendedor)).empty() ? "0" : plat::Trim(T(CodVendedor)));
    q.ParamByName("C").AsString(T(CodVendedorResponsavel));
    q.Open();
    if (q.Eof()) Aviso(CodVendedorResponsavel, "Vendedor não cadastrado!", true);
    return true;
}

bool TFCdVende::CodFornecExit2() {
    // Showing a record never opens the supplier search: only Enter on an empty code does.
    if (plat::Trim(T(CodFornec)).empty() && ultimaTecla_ == 13 && (CodFornec->hasFocus() || saindoFornec_))
        SetT(CodFornec, PesquisaFornecedor()());
    // Leaving the supplier blank is accepted here, also after a search that chose nothing.
    // btnImportarClick, which needs a supplier, tests for blank itself.
    if (plat::Trim(T(CodFornec)).empty()) return true;
    SetT(CodFornec, StrZero(T(CodFornec), 6));
    plat::db::Query q(con_);
    q.SetSQL(" Select Nome From Fornece Where CodFornec = :C");
    q.ParamByName("C").AsString(T(CodFornec));
    q.Open();
    if (q.Eof()) {
        // Code and name are cleared together, so the name of an earlier supplier does not stay
        // beside an empty code.
        CodFornec->clear();
        MostraFornec->clear();
        Aviso(CodFornec, "Código do fornecedor não cadastrado!", false);
        return false;
    }
    SetT(MostraFornec, q.Fields(0).AsString());
    return true;
}

void TFCdVende::btnImportarClick() {
    // The answer can be ignored because an unknown code is cleared by the check, and the blank
    // test below then stops the import.
    CodFornecExit2();
    if (plat::Trim(T(CodFornec)).empty()) {
        Aviso(CodFornec, "Fornecedor não pode ficar em branco!", false);
        return;
    }
    if (!plat::Confirm("Deseja importar os dados do fornecedor " + T(CodFornec) + "?")) return;
    plat::db::Query q(con_);
    q.SetSQL(" Select * From Fornece Where CodFornec = :C");
    q.ParamByName("C").AsString(T(CodFornec));
    q.Open();
    if (q.Eof()) return;
    // Reads a column by name and gives an empty string when it does not exist, so the import does
    // not depend on each column being in the table.
    auto campo = [&q](const char* n) {
        plat::db::Field* f = q.FindField(n);
        return f ? f->AsString() : std::string();
    };
    // The mask is taken off while the fields are replaced. It is set again only after the new
    // person type has been checked, and the number goes in last.
    CGCCPF->SetEditMask("");
    SetT(Nome, campo("NOME"));
    SetT(CodTipoPes, plat::Trim(campo("PESSOA_FJ")));
    SetT(Endereco, campo("ENDERECO"));
    Cep->SetValue(plat::Trim(campo("CEP")));
    SetT(Bairro, campo("BAIRRO"));
    SetT(Estado, campo("ESTADO"));
    SetT(CodCidade, plat::Trim(campo("CODCIDADE")));
    SetT(Telefone, FormataTelefone(plat::Trim(campo("FONE"))));
    SetT(EMail, campo("EMAIL"));
    SetT(InscEst, campo("INSCEST"));
    CodCidadeExit2();
    CodTipoPesExit2();
    // Replaces the mask that CodTipoPesExit2 may have just set. Types other than "F" get the
    // longer company format.
    CGCCPF->SetEditMask(T(CodTipoPes) == "F" ? "999.999.999-99;0;_" : "99.999.999/9999-99;0;_");
    // The stored number may carry punctuation, which the mask supplies itself:
    // "12.345.678/0001-95" goes in as "12345678000195".
    std::string d = campo("CGCCPF");
    for (const char* c : {".", "-", "/"}) d = SubstituiTexto(d, c, "");
    CGCCPF->SetValue(plat::Trim(d));
}

void TFCdVende::btnComissaoClick() {
    // The levels are opened for a salesperson's code, so that code has to pass its own check
    // first.
    if (!CodigoExit2()) return;
    if (AbreNiveis()) AbreNiveis()(*this, Nivel->value(), plat::Trim(T(CodVendedor)));
    focusNextChild();
}

void TFCdVende::btMetaClick() {
    // One configured customer uses a different goals screen. The return belongs to that case even
    // when no opener is set, so the general screen never opens for it.
    const std::string cliente = NomeClienteConfigurado("METAPORVENDEDOR");
    if (!cliente.empty() && plat::UpperCase(cliente) == plat::UpperCase(NomeEmpresaConfigurada)) {
        if (AbreMetaVendedor()) AbreMetaVendedor()(*this);
        return;
    }
    TRecordVendedor r{plat::Trim(T(CodVendedor)), T(Nome)};
    if (AbreComissaoMeta()) AbreComissaoMeta()(*this, r);
}

void TFCdVende::DesativadoClick() {
    // The database is asked last, only when the cheaper tests say the warning could apply. The
    // click only informs; no linked record is changed here.
    if (par_.usaVendedor2 == "S" && Tipo() == "V" && Desativado->isChecked() &&
        vd::FPossuiPrepostos(con_, plat::Trim(T(CodVendedor))))
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Caso este vendedor seja desativado, todos os seus prepostos vinculados também serão desativados!");
}

// --- 24.108 ----------------------------------------------------------------------------------------

QLineEdit* TFCdVende::FEditRota(QObject* controle) const {
    // The last character of the control's name gives the position: 3 leads to index 2, and 0
    // stands for the tenth route at index 9. An ending in 1, another character or an empty name
    // leads to index 0.
    const std::string n = FromQString(controle->objectName());
    const char c = n.empty() ? 'a' : n.back();
    if (c == '0') return CodRota[9];
    if (c >= '2' && c <= '9') return CodRota[static_cast<size_t>(c - '1')];
    return CodRota[0];
}

TLookupBox* TFCdVende::FLookupRota(QObject* controle) const {
    // Must follow the same numbering as FEditRota, so that a code box and its lookup belong to the
    // same route.
    const std::string n = FromQString(controle->objectName());
    const char c = n.empty() ? 'a' : n.back();
    if (c == '0') return MostraRota[9];
    if (c >= '2' && c <= '9') return MostraRota[static_cast<size_t>(c - '1')];
    return MostraRota[0];
}

bool TFCdVende::CodRotaExit2(QObject* controle) {
    // Either the code box or its lookup can be passed in, since only the end of the name matters.
    // RotaExiste may rewrite the code, which is put back before the result is judged.
    QLineEdit* e = FEditRota(controle);
    if (!e->isEnabled() || plat::Trim(T(e)).empty()) return true;
    std::string codigo = T(e);
    const bool existe = vd::RotaExiste(con_, codigo);
    SetT(e, codigo);
    if (existe) return true;
    Aviso(e, "Rota não cadastrada!", true);
    return false;
}

bool TFCdVende::CodPracaExit2() {
    if (!CodPraca->isEnabled()) return true;
    if (!plat::Trim(T(CodPraca)).empty()) {
        SetT(CodPraca, StrZero(T(CodPraca), 4));
        plat::db::Query q(con_);
        q.SetSQL("SELECT CODPRACA FROM PRACTRA WHERE CODPRACA = :C");
        q.ParamByName("C").AsString(T(CodPraca));
        q.Open();
        if (q.Eof()) {
            Aviso(CodPraca, "Código da praça não está cadastrado!", true);
            return false;
        }
    }
    // Reached with a blank or a registered area, so the lookup is cleared or positioned to match
    // the code.
    MostraPraca->SetChave(T(CodPraca));
    // If Ok already has the focus, the user is confirming the record, and moving to the commission
    // would pull the focus away.
    if (!BtOk->hasFocus() && !plat::Trim(T(CodPraca)).empty()) Foca(Comissao);
    return true;
}

// With an empty code all branches are listed and there is nothing to check. With a code the list
// is narrowed to that branch, then ChecaFilial decides; it works on a copy because the parameter
// is const.
bool TFCdVende::FAbreFiliais(const std::string& codigo) {
    Lista(MostraEmpresa,
          std::string(" Select CodEmpresa, NomeEmpresa From Filiais ") +
              (codigo.empty() ? "" : " Where CodEmpresa = :PCodEmpresa "),
          {codigo});
    if (codigo.empty()) return true;
    std::string c = codigo;
    const vd::TResultado r = vd::ChecaFilial(con_, c);
    if (r.passa) return true;
    Aviso(CodEmpresa, r.mensagem, true);
    return false;
}

bool TFCdVende::CodEmpresaExit2() {
    if (plat::Trim(T(CodEmpresa)).empty()) return true;
    // The code is brought to width 2 before it is used both as list filter and in the check.
    SetT(CodEmpresa, StrZero(T(CodEmpresa), 2));
    return FAbreFiliais(T(CodEmpresa));
}

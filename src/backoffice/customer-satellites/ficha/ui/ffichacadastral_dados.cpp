// Loading, finding, importing, saving and deleting a credit record on the screen.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/funcoes.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/ui/telaimp.h"
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"
#include "backoffice/customer-satellites/ficha/ui/ficha_campos.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using namespace ficha;

namespace {

// Names the integer columns among the plain text fields. PreencheRegistro converts their text to a
// number before storing it, while other text columns keep a string.
bool ColunaInteira(const std::string& coluna) {
    return coluna == "ANORESCLI" || coluna == "MESRESCLI" || coluna == "ANORESDEV" || coluna == "MESRESDEV";
}

// An index outside the list, including the -1 of a combo with nothing chosen, gives an empty
// string, which PreencheRegistro reads as "no code".
std::string CodigoDe(const TCampo& c, int indice) {
    return (indice < 0 || indice >= static_cast<int>(c.codigos.size())) ? std::string() : c.codigos[indice];
}

// Reverse of CodigoDe, used when a record is shown. A blank or unknown code gives -1. Only the
// argument is trimmed, so the codes in the table must carry no padding or they will not match.
int IndiceDe(const TCampo& c, const std::string& codigo) {
    const std::string t = plat::Trim(codigo);
    if (t.empty()) return -1;
    for (std::size_t i = 0; i < c.codigos.size(); ++i)
        if (t == c.codigos[i]) return static_cast<int>(i);
    return -1;
}

// Dots are taken as thousands separators and dropped before parsing: "1.234,56" is parsed as
// "1234,56", and "12.50" would be read as 1250. Text that does not parse gives 0.
double LeValor(const std::string& texto) {
    const std::string t = plat::Trim(plat::ReplaceAll(texto, ".", ""));
    return plat::StrToFloatDef(t, 0);
}

} // namespace

// Copies the screen into registro_ by walking the field table, each field type deciding how its
// text becomes a stored value. For most types a blank field becomes null. btOkClick calls it only
// after FValidaDados has passed, so the conversions here report nothing to the clerk.
void TFFichaCadastral::PreencheRegistro() {
    // Read before the loop replaces the record's values with the screen's. btOkClick hands it to
    // Grava together with the new record.
    cpfCnpjAnterior_ = registro_.Texto("CGCCPFCLI");
    for (const auto& c : Campos()) {
        const std::string col = c.coluna;
        const std::string texto = Texto(c.nome);
        switch (c.tipo) {
        case Tipo::Texto: {
            std::string t = texto;
            // The filter flags are bits and are tested one after the other, so if a field carried
            // both, lower case would win.
            if (c.filtro & kMaiusculas) t = plat::UpperCase(t);
            if (c.filtro & kMinusculas) t = plat::LowerCase(t);
            if (ColunaInteira(col)) {
                int n = 0;
                // Text that is not a whole number is stored as null, not as 0.
                registro_.Define(col, plat::TryStrToInt(plat::Trim(t), n) ? plat::Variant(n) : plat::Variant());
            } else {
                // Trimming is used only to decide whether the field is blank. The stored value
                // keeps the spaces that were typed.
                registro_.Define(col, plat::Trim(t).empty() ? plat::Variant() : plat::Variant(t));
            }
            break;
        }
        case Tipo::Mascara:
        case Tipo::Fone: {
            // Only digits reach the record, so the mask's punctuation does not matter here: "(11)
            // 2222" is stored as "112222".
            const std::string d = plat::OnlyDigits(texto);
            registro_.Define(col, d.empty() ? plat::Variant() : plat::Variant(d));
            break;
        }
        case Tipo::Data: {
            TDateTime data;
            // An unfilled date mask can still hold its slashes, so they are removed before testing
            // for blank. A date that does not parse is stored as null as well.
            const bool vazia = plat::Trim(plat::ReplaceAll(texto, "/", "")).empty();
            registro_.Define(col, !vazia && plat::TryStrToDate(plat::Trim(texto), data) ? plat::Variant(data)
                                                                                        : plat::Variant());
            break;
        }
        case Tipo::MesAno: {
            // The slash is dropped: "05/2010" is stored as "052010". PAtribuiCampos puts it back
            // if the edit's mask needs it.
            const std::string d = plat::OnlyDigits(texto);
            registro_.Define(col, d.empty() ? plat::Variant() : plat::Variant(d));
            break;
        }
        case Tipo::Valor:
            // Tells a blank amount, stored as null, from a typed zero, stored as 0.
            registro_.Define(col, plat::Trim(texto).empty() ? plat::Variant() : plat::Variant(LeValor(texto)));
            break;
        case Tipo::Lista:
        case Tipo::Escolha: {
            const int i = Escolha(c.nome);
            const std::string codigo = CodigoDe(c, i);
            // Marital statuses are cleared first; the other codes stay as they were when nothing is chosen.
            if (col == "ESTADOCIVILCLI" || col == "ESTADOCIVILDEV")
                registro_.Define(col, codigo.empty() ? plat::Variant() : plat::Variant(codigo));
            else if (!codigo.empty())
                registro_.Define(col, codigo);
            break;
        }
        case Tipo::Cidade:
        case Tipo::Uf:
            registro_.Define(col, texto.empty() ? plat::Variant() : plat::Variant(texto));
            break;
        case Tipo::Memo:
            // Memos go in untouched, and a blank one is stored as an empty string, not as null.
            registro_.Define(col, texto);
            break;
        }
    }
}

// Runs the whole save: check, copy, write, print, then get ready for the next record.
// GravandoFicha is on throughout because the field checks read it to decide whether a bad value
// blocks and whether the client import may run. Every way out has to switch it off again, or
// leaving a field afterwards would behave as if a save were running.
void TFFichaCadastral::btOkClick() {
    GravandoFicha = true;
    // Delete mode has nothing to check or write here, so control goes straight to PExecutaOpcao.
    if (Modo == "E") {
        PExecutaOpcao();
        GravandoFicha = false;
        return;
    }
    if (!FValidaDados()) {
        GravandoFicha = false;
        return;
    }
    PreencheRegistro();
    TGravacaoFicha r;
    try {
        r = dados_->Grava(registro_, Modo, ClienteEncontrado, cpfCnpjAnterior_, parametros_.codClienteEmp);
    } catch (const std::exception& e) {
        // Nothing was written: the screen keeps its mode and its fields.
        plat::ShowMessage(plat::MsgKind::Error, std::string("Não foi possível gravar a ficha cadastral.\r") + e.what());
        GravandoFicha = false;
        return;
    }
    // The codes returned by the save go back into the record and the screen.
    registro_.Define("CODCLIENTE", r.codCliente);
    registro_.Define("CODFICHA", r.codFicha);
    SetTexto("CodCliente", r.codCliente);
    if (r.clienteNaoEncontrado) Aviso("Cliente não encontrado.");
    MostraPagina(kCliente);
    std::string acao;
    // When a function is set in PerguntaImpressao, it answers in place of the dialog. Otherwise
    // TTelaImp runs modally and its choice is read afterwards.
    if (PerguntaImpressao()) {
        acao = PerguntaImpressao()();
    } else {
        TTelaImp tela(this);
        tela.exec();
        acao = EscolhaTelaImp().acao;
    }
    // "V" shows a preview and "I" prints. Any other answer skips the printout.
    if (acao == "V" || acao == "I") {
        // The record is saved: a printout that fails (no printer) is told and the screen still
        // finishes the save, ready for the next record.
        try {
            PImprimeFicha(r.codCliente, acao == "V");
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
    }
    if (CamposHabilitados) PTrataCampos();
    // Clearing has to wait until after printing, because PImprimeFicha reads the CPF/CNPJ and the
    // phones from the screen fields.
    PLimpaCampos();
    // The same mode is started again for the next record. In alter mode the loaded flag is dropped
    // first, so FValidaDados refuses a save until another client has been searched for.
    if (Modo == "I") {
        BtIncClick();
    } else if (Modo == "A") {
        FichaCarregada = false;
        BtAltClick();
    }
    GravandoFicha = false;
    AntPasso->setEnabled(true);
    Controle("CGCCPFCLI")->setEnabled(true);
}

// ---- loading

void TFFichaCadastral::PAtribuiCampos() {
    DataAdmissaoExit2();
    // City lists depend on the state, so they are loaded from the record's states before the loop
    // below fills the city fields.
    CarregaCidades("CODCIDADERESCLI", registro_.Texto("UFRESCLI"));
    CarregaCidades("CodCidadeEmp", registro_.Texto("UFEMP"));
    CarregaCidades("CODCIDADEDEV", registro_.Texto("UFRESDEV"));
    // An empty record leaves the fields as they are. Only the steps above have run by then.
    if (registro_.Vazia()) return;
    for (const auto& c : Campos()) {
        const plat::Variant v = registro_.Valor(c.coluna);
        const std::string texto = v.IsNull() ? std::string() : plat::Trim(v.AsString());
        switch (c.tipo) {
        case Tipo::Texto:
        case Tipo::Cidade:
        case Tipo::Uf:
        case Tipo::Memo:
            SetTexto(c.nome, v.IsNull() ? std::string() : v.AsString());
            // Plain text is written a second time without its trailing padding. Leading spaces
            // stay, and cities, states and memos are shown just as stored.
            if (c.tipo == Tipo::Texto && !v.IsNull()) SetTexto(c.nome, plat::TrimRight(v.AsString()));
            break;
        case Tipo::Data: {
            plat::qt::MaskedEdit* m = Mascara(c.nome);
            m->SetEditMask(kMascaraData);
            // A date whose value is 0 counts as no date, the same as null.
            if (v.IsNull() || v.AsDateTime().value == 0) m->Clear();
            else m->SetValue(plat::FormatDateTime("dd/mm/yyyy", v.AsDateTime()));
            break;
        }
        case Tipo::MesAno: {
            plat::qt::MaskedEdit* m = Mascara(c.nome);
            m->Clear();
            const std::string d = plat::OnlyDigits(texto);
            // Needs the two month digits and at least one digit of the year, otherwise the field
            // stays empty. "052010" is set as "05/2010" when the mask keeps its literals, and as
            // bare digits when it does not.
            if (d.size() >= 3) {
                if (m->Mask().SaveLiterals()) m->SetValue(d.substr(0, 2) + "/" + d.substr(2));
                else m->SetValue(d);
            }
            break;
        }
        case Tipo::Mascara: {
            plat::qt::MaskedEdit* m = Mascara(c.nome);
            const std::string d = plat::OnlyDigits(texto);
            // The mask has to fit the number before the value goes in. Eleven digits take the CPF
            // mask; any other count, blank included, takes the CNPJ one.
            if (std::string(c.nome) == "CGCCPFCLI") m->SetEditMask(d.size() == 11 ? kMascaraCpf : kMascaraCnpj);
            m->SetValue(d);
            break;
        }
        case Tipo::Fone:
            SetTexto(c.nome, FormataTelefone(texto));
            break;
        case Tipo::Valor:
            SetTexto(c.nome, v.IsNull() ? std::string() : plat::FormatFloat("#,##0.00", v.AsDouble()));
            break;
        case Tipo::Lista:
        case Tipo::Escolha:
            SetEscolha(c.nome, IndiceDe(c, texto));
            break;
        }
    }
    const int doc = Escolha("DOCUMENTOCLI");
    // The letter is picked by position in the list, so the string and the combo's order must stay
    // in step: position 0 shows H and position 3 shows P. The marital status below works the same
    // way.
    EdTipoDoc->setText(doc < 0 ? QString() : QString(QChar("HICPRE"[doc])));
    const int civil = Escolha("EstadoCivilCli");
    EdCivil->setText(civil < 0 ? QString() : QString(QChar("SCVDO"[civil])));
    PHabilitaTelefones(false);
}

// Loads a stored record for AbreFichaCadastral. The number is put in its field before the read, so
// it stays visible even if no record comes back, since PAtribuiCampos then returns before touching
// the fields.
void TFFichaCadastral::PCarregaFicha(const std::string& cgccpf, const std::string& codCliente) {
    Mascara("CGCCPFCLI")->SetValue(cgccpf);
    registro_ = dados_->LeFicha(cgccpf, codCliente);
    cpfCnpjAnterior_ = registro_.Texto("CGCCPFCLI");
    PAtribuiCampos();
    FichaCarregada = true;
    // The record as stored is no change of the clerk's.
    EdicaoRecomeca();
}

// Starts a new record from values handed in by the caller, without reading the client from the
// database. Insert mode is entered first and the fields are filled afterwards.
void TFFichaCadastral::PPreencheDadosCliente(const std::string& codigo, const std::string& nome,
                                             const std::string& cgccpf, const std::string& endereco,
                                             const std::string& numero, const std::string& bairro,
                                             const std::string& estado, const std::string& codCidade,
                                             const std::string& cep, const std::string& fone,
                                             const std::string& celular, const std::string& email) {
    BtIncClick();
    PesqCliente->setText(ToQString(codigo));
    SetTexto("NomeCli", nome);
    Mascara("CGCCPFCLI")->SetValue(cgccpf);
    SetTexto("ENDERECORESCLI", endereco);
    SetTexto("edtNumeroResCli", numero);
    SetTexto("BAIRRORESCLI", bairro);
    SetTexto("UFRESCLI", estado);
    // The city list must hold the cities of this state before the city code is set.
    CarregaCidades("CODCIDADERESCLI", estado);
    SetTexto("CODCIDADERESCLI", codCidade);
    SetTexto("CEPRESCLI", cep);
    SetTexto("TELEFONECLI", fone);
    SetTexto("CELULARCLI", celular);
    SetTexto("EMAILCLI", email);
}

// Fills the screen from a row of the client registry. CGCCPFCLIExit2 calls it only in insert mode,
// so importing does not overwrite a record being altered.
void TFFichaCadastral::PPegaDadosCliente(const TLinhaTabela& cliente) {
    SetTexto("CodCliente", cliente.Texto("CODCLIENTE"));
    SetTexto("NomeCli", cliente.Texto("NOME"));
    Mascara("CGCCPFCLI")->SetValue(plat::OnlyDigits(cliente.Texto("CGCCPF")));
    SetTexto("ENDERECORESCLI", cliente.Texto("ENDERECO"));
    // A client without a number keeps whatever the field already holds. The city below is treated
    // the same way.
    if (!cliente.Valor("NUMERO").IsNull()) SetTexto("edtNumeroResCli", cliente.Texto("NUMERO"));
    SetTexto("BAIRRORESCLI", cliente.Texto("BAIRRO"));
    SetTexto("UFRESCLI", plat::Trim(cliente.Texto("ESTADO")));
    if (!cliente.Valor("CODCIDADE").IsNull()) {
        CarregaCidades("CODCIDADERESCLI", plat::Trim(cliente.Texto("ESTADO")));
        SetTexto("CODCIDADERESCLI", cliente.Texto("CODCIDADE"));
    }
    SetTexto("CEPRESCLI", cliente.Texto("CEP"));
    SetTexto("EMAILCLI", cliente.Texto("EMAIL"));
    for (const auto& [coluna, campo] : {std::pair<const char*, const char*>{"DT_NASCIMENTO", "Dt_Nascimento"},
                                        {"DTEXPDOCCLI", "DtExpDocCli"}}) {
        // Null and zero dates are skipped, leaving the date already in the field.
        const plat::Variant v = cliente.Valor(coluna);
        if (!v.IsNull() && v.AsDateTime().value != 0)
            Mascara(campo)->SetValue(plat::FormatDateTime("dd/mm/yyyy", v.AsDateTime()));
    }
    SetTexto("TELEFONECLI", FormataTelefone(cliente.Texto("FONE")));
    // The mobile number is shown only if an area code can be taken from its prefix. Without one
    // the field is emptied, so no incomplete number is shown.
    const std::string area = AreaDoPrefixoCelular(cliente.Texto("PREFIXCELULAR"));
    SetTexto("CELULARCLI", area.empty() ? std::string() : FormataTelefone(area + plat::Trim(cliente.Texto("CELULAR"))));
}

// ---- finding

bool TFFichaCadastral::FPesqClienteExit2() {
    // Codes are looked up at eight characters, so typing 123 searches for 00000123.
    const std::string codigo = StrZero(FromQString(PesqCliente->text()), 8);
    // Read into a local row first, so a code that is not found leaves registro_ unchanged.
    TLinhaTabela linha = dados_->LeFichaPorCodigo(codigo);
    if (linha.Vazia()) {
        Aviso("Cliente não Cadastrado");
        PesqCliente->clear();
        PesqCliente->setFocus();
        FichaCarregada = false;
        return false;
    }
    PoePesqCliente(false);
    registro_ = linha;
    cpfCnpjAnterior_ = registro_.Texto("CGCCPFCLI");
    PAtribuiCampos();
    MostraPagina(kCliente);
    if (Modo == "A") {
        FichaCarregada = true;
        PExecutaOpcao();
    } else if (Modo == "E") {
        FichaCarregada = false;
        PExcluiFicha();
        // Set again because PExcluiFicha goes through PCancela, and the screen has to continue in
        // delete mode for PExecutaOpcao. The return that follows skips the line marking a record
        // as loaded.
        Modo = "E";
        PExecutaOpcao();
        return true;
    }
    FichaCarregada = true;
    return true;
}

void TFFichaCadastral::BtIniciaPesqClick() {
    // The grid's columns only: a picked row is read again whole.
    pesquisa_->EmptyDataSet();
    dados_->PesquisaPorNome(plat::Trim(FromQString(EdtPesq->text())), *pesquisa_);
    if (pesquisa_->RecordCount() == 0) {
        plat::ShowMessage(plat::MsgKind::Information, "Não foi encontrada uma ficha para este cliente.");
        return;
    }
    pesquisa_->First();
    GridPesquisar->setFocus();
    FichaCarregada = true;
}

void TFFichaCadastral::GridPesquisarDblClick() {
    // With no rows there is no current client code to read.
    if (pesquisa_->RecordCount() == 0) return;
    registro_ = dados_->LeFichaPorCodigo(pesquisa_->FieldByName("CODCLIENTE").AsString());
    cpfCnpjAnterior_ = registro_.Texto("CGCCPFCLI");
    MostraPagina(kCliente);
    FichaCarregada = true;
    PAtribuiCampos();
    // Tells VoltarClick to leave the search without cancelling, which would otherwise run PCancela
    // on the record just loaded. VoltarClick resets it, so it holds for one call.
    voltarMantemLinhas_ = true;
    VoltarClick();
    if (Modo == "E") PExecutaOpcao();
    else if (Modo == "A") PAjustaBotoesNivel();
    PesqCliente->setEnabled(false);
    BtInc->setEnabled(false);
    btCancel->setEnabled(true);
}

// Serves both the clerk's return from the search, which cancels, and GridPesquisarDblClick, which
// keeps the record it has just loaded.
void TFFichaCadastral::VoltarClick() {
    EscondeBotoes();
    if (!voltarMantemLinhas_) {
        if (pesquisa_->RecordCount() > 0) RecarregarAposPesquisa = true;
        PCancela();
    }
    if (CamposHabilitados) PTrataCampos();
    PoePesqCliente(false);
    voltarMantemLinhas_ = false;
}

// Refused, failed, confirmed or with nothing selected, it ends the same way: operation cancelled,
// fields cleared and no record loaded. An error from the deletion is shown and does not leave this
// method.
void TFFichaCadastral::PExcluiFicha() {
    if (registro_.Vazia()) {
        plat::ShowMessage(plat::MsgKind::Information, "Não há cliente selecionado para exclusão.");
    } else if (plat::ConfirmDefaultNo("Confirma a exclusão?")) {
        try {
            dados_->Exclui(registro_);
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
    }
    PCancela();
    PLimpaCampos();
    FichaCarregada = false;
    PesqCliente->clear();
}

// The customer selection's filters: the lists opened at creation, the checks of the tab "Dados
// Cliente" and the selection query every mode runs. Every value typed by the user reaches the
// database as a bound parameter.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>

#include "core/campoutil.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/campomascarado.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/colunaspesquisa.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/filtrocl_comum.h"
#include "backoffice/selections/ui/filtrocl_dados.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using filtrocl::Texto;

namespace {

// The typed digits of a masked edit ("" when nothing was typed).
std::string Digitos(const plat::qt::MaskedEdit* e) { return plat::OnlyDigits(e->Texto()); }

// Returns the list already open. A failing statement throws from here, and the caller decides what
// a missing table means.
std::unique_ptr<plat::db::TSimpleDataSet> AbreLista(plat::db::Connection& con, const std::string& sql) {
    auto ds = std::make_unique<plat::db::TSimpleDataSet>(con);
    ds->SetCommandText(sql);
    ds->Open();
    return ds;
}

// The statement must name its parameters P0, P1 and so on, in the order of the values. Its text is
// joined from table and column names chosen in the code, while the user's text comes in only
// through the values.
bool Existe(plat::db::Connection& con, const std::string& sql, const std::vector<std::string>& valores) {
    plat::db::Query q(con);
    q.SetSQL(sql);
    for (size_t i = 0; i < valores.size(); ++i) q.ParamByName("P" + std::to_string(i)).AsString(valores[i]);
    q.Open();
    return !q.Eof();
}

// "dd/mm" as a date of 2008 (a leap year, so 29/02 is a birthday too).
bool DataAniversario(const std::string& ddmm, TDateTime& data) {
    // Giving both ends of a period the same year also lets them be compared as plain dates.
    return plat::TryStrToDate(plat::Trim(ddmm) + "/2008", data);
}

// dd/mm/yyyy as the text Firebird reads in a dialect-1 date parameter.
TDateTime Data(const std::string& texto) { return plat::StrToDate(plat::Trim(texto)); }

}  // namespace

// ---- the lists -------------------------------------------------------------------------------------

TFFiltroCl::Dados::Dados(plat::db::Connection& c)
    : con(c), selecao(std::make_unique<plat::db::TSimpleDataSet>(c)),
      varcorel(std::make_unique<TTabelaVarCorel>(c, "FFILTROCL")) {}

// Each list and each single value is read under its own error handling, so one missing table does
// not keep the others from loading.
void TFFiltroCl::Dados::Abre() {
    // When the statement throws, the assignment has not taken place; the reset then makes sure the
    // pointer is null and not a list from before. Code that uses a list has to test it first.
    auto tenta = [this](std::unique_ptr<plat::db::TSimpleDataSet>& destino, const std::string& sql) {
        try {
            destino = AbreLista(con, sql);
        } catch (const std::exception&) {
            destino.reset();
        }
    };
    tenta(empresas, "Select * From Filiais Order By CodEmpresa");
    // A code can occur on several rows of this table, one per city, as the subquery in
    // PMontaSelecao shows. Grouping gives the lookup one line per code.
    tenta(pracas, "Select CodPraca, Min(Descricao) As Descricao From PracTra Group By CodPraca");
    tenta(estados, "Select * From Estados");
    tenta(cidades, "Select CodCidade, Cidade, Estado, Cidade || ' - ' || Estado As CidadeEstado From Cidades "
                   "Order By CodCidade");
    // Entering the city list with Enter puts it in the order of the city names.
    if (cidades) cidades->AddIndex(plat::IndexDef{"Cidades2", "CIDADE;CODCIDADE", "", ""});
    tenta(status, "Select * From ClasCli Order By CodClasCli");
    tenta(segmentos, "Select * From CadSegm Order By CodSegmento");
    tenta(vendedores, "Select CodVendedor, Nome From Vendend Order By Nome");
    tenta(transportadoras, "Select CodTranspt, Nome From Transpt Order By Nome");
    // The description column has one of two names, depending on the database. The alias below
    // gives the list the same field name in both cases.
    const std::string nomeRota = ExisteCampo(con, "ROTAS", "NOMEROTA") ? "NomeRota" : "Descricao";
    tenta(rotas, "Select CodRota, " + nomeRota + " As NomeRota From Rotas Order By " + nomeRota);
    tenta(formas, "Select " + formaCodigo + " As Codigo, " + formaDescricao + " As Descricao From ForPgto Order By " +
                      formaDescricao);
    // Without the column, a null of the same type takes its place, so the list has its Desativado
    // field in either case.
    const std::string desativado = ExisteCampo(con, "CONDPAG", "DESATIVADO") ? "Desativado" : "Cast(Null As Char(1))";
    tenta(prazos, "Select CodPrazo, Descricao, " + desativado + " As Desativado From CondPag Order By Descricao");
    // Tested beforehand, so on a database without the table the pointer stays null.
    // FValidaResponsavel and PMontaSelecao take that null as a sign to leave this filter out.
    if (ExisteTabela(con, "RESPONSAVELCLIENTE"))
        tenta(responsaveis, "Select CodResponsavel, Nome From ResponsavelCliente Order By Nome");
    try {
        plat::db::Query q(con);
        // The names are trimmed here because the filter compares the trimmed column with the
        // chosen name; blank ones are not offered.
        q.SetSQL("Select Distinct Trim(Departamento) As Departamento From ClienteContatos "
                 "Where Trim(Coalesce(Departamento, '')) <> '' Order By 1");
        for (q.Open(); !q.Eof(); q.Next()) departamentos.push_back(q.Fields(0).AsString());
    } catch (const std::exception&) {
    }
    try {
        plat::db::Query q(con);
        q.SetSQL("Select ClienteAV From ParaFat");
        q.Open();
        if (!q.Eof()) clienteAV = plat::Trim(q.Fields(0).AsString());
    } catch (const std::exception&) {
    }
    try {
        plat::db::Query q(con);
        q.SetSQL("Select CodClienteEmp From ParaCad");
        q.Open();
        if (!q.Eof()) codClienteEmp = plat::Trim(q.Fields(0).AsString());
    } catch (const std::exception&) {
    }
}

// ---- the checks ------------------------------------------------------------------------------------

void TFFiltroCl::FalhaCampo(QWidget* campo, const std::string& mensagem, bool limpa) {
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    // The page has to change before the test below: a field on a page that is not current counts
    // as invisible and would not receive the focus.
    PageControl1->setCurrentWidget(tsDadosCliente);
    if (limpa) {
        // The masked edit is tried first because it has its own way of being cleared; plain line
        // edits follow.
        if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(campo)) m->Clear();
        else if (auto* e = qobject_cast<QLineEdit*>(campo)) e->clear();
    }
    if (campo->isVisible() && campo->isEnabled()) campo->setFocus();
}

// The common check behind most code boxes: it completes the code, looks it up and keeps the list
// beside the box in step. Table and column are joined into the SQL, so callers must pass names
// fixed in the program and not typed text; the code itself is bound.
bool TFFiltroCl::ValidaCodigo(QLineEdit* codigo, plat::qt::LookupCombo* lista, int largura, const std::string& tabela,
                              const std::string& campo, const std::string& mensagem) {
    const std::string texto = Texto(codigo);
    // A blank box sets no filter, and a hidden one is left out of the query by PMontaSelecao too,
    // so neither is checked.
    if (texto.empty() || !codigo->isVisible()) return true;
    const std::string valor = StrZero(texto, largura);
    // The completed code is written back because PMontaSelecao reads the boxes again and binds
    // their text as it stands.
    codigo->setText(ToQString(valor));
    if (!Existe(con_, "Select 1 From " + tabela + " Where " + campo + " = :P0", {valor})) {
        // The list is emptied along with the box, so it does not go on showing an earlier choice.
        if (lista) lista->SetKeyValue(plat::Variant(std::string()));
        FalhaCampo(codigo, mensagem, true);
        return false;
    }
    if (lista) lista->SetKeyValue(plat::Variant(valor));
    return true;
}

bool TFFiltroCl::FValidaCodigoInicial() {
    // The code range applies only when the order is by code; in the other orders these boxes are
    // not looked up as customer codes.
    if (rgOrdem->ItemIndex() != 0) return true;
    const std::string texto = Texto(edtCodClienteInic);
    if (texto.empty()) {
        // An empty box left with Enter opens the customer search.
        if (ultimaTecla_ == Qt::Key_Return || ultimaTecla_ == Qt::Key_Enter) {
            // Leaving the search without a choice counts as not valid, without a message. A chosen
            // customer is accepted directly, with no further lookup.
            auto [codigo, nome] = PesquisaCliente()();
            if (codigo.empty()) return false;
            edtCodClienteInic->setText(ToQString(codigo));
            edtNomeClienteInic->setText(ToQString(nome));
        }
        return true;
    }
    const std::string valor = StrZero(texto, 8);
    edtCodClienteInic->setText(ToQString(valor));
    plat::db::Query q(con_);
    q.SetSQL("Select Cliente.Nome, Cidades.Cidade From Cliente Left Join Cidades On Cidades.CodCidade = "
             "Cliente.CodCidade Where Cliente.CodCliente = :P0");
    q.ParamByName("P0").AsString(valor);
    q.Open();
    if (q.Eof()) {
        FalhaCampo(edtCodClienteInic, "Código de cliente não cadastrado.", true);
        return false;
    }
    // The name beside the code is refreshed from the record, so it belongs to the code just
    // checked.
    edtNomeClienteInic->setText(ToQString(q.Fields(0).AsString()));
    return true;
}

bool TFFiltroCl::FValidaCodigoFinal() {
    if (rgOrdem->ItemIndex() != 0) return true;
    const std::string texto = Texto(edtCodClienteFim);
    if (texto.empty()) {
        if (ultimaTecla_ == Qt::Key_Return || ultimaTecla_ == Qt::Key_Enter) {
            // A customer picked in the search is not accepted at once: control falls through to
            // the lookup and the range test below.
            auto [codigo, nome] = PesquisaCliente()();
            if (codigo.empty()) return false;
            edtCodClienteFim->setText(ToQString(codigo));
            edtNomeClienteFim->setText(ToQString(nome));
        } else {
            return true;
        }
    }
    // Read from the box again, because the search may have filled it after texto was taken.
    const std::string valor = StrZero(Texto(edtCodClienteFim), 8);
    edtCodClienteFim->setText(ToQString(valor));
    plat::db::Query q(con_);
    q.SetSQL("Select Cliente.Nome, Cidades.Cidade From Cliente Left Join Cidades On Cidades.CodCidade = "
             "Cliente.CodCidade Where Cliente.CodCliente = :P0");
    q.ParamByName("P0").AsString(valor);
    q.Open();
    if (q.Eof()) {
        FalhaCampo(edtCodClienteFim, "Código de cliente não cadastrado.", true);
        return false;
    }
    edtNomeClienteFim->setText(ToQString(q.Fields(0).AsString()));
    const std::string inicial = Texto(edtCodClienteInic);
    double a = 0, b = 0;
    // The codes are compared as numbers, and only when the first box is filled and both texts
    // convert. From 00000010 to 00000009 is refused, since 9 is below 10; equal codes are accepted
    // and select one customer.
    if (!inicial.empty() && plat::TryStrToFloat(inicial, a) && plat::TryStrToFloat(valor, b) && b < a) {
        FalhaCampo(edtCodClienteFim, "Cliente final não pode ser menor que o inicial.", true);
        return false;
    }
    return true;
}

bool TFFiltroCl::FValidaPessoa() {
    // The letter is compared in upper case but not written back, which is why PMontaSelecao
    // converts it again.
    const std::string p = plat::UpperCase(Texto(Pessoa_FJ));
    if (p.empty() || p == "F" || p == "J") return true;
    FalhaCampo(Pessoa_FJ, "Tipo de pessoa inválido.", true);
    cbPessoa->setCurrentIndex(-1);
    return false;
}

bool TFFiltroCl::FValidaEmpresa() {
    // The number is the width to which the code is completed before the lookup, so it has to match
    // the way the table stores its codes. The same goes for the similar checks below.
    return ValidaCodigo(CodEmpresa, MostraEmpresa, 2, "Filiais", "CodEmpresa", "Empresa não cadastrada.");
}

bool TFFiltroCl::FValidaPraca() {
    return ValidaCodigo(CodPraca, MostraPraca, 4, "PracTra", "CodPraca", "Praça de trabalho não cadastrada.");
}

bool TFFiltroCl::FValidaEstado() {
    const std::string uf = plat::UpperCase(Texto(Estado));
    // The test is on enabled and not on visible: a box switched off keeps its text but is not
    // checked.
    if (uf.empty() || !Estado->isEnabled()) return true;
    Estado->setText(ToQString(uf));
    if (Existe(con_, "Select 1 From Estados Where Estado = :P0", {uf})) return true;
    FalhaCampo(Estado, "Estado não cadastrado.", true);
    return false;
}

bool TFFiltroCl::FValidaCidade() {
    const std::string texto = Texto(CodCidade);
    if (texto.empty() || !CodCidade->isEnabled()) return true;
    const std::string uf = plat::UpperCase(Texto(Estado));
    // The state is settled first, so a wrong state is reported as such and not as a city that was
    // not found.
    if (!uf.empty() && !FValidaEstado()) return false;
    const std::string valor = StrZero(texto, 5);
    CodCidade->setText(ToQString(valor));
    // With a state typed, the city must also belong to it: a code that exists, but in another
    // state, is refused. Without a state the code alone decides.
    const bool achou = uf.empty() ? Existe(con_, "Select 1 From Cidades Where CodCidade = :P0", {valor})
                                  : Existe(con_, "Select 1 From Cidades Where CodCidade = :P0 And Estado = :P1",
                                           {valor, uf});
    if (!achou) {
        MostraCidade->SetKeyValue(plat::Variant(std::string()));
        FalhaCampo(CodCidade, "Código da cidade não cadastrado.", true);
        return false;
    }
    MostraCidade->SetKeyValue(plat::Variant(valor));
    return true;
}

bool TFFiltroCl::FValidaStatus() {
    return ValidaCodigo(CodClasCli, MostraStatus, 3, "ClasCli", "CodClasCli", "Código de status não cadastrado.");
}

bool TFFiltroCl::FValidaSegmento() {
    return ValidaCodigo(CodSegmento, MostraSegmento, 3, "CadSegm", "CodSegmento", "Código de segmento não cadastrado.");
}

bool TFFiltroCl::FValidaVendedor() {
    return ValidaCodigo(CodVendedor, MostraVendedor, 4, "Vendend", "CodVendedor", "Código de vendedor não cadastrado.");
}

bool TFFiltroCl::FValidaTransportadora() {
    return ValidaCodigo(CodTranspt, MostraTransportadora, 4, "Transpt", "CodTranspt",
                        "Código de transportadora não cadastrado.");
}

bool TFFiltroCl::FValidaRota() {
    return ValidaCodigo(CodRota, MostraRota, 5, "Rotas", "CodRota", "Rota não cadastrada.");
}

bool TFFiltroCl::FValidaFormaPgto() {
    // The column name is the one the list was opened with, so box and list refer to the same
    // codes.
    return ValidaCodigo(CodFormaPgto, MostraFormaPgto, 2, "ForPgto", d_->formaCodigo,
                        "Forma de pagamento não cadastrada.");
}

bool TFFiltroCl::FValidaResponsavel() {
    // The null list stands for a database without this table, where the lookup itself would fail.
    if (!d_->responsaveis || !CodResponsavel->isVisible()) return true;
    return ValidaCodigo(CodResponsavel, MostraResponsavel, 4, "ResponsavelCliente", "CodResponsavel",
                        "Código do responsável não cadastrado.");
}

bool TFFiltroCl::FValidaPrazo() {
    const std::string texto = Texto(CodPrazo);
    if (texto.empty()) return true;
    const std::string valor = StrZero(texto, 3);
    CodPrazo->setText(ToQString(valor));
    // Has its own check because of this extra condition: a deactivated term is refused like an
    // unknown one. A null or blank mark is read as 'N', so such terms stay usable, and without the
    // column the condition is left out.
    const std::string desativado = ExisteCampo(con_, "CONDPAG", "DESATIVADO")
                                       ? " And Coalesce(Nullif(Trim(Desativado), ''), 'N') <> 'S'"
                                       : "";
    if (!Existe(con_, "Select 1 From CondPag Where CodPrazo = :P0" + desativado, {valor})) {
        MostraPrazo->SetKeyValue(plat::Variant(std::string()));
        FalhaCampo(CodPrazo, "Código do prazo não cadastrado ou desativado.", true);
        return false;
    }
    MostraPrazo->SetKeyValue(plat::Variant(valor));
    return true;
}

bool TFFiltroCl::FValidaAniversarioInicial() {
    if (Digitos(edtAniverInic).empty()) return true;
    TDateTime d;
    if (!DataAniversario(edtAniverInic->Texto(), d)) {
        FalhaCampo(edtAniverInic, "Data inválida.", true);
        return false;
    }
    // The recognised date is written back as day and month, so the later comparison and the query
    // start from one form.
    edtAniverInic->SetValue(plat::FormatDateTime("dd/mm", d));
    return true;
}

bool TFFiltroCl::FValidaAniversarioFinal() {
    if (Digitos(edtAniverFim).empty()) return true;
    TDateTime fim;
    if (!DataAniversario(edtAniverFim->Texto(), fim)) {
        FalhaCampo(edtAniverFim, "Data final inválida.", true);
        return false;
    }
    edtAniverFim->SetValue(plat::FormatDateTime("dd/mm", fim));
    TDateTime inicio;
    // Both dates carry the year 2008, so a period cannot run over the turn of the year: 20/12 to
    // 10/01 is refused because 10/01/2008 comes first. A blank or unreadable start is not
    // compared.
    if (!Digitos(edtAniverInic).empty() && DataAniversario(edtAniverInic->Texto(), inicio) &&
        fim.value < inicio.value) {
        FalhaCampo(edtAniverFim, "Data final não pode ser menor que a inicial.", true);
        return false;
    }
    return true;
}

bool TFFiltroCl::FValidaCobranca() {
    // Unticked, the dates are neither checked nor filled in, and PMontaSelecao does not read them.
    if (!chkCobrancaAberto->isChecked()) return true;
    // A blank start is the oldest date in use and a blank end the work date.
    if (Digitos(edtCobrancaInic).empty()) edtCobrancaInic->SetValue("01/01/1950");
    // The blanks are filled before the loop completes the dates, so afterwards both boxes hold a
    // date, which PMontaSelecao relies on when it converts them.
    if (Digitos(edtCobrancaFim).empty()) edtCobrancaFim->SetValue(DataTrabalhoTexto);
    for (plat::qt::MaskedEdit* e : {edtCobrancaInic, edtCobrancaFim})
        if (!CompletaDataCampo(e)) return false;
    return PeriodoDadosClienteValido(edtCobrancaInic, edtCobrancaFim, "Ini");
}

// Replaces what was typed by the completed date. The conversion reports a bad text by throwing,
// which is turned here into the message and a false result.
bool TFFiltroCl::CompletaDataCampo(plat::qt::MaskedEdit* campo) {
    try {
        campo->SetValue(CompletaData(campo->Texto()));
    } catch (const std::exception&) {
        FalhaCampo(campo, "Data inválida.", true);
        return false;
    }
    return true;
}

bool TFFiltroCl::PeriodoDadosClienteValido(plat::qt::MaskedEdit* inicial, plat::qt::MaskedEdit* final, const char* qual) {
    CampoMascarado ini(*inicial), fim(*final);
    if (ValidaPeriodo(ini, fim, "Data inicial", false, qual, "Data final")) return true;
    // The fields sit on this page, so it is brought to the front for the user to correct the
    // period.
    PageControl1->setCurrentWidget(tsDadosCliente);
    return false;
}

bool TFFiltroCl::FValidaVendaInicial() {
    if (Digitos(edtVendaInic).empty()) return true;
    if (!CompletaDataCampo(edtVendaInic)) return false;
    // A start without an end runs up to the work date. The filled end is then what
    // FValidaVendaFinal finds when the checks run in order.
    if (Digitos(edtVendaFim).empty()) edtVendaFim->SetValue(DataTrabalhoTexto);
    return PeriodoDadosClienteValido(edtVendaInic, edtVendaFim, "Ini");
}

bool TFFiltroCl::FValidaVendaFinal() {
    if (Digitos(edtVendaFim).empty()) return true;
    if (!CompletaDataCampo(edtVendaFim)) return false;
    // An end without a start is accepted, but the query applies the sales filter only with both
    // dates filled.
    if (Digitos(edtVendaInic).empty()) return true;
    return PeriodoDadosClienteValido(edtVendaInic, edtVendaFim, "Fim");
}

bool TFFiltroCl::FValidaFiltros() {
    // "&Ok" is no Enter on a code box: no search opens from here.
    ultimaTecla_ = 0;
    using Checagem = bool (TFFiltroCl::*)();
    // The order carries meaning: the first code comes before the last one that is compared with
    // it, the state before the city that depends on it, and the start of the sales period before
    // its end, which it may fill in.
    static const Checagem ordem[] = {
        &TFFiltroCl::FValidaCodigoInicial,      &TFFiltroCl::FValidaCodigoFinal,     &TFFiltroCl::FValidaPessoa,
        &TFFiltroCl::FValidaEmpresa,            &TFFiltroCl::FValidaPraca,           &TFFiltroCl::FValidaEstado,
        &TFFiltroCl::FValidaCidade,             &TFFiltroCl::FValidaStatus,          &TFFiltroCl::FValidaFormaPgto,
        &TFFiltroCl::FValidaVendedor,           &TFFiltroCl::FValidaTransportadora,  &TFFiltroCl::FValidaResponsavel,
        &TFFiltroCl::FValidaPrazo,              &TFFiltroCl::FValidaSegmento,        &TFFiltroCl::FValidaRota,
        &TFFiltroCl::FValidaAniversarioInicial, &TFFiltroCl::FValidaAniversarioFinal, &TFFiltroCl::FValidaCobranca,
        &TFFiltroCl::FValidaVendaInicial,       &TFFiltroCl::FValidaVendaFinal};
    // Stops at the first failure, so the user gets one message and the focus stays on that field.
    for (Checagem c : ordem)
        if (!(this->*c)()) return false;
    return true;
}

// ---- contacts --------------------------------------------------------------------------------------

bool TFFiltroCl::FConsultaUsaContatos() {
    // The contacts count as used when the column set-up stored for this screen has at least one
    // contact column that is selected or standard. This decides whether the listing joins the
    // contacts table.
    return Existe(con_,
                  "Select 1 From VarCorel Where Upper(Tabela) = 'CLIENTECONTATOS' And Upper(NomeForm) = :P0 "
                  "And (Selecionado = 'S' Or Padrao = 'S')",
                  {"FFILTROCL"});
}

bool TFFiltroCl::FEtiquetaUsaContatos(const std::string& codigo) {
    // Without a layout code there is no command to look into.
    if (plat::Trim(codigo).empty()) return false;
    plat::db::Query q(con_);
    q.SetSQL("Select Comando From ConfigEtiqueta Where CodEtiq = :P0 And Tabela = 'C'");
    q.ParamByName("P0").AsString(StrZero(codigo, 3));
    q.Open();
    // Decided by the table's name occurring in the stored command, in whatever case it is written.
    // An unknown layout counts as not using contacts.
    return !q.Eof() && plat::UpperCase(q.Fields(0).AsString()).find("CLIENTECONTATOS") != std::string::npos;
}

// ---- the birthday test of the outputs --------------------------------------------------------------

bool TFFiltroCl::FAniversarioNoPeriodo(const std::string& nascimento, const std::string& inicio,
                                       const std::string& fim) {
    // Turns a date into month and day so that plain text comparison follows the calendar: 25/12
    // and 25/12/1980 both become 1225, since digits after the fourth are ignored. Fewer than four
    // digits give an empty text, which stands for no bound.
    auto mmdd = [](const std::string& ddmm) {
        const std::string d = plat::OnlyDigits(ddmm);
        return d.size() >= 4 ? d.substr(2, 2) + d.substr(0, 2) : std::string();
    };
    const std::string ini = mmdd(inicio), end = mmdd(fim);
    // Without bounds everyone passes, even a customer without a birth date; with at least one
    // bound, a missing date fails below.
    if (ini.empty() && end.empty()) return true;
    const std::string n = mmdd(nascimento);
    if (n.empty()) return false;
    // Both ends belong to the period. For 10/05 to 20/05 the bounds are 0510 and 0520, so a birth
    // on 20/05/1975, which gives 0520, is kept.
    if (!ini.empty() && n < ini) return false;
    if (!end.empty() && n > end) return false;
    return true;
}

// ---- the selection query ---------------------------------------------------------------------------

void TFFiltroCl::PMontaSelecao() {
    plat::db::TSimpleDataSet& q = *d_->selecao;
    // Closed first, because the statement of the previous run is replaced below.
    q.Close();
    struct TParametro {
        std::string nome;
        std::string texto;
        bool data = false;
    };
    // Values are collected while the statement grows and bound at the end, since the parameters
    // can be filled only once the complete text has been set. A condition and its parameter must
    // therefore be added together.
    std::vector<TParametro> params;
    auto param = [&params](const std::string& nome, const std::string& valor, bool data = false) {
        params.push_back({nome, valor, data});
    };

    // The contact columns belong to the listing only. In the other modes the layout's command
    // tells whether contacts matter, so the two flags are never true together.
    const bool contatos = tag_ == mdListagem && FConsultaUsaContatos();
    const std::string departamento = plat::Trim(FromQString(cbDepartamento->currentText()));
    const bool etiquetaContatos = tag_ != mdListagem && FEtiquetaUsaContatos(Texto(edtCodEtiqueta));
    std::string sql = "Select Cliente.*, ";
    if (contatos) {
        const std::string nome = ExisteCampo(con_, "CLIENTECONTATOS", "CONTATO")
                                     ? "Coalesce(ClienteContatos.Contato, ClienteContatos.Nome, '')"
                                     : "Coalesce(ClienteContatos.Nome, '')";
        sql += nome + " As ClienteContato, Coalesce(ClienteContatos.Departamento, '') As DeptoContato, "
               "Coalesce(ClienteContatos.Telefone, '') As TelContato, Coalesce(ClienteContatos.Email, '') As "
               "EmailContato, Coalesce(ClienteContatos.Fax, '') As FaxContato, ClienteContatos.Sequencia As "
               "CodClienteContatos, ClienteContatos.EnviarEmailNfe, ClienteContatos.EnviarEmailOrcamento, "
               "ClienteContatos.EnviarEmailPdv, ";
    } else {
        // Gives the customer's own address under the name the contact branch uses, so readers find
        // EmailContato in either case.
        sql += "Cliente.Email As EmailContato, ";
    }
    // Day and month are selected under their own names because the birthday order at the end sorts
    // by them.
    sql += "Extract(Day From Cliente.Dt_Nascimento) As Dia, Extract(Month From Cliente.Dt_Nascimento) As Mes, "
           "Cidades.Cidade, CadSegm.Descricao As DESCRICAO, ClasCli.Descricao As DClasCli, OperadorasCel.Nome As "
           "DOperadorasCel From Cliente "
           "Left Join Cidades On Cidades.CodCidade = Cliente.CodCidade "
           "Left Join ClasCli On ClasCli.CodClasCli = Cliente.CodClasCli "
           "Left Join CadSegm On CadSegm.CodSegmento = Cliente.CodSegmento "
           "Left Join OperadorasCel On OperadorasCel.CodOpCel = Cliente.CodOpCel ";
    // The join returns one row per contact, so a customer with three contacts appears three times.
    // In the listing this is wanted; for labels the join is made only when a department has to be
    // tested. As a left join, it keeps customers without contacts.
    if (contatos || (etiquetaContatos && !departamento.empty()))
        sql += "Left Join ClienteContatos On ClienteContatos.CodCliente = Cliente.CodCliente ";
    // A condition that is true for each row lets the filters below start with And, whichever of
    // them comes first.
    sql += " Where 1 = 1 ";

    // Birthdays of the year 2008, both masks filled.
    if (!Digitos(edtAniverInic).empty() && !Digitos(edtAniverFim).empty()) {
        // The customer's day and month are put into 2008, as are the two bounds, so only the place
        // in the year counts. A birth on 29/02 becomes 29.2.2008, which exists because 2008 is a
        // leap year. A customer without a birth date gives null and drops out.
        sql += "And (Cast(Extract(Day From Cliente.Dt_Nascimento) || '.' || Extract(Month From Cliente.Dt_Nascimento) "
               "|| '.2008' As Date) Between :PAniverInic And :PAniverFim) ";
        param("PAniverInic", plat::Trim(edtAniverInic->Texto()) + "/2008", true);
        param("PAniverFim", plat::Trim(edtAniverFim->Texto()) + "/2008", true);
    }
    // The range.
    const int ordem = rgOrdem->ItemIndex();
    // Also taken when no order is selected, where the index is -1.
    if (ordem <= 0) {
        // The defaults are written into the boxes, so the user sees the range that was really
        // used. As text of eight digits they enclose the completed codes.
        if (Texto(edtCodClienteInic).empty()) edtCodClienteInic->setText("00000000");
        if (Texto(edtCodClienteFim).empty()) edtCodClienteFim->setText("99999999");
        sql += "And (Cliente.CodCliente Between :PCodClienteInic And :PCodClienteFim) ";
        param("PCodClienteInic", Texto(edtCodClienteInic));
        param("PCodClienteFim", Texto(edtCodClienteFim));
    } else {
        std::string a = Texto(edtNomeClienteInic), b = Texto(edtNomeClienteFim);
        // When either name box is blank, both bounds come from the code boxes instead, so the two
        // pairs are not mixed.
        if (a.empty() || b.empty()) {
            a = Texto(edtCodClienteInic);
            b = Texto(edtCodClienteFim);
        }
        if (!a.empty() && !b.empty()) {
            // The names are compared upper-cased, as typed into the boxes, whatever case another
            // writer stored them in (a name chosen in the customer search comes as stored).
            static const std::string campos[] = {"", NomeMaiusculo("Cliente.Nome"), "Cliente.Endereco",
                                                 NomeMaiusculo("Cliente.NomeFantasia"), "Cidades.Cidade"};
            // Index 0 is only a filler, as the order by code was handled above; the upper limit
            // keeps a higher index inside the array.
            const int campo = std::min(ordem, 4);
            sql += "And (" + campos[campo] + " Between :PCodClienteInic And :PCodClienteFim) ";
            // Only these two columns are converted to upper case in the statement, so only their
            // bounds are converted; the other columns are compared as typed.
            if (campo == 1 || campo == 3) {
                a = plat::AnsiUpperCase(a);
                b = plat::AnsiUpperCase(b);
            }
            // Bounds given the wrong way round are exchanged, since Between with a higher first
            // value would find nothing.
            if (b < a) std::swap(a, b);
            param("PCodClienteInic", a);
            // The high characters lengthen the end so that longer texts beginning with it still
            // fall inside. From ANA to BIA, BIANCA would otherwise sort after BIA and be left out.
            param("PCodClienteFim", b + std::string(3, '\xFF'));
        }
    }
    // Product groups.
    if (!ListaGrupos.empty()) {
        sql += "And (";
        for (size_t i = 0; i < ListaGrupos.size(); ++i) {
            // The same codes are joined by Or when one group is enough and by And when the
            // customer must have them all. The brackets keep the Or from reaching the other
            // filters.
            if (i) sql += rbUmGrupo->isChecked() ? " Or " : " And ";
            sql += "Cliente.GruposProduto Like :PGrupo" + std::to_string(i);
            // The numbering ties each value to its place in the statement: two groups give PGrupo0
            // and PGrupo1.
            param("PGrupo" + std::to_string(i), "%" + ListaGrupos[i] + "%");
        }
        sql += ") ";
    }
    // The status picker's list: quoted codes, each bound.
    if (!plat::Trim(StatusSelecionados).empty()) {
        std::vector<std::string> codigos;
        std::string atual;
        bool dentro = false;
        // Collects what stands between quotes and skips the rest. The text '001','005' gives 001
        // and 005: the first quote opens, the second stores 001 and closes, and the comma is
        // passed over because it lies outside.
        for (char c : StatusSelecionados) {
            if (c == '\'') {
                if (dentro) codigos.push_back(atual);
                atual.clear();
                dentro = !dentro;
            } else if (dentro) {
                atual += c;
            }
        }
        // Without a quoted code the condition is left out, because an empty In list is not valid
        // SQL.
        if (!codigos.empty()) {
            sql += "And (Cliente.CodClasCli In ( ";
            for (size_t i = 0; i < codigos.size(); ++i) {
                sql += (i ? ", :PStatus" : ":PStatus") + std::to_string(i);
                param("PStatus" + std::to_string(i), codigos[i]);
            }
            sql += ")) ";
        }
    }
    if (!Texto(Pessoa_FJ).empty()) {
        sql += "And (Cliente.Pessoa_FJ = :PTipoPessoa) ";
        param("PTipoPessoa", plat::UpperCase(Texto(Pessoa_FJ)));
    }
    if (!Texto(CodPraca).empty()) {
        // An area code stands for its cities, so it replaces the state and city filters: both are
        // ignored while it is filled.
        sql += "And (Cliente.CodCidade In (Select Pt.CodCidade From PracTra Pt Where Pt.CodPraca = :CodPraca)) ";
        param("CodPraca", Texto(CodPraca));
    } else {
        if (!Texto(Estado).empty()) {
            sql += "And (Cliente.Estado = :PEstado) ";
            param("PEstado", plat::UpperCase(Texto(Estado)));
        }
        if (!Texto(CodCidade).empty()) {
            sql += "And (Cliente.CodCidade = :PCodCidade) ";
            param("PCodCidade", Texto(CodCidade));
        }
    }
    // Adds a condition only for a box that is filled and visible. A hidden one may still hold
    // text, but ValidaCodigo did not check it, so it must not narrow the result.
    auto simples = [&](QLineEdit* campo, const char* condicao, const char* nome) {
        if (Texto(campo).empty() || !campo->isVisible()) return;
        sql += condicao;
        param(nome, Texto(campo));
    };
    simples(CodClasCli, "And (Cliente.CodClasCli = :PCodClasCli) ", "PCodClasCli");
    simples(CodSegmento, "And (Cliente.CodSegmento = :PCodSegmento) ", "PCodSegmento");
    simples(CodVendedor, "And (Cliente.CodVendEnd1 = :PCodVendedor) ", "PCodVendedor");
    if (!Texto(Bairro).empty()) {
        sql += "And (Cliente.Bairro = :PBairro) ";
        param("PBairro", plat::UpperCase(Texto(Bairro)));
    }
    simples(CodTranspt, "And (Cliente.CodTranspt = :PCodTranspt) ", "PCodTranspt");
    // Tied to the list for the same reason as its check: a null list means the database has no
    // such table.
    if (d_->responsaveis) simples(CodResponsavel, "And (Cliente.CodResponsavel = :PCodResponsavel) ", "PCodResponsavel");
    if (!Texto(CodEmpresa).empty() && CodEmpresa->isVisible()) {
        // The company is recognised by the beginning of the customer code: 02 keeps the codes that
        // start with 02.
        sql += "And (Cliente.CodCliente Like :PCodEmpresa) ";
        param("PCodEmpresa", Texto(CodEmpresa) + "%");
    }
    simples(CodRota, "And (Cliente.CodRota = :PCodRota) ", "PCodRota");
    if (chkCobrancaAberto->isChecked()) {
        // Exists is used instead of a join so that a customer with several open documents still
        // appears once. FValidaCobranca must have run before, because a blank date could not be
        // converted below.
        sql += "And Exists (Select 1 From DocuRec Where DocuRec.CodCliente = Cliente.CodCliente And DocuRec.Situacao "
               "In ('1', '3', '5') And DocuRec.Dt_Vencimento Between :PCobInic And :PCobFim) ";
        param("PCobInic", edtCobrancaInic->Texto(), true);
        param("PCobFim", edtCobrancaFim->Texto(), true);
    }
    if (!Digitos(edtVendaInic).empty() && !Digitos(edtVendaFim).empty()) {
        // Again Exists, for one row per customer. The last condition is on the joined table, so an
        // order whose operation is not found does not count as a sale.
        sql += "And Exists (Select 1 From PedidoC Left Join CdOperC On CdOperC.CodOper = PedidoC.CodOper Where "
               "PedidoC.CodCliente = Cliente.CodCliente And PedidoC.TipoPedido In ('51', '55', '56', '65') And "
               "PedidoC.DataFatura Between :PVendaInic And :PVendaFim And CdOperC.MapaVenda = 'S') ";
        param("PVendaInic", edtVendaInic->Texto(), true);
        param("PVendaFim", edtVendaFim->Texto(), true);
    }
    // A null mark counts as not blocked, so it is tested explicitly: comparing null with 'S' is
    // neither true nor false, and those customers would be missing from the second choice. Other
    // choices add no condition.
    switch (rgBloqueados->ItemIndex()) {
    case 0: sql += " And ((Cliente.CliBloqueado Is Not Null) And (Cliente.CliBloqueado =  'S')) "; break;
    case 1: sql += " And ((Cliente.CliBloqueado Is Null)     Or  (Cliente.CliBloqueado <> 'S')) "; break;
    default: break;
    }
    // The reverse of the block above: here a null counts as active.
    switch (rgAtivos->ItemIndex()) {
    case 0: sql += " And ((Cliente.Ativo Is Null)     Or  (Cliente.Ativo =  'S')) "; break;
    case 1: sql += " And ((Cliente.Ativo Is Not Null) And (Cliente.Ativo <> 'S')) "; break;
    default: break;
    }
    if (!Texto(CodFormaPgto).empty()) {
        sql += "And (Cliente.FormaPgtoLiberado Like :PFormaPgto) ";
        // The quotes are part of the searched text because the column holds a list of quoted
        // codes. They make the whole code match, so 01 is not found inside '101'.
        param("PFormaPgto", "%'" + Texto(CodFormaPgto) + "'%");
    }
    if (!Texto(CodPrazo).empty()) {
        // The released terms when the customer's list holds the code, else its own term.
        sql += "And ((Cliente.PrazoPgtoLiberado Like :PPrazo) Or ((Coalesce(Cliente.PrazoPgtoLiberado, '') Not Like "
               ":PPrazoAusente) And (Cliente.CodPrazo Like :PPrazoProprio))) ";
        param("PPrazo", "%'" + Texto(CodPrazo) + "'%");
        // The same value is bound a second time under its own name for the Not Like part, since
        // each parameter here is filled by name once.
        param("PPrazoAusente", "%'" + Texto(CodPrazo) + "'%");
        param("PPrazoProprio", "%" + Texto(CodPrazo) + "%");
    }
    // The condition names the contacts table, so it may be added only where the join above was
    // made; these cases have to stay in step with that test.
    if (!departamento.empty() && ((tag_ == mdListagem && contatos) || (tag_ == mdEtiquetas && etiquetaContatos))) {
        sql += " And ( trim(clienteContatos.departamento) = :PDepartamento ) ";
        param("PDepartamento", departamento);
    }
    // The Or is evaluated before the question mark: the chosen print order counts when its group
    // is visible or the mode is not the search. In the search with the group hidden, the result
    // follows the field of the range.
    switch (rgOrdemImpressao->isVisible() || tag_ != mdPesquisa ? rgOrdemImpressao->ItemIndex() : 0) {
    case 1: sql += "Order By Mes, Dia"; break;
    case 2: sql += "Order By Cliente.Cep"; break;
    default: {
        static const char* ordens[] = {"Order By Cliente.CodCliente", "Order By Cliente.Nome",
                                       "Order By CLiente.Endereco", "Order By Cliente.NomeFantasia",
                                       "Order By Cidades.Cidade"};
        // The texts stand in the order of the range's choices, so the index serves both. The clamp
        // turns -1, no choice, into the order by code.
        sql += ordens[std::clamp(ordem, 0, 4)];
        break;
    }
    }
    q.SetCommandText(sql);
    // Dates are bound as dates and the rest as text. A date text that cannot be read throws here,
    // before the query is opened.
    for (const TParametro& p : params) {
        if (p.data) q.ParamByName(p.nome).AsDate(Data(p.texto));
        else q.ParamByName(p.nome).AsString(p.texto);
    }
    q.Open();
    const int n = FContaRegistros();
    // The bar is set up for the caller's pass over the records; the count also leaves the query on
    // its first record.
    ProgressBar1->setRange(0, std::max(n, 0));
    ProgressBar1->setValue(0);
}

int TFFiltroCl::FContaRegistros() {
    plat::db::TSimpleDataSet& q = *d_->selecao;
    // A query that is not open has nothing to count and must not be moved.
    if (!q.Active()) return 0;
    const int n = q.RecordCount();
    q.First();
    return n;
}

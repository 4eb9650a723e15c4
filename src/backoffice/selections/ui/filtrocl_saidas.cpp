// What the customer selection makes of the selected customers in its search and listing modes:
// the consultation grid (with the first and last sale dates written back to CLIENTE), the text
// listing "Tabulado", the report forms "Total" and "Parcial", and the spreadsheet.
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "core/ui/menuprin.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/editmask.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/selections/ui/colunasconsulta.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/filtrocl_dados.h"
#include "backoffice/selections/ui/frmclie.h"
#include "backoffice/selections/ui/planilhaxlsx.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// The key a related row is found by, and the customer's field that holds it.
struct TRelacao {
    // The key column in the related table. LeRelacionada puts it first in its select list, so
    // index 0 of the loaded rows is the key.
    const char* chave;
    // The field of the selection that holds the key. The two names can differ: CONTACT is matched
    // by its CONTAREDU against the customer's CTCTBRED.
    const char* campoCliente;
};

// A table named here is read apart from the selection and joined in memory by key. CLIENTE and
// CLIENTECONTATOS are left out because their columns come with the selection rows. Callers look up
// with trimmed, upper-case names, so new entries must be upper case too.
const std::map<std::string, TRelacao>& Relacoes() {
    static const std::map<std::string, TRelacao> r{
        {"CADSEGM", {"CODSEGMENTO", "CODSEGMENTO"}}, {"CLASCLI", {"CODCLASCLI", "CODCLASCLI"}},
        {"CIDADES", {"CODCIDADE", "CODCIDADE"}},     {"CONTACT", {"CONTAREDU", "CTCTBRED"}},
        {"TRANSPT", {"CODTRANSPT", "CODTRANSPT"}},   {"VENDEND", {"CODVENDEDOR", "CODVENDEND1"}},
        {"CONDPAG", {"CODPRAZO", "CODPRAZO"}},       {"OPERADORASCEL", {"CODOPCEL", "CODOPCEL"}}};
    return r;
}

// Contact columns come from the selection query under these names.
const std::map<std::string, std::string>& AliasContatos() {
    // CONTATO and NOME both lead to CLIENTECONTATO. A name that is not in this map is not an
    // error: MontaPlano then looks for the field under its own name.
    static const std::map<std::string, std::string> a{
        {"CONTATO", "CLIENTECONTATO"},       {"NOME", "CLIENTECONTATO"},
        {"DEPARTAMENTO", "DEPTOCONTATO"},
        {"EMAIL", "EMAILCONTATO"},           {"FAX", "FAXCONTATO"},
        {"TELEFONE", "TELCONTATO"},          {"ENVIAREMAILNFE", "ENVIAREMAILNFE"},
        {"ENVIAREMAILORCAMENTO", "ENVIAREMAILORCAMENTO"}, {"ENVIAREMAILPDV", "ENVIAREMAILPDV"}};
    return a;
}

// Turns a field into the text of a grid cell. Null and unhandled types give an empty string.
// Integers give text just when inteirosComoTexto is true: contact and related columns ask for
// that, while CLIENTE columns pass false and get an empty cell for an integer field.
std::string ValorCampo(plat::RowField f, bool inteirosComoTexto) {
    if (f.IsNull()) return "";
    switch (f.DataType()) {
    case plat::FieldType::String: return f.AsString();
    case plat::FieldType::Float: return plat::FloatToStr(f.AsFloat());
    case plat::FieldType::DateTime: return plat::FormatDateTime("dd/mm/yyyy", f.AsDateTime());
    case plat::FieldType::Integer:
    case plat::FieldType::LargeInt:
    case plat::FieldType::AutoInc: return inteirosComoTexto ? std::to_string(f.AsLargeInt()) : std::string();
    default: return "";
    }
}

// Brings a key to one written form, so that the value in the selection and the value in the
// related table compare equal as text. Both sides must pass through here. For CONTACT "00123" and
// "123" both become "123"; for the other tables only the blanks around the value go.
std::string ChaveTexto(const std::string& tabela, const std::string& valor) {
    const std::string t = plat::Trim(valor);
    if (tabela != "CONTACT") return t;
    // The account is found by its reduced code as a number.
    try {
        size_t pos = 0;
        const long long n = std::stoll(t, &pos);
        // The whole text must be a number: "12A" stops at position 2 of 3 and gives an empty key,
        // which callers treat as no link.
        return pos == t.size() ? std::to_string(n) : std::string();
    } catch (...) {
        // std::stoll throws on empty text, on text without digits and on overflow; all three end
        // as an empty key.
        return "";
    }
}

// Declared ahead because PCarregaGrade and PCarregaLinha call it before its body, which stands in
// the reopened anonymous namespace further down.
void MontaPlano(TFFiltroCl::Dados& d, const TGradeConsulta& g, plat::RowSet& q);

// The columns of a table as the catalogue has them (upper case): only those reach the statement.
std::unordered_set<std::string> ColunasDaTabela(plat::db::Connection& con, const std::string& tabela) {
    std::unordered_set<std::string> colunas;
    plat::db::Query q(con);
    q.SetSQL("Select Trim(RDB$FIELD_NAME) From RDB$RELATION_FIELDS Where RDB$RELATION_NAME = :TABELA");
    q.ParamByName("TABELA").AsString(tabela);
    // The catalogue names are trimmed and upper-cased to match the form in which the configured
    // columns are compared. An unknown table gives an empty set, which makes LeRelacionada return
    // before it builds a statement.
    for (q.Open(); !q.Eof(); q.Next()) colunas.insert(plat::UpperCase(plat::Trim(q.Fields(0).AsString())));
    return colunas;
}

// The rows of a related table that the selected customers point to, with the key and the columns
// the grid shows: not the whole table. The keys go as parameters, a few hundred a statement.
void LeRelacionada(plat::db::Connection& con, plat::RowSet& selecao, const std::string& tabela,
                   const TRelacao& relacao, const TGradeConsulta& grade, TTabelaRelacionada& t) {
    // Column names cannot be bound as parameters and are joined into the statement text, so each
    // is checked against the catalogue first. Without the key column there is nothing to join by,
    // and t stays empty.
    const auto existentes = ColunasDaTabela(con, tabela);
    if (!existentes.count(relacao.chave)) return;
    // The key goes first because the index at the end of this method reads it as field 0. Columns
    // are then added once each, even if the grid shows the same one twice or shows the key itself.
    std::vector<std::string> colunas{relacao.chave};
    for (const TColunaConsulta& c : grade.colunas) {
        const std::string campo = plat::UpperCase(plat::Trim(c.campo));
        if (plat::UpperCase(plat::Trim(c.tabela)) != tabela || !existentes.count(campo)) continue;
        if (std::find(colunas.begin(), colunas.end(), campo) == colunas.end()) colunas.push_back(campo);
    }
    std::vector<std::string> chaves;
    {
        // Many customers share a segment, a city or a seller, so each key is asked for once. The
        // order of first appearance is kept in chaves.
        std::unordered_set<std::string> vistas;
        const int campo = selecao.FieldIndex(relacao.campoCliente);
        if (campo < 0) return;
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            const std::string chave = ChaveTexto(tabela, selecao.Fields(campo).AsString());
            if (!chave.empty() && vistas.insert(chave).second) chaves.push_back(chave);
        }
        // The scan moved the cursor of the caller's selection; it is put back on the first row.
        selecao.First();
    }
    if (chaves.empty()) return;
    std::string lista;
    for (const std::string& c : colunas) lista += (lista.empty() ? "" : ", ") + c;
    // With 1200 distinct keys there are three statements, of 500, 500 and 200 keys. The parameter
    // names start again at K0 in each, hence the subtraction of inicio below.
    constexpr size_t kPorVez = 500;
    plat::RowSet parte;
    for (size_t inicio = 0; inicio < chaves.size(); inicio += kPorVez) {
        const size_t fim = std::min(chaves.size(), inicio + kPorVez);
        std::string marcas;
        for (size_t i = inicio; i < fim; ++i) marcas += (i == inicio ? ":K" : ", :K") + std::to_string(i - inicio);
        plat::db::Query q(con);
        q.SetSQL("Select " + lista + " From " + tabela + " Where " + relacao.chave + " In (" + marcas + ")");
        for (size_t i = inicio; i < fim; ++i) q.ParamByName("K" + std::to_string(i - inicio)).AsString(chaves[i]);
        q.Open();
        // The first batch loads straight into t.linhas and so gives it its columns. Later batches
        // go through parte and are appended field by field, which works by index because each
        // statement has the same select list.
        plat::RowSet& destino = inicio == 0 ? t.linhas : parte;
        destino.LoadFromQuery(q);
        if (inicio == 0) continue;
        for (parte.First(); !parte.Eof(); parte.Next()) {
            t.linhas.Append();
            for (int f = 0; f < parte.FieldCount(); ++f) t.linhas.Fields(f).Value(parte.Fields(f).AsVariant());
            t.linhas.Post();
        }
    }
    // porChave holds record numbers counted from 1, as PCarregaLinha later hands them to SetRecNo.
    // Rows must not be added, removed or reordered after this loop, or the numbers point to other
    // rows.
    int n = 1;
    for (t.linhas.First(); !t.linhas.Eof(); t.linhas.Next(), ++n) {
        const std::string chave = ChaveTexto(tabela, t.linhas.Fields(0).AsString());
        // emplace keeps the first entry, so if a key occurs twice the first row read is the one
        // shown.
        if (!chave.empty()) t.porChave.emplace(chave, n);
    }
}

}  // namespace

// ---- search and listing runs ---------------------------------------------------------------------

void TFFiltroCl::PConsulta() {
    // A marker left by an earlier clearing must not stop this run.
    MarcaCancela.clear();
    PMontaSelecao();
    PCarregaGrade();
    // A cancelled run with the selection closed has nothing to show. If the selection is still
    // open after Esc, the rows loaded up to then are displayed.
    if (MarcaCancela == "Exit" && !d_->selecao->Active()) return;
    MostraGradeConsulta(GradeVendas, GridVendas, nullptr, nullptr);
    GridVendas->setGeometry(0, 0, 521, 289);
    GridVendas->show();
    gbGrupos->hide();
    gbSelecao->hide();
    rgOrdem->hide();
    // After the grid is shown the filter groups are hidden, so Ok is turned off along with them.
    BtOk->setEnabled(false);
}

void TFFiltroCl::PListagem() {
    // The run writes the whole range into empty code boxes for its query; a listing the printer
    // refused leaves the selection as the clerk left it, so Ok prints it again at once.
    const QString inicial = edtCodClienteInic->text(), final = edtCodClienteFim->text();
    // On failure the code boxes, the grid, the progress bar and the status line go back to a
    // neutral state, and the exception is passed on so the caller can still report it. PLimpaTela
    // is not called on this path, which is what keeps the other filters.
    try {
        PListagemDaSelecao();
    } catch (...) {
        edtCodClienteInic->setText(inicial);
        edtCodClienteFim->setText(final);
        GradeVendas = TGradeConsulta{};
        ResetaProgresso();
        SetStatus("");
        throw;
    }
}

// Runs one listing from selection to output: build the selection, fill GradeVendas, then send it
// to one destination. The spreadsheet check box comes before the report choice, so rgRelatorio has
// no effect when it is ticked.
void TFFiltroCl::PListagemDaSelecao() {
    MarcaCancela.clear();
    PMontaSelecao();
    if (d_->selecao->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não foram encontrados dados para este relatório.");
        PLimpaTela();
        return;
    }
    PCarregaGrade();
    // Esc during loading ends the run before anything is printed or exported, and without clearing
    // the screen.
    if (MarcaCancela == "Exit") return;
    if (chkExcel->isChecked()) {
        PExportaExcel();
        PLimpaTela();
        return;
    }
    const int relatorio = rgRelatorio->ItemIndex();
    if (relatorio == PosTabulado) {
        PImprimeTabulado();
    } else if (relatorio == PosTotal || relatorio == PosParcial) {
        // The first call returns the stored function and the second runs it. An answer other than
        // "V" or "I" skips the report but still clears the screen below.
        const std::string escolha = PerguntaImpressao()();
        if (escolha == "V" || escolha == "I")
            ExecutaRelatorio()(*this, relatorio == PosTotal ? "Total" : "Parcial", escolha);
    }
    PLimpaTela();
    MarcaCancela.clear();
}

// Hands out a reference to one function object shared by the whole program, so assigning to it
// replaces how "Total" and "Parcial" are run. The default opens the matching form on the selection
// dataset itself; GradeVendas is not used by it.
std::function<void(TFFiltroCl&, const std::string&, const std::string&)>& TFFiltroCl::ExecutaRelatorio() {
    static std::function<void(TFFiltroCl&, const std::string&, const std::string&)> f =
        [](TFFiltroCl& tela, const std::string& relatorio, const std::string& escolha) {
            plat::db::TSimpleDataSet& q = tela.QrSelecao();
            const std::string total = "Total de registros ..: " + std::to_string(q.RecordCount());
            if (relatorio == "Total") {
                TFFrmClie frm(tela.Conexao(), q);
                frm.LbTotal = total;
                frm.Executa(escolha, &tela);
            } else {
                TFFrmRelParc frm(tela.Conexao(), q);
                frm.LbTotal = total;
                frm.Executa(escolha, &tela);
            }
        };
    return f;
}

// ---- the grid --------------------------------------------------------------------------------------

void TFFiltroCl::PCarregaGrade() {
    // Starts from empty results, since the counter, the flag and the grid outlive a run and
    // PImprimeTabulado reads them afterwards.
    RegistrosMantidos = 0;
    TesteAniversario = false;
    GradeVendas = TGradeConsulta{};
    if (!MontaColunasConsulta(GradeVendas, ColunasConfiguradas, *d_->varcorel)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não existem campos definidos para esta consulta.");
        return;
    }
    const size_t ncol = GradeVendas.colunas.size();
    // The grid starts with one blank row. PCarregaLinha fills the last row and then adds another
    // blank one, so the last row is the one waiting for data.
    GradeVendas.linhas.assign(1, std::vector<std::string>(ncol));

    // The related rows of the configured columns, each table read once.
    d_->relacionadas.clear();
    // The pass over PedidoC is made only if a sale date column is configured, as it groups the
    // orders of all customers.
    bool datasVenda = false;
    for (const TColunaConsulta& c : GradeVendas.colunas) {
        const std::string tabela = plat::UpperCase(plat::Trim(c.tabela));
        const std::string campo = plat::UpperCase(plat::Trim(c.campo));
        if (tabela == "CLIENTE" && (campo == "DT_PRIMVENDA" || campo == "DT_ULTVENDA")) datasVenda = true;
        auto rel = Relacoes().find(tabela);
        // Skips tables that are not joined by key and those already read for an earlier column;
        // LeRelacionada collects all columns of a table in one go.
        if (rel == Relacoes().end() || d_->relacionadas.count(tabela)) continue;
        auto t = std::make_unique<TTabelaRelacionada>();
        try {
            LeRelacionada(con_, *d_->selecao, tabela, rel->second, GradeVendas, *t);
        } catch (const std::exception&) {
            // A table missing in this database leaves its columns empty.
        }
        // The entry is stored even when reading failed, so a second column of the same table does
        // not try again. Its empty porChave then finds no key and the cells stay blank.
        d_->relacionadas.emplace(tabela, std::move(t));
    }
    // The first and last sale of every customer, in one pass over the orders.
    d_->datasVenda.clear();
    d_->datasVendaLidas = false;
    if (datasVenda) {
        plat::db::Query q(con_);
        q.SetSQL("Select CodCliente, Min(DataPedido), Max(DataPedido) From PedidoC Where CodCliente Is Not Null "
                 "Group By CodCliente");
        for (q.Open(); !q.Eof(); q.Next()) {
            std::pair<std::string, std::string> d;
            if (!q.Fields(1).IsNull()) d.first = plat::FormatDateTime("dd/mm/yyyy", q.Fields(1).AsDateTime());
            if (!q.Fields(2).IsNull()) d.second = plat::FormatDateTime("dd/mm/yyyy", q.Fields(2).AsDateTime());
            // The map key is trimmed because FPrimeiraVenda and FUltimaVenda search with the
            // trimmed code.
            d_->datasVenda.emplace(plat::Trim(q.Fields(0).AsString()), std::move(d));
        }
        // From here on a customer absent from the map means no dated orders, and the two lookup
        // methods no longer query order by customer.
        d_->datasVendaLidas = true;
    }

    // Must come after the related tables are loaded: the plan keeps plain pointers into
    // d_->relacionadas and field indexes of their rows.
    MontaPlano(*d_, GradeVendas, *d_->selecao);
    // A masked box with nothing typed can still return its separators. Text without a digit
    // therefore counts as no limit, and one filled box is enough to turn the birthday test on.
    const std::string inicio = plat::OnlyDigits(edtAniverInic->Texto()).empty() ? "" : edtAniverInic->Texto();
    const std::string fim = plat::OnlyDigits(edtAniverFim->Texto()).empty() ? "" : edtAniverFim->Texto();
    TesteAniversario = !inicio.empty() || !fim.empty();
    plat::db::TSimpleDataSet& q = *d_->selecao;
    const int nascimento = q.FieldIndex("DT_NASCIMENTO");
    processando_ = true;
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        try {
            bool toma = true;
            if (TesteAniversario) {
                // A customer without a birth date, or a selection without that field, is tested
                // with an empty date.
                const std::string data = nascimento >= 0 && !q.Fields(nascimento).IsNull()
                                             ? plat::FormatDateTime("dd/mm/yyyy", q.Fields(nascimento).AsDateTime())
                                             : std::string();
                toma = FAniversarioNoPeriodo(data, inicio, fim);
                // Counts the customers that pass the birthday test; PImprimeTabulado prints this
                // number as its total when the test was on.
                if (toma) ++RegistrosMantidos;
            }
            if (toma) PCarregaLinha();
        } catch (const std::exception&) {
            // A row that fails is passed over.
        }
        // The progress and Esc between rows (a few rows at a time: the screen answers just as well).
        if (++n % 16 == 0 || q.RecNo() == q.RecordCount()) {
            ProgressBar1->setValue(std::min(n, ProgressBar1->maximum()));
            SetStatus("Carregando dados");
            // Events are handled here, so the user's actions can set MarcaCancela or close the
            // selection in the middle of the loop. Both are checked right after, before q.Next()
            // touches the dataset again.
            ProcessaMensagens()();
            if (MarcaCancela == "Exit") break;
        }
        if (!q.Active()) break;
    }
    processando_ = false;
    // The plan goes first because its columns point into the related tables that are freed on the
    // next line.
    d_->plano.clear();
    d_->relacionadas.clear();
    // Cancelled and closed: the partial rows are dropped. Cancelled with the selection still open
    // goes on, and the rows loaded so far are finished like a full grid.
    if (MarcaCancela == "Exit" && !q.Active()) {
        GradeVendas = TGradeConsulta{};
        return;
    }
    SetStatus("");
    FinalizaColunasConsulta(GradeVendas);
    ColunasConfiguradas = false;
    ResetaProgresso();
}

namespace {

// The plan of every column for the rows of `q` (the selection).
void MontaPlano(TFFiltroCl::Dados& d, const TGradeConsulta& g, plat::RowSet& q) {
    // Resolves names to field indexes once per run, so that PCarregaLinha does no name search for
    // each cell. An index below zero means the field was not found; it is kept and dealt with when
    // a row is filled.
    d.plano.clear();
    d.campoCodCliente = q.FieldIndex("CODCLIENTE");
    d.campoOperadora = q.FieldIndex("DOPERADORASCEL");
    for (const TColunaConsulta& col : g.colunas) {
        TPlanoColuna p;
        p.tabela = plat::UpperCase(plat::Trim(col.tabela));
        p.nomeCampo = plat::UpperCase(plat::Trim(col.campo));
        p.totaliza = plat::Trim(col.totalCol) == "S";
        if (p.tabela == "CLIENTE") {
            if (p.nomeCampo == "DT_PRIMVENDA") p.tipo = TPlanoColuna::Tipo::PrimeiraVenda;
            else if (p.nomeCampo == "DT_ULTVENDA") p.tipo = TPlanoColuna::Tipo::UltimaVenda;
            else p.tipo = TPlanoColuna::Tipo::Cliente;
            p.campo = q.FieldIndex(p.nomeCampo);
            p.cgc = p.nomeCampo == "CGCCPF";
        } else if (p.tabela == "CLIENTECONTATOS") {
            p.tipo = TPlanoColuna::Tipo::Contato;
            auto a = AliasContatos().find(p.nomeCampo);
            // Contact fields have other names in the selection, so DEPARTAMENTO is sought as
            // DEPTOCONTATO.
            p.campo = q.FieldIndex(a != AliasContatos().end() ? a->second : p.nomeCampo);
        } else if (auto rel = Relacoes().find(p.tabela); rel != Relacoes().end()) {
            p.tipo = TPlanoColuna::Tipo::Relacionada;
            // For a joined column chave is the index in the selection and campo the index in the
            // related rows; the two must not be mixed up.
            p.chave = q.FieldIndex(rel->second.campoCliente);
            auto t = d.relacionadas.find(p.tabela);
            if (t != d.relacionadas.end()) {
                // A borrowed pointer: d.relacionadas owns the table, which must outlive the plan.
                p.relacionada = t->second.get();
                p.campo = p.relacionada->linhas.FieldIndex(p.nomeCampo);
            }
        }
        d.plano.push_back(std::move(p));
    }
}

}  // namespace

// Writes the current customer of the selection into the last row of the grid. The cursor is not
// moved here; PCarregaGrade does that. Sale date columns go through FPrimeiraVenda and
// FUltimaVenda, which also update CLIENTE.
void TFFiltroCl::PCarregaLinha() {
    plat::db::TSimpleDataSet& q = *d_->selecao;
    // The plan is rebuilt if it does not match the columns, for instance after it was cleared at
    // the end of a load.
    if (d_->plano.size() != GradeVendas.colunas.size()) MontaPlano(*d_, GradeVendas, q);
    if (GradeVendas.linhas.empty()) GradeVendas.linhas.emplace_back(GradeVendas.colunas.size());
    std::vector<std::string>& linha = GradeVendas.linhas.back();
    linha.resize(GradeVendas.colunas.size());
    const std::string codCliente = d_->campoCodCliente >= 0 ? plat::Trim(q.Fields(d_->campoCodCliente).AsString()) : "";
    auto campoFaltando = [](const std::string& nome) {
        return std::runtime_error("Field '" + nome + "' not found");
    };
    bool tratada = false;
    for (size_t i = 0; i < d_->plano.size(); ++i) {
        const TPlanoColuna& p = d_->plano[i];
        const TColunaConsulta& col = GradeVendas.colunas[i];
        std::string valor;
        // Each cell has its own guard: a failing one shows its message and stays blank while the
        // remaining columns are still filled.
        try {
            switch (p.tipo) {
            case TPlanoColuna::Tipo::PrimeiraVenda: valor = FPrimeiraVenda(codCliente); break;
            case TPlanoColuna::Tipo::UltimaVenda: valor = FUltimaVenda(codCliente); break;
            case TPlanoColuna::Tipo::Cliente: {
                if (p.campo < 0) throw campoFaltando(p.nomeCampo);
                plat::RowField f = q.Fields(p.campo);
                valor = ValorCampo(f, false);
                if (f.DataType() == plat::FieldType::String) {
                    // A largura below 1 means no limit. The cut comes before the mask, so the
                    // limit applies to the stored digits and not to the dots and dashes added
                    // below.
                    if (col.largura >= 1 && static_cast<int>(valor.size()) > col.largura) valor.resize(col.largura);
                    if (p.cgc && !plat::Trim(valor).empty()) {
                        const std::string t = plat::Trim(valor);
                        // The length picks the mask: the 11 digits 12345678901 give
                        // 123.456.789-01, and the 14 digits 12345678000195 give
                        // 12.345.678/0001-95.
                        valor = plat::FormatMaskText(
                            t.size() < 12 ? "000\\.000\\.000\\-00;0;" : "00\\.000\\.000\\/0000\\-00;0;", t);
                    }
                }
                break;
            }
            case TPlanoColuna::Tipo::Contato:
                if (p.campo < 0) throw campoFaltando(p.nomeCampo);
                valor = plat::Trim(ValorCampo(q.Fields(p.campo), true));
                break;
            case TPlanoColuna::Tipo::Relacionada: {
                if (p.chave < 0) break;
                std::string chave = ChaveTexto(p.tabela, q.Fields(p.chave).AsString());
                // The operator is looked up only if the selection has a non-blank DOPERADORASCEL
                // for this customer; otherwise the cell stays empty even when a code is present.
                if (p.tabela == "OPERADORASCEL" &&
                    (d_->campoOperadora < 0 || plat::Trim(q.Fields(d_->campoOperadora).AsString()).empty()))
                    chave.clear();
                if (chave.empty() || !p.relacionada) break;
                auto r = p.relacionada->porChave.find(chave);
                if (r == p.relacionada->porChave.end()) break;
                // Checked after the key was found, so a missing column is reported only for
                // customers that do have a related row.
                if (p.campo < 0) throw campoFaltando(p.nomeCampo);
                // Moves the cursor of the shared related rows. Columns of the same table each
                // position it again, so none may rely on where another left it.
                p.relacionada->linhas.SetRecNo(r->second);
                valor = ValorCampo(p.relacionada->linhas.Fields(p.campo), true);
                break;
            }
            case TPlanoColuna::Tipo::Nenhum: break;
            }
            linha[i] = valor;
            if (p.totaliza && i < GradeVendas.totais.size()) {
                // Totals are kept as text like the cells, so each addition converts both values
                // and writes the sum back.
                const double soma = ConverteValor(GradeVendas.totais[i]) + ConverteValor(valor);
                GradeVendas.totais[i] = plat::FloatToStr(soma);
            }
            tratada = true;
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Warning, e.what());
        }
    }
    // A new blank row is opened only if at least one cell worked. When all fail, nothing was
    // written and the next customer reuses this row.
    if (tratada) GradeVendas.linhas.emplace_back(GradeVendas.colunas.size());
}

// ---- first and last sale ---------------------------------------------------------------------------

namespace {

// Writes the date found back to the customer in a transaction of its own.
void GravaDataVenda(plat::db::Connection& con, const std::string& coluna, const std::string& codCliente,
                    const std::string& data) {
    // Searches upwards from 61 for a transaction number not in use, so the update does not join
    // one that is already open.
    int id = 61;
    while (con.InTransaction(id)) ++id;
    con.StartTransaction(id);
    try {
        plat::db::Query u(con);
        // The column name is joined into the statement, so it must stay a constant of the program;
        // the callers here pass "Dt_PrimVenda" and "Dt_UltVenda". Date and code go as parameters.
        u.SetSQL("Update Cliente Set " + coluna + " = :PData Where CodCliente = :PCodCliente");
        u.ParamByName("PData").AsDate(plat::StrToDate(data));
        u.ParamByName("PCodCliente").AsString(codCliente);
        u.ExecSQL();
        con.Commit(id);
    } catch (const std::exception& e) {
        // A failed update is undone and reported but not thrown, so the date still reaches the
        // grid and loading continues.
        con.Rollback(id);
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Ocorreu um erro durante a alteração do cliente:") + "\n" +
                                                      e.what());
    }
}

}  // namespace

// Returns the earliest order date as dd/mm/yyyy, or empty without orders. It takes the date from
// the map filled by PCarregaGrade when that was read, and asks the database for this one customer
// otherwise.
std::string TFFiltroCl::FPrimeiraVenda(const std::string& codCliente) {
    std::string data;
    if (d_->datasVendaLidas) {
        auto it = d_->datasVenda.find(plat::Trim(codCliente));
        if (it != d_->datasVenda.end()) data = it->second.first;
    } else {
        plat::db::Query q(con_);
        q.SetSQL("Select Min(PedidoC.DataPedido) As PrimeiraVenda From PedidoC Where PedidoC.CodCliente = :PCodCliente");
        q.ParamByName("PCodCliente").AsString(codCliente);
        q.Open();
        if (!q.Eof() && !q.Fields(0).IsNull()) data = plat::FormatDateTime("dd/mm/yyyy", q.Fields(0).AsDateTime());
    }
    // Writing happens as a side effect of showing the column, one update per customer. With no
    // orders the date stored in CLIENTE is left as it is, and the customer whose code is in
    // ClienteAV gets the date in the grid but not in the table.
    if (!data.empty() && plat::Trim(codCliente) != plat::Trim(ClienteAV))
        GravaDataVenda(con_, "Dt_PrimVenda", codCliente, data);
    return data;
}

// Works like FPrimeiraVenda with the latest order date: the second half of the map's pair, and
// Dt_UltVenda as the column written.
std::string TFFiltroCl::FUltimaVenda(const std::string& codCliente) {
    std::string data;
    if (d_->datasVendaLidas) {
        auto it = d_->datasVenda.find(plat::Trim(codCliente));
        if (it != d_->datasVenda.end()) data = it->second.second;
    } else {
        plat::db::Query q(con_);
        q.SetSQL("Select Max(PedidoC.DataPedido) As UltimaVenda From PedidoC Where PedidoC.CodCliente = :PCodCliente");
        q.ParamByName("PCodCliente").AsString(codCliente);
        q.Open();
        if (!q.Eof() && !q.Fields(0).IsNull()) data = plat::FormatDateTime("dd/mm/yyyy", q.Fields(0).AsDateTime());
    }
    if (!data.empty() && plat::Trim(codCliente) != plat::Trim(ClienteAV))
        GravaDataVenda(con_, "Dt_UltVenda", codCliente, data);
    return data;
}

// ---- the "Tabulado" listing ------------------------------------------------------------------------

void TFFiltroCl::PImprimeTabulado() {
    const std::string escolha = PerguntaImpressao()();
    if (escolha == "C" || escolha.empty()) {
        show();
        return;
    }
    TPrintFast impressora;
    impressora.QtLines = 60;
    impressora.PageWidth = 80;
    impressora.PrinterName = pfEpson9pinos;
    impressora.SetPageHeader(true);
    // "I" prints directly; the other answers that get this far open the preview.
    impressora.SetPreview(escolha != "I");
    bool pronta;
    if (TMenuPrin* m = TMenuPrin::Instancia()) {
        pronta = ConfiguraImpressora(impressora, "FFiltroCl", m->RelatorP(), m->RlPadrao(), "", 0);
    } else {
        // Without a main menu there are no shared datasets to lend, so two local ones serve for
        // this call.
        plat::db::TSimpleDataSet relatorP(con_), rlPadrao(con_);
        pronta = ConfiguraImpressora(impressora, "FFiltroCl", relatorP, rlPadrao, "", 0);
    }
    if (!pronta) return;

    // The title line, column by column.
    std::string titulo;
    std::vector<int> inicio;
    bool totaliza = false;
    ProgressBar1->setRange(0, static_cast<int>(GradeVendas.colunas.size()));
    for (const TColunaConsulta& c : GradeVendas.colunas) {
        // The length of the title so far is the print position of the column. Rows and totals use
        // the same positions, which keeps them under their headings.
        inicio.push_back(static_cast<int>(titulo.size()));
        titulo += c.descricao;
        const int espacos = c.tamanho < static_cast<int>(c.descricao.size()) + 4
                                ? 2
                                : c.tamanho + 3 - static_cast<int>(c.descricao.size());
        // A value as long as its column (an eight-digit code under "Codigo") still leaves a blank
        // before the next column: "00000003 ANA LIMA", never "00000003ANA LIMA".
        const int separa = c.tamanho + 1 - static_cast<int>(c.descricao.size());
        // "Codigo" with tamanho 8: 8 is less than 6 + 4, so espacos is 2, but separa is 8 + 1 - 6
        // = 3 and wins; the next column starts at 9. "Nome" with tamanho 30 gets 30 + 3 - 4 = 29
        // blanks.
        titulo += std::string(std::max({espacos, separa, 0}), ' ');
        AvancaProgresso();
        SetStatus("Montando relatório");
        if (plat::Trim(c.totalCol) == "S") totaliza = true;
    }
    impressora.HeaderData.Title1 = "LISTAGEM DE CLIENTES";
    impressora.HeaderData.Left2 = NomeEmpresaRelatorio;
    impressora.HeaderData.Left3 = NomeSistemaRelatorio;
    impressora.HeaderData.ColHeader1 = titulo + ",000";
    // Replaces the 80 set above: the page is as wide as the finished title line, and the dashed
    // rule at the end follows it.
    impressora.PageWidth = static_cast<int>(titulo.size());

    // The filters used.
    auto linha = [&impressora](const std::string& texto) { impressora.imprime("", texto, 0, true); };
    auto nomeLista = [](QComboBox* c) { return FromQString(c->currentText()); };
    const std::string pessoa = plat::UpperCase(plat::Trim(FromQString(Pessoa_FJ->text())));
    if (pessoa == "F") linha("Tipo de Pessoa.....: Física");
    else if (pessoa == "J") linha("Tipo de Pessoa.....: Jurídica");
    auto codigo = [](QLineEdit* e) { return plat::Trim(FromQString(e->text())); };
    // A filled praça takes the place of state and city, which are then not listed.
    if (!codigo(CodPraca).empty()) {
        linha("Praca Trabalho.....: " + codigo(CodPraca) + " " + nomeLista(MostraPraca));
    } else {
        if (!codigo(Estado).empty()) linha("Estado.............: " + codigo(Estado));
        if (!codigo(CodCidade).empty()) linha("Cidade.............: " + codigo(CodCidade) + " " + nomeLista(MostraCidade));
    }
    if (!codigo(CodClasCli).empty()) linha("Status.............: " + codigo(CodClasCli) + " " + nomeLista(MostraStatus));
    if (!codigo(CodSegmento).empty())
        linha("Segmento...........: " + codigo(CodSegmento) + " " + nomeLista(MostraSegmento));
    if (!codigo(CodVendedor).empty())
        linha("Vendedor...........: " + codigo(CodVendedor) + " " + nomeLista(MostraVendedor));
    if (!codigo(CodTranspt).empty())
        linha("Tranportadora......: " + codigo(CodTranspt) + " " + nomeLista(MostraTransportadora));
    // The responsible person is listed only while the box is visible, so text left in a hidden box
    // does not appear as a filter.
    if (CodResponsavel->isVisible() && !codigo(CodResponsavel).empty())
        linha("Responsável........: " + codigo(CodResponsavel) + " " + nomeLista(MostraResponsavel));

    // The rows.
    ProgressBar1->setRange(0, static_cast<int>(GradeVendas.linhas.size()));
    ProgressBar1->setValue(0);
    for (const auto& l : GradeVendas.linhas) {
        // The second condition covers rows shorter than the column list.
        for (size_t c = 0; c < GradeVendas.colunas.size() && c < l.size(); ++c) {
            const TColunaConsulta& col = GradeVendas.colunas[c];
            std::string texto;
            if (!plat::Trim(col.mascara).empty()) {
                double v = 0;
                // Thousands dots are removed before the conversion, so "1.234,50" is read as
                // "1234,50". Text that is not a number is printed as it stands.
                if (!l[c].empty() && plat::TryStrToFloat(plat::ReplaceAll(l[c], ".", ""), v))
                    texto = impressora.formataNumero(col.mascara, v);
                else
                    texto = l[c];
            } else {
                // Cut to tamanho so the value ends before the next column starts; a tamanho of 0
                // prints it whole.
                texto = col.tamanho > 0 ? l[c].substr(0, static_cast<size_t>(col.tamanho)) : l[c];
            }
            impressora.imprime("", texto, inicio[c], false);
        }
        // The cells above are printed with false and stay on one line; this empty text with true
        // ends it, placed past the last column.
        impressora.imprime("", "", static_cast<int>(titulo.size()) + 1, true);
        AvancaProgresso();
    }
    if (totaliza) {
        linha("Totalizacao");
        for (size_t c = 0; c < GradeVendas.colunas.size(); ++c) {
            const TColunaConsulta& col = GradeVendas.colunas[c];
            const std::string total = c < GradeVendas.totais.size() ? GradeVendas.totais[c] : "";
            if (plat::Trim(col.totalCol) == "S") {
                // A totalled column prints "0" even if nothing was added, whereas other columns
                // print a total only when there is one other than "0".
                const std::string t = total.empty() ? "0" : total;
                double v = 0;
                std::string texto = t;
                if (!plat::Trim(col.mascara).empty() && plat::TryStrToFloat(plat::ReplaceAll(t, ".", ""), v))
                    texto = impressora.formataNumero(col.mascara, v);
                impressora.imprime("", texto, inicio[c], false);
            } else if (!total.empty() && total != "0") {
                impressora.imprime("", total, inicio[c], false);
            }
        }
        impressora.imprime("", "", static_cast<int>(titulo.size()) + 1, true);
    }
    // With the birthday test on, the number of customers that passed it is printed; otherwise the
    // number of grid rows.
    const int registros = TesteAniversario ? RegistrosMantidos : static_cast<int>(GradeVendas.linhas.size());
    linha("");
    linha(std::string(static_cast<size_t>(std::max(impressora.PageWidth, 0)), '-'));
    linha("Total de Registros ..: " + std::to_string(registros));
    impressora.novaPagina();
    impressora.finaliza();
    ResetaProgresso();
    SetStatus("");
}

// ---- the spreadsheet -------------------------------------------------------------------------------

std::string TFFiltroCl::FColunaExcel(int n) {
    // Two letters are built from first letters A to G, so the range ends at 208: 26 single letters
    // plus 7 times 26 pairs. Outside 1 to 208 the result is empty.
    if (n < 1 || n > 208) return "";
    if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
    const int primeira = (n - 1) / 26;  // 1 = "A" ... 7 = "G"
    // Counting from n - 1 keeps the ends right: 27 gives 1 and 0, "AA"; 52 gives 1 and 25, "AZ";
    // 53 gives 2 and 0, "BA"; 208 gives 7 and 25, "GZ".
    const int segunda = (n - 1) % 26;
    return std::string(1, static_cast<char>('A' + primeira - 1)) + static_cast<char>('A' + segunda);
}

// Returns a replaceable function, like ExecutaRelatorio, so the target folder can be changed by
// assigning another. The default creates the folder and sets its permissions at each call.
std::function<std::string()>& TFFiltroCl::PastaPlanilhas() {
    static std::function<std::string()> f = [] {
        // A folder of this user only, under the temporary folder.
        const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/mirvano-planilhas-" +
                             QString::number(getuid());
        QDir().mkpath(base);
        QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return std::string(base.toLocal8Bit().constData());
    };
    return f;
}

void TFFiltroCl::PExportaExcel() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // One more than the rows, for the title line; the progress range takes it off again.
        const int linhas = static_cast<int>(GradeVendas.linhas.size()) + 1;
        ProgressBar1->setRange(0, std::max(linhas - 1, 0));
        std::vector<std::vector<TCelulaPlanilha>> planilha;
        // The same limit of 208 columns as FColunaExcel; columns beyond it are left out.
        const size_t ncol = std::min<size_t>(GradeVendas.colunas.size(), 208);
        std::vector<bool> ehData(ncol);
        std::vector<TCelulaPlanilha> titulos;
        for (size_t c = 0; c < ncol; ++c) {
            const std::string campo = plat::UpperCase(plat::Trim(GradeVendas.colunas[c].campo));
            // Only these four fields become real date cells. A date from another column is
            // exported as text.
            ehData[c] = campo == "DT_PRIMVENDA" || campo == "DT_ULTVENDA" || campo == "DT_NASCIMENTO" ||
                        campo == "DT_CADASTRO";
            TCelulaPlanilha t;
            t.tipo = TCelulaPlanilha::Tipo::Texto;
            t.texto = GradeVendas.colunas[c].descricao;
            t.negrito = true;
            titulos.push_back(std::move(t));
        }
        planilha.push_back(std::move(titulos));
        int r = 0;
        for (const auto& l : GradeVendas.linhas) {
            std::vector<TCelulaPlanilha> linha;
            for (size_t c = 0; c < ncol; ++c) {
                const std::string texto = c < l.size() ? l[c] : "";
                TCelulaPlanilha cel;
                if (ehData[c]) {
                    TDateTime d;
                    // Day zero of TDateTime is 30/12/1899, so a text with 1899 stands for a date
                    // that was not filled in and gives an empty cell.
                    if (texto.find("1899") != std::string::npos || plat::Trim(texto).empty()) {
                        cel.tipo = TCelulaPlanilha::Tipo::Vazia;
                    } else if (plat::TryStrToDate(plat::Trim(texto), d)) {
                        cel.tipo = TCelulaPlanilha::Tipo::Data;
                        cel.data = d.value;
                    } else {
                        cel.tipo = TCelulaPlanilha::Tipo::Texto;
                        cel.texto = texto;
                    }
                } else if (!texto.empty()) {
                    // Numbers also go as text, so a code such as 00000003 keeps its zeros.
                    cel.tipo = TCelulaPlanilha::Tipo::Texto;
                    cel.texto = texto;
                }
                linha.push_back(std::move(cel));
            }
            planilha.push_back(std::move(linha));
            if (++r % 16 == 0) {
                ProgressBar1->setValue(std::min(r, ProgressBar1->maximum()));
                SetStatus("Exportando para o excel, aguarde.");
                ProcessaMensagens()();
            }
        }
        // The workbook is built in memory before the file is created, so a failure while building
        // leaves no file behind.
        const std::string bytes = MontaPlanilhaXlsx(planilha);
        const std::string pasta = PastaPlanilhas()();
        const std::string caminho =
            pasta + "/Clientes_" + plat::FormatDateTime("yyyymmdd_hhnnss_zzz", plat::Now()) + ".xlsx";
        {
            // The inner block closes the stream, and so flushes it, before AbreArquivo passes the
            // path on.
            std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
            if (!f) throw std::runtime_error("Não foi possível criar o arquivo " + caminho);
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!f) throw std::runtime_error("Não foi possível gravar o arquivo " + caminho);
        }
        // Set before the opening is tried, so the path remains known even when no program could
        // open the file.
        UltimaPlanilha = caminho;
        if (!AbreArquivo()(caminho)) throw std::runtime_error("Não foi possível abrir a planilha " + caminho);
    } catch (const std::exception& e) {
        // The user learns why no spreadsheet opened.
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Não foi possível exportar para o Excel:\n") + e.what());
    }
    // Reached after success and after a reported error alike. The override cursor is a stack in
    // Qt, so the one set at the start has to be taken off once.
    SetStatus("");
    ResetaProgresso();
    QApplication::restoreOverrideCursor();
}

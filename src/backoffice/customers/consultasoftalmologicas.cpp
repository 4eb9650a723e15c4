/*
 * Keeps a customer's consultation rows in memory and writes them to the database in two steps.
 * Abre loads the rows and keeps, beside each editable one, its stored key and a copy of its
 * values; edits, additions and removals then touch only memory. Aplica turns the differences into
 * DELETE, UPDATE and INSERT statements on the caller's connection and holds the resulting rows
 * apart. Confirma, called once the transaction is committed, makes them the cache.
 */
#include "backoffice/customers/consultasoftalmologicas.h"

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/text/text.h"

namespace {

// A stored row's key, bound; the date as the date it is.
void VinculaChave(plat::db::Query& q, const std::string& cod, const std::string& data, const std::string& paciente) {
    q.ParamByName("PCODORIGINAL").AsString(cod);
    q.ParamByName("PDATAORIGINAL").AsDate(plat::StrToDate(data));
    q.ParamByName("PPACIENTEORIGINAL").AsString(paciente);
}

// The same columns with the same values: a stored row the clerk left as it was.
bool MesmaLinha(const TLinhaTabela& a, const TLinhaTabela& b) {
    const auto& x = a.Colunas();
    const auto& y = b.Colunas();
    // Columns are compared by position, which works because Define replaces a value in place and
    // appends only new names.
    if (x.size() != y.size()) return false;
    try {
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].first != y[i].first || !(x[i].second == y[i].second)) return false;
    } catch (const std::exception&) {
        // Values that cannot be compared count as different, so the row is written rather than
        // skipped.
        return false;
    }
    return true;
}

// The ORIGINAL suffix keeps the stored key apart from the SET parameters, which are named after
// the columns: moving a consultation from 01/03 to 05/03 binds 05/03 to :DATACONS and 01/03 to
// :PDATAORIGINAL.
constexpr const char* kChave =
    " WHERE CODCLIENTE = :PCODORIGINAL AND DATACONS = :PDATAORIGINAL AND PACIENTE = :PPACIENTEORIGINAL";

} // namespace

std::string TConsultasOftalmologicas::DataDaLinha(const TLinhaTabela& l) {
    const plat::Variant v = l.Valor("DATACONS");
    if (v.IsNull()) return {};
    // Text is only trimmed, not normalised, so "1/3/2024" does not match a key of "01/03/2024".
    if (v.Type() == plat::VarType::String) return plat::Trim(v.AsString());
    return plat::FormatDateTime("dd/mm/yyyy", v.AsDateTime());
}

void TConsultasOftalmologicas::AbreVazio(const std::string&) {
    linhas_.clear();
    excluidas_.clear();
    aplicadas_.reset();
}

void TConsultasOftalmologicas::Abre(plat::db::Connection& conexao, const std::string& codCliente) {
    AbreVazio(codCliente);
    plat::db::Query q(conexao);
    q.SetSQL("Select * From ClienteOftalmologico Where CodCliente = :pCodCliente");
    q.ParamByName("pCodCliente").AsString(codCliente);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        TConsulta c;
        for (int i = 0; i < q.FieldCount(); ++i) c.dados.Define(q.Fields(i).Name(), q.Fields(i).AsVariant());
        // Aplica compares this with the customer code exactly; trailing blanks left here would
        // make an untouched row look changed.
        c.codOriginal = plat::Trim(c.dados.Texto("CODCLIENTE"));
        c.dataOriginal = DataDaLinha(c.dados);
        c.pacienteOriginal = c.dados.Texto("PACIENTE");
        c.lida = true;
        c.lido = c.dados;
        linhas_.push_back(std::move(c));
    }
}

int TConsultasOftalmologicas::Localiza(const std::string& codCliente, const std::string& data,
                                       const std::string& paciente) const {
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const TLinhaTabela& l = linhas_[i].dados;
        if (plat::Trim(l.Texto("CODCLIENTE")) == plat::Trim(codCliente) && DataDaLinha(l) == plat::Trim(data) &&
            plat::Trim(l.Texto("PACIENTE")) == plat::Trim(paciente))
            return static_cast<int>(i);
    }
    return -1;
}

int TConsultasOftalmologicas::Acrescenta(const TLinhaTabela& dados) {
    TConsulta c;
    // The row keeps lida false, which is what makes Aplica insert it instead of updating.
    c.dados = dados;
    linhas_.push_back(std::move(c));
    return static_cast<int>(linhas_.size()) - 1;
}

void TConsultasOftalmologicas::Exclui(int i) {
    if (i < 0 || i >= Quantidade()) return;
    // Only a row that exists in the table needs a DELETE later; one added in the cache just
    // disappears. The copy must be taken before the erase, which also shifts the later indexes
    // down by one.
    if (linhas_[i].lida) excluidas_.push_back(linhas_[i]);
    linhas_.erase(linhas_.begin() + i);
}

void TConsultasOftalmologicas::Aplica(plat::db::Connection& conexao, const std::string& codCliente) {
    // The cache changes only once the customer's transaction is kept (Confirma): a save rolled back
    // after these statements leaves every consultation as the clerk typed it, still to be written,
    // and a deletion still to be made; marked as written, the next Ok would look for rows the
    // rollback took away and store nothing.
    aplicadas_.reset();
    std::vector<TConsulta> linhas = linhas_;
    // Deletions run first, so a consultation removed and typed again with the same key is inserted
    // after its old row is gone.
    for (const TConsulta& c : excluidas_) {
        plat::db::Query d(conexao);
        d.SetSQL(std::string("DELETE FROM CLIENTEOFTALMOLOGICO") + kChave);
        VinculaChave(d, c.codOriginal, c.dataOriginal, c.pacienteOriginal);
        d.ExecSQL();
    }
    for (TConsulta& c : linhas) {
        // The definitive code is set before the comparison, so rows typed under a provisional code
        // are stored under the real one.
        c.dados.Define("CODCLIENTE", codCliente);
        if (c.lida && c.codOriginal == codCliente && MesmaLinha(c.dados, c.lido)) continue;
        const auto& colunas = c.dados.Colunas();
        std::string sql;
        if (c.lida) {
            sql = "UPDATE CLIENTEOFTALMOLOGICO SET ";
            // Column names go into the SQL text as they stand, so a row may hold only columns of
            // this table; the values are bound.
            for (std::size_t i = 0; i < colunas.size(); ++i)
                sql += (i ? ", " : "") + colunas[i].first + " = :" + colunas[i].first;
            sql += kChave;
        } else {
            std::string nomes, valores;
            for (std::size_t i = 0; i < colunas.size(); ++i) {
                nomes += (i ? ", " : "") + colunas[i].first;
                valores += (i ? ", :" : ":") + colunas[i].first;
            }
            sql = "INSERT INTO CLIENTEOFTALMOLOGICO (" + nomes + ") VALUES (" + valores + ")";
        }
        plat::db::Query q(conexao);
        q.SetSQL(sql);
        for (const auto& [coluna, valor] : colunas) {
            // A date typed on the screen is still text here and is bound as a date, or as NULL
            // when blank.
            if (coluna == "DATACONS" && valor.Type() == plat::VarType::String) {
                const std::string t = plat::Trim(valor.AsString());
                if (t.empty()) q.ParamByName(coluna).Clear();
                else q.ParamByName(coluna).AsDate(plat::StrToDate(t));
            } else {
                q.ParamByName(coluna).Value(valor);
            }
        }
        if (c.lida) VinculaChave(q, c.codOriginal, c.dataOriginal, c.pacienteOriginal);
        const int escritas = q.ExecSQL();
        // A consultation another station deleted since it was read is not written as nothing: the
        // save is refused and the clerk's changes stay on the screen.
        if (c.lida)
            plat::db::ExigeRegistro(escritas, false, "CLIENTEOFTALMOLOGICO",
                                    "CODCLIENTE = " + c.codOriginal + ", DATACONS = " + c.dataOriginal +
                                        ", PACIENTE = " + c.pacienteOriginal);
        // From here the copy describes the row as just written, so after Confirma the next save
        // finds it by its new key and skips it if unchanged.
        c.codOriginal = codCliente;
        c.dataOriginal = DataDaLinha(c.dados);
        c.pacienteOriginal = c.dados.Texto("PACIENTE");
        c.lida = true;
        c.lido = c.dados;
    }
    // Reached only when every statement succeeded; after an exception aplicadas_ stays empty and
    // Confirma does nothing.
    aplicadas_ = std::move(linhas);
}

void TConsultasOftalmologicas::Confirma() {
    if (!aplicadas_) return;
    // The applied copy replaces the rows whole, so an edit made between Aplica and Confirma would
    // be lost.
    linhas_ = std::move(*aplicadas_);
    aplicadas_.reset();
    excluidas_.clear();
}

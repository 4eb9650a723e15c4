/*
 * Keeps the rows of one table in a row set and writes each change to the database before the row
 * set accepts it. Abre loads the rows and the searches and filter then work in memory, so changes
 * from other stations appear only after another Abre. Append or Edit notes the kind of write and
 * the original key, and Post turns these into an INSERT or UPDATE. Post and Delete send their
 * statements through Escreve, which settles who owns the transaction.
 */
#include "backoffice/registration/tabelacadastro.h"

#include <algorithm>

#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/text/text.h"

TTabelaCadastro::TTabelaCadastro(plat::db::Connection& conexao, std::string tabela, std::vector<std::string> chave,
                                 int idTransacao)
    : con_(conexao), tabela_(std::move(tabela)), chave_(std::move(chave)), idTransacao_(idTransacao),
      linhas_(std::make_unique<plat::RowSet>()) {}

TTabelaCadastro::~TTabelaCadastro() = default;

// The definition is always remembered. While the table is closed nothing else happens, and Abre
// hands it to the row set on loading.
void TTabelaCadastro::AdicionaIndice(const std::string& nome, const std::string& campos) {
    indices_.emplace_back(nome, campos);
    if (ativa_) linhas_->AddIndex({nome, campos, "", ""});
}

namespace {
// The key as the clerk reads it in a refusal: "CODSEGMENTO = 001".
std::string TextoDaChave(const std::vector<std::string>& colunas, const std::vector<plat::Variant>& valores) {
    // A null or absent value leaves the part after "=" empty instead of failing, since this text
    // goes into an error message.
    std::string t;
    for (size_t i = 0; i < colunas.size(); ++i)
        t += (i ? ", " : "") + colunas[i] + " = " +
             (i < valores.size() && !valores[i].IsNull() ? plat::Trim(valores[i].AsString()) : std::string());
    return t;
}
} // namespace

// Returns an empty vector when there is no current row; Abre relies on that to skip restoring the
// position.
std::vector<plat::Variant> TTabelaCadastro::ChaveAtual() {
    std::vector<plat::Variant> v;
    if (linhas_->IsEmpty() || (linhas_->Eof() && linhas_->RecNo() == 0)) return v;
    for (const auto& c : chave_) v.push_back(linhas_->FieldByName(c).AsVariant());
    return v;
}

void TTabelaCadastro::AplicaIndice() {
    if (indice_.empty()) {
        std::string campos;
        // Joins the key columns with semicolons, so A and B become "A;B".
        for (const auto& c : chave_) campos += (campos.empty() ? "" : ";") + c;
        linhas_->SetIndexFieldNames(campos);
    } else {
        linhas_->SetIndexName(indice_);
    }
}

void TTabelaCadastro::Abre() {
    // The key has to be taken before the rows are emptied below.
    std::vector<plat::Variant> atual = ativa_ ? ChaveAtual() : std::vector<plat::Variant>{};
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM " + tabela_);
    q.Open();
    linhas_->DisableControls();
    if (ativa_ && linhas_->FieldCount() > 0) {
        // Same columns: the rows are read again into the same set, so views and orders stay.
        linhas_->EmptyDataSet();
        linhas_->LoadFromQuery(q);
    } else {
        // First load, or a load after Fecha: the set is built anew, so the remembered indices are
        // added again before AplicaIndice can select one by name.
        linhas_->Clear();
        linhas_->LoadFromQuery(q);
        for (const auto& [nome, campos] : indices_) linhas_->AddIndex({nome, campos, "", ""});
    }
    ativa_ = true;
    AplicaIndice();
    linhas_->First();
    if (!atual.empty()) {
        std::string campos;
        for (const auto& c : chave_) campos += (campos.empty() ? "" : ";") + c;
        linhas_->Locate(campos, atual);
    }
    linhas_->EnableControls();
}

void TTabelaCadastro::Fecha() {
    // With the flag off, the next Abre rebuilds the set instead of refilling it.
    ativa_ = false;
    linhas_->EmptyDataSet();
}

void TTabelaCadastro::SetIndice(const std::string& nome) {
    // The name is kept even while closed; Abre applies it after loading.
    indice_ = nome;
    if (ativa_) AplicaIndice();
}

bool TTabelaCadastro::FindKey(const std::vector<std::string>& valores) {
    std::vector<plat::Variant> v;
    for (const auto& s : valores) v.emplace_back(s);
    if (linhas_->IsEmpty()) return false;
    return linhas_->FindKey(v);
}

bool TTabelaCadastro::Localiza(const std::string& coluna, const std::string& valor) {
    if (linhas_->IsEmpty()) return false;
    return linhas_->Locate(coluna, plat::Variant(valor));
}

void TTabelaCadastro::FindNearest(const std::string& texto) {
    if (linhas_->IsEmpty()) return;
    linhas_->FindNearest({plat::Variant(texto)});
    // FindNearest stays on the last row when every key is below the text: the first row then.
    const int campo = [&] {
        // Finds the leading column of the current order: the first key column for the primary
        // order, otherwise the text before the first semicolon, so "DESCRICAO;CODSEGMENTO" gives
        // DESCRICAO.
        std::string campos = indice_.empty() ? chave_.front() : std::string();
        if (campos.empty())
            for (const auto& [n, c] : indices_)
                if (n == indice_) campos = c.substr(0, c.find(';'));
        return linhas_->FieldIndex(campos);
    }();
    if (campo >= 0 && linhas_->Fields(campo).AsString() < texto) linhas_->First();
}

void TTabelaCadastro::Filtra(const std::string& coluna, const std::vector<std::string>& valores) {
    if (valores.empty()) {
        linhas_->SetFiltered(false);
        linhas_->SetFilter(nullptr);
        return;
    }
    // The predicate is kept by the row set and runs after this call returns, so it captures column
    // and values by copy.
    linhas_->SetFilter([coluna, valores](plat::RowSet& r) {
        const std::string v = r.FieldByName(coluna).AsString();
        return std::find(valores.begin(), valores.end(), v) != valores.end();
    });
    linhas_->SetFiltered(true);
    linhas_->First();
}

void TTabelaCadastro::Append() {
    anexando_ = true;
    chaveOriginal_.clear();
    linhas_->Append();
}

void TTabelaCadastro::Edit() {
    anexando_ = false;
    // Taken before editing starts, because the UPDATE must find the row by the key it has in the
    // table.
    chaveOriginal_ = ChaveAtual();
    linhas_->Edit();
}

void TTabelaCadastro::Cancel() {
    linhas_->Cancel();
    anexando_ = false;
}

template <class F>
void TTabelaCadastro::Escreve(F&& f) {
    // If the caller already has a transaction open, the write joins it, and commit or rollback is
    // left to the caller. The exception is rethrown in both cases.
    const bool propria = !con_.InTransaction();
    if (propria) con_.StartTransaction(idTransacao_);
    try {
        f();
        if (propria) con_.Commit(idTransacao_);
    } catch (...) {
        if (propria) con_.Rollback(idTransacao_);
        throw;
    }
}

// Writes the database first and the row set last. If the statement fails, the exception leaves
// before r.Post, so the row set has not accepted the row and anexando_ keeps its value.
void TTabelaCadastro::Post() {
    plat::RowSet& r = *linhas_;
    plat::db::Query q(con_);
    std::vector<std::pair<std::string, plat::Variant>> valores;
    for (int i = 0; i < r.FieldCount(); ++i) valores.emplace_back(r.FieldDefs(i).name, r.Fields(i).AsVariant());
    std::string sql;
    if (anexando_) {
        std::string cols, pars;
        for (const auto& [n, v] : valores) {
            // Null columns are left out of the INSERT, so the table's own defaults can apply to
            // them.
            if (v.IsNull()) continue;
            cols += (cols.empty() ? "" : ", ") + n;
            pars += (pars.empty() ? ":" : ", :") + n;
        }
        sql = "INSERT INTO " + tabela_ + " (" + cols + ") VALUES (" + pars + ")";
    } else {
        std::string sets;
        for (const auto& [n, v] : valores) {
            // Key columns are not part of SET; they serve only to find the row.
            if (std::find(chave_.begin(), chave_.end(), n) != chave_.end()) continue;
            sets += (sets.empty() ? "" : ", ") + n + " = :" + n;
        }
        std::string onde;
        // The K_ prefix keeps the parameters of the original key apart from those named after the
        // columns.
        for (size_t i = 0; i < chave_.size(); ++i) onde += (i ? " AND " : "") + chave_[i] + " = :K_" + chave_[i];
        sql = "UPDATE " + tabela_ + " SET " + sets + " WHERE " + onde;
    }
    q.SetSQL(sql);
    for (const auto& [n, v] : valores)
        if (auto* p = q.FindParam(n)) p->Value(v);
    for (size_t i = 0; i < chave_.size() && !anexando_; ++i)
        q.ParamByName("K_" + chave_[i]).Value(i < chaveOriginal_.size() ? chaveOriginal_[i] : plat::Variant());
    // An UPDATE that finds no row (another station deleted it) wrote nothing: a failure to tell.
    Escreve([&] {
        const int linhas = q.ExecSQL();
        // Raised inside Escreve, so a transaction started for this write is rolled back.
        if (!anexando_) plat::db::ExigeRegistro(linhas, false, tabela_, TextoDaChave(chave_, chaveOriginal_));
    });
    r.Post();
    anexando_ = false;
}

void TTabelaCadastro::Delete() {
    if (linhas_->IsEmpty()) return;
    // The key is needed twice, for the WHERE clause and for the message after the row has left the
    // set.
    const auto chave = ChaveAtual();
    std::string onde;
    for (size_t i = 0; i < chave_.size(); ++i) onde += (i ? " AND " : "") + chave_[i] + " = :K" + std::to_string(i);
    plat::db::Query q(con_);
    q.SetSQL("DELETE FROM " + tabela_ + " WHERE " + onde);
    for (size_t i = 0; i < chave.size(); ++i) q.ParamByName("K" + std::to_string(i)).Value(chave[i]);
    int linhas = 0;
    Escreve([&] { linhas = q.ExecSQL(); });
    // The row is gone either way: the cursor drops it, and the clerk is told another station did.
    linhas_->Delete();
    // Comes after Escreve has finished and the row has been dropped, so this exception undoes
    // neither.
    plat::db::ExigeRegistro(linhas, true, tabela_, TextoDaChave(chave_, chave));
}

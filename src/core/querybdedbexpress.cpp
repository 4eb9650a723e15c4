/*
 * Runs a statement kept as an editable list of lines on one platform query. ParamByName, Open and
 * ExecSQL go through Query(), which hands the joined text over when it has changed, so the lines
 * must be complete before parameters are set. The cursor methods use the query as last prepared
 * and don't notice later edits to the lines.
 */
#include "core/querybdedbexpress.h"

#include "platform/db/db.h"
#include "platform/text/text.h"

std::string TQueryBdeDbExpress::TLinhas::Text() const {
    std::string texto;
    // Each line gets a line end, the last one too: "A" and "B" give "A\r\nB\r\n".
    for (const auto& l : linhas_) texto += l + "\r\n";
    return texto;
}

void TQueryBdeDbExpress::TLinhas::SetText(const std::string& texto) { linhas_ = plat::SplitLines(texto); }

TQueryBdeDbExpress::TQueryBdeDbExpress(plat::db::Connection* conexao) : conexao_(conexao) {
    if (!conexao_) throw plat::Exception("Objeto de conexão não informado");
    query_ = std::make_unique<plat::db::Query>(*conexao_);
}

TQueryBdeDbExpress::~TQueryBdeDbExpress() = default;

// The text list may change between runs; the parameters set so far survive while it does not.
plat::db::Query& TQueryBdeDbExpress::Query() {
    const std::string texto = sql_.Text();
    if (texto != preparado_) {
        query_->SetSQL(texto);
        // Remembered only after SetSQL has returned, so a text it refused by raising is handed
        // over again next time.
        preparado_ = texto;
    }
    return *query_;
}

plat::db::Param& TQueryBdeDbExpress::ParamByName(const std::string& nome) { return Query().ParamByName(nome); }

void TQueryBdeDbExpress::Open() {
    plat::db::Query& q = Query();
    q.Close();
    q.Open();
}

void TQueryBdeDbExpress::Close() { query_->Close(); }

bool TQueryBdeDbExpress::IsEmpty() { return !query_->Active() || query_->IsEmpty(); }

// The cursor only goes forward: going back to the first row runs the query again.
void TQueryBdeDbExpress::First() {
    if (query_->Active()) {
        query_->Close();
        query_->Open();
    }
}

void TQueryBdeDbExpress::Next() { query_->Next(); }

// A closed query counts as finished, so a loop on !Eof() does not start.
bool TQueryBdeDbExpress::Eof() { return !query_->Active() || query_->Eof(); }

plat::db::Field& TQueryBdeDbExpress::FieldByName(const std::string& nome) { return query_->FieldByName(nome); }

int TQueryBdeDbExpress::ExecSQL() {
    plat::db::Query& q = Query();
    q.Close();
    return q.ExecSQL();
}

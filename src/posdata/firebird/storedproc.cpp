/*
 * Keeps a procedure's inputs as an ordered list of names and values and runs them through one
 * query that lives as long as the object. SetParam only stores values; ExecProc builds the
 * statement when the number of inputs has changed, then binds and executes.
 */
#include "posdata/firebird/storedproc.h"

#include "platform/text/text.h"

TSQLStoredProc::TSQLStoredProc(plat::db::Connection& conexao, std::string nome)
    : nome_(std::move(nome)), query_(conexao) {}

void TSQLStoredProc::SetParam(const std::string& nome, const plat::Variant& valor) {
    if (proxima_ < entradas_.size() && plat::SameText(entradas_[proxima_].first, nome)) {
        entradas_[proxima_++].second = valor;
        return;
    }
    // Names given out of order land here. With A, B, C stored and proxima_ at 0, setting B
    // overwrites its value and moves proxima_ to 2, so C then matches without a search.
    for (std::size_t i = 0; i < entradas_.size(); ++i)
        if (plat::SameText(entradas_[i].first, nome)) {
            entradas_[i].second = valor;
            proxima_ = i + 1;
            return;
        }
    entradas_.emplace_back(nome, valor);
    proxima_ = entradas_.size();
}

void TSQLStoredProc::ExecProc() {
    proxima_ = 0;
    // The inputs keep their order once given, so the statement stays while no input is added.
    if (!preparado_ || preparadas_ != entradas_.size()) {
        std::string sql = "EXECUTE PROCEDURE " + nome_;
        for (std::size_t i = 0; i < entradas_.size(); ++i)
            sql += (i == 0 ? " (:" : ", :") + entradas_[i].first + (i + 1 == entradas_.size() ? ")" : "");
        query_.SetSQL(sql);
        preparado_ = true;
        preparadas_ = entradas_.size();
    }
    if (static_cast<std::size_t>(query_.ParamCount()) == entradas_.size())
        for (std::size_t i = 0; i < entradas_.size(); ++i)
            query_.Params(static_cast<int>(i)).Value(entradas_[i].second);
    else
        for (const auto& [n, v] : entradas_) query_.ParamByName(n).Value(v);
    query_.ExecSQL();
}

#include "posdata/firebird/storedproc.h"

#include "platform/text/text.h"

TSQLStoredProc::TSQLStoredProc(plat::db::Connection& conexao, std::string nome)
    : nome_(std::move(nome)), query_(conexao) {}

void TSQLStoredProc::SetParam(const std::string& nome, const plat::Variant& valor) {
    for (auto& [n, v] : entradas_)
        if (plat::SameText(n, nome)) {
            v = valor;
            return;
        }
    entradas_.emplace_back(nome, valor);
}

void TSQLStoredProc::ExecProc() {
    std::string sql = "EXECUTE PROCEDURE " + nome_;
    for (std::size_t i = 0; i < entradas_.size(); ++i)
        sql += (i == 0 ? " (:" : ", :") + entradas_[i].first + (i + 1 == entradas_.size() ? ")" : "");
    query_.SetSQL(sql);
    for (const auto& [n, v] : entradas_) query_.ParamByName(n).Value(v);
    query_.ExecSQL();
}

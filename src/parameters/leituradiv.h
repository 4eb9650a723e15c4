#pragma once
// The PARADIV and PARADIVEMP entries of a known set of keys, read in one statement per table.
// While a TLeituraParametrosDiv lives on a thread, TParametrosBO::getParaDiv and getParaDivEmp
// answer the keys it read from it instead of a statement per call: one document's build asks for
// a dozen switches. Keys (or branches) it did not read are read as before, and nothing outlives
// it, so the next document reads again and sees what other programs changed in between.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plat::db {
class Connection;
}
class TParaDiv;
class TParaDivEmp;

class TLeituraParametrosDiv {
public:
    // Reads the general keys and the branch keys of every branch given, on `conexao`; the
    // entries serve TParametrosBO while its connection is this one. Failures raise as the
    // readers do: "Falha ao buscar ParaDiv." / "Falha ao buscar ParaDivEmp." + CR + the cause.
    TLeituraParametrosDiv(plat::db::Connection& conexao, const std::vector<std::string>& empresas,
                          const std::vector<std::string>& chavesEmpresa,
                          const std::vector<std::string>& chavesGerais);
    ~TLeituraParametrosDiv();
    TLeituraParametrosDiv(const TLeituraParametrosDiv&) = delete;
    TLeituraParametrosDiv& operator=(const TLeituraParametrosDiv&) = delete;

    // The answer of the innermost reading of this thread on `conexao` that read the key: the
    // entry (an entry of empty values when the key has no row). False when none read it.
    static bool ParaDiv(const plat::db::Connection& conexao, const std::string& chave, TParaDiv*& registro);
    // The same for a branch's key; the entry is null when the row does not exist.
    static bool ParaDivEmp(const plat::db::Connection& conexao, const std::string& empresa, const std::string& chave,
                           TParaDivEmp*& registro);

private:
    plat::db::Connection& conexao_;
    TLeituraParametrosDiv* anterior_;
    // Keys compared as the database compares them: trailing blanks do not count.
    std::set<std::string> empresas_, chavesEmpresa_;
    std::map<std::string, std::unique_ptr<TParaDiv>> gerais_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<TParaDivEmp>> porEmpresa_;
};

/*
 * Reads a fixed set of keys up front, then answers lookups from memory for as long as the object
 * lives. The constructor removes duplicate keys, runs at most one statement per table, indexes the
 * rows by trimmed key and, as its last step, puts itself on top of a per-thread chain. The two
 * static lookups walk that chain from the newest object to the oldest and stop at the first one
 * that read the key on the same connection. The destructor takes the object off the chain, so
 * objects must end on the thread that made them, newest first.
 */
#include "parameters/leituradiv.h"

#include <exception>

#include "core/genericdao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "records/parametros.h"

namespace {

// Top of this thread's chain, linked through anterior_; null while no reading is alive, which
// makes both lookups return false at once.
thread_local TLeituraParametrosDiv* atual = nullptr;

// Storing and searching must both go through this, or "ABC  " from a padded column would not meet
// "ABC" from a caller.
std::string Chave(const std::string& valor) { return plat::TrimRight(valor); }

// ":P0, :P1, ..." binding the values.
std::string Lista(const char* prefixo, const std::vector<std::string>& valores) {
    // For two values and the prefix PCHAVE this gives ":PCHAVE0, :PCHAVE1". Only the number of
    // values matters here; Atribui supplies their contents.
    std::string r;
    for (std::size_t i = 0; i < valores.size(); ++i) r += (i ? ", :" : ":") + (prefixo + std::to_string(i));
    return r;
}

// Numbers the parameters from 0 exactly as the SQL text does, so the list passed here must be the
// very one the text was built from.
void Atribui(plat::db::Query& q, const char* prefixo, const std::vector<std::string>& valores) {
    for (std::size_t i = 0; i < valores.size(); ++i) q.ParamByName(prefixo + std::to_string(i)).AsString(valores[i]);
}

} // namespace

// If a statement fails, the exception leaves before the object joins the chain. That matters
// because the destructor does not run for a half-built object, and atual would be left pointing at
// it.
TLeituraParametrosDiv::TLeituraParametrosDiv(plat::db::Connection& conexao, const std::vector<std::string>& empresas,
                                             const std::vector<std::string>& chavesEmpresa,
                                             const std::vector<std::string>& chavesGerais)
    : conexao_(conexao), anterior_(atual) {
    // The sets hold the trimmed keys for lookups, while these lists hold the first spelling of
    // each key as given, for binding.
    std::vector<std::string> listaEmpresas, listaChavesEmpresa, listaGerais;
    for (const std::string& e : empresas)
        if (empresas_.insert(Chave(e)).second) listaEmpresas.push_back(e);
    for (const std::string& c : chavesEmpresa)
        if (chavesEmpresa_.insert(Chave(c)).second) listaChavesEmpresa.push_back(c);
    for (const std::string& c : chavesGerais)
        if (!gerais_.count(Chave(c))) {
            // Creates a null entry that marks the key as asked for. The rows found replace it, and
            // the loop after the query fills those still null.
            gerais_[Chave(c)];
            listaGerais.push_back(c);
        }
    if (!listaEmpresas.empty() && !listaChavesEmpresa.empty()) {
        try {
            plat::db::Query q(conexao);
            // Each (branch, key) pair is a lookup of the primary key: with the keys as an IN list
            // the index serves the branch only, and every entry of the branch would be read.
            std::string condicao;
            // Two branches and three keys give six OR-ed pairs over only five distinct parameter
            // names, since each name is reused in several pairs.
            for (std::size_t e = 0; e < listaEmpresas.size(); ++e)
                for (std::size_t c = 0; c < listaChavesEmpresa.size(); ++c)
                    condicao += std::string(condicao.empty() ? "" : " OR ") + "(ID_CODEMPRESA = :PEMPRESA" +
                                std::to_string(e) + " AND ID_DESCRICAO = :PCHAVE" + std::to_string(c) + ")";
            q.SetSQL("SELECT * FROM PARADIVEMP WHERE " + condicao);
            Atribui(q, "PEMPRESA", listaEmpresas);
            Atribui(q, "PCHAVE", listaChavesEmpresa);
            for (q.Open(); !q.Eof(); q.Next()) {
                auto registro = std::make_unique<TParaDivEmp>();
                PreencheEntidade(q, *registro);
                // A pair without a row gets no entry here; ParaDivEmp tells that case from a pair
                // never read by looking at empresas_ and chavesEmpresa_.
                porEmpresa_[{Chave(registro->Id_CodEmpresa), Chave(registro->Id_Descricao)}] = std::move(registro);
            }
        } catch (const std::exception& e) {
            throw plat::Exception(std::string("Falha ao buscar ParaDivEmp.\r") + e.what());
        }
    }
    if (!listaGerais.empty()) {
        try {
            plat::db::Query q(conexao);
            q.SetSQL("SELECT * FROM PARADIV WHERE ID_DESCRICAO IN (" + Lista("PCHAVE", listaGerais) + ")");
            Atribui(q, "PCHAVE", listaGerais);
            for (q.Open(); !q.Eof(); q.Next()) {
                auto registro = std::make_unique<TParaDiv>();
                PreencheEntidade(q, *registro);
                gerais_[Chave(registro->Id_Descricao)] = std::move(registro);
            }
        } catch (const std::exception& e) {
            throw plat::Exception(std::string("Falha ao buscar ParaDiv.\r") + e.what());
        }
        // A key without a row reads as an entry of empty values, as getParaDiv answers it.
        for (auto& [chave, registro] : gerais_)
            if (!registro) registro = std::make_unique<TParaDiv>();
    }
    // Must stay last: from here on the lookups can reach this object.
    atual = this;
}

TLeituraParametrosDiv::~TLeituraParametrosDiv() {
    // Scopes end in the reverse order of their start on one thread.
    atual = anterior_;
}

// The record belongs to the reading that holds it and dies with it. When the result is false,
// registro is left untouched.
bool TLeituraParametrosDiv::ParaDiv(const plat::db::Connection& conexao, const std::string& chave,
                                    TParaDiv*& registro) {
    const std::string k = Chave(chave);
    for (TLeituraParametrosDiv* l = atual; l; l = l->anterior_) {
        // Connections are compared by address, so a reading made on another connection is passed
        // over even if both reach the same database.
        if (&l->conexao_ != &conexao) continue;
        auto it = l->gerais_.find(k);
        if (it == l->gerais_.end()) continue;
        registro = it->second.get();
        return true;
    }
    return false;
}

bool TLeituraParametrosDiv::ParaDivEmp(const plat::db::Connection& conexao, const std::string& empresa,
                                       const std::string& chave, TParaDivEmp*& registro) {
    const std::string e = Chave(empresa), k = Chave(chave);
    for (TLeituraParametrosDiv* l = atual; l; l = l->anterior_) {
        // Both the branch and the key must have been asked for. Otherwise the search moves
        // outwards, as an older reading may cover the pair.
        if (&l->conexao_ != &conexao || !l->empresas_.count(e) || !l->chavesEmpresa_.count(k)) continue;
        auto it = l->porEmpresa_.find({e, k});
        // True with a null registro means the row is known not to exist, so the caller need not
        // query for it.
        registro = it == l->porEmpresa_.end() ? nullptr : it->second.get();
        return true;
    }
    return false;
}

/*
 * Reads and writes CLASFISC rows one record at a time. Both searches append their own condition to
 * a shared column list and pass the bound query to one helper, which opens it and fills the
 * record. The two writes bind the record's properties to named parameters. A database error in a
 * write is rethrown with the verb and this class's name added to its cause, while one in a search
 * passes through as raised.
 */
#include "pos-records/products/clasfiscdao.h"

#include "core/genericdao.h"
#include "platform/db/db.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/products/vinculo.h"
#include "records/produto.h"

namespace {

// Ends with a space so that a Where clause can be appended directly. inserir and alterar spell out
// the same columns again, so a new column has to be added in all three places.
const char* const kSelecao =
    "Select Clasfisc.Codclasfis, Clasfisc.Codnbm, Clasfisc.Aliqipi, Clasfisc.Pisconfretido, Clasfisc.Codigoncm, "
    "Clasfisc.Codnatreceita, Clasfisc.Idclasfiscjava, Clasfisc.Version, Clasfisc.Coddctf_pis, "
    "Clasfisc.Coddctf_cofins, Clasfisc.IdNatReceita From Clasfisc ";

// Expects the text and parameters to be set already. Null keeps a missing row apart from a row
// whose columns are all blank or zero.
std::unique_ptr<TClasfisc> PrimeiraClasfisc(plat::db::Query& query) {
    query.Open();
    if (query.Eof()) return nullptr;
    auto clasfisc = std::make_unique<TClasfisc>();
    PreencheEntidade(query, *clasfisc);
    return clasfisc;
}

} // namespace

std::unique_ptr<TClasfisc> TClasfiscDao::buscar(const std::string& codClasFis) {
    plat::db::Query query(conexao_);
    query.SetSQL(std::string(kSelecao) + "Where CODCLASFIS = :CODCLASFIS");
    query.ParamByName("CODCLASFIS").AsString(codClasFis);
    return PrimeiraClasfisc(query);
}

// If several rows share the id, the first one the database returns is used, as no order is
// requested.
std::unique_ptr<TClasfisc> TClasfiscDao::buscarPorIdWeb(int idWeb) {
    plat::db::Query query(conexao_);
    query.SetSQL(std::string(kSelecao) + "Where Idclasfiscjava = :Idclasfiscjava");
    query.ParamByName("Idclasfiscjava").AsInteger(idWeb);
    return PrimeiraClasfisc(query);
}

bool TClasfiscDao::inserir(const TClasfisc& clasfisc) {
    plat::db::Query query(conexao_);
    query.SetSQL("INSERT INTO Clasfisc ( Clasfisc.Codclasfis, Clasfisc.Codnbm, Clasfisc.Aliqipi, Clasfisc.Pisconfretido, "
                 "Clasfisc.Codigoncm, Clasfisc.Codnatreceita, Clasfisc.Idclasfiscjava, Clasfisc.Version, "
                 "Clasfisc.Coddctf_pis, Clasfisc.Coddctf_cofins, Clasfisc.IdNatReceita ) VALUES ( :Codclasfis, "
                 ":Codnbm, :Aliqipi, :Pisconfretido, :Codigoncm, :Codnatreceita, :Idclasfiscjava, :Version, "
                 ":Coddctf_pis, :Coddctf_cofins, :IdNatReceita )");
    produtos::AtribuiPropriedades(query, clasfisc);
    try {
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TClasfiscDao", e));
    }
    return true;
}

bool TClasfiscDao::alterar(const TClasfisc& clasfisc) {
    plat::db::Query query(conexao_);
    query.SetSQL("UPDATE Clasfisc SET Clasfisc.Codnbm = :Codnbm, Clasfisc.Aliqipi = :Aliqipi, "
                 "Clasfisc.Pisconfretido = :Pisconfretido, Clasfisc.Codigoncm = :Codigoncm, "
                 "Clasfisc.Codnatreceita = :Codnatreceita, Clasfisc.Idclasfiscjava = :Idclasfiscjava, "
                 "Clasfisc.Version = :Version, Clasfisc.Coddctf_pis = :Coddctf_pis, "
                 "Clasfisc.Coddctf_cofins = :Coddctf_cofins, Clasfisc.IdNatReceita = :IdNatReceita "
                 "Where CODCLASFIS = :CODCLASFIS");
    produtos::AtribuiPropriedades(query, clasfisc);
    try {
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", "TClasfiscDao", e));
    }
    return true;
}

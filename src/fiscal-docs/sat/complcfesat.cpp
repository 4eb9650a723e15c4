/*
 * Reads, inserts and updates rows of COMPLCFESAT, one record object per row. The three statements
 * are built from the same column list, and both writes bind their parameters through Liga, so
 * list, binding and the reading in buscar have to change together. A row is found by company,
 * serial number and internal coupon number. Failures while writing are raised again as
 * plat::Exception with a message for the user; those while reading reach the caller unchanged.
 */
#include "fiscal-docs/sat/complcfesat.h"

#include <exception>

#include "platform/base/exception.h"
#include "platform/db/db.h"

namespace {

// The order matters: the first three are the key, and alterar starts its SET list at index 3. A
// new column goes after them and also needs a line in Liga and one in buscar. The names serve as
// parameter names too.
const char* const kColunas[] = {"CODEMPRESA", "NUMEROSERIE", "NUMCUPOMINTERNO", "NUMCUPOMSAT", "STATUS",
                                "CHAVEACESSO", "CFEXML", "CANCELAMENTOXML", "PROTOCOLO", "DATAHORAPROTOCOLO",
                                "IMPEXTRATO", "TIPOAMBIENTE", "MOTIVOCANC", "DATAHORAEMISSAO", "SINCEMISSAO",
                                "SINCCANCELAMENTO", "SINCERRO", "QRCODE", "NOMEDEST", "CPFCNPJDEST"};

// A moment never set (the date type's zero) is stored as null, never as 30/12/1899.
void Momento(plat::db::Param& p, TDateTime v) {
    if (v.value == 0) p.Clear();
    else p.AsDateTime(v);
}

// Binds every column by name, which suits both writes: the INSERT names them all as values, the
// UPDATE names the key in its WHERE and the rest in its SET. A statement with fewer parameters,
// like the one in buscar, binds its own.
void Liga(plat::db::Query& q, const TComplcfesat& r) {
    q.ParamByName("CODEMPRESA").AsString(r.Codempresa);
    q.ParamByName("NUMEROSERIE").AsString(r.Numeroserie);
    q.ParamByName("NUMCUPOMINTERNO").AsString(r.Numcupominterno);
    q.ParamByName("NUMCUPOMSAT").AsString(r.Numcupomsat);
    q.ParamByName("STATUS").AsString(r.Status);
    q.ParamByName("CHAVEACESSO").AsString(r.Chaveacesso);
    q.ParamByName("CFEXML").AsString(r.Cfexml);
    q.ParamByName("CANCELAMENTOXML").AsString(r.Cancelamentoxml);
    q.ParamByName("PROTOCOLO").AsString(r.Protocolo);
    Momento(q.ParamByName("DATAHORAPROTOCOLO"), r.Datahoraprotocolo);
    q.ParamByName("IMPEXTRATO").AsString(r.Impextrato);
    q.ParamByName("TIPOAMBIENTE").AsString(r.Tipoambiente);
    q.ParamByName("MOTIVOCANC").AsString(r.Motivocanc);
    Momento(q.ParamByName("DATAHORAEMISSAO"), r.Datahoraemissao);
    q.ParamByName("SINCEMISSAO").AsInteger(r.Sincemissao);
    q.ParamByName("SINCCANCELAMENTO").AsInteger(r.Sinccancelamento);
    q.ParamByName("SINCERRO").AsString(r.Sincerro);
    q.ParamByName("QRCODE").AsString(r.Qrcode);
    q.ParamByName("NOMEDEST").AsString(r.Nomedest);
    q.ParamByName("CPFCNPJDEST").AsString(r.Cpfcnpjdest);
}

} // namespace

std::unique_ptr<TComplcfesat> TComplcfesatDao::buscar(const std::string& codEmpresa, const std::string& numeroSerie,
                                                      const std::string& numCupomInterno) {
    plat::db::Query q(conexao_);
    std::string sql = "SELECT ";
    // The separator goes before each name but the first, giving "CODEMPRESA, NUMEROSERIE, ..."
    // with no trailing comma.
    for (std::size_t i = 0; i < std::size(kColunas); ++i) sql += std::string(i ? ", " : "") + kColunas[i];
    q.SetSQL(sql + " FROM COMPLCFESAT WHERE CODEMPRESA = :CODEMPRESA AND NUMEROSERIE = :NUMEROSERIE AND "
                   "NUMCUPOMINTERNO = :NUMCUPOMINTERNO");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMEROSERIE").AsString(numeroSerie);
    q.ParamByName("NUMCUPOMINTERNO").AsString(numCupomInterno);
    q.Open();
    // No row is a normal outcome answered with nullptr, so the caller must test the pointer.
    // Otherwise the first row alone is read.
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TComplcfesat>();
    auto s = [&](const char* c) { return q.FieldByName(c).AsString(); };
    r->Codempresa = s("CODEMPRESA");
    r->Numeroserie = s("NUMEROSERIE");
    r->Numcupominterno = s("NUMCUPOMINTERNO");
    r->Numcupomsat = s("NUMCUPOMSAT");
    r->Status = s("STATUS");
    r->Chaveacesso = s("CHAVEACESSO");
    r->Cfexml = s("CFEXML");
    r->Cancelamentoxml = s("CANCELAMENTOXML");
    r->Protocolo = s("PROTOCOLO");
    r->Datahoraprotocolo = q.FieldByName("DATAHORAPROTOCOLO").AsDateTime();
    r->Impextrato = s("IMPEXTRATO");
    r->Tipoambiente = s("TIPOAMBIENTE");
    r->Motivocanc = s("MOTIVOCANC");
    r->Datahoraemissao = q.FieldByName("DATAHORAEMISSAO").AsDateTime();
    r->Sincemissao = q.FieldByName("SINCEMISSAO").AsInteger();
    r->Sinccancelamento = q.FieldByName("SINCCANCELAMENTO").AsInteger();
    r->Sincerro = s("SINCERRO");
    r->Qrcode = s("QRCODE");
    r->Nomedest = s("NOMEDEST");
    r->Cpfcnpjdest = s("CPFCNPJDEST");
    return r;
}

bool TComplcfesatDao::inserir(const TComplcfesat& r) {
    try {
        std::string colunas, parametros;
        // Both lists grow in the same step, so each column meets its own parameter by position:
        // "CODEMPRESA, NUMEROSERIE" against ":CODEMPRESA, :NUMEROSERIE".
        for (std::size_t i = 0; i < std::size(kColunas); ++i) {
            colunas += std::string(i ? ", " : "") + kColunas[i];
            parametros += std::string(i ? ", :" : ":") + kColunas[i];
        }
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO COMPLCFESAT (" + colunas + ") VALUES (" + parametros + ")");
        Liga(q, r);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        // Only the text of the original exception survives; its type is lost to the caller. The
        // method thus answers true or raises, never false.
        throw plat::Exception(std::string("Ocorreu um erro ao tentar inserir os dados da TComplcfesatDao.\rMotivo: ") +
                              e.what());
    }
}

// Writes every column outside the key, so r must be complete, for instance loaded by buscar and
// then changed: a field left at its default overwrites the stored value. The key fields only
// select the row and cannot be altered here. True means that the statement ran without raising;
// the number of rows it touched is not looked at.
bool TComplcfesatDao::alterar(const TComplcfesat& r) {
    try {
        std::string sets;
        // Index 3 gives "NUMCUPOMSAT = :NUMCUPOMSAT" and index 4 adds ", STATUS = :STATUS"; the
        // comma test uses 3 as well, so the two must change together if the key grows.
        for (std::size_t i = 3; i < std::size(kColunas); ++i)
            sets += std::string(i > 3 ? ", " : "") + kColunas[i] + " = :" + kColunas[i];
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE COMPLCFESAT SET " + sets + " WHERE CODEMPRESA = :CODEMPRESA AND NUMEROSERIE = :NUMEROSERIE AND "
                 "NUMCUPOMINTERNO = :NUMCUPOMINTERNO");
        Liga(q, r);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar atualizar os dados da TComplcfesatDao.\rMotivo: ") +
                              e.what());
    }
}

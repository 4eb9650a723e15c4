/*
 * Reads received cheques and never writes them. Both searches start from the same SELECT over 48
 * columns, add their own WHERE with bound parameters, and turn rows into objects through the same
 * function. One search returns a single cheque, the other a list that owns its cheques. Both give
 * a null pointer when nothing matches, and database errors pass to the caller unchanged.
 */
#include "pos-records/finance/preterc.h"

#include <array>

#include "platform/db/db.h"
#include "pos-records/finance/colunas.h"

using namespace financas;

namespace {

using RegPreterc = TPreterc;

// Serves both the SELECT list and the reading of each row, so what is asked for and what is read
// cannot drift apart. The seven date columns all use DtH, which keeps the time of day.
const std::array<Coluna<RegPreterc>, 48> kColunasPreterc{{
    Txt<RegPreterc>("CODEMPRESA", &RegPreterc::Codempresa),
    Txt<RegPreterc>("CODBANCO", &RegPreterc::Codbanco),
    Txt<RegPreterc>("CODAGEN", &RegPreterc::Codagen),
    Txt<RegPreterc>("CONTA", &RegPreterc::Conta),
    Txt<RegPreterc>("NUMCHEQUE", &RegPreterc::Numcheque),
    Txt<RegPreterc>("MARCADO", &RegPreterc::Marcado),
    Txt<RegPreterc>("NOMEBANCO", &RegPreterc::Nomebanco),
    DtH<RegPreterc>("DT_EMISSAO", &RegPreterc::Dt_emissao),
    DtH<RegPreterc>("DT_ENTRADA", &RegPreterc::Dt_entrada),
    Dbl<RegPreterc>("VLRCHEQUE", &RegPreterc::Vlrcheque),
    Txt<RegPreterc>("HISTORICO", &RegPreterc::Historico),
    Txt<RegPreterc>("SACADO", &RegPreterc::Sacado),
    Txt<RegPreterc>("CODCLIENTE", &RegPreterc::Codcliente),
    Txt<RegPreterc>("LANCADO", &RegPreterc::Lancado),
    Txt<RegPreterc>("CODMOEDA", &RegPreterc::Codmoeda),
    Txt<RegPreterc>("VENDEDOR", &RegPreterc::Vendedor),
    Txt<RegPreterc>("NUMDOCORIG", &RegPreterc::Numdocorig),
    Txt<RegPreterc>("CHDEVOLVIDO", &RegPreterc::Chdevolvido),
    Txt<RegPreterc>("CGCCPF", &RegPreterc::Cgccpf),
    Txt<RegPreterc>("CODFORNEC", &RegPreterc::Codfornec),
    Int<RegPreterc>("ORDEMLIQPAGAR", &RegPreterc::Ordemliqpagar),
    Txt<RegPreterc>("TELEFONE", &RegPreterc::Telefone),
    DtH<RegPreterc>("DT_BAIXA", &RegPreterc::Dt_baixa),
    Txt<RegPreterc>("NUMORD", &RegPreterc::Numord),
    Int<RegPreterc>("CODLIQVALOR", &RegPreterc::Codliqvalor),
    Txt<RegPreterc>("CODBANCODESCONTO", &RegPreterc::Codbancodesconto),
    Dbl<RegPreterc>("VALORDESCONTADO", &RegPreterc::Valordescontado),
    DtH<RegPreterc>("DATADESCONTO", &RegPreterc::Datadesconto),
    Txt<RegPreterc>("USUARIO", &RegPreterc::Usuario),
    Txt<RegPreterc>("BANDAMAGNETICA", &RegPreterc::Bandamagnetica),
    Txt<RegPreterc>("DESTINO", &RegPreterc::Destino),
    Txt<RegPreterc>("CODBANCOCUSTODIA", &RegPreterc::Codbancocustodia),
    Txt<RegPreterc>("CODCARTCUSTODIA", &RegPreterc::Codcartcustodia),
    Int<RegPreterc>("NUMCUSTODIA", &RegPreterc::Numcustodia),
    DtH<RegPreterc>("DATACUSTODIA", &RegPreterc::Datacustodia),
    Txt<RegPreterc>("CODBANCOCUSTODIAANT", &RegPreterc::Codbancocustodiaant),
    Txt<RegPreterc>("CODCARTCUSTODIAANT", &RegPreterc::Codcartcustodiaant),
    Int<RegPreterc>("NUMCUSTODIAANT", &RegPreterc::Numcustodiaant),
    DtH<RegPreterc>("DATACUSTODIAANT", &RegPreterc::Datacustodiaant),
    Txt<RegPreterc>("TIPOSERVICOCDL", &RegPreterc::Tiposervicocdl),
    Txt<RegPreterc>("PROTOCOLOCDL", &RegPreterc::Protocolocdl),
    Txt<RegPreterc>("NUMAUTORIZACAO", &RegPreterc::Numautorizacao),
    DtH<RegPreterc>("DT_ESTORNO", &RegPreterc::Dt_estorno),
    Dbl<RegPreterc>("JUROS", &RegPreterc::Juros),
    Txt<RegPreterc>("NUMORDRECEBER", &RegPreterc::Numordreceber),
    Txt<RegPreterc>("NUMORDMOVIREC", &RegPreterc::Numordmovirec),
    Txt<RegPreterc>("NUMDOCORIGPED", &RegPreterc::Numdocorigped),
    Txt<RegPreterc>("NUMORDLANCCTB", &RegPreterc::Numordlancctb),
}};

// Ends at the table name without a trailing space, so a clause added by a caller has to begin with
// one; otherwise "Preterc" and "WHERE" would run together.
std::string Select() { return "SELECT " + Nomes<RegPreterc>(kColunasPreterc) + " FROM Preterc"; }

// Copies the current row into a new cheque and leaves the cursor where it is. The query must
// already be open and not at its end.
std::unique_ptr<TPreterc> Cheque(plat::db::Query& query) {
    auto cheque = std::make_unique<TPreterc>();
    LeTodas<RegPreterc>(query, *cheque, kColunasPreterc);
    return cheque;
}

} // namespace

// A drawer may have many cheques, and only the first row is read. With no ORDER BY, which one that
// is depends on the database, so callers should rely only on what is common to that drawer's
// cheques.
std::unique_ptr<TPreterc> TPretercDaoImpl::buscarPorCgccpf(const std::string& cgccpf) {
    plat::db::Query query(conexao_);
    // The number is compared as given, with no change to its punctuation, so it must be written
    // the way the column stores it.
    query.SetSQL(Select() + " WHERE Preterc.Cgccpf = :Cgccpf");
    query.ParamByName("Cgccpf").AsString(cgccpf);
    query.Open();
    if (query.Eof()) return nullptr;
    return Cheque(query);
}

// Both values must match, since the search is limited to one branch as well as to one document
// number.
std::unique_ptr<TColPreterc> TPretercDaoImpl::buscarPorDocumento(const std::string& codigoEmpresa,
                                                                 const std::string& documentoOrigem) {
    plat::db::Query query(conexao_);
    query.SetSQL(Select() + " WHERE Preterc.CodEmpresa = :CodEmpresa And Preterc.NumDocOrig = :NumDocOrig");
    query.ParamByName("CodEmpresa").AsString(codigoEmpresa);
    query.ParamByName("NumDocOrig").AsString(documentoOrigem);
    query.Open();
    // Leaves before the list is created, so a list that is returned holds at least one cheque and
    // the loop below runs at least once.
    if (query.Eof()) return nullptr;
    auto lista = std::make_unique<TColPreterc>();
    // Each row is read before Next moves on, and its cheque passes into the list's ownership.
    // Three rows give positions 0, 1 and 2 and a Count of 3. Pointers taken with GetItem are good
    // only while the list lives.
    for (; !query.Eof(); query.Next()) lista->Add(Cheque(query));
    return lista;
}

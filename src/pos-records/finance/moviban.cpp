/*
 * Writes one bank-account movement as a single INSERT built from a column table. The table pairs
 * each database column with a member of TMoviban, and inserir hands it to three helpers, for the
 * column names, the placeholders and the bound values, so the three parts keep the same order. A
 * new column needs a member in the class and an entry here.
 */
#include "pos-records/finance/moviban.h"

#include <array>

#include "platform/db/db.h"
#include "pos-records/finance/colunas.h"

using namespace financas;

namespace {

using M = TMoviban;

// The entry's kind decides how the value is bound: Dat sends the date alone and DtH keeps the time
// of day, so DATAMOV loses its hour while DATAHORA keeps it. The size 33 has to grow with a new
// entry.
const std::array<Coluna<M>, 33> kColunasMoviban{{
    Txt<M>("CODEMPRESA", &M::Codempresa),
    Txt<M>("CODBANCO", &M::Codbanco),
    Txt<M>("CODAGEN", &M::Codagen),
    Txt<M>("CONTA", &M::Conta),
    Dat<M>("DATAMOV", &M::Datamov),
    Txt<M>("NUMORD", &M::Numord),
    Txt<M>("TIPOLANC", &M::Tipolanc),
    Txt<M>("NUMDOC", &M::Numdoc),
    Txt<M>("DC", &M::Dc),
    Dbl<M>("VALORMOV", &M::Valormov),
    Dbl<M>("VLRSALDO", &M::Vlrsaldo),
    Dbl<M>("VLRSALDOCONCILIADO", &M::Vlrsaldoconciliado),
    Txt<M>("CONCILIADO", &M::Conciliado),
    Txt<M>("LANCAVULSO", &M::Lancavulso),
    Txt<M>("CODMOEDA", &M::Codmoeda),
    Txt<M>("CC", &M::Cc),
    Txt<M>("NUMBORD", &M::Numbord),
    Txt<M>("NUMORD2", &M::Numord2),
    Int<M>("CTCONTAB", &M::Ctcontab),
    Txt<M>("HISTORICO", &M::Historico),
    DtH<M>("DATAHORA", &M::Datahora),
    Txt<M>("NUMDOCORIG", &M::Numdocorig),
    Txt<M>("CENTROCUSTO", &M::Centrocusto),
    Txt<M>("NUMORDCX", &M::Numordcx),
    Txt<M>("TELACONCILIACAO", &M::Telaconciliacao),
    Txt<M>("NUMORDTRANSF", &M::Numordtransf),
    Txt<M>("ESTORNADO", &M::Estornado),
    Dat<M>("DATAORIGINAL", &M::Dataoriginal),
    Int<M>("ORIGEM", &M::Origem),
    Txt<M>("CODEMPRESAORIGEM", &M::CodEmpresaOrigem),
    Int<M>("REFDEPOSITO", &M::RefDeposito),
    Int<M>("IDPAGAMENTODIGITAL", &M::IdPagamentoDigital),
    Txt<M>("ROTINADEORIGEM", &M::RotinaDeOrigem),
}};

} // namespace

bool TMovibanDao::inserir(const TMoviban& movimento) {
    try {
        plat::db::Query query(conexao_);
        query.SetSQL("INSERT INTO Moviban (" + Nomes<M>(kColunasMoviban) + ") VALUES (" + Parametros<M>(kColunasMoviban) + ")");
        AtribuiTodas<M>(query, movimento, kColunasMoviban);
        query.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        // Has to raise, because no return follows it in a method that owes a bool.
        ErroGravacao("inserir", "TMovibanDao", e);
    }
}

/*
 * Reads LOTES rows and turns them into TLotes records, either row by row or summed into balances
 * per lot. TLotesDaoImpl checks once, on construction, whether the ID column exists; each search
 * then builds its SQL, binds values, opens the query and passes the current row to LeLinha or
 * LeSaldo. Lists come back as ULotes::TColLotes, which keeps the records read for it alive. A
 * search that finds no row returns a null pointer, so callers test for that before using the
 * result.
 */
#include "pos-records/stock/lotesdao.h"

#include "core/campoutil.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace {

// The inner select groups by its first five columns, so one lot code with two expiry dates gives
// two balances. Entries of 10 and 5 with 3 and 0 written off and 2 and 1 reserved give 15, 3 and
// 3, leaving 9 available. The outer select lets callers append an ORDER BY on plain column names.
// buscarLote searches this text for the CODPROD condition, so both must be changed together.
const char* const kSaldos =
    "SELECT CODEMPRESA, CODPROD, CODLOTE, DT_VALIDADE, DT_FABRICACAO, QUANTIDADE, QTDEBAIXADA, "
    "QTDERESERVADA, QTDEDISPONIVEL FROM ( SELECT LOTES.CODEMPRESA, LOTES.CODPROD, LOTES.CODLOTE, "
    "LOTES.DT_VALIDADE, LOTES.DT_FABRICACAO, SUM(LOTES.QUANTIDADE) AS QUANTIDADE, "
    "SUM(LOTES.QTDEBAIXADA) AS QTDEBAIXADA, SUM (LOTES.QTDERESERVADA) AS QTDERESERVADA, "
    "SUM(LOTES.QUANTIDADE - LOTES.QTDEBAIXADA - LOTES.QTDERESERVADA) AS QTDEDISPONIVEL FROM LOTES "
    "WHERE LOTES.CODEMPRESA = :CODEMPRESA AND LOTES.CODPROD = :CODPROD GROUP BY 1,2,3,4,5 ) ";

// Reads only the row the query stands on; moving the cursor is the caller's job. QtdeNFEntrada and
// ReferenciaProd are not filled here and keep their defaults.
std::unique_ptr<TLotes> LeLinha(plat::db::Query& q, bool comId) {
    auto lote = std::make_unique<TLotes>();
    lote->CodEmpresa = q.FieldByName("CODEMPRESA").AsString();
    lote->Tipomov = q.FieldByName("TIPOMOV").AsString();
    lote->CodFornec = q.FieldByName("CODFORNEC").AsString();
    lote->Documento = q.FieldByName("DOCUMENTO").AsString();
    lote->CodProd = q.FieldByName("CODPROD").AsString();
    lote->Codlote = q.FieldByName("CODLOTE").AsString();
    lote->Dt_fabricacao = q.FieldByName("DT_FABRICACAO").AsDateTime();
    lote->Dt_validade = q.FieldByName("DT_VALIDADE").AsDateTime();
    lote->Dt_entrada = q.FieldByName("DT_ENTRADA").AsDateTime();
    lote->Quantidade = q.FieldByName("QUANTIDADE").AsFloat();
    lote->Preco = q.FieldByName("PRECO").AsFloat();
    lote->Qtdebaixada = q.FieldByName("QTDEBAIXADA").AsFloat();
    lote->Percgerminacao = q.FieldByName("PERCGERMINACAO").AsFloat();
    lote->Partida = q.FieldByName("PARTIDA").AsString();
    lote->Numdocorig = q.FieldByName("NUMDOCORIG").AsString();
    lote->Codfabr = q.FieldByName("CODFABR").AsString();
    lote->Precovenda = q.FieldByName("PRECOVENDA").AsFloat();
    lote->Precovenda2 = q.FieldByName("PRECOVENDA2").AsFloat();
    lote->Precovenda3 = q.FieldByName("PRECOVENDA3").AsFloat();
    lote->Precovenda4 = q.FieldByName("PRECOVENDA4").AsFloat();
    lote->QtdeReservada = q.FieldByName("QTDERESERVADA").AsFloat();
    // Asked for only when the caller knows the column exists, since ID is not present in every
    // LOTES table.
    if (comId) lote->ID = q.FieldByName("ID").AsInteger();
    return lote;
}

// Fills just what the grouped query returns. Document, supplier, prices and ID keep their
// defaults, because one balance may merge several rows that differ in them.
std::unique_ptr<TLotes> LeSaldo(plat::db::Query& q) {
    auto lote = std::make_unique<TLotes>();
    lote->CodEmpresa = q.FieldByName("CODEMPRESA").AsString();
    lote->CodProd = q.FieldByName("CODPROD").AsString();
    lote->Codlote = q.FieldByName("CODLOTE").AsString();
    lote->Dt_validade = q.FieldByName("DT_VALIDADE").AsDateTime();
    lote->Dt_fabricacao = q.FieldByName("DT_FABRICACAO").AsDateTime();
    lote->Quantidade = q.FieldByName("QUANTIDADE").AsFloat();
    lote->Qtdebaixada = q.FieldByName("QTDEBAIXADA").AsFloat();
    lote->QtdeReservada = q.FieldByName("QTDERESERVADA").AsFloat();
    return lote;
}

} // namespace

namespace ULotes {

TLotes* TColLotes::GetItem(int indice) const {
    // The sign is checked before the cast to size_t, where -1 would become a huge index. With
    // three records, 0 to 2 are accepted.
    if (indice < 0 || indice >= Count())
        throw plat::EListError("List index out of bounds (" + std::to_string(indice) + ")");
    return itens_[static_cast<std::size_t>(indice)];
}

// Ownership goes to proprios_ and the position to itens_; the returned pointer is for use only and
// must not be deleted.
TLotes* TColLotes::adicionar(std::unique_ptr<TLotes> lote) {
    // Taken before the move, which leaves lote empty.
    TLotes* p = lote.get();
    proprios_.push_back(std::move(lote));
    itens_.push_back(p);
    return p;
}

// A lot with 10 entered, 4 written off and 2 reserved adds 6 here, while its QuantidadeLivre gives
// 4.
double TColLotes::saldoTotal() const {
    double total = 0;
    for (const TLotes* lote : itens_) total += lote->Quantidade - lote->Qtdebaixada;
    return total;
}

// Records appended by plain pointer are not in the result, as the list never owned them.
// Afterwards itens_ still points at the released records, so the returned list must outlive any
// further use of this one. A second call returns an empty list unless owned records were added in
// between.
std::unique_ptr<plat::TObjectList<TLotes>> TColLotes::liberaProprios() {
    auto lista = std::make_unique<plat::TObjectList<TLotes>>();
    for (auto& lote : proprios_) lista->Add(std::move(lote));
    // The moves left only null pointers behind; they are dropped so that a later call does not
    // hand them out.
    proprios_.clear();
    return lista;
}

} // namespace ULotes

TLotesDaoImpl::TLotesDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {
    try {
        temId_ = TCampoUtil::existeCampo(conexao_, "LOTES", "ID");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao instanciar TLotesDaoImpl.\r") + e.what());
    }
}

// An empty condition reads the whole table. The sort order is appended after the condition, so the
// condition must not bring an ORDER BY of its own.
std::unique_ptr<ULotes::TColLotes> TLotesDaoImpl::buscarLista(const std::string& condicao) {
    std::string sql = " Select *        From Lotes ";
    if (!condicao.empty()) sql += "\r\n" + condicao;
    sql += "\r\nORDER BY LOTES.DT_VALIDADE, LOTES.CODLOTE ";
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<ULotes::TColLotes>();
    for (; !q.Eof(); q.Next()) lista->adicionar(LeLinha(q, temId_));
    return lista;
}

// The condition follows the Where directly, so it must not be empty. No order is added here: when
// several rows match, the condition itself has to settle which comes first.
std::unique_ptr<TLotes> TLotesDaoImpl::buscarPorCondicao(const std::string& condicao) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Select *        From Lotes \r\n Where " + condicao);
    q.Open();
    if (q.Eof()) return nullptr;
    return LeLinha(q, false);
}

std::unique_ptr<ULotes::TColLotes> TLotesDaoImpl::buscarSaldos(const std::string& codProd, const std::string& codEmpresa) {
    try {
        plat::db::Query q(conexao_);
        // Sorts the outer select, where the columns no longer carry the LOTES prefix.
        q.SetSQL(std::string(kSaldos) + "ORDER BY DT_VALIDADE, CODLOTE ");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("CODPROD").AsString(codProd);
        q.Open();
        if (q.Eof()) return nullptr;
        auto lista = std::make_unique<ULotes::TColLotes>();
        for (; !q.Eof(); q.Next()) lista->adicionar(LeSaldo(q));
        return lista;
    } catch (const std::exception& e) {
        // Covers reading the rows as well as opening the query. Finding no row is not an error and
        // has already returned null.
        throw plat::Exception(std::string("Erro ao retornar coleção de lotes.\r") + e.what());
    }
}

// Narrows the shared balance query before it groups, so only rows of this lot are summed. With an
// expiry date and a zero manufacturing date, only DT_VALIDADE is added as a filter. Without dates
// a lot may have several balances, one per pair of dates, and just the first one fetched is
// returned.
std::unique_ptr<TLotes> TLotesDaoImpl::buscarLote(const std::string& codEmpresa, const std::string& codProd,
                                                  const std::string& codLote, TDateTime dtValidade,
                                                  TDateTime dtFabricacao) {
    std::string condicao = "AND LOTES.CODPROD = :CODPROD  AND LOTES.CODLOTE = :CODLOTE  ";
    if (dtFabricacao.value != 0) condicao += "AND LOTES.DT_FABRICACAO = :DT_FABRICACAO ";
    if (dtValidade.value != 0) condicao += "AND LOTES.DT_VALIDADE = :DT_VALIDADE ";
    std::string sql = kSaldos;
    const std::string alvo = "AND LOTES.CODPROD = :CODPROD";
    // The searched text must stand in kSaldos exactly as in alvo; otherwise find returns npos and
    // replace throws std::out_of_range.
    sql.replace(sql.find(alvo), alvo.size(), condicao);
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("CODLOTE").AsString(codLote);
    // Each date is bound under the same test that added its placeholder, so the SQL and its
    // parameters stay in step.
    if (dtFabricacao.value != 0) q.ParamByName("DT_FABRICACAO").AsDate(dtFabricacao);
    if (dtValidade.value != 0) q.ParamByName("DT_VALIDADE").AsDate(dtValidade);
    q.Open();
    if (q.Eof()) return nullptr;
    return LeSaldo(q);
}

// Sums over all dates of the lot code, unlike buscarLote, and ignores reservations: entries of 10
// and 5 with 4 written off give 11.
double TLotesDaoImpl::saldoLote(const std::string& codEmpresa, const std::string& codProd, const std::string& codLote) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select SUM (LOTES.QUANTIDADE) AS QUANTIDADE, SUM (LOTES.QTDEBAIXADA) AS QUANTBAIXADA "
             "From LOTES Where LOTES.CODEMPRESA = :PCODEMPRESA And LOTES.CODPROD = :PCODPROD "
             "And LOTES.CODLOTE = :PCODLOTE ");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PCODLOTE").AsString(codLote);
    q.Open();
    if (q.Eof()) return 0;
    return q.FieldByName("QUANTIDADE").AsFloat() - q.FieldByName("QUANTBAIXADA").AsFloat();
}

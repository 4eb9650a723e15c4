// Nozzle totaliser readings of a shift and the missing-fuelling check: the litres a nozzle's
// totaliser moved on the business day that no recorded fuelling explains become pending
// fuellings the front end can sell.
#include <memory>
#include <string>

#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// Rounded to two decimals by formatting and reading back.
double Round2(double v) { return plat::StrToFloatDef(plat::FormatFloat("0.00", v), 0); }

// Shared by the daily totals below. The SQL passed in must name its result VALOR and use both
// PCodBico and PData, because these are read and bound here by name.
double Valor(TDmFireBird& dm, const std::string& sql, const std::string& codBico, plat::TDateTime data) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(sql);
    q->ParamByName("PCodBico").AsString(codBico);
    q->ParamByName("PData").AsDate(data);
    q->Open();
    return q->Eof() ? 0.0 : Round2(consultas::Numero(*q, "VALOR"));
}

// The daily totals are built by joining these pieces. This one ends inside its WHERE clause, so
// further conditions can be added after it starting with AND.
const char* const kDoDia = " FROM MVABAST WHERE CODBICO = :PCodBico AND DATA = :PData";
// A null REMANESCENTE counts as "N", so rows without the mark stay in the totals.
const char* const kNaoRemanescente = " AND COALESCE(REMANESCENTE, 'N') <> 'S'";

} // namespace

// Remainders are left out, so the fuellings made up by the missing-fuelling check cannot affect
// the day's highest reading. A day without fuellings gives 0.
double TDmFireBird::MaiorEncerranteDia(const std::string& CodBico, plat::TDateTime Data) {
    return Valor(*this, std::string("SELECT COALESCE(MAX(ENCERRANTEFINAL), 0) AS VALOR") + kDoDia + kNaoRemanescente,
                 CodBico, Data);
}
// The opening reading is worked out from the final reading less the litres: a fuelling that ended
// at 1050.00 after 20.00 litres started at 1030.00. The lowest such value of the day is taken.
double TDmFireBird::MenorEncerranteDia(const std::string& CodBico, plat::TDateTime Data) {
    return Valor(*this,
                 std::string("SELECT COALESCE(MIN(ENCERRANTEFINAL - LITRAGEM), 0) AS VALOR") + kDoDia + kNaoRemanescente,
                 CodBico, Data);
}
// The four sums by EMITIDO letter are kept apart so that the caller can subtract each group; this
// one takes "S".
double TDmFireBird::SomaLitragemEmitidoS(const std::string& CodBico, plat::TDateTime Data) {
    return Valor(*this, std::string("SELECT COALESCE(SUM(LITRAGEM), 0) AS VALOR") + kDoDia + kNaoRemanescente +
                            " AND EMITIDO = 'S'",
                 CodBico, Data);
}
double TDmFireBird::SomaLitragemEmitidoF(const std::string& CodBico, plat::TDateTime Data) {
    return Valor(*this, std::string("SELECT COALESCE(SUM(LITRAGEM), 0) AS VALOR") + kDoDia + kNaoRemanescente +
                            " AND EMITIDO = 'F'",
                 CodBico, Data);
}
double TDmFireBird::SomaLitragemEmitidoA(const std::string& CodBico, plat::TDateTime Data) {
    // Gauged fuellings count even when they are remainders.
    return Valor(*this, std::string("SELECT COALESCE(SUM(LITRAGEM), 0) AS VALOR") + kDoDia + " AND EMITIDO = 'A'",
                 CodBico, Data);
}
double TDmFireBird::SomaLitragemEmitidoN(const std::string& CodBico, plat::TDateTime Data) {
    return Valor(*this, std::string("SELECT COALESCE(SUM(LITRAGEM), 0) AS VALOR") + kDoDia + kNaoRemanescente +
                            " AND EMITIDO = 'N'",
                 CodBico, Data);
}

double TDmFireBird::VariacaoSubstPlaca(const std::string& CodBico, plat::TDateTime Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 COALESCE(ENCERRANTEAPOSSUBST, 0) - COALESCE(ENCERRANTEANTESSUBST, 0) AS VALOR FROM "
              "SUBST_PLACA_ELETRONICA WHERE CODBOMBA = :PCodBomba AND CODBICO = :PCodBico AND DATASUBSTITUICAO = "
              ":PData ORDER BY CODSUBSTITUICAO DESC");
    q->ParamByName("PCodBomba").AsString(posto::Inicio(CodBico, 2));
    q->ParamByName("PCodBico").AsString(CodBico.size() > 3 ? CodBico.substr(3, 2) : std::string());
    q->ParamByName("PData").AsDate(Data);
    q->Open();
    return q->Eof() ? 0.0 : Round2(consultas::Numero(*q, "VALOR"));
}

double TDmFireBird::BuscaPrecoBico(const std::string& CodBico) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT COALESCE(PRECOVENDA, 0) AS PRECO FROM BOMBAS WHERE CODBICO = :PCodBico");
    q->ParamByName("PCodBico").AsString(CodBico);
    q->Open();
    return q->Eof() ? 0.0 : Round2(consultas::Numero(*q, "PRECO"));
}

// When the nozzle, its tank or the tank's product is not registered, the joins return no row and
// both arguments keep what they had.
void TDmFireBird::BuscaProdutoBico(const std::string& CodBico, std::string& CodProd, std::string& CodGrade) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT T.CODPROD, B.CODTANQUE FROM BOMBAS B INNER JOIN TANQUES T ON T.CODTANQUE = B.CODTANQUE AND "
              "T.CODEMPRESA = B.CODEMPRESA INNER JOIN PRODUTO P ON P.CODPROD = T.CODPROD WHERE B.CODBICO = :PCodBico");
    q->ParamByName("PCodBico").AsString(CodBico);
    q->Open();
    if (q->Eof()) return;
    CodProd = consultas::Texto(*q, "CODPROD");
    const std::string tanque = consultas::Texto(*q, "CODTANQUE");
    // The grade code is the tank code without its third character: "12/34567" becomes "1234567".
    // GravaAbastecimentos reaches the same form by removing the slash.
    CodGrade = posto::Inicio(tanque, 2) + (tanque.size() > 3 ? tanque.substr(3, 5) : std::string());
}

// The reading counts only if it was taken today or later by the calendar date. Grouping is by the
// reading itself, so each distinct value is tested against its own latest date. With no match the
// result is 0.
double TDmFireBird::BuscaEncerranteFinalTurno(const std::string& CodEmpresa, const std::string& CodTurno,
                                              const std::string& CodBico) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT COALESCE(ENCERRANTEFIM, 0) AS ENCERRANTEFIM FROM MVENCERRANTES WHERE CODEMPRESA = :PCodEmpresa "
              "AND CODTURNO = :PCodTurno AND CODBICO = :PCodBico GROUP BY COALESCE(ENCERRANTEFIM, 0) HAVING "
              "CAST(MAX(DATALEITURA) AS DATE) >= :PHoje");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PCodTurno").AsString(CodTurno);
    q->ParamByName("PCodBico").AsString(CodBico);
    q->ParamByName("PHoje").AsDate(plat::Date());
    q->Open();
    return q->Eof() ? 0.0 : consultas::Numero(*q, "ENCERRANTEFIM");
}

// Builds the fuellings in memory and saves nothing; GravaAbastecimentos can write such a list. The
// caller owns the result and must test for nullptr, which means either no nozzles or nothing
// missing.
std::unique_ptr<TColAbastecimento> TDmFireBird::BuscaAbastecimentosFaltantes() {
    auto bicos = BuscaTanquesTurno();
    if (!bicos || bicos->Count() == 0) return nullptr;
    const plat::TDateTime dia = consultas::DataMovimento();
    auto lista = std::make_unique<TColAbastecimento>();
    for (const auto& b : *bicos) {
        const std::string& codBico = b->CodBico;
        // Litres the totaliser moved, less those already explained. With readings from 1000.00 to
        // 1500.00 and sums of 300.00, 50.00, 20.00 and 100.00 and no board change, 30.00 remain.
        // The outer rounding removes binary residue that could otherwise tip the comparison below.
        const double movimento = Round2(MaiorEncerranteDia(codBico, dia) - MenorEncerranteDia(codBico, dia) -
                                        SomaLitragemEmitidoS(codBico, dia) - SomaLitragemEmitidoF(codBico, dia) -
                                        SomaLitragemEmitidoA(codBico, dia) - VariacaoSubstPlaca(codBico, dia) -
                                        SomaLitragemEmitidoN(codBico, dia));
        const double remanescente = CalculaRemanescenteBico(codBico, dia);
        // The comparison is strict: 30.00 unexplained litres against a remainder of 30.00 add
        // nothing.
        if (movimento > remanescente) {
            auto a = std::make_unique<TAbastecimento>();
            a->CodBico = codBico;
            a->Litragem = movimento;
            BuscaProdutoBico(codBico, a->CodProd, a->CodGrade);
            a->PrecoUnit = BuscaPrecoBico(codBico);
            // The fuelling is stamped with the current calendar date and time, whereas its litres
            // were measured on the business day in dia.
            a->Data = plat::Date();
            a->Hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
            lista->Add(std::move(a));
        }
    }
    if (lista->Count() == 0) return nullptr;
    return lista;
}

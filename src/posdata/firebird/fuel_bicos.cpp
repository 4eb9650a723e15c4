// Pump nozzles, their tanks and encerrante readings: the nozzles of the seller's current shift
// with the litres pumped and gauged in it, one nozzle by code or by number, the readings and
// volumes of a business day, of the current coupon and of the pending fuellings, and the volume
// pumped on the business day and not sold. Reads only.
#include <memory>
#include <string>

#include "core/funcoes.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// The nozzle's settings of a BOMBAS row.
void LeBico(plat::db::Query& q, TBico& b) {
    // Expects the query to stand on a row that carries all the columns of kColunasBico.
    // BuscaTanquesTurno and BuscaBico both build their SELECT from that list, so a field read here
    // needs its column added there as well.
    b.CodTanque = consultas::Texto(q, "CODTANQUE");
    b.CodBico = consultas::Texto(q, "CODBICO");
    b.Descricao = consultas::Texto(q, "DESCRICAO");
    // This is the stored base reading. BuscaTanquesTurno adds the litres of the shift to it to get
    // the closing one.
    b.EncerranteInicial = consultas::Numero(q, "ENCERRANTEINI");
    b.CodEmpresa = consultas::Texto(q, "CODEMPRESA");
    b.PrecoPista = consultas::Numero(q, "PRECOPISTA");
    b.PrecoVenda = consultas::Numero(q, "PRECOVENDA");
    b.Ativo = consultas::Texto(q, "ATIVO");
    // BuscaEncerrantesDia adds this column's value to an opening reading that is below zero.
    b.ViraBomba = consultas::Numero(q, "VIRABOMBA");
    b.PrecoDiferenciado = consultas::Texto(q, "PRECODIFERENCIADO");
    b.CodConcentrador = consultas::Texto(q, "CODCONCENTRADOR");
    b.JaEncerrou = consultas::Texto(q, "JAENCERROU");
    b.CodProdOrig = consultas::Texto(q, "CODPRODORIG");
    b.StatusBico = consultas::Texto(q, "STATUSBICO");
}

// The list is pasted after SELECT, so the statement must name BOMBAS with the alias B. The prefix
// is needed because TANQUES, joined in BuscaTanquesTurno, has CODTANQUE, DESCRICAO and CODEMPRESA
// too. It ends without a comma; whoever appends columns starts with one.
const char* const kColunasBico =
    "B.CODTANQUE, B.CODBICO, B.DESCRICAO, B.ENCERRANTEINI, B.CODEMPRESA, B.PRECOPISTA, B.PRECOVENDA, B.ATIVO, "
    "B.VIRABOMBA, B.PRECODIFERENCIADO, B.CODCONCENTRADOR, B.JAENCERROU, B.CODPRODORIG, B.STATUSBICO";

// A trimmed slice of the shift text (1-based position).
std::string Parte(const std::string& texto, std::size_t posicao, std::size_t largura) {
    // A text that ends before the slice gives an empty string instead of the exception substr
    // would throw. One that ends inside the slice gives what is there. The position must be at
    // least 1, since posicao - 1 would wrap around for 0.
    if (texto.size() < posicao) return "";
    return plat::Trim(texto.substr(posicao - 1, largura));
}

} // namespace

// Cuts the opening time, closing time and date out of the fixed-width shift text, then lets one
// statement compute both totals per nozzle inside that window. The three slices adjoin: 78 plus 8
// is 86, and 86 plus 8 is 94, so a change in the layout of the text moves all of them. The result
// is null when the company has no nozzle to list; otherwise the caller owns the list.
std::unique_ptr<TColBicos> TDmFireBird::BuscaTanquesTurno() {
    const std::string turno = BuscaTurnoVendedor(posto::VendedorOperador(), false);
    const std::string abertura = Parte(turno, 78, 8);
    const std::string fechamento = Parte(turno, 86, 8);
    // Without an open shift the date does not convert and the error reaches the caller.
    const plat::TDateTime data = plat::StrToDate(Parte(turno, 94, 10));

    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The closing reading is ENCERRANTEINI plus the litres of the shift: 1000 with fuellings of 20
    // and 30 gives 1050. Gauged litres are summed apart, by DATAAFERICAO and HORAAFERICAO and only
    // where EMITIDO is 'A'. Both sums leave out remanent rows, and an empty REMANESCENTE counts as
    // 'N'. A nozzle without a tank row drops out, while one whose tank has no product row stays.
    // An empty ATIVO counts as active. The order is by characters 4 and 5 of the code, highest
    // first.
    q->SetSQL(std::string("SELECT ") + kColunasBico +
              ", T.DESCRICAO AS DESCTANQUE, T.CODPROD, P.DESCRICAO AS DESCPRODUTO, "
              "COALESCE(B.ENCERRANTEINI, 0) + COALESCE((SELECT SUM(A.LITRAGEM) FROM MVABAST A WHERE A.CODBICO = "
              "B.CODBICO AND A.DATA = :PData AND A.HORA BETWEEN :PHoraAbertura AND :PHoraFechamento AND "
              "COALESCE(A.REMANESCENTE, 'N') = 'N'), 0) AS ENCERRANTEFIM, COALESCE((SELECT SUM(A.LITRAGEM) FROM "
              "MVABAST A WHERE A.CODBICO = B.CODBICO AND A.DATAAFERICAO = :PData AND A.HORAAFERICAO BETWEEN "
              ":PHoraAbertura AND :PHoraFechamento AND A.EMITIDO = 'A' AND COALESCE(A.REMANESCENTE, 'N') = 'N'), 0) "
              "AS AFERICAO FROM BOMBAS B INNER JOIN TANQUES T ON T.CODEMPRESA = B.CODEMPRESA AND T.CODTANQUE = "
              "B.CODTANQUE LEFT JOIN PRODUTO P ON P.CODPROD = T.CODPROD WHERE B.CODEMPRESA = :PCODEMPRESA AND "
              "COALESCE(B.ATIVO, 'S') <> 'N' ORDER BY SUBSTRING(B.CODBICO FROM 4 FOR 2) DESC");
    q->ParamByName("PData").AsDate(data);
    q->ParamByName("PHoraAbertura").AsString(abertura);
    q->ParamByName("PHoraFechamento").AsString(fechamento);
    q->ParamByName("PCODEMPRESA").AsString(posto::Empresa(params_));
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColBicos>();
    for (; !q->Eof(); q->Next()) {
        auto b = std::make_unique<TBico>();
        LeBico(*q, *b);
        b->DescricaoTanque = consultas::Texto(*q, "DESCTANQUE");
        b->CodProd = consultas::Texto(*q, "CODPROD");
        b->DescricaoProduto = consultas::Texto(*q, "DESCPRODUTO");
        // Computed in the statement from the stored base and the shift's litres, not read from the
        // ENCERRANTEFINAL of a fuelling as the day and coupon methods do.
        b->EncerranteFinal = consultas::Numero(*q, "ENCERRANTEFIM");
        b->Afericao = consultas::Numero(*q, "AFERICAO");
        lista->Add(std::move(b));
    }
    return lista;
}

// Looks the nozzle up by its full CODBICO alone, with no condition on company or ATIVO, so an
// inactive nozzle is returned too. An unknown code gives null, which the caller must test before
// using the result.
std::unique_ptr<TBico> TDmFireBird::BuscaBico(const std::string& CodBico) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(std::string("SELECT ") + kColunasBico +
              ", B.DATAHORAFALHA, B.IMPRIMIRALERTA FROM BOMBAS B WHERE B.CODBICO = :pCODBICO");
    q->ParamByName("pCODBICO").AsString(CodBico);
    q->Open();
    if (q->Eof()) return nullptr;
    auto b = std::make_unique<TBico>();
    LeBico(*q, *b);
    // Without a recorded failure the field keeps the value a new TBico has, so no date is
    // converted from a null column.
    if (!consultas::Nulo(*q, "DATAHORAFALHA")) b->DataHoraFalha = q->FieldByName("DATAHORAFALHA").AsDateTime();
    // Only "S" switches the alert on; an empty column or another letter leaves it off.
    b->ImprimirAlerta = consultas::Texto(*q, "IMPRIMIRALERTA") == "S";
    return b;
}

// Turns a nozzle number into its full code by comparing it with characters 4 and 5 of CODBICO. The
// number must come with both digits: code 00107 is found by "07" and not by "7". No match gives an
// empty string, so the result needs a test before it goes to BuscaBico.
std::string TDmFireBird::BuscaCodigoBico(const std::string& Numero) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 CODBICO FROM BOMBAS WHERE SUBSTRING(CODBICO FROM 4 FOR 2) = :PCodBico");
    q->ParamByName("PCodBico").AsString(Numero);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CODBICO");
}

// Builds each nozzle's day from three sets joined by UNION ALL. Each set fills one of the columns
// ENCINI, ENCFIM and VOLUME and puts zero in the other two, so the outer SUM merges them into one
// row per nozzle without mixing the figures. A new figure needs its own column, with a zero in
// each of the other sets.
std::unique_ptr<TColBicos> TDmFireBird::BuscaEncerrantesDia(plat::TDateTime Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The RIGHT JOIN keeps the nozzles that pumped nothing on the day, and COALESCE turns their
    // missing sums into zeros. The turnover correction applies to the opening reading alone: with
    // -50 stored and VIRABOMBA at 1000000, the opening shown is 999950. The volume uses the stored
    // values, so a fuelling from -50 to 30 counts 80 litres.
    q->SetSQL(
        "SELECT B.CODTANQUE, B.CODBICO, B.DESCRICAO, COALESCE(SUM(X.ENCINI), 0) AS ENCERRANTEINICIAL, "
        "COALESCE(SUM(X.ENCFIM), 0) AS ENCERRANTEFINAL, COALESCE(SUM(X.VOLUME), 0) AS VOLUME FROM ("
        // closing: the last row of the highest sequence
        "SELECT A.CODBICO, 0 AS ENCINI, A.ENCERRANTEFINAL AS ENCFIM, 0 AS VOLUME FROM MVABAST A WHERE A.DATA = "
        ":PDtMov AND A.ID = (SELECT MAX(A2.ID) FROM MVABAST A2 WHERE A2.DATA = A.DATA AND A2.CODBICO = A.CODBICO AND "
        "COALESCE(A2.SEQUENCIA, 0) = (SELECT MAX(COALESCE(A3.SEQUENCIA, 0)) FROM MVABAST A3 WHERE A3.DATA = A.DATA "
        "AND A3.CODBICO = A.CODBICO)) "
        // opening: the first row of the lowest sequence that is not remanent, past the turnover
        "UNION ALL SELECT A.CODBICO, A.ENCERRANTEINICIAL + CASE WHEN A.ENCERRANTEINICIAL < 0 THEN "
        "COALESCE(BB.VIRABOMBA, 0) ELSE 0 END, 0, 0 FROM MVABAST A INNER JOIN BOMBAS BB ON BB.CODBICO = A.CODBICO "
        "WHERE A.DATA = :PDtMov AND A.ID = (SELECT MIN(A2.ID) FROM MVABAST A2 WHERE A2.DATA = A.DATA AND A2.CODBICO = "
        "A.CODBICO AND COALESCE(A2.SEQUENCIA, 0) = (SELECT MIN(COALESCE(A3.SEQUENCIA, 0)) FROM MVABAST A3 WHERE "
        "A3.DATA = A.DATA AND A3.CODBICO = A.CODBICO AND COALESCE(A3.REMANESCENTE, 'N') = 'N')) "
        // volume of every row of the day
        "UNION ALL SELECT A.CODBICO, 0, 0, SUM(A.ENCERRANTEFINAL - A.ENCERRANTEINICIAL) FROM MVABAST A WHERE A.DATA "
        "= :PDtMov GROUP BY A.CODBICO) X RIGHT JOIN BOMBAS B ON B.CODBICO = X.CODBICO WHERE B.CODEMPRESA = :PCodEmp "
        "GROUP BY B.CODTANQUE, B.CODBICO, B.DESCRICAO ORDER BY B.CODBICO");
    q->ParamByName("PDtMov").AsDate(Data);
    q->ParamByName("PCodEmp").AsString(posto::Empresa(params_));
    q->Open();
    // The company's nozzles are listed even on a day without fuellings, so null here means that
    // the company has no nozzle at all.
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColBicos>();
    for (; !q->Eof(); q->Next()) {
        auto b = std::make_unique<TBico>();
        b->CodTanque = consultas::Texto(*q, "CODTANQUE");
        b->CodBico = consultas::Texto(*q, "CODBICO");
        b->Descricao = consultas::Texto(*q, "DESCRICAO");
        b->EncerranteInicial = consultas::Numero(*q, "ENCERRANTEINICIAL");
        b->EncerranteFinal = consultas::Numero(*q, "ENCERRANTEFINAL");
        // Take the volume from here and not from the two readings above: after a turnover the
        // opening is shown as 999950 and the closing as 30, and their difference is not what was
        // pumped.
        b->VolumeBomba = consultas::Numero(*q, "VOLUME");
        lista->Add(std::move(b));
    }
    return lista;
}

// Adds up, per nozzle, the fuellings tied to a coupon through PDV and CUPOM and those tied to an
// invoice through NUMNF and SERIE. The volume comes from the readings, final less initial, and not
// from LITRAGEM. Unlike BuscaEncerrantesDia, it lists only nozzles with such a fuelling, so a day
// without them gives null. The two reading fields of each TBico are not filled.
std::unique_ptr<TColBicos> TDmFireBird::BuscaVolumeBombasDia(plat::TDateTime Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Both sets are summed whole: two equal rows are two fuellings.
    q->SetSQL("SELECT B.CODTANQUE, B.CODBICO, B.DESCRICAO, SUM(X.VOLUME) AS VOLUMEBOMBA FROM (SELECT A.CODBICO, "
              "SUM(A.ENCERRANTEFINAL) - SUM(A.ENCERRANTEINICIAL) AS VOLUME FROM MVABAST A INNER JOIN ENCERRA E ON "
              "E.PDV = A.PDV AND E.CUPOM = A.CUPOM WHERE E.CODEMPRESA = :PCODEMP AND E.DT_MOVIMENTO = :PDTMOV AND "
              "E.MAQUINA = :PMAQUINA GROUP BY A.CODBICO UNION ALL SELECT A.CODBICO, SUM(A.ENCERRANTEFINAL) - "
              "SUM(A.ENCERRANTEINICIAL) FROM MVABAST A INNER JOIN NFSAIDC C ON C.NUMNF = A.NUMNF AND C.SERIE = "
              "A.SERIE WHERE C.CODEMPRESA = :PCODEMP AND C.DT_EMISSAO = :PDTMOV GROUP BY A.CODBICO) X INNER JOIN "
              "BOMBAS B ON B.CODBICO = X.CODBICO GROUP BY B.CODTANQUE, B.CODBICO, B.DESCRICAO ORDER BY B.CODBICO");
    q->ParamByName("PCODEMP").AsString(posto::Empresa(params_));
    // The till narrows the coupon set only; the invoice set takes the invoices of the whole
    // company on that day.
    q->ParamByName("PMAQUINA").AsString(paf::Dispositivo().getNumeroCaixa());
    q->ParamByName("PDTMOV").AsDate(Data);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColBicos>();
    for (; !q->Eof(); q->Next()) {
        auto b = std::make_unique<TBico>();
        b->CodTanque = consultas::Texto(*q, "CODTANQUE");
        b->CodBico = consultas::Texto(*q, "CODBICO");
        b->Descricao = consultas::Texto(*q, "DESCRICAO");
        b->VolumeBomba = consultas::Numero(*q, "VOLUMEBOMBA");
        lista->Add(std::move(b));
    }
    return lista;
}

// Reads the readings from the sale lines in VENDPDV, not from the fuellings in MVABAST. ENCERRA
// comes first because it holds the date and the till, and it leads to the lines by company, PDV
// and coupon. Nothing is grouped: a coupon with two lines from the same nozzle gives two entries.
// A coupon without nozzle lines gives null.
std::unique_ptr<TColBicos> TDmFireBird::BuscaEncerrantesCupom() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT B.CODTANQUE, B.CODBICO, V.ENCERRANTEINICIAL, V.ENCERRANTEFINAL FROM BOMBAS B INNER JOIN ENCERRA "
              "E ON E.CODEMPRESA = :PCodEmp AND E.DT_MOVIMENTO = :PDataMov AND E.CUPOM = :Pcupom AND E.MAQUINA = "
              ":PMaquina INNER JOIN VENDPDV V ON V.CODEMPRESA = E.CODEMPRESA AND V.PDV = E.PDV AND V.CUPOM = E.CUPOM "
              "AND V.CODBICO = B.CODBICO WHERE B.CODEMPRESA = :PCodEmp ORDER BY B.CODBICO");
    q->ParamByName("PCodEmp").AsString(posto::Empresa(params_));
    q->ParamByName("PDataMov").AsDate(plat::Date());
    q->ParamByName("Pcupom").AsString(paf::Dispositivo().getNumeroCupom());
    q->ParamByName("PMaquina").AsString(paf::Dispositivo().getNumeroCaixa());
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColBicos>();
    for (; !q->Eof(); q->Next()) {
        auto b = std::make_unique<TBico>();
        b->CodTanque = consultas::Texto(*q, "CODTANQUE");
        b->CodBico = consultas::Texto(*q, "CODBICO");
        b->EncerranteInicial = consultas::Numero(*q, "ENCERRANTEINICIAL");
        b->EncerranteFinal = consultas::Numero(*q, "ENCERRANTEFINAL");
        lista->Add(std::move(b));
    }
    return lista;
}

// Returns one entry per fuelling, so a nozzle with three pending ones appears three times, and its
// tank's entries stand together. An empty EMITIDO counts as pending. There is no date condition:
// fuellings left over from earlier days are included.
std::unique_ptr<TColBicos> TDmFireBird::BuscaEncerrantesPendentes() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT B.CODTANQUE, B.CODBICO, COALESCE(A.ENCERRANTEINICIAL, 0) AS ENCERRANTEINICIAL, "
              "COALESCE(A.ENCERRANTEFINAL, 0) AS ENCERRANTEFINAL, COALESCE(A.LITRAGEM, 0) AS LITRAGEM FROM MVABAST A "
              "INNER JOIN BOMBAS B ON B.CODBICO = A.CODBICO WHERE COALESCE(A.EMITIDO, 'N') = 'N' AND B.CODEMPRESA = "
              ":PCODEMPRESA ORDER BY B.CODTANQUE, B.CODBICO");
    q->ParamByName("PCODEMPRESA").AsString(posto::Empresa(params_));
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColBicos>();
    for (; !q->Eof(); q->Next()) {
        auto b = std::make_unique<TBico>();
        b->CodTanque = consultas::Texto(*q, "CODTANQUE");
        b->CodBico = consultas::Texto(*q, "CODBICO");
        const double inicial = consultas::Numero(*q, "ENCERRANTEINICIAL");
        // An opening below 0.01, which includes the negative ones of a turnover, is given as zero:
        // -50 becomes 0. The volume is not affected, because it comes from LITRAGEM and not from
        // the difference of the readings.
        b->EncerranteInicial = inicial < 0.01 ? 0 : inicial;
        b->EncerranteFinal = consultas::Numero(*q, "ENCERRANTEFINAL");
        b->VolumeBomba = consultas::Numero(*q, "LITRAGEM");
        lista->Add(std::move(b));
    }
    return lista;
}

std::unique_ptr<TColAbastecimento> TDmFireBird::BuscaVolumesNaoVendidos() {
    // This text goes into both halves of the statement below, so each half must name BOMBAS as B,
    // group by B.CODBICO and use :PDtMov. It takes the span of the day's readings: a highest
    // closing of 1500 and a lowest opening of 1400 give 100. Without fuellings on the day both
    // parts are zero.
    const std::string pumped = "COALESCE((SELECT MAX(A.ENCERRANTEFINAL) FROM MVABAST A WHERE A.CODBICO = B.CODBICO AND "
                               "A.DATA = :PDtMov), 0) - COALESCE((SELECT MIN(A.ENCERRANTEINICIAL) FROM MVABAST A WHERE "
                               "A.CODBICO = B.CODBICO AND A.DATA = :PDtMov), 0)";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The coupon and invoice sets are summed whole: equal rows are not one.
    q->SetSQL("SELECT X.CODBICO, X.CODPROD, X.PRECOVENDA, SUM(X.VOLUME) AS VOLUME FROM (SELECT B.CODBICO, V.CODPROD, "
              "B.PRECOVENDA, " + pumped +
              " - SUM(V.QUANTIDADE) AS VOLUME FROM VENDPDV V INNER JOIN ENCERRA E ON E.PDV = V.PDV AND E.CUPOM = "
              "V.CUPOM AND E.CODEMPRESA = V.CODEMPRESA INNER JOIN BOMBAS B ON B.CODBICO = V.CODBICO WHERE "
              "V.CODEMPRESA = :PcodEmp AND E.DT_MOVIMENTO = :PDtMov AND E.MAQUINA = :PMaquina GROUP BY B.CODBICO, "
              "V.CODPROD, B.PRECOVENDA UNION ALL SELECT B.CODBICO, I.CODPROD, B.PRECOVENDA, " + pumped +
              " - COALESCE(SUM(I.QUANTIDADE), 0) FROM NFSAIDI I INNER JOIN NFSAIDC C ON C.CODEMPRESA = I.CODEMPRESA "
              "AND C.NUMNF = I.NUMNF AND C.SERIE = I.SERIE INNER JOIN BOMBAS B ON B.CODBICO = I.CODBICO WHERE "
              "I.CODEMPRESA = :PcodEmp AND C.TIPOPEDIDO = '56' AND C.DT_EMISSAO = :PDtMov GROUP BY B.CODBICO, "
              "I.CODPROD, B.PRECOVENDA) X GROUP BY X.CODBICO, X.CODPROD, X.PRECOVENDA");
    q->ParamByName("PcodEmp").AsString(posto::Empresa(params_));
    // The day is the business day, which the caller cannot choose here, unlike in
    // BuscaEncerrantesDia and BuscaVolumeBombasDia.
    q->ParamByName("PDtMov").AsDate(consultas::DataMovimento());
    q->ParamByName("PMaquina").AsString(paf::Dispositivo().getNumeroCaixa());
    q->Open();
    auto lista = std::make_unique<TColAbastecimento>();
    for (; !q->Eof(); q->Next()) {
        const double volume = consultas::Numero(*q, "VOLUME");
        // Rounding to three places comes before the cut to two, so that a floating-point residue
        // does not lose a hundredth: 0.0099999 is first taken as 0.010. A volume of 0.004 or a
        // negative one is skipped.
        if (TruncaValor(2, plat::StrToFloat(plat::FormatFloat("0.000", volume))) <= 0) continue;
        auto a = std::make_unique<TAbastecimento>();
        a->CodBico = consultas::Texto(*q, "CODBICO");
        // The volume goes out as the statement gave it; the rounding above serves the test only.
        a->Litragem = volume;
        a->CodProd = consultas::Texto(*q, "CODPROD");
        // The price is the nozzle's own PRECOVENDA in BOMBAS, not the one charged on the sale
        // lines.
        a->PrecoUnit = consultas::Numero(*q, "PRECOVENDA");
        lista->Add(std::move(a));
    }
    // The list is created before the loop, so this test covers both an empty result and one whose
    // rows were all skipped. The caller gets null in either case, never an empty list.
    if (lista->Count() == 0) return nullptr;
    return lista;
}

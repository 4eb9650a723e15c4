// Customers' supply contracts at a fuel station: the contract, its vouchers and CTF flag, the
// customer's promotional prices and their limits, the customers of the voucher screen, the
// advance voucher with its receivable, and due dates by a closing day.
#include <algorithm>
#include <memory>
#include <string>

#include "devices/eletronicos/controlenfce.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// Day `dia` of the month of `data`; a day beyond the month's end is its last day.
plat::TDateTime DiaDoMes(plat::TDateTime data, int dia) {
    int a = 0, m = 0, d = 0;
    plat::DecodeDate(data, a, m, d);
    // Day 31 in April gives the 30th, and a day of 0 or less gives the 1st, so EncodeDate never
    // receives a day that the month does not have.
    return plat::EncodeDate(a, m, std::clamp(dia, 1, plat::DaysInMonth(a, m)));
}

// Day `dia` of the month after the one of `data`.
plat::TDateTime DiaDoMesSeguinte(plat::TDateTime data, int dia) {
    int a = 0, m = 0, d = 0;
    plat::DecodeDate(data, a, m, d);
    // Steps from the 1st, a day that each month has, and lets DiaDoMes fit the wanted day
    // afterwards: day 31 asked from January gives the last day of February. December moves on to
    // January of the next year.
    return DiaDoMes(plat::EncodeDate(m == 12 ? a + 1 : a, m == 12 ? 1 : m + 1, 1), dia);
}

int DiaDe(plat::TDateTime data) {
    int a = 0, m = 0, d = 0;
    plat::DecodeDate(data, a, m, d);
    return d;
}

} // namespace

// Hands over the open query itself, and the caller owns it. A customer without a contract is not
// an error: the query comes back at its end, so test Eof before reading fields. A database error
// is thrown again with a text that names the step, not shown and swallowed as in
// ListaClientesVale.
std::unique_ptr<plat::db::Query> TDmFireBird::BuscaContratoCliente(const std::string& CodCliente) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT * FROM CLIENTEAUT WHERE CODCLIENTE = :PCodCliente");
        q->ParamByName("PCodCliente").AsString(CodCliente);
        q->Open();
        return q;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar os dados do contrato do cliente:") + e.what());
    }
}

// A customer without a contract row does not use vouchers, and neither does one whose USAVALE is
// empty or anything but "S".
bool TDmFireBird::ClienteUsaVale(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT USAVALE FROM CLIENTEAUT WHERE CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return !q->Eof() && consultas::Texto(*q, "USAVALE") == "S";
}

// Zero stands both for a customer without a contract and for a contract with a limit of zero; the
// caller cannot tell them apart from this result.
double TDmFireBird::BuscaLimiteVale(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT LIMITEVALE FROM CLIENTEAUT WHERE CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "LIMITEVALE");
}

// Follows the same rule as ClienteUsaVale, on the USACTF column: no contract row means false.
bool TDmFireBird::ClienteUsaCtf(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT USACTF FROM CLIENTEAUT WHERE CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return !q->Eof() && consultas::Texto(*q, "USACTF") == "S";
}

// Goes from the contract to its payment condition by CODPRAZO and takes the first term, PRAZO1. It
// is zero when the customer has no contract or the contract's condition is not found.
// GeraReceberVale adds the result to the issue date as days, so zero makes the receivable fall due
// on the day of issue.
double TDmFireBird::BuscaPrazoContratoCliente(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT C.PRAZO1 FROM CLIENTEAUT A INNER JOIN CONDPAG C ON C.CODPRAZO = A.CODPRAZO WHERE A.CODCLIENTE = "
              ":PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "PRAZO1");
}

// Tells only whether the customer has a promotional row for some product. It looks at neither
// price nor limits, which BuscaPrecoPromCliente and VerificaLimitePromocao read per product.
bool TDmFireBird::VerificaClientePromocao(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 CODPROD FROM CLIENTEPROM WHERE CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return !q->Eof();
}

// Accepts only the row of grade '0000'. Zero means that there is no such row, so a caller must not
// sell at the result without testing it.
double TDmFireBird::BuscaPrecoPromClienteGrade(const std::string& CodCliente, const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT PRECOPROM FROM CLIENTEPROM WHERE CODCLIENTE = :PCodCliente AND CODPROD = :PCodProd AND CODGRADE "
              "= '0000'");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "PRECOPROM");
}

// Puts no condition on the grade, unlike BuscaPrecoPromClienteGrade, so it also finds a price
// stored under a grade other than '0000'. Zero again means that no row exists.
double TDmFireBird::BuscaPrecoPromCliente(const std::string& CodCliente, const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT PRECOPROM FROM CLIENTEPROM WHERE CODCLIENTE = :PCodCliente AND CODPROD = :PCodProd");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "PRECOPROM");
}

// A product counts as fuel when its group is the GRUPOCOMBUSTIVEL of a PARAMECF row; a promotion
// on another product gives false.
bool TDmFireBird::VerificaPromocaoCombustivel(const std::string& CodCliente, const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT COUNT(*) AS QTDE FROM CLIENTEPROM C INNER JOIN PRODUTO P ON P.CODPROD = C.CODPROD INNER JOIN "
              "PARAMECF E ON E.GRUPOCOMBUSTIVEL = P.CODGRUPO WHERE C.CODCLIENTE = :PCodCliente AND C.CODPROD = "
              ":PCodProd");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    // COUNT gives one row even when nothing matches, so no Eof test is needed before the read.
    return consultas::Inteiro(*q, "QTDE") > 0;
}

// Checks only the quantity and value handed in; nothing bought earlier is added up here. A caller
// that wants a running limit must pass totals.
bool TDmFireBird::VerificaLimitePromocao(const std::string& CodCliente, const std::string& CodProd, double Quantidade,
                                         double Valor) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT COALESCE(PRECOPROM, 0) AS PRECOPROM, COALESCE(QUANTMAX, 0) AS QUANTMAX, COALESCE(VALORMAX, 0) AS "
              "VALORMAX FROM CLIENTEPROM WHERE CODCLIENTE = :PCodCliente AND CODPROD = :PCodProd");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    // No promotional row means no limit to exceed, so the sale passes.
    if (q->Eof()) return true;
    const double preco = consultas::Numero(*q, "PRECOPROM");
    const double quantMax = consultas::Numero(*q, "QUANTMAX");
    const double valorMax = consultas::Numero(*q, "VALORMAX");
    // Both limits hold: a value limit does not lift the quantity limit.
    const bool quantidadeOk = quantMax <= 0 || quantMax >= Quantidade;
    bool valorOk = true;
    // With a promotional price the value is worked out from it and Valor is ignored: a maximum of
    // 200 at a price of 5 allows 40 units, while 45 make 225 and fail. Only without such a price
    // is Valor compared.
    if (valorMax > 0) valorOk = preco > 0 ? Quantidade * preco <= valorMax : valorMax >= Valor;
    return quantidadeOk && valorOk;
}

bool TDmFireBird::ListaClientesVale(TDBLookupControl* Lookup, bool TodosClientes) {
    try {
        std::unique_ptr<plat::db::TSimpleDataSet> lista;
        CriaListaSimples(lista);
        // Active ("S" or empty) and not blocked ("N" or empty) customers only.
        lista->SetCommandText(TodosClientes
                                  ? "SELECT CODCLIENTE, NOME FROM CLIENTE WHERE COALESCE(ATIVO, '') IN ('S', '') AND "
                                    "COALESCE(CLIBLOQUEADO, '') IN ('N', '') ORDER BY NOME"
                                  : "SELECT C.CODCLIENTE, C.NOME FROM CLIENTEAUT A INNER JOIN CLIENTE C ON "
                                    "C.CODCLIENTE = A.CODCLIENTE ORDER BY C.NOME");
        lista->Open();
        // The data source takes over the dataset and the control shares the source, so the list
        // outlives this method. Without a control the statement still runs, and the dataset is
        // freed on return.
        if (Lookup) {
            Lookup->ListSource = std::make_shared<plat::db::TDataSource>(std::move(lista));
            Lookup->KeyField = "codcliente";
            Lookup->ListField = "nome";
        }
        return true;
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Ocorreu um erro ao tentar buscar a lista de clientes!\r") + e.what());
        return false;
    }
}

// Takes the highest number and adds one, padded with zeros to 8 digits: 41 leads to "00000042".
// The padding also keeps text order equal to number order, which MAX relies on if the column is
// text. On an empty table MAX is null, the conversion falls back to 0 and the first number is
// "00000001".
std::string TDmFireBird::ProximoDocumentoVale() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT MAX(CODDOCTO) AS CODDOCTO FROM MVLANCVALE");
    q->Open();
    const int ultimo = plat::StrToIntDef(plat::Trim(consultas::Texto(*q, "CODDOCTO")), 0);
    return paf::Funcoes().IntToStrZero(ultimo + 1, 8);
}

// The lookups of shift, control and document number run inside the try as well, so a failure in
// one of them also ends in the alert and false. Since no exception leaves the method, the caller
// must test the result before going on.
bool TDmFireBird::GravaValeAdiantamento(const std::string& CodCliente, double Valor) {
    try {
        const std::string turno = BuscaTurnoVendedor(posto::VendedorOperador(), false);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO MVLANCVALE (CODEMPRESA, CONTROLE, CODVENDEDOR, CODDOCTO, CODCLIENTE, DTMOVIMENTO, "
                  "MAQUINA, VALOR, CODTURNO) VALUES (:PCODEMPRESA, :PCONTROLE, :PCODVENDEDOR, :PCODDOCTO, "
                  ":PCODCLIENTE, :PDTMOVIMENTO, :PMAQUINA, :PVALOR, :PCODTURNO)");
        q->ParamByName("PCODEMPRESA").AsString(posto::Empresa(params_));
        q->ParamByName("PCONTROLE").AsString(ControleTurnoVendedor());
        q->ParamByName("PCODVENDEDOR").AsString(posto::VendedorOperador());
        q->ParamByName("PCODDOCTO").AsString(ProximoDocumentoVale());
        q->ParamByName("PCODCLIENTE").AsString(CodCliente);
        q->ParamByName("PDTMOVIMENTO").AsDate(consultas::DataMovimento());
        q->ParamByName("PMAQUINA").AsString(paf::Dispositivo().getNumeroCaixa());
        q->ParamByName("PVALOR").AsFloat(Valor);
        // The shift code is characters 41 and 42 of the shift text, position 40 when counted from
        // zero. A shorter text, as when no shift is found, stores an empty code and the voucher is
        // still written.
        q->ParamByName("PCODTURNO").AsString(turno.size() >= 42 ? plat::Trim(turno.substr(40, 2)) : std::string());
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        // The caller's transaction 1 is the caller's to roll back.
        consultas::Alerta(std::string("Erro ao gravar o vale adiantamento!\r") + e.what());
        return false;
    }
}

// Builds the document and origin keys from the kind of device in use, then inserts one receivable.
// As in GravaValeAdiantamento, errors stop here and return false, so the caller must test the
// result.
bool TDmFireBird::GeraReceberVale(const std::string& CodCliente, const std::string& Observacao, double Valor,
                                  plat::TDateTime DataEmissao) {
    try {
        std::string documento, origem;
        TControlePDV* controle = ControlePDV();
        TJixImp& dispositivo = paf::Dispositivo();
        const TParamsEcf& p = params_;
        if (controle && controle->usaDocumentoEletronico()) {
            if (posto::UsaNFCe(p)) {
                auto* nota = dynamic_cast<TControleNFCe*>(&dispositivo);
                const std::string serie = nota ? nota->getSerie() : std::string();
                std::string carimbo;
                // The stamp is made only when the note already has a number. It is the time
                // without colons, cut to 10 characters, followed by the date without slashes:
                // 14:05:09 starts it with 140509. Both keys use the same stamp, so it is taken
                // once and kept.
                if (nota && !nota->getNumeroNota().empty()) {
                    carimbo = posto::Inicio(paf::Funcoes().SubstituiTexto(plat::TimeToStr(plat::Now()), ":", ""), 10) +
                              paf::Funcoes().SubstituiTexto(plat::DateToStr(plat::Date()), "/", "");
                }
                documento = serie + carimbo + p.CodEmpresa + p.EmpresaReceber;
                origem = "56" + serie + carimbo;
            }
        } else {
            // The document takes the device's counter plus one, while the origin below uses the
            // coupon number the device reports. With Pdv "1" and the counter at 57, the document
            // starts with "158".
            documento = p.Pdv + plat::IntToStr(dispositivo.getContadorCOO() + 1) + p.CodEmpresa + p.EmpresaReceber;
            origem = "56" + p.Pdv + dispositivo.getNumeroCupom();
        }
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Discount, payment and return amounts start at zero, so the full value is outstanding.
        q->SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, DT_EMISSAO, DT_VENCIMENTO, "
                  "VALORDOCTO, VALORDESC, VALORPAGO, VALORDEVOL, NUMORD, NUMDOCORIG, CODBANCO, CODVENDEDOR, CODCART, "
                  "SITUACAO, CODOPER, ORDEM, TAXARETENCAO, CODPROJ, DESCFINANC, OBSERVACAO) VALUES (:PCODEMPRESA, "
                  ":PCODCLIENTE, 'AV', :PCODDOCTO, :PDT_EMISSAO, :PDT_VENCIMENTO, :PVALORDOCTO, 0, 0, 0, :PNUMORD, "
                  ":PNUMDOCORIG, '9999', :PCODVENDEDOR, '999', '1', :PCODOPER, 1, 0, 0, 0, :POBSERVACAO)");
        q->ParamByName("PCODEMPRESA").AsString(p.CodEmpresa);
        q->ParamByName("PCODCLIENTE").AsString(CodCliente);
        q->ParamByName("PCODDOCTO").AsString(documento);
        q->ParamByName("PDT_EMISSAO").AsDate(DataEmissao);
        // The term is counted in days: 30 from 10 March gives 9 April.
        q->ParamByName("PDT_VENCIMENTO").AsDate(DataEmissao + BuscaPrazoContratoCliente(CodCliente));
        q->ParamByName("PVALORDOCTO").AsFloat(Valor);
        q->ParamByName("PNUMORD").AsString(GeraNumOrd(12));
        q->ParamByName("PNUMDOCORIG").AsString(origem);
        q->ParamByName("PCODVENDEDOR").AsString(posto::VendedorOperador());
        q->ParamByName("PCODOPER").AsString(p.OpEntDocRec);
        q->ParamByName("POBSERVACAO").AsString(Observacao);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Erro ao gerar receber para o vale adiantamento!\r") + e.what());
        return false;
    }
}

// Two closings a month: day Dia and 15 days after it. The issue day plus Dias decides which one
// applies. With Dia 10 and Dias 5, an issue on the 3rd gives 8 and falls on the 10th, the 12th
// gives 17 and falls on the 25th, and the 22nd gives 27 and falls on the 10th of the next month.
plat::TDateTime TDmFireBird::CalculaVencimentoQuinzenal(int Dia, int Dias, plat::TDateTime Data) {
    const plat::TDateTime r = DiaDoMes(Data, Dia);
    const int t = DiaDe(Data) + Dias;
    if (Dia < t && t <= Dia + 15) return r + 15;
    // Dia is passed again, not the day of r, which may have been cut to a short month: 31 gives 30
    // April here but 31 May next.
    if (t > Dia + 15) return DiaDoMesSeguinte(r, Dia);
    return r;
}

plat::TDateTime TDmFireBird::CalculaVencimentoMensal(int Dia, int Dias, plat::TDateTime Data) {
    const plat::TDateTime r = DiaDoMes(Data, Dia);
    // The comparison is strict, so a sum equal to Dia still makes this month's closing. With Dia
    // 10 and Dias 5, an issue on the 5th falls due on the 10th, and one on the 6th on the 10th of
    // the next month.
    if (Dia < DiaDe(Data) + Dias) return DiaDoMesSeguinte(r, Dia);
    return r;
}

// DiaSemana must use the numbering of plat::DayOfWeek, as the two are subtracted. Dias must not be
// negative: only then does at least one of the two tests hold and set the result.
plat::TDateTime TDmFireBird::CalculaVencimentoSemanal(int DiaSemana, int Dias, plat::TDateTime Data) {
    const int w = plat::DayOfWeek(Data);
    plat::TDateTime resultado;
    if (DiaSemana >= w) resultado = Data + (DiaSemana - w);
    // Must follow the line above, because it replaces that date when the weekday comes too soon.
    // From weekday 3 to weekday 5, Dias 1 keeps the date 2 days ahead, while Dias 3 moves it to 9.
    // A weekday already past, such as 2, falls 6 days ahead.
    if (DiaSemana < w + Dias) resultado = Data + (DiaSemana - w) + 7;
    return resultado;
}

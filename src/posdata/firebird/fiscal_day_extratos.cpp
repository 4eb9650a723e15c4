// The fiscal extracts of the tax bookkeeping: each operation opens one statement on CnMirvano and
// hands the open query to the caller, who owns it. Dates marked as formatted are read in the local
// date format and bound as "dd.mm.yyyy"; the others are bound as the caller wrote them.
#include <memory>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "posdata/firebird/catalogo_fiscal_day.h"
#include "posdata/firebird/dmfirebird.h"

namespace {

// Reads the text with the local date format, then writes day, month and four-digit year separated
// by dots. A text already in the bound form should not be passed here unless the local format also
// uses dots.
std::string Formatada(const std::string& data) { return plat::FormatDateTime("dd.mm.yyyy", plat::StrToDate(data)); }

} // namespace

// Declares the local q, creates it through the data module and loads the statement, leaving the
// caller to bind and open. It expands to several statements and a declaration, so it works once
// per scope, inside a member of TDmFireBird, and not as the body of an if without braces. The
// statement must be loaded before ParamByName, since the parameters come from its text.
#define MV_EXTRATO_ABRE(sql)                  \
    std::unique_ptr<plat::db::Query> q;       \
    CriaQuery(q);                             \
    q->SetSQL(sql)

// There is nothing to bind, so the query is opened at once. As in the other extracts, a result
// without rows is still an open query: the caller tests Eof, not the pointer.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaUnidades() {
    MV_EXTRATO_ABRE(catalogo::SqlListaUnidades());
    q->Open();
    return q;
}

// Pattern of the period extracts: company, first day and last day, each day converted on its own
// by Formatada before it is bound. The ends are not compared here, so their order is up to the
// caller.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaProdutosVendidosPeriodo(const std::string& CodEmpresa,
                                                                           const std::string& DataIni,
                                                                           const std::string& DataFim) {
    MV_EXTRATO_ABRE(catalogo::SqlProdutosVendidosPeriodo());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PDataIni").AsString(Formatada(DataIni));
    q->ParamByName("PDataFim").AsString(Formatada(DataFim));
    q->Open();
    return q;
}

std::unique_ptr<plat::db::Query> TDmFireBird::ListaResumoNotasSerieD(const std::string& CodEmpresa,
                                                                     const std::string& DataIni,
                                                                     const std::string& DataFim) {
    MV_EXTRATO_ABRE(catalogo::SqlResumoNotasSerieD());
    // The parameter names must follow those written in the catalogue statement; this one uses
    // PCodEmpresa where most of the extracts use codEmp.
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PdataIni").AsString(Formatada(DataIni));
    q->ParamByName("PdataFim").AsString(Formatada(DataFim));
    q->Open();
    return q;
}

// Lists the notes of a period; the company, date and number of one of them are then the keys for
// ListaItensNotaSaida and ListaResumoIcmsNotaSaida.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaNotasSaidaPeriodo(const std::string& CodEmpresa,
                                                                     const std::string& DataIni,
                                                                     const std::string& DataFim) {
    MV_EXTRATO_ABRE(catalogo::SqlNotasSaidaPeriodo());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PDataIni").AsString(Formatada(DataIni));
    q->ParamByName("PDataFim").AsString(Formatada(DataFim));
    q->Open();
    return q;
}

std::unique_ptr<plat::db::Query> TDmFireBird::ListaItensNotaSaida(const std::string& CodEmpresa,
                                                                  const std::string& Data, const std::string& NumNF) {
    MV_EXTRATO_ABRE(catalogo::SqlItensNotaSaida());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    // The single day of the note goes into the start parameter; there is no end parameter in this
    // extract, so the note is found by company, day and number.
    q->ParamByName("PDataIni").AsString(Formatada(Data));
    q->ParamByName("numnf").AsString(NumNF);
    q->Open();
    return q;
}

// Takes the same three keys as ListaItensNotaSaida, with the date converted in the same way, so a
// caller can ask for the items and the ICMS summary of a note with identical arguments.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaResumoIcmsNotaSaida(const std::string& CodEmpresa,
                                                                       const std::string& Data,
                                                                       const std::string& NumNF) {
    MV_EXTRATO_ABRE(catalogo::SqlResumoIcmsNotaSaida());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PDataIni").AsString(Formatada(Data));
    q->ParamByName("numnf").AsString(NumNF);
    q->Open();
    return q;
}

// Runs without company or period, so any narrowing to one machine or day is left to the caller or
// to the extracts that take a machine.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaEcfsComMovimento() {
    MV_EXTRATO_ABRE(catalogo::SqlEcfsComMovimento());
    q->Open();
    return q;
}

// The machine comes before the date here, while the neighbouring extracts by machine take the date
// first. All of them are strings, so swapped arguments compile without a warning.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaReducoesZData(const std::string& CodEmpresa,
                                                                 const std::string& Maquina,
                                                                 const std::string& Data) {
    MV_EXTRATO_ABRE(catalogo::SqlReducoesZData());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("maquina").AsString(Maquina);
    // One day is expressed as a range with equal ends. The text is bound unconverted, so the
    // caller must already supply a form that the base can read as a date.
    q->ParamByName("PDataIni").AsString(Data);
    q->ParamByName("PDataFim").AsString(Data);
    q->Open();
    return q;
}

// Sold items of one machine on one day. The argument order is company, date, machine, unlike
// ListaReducoesZData.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaItensVendidosEcfData(const std::string& CodEmpresa,
                                                                        const std::string& Data,
                                                                        const std::string& Maquina) {
    MV_EXTRATO_ABRE(catalogo::SqlItensVendidosEcfData());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PMaquina").AsString(Maquina);
    // Both ends receive the same unconverted text; changing just one of them would turn the day
    // into a period.
    q->ParamByName("PDataIni").AsString(Data);
    q->ParamByName("PDataFim").AsString(Data);
    q->Open();
    return q;
}

// Shares its arguments and bindings with ListaItensVendidosEcfData, so one company, date and
// machine can be passed to both.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaTotalizadoresReducaoZData(const std::string& CodEmpresa,
                                                                             const std::string& Data,
                                                                             const std::string& Maquina) {
    MV_EXTRATO_ABRE(catalogo::SqlTotalizadoresReducaoZData());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PMaquina").AsString(Maquina);
    // The date is not passed through Formatada: a text in the local format would reach the
    // statement as it is.
    q->ParamByName("PDataIni").AsString(Data);
    q->ParamByName("PDataFim").AsString(Data);
    q->Open();
    return q;
}

// Here the day has a single parameter, PData, in place of the equal pair used by the two extracts
// above. The text is bound as written.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaCuponsData(const std::string& CodEmpresa, const std::string& Data,
                                                              const std::string& Maquina) {
    MV_EXTRATO_ABRE(catalogo::SqlCuponsData());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PMaquina").AsString(Maquina);
    q->ParamByName("PData").AsString(Data);
    q->Open();
    return q;
}

// Although it is named as a search for a total, it returns an open query like the lists, and the
// caller reads the value from the current row. Both dates are in the local format.
std::unique_ptr<plat::db::Query> TDmFireBird::BuscaTotalDebitosIcms(const std::string& CodEmpresa,
                                                                    const std::string& DataIni,
                                                                    const std::string& DataFim) {
    MV_EXTRATO_ABRE(catalogo::SqlTotalDebitosIcms());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PDataIni").AsString(Formatada(DataIni));
    q->ParamByName("PDataFim").AsString(Formatada(DataFim));
    q->Open();
    return q;
}

// One coupon is identified by company, number, machine and day together; the date is bound as
// written, as in ListaCuponsData, so the same date text serves both calls.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaItensCupom(const std::string& CodEmpresa, const std::string& Cupom,
                                                              const std::string& Data, const std::string& Maquina) {
    MV_EXTRATO_ABRE(catalogo::SqlItensCupom());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("cupom").AsString(Cupom);
    q->ParamByName("PMaquina").AsString(Maquina);
    q->ParamByName("PDataIni").AsString(Data);
    q->Open();
    return q;
}

// A period extract narrowed to one machine, which comes last in the argument list. Unlike the
// single-day extracts by machine, it converts its dates from the local format.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaResumoIcmsEcf(const std::string& CodEmpresa,
                                                                 const std::string& DataIni,
                                                                 const std::string& DataFim,
                                                                 const std::string& Maquina) {
    MV_EXTRATO_ABRE(catalogo::SqlResumoIcmsEcf());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PMaquina").AsString(Maquina);
    q->ParamByName("PDataIni").AsString(Formatada(DataIni));
    q->ParamByName("PDataFim").AsString(Formatada(DataFim));
    q->Open();
    return q;
}

// Takes the same arguments and conversions as ListaResumoIcmsEcf, so the item totals and the ICMS
// summary can be requested for the same machine and period.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaTotaisItensEcf(const std::string& CodEmpresa,
                                                                  const std::string& DataIni,
                                                                  const std::string& DataFim,
                                                                  const std::string& Maquina) {
    MV_EXTRATO_ABRE(catalogo::SqlTotaisItensEcf());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PMaquina").AsString(Maquina);
    q->ParamByName("PDataIni").AsString(Formatada(DataIni));
    q->ParamByName("PDataFim").AsString(Formatada(DataFim));
    q->Open();
    return q;
}

// Despite the day in its name it takes a period; for a single day the caller passes the same date
// twice.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaTotalVendasDia(const std::string& CodEmpresa,
                                                                  const std::string& DataIni,
                                                                  const std::string& DataFim) {
    MV_EXTRATO_ABRE(catalogo::SqlTotalVendasDia());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PDataIni").AsString(Formatada(DataIni));
    q->ParamByName("PDataFim").AsString(Formatada(DataFim));
    q->Open();
    return q;
}

// The items of the whole company for a period: no machine is bound here, in contrast to
// ListaItensVendidosEcfData, which also expects its date already in the bound form.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaItensVendidosPeriodo(const std::string& CodEmpresa,
                                                                        const std::string& DataIni,
                                                                        const std::string& DataFim) {
    MV_EXTRATO_ABRE(catalogo::SqlItensVendidosPeriodo());
    q->ParamByName("codEmp").AsString(CodEmpresa);
    q->ParamByName("PDataIni").AsString(Formatada(DataIni));
    q->ParamByName("PDataFim").AsString(Formatada(DataFim));
    q->Open();
    return q;
}

#undef MV_EXTRATO_ABRE

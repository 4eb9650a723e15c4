/*
 * Works out time zone offsets and checks the computer's clock against the last note issued, kept
 * in one database row. TFusoHorarioBO holds the rules and passes its connection to
 * TFusoHorarioDao, which runs the SQL, on every call. Both are single objects for the whole
 * program, but the connection they use is remembered per thread, so getInstancia has to be called
 * on the thread that does the work. State offsets depend on the calendar and a database switch,
 * while Brasília's offset at a given instant comes from a fixed table of seasons.
 */
#include "fiscal-helpers/fusohorario.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>

#include "core/conexao.h"
#include "parameters/leituradiv.h"
#include "records/parametros.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

MV_PUBLISHED(TFusoHorario,
    MV_PROP(Id),
    MV_PROP(FusoHorario),
    MV_PROP(Data),
    MV_PROP(UltimaDataSefaz),
    MV_PROP(UltimaHoraSefaz))

namespace {

// One pointer per thread lets workers with their own attachments share the single objects without
// using each other's connection. The pointers own nothing: the connection must outlive its use on
// that thread.
thread_local plat::db::Connection* tDaoConexao = nullptr;
thread_local plat::db::Connection* tBoConexao = nullptr;

// Reached with null when a thread uses an instance without having called getInstancia itself; the
// failure is then a clear message and not a null dereference.
plat::db::Connection& Exige(plat::db::Connection* conexao) {
    if (!conexao) throw plat::Exception("Conexão do fuso horário não informada.");
    return *conexao;
}

// Milliseconds of the day: times compare exactly, without the rounding of day fractions.
long long MsDoDia(TDateTime t) {
    double frac = std::fabs(t.value - std::trunc(t.value));
    return std::llround(frac * 86400000.0);
}

std::string MensagemData(TDateTime dada, TDateTime gravada) {
    const std::string d = plat::FormatDateTime("dd/mm/yyyy", dada);
    return "A DATA DO COMPUTADOR PODE ESTAR ERRADA: " + d + "." + "\r" + "\r" +
           "Verifique a data do seu computador." + "\r" + "Data da última emissão de NFC-e: " +
           plat::FormatDateTime("dd/mm/yyyy", gravada) + ". Data do computador: " + d + ".";
}

std::string MensagemHora(TDateTime agora, TDateTime gravada) {
    const std::string h = plat::FormatDateTime("hh:nn:ss", agora);
    return "A HORA DO COMPUTADOR PODE ESTAR ERRADA: " + h + "." + "\r" + "\r" +
           "Verifique o horário do seu computador." + "\r" + "Horário da última emissão de NFC-e: " +
           plat::FormatDateTime("hh:nn:ss", gravada) + ". Horário do computador: " + h + ".";
}

} // namespace

// ---------------------------------------------------------------------------------------------
TFusoHorarioDao& TFusoHorarioDao::getInstancia(plat::db::Connection& conexao) {
    static TFusoHorarioDao instancia;
    // Replaces whatever connection this thread used before, even for references to the instance
    // obtained earlier.
    tDaoConexao = &conexao;
    return instancia;
}

plat::db::Connection& TFusoHorarioDao::Conexao() { return Exige(tDaoConexao); }

// Gives a null pointer when the table is empty, which callers must test. No key is needed in the
// query because both gravar methods write only the row with ID 1. Any standard exception leaves as
// plat::Exception with the same text.
std::unique_ptr<TFusoHorario> TFusoHorarioDao::buscar() {
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("SELECT * FROM FUSOHORARIO");
        q.Open();
        if (q.Eof()) return nullptr;
        auto m = std::make_unique<TFusoHorario>();
        m->Id = q.FieldByName("ID").AsInteger();
        m->FusoHorario = q.FieldByName("FUSOHORARIO").AsString();
        m->Data = q.FieldByName("DATA").AsDateTime();
        m->UltimaDataSefaz = q.FieldByName("ULTIMADATA_SEFAZ").AsDateTime();
        m->UltimaHoraSefaz = q.FieldByName("ULTIMAHORA_SEFAZ").AsString();
        return m;
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Takes the value already loaded when ParaDiv has an answer and queries the table otherwise. A
// missing parameter counts as off in both branches, and any number above zero as on.
bool TFusoHorarioDao::horarioVeraoAtivo() {
    // A build that read its switches at its start has this one among them.
    TParaDiv* lido = nullptr;
    if (TLeituraParametrosDiv::ParaDiv(Conexao(), "HORARIO_VERAO_ATIVO", lido))
        return lido && lido->GetCampoInteger() > 0;
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT CAMPOINTEGER FROM PARADIV WHERE ID_DESCRICAO = :ID_DESCRICAO");
    q.ParamByName("ID_DESCRICAO").AsString("HORARIO_VERAO_ATIVO");
    q.Open();
    return !q.Eof() && q.FieldByName("CAMPOINTEGER").AsInteger() > 0;
}

// Touches only the date and time of the last emission; in an existing row the zone and its date
// keep their values. MATCHING (ID) makes the first call insert the row and later ones update it.
void TFusoHorarioDao::gravar(const std::string& data, const std::string& hora) {
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("UPDATE OR INSERT INTO FUSOHORARIO (ID, ULTIMADATA_SEFAZ, ULTIMAHORA_SEFAZ) "
                 "VALUES (1, :ULTIMADATA_SEFAZ, :ULTIMAHORA_SEFAZ) MATCHING (ID)");
        // A text that is no date is stored as zero, the value ValidaDataHoraComputador takes to
        // mean that no date was recorded.
        q.ParamByName("ULTIMADATA_SEFAZ").AsDate(plat::StrToDateDef(data, TDateTime(0)));
        q.ParamByName("ULTIMAHORA_SEFAZ").AsString(hora);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Writes the zone as well and stamps DATA with the computer's current date, which is independent
// of the emission date passed in.
void TFusoHorarioDao::gravar(const std::string& fusoHorario, const std::string& data, const std::string& hora) {
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("UPDATE OR INSERT INTO FUSOHORARIO (ID, FUSOHORARIO, DATA, ULTIMADATA_SEFAZ, ULTIMAHORA_SEFAZ) "
                 "VALUES (1, :FUSOHORARIO, :DATA, :ULTIMADATA_SEFAZ, :ULTIMAHORA_SEFAZ) MATCHING (ID)");
        q.ParamByName("FUSOHORARIO").AsString(fusoHorario);
        q.ParamByName("DATA").AsDate(plat::Date());
        q.ParamByName("ULTIMADATA_SEFAZ").AsDate(plat::StrToDateDef(data, TDateTime(0)));
        q.ParamByName("ULTIMAHORA_SEFAZ").AsString(hora);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// ---------------------------------------------------------------------------------------------
TFusoHorarioBO& TFusoHorarioBO::getInstancia(plat::db::Connection* conexao) {
    static TFusoHorarioBO instancia;
    // Without an argument the thread goes back to the shared connection, even if an earlier call
    // on it had set another; a worker must therefore pass its own each time.
    tBoConexao = conexao ? conexao : &TConexao::getInstancia().getConexao();
    return instancia;
}

plat::db::Connection& TFusoHorarioBO::Conexao() { return Exige(tBoConexao); }

// True from the third Sunday of October to the third Sunday of February. The year plays no part
// beyond finding the Sundays, so the window recurs every year and the database switch decides
// whether it counts.
bool TFusoHorarioBO::DentroJanelaHorarioVerao(TDateTime agora) {
    int ano, mes, dia;
    plat::DecodeDate(agora, ano, mes, dia);
    if (mes == 11 || mes == 12 || mes == 1) return true;
    if (mes != 10 && mes != 2) return false;
    TDateTime terceiroDomingo;
    // Seven days in a row always include a Sunday, so the variable is set before use. In October
    // 2017 the 1st was a Sunday, which makes the third one the 15th.
    for (int d = 1; d <= 7; ++d) {
        TDateTime t = plat::EncodeDate(ano, mes, d);
        if (plat::DayOfWeek(t) == 1) {
            terceiroDomingo = t + 14;
            break;
        }
    }
    // The Sunday is compared at midnight: in October the whole day is inside, in February only its
    // first instant is.
    return mes == 10 ? agora >= terceiroDomingo : agora <= terceiroDomingo;
}

namespace {

// Brasília's summer time, season by season, as each decree set it: the start on the standard clock,
// the end on the summer clock (a change at 00:00 of the clock it left, but for the first seasons'
// 11:00 and 01:00). Brasília keeps the clock of the South-East: the 1963 season began there with
// the national decree of December (São Paulo alone moved in October).
struct TTemporadaVerao {
    // Minutes count from midnight of the given day, so 11 * 60 is 11:00 and 60 is 01:00.
    int anoInicio, mesInicio, diaInicio, minutoInicio;
    int anoFim, mesFim, diaFim, minutoFim;
};
// The rows are searched one by one and do not overlap, so their order has no effect on the result.
constexpr TTemporadaVerao kTemporadasVerao[] = {
    {1931, 10, 3, 11 * 60, 1932, 4, 1, 0},  {1932, 10, 3, 0, 1933, 4, 1, 0},   {1949, 12, 1, 0, 1950, 4, 16, 60},
    {1950, 12, 1, 0, 1951, 4, 1, 0},        {1951, 12, 1, 0, 1952, 4, 1, 0},   {1952, 12, 1, 0, 1953, 3, 1, 0},
    {1963, 12, 9, 0, 1964, 3, 1, 0},        {1965, 1, 31, 0, 1965, 3, 31, 0},  {1965, 12, 1, 0, 1966, 3, 1, 0},
    {1966, 11, 1, 0, 1967, 3, 1, 0},        {1967, 11, 1, 0, 1968, 3, 1, 0},   {1985, 11, 2, 0, 1986, 3, 15, 0},
    {1986, 10, 25, 0, 1987, 2, 14, 0},      {1987, 10, 25, 0, 1988, 2, 7, 0},  {1988, 10, 16, 0, 1989, 1, 29, 0},
    {1989, 10, 15, 0, 1990, 2, 11, 0},      {1990, 10, 21, 0, 1991, 2, 17, 0}, {1991, 10, 20, 0, 1992, 2, 9, 0},
    {1992, 10, 25, 0, 1993, 1, 31, 0},      {1993, 10, 17, 0, 1994, 2, 20, 0}, {1994, 10, 16, 0, 1995, 2, 19, 0},
    {1995, 10, 15, 0, 1996, 2, 11, 0},      {1996, 10, 6, 0, 1997, 2, 16, 0},  {1997, 10, 6, 0, 1998, 3, 1, 0},
    {1998, 10, 11, 0, 1999, 2, 21, 0},      {1999, 10, 3, 0, 2000, 2, 27, 0},  {2000, 10, 8, 0, 2001, 2, 18, 0},
    {2001, 10, 14, 0, 2002, 2, 17, 0},      {2002, 11, 3, 0, 2003, 2, 16, 0},  {2003, 10, 19, 0, 2004, 2, 15, 0},
    {2004, 11, 2, 0, 2005, 2, 20, 0},       {2005, 10, 16, 0, 2006, 2, 19, 0}, {2006, 11, 5, 0, 2007, 2, 25, 0},
    {2007, 10, 14, 0, 2008, 2, 17, 0},      {2008, 10, 19, 0, 2009, 2, 15, 0}, {2009, 10, 18, 0, 2010, 2, 21, 0},
    {2010, 10, 17, 0, 2011, 2, 20, 0},      {2011, 10, 16, 0, 2012, 2, 26, 0}, {2012, 10, 21, 0, 2013, 2, 17, 0},
    {2013, 10, 20, 0, 2014, 2, 16, 0},      {2014, 10, 19, 0, 2015, 2, 22, 0}, {2015, 10, 18, 0, 2016, 2, 21, 0},
    {2016, 10, 16, 0, 2017, 2, 19, 0},      {2017, 10, 15, 0, 2018, 2, 18, 0}, {2018, 11, 4, 0, 2019, 2, 17, 0},
};

} // namespace

// Returns the offset from UTC in minutes, -180 or -120; the argument must already be in UTC. An
// instant in no listed season, including everything after the last row, gets standard time.
int TFusoHorarioBO::MinutosBrasilia(TDateTime utc) {
    constexpr int kPadrao = -180, kVerao = -120;
    // In whole seconds, so that a season's edge is the instant itself and not a rounding of it: the
    // instant the clocks went back is already standard time.
    const long long segundo = std::llround(utc.value * 86400.0);
    const auto emSegundos = [](int ano, int mes, int dia, int minuto, int deslocamento) {
        // Subtracting the offset turns a local clock time into UTC. The 2017 season starts at
        // 00:00 standard, 0 + 180 minutes, so at 03:00 UTC on 15 October; it ends at 00:00 summer
        // time, 0 + 120, so at 02:00 UTC on 18 February 2018.
        return static_cast<long long>(plat::EncodeDate(ano, mes, dia).value) * 86400 + (minuto - deslocamento) * 60LL;
    };
    for (const TTemporadaVerao& t : kTemporadasVerao)
        if (segundo >= emSegundos(t.anoInicio, t.mesInicio, t.diaInicio, t.minutoInicio, kPadrao) &&
            segundo < emSegundos(t.anoFim, t.mesFim, t.diaFim, t.minutoFim, kVerao))
            return kVerao;
    return kPadrao;
}

// Sorts the codes into those with one fixed offset and those that move an hour in summer. The
// comparison is exact and in capitals; whatever matches no list ends in the last group, -04:00 or
// -03:00 in summer.
std::string TFusoHorarioBO::RetornaFusoHorario(const std::string& uf) {
    static const char* const semHorarioVerao3[] = {"AL", "AP", "CE", "BA", "MA", "PA", "PB",
                                                   "PE", "PI", "RN", "SE", "TO"};
    static const char* const horarioVerao3[] = {"DF", "ES", "GO", "MG", "PR", "RJ", "RS", "SC", "SP"};
    for (const char* u : semHorarioVerao3)
        if (uf == u) return "-03:00";
    if (uf == "AC") return "-05:00";
    if (uf == "AM" || uf == "RO" || uf == "RR") return "-04:00";
    bool sudeste = false;
    for (const char* u : horarioVerao3)
        if (uf == u) sudeste = true;
    const std::string padrao = sudeste ? "-03:00" : "-04:00";
    const std::string verao = sudeste ? "-02:00" : "-03:00";
    // Outside the window the database is not read at all.
    if (!DentroJanelaHorarioVerao(plat::Now())) return padrao;
    // Both conditions are needed for summer time: the date lies in the window and the switch is
    // on.
    return TFusoHorarioDao::getInstancia(Conexao()).horarioVeraoAtivo() ? verao : padrao;
}

// A bias counts minutes west of UTC, so its sign is the reverse of the one printed: 180 gives
// "-03:00", -330 gives "+05:30" and 0 gives "+00:00".
std::string TFusoHorarioBO::FormataBias(int bias) {
    const int abs = std::abs(bias);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", bias <= 0 ? '+' : '-', abs / 60, abs % 60);
    return buf;
}

std::string TFusoHorarioBO::RetornaFusoHorarioComputador() {
    // Loads the system's zone into the C library's variables; read before this call, `timezone`
    // might not reflect it. With 10800 seconds the result is "-03:00".
    tzset();
    // `timezone` is the standard offset west of UTC in seconds, as the bias without daylight time.
    return FormataBias(static_cast<int>(timezone / 60));
}

// Keeps the stored zone unchanged; the overload with three arguments replaces it too.
void TFusoHorarioBO::GravaUltimaEmissao(const std::string& data, const std::string& hora) {
    try {
        TFusoHorarioDao::getInstancia(Conexao()).gravar(data, hora);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

void TFusoHorarioBO::GravaUltimaEmissao(const std::string& fusoHorario, const std::string& data,
                                        const std::string& hora) {
    try {
        TFusoHorarioDao::getInstancia(Conexao()).gravar(fusoHorario, data, hora);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Either returns true or throws with the text for the user; it never returns false. With no row or
// no recorded date there is nothing to compare and the check passes. The date comes from the
// caller, but the time of day is read from the clock here.
bool TFusoHorarioBO::ValidaDataHoraComputador(const std::string& data) {
    std::unique_ptr<TFusoHorario> fuso = TFusoHorarioDao::getInstancia(Conexao()).buscar();
    if (!fuso) return true;
    const TDateTime dada = plat::DateOf(plat::StrToDateDef(data, TDateTime(0)));
    const TDateTime gravada = plat::DateOf(fuso->UltimaDataSefaz);
    const bool temData = gravada.value != 0;
    // An unreadable date became zero above, so it also counts as earlier than the recorded one and
    // is refused.
    if (temData && dada < gravada) throw plat::Exception(MensagemData(dada, gravada));
    // Only later dates get this far, and a gap of 30 days or more is refused. With 10 May
    // recorded, 8 June (29 days) passes and 9 June (30 days) throws.
    if (temData && dada != gravada && std::trunc(std::fabs(dada - gravada)) >= 30)
        throw plat::Exception(MensagemData(dada, gravada));
    TDateTime hora;
    if (!plat::TryStrToTime(plat::Trim(fuso->UltimaHoraSefaz), hora)) hora = TDateTime(0);
    // The hour matters only on the day of the last emission, since on a later day any time is
    // plausible. Midnight stands for an hour that is missing or unreadable and is not checked.
    if (!temData || MsDoDia(hora) == 0 || dada != gravada) return true;
    const TDateTime agora = plat::Time();
    // The clock may lag the recorded hour by up to one minute: with 14:00:30 recorded, 13:59:30
    // still passes and 13:59:29 throws.
    if (MsDoDia(hora) <= MsDoDia(agora) + 60000) return true;
    throw plat::Exception(MensagemHora(agora, hora));
}

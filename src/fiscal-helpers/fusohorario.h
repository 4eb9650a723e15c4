#pragma once
// UTC offset of a Brazilian state for the date-times of fiscal documents, the computer's own
// offset, and the check of the computer's clock against the last emission the tax authority
// accepted (table FUSOHORARIO, one row with ID 1).
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db {
class Connection;
}

class TFusoHorario : public plat::TPersistent {
    MV_CLASS(TFusoHorario, plat::TPersistent)
public:
    int Id = 1;
    std::string FusoHorario;
    TDateTime Data;
    TDateTime UltimaDataSefaz;
    std::string UltimaHoraSefaz;  // "hh:mm:ss"
};

// Both singletons keep the connection of the thread that set it: an NFC-e worker thread that
// calls getInstancia with its own connection never swaps the main thread's, and no thread is
// left holding a connection another thread freed.
class TFusoHorarioDao {
public:
    static TFusoHorarioDao& getInstancia(plat::db::Connection& conexao);

    // The row, or nullptr when the table is empty. Failures are raised again as plain errors.
    std::unique_ptr<TFusoHorario> buscar();
    // PARADIV "HORARIO_VERAO_ATIVO" exists with CAMPOINTEGER > 0.
    bool horarioVeraoAtivo();
    // The synchroniser's form: last accepted emission ("dd/mm/yyyy", "hh:mm:ss"); a date that
    // does not read is stored as day 0.
    void gravar(const std::string& data, const std::string& hora);
    // The core program's form: also the offset text and today's date.
    void gravar(const std::string& fusoHorario, const std::string& data, const std::string& hora);

private:
    TFusoHorarioDao() = default;
    plat::db::Connection& Conexao();
};

class TFusoHorarioBO {
public:
    // Without a connection, the shared one of TConexao.
    static TFusoHorarioBO& getInstancia(plat::db::Connection* conexao = nullptr);

    // "-03:00" form, by state code (exact, case-sensitive) and the daylight-saving window.
    std::string RetornaFusoHorario(const std::string& uf);
    // The standard offset of the process's time zone (TZ), daylight part left out.
    std::string RetornaFusoHorarioComputador();
    void GravaUltimaEmissao(const std::string& data, const std::string& hora);
    void GravaUltimaEmissao(const std::string& fusoHorario, const std::string& data, const std::string& hora);
    // True, or raises the date or time message when the computer's clock looks wrong.
    bool ValidaDataHoraComputador(const std::string& data);

    // Names other parts of the system use for the same operations.
    std::string RetornaFusoHorarioWindows() { return RetornaFusoHorarioComputador(); }
    void GravaUltimaAutorizacao(const std::string& data, const std::string& hora) { GravaUltimaEmissao(data, hora); }
    void GravarUltimoHorarioSEFAZ(const std::string& fusoHorario, const std::string& data, const std::string& hora) {
        GravaUltimaEmissao(fusoHorario, data, hora);
    }

    // The offset text of a bias in minutes (UTC = local + bias): 180 gives "-03:00".
    static std::string FormataBias(int biasMinutos);
    // Whether the local date-time falls in the daylight-saving window (October's third Sunday
    // to February's third Sunday).
    static bool DentroJanelaHorarioVerao(TDateTime agora);
    // Brasília's offset from UTC, in minutes east, at a moment given in UTC: -120 inside a season of
    // the summer time the country kept, each as its decree set it (not always the window above: the
    // seasons that ended a week late for Carnival, 2012 and 2015, the 2007 one that began a week
    // early, the last one, 4 November 2018 to 17 February 2019, and every one before 2008), -180
    // otherwise, from the instant the clocks went back. Dates a peer stamped in the past read the
    // day the clocks showed.
    static int MinutosBrasilia(TDateTime utc);

private:
    TFusoHorarioBO() = default;
    plat::db::Connection& Conexao();
};

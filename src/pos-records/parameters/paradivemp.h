#pragma once
// One named setting of a branch (a row of PARADIVEMP) and its data access.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"
#include "platform/variant/variant.h"

namespace plat::db { class Connection; }

class TParaDivEmp : public plat::TPersistent {
    MV_CLASS(TParaDivEmp, plat::TPersistent)
public:
    std::string Id_CodEmpresa;
    std::string Id_Descricao;
    std::string Tipo;           // "S" text, "C" character, "D" date, "F" float, "I" integer, "B" blob
    std::string CampoString;
    std::string CampoChar;
    std::string Campoblob;
    TDateTime CampoDate;
    int CampoInteger = 0;
    double CampoFloat = 0;
    std::string Legenda;
    int Utiliza_Painel_Regras = 0;

    // Getters on a row that may be absent: a missing row reads like a row of neutral values
    // (empty text, 0, the date 0), so `TParaDivEmp::GetCampoInteger(row)` is safe on nothing.
    static std::string GetId_CodEmpresa(const TParaDivEmp* row) { return row ? row->Id_CodEmpresa : std::string(); }
    static std::string GetId_Descricao(const TParaDivEmp* row) { return row ? row->Id_Descricao : std::string(); }
    static std::string GetTipo(const TParaDivEmp* row) { return row ? row->Tipo : std::string(); }
    static std::string GetCampoString(const TParaDivEmp* row) { return row ? row->CampoString : std::string(); }
    static std::string GetCampoChar(const TParaDivEmp* row) { return row ? row->CampoChar : std::string(); }
    static std::string GetCampoblob(const TParaDivEmp* row) { return row ? row->Campoblob : std::string(); }
    static TDateTime GetCampoDate(const TParaDivEmp* row) { return row ? row->CampoDate : TDateTime(); }
    static int GetCampoInteger(const TParaDivEmp* row) { return row ? row->CampoInteger : 0; }
    static double GetCampoFloat(const TParaDivEmp* row) { return row ? row->CampoFloat : 0; }
    static std::string GetLegenda(const TParaDivEmp* row) { return row ? row->Legenda : std::string(); }
    static int GetUtiliza_Painel_Regras(const TParaDivEmp* row) { return row ? row->Utiliza_Painel_Regras : 0; }

    std::string GetId_CodEmpresa() const { return Id_CodEmpresa; }
    std::string GetId_Descricao() const { return Id_Descricao; }
    std::string GetTipo() const { return Tipo; }
    std::string GetCampoString() const { return CampoString; }
    std::string GetCampoChar() const { return CampoChar; }
    std::string GetCampoblob() const { return Campoblob; }
    TDateTime GetCampoDate() const { return CampoDate; }
    int GetCampoInteger() const { return CampoInteger; }
    double GetCampoFloat() const { return CampoFloat; }
    std::string GetLegenda() const { return Legenda; }
    int GetUtiliza_Painel_Regras() const { return Utiliza_Painel_Regras; }

    void SetId_CodEmpresa(const std::string& v) { Id_CodEmpresa = v; }
    void SetId_Descricao(const std::string& v) { Id_Descricao = v; }
    void SetTipo(const std::string& v) { Tipo = v; }
    void SetCampoString(const std::string& v) { CampoString = v; }
    void SetCampoChar(const std::string& v) { CampoChar = v; }
    void SetCampoblob(const std::string& v) { Campoblob = v; }
    void SetCampoDate(TDateTime v) { CampoDate = v; }
    void SetCampoInteger(int v) { CampoInteger = v; }
    void SetCampoFloat(double v) { CampoFloat = v; }
    void SetLegenda(const std::string& v) { Legenda = v; }
    void SetUtiliza_Painel_Regras(int v) { Utiliza_Painel_Regras = v; }
};

class TParaDivEmpDao {
public:
    // Keeps the connection; does not own it.
    explicit TParaDivEmpDao(plat::db::Connection& conexao);

    // The row of that branch and key (both bound exactly as given), or nothing.
    // Database errors pass unchanged.
    std::unique_ptr<TParaDivEmp> buscar(const std::string& codEmpresa, const std::string& descricao);

    // Update-or-insert of the row by its primary key (branch, key). True when a row was written;
    // a database error raises "Ocorreu um erro ao tentar inserir ou atualizar os dados da
    // TParaDivEmpDao.\rMotivo: " + the database's text.
    bool gravar(const TParaDivEmp& row);

    // The write behind TParametrosBO.gravarParaDivEmp: branch, key and type letter upper-cased,
    // the value converted by the type letter ("S"/"C" upper-cased, "D" a date in the short date
    // format, "F" a number, "I" an integer, "B" text upper-cased only when `maiusculo`), caption and
    // rules-panel flag, then gravar. Without a connection the shared one of TConexao is used.
    // Conversion and database errors pass through; nothing is written then.
    static bool gravarParaDivEmp(const std::string& codEmpresa, const std::string& descricao,
                                 const std::string& tipo, const plat::Variant& valor,
                                 const std::string& legenda, int utilizaPainelRegras,
                                 plat::db::Connection* conexao, bool maiusculo);

private:
    plat::db::Connection& conexao_;
};

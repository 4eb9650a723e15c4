/*
 * Keeps parameters identified by branch and description, each with a type letter that tells which
 * of several value columns holds its value. buscar reads one row, and gravar updates or inserts a
 * complete one. gravarParaDivEmp is the convenient way in: it takes a single value, places it in
 * the field for its type and passes the row to gravar. The fields not chosen are written too, with
 * whatever a new TParaDivEmp starts with.
 */
#include "pos-records/parameters/paradivemp.h"

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "core/conexao.h"

// The eleven properties correspond to the eleven columns gravar writes. A new one also has to be
// added to buscar and to both lists and the bindings of gravar.
MV_PUBLISHED(TParaDivEmp,
    MV_PROP(Id_CodEmpresa),
    MV_PROP(Id_Descricao),
    MV_PROP(Tipo),
    MV_PROP(CampoString),
    MV_PROP(CampoChar),
    MV_PROP(Campoblob),
    MV_PROP(CampoDate),
    MV_PROP(CampoInteger),
    MV_PROP(CampoFloat),
    MV_PROP(Legenda),
    MV_PROP(Utiliza_Painel_Regras))

TParaDivEmpDao::TParaDivEmpDao(plat::db::Connection& conexao) : conexao_(conexao) {}

// The key is bound as given, whereas gravarParaDivEmp stores it in upper case. Pass it in upper
// case to find those rows, unless the column's collation ignores case.
std::unique_ptr<TParaDivEmp> TParaDivEmpDao::buscar(const std::string& codEmpresa,
                                                    const std::string& descricao) {
    dbacesso::Query q(conexao_);
    q.SetSQL("SELECT * From PARADIVEMP             WHERE                                    "
             "ID_CODEMPRESA = :ID_CODEMPRESA   And ID_DESCRICAO  = :ID_DESCRICAO    ");
    dbacesso::Texto(q, "ID_CODEMPRESA", codEmpresa);
    dbacesso::Texto(q, "ID_DESCRICAO", descricao);
    q.Open();
    if (q.Eof()) return nullptr;
    auto row = std::make_unique<TParaDivEmp>();
    row->Id_CodEmpresa = dbacesso::LeTexto(q, "ID_CODEMPRESA");
    row->Id_Descricao = dbacesso::LeTexto(q, "ID_DESCRICAO");
    row->Tipo = dbacesso::LeTexto(q, "TIPO");
    row->CampoString = dbacesso::LeTexto(q, "CAMPOSTRING");
    row->CampoChar = dbacesso::LeTexto(q, "CAMPOCHAR");
    row->Campoblob = dbacesso::LeTexto(q, "CAMPOBLOB");
    row->CampoDate = dbacesso::LeDataHora(q, "CAMPODATE");
    row->CampoInteger = dbacesso::LeInteiro(q, "CAMPOINTEGER");
    row->CampoFloat = dbacesso::LeReal(q, "CAMPOFLOAT");
    // LEGENDA and UTILIZA_PAINEL_REGRAS may be missing from the result set. Each is tested first,
    // and when absent the member keeps the value the new row started with.
    if (dbacesso::TemCampo(q, "LEGENDA")) row->Legenda = dbacesso::LeTexto(q, "LEGENDA");
    if (dbacesso::TemCampo(q, "UTILIZA_PAINEL_REGRAS"))
        row->Utiliza_Painel_Regras = dbacesso::LeInteiro(q, "UTILIZA_PAINEL_REGRAS");
    q.Close();
    return row;
}

bool TParaDivEmpDao::gravar(const TParaDivEmp& row) {
    try {
        dbacesso::Query q(conexao_);
        // UPDATE OR INSERT has no MATCHING clause here, so Firebird uses the table's primary key
        // to decide between changing a row and adding one.
        q.SetSQL(
            "UPDATE OR INSERT INTO PARADIVEMP (\r\n"
            "  PARADIVEMP.ID_CODEMPRESA,\r\n"
            "  PARADIVEMP.ID_DESCRICAO,\r\n"
            "  PARADIVEMP.TIPO,\r\n"
            "  PARADIVEMP.CAMPOSTRING,\r\n"
            "  PARADIVEMP.CAMPOCHAR,\r\n"
            "  PARADIVEMP.CAMPODATE,\r\n"
            "  PARADIVEMP.CAMPOINTEGER,\r\n"
            "  PARADIVEMP.CAMPOFLOAT,\r\n"
            "  PARADIVEMP.CAMPOBLOB,\r\n"
            "  PARADIVEMP.LEGENDA,\r\n"
            "  PARADIVEMP.UTILIZA_PAINEL_REGRAS)\r\n"
            "VALUES (\r\n"
            "  :ID_CODEMPRESA,\r\n"
            "  :ID_DESCRICAO,\r\n"
            "  :TIPO,\r\n"
            "  :CAMPOSTRING,\r\n"
            "  :CAMPOCHAR,\r\n"
            "  :CAMPODATE,\r\n"
            "  :CAMPOINTEGER,\r\n"
            "  :CAMPOFLOAT,\r\n"
            "  :CAMPOBLOB,\r\n"
            "  :LEGENDA,\r\n"
            "  :UTILIZA_PAINEL_REGRAS)");
        dbacesso::Texto(q, "ID_CODEMPRESA", row.Id_CodEmpresa);
        dbacesso::Texto(q, "ID_DESCRICAO", row.Id_Descricao);
        dbacesso::Texto(q, "TIPO", row.Tipo);
        dbacesso::Texto(q, "CAMPOSTRING", row.CampoString);
        dbacesso::Texto(q, "CAMPOCHAR", row.CampoChar);
        // Binds the date alone although buscar reads the column as date and time, so a time of day
        // put in CampoDate is not kept.
        dbacesso::Data(q, "CAMPODATE", row.CampoDate);
        dbacesso::Inteiro(q, "CAMPOINTEGER", row.CampoInteger);
        dbacesso::Real(q, "CAMPOFLOAT", row.CampoFloat);
        dbacesso::Blob(q, "CAMPOBLOB", row.Campoblob);
        dbacesso::Texto(q, "LEGENDA", row.Legenda);
        dbacesso::Inteiro(q, "UTILIZA_PAINEL_REGRAS", row.Utiliza_Painel_Regras);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        // The verb covers both cases because the statement itself chooses between them and the
        // code cannot tell which one failed.
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir ou atualizar", "TParaDivEmpDao", e));
    }
}

// Opens its own TParaDivEmpDao on the chosen connection. The key and the type are put in upper
// case first, so a type given as "s" is handled as "S".
bool TParaDivEmpDao::gravarParaDivEmp(const std::string& codEmpresa, const std::string& descricao,
                                      const std::string& tipo, const plat::Variant& valor,
                                      const std::string& legenda, int utilizaPainelRegras,
                                      plat::db::Connection* conexao, bool maiusculo) {
    // A null connection means the shared one from TConexao, which is asked for only in that case.
    // Pass a connection when the write must go through that one.
    plat::db::Connection& con = conexao ? *conexao : TConexao::getInstancia().getConexao();
    TParaDivEmp row;
    row.Id_CodEmpresa = plat::UpperCase(codEmpresa);
    row.Id_Descricao = plat::UpperCase(descricao);
    row.Tipo = plat::UpperCase(tipo);
    // The value goes through text whatever its original type, and the branches below convert it
    // back. These conversions run outside gravar's try, so an exception from one would not carry
    // gravar's message.
    const std::string texto = valor.AsString();
    // One field at most is filled. maiusculo matters only for type B: with it false, "Abc" stays
    // "Abc" as a B but becomes "ABC" as an S or a C. Saving an existing parameter under another
    // type also overwrites its former value column, since gravar writes them all.
    if (row.Tipo == "S")
        row.CampoString = plat::UpperCase(texto);
    else if (row.Tipo == "C")
        row.CampoChar = plat::UpperCase(texto);
    else if (row.Tipo == "D")
        row.CampoDate = plat::StrToDate(texto);
    else if (row.Tipo == "F")
        row.CampoFloat = plat::StrToFloat(texto);
    else if (row.Tipo == "I")
        row.CampoInteger = plat::StrToInt(texto);
    else if (row.Tipo == "B")
        row.Campoblob = maiusculo ? plat::UpperCase(texto) : texto;
    // The caption is stored as given, without the upper case applied to the key and the type.
    row.Legenda = legenda;
    row.Utiliza_Painel_Regras = utilizaPainelRegras;
    TParaDivEmpDao dao(con);
    return dao.gravar(row);
}

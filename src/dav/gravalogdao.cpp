/*
 * Stores, reads and verifies rows of the ECF_REGISTROD2, ECF_REGISTROD3 and ECF_REGISTROD4 tables,
 * keeping beside them mirror rows that hold an MD5 of the row's text lines. One column list per
 * register drives the SQL text, the parameter binding and the filling of a TGravaLog, so the three
 * stay in step. An insert or update runs the register statement first and the mirror statement
 * second on the shared connection; no transaction is opened or committed here. Checking rebuilds
 * the lines from a record, hashes them and compares the result with the stored mirror.
 */
#include "dav/gravalogdao.h"
#include "dav/formatos.h"

#include <functional>

#include "core/manipulamd5.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

// Stored mirrors must validate on every machine: numbers and dates are written with the fixed
// Brazilian settings, never with the process's.
using dav::Brasil;

namespace {

// One register column: how its parameter is bound from the record and how a read fills the record.
struct ColunaRegistro {
    // Serves as the column name in the SQL, as the parameter name after the colon and as the name
    // matched against result fields. The pointer is kept without a copy, so it must point to text
    // that outlives the list, as the literals here do.
    const char* nome;
    std::function<void(plat::db::Param&, const TGravaLog&)> liga;
    std::function<void(plat::db::Field&, TGravaLog&)> le;
};

// COL is the column name and Campo the suffix pasted onto Get and Set: MV_TXT("NUMDAV", Numdav)
// binds from GetNumdav() and reads back through SetNumdav(). Both accessors must exist under that
// spelling or the build fails.
#define MV_TXT(COL, Campo)                                                                    \
    ColunaRegistro{COL, [](plat::db::Param& p, const TGravaLog& r) { p.AsString(r.Get##Campo()); },   \
           [](plat::db::Field& f, TGravaLog& r) { r.Set##Campo(f.AsString()); }}
#define MV_INT(COL, Campo)                                                                    \
    ColunaRegistro{COL, [](plat::db::Param& p, const TGravaLog& r) { p.AsInteger(r.Get##Campo()); },  \
           [](plat::db::Field& f, TGravaLog& r) { r.Set##Campo(f.AsInteger()); }}
// The value is bound unrounded; fixed decimals are applied when linhasMD5 turns it into text.
#define MV_NUM(COL, Campo)                                                                    \
    ColunaRegistro{COL, [](plat::db::Param& p, const TGravaLog& r) { p.AsFloat(r.Get##Campo()); },    \
           [](plat::db::Field& f, TGravaLog& r) { r.Set##Campo(f.AsFloat()); }}
// A record date of 0 is written as null instead of as a real date. The macro takes no field name
// because it is tied to GetData and SetData: DATADAV, DT_INCLUSAO and DT_ALTERACAO share that one
// record member.
#define MV_DATA(COL)                                                                          \
    ColunaRegistro{COL,                                                                               \
           [](plat::db::Param& p, const TGravaLog& r) {                                       \
               if (r.GetData().value == 0) p.Clear();                                         \
               else p.AsDate(r.GetData());                                                    \
           },                                                                                 \
           [](plat::db::Field& f, TGravaLog& r) { r.SetData(f.AsDateTime()); }}

// Written out by hand because the code reaches Referencia as a public member, while the macros
// need a Get and Set pair. The D3 and D4 lists copy this object when they are first built, so they
// must not be asked for before this file's own statics are initialised.
const ColunaRegistro kReferencia{"REFERENCIA", [](plat::db::Param& p, const TGravaLog& r) { p.AsString(r.Referencia); },
                         [](plat::db::Field& f, TGravaLog& r) { r.Referencia = f.AsString(); }};

// Built on the first call and shared afterwards. The order here sets the column order of the
// generated SQL, while binding and reading go by name, so moving an entry does not disturb them. A
// column added here is stored and read, but enters the hash only if linhasMD5 gets a line for it
// too.
const std::vector<ColunaRegistro>& ColunasD2() {
    static const std::vector<ColunaRegistro> c{
        MV_TXT("CODEMPRESA", Codempresa),
        MV_TXT("NUMDAV", Numdav),
        MV_TXT("CNPJEMITENTE", Cnpjemitente),
        MV_TXT("NROFABRICACAOECF", Nrofabricacaoecf),
        MV_TXT("MFADICIONAL", Mfadicional),
        MV_TXT("TIPOECF", Tipoecf),
        MV_TXT("MARCAECF", Marcaecf),
        MV_TXT("MODELOECF", Modeloecf),
        MV_TXT("COOIMPRESSAO", Cooimpressao),
        MV_DATA("DATADAV"),
        MV_TXT("TITULODAV", Titulodav),
        MV_NUM("VALORDAV", Valordav),
        MV_TXT("COOECFFISCAL", Cooecffiscal),
        MV_INT("SEQUENCIALECFFISCAL", Sequencialecffiscal),
        MV_TXT("NOMECLIENTE", Nomecliente),
        MV_TXT("CNPJCLIENTE", Cnpjcliente),
        // A timestamp given as text keeps its milliseconds whatever the settings are.
        ColunaRegistro{"VERSION",
               [](plat::db::Param& p, const TGravaLog& r) {
                   // In this mask mm is the month and nn the minutes; writing mm in the time part
                   // would risk putting the month there.
                   p.AsString(plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", r.GetVersion(), Brasil()));
               },
               [](plat::db::Field& f, TGravaLog& r) { r.SetVersion(f.AsDateTime()); }},
    };
    return c;
}

// The item columns D3 and D4 share, after the date (and D4's time).
#define MV_COLUNAS_ITEM                                                                       \
    MV_TXT("CODPROD", Codprod), MV_TXT("DESCRICAO", Descricao), MV_NUM("QUANTIDADE", Quantidade), \
        MV_TXT("UNIDADE", Unidade), MV_NUM("VLRUNIT", Vlrunit), MV_NUM("VLRDESC", Vlrdesc),  \
        MV_NUM("VLRACRESC", Vlracresc), MV_NUM("TOTALLIQUIDO", Totalliquido),                \
        MV_TXT("SITTRIBUT", Sittribut), MV_NUM("ALIQUOTA", Aliquota), MV_TXT("CANCELADO", Cancelado), \
        MV_INT("CASASDECIMAISQTDE", Casasdecimaisqtde), MV_INT("CASASDECIMAISVALOR", Casasdecimaisvalor)

// REFERENCIA closes this list but stands between CODPROD and DESCRICAO in the hashed lines. The
// two orders are independent, so neither should be rearranged to match the other.
const std::vector<ColunaRegistro>& ColunasD3() {
    static const std::vector<ColunaRegistro> c{
        MV_TXT("CODEMPRESA", Codempresa), MV_TXT("NUMDAV", Numdav), MV_INT("NUMITEM", Numitem),
        MV_DATA("DT_INCLUSAO"), MV_COLUNAS_ITEM, kReferencia,
    };
    return c;
}

// ID is left out because the insert gets it back from the database through RETURNING. A read that
// needs it adds it to the select by hand, as listarRegistrosD4 does.
const std::vector<ColunaRegistro>& ColunasD4() {
    static const std::vector<ColunaRegistro> c{
        MV_TXT("CODEMPRESA", Codempresa), MV_TXT("NUMDAV", Numdav), MV_INT("NUMITEM", Numitem),
        MV_DATA("DT_ALTERACAO"), MV_TXT("HORA_ALTERACAO", Hora_alteracao), MV_COLUNAS_ITEM,
        MV_TXT("TIPOALTERACAO", Tipoalteracao), kReferencia,
    };
    return c;
}

// Every column a read may bring, under its name.
const ColunaRegistro* ColunaLida(const std::string& nome) {
    // Kept apart from the three lists so that ID can be read without entering the generated INSERT
    // and UPDATE text.
    static const ColunaRegistro id = MV_INT("ID", Id);
    // A name found in several lists, such as NUMDAV, is taken from the first one. That works
    // because a shared name leads to the same record member in each list; a new column that breaks
    // this would be read into the wrong member.
    for (const auto* lista : {&ColunasD2(), &ColunasD3(), &ColunasD4()})
        for (const ColunaRegistro& c : *lista)
            if (plat::SameText(nome, c.nome)) return &c;
    // Null tells Registro to pass over a field that no register knows.
    return plat::SameText(nome, "ID") ? &id : nullptr;
}

#undef MV_TXT
#undef MV_INT
#undef MV_NUM
#undef MV_DATA
#undef MV_COLUNAS_ITEM

// For CODEMPRESA and NUMDAV the prefix ":" gives ":CODEMPRESA, :NUMDAV", and an empty prefix gives
// the plain column list.
std::string Nomes(const std::vector<ColunaRegistro>& colunas, const char* prefixo) {
    std::string s;
    for (const ColunaRegistro& c : colunas) {
        if (!s.empty()) s += ", ";
        s += prefixo;
        s += c.nome;
    }
    return s;
}

// Both lists come from the same vector, so each column faces the parameter of its own name. The
// table and column names are joined in as raw text and must be constants of this file; the
// record's values travel as parameters.
std::string Insert(const std::string& tabela, const std::vector<ColunaRegistro>& colunas) {
    return "INSERT INTO " + tabela + " (" + Nomes(colunas, "") + ")\rVALUES (" + Nomes(colunas, ":") + ")";
}

// Two columns give "SET CODEMPRESA = :CODEMPRESA,\r NUMDAV = :NUMDAV" followed by the condition in
// onde. The key columns are set to the same parameters the condition tests, so an update cannot
// move a row to another key: the row is looked up by the key the record holds now.
std::string Update(const std::string& tabela, const std::vector<ColunaRegistro>& colunas, const std::string& onde) {
    std::string s = "UPDATE " + tabela + " SET ";
    bool primeiro = true;
    for (const ColunaRegistro& c : colunas) {
        if (!primeiro) s += ",\r ";
        primeiro = false;
        s += std::string(c.nome) + " = :" + c.nome;
    }
    return s + "\r" + onde;
}

// Goes through the whole list, so the statement must hold a parameter for each of its columns, as
// the texts from Insert and Update do. In an update this also fills the key parameters of the
// WHERE clause, which is why LigaChave is not called there.
void Liga(plat::db::Query& q, const std::vector<ColunaRegistro>& colunas, const TGravaLog& r) {
    for (const ColunaRegistro& c : colunas) c.liga(q.ParamByName(c.nome), r);
}

// Builds a record from the current row, so the query must be open and not at its end. It walks the
// fields the result has instead of a column list, which lets a statement select fewer columns or
// add ID. Members without a matching field keep what the TGravaLog constructor gave them.
std::unique_ptr<TGravaLog> Registro(plat::db::Query& q) {
    auto r = std::make_unique<TGravaLog>();
    for (int i = 0; i < q.FieldCount(); ++i) {
        plat::db::Field& f = q.Fields(i);
        if (const ColunaRegistro* c = ColunaLida(plat::Trim(f.Name()))) c->le(f, *r);
    }
    return r;
}

// Names one document: its D2 row, or the whole set of its D3 or D4 rows. The parameters carry the
// column names on purpose, so that either Liga or LigaChave can fill them.
const char* const kChaveDav = "WHERE CODEMPRESA = :CODEMPRESA AND NUMDAV = :NUMDAV";
// Narrows the document key to one item, for the D3 register and its mirror.
const char* const kChaveItemDav = "WHERE CODEMPRESA = :CODEMPRESA AND NUMDAV = :NUMDAV AND NUMITEM = :NUMITEM";

void LigaChave(plat::db::Query& q, const std::string& codEmpresa, const std::string& numDav) {
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMDAV").AsString(numDav);
}

// Binds the document part through the shorter overload, so the statement must contain the three
// key parameters of kChaveItemDav.
void LigaChave(plat::db::Query& q, const std::string& codEmpresa, const std::string& numDav, int numItem) {
    LigaChave(q, codEmpresa, numDav);
    q.ParamByName("NUMITEM").AsInteger(numItem);
}

// Sets the text before calling liga, since the callback looks parameters up by names that come
// from that text. The callers here do not use the returned value: a true from them means that no
// exception was raised, not that a row was changed.
int Executa(plat::db::Connection& c, const std::string& sql, const std::function<void(plat::db::Query&)>& liga) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    liga(q);
    return q.ExecSQL();
}

// The rows of the statement as records, appended to the list.
void Acrescenta(plat::db::Connection& c, const std::string& sql, const std::function<void(plat::db::Query&)>& liga,
                std::unique_ptr<TColecaoGravaLog>& lista) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    liga(q);
    q.Open();
    while (!q.Eof()) {
        // The list is made at the first row found, so a pointer still null after one or more calls
        // means there were no rows. Later calls append to the same list, which is how the D3 and
        // D4 listings join several documents.
        if (!lista) lista = std::make_unique<TColecaoGravaLog>();
        lista->Add(Registro(q));
        q.Next();
    }
}

// Gives null when the statement finds no row; rows after the first are not read.
std::unique_ptr<TGravaLog> Primeiro(plat::db::Connection& c, const std::string& sql,
                                    const std::function<void(plat::db::Query&)>& liga) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    liga(q);
    q.Open();
    if (q.Eof()) return nullptr;
    return Registro(q);
}

// The statement must name its result column MD5. No row gives an empty string, which validarMD5
// takes as a failed check.
std::string MD5De(plat::db::Connection& c, const std::string& sql, const std::function<void(plat::db::Query&)>& liga) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    liga(q);
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("MD5").AsString();
}

// Builds the number mask: 3 gives "0.000", while 0 or a negative count gives "0", without a
// decimal point.
std::string Casas(int casas) {
    return casas > 0 ? "0." + plat::StringOfChar('0', casas) : std::string("0");
}

} // namespace

// ---- MD5 -------------------------------------------------------------------------------------

std::vector<std::string> TGravaLogDao::linhasMD5(TRegistro tipo, const TGravaLog& r) {
    // Dates are hashed as text in the short format of Brasil(), so a change to that format would
    // make mirrors already stored stop matching. A date of 0 is formatted here as well, although
    // MV_DATA stores it as null.
    const auto data = [&] { return plat::FormatDateTime(Brasil().shortDateFormat, r.GetData(), Brasil()); };
    const auto num = [](const std::string& mascara, double v) { return plat::FormatFloat(mascara, v, Brasil()); };
    // Quantity and unit price are written with the decimal counts held in the record itself: a
    // quantity count of 3 uses the mask "0.000", a count of 0 uses "0". The text can therefore be
    // rebuilt later from the row alone, whatever number of decimals is in use by then.
    const std::string qtde = num(Casas(r.GetCasasdecimaisqtde()), r.GetQuantidade());
    const std::string unit = num(Casas(r.GetCasasdecimaisvalor()), r.GetVlrunit());
    // The labels, their order and the number masks are a contract with the mirrors already stored.
    // Changing one of them makes older rows fail validarMD5 even though their data is untouched.
    switch (tipo) {
    case rD2:
        // VERSION is stored with the row but has no line here, so a new version stamp alone does
        // not change the hash.
        return {"CODEMPRESA:" + r.GetCodempresa(),
                "NUMDAV:" + r.GetNumdav(),
                "CNPJEMITENTE:" + r.GetCnpjemitente(),
                "NROFABRICACAOECF:" + r.GetNrofabricacaoecf(),
                "MFADICIONAL:" + r.GetMfadicional(),
                "TIPOECF:" + r.GetTipoecf(),
                "MARCAECF:" + r.GetMarcaecf(),
                "MODELOECF:" + r.GetModeloecf(),
                "COOIMPRESSAO:" + r.GetCooimpressao(),
                "DATADAV:" + data(),
                "TITULODAV:" + r.GetTitulodav(),
                "VALORDAV:" + num("0.00", r.GetValordav()),
                "COOECFFISCAL:" + r.GetCooecffiscal(),
                "SEQUENCIALECFFISCAL:" + plat::IntToStr(r.GetSequencialecffiscal()),
                "NOMECLIENTE:" + r.GetNomecliente(),
                "CNPJCLIENTE:" + r.GetCnpjcliente()};
    case rD3:
        // The two decimal counts are hashed as lines of their own besides shaping QUANTIDADE and
        // VLRUNIT. Discount, surcharge, total and rate use two fixed decimals instead.
        return {"CODEMPRESA:" + r.GetCodempresa(),
                "NUMDAV:" + r.GetNumdav(),
                "NUMITEM:" + plat::IntToStr(r.GetNumitem()),
                "DT_INCLUSAO:" + data(),
                "CODPROD:" + r.GetCodprod(),
                "REFERENCIA:" + r.Referencia,
                "DESCRICAO:" + r.GetDescricao(),
                "QUANTIDADE:" + qtde,
                "UNIDADE:" + r.GetUnidade(),
                "VLRUNIT:" + unit,
                "VLRDESC:" + num("0.00", r.GetVlrdesc()),
                "VLRACRESC:" + num("0.00", r.GetVlracresc()),
                "TOTALLIQUIDO:" + num("0.00", r.GetTotalliquido()),
                "SITTRIBUT:" + r.GetSittribut(),
                "ALIQUOTA:" + num("0.00", r.GetAliquota()),
                "CANCELADO:" + r.GetCancelado(),
                "CASASDECIMAISQTDE:" + plat::IntToStr(r.GetCasasdecimaisqtde()),
                "CASASDECIMAISVALOR:" + plat::IntToStr(r.GetCasasdecimaisvalor())};
    case rD4:
        // These are the D3 lines with the time after the date and TIPOALTERACAO at the end. ID has
        // no line, which lets inserirRegistroD4 hash a record that does not yet carry the id the
        // database gave its row.
        return {"CODEMPRESA:" + r.GetCodempresa(),
                "NUMDAV:" + r.GetNumdav(),
                "NUMITEM:" + plat::IntToStr(r.GetNumitem()),
                "DT_ALTERACAO:" + data(),
                "HORA_ALTERACAO:" + r.GetHora_alteracao(),
                "CODPROD:" + r.GetCodprod(),
                "REFERENCIA:" + r.Referencia,
                "DESCRICAO:" + r.GetDescricao(),
                "QUANTIDADE:" + qtde,
                "UNIDADE:" + r.GetUnidade(),
                "VLRUNIT:" + unit,
                "VLRDESC:" + num("0.00", r.GetVlrdesc()),
                "VLRACRESC:" + num("0.00", r.GetVlracresc()),
                "TOTALLIQUIDO:" + num("0.00", r.GetTotalliquido()),
                "SITTRIBUT:" + r.GetSittribut(),
                "ALIQUOTA:" + num("0.00", r.GetAliquota()),
                "CANCELADO:" + r.GetCancelado(),
                "CASASDECIMAISQTDE:" + plat::IntToStr(r.GetCasasdecimaisqtde()),
                "CASASDECIMAISVALOR:" + plat::IntToStr(r.GetCasasdecimaisvalor()),
                "TIPOALTERACAO:" + r.GetTipoalteracao()};
    }
    // Reached by a value that matches no case, such as 3 passed through the int overload of
    // gerarMD5; the hash is then made from an empty list.
    return {};
}

// Needs no database, so the same function serves the writes, which hash the record in hand, and
// validarMD5, which hashes it again for comparison.
std::string TGravaLogDao::gerarMD5(TRegistro tipo, const TGravaLog& registro) {
    return TManipulaMD5::GeraMD5(linhasMD5(tipo, registro));
}

// The record supplies both the key that finds the mirror and the data that is hashed, so it must
// be complete. For D4 the key is the Id, which has to come from a read that selects it; for D3 it
// is branch, document and item number.
bool TGravaLogDao::validarMD5(const TGravaLog& r, TRegistro tipo) {
    std::string gravado;
    switch (tipo) {
    case rD2: gravado = buscarMD5RegistroD2(r.GetCodempresa(), r.GetNumdav()); break;
    case rD3: gravado = buscarMD5RegistroD3(r.GetCodempresa(), r.GetNumdav(), r.GetNumitem()); break;
    case rD4: gravado = buscarMD5RegistroD4(r.GetId()); break;
    }
    // gravado stays empty when there is no mirror and also when tipo matches no case; testing that
    // first makes both fail without computing a hash.
    return !gravado.empty() && gravado == gerarMD5(tipo, r);
}

// ---- D2 --------------------------------------------------------------------------------------

bool TGravaLogDao::inserirRegistroD2(const TGravaLog& r) {
    // The register row goes in first, so a failure here leaves no mirror without its row. If the
    // mirror insert fails, the exception leaves this row for the caller's transaction to undo.
    Executa(conexao_, Insert("ECF_REGISTROD2", ColunasD2()), [&](plat::db::Query& q) { Liga(q, ColunasD2(), r); });
    Executa(conexao_, "INSERT INTO ESPELHOECF_REGISTROD2 (CODEMPRESA, NUMDAV, MD5)\rVALUES (:CODEMPRESA, :NUMDAV, :MD5)",
            [&](plat::db::Query& q) {
                LigaChave(q, r.GetCodempresa(), r.GetNumdav());
                // The hash is taken from the record as passed, not from the row just stored. A
                // later check on a record read back matches only if the hashed values come through
                // storage with the same text.
                q.ParamByName("MD5").AsString(gerarMD5(rD2, r));
            });
    return true;
}

bool TGravaLogDao::alterarRegistroD2(const TGravaLog& r) {
    try {
        // Rewrites the full column list, not just what changed, so the record must be completely
        // filled, for instance by buscarRegistroD2, before single members are altered.
        Executa(conexao_, Update("ECF_REGISTROD2", ColunasD2(), kChaveDav),
                [&](plat::db::Query& q) { Liga(q, ColunasD2(), r); });
        Executa(conexao_,
                std::string("UPDATE ESPELHOECF_REGISTROD2 SET CODEMPRESA = :CODEMPRESA, NUMDAV = :NUMDAV, MD5 = :MD5\r") +
                    kChaveDav,
                [&](plat::db::Query& q) {
                    LigaChave(q, r.GetCodempresa(), r.GetNumdav());
                    q.ParamByName("MD5").AsString(gerarMD5(rD2, r));
                });
        return true;
    } catch (const std::exception& e) {
        // Catches any std::exception from either statement, so the cause's own type is lost and
        // its text is what remains. The D3 update has no such wrapper and lets exceptions through
        // as they are.
        throw plat::Exception(std::string("Ocorreu um erro ao alterar o registro D2: ") + e.what());
    }
}

// Reads the full row by the record's branch and document number and tests the pointer; the other
// members of the record play no part.
bool TGravaLogDao::existeRegistroD2(const TGravaLog& r) {
    return buscarRegistroD2(r.GetCodempresa(), r.GetNumdav()) != nullptr;
}

std::unique_ptr<TGravaLog> TGravaLogDao::buscarRegistroD2(const std::string& codEmpresa, const std::string& numDav) {
    return Primeiro(conexao_, "SELECT " + Nomes(ColunasD2(), "") + "\r  FROM ECF_REGISTROD2\r" + kChaveDav,
                    [&](plat::db::Query& q) { LigaChave(q, codEmpresa, numDav); });
}

// BETWEEN includes both ends, so the same day given twice selects that day's documents.
std::unique_ptr<TColecaoGravaLog> TGravaLogDao::listarRegistrosD2(const std::string& codEmpresa, TDateTime dataIni,
                                                                  TDateTime dataFim) {
    std::unique_ptr<TColecaoGravaLog> lista;
    Acrescenta(conexao_,
               "SELECT " + Nomes(ColunasD2(), "") +
                   "\r  FROM ECF_REGISTROD2\r WHERE CODEMPRESA = :CODEMPRESA\r"
                   "   AND DATADAV BETWEEN :DATAINI AND :DATAFIM\r ORDER BY NUMDAV",
               [&](plat::db::Query& q) {
                   q.ParamByName("CODEMPRESA").AsString(codEmpresa);
                   q.ParamByName("DATAINI").AsDate(dataIni);
                   q.ParamByName("DATAFIM").AsDate(dataFim);
               },
               lista);
    return lista;
}

std::string TGravaLogDao::buscarMD5RegistroD2(const std::string& codEmpresa, const std::string& numDav) {
    return MD5De(conexao_, std::string("SELECT MD5 FROM ESPELHOECF_REGISTROD2\r") + kChaveDav,
                 [&](plat::db::Query& q) { LigaChave(q, codEmpresa, numDav); });
}

// ---- D3 --------------------------------------------------------------------------------------

bool TGravaLogDao::inserirRegistroD3(const TGravaLog& r) {
    Executa(conexao_, Insert("ECF_REGISTROD3", ColunasD3()), [&](plat::db::Query& q) { Liga(q, ColunasD3(), r); });
    // The mirror carries the item number as well, because one document has several D3 rows and
    // each needs its own hash.
    Executa(conexao_,
            "INSERT INTO ESPELHOECF_REGISTROD3 (CODEMPRESA, NUMDAV, NUMITEM, MD5)\r"
            "VALUES (:CODEMPRESA, :NUMDAV, :NUMITEM, :MD5)",
            [&](plat::db::Query& q) {
                LigaChave(q, r.GetCodempresa(), r.GetNumdav(), r.GetNumitem());
                q.ParamByName("MD5").AsString(gerarMD5(rD3, r));
            });
    return true;
}

bool TGravaLogDao::alterarRegistroD3(const TGravaLog& r) {
    // The item is found by the record's current number, so renumbering takes a delete and an
    // insert rather than this update.
    Executa(conexao_, Update("ECF_REGISTROD3", ColunasD3(), kChaveItemDav),
            [&](plat::db::Query& q) { Liga(q, ColunasD3(), r); });
    Executa(conexao_,
            std::string("UPDATE ESPELHOECF_REGISTROD3 SET CODEMPRESA = :CODEMPRESA, NUMDAV = :NUMDAV,\r"
                        " NUMITEM = :NUMITEM, MD5 = :MD5\r") +
                kChaveItemDav,
            [&](plat::db::Query& q) {
                LigaChave(q, r.GetCodempresa(), r.GetNumdav(), r.GetNumitem());
                q.ParamByName("MD5").AsString(gerarMD5(rD3, r));
            });
    return true;
}

bool TGravaLogDao::excluirRegistroD3(const TGravaLog& r) {
    // One callback serves both deletes because the register and its mirror have the same key
    // columns.
    const auto chave = [&](plat::db::Query& q) { LigaChave(q, r.GetCodempresa(), r.GetNumdav(), r.GetNumitem()); };
    Executa(conexao_, std::string("DELETE FROM ECF_REGISTROD3\r") + kChaveItemDav, chave);
    Executa(conexao_, std::string("DELETE FROM ESPELHOECF_REGISTROD3\r") + kChaveItemDav, chave);
    return true;
}

bool TGravaLogDao::excluirRegistrosD3(const TGravaLog& r) {
    // Only branch and document number are bound, so the item number in the record is ignored. The
    // mirrors are deleted by that key too, not item by item, which also removes a mirror whose
    // item row is already gone.
    const auto chave = [&](plat::db::Query& q) { LigaChave(q, r.GetCodempresa(), r.GetNumdav()); };
    Executa(conexao_, std::string("DELETE FROM ECF_REGISTROD3\r") + kChaveDav, chave);
    Executa(conexao_, std::string("DELETE FROM ESPELHOECF_REGISTROD3\r") + kChaveDav, chave);
    return true;
}

std::unique_ptr<TGravaLog> TGravaLogDao::buscarRegistroD3(const std::string& codEmpresa, const std::string& numDav,
                                                          int numItem) {
    return Primeiro(conexao_, "SELECT " + Nomes(ColunasD3(), "") + "\r  FROM ECF_REGISTROD3\r" + kChaveItemDav,
                    [&](plat::db::Query& q) { LigaChave(q, codEmpresa, numDav, numItem); });
}

// Runs one query per document, so ORDER BY sorts within a document and the order between documents
// is that of registrosD2. A document that appears twice in the list has its items returned twice.
std::unique_ptr<TColecaoGravaLog> TGravaLogDao::listarRegistrosD3(const TColecaoGravaLog& registrosD2) {
    std::unique_ptr<TColecaoGravaLog> lista;
    const std::string sql =
        "SELECT " + Nomes(ColunasD3(), "") + "\r  FROM ECF_REGISTROD3\r" + kChaveDav + "\r ORDER BY NUMDAV, NUMITEM";
    for (int i = 0; i < registrosD2.Count(); ++i) {
        const TGravaLog& d2 = *registrosD2.GetItem(i);
        Acrescenta(conexao_, sql, [&](plat::db::Query& q) { LigaChave(q, d2.GetCodempresa(), d2.GetNumdav()); }, lista);
    }
    return lista;
}

std::string TGravaLogDao::buscarMD5RegistroD3(const std::string& codEmpresa, const std::string& numDav, int numItem) {
    return MD5De(conexao_, std::string("SELECT MD5 FROM ESPELHOECF_REGISTROD3\r") + kChaveItemDav,
                 [&](plat::db::Query& q) { LigaChave(q, codEmpresa, numDav, numItem); });
}

// ---- D4 --------------------------------------------------------------------------------------

bool TGravaLogDao::inserirRegistroD4(const TGravaLog& r) {
    // Declared outside the block so that the id survives the insert's query, which is closed
    // before the mirror is written.
    int id = 0;
    {
        plat::db::Query q(conexao_);
        // RETURNING hands back the id given to this very row. Asking for the highest id afterwards
        // could pick up a row inserted meanwhile by another connection and tie the mirror to it.
        q.SetSQL(Insert("ECF_REGISTROD4", ColunasD4()) + "\rRETURNING ID");
        Liga(q, ColunasD4(), r);
        q.ExecSQL();
        id = q.FieldByName("ID").AsInteger();
    }
    Executa(conexao_, "INSERT INTO ESPELHOECF_REGISTROD4 (ID, MD5)\rVALUES (:ID, :MD5)", [&](plat::db::Query& q) {
        q.ParamByName("ID").AsInteger(id);
        q.ParamByName("MD5").AsString(gerarMD5(rD4, r));
    });
    return true;
}

bool TGravaLogDao::excluirRegistrosD4(const TGravaLog& r) {
    // The D4 mirrors are keyed by ID alone, so the ids must be collected before the register rows
    // go; after that delete nothing would link the mirrors to the document.
    std::vector<int> ids;
    {
        plat::db::Query q(conexao_);
        q.SetSQL(std::string("SELECT ID FROM ECF_REGISTROD4\r") + kChaveDav + "\r ORDER BY ID");
        LigaChave(q, r.GetCodempresa(), r.GetNumdav());
        q.Open();
        for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
    }
    Executa(conexao_, std::string("DELETE FROM ECF_REGISTROD4\r") + kChaveDav,
            [&](plat::db::Query& q) { LigaChave(q, r.GetCodempresa(), r.GetNumdav()); });
    // A document without D4 rows leaves the list empty and no mirror delete is run.
    for (int id : ids)
        Executa(conexao_, "DELETE FROM ESPELHOECF_REGISTROD4\rWHERE ID = :ID",
                [&](plat::db::Query& q) { q.ParamByName("ID").AsInteger(id); });
    return true;
}

std::unique_ptr<TColecaoGravaLog> TGravaLogDao::listarRegistrosD4(const TColecaoGravaLog& registros) {
    std::unique_ptr<TColecaoGravaLog> lista;
    // ID is added by hand because validarMD5 finds a D4 mirror by it. Ordering by it gives each
    // document's rows in id order.
    const std::string sql =
        "SELECT " + Nomes(ColunasD4(), "") + ", ID\r  FROM ECF_REGISTROD4\r" + kChaveDav + "\r ORDER BY ID";
    // Only the branch and document number of each record are used, so a list of D2 records fits. A
    // list with several records of one document, such as its D3 items, would bring that document's
    // changes once per record.
    for (int i = 0; i < registros.Count(); ++i) {
        const TGravaLog& d = *registros.GetItem(i);
        Acrescenta(conexao_, sql, [&](plat::db::Query& q) { LigaChave(q, d.GetCodempresa(), d.GetNumdav()); }, lista);
    }
    return lista;
}

std::string TGravaLogDao::buscarMD5RegistroD4(int id) {
    return MD5De(conexao_, "SELECT MD5 FROM ESPELHOECF_REGISTROD4\rWHERE ID = :ID",
                 [&](plat::db::Query& q) { q.ParamByName("ID").AsInteger(id); });
}

// Takes the highest id over the whole table, with no filter by branch or document. An aggregate
// without GROUP BY returns one row even for an empty table, so in that case the result is what
// AsInteger makes of a null, not the 0 of the Eof branch.
int TGravaLogDao::ultimoIdRegistroD4() {
    plat::db::Query q(conexao_);
    q.SetSQL("Select Max(ECF_REGISTROD4.ID) ID From ECF_REGISTROD4");
    q.Open();
    return q.Eof() ? 0 : q.FieldByName("ID").AsInteger();
}

/*
 * Builds, checks and runs the SELECT behind customer ("C") and supplier ("F") label layouts, and
 * answers how each field of a layout is printed. A command is built from a field list; before it
 * runs for one record it is parsed back into fields, checked against the database catalogue and
 * rebuilt for comparison. The data module loads layout rows into its datasets, and
 * carregaCamposEtiqueta must run before the per-field getters, because they read what it left in
 * cdsCamposEtiqueta. Those getters share that dataset's cursor and move it.
 */
#include "backoffice/selections/dmpesquisa.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/editmask.h"
#include "platform/text/text.h"

// Points to the module built last; the constructor sets it and the destructor clears it only if it
// still points to that same object.
TFDMPesquisa* FDMPesquisa = nullptr;

namespace {

bool ComecaCom(const std::string& s, const std::string& prefixo) { return s.compare(0, prefixo.size(), prefixo) == 0; }

// A catalogue name: letters, digits, "_" and "$".
bool NomeSimples(const std::string& s) {
    if (s.empty()) return false;
    // Lower-case letters are refused too, because the names are compared exactly with the
    // catalogue, where Firebird keeps unquoted identifiers in upper case.
    for (unsigned char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
    return true;
}

// Reads a table's column names from the system catalogue. An unknown table gives an empty set, so
// every column looked up in it is missing.
std::set<std::string> ColunasDaTabela(plat::db::Connection& con, const std::string& tabela) {
    plat::db::Query q(con);
    q.SetSQL("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA");
    q.ParamByName("TABELA").AsString(tabela);
    std::set<std::string> out;
    // The catalogue pads its names with blanks; without the trim no lookup by plain column name
    // would match.
    for (q.Open(); !q.Eof(); q.Next()) out.insert(plat::Trim(q.Fields(0).AsString()));
    return out;
}

} // namespace

std::string TabelaPrincipalEtiqueta(const std::string& tabela) {
    if (tabela == "C") return "CLIENTE";
    if (tabela == "F") return "FORNECE";
    return {};
}

// The tables a layout may take fields from. CLIENTECONTATOS is listed only for "C", since its join
// in MontaComandoCliFor refers to CLIENTE.
std::vector<std::string> TabelasEtiquetaCliFor(const std::string& tabela) {
    if (tabela == "C") return {"CIDADES", "CLIENTE", "CLIENTECONTATOS"};
    if (tabela == "F") return {"CIDADES", "FORNECE"};
    return {};
}

std::string MontaComandoCliFor(const std::vector<std::string>& campos, const std::string& tabela) {
    const std::string principal = TabelaPrincipalEtiqueta(tabela);
    if (principal.empty()) return {};
    std::string s = " SELECT ";
    bool cidades = false, contatos = false;
    for (size_t i = 0; i < campos.size(); ++i) {
        if (i > 0) s += ",";
        s += campos[i];
        // The dot belongs to the prefix, so only the exact table name counts. The outer joins keep
        // the customer or supplier in the result when it has no city or contact row.
        cidades = cidades || ComecaCom(campos[i], "CIDADES.");
        contatos = contatos || ComecaCom(campos[i], "CLIENTECONTATOS.");
    }
    s += " FROM " + principal;
    if (cidades) s += " LEFT OUTER JOIN CIDADES ON (" + principal + ".CODCIDADE = CIDADES.CODCIDADE) ";
    if (contatos) s += " LEFT OUTER JOIN CLIENTECONTATOS ON (CLIENTECONTATOS.CODCLIENTE = CLIENTE.CODCLIENTE) ";
    return s;
}

// The inverse of MontaComandoCliFor for the field list: it skips the 8 characters of " SELECT " by
// position without checking them, and ignores whatever follows " FROM ". It is therefore no check
// by itself; ComandoEtiquetaValido rebuilds the command to catch differences in the skipped parts.
std::vector<std::string> CamposDoComandoCliFor(const std::string& comando) {
    if (comando.size() <= 8) return {};
    // The written form has " FROM " after the fields; a field name may hold the letters FROM.
    const size_t fim = comando.find(" FROM ", 8);
    std::string lista = comando.substr(8, fim == std::string::npos ? std::string::npos : fim - 8);
    // Commas become blanks so that one loop splits on both, and repeated separators produce no
    // empty names.
    std::replace(lista.begin(), lista.end(), ',', ' ');
    std::vector<std::string> out;
    size_t i = 0;
    while (i < lista.size()) {
        while (i < lista.size() && lista[i] == ' ') ++i;
        size_t j = i;
        while (j < lista.size() && lista[j] != ' ') ++j;
        if (j > i) out.push_back(lista.substr(i, j - i));
        i = j;
    }
    return out;
}

// Gives the bare column names in upper case and in list order: "select CLIENTE.NOME,
// CIDADES.ESTADO from CLIENTE" gives NOME and ESTADO. Unlike CamposDoComandoCliFor it finds SELECT
// wherever it stands and keeps an empty entry between two commas, so positions still match the
// list.
std::vector<std::string> NomesCamposComando(const std::string& comando) {
    const std::string u = plat::UpperCase(comando);
    const size_t sel = u.find("SELECT");
    const size_t ini = sel == std::string::npos ? 0 : sel + 6;
    const size_t fim = u.find("FROM", ini);
    const std::string lista = u.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
    std::vector<std::string> out;
    if (plat::Trim(lista).empty()) return out;
    size_t i = 0;
    while (true) {
        const size_t v = lista.find(',', i);
        std::string campo = plat::Trim(lista.substr(i, v == std::string::npos ? std::string::npos : v - i));
        const size_t ponto = campo.find('.');
        if (ponto != std::string::npos) campo = plat::Trim(campo.substr(ponto + 1));
        out.push_back(campo);
        if (v == std::string::npos) break;
        i = v + 1;
    }
    return out;
}

// Each field must be TABLE.COLUMN, with the table allowed for this letter and the column present
// in the catalogue. A field without a dot, an empty list or an unknown letter is refused.
bool ComandoEtiquetaValido(plat::db::Connection& con, const std::string& comando, const std::string& tabela) {
    const std::vector<std::string> tabelas = TabelasEtiquetaCliFor(tabela);
    if (tabelas.empty()) return false;
    const std::vector<std::string> campos = CamposDoComandoCliFor(comando);
    if (campos.empty()) return false;
    std::map<std::string, std::set<std::string>> colunas;
    for (const std::string& campo : campos) {
        const size_t ponto = campo.find('.');
        if (ponto == std::string::npos) return false;
        const std::string t = campo.substr(0, ponto), c = campo.substr(ponto + 1);
        if (std::find(tabelas.begin(), tabelas.end(), t) == tabelas.end() || !NomeSimples(c)) return false;
        auto it = colunas.find(t);
        // Columns are cached by table, so the catalogue is queried once per table rather than once
        // per field.
        if (it == colunas.end()) it = colunas.emplace(t, ColunasDaTabela(con, t)).first;
        if (!it->second.count(c)) return false;
    }
    // Only the very text the layout screen writes for these fields: no other clause, join or
    // statement can ride along.
    return MontaComandoCliFor(campos, tabela) == comando;
}

// The WHERE can simply be appended because a command that passed ComandoEtiquetaValido ends after
// its FROM and joins. For "C" the addition is " WHERE CLIENTE.CODCLIENTE = :PCODIGO"; the code
// itself is bound by the caller.
std::string ComandoEtiquetaDoRegistro(const std::string& comando, const std::string& tabela) {
    const std::string principal = TabelaPrincipalEtiqueta(tabela);
    const char* codigo = tabela == "F" ? "CODFORNEC" : "CODCLIENTE";
    return comando + " WHERE " + principal + "." + codigo + " = :PCODIGO";
}

namespace {
// The open and close functions must use the same transaction number, or the commit would not end
// the transaction that was started.
constexpr int kTransacaoRegistro = 78;
}

// After true, the caller reads the query and must then call FechaComandoEtiquetaDoRegistro to end
// the transaction. False means the command was refused before any transaction started, so there is
// nothing to close.
bool AbreComandoEtiquetaDoRegistro(plat::db::Query& q, plat::db::Connection& con, const std::string& comando,
                                   const std::string& tabela, const std::string& codigo) {
    if (!ComandoEtiquetaValido(con, comando, tabela)) return false;
    q.SetSQL(ComandoEtiquetaDoRegistro(comando, tabela));
    q.ParamByName("PCODIGO").AsString(codigo);
    con.StartReadOnlyTransaction(kTransacaoRegistro);
    try {
        q.Open();
    } catch (...) {
        // A failed open ends the transaction here, since the caller gets an exception instead of
        // the result that tells it to close.
        FechaComandoEtiquetaDoRegistro(q, con);
        throw;
    }
    return true;
}

// The query is closed before the commit that ends its transaction.
void FechaComandoEtiquetaDoRegistro(plat::db::Query& q, plat::db::Connection& con) {
    q.Close();
    con.Commit(kTransacaoRegistro);
}

// Without a connection the module uses the application's shared one. The fields of
// cdsCamposEtiqueta are defined here because carregaCamposEtiqueta fills it row by row, not from a
// query.
TFDMPesquisa::TFDMPesquisa(plat::db::Connection* con) : con_(con ? con : &cnMirvano().Conexao()) {
    cdsCamposEtiqueta.SetFields({{"NOME", plat::FieldType::String, 40},
                                 {"MASCARA", plat::FieldType::String, 40},
                                 {"ALINHAMENTO", plat::FieldType::String, 1},
                                 {"ROTULO", plat::FieldType::String, 40},
                                 {"TAMANHOFONTE", plat::FieldType::Integer, 0},
                                 {"ESPSUPERIOR", plat::FieldType::Float, 0},
                                 {"NAOQUEBRALINHA", plat::FieldType::String, 1}});
    FDMPesquisa = this;
}

TFDMPesquisa::~TFDMPesquisa() {
    if (FDMPesquisa == this) FDMPesquisa = nullptr;
}

void TFDMPesquisa::AbreConfigEtiqueta(const std::string& tabela) {
    plat::db::Query q(*con_);
    q.SetSQL("SELECT CODETIQ, NOME\nFROM CONFIGETIQUETA\nWHERE TABELA = :PTABELA\nORDER BY NOME");
    q.ParamByName("PTABELA").AsString(tabela);
    cdsConfigEtiqueta.Clear();
    cdsConfigEtiqueta.LoadFromQuery(q);
    cdsConfigEtiqueta.First();
}

void TFDMPesquisa::FechaConfigEtiqueta() { cdsConfigEtiqueta.Clear(); }

void TFDMPesquisa::AbreConfigEtiquetaPesq(const std::string& codigo, const std::string& tabela) {
    plat::db::Query q(*con_);
    q.SetSQL("SELECT *\nFROM CONFIGETIQUETA\nWHERE CODETIQ = :PCODETIQ\nAND TABELA = :PTABELA");
    q.ParamByName("PCODETIQ").AsString(codigo);
    q.ParamByName("PTABELA").AsString(tabela);
    ConfigEtiquetaPesq.Clear();
    ConfigEtiquetaPesq.LoadFromQuery(q);
    ConfigEtiquetaPesq.First();
}

void TFDMPesquisa::AbreConfigEtiquetaCamposPesq(const std::string& codigo) {
    plat::db::Query q(*con_);
    q.SetSQL("SELECT *\nFROM CONFIGETIQUETACAMPOS\nWHERE CODETIQ = :PCODETIQ");
    q.ParamByName("PCODETIQ").AsString(codigo);
    ConfigEtiquetaCamposPesq.Clear();
    ConfigEtiquetaCamposPesq.LoadFromQuery(q);
    ConfigEtiquetaCamposPesq.First();
}

bool TFDMPesquisa::existeEtiqueta(const std::string& codigo, const std::string& tabela) {
    // The code goes through StrZero with width 3 only here; contaCamposEtiqueta and
    // carregaCamposEtiqueta look up the code exactly as given.
    AbreConfigEtiquetaPesq(StrZero(codigo, 3), tabela);
    const bool existe = !ConfigEtiquetaPesq.IsEmpty();
    ConfigEtiquetaPesq.Clear();
    return existe;
}

// Returns 0 when the layout is not found. Otherwise its row stays loaded in ConfigEtiquetaPesq,
// whereas existeEtiqueta clears it.
int TFDMPesquisa::contaCamposEtiqueta(const std::string& codigo, const std::string& tabela) {
    AbreConfigEtiquetaPesq(codigo, tabela);
    if (ConfigEtiquetaPesq.IsEmpty()) return 0;
    const std::string u = plat::UpperCase(ConfigEtiquetaPesq.FieldByName("COMANDO").AsString());
    const size_t sel = u.find("SELECT");
    const size_t ini = sel == std::string::npos ? 0 : sel + 6;
    const size_t fim = u.find("FROM", ini);
    // The added comma makes the comma count equal the field count: "A,B,C" becomes "A,B,C," and
    // gives 3.
    const std::string lista = plat::Trim(u.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini)) + ",";
    return static_cast<int>(std::count(lista.begin(), lista.end(), ','));
}

void TFDMPesquisa::carregaCamposEtiqueta(const std::string& codigo) {
    // Emptied first, so that fields of a previously loaded layout do not remain among the new
    // ones.
    cdsCamposEtiqueta.EmptyDataSet();
    AbreConfigEtiquetaCamposPesq(codigo);
    for (ConfigEtiquetaCamposPesq.First(); !ConfigEtiquetaCamposPesq.Eof(); ConfigEtiquetaCamposPesq.Next()) {
        auto s = [this](const char* n) { return ConfigEtiquetaCamposPesq.FieldByName(n).AsString(); };
        std::string nome = s("CAMPO");
        const size_t ponto = nome.find('.');
        // Only the part after the dot is kept: CLIENTE.NOME is stored as NOME. The getters must
        // therefore be asked for the bare column name.
        nome = plat::Trim(ponto == std::string::npos ? nome : nome.substr(ponto + 1));
        cdsCamposEtiqueta.Append();
        cdsCamposEtiqueta.FieldByName("NOME").AsString(nome);
        cdsCamposEtiqueta.FieldByName("MASCARA").AsString(s("MASCARA"));
        cdsCamposEtiqueta.FieldByName("ALINHAMENTO").AsString(s("ALINHAMENTO"));
        cdsCamposEtiqueta.FieldByName("ROTULO").AsString(s("ROTULO"));
        cdsCamposEtiqueta.FieldByName("TAMANHOFONTE").AsInteger(ConfigEtiquetaCamposPesq.FieldByName("TAMANHOFONTE").AsInteger());
        cdsCamposEtiqueta.FieldByName("ESPSUPERIOR").AsFloat(ConfigEtiquetaCamposPesq.FieldByName("ESPSUPERIOR").AsFloat());
        cdsCamposEtiqueta.FieldByName("NAOQUEBRALINHA").AsString(s("NAOQUEBRALINHA"));
        cdsCamposEtiqueta.Post();
    }
    cdsCamposEtiqueta.First();
}

// On success the cursor stays on the field's row, and the getters read their value from there. The
// emptiness test comes first, so nothing is searched before a layout is loaded.
bool TFDMPesquisa::LocalizaCampo(const std::string& campo) {
    return !cdsCamposEtiqueta.IsEmpty() && cdsCamposEtiqueta.Locate("NOME", plat::Variant(plat::Trim(campo)));
}

std::string TFDMPesquisa::getRotulo(const std::string& campo) {
    return LocalizaCampo(campo) ? cdsCamposEtiqueta.FieldByName("ROTULO").AsString() : std::string();
}

std::string TFDMPesquisa::AplicaMascara(const std::string& mascara, const std::string& valor) {
    const std::string m = plat::Trim(mascara);
    if (m.empty()) return valor;
    // A comma in the mask selects number formatting: "#,##0.00" is numeric, while "00000-000" is
    // applied as a text mask. An empty mask, or a numeric mask on text that is no number, returns
    // the value unchanged.
    if (m.find(',') == std::string::npos) return plat::FormatMaskText(m + ";0;*", valor);
    double v = 0;
    if (!plat::TryStrToFloat(plat::Trim(valor), v)) return valor;
    return plat::FormatFloat(m, v);
}

std::string TFDMPesquisa::formataCampo(const std::string& campo, const std::string& valor) {
    if (!LocalizaCampo(campo)) return valor;
    return AplicaMascara(cdsCamposEtiqueta.FieldByName("MASCARA").AsString(), valor);
}

// The result is the reverse of the stored flag: false only for a stored "S", true for any other
// value and for a field the layout does not have.
bool TFDMPesquisa::getNaoQuebraLinha(const std::string& campo) {
    if (!LocalizaCampo(campo)) return true;
    return plat::Trim(cdsCamposEtiqueta.FieldByName("NAOQUEBRALINHA").AsString()) != "S";
}

int TFDMPesquisa::getTamanhoFonte(const std::string& campo) {
    return LocalizaCampo(campo) ? cdsCamposEtiqueta.FieldByName("TAMANHOFONTE").AsInteger() : 0;
}

// "E" is the default both for a field the layout does not have and for a blank alignment.
std::string TFDMPesquisa::getAlinhamento(const std::string& campo) {
    if (!LocalizaCampo(campo)) return "E";
    const std::string a = plat::Trim(cdsCamposEtiqueta.FieldByName("ALINHAMENTO").AsString());
    return a.empty() ? "E" : a;
}

int TFDMPesquisa::getEspSuperior(const std::string& campo) {
    if (!LocalizaCampo(campo)) return 0;
    // The stored value may have decimals; it is rounded to a whole number before the cast, which
    // alone would cut them off.
    return static_cast<int>(plat::Round(cdsCamposEtiqueta.FieldByName("ESPSUPERIOR").AsFloat()));
}

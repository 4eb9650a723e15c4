/*
 * Holds the rules and the SQL of the salesperson register, table VENDEND, as free functions that
 * work on the connection they are given and keep no state between calls. On saving, form fields
 * become a TVendedor in DoFormulario, which Grava inserts or updates; Le reads the same columns
 * back. The Checa functions test single fields and return a TResultado with the message to show.
 * Others follow the supervisor and preposto links, keep the commission levels, look for records
 * that hinder a deletion, and build the search and the printed list. No function here opens a
 * transaction, so a caller that needs several writes to stand together must do it.
 */
#include "backoffice/sales-force/vendedores.h"

#include <cctype>
#include <set>

#include "core/funcoes.h"
#include "core/validacoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/customers/rotinascadastro.h"

namespace vendedores {

// The order is tied to kLetras: position i here is the type whose letter is kLetras[i], so
// Preposto at 4 is stored as "P". Adding or moving an entry means changing both, and the limits of
// 5 and 6 in the functions below.
const std::vector<std::string> kTipos{"Vendedor", "Atendente", "Colaboradores", "Supervisor", "Preposto", "Rede"};
const std::vector<std::string> kPrecos{"Preço 1", "Preço 2", "Preço 3", "Preço 4", "Preço Médio", "Preço Custo"};

namespace {
const char kLetras[] = "VACSPR";
// Stored price codes by position in kPrecos. They don't follow the list's order: "Preço 4" is
// stored as 5, "Preço Médio" as 7 and "Preço Custo" as 6.
const int kValoresPreco[] = {1, 2, 3, 5, 7, 6};

// A column the table doesn't have reads as empty text instead of failing, so SELECT * works on
// databases that lack some of the columns.
std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f ? f->AsString() : std::string();
}

// Binds the values by position and ignores those beyond the parameter count. A caller that repeats
// a name, as :Q in FSemMovimento, can therefore pass the value twice whether the repeats count as
// one parameter or as two.
bool Existe(plat::db::Connection& con, const std::string& sql, const std::vector<std::string>& valores) {
    plat::db::Query q(con);
    q.SetSQL(sql);
    for (int i = 0; i < q.ParamCount() && i < static_cast<int>(valores.size()); ++i)
        q.Params(i).AsString(valores[static_cast<size_t>(i)]);
    q.Open();
    return !q.Eof();
}

// Turns 111.222.333-44 into 11122233344. Blanks are not removed, so ChecaCgcCpf trims separately.
std::string SemPontuacao(const std::string& s) {
    return SubstituiTexto(SubstituiTexto(SubstituiTexto(s, "-", ""), "/", ""), ".", "");
}

// The first row's column of a parameter table; empty when the table, the row or the column is missing.
std::string Parametro(plat::db::Connection& con, const std::string& sql, const char* coluna,
                      const std::string& empresa = {}) {
    try {
        plat::db::Query q(con);
        q.SetSQL(sql);
        // Bound only when the SQL names the parameter; the lookups made by LeParametros don't, and
        // take the first row.
        if (q.FindParam("CODEMPRESA")) q.ParamByName("CODEMPRESA").AsString(empresa);
        q.Open();
        if (q.Eof()) return {};
        return plat::Trim(Texto(q, coluna));
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

// An index outside the list gives empty text, not a default type; IndiceDoTipo, the way back, does
// fall on a default.
std::string LetraDoTipo(int indice) {
    if (indice < 0 || indice > 5) return {};
    return std::string(1, kLetras[indice]);
}

// Anything other than exactly one known letter, blank included, becomes 0, the position of
// Vendedor.
int IndiceDoTipo(const std::string& letra) {
    const std::string l = plat::Trim(letra);
    for (int i = 0; i < 6; ++i)
        if (l.size() == 1 && l[0] == kLetras[i]) return i;
    return 0;
}

// Position 3 gives 5. Outside the list the answer is 0, which Grava takes as no price and leaves
// out of the statement.
int PrecoDoItem(int item) { return item >= 0 && item < 6 ? kValoresPreco[item] : 0; }

// The way back: 7 gives position 4, while 0 or 4, which are not stored codes, give -1.
int ItemDoPreco(int valor) {
    for (int i = 0; i < 6; ++i)
        if (kValoresPreco[i] == valor) return i;
    return -1;
}

// Accepts HH:MM:SS from 00:00:00 to 23:59:59. Blanks become zeros in the caller's text, so "
// 8:30:00" turns into "08:30:00", and that change stays even when the answer is false.
bool CorrigeHora(std::string& texto) {
    for (char& c : texto)
        if (c == ' ') c = '0';
    if (texto.size() != 8 || texto[2] != ':' || texto[5] != ':') return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(texto[static_cast<size_t>(i)]))) return false;
    // std::stoi can't throw here, since the loop above has proved that these positions hold
    // digits.
    const int h = std::stoi(texto.substr(0, 2)), m = std::stoi(texto.substr(3, 2)), s = std::stoi(texto.substr(6, 2));
    return h < 24 && m < 60 && s < 60;
}

// Drops the colons for storage: "08:30:00" becomes "083000". HoraMostrada puts them back.
std::string HoraGravada(const std::string& texto) {
    return StrZero(SubstituiTexto(plat::Trim(texto), ":", ""), 6);
}

std::string HoraMostrada(const std::string& gravada) {
    // Padded first because the cuts below count on six positions: a stored "83000" becomes
    // "083000" and shows as "08:30:00".
    const std::string g = StrZero(plat::Trim(gravada), 6);
    return g.substr(0, 2) + ":" + g.substr(2, 2) + ":" + g.substr(4, 2);
}

// Takes the highest stored code plus one, so "0041" leads to "0042", and an empty table starts at
// "0001". The number is only read, not reserved: it stays free until a row with it is inserted.
std::string ProximoCod(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL("SELECT FIRST 1 CODVENDEDOR FROM VENDEND ORDER BY CODVENDEDOR DESC");
    q.Open();
    const std::string ultimo = q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
    if (ultimo.empty()) return "0001";
    return StrZero(std::to_string(plat::StrToInt(ultimo) + 1), 4);
}

// Collects the settings that the checks and Grava depend on. PARAMDAV is read for the given
// company; the other tables give their first row, whatever the company.
TParametros LeParametros(plat::db::Connection& con, const std::string& codEmpresa) {
    TParametros p;
    {
        plat::db::Query q(con);
        q.SetSQL("SELECT * FROM PARAMDAV WHERE CODEMPRESA = :CODEMPRESA");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.Open();
        // Without a row for the company, temParamdav and the two values read with it keep their
        // defaults.
        if (!q.Eof()) {
            p.temParamdav = true;
            p.usaVendedor2 = plat::Trim(Texto(q, "USAVENDEDOR2"));
            p.controlaVendedorVenda = plat::StrToIntDef(plat::Trim(Texto(q, "CONTROLAVENDEDORVENDA")), 0);
        }
    }
    // Only "S" turns a flag on, so a missing table, row or column leaves it off, as Parametro then
    // returns empty text.
    p.networkMarketing = Parametro(con, " Select * From ParaPDV ", "NETWORKMARKETING") == "S";
    p.usaPrecoDoVendedor = Parametro(con, " Select * From ParaPdv ", "USAPRECODOVENDEDOR") == "S";
    p.farmaciaPopular = Parametro(con, "SELECT FIRST 1 * FROM PARACAD", "CONTROLAFARMACIAPOPULAR") == "S";
    p.bloqIeInvCli = Parametro(con, "SELECT FIRST 1 * FROM PARACAD", "BLOQIEINVCLI");
    p.buscaCepBrasilApi = plat::StrToIntDef(Parametro(con, "SELECT FIRST 1 * FROM PARACAD", "BUSCACEPBRASILAPI"), 0);
    p.bloqueiaCpfCgc = Parametro(con, " Select * From ParaFat ", "BLOQUEIACPFCGC");
    return p;
}

// Builds the record in its stored form without touching the database: times lose their colons,
// document and telephone their punctuation, and list positions become letters or price codes.
// Nothing is checked here, so the Checa functions have to run separately.
TVendedor DoFormulario(const TCamposVendedor& c, const std::string& codigo, const TParametros& p) {
    TVendedor v;
    v.CodVendedor = codigo;
    v.Nome = c.Nome;
    v.Endereco = c.Endereco;
    v.Bairro = c.Bairro;
    v.Estado = c.Estado;
    v.CodCidade = c.CodCidade;
    v.Cep = c.Cep;
    v.Comissao = c.Comissao;
    v.HoraIni = HoraGravada(c.HoraIni);
    v.HoraFim = HoraGravada(c.HoraFim);
    v.CGCCPF = SemPontuacao(c.CGCCPF);
    v.Telefone = ApenasDigitos(c.Telefone);
    v.EMail = c.EMail;
    v.InscEst = c.InscEst;
    v.RG = c.RG;
    v.TipoVendedor = LetraDoTipo(c.TipoIndice);
    v.CodSupervisor = c.CodSupervisor;
    v.CodVendedorResponsavel = plat::Trim(c.CodVendedorResponsavel);
    v.LinksForcaVendaPrepostos = SomenteNumeros(c.LinksForcaVendaPrepostos);
    v.CodFornec = c.CodFornec;
    v.CodPraca = c.CodPraca;
    for (int i = 0; i < 10; ++i) v.CodRota[i] = c.CodRota[i];
    v.MudaPrecoPDV = c.MudaPreco ? "S" : "N";
    // The form asks for the opposite of what is stored: a ticked Desativado gives Ativo "N".
    v.Ativo = c.Desativado ? "N" : "S";
    v.CodEmpresa = c.CodEmpresa;
    v.CodBarrasVend = c.CodBarras;
    // Left at its default when the setting is off; Grava then omits SENHAFARMPOP, and an update
    // doesn't touch the stored value.
    if (p.farmaciaPopular) v.SenhaFarmPop = c.SenhaFarmPop;
    // Only the types that sell on their own carry a password to the till.
    v.SenhaTransf = (v.TipoVendedor == "V" || v.TipoVendedor == "C") ? c.Senha : std::string();
    v.PrecoVendedor = PrecoDoItem(c.PrecoItem);
    return v;
}

namespace {
// Columns written by every Grava and read by Le. They are paired by position with the textos
// arrays in Liga and Le, so a new column needs its entry at the same place in all three, or values
// land in the wrong column.
const char* const kColunas[] = {"NOME", "ENDERECO", "BAIRRO", "ESTADO", "CODCIDADE", "CEP", "TELEFONE", "EMAIL",
                                "COMISSAO", "HORAINI", "HORAFIM", "CGCCPF", "INSCEST", "RG", "TIPOVENDEDOR",
                                "CODSUPERVISOR", "CODVENDEDORRESPONSAVEL", "LINKSFORCAVENDAPREPOSTOS", "CODFORNEC",
                                "CODPRACA", "CODROTA", "CODROTA2", "CODROTA3", "CODROTA4", "CODROTA5", "CODROTA6",
                                "CODROTA7", "CODROTA8", "CODROTA9", "CODROTA10", "MUDAPRECOPDV", "ATIVO",
                                "CODEMPRESA", "CODBARRASVEND", "SENHATRANSF"};

// Binds a record to the parameters named after kColunas; the key and the two optional columns are
// bound by Grava.
void Liga(plat::db::Query& q, const TVendedor& v) {
    const std::string* textos[] = {&v.Nome,         &v.Endereco,      &v.Bairro,        &v.Estado,
                                   &v.CodCidade,    &v.Cep,           &v.Telefone,      &v.EMail,
                                   nullptr,         &v.HoraIni,       &v.HoraFim,       &v.CGCCPF,
                                   &v.InscEst,      &v.RG,            &v.TipoVendedor,  &v.CodSupervisor,
                                   &v.CodVendedorResponsavel, &v.LinksForcaVendaPrepostos, &v.CodFornec,
                                   &v.CodPraca,     &v.CodRota[0],    &v.CodRota[1],    &v.CodRota[2],
                                   &v.CodRota[3],   &v.CodRota[4],    &v.CodRota[5],    &v.CodRota[6],
                                   &v.CodRota[7],   &v.CodRota[8],    &v.CodRota[9],    &v.MudaPrecoPDV,
                                   &v.Ativo,        &v.CodEmpresa,    &v.CodBarrasVend, &v.SenhaTransf};
    for (size_t i = 0; i < std::size(kColunas); ++i) {
        // The null entry stands at COMISSAO, the one number among texts, and sends it to AsFloat.
        if (!textos[i]) {
            q.ParamByName(kColunas[i]).AsFloat(v.Comissao);
            continue;
        }
        q.ParamByName(kColunas[i]).AsString(*textos[i]);
    }
}
} // namespace

// Returns nullopt when the code has no row, which differs from a row whose fields are empty.
std::optional<TVendedor> Le(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("SELECT * FROM VENDEND WHERE CODVENDEDOR = :C");
    q.ParamByName("C").AsString(codigo);
    q.Open();
    if (q.Eof()) return std::nullopt;
    TVendedor v;
    v.CodVendedor = Texto(q, "CODVENDEDOR");
    std::string* textos[] = {&v.Nome,         &v.Endereco,      &v.Bairro,        &v.Estado,
                             &v.CodCidade,    &v.Cep,           &v.Telefone,      &v.EMail,
                             nullptr,         &v.HoraIni,       &v.HoraFim,       &v.CGCCPF,
                             &v.InscEst,      &v.RG,            &v.TipoVendedor,  &v.CodSupervisor,
                             &v.CodVendedorResponsavel, &v.LinksForcaVendaPrepostos, &v.CodFornec,
                             &v.CodPraca,     &v.CodRota[0],    &v.CodRota[1],    &v.CodRota[2],
                             &v.CodRota[3],   &v.CodRota[4],    &v.CodRota[5],    &v.CodRota[6],
                             &v.CodRota[7],   &v.CodRota[8],    &v.CodRota[9],    &v.MudaPrecoPDV,
                             &v.Ativo,        &v.CodEmpresa,    &v.CodBarrasVend, &v.SenhaTransf};
    // Walks the same positions as Liga. A missing COMISSAO column leaves v.Comissao at its
    // default.
    for (size_t i = 0; i < std::size(kColunas); ++i) {
        if (!textos[i]) {
            if (auto* f = q.FindField("COMISSAO")) v.Comissao = f->AsFloat();
            continue;
        }
        *textos[i] = Texto(q, kColunas[i]);
    }
    v.SenhaFarmPop = Texto(q, "SENHAFARMPOP");
    // A null price reads as 0, the value Grava treats as no price.
    if (auto* f = q.FindField("PRECOVENDEDOR")) v.PrecoVendedor = f->IsNull() ? 0 : f->AsInteger();
    return v;
}

// Insert and update are built from one column list, so they can't drift apart: NOME becomes
// ":NOME" in one and "NOME = :NOME" in the other. The text holds column names only; all values are
// bound.
void Grava(plat::db::Connection& con, const TVendedor& v, bool insercao, const TParametros& p) {
    std::vector<std::string> cols(std::begin(kColunas), std::end(kColunas));
    // These two conditions must match the ones at the binding below, because a parameter may be
    // bound only if its column went into the SQL. An update without the column keeps what is
    // stored.
    if (p.farmaciaPopular) cols.push_back("SENHAFARMPOP");
    if (v.PrecoVendedor != 0) cols.push_back("PRECOVENDEDOR");
    std::string sql;
    if (insercao) {
        std::string nomes = "CODVENDEDOR", valores = ":CODVENDEDOR";
        for (const auto& c : cols) {
            nomes += ", " + c;
            valores += ", :" + c;
        }
        sql = "INSERT INTO VENDEND (" + nomes + ") VALUES (" + valores + ")";
    } else {
        std::string sets;
        for (const auto& c : cols) sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
        sql = "UPDATE VENDEND SET " + sets + " WHERE CODVENDEDOR = :CODVENDEDOR";
    }
    plat::db::Query q(con);
    q.SetSQL(sql);
    q.ParamByName("CODVENDEDOR").AsString(v.CodVendedor);
    Liga(q, v);
    if (p.farmaciaPopular) q.ParamByName("SENHAFARMPOP").AsString(v.SenhaFarmPop);
    if (v.PrecoVendedor != 0) q.ParamByName("PRECOVENDEDOR").AsInteger(v.PrecoVendedor);
    const int linhas = q.ExecSQL();
    // An UPDATE that meets no row is not an SQL error, so its row count goes to ExigeRegistro. An
    // INSERT either adds its row or fails by itself.
    if (!insercao) plat::db::ExigeRegistro(linhas, false, "VENDEND", "CODVENDEDOR = " + v.CodVendedor);
}

// --- Identity and contact rules -------------------------------------------------------------

TResultado ChecaCgcCpf(plat::db::Connection& con, const std::string& texto, std::string& letra,
                       const std::string& modo, const std::string& carregado, const std::string& bloqueiaCpfCgc) {
    // Checks in order for blank, too short, bad check digits and already registered, and returns
    // at the first that applies. letra is both input and output: it sets the length expected and
    // may be changed for the caller.
    const std::string n = SemPontuacao(texto);
    const std::string t = plat::Trim(n);
    if (t.empty()) return {false, "O CNPJ/CPF não pode ficar em branco!", "", false};
    if ((letra == "F" && t.size() <= 10) || (letra == "J" && t.size() < 14))
        return {false, "CNPJ/CPF incompleto!", "Atenção", false};
    // The length decides the kind from here on: 14 digits typed while letra was "F" pass the
    // length test above and become "J". Eleven digits under "J" have already been refused as
    // incomplete.
    if (n.size() == 11) letra = "F";
    else if (n.size() == 14) letra = "J";
    if (letra == "F" && !ValidaCpfCnpj(n, "F")) return {false, "CPF Inválido!", "Atenção", false};
    if (letra == "J" && !ValidaCpfCnpj(n, "J")) return {false, "CNPJ Inválido!", "Atenção", false};
    // On an alteration the number is looked up only if it differs from the one loaded; otherwise
    // the search would find the salesperson's own row.
    if (modo == "I" || (modo == "A" && t != plat::Trim(carregado))) {
        if (Existe(con, "SELECT VENDEND.CGCCPF FROM VENDEND WHERE VENDEND.CGCCPF = :PCGCCPF", {n}))
            return {bloqueiaCpfCgc == "1", "CPF/CNPJ já cadastrado!", "", false};
    }
    return {};
}

// Blank and unknown states are both refused, but only the unknown one sets the result's last flag.
// ChecaInscEst reuses this for its blank case.
TResultado ChecaEstado(plat::db::Connection& con, const std::string& estado) {
    const std::string e = plat::Trim(estado);
    if (e.empty()) return {false, "O estado não pode ficar em branco.", "Alerta", false};
    if (!Existe(con, "SELECT ESTADO FROM ESTADOS WHERE ESTADO = :E", {e}))
        return {false, "O estado não está cadastrado.", "Alerta", true};
    return {};
}

TResultado ChecaInscEst(plat::db::Connection& con, const std::string& inscricao, const std::string& letra,
                        const std::string& estado, const std::string& bloqIeInvCli) {
    // The text "ISENT" anywhere is enough, so both ISENTO and ISENTA pass; the comparison is
    // case-sensitive.
    if (inscricao.find("ISENT") != std::string::npos) return {};
    // A person, letter "F", is not checked at all, not even for a blank registration.
    if (letra == "F") return {};
    if (plat::Trim(estado).empty()) return ChecaEstado(con, estado);
    // With "S" an invalid or blank registration is refused. With any other value the same cases
    // return true together with a message, so the caller can warn and go on.
    const bool bloqueia = bloqIeInvCli == "S";
    if (!inscricao.empty()) {
        // A state outside the 27 units has no routine: its registration passes unchecked.
        if (ValidaInscricaoEstadual(inscricao, plat::Trim(estado))) return {};
        return {!bloqueia, "Inscrição estadual inválida para o estado!", "Atenção", bloqueia};
    }
    if (bloqueia) return {false, "Inscrição estadual não pode ficar em branco!", "Atenção", true};
    return {true, "Atenção: Inscrição estadual está em branco!", "Atenção", true};
}

// A blank code passes. Otherwise the caller's text is rewritten with five digits, "123" to
// "00123", before the lookup and even if that fails. The city must belong to the given state, so a
// valid code under another state is refused.
TResultado ChecaCidade(plat::db::Connection& con, std::string& codigo, const std::string& estado) {
    if (plat::Trim(codigo).empty()) return {};
    codigo = StrZero(codigo, 5);
    if (!Existe(con, "SELECT CODCIDADE FROM CIDADES WHERE CODCIDADE = :C AND ESTADO = :E", {codigo, plat::Trim(estado)}))
        return {false, "Código da cidade não cadastrado!", "", true};
    return {};
}

// Works like ChecaCidade with two digits: "1" becomes "01" in the caller's text, and blank passes.
TResultado ChecaFilial(plat::db::Connection& con, std::string& codigo) {
    if (plat::Trim(codigo).empty()) return {};
    codigo = StrZero(codigo, 2);
    if (!Existe(con, " Select CodEmpresa, NomeEmpresa From Filiais  Where CodEmpresa = :PCodEmpresa ", {codigo}))
        return {false, "Filial não cadastrada!", "", true};
    return {};
}

TResultado ChecaCodBarras(plat::db::Connection& con, const std::string& barras, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("SELECT * FROM VENDEND WHERE CODBARRASVEND =:PCODBARRASVEND");
    q.ParamByName("PCODBARRASVEND").AsString(barras);
    q.Open();
    // Finding the salesperson's own row is no duplicate, so a record can be saved again with its
    // bar code unchanged.
    if (q.Eof() || plat::Trim(Texto(q, "CODVENDEDOR")) == plat::Trim(codigo)) return {};
    return {false, "Código de barras já cadastrado.", "", true};
}

// Blank counts as existing, since a route is optional; otherwise the caller's code is padded to
// five digits first.
bool RotaExiste(plat::db::Connection& con, std::string& codigo) {
    if (plat::Trim(codigo).empty()) return true;
    codigo = StrZero(codigo, 5);
    return Existe(con, "SELECT CODROTA FROM ROTAS WHERE CODROTA = :C", {codigo});
}

// achou stays false for a blank or unknown CEP, and the other fields are then left as they were
// made.
TEnderecoCep BuscaCepLocal(plat::db::Connection& con, const std::string& cep) {
    TEnderecoCep r;
    if (plat::Trim(cep).empty()) return r;
    plat::db::Query q(con);
    q.SetSQL("select * from cep\nwhere Cep =:PCep");
    q.ParamByName("PCep").AsString(cep);
    q.Open();
    if (q.Eof()) return r;
    r.achou = true;
    // Uses a query of its own, because q still stands on the CEP row and is moved on further down.
    // A city missing from CIDADES gives an empty code.
    auto cidade = [&con](const std::string& nome, const std::string& uf) {
        plat::db::Query c(con);
        c.SetSQL("select * from cidades\nwhere Cidade =:PCidade\nand ESTADO = :PUF");
        c.ParamByName("PCidade").AsString(nome);
        c.ParamByName("PUF").AsString(uf);
        c.Open();
        return c.Eof() ? std::string() : plat::Trim(Texto(c, "CODCIDADE"));
    };
    const std::string tipo = plat::Trim(Texto(q, "TIPOLOC"));
    // With TIPOLOC "R" and RUA "das Flores" the address is "R. das Flores"; without a type the
    // street stands alone.
    r.endereco = tipo.empty() ? Texto(q, "RUA") : tipo + ". " + Texto(q, "RUA");
    r.bairro = Texto(q, "BAIRRO1");
    r.estado = plat::Trim(Texto(q, "UF"));
    // Kept apart because r.estado may be overwritten by the second row while the lookup there
    // still needs this state. Street and district always stay those of the first row.
    const std::string uf = r.estado;
    r.codCidade = cidade(Texto(q, "CIDADE"), uf);
    q.Next();
    if (!q.Eof()) {
        // A second row decides the state and the city (its city looked up with the first row's state).
        r.estado = plat::Trim(Texto(q, "UF"));
        r.codCidade = cidade(Texto(q, "CIDADE"), uf);
    }
    return r;
}

// --- Network ---------------------------------------------------------------------------------

bool FSupervisorForaDaRede(plat::db::Connection& con, const std::string& codigo, const std::string& supervisor) {
    // Climbs from the proposed supervisor to that one's supervisor and so on, and answers false if
    // the climb reaches codigo. Suppose 0003 answers to 0002 and 0002 to 0001: making 0003 the
    // supervisor of 0001 would close a circle, and the climb 0003, 0002, 0001 finds it.
    std::set<std::string> vistos;
    std::string atual = supervisor;
    plat::db::Query q(con);
    q.SetSQL(" Select CodSupervisor From Vendend Where CodVendedor = :PCodVendedor ");
    while (true) {
        // A stored chain that loops without reaching this salesperson is refused, not followed forever.
        if (!vistos.insert(atual).second) return false;
        q.ParamByName("PCodVendedor").AsString(atual);
        q.Open();
        // The climb ends well at a supervisor without a row or, below, at one who has no
        // supervisor.
        if (q.Eof()) return true;
        const std::string proximo = plat::Trim(q.Fields(0).AsString());
        if (proximo.empty()) return true;
        if (proximo == plat::Trim(codigo)) return false;
        atual = proximo;
    }
}

std::string FValidaLinksPrepostos(plat::db::Connection& con, const std::string& codigo, const std::string& letra,
                                  const std::string& responsavel, const std::string& nomeResponsavel) {
    // Returns the refusal text, or empty text when the registration may go on. Without a
    // responsible salesperson there is no limit to test.
    if (plat::Trim(responsavel).empty()) return {};
    const std::string resp = StrZero(responsavel, 4);
    plat::db::Query r(con);
    r.SetSQL(" SELECT * FROM vendend  WHERE CODVENDEDOR = :R");
    r.ParamByName("R").AsString(resp);
    r.Open();
    plat::db::Query k(con);
    // The salesperson being saved is left out of the count, so altering an existing preposto
    // doesn't use up a second link.
    k.SetSQL(" SELECT count(*) as PREPOSTO FROM vendend  WHERE CODVENDEDOR <> :C and CODVENDEDORRESPONSAVEL = :R");
    k.ParamByName("C").AsString(codigo);
    k.ParamByName("R").AsString(resp);
    k.Open();
    if (letra != "P" || r.Eof()) return {};
    const std::string links = plat::Trim(Texto(r, "LINKSFORCAVENDAPREPOSTOS"));
    int limite = 0;
    // A blank or non-numeric number of links means that no limit applies.
    if (links.empty() || !plat::TryStrToInt(links, limite)) return {};
    // With a limit of 3, two other prepostos let the registration pass and a third one already
    // present refuses it.
    if (limite != k.Fields(0).AsInteger()) return {};
    return "O vendedor " + resp + " - " + nomeResponsavel +
           " não possui links disponíveis para um novo cadastro de presposto.";
}

bool FPossuiPrepostos(plat::db::Connection& con, const std::string& codigo) {
    return Existe(con, " SELECT 1 FROM vendend  WHERE CODVENDEDORRESPONSAVEL = :C", {codigo});
}

// Reaches only those directly answering to this salesperson. Having none is normal, so the row
// count is not checked as it is in Desativa.
void PDesativaPrepostos(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL(" UPDATE VENDEND  SET ATIVO = 'N'  WHERE CODVENDEDORRESPONSAVEL = :C");
    q.ParamByName("C").AsString(codigo);
    q.ExecSQL();
}

// The levels come in ascending order; a salesperson without stored levels gives an empty vector.
std::vector<TNivel> LeNiveis(plat::db::Connection& con, const std::string& codigo) {
    std::vector<TNivel> r;
    plat::db::Query q(con);
    q.SetSQL(" Select ComissaoValor, ComissaoPercentual, Nivel  From ComissaoNivel "
             " Where CodVendedor = :PCodVendedor  Order By Nivel ");
    q.ParamByName("PCodVendedor").AsString(codigo);
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back({q.FieldByName("NIVEL").AsInteger(), q.FieldByName("COMISSAOVALOR").AsFloat(),
                     q.FieldByName("COMISSAOPERCENTUAL").AsFloat()});
    return r;
}

// Only a preposto, "P", can have more than one level. The stored count is held between 1 and 10:
// none stored gives 1, and 14 gives 10.
int ContaNiveis(plat::db::Connection& con, const std::string& codigo, const std::string& letra) {
    if (letra != "P") return 1;
    plat::db::Query q(con);
    q.SetSQL(" Select Count(CodVendedor) As Quantidade  From ComissaoNivel Where CodVendedor = :C");
    q.ParamByName("C").AsString(codigo);
    q.Open();
    const int n = q.Fields(0).AsInteger();
    return n < 1 ? 1 : (n > 10 ? 10 : n);
}

void PExcluiNiveis(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL(" Delete From ComissaoNivel Where CodVendedor = :C");
    q.ParamByName("C").AsString(codigo);
    q.ExecSQL();
}

// Replaces the whole set: whatever is not in niveis is gone, and an empty vector leaves no level.
// Deletion and inserts should share the caller's transaction, or a failure midway leaves only part
// of the levels.
void GravaNiveis(plat::db::Connection& con, const std::string& codigo, const std::vector<TNivel>& niveis) {
    PExcluiNiveis(con, codigo);
    plat::db::Query q(con);
    q.SetSQL(" Insert Into ComissaoNivel (CodVendedor, Nivel, ComissaoValor, ComissaoPercentual) "
             " Values (:PCodVendedor, :PNivel, :PComissaoValor, :PComissaoPercentual) ");
    for (const TNivel& n : niveis) {
        q.ParamByName("PCodVendedor").AsString(codigo);
        q.ParamByName("PNivel").AsInteger(n.nivel);
        q.ParamByName("PComissaoValor").AsFloat(n.valor);
        q.ParamByName("PComissaoPercentual").AsFloat(n.percentual);
        q.ExecSQL();
    }
}

// The catalogue is asked instead of the tables themselves, which would fail where they don't
// exist. One of the three is enough for true.
bool FExisteTelefonia(plat::db::Connection& con) {
    return Existe(con,
                  "Select rdb$relation_name   From rdb$relations      Where rdb$relation_name in "
                  "('CONTRATOSTELEFONIA', 'CONTESTACAO', 'CONTESTACAOITEM')",
                  {});
}

// --- Deletion --------------------------------------------------------------------------------

namespace {
// Up to ten "code-name" entries in code order, one a line; read row by row, so a name with a comma
// stays one entry.
std::string Entradas(plat::db::Connection& con, const std::string& sql, const std::string& codigo) {
    // The SQL given must put the text in its first column and name :PCODVENDEDOR. The limit of ten
    // is in the callers' FIRST 10, not here.
    plat::db::Query q(con);
    q.SetSQL(sql);
    q.ParamByName("PCODVENDEDOR").AsString(codigo);
    std::string linhas;
    for (q.Open(); !q.Eof(); q.Next()) linhas += (linhas.empty() ? "" : "\r\n") + q.Fields(0).AsString();
    return linhas;
}

std::string Recusa(const std::string& cabeca, const std::string& linhas) {
    return cabeca + "\r\n\r\n" + linhas + "\r\n\r\nOBS: Listagem limitada a 10 registros por vez.";
}
} // namespace

// Returns the refusal to show, or empty text when nothing is linked. Technicians are tested first,
// so clients are named only once no technician is left.
std::string MensagemVinculos(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query t(con);
    // TECNICO may be missing from a database, and selecting from it would then raise an error; a
    // count of its columns above 0 shows that it exists.
    t.SetSQL("SELECT COUNT(*) EXISTE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :VERIFICATABELA ");
    t.ParamByName("VERIFICATABELA").AsString("TECNICO");
    t.Open();
    if (t.Fields(0).AsInteger() > 0) {
        const std::string l = Entradas(con,
                                       "SELECT FIRST 10 CODTECNICO||'-'||NOMETECNICO AS NOME FROM TECNICO "
                                       "WHERE CODVENDEDOR = :PCODVENDEDOR ORDER BY CODTECNICO",
                                       codigo);
        if (!l.empty()) return Recusa("O vendedor não pode ser excluído porque está vinculado ao(s) técnico(s) abaixo:", l);
    }
    const std::string l = Entradas(con,
                                   "SELECT FIRST 10 CODCLIENTE||'-'||NOME AS NOME FROM CLIENTE "
                                   "WHERE CODVENDEND1 = :PCODVENDEDOR ORDER BY CODCLIENTE",
                                   codigo);
    if (!l.empty()) return Recusa("O vendedor não pode ser excluído porque está vinculado ao(s) cliente(s) abaixo:", l);
    return {};
}

// The result reads the other way round from the name: empty text means no movement, and otherwise
// it lists the kinds found, ready for PerguntaDesativacao.
std::string FSemMovimento(plat::db::Connection& con, const std::string& codigo) {
    std::string lista;
    // The billed-order test binds to the second salesperson only, as the register always did.
    if (Existe(con,
               "Select PedidoC.CodVendedor From PedidoC Where  PedidoC.CodVendedor = :Q Or PedidoC.CodVendedor2 = :Q "
               "And (Coalesce(PedidoC.Faturado,'N') <> 'X')",
               {codigo, codigo}))
        lista += ",pedido";
    if (Existe(con, "Select OrcCabe.CodVendedor From OrcCabe Where OrcCabe.CodVendedor = :Q", {codigo}))
        lista += ",orçamento";
    if (Existe(con, "select nfsaidc.codvendedor From nfsaidc where nfsaidc.codvendedor = :Q", {codigo}))
        lista += ",Nota fiscal";
    // Each kind is added with a leading comma, and the first one is cut off here: ",pedido,Nota
    // fiscal" becomes "pedido,Nota fiscal".
    return lista.empty() ? lista : lista.substr(1);
}

std::string PerguntaDesativacao(const std::string& movimento) {
    return "Processo abortado. Existe(m) " + movimento + " para este vendedor, deseja desativa-lo? ";
}

// The row stays and only ATIVO changes, so orders and invoices keep a salesperson to refer to.
void Desativa(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("UPDATE VENDEND SET ATIVO = 'N' WHERE CODVENDEDOR = :C");
    q.ParamByName("C").AsString(codigo);
    plat::db::ExigeRegistro(q.ExecSQL(), false, "VENDEND", "CODVENDEDOR = " + codigo);
}

// Removes the VENDEND row alone. Commission levels are deleted separately by PExcluiNiveis, and
// the tests for links and movement must have been made before.
void Exclui(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("DELETE FROM VENDEND WHERE CODVENDEDOR = :C");
    q.ParamByName("C").AsString(codigo);
    plat::db::ExigeRegistro(q.ExecSQL(), true, "VENDEND", "CODVENDEDOR = " + codigo);
}

// --- Search and listing ----------------------------------------------------------------------

TSqlPesquisa SqlPesquisa(int tipoFiltro, bool comPraca, bool semPrepostos, const std::string& nome) {
    // Returns the SQL together with the name parameters to bind. :CodPraca is not among them: when
    // comPraca is true the caller has to bind it.
    TSqlPesquisa r;
    // The typed name is a bound prefix (an apostrophe in it is just a character), compared
    // upper-cased whatever case another writer stored the names in.
    r.parametros.emplace_back("Nome", plat::AnsiUpperCase(nome));
    const std::string condicao =
        plat::db::CondicaoNomeIniciaCom("Nome", ":Nome || '%'", r.parametros.back().second, "NomeInicio", r.parametros);
    std::string s = " Select Nome, CodVendedor, CGCCPF, Endereco, Bairro,         CodCidade, Estado, CEP, Telefone, "
                    "Comissao    From Vendend                                         Where ";
    // Filter 5 applies the name to the responsible salesperson: "MAR" lists the prepostos of
    // everyone whose name starts with MAR, not prepostos so named.
    if (tipoFiltro == 5)
        s += " CodVendedorResponsavel IN (       SELECT CodVendedor FROM Vendend WHERE " + condicao + ") ";
    else
        s += "(" + condicao + ") ";
    if (comPraca) s += " And CodPraca = :CodPraca";
    static const char* const kFiltro[] = {"", " And TipoVendedor = 'V' ", " And TipoVendedor = 'A' ",
                                          " And TipoVendedor = 'C' ", " And TipoVendedor = 'S' ",
                                          " And TipoVendedor = 'P' "};
    // 0 means every type, and a number outside the list adds no condition either; the test also
    // keeps the index within kFiltro.
    if (tipoFiltro > 0 && tipoFiltro < 6) s += kFiltro[tipoFiltro];
    if (semPrepostos) s += " And TipoVendedor <> 'P' ";
    r.sql = s;
    return r;
}

// A salesperson has up to ten routes, the first in CODROTA without a number and the rest in
// CODROTA2 to CODROTA10. The terms are joined by "or" with no outer parentheses, so adding an
// "and" to this text requires wrapping it first.
std::string FiltroRota() {
    std::string s = "(CODROTA = :Rota)";
    for (int i = 2; i <= 10; ++i) s += " or (CODROTA" + std::to_string(i) + " = :Rota)";
    return s;
}

// Two heading lines, because ImprimeVendedores spreads each salesperson over two: code to route
// code above, city to route name below.
void PreparaCabecalho(TPrintFast& impressora) {
    impressora.HeaderData.Title1 = "Relatorio Vendedor";
    impressora.HeaderData.ColHeader1 = "Código,000;Nome,007;Endereco,041;Bairro,087;Estado,114;CodCid,124;CodRota,133";
    impressora.HeaderData.ColHeader2 = "Cidade,000;CEP,041;Telefone,087;Comissao,114;Nome.Rota,133";
    impressora.PageWidth = 160;
}

void ImprimeVendedores(TPrintFast& impressora, plat::db::Connection& con, const std::string& rota,
                       const std::string& mostraDesativados) {
    // City and route names are read once.
    std::vector<std::pair<std::string, std::string>> cidades, rotas;
    auto mapa = [&con](const std::string& sql, std::vector<std::pair<std::string, std::string>>& destino) {
        plat::db::Query q(con);
        q.SetSQL(sql);
        for (q.Open(); !q.Eof(); q.Next())
            destino.emplace_back(plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsString());
    };
    mapa("SELECT CODCIDADE, CIDADE FROM CIDADES", cidades);
    mapa("SELECT CODROTA, NOMEROTA FROM ROTAS", rotas);
    // Compares trimmed codes and returns the given substitute when none matches: empty text for a
    // city, "-" for a route.
    auto busca = [](const std::vector<std::pair<std::string, std::string>>& m, const std::string& chave,
                    const std::string& falta) {
        for (const auto& [k, v] : m)
            if (k == plat::Trim(chave)) return v;
        return falta;
    };
    const std::string r = plat::Trim(rota);
    plat::db::Query q(con);
    // A blank route lists every salesperson. Otherwise :Rota appears ten times in the filter and
    // is bound once by name.
    q.SetSQL("SELECT * FROM VENDEND" + (r.empty() ? std::string() : " WHERE " + FiltroRota()) + " ORDER BY CODVENDEDOR");
    if (!r.empty()) q.ParamByName("Rota").AsString(rota);
    for (q.Open(); !q.Eof(); q.Next()) {
        // Rows are hidden only when the setting is "N" and ATIVO is "N"; a salesperson with a
        // blank ATIVO is still printed.
        if (mostraDesativados == "N" && plat::Trim(Texto(q, "ATIVO")) == "N") continue;
        impressora.imprime("", Texto(q, "CODVENDEDOR"), 0, false);
        // The cuts keep neighbours apart: 35 characters from column 5 end before the address at
        // 41, and 42 from there end before the district at 84.
        impressora.imprime("", Texto(q, "NOME").substr(0, 35), 5, false);
        impressora.imprime("", Texto(q, "ENDERECO").substr(0, 42), 41, false);
        impressora.imprime("", Texto(q, "BAIRRO"), 84, false);
        impressora.imprime("", Texto(q, "ESTADO"), 119, false);
        impressora.imprime("", Texto(q, "CODCIDADE"), 125, false);
        impressora.imprime("", Texto(q, "CODROTA"), 131, true);
        impressora.imprime("", busca(cidades, Texto(q, "CODCIDADE"), ""), 0, false);
        const std::string cep = Texto(q, "CEP");
        // "01310100" prints as "01310-100". The size test keeps substr from starting beyond the
        // end of a shorter code, which would throw.
        impressora.imprime("", cep.substr(0, 5) + "-" + (cep.size() > 5 ? cep.substr(5, 3) : std::string()), 41, false);
        impressora.imprime("", FormataTelefone(Texto(q, "TELEFONE")), 84, false);
        const plat::db::Field* c = q.FindField("COMISSAO");
        // A null or missing commission prints as 0.
        impressora.imprime("", plat::FloatToStr(c && !c->IsNull() ? c->AsFloat() : 0), 121, false);
        impressora.imprime("", busca(rotas, Texto(q, "CODROTA"), "-"), 131, true);
        impressora.imprime("", "", 0, true);
    }
}

} // namespace vendedores

/*
 * Does the database work behind the supplier record: new codes, searches and neighbours, the link
 * with a client, contacts, product lines, accounts per branch, and the history of orders, notes
 * and credits. Database functions take the caller's connection, open a query of their own and
 * return plain values; no state is kept between calls. Most reads go through Texto, Numero and
 * Data, which turn NULL into an empty or zero value. The functions that store a list delete the
 * supplier's rows and insert the new ones, so they need the complete list. No transaction is
 * started or committed here.
 */
#include "backoffice/suppliers/cadforne.h"

#include <algorithm>

#include "core/funcoes.h"
#include "core/validacoes.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace cadforne {

// A column the result doesn't have and a NULL both give "", so a misspelt column name raises no
// error. The text isn't trimmed; callers that compare or join codes do that themselves.
std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// Missing column and NULL give 0, so such a value adds nothing to a sum.
double Numero(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Text for display, "" for NULL. As dd/mm/yyyy doesn't sort by time, the history lists are put in
// order by their SQL and not afterwards.
std::string Data(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    if (!f || f->IsNull()) return {};
    return plat::FormatDateTime("dd/mm/yyyy", f->AsDateTime());
}

namespace {

// Binds every value as text, numbers included, and has no way to pass NULL. Statements that need a
// NULL or an integer parameter build their own query, as AmarraFornecedorCliente and GravaLinhas
// do.
void Executa(plat::db::Connection& con, const std::string& sql,
             std::initializer_list<std::pair<const char*, std::string>> params) {
    plat::db::Query q(con);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : params) q.ParamByName(nome).AsString(valor);
    q.ExecSQL();
}

} // namespace

// Reads the first row only, so it suits tables of one row. A table name can't be a bound parameter
// and goes into the statement as it is: pass only names fixed in the program. An empty table, an
// unknown column and NULL all give "".
std::string Parametro(plat::db::Connection& con, const std::string& tabela, const std::string& coluna) {
    plat::db::Query q(con);
    q.SetSQL("select * from " + tabela);
    q.Open();
    if (q.Eof()) return {};
    return plat::Trim(Texto(q, coluna.c_str()));
}

// 0 stands for a missing key, a NULL and a stored 0 alike.
int ParaDivInteiro(plat::db::Connection& con, const std::string& chave) {
    plat::db::Query q(con);
    q.SetSQL("select CAMPOINTEGER from PARADIV where ID_DESCRICAO = :D");
    q.ParamByName("D").AsString(chave);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
}

// The highest code by text order, which equals number order only while codes have one width:
// "000100" is above "000099", but "99" would be above "100". Codes starting with F are left out,
// and a branch limits the search to codes with that prefix. Max returns a row even when nothing
// matches; its NULL becomes "".
std::string MaiorCodigo(plat::db::Connection& con, const std::string& filial) {
    plat::db::Query q(con);
    std::string sql = "Select Max(CodFornec) As Ultimo From Fornece Where (CodFornec Not Like 'F%')";
    if (!filial.empty()) sql += " And  (CodFornec Like :PCodFornec)";
    q.SetSQL(sql);
    if (!filial.empty()) q.ParamByName("PCodFornec").AsString(filial + "%");
    q.Open();
    return plat::Trim(Texto(q, "ULTIMO"));
}

// "M" gives no code, "S" a code of branch plus four digits from a counter per branch, anything
// else a six-digit code common to all. With "S" the counter is written at once, so each call uses
// up a number whether or not the supplier is saved afterwards.
std::string ProximoCodigo(plat::db::Connection& con, const std::string& codFornecEmp, const std::string& filial) {
    if (codFornecEmp == "M") return {};
    if (codFornecEmp == "S") {
        const std::string maior = MaiorCodigo(con, filial);
        // Skips the two characters of the branch: "010007" gives "0007", so 7. No code yet, or a
        // tail that is no number, gives 0.
        const int ultimo = plat::StrToIntDef(plat::Trim(plat::Copy(maior, 3, 4)), 0);
        plat::db::Query n(con);
        n.SetSQL("Select * From NFornece Where CodEmpresa = :PCodEmpresa");
        n.ParamByName("PCodEmpresa").AsString(filial);
        n.Open();
        int sequencia = ultimo + 1;
        if (n.Eof()) {
            n.Close();
            Executa(con, "insert into NFornece (CODEMPRESA, CODFORNEC) values (:CODEMPRESA, :CODFORNEC)",
                    {{"CODEMPRESA", filial}, {"CODFORNEC", std::to_string(sequencia)}});
        } else {
            // NFornece keeps the last number handed out. Whichever is higher, counter or highest
            // code in use, is followed by one: counter 5 and code 7 give 8, counter 9 and code 7
            // give 10. Codes entered without the counter are thus not given again.
            const int guardado = static_cast<int>(Numero(n, "CODFORNEC"));
            sequencia = guardado < ultimo ? ultimo + 1 : guardado + 1;
            n.Close();
            Executa(con,
                    "update NFornece set CODEMPRESA = :CODEMPRESA, CODFORNEC = :CODFORNEC "
                    "where CODEMPRESA = :OLD_CODEMPRESA",
                    {{"CODEMPRESA", filial}, {"CODFORNEC", std::to_string(sequencia)}, {"OLD_CODEMPRESA", filial}});
        }
        // Branch "01" and sequence 8 give "010008".
        return filial + StrZero(std::to_string(sequencia), 4);
    }
    // One more than the highest code of all branches, "000123" giving "000124". With no code, or a
    // highest one that isn't a whole number, numbering begins at "000001".
    const std::string maior = MaiorCodigo(con);
    if (maior.empty() || !EhInteiro(maior)) return "000001";
    return StrZero(std::to_string(plat::StrToIntDef(maior, 0) + 1), 6);
}

// Returns only the text of the query. The caller has to bind the parameter of each value that
// wasn't empty, and no other, because the rest don't occur in the text. With all three empty there
// is no WHERE and the query reads the whole table.
std::string SqlFornece(const std::string& codigo, const std::string& cgccpf, const std::string& nomeFantasia) {
    std::string sql = "SELECT * FROM FORNECE";
    bool primeira = true;
    // valor only decides whether the condition is used; it never enters the text. The first
    // condition used gets WHERE and later ones AND, so a search by CGCCPF and NOMEFANTASIA without
    // a code still starts with WHERE.
    auto junta = [&](const std::string& valor, const char* condicao) {
        if (valor.empty()) return;
        sql += primeira ? "\nWHERE " : "\nAND ";
        sql += condicao;
        primeira = false;
    };
    junta(codigo, "(CODFORNEC = :PCODFORNEC)");
    junta(cgccpf, "(CGCCPF = :PCGCCPF)");
    junta(nomeFantasia, "(NOMEFANTASIA = :PNOMEFANTASIA)");
    return sql;
}

std::vector<std::string> ClientesVinculados(plat::db::Connection& con, const std::string& codigo) {
    // The ten first by code, read row by row: a name never splits at a separator of its own.
    plat::db::Query q(con);
    // In SQL a text joined with NULL is NULL, so a client without a name comes back as an empty
    // line.
    q.SetSQL("SELECT FIRST 10 CODCLIENTE||'-'||NOME AS NOME FROM CLIENTE\nWHERE CODFORNEC = :PCODFORNEC ORDER BY CODCLIENTE");
    q.ParamByName("PCODFORNEC").AsString(codigo);
    std::vector<std::string> nomes;
    for (q.Open(); !q.Eof(); q.Next()) nomes.push_back(Texto(q, "NOME"));
    return nomes;
}

// Meant for a list with entries, since it states that the supplier can't be deleted. The 10 in the
// text repeats the FIRST 10 of ClientesVinculados; change both together.
std::string MensagemClientesVinculados(const std::vector<std::string>& clientes) {
    std::string m = "O fornecedor não pode ser excluído porque está vinculado ao(s) cliente(s) abaixo:\n\n";
    for (std::size_t i = 0; i < clientes.size(); ++i) m += (i ? "\n" : "") + clientes[i];
    return m + "\n\nOBS: Listagem limitada a 10 registros por vez.";
}

namespace {
// The statement must have exactly one parameter, named P. Only the presence of a row counts, which
// is why the callers select first 1.
bool Existe(plat::db::Connection& con, const std::string& sql, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL(sql);
    q.ParamByName("P").AsString(codigo);
    q.Open();
    return !q.Eof();
}
} // namespace

bool TemMovimentoPagar(plat::db::Connection& con, const std::string& codigo) {
    return Existe(con, "select first 1 CODFORNEC from MOVIPAG where CODFORNEC = :P", codigo);
}

// Entry notes lie in two tables; the second is asked only when the first has none.
bool TemNotaEntrada(plat::db::Connection& con, const std::string& codigo) {
    return Existe(con, "select first 1 CODFORNEC from NFENTRC where CODFORNEC = :P", codigo) ||
           Existe(con, "select first 1 CODFORNEC from NFENTRCMAT where CODFORNEC = :P", codigo);
}

// The link column has another name here, CODEMFORNECE, and the carrier's own code is what is
// selected.
bool TemTransportadora(plat::db::Connection& con, const std::string& codigo) {
    return Existe(con, "select first 1 CODTRANSPT from TRANSPT where CODEMFORNECE = :P", codigo);
}

// Finds the record before or after the current one, by code or by name. With codes 000010, 000012
// and 000015, from 000012 the one before is 000010 and the one after 000015. "" means there is
// none on that side, so the caller stays where it is.
std::string Vizinho(plat::db::Connection& con, bool porCodigo, bool anterior, const std::string& codigo,
                    const std::string& nome) {
    plat::db::Query q(con);
    if (porCodigo) {
        // The largest of the smaller codes or the smallest of the larger ones. An aggregate always
        // returns a row, so at either end it is the NULL, read as "", that says there is no
        // neighbour.
        q.SetSQL(std::string("select ") + (anterior ? "max" : "min") +
                 "(CODFORNEC) as CODFORNEC from FORNECE where CODFORNEC " + (anterior ? "<" : ">") +
                 " :P and CODFORNEC not like 'F%'");
        q.ParamByName("P").AsString(codigo);
    } else {
        // The inner query finds the neighbouring name, the outer one a code that bears it. The
        // comparison is strict, so suppliers with the current name are stepped over. At the end
        // the inner result is NULL, nothing equals it, and Eof gives "".
        q.SetSQL(std::string("select first 1 CODFORNEC from FORNECE where NOME = (select ") +
                 (anterior ? "max" : "min") + "(NOME) from FORNECE where NOME " + (anterior ? "<" : ">") +
                 " :P and CODFORNEC not like 'F%')");
        q.ParamByName("P").AsString(nome);
    }
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(Texto(q, "CODFORNEC"));
}

// Compares with the column as stored, so the number must come in the stored form. If several
// clients share it, the first row returned is taken, with no order set.
std::string ClientePorCgcCpf(plat::db::Connection& con, const std::string& digitos) {
    plat::db::Query q(con);
    q.SetSQL("select codcliente from cliente where cliente.cgccpf = :cgccpf");
    q.ParamByName("cgccpf").AsString(digitos);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(Texto(q, "CODCLIENTE"));
}

// Asks whether this very client has the number, where ClientePorCgcCpf asks which client has it.
bool ClienteTemCgcCpf(plat::db::Connection& con, const std::string& codCliente, const std::string& digitos) {
    plat::db::Query q(con);
    q.SetSQL("select codcliente from cliente where cliente.codcliente = :codigo and cliente.cgccpf = :cgccpf");
    q.ParamByName("codigo").AsString(codCliente);
    q.ParamByName("cgccpf").AsString(digitos);
    q.Open();
    return !q.Eof();
}

// Leaves nome as it was when the client doesn't exist. A client whose name is NULL counts as
// found, with "".
bool NomeCliente(plat::db::Connection& con, const std::string& codCliente, std::string& nome) {
    plat::db::Query q(con);
    q.SetSQL("Select * From Cliente Where CodCliente =:PCodCliente");
    q.ParamByName("PCodCliente").AsString(codCliente);
    q.Open();
    if (q.Eof()) return false;
    nome = Texto(q, "NOME");
    return true;
}

// Links both sides. If client 00012 belonged to supplier 000005 and now goes to 000007, supplier
// 000005 loses its CODCLIENTE first, 000007 gets it, and the client's CODFORNEC becomes 000007.
// The first step keeps a client on one supplier only.
void AmarraClienteFornecedor(plat::db::Connection& con, const std::string& codFornec, const std::string& codCliente) {
    Executa(con, "update FORNECE set CODCLIENTE = null where CODCLIENTE = :CODCLIENTE and CODFORNEC <> :CODFORNEC",
            {{"CODCLIENTE", codCliente}, {"CODFORNEC", codFornec}});
    Executa(con, "update FORNECE set CODCLIENTE = :CODCLIENTE where CODFORNEC = :CODFORNEC",
            {{"CODCLIENTE", codCliente}, {"CODFORNEC", codFornec}});
    AmarraFornecedorCliente(con, codFornec, codCliente);
}

// Writes the client's side alone. An empty supplier code removes the link and is stored as NULL,
// not as an empty text.
void AmarraFornecedorCliente(plat::db::Connection& con, const std::string& codFornec, const std::string& codCliente) {
    plat::db::Query q(con);
    q.SetSQL("update CLIENTE set CODFORNEC = :CODFORNEC where CODCLIENTE = :CODCLIENTE");
    if (codFornec.empty()) q.ParamByName("CODFORNEC").Clear();
    else q.ParamByName("CODFORNEC").AsString(codFornec);
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.ExecSQL();
}

// Frees clients with this number only if they point to this supplier; a client linked to another
// one keeps its link. Without the early return an empty number would match clients stored with an
// empty CGCCPF. The supplier's own CODCLIENTE isn't touched.
void DesamarraClientePorCgcCpf(plat::db::Connection& con, const std::string& codFornec, const std::string& digitos) {
    if (digitos.empty()) return;
    Executa(con, "update CLIENTE set CODFORNEC = null where CGCCPF = :CGCCPF and CODFORNEC = :CODFORNEC",
            {{"CGCCPF", digitos}, {"CODFORNEC", codFornec}});
}

// The values are given by position, so their order here must follow the fields of TContato. No
// order is asked of the database.
std::vector<TContato> LeContatos(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("Select * From FORNECCONTATOS Where CODFORNEC = :PCODFORNEC");
    q.ParamByName("PCODFORNEC").AsString(codigo);
    std::vector<TContato> r;
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back({plat::LeftStr(Texto(q, "CONTATO"), 30), Texto(q, "TELEFONE"), Texto(q, "EMAIL"),
                     Texto(q, "DEPARTAMENTO"), Texto(q, "FAX")});
    return r;
}

// Replaces all contacts of the supplier: what isn't in the list is gone, and an empty list leaves
// none. Entries with a blank name are skipped. Names are cut to 30, as in LeContatos, and
// telephone and fax pass through SomenteNumeros, so they may read back differently from what was
// typed.
void GravaContatos(plat::db::Connection& con, const std::string& codigo, const std::vector<TContato>& contatos) {
    Executa(con, "Delete From FORNECCONTATOS Where CODFORNEC = :PCODFORNEC", {{"PCODFORNEC", codigo}});
    for (const TContato& c : contatos) {
        if (plat::Trim(c.nome).empty()) continue;
        Executa(con,
                "insert into FornecContatos (CODFORNEC, CONTATO, DEPARTAMENTO, TELEFONE, EMAIL, FAX) "
                "values (:CODFORNEC, :CONTATO, :DEPARTAMENTO, :TELEFONE, :EMAIL, :FAX)",
                {{"CODFORNEC", codigo},
                 {"CONTATO", plat::LeftStr(c.nome, 30)},
                 {"DEPARTAMENTO", c.departamento},
                 {"TELEFONE", SomenteNumeros(c.telefone)},
                 {"EMAIL", c.email},
                 {"FAX", SomenteNumeros(c.fax)}});
    }
}

// Returns the first entry whose name occurs again and puts the index of the other in outra, which
// may be null; -1 when there is none, and outra is then left alone. {"Ana", "Bia", "ANA"} gives 0
// and 2. Case is ignored but spaces count, so "Ana " differs from "Ana". Blank names are passed
// over, as GravaContatos doesn't store them.
int ContatoDuplicado(const std::vector<TContato>& contatos, int* outra) {
    for (std::size_t i = 0; i < contatos.size(); ++i) {
        const std::string a = plat::UpperCase(contatos[i].nome);
        if (plat::Trim(a).empty()) continue;
        for (std::size_t j = 0; j < contatos.size(); ++j)
            if (j != i && plat::UpperCase(contatos[j].nome) == a) {
                if (outra) *outra = static_cast<int>(j);
                return static_cast<int>(i);
            }
    }
    return -1;
}

std::vector<std::pair<int, std::string>> Linhas(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL("Select CodLinha, Descricao From CadLinha Order By Descricao");
    std::vector<std::pair<int, std::string>> r;
    for (q.Open(); !q.Eof(); q.Next())
        r.emplace_back(q.FieldByName("CODLINHA").AsInteger(), Texto(q, "DESCRICAO"));
    return r;
}

// 7 and "Tintas" give "007 - Tintas".
std::string ItemLinha(int codigo, const std::string& descricao) {
    return StrZero(std::to_string(codigo), 3) + " - " + descricao;
}

// A set, so a line stored twice appears once; GravaLinhas takes the same form back.
std::set<int> LinhasDoFornecedor(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("Select CodLinha From LinhasFornec Where CodFornec = :PCodFornec");
    q.ParamByName("PCodFornec").AsString(codigo);
    std::set<int> r;
    for (q.Open(); !q.Eof(); q.Next()) r.insert(q.FieldByName("CODLINHA").AsInteger());
    return r;
}

// Replaces the supplier's lines with the set given; an empty set leaves none.
void GravaLinhas(plat::db::Connection& con, const std::string& codigo, const std::set<int>& linhas) {
    Executa(con, "Delete From LinhasFornec Where CodFornec = :PCodFornec", {{"PCodFornec", codigo}});
    for (int l : linhas) {
        plat::db::Query q(con);
        q.SetSQL("Insert Into LinhasFornec (CodFornec,CodLinha) Values (:PCodFornec,:PCodLinha)");
        q.ParamByName("PCodFornec").AsString(codigo);
        q.ParamByName("PCodLinha").AsInteger(l);
        q.ExecSQL();
    }
}

// Pairs of branch code and label, the label being the code and the first ten characters of the
// name. GravaContasFiliais uses the code of each pair as well, so this list also decides which
// branches get an account.
std::vector<std::pair<std::string, std::string>> Filiais(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL("select CODEMPRESA, NOMEEMPRESA from FILIAIS");
    std::vector<std::pair<std::string, std::string>> r;
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string c = plat::Trim(Texto(q, "CODEMPRESA"));
        r.emplace_back(c, c + " - " + plat::Trim(plat::LeftStr(Texto(q, "NOMEEMPRESA"), 10)));
    }
    return r;
}

std::vector<TContaFilial> LeContasFiliais(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("select * from COMPFORNECE where CODFORNEC = :PCODFORNEC order by CODEMPRESA");
    q.ParamByName("PCODFORNEC").AsString(codigo);
    std::vector<TContaFilial> r;
    for (q.Open(); !q.Eof(); q.Next()) r.push_back({plat::Trim(Texto(q, "CODEMPRESA")), plat::Trim(Texto(q, "CONTAREDU"))});
    return r;
}

// Accepts only accounts marked 'A' whose CONTAANAL starts with 2 or 3; any other existing account
// gives false too, and descricao then keeps its value. The whole-number test comes first because
// StrToIntDef would turn other text into account 0.
bool DescricaoConta(plat::db::Connection& con, const std::string& contaRedu, std::string& descricao) {
    if (!EhInteiro(plat::Trim(contaRedu))) return false;
    plat::db::Query q(con);
    q.SetSQL("select DESCRICAO from CONTACT where CONTAREDU = :C and ANALSINT = 'A' and "
             "(CONTAANAL like '2%' or CONTAANAL like '3%')");
    q.ParamByName("C").AsInteger(plat::StrToIntDef(plat::Trim(contaRedu), 0));
    q.Open();
    if (q.Eof()) return false;
    descricao = Texto(q, "DESCRICAO");
    return true;
}

// Rewrites the accounts per branch. With contasPorFilial "N" each branch gets contaCampo and the
// grid is ignored. Otherwise only grid rows with an account are stored: 01 blank and 02 with "512"
// give one row, for 02. If the whole grid is blank, the logged-in branch gets contaCampo.
void GravaContasFiliais(plat::db::Connection& con, const std::string& codigo, const std::string& contasPorFilial,
                        const std::vector<TContaFilial>& grade, const std::string& contaCampo,
                        const std::string& filialLogada) {
    Executa(con, "DELETE FROM COMPFORNECE\nWHERE (CODFORNEC = :PCODFORNEC)", {{"PCODFORNEC", codigo}});
    auto insere = [&](const std::string& filial, const std::string& conta) {
        Executa(con,
                "INSERT INTO COMPFORNECE\n       ( CODEMPRESA,  CODFORNEC,  CONTAREDU)\n"
                "VALUES (:CODEMPRESA, :CODFORNEC, :CONTAREDU)",
                {{"CODEMPRESA", filial}, {"CODFORNEC", codigo}, {"CONTAREDU", conta}});
    };
    if (contasPorFilial == "N") {
        for (const auto& [filial, nome] : Filiais(con)) insere(filial, contaCampo);
        return;
    }
    bool alguma = false;
    for (const TContaFilial& c : grade)
        if (!plat::Trim(c.conta).empty()) {
            insere(c.filial, plat::Trim(c.conta));
            alguma = true;
        }
    if (!alguma) insere(filialLogada, contaCampo);
}

// Clears the three tables that hang on the supplier's code. The FORNECE row and the client's
// CODFORNEC are left to the caller.
void ApagaDependentes(plat::db::Connection& con, const std::string& codigo) {
    for (const char* sql : {"delete from COMPFORNECE where CODFORNEC = :P", "delete from FORNECCONTATOS where CODFORNEC = :P",
                            "delete from LINHASFORNEC where CODFORNEC = :P"})
        Executa(con, sql, {{"P", codigo}});
}

// First and last are taken by position, so the list must already be in date order, as
// OrdensDeCompra and NotasDeEntrada return it. An empty list returns the summary with its initial
// values.
TResumoHistorico Resume(const std::vector<TDocumentoHistorico>& documentos) {
    TResumoHistorico r;
    if (documentos.empty()) return r;
    r.vazio = false;
    r.primeiro = documentos.front();
    r.ultimo = documentos.back();
    bool temMaior = false;
    for (const TDocumentoHistorico& d : documentos) {
        // The first comparison is with 0, so a zero or negative document never becomes the
        // largest; if there are no others, maior keeps its initial value. Only a strictly higher
        // value replaces it, so of equals the earliest stays: 100, 250, 250 gives the second
        // document, total 600 and average 200.
        if (d.valor > (temMaior ? r.maior.valor : 0.0)) {
            r.maior = d;
            temMaior = true;
        }
        r.total += d.valor;
        ++r.quantidade;
    }
    if (r.quantidade != 0) r.media = r.total / r.quantidade;
    return r;
}

std::vector<TOrdemCompraHistorico> ListaOrdensDeCompra(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    // Freight, surcharge and discount of the order stand outside the sum and in the GROUP BY, so
    // they count once however many items are joined. Items of 10 x (5 - 1) and 3 x 10 with freight
    // 15 and discount 5 give 80. The left joins keep orders without items, buyer or payment term.
    q.SetSQL(
        "select C.CODEMPRESA, C.NUMEROOC, C.CODCOMPRADOR, B.NOME as COMPRADOR, C.DT_EMISSAO, C.CODPRAZO, "
        "P.DESCRICAO as PRAZO, C.FECHADO, C.AUTORIZADO, "
        "coalesce(sum(I.QUANTIDADE * (coalesce(I.PRECOUNIT, 0) - coalesce(I.DESCONTO, 0))), 0) + "
        "coalesce(C.VALORFRETE, 0) + coalesce(C.VALORACRESCIMO, 0) - coalesce(C.VALORDESCONTO, 0) as VALOR "
        "from OCCABEC C left join OCITENS I on I.CODEMPRESA = C.CODEMPRESA and I.NUMEROOC = C.NUMEROOC "
        "left join COMPRADOR B on B.CODCOMPRADOR = C.CODCOMPRADOR "
        "left join CONDPAG P on P.CODPRAZO = C.CODPRAZO "
        "where C.CODFORNEC = :PCodFornec "
        "group by C.CODEMPRESA, C.NUMEROOC, C.CODCOMPRADOR, B.NOME, C.DT_EMISSAO, C.CODPRAZO, P.DESCRICAO, "
        "C.FECHADO, C.AUTORIZADO, C.VALORFRETE, C.VALORACRESCIMO, C.VALORDESCONTO "
        "order by C.DT_EMISSAO, C.NUMEROOC");
    q.ParamByName("PCodFornec").AsString(codigo);
    std::vector<TOrdemCompraHistorico> r;
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back({Texto(q, "NUMEROOC"), plat::Trim(Texto(q, "CODCOMPRADOR")), plat::Trim(Texto(q, "COMPRADOR")),
                     Data(q, "DT_EMISSAO"), plat::Trim(Texto(q, "CODPRAZO")), plat::Trim(Texto(q, "PRAZO")),
                     plat::Trim(Texto(q, "FECHADO")), plat::Trim(Texto(q, "AUTORIZADO")), Numero(q, "VALOR")});
    return r;
}

std::vector<TDocumentoHistorico> OrdensDeCompra(plat::db::Connection& con, const std::string& codigo) {
    std::vector<TDocumentoHistorico> r;
    for (const auto& o : ListaOrdensDeCompra(con, codigo)) r.push_back({o.data, o.numero, o.valor});
    return r;
}

// Joins the notes of both tables into one list for Resume. The sort columns go by position because
// the halves are a union, and the second is the stored NUMERONF, not the number shown. Each half
// has its own parameter for the same code.
std::vector<TDocumentoHistorico> NotasDeEntrada(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL(
        "select DT_EMISSAO, NUMERONF, case when coalesce(NUMERONFSE, '') <> '' then NUMERONFSE "
        "else NUMERONFORIGINAL end as NUMEROEXIBIDO, TOTALNF from NFENTRC where CODFORNEC = :PCodFornec "
        "union all "
        "select DT_EMISSAO, NUMERONF, NUMERONF as NUMEROEXIBIDO, TOTALNF from NFENTRCMAT where CODFORNEC = :PCodFornec2 "
        "order by 1, 2");
    q.ParamByName("PCodFornec").AsString(codigo);
    q.ParamByName("PCodFornec2").AsString(codigo);
    std::vector<TDocumentoHistorico> r;
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back({Data(q, "DT_EMISSAO"), plat::Trim(Texto(q, "NUMEROEXIBIDO")), Numero(q, "TOTALNF")});
    return r;
}

// Codes 1 to 7 are positions in the list, so "3" gives "Liq. Parcial". Text that is no number
// counts as 0 and, like 0 or 8, comes back trimmed and untranslated.
std::string DescricaoSituacao(const std::string& situacao) {
    static const char* const textos[] = {"Aberto", "Liquidado", "Liq. Parcial", "Cancelado", "Protestado",
                                         "Devolvido", "Creditado"};
    const int i = plat::StrToIntDef(plat::Trim(situacao), 0);
    return i >= 1 && i <= 7 ? textos[i - 1] : plat::Trim(situacao);
}

// The single digit is the index, starting at 0, so the order of the texts must not change; 0 and 9
// share one text. Anything longer, such as "10", and an empty type give the last text below.
std::string DescricaoTipoMovimentoPagar(const std::string& tipo) {
    static const char* const textos[] = {"Devolução",    "Entrada de Documento", "Transferência",
                                         "Protesto",     "Liquidação Total",     "Liquidação Parcial",
                                         "Prorrogação",  "Cancelamento",         "Estorno de Liquidação",
                                         "Devolução"};
    const std::string t = plat::Trim(tipo);
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') return textos[t[0] - '0'];
    return "Indefinido ???";
}

// Credit movements other than zero, for one branch or, with an empty filial, for all. Sorting by
// document first keeps the movements of one document together.
std::vector<TCredito> Creditos(plat::db::Connection& con, const std::string& codigo, const std::string& filial) {
    plat::db::Query q(con);
    std::string sql =
        "select CODEMPRESA, DATA_MOVIMENTO, TIPOREGISTRO, DOCUMENTO, TIPODOCTO, TIPODOCBAIXA, DOCBAIXA, "
        "VALOR_MOVIMENTO from CREDITO_FORNECEDOR where CODFORNEC = :PCODFORNEC and VALOR_MOVIMENTO <> 0";
    // The same test decides on the condition here and on its parameter below; the two must agree,
    // or a parameter is bound that the text doesn't have.
    if (!filial.empty()) sql += " and CODEMPRESA = :PCODEMPRESA";
    q.SetSQL(sql + " order by DOCUMENTO, DATA_MOVIMENTO, TIPOREGISTRO");
    q.ParamByName("PCODFORNEC").AsString(plat::Trim(codigo));
    if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
    std::vector<TCredito> r;
    for (q.Open(); !q.Eof(); q.Next()) {
        TCredito c;
        c.filial = plat::Trim(Texto(q, "CODEMPRESA"));
        c.data = Data(q, "DATA_MOVIMENTO");
        c.tipo = plat::Trim(Texto(q, "TIPOREGISTRO"));
        c.documento = Texto(q, "DOCUMENTO");
        c.tipoDocto = Texto(q, "TIPODOCTO");
        c.tipoDocBaixa = Texto(q, "TIPODOCBAIXA");
        c.docBaixa = Texto(q, "DOCBAIXA");
        const double v = Numero(q, "VALOR_MOVIMENTO");
        // The type puts the value in one column: "C" generated, "M" used. Another type sets
        // neither flag here, so its row is listed but TotalizaCreditos doesn't count it.
        if (c.tipo == "C") c.temGerado = true, c.gerado = v;
        if (c.tipo == "M") c.temAproveitado = true, c.aproveitado = v;
        r.push_back(c);
    }
    return r;
}

// Counts only values whose flag is set. With 300 generated and 120 and 50 used, 130 is available;
// the result is negative when more was used than generated, as in a list limited to one branch can
// happen.
TTotaisCredito TotalizaCreditos(const std::vector<TCredito>& creditos) {
    TTotaisCredito t;
    for (const TCredito& c : creditos) {
        if (c.temGerado) t.gerado += c.gerado;
        if (c.temAproveitado) t.aproveitado += c.aproveitado;
    }
    t.disponivel = t.gerado - t.aproveitado;
    return t;
}

} // namespace cadforne

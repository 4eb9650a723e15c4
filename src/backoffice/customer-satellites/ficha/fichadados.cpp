/*
 * Reads, searches, saves and deletes the records of FICHACADASTRAL and keeps the matching CLIENTE
 * row in step. Most single-record reads go through LeLinha, which turns a record into a
 * TLinhaTabela, and inserts and updates go through Escreve, which keeps only the columns the table
 * has. Grava joins them in one transaction: a new record may first find or create its customer
 * through FCadastraCliente, and a changed one passes its data on through SubmeteAlterCliente.
 * PPegaDadosFicha does the column mapping for both. FCadastraCliente and SubmeteAlterCliente open
 * no transaction themselves and rely on the caller's.
 */
#include "backoffice/customer-satellites/ficha/fichadados.h"

#include <algorithm>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/text/text.h"
#include "backoffice/customers/cadastrocliente.h"

namespace {

// Reduces a formatted document or phone to its digits: "12.345-678" gives "12345678".
std::string Digitos(const plat::Variant& v) { return plat::OnlyDigits(v.AsString()); }

// The query must be standing on a record; LeLinha tests Eof before calling it.
TLinhaTabela LinhaAtual(plat::db::Query& q) {
    TLinhaTabela linha;
    for (int i = 0; i < q.FieldCount(); ++i) linha.Define(q.Fields(i).Name(), q.Fields(i).AsVariant());
    return linha;
}

} // namespace

// Keeps a reference, so the connection must outlive this object.
TFichaCadastralDados::TFichaCadastralDados(plat::db::Connection& conexao) : con_(conexao) {}

// If ParaCad or ParaFat has no row, the fields it feeds keep the defaults of TParametrosFicha. The
// phone mask is the one value not trimmed.
TParametrosFicha TFichaCadastralDados::LeParametros() {
    TParametrosFicha p;
    plat::db::Query q(con_);
    q.SetSQL("Select BloqCgcInvCli, MascaraTelefone, CodClienteEmp From ParaCad");
    q.Open();
    if (!q.Eof()) {
        p.bloqCgcInvCli = plat::Trim(q.FieldByName("BLOQCGCINVCLI").AsString());
        p.mascaraTelefone = q.FieldByName("MASCARATELEFONE").AsString();
        p.codClienteEmp = plat::Trim(q.FieldByName("CODCLIENTEEMP").AsString());
    }
    plat::db::Query f(con_);
    f.SetSQL("Select BloqueiaCpfCgc From ParaFat");
    f.Open();
    if (!f.Eof()) p.bloqueiaCpfCgc = plat::Trim(f.FieldByName("BLOQUEIACPFCGC").AsString());
    return p;
}

// Returns the first record found, or an empty row when there is none, which callers test with
// Vazia(). Every value is bound as text, including codes.
TLinhaTabela TFichaCadastralDados::LeLinha(const std::string& sql,
                                           const std::vector<std::pair<std::string, std::string>>& parametros) {
    plat::db::Query q(con_);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : parametros) q.ParamByName(nome).AsString(valor);
    q.Open();
    if (q.Eof()) return {};
    return LinhaAtual(q);
}

// The document takes precedence: the code is looked at only when cgccpf is empty. A Count without
// grouping always yields one row, so Eof needs no test.
bool TFichaCadastralDados::ExisteFicha(const std::string& cgccpf, const std::string& codCliente) {
    plat::db::Query q(con_);
    if (!cgccpf.empty()) {
        q.SetSQL("Select Count(Codcliente) as Qtde From FICHACADASTRAL WHERE (CGCCPFCLI = :CGCCPF)");
        q.ParamByName("CGCCPF").AsString(cgccpf);
    } else {
        q.SetSQL("Select Count(Codcliente) as Qtde From FICHACADASTRAL WHERE (Codcliente = :COD)");
        q.ParamByName("COD").AsString(codCliente);
    }
    q.Open();
    return q.FieldByName("QTDE").AsInteger() > 0;
}

// Chooses the key as ExisteFicha does, so both answer for the same record. If several match, the
// first one the database delivers is returned, in no set order.
TLinhaTabela TFichaCadastralDados::LeFicha(const std::string& cgccpf, const std::string& codCliente) {
    if (!cgccpf.empty())
        return LeLinha("SELECT * FROM FICHACADASTRAL WHERE (CGCCPFCLI = :CGCCPF)", {{"CGCCPF", cgccpf}});
    return LeLinha("SELECT * FROM FICHACADASTRAL WHERE (CODCLIENTE = :COD)", {{"COD", codCliente}});
}

TLinhaTabela TFichaCadastralDados::LeFichaPorCodigo(const std::string& codCliente) {
    return LeLinha(" SELECT * FROM FICHACADASTRAL     WHERE CODCLIENTE = :PCODCLIENTE ", {{"PCODCLIENTE", codCliente}});
}

std::string TFichaCadastralDados::SqlPesquisaPorNome() {
    return "SELECT * FROM FICHACADASTRAL\rWHERE " + plat::db::NomeMaiusculo("NOMECLI") + " STARTING WITH :NOME";
}

// An empty text lists the whole table. Otherwise the text is a prefix, upper-cased to match the
// column side built by SqlPesquisaPorNome.
void TFichaCadastralDados::PesquisaPorNome(const std::string& texto, plat::RowSet& linhas) {
    plat::db::Query q(con_);
    if (texto.empty()) {
        q.SetSQL("SELECT * FROM FICHACADASTRAL");
    } else {
        q.SetSQL(SqlPesquisaPorNome());
        q.ParamByName("NOME").AsString(plat::AnsiUpperCase(texto));
    }
    linhas.LoadFromQuery(q);
}

// Coalesce matters for records without a customer code: in SQL, NULL <> 'x' is not true, so
// without it a record holding the same document but no code would go unnoticed.
bool TFichaCadastralDados::CpfEmOutraFicha(const std::string& cgccpf, const std::string& codCliente) {
    plat::db::Query q(con_);
    q.SetSQL("Select Cgccpfcli From Fichacadastral Where Cgccpfcli=:PCgccpfcli And "
             "Coalesce(CodCliente, '') <> :PCodCliente ");
    q.ParamByName("PCgccpfcli").AsString(cgccpf);
    q.ParamByName("PCodCliente").AsString(codCliente);
    q.Open();
    return !q.Eof();
}

// Compares CPFDEV with CPFDEV alone, so the same document stored as a customer's CGCCPFCLI does
// not count. Records without a code are handled as in CpfEmOutraFicha.
bool TFichaCadastralDados::CpfDevedorEmOutraFicha(const std::string& cpfDev, const std::string& codCliente) {
    plat::db::Query q(con_);
    q.SetSQL("Select CpfDev From Fichacadastral Where CpfDev = :CPFDEV And Coalesce(CodCliente, '') <> :PCodCliente");
    q.ParamByName("CPFDEV").AsString(cpfDev);
    q.ParamByName("PCodCliente").AsString(codCliente);
    q.Open();
    return !q.Eof();
}

bool TFichaCadastralDados::FExisteCliente(const std::string& codCliente, const std::string& cgccpf) {
    // With neither value there would be no filter left and any customer at all would make the
    // answer true.
    if (plat::Trim(codCliente).empty() && plat::Trim(cgccpf).empty()) return false;
    // The "is not null" condition gives the optional clauses a WHERE to attach to. When both
    // values are given, one customer must match both.
    std::string sql = "Select Cliente.CodCliente From Cliente  Where Cliente.CodCliente is not null  ";
    if (!plat::Trim(codCliente).empty()) sql += " And Cliente.CodCliente = :PCodCliente ";
    if (!plat::Trim(cgccpf).empty()) sql += " And Cliente.CgcCpf = :PCgcCpf         ";
    plat::db::Query q(con_);
    q.SetSQL(sql);
    if (!plat::Trim(codCliente).empty()) q.ParamByName("PCodCliente").AsString(codCliente);
    if (!plat::Trim(cgccpf).empty()) q.ParamByName("PCgcCpf").AsString(cgccpf);
    q.Open();
    return !q.Eof();
}

// The left join keeps customers that have no record in FICHACADASTRAL yet; the three dates taken
// from there are then null.
TLinhaTabela TFichaCadastralDados::ClienteParaImportar(const std::string& cgccpf) {
    return LeLinha("SELECT CLIENTE.*, FICHACADASTRAL.DTEXPDOCCLI, FICHACADASTRAL.DTEXPRGCON, FICHACADASTRAL.DTEXPDOCDEV "
                   "FROM CLIENTE LEFT JOIN FICHACADASTRAL ON (FICHACADASTRAL.CODCLIENTE = CLIENTE.CODCLIENTE) "
                   "WHERE CLIENTE.CGCCPF = :CGCCPF",
                   {{"CGCCPF", cgccpf}});
}

std::vector<std::string> TFichaCadastralDados::Estados() {
    std::vector<std::string> r;
    plat::db::Query q(con_);
    q.SetSQL("SELECT ESTADO FROM ESTADOS ORDER BY ESTADO");
    for (q.Open(); !q.Eof(); q.Next()) r.push_back(plat::Trim(q.Fields(0).AsString()));
    return r;
}

// Normalizes before comparing, so " sp " is looked up as "SP".
bool TFichaCadastralDados::EstadoExiste(const std::string& uf) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT ESTADO FROM ESTADOS WHERE ESTADO = :ESTADO");
    q.ParamByName("ESTADO").AsString(plat::UpperCase(plat::Trim(uf)));
    q.Open();
    return !q.Eof();
}

// Each pair is code then name, sorted by name. An unknown state gives an empty list.
std::vector<std::pair<std::string, std::string>> TFichaCadastralDados::Cidades(const std::string& uf) {
    std::vector<std::pair<std::string, std::string>> r;
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODCIDADE, CIDADE FROM CIDADES WHERE ESTADO = :ESTADO ORDER BY CIDADE");
    q.ParamByName("ESTADO").AsString(plat::UpperCase(plat::Trim(uf)));
    for (q.Open(); !q.Eof(); q.Next()) r.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsString());
    return r;
}

// Reads Firebird's catalogue. It pads names with blanks, hence the TRIM, and stores unquoted names
// in upper case, so tabela must be passed in upper case to match.
std::vector<std::string> TFichaCadastralDados::ColunasDe(const std::string& tabela) {
    std::vector<std::string> r;
    plat::db::Query q(con_);
    q.SetSQL("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T");
    q.ParamByName("T").AsString(tabela);
    for (q.Open(); !q.Eof(); q.Next()) r.push_back(q.Fields(0).AsString());
    return r;
}

namespace {

// Insert or update of the row's columns that the table has; names come from the program and the
// catalogue, values are parameters.
void Escreve(plat::db::Connection& con, const std::string& tabela, const std::vector<std::string>& colunas,
             const TLinhaTabela& linha, const std::string& chave, const plat::Variant& valorChave, bool inserir) {
    // This one list builds the SQL text and drives the binding below, so the statement and its
    // parameters cannot disagree. With CODCLIENTE and NOME an insert reads INSERT INTO CLIENTE
    // (CODCLIENTE, NOME) VALUES (:CODCLIENTE, :NOME).
    std::vector<std::string> usadas;
    for (const auto& [nome, valor] : linha.Colunas()) {
        (void)valor;
        // In an update the key only selects the record in the WHERE and is not rewritten.
        if (nome == chave && !inserir) continue;
        // A column the table lacks is dropped without an error, which lets a row carry extra
        // values. The comparison is case-sensitive.
        if (std::find(colunas.begin(), colunas.end(), nome) != colunas.end()) usadas.push_back(nome);
    }
    std::string sql;
    if (inserir) {
        std::string nomes, valores;
        for (const auto& c : usadas) {
            nomes += (nomes.empty() ? "" : ", ") + c;
            valores += (valores.empty() ? ":" : ", :") + c;
        }
        sql = "INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + valores + ")";
    } else {
        std::string sets;
        for (const auto& c : usadas) sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
        sql = "UPDATE " + tabela + " SET " + sets + " WHERE " + chave + " = :CHAVE__";
    }
    plat::db::Query q(con);
    q.SetSQL(sql);
    for (const auto& c : usadas) {
        plat::Variant v = linha.Valor(c);
        // Empty text is stored as NULL, so queries on these tables have to expect NULL where a
        // field was left blank.
        if (v.IsNull() || (v.Type() == plat::VarType::String && v.AsString().empty())) q.ParamByName(c).Clear();
        else q.ParamByName(c).Value(v);
    }
    // CHAVE__ is not in usadas, so the loop above does not bind it.
    if (!inserir) q.ParamByName("CHAVE__").Value(valorChave);
    const int linhas = q.ExecSQL();
    // An update whose key matches nothing is no error to the database, so the affected count is
    // handed to ExigeRegistro with the table and key for its message.
    if (!inserir)
        plat::db::ExigeRegistro(linhas, false, tabela,
                                chave + " = " + (valorChave.IsNull() ? std::string() : plat::Trim(valorChave.AsString())));
}

} // namespace

// Returns the code of the customer with the same document, or creates one. A record without a
// document skips the lookup and goes straight to creation. criado stays false when an existing
// customer is reused.
std::string TFichaCadastralDados::FCadastraCliente(TLinhaTabela& ficha, const std::string& codClienteEmp,
                                                   bool& criado) {
    criado = false;
    const std::string cpf = Digitos(ficha.Valor("CGCCPFCLI"));
    if (!cpf.empty()) {
        plat::db::Query q(con_);
        q.SetSQL("Select CodCliente From Cliente Where CGCCPF = :CGCCPF");
        q.ParamByName("CGCCPF").AsString(cpf);
        q.Open();
        if (!q.Eof()) return q.FieldByName("CODCLIENTE").AsString();
    }
    TDadosCadastroCliente cadastro(con_);
    std::string codigo;
    // "M" (typed codes) belongs to the registry's own screen; the record numbers like any other.
    if (!cadastro.FGeraCodigoCliente(plat::UpperCase(codClienteEmp) == "S" ? "S" : "", CodEmpresaLogada, codigo))
        throw plat::Exception("O código " + codigo + " já pertence a outro cliente.");
    TLinhaTabela cliente;
    cliente.Define("CODCLIENTE", codigo);
    // Passing true for inclusao also fills the COB and ENT address columns, which later updates
    // leave alone.
    PPegaDadosFicha(cliente, ficha, "", true);
    Escreve(con_, "CLIENTE", ColunasDe("CLIENTE"), cliente, "CODCLIENTE", {}, true);
    // Set after the insert, so a failed one does not report a created customer.
    criado = true;
    return codigo;
}

// Loads a chosen set of columns, and PPegaDadosFicha changes them in memory; the update then
// touches just those and leaves the rest of the customer as it was. Returns false, writing
// nothing, when the code has no customer.
bool TFichaCadastralDados::SubmeteAlterCliente(const TLinhaTabela& ficha, const std::string& cpfCnpjAnterior) {
    TLinhaTabela cliente =
        LeLinha("SELECT CODCLIENTE, NOME, DT_NASCIMENTO, CGCCPF, ENDERECO, NUMERO, BAIRRO, CODCIDADE, ESTADO, CEP, "
                "FONE, CELULAR, PREFIXCELULAR, EMAIL, PESSOA_FJ FROM CLIENTE WHERE CLIENTE.CODCLIENTE = :CODCLIENTE",
                {{"CODCLIENTE", ficha.Texto("CODCLIENTE")}});
    if (cliente.Vazia()) return false;
    PPegaDadosFicha(cliente, ficha, cpfCnpjAnterior, false);
    Escreve(con_, "CLIENTE", ColunasDe("CLIENTE"), cliente, "CODCLIENTE", ficha.Texto("CODCLIENTE"), false);
    return true;
}

// ficha is a copy, so the codes defined here do not reach the caller's row; they come back in
// TGravacaoFicha. Mode "I" inserts, and anything else updates.
TGravacaoFicha TFichaCadastralDados::Grava(TLinhaTabela ficha, const std::string& modo, bool clienteEncontrado,
                                           const std::string& cpfCnpjAnterior, const std::string& codClienteEmp) {
    TGravacaoFicha r;
    IniciaTransacao(con_, 1);
    try {
        // The customer comes first because the record has to be written with its code.
        if (modo == "I" && !clienteEncontrado)
            ficha.Define("CODCLIENTE", FCadastraCliente(ficha, codClienteEmp, r.clienteCriado));
        const auto colunas = ColunasDe("FICHACADASTRAL");
        if (modo == "I") {
            // Drawn here, inside the save: the unique index refuses a number another workstation
            // took meanwhile, and the whole save rolls back.
            plat::db::Query q(con_);
            // With a highest number of 41 this gives 42; on an empty table MAX is NULL, Coalesce
            // makes it 0 and the first number is 1.
            q.SetSQL("SELECT COALESCE(MAX(CODFICHA), 0) + 1 FROM FICHACADASTRAL");
            q.Open();
            r.codFicha = q.Fields(0).AsInteger();
            ficha.Define("CODFICHA", r.codFicha);
            Escreve(con_, "FICHACADASTRAL", colunas, ficha, "CODFICHA", {}, true);
        } else {
            // A record without CODFICHA is updated by its customer code instead, and codFicha is
            // returned as 0.
            const plat::Variant chave = ficha.Valor("CODFICHA");
            r.codFicha = chave.IsNull() ? 0 : chave.AsInteger();
            if (chave.IsNull())
                Escreve(con_, "FICHACADASTRAL", colunas, ficha, "CODCLIENTE", ficha.Valor("CODCLIENTE"), false);
            else
                Escreve(con_, "FICHACADASTRAL", colunas, ficha, "CODFICHA", chave, false);
            // A missing customer does not undo the save: the record is still committed and the
            // flag lets the caller tell the user.
            r.clienteNaoEncontrado = !SubmeteAlterCliente(ficha, cpfCnpjAnterior);
        }
        r.codCliente = ficha.Texto("CODCLIENTE");
        ConfirmaTransacao(con_, 1);
    } catch (...) {
        // Undoes the customer and the record together, then passes the same exception on, so a new
        // customer is not left behind without its record.
        CancelaTransacao(con_, 1);
        throw;
    }
    return r;
}

void TFichaCadastralDados::Exclui(const TLinhaTabela& ficha) {
    IniciaTransacao(con_, 1);
    try {
        plat::db::Query q(con_);
        // Selects the record as Grava does: by CODFICHA when it has one, otherwise by CODCLIENTE.
        const plat::Variant chave = ficha.Valor("CODFICHA");
        if (!chave.IsNull()) {
            q.SetSQL("DELETE FROM FICHACADASTRAL WHERE CODFICHA = :CODFICHA");
            q.ParamByName("CODFICHA").AsInteger(chave.AsInteger());
        } else {
            q.SetSQL("DELETE FROM FICHACADASTRAL WHERE CODCLIENTE = :COD");
            q.ParamByName("COD").AsString(ficha.Texto("CODCLIENTE"));
        }
        // Runs before the commit, so an exception raised here still rolls the delete back.
        plat::db::ExigeRegistro(q.ExecSQL(), true, "FICHACADASTRAL",
                                chave.IsNull() ? "CODCLIENTE = " + ficha.Texto("CODCLIENTE")
                                               : "CODFICHA = " + std::to_string(chave.AsInteger()));
        ConfirmaTransacao(con_, 1);
    } catch (...) {
        CancelaTransacao(con_, 1);
        throw;
    }
}

// Code and document must both match the same record. The left joins keep the record when a city or
// the customer is missing. Since joining text with NULL gives NULL in SQL, an unknown city leaves
// the whole CidadeUF null, even with the state filled in.
TLinhaTabela TFichaCadastralDados::DadosImpressao(const std::string& codCliente, const std::string& cgccpfTexto) {
    return LeLinha(
        "select FichaCadastral.codcliente, FichaCadastral.nomecli, FichaCadastral.datanascimentocli, "
        "FichaCadastral.nomecon, FichaCadastral.datanascimentocon, FichaCadastral.enderecorescli, "
        "FichaCadastral.numerorescli, Cidade1.cidade || ' / ' || FichaCadastral.UFRESCLI as CidadeUF, "
        "FichaCadastral.BairroResCli, FichaCadastral.ceprescli, FichaCadastral.nomemaecli, FichaCadastral.nomepaicli, "
        "FichaCadastral.cgccpfcli, FichaCadastral.rgcli, FichaCadastral.naturalidade, FichaCadastral.nomeemp, "
        "FichaCadastral.enderecoemp, cidade2.cidade || ' / ' || FichaCadastral.ufemp as CidadeUFEmp, "
        "FichaCadastral.cargofuncaocli, FichaCadastral.rendacli, FichaCadastral.RendaCon, "
        "FichaCadastral.outrasrendascli, FichaCadastral.emailcli, Cliente.dt_cadastro, FichaCadastral.telefonecli, "
        "Cliente.inscest, Cliente.homepage, FichaCadastral.observacao, FichaCadastral.nomeref1, "
        "FichaCadastral.telefoneref1, FichaCadastral.nomeref2, FichaCadastral.telefoneref2, "
        "FichaCadastral.REFCOMERCIAL1, FichaCadastral.REFCOMERCIAL2, FichaCadastral.REFCOMERCIAL3, Cliente.dt_valcad, "
        "Cliente.dt_primvenda, Cliente.limitecredito, FichaCadastral.telefoneemp, FichaCadastral.CelularCli "
        "from FichaCadastral "
        "left join cidades Cidade1 on (Cidade1.codcidade = fichacadastral.codcidaderescli) "
        "left join cidades Cidade2 on (Cidade2.codcidade = fichacadastral.codcidadeemp) "
        "left join cliente on (cliente.codcliente = FichaCadastral.codcliente) "
        "where FichaCadastral.CodCliente = :COD and FichaCadastral.cgccpfcli = :CGCCPF",
        {{"COD", codCliente}, {"CGCCPF", cgccpfTexto}});
}

void PPegaDadosFicha(TLinhaTabela& cliente, const TLinhaTabela& ficha, const std::string& cpfCnpjAnterior,
                     bool inclusao) {
    const std::string cpf = Digitos(ficha.Valor("CGCCPFCLI"));
    // Eleven digits make "F"; any other length, including an empty document, makes "J".
    cliente.Define("PESSOA_FJ", cpf.size() == 11 ? "F" : "J");
    // The customer is overwritten only while it still holds the document the record had before the
    // edit. If both held 111 and the record now says 222, the data is copied and the customer
    // becomes 222. If the customer holds 333, it keeps its own data and only PESSOA_FJ is set.
    if (plat::Trim(cliente.Texto("CGCCPF")) == plat::Trim(cpfCnpjAnterior)) {
        cliente.Define("NOME", ficha.Valor("NOMECLI"));
        cliente.Define("DT_NASCIMENTO", ficha.Valor("DATANASCIMENTOCLI"));
        cliente.Define("CGCCPF", cpf);
        cliente.Define("ENDERECO", ficha.Valor("ENDERECORESCLI"));
        cliente.Define("NUMERO", ficha.Valor("NUMERORESCLI"));
        cliente.Define("BAIRRO", ficha.Valor("BAIRRORESCLI"));
        cliente.Define("CODCIDADE", ficha.Valor("CODCIDADERESCLI"));
        cliente.Define("ESTADO", ficha.Valor("UFRESCLI"));
        cliente.Define("CEP", ficha.Valor("CEPRESCLI"));
        cliente.Define("FONE", FormataTelefone(ficha.Texto("TELEFONECLI")));
        const std::string celular = Digitos(ficha.Valor("CELULARCLI"));
        // Eight digits are a number without area code, and PREFIXCELULAR stays as it was. From ten
        // digits on, the first two are the area: "11987654321" gives "11" and "987654321". Other
        // lengths change neither column.
        if (celular.size() == 8) {
            cliente.Define("CELULAR", celular);
        } else if (celular.size() >= 10) {
            cliente.Define("PREFIXCELULAR", celular.substr(0, 2));
            cliente.Define("CELULAR", celular.substr(2));
        }
        cliente.Define("EMAIL", ficha.Valor("EMAILCLI"));
    }
    // Independent of the document test above: a new customer gets the residential address in both
    // extra sets of columns.
    if (inclusao) {
        for (const char* sufixo : {"COB", "ENT"}) {
            const std::string s = sufixo;
            cliente.Define("ENDERECO" + s, ficha.Valor("ENDERECORESCLI"));
            cliente.Define("BAIRRO" + s, ficha.Valor("BAIRRORESCLI"));
            cliente.Define("CODCIDADE" + s, ficha.Valor("CODCIDADERESCLI"));
            cliente.Define("ESTADO" + s, ficha.Valor("UFRESCLI"));
            cliente.Define("CEP" + s, ficha.Valor("CEPRESCLI"));
        }
    }
}

// Turns a day/month/year text into digits without separators, dropping a time after the year:
// "5/3/2024 10:20" gives "05032024". With fewer than two slashes the result is empty. The parts
// are not checked to be a real date.
std::string FretornaData(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    const auto p1 = t.find('/');
    const auto p2 = p1 == std::string::npos ? std::string::npos : t.find('/', p1 + 1);
    if (p2 == std::string::npos) return {};
    std::string dia = t.substr(0, p1), mes = t.substr(p1 + 1, p2 - p1 - 1), ano = t.substr(p2 + 1);
    const auto esp = ano.find(' ');
    if (esp != std::string::npos) ano = ano.substr(0, esp);
    return plat::PadLeft(dia, 2, '0') + plat::PadLeft(mes, 2, '0') + plat::RightStr(ano, 4);
}

// Keeps the last two characters of a prefix of two to four: "11", "011" and "0411" all give "11".
// Any other length gives an empty text.
std::string AreaDoPrefixoCelular(const std::string& prefixo) {
    const std::string p = plat::Trim(prefixo);
    if (p.size() == 2) return p;
    if (p.size() == 3) return p.substr(1, 2);
    if (p.size() == 4) return p.substr(2, 2);
    return {};
}

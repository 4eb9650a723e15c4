/*
 * Answers small questions about cities through queries on the caller's connection, and loads a
 * municipality list from an .xls workbook into the Cidades and municipios tables. The lookup
 * functions keep nothing between calls and neither start nor commit a transaction, so that remains
 * the caller's business. The import does manage its own: PImportaMunicipios checks the path and
 * reads the workbook, then ImportaPlanilha walks the rows, turns state rows into letters through
 * SiglaIbge and commits in batches. Because of those batches, an import that stops halfway keeps
 * the rows already committed.
 */
#include "backoffice/registration/cidades.h"

#include <map>

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registration/planilhaxls.h"

namespace cidades {

// Just the first row found for the branch is looked at, and a branch without a row counts as
// false. Both columns are trimmed, so padding around the stored digit does not spoil the
// comparison.
bool FUsaCodigoSiafi(plat::db::Connection& conexao, const std::string& codEmpresa) {
    plat::db::Query q(conexao);
    q.SetSQL("Select TipoAmbiente, Prefeitura   From ParaNFSe                  Where CodEmpresa = :PCodEmpresa");
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return false;
    const std::string tipo = plat::Trim(q.FieldByName("TIPOAMBIENTE").AsString());
    const std::string pref = plat::Trim(q.FieldByName("PREFEITURA").AsString());
    return (tipo == "1" || tipo == "2") && pref == "3";
}

std::string FNomeCidade(plat::db::Connection& conexao, const std::string& codCidade) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CIDADES.CIDADE             FROM CIDADES                      WHERE CIDADES.CODCIDADE = :CODCID ");
    q.ParamByName("CODCID").AsString(codCidade);
    q.Open();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

// The link to the postal codes is the city's name plus its state, not its code. Renaming a city
// therefore has to be followed by PAtualizaCep, or this lookup stops finding its postal codes.
bool FCidadeNoCep(plat::db::Connection& conexao, const std::string& cidade, const std::string& uf) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 CEP.CEP FROM CEP WHERE CEP.CIDADE = :CIDADE AND CEP.UF = :UF");
    q.ParamByName("CIDADE").AsString(cidade);
    q.ParamByName("UF").AsString(uf);
    q.Open();
    return !q.Eof();
}

void PAtualizaCep(plat::db::Connection& conexao, const std::string& antigo, const std::string& novo,
                  const std::string& uf) {
    plat::db::Query q(conexao);
    q.SetSQL("UPDATE CEP SET CIDADE = :NOVO WHERE CIDADE = :ANTIGO AND UF = :UF");
    q.ParamByName("NOVO").AsString(novo);
    q.ParamByName("ANTIGO").AsString(antigo);
    q.ParamByName("UF").AsString(uf);
    q.ExecSQL();
}

// A non-empty result means the city is in use. Customers are probed on three columns (main,
// billing and delivery city), the other registers on CodCidade alone. A city used by a customer
// and by a branch gives "cliente(s),filiais".
std::string FCidadeLiberada(plat::db::Connection& conexao, const std::string& codCidade) {
    std::vector<std::string> achados;
    {
        plat::db::Query q(conexao);
        q.SetSQL("Select First 1 CodCliente From Cliente    Where CodCidade  = :Cidade        Or CodCidadeCob = :Cidade"
                 "        Or CodCidadeEnt = :Cidade      ");
        q.ParamByName("Cidade").AsString(codCidade);
        q.Open();
        if (!q.Eof()) achados.emplace_back("cliente(s)");
    }
    for (auto [tabela, rotulo] : {std::pair{"FORNECE", "fornecedor(es)"}, std::pair{"FILIAIS", "filiais"},
                                  std::pair{"VENDEND", "vendedor(es)"}, std::pair{"TRANSPT", "transportadora(s)"}}) {
        plat::db::Query q(conexao);
        // A table name cannot be a bound parameter, so it is joined into the text. It comes from
        // the literal list above, while the city code stays bound.
        q.SetSQL(std::string("Select first 1 CodCidade From ") + tabela + " Where CodCidade  = :Cidade      ");
        q.ParamByName("Cidade").AsString(codCidade);
        q.Open();
        if (!q.Eof()) achados.emplace_back(rotulo);
    }
    std::string t;
    for (const auto& a : achados) t += (t.empty() ? "" : ",") + a;
    return t;
}

std::string ProximoCodigo(plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    q.SetSQL("Select Max(CodCidade) As CodCidade From Cidades");
    q.Open();
    // Max over an empty table still returns one row, holding NULL, so testing Eof alone would not
    // be enough.
    if (q.Eof() || q.Fields(0).IsNull() || plat::Trim(q.Fields(0).AsString()).empty()) return "00001";
    // The code is stored as text and goes through a number to be incremented: "00041" becomes 41,
    // then 42, then "00042".
    return FormataNumero(5, 0, std::stod(plat::Trim(q.Fields(0).AsString())) + 1);
}

bool EstadoCadastrado(plat::db::Connection& conexao, const std::string& uf) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT ESTADO FROM ESTADOS WHERE ESTADO = :UF");
    q.ParamByName("UF").AsString(uf);
    q.Open();
    return !q.Eof();
}

// All rows with the name and state are walked, because the city being edited may be one of them.
// With codCidade "00010" and rows "00010" and "00025", the first is passed over and the second
// returns true. With an empty codCidade the first row found is already a duplicate.
bool CidadeDuplicada(plat::db::Connection& conexao, const std::string& cidade, const std::string& uf,
                     const std::string& codCidade) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CODCIDADE FROM CIDADES WHERE CIDADE = :CIDADE AND ESTADO = :UF");
    q.ParamByName("CIDADE").AsString(cidade);
    q.ParamByName("UF").AsString(uf);
    for (q.Open(); !q.Eof(); q.Next())
        if (codCidade.empty() || q.Fields(0).AsString() != codCidade) return true;
    return false;
}

// Closes the query, replaces its statement and binds the filters, but leaves opening it to the
// caller.
void PreparaPesquisaMunicipio(plat::db::Query& q, const std::string& codigo, const std::string& cidade,
                              const std::string& estado) {
    // The condition 1 = 1 gives the statement a Where in every case, so each filter can be added
    // with a plain And, whichever ones are present.
    std::string sql = " Select Municipios.CodMunicipio,         Municipios.Cidade,            Municipios.Estado      "
                      "From Municipios               Where  1 = 1                 ";
    const std::string c = plat::Trim(codigo), n = plat::Trim(cidade), e = plat::Trim(estado);
    // Each filter is a bound prefix (the parameter holds the text and "%").
    if (!c.empty()) sql += " And  Upper(Municipios.CodMunicipio) Like :PCODIGO";
    if (!n.empty()) sql += " And  Upper(Municipios.Cidade) Like :PCIDADE";
    if (!e.empty()) sql += " And  Upper(Municipios.Estado) Like :PESTADO";
    sql += " Order by Municipios.Cidade, Municipios.Estado ";
    q.Close();
    q.SetSQL(sql);
    // These tests must mirror the ones that built the statement, since a parameter exists there
    // only when its filter was added.
    if (!c.empty()) q.ParamByName("PCODIGO").AsString(c + "%");
    if (!n.empty()) q.ParamByName("PCIDADE").AsString(n + "%");
    if (!e.empty()) q.ParamByName("PESTADO").AsString(e + "%");
}

std::string SiglaIbge(const std::string& codigo) {
    static const std::map<int, const char*> ufs = {
        {11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"}, {21, "MA"}, {22, "PI"},
        {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"}, {28, "SE"}, {29, "BA"}, {31, "MG"}, {32, "ES"},
        {33, "RJ"}, {35, "SP"}, {41, "PR"}, {42, "SC"}, {43, "RS"}, {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"}};
    // Text that is not a number becomes -1, which is not in the table, so it ends as "" just like
    // an unknown code.
    const int n = plat::StrToIntDef(plat::Trim(codigo), -1);
    auto it = ufs.find(n);
    return it == ufs.end() ? std::string() : it->second;
}

TResultadoImportacao PImportaMunicipios(plat::db::Connection& conexao, const std::string& caminho,
                                        const TImportacao& opcoes) {
    // This is a first filter on the name alone and accepts ".xls" anywhere in the path. An .xlsx
    // file passes it and is then refused by the reader's signature check, which ends in the catch
    // below.
    if (caminho.find(".xls") == std::string::npos) {
        plat::ShowMessage(plat::MsgKind::Error, "O caminho informado não contém um arquivo válido.");
        return TResultadoImportacao::CaminhoInvalido;
    }
    try {
        const TPlanilhaXls planilha = TPlanilhaXls::DeArquivo(caminho);
        return ImportaPlanilha(conexao, planilha, opcoes);
    } catch (const std::exception& e) {
        // Errors in the rows are caught inside ImportaPlanilha with their own row number. What
        // arrives here happened before its row loop, such as a file that cannot be opened or
        // decoded, hence the fixed 0.
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro na importação de dados.\r Linha: 0  ") + e.what());
        return TResultadoImportacao::Erro;
    }
}

TResultadoImportacao ImportaPlanilha(plat::db::Connection& conexao, const TPlanilhaXls& planilha,
                                     const TImportacao& opcoes) {
    auto status = [&](const std::string& t) {
        if (opcoes.status) opcoes.status(t);
    };
    // The three headings identify the layout before anything is written. Column C is checked here
    // but its values are not read by the import.
    if (planilha.Celula("A1") != "CoMunicipio" || planilha.Celula("B1") != "NoMunicipio" ||
        planilha.Celula("C1") != "CoCep") {
        plat::ShowMessage(plat::MsgKind::Warning, "O cabeçalho do arquivo não coincide com o formato padrão.");
        return TResultadoImportacao::CabecalhoInvalido;
    }
    status("Aguarde... Iniciando Importação!");
    // Finds the first row with an empty column A, as the total for the progress callback. With
    // rows 2 to 10 filled it ends at 11, so the callback sees (2, 11) up to (10, 11).
    int maximo = 2;
    while (!planilha.Celula("A" + std::to_string(maximo)).empty()) ++maximo;
    const int id = opcoes.idTransacao;
    // Called again after each intermediate Commit, so the statements that follow have an open
    // transaction. It does nothing when one is already active.
    auto inicia = [&] {
        if (!conexao.InTransaction(id)) conexao.StartTransaction(id);
    };
    inicia();
    status("Importando Registros ...");
    // Declared outside the try so the catch can report the row being processed.
    int n = 2;
    try {
        plat::db::Query busca(conexao), apaga(conexao), cidade(conexao), municipio(conexao), maxCod(conexao);
        busca.SetSQL(" select municipios.codmunicipio,         municipios.cidade,               municipios.estado"
                     "         from municipios                  Where  municipios.cidade = :PCIDADE"
                     " And  Municipios.estado = :PESTADO Order by municipios.cidade, municipios.estado ");
        apaga.SetSQL(" delete from municipios    where municipios.codmunicipio = :PCODMUNICIPIO");
        cidade.SetSQL(" Insert Into Cidades ( CodCidade, Cidade, Estado, CodMunicipio )\n"
                      " values  ( :pCodCidade, :pCidade, :pEstado, :pCodMunicipio     )");
        municipio.SetSQL(" Insert Into municipios ( municipios.codmunicipio,                           "
                         "municipios.cidade,                                 municipios.estado )       "
                         "values  ( :pCodMunicipio,                                    :pCidade,"
                         "                                          :pEstado )                              ");
        // The next city code is read once; each imported city takes the following one.
        maxCod.SetSQL(" Select Max(Cidades.codcidade + 1)Total from cidades ");
        maxCod.Open();
        long long proximo = maxCod.Eof() || maxCod.Fields(0).IsNull() ? 0 : static_cast<long long>(maxCod.Fields(0).AsFloat());
        maxCod.Close();
        // An empty table gives NULL, read as 0 and raised to 1 here, so the first city gets
        // "00001" as in ProximoCodigo.
        if (proximo <= 0) proximo = 1;
        std::string estado;
        for (;; ++n) {
            const std::string a = planilha.Celula("A" + std::to_string(n));
            // The first empty code cell ends the import, even if there are filled rows below it.
            if (a.empty()) break;
            if (opcoes.progresso) opcoes.progresso(n, maximo);
            // The name is cut to 30 before the lookup as well as before the inserts, so importing
            // the list again finds a long name in its shortened form.
            const std::string nome = planilha.Celula("B" + std::to_string(n)).substr(0, 30);
            // Ends a batch at rows 500, 1000 and so on. The commit comes before the row is
            // handled, so row 500 itself belongs to the next batch. The current state is a local
            // variable and carries over.
            if (n % 500 == 0) {
                conexao.Commit(id);
                inicia();
            }
            // A two-character code is a state row. Its letters apply to the municipalities below
            // it until the next state row, so the order of the sheet matters.
            if (a.size() == 2) {
                estado = SiglaIbge(a);
                continue;
            }
            if (a.size() == 7) {
                bool achou = false, mesmo = false;
                std::string antigo;
                // Without a name or a state there is nothing to search by, and the row goes on as
                // not found.
                if (!nome.empty() && !estado.empty()) {
                    busca.Close();
                    busca.ParamByName("PCIDADE").AsString(nome);
                    busca.ParamByName("PESTADO").AsString(estado);
                    busca.Open();
                    if (!busca.Eof()) {
                        achou = true;
                        antigo = plat::Trim(busca.Fields(0).AsString());
                        mesmo = antigo == a;
                    }
                    busca.Close();
                }
                // The same name, state and code are already stored, so nothing is written and no
                // city code is used up.
                if (achou && mesmo) {
                    status(a + " - " + nome);
                    continue;
                }
                // The name exists under another code. The old municipality is deleted and that
                // delete is committed at once, so a later Rollback does not bring it back.
                if (achou) {
                    apaga.ParamByName("PCODMUNICIPIO").AsString(antigo);
                    apaga.ExecSQL();
                    conexao.Commit(id);
                    inicia();
                }
                // The counter moves on only for rows that are inserted, which leaves no gaps for
                // state rows or skipped ones.
                cidade.ParamByName("pCodCidade").AsString(FormataNumero(5, 0, static_cast<double>(proximo++)));
                cidade.ParamByName("pCidade").AsString(nome);
                cidade.ParamByName("pEstado").AsString(estado);
                cidade.ParamByName("pCodMunicipio").AsString(a);
                cidade.ExecSQL();
                municipio.ParamByName("pCodMunicipio").AsString(a);
                municipio.ParamByName("pCidade").AsString(nome);
                municipio.ParamByName("pEstado").AsString(estado);
                municipio.ExecSQL();
                status(a + " - " + nome);
                continue;
            }
            const std::string pergunta = "Erro na importação do código " + a + ".\rEste registro não será importado "
                                         "porque o padrão São \r7 Dígitos Para O Código Do Município.\rVocê Deseja Continuar?";
            // Answering yes skips this row and goes on with the next. Answering no undoes the
            // current batch only. The message service asks when the screen gave no dialog of its
            // own.
            if (!(opcoes.confirma ? opcoes.confirma(pergunta) : plat::Confirm(pergunta))) {
                conexao.Rollback(id);
                return TResultadoImportacao::Interrompida;
            }
        }
        conexao.Commit(id);
        return TResultadoImportacao::Concluida;
    } catch (const std::exception& e) {
        // The rollback comes before the message, so the transaction is not left open while the
        // message is shown.
        conexao.Rollback(id);
        plat::ShowMessage(plat::MsgKind::Error,
                          "Erro na importação de dados.\r Linha: " + std::to_string(n) + "  " + e.what());
        return TResultadoImportacao::Erro;
    }
}

} // namespace cidades

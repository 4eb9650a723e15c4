/*
 * Holds the rules the registry screens share: placing child windows, checking e-mails and
 * characters unfit for XML, probing whether a code is in use, and building SQL text from a row.
 * The probes and builders bind values as parameters and concatenate only table and column names.
 * Apart from one global flag the functions share no state, and they work on the connection or row
 * passed to them.
 */
#include "backoffice/registries/registros.h"

#include <stdexcept>
#include <typeinfo>

#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "backoffice/customers/regrasemail.h"
#include "backoffice/customers/rotinascadastro.h"

bool FornecedorBuscaPorCgcCpf = false;

namespace registros {

TPosicao PosicaoFilha(int clienteLarg, int clienteAlt, int barraLarg, int barraAlt, int painelAlt, int larg,
                      int alt) {
    // C++ division truncates toward zero, as the original's div does.
    TPosicao p;
    p.left = (clienteLarg - barraLarg) / 2 - (larg - barraLarg) / 2;
    // With a 1000x700 client area, a 100x20 bar, a 40-high panel and a 400x400 window, left is 450
    // - 150 = 300 and top is 340 - 190 - 30 = 120. Nothing is clamped: a window 1200 wide gets
    // left = 450 - 550 = -100.
    p.top = (clienteAlt - barraAlt) / 2 - (alt - barraAlt) / 2 - (barraAlt + painelAlt) / 2;
    return p;
}

// A blank field is acceptable because e-mail is optional here. Only the first 255 bytes are
// judged, so whatever follows them does not affect the answer.
bool FEmailValido(const std::string& entrada) {
    const std::string t = entrada.substr(0, 255);
    return t.empty() || RegrasEmailValidas(t);
}

// Each offending character is listed once, in order of first appearance: a<b>c<d gives "<>".
std::string CaracteresInvalidosXml(const std::string& texto) {
    std::string achados;
    for (char c : texto)
        if ((c == '\t' || c == '\v' || c == '"' || c == '\'' || c == '<' || c == '>') &&
            achados.find(c) == std::string::npos)
            achados += c;
    return achados;
}

std::string MensagemCaracteresInvalidosXml(const std::string& texto, const std::string& legenda) {
    const std::string achados = CaracteresInvalidosXml(texto);
    if (achados.empty()) return {};
    std::string lista;
    for (char c : achados) lista += (lista.empty() ? "" : ", ") + std::string("\"") + c + "\"";
    // The length tells singular from plural: one quoted character takes 3 positions, while two
    // take 3 + 2 + 3 = 8 with the separator.
    if (lista.size() < 5)
        return "No campo \"" + legenda + "\" o caractere " + lista +
               " é considerado inválido para a geração de arquivos\rXML, como a NF-e e a integração OFF-Line, "
               "por isso deve ser removido. ";
    return "No campo \"" + legenda + "\" os caracteres " + lista +
           " são considerados inválidos para a geração de arquivos \rXML, como a NF-e e a integração OFF-Line, "
           "por isso devem ser removidos.";
}

const char* const kMensagemCaractereProibido =
    "O caractere digitado não pode ser inserido neste campo, pois ele é considerado \rinválido para a geração "
    "de arquivos XML, como a NF-e e a integração OFF-Line. ";

// Narrower than CaracteresInvalidosXml: tab and vertical tab pass here but are reported there.
bool CaractereProibido(char c) { return c == '"' || c == '\'' || c == '<' || c == '>'; }

namespace {
// parametro must be the name written after the colon in sql. Only the presence of a first row
// matters, so the selected column is never read.
bool TemLinha(plat::db::Connection& conexao, const std::string& sql, const std::string& parametro,
              const std::string& valor) {
    plat::db::Query q(conexao);
    q.SetSQL(sql);
    q.ParamByName(parametro).AsString(valor);
    q.Open();
    return !q.Eof();
}
} // namespace

bool TransportadoraEmClientes(plat::db::Connection& conexao, const std::string& codigo) {
    return TemLinha(conexao, "SELECT FIRST 1 CODCLIENTE FROM CLIENTE WHERE CODTRANSPT = :PCODTRANSPT", "PCODTRANSPT",
                    codigo);
}

// The code goes through StrZero with 4 before it is compared, while TransportadoraEmClientes binds
// it as received. The search ends at the first table with a match, so the remaining ones are not
// queried.
bool TransportadoraComMovimentacao(plat::db::Connection& conexao, const std::string& codigo) {
    const std::string cod = StrZero(codigo, 4);
    try {
        for (const char* t : {"PEDIDOC", "NFENTRC", "NFSAIDC", "ORCCABE", "NFENTRCMAT"}) {
            plat::db::Query q(conexao);
            // A table name cannot be a bound parameter, so it is concatenated; it comes from the
            // fixed list above and never from input.
            const std::string tabela = t;
            // The code is a bound parameter, not text in the statement.
            q.SetSQL("Select Count(" + tabela + ".Codtranspt) Contador From " + tabela + " Where " + tabela +
                     ".Codtranspt = :PCODTRANSPT");
            q.ParamByName("PCODTRANSPT").AsString(cod);
            q.Open();
            if (!q.Eof() && q.FieldByName("CONTADOR").AsInteger() > 0) return true;
        }
    } catch (const std::exception& e) {
        // Because e is caught by reference, typeid gives the type actually thrown, which would
        // otherwise be lost in the new runtime_error. The text of name() depends on the compiler.
        throw std::runtime_error("Houve um problema ao verificar se existe alguma movimentação com a transportadora \"" +
                                 cod + "\".\r" + e.what() + "\r" + typeid(e).name());
    }
    return false;
}

bool OperadoraEmUso(plat::db::Connection& conexao, const std::string& codigo) {
    return TemLinha(conexao,
                    "SELECT CLIENTE.CODCLIENTE           FROM   CLIENTE                      WHERE  CLIENTE.CODOPCEL = "
                    ":CODOPCEL ",
                    "CODOPCEL", codigo);
}

bool FabricanteEmUso(plat::db::Connection& conexao, const std::string& codigo) {
    return TemLinha(conexao, "SELECT PRODUTO.CODPROD FROM PRODUTO WHERE PRODUTO.CODFABRIC = :CODFABRIC", "CODFABRIC",
                    codigo);
}

// Returns "" when no supplier matches. The document is compared as text, so punctuation has to
// agree with what is stored.
std::string FornecedorPorCgcCpf(plat::db::Connection& conexao, const std::string& cgccpf) {
    plat::db::Query q(conexao);
    q.SetSQL("select codfornec from fornece where fornece.cgccpf = :cgccpf");
    q.ParamByName("cgccpf").AsString(cgccpf);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
}

// The alias is passed twice, as the first and the fifth argument of GeraMvIntegDataSet;
// GeraMvIntegTable does the same with its table name.
void GeraMvIntegQuery(const std::string& alias, const std::string& chave, const std::string& acao,
                      const TLinhaTabela& registro, plat::db::Connection& conexao) {
    GeraMvIntegDataSet(alias, chave, acao, registro, alias, conexao);
}

void GeraMvIntegTable(const std::string& tabela, const std::string& chave, const std::string& acao,
                      const TLinhaTabela& registro, plat::db::Connection& conexao) {
    GeraMvIntegDataSet(tabela, chave, acao, registro, tabela, conexao);
}

// Parameters take the names of their columns, so the caller binds by column name: A and B in table
// T give "Insert Into T (A, B) Values (:A, :B)". The row needs at least one column.
std::string SqlInsercao(const std::string& tabela, const TLinhaTabela& linha) {
    std::string colunas, valores;
    for (const auto& [c, v] : linha.Colunas()) {
        colunas += (colunas.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? ":" : ", :") + c;
    }
    return "Insert Into " + tabela + " (" + colunas + ") Values (" + valores + ")";
}

// The key is left out of the Set list and appears only in the Where, so its parameter must be
// bound as well, even if linha lacks it. The row needs some column besides the key, or the Set
// list would be empty. Key K with columns K and A gives "Update T Set A = :A Where K = :K".
std::string SqlAlteracao(const std::string& tabela, const TLinhaTabela& linha, const std::string& chave) {
    std::string sets;
    for (const auto& [c, v] : linha.Colunas())
        if (c != chave) sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
    return "Update " + tabela + " Set " + sets + " Where " + chave + " = :" + chave;
}

} // namespace registros

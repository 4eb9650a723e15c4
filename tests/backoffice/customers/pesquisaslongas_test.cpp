// Every search served by an index, by name or by an exact value (customers, the customer list,
// products, suppliers, manufacturers, salespeople, label layouts), given a text far longer than
// its column (a paste, a scanned page): it finds nothing and never ends in the engine's words, on
// the embedded engine and through a server as the shop's user; then what fits is still found.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/customers/cadastrocliente.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/lookups/pesqfornecesql.h"
#include "backoffice/sales-force/vendedores.h"
#include "platform/db/db.h"
#include "search-print/search/pesqclientesql.h"
#include "search-print/search/pesqprodutosql.h"
#include "support/servidorfb.h"
#include "support/testdb.h"

namespace {

using plat::db::Connection;
using plat::db::Query;

// Each stored name, code and address as wide as its column, all of "A": a text cut back to the
// column would find it.
void Semeia(Connection& c) {
    // The number in each name is its length. The 18 of CGCCPF and the 100 of EMAIL are repeated in
    // TextosLongos, so a change of either width has to be made in both places.
    const std::string a8(8, 'A'), a18(18, 'A'), a30(30, 'A'), a40(40, 'A'), a50(50, 'A'), a60(60, 'A'),
        a100(100, 'A'), a15(15, 'A');
    // One row per table, so a search that works counts exactly 1. No phone and no product is
    // stored, which is why those searches have a null achado.
    for (const std::string& sql : {
             "INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, CGCCPF, EMAIL, ATIVO) VALUES ('" + a8 + "', '" + a60 +
                 "', '" + a60 + "', '" + a18 + "', '" + a100 + "', 'S')",
             "INSERT INTO FORNECE (CODFORNEC, NOME, NOMEFANTASIA, CGCCPF, ATIVO) VALUES ('AAAAAA', '" + a50 + "', '" + a40 +
                 "', '" + a18 + "', 'S')",
             "INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('AAAAA', '" + a30 + "')",
             "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('AAAAAA', '" + a60 + "')",
             "INSERT INTO CONFIGETIQUETA (CODETIQ, NOME, TABELA) VALUES ('AAA', '" + a15 + "', 'P')",
         })
        c.ExecuteDirect(sql);
}

// Takes any value with a sql text and a parametros list of name and value pairs, so the results of
// the different search builders run through the same code. The typed text reaches the engine as a
// bound parameter wherever the builder put it in that list.
template <class Sql>
int ContaAchados(Connection& c, const Sql& s) {
    Query q(c);
    q.SetSQL(s.sql);
    for (const auto& [nome, valor] : s.parametros) q.ParamByName(nome).AsString(valor);
    int n = 0;
    // Walks to the end instead of stopping at the first row, so an error raised while fetching
    // surfaces too, and a search returning too many rows shows its real count.
    for (q.Open(); !q.Eof(); q.Next()) ++n;
    return n;
}

// One search under test: its label for failure messages, the way to run it and the short text that
// proves it still finds its row.
struct PesquisaLonga {
    const char* nome;
    std::function<int(Connection&, const std::string&)> conta;  // rows found for a typed text
    const char* achado;  // a text that finds the stored row; nothing where no row is stored for it
};

// The number tipo picks the search as the table in Pesquisas labels it: 0 name, 1 containing, 2
// e-mail, 3 trade name, 4 CPF/CNPJ, 5 phone.
int ListaClientes(Connection& c, int tipo, const std::string& texto) {
    const TFiltroListaClientes f = MontaFiltroListaClientes(tipo, texto);
    // MontaFiltroListaClientes gives only the filter that follows the table name, so this local
    // type joins it to a SELECT and has the two members ContaAchados reads.
    struct {
        std::string sql;
        std::vector<std::pair<std::string, std::string>> parametros;
    } s{"SELECT CODCLIENTE FROM CLIENTE " + f.filtro, f.parametros};
    return ContaAchados(c, s);
}

// Used with modes 0, 5 and 6, one for each description. The company and the date are fixed input
// for the builder; only the text varies between calls.
int Produtos(Connection& c, int modo, const std::string& texto) {
    TEntradaPesquisaProduto e;
    e.codEmpresa = "01";
    e.dataTrabalho = "13/12/2026";
    e.procuraPor = modo;
    e.texto = texto;
    return ContaAchados(c, MontaSqlPesquisaProduto(e, LeCamposProduto(c)));
}

// Built once and shared by both tests. The lambdas capture nothing and receive the connection on
// each call, so the table never holds on to the database of a test that has ended.
const std::vector<PesquisaLonga>& Pesquisas() {
    static const std::vector<PesquisaLonga> todas = {
        {"cliente por nome", [](Connection& c, const std::string& t) {
             return ContaAchados(c, MontaSqlPesquisaCliente(MontaConsultaCliente({}).baseSql, 0, t, false)); }, "AAA"},
        {"cliente por fantasia", [](Connection& c, const std::string& t) {
             return ContaAchados(c, MontaSqlPesquisaCliente(MontaConsultaCliente({}).baseSql, 1, t, false)); }, "aaa"},
        {"cliente por CPF/CNPJ", [](Connection& c, const std::string& t) {
             return ContaAchados(c, MontaSqlPesquisaCliente(MontaConsultaCliente({}).baseSql, 2, t, false)); },
         "AAAAAAAAAAAAAAAAAA"},
        {"cliente por telefone", [](Connection& c, const std::string& t) {
             return ContaAchados(c, MontaSqlPesquisaCliente(MontaConsultaCliente({}).baseSql, 3, t, false)); }, nullptr},
        {"lista de clientes por nome", [](Connection& c, const std::string& t) { return ListaClientes(c, 0, t); }, "aa"},
        {"lista de clientes contendo", [](Connection& c, const std::string& t) { return ListaClientes(c, 1, t); }, "AA"},
        {"lista de clientes por e-mail", [](Connection& c, const std::string& t) { return ListaClientes(c, 2, t); },
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"lista de clientes por fantasia", [](Connection& c, const std::string& t) { return ListaClientes(c, 3, t); }, "A"},
        {"lista de clientes por CPF/CNPJ", [](Connection& c, const std::string& t) { return ListaClientes(c, 4, t); }, "AA"},
        {"lista de clientes por telefone", [](Connection& c, const std::string& t) { return ListaClientes(c, 5, t); },
         nullptr},
        {"produto por descrição", [](Connection& c, const std::string& t) { return Produtos(c, 0, t); }, nullptr},
        {"produto por descrição 2", [](Connection& c, const std::string& t) { return Produtos(c, 5, t); }, nullptr},
        {"produto por descrição 3", [](Connection& c, const std::string& t) { return Produtos(c, 6, t); }, nullptr},
        {"fornecedor por nome", [](Connection& c, const std::string& t) {
             return ContaAchados(c, MontaSqlPesqFornece(MontaConsultaFornece(std::nullopt).baseSql, TTipoPesqFornece::Nome, false, t)); },
         "AA"},
        {"fornecedor por fantasia", [](Connection& c, const std::string& t) {
             return ContaAchados(c, MontaSqlPesqFornece(MontaConsultaFornece(std::nullopt).baseSql, TTipoPesqFornece::NomeFantasia,
                                                 false, t)); }, "aA"},
        {"fornecedor por nome contendo", [](Connection& c, const std::string& t) {
             return ContaAchados(c, MontaSqlPesqFornece(MontaConsultaFornece(std::nullopt).baseSql, TTipoPesqFornece::Nome, true, t)); },
         "AA"},
        {"fornecedor por CPF/CNPJ", [](Connection& c, const std::string& t) {
             return ContaAchados(c, MontaSqlPesqFornece(MontaConsultaFornece(std::nullopt).baseSql, TTipoPesqFornece::CpfCnpj, false,
                                                 t)); }, "AAA"},
        {"fabricante", [](Connection& c, const std::string& t) { return ContaAchados(c, MontaSqlPesqFabricante(t)); }, "AAAA"},
        {"vendedor", [](Connection& c, const std::string& t) { return ContaAchados(c, vendedores::SqlPesquisa(0, false, false, t)); }, "AAA"},
        {"etiqueta", [](Connection& c, const std::string& t) {
             // This search runs its own query and returns the rows, so their number is taken
             // directly. The "P" has to match the TABELA value Semeia stores, or "AA" would find
             // nothing.
             return static_cast<int>(etiquetas::PesquisaEtiquetas(c, "P", t).size()); }, "AA"},
    };
    return todas;
}

// Texts past every column: of "A" only, and a stored value (a CPF/CNPJ, an e-mail) followed by
// blanks up to one last other letter.
std::vector<std::string> TextosLongos() {
    // Returns nine texts, three for each of the three lengths.
    std::vector<std::string> r;
    for (std::size_t n : {std::size_t{2048}, std::size_t{5000}, std::size_t{40000}}) {
        r.emplace_back(n, 'A');
        // With n = 2048 and guardado = 18 the text is 18 "A", 2029 blanks and "Z", 2048 characters
        // in all. Cut back to 18 it would equal the stored CPF/CNPJ, and only the last letter
        // tells it from that value padded with blanks. Each n must stay above guardado, or the
        // unsigned subtraction wraps around.
        for (std::size_t guardado : {std::size_t{18}, std::size_t{100}})
            r.push_back(std::string(guardado, 'A') + std::string(n - guardado - 1, ' ') + "Z");
    }
    return r;
}

// Needs the rows of Semeia already stored and visible to this connection.
void PercorreTodas(Connection& c) {
    const auto textos = TextosLongos();
    for (const PesquisaLonga& p : Pesquisas()) {
        SCOPED_TRACE(p.nome);
        for (const std::string& texto : textos) {
            // Only the blank-padded texts end in "Z", and their first blank stands right after the
            // stored value, so a failure reads for instance "2048 com brancos após 18".
            SCOPED_TRACE(std::to_string(texto.size()) + (texto.back() == 'Z' ? " com brancos após " + std::to_string(texto.find(' ')) : ""));
            // An engine error is recorded as a failure with its message and the loop goes on, so
            // one run reports each search and length that breaks.
            try {
                EXPECT_EQ(p.conta(c, texto), 0);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        // Comes after the long texts on the same connection, so it also shows that they left the
        // connection usable. Without it a search that never finds anything would pass.
        if (p.achado) {
            EXPECT_EQ(p.conta(c, p.achado), 1) << p.achado;
        }
    }
}

TEST(PesquisasComTextoLongo, EverySearchFindsNothingAndNeverFails) {
    mvtest::TestDatabase db;
    // Declared after db, so the connection is destroyed before the database it uses.
    auto c = db.Connect();
    Semeia(*c);
    PercorreTodas(*c);
}

TEST(PesquisasComTextoLongo, EverySearchFindsNothingAndNeverFailsThroughAServerAsTheShopsUser) {
    std::string motivo;
    auto servidor = mvtest::ServidorFirebird::Inicia(motivo);
    // Where no server can be started the test is skipped with the reason Inicia left in motivo,
    // and does not count as a failure.
    if (!servidor) GTEST_SKIP() << motivo;
    const std::string arquivo = servidor->CopiaModelo("loja.fdb");
    {
        // The owner stores the rows before the server opens the file.
        plat::db::TConnectionParams dono;
        // Only the file is set and the other parameters keep their defaults, unlike the connection
        // below, which takes its parameters from the server.
        dono.database = arquivo;
        Connection c(dono);
        Semeia(c);
        c.Close();
    }
    // A second connection, opened once the owner's is closed, so the searches run with the access
    // the server's parameters give and not with the owner's.
    Connection c(servidor->Params(arquivo));
    PercorreTodas(c);
    c.Close();
}

} // namespace

/*
 * Exercises the helpers around an order: mirror records, freights, order code generation, delivery
 * release and the audit log. The fixture opens a database connection and also registers it as the
 * shared one, because the audit object is reached through a singleton and is handed no connection.
 * The tests prepare rows with plain SQL, call the helper and read single values back as text.
 * Several end by dropping a table, which forces a failure and shows how the database error is
 * wrapped; the dropped table is not restored, so that step has to come last.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "core/globais.h"
#include "dav/auditoria.h"
#include "dav/espelhopedido.h"
#include "dav/genpdv.h"
#include "dav/liberacaoentrega.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "support/testdb.h"

namespace {

// Shares one connection between the test, the helpers given it directly and the code that fetches
// it from TConexao. The singleton and the global working date outlive a test, so both are reset
// after each one.
class PedidoAuxiliaresTest : public ::testing::Test {
protected:
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::get().setConexao(conexao_.get());
    }
    // Runs before the members are destroyed, so the singleton lets go of the raw pointer while the
    // connection still exists. A working date left behind would break the test that expects
    // today's date to be used.
    void TearDown() override {
        TConexao::ResetInstance();
        DataAtual.clear();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Returns the first column of the first row, with separate markers for no row and for a null
    // value, so that an expectation can tell the two apart from an empty string.
    std::string Texto(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? "<nenhum>" : (q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString());
    }
    // The conversion throws on either marker, so a query without a number fails the test instead
    // of counting as zero.
    int Conta(const std::string& sql) { return std::stoi(Texto(sql)); }
    // The order type is fixed at 55, and the values are joined straight into the SQL, so they must
    // not contain quotes.
    void Pedido(const std::string& empresa, const std::string& codigo) {
        Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('" + empresa + "', '55', '" + codigo +
                "')");
    }
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

// ---- Mirrors and freights --------------------------------------------------------------------

TEST_F(PedidoAuxiliaresTest, EspelhosDeCabecalhoEItem) {
    TEspelhopedidocDaoImpl cab(*conexao_);
    TEspelhopedidoc c;
    c.Codempresa = "001";
    c.Tipopedido = "55";
    c.Codpedido = "00000001";
    c.Md5 = "A";
    EXPECT_FALSE(cab.alterar(c)) << "no row to update";
    EXPECT_EQ(Conta("select count(*) from espelhopedidoc"), 0);
    EXPECT_TRUE(cab.inserir(c));
    c.Md5 = "B";
    c.Codcliente = "000010";
    EXPECT_TRUE(cab.alterar(c));
    // Joining the two columns checks in one query that the update wrote both the new hash and the
    // customer.
    EXPECT_EQ(Texto("select md5 || codcliente from espelhopedidoc"), "B000010");
    EXPECT_TRUE(cab.excluir("001", "55", "00000001"));
    EXPECT_FALSE(cab.excluir("001", "55", "00000001"));

    TEspelhopedidoiDaoImpl itens(*conexao_);
    TEspelhopedidoi i;
    i.Codempresa = "001";
    i.Tipopedido = "55";
    i.Codpedido = "00000001";
    i.Codprod = "000123";
    i.Codgrade = "0001";
    i.Sequencia = 2;
    i.Md5 = "X";
    EXPECT_TRUE(itens.inserir(i));
    // The sequence is part of the item's key: only 2 was stored, so asking for 3 finds nothing.
    EXPECT_FALSE(itens.buscar("001", "55", "00000001", "000123", "0001", 3));
    auto lido = itens.buscarEspelho(i);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Sequencia, 2);
    EXPECT_EQ(lido->Md5, "X");
    i.Md5 = "Y";
    // The record supplies both the key and the new values, so its key fields must stay as they
    // were inserted.
    EXPECT_TRUE(itens.alterar(i));
    EXPECT_EQ(itens.buscarEspelho(i)->Md5, "Y");
    EXPECT_TRUE(itens.excluirEspelho(i));
    EXPECT_FALSE(itens.buscarEspelho(i));

    // With the table gone every further statement on it fails, which is the way to reach the error
    // paths.
    Executa("DROP TABLE ESPELHOPEDIDOI");
    try {
        itens.buscarEspelho(i);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao obter registro de espelho do item.\r", 0), 0u);
    }
    try {
        itens.excluirEspelho(i);
        FAIL();
    } catch (const plat::Exception& e) {
        // The delete error is wrapped twice: the outer text names the operation, and the inner one
        // names the class and then the reason. Only the fixed start is compared.
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Erro ao deletar espelho do item.\rOcorreu um erro ao tentar apagar os dados da "
                      "TEspelhopedidoiDaoImpl.\rMotivo: ",
                      0),
                  0u)
            << e.what();
    }
}

TEST_F(PedidoAuxiliaresTest, FretesDoPedido) {
    TPedidocfretesDaoImpl dao(*conexao_);
    EXPECT_FALSE(dao.buscar("001", "55", "00000001"));
    EXPECT_TRUE(dao.inserirLista(TColPedidocfretes()));
    TPedidocfretes a, b;
    // Both freights belong to the same order, so the location code is what tells them apart.
    for (TPedidocfretes* f : {&a, &b}) {
        f->Codempresa = "001";
        f->Tipopedido = "55";
        f->Codpedido = "00000001";
    }
    a.Codlocal = "01";
    a.Quantidade = 2;
    a.Valor = 15.5;
    b.Codlocal = "02";
    TColPedidocfretes lista;
    lista.Add(&a);
    lista.Add(&b);
    EXPECT_TRUE(dao.inserirLista(lista));
    auto lidos = dao.buscar("001", "55", "00000001");
    ASSERT_TRUE(lidos);
    ASSERT_EQ(lidos->Count(), 2);
    // With a location given only that freight goes; the one for location 02 must survive.
    EXPECT_TRUE(dao.excluir("001", "55", "00000001", "01"));
    lidos = dao.buscar("001", "55", "00000001");
    ASSERT_TRUE(lidos);
    ASSERT_EQ(lidos->Count(), 1);
    EXPECT_EQ(lidos->GetItem(0)->Codlocal, "02");
}

// ---- Order codes -----------------------------------------------------------------------------

TEST_F(PedidoAuxiliaresTest, CodigoDoGeneratorPulaOsOcupados) {
    // The generator stands at 10 while codes 11 and 12 are already taken in branch 001. Code 13 is
    // taken only in branch 002, which must not matter.
    Executa("SET GENERATOR GENPREVENDA001 TO 10");
    Pedido("001", "00000011");
    Pedido("001", "00000012");
    Pedido("002", "00000013");
    TGenPDV gen(*conexao_);
    // The lookup ignores letter case, as the generator was created in capitals.
    EXPECT_TRUE(gen.existeGenerator("genprevenda001"));
    EXPECT_FALSE(gen.existeGenerator("GENPREVENDA002"));
    // Steps through 11 and 12, both in use, and stops at 13. The generator itself has moved along,
    // as the next line reads it with an increment of 0, which leaves it unchanged.
    EXPECT_EQ(gen.getCodigo("001", true), 13);
    EXPECT_EQ(Conta("select gen_id(GENPREVENDA001, 0) from rdb$database"), 13);
    // No order was saved with 13, yet the next call gives 14: a code is used up once it has been
    // handed out.
    EXPECT_EQ(gen.getCodigo("001", true), 14);
}

TEST_F(PedidoAuxiliaresTest, SemGeneratorOMaiorCodigoEmUso) {
    TGenPDV gen(*conexao_);
    // With neither a generator nor any order the answer is 0.
    EXPECT_EQ(gen.getCodigo("002", true), 0);
    for (int i = 1; i <= 7; ++i) Pedido("002", "0000000" + std::to_string(i));
    // A code with a letter is left out of the maximum, so the result stays at 7. The 50 of branch
    // 003 is left out too, until the branch is blank and the search covers all of them.
    Pedido("002", "0000009P");
    Pedido("003", "00000050");
    EXPECT_EQ(gen.getCodigo("002", true), 7) << "the highest in use, not the next";
    EXPECT_EQ(gen.getCodigo("002", false), 7);
    EXPECT_EQ(gen.getCodigo("", false), 50);
    EXPECT_EQ(gen.getCodigo("", true), 50) << "no generator without a branch";
    // A branch holding a quote or further SQL must be refused with an exception by both methods.
    EXPECT_THROW(gen.getCodigo("00'1", true), plat::Exception);
    EXPECT_THROW(gen.proximoCodigo("001,1) from rdb$database --"), plat::Exception);
}

TEST_F(PedidoAuxiliaresTest, AtualizarGenerator) {
    Executa("SET GENERATOR GENPREVENDA001 TO 9");
    TGenPDV gen(*conexao_);
    // Without the last argument the generator may only rise: 5 leaves it at 9 and 12 lifts it.
    // Passing true sets the value even when that lowers it, as in the step from 12 to 5.
    gen.atualizarGenerator("GENPREVENDA001", 5, false);
    EXPECT_EQ(Conta("select gen_id(GENPREVENDA001, 0) from rdb$database"), 9);
    gen.atualizarGenerator("GENPREVENDA001", 12, false);
    EXPECT_EQ(Conta("select gen_id(GENPREVENDA001, 0) from rdb$database"), 12);
    gen.atualizarGenerator("GENPREVENDA001", 5, true);
    EXPECT_EQ(Conta("select gen_id(GENPREVENDA001, 0) from rdb$database"), 5);
    // A generator that does not exist and a name that is not an identifier must both end in the
    // same kind of error.
    for (const char* nome : {"GENPREVENDA999", "GEN; DROP TABLE PEDIDOC"}) {
        try {
            gen.atualizarGenerator(nome, 1, true);
            FAIL() << nome;
        } catch (const plat::Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Problemas ao atualizar generator.\rMotivo: ", 0), 0u) << e.what();
        }
    }
}

// ---- Delivery release ------------------------------------------------------------------------

TEST_F(PedidoAuxiliaresTest, LiberacaoDaEntregaEDesfazimento) {
    Executa("INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '001', '2026000000001', '55')");
    // Holds an item's state before the release and the type and status expected after it. Without
    // a status, X becomes 01, E 02, L 10 and C 11, while D stays null. Item 4 shows that an empty
    // status counts as none. Item 6 is picked up at the order's own branch 001, so its L turns
    // into R with status 01. Item 7 already has 05 and keeps it.
    struct Item {
        int seq;
        const char* tipo;
        const char* status;
        const char* retirada;
        const char* tipoFinal;
        const char* statusFinal;
    } itens[] = {
        {1, "X", nullptr, "002", "X", "01"}, {2, "E", nullptr, "002", "E", "02"},
        {3, "L", nullptr, "002", "L", "10"}, {4, "C", "", "002", "C", "11"},
        {5, "D", nullptr, "002", "D", "<null>"}, {6, "L", nullptr, "001", "R", "01"},
        {7, "E", "05", "002", "E", "05"},
    };
    for (const Item& i : itens) {
        Executa("INSERT INTO ENTREGAI (IDENTREGAC, CODEMPRESA, SEQUENCIA, TIPOENTREGA, STATUS, FILIALRETIRADA, "
                "DATAENTREGA) VALUES (7, '001', " +
                std::to_string(i.seq) + ", '" + i.tipo + "', " + (i.status ? "'" + std::string(i.status) + "'" : "null") +
                ", '" + i.retirada + "', '2026-05-01')");
    }
    // Working date and clock differ by five days, so the checks can tell which one a value came
    // from: the release date is the 15th, while the time 09:30 can only come from the clock.
    DataAtual = "15/04/2026";
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 4, 20, 9, 30, 0, 0));
    LiberaEntregaDocumento("001", "2026000000001", "55", *conexao_);

    EXPECT_EQ(Texto("select liberadoparaentrega from entregac"), "15/04/2026");
    for (const Item& i : itens) {
        const std::string onde = " from entregai where sequencia = " + std::to_string(i.seq);
        EXPECT_EQ(Texto("select tipoentrega" + onde), i.tipoFinal) << i.seq;
        EXPECT_EQ(Texto("select status" + onde), i.statusFinal) << i.seq;
    }
    EXPECT_EQ(Texto("select horainiciostatus from entregai where sequencia = 1"), "09:30");
    EXPECT_EQ(Texto("select datainiciostatus from entregai where sequencia = 2"), "15/04/2026");
    EXPECT_EQ(Texto("select horainiciostatus from entregai where sequencia = 7"), "<null>")
        << "an item with a status keeps it and its dates";

    // A document without delivery touches nothing.
    LiberaEntregaDAV("001", "outro", "55", *conexao_);

    // Undoing clears every item of the delivery, even item 7, whose 05 was there before the
    // release; earlier statuses and delivery dates are not brought back.
    EXPECT_TRUE(DesfazLiberacaoEntrega(7, "001", *conexao_));
    EXPECT_EQ(Texto("select liberadoparaentrega from entregac"), "<null>");
    EXPECT_EQ(Conta("select count(*) from entregai where status is null and datainiciostatus is null "
                    "and horainiciostatus is null and dataentrega is null"),
              7);
    EXPECT_EQ(Texto("select observacao from movlog where nometab = 'ENTREGAC'"),
              "Atualizou LIBERADOPARAENTREGA da ENTREGAC e STATUS da ENTREGAI para null.");
    // The movement log takes its date from the clock, not from the working date used for the
    // release.
    EXPECT_EQ(Texto("select data from movlog"), "20/04/2026");
}

TEST_F(PedidoAuxiliaresTest, LiberacaoSemDataDeTrabalhoUsaHoje) {
    Executa("INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (1, '001', 'D1', '55')");
    // DataAtual is blank here, so the release falls back to the clock's date.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 6, 2, 18, 0, 0, 0));
    LiberaEntregaDAV("001", "D1", "55", *conexao_);
    EXPECT_EQ(Texto("select liberadoparaentrega from entregac"), "02/06/2026");

    // Only the items table is dropped; the header is still there, so the failure arises while
    // handling the items.
    Executa("DROP TABLE ENTREGAI");
    try {
        LiberaEntregaDAV("001", "D1", "55", *conexao_);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao liberar a entrega!\r", 0), 0u) << e.what();
    }
    try {
        CancelaLiberacaoEntrega(1, "001", *conexao_);
        FAIL();
    } catch (const plat::Exception& e) {
        // This message is followed by a space where the release error uses a carriage return.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao cancelar a entrega. ", 0), 0u) << e.what();
    }
}

// ---- Audit -----------------------------------------------------------------------------------

TEST_F(PedidoAuxiliaresTest, AuditoriaGravaEnumeracoesComoOrdinais) {
    // A null record is refused with false before anything is written, rather than with an
    // exception.
    EXPECT_FALSE(TAuditoriaBO::get().registrar(nullptr));
    EXPECT_EQ(Conta("select count(*) from auditoria"), 0);
    TAuditoria a;
    a.Codempresa = "001";
    a.Tipopedido = "56";
    a.Codpedido = "000123";
    a.Valor = 10.5;
    a.Acao = taCancelamentoNFCe;
    a.Tipodocumentopedido = tdNFCe;
    a.Data = plat::EncodeDate(2026, 4, 1);
    a.Motivo = "DESISTIU";
    // Grava and registrar both add a row, and the same record stored twice gets two different ids.
    EXPECT_TRUE(TAuditoriaBO::getInstancia().Grava(&a));
    EXPECT_TRUE(TAuditoriaBO::get().registrar(&a));
    EXPECT_EQ(Conta("select count(distinct id) from auditoria"), 2);
    // The enumerations are stored by position, so reordering their values would change the meaning
    // of rows already saved. The middle 0 is the field the test never sets.
    EXPECT_EQ(Texto("select acao || '/' || tipo || '/' || tipodocumentopedido from auditoria rows 1"), "2/0/2");

    Executa("DROP TABLE AUDITORIA");
    try {
        TAuditoriaBO::get().registrar(&a);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao registrar Log da movimentação.\r", 0), 0u) << e.what();
    }
}

} // namespace

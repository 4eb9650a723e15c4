/*
 * Tests how a product split into percentage shares in ITEMBAIXAR is reserved, written off and
 * returned through its components, and how cancelling a billing removes the stock movements of its
 * document. The fixtures insert rows directly, build a sale in memory whose branch, customer and
 * document number match them, and read the tables back to see the effect. TItemBaixarBO and the
 * session are shared instances, so SetUp renews the first and fills the second before a test runs.
 * The cancellation tests also cover the choice between the given connection and a database named
 * in caminho.ini.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "dav-documents/baixa/cancelafatur.h"
#include "dav-documents/baixa/itembaixarbo.h"
#include "dav/pedidoc.h"
#include "dav/venda.h"
#include "davfixture.h"
#include "platform/base/exception.h"
#include "pos-model/item.h"
#include "pos-records/products/compprod.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/tax/cdoperc.h"
#include "records/cadastros.h"
#include "records/vendas.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/produtos.h"
#include "general/mvgeral.h"

namespace {

using mvtest::DavFixture;

using mvtest::Mensagem;

class ItemBaixarTest : public DavFixture {
protected:
    void SetUp() override {
        DavFixture::SetUp();
        // Drops the instance of an earlier test, so nothing it held reaches this one.
        TItemBaixarBO::ResetInstance();
        auto usuario = std::make_unique<TCadusua>();
        usuario->Usuario = "ANA";
        TSessao::getInstancia().setUsuarioLogado(std::move(usuario));
        TSessao::getInstancia().setDataMovimento(plat::EncodeDate(2026, 5, 4));
    }
    void TearDown() override {
        // Released before the base class takes down its own state, in the reverse order of SetUp.
        TItemBaixarBO::ResetInstance();
        DavFixture::TearDown();
    }

    // The percentage is the component's share of one unit of the base: 25 means that selling 4 of
    // the base moves 1 of the component.
    void Componente(const std::string& base, const std::string& codProd, double percentual) {
        Executa("INSERT INTO ITEMBAIXAR (CODPRODBASE, CODPROD, PERCENTUAL) VALUES ('" + base + "', '" + codProd +
                "', " + std::to_string(percentual) + ")");
    }
    // Kept apart from Componente so that a test can leave a component without its product row, as
    // the failure test does.
    void Produto(const std::string& codProd, const std::string& descricao = "PECA") {
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, TIPOPROD) VALUES ('" + codProd + "', '" +
                descricao + "', 'UN', 'P')");
    }
    // The rows belong to branch 001 and grade 0000, the same values that Venda and Item put on the
    // sale.
    void Estoque(const std::string& codProd, double estoque, double bloqueada = 0) {
        Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES ('" + codProd +
                "', '001', '0000', " + std::to_string(estoque) + ", " + std::to_string(bloqueada) + ")");
    }
    // No row and a null both become -1, which differs from every quantity expected in these tests,
    // so a missing row fails the comparison.
    double Real(const std::string& sql) {
        const std::string t = Texto(sql);
        return t == "<nenhum>" || t == "<null>" ? -1 : std::stod(t);
    }

    // Order "000777" of branch 001, customer "000010", in a DAV (type 2).
    std::unique_ptr<TVenda> Venda() {
        auto venda = std::make_unique<TVenda>();
        venda->vTipoDAV = 2;
        TPedidoc& p = *venda->vCabecalho;
        // Branch and customer codes are set both on the header and on its linked objects, so code
        // reading either place finds the same value.
        p.Codempresa = "001";
        p.GetFiliais()->Codempresa = "001";
        p.Tipopedido = "55";
        // The same number appears as DOCUMENTO in MVGERAL, which is how the tests find the
        // movements of this sale.
        p.Codpedido = "000777";
        p.GetCliente()->Codcliente = "000010";
        p.Codcliente = "000010";
        p.Usuario = "ANA";
        p.Datapedido = plat::EncodeDate(2026, 5, 2);
        venda->vParametrosDav = std::make_unique<TParamdav>();
        venda->vParametrosDav->Codempresa = "001";
        return venda;
    }
    // The sale takes ownership, so the returned reference is valid only while the sale lives. A
    // second item in the same sale needs an id of its own.
    TItem& Item(TVenda& venda, const std::string& codProd, double quantidade, int id = 1) {
        auto produto = std::make_unique<TProduto>();
        produto->Codprod = codProd;
        produto->Descricao = "BASE";
        produto->Unidadesaida = "UN";
        produto->Tipoprod = "P";
        // The write-off accepts type 2; the failure test switches to 0 to provoke the refusal of
        // products with lots.
        produto->SetTipoEstoque(2);
        auto item = std::make_unique<TItem>();
        item->IdItem = id;
        item->Sequencial = id;
        item->Quantidade = quantidade;
        item->PrecoVenda = 10;
        item->Unidade = "UN";
        item->CodGrade = "0000";
        item->SetProduto(std::move(produto));
        return *venda.adicionarItem(std::move(item));
    }

    // Fetched at each call rather than kept, since SetUp and TearDown discard the instance.
    TItemBaixarBO& Bo() { return TItemBaixarBO::getInstancia(); }
};

TEST_F(ItemBaixarTest, QuantidadesDosComponentesSomamABaseAlemDaTolerancia) {
    struct Caso {
        std::vector<double> percentuais;
        std::vector<double> esperadas;
    };
    // The expected values are for a base quantity of 1. When the shares miss it by more than
    // 0.001, the last component takes the difference: 33 % three times gives 0.99, so the last
    // becomes 0.34. With 50, 50 and 10 the excess of 0.1 brings the last down to 0.
    const std::vector<Caso> casos = {
        {{30, 30, 40}, {0.3, 0.3, 0.4}},
        {{33.333, 33.333, 33.333}, {0.3333, 0.3333, 0.3333}},  // 0.9999 is within 0.001
        {{33, 33, 33}, {0.33, 0.33, 0.34}},
        {{50, 50, 10}, {0.5, 0.5, 0.0}},  // a sum above the base shrinks the last
    };
    int base = 100;
    for (const Caso& c : casos) {
        // A new base code for each case (000101, 000102 and so on) keeps the component rows of
        // earlier cases out of the sum.
        const std::string codBase = "000" + std::to_string(++base);
        SCOPED_TRACE(codBase);
        for (std::size_t i = 0; i < c.percentuais.size(); ++i) Componente(codBase, "00020" + std::to_string(i), c.percentuais[i]);
        auto venda = Venda();
        TItem& item = Item(*venda, codBase, 1);
        std::vector<double> quantidades;
        EXPECT_TRUE(Bo().paraCadaComponente(item, [&](TItem& copia, const std::string& b) {
            EXPECT_EQ(b, codBase);
            // The copy belongs to the same sale, so a callback can reach the header through it.
            EXPECT_EQ(copia.GetVenda(), venda.get());
            EXPECT_EQ(copia.CodGrade, "0000");
            quantidades.push_back(copia.Quantidade);
            return true;
        }));
        // A differing count would make the indexed comparison below run past one of the lists, so
        // the test stops here.
        ASSERT_EQ(quantidades.size(), c.esperadas.size());
        for (std::size_t i = 0; i < quantidades.size(); ++i) EXPECT_NEAR(quantidades[i], c.esperadas[i], 1e-9);
    }
}

TEST_F(ItemBaixarTest, CodigoCurtoEhTestadoELidoComZerosAEsquerda) {
    Componente("000123", "000201", 100);
    Produto("000201", "LINHA");
    EXPECT_TRUE(Bo().possuiItensABaixar("123"));
    EXPECT_FALSE(Bo().possuiItensABaixar("124"));
    auto componentes = Bo().buscarItensABaixar("123");
    ASSERT_TRUE(componentes);
    ASSERT_EQ(componentes->Count(), 1);
    EXPECT_EQ(componentes->First()->Codprod, "000201");
    // An unknown base gives null, not an empty collection.
    EXPECT_FALSE(Bo().buscarItensABaixar("999"));

    // The copy carries the component's product and its stock row; the sale item is untouched.
    auto venda = Venda();
    TItem& item = Item(*venda, "123", 2);
    Bo().paraCadaComponente(item, [](TItem& copia, const std::string&) {
        EXPECT_TRUE(copia.GetProduto() && copia.GetProduto()->Descricao == "LINHA");
        // The copy has a stock variation even though this test inserts no COMPPROD row for 000201.
        EXPECT_TRUE(copia.Variacao<TCompprod>());
        return true;
    });
    EXPECT_EQ(item.GetProduto()->Codprod, "123");
    // Without components nothing runs and the answer is true.
    auto outra = Venda();
    TItem& semBase = Item(*outra, "000555", 1);
    // The callback would answer false, so a true result also shows that it was not run.
    EXPECT_TRUE(Bo().paraCadaComponente(semBase, [](TItem&, const std::string&) { return false; }));
}

// The base can be sold only as often as its scarcest component allows, so each component's stock
// is divided by its share and the smallest result counts.
TEST_F(ItemBaixarTest, EstoqueDaBaseEhOMenorEstoquePorPercentual) {
    Componente("000301", "000401", 50);
    Componente("000301", "000402", 50);
    Estoque("000401", 10, 2);
    Estoque("000402", 20, 1);
    // First component without stock: the base has none, whatever the others hold.
    Componente("000302", "000403", 50);
    Componente("000302", "000402", 50);
    // A share of 0 is skipped instead of dividing by it.
    Componente("000303", "000401", 50);
    Componente("000303", "000404", 0);
    Estoque("000404", 3);

    std::unique_ptr<TCompprod> base = Bo().estoqueBase("000301");
    ASSERT_TRUE(base);
    // Stock and blocked quantity are minimised separately. The stock comes from 000401, as 10 / 50
    // % = 20 is below 20 / 50 % = 40, while the blocked quantity comes from 000402.
    EXPECT_DOUBLE_EQ(base->Estoque, 20);
    EXPECT_DOUBLE_EQ(base->Quantbloqueada, 2);  // 1 / 50 % is the smaller ratio
    EXPECT_EQ(base->Codgrade, "0000");
    EXPECT_EQ(base->DescricaoGrade, "GRADE PADRÃO");
    // 20 in stock less 2 blocked.
    EXPECT_DOUBLE_EQ(Bo().saldoBase("000301"), 18);
    EXPECT_DOUBLE_EQ(Bo().saldoBase("000302"), 0);
    EXPECT_DOUBLE_EQ(Bo().saldoBase("000303"), 16);  // 20 less 2 x 100 / 50 blocked
    // A product without components has no base stock at all: the lookup gives null and the balance
    // is 0.
    EXPECT_FALSE(Bo().estoqueBase("000399"));
    EXPECT_DOUBLE_EQ(Bo().saldoBase("000399"), 0);

    std::unique_ptr<TEstoqueGrade> grade = Bo().estoqueGradeBase("000301");
    // The grid form of the same figures has a single row, whose available quantity already
    // excludes the blocked part.
    ASSERT_EQ(grade->getQuantidadeRegistros(), 1);
    EXPECT_DOUBLE_EQ(grade->getQuantidadeDisponivel(0), 18);
}

TEST_F(ItemBaixarTest, ReservaBaixaERetornoPassamPelosComponentes) {
    Componente("000301", "000401", 25);
    Componente("000301", "000402", 75);
    Produto("000401");
    Produto("000402");
    Estoque("000401", 100);
    Estoque("000402", 100);
    auto venda = Venda();
    // Four units split 25 to 75 give 1 of 000401 and 3 of 000402, the quantities checked for the
    // reservation and again for the write-off.
    TItem& item = Item(*venda, "000301", 4);

    EXPECT_TRUE(Bo().reservarItem(item));
    // The first reservation also creates the reservation header and attaches it to the sale.
    ASSERT_TRUE(venda->vReservasC);
    EXPECT_DOUBLE_EQ(Real("SELECT QUANTIDADE FROM RESERVASI WHERE CODPROD = '000401'"), 1);
    EXPECT_DOUBLE_EQ(Real("SELECT QUANTIDADE FROM RESERVASI WHERE CODPROD = '000402'"), 3);
    EXPECT_TRUE(Bo().existeReservaComponentes(item));

    // Another item still holds a reservation: the header stays.
    Produto("000500");
    Estoque("000500", 10);
    auto produto = std::make_unique<TProduto>();
    TItem& simples = Item(*venda, "000500", 1, 2);
    // Reserved directly as a plain product without components, so excluirReserva on the other item
    // must not touch it.
    TEstoqueBO::get().reservarItemVenda(simples, 0, true, false);
    Bo().excluirReserva(item);
    EXPECT_EQ(Conta("RESERVASI", "CODPROD IN ('000401', '000402')"), 0);
    // Removes the header only when no reserved item is left; 000500 still has one here.
    Bo().limparReservaVazia(*venda);
    EXPECT_EQ(Conta("RESERVASC"), 1);

    // Write-off and return of the components' movements of the document.
    EXPECT_TRUE(Bo().baixarEstoque(item));
    // One movement for each component and none for the base itself.
    EXPECT_EQ(Conta("MVGERAL", "DOCUMENTO = '000777' AND CODEMPRESA = '001'"), 2);
    EXPECT_DOUBLE_EQ(Real("SELECT QUANTIDADE FROM MVGERAL WHERE CODPROD = '000402'"), 3);
    // The return removes the movements instead of adding opposite ones, so the table ends empty.
    EXPECT_TRUE(Bo().retornarEstoqueItem(item));
    EXPECT_EQ(Conta("MVGERAL"), 0);
}

TEST_F(ItemBaixarTest, FalhasNomeiamProdutoOuComponenteESuaBase) {
    Componente("000301", "000401", 100);
    auto venda = Venda();
    // The component has no product row: its copy has no product to write off.
    TItem& base = Item(*venda, "000301", 1);
    // The message names the component first and then the base it belongs to, since the user sold
    // the base and would not recognise the component alone. The CRLF breaks are part of the
    // expected text.
    EXPECT_EQ(Mensagem([&] { Bo().baixarEstoque(base); }),
              "Falha ao baixar o estoque do produto \"000401\", contido na subdivisão do produto \"000301\".\r\n"
              "Motivo: \r\nItem sem produto.");
    TItem& lote = Item(*venda, "000600", 1, 2);
    // 000600 has no components, so it is written off directly and the message names no base.
    lote.GetProduto()->SetTipoEstoque(0);
    EXPECT_EQ(Mensagem([&] { Bo().baixarEstoque(lote); }),
              "Falha ao baixar o estoque do produto \"000600\".\r\nMotivo: \r\n"
              "Esta rotina não suporta baixa de estoque de produtos com lote.");
}

TEST_F(ItemBaixarTest, ReservasDaVendaSoSaemQuandoAOperacaoMexeNoEstoque) {
    Produto("000500");
    Estoque("000500", 10);
    auto venda = Venda();
    TItem& item = Item(*venda, "000500", 1);
    TEstoqueBO::get().reservarItemVenda(item, 0, true, false);
    ASSERT_TRUE(venda->vReservasC);
    // No operation has been set on the header yet, so the call answers false and leaves the
    // reservation in place.
    EXPECT_FALSE(Bo().excluirReservaVenda(*venda));
    EXPECT_EQ(Conta("RESERVASI"), 1);

    auto operacao = std::make_unique<TCdoperc>();
    // This flag is the only difference from the refused call above.
    operacao->Atualest = "S";
    venda->vCabecalho->SetCdoperc(std::move(operacao));
    EXPECT_TRUE(Bo().excluirReservaVenda(*venda));
    EXPECT_EQ(Conta("RESERVASI"), 0);
    EXPECT_EQ(Conta("RESERVASC"), 0);
    // The sale lets go of its header as well, so it does not keep pointing to a deleted row.
    EXPECT_FALSE(venda->vReservasC);
}

// ---------------------------------------------------------------------------------------------
// Billing cancellation.

class CancelaFaturTest : public ItemBaixarTest {
protected:
    // Document, customer and date are fixed; product, movement type and branch vary, which lets a
    // test place rows that the cancellation must leave alone.
    void Movimento(const std::string& codProd, const std::string& tipoMov, double quantidade,
                   const std::string& codEmpresa = "001") {
        Executa("INSERT INTO MVGERAL (CODEMPRESA, CODPROD, CODGRADE, DT_MOVIMENTO, TIPOAGENTE, CODIGOAGENTE, TIPOMOV, "
                "DOCUMENTO, QUANTIDADE) VALUES ('" + codEmpresa + "', '" + codProd + "', '0000', '2026-05-04', 'C', "
                "'000010', '" + tipoMov + "', '000777', " + std::to_string(quantidade) + ")");
    }
};

TEST_F(CancelaFaturTest, EstornaOsMovimentosDoDocumentoEAsPermutas) {
    // Turns on the MOVLOG entry checked at the end; the next test leaves it off.
    Executa("INSERT INTO PARACAD (USARLOG) VALUES ('S')");
    Executa("UPDATE PARAFAT SET CONTROLESERIE = 'S'");
    // The update above changes nothing on an empty table, so a row is inserted in that case.
    // Either way serial control is on.
    if (Conta("PARAFAT") == 0) Executa("INSERT INTO PARAFAT (CONTROLESERIE) VALUES ('S')");
    Produto("000123");
    Produto("000900", "USADO");
    Movimento("000123", "55", 2);
    Movimento("000123", "55", 1, "002");  // another branch
    Movimento("000124", "55", 1);         // another product
    Movimento("000900", "07", 2);
    // Two serials of the same used product, while its movement is one row with quantity 2.
    Executa("INSERT INTO CTPERMU VALUES ('001', '55', '000777', '000123', '000900', 'S1')");
    Executa("INSERT INTO CTPERMU VALUES ('001', '55', '000777', '000123', '000900', 'S2')");

    TCancelaFatur cancela(*conexao_, true);
    EXPECT_FALSE(cancela.UsaBancoProprio());
    // The short code 123 finds the movement stored under 000123.
    EXPECT_TRUE(cancela.selecionarMovimentos("001", "C", "000010", "000777", "123", "0000", "", "55"));
    cancela.excluirMovimentosEstoque("001", "55", "000010", "000777", "000123", "0000");
    EXPECT_EQ(Conta("MVGERAL", "CODEMPRESA = '001' AND CODPROD = '000123'"), 0);
    EXPECT_EQ(Conta("MVGERAL", "CODPROD = '000900'"), 0);
    // The rows left are the one of branch 002 and the one of product 000124.
    EXPECT_EQ(Conta("MVGERAL"), 2);
    // One log entry, although the movements of both 000123 and 000900 were removed.
    EXPECT_EQ(Conta("MOVLOG", "NOMETAB = 'MVGERAL'"), 1);
    // Nothing left to reverse: nothing happens.
    cancela.excluirMovimentosEstoque("001", "55", "000010", "000777", "000123", "0000");
    EXPECT_EQ(Conta("MVGERAL"), 2);
}

TEST_F(CancelaFaturTest, SemLogNemControleDeSerieSoOMovimentoSai) {
    Produto("000123");
    Produto("000900", "USADO");
    Movimento("000123", "55", 2);
    Movimento("000900", "07", 2);
    // The exchange is recorded here too, so it is the missing serial control that keeps the
    // movement of 000900.
    Executa("INSERT INTO CTPERMU VALUES ('001', '55', '000777', '000123', '000900', 'S1')");
    TCancelaFatur cancela(*conexao_, true);
    cancela.excluirMovimentosEstoque("001", "55", "000010", "000777", "000123", "0000");
    EXPECT_EQ(Conta("MVGERAL", "CODPROD = '000123'"), 0);
    EXPECT_EQ(Conta("MVGERAL", "CODPROD = '000900'"), 1);
    EXPECT_EQ(Conta("MOVLOG"), 0);
}

TEST_F(CancelaFaturTest, BancoProprioDoCaminhoIni) {
    mvtest::TestDatabase outro;
    {
        // The inner block closes this connection before the cancellation opens the same database.
        auto c = outro.Connect();
        c->ExecuteDirect("INSERT INTO MVGERAL (CODEMPRESA, CODPROD, CODGRADE, DT_MOVIMENTO, TIPOAGENTE, CODIGOAGENTE, "
                         "TIPOMOV, DOCUMENTO, QUANTIDADE) VALUES ('001', '000123', '0000', '2026-05-04', 'C', "
                         "'000010', '55', '000777', 1)");
    }
    Movimento("000123", "55", 2);
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto pasta = std::filesystem::temp_directory_path() / ("mvcancela-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // Cleans up in a destructor so that the variable and the folder also go when the test is left
    // early. The error_code overload reports a failed removal without throwing out of the
    // destructor.
    struct Limpa {
        std::filesystem::path p;
        ~Limpa() {
            ::unsetenv("MV_EXE_DIR");
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    } limpa{pasta};

    // The given connection's own database is not attached twice.
    std::ofstream(pasta / "caminho.ini") << "[DATABASENF]\r\nCAMINHO=" << banco_.Path() << "\r\nUSUARIO=SYSDBA\r\n";
    EXPECT_FALSE(TCancelaFatur(*conexao_, true).UsaBancoProprio());

    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the constructor below reads it. Opening it again also discards the previous contents.
    std::ofstream(pasta / "caminho.ini") << "[DATABASENF]\r\nCAMINHO=" << outro.Path() << "\r\nUSUARIO=SYSDBA\r\n";
    {
        // Lives in its own block, so it is gone before either database is counted.
        TCancelaFatur cancela(*conexao_, true);
        EXPECT_TRUE(cancela.UsaBancoProprio());
        cancela.excluirMovimentosEstoque("001", "55", "000010", "000777", "000123", "0000");
    }
    // The matching movement in the given connection's database stays; only the one in the
    // configured database is removed.
    EXPECT_EQ(Conta("MVGERAL"), 1);
    auto c = outro.Connect();
    plat::db::Query q(*c);
    q.SetSQL("SELECT COUNT(*) FROM MVGERAL");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

} // namespace

/*
 * Checks how sale items reserve stock, release it and write it off, and which settings switch
 * validation off. The fixture supplies the database, the business object and builders for sales,
 * items and products. A test seeds stock rows, attaches a variation to the item (a grade, a list
 * of lots or a list of serials), calls the business object and reads the tables back with SQL.
 * Reservations sit in a RESERVASC header with RESERVASI rows, lots and serials also leave their
 * own rows, and write-offs post to MVGERAL.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dav/reservas.h"
#include "platform/base/exception.h"
#include "pos-records/products/compprod.h"
#include "pos-records/stock/contserdao.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/stock/lotemovbaixa.h"
#include "pos-records/stock/lotes.h"
#include "pos-stock/estoquefixture.h"
#include "records/contser.h"

namespace {

using mvtest::EstoqueFixture;

// Runs f and returns the text of what it throws. When nothing is thrown the fixed text "<sem
// erro>" comes back, so a comparison with an expected message fails readably.
std::string MensagemDoEstoque(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<sem erro>";
}

class EstoqueBOTest : public EstoqueFixture {};

TEST_F(EstoqueBOTest, DisponivelComToleranciaEOQueOItemJaReserva) {
    Estoque("000123", "0000", 10, 4);
    Estoque("000124", "0000", 10, 10);
    struct Caso {
        const char* produto;
        double jaReservado;
        double desejado;
        bool passa;
    };
    // Available is stock less reserved plus what the item already holds. For 000123 that is 10 - 4
    // = 6: 6.00005 passes within the tolerance and 6.0002 does not. For 000124 it is 10 - 10 + 5 =
    // 5. Product 000999 has no stock row and fails even with 100 already reserved.
    for (const Caso& c : {Caso{"000123", 0, 6.00005, true}, Caso{"000123", 0, 6.0002, false},
                          Caso{"000123", 0, 6, true}, Caso{"000124", 5, 5, true}, Caso{"000124", 0, 5, false},
                          Caso{"000999", 100, 1, false}}) {
        SCOPED_TRACE(std::string(c.produto) + " " + std::to_string(c.desejado));
        EXPECT_EQ(Bo().possuiEstoque("001", c.produto, "0000", c.jaReservado, c.desejado), c.passa);
    }
}

TEST_F(EstoqueBOTest, EstoqueDeGradesPorTipoDeControle) {
    Executa("INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0001', 'AZUL')");
    Executa("INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0002', 'VERDE')");
    // A code such as 0102 is split into two halves: 01 is looked up with TIPODIVISAO 1 and 02 with
    // TIPODIVISAO 2, which gives "AZUL P".
    Executa("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('01', 'AZUL', 1)");
    Executa("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('02', 'P', 2)");
    // Kind 3: the default grade is dropped, the others named by their grade.
    Estoque("000202", "0000", 1, 0);
    Estoque("000202", "0001", 2, 0);
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000202', '0001', 'S')");
    // Kind 5: named by its two subgrades.
    Estoque("000203", "0000", 1, 0);
    Estoque("000203", "0102", 3, 0);
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000203', '0102', 'S')");
    // Kind 0: every entry "Grade Padrão".
    Estoque("000204", "0000", 4, 0);
    // Kind 4 with active grades: each a copy of the "0000" row.
    Estoque("000205", "0000", 7, 2);
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000205', '0001', 'S')");
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000205', '0002', 'S')");
    // Kind 4 whose branch has no "0000" row: each grade without stock.
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000206', '0001', 'S')");

    struct Entrada {
        std::string codigo, descricao;
        double quantidade;
    };
    struct Caso {
        const char* produto;
        int tipo;
        std::vector<Entrada> entradas;
    };
    // Products 000200 and 000201 have no rows at all and still give one default entry with
    // quantity 0. For 000205 both grades show the same 7, so the entries must not be added up. The
    // 7 also shows that getQuantidade does not subtract the 2 reserved.
    const std::vector<Caso> casos = {
        {"000200", 4, {{"0000", "GRADE PADRÃO", 0}}},
        {"000201", 2, {{"0000", "GRADE PADRÃO", 0}}},
        {"000202", 3, {{"0001", "AZUL", 2}}},
        {"000203", 5, {{"0102", "AZUL P", 3}}},
        {"000204", 0, {{"0000", "Grade Padrão", 4}}},
        {"000205", 4, {{"0001", "AZUL", 7}, {"0002", "VERDE", 7}}},
        {"000206", 4, {{"0001", "AZUL", 0}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.produto);
        std::unique_ptr<TEstoqueGrade> grade = Bo().obterEstoqueGrade(*Produto(c.produto, c.tipo), "001");
        ASSERT_TRUE(grade);
        // Stops the test when the sizes differ, because the loop below indexes the expected
        // entries by the position in the actual list.
        ASSERT_EQ(grade->getQuantidadeRegistros(), static_cast<int>(c.entradas.size()));
        for (int i = 0; i < grade->getQuantidadeRegistros(); ++i) {
            EXPECT_EQ(grade->getCodigo(i), c.entradas[i].codigo);
            EXPECT_EQ(grade->getDescricao(i), c.entradas[i].descricao);
            EXPECT_DOUBLE_EQ(grade->getQuantidade(i), c.entradas[i].quantidade);
        }
    }
}

TEST_F(EstoqueBOTest, ReservaNaUnidadeDeEstoqueETrocaDeGradeApagaALinhaAntiga) {
    Estoque("000123", "0000", 100, 0);
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, FATORCONVERSAO) VALUES ('000123', 'CX', 12)");
    auto venda = Venda();
    TItem& caixa = Item(*venda, Produto("000123", 2), 2, 1);
    // The item is sold by CX, whose factor is 12, so 2 boxes are reserved as 2 x 12 = 24 stock
    // units.
    caixa.Unidade = "CX";
    Bo().reservarItemCompleto(caixa, false, true);
    // Reserving the item leaves the header on the sale. Its Codreserva is the key that ties the
    // RESERVASI rows to it.
    ASSERT_TRUE(venda->vReservasC);
    const std::string reserva = std::to_string(venda->vReservasC->Codreserva);
    EXPECT_DOUBLE_EQ(Real("SELECT QUANTIDADE FROM RESERVASI WHERE CODRESERVA = " + reserva), 24);
    // The three columns run together: order 000777, type 55, client 000010.
    EXPECT_EQ(Texto("SELECT CODPEDIDO || TIPOPEDIDO || CODCLIENTE FROM RESERVASC"), "00077755000010");

    // A grid item moved from grade 0001 to 0002 keeps one row.
    Estoque("000125", "0001", 5, 0);
    Estoque("000125", "0002", 5, 0);
    TItem& camisa = Item(*venda, Produto("000125", 3), 1, 2);
    auto azul = std::make_unique<TCompprod>();
    azul->Codprod = "000125";
    azul->Codgrade = "0001";
    // The item takes ownership of the variation, so the grade is changed later through Variacao
    // and not through azul.
    camisa.SetEstoqueVariacao(std::move(azul));
    Bo().reservarItemCompleto(camisa, false, true);
    EXPECT_EQ(Texto("SELECT CODGRADE FROM RESERVASI WHERE CODPROD = '000125'"), "0001");
    camisa.Variacao<TCompprod>()->Codgrade = "0002";
    Bo().reservarItemCompleto(camisa, false, true);
    EXPECT_EQ(Conta("RESERVASI", "CODPROD = '000125'"), 1);
    EXPECT_EQ(Texto("SELECT CODGRADE FROM RESERVASI WHERE CODPROD = '000125'"), "0002");
    // Both items and the repeated reservation share the one header of the sale.
    EXPECT_EQ(Conta("RESERVASC"), 1);
}

TEST_F(EstoqueBOTest, FaltaDeEstoqueRecusaSoNoNivel3AoFaturarSemLiberacao) {
    Estoque("000123", "0000", 1, 0);
    const std::string recusa = "Não há estoque suficiente para reservar o produto 000123 -CAMISA / Grade 0000-GRADE PADRÃO.";
    auto venda = Venda();
    // The refusal needs level 3, vGravaFatura at 5 and an item without release, together with a
    // shortage: here 2 are wanted and 1 is in stock.
    venda->vParametrosDav->ValidarEstoque = 3;
    venda->vGravaFatura = 5;
    TItem& item = Item(*venda, Produto("000123", 2), 2, 1);
    EXPECT_EQ(MensagemDoEstoque([&] { Bo().reservarGrade(item, true); }), recusa);
    // reservarGrade throws the bare reason, and reservarItemCompleto puts its own prefix before
    // it. Callers that compare texts must know which of the two they called.
    EXPECT_EQ(MensagemDoEstoque([&] { Bo().reservarItemCompleto(item, false, true); }),
              "Não foi possível reservar o item.\rMotivo: " + recusa);
    // The refusal comes after the variation was attached and its description filled in, so the
    // item is changed although no row was written.
    ASSERT_TRUE(item.Variacao<TCompprod>());
    EXPECT_EQ(item.Variacao<TCompprod>()->DescricaoGrade, "GRADE PADRÃO");
    EXPECT_EQ(Conta("RESERVASI"), 0);

    // Releasing the item lifts the refusal, and the 2 units are reserved against a stock of 1.
    item.LibProdComSenhaAlcada = 1;
    EXPECT_NO_THROW(Bo().reservarItemCompleto(item, false, true));
    EXPECT_EQ(Conta("RESERVASI"), 1);

    // Any other level reserves what is asked.
    auto outra = Venda();
    // A different order number keeps this sale apart from the reservation just stored for the
    // first one.
    outra->vCabecalho->Codpedido = "000778";
    outra->vParametrosDav->ValidarEstoque = 2;
    outra->vGravaFatura = 5;
    EXPECT_NO_THROW(Bo().reservarItemCompleto(Item(*outra, Produto("000123", 2), 2, 1), false, true));
}

TEST_F(EstoqueBOTest, GrupoIsentoNaoRecusa) {
    Estoque("000123", "0000", 0, 0);
    Executa("INSERT INTO PRODUTO (CODPROD, CODGRUPO) VALUES ('000123', '01')");
    // With 'ZZZ' as subgroup the exemption reaches the product of group 01 that has no subgroup,
    // so the sale passes with zero stock.
    Executa("INSERT INTO GRUPOSNAOVALIDAEST (CODGRUPO, CODSUBGRUPO) VALUES ('01', 'ZZZ')");
    auto venda = Venda();
    venda->vParametrosDav->ValidarEstoque = 3;
    venda->vParametrosDav->ValidarEstoquePorGrupo = 1;
    venda->vGravaFatura = 5;
    EXPECT_NO_THROW(Bo().reservarItemCompleto(Item(*venda, Produto("000123", 2), 1, 1), false, true));
    // Once the product has subgroup 02, the 'ZZZ' row no longer covers it and the same request is
    // refused.
    Executa("UPDATE PRODUTO SET CODSUBGRUPO = '02'");
    EXPECT_THROW(Bo().reservarItemCompleto(Item(*venda, Produto("000123", 2), 1, 2), false, true), plat::Exception);
}

TEST_F(EstoqueBOTest, VendaSemItemReservadoPerdeOCabecalho) {
    Estoque("000123", "0000", 10, 0);
    auto venda = Venda();
    TItem& item = Item(*venda, Produto("000123", 2), 1, 1);
    venda->vReservasC = Bo().prepararCabecalhoReserva(*venda->vCabecalho);
    // Stores a header on its own, with no item rows, which is the state that reservarVenda has to
    // tidy up.
    TReservascDaoImpl(*conexao_).gravar(*venda->vReservasC);
    EXPECT_EQ(Bo().reservarVenda(*venda, false), 0);
    EXPECT_EQ(Conta("RESERVASC"), 0);
    // The table row is gone but the object stays on the sale, unlike excluirReservaVenda below,
    // which clears both.
    EXPECT_TRUE(venda->vReservasC);

    // Reserved, the sale keeps its header; released, everything goes.
    Bo().reservarItemCompleto(item, false, true);
    EXPECT_TRUE(Bo().reservarItem(item, false, false));
    Bo().reservarVenda(*venda, false);
    EXPECT_EQ(Conta("RESERVASC"), 1);
    EXPECT_EQ(Bo().excluirReservaVenda(*venda), 0);
    EXPECT_FALSE(venda->vReservasC);
    EXPECT_EQ(Conta("RESERVASC"), 0);
    EXPECT_EQ(Conta("RESERVASI"), 0);
    // The audit key joins company, document type and order number with semicolons.
    EXPECT_EQ(Texto("SELECT NOMETAB || '|' || CHAVE || '|' || OBSERVACAO FROM MOVLOG"),
              "RESERVASC|001;55;000777|Exclusão da reserva do item \"000123-0000\"");
}

TEST_F(EstoqueBOTest, ProdutoDeBaixaReservaNoLugarDoItem) {
    Estoque("000124", "0000", 10, 0);
    auto venda = Venda();
    TItem& item = Item(*venda, Produto("000123", 3), 2, 1);
    item.CodGrade = "0005";
    auto baixa = Produto("000124", 2);
    Bo().reservarProdutoBaixaCompleto(&item, false, baixa.get(), true);
    // The row carries the quantity of the item, 2, but the product and grade of the write-off
    // product: 0000 and not the item's 0005.
    EXPECT_EQ(Conta("RESERVASI", "CODPROD = '000124' AND CODGRADE = '0000' AND QUANTIDADE = 2"), 1);
    EXPECT_TRUE(Bo().existeReservaProdutoBaixa(&item, baixa.get()));
    // Without a write-off product the answer is false even though the item has a reservation under
    // 000124.
    EXPECT_FALSE(Bo().existeReservaProdutoBaixa(&item, nullptr));
    // The item itself is left as it was.
    EXPECT_EQ(item.CodGrade, "0005");
    EXPECT_EQ(item.GetProduto()->Codprod, "000123");
    Bo().excluirReservaProdutoBaixa(&item, baixa.get());
    EXPECT_EQ(Conta("RESERVASI"), 0);
}

// Adds builders for lots and lot movements of product 000300 to the stock fixture.
class LoteTest : public EstoqueFixture {
protected:
    // The expiry day is the number of lots already stored plus one, so the first lot gets
    // 2027-01-01 and the second 2027-01-02. A single digit is appended to the zero, which holds
    // for up to nine lots in a test.
    void Lote(const std::string& codLote, double quantidade, double baixada, double reservada) {
        Executa("INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, DT_VALIDADE, "
                "QUANTIDADE, QTDEBAIXADA, QTDERESERVADA) VALUES ('001', '01', 'F1', 'NF1', '000300', '" + codLote +
                "', '2027-01-0" + std::to_string(Conta("LOTES") + 1) + "', " + std::to_string(quantidade) + ", " +
                std::to_string(baixada) + ", " + std::to_string(reservada) + ")");
    }
    // Builds a list with one reserved movement and hands its ownership to the caller, which passes
    // it on to the item.
    static std::unique_ptr<TColLotemovbaixa> Movimento(const std::string& codLote, double reservada) {
        auto lista = std::make_unique<TColLotemovbaixa>();
        auto m = std::make_unique<TLotemovbaixa>();
        m->CodEmpresa = "001";
        m->Tipomov = "55";
        m->CodProd = "000300";
        m->Codlote = codLote;
        m->Quantreservada = reservada;
        lista->adicionar(std::move(m));
        return lista;
    }
};

TEST_F(LoteTest, EstoqueOfereceLotesComSaldo) {
    Lote("L1", 10, 10, 0);
    Lote("L2", 10, 2, 8);
    std::unique_ptr<TEstoqueLote> estoque = Bo().obterEstoqueLote(*Produto("000300", 0), "001");
    ASSERT_TRUE(estoque);
    // L1 is written off completely, 10 - 10 = 0, and is not offered. L2 still has 10 - 2 = 8 and
    // is listed, although those 8 are reserved and its available quantity is 0.
    ASSERT_EQ(estoque->getQuantidadeRegistros(), 1);
    EXPECT_EQ(estoque->getCodigo(0), "L2");
    EXPECT_DOUBLE_EQ(estoque->getQuantidadeDisponivel(0), 0);
}

TEST_F(LoteTest, ReservaDoLoteComToleranciaUmaLinhaPorMovimento) {
    Lote("L3", 3, 0, 0);
    auto venda = Venda();
    TItem& item = Item(*venda, Produto("000300", 0), 3, 4);
    // The lot holds 3, so 3.0002 is over the tolerance while 3.00005 further down is within it.
    item.SetEstoqueVariacao(Movimento("L3", 3.0002));
    EXPECT_EQ(MensagemDoEstoque([&] { Bo().reservarLotes(item, false); }),
              "Erro ao reservar lote.\rNão há estoque suficiente para reservar o produto 000300 / Lote: L3.");
    EXPECT_EQ(Conta("LOTEMOVBAIXA"), 0);

    item.SetEstoqueVariacao(Movimento("L3", 3.00005));
    Bo().reservarItemCompleto(item, false, true);
    // The repeated call checks that reserving again does not add a second row for the same
    // movement.
    Bo().reservarItemCompleto(item, false, true);
    EXPECT_EQ(Conta("LOTEMOVBAIXA"), 1);
    EXPECT_EQ(Texto("SELECT DOCUMENTO || '/' || DOCTOORIG || '/' || ID_ITEM FROM LOTEMOVBAIXA"), "000777/000777/4");
    EXPECT_TRUE(Bo().reservarItem(item, false, false));

    // Write-off of the billed DAV replaces the reservation by the write-off row.
    venda->vTipoDAV = 10;
    // The reserved 3.00005 becomes the written-off quantity, and the reserved and expected
    // quantities fall to 0 on the one row that remains.
    Bo().baixarEstoque(item);
    EXPECT_EQ(Conta("LOTEMOVBAIXA"), 1);
    EXPECT_DOUBLE_EQ(Real("SELECT QUANTIDADE FROM LOTEMOVBAIXA"), 3.00005);
    EXPECT_DOUBLE_EQ(Real("SELECT QUANTRESERVADA + QUANTPREVISTA FROM LOTEMOVBAIXA"), 0);
    EXPECT_EQ(Conta("MVGERAL", "CODPROD = '000300' AND CODGRADE = '0000'"), 1);
}

TEST_F(LoteTest, BaixaDeLoteSoEmDavFaturado) {
    auto venda = Venda(2);
    TItem& item = Item(*venda, Produto("000300", 0), 1, 1);
    EXPECT_EQ(MensagemDoEstoque([&] { Bo().baixarEstoque(item); }),
              "Esta rotina não suporta baixa de estoque de produtos com lote.");
    venda->vTipoDAV = 10;
    EXPECT_EQ(MensagemDoEstoque([&] { Bo().baixarEstoque(item); }), "Favor preencher os lotes do produto \"000300-CAMISA\".");
    // With this parameter on, the write-off no longer demands lots: it posts to MVGERAL and leaves
    // LOTEMOVBAIXA empty.
    Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('UTILIZACOMPLEMENTOLOTESERIE', 'I', 1)");
    Bo().baixarEstoque(item);
    EXPECT_EQ(Conta("MVGERAL"), 1);
    EXPECT_EQ(Conta("LOTEMOVBAIXA"), 0);
}

TEST_F(EstoqueBOTest, SeriesReservadasLiberadasEBaixadas) {
    for (const char* s : {"S1", "S2"})
        Executa(std::string("INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE, "
                            "MOVATUAL, DT_MOVIMENTO) VALUES ('") + s + "', '000123', '001', '01', 'NF1', 'F1', 'S', "
                            "'2026-01-02')");
    // Reads the serials afresh on each call. The item takes over the list it is given, and a new
    // read also brings in what earlier steps stored in CONTSER.
    auto Series = [&] { return Bo().obterSeries("codProd = '000123' and tipoMov < 50 and movAtual = 'S'"); };
    auto venda = Venda();
    TItem& item = Item(*venda, Produto("000123", 1), 2, 3);
    item.SetEstoqueVariacao(Series());
    Bo().reservarItemCompleto(item, false, true);
    EXPECT_EQ(Conta("CONTSER", "TIPODOCRESERVA = '55' AND DOCTORESERVA = '000777' AND ID_ITEM_RESERVA = 3"), 2);
    EXPECT_EQ(Conta("MVUSOSERIAL", "CODDOCTO = '000777' AND ID_ITEM = 3"), 2);
    EXPECT_EQ(Conta("RESERVASI", "CODGRADE = '0000'"), 1);

    // Another document cannot take a reserved serial.
    auto outra = Venda();
    outra->vCabecalho->Codpedido = "000778";
    TItem& outro = Item(*outra, Produto("000123", 1), 1, 1);
    // The query does not filter out reserved serials, so the second sale receives S1 and S2 while
    // they are held by 000777.
    outro.SetEstoqueVariacao(Series());
    EXPECT_NE(MensagemDoEstoque([&] { Bo().reservarSeries(outro); })
                  .find("Já existe uma reserva com a série que está sendo utilizada no produto '000123'."),
              std::string::npos);

    // Released: null, null, 0 and an audit row naming the serials.
    item.SetEstoqueVariacao(Series());
    Bo().excluirReserva(item, false, false, false);
    EXPECT_EQ(Conta("CONTSER", "TIPODOCRESERVA IS NULL AND DOCTORESERVA IS NULL AND ID_ITEM_RESERVA = 0"), 2);
    EXPECT_EQ(Conta("MVUSOSERIAL"), 0);
    // The serials follow the product and grade, each ending in a slash, so the last one has a
    // slash as well.
    EXPECT_EQ(Texto("SELECT OBSERVACAO FROM MOVLOG WHERE NOMETAB = 'CONTSER'"),
              "Exclusão da reserva do item \"000123-0000\" Série(s): S1/S2/");

    // Reserved again and billed: each serial gets its sale movement.
    item.SetEstoqueVariacao(Series());
    Bo().reservarSeries(item);
    // Loads the rows once more so that the write-off works from the reservation stored by the line
    // above.
    item.SetEstoqueVariacao(Series());
    venda->vTipoDAV = 10;
    item.Desconto = 1;
    Bo().baixarEstoque(item);
    // The entry rows stay as history with MOVATUAL 'N', and the new sale rows carry 'S'. That
    // keeps one current row for each serial.
    EXPECT_EQ(Conta("CONTSER", "TIPOMOV = '01' AND MOVATUAL = 'N'"), 2);
    EXPECT_EQ(Conta("CONTSER", "TIPOMOV = '55' AND MOVATUAL = 'S' AND DOCUMENTO = '000777' AND ID_ITEM = 3"), 2);
    EXPECT_EQ(Conta("MVUSOSERIAL", "CODDOCTO = '000777' AND ID_ITEM = 3"), 2);
    // The fields are agent type, client, movement type, document and price. The price of 9 is
    // posted with the item's Desconto at 1, and the cast keeps decimals out of the text.
    EXPECT_EQ(Texto("SELECT TIPOAGENTE || '|' || CODIGOAGENTE || '|' || TIPOMOV || '|' || DOCUMENTO || '|' || "
                    "CAST(PRECOVENDA AS INTEGER) FROM MVGERAL"),
              "C|000010|55|000777|9");
    // Subtracting the dates gives days, so 0 means the movement is dated 4 May 2026 exactly.
    EXPECT_DOUBLE_EQ(Real("SELECT DT_MOVIMENTO - CAST('2026-05-04' AS DATE) FROM MVGERAL"), 0);
}

TEST_F(EstoqueBOTest, BaixaNadaGravaParaServicoOuCodigoP) {
    auto venda = Venda(10);
    auto servico = Produto("000123", 2);
    servico->Tipoprod = "S";
    Bo().baixarEstoque(Item(*venda, std::move(servico), 1, 1));
    // The product code P00001 is passed over just like the service above, so MVGERAL stays empty
    // after both calls.
    Bo().baixarEstoque(Item(*venda, Produto("P00001", 0), 1, 2));
    EXPECT_EQ(Conta("MVGERAL"), 0);
    // A plain item without grade posts under the default grade.
    TItem& simples = Item(*venda, Produto("000124", 2), 1, 3);
    simples.CodGrade = "";
    Bo().baixarEstoque(simples);
    EXPECT_EQ(Texto("SELECT CODGRADE FROM MVGERAL"), "0000");
}

TEST_F(EstoqueBOTest, DataDoMovimentoDoDavFaturado) {
    // Both date parameters are on, so the date of the billed document may come from the sale
    // header.
    Executa("INSERT INTO PARATLM (DTMVGERALDTPEDIDO, DTMVGERALDTENTREGA) VALUES ('S', 'S')");
    auto venda = Venda(10);
    TItem& item = Item(*venda, Produto("000123", 2), 1, 1);
    // No delivery date: the session's date.
    EXPECT_EQ(Bo().dataMovimento(item), plat::EncodeDate(2026, 5, 4));
    venda->vCabecalho->Dataentrega = plat::EncodeDate(2026, 5, 9);
    // A filled delivery date takes the place of the session's date, 9 May instead of 4 May.
    EXPECT_EQ(Bo().dataMovimento(item), plat::EncodeDate(2026, 5, 9));
}

class DavValidaEstoqueTest : public EstoqueFixture {};

TEST_F(DavValidaEstoqueTest, PafEcfDesligaValidacaoEReserva) {
    // UTILIZADAV alone changes nothing: the first block of checks still sees validation at level
    // 3. It takes effect together with the PARAMECF row inserted later.
    Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('001', 'UTILIZADAV', 'I', 1)");
    TParamdav p;
    p.Codempresa = "001";
    p.ValidarEstoque = 3;
    p.Efetuarreserva = 0;
    TDavValidaEstoqueBO::getInstancia(p);
    EXPECT_FALSE(TDavValidaEstoqueBO::naoValidaEstoque());
    EXPECT_TRUE(TDavValidaEstoqueBO::validarEstoqueNivel3());
    EXPECT_TRUE(TDavValidaEstoqueBO::semReserva());
    EXPECT_FALSE(TDavValidaEstoqueBO::reservaNoFaturamento());
    p.Efetuarreserva = 2;
    // The object itself is not used again; the static queries are what is checked. Efetuarreserva
    // 0 answered semReserva above, and 2 now answers reservaNoFaturamento.
    TDavValidaEstoqueBO outro(p);
    EXPECT_TRUE(TDavValidaEstoqueBO::reservaNoFaturamento());

    Executa("INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF) VALUES ('001', 'S')");
    // The parameters are held by an instance, so it is dropped to have the new PARAMECF row read.
    // From then on validation and both reservation modes are off, despite ValidarEstoque 3 and
    // Efetuarreserva 2.
    TParametrosBO::ResetInstance();
    EXPECT_TRUE(TDavValidaEstoqueBO::naoValidaEstoque());
    EXPECT_FALSE(TDavValidaEstoqueBO::validarEstoqueNivel3());
    EXPECT_FALSE(TDavValidaEstoqueBO::semReserva());
    EXPECT_FALSE(TDavValidaEstoqueBO::reservaNoFaturamento());
}

TEST_F(DavValidaEstoqueTest, RegraDoGrupo) {
    Executa("INSERT INTO PRODUTO (CODPROD, CODGRUPO) VALUES ('000123', '01')");
    Executa("INSERT INTO GRUPOSNAOVALIDAEST (CODGRUPO, CODSUBGRUPO) VALUES ('01', 'ZZZ')");
    TParamdav p;
    TDavValidaEstoqueBO sem(p);
    // Before the group option is set to 1 the answer is false, and an exempt group gives false
    // too. A true result needs the option on and a product outside the exemption, as in the last
    // check.
    EXPECT_FALSE(sem.validaEstoqueDoGrupo("000123", *conexao_));
    p.ValidarEstoquePorGrupo = 1;
    TDavValidaEstoqueBO bo(p);
    EXPECT_FALSE(bo.validaEstoqueDoGrupo("000123", *conexao_));
    Executa("UPDATE PRODUTO SET CODSUBGRUPO = '02'");
    EXPECT_TRUE(bo.validaEstoqueDoGrupo("000123", *conexao_));
}

} // namespace

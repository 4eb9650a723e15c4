/*
 * Checks that grade, lot and serial stock answer alike through IEstoque, which reads entries by
 * index. Each listing test fills a list in memory, moves it into the matching class and lets
 * Confere compare the getters with the expected rows. No database is involved.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "pos-records/products/compprod.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/stock/lotes.h"

namespace {

// The tests fill this by position, so the field order matters: swapping two of the doubles would
// still compile and compare the wrong values.
struct Entrada {
    std::string codigo;
    std::string descricao;
    double reservada;
    double disponivel;
    double quantidade;
    double preco;
    std::string fornecedor;
};

// A failed ASSERT leaves just this function, which must therefore return void. Checking the count
// first keeps the loop from indexing past the end.
void Confere(const IEstoque& estoque, const std::vector<Entrada>& esperadas) {
    ASSERT_EQ(estoque.getQuantidadeRegistros(), static_cast<int>(esperadas.size()));
    for (int i = 0; i < static_cast<int>(esperadas.size()); ++i) {
        SCOPED_TRACE(i);
        const Entrada& e = esperadas[static_cast<std::size_t>(i)];
        EXPECT_EQ(estoque.getCodigo(i), e.codigo);
        EXPECT_EQ(estoque.getDescricao(i), e.descricao);
        EXPECT_DOUBLE_EQ(estoque.getQuantidadeReservada(i), e.reservada);
        EXPECT_DOUBLE_EQ(estoque.getQuantidadeDisponivel(i), e.disponivel);
        EXPECT_DOUBLE_EQ(estoque.getQuantidade(i), e.quantidade);
        EXPECT_DOUBLE_EQ(estoque.getPrecoVenda(i), e.preco);
        EXPECT_EQ(estoque.getCodFornecedor(i), e.fornecedor);
        EXPECT_NE(estoque.getObjeto(i), nullptr);
    }
    // Valid indexes run from 0 to count - 1, so the count itself is the first one that must throw.
    EXPECT_THROW(estoque.getCodigo(static_cast<int>(esperadas.size())), plat::EListError);
}

TEST(Estoque, GradePorLinhaDeComplemento) {
    auto lista = std::make_unique<plat::TObjectList<TCompprod>>();
    TCompprod* padrao = lista->AddNew();
    padrao->Codgrade = "0000";
    padrao->DescricaoGrade = "GRADE PADRÃO";
    padrao->Estoque = 10;
    padrao->Quantbloqueada = 4;
    TCompprod* p = lista->AddNew();
    p->Codgrade = "0102";
    p->DescricaoGrade = "AZUL P";
    p->Estoque = 1.5;
    TEstoqueGrade estoque(std::move(lista));
    // Available is stock less blocked quantity: 10 - 4 = 6 in the first row, 1.5 - 0 = 1.5 in the
    // second. Grades carry no price or supplier, hence 0 and "".
    Confere(estoque, {{"0000", "GRADE PADRÃO", 4, 6, 10, 0, ""}, {"0102", "AZUL P", 0, 1.5, 1.5, 0, ""}});
    // Moving the list hands over ownership without moving its records, so p still points to the
    // second one.
    EXPECT_EQ(estoque.getObjeto(1), p);
}

TEST(Estoque, LotePorLinhaComDatas) {
    auto lista = std::make_unique<plat::TObjectList<TLotes>>();
    TLotes* l = lista->AddNew();
    l->Codlote = "L1";
    l->Dt_fabricacao = plat::EncodeDate(2026, 1, 5);
    l->Dt_validade = plat::EncodeDate(2027, 1, 5);
    l->Quantidade = 10;
    l->Qtdebaixada = 3;
    l->QtdeReservada = 2;
    l->Precovenda = 9.9;
    l->CodFornec = "000123";
    TEstoqueLote estoque(std::move(lista));
    // Available is 10 - 3 - 2 = 5, taking off both the withdrawn and the reserved quantity. The
    // total stays at 10, as entered.
    Confere(estoque, {{"L1", "Fabricação: 05/01/2026 - Validade: 05/01/2027", 2, 5, 10, 9.9, "000123"}});
}

TEST(Estoque, SerieUmaUnidadePorLinha) {
    auto lista = std::make_unique<TColContser>();
    TContser* livre = lista->AddNew();
    livre->Numserie = "SN1";
    livre->Valor = 100;
    livre->Codigoagente = "F01";
    TContser* reservada = lista->AddNew();
    reservada->Numserie = "SN2";
    // The reservation document is what turns this unit from available to reserved; the quantity
    // remains 1 either way.
    reservada->Tipodocreserva = "55";
    reservada->Doctoreserva = "00000001";
    TEstoqueSerie estoque(std::move(lista));
    Confere(estoque, {{"SN1", "SN1", 0, 1, 1, 100, "F01"}, {"SN2", "SN2", 1, 0, 1, 0, ""}});
}

TEST(Estoque, SemListaNenhumaEntrada) {
    // A null list counts as empty, so index 0 is already out of range.
    TEstoqueGrade grade(nullptr);
    EXPECT_EQ(grade.getQuantidadeRegistros(), 0);
    EXPECT_THROW(grade.getQuantidadeDisponivel(0), plat::EListError);
}

} // namespace

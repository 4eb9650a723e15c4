/*
 * Checks how the card-file types turn into XML and how their web service interface is registered.
 * Each Escreve appends one child to the same root, so the tests find the results by index in the
 * order of the calls.
 */
#include <gtest/gtest.h>

#include "backoffice/bank-collection/arquivocartao.h"
#include "platform/soap/remotable.h"
#include "platform/soap/xmlnode.h"

namespace {

using plat::soap::WriteXml;
using plat::soap::XmlNode;

TEST(ArquivoCartao, OptionalMembersAreWrittenOnlyOnceAssignedRequiredOnesAlways) {
    XmlNode raiz("r");
    retornoPagamentoCartao vazio;
    vazio.Escreve(raiz);
    EXPECT_EQ(WriteXml(raiz.children[0]), "<retornoPagamentoCartao/>");

    retornoPagamentoCartao r;
    // Zero is still an assignment, so the element is written; what counts is having been assigned,
    // not the value.
    r.numeroParcela = 0;
    r.valorBruto = 10.5;
    r.tipoMovimento = tipoMovimentoCartao::ANTECIPACAO;
    r.Escreve(raiz);
    EXPECT_EQ(WriteXml(raiz.children[1]), "<retornoPagamentoCartao><numeroParcela>0</numeroParcela><tipoMovimento>"
                                          "ANTECIPACAO</tipoMovimento><valorBruto>10.5</valorBruto>"
                                          "</retornoPagamentoCartao>");

    operadoraCartao o;
    // Nothing is assigned, yet the three required numbers come out as 0.
    o.Escreve(raiz);
    EXPECT_EQ(WriteXml(raiz.children[2]), "<operadoraCartao><numero>0</numero><tamanhoAutorizacao>0</tamanhoAutorizacao>"
                                          "<tamanhoDocumento>0</tamanhoDocumento></operadoraCartao>");

    retornoPagamentoCartaoV2 v2;
    v2.codigoBandeira = "VISA";
    // The base part's members are written directly among the V2 elements, without an element of
    // their own.
    v2.base.operadora = tipoOperadoraCartao::STONE;
    v2.valorOriginal = 3;
    v2.Escreve(raiz);
    EXPECT_EQ(WriteXml(raiz.children[3]), "<retornoPagamentoCartaoV2><codigoBandeira>VISA</codigoBandeira><operadora>"
                                          "STONE</operadora><valorOriginal>3</valorOriginal></retornoPagamentoCartaoV2>");
}

TEST(ArquivoCartao, TheInterfaceIsRegisteredWithAnEmptyNamespaceUntilSet) {
    RegistraArquivoCartao();
    const plat::soap::InterfaceInfo* i = plat::soap::FindInterface("ArquivoCartaoWebservice");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->xmlNamespace, "");
    EXPECT_EQ(i->encoding, "UTF-8");
    // Checked with ASSERT because index 6 below needs all seven operations.
    ASSERT_EQ(i->operations.size(), 7u);
    EXPECT_EQ(i->operations[6].name, "baixaArquivoConciliacao");
}

} // namespace

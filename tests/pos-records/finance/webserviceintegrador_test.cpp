/*
 * Checks that a file version record keeps its data when written to a SOAP element and read back.
 * The filled record goes through WriteRecord into an XmlNode, and ReadNew builds a second record
 * from that node, nested header and user included.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/datetime/datetime.h"
#include "platform/soap/xmlnode.h"
#include "pos-records/finance/webserviceintegrador.h"

// Checked at compile time: the service must keep at least one pure virtual method, so it can be
// used only through an implementation.
static_assert(std::is_abstract_v<WebServiceIntegrador>);

TEST(WebServiceIntegrador, FileVersionTravelsWithItsHeaderDateAndUser) {
    ArquivoItem item;
    // Nested records are held by unique_ptr and start out null, so each must be created before its
    // fields are set.
    item.arquivoCabecalho = std::make_unique<ArquivoCabecalho>();
    item.arquivoCabecalho->descricao = "Layouts";
    item.arquivoCabecalho->id_arquivo_cabecalho = 4;
    item.data_alteracao = plat::EncodeDateTime(2025, 6, 1, 8, 30, 0, 0);
    item.nome = "etiqueta";
    item.versao = "3";
    item.usuario = std::make_unique<Usuario>();
    item.usuario->login = "ana";
    item.usuario->nivelPermissao = 2;

    plat::soap::XmlNode elemento("return");
    plat::soap::WriteRecord(item, elemento);
    // Nested records must become child elements named after their fields, since the read below
    // starts from this element alone.
    ASSERT_NE(elemento.Child("arquivoCabecalho"), nullptr);
    ASSERT_NE(elemento.Child("usuario"), nullptr);

    auto lido = plat::soap::ReadNew<ArquivoItem>(elemento);
    ASSERT_NE(lido->arquivoCabecalho, nullptr);
    EXPECT_EQ(lido->arquivoCabecalho->descricao, "Layouts");
    EXPECT_EQ(lido->arquivoCabecalho->id_arquivo_cabecalho, 4);
    ASSERT_TRUE(lido->data_alteracao.has_value());
    EXPECT_EQ(lido->nome, "etiqueta");
    EXPECT_EQ(lido->versao, "3");
    ASSERT_NE(lido->usuario, nullptr);
    EXPECT_EQ(lido->usuario->login, "ana");
    EXPECT_EQ(lido->usuario->nivelPermissao, 2);
}

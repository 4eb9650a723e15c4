/*
 * Checks how delivery places, postcodes and customer pictures are stored. The places travel in an
 * in-memory RowSet: CriaTabelaLocais must give it its fields first, carregaLocaisEntrega fills it,
 * the tests append to it, and gravaLocaisEntrega writes it along with a list of identifiers to
 * delete. GRAVADO is 1 on a place read from LOCAL_ENTREGA and 0 on a new one. TCepDAO adds the
 * city code to a postcode, and TFotoClienteDados numbers pictures separately for each customer.
 */
#include <gtest/gtest.h>

#include "platform/data/rowset.h"
#include "general/cidades.h"
#include "backoffice/customer-satellites/ficha/fotocliente.h"
#include "backoffice/customer-satellites/ficha/localentrega.h"
#include "comum.h"

namespace {

class Locais : public mvtest::BaseFicha {
protected:
    void SetUp() override {
        BaseFicha::SetUp();
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, ENDERECOENT, BAIRROENT, CODCIDADEENT, ESTADOENT, CEPENT) VALUES "
             "('00000042', 'MARIA', 'RUA DA BAHIA', 'CENTRO', '00310', 'MG', '30160011')");
    }
    // ID 0 and GRAVADO 0 mark a place not stored yet; the save gives it its identifier. Post
    // completes the row.
    void Adiciona(plat::RowSet& locais, const std::string& nome, const std::string& endereco) {
        locais.Append();
        locais.FieldByName("ID").AsInteger(0);
        locais.FieldByName("CODCLIENTE").AsString("00000042");
        locais.FieldByName("DESCRICAO").AsString(nome);
        locais.FieldByName("ENDERECO").AsString(endereco);
        locais.FieldByName("GRAVADO").AsInteger(0);
        locais.FieldByName("CANCELADO").AsInteger(0);
        locais.Post();
    }
};

TEST_F(Locais, TheDefaultAddressComesFirstAndIsNeverWritten) {
    plat::RowSet locais;
    TLocalEntregaController::CriaTabelaLocais(locais);
    ASSERT_TRUE(TLocalEntregaController::get().carregaLocaisEntrega("00000042", locais));
    ASSERT_EQ(locais.RecordCount(), 1);
    EXPECT_EQ(locais.FieldByName("DESCRICAO").AsString(), "PADRÃO");
    EXPECT_EQ(locais.FieldByName("CIDADE").AsString(), "BELO HORIZONTE");
    // PADRÃO carries the same 0 as a new place, so that flag alone cannot keep it out of the save.
    EXPECT_EQ(locais.FieldByName("GRAVADO").AsInteger(), 0);
    // Nothing to write: false, nothing stored.
    EXPECT_FALSE(TLocalEntregaController::get().gravaLocaisEntrega(locais, {}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOCAL_ENTREGA"), 0);
    EXPECT_FALSE(TLocalEntregaController::get().carregaLocaisEntrega("00000099", locais));
    // A customer not found also empties the set, so the rows of the one loaded before do not
    // linger.
    EXPECT_EQ(locais.RecordCount(), 0);
}

TEST_F(Locais, TwoNewPlacesSavedTogetherGetTwoIdentifiers) {
    plat::RowSet locais;
    TLocalEntregaController::CriaTabelaLocais(locais);
    TLocalEntregaController::get().carregaLocaisEntrega("00000042", locais);
    Adiciona(locais, "OBRA DO CENTRO", "RUA A");
    Adiciona(locais, "FILIAL", "RUA B");
    ASSERT_TRUE(TLocalEntregaController::get().gravaLocaisEntrega(locais, {}));
    EXPECT_EQ(Conta("SELECT COUNT(DISTINCT ID) FROM LOCAL_ENTREGA WHERE CODCLIENTE = '00000042'"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOCAL_ENTREGA WHERE DESCRICAO = 'PADRÃO'"), 0);
    // Saving again updates the same rows.
    ASSERT_TRUE(TLocalEntregaController::get().gravaLocaisEntrega(locais, {}));
    // The first save has to leave the identifiers and the stored mark in the set, or this one
    // would insert both places again and the count would be 4.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOCAL_ENTREGA"), 2);

    // Read back: PADRÃO, then the stored places by identifier; a stored "PADRÃO" is left out.
    Exec("INSERT INTO LOCAL_ENTREGA (ID, CODCLIENTE, DESCRICAO) VALUES (900, '00000042', 'PADRÃO')");
    TLocalEntregaController::get().carregaLocaisEntrega("00000042", locais);
    // PADRÃO built from the customer, OBRA DO CENTRO and FILIAL; row 900 is not shown as a second
    // PADRÃO.
    ASSERT_EQ(locais.RecordCount(), 3);
    locais.First();
    locais.Next();
    EXPECT_EQ(locais.FieldByName("DESCRICAO").AsString(), "OBRA DO CENTRO");
    EXPECT_EQ(locais.FieldByName("GRAVADO").AsInteger(), 1);
    const std::string id = locais.FieldByName("ID").AsString();
    // A removed stored place is deleted by the next save.
    ASSERT_TRUE(TLocalEntregaController::get().gravaLocaisEntrega(locais, {id}));
    // The place was still in the set when its identifier was passed for deletion, so the deletion
    // wins over the update of the same row.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOCAL_ENTREGA WHERE ID = " + id), 0);
}

TEST_F(Locais, AFailedWriteRollsBackWithTheStoresSentence) {
    plat::RowSet locais;
    TLocalEntregaController::CriaTabelaLocais(locais);
    TLocalEntregaController::get().carregaLocaisEntrega("00000042", locais);
    Adiciona(locais, "BOM", "RUA A");
    Adiciona(locais, std::string(50, 'X'), std::string(60, 'Y'));
    // BOM can be written and the second place, changed below to RUA A2, cannot. Finding no rows
    // afterwards shows that the first write was undone too.
    Exec("ALTER TABLE LOCAL_ENTREGA ADD CONSTRAINT CK_LOCAL_TESTE CHECK (ENDERECO <> 'RUA A2')");
    locais.Last();
    locais.Edit();
    locais.FieldByName("ENDERECO").AsString("RUA A2");
    locais.Post();
    try {
        TLocalEntregaController::get().gravaLocaisEntrega(locais, {});
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // rfind from position 0 tests for a prefix: the opening sentence is fixed, and what
        // follows it is left unchecked.
        EXPECT_EQ(std::string(e.what()).rfind("Houve um erro ao gravar os locais de entrega.\r", 0), 0u) << e.what();
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOCAL_ENTREGA"), 0);
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Locais, PostalCodesWithTheirCityCode) {
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF, TIPOLOC) VALUES ('30160011', 'DA BAHIA', 'BELO HORIZONTE', "
         "'CENTRO', 'MG', 'R')");
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('39999000', 'SEM NOME', 'NENHURES', 'X', 'MG')");
    TCepDAO dao(*con);
    EXPECT_TRUE(dao.existeCep("30160011"));
    EXPECT_FALSE(dao.existeCep("30160012"));
    EXPECT_FALSE(dao.existeCep(" "));
    auto c = dao.buscaCepComCidade("30160011");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Codcidade, "00310");
    EXPECT_EQ(c->Tipoloc, "R");
    // NENHURES has no registered city, so the postcode is still returned, with an empty city code;
    // an unknown or empty postcode returns nothing.
    auto sem = dao.buscaCepComCidade("39999000");
    ASSERT_TRUE(sem);
    EXPECT_EQ(sem->Codcidade, "");
    EXPECT_FALSE(dao.buscaCepComCidade("00000000"));
    EXPECT_FALSE(dao.buscaCepComCidade(""));
}

class Fotos : public mvtest::BaseFicha {};

TEST_F(Fotos, TheNextPictureFollowsTheHighestSequenceAndKeepsItsBytes) {
    TFotoClienteDados dados(*con);
    // The length is given because the text holds a zero byte: without it the string would end
    // after "BM".
    const std::string bmp("BM\x00\x01\xff binary", 12);
    EXPECT_EQ(dados.Insere("00000042", "um"), 1);
    EXPECT_EQ(dados.Insere("00000042", "dois"), 2);
    EXPECT_EQ(dados.Insere("00000042", "tres"), 3);
    dados.Exclui("00000042", 2);
    // Pictures 1 and 3 remain, so the next is 3 + 1 = 4; numbering by count would give 3 again.
    EXPECT_EQ(dados.Insere("00000042", bmp), 4);
    EXPECT_EQ(dados.Insere("00000043", "outro"), 1);
    const auto fotos = dados.Lista("00000042");
    ASSERT_EQ(fotos.size(), 3u);
    bool achou = false;
    for (const auto& f : fotos)
        if (f.sequencia == 4) achou = f.foto == bmp;
    EXPECT_TRUE(achou);
}

TEST(FotoArquivo, ExtensionsAndTemporaryNames) {
    const std::string filtro = "All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp";
    EXPECT_TRUE(ExtensaoPermitida("/tmp/a.JPG", filtro));
    EXPECT_TRUE(ExtensaoPermitida("c:\\fotos\\a.bmp", filtro));
    EXPECT_TRUE(ExtensaoPermitida("a.jp", filtro));  // a part of an allowed extension passes
    EXPECT_FALSE(ExtensaoPermitida("a.png", filtro));
    EXPECT_FALSE(ExtensaoPermitida("semextensao", filtro));
    EXPECT_EQ(ArquivoTempFoto("00000042"), "00000042.jpg");
    // The directory parts are dropped, so a code cannot lead the temporary file to another folder.
    EXPECT_EQ(ArquivoTempFoto("../../x"), "x.jpg");
}

} // namespace

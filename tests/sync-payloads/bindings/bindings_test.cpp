/*
 * Builds the cupom, reducaoZ and cliente XML documents through their typed accessors and checks
 * the serialized text, without a database. Whole documents are compared as strings, so the order
 * of elements matters as much as their content. That order follows the first access to a field,
 * and in a cupom even a read can create an element, so the order of calls in a test is part of its
 * expectation. Two tests replay name=value lines from a fixture file and compare the result with a
 * stored XML file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sync-payloads/bindings/cliente.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/bindings/reducaoz.h"

namespace {

// Reads the file in one go and converts it to CP1252, the encoding the accessors work in. A file
// that can't be opened comes back as empty text instead of raising an error, so a wrong path shows
// up later as a mismatch against the golden.
std::string Fixture(const std::string& name) {
    // getenv returns null when the variable is unset; the path then starts from the working
    // directory.
    const char* root = std::getenv("MV_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/sync-payloads/bindings/fixtures/" + name,
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return plat::Utf8ToCp1252(s.str());  // fixtures are UTF-8 files; the program's text is not
}

// name=value lines, in the order a builder touches them.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& text) {
    // A vector rather than a map, because names may repeat (totalizador does) and the file's order
    // decides the order of the elements.
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& line : plat::SplitLines(text)) {
        auto eq = line.find('=');
        // Cuts at the first equals sign, so a=b=c gives a and b=c. An empty value is kept, while a
        // line without the sign is dropped.
        if (eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

TEST(CupomDocument, ElementsInTheOrderOfFirstTouch) {
    auto c = cupom::Newcupom();
    c->Set_coo("1");
    c->Set_codDav("D");
    // Writing coo again replaces the text in place: the element stays ahead of codDav instead of
    // moving to the end.
    c->Set_coo("2");
    EXPECT_EQ(c->XML(), "<cupom><coo>2</coo><codDav>D</codDav></cupom>");
    EXPECT_EQ(c->Get_coo(), "2");
}

// Reading an absent field returns an empty string or an empty list, yet leaves an empty element
// behind. Code that must not alter the document has to look with FindChild instead of a getter.
TEST(CupomDocument, ReadsAndEmptyValuesLeaveTheirElements) {
    auto c = cupom::Newcupom();
    EXPECT_EQ(c->Get_coo(), "");
    EXPECT_EQ(c->Get_cheques()->Count(), 0);
    // Setting an empty string still creates the element, so obs appears in the output with no
    // text.
    c->Set_obs("");
    c->Set_CodiTotCartafrete("07");
    c->Set_DescTotCartaFrete("CARTA FRETE");
    EXPECT_EQ(c->XML(), "<cupom><coo></coo><cheques></cheques><obs></obs><CodiTotCartafrete>07</CodiTotCartafrete>"
                        "<DescTotCartaFrete>CARTA FRETE</DescTotCartaFrete></cupom>");
}

TEST(CupomDocument, SpecialAndAccentedTextSurvive) {
    auto c = cupom::Newcupom();
    // Markup characters are escaped when serialized and restored when read, so callers pass plain
    // text.
    c->Set_obs("A&B<cupom>");
    c->Set_nome("JOÃO Ç");
    EXPECT_EQ(c->Get_obs(), "A&B<cupom>");
    EXPECT_EQ(c->Get_nome(), "JOÃO Ç");
    EXPECT_EQ(c->XML(), "<cupom><obs>A&amp;B&lt;cupom&gt;</obs><nome>JOÃO Ç</nome></cupom>");
    // XML() yields text in the program's encoding, whereas SaveToBytes yields UTF-8: Ã becomes the
    // bytes C3 83 and Ç becomes C3 87.
    std::string bytes = c->OwnerDocument()->SaveToBytes();
    EXPECT_NE(bytes.find("<nome>JO\xC3\x83O \xC3\x87</nome>"), std::string::npos);
}

TEST(CupomDocument, ReturnsAreBuiltUnderTheirOwnRoot) {
    // The optional argument replaces the root name; the fields beneath keep the names they have in
    // a cupom.
    auto d = cupom::Newcupom("devolucaoNFCe");
    d->Set_obs("<cupom>");
    d->Set_serie("1");
    EXPECT_EQ(d->XML(), "<devolucaoNFCe><obs>&lt;cupom&gt;</obs><serie>1</serie></devolucaoNFCe>");
}

TEST(CupomItems, SerialNumbersAndGrade) {
    auto c = cupom::Newcupom();
    cupom::TXMLItemJavaType* item = c->Get_itens()->Add();
    item->Set_codProd("123");
    // The getters are called again on each turn and must reach the same nested list, so the three
    // serials end up under one serie element.
    for (const char* serial : {"S1", "S2", "S3"}) item->Get_numSerie()->Get_serie()->Add(serial);
    item->Set_vlrUnit("10.5");
    cupom::TXMLItemJavaType* plain = c->Get_itens()->Add();  // nothing written: an empty itemJava
    EXPECT_EQ(c->XML(), "<cupom><itens><itemJava><codProd>123</codProd><numSerie><serie><string>S1</string>"
                        "<string>S2</string><string>S3</string></serie></numSerie><vlrUnit>10.5</vlrUnit>"
                        "</itemJava><itemJava></itemJava></itens></cupom>");
    cupom::TXMLSerieType* serie = item->Get_numSerie()->Get_serie();
    EXPECT_EQ(serie->Count(), 3);
    EXPECT_EQ(serie->Items(2), "S3");
    // Indexes start at zero, so with three entries the last valid one is 2.
    EXPECT_THROW(serie->Items(3), plat::EListError);

    cupom::TXMLRelacionamentoGradeType* grade = plain->Get_relacionamentoGrade();
    // The integer getter creates the missing element and then fails to convert its empty text. The
    // exception doesn't undo the creation, which the next check shows.
    EXPECT_THROW(grade->Get_idRelacionamentoGrade(), plat::EConvertError);
    EXPECT_EQ(plain->XML(), "<itemJava><relacionamentoGrade><idRelacionamentoGrade></idRelacionamentoGrade>"
                            "</relacionamentoGrade></itemJava>");
    // The setter fills the empty element left by the failed read, and negative numbers are stored
    // as plain text.
    grade->Set_idRelacionamentoGrade(-999);
    EXPECT_EQ(grade->Get_idRelacionamentoGrade(), -999);
    EXPECT_EQ(grade->ChildText("idRelacionamentoGrade"), "-999");
}

TEST(CupomItems, ListOperations) {
    auto c = cupom::Newcupom();
    cupom::TXMLItensType* itens = c->Get_itens();
    itens->Add()->Set_codProd("A");
    itens->Add()->Set_codProd("B");
    EXPECT_EQ(itens->Count(), 2);
    EXPECT_EQ(itens->Items(0)->Get_codProd(), "A");
    // Inserting at 0 pushes the existing items back by one: A moves to index 1 and B to index 2.
    itens->Insert(0)->Set_codProd("first");
    ASSERT_EQ(itens->Count(), 3);
    EXPECT_EQ(itens->Items(0)->Get_codProd(), "first");
    EXPECT_EQ(itens->Items(1)->Get_codProd(), "A");
    // Caught by hand because the message is checked too: it must carry the rejected index, here 3
    // in a list of three.
    try {
        itens->Items(3);
        FAIL();
    } catch (const plat::EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (3)");
    }
    // Index 1 is A after the insertion, so first and B remain.
    itens->Delete(1);
    EXPECT_EQ(c->XML(), "<cupom><itens><itemJava><codProd>first</codProd></itemJava>"
                        "<itemJava><codProd>B</codProd></itemJava></itens></cupom>");
    c->ClearChildNodes();  // what the engine does when it is done
    EXPECT_EQ(c->XML(), "<cupom></cupom>");
}

TEST(CupomPayments, ListsAndTheirItems) {
    auto c = cupom::Newcupom();
    for (const char* valor : {"10.00", "20.00"}) c->Get_cheques()->Add()->Set_valor(valor);
    cupom::TXMLCartaoJavaType* cartao = c->Get_cartoes()->Add();
    cartao->Set_docGerado(0);
    cupom::TXMLConvenioJavaType* conv = c->Get_convenios()->Add();
    conv->Set_idConvenioCartao("7");
    cupom::TXMLFinanceiraJavaType* fin = c->Get_financeiras()->Add();
    fin->Set_idPlano("3");
    fin->Set_valor("99.90");
    cupom::TXMLCarteiraDigitalJavaType* wallet = c->Get_carteirasDigitais()->Add();
    wallet->Set_valor("1");
    // A second write to the same item replaces the value, leaving a single valor with 2.
    wallet->Set_valor("2");
    // This failed read also leaves its mark: the expected XML has an empty idCarteiraDigital after
    // valor.
    EXPECT_THROW(wallet->Get_idCarteiraDigital(), plat::EConvertError);
    c->Get_creditos()->Add()->Set_usuario("CAIXA");
    c->Get_parcelasAvulsas()->Add()->Set_dataVenc("10/01/2027");
    EXPECT_EQ(c->Get_convenios()->Count(), 1);
    EXPECT_EQ(c->Get_financeiras()->Count(), 1);
    EXPECT_EQ(c->XML(),
              "<cupom><cheques><chequeJava><valor>10.00</valor></chequeJava><chequeJava><valor>20.00</valor>"
              "</chequeJava></cheques><cartoes><cartaoJava><docGerado>0</docGerado></cartaoJava></cartoes>"
              "<convenios><convenioJava><idConvenioCartao>7</idConvenioCartao></convenioJava></convenios>"
              "<financeiras><financeiraJava><idPlano>3</idPlano><valor>99.90</valor></financeiraJava>"
              "</financeiras><carteirasDigitais><carteiraDigitalJava><valor>2</valor><idCarteiraDigital>"
              "</idCarteiraDigital></carteiraDigitalJava></carteirasDigitais><creditos><creditoJava>"
              "<usuario>CAIXA</usuario></creditoJava></creditos><parcelasAvulsas><parcAvulsaJava>"
              "<dataVenc>10/01/2027</dataVenc></parcAvulsaJava></parcelasAvulsas></cupom>");
}

TEST(ReducaoZDocument, BuiltFromAFixtureMatchesItsGolden) {
    using reducaoZ::TXMLReducaoZType;
    // Links the names used in the fixture to member functions. The map's sorting has no effect on
    // the output, since the loop follows the fixture's lines. A name absent from the map makes
    // at() throw, which fails the test.
    std::map<std::string, void (TXMLReducaoZType::*)(const std::string&)> setters{
        {"filial", &TXMLReducaoZType::Set_filial}, {"numeroMaquina", &TXMLReducaoZType::Set_numeroMaquina},
        {"numeroSerie", &TXMLReducaoZType::Set_numeroSerie}, {"dataMovimento", &TXMLReducaoZType::Set_dataMovimento},
        {"crz", &TXMLReducaoZType::Set_crz}, {"coo", &TXMLReducaoZType::Set_coo}, {"cro", &TXMLReducaoZType::Set_cro},
        {"dataEmissao", &TXMLReducaoZType::Set_dataEmissao}, {"horaEmissao", &TXMLReducaoZType::Set_horaEmissao},
        {"vendaBrutaDiaria", &TXMLReducaoZType::Set_vendaBrutaDiaria},
        {"espelhoRedZ", &TXMLReducaoZType::Set_espelhoRedZ}, {"cooInicial", &TXMLReducaoZType::Set_cooInicial},
        {"cooFinal", &TXMLReducaoZType::Set_cooFinal},
        {"contadoresReducoes", &TXMLReducaoZType::Set_contadoresReducoes},
        {"reinicioOperacao", &TXMLReducaoZType::Set_reinicioOperacao},
        {"vendaBruta", &TXMLReducaoZType::Set_vendaBruta},
        {"totalizadorGeral", &TXMLReducaoZType::Set_totalizadorGeral},
        {"cancelamentos", &TXMLReducaoZType::Set_cancelamentos}, {"descontos", &TXMLReducaoZType::Set_descontos},
        {"mapaResumo", &TXMLReducaoZType::Set_mapaResumo}, {"dataReducao", &TXMLReducaoZType::Set_dataReducao},
        {"grandeTotal", &TXMLReducaoZType::Set_grandeTotal}};
    auto z = reducaoZ::NewreducaoZ();
    for (const auto& [name, value] : Pairs(Fixture("reducaoz_input.txt"))) {
        // Totalisers are list items, so they can't go through the setter table. Their value holds
        // two parts, the name before the bar and the amount after it.
        if (name == "totalizador") {
            auto bar = value.find('|');
            reducaoZ::TXMLTotalizadorType* t = z->Get_totalizador()->Add();
            t->Set_totalizador(value.substr(0, bar));
            t->Set_valor(value.substr(bar + 1));
        } else {
            (z.get()->*setters.at(name))(value);
        }
    }
    // An exact comparison: whitespace or a final newline in the golden would count as a
    // difference.
    EXPECT_EQ(z->XML(), Fixture("reducaoz_golden.xml"));
    EXPECT_EQ(z->Get_totalizador()->Count(), 2);
    EXPECT_EQ(z->Get_totalizador()->Items(1)->Get_totalizador(), "F1");
    EXPECT_EQ(z->Get_espelhoRedZ(), "REDUÇÃO Z & MAPA <1>");
}

TEST(ReducaoZDocument, WithoutTotalisersGrandTotalFollowsTheDate) {
    auto z = reducaoZ::NewreducaoZ();
    z->Set_dataReducao("01/01/2027");
    // Unlike the cheques of a cupom, counting the totalisers leaves no element behind: they sit
    // directly under the root with no wrapper around them.
    EXPECT_EQ(z->Get_totalizador()->Count(), 0);
    z->Set_grandeTotal("1");
    EXPECT_EQ(z->XML(), "<reducaoZ><dataReducao>01/01/2027</dataReducao><grandeTotal>1</grandeTotal></reducaoZ>");
}

TEST(ClienteDocument, BuiltFromAFixtureMatchesItsGolden) {
    using cliente::TXMLClienteType;
    auto c = cliente::Newcliente();
    for (const auto& [name, value] : Pairs(Fixture("cliente_input.txt"))) {
        // These two setters take integers, so the text is converted first. Other names go to
        // SetChildText as they are, so a misspelt one becomes an element and is noticed in the
        // golden comparison.
        if (name == "idCliente") c->Set_idCliente(plat::StrToInt(value));
        else if (name == "codigoIbge") c->Set_codigoIbge(plat::StrToInt(value));
        else c->SetChildText(name, value);
    }
    EXPECT_EQ(c->XML(), Fixture("cliente_golden.xml"));  // no logradouro: cpfCnpj runs into numero
    EXPECT_EQ(c->Get_idCliente(), 57);
    EXPECT_EQ(c->Get_codigoIbge(), 3550308);
    EXPECT_EQ(c->Get_nome(), "JOSÉ DA SILVA & FILHOS");
    // A new document has no codigoIbge, and a missing number is a conversion error rather than 0.
    EXPECT_THROW(cliente::Newcliente()->Get_codigoIbge(), plat::EConvertError);
}

} // namespace

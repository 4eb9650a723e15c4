/*
 * Checks the typed wrappers around fiscal XML: a document is loaded from a file or a string, or
 * created empty, then read and filled through chained getters. Asking for an absent group appends
 * an empty one, so a read can change the tree, and the order of first touches decides the order of
 * the serialised elements. Text fields read as empty when absent, while integer fields throw a
 * conversion error. A wrong root or namespace is told apart from text that cannot be parsed by the
 * exception type. The cases that need real files share one fixture with a scratch directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fiscal-docs/integrador.h"
#include "fiscal-docs/nfe310.h"
#include "fiscal-docs/soapenvelopenfce.h"
#include "platform/text/text.h"
#include "platform/xml/xml.h"

namespace {

// A 3.10 NFC-e as the signer program stores it: signed, consumer not identified, three payments.
const char* const kNota = R"(<?xml version="1.0" encoding="UTF-8"?>
<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe Id="NFe35150300000000000191650010000000011000000015" versao="3.10">
<ide><cUF>35</cUF><cNF>00000001</cNF><natOp>VENDA</natOp><indPag>0</indPag><mod>65</mod><serie>1</serie><nNF>1</nNF>
<dhEmi>2015-03-01T10:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp>
<tpEmis>1</tpEmis><cDV>5</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres>
<procEmi>0</procEmi><verProc>1.0</verProc></ide>
<emit><CNPJ>00000000000191</CNPJ><xNome>Loja Teste</xNome><enderEmit><xLgr>Rua A</xLgr><nro>10</nro>
<xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>São Paulo</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais>
<xPais>Brasil</xPais><fone>11987654321</fone></enderEmit><IE>111111111111</IE><CRT>1</CRT></emit>
<det nItem="1"><prod><cProd>0001</cProd><cEAN>7891234567895</cEAN><xProd>Café</xProd><NCM>09012100</NCM><CFOP>5102</CFOP>
<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.00</vUnCom><vProd>10.00</vProd><cEANTrib></cEANTrib><uTrib>UN</uTrib>
<qTrib>1.0000</qTrib><vUnTrib>10.00</vUnTrib><indTot>1</indTot></prod>
<imposto><ICMS><ICMS40><orig>0</orig><CST>40</CST></ICMS40></ICMS></imposto></det>
<det nItem="2"><prod><cProd></cProd><xProd>Pão</xProd></prod></det>
<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vProd>10.00</vProd><vNF>10.00</vNF></ICMSTot></total>
<transp><modFrete>9</modFrete></transp>
<pag><tPag>01</tPag><vPag>5.00</vPag></pag><pag><tPag>03</tPag><vPag>3.00</vPag></pag><pag><tPag>04</tPag><vPag>2.00</vPag></pag>
</infNFe><Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo/><SignatureValue>abc</SignatureValue></Signature></NFe>)";

// Gives a test a directory that exists from SetUp to TearDown, so the loaders can be handed real
// paths. NFe310Test and IntegradorArquivo are aliases of it, which puts the cases under separate
// suite names without a second class.
class Arquivos : public ::testing::Test {
protected:
    // Process id and test name both go into the directory name, for instance
    // mvbind4242AbsentGroupIsAppendedEmpty for process 4242, so runs going on at once do not
    // delete each other's files. current_test_info() is null outside a running test; this
    // initialiser runs when gtest constructs the fixture for a test, which is late enough.
    std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                  ("mvbind" + std::to_string(::getpid()) +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(pasta); }
    void TearDown() override { std::filesystem::remove_all(pasta); }
    // The file holds UTF-8, as the signer program writes it.
    std::string Grava(const std::string& nome, const std::string& texto) {
        std::string caminho = (pasta / nome).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a loader opens it. The argument is taken as Windows-1252, so an accented
        // literal goes out as UTF-8 and has to come back from a getter equal to the same literal.
        std::ofstream(caminho, std::ios::binary) << plat::Cp1252ToUtf8(texto);
        return caminho;
    }
};

using NFe310Test = Arquivos;

TEST_F(NFe310Test, ReadsTheNoteThePrintoutNeeds) {
    auto nfe = NFe310::LoadNFe310(Grava("nota.xml", kNota));
    EXPECT_EQ(nfe->Get_xmlns(), "http://www.portalfiscal.inf.br/nfe");
    NFe310::TXMLInfNFeType* inf = nfe->Get_infNFe();
    EXPECT_EQ(inf->Get_versao(), "3.10");
    EXPECT_EQ(inf->Get_ide()->Get_cNF(), 1);  // leading zeros dropped
    EXPECT_EQ(inf->Get_ide()->Get_dhEmi(), "2015-03-01T10:00:00-03:00");
    // The postal code is bound as an integer, so 01001000 arrives as 1001000; a caller that wants
    // eight digits has to pad it again.
    EXPECT_EQ(inf->Get_emit()->Get_enderEmit()->Get_CEP(), 1001000);
    EXPECT_EQ(inf->Get_emit()->Get_enderEmit()->Get_xMun(), "São Paulo");
    ASSERT_EQ(inf->Get_det()->Count(), 2);
    EXPECT_EQ(inf->Get_det()->Items(0)->Get_nItem(), 1);
    // The product code is bound as text and keeps its leading zeros, unlike cNF above.
    EXPECT_EQ(inf->Get_det()->Items(0)->Get_prod()->Get_cProd(), "0001");
    EXPECT_EQ(inf->Get_det()->Items(0)->Get_prod()->Get_xProd(), "Café");
    EXPECT_EQ(inf->Get_det()->Items(0)->Get_imposto()->Get_ICMS()->Get_ICMS40()->Get_CST(), 40);
    // Amounts are compared as text: the decimal point and both decimals stay as the XML has them.
    EXPECT_EQ(inf->Get_total()->Get_ICMSTot()->Get_vNF(), "10.00");
    // The pag elements are plain siblings under infNFe, with no element around them; the getter
    // gathers them into one list. Valid indexes are 0 to 2, so index 3 is the first one refused.
    ASSERT_EQ(inf->Get_pag()->Count(), 3);
    EXPECT_EQ(inf->Get_pag()->Items(0)->Get_tPag(), "01");
    EXPECT_EQ(inf->Get_pag()->Items(1)->Get_tPag(), "03");
    EXPECT_EQ(inf->Get_pag()->Items(2)->Get_vPag(), "2.00");
    EXPECT_THROW(inf->Get_pag()->Items(3), plat::EListError);
}

TEST_F(NFe310Test, AbsentConsumerReadsEmptyAndItsIntegerFails) {
    auto nfe = NFe310::LoadNFe310(Grava("nota.xml", kNota));
    // The note has no dest element, yet the getter gives a usable node, so text fields can be read
    // without a null check. An integer has no empty value to return, hence the cast error for
    // indIEDest.
    NFe310::TXMLDestType* dest = nfe->Get_infNFe()->Get_dest();
    EXPECT_EQ(dest->Get_CPF(), "");
    EXPECT_EQ(dest->Get_CNPJ(), "");
    EXPECT_EQ(dest->Get_xNome(), "");
    EXPECT_THROW(dest->Get_indIEDest(), plat::EVariantTypeCastError);
}

TEST_F(NFe310Test, IntegerTypedTextsFailAsTheLayoutBindsThem) {
    auto nfe = NFe310::LoadNFe310(Grava("nota.xml", kNota));
    NFe310::TXMLInfNFeType* inf = nfe->Get_infNFe();
    // 11987654321 is above 2147483647, the largest signed 32-bit integer, so an eleven-digit phone
    // number fails as an overflow and not as bad text.
    EXPECT_THROW(inf->Get_emit()->Get_enderEmit()->Get_fone(), plat::EVariantOverflowError);
    // EXPECT_THROW would also accept a class derived from the one it names. Separate handlers,
    // with the overflow one first, make sure that "UN" fails as a cast error and nothing else.
    try {
        inf->Get_det()->Items(0)->Get_prod()->Get_uTrib();
        // Reached only if the getter returns a value. FAIL() records the failure and returns from
        // the test, so the handlers below do not swallow it.
        FAIL();
    } catch (const plat::EVariantOverflowError&) {
        FAIL() << "letters are no overflow";
    } catch (const plat::EVariantTypeCastError&) {
    }
    // An empty product code is no value, unlike an empty text.
    EXPECT_THROW(inf->Get_det()->Items(1)->Get_prod()->Get_cProd(), plat::EVariantTypeCastError);
    // The second item has no cEAN element at all, and that reads as empty text.
    EXPECT_EQ(inf->Get_det()->Items(1)->Get_prod()->Get_cEAN(), "");
}

TEST_F(NFe310Test, AbsentGroupIsAppendedEmpty) {
    auto nfe = NFe310::LoadNFe310(Grava("nota.xml", kNota));
    NFe310::TXMLInfNFeType* inf = nfe->Get_infNFe();
    // This read is what creates infAdic; the checks below look at the node it left behind.
    EXPECT_EQ(inf->Get_infAdic()->Get_infCpl(), "");
    // The new group goes after the last existing child, here behind the three pag elements,
    // whatever place the layout gives it.
    plat::TXMLNode* ultimo = inf->ChildAt(inf->ChildCount() - 1);
    EXPECT_EQ(ultimo->LocalName(), "infAdic");
    EXPECT_EQ(ultimo->NamespaceURI(), NFe310::TargetNamespace);
    // The signature lies in its own namespace: not found, a new empty group instead.
    EXPECT_EQ(nfe->Get_Signature()->Get_SignatureValue(), "");
    EXPECT_EQ(nfe->Get_xmlns(), NFe310::TargetNamespace);
}

TEST_F(NFe310Test, OnlyAnNFeRootInItsNamespaceLoads) {
    // Well-formed XML with the right namespace but another root name fails at the binding step, as
    // does the right name without a namespace. A path with no file behind it fails earlier, as a
    // document error.
    EXPECT_THROW(NFe310::LoadNFe310(Grava("outra.xml", "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>")),
                 plat::EIntfCastError);
    EXPECT_THROW(NFe310::LoadNFe310(Grava("semns.xml", "<NFe/>")), plat::EIntfCastError);
    EXPECT_THROW(NFe310::LoadNFe310((pasta / "nada.xml").string()), plat::EXMLDocError);
}

TEST(Integrador, CommandSerialisesInTheOrderItWasWritten) {
    auto cmd = IntegradorComando::NewIntegrador();
    cmd->Get_Identificador()->Set_Valor("123");
    cmd->Get_Componente()->Set_Nome("NFCE");
    cmd->Get_Componente()->Get_Metodo()->Set_Nome("HNfeAutorizacaoLote12");
    for (const char* nome : {"numeroSessao", "cUF"}) {
        // Add() appends a Parametro and returns it, so the list order is the order of the calls.
        auto* p = cmd->Get_Componente()->Get_Metodo()->Get_Parametros()->Add();
        p->Set_Nome(nome);
        p->Set_Valor(std::string(nome) == "cUF" ? "23" : "123");
    }
    // Nome is an attribute on Componente and Metodo but a child element in Parametro, although the
    // setter has the same name in all three.
    EXPECT_EQ(cmd->XML(),
              "<Integrador><Identificador><Valor>123</Valor></Identificador>"
              "<Componente Nome=\"NFCE\"><Metodo Nome=\"HNfeAutorizacaoLote12\"><Parametros>"
              "<Parametro><Nome>numeroSessao</Nome><Valor>123</Valor></Parametro>"
              "<Parametro><Nome>cUF</Nome><Valor>23</Valor></Parametro>"
              "</Parametros></Metodo></Componente></Integrador>");

    // Touched the other way round, the elements come out the other way round.
    auto inverso = IntegradorComando::NewIntegrador();
    // Only the name is set and Metodo is never asked for, so Componente stays without children; it
    // is written with an opening and a closing tag, not as a self-closing one.
    inverso->Get_Componente()->Set_Nome("NFCE");
    inverso->Get_Identificador()->Set_Valor("1");
    EXPECT_EQ(inverso->XML(),
              "<Integrador><Componente Nome=\"NFCE\"></Componente><Identificador><Valor>1</Valor></Identificador>"
              "</Integrador>");
}

TEST(Integrador, InsertPlacesTheItemAtItsIndex) {
    auto cmd = IntegradorComando::NewIntegrador();
    auto* pars = cmd->Get_Componente()->Get_Metodo()->Get_Parametros();
    pars->Add()->Set_Nome("a");
    pars->Add()->Set_Nome("b");
    // Inserting at 0 shifts the present items up and replaces none: a, b becomes c, a, b.
    pars->Insert(0)->Set_Nome("c");
    ASSERT_EQ(pars->Count(), 3);
    EXPECT_EQ(pars->Items(0)->Get_Nome(), "c");
    EXPECT_EQ(pars->Items(1)->Get_Nome(), "a");
    EXPECT_EQ(pars->Items(2)->Get_Nome(), "b");
}

using IntegradorArquivo = Arquivos;

TEST_F(IntegradorArquivo, FiscalAnswerReadsIdentifierAndReturn) {
    auto r = IntegradorRespostaFiscal::LoadIntegrador(Grava(
        "r.xml", "<Integrador><Identificador><Valor>4711</Valor></Identificador>"
                 "<IntegradorResposta><Codigo>AP</Codigo><Valor>Arquivo processado</Valor></IntegradorResposta>"
                 "<Resposta><retorno>4711|08000|ok</retorno></Resposta></Integrador>"));
    // The identifier is an integer in an answer, though the command above sets it as text.
    EXPECT_EQ(r->Get_Identificador()->Get_Valor(), 4711);
    EXPECT_EQ(r->Get_IntegradorResposta()->Get_Codigo(), "AP");
    // The return text is handed over whole; splitting it at the bars is left to the caller.
    EXPECT_EQ(r->Get_Resposta()->Get_retorno(), "4711|08000|ok");
}

TEST_F(IntegradorArquivo, AbsentAnswerIsAppendedEmpty) {
    auto r = IntegradorRespostaFiscal::LoadIntegrador(
        Grava("r.xml", "<Integrador><Identificador><Valor>1</Valor></Identificador></Integrador>"));
    EXPECT_EQ(r->Get_Resposta()->Get_retorno(), "");
    // Both Resposta and the retorno inside it were added by the read above. After such a read, a
    // missing answer and an empty one look the same.
    EXPECT_EQ(r->XML(), "<Integrador><Identificador><Valor>1</Valor></Identificador>"
                        "<Resposta><retorno></retorno></Resposta></Integrador>");
}

TEST_F(IntegradorArquivo, IdentifierMustBeANumber) {
    for (const char* valor : {"abc", ""}) {
        auto r = IntegradorRespostaFiscal::LoadIntegrador(Grava(
            "r.xml", std::string("<Integrador><Identificador><Valor>") + valor + "</Valor></Identificador></Integrador>"));
        // Letters and an empty element fail alike; the streamed value tells which of the two
        // passes broke.
        EXPECT_THROW(r->Get_Identificador()->Get_Valor(), plat::EVariantTypeCastError) << valor;
    }
}

TEST_F(IntegradorArquivo, OtherAnswerKindsAndWrongRoot) {
    auto c = IntegradorRespostaCartao::LoadIntegrador(Grava(
        "c.xml", "<Integrador><Resposta><CodigoAutorizacao>A1B2</CodigoAutorizacao><Parcelas>3</Parcelas>"
                 "<ValorPagamento></ValorPagamento></Resposta></Integrador>"));
    EXPECT_EQ(c->Get_Resposta()->Get_CodigoAutorizacao(), "A1B2");
    EXPECT_EQ(c->Get_Resposta()->Get_Parcelas(), 3);
    // The element is there but empty, and an empty text does not convert to a number.
    EXPECT_THROW(c->Get_Resposta()->Get_ValorPagamento(), plat::EVariantTypeCastError);
    auto n = IntegradorRespostaNumerica::LoadIntegrador(
        Grava("n.xml", "<Integrador><Resposta><retorno>7</retorno></Resposta></Integrador>"));
    // retorno is an integer here and text in the fiscal answer, so the caller has to pick the
    // answer kind before loading.
    EXPECT_EQ(n->Get_Resposta()->Get_retorno(), 7);
    auto p = IntegradorRespostaPagamento::NewIntegrador();
    p->Get_Resposta()->Set_IdPagamento(9);
    EXPECT_EQ(p->XML(), "<Integrador><Resposta><IdPagamento>9</IdPagamento></Resposta></Integrador>");
    EXPECT_THROW(IntegradorRespostaFiscal::LoadIntegrador(Grava("x.xml", "<Resposta/>")), plat::EIntfCastError);
}

TEST(SoapEnvelope, PrefixedBodyIsFoundAndSerialisesWithItsDeclaration) {
    auto env = SoapEnvelopeNFCe::GetEnvelope(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap:Body><nfeAutorizacaoLoteResult xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao\">"
        "<retEnviNFe versao=\"3.10\"><cStat>104</cStat></retEnviNFe></nfeAutorizacaoLoteResult></soap:Body>"
        "</soap:Envelope>");
    SoapEnvelopeNFCe::TXMLBodyType* body = env->Get_Body();
    // Counted after Get_Body(), so a Body appended because the prefixed one was missed would make
    // it 2.
    EXPECT_EQ(env->ChildCount(), 1);  // the existing Body, nothing appended
    const std::string xml = body->XML();
    // rfind with position 0 can match only at the start, so this is a prefix test. The soap prefix
    // is declared on Envelope in the input, yet the Body written by itself carries the declaration
    // too.
    EXPECT_EQ(xml.rfind("<soap:Body xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">", 0), 0u) << xml;
    // The result lies in the web service's namespace, not the envelope's: not found.
    EXPECT_EQ(body->Get_nfeAutorizacaoLoteResult()->Get_retEnviNFe()->Get_xMotivo(), "");
    // The two children are the result from the input and the empty one that the getter appended.
    EXPECT_EQ(body->ChildCount(), 2);
}

TEST(SoapEnvelope, ReadsTheLotAnswerAndAppendsAMissingHeader) {
    auto env = SoapEnvelopeNFCe::GetEnvelope(
        "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body><nfeAutorizacaoLoteResult>"
        "<retEnviNFe versao=\"3.10\"><tpAmb>2</tpAmb><cStat>103</cStat><xMotivo>Lote recebido</xMotivo>"
        "<cUF>23</cUF></retEnviNFe></nfeAutorizacaoLoteResult></Body></Envelope>");
    // Here the default namespace of Envelope covers all its descendants, so the whole chain finds
    // the existing elements.
    auto* ret = env->Get_Body()->Get_nfeAutorizacaoLoteResult()->Get_retEnviNFe();
    EXPECT_EQ(ret->Get_versao(), "3.10");
    EXPECT_EQ(ret->Get_cStat(), 103);
    EXPECT_EQ(ret->Get_cUF(), 23);
    EXPECT_EQ(ret->Get_xMotivo(), "Lote recebido");
    EXPECT_EQ(ret->Get_dhRecbto(), "");
    EXPECT_EQ(env->Get_Header()->LocalName(), "Header");
    // The missing Header is appended, so it sits at index 1, behind Body.
    EXPECT_EQ(env->ChildAt(1)->LocalName(), "Header");
    EXPECT_THROW(env->Get_Header()->Get_nfeCabecMsg()->Get_cUF(), plat::EVariantTypeCastError);
    // An Envelope without the SOAP namespace parses but cannot be bound; the unclosed tag below
    // fails already in the parser.
    EXPECT_THROW(SoapEnvelopeNFCe::GetEnvelope("<Envelope/>"), plat::EIntfCastError);
    EXPECT_THROW(SoapEnvelopeNFCe::GetEnvelope("<Envelope"), plat::EDOMParseError);
}

} // namespace

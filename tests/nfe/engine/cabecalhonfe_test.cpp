// The NF-e document frame and its header groups on real databases, and the small routines every
// group uses.
#include <gtest/gtest.h>


#include <cstring>
#include <deque>
#include <filesystem>
#include <unistd.h>

#include "core/conexao.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/infoimportacao.h"
#include "nfe/engine/registroscorrecao.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/random/random.h"
#include "platform/text/text.h"
#include "platform/xml/schema.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "notasnfe.h"

namespace {


// ---- routines without a database

TEST(ChaveAcesso, CheckDigitIsModulo11OfTheDigits) {
    // Weights 2 to 9 run from the right and start again. The products of these 43 digits add up to
    // 460, which leaves 9 when divided by 11, and 11 - 9 gives the digit 2.
    EXPECT_EQ(G::GerarDigitoVerificador("3523061234567800019055001000001234100000001"), "2");
    EXPECT_THROW(G::GerarDigitoVerificador("35A3"), plat::EConvertError);
}

TEST(ChaveAcesso, ChangingTheEmissionTypeKeepsTheRandomCode) {
    const std::string chave = "35230612345678000190550010000012341000000012";
    const std::string nova = G::FAlteraChaveAcesso(chave, "6");
    ASSERT_EQ(nova.size(), 44u);
    // Counting from zero, index 34 is the emission type and 43 the check digit. These are the two
    // places that may differ; the failure message counts from one.
    for (size_t i = 0; i < 44; ++i)
        if (i != 34 && i != 43) {
            EXPECT_EQ(nova[i], chave[i]) << "position " << i + 1;
        }
    EXPECT_EQ(nova[34], '6');
    EXPECT_EQ(nova.substr(43), G::GerarDigitoVerificador(nova.substr(0, 43)));
}

TEST(ChaveAcesso, AStoredKeyGetsTheInvoicesMonthAndCnpj) {
    const std::string chave = "35230312345678000190550010000012341000000012";
    // A key is made of state (2 digits), year and month (4), CNPJ (14), model (2), series (3),
    // number (9), emission type (1), code (8) and check digit (1). Month and CNPJ are replaced,
    // the 23 digits from the model to the code stay, and the check digit is worked out again.
    const std::string certa = G::VerificaChaveAcesso(chave, "99888777000166", plat::EncodeDate(2023, 4, 5));
    EXPECT_EQ(certa.substr(0, 6), "352304");
    EXPECT_EQ(certa.substr(6, 14), "99888777000166");
    EXPECT_EQ(certa.substr(20, 23), chave.substr(20, 23));
    EXPECT_EQ(certa.substr(43), G::GerarDigitoVerificador(certa.substr(0, 43)));
    // A key that already agrees comes back unchanged. Only year and month enter it, so another day
    // in April makes no difference.
    EXPECT_EQ(G::VerificaChaveAcesso(certa, "99888777000166", plat::EncodeDate(2023, 4, 30)), certa);
}

// Gives the 64-bit draws given, one per call.
class Sorteios : public plat::RandomSource {
public:
    explicit Sorteios(std::deque<std::uint64_t> v) : v_(std::move(v)) {}
    // Writes the low n bytes of the next value, highest byte first, for n up to 8. With n = 8,
    // 4711 (hex 1267) becomes six zero bytes, then 12 and 67. Once the list is used up it gives
    // zeros.
    void Fill(unsigned char* out, size_t n) override {
        std::uint64_t x = v_.empty() ? 0 : v_.front();
        if (!v_.empty()) v_.pop_front();
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(x >> (8 * (n - 1 - i)));
        ++usados;
    }
    int usados = 0;

private:
    std::deque<std::uint64_t> v_;
};

TEST(ChaveAcesso, TrivialCodesAndTheInvoiceNumberAreDrawnAgain) {
    // 1234 is refused because it equals the invoice number, 12345678 because it is a trivial
    // sequence, and 4711 is taken as 00004711. That makes three draws, which usados confirms.
    auto fonte = std::make_unique<Sorteios>(std::deque<std::uint64_t>{1234, 12345678, 4711});
    // Kept because the source moves into escopo on the next line; it stays valid for as long as
    // escopo lives.
    Sorteios* s = fonte.get();
    plat::ScopedRandomSource escopo(std::move(fonte));
    const std::string chave =
        G::GerarChaveAcesso(35, "12.345.678/0001-90", plat::EncodeDate(2023, 6, 1), "1", "00001234", "1");
    EXPECT_EQ(s->usados, 3);
    EXPECT_EQ(chave.substr(0, 43), "3523061234567800019055001000001234100004711");
    EXPECT_EQ(chave.substr(43), G::GerarDigitoVerificador(chave.substr(0, 43)));
}

TEST(Formatos, NumbersRoundOnTheirFifteenDigitText) {
    EXPECT_EQ(G::FormataDecimal(2, 0.005), "0.01");
    // In binary 1.2345 lies slightly below its decimal value, so rounding the double itself would
    // give 1.234. Its text with fifteen digits reads 1.2345 and rounds to 1.235. The same holds
    // for -2.675, which also shows that halves move away from zero.
    EXPECT_EQ(G::FormataDecimal(3, 1.2345), "1.235");
    EXPECT_EQ(G::FormataDecimal(2, 1234.5), "1234.50");
    EXPECT_EQ(G::FormataDecimal(2, 0), "0.00");
    EXPECT_EQ(G::FormataDecimal(2, -2.675), "-2.68");
    EXPECT_EQ(G::FormataDecimal(0, 9.5), "10");
    EXPECT_EQ(G::FormataDecimal(10, 0.1234567891), "0.1234567891");
    // 1.15 times 100 is 114.99999999999999 in a double, so a plain cut would give 1.14. Truncating
    // has to work on the decimal value too.
    EXPECT_DOUBLE_EQ(G::TruncaDecimal(2, 1.15), 1.15);
    EXPECT_DOUBLE_EQ(G::TruncaDecimal(2, 0.009), 0);
    EXPECT_DOUBLE_EQ(G::TruncaDecimal(2, 2.679), 2.67);
    EXPECT_DOUBLE_EQ(G::TruncaDecimal(2, 7), 7);
    EXPECT_DOUBLE_EQ(G::TruncaDecimal(4, 1e-7), 0);
}

TEST(Formatos, TextCleaners) {
    // Accents are dropped and the ampersand is removed without closing the gap, which leaves two
    // spaces between the words.
    EXPECT_EQ(G::RemoverCaracteresEspeciais(" Conceição & Cia "), "Conceicao  Cia");
    // The euro sign becomes C; quotes, semicolon and ordinal signs go. The space before the
    // ordinals ends up last and stays, so the ends are not trimmed again after the removal.
    EXPECT_EQ(G::RemoverCaracteresEspeciais("ÀÉÎÕÜçñ€\"'; ºª"), "AEIOUcnC ");
    EXPECT_EQ(G::RemoveZerosEsquerda("000123"), "123");
    // A text made of zeros alone becomes empty, not "0". The next case shows that characters other
    // than digits go as well.
    EXPECT_EQ(G::RemoveZerosEsquerda("0"), "");
    EXPECT_EQ(G::RemoveZerosEsquerda("A-0105"), "105");
    EXPECT_EQ(G::RetornaNumeros("(11) 3333-4444"), "1133334444");
    EXPECT_EQ(G::FormataTelefone("5511999998888"), "11999998888");
    EXPECT_EQ(G::RetornaCodigoUF("SP"), 35);
    EXPECT_EQ(G::RetornaCodigoUF("DF"), 53);
    // State codes are matched in capitals, and an unknown one gives 0. EX, used for places abroad,
    // has no code either.
    EXPECT_EQ(G::RetornaCodigoUF("sp"), 0);
    EXPECT_EQ(G::RetornaCodigoUF("EX"), 0);
    EXPECT_TRUE(G::CFOPCombustivel("5656"));
    EXPECT_TRUE(G::CFOPCombustivel("7667"));
    EXPECT_FALSE(G::CFOPCombustivel("5102"));
    EXPECT_FALSE(G::CFOPCombustivel("1654"));
    // The text may hold more than one code with a slash between them; here it is the second, 3102,
    // that makes it an operation with another country.
    EXPECT_TRUE(G::OperacaoComExterior("5102/3102", ""));
    EXPECT_FALSE(G::OperacaoComExterior("5102", "6102"));
}

TEST(Formatos, ItemOrderOfTheBranch) {
    EXPECT_EQ(G::OrdemItens("3"), "ORDER BY NFSAIDI.SEQUENCIA, NFSAIDI.ID_ITEM");
    EXPECT_EQ(G::OrdemItens("1"), "Order By Produto.Descricao");
    // An unknown option gives no ORDER BY clause at all, so the query built with it keeps whatever
    // order the database returns.
    EXPECT_EQ(G::OrdemItens("9"), "");
}

TEST(Elementos, SkipRules) {
    TDocumentoNFe* doc = G::CriarDocumento();
    TNoNFe* raiz = G::CriarRaiz(doc);
    // The rules overlap: an empty CNPJ is still written as an empty element while an empty xNome
    // is left out. "0.000" is left out, but "0.00" is written unless the first flag is false.
    // Blanks alone are left out with the second flag false, and other text is trimmed and escaped.
    G::AdicionarElemento(doc, raiz, "CNPJ", "");
    G::AdicionarElemento(doc, raiz, "xNome", "");
    G::AdicionarElemento(doc, raiz, "vProd", "0.000");
    G::AdicionarElemento(doc, raiz, "cEAN", "0.000");
    G::AdicionarElemento(doc, raiz, "vFrete", "0.00", false);
    G::AdicionarElemento(doc, raiz, "vSeg", "0.00");
    G::AdicionarElemento(doc, raiz, "xObs", "   ", true, false);
    G::AdicionarElemento(doc, raiz, "xCampo", "  a & b  ");
    G::AdicionarElemento(doc, raiz, "xMun", "São Paulo");
    const std::string xml = G::TextoDocumento(doc);
    G::LiberarDocumento(doc);
    EXPECT_NE(xml.find("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><CNPJ/><vSeg>0.00</vSeg>"
                       "<xCampo>a &amp; b</xCampo><xMun>S\xC3\xA3o Paulo</xMun></NFe>"),
              std::string::npos)
        << xml;
}

// The saved file holds what libxml2's saver writes, escapes included.
TEST(Elementos, SavedDocumentIsWhatTheSaverWrites) {
    TDocumentoNFe* doc = G::CriarDocumento();
    TNoNFe* raiz = G::CriarRaiz(doc);
    TNoNFe* inf = G::CriarInfNFe(doc, raiz, "3524", "4.00");
    G::AdicionarElemento(doc, inf, "xCampo", "<a & b>\r\nc");
    // \xE7 is a Latin-1 byte and not valid UTF-8 by itself, so this element also covers the
    // conversion of such text on its way into the document.
    G::AdicionarElemento(doc, inf, "xTexto", "Pre\xE7o & <prazo>");
    G::AdicionarElemento(doc, inf, "xFim", "&");
    G::AdicionarAtributo(doc, inf, "x", "\"a\" & <b>\t");
    G::AdicionarElemento(doc, inf, "vazio", "", true, true);
    // The process number in the folder name keeps test programs that run at the same time from
    // sharing a file.
    const auto pasta = std::filesystem::temp_directory_path() / ("mvsalva-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const std::string arquivo = (pasta / "NOTA.XML").string();
    G::SalvarDocumento(doc, arquivo);
    // The text has to be taken while the document still exists, that is, before it is released.
    // The saved file must then equal it byte for byte.
    const std::string esperado = G::TextoDocumento(doc);
    G::LiberarDocumento(doc);
    EXPECT_EQ(plat::ReadFileBytes(arquivo), esperado);
    std::filesystem::remove_all(pasta);
}

TEST(Elementos, HashCsrtIsBase64OfSha1) {
    // SHA-1 of "abc" is a9993e364706816aba3e25717850c26c9cd0d89d.
    EXPECT_EQ(G::GerarHashCSRT("", " abc "), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    // SHA-1 gives 20 bytes, and Base64 turns them into 28 characters, padding included.
    EXPECT_EQ(G::GerarHashCSRT("35230612345678000190550010000012341000000012", "CSRT").size(), 28u);
}

// ---- the document on a database

using CabecalhoNFe = NotasNFe;

TEST_F(CabecalhoNFe, HeaderGroupsAndTheWholeDocumentPassTheOfficialSchema) {
    std::string erro, chave;
    const std::string xml = Gerar("1", &erro, &chave);
    ASSERT_EQ(erro, "");
    ASSERT_EQ(chave.size(), 44u);
    // State 35, January 2024, the issuer's CNPJ, model 55 and series 001. The rest of the key
    // holds a random code, so it is not compared here.
    EXPECT_EQ(chave.substr(0, 25), "3524011234567800019555001");
    EXPECT_NE(xml.find("<infNFe Id=\"NFe" + chave + "\" versao=\"4.00\">"), std::string::npos) << xml;
    EXPECT_EQ(Tag(xml, "natOp"), "6102/ VENDA");
    EXPECT_EQ(Tag(xml, "idDest"), "2");
    EXPECT_EQ(Tag(xml, "nNF"), "1234");
    EXPECT_EQ(Tag(xml, "cMunFG"), "3550308");
    EXPECT_EQ(Tag(xml, "indPres"), "1");
    EXPECT_FALSE(Tem(xml, "indIntermed"));
    // The search ends at </ide> because indPag may appear later, in the payment group.
    EXPECT_FALSE(Tem(xml.substr(0, xml.find("</ide>")), "indPag"));
    EXPECT_EQ(Tag(xml, "fone"), "1133334444");
    EXPECT_EQ(Tag(xml, "indIEDest"), "1");
    EXPECT_FALSE(Tem(xml, "infRespTec"));
    EXPECT_EQ(log.front(), "FBuscarChaveAcesso: ");
    EXPECT_EQ(log.size(), 3u);

    const std::string dir = MV_NFE_SCHEMA_DIR;
    auto esquema = plat::xml::SchemaSet::Load(
        kNamespaceNFe, {dir + "/nfe_v4.00.xsd", dir + "/leiauteNFe_v4.00.xsd", dir + "/tiposBasico_v4.00.xsd",
                        dir + "/DFeTiposBasicos_v1.00.xsd", dir + "/xmldsig-core-schema_v1.01.xsd"});
    const auto r = esquema->ValidateText(xml);
    EXPECT_TRUE(ValidoSemAssinatura(r)) << r.reason << "\n" << xml;
}

TEST_F(CabecalhoNFe, WhatABuildReadsOnceIsReadAgainByTheNext) {
    // The operation, the branch and the item sums are read once per build: a change between two
    // builds shows in the second.
    std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "natOp"), "6102/ VENDA");
    // Cut from <ICMSTot> on, because the items may hold a tag of the same name before the totals.
    EXPECT_EQ(Tag(xml.substr(xml.find("<ICMSTot>")), "vICMSDeson"), "0.00") << xml;
    Exec("UPDATE CDOPERC SET DESCRICAO = 'VENDA A PRAZO'");
    Exec("UPDATE FILIAIS SET RAZAOSOCIAL = 'LOJA NOVA LTDA'");
    Exec("UPDATE NFSAIDI SET ICMSDESONERADO = 1, VLRICMSDESONERADO = 1.5");
    xml = Gerar();
    EXPECT_EQ(Tag(xml, "natOp"), "6102/ VENDA A PRAZO");
    EXPECT_EQ(Tag(xml.substr(xml.find("<emit>")), "xNome"), "LOJA NOVA LTDA");
    EXPECT_EQ(Tag(xml.substr(xml.find("<ICMSTot>")), "vICMSDeson"), "1.50") << xml;
}

TEST_F(CabecalhoNFe, AStoredKeyKeepsItsCodeAndContingencyWritesTheDefaultReason) {
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO) VALUES ('01', '00001234', '1', "
         "'35240112345678000195550010000012341000000018')");
    std::string chave;
    const std::string xml = Gerar("6", nullptr, &chave);
    EXPECT_EQ(chave.substr(0, 34), "3524011234567800019555001000001234");
    // Emission type 6 followed by the eight digits of the stored code, 00000001. The type changed
    // from 1 but the code was not drawn again, so the key still belongs to the same number.
    EXPECT_EQ(chave.substr(34, 9), "600000001");
    EXPECT_EQ(Tag(xml, "tpEmis"), "6");
    EXPECT_EQ(Tag(xml, "xJust"), "Falha de comunicacao com a SEFAZ de origem");
    EXPECT_TRUE(Tem(xml, "dhCont"));
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(CabecalhoNFe, ECommerceOrdersGetTheIntermediaryIndicatorFromItsDate) {
    // The invoice's order becomes an e-commerce one through the order it was imported from: E1
    // carries the shop's order id, and 00000077 points to E1.
    Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, IDPEDIDOECOM, CODPEDIDOECOM) VALUES ('01', '99', "
         "'E1', 5, 'LOJA-5')");
    Exec("UPDATE PEDIDOC SET TIPOPEDIDOIMPORTADO = '99', CODPEDIDOIMPORTADO = 'E1' WHERE CODPEDIDO = '00000077'");
    Exec("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('01', "
         "'DATA_NT_2020.006_1.0', 'D', '2020-06-01')");
    {
        // Each clock lives in its own block, so the first is gone before the second is set. The
        // rule starts on 2020-06-01: in January 2021 the indicator is written, on 2020-05-31 it is
        // not, while indPres is 2 both times.
        plat::ScopedClock agora(plat::EncodeDate(2021, 1, 1));
        const std::string xml = Gerar();
        EXPECT_EQ(Tag(xml, "indPres"), "2");
        EXPECT_EQ(Tag(xml, "indIntermed"), "0");
    }
    {
        plat::ScopedClock antes(plat::EncodeDate(2020, 5, 31));
        const std::string xml = Gerar();
        EXPECT_EQ(Tag(xml, "indPres"), "2");
        EXPECT_FALSE(Tem(xml, "indIntermed"));
    }
}

TEST_F(CabecalhoNFe, ExportRecipientIsForeign) {
    // A recipient abroad is identified by idEstrangeiro in place of a CPF. The address gets the
    // fixed city 9999999 EXTERIOR with state EX, while the country keeps its own code and name.
    Exportacao();
    const std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "idDest"), "3");
    EXPECT_EQ(Tag(xml, "idEstrangeiro"), "P123456");
    EXPECT_FALSE(Tem(xml, "CPF"));
    EXPECT_EQ(Tag(xml, "cMun").size(), 7u);
    EXPECT_NE(xml.find("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<cPais>0639</cPais><xPais>ARGENTINA</xPais>"), std::string::npos);
    EXPECT_EQ(Tag(xml, "indIEDest"), "9");
    EXPECT_NE(xml.find("<exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>PORTO DE SANTOS</xLocExporta>"
                       "<xLocDespacho>SANTOS</xLocDespacho></exporta>"),
              std::string::npos);
}

TEST_F(CabecalhoNFe, StateRegistrationTable) {
    // The registration text and the contributor flag decide together. ISENTO gives 2 and no IE. An
    // empty registration gives 9 even for a contributor. A number gives 1 for a contributor and 9
    // otherwise, and its IE is written in both cases, without the dots.
    struct Caso {
        const char* inscEst;
        int contribuinte;
        const char* ind;
        const char* ie;
    } casos[] = {{"ISENTO", 1, "2", "<none>"}, {"", 1, "9", "<none>"}, {"12.345.678", 0, "9", "12345678"},
                 {"12.345.678", 1, "1", "12345678"}};
    for (const auto& c : casos) {
        Exec(std::string("UPDATE CLIENTE SET INSCEST = '") + c.inscEst + "', CONTRIBUINTEICMS = " +
             std::to_string(c.contribuinte));
        const std::string xml = Gerar();
        // The issuer has an IE tag as well, so the search has to start at the recipient.
        const auto dest = xml.substr(xml.find("<dest>"));
        EXPECT_EQ(Tag(dest, "indIEDest"), c.ind) << c.inscEst;
        EXPECT_EQ(Tag(dest, "IE"), c.ie) << c.inscEst;
    }
}

TEST_F(CabecalhoNFe, PurchaseReferencesAndTechnicalResponsible) {
    Exec("UPDATE NFSAIDC SET NUMEROCONTRATO = 'CT-9' WHERE NUMNF = '00001234'");
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_GERARESPONSAVELTECNICO', 'S', 'PR;SP')");
    // The contact's name contains a line break, which must come out as a single space. The CSRT id
    // 1 is written with two digits, as 01.
    Exec("INSERT INTO DADOSRESPONSAVELTECNICO (UF, CNPJ, NOMECONTATO, EMAIL, TELEFONE, ENVIARDADOSCSRT, IDCSRT, CSRT) "
         "VALUES ('SP', '11222333000181', 'FULANO' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DE TAL', "
         "'suporte@exemplo.com', '1140041234', 1, 1, 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO')");
    const std::string xml = Gerar();
    EXPECT_NE(xml.find("<compra><xCont>CT-9</xCont></compra>"), std::string::npos) << xml;
    EXPECT_EQ(Tag(xml, "xContato"), "FULANO DE TAL");
    EXPECT_EQ(Tag(xml, "idCSRT"), "01");
    EXPECT_EQ(Tag(xml, "hashCSRT").size(), 28u);
    const auto resp = xml.substr(xml.find("<infRespTec>"));
    // Counts opening tags up to the end of the group, skipping those that start with a slash. Six
    // are expected: four for the company and its contact, plus idCSRT and hashCSRT.
    int filhos = 0;
    for (size_t p = resp.find('<', 1); p != std::string::npos && resp.compare(p, 13, "</infRespTec>") != 0;
         p = resp.find('<', p + 1))
        if (resp[p + 1] != '/') ++filhos;
    EXPECT_EQ(filhos, 6);

    // The parameter lists the states that ask for this group. With SP off the list it disappears,
    // although the row with the data is still there.
    Exec("UPDATE PARADIV SET CAMPOSTRING = 'PR;RJ'");
    EXPECT_FALSE(Tem(Gerar(), "infRespTec"));
}

TEST_F(CabecalhoNFe, AccountantAndDeliveryPlace) {
    Exec("UPDATE FILIAIS SET CNPJCONTADOR = '98765432000110', CPFCONTADOR = '12345678909'");
    // The stored values must come out in the form of the document: the ampersand is removed, the
    // postal code loses its hyphen, and city 2 is replaced by its official code and name.
    Exec("UPDATE PEDIDOC SET ENDERECO_LOCAL_ENTREGA = 'RUA B & C', NUMERO_LOCAL_ENTREGA = '7', "
         "BAIRRO_LOCAL_ENTREGA = 'CENTRO', CODCIDADE_LOCAL_ENTREGA = '2', ESTADO_LOCAL_ENTREGA = 'RJ', "
         "CEP_LOCAL_ENTREGA = '20000-000'");
    const std::string xml = Gerar();
    // The accountant's CNPJ is the recipient's: the CPF goes instead.
    EXPECT_NE(xml.find("<autXML><CPF>12345678909</CPF></autXML>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<entrega><CNPJ>98765432000110</CNPJ><xNome>CLIENTE EXEMPLO SA</xNome><xLgr>RUA B  C</xLgr>"
                       "<nro>7</nro><xBairro>CENTRO</xBairro><cMun>3304557</cMun><xMun>RIO DE JANEIRO</xMun>"
                       "<UF>RJ</UF><CEP>20000000</CEP>"),
              std::string::npos)
        << xml;
}

// The authority refuses a homologation note whose recipient has another name than its test
// text; in production the recipient's own name goes.
TEST_F(CabecalhoNFe, RecipientNameInHomologationIsTheAuthoritysTestText) {
    struct Caso {
        const char* ambiente;
        const char* nome;
    };
    for (const Caso& c : {Caso{"2", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
                          Caso{"1", "CLIENTE EXEMPLO SA"}}) {
        config.TipoAmbiente = c.ambiente;
        const std::string xml = Gerar();
        EXPECT_EQ(Tag(xml.substr(xml.find("<dest>")), "xNome"), c.nome) << c.ambiente;
    }
}

TEST_F(CabecalhoNFe, AnInvoiceThatDoesNotExistBuildsNothing) {
    Exec("DELETE FROM NFSAIDC");
    std::string erro;
    Gerar("1", &erro);
    // rfind with position 0 tests the beginning of the text alone; what follows the prefix depends
    // on the cause.
    EXPECT_EQ(erro.rfind("Erro ao gerar xml. Motivo: ", 0), 0u) << erro;
    EXPECT_FALSE(fs::exists(pasta / "XML_NFE00001234.XML"));
}

TEST_F(CabecalhoNFe, ReversalReferencesTheReversedKey) {
    Exec("UPDATE CDOPERC SET NOTACOMPLEMENTODIFAL = 1");
    // The key of the reversed note is found through the order, not through the invoice: the row
    // repeats the order type 51 and code 00000077 behind this invoice.
    Exec("INSERT INTO PEDIDOESTORNO (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, NUMNF, SERIE, CHAVEACESSO) VALUES ('01', "
         "'51', '00000077', '00000900', '1', '35231212345678000195550010000009001000000011')");
    const std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "natOp"), "COMPLEMENTO DE DIFAL");
    EXPECT_EQ(Tag(xml, "finNFe"), "3");
    EXPECT_NE(xml.find("<NFref><refNFe>35231212345678000195550010000009001000000011</refNFe></NFref>"),
              std::string::npos);
}

TEST_F(CabecalhoNFe, ReturnedNfceIsFoundByItsLastSixDigits) {
    Exec("UPDATE CDOPERC SET TPOPERACAO = 'A', DEVVENDA = 'S'");
    // The order writes the origin as 0000123456 while the invoice is kept as 00123456. The two
    // agree in their last digits, 123456, and that is how the coupon and its key are found.
    Exec("INSERT INTO PEDIDOIDEVOLUCAO (CODEMPRESA, CODPROD, CODGRADE, TIPOPEDIDO, CODPEDIDO, DOCTOORIGEM, "
         "COMPDOCTOORIGEM, TIPODOCTOORIGEM) VALUES ('01', 'P1', '0', '51', '00000077', '0000123456', '1', 'NC')");
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO) VALUES ('01', '00123456', '01', "
         "'000001', '2023-12-01')");
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CHAVEACESSO) VALUES ('01', '00123456', '01', "
         "'35231212345678000195650010001234561000000015')");
    const std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "finNFe"), "4");
    EXPECT_EQ(Tag(xml, "tpNF"), "0");
    EXPECT_NE(xml.find("<NFref><refNFe>35231212345678000195650010001234561000000015</refNFe></NFref>"),
              std::string::npos)
        << xml;
}

// Every invoice of the shared set passes the official schema up to the items, with the header
// its kind asks for.
TEST_F(CabecalhoNFe, SharedInvoiceSet) {
    struct Caso {
        const char* nome;
        // A method of the fixture that changes the base data for the case; null leaves the plain
        // sale as SetUp made it.
        void (NotasNFe::*cenario)();
        std::vector<std::pair<std::string, std::string>> tags;
        // Pieces of XML that must appear as written, for groups where the order and nesting of the
        // tags matter.
        std::vector<std::string> trechos;
    };
    const std::vector<Caso> casos = {
        {"venda", nullptr, {{"finNFe", "1"}, {"tpNF", "1"}, {"CRT", "3"}}, {}},
        {"simples", &NotasNFe::EmitenteSimples, {{"CRT", "1"}}, {}},
        {"exportacao", &NotasNFe::Exportacao, {{"idDest", "3"}, {"UF", "SP"}}, {"<UF>EX</UF>", "<exporta>"}},
        {"importacao", &NotasNFe::Importacao, {{"tpNF", "0"}, {"idDest", "3"}, {"idEstrangeiro", "EXP-1"}}, {}},
        {"devolucao de venda", &NotasNFe::DevolucaoVenda, {{"finNFe", "4"}, {"tpNF", "0"}},
         {"<NFref><refNFe>35231212345678000195550010000009001000000011</refNFe></NFref>"}},
        {"devolucao de compra", &NotasNFe::DevolucaoCompra, {{"finNFe", "4"}, {"tpNF", "1"}},
         {"<NFref><refNF><cUF>33</cUF><AAMM>2311</AAMM><CNPJ>98765432000110</CNPJ><mod>01</mod><serie>1</serie>"
          "<nNF>555</nNF></refNF></NFref>"}},
        {"complemento", &NotasNFe::Complemento, {{"finNFe", "2"}, {"indPres", "0"}},
         {"<NFref><refNFe>35231212345678000195550010000009001000000011</refNFe></NFref>"}},
        {"estorno", &NotasNFe::Estorno, {{"finNFe", "3"}, {"natOp", "999 Estorno de NFe nao cancelada no prazo legal"}},
         {"<NFref><refNFe>35231212345678000195550010000009001000000011</refNFe></NFref>"}},
        {"restituicao", &NotasNFe::Restituicao, {{"finNFe", "3"}, {"natOp", "RESTITUICAO ICMS ST"}},
         {"<NFref><refNFe>35231212345678000195550010000009001000000011</refNFe></NFref><NFref><refNFe>"
          "33231198765432000110550010000005551000000010</refNFe></NFref></ide>"}},
        {"nota de credito", &NotasNFe::NotaCredito, {{"finNFe", "3"}}, {}},
    };
    for (const Caso& c : casos) {
        // Each case needs an untouched database, so the fixture is run through its cycle by hand.
        // The connection is dropped before its database is replaced, and SetUp then fills the new
        // one. The last case is left for the test framework to tear down.
        TearDown();
        cn.reset();
        db = mvtest::TestDatabase();
        cn = db.Connect();
        SetUp();
        if (c.cenario) (this->*c.cenario)();
        std::string erro;
        const std::string xml = Gerar("1", &erro);
        // Stops the whole test, because the checks below mean nothing without a document; the name
        // tells which case it was.
        ASSERT_EQ(erro, "") << c.nome;
        for (const auto& [tag, valor] : c.tags) EXPECT_EQ(Tag(xml, tag), valor) << c.nome << " " << tag;
        for (const auto& t : c.trechos) EXPECT_NE(xml.find(t), std::string::npos) << c.nome << "\n" << xml;
        // With the closing groups every scenario is a whole document the official schema accepts.
        const auto r = Valida(xml);
        EXPECT_TRUE(ValidoSemAssinatura(r)) << c.nome << ": " << r.reason << "\n" << xml;
    }
}

TEST_F(CabecalhoNFe, CounterNoteReferencesTheProducersNoteAndItsCte) {
    Exec("UPDATE CDOPERC SET CONTRANOTAPRODUTOR = 'S'");
    // The producer is a person without a state registration, so the reference carries a CPF and
    // ISENTO as its IE. Its AAMM, 2312, comes from the note's date of 2023-12-20.
    Exec("UPDATE CLIENTE SET CODFORNEC = 'F00009', PESSOA_FJ = 'F', CGCCPF = '12345678909', INSCEST = ''");
    Exec("INSERT INTO CONTRANOTAPRODUTOR (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, NUMNFPRODUTOR, SERIENFPRODUTOR, "
         "DTEMISSAONFPRODUTOR) VALUES ('01', '51', '00000077', '321', '1', '2023-12-20')");
    std::string xml = Gerar();
    EXPECT_NE(xml.find("<NFref><refNFP><cUF>33</cUF><AAMM>2312</AAMM><CPF>12345678909</CPF><IE>ISENTO</IE>"
                       "<mod>0</mod><serie>1</serie><nNF>321</nNF></refNFP></NFref></ide>"),
              std::string::npos)
        << xml;
    // The transport document is added for the second build, where it gets an NFref of its own
    // after the producer's note.
    Exec("INSERT INTO CHAVENFEVINCULADACTE_NFENTRCMAT (CODEMPRESA, CODFORNEC, NUMERONF, CHAVEACESSO) VALUES ('01', "
         "'F00009', '00001234', '35231212345678000195570010000000011000000019')");
    xml = Gerar();
    EXPECT_NE(xml.find("</refNFP></NFref><NFref><refCTe>35231212345678000195570010000000011000000019</refCTe>"
                       "</NFref></ide>"),
              std::string::npos)
        << xml;
}

TEST_F(CabecalhoNFe, CouponsBehindASaleInvoice) {
    Exec("UPDATE NFSAIDC SET NOP = '5929' WHERE NUMNF = '00001234'");
    // The order code holds both parts of the coupon: 03 is the point of sale and 000456 the coupon
    // number. ENCERRA keeps the point of sale as 0003, and the reference writes it with three
    // digits, 003.
    Exec("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODEMPRESAPEDIDO) VALUES ('01', "
         "'00001234', '1', '03000456', '56', '01')");
    Exec("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA) VALUES ('01', '0003', '000456', 'E003X')");
    std::string xml = Gerar();
    EXPECT_NE(xml.find("<NFref><refECF><mod>2D</mod><nECF>003</nECF><nCOO>000456</nCOO></refECF></NFref>"),
              std::string::npos)
        << xml;
    // Not in ENCERRA: the NFC-e of that point of sale and number.
    Exec("DELETE FROM ENCERRA");
    // The same order code read for an NFC-e: the point of sale 03 is the series, and 456 filled up
    // to eight digits is the number.
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CHAVEACESSO) VALUES ('01', '00000456', '03', "
         "'35231212345678000195650030000004561000000017')");
    xml = Gerar();
    EXPECT_NE(xml.find("<NFref><refNFe>35231212345678000195650030000004561000000017</refNFe></NFref>"),
              std::string::npos)
        << xml;
}

TEST_F(CabecalhoNFe, ElectronicSeriesOfTheKey) {
    // Without the parameter, leading zeros go and a series that is no number becomes 1. With it, a
    // series that has a row takes its electronic one, as 2 becomes 920, and a series without a
    // row, such as 3, stays as it is.
    EXPECT_EQ(G::SerieChave(*cn, "01", "001"), "1");
    EXPECT_EQ(G::SerieChave(*cn, "01", "U"), "1");
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('UTILIZASERIEELETRONICA', 'I', 1)");
    Exec("INSERT INTO NUMERACAOSERIENFE (CODEMPRESA, SERIE, SERIEELETRONICA) VALUES ('01', '2', '920')");
    EXPECT_EQ(G::SerieChave(*cn, "01", "2"), "920");
    EXPECT_EQ(G::SerieChave(*cn, "01", "3"), "3");
}

// ---- operation lookups

class OperacaoNFe : public CabecalhoNFe {
protected:
    // Works out the finality without a build context, from the operation's row alone. The query
    // must still be open afterwards, so that the caller can read further columns of the operation.
    std::string Finalidade(const std::string& codOper, const std::string& compl_ = {}) {
        plat::db::Query q(*cn);
        std::string f;
        G::RetornaFinalidadeNFe(q, codOper, f, compl_);
        EXPECT_TRUE(q.Active());
        return f;
    }
};

TEST_F(OperacaoNFe, FinalityRules) {
    // This row is a return and an adjustment at once. The return wins with 4, even when a
    // complemented note is passed.
    Exec("INSERT INTO CDOPERC (CODOPER, TPOPERACAO, DEVVENDA, NFEAJUSTE) VALUES ('010', 'A', 'S', '1')");
    EXPECT_EQ(Finalidade("010"), "4");
    EXPECT_EQ(Finalidade("010", "00000005"), "4");
    Exec("INSERT INTO CDOPERC (CODOPER, TPOPERACAO, NFAJUSTEICMSST, APROPRIACAOCREDITOICMS) VALUES ('011', 'V', 10, 1)");
    TConfiguracaoNFe c;
    TContextoNFe ctx(c);
    plat::db::Query q(*cn);
    std::string f;
    G::RetornaFinalidadeNFe(q, "011", f, "", &ctx);
    // Code 10 is not an adjustment, so the credit flag of the operation is ignored; with code 5
    // further down the same row gives 3 and sets the flag in the context.
    EXPECT_EQ(f, "1");
    EXPECT_FALSE(ctx.NotaApropriacaoCredito);
    Exec("UPDATE CDOPERC SET NFAJUSTEICMSST = 5 WHERE CODOPER = '011'");
    G::RetornaFinalidadeNFe(q, "011", f, "", &ctx);
    EXPECT_EQ(f, "3");
    EXPECT_TRUE(ctx.NotaApropriacaoCredito);
    Exec("INSERT INTO CDOPERC (CODOPER, TPOPERACAO, NFAJUSTEICMSST) VALUES ('012', 'V', 3)");
    G::RetornaFinalidadeNFe(q, "012", f, "", &ctx);
    EXPECT_EQ(f, "3");
    EXPECT_TRUE(ctx.NotaEstornoCredito);
    // The same context serves all these calls, so each call has to reset the flags of the one
    // before. Here the credit flag set by operation 011 must be gone.
    EXPECT_FALSE(ctx.NotaApropriacaoCredito);
    // An unknown operation counts as a normal note (1), or as a complementary one (2) when a
    // complemented number is given.
    EXPECT_EQ(Finalidade("999"), "1");
    EXPECT_EQ(Finalidade("999", "1"), "2");
    // Outside a build the operation's own flags count: a restitution note (code 7) is an adjustment.
    Exec("INSERT INTO CDOPERC (CODOPER, TPOPERACAO, NFAJUSTEICMSST) VALUES ('013', 'V', 7)");
    EXPECT_EQ(Finalidade("013"), "3");
}

TEST_F(OperacaoNFe, AdjustmentCodeAndProfile) {
    Exec("INSERT INTO CDOPERC (CODOPER, TPOPERACAO, NFAJUSTEICMSST, ANTECIPAICMSARROZ, NFEAJUSTE) VALUES ('020', "
         "'A', 2, 'S', '1')");
    std::string codigo = "x";
    G::RetornaCodigoAjuste(*cn, "020", codigo);
    EXPECT_EQ(codigo, "4");
    // An unknown operation leaves the argument untouched, so the 4 of the previous call is still
    // there. The caller has to set a starting value.
    G::RetornaCodigoAjuste(*cn, "nenhuma", codigo);
    EXPECT_EQ(codigo, "4");
    // Not every stored value comes back: 2 is answered as 0, while the 8 set below is returned as
    // it is.
    EXPECT_EQ(G::AjusteICMSST(*cn, "020"), 0);
    Exec("UPDATE CDOPERC SET NFAJUSTEICMSST = 8 WHERE CODOPER = '020'");
    EXPECT_EQ(G::AjusteICMSST(*cn, "020"), 8);
    Exec("INSERT INTO CDOPERC (CODOPER, TPOPERACAO, NOP, NFAJUSTEICMSST) VALUES ('021', 'C', '5603', 6)");
    EXPECT_TRUE(G::NotaRessarcimentoST(*cn, "021"));
    TPerfilOperacaoNFe p;
    // An operation of type A is an entry (0) and one of type C an exit (1). An unknown operation
    // counts as an exit.
    EXPECT_EQ(G::RetornaTipoNF(*cn, "020", p), "0");
    EXPECT_EQ(G::RetornaTipoNF(*cn, "021", p), "1");
    EXPECT_EQ(G::RetornaTipoNF(*cn, "nenhuma", p), "1");
}

TEST_F(OperacaoNFe, ImportDataOfAnEntryFromAbroad) {
    Exec("INSERT INTO CDOPERC (CODOPER, TPOPERACAO, DEVVENDA) VALUES ('030', 'A', 'N')");
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, NOP) VALUES ('01', '00000050', '1', "
         "'000001', '030', '3102')");
    // The code 3102 is not enough by itself: without the import data in COMPLNFE the answer is
    // null, and callers must test for it.
    EXPECT_EQ(G::BuscarInfoImportacao(*cn, "01", "", "", "1", "00000050"), nullptr);
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, NRODOCIMP, VIATRANSP) VALUES ('01', '00000050', '1', "
         "'DI-1', 1)");
    Exec("INSERT INTO COMPLNFEI (CODEMPRESA, NUMNF, SERIE, CODPROD, VLRII) VALUES ('01', '00000050', '1', 'P1', 10)");
    Exec("INSERT INTO COMPLNFEI (CODEMPRESA, NUMNF, SERIE, CODPROD, VLRII) VALUES ('01', '00000050', '1', 'P2', 5.5)");
    auto info = G::BuscarInfoImportacao(*cn, "01", "", "", "1", "00000050");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->NroDocImp, "DI-1");
    // The import tax is summed over the item rows: 10 + 5.5 = 15.5.
    EXPECT_DOUBLE_EQ(info->totalII(), 15.5);
    ASSERT_NE(info->adicaoDoProduto("P2"), nullptr);
    // Marked as a sales return, the same invoice no longer counts as an import, although its
    // import data is still stored.
    Exec("UPDATE CDOPERC SET DEVVENDA = 'S' WHERE CODOPER = '030'");
    EXPECT_EQ(G::BuscarInfoImportacao(*cn, "01", "", "", "1", "00000050"), nullptr);
}

// ---- correction records

TEST_F(CabecalhoNFe, RestitutionWithTwoReturnNotes) {
    Exec("INSERT INTO RESTITUICAOICMSSTDEV (ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CHAVENFEDEVOLUCAO) VALUES (1, "
         "'01', '51', '77', 'K1')");
    Exec("INSERT INTO RESTITUICAOICMSSTDEV (ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CHAVENFEDEVOLUCAO) VALUES (2, "
         "'01', '51', '77', 'K2')");
    // All three entry notes hang on the first return, so the lists must hold 3 and 0. Entries
    // added to the wrong parent would show here.
    for (int i = 1; i <= 3; ++i)
        Exec("INSERT INTO RESTITUICAOICMSSTENTDEV (ID, IDRESTITUICAOICMSSTDEV, CHAVENFEENTRADA) VALUES (" +
             std::to_string(i) + ", 1, 'E" + std::to_string(i) + "')");
    auto lista = TRestituicaoicmsstdevDAO(*cn).buscar(" CODPEDIDO = '77'", true);
    // Nothing found is answered with null and not with an empty list, as the search for 'X' below
    // shows. The condition may come with or without the word where.
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->size(), 2u);
    EXPECT_EQ((*lista)[0].Entradas.size(), 3u);
    EXPECT_EQ((*lista)[1].Entradas.size(), 0u);
    EXPECT_EQ(TRestituicaoicmsstdevDAO(*cn).buscar("where CODPEDIDO = 'X'", false), nullptr);
    EXPECT_EQ(TPedidoestornoDAO(*cn).buscar("01", "51", "77"), nullptr);
}

TEST(RegistrosLegado, RefundRowsWithoutTheEntryNoteColumns) {
    // A database in the older layout, where this table lacks the columns of the entry note.
    // Reading must still work and leave the missing key empty.
    auto db = mvtest::TestDatabase::Legacy();
    auto cn = db.Connect();
    cn->ExecuteDirect("INSERT INTO NFSAIDIRESSARCIMENTOST (CODEMPRESA, NUMNF, SERIE, CODPROD, VALORICMSST) VALUES "
                      "('01', '1', '1', 'P1', 2.5)");
    auto lista = TNfsaidiressarcimentostDao(*cn).buscarPorNota("01", "1", "1");
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->size(), 1u);
    EXPECT_DOUBLE_EQ((*lista)[0].Valoricmsst, 2.5);
    EXPECT_EQ((*lista)[0].Chaveacessonfent, "");
}

TEST_F(CabecalhoNFe, IcmsCreditRecord) {
    Exec("INSERT INTO NFSAIDC_CREDITO_ICMS (CODEMPRESA, NUMNF, SERIE, DESCRICAO, VALOR_CREDITO_ICMS) VALUES ('01', "
         "'00001234', '1', 'CREDITO', 12.5)");
    // The condition names its parameters and the values are matched by name, so each name in the
    // text needs an entry in the list.
    auto r = TNfSaidcCreditoICMSDao(*cn).buscar("CODEMPRESA = :E AND NUMNF = :N AND SERIE = :S",
                                                {{"E", plat::Variant(std::string("01"))},
                                                 {"N", plat::Variant(std::string("00001234"))},
                                                 {"S", plat::Variant(std::string("1"))}});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Descricao, "CREDITO");
    EXPECT_DOUBLE_EQ(r->Valor_Credito_ICMS, 12.5);
}

} // namespace

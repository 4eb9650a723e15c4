// The NFC-e builder on the fixture sale: key, emission type, recipient, items, payments and the
// QR-code placeholders.
#include <regex>

#include "fiscal-docs/nfce/gerarxmlnfce_internos.h"
#include "notanfce.h"

namespace {

// Modulo 11 over the first 43 digits, weights 2 to 9 from the right.
int DigitoMod11(const std::string& d) {
    int soma = 0, peso = 2;
    // The index is signed because the loop ends when it passes below zero; an unsigned one would
    // wrap around and never end it.
    for (int i = static_cast<int>(d.size()) - 1; i >= 0; --i) {
        soma += (d[static_cast<std::size_t>(i)] - '0') * peso;
        // The weights run 2 to 9 and start again, a cycle of eight. Over 43 digits that is five
        // full cycles and three more, so the leftmost digit is multiplied by 4.
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    // From 2 on the subtraction gives 9 down to 1; a remainder of 5 gives 6.
    return r < 2 ? 0 : 11 - r;
}

// Gives these tests their own suite name over the shared note fixture; it adds no state or set-up
// of its own.
class GeradorNFCe : public NotaNFCe {};

// The item amounts' formatting answers what the NF-e builder's FormataDecimal answers, on values
// near and away from whole cents, halves, negatives, the smallest and the largest.
TEST(FormatacaoNFCe, AmountsAsTheNFeBuilderFormatsThem) {
    // 1.005 and 2.675 have no exact binary form and sit just below the half cent, -0.0 and -0.004
    // try the sign of a zero result, and 1e-320 is a subnormal number.
    const double valores[] = {0,       -0.0,      0.005,        0.015,       1.005,        2.675,     3.6,
                              20,      19.999999, 42.00000001,  -41.9999999, -0.004,      -0.005,    0.33,
                              1.65,    7.6,       1.52,         123456.785,  9999999.995, 1e7 - 0.001, 12345678.9,
                              1e-320,  0.4999999, 0.12344999,   2.99995,     1234.56789,  -1234.5678, 99999999.99};
    for (double v : valores) {
        // The expected text is whatever the NF-e builder answers, so the test fixes the agreement
        // of the two formatters and not one particular rounding. A change of rounding has to be
        // made in both.
        EXPECT_EQ(nfceinterno::F2(v), TClassGerarXmlNfe::FormataDecimal(2, v)) << v;
        EXPECT_EQ(nfceinterno::F4(v), TClassGerarXmlNfe::FormataDecimal(4, v)) << v;
    }
    // Sums and products as the items make them: quantities times prices, rates of amounts.
    int diferentes = 0;
    // Steps of a thousandth from -6 to 6, three values a step: i = 1000 gives 1, 1.37 and 0.18.
    // Each value is tried with two and with four decimals.
    for (int i = -6000; i <= 6000; ++i) {
        const double v = i / 1000.0, produto = v * 1.37, taxa = v * 18 / 100;
        for (double x : {v, produto, taxa})
            diferentes += nfceinterno::F2(x) != TClassGerarXmlNfe::FormataDecimal(2, x) ||
                          nfceinterno::F4(x) != TClassGerarXmlNfe::FormataDecimal(4, x);
    }
    // The differences are counted and asserted once, so a changed formatter gives a single failure
    // and not thousands of them.
    EXPECT_EQ(diferentes, 0);
}


// Takes the key apart by position: state (2 digits), year-month (4), CNPJ (14), model (2), series
// (3), number (9), emission type (1), numeric code (8) and check digit (1), 44 in all. The same
// fields must appear in the XML, unpadded where the tag asks for it: series "001" in the key is
// "1" in the tag.
TEST_F(GeradorNFCe, KeyFileAndOnlineEmission) {
    std::string erro, chave;
    const std::string xml = Gerar(&erro, &chave);
    ASSERT_EQ(erro, "");
    // Stops the test on a malformed key, since the substr calls below throw when their start lies
    // beyond the end of the text.
    ASSERT_TRUE(std::regex_match(chave, std::regex("[0-9]{44}"))) << chave;
    // The check digit is computed again here, on the 43 digits before it, rather than compared
    // with a fixed one: the year-month and the numeric code are not constants of this test.
    EXPECT_EQ(chave.substr(43, 1), std::to_string(DigitoMod11(chave.substr(0, 43))));
    EXPECT_EQ(chave.substr(0, 2), "35");
    EXPECT_EQ(chave.substr(6, 14), "12345678000195");
    EXPECT_EQ(chave.substr(20, 2), "65");
    EXPECT_EQ(chave.substr(22, 3), "001");
    EXPECT_EQ(chave.substr(25, 9), "000000123");
    EXPECT_NE(xml.find("Id=\"NFe" + chave + "\""), std::string::npos);
    EXPECT_EQ(Tag(xml, "tpEmis"), "1");
    EXPECT_EQ(Tag(xml, "mod"), "65");
    EXPECT_EQ(Tag(xml, "serie"), "1");
    EXPECT_EQ(Tag(xml, "nNF"), "123");
    // Compared with the key and not with a literal, so the test holds whatever numeric code the
    // builder picks, as long as key and tag carry the same one.
    EXPECT_EQ(Tag(xml, "cNF"), chave.substr(35, 8));
    EXPECT_FALSE(Tem(xml, "dhCont"));
    // Walk-in customer without a typed document: no recipient.
    EXPECT_FALSE(Tem(xml, "dest"));
    // Homologation: the first item's description is replaced.
    EXPECT_EQ(Tag(Det(xml, 1), "xProd"), "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    // Only the first item gives way to the homologation notice. Tests that look at a description
    // therefore use item 2.
    EXPECT_EQ(Tag(Det(xml, 2), "xProd"), "PORCA SEXTAVADA");
    // Placeholders of the QR code, filled after signing.
    EXPECT_NE(xml.find("<infNFeSupl><qrCode><![CDATA[&QR-CODE&]]></qrCode><urlChave>*URL-QR*</urlChave></infNFeSupl>"),
              std::string::npos);
    // Layout 4.00 has no indPag in ide.
    EXPECT_FALSE(Tem(Tag(xml, "ide"), "indPag"));
}

TEST_F(GeradorNFCe, ContingencyWhenOfflineOrSwitchedOn) {
    // Everything that could make the run offline is set to online first, so the emission type 9
    // below can only come from the contingency switch.
    online->online = true;
    config.EmContingencia = true;
    OnLineServidor = true;
    std::string erro, chave;
    std::string xml = Gerar(&erro, &chave);
    ASSERT_EQ(erro, "");
    EXPECT_EQ(Tag(xml, "tpEmis"), "9");
    EXPECT_EQ(chave.substr(34, 1), "9");
    // The contingency is dated with the emission's own time, and both tags must carry the same
    // text.
    EXPECT_EQ(Tag(xml, "dhCont"), Tag(xml, "dhEmi"));
    EXPECT_EQ(Tag(xml, "xJust"), "Sem comunicacao com a Sefaz");
    // The builder reads the online switch; offline without a stored key is contingency too.
    config.EmContingencia = false;
    OnLineServidor = false;
    // With the contingency switch off again, the 9 can only come from the offline state.
    xml = Gerar(&erro, &chave);
    EXPECT_EQ(Tag(xml, "tpEmis"), "9");
    OnLineServidor = true;
    // Going back online gives type 1 again: the state is read at each build and the earlier
    // contingency is not carried over.
    xml = Gerar(&erro, &chave);
    EXPECT_EQ(Tag(xml, "tpEmis"), "1");
}

TEST_F(GeradorNFCe, StoredKeyKeepsItsDigitsAndGetsYearMonthAndCnpjCorrected) {
    OnLineServidor = true;
    // An old key: another year-month and CNPJ, emission type 9, a wrong check digit.
    const std::string antiga = "35" "1901" "99999999000191" "65" "001" "000000123" "9" "87654321" "0";
    // The pieces of the key add up to 44 digits, so it is accepted as a stored key. The row names
    // the series '01', while the key holds it with three digits, "001".
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CHAVEACESSO) VALUES ('01', '00000123', '01', '" + antiga + "')");
    std::string erro, chave;
    Gerar(&erro, &chave);
    ASSERT_EQ(erro, "");
    EXPECT_EQ(chave.substr(0, 2), "35");
    // The 1901 of the stored key gives way to the year-month of the day the test runs.
    EXPECT_EQ(chave.substr(2, 4), plat::FormatDateTime("yymm", plat::Date()));
    EXPECT_EQ(chave.substr(6, 14), "12345678000195");
    // These 14 digits are the model, series and number, "65" "001" "000000123". They identify the
    // note and must survive the correction unchanged.
    EXPECT_EQ(chave.substr(20, 14), antiga.substr(20, 14));
    EXPECT_EQ(chave.substr(34, 1), "1");  // online: the run's emission type
    EXPECT_EQ(chave.substr(35, 8), "87654321");
    // The stored check digit cannot be kept, because digits before it were replaced; it has to
    // match the corrected key.
    EXPECT_EQ(chave.substr(43, 1), std::to_string(DigitoMod11(chave.substr(0, 43))));
    // Offline, the stored key's emission type stays.
    OnLineServidor = false;
    Gerar(&erro, &chave);
    EXPECT_EQ(chave.substr(34, 1), "9");
}

TEST_F(GeradorNFCe, RecipientOfWalkInAndIdentifiedCustomers) {
    // One typed document and its outcome. A filled erro means the build is refused, and grupo and
    // valor are then not looked at. The rows sit on both sides of the limits: five characters of a
    // foreign document are refused and six accepted, a CPF typed with punctuation is written with
    // digits only, and eleven digits with wrong check digits are refused.
    struct Caso {
        const char* cpfcnpj;
        const char* estrangeiro;
        const char* erro;
        const char* grupo;
        const char* valor;
    } casos[] = {
        {"", "ABCDE", "CPF/CNPJ/Documento estrangeiro do consumidor inválido.", "", ""},
        {"", "ABCDEF", "", "idEstrangeiro", "ABCDEF"},
        {"111.444.777-35", "", "", "CPF", "11144477735"},
        {"12345678000195", "", "", "CNPJ", "12345678000195"},
        {"11144477700", "", "CPF/CNPJ/Documento estrangeiro do consumidor inválido.", "", ""},
    };
    for (const Caso& c : casos) {
        // Leaves the row inserted next as the note's only one, so no case reads the document typed
        // for the case before.
        Exec("DELETE FROM COMPLNFCE");
        Exec(std::string("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, IDESTRANGEIRO, NOME) VALUES ('01', "
                         "'00000123', '01', '") + c.cpfcnpj + "', '" + c.estrangeiro + "', 'JOSE')");
        // Accepted cases leave their file behind. Without this removal the refused CPF, which
        // follows the accepted CNPJ, would find that file and fail the check that none was
        // written.
        fs::remove(pasta / "XML_NFCE00000123_01.XML");
        std::string erro;
        const std::string xml = Gerar(&erro);
        EXPECT_EQ(erro, c.erro) << c.cpfcnpj << c.estrangeiro;
        // Tests the first character: an empty text starts with the terminator, which counts as
        // false, so this branch is taken by the refusals alone.
        if (*c.erro) {
            EXPECT_FALSE(fs::exists(pasta / "XML_NFCE00000123_01.XML"));
            continue;
        }
        EXPECT_EQ(Tag(Tag(xml, "dest"), c.grupo), c.valor);
        // In homologation the typed name JOSE does not reach the XML; the notice takes its place.
        EXPECT_EQ(Tag(Tag(xml, "dest"), "xNome"), "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
        EXPECT_EQ(Tag(Tag(xml, "dest"), "indIEDest"), "9");
    }
    // Production keeps the typed name.
    config.TipoAmbiente = "1";
    // The row left by the last case holds the refused CPF, so it is given a valid one. Its NOME is
    // still JOSE, the name expected next.
    Exec("UPDATE COMPLNFCE SET CPFCNPJ = '11144477735', IDESTRANGEIRO = ''");
    EXPECT_EQ(Tag(Tag(Gerar(), "dest"), "xNome"), "JOSE");

    // An identified customer: its registry document and name, its address.
    config.TipoAmbiente = "2";
    // Without the typed row, the recipient's data can only come from the customer's registry.
    Exec("DELETE FROM COMPLNFCE");
    // The customer is changed in both the note's header and the order, so the two records of the
    // sale keep naming the same one.
    Exec("UPDATE NFSAIDC SET CODCLIENTE = '000001'");
    Exec("UPDATE PEDIDOC SET CODCLIENTE = '000001'");
    Exec("INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES ('000001', 'RUA A', '10')");
    std::string erro;
    const std::string xml = Gerar(&erro);
    ASSERT_EQ(erro, "");
    EXPECT_EQ(Tag(Tag(xml, "dest"), "CPF"), "11144477735");
    EXPECT_EQ(Tag(Tag(xml, "enderDest"), "xMun"), "SAO PAULO");
    EXPECT_EQ(Tag(Tag(xml, "enderDest"), "CEP"), "01002000");
    // Too short to be a CPF or a CNPJ. The refusal is worded differently from the walk-in
    // customer's, so the text also tells which of the two paths was taken.
    Exec("UPDATE CLIENTE SET CGCCPF = '123' WHERE CODCLIENTE = '000001'");
    Gerar(&erro);
    EXPECT_EQ(erro, "CPF/CNPJ do consumidor não informado ou inválido.");
}

// A note rebuilt over the longer file of an earlier build leaves nothing of that file behind.
TEST_F(GeradorNFCe, RebuildOverALongerFileKeepsOnlyTheNewNote) {
    // The typed CPF gives the first build a recipient group, which makes its file longer than the
    // one written over it.
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, IDESTRANGEIRO, NOME) VALUES ('01', '00000123', "
         "'01', '11144477735', '', 'JOSE')");
    const std::string longo = Gerar();
    ASSERT_TRUE(Tem(longo, "dest"));
    Exec("DELETE FROM COMPLNFCE");
    const std::string sobre = Gerar();
    // With the file gone, the third build has nothing to overwrite and serves as the reference for
    // the second.
    fs::remove(pasta / "XML_NFCE00000123_01.XML");
    const std::string novo = Gerar();
    EXPECT_FALSE(Tem(sobre, "dest"));
    EXPECT_LT(sobre.size(), longo.size());
    // Comparing the length and the tail, and not the whole text, leaves room for fields that
    // change their value from build to build but not their width.
    EXPECT_EQ(sobre.size(), novo.size());
    // From the last closing tag to the end of the text: leftovers of a longer file would stand
    // exactly there.
    EXPECT_EQ(sobre.substr(sobre.rfind("</NFe>")), novo.substr(novo.rfind("</NFe>")));
}

// The CRT and autXML come from the logged branch's PARANFCE regime and accountant, the same
// branch as the note's or another one.
TEST_F(GeradorNFCe, RegimeAndAccountantOfTheLoggedBranch) {
    Exec("UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S', CNPJCONTADOR = '11222333000181'");
    // The two tables disagree on purpose, 'S' in FILIAIS and '2' in PARANFCE: the CRT of 2 below
    // shows that a filled PARANFCE regime wins.
    Exec("UPDATE PARANFCE SET REGIMETRIBUTARIO = '2'");
    std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "CRT"), "2");
    EXPECT_EQ(Tag(Tag(xml, "autXML"), "CNPJ"), "11222333000181");

    // The second branch registers its accountant by CPF and not by CNPJ, so the child tag of
    // autXML shows which branch was read.
    Exec("INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, CGC, ESTADO, CPFCONTADOR) VALUES ('02', 'OUTRA', "
         "'11444777000161', 'SP', '11144477735')");
    Exec("INSERT INTO PARANFCE (CODEMPRESA, REGIMETRIBUTARIO) VALUES ('02', '0')");
    // The session is one object shared by the whole test program. The first branch is logged in
    // again at the end of this test, and the checks before that are EXPECTs, which do not leave
    // early and skip it.
    TSessao::getInstancia().setFilialLogada("02");
    xml = Gerar();
    EXPECT_EQ(Tag(xml, "CRT"), "1");  // the note's branch is Simples; the logged one's regime is "0"
    EXPECT_EQ(Tag(Tag(xml, "autXML"), "CPF"), "11144477735");
    // A logged branch with no PARANFCE row at all ends up like the one with regime "0": the CRT
    // comes from the note's branch.
    Exec("DELETE FROM PARANFCE WHERE CODEMPRESA = '02'");
    xml = Gerar();
    EXPECT_EQ(Tag(xml, "CRT"), "1");
    TSessao::getInstancia().setFilialLogada("01");
}

// An item whose CST asks for the CEST carries it with its scale and, off the relevant scale, the
// maker's CNPJ; an item without a CEST carries none of them.
TEST_F(GeradorNFCe, CestScaleAndMakerOfAnItem) {
    // The maker's CNPJ is stored with its punctuation, while the XML must carry the 14 digits
    // alone.
    Exec("INSERT INTO CADFABR (CODFABRIC, CGCCPF) VALUES ('F1', '12.345.678/0001-95')");
    Exec("UPDATE NFSAIDI SET CODTRIBUT = '060' WHERE ID_ITEM = 1");
    // The product is found through item 1 of the note, so the test does not depend on that item's
    // product code. ESCALARELEVANTE 0 is what turns into indEscala "N" and brings in the maker's
    // CNPJ.
    Exec("UPDATE PRODUTO SET CODCEST = '0100100', ESCALARELEVANTE = 0, CODFABRIC = 'F1' WHERE CODPROD = "
         "(SELECT FIRST 1 CODPROD FROM NFSAIDI WHERE ID_ITEM = 1)");
    const std::string xml = Gerar();
    EXPECT_EQ(Tag(Det(xml, 1), "CEST"), "0100100");
    EXPECT_EQ(Tag(Det(xml, 1), "indEscala"), "N");
    EXPECT_EQ(Tag(Det(xml, 1), "CNPJFab"), "12345678000195");
    EXPECT_FALSE(Tem(Det(xml, 2), "CNPJFab"));
}

TEST_F(GeradorNFCe, SimplesGroupsByCsosn) {
    Exec("UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S'");
    // The stored code joins two fields: the first digit is the origin and the other three are the
    // CSOSN, so '0102' is written as orig 0 and CSOSN 102.
    Exec("UPDATE NFSAIDI SET CODCSOSN = '0102' WHERE ID_ITEM = 1");
    Exec("UPDATE NFSAIDI SET CODCSOSN = '0101' WHERE ID_ITEM = 2");
    const std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "CRT"), "1");
    EXPECT_NE(Det(xml, 1).find("<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"), std::string::npos)
        << Det(xml, 1);
    // CSOSN 101 also carries the credit's rate and value. They are written as 0.00 here, not left
    // out, although the test sets no credit.
    EXPECT_NE(Det(xml, 2).find("<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>0.00</pCredSN>"
                               "<vCredICMSSN>0.00</vCredICMSSN></ICMSSN101>"),
              std::string::npos)
        << Det(xml, 2);
}

TEST_F(GeradorNFCe, NormalRegimeGroups) {
    // The code '041' splits into origin 0 and CST 41, and its group is named ICMS40: the element's
    // name does not always repeat the CST inside it.
    Exec("UPDATE NFSAIDI SET CODTRIBUT = '041', ICMSDESONERADO = 1, VLRICMSDESONERADO = 1.8, MOTIVODESONERACAO = '9' "
         "WHERE ID_ITEM = 1");
    Exec("UPDATE NFSAIDI SET CODTRIBUT = '010', PERCBASEST = 140, VLRBASEICMSST = 30, VLRICMSST = 2.5, "
         "PERCICMSSUBSTRIBSAIDA = 18 WHERE ID_ITEM = 2");
    std::string xml = Gerar();
    EXPECT_NE(Det(xml, 1).find("<ICMS40><orig>0</orig><CST>41</CST><vICMSDeson>1.80</vICMSDeson><motDesICMS>9</motDesICMS>"
                               "</ICMS40>"),
              std::string::npos)
        << Det(xml, 1);
    // The percentage is stored as the whole base and written as the margin over 100: 140 - 100 =
    // 40.00.
    EXPECT_EQ(Tag(Det(xml, 2), "pMVAST"), "40.00");
    EXPECT_EQ(Tag(Det(xml, 2), "vBCST"), "30.00");
    Exec("UPDATE NFSAIDI SET PERCBASEST = 0 WHERE ID_ITEM = 2");
    xml = Gerar();
    // A stored 0 means there is no margin to tell, so the tag is left out instead of being written
    // as 0 - 100.
    EXPECT_FALSE(Tem(Det(xml, 2), "pMVAST"));
    // CST 60 for a customer of another state: only orig and CST.
    Exec("UPDATE NFSAIDI SET CODTRIBUT = '060' WHERE ID_ITEM = 2");
    Exec("UPDATE CLIENTE SET ESTADO = 'RJ' WHERE CODCLIENTE = '000000'");
    Exec("UPDATE PRODUTO SET SUBSTRIB = 'S' WHERE CODPROD = 'P2'");
    xml = Gerar();
    // The text searched for runs from the opening to the closing tag, so one more field inside the
    // group would break the match.
    EXPECT_NE(Det(xml, 2).find("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"), std::string::npos) << Det(xml, 2);
}

TEST_F(GeradorNFCe, PisAndCofinsByCst) {
    Exec("UPDATE NFSAIDI SET CSTPIS = '07', CSTCOFINS = '07' WHERE ID_ITEM = 1");
    // 1.679 tells the two ways of reaching cents apart: cutting gives 1.67, rounding would give
    // 1.68. CST 48 is there for the PIS group that must be missing from this item.
    Exec("UPDATE NFSAIDI SET CSTPIS = '48', CSTCOFINS = '01', BASECOFINS = 22, ALIQCOFINS = 7.6, VLRCOFINS = 1.679 "
         "WHERE ID_ITEM = 2");
    const std::string xml = Gerar();
    EXPECT_NE(Det(xml, 1).find("<PIS><PISNT><CST>07</CST></PISNT></PIS>"), std::string::npos) << Det(xml, 1);
    EXPECT_FALSE(Tem(Det(xml, 2), "PIS"));
    // The value is cut, not rounded.
    EXPECT_NE(Det(xml, 2).find("<COFINSAliq><CST>01</CST><vBC>22.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>1.67</vCOFINS>"),
              std::string::npos)
        << Det(xml, 2);
    // Item 1 has a PIS group without a value and item 2 has no PIS group, so nothing adds to the
    // total, yet the tag is still written.
    EXPECT_EQ(Tag(Tag(xml, "ICMSTot"), "vPIS"), "0.00");
    // The total adds the amounts as they were written, already cut, so it agrees with the item's
    // 1.67.
    EXPECT_EQ(Tag(Tag(xml, "ICMSTot"), "vCOFINS"), "1.67");
}

TEST_F(GeradorNFCe, LongDescriptionIsCutAtTheLastBlankAndContinuesInInfAdProd) {
    // 120 characters, a blank at 121, then the rest.
    std::string descricao = std::string(60, 'A') + " " + std::string(59, 'B') + " " + "CONTINUA AQUI";
    // Guards the layout the test rests on: 60 + 1 + 59 characters put the second blank at index
    // 120, just past the limit. A change to the lengths above stops here instead of testing
    // another cut.
    ASSERT_EQ(descricao[120], ' ');
    // The description typed for the sale's line wins over the product's.
    Exec("INSERT INTO PRDNCAD (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, DESCLIVRE) VALUES ('01', '56', '1000123', "
         "'P2', '" + descricao + "')");
    // The description is given to item 2 because the homologation notice takes the place of the
    // first item's.
    const std::string xml = Gerar();
    // The blank at 121 became "_"; the cut falls on the last blank within 120.
    EXPECT_EQ(Tag(Det(xml, 2), "xProd"), std::string(60, 'A'));
    // The blank where the text was cut is dropped, while the one turned into "_" stays inside the
    // continuation.
    EXPECT_EQ(Tag(Det(xml, 2), "infAdProd"), std::string(59, 'B') + "_CONTINUA AQUI");
}

TEST_F(GeradorNFCe, SerialNumbersOfTheTillFollowTheirItemsDescription) {
    // The till's document of the note: its series and the number's last six. (The first item's
    // text is the homologation notice.)
    for (const char* serie : {"SN-2", "SN-1", "  "})
        Exec(std::string("INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE) "
                         "VALUES ('") + serie + "', 'P2', '01', '56', '01000123', '000001')");
    // Another movement kind of the same document does not count.
    Exec("INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE) VALUES "
         "('SN-9', 'P2', '01', '57', '01000123', '000001')");
    // The document '01000123' is series 01 followed by 000123, the last six digits of the note's
    // number.
    std::string xml = Gerar();
    const std::string p2 = Tag(Det(xml, 2), "xProd");
    // A search that starts and may only match at position 0 is a "starts with" test: the serial
    // numbers come after the description and do not replace it.
    EXPECT_EQ(p2.rfind("PORCA SEXTAVADA Seriais:", 0), 0u) << p2;
    // Each number is looked for on its own, so the order in which they are listed is left open.
    EXPECT_NE(p2.find("SN-1"), std::string::npos) << p2;
    EXPECT_NE(p2.find("SN-2"), std::string::npos) << p2;
    EXPECT_EQ(p2.find("SN-9"), std::string::npos) << p2;
    // Without serial numbers of the note, none.
    Exec("DELETE FROM CONTSER");
    xml = Gerar();
    // An exact comparison, so the "Seriais:" heading must disappear as well when there is no
    // number to follow it.
    EXPECT_EQ(Tag(Det(xml, 2), "xProd"), "PORCA SEXTAVADA");
}

TEST_F(GeradorNFCe, UnevenHeaderDiscountLandsOnTheLastItem) {
    // Three items are needed for the uneven split: 10.00 over two would be 5.00 each, with nothing
    // left over.
    Produto("P3", "ARRUELA", "P");
    Item(3, "P3", 1, 20, "000", "01");
    // 10.00 spread as 3.33 each: the last item takes the cent left over.
    Exec("UPDATE NFSAIDI SET DESCRATEADO = 3.33");
    Exec("UPDATE NFSAIDC SET DESCONTOVLR = 10");
    const std::string xml = Gerar();
    EXPECT_EQ(Tag(Det(xml, 1), "vDesc"), "3.33");
    EXPECT_EQ(Tag(Det(xml, 2), "vDesc"), "3.33");
    EXPECT_EQ(Tag(Det(xml, 3), "vDesc"), "3.34");
    // 3.33 + 3.33 + 3.34 gives back the header's discount. With three times 3.33 the items would
    // add up to 9.99 and disagree with it.
    EXPECT_EQ(Tag(Tag(xml, "ICMSTot"), "vDesc"), "10.00");
}

// The branch's ISS indicators and the service's list code, as a service line needs them.
const char* const kConfiguracaoIss[] = {
    "UPDATE FILIAIS SET INDEXIGIBILIDADEISS = '1', INDINCENTIVOFISCAL = '2'",
    "INSERT INTO SERVICO_CODATIVIDADE (CODPROD, CODMUNICIPIO, CODATIVIDADE) VALUES ('S1', '3550308', 'A1')",
    "INSERT INTO LISTASERVICOSNFSE (CODMUNICIPIO, CODATIVIDADE, CODIGOLISTASERVICO) VALUES ('3550308', 'A1', '0107')"};

TEST_F(GeradorNFCe, ServiceItemWritesIssqnAndTheServiceTotals) {
    // The kind 'S' makes this product a service; the ARRUELA of the discount test is registered
    // with 'P'.
    Produto("S1", "INSTALACAO", "S");
    Item(3, "S1", 1, 15, "000", "01");
    Exec("UPDATE NFSAIDI SET ALIQISS = 5 WHERE ID_ITEM = 3");
    for (const char* sql : kConfiguracaoIss) Exec(sql);
    const std::string xml = Gerar();
    // The list code stored with four digits, '0107', is padded on the left to the five the tag
    // takes.
    EXPECT_EQ(Tag(Tag(Det(xml, 3), "ISSQN"), "cListServ"), "00107");
    EXPECT_EQ(Tag(Tag(Det(xml, 3), "ISSQN"), "indISS"), "1");
    EXPECT_TRUE(Tem(Det(xml, 3), "ISSQN"));
    EXPECT_FALSE(Tem(Det(xml, 3), "ICMS"));
    EXPECT_EQ(Tag(Det(xml, 3), "NCM"), "00");
    EXPECT_EQ(Tag(Tag(xml, "ISSQNtot"), "vServ"), "15.00");
    // The service's 15.00 is kept out of the goods total, which stays at the 42.00 of the first
    // two items; it appears only in the service totals.
    EXPECT_EQ(Tag(Tag(xml, "ICMSTot"), "vProd"), "42.00");
}

// A service line on a branch without its ISS settings stops the build naming what is missing.
TEST_F(GeradorNFCe, ServiceLineWithoutIssSettingsNamesTheMissingOne) {
    Produto("S1", "INSTALACAO", "S");
    Item(3, "S1", 1, 15, "000", "01");
    // The number tells how many statements of kConfiguracaoIss are run, in their order. With 0
    // nothing is set; with 1 the branch has its indicators but the service has no activity; with 2
    // the activity exists but has no list code. The last two end in the same message, which names
    // both tables.
    const std::pair<int, const char*> casos[] = {
        {0, "Falta o indicador de exigibilidade do ISS da filial 01 (FILIAIS.INDEXIGIBILIDADEISS) para o serviço S1 "
            "da nota fiscal 00000123."},
        {1, "Falta o código da lista de serviços (LISTASERVICOSNFSE.CODIGOLISTASERVICO da atividade do serviço no "
            "município da filial, SERVICO_CODATIVIDADE) para o serviço S1 da nota fiscal 00000123."},
        {2, "Falta o código da lista de serviços (LISTASERVICOSNFSE.CODIGOLISTASERVICO da atividade do serviço no "
            "município da filial, SERVICO_CODATIVIDADE) para o serviço S1 da nota fiscal 00000123."},
    };
    for (const auto& [configurados, esperado] : casos) {
        for (int i = 0; i < configurados; ++i) Exec(kConfiguracaoIss[i]);
        std::string erro;
        Gerar(&erro);
        EXPECT_EQ(erro, esperado) << configurados;
        EXPECT_FALSE(fs::exists(pasta / "XML_NFCE00000123_01.XML"));
        // Undoes whatever the case configured, so the next one starts from nothing and its count
        // alone decides what is missing.
        Exec("UPDATE FILIAIS SET INDEXIGIBILIDADEISS = NULL, INDINCENTIVOFISCAL = NULL");
        Exec("DELETE FROM SERVICO_CODATIVIDADE");
        Exec("DELETE FROM LISTASERVICOSNFSE");
    }
    // The loop left the list tables empty, so both the incentive and the list code are missing
    // now. The message names the incentive: the branch's two indicators are checked before the
    // service's code.
    Exec("UPDATE FILIAIS SET INDEXIGIBILIDADEISS = '1'");
    std::string erro;
    Gerar(&erro);
    EXPECT_EQ(erro, "Falta o indicador de incentivo fiscal da filial 01 (FILIAIS.INDINCENTIVOFISCAL) para o serviço S1 "
                    "da nota fiscal 00000123.");
}

TEST_F(GeradorNFCe, Layout310Payments) {
    config.VersaoLayout = "3.10";
    Exec("UPDATE PARANFCE SET VERSAOLAYOUT = '3.10'");
    // The parameters are held by a single shared instance. It is dropped after the table changes
    // and obtained again on this test's connection; without the reset it could go on answering
    // with the layout read earlier.
    TParametrosBO::ResetInstance();
    TParametrosBO::getInstancia(cn.get());
    std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "indPag"), "0");
    EXPECT_NE(xml.find("<pag><tPag>01</tPag><vPag>42.00</vPag></pag>"), std::string::npos) << xml;
    // Searches again from one character past the first group: the sale paid in cash must have no
    // second one.
    EXPECT_EQ(xml.find("<pag>", xml.find("<pag>") + 1), std::string::npos);
    EXPECT_FALSE(Tem(xml, "urlChave"));
    EXPECT_NE(xml.find("<qrCode><![CDATA[&QR-CODE&]]></qrCode></infNFeSupl>"), std::string::npos);

    // A card of brand "07" paid through the agreement closing.
    Exec("UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRCARTAO = 42");
    // The agreement's code 'C1' is what ties this card's registration to the payment inserted
    // next.
    Exec("INSERT INTO CARTCON (CODIGO, CARTAODEBITO, TIPO, TIPOBANDEIRA, CARTAOPOS) VALUES ('C1', 'N', '1', '07', "
         "'S')");
    Exec("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR, CODAUTORIZACAO) VALUES ('01', "
         "'56', '01000123', 'C1', 42, 'AUT1')");
    xml = Gerar();
    // In this layout brand "07" is written as 99, and the payment's authorisation code becomes
    // cAut.
    EXPECT_NE(xml.find("<pag><tPag>03</tPag><vPag>42.00</vPag><card><tpIntegra>1</tpIntegra><tBand>99</tBand>"
                       "<cAut>AUT1</cAut></card></pag>"),
              std::string::npos)
        << xml;
}

// The 4.00 payment group of every way the till records a payment of the 42.00 sale: the payments
// cover vNF, the change is what they pay beyond it, the store's own credit is "05", and no row
// falls back to "Receber" or "Sem pagamento": a closing that does not add up refuses the note.
TEST_F(GeradorNFCe, Layout400PaymentGroupOfEachPaymentKind) {
    // One closing of the sale and what the builder must make of it. The pag text also selects the
    // check: one that starts with "<pag>" is the group expected, any other is the end of the
    // refusal message.
    struct Caso {
        const char* nome;
        std::vector<std::string> sql;  // the closing as the till left it
        const char* pag;               // the pag group expected, without blanks, or the refusal
    };
    // The part common to all refusals; each refused case adds the amounts paid, given as change
    // and due.
    const std::string recusa = "Erro ao gerar xml. Motivo: Os pagamentos do fechamento da venda não conferem com o "
                               "total da NFC-e: ";
    const std::string prazo = "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PRAZO2) VALUES ('002', '30/60', 30, "
                              "60)";
    // An unfinished INSERT that each case completes. The original document it is given,
    // '561000123', is the order type 56 followed by the order 1000123, which is how an instalment
    // is tied to the sale.
    const std::string parcela = "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG, DT_VENCIMENTO, "
                                "VALORDOCTO) VALUES ('01', ";
    // The cases add the values in this column order. MODELOCARTAO decides the payment code for the
    // cards: 1 gives 03, 0 gives 04, 2 gives 10 and 3 gives 11. The store agreement, with -1 there
    // and TIPOCONVENIO 1, gives 05.
    const std::string cartao = "INSERT INTO CARTCON (CODIGO, TIPO, MODELOCARTAO, TIPOBANDEIRA, TIPOCONVENIO) VALUES ";
    // Completed with the code of a CARTCON row, the amount and the authorisation, so a case that
    // uses it also inserts the matching registration.
    const std::string linha = "INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR, "
                              "CODAUTORIZACAO) VALUES ('01', '56', '1000123', ";
    // In the accepted cases payments less change make 42.00: 50 - 8, or 30 + 22 - 10. Amounts of
    // one kind are merged, so cheques of 20 and 10 give one 30.00 and two instalments of 21 give
    // one 42.00, while the two vouchers keep a group each. The refused cases miss the total from
    // both sides: 50 - 5 = 45, 30, 0 and 50.
    const Caso casos[] = {
        {"cash with change", {},
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>50.00</vPag></detPag><vTroco>8.00</vTroco></pag>"},
        {"exact cash", {"UPDATE ENCEFAT SET VLRDINHEIRO = 42, VLRTROCO = 0"},
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>42.00</vPag></detPag></pag>"},
        {"credit card",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRCARTAO = 42", cartao + "('CC', '1', 1, '01', 0)",
          linha + "'CC', 42, 'AUT9')"},
         "<pag><detPag><indPag>1</indPag><tPag>03</tPag><vPag>42.00</vPag><card><tpIntegra>1</tpIntegra><tBand>01"
         "</tBand><cAut>AUT9</cAut></card></detPag></pag>"},
        {"debit card",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRCARTAO = 42", cartao + "('CD', '1', 0, '02', 0)",
          linha + "'CD', 42, 'AUT8')"},
         "<pag><detPag><indPag>0</indPag><tPag>04</tPag><vPag>42.00</vPag><card><tpIntegra>1</tpIntegra><tBand>02"
         "</tBand><cAut>AUT8</cAut></card></detPag></pag>"},
        {"cash with change and a card",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 30, VLRTROCO = 10, VLRCARTAO = 22", cartao + "('CC', '1', 1, '01', 0)",
          linha + "'CC', 22, 'AUT7')"},
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>30.00</vPag></detPag><detPag><indPag>1</indPag><tPag>03"
         "</tPag><vPag>22.00</vPag><card><tpIntegra>1</tpIntegra><tBand>01</tBand><cAut>AUT7</cAut></card></detPag>"
         "<vTroco>10.00</vTroco></pag>"},
        {"cheque", {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRCHEQUE = 42"},
         "<pag><detPag><indPag>1</indPag><tPag>02</tPag><vPag>42.00</vPag></detPag></pag>"},
        {"cheque and cash",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 12, VLRTROCO = 0, VLRCHEQUE = 20, VLRCHPREDATADO = 10"},
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>12.00</vPag></detPag><detPag><indPag>1</indPag><tPag>02"
         "</tPag><vPag>30.00</vPag></detPag></pag>"},
        {"digital payment",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0",
          "INSERT INTO PAGAMENTODIGITAL (ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VALOR, PIXOFFLINE) VALUES (1, '01', "
          "'56', '1000123', 42, 0)"},
         "<pag><detPag><indPag>0</indPag><tPag>17</tPag><vPag>42.00</vPag></detPag></pag>"},
        {"store agreement",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRCONVENIO = 42", cartao + "('CV', '2', -1, '99', 1)",
          linha + "'CV', 42, '')"},
         "<pag><detPag><indPag>0</indPag><tPag>05</tPag><vPag>42.00</vPag></detPag></pag>"},
        {"food and meal vouchers",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRCARTAO = 42", cartao + "('VA', '1', 2, '03', 0)",
          cartao + "('VR', '1', 3, '04', 0)", linha + "'VA', 20, 'AUT5')", linha + "'VR', 22, 'AUT4')"},
         "<pag><detPag><indPag>1</indPag><tPag>10</tPag><vPag>20.00</vPag><card><tpIntegra>1</tpIntegra><tBand>03"
         "</tBand><cAut>AUT5</cAut></card></detPag><detPag><indPag>1</indPag><tPag>11</tPag><vPag>22.00</vPag><card>"
         "<tpIntegra>1</tpIntegra><tBand>04</tBand><cAut>AUT4</cAut></card></detPag></pag>"},
        {"store credit without instalments",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRRECEBER = 42"},
         "<pag><detPag><indPag>1</indPag><tPag>05</tPag><vPag>42.00</vPag></detPag></pag>"},
        {"store credit in two instalments",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRRECEBER = 42, CODPRAZO = '002'", prazo,
          parcela + "'561000123/1', '000000', '561000123', '2099-01-10', 21)",
          parcela + "'561000123/2', '000000', '561000123', '2099-02-10', 21)"},
         "<pag><detPag><indPag>1</indPag><tPag>05</tPag><vPag>42.00</vPag></detPag></pag>"},
        {"cash with change and an instalment",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 30, VLRTROCO = 10, VLRRECEBER = 22, CODPRAZO = '002'", prazo,
          parcela + "'561000123/1', '000000', '561000123', '2099-01-10', 22)"},
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>30.00</vPag></detPag><detPag><indPag>1</indPag><tPag>05"
         "</tPag><vPag>22.00</vPag></detPag><vTroco>10.00</vTroco></pag>"},
        {"change that does not add up", {"UPDATE ENCEFAT SET VLRDINHEIRO = 50, VLRTROCO = 5"},
         "pago R$ 50,00, troco R$ 5,00, total R$ 42,00."},
        {"cash below the sale", {"UPDATE ENCEFAT SET VLRDINHEIRO = 30, VLRTROCO = 0"},
         "pago R$ 30,00, troco R$ 0,00, total R$ 42,00."},
        {"nothing paid", {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0"},
         "pago R$ 0,00, troco R$ 0,00, total R$ 42,00."},
        {"card above the sale without change",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 0, VLRTROCO = 0, VLRCARTAO = 50", cartao + "('CC', '1', 1, '01', 0)",
          linha + "'CC', 50, 'AUT3')"},
         "pago R$ 50,00, troco R$ 0,00, total R$ 42,00."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts the closing back to 50.00 in cash with 8.00 of change. The first case runs on
        // exactly this, which is why its list of statements is empty; the others change only what
        // differs.
        Exec("UPDATE ENCEFAT SET VLRDINHEIRO = 50, VLRTROCO = 8, VLRCARTAO = 0, VLRCHEQUE = 0, VLRCHPREDATADO = 0, "
             "VLRCONVENIO = 0, VLRRECEBER = 0, CODPRAZO = NULL");
        // Payments, cards and instalments of the case before would otherwise be added to this one,
        // and the totals would no longer match.
        for (const char* tabela : {"CONVENCEFAT", "CARTCON", "PAGAMENTODIGITAL", "DOCUREC", "CONDPAG"})
            Exec(std::string("DELETE FROM ") + tabela);
        for (const std::string& sql : c.sql) Exec(sql);
        std::string erro;
        const std::string xml = Gerar(&erro);
        if (std::string(c.pag).rfind("<pag>", 0) != 0) {
            EXPECT_EQ(erro, recusa + c.pag);
            // Holds because each accepted case removes its file at the end of the loop, so a file
            // found here could only come from the refused build.
            EXPECT_FALSE(fs::exists(pasta / "XML_NFCE00000123_01.XML"));
            continue;
        }
        ASSERT_EQ(erro, "");
        const auto a = xml.find("<pag>");
        // Stops the test when the group is missing, since substr would throw with the position
        // that find returns for "not found".
        ASSERT_NE(a, std::string::npos) << xml;
        // The 6 is the length of "</pag>", so the piece compared includes the closing tag. The
        // whole group must match, with its order and with nothing extra in it.
        EXPECT_EQ(xml.substr(a, xml.find("</pag>", a) + 6 - a), c.pag);
        fs::remove(pasta / "XML_NFCE00000123_01.XML");
    }
}

TEST_F(GeradorNFCe, InvalidSeriesAndMissingFolder) {
    // The header and the items are changed together, so the items still belong to the note when
    // the series is refused.
    Exec("UPDATE NFSAIDC SET SERIE = 'X'");
    Exec("UPDATE NFSAIDI SET SERIE = 'X'");
    plat::db::Query cab(*cn);
    std::string chave, erro;
    // The builder is called directly because the invalid series has to be passed as an argument
    // too, next to the one in the tables.
    NC::FGerarXML(*cn, cab, erro, chave, "X", "00000123", config);
    EXPECT_EQ(erro, "Série da NFC-e inválida.");
    // With a valid series again, the build gets past the first check and can reach the folder's.
    Exec("UPDATE NFSAIDC SET SERIE = '01'");
    Exec("UPDATE NFSAIDI SET SERIE = '01'");
    config.DiretorioXML = (pasta / "nao-existe").string();
    Gerar(&erro);
    EXPECT_EQ(erro, "Erro ao gerar xml. Motivo: Diretório para armazenamento dos XMLs informado é inválido ou não está "
                    "acessível.\rAcesse as configurações e informe um diretório válido na guia \"NFC-E\".");
}

TEST_F(GeradorNFCe, MissingTaxCodeStopsTheBuild) {
    // Both codes are cleared because the regime decides which one is read: CODCSOSN for Simples,
    // CODTRIBUT for the normal regime. One left filled could hide the gap.
    Exec("UPDATE NFSAIDI SET CODTRIBUT = NULL, CODCSOSN = NULL WHERE ID_ITEM = 2");
    std::string erro;
    Gerar(&erro);
    EXPECT_EQ(erro, "Falta informação do Código da Tributação na nota fiscal 00000123 produto P2.");
    EXPECT_FALSE(fs::exists(pasta / "XML_NFCE00000123_01.XML"));
}

TEST_F(GeradorNFCe, UnsignedDocumentIsSchemaValidUpToItsSignature) {
    // The schema files are put in place before the folder is asked for and loaded below.
    CopiaSchemas();
    const std::string xml = Gerar();
    const std::string dir = DiretorioSchemas();
    auto esquema = plat::xml::SchemaSet::Load(
        kNamespaceNFe, {dir + "/nfe_v4.00.xsd", dir + "/leiauteNFe_v4.00.xsd", dir + "/tiposBasico_v4.00.xsd",
                        dir + "/DFeTiposBasicos_v1.00.xsd", dir + "/xmldsig-core-schema_v1.01.xsd"});
    // The document is not expected to pass: what matters is the reason given. A complaint about
    // another element, such as a tag missing from an item, names neither the QR code nor the
    // signature and fails the test.
    const plat::xml::SchemaCheck r = esquema->ValidateText(xml);
    // The placeholders and the missing signature are the only complaints before signing.
    EXPECT_TRUE(r.reason.find("qrCode") != std::string::npos || r.reason.find("Signature") != std::string::npos)
        << r.reason;
}

} // namespace

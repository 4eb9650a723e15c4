// The medicine and fuel groups inside an NFC-e item's prod: a medicine sold from two batches and
// a cylinder of LPG, signed by the real signer and checked against the official schema set.
#include <cstdlib>

#include "notanfce.h"
#include "certificados.h"
#include "gemeo.h"
#include "pasta.h"

namespace {

// Adds two lines to the base sale: item 3, a listed medicine, and item 4, a cylinder of LPG. Each
// test changes the rows it needs, builds the note again and compares what follows indTot in the
// item's prod.
class GruposProdNFCe : public NotaNFCe {
protected:
    void SetUp() override {
        // The base must run first: it creates the PARANFCE row updated here and the note that
        // items 3 and 4 join.
        NotaNFCe::SetUp();
        // The batches' layout is the branch's NF-e layout.
        Exec("INSERT INTO PARANFE (CODEMPRESA, VERSAOLAYOUT) VALUES ('01', '4.00')");
        Exec("UPDATE PARANFCE SET GERARGRUPOCOMBUSTIVEL = 1");
        // The base SetUp created the parameters object before the two statements above, so it is
        // dropped and created again to keep nothing read earlier.
        TParametrosBO::ResetInstance();
        TParametrosBO::getInstancia(cn.get());

        // TIPOLISTA '1' puts the product on a medicine list. With '0' the same product is expected
        // to lose its batches and its registration group.
        Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE, TIPOLISTA, "
             "CODREGISTROANVISA) VALUES ('M1', 'DIPIRONA 500MG', 'P', 'CX', '1', '0', '1', 1234567890123)");
        Exec("INSERT INTO PRODUTODETALHE (CODPROD, PRECOMAXVENDA) VALUES ('M1', 25.9)");
        // The quantity 3 equals the two write-offs below, 1 from the first batch and 2 from the
        // second.
        Item(3, "M1", 3, 8, "000", "01");
        Lote("L2024A", 1, "2024-01-10", "2026-01-10");
        Lote("L2024B", 2, "2024-02-15", "2026-02-15");

        Exec("INSERT INTO PRODUTOANP (CODPRODANP, DESCRICAO, ANPMONOFASICO) VALUES ('210203001', 'GLP', 0)");
        // The three shares add up to 100 and appear in the group with four decimals, so 60 becomes
        // 60.0000.
        Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE, CODPRODANP, "
             "PERCGLPDERIVADO, PERCGASNATURAL, PERCGASNATURALINTERNACIONAL) VALUES ('F1', 'GAS P13', 'P', 'UN', '1', "
             "'0', '210203001', 60, 30, 10)");
        Item(4, "F1", 1, 110, "000", "01");
        // Item writes CFOP 5102 on each line, so the fuel CFOP can only be set after the insert.
        // The 4.5 is expected as vPart 4.50.
        Exec("UPDATE NFSAIDI SET VALORPARTIDAANP = 4.5, CFOP = '5656' WHERE ID_ITEM = 4");
    }
    // A batch write-off of the medicine line by the sale's order.
    void Lote(const std::string& lote, double qtde, const std::string& fab, const std::string& val) {
        // Type 56, document 1000123, product M1 and item 3 tie the write-off to the sale line. The
        // cast drops any fraction, so pass whole quantities only.
        Exec("INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE, "
             "DT_FABRICACAO, DT_VALIDADE) VALUES ('01', '56', '1000123', 'M1', '" + lote + "', 3, " +
             std::to_string(static_cast<int>(qtde)) + ", '" + fab + "', '" + val + "')");
    }
    // What follows indTot inside the item's prod.
    static std::string AposIndTot(const std::string& det) {
        const std::string prod = Tag(det, "prod");
        const auto a = prod.find("</indTot>");
        return a == std::string::npos ? "<none>" : prod.substr(a + 9);
    }
};

// The comparison is exact, so it also fixes the order: batch A, batch B, then the registration and
// the maximum price.
const char* const kGruposMedicamento =
    "<rastro><nLote>L2024A</nLote><qLote>1.000</qLote><dFab>2024-01-10</dFab><dVal>2026-01-10</dVal></rastro>"
    "<rastro><nLote>L2024B</nLote><qLote>2.000</qLote><dFab>2024-02-15</dFab><dVal>2026-02-15</dVal></rastro>"
    "<med><cProdANVISA>1234567890123</cProdANVISA><vPMC>25.90</vPMC></med>";
const char* const kGrupoGLP =
    "<comb><cProdANP>210203001</cProdANP><descANP>GLP</descANP><pGLP>60.0000</pGLP><pGNn>30.0000</pGNn>"
    "<pGNi>10.0000</pGNi><vPart>4.50</vPart><UFCons>SP</UFCons></comb>";

// The issuing run with the real signer: the groups survive signing and the note passes the schemas.
TEST_F(GruposProdNFCe, MedicineAndFuelGroupsInASignedSchemaValidNote) {
    nfetest::PastaTemporaria exe{true};
    // The tests that go through Gerar do without these three rows; they are added for the issuing
    // run alone.
    Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
    Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')");
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
    const auto certs = sefazstandin::CriaCertificados((pasta / "certs").string(), "s3nh@");
    // copy_file does not create folders, so this comes first. In the paths below the slash binds
    // tighter than the plus, giving the folder and then the file name.
    fs::create_directories(exe / "Certificados");
    fs::copy_file(certs.clientePkcs12, exe / "Certificados" + "/cliente.pfx");
    ::chmod((exe / "Certificados" + "/cliente.pfx").c_str(), 0600);
    // The file name and the password must match the copy made above and the one given to
    // CriaCertificados.
    config.TextoCertificado = "nomeCertificado=cliente.pfx\r\nsenhaCertificado=s3nh@\r\nnomeCSP=";
    // The run validates against PARANFCEXSD's files in its schema folder.
    CopiaSchemas();

    std::vector<std::string> numeros, series, chaves;
    std::string erro;
    NC::GerarXMLNFe(*cn, "00000123", erro, false, false, numeros, series, chaves, config, "1");
    // Stops here on an error, since the rest reads the row the run is expected to have stored.
    ASSERT_EQ(erro, "") << erro;
    plat::db::Query q(*cn);
    q.SetSQL("SELECT NFCEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = '00000123' AND SERIE = '01'");
    q.Open();
    ASSERT_FALSE(q.Eof());
    const std::string assinada = q.FieldByName("NFCEASSINADAXML").AsString();
    EXPECT_NE(assinada.find("</infNFeSupl><Signature"), std::string::npos);

    EXPECT_EQ(AposIndTot(Det(assinada, 3)), kGruposMedicamento);
    EXPECT_EQ(Tag(Det(assinada, 3), "infAdProd"), "Lista: Positiva");
    EXPECT_EQ(AposIndTot(Det(assinada, 4)), kGrupoGLP);
    EXPECT_EQ(Tag(Det(assinada, 4), "CFOP"), "5656");
    // Ordinary goods carry neither.
    for (int n : {1, 2}) EXPECT_EQ(AposIndTot(Det(assinada, n)), "") << n;

    const std::string dir = DiretorioSchemas();
    // Checks the stored text against the schema folder itself, apart from whatever the run did
    // with its own copies.
    auto esquema = plat::xml::SchemaSet::Load(
        kNamespaceNFe, {dir + "/nfe_v4.00.xsd", dir + "/leiauteNFe_v4.00.xsd", dir + "/tiposBasico_v4.00.xsd",
                        dir + "/DFeTiposBasicos_v1.00.xsd", dir + "/xmldsig-core-schema_v1.01.xsd"});
    const auto r = esquema->ValidateText(assinada);
    EXPECT_TRUE(r.valid) << r.reason;
}

TEST_F(GruposProdNFCe, FuelGroupFollowsTheSwitchAndTheAnpCode) {
    // A case is one or more statements split by a semicolon and a space, the exact error expected,
    // and the expected groups. A missing ANP code stops the note under the fuel CFOP but only
    // leaves the group out under 5102. In the biodiesel case the LPG shares and the 4.5 are still
    // in the rows, yet the group must not show them.
    struct Caso {
        const char* nome;
        const char* sql;
        const char* erro;
        const char* grupos;  // after indTot in item 4
    } casos[] = {
        {"switch off", "UPDATE PARANFCE SET GERARGRUPOCOMBUSTIVEL = 0", "", ""},
        {"fuel CFOP without ANP code", "UPDATE PRODUTO SET CODPRODANP = NULL WHERE CODPROD = 'F1'",
         "Erro ao gerar xml em Gravar Detalhamento Produto. Motivo: O código de produto ANP não foi encontrado para o "
         "produto (F1).\rVerifique no cadastro do produto se esta informado o campo \"Produto ANP\" na aba "
         "complementos corretamente..",
         ""},
        {"other CFOP without ANP code",
         "UPDATE PRODUTO SET CODPRODANP = NULL WHERE CODPROD = 'F1'; UPDATE NFSAIDI SET CFOP = '5102' WHERE ID_ITEM = 4",
         "", ""},
        {"biodiesel blend",
         "INSERT INTO PRODUTOANP (CODPRODANP, DESCRICAO, ANPMONOFASICO) VALUES ('820101034', 'OLEO DIESEL B S10 - "
         "COMUM', 0); UPDATE PRODUTO SET CODPRODANP = '820101034' WHERE CODPROD = 'F1'; UPDATE NFSAIDI SET PERCBIO = "
         "12 WHERE ID_ITEM = 4",
         "",
         "<comb><cProdANP>820101034</cProdANP><descANP>OLEO DIESEL B S10 - COMUM</descANP><UFCons>SP</UFCons>"
         "<pBio>12.0000</pBio></comb>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database, so these four statements undo the previous case. The
        // product returns to the LPG code before the other ANP rows are deleted, so it never
        // points at a deleted one.
        Exec("UPDATE PARANFCE SET GERARGRUPOCOMBUSTIVEL = 1");
        Exec("UPDATE PRODUTO SET CODPRODANP = '210203001' WHERE CODPROD = 'F1'");
        Exec("UPDATE NFSAIDI SET CFOP = '5656', PERCBIO = NULL WHERE ID_ITEM = 4");
        Exec("DELETE FROM PRODUTOANP WHERE CODPRODANP <> '210203001'");
        std::string sql = c.sql;
        // For "A; B" the first pass runs A and moves to index 3; the second finds no separator,
        // runs B to the end and the loop stops. No text literal in a case may contain that
        // separator.
        for (std::size_t de = 0, ate; de < sql.size(); de = ate + 2) {
            ate = sql.find("; ", de);
            if (ate == std::string::npos) ate = sql.size();
            Exec(sql.substr(de, ate - de));
        }
        // Removes the file left by the previous case, so the check below that no file exists
        // speaks for this case only.
        fs::remove(pasta / "XML_NFCE00000123_01.XML");
        std::string erro;
        const std::string xml = Gerar(&erro);
        EXPECT_EQ(erro, c.erro);
        // On an error Gerar returns the message instead of XML, so there are no items to compare.
        if (*c.erro) {
            EXPECT_FALSE(fs::exists(pasta / "XML_NFCE00000123_01.XML"));
            continue;
        }
        EXPECT_EQ(AposIndTot(Det(xml, 4)), c.grupos);
        // The medicine is untouched by the fuel switch.
        EXPECT_EQ(AposIndTot(Det(xml, 3)), kGruposMedicamento);
    }
}

// Both halves work on the same product, so the exemption set first is still in place when the
// product leaves the lists.
TEST_F(GruposProdNFCe, MedicineGroupsOnlyForListedProducts) {
    // Exempt from registration: the reason instead of the number.
    Exec("UPDATE PRODUTO SET CODREGISTROANVISA = 0, ISENTOANVISA = 1, MOTIVOISENTOANVISA = 'PRODUTO ISENTO' WHERE "
         "CODPROD = 'M1'");
    std::string xml = Gerar();
    EXPECT_NE(AposIndTot(Det(xml, 3)).find("</rastro><med><cProdANVISA>ISENTO</cProdANVISA><xMotivoIsencao>PRODUTO "
                                           "ISENTO</xMotivoIsencao><vPMC>25.90</vPMC></med>"),
              std::string::npos)
        << Det(xml, 3);
    // Off the medicine lists: no batches, no registration, even with write-offs.
    Exec("UPDATE PRODUTO SET TIPOLISTA = '0' WHERE CODPROD = 'M1'");
    xml = Gerar();
    EXPECT_EQ(AposIndTot(Det(xml, 3)), "");
}

} // namespace

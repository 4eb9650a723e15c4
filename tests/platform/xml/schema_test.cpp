/*
 * Checks loading XML schemas through SchemaSet and validating documents against them, including
 * the exact wording of the reasons. The fixture gives each case an empty folder and an empty
 * schema cache; Conjunto writes a small schema pair there, whose paths go to Load, and the set it
 * returns validates texts or files. The last case uses the official invoice schemas and sample
 * invoices instead, found through the MV_ macros that the build must define.
 */
#include "platform/xml/schema.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/exception.h"
#include "platform/os/files.h"

namespace {

namespace fs = std::filesystem;

class SchemaTest : public ::testing::Test {
protected:
    // The test's name is part of the folder name, so cases run at the same time in separate
    // processes do not delete each other's files.
    fs::path pasta = fs::temp_directory_path() /
                     ("mvschema" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // Clears what an interrupted run may have left, since TearDown does not run when the
        // process dies.
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        // The cache outlives a single test, so without this a case could receive a set compiled by
        // an earlier one.
        plat::xml::SchemaSet::ClearCache();
    }
    void TearDown() override { fs::remove_all(pasta); }
    std::string Grava(const std::string& nome, const std::string& texto) {
        const std::string p = (pasta / nome).string();
        plat::WriteFileBytes(p, texto);
        return p;
    }
    // Two files of one namespace (the second referring to the first's type) and a foreign one.
    std::vector<std::string> Conjunto() {
        // TCep accepts exactly eight digits, which is what the pattern test breaks with "123".
        const std::string tipos = Grava("tipos.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
  xmlns="urn:t" targetNamespace="urn:t" elementFormDefault="qualified">
  <xs:simpleType name="TCep"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{8}"/></xs:restriction></xs:simpleType>
</xs:schema>)");
        // The include names tipos.xsd without a folder, so both files must lie side by side.
        // Inside emit the sequence fixes the order CNPJ, xNome, CEP, each exactly once.
        const std::string raiz = Grava("raiz.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
  xmlns="urn:t" targetNamespace="urn:t" elementFormDefault="qualified">
  <xs:include schemaLocation="tipos.xsd"/>
  <xs:element name="doc"><xs:complexType><xs:sequence>
    <xs:element name="emit"><xs:complexType><xs:sequence>
      <xs:element name="CNPJ" type="xs:string"/><xs:element name="xNome" type="xs:string"/>
      <xs:element name="CEP" type="TCep"/>
    </xs:sequence></xs:complexType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>)");
        // The order matters to the cache test, which takes index 1 to be the included file.
        return {raiz, tipos};
    }
};

TEST_F(SchemaTest, AValidDocumentPasses) {
    auto s = plat::xml::SchemaSet::Load("urn:t", Conjunto());
    auto r = s->ValidateText("<doc xmlns=\"urn:t\"><emit><CNPJ>1</CNPJ><xNome>A</xNome><CEP>01001000</CEP></emit></doc>");
    EXPECT_TRUE(r.valid) << r.reason;
}

TEST_F(SchemaTest, UnexpectedElementTakesTheShapeTheMessagesMatch) {
    auto s = plat::xml::SchemaSet::Load("urn:t", Conjunto());
    auto r = s->ValidateText("<doc xmlns=\"urn:t\">\n<emit><xNome>A</xNome></emit></doc>");
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.reason, "Element '{urn:t}xNome' is unexpected according to content model of parent element "
                        "'{urn:t}emit'.\r\nExpecting: {urn:t}CNPJ.");
    EXPECT_EQ(r.line, 2);
}

TEST_F(SchemaTest, PatternViolationTakesTheShapeTheMessagesMatch) {
    auto s = plat::xml::SchemaSet::Load("urn:t", Conjunto());
    auto r = s->ValidateText("<doc xmlns=\"urn:t\"><emit><CNPJ>1</CNPJ><xNome>A</xNome><CEP>123</CEP></emit></doc>");
    EXPECT_FALSE(r.valid);
    // The reason is compared whole, with both its sentences and the \r\n between them, so any
    // change of wording fails here.
    EXPECT_EQ(r.reason, "The value '123' violates the pattern constraint of '[0-9]{8}'.\r\n"
                        "Fail to parse '{urn:t}CEP' whith value '123'.");
}

TEST_F(SchemaTest, MissingOrBrokenDocumentsAreReportedNotRaised) {
    auto s = plat::xml::SchemaSet::Load("urn:t", Conjunto());
    // A document that is absent or cut short comes back as an invalid result, whereas a missing
    // schema file makes Load throw.
    EXPECT_FALSE(s->ValidateFile((pasta / "nao-existe.xml").string()).valid);
    auto r = s->ValidateText("<doc");
    EXPECT_FALSE(r.valid);
    EXPECT_FALSE(r.reason.empty());
}

TEST_F(SchemaTest, CompiledOncePerFilesAndTimes) {
    auto arquivos = Conjunto();
    auto a = plat::xml::SchemaSet::Load("urn:t", arquivos);
    // Compares the returned handles, not their contents: the second call must hand back the very
    // set compiled by the first.
    EXPECT_EQ(a, plat::xml::SchemaSet::Load("urn:t", arquivos));
    // Only the time changes, not the text, and on the included file rather than the root, so the
    // times of all listed files must count. Five seconds is enough even for file systems with
    // coarse timestamps.
    fs::last_write_time(arquivos[1], fs::last_write_time(arquivos[1]) + std::chrono::seconds(5));
    EXPECT_NE(a, plat::xml::SchemaSet::Load("urn:t", arquivos));
}

TEST_F(SchemaTest, AMissingSchemaFileRaises) {
    EXPECT_THROW(plat::xml::SchemaSet::Load("urn:t", {(pasta / "falta.xsd").string()}), plat::Exception);
}

// The official set refuses an invoice that still lacks its signature, and says what is missing.
// Checking such a text while reading it once made libxml2 read memory it had just freed (a crash
// in a process that had validated other documents before); CTest's memcheck entry runs this
// case under valgrind.
TEST_F(SchemaTest, AnUnsignedOfficialInvoiceIsRefusedForItsMissingSignature) {
    const std::string dir = MV_NFE_SCHEMA_DIR;
    auto s = plat::xml::SchemaSet::Load(
        "http://www.portalfiscal.inf.br/nfe", {dir + "/nfe_v4.00.xsd", dir + "/leiauteNFe_v4.00.xsd", dir + "/tiposBasico_v4.00.xsd",
                                               dir + "/DFeTiposBasicos_v1.00.xsd", dir + "/xmldsig-core-schema_v1.01.xsd"});
    for (const char* nome : {"xml_nfe_venda.xml", "xml_nfe_importacao.xml", "xml_nfe_combustivel.xml"}) {
        SCOPED_TRACE(nome);
        const std::string texto = plat::ReadFileBytes((fs::path(MV_NFE_FIXTURES) / nome).string());
        // Repeats on the same loaded set because the failure described above needed earlier
        // validations in the process; a single pass would not cover it.
        for (int vez = 0; vez < 3; ++vez) {
            const auto r = s->ValidateText(texto);
            EXPECT_FALSE(r.valid);
            // Looks only for the element's name, so the rest of the message may vary.
            EXPECT_NE(r.reason.find("Signature"), std::string::npos) << r.reason;
        }
    }
}

} // namespace

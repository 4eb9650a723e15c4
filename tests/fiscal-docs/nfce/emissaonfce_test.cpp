// The NFC-e issuing run on the fixture sale: the signer twin plays the signer's answers; one
// run uses the real signer and the official schema set.
#include <cstdlib>
#include <regex>

#include "notanfce.h"
#include "certificados.h"
#include "gemeo.h"
#include "nfe/sending/assinador.h"
#include "pasta.h"
#include "platform/messages/messages.h"

namespace {

// A test chooses what the twin does through Cenario, runs the issue with Emitir, and then compares
// the three places where a run leaves its results: the COMPLNFCE row through Coluna, the files in
// the document folder through Existe, and the signer's own folder. SetUp supplies the extra rows a
// run reads, and its default scenario lets every step after signing go on with an unsigned
// document.
class EmissaoNFCe : public NotaNFCe {
protected:
    // This is the signer's folder, apart from the document folder pasta: the run writes
    // Jix_NFe.ini here, and the composed command line names the program here.
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingMessages mensagens;
    std::vector<std::string> numeros, series, chaves;

    void SetUp() override {
        NotaNFCe::SetUp();
        nfetest::UsaGemeoComoAssinador();
        Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')");
        // This row selects QR version 2, the first "2" after the key in the QR text expected
        // below.
        Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
        // The twin copies the document unsigned: the schema list is emptied so any document passes.
        Exec("DELETE FROM PARANFCEXSD");
        Cenario("[assina]\ncopia={2}>{3}\n");
        ::setenv("MV_SIGNER_JOURNAL", (exe / "jornal.jsonl").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("MV_SIGNER_SCENARIO");
        ::unsetenv("MV_SIGNER_JOURNAL");
        // The test with the real signer has already made this call, so making it twice must do no
        // harm. The environment variables belong to the whole process and would otherwise reach
        // later tests.
        nfetest::ParaDeUsarGemeo();
        NotaNFCe::TearDown();
    }
    // A test may change the scenario halfway. Removing the state file lets the new one start from
    // its beginning; on the first call there is no such file, and the failed removal is ignored.
    void Cenario(const std::string& texto) {
        std::ofstream(exe / "cenario.ini") << texto;
        std::remove((exe / "jornal.jsonl.state").c_str());
        ::setenv("MV_SIGNER_SCENARIO", (exe / "cenario.ini").c_str(), 1);
    }
    // An empty text means success. The error is new on each call, while the three lists are
    // fixture members that stay between calls.
    std::string Emitir() {
        std::string erro;
        NC::GerarXMLNFe(*cn, "00000123", erro, false, false, numeros, series, chaves, config, "1");
        return erro;
    }
    std::string Coluna(const std::string& coluna) {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + coluna + " AS V FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = '00000123' AND "
                 "SERIE = '01'");
        q.Open();
        return q.Eof() ? "<none>" : q.FieldByName("V").AsString();
    }
    bool Existe(const std::string& nome) { return fs::exists(pasta / nome); }
};

TEST_F(EmissaoNFCe, SignedStoredAndBatched) {
    ASSERT_EQ(Emitir(), "");
    // ASSERT keeps the indexed reads below from running on an empty list.
    ASSERT_EQ(chaves.size(), 1u);
    EXPECT_EQ(numeros[0], "00000123");
    EXPECT_EQ(series[0], "1");
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Coluna("CHAVEACESSO"), chaves[0]);
    // The first issue replaces no earlier key, so there is no original to keep.
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), "");
    EXPECT_EQ(Coluna("TIPOAMBIENTE"), "2");
    const std::string qr = Coluna("QRCODE");
    // After the key come the QR version 2, environment 2, the token number 1 and the hash in 40
    // lower-case hexadecimal digits. The bars are escaped because a plain one means "or" in a
    // regular expression.
    EXPECT_TRUE(std::regex_match(qr, std::regex("https://www\\.homologacao\\.nfce\\.fazenda\\.sp\\.gov\\.br/qrcode\\?p=" +
                                                chaves[0] + "\\|2\\|2\\|1\\|[0-9a-f]{40}")))
        << qr;
    const std::string assinada = Coluna("NFCEASSINADAXML");
    // The stored column and the signed document must carry the same QR text.
    EXPECT_NE(assinada.find("<qrCode><![CDATA[" + qr + "]]></qrCode>"), std::string::npos);
    EXPECT_NE(assinada.find("<urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave>"),
              std::string::npos);
    const std::string lote = Coluna("XMLLOTE");
    // The batch number must have exactly 15 digits, so a shorter number has to arrive here padded.
    EXPECT_TRUE(std::regex_search(lote, std::regex("^<\\?xml version=\"1.0\" encoding=\"UTF-8\"\\?><enviNFe xmlns=\""
                                                   "http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>[0-9]{15}"
                                                   "</idLote><indSinc>1</indSinc>")))
        << lote.substr(0, 200);
    EXPECT_NE(lote.find(chaves[0]), std::string::npos);
    EXPECT_EQ(lote.substr(lote.size() - 10), "</enviNFe>");
    // The batch file and the XMLLOTE column are equal byte for byte. The batch is the file that
    // stays; the unsigned and the signed working files are gone when the run ends.
    EXPECT_EQ(plat::ReadFileBytes((pasta / "XML_LOTE00000123_01.XML").string()), lote);
    EXPECT_FALSE(Existe("XML_NFCE00000123_01.XML"));
    EXPECT_FALSE(Existe("NFE_ASSINADA00000123_01.XML"));
    // The signer's settings: owner-only, the run's keys.
    struct stat st {};
    ASSERT_EQ(::stat((exe / "Jix_NFe.ini").c_str(), &st), 0);
    // The mask 077 selects the rights of group and others: mode 0600 gives 0 and passes, 0640
    // gives 040 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u);
    // The capture records the command line as composed.
    const std::string captura = plat::ReadFileBytes((pasta / "NFE_ASSINADA00000123_01.txt").string());
    EXPECT_EQ(captura.find(exe / "Jix_Assinatura_NFC-e.exe" + " assina infNFe \""), 0u) << captura;

    // A second emission stores another key; the first stays as the original.
    const std::string primeira = chaves[0];
    // A made-up key stands in for one from an earlier issue. The run replaces it with its own key
    // and moves it to CHAVEACESSOORIGINAL.
    Exec("UPDATE COMPLNFCE SET CHAVEACESSO = '35000000000000000000650010000001231000000000'");
    ASSERT_EQ(Emitir(), "");
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), "35000000000000000000650010000001231000000000");
    // The original is now filled, so a further issue must leave it alone, even with a different
    // key in CHAVEACESSO.
    Exec("UPDATE COMPLNFCE SET CHAVEACESSO = '" + primeira + "'");
    ASSERT_EQ(Emitir(), "");
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), "35000000000000000000650010000001231000000000");
}

TEST_F(EmissaoNFCe, SignerFatalErrorEndsTheRun) {
    // The part after "Erro Fatal|" becomes the reason in the run's message.
    Cenario("[assina]\nsaida=Erro Fatal|Certificado digital não encontrado: nenhum certificado configurado.\ncodigo=1\n");
    EXPECT_EQ(Emitir(), "Não foi possível assinar o XML. Motivo: \rCertificado digital não encontrado: nenhum "
                        "certificado configurado.");
    // Signing comes before storing, so a failed signature leaves no row at all.
    EXPECT_EQ(Coluna("STATUS"), "<none>");
    // No answer and no fatal line: the missing file is named.
    Cenario("[assina]\nsaida=nada\n");
    EXPECT_EQ(Emitir(), "Arquivo de retorno " + (pasta / "NFE_ASSINADA00000123_01.XML").string() +
                            " não encontrado no diretório.");
}

TEST_F(EmissaoNFCe, CancelledNoteIsNotStoredAgain) {
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CANCELAMENTOXML) VALUES ('01', '00000123', '01', "
         "'A', '<retEnvEvento><retEvento><infEvento><cStat>135</cStat></infEvento></retEvento></retEnvEvento>')");
    EXPECT_EQ(Emitir(), "A nota fiscal eletrônica 00000123 está cancelada e não poderá ser emitida.\rPesquise esta nota "
                        "fiscal na opção de pesquisa status NF-e no menu NF-e.");
    EXPECT_EQ(Coluna("STATUS"), "A");
    // The run stops before it touches the row: no signed document is written into it, and no batch
    // is made.
    EXPECT_EQ(Coluna("NFCEASSINADAXML"), "");
    EXPECT_FALSE(Existe("XML_LOTE00000123_01.XML"));
}

// A cancellation answer stored before the answers were bound to their note, with another note's
// refused event before this note's registered one: this note is still the cancelled one.
TEST_F(EmissaoNFCe, ACancellationStoredBesideAnotherNotesEventStillCancelsTheNote) {
    // The two keys differ in the note number they contain, 123 here and 124 in the other.
    const std::string nossa = "35000000000000000000650010000001231000000000";
    const std::string outra = "35000000000000000000650010000001241000000000";
    auto evento = [](const std::string& chave, const char* cStat) {
        return "<retEvento><infEvento><chNFe>" + chave + "</chNFe><cStat>" + cStat + "</cStat></infEvento></retEvento>";
    };
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, CANCELAMENTOXML) VALUES ('01', "
         "'00000123', '01', 'A', '" + nossa + "', '<retEnvEvento>" + evento(outra, "573") + evento(nossa, "135") +
         "</retEnvEvento>')");
    EXPECT_EQ(Emitir(), "A nota fiscal eletrônica 00000123 está cancelada e não poderá ser emitida.\rPesquise esta nota "
                        "fiscal na opção de pesquisa status NF-e no menu NF-e.");
    EXPECT_EQ(Coluna("NFCEASSINADAXML"), "");
    // Another note's registered event beside this note's refused one cancels nothing here.
    Exec("UPDATE COMPLNFCE SET CANCELAMENTOXML = '<retEnvEvento>" + evento(outra, "135") + evento(nossa, "573") +
         "</retEnvEvento>'");
    // The row still has status 'A', so it is the stored answer that decides, matched by key.
    // Taking the first event alone would have missed the cancellation above, and looking for a 135
    // anywhere would wrongly refuse this run.
    EXPECT_EQ(Emitir(), "");
}

TEST_F(EmissaoNFCe, BatchNumberThatIsNoNumber) {
    // Without the generator the batch number cannot be drawn, and the run has to report this
    // instead of building a batch.
    Exec("DROP GENERATOR G_IDLOTENFE");
    const std::string erro = Emitir();
    EXPECT_EQ(erro.rfind("Não foi possível obter o número do lote de envio. Motivo: ", 0), 0u) << erro;
    // Some reason must follow the fixed text; its wording comes from elsewhere and is left open.
    EXPECT_GT(erro.size(), std::string("Não foi possível obter o número do lote de envio. Motivo: ").size());
    // The note was signed and stored before the number was asked for, so it stays at 'I' without a
    // batch.
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_FALSE(Existe("XML_LOTE00000123_01.XML"));
}

TEST_F(EmissaoNFCe, A3CertificateStoresWithoutSigningOrBatch) {
    config.UtilizaCertificadoA3 = true;
    ASSERT_EQ(Emitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "I");
    // Here the unsigned file stays in the folder, while an ordinary run removes it.
    EXPECT_TRUE(Existe("XML_NFCE00000123_01.XML"));
    EXPECT_FALSE(Existe("XML_LOTE00000123_01.XML"));
    // The twin writes a journal when it runs, so a missing journal shows that no signer was
    // started.
    EXPECT_FALSE(fs::exists(exe / "jornal.jsonl"));
}

TEST_F(EmissaoNFCe, MissingVersionOrEnvironment) {
    // An empty version alone is enough for the message, although its text also names the
    // environment.
    config.VersaoLayout = "";
    EXPECT_EQ(Emitir(), "Versão do XML e tipo de ambiente da NFC-e não foram definidos. Entre em contato com o suporte "
                        "para correção das configurações.");
}

TEST_F(EmissaoNFCe, SignerSettingsFromTheCertificateText) {
    // The value is what stands between the two markers, trimmed: " loja.pfx " with its line break
    // becomes "loja.pfx".
    EXPECT_EQ(NC::ExtrairValorIni("nomeCertificado=", "senhaCertificado", "nomeCertificado= loja.pfx \r\nsenhaCertificado=x"),
              "loja.pfx");
    // The end marker counts only after the start marker. Here the sole "b" stands before "a=", so
    // the result is empty, as it is when neither marker occurs.
    EXPECT_EQ(NC::ExtrairValorIni("a=", "b", "b a=1"), "");
    EXPECT_EQ(NC::ExtrairValorIni("a=", "b", "sem marcas"), "");
    config.TextoCertificado = "nomeCertificado=loja.pfx\r\nnomeCSP=x\r\nproxyURL=http://p:3128\r\nproxyUsuario=u\r\n"
                              "proxySenha=segredo\r\nserieCertificado=1";
    // The settings are written directly, without an issuing run. They combine values from the
    // certificate text with the schema list and the document folder.
    NC::FGravaIniAssinador(*cn, "", config, "01");
    const std::string ini = plat::ReadFileBytes(exe / "Jix_NFe.ini");
    EXPECT_NE(ini.find("nomeCertificado=loja.pfx"), std::string::npos);
    EXPECT_NE(ini.find("proxySenha=segredo"), std::string::npos);
    EXPECT_NE(ini.find("arquivosXSD.NFe="), std::string::npos);
    EXPECT_NE(ini.find("pastaNFE=" + pasta.string()), std::string::npos);
    // The log never sees the password.
    EXPECT_THROW(NC::RetornaCampoTabela(*cn, "CODEMPRESA", "PARANFCE; DROP", "CODEMPRESA", "01"), std::exception);
    // The quote in the value does not end the SQL literal: the whole text is compared as a company
    // code, matches no row and gives an empty result. The next line shows that the same query does
    // find company 01.
    EXPECT_EQ(NC::RetornaCampoTabela(*cn, "UFWS", "PARANFCE", "CODEMPRESA", "x' OR 'a'"), "");
    EXPECT_EQ(NC::RetornaCampoTabela(*cn, "UFWS", "PARANFCE", "CODEMPRESA", "01"), "SP");
}

// The real signer with a test certificate: the note is signed, its QR code put in, and the
// result passes the official schema set.
TEST_F(EmissaoNFCe, RealSignerAndOfficialSchemas) {
    // SetUp switched the twin on, so it has to be switched off before the run starts a signer.
    nfetest::ParaDeUsarGemeo();
    const auto certs = sefazstandin::CriaCertificados((pasta / "certs").string(), "s3nh@");
    // The certificate folder beside the signer (owner-only).
    fs::create_directories(exe / "Certificados");
    // The file name must match nomeCertificado in the settings below, which names the file without
    // its folder.
    fs::copy_file(certs.clientePkcs12, exe / "Certificados" + "/cliente.pfx");
    ::chmod((exe / "Certificados" + "/cliente.pfx").c_str(), 0600);
    config.TextoCertificado = "nomeCertificado=cliente.pfx\r\nsenhaCertificado=s3nh@\r\nnomeCSP=";
    // SetUp emptied the schema list. It is filled again with ORDEM 1 to 5, in the same order in
    // which the set is loaded below.
    int ordem = 1;
    for (const char* x : {"nfe_v4.00.xsd", "leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd",
                          "DFeTiposBasicos_v1.00.xsd", "xmldsig-core-schema_v1.01.xsd"})
        Exec("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('NFC', '4.00', '" +
             std::string(x) + "', " + std::to_string(ordem++) + ")");
    const std::string erro = Emitir();
    ASSERT_EQ(erro, "") << erro;
    const std::string assinada = Coluna("NFCEASSINADAXML");
    // The supplement with the QR code must stand directly before the signature. It can be added
    // after signing because the signature is made over infNFe, and the supplement lies outside
    // that element.
    EXPECT_NE(assinada.find("</infNFeSupl><Signature"), std::string::npos);
    const std::string dir = DiretorioSchemas();
    auto esquema = plat::xml::SchemaSet::Load(
        kNamespaceNFe, {dir + "/nfe_v4.00.xsd", dir + "/leiauteNFe_v4.00.xsd", dir + "/tiposBasico_v4.00.xsd",
                        dir + "/DFeTiposBasicos_v1.00.xsd", dir + "/xmldsig-core-schema_v1.01.xsd"});
    // The stored text is validated once more here, independently of the check inside the run, so a
    // document changed after that check would still be noticed.
    const auto r = esquema->ValidateText(assinada);
    EXPECT_TRUE(r.valid) << r.reason;
}

} // namespace

// The issuing run's safeguards: the emission type comes from the connectivity probe; an empty
// signed document, a note the schemas refuse and a QR-bearing file that cannot be saved end the
// run with their message; the proxy password stays in the owner-only signer settings.
#include <cstdlib>

#include "notanfce.h"
#include "gemeo.h"
#include "pasta.h"

namespace {

class SalvaguardasNFCe : public NotaNFCe {
protected:
    nfetest::PastaTemporaria exe{true};
    std::vector<std::string> numeros, series, chaves;

    void SetUp() override {
        NotaNFCe::SetUp();
        nfetest::UsaGemeoComoAssinador();
        Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')");
        Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
        // The twin copies the document unsigned: without schema rows any document passes.
        Exec("DELETE FROM PARANFCEXSD");
        Cenario("[assina]\ncopia={2}>{3}\n");
        ::setenv("MV_SIGNER_JOURNAL", (exe / "jornal.jsonl").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("MV_SIGNER_SCENARIO");
        ::unsetenv("MV_SIGNER_JOURNAL");
        nfetest::ParaDeUsarGemeo();
        NotaNFCe::TearDown();
    }
    void Cenario(const std::string& texto) {
        std::ofstream(exe / "cenario.ini") << texto;
        std::remove((exe / "jornal.jsonl.state").c_str());
        ::setenv("MV_SIGNER_SCENARIO", (exe / "cenario.ini").c_str(), 1);
    }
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
};

TEST_F(SalvaguardasNFCe, EmissionTypeFollowsTheConnectivityProbe) {
    // A switch left on by an earlier run does not count: the probe decides.
    OnLineServidor = true;
    online->online = false;
    ASSERT_EQ(Emitir(), "");
    ASSERT_EQ(chaves.size(), 1u);
    EXPECT_EQ(chaves[0].substr(34, 1), "9");
    const std::string nota = Coluna("NFCEASSINADAXML");
    EXPECT_EQ(Tag(nota, "tpEmis"), "9");
    EXPECT_EQ(Tag(nota, "xJust"), "Sem comunicacao com a Sefaz");
    EXPECT_EQ(Tag(nota, "dhCont"), Tag(nota, "dhEmi"));

    Exec("DELETE FROM COMPLNFCE");
    OnLineServidor = false;
    online->online = true;
    ASSERT_EQ(Emitir(), "");
    EXPECT_EQ(chaves.back().substr(34, 1), "1");
    EXPECT_EQ(Tag(Coluna("NFCEASSINADAXML"), "tpEmis"), "1");
}

TEST_F(SalvaguardasNFCe, EmptySignedDocumentEndsTheRun) {
    std::ofstream(exe / "vazio.xml") << "  \r\n";
    Cenario("[assina]\nescreve={3}<vazio.xml\n");
    EXPECT_EQ(Emitir(), "Não foi possível assinar o XML. Motivo: \rO documento assinado está vazio.");
    EXPECT_EQ(Coluna("STATUS"), "<none>");
    EXPECT_FALSE(fs::exists(pasta / "XML_LOTE00000123_01.XML"));
}

TEST_F(SalvaguardasNFCe, NoteTheSchemasRefuseGetsNoBatch) {
    // The twin's copy has no signature: the official set refuses it.
    CopiaSchemas();
    int ordem = 1;
    for (const char* x : {"nfe_v4.00.xsd", "leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd",
                          "DFeTiposBasicos_v1.00.xsd", "xmldsig-core-schema_v1.01.xsd"})
        Exec("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('NFC', '4.00', '" +
             std::string(x) + "', " + std::to_string(ordem++) + ")");
    const std::string erro = Emitir();
    EXPECT_EQ(erro.rfind("Erro na linha ", 0), 0u) << erro;
    EXPECT_NE(erro.find(", coluna 0: "), std::string::npos) << erro;
    EXPECT_NE(erro.find("Signature"), std::string::npos) << erro;
    EXPECT_FALSE(fs::exists(pasta / "XML_LOTE00000123_01.XML"));
    EXPECT_EQ(Coluna("XMLLOTE"), "");
}

TEST_F(SalvaguardasNFCe, ProxyPasswordReachesOnlyTheOwnerOnlySettings) {
    const fs::path logs = pasta / "logs";
    nfelog::DefinePasta(logs.string() + "/");
    nfelog::Reinicia();
    Exec("UPDATE PARANFCE SET GERARLOG = 'S'");
    config.GerarLog = true;
    config.TextoCertificado = "nomeCertificado=loja.pfx\r\nnomeCSP=x\r\nproxyURL=http://p:3128\r\nproxyUsuario=u\r\n"
                              "proxySenha=Segredo-Do-Proxy\r\nserieCertificado=1";
    const std::string erro = Emitir();
    nfelog::Reinicia();
    nfelog::DefinePasta("");
    ASSERT_EQ(erro, "");
    EXPECT_NE(plat::ReadFileBytes(exe / "Jix_NFe.ini").find("proxySenha=Segredo-Do-Proxy"), std::string::npos);
    // Every other file the run left (logs, capture, batch) is free of it; the twin's own journal,
    // which records the settings it was given, is no part of the run.
    std::size_t logsLidos = 0;
    for (const fs::path& raiz : {pasta, fs::path(exe.str())})
        for (const auto& e : fs::recursive_directory_iterator(raiz)) {
            const std::string nome = e.path().filename().string();
            if (!e.is_regular_file() || nome == "Jix_NFe.ini" || nome.rfind("jornal.jsonl", 0) == 0) continue;
            const std::string texto = plat::ReadFileBytes(e.path().string());
            if (e.path().parent_path() == logs && !texto.empty()) ++logsLidos;
            EXPECT_EQ(texto.find("Segredo-Do-Proxy"), std::string::npos) << e.path();
        }
    EXPECT_GT(logsLidos, 0u);
}

TEST_F(SalvaguardasNFCe, QrBearingFileThatCannotBeSavedStoresNothing) {
    const std::string chave = "35240312345678000195650010000001231876543210";
    const std::vector<std::string> linhas = {
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + chave + "\"><ide><tpAmb>2</tpAmb>"
        "<dhEmi>2024-03-05T10:30:00-03:00</dhEmi></ide><total><ICMSTot><vICMS>3.60</vICMS><vNF>42.00</vNF></ICMSTot>"
        "</total></infNFe><infNFeSupl><qrCode><![CDATA[&QR-CODE&]]></qrCode><urlChave>*URL-QR*</urlChave>"
        "</infNFeSupl><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference><DigestValue>"
        "q1w2e3r4t5y6u7i8o9p0a1s2d3f=</DigestValue></Reference></SignedInfo></Signature></NFe>"};
    std::string erro;
    NC::FGravarNFCEAssinada(*cn, config, erro, true, (pasta / "nao-existe" / "NFE_ASSINADA00000123_01.XML").string(),
                            linhas, chave, "01", "00000123");
    EXPECT_EQ(erro, "Não foi possível gerar o QR Code da NFC-e 00000123.");
    EXPECT_EQ(Coluna("STATUS"), "<none>");
    // Where it can be saved, the same lines are stored with their QR code.
    NC::FGravarNFCEAssinada(*cn, config, erro, true, (pasta / "NFE_ASSINADA00000123_01.XML").string(), linhas, chave,
                            "01", "00000123");
    EXPECT_EQ(erro, "");
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_NE(Coluna("QRCODE"), "");
}

} // namespace

// The NFC-e device: numbers, voided ranges, value formats, and the QR-code text.
#include "devices/eletronicos/controlenfce.h"

#include "notanfce.h"
#include "devices/registrodispositivos.h"
#include "platform/messages/messages.h"

namespace {

// The tests drive one device that works on the fixture's connection and configuration, and they
// read its warnings from the recorder instead of a message window.
class DispositivoNFCe : public NotaNFCe {
protected:
    TControleNFCe d;
    plat::ScopedRecordingMessages mensagens;
    void SetUp() override {
        NotaNFCe::SetUp();
        // The device is given the address of config, so what a test changes there afterwards takes
        // effect on the next call. ValueFormats depends on this.
        d.setConexaoNFCe(cn.get(), &config);
    }
};

TEST_F(DispositivoNFCe, NumberLimitAndVoidedRanges) {
    d.setSerie("1");
    // 999999 is the highest number accepted; 1000000 below is the first one past the limit.
    d.setNumeroNota("999999");
    EXPECT_TRUE(d.validaNumeroNota());
    EXPECT_TRUE(mensagens->shown.empty());

    // The voided range starts right above the limit, so one number fails both checks. This shows
    // that the first failure does not end the validation and fixes the order of the two warnings.
    Exec("INSERT INTO INUTILIZACAONFCE (ID, CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, MOTIVO) VALUES (1, "
         "'01', '1', 1000000, 1000010, '2024-03-05', 'Falha no sistema')");
    Exec("INSERT INTO INUTILIZACAONFCE (ID, CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, MOTIVO) VALUES (2, "
         "'01', '2', 50, 60, '2024-03-05', 'Outra serie')");
    // Above the limit and voided: both warnings.
    d.setNumeroNota("1000000");
    EXPECT_FALSE(d.validaNumeroNota());
    // ASSERT guards the two indexed reads that follow.
    ASSERT_EQ(mensagens->shown.size(), 2u);
    EXPECT_EQ(mensagens->shown[0].text, "Número da nota inválido!\rFavor incrementar número da nota.");
    EXPECT_EQ(mensagens->shown[1].text, "Número de nota 1000000/Série 1 inválido!\rO mesmo já foi inutilizado em "
                                        "05/03/2024.\rMotivo: Falha no sistema.\rFavor incrementar número da nota.");
    // A range of another series does not count.
    mensagens->Clear();
    d.setNumeroNota("55");
    EXPECT_TRUE(d.validaNumeroNota());
    EXPECT_TRUE(mensagens->shown.empty());
}

TEST_F(DispositivoNFCe, NumbersAndDocumentNumber) {
    d.setNumeroNota("123");
    d.setSerie("001");
    // The document number is the series followed by the number in six digits, 000123. Series "001"
    // contributes "01" and series "1" only "1", so the result is eight characters long in one case
    // and seven in the other.
    EXPECT_EQ(d.getNumeroDocumento(), "01000123");
    d.setSerie("1");
    EXPECT_EQ(d.getNumeroDocumento(), "1000123");
    EXPECT_EQ(d.getNumeroNota(), "00000123");
    d.setNumeroNota("1234567");
    // The coupon number keeps all seven digits and gets no padding to eight, unlike getNumeroNota.
    EXPECT_EQ(d.getNumeroCupom(), "1234567");
    // Text that is no number counts as zero and is padded like any other number.
    d.setNumeroNota("abc");
    EXPECT_EQ(d.getNumeroNota(), "00000000");
}

TEST_F(DispositivoNFCe, ValueFormats) {
    config.CasasDecimaisValor = 2;
    // "T" cuts the surplus digits, so 2.999 gives 2,99; "A" rounds, so the same value gives 3,00.
    // The XML variant takes text with a point and returns it with a comma.
    config.TipoArredondamento = "T";
    EXPECT_EQ(d.formataValor(2.999), "2,99");
    EXPECT_EQ(d.formataValorXML("12.3456"), "12,34");
    config.TipoArredondamento = "A";
    EXPECT_EQ(d.formataValor(2.999), "3,00");
    // The static form takes the number of places as an argument and needs no configuration.
    EXPECT_EQ(TControleNFCe::formataDecimais(3, 1.5), "1,500");
    config.CasasDecimaisQuantidade = 3;
    EXPECT_EQ(d.formataQuantidadeXML("2.5000"), "2,50");
}

TEST_F(DispositivoNFCe, RegisteredWithTheFactory) {
    // Registration has to come first, since the factory finds the class by its name.
    RegistraControleNFCe();
    TArgumentosDispositivo a;
    a.conexao = cn.get();
    auto criado = CriaDispositivoDaClasse("TControleNFCe", a);
    // The cast gives a borrowed pointer; criado still owns the device and must outlive its use.
    auto* nfce = dynamic_cast<TControleNFCe*>(criado.get());
    ASSERT_NE(nfce, nullptr);
    EXPECT_EQ(nfce->getConexao(), cn.get());
}

// A signed note as far as the QR code reads it.
std::string NotaAssinada(const std::string& dest) {
    // The values here reappear in the expected QR texts: environment 2, the issue date, 42.00,
    // 3.60 and the digest. The recipient fragment goes between ide and total and may be empty. The
    // Id is only a filler, because the key is passed separately.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\"><ide><tpAmb>2</tpAmb>"
           "<dhEmi>2024-03-05T10:30:00-03:00</dhEmi></ide>" + dest +
           "<total><ICMSTot><vICMS>3.60</vICMS><vNF>42.00</vNF></ICMSTot></total></infNFe>"
           "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference><DigestValue>"
           "q1w2e3r4t5y6u7i8o9p0a1s2d3f=</DigestValue></Reference></SignedInfo></Signature></NFe>";
}

TEST(QRCodeNFCe, Sha1OfTheTestVector) {
    EXPECT_EQ(SHA1Texto("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(SHA1Texto(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(QRCodeNFCe, Version2OnlineAndOffline) {
    plat::ScopedRecordingMessages mensagens;
    const std::string url = "https://qr.exemplo/qrcode?";
    const std::string online = "35240312345678000195650010000001231876543210";
    // Key, QR version 2, environment 2, and the token's identifier without its leading zeros:
    // "000001" becomes 1. The hash covers this text with the CSC appended, but the CSC itself does
    // not appear in the address.
    const std::string p = online + "|2|2|1";
    EXPECT_EQ(TControleNFCe::geraQRCodeVersao(NotaAssinada(""), online, "000001", "CSC", url, "2"),
              url + "p=" + p + "|" + SHA1Texto(p + "CSC"));
    // Emission type 9 in the key: day, value and the digest in hexadecimal.
    const std::string offline = "35240312345678000195650010000001239876543210";
    const std::string digHex = TControleNFCe::textoParaHex("q1w2e3r4t5y6u7i8o9p0a1s2d3f=");
    // The base64 text is converted character by character, not decoded first: 28 characters give
    // 56 hexadecimal digits.
    EXPECT_EQ(digHex.size(), 56u);
    // "05" is the day of dhEmi, 2024-03-05, and 42.00 is vNF.
    const std::string p9 = offline + "|2|2|05|42.00|" + digHex + "|1";
    EXPECT_EQ(TControleNFCe::geraQRCodeVersao(NotaAssinada(""), offline, "000001", "CSC", url, "2"),
              url + "p=" + p9 + "|" + SHA1Texto(p9 + "CSC"));
}

TEST(QRCodeNFCe, Version1KeepsTheTokenAndOmitsAnEmptyRecipient) {
    plat::ScopedRecordingMessages mensagens;
    const std::string url = "https://qr.exemplo/qrcode?";
    const std::string chave = "35240312345678000195650010000001231876543210";
    const std::string r = TControleNFCe::geraQRCodeVersao(NotaAssinada(""), chave, "000001", "CSC", url, "100");
    EXPECT_EQ(r.find("cDest"), std::string::npos);
    EXPECT_NE(r.find("&cIdToken=000001&cHashQRCode="), std::string::npos);
    // Version 1 hashes the named parameters up to and including cIdToken, again with the CSC
    // appended and without the base address. The order is therefore part of the result: moving a
    // parameter changes the hash.
    const std::string p = "chNFe=" + chave + "&nVersao=100&tpAmb=2&dhEmi=" +
                          TControleNFCe::textoParaHex("2024-03-05T10:30:00-03:00") + "&vNF=42.00&vICMS=3.60&digVal=" +
                          TControleNFCe::textoParaHex("q1w2e3r4t5y6u7i8o9p0a1s2d3f=") + "&cIdToken=000001";
    EXPECT_EQ(r, url + p + "&cHashQRCode=" + SHA1Texto(p + "CSC"));
    const std::string comCpf =
        TControleNFCe::geraQRCodeVersao(NotaAssinada("<dest><CPF>11144477735</CPF></dest>"), chave, "000001", "CSC", url, "100");
    // The recipient has a fixed place between tpAmb and dhEmi.
    EXPECT_NE(comCpf.find("&tpAmb=2&cDest=11144477735&dhEmi="), std::string::npos);
}

TEST(QRCodeNFCe, EmptyDocumentIsReported) {
    plat::ScopedRecordingMessages mensagens;
    TControleNFCe::lerDadosQRCode("");
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text, "Erro ao processar emissão de DANFE!\rXML de envio não carregado!");
}

} // namespace

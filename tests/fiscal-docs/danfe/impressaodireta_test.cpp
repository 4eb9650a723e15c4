// Direct printing on the receipt printers' stand-ins: the vendor calls in the journal, the text
// of the lines, the pieces, the drawer; and the cash reports of the NFC-e device.
#include "fixture.h"

#include "fiscal-docs/danfe/impressaodireta.h"
#include "support/emulador.h"

using namespace danfeteste;

namespace {

// Fills the receipt's row sets by hand and prints through an emulator that stands in for the
// vendor's DLL. The tests then read the emulator's journal to see which calls were made, in what
// order and with which arguments.
class ImpressaoDireta : public Danfe {
protected:
    // Bound while the fixture is constructed, before SetUp runs, so tests can change the settings
    // through it. The base TearDown clears the settings, after which it must not be used.
    TParamsEcf& p = CriaParamsEcf();

    // Puts one sale of 2 x 10,50 = 21,00 into the shared data module, bypassing the database. The
    // values are texts already formatted with a decimal comma, as the printing code expects them.
    // Rows are appended, so a second call in one test would add a second item and payment.
    void Preenche(const std::string& acrescimo = "0,00", const std::string& mensagem = "") {
        TdmDANFE& dm = TdmDANFE::Instancia();
        dm.cdsFilial.Append();
        dm.cdsFilial.FieldByName("RazaoSocial").AsString("LOJA MODELO LTDA");
        dm.cdsFilial.FieldByName("CNPJ").AsString("12345678000195");
        dm.cdsFilial.FieldByName("Endereco").AsString("RUA DAS FLORES, 100, CENTRO");
        dm.cdsFilial.Post();
        dm.cdsItensVenda.Append();
        dm.cdsItensVenda.FieldByName("Item").AsString("001");
        dm.cdsItensVenda.FieldByName("Descricao").AsString("000123  PARAFUSO INOX");
        dm.cdsItensVenda.FieldByName("Quantidade").AsString("2,000");
        dm.cdsItensVenda.FieldByName("Unidade").AsString("UN");
        dm.cdsItensVenda.FieldByName("VlrUnitario").AsString("10,50");
        dm.cdsItensVenda.FieldByName("VlrTotal").AsString("21,00");
        dm.cdsItensVenda.Post();
        dm.cdsFormasPagto.Append();
        dm.cdsFormasPagto.FieldByName("FormaPagamento").AsString("Dinheiro");
        dm.cdsFormasPagto.FieldByName("ValorPago").AsString("21,00");
        dm.cdsFormasPagto.Post();
        dm.cdsInfoNota.Append();
        dm.cdsInfoNota.FieldByName("ValorTotalNota").AsString("21,00");
        dm.cdsInfoNota.FieldByName("ValorPagar").AsString("21,00");
        // Only the surcharge text varies; the totals stay at 21,00, since the tests look at
        // whether the line is printed and not at the sum.
        dm.cdsInfoNota.FieldByName("Acrescimo").AsString(acrescimo);
        dm.cdsInfoNota.FieldByName("Desconto").AsString("0,00");
        dm.cdsInfoNota.FieldByName("QRCODE").AsString("https://qr?p=1");
        dm.cdsInfoNota.FieldByName("MsgInteresseContribuinte").AsString(mensagem);
        dm.cdsInfoNota.Post();
    }

    // The journal holds UTF-8, where an accented letter takes two bytes. Converting to the
    // single-byte code page makes size() count printed characters, which the width and piece
    // checks depend on.
    static std::vector<std::string> Textos(mvtest::EmuladorFiscal& e, const std::string& f) {
        std::vector<std::string> r;
        for (const auto& l : e.Chamadas(f)) r.push_back(plat::Utf8ToCp1252(l["arguments"][0].get<std::string>()));
        return r;
    }
    // Strips the line ending so that lengths and texts are compared without it.
    static std::string SemFim(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
};

} // namespace

TEST_F(ImpressaoDireta, BematechDanfeJournal) {
    mvtest::EmuladorFiscal mp("MP2032.DLL");
    p.ImpressoraDireta = "MP 4200 TH";
    p.PortaNFCe = "COM3";
    Preenche("5,00");
    ASSERT_TRUE(TdmDANFE::Instancia().imprimeDanfeDireto(false, false, 0));
    std::vector<std::string> ordem;
    // Repeated neighbouring calls collapse into one entry, so the expected list shows phases and
    // not lines. FormataTX still appears twice because the QR code is printed between two blocks
    // of text.
    for (const auto& l : mp.Diario()) {
        const std::string f = l["function"];
        if (ordem.empty() || ordem.back() != f) ordem.push_back(f);
    }
    EXPECT_EQ(ordem, (std::vector<std::string>{"ConfiguraModeloImpressora", "IniciaPorta", "ComandoTX", "FormataTX",
                                               "ConfiguraCodigoBarras", "ImprimeCodigoQRCODE", "FormataTX",
                                               "AcionaGuilhotina", "FechaPorta"}));
    EXPECT_EQ(mp.Chamadas("ConfiguraModeloImpressora")[0]["arguments"][0], 7);
    EXPECT_EQ(mp.Chamadas("IniciaPorta")[0]["arguments"][0], "COM3");
    const auto tx = mp.Chamadas("ComandoTX");
    ASSERT_EQ(tx.size(), 2u);
    EXPECT_EQ(tx[0]["arguments"][0], "1D F9 20 00 1B 74 08");
    EXPECT_EQ(tx[1]["arguments"][0], "1B 33 0B");
    EXPECT_EQ(mp.Chamadas("ConfiguraCodigoBarras")[0]["arguments"], nlohmann::json::array({100, 2, 2, 0, 150}));
    EXPECT_EQ(mp.Chamadas("ImprimeCodigoQRCODE")[0]["arguments"],
              nlohmann::json::array({1, 5, 0, 10, 1, "https://qr?p=1"}));
    EXPECT_EQ(mp.Chamadas("AcionaGuilhotina")[0]["arguments"][0], 0);
    bool acrescimo = false;
    // No line may be longer than 48 characters. The same pass looks for the surcharge line by its
    // opening words.
    for (const std::string& t : Textos(mp, "FormataTX")) {
        EXPECT_LE(SemFim(t).size(), 48u) << t;
        if (t.rfind("VALOR ACRESCIMO R$", 0) == 0) acrescimo = true;
    }
    EXPECT_TRUE(acrescimo);  // 5.00 is above Bematech's threshold of 0
    const auto linhas = Textos(mp, "FormataTX");
    EXPECT_EQ(SemFim(linhas[0]), "          NFC-E");
    // The line end is sent as part of the text. The remaining arguments are the formatting values
    // the DLL call takes for the title.
    EXPECT_EQ(mp.Chamadas("FormataTX")[0]["arguments"], nlohmann::json::array({"          NFC-E\r\n", 2, 0, 0, 1, 1}));
}

// The same surcharge of 5,00 that Bematech prints must not appear on these two makers, whose
// threshold is higher.
TEST_F(ImpressaoDireta, SurchargeOfFiveIsNotPrintedOnCisNorDaruma) {
    mvtest::EmuladorFiscal cis("miniImpressorasCIS.DLL");
    p.ImpressoraDireta = "CIS PR1800";
    Preenche("5,00");
    ASSERT_TRUE(TdmDANFE::Instancia().imprimeDanfeDireto(false, false, 0));
    for (const std::string& t : Textos(cis, "CIS_FormataTX")) EXPECT_EQ(t.find("ACRESCIMO"), std::string::npos);
    EXPECT_EQ(cis.Chamadas("CIS_ImprimeCodigoBarrasQRCODE")[0]["arguments"][1], 8);
    EXPECT_EQ(cis.Chamadas("CIS_ConfigurarGuilhotina")[0]["arguments"], nlohmann::json::array({1, 10}));
    // Each emulator records its own DLL, so the two journals do not mix. The row sets are still
    // filled from above, so only the printer setting changes for the second print.
    mvtest::EmuladorFiscal daruma("DarumaFrameWork.DLL");
    p.ImpressoraDireta = "DARUMA DR700";
    ASSERT_TRUE(TdmDANFE::Instancia().imprimeDanfeDireto(false, false, 0));
    for (const std::string& t : Textos(daruma, "iImprimirTexto_DUAL_DarumaFramework"))
        EXPECT_EQ(t.find("ACRESCIMO"), std::string::npos);
}

TEST_F(ImpressaoDireta, DarumaBodyGoesInPiecesOfTwoThousand) {
    mvtest::EmuladorFiscal daruma("DarumaFrameWork.DLL");
    p.ImpressoraDireta = "DARUMA DR800";
    TdmDANFE& dm = TdmDANFE::Instancia();
    Preenche();
    // This second printer object reads the same row sets the data module prints from, and sees
    // rows added later. The loop below would never end otherwise.
    TImpDiretaDanfeDaruma d(dm.cdsFilial, dm.cdsInfoNota, dm.cdsFormasPagto, dm.cdsItensVenda);
    const std::string corpo = d.montaCabecalho(false, false) + d.montaItens() + d.montaTotais() + d.montaFormasPagamento();
    // Items until the body passes 4,000 characters; then trim the test's expectation to its length.
    dm.cdsItensVenda.First();
    // Adds small items until the four body parts together reach 4500 characters, which is more
    // than two full pieces of 2000 but well short of three.
    while ((d.montaCabecalho(false, false) + d.montaItens() + d.montaTotais() + d.montaFormasPagamento()).size() < 4500) {
        dm.cdsItensVenda.Append();
        dm.cdsItensVenda.FieldByName("Item").AsString("002");
        dm.cdsItensVenda.FieldByName("Descricao").AsString("X");
        dm.cdsItensVenda.Post();
    }
    // Measured with the same flags as the print that follows, so that it matches what is sent. A
    // body of 4510 characters, for example, must go out as 2000, 2000 and 510.
    const std::size_t total = (d.montaCabecalho(false, false) + d.montaItens() + d.montaTotais() + d.montaFormasPagamento()).size();
    ASSERT_TRUE(dm.imprimeDanfeDireto(false, false, 0));
    const auto textos = Textos(daruma, "iImprimirTexto_DUAL_DarumaFramework");
    ASSERT_GE(textos.size(), 6u);
    EXPECT_EQ(textos[0].size(), 2000u);
    EXPECT_EQ(textos[1].size(), 2000u);
    EXPECT_EQ(textos[2].size(), total - 4000);
    // The cut is sent as a text of its own after everything else, and is not joined to the last
    // piece.
    EXPECT_EQ(textos.back(), "<gui></gui>");
    EXPECT_FALSE(corpo.empty());
    EXPECT_EQ(daruma.Chamadas("regVelocidade_DUAL_DarumaFramework")[0]["arguments"][0], "38400");
}

TEST_F(ImpressaoDireta, TefVoucherInPiecesAndOtherPrefixes) {
    mvtest::EmuladorFiscal mp("MP2032.DLL");
    p.ImpressoraDireta = "MP 4000 TH";
    TdmDANFE& dm = TdmDANFE::Instancia();
    dm.cdsTef.Append();
    // A voucher of 300 characters has to be split into 255 and 45, as the two size checks show.
    dm.cdsTef.FieldByName("Comprovante").AsString(std::string(300, 'T'));
    dm.cdsTef.Post();
    ASSERT_TRUE(dm.imprimeComprovanteTEFDireto());
    const auto textos = Textos(mp, "FormataTX");
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_EQ(textos[0].size(), 255u);
    EXPECT_EQ(textos[1].size(), 45u);
    EXPECT_EQ(mp.Chamadas("EsperaImpressao").size(), 1u);
    // A refused last piece: no cut, false.
    mp.Control({{"scripts", {{{"fn", "FormataTX"}, {"call", 4}, {"result", 0}}}}});
    // From this mark on, the journal queries return only new calls, so the first print does not
    // count. That print used text calls 1 and 2, so the refused call 4 is the second piece of this
    // one.
    mp.MarcaDiario();
    EXPECT_FALSE(dm.imprimeComprovanteTEFDireto());
    EXPECT_TRUE(mp.Chamadas("AcionaGuilhotina").empty());
    // A printer name with no known prefix makes both printouts return false instead of falling
    // back to another maker.
    p.ImpressoraDireta = "EPSON TM-T20";
    EXPECT_FALSE(dm.imprimeComprovanteTEFDireto());
    EXPECT_FALSE(dm.imprimeDanfeDireto(false, false, 0));
}

TEST_F(ImpressaoDireta, TaxpayerMessageInPiecesOf255AndPortThatDoesNotOpen) {
    mvtest::EmuladorFiscal mp("MP2032.DLL");
    p.ImpressoraDireta = "MP 2500 TH";
    // 600 characters give pieces of 255, 255 and 90. The filter below recognises them by their
    // first letter, so no other printed line may begin with M.
    Preenche("0,00", std::string(600, 'M'));
    ASSERT_TRUE(TdmDANFE::Instancia().imprimeDanfeDireto(false, false, 0));
    std::vector<std::size_t> pedacos;
    for (const std::string& t : Textos(mp, "FormataTX"))
        if (!t.empty() && t[0] == 'M') pedacos.push_back(SemFim(t).size());
    EXPECT_EQ(pedacos, (std::vector<std::size_t>{255, 255, 90}));
    // Without this reset the helper could keep what it learned from the successful print, and the
    // failing port would not be tried.
    TBematechNaoFiscalUtil::Reinicia();
    mp.Control({{"scripts", {{{"fn", "IniciaPorta"}, {"count", 0}, {"result", 0}}}}});
    mp.MarcaDiario();
    EXPECT_FALSE(TdmDANFE::Instancia().imprimeDanfeDireto(false, false, 0));
    EXPECT_TRUE(mp.Chamadas("FormataTX").empty());
    // The port is closed once even though opening it failed, while no text is sent.
    EXPECT_EQ(mp.Chamadas("FechaPorta").size(), 1u);
}

TEST_F(ImpressaoDireta, DrawerPulseFollowsTheSensorReading) {
    mvtest::EmuladorFiscal mp("MP2032.DLL");
    p.ImpressoraDireta = "MP 4200 TH";
    p.ImpressaoDireta = true;
    p.AbrirGaveta = "S";
    // The meaning of a reading depends on the setting: reading 1 gives a pulse when GavetaAcoplada
    // is S but none when it is N, where reading 2 gives it.
    struct Caso {
        std::string acoplada;
        int leitura;
        bool pulso;
    } casos[] = {{"S", 1, true}, {"N", 1, false}, {"N", 2, true}, {"S", 0, false}};
    for (const auto& c : casos) {
        // Helper and emulator are both reset for each case. A pulse left in the journal by one
        // case would otherwise be found by the next, which expects none.
        TBematechNaoFiscalUtil::Reinicia();
        p.GavetaAcoplada = c.acoplada;
        mp.Reset();
        mp.Control({{"scripts", {{{"fn", "Le_Status_Gaveta"}, {"result", c.leitura}}}}});
        nfce.inicializaImpressoraNaoFiscal();
        // The drawer has no call of its own in the journal; the pulse is recognised by its raw
        // command among the others.
        bool pulso = false;
        for (const auto& l : mp.Chamadas("ComandoTX"))
            if (l["arguments"][0] == "1B 76 8C") pulso = true;
        EXPECT_EQ(pulso, c.pulso) << c.acoplada << c.leitura;
        // The port has to be closed in every case, with or without a pulse.
        EXPECT_FALSE(mp.Chamadas("FechaPorta").empty());
    }
    // Another maker's prefix does nothing.
    p.ImpressoraDireta = "ELGIN I9";
    mp.MarcaDiario();
    nfce.inicializaImpressoraNaoFiscal();
    EXPECT_TRUE(mp.Diario().empty());
}

TEST_F(ImpressaoDireta, TextHelpers) {
    using namespace impressaodireta;
    // The line is 48 characters wide and only the left side is padded: (48 - 4) / 2 = 22 spaces.
    // An empty text stays empty, and one longer than the line comes back whole instead of being
    // cut.
    EXPECT_EQ(centraliza("ABCD"), std::string(22, ' ') + "ABCD");
    EXPECT_EQ(centraliza(""), "");
    EXPECT_EQ(centraliza(std::string(49, 'x')), std::string(49, 'x'));
    // Five characters padded to width 8 get three spaces in front. A text already wider than the
    // field is returned uncut, so a large value pushes the column out instead of losing digits.
    EXPECT_EQ(alinhaDireita("12,00", 8), "   12,00");
    EXPECT_EQ(alinhaDireita("123456789", 8), "123456789");
    // Quantities are rewritten with a dot for thousands and two decimals, whatever number of
    // decimals came in.
    EXPECT_EQ(quantidade("1234,5"), "1.234,50");
    EXPECT_EQ(kLinhaSeparadora.size(), 47u);
}

TEST_F(ImpressaoDireta, CashMovementWithoutReasonAndVoucherCopies) {
    // The company data is handed over for good with the move, so it is filled in first. The base
    // TearDown clears it again.
    auto e = std::make_unique<TEmpresa>();
    e->Razaosocial = "LOJA MODELO LTDA";
    e->Cidade = "SAO PAULO";
    e->Estado = "SP";
    DefineEmpresaPdv(std::move(e));
    // An empty reason must drop its label as well, and not leave a bare heading on the report.
    ASSERT_TRUE(nfce.sangria("", 10));
    ASSERT_EQ(impressos.size(), 1u);
    const std::string t = Junta(impressos[0]);
    EXPECT_NE(t.find("SANGRIA"), std::string::npos) << t;
    EXPECT_NE(t.find("10,00"), std::string::npos) << t;
    EXPECT_EQ(t.find("MOTIVO:"), std::string::npos) << t;
    // The report's data module exists only while printing; a null here shows that the call
    // released it.
    EXPECT_EQ(TDmRelatoriosNFCe::Atual(), nullptr);
    ASSERT_TRUE(nfce.suprimento("Troco inicial", "MANHA", 150));
    const std::string s = Junta(impressos[1]);
    EXPECT_NE(s.find("SUPRIMENTO"), std::string::npos);
    EXPECT_NE(s.find("MOTIVO:"), std::string::npos);
    EXPECT_NE(s.find("MANHA"), std::string::npos);
    // NUMEROVIAS 0 prints the voucher once; 2 twice.
    p.NumeroVias = 0;
    ASSERT_TRUE(nfce.imprimeTexto(TListaTextos{"VIA DO CLIENTE"}));
    // The list already holds the two cash reports above, so one copy makes three entries, and the
    // two copies below make five.
    EXPECT_EQ(impressos.size(), 3u);
    p.NumeroVias = 2;
    ASSERT_TRUE(nfce.imprimeTexto(TListaTextos{"VIA DO CLIENTE"}));
    EXPECT_EQ(impressos.size(), 5u);
}

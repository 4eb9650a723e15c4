// The DANFE NFC-e: the loaders fill the data module from the stored note and the database, the
// print run prints its copies, marks the note and writes the PDF.
#include "fixture.h"

#include <algorithm>

#include "fiscal-docs/danfe/notadanfe.h"
#include "platform/os/files.h"
#include "support/leitorcodigos.h"

using namespace danfeteste;

namespace {

// Goes through a file because the loader takes a path. Each call uses the same file name, so a
// test that needs an earlier note must keep the returned TNotaDanfe.
TNotaDanfe Le(const std::string& xml, const std::string& versao, const fs::path& pasta) {
    const std::string f = (pasta / "nota.xml").string();
    plat::WriteFileBytes(f, xml);
    return CarregaNotaDanfe(f, versao);
}

// Reads the current row only, so the caller has to place the cursor first.
std::string Valor(plat::RowSet& ds, const char* campo) { return ds.FieldByName(campo).AsString(); }

} // namespace

// The text names just the levels of government with a value above zero, puts "e" before the last
// one and commas before that. With all three at zero it is empty, source and key included. Amounts
// use the Brazilian format: 1234.5 becomes 1.234,50.
TEST_F(Danfe, ApproximateTaxesText) {
    struct Caso {
        double f, e, m;
        std::string texto;
    } casos[] = {
        {1.5, 2, 0, "Trib aprox R$: 1,50 Federal e 2,00 Estadual Fonte: IBPT CHAVE"},
        {1.5, 2, 0.3, "Trib aprox R$: 1,50 Federal, 2,00 Estadual e 0,30 Municipal Fonte: IBPT CHAVE"},
        {0, 2, 0, "Trib aprox R$: 2,00 Estadual Fonte: IBPT CHAVE"},
        {0, 0, 0.3, "Trib aprox R$: 0,30 Municipal Fonte: IBPT CHAVE"},
        {1234.5, 0, 0, "Trib aprox R$: 1.234,50 Federal Fonte: IBPT CHAVE"},
        {0, 0, 0, ""},
    };
    nfce.danfeEmpresa = "01";
    for (const auto& c : casos) EXPECT_EQ(nfce.textoTributosAprox(c.f, c.e, c.m, "CHAVE"), c.texto) << c.f << " " << c.e;
}

TEST_F(Danfe, IssuerShowsTheMunicipalRegistrationOnlyForManaus) {
    // The first row meets every condition: state AM, city 1302603 and a registration present. Each
    // later row changes one of them, and each change alone is enough to leave the field empty.
    struct Caso {
        std::string uf, cMun, im, esperado;
    } casos[] = {{"AM", "1302603", "123", "123"}, {"AM", "1302700", "123", ""}, {"SP", "1302603", "123", ""},
                 {"AM", "1302603", "", ""}};
    for (const auto& c : casos) {
        TdmDANFE& dm = TdmDANFE::Instancia();
        ASSERT_TRUE(nfce.configuraDanfe400(Le(Nota("4.00", c.uf, c.cMun, c.im), "4.00", pasta), "", dm.DANFE));
        EXPECT_EQ(Valor(dm.cdsFilial, "InscMun"), c.esperado) << c.uf << c.cMun;
    }
    // These checks see the row left by the last case, whose state is AM. The city name does not
    // follow the case table, which is why SAO PAULO stands next to AM.
    plat::RowSet& f = TdmDANFE::Instancia().cdsFilial;
    EXPECT_EQ(Valor(f, "Endereco"), "RUA DAS FLORES, 100 - SALA 2, CENTRO");
    EXPECT_EQ(Valor(f, "Cidade"), "SAO PAULO - AM");
    EXPECT_EQ(Valor(f, "EnderecoCompleto"), "RUA DAS FLORES, 100 - SALA 2, CENTRO, SAO PAULO - AM");
    // Four notes were loaded and one row remains: a load replaces the branch's row and does not
    // add to it.
    EXPECT_EQ(f.RecordCount(), 1);
}

TEST_F(Danfe, ItemsAndPaymentsOfLayout400) {
    // Affects the quantity alone: 2 shows as 2,000 below, while unit price and total keep two
    // decimals.
    config.CasasDecimaisQuantidade = 3;
    const TNotaDanfe n = Le(Nota("4.00"), "4.00", pasta);
    TdmDANFE& dm = TdmDANFE::Instancia();
    ASSERT_TRUE(nfce.carregaItensDanfe400(&n.det));
    plat::RowSet& i = dm.cdsItensVenda;
    ASSERT_EQ(i.RecordCount(), 2);
    i.First();
    EXPECT_EQ(Valor(i, "Item"), "001");
    EXPECT_EQ(Valor(i, "Codigo"), "000123");
    // The printed description starts with the item's code and two spaces.
    EXPECT_EQ(Valor(i, "Descricao"), "000123  PARAFUSO INOX");
    EXPECT_EQ(Valor(i, "Quantidade"), "2,000");
    EXPECT_EQ(Valor(i, "VlrUnitario"), "10,50");
    EXPECT_EQ(Valor(i, "VlrTotal"), "21,00");
    // An item without a discount still gets a formatted zero, not an empty field.
    EXPECT_EQ(Valor(i, "VlrDescontoItem"), "0,00");
    i.Next();
    EXPECT_EQ(Valor(i, "Codigo"), "ABC1234567");  // longer than 6: as it is
    ASSERT_TRUE(nfce.carregaPagamentos400(n));
    plat::RowSet& p = dm.cdsFormasPagto;
    ASSERT_EQ(p.RecordCount(), 2);
    p.First();
    EXPECT_EQ(Valor(p, "FormaPagamento"), "Dinheiro");
    EXPECT_EQ(Valor(p, "ValorPago"), "50,00");
    p.Next();
    EXPECT_EQ(Valor(p, "FormaPagamento"), "Outros");  // "90" reads as "99"
    // An empty item list is refused with its message.
    std::vector<TNotaDanfe::Item> nenhum;
    EXPECT_FALSE(nfce.carregaItensDanfe400(&nenhum));
    // back() on an empty vector is undefined, so the test stops here if no message came.
    ASSERT_FALSE(mensagens->shown.empty());
    EXPECT_EQ(mensagens->shown.back().text, "Nenhum item da venda foi encontrado para ser impresso!");
}

TEST_F(Danfe, SubsetLayoutAddsTheChangeToCashAndListsTotalPaidAndChange) {
    ArmazenaNota(Nota("3.10"));
    const TNotaDanfe n = Le(Nota("3.10"), "3.10", pasta);
    TdmDANFE& dm = TdmDANFE::Instancia();
    // The change is looked up from the sale and passed in, since the 42,00 in this XML is the
    // payment net of change. Cash becomes 42,00 + 8,00 = 50,00, the sum the customer handed over.
    ASSERT_TRUE(nfce.carregaPagamentos(n, nfce.trocoDaVenda("01", "1000123")));
    ASSERT_TRUE(nfce.carregaDadosDanfe(*cn, "01", "00000123", "1", false, 0, n, dm.DANFE));
    plat::RowSet& p = dm.cdsFormasPagto;
    std::vector<std::string> linhas;
    // Ordinary payments have an empty code, and the two closing rows carry 100 and 101, which lets
    // the test tell them apart. The loop leaves the cursor past the last row, so First() is needed
    // again before the next read.
    for (p.First(); !p.Eof(); p.Next())
        linhas.push_back(Valor(p, "Codigo") + "|" + Valor(p, "FormaPagamento") + "|" + Valor(p, "ValorPago"));
    EXPECT_EQ(linhas, (std::vector<std::string>{"|Dinheiro|50,00", "100|TOTAL PAGO R$|50,00", "101|TROCO R$|8,00"}));
    // In RJ the payments stay as the XML has them.
    ASSERT_TRUE(nfce.carregaPagamentosRJ(n));
    p.First();
    // The first row went from 50,00 back to 42,00, so this loader replaces the rows of the earlier
    // one and leaves the change out.
    EXPECT_EQ(Valor(p, "ValorPago"), "42,00");
}

TEST_F(Danfe, HeaderOfTheNote) {
    const TNotaDanfe n = Le(Nota("4.00"), "4.00", pasta);
    TdmDANFE& dm = TdmDANFE::Instancia();
    // Payments are loaded ahead of the header data, the same order as in the other tests that call
    // both.
    ASSERT_TRUE(nfce.carregaPagamentos400(n));
    // The false is the contingency flag and the 1 after it selects the copy: 0 is the consumer's,
    // 1 the establishment's, as the ViaDanfe check below shows.
    ASSERT_TRUE(nfce.carregaDadosDanfe400(*cn, "01", "00000123", "1", false, 1, n, dm.DANFE));
    plat::RowSet& i = dm.cdsInfoNota;
    EXPECT_EQ(Valor(i, "ValorTotalNota"), "42,00");
    EXPECT_EQ(Valor(i, "ValorPagar"), "42,00");
    // The number loses the zeros it was asked for with, 00000123 to 123, while the series is
    // padded to two digits, 1 to 01.
    EXPECT_EQ(Valor(i, "NumNota"), "123");
    EXPECT_EQ(Valor(i, "Serie"), "01");
    EXPECT_EQ(Valor(i, "DataHoraEmissao"), "14/12/2020 10:30");
    // The 44 digits of the access key are printed as eleven groups of four.
    EXPECT_EQ(Valor(i, "ChaveAcesso"), "3520 1212 3456 7800 0195 6500 1000 0001 2310 0000 1230");
    EXPECT_EQ(Valor(i, "LinkConsultaChaveAcesso"), "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    EXPECT_EQ(Valor(i, "ProtocoloAutorizacao"), "135200000012345");
    EXPECT_EQ(Valor(i, "DataHoraProtocolo"), "14/12/2020 10:31:00");
    EXPECT_EQ(Valor(i, "ValorAproxImpostos"),
              "Trib aprox R$: 1,50 Federal e 2,00 Estadual Fonte: IBPT ABC123");
    EXPECT_EQ(Valor(i, "MsgInteresseContribuinte"), "OBS // ");
    EXPECT_EQ(Valor(i, "QRCODE"), "https://qr?p=123");
    // No consumer document: centred "CONSUMIDOR NAO IDENTIFICADO".
    EXPECT_EQ(Valor(i, "CPFCNPJConsumidor"), "CONSUMIDOR \rNAO IDENTIFICADO");
    // The loader changes the layout object itself, not only the data: the alignment of this field
    // depends on whether a consumer is known.
    EXPECT_EQ(dm.DANFE.FindObject("InfoNotaCPFCNPJConsumidor")->align, plat::report::Align::Center);
    EXPECT_EQ(dm.DANFE.FindObject("ViaDanfe")->text, "Via Estabelecimento");
    // The 4.00 change rows come from the XML.
    plat::RowSet& p = dm.cdsFormasPagto;
    // The change row is the last one, behind the payments.
    p.Last();
    EXPECT_EQ(Valor(p, "FormaPagamento"), "TROCO R$");
    EXPECT_EQ(Valor(p, "ValorPago"), "8,00");
    // Homologation and no contingency: the test band and the protocol show.
    EXPECT_TRUE(dm.DANFE.EstaVisivel("AmbienteHomologacao"));
    EXPECT_FALSE(dm.DANFE.EstaVisivel("ModoContingencia"));
    EXPECT_TRUE(dm.DANFE.EstaVisivel("InfoNotaProtocoloAutorizacao"));
    EXPECT_FALSE(dm.DANFE.EstaVisivel("TotalDesconto"));
    // The other layouts write the consumer on one line.
    ASSERT_TRUE(nfce.carregaDadosDanfe400(*cn, "01", "00000123", "1", true, 0, Le(Nota("4.00", "SP", "1", "", "11144477735"), "4.00", pasta),
                                          dm.DanfeReduzido));
    // i refers to the data set of the shared module, so it shows the second load without being
    // fetched again.
    EXPECT_EQ(Valor(i, "CPFCNPJConsumidor"), "CPF: 11144477735 - MARIA DA SILVA");
    // Contingency turns the two bands round: its own notice shows and the protocol is hidden.
    EXPECT_TRUE(dm.DanfeReduzido.EstaVisivel("ModoContingencia"));
    EXPECT_FALSE(dm.DanfeReduzido.EstaVisivel("InfoNotaProtocoloAutorizacao"));
    // A note that is not in the database loads nothing and says nothing.
    mensagens->Clear();
    // The messages were cleared just before, so the check below sees only what this call did. The
    // caller has to act on the false result, as the user is told nothing.
    EXPECT_FALSE(nfce.carregaDadosDanfe400(*cn, "01", "00000999", "1", false, 0, n, dm.DANFE));
    EXPECT_TRUE(mensagens->shown.empty());
}

TEST_F(Danfe, ContingencyNotePrintsBothCopiesMarksItAndWritesThePdf) {
    TParamsEcf& p = CriaParamsEcf();
    // The directory is given with a trailing slash; the PDF is expected directly inside it.
    p.DiretorioXML = pasta.string() + "/";
    p.ImpressoraNFCe = "Termica";
    plat::WriteFileBytes((pasta / "ConfigMail.ini").string(), "[Email]\r\nDe=loja@modelo.com.br\r\n");
    // The third flag asks for printing. The next test passes the same arguments with only that one
    // false.
    ASSERT_TRUE(nfce.imprimeDanfe(*cn, "01", "00000123", "1", "1000123", true, false, true, false, false));
    // The copies are indexed below, so a wrong count must stop the test here. The consumer's copy
    // comes first.
    ASSERT_EQ(impressos.size(), 2u);
    const std::string primeira = Junta(impressos[0]), segunda = Junta(impressos[1]);
    EXPECT_NE(primeira.find("Via Consumidor"), std::string::npos) << primeira;
    EXPECT_NE(segunda.find("Via Estabelecimento"), std::string::npos) << segunda;
    EXPECT_NE(primeira.find("EMITIDA EM MODO DE CONTINGÊNCIA"), std::string::npos);
    EXPECT_NE(primeira.find("PARAFUSO INOX"), std::string::npos);
    EXPECT_EQ(impressoras[0], "Termica");
    // The print mark is kept in the database, in the row of the note.
    EXPECT_EQ(Campo("COMPLNFCE", "IMPDANFE"), "S");
    const fs::path pdf = pasta / "DANFE_NFCE00000123_01.pdf";
    EXPECT_TRUE(fs::exists(pdf));
    // No XML under this name may be left beside the PDF once the run is over.
    EXPECT_FALSE(fs::exists(pasta / "DANF00000123_1.xml"));
    // The run releases the data module it worked with, so no data set or layout reference obtained
    // from it may be used afterwards.
    EXPECT_EQ(TdmDANFE::Atual(), nullptr);
}

TEST_F(Danfe, WithoutThePrintFlagNothingPrintsButThePdfIsWritten) {
    TParamsEcf& p = CriaParamsEcf();
    p.DiretorioXML = pasta.string() + "/";
    p.UmaViaContingencia = true;
    plat::WriteFileBytes((pasta / "ConfigMail.ini").string(), "[Email]\r\n");
    // The result tells whether the note was printed, not whether the PDF came out: it is false
    // here although the file is written.
    EXPECT_FALSE(nfce.imprimeDanfe(*cn, "01", "00000123", "1", "1000123", true, false, false, false, false));
    EXPECT_TRUE(impressos.empty());
    // Writing the PDF does not count as printing, so the note stays unmarked.
    EXPECT_EQ(Campo("COMPLNFCE", "IMPDANFE"), "");
    EXPECT_EQ(pdfs.size(), 1u);  // one copy with UMAVIACONTINGENCIA
    EXPECT_TRUE(fs::exists(pasta / "DANFE_NFCE00000123_01.pdf"));
}

TEST_F(Danfe, LayoutChoiceAndPageWidth) {
    TParamsEcf& p = CriaParamsEcf();
    struct Caso {
        std::string centralizada;
        bool economica;
        std::string layout;
    } casos[] = {{"S", true, "DanfeRedCen"}, {"S", false, "DANFECENT"}, {"N", true, "DanfeReduzido"}, {"", false, "DANFE"}};
    // Two settings choose among four layouts: the centred ones need exactly "S", and an empty
    // setting counts the same as "N".
    for (const auto& c : casos) {
        p.ImpressaoCentralizadaNFCe = c.centralizada;
        p.ImpressaoEconomica = c.economica;
        EXPECT_EQ(TControleNFCeCompleto::nomeLayoutDanfe(), c.layout);
    }
    // Without till parameters the choice falls back to the plain layout. The reference p is not
    // used after this.
    DefineParamsEcf(nullptr);
    EXPECT_EQ(TControleNFCeCompleto::nomeLayoutDanfe(), "DANFE");
    // LARGURA_PAG and margins in millimetres; empty margins keep the design.
    TLayoutNFCe& l = TdmDANFE::Instancia().DANFE;
    l.SetVariavel("LARGURA_PAG", "80");
    // Empty and zero differ: an empty margin keeps the designed 2 mm, while '0' below really sets
    // the margin to 0.
    l.SetVariavel("MARGEM_ESQ", "");
    // The page is checked only after Prepara(), where the variables are turned into page measures.
    l.Prepara();
    EXPECT_DOUBLE_EQ(l.page.width, 80);
    EXPECT_DOUBLE_EQ(l.page.left, 2);
    l.SetVariavel("MARGEM_ESQ", "'5'");
    l.SetVariavel("MARGEM_DIR", "'0'");
    l.Prepara();
    EXPECT_DOUBLE_EQ(l.page.left, 5);
    EXPECT_DOUBLE_EQ(l.page.right, 0);
}

TEST_F(Danfe, ReducedFontsMakeLabelsTwoPointsSmaller) {
    TLayoutNFCe& l = TdmDANFE::Instancia().DANFE;
    // Both sizes are taken before the call because the fonts are changed in place. The data field
    // then loses one point and the label two.
    const double memo = l.FindObject("FilialCNPJ")->font.size, rotulo = l.FindObject("lblCodProd")->font.size;
    TControleNFCeCompleto::reduzFontes(l);
    EXPECT_DOUBLE_EQ(l.FindObject("FilialCNPJ")->font.size, memo - 1);
    EXPECT_DOUBLE_EQ(l.FindObject("lblCodProd")->font.size, rotulo - 2);
}

namespace {

// Where a text item is painted, with the widths of the fonts it is painted with.
struct Caixa {
    // All four are absolute positions on the page, not a width and a height; y grows downwards, so
    // base is larger than topo.
    double esquerda, direita, topo, base;
    std::string texto;
};

// Works out where the ink lies, because a display item holds its box and alignment and not the
// extent of its text. Blank texts are left out, as they cannot cover anything. Each item is taken
// as one line high.
std::vector<Caixa> TextosPintados(const plat::report::DisplayList& l, const plat::report::TextMetrics& m) {
    std::vector<Caixa> r;
    for (const auto& it : l.items) {
        if (it.kind != plat::report::ItemKind::Text || plat::Trim(it.text).empty()) continue;
        const double largura = m.Width(it.text, it.font);
        double x = it.x;
        // With a box at 10 that is 20 wide and a text 8 wide, right alignment starts at 22 and
        // centring at 16. A text wider than its box starts left of it, which is how an overflow
        // comes to light. Without a box width, x is already the start.
        if (it.w > 0 && it.align == plat::report::Align::Right) x = it.x + it.w - largura;
        else if (it.w > 0 && it.align == plat::report::Align::Center) x = it.x + (it.w - largura) / 2;
        r.push_back({x, x + largura, it.y, it.y + m.LineHeight(it.font), it.text});
    }
    return r;
}

} // namespace

// Laid out with the fonts it is printed with, each of the four DANFE NFC-e layouts keeps every
// text inside the roll, off its edges when the till's margins are 0, and off every other text: the
// longest texts the fields take (a 60-character name of the branch and of the consumer, a
// 120-character description, the homologation note's first item) and the two-line title included;
// an item's quantity keeps a space from its unit. Its QR code reads back as the note's.
TEST_F(Danfe, NothingOverlapsOnTheRollAndTheQrCodeReads) {
    // The same metrics object lays out the report and measures the result; with two different ones
    // the positions would not match the widths.
    auto metricas = std::make_shared<plat::report::QtTextMetrics>();
    SaidaRelatoriosNFCe().metricas = metricas;
    ArmazenaNota(Nota("4.00"), "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35201212345678000195650010000001231000001230|2|2|1|ABCDEF0123456789ABCDEF0123456789ABCDEF01");
    const TNotaDanfe n = Le(Nota("4.00"), "4.00", pasta);
    TdmDANFE& dm = TdmDANFE::Instancia();
    ASSERT_TRUE(nfce.configuraDanfe400(n, "", dm.DANFE));
    ASSERT_TRUE(nfce.carregaItensDanfe400(&n.det));
    ASSERT_TRUE(nfce.carregaPagamentos400(n));
    ASSERT_TRUE(nfce.carregaDadosDanfe400(*cn, "01", "00000123", "1", false, 0, n, dm.DANFE));
    // This is 59 characters long; the X added at both uses brings it to 60.
    const std::string nome60 = "COMERCIO DE PARAFUSOS PORCAS E ARRUELAS WXYZ MAXIMO LTDA ME";
    plat::RowSet& itens = dm.cdsItensVenda;
    // The loaders run first and the longest texts are then written over their rows, so everything
    // else stays as a real note has it. Field writes have to stand between Edit() and Post().
    itens.First();
    itens.Edit();
    itens.FieldByName("Descricao").AsString("000123  NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    itens.Post();
    itens.Next();
    itens.Edit();
    itens.FieldByName("Descricao").AsString("000456  PARAFUSO SEXTAVADO INOX A2 M12 X 150 MM ROSCA TOTAL COM PORCA E "
                                            "ARRUELA LISA E DE PRESSAO EMBALAGEM COM CEM PECAS");
    itens.Post();
    dm.cdsInfoNota.Edit();
    dm.cdsInfoNota.FieldByName("CPFCNPJConsumidor").AsString("CONSUMIDOR CPF: 111.444.777-35 " + nome60 + "X");
    dm.cdsInfoNota.Post();
    dm.cdsFilial.Edit();
    dm.cdsFilial.FieldByName("RazaoSocial").AsString(nome60 + "X");
    dm.cdsFilial.Post();
    // All four layouts print from the same data sets, so the rows changed above serve each pass.
    for (TLayoutNFCe* l : {&dm.DANFE, &dm.DANFECENT, &dm.DanfeReduzido, &dm.DanfeRedCen}) {
        SCOPED_TRACE(l->name);
        // As the till sets them when its settings leave the margins empty.
        l->SetVariavel("LARGURA_PAG", "75");
        for (const char* m : {"MARGEM_ESQ", "MARGEM_DIR", "MARGEM_SUP"}) l->SetVariavel(m, "'0'");
        ASSERT_TRUE(l->Prepara());
        const plat::report::DisplayList& lista = l->Preparado();
        const double largura = lista.pages.front().width;
        const auto textos = TextosPintados(lista, *metricas);
        // Keeps the checks below from passing on a page that is almost empty.
        ASSERT_GT(textos.size(), 20u);
        // PECAS is the last word of the long description; finding it shows that the text was
        // wrapped and not cut.
        EXPECT_NE(std::find_if(textos.begin(), textos.end(),
                               [](const Caixa& c) { return c.texto.find("PECAS") != std::string::npos; }),
                  textos.end());
        for (const Caixa& c : textos) {
            // Text has to keep 2 mm from either edge, with 0.3 of tolerance: on a page 75 wide it
            // must lie between 1.7 and 73.3.
            EXPECT_GE(c.esquerda, 2 - 0.3) << c.texto;
            EXPECT_LE(c.direita, largura - 2 + 0.3) << c.texto;
        }
        // Starting j at i + 1 takes each pair once and never compares a text with itself.
        for (std::size_t i = 0; i < textos.size(); ++i)
            for (std::size_t j = i + 1; j < textos.size(); ++j) {
                const Caixa &a = textos[i], &b = textos[j];
                // Length shared by the two spans: 2 to 30 and 28 to 40 share 2, while spans apart
                // from each other give a negative number.
                const double dx = std::min(a.direita, b.direita) - std::max(a.esquerda, b.esquerda);
                const double dy = std::min(a.base, b.base) - std::max(a.topo, b.topo);
                // Two boxes collide only if they share both width and height. Texts side by side
                // or on neighbouring lines share just one, and up to 0.2 is let through for
                // rounding.
                EXPECT_FALSE(dx > 0.2 && dy > 0.2) << "\"" << a.texto << "\" sobre \"" << b.texto << "\"";
            }
        // An item's quantity and its unit read as two words: a space's width at least between them.
        const auto quantidades = lista.Named("ItensVendaQuantidade"), unidades = lista.Named("ItensVendaUnidade");
        // Quantity and unit are paired by index, so the lists must be equally long; the next check
        // keeps the loop from running zero times.
        ASSERT_EQ(quantidades.size(), unidades.size());
        ASSERT_FALSE(quantidades.empty());
        for (std::size_t i = 0; i < quantidades.size(); ++i) {
            const auto &q = *quantidades[i], &u = *unidades[i];
            const double fimQuantidade = q.x + q.w;  // right-aligned in its box
            // The space is measured in the quantity's font, as if it had been typed right after
            // the number.
            EXPECT_GE(u.x - fimQuantidade, metricas->Width(" ", q.font)) << q.text << u.text;
        }
    }
    // The list was prepared in the first pass of the loop and is still held by the layout, after
    // the other three were prepared.
    const plat::report::DisplayList& lista = dm.DANFE.Preparado();
    const auto lidos = mvtest::LeCodigos(mvtest::PintaPagina(lista, 0, 300));
    // Exactly one code may be on the page, and the reads below index it.
    ASSERT_EQ(lidos.size(), 1u);
    EXPECT_EQ(lidos[0].tipo, "QR-Code");
    // Compared with the field that the layout prints, so the whole way from stored note to painted
    // code is covered.
    EXPECT_EQ(lidos[0].texto, plat::Trim(dm.cdsInfoNota.FieldByName("QRCODE").AsString()));
}

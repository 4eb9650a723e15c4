/*
 * Runs small CNAB return files and checks the report printed from them: the width of amounts, the
 * section titles and the lines on the page. A test first calls Executa, which fills the result
 * tables, and only then prints, because the printing methods read those tables. TSaidaMemoria
 * keeps the printed lines so that they can be found by their first characters. SaidaPaginada adds
 * page starts to it by raising NovaPagina on the same process object that is printing. Setting Tag
 * on that object makes the printing stop with a notice.
 */
#include "backoffice/bank-collection/retorno/ambienteretorno.h"
#include "backoffice/bank-collection/retorno/relatorioretorno.h"
#include "search-print/printer/printfast.h"

namespace {

using mvtest::LinhaCnab;

class RelatorioRetorno : public mvtest::AmbienteRetorno {};

// "1.234,50" has eight characters and gets three spaces to reach eleven, while "1.000.000,00"
// already has twelve and is neither cut nor padded, so a row holding it grows by one.
TEST(ValoresRelatorio, RightAlignedInElevenAndLongerOnesWhole) {
    struct Caso {
        double valor;
        const char* texto;
    } casos[] = {{0, "       0,00"}, {1234.5, "   1.234,50"}, {999999.99, " 999.999,99"}, {1000000, "1.000.000,00"}};
    for (const auto& c : casos) EXPECT_EQ(ValorRelatorio(c.valor), c.texto);
    EXPECT_EQ(TituloTipoOcorrencia(6), "DOCUMENTOS ENVIADOS A CARTÓRIO");
    // A kind without a title gives an empty text.
    EXPECT_EQ(TituloTipoOcorrencia(10), "");
    // The second argument is a fallback: section 9 has a title of its own and ignores "X", section
    // 0 has none and returns it.
    EXPECT_EQ(TProcessaRetorno::FTituloSecao(9, "X"), "DOCUMENTOS QUE NÃO GERARAM MOVIMENTAÇÃO DE CAIXA");
    EXPECT_EQ(TProcessaRetorno::FTituloSecao(0, "X"), "X");
}

TEST_F(RelatorioRetorno, HeaderSectionsTotalsAndTheInterruption) {
    Titulo("NF200", 50);
    // The trailer's 5 counts the header, three details and itself. The "02" record feeds the
    // confirmation count, "06" with 12345 becomes a settlement of 123,45, and "03" becomes a
    // rejection.
    const std::string arq = Arquivo("UNI.RET", {CabecalhoUnibanco(), DetalheUnibanco("02", "NF200").str(),
                                                DetalheUnibanco("06", "NF123", 12345).str(),
                                                DetalheUnibanco("03", "NF9").Poe(380, "48").str(), Rodape(5)});
    auto p = Tela("0409", arq);
    ASSERT_TRUE(p->Executa());
    TPrintFast pf;
    p->PreparaRelatorio(pf);
    EXPECT_EQ(pf.HeaderData.Title1, "RELATORIO FINAL DO ARQUIVO");
    EXPECT_EQ(pf.HeaderData.Title2, "Banco: 0409 - UNIBANCO");
    EXPECT_EQ(pf.HeaderData.Title3, "Data do arquivo processado: 05/03/2025");
    EXPECT_EQ(pf.HeaderData.Right2, "Usuário:DEMO");
    EXPECT_EQ(pf.PageWidth, 159);

    TSaidaMemoria s;
    p->PImprimeSecoes(s);
    // Guards the indexing that follows, which has no bounds check of its own.
    ASSERT_GE(s.Linhas.size(), 6u);
    EXPECT_EQ(s.Linhas[0], std::string(159, '-'));
    EXPECT_EQ(s.Linhas[1], "CONFIRMAÇÃO DE TITULOS REGISTRADOS NO BANCO: 1");
    // Kind "2" first, then kind "4", each group with its title, rows and totals.
    auto achar = [&](const std::string& t, size_t de = 0) {
        // rfind with position 0 is a "starts with" test, needed because section titles are padded
        // with spaces up to the page width.
        for (size_t i = de; i < s.Linhas.size(); ++i)
            if (s.Linhas[i].rfind(t, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    const int rej = achar("DOCUMENTOS REJEITADOS");
    const int liq = achar("DOCUMENTOS LIQUIDADOS");
    // A title that is missing comes back as -1, so these two checks also protect the casts to
    // size_t below.
    ASSERT_GT(rej, 0);
    ASSERT_GT(liq, rej);
    EXPECT_EQ(s.Linhas[static_cast<size_t>(rej)].size(), 159u);
    // The title is followed by a rule, so the first row lies two lines below it.
    const std::string& linha = s.Linhas[static_cast<size_t>(liq) + 2];
    EXPECT_EQ(linha.substr(0, 2), "01");
    EXPECT_EQ(linha.substr(4, 15), "NF123          ");
    EXPECT_NE(linha.find("04/03/25"), std::string::npos);
    EXPECT_NE(linha.find("     123,45"), std::string::npos);
    // The occurrence sections end each row on its last amount and put their totals at column 90.
    EXPECT_EQ(linha.substr(linha.size() - 11), "       0,00");
    // Starting at the settled section keeps an earlier section's totals line from being taken for
    // this one.
    const int totais = achar(std::string(90, ' ') + " TOTAIS : ", static_cast<size_t>(liq));
    ASSERT_GT(totais, liq);
    EXPECT_NE(s.Linhas[static_cast<size_t>(totais)].find("     123,45"), std::string::npos);
    EXPECT_TRUE(s.finalizado);

    // Interrupted: the first row of the first section stops everything.
    TSaidaMemoria i;
    // The tables still hold the rows of the run, so the two lines expected here come from the flag
    // and not from an empty report.
    p->Tag = 1;
    p->PImprimeSecoes(i);
    ASSERT_EQ(i.Linhas.size(), 2u);
    EXPECT_EQ(i.Linhas[0], std::string(150, ' '));
    EXPECT_EQ(i.Linhas[1], "**** RELATORIO INTERROMPIDO PELO USUARIO ****");

    // Nothing at all when every table is empty.
    TProcessaRetorno vazio(*con);
    TSaidaMemoria v;
    vazio.PImprimeSecoes(v);
    EXPECT_TRUE(v.Linhas.empty());
    EXPECT_TRUE(vazio.TabelasVazias());
}

// The report's output as the text printer gives it: pages of `linhasPorPagina` lines, the screen's
// "new page" mark raised before the first line of every page, the first one included.
class SaidaPaginada : public TSaidaMemoria {
public:
    // Holds a reference to the process object, which must outlive this output.
    SaidaPaginada(TProcessaRetorno& p, int linhasPorPagina) : p_(p), porPagina_(linhasPorPagina) {}
    void imprime(const std::string& texto, int coluna, bool fimLinha) override {
        // A line can arrive in several pieces, with fimLinha true only on the last. Without
        // noMeioDaLinha_, each piece of a page's first line would raise the mark again.
        if (!noMeioDaLinha_ && noPagina_ == 0) p_.NovaPagina = true;
        noMeioDaLinha_ = !fimLinha;
        TSaidaMemoria::imprime(texto, coluna, fimLinha);
        // Only a finished line counts. With 60 lines per page, the 60th sets the counter back to 0
        // and the next piece of text opens a new page.
        if (fimLinha && ++noPagina_ == porPagina_) noPagina_ = 0;
    }

private:
    TProcessaRetorno& p_;
    int porPagina_;
    int noPagina_ = 0;
    bool noMeioDaLinha_ = false;
};

TEST_F(RelatorioRetorno, AnOccurrenceSectionOnTheFirstPageIsTitledOnce) {
    Titulo("NF124", 100);
    const std::string arq = Arquivo("UNI.RET", {CabecalhoUnibanco(), DetalheUnibanco("06", "NF123", 12345).str(),
                                                DetalheUnibanco("06", "NF124", 2000).str(), Rodape(4)});
    auto p = Tela("0409", arq);
    ASSERT_TRUE(p->Executa());
    // Returns the position of each matching title, so a repeated one shows up as a second entry.
    auto titulos = [](const TSaidaMemoria& s) {
        std::vector<size_t> em;
        for (size_t i = 0; i < s.Linhas.size(); ++i)
            if (s.Linhas[i].rfind("DOCUMENTOS LIQUIDADOS", 0) == 0) em.push_back(i);
        return em;
    };
    // All on one page, whose start the printer marked: the title once, over its two rows.
    SaidaPaginada umaPagina(*p, 60);
    // The first text printed raises NovaPagina, so the section meets its own start and a page
    // start together; they must give one title, not two.
    p->PImprimeSecoes(umaPagina);
    const auto uma = titulos(umaPagina);
    ASSERT_EQ(uma.size(), 1u);
    EXPECT_NE(umaPagina.Linhas.at(uma[0] + 2).find("NF123"), std::string::npos);
    EXPECT_NE(umaPagina.Linhas.at(uma[0] + 3).find("NF124"), std::string::npos);
}

} // namespace

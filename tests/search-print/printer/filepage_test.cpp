/*
 * Exercises TFilePage, a text file of report lines tagged with page and line numbers. Lines are
 * written between cria and fecha, then read back by page number after abre. The tests cover pages
 * left out of the file, reading backwards and a file that cannot be created.
 */
#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "search-print/printer/pasta.h"
#include "search-print/printer/filepage.h"

namespace {

TEST(TFilePage, SelectedPagesLeaveGapsAndCountByTheLastRecord) {
    mvtest::PastaImpressao pasta;
    TFilePage fp;
    fp.setNomeArquivo(pasta.Caminho("p.txt"));
    ASSERT_TRUE(fp.cria());
    fp.gravaLinha(2, 1, "dois um");
    fp.gravaLinha(2, 2, "texto com ]= Lin FIM");
    fp.gravaLinha(4, 1, "quatro um");
    fp.gravaLinha(4, 2, "");
    fp.fecha();
    // A page is closed when the next one starts, with the number before the new page: page 2 ends
    // as "[Pag3 FIM]" because 4 - 1 = 3. The last page is closed with its own number.
    EXPECT_EQ(pasta.Le("p.txt"),
              "[Pag2 INICIO]\r\n[Pag2,Lin1]=dois um\r\n[Pag2,Lin2]=texto com ]= Lin FIM\r\n[Pag3 FIM]\r\n"
              "[Pag4 INICIO]\r\n[Pag4,Lin1]=quatro um\r\n[Pag4,Lin2]=\r\n[Pag4 FIM]\r\n");

    ASSERT_TRUE(fp.abre());
    // Two pages are stored, but the count is the page number of the last record.
    EXPECT_EQ(fp.contaPaginas(), 4);
    std::string t;
    EXPECT_TRUE(fp.lePagina(2, t));
    EXPECT_EQ(t, "dois um\r\ntexto com ]= Lin FIM\r\n");
    // The "[Pag3 FIM]" record does not make page 3 exist.
    EXPECT_FALSE(fp.lePagina(3, t));
    EXPECT_TRUE(fp.lePagina(4, t));
    EXPECT_EQ(t, "quatro um\r\n\r\n");
    // An earlier page rewinds the file.
    EXPECT_TRUE(fp.lePagina(2, t));
    EXPECT_EQ(t, "dois um\r\ntexto com ]= Lin FIM\r\n");
    EXPECT_FALSE(fp.lePagina(1, t));
    EXPECT_FALSE(fp.lePagina(9, t));
}

TEST(TFilePage, ConsecutivePagesAndADisabledStore) {
    mvtest::PastaImpressao pasta;
    TFilePage fp;
    fp.setNomeArquivo(pasta.Caminho("p.txt"));
    ASSERT_TRUE(fp.cria());
    for (int p = 1; p <= 3; ++p)
        for (int l = 1; l <= 2; ++l) fp.gravaLinha(p, l, "p" + std::to_string(p) + "l" + std::to_string(l));
    fp.fecha();
    ASSERT_TRUE(fp.abre());
    std::string t;
    for (int p = 1; p <= 3; ++p) {
        ASSERT_TRUE(fp.lePagina(p, t)) << p;
        EXPECT_EQ(t, "p" + std::to_string(p) + "l1\r\np" + std::to_string(p) + "l2\r\n");
    }
    EXPECT_EQ(fp.contaPaginas(), 3);

    TFilePage ruim;
    ruim.setNomeArquivo(pasta.Caminho("nao/existe/p.txt"));
    EXPECT_FALSE(ruim.cria());
    EXPECT_TRUE(ruim.Desabilitado());
    // Writing to a store that failed to open is ignored; it then counts no pages and reads none.
    ruim.gravaLinha(1, 1, "x");
    EXPECT_EQ(ruim.contaPaginas(), 0);
    EXPECT_FALSE(ruim.lePagina(1, t));
}

} // namespace

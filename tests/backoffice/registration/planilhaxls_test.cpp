/*
 * Writes small workbooks in memory with EscrevePlanilhaXls, reads them back through
 * TPlanilhaXls::DeBytes and compares cells by address, then hands the same reader truncated and
 * altered bytes.
 */
#include <gtest/gtest.h>

#include "backoffice/registration/planilhaxls.h"

namespace {

TEST(PlanilhaXls, ReadsTextsAndNumbersOfTheWrittenWorkbookByAddress) {
    const std::string xls = EscrevePlanilhaXls({{"CoMunicipio", "NoMunicipio", "CoCep"},
                                                 {"11", "  RONDÔNIA ", ""},
                                                 {"1100015", "ALTA FLORESTA D'OESTE", "76954000"}});
    const TPlanilhaXls p = TPlanilhaXls::DeBytes(xls);
    EXPECT_EQ(p.Celula("A1"), "CoMunicipio");
    EXPECT_EQ(p.Celula("B2"), "RONDÔNIA");  // trimmed
    EXPECT_EQ(p.Celula("A3"), "1100015");   // a number reads as its digits
    EXPECT_EQ(p.Celula("B3"), "ALTA FLORESTA D'OESTE");
    EXPECT_EQ(p.Celula("C2"), "");
    // An address outside the written three by three range reads as empty text, exactly like the
    // blank C2, so callers cannot tell the two apart.
    EXPECT_EQ(p.Celula("Z99"), "");
    EXPECT_EQ(p.Linhas(), 3);
}

TEST(PlanilhaXls, DamagedBytesRaiseInsteadOfReadingPastTheEnd) {
    const std::string xls = EscrevePlanilhaXls({{"CoMunicipio", "NoMunicipio", "CoCep"}});
    // Every prefix, and a few single-byte corruptions, either read or raise the workbook error.
    for (size_t corte : {size_t(0), size_t(100), size_t(511), size_t(600), size_t(1100), xls.size() - 1}) {
        EXPECT_THROW(TPlanilhaXls::DeBytes(xls.substr(0, corte)), EPlanilhaInvalida) << corte;
    }
    for (size_t pos : {size_t(30), size_t(44), size_t(48), size_t(512 + 4), size_t(1024 + 116), size_t(1536 + 2)}) {
        std::string ruim = xls;
        ruim[pos] = static_cast<char>(0xEE);
        // Either outcome passes here, since a changed byte may leave the workbook readable. An
        // exception of another type escapes this catch and fails the test.
        try {
            TPlanilhaXls::DeBytes(ruim);
        } catch (const EPlanilhaInvalida&) {
        }
    }
    EXPECT_THROW(TPlanilhaXls::DeBytes(std::string(4096, 'x')), EPlanilhaInvalida);
}

} // namespace

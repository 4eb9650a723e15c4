/*
 * Checks how the setters of TGravaLog normalise document numbers and product codes, and that
 * rejected text leaves the earlier value in place.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "pos-records/documents/gravalog.h"

TEST(GravaLog, NormalizaNumerosECodigos) {
    TGravaLog r;
    r.SetNumdav(" 123 ");
    // The blanks are trimmed, then zeros fill the number to thirteen digits.
    EXPECT_EQ(r.GetNumdav(), "0000000000123");
    r.SetCooecffiscal("45");
    EXPECT_EQ(r.GetCooecffiscal(), "000000045");
    r.SetCooimpressao("1234567890");
    // Longer than the nine digits that 45 was filled to, and kept whole: filling never cuts.
    EXPECT_EQ(r.GetCooimpressao(), "1234567890");
    // Codes here that begin with S or P are only trimmed, digits are filled to six, and an empty
    // code stays empty.
    const std::vector<std::pair<std::string, std::string>> codigos = {
        {"ST001 ", "ST001"}, {"P12", "P12"}, {"42", "000042"}, {"1234567", "1234567"}, {" S9", "S9"}, {"", ""}};
    for (const auto& [entrada, saida] : codigos) {
        r.SetCodprod(entrada);
        EXPECT_EQ(r.GetCodprod(), saida) << entrada;
    }
    r.SetNumdav("");
    EXPECT_EQ(r.GetNumdav(), "");
    r.SetCooimpressao("");
    EXPECT_EQ(r.GetCooimpressao(), "");
    r.SetDescricao("  Item  ");
    EXPECT_EQ(r.GetDescricao(), "Item");
    r.Referencia = " R ";
    EXPECT_EQ(r.Referencia, " R ");
}

TEST(GravaLog, TextoNaoNumericoFalhaEMantemValor) {
    TGravaLog r;
    r.SetNumdav("7");
    EXPECT_THROW(r.SetNumdav("12A"), plat::EConvertError);
    EXPECT_EQ(r.GetNumdav(), "0000000000007");
    r.SetCodprod("42");
    EXPECT_THROW(r.SetCodprod("1A2"), plat::EConvertError);
    EXPECT_EQ(r.GetCodprod(), "000042");
    EXPECT_THROW(r.SetCooecffiscal("abc"), plat::EConvertError);
}

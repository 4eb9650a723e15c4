/*
 * Checks column numbers turned into spreadsheet letters where the letters roll over; 0 and 209 lie
 * outside and give empty text.
 */
#include <gtest/gtest.h>

#include "ui/selections/ui/filtrocl.h"

namespace {

TEST(FiltroClColunaExcel, LettersUpTo208) {
    const std::vector<std::pair<int, std::string>> casos{
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {182, "FZ"}, {183, "GA"}, {208, "GZ"}, {209, ""}, {0, ""}};
    for (const auto& [n, esperado] : casos) EXPECT_EQ(TFFiltroCl::FColunaExcel(n), esperado) << n;
}

}  // namespace

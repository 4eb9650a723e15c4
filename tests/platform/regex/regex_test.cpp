/*
 * Checks a regular expression wrapper: the groups of a match, the two options, the filling of
 * templates and the exception for a bad pattern.
 */
#include "platform/regex/regex.h"

#include <gtest/gtest.h>

#include "platform/base/exception.h"

namespace {

TEST(Regex, GroupsOfTheFirstMatchAndBracesThatCountNothing) {
    // "{.*}" is a namespace in braces, not a repetition.
    plat::Regex r("'{.*}(.*)'", {false, true});
    auto g = r.Match("Element '{http://x/nfe}xNome' here");
    ASSERT_TRUE(g);
    EXPECT_EQ((*g)[0], "'{http://x/nfe}xNome'");
    EXPECT_EQ((*g)[1], "xNome");
    EXPECT_FALSE(r.Matches("nothing quoted"));
    EXPECT_EQ(plat::Regex("a{2}").Match("caab")->at(0), "aa");
}

TEST(Regex, CaseAndLineBreaksFollowTheOptions) {
    EXPECT_FALSE(plat::Regex("abc").Matches("ABC"));
    EXPECT_TRUE(plat::Regex("abc", {true, false}).Matches("ABC"));
    EXPECT_FALSE(plat::Regex("a.b").Matches("a\r\nb"));
    EXPECT_TRUE(plat::Regex("a..b", {false, true}).Matches("a\r\nb"));
}

TEST(Regex, ExpandsGroupsIntoATemplate) {
    std::vector<std::string> g{"all", "one", "", "", "", "", "", "", "", "", "ten"};
    // $10 reads both digits and gives "ten", while ${1}0 ends the number at the brace and gives
    // "one0". $$ becomes one $, $x stays as written, and $12, past the eleven groups, becomes
    // empty.
    EXPECT_EQ(plat::Regex::Expand("<$1> <$10> <${1}0> $$ $x <$12>", g), "<one> <ten> <one0> $ $x <>");
}

TEST(Regex, ABadPatternRaises) { EXPECT_THROW(plat::Regex("(unclosed"), plat::Exception); }

} // namespace

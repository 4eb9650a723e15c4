/*
 * Feeds one script to SplitScript and checks the text and starting line of the statements that
 * come back. Semicolons in quotes or comments split nothing, SET TERM switches the terminator
 * without yielding a statement, and a trailing comment alone is dropped.
 */
#include <gtest/gtest.h>

#include "script.h"

namespace {

TEST(SchemaScript, SplitsOnTerminatorsOutsideQuotesAndComments) {
    const std::string script =
        "-- header; with a semicolon\n"
        "CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b');\n"
        "/* block; comment */ INSERT INTO A VALUES (\"c;d\");\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND^\n"
        "SET TERM ; ^\n"
        "COMMIT WORK;\n"
        "-- trailing comment only\n";
    auto st = mvdb::SplitScript(script);
    ASSERT_EQ(st.size(), 4u);
    EXPECT_EQ(st[0].text, "-- header; with a semicolon\nCREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b')");
    EXPECT_EQ(st[0].line, 1);
    EXPECT_EQ(st[1].text, "/* block; comment */ INSERT INTO A VALUES (\"c;d\")");
    EXPECT_EQ(st[1].line, 3);
    EXPECT_EQ(st[2].text, "CREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND");
    EXPECT_EQ(st[2].line, 5);
    EXPECT_EQ(st[3].text, "COMMIT WORK");
    EXPECT_TRUE(mvdb::IsClientCommand(st[3].text));
    EXPECT_FALSE(mvdb::IsClientCommand(st[2].text));
}

} // namespace

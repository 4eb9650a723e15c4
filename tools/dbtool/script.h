#pragma once
// Splitting of isql-style schema scripts into single statements.
#include <string>
#include <vector>

namespace mvdb {

struct ScriptStatement {
    std::string text;  // without its terminator
    int line = 0;      // where it starts, from 1
};

// Statements end with ";" or with the terminator chosen by "SET TERM x ;"; quotes and comments
// never end a statement. SET TERM lines are consumed here; other client commands (COMMIT,
// SET SQL DIALECT, CREATE DATABASE ...) come back as statements for the caller to skip.
std::vector<ScriptStatement> SplitScript(const std::string& script);

// The words of a statement with its comments removed, upper case, single-spaced.
std::string StatementWords(const std::string& statement);

// True for isql commands that the server does not run (each statement commits on its own).
bool IsClientCommand(const std::string& statement);

} // namespace mvdb

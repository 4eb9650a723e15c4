#pragma once
// The database login of the command-line tools and demos, one for all: "--user NAME" among the
// arguments (SYSDBA without it) and the password from the environment variable MV_DB_PASSWORD,
// never from the command line, which every user of the machine can read.
#include <string>

#include "platform/db/db.h"

namespace plat::db {

inline constexpr const char* kToolLoginUsage = "[--user NAME] (senha em MV_DB_PASSWORD)";

// The value after "--user" in argv[1..argc-1], or "SYSDBA".
std::string ToolUser(int argc, char** argv);
// Parameters for `database` (a file for the embedded engine, or host[/port]:path for a server)
// with that user and the password of MV_DB_PASSWORD.
TConnectionParams ToolConnectionParams(const std::string& database, const std::string& user);
TConnectionParams ToolConnectionParams(const std::string& database, int argc, char** argv);

} // namespace plat::db

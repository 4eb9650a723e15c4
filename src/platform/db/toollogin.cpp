/*
 * Builds the connection parameters of a command-line tool, taking the user from the arguments and
 * the password from the environment.
 */
#include "platform/db/toollogin.h"

#include <cstdlib>
#include <string_view>

namespace plat::db {

std::string ToolUser(int argc, char** argv) {
    // Stops one short of the end, so a trailing "--user" with no value yields SYSDBA.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "--user") return argv[i + 1];
    return "SYSDBA";
}

TConnectionParams ToolConnectionParams(const std::string& database, const std::string& user) {
    TConnectionParams p;
    p.database = database;
    p.user = user.empty() ? std::string("SYSDBA") : user;
    if (const char* senha = std::getenv("MV_DB_PASSWORD")) p.password = senha;
    return p;
}

TConnectionParams ToolConnectionParams(const std::string& database, int argc, char** argv) {
    return ToolConnectionParams(database, ToolUser(argc, argv));
}

} // namespace plat::db

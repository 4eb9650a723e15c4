#pragma once
// Bringing an existing database up to date: every addition of the schema's *.added.sql files that
// the database lacks, in one transaction.
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/db/db.h"

namespace mvdb {

// The *.added.sql files of `dir`, in the order `mvdb create` applies them.
std::vector<std::filesystem::path> AddedFiles(const std::filesystem::path& dir);

// The user may not change the schema: what.() says, in Portuguese, what the upgrade needs.
class UpgradeRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies to `c` (open, with no transaction active) what the files of `schemaDir` add and the
// database lacks, each statement only where its object is missing, in one transaction; gives the
// users that could use the tables a file works on the same use of the tables, procedures and
// generators that file added. Writes to `out` (Windows-1252) one line per thing added and a last
// line saying the database is up to date; answers how many things were added. On any failure
// rolls everything back and throws: UpgradeRefused for a user without the right to change the
// schema, std::runtime_error naming the file, its line and the engine's reason otherwise. Another
// upgrade of the database at work: waits for its first commit, then stops (std::runtime_error, in
// Portuguese) while it still runs, or goes on to find its work done.
int Upgrade(plat::db::Connection& c, const std::filesystem::path& schemaDir, std::ostream& out);

} // namespace mvdb

#pragma once
// Bringing an existing database up to date: every addition of the schema's *.added.sql files that
// the database lacks, in one transaction.
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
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

// What a run did: the things it added, changed or removed and the rights it gave, and what the
// schema needs that it could not make (a shop's own table or index of the same name in the way),
// each named; the database is up to date when nothing is left undone.
struct UpgradeResult {
    int changes = 0;
    std::vector<std::string> undone;
};

// Applies to `c` (open, with no transaction active) what the files of `schemaDir` add and the
// database lacks, each statement only where its object is missing, in one transaction; gives the
// users that could use the tables a file works on the same use of the tables, procedures and
// generators that file added, never what it leaves as the shop's own. Writes to `out`
// (Windows-1252) one line per thing added, changed or removed, per row a data fix changed and per
// right given, and last a line saying whether the database is up to date, with
// what was done counted by kind and what is left undone named. On any failure rolls everything
// back and throws: UpgradeRefused for a user without the right to change the schema where the
// database lacks something (all of it named), std::runtime_error naming the file, its line and the
// engine's reason (in Portuguese, its own words as the detail) otherwise. Another upgrade of the database at work: says at once through `aviso` that it
// waits for it, waits for its end, then goes on to find its work done, or stops
// (std::runtime_error, in Portuguese) when that one is still marked at work.
UpgradeResult Upgrade(plat::db::Connection& c, const std::filesystem::path& schemaDir, std::ostream& out,
                      const std::function<void(const std::string&)>& aviso = {});

} // namespace mvdb

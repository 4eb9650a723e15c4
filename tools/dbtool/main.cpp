// mvdb: creates databases from the schema files, runs scripts, reports what a database holds.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/statistics.h"
#include "platform/text/text.h"
#include "platform/db/toollogin.h"
#include "criacao.h"
#include "script.h"
#include "upgrade.h"

namespace fs = std::filesystem;
using plat::db::Connection;
using plat::db::TConnectionParams;

namespace {

int Usage() {
    std::cerr << "usage:\n"
                 "  mvdb create <file.fdb> [--legacy] [--schema-dir DIR] [--replace] [--no-forced-writes]\n"
                 "              [--page-buffers N]\n"
                 "    (--replace: a local file only; a server's database is dropped on its server;\n"
                 "     --page-buffers: the pages the engine caches for it, 0 for the server's default)\n"
                 "  mvdb info <database>\n"
                 "  mvdb exec <database> <file.sql>\n"
                 "  mvdb upgrade <database> [--schema-dir DIR]\n"
                 "    (adds what the *.added.sql files add and the database lacks, in one transaction)\n"
                 "  mvdb statistics <database> [TABLE...]\n"
                 "options for every command: --user NAME (default SYSDBA); the password, when the\n"
                 "server needs one, comes from the environment variable MV_DB_PASSWORD.\n";
    return 2;
}

TConnectionParams ParamsFor(const std::string& database, const std::string& user) {
    TConnectionParams p = plat::db::ToolConnectionParams(database, user);
    // A maintenance run outwaits the tills' saves rather than stop half way: nobody is at a window
    // waiting for it, and an upgrade that waits for another says so itself.
    p.lockTimeout = -1;
    return p;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void RunScript(Connection& c, const fs::path& file) {
    // Scripts are UTF-8 like every source file; the database speaks Windows-1252.
    for (const auto& st : mvdb::SplitScript(plat::Utf8ToCp1252(ReadAll(file)))) {
        if (mvdb::IsClientCommand(st.text)) continue;
        try {
            c.ExecuteDirect(st.text);
        } catch (const std::exception& e) {
            throw std::runtime_error(file.filename().string() + ":" + std::to_string(st.line) + ": " + e.what());
        }
    }
}

// Base files in name order, then the columns added after the first release (*.added.sql) in
// name order; the legacy template stops before those.
std::vector<fs::path> SchemaFiles(const fs::path& dir, bool legacy) {
    std::vector<fs::path> base, added;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".sql") != 0) continue;
        bool isAdded = name.size() > 10 && name.compare(name.size() - 10, 10, ".added.sql") == 0;
        (isAdded ? added : base).push_back(e.path());
    }
    std::sort(base.begin(), base.end());
    std::sort(added.begin(), added.end());
    if (!legacy) base.insert(base.end(), added.begin(), added.end());
    return base;
}

int Create(const std::vector<std::string>& args, const std::string& user) {
    std::string file;
    fs::path schemaDir = "db";
    bool legacy = false, replace = false, forcedWrites = true;
    int pageBuffers = mvdb::kPaginasEmCache;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--legacy") legacy = true;
        else if (args[i] == "--replace") replace = true;
        else if (args[i] == "--no-forced-writes") forcedWrites = false;
        else if (args[i] == "--page-buffers" && i + 1 < args.size()) {
            const std::string n = args[++i];
            if (n.empty() || n.size() > 7 || !std::all_of(n.begin(), n.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                return Usage();
            pageBuffers = std::stoi(n);
        }
        else if (args[i] == "--schema-dir" && i + 1 < args.size()) schemaDir = args[++i];
        else if (file.empty() && args[i].rfind("--", 0) != 0) file = args[i];
        else return Usage();
    }
    if (file.empty()) return Usage();
    bool local = file.find(':') == std::string::npos || file.find(':') < 2 || file[0] == '/';
    if (!local && replace) {
        // A server's files are the server's: this tool neither sees nor deletes them.
        std::cerr << "mvdb: --replace works on local files only; drop " << file
                  << " on its server first (or give a new path)\n";
        return 2;
    }
    if (local && fs::exists(file)) {
        if (!replace) {
            std::cerr << "mvdb: " << file << " exists (use --replace)\n";
            return 1;
        }
        fs::remove(file);
    }
    auto files = SchemaFiles(schemaDir, legacy);
    TConnectionParams p = ParamsFor(file, user);
    // What the engine made of a database it could not finish (an empty file, when it ran out of
    // memory) is removed like a half-built one; a file that was there is not this run's.
    const bool existia = local && fs::exists(file);
    try {
        Connection::CreateDatabase(p, 8192, forcedWrites, pageBuffers);
    } catch (const std::exception& e) {
        std::error_code erro;
        if (local && !existia) fs::remove(file, erro);
        throw std::runtime_error("não foi possível criar o banco de dados " + file + ": " + e.what());
    }
    try {
        Connection c(p);
        for (const auto& f : files) RunScript(c, f);
        c.Close();
    } catch (...) {
        // A half-built database must not pass for a good one.
        if (local) fs::remove(file);
        throw;
    }
    std::cout << "created " << file << (legacy ? " (legacy)" : "") << " from " << files.size() << " schema files\n";
    return 0;
}

int Info(const std::string& database, const std::string& user) {
    Connection c(ParamsFor(database, user));
    plat::db::Query q(c);
    q.SetSQL("SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS "
             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    std::vector<std::string> tables;
    for (q.Open(); !q.Eof(); q.Next()) tables.push_back(q.FieldByName("NAME").AsString());
    q.Close();
    std::cout << "database " << database << "\n";
    long long total = 0;
    for (const auto& t : tables) {
        plat::db::Query count(c);
        // Names come from the catalogue, and dialect 1 has no delimited identifiers: a name
        // that is not a plain identifier is listed without a count.
        bool plain = std::all_of(t.begin(), t.end(), [](char ch) {
            return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$';
        });
        if (!plain) {
            std::cout << "  " << plat::Cp1252ToUtf8(t) << " ?\n";
            continue;
        }
        count.SetSQL("SELECT COUNT(*) AS N FROM " + t);
        count.Open();
        long long n = count.FieldByName("N").AsInt64();
        total += n;
        std::cout << "  " << t << " " << n << "\n";
    }
    std::cout << tables.size() << " tables, " << total << " rows\n";
    return 0;
}

int Exec(const std::string& database, const std::string& file, const std::string& user) {
    Connection c(ParamsFor(database, user));
    RunScript(c, file);
    return 0;
}

// An existing database brought up to date with what the schema added since it was made.
int UpgradeCommand(const std::vector<std::string>& args, const std::string& user) {
    std::string database;
    fs::path schemaDir = "db";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--schema-dir" && i + 1 < args.size()) schemaDir = args[++i];
        else if (database.empty() && args[i].rfind("--", 0) != 0) database = args[i];
        else return Usage();
    }
    if (database.empty()) return Usage();
    Connection c(ParamsFor(database, user));
    std::ostringstream out;
    // A wait for another upgrade is told as it starts, not with the rest at the end.
    auto aviso = [](const std::string& texto) { std::cout << plat::Cp1252ToUtf8(texto) << std::endl; };
    mvdb::UpgradeResult feito;
    try {
        feito = mvdb::Upgrade(c, schemaDir, out, aviso);
    } catch (...) {
        // What it did before the failure, then (on the error stream) why it stopped.
        std::cout << plat::Cp1252ToUtf8(out.str()) << std::flush;
        throw;
    }
    c.Close();
    std::cout << plat::Cp1252ToUtf8(out.str());
    // Something the schema needs was left undone (its last line says what): not a success.
    return feito.undone.empty() ? 0 : 1;
}

// Maintenance a shop can schedule: the indexes' statistics measured again, so that the optimizer
// sees the tables as they have grown.
int Statistics(const std::string& database, const std::vector<std::string>& tables, const std::string& user) {
    Connection c(ParamsFor(database, user));
    plat::db::IndexStatisticsRefusals recusas;
    const int n = plat::db::RefreshIndexStatistics(c, tables, &recusas);
    std::cout << "statistics: " << n << " indexes measured in " << database << "\n";
    if (recusas.count == 0) return 0;
    std::cerr << "statistics: " << recusas.count << " indexes not measured (" << recusas.reason
              << "): " << plat::db::kIndexStatisticsAdvice << "\n";
    // Some measured is maintenance done in part; none measured is maintenance not done.
    return n == 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string user = "SYSDBA";
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--user") {
            user = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    if (args.empty()) return Usage();
    std::string cmd = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (cmd == "create") return Create(rest, user);
        if (cmd == "info" && rest.size() == 1) return Info(rest[0], user);
        if (cmd == "upgrade") return UpgradeCommand(rest, user);
        if (cmd == "exec" && rest.size() == 2) return Exec(rest[0], rest[1], user);
        if (cmd == "statistics" && !rest.empty())
            return Statistics(rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()), user);
        return Usage();
    } catch (const std::exception& e) {
        // Messages are Windows-1252 (the server's text included); the terminal reads UTF-8.
        std::cerr << "mvdb: " << plat::Cp1252ToUtf8(e.what()) << "\n";
        return 1;
    }
}

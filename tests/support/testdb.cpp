/*
 * Gives each test a private Firebird file: the constructor finds a built template, copies it to an
 * unused path in the temporary folder and opens one connection that is held until release. Params
 * and Connect then give further attachments to the same file. Destruction and move assignment both
 * pass through Release, which drops the held connection before it removes the file.
 */
#include "support/testdb.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace mvtest {

namespace {

fs::path TemplatePath(const std::string& name) {
    // The environment names the build when a runner sets it; otherwise the build this helper
    // was compiled in.
    const char* bin = std::getenv("MV_BINARY_DIR");
    // An empty MV_BINARY_DIR counts as unset.
    if (!bin || !*bin) bin = MV_DEFAULT_BINARY_DIR;
    fs::path p = fs::path(bin) / "db" / name;
    if (!fs::exists(p)) throw std::runtime_error(p.string() + " is missing: build the target mv_db_templates");
    return p;
}

std::string UniquePath() {
    static std::atomic<unsigned> counter{0};
    fs::path dir = fs::temp_directory_path() / "mvtest";
    fs::create_directories(dir);
    for (;;) {
        // The process id keeps parallel test programs apart, and the counter the databases of one
        // process; a file left by an earlier process with the same id is stepped over.
        fs::path p = dir / ("db-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".fdb");
        if (!fs::exists(p)) return p.string();
    }
}

} // namespace

TestDatabase::TestDatabase() : TestDatabase("template.fdb") {}

TestDatabase::TestDatabase(const std::string& templateName) {
    fs::path from = TemplatePath(templateName);
    path_ = UniquePath();
    fs::copy_file(from, path_, fs::copy_options::overwrite_existing);
    mantida_ = Connect();
}

void TestDatabase::ReleaseForOtherProcesses() {
    if (mantida_) {
        mantida_->Close();
        mantida_.reset();
    }
}

void TestDatabase::Release() {
    try {
        ReleaseForOtherProcesses();
    } catch (...) {
        // Closing may throw, but Release runs in the destructor and in a noexcept move, so the
        // connection is dropped and the file removal still goes on.
        mantida_.reset();
    }
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove(path_, ec);
    }
}

TestDatabase TestDatabase::Legacy() { return TestDatabase("template-legacy.fdb"); }

TestDatabase::~TestDatabase() { Release(); }

TestDatabase::TestDatabase(TestDatabase&& other) noexcept
    : path_(std::move(other.path_)), mantida_(std::move(other.mantida_)) {
    // A moved-from string has no guaranteed content; cleared, it keeps the source's destructor
    // from deleting the file now owned here.
    other.path_.clear();
}

TestDatabase& TestDatabase::operator=(TestDatabase&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        mantida_ = std::move(other.mantida_);
        other.path_.clear();
    }
    return *this;
}

plat::db::TConnectionParams TestDatabase::Params() const {
    plat::db::TConnectionParams p;
    p.database = path_;
    p.user = "SYSDBA";
    return p;
}

std::unique_ptr<plat::db::Connection> TestDatabase::Connect() const {
    return std::make_unique<plat::db::Connection>(Params());
}

} // namespace mvtest

#pragma once
// A database of its own for one test: a copy of the template built from db/ (the build's
// db/template.fdb, found through MV_BINARY_DIR), deleted when the object goes.
#include <memory>
#include <string>

#include "platform/db/db.h"

namespace mvtest {

class TestDatabase {
public:
    TestDatabase();  // every column of the schema
    // The template without the columns added after the first release (db/*.added.sql).
    static TestDatabase Legacy();
    ~TestDatabase();
    TestDatabase(TestDatabase&& other) noexcept;
    TestDatabase& operator=(TestDatabase&& other) noexcept;
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Path() const { return path_; }
    // Embedded engine, user SYSDBA, dialect 1, WIN1252.
    plat::db::TConnectionParams Params() const;
    // A new open connection; close or destroy it before the database goes.
    std::unique_ptr<plat::db::Connection> Connect() const;
    // Lets the database go, for a test whose child processes attach to it: the embedded engine of
    // one process holds a database it has open against every other process.
    void ReleaseForOtherProcesses();

private:
    explicit TestDatabase(const std::string& templateName);
    void Release();
    std::string path_;
    // Held from the copy to the end: the engine opens a database when its first attachment comes
    // and closes it (lock, event and monitor files, page cache) when its last one goes, which
    // costs more than most tests; with this one held, the test's own attachments come and go cheaply.
    std::unique_ptr<plat::db::Connection> mantida_;
};

} // namespace mvtest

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

private:
    explicit TestDatabase(const std::string& templateName);
    std::string path_;
};

} // namespace mvtest

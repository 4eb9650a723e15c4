#pragma once
// The data sets the data modules hand out: a row set that can be opened and closed
// (`TDataSet`), one whose rows come from a statement on a connection (`TSimpleDataSet`), and the
// link a grid or a lookup binds to (`TDataSource`). No Qt here; views bind to the row set.
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/rowset.h"

namespace plat::db {

class Connection;
class Param;
class Query;

class TDataSet : public plat::RowSet {
public:
    TDataSet() = default;
    virtual ~TDataSet() = default;

    // An in-memory set is open once opened; a set with a statement reads it again.
    virtual void Open() { active_ = true; }
    // Drops the rows and fields.
    virtual void Close();
    bool Active() const { return active_; }

protected:
    bool active_ = false;
};

// The whole result of its statement kept in memory: Open reads every row and releases the
// cursor, so the list stays readable while the connection's transaction moves on. The statement
// runs in the connection's newest active transaction, like any query on it.
class TSimpleDataSet : public TDataSet {
public:
    explicit TSimpleDataSet(Connection& connection);
    ~TSimpleDataSet() override;

    Connection& GetConnection() const { return *connection_; }
    // Closes the set and forgets the parameters.
    void SetCommandText(const std::string& sql);
    const std::string& CommandText() const;
    // Parameters by name, kept across Open, Close and Refresh.
    Param& ParamByName(std::string_view name);
    Param* FindParam(std::string_view name);
    // The inner query (for what the set itself does not offer).
    Query& DataSet() { return *query_; }

    // Reads the statement's rows; a set without statement raises. Fields declared before the
    // first read keep their types and only same-named columns fill them; otherwise the
    // statement's columns become the fields (and go again on Close).
    void Open() override;
    void Close() override;
    // Reads the rows again and stays on the same row number where it still exists.
    void Refresh();

private:
    Connection* connection_;
    std::unique_ptr<Query> query_;
    bool queryFields_ = false;  // the fields came from the statement
};

// What a grid or a lookup binds to. It points at a data set it does not own, or it carries the
// set it was given (then the one who holds the source holds both).
class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet) : dataSet_(dataSet) {}
    explicit TDataSource(std::unique_ptr<TDataSet> dataSet)
        : owned_(std::move(dataSet)), dataSet_(owned_.get()) {}
    virtual ~TDataSource() = default;
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    // Points at another set (not owned); a carried set is released.
    void SetDataSet(TDataSet* dataSet);
    bool OwnsDataSet() const { return owned_ != nullptr; }

private:
    std::unique_ptr<TDataSet> owned_;
    TDataSet* dataSet_ = nullptr;
};

} // namespace plat::db

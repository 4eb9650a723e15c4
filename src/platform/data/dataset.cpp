#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/db/db.h"

namespace plat::db {

void TDataSet::Close() {
    Clear();
    active_ = false;
}

TSimpleDataSet::TSimpleDataSet(Connection& connection)
    : connection_(&connection), query_(std::make_unique<Query>(connection)) {}

TSimpleDataSet::~TSimpleDataSet() = default;

void TSimpleDataSet::SetCommandText(const std::string& sql) {
    Close();
    query_->SetSQL(sql);
}

const std::string& TSimpleDataSet::CommandText() const { return query_->SQL(); }

Param& TSimpleDataSet::ParamByName(std::string_view name) { return query_->ParamByName(name); }

Param* TSimpleDataSet::FindParam(std::string_view name) { return query_->FindParam(name); }

void TSimpleDataSet::Open() {
    if (query_->SQL().empty()) throw EDatabaseError("SimpleDataSet: missing SQL statement");
    query_->Close();
    // Fields the caller declared stay (with their types) across reads; fields taken from the
    // statement are taken again, so a new statement brings its own columns.
    if (FieldCount() == 0) queryFields_ = true;
    // A failed read leaves the set closed and empty, never half filled.
    try {
        if (queryFields_) Clear(); else EmptyDataSet();
        LoadFromQuery(*query_);
    } catch (...) {
        Close();
        throw;
    }
    query_->Close();
    active_ = true;
}

void TSimpleDataSet::Close() {
    query_->Close();
    if (queryFields_) {
        TDataSet::Close();
        queryFields_ = false;
    } else {
        EmptyDataSet();
        active_ = false;
    }
}

void TSimpleDataSet::Refresh() {
    const int recNo = RecNo();
    Open();
    if (recNo > 0 && RecordCount() > 0) SetRecNo(std::min(recNo, RecordCount()));
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (owned_ && owned_.get() != dataSet) owned_.reset();
    dataSet_ = dataSet;
}

} // namespace plat::db

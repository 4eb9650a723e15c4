#pragma once
// What the parameter records' sources share.
#include <exception>
#include <string>

#include "platform/base/exception.h"
#include "platform/db/db.h"

namespace paramutil {

// A column's integer; zero when it is empty or the installation never had the column.
inline int Inteiro(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// A reading that failed: the caller's sentence and the cause, on lines of their own.
[[noreturn]] inline void Falha(const std::string& frase, const std::exception& causa) {
    throw plat::Exception(frase + "\r" + causa.what());
}

} // namespace paramutil

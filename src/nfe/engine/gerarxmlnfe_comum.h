#pragma once
// The small readers and writers the document build's files share. Not for callers outside
// src/nfe/engine. The item files read through nfeitens' readers (they know the left-out columns
// of the item statement) and take only the writers from here.
#include <string>

#include "nfe/engine/gerarxmlnfe.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace nfecomum {

// Amounts that differ by less than this are equal.
constexpr double kTolerancia = 0.001;

// The column as stored.
inline std::string Campo(plat::db::Query& q, const char* nome) { return q.FieldByName(nome).AsString(); }
// The column trimmed.
inline std::string CampoT(plat::db::Query& q, const char* nome) { return plat::Trim(q.FieldByName(nome).AsString()); }
inline double Numero(plat::db::Query& q, const char* nome) { return q.FieldByName(nome).AsFloat(); }
// Flag columns are text in some databases: an empty or unreadable one counts as 0.
inline int Inteiro(plat::db::Query& q, const char* nome) { return plat::StrToIntDef(CampoT(q, nome), 0); }

inline std::string FD(int n, double v) { return TClassGerarXmlNfe::FormataDecimal(n, v); }
// A child element, kept when zero or blank.
inline void Add(TDocumentoNFe* doc, TNoNFe* pai, const char* tag, const std::string& valor) {
    TClassGerarXmlNfe::AdicionarElemento(doc, pai, tag, valor, true, true);
}

} // namespace nfecomum

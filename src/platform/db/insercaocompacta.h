#pragma once
// Inserts into wide tables. The engine spends on each parameter of a statement several times what
// it spends on a value written in the statement's text, and a register written from a record
// carries mostly empty texts and zeros: those go into the text as literals, the rest stay
// parameters. The row stored is the same.
#include "platform/db/db.h"

namespace plat::db {

// Runs `insercao`, "INSERT INTO table (columns) VALUES (values)" with its parameters set, with
// every value that is a parameter alone holding null, an empty text or a zero number written as a
// literal (NULL, '' or 0). A statement of any other form runs as it is. Answers the rows
// affected; the errors are the statement's own. For values of their column's kind (a text for a
// text column, a number for a number column): a zero parameter also fills a date or BOOLEAN
// column, a zero literal does not.
int ExecInsercaoCompacta(Query& insercao);

// The literal ExecInsercaoCompacta writes for what a parameter holds ("NULL", "''" or "0"), or
// null when the value stays bound (dates keep their own conversions).
const char* LiteralCompacto(const Param& p);

} // namespace plat::db

#pragma once
// The e-mail character rules the registration screens share (the carrier's e-mail and the
// customer contacts' addresses): on a non-empty text, "@" and "." present and not at the edges,
// no blank, no "." right after "@", none of the refused symbols or accented letters, no "..",
// exactly one "@", not ending with "." nor beginning with ".", "_" or "-".
#include <string>

bool RegrasEmailValidas(const std::string& texto);

#pragma once
// Replacement of a marker that keeps the width of a fixed-column text (letters laid out in
// columns): the value is written over the marker instead of in its place.
#include <string>

// Every occurrence of `de` replaced by `por`. With `mantemTamanho` the line keeps its length: a
// shorter value is padded with blanks to the marker's length, a longer one covers as many of the
// characters after the marker as it is longer (never past the end of the text). Without it, the
// plain replacement of SubstituiTexto.
std::string SubstituiTexto(const std::string& texto, const std::string& de, const std::string& por,
                           bool mantemTamanho);

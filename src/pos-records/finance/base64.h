#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) of 8-bit texts.
#include <string>
#include <string_view>

std::string codificaBase64(std::string_view texto);
// The bytes the text stands for, or an empty text when it is not valid Base64.
std::string decodificaBase64(std::string_view texto);

#pragma once
// The three-digit reversed code that keeps settings, serials and passwords out of plain sight
// in the INI files: every character as its three-digit decimal code, the last character first.
// TFuncoesMirvano.CriptografaCodigos/DescriptografaCodigos are these routines; they live here
// so that the settings can decode without depending on the general functions.
#include <string>
#include <string_view>

// The code form of the first n characters of the text. Below 10 characters the text is first
// padded with blanks to at least 11.
std::string CodificaTresDigitos(std::string_view texto, int n);

// The n characters whose codes the text holds; a group that is not a number raises the
// platform's conversion error.
std::string DecodificaTresDigitos(std::string_view codigo, int n);

// Decodes a stored value with n = its length divided by 3, as every reader of the INI files does.
std::string DecodificaValorArmazenado(std::string_view codigo);

#pragma once
// The text forms of numbers in the upload documents, shared by the assembler and the builders.
#include <string>

namespace textospayload {

// Every "," replaced by "." (a text the regional settings wrote with a decimal comma).
std::string PontoDecimal(const std::string& texto);
// The shortest decimal text that reads back as the same number (15 significant digits),
// regional comma, no thousands separator: 150 gives "150", 12.5 gives "12,5".
std::string TextoGeral(double valor);
// The general text written point-decimal: 1234.5 gives "1234.5".
std::string PontoGeral(double valor);
// The mask "0.00" under the regional settings: 1.5 gives "1,50".
std::string TextoFixo(double valor);
// The mask "0.00" written point-decimal: 1.5 gives "1.50".
inline std::string PontoFixo(double valor) { return PontoDecimal(TextoFixo(valor)); }
// A date as "dd/mm/yyyy" followed by " 00:00:00"; the date 0 gives "30/12/1899 00:00:00".
std::string DataMeiaNoite(double data);
// Standard Base64 ("=" padding; line breaks ignored) into bytes; false for any other character
// or a broken length.
bool DecodificaBase64(const std::string& texto, std::string& bytes);
// Between single quotes, each single quote inside doubled.
std::string Aspas(const std::string& texto);

} // namespace textospayload

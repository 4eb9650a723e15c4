#pragma once
// The payment-form table: the one place that names its key and description columns. Every reader
// of FORPGTO takes the names from here.
namespace forpgto {

inline constexpr const char* Tabela = "FORPGTO";
inline constexpr const char* Codigo = "CODFORMA";
inline constexpr const char* Descricao = "DESCFORMA";

} // namespace forpgto

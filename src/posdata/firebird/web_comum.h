#pragma once
// Small helpers of the web-edition data of the module (not part of its surface).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"

namespace plat::db {
class Param;
class Query;
} // namespace plat::db

namespace web {

// Web ids travel as 64 bits; the local columns, shared with other programs, keep the low 32.
inline std::int32_t Id32(std::int64_t id) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(id) & 0xFFFFFFFFu));
}

inline std::string Esquerda(const std::string& texto, std::size_t n) { return texto.substr(0, n); }
inline std::string Direita(const std::string& texto, std::size_t n) {
    return texto.size() <= n ? texto : texto.substr(texto.size() - n);
}
// Characters 3 to 8 of the web product code: the local product code.
inline std::string CodProdWeb(const std::string& codigo) { return codigo.size() > 2 ? codigo.substr(2, 6) : std::string(); }

inline void Mensagem(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Information, texto); }

std::string SoDigitos(const std::string& texto);
// A web version text ("yyyy-mm-dd hh:nn:ss[.zzz]", ISO or "dd/mm/yyyy ...") as a local date-time;
// an empty text is the zero date.
plat::TDateTime Versao(const std::string& texto);
// The form every VERSION column receives: "yyyy-mm-dd hh:nn:ss.zzz".
std::string TextoVersao(plat::TDateTime momento);
// The value as an SQL string literal, inner quotes doubled.
std::string Aspas(const std::string& valor);
// A plain identifier (letter or "_" first, then letters, digits, "_" or "$").
bool Identificador(const std::string& nome);
// Raises "Nome de tabela ou campo inválido: " + name unless it is a plain identifier.
void ExigeIdentificador(const std::string& nome);

// One column of a row written by GravaLinha: its name and how its parameter gets its value.
struct Coluna {
    std::string nome;
    std::function<void(plat::db::Param&)> valor;
};
Coluna Texto(std::string nome, std::string valor);
Coluna Inteiro(std::string nome, std::int64_t valor);
Coluna Real(std::string nome, double valor);
Coluna Momento(std::string nome, plat::TDateTime valor);
Coluna Nulo(std::string nome);

// Updates the row matched by the key columns (existe) or inserts it with the key columns too.
// The statement text depends only on the column names, so the connection's cache keeps it.
void GravaLinha(plat::db::Query& q, const std::string& tabela, const std::vector<Coluna>& colunas,
                const std::vector<Coluna>& chave, bool existe);

} // namespace web

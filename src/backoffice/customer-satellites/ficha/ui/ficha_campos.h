#pragma once
// The controls of the credit record: name, column, kind, step page, caption and stored codes.
#include <string>
#include <vector>

namespace ficha {

enum class Tipo {
    Texto,    // plain or bound edit
    Mascara,  // masked document number (digits stored)
    Data,     // "!99/99/9999;1;_"
    MesAno,   // month/year, six digits MMYYYY stored
    Fone,     // digits stored, shown formatted
    Valor,    // amount shown "#,##0.00"
    Lista,    // drop-down list, code by position
    Escolha,  // choice group, code by position
    Cidade,   // city lookup over the cities of a state field
    Uf,       // state lookup over ESTADOS
    Memo
};

// Step pages: "Cliente", "Referências", "Cônjuge do Cliente", "Dados do Devedor Solidário", the
// joint debtor's "Referências", "Observação".
enum Passo { kCliente = 0, kReferencias, kConjuge, kDevedor, kReferenciasDevedor, kObservacao };

enum Filtro : unsigned { kNenhum = 0, kMaiusculas = 1, kMinusculas = 2, kDigitos = 4, kLetras = 8, kBanco = 16 };

struct TCampo {
    const char* nome;
    const char* coluna;  // empty: no column of its own
    Tipo tipo;
    int passo;
    const char* rotulo;
    int tamanho;  // 0: the column's
    unsigned filtro;
    const char* mascara;  // masks; the state field of a city lookup
    std::vector<const char*> itens;
    std::vector<const char*> codigos;
};

const std::vector<TCampo>& Campos();
const TCampo* Campo(const std::string& nome);
const TCampo* CampoDaColuna(const std::string& coluna);

inline constexpr const char* kMascaraCpf = "!999\\.999\\.999\\-99;0";
inline constexpr const char* kMascaraCnpj = "!99\\.999\\.999\\/9999\\-99;0";
inline constexpr const char* kMascaraData = "!99/99/9999;1;_";
inline constexpr const char* kDataVazia = "  /  /    ";

// The nine phone edits.
const std::vector<const char*>& Telefones();

} // namespace ficha

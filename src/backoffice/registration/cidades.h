#pragma once
// Cities without a window: the SIAFI switch, the postal-code link by name and state, the usage
// probe of a city, the next code, the municipality search's statement (every filter bound) and
// the import of the official municipality list from a workbook.
#include <functional>
#include <string>
#include <vector>

namespace plat::db { class Connection; class Query; }
class TPlanilhaXls;

namespace cidades {

// ParaNFSe of the branch: TipoAmbiente "1" or "2" with Prefeitura "3".
bool FUsaCodigoSiafi(plat::db::Connection& conexao, const std::string& codEmpresa);
// The stored name of a city code ("" when none).
std::string FNomeCidade(plat::db::Connection& conexao, const std::string& codCidade);
// Postal codes of a city name in a state.
bool FCidadeNoCep(plat::db::Connection& conexao, const std::string& cidade, const std::string& uf);
// Renames the postal codes of the old name in that state only.
void PAtualizaCep(plat::db::Connection& conexao, const std::string& antigo, const std::string& novo,
                  const std::string& uf);
// The kinds of register using the city, joined by "," ("cliente(s)", "fornecedor(es)", "filiais",
// "vendedor(es)", "transportadora(s)"); empty when none.
std::string FCidadeLiberada(plat::db::Connection& conexao, const std::string& codCidade);
// Max(CodCidade) + 1 in five digits; "00001" on an empty table.
std::string ProximoCodigo(plat::db::Connection& conexao);
// A state exists in ESTADOS.
bool EstadoCadastrado(plat::db::Connection& conexao, const std::string& uf);
// Another city with this exact name and state (other than `codCidade` when given).
bool CidadeDuplicada(plat::db::Connection& conexao, const std::string& cidade, const std::string& uf,
                     const std::string& codCidade = {});

// The municipality search: prefix filters (trimmed; an empty filter is left out), ordered by name
// and state; the filters are bound, so a quote is an ordinary character.
void PreparaPesquisaMunicipio(plat::db::Query& q, const std::string& codigo, const std::string& cidade,
                              const std::string& estado);

// IBGE's two-digit state codes: 11 "RO" to 53 "DF"; "" for any other.
std::string SiglaIbge(const std::string& codigo);

// The import of the municipality list. The screen hands in its dialogs.
struct TImportacao {
    // Yes/No for a row whose code is neither 2 nor 7 characters.
    std::function<bool(const std::string&)> confirma;
    std::function<void(const std::string&)> status;
    std::function<void(int atual, int maximo)> progresso;
    // The transaction the import uses.
    int idTransacao = 2;
};
enum class TResultadoImportacao { Concluida, CaminhoInvalido, CabecalhoInvalido, Interrompida, Erro };
// Opens the workbook at the path and imports it; messages shown through the message service.
TResultadoImportacao PImportaMunicipios(plat::db::Connection& conexao, const std::string& caminho,
                                        const TImportacao& opcoes);
// The same over a workbook already read.
TResultadoImportacao ImportaPlanilha(plat::db::Connection& conexao, const TPlanilhaXls& planilha,
                                     const TImportacao& opcoes);

} // namespace cidades

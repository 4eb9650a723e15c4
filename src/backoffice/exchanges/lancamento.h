#pragma once
// The rules of the exchange entry screen that need no window: exchange numbers typed without the
// year, the value of a line taken from a document, the balance a deleted line gives back, the
// justification counter, the walk-in customer, the start-up probes, the reading of the origin
// search into row sets, and the product and unit lookups of items without a document.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat { class RowSet; }
namespace plat::db { class Connection; }
struct TConsultaSQL;

namespace lancamentotroca {

// The ids tried for a typed number: the trimmed text itself, then for every year from `ano` down
// to 2000 the year's last two digits followed by the number zero-padded to eight digits.
std::vector<std::string> CandidatosIdTroca(const std::string& digitado, int ano);

// Decimals after the "." of a display mask ("#,##0.000" 3, "#,##0" none); two when the mask is blank.
int DecimaisDaMascara(const std::string& mascara);

// The value of a line taken from an origin document. For a counter sale ("55") whose whole
// balance is taken the value is rounded to cents, or cut to cents when the branch does not work
// with DAV (UTILIZADAV not 1) and PARAPDV.TRUNCARVALORES is "S"; otherwise quantity x unit value.
double ValorLinhaDocumento(const std::string& tipoPedido, double valorUnitario, double quantidade,
                           double qtdeOriginal, bool utilizaDav, bool truncarValores);

// The quantity an origin item has again once its line goes: the loaded exchange's quantity plus
// the balance read, or the balance read, or the current balance plus the line's quantity.
double SaldoDevolvido(double qtdTrocaOrigem, double qtdeOriginal, double quantidadeAtual, double qtdeTroca);

// "Restam N/250 caracteres." for a justification (line breaks are not counted).
int CaracteresJustificativa(const std::string& texto);
std::string TextoContador(const std::string& texto);

// The walk-in customer (PARAFAT.CLIENTEAV) or "00000000", compared zero-padded to eight digits.
bool EhClienteAvulso(const std::string& codigo, const std::string& clienteAvulso);

// One column of a settings table as text, "" when the table, the column or the row is missing.
// Table and column are names the program writes.
std::string ValorParametro(plat::db::Connection& conexao, const std::string& tabela, const std::string& coluna);

// A stock operation fit for exchanges: active, adjusting, not a cost write, no commission,
// DEVVENDA as `devolucao`, stock updated unless the settings keep the stock ("N" then).
// "Não foi possível abrir a rotina de troca." on a database failure.
bool OperacaoValida(plat::db::Connection& conexao, const std::string& codOper, const std::string& devolucao);

// The fields of the headers set (the header statement's columns).
void DefineCamposCabecalho(plat::RowSet& cdsCabec);
// Reads the headers of the origin search into `cdsCabec`.
void AbreCabecalhos(plat::db::Connection& conexao, const TConsultaSQL& consulta, plat::RowSet& cdsCabec);
// The items of the current header of `cdsCabec`, appended to `cdsItens` once per header (the
// fields CABEMPRESA, CABTIPO, CABPEDIDO tie them to it). `cdsItens` gets its fields on the first
// call. False when the header's items were already read.
bool CarregaItensCabecalho(plat::db::Connection& conexao, const TConsultaSQL& consulta, plat::RowSet& cdsCabec,
                           plat::RowSet& cdsItens);
// The fields of the items set (the item statement's columns and the header key).
void DefineCamposItens(plat::RowSet& cdsItens);

// The product as the items without a document need it.
struct TProdutoTroca {
    std::string Codprod;
    std::string Descricao;
    std::string Unidadesaida;
    std::string Tipoprod;
    std::string Controleserie;
    std::string Controlelote;
    std::string Fracionado;
    std::string Codprodbaixa;
    int Grade = 0;
    double Precopromo = 0;
    TDateTime Datainipromo;
    TDateTime Datafimpromo;
};
std::unique_ptr<TProdutoTroca> BuscaProduto(plat::db::Connection& conexao, const std::string& codProd);
// A product that is the head of a kit (KITCAB).
bool ProdutoKit(plat::db::Connection& conexao, const std::string& codProd);
// The product's grid entries: code and "code - description" (GRADE, or the two sub-grids of a
// grade of kind 3).
std::vector<std::pair<std::string, std::string>> GradesProduto(plat::db::Connection& conexao,
                                                               const TProdutoTroca& produto);
// Whether the product takes the quantity: a whole one always; a fractional one unless PARAFAT
// controls fractions and the product (or the one it is written off as) is not fractional.
bool ProdutoFracionado(plat::db::Connection& conexao, const std::string& codProd, double quantidade);
// A fractional quantity of a product that may not be fractioned while PARAFAT controls it
// ("Esse produto não pode ser fracionado." shown): false.
bool ValidaQuantidadeFracionada(plat::db::Connection& conexao, const std::string& codProd, double quantidade);

// A typed date completed (day alone, two-digit years); false for a blank or invalid text.
bool LeData(const std::string& texto, TDateTime& data);
// dd/mm/yyyy.
std::string TextoData(TDateTime data);

} // namespace lancamentotroca

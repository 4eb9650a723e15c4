#pragma once
// The statements of the PAF-ECF mirrors and statutory registers, the stock at the last reduction
// Z and the cash, payment and day checks of the data module. Every value is bound; the few texts
// that choose a variant are arguments.
#include <string>
#include <vector>

#include "posdata/firebird/catalogo.h"

namespace catalogo {

// ---- Mirror tables -------------------------------------------------------------------------
// One mirror table: its name, its key columns in the order of the insert and its value columns.
struct TEspelho {
    const char* Tabela;
    std::vector<std::string> Chave;
    std::vector<std::string> Valores;
};
// The mirror tables by their protected table's name ("ENCERRA", "VENDPDV", "PEDIDOC", "PEDIDOI",
// "DAVTXT", "REDUCOESZ", "DETALHEREDUCOESZ", "DEMAISDOCUMENTOSECF", "SANGRIA", "PDVFISC",
// "ESTOQUEULTIMAREDZ", "ESTOQUEULTIMAREDZ_C", "PRODUTODETALHE").
const TEspelho& Espelho(const std::string& protegida);
const std::vector<std::string>& TabelasProtegidas();
// "DELETE FROM t WHERE k1 = :k1 AND ..."; "INSERT INTO t (k..., v...) VALUES (:k..., :v...)".
std::string SqlExcluiEspelho(const std::string& tabela, const std::vector<std::string>& chave);
std::string SqlInsereEspelho(const std::string& tabela, const std::vector<std::string>& colunas);
// One column of a mirror row by its key.
std::string SqlColunaEspelho(const std::string& tabela, const std::string& coluna,
                             const std::vector<std::string>& chave);
std::string SqlMd5ItemPedido(bool sistemaWeb);  // :PCODEMPRESA :PTIPOPEDIDO :PCODPEDIDO ...
std::string SqlLimpaAnexoX();
std::string SqlInsereAnexoX();                  // :pRegistro
// The count check of a register code ("E01", "E02", "D02", "D03", "P02", third character 1-7);
// "" for any other code.
std::string SqlDivergenciaRegistroPaf(const std::string& registro);
std::string SqlDivergenciasEspelhos();

// ---- Stock at the last reduction Z ---------------------------------------------------------
std::string SqlDataControleEstoque();           // :PCODEMPRESA
std::string SqlExcluiControleEstoque();         // :PCODEMPRESA
std::string SqlInsereControleEstoque();         // :PCODEMPRESA :PNUMSERIE :PDATA :PHORA :PMAQUINA
std::string SqlExcluiEstoqueProduto();          // :PCODEMPRESA :PCODPROD :PCODGRADE
std::string SqlInsereEstoqueProduto();
std::string SqlExisteEstoqueEmpresa();          // :PCODEMPRESA
std::string SqlExcluiEspelhosEstoqueEmpresa();  // :PCODEMPRESA
// Every product and active grade, with its stock of :PCODEMPRESA and whether it is a kit or a
// subdivision base (whose stock is computed one by one).
std::string SqlProdutosEstoqueTodos();
// The products that moved: sold in coupons or outbound notes on :PDATAMOV, in inbound notes from
// :PDATAMOV to :PHOJE, and those without a stock row of :PCODEMPRESA; with the company filter
// on the sales (:PEMPRESAMOV) when filtraEmpresa.
std::string SqlProdutosEstoqueMovimentados(bool filtraEmpresa);
std::string SqlEstoqueProduto();                // :PCODEMPRESA :PCODPROD :PCODGRADE
std::string SqlMd5EstoqueProduto();             // :PCODEMPRESA :PCODPROD :PCODGRADE
std::string SqlMd5EstoqueControle();            // :PCODEMPRESA
std::string SqlPrimeiroControleEstoque();
std::string SqlRegistroE1();                    // :PCODEMPRESA :PNUMSERIECRIPT
std::string SqlRegistrosE2(const std::string& listaProdutos);  // :PCODEMPRESA; codes already quoted
std::string SqlRegistroE3();                    // :PCODEMPRESA
std::string SqlRegistroE9();                    // :PCODEMPRESA

// ---- DAV records ----------------------------------------------------------------------------
std::string SqlDavEmitido();                    // :PCODEMPRESA :PCODDAV
std::string SqlDavTxt();                        // :PCODEMPRESA :PCODDAV
std::string SqlInsereDavTxt();
std::string SqlAtualizaDavTxt();
std::string SqlGravaDavTxt();                   // update or insert
std::string SqlCooDavPedido();                  // :PCOO :PCODEMPRESA :PTIPOPEDIDO :PCODPEDIDO
std::string SqlPedidoEspelhoDav();              // :PCODEMPRESA :PTIPOPEDIDO :PCODPEDIDO
std::string SqlDavPendente();                   // :PCODEMPRESA :PNUMDAV

// ---- Registers R07, J1, J2 ---------------------------------------------------------------
std::string SqlPagamentosEncerra();             // :PCODEMPRESA :PPDV :PCUPOM
std::string SqlGravaR07();
std::string SqlGravaEspelhoR07();
std::string SqlMd5R07();                        // :PCODEMPRESA :PMAQUINA :PCOO :PTIPOPAGAMENTO
std::string SqlRegistrosJ1();                   // :PCODEMPRESA :PDATAINI :PDATAFIM
std::string SqlRegistrosJ2();

// ---- Cash, fiscal lookups, day checks -------------------------------------------------------
struct TOpcoesCaixa {
    bool Eletronico = false;         // NFC-e, CF-e SAT, MF-e or NFS-e
    bool NFCeOuNFSe = false;         // the electronic document is NFC-e or NFS-e
    bool PorOperador = false;        // cash closed per operator and shift
    bool Checkout = false;           // the checkout identifier is in use
    bool Liquidacoes = false;        // the day's cash-book postings count
};
std::string SqlValorCaixa(const TOpcoesCaixa& opcoes);
std::string SqlTotalIcmsCupom();
std::string SqlMovimentoTanques();
std::string SqlQuantidadeVendidaProduto();
std::string SqlDataMovimentoEcf();
std::string SqlEcfUtilizado();
std::string SqlTipoProduto();
std::string SqlExisteDemaisDocumento();
std::string SqlTotalIssPedido();
std::string SqlTotalizadorParcial();
std::string SqlRegistroE2Produto();
std::string SqlExcluiProdutoDetalhe();
std::string SqlGravaProdutoDetalhe();
std::string SqlEspelhoPedido();
std::string SqlInsereLiquidacaoEcf();
std::string SqlCuponsNaoSincronizados();
std::string SqlNotasNaoSincronizadas();
std::string SqlCreditoCupom();
std::string SqlGravaValeCompras();
std::string SqlContaValeCompras();
std::string SqlEmissorConvenio();
std::string SqlClienteAVista();
std::string SqlObrigaCampo(bool ordemServico);
std::string SqlOperacaoGeraReceber();
std::string SqlCaixasAbertos(bool checkout);
std::string SqlUltimaNFCeSerie();
std::string SqlNumeracaoNFCe();
std::string SqlVendedorPorIdJava();
std::string SqlRemanescenteBico();

// The generic updates: table and columns are plain names the caller checked; the conditions are
// fragments the program writes. Line breaks are carriage returns.
std::string SqlExecutaComValores(const std::string& campo, const std::string& tabela,
                                 const std::vector<std::string>& condicoes);  // :PValor
std::string SqlUpdateTabela(const std::vector<std::string>& campos, const std::string& tabela,
                            const std::vector<std::string>& condicoes);       // :PParam0 ...

std::vector<TInstrucao> CatalogoPaf();

} // namespace catalogo

#pragma once
// The statements of the fiscal day in the till's base: reductions Z and their totalisers, bleeds
// and supplies, other ECF documents, the PAF-ECF file data, Sintegra register 60, the fiscal
// extracts, outbound invoices, the totals by payment means and the PAF-ECF digest reads. Every
// value is bound; the few texts that choose a variant are arguments.
#include <string>
#include <vector>

#include "posdata/firebird/catalogo.h"

namespace catalogo {

// ---- Reductions Z, bleeds and daily checks -------------------------------------------------
std::string SqlGravaReducaoZC();
std::string SqlCupomLimiteDia(bool Primeiro);
std::string SqlGravaReducaoZI();
std::string SqlExisteReducaoZ();
std::string SqlProximoCodigoSangria();
// The optional columns of a bleed: the NFC-e series, the fuel control, the checkout id.
std::string SqlGravaSangria(bool SerieNFCe, bool Controle, bool IdCaixa);
std::string SqlAliquotasRelGerencial();
std::string SqlDiasMovimento();

// ---- Reduction records and other documents -------------------------------------------------
std::string SqlBuscaReducaoZ();
std::string SqlContaReducoesZ();
std::string SqlGravaReducoesZ();
std::string SqlGravaDetalheReducoesZ();
std::string SqlGravaDemaisDocumentos();

// ---- PAF-ECF file data and ECFs in use -----------------------------------------------------
std::string SqlPdvFiscAnexoVI(bool PorMaquina);
std::string SqlRegistrosR02();
std::string SqlRegistrosR03();
std::string SqlRegistrosR04();
std::string SqlRegistrosR05();
std::string SqlRegistrosR06();
std::string SqlRegistrosR07();
std::string SqlEcfsUtilizados();
std::string SqlMd5EspelhoPdvFisc();

// ---- Reduction lookups, digests, software house, ECFGERAL ----------------------------------
std::string SqlBuscaCrz();
std::string SqlDataReducaoCrz();
std::string SqlOutrosPdvs();
std::string SqlPdvEmUso();
std::string SqlDataUltimoMovimento();
std::string SqlMd5Pedido();
std::string SqlMd5DavTxt();
std::string SqlMd5Estoque();
std::string SqlMd5Produto();
std::string SqlMd5ReducaoZ();
std::string SqlMd5DetalheReducaoZ();
std::string SqlMd5Cupom();
std::string SqlMd5ItemCupom();
std::string SqlMd5DemaisDocumentos();
std::string SqlMd5Sangria();
std::string SqlSoftwareHouse();
std::string SqlExisteEcfGeral();
std::string SqlAtualizaEcfGeral();
std::string SqlInsereEcfGeral();

// ---- Sintegra register 60 and the statutory product list -----------------------------------
// One register table ("60A" ... "60R"): the count of a key (values quoted by the caller's
// parameters here: bound), the update and the insert.
std::string SqlExisteSintegra60(const std::string& Registro);
std::string SqlAtualizaSintegra60(const std::string& Registro);
std::string SqlInsereSintegra60(const std::string& Registro);
std::string SqlProdutosTributacao(bool Completa);

// ---- Fiscal extracts -----------------------------------------------------------------------
std::string SqlListaUnidades();
std::string SqlProdutosVendidosPeriodo();
std::string SqlResumoNotasSerieD();
std::string SqlNotasSaidaPeriodo();
std::string SqlItensNotaSaida();
std::string SqlResumoIcmsNotaSaida();
std::string SqlEcfsComMovimento();
std::string SqlReducoesZData();
std::string SqlItensVendidosEcfData();
std::string SqlTotalizadoresReducaoZData();
std::string SqlCuponsData();
std::string SqlTotalDebitosIcms();
std::string SqlItensCupom();
std::string SqlResumoIcmsEcf();
std::string SqlTotaisItensEcf();
std::string SqlTotalVendasDia();
std::string SqlItensVendidosPeriodo();

// ---- Outbound invoices ---------------------------------------------------------------------
std::string SqlContaNotaSaida();
std::string SqlInsereNotaSaida();
std::string SqlAtualizaNotaSaida();
std::string SqlExcluiItensNotaSaida();
std::string SqlInsereItemNotaSaida();
std::string SqlBuscaNotaSaida();
std::string SqlBuscaItensNotaSaida();
std::string SqlExcluiNotaSaida();
std::string SqlListaTransportadoras();
std::string SqlListaTiposOperacao();

// ---- Totals by payment means ---------------------------------------------------------------
std::string SqlMeiosPagamentoDetalhe();
std::string SqlMeiosPagamentoDia();
std::string SqlMeiosPagamentoPeriodo();
std::string SqlSuprimentosPeriodoEmpresas();

std::vector<TInstrucao> CatalogoFiscalDay();

} // namespace catalogo

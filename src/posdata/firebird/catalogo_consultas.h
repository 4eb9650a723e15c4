#pragma once
// The statements of the point-of-sale lookups: products and their tax attributes, scale barcodes
// and grades, kits, stock, customers, people, cards, search lists and the small registers.
// Every value is bound; company codes too. Variants chosen by settings take them as arguments.
#include <string>
#include <vector>

#include "posdata/firebird/catalogo.h"

namespace catalogo {

// ---- Products ------------------------------------------------------------------------------
// The base product read (no WHERE): product columns with the tax columns of the fiscal
// classification, the CST, the product detail and the branch's ICMS row (:PEMPRESAPDV); prices
// of PrecoFilial of :PEMPRESAPDV when precoPorFilial. With unidadeCodBarra the sale unit is the
// one of the PRODUNID row the statement joins.
std::string SqlProdutoBase(bool utilizaDavJava, bool precoPorFilial, bool unidadeCodBarra = false);
// The company-prefix clause of the product searches by codempresaprod ("S" or "E", else empty),
// bound to :PPREFIXOEMPRESA.
std::string FiltroEmpresaProduto(const std::string& codEmpresaProd);
std::string SqlProdutoPorCodigo(bool davJava, bool precoFilial, const std::string& empProd);      // :PCodProd
std::string SqlProdutoPorReferencia(bool davJava, bool precoFilial, const std::string& empProd);  // :PREFERENCIA
std::string SqlProdutoPorRefFabricante(bool davJava, bool precoFilial, const std::string& empProd);  // :PREFFABRICANTE
std::string SqlProdutoPorCodBarraGrade(bool davJava, bool precoFilial, const std::string& empProd);  // :PCODBARRA
std::string SqlProdutoPorCodBarraUnidade(bool davJava, bool precoFilial, bool unidadePorFilial,
                                         const std::string& empProd);  // :RefUnidade [:PEMPRESAUNIDADE]
std::string SqlProdutoGrade(bool davJava, bool precoFilial);  // :PCodProd, :pcodgrade
std::string SqlCodBarraGrade();                                // :pcodbarra
std::string SqlProdutoPorSerie(const std::string& empProd);    // :PCodEmpresa, :PNumSerie
std::string SqlAliqFcpPorUf();                                 // :PCODPROD, :PUF
std::string SqlEstadoFilial();                                 // :PCodEmpresa
std::string SqlPisConfRetidoClasFisc();                        // :PCodClasFis

// ---- Neighbour helpers ---------------------------------------------------------------------
std::string SqlProdutoPorReferenciaTeste(bool referencia);     // :PREFERENCIA
std::string SqlRelacionaRefAnt();                              // :PREFERENCIAANTIGA
std::string SqlIsentoOutrasCst();                              // :PCST
std::string SqlProdutoAnp();                                   // :PCODPRODANP

// ---- Grades --------------------------------------------------------------------------------
std::string SqlGrade();                                        // :PCodGrade
std::string SqlSubGrades();                                    // :PCodSubGrade1, :PCodSubGrade2
// Grade price and barcode; mode 3 = sub-grades. :PCodProd, :PCodGrade, :PCodEmpresa
std::string SqlDadosGrade(bool modoSubGrade, bool precoPorFilial);
std::string SqlDescricaoGrade();                               // :PcodProd, :PcodGrade
// The grade list of a product; :pcodprod [:PCodEmpresa]. With filtroGrade, :PCodGrade too.
std::string SqlGradesProduto(int tipoGrade, bool precoPorFilial, bool filtroGrade = false);
std::string SqlUnidadeProduto();                               // :PCodProd

// ---- Checks, kits, stock -------------------------------------------------------------------
std::string SqlVerificaCodigo();                               // :PCODIGO
std::string SqlVerificaCodBarraGrade();                        // :PCODBARRA
std::string SqlVerificaReferencia();                           // :PCODIGO
std::string SqlVerificaRefFabricante();                        // :PCODIGO
std::string SqlKitPadrao();                                    // :PCodKit
std::string SqlKitCab();                                       // :PCodKit
std::string SqlComponentesKitPadrao();                         // :PCodKit
std::string SqlComponentesKitCab();                            // :PCodKit
std::string SqlComponentesKitPedido(bool orcamento);           // :PCodKit, :PCodOrcped
std::string SqlExisteServico();                                // :CodProd
std::string SqlValidaEstPorGrupo();
std::string SqlGrupoProduto();                                 // :PCodProd
std::string SqlGrupoNaoValidaEst();                            // :PCodGrupo, :PCodSubGrupo
std::string SqlClientePorCpfCnpj();                            // :CPF
std::string SqlComandaReferencia();                            // :PCodEmpresa, :PReferencia
std::string SqlConsultaEstoque(bool porGrade);                 // :PCodEmpresa, :PCodProd [:PCodGrade]
std::string SqlEstoqueComponente();                            // :PCodProd, :PCodEmpresa

// ---- Customers -----------------------------------------------------------------------------
std::string SqlBuscaCliente(bool usaPosto, bool utilizaDavJava);  // :PCODCLIENTE
std::string SqlClienteCupom();                                 // :PCodEmpresa, :PPdv, :PCupom
std::string SqlPrazosClienteNotinhas();                        // :PCODCLI
std::string SqlPrazosCliente(bool utilizaDavJava);
std::string SqlClienteCorrente(bool filtroCtf, bool filtroWeb);   // [:PCODFILIALJAVA]
std::string SqlUsaCtfCliente();                                // :PCodCliente
std::string SqlConveniado(bool usaSistemaWeb, bool utilizaDavJava);  // :pcodigo, :PCodEmpresa
std::string SqlInsereClienteRapido(bool fones);
std::string SqlAlteraClienteRapido(bool fones);
std::string SqlGravaEnderecoNfeCliente();
std::string SqlNumeroClientes();                               // :PCodEmpresa
std::string SqlAtualizaNumeroClientes();                       // :PNumero, :PCodEmpresa
std::string SqlCriaNumeroClientes();                           // :PCodEmpresa, :PNumero
std::string SqlExisteCodigoCliente();                          // :PCodCliente
std::string SqlClienteCadastrado();                            // :PCgcCpf
std::string SqlChequesDevolvidos();                            // :PCodEmpresa, :PCgcCpf
std::string SqlAtualizaEstParamEcf();                          // :PCodEmpresa
std::string SqlDebitosCliente(bool todasFiliais);              // :PCgcCpf [:PCodEmpresa], :PData
std::string SqlCidadesEstado();                                // :PEstado

// ---- People and terms ----------------------------------------------------------------------
std::string SqlVendedor(bool utilizaDavJava, bool porEmpresa);  // :PCODVENDEDOR [:PCodEmpresa]
std::string SqlOperador();                                     // :PCodOper
std::string SqlUsuario();                                      // :PUsuario
std::string SqlPrazo();                                        // :PCodPrazo
std::string SqlVendedoresEmpresa(bool utilizaDavJava);         // :PCodEmpresa

// ---- Cards ---------------------------------------------------------------------------------
// :PCODEMPRESA and :PCONVJAVA/:PPLANOJAVA or :PCODIGO; bandeiras: the " And Bandeira in (...)"
// tail or empty.
std::string SqlCartCon(bool utilizaDavJava, bool porIdWeb, const std::string& bandeiras);
std::string SqlConvenioPossuiBandeira();                       // :PCONVJAVA, :PPLANOJAVA
std::string SqlIdentificadorTef();

// ---- Operation types, coupons, reports, searches -------------------------------------------
std::string SqlTipoOperacao();                                 // :PCODOPER
std::string SqlExisteCupom();                                  // :PCodEmpresa, :PPdv, :PCupom
std::string SqlRelatorioGerencial(int tipoRelGerencial, bool usaPosto);  // :PCodEmpresa, :PData, :PMaquina
std::string SqlCamposPesquisa();                               // :PTabela
std::string SqlContEstoqueLocal();
std::string SqlLocalizaProdutoPorEmpresa();
std::string SqlOrcamentosDav(bool impOrcFechado, bool porCliente);   // :PDATAINI, :PDATAFIM, :PCODEMPRESA [:PCODCLIENTE]
// feed: 0 none, 1 the INI feed code (:PCODIGOFEEDECF), 2 other than CodigoFeed1 (:PCODIGOFEED)
std::string SqlOrcamentosOrcCabe(int feed, bool porCliente);
std::string SqlPrecosOperadora();   // :PREFERENCIA, :PTABELA, :PCODSERV, :PTIPOPRECO, :PINICIOVIGENCIA
std::string SqlFotoProduto();                                  // :PCodProd
std::string SqlCartoesConvenio(int tef, int tipoTef, const std::string& bandeiras, bool filtroWeb);

// ---- Screen services and small queries -----------------------------------------------------
std::string SqlFiliais();
std::string SqlCarteirasDigitais();                            // :PCodEmpresa
std::string SqlParamPdv();                                     // :PCodEmpresa
std::string SqlImagemFundo();
std::string SqlDadosEmpresa(bool usaSistemaWeb);               // :PCodEmpresa
std::string SqlGruposProdutos(int quantidade);                 // :PGRUPO1 .. :PGRUPOn
std::string SqlClientePorCpf();                                // :PCgcCpf
std::string SqlPretercPorCpf();                                // :PCGCCPF
std::string SqlExisteMovimentoEncerra();
std::string SqlExisteIntegracaoPendente();
std::string SqlExistePrecoOperadora();                         // :PReferencia
std::string SqlAberturaCaixa(bool porCheckout);                // :PUsuario, :PCodEmpresa, :PData [:PIdCaixa]

// ---- Small registers -----------------------------------------------------------------------
std::string SqlTiposMidia();
std::string SqlTipoMidia();                                    // :PCodigoMidia
std::string SqlConfLeitor();                                   // :PCodBanco
std::string SqlInsereConfLeitor();
std::string SqlAlteraConfLeitor();
std::string SqlServicosCDL();
std::string SqlFilial(bool usaSistemaWeb);                     // :PCodEmpresa
std::string SqlCadastroFiliais();                              // :PCodEmpresa
std::string SqlExistemFormasPagtoEcf();
std::string SqlFormasPagtoEcf();
std::string SqlPrecoFilial(bool precoPorFilial);               // :CODPROD [:CODEMPRESA]
std::string SqlContaProdutosAtivos();
std::string SqlPrecosOperadoraPromocao();                      // :PReferencia, :PTabela, :PCodPromo
std::string SqlVendedorOutraFilial(bool utilizaDavJava);       // :PCodVendedor
std::string SqlIndicadorPisCofinsRetido();                     // :PCodClasFis

// Every statement above in each of its variants.
std::vector<TInstrucao> CatalogoConsultas();

} // namespace catalogo

#pragma once
// The operations of the point-of-sale data interface, in the order of its virtual table: one
// line each with the result, the name, the parameters and the kind of the default body.
//   ZERO      returns 0, false or an empty text by the result type
//   NULO      returns nothing (nullptr) for an owned object
//   TRUE      returns true
//   NADA      does nothing
//   ABSTRATO  raises the abstract-call error ("Abstract Error")
//   PROPRIO   a body of its own, written by hand
// Types of other areas are their owners' classes, forward-declared in dmpdvfisc.h. TRegistro
// stands for the record argument of an operation that the second half of the module fills in;
// that half puts its own record type in the line.
#define MV_DMPDVFISC_OPERACOES(X) \
    X(plat::db::Connection*, GetConexaoLocal, (), ZERO) \
    X(plat::db::Connection*, GetConexaoServidor, (), ZERO) \
    X(std::unique_ptr<TColProdutos>, CarregaItensCupom, (), PROPRIO) \
    X(std::unique_ptr<TColProdutos>, CarregaItensPedido, (), PROPRIO) \
    X(void, MarcaPedidoEmUso, (const std::string& Arg1, const std::string& Arg2, const std::string& Arg3, const std::string& Arg4, const std::string& Arg5), NADA) \
    X(plat::db::Connection*, GetConexao, (), ZERO) \
    X(void, AlternaParaBaseServidor, (), NADA) \
    X(double, ConsultaEstoque, (classProduto::TProduto* Produto, bool PorGrade), ZERO) \
    X(bool, BuscaFotoProduto, (TImage* imagem, const std::string& codProd), ZERO) \
    X(std::unique_ptr<TColRelGerencData>, BuscaRelatorioGerencialData, (const std::string& Data), NULO) \
    X(std::unique_ptr<TColRelGerencAliquota>, BuscaAliquotasRelGerencial, (const std::string& Data), NULO) \
    X(std::string, BuscaClienteCupom, (const std::string& cupom), ZERO) \
    X(std::string, BuscaClienteNota, (const std::string& Arg1), ZERO) \
    X(std::unique_ptr<TPedido>, BuscaPedidoImportado, (), NULO) \
    X(std::unique_ptr<TColCartoes>, BuscaCartoesCupom, (const std::string& Cupom, bool PorPdv, const std::string& SerieNFCe, bool PorDocumento), NULO) \
    X(std::unique_ptr<TOperador>, BuscaOperador, (const std::string& codigo), NULO) \
    X(std::unique_ptr<TCartao>, BuscaBandeira, (const std::string& Codigo), NULO) \
    X(std::unique_ptr<TCartao>, BuscaConvenios, (const std::string& Codigo, const std::string& ConvJava, const std::string& PlanoJava), NULO) \
    X(bool, ConvenioPossuiBandeira, (const std::string& ConvJava, const std::string& PlanoJava), ZERO) \
    X(void, CarregaParametros, (TParamsEcf& Params), NADA) \
    X(std::unique_ptr<classProduto::TProduto>, BuscaProduto, (const std::string& Codigo, bool MostraMensagem, bool AceitaInativo, bool CodigoImportado, bool PriorizaCodigo, const std::string& Descricao), NULO) \
    X(std::string, VerificaProduto, (const std::string& Codigo), ZERO) \
    X(std::unique_ptr<ClassCliente::TCliente>, BuscaCliente, (const std::string& codigo), NULO) \
    X(std::unique_ptr<classVendedor::TVendedor>, BuscaVendedor, (const std::string& codigo), NULO) \
    X(std::unique_ptr<TCondPag>, BuscaPrazo, (const std::string& codigo), NULO) \
    X(std::unique_ptr<TConvenio>, BuscaConveniado, (const std::string& codigo), NULO) \
    X(std::unique_ptr<TUsuario>, BuscaUsuario, (const std::string& usuario), NULO) \
    X(bool, VerificaEmissorConvenio, (const std::string& Codigo), ZERO) \
    X(void, BuscaBanco, (const std::string& CodBanco, std::pair<std::string, std::string>& Banco), NADA) \
    X(std::unique_ptr<TTipoOperacao>, BuscaTipoOperacao, (const std::string& CodOper), NULO) \
    X(bool, GravaItemVenda, (), ZERO) \
    X(void, PAtualizaVendPDV, (const std::string& Acao, int Indice), NADA) \
    X(int, BuscaEncerramentoCupom, (const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom), ZERO) \
    X(void, ConfirmaImpressaoItem, (int Indice), PROPRIO) \
    X(void, GravaMvGeral, (int Indice), NADA) \
    X(void, EstornaMvGeralProduto, (classProduto::TProduto* produto, bool origemAlternativa, int opcaoSerie), NADA) \
    X(void, IniciaTransacao, (int IdTransacao), NADA) \
    X(void, ConfirmaTransacao, (int IdTransacao), NADA) \
    X(void, CancelaTransacao, (int IdTransacao), NADA) \
    X(bool, GravaFinalizacaoCupom, (), TRUE) \
    X(bool, GravaTrocaImpressa, (), TRUE) \
    X(void, CancelaMovimentosCupom, (bool cancelaDocumento, TAuditoria* auditoria), NADA) \
    X(void, LimpaPedidoNota, (bool Arg1), NADA) \
    X(void, AtualizaPermiteContingencia, (int Arg1), NADA) \
    X(std::string, VerificaNFCeDenegada, (const std::string& Arg1), ZERO) \
    X(void, GravaMovimentoAgente, (), NADA) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaPrazosCliente, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsPesquisaProdutoOpcoes, (const std::string& descricao, int campoPesquisa, int filtroEstoque), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsPesquisaProduto, (const std::string& descricao), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsPesquisaCliente, (const std::string& coluna, const std::string& nome), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsSubstPlacaEletronicaFiltro, (const std::string& Campo, const std::string& Valor), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsSubstPlacaEletronica, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsSubstPlacaEletronicaBico, (const std::string& CodBomba, const std::string& CodBico), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsGradesProduto, (const std::string& CodProd, int TipoGrade), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsDadosCliente, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsClienteCorrente, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsCartoesConvenio, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsUsuarios, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsListaDaEmpresa, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsListaCatalogo, (), NULO) \
    X(void, ConfiguraLookupPromocoes, (TDBLookupControl* Controle), NADA) \
    X(void, ConfiguraLookupVendedores, (TDBLookupControl* Controle), NADA) \
    X(void, ConfiguraLookupPrazos, (TDBLookupControl* Controle), NADA) \
    X(void, ConfiguraLookupConveniosCliente, (TDBLookupControl* Controle), NADA) \
    X(void, ConfiguraLookupCartoes, (TDBLookupControl* Controle), NADA) \
    X(void, ConfiguraLookupUsuarios, (TDBLookupControl* DBLookupControl), NADA) \
    X(void, ConfiguraLookupFinanceiras, (TDBLookupControl* Controle), NADA) \
    X(void, CarregaCarteirasDigitais, (plat::db::TSimpleDataSet* Destino), NADA) \
    X(void, ConfiguraLookupFiliais, (TDBLookupControl* Controle), NADA) \
    X(void, ConfiguraLookupTiposMidia, (TDBLookupControl* Controle), NADA) \
    X(void, ConfiguraLookupPlacasCliente, (TDBLookupControl* DBLookupControl), NADA) \
    X(bool, ValidaEstoqueProduto, (classProduto::TProduto* Produto), TRUE) \
    X(bool, ValidaEstoqueProdutoLista, (classProduto::TProduto* Produto, TColProdutos* Itens), TRUE) \
    X(bool, VerificaMovimentoUnicoDia, (const std::string& CodEmpresa, const std::string& Maquina, plat::TDateTime DataIni), ZERO) \
    X(bool, VerificaAtrasoCliente, (const std::string& CodCliente), TRUE) \
    X(bool, VerificaLimiteCredito, (const std::string& CodCliente, double Arg2), TRUE) \
    X(std::unique_ptr<ClassCliente::TCliente>, BuscaLimiteCreditoCliente, (const std::string& CodCliente), NULO) \
    X(bool, ConectaBaseRemota, (), TRUE) \
    X(std::string, GeraIdentificadorTEF, (), ZERO) \
    X(std::unique_ptr<TColProdutos>, BuscaItensOrcamento, (const std::string& CodOrc, const std::string& CodEmpresa), NULO) \
    X(std::unique_ptr<TColProdutos>, BuscaItensPedido, (const std::string& CodPedido, const std::string& TipoPedido, const std::string& CodCliente, const std::string& CodEmpresa, bool SerialNoItem, bool RecusaSoServicos, bool OpcaoLotes), NULO) \
    X(std::unique_ptr<TColProdutos>, BuscaItensCupom, (const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom), NULO) \
    X(std::unique_ptr<TColProdutos>, BuscaItensPedidoCupom, (const std::string& CodEmpresa, const std::string& CodPedido, bool DaNota), NULO) \
    X(void, CarregaItensComandas, (const std::string& CodVendas), NADA) \
    X(std::unique_ptr<TColServicosCDL>, BuscaServicosCDL, (bool SomenteMarcados), NULO) \
    X(std::unique_ptr<TOrcamento>, BuscaOrcamento, (const std::string& CodOrc, const std::string& CodEmpresa), NULO) \
    X(std::unique_ptr<TPedido>, BuscaStatusPedido, (const std::string& TipoPedido, const std::string& CodPedido, const std::string& CodEmpresa, bool SemValidacao), NULO) \
    X(bool, ValidaCheque, (TCheque* Cheque), TRUE) \
    X(bool, ExisteCupom, (const std::string& Cupom), ZERO) \
    X(void, Desconecta, (), NADA) \
    X(void, DesconectaServidor, (), NADA) \
    X(void, BuscaConfLeitor, (const std::string& CodBanco, TConfiguracaoLeitor*& Config), NADA) \
    X(void, GravaConfLeitor, (TConfiguracaoLeitor* Config), NADA) \
    X(void, AlteraConfLeitor, (TConfiguracaoLeitor* Config), NADA) \
    X(void, ConfiguraColunasPesquisaProduto, (TDBGrid* Grade), NADA) \
    X(void, ConfiguraColunasPesquisaCliente, (TDBGrid* Grade), NADA) \
    X(void, ConfiguraColunasSubstPlaca, (TDBGrid* Grade), NADA) \
    X(void, CarregaImagemFundo, (TImage* Imagem), NADA) \
    X(bool, VerificaSerieDisponivel, (const std::string& CodProd, const std::string& NumSerie), TRUE) \
    X(void, GravaTransacaoCartao, (TCartao* Cartao, const std::string& Cupom, bool Liquidacao), NADA) \
    X(void, CancelaTransacaoCartao, (const std::string& Cupom, const std::string& Identificacao, const std::string& Pdv), NADA) \
    X(void, GravaCooTransacaoCartao, (TCartao* Cartao), NADA) \
    X(bool, ExisteMovimentoEncerra, (), ZERO) \
    X(bool, ExisteIntegracaoPendente, (), ZERO) \
    X(std::unique_ptr<classFinanciamento::TFinanciamento>, BuscaFinanceira, (const std::string& CodFinanceira), NULO) \
    X(std::unique_ptr<TEmpresa>, BuscaDadosEmpresa, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsPrecosOperadora, (const std::string& referencia, const std::string& tabela, const std::string& codServ, int tipoPreco, plat::TDateTime inicioVigencia), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsPromocoesOperadora, (), NULO) \
    X(bool, ExistePrecoOperadora, (const std::string& Referencia), ZERO) \
    X(bool, ExisteAberturaCaixa, (), TRUE) \
    X(bool, VerificaCaixaAnteriorAberto, (), ZERO) \
    X(void, BuscaGruposProdutos, (TColProdutos* Produtos, std::string& Arg2), PROPRIO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsOrcamentosImportacao, (const std::string& dataInicial, const std::string& dataFinal, const std::string& codCliente, const std::string& codEmpresa), NULO) \
    X(bool, CancelaCupom, (), PROPRIO) \
    X(bool, CancelaNFCe, (const std::string& NumeroDocumento, const std::string& Serie, bool CancelaDocumento, TAuditoria* Auditoria), PROPRIO) \
    X(bool, CancelaCFe, (const std::string& NumeroDocumento, bool CancelaDocumento), PROPRIO) \
    X(bool, CancelaNFSe, (const std::string& NumeroDocumento, const std::string& Serie, bool CancelaDocumento), PROPRIO) \
    X(std::unique_ptr<TColDocuRec>, BuscaDocumentosReceber, (const std::string& CodCliente, const std::string& CodDocto, plat::TDateTime DataIni, plat::TDateTime DataFim, const std::string& EmpresaIni, const std::string& EmpresaFim), NULO) \
    X(void, BuscaClientePorCpf, (const std::string& CgcCpf, std::string& CodCliente), PROPRIO) \
    X(void, VerificaCupomNaoFinalizado, (), NADA) \
    X(void, GravaLiquidacaoReceber, (bool Liquidacao), NADA) \
    X(void, LiquidaDocumentoReceber, (), NADA) \
    X(void, GravaLiquidacaoEcf, (), NADA) \
    X(void, CarregaPagamentosPedidoImportado, (TEncerramento* Encerramento), NADA) \
    X(void, CarregaPagamentosOrcamentoImportado, (TEncerramento* Encerramento), NADA) \
    X(void, BuscaGradesProduto, (TCustomListControl* Arg1, const std::string& CodGrade, classProduto::TProduto* Produto), NADA) \
    X(std::unique_ptr<TColCreditos>, BuscaCreditosDisponiveis, (const std::string& Reservado, const std::string& CodCliente, const std::string& NumValeCompras), NULO) \
    X(std::unique_ptr<TCredito>, BuscaCredito, (const std::string& Arg1), NULO) \
    X(std::unique_ptr<TColLotes>, BuscaLotesProduto, (const std::string& CodEmpresa, const std::string& CodProd), NULO) \
    X(TCredito*, GravaNumeroValeCompras, (TCredito* Credito), ZERO) \
    X(void, GravaClienteRapido, (ClassCliente::TCliente* Cliente), NADA) \
    X(std::unique_ptr<plat::db::TDataSource>, DsCidadesEstado, (const std::string& Estado), NULO) \
    X(void, ConfiguraLookupCidades, (TDBLookupControl* Controle, const std::string& Estado), NADA) \
    X(bool, VerificaClienteCadastrado, (const std::string& CgcCpf, bool Avisa), ZERO) \
    X(void, AtualizaMovimentoAgente, (), NADA) \
    X(void, ListaDavsVendedor, (const std::string& IdDav, const std::string& DataIni, const std::string& DataFim, const std::string& CodCliente, const std::string& CgcCpf, const std::string& CodVendedor, const std::string& CodEmpresa, std::unique_ptr<plat::db::TDataSet>& Destino), NADA) \
    X(bool, ExisteReducaoZ, (const std::string& NumSerie, const std::string& DataReducao), TRUE) \
    X(bool, FGravaDadosReducaoZ, (TDadosReducaoZ* Arg1), ZERO) \
    X(bool, GravaSangria, (TDadosSangria* Arg1), ZERO) \
    X(bool, VerificaCadastroFiliais, (const std::string& CodEmpresa), TRUE) \
    X(void, BuscaTipoMidia, (const std::string& CodMidia, std::string& Codigo), PROPRIO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsPrecosOperadoraPromocao, (const std::string& Referencia, const std::string& Tabela, int CodPromo), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsPedidosImportacao, (const std::string& DataIni, const std::string& DataFim, bool SomaFrete, const std::string& TipoPedido, const std::string& CodEmpresa, const std::string& CodCliente), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsDavsImportacao, (const std::string& IdDav, const std::string& DataIni, const std::string& CodEmpresa, const std::string& CodVendedor, const std::string& CgcCpf, const std::string& CodCliente, const std::string& DataFim), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsPrecosOperadoraVigencia, (const std::string& Referencia, const std::string& Tabela, const std::string& CodServ, int CodPromo, int TipoPreco, plat::TDateTime InicioVigencia), NULO) \
    X(bool, VerificaChequesDevolvidos, (const std::string& CgcCpf), TRUE) \
    X(bool, VerificaDebitosCliente, (const std::string& CgcCpf), TRUE) \
    X(int, ContaProdutosAtivos, (int Reservado), ZERO) \
    X(std::unique_ptr<TColProdutos>, ListaProdutosTributacao, (int Reservado, bool Completa), NULO) \
    X(std::unique_ptr<TFilial>, BuscaFilial, (), NULO) \
    X(bool, GravaSintegra60, (), PROPRIO) \
    X(bool, ExistemFormasPagtoEcf, (), ZERO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsFormasPagtoEcf, (), NULO) \
    X(std::unique_ptr<plat::db::TSimpleDataSet>, ListaFormasPagtoEcf, (), NULO) \
    X(double, BuscaPrecoFilial, (const std::string& Campo, const std::string& CodProd), ZERO) \
    X(bool, VerificaSerialMaisAntigo, (const std::string& CodProd, const std::string& CodEmpresa, const std::string& NumSerie), ZERO) \
    X(bool, VerificaPromocaoPoc, (int CodPromo), ZERO) \
    X(bool, VerificaSegundoProdutoCustoZero, (int CodPromo), ZERO) \
    X(bool, VerificaEstado, (const std::string& Estado), ZERO) \
    X(int, ProximoCodigoSolicitacao, (), ZERO) \
    X(int, CodigoSolicitacaoAtual, (), ZERO) \
    X(bool, VerificaCupomNaoCancelado, (const std::string& Cupom, const std::string& Pdv, const std::string& CodEmpresa), ZERO) \
    X(void, CancelaDadosReceita, (const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom), NADA) \
    X(void, GravaDadosReceita, (const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom, const std::string& CpfPaciente, const std::string& CrmMedico, const std::string& UF, const std::string& NumeroAutorizacao, const std::string& NomePaciente, const std::string& Cancelado, plat::TDateTime DataPrescricao), NADA) \
    X(void, GravaItemReceita, (const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom, const std::string& Item, const std::string& CodProd, const std::string& CodGrade, int QuantidadeAutorizada, int Posologia, double ParcelaMS, double ParcelaPaciente), NADA) \
    X(void, GravaLancamentoContaCaixa, (const std::string& Historico, const std::string& NumDocOrig, const std::string& ContaCx, double Arg4), NADA) \
    X(std::unique_ptr<TColDAVEmitidos>, BuscaDavsEmitidos, (const std::string& DataIni, const std::string& DataFim), NULO) \
    X(int, RetornaTotalDavsCupom, (const std::string& DataIni, const std::string& DataFim), ZERO) \
    X(std::unique_ptr<std::vector<std::string>>, ListaTotaisMeiosPagamento, (plat::TDateTime DataIni, plat::TDateTime DataFim), NULO) \
    X(void, GeraArquivoDavAnexoVI, (plat::TDateTime DataIni, plat::TDateTime DataFim), NADA) \
    X(void, GravaDavTxt, (), NADA) \
    X(void, ImportaCadastros, (const std::string& Arquivo), NADA) \
    X(std::unique_ptr<TColecaoAnexoVI>, BuscaDadosAnexoVI, (int NumeroMaquina, plat::TDateTime DataIni, plat::TDateTime DataFim), NULO) \
    X(bool, GravaReducaoZ, (TDadosReducaoZ* Arg1), TRUE) \
    X(void, GravaDemaisDocumentos, (TDemaisDocumentos* Documento), NADA) \
    X(std::unique_ptr<TColecaoPedidos>, BuscaPedidosPeriodo, (bool IncluiCupons, bool IncluiDavs, plat::TDateTime DataIni, plat::TDateTime DataFim), NULO) \
    X(std::unique_ptr<TRegistrosPAFECF>, GeraRegistrosPafEcf, (TColProdutos* Produtos, const std::string& Maquina, plat::TDateTime DataInicial, plat::TDateTime DataFinal, bool VerificaReducoes), NULO) \
    X(void, BuscaMd5RegistroA2, (int Arg1, std::string& Arg2), PROPRIO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsTransportadoras, (), NULO) \
    X(std::unique_ptr<plat::db::TSimpleDataSet>, ListaTransportadoras, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsTiposOperacao, (), NULO) \
    X(std::unique_ptr<plat::db::TSimpleDataSet>, ListaTiposOperacao, (), NULO) \
    X(void, GravaNotaSaida, (TNotaFiscal* Nota), NADA) \
    X(void, ExcluiNotaSaida, (const std::string& NumNf, const std::string& Serie), NADA) \
    X(std::unique_ptr<TNotaFiscal>, BuscaNotaSaida, (const std::string& NumNf, const std::string& Serie), NULO) \
    X(bool, GravaCreditoCliente, (double Arg1), ZERO) \
    X(std::unique_ptr<plat::db::TDataSource>, DsComandas, (const std::string& CodEmpresa, int Fechamento), NULO) \
    X(std::unique_ptr<TComanda>, BuscaComandaReferencia, (const std::string& Referencia), NULO) \
    X(std::string, BuscaDescricaoGrade, (const std::string& CodProd, const std::string& CodGrade), ZERO) \
    X(void, ReabreComandasCupom, (), NADA) \
    X(void, FechaComandas, (const std::string& CodVendas), NADA) \
    X(bool, VerificaKit, (const std::string& CodKit), ZERO) \
    X(std::unique_ptr<TComponentesKit>, BuscaComponentesKit, (const std::string& CodKit), NULO) \
    X(std::unique_ptr<TComponentesKit>, BuscaComponentesKitPedido, (const std::string& CodKit, const std::string& CodOrcPed), NULO) \
    X(double, CalculaDisponibilidadeKit, (const std::string& CodKit, std::string& CodComponente), ZERO) \
    X(bool, ExisteServico, (const std::string& CodProd), ZERO) \
    X(bool, ValidaEstoquePorGrupo, (const std::string& CodProd), ZERO) \
    X(std::string, BuscaClientePorCpfCnpj, (const std::string& CpfCnpj), ZERO) \
    X(std::string, BuscaCodigoClientePorCpf, (const std::string& Arg1), ZERO) \
    X(std::unique_ptr<TDadosReducaoZ>, BuscaReducaoZ, (const std::string& CodEmpresa, const std::string& Maquina, const std::string& NumSerie), NULO) \
    X(void, AlteraConexao, (plat::db::Connection* Conexao, const std::string& Caminho), NADA) \
    X(int, BuscaTipoDav, (), ZERO) \
    X(std::unique_ptr<plat::db::Query>, ListaUnidades, (), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaProdutosVendidosPeriodo, (const std::string& CodEmpresa, const std::string& DataIni, const std::string& DataFim), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaResumoNotasSerieD, (const std::string& CodEmpresa, const std::string& DataIni, const std::string& DataFim), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaNotasSaidaPeriodo, (const std::string& CodEmpresa, const std::string& DataIni, const std::string& DataFim), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaItensNotaSaida, (const std::string& CodEmpresa, const std::string& Data, const std::string& NumNF), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaResumoIcmsNotaSaida, (const std::string& CodEmpresa, const std::string& Data, const std::string& NumNF), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaEcfsComMovimento, (), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaReducoesZData, (const std::string& CodEmpresa, const std::string& Maquina, const std::string& Data), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaItensVendidosEcfData, (const std::string& CodEmpresa, const std::string& Data, const std::string& Maquina), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaTotalizadoresReducaoZData, (const std::string& CodEmpresa, const std::string& Data, const std::string& Maquina), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaCuponsData, (const std::string& CodEmpresa, const std::string& Data, const std::string& Maquina), NULO) \
    X(std::unique_ptr<plat::db::Query>, BuscaTotalDebitosIcms, (const std::string& CodEmpresa, const std::string& DataIni, const std::string& DataFim), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaItensCupom, (const std::string& CodEmpresa, const std::string& Cupom, const std::string& Data, const std::string& Maquina), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaResumoIcmsEcf, (const std::string& CodEmpresa, const std::string& DataIni, const std::string& DataFim, const std::string& Maquina), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaTotaisItensEcf, (const std::string& CodEmpresa, const std::string& DataIni, const std::string& DataFim, const std::string& Maquina), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaTotalVendasDia, (const std::string& CodEmpresa, const std::string& DataIni, const std::string& DataFim), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaItensVendidosPeriodo, (const std::string& CodEmpresa, const std::string& DataIni, const std::string& DataFim), NULO) \
    X(std::unique_ptr<TColECFUtilizados>, ListaEcfsUtilizados, (const std::string& CodEmpresa), NULO) \
    X(std::unique_ptr<TColBicos>, BuscaTanquesTurno, (), NULO) \
    X(std::unique_ptr<TColAbastecimento>, BuscaAbastecimentosPendentes, (const std::string& CodBico), NULO) \
    X(std::unique_ptr<TColAbastecimento>, BuscaPrecoAbastecimento, (const std::string& Hora, const std::string& CodBico, plat::TDateTime Data), NULO) \
    X(bool, GravaAfericao, (const std::string& Hora, const std::string& CodBico, plat::TDateTime Data), ZERO) \
    X(double, BuscaPrecoPromClienteGrade, (const std::string& CodCliente, const std::string& CodProd), ZERO) \
    X(std::unique_ptr<TColCheques>, BuscaChequesCpfCnpj, (bool SoDevolvidos, const std::string& CpfCnpj), NULO) \
    X(std::unique_ptr<TColCheques>, CarregaChequesDocumento, (const std::string& NumDocOrig, bool SomenteDevolvidos), NULO) \
    X(std::unique_ptr<TColContaCx>, ListaContasCaixaDebito, (), NULO) \
    X(bool, GravaLancamentoDespesa, (const std::string& DataMovimento, const std::string& ContaCx, const std::string& Historico, double Arg4, double VlrChTroco, double VlrDinheiro), ZERO) \
    X(std::string, BuscaTurnoVendedor, (const std::string& CodVendedor, bool SoCodigo), ZERO) \
    X(bool, ExcluiAbastecimentos, (TColAbastecimento* Arg1), ZERO) \
    X(bool, MarcaAbastecimentoEmitido, (classProduto::TProduto* Produto), ZERO) \
    X(bool, VoltaAbastecimentoItemPendente, (const std::string& Cupom, const std::string& Pdv, const std::string& Item, const std::string& Hora), ZERO) \
    X(int, CancelaAbastecimentoNota, (const std::string& Arg1, const std::string& Arg2, int Arg3), ZERO) \
    X(void, VoltaAbastecimentosPendentes, (), NADA) \
    X(std::unique_ptr<std::vector<std::string>>, ListaHistoricosPadrao, (), NULO) \
    X(bool, GravaAbastecimento, (const std::string& Data, const std::string& Hora, const std::string& CodBico, const std::string& Descricao, const std::string& CodProd, const std::string& CodGrade, const std::string& Emitido, const std::string& Reservado, double Litragem, double Arg10, double PrecoUnit, double Desconto), ZERO) \
    X(std::unique_ptr<TColTanque>, BuscaTanques, (const std::string& CodEmpresa), NULO) \
    X(bool, GravaAbastecimentos, (TColAbastecimento* ColAbastecimento), TRUE) \
    X(bool, BuscaEncerranteAnterior, (TAbastecimento* Abastecimento, bool& Salto, double& EncerranteAnterior), ZERO) \
    X(bool, VerificaCartaFreteNaoUsada, (const std::string& CodEmpresa, const std::string& NumDocumento, const std::string& CodCliente), ZERO) \
    X(std::unique_ptr<plat::db::Query>, ListaNomesTransportadoras, (), NULO) \
    X(std::unique_ptr<plat::db::Query>, BuscaContratoCliente, (const std::string& CodCliente), NULO) \
    X(std::unique_ptr<plat::db::Query>, ListaChequesTroco, (), NULO) \
    X(void, GravaCartaFrete, (TCartaFrete* Carta), NADA) \
    X(void, CadastraChequeTroco, (TCheque* Cheque), NADA) \
    X(void, GravaChequeTroco, (), NADA) \
    X(std::unique_ptr<TColBicos>, BuscaEncerrantesDia, (plat::TDateTime Data), NULO) \
    X(std::unique_ptr<TColBicos>, BuscaVolumeBombasDia, (plat::TDateTime Data), NULO) \
    X(std::unique_ptr<TColBicos>, BuscaEncerrantesCupom, (), NULO) \
    X(std::unique_ptr<TColBicos>, BuscaEncerrantesPendentes, (), NULO) \
    X(bool, VerificaOutroPdvEmUso, (), ZERO) \
    X(std::unique_ptr<TColAbastecimento>, ListaAbastecimentosNaoEmitidos, (), NULO) \
    X(std::string, BuscaCodigoBico, (const std::string& Arg1), ZERO) \
    X(std::string, BuscaCrz, (const std::string& DataMovimento), ZERO) \
    X(std::unique_ptr<TAbastecimento>, BuscaAbastecimento, (const std::string& Hora, const std::string& CodBico, plat::TDateTime Data), NULO) \
    X(bool, ExistemAbastecimentosBico, (const std::string& Arg1), ZERO) \
    X(double, BuscaPrecoPromCliente, (const std::string& CodCliente, const std::string& CodProd), ZERO) \
    X(bool, VerificaClientePromocao, (const std::string& CodCliente), ZERO) \
    X(bool, VerificaPromocaoCombustivel, (const std::string& CodCliente, const std::string& CodProd), ZERO) \
    X(bool, VerificaLimitePromocao, (const std::string& CodCliente, const std::string& CodProd, double Quantidade, double Arg4), ZERO) \
    X(std::unique_ptr<TColAbastecimento>, BuscaVolumesNaoVendidos, (), NULO) \
    X(std::string, BuscaStatusBico, (const std::string& CodBico), ZERO) \
    X(std::unique_ptr<TBico>, BuscaBico, (const std::string& CodBico), NULO) \
    X(bool, IncluiDescontinuidadeEncerrante, (TDescontinuidadeEncerrante& Registro), ZERO) \
    X(bool, ExcluiDescontinuidadeEncerrante, (int CodDescontinuidade), ZERO) \
    X(plat::TDateTime, BuscaDataReducaoCrz, (const std::string& Crz), ZERO) \
    X(std::unique_ptr<TColPedidos>, ListaPedidosPendentes, (const std::string& TipoPedido, plat::TDateTime DataPedido), NULO) \
    X(std::string, BuscaMd5Pedido, (const std::string& CodPedido, const std::string& TipoPedido, const std::string& Reservado), ZERO) \
    X(std::string, BuscaMd5DavTxt, (const std::string& CodDav), ZERO) \
    X(plat::TDateTime, BuscaDataUltimoMovimento, (const std::string& CodProd, const std::string& CodGrade), ZERO) \
    X(std::string, BuscaMd5Estoque, (const std::string& CodProd, const std::string& CodGrade, const std::string& Reservado), ZERO) \
    X(std::string, BuscaMd5Produto, (const std::string& CodProd), ZERO) \
    X(std::string, BuscaMd5PdvFisc, (const std::string& Maquina), ZERO) \
    X(std::string, BuscaMd5ReducaoZ, (const std::string& Maquina, const std::string& NumSerie, plat::TDateTime DataMov), ZERO) \
    X(std::string, BuscaMd5DetalheReducaoZ, (const std::string& Maquina, const std::string& NumSerie, const std::string& Sequencia, plat::TDateTime DataMovimento), ZERO) \
    X(std::string, BuscaMd5Cupom, (const std::string& Pdv, const std::string& Cupom), ZERO) \
    X(std::string, BuscaMd5ItemCupom, (const std::string& Pdv, const std::string& Cupom, const std::string& Item, const std::string& CodProd, const std::string& CodGrade), ZERO) \
    X(std::string, BuscaMd5DemaisDocumentos, (const std::string& Maquina, const std::string& NumSerie, const std::string& COO, plat::TDateTime DataMovimento), ZERO) \
    X(std::string, BuscaMd5R7Cupom, (const std::string& Pdv, const std::string& Cupom), ZERO) \
    X(std::string, BuscaMd5Sangria, (const std::string& CodSangria, const std::string& Usuario), ZERO) \
    X(void, BuscaMd5SubstPlacaEletronica, (int Arg1, std::string& Arg2), PROPRIO) \
    X(std::string, BuscaMd5Abastecimento, (const std::string& Hora, const std::string& CodBico, plat::TDateTime Data), ZERO) \
    X(bool, SalvaSubstPlacaEletronica, (int CodSubstituicao, const std::string& MD5), ZERO) \
    X(bool, DeletaSubstPlacaEletronica, (int CodSubstituicao), ZERO) \
    X(bool, SalvaEspelhosAbastecimentos, (), ZERO) \
    X(bool, GravaEcfGeral, (TDadosReducaoZ* Arg1), ZERO) \
    X(plat::TDateTime, CalculaVencimentoQuinzenal, (int Dia, int Dias, plat::TDateTime Data), ZERO) \
    X(plat::TDateTime, CalculaVencimentoMensal, (int Dia, int Dias, plat::TDateTime Data), ZERO) \
    X(plat::TDateTime, CalculaVencimentoSemanal, (int DiaSemana, int Dias, plat::TDateTime Data), ZERO) \
    X(bool, VerificaDavCupomPdv, (const std::string& CodDav), ZERO) \
    X(void, CadastraDavImportado, (buscarDAV* Dav), NADA) \
    X(std::string, BuscaPlanoCartao, (int NumeroParcelas, const std::string& TipoCartao), ZERO) \
    X(void, MontaCupomFiscalImportacao, (const std::string& SCF, ArrayOfcupomFiscal& Cupons), PROPRIO) \
    X(std::string, RetornaCampoEmpresa, (const std::string& Tabela, const std::string& Campo, const std::string& CodEmpresa), ZERO) \
    X(void, BuscaDavClienteCupom, (std::string& CodDav, std::string& CodCliente), NADA) \
    X(void, BuscaDadosSoftwareHouse, (std::string& NumeroSerie, std::string& CnpjUsuario, std::string& CnpjDesenv, std::string& NomeAplicativo, std::string& Md5Paf), NADA) \
    X(bool, ClienteUsaVale, (const std::string& CodCliente), ZERO) \
    X(bool, ListaClientesVale, (TDBLookupControl* Lookup, bool TodosClientes), ZERO) \
    X(double, BuscaLimiteVale, (const std::string& CodCliente), ZERO) \
    X(bool, GravaValeAdiantamento, (const std::string& CodCliente, double Arg2), ZERO) \
    X(bool, GeraReceberVale, (const std::string& CodCliente, const std::string& Observacao, double Arg3, plat::TDateTime DataEmissao), ZERO) \
    X(bool, GravaMoviRec, (const std::string& CodCliente, double Arg2, plat::TDateTime DataMovimento), ZERO) \
    X(bool, VerificaAberturaCaixaDuplicada, (), ZERO) \
    X(bool, VerificaSangriaObrigatoria, (), ZERO) \
    X(bool, ConfereValorCaixa, (double Arg1), ZERO) \
    X(double, BuscaTotalIcmsCupom, (), ZERO) \
    X(double, BuscaTotalIssPedido, (), ZERO) \
    X(std::unique_ptr<TAnexoIX>, BuscaMovimentoTanques, (plat::TDateTime DataInicial, plat::TDateTime DataFinal), NULO) \
    X(double, BuscaQuantidadeVendidaProduto, (const std::string& CodProd), ZERO) \
    X(plat::TDateTime, BuscaDataMovimentoEcf, (), ZERO) \
    X(bool, SalvaEstoqueUltimaReducao, (), ZERO) \
    X(double, BuscaEstoqueUltimaReducao, (const std::string& CodProd, const std::string& CodGrade), ZERO) \
    X(std::string, BuscaMd5EstoqueUltimaReducao, (const std::string& CodProd, const std::string& CodGrade), ZERO) \
    X(void, BuscaMd5EstoqueUltimaReducaoCab, (std::string& Arg1), PROPRIO) \
    X(void, GravaDadosArquivoAnexoX, (const std::vector<std::string>& Strings), NADA) \
    X(bool, SalvaEspelhoCupom, (const std::string& Pdv, const std::string& Cupom, const std::string& MD5, const std::string& MD5R7), ZERO) \
    X(bool, SalvaEspelhoEstoque, (const std::string& CodProd, const std::string& CodGrade, const std::string& MD5), ZERO) \
    X(bool, SalvaEspelhoPedido, (const std::string& TipoPedido, const std::string& CodPedido, const std::string& Reservado, const std::string& MD5), ZERO) \
    X(bool, SalvaEspelhoItemPedido, (const std::string& TipoPedido, const std::string& CodPedido, const std::string& CodProd, const std::string& CodGrade, const std::string& MD5), ZERO) \
    X(bool, SalvaEspelhoDavTxt, (const std::string& CodDav, const std::string& MD5), ZERO) \
    X(bool, SalvaEspelhoDetalheReducaoZ, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, int Sequencia, plat::TDateTime DataMovimento), ZERO) \
    X(bool, SalvaEspelhoReducaoZ, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, plat::TDateTime DataMovimento), ZERO) \
    X(bool, SalvaEspelhoItemCupom, (const std::string& Pdv, const std::string& Cupom, const std::string& Item, const std::string& CodProd, const std::string& CodGrade, const std::string& MD5), ZERO) \
    X(bool, SalvaEspelhoPdvFisc, (const std::string& CodEmpresa, const std::string& Maquina, const std::string& MD5), ZERO) \
    X(bool, SalvaEspelhoDemaisDocumentos, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, plat::TDateTime DataMovimento, int COO), ZERO) \
    X(bool, SalvaEspelhoSangria, (const std::string& CodSangria, const std::string& Usuario, const std::string& MD5), ZERO) \
    X(std::unique_ptr<TDAVEmitidos>, BuscaDavEmitido, (const std::string& CodDav), NULO) \
    X(bool, GravaRegistrosDav, (const buscarDAV& Dav, plat::TDateTime Data), ZERO) \
    X(bool, GravaLogDavImportado, (const buscarDAV& Dav, plat::TDateTime Data), ZERO) \
    X(std::unique_ptr<TColItemDavEmitido>, ListaItensDavEmitidos, (plat::TDateTime DataInicial, plat::TDateTime DataFinal), NULO) \
    X(void, GravaCooDav, (TDAV* Dav, bool RegravaEspelho), NADA) \
    X(bool, ExisteDavTxt, (const std::string& CodDav), ZERO) \
    X(std::string, BuscaMd5ItemPedido, (const std::string& CodPedido, const std::string& TipoPedido, const std::string& Reservado, const std::string& CodProd, const std::string& CodGrade, const std::string& Contrato, const std::string& NumSerie, int Sequencia), ZERO) \
    X(std::unique_ptr<TColProdutos>, CarregaItensCupomTroca, (const std::string& Arg1), NULO) \
    X(void, BuscaClienteEncerra, (const std::string& Arg1, std::string& Arg2), PROPRIO) \
    X(std::string, BuscaClienteNFCe, (const std::string& Arg1, const std::string& Arg2), ZERO) \
    X(std::unique_ptr<TArqEstoque>, GeraDadosArquivoEstoque, (bool VerificaReducoes, TColProdutos* Produtos, plat::TDateTime Data), NULO) \
    X(bool, GravaCooDavTxt, (const std::string& CodDav), ZERO) \
    X(std::unique_ptr<TECFUtilizado>, BuscaEcfUtilizado, (const std::string& Maquina), NULO) \
    X(bool, VerificaProdutoUsoConsumo, (const std::string& CodProd), ZERO) \
    X(bool, GravaPedidoCupomTroca, (ClassCliente::TCliente* Cliente, TColProdutos* ColProdutos, const std::string& Codigo), ZERO) \
    X(bool, VerificaValidadeCadastroCliente, (const std::string& CodCliente), ZERO) \
    X(bool, VerificaPrazoLiberadoCliente, (const std::string& CodPrazo, const std::string& CodCliente, bool& PossuiLista, std::string& Lista), ZERO) \
    X(std::unique_ptr<TRegJurosMulta>, BuscaJurosMulta, (TTituloJuros* Documento), NULO) \
    X(bool, ExistePedidoDerivado, (const std::string& CodPedido), ZERO) \
    X(bool, ExisteProtocoloPromocaoOperadora, (const std::string& Protocolo), ZERO) \
    X(std::string, BuscaVeiculoPlaca, (const std::string& CodCliente, const std::string& Placa), ZERO) \
    X(bool, ClientePossuiPlacas, (const std::string& CodCliente), ZERO) \
    X(bool, SalvaEspelhoCabecalhoPedido, (TDAVEmitidos* Dav, const std::string& MD5), ZERO) \
    X(bool, ExcluiEspelhoItemPedido, (TItemDAVEmitido* Item, const std::string& MD5), ZERO) \
    X(bool, GravaEspelhoReducaoZ, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, plat::TDateTime DataMovimento), ZERO) \
    X(bool, GravaEspelhoDetalheReducaoZ, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, plat::TDateTime DataMovimento, int Sequencia), ZERO) \
    X(bool, GravaEspelhoProdutoDetalhe, (const std::string& Arg1, const std::string& Arg2), ZERO) \
    X(bool, GravaEspelhoMercServ, (const std::string& Arg1, const std::string& Arg2), ZERO) \
    X(bool, GravaEspelhoEncerra, (const std::string& Pdv, const std::string& Cupom, const std::string& MD5), ZERO) \
    X(bool, GravaEspelhoVendPdv, (const std::string& Arg1, const std::string& Arg2, const std::string& Arg3, const std::string& Arg4, const std::string& Arg5, const std::string& Arg6), ZERO) \
    X(bool, GravaEspelhoDemaisDocumentos, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, int COO, plat::TDateTime DataMovimento), ZERO) \
    X(bool, GravaEspelhoEncerraR07, (const std::string& Pdv, const std::string& Cupom, const std::string& MD5R7), ZERO) \
    X(void, ExcluiReserva, (const std::string& Arg1), NADA) \
    X(bool, VerificaQuantidadeItemPedido, (classProduto::TProduto* Arg1, const std::string& Arg2), ZERO) \
    X(bool, VerificaReservaLote, (classProduto::TProduto* Produto, const std::string& CodPedido, const TLote& Lote), ZERO) \
    X(bool, VerificaReservaSerie, (classProduto::TProduto* Produto, const std::string& CodPedido, const std::string& NumSerie), ZERO) \
    X(int, ContaRegistrosSemEspelho, (const std::string& Registro, const std::string& Maquina), ZERO) \
    X(std::string, BuscaTipoTributacaoProduto, (const std::string& CodProd), ZERO) \
    X(bool, ExisteBomba, (const std::string& CodBomba), ZERO) \
    X(bool, ExisteBico, (const std::string& CodBico), ZERO) \
    X(void, SalvaSubstituicaoPlaca, (TRegistroSubst_placa_eletronica* Registro), NADA) \
    X(void, ExcluiSubstituicaoPlaca, (const TChaveSubst_placa_eletronica& Chave), NADA) \
    X(std::unique_ptr<TColSubst_placa_eletronica>, ListaSubstPlacaEletronica, (), NULO) \
    X(std::unique_ptr<TColSubst_placa_eletronica>, ListaSubstPlacaEletronicaBico, (const std::string& CodBomba, const std::string& CodBico), NULO) \
    X(std::unique_ptr<TColSubst_placa_eletronica>, ListaSubstPlacaEletronicaPeriodo, (plat::TDateTime DataIni, plat::TDateTime DataFim), NULO) \
    X(std::unique_ptr<TRegistroSubst_placa_eletronica>, BuscaSubstPlacaEletronica, (const TChaveSubst_placa_eletronica& Chave), NULO) \
    X(double, BuscaEncerranteFinalTurno, (const std::string& CodEmpresa, const std::string& CodTurno, const std::string& CodBico), ZERO) \
    X(std::unique_ptr<TColAbastecimento>, ListaAbastecimentos, (), NULO) \
    X(std::unique_ptr<TE2>, BuscaRegistroE2, (const std::string& CodProd, const std::string& CodGrade, const std::string& CodEmpresa), NULO) \
    X(std::unique_ptr<TAtoCotepe3505>, GeraAtoCotepe3505, (plat::TDateTime DataIni, plat::TDateTime DataFim), NULO) \
    X(std::string, BuscaCodigoPorReferencia, (const std::string& Referencia), ZERO) \
    X(bool, ExisteEspelhoPedido, (const std::string& TipoPedido, const std::string& CodPedido, int Arg3), ZERO) \
    X(bool, ExistemDocumentosDavNaoSincronizados, (const std::string& Arg1, const std::string& Arg2), ZERO) \
    X(void, BuscaCodAliquotaProduto, (classProduto::TProduto& Produto, std::string& Codigo), PROPRIO) \
    X(std::string, BuscaCpfCnpjCliente, (const std::string& CodCliente), ZERO) \
    X(std::unique_ptr<plat::db::TDataSet>, ListaCuponsNaoSincronizados, (), NULO) \
    X(std::unique_ptr<plat::db::TDataSet>, ListaNFCeNaoSincronizadas, (), NULO) \
    X(bool, ExistemCuponsNaoSincronizados, (), ZERO) \
    X(bool, ExistemNFCeNaoSincronizadas, (), ZERO) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaPdvFiscMaquina, (const std::string& Maquina, const std::string& CodEmpresa), NULO) \
    X(void, MarcaCupomSincronizado, (const std::string& Cupom, const std::string& Pdv, const std::string& CodEmpresa), NADA) \
    X(void, MarcaNotaSincronizada, (const std::string& Nota, const std::string& Serie, const std::string& CodEmpresa), NADA) \
    X(void, BuscaImpostosItemNota, (const std::string& CodEmpresa, const std::string& NumNF, const std::string& Serie, const std::string& CodProd, const std::string& CodGrade, std::string& BasePis, std::string& VlrPis, std::string& BaseCofins, std::string& VlrCofins, std::string& VlrBaseIcms, std::string& TotalRateado, std::string& VlrIcms, std::string& Cfop), NADA) \
    X(std::unique_ptr<plat::db::TDataSet>, ListaReducoesZ, (const std::string& CodEmpresa, const std::string& Maquina, const std::string& NumSerie, const std::string& DataInicial), NULO) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaItensReducaoZ, (const std::string& NumSerie, const std::string& DataReducao), NULO) \
    X(plat::TDateTime, BuscaMaiorVersao, (const std::string& Tabela, const std::string& Tipo), ZERO) \
    X(plat::TDateTime, BuscaMaiorVersaoTipoJava, (const std::string& Tabela, const std::string& Tipo), ZERO) \
    X(std::string, BuscaChaveVersaoCargaTrib, (const std::string& CodEmpresa), ZERO) \
    X(int, BuscaUltimoIdJava, (const std::string& Tabela, const std::string& TipoSinc), ZERO) \
    X(plat::TDateTime, BuscaMaiorVersaoTipoSinc, (const std::string& Tabela, const std::string& Tipo), ZERO) \
    X(bool, GravaProduto, (const dadosProdutoJavaSincronizacaoECF& Produto), ZERO) \
    X(bool, GravaTributacaoProduto, (const dadosProdutoServicoJavaSincronizacaoECF& Produto), ZERO) \
    X(bool, GravaServico, (const dadosServicoJavaSincronizacaoECF& Servico), ZERO) \
    X(bool, GravaCliente, (const dadosClienteJavaImportacaoECF& Cliente, bool ClienteAvulso), ZERO) \
    X(bool, GravaCondicaoPagamento, (const dadosCondPagJavaImportacaoECF& CondPag), ZERO) \
    X(bool, GravaVendedor, (const dadosVendedorJavaSincronizacaoECF& Vendedor), ZERO) \
    X(bool, GravaConvenio, (const dadosConvenioJavaImportacaoECF& Convenio, bool TipoConvenio), ZERO) \
    X(bool, GravaAdministradoraCartao, (const dadosAdmCartaoJavaImportacaoECF& Administradora), ZERO) \
    X(std::unique_ptr<TColCreditos>, GravaCreditosPedido, (const arrayDadosCreditoJavaSincronizacaoECF* Creditos), NULO) \
    X(bool, GravaUsuario, (const dadosUsuarioJavaSincronizacaoECF& Usuario), ZERO) \
    X(void, GravaFilial, (const dadosFilialJavaImportacaoECF& Filial), NADA) \
    X(bool, GravaCargaTributaria, (const dadosTabelaIBPTImportacaoECF& Tabela), ZERO) \
    X(bool, GravaClassificacaoFiscal, (const dadosClassificacaoFiscalJavaImportacaoECF& Classificacao), ZERO) \
    X(bool, GravaCST, (const dadosCSTJavaSincronizacaoECF& Cst), ZERO) \
    X(void, GravaCodigoNbs, (const std::string& CodProd, const std::string& CodigoNBS), NADA) \
    X(void, RetornaCodigo, (const std::string& Valor, const std::string& CampoChave, const std::string& Tabela, const std::string& CampoCodigo, std::string& Resultado), NADA) \
    X(void, RetornaCampo, (const std::string& Condicao, const std::string& Tabela, std::string& Resultado, const std::string& Campo), NADA) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaChequesDocumento, (const std::string& NumDocOrig), NULO) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaValoresPedido, (const std::string& CodEmpresa, const std::string& TipoPedido, const std::string& CodPedido), NULO) \
    X(std::unique_ptr<plat::db::TDataSet>, ListaCartoesCupomWeb, (const std::string& Arg1, const std::string& Arg2, int Arg3), NULO) \
    X(std::unique_ptr<plat::db::TDataSet>, ListaCartoesFaturamento, (const std::string& Arg1, const std::string& Arg2, int Arg3), NULO) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaCreditosUtilizados, (const std::string& Ignorado, const std::string& DocumentoBaixa), NULO) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaGrade, (const std::string& CodGrade, const std::string& CodProd), NULO) \
    X(bool, ExcluiCreditosComVendaPendente, (const std::string& CodCliente), ZERO) \
    X(void, ExcluiCreditosCliente, (const std::string& Arg1), NADA) \
    X(void, GravaErroSincCupom, (const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom, const std::string& Erro), NADA) \
    X(void, GravaErroSincNota, (const std::string& NumNF, const std::string& Serie, const std::string& CodEmpresa, const std::string& Erro), NADA) \
    X(bool, VerificaControleSerie, (const std::string& CodProd), ZERO) \
    X(std::string, BuscaCidade, (const std::string& Arg1, const std::string& Arg2, const std::string& Arg3), ZERO) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaParcelasPedido, (const std::string& CodEmpresa, const std::string& TipoPedido, const std::string& CodPedido), NULO) \
    X(void, GravaConveniosPedido, (TColConvenios* Convenios), NADA) \
    X(std::unique_ptr<plat::db::TDataSet>, BuscaConveniosPedido, (const std::string& CodEmpresa, const std::string& TipoPedido, const std::string& CodPedido), NULO) \
    X(void, AtualizaVersaoImpostoJava, (const std::string& Versao), NADA) \
    X(bool, ValidaTextoDataHora, (const std::string& Texto), ZERO) \
    X(void, ExcluiUsuariosOperadores, (), NADA) \
    X(void, ExcluiCargaTributaria, (const std::string& Codigo, const std::string& Tabela), NADA) \
    X(std::unique_ptr<TPedido>, BuscaPedidoWebService, (const TChavePedido& Chave, bool Mostra), NULO) \
    X(std::unique_ptr<TColProdutos>, BuscaItensPedidoWebService, (const TChavePedido& Chave), NULO) \
    X(bool, ImportaPedidoWebService, (const TChavePedido& Chave), TRUE) \
    X(std::unique_ptr<TColConvenios>, PopulaXmlConvenio, (const TChavePedido& Chave), NULO) \
    X(std::unique_ptr<TColFinanciamento>, PopulaXmlFinanciamento, (const TChavePedido& Chave), NULO) \
    X(double, BuscaEstoqueWebService, (const std::string& CodEmpresa, const std::string& CodProd, const std::string& Grade), ZERO) \
    X(std::unique_ptr<TRegistroCargatrib>, BuscaRegistroCargaTributaria, (const std::string& TipoProd, const std::string& Codigo), NULO) \
    X(std::unique_ptr<classProduto::TProduto>, BuscaProdutoAtivoPorReferencia, (const std::string& referencia), NULO) \
    X(std::string, BuscaMaquinaDav, (const std::string& CodDav), ZERO) \
    X(bool, BuscaPedidoPorImportado, (const std::string& CodEmpresa, const std::string& CodPedido, const std::string& TipoPedido), ZERO) \
    X(bool, GravaGradesProduto, (const arrayDadosRelacionamentoGradeImportacaoECF* Grades, const std::string& CodProd), ZERO) \
    X(bool, GravaGradeProduto, (const dadosRelacionamentoGradeProdutoImportacaoECF* Grade, const std::string& CodProd), ZERO) \
    X(std::string, BuscaGeraReceberOs, (const std::string& TipoPedido, const std::string& CodPedido, const std::string& CodEmpresa, const std::string& CodCliente), ZERO) \
    X(void, OperacaoGeraReceber, (std::string& Arg1), PROPRIO) \
    X(bool, EncerraOsDoDav, (bool Obrigatorio), ZERO) \
    X(bool, ObrigaCampo, (bool Arg1), ZERO) \
    X(bool, ConvenioUsadoPedido, (const std::string& Convenio, const std::string& CodEmpresa, const std::string& TipoPedido, const std::string& CodPedido), ZERO) \
    X(std::unique_ptr<TClassificacaoFiscal>, BuscaClasFisc, (const std::string& CodClasFis), NULO) \
    X(std::unique_ptr<TControleNFCe>, GetControleNFCe, (), NULO) \
    X(std::unique_ptr<TControleNFSe>, GetControleNFSe, (), NULO) \
    X(bool, BuscaNumeroNFCe, (TJixImp& Dispositivo), ZERO) \
    X(bool, IncrementaNumeroNFCe, (const std::string& Arg1, int Arg2), TRUE) \
    X(std::unique_ptr<TNFCe>, BuscaNFCe, (const std::string& NumNF, const std::string& Serie), NULO) \
    X(bool, VerificaReceberNFCe, (const std::string& Arg1, const std::string& Arg2), ZERO) \
    X(bool, ExisteTrocaNFCe, (const std::string& Arg1, const std::string& Arg2), ZERO) \
    X(bool, BuscaClienteAvista, (const std::string& Arg1), ZERO) \
    X(bool, AtualizaStatusBico, (const std::string& Arg1, const std::string& Arg2, double Arg3, bool Arg4), TRUE) \
    X(std::unique_ptr<TColBicos>, ListaBicos, (double Arg1), NULO) \
    X(double, BuscaEncerranteBico, (const std::string& CodBico), ZERO) \
    X(bool, BloqueiaBico, (TAbastecimento* Abastecimento, bool Bloqueia), ZERO) \
    X(bool, AtualizaAbastecimento, (TAbastecimento* Abastecimento), ZERO) \
    X(bool, MarcaDivergenciaEncerrante, (TAbastecimento* Abastecimento), ZERO) \
    X(bool, VerificaBicoBloqueado, (const std::string& CodBico, const std::string& CodTanque), ZERO) \
    X(bool, GravaDescontinuidadeEncerrante, (TAbastecimento* Abastecimento, double EncerranteAnterior), ZERO) \
    X(bool, ExisteNotaFiscal, (const std::string& NumNf, const std::string& Serie, int Arg3), ZERO) \
    X(std::unique_ptr<TColTransportadora>, BuscaTransportadoras, (), NULO) \
    X(bool, ValidaDadosEntregaCliente, (const std::string& CodCliente), ZERO) \
    X(bool, ExecutaComValores, (const std::string& Campo, const plat::Variant& Valor, const std::string& Tabela, const std::vector<std::string>& Condicoes, bool UsaTransacao), ZERO) \
    X(bool, FUpdateTabela, (const std::vector<std::string>& VfCampo, const std::vector<plat::Variant>& VfValor, const std::string& Tabela, const std::vector<std::string>& Condicoes, bool UsaTransacao), ZERO) \
    X(bool, GravaLogOperacao, (const std::string& NumeroDav, bool Impressao), ZERO) \
    X(bool, ExcluiRegistrosItensDav, (const std::vector<std::unique_ptr<logDav>>& Registros), ZERO) \
    X(int, BuscaQuantidadeCuponsDia, (), ZERO) \
    X(bool, BuscaPrimeiroDocumentoDia, (), ZERO) \
    X(void, GravaRegistroA2, (const std::string& CodEmpresa, const std::string& Data, const std::string& CodTipoDocto, int TipoPagamento, bool Subtrai, double Valor), NADA) \
    X(std::string, BuscaMd5RegistroA2Dao, (int Arg1), ZERO) \
    X(int, ContaRegistrosSemEspelhoPaf, (), ZERO) \
    X(bool, VerificaItensPedidoVendPdv, (), ZERO) \
    X(bool, GravaPagamentosCupom, (int Modo, std::optional<int> GnfDocumento), ZERO) \
    X(std::string, BuscaMd5RegistroR07, (const std::string& Arg1, const std::string& Arg2, int Arg3), ZERO) \
    X(std::string, BuscaMd5RegistroJ1, (int Arg1), ABSTRATO) \
    X(std::string, BuscaMd5RegistroJ2, (int Arg1), ABSTRATO) \
    X(void, GravaRegistroJ1, (const std::string& Arg1, const std::string& Arg2, double Arg3, double Arg4, double Arg5, double Arg6, const std::string& Arg7, double Arg8, const std::string& Arg9, double Arg10, const std::string& Arg11, const std::string& Arg12, const std::string& Arg13, const std::string& Arg14, const std::string& Arg15, const std::string& Arg16, const std::string& Arg17), ABSTRATO) \
    X(void, GravaRegistroJ2, (const std::string& Arg1, const std::string& Arg2, double Arg3, const std::string& Arg4, const std::string& Arg5, double Arg6, const std::string& Arg7, double Arg8, double Arg9, double Arg10, double Arg11, const std::string& Arg12, int Arg13, int Arg14, const std::string& Arg15, const std::string& Arg16, const std::string& Arg17, const std::string& Arg18), ABSTRATO) \
    X(bool, AtualizaComplCfeSat, (plat::TXMLNode* Cfe, plat::TXMLNode* CfeCancelamento, int Cancelamento, const std::string& NumCupomInterno), ZERO) \
    X(bool, FAtualizaTabelasCFe, (plat::TXMLNode* Cfe), ZERO) \
    X(double, CalculaValorTributos, (std::string& Arg1, const std::string& Arg2), ZERO) \
    X(int, ProximaOrdemLiqReceber, (), ZERO) \
    X(int, ProximaSequenciaEnceliq, (), ZERO) \
    X(void, BuscaCooPorCcf, (int Arg1, std::string& Arg2), PROPRIO) \
    X(bool, VerificaTrocaImpressa, (const std::string& Cupom), ZERO) \
    X(void, BuscaTotaisIcmsDia, (TDadosReducaoZ& Reducao), NADA) \
    X(void, AtualizaStatusPedido, (), NADA) \
    X(void, BuscaKitsDocumento, (const std::string& Arg1, int Arg2), NADA) \
    X(void, ExcluiKitsDocumento, (const std::string& Arg1, int Arg2), NADA) \
    X(void, GravaSaldoFechamentoCaixa, (const std::string& Conta, const std::string& Operador, double Arg3), NADA) \
    X(void, GravaSaldoChequeAVista, (const std::string& Conta, double Arg2), NADA) \
    X(void, GravaSaldoChequeAPrazo, (const std::string& Conta, double Arg2), NADA) \
    X(int, BuscaEntrega, (const std::string& Arg1), ZERO) \
    X(bool, ExisteEntregaItem, (const std::string& Arg1, int Arg2), ZERO) \
    X(void, BuscaDadosImportacaoPedido, (const std::string& Arg1, std::string& Arg2), NADA) \
    X(bool, IncideMpDoBem, (const std::string& CodProd), ZERO) \
    X(std::string, BuscaCaixaAberto, (), ZERO) \
    X(double, BuscaTotalCanceladoTurno, (const std::string& CodEmpresa, const std::string& CodTurno, const std::string& CodigoOperador, plat::TDateTime DataMovimento), ZERO) \
    X(double, BuscaTotalDescontoTurno, (const std::string& CodTurno, const std::string& CodigoOperador, plat::TDateTime DataMovimento), ZERO) \
    X(double, BuscaTotalAcrescimos, (const std::string& Arg1, const std::string& Arg2, double Arg3), ZERO) \
    X(std::string, BuscaDescricaoTurno, (), ZERO) \
    X(bool, GravaMovimentoCaixa, (const std::string& historico, const std::string& numDocOrig, const std::string& contaCx, double valor, const std::string& dc, std::uint8_t tipoMovFechamento), ZERO) \
    X(double, BuscaValorBrutoTurno, (const std::string& CodTurno, const std::string& CodigoOperador, plat::TDateTime DataMovimento), ZERO) \
    X(bool, ExisteVendaTurno, (const std::string& CodEmpresa, const std::string& CodTurno, const std::string& CodigoOperador, plat::TDateTime DataMovimento), ZERO) \
    X(std::unique_ptr<TColCartoes>, BuscaCartoesVenda, (const std::string& Cupom, const std::string& Pdv, const std::string& NumeroCupomSat, const std::string& Documento), NULO) \
    X(std::unique_ptr<TColCartoes>, ListaCartoesCupons, (), ABSTRATO) \
    X(std::unique_ptr<std::vector<std::string>>, ListaSeriesSat, (), NULO) \
    X(int, VerificaPedidoFaturado, (const std::string& Arg1, const std::string& Arg2), ZERO) \
    X(bool, VerificaValidadeCupomTroca, (const std::string& Arg1), ZERO) \
    X(bool, VerificaNumeracaoNFCe, (), ZERO) \
    X(bool, CancelaFaturamentoPedidoImportado, (), TRUE) \
    X(std::unique_ptr<TColLotes>, BuscaLotesItem, (const std::string& Documento, const std::string& CodProd, int IdItem, bool UsaReserva), ABSTRATO) \
    X(std::unique_ptr<TColSerial>, BuscaSeriesItemPedido, (const std::string& TipoPedido, const std::string& CodPedido, int IdItem, const std::string& CodProd), ABSTRATO) \
    X(std::unique_ptr<TColCartoes>, ListaCartoesCupom, (const std::string& Cupom), ABSTRATO) \
    X(std::unique_ptr<TReceber>, BuscaReceberDocumento, (const std::string& CodCliente, const std::string& CodPrazo, const std::string& Documento), ABSTRATO) \
    X(std::unique_ptr<TColFinanciamento>, BuscaFinanciamentosDocumento, (const std::string& Documento), ABSTRATO) \
    X(std::unique_ptr<TColConvenios>, ListaConveniosPedido, (const std::string& CodPedido), ABSTRATO) \
    X(std::unique_ptr<TColCreditos>, BuscaCreditosCliente, (const std::string& TipoPedido, const std::string& CodPedido, bool ValorDocumento), ABSTRATO) \
    X(std::unique_ptr<TPlano>, BuscaPlanoFinanciamento, (const std::string& CodFinanceira, const std::string& CodPlano), ABSTRATO) \
    X(void, AtualizaConvEnceFat, (const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido, const std::string& convenio, const std::string& matricula, const std::string& conveniado, double valor, const std::string& codAutorizacao, int idPagamento, int idRespostaFiscal, const std::string& chaveRequisicao), ABSTRATO) \
    X(void, AtualizaIdentificacaoPagamento, (const std::string& Arg1, const std::string& Arg2, const std::string& Arg3, const std::string& Arg4, int Arg5, int Arg6, const std::string& Arg7), ABSTRATO) \
    X(void, ReiniciaSessaoSat, (int Arg1), ABSTRATO) \
    X(bool, BuscaRegistroD2, (const std::string& Arg1), ABSTRATO) \
    X(std::string, BuscaCodigoClientePorCpfCnpj, (const std::string& Arg1), ZERO) \
    X(void, MarcaClienteGravadoPeloEcf, (const std::string& Arg1), NADA) \
    X(bool, UsaCadastroClienteWeb, (), ZERO) \
    X(std::unique_ptr<ClassCliente::TCliente>, BuscaClienteEntrega, (const std::string& Arg1), NULO) \
    X(std::string, BuscaIdentificacaoCliente, (const std::string& Arg1), ZERO) \
    X(std::unique_ptr<TCep>, BuscaEnderecoPorCep, (const std::string& Cep), NULO) \
    X(int, BuscaIdUsuarioJava, (const std::string& Arg1), ZERO) \
    X(bool, VerificaProdutosDesativados, (const TChavePedido& Pedido), TRUE) \
    X(bool, ExisteTrocaPedido, (const std::string& Arg1, const std::string& Arg2, int Arg3), ZERO) \
    X(int, BuscaIdUsuarioJavaPorUsuario, (const std::string& Arg1), ZERO) \
    X(bool, VerificaProdutoCsosn, (const std::string& Arg1), ZERO) \
    X(int, RetornaValorNFCe, (const std::string& Serie, int Arg2), ZERO) \
    X(bool, EmContingenciaNFCe, (), ZERO) \
    X(bool, VerificaIdentificacaoObrigatoria, (const std::string& Uf, double Arg2), ZERO) \
    X(std::string, VerificaAliquotaFcp, (TColProdutos* ColProdutos), ZERO) \
    X(void, BuscaAbastecimentoNota, (const std::string& Arg1, const std::string& Arg2, const std::string& Arg3, const std::string& Arg4, const std::string& Arg5, int Arg6, std::string& Arg7, double& Arg8), NADA) \
    X(bool, VerificaUsuarioAtivo, (const std::string& Arg1), ZERO) \
    X(bool, ValidaCodigoBeneficio, (classProduto::TProduto* Arg1, TColProdutos* ColProdutos), ZERO) \
    X(std::unique_ptr<TColProdutos>, BuscaItensNota, (const std::string& Arg1, const std::string& Arg2), NULO) \
    X(std::string, RetornaBandeiraCartao, (const std::string& CodBandeira), ZERO) \
    X(std::string, RetornaDescricaoTipoVale, (int Arg1), ZERO) \
    X(bool, AtualizaPendenciaTef, (int Arg1, const std::string& Arg2, const std::string& Arg3, const std::string& Arg4, const std::string& Arg5), ZERO) \
    X(bool, ExistemCartoesPendentes, (), ZERO) \
    X(std::unique_ptr<TColPendenciaEncCartao>, ListaPendenciasTef, (), NULO) \
    X(bool, ExcluiPendenciasTef, (), ZERO) \
    X(std::string, BuscaParaDivTexto, (), ZERO) \
    X(bool, VerificaProdutosPedido, (const std::string& Arg1, const std::string& Arg2), ZERO) \
    X(int, GravaMovLogPdv, (const std::string& Tabela, const std::string& Chave, const std::string& Sistema, const std::string& Quem, const std::string& Acao, const std::string& Detalhe, TOperador* Operador), ZERO) \
    X(void, GravaDesistenciaCompra, (TAuditoria* Auditoria), NADA) \
    X(bool, ExistemServicosPedido, (const std::string& Arg1, const std::string& Arg2, int Arg3), ZERO) \
    X(bool, ValidaCadastroProdutos, (TColProdutos* ColProdutos, const std::string& Arg2), ZERO) \
    X(bool, ValidaDataEmissao, (const std::string& Arg1, bool Arg2), TRUE) \
    X(bool, ValidaDataHora, (), TRUE) \
    X(std::string, BuscaNotaPedidoImportado, (const std::string& Arg1, const std::string& Arg2, const std::string& Arg3), ZERO) \
    X(void, BuscaDadosConvenioOperadora, (const std::string& CodCartao, TDadosConvenioCartao& Dados), NADA) \
    X(std::string, BuscaDescricaoCarteiraDigital, (int IdConfig), ZERO)

// ---- PAF-ECF mirrors and statutory registers, stock at the last reduction Z, cash, payment
// ---- and day checks: operations the list above lacks, in the same form.
#define MV_DMPDVFISC_OPERACOES_PAF(X) \
    X(bool, SalvaEspelhoProdutoDetalhe, (const std::string& CodProd, const std::string& MD5), ZERO) \
    X(bool, RegravaEspelhoPedido, (TDAVEmitidos* Dav, const std::string& MD5), ZERO) \
    X(bool, RegravaEspelhoItemPedido, (TItemDAVEmitido* Item, const std::string& MD5), ZERO) \
    X(bool, RegravaEspelhoReducaoZ, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, plat::TDateTime DataMovimento), ZERO) \
    X(bool, RegravaEspelhoDetalheReducaoZ, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, int Sequencia, plat::TDateTime DataMovimento), ZERO) \
    X(bool, RegravaEspelhoDemaisDocumentos, (const std::string& Maquina, const std::string& NumSerie, const std::string& MD5, plat::TDateTime DataMovimento, int COO), ZERO) \
    X(bool, RegravaEspelhoItemCupom, (const std::string& Pdv, const std::string& Cupom, const std::string& Item, const std::string& CodProd, const std::string& CodGrade, const std::string& MD5), ZERO) \
    X(bool, RegravaMd5Cupom, (const std::string& Pdv, const std::string& Cupom, const std::string& MD5), ZERO) \
    X(bool, RegravaMd5R7Cupom, (const std::string& Pdv, const std::string& Cupom, const std::string& MD5R7), ZERO) \
    X(std::string, BuscaMd5EstoqueUltimaReducaoZ, (const std::string& CodProd, const std::string& CodGrade), ZERO) \
    X(std::string, BuscaMd5EstoqueUltimaReducaoZC, (), ZERO) \
    X(int, ContaDivergenciasRegistroPaf, (const std::string& Registro, const std::string& Maquina), ZERO) \
    X(bool, GravaEstoqueUltimaReducaoZ, (), ZERO) \
    X(double, BuscaEstoqueUltimaReducaoZ, (const std::string& CodProd, const std::string& CodGrade), ZERO) \
    X(std::unique_ptr<TArqEstoque>, BuscaArquivoEstoque, (bool VerificaReducoes, TColProdutos* Produtos, plat::TDateTime Data), NULO) \
    X(bool, VerificaDavPendenteImpressao, (const std::string& NumeroDav), ZERO) \
    X(bool, VerificaValorMaximoCaixa, (), ZERO) \
    X(bool, ValidaValorSangria, (double Valor), ZERO) \
    X(void, BuscaTotalizadorParcial, (const std::string& CodProd, std::string& Totalizador), NADA) \
    X(std::unique_ptr<TE2>, BuscaRegistroE2Produto, (const std::string& CodEmpresa, const std::string& CodProd, const std::string& CodGrade), NULO) \
    X(bool, SalvaMd5ProdutoDetalhe, (const std::string& CodProd, const std::string& MD5), ZERO) \
    X(bool, VerificaPedidoSemEspelho, (const std::string& CodEmpresa, const std::string& TipoPedido, const std::string& CodPedido), ZERO) \
    X(bool, GeraReceberDocumento, (bool AplicaRegra), ZERO) \
    X(bool, ExistemNotasNaoSincronizadas, (), ZERO) \
    X(std::unique_ptr<TCredito>, BuscaCreditoCupom, (const std::string& CodCliente), NULO) \
    X(TCredito*, GeraValeCompras, (TCredito* Credito), ZERO) \
    X(bool, ValidaEmissorConvenio, (const std::string& CodCartao), ZERO) \
    X(bool, ClienteAVista, (const std::string& CodCliente), ZERO) \
    X(bool, GravaLogDav, (const std::vector<std::unique_ptr<logDav>>& Registros), ZERO) \
    X(std::string, BuscaMD5RegistroA2, (int Id), ZERO) \
    X(int, ContaDivergenciasEspelhos, (), ZERO) \
    X(std::string, BuscaMD5PagamentoCupom, (const std::string& Maquina, const std::string& Coo, int TipoPagamento), ZERO) \
    X(bool, VerificaCaixaDiaAnterior, (), ZERO) \
    X(bool, VerificaConsistenciaNFCe, (), ZERO)

// ---- Fuel installation and integrity records, exchanges, customer credit and interest, card
// ---- and digital payments, operators and audit: operations the lists above lack, in the same form.
#define MV_DMPDVFISC_OPERACOES_POSTO(X) \
    X(std::unique_ptr<TColProdutos>, CarregaItensTroca, (const std::string& Codigo), NULO) \
    X(bool, GravaPedidoTroca, (ClassCliente::TCliente* Cliente, TColProdutos* Itens, const std::string& Codigo), ZERO) \
    X(bool, ExistePedidoTroca, (const std::string& Codigo), ZERO) \
    X(std::string, BuscaCodClienteCupom, (const std::string& Cupom), ZERO) \
    X(std::string, BuscaCodClienteNFCe, (const std::string& Serie, const std::string& Numero), ZERO) \
    X(bool, VerificaPrazoNaoLiberado, (const std::string& CodPrazo, const std::string& CodCliente, bool& PossuiLista, std::string& Lista), ZERO) \
    X(std::unique_ptr<TRegJurosMulta>, CalculaJurosMulta, (TTituloJuros* Documento), NULO) \
    X(bool, ExisteProtocoloConvenioOperadora, (const std::string& Protocolo), ZERO) \
    X(void, CarregaPlacasCliente, (TDBLookupControl* Controle), NADA) \
    X(bool, ClienteTemPlaca, (const std::string& CodCliente), ZERO) \
    X(void, GravaSubstPlacaEletronica, (TRegistroSubst_placa_eletronica* Registro), NADA) \
    X(void, ExcluiSubstPlacaEletronica, (const TChaveSubst_placa_eletronica& Chave), NADA) \
    X(void, ConfiguraColunasSubstPlacaEletronica, (TDBGrid* Grade), NADA) \
    X(std::unique_ptr<TColAbastecimento>, BuscaAbastecimentosFaltantes, (), NULO) \
    X(bool, RegistraFalhaBico, (const std::string& CodBico, const std::string& ImprimirAlerta, bool RegistraFalha, plat::TDateTime DataHoraFalha), ZERO) \
    X(std::unique_ptr<TColBicos>, BuscaBicosComFalha, (plat::TDateTime Data), NULO) \
    X(double, BuscaUltimoEncerranteBico, (const std::string& CodBico), ZERO) \
    X(bool, ExisteAbastecimentoPendente, (const std::string& CodBico), ZERO) \
    X(bool, VerificaEncerranteAbastecimento, (TAbastecimento* Abastecimento, bool& Salto, double& EncerranteAnterior), ZERO) \
    X(bool, VerificaDescontinuidadeEncerrante, (TAbastecimento* Abastecimento, double EncerranteAnterior), ZERO) \
    X(bool, InsereDescontinuidadeEncerrante, (TDescontinuidadeEncerrante* Registro), ZERO) \
    X(bool, GeraEspelhoAbastecimentos, (), ZERO) \
    X(std::unique_ptr<TRegistrosPAFECF>, BuscaRegistrosPAFECF, (TColProdutos* Produtos, const std::string& Maquina, plat::TDateTime DataInicial, plat::TDateTime DataFinal, bool VerificaReducoes), NULO) \
    X(double, RetornaAcrescimoTurno, (const std::string& CodTurno, const std::string& CodOperador, plat::TDateTime DataMovimento), ZERO) \
    X(void, BuscaDataHoraAbastecimento, (plat::TDateTime& DataHora, std::string& Hora, const std::string& NumNF, const std::string& Serie, const std::string& CodBico, const std::string& CodProd, const std::string& CodGrade, int IdItem), NADA) \
    X(bool, VerificaOperadorAtivo, (const std::string& CodOperador), ZERO) \
    X(void, ConfiguraListaUsuarios, (TDBLookupControl* Controle), NADA) \
    X(int, GravaLogOperacaoSupervisor, (const std::string& Tabela, const std::string& Chave, const std::string& Sistema, const std::string& Quem, const std::string& Acao, const std::string& Detalhe, TOperador* Operador), ZERO) \
    X(bool, VerificaPrazoSemParcelas, (const std::string& CodPrazo), ZERO) \
    X(std::string, RetornaTipoCartao, (int Tipo), ZERO) \
    X(void, MarcaCartaoPendente, (bool Pendente, const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom, const std::string& Identificacao), NADA) \
    X(std::unique_ptr<TColPendenciaEncCartao>, BuscaCartoesPendentes, (), NULO) \
    X(bool, ExcluiCartoesPendentes, (), ZERO) \
    X(std::string, BuscaEnderecoPortalTef, (), ZERO) \
    X(void, BuscaDadosConvenioCartao, (const std::string& CodCartao, TDadosConvenioCartao& Dados), NADA) \
    X(std::unique_ptr<TColCartoes>, BuscaCartoesUltimoCupom, (), NULO)

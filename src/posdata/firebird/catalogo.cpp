/*
 * Builds the text of the SQL statements that read parameter tables and make small look-ups on
 * customers, cheques, banks and operators. The functions touch no database and share no state:
 * each returns a fresh string, and the caller prepares it and binds the named parameters.
 * CatalogoInstrucoes calls them all, pairs each text with a name, and then appends the lists of
 * three further catalogues to give one combined list.
 */
#include "posdata/firebird/catalogo.h"

#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/catalogo_fiscal_day.h"
#include "posdata/firebird/catalogo_paf.h"

namespace catalogo {

// The adjacent literals are joined by the compiler into one string, so the separators inside them
// matter. A comma lost at the end of a piece would turn the next column name into an alias of the
// one before, and the statement could still prepare with a column missing. The last column has no
// comma, and the space before FROM keeps the two words apart.
std::string SqlParamEcf() {
    return "SELECT "
           "EncerramentoRapido, CdOPerEcf, CdOperImp, TpDocRecPad, ValidarEst, AtualizaEst,  "
           "HistCliBdServ, ImpDadosCliente, FocoQuant, DescontoItem, DescontoFinal,  "
           "SolicitaVendedor, ImpRelGerZ, ImpDocAuxVenda, ImportaPedido, ImportaComanda,  "
           "ImportaOrcamento, ImpMSGDocAux, AlterarCliente, AlterarPrazo, AlterarDescAcre,  "
           "LibClieBloqueado, PathCupomEmit, MensagemFixa, MensagemFixa2, MensagemFixa3,  "
           "ImpOrcFechado, RateiaFrete, PrioridadeEstoqueECF, UsarIcmsPedido, GerarCXAPre,  "
           "AgruparVendas, CodServicoFrete, UsaPosto, GrupoCombustivel, CdOperLiqEcf,  "
           "IPCDL, OperCDL, SenhaCDL, AcessoCDL, ReimportaPedido, ImprimeReferencia,  "
           "GravaCliente, CalculaJurosMedio, ContaCxaLiq, PermiteTrocoCheque,  "
           "ContaCxaTrocoCheque, SolicitaVendedor2, ContaCxaPrazo, TelefoneContato,  "
           "ConvenioNovartis, ClienteChequeDevolvido, GerarTrocoCredito,  "
           "CreditoTrocoCheque, DescontoProdutoPromocao, TipoOperPedOriginal, Contacxsan,  "
           "Contacxsup, UsuarioProxyWS, SenhaProxyWS, UsuarioProxyWSJava, SenhaProxyWSJava,  "
           "BloqVendaVlrMax, UsuarioProxyWSPedido, SenhaProxyWSPedido, FonteTributoAprox,  "
           "UrlValidacaoCliente, UsaIntegVidivazur, TIPODOCRECEBER, TIPODOCCARTAO,  "
           "FormaPagtoLiquidacao, AcrescimoItem, VendaSubsidio, UsarNomeAdmNaFormaPagto,  "
           "UsaConsCDL, VendedorOperador, SincronizarVenda, ImportaSomentePedidoFaturado,  "
           "UsaSistemaWeb, ExigeAberturaDia, ExigeImportacaoDav, UsaCartaoNovartis,  "
           "SolicitaConfirmacaoPesagem, OrcVendaAssistida, UtilizaPrecoFormaPgto,  "
           "PrioridadeMensagemFixa, VenderSomenteCodBarra, ImpNumMaqCupom,  "
           "ImportaPedVlrLiquido, ControlaDoacoesEntidades, ImpAutRelGerencial,  "
           "ImpAutDocAuxVenda, usacat52, UsaNotaFiscalGoiana, ImprimeGradeCupom,  "
           "usaPreVenda, UtilizaDavOs, ImportaOSQuelmoSeguro, UtilizaDavJava,  "
           "ImportaServicoParaCupom, UsaCupomMania, mostrabotoesimportacao, ValidaEstGrade,  "
           "UsaMinasLegal, ControlarTurno, UsaNotaLegal, UsaConcessaoCreditos,  "
           "UsaParaibaLegal, ImportaPedidoWS, ImportaEstoqueWS, UsaDevolucao,  "
           "CalcTributoAprox, UsaConciliacaoCartao, ValidaSaldoLiquidacoes,  "
           "TrocaNomeConvCartao, UtilizaPAFECF, UsaCupomTroca, CondImpCupomVinculado,  "
           "ViasCupomVinculado, TipoGerCupomEmit, NumeroViasRecibo, PortaCDL, TimeOutCDL,  "
           "Carencia, TipoRelGerencial, DescontoISSQN, TimerBuscaImpAut,  "
           "UsaFechamentoCaixaporEcf, IntervaloSincJava, PesqClientePor,  "
           "DiasValidosCupomTroca, TempoValidoCupomTroca, Tipoambrz,  "
           "MemoriaFiscalEmArquivo, IncluiItensImportacaoPedidos, InformaCreditoDisponivel,  "
           "SolicitaEmailCliente, LinhasEntreComprovantesTEF, ImprimeEndereco,  "
           "ImpressaoEconomicaTEF, TipoConciliador, TROCANSUCTFAUTTAR, PercDescontoMaximo,  "
           "VlrMaxCx, MostrarCodGradeNaVenda, RecuperaDadosCupons, UsaFundoCaixaOperador,  "
           "DesconsideraReceberLiquidado, UsaIdentificadorCheckout, DadosCupomVinculado,  "
           "DadosClienteConfigManual"
           " FROM PARAMECF WHERE CODEMPRESA = :PCodEmpresa";
}

// Uses the same parameter name as SqlParamEcf, so both statements are bound with the company code
// in the same way.
std::string SqlFiliaisParamEcf() {
    return "SELECT Cgc, RazaoSocial, InscEst, InscMunicipal, Cod_Filial_Java, IdFilialJava, Tabela "
           "FROM FILIAIS WHERE CodEmpresa = :PCodEmpresa";
}

// There is no WHERE and no ORDER BY, so nothing needs binding, but if the table held several rows
// it would be undefined which came first. The same goes for the PARAFAT, PARACAD, PARAPESQ,
// PARAPOSTO, PARALIV, PARAREC and PARATLM statements below.
std::string SqlParaWeb() {
    return "SELECT ProdutosChip, GrupoProdCel, GrupoAcessorios, EmpresaReceber, NomeOperadora, "
           "UFOperadora, PrecoParcela, ServPacoteDados, GrupoProdModem, ServClaroPoc, "
           "ServPortabilidade, TipoVendaServTim, InfNumContrato, GeraRecFinancPDV, ServOperEcf, "
           "TamanhoContrato, VenderSerialAntigo FROM PARAWEB";
}

std::string SqlParaFat() {
    return "SELECT ClienteAtrasoNF, ChecaLimiteCliente, CtaCxaVdVista, ClienteAv, ControleSerie, "
           "ControleGrade, UsaAberturaCaixa, ControleLote, CtaCxaVdPre, PrecoPorFilial, "
           "ControlaProdutoFracionado, UtilizaControleEntrega, DescontoAtacado, ModeloBalancaPDV, "
           "TpDocPDVN, TpDocPDVCart FROM PARAFAT";
}

std::string SqlParaCad() {
    return "SELECT SenhaLibECF, BloqCgcInvCli, CodigoFeed1, LiquidarDocAVistaRec, CodClienteEmp, "
           "codempresaprod, ConvenioFarmPopImp, ConvenioFarmacia, HabilitaCamposIntegCondPag, "
           "ControlaFarmaciaPopular, UsaFarmPopImp, IssPadrao FROM PARACAD";
}

std::string SqlParaPesq() { return "Select Chave1,Chave2,Chave3 From ParaPesq"; }

std::string SqlParaPosto() {
    return "SELECT CodConvenioCTF, ClienteConsumoProprio, ImpEncMsgPromo, UsaConcentrador, "
           "CorrigeLitragem, ExigeEncAbastManual, VisualizaStatusBomba, UsaValeCompras, Validade, "
           "IMPDADOSCLIENTEINICIOCUPOM FROM PARAPOSTO";
}

std::string SqlParaLiv() { return "SELECT EmiteMapaResumo FROM PARALIV"; }

std::string SqlParaRec() {
    return "Select OpEntDocRec, TaxaJuros, CarenciaJuros, FinancClienteTodasFiliais From ParaRec";
}

std::string SqlParaTlm() {
    return "Select PermiteVendaSemPlano, LimiteInferiorFone, LimiteSuperiorFone, PedirMidiaPDV, "
           "IMPRIMEDAVIMPFISCAL From ParaTlm";
}

// The pattern matches codes that begin with ST: ST01 is found, AST1 is not. The order is that of
// text, so ST10 comes before ST2.
std::string SqlServicosTim() {
    return "SELECT CodProd, Descricao FROM Produto WHERE CodProd LIKE \"ST%\" ORDER BY CodProd";
}

// Being a bare COUNT, it always gives one row, with NumDividas at 0 when nothing is overdue; test
// the number, not Eof. The date comparison is strict: with 10 March bound, a document due on the
// 9th counts and one due on the 10th does not.
std::string SqlAtrasoCliente(bool todasFiliais) {
    std::string sql = "Select Count(CodDocto) NumDividas From DocuRec Where CodCliente = :CodCliente";
    // This variant has one more parameter, so :CodEmpresa may be bound only when todasFiliais is
    // false. The leading space is needed, as the text so far ends in a parameter name that would
    // otherwise run into And.
    if (!todasFiliais) sql += " And CodEmpresa = :CodEmpresa";
    return sql + " And Situacao in (1,3,5) And Dt_Vencimento < (:Dt_Vencimento)";
}

// The answer lies in whether a row exists, since the one column returned merely repeats the
// company that was bound. All five parts must match, so the same cheque number on another account
// is not found.
std::string SqlValidaCheque() {
    return "Select CodEmpresa From Preterc Where (CodEmpresa = :PCodEmpresa) And "
           "(CodBanco = :PCodBanco) And (CodAgen = :PCodAgen) And (Conta = :PConta) And "
           "(NumCheque = :PNumCheque)";
}

std::string SqlBuscaBanco() {
    return "Select CodBanco, NomeBanco From Bancos Where CodBanco = :PCodBanco";
}

// The synchroniser's look-ups.
std::string SqlIdUsuarioJavaOperador() {
    // The inner join gives no row when the operator is unknown, has no USUARIO, or names a user
    // absent from CADUSUA. A user who exists without an IDUSUARIOJAVA still gives a row, with that
    // column null, so callers have two cases to handle.
    return "SELECT CADUSUA.IDUSUARIOJAVA FROM CADOPER INNER JOIN CADUSUA ON CADUSUA.USUARIO = CADOPER.USUARIO "
           "WHERE CADOPER.CODOPER = :PCODOPER";
}

// Each call builds the whole list again and hands it over by value. A statement added to this file
// is not picked up by itself; it needs its own entry here.
std::vector<TInstrucao> CatalogoInstrucoes() {
    // Nome is the function's name, with the argument in brackets where it changes the text.
    // SqlAtrasoCliente therefore appears twice, as its two forms differ in SQL and in parameters.
    std::vector<TInstrucao> lista{
        {"SqlParamEcf", SqlParamEcf()},
        {"SqlFiliaisParamEcf", SqlFiliaisParamEcf()},
        {"SqlParaWeb", SqlParaWeb()},
        {"SqlParaFat", SqlParaFat()},
        {"SqlParaCad", SqlParaCad()},
        {"SqlParaPesq", SqlParaPesq()},
        {"SqlParaPosto", SqlParaPosto()},
        {"SqlParaLiv", SqlParaLiv()},
        {"SqlParaRec", SqlParaRec()},
        {"SqlParaTlm", SqlParaTlm()},
        {"SqlServicosTim", SqlServicosTim()},
        {"SqlAtrasoCliente(false)", SqlAtrasoCliente(false)},
        {"SqlAtrasoCliente(true)", SqlAtrasoCliente(true)},
        {"SqlValidaCheque", SqlValidaCheque()},
        {"SqlBuscaBanco", SqlBuscaBanco()},
        // The synchroniser's look-ups.
        {"SqlIdUsuarioJavaOperador", SqlIdUsuarioJavaOperador()},
    };
    // The loop variable is a non-const reference so that the strings can be moved instead of
    // copied; the returned list lives until the loop ends. Moving strips the source entries, so
    // these catalogue functions must return lists that nobody else goes on using. The two loops
    // below work the same way.
    for (auto& instrucao : CatalogoConsultas()) lista.push_back(std::move(instrucao));
    // PAF-ECF mirrors and statutory registers, cash, payment and day checks.
    for (auto& instrucao : CatalogoPaf()) lista.push_back(std::move(instrucao));
    // The fiscal day: reductions, bleeds, other documents, PAF-ECF file data, extracts, invoices.
    for (auto& instrucao : CatalogoFiscalDay()) lista.push_back(std::move(instrucao));
    return lista;
}

} // namespace catalogo

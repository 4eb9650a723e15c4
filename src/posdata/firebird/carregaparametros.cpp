// The loading of the till's parameter tables into the settings (CarregaParametros and the
// loaders of PARAMECF, PARAWEB, PARAFAT, PARACAD, PARAPESQ, PARAPOSTO, PARALIV, PARAREC, PARATLM).
#include "posdata/firebird/dmfirebird.h"

#include "devices-interface/controlepdv.h"
#include "parameters/parametrosbo.h"
#include "records/parametros.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/catalogo.h"
#include "posdata/firebird/consultas_comum.h"

namespace {

using plat::db::Query;

// The forms of a loaded column. An empty table reads as empty text, 0 and false.
std::string ParamTexto(Query& q, const char* c) { return q.Eof() ? std::string() : q.FieldByName(c).AsString(); }
// Only a capital "S" means on: "s", "N", an empty column and an empty table all read as false.
bool ParamFlag(Query& q, const char* c) { return ParamTexto(q, c) == "S"; }
// Eof is tested before the field is read, so a table without rows gives 0. The result cannot tell
// a stored 0 from a missing row.
int ParamInteiro(Query& q, const char* c) { return q.Eof() ? 0 : q.FieldByName(c).AsInteger(); }
double ParamReal(Query& q, const char* c) { return q.Eof() ? 0.0 : q.FieldByName(c).AsFloat(); }
// For switches stored as a number: 1 is on, and any other value, 2 included, is off.
bool ParamFlag1(Query& q, const char* c) { return ParamInteiro(q, c) == 1; }
// Turns a text column into lines and accepts both CRLF and LF. "A\r\nB\r\n" gives A and B: the
// loop stops when it reaches the end, so a final break adds no empty line, while a blank line in
// the middle is kept.
std::vector<std::string> ParamLinhas(Query& q, const char* c) {
    std::vector<std::string> linhas;
    const std::string texto = q.Eof() ? std::string() : q.FieldByName(c).AsBlobText();
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        // Only the CR that stood right before the LF is removed; one inside the line remains part
        // of it.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(linha);
        // The last line has no LF after it. Without this exit npos + 1 would wrap to 0, and the
        // loop would start again from the first line without end.
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    return linhas;
}

// A required table: the alert, then the application is asked to end.
void FalhaObrigatoria(const std::string& tabela, const std::exception& e) {
    ExibeMensagem("Ocorreu um Erro ao tentar ler a tabela " + tabela + ".\r"
                  "Execute o programa de configuração para corrigir este problema:\r" + e.what(),
                  tmAlerta, btOk);
    // Asked for after the message, so the reason is put on the screen first. Nothing is rethrown:
    // should the request return, the loader ends normally and CarregaParametros goes on with the
    // next table.
    SolicitaTerminoAplicacao();
}

// An optional table: the alert, and the load goes on.
void FalhaOpcional(const std::string& tabela, const std::exception& e) {
    // The loaders write straight into the settings, so after a failure the fields already read
    // have their new values and the rest keep what they held before.
    ExibeMensagem("Ocorreu um erro ao tentar ler a Tabela " + tabela + ".\r" + e.what(), tmAlerta, btOk);
}

} // namespace

// CarregaParamEcf must stay first, because UsaPosto, which it sets, decides below whether another
// table is read. Loaders that end in FalhaObrigatoria treat their table as required, those with
// FalhaOpcional only warn. CarregaBuscaDavWS has no handler, so its exception leaves this method
// when the other settings are already filled.
void TDmFireBird::CarregaParametros(TParamsEcf& Params) {
    CarregaParamEcf(Params);
    CarregaParaWeb(Params);
    CarregaParaWeb2(Params);
    CarregaParamPdv(Params);
    CarregaParaFat(Params);
    CarregaParaCad(Params);
    CarregaParaPesq(Params);
    CarregaParaRec(Params);
    CarregaParaTlm(Params);
    CarregaParaLiv(Params);
    // UsaPosto is a text with "S" for on, not a bool. Tested before CarregaParamEcf it would still
    // have the value of an earlier load.
    if (Params.UsaPosto == "S") CarregaParaPosto(Params);
    // The document switches are tested after the general loaders, so the values those leave in
    // Params are the ones that count.
    if (Params.UsaNFCe) {
        CarregaParaNFCe(Params);
        CarregaParaMfe(Params);
    }
    if (Params.UsaSatCfe) CarregaParaSat(Params);
    // UsaMFe is enough by itself, whatever UsaNFCe says. With both on, CarregaParaMfe runs a
    // second time over the same Params.
    if (Params.UsaMFe) CarregaParaMfe(Params);
    if (Params.UsaNFSe) CarregaParaNfse(Params);
    CarregaBuscaDavWS(Params);
}

// Reads the row of the till's company and copies it column by column. Each name used here has to
// exist in the select of catalogo::SqlParamEcf, and the helper has to suit the way the column is
// stored. A company without a row raises nothing: texts become empty, numbers 0 and switches
// false.
void TDmFireBird::CarregaParamEcf(TParamsEcf& p) {
    // Declared outside the try so that the handler can still release it. The other loaders that
    // run a query have the same shape.
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        // The company code is bound, not quoted into the text.
        q.SetSQL(catalogo::SqlParamEcf());
        q.ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(p));
        q.Open();
        // The assignments up to the two line lists do not depend on each other, so their order is
        // free; what matters is that the row is still open, since each helper reads the current
        // one.
        p.EncerramentoRapido = ParamTexto(q, "EncerramentoRapido");
        p.CdOPerEcf = ParamTexto(q, "CdOPerEcf");
        p.CdOperImp = ParamTexto(q, "CdOperImp");
        p.TpDocRecPad = ParamTexto(q, "TpDocRecPad");
        p.ValidarEst = ParamTexto(q, "ValidarEst");
        p.AtualizaEst = ParamTexto(q, "AtualizaEst");
        p.HistCliBdServ = ParamTexto(q, "HistCliBdServ");
        p.ImpDadosCliente = ParamTexto(q, "ImpDadosCliente");
        p.FocoQuant = ParamTexto(q, "FocoQuant");
        p.DescontoItem = ParamTexto(q, "DescontoItem");
        p.DescontoFinal = ParamTexto(q, "DescontoFinal");
        p.SolicitaVendedor = ParamTexto(q, "SolicitaVendedor");
        p.ImpRelGerZ = ParamTexto(q, "ImpRelGerZ");
        p.ImpDocAuxVenda = ParamTexto(q, "ImpDocAuxVenda");
        p.ImportaPedido = ParamTexto(q, "ImportaPedido");
        p.ImportaComanda = ParamTexto(q, "ImportaComanda");
        p.ImportaOrcamento = ParamTexto(q, "ImportaOrcamento");
        p.ImpMSGDocAux = ParamTexto(q, "ImpMSGDocAux");
        p.AlterarCliente = ParamTexto(q, "AlterarCliente");
        p.AlterarPrazo = ParamTexto(q, "AlterarPrazo");
        p.AlterarDescAcre = ParamTexto(q, "AlterarDescAcre");
        p.LibClieBloqueado = ParamTexto(q, "LibClieBloqueado");
        p.PathCupomEmit = ParamTexto(q, "PathCupomEmit");
        p.MensagemFixa = ParamTexto(q, "MensagemFixa");
        p.MensagemFixa2 = ParamTexto(q, "MensagemFixa2");
        p.MensagemFixa3 = ParamTexto(q, "MensagemFixa3");
        p.ImpOrcFechado = ParamTexto(q, "ImpOrcFechado");
        p.RateiaFrete = ParamTexto(q, "RateiaFrete");
        p.PrioridadeEstoqueECF = ParamTexto(q, "PrioridadeEstoqueECF");
        p.UsarIcmsPedido = ParamTexto(q, "UsarIcmsPedido");
        p.GerarCXAPre = ParamTexto(q, "GerarCXAPre");
        p.AgruparVendas = ParamTexto(q, "AgruparVendas");
        p.CodServicoFrete = ParamTexto(q, "CodServicoFrete");
        // Stays a text, and CarregaParametros compares it with "S" to decide whether
        // CarregaParaPosto runs.
        p.UsaPosto = ParamTexto(q, "UsaPosto");
        p.GrupoCombustivel = ParamTexto(q, "GrupoCombustivel");
        p.CdOperLiqEcf = ParamTexto(q, "CdOperLiqEcf");
        p.IPCDL = ParamTexto(q, "IPCDL");
        p.OperCDL = ParamTexto(q, "OperCDL");
        p.SenhaCDL = ParamTexto(q, "SenhaCDL");
        p.AcessoCDL = ParamTexto(q, "AcessoCDL");
        p.ReimportaPedido = ParamTexto(q, "ReimportaPedido");
        p.ImprimeReferencia = ParamTexto(q, "ImprimeReferencia");
        p.GravaCliente = ParamTexto(q, "GravaCliente");
        p.CalculaJurosMedio = ParamTexto(q, "CalculaJurosMedio");
        p.ContaCxaLiq = ParamTexto(q, "ContaCxaLiq");
        p.PermiteTrocoCheque = ParamTexto(q, "PermiteTrocoCheque");
        p.ContaCxaTrocoCheque = ParamTexto(q, "ContaCxaTrocoCheque");
        p.SolicitaVendedor2 = ParamTexto(q, "SolicitaVendedor2");
        p.ContaCxaPrazo = ParamTexto(q, "ContaCxaPrazo");
        p.TelefoneContato = ParamTexto(q, "TelefoneContato");
        p.ConvenioNovartis = ParamTexto(q, "ConvenioNovartis");
        p.ClienteChequeDevolvido = ParamTexto(q, "ClienteChequeDevolvido");
        p.GerarTrocoCredito = ParamTexto(q, "GerarTrocoCredito");
        p.CreditoTrocoCheque = ParamTexto(q, "CreditoTrocoCheque");
        p.DescontoProdutoPromocao = ParamTexto(q, "DescontoProdutoPromocao");
        p.TipoOperPedOriginal = ParamTexto(q, "TipoOperPedOriginal");
        p.Contacxsan = ParamTexto(q, "Contacxsan");
        p.Contacxsup = ParamTexto(q, "Contacxsup");
        p.UsuarioProxyWS = ParamTexto(q, "UsuarioProxyWS");
        p.SenhaProxyWS = ParamTexto(q, "SenhaProxyWS");
        p.UsuarioProxyWSJava = ParamTexto(q, "UsuarioProxyWSJava");
        p.SenhaProxyWSJava = ParamTexto(q, "SenhaProxyWSJava");
        p.BloqVendaVlrMax = ParamTexto(q, "BloqVendaVlrMax");
        p.UsuarioProxyWSPedido = ParamTexto(q, "UsuarioProxyWSPedido");
        p.SenhaProxyWSPedido = ParamTexto(q, "SenhaProxyWSPedido");
        p.FonteTributoAprox = ParamTexto(q, "FonteTributoAprox");
        p.UrlValidacaoCliente = ParamTexto(q, "UrlValidacaoCliente");
        p.UsaIntegVidivazur = ParamTexto(q, "UsaIntegVidivazur");
        p.TIPODOCRECEBER = ParamTexto(q, "TIPODOCRECEBER");
        p.TIPODOCCARTAO = ParamTexto(q, "TIPODOCCARTAO");
        p.FormaPagtoLiquidacao = ParamTexto(q, "FormaPagtoLiquidacao");
        // From here on the S columns become bool. Some switches above, UsaPosto among them, keep
        // the letter, so code that uses a setting has to know which form it has.
        p.AcrescimoItem = ParamFlag(q, "AcrescimoItem");
        p.VendaSubsidio = ParamFlag(q, "VendaSubsidio");
        p.UsarNomeAdmNaFormaPagto = ParamFlag(q, "UsarNomeAdmNaFormaPagto");
        p.UsaConsCDL = ParamFlag(q, "UsaConsCDL");
        p.VendedorOperador = ParamFlag(q, "VendedorOperador");
        p.SincronizarVenda = ParamFlag(q, "SincronizarVenda");
        p.ImportaSomentePedidoFaturado = ParamFlag(q, "ImportaSomentePedidoFaturado");
        // Also used at the end of this method, where it decides whether the branch table is read
        // for p.Tabela.
        p.UsaSistemaWeb = ParamFlag(q, "UsaSistemaWeb");
        p.ExigeAberturaDia = ParamFlag(q, "ExigeAberturaDia");
        p.ExigeImportacaoDav = ParamFlag(q, "ExigeImportacaoDav");
        // One of the switches RetornaRedeTefConfigurada goes through, in a fixed order, to name
        // the card network.
        p.UsaCartaoNovartis = ParamFlag(q, "UsaCartaoNovartis");
        p.SolicitaConfirmacaoPesagem = ParamFlag(q, "SolicitaConfirmacaoPesagem");
        p.OrcVendaAssistida = ParamFlag(q, "OrcVendaAssistida");
        p.UtilizaPrecoFormaPgto = ParamFlag(q, "UtilizaPrecoFormaPgto");
        p.PrioridadeMensagemFixa = ParamFlag(q, "PrioridadeMensagemFixa");
        p.VenderSomenteCodBarra = ParamFlag(q, "VenderSomenteCodBarra");
        p.ImpNumMaqCupom = ParamFlag(q, "ImpNumMaqCupom");
        p.ImportaPedVlrLiquido = ParamFlag(q, "ImportaPedVlrLiquido");
        p.ControlaDoacoesEntidades = ParamFlag(q, "ControlaDoacoesEntidades");
        p.ImpAutRelGerencial = ParamFlag(q, "ImpAutRelGerencial");
        p.ImpAutDocAuxVenda = ParamFlag(q, "ImpAutDocAuxVenda");
        p.usacat52 = ParamFlag(q, "usacat52");
        p.UsaNotaFiscalGoiana = ParamFlag(q, "UsaNotaFiscalGoiana");
        p.ImprimeGradeCupom = ParamFlag(q, "ImprimeGradeCupom");
        p.usaPreVenda = ParamFlag(q, "usaPreVenda");
        p.UtilizaDavOs = ParamFlag(q, "UtilizaDavOs");
        p.ImportaOSQuelmoSeguro = ParamFlag(q, "ImportaOSQuelmoSeguro");
        // Beyond its own use, this switch decides how a stored card row finds its administrator:
        // BuscaConvenios when it is on, BuscaBandeira when it is off.
        p.UtilizaDavJava = ParamFlag(q, "UtilizaDavJava");
        p.ImportaServicoParaCupom = ParamFlag(q, "ImportaServicoParaCupom");
        p.UsaCupomMania = ParamFlag(q, "UsaCupomMania");
        p.mostrabotoesimportacao = ParamFlag(q, "mostrabotoesimportacao");
        p.ValidaEstGrade = ParamFlag(q, "ValidaEstGrade");
        p.UsaMinasLegal = ParamFlag(q, "UsaMinasLegal");
        p.ControlarTurno = ParamFlag(q, "ControlarTurno");
        p.UsaNotaLegal = ParamFlag(q, "UsaNotaLegal");
        p.UsaConcessaoCreditos = ParamFlag(q, "UsaConcessaoCreditos");
        p.UsaParaibaLegal = ParamFlag(q, "UsaParaibaLegal");
        p.ImportaPedidoWS = ParamFlag(q, "ImportaPedidoWS");
        p.ImportaEstoqueWS = ParamFlag(q, "ImportaEstoqueWS");
        p.UsaDevolucao = ParamFlag(q, "UsaDevolucao");
        p.CalcTributoAprox = ParamFlag(q, "CalcTributoAprox");
        p.UsaConciliacaoCartao = ParamFlag(q, "UsaConciliacaoCartao");
        p.ValidaSaldoLiquidacoes = ParamFlag(q, "ValidaSaldoLiquidacoes");
        p.TrocaNomeConvCartao = ParamFlag(q, "TrocaNomeConvCartao");
        p.UtilizaPAFECF = ParamFlag(q, "UtilizaPAFECF");
        p.UsaCupomTroca = ParamFlag(q, "UsaCupomTroca");
        p.CondImpCupomVinculado = ParamInteiro(q, "CondImpCupomVinculado");
        p.ViasCupomVinculado = ParamInteiro(q, "ViasCupomVinculado");
        p.TipoGerCupomEmit = ParamInteiro(q, "TipoGerCupomEmit");
        p.NumeroViasRecibo = ParamInteiro(q, "NumeroViasRecibo");
        p.PortaCDL = ParamInteiro(q, "PortaCDL");
        p.TimeOutCDL = ParamInteiro(q, "TimeOutCDL");
        p.Carencia = ParamInteiro(q, "Carencia");
        p.TipoRelGerencial = ParamInteiro(q, "TipoRelGerencial");
        p.DescontoISSQN = ParamInteiro(q, "DescontoISSQN");
        p.TimerBuscaImpAut = ParamInteiro(q, "TimerBuscaImpAut");
        // Stays a number, whereas many settings with a similar name are bool, so it has to be
        // compared as a number.
        p.UsaFechamentoCaixaporEcf = ParamInteiro(q, "UsaFechamentoCaixaporEcf");
        p.IntervaloSincJava = ParamInteiro(q, "IntervaloSincJava");
        p.PesqClientePor = ParamInteiro(q, "PesqClientePor");
        p.DiasValidosCupomTroca = ParamInteiro(q, "DiasValidosCupomTroca");
        p.TempoValidoCupomTroca = ParamInteiro(q, "TempoValidoCupomTroca");
        p.Tipoambrz = ParamInteiro(q, "Tipoambrz");
        p.MemoriaFiscalEmArquivo = ParamInteiro(q, "MemoriaFiscalEmArquivo");
        p.IncluiItensImportacaoPedidos = ParamInteiro(q, "IncluiItensImportacaoPedidos");
        p.InformaCreditoDisponivel = ParamInteiro(q, "InformaCreditoDisponivel");
        p.SolicitaEmailCliente = ParamInteiro(q, "SolicitaEmailCliente");
        p.LinhasEntreComprovantesTEF = ParamInteiro(q, "LinhasEntreComprovantesTEF");
        p.ImprimeEndereco = ParamInteiro(q, "ImprimeEndereco");
        p.ImpressaoEconomicaTEF = ParamInteiro(q, "ImpressaoEconomicaTEF");
        p.TipoConciliador = ParamInteiro(q, "TipoConciliador");
        p.TROCANSUCTFAUTTAR = ParamInteiro(q, "TROCANSUCTFAUTTAR");
        // Read as a real number, so a limit of 12.5 keeps its decimals.
        p.PercDescontoMaximo = ParamReal(q, "PercDescontoMaximo");
        p.VlrMaxCx = ParamReal(q, "VlrMaxCx");
        // These columns store 1 for on. Read with ParamFlag the text "1" would be compared with
        // "S", and the switch would stay off.
        p.MostrarCodGradeNaVenda = ParamFlag1(q, "MostrarCodGradeNaVenda");
        p.RecuperaDadosCupons = ParamFlag1(q, "RecuperaDadosCupons");
        p.UsaFundoCaixaOperador = ParamFlag1(q, "UsaFundoCaixaOperador");
        p.DesconsideraReceberLiquidado = ParamFlag1(q, "DesconsideraReceberLiquidado");
        p.UsaIdentificadorCheckout = ParamFlag1(q, "UsaIdentificadorCheckout");
        // Each line of the stored text becomes one entry of the vector; an empty column or a
        // missing row gives an empty vector rather than one blank line.
        p.DadosCupomVinculado = ParamLinhas(q, "DadosCupomVinculado");
        p.DadosClienteConfigManual = ParamLinhas(q, "DadosClienteConfigManual");
        // Works only after UsaSistemaWeb was read above. The same query object is used again, so
        // it is closed before its text changes, and the ParamEcf row can no longer be read from
        // here on. With the switch off p.Tabela is not touched and keeps its earlier value.
        if (p.UsaSistemaWeb) {
            q.Close();
            q.SetSQL(catalogo::SqlFiliaisParamEcf());
            // The new text has its own parameter, so the company is bound a second time.
            q.ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(p));
            q.Open();
            p.Tabela = ParamTexto(q, "Tabela");
        }
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        // Released before the alert, so the query is not held while the message is shown.
        LiberaQuery(qp);
        FalhaObrigatoria("ParamEcf", e);
    }
}

// No company is bound here, and the code never moves to a second row, so the first row the select
// returns is the one that applies. A failed read counts as a missing required table.
void TDmFireBird::CarregaParaWeb(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaWeb());
        q.Open();
        p.ProdutosChip = ParamTexto(q, "ProdutosChip");
        p.GrupoProdCel = ParamTexto(q, "GrupoProdCel");
        p.GrupoAcessorios = ParamTexto(q, "GrupoAcessorios");
        p.EmpresaReceber = ParamTexto(q, "EmpresaReceber");
        // With a blank column or no row at all, the company of the till takes its place. The test
        // has to follow the assignment above, because it judges the value just read.
        if (p.EmpresaReceber.empty()) p.EmpresaReceber = consultas::CodEmpresaPdv(p);
        p.NomeOperadora = ParamTexto(q, "NomeOperadora");
        p.UFOperadora = ParamTexto(q, "UFOperadora");
        p.PrecoParcela = ParamTexto(q, "PrecoParcela");
        p.ServPacoteDados = ParamTexto(q, "ServPacoteDados");
        p.GrupoProdModem = ParamTexto(q, "GrupoProdModem");
        p.ServClaroPoc = ParamTexto(q, "ServClaroPoc");
        p.ServPortabilidade = ParamTexto(q, "ServPortabilidade");
        p.TipoVendaServTim = ParamTexto(q, "TipoVendaServTim");
        p.InfNumContrato = ParamFlag(q, "InfNumContrato");
        p.GeraRecFinancPDV = ParamFlag(q, "GeraRecFinancPDV");
        p.ServOperEcf = ParamFlag(q, "ServOperEcf");
        p.TamanhoContrato = ParamInteiro(q, "TamanhoContrato");
        p.VenderSerialAntigo = ParamInteiro(q, "VenderSerialAntigo");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParaWEB", e);
    }
}

// Optional table: an error only shows the alert, and the load continues with whatever was copied
// before it. Like ParaWEB it is read without a company, first row only.
void TDmFireBird::CarregaParaFat(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaFat());
        q.Open();
        p.ClienteAtrasoNF = ParamTexto(q, "ClienteAtrasoNF");
        p.ChecaLimiteCliente = ParamTexto(q, "ChecaLimiteCliente");
        p.CtaCxaVdVista = ParamTexto(q, "CtaCxaVdVista");
        // This one goes through its setter while its neighbours are assigned directly; keep the
        // call so that the work of SetClienteAv is not bypassed.
        p.SetClienteAv(ParamTexto(q, "ClienteAv"));
        p.ControleSerie = ParamTexto(q, "ControleSerie");
        p.ControleGrade = ParamTexto(q, "ControleGrade");
        p.UsaAberturaCaixa = ParamTexto(q, "UsaAberturaCaixa");
        p.ControleLote = ParamTexto(q, "ControleLote");
        p.CtaCxaVdPre = ParamTexto(q, "CtaCxaVdPre");
        p.PrecoPorFilial = ParamFlag(q, "PrecoPorFilial");
        p.ControlaProdutoFracionado = ParamFlag(q, "ControlaProdutoFracionado");
        p.UtilizaControleEntrega = ParamFlag(q, "UtilizaControleEntrega");
        p.DescontoAtacado = ParamInteiro(q, "DescontoAtacado");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaOpcional("ParaFat", e);
    }
}

// An empty table is not an error here: it shows no alert and resets these fields to empty text,
// false and 0. Only an exception leads to the message, and then the fields not yet reached keep
// their values.
void TDmFireBird::CarregaParaCad(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaCad());
        q.Open();
        p.SenhaLibECF = ParamTexto(q, "SenhaLibECF");
        p.BloqCgcInvCli = ParamTexto(q, "BloqCgcInvCli");
        p.CodigoFeed1 = ParamTexto(q, "CodigoFeed1");
        p.LiquidarDocAVistaRec = ParamTexto(q, "LiquidarDocAVistaRec");
        p.CodClienteEmp = ParamTexto(q, "CodClienteEmp");
        p.codempresaprod = ParamTexto(q, "codempresaprod");
        p.ConvenioFarmPopImp = ParamTexto(q, "ConvenioFarmPopImp");
        p.ConvenioFarmacia = ParamTexto(q, "ConvenioFarmacia");
        p.HabilitaCamposIntegCondPag = ParamFlag(q, "HabilitaCamposIntegCondPag");
        p.ControlaFarmaciaPopular = ParamFlag(q, "ControlaFarmaciaPopular");
        p.UsaFarmPopImp = ParamFlag(q, "UsaFarmPopImp");
        // The one real number of this table; with no row it becomes 0.0.
        p.IssPadrao = ParamReal(q, "IssPadrao");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaOpcional("ParaCad", e);
    }
}

namespace {
// The comparison is exact, accents and capitals included, so "Referência" gives R while
// "referencia" gives nothing. The encoding of these literals must therefore be the one in which
// the column arrives. An unknown or empty key adds no letter.
std::string LetraChave(const std::string& chave) {
    if (chave == "Código Produto") return "C";
    if (chave == "Referência") return "R";
    if (chave == "Referência Fabricante") return "F";
    return "";
}
} // namespace

// Joins three stored key names into the text that orders the product search, one letter for each
// key. A failed read is treated as a missing required table, and OrdemPesquisa is then left as it
// was.
void TDmFireBird::CarregaParaPesq(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaPesq());
        q.Open();
        // The position of the letter is the position of the key: Referência, Código Produto and
        // Referência Fabricante give "RCF".
        std::string ordem = LetraChave(ParamTexto(q, "Chave1")) + LetraChave(ParamTexto(q, "Chave2")) +
                            LetraChave(ParamTexto(q, "Chave3"));
        // One unrecognised key discards the whole choice: "RC" has only two letters, so "CRF" is
        // used. An empty table ends the same way. Length is the only test, so a repeated key such
        // as "CCR" is kept.
        p.OrdemPesquisa = ordem.size() < 3 ? std::string("CRF") : ordem;
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParaPesq", e);
    }
}

// Called only when UsaPosto is "S"; otherwise these settings keep the values they had before the
// load. An error here warns and does not stop the till.
void TDmFireBird::CarregaParaPosto(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaPosto());
        q.Open();
        p.CodConvenioCTF = ParamTexto(q, "CodConvenioCTF");
        p.ClienteConsumoProprio = ParamTexto(q, "ClienteConsumoProprio");
        p.ImpEncMsgPromo = ParamFlag(q, "ImpEncMsgPromo");
        p.UsaConcentrador = ParamFlag(q, "UsaConcentrador");
        p.CorrigeLitragem = ParamFlag(q, "CorrigeLitragem");
        p.ExigeEncAbastManual = ParamFlag(q, "ExigeEncAbastManual");
        p.VisualizaStatusBomba = ParamFlag(q, "VisualizaStatusBomba");
        p.UsaValeCompras = ParamFlag(q, "UsaValeCompras");
        p.Validade = ParamInteiro(q, "Validade");
        // Stored as 1 for on, unlike the S columns above it, and so read with the other helper.
        p.IMPDADOSCLIENTEINICIOCUPOM = ParamFlag1(q, "IMPDADOSCLIENTEINICIOCUPOM");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaOpcional("ParaPosto", e);
    }
}

// With a single column the two outcomes are easy to tell apart: an empty table sets
// EmiteMapaResumo to false, while a failed read leaves it unchanged and shows an alert.
void TDmFireBird::CarregaParaLiv(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaLiv());
        q.Open();
        p.EmiteMapaResumo = ParamFlag(q, "EmiteMapaResumo");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaOpcional("ParaLiv", e);
    }
}

// Required table: a failed read asks the application to end, since the interest settings might
// still hold earlier values. A table without rows passes without an alert and sets both figures to
// 0.
void TDmFireBird::CarregaParaRec(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaRec());
        q.Open();
        p.OpEntDocRec = ParamTexto(q, "OpEntDocRec");
        p.TaxaJuros = ParamReal(q, "TaxaJuros");
        // Read as a real number; it is a separate setting from the Carencia of ParamEcf, which is
        // an integer, and neither overwrites the other.
        p.CarenciaJuros = ParamReal(q, "CarenciaJuros");
        p.FinancClienteTodasFiliais = ParamFlag(q, "FinancClienteTodasFiliais");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParaRec", e);
    }
}

// Required like ParaRec, although it mixes telephone limits with sale and printing switches: if
// its read fails, the request to end follows whichever of them the till uses.
void TDmFireBird::CarregaParaTlm(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaTlm());
        q.Open();
        p.PermiteVendaSemPlano = ParamFlag(q, "PermiteVendaSemPlano");
        // The two limits are copied as stored, without a check that the lower one is below the
        // upper one. With no row both are 0.
        p.LimiteInferiorFone = ParamInteiro(q, "LimiteInferiorFone");
        p.LimiteSuperiorFone = ParamInteiro(q, "LimiteSuperiorFone");
        p.PedirMidiaPDV = ParamFlag(q, "PedirMidiaPDV");
        p.IMPRIMEDAVIMPFISCAL = ParamFlag(q, "IMPRIMEDAVIMPFISCAL");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParaTlm", e);
    }
}

// The one loader here without a query of its own and without a handler. It runs last in
// CarregaParametros, so a failure reaches that method's caller and does not cost any of the other
// tables.
void TDmFireBird::CarregaBuscaDavWS(TParamsEcf& p) {
    // The PARANFE record of the company through the parameter cache, on this module's
    // connection; a failure propagates out of the creation.
    TParanfe* paranfe = TParametrosBO::getInstancia(CnMirvano.get()).getParanfe(consultas::CodEmpresaPdv(p));
    // A company without a record gets an empty text, so the setting is overwritten in both cases
    // and does not carry over from an earlier load. The record is only read through the pointer
    // and is not freed here.
    p.Buscardavws = paranfe ? paranfe->GetBuscardavws() : std::string();
}

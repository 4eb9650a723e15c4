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

namespace {

using plat::db::Query;

// The forms of a loaded column. An empty table reads as empty text, 0 and false.
std::string Texto(Query& q, const char* c) { return q.Eof() ? std::string() : q.FieldByName(c).AsString(); }
bool Flag(Query& q, const char* c) { return Texto(q, c) == "S"; }
int Inteiro(Query& q, const char* c) { return q.Eof() ? 0 : q.FieldByName(c).AsInteger(); }
double Real(Query& q, const char* c) { return q.Eof() ? 0.0 : q.FieldByName(c).AsFloat(); }
bool Flag1(Query& q, const char* c) { return Inteiro(q, c) == 1; }
std::vector<std::string> Linhas(Query& q, const char* c) {
    std::vector<std::string> linhas;
    const std::string texto = q.Eof() ? std::string() : q.FieldByName(c).AsBlobText();
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(linha);
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    return linhas;
}

std::string CodEmpresa(const TParamsEcf& params) {
    TControlePDV* controle = ControlePDV();
    return controle ? controle->getCodEmpresa() : params.CodEmpresa;
}

// A required table: the alert, then the application is asked to end.
void FalhaObrigatoria(const std::string& tabela, const std::exception& e) {
    ExibeMensagem("Ocorreu um Erro ao tentar ler a tabela " + tabela + ".\r"
                  "Execute o programa de configuração para corrigir este problema:\r" + e.what(),
                  tmAlerta, btOk);
    SolicitaTerminoAplicacao();
}

// An optional table: the alert, and the load goes on.
void FalhaOpcional(const std::string& tabela, const std::exception& e) {
    ExibeMensagem("Ocorreu um erro ao tentar ler a Tabela " + tabela + ".\r" + e.what(), tmAlerta, btOk);
}

} // namespace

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
    if (Params.UsaPosto == "S") CarregaParaPosto(Params);
    if (Params.UsaNFCe) {
        CarregaParaNFCe(Params);
        CarregaParaMfe(Params);
    }
    if (Params.UsaSatCfe) CarregaParaSat(Params);
    if (Params.UsaMFe) CarregaParaMfe(Params);
    if (Params.UsaNFSe) CarregaParaNfse(Params);
    CarregaBuscaDavWS(Params);
}

void TDmFireBird::CarregaParamEcf(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        // The company code is bound, not quoted into the text.
        q.SetSQL(catalogo::SqlParamEcf());
        q.ParamByName("PCodEmpresa").AsString(CodEmpresa(p));
        q.Open();
        p.EncerramentoRapido = Texto(q, "EncerramentoRapido");
        p.CdOPerEcf = Texto(q, "CdOPerEcf");
        p.CdOperImp = Texto(q, "CdOperImp");
        p.TpDocRecPad = Texto(q, "TpDocRecPad");
        p.ValidarEst = Texto(q, "ValidarEst");
        p.AtualizaEst = Texto(q, "AtualizaEst");
        p.HistCliBdServ = Texto(q, "HistCliBdServ");
        p.ImpDadosCliente = Texto(q, "ImpDadosCliente");
        p.FocoQuant = Texto(q, "FocoQuant");
        p.DescontoItem = Texto(q, "DescontoItem");
        p.DescontoFinal = Texto(q, "DescontoFinal");
        p.SolicitaVendedor = Texto(q, "SolicitaVendedor");
        p.ImpRelGerZ = Texto(q, "ImpRelGerZ");
        p.ImpDocAuxVenda = Texto(q, "ImpDocAuxVenda");
        p.ImportaPedido = Texto(q, "ImportaPedido");
        p.ImportaComanda = Texto(q, "ImportaComanda");
        p.ImportaOrcamento = Texto(q, "ImportaOrcamento");
        p.ImpMSGDocAux = Texto(q, "ImpMSGDocAux");
        p.AlterarCliente = Texto(q, "AlterarCliente");
        p.AlterarPrazo = Texto(q, "AlterarPrazo");
        p.AlterarDescAcre = Texto(q, "AlterarDescAcre");
        p.LibClieBloqueado = Texto(q, "LibClieBloqueado");
        p.PathCupomEmit = Texto(q, "PathCupomEmit");
        p.MensagemFixa = Texto(q, "MensagemFixa");
        p.MensagemFixa2 = Texto(q, "MensagemFixa2");
        p.MensagemFixa3 = Texto(q, "MensagemFixa3");
        p.ImpOrcFechado = Texto(q, "ImpOrcFechado");
        p.RateiaFrete = Texto(q, "RateiaFrete");
        p.PrioridadeEstoqueECF = Texto(q, "PrioridadeEstoqueECF");
        p.UsarIcmsPedido = Texto(q, "UsarIcmsPedido");
        p.GerarCXAPre = Texto(q, "GerarCXAPre");
        p.AgruparVendas = Texto(q, "AgruparVendas");
        p.CodServicoFrete = Texto(q, "CodServicoFrete");
        p.UsaPosto = Texto(q, "UsaPosto");
        p.GrupoCombustivel = Texto(q, "GrupoCombustivel");
        p.CdOperLiqEcf = Texto(q, "CdOperLiqEcf");
        p.IPCDL = Texto(q, "IPCDL");
        p.OperCDL = Texto(q, "OperCDL");
        p.SenhaCDL = Texto(q, "SenhaCDL");
        p.AcessoCDL = Texto(q, "AcessoCDL");
        p.ReimportaPedido = Texto(q, "ReimportaPedido");
        p.ImprimeReferencia = Texto(q, "ImprimeReferencia");
        p.GravaCliente = Texto(q, "GravaCliente");
        p.CalculaJurosMedio = Texto(q, "CalculaJurosMedio");
        p.ContaCxaLiq = Texto(q, "ContaCxaLiq");
        p.PermiteTrocoCheque = Texto(q, "PermiteTrocoCheque");
        p.ContaCxaTrocoCheque = Texto(q, "ContaCxaTrocoCheque");
        p.SolicitaVendedor2 = Texto(q, "SolicitaVendedor2");
        p.ContaCxaPrazo = Texto(q, "ContaCxaPrazo");
        p.TelefoneContato = Texto(q, "TelefoneContato");
        p.ConvenioNovartis = Texto(q, "ConvenioNovartis");
        p.ClienteChequeDevolvido = Texto(q, "ClienteChequeDevolvido");
        p.GerarTrocoCredito = Texto(q, "GerarTrocoCredito");
        p.CreditoTrocoCheque = Texto(q, "CreditoTrocoCheque");
        p.DescontoProdutoPromocao = Texto(q, "DescontoProdutoPromocao");
        p.TipoOperPedOriginal = Texto(q, "TipoOperPedOriginal");
        p.Contacxsan = Texto(q, "Contacxsan");
        p.Contacxsup = Texto(q, "Contacxsup");
        p.UsuarioProxyWS = Texto(q, "UsuarioProxyWS");
        p.SenhaProxyWS = Texto(q, "SenhaProxyWS");
        p.UsuarioProxyWSJava = Texto(q, "UsuarioProxyWSJava");
        p.SenhaProxyWSJava = Texto(q, "SenhaProxyWSJava");
        p.BloqVendaVlrMax = Texto(q, "BloqVendaVlrMax");
        p.UsuarioProxyWSPedido = Texto(q, "UsuarioProxyWSPedido");
        p.SenhaProxyWSPedido = Texto(q, "SenhaProxyWSPedido");
        p.FonteTributoAprox = Texto(q, "FonteTributoAprox");
        p.UrlValidacaoCliente = Texto(q, "UrlValidacaoCliente");
        p.UsaIntegVidivazur = Texto(q, "UsaIntegVidivazur");
        p.TIPODOCRECEBER = Texto(q, "TIPODOCRECEBER");
        p.TIPODOCCARTAO = Texto(q, "TIPODOCCARTAO");
        p.FormaPagtoLiquidacao = Texto(q, "FormaPagtoLiquidacao");
        p.AcrescimoItem = Flag(q, "AcrescimoItem");
        p.VendaSubsidio = Flag(q, "VendaSubsidio");
        p.UsarNomeAdmNaFormaPagto = Flag(q, "UsarNomeAdmNaFormaPagto");
        p.UsaConsCDL = Flag(q, "UsaConsCDL");
        p.VendedorOperador = Flag(q, "VendedorOperador");
        p.SincronizarVenda = Flag(q, "SincronizarVenda");
        p.ImportaSomentePedidoFaturado = Flag(q, "ImportaSomentePedidoFaturado");
        p.UsaSistemaWeb = Flag(q, "UsaSistemaWeb");
        p.ExigeAberturaDia = Flag(q, "ExigeAberturaDia");
        p.ExigeImportacaoDav = Flag(q, "ExigeImportacaoDav");
        p.UsaCartaoNovartis = Flag(q, "UsaCartaoNovartis");
        p.SolicitaConfirmacaoPesagem = Flag(q, "SolicitaConfirmacaoPesagem");
        p.OrcVendaAssistida = Flag(q, "OrcVendaAssistida");
        p.UtilizaPrecoFormaPgto = Flag(q, "UtilizaPrecoFormaPgto");
        p.PrioridadeMensagemFixa = Flag(q, "PrioridadeMensagemFixa");
        p.VenderSomenteCodBarra = Flag(q, "VenderSomenteCodBarra");
        p.ImpNumMaqCupom = Flag(q, "ImpNumMaqCupom");
        p.ImportaPedVlrLiquido = Flag(q, "ImportaPedVlrLiquido");
        p.ControlaDoacoesEntidades = Flag(q, "ControlaDoacoesEntidades");
        p.ImpAutRelGerencial = Flag(q, "ImpAutRelGerencial");
        p.ImpAutDocAuxVenda = Flag(q, "ImpAutDocAuxVenda");
        p.usacat52 = Flag(q, "usacat52");
        p.UsaNotaFiscalGoiana = Flag(q, "UsaNotaFiscalGoiana");
        p.ImprimeGradeCupom = Flag(q, "ImprimeGradeCupom");
        p.usaPreVenda = Flag(q, "usaPreVenda");
        p.UtilizaDavOs = Flag(q, "UtilizaDavOs");
        p.ImportaOSQuelmoSeguro = Flag(q, "ImportaOSQuelmoSeguro");
        p.UtilizaDavJava = Flag(q, "UtilizaDavJava");
        p.ImportaServicoParaCupom = Flag(q, "ImportaServicoParaCupom");
        p.UsaCupomMania = Flag(q, "UsaCupomMania");
        p.mostrabotoesimportacao = Flag(q, "mostrabotoesimportacao");
        p.ValidaEstGrade = Flag(q, "ValidaEstGrade");
        p.UsaMinasLegal = Flag(q, "UsaMinasLegal");
        p.ControlarTurno = Flag(q, "ControlarTurno");
        p.UsaNotaLegal = Flag(q, "UsaNotaLegal");
        p.UsaConcessaoCreditos = Flag(q, "UsaConcessaoCreditos");
        p.UsaParaibaLegal = Flag(q, "UsaParaibaLegal");
        p.ImportaPedidoWS = Flag(q, "ImportaPedidoWS");
        p.ImportaEstoqueWS = Flag(q, "ImportaEstoqueWS");
        p.UsaDevolucao = Flag(q, "UsaDevolucao");
        p.CalcTributoAprox = Flag(q, "CalcTributoAprox");
        p.UsaConciliacaoCartao = Flag(q, "UsaConciliacaoCartao");
        p.ValidaSaldoLiquidacoes = Flag(q, "ValidaSaldoLiquidacoes");
        p.TrocaNomeConvCartao = Flag(q, "TrocaNomeConvCartao");
        p.UtilizaPAFECF = Flag(q, "UtilizaPAFECF");
        p.UsaCupomTroca = Flag(q, "UsaCupomTroca");
        p.CondImpCupomVinculado = Inteiro(q, "CondImpCupomVinculado");
        p.ViasCupomVinculado = Inteiro(q, "ViasCupomVinculado");
        p.TipoGerCupomEmit = Inteiro(q, "TipoGerCupomEmit");
        p.NumeroViasRecibo = Inteiro(q, "NumeroViasRecibo");
        p.PortaCDL = Inteiro(q, "PortaCDL");
        p.TimeOutCDL = Inteiro(q, "TimeOutCDL");
        p.Carencia = Inteiro(q, "Carencia");
        p.TipoRelGerencial = Inteiro(q, "TipoRelGerencial");
        p.DescontoISSQN = Inteiro(q, "DescontoISSQN");
        p.TimerBuscaImpAut = Inteiro(q, "TimerBuscaImpAut");
        p.UsaFechamentoCaixaporEcf = Inteiro(q, "UsaFechamentoCaixaporEcf");
        p.IntervaloSincJava = Inteiro(q, "IntervaloSincJava");
        p.PesqClientePor = Inteiro(q, "PesqClientePor");
        p.DiasValidosCupomTroca = Inteiro(q, "DiasValidosCupomTroca");
        p.TempoValidoCupomTroca = Inteiro(q, "TempoValidoCupomTroca");
        p.Tipoambrz = Inteiro(q, "Tipoambrz");
        p.MemoriaFiscalEmArquivo = Inteiro(q, "MemoriaFiscalEmArquivo");
        p.IncluiItensImportacaoPedidos = Inteiro(q, "IncluiItensImportacaoPedidos");
        p.InformaCreditoDisponivel = Inteiro(q, "InformaCreditoDisponivel");
        p.SolicitaEmailCliente = Inteiro(q, "SolicitaEmailCliente");
        p.LinhasEntreComprovantesTEF = Inteiro(q, "LinhasEntreComprovantesTEF");
        p.ImprimeEndereco = Inteiro(q, "ImprimeEndereco");
        p.ImpressaoEconomicaTEF = Inteiro(q, "ImpressaoEconomicaTEF");
        p.TipoConciliador = Inteiro(q, "TipoConciliador");
        p.TROCANSUCTFAUTTAR = Inteiro(q, "TROCANSUCTFAUTTAR");
        p.PercDescontoMaximo = Real(q, "PercDescontoMaximo");
        p.VlrMaxCx = Real(q, "VlrMaxCx");
        p.MostrarCodGradeNaVenda = Flag1(q, "MostrarCodGradeNaVenda");
        p.RecuperaDadosCupons = Flag1(q, "RecuperaDadosCupons");
        p.UsaFundoCaixaOperador = Flag1(q, "UsaFundoCaixaOperador");
        p.DesconsideraReceberLiquidado = Flag1(q, "DesconsideraReceberLiquidado");
        p.UsaIdentificadorCheckout = Flag1(q, "UsaIdentificadorCheckout");
        p.DadosCupomVinculado = Linhas(q, "DadosCupomVinculado");
        p.DadosClienteConfigManual = Linhas(q, "DadosClienteConfigManual");
        if (p.UsaSistemaWeb) {
            q.Close();
            q.SetSQL(catalogo::SqlFiliaisParamEcf());
            q.ParamByName("PCodEmpresa").AsString(CodEmpresa(p));
            q.Open();
            p.Tabela = Texto(q, "Tabela");
        }
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParamEcf", e);
    }
}

void TDmFireBird::CarregaParaWeb(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaWeb());
        q.Open();
        p.ProdutosChip = Texto(q, "ProdutosChip");
        p.GrupoProdCel = Texto(q, "GrupoProdCel");
        p.GrupoAcessorios = Texto(q, "GrupoAcessorios");
        p.EmpresaReceber = Texto(q, "EmpresaReceber");
        if (p.EmpresaReceber.empty()) p.EmpresaReceber = CodEmpresa(p);
        p.NomeOperadora = Texto(q, "NomeOperadora");
        p.UFOperadora = Texto(q, "UFOperadora");
        p.PrecoParcela = Texto(q, "PrecoParcela");
        p.ServPacoteDados = Texto(q, "ServPacoteDados");
        p.GrupoProdModem = Texto(q, "GrupoProdModem");
        p.ServClaroPoc = Texto(q, "ServClaroPoc");
        p.ServPortabilidade = Texto(q, "ServPortabilidade");
        p.TipoVendaServTim = Texto(q, "TipoVendaServTim");
        p.InfNumContrato = Flag(q, "InfNumContrato");
        p.GeraRecFinancPDV = Flag(q, "GeraRecFinancPDV");
        p.ServOperEcf = Flag(q, "ServOperEcf");
        p.TamanhoContrato = Inteiro(q, "TamanhoContrato");
        p.VenderSerialAntigo = Inteiro(q, "VenderSerialAntigo");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParaWEB", e);
    }
}

void TDmFireBird::CarregaParaFat(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaFat());
        q.Open();
        p.ClienteAtrasoNF = Texto(q, "ClienteAtrasoNF");
        p.ChecaLimiteCliente = Texto(q, "ChecaLimiteCliente");
        p.CtaCxaVdVista = Texto(q, "CtaCxaVdVista");
        p.SetClienteAv(Texto(q, "ClienteAv"));
        p.ControleSerie = Texto(q, "ControleSerie");
        p.ControleGrade = Texto(q, "ControleGrade");
        p.UsaAberturaCaixa = Texto(q, "UsaAberturaCaixa");
        p.ControleLote = Texto(q, "ControleLote");
        p.CtaCxaVdPre = Texto(q, "CtaCxaVdPre");
        p.PrecoPorFilial = Flag(q, "PrecoPorFilial");
        p.ControlaProdutoFracionado = Flag(q, "ControlaProdutoFracionado");
        p.UtilizaControleEntrega = Flag(q, "UtilizaControleEntrega");
        p.DescontoAtacado = Inteiro(q, "DescontoAtacado");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaOpcional("ParaFat", e);
    }
}

void TDmFireBird::CarregaParaCad(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaCad());
        q.Open();
        p.SenhaLibECF = Texto(q, "SenhaLibECF");
        p.BloqCgcInvCli = Texto(q, "BloqCgcInvCli");
        p.CodigoFeed1 = Texto(q, "CodigoFeed1");
        p.LiquidarDocAVistaRec = Texto(q, "LiquidarDocAVistaRec");
        p.CodClienteEmp = Texto(q, "CodClienteEmp");
        p.codempresaprod = Texto(q, "codempresaprod");
        p.ConvenioFarmPopImp = Texto(q, "ConvenioFarmPopImp");
        p.ConvenioFarmacia = Texto(q, "ConvenioFarmacia");
        p.HabilitaCamposIntegCondPag = Flag(q, "HabilitaCamposIntegCondPag");
        p.ControlaFarmaciaPopular = Flag(q, "ControlaFarmaciaPopular");
        p.UsaFarmPopImp = Flag(q, "UsaFarmPopImp");
        p.IssPadrao = Real(q, "IssPadrao");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaOpcional("ParaCad", e);
    }
}

namespace {
std::string LetraChave(const std::string& chave) {
    if (chave == "Código Produto") return "C";
    if (chave == "Referência") return "R";
    if (chave == "Referência Fabricante") return "F";
    return "";
}
} // namespace

void TDmFireBird::CarregaParaPesq(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaPesq());
        q.Open();
        std::string ordem = LetraChave(Texto(q, "Chave1")) + LetraChave(Texto(q, "Chave2")) +
                            LetraChave(Texto(q, "Chave3"));
        p.OrdemPesquisa = ordem.size() < 3 ? std::string("CRF") : ordem;
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParaPesq", e);
    }
}

void TDmFireBird::CarregaParaPosto(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaPosto());
        q.Open();
        p.CodConvenioCTF = Texto(q, "CodConvenioCTF");
        p.ClienteConsumoProprio = Texto(q, "ClienteConsumoProprio");
        p.ImpEncMsgPromo = Flag(q, "ImpEncMsgPromo");
        p.UsaConcentrador = Flag(q, "UsaConcentrador");
        p.CorrigeLitragem = Flag(q, "CorrigeLitragem");
        p.ExigeEncAbastManual = Flag(q, "ExigeEncAbastManual");
        p.VisualizaStatusBomba = Flag(q, "VisualizaStatusBomba");
        p.UsaValeCompras = Flag(q, "UsaValeCompras");
        p.Validade = Inteiro(q, "Validade");
        p.IMPDADOSCLIENTEINICIOCUPOM = Flag1(q, "IMPDADOSCLIENTEINICIOCUPOM");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaOpcional("ParaPosto", e);
    }
}

void TDmFireBird::CarregaParaLiv(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaLiv());
        q.Open();
        p.EmiteMapaResumo = Flag(q, "EmiteMapaResumo");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaOpcional("ParaLiv", e);
    }
}

void TDmFireBird::CarregaParaRec(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaRec());
        q.Open();
        p.OpEntDocRec = Texto(q, "OpEntDocRec");
        p.TaxaJuros = Real(q, "TaxaJuros");
        p.CarenciaJuros = Real(q, "CarenciaJuros");
        p.FinancClienteTodasFiliais = Flag(q, "FinancClienteTodasFiliais");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParaRec", e);
    }
}

void TDmFireBird::CarregaParaTlm(TParamsEcf& p) {
    std::unique_ptr<Query> qp;
    try {
        CriaQuery(qp);
        Query& q = *qp;
        q.SetSQL(catalogo::SqlParaTlm());
        q.Open();
        p.PermiteVendaSemPlano = Flag(q, "PermiteVendaSemPlano");
        p.LimiteInferiorFone = Inteiro(q, "LimiteInferiorFone");
        p.LimiteSuperiorFone = Inteiro(q, "LimiteSuperiorFone");
        p.PedirMidiaPDV = Flag(q, "PedirMidiaPDV");
        p.IMPRIMEDAVIMPFISCAL = Flag(q, "IMPRIMEDAVIMPFISCAL");
        LiberaQuery(qp);
    } catch (const std::exception& e) {
        LiberaQuery(qp);
        FalhaObrigatoria("ParaTlm", e);
    }
}

void TDmFireBird::CarregaBuscaDavWS(TParamsEcf& p) {
    // The PARANFE record of the company through the parameter cache, on this module's
    // connection; a failure propagates out of the creation.
    TParanfe* paranfe = TParametrosBO::getInstancia(CnMirvano.get()).getParanfe(CodEmpresa(p));
    p.Buscardavws = paranfe ? paranfe->GetBuscardavws() : std::string();
}

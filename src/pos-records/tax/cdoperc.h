/*
 * Holds one operation code as a plain record of public fields. It has no logic of its own: nothing
 * is validated, converted or cross-checked here, so the code that fills a record and the code that
 * reads it must agree on the values. Yes/no style settings are not stored in one uniform type, so
 * check a member's declaration before testing it.
 */
#pragma once
// An operation code: the row of CDOPERC that says how a sale, order or invoice behaves
// fiscally and financially.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

// Member names follow the column names, so renaming a member or changing its type also touches the
// link to the table and not just the C++ callers.
class TCdoperc : public plat::TPersistent {
    MV_CLASS(TCdoperc, plat::TPersistent)
public:
    // One published property per column, named like it. A record read from the table is made
    // blank (every field zero), so PisCofinsIncideICMS and OrigemProcessoC111 keep their
    // constructor values only in records the program builds itself.
    std::string Codoper;
    std::string Nop;
    std::string Descricao;
    // Zero is also the starting value, so a reader cannot tell a percentage of 0 from one that was
    // never set.
    double Percentual = 0;
    // Text members start empty, which is a state of its own beside whatever values the column
    // stores; a test for one value should allow for it.
    std::string Comissao;
    std::string Mapavenda;
    std::string Gerarec;
    std::string Icms;
    std::string Ipi;
    std::string Baseicm;
    std::string Atualest;
    std::string Geractb;
    std::string Geralivros;
    std::string Tpoperacao;
    std::string Gerapagar;
    std::string Baixaorc;
    std::string Devvenda;
    std::string Devcmp;
    std::string Intban;
    std::string Intcxa;
    std::string Intpredata;
    std::string Emitecheque;
    std::string Codbanco;
    std::string Codagen;
    std::string Conta;
    std::string Infcontacxa;
    std::string Entconsig;
    std::string Devconsig;
    std::string Saidconsig;
    std::string Devconsignaovend;
    std::string Geralivroipi;
    std::string Infobslivrofiscal;
    std::string Faturamentoconsignacao;
    std::string Fatmercconsig;
    std::string Gravacusto;
    std::string Ipisemprebaseicm;
    double Percpiscofins = 0;
    std::string Observacao;
    std::string Ipiincidefrete;
    std::string Imprimenf;
    std::string Outrasdespesastributadas;
    std::string Freteincideicms;
    std::string Tipovinculo;
    std::string Opcaovinculo;
    std::string Codvinculo;
    std::string Somenteimportacao;
    std::string Mapacompras;
    std::string Ipibasest;
    // Independent of Nop: nothing in this class falls back from one to the other.
    std::string Nop2;
    std::string Ativo;
    std::string Isencaoiss;
    std::string Substribmanual;
    std::string Solicitainssretido;
    std::string Nfeajuste;
    std::string Icmsbasereduzida;
    std::string Ipinfnaodestaca;
    std::string Stnfnaodestaca;
    // Numeric, unlike the text members before it, so it is compared with a number and starts at 0.
    int Transfentrefiliais = 0;
    std::string Abatefinanceirodevolucaonf;
    int Naogerapiscofins = 0;
    std::string Descontoreduzbaseipi;
    std::string Stdadosadicnaodestacar;
    std::string Usaformadepagamento;
    std::string Piscofinsincidefrete;
    std::string Piscofinsincideencargos;
    std::string Piscofinsincidedescontos;
    std::string Piscofinsincideipi;
    std::string Piscofinsincideseguro;
    std::string Piscofinsincideoutrasdespesas;
    std::string Piscofinsincideimpimportacao;
    std::string Piscofinsincideicmsst;
    std::string Antecipaicmsarroz;
    std::string Simplesfat;
    std::string Devolucaovariospedidos;
    std::string Devolucaosimbolica;
    std::string Operacaoexportacao;
    std::string Gerarcreditodebitodeipi;
    std::string Outrasdespesasincideicmsst;
    std::string Freteincideicmsst;
    std::string Usarnfajusteicmsst;
    // A number, while the similarly named Usarnfajusteicmsst above is text; the two are easily
    // confused and nothing here keeps them consistent.
    int Nfajusteicmsst = 0;
    std::string Seguroincideicms;
    std::string Seguroincideicmsst;
    std::string Contranotaprodutor;
    int Informardeducaobaseiss = 0;
    int Notacomplementovalor = 0;
    std::string ContaAnal;
    std::string Contacontabilservico;
    int TruncaValoresDevCompra = 0;
    int NotaComplementoImportacao = 0;
    int NotaFaturamentoECommerce = 0;
    int Geraicmsdesonerado = 0;
    std::string RegistroE311DIFAL;
    std::string RegistroE311FCP;
    std::string RegistroE316;
    int FaturamentoEntregaFutura = 0;
    int NFApuracaoICMSST = 0;
    // Starts at 1, unlike the neighbouring numbers, so a record built in the program has this on
    // unless it is set to 0 explicitly.
    int PisCofinsIncideICMS = 1;
    int TransitoJulgado = 0;
    // Starts at 2 in a record built by the program; code that compares such a record with one read
    // from the table must expect this difference.
    int OrigemProcessoC111 = 2;
    std::string IdentificacaoProcessoC111;
    // This member and the next are the only bool ones; the other settings use text or int.
    bool Notacomplementodifal = false;
    bool NotaComplementoFCP = false;
    int NotaAnulacaoFrete = 0;
    int NotaCreditoICMS = 0;
    int AbateOutrasDespesasDevCompra = 0;
    int ApropriacaoCreditoICMS = 0;
    int ClienteEmpresaNFe = 0;
    int MotivoDesoneracao = 0;
    int SimplesRemessa = 0;
    int UtilizacaoCreditoICMS = 0;
    // Text among numeric members: it starts empty, not 0.
    std::string ContaCxa_Padrao;
    int EntradaDescontoAbateICMS = 0;
    int EntradaDescCalcICMSItem = 0;
    int EntradaNaoAproveitaICMSST = 0;
    int EntradaCalculaImpostoPorValor = 0;
    int EntradaDeduzirICMS = 0;
    int EntradaDescBaseICMSST = 0;
    int EntradaEncargosIncidemICMS = 0;
    int EntradaAbateICMSDesonerado = 0;
    int EntradaDesconsideraSTTotalNF = 0;
    int EntradaTipoFiscal = 0;
    int GeraIcmsStNaoContribuinte = 0;
    int ParceiroTribDestinacaoMerc = 0;
};

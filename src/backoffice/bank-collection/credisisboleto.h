#pragma once
// The cooperative bank's slip service (bank "0097"): its six operations, the header, request and
// answer classes with their enumerations and wire values, and the reading of the XML text the
// answer carries in its `boleto` element. The system itself calls buscarBoletos only: its body is
// one buscarBoletos around one boleto. The header "header" carries the token and the agreement.
//
// On the wire every class writes its properties in the order declared here. A request (and the
// literal answers) stands directly under the operation's parameter element; TitulosRequest writes
// one `boleto` element per title with no wrapping list. Other lists are one element holding one
// element per item (named after the item's type); the answers' lists are read in both forms.
// Nested objects are held by value (std::optional where they may be absent), so an object owns
// and frees everything it holds. Dates travel as XML dates (yyyy-mm-dd), a zero date is not sent;
// empty texts and absent objects are not sent either. The service's numbers are floats on its
// side; they are held and written as doubles (shortest text that reads back).
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

enum class Especie { _3, _5, _2, _7, _1, _32 };
enum class Tipo { _, _4, _6 };
enum class TipoOperacao { INCLUSAO, ALTERACAO, BAIXA, BAIXA_MANUAL, CANCELAMENTO };
enum class TipoPeriodo { emissao, vencimento, cancelamento2, baixa_manual2, operacao, credito };
enum class LayoutImpressao { default_, carne, _vias };
enum class FormatoImpressao { pdf, html };
enum class tipo2 { _8, _9 };
enum class tipoEnvio { NENHUM, CARTORIO };

// What each member stands for on the wire.
std::string ValorWire(Especie v);
std::string ValorWire(Tipo v);
std::string ValorWire(TipoOperacao v);
std::string ValorWire(TipoPeriodo v);
std::string ValorWire(LayoutImpressao v);
std::string ValorWire(FormatoImpressao v);
std::string ValorWire(tipo2 v);
std::string ValorWire(tipoEnvio v);

// SOAP header "header".
struct Chave {
    std::string token;  // never logged
    std::string convenio;
};

struct BoletoRequest {
    std::string idWeb, grupoParcela, nossonumero;
    LayoutImpressao layout = LayoutImpressao::default_;
    FormatoImpressao formato = FormatoImpressao::pdf;
};

struct Periodo {
    TDateTime inicio;
    TDateTime fim;
    TipoPeriodo tipo = TipoPeriodo::operacao;
};

struct BoletosRequest {
    Periodo periodo;
    std::vector<TipoOperacao> operacoes;  // repeated `operacoes` elements
};

struct Erro {
    std::string code;
    std::string message;
};

struct Desconto {
    double valor = 0;
    TDateTime data;
    Tipo tipo = Tipo::_;
};

struct Carencia {
    tipo2 tipo = tipo2::_8;  // wire type "tipo"
    int dias = 0;
};

struct Juros {
    double valor = 0;
    std::optional<Carencia> carencia;
    Tipo tipo = Tipo::_;
};

struct Multa {
    double valor = 0;
    std::optional<Carencia> carencia;
    Tipo tipo = Tipo::_;
};

struct Endereco {
    std::string endereco, bairro, complemento, cep, cidade, uf, numero;
};

struct Contato {
    std::string contato;
    int tipoContato = 0;
};

struct Pessoa {
    std::string nome, nomeFantasia, cpfCnpj, identidade, dataNascimento;
    std::optional<Endereco> endereco;
    std::vector<Contato> contatos;  // list type "Contatos"
};

// Wire type "Operacao".
struct Operacao2 {
    TipoOperacao operacao = TipoOperacao::INCLUSAO;
    double valor = 0;
    std::string observacao, sistema, status, dataHora;
};

struct TituloResponse {
    std::string idWeb, grupoParcela;
    std::optional<Pessoa> avalista, pagador;
    int numeroSequencial = 0;
    std::string nossonumero, linhaDigitavel, codigoBarras, documento, dataEmissao, dataVencimento,
        dataLimitePagamento;
    double valor = 0;
    int quantidadeParcelas = 0;
    int parcela = 0;
    Especie codigoEspecie = Especie::_3;
    std::string instrucao;
    std::optional<Multa> multa;
    bool aberto = false;
    std::optional<Juros> juros;
    std::optional<Desconto> desconto1, desconto2, desconto3;
    std::optional<Carencia> protesto;
    std::vector<Operacao2> operacoes;  // list type "Operacoes"
    std::string descricao;
};

struct BoletoResponse {
    std::string boleto;  // an XML document (root "titulos" or "erros")
    std::vector<Erro> erros;
    std::vector<TituloResponse> titulos;
};

struct AlterarBoletoRequest {
    std::string idWeb;
    double valor = 0;
    std::optional<Carencia> protesto;
    TDateTime dataVencimento;
    std::string instrucao;
    std::optional<Multa> multa;
    std::optional<Juros> juros;
    std::optional<Desconto> desconto1, desconto2, desconto3;
    std::string documento;
    TDateTime dataLimitePagamento;
};

struct AlterarBoletoResponse {
    std::string idWeb;
    std::optional<Operacao2> operacao;
    std::vector<Erro> erros;
};

struct BaixarBoletoRequest {
    std::string idWeb;
    double valor = 0;
    TipoOperacao operacao = TipoOperacao::BAIXA;
};

struct BaixarBoletoResponse {
    std::optional<Operacao2> operacao;
    std::vector<Erro> erros;
};

struct TituloRequest {
    std::optional<Pessoa> avalista, pagador;
    std::string documento;
    TDateTime dataEmissao, dataVencimento, dataLimitePagamento;
    double valor = 0;
    std::string grupoParcela;
    std::string nossonumero;  // wire type "Nossonumero"
    int quantidadeParcelas = 0;
    int intervaloParcela = 0;
    LayoutImpressao layout = LayoutImpressao::default_;
    FormatoImpressao formato = FormatoImpressao::pdf;
    Especie codigoEspecie = Especie::_3;
    std::optional<Carencia> protesto;
    tipoEnvio tipoEnvio_ = tipoEnvio::NENHUM;  // element "tipoEnvio"
    std::string instrucao;
    std::optional<Multa> multa;
    std::optional<Juros> juros;
    std::optional<Desconto> desconto1, desconto2, desconto3;
    std::string descricao;
};

struct TitulosRequest {
    std::vector<TituloRequest> boleto;  // inline: one `boleto` element per title
};

// Where a client posts: the WSDL read at each call (service "WSDLCredisisBoleto", port
// "CredisisWebServicePort") or the service's address itself.
struct TLigacaoCredisis {
    bool wsdl = false;
    std::string endereco;
    std::string servico, porta;  // WSDL mode only
};

// The service, operations in the service's order. Every call posts one SOAP 1.1 envelope with the
// header; transport errors, SOAP faults and unreadable answers raise.
class CredisisWebService {
public:
    virtual ~CredisisWebService() = default;
    virtual BoletoResponse buscarBoleto(const Chave& cabecalho, const BoletoRequest& boleto) = 0;
    virtual BoletoResponse buscarBoletos(const Chave& cabecalho, const BoletosRequest& boleto) = 0;
    virtual AlterarBoletoResponse alterarBoleto(const Chave& cabecalho, const AlterarBoletoRequest& boleto) = 0;
    virtual BoletoResponse gerarBoleto(const Chave& cabecalho, const TituloRequest& boleto) = 0;
    virtual BoletoResponse gerarBoletos(const Chave& cabecalho, LayoutImpressao layout,
                                        const TitulosRequest& boletos) = 0;
    virtual BaixarBoletoResponse baixarBoleto(const Chave& cabecalho, const BaixarBoletoRequest& boleto) = 0;
    virtual const TLigacaoCredisis& Ligacao() const = 0;
};

// The client bound to an address: an empty one is the service's default (HTTPS; "/v2/ws", with
// "?wsdl" in WSDL mode) on the host of "Cobranca.ini" [CREDISIS] HOST. In WSDL mode the address is
// the service description, which names the endpoint and the namespace; the endpoint must be on the
// server the address names (the token travels in the envelope).
std::unique_ptr<CredisisWebService> GetCredisisWebService(bool useWSDL, const std::string& addr,
                                                          const std::string& caFile = {});
// The body the client posts for a buscarBoletos call (exposed for the stand-in and tests).
std::string EnvelopeBuscarBoletos(const std::string& xmlNamespace, const Chave& cabecalho,
                                  const BoletosRequest& boleto);

// One slip of the answer's XML text.
struct TTituloCredisis {
    struct Operacao {
        std::string operacao;
        double valor = 0;    // 0 when an operation that pays nothing leaves it out
        TDateTime dataHora;  // the day only, in Brasília
        // The moment, in seconds since day 0 in Brasília's time, when the answer gives a time:
        // it orders two operations of one day.
        std::optional<long long> momento;
        std::string dataHoraTexto;  // as the answer states it
    };
    std::string nossonumero, documento, cpfCnpj;
    double valor = 0;
    TDateTime dataVencimento;
    double desconto[3] = {0, 0, 0};
    std::vector<Operacao> operacoes;
    std::size_t posicao = 0;  // its place among the answer's slips, from 1
};
// A slip as a refusal names it: by its our-number, else its document (NomeDoBoleto), else its place
// in the answer ("Boleto 2 da resposta").
std::string NomeDoTituloCredisis(const TTituloCredisis& t);
struct TRespostaCredisis {
    // The root's name without spaces, in capitals: "TITULOS" (the slips), "ERROS" (a refusal) or
    // another, which carries nothing to post.
    std::string raiz;
    std::size_t filhos = 0;  // the root's children
    std::vector<TTituloCredisis> titulos;
    std::string erro;  // the first message of a root "erros"
};
// An operation whose amount is what was paid: its text, in capitals, is "BAIXA" or "ANTECIPACAO".
bool OperacaoPaga(const std::string& operacao);
// Whether the operation, in capitals, is one of those named (a piece of a name is none of them).
bool OperacaoEntre(const std::string& operacao, std::initializer_list<const char*> operacoes);
// Reads the `boleto` text with the platform's parser (no entities, no external access), strictly:
// an amount is digits with a decimal point (a discount may be blank, an operation that pays nothing
// may leave its amount out), what a BAIXA or ANTECIPACAO pays is money (respostabanco.h), a date is
// year-month-day (a time after it, with or without a zone, gives the day in Brasília), the
// our-number and the document fit the receivables' columns; anything else refuses the whole answer,
// naming slip and field ("Boleto <our-number>, campo <field>: ...", "Documento <document>, ..." for a
// slip without an our-number, "Boleto <n> da resposta" for one with neither), so that nothing is
// posted from it. An element given twice where a slip holds one (two `valor`, an operation's two
// `operacao`) is no answer either. The bank's texts quoted in a refusal or kept as its error are cut
// (`TextoDoBanco`).
TRespostaCredisis LeBoletosCredisis(const std::string& boletoXml);
// Which of a slip's operations make its record, scanned in order: the one that decides the
// occurrence (the latest date; of equal dates the later time when both state one, else the first) and the last of those taken on the way
// that pays ("BAIXA", "ANTECIPACAO"), whose amount the record carries. -1: none.
struct TDecisaoCredisis {
    int ocorrencia = -1;
    int pagamento = -1;
};
TDecisaoCredisis DecideOperacoes(const TTituloCredisis& t);
// Whether the operation, in capitals, runs the settlement ("BAIXA", "BAIXA_MANUAL", "ANTECIPACAO").
bool OperacaoLiquida(const std::string& operacao);
// Whether the operation runs a step of the run: a settlement or "CANCELAMENTO".
bool OperacaoDePasso(const std::string& operacao);
// Whether the service has an operation of that name, in capitals: its INCLUSAO, ALTERACAO, BAIXA,
// BAIXA_MANUAL and CANCELAMENTO, and ANTECIPACAO.
bool OperacaoConhecida(const std::string& operacao);
// Whether the run acts on the slip's operation `i`: the operation that decides the occurrence when
// it runs a step, and the paying one whose amount a settlement posts.
bool OperacaoAtuada(const TTituloCredisis& t, const TDecisaoCredisis& d, size_t i);
// An operation the run acts on (OperacaoAtuada) dates its movements and bounds its payment with its
// `dataHora`: every one lies inside the period asked (`inicio` to `fim`) and not after the work date
// (`trabalho`), or the whole answer is refused naming slip and field ("Boleto <our-number>, campo
// operacoes/dataHora: ...", the slip named as LeBoletosCredisis names it), before anything is posted (`MotivoDataDoBoleto`, respostabanco.h).
// Another operation's date refuses nothing.
void ConfereDatasCredisis(const TRespostaCredisis& resposta, TDateTime inicio, TDateTime fim, TDateTime trabalho);

// The query of the return screen for bank "0097": PARAMREM of the four values (none: false), the
// header from CLIENT_SECRET and NOCONVENIO, the period of the dates as kind "operacao", the
// operations INCLUSAO, BAIXA and CANCELAMENTO, the address PARAREC.URLWSBOLETOCREDISIS in WSDL
// mode. Any failure: "Erro ao consultar boletos.\rMotivo: " + the cause.
bool FConsultaBoletosCredisis(const std::string& codEmpresa, const std::string& codBanco, const std::string& agencia,
                              const std::string& conta, TDateTime inicio, TDateTime fim, BoletoResponse& resposta,
                              const std::string& caFile = {});

#pragma once
// The cooperative bank's slip service (bank "0097"): the wire values of its enumerations, the
// request of the one operation the system calls (buscarBoletos), the answer and the reading of the
// XML text the answer carries in its `boleto` element. The request body is one buscarBoletos
// around one boleto; the header "header" carries the token and the agreement.
#include <memory>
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

struct Periodo {
    TDateTime inicio;
    TDateTime fim;
    TipoPeriodo tipo = TipoPeriodo::operacao;
};

struct BoletosRequest {
    Periodo periodo;
    std::vector<TipoOperacao> operacoes;
};

struct Erro {
    std::string code;
    std::string message;
};

struct BoletoResponse {
    std::string boleto;  // an XML document (root "titulos" or "erros")
    std::vector<Erro> erros;
};

// The service as the system uses it.
class CredisisWebService {
public:
    virtual ~CredisisWebService() = default;
    virtual BoletoResponse buscarBoletos(const Chave& cabecalho, const BoletosRequest& boleto) = 0;
};

// The client bound to an address: an empty one is the service's default (HTTPS; "/v2/ws", with
// "?wsdl" in WSDL mode) on the host of "Cobranca.ini" [CREDISIS] HOST. In WSDL mode the address is
// the service description, which names the endpoint and the namespace.
std::unique_ptr<CredisisWebService> GetCredisisWebService(bool useWSDL, const std::string& addr,
                                                          const std::string& caFile = {});
// The body the client posts for a buscarBoletos call (exposed for the stand-in and tests).
std::string EnvelopeBuscarBoletos(const std::string& xmlNamespace, const Chave& cabecalho,
                                  const BoletosRequest& boleto);

// One slip of the answer's XML text.
struct TTituloCredisis {
    struct Operacao {
        std::string operacao;
        double valor = 0;
        TDateTime dataHora;
    };
    std::string nossonumero, documento, cpfCnpj;
    double valor = 0;
    TDateTime dataVencimento;
    double desconto[3] = {0, 0, 0};
    std::vector<Operacao> operacoes;
};
struct TRespostaCredisis {
    std::vector<TTituloCredisis> titulos;
    std::string erro;  // the first message of a root "erros"
};
// Reads the `boleto` text with the platform's parser (no entities, no external access).
TRespostaCredisis LeBoletosCredisis(const std::string& boletoXml);

// The query of the return screen for bank "0097": PARAMREM of the four values (none: false), the
// header from CLIENT_SECRET and NOCONVENIO, the period of the dates as kind "operacao", the
// operations INCLUSAO, BAIXA and CANCELAMENTO, the address PARAREC.URLWSBOLETOCREDISIS in WSDL
// mode. Any failure: "Erro ao consultar boletos.\rMotivo: " + the cause.
bool FConsultaBoletosCredisis(const std::string& codEmpresa, const std::string& codBanco, const std::string& agencia,
                              const std::string& conta, TDateTime inicio, TDateTime fim, BoletoResponse& resposta,
                              const std::string& caFile = {});

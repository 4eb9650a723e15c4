/*
 * Models the service as plain data plus one abstract interface. Request classes hold an
 * operation's parameters, record classes write themselves into an XmlNode tree, and
 * ArquivoCartaoWebservice takes the parameters as ordinary arguments and returns vectors of
 * records. The settings are one shared object that registration reads, so they are filled in
 * first.
 */
#pragma once
// The client side of the maker's card-statement reconciliation service: its enumerations, request
// and answer types and the interface, registered with the SOAP layer at start-up. No screen calls
// the service. Members marked optional are written only once assigned; required ones always.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::soap { struct XmlNode; }

enum class tipoProdutoBandeira { PRODUTO, BANDEIRA };
// The order is part of the contract: NomeWire uses the number as an index into its texts, so a new
// operator needs its text at the same position.
enum class tipoOperadoraCartao { REDECARD, CIELO, GETNET, STONE };
// Bound by position to the texts in NomeWire, as the operators are.
enum class tipoMovimentoCartao { PAGAMENTO, CONFIRMACAO, ANTECIPACAO };
std::string NomeWire(tipoProdutoBandeira v);
std::string NomeWire(tipoOperadoraCartao v);
std::string NomeWire(tipoMovimentoCartao v);

class produtoBandeiraCartao {
public:
    // Unset and empty differ here: an unset text leaves its element out, an empty one is still
    // added.
    std::optional<std::string> codigo, descricao;
    std::optional<tipoProdutoBandeira> tipo;
    void Escreve(plat::soap::XmlNode& pai, const char* nome = "produtoBandeiraCartao") const;
};

class quantidadeProcessadaCartao {
public:
    std::optional<std::string> cnpj;
    std::optional<int> quantidade;
    void Escreve(plat::soap::XmlNode& pai) const;
};

class operadoraCartao {
public:
    std::optional<std::string> descricao;
    // Not optional, so it is written even when nobody assigned it, as "0"; the two sizes below
    // behave alike.
    int numero = 0;
    std::optional<tipoOperadoraCartao> operadora;
    std::optional<std::vector<produtoBandeiraCartao>> tabelas;
    int tamanhoAutorizacao = 0;
    int tamanhoDocumento = 0;
    void Escreve(plat::soap::XmlNode& pai) const;
};

class retornoPagamentoCartao {
public:
    std::optional<TDateTime> dataEnvio, dataMovimento;
    std::optional<std::string> numeroAutorizacao, numeroContrato, numeroDocumento;
    std::optional<int> numeroParcela;
    std::optional<std::string> numeroRO;
    std::optional<tipoOperadoraCartao> operadora;
    std::optional<int> quantidadeParcelas;
    std::optional<double> taxaComissao;
    std::optional<tipoMovimentoCartao> tipoMovimento;
    std::optional<double> valorBruto, valorLiquido;
    // Passing nullptr as the name writes the members into `pai` itself instead of a new element.
    void Escreve(plat::soap::XmlNode& pai, const char* nome = "retornoPagamentoCartao") const;
};

class retornoPagamentoCartaoV2 {
public:
    std::optional<std::string> codigoBandeira, codigoProdutoOperadora;
    // Held as a member, not inherited, so a V2 record cannot be passed where a
    // retornoPagamentoCartao is expected; its members still appear in the XML at the same level as
    // the others.
    retornoPagamentoCartao base;  // the thirteen members, in the same order
    std::optional<double> valorOriginal;
    std::optional<TDateTime> dataVencimento;
    void Escreve(plat::soap::XmlNode& pai) const;
};

// Requests (their members are the operations' parameters).
class leituraArquivo2 {
public:
    std::optional<tipoOperadoraCartao> operadora;
    std::optional<std::string> dados, cnpjsContratos;
};
// The request types add no members of their own unless shown: one added to leituraArquivo2 reaches
// every reading request, one added to leituraArquivoV22 reaches V2, V3 and V5 but not this one.
class leituraArquivo : public leituraArquivo2 {};
class leituraArquivoV22 : public leituraArquivo2 {};
class leituraArquivoV2 : public leituraArquivoV22 {};
class leituraArquivoV3 : public leituraArquivoV22 {
public:
    // A plain bool, so unlike the inherited members it has no unset state; V5 inherits it and V2
    // lacks it.
    bool ignoraContratosInexistentes = false;
};
class leituraArquivoV5 : public leituraArquivoV3 {};
class quantidadeProcessada2 {
public:
    std::optional<std::string> inicioPeriodo, finalPeriodo;
};
class quantidadeProcessada : public quantidadeProcessada2 {};
class listaOperadoras2 {};
class listaOperadoras : public listaOperadoras2 {};
class baixaArquivoConciliacao {
public:
    // Starts as REDECARD, so a request whose operator was forgotten looks the same as one meant
    // for REDECARD.
    tipoOperadoraCartao operadora = tipoOperadoraCartao::REDECARD;
    std::string dataReferencia;
    std::string tokenAutorizacao;  // never logged
};
class baixaArquivoConciliacaoResponse {
public:
    // The underscore is needed because `return` is a C++ keyword.
    std::string return_;
};

using leituraArquivoResponse2 = std::vector<retornoPagamentoCartao>;
using leituraArquivoV2Response2 = std::vector<retornoPagamentoCartaoV2>;
using listaOperadorasResponse2 = std::vector<operadoraCartao>;
using quantidadeProcessadaResponse2 = std::vector<quantidadeProcessadaCartao>;

// Several methods carry the name of a request class. Inside this class the plain name means the
// method, so the request type has to be written as, for example, `class ::leituraArquivo`.
class ArquivoCartaoWebservice {
public:
    // Virtual so that an implementation can be deleted through a pointer to this interface.
    virtual ~ArquivoCartaoWebservice() = default;
    virtual leituraArquivoResponse2 leituraArquivo(tipoOperadoraCartao operadora, const std::string& dados,
                                                   const std::string& cnpjsContratos) = 0;
    virtual leituraArquivoV2Response2 leituraArquivoV2(tipoOperadoraCartao operadora, const std::string& dados,
                                                       const std::string& cnpjsContratos) = 0;
    // `ignora` is the parameter registered as ignoraContratosInexistentes; V3 and V5 return the V2
    // records, matching the answer name they are registered with.
    virtual leituraArquivoV2Response2 leituraArquivoV3(tipoOperadoraCartao operadora, const std::string& dados,
                                                       const std::string& cnpjsContratos, bool ignora) = 0;
    virtual leituraArquivoV2Response2 leituraArquivoV5(tipoOperadoraCartao operadora, const std::string& dados,
                                                       const std::string& cnpjsContratos, bool ignora) = 0;
    virtual listaOperadorasResponse2 listaOperadoras() = 0;
    virtual quantidadeProcessadaResponse2 quantidadeProcessada(const std::string& inicioPeriodo,
                                                               const std::string& finalPeriodo) = 0;
    virtual std::string baixaArquivoConciliacao(tipoOperadoraCartao operadora, const std::string& dataReferencia,
                                                const std::string& tokenAutorizacao) = 0;
};

// The maker's namespace and endpoint: settings, empty until the program sets them.
struct TArquivoCartaoConfig {
    std::string Namespace;
    std::string Endpoint;
};
// Returns a reference to one process-wide object, so assigning through it changes the settings for
// everyone. Set Namespace before the first RegistraArquivoCartao, which copies it.
TArquivoCartaoConfig& ConfiguracaoArquivoCartao();
// Registers the interface (document style, UTF-8, empty default action) with the SOAP layer; once.
void RegistraArquivoCartao();

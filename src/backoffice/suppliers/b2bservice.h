/*
 * Describes the service's data as field lists and its operations as an abstract class. Each
 * WS_FIELDS macro names the fields of one record, and the WS_RECORD line of the same name declares
 * the class with its base. Requests carry plain values and arrays; replies come back as Retorno or
 * RetornoTraking, which both inherit the token fields of RetornoToken. RegistraServiceSoap makes
 * the same records and operations known to the SOAP layer, so lists, classes and registration have
 * to stay in step.
 */
#pragma once
// The wholesale distributor's B2B SOAP service (port ServiceSoap, document style, UTF-8): its
// records and operations, declared once and registered at start. Nothing in this program calls
// it; the distributor record keeps each distributor's address (Urlwebservice).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/soap/remotable.h"

namespace b2bservice {

// The namespace of the service's schema; every SOAP action is it followed by the operation.
extern const char* const kNamespace;

// The list applies F to each (type, member) pair, so whoever passes F decides what is generated,
// in the order written. In the longer lists each line but the last must end in its backslash, and
// a // comment inside one would swallow the rest of the list.
#define WS_FIELDS_Pedido(F) F(plat::soap::Int, Codigo)
// Every part is text, so leading zeros in Cep and a Numero with letters are kept. cadastrarCliente
// takes the same seven parts, in this order, as single parameters.
#define WS_FIELDS_Endereco(F) \
    F(plat::soap::Str, Cep) \
    F(plat::soap::Str, Logradouro) \
    F(plat::soap::Str, Numero) \
    F(plat::soap::Str, Complemento) \
    F(plat::soap::Str, Bairro) \
    F(plat::soap::Str, Cidade) \
    F(plat::soap::Str, Estado)
// Element type of Login's CondicoesPagamento.
#define WS_FIELDS_CondPgto(F) \
    F(plat::soap::Int, Codigo) \
    F(plat::soap::Str, Descricao)
// The member Endereco has the name of its own type, so the type is written with its full
// namespace; unqualified, the name would change its meaning inside the class. The delivery
// forecast exists twice, as a date value and as text.
#define WS_FIELDS_Login(F) \
    F(plat::soap::Decimal, ValorComprasMes) \
    F(plat::soap::Rec<::b2bservice::Endereco>, Endereco) \
    F(plat::soap::DateTimeOpt, PrevisaoEntrega) \
    F(plat::soap::Str, PrevisaoEntregaTexto) \
    F(plat::soap::Bool, PedidoEmAberto) \
    F(plat::soap::Int, RegiaoDistribuicao) \
    F(plat::soap::Int, FilialExpedicao) \
    F(plat::soap::Int, FilialFaturamento) \
    F(plat::soap::Arr<::b2bservice::CondPgto>, CondicoesPagamento)
// Here Estoque is a yes/no flag of one product; the member of the same name in Retorno is an array
// of records.
#define WS_FIELDS_Mercadoria(F) \
    F(plat::soap::Bool, Estoque) \
    F(plat::soap::Int, CodigoMercadoria) \
    F(plat::soap::Decimal, PrecoNormal) \
    F(plat::soap::Decimal, PrecoDeCaixa) \
    F(plat::soap::Decimal, FreteNormal) \
    F(plat::soap::Decimal, FreteCaixaFechada) \
    F(plat::soap::Str, Mensagem)
// The schema's "Estoque" (a member of its own name cannot live in a C++ class of that name).
#define WS_FIELDS_EstoqueB2B(F) \
    F(plat::soap::Int, CodigoMercadoria) \
    F(plat::soap::Bool, Estoque) \
    F(plat::soap::Str, Mensagem)
// The two dates and the amount are text, so they must be parsed before they are compared or added.
// NossoNumero and TituloCobranca are integers and hold no leading zeros.
#define WS_FIELDS_titulosBoleto(F) \
    F(plat::soap::Str, LinkBoleto) \
    F(plat::soap::Str, Cliente) \
    F(plat::soap::Int, NossoNumero) \
    F(plat::soap::Int, TituloCobranca) \
    F(plat::soap::Str, DataVencimento) \
    F(plat::soap::Str, DataEmissao) \
    F(plat::soap::Str, ValorBoleto)
// Capitals and small letters are mixed on purpose of the schema's names: XML names are
// case-sensitive, so evening them out is not a harmless tidy-up.
#define WS_FIELDS_Parceiros(F) \
    F(plat::soap::Long, CODPACBTB) \
    F(plat::soap::Str, despacbtb) \
    F(plat::soap::Long, codcnlvndini) \
    F(plat::soap::Long, coditlcmcvtl) \
    F(plat::soap::Dbl, percalcms) \
    F(plat::soap::DateTimeOpt, datcad) \
    F(plat::soap::DateTimeOpt, datdst) \
    F(plat::soap::Dbl, percalcmsclinvo) \
    F(plat::soap::Str, deschvacspacbtb)
// A product has two keys of different type: CODIGO_EAN is text, CODIGO a 64-bit number. The two
// lookups follow this, consultarInfoMercadoriasPorEAN taking strings and
// consultarInfoMercadoriasPorCodigo integers.
#define WS_FIELDS_MercadoriaInformacoes(F) \
    F(plat::soap::Str, CODIGO_EAN) \
    F(plat::soap::Long, CODIGO) \
    F(plat::soap::Str, DESCRICAO) \
    F(plat::soap::Str, MARCA) \
    F(plat::soap::Long, QDE_MIN_VEND) \
    F(plat::soap::Int, CONVERSOR_UN_VND) \
    F(plat::soap::Long, QDE_CXA_FECHADA) \
    F(plat::soap::Str, END_IMAGEM) \
    F(plat::soap::Int, COD_GRUPO) \
    F(plat::soap::Str, DES_GRUPO) \
    F(plat::soap::Int, COD_FAMILIA) \
    F(plat::soap::Str, DES_FAMILIA) \
    F(plat::soap::Str, FICHA_TECNICA) \
    F(plat::soap::Int, IND_QDE_MULTIPLA_VND)
// All three are text, DATIPRNOTFSC included. Retorno holds an array of these in a member of the
// same name.
#define WS_FIELDS_DANFENotaFiscal(F) \
    F(plat::soap::Str, NUMNOTFSC) \
    F(plat::soap::Str, DATIPRNOTFSC) \
    F(plat::soap::Str, DESCHVACSNOTFSCETN)
// The one record that travels in requests: consultarPreco, consultarEstoque and cadastrarPedido
// take an array of them as produtos.
#define WS_FIELDS_MercadoriaGet(F) \
    F(plat::soap::Int, CodigoMercadoria) \
    F(plat::soap::Int, Quantidade)
// Element of RetornoTraking's array. All nine moments are text, so putting them in time order
// needs parsing first.
#define WS_FIELDS_trackingData(F) \
    F(plat::soap::Str, DataVenda) \
    F(plat::soap::Str, DataPagamento) \
    F(plat::soap::Str, DataFaturamento) \
    F(plat::soap::Str, DataEntrega) \
    F(plat::soap::Str, DataSaiuParaEntrega) \
    F(plat::soap::Str, DataConclusao) \
    F(plat::soap::Str, DataCancelamento) \
    F(plat::soap::Str, DataInicioAnaliseCredito) \
    F(plat::soap::Str, DataFimAnaliseCredito)
// Base of both reply records. StatusToken and MensagemToken stand beside the Status and Mensagem
// that each derived record declares, so a reply carries two separate results.
#define WS_FIELDS_RetornoToken(F) \
    F(plat::soap::Int, StatusToken) \
    F(plat::soap::Str, MensagemToken) \
    F(plat::soap::Str, ChaveAcesso)
// The one reply shape of fourteen of the sixteen operations, which is why it has room for every
// kind of result side by side. Login, Pedido, Parceiros and DANFENotaFiscal are members named like
// their types, hence the qualified type names.
#define WS_FIELDS_Retorno(F) \
    F(plat::soap::Int, Status) \
    F(plat::soap::Str, Mensagem) \
    F(plat::soap::Rec<::b2bservice::Login>, Login) \
    F(plat::soap::Arr<::b2bservice::Mercadoria>, Mercadorias) \
    F(plat::soap::Arr<::b2bservice::EstoqueB2B>, Estoque) \
    F(plat::soap::Rec<::b2bservice::Pedido>, Pedido) \
    F(plat::soap::Str, LinkBoleto) \
    F(plat::soap::Arr<::b2bservice::titulosBoleto>, boletosPendentes) \
    F(plat::soap::Arr<::b2bservice::Parceiros>, Parceiros) \
    F(plat::soap::Arr<::b2bservice::MercadoriaInformacoes>, MercadoriasInformacoes) \
    F(plat::soap::Arr<::b2bservice::DANFENotaFiscal>, DANFENotaFiscal)
// Derives from RetornoToken and not from Retorno, so it declares Status and Mensagem again for
// itself.
#define WS_FIELDS_RetornoTraking(F) \
    F(plat::soap::Str, PedidoStatus) \
    F(plat::soap::Int, Status) \
    F(plat::soap::Str, Mensagem) \
    F(plat::soap::Arr<::b2bservice::trackingData>, trackingData)

// The order matters: a type has to be declared before a record uses it. Endereco and CondPgto
// stand before Login, the element records before Retorno, and RetornoToken before the two that
// derive from it.
WS_RECORD(Pedido, plat::soap::TRemotable, false)
WS_RECORD(Endereco, plat::soap::TRemotable, false)
WS_RECORD(CondPgto, plat::soap::TRemotable, false)
WS_RECORD(Login, plat::soap::TRemotable, false)
WS_RECORD(Mercadoria, plat::soap::TRemotable, false)
WS_RECORD(EstoqueB2B, plat::soap::TRemotable, false)
WS_RECORD(titulosBoleto, plat::soap::TRemotable, false)
WS_RECORD(Parceiros, plat::soap::TRemotable, false)
WS_RECORD(MercadoriaInformacoes, plat::soap::TRemotable, false)
WS_RECORD(DANFENotaFiscal, plat::soap::TRemotable, false)
WS_RECORD(MercadoriaGet, plat::soap::TRemotable, false)
WS_RECORD(trackingData, plat::soap::TRemotable, false)
WS_RECORD(RetornoToken, plat::soap::TRemotable, false)
WS_RECORD(Retorno, ::b2bservice::RetornoToken, false)
WS_RECORD(RetornoTraking, ::b2bservice::RetornoToken, false)

using ArrayOfMercadoriaGet = plat::soap::Arr<MercadoriaGet>;
using ArrayOfLong = std::vector<std::int64_t>;
using ArrayOfString = std::vector<std::string>;

// The port's sixteen operations, in the service's order.
class ServiceSoap {
public:
    // Lets an implementation be deleted through a pointer to this interface.
    virtual ~ServiceSoap() = default;
    // Replies come as unique_ptr, so the caller owns the record and everything in it.
    virtual std::unique_ptr<Retorno> RecuperarChaveAcesso(const std::string& cnpj, const std::string& token) = 0;
    // The only operation that answers with a bare string; it is registered with the result
    // xsd:string.
    virtual std::string recuperaToken(const std::string& cnpj, const std::string& email, const std::string& token) = 0;
    virtual std::unique_ptr<Retorno> logarUsuario(const std::string& chpac, const std::string& cnpj, const std::string& email,
                                                  const std::string& token) = 0;
    // Thirteen parameters of one type: two swapped arguments still compile, so check calls against
    // this order, which is also the registered one.
    virtual std::unique_ptr<Retorno> cadastrarCliente(const std::string& chpac, const std::string& cnpj, const std::string& email,
                                                      const std::string& nome, const std::string& cep,
                                                      const std::string& logradouro, const std::string& numero,
                                                      const std::string& complemento, const std::string& bairro,
                                                      const std::string& cidade, const std::string& estado,
                                                      const std::string& telefone, const std::string& token) = 0;
    // The product list comes after the token, as in the two other operations that take produtos.
    virtual std::unique_ptr<Retorno> consultarPreco(const std::string& chpac, const std::string& cnpj, const std::string& email,
                                                    std::int32_t CondicaoPagamento, std::int32_t FilialExpedicao,
                                                    std::int32_t FilialFaturamento, const std::string& token,
                                                    const ArrayOfMercadoriaGet& produtos) = 0;
    virtual std::unique_ptr<Retorno> consultarEstoque(const std::string& chpac, const std::string& cnpj, const std::string& email,
                                                      std::int32_t CondicaoPagamento, std::int32_t FilialExpedicao,
                                                      std::int32_t FilialFaturamento, const std::string& token,
                                                      const ArrayOfMercadoriaGet& produtos) = 0;
    virtual std::unique_ptr<RetornoTraking> trankingPedido(const std::string& chpac, const std::string& cnpj,
                                                           const std::string& email, std::int32_t pedidoId,
                                                           const std::string& token) = 0;
    virtual std::unique_ptr<Retorno> consultaBoletosPendente(const std::string& chpac, const std::string& cnpj,
                                                             const std::string& email, const std::string& token) = 0;
    virtual std::unique_ptr<Retorno> cadastrarPedido(const std::string& chpac, const std::string& cnpj, const std::string& email,
                                                     std::int32_t CondicaoPagamento, std::int32_t FilialDeExpedicao,
                                                     std::int32_t FilialDeFaturamento, const std::string& token,
                                                     const ArrayOfMercadoriaGet& produtos) = 0;
    virtual std::unique_ptr<Retorno> consultaParceiros(const std::string& token) = 0;
    // The token comes first here, while cadastrarParceiro and atualizarParceiro take it last,
    // after chaveacesso. All are strings, so a swap goes unnoticed by the compiler.
    virtual std::unique_ptr<Retorno> validaExisteChaveParceiro(const std::string& token, const std::string& CHVPACBTB) = 0;
    virtual std::unique_ptr<Retorno> cadastrarParceiro(const std::string& DESPACBTB, std::int32_t CODCNLVNDINI,
                                                       std::int32_t CODITLCMCVTL, double PERCALCMS, double PERCALCMSCLINVO,
                                                       const std::string& chaveacesso, const std::string& token) = 0;
    virtual std::unique_ptr<Retorno> atualizarParceiro(std::int32_t CODPACBTB, const std::string& chaveacesso,
                                                       const std::string& token) = 0;
    // Registered with the same parameter name, Mercadorias, as the EAN lookup; only the element
    // type tells the two apart.
    virtual std::unique_ptr<Retorno> consultarInfoMercadoriasPorCodigo(const std::string& chpac, const std::string& cnpj,
                                                                       const std::string& token,
                                                                       const ArrayOfLong& Mercadorias) = 0;
    virtual std::unique_ptr<Retorno> consultarInfoMercadoriasPorEAN(const std::string& chpac, const std::string& cnpj,
                                                                    const std::string& token,
                                                                    const ArrayOfString& Mercadorias) = 0;
    virtual std::unique_ptr<Retorno> consultarDANFENotaFiscal(const std::string& chpac, const std::string& cnpj,
                                                              const std::string& token, const ArrayOfLong& Pedidos) = 0;
};

// The interface and every type with the SOAP layer; done once, later calls change nothing.
void RegistraServiceSoap();

} // namespace b2bservice

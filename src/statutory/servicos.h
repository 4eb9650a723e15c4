/*
 * Declares the message records and abstract interfaces of four services, and the calls that
 * register them. Most records come from a WS_FIELDS_ list that WS_RECORD expands; the RPS ones are
 * written by hand because they must remember whether each text was assigned. Records nest: a
 * buscarDAV holds customer, products, payment and error, and a documentoFiscal holds receipts and
 * service invoices, each with a payment and a venda. At start, TNamespacesServicos::Configurados
 * supplies the namespaces to RegistraServicosPedidoDav, which must run before EstiloDocumento can
 * give a true answer for these interfaces.
 */
#pragma once
// Message types and interfaces of the outside services the point-of-sale front end drives: the
// order service (IwsPedido), the partner system's DAV search and fiscal-document import, and the
// municipal RPS position query. This program only registers them with the SOAP layer at start and
// fills the order key; it creates no client of them. Every record owns the records and arrays it
// refers to. 8- and 16-bit members travel as 32-bit integers.
#include <memory>
#include <optional>
#include <string>

#include "platform/soap/remotable.h"

// ---- Order service ----------------------------------------------------------------------------

// In a namespace of their own: the synchroniser's client of this service names its own key and
// interface alike (sync-host/services/servicospdv.h), and a program may hold both.
namespace statutory {

// WS_RECORD finds the list by the type's name, so each list is called WS_FIELDS_ plus that name
// and is defined before its WS_RECORD. To add a field, add an F entry here; the kind given first
// decides how it is held and sent.
#define WS_FIELDS_TChavePedido(F) \
    F(plat::soap::Str, CodEmpresa) \
    F(plat::soap::Str, CodPedido)  \
    F(plat::soap::Str, TipoPedido)
WS_RECORD(TChavePedido, plat::soap::TRemotable, false)

class IwsPedido {
public:
    // Virtual so that an implementation can be destroyed through a pointer to the interface.
    virtual ~IwsPedido() = default;
    // The one operation without an order key. Its registration in RegistraServicosPedidoDav
    // accordingly has an empty parameter list.
    virtual bool FVerificaAtividade() = 0;
    // This and the operations below take the same key by const reference, so an implementation
    // cannot change the caller's copy. The parameter name is also written as text in the
    // registration; rename both together.
    virtual std::string FRetornaPedido(const TChavePedido& pChavePedido) = 0;
    virtual std::string FRetornaPedidoItem(const TChavePedido& pChavePedido) = 0;
    virtual bool FAtualizaStatusPedido(const TChavePedido& pChavePedido) = 0;
    virtual std::string FRetornaColConvenios(const TChavePedido& pChavePedido) = 0;
    virtual std::string FRetornaColFinancimentos(const TChavePedido& pChavePedido) = 0;
};

} // namespace statutory

// ---- DAV search service -----------------------------------------------------------------------

#define WS_FIELDS_grupo(F) F(plat::soap::Int, cGrupo) F(plat::soap::Str, xGrupo)
// cGrupo appears here as well as in grupo, so a subgroup names its group by number and not by a
// nested record.
#define WS_FIELDS_subGrupo(F) F(plat::soap::Int, cSubgrupo) F(plat::soap::Int, cGrupo) F(plat::soap::Str, xSubgrupo)
#define WS_FIELDS_marca(F) F(plat::soap::Int, cMarca) F(plat::soap::Str, xMarca)
// As with subGrupo, the link to marca is the number cMarca; ECFSdDAVVeiculoTipo below does the
// same.
#define WS_FIELDS_modelo(F) F(plat::soap::Int, cModelo) F(plat::soap::Int, cMarca) F(plat::soap::Str, xModelo)
#define WS_FIELDS_ECFSdDAVVeiculoTipo(F) F(plat::soap::Int, cTipo) F(plat::soap::Int, cMarca) F(plat::soap::Str, xTipo)
// nRenavam is a Long here but an Int in veiculo_importacao. A value copied from this record to
// that one must fit the narrower type.
#define WS_FIELDS_veiculo(F)                                                                   \
    F(plat::soap::Long, cVeiculo) F(plat::soap::Int, cModeloCodigo) F(plat::soap::Int, anoFabricacao) \
    F(plat::soap::Str, placa) F(plat::soap::Long, nRenavam) F(plat::soap::Int, catVeiculo)
// These records come before produto because its field list refers to them. Several fields there
// bear the name of their own type, such as grupo, which is why the lists write ::grupo: inside the
// class the plain name could mean the member instead of the type.
WS_RECORD(grupo, plat::soap::TRemotable, false)
WS_RECORD(subGrupo, plat::soap::TRemotable, false)
WS_RECORD(marca, plat::soap::TRemotable, false)
WS_RECORD(modelo, plat::soap::TRemotable, false)
WS_RECORD(ECFSdDAVVeiculoTipo, plat::soap::TRemotable, false)
WS_RECORD(veiculo, plat::soap::TRemotable, false)

#define WS_FIELDS_produto(F)                                                                              \
    F(plat::soap::Str, cProd) F(plat::soap::Str, DataInclusao) F(plat::soap::Str, situacaoTributaria)      \
    F(plat::soap::Str, indicadorCancelamento) F(plat::soap::Int, numeroCasasQuantidade)                   \
    F(plat::soap::Int, numeroCasasValor) F(plat::soap::Int, numeroOrdem) F(plat::soap::Str, xProd)         \
    F(plat::soap::Dbl, totalItem) F(plat::soap::Str, cProdECF) F(plat::soap::Rec<::grupo>, grupo)         \
    F(plat::soap::Rec<::subGrupo>, subgrupo) F(plat::soap::Str, clas) F(plat::soap::Str, CST)             \
    F(plat::soap::Dbl, VBC) F(plat::soap::Dbl, pICMS) F(plat::soap::Dbl, ISS) F(plat::soap::Int, NBS)       \
    F(plat::soap::Str, ISSRetido) F(plat::soap::Str, codServico) F(plat::soap::Str, descServico)           \
    F(plat::soap::Str, codSubItemServico) F(plat::soap::Str, descSubItemServico) F(plat::soap::Int, vlrIR) \
    F(plat::soap::Str, CNAE) F(plat::soap::Str, listaServ) F(plat::soap::Str, uCom) F(plat::soap::Str, uVen) \
    F(plat::soap::Dbl, vFator) F(plat::soap::Str, tFator) F(plat::soap::Dbl, qCom) F(plat::soap::Dbl, vUnCom) \
    F(plat::soap::Dbl, vUnVen) F(plat::soap::Str, NCM) F(plat::soap::Str, CFOP) F(plat::soap::Str, CSOSN)  \
    F(plat::soap::Dbl, vDesc) F(plat::soap::Dbl, vAcresc) F(plat::soap::Dbl, vSuframa)                     \
    F(plat::soap::Dbl, vSTIcms) F(plat::soap::Rec<::marca>, marca) F(plat::soap::Rec<::modelo>, modelo)    \
    F(plat::soap::Rec<::veiculo>, veiculo) F(plat::soap::Rec<::ECFSdDAVVeiculoTipo>, tipo)                 \
    F(plat::soap::Int, xStatus) F(plat::soap::Dbl, valorRegional) F(plat::soap::Dbl, valorSegurado)        \
    F(plat::soap::Dbl, valorUnitario) F(plat::soap::Str, codCest)
WS_RECORD(produto, plat::soap::TRemotable, false)

#define WS_FIELDS_ECFSdDAVLogDav(F)                                                                \
    F(plat::soap::Rec<::produto>, produtoItem) F(plat::soap::Str, dataAlteracao)                  \
    F(plat::soap::Str, dataHoraAlteracao) F(plat::soap::Str, tipoAlteracao)
WS_RECORD(ECFSdDAVLogDav, plat::soap::TRemotable, false)

#define WS_FIELDS_cliente(F)                                                                               \
    F(plat::soap::Str, CNPJ) F(plat::soap::Str, CPF) F(plat::soap::Str, xNome) F(plat::soap::Str, xFant)   \
    F(plat::soap::Str, xLgr) F(plat::soap::Str, nro) F(plat::soap::Str, xCpl) F(plat::soap::Str, xBairro)  \
    F(plat::soap::Int, cMun) F(plat::soap::Str, xMun) F(plat::soap::Str, UF) F(plat::soap::Str, CEP)       \
    F(plat::soap::Str, fone) F(plat::soap::Str, email) F(plat::soap::Str, IE) F(plat::soap::Str, IM)
WS_RECORD(cliente, plat::soap::TRemotable, false)

#define WS_FIELDS_dinheiro(F) F(plat::soap::Dbl, valor)
#define WS_FIELDS_cheque(F) F(plat::soap::Dbl, valor)
#define WS_FIELDS_cartao(F) F(plat::soap::Dbl, valor) F(plat::soap::Str, xAdmin) F(plat::soap::Int, parc) F(plat::soap::Str, tipo)
#define WS_FIELDS_erro(F) F(plat::soap::Int, cErro) F(plat::soap::Str, xErro)
WS_RECORD(dinheiro, plat::soap::TRemotable, false)
WS_RECORD(cheque, plat::soap::TRemotable, false)
WS_RECORD(cartao, plat::soap::TRemotable, false)
WS_RECORD(erro, plat::soap::TRemotable, false)

#define WS_FIELDS_formPag(F)                                                                        \
    F(plat::soap::Rec<::dinheiro>, dinheiro) F(plat::soap::Rec<::cheque>, cheque)                   \
    F(plat::soap::Arr<::cartao>, cartao) F(plat::soap::Dbl, vAcresc) F(plat::soap::Dbl, vDesc)      \
    F(plat::soap::Dbl, totalPed)
WS_RECORD(formPag, plat::soap::TRemotable, false)

#define WS_FIELDS_buscarDAV(F)                                                                          \
    F(plat::soap::Str, DAV) F(plat::soap::Int, DAVSts) F(plat::soap::Str, OS) F(plat::soap::Int, emp)    \
    F(plat::soap::Rec<::cliente>, cliente) F(plat::soap::Arr<::produto>, produto)                       \
    F(plat::soap::Rec<::formPag>, formpag) F(plat::soap::Rec<::erro>, erro)                             \
    F(plat::soap::Arr<::ECFSdDAVLogDav>, logAlteracoes)
WS_RECORD(buscarDAV, plat::soap::TRemotable, false)

// The request, element "ECFPrBuscarDAV.Execute".
#define WS_FIELDS_ECFPrBuscarDAV_Execute(F) \
    F(plat::soap::Int, Dav) F(plat::soap::Int, Emp) F(plat::soap::Int, Empresaemissao) F(plat::soap::Str, Tokendav)
WS_RECORD(ECFPrBuscarDAV_Execute, plat::soap::TRemotable, false)

class ECFPrBuscarDAVSoapPort {
public:
    // Virtual for the same reason as in IwsPedido: owners may hold only the interface.
    virtual ~ECFPrBuscarDAVSoapPort() = default;
    // The caller owns the returned record. It has an erro member beside the data, so a reply can
    // carry an error code and text in the same structure as a result.
    virtual std::unique_ptr<buscarDAV> Execute(const ECFPrBuscarDAV_Execute& parameters) = 0;
};

// ---- Fiscal-document import service -----------------------------------------------------------
// Its customer, product and vehicle differ from the DAV search's under the same names.
namespace ECFPrImportarDocumentosFiscais {

// Compared with the DAV search's cliente, this one has no xCpl, IE or IM; the other fields and
// their kinds are the same. Code that copies one to the other has nowhere to put those three.
#define WS_FIELDS_cliente_importacao(F)                                                                    \
    F(plat::soap::Str, CNPJ) F(plat::soap::Str, CPF) F(plat::soap::Str, xNome) F(plat::soap::Str, xFant)   \
    F(plat::soap::Str, xLgr) F(plat::soap::Str, nro) F(plat::soap::Str, xBairro) F(plat::soap::Int, cMun)  \
    F(plat::soap::Str, xMun) F(plat::soap::Str, UF) F(plat::soap::Str, CEP) F(plat::soap::Str, fone)       \
    F(plat::soap::Str, email)
// The same fields as the global veiculo, with nRenavam narrowed to Int; cVeiculo stays a Long in
// both.
#define WS_FIELDS_veiculo_importacao(F)                                                                   \
    F(plat::soap::Long, cVeiculo) F(plat::soap::Int, cModeloCodigo) F(plat::soap::Int, anoFabricacao)     \
    F(plat::soap::Str, placa) F(plat::soap::Int, nRenavam) F(plat::soap::Int, catVeiculo)
// A shorter product than the DAV search's: it lacks, among others, totalItem, NCM, CFOP, CSOSN and
// the tipo record. Group, subgroup, brand and model are the global records, shared by both
// services, while the vehicle is this namespace's own, so veiculo_importacao has to be declared
// first.
#define WS_FIELDS_produto_importacao(F)                                                                  \
    F(plat::soap::Str, cProd) F(plat::soap::Str, xProd) F(plat::soap::Str, cProdECF)                     \
    F(plat::soap::Rec<::grupo>, grupo) F(plat::soap::Rec<::subGrupo>, subgrupo) F(plat::soap::Str, clas) \
    F(plat::soap::Str, CST) F(plat::soap::Dbl, VBC) F(plat::soap::Dbl, pICMS) F(plat::soap::Dbl, ISS)    \
    F(plat::soap::Str, CNAE) F(plat::soap::Str, listaServ) F(plat::soap::Str, uCom)                      \
    F(plat::soap::Str, uVen) F(plat::soap::Dbl, vFator) F(plat::soap::Str, tFator)                       \
    F(plat::soap::Dbl, qCom) F(plat::soap::Dbl, vUnCom) F(plat::soap::Dbl, vUnVen)                       \
    F(plat::soap::Dbl, vDesc) F(plat::soap::Dbl, vAcresc) F(plat::soap::Rec<::marca>, marca)             \
    F(plat::soap::Rec<::modelo>, modelo) F(plat::soap::Rec<veiculo_importacao>, veiculo)

// The suffix keeps these class names apart from the global ones. The aliases that follow let code
// write ECFPrImportarDocumentosFiscais::cliente, and the name for the SOAP layer is set separately
// in servicos.cpp.
WS_RECORD(cliente_importacao, plat::soap::TRemotable, false)
WS_RECORD(veiculo_importacao, plat::soap::TRemotable, false)
WS_RECORD(produto_importacao, plat::soap::TRemotable, false)
using cliente = cliente_importacao;
using veiculo = veiculo_importacao;
using produto = produto_importacao;

} // namespace ECFPrImportarDocumentosFiscais

// The customer and product are written with their full namespace on purpose: at this point
// ::cliente and ::produto would name the DAV search's records, which have different fields.
#define WS_FIELDS_venda(F)                                                                           \
    F(plat::soap::Rec<ECFPrImportarDocumentosFiscais::cliente_importacao>, cliente)                 \
    F(plat::soap::Dbl, vAcresc) F(plat::soap::Dbl, vDesc)                                           \
    F(plat::soap::Arr<ECFPrImportarDocumentosFiscais::produto_importacao>, produto)
// Must stay ahead of cupomFiscal and nfse, which both hold a venda. Those two differ in nDAV: it
// is text in cupomFiscal and an integer in nfse, so code that fills both has to convert it.
WS_RECORD(venda, plat::soap::TRemotable, false)

#define WS_FIELDS_cupomFiscal(F)                                                                      \
    F(plat::soap::Long, nCF) F(plat::soap::Str, nSerie) F(plat::soap::Str, dEmissao)                 \
    F(plat::soap::Str, sCF) F(plat::soap::Str, nDAV) F(plat::soap::Int, nEmp)                        \
    F(plat::soap::Rec<::formPag>, formPag) F(plat::soap::Rec<::venda>, venda)
#define WS_FIELDS_nfse(F)                                                                             \
    F(plat::soap::Long, nNF) F(plat::soap::Str, serieNF) F(plat::soap::Str, dEmissao)                \
    F(plat::soap::Int, nDAV) F(plat::soap::Int, nEmp) F(plat::soap::Rec<::formPag>, formPag)         \
    F(plat::soap::Rec<::venda>, venda)
WS_RECORD(cupomFiscal, plat::soap::TRemotable, false)
WS_RECORD(nfse, plat::soap::TRemotable, false)

#define WS_FIELDS_documentoFiscal(F) \
    F(plat::soap::Arr<::cupomFiscal>, cupomFiscal) F(plat::soap::Arr<::nfse>, notaFiscal)
WS_RECORD(documentoFiscal, plat::soap::TRemotable, false)

class ECFPrImportarDocumentosFiscaisSoapPort {
public:
    // Virtual so that deletion through the interface reaches the implementation.
    virtual ~ECFPrImportarDocumentosFiscaisSoapPort() = default;
    // One call can carry many documents, since documentoFiscal holds an array of cupomFiscal and
    // an array of nfse, the latter under the field name notaFiscal. The reply is plain text,
    // registered as xsd:string, and not a record.
    virtual std::string Execute(const documentoFiscal& Ecfsddocumentofiscal) = 0;
};

// ---- RPS position query -----------------------------------------------------------------------
// Only the properties that were assigned travel in the message.

class dt_Consulta_Pos_Rps_Req : public plat::soap::TRemotable {
public:
    // Returns "" both for a text never assigned and for one assigned as ""; ask
    // CONSULTA_RPS_Specified to tell them apart.
    std::string GetCONSULTA_RPS() const { return CONSULTA_RPS_.value_or(""); }
    std::string GetQTDE_RPS() const { return QTDE_RPS_.value_or(""); }
    // Assigning marks the property as present, even with "", so it will then be written as an
    // empty element. There is no setter that clears it again; to leave it out, start from a new
    // object.
    void SetCONSULTA_RPS(const std::string& valor) { CONSULTA_RPS_ = valor; }
    void SetQTDE_RPS(const std::string& valor) { QTDE_RPS_ = valor; }
    // True after a set, or after reading a message in which the element was found.
    bool CONSULTA_RPS_Specified() const { return CONSULTA_RPS_.has_value(); }
    bool QTDE_RPS_Specified() const { return QTDE_RPS_.has_value(); }
    static const plat::soap::TypeInfo& StaticTypeInfo();
    // Virtual, so that code holding only a TRemotable gets the description of the real class.
    const plat::soap::TypeInfo& GetTypeInfo() const override { return StaticTypeInfo(); }

private:
    // CamposRps forms pointers to the private optionals below, which needs friendship; the setters
    // could not tell it whether a value is absent.
    friend struct CamposRps;
    // An empty optional means the element is left out of the message, which an empty string could
    // not express.
    std::optional<std::string> CONSULTA_RPS_;
    std::optional<std::string> QTDE_RPS_;
};

// The reply side keeps its texts in the same way but offers no _Specified queries, so its users
// see an absent element and an empty one alike, both as "".
class dt_Consulta_Pos_Rps_Res : public plat::soap::TRemotable {
public:
    std::string GetSTATUS() const { return STATUS_.value_or(""); }
    std::string GetMENSAGEM() const { return MENSAGEM_.value_or(""); }
    std::string GetPOSICAO_RPS() const { return POSICAO_RPS_.value_or(""); }
    void SetSTATUS(const std::string& valor) { STATUS_ = valor; }
    void SetMENSAGEM(const std::string& valor) { MENSAGEM_ = valor; }
    void SetPOSICAO_RPS(const std::string& valor) { POSICAO_RPS_ = valor; }
    static const plat::soap::TypeInfo& StaticTypeInfo();
    const plat::soap::TypeInfo& GetTypeInfo() const override { return StaticTypeInfo(); }

private:
    // Same need as in the request: CamposRps::Res takes the addresses of these members.
    friend struct CamposRps;
    std::optional<std::string> STATUS_;
    std::optional<std::string> MENSAGEM_;
    std::optional<std::string> POSICAO_RPS_;
};

// Adds no data to its base; it exists to have a type name of its own. Both functions must be
// redeclared: without the GetTypeInfo override, an object of this class would describe itself as
// dt_Consulta_Pos_Rps_Req.
class mt_Consulta_Pos_Rps_Req : public dt_Consulta_Pos_Rps_Req {
public:
    static const plat::soap::TypeInfo& StaticTypeInfo();
    const plat::soap::TypeInfo& GetTypeInfo() const override { return StaticTypeInfo(); }
};
// The reply's counterpart, with the same need for its own StaticTypeInfo and GetTypeInfo.
class mt_Consulta_Pos_Rps_Res : public dt_Consulta_Pos_Rps_Res {
public:
    static const plat::soap::TypeInfo& StaticTypeInfo();
    const plat::soap::TypeInfo& GetTypeInfo() const override { return StaticTypeInfo(); }
};

// The class bears the name of its only operation. C++ does not let an ordinary method share its
// class's name, hence the trailing underscore on the method; the operation is registered without
// it.
class si_Consulta_Pos_Rps_Inb {
public:
    virtual ~si_Consulta_Pos_Rps_Inb() = default;
    // The caller owns the reply.
    virtual std::unique_ptr<mt_Consulta_Pos_Rps_Res> si_Consulta_Pos_Rps_Inb_(const mt_Consulta_Pos_Rps_Req& pedido) = 0;
};

// ---- Registration -----------------------------------------------------------------------------

// The XML namespaces that belong to the outside services: "MirvanoECF.Ini" beside the
// executable, section [SERVICOSDAV], keys NAMESPACE (the DAV search, document import and DAV
// list services), NAMESPACETIPOS (their second, product-type namespace), NAMESPACETOKEN (the DAV
// token service) and ENDERECORPS (the host part of the RPS query's namespace).
struct TNamespacesServicos {
    // These initial values are also the fallbacks that Configurados passes when a key is missing,
    // so changing one here changes both.
    std::string Proprio = "ECF";
    // Equal to Proprio by default, so the product types of the DAV search then share a namespace
    // with its other types; they part only when the two keys are set differently.
    std::string Tipos = "ECF";
    std::string Token = "ECF";
    // Give it without a final slash, since the registration appends "/CONSULTA_POS_RPS".
    std::string HostRps = "http://localhost";
    // Opens the file on each call and caches nothing. Registration happens once, though, so a
    // value changed later does not reach interfaces already registered.
    static TNamespacesServicos Configurados();
};

// The extern is needed: a constant pointer at namespace scope is otherwise private to the file
// that defines it.
extern const char* const kNamespaceIwsPedido;    // "urn:wsPedidoIntf-IwsPedido"
// The key type is registered under this namespace and not under that of the interface that uses
// it.
extern const char* const kNamespaceChavePedido;  // "urn:uClassChavePedido"

// Whether calls of an interface go document/literal (true) or RPC/encoded.
bool EstiloDocumento(std::string_view nomeInterface);

// Registers an interface with the SOAP layer (the registration keeps it alive) and notes its
// call style.
void RegistraInterfaceDeclarada(plat::soap::InterfaceInfo info, bool documento);

// The four services' interfaces and types with the SOAP layer; done once, later calls change
// nothing. Programs call it at start with the configured namespaces.
void RegistraServicosPedidoDav(const TNamespacesServicos& namespaces);

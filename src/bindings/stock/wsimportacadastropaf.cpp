/*
 * Turns each method of the port into one SOAP call: the arguments become typed text parts, the
 * client sends them, and the answer's `return` element is read back as a list of records, a number
 * or nothing. Creating a port registers the record types first, so they are known before an answer
 * is read. Registration walks the type table, but the calls take their names from the port's own
 * methods and not from the operation table, so an operation changed in one place must be changed
 * in the other.
 */
#include "bindings/stock/wsimportacadastropaf.h"

#include <mutex>

namespace uClassWebServiceEstoque {

WS_IMPLEMENT(TRegistroProduto, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroCliente, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroCadoper, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroCadusua, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroVendend, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroCdoperc, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroFornece, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroPedidoc, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroPedidoi, plat::soap::TRemotable)
WS_IMPLEMENT(TRegistroDocurec, plat::soap::TRemotable)

const char* const kNamespaceWSImportaCadastroPAF = "urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF";
// The namespace is written out again here and not taken from the constant above, so a change to
// one needs the same change to the other.
const char* const kSoapActionWSImportaCadastroPAF =
    "urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF#%operationName%";

std::string SoapActionWSImportaCadastroPAF(const std::string& operacao) {
    std::string acao = kSoapActionWSImportaCadastroPAF;
    const std::string marca = "%operationName%";
    // The marker must stay in the template: without it find gives npos and replace throws
    // std::out_of_range. For BuscaEstoque the result ends in "#BuscaEstoque".
    return acao.replace(acao.find(marca), marca.size(), operacao);
}

const std::vector<TipoWSImportaCadastroPAF>& TiposWSImportaCadastroPAF() {
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::vector<TipoWSImportaCadastroPAF> tipos = {
        {&TRegistroProduto::StaticTypeInfo(), "urn:UClassProduto", "TColProduto"},
        {&TRegistroCliente::StaticTypeInfo(), "urn:UClassCliente", "TColCliente"},
        {&TRegistroCadoper::StaticTypeInfo(), "urn:UClassCadoper", "TColCadoper"},
        {&TRegistroCadusua::StaticTypeInfo(), "urn:UClassCadusua", "TColCadusua"},
        {&TRegistroVendend::StaticTypeInfo(), "urn:UClassVendend", "TColVendend"},
        {&TRegistroCdoperc::StaticTypeInfo(), "urn:UClassCdoperc", "TColCdoperc"},
        {&TRegistroFornece::StaticTypeInfo(), "urn:UClassFornece", "TColFornece"},
        {&TRegistroPedidoc::StaticTypeInfo(), "urn:UClassPedidoc", "TColPedidoc"},
        {&TRegistroPedidoi::StaticTypeInfo(), "urn:UClassPedidoi", "TColPedidoi"},
        {&TRegistroDocurec::StaticTypeInfo(), "urn:UClassDocurec", ""},
    };
    return tipos;
}

void RegistraTiposWSImportaCadastroPAF() {
    static std::once_flag feito;
    // If a registration throws, the flag stays unset and the next call starts again from the first
    // type; threads that arrive meanwhile wait for the outcome.
    std::call_once(feito, [] {
        for (const auto& t : TiposWSImportaCadastroPAF()) plat::soap::RegisterType(*t.tipo);
    });
}

const std::vector<OperacaoWSImportaCadastroPAF>& OperacoesWSImportaCadastroPAF() {
    static const std::vector<OperacaoWSImportaCadastroPAF> ops = {
        {"ImportaProdutos", {"PCodEmpresa", "PEcf"}, "TColProduto"},
        {"ImportaClientes", {"PCodEmpresa", "PEcf"}, "TColCliente"},
        {"ImportaOperadores", {"PCodEmpresa", "PEcf"}, "TColCadoper"},
        {"ImportaUsuarios", {"PCodEmpresa", "PEcf"}, "TColCadusua"},
        {"ImportaVendedores", {"PCodEmpresa", "PEcf"}, "TColVendend"},
        {"ImportaTpOperacao", {"PCodEmpresa", "PEcf"}, "TColCdoperc"},
        {"ImportaFornecedores", {"PCodEmpresa", "PEcf"}, "TColFornece"},
        {"ImportaPedidoC", {"PCodEmpresa", "PEcf"}, "TColPedidoc"},
        {"ImportaPedidoi", {"PCodEmpresa", "PEcf"}, "TColPedidoi"},
        {"BuscaEstoque", {"PCodEmp", "PCodProd", "PGrade"}, "xsd:double"},
        {"DeletaIntegECF", {"PCodEmpresa", "PEcf", "PTabela"}, ""},
    };
    return ops;
}

plat::soap::SoapSettings ConfiguracaoWSImportaCadastroPAF(const std::string& wsdl) {
    plat::soap::SoapSettings s;
    s.wsdlLocation = wsdl;
    // The namespace is left to the WSDL: a description published with another target namespace
    // than the port's (the operations' own namespace sits on each soap:body) must not be refused.
    return s;
}

namespace {

using plat::soap::XmlNode;

// The service's binding is rpc/encoded: each part carries its type. The client writes the
// operation element; the encoding style rides on each part, which SOAP 1.1 allows on any element.
XmlNode Parte(const char* nome, const std::string& valor) {
    XmlNode n(nome, valor);
    // The prefixes xsi, xsd and SOAP-ENV are used here without being declared, so the envelope
    // around the part must declare them.
    n.attributes = {{"xsi:type", "xsd:string"},
                    {"SOAP-ENV:encodingStyle", "http://schemas.xmlsoap.org/soap/encoding/"}};
    return n;
}

// Reads a list answer: each child of `return` becomes one record, in document order, so three
// children give three records. Without `return`, or with an empty one, the list is empty.
template <class R>
plat::soap::Arr<R> Lista(const XmlNode& resposta) {
    plat::soap::Arr<R> lista;
    // The list is one `return` holding its items: a second one is refused, not passed over.
    if (const XmlNode* ret = plat::soap::detail::Present(resposta, "return"))
        for (const XmlNode& item : ret->children) lista.push_back(plat::soap::ReadNew<R>(item));
    return lista;
}

class Porta : public IWSImportaCadastroPAF {
public:
    explicit Porta(plat::soap::SoapClient& client) : client_(client) { RegistraTiposWSImportaCadastroPAF(); }

// #Op turns the method's name into the operation name that is sent, so renaming a method changes
// the request. Reg has to be the record type that Col holds.
#define MV_IMPORTA(Col, Reg, Op)                                                                  \
    Col Op(const std::string& PCodEmpresa, const std::string& PEcf) override {                     \
        return Lista<Reg>(client_.Call(#Op, {Parte("PCodEmpresa", PCodEmpresa), Parte("PEcf", PEcf)})); \
    }
    MV_IMPORTA(TColProduto, TRegistroProduto, ImportaProdutos)
    MV_IMPORTA(TColCliente, TRegistroCliente, ImportaClientes)
    MV_IMPORTA(TColCadoper, TRegistroCadoper, ImportaOperadores)
    MV_IMPORTA(TColCadusua, TRegistroCadusua, ImportaUsuarios)
    MV_IMPORTA(TColVendend, TRegistroVendend, ImportaVendedores)
    MV_IMPORTA(TColCdoperc, TRegistroCdoperc, ImportaTpOperacao)
    MV_IMPORTA(TColFornece, TRegistroFornece, ImportaFornecedores)
    MV_IMPORTA(TColPedidoc, TRegistroPedidoc, ImportaPedidoC)
    MV_IMPORTA(TColPedidoi, TRegistroPedidoi, ImportaPedidoi)
#undef MV_IMPORTA

    double BuscaEstoque(const std::string& PCodEmp, const std::string& PCodProd, const std::string& PGrade) override {
        // The answer is kept in a local because `ret` points into it.
        XmlNode r = client_.Call("BuscaEstoque",
                                 {Parte("PCodEmp", PCodEmp), Parte("PCodProd", PCodProd), Parte("PGrade", PGrade)});
        const XmlNode* ret = r.Child("return");
        // An answer without `return` gives 0.0, the same value as a stock of zero.
        return ret ? plat::soap::WireToDouble(ret->text, "return") : 0.0;
    }

    void DeletaIntegECF(const std::string& PCodEmpresa, const std::string& PEcf, const std::string& PTabela) override {
        // The answer is dropped, so a failure shows only as an exception from Call.
        client_.Call("DeletaIntegECF", {Parte("PCodEmpresa", PCodEmpresa), Parte("PEcf", PEcf), Parte("PTabela", PTabela)});
    }

private:
    plat::soap::SoapClient& client_;
};

} // namespace

std::unique_ptr<IWSImportaCadastroPAF> GetIWSImportaCadastroPAF(plat::soap::SoapClient& client) {
    return std::make_unique<Porta>(client);
}

} // namespace uClassWebServiceEstoque

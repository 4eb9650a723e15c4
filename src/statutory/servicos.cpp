/*
 * Supplies the type descriptions behind the SOAP records and registers four service interfaces
 * with their types. Most records get their description from the WS_IMPLEMENT macros; the RPS
 * records get theirs from CamposRps, whose readers and writers work on optional members.
 * Configurados reads the namespaces, RegistraServicosPedidoDav uses them once, and each interface
 * passes through RegistraInterfaceDeclarada, which stores it and its call style. EstiloDocumento
 * later answers from that style table, which has its own lock.
 */
#include "statutory/servicos.h"

#include <map>
#include <mutex>

#include "platform/ini/inifile.h"
#include "platform/os/paths.h"

using plat::soap::TRemotable;

namespace statutory {
WS_IMPLEMENT(TChavePedido, TRemotable)
} // namespace statutory
WS_IMPLEMENT(grupo, TRemotable)
WS_IMPLEMENT(subGrupo, TRemotable)
WS_IMPLEMENT(marca, TRemotable)
WS_IMPLEMENT(modelo, TRemotable)
WS_IMPLEMENT(ECFSdDAVVeiculoTipo, TRemotable)
WS_IMPLEMENT(veiculo, TRemotable)
WS_IMPLEMENT(produto, TRemotable)
WS_IMPLEMENT(ECFSdDAVLogDav, TRemotable)
WS_IMPLEMENT(cliente, TRemotable)
WS_IMPLEMENT(dinheiro, TRemotable)
WS_IMPLEMENT(cheque, TRemotable)
WS_IMPLEMENT(cartao, TRemotable)
WS_IMPLEMENT(erro, TRemotable)
WS_IMPLEMENT(formPag, TRemotable)
WS_IMPLEMENT(buscarDAV, TRemotable)
WS_IMPLEMENT_NAMED(ECFPrBuscarDAV_Execute, TRemotable, "ECFPrBuscarDAV.Execute")

namespace ECFPrImportarDocumentosFiscais {
// The C++ names carry a suffix, while the quoted names are the ones given to the SOAP layer, the
// same as those of the DAV search's records.
WS_IMPLEMENT_NAMED(cliente_importacao, TRemotable, "cliente")
WS_IMPLEMENT_NAMED(veiculo_importacao, TRemotable, "veiculo")
WS_IMPLEMENT_NAMED(produto_importacao, TRemotable, "produto")
} // namespace ECFPrImportarDocumentosFiscais

WS_IMPLEMENT(venda, TRemotable)
WS_IMPLEMENT(cupomFiscal, TRemotable)
WS_IMPLEMENT(nfse, TRemotable)
WS_IMPLEMENT(documentoFiscal, TRemotable)

// ---- RPS types: a property travels only when it was assigned ---------------------------------

struct CamposRps {
    // Builds the description of one optional text member of C. The functions it stores cast the
    // TRemotable to C without a check, so the description may serve only C and classes derived
    // from it, as the mt_ types are.
    template <class C>
    static plat::soap::FieldInfo Campo(const char* nome, std::optional<std::string> C::*membro) {
        plat::soap::FieldInfo f;
        f.name = nome;
        f.kind = plat::soap::WireKind::String;
        // The stored functions outlive this call, so they capture the name as a string of their
        // own and do not depend on the caller's pointer.
        const std::string n = nome;
        // When Present yields no child, the member is left alone, so in a new object it stays
        // unassigned.
        f.read = [membro, n](TRemotable& r, const plat::soap::XmlNode& e, bool) {
            if (const auto* filho = plat::soap::detail::Present(e, n)) static_cast<C&>(r).*membro = filho->text;
        };
        // The test is on the optional, not on its text: a member assigned "" is still written, as
        // an empty element, while an unassigned one adds nothing.
        f.write = [membro, n](const TRemotable& r, plat::soap::XmlNode& e, bool) {
            const auto& v = static_cast<const C&>(r).*membro;
            if (v) e.Add(n, *v);
        };
        return f;
    }
    static std::vector<plat::soap::FieldInfo> Req() {
        return {Campo("CONSULTA_RPS", &dt_Consulta_Pos_Rps_Req::CONSULTA_RPS_),
                Campo("QTDE_RPS", &dt_Consulta_Pos_Rps_Req::QTDE_RPS_)};
    }
    static std::vector<plat::soap::FieldInfo> Res() {
        return {Campo("STATUS", &dt_Consulta_Pos_Rps_Res::STATUS_), Campo("MENSAGEM", &dt_Consulta_Pos_Rps_Res::MENSAGEM_),
                Campo("POSICAO_RPS", &dt_Consulta_Pos_Rps_Res::POSICAO_RPS_)};
    }
};

const plat::soap::TypeInfo& dt_Consulta_Pos_Rps_Req::StaticTypeInfo() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const plat::soap::TypeInfo info =
        plat::soap::detail::MakeTypeInfo<dt_Consulta_Pos_Rps_Req, TRemotable>("dt_Consulta_Pos_Rps_Req", false, CamposRps::Req());
    return info;
}
const plat::soap::TypeInfo& dt_Consulta_Pos_Rps_Res::StaticTypeInfo() {
    static const plat::soap::TypeInfo info =
        plat::soap::detail::MakeTypeInfo<dt_Consulta_Pos_Rps_Res, TRemotable>("dt_Consulta_Pos_Rps_Res", false, CamposRps::Res());
    return info;
}
const plat::soap::TypeInfo& mt_Consulta_Pos_Rps_Req::StaticTypeInfo() {
    // The empty list means this type adds no fields of its own; dt_Consulta_Pos_Rps_Req is named
    // as its base.
    static const plat::soap::TypeInfo info =
        plat::soap::detail::MakeTypeInfo<mt_Consulta_Pos_Rps_Req, dt_Consulta_Pos_Rps_Req>("mt_Consulta_Pos_Rps_Req", false, {});
    return info;
}
const plat::soap::TypeInfo& mt_Consulta_Pos_Rps_Res::StaticTypeInfo() {
    static const plat::soap::TypeInfo info =
        plat::soap::detail::MakeTypeInfo<mt_Consulta_Pos_Rps_Res, dt_Consulta_Pos_Rps_Res>("mt_Consulta_Pos_Rps_Res", false, {});
    return info;
}

// ---- Registration -----------------------------------------------------------------------------

const char* const kNamespaceIwsPedido = "urn:wsPedidoIntf-IwsPedido";
const char* const kNamespaceChavePedido = "urn:uClassChavePedido";

TNamespacesServicos TNamespacesServicos::Configurados() {
    TNamespacesServicos n;
    const plat::TIniFile ini(plat::BesideExe("MirvanoECF.Ini"));
    // Each default passed in is the member's present value, so a missing key leaves the one set in
    // the struct.
    n.Proprio = ini.ReadString("SERVICOSDAV", "NAMESPACE", n.Proprio);
    n.Tipos = ini.ReadString("SERVICOSDAV", "NAMESPACETIPOS", n.Tipos);
    n.Token = ini.ReadString("SERVICOSDAV", "NAMESPACETOKEN", n.Token);
    n.HostRps = ini.ReadString("SERVICOSDAV", "ENDERECORPS", n.HostRps);
    return n;
}

namespace {

// The lock and the table below are function statics, made at first use, so registration does not
// depend on the order in which globals are initialised.
std::mutex& TravaEstilos() {
    static std::mutex m;
    return m;
}
// The transparent comparison lets find take a string_view without building a string. Hold
// TravaEstilos while using the table.
std::map<std::string, bool, std::less<>>& Estilos() {
    static std::map<std::string, bool, std::less<>> m;
    return m;
}

} // namespace

bool EstiloDocumento(std::string_view nomeInterface) {
    std::lock_guard<std::mutex> trava(TravaEstilos());
    auto it = Estilos().find(nomeInterface);
    // An unregistered name also gives false, so false alone does not prove that the interface was
    // registered as RPC.
    return it != Estilos().end() && it->second;
}

// Keeps the interface alive for the SOAP layer (which only points at it) and notes its style.
void RegistraInterfaceDeclarada(plat::soap::InterfaceInfo info, bool documento) {
    // This lock guards the stored interfaces and is held while TravaEstilos is taken. Keep that
    // order; EstiloDocumento takes only the second lock, so the two cannot block each other.
    static std::mutex trava;
    // Each interface has its own heap object because growth of the vector would move elements held
    // by value and break the SOAP layer's pointers.
    static std::vector<std::unique_ptr<plat::soap::InterfaceInfo>> guardadas;
    std::lock_guard<std::mutex> t(trava);
    guardadas.push_back(std::make_unique<plat::soap::InterfaceInfo>(std::move(info)));
    plat::soap::RegisterInterface(*guardadas.back());
    std::lock_guard<std::mutex> e(TravaEstilos());
    // emplace does not overwrite: a second registration under the same name keeps the style noted
    // first.
    Estilos().emplace(guardadas.back()->name, documento);
}

void RegistraServicosPedidoDav(const TNamespacesServicos& ns) {
    static std::once_flag feito;
    // Capturing ns by reference is enough because the block ends before call_once returns. Only
    // the namespaces of the first completed call count; a later call with others has no effect.
    std::call_once(feito, [&ns] {
        using plat::soap::RegisterType;
        // The only one of the four registered with false, so EstiloDocumento reports RPC/encoded
        // for it. The operation and parameter names repeat those of the IwsPedido class and must
        // change with it.
        RegistraInterfaceDeclarada(
            {"IwsPedido", kNamespaceIwsPedido, "utf-8", "",
             {{"FVerificaAtividade", {}, "xsd:boolean"},
              {"FRetornaPedido", {"pChavePedido"}, "xsd:string"},
              {"FRetornaPedidoItem", {"pChavePedido"}, "xsd:string"},
              {"FAtualizaStatusPedido", {"pChavePedido"}, "xsd:boolean"},
              {"FRetornaColConvenios", {"pChavePedido"}, "xsd:string"},
              {"FRetornaColFinancimentos", {"pChavePedido"}, "xsd:string"}}},
            false);
        RegisterType(statutory::TChavePedido::StaticTypeInfo(), kNamespaceChavePedido);

        // The action is appended with no separator: Proprio "ECF" gives
        // "ECFaction/AECFPRBUSCARDAV.Execute". A namespace that needs a slash there must end in
        // one.
        RegistraInterfaceDeclarada({"ECFPrBuscarDAVSoapPort", ns.Proprio, "UTF-8",
                                    ns.Proprio + "action/AECFPRBUSCARDAV.Execute",
                                    {{"Execute", {"parameters"}, "buscarDAV"}}},
                                   true);
        for (const auto* t : {&ECFPrBuscarDAV_Execute::StaticTypeInfo(), &buscarDAV::StaticTypeInfo(),
                              &cliente::StaticTypeInfo(), &formPag::StaticTypeInfo(), &dinheiro::StaticTypeInfo(),
                              &cheque::StaticTypeInfo(), &cartao::StaticTypeInfo(), &erro::StaticTypeInfo()})
            RegisterType(*t, ns.Proprio);
        // Products and their parts go under Tipos. Of these, grupo, subGrupo, marca and modelo are
        // registered again under Proprio further down, because the import's product refers to them
        // too.
        for (const auto* t : {&produto::StaticTypeInfo(), &grupo::StaticTypeInfo(), &subGrupo::StaticTypeInfo(),
                              &marca::StaticTypeInfo(), &modelo::StaticTypeInfo(),
                              &ECFSdDAVVeiculoTipo::StaticTypeInfo(), &veiculo::StaticTypeInfo(),
                              &ECFSdDAVLogDav::StaticTypeInfo()})
            RegisterType(*t, ns.Tipos);

        RegistraInterfaceDeclarada({"ECFPrImportarDocumentosFiscaisSoapPort", ns.Proprio, "UTF-8",
                                    ns.Proprio + "action/AECFPRIMPORTARDOCUMENTOSFISCAIS.Execute",
                                    {{"Execute", {"Ecfsddocumentofiscal"}, "xsd:string"}}},
                                   true);
        // The import's customer shares its name and namespace with the DAV search's: the first
        // registered stays under that pair, the import's keeps its own type name.
        for (const auto* t : {&documentoFiscal::StaticTypeInfo(), &cupomFiscal::StaticTypeInfo(),
                              &nfse::StaticTypeInfo(), &venda::StaticTypeInfo(),
                              &ECFPrImportarDocumentosFiscais::cliente_importacao::StaticTypeInfo(),
                              &ECFPrImportarDocumentosFiscais::produto_importacao::StaticTypeInfo(),
                              &ECFPrImportarDocumentosFiscais::veiculo_importacao::StaticTypeInfo(),
                              &formPag::StaticTypeInfo(), &dinheiro::StaticTypeInfo(), &cheque::StaticTypeInfo(),
                              &cartao::StaticTypeInfo(), &grupo::StaticTypeInfo(), &subGrupo::StaticTypeInfo(),
                              &marca::StaticTypeInfo(), &modelo::StaticTypeInfo()})
            RegisterType(*t, ns.Proprio);

        // The slash is added here, so HostRps is given without one at its end. The result serves
        // as the namespace of both the interface and its types, and as the start of the action.
        const std::string rps = ns.HostRps + "/CONSULTA_POS_RPS";
        RegistraInterfaceDeclarada({"si_Consulta_Pos_Rps_Inb", rps, "UTF-8",
                                    rps + "/si_Consulta_Pos_Rps_Inb/si_Consulta_Pos_Rps_InbRequest",
                                    {{"si_Consulta_Pos_Rps_Inb", {"mt_Consulta_Pos_Rps_Req"}, "mt_Consulta_Pos_Rps_Res"}}},
                                   true);
        for (const auto* t : {&dt_Consulta_Pos_Rps_Req::StaticTypeInfo(), &dt_Consulta_Pos_Rps_Res::StaticTypeInfo(),
                              &mt_Consulta_Pos_Rps_Req::StaticTypeInfo(), &mt_Consulta_Pos_Rps_Res::StaticTypeInfo()})
            RegisterType(*t, rps);
    });
}

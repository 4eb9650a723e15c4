/*
 * Describes the version service's records to the SOAP layer and registers them together with the
 * interface. Two records take their type information from the macros alone. TInfoCliente builds
 * its own, because its customer code has to pass through the setter, and then appends the
 * macro-made fields.
 */
#include "sync-host/services/webversoesclientes.h"

#include <mutex>

WS_IMPLEMENT(TInfoModulo, plat::soap::TRemotable)
WS_IMPLEMENT(TParamAtualizador, plat::soap::TRemotable)

const plat::soap::TypeInfo& TInfoCliente::StaticTypeInfo() {
    // Built by the first call and shared afterwards; the language makes concurrent first calls
    // wait for that one.
    static const plat::soap::TypeInfo info = [] {
        plat::soap::FieldInfo cod;
        cod.name = "CodCliente";
        cod.kind = plat::soap::WireKind::String;
        // Reading goes through the setter, so an empty element gives "00000000". When Present
        // finds nothing the setter is not called, and a new record keeps its code empty.
        cod.read = [](plat::soap::TRemotable& r, const plat::soap::XmlNode& e, bool) {
            if (const auto* n = plat::soap::detail::Present(e, "CodCliente"))
                static_cast<TInfoCliente&>(r).SetCodCliente(n->text);
        };
        cod.write = [](const plat::soap::TRemotable& r, plat::soap::XmlNode& e, bool) {
            e.Add("CodCliente", static_cast<const TInfoCliente&>(r).GetCodCliente());
        };
        // The customer code goes first in the field list, ahead of the macro-made fields.
        std::vector<plat::soap::FieldInfo> campos{cod};
        for (auto& f : std::vector<plat::soap::FieldInfo>{WS_FIELDS_TInfoCliente(WS_FIELD_)}) campos.push_back(std::move(f));
        return plat::soap::detail::MakeTypeInfo<TInfoCliente, plat::soap::TRemotable>("TInfoCliente", kInlineArrays,
                                                                                      std::move(campos));
    }();
    return info;
}

const char* const kNamespaceIwebVersoesClientes = "urn:webVersoesClientesIntf-IwebVersoesClientes";

void RegistraIwebVersoesClientes() {
    static std::once_flag feito;
    // If a registration throws, the flag stays unset and the next call runs them all again.
    std::call_once(feito, [] {
        static const plat::soap::InterfaceInfo info{
            "IwebVersoesClientes",
            kNamespaceIwebVersoesClientes,
            "utf-8",
            std::string(kNamespaceIwebVersoesClientes) + "#SincronizaVersao",
            {{"SincronizaVersao", {"pCodCliente", "pModulo", "pVersao", "pMaquina"}, "xsd:boolean"},
             {"SincronizaIdBd", {"pData", "pIdBanco", "pCodCliente"}, "xsd:boolean"}}};
        plat::soap::RegisterInterface(info);
        plat::soap::RegisterType(TInfoModulo::StaticTypeInfo());
        plat::soap::RegisterType(TInfoCliente::StaticTypeInfo());
        plat::soap::RegisterType(TParamAtualizador::StaticTypeInfo());
    });
}

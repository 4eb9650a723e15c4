/*
 * Defines the four record types and registers, in one function, the list and token interfaces with
 * their namespaces and actions, followed by the record types, which share the Tipos namespace.
 */
#include "statutory/servicoslistadav.h"

#include <mutex>

using plat::soap::TRemotable;

WS_IMPLEMENT(ECFSdListaDAVItem, TRemotable)
WS_IMPLEMENT(ECFSdListaDAVRecursosServicos, TRemotable)
WS_IMPLEMENT(ECFSdListaDAVErro, TRemotable)
WS_IMPLEMENT(ECFSdListaDAV, TRemotable)

void RegistraServicosListaDav(const TNamespacesServicos& ns) {
    static std::once_flag feito;
    // A repeated call does nothing, so the namespaces of the first completed call stay in force.
    // The lambda may hold ns by reference since call_once runs it before returning.
    std::call_once(feito, [&ns] {
        RegistraInterfaceDeclarada({"ECFPrBuscarListaDAVSoapPort", ns.Proprio, "UTF-8",
                                    ns.Proprio + "action/AECFPRBUSCARLISTADAV.Execute",
                                    {{"Execute", {"Emp", "Datini", "Datfim"}, "ECFSdListaDAV"}}},
                                   true);
        RegistraInterfaceDeclarada({"DavTokenSoapPort", ns.Token, "utf-8", ns.Token + "action/ADAVTOKEN.Execute",
                                    {{"Execute", {"Client_id", "Empresacodigo", "Emissaofiscalcodigo"}, ""}}},
                                   true);
        for (const auto* t : {&ECFSdListaDAV::StaticTypeInfo(), &ECFSdListaDAVItem::StaticTypeInfo(),
                              &ECFSdListaDAVRecursosServicos::StaticTypeInfo(), &ECFSdListaDAVErro::StaticTypeInfo()})
            plat::soap::RegisterType(*t, ns.Tipos);
    });
}

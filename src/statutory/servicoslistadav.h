/*
 * Declares the records and abstract interfaces of two SOAP services. Each record is written as a
 * field-list macro that applies F to pairs of type and name, followed by a WS_RECORD line for the
 * same name; ECFSdListaDAV nests the other three and so comes last. The list interface hands that
 * record back as one object, while the token interface answers through reference arguments.
 */
#pragma once
// The partner DAV system's DAV list service and DAV token service, declared for the point-of-sale
// front end: registered with the SOAP layer at start, never called by this program.
#include <memory>
#include <string>

#include "platform/soap/remotable.h"
#include "statutory/servicos.h"

#define WS_FIELDS_ECFSdListaDAVItem(F) \
    F(plat::soap::Str, DAV) F(plat::soap::DateTimeOpt, DatEmi) F(plat::soap::Dbl, VlrTot)
#define WS_FIELDS_ECFSdListaDAVRecursosServicos(F)                                                         \
    F(plat::soap::Int, emp) F(plat::soap::Str, DAV) F(plat::soap::Str, CodProd) F(plat::soap::Str, Descricao) \
    F(plat::soap::Str, Unidade) F(plat::soap::Str, SituacaoTributaria) F(plat::soap::Dbl, Aliquota)          \
    F(plat::soap::Int, IndicadorCancelamento) F(plat::soap::DateTimeOpt, DataInclusao) F(plat::soap::Int, Item) \
    F(plat::soap::Int, Quantidade) F(plat::soap::Dbl, ValorUnit) F(plat::soap::Dbl, Desconto)                \
    F(plat::soap::Dbl, Acrescimo) F(plat::soap::Dbl, ValorTotal) F(plat::soap::Int, CasasDecimaisQuant)      \
    F(plat::soap::Int, CasasDecimaisValor)
// A number and a text; ECFSdListaDAV holds this record once, through Rec, beside its two Arr
// lists.
#define WS_FIELDS_ECFSdListaDAVErro(F) F(plat::soap::Int, cerro) F(plat::soap::Str, xerro)
WS_RECORD(ECFSdListaDAVItem, plat::soap::TRemotable, false)
WS_RECORD(ECFSdListaDAVRecursosServicos, plat::soap::TRemotable, false)
WS_RECORD(ECFSdListaDAVErro, plat::soap::TRemotable, false)

#define WS_FIELDS_ECFSdListaDAV(F)                                                                   \
    F(plat::soap::Int, emp) F(plat::soap::DateTimeOpt, datini) F(plat::soap::DateTimeOpt, datfim)   \
    F(plat::soap::Arr<::ECFSdListaDAVItem>, DAVItem)                                                 \
    F(plat::soap::Arr<::ECFSdListaDAVRecursosServicos>, DAVRecursosServicos)                         \
    F(plat::soap::Rec<::ECFSdListaDAVErro>, erro)
WS_RECORD(ECFSdListaDAV, plat::soap::TRemotable, false)

class ECFPrBuscarListaDAVSoapPort {
public:
    static constexpr const char* IID = "{9689ABDE-7FFC-9FFD-D5C5-280ED7B03C2C}";
    virtual ~ECFPrBuscarListaDAVSoapPort() = default;
    // The caller owns the returned list. The period travels as text here, while the record holds
    // datini and datfim as DateTimeOpt.
    virtual std::unique_ptr<ECFSdListaDAV> Execute(int Emp, const std::string& Datini, const std::string& Datfim) = 0;
};

class DavTokenSoapPort {
public:
    static constexpr const char* IID = "{B1146224-D26C-F961-0C79-66A9DCECA783}";
    virtual ~DavTokenSoapPort() = default;
    // Token and Erro are non-const references, so results reach the caller's own strings; the
    // registration names just the three inputs.
    virtual void Execute(const std::string& Client_id, int Empresacodigo, short Emissaofiscalcodigo,
                         std::string& Token, std::string& Erro) = 0;
};

// The two interfaces and the list's types; done once.
void RegistraServicosListaDav(const TNamespacesServicos& namespaces);

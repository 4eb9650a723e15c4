#pragma once
// Binding of an outside file-integration service that hands out versioned files by group. No
// part of the system obtains the service or calls it; its records and interface are declared so
// that they exist with their shapes. There is no client, no address and no transport.
#include <memory>
#include <string>

#include "platform/soap/remotable.h"

namespace webserviceintegrador {
namespace ws = plat::soap;
}

// File header.
#define WS_FIELDS_ArquivoCabecalho(F) \
    F(webserviceintegrador::ws::Str, descricao) \
    F(webserviceintegrador::ws::Int, id_arquivo_cabecalho) \
    F(webserviceintegrador::ws::Str, observacao)
WS_RECORD(ArquivoCabecalho, plat::soap::TRemotable, false)

// User who changed a file.
#define WS_FIELDS_Usuario(F) \
    F(webserviceintegrador::ws::Str, funcionario) \
    F(webserviceintegrador::ws::Int, id) \
    F(webserviceintegrador::ws::Str, login) \
    F(webserviceintegrador::ws::Int, nivelPermissao) \
    F(webserviceintegrador::ws::Str, password) \
    F(webserviceintegrador::ws::Str, setor)
WS_RECORD(Usuario, plat::soap::TRemotable, false)

// One version of a file; it owns its header, its change date and its user.
#define WS_FIELDS_ArquivoItem(F) \
    F(webserviceintegrador::ws::Rec<ArquivoCabecalho>, arquivoCabecalho) \
    F(webserviceintegrador::ws::Str, complemento) \
    F(webserviceintegrador::ws::DateTimeOpt, data_alteracao) \
    F(webserviceintegrador::ws::Str, extensao) \
    F(webserviceintegrador::ws::Int, id_arquivo_item) \
    F(webserviceintegrador::ws::Str, local_arquivo) \
    F(webserviceintegrador::ws::Str, nome) \
    F(webserviceintegrador::ws::Rec<Usuario>, usuario) \
    F(webserviceintegrador::ws::Str, versao)
WS_RECORD(ArquivoItem, plat::soap::TRemotable, false)

// The service's port: one operation.
class WebServiceIntegrador {
public:
    static constexpr const char* kIID = "{C8397B4E-4029-D642-A902-E9BD12426E71}";

    virtual ~WebServiceIntegrador() = default;
    virtual std::unique_ptr<ArquivoItem> retornaVersao(int grupo, const std::string& complemento) = 0;
};

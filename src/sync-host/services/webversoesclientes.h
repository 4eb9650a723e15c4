#pragma once
// The installation's version service as seen through SOAP: the records it exchanges and its
// interface IwebVersoesClientes. Declared and registered only: nothing in this program calls it.
#include <string>

#include "platform/soap/remotable.h"

#define WS_FIELDS_TInfoModulo(F) \
    F(plat::soap::Str, CodCliente) \
    F(plat::soap::Str, CodSistema) \
    F(plat::soap::Bool, AtualizaVersao) \
    F(plat::soap::Str, VersaoAtual) \
    F(plat::soap::Str, TipoVersaoAtual) \
    F(plat::soap::DateTimeOpt, DataUltimaAtualizacao) \
    F(plat::soap::Str, VersaoDisponivel) \
    F(plat::soap::Str, TipoVersaoDisponivel) \
    F(plat::soap::Str, LinkDownload)

#define WS_FIELDS_TParamAtualizador(F) \
    F(plat::soap::Str, CaminhoMirvano) \
    F(plat::soap::Str, CaminhoAtualizadorBD)

WS_RECORD(TInfoModulo, plat::soap::TRemotable, false)
WS_RECORD(TParamAtualizador, plat::soap::TRemotable, false)

using TListModulos = plat::soap::Arr<TInfoModulo>;

// The fields of TInfoCliente after CodCliente, whose setter has a rule of its own.
#define WS_FIELDS_TInfoCliente(F) \
    F(plat::soap::Str, CGCCPF) \
    F(plat::soap::Bool, BackupAutomatico) \
    F(plat::soap::Int, QuantidadeBackup) \
    F(plat::soap::Str, LimiteVersoesAnteriores) \
    F(plat::soap::Bool, AtualizaVersao) \
    F(plat::soap::DateTimeOpt, DataUltimaConsulta) \
    F(plat::soap::DateTimeOpt, Data_Agendamento) \
    F(plat::soap::Str, Hora_Agendamento) \
    F(TListModulos, ListaModulos)

class TInfoCliente : public plat::soap::TRemotable {
public:
    using Self [[maybe_unused]] = TInfoCliente;
    static constexpr bool kInlineArrays = false;

    // An empty customer code is kept as "00000000" (also when read from a message).
    const std::string& GetCodCliente() const { return CodCliente_; }
    void SetCodCliente(const std::string& valor) { CodCliente_ = valor.empty() ? "00000000" : valor; }
    WS_FIELDS_TInfoCliente(WS_MEMBER_)

    static const plat::soap::TypeInfo& StaticTypeInfo();
    const plat::soap::TypeInfo& GetTypeInfo() const override { return StaticTypeInfo(); }

private:
    std::string CodCliente_;
};

class IwebVersoesClientes {
public:
    virtual ~IwebVersoesClientes() = default;
    virtual bool SincronizaVersao(const std::string& pCodCliente, const std::string& pModulo,
                                  const std::string& pVersao, const std::string& pMaquina) = 0;
    virtual bool SincronizaIdBd(const std::string& pData, const std::string& pIdBanco,
                                const std::string& pCodCliente) = 0;
};

// "urn:webVersoesClientesIntf-IwebVersoesClientes"
extern const char* const kNamespaceIwebVersoesClientes;
// The interface (namespace, "utf-8", its one SOAP action for every operation) and the three
// records with the SOAP layer; done once at start, later calls change nothing.
void RegistraIwebVersoesClientes();

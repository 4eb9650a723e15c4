#pragma once
// Customers and salespeople as the sale documents read them.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TFiliais;
class TEstados;

class TCompclie : public plat::TPersistent {
    MV_CLASS(TCompclie, plat::TPersistent)
public:
    std::string Codcliente;
    std::string Refcomerciais;
    std::string Refbancarias;
    std::string Usuario;
    TDateTime Data_lib;
    std::string Endereconfe;
    std::string Numeronfe;
    std::string Complementonfe;
    std::string Importadoportoseguro;
    std::string Bairronfe;
    std::string Estadonfe;
    std::string Codcidadenfe;
    std::string Cepnfe;
    // The city of Codcidadenfe (may be absent); set by the customer data access.
    std::unique_ptr<plat::TObject> Cidadenfe;
};

// A customer (CLIENTE). The city and state objects of the three addresses and the complement
// are set by the customer data access; each may be absent.
class TCliente : public plat::TPersistent {
    MV_CLASS(TCliente, plat::TPersistent)
public:
    TCliente();
    ~TCliente() override;

    std::string Codcliente;
    std::string Cgccpf;
    std::string Pessoa_fj;  // "F" person, anything else a company
    std::int64_t IdClienteJava = 0;
    std::string Nome;
    std::string Nomefantasia;
    std::string Endereco;
    std::string Bairro;
    std::string Codcidade;
    std::string Estado;
    std::string Cep;
    std::string Enderecoent;
    std::string Bairroent;
    std::string Codcidadeent;
    std::string Estadoent;
    std::string Cepent;
    std::string Estadocob;
    std::string Codcidadecob;
    std::string Fone;
    std::string Email;
    std::string Inscest;
    TDateTime Dt_nascimento;
    std::string Prefixcelular;
    std::string Celular;
    TDateTime Dt_valcad;
    std::string Ativo;
    TDateTime Version;
    double Limitecredito = 0;
    std::string Clibloqueado;
    std::string Codpais;
    int Sincronizado = 0;    // 1 once the web edition has it
    int GravadoPeloECF = 0;  // 1 for a customer registered at the till

    std::unique_ptr<TCompclie> Compclie;
    std::unique_ptr<plat::TObject> CidadeObj;
    std::unique_ptr<plat::TObject> CidadeEntObj;
    std::unique_ptr<plat::TObject> CidadeCobObj;
    std::unique_ptr<TEstados> EstadoObj;
    std::unique_ptr<TEstados> EstadoEntObj;
    std::unique_ptr<TEstados> EstadoCobObj;
};

// A salesperson (VENDEND) with the branch it belongs to (may be absent).
class TVendedor : public plat::TPersistent {
    MV_CLASS(TVendedor, plat::TPersistent)
public:
    TVendedor();
    ~TVendedor() override;

    std::string Codvendedor;
    std::string Nome;
    std::string Ativo;
    std::string CodEmpresa;
    std::string Codbarrasvend;
    int Cod_vendedor_java = 0;
    TDateTime Version;

    std::unique_ptr<TFiliais> Filial;
};

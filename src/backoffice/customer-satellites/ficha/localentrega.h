#pragma once
// A customer's alternative delivery places (LOCAL_ENTREGA): the record, its list, its store and
// the process-wide controller the delivery-places screen uses to fill its in-memory tables and
// to save them in one transaction.
#include <memory>
#include <string>
#include <vector>

#include "core/genericdao.h"
#include "platform/rtti/rtti.h"

class TCep;
class TJSONConsultaCEP;
namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
}

class TLocalEntrega : public plat::TPersistent {
    MV_CLASS(TLocalEntrega, plat::TPersistent)
public:
    int Id = 0;
    std::string CodCliente;
    std::string Descricao;
    std::string CEP;
    std::string Endereco;
    std::string Numero;
    std::string Complemento;
    std::string Bairro;
    std::string Estado;
    std::string CodCidade;
    // Not published, never written: the city's name and 1 for a stored row (0 the default address).
    std::string Cidade;
    int Gravado = 0;
};

using TColLocalEntrega = plat::TObjectList<TLocalEntrega>;

class TLocalEntregaDao : public TGenericDAO {
public:
    explicit TLocalEntregaDao(plat::db::Connection& conexao);
    // The stored places of the customer by identifier; nothing for a blank code or none stored.
    std::unique_ptr<TColLocalEntrega> buscaLocaisEntrega(const std::string& codCliente);
    // The customer's delivery columns as the place "PADRÃO" (identifier 0, not stored); nothing
    // when the customer does not exist or the code is blank.
    std::unique_ptr<TLocalEntrega> buscaEntregaPadrao(const std::string& codCliente);
    // Update or insert matched on ID. A new place (ID 0) first takes the next identifier of
    // GEN_LOCAL_ENTREGA_ID, written back into it.
    bool gravar(TLocalEntrega& local);
};

// The place's name the default address takes; never written to LOCAL_ENTREGA.
inline constexpr const char* kLocalPadrao = "PADRÃO";

class TLocalEntregaController {
public:
    static TLocalEntregaController& getInstancia();
    static TLocalEntregaController& get() { return getInstancia(); }

    bool existeCep(const std::string& cep);
    std::unique_ptr<TCep> buscaCep(const std::string& cep);
    // The postal-code service's answer; nothing for a blank code. A failure raises the
    // "not registered, not found on the web" text with the cause.
    static std::unique_ptr<TJSONConsultaCEP> consultaCepWeb(const std::string& cep);

    // Fields ESTADO.
    void carregaEstados(plat::RowSet& estados);
    // Fields CODCIDADE, CIDADE, ESTADO.
    void carregaCidades(plat::RowSet& cidades);
    // The places table (see CriaTabelaLocais): "PADRÃO" first when the customer exists, then the
    // stored places other than "PADRÃO". True when the customer exists.
    bool carregaLocaisEntrega(const std::string& codCliente, plat::RowSet& locais);
    // Every shown place but "PADRÃO" written, then the removed identifiers deleted, in transaction 1;
    // the answer of the last write or deletion (false: nothing written, rolled back).
    bool gravaLocaisEntrega(plat::RowSet& locais, const std::vector<std::string>& idsExcluir);

    // The in-memory places table with its fields and the filter "CANCELADO = 0".
    static void CriaTabelaLocais(plat::RowSet& locais);

private:
    TLocalEntregaController() = default;
};

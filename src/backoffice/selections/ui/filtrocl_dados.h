#pragma once
// What the customer selection opens at creation: the lookup lists of its filters, the selection
// query, the listing columns and the values it reads once (internal to the screen's files).
#include <map>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "backoffice/customers/forpgto.h"
#include "backoffice/selections/varcorel.h"

namespace plat::db { class Connection; }

// A related table of one grid fill: every row by its key, read once.
struct TTabelaRelacionada {
    plat::RowSet linhas;
    std::unordered_map<std::string, int> porChave;  // key -> record number
};

// How one grid column is filled, worked out once per fill.
struct TPlanoColuna {
    enum class Tipo { Cliente, PrimeiraVenda, UltimaVenda, Contato, Relacionada, Nenhum };
    Tipo tipo = Tipo::Nenhum;
    int campo = -1;          // the field in the selection (customer or contact column), or in the related table
    int chave = -1;          // the customer's field holding the related key
    bool cgc = false;        // CGCCPF: masked
    bool totaliza = false;
    std::string tabela;      // upper case
    std::string nomeCampo;   // upper case (for the error of a missing field)
    TTabelaRelacionada* relacionada = nullptr;
};

struct TFFiltroCl::Dados {
    explicit Dados(plat::db::Connection& con);
    // Opens the lists; a table missing from an older database leaves its list empty (the
    // responsible people's list stays null then).
    void Abre();

    plat::db::Connection& con;
    std::unique_ptr<plat::db::TSimpleDataSet> selecao;
    std::unique_ptr<TTabelaVarCorel> varcorel;
    std::unique_ptr<plat::db::TSimpleDataSet> empresas, pracas, estados, cidades, status, segmentos, vendedores,
        transportadoras, rotas, formas, prazos, responsaveis;
    std::vector<std::string> departamentos;
    std::string clienteAV;
    std::string codClienteEmp;
    // FORPGTO's code and description columns.
    std::string formaCodigo = forpgto::Codigo, formaDescricao = forpgto::Descricao;
    // During a grid fill: the related tables by name and every customer's first and last sale.
    std::map<std::string, std::unique_ptr<TTabelaRelacionada>> relacionadas;
    std::unordered_map<std::string, std::pair<std::string, std::string>> datasVenda;
    bool datasVendaLidas = false;
    std::vector<TPlanoColuna> plano;
    int campoCodCliente = -1, campoOperadora = -1;
};

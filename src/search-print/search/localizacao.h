#pragma once
// Stock places of a branch (LOCALIZACAOESTOQUEFILIAL), the full path of a place and the places a
// product is linked to (RELACAOLOCALIZACAOPRODUTO). Run on the shared connection of TConexao.
#include <string>

#include "core/genericdao.h"
#include "platform/rtti/rtti.h"

namespace plat { class RowSet; }
namespace plat::db { class Connection; }

class TLocalizacaoestoquefilial : public plat::TPersistent {
    MV_CLASS(TLocalizacaoestoquefilial, plat::TPersistent)
public:
    int Id_Localizacao = 0;
    std::string Codempresa;
    std::string CodLocalizacao;
    int Localizacaopadrao = 0;
    std::string Endereco;
    std::string DescricaoEndereco;
    int Id_Localizacao_pai = 0;
    int Ativo = 0;
    std::string Observacao;
    int OrdemTreeView = 0;
    int UltimoNivel = 0;
};

class TLocalizacaoestoquefilialDao : public TGenericDAO {
public:
    explicit TLocalizacaoestoquefilialDao(plat::db::Connection& conexao);
    // The path from the root down to the place, names joined by " > "; empty for an unknown id.
    // Errors: "Houve um problema ao consultar as localizações.\r" + the cause.
    std::string enderecoCompleto(const std::string& idLocalizacao);
};

// The path of a place through a DAO made for the call; "Houve um problema ao consultar a
// localização.\r" + the cause on failure.
std::string FEnderecoLocalizacao(plat::db::Connection& conexao, const std::string& idLocalizacao);

// The window's rows: every link of the product in the branch, with the product's and grade's
// descriptions, the place's flag and its path (cut to 47 characters and "..." from 50 on) in
// LOCALIZACAO. Answers the number of rows. Errors: "Houve um problema ao exibir as
// localizações.\r" + the cause.
int CarregaLocalizacoesProduto(plat::db::Connection& conexao, const std::string& codEmpresa,
                               const std::string& codProd, plat::RowSet& tabela);
// "Produto em 1 localização", "Produto em 3 localizações".
std::string TextoQuantidadeLocalizacoes(int quantidade);
// The statement of the window's rows.
extern const char* const sqlLocais;

#pragma once
// The parameter columns the searches read, taken from the tables on the searches' own
// connection. A column an older database lacks reads as empty or 0.
#include <string>

namespace plat::db { class Connection; }

struct TParametrosPesquisa {
    // PARACAD
    std::string codEmpresaProd;         // "S", "M", "E" or empty
    int localizaProdutoPorEmpresa = 0;
    std::string campoLivreProd1;
    std::string pesquisaMostraFotoProd;
    // PARATLM
    int contEstoqueLocal = 0;
    int multiplasLocalizacoesProduto = 0;
    // PARAFAT
    std::string precoPorFilial;
    std::string controleLote;
    std::string controleGrade;
    // PARAPESQ
    std::string chave1, chave2, chave3;
    std::string estoqueFiliais;
    int estoqueTotalFiliais = 0;
    int exibeProdBloqDesativado = 0;
    // PERFILIMPOSTO_CONFIG
    bool considerarCSOSNPerfil = false;
    // PARAPDV of the branch (else its first row)
    std::string tituloPreco[4];
    std::string estoqueTodasFiliais;
    std::string venderSomenteCodBarra;
    // PARAORC
    int mostraHistoricoPesqCli = 0;

    // Company-code mode of the product searches: 1 "S", 2 "M", 3 "E", else 0.
    int ModoEmpresa() const;
};

TParametrosPesquisa LeParametrosPesquisa(plat::db::Connection& conexao, const std::string& codEmpresa);

#pragma once
// The data of a pharmacy benefit-card authorisation (filled by the front end; the data module
// reads its NSU) and the summary of one NFC-e the data module's lookup answers with.
#include <memory>
#include <string>
#include <vector>

#include "pos-model/lista.h"

class TFuncoesMirvano;

class TProdutoNovartis {
public:
    virtual ~TProdutoNovartis() = default;
    std::string CodProd, Descricao;
    double Quantidade = 0, Preco = 0, Desconto = 0;
};

// Owns its products.
class TProdutosNovartis : public TListaPdv<TProdutoNovartis> {};

class TCartaoNovartis {
public:
    TCartaoNovartis();
    ~TCartaoNovartis();
    std::string NumeroCartao, Cpf, Nome, Autorizacao, Data, NSU, Hora, Mensagem;
    int Campo1 = 0, Campo2 = 0, Campo3 = 0, Campo4 = 0;
    std::unique_ptr<TProdutosNovartis> Produtos, ProdutosAutorizados, ProdutosRecusados;
    std::unique_ptr<std::vector<std::string>> Textos;
    std::unique_ptr<TFuncoesMirvano> Funcoes;
    bool Flag1 = false, Flag2 = false;
};

class TNFCe {
public:
    virtual ~TNFCe() = default;
    std::string NumNF;
    std::string Serie;  // through TFuncoes::converteSerie
    std::string Dt_Emissao;
    double TotalNF = 0;
    std::string CodCliente;
    std::string Nome;
    bool Cancelado = false;  // "S"
    std::string Status;      // empty without a COMPLNFCE row
    std::string codvendedor;
};

/*
 * Gives a card authorisation its own empty lists and helper object from construction on.
 */
#include "sale/novartis.h"

#include "general/funcoesmirvano.h"

TCartaoNovartis::TCartaoNovartis()
    : Produtos(std::make_unique<TProdutosNovartis>()),
      ProdutosAutorizados(std::make_unique<TProdutosNovartis>()),
      ProdutosRecusados(std::make_unique<TProdutosNovartis>()),
      Textos(std::make_unique<std::vector<std::string>>()),
      Funcoes(std::make_unique<TFuncoesMirvano>()) {}
// Defined here because unique_ptr needs TFuncoesMirvano complete to delete it.
TCartaoNovartis::~TCartaoNovartis() = default;

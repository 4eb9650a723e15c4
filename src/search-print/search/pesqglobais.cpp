/*
 * Storage for the process-wide values that pickers and the product search share, starting empty or
 * zero.
 */
#include "search-print/search/pesqglobais.h"

#include "search-print/search/produtodao.h"

std::string CodClientePesq;
std::string NomeClientePesq;
std::string CodProdutoPesq;
std::string DescricaoProdutoPesq;
int TeclaPesqProduto = 0;
std::string TextoPesqProduto;
std::unique_ptr<TClassProdutoBaseComGrade> ProdutoPesqReferencia;

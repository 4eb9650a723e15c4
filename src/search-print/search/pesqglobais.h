#pragma once
// What the pickers hand back to their callers, process-wide (an empty code: nothing chosen), and
// what the product search keeps between openings.
#include <memory>
#include <string>

class TClassProdutoBaseComGrade;

extern std::string CodClientePesq;
extern std::string NomeClientePesq;
extern std::string CodProdutoPesq;
extern std::string DescricaoProdutoPesq;
// The key down on the product search (13 Enter, 27 Esc decide how it closes); 0 when released.
extern int TeclaPesqProduto;
// The last text typed into the product search.
extern std::string TextoPesqProduto;
// The product found by the last reference lookup of the barcode-only mode.
extern std::unique_ptr<TClassProdutoBaseComGrade> ProdutoPesqReferencia;

// The PAF-ECF mirrors, the stock at the last reduction Z and the register sets under the
// interface's first names: each writes or reads through the one body of the operation it names.
#include <memory>
#include <string>

#include "posdata/firebird/dmfirebird.h"
#include "statutory/estoque.h"
#include "statutory/registrospafecf.h"

// Forwards the order and its MD5 to RegravaEspelhoPedido and returns that method's result
// unchanged, so a change to how the mirror is stored belongs there and not here.
bool TDmFireBird::SalvaEspelhoCabecalhoPedido(TDAVEmitidos* Dav, const std::string& MD5) {
    return RegravaEspelhoPedido(Dav, MD5);
}

// Hands the item and its MD5 to RegravaEspelhoItemPedido and returns its result: a caller gets the
// effect of that method, whatever this name suggests.
bool TDmFireBird::ExcluiEspelhoItemPedido(TItemDAVEmitido* Item, const std::string& MD5) {
    return RegravaEspelhoItemPedido(Item, MD5);
}

bool TDmFireBird::GravaEspelhoReducaoZ(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                                       plat::TDateTime DataMovimento) {
    return RegravaEspelhoReducaoZ(Maquina, NumSerie, MD5, DataMovimento);
}

bool TDmFireBird::GravaEspelhoDetalheReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                              const std::string& MD5, plat::TDateTime DataMovimento, int Sequencia) {
    // Sequencia goes before DataMovimento in the called method, the reverse of this signature;
    // keep the swap when editing either parameter list.
    return RegravaEspelhoDetalheReducaoZ(Maquina, NumSerie, MD5, Sequencia, DataMovimento);
}

bool TDmFireBird::GravaEspelhoProdutoDetalhe(const std::string& CodProd, const std::string& MD5) {
    // The product detail goes through SalvaEspelhoProdutoDetalhe, while GravaEspelhoMercServ, with
    // the same two parameters, goes through SalvaMd5ProdutoDetalhe. The compiler cannot tell the
    // two apart if they are exchanged.
    return SalvaEspelhoProdutoDetalhe(CodProd, MD5);
}

bool TDmFireBird::GravaEspelhoMercServ(const std::string& CodProd, const std::string& MD5) {
    return SalvaMd5ProdutoDetalhe(CodProd, MD5);
}

bool TDmFireBird::GravaEspelhoEncerra(const std::string& Pdv, const std::string& Cupom, const std::string& MD5) {
    // Finds the coupon by the same Pdv and Cupom pair as GravaEspelhoEncerraR07, but hands the
    // hash to RegravaMd5Cupom instead of RegravaMd5R7Cupom, so the two hashes of one coupon take
    // separate routes.
    return RegravaMd5Cupom(Pdv, Cupom, MD5);
}

bool TDmFireBird::GravaEspelhoVendPdv(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                                      const std::string& CodProd, const std::string& CodGrade,
                                      const std::string& MD5) {
    return RegravaEspelhoItemCupom(Pdv, Cupom, Item, CodProd, CodGrade, MD5);
}

bool TDmFireBird::GravaEspelhoDemaisDocumentos(const std::string& Maquina, const std::string& NumSerie,
                                               const std::string& MD5, int COO, plat::TDateTime DataMovimento) {
    // The date and COO change places here, because the called method takes COO last.
    return RegravaEspelhoDemaisDocumentos(Maquina, NumSerie, MD5, DataMovimento, COO);
}

bool TDmFireBird::GravaEspelhoEncerraR07(const std::string& Pdv, const std::string& Cupom, const std::string& MD5R7) {
    return RegravaMd5R7Cupom(Pdv, Cupom, MD5R7);
}

int TDmFireBird::ContaRegistrosSemEspelho(const std::string& Registro, const std::string& Maquina) {
    return ContaDivergenciasRegistroPaf(Registro, Maquina);
}

bool TDmFireBird::SalvaEstoqueUltimaReducao() { return GravaEstoqueUltimaReducaoZ(); }

double TDmFireBird::BuscaEstoqueUltimaReducao(const std::string& CodProd, const std::string& CodGrade) {
    return BuscaEstoqueUltimaReducaoZ(CodProd, CodGrade);
}

std::unique_ptr<TArqEstoque> TDmFireBird::GeraDadosArquivoEstoque(bool VerificaReducoes, TColProdutos* Produtos,
                                                                  plat::TDateTime Data) {
    return BuscaArquivoEstoque(VerificaReducoes, Produtos, Data);
}

std::unique_ptr<TE2> TDmFireBird::BuscaRegistroE2(const std::string& CodProd, const std::string& CodGrade,
                                                  const std::string& CodEmpresa) {
    // The company moves to the front in the called method. All three arguments are strings, so a
    // wrong order would still compile and search for the wrong product.
    return BuscaRegistroE2Produto(CodEmpresa, CodProd, CodGrade);
}

std::unique_ptr<TRegistrosPAFECF> TDmFireBird::GeraRegistrosPafEcf(TColProdutos* Produtos, const std::string& Maquina,
                                                                   plat::TDateTime DataInicial,
                                                                   plat::TDateTime DataFinal, bool VerificaReducoes) {
    return BuscaRegistrosPAFECF(Produtos, Maquina, DataInicial, DataFinal, VerificaReducoes);
}

bool TDmFireBird::GravaRegistrosDav(const buscarDAV& Dav, plat::TDateTime Data) {
    return GravaLogDavImportado(Dav, Data);
}

std::string TDmFireBird::BuscaTipoTributacaoProduto(const std::string& CodProd) {
    std::string totalizador;
    // The result comes back through the reference argument and the call's return value is not
    // used, so the caller gets an empty string whenever that method leaves totalizador unset.
    BuscaTotalizadorParcial(CodProd, totalizador);
    return totalizador;
}

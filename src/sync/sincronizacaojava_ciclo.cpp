// The download steps of a cycle in their fixed order; the uploads follow in ProcessaSincronizacao.
#include "sync/sincronizacaojava.h"

void TSincronizacaoJava::SincronizaCadastros() {
    ExibeProgresso(true);
    SincronizaClassificacaoFiscal();
    SincronizaCST();
    SincronizaCEST();
    AtualizaImpostoProdutos();
    SincronizaProdutos();
    SincronizaImpostoProduto();
    SincronizaPromocao();
    SincronizaClientes();
    SincronizaCondicaoPagamento();
    SincronizaVendedores();
    SincronizaConvenios();
    SincronizaCartoes();
    SincronizaFinanceiras();
    SincronizaCarteiraDigital();
    SincronizaUsuarios();
    SincronizaRegistrosD();
    SincronizaKits();
    ExibeProgresso(false);
}

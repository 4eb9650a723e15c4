// The steps of a cycle. The downloads and the uploads of customers, fiscal documents and
// daily reductions take their place here; with nothing to send the uploads succeed.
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

void TSincronizacaoJava::SincronizaClientesECF() {}

bool TSincronizacaoJava::SincronizaDocumentosFiscais() { return true; }

bool TSincronizacaoJava::SincronizaReducoesZ() { return true; }

/*
 * Builds order lines from sale items and stores, changes or deletes them, together with the free
 * descriptions and tax letters that go with a product. Each database step makes a short-lived DAO
 * on the connection held by the object, so no query state survives between calls. prepararItem
 * fills a line in memory without inserting it; gravar then gives the line a fresh id and inserts
 * it, while alterar and excluir work on the key the line already carries. A std::exception caught
 * on the way is raised again as plat::Exception, in some methods with a prefix naming the failed
 * task.
 */
#include "dav-items/itembo.h"

#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/pedidoidao.h"
#include "dav/venda.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-records/documents/documentosaux.h"
#include "pos-records/products/compprod.h"
#include "pos-records/products/produtodao.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/tax/cst.h"
#include "pos-records/tax/imposto.h"
#include "pos-records/tax/impostobo.h"
#include "pos-stock/estoquebo.h"
#include "records/cadastros.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/vendas.h"

namespace {

// The holder is a local static, so it comes into being on first use. It is returned by reference
// because getInstancia fills it and ResetInstance empties it.
std::unique_ptr<TItemBO>& Instancia() {
    static std::unique_ptr<TItemBO> instancia;
    return instancia;
}

} // namespace

// The arguments count just when the holder is empty: a later call with another connection or
// branch still gets the object made first. That object keeps a reference to the connection, so the
// connection must outlive it.
TItemBO& TItemBO::getInstancia(plat::db::Connection& conexao, const std::string& codEmpresa) {
    if (!Instancia()) Instancia() = std::make_unique<TItemBO>(conexao, codEmpresa);
    return *Instancia();
}

// Destroys the object, so references handed out earlier become invalid. The next getInstancia call
// builds a new one from its own arguments.
void TItemBO::ResetInstance() { Instancia().reset(); }

std::unique_ptr<TProduto> TItemBO::buscarProduto(const std::string& codProd, const std::string& codEmpresa,
                                                 bool pesquisaDireta, bool comDetalhe, bool resumido,
                                                 bool ignorarCodigo, bool semGenerico) {
    try {
        // The DAO takes comDetalhe before pesquisaDireta, the reverse of this method's own
        // parameters. Both are bool, so the compiler would accept them swapped without a word.
        std::unique_ptr<TProduto> produto = TProdutoDaoImpl(conexao_).buscar(
            codProd, codEmpresa, comDetalhe, pesquisaDireta, resumido, ignorarCodigo, semGenerico);
        if (!produto) return nullptr;
        TEstoqueBO estoque(conexao_);
        // Type 0 reads lot stock and type 1 serial stock; every other value falls to the grid
        // reader. The branch used is the argument, not the codEmpresa_ kept in the object.
        switch (produto->GetTipoEstoque()) {
        case 0: produto->SetEstoque(estoque.obterEstoqueLote(*produto, codEmpresa)); break;
        case 1: produto->SetEstoque(estoque.obterEstoqueSerie(*produto, codEmpresa)); break;
        default: produto->SetEstoque(estoque.obterEstoqueGrade(*produto, codEmpresa));
        }
        return produto;
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Later steps build on or override earlier ones, so their order matters: the key fields come
// before the description lookup, and the product's tax codes before the customer's. Tax fields
// whose source object is missing keep the defaults of a new TPedidoi.
std::unique_ptr<TPedidoi> TItemBO::prepararItem(const TItem& item) {
    try {
        if (!item.GetVenda() || !item.GetVenda()->vCabecalho) throw plat::Exception("Item sem venda.");
        const TPedidoc& pedido = *item.GetVenda()->vCabecalho;
        TProduto* produto = item.GetProduto();
        if (!produto) throw plat::Exception("Item sem produto.");

        auto linha = std::make_unique<TPedidoi>();
        linha->Codempresa = pedido.CodEmpresaFilial();
        linha->Tipopedido = pedido.Tipopedido;
        linha->Codpedido = pedido.Codpedido;
        linha->Codcliente = pedido.CodClienteCliente();

        linha->ReferirProduto(produto);
        linha->Quantidade = item.Quantidade;
        // This value stands when the product has no unit table or the table lacks the sold unit.
        // With a factor of 12, selling 3 units gives 36 here, while Quantidade stays 3.
        linha->Qtdeunidpadrao = item.Quantidade;
        // The unit the item was sold in, when the product registers it, converts to the standard one.
        if (const TColProdunid* unidades = produto->GetProdunid())
            if (const TProdunid* unidade = unidades->buscar(produto->Codprod, item.Unidade))
                linha->Qtdeunidpadrao = item.Quantidade * unidade->Fatorconversao;

        linha->Precounit = item.PrecoVenda;
        linha->Precotabela = produto->Preco;
        linha->PesoTotal = item.GetPesoTotal();
        linha->Peso = item.GetPeso();

        // A missing customer or branch counts as an empty state. Two missing ones therefore
        // compare equal and take Cfopdentrouf, while one missing against a filled state takes
        // Cfopforauf.
        const std::string estadoCliente = pedido.GetCliente() ? pedido.GetCliente()->Estado : std::string();
        const std::string estadoFilial = pedido.GetFiliais() ? pedido.GetFiliais()->Estado : std::string();
        linha->Cfop = estadoCliente != estadoFilial ? produto->Cfopforauf : produto->Cfopdentrouf;

        linha->Descontovlr = item.Desconto;
        linha->Acrescimovlr = item.Acrescimo;
        linha->Unidadesaida = item.Unidade;
        linha->Codcidadeservprest = item.CodCidadeServPrest;

        linha->Icmsdesonerado = item.TemICMSDesonerado ? 1 : 0;
        linha->UsaICMSSTDifal = item.UsaICMSSTDifal ? 1 : 0;
        linha->BloquearAlteracaoItemNF = item.BloquearAlteracaoItemNF ? 1 : 0;
        linha->ID_PERFILIMPOSTO_TRIBUTACAO = item.Id_PerfilImposto_Tributacao;

        // Surcharge and discount are amounts per unit, so each is multiplied by the quantity. For
        // 3 units at 10.00 with 0.50 surcharge and 1.00 discount the total is 30.00 + 1.50 - 3.00
        // = 28.50. Nothing is rounded here.
        linha->Totalitem = linha->Quantidade * linha->Precounit + linha->Quantidade * linha->Acrescimovlr -
                           linha->Quantidade * linha->Descontovlr;
        // Starts equal to the item total; no share of any order-level amount is worked in by this
        // method.
        linha->Totalrateado = linha->Totalitem;

        linha->Sequencia = item.Sequencial;
        linha->IdSeqKit = item.SequencialKit;
        linha->Id_Item = item.IdItem;
        linha->Datainclusao = item.Dt_Inclusao;

        // Searches by the company, order type, order number and item id set above, so it has to
        // stay below those assignments; earlier, it would search with unset keys.
        linha->DescricaoLivre = TPedidoiDaoImpl(conexao_).buscarDescricaoLivre(
            linha->Codempresa, linha->Tipopedido, linha->Codpedido, produto->Codprod, linha->Id_Item, &conexao_);

        if (pedido.GetTipovenda()) linha->Codtvenda = pedido.GetTipovenda()->Codtvenda;

        if (const TProdutodetalhe* detalhe = produto->getProdutodetalhe()) {
            linha->Pis_st = detalhe->Pis_st;
            linha->Cofins_st = detalhe->Cofins_st;
            linha->Codcsosn = detalhe->Codcsosn;
            linha->Codcfps = detalhe->Codcfps;
        }

        // Asked after the product detail was copied, because a code found for this customer and
        // product replaces the detail's Codcsosn. An empty answer leaves the detail's code in
        // place.
        const std::string csosn =
            TImpostoBO::getInstancia(conexao_, linha->Codempresa).buscarCsosn(linha->Codcliente, produto->Codprod);
        if (!csosn.empty()) linha->Codcsosn = csosn;

        if (const TImposto* impostos = item.Impostos.get()) {
            // The CFOP from the item's taxes just fills a gap: a code already chosen from the
            // product by comparing states is kept.
            if (linha->Cfop.empty()) linha->Cfop = impostos->CFOP;
            if (impostos->ISS) linha->Aliqiss = impostos->ISS->Aliquota;
            if (const TIPI* ipi = impostos->IPI.get()) {
                linha->CSTIPI = ipi->CST;
                linha->CodEnqIPI = ipi->CodEnq;
                linha->Aliqipi = ipi->Aliquota;
                linha->ValorIPI = ipi->Valor;
            }
            if (const TICMS* icms = impostos->ICMS.get()) {
                linha->Aliqicm = icms->Aliquota;
                linha->Baseicm = icms->Base;
                linha->Codtribut = icms->CST;
                linha->Vlricmsst = icms->ValorICMSST;
                linha->Aliqicmsst = icms->AliquotaICMSST;
                linha->Vlrbaseicmsst = icms->BaseICMSST;
                // FCPST hangs below the ICMS object, so without ICMS its two fields are not filled
                // either.
                if (icms->FCPST) {
                    linha->AliqFCPST = icms->FCPST->Aliquota;
                    linha->ValorFCPST = icms->FCPST->Valor;
                }
            }
            if (impostos->PIS) {
                linha->Cstpis = impostos->PIS->CST;
                linha->Aliqpis = impostos->PIS->Aliquota;
            }
            if (impostos->COFINS) {
                linha->Cstcofins = impostos->COFINS->CST;
                linha->Aliqcofins = impostos->COFINS->Aliquota;
            }
        }

        const std::uint8_t tipoEstoque = produto->GetTipoEstoque();
        // For types 3 to 5 the grid code comes from the item's variation when that is a TCompprod,
        // otherwise from the item's own CodGrade. Other types get the fixed code "0000".
        if (tipoEstoque >= 3 && tipoEstoque <= 5) {
            const TCompprod* grade = item.Variacao<TCompprod>();
            linha->Codgrade = grade ? grade->Codgrade : item.CodGrade;
        } else {
            linha->Codgrade = "0000";
        }

        linha->Numpecas = item.NumPecas;
        linha->Comprimento = item.Comprimento;
        linha->Espessura = item.Espessura;
        linha->Largura = item.Largura;
        linha->Descontopercentual = item.Descontopercentual;
        linha->Tipopreco = item.TipoPreco;
        linha->PrecoEspecial = item.PrecoEspecial;
        linha->LegendaPrecoUtilizado = item.LegendaPrecoUtilizado;
        linha->LibProdComSenhaAlcada = item.LibProdComSenhaAlcada;
        linha->DescontoTipoVenda = item.DescontoTipoVenda;
        linha->AcrescimoTipoVenda = item.AcrescimoTipoVenda;
        linha->Comissaoperc = item.ComissaoPerc;

        linha->PercDiferim = produto->PERCPADRAODIFERIMENTO;

        const TParatlm* paratlm = TParametrosBO::getInstancia(&conexao_).getParatlm();
        // The extra quantity is copied when the parameter and the product both ask for it and it
        // exceeds 0.001. The threshold makes a tiny floating-point remainder count as zero;
        // exactly 0.001 is not copied either.
        if (paratlm && paratlm->Utiliza_Quantidade_Adicional == 1 && produto->SOLICITA_QUANTIDADE_ADICIONAL == 1 &&
            item.Quantidade_Adicional > 0.001)
            linha->Quantidade_Adicional = item.Quantidade_Adicional;
        return linha;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao preparar item de pedido.\r") + e.what());
    }
}

int TItemBO::proximoIdItem() {
    try {
        plat::db::Query q(conexao_);
        // RDB$DATABASE holds a single row, so the generator advances once per call. Firebird
        // generators stand outside transactions: a rollback does not give the number back, and
        // gaps in the ids are normal.
        q.SetSQL(" Select Gen_ID(GEN_IDITEM,1) as IdItem from RDB$DATABASE");
        q.Open();
        return q.FieldByName("IdItem").AsInteger();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter generator do DAV.\r") + e.what());
    }
}

int TItemBO::gravar(TPedidoi& linha) {
    try {
        // Overwrites the id that prepararItem copied from the sale item. The caller sees the new
        // id in the line, but the TItem itself is not touched. If the insert fails, the number
        // stays spent and remains in the line.
        linha.Id_Item = proximoIdItem();
        TPedidoiDaoImpl(conexao_).inserir(linha);
        return 0;
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

int TItemBO::alterar(const TPedidoi& linha) {
    try {
        TPedidoiDaoImpl dao(conexao_);
        // The result is 0 even when no stored line matches, so it does not tell the caller that
        // something was rewritten.
        if (dao.buscar(linha)) dao.alterar(linha);
        return 0;
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

int TItemBO::excluir(const TPedidoi& linha) {
    try {
        TPedidoiDaoImpl(conexao_).excluir(linha);
        return 0;
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

bool TItemBO::gravarDescricaoLivre(const TPedidoc* pedido, const TItem* item) {
    if (!pedido || !item) return false;
    try {
        TPrdncad registro;
        registro.Codempresa = pedido->Codempresa;
        registro.Tipopedido = pedido->Tipopedido;
        registro.Codpedido = pedido->Codpedido;
        registro.Codprod = item->GetProduto() ? item->GetProduto()->Codprod : std::string();
        // Linha1 takes the first 50 characters and Desclivre the full text. A 60-character
        // description thus has its last 10 characters in Desclivre alone.
        registro.Linha1 = plat::Copy(item->DescricaoLivre, 1, 50);
        registro.Desclivre = item->DescricaoLivre;
        registro.Id_item = item->IdItem;
        TPrdncadDao dao(conexao_);
        switch (item->Status) {
        case tsAtivo: return dao.inserir(registro);
        case tsCancelado:
            return dao.excluir(registro.Codempresa, registro.Tipopedido, registro.Codpedido, registro.Codprod,
                               registro.Id_item);
        case tsAlterado:
            // A changed item may not have a stored description yet, so the row is looked up first:
            // found, it is rewritten; not found, it is inserted.
            if (dao.buscar(registro.Codempresa, registro.Tipopedido, registro.Codpedido, registro.Codprod,
                           registro.Id_item))
                return dao.alterar(registro);
            return dao.inserir(registro);
        default: return false;
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// The first matching test wins, so a service marked for substitution still gives "S", and a
// substituted product with a positive rate gives "F".
std::string TItemBO::situacaoTributaria(const TProduto& produto) {
    try {
        if (produto.Tipoprod == "S") return "S";
        if (produto.Substrib == "S") return "F";
        if (produto.Aliqicmsreg00 > 0) return "T";
        // A zero rate needs the CST record to decide: "N" when its Isentooutras is "1", "I" when
        // it has another value or no record is found. A negative rate or an empty code goes
        // straight to the final "I".
        if (produto.Aliqicmsreg00 == 0 && !produto.Codtribut00.empty()) {
            std::unique_ptr<TCst> cst = TCstDaoImpl(conexao_).buscar(produto.Codtribut00);
            return cst && cst->Isentooutras == "1" ? "N" : "I";
        }
        return "I";
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter situação tributária do produto.\r") + e.what());
    }
}

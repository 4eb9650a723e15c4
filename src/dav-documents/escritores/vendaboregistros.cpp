// The DAV business object's statutory registers (D3, D4), mirrors, freights, delivery-check log,
// renumbering, validity, print count, environments and closing.
#include <cstdio>
#include <memory>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/manipulamd5.h"
#include "dav/clientedao.h"
#include "dav/creditodav.h"
#include "dav/davpv.h"
#include "dav/documentoambientedao.h"
#include "dav/erros.h"
#include "dav-documents/escritores/dav.h"
#include "dav-documents/escritores/vendabo.h"
#include "dav/espelhopedido.h"
#include "dav/gravalogdao.h"
#include "dav-items/itembo.h"
#include "dav/pedidoc.h"
#include "dav/pedidocdao.h"
#include "dav/pedidoi.h"
#include "dav/pedidoidao.h"
#include "dav/reservas.h"
#include "dav/venda.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-records/documents/gravalog.h"
#include "pos-records/products/produtodao.h"
#include "records/filiais.h"
#include "records/logbo.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "records/vendas.h"

namespace {

// Branch code used as part of the key in the registers, mirrors and logs below. The header's
// branch object wins when it has a code; otherwise the header's own Codempresa is used, and
// without a header the result is an empty string rather than an error.
std::string FilialDe(const TVenda& venda) {
    const TFiliais* f = venda.vCabecalho ? venda.vCabecalho->GetFiliais() : nullptr;
    return f && !f->Codempresa.empty() ? f->Codempresa : (venda.vCabecalho ? venda.vCabecalho->Codempresa : std::string());
}

// Turns a missing sale into an exception with a clear text, so callers can use the reference
// without a null check. The item keeps its link to the sale; nothing is copied.
TVenda& VendaDoItem(const TItem& item) {
    if (!item.GetVenda()) throw plat::Exception("Item sem venda.");
    return *item.GetVenda();
}

// Same guard for the product: the register and mirror writers read several product fields and must
// not start without one.
const TProduto& ProdutoDoItem(const TItem& item) {
    if (!item.GetProduto()) throw plat::Exception("Item sem produto.");
    return *item.GetProduto();
}

// Builds the text for a rethrow: the context, the original message, a carriage return and the
// class name of the caught exception, so the kind of error stays visible after wrapping.
std::string ComClasse(const std::string& texto, const std::exception& e) {
    return texto + e.what() + "\r" + dav::NomeClasse(e);
}

// Formats one int with a printf pattern, which must hold exactly one int conversion. The width
// pads with spaces: "%6d" turns 42 into four spaces and 42. That padding is part of the hashed
// mirror text, so changing a pattern changes the MD5.
std::string Inteiro(const char* formato, int valor) {
    char buf[32];
    std::snprintf(buf, sizeof buf, formato, valor);
    return buf;
}

// Decimal places of the DAV parameters' masks.
void CasasDecimais(TGravaLog& r, const TVenda& venda) {
    // Without DAV parameters both counts become 0, so the register is still written.
    const TParamdav* p = venda.vParametrosDav.get();
    r.SetCasasdecimaisqtde(p ? TCasasDecimaisUtil::contaCasasDecimais(p->Mascaraquant) : 0);
    r.SetCasasdecimaisvalor(p ? TCasasDecimaisUtil::contaCasasDecimais(p->Mascaravalor) : 0);
}

// D3 and D4 both take their rate from here, which keeps the two registers of one item in
// agreement: Aliqiss for product type "S", Aliqicmspdv for the other types.
double AliquotaDe(const TProduto& produto) { return produto.Tipoprod == "S" ? produto.Aliqiss : produto.Aliqicmspdv; }

} // namespace

// Builds the register in memory only; writing is left to the caller. The item must have both a
// sale and a product, or this throws. Sequencial is copied as it stands, so it has to hold its
// final number before the call.
std::unique_ptr<TGravaLog> TVendaBO::prepararRegistroD3(TItem& item) {
    try {
        const TVenda& venda = VendaDoItem(item);
        const TProduto& produto = ProdutoDoItem(item);
        auto r = std::make_unique<TGravaLog>();
        r->SetCodempresa(FilialDe(venda));
        r->SetNumdav(venda.getIdDavpv());
        r->SetNumitem(item.Sequencial);
        r->SetData(plat::Now());
        r->SetCodprod(produto.Codprod);
        // Copy counts from 1, so this keeps the first 14 characters. gravarRegistroD3 puts the
        // full reference back afterwards.
        r->Referencia = plat::Copy(produto.Referencia, 1, 14);
        r->SetDescricao(produto.Descricao);
        r->SetUnidade(plat::Copy(item.Unidade, 1, 3));
        r->SetQuantidade(item.Quantidade);
        r->SetVlrunit(item.PrecoVenda);
        // Discount and surcharge go in as the item holds them, per unit. With quantity 3 and a
        // discount of 0.50 the field gets 0.50 here, while gravarRegistroD3 replaces it with 1.50.
        r->SetVlrdesc(item.Desconto);
        r->SetVlracresc(item.Acrescimo);
        r->SetTotalliquido(item.GetTotalLiquido());
        r->SetSittribut(TItemBO(conexao_, std::string()).situacaoTributaria(produto));
        r->SetAliquota(AliquotaDe(produto));
        r->SetCancelado(item.Status == tsCancelado ? "S" : "N");
        CasasDecimais(*r, venda);
        return r;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao preencher o log do registro D3.\r") + e.what());
    }
}

// Starts from the register of prepararRegistroD3 and replaces the reference, discount, surcharge
// and net total before deciding how to write it. A failure while preparing passes through both
// handlers, so its message carries both prefixes.
void TVendaBO::gravarRegistroD3(TItem& item) {
    try {
        std::unique_ptr<TGravaLog> r = prepararRegistroD3(item);
        r->Referencia = ProdutoDoItem(item).Referencia;
        // The line's whole discount and surcharge, not the unit ones: quantity 3 with 0.50 off
        // each gives 1.50. The net total on the DAV basis is set along with them so the amounts
        // are replaced together.
        r->SetVlrdesc(item.Quantidade * item.Desconto);
        r->SetVlracresc(item.Quantidade * item.Acrescimo);
        r->SetTotalliquido(item.GetTotalLiquidoDAV());
        TGravaLogDao dao(conexao_);
        // The lookup key is branch, DAV number and item number. The item's Sequencial must
        // therefore match the stored row, or the register is taken as missing and inserted.
        if (!dao.buscarRegistroD3(r->GetCodempresa(), r->GetNumdav(), r->GetNumitem()))
            dao.inserirRegistroD3(*r);
        else if (item.Status == tsCancelado)
            dao.excluirRegistroD3(*r);
        else
            dao.alterarRegistroD3(*r);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar registro D3.\r") + e.what());
    }
}

// Adds a new D4 row on each call and does not look for an earlier one, so a call stands for one
// event in the item's history. Product, unit and tax data come from the item as it is now; just
// the amounts depend on the kind.
void TVendaBO::gravarRegistroD4(TItem& item, std::uint8_t tipo, const TGravaLog* anterior) {
    try {
        const TVenda& venda = VendaDoItem(item);
        const TProduto& produto = ProdutoDoItem(item);
        TGravaLog r;
        r.SetCodempresa(FilialDe(venda));
        r.SetNumdav(venda.getIdDavpv());
        r.SetNumitem(item.Sequencial);
        // The clock is read once, so the date and the time of the change belong to the same
        // instant even around midnight.
        const TDateTime agora = plat::Now();
        r.SetData(agora);
        r.SetHora_alteracao(plat::Copy(plat::TimeToStr(agora), 1, 8));
        r.SetCodprod(produto.Codprod);
        r.Referencia = produto.Referencia;
        r.SetDescricao(produto.Descricao);
        r.SetUnidade(plat::Copy(item.Unidade, 1, 3));
        // An insertion has no earlier state, so it records the item's own amounts, with discount
        // and surcharge multiplied by the quantity as in gravarRegistroD3.
        if (tipo == 1) {
            r.SetQuantidade(item.Quantidade);
            r.SetVlrunit(item.PrecoVenda);
            r.SetVlrdesc(item.Quantidade * item.Desconto);
            r.SetVlracresc(item.Quantidade * item.Acrescimo);
            r.SetTotalliquido(item.GetTotalLiquidoDAV());
        } else if (anterior) {
            // Other kinds record what was there before. If a quantity goes from 2 to 5, the row
            // carries 2 with type "A". The caller has to fetch the old register before overwriting
            // D3; without it the amounts keep the defaults of a new TGravaLog.
            r.SetQuantidade(anterior->GetQuantidade());
            r.SetVlrunit(anterior->GetVlrunit());
            r.SetVlrdesc(anterior->GetVlrdesc());
            r.SetVlracresc(anterior->GetVlracresc());
            r.SetTotalliquido(anterior->GetTotalliquido());
        }
        r.SetSittribut(TItemBO(conexao_, std::string()).situacaoTributaria(produto));
        r.SetAliquota(AliquotaDe(produto));
        r.SetCancelado(item.Status == tsCancelado ? "S" : "N");
        CasasDecimais(r, venda);
        // Kinds 1 and 2 are matched explicitly and any other value is recorded as "E", so a new
        // kind needs its own case here.
        r.SetTipoalteracao(tipo == 1 ? "I" : tipo == 2 ? "A" : "E");
        TGravaLogDao(conexao_).inserirRegistroD4(r);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar registro D4.\r") + e.what());
    }
}

// Reads by product code instead of item number, and copies the row into an object the caller owns.
// Being static, it works on the connection passed in, so the caller decides which transaction it
// sees.
std::unique_ptr<TGravaLog> TVendaBO::buscarRegistroD3(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                      const std::string& numDav, const std::string& codProd) {
    // Values travel as parameters, never inside the statement.
    plat::db::Query q(conexao);
    q.SetSQL("Select * From ECF_REGISTROD3 Where Codempresa = :CODEMPRESA And Numdav = :NUMDAV And Codprod = :CODPROD");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMDAV").AsString(numDav);
    q.ParamByName("CODPROD").AsString(codProd);
    q.Open();
    // No row is a normal outcome, reported as a null pointer; callers must test for it.
    if (q.Eof()) return nullptr;
    // These readers turn database nulls into an empty string or zero, so a row with empty columns
    // still loads. They read the query's current row and must run while it is open.
    auto texto = [&](const char* c) { return q.FieldByName(c).IsNull() ? std::string() : q.FieldByName(c).AsString(); };
    auto real = [&](const char* c) { return q.FieldByName(c).IsNull() ? 0.0 : q.FieldByName(c).AsFloat(); };
    auto inteiro = [&](const char* c) { return q.FieldByName(c).IsNull() ? 0 : q.FieldByName(c).AsInteger(); };
    auto r = std::make_unique<TGravaLog>();
    r->SetCodempresa(texto("CODEMPRESA"));
    r->SetNumdav(texto("NUMDAV"));
    r->SetNumitem(inteiro("NUMITEM"));
    // A null date is skipped instead of converted, leaving the date a new TGravaLog starts with.
    if (!q.FieldByName("DT_INCLUSAO").IsNull()) r->SetData(q.FieldByName("DT_INCLUSAO").AsDateTime());
    r->SetCodprod(texto("CODPROD"));
    r->Referencia = texto("REFERENCIA");
    r->SetDescricao(texto("DESCRICAO"));
    r->SetQuantidade(real("QUANTIDADE"));
    r->SetUnidade(texto("UNIDADE"));
    r->SetVlrunit(real("VLRUNIT"));
    r->SetVlrdesc(real("VLRDESC"));
    r->SetVlracresc(real("VLRACRESC"));
    r->SetTotalliquido(real("TOTALLIQUIDO"));
    r->SetSittribut(texto("SITTRIBUT"));
    r->SetAliquota(real("ALIQUOTA"));
    r->SetCancelado(texto("CANCELADO"));
    r->SetCasasdecimaisqtde(inteiro("CASASDECIMAISQTDE"));
    r->SetCasasdecimaisvalor(inteiro("CASASDECIMAISVALOR"));
    return r;
}

// Works in two stages: first the key and the MD5 of the header's text, then the write chosen by
// modo. The hash is built before modo is looked at, so a delete also reads the customer. An error
// in the hash passes through both handlers and collects both messages.
void TVendaBO::gravarEspelhoPedidoC(TVenda& venda, int modo) {
    try {
        if (!venda.vCabecalho) throw plat::Exception("Não há cabeçalho na venda.");
        const TPedidoc& cab = *venda.vCabecalho;
        TEspelhopedidoc espelho;
        espelho.Codempresa = FilialDe(venda);
        espelho.Tipopedido = cab.Tipopedido;
        espelho.Codcliente = cab.CodClienteCliente();
        espelho.Codpedido = venda.getCodPedido();
        try {
            // The customer is read again through this object's connection. If it is not found, the
            // name and CNPJ lines stay blank and the mirror is still written.
            std::unique_ptr<TCliente> cliente = TClienteDao(conexao_).buscar(espelho.Codcliente);
            const std::string dav = venda.getIdDavpv();
            // The hash depends on every character here: labels, accents, line order, padding and
            // decimal places. Changing one gives a different MD5 for the same header, so rows
            // already stored would no longer match a recalculation. A COO that is not a number
            // becomes 0 and is padded to six places.
            espelho.Md5 = TManipulaMD5::GeraMD5({
                "Numero COO: " + Inteiro("%6d", plat::StrToIntDef(plat::Trim(cab.Coodavimpfiscal), 0)),
                "Numero COODAV: " + dav,
                "Numero ECF: " + Inteiro("%3d", plat::StrToIntDef(plat::Trim(cab.Numcupom), 0)),
                "Cliente: " + (cliente ? cliente->Nome : std::string()),
                "CNPJ Cliente: " + (cliente ? cliente->Cgccpf : std::string()),
                "Numero DAV: " + dav,
                "Data DAV: " + plat::DateToStr(cab.Datapedido),
                "Valor DAV: " + plat::FormatFloat("0.00", cab.Totalpedido),
            });
        } catch (const std::exception& e) {
            dav::RelancaComo(e, ComClasse("Houve um problema na geração do layout do MD5 da EspelhoPedidoC.\r", e));
        }
        TEspelhopedidocDaoImpl dao(conexao_);
        if (modo == 1) dao.inserir(espelho);
        else if (modo == 2) dao.alterar(espelho);
        else dao.excluir(espelho.Codempresa, espelho.Tipopedido, espelho.Codpedido);
    } catch (const std::exception& e) {
        dav::RelancaComo(e, ComClasse("Houve um problema ao atualizar a tabela \"EspelhoPedidoC\".\r", e));
    }
}

// The key comes from the stored line (product, grade, sequence), while the hashed text comes
// mainly from the item in memory. Both must describe the same line when this is called.
void TVendaBO::gravarEspelhoPedidoI(const TPedidoi& linha, TItem& item, int modo) {
    try {
        const TVenda& venda = VendaDoItem(item);
        TEspelhopedidoi espelho;
        espelho.Codempresa = FilialDe(venda);
        espelho.Tipopedido = "55";
        espelho.Codpedido = venda.getCodPedido();
        espelho.Codprod = linha.GetCodprod();
        espelho.Codgrade = linha.Codgrade;
        espelho.Sequencia = linha.Sequencia;
        try {
            const TProduto& produto = ProdutoDoItem(item);
            // The product is read again so the description and tax situation come from the
            // database; code and reference still come from the item's product. If the read finds
            // nothing, the item's product serves for both. relido must stay alive as long as p,
            // which may refer to it.
            std::unique_ptr<TProduto> relido = TProdutoDaoImpl(conexao_).buscarPorCodigo(produto.Codprod, "", false);
            const TProduto& p = relido ? *relido : produto;
            // As with the header mirror, labels, order and number formats are part of the hash: a
            // quantity of 2 is hashed as 2.000 and a price of 2 as 2.00.
            espelho.Md5 = TManipulaMD5::GeraMD5({
                "DAV: " + venda.getIdDavpv(),
                "Data Inclusao: " + plat::DateToStr(item.Dt_Inclusao),
                "Numero do Item: " + Inteiro("%3d", item.Sequencial),
                "CodProd: " + produto.Codprod,
                "Referência: " + produto.Referencia,
                "Descricao: " + p.Descricao,
                "Quantidade: " + plat::FormatFloat("0.000", item.Quantidade),
                "Unidade: " + item.Unidade,
                "Valor Unitário: " + plat::FormatFloat("0.00", item.PrecoVenda),
                "Desconto: " + plat::FormatFloat("0.00", item.Quantidade * item.Desconto),
                "Acréscimo: " + plat::FormatFloat("0.00", item.Acrescimo),
                "Total Líquido: " + plat::FormatFloat("0.00", item.GetTotalLiquido()),
                "Totalizador Parcial: " + TItemBO(conexao_, std::string()).situacaoTributaria(p),
                "Cancelado: " + linha.Cancelado,
            });
        } catch (const std::exception& e) {
            dav::RelancaComo(e, ComClasse("Houve um problema na geração do layout do MD5 da EspelhoPedidoI.\r", e));
        }
        TEspelhopedidoiDaoImpl dao(conexao_);
        // Mode 1 checks for an existing row first, so saving the same line twice updates it
        // instead of inserting a duplicate. A mode other than 1, 2 or 4 writes nothing, though the
        // hash has been calculated by then.
        if (modo == 1) {
            if (dao.buscarEspelho(espelho)) dao.alterar(espelho);
            else dao.inserir(espelho);
        } else if (modo == 2) {
            dao.alterar(espelho);
        } else if (modo == 4) {
            dao.excluirEspelho(espelho);
        }
    } catch (const std::exception& e) {
        dav::RelancaComo(e, ComClasse("Houve um problema ao atualizar a tabela \"EspelhoPedidoI\". \r", e));
    }
}

// Deletes what is stored and then inserts the new list, so freights dropped from the list
// disappear. Both steps need the caller's transaction: a failure between them would otherwise
// leave the document without freights. The flag parameter is not used.
void TVendaBO::gravarFretesTabelados(TColPedidocfretes* fretes, bool /*gravado*/, TPedidoc& cabecalho) {
    try {
        const std::string filial = cabecalho.CodEmpresaFilial();
        TPedidocfretesDaoImpl dao(conexao_);
        if (std::unique_ptr<TColPedidocfretes> atuais = dao.buscar(filial, cabecalho.Tipopedido, cabecalho.Codpedido))
            for (int i = 0; i < atuais->Count(); ++i) {
                // Rows are removed one at a time because the delete needs the full key, which
                // includes the freight's place code.
                const TPedidocfretes& f = *atuais->GetItem(i);
                dao.excluir(f.Codempresa, f.Tipopedido, f.Codpedido, f.Codlocal);
            }
        // A null list means the document has no freights now: the old rows are gone and nothing
        // takes their place.
        if (!fretes) return;
        // Stamps the order code on the caller's own objects, since the header may have received
        // its code after the list was built. Branch and order type are not touched, so they must
        // already be filled in.
        for (int i = 0; i < fretes->Count(); ++i) fretes->GetItem(i)->Codpedido = cabecalho.Codpedido;
        dao.inserirLista(*fretes);
    } catch (const std::exception& e) {
        dav::RelancaComo(e, ComClasse("Houve um problema ao gravar os registros dos fretes tabelados.\r", e));
    }
}

// A false result covers two cases: nothing was attempted because the header, the parameters or the
// "S" setting is missing, or the insert affected no row. Database errors are thrown instead.
bool TVendaBO::gravarLogPedidoEntrega(TVenda& venda, const std::string& usuario) {
    try {
        if (!venda.vCabecalho || !venda.vParametrosDav || venda.vParametrosDav->UtilizaConferenciaCega != "S")
            return false;
        const TPedidoc& cab = *venda.vCabecalho;
        plat::db::Query q(conexao_);
        q.SetSQL("Insert Into LogPedidoEntrega (CodEmpresa, CodPedido, TipoPedido, CodCliente, CodStatus, DescStatus, "
                 "Historico, Data, Hora, Usuario) Values (:CodEmpresa, :CodPedido, :TipoPedido, :CodCliente, "
                 ":CodStatus, :DescStatus, :Historico, :Data, :Hora, :Usuario)");
        // One reading of the clock feeds both the date and the time columns.
        const TDateTime agora = plat::Now();
        q.ParamByName("CodEmpresa").AsString(FilialDe(venda));
        q.ParamByName("CodPedido").AsString(cab.Codpedido);
        q.ParamByName("TipoPedido").AsString(cab.Tipopedido);
        q.ParamByName("CodCliente").AsString(cab.CodClienteCliente());
        q.ParamByName("CodStatus").AsString("");
        q.ParamByName("DescStatus").AsString("Em separação");
        q.ParamByName("Historico").AsString("Alteração do documento DAV/Pré-venda");
        q.ParamByName("Data").AsString(plat::FormatDateTime("dd.mm.yyyy", agora));
        // In these format patterns mm is the month, so minutes are written nn.
        q.ParamByName("Hora").AsString(plat::FormatDateTime("hh:nn", agora));
        q.ParamByName("Usuario").AsString(usuario);
        q.ExecSQL();
        return q.RowsAffected() > 0;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, ComClasse("Houve um problema ao desfazer o registro da tabela \"LogPedidoEntrega\".\r", e));
    }
}

// Renumbers the stored lines first and then brings the items in memory and the D3 registers into
// line with them. The sale must have its header and item list, as neither is checked.
bool TVendaBO::ajustarSequencialItens(TVenda& venda) {
    try {
        const std::string filial = FilialDe(venda);
        const TPedidoc& cab = *venda.vCabecalho;
        if (!TPedidoiDaoImpl(conexao_).ajustarSequencia(cab.Codpedido, filial, cab.Tipopedido)) {
            // When the stored lines were not renumbered, the items in memory are still numbered
            // without gaps, but the D3 registers are left alone and the caller gets false.
            int n = 0;
            for (TItem* item : *venda.vItens)
                if (item->Status != tsCancelado) item->Sequencial = ++n;
            return false;
        }
        // The DAV's D3 registers go once; the renumbered items write them again.
        TGravaLog chave;
        // Only branch and DAV number are set, because the delete covers the document as a whole
        // and not one item. It has to come before the loop, or it would remove the registers just
        // written.
        chave.SetCodempresa(filial);
        chave.SetNumdav(venda.getIdDavpv());
        TGravaLogDao dao(conexao_);
        dao.excluirRegistrosD3(chave);
        bool resultado = true;
        int n = 0;
        for (TItem* item : *venda.vItens) {
            if (item->Status == tsCancelado) {
                // Takes the cancelled item out of the count. Three items with the second cancelled
                // end up as 1, -1 and 2.
                item->Sequencial = -1;
                continue;
            }
            // The number must be set before prepararRegistroD3, which copies it into the register.
            // For DAV type 10 the items are renumbered but no register is written back.
            item->Sequencial = ++n;
            if (venda.vTipoDAV != 10) resultado = dao.inserirRegistroD3(*prepararRegistroD3(*item));
        }
        return resultado;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, ComClasse("Houve um problema ao ajustar o sequencial dos itens do DAV.\r", e));
    }
}

// Acts on a document that has no DAV number or that came from a quote; one that is numbered and
// has no quote code is left as it is. The header must exist.
void TVendaBO::prepararDocumentoDAV(TVenda& venda, const std::string& tabela, const std::string& chave) {
    TPedidoc& cab = *venda.vCabecalho;
    const bool semNumero = plat::Trim(cab.Id_davpv).empty();
    const bool deOrcamento = !plat::Trim(cab.Codorc).empty();
    if (!semNumero && !deOrcamento) return;
    // An existing number is kept, so a document from a quote that is already numbered does not
    // draw another. Without a sale type object the number stays blank.
    if (semNumero && venda.vTipoVenda) cab.Id_davpv = venda.vTipoVenda->gerarNumero(venda);
    // The validity setting is taken from the branch logged in to the session, not from the branch
    // on the header.
    const TParamdav* parametros =
        TParametrosBO::get().getParamdav(TSessao::getInstancia().getFilialLogada().Codempresa);
    // The setting is a number of days added to the order date: with 10, an order of 5 March is
    // valid until 15 March. Zero or missing parameters give the last day of 2999, in effect no
    // expiry.
    if (parametros && parametros->Validadedavprevenda != 0)
        cab.Dtvalidadedocto = TDateTime{cab.Datapedido.value + parametros->Validadedavprevenda};
    else
        cab.Dtvalidadedocto = plat::EncodeDate(2999, 12, 31);
    // The quote is removed before the log entry is made, so the log is not written if the removal
    // throws. Codorc is still needed for the log text and must not be cleared earlier.
    if (deOrcamento) {
        TDav(TConexao::getInstancia().getConexao(), nullptr).excluirOrcamentoOrigem(venda);
        TLogBO::getInstancia().GravaLog(tabela, chave,
                                        "Pré-venda incluída através do antigo Orçamento " + cab.Codorc, 0);
    } else {
        TLogBO::getInstancia().GravaLog(tabela, chave, "Pedido alterado de PDV para DAV.", 2);
    }
}

// Updates an existing reservation header and does not create one; a sale without reservation data
// is an error. The handler keeps the message but turns other exception types into plat::Exception.
void TVendaBO::atualizarReserva(TVenda& venda) {
    try {
        if (!venda.vReservasC) throw plat::Exception("Não há dados de reserva na venda.");
        TReservascDaoImpl(conexao_).alterar(*venda.vReservasC);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// A sale without a header counts as not printed. The handler has no return after it, so the
// function relies on RelancaComo always throwing.
int TVendaBO::getVezesImpresso(TVenda& venda) {
    if (!venda.vCabecalho) return 0;
    try {
        const TPedidoc& cab = *venda.vCabecalho;
        return TPedidocDaoImpl(TConexao::getInstancia().getConexao())
            .retornarVezesImpresso(FilialDe(venda), cab.Codpedido, cab.Tipopedido);
    } catch (const std::exception& e) {
        dav::RelancaComo(e, ComClasse("Nao foi possível retornar a quantidade de impressões.\r", e));
    }
}

// Stores the count it is given and does not add to it, so the caller reads the current value and
// passes the new total.
bool TVendaBO::setVezesImpresso(TVenda& venda, int vezes) {
    if (!venda.vCabecalho) return false;
    try {
        const TPedidoc& cab = *venda.vCabecalho;
        return TPedidocDaoImpl(TConexao::getInstancia().getConexao())
            .atualizarVezesImpresso(FilialDe(venda), cab.Tipopedido, cab.Codpedido, vezes);
    } catch (const std::exception& e) {
        dav::RelancaComo(e, ComClasse("Nao foi possível retornar a quantidade de impressões.\r", e));
    }
}

// Ties the environments to their item and order before they are saved. It changes the item's own
// list, and does nothing when the list is missing or of another type.
void TVendaBO::prepararDocumentosAmbiente(TItem& item) {
    auto* lista = dynamic_cast<TColDocumentoambiente*>(item.DocumentosAmbiente.get());
    if (!lista) return;
    // The next code is asked for once and counted up in memory: starting at 41, three environments
    // get 41, 42 and 43. Two lists must not be prepared before the first is saved, or they may
    // start from the same code.
    int codigo = TDocumentoambienteDao(TConexao::getInstancia().getConexao()).proximoCodigo();
    const std::string codPedido = item.GetVenda() ? item.GetVenda()->getCodPedido() : std::string();
    for (TDocumentoambiente* d : *lista) {
        d->Id_item = item.IdItem;
        d->Coddocumentoambiente = codigo++;
        d->Codorc = codPedido;
    }
}

bool TVendaBO::gravarDocumentoAmbiente(TItem& item, int modo) {
    try {
        auto* lista = dynamic_cast<TColDocumentoambiente*>(item.DocumentosAmbiente.get());
        // Nothing to save counts as success, so callers can treat false as a real failure. An
        // empty list also leaves stored rows untouched, even in modes 2 and 4.
        if (!lista || lista->Count() == 0) return true;
        prepararDocumentosAmbiente(item);
        TDocumentoambienteDao dao(conexao_);
        // An insert ends here and, unlike the other modes, does not need the item to be linked to
        // a sale.
        if (modo == 1) return dao.inserirLista(*lista);
        const TVenda& venda = VendaDoItem(item);
        // The delete covers the item's environments as a group, by branch, order and item. In mode
        // 2 the list is inserted only if the delete reported success, so old and new rows are not
        // mixed.
        bool resultado = dao.excluir(FilialDe(venda), venda.getCodPedido(), item.IdItem);
        if (modo == 2 && resultado) resultado = dao.inserirLista(*lista);
        return resultado;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um problema ao gravar o documento ambiente.\r") + e.what());
    }
}

// Brings the closing row in line with the payments and can be called for each sale. A sale without
// payments or without a closing object is treated like one with nothing generated.
void TVendaBO::inserirEncerramento(TVenda& venda) {
    try {
        const TDav_encerramento* e = venda.vPagamentos ? venda.vPagamentos->Encerramento : nullptr;
        TDav_encerramentoDaoImpl dao(conexao_);
        // One positive amount is enough: credit 0 with change 2.50 writes a row holding both
        // values. With both at 0 the row is deleted, so a closing from an earlier save does not
        // remain.
        if (e && (e->Creditogerado > 0 || e->Trocogerado > 0)) {
            TDav_encerramento novo;
            novo.Codempresa = FilialDe(venda);
            novo.Id_dav = venda.getIdDavpv();
            novo.Creditogerado = e->Creditogerado;
            novo.Trocogerado = e->Trocogerado;
            dao.inserir(novo);
        } else {
            // The DAV number comes first and the branch second here, the reverse of the register
            // lookups.
            dao.excluir(venda.getIdDavpv(), FilialDe(venda));
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao inserir encerramento da venda.\r") + e.what());
    }
}

// Sale routines the electronic notes need: the ICMS of the day's items against the reduction Z
// and of the current note, the ISS rate and header-discount spreading of the items, and the
// closing support (instalments, payments difference, freight, NFS-e data, reservations).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "dav/cheque.h"
#include "devices-interface/controlepdv.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/valoresdescontoatacado.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "stock-products/descontoatacado.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/decimais.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/nfce_comum.h"
#include "records/paranf.h"
#include "general/aliquotaissatividade.h"
#include "general/funcoesmirvano.h"

using consultas::Numero;
using consultas::Texto;

// ---- ICMS against the reduction Z --------------------------------------------------------------

namespace {

// One line per ICMS rate, comparing two sources: the Rdz pair comes from the totals of the
// reduction, the Pdv pair from sums over the item table. Diferenca is always Rdz minus Pdv, so a
// positive value means the items hold too little tax. Percentual is a plain fraction of the
// reduction's base, not a figure out of 100.
struct TLinhaAliquota {
    double Aliquota = 0, BaseRdz = 0, ValorRdz = 0, BasePdv = 0, ValorPdv = 0, Diferenca = 0, Percentual = 0,
           Ajuste = 0;
};
// Key of one taxed item with its rate. The three key parts stay as text, since they are bound back
// as strings and compared as strings when the last item of a rate is picked.
struct TItemTributado {
    std::string Pdv, Cupom, Item;
    double Aliquota = 0;
};

// The day and machine of the reduction, live coupons and items alike.
const char* const kFiltroDia =
    " FROM VENDPDV INNER JOIN ENCERRA ON ENCERRA.CODEMPRESA = VENDPDV.CODEMPRESA AND ENCERRA.PDV = VENDPDV.PDV "
    "AND ENCERRA.CUPOM = VENDPDV.CUPOM WHERE ENCERRA.DT_MOVIMENTO = :DTMOV AND ENCERRA.MAQUINA = :MAQUINA "
    "AND COALESCE(ENCERRA.CANCELADO, 'N') <> 'S' AND COALESCE(VENDPDV.CANCELADO, 'N') <> 'S' AND VENDPDV.ALIQICMS > 0";
// The day and machine filter again, written as an EXISTS because the UPDATE on VENDPDV has no join
// to ENCERRA. It begins with AND, so it must follow a condition already in the WHERE, and it needs
// DTMOV and MAQUINA bound like the joined form.
const char* const kExisteNoDia =
    " AND COALESCE(VENDPDV.CANCELADO, 'N') <> 'S' AND EXISTS (SELECT 1 FROM ENCERRA WHERE ENCERRA.CODEMPRESA = "
    "VENDPDV.CODEMPRESA AND ENCERRA.PDV = VENDPDV.PDV AND ENCERRA.CUPOM = VENDPDV.CUPOM AND ENCERRA.DT_MOVIMENTO = "
    ":DTMOV AND ENCERRA.MAQUINA = :MAQUINA AND COALESCE(ENCERRA.CANCELADO, 'N') <> 'S')";

// Reads the rate from the last four characters of a totalizer code, taken as hundredths of a
// percent: a code ending in 1800 gives 18, one ending in 0750 gives 7.5. A code shorter than four
// characters, or whose ending is not all digits, gives 0.
double LeAliquotaCodigo(const std::string& codigo) {
    if (codigo.size() < 4) return 0;
    const std::string u = codigo.substr(codigo.size() - 4);
    if (!plat::IsDigits(u)) return 0;
    return plat::StrToIntDef(u, 0) / 100.0;
}

} // namespace

// Brings the items' ICMS to the totals of the reduction in two passes. The first applies a
// proportional adjustment by rate, the second reads the sums again and puts what is left on the
// last item of the rate. Coupons are marked to be sent again only if some update was issued.
void TDmFireBird::AjustaIcmsVendasReducaoZ(TDadosReducaoZ& Reducao) {
    const bool daruma = plat::UpperCase(plat::Trim(Params().Marca)) == "DARUMA";
    // The tax of the reduction has to be computed to the cent as the machine does it, and the
    // brand decides how: 56.99 at 18% is 10.2582, which becomes 10.26 with rounding and 10.25 with
    // truncation. The same rule serves the proportional adjustment further down.
    auto duasCasas = [&](double v) { return daruma ? ArredondaValor(2, v) : TruncaValor(2, v); };
    // Binds the two parameters shared by both day filters and by the final update of ENCERRA, so
    // every statement here works on the same date and machine.
    auto bindDia = [&](plat::db::Query& q) {
        q.ParamByName("DTMOV").AsDate(Reducao.DataMovimento);
        q.ParamByName("MAQUINA").AsString(Reducao.Maquina);
    };

    // Loaded once, before any update. The updates change only VALORICMS, never the key or the
    // rate, so the list stays valid for the second pass.
    std::vector<TItemTributado> itens;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(std::string("SELECT VENDPDV.PDV, VENDPDV.CUPOM, VENDPDV.ITEM, VENDPDV.ALIQICMS") + kFiltroDia +
                  " ORDER BY VENDPDV.PDV, VENDPDV.CUPOM, VENDPDV.ITEM");
        bindDia(*q);
        q->Open();
        for (; !q->Eof(); q->Next())
            itens.push_back({Texto(*q, "PDV"), Texto(*q, "CUPOM"), Texto(*q, "ITEM"), Numero(*q, "ALIQICMS")});
    }

    std::vector<TLinhaAliquota> tabela;
    // Fills or refreshes the table. It runs twice, and the second run finds the lines by rate and
    // overwrites their amounts instead of adding new lines.
    auto carrega = [&] {
        struct TSoma {
            double Aliquota, Base, Valor;
        };
        std::vector<TSoma> somas;
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(std::string("SELECT VENDPDV.ALIQICMS, SUM(VENDPDV.TOTALRATEADO) AS BASEICMS, "
                              "SUM(VENDPDV.VALORICMS) AS VALORICMS") + kFiltroDia + " GROUP BY 1");
        bindDia(*q);
        q->Open();
        for (; !q->Eof(); q->Next())
            somas.push_back({Numero(*q, "ALIQICMS"), Numero(*q, "BASEICMS"), Numero(*q, "VALORICMS")});
        // With no taxed item on that day and machine the table stays empty, both passes have
        // nothing to walk and no row is written.
        if (somas.empty()) return;
        for (int i = 0; i < Reducao.Aliquotas.Count(); ++i) {
            const TAliquota* totalizador = Reducao.Aliquotas.GetItem(i);
            // A totalizer without a readable rate gives 0 here. Its tax is then 0 and no item sum
            // can match it, because the filter takes only rates above zero, so its line ends with
            // no difference and no update.
            const double aliquota = LeAliquotaCodigo(totalizador->Codigo);
            // Rates are matched by exact equality, with no tolerance, both here and against the
            // item sums. Dividing the four digits by 100.0 is what makes 1800 compare equal to a
            // stored 18.
            auto linha = std::find_if(tabela.begin(), tabela.end(),
                                      [&](const TLinhaAliquota& l) { return l.Aliquota == aliquota; });
            if (linha == tabela.end()) linha = tabela.insert(tabela.end(), TLinhaAliquota{});
            linha->Aliquota = aliquota;
            linha->BaseRdz = totalizador->Valor;
            // The tax is derived from the reduction's base instead of being read from it: a base
            // of 1000.00 at 18% gives 180.00.
            linha->ValorRdz = duasCasas(linha->BaseRdz * aliquota / 100);
            for (const TSoma& s : somas)
                if (s.Aliquota == aliquota) {
                    linha->BasePdv = s.Base;
                    linha->ValorPdv = s.Valor;
                }
        }
    };
    // Adds a signed value to VALORICMS. Without an item it goes to each live item of the rate on
    // that day and machine; with an item the extra key conditions limit it to that single one.
    // COALESCE makes an item with no stored tax start from zero, since NULL plus a value would
    // stay NULL.
    auto soma = [&](double valor, double aliquota, const TItemTributado* item) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        std::string sql = std::string("UPDATE VENDPDV SET VALORICMS = COALESCE(VALORICMS, 0) + :PAJUSTE "
                                      "WHERE ALIQICMS = :PALIQUOTA") + kExisteNoDia;
        if (item) sql += " AND VENDPDV.PDV = :PPDV AND VENDPDV.CUPOM = :PCUPOM AND VENDPDV.ITEM = :PITEM";
        q->SetSQL(sql);
        q->ParamByName("PAJUSTE").AsFloat(valor);
        q->ParamByName("PALIQUOTA").AsFloat(aliquota);
        bindDia(*q);
        // These parameters exist in the statement only when the key conditions were appended, so
        // the test here must stay the same as the one that extends the SQL.
        if (item) {
            q->ParamByName("PPDV").AsString(item->Pdv);
            q->ParamByName("PCUPOM").AsString(item->Cupom);
            q->ParamByName("PITEM").AsString(item->Item);
        }
        q->ExecSQL();
    };

    carrega();
    bool alterou = false;
    for (TLinhaAliquota& l : tabela) {
        // Worked case: reduction tax 180.00, item tax 171.00, base 1000.00. The difference is
        // 9.00, the fraction 0.009, and the adjustment 0.009 x 171.00 = 1.539, which is 1.54 or
        // 1.53 depending on the brand's rule.
        l.Diferenca = l.ValorRdz - l.ValorPdv;
        // A rate the reduction lists without base has nothing to spread in proportion.
        l.Percentual = l.BaseRdz == 0 ? 0 : l.Diferenca / l.BaseRdz;
        l.Ajuste = duasCasas(l.Percentual * l.ValorPdv);
        // An adjustment that comes to zero cents issues no update; whatever small difference
        // remains is left to the second pass.
        if (std::fabs(l.Ajuste) > 0) {
            soma(l.Ajuste, l.Aliquota, nullptr);
            alterou = true;
        }
    }
    // The first pass changed the rows, so the sums must be read again. Working from the earlier
    // sums would put on the last item a difference that has already been partly covered.
    carrega();
    for (TLinhaAliquota& l : tabela) {
        // Rounding to cents removes the noise of subtracting doubles, so the test below only lets
        // through differences of at least one cent. The value keeps its sign: 180.00 against
        // 179.98 adds 0.02, the reverse takes 0.02 away.
        l.Diferenca = ArredondaDecimais(2, l.ValorRdz - l.ValorPdv);
        if (std::fabs(l.Diferenca) < 0.001) continue;
        const TItemTributado* ultimo = nullptr;
        for (const TItemTributado& i : itens) {
            if (i.Aliquota != l.Aliquota) continue;
            // The last item is the greatest by till, then coupon, then item number. The parts are
            // strings, so the comparison goes character by character and not by numeric value.
            if (!ultimo || std::tie(i.Pdv, i.Cupom, i.Item) > std::tie(ultimo->Pdv, ultimo->Cupom, ultimo->Item))
                ultimo = &i;
        }
        // A rate present in the reduction but with no item sold has no row that could take the
        // difference.
        if (!ultimo) continue;
        soma(l.Diferenca, l.Aliquota, ultimo);
        alterou = true;
    }
    // Without a change the coupons keep their SINCEXTERNO mark, so a second run over a day that
    // already agrees sends nothing again.
    if (!alterou || itens.empty()) return;
    // Every live coupon of the day and machine with a taxed item goes up again; one statement
    // whatever their number.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE ENCERRA SET SINCEXTERNO = 'N' WHERE DT_MOVIMENTO = :DTMOV AND MAQUINA = :MAQUINA "
              "AND COALESCE(CANCELADO, 'N') <> 'S' AND EXISTS (SELECT 1 FROM VENDPDV WHERE VENDPDV.CODEMPRESA = "
              "ENCERRA.CODEMPRESA AND VENDPDV.PDV = ENCERRA.PDV AND VENDPDV.CUPOM = ENCERRA.CUPOM "
              "AND COALESCE(VENDPDV.CANCELADO, 'N') <> 'S' AND VENDPDV.ALIQICMS > 0)");
    bindDia(*q);
    q->ExecSQL();
}

// Recomputes the ICMS of each line of the current note from its own rate and base, then writes the
// sum of the lines to the note's header. Any failure is thrown again with a message naming the
// step, so the caller must expect plat::Exception.
void TDmFireBird::RecalculaIcmsNotaPedido() {
    try {
        const TNotaAtual nota = NotaAtual();
        const std::string empresa = consultas::CodEmpresaPdv(Params());
        struct TLinha {
            // The product, grade and item number complete the key of a line in the update below;
            // the rest of the key is the same for the whole note.
            std::string CodProd, CodGrade;
            int IdItem;
            double Valor;
            bool Muda;  // the stored value differs from the recomputed one
        };
        // The lines are gathered first, and the reading query ends with its block, so no cursor is
        // open on NFSAIDI while its rows are updated.
        std::vector<TLinha> linhas;
        {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("SELECT CODPROD, CODGRADE, ID_ITEM, ALIQICM, VLRBASEICMS, VLRICMS FROM NFSAIDI WHERE CODEMPRESA = "
                      ":PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND TIPOPEDIDO = '56' AND CODPEDIDO = "
                      ":PCODPEDIDO");
            q->ParamByName("PCODEMPRESA").AsString(empresa);
            q->ParamByName("PNUMNF").AsString(nota.Numero);
            q->ParamByName("PSERIE").AsString(nota.Serie);
            q->ParamByName("PCODPEDIDO").AsString(nota.Documento);
            q->Open();
            for (; !q->Eof(); q->Next()) {
                // Each line is rounded to cents on its own before the sum: 18% of 33.33 is 5.9994
                // and counts as 6.00. The header therefore equals the sum of the rounded lines,
                // not the rounding of a total.
                const double valor = ArredondaDecimais(2, Numero(*q, "ALIQICM") / 100 * Numero(*q, "VLRBASEICMS"));
                // Lines already holding the value are not written again: on a long note most
                // are, and an update per line would double the note's writes.
                const bool muda = q->FieldByName("VLRICMS").IsNull() || std::fabs(Numero(*q, "VLRICMS") - valor) > 1e-6;
                linhas.push_back({Texto(*q, "CODPROD"), Texto(*q, "CODGRADE"), consultas::Inteiro(*q, "ID_ITEM"),
                                  valor, muda});
            }
        }
        // A note without lines leaves at this point, so its header total is not overwritten with
        // zero.
        if (linhas.empty()) return;
        double total = 0;
        std::unique_ptr<plat::db::Query> u;
        CriaQuery(u);
        // One statement serves all lines; only the parameters are bound again on each turn of the
        // loop.
        u->SetSQL("UPDATE NFSAIDI SET VLRICMS = :PVLRICMS WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF "
                  "AND SERIE = :PSERIE AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCODPEDIDO AND CODPROD = :PCODPROD "
                  "AND CODGRADE = :PCODGRADE AND ID_ITEM = :PID_ITEM");
        for (const TLinha& l : linhas) {
            // The sum comes before the skip on purpose: a line that needs no write still belongs
            // to the header total.
            total += l.Valor;
            if (!l.Muda) continue;
            u->ParamByName("PVLRICMS").AsFloat(l.Valor);
            u->ParamByName("PCODEMPRESA").AsString(empresa);
            u->ParamByName("PNUMNF").AsString(nota.Numero);
            u->ParamByName("PSERIE").AsString(nota.Serie);
            u->ParamByName("PCODPEDIDO").AsString(nota.Documento);
            u->ParamByName("PCODPROD").AsString(l.CodProd);
            u->ParamByName("PCODGRADE").AsString(l.CodGrade);
            u->ParamByName("PID_ITEM").AsInteger(l.IdItem);
            u->ExecSQL();
        }
        std::unique_ptr<plat::db::Query> c;
        CriaQuery(c);
        c->SetSQL("UPDATE NFSAIDC SET TOTALICM = :PTOTALICM WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF "
                  "AND SERIE = :PSERIE AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCODPEDIDO");
        c->ParamByName("PTOTALICM").AsFloat(total);
        c->ParamByName("PCODEMPRESA").AsString(empresa);
        c->ParamByName("PNUMNF").AsString(nota.Numero);
        c->ParamByName("PSERIE").AsString(nota.Serie);
        c->ParamByName("PCODPEDIDO").AsString(nota.Documento);
        c->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro durante a atualização do valor de ICMS:") + e.what());
    }
}

// ---- Item tax and discount routines ----------------------------------------------------------------

double TDmFireBird::RetornaAliquotaIss(classProduto::TProduto* Produto, double Aliquota) {
    // The result is the ISS rate in percent, or 0 when the item does not count as a service. That
    // is decided first, and only then is a rate looked for.
    const std::string empresa = consultas::CodEmpresaPdv(Params());
    const TParanf* paranf = TParametrosBO::get().getParanf(empresa);
    // A company without a parameter record counts as not permitting it, as does any value other
    // than S.
    const bool permite = paranf && plat::Trim(paranf->Permiteprodbaseissqn) == "S";
    TEncerramento* e = DispositivoFiscal().Encerramento;
    // With no closing under way there is no operation either: the exception for goods cannot
    // apply, and neither can the exemption tested further down.
    const TTipoOperacao* op = e ? e->TipoOperacao.get() : nullptr;
    bool comoServico = false;
    // Goods can be taxed as a service only when three things hold together: the operation is of
    // type 4, the company permits it, and the product has an activity code filled in. The query
    // runs only after the first two hold, which spares a database trip for ordinary sales.
    if (op && op->TpOperacao == "4" && permite && Produto->TipoProd != "S") {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT FIRST 1 CODIGOATIVIDADE FROM SERVICO_CODATIVIDADE WHERE CODPROD = :PCODPROD "
                  "AND CODIGOATIVIDADE IS NOT NULL AND CODIGOATIVIDADE <> ''");
        q->ParamByName("PCODPROD").AsString(Produto->CodProd);
        q->Open();
        comoServico = !q->Eof();
    }
    // The exemption of the operation outranks everything else, so even a product of type S gets 0
    // under it.
    if ((Produto->TipoProd == "S" || comoServico) && !(op && op->IsencaoIss == "S")) {
        // The rate is taken from the first source that gives a value above zero: the product's
        // activity, then the caller's argument, then the general parameter. With 0 from the
        // activity, 0 from the caller and 5 as parameter the result is 5.
        double aliquota = RetornaAliquotaIssAtividade(*CnMirvano, Produto->CodProd, empresa);
        if (!(aliquota > 0)) aliquota = Aliquota;
        if (!(aliquota > 0)) aliquota = Params().IssPadrao;
        return aliquota;
    }
    return 0;
}

// Share of one item in the sale, as a number out of 100, used to spread the header discount. The
// divisor is the sum over live lines of quantity times price, less discount, plus surcharge. Live
// lines of 60.00 and 40.00 give 60 for the first one, if its total is also 60.00.
double TDmFireBird::PercentualRateioItem(classProduto::TProduto* Produto) {
    try {
        TColProdutos& lista = ColProdutos();
        double bruto = 0;
        for (int i = 0; i < lista.Count(); ++i) {
            const classProduto::TProduto* p = lista.GetItem(i);
            if (!p->Cancelado) bruto += p->Quantidade * p->PrecoUnit - p->DescontoVlr + p->AcrescimoVlr;
        }
        // A sale whose lines are all cancelled, or add up to nothing, gives 0 instead of dividing
        // by zero.
        return bruto > 0 ? Produto->GetTotalItem() / bruto * 100 : 0;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao retornar o percentual de rateio:\rMotivo: ") + e.what());
    }
}

void TDmFireBird::RateiaDescontoCabecalho() {
    try {
        TEncerramento& e = EncerramentoAtual();
        // A surcharge, or no adjustment at all, leaves the items' shares untouched; this method
        // does not reset them.
        if (e.IndicadorDescAcresc != "D") return;
        TColProdutos& lista = ColProdutos();
        const double D = e.VlrDescAcresc;
        double S = 0;
        const bool nfce = nfce::UsaNFCe(Params()), nfse = nfce::UsaNFSe(Params());
        // The last live line closes the spread when the list's last line is cancelled.
        int ultimoVivo = -1;
        for (int i = 0; i < lista.Count(); ++i)
            if (!lista.GetItem(i)->Cancelado) ultimoVivo = i;
        for (int i = 0; i < lista.Count(); ++i) {
            classProduto::TProduto* p = lista.GetItem(i);
            if (p->Cancelado) continue;
            double parcela = ArredondaDecimais(2, PercentualRateioItem(p) * D / 100);
            // S includes the share of the current line before the closing test, so S and D compare
            // the whole spread so far with the discount.
            S += parcela;
            // For electronic notes the spread can close before the last line, because rounding up
            // may use the discount early. With 0.06 over ten equal lines each share of 0.006
            // becomes 0.01, and the seventh line brings the sum to 0.07.
            const bool fechamento = p->IdItem == lista.Count() || i == ultimoVivo || ((nfce || nfse) && S - D > 0.001);
            if (fechamento) {
                if (D > S) parcela += D - S;
                else if (S > D) {
                    // Takes the excess back from this line; in the case of ten lines the seventh
                    // goes from 0.01 to 0.00.
                    parcela -= S - D;
                    // With NFC-e the sum returns to the discount, so each following line exceeds
                    // it only by its own share and ends at zero. Otherwise the excess keeps
                    // growing, and the following shares turn negative until the floor below brings
                    // them to zero.
                    if (nfce && S - D > 0.001) S = D;
                }
                // An excess larger than the line's own share would give the item a negative
                // discount, which would act as a surcharge.
                if (parcela < 0) parcela = 0;
            }
            p->DescRateado = parcela;
        }
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro ao ratear o desconto do cabeçalho nos itens:\rMotivo: ") +
                              ex.what());
    }
}

// True only when the product has a detail row whose flag is exactly 1. A product without that row
// gives false, as does any other number.
bool TDmFireBird::IncideMpDoBem(const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT INCIDEMPDOBEM FROM PRODUTODETALHE WHERE CODPROD = :PCODPROD");
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->Open();
    return !q->Eof() && consultas::Inteiro(*q, "INCIDEMPDOBEM") == 1;
}

// ---- Closing support ---------------------------------------------------------------------------------

void TDmFireBird::GravaParcelasPedido() {
    TEncerramento& e = EncerramentoAtual();
    // Nothing is touched, not even an earlier record of the order, unless the closing has a
    // receivable marked to save its instalments and AgruparVendas is N.
    if (!e.Receber || !e.Receber->GravaParcelas || Params().AgruparVendas != "N") return;
    const std::string empresa = consultas::CodEmpresaPdv(Params());
    const std::string documento = ControlePDV() ? ControlePDV()->getNumeroDocumento() : std::string();
    try {
        {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            // The order keeps a single row holding all its instalments. The former row goes first,
            // so closing the same order again with fewer instalments leaves no old pairs behind.
            q->SetSQL("DELETE FROM PARCPEDC WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCodPedido");
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PCodPedido").AsString(documento);
            q->ExecSQL();
        }
        const TColParcelas* parcelas = e.Receber->Parcelas.get();
        // Without an instalment list the count is 0, and the insert below still writes a row that
        // has only the key columns.
        const int n = parcelas ? parcelas->Count() : 0;
        std::string colunas = "CodEmpresa, TipoPedido, CodPedido", valores = ":PCodEmpresa, :PTipoPedido, :PCodPedido";
        // The table numbers its pairs with two digits.
        auto nn = [](int k) { return k < 10 ? "0" + plat::IntToStr(k) : plat::IntToStr(k); };
        // Columns and parameters grow together so that their positions match. For k = 2 they gain
        // VlrParc02 and VencParc02 with their parameters. Only fixed names and the counter enter
        // the text of the statement; the amounts and dates are bound.
        for (int k = 1; k <= n; ++k) {
            colunas += ", VlrParc" + nn(k) + ", VencParc" + nn(k);
            valores += ", :PVlrParc" + nn(k) + ", :PVencParc" + nn(k);
        }
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO ParcPedC (" + colunas + ") VALUES (" + valores + ")");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PTipoPedido").AsString("56");
        q->ParamByName("PCodPedido").AsString(documento);
        for (int k = 1; k <= n; ++k) {
            // The column pairs count from 1 and the list from 0, hence the k - 1.
            const TParc* parc = parcelas->GetItem(k - 1);
            q->ParamByName("PVlrParc" + nn(k)).AsFloat(parc->ValorParc);
            q->ParamByName("PVencParc" + nn(k)).AsDate(plat::StrToDate(parc->Vencimento));
        }
        q->ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro durante a Gravação da Tabela ParcPedC:") + ex.what());
    }
}

// Puts a small difference between the sale and its payments on a single payment form: the first
// with an amount, in the order tested here from cash to ticket. The difference is signed, and if
// no form has an amount nothing changes. The detail record moves with the total, so both keep
// adding up.
void TDmFireBird::AjustaDiferencaPagamentos(double Diferenca) {
    TEncerramento& e = EncerramentoAtual();
    const double d = Diferenca;
    if (e.VlrDinheiro > 0) {
        // When change was given, the cash handed over stays as it was and the change absorbs the
        // difference. With 100.00 in cash, 20.00 of change and a difference of 0.01, the change
        // becomes 19.99 and the net cash rises from 80.00 to 80.01.
        if (e.VlrTroco > 0) e.VlrTroco -= d;
        else e.VlrDinheiro += d;
    } else if (e.VlrCheque > 0) {
        e.VlrCheque += d;
        // Only the first cheque changes. The total has already moved by the same amount, so the
        // cheques still add up to it if they did before.
        if (e.Cheques && e.Cheques->Count() > 0) e.Cheques->GetItem(0)->Valor += d;
    } else if (e.VlrReceber > 0) {
        e.VlrReceber += d;
        if (e.Receber) {
            // Three figures describe the receivable: the closing's amount, the receivable's own
            // total and the instalments. All must move together, and the first instalment carries
            // the difference.
            e.Receber->ValorTotal += d;
            if (e.Receber->Parcelas && e.Receber->Parcelas->Count() > 0) e.Receber->Parcelas->GetItem(0)->ValorParc += d;
        }
    } else if (e.VlrConvenio > 0) {
        e.VlrConvenio += d;
        if (e.Convenios && e.Convenios->Count() > 0) e.Convenios->GetItem(0)->ValorConvenio += d;
    } else if (e.VlrCartao > 0) {
        e.VlrCartao += d;
        if (e.Cartoes && e.Cartoes->Count() > 0) e.Cartoes->GetItem(0)->Valor += d;
    } else if (e.VlrCredito > 0) {
        e.VlrCredito += d;
        if (e.Creditos && e.Creditos->Count() > 0) e.Creditos->GetItem(0)->ValorUsado += d;
    } else if (e.VlrTicket > 0) {
        e.VlrTicket += d;
    }
}

// The same share as PercentualRateioItem, used for freight, with two differences: the sum of the
// lines must exceed 0.001 instead of zero, and the multiplication comes before the division. A
// change in what counts as the gross of a line has to be made in both.
double TDmFireBird::RetornaPercentualRateio(classProduto::TProduto* Produto) {
    try {
        TColProdutos& lista = ColProdutos();
        double soma = 0;
        for (int i = 0; i < lista.Count(); ++i) {
            const classProduto::TProduto* p = lista.GetItem(i);
            if (!p->Cancelado) soma += p->Quantidade * p->PrecoUnit - p->DescontoVlr + p->AcrescimoVlr;
        }
        return soma > 0.001 ? Produto->GetTotalItem() * 100 / soma : 0;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao retornar o percentual de rateio:\rMotivo: ") + e.what());
    }
}

// Spreads the order's freight over the live items in proportion to their value. Each share is
// rounded to cents, and the cents lost or gained are settled afterwards on one line.
void TDmFireBird::RateiaFreteItens() {
    TEncerramento& e = EncerramentoAtual();
    // Leaves FreteRateado as it is when spreading is off, when no order is attached or when the
    // freight is practically zero.
    if (!e.RateiaFrete || !e.Pedido || !(e.Pedido->Frete > 0.001)) return;
    try {
        const double F = e.Pedido->Frete;
        TColProdutos& lista = ColProdutos();
        // R adds the exact shares and S the rounded ones, so R - S is the rounding error. For
        // 10.00 over three equal lines R is 10.00 and S is 9.99.
        double R = 0, S = 0;
        classProduto::TProduto* ultimo = nullptr;
        for (int i = 0; i < lista.Count(); ++i) {
            classProduto::TProduto* p = lista.GetItem(i);
            if (p->Cancelado) continue;
            const double bruto = RetornaPercentualRateio(p) * F / 100;
            R += bruto;
            p->FreteRateado = ArredondaDecimais(2, bruto);
            S += p->FreteRateado;
            ultimo = p;
        }
        // With every line cancelled there is no item to carry freight, and the steps below need a
        // last line to work on.
        if (!ultimo) return;
        // The last live line takes the rounding error, in the example going from 3.33 to 3.34. The
        // second condition keeps it from being pulled down to zero or below when the rounded
        // shares add up to more than the freight.
        if (std::fabs(R - S) > 0.001 && R - S + ultimo->FreteRateado > 0.001) {
            ultimo->FreteRateado += R - S;
            // Marks the error as settled; without this the loop below would add it a second time.
            S = R;
            if (ultimo->FreteRateado < -0.001) ultimo->FreteRateado = 0;
        }
        // Reached with a remainder only when the last line did not take it and the rounded shares
        // fall short. The first live line that ends up with a positive freight takes all of it,
        // and the loop stops there so it is added once.
        if (R - S > 0.001) {
            for (int i = 0; i < lista.Count(); ++i) {
                classProduto::TProduto* p = lista.GetItem(i);
                if (p->Cancelado || !(p->FreteRateado + R - S > 0.001)) continue;
                p->FreteRateado += R - S;
                break;
            }
        }
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro ao ratear o frete nos itens:\rMotivo: ") + ex.what());
    }
}

// Writes the customer data that goes with the current service note into COMPLNF. MATCHING on
// company, note number and series makes a repeated call for the same note overwrite its row
// instead of adding another.
void TDmFireBird::GravaComplementoNFSe() {
    try {
        TEncerramento& e = EncerramentoAtual();
        const TNotaAtual nota = NotaAtual();
        // A sale may have no customer. The row is still written, with each customer column as
        // empty text instead of NULL.
        const ClassCliente::TCliente* c = e.Cliente.get();
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE OR INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, NOME, ENDERECO, BAIRRO, CODCIDADE, "
                  "ESTADO, FONE, CEP, CGCCPF, INSCEST, NUMERONFE, COMPLEMENTONFE, CODPAIS, PESSOA_FJ, EMAIL, CLIENTEAVULSO) "
                  "VALUES (:CODEMPRESA, :NUMNF, :SERIE, :CODPEDIDO, :NOME, :ENDERECO, :BAIRRO, :CODCIDADE, :ESTADO, :FONE, "
                  ":CEP, :CGCCPF, :INSCEST, :NUMERONFE, :COMPLEMENTONFE, :CODPAIS, :PESSOA_FJ, :EMAIL, 'N') "
                  "MATCHING (CODEMPRESA, NUMNF, SERIE)");
        auto texto = [&](const char* nome, const std::string& valor) { q->ParamByName(nome).AsString(valor); };
        texto("CODEMPRESA", consultas::CodEmpresaPdv(Params()));
        texto("NUMNF", nota.Numero);
        texto("SERIE", nota.Serie);
        texto("CODPEDIDO", nota.Documento);
        texto("NOME", c ? c->Nome : "");
        texto("ENDERECO", c ? c->Endereco : "");
        texto("BAIRRO", c ? c->Bairro : "");
        texto("CODCIDADE", c ? c->CodCidade : "");
        texto("ESTADO", c ? c->Estado : "");
        texto("FONE", c ? c->Fone : "");
        texto("CEP", c ? c->Cep : "");
        texto("CGCCPF", c ? c->CGCCPF : "");
        texto("INSCEST", c ? c->InscEst : "");
        // Despite its name the column takes the customer's Numero, which belongs with the address
        // fields around it; the number of the note went into NUMNF above.
        texto("NUMERONFE", c ? c->Numero : "");
        texto("COMPLEMENTONFE", c ? c->Complemento : "");
        texto("CODPAIS", c ? c->CodPais : "");
        texto("PESSOA_FJ", c ? c->Pessoa_FJ : "");
        texto("EMAIL", c ? c->Email : "");
        q->ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação dos dados da NFS-e(ComplNf).\rMotivo: ") +
                              ex.what());
    }
}

// Deletes the lot movements of a document that still hold a reserved quantity. Rows of the same
// document with nothing reserved remain, because they record movements that are not reservations.
void TDmFireBird::LiberaReservasLote(const std::string& CodEmpresa, const std::string& TipoMov,
                                    const std::string& Documento) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("DELETE FROM LOTEMOVBAIXA WHERE CODEMPRESA = :PCODEMPRESA AND TIPOMOV = :PTIPOMOV "
                  "AND DOCUMENTO = :PDOCUMENTO AND QUANTRESERVADA > 0");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PTIPOMOV").AsString(TipoMov);
        q->ParamByName("PDOCUMENTO").AsString(Documento);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao tentar liberar as reservas de lote:\r\n") + e.what());
    }
}

// Lists the serial numbers tied to a document and product through TIPOMOV and DOCUMENTO. The
// caller owns the returned list, which is empty and not null when nothing matches; failures arrive
// as an exception.
std::unique_ptr<TColSerial> TDmFireBird::BuscaSeriesReservadas(const std::string& CodEmpresa,
                                                               const std::string& TipoMov,
                                                               const std::string& Documento,
                                                               const std::string& CodProd) {
    try {
        auto lista = std::make_unique<TColSerial>();
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT NUMSERIE FROM CONTSER WHERE CODEMPRESA = :PCODEMPRESA AND TIPOMOV = :PTIPOMOV "
                  "AND DOCUMENTO = :PDOCUMENTO AND CODPROD = :PCODPROD");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PTIPOMOV").AsString(TipoMov);
        q->ParamByName("PDOCUMENTO").AsString(Documento);
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            auto s = std::make_unique<TSerial>();
            s->SetNumero(Texto(*q, "NUMSERIE"));
            // The list takes over ownership, so s must not be used after this call.
            lista->adicionar(std::move(s));
        }
        return lista;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar as séries para cancelar a baixa de estoque:\r\n") + e.what());
    }
}

// Unlike lots, a serial number keeps its row: only the three reservation columns are emptied,
// which frees the number for another document. The search goes by TIPODOCRESERVA and DOCTORESERVA,
// not by the movement columns that BuscaSeriesReservadas reads.
void TDmFireBird::LiberaReservasSerie(const std::string& CodEmpresa, const std::string& TipoReserva,
                                     const std::string& DocReserva, const std::string& CodProd) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE CONTSER SET TIPODOCRESERVA = NULL, DOCTORESERVA = NULL, ID_ITEM_RESERVA = 0 "
                  "WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCRESERVA = :PTIPO AND DOCTORESERVA = :PDOC "
                  "AND CODPROD = :PCODPROD");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PTIPO").AsString(TipoReserva);
        q->ParamByName("PDOC").AsString(DocReserva);
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao tentar liberar as reservas de série:\r\n") + e.what());
    }
}

// ---- Wholesale-discount records and statement texts ---------------------------------------------

bool TDmFireBird::GravaValoresDescontoAtacado(TColValoresdescontoatacado* Valores) {
    // A missing or empty list gives false without reaching the database, so false does not by
    // itself mean that an insert failed. A failure that throws comes out as plat::Exception.
    if (!Valores || Valores->Count() == 0) return false;
    try {
        return TValoresdescontoatacadoDao(CnMirvano.get()).inserirLista(Valores);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\r" + "Exception");
    }
}

// Removes the records of a whole order, using only the first entry of the list for the key. All
// entries must therefore belong to the same company, order and order type; entries of a second
// order would stay stored.
void TDmFireBird::ExcluiValoresDescontoAtacado(TColValoresdescontoatacado* Valores) {
    if (!Valores || Valores->Count() == 0) return;
    try {
        const TValoresdescontoatacado* v = Valores->GetItem(0);
        TValoresdescontoatacadoDao(CnMirvano.get()).excluirPedido(v->Codempresa, v->Codpedido, v->Tipopedido);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\r" + "Exception");
    }
}

// Stamps the number of the current electronic document on all the records.
// ExcluiValoresDescontoAtacado finds its rows by this field, so the number set here has to be the
// one stored. If both kinds of note are enabled, NFC-e wins.
void TDmFireBird::AtribuiNumeroDocumento(TColValoresdescontoatacado* Valores) {
    if (!Valores || Valores->Count() == 0) return;
    const TParamsEcf& p = Params();
    std::string documento;
    if (nfce::UsaNFCe(p)) {
        auto* d = dynamic_cast<TControleNFCe*>(ImpressoraFiscal());
        // If the printer in use is not the expected controller the cast gives null, and the
        // records keep the order number they had.
        if (!d) return;
        documento = plat::Trim(d->getNumeroDocumento());
        // Without a document number one is put together from the series and eight characters of
        // the note number, skipping its first two. Series 001 and note 0000001234 give
        // 00100001234. The note number must have at least two characters, since substr throws when
        // the start lies beyond the end.
        if (documento.empty()) documento = plat::Trim(d->getSerie()) + d->getNumeroNota().substr(2, 8);
    } else if (nfce::UsaNFSe(p)) {
        auto* d = dynamic_cast<TControleNFSe*>(ImpressoraFiscal());
        if (!d) return;
        documento = plat::Trim(d->getNumeroDocumento());
        // The service note builds its number in the same way, but with the till number in front
        // instead of a series.
        if (documento.empty()) documento = plat::Trim(p.Pdv) + d->getNumeroNFSe().substr(2, 8);
    } else {
        return;
    }
    for (int i = 0; i < Valores->Count(); ++i) Valores->GetItem(i)->Codpedido = documento;
}

std::string TDmFireBird::SqlProdutoPorCodigoBarras() const {
    // The lookups' statement of a product by its unit's barcode: with prices per branch the
    // unit's company is the parameter :PEMPRESAUNIDADE (the till's company), bound like
    // :RefUnidade instead of written into the text.
    return catalogo::SqlProdutoPorCodBarraUnidade(Params().UtilizaDavJava, Params().PrecoPorFilial,
                                                  Params().PrecoPorFilial, "");
}

// Text of the query for a product's lots; whoever runs it binds PCodEmpresa and PCodProd.
// Quantities are summed over rows equal in lot, dates and price, so one lot stored with two prices
// comes out as two rows. The order by expiry date serves a choice of lots by age.
std::string TDmFireBird::SqlLotesProduto() const {
    return "SELECT LOTES.CODEMPRESA, LOTES.CODPROD, LOTES.CODLOTE, LOTES.DT_FABRICACAO, LOTES.DT_VALIDADE, LOTES.PRECO, "
           "PRODUTO.DESCRICAO, SUM(LOTES.QUANTIDADE) AS QUANTIDADE, SUM(LOTES.QTDEBAIXADA) AS QTDEBAIXADA, "
           "SUM(LOTES.QTDERESERVADA) AS QTDERESERVADA FROM LOTES INNER JOIN PRODUTO ON PRODUTO.CODPROD = LOTES.CODPROD "
           "WHERE LOTES.CODEMPRESA = :PCodEmpresa AND LOTES.CODPROD = :PCodProd GROUP BY LOTES.CODEMPRESA, "
           "LOTES.CODPROD, LOTES.CODLOTE, LOTES.DT_FABRICACAO, LOTES.DT_VALIDADE, LOTES.PRECO, PRODUTO.DESCRICAO "
           "ORDER BY LOTES.DT_VALIDADE";
}

// ---- Reservations and deliveries of orders ------------------------------------------------------

void TDmFireBird::ReservaItemPedido(TPedidoi& Item, TPedidoc& Pedido) {
    // Reserves one item of an order. The order has one header in RESERVASC, created by the first
    // item and reused by the following ones, and each call adds a line to RESERVASI. Exceptions
    // pass to the caller unchanged.
    int codigo = 0;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The generator is advanced before it is known whether a header exists, so the number is
        // discarded when one is found. Gaps in CODRESERVA are therefore normal. RDB$DATABASE
        // serves as a table with exactly one row.
        q->SetSQL("SELECT GEN_ID(GEN_RESERVASC_ID, 1) AS CODIGO FROM RDB$DATABASE");
        q->Open();
        codigo = q->FieldByName("CODIGO").AsInteger();
    }
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT FIRST 1 CODRESERVA FROM RESERVASC WHERE CODEMPRESA = :PCODEMPRESA AND CODPEDIDO = :PCODPEDIDO");
        q->ParamByName("PCODEMPRESA").AsString(Pedido.Codempresa);
        q->ParamByName("PCODPEDIDO").AsString(Pedido.Codpedido);
        q->Open();
        if (!q->Eof()) {
            // A later item of the same order joins the existing header, and the number just drawn
            // is dropped.
            codigo = consultas::Inteiro(*q, "CODRESERVA");
        } else {
            std::string usuario;
            TControlePDV* controle = ControlePDV();
            if (controle && controle->operador) {
                // The user name comes from the operator's stored record, or from the operator in
                // memory when the lookup finds none. With no control or operator at all the name
                // stays empty, and the reservation is still made.
                auto operador = BuscaOperador(controle->operador->CodOper);
                usuario = operador ? operador->Usuario : controle->operador->Usuario;
            }
            std::unique_ptr<plat::db::Query> c;
            CriaQuery(c);
            c->SetSQL("UPDATE OR INSERT INTO RESERVASC (CODRESERVA, DATARESERVA, CODEMPRESA, CODVENDEDOR, CODCLIENTE, "
                      "USUARIO, CODPEDIDO, TIPOPEDIDO) VALUES (:PCODRESERVA, :PDATARESERVA, :PCODEMPRESA, :PCODVENDEDOR, "
                      ":PCODCLIENTE, :PUSUARIO, :PCODPEDIDO, :PTIPOPEDIDO) MATCHING (CODRESERVA)");
            c->ParamByName("PCODRESERVA").AsInteger(codigo);
            c->ParamByName("PDATARESERVA").AsDate(Pedido.Datapedido);
            c->ParamByName("PCODEMPRESA").AsString(Pedido.Codempresa);
            c->ParamByName("PCODVENDEDOR").AsString(Pedido.Codvendedor);
            c->ParamByName("PCODCLIENTE").AsString(Pedido.Codcliente);
            c->ParamByName("PUSUARIO").AsString(usuario);
            c->ParamByName("PCODPEDIDO").AsString(Pedido.Codpedido);
            c->ParamByName("PTIPOPEDIDO").AsString(Pedido.Tipopedido);
            c->ExecSQL();
        }
    }
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // A plain insert with no search for an earlier line, so the method should run once per item of
    // the order. BAIXADO starts as empty text.
    q->SetSQL("INSERT INTO RESERVASI (CODRESERVA, CODPROD, CODGRADE, QUANTIDADE, PRECO, BAIXADO, SEQUENCIA) "
              "VALUES (:PCODRESERVA, :PCODPROD, :PCODGRADE, :PQUANTIDADE, :PPRECO, '', :PSEQUENCIA)");
    q->ParamByName("PCODRESERVA").AsInteger(codigo);
    q->ParamByName("PCODPROD").AsString(Item.GetCodprod());
    q->ParamByName("PCODGRADE").AsString(Item.Codgrade);
    q->ParamByName("PQUANTIDADE").AsFloat(Item.Quantidade);
    q->ParamByName("PPRECO").AsFloat(Item.Precounit);
    q->ParamByName("PSEQUENCIA").AsInteger(Item.Sequencia);
    q->ExecSQL();
}

// Moves the lot reservations of one product from the order Origem to Destino, lot by lot: the old
// row is deleted and a new one is written under the new document. A null Destino only releases
// them. Origem is always needed, since it supplies the key of the rows to read and delete.
void TDmFireBird::TransfereReservasLote(TPedidoi& Item, TPedidoc* Destino, TPedidoc& Origem) {
    struct TReserva {
        std::string Lote;
        double Reservada;
        plat::TDateTime Fabricacao, Validade;
    };
    // All values to carry over are copied out before the first delete, because the insert needs
    // them after their row is gone.
    std::vector<TReserva> reservas;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CODLOTE, QUANTRESERVADA, DT_FABRICACAO, DT_VALIDADE FROM LOTEMOVBAIXA WHERE CODEMPRESA = "
                  ":PCODEMPRESA AND TIPOMOV = :PTIPOMOV AND DOCUMENTO = :PDOCUMENTO AND CODPROD = :PCODPROD");
        q->ParamByName("PCODEMPRESA").AsString(Origem.Codempresa);
        q->ParamByName("PTIPOMOV").AsString(Origem.Tipopedido);
        q->ParamByName("PDOCUMENTO").AsString(Origem.Codpedido);
        q->ParamByName("PCODPROD").AsString(Item.GetCodprod());
        q->Open();
        // A missing date becomes an empty TDateTime in memory. The insert recognises it by its
        // zero value and writes NULL again, so a lot without dates does not receive a made-up one.
        auto data = [&](const char* campo) {
            plat::db::Field& f = q->FieldByName(campo);
            return f.IsNull() ? plat::TDateTime() : f.AsDateTime();
        };
        for (; !q->Eof(); q->Next())
            reservas.push_back({Texto(*q, "CODLOTE"), Numero(*q, "QUANTRESERVADA"), data("DT_FABRICACAO"),
                                data("DT_VALIDADE")});
    }
    for (const TReserva& r : reservas) {
        std::unique_ptr<plat::db::Query> d;
        CriaQuery(d);
        d->SetSQL("DELETE FROM LOTEMOVBAIXA WHERE CODEMPRESA = :PCODEMPRESA AND TIPOMOV = :PTIPOMOV AND DOCUMENTO = "
                  ":PDOCUMENTO AND CODPROD = :PCODPROD AND CODLOTE = :PCODLOTE AND ID_ITEM = :PID_ITEM");
        d->ParamByName("PCODEMPRESA").AsString(Origem.Codempresa);
        d->ParamByName("PTIPOMOV").AsString(Origem.Tipopedido);
        d->ParamByName("PDOCUMENTO").AsString(Origem.Codpedido);
        d->ParamByName("PCODPROD").AsString(Item.GetCodprod());
        d->ParamByName("PCODLOTE").AsString(r.Lote);
        d->ParamByName("PID_ITEM").AsInteger(Item.Id_Item);
        d->ExecSQL();
        // Without a destination the reservation ends with the delete, and the loop goes on to the
        // next lot.
        if (!Destino) continue;
        std::unique_ptr<plat::db::Query> i;
        CriaQuery(i);
        // Only the reserved quantity is carried over; the moved, consigned and planned quantities
        // start at zero, so the new row stands for a reservation and not for stock already taken.
        i->SetSQL("INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, CODCLIENTE, DT_MOVIMENTO, "
                  "QUANTIDADE, QUANTENVIADACONS, QUANTFATEMCONS, DOCTOORIG, ID_ITEM, QUANTRESERVADA, QUANTPREVISTA, "
                  "ID_LOTE, DT_FABRICACAO, DT_VALIDADE) VALUES (:PCODEMPRESA, :PTIPOMOV, :PDOCUMENTO, :PCODPROD, "
                  ":PCODLOTE, :PCODCLIENTE, :PDT_MOVIMENTO, 0, 0, 0, :PDOCTOORIG, :PID_ITEM, :PQUANTRESERVADA, 0, 0, "
                  ":PDT_FABRICACAO, :PDT_VALIDADE)");
        i->ParamByName("PCODEMPRESA").AsString(Destino->Codempresa);
        i->ParamByName("PTIPOMOV").AsString(Destino->Tipopedido);
        i->ParamByName("PDOCUMENTO").AsString(Destino->Codpedido);
        i->ParamByName("PCODPROD").AsString(Item.GetCodprod());
        i->ParamByName("PCODLOTE").AsString(r.Lote);
        i->ParamByName("PCODCLIENTE").AsString(Destino->Codcliente);
        i->ParamByName("PDT_MOVIMENTO").AsDateTime(plat::Now());
        i->ParamByName("PDOCTOORIG").AsString(Destino->Codpedido);
        i->ParamByName("PID_ITEM").AsInteger(Item.Id_Item);
        i->ParamByName("PQUANTRESERVADA").AsFloat(r.Reservada);
        if (r.Fabricacao.value == 0) i->ParamByName("PDT_FABRICACAO").Clear();
        else i->ParamByName("PDT_FABRICACAO").AsDate(r.Fabricacao);
        if (r.Validade.value == 0) i->ParamByName("PDT_VALIDADE").Clear();
        else i->ParamByName("PDT_VALIDADE").AsDate(r.Validade);
        i->ExecSQL();
    }
}

// Returns the delivery of a document to its starting state, provided none of its lines has gone
// too far. It finds the delivery, checks the status of its lines, and only then clears the release
// and resets the statuses.
void TDmFireBird::AtualizaStatusEntrega(const std::string& Documento, const std::string& TipoDocumento,
                                        const std::string& CodEmpresa) {
    int id = 0;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT IDENTREGAC, FRETETOTAL FROM ENTREGAC WHERE DOCUMENTO = :PDOCUMENTO AND TIPO = :PTIPO "
                  "AND CODEMPRESA = :PCODEMPRESA");
        q->ParamByName("PDOCUMENTO").AsString(Documento);
        q->ParamByName("PTIPO").AsString(TipoDocumento);
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->Open();
        // A document without a delivery is an ordinary case and ends here without a log entry.
        if (q->Eof()) return;
        id = consultas::Inteiro(*q, "IDENTREGAC");
    }
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Looks for one line whose status is outside the accepted list. A single such line blocks
        // the whole delivery, so it is never reset in part. COALESCE turns a NULL status into
        // empty text, which is not in the list and so blocks as well; a bare NULL would slip past
        // NOT IN.
        q->SetSQL("SELECT FIRST 1 STATUS FROM ENTREGAI WHERE IDENTREGAC = :PIDENTREGAC AND "
                  "COALESCE(STATUS, '') NOT IN ('01', '02', '10', '11', '12')");
        q->ParamByName("PIDENTREGAC").AsInteger(id);
        q->Open();
        if (!q->Eof()) {
            TLogECF::getInstancia().Info("TDmFireBird", "A entrega não poderá ser atualizada pois a carga já foi montada "
                                                        "ouestá em transporte ou já foi finalizada.");
            // The refusal is only logged; the caller gets neither an exception nor a return value
            // telling that nothing was changed.
            return;
        }
    }
    // Runs one update on the delivery found above. A null tipo stands for a statement without the
    // type and status parameters, as with the header update, so these are bound only when given.
    auto executa = [&](const std::string& sql, const char* tipo, const char* status) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(sql);
        q->ParamByName("PIDENTREGAC").AsInteger(id);
        if (tipo) {
            q->ParamByName("PTIPO").AsString(tipo);
            q->ParamByName("PSTATUS").AsString(status);
        }
        q->ExecSQL();
    };
    // Takes back the release of the delivery as a whole before its lines are reset.
    executa("UPDATE ENTREGAC SET LIBERADOPARAENTREGA = NULL WHERE IDENTREGAC = :PIDENTREGAC", nullptr, nullptr);
    // Shared by both delivery types. The status goes back together with its dates and time, so a
    // line does not keep the moment of a status it no longer has.
    const std::string itens = "UPDATE ENTREGAI SET STATUS = :PSTATUS, DATAENTREGA = NULL, DATAINICIOSTATUS = NULL, "
                              "HORAINICIOSTATUS = NULL WHERE IDENTREGAC = :PIDENTREGAC AND TIPOENTREGA = :PTIPO";
    TLogECF::getInstancia().Info("TDmFireBird", "Alterando status Entrega, pedido gravada, R >> 01");
    // The starting status depends on the type of the line: R goes to 01 and, further down, E to
    // 02. Lines of any other type keep their status and dates.
    executa(itens, "R", "01");
    TLogECF::getInstancia().Info("TDmFireBird", "Alterando status Entrega, pedido gravada, E >> 02");
    executa(itens, "E", "02");
}

// The DANFE's data: layout choice, item rows and parameters (see danfedados.h).
#include "nfe/danfe/danfedados.h"

#include <algorithm>

#include "core/funcoes.h"
#include "bindings/nfe/nfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

using G = TClassGerarXmlNfe;

namespace danfe {

namespace {

// Turns an NF-e document and the loaded settings into what the layouts print: a row set of item
// lines and a map of named texts. PreparaDanfe drives the work: it counts the payment lines,
// chooses the layout, splits the items into rows, fills the page with blank rows and sets the
// parameters. The order matters, since the layout fixes the width of the descriptions and the tax
// totals summed over the items are used in the contingency code. XML numbers arrive with a decimal
// point and pass through the formatting helpers to be shown with a comma.
constexpr char CR = '\r';

// A start beyond the end gives an empty text, where substr alone would throw. FormataData relies
// on this for short or empty dates.
std::string Copia(const std::string& s, std::size_t inicio, std::size_t n) {
    return inicio >= s.size() ? std::string() : s.substr(inicio, n);
}

std::string Troca(std::string s, char de, char para) {
    std::replace(s.begin(), s.end(), de, para);
    return s;
}

// A value of the NF-e read as a number ("." as ","), 0 when it is none.
double Numero(const std::string& valor) { return plat::StrToFloatDef(Troca(plat::Trim(valor), '.', ','), 0); }

// Valor leaves an absent amount blank, while Valor0 prints it as "0,00"; choosing between them
// decides what an omitted XML field looks like.
std::string Valor(const std::string& v) { return FormataValor(v, 2, false); }
std::string Valor0(const std::string& v) { return FormataValor(v, 2, true); }

std::string Moeda(double v) { return plat::FormatFloat("#,###,##0.00", v); }

// The recipient as the receipt and the name show it, with the customer code when it is shown and
// the name does not start with it.
bool ComCodigo(const TEntradaDanfe& e, const std::string& xNome) {
    // The first eight characters of the name are compared with the code: with code "00001234", the
    // name "00001234 LOJA" is not given the code a second time.
    return e.MostraCodigoCliente && Copia(xNome, 0, 8) != e.CodCliente;
}

} // namespace

// ---------------------------------------------------------------- formatting

std::string FormataValor(const std::string& valor, int decimais, bool zero) {
    if (plat::Trim(valor).empty()) {
        if (!zero) return {};
        // A blank value shows two places whatever decimais is, unless it is 0; a blank weight
        // asked for with 3 places still prints "0,00".
        return decimais != 0 ? "0,00" : "0";
    }
    // "1234.5" is read as 1234,5 and, with two places, printed as "1.234,50". Unlike Numero, this
    // conversion passes no default for text that is not a number.
    const double v = plat::StrToFloat(Troca(plat::Trim(valor), '.', ','));
    return plat::FormatFloat(decimais > 0 ? "#,###,##0." + std::string(static_cast<std::size_t>(decimais), '0')
                                          : std::string("#,###,##0"),
                             v);
}

std::string FormataData(const std::string& data) {
    // Takes fixed positions of yyyy-mm-dd and ignores a time after it: "2024-03-15T10:20:30" gives
    // "15/03/2024". An empty date would give "//", so the exit date is tested before it comes
    // here.
    return Copia(data, 8, 2) + "/" + Copia(data, 5, 2) + "/" + Copia(data, 0, 4);
}

std::string FormataCEP(const std::string& cep) {
    std::string c = cep;
    // The point goes in first and counts in the second position: "12345678" becomes "12.345678",
    // then "12.345-678". The size tests keep insert from throwing on a short or empty code.
    if (c.size() > 2) c.insert(2, ".");
    if (c.size() > 6) c.insert(6, "-");
    return c;
}

// ---------------------------------------------------------------- layout and pages

int ContaLinhasPagamento(int detPag, int dup) {
    int n = detPag;
    // With several payments and instalments, one payment is taken as represented by its
    // instalments and is not counted again: 2 payments and 3 instalments make 1 + 3 = 4 lines.
    if (n > 1 && dup > 0) --n;
    return n + dup;
}

// Chooses the layout name and how many item rows fit on the first and the following pages.
// LinhasEmBranco later depends on these counts to fill the pages exactly.
TLayoutDanfe EscolheLayout(bool paisagem, bool descontoItem, bool totalItemPaisagemDesc, bool impReferencia,
                           const std::string& tpAmb, const std::string& tpEmis, int linhasPagamento) {
    TLayoutDanfe l;
    int correcao = 0;
    const bool emissaoEspecial = tpEmis == "2" || tpEmis == "4";
    if (!paisagem) {
        if (descontoItem) {
            l.Nome = "DanfeDescontoReduzido";
            l.Desconto = true;
        }
        // In portrait the two corrections add up: tpAmb 2 together with tpEmis 2 takes four rows
        // from each page.
        if (tpAmb == "2") correcao -= 2;
        if (emissaoEspecial) correcao -= 2;
        // Payment lines take space from the items. Five to eight use variant "2", nine to twelve
        // variant "3"; up to four, or more than twelve, keep the basic name and row count. Six
        // lines with discount and tpAmb 2 give "DanfeDescontoReduzido2" with 21 - 2 = 19 rows.
        if (linhasPagamento >= 5 && linhasPagamento <= 8) {
            l.Nome += "2";
            l.LinhasPrimeiraPagina = impReferencia ? 22 : 23;
            // Must follow the line above, because the discount layout has its own count whether or
            // not the reference is printed.
            if (l.Desconto) l.LinhasPrimeiraPagina = 21;
        } else if (linhasPagamento >= 9 && linhasPagamento <= 12) {
            l.Nome += "3";
            l.LinhasPrimeiraPagina = impReferencia ? 21 : 20;
            if (l.Desconto) l.LinhasPrimeiraPagina = 20;
        }
    } else {
        l.Paisagem = true;
        l.LinhasPrimeiraPagina = 12;
        l.LinhasDemaisPaginas = 23;
        l.Desconto = descontoItem;
        // The net total variant exists only together with the item discount; without it
        // totalItemPaisagemDesc has no effect.
        l.Nome = descontoItem ? (totalItemPaisagemDesc ? "DanfePaisagemTotalDesc" : "DanfePaisagemDesconto")
                              : "DanfePaisagem";
        // Here the correction is taken once even when both conditions hold, so the first page goes
        // from 12 to 10 rows and the others from 23 to 21.
        if (tpAmb == "2" || emissaoEspecial) correcao = -2;
    }
    l.LinhasPrimeiraPagina += correcao;
    l.LinhasDemaisPaginas += correcao;
    return l;
}

// Counts the rows missing to complete the last page. With 12 rows on the first page and 23 on the
// others, 5 items need 7, 12 need 0, and 20 leave 8 on the second page and need 15.
int LinhasEmBranco(int itens, int primeira, int demais) {
    if (itens < primeira) return primeira - itens;
    // The test of demais also prevents a division by zero in the remainder below.
    if (itens == primeira || demais <= 0) return 0;
    const int resto = (itens - primeira) % demais;
    return resto == 0 ? 0 : demais - resto;
}

// Widths are in characters. The discount is tested first, so a landscape layout with discount uses
// 28 or 43, not the landscape pair.
int LarguraDescricao(bool impReferencia, const TLayoutDanfe& layout) {
    if (layout.Desconto) return impReferencia ? 28 : 43;
    if (!layout.Paisagem) return 51;
    return impReferencia ? 30 : 33;
}

std::vector<std::string> QuebraDescricao(const std::string& descricao, int largura) {
    // The closing space makes the last word end like the others. Each piece keeps its space, which
    // counts in the width: "AB CD" at width 5 gives " AB " and "CD ".
    const std::string texto = " " + plat::Trim(descricao) + " ";
    std::vector<std::string> linhas;
    std::string linha;
    std::size_t i = 0;
    while (i < texto.size()) {
        const std::size_t b = texto.find(' ', i);
        const std::size_t fim = b == std::string::npos ? texto.size() : b + 1;
        const std::string palavra = texto.substr(i, fim - i);
        i = fim;
        // Lines break only between words; a word longer than largura is kept whole.
        if (static_cast<int>(linha.size() + palavra.size()) > largura) {
            linhas.push_back(linha);
            linha.clear();
        }
        linha += palavra;
    }
    // A blank description leaves nothing but spaces, so the result has no lines and the caller
    // must allow for that.
    if (!plat::Trim(linha).empty()) linhas.push_back(linha);
    return linhas;
}

// ---------------------------------------------------------------- item rows

TDadosDanfe::TDadosDanfe() { CriaCamposDet(cdsDet); }

std::string TDadosDanfe::Parametro(const std::string& nome) const {
    // Uses find because operator[] would add the missing name to the map. A parameter that was
    // never set reads as blank.
    const auto it = Parametros.find(nome);
    return it == Parametros.end() ? std::string() : it->second;
}

void CriaCamposDet(plat::RowSet& d) {
    // Clearing first lets PreparaDanfe call this again on a row set that still holds the rows of
    // an earlier note.
    d.Clear();
    d.SetFields({{"Item", plat::FieldType::String, 5},      {"cProd", plat::FieldType::String, 20},
                 {"xProd", plat::FieldType::String, 60},    {"cst", plat::FieldType::String, 4},
                 {"cfop", plat::FieldType::String, 5},      {"uCom", plat::FieldType::String, 15},
                 {"qCom", plat::FieldType::String, 15},     {"vUnTrib", plat::FieldType::String, 15},
                 {"vTotal", plat::FieldType::String, 15},   {"vbcIcms", plat::FieldType::String, 15},
                 {"vIcms", plat::FieldType::String, 15},    {"vIpi", plat::FieldType::String, 15},
                 {"AliqIcms", plat::FieldType::String, 10}, {"AliqIpi", plat::FieldType::String, 10},
                 {"Seq", plat::FieldType::Integer, 0},      {"Ncm", plat::FieldType::String, 20},
                 {"vBcIcmsST", plat::FieldType::String, 20}, {"vIcmsST", plat::FieldType::String, 20},
                 {"vDescItem", plat::FieldType::String, 20}, {"Iva", plat::FieldType::String, 6},
                 {"vTotalLiqProd", plat::FieldType::String, 15}, {"vUnCom", plat::FieldType::String, 15},
                 {"QtdAdc", plat::FieldType::String, 10}});
}

// Builds the text in a fixed order: name and extra information, medicine price and lots, ANP code,
// manufacturer's reference, tax amounts. The reference step takes everything after its marker as
// the reference, so the tax texts have to be added after it.
std::string DescricaoItem(NFe::TXMLDet& det, const std::string& versao, const TEntradaDanfe& e,
                          const TLayoutDanfe& layout) {
    NFe::TXMLProd* prod = det.Get_prod();
    std::string adicional = " " + det.Get_infAdProd();
    // A lone "/" is a separator without information and is dropped. Otherwise the first underscore
    // becomes a space.
    if (plat::Trim(adicional) == "/") {
        adicional.clear();
    } else if (const auto u = adicional.find('_'); u != std::string::npos) {
        adicional[u] = ' ';
    }
    std::string d = plat::Trim(prod->Get_xProd() + " " + adicional);

    NFe::TXMLMedList* med = prod->Get_med();
    NFe::TXMLRastroList* rastro = prod->Get_rastro();
    if (med->Count() > 0 || rastro->Count() > 0) {
        if (med->Count() > 0 && med->Items(0)->Get_vPMC() != "0.00")
            d = plat::Trim(d + " PMC: R$ " + med->Items(0)->Get_vPMC());
        auto lote = [](const std::string& n, const std::string& q, const std::string& f, const std::string& v) {
            return "Lote: " + n + " Qtd: " + FormataValor(q, 2, false) + " Fab: " + FormataData(f) + " Val: " +
                   FormataData(v) + " ";
        };
        // Version 4.00 prefers the lots in rastro and falls back to med; other versions read med
        // alone. In 4.00 the lot number of the first entry decides whether the list is shown at
        // all.
        if (versao == "4.00") {
            if (rastro->Count() > 0 && !rastro->Items(0)->Get_nLote().empty()) {
                for (int i = 0; i < rastro->Count(); ++i) {
                    NFe::TXMLRastro* r = rastro->Items(i);
                    d += " / " + lote(r->Get_nLote(), r->Get_qLote(), r->Get_dFab(), r->Get_dVal());
                }
            } else if (med->Count() > 0 && !med->Items(0)->Get_nLote().empty()) {
                for (int i = 0; i < med->Count(); ++i) {
                    NFe::TXMLMed* m = med->Items(i);
                    d += " / " + lote(m->Get_nLote(), m->Get_qLote(), m->Get_dFab(), m->Get_dVal());
                }
            }
        } else {
            for (int i = 0; i < med->Count(); ++i) {
                NFe::TXMLMed* m = med->Items(i);
                d += " " + lote(m->Get_nLote(), m->Get_qLote(), m->Get_dFab(), m->Get_dVal());
            }
        }
    }

    const std::string anp = prod->Get_comb()->Get_cProdANP();
    const bool comANP = !anp.empty() && e.ImDescCodANP;
    if (comANP) d += " - Cód. ANP " + anp;

    if (e.ImRefFabricante) {
        // The C++ literal stands for two backslashes, the marker between the description and the
        // manufacturer's reference; barras + 2 skips both.
        if (const auto barras = d.find("\\\\"); barras != std::string::npos) {
            std::string referencia = d.substr(barras + 2);
            // The ANP text was added at the end, so it is now part of the reference. It is cut off
            // here and put back after the description below.
            if (comANP) {
                const auto p = referencia.find(" - Cód. ANP");
                if (p != std::string::npos) referencia = referencia.substr(0, p);
            }
            referencia = plat::Trim(referencia);
            if (!referencia.empty()) {
                std::string cabeca = d.substr(0, barras);
                if (comANP) cabeca += " - Cód. ANP " + anp;
                cabeca = plat::Trim(cabeca);
                // The width used to place the reference, chosen by its own table and not by
                // LarguraDescricao.
                const int w = e.ImpReferencia ? (layout.Paisagem ? 30 : 28) : (layout.Desconto ? 31 : 43);
                std::string ultima = cabeca;
                // Takes line-sized pieces off the front until only the last line of the
                // description is left; its length tells how many blanks are needed.
                while (static_cast<int>(ultima.size()) > w) {
                    ultima = plat::TrimLeft(ultima);
                    if (static_cast<int>(ultima.size()) <= w) break;
                    // Cuts at the last space within the width. Without a space after the first
                    // character it cuts at the width itself, so the text gets shorter in each pass
                    // and the loop ends.
                    const auto b = ultima.substr(0, static_cast<std::size_t>(w)).rfind(' ');
                    ultima = (b == std::string::npos || b == 0) ? ultima.substr(static_cast<std::size_t>(w))
                                                                : ultima.substr(b);
                }
                // Blanks fill the rest of the last line: with w 28, "PARAFUSO SEXTAVADO" has 18
                // characters, so 10 blanks go before the reference.
                const int brancos = std::max(0, w - static_cast<int>(ultima.size()));
                d = plat::Trim(cabeca + std::string(static_cast<std::size_t>(brancos), ' ') + referencia);
            }
        }
    }

    // Groups are looked at only when present, so reading adds none.
    NFe::TXMLImposto* imposto = det.Get_imposto();
    NFe::TXMLICMSUFDest* uf = imposto->FindChild("ICMSUFDest") ? imposto->Get_ICMSUFDest() : nullptr;
    // The fund amount is printed only inside this block, so it does not appear when both shares
    // are zero or absent.
    if (uf && (Numero(uf->Get_vICMSUFDest()) > 0 || Numero(uf->Get_vICMSUFRemet()) > 0)) {
        if (Numero(uf->Get_vFCPUFDest()) > 0) d += " FCP UF Dest.: R$ " + Moeda(Numero(uf->Get_vFCPUFDest()));
        d += " ICMS UF Dest.: R$ " + Moeda(Numero(uf->Get_vICMSUFDest())) + " ICMS UF Orig.: R$ " +
             Moeda(Numero(uf->Get_vICMSUFRemet()));
    }
    NFe::TXMLICMS* icms = imposto->Get_ICMS();
    NFe::TXMLICMS10* st = icms->FindChild("ICMS10") ? icms->Get_ICMS10() : nullptr;
    if (st && Numero(st->Get_vBCST()) > 0 && Numero(st->Get_vICMSST()) > 0)
        d += " BC. ICMS ST: R$" + Moeda(Numero(st->Get_vBCST())) + " VLR. ICMS ST: R$" +
             Moeda(Numero(st->Get_vICMSST()));
    return d;
}

// Writes one row per printed line, not per item: the first row of an item holds its values, the
// others only the rest of the description. Versao, Layout and the zeroed totals must already be
// set by PreparaDanfe.
void CarregaItens(NFe::TXMLInfNFe& inf, const TEntradaDanfe& e, TDadosDanfe& dados) {
    plat::RowSet& d = dados.cdsDet;
    const int largura = LarguraDescricao(e.ImpReferencia, dados.Layout);
    dados.LarguraDescricao = largura;
    // The products are checked only when the load is not for printing. Freight annulments skip the
    // check, and so do adjustment or type C notes that have no product rows.
    const bool confere = !e.Imprimir && !e.AnulacaoFrete && !(e.AjusteOuTipoC && e.Produtos.empty());
    int seq = 1;
    NFe::TXMLDetList* dets = inf.Get_det();
    for (int i = 0; i < dets->Count(); ++i) {
        NFe::TXMLDet* det = dets->Items(i);
        NFe::TXMLProd* prod = det->Get_prod();
        const std::string cProd = prod->Get_cProd();
        d.Append();
        d.FieldByName("Seq").AsInteger(seq);
        d.FieldByName("Item").AsString(det->Get_nItem());
        d.FieldByName("cProd").AsString(cProd);
        if (confere) {
            const bool pertence = std::any_of(e.Produtos.begin(), e.Produtos.end(), [&](const TProdutoNota& p) {
                // With ImpReferencia the XML may carry the reference in place of the product code,
                // so either one is accepted.
                return e.ImpReferencia ? (p.Referencia == cProd || p.CodProd == cProd) : p.CodProd == cProd;
            });
            if (!pertence)
                throw plat::Exception("Ao tentar imprimir o produto " + cProd + "-" + prod->Get_xProd() +
                                      "indentificou-se que o mesmo não pertence a nota " + e.NumNF);
        }
        d.FieldByName("vDescItem").AsString(FormataValor(prod->Get_vDesc(), 2, true));
        const std::vector<std::string> linhas =
            QuebraDescricao(DescricaoItem(*det, dados.Versao, e, dados.Layout), largura);
        // A blank description still gets its row, because the item's values are written on it.
        d.FieldByName("xProd").AsString(linhas.empty() ? std::string() : linhas[0]);
        d.FieldByName("Ncm").AsString(prod->Get_NCM());
        d.FieldByName("cfop").AsString(prod->Get_CFOP());
        d.FieldByName("uCom").AsString(prod->Get_uCom());
        d.FieldByName("qCom").AsString(FormataValor(prod->Get_qCom(), e.DecimaisQtde, false));
        d.FieldByName("vUnCom").AsString(FormataValor(prod->Get_vUnCom(), e.DecimaisPreco, false));
        d.FieldByName("vUnTrib").AsString(FormataValor(prod->Get_vUnTrib(), e.DecimaisPreco, false));
        d.FieldByName("vTotal").AsString(FormataValor(prod->Get_vProd(), 2, false));
        // A missing discount counts as 0, so the net total then equals the total: 100.00 less
        // 10.50 gives "89,50".
        d.FieldByName("vTotalLiqProd")
            .AsString(FormataValor(plat::FloatToStr(Numero(prod->Get_vProd()) - Numero(prod->Get_vDesc())), 2, true));

        NFe::TXMLImposto* imposto = det->Get_imposto();
        NFe::TXMLICMS* icms = imposto->Get_ICMS();
        std::string cst, pMVAST, vICMSST, vBCST, pICMS, vICMS, vBC;
        G::RetornaValoresICMSDanfe(icms, cst, pMVAST, vICMSST, vBCST, pICMS, vICMS, vBC);
        std::string iva = "0,00";
        // The margin is shown only when SUBSTRIBSAIDA is on and at least one of the two ST texts
        // differs from "0"; otherwise the column prints "0,00".
        if (e.SubsTribSaida && (vBCST != "0" || vICMSST != "0")) {
            try {
                iva = plat::FormatFloat("###,##0.00", Numero(pMVAST));
            } catch (const std::exception&) {
                iva = "0,00";
            }
        }
        d.FieldByName("Iva").AsString(iva);
        // These sums go over all items and are read by DefineParametros when it composes the
        // contingency code, so they are taken before the ST columns may be replaced by zeros
        // below.
        dados.TotalBCST += Numero(vBCST);
        dados.TotalICMSST += Numero(vICMSST);
        if (e.ImpCstComoCsosn) {
            std::string csosn;
            // Looks for the group with FindChild before calling its getter, and answers true only
            // when the group carries a CSOSN, which ends the search below.
            auto grupo = [&](const char* tag, auto obtem) -> bool {
                if (!icms->FindChild(tag)) return false;
                auto* g = (icms->*obtem)();
                if (g->Get_CSOSN().empty()) return false;
                csosn = g->Get_orig() + g->Get_CSOSN();
                return true;
            };
            // The chain of || is used for its short circuit: the first group with a CSOSN wins.
            // Origin "0" and CSOSN "102" give "0102".
            grupo("ICMSSN101", &NFe::TXMLICMS::Get_ICMSSN101) || grupo("ICMSSN102", &NFe::TXMLICMS::Get_ICMSSN102) ||
                grupo("ICMSSN201", &NFe::TXMLICMS::Get_ICMSSN201) || grupo("ICMSSN202", &NFe::TXMLICMS::Get_ICMSSN202) ||
                grupo("ICMSSN500", &NFe::TXMLICMS::Get_ICMSSN500) || grupo("ICMSSN900", &NFe::TXMLICMS::Get_ICMSSN900);
            // When no group has a CSOSN the column becomes blank; the CST found earlier is not
            // kept.
            cst = csosn;
        }
        d.FieldByName("cst").AsString(cst);
        d.FieldByName("vbcIcms").AsString(FormataValor(vBC, 2, true));
        d.FieldByName("vIcms").AsString(FormataValor(vICMS, 2, true));
        // For "060" the ST columns print zeros whatever the XML holds. The test sees the value
        // after the CSOSN replacement above.
        if (cst != "060") {
            d.FieldByName("vBcIcmsST").AsString(FormataValor(vBCST, 2, true));
            d.FieldByName("vIcmsST").AsString(FormataValor(vICMSST, 2, true));
        } else {
            d.FieldByName("vBcIcmsST").AsString("0,00");
            d.FieldByName("vIcmsST").AsString("0,00");
        }
        d.FieldByName("AliqIcms").AsString(FormataValor(pICMS.empty() ? std::string("0.00") : pICMS, 2, true));
        NFe::TXMLIPITrib* ipi = imposto->Get_IPI()->Get_IPITrib();
        // Without ImpDecimaisIPI the rate is rounded to a whole number: 9.75 prints as "10", with
        // it as "9,75".
        d.FieldByName("AliqIpi").AsString(FormataValor(ipi->Get_pIPI(), e.ImpDecimaisIPI ? 2 : 0, true));
        d.FieldByName("vIpi").AsString(FormataValor(ipi->Get_vIPI(), 2, true));
        const std::string infAdProd = det->Get_infAdProd();
        // The marker has 11 characters, so in a text that opens with it the quantity starts at
        // position 11: "/Qtde/Adic:12.5" gives "12,50".
        if (!e.Produtos.empty() && infAdProd.find("/Qtde/Adic:") != std::string::npos)
            d.FieldByName("QtdAdc").AsString(FormataValor(Copia(infAdProd, 11, std::string::npos), 2, true));
        d.Post();
        ++seq;
        // Continuation rows go right after their item and carry only the sequence number and text,
        // so their other columns stay empty.
        for (std::size_t l = 1; l < linhas.size(); ++l) {
            d.Append();
            d.FieldByName("Seq").AsInteger(seq);
            d.FieldByName("xProd").AsString(plat::TrimLeft(linhas[l]));
            d.Post();
            ++seq;
        }
    }
    // seq is already the next free number, hence the - 1. The result counts printed rows, which is
    // what the page filling needs.
    dados.LinhasItens = seq - 1;
}

// ---------------------------------------------------------------- parameters

void LinhasPagamento(NFe::TXMLInfNFe& inf, const std::string& versao, const TEntradaDanfe& e,
                     std::map<std::string, std::string>& p) {
    // The twelve slots, 0 to 11, are blanked first so that the ones not used below print empty.
    for (int n = 0; n < 12; ++n) {
        const std::string s = std::to_string(n);
        p["indPag" + s] = p["Venc" + s] = p["Valor" + s] = "";
    }
    NFe::TXMLDupList* dup = inf.Get_cobr()->Get_dup();
    int linha = 0;
    auto escreveDup = [&]() {
        // linha is shared with the payment loop further down, so both fill the same slots one
        // after the other and stop at twelve.
        for (int i = 0; i < dup->Count() && i < 12 && linha < 12; ++i, ++linha) {
            const std::string s = std::to_string(linha);
            p["indPag" + s] = dup->Items(i)->Get_nDup();
            p["Venc" + s] = FormataData(dup->Items(i)->Get_dVenc());
            p["Valor" + s] = Valor0(dup->Items(i)->Get_vDup());
        }
    };
    auto descricaoPrazo = [&]() {
        // An unset function gives a blank text here; calling an empty std::function would throw.
        return e.DescricaoCondicaoPagamento ? e.DescricaoCondicaoPagamento(e.CodPrazo) : std::string();
    };
    // Before 4.00 the payment form is a single field of the identification group, so the payment
    // list is not read.
    if (versao != "4.00") {
        const std::string indPag = inf.Get_ide()->Get_indPag();
        if (indPag == "0") {
            p["indPag0"] = "A VISTA";
        } else if (indPag == "1") {
            // Up to twelve instalments fit the slots; from thirteen on the description of the
            // payment term replaces them.
            if (dup->Count() < 13)
                escreveDup();
            else
                p["indPag0"] = descricaoPrazo();
        } else {
            p["indPag0"] = "OUTROS";
        }
        return;
    }
    NFe::TXMLDetPagList* pag = inf.Get_pag()->Get_detPag();
    // When the lines do not fit, instalments are not listed and payments 14 and 15 appear as "A
    // PRAZO" with their value.
    const bool excesso = ContaLinhasPagamento(pag->Count(), dup->Count()) > 12;
    // A single cash payment with a value takes the first slot alone; instalments are ignored.
    if (pag->Count() == 1 && pag->Items(0)->Get_tPag() == "01" && pag->Items(0)->Get_vPag() != "0.00") {
        p["indPag0"] = "DINHEIRO";
        p["Valor0"] = Valor0(pag->Items(0)->Get_vPag());
        return;
    }
    // Too many instalments for the slots, but the term is known: its description stands for all of
    // them, without values.
    if (pag->Count() == 1 && dup->Count() > 12 && !plat::Trim(e.CodPrazo).empty()) {
        p["indPag0"] = descricaoPrazo();
        return;
    }
    int blocos = 0;
    if (!excesso) {
        bool marca = true;
        for (int i = 0; i < pag->Count(); ++i) {
            if (!marca && pag->Count() == 1) marca = true;
            const std::string tPag = pag->Items(i)->Get_tPag();
            // Instalments are written before the other payments. For two payments of code 15, the
            // first writes them and clears marca, so the second does not write the same list
            // again.
            if ((tPag == "14" || (tPag == "15" && marca)) && pag->Items(i)->Get_vPag() != "0.00") {
                escreveDup();
                if (dup->Count() > 0) ++blocos;
            }
            marca = !(i == 0 && tPag == "15" && marca);
        }
    }
    int escritas = 0;
    for (int i = 0; i < pag->Count() && linha < 12; ++i) {
        const std::string tPag = pag->Items(i)->Get_tPag();
        const std::string vPag = pag->Items(i)->Get_vPag();
        std::string rotulo;
        bool comValor = true;
        // Cash of "0.00" gets no label and is therefore skipped below.
        if (tPag == "01" && vPag != "0.00")
            rotulo = "DINHEIRO";
        else if (tPag == "02")
            rotulo = "CHEQUE";
        else if (tPag == "03")
            rotulo = "CART CRED";
        else if (tPag == "04")
            rotulo = "CART DEB";
        else if (tPag == "05" || (tPag == "21" && e.CreditoLojaPix21))
            rotulo = "CRED LOJA";
        else if (tPag == "10")
            rotulo = "VL ALIMEN";
        else if (tPag == "11")
            rotulo = "VL REFEIC";
        else if (tPag == "12")
            rotulo = "VL PRESEN";
        else if (tPag == "13")
            rotulo = "VL COMBUS";
        else if (tPag == "16")
            rotulo = "DEP BANCO";
        else if (tPag == "17" || tPag == "20")
            rotulo = "PIX";
        else if (tPag == "90") {
            // This code means no payment, so only the label is printed and the value slot stays
            // blank.
            rotulo = "SEM PAGTO";
            comValor = false;
        } else if (tPag == "99")
            rotulo = "OUTROS";
        else if ((tPag == "14" || tPag == "15") && excesso)
            rotulo = "A PRAZO";
        // Codes without a label take no slot. That includes 14 and 15 when everything fits,
        // because their instalments were written by the loop above.
        if (rotulo.empty()) continue;
        const std::string s = std::to_string(linha);
        p["indPag" + s] = rotulo;
        if (comValor) p["Valor" + s] = Valor0(vPag);
        ++linha;
        ++escritas;
    }
    // Keeps the block from being empty when neither instalments nor labelled payments were
    // written.
    if (blocos == 0 && escritas == 0) p["indPag0"] = "OUTROS";
}

// Returns the receipt text in two parts. Portrait puts everything in the first and leaves the
// second blank; landscape prints two lines and splits the text between them.
std::pair<std::string, std::string> TextoRecebemos(NFe::TXMLInfNFe& inf, const TEntradaDanfe& e) {
    const std::string emitente = inf.Get_emit()->Get_xNome();
    const std::string data = FormataData(inf.Get_ide()->Get_dhEmi());
    const std::string valor = Valor(inf.Get_total()->Get_ICMSTot()->Get_vNF());
    const std::string xNome = inf.Get_dest()->Get_xNome();
    const std::string destinatario = ComCodigo(e, xNome) ? e.CodCliente + " " + xNome + "." : xNome + ".";
    if (!e.DanfePaisagem)
        return {"RECEBEMOS DE " + emitente + " OS PRODUTOS " + "E/OU SERVIÇOS CONSTANTES NA NOTA FISCAL ELETRÔNICA AO "
                "LADO. " + "EMISSÃO: " + data + ", " + "VALOR TOTAL: " + valor + " " + "DESTINATÁRIO: " + destinatario,
                ""};
    std::string texto = "RECEBEMOS DE " + emitente + " OS PRODUTOS";
    std::string resto;
    bool cheio = false;
    // Each entry is moved as a unit, so the date, the value and the whole recipient name are not
    // broken across the two lines.
    for (const std::string& palavra :
         {std::string("E/OU"), std::string("SERVIÇOS"), std::string("CONSTANTES"), std::string("NA"),
          std::string("NOTA"), std::string("FISCAL"), std::string("ELETRÔNICA"), std::string("AO"),
          std::string("LADO."), std::string("EMISSÃO: "), data + ", ", std::string("VALOR TOTAL: "), valor + " ",
          std::string("DESTINATÁRIO: "), destinatario}) {
        // The 105 limit includes the joining space. Once one piece does not fit, the flag stays
        // set and all later pieces go to the second line, even short ones, which keeps the words
        // in order.
        if (!cheio && texto.size() + 1 + palavra.size() > 105) cheio = true;
        (cheio ? resto : texto) += " " + palavra;
    }
    return {texto, resto};
}

// Fills the named texts the layouts look up. It must run after CarregaItens, whose ST totals it
// needs for the contingency code.
void DefineParametros(NFe::TXMLInfNFe& inf, const TEntradaDanfe& e, TDadosDanfe& dados) {
    auto& p = dados.Parametros;
    NFe::TXMLIde* ide = inf.Get_ide();
    NFe::TXMLEmit* emitente = inf.Get_emit();
    NFe::TXMLDest* dest = inf.Get_dest();
    const std::string versao = dados.Versao;
    const auto recebemos = TextoRecebemos(inf, e);
    if (e.DanfePaisagem) p["TextoRecebemos2"] = recebemos.second;
    p["TpNF"] = ide->Get_tpNF();
    // Padding to nine digits makes both positions valid. The point at 6 goes in before the one at
    // 3 so that it does not shift: "1234" becomes "000001.234", then "000.001.234".
    std::string nNF = plat::PadLeft(ide->Get_nNF(), 9, '0');
    nNF.insert(6, ".");
    nNF.insert(3, ".");
    p["NroNfeRec"] = p["NroNfe"] = nNF;
    p["SerieNfeRec"] = p["SerieNfe"] = StrZero(ide->Get_serie(), 3);
    p["URLConsJixInf"] = e.URLConsJixInformatica;
    p["Emitente"] = emitente->Get_xNome();
    NFe::TXMLTEnderEmi* ee = emitente->Get_enderEmit();
    p["EndEmitente"] = "Endereço: " + ee->Get_xLgr() + " " + ee->Get_nro() + " " + ee->Get_xCpl() + CR + "Bairro: " +
                       ee->Get_xBairro() + CR + "Cidade: " + ee->Get_xMun() + " - UF: " + ee->Get_UF() + CR +
                       "Fone: " + G::FormataTelefone(ee->Get_fone()) + " - CEP: " + FormataCEP(ee->Get_CEP());
    p["TextoRecebemos"] = recebemos.first;
    // The Id starts with the three letters "NFe"; the 44 digits of the access key follow.
    const std::string chave = Copia(inf.Get_Id(), 3, 44);
    p["ChaveAcesso"] = G::FormataChaveAcesso(chave);
    p["CodBarra"] = chave;
    p["CNPJ"] = G::FormataCNPJ(emitente->Get_CNPJ());
    p["IE"] = emitente->Get_IE();
    p["IEST"] = emitente->Get_IEST();
    p["CAMPOLIVRE1"] = e.CampoLivre1;
    p["CAMPOLIVRE2"] = e.CampoLivre2;
    p["NatOp"] = ide->Get_natOp();
    std::string dataEmissao;
    // The date fields changed name between versions. dataEmissao is kept because its day is part
    // of the contingency code below.
    if (versao == "3.10" || versao == "4.00") {
        dataEmissao = ide->Get_dhEmi();
        p["dEmi"] = FormataData(dataEmissao);
        if (!ide->Get_dhSaiEnt().empty()) p["dSaiEnt"] = FormataData(ide->Get_dhSaiEnt());
    } else if (versao == "1.10" || versao == "2.00") {
        dataEmissao = ide->Get_dEmi();
        p["dEmi"] = FormataData(dataEmissao);
        if (!ide->Get_dSaiEnt().empty()) p["dSaiEnt"] = FormataData(ide->Get_dSaiEnt());
    }
    p["horaSaida"] = e.ImpHoraSaida ? e.HoraSaida : std::string();
    const std::string xNome = dest->Get_xNome();
    // Uses the same test as the receipt text but joins the code with a hyphen instead of a space.
    p["destxNome"] = ComCodigo(e, xNome) ? e.CodCliente + "-" + xNome : xNome;
    p["destCNPJ"] = !dest->Get_CNPJ().empty() ? G::FormataCNPJ(dest->Get_CNPJ()) : G::FormataCPF(dest->Get_CPF());
    NFe::TXMLTEndereco* ed = dest->Get_enderDest();
    p["destEnder"] = ed->Get_xLgr() + " " + ed->Get_nro() + " " + ed->Get_xCpl();
    p["destxBairro"] = ed->Get_xBairro();
    p["destCep"] = FormataCEP(ed->Get_CEP());
    p["destxMun"] = ed->Get_xMun();
    p["destFone"] = G::FormataTelefone(ed->Get_fone());
    p["destUF"] = ed->Get_UF();
    p["destIE"] = dest->Get_IE();
    p["destEmail"] = dest->Get_email();
    LinhasPagamento(inf, versao, e, p);

    NFe::TXMLTotal* total = inf.Get_total();
    NFe::TXMLICMSTot* t = total->Get_ICMSTot();
    p["vBC"] = Valor(t->Get_vBC());
    p["VICMS"] = Valor(t->Get_vICMS());
    p["VBCST"] = Valor(t->Get_vBCST());
    p["VST"] = Valor(t->Get_vST());
    p["VProd"] = Valor(t->Get_vProd());
    p["VFrete"] = Valor(t->Get_vFrete());
    p["VSeg"] = Valor(t->Get_vSeg());
    p["VDesc"] = Valor(t->Get_vDesc());
    p["VOutro"] = Valor(t->Get_vOutro());
    p["VIPI"] = Valor(t->Get_vIPI());
    p["VII"] = Valor(t->Get_vII());
    p["VNF"] = Valor(t->Get_vNF());
    NFe::TXMLISSQNtot* iss = total->Get_ISSQNtot();
    // Adds the amounts for goods and for services. An absent group counts as 0, so 10.00 and 2.50
    // give "12,50" and goods alone give their own amount.
    p["vPis"] = Valor(plat::FloatToStr(Numero(t->Get_vPIS()) + Numero(iss->Get_vPIS())));
    p["vCofins"] = Valor(plat::FloatToStr(Numero(t->Get_vCOFINS()) + Numero(iss->Get_vCOFINS())));

    NFe::TXMLTransp* tr = inf.Get_transp();
    NFe::TXMLTransporta* ta = tr->Get_transporta();
    p["transpXNome"] = ta->Get_xNome();
    p["transpCNPJ"] = !ta->Get_CNPJ().empty() ? G::FormataCNPJ(ta->Get_CNPJ()) : G::FormataCPF(ta->Get_CPF());
    p["transpXEnder"] = ta->Get_xEnder();
    p["transpXMnun"] = ta->Get_xMun();
    p["transpUF"] = ta->Get_UF();
    p["transpIE"] = ta->Get_IE();
    const std::string mod = tr->Get_modFrete();
    // Any other code, a blank one included, prints as "9 - Sem Frete".
    p["modFrete"] = mod == "0"   ? "0 - Remetente"
                    : mod == "1" ? "1 - Destinatário"
                    : mod == "2" ? "2 - Terceiros"
                    : mod == "3" ? "3 - Remetente"
                    : mod == "4" ? "4 - Destinatário"
                                 : "9 - Sem Frete";
    NFe::TXMLTVeiculo* veic = tr->Get_veicTransp();
    p["veicPlaca"] = veic->Get_placa();
    p["veicUF"] = veic->Get_UF();
    p["veicRNTC"] = veic->Get_RNTC();
    // Only the first volume group is printed. The other branch sets the same names, so a note
    // without volumes shows zeros instead of blanks for the quantity and the weights.
    if (tr->Get_vol()->Count() > 0) {
        NFe::TXMLVol* v = tr->Get_vol()->Items(0);
        p["qvol"] = v->Get_qVol();
        p["especie"] = v->Get_esp();
        p["marca"] = v->Get_marca();
        p["nvol"] = v->Get_nVol();
        p["pesol"] = FormataValor(v->Get_pesoL(), 3, true);
        p["pesob"] = FormataValor(v->Get_pesoB(), 3, true);
    } else {
        p["qvol"] = "0";
        p["especie"] = p["marca"] = p["nvol"] = "";
        p["pesol"] = p["pesob"] = "0,00";
    }
    p["issqnIM"] = emitente->Get_IM();
    // Both the service value and the tax must be present; otherwise these names are not set and
    // read as blank.
    if (!iss->Get_vServ().empty() && !iss->Get_vISS().empty()) {
        p["issqntotserv"] = Valor0(iss->Get_vServ());
        p["issqnvbc"] = Valor0(iss->Get_vBC());
        p["issqnvissqn"] = Valor0(iss->Get_vISS());
    }
    NFe::TXMLRetTrib* ret = total->Get_retTrib();
    p["VlrRetPis"] = Valor0(ret->Get_vRetPIS());
    p["VlrRetCofins"] = Valor0(ret->Get_vRetCOFINS());
    p["VlrRetCsll"] = Valor0(ret->Get_vRetCSLL());
    p["VlrRetIrrf"] = Valor0(ret->Get_vIRRF());
    p["VlrRetInss"] = Valor0(ret->Get_vRetPrev());
    p["VlrRetIss"] = Valor0(iss->Get_vISSRet());

    NFe::TXMLInfAdic* adic = inf.Get_infAdic();
    const std::string infCpl = adic->Get_infCpl();
    std::string infAdic = infCpl;
    // The literal is a space, one backslash and a space. These three characters become one CR, and
    // the search goes on right after it.
    if (e.QuebraLinhaDadosAdicionais)
        for (std::size_t q = infAdic.find(" \\ "); q != std::string::npos; q = infAdic.find(" \\ ", q + 1))
            infAdic.replace(q, 3, std::string(1, CR));
    NFe::TXMLTEnderEmi* ue = emitente->Get_enderEmit();
    const std::string ieDest = dest->Get_IE();
    // The notice applies only when everything holds: emission type 7, normal purpose, an operation
    // inside the state, an issuer in MS, and a recipient identified by CPF without a state
    // registration.
    if (ide->Get_tpEmis() == "7" && (dest->Get_indIEDest() == "9" || dest->Get_indIEDest() == "2") &&
        (ieDest.empty() || ieDest == "ISENTO") && ide->Get_finNFe() == "1" && ide->Get_idDest() == "1" &&
        plat::Trim(ue->Get_UF()) == "MS" && !plat::Trim(dest->Get_CPF()).empty())
        infAdic += "Nota autorizada em Contingência SVC não possui números da Nota MS Premiada.";
    p["infAdic"] = infCpl.empty() ? std::string() : infAdic;
    std::string fisco = adic->Get_infAdFisco();
    if (e.CodMensagemSefaz == "200" && !plat::Trim(e.MensagemSefaz).empty()) fisco += plat::Trim(e.MensagemSefaz);
    p["infAdFisco"] = fisco;
    p["SemValorFiscal"] = ide->Get_tpAmb();
    // Blanked here because only some emission types fill them below; with a type not listed both
    // remain empty.
    p["ChaveConting"] = p["CodBarraConting"] = "";
    p["Canc"] = e.Cancelada ? "S" : "N";
    p["QtdAdc"] = e.QuantidadeAdicional ? "S" : "N";

    const std::string tpEmis = ide->Get_tpEmis();
    auto protocolo = [](const std::string& numero, const std::string& dataHora) {
        return numero + "  " + dataHora;
    };
    // These types carry the ordinary protocol, shown in the same field that the other types use
    // for their contingency data.
    if (tpEmis == "1" || tpEmis == "3" || tpEmis == "6" || tpEmis == "7") {
        p["Contingencia"] = p["ContingenciaDPEC"] = "N";
        p["ChaveConting"] = protocolo(e.Protocolo, e.DataHoraProtocolo);
    } else if (tpEmis == "4") {
        // This type shows the contingency protocol and its time in place of the ordinary ones.
        p["Contingencia"] = p["ContingenciaDPEC"] = "S";
        p["ChaveConting"] = protocolo(e.ProtocoloConting, e.DataHoraConting);
    } else if (tpEmis == "2") {
        p["Contingencia"] = "S";
        p["ContingenciaDPEC"] = "N";
        const std::string documento = !dest->Get_CNPJ().empty() ? dest->Get_CNPJ() : dest->Get_CPF();
        std::string vNF = t->Get_vNF();
        // Removing the point turns the amount into cents: "1234.56" becomes "123456", then
        // "00000000123456" after padding.
        vNF.erase(std::remove(vNF.begin(), vNF.end(), '.'), vNF.end());
        // Joins fixed-width pieces: state code 2, emission type 1, document 14, value 14, two
        // flags from the ST totals, and the day of issue 2, which makes 35 digits. Changing a
        // width would shift everything after it.
        std::string codigo = std::to_string(G::RetornaCodigoUF(ed->Get_UF())) + tpEmis + StrZero(documento, 14) +
                             StrZero(vNF, 14) + (dados.TotalBCST > 0 ? "1" : "2") +
                             (dados.TotalICMSST > 0 ? "1" : "2") + Copia(dataEmissao, 8, 2);
        // The check digit is computed over the whole code so far, so it has to be added last; it
        // brings the length to 36.
        codigo += G::GerarDigitoVerificador(codigo);
        p["CodBarraConting"] = codigo;
        p["ChaveConting"] = G::FormataChaveContingencia(codigo);
    }
}

void PreparaDanfe(NFe::TXMLTNFe& nfe, const TEntradaDanfe& e, TDadosDanfe& dados) {
    // Rows, parameters and totals are reset first, since the loader reuses one TDadosDanfe and
    // CarregaItens adds to the totals.
    CriaCamposDet(dados.cdsDet);
    dados.Parametros.clear();
    dados.TotalBCST = dados.TotalICMSST = 0;
    NFe::TXMLInfNFe* inf = nfe.Get_infNFe();
    dados.Versao = inf->Get_versao();
    // Counted before the layout is chosen, because the number of payment lines decides between its
    // variants.
    const int linhasPagamento =
        ContaLinhasPagamento(inf->Get_pag()->Get_detPag()->Count(), inf->Get_cobr()->Get_dup()->Count());
    NFe::TXMLIde* ide = inf->Get_ide();
    dados.Layout = EscolheLayout(e.DanfePaisagem, e.DescontoItem, e.TotalItemPaisagemDesc, e.ImpReferencia,
                                 ide->Get_tpAmb(), ide->Get_tpEmis(), linhasPagamento);
    // Needs the layout just chosen, whose type sets the width at which descriptions are broken.
    CarregaItens(*inf, e, dados);
    // Layout.Nome keeps the plain name; NomeLayout is the one that may get "Ref" and is reported
    // by UltimoLayout.
    dados.NomeLayout = dados.Layout.Nome;
    // The landscape layout with the item's net total has no "Ref" variant: it stays itself.
    if (((e.ImpReferencia && e.ConcatenarProdutoGrade0) || e.Ref) && dados.Layout.Nome != "DanfePaisagemTotalDesc")
        dados.NomeLayout += "Ref";
    auto& p = dados.Parametros;
    // The first page's capacity after the corrections, not the number of products in the note.
    p["QtdProd"] = std::to_string(dados.Layout.LinhasPrimeiraPagina);
    p["ImpCstComoCsosn"] = e.ImpCstComoCsosn ? "S" : "N";
    // Blank rows continue the numbering of the item rows.
    int seq = dados.LinhasItens + 1;
    // With 19 rows on the first page and 15 item rows, 4 blank ones are added; a page that is
    // exactly full gets none.
    const int brancos = LinhasEmBranco(dados.LinhasItens, dados.Layout.LinhasPrimeiraPagina,
                                       dados.Layout.LinhasDemaisPaginas);
    for (int i = 0; i < brancos; ++i, ++seq) {
        dados.cdsDet.Append();
        dados.cdsDet.FieldByName("Seq").AsInteger(seq);
        dados.cdsDet.Post();
    }
    p["LinhaFinal"] = "S";
    // Comes last because it reads the version and the ST totals set above.
    DefineParametros(*inf, e, dados);
}

} // namespace danfe

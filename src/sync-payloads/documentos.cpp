// The CF-e SAT and fiscal-printer coupon upload documents.
#include "core/funcoes.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/montagem.h"
#include "sync-payloads/textos.h"
#include "pos-model/filial.h"

using montagem::C;
using montagem::Numero;
using plat::db::Query;
using textospayload::PontoDecimal;
using textospayload::PontoFixo;
using textospayload::PontoGeral;
using textospayload::TextoFixo;
using textospayload::TextoGeral;

namespace {

// A tax text of the item row that must be a number; an empty one fails the document.
double Valor(const std::string& texto) { return plat::StrToFloat(plat::Trim(texto)); }

// Keeps the last three characters, so 0102 becomes 102; a text of three characters or fewer comes
// back whole. Without the size test, size() - 3 would wrap round for a shorter text and substr
// would throw.
std::string UltimosTres(const std::string& s) { return s.size() > 3 ? s.substr(s.size() - 3) : s; }

} // namespace

// Fills t from one CFESATI row, chosen by company, internal coupon number, item, product and
// grade. The figures stay text, and the caller parses those it needs as numbers.
void TAuxiliarSincronizacao::RetornaImpostosItemSAT(const std::string& codEmpresa, const std::string& numCupomInterno,
                                                    const std::string& item, const std::string& codGrade,
                                                    const std::string& codProd, TImpostosItemSAT& t) {
    try {
        Query q(conexao_);
        q.SetSQL("SELECT DISTINCT CFESATI.VLRBASEPIS, CFESATI.VLRPIS, CFESATI.VLRBASECOFINS, CFESATI.VLRCOFINS, "
                 "CFESATI.VLRBASEICMS, CFESATI.TOTALITEM, CFESATI.VLRICMS, CFESATI.CFOP, CFESATI.VLRAPROXTRIBFEDERAL, "
                 "CFESATI.VLRAPROXTRIBESTADUAL, CFESATI.VLRAPROXTRIBMUNICIPAL FROM CFESATI "
                 "WHERE CFESATI.CODEMPRESA = :PCODEMPRESA AND CFESATI.NUMCUPOMINTERNO = :PNUMCUPOMINTERNO "
                 "AND CFESATI.ITEM = :PITEM AND CFESATI.CODPROD = :PCODPROD AND CFESATI.CODGRADE = :PCODGRADE");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMCUPOMINTERNO").AsString(numCupomInterno);
        q.ParamByName("PITEM").AsString(item);
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PCODGRADE").AsString(codGrade);
        q.Open();
        // No row is not an error here: t keeps what it held on entry, so the caller should pass a
        // new object for each item.
        if (q.Eof()) return;
        t.BasePis = C(q, "VLRBASEPIS");
        t.Pis = C(q, "VLRPIS");
        t.BaseCofins = C(q, "VLRBASECOFINS");
        t.Cofins = C(q, "VLRCOFINS");
        t.BaseIcms = C(q, "VLRBASEICMS");
        t.TotalItem = C(q, "TOTALITEM");
        t.Icms = C(q, "VLRICMS");
        t.Cfop = C(q, "CFOP");
        t.AproxFederal = C(q, "VLRAPROXTRIBFEDERAL");
        t.AproxEstadual = C(q, "VLRAPROXTRIBESTADUAL");
        t.AproxMunicipal = C(q, "VLRAPROXTRIBMUNICIPAL");
    } catch (const std::exception& e) {
        // Puts a readable heading before the cause, whose text follows on the next line; the
        // caller sees a plat::Exception whatever was thrown inside.
        throw plat::Exception(std::string("Não foi possível carregar os itens do SAT.") + "\r\n" + e.what());
    }
}

// Returns an open query on the printer registered for this company and machine number. It can be
// at Eof, so it has to be tested before a column is read, as MontaCupomECF does once for its
// reads.
TAuxiliarSincronizacao::PQuery TAuxiliarSincronizacao::RetornaPdvFisc(const std::string& maquina,
                                                                      const std::string& codEmpresa) {
    PQuery q = CriaDataSet();
    q->SetSQL("SELECT PDV.* FROM PDVFISC PDV WHERE PDV.CODEMPRESA = :PCodEmpresa AND PDV.NUMEROMAQUINA = :PMaquina");
    q->ParamByName("PCodEmpresa").AsString(codEmpresa);
    q->ParamByName("PMaquina").AsString(maquina);
    q->Open();
    return q;
}

// The item number is not part of the filter: for a product sold with the same grade as items 2 and
// 5 of one coupon, both calls give the totaliser of item 2, the first in item order. Empty text
// means no row or an empty column, and MontaCupomECF then falls back to CodigoTributacaoItem.
std::string TAuxiliarSincronizacao::RetornaTotalizadorIcmsItem(const std::string& pdv, const std::string& cupom,
                                                               const classProduto::TProduto& produto,
                                                               const std::string& codEmpresa) {
    Query q(conexao_);
    q.SetSQL("SELECT VENDPDV.TOTALIZADORICMS FROM VENDPDV WHERE VENDPDV.CODEMPRESA = :CODEMPRESA "
             "AND VENDPDV.PDV = :PPDV AND VENDPDV.CUPOM = :PCUPOM AND VENDPDV.CODPROD = :PCODPROD "
             "AND VENDPDV.CODGRADE = :PCODGRADE ORDER BY VENDPDV.ITEM");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PPDV").AsString(pdv);
    q.ParamByName("PCUPOM").AsString(cupom);
    q.ParamByName("PCODPROD").AsString(produto.CodProd);
    q.ParamByName("PCODGRADE").AsString(produto.GetCodGrade());
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("TOTALIZADORICMS").AsString();
}

// Rounds an amount text to two decimals. When parsing or rounding throws, the original text goes
// through PontoDecimal unrounded, so one unreadable amount does not stop the coupon; an exception
// from PontoDecimal itself would still leave the method.
std::string TAuxiliarSincronizacao::Arredonda2(const std::string& texto) {
    try {
        return PontoGeral(CriaFuncoesMirvano().Arredonda(2, Numero(texto)));
    } catch (const std::exception&) {
        return PontoDecimal(texto);
    }
}

// Builds the document of one SAT sale block by block, and since element order follows the first
// touch, moving a block moves its elements. Totals come from the row linha stands on, item taxes
// from CFESATI through RetornaImpostosItemSAT. Nothing is caught here, so an exception in one item
// means that no document is returned.
std::shared_ptr<cupom::TXMLCupomType> TAuxiliarSincronizacao::MontaCFe(Query& linha, const TFilial* filial) {
    TFuncoesMirvano& f = CriaFuncoesMirvano();
    const std::string codEmpresa = C(linha, "CODEMPRESA");
    auto doc = cupom::Newcupom();

    // Header.
    doc->Set_codDav(C(linha, "CODPEDIDOIMPORTADO"));
    doc->Set_filialEcf(codEmpresa);
    doc->Set_cancelado(C(linha, "CANCELADO"));
    doc->Set_finalizado("S");
    const std::string dataHora = C(linha, "DT_EMISSAO") + " " + C(linha, "HORAEMISSAO");
    doc->Set_dataHoraCupom(dataHora);
    // The till number from the parameters is filled up to four characters, so 7 goes out as 0007.
    doc->Set_pdv(f.ZerosEsquerda(params_.Pdv, 4));
    doc->Set_filial(filial ? filial->CodFilialJava : std::string());
    montagem::EscreveTotalizadores(*doc, impressora_.totalizadores);
    montagem::EscreveCliente(*doc, conexao_, C(linha, "CODCLIENTE"), dataHora, C(linha, "TROCA"));

    // Totals.
    doc->Set_totalVenda(PontoDecimal(C(linha, "TOTALCUPOM")));
    doc->Set_vlrAcrescimo(PontoDecimal(C(linha, "VLRACRESCIMO")));
    doc->Set_vlrCartao(PontoDecimal(C(linha, "VLRCARTAO")));
    doc->Set_vlrCheque(PontoDecimal(C(linha, "VLRCHEQUE")));
    doc->Set_vlrChequePre(PontoDecimal(C(linha, "VLRCHPREDATADO")));
    doc->Set_vlrConvenio(PontoDecimal(C(linha, "VLRCONVENIO")));
    doc->Set_vlrDesconto(PontoDecimal(C(linha, "VLRDESCONTO")));
    doc->Set_vlrDinheiro(PontoDecimal(C(linha, "VLRDINHEIRO")));
    // This row names the finance column VLRFINANC, while the printer coupon's row has
    // VLRFINANCEIRA for the same element, so the two blocks of totals cannot be exchanged.
    doc->Set_vlrFinanceira(PontoDecimal(C(linha, "VLRFINANC")));
    doc->Set_vlrFinanLiq(PontoDecimal(C(linha, "VLRFINLIQ")));
    doc->Set_vlrReceber(PontoDecimal(C(linha, "VLRRECEBER")));
    doc->Set_vlrTicket(PontoDecimal(C(linha, "VLRTICKET")));
    doc->Set_vlrTroco(PontoDecimal(C(linha, "VLRTROCO")));
    doc->Set_obs(C(linha, "OBSERVACAO"));

    // People.
    montagem::EscrevePessoas(*doc, conexao_, C(linha, "CODVENDEDOR"), codEmpresa, C(linha, "TIPOPEDIDO"),
                             C(linha, "CODPEDIDO"), C(linha, "CODIGOOPERADOR"));

    // CF-e identification.
    doc->Set_chaveAcesso(C(linha, "CHAVEACESSO"));
    doc->Set_numeroCupomSat(C(linha, "NUMCUPOMSAT"));
    doc->Set_qrcode(C(linha, "QRCODE"));
    doc->Set_motivoCancelamento(C(linha, "MOTIVOCANC"));
    // A date of value 0 is written as empty text, so a sale that was not cancelled carries no zero
    // date; the element is set in both cases.
    doc->Set_dataCancelamento(linha.FieldByName("DT_CANCELAMENTO").AsDateTime().value == 0
                                  ? std::string()
                                  : C(linha, "DT_CANCELAMENTO"));
    doc->Set_status(C(linha, "STATUS"));
    doc->Set_xmlCFe(C(linha, "CFEXML"));
    doc->Set_xmlCancelamentoCFe(C(linha, "CANCELAMENTOXML"));
    doc->Set_numeroSerie(C(linha, "NUMEROSERIE"));
    doc->Set_codigoAtivacao(C(linha, "CODATIVACAO"));
    doc->Set_fabricante(C(linha, "FABRICANTE"));

    // Tax totals.
    doc->Set_totalBaseICMS(PontoDecimal(C(linha, "VLRBASEICMS")));
    doc->Set_totalICMS(PontoDecimal(C(linha, "TOTALICMS")));
    doc->Set_valorIsentaICMS(PontoDecimal(C(linha, "VLRISENTAICMS")));
    doc->Set_valorOutrasICMS(PontoDecimal(C(linha, "VLROUTRASICMS")));
    doc->Set_totalBaseISS(PontoDecimal(C(linha, "VLRBASEISS")));
    doc->Set_totalISS(PontoDecimal(C(linha, "TOTALISS")));
    doc->Set_totalRetidoISS(PontoDecimal(C(linha, "VALORISSRETIDO")));
    doc->Set_totalBasePIS(PontoDecimal(C(linha, "VLRBASEPIS")));
    doc->Set_totalPIS(PontoDecimal(C(linha, "TOTALPIS")));
    doc->Set_totalRetidoPIS(PontoDecimal(C(linha, "TOTALRETIDOPIS")));
    doc->Set_totalBaseCOFINS(PontoDecimal(C(linha, "VLRBASECOFINS")));
    doc->Set_totalCOFINS(PontoDecimal(C(linha, "TOTALCOFINS")));
    doc->Set_totalRetidoCOFINS(PontoDecimal(C(linha, "TOTALRETIDOCOFINS")));
    doc->Set_valorOutrasDespesas(PontoDecimal(C(linha, "OUTRASDESPESAS")));
    doc->Set_valorAproxTributoFederal(PontoDecimal(C(linha, "VLRAPROXTRIBFEDERAL")));
    doc->Set_valorAproxTributoEstadual(PontoDecimal(C(linha, "VLRAPROXTRIBESTADUAL")));
    doc->Set_valorAproxTributoMunicipal(PontoDecimal(C(linha, "VLRAPROXTRIBMUNICIPAL")));

    // Payments.
    AdicionaPagamentos(TTipoDocumentoPagamento::CFeSat, linha, *doc, filial);

    // Items: the list maps to the SAT item numbers by position.
    const std::string numCupomInterno = C(linha, "NUMCUPOMINTERNO");
    std::unique_ptr<TColProdutos> itens = RetornaItensCFe(codEmpresa, numCupomInterno, C(linha, "CANCELADO") == "S");
    // Loaded once before the loop. p.Item counts from 1 and the vector from 0, so item 1 uses
    // numeros[0]; that entry, and not p.Item itself, is the number CFESATI is searched by.
    const std::vector<std::string> numeros = RetornaNumerosItensCFe(codEmpresa, numCupomInterno);
    for (int i = 0; itens && i < itens->Count(); ++i) {
        const classProduto::TProduto& p = *itens->GetItem(i);
        const bool servico = p.TipoProd == "S";
        cupom::TXMLItemJavaType* item = doc->Get_itens()->Add();
        item->Set_codProd(p.CodProd);
        item->Set_vlrUnit(PontoGeral(p.PrecoUnit));
        // A unit price written as 0 goes out as one cent. p.PrecoUnit stays as it is, so the item
        // total at the end is still worked out from the product's price.
        if (item->Get_vlrUnit() == "0") item->Set_vlrUnit("0.01");
        // Guards the vector access below. With three numbers, p.Item 4 reports index 3 and p.Item
        // 0 reports index -1; either one ends the whole document.
        if (p.Item < 1 || p.Item > static_cast<int>(numeros.size()))
            throw plat::EListError("List index out of bounds (" + std::to_string(p.Item - 1) + ")");
        // Declared inside the loop so that each item starts with a new object; with a shared one,
        // an item without a CFESATI row would show the taxes of the item before it.
        TImpostosItemSAT t;
        RetornaImpostosItemSAT(codEmpresa, numCupomInterno, numeros[static_cast<std::size_t>(p.Item - 1)],
                               p.GetCodGrade(), p.CodProd, t);
        item->Set_vlrDesc(PontoGeral(p.DescontoVlr));
        item->Set_vlrAcre(PontoGeral(p.AcrescimoVlr));
        item->Set_baseISS(servico ? TextoGeral(p.BaseIcms) : "0");
        item->Set_aliqISS(servico ? TextoGeral(p.Aliquota) : "0");
        // The tax amount of the SAT row decides whether the item carries ICMS. With VLRICMS 18 and
        // VLRBASEICMS 100, valorICMS and baseValorICMS come from that row, while baseICMS and the
        // rate come from the product. The base text is parsed only in this branch, so an empty
        // base matters only when the tax is above 0.
        if (Valor(t.Icms) > 0) {
            item->Set_baseICMS(servico ? "0" : TextoGeral(p.BaseIcms));
            item->Set_baseValorICMS(PontoFixo(Valor(t.BaseIcms)));
            item->Set_valorICMS(PontoFixo(Valor(t.Icms)));
            item->Set_aliqICMSECF(servico ? "0" : PontoFixo(p.Aliquota));
            // Read back from the field just set, so both rates are the same text.
            item->Set_aliqICMS(item->Get_aliqICMSECF());
        } else {
            // The setters run in the same order as in the branch above, which keeps the element
            // order equal for items with and without ICMS.
            for (auto set : {&cupom::TXMLItemJavaType::Set_baseICMS, &cupom::TXMLItemJavaType::Set_baseValorICMS,
                             &cupom::TXMLItemJavaType::Set_valorICMS, &cupom::TXMLItemJavaType::Set_aliqICMSECF,
                             &cupom::TXMLItemJavaType::Set_aliqICMS})
                (item->*set)("0");
        }
        item->Set_situacaoTrib(SituacaoTributaria(p));
        item->Set_tipoProd(CodigoTributacaoItem(p));
        item->Set_cfop(t.Cfop);
        item->Set_cst(p.CodTribut00);
        item->Set_csosn(UltimosTres(p.CstCsosn));
        item->Set_cstPIS(servico ? std::string("0") : PontoGeral(p.PisCst));
        // PIS depends on its own amount and not on ICMS. For goods with VLRBASEPIS 200, VLRPIS
        // 3.30 and a product rate of 1.65, the item gets base 200, percentage 100, rate 1.65 and
        // value 3.30; with VLRPIS 0 all four are 0.
        if (Valor(t.Pis) > 0) {
            item->Set_valorBasePIS(PontoFixo(Valor(t.BasePis)));
            item->Set_basePercPIS("100");
            item->Set_aliquotaPIS(servico ? std::string("0") : PontoGeral(p.AliqPis));
            item->Set_valorPIS(PontoFixo(Valor(t.Pis)));
        } else {
            item->Set_valorBasePIS("0");
            item->Set_basePercPIS("0");
            item->Set_aliquotaPIS("0");
            item->Set_valorPIS("0");
        }
        item->Set_cstCOFINS(PontoGeral(p.CofinsCst));
        // The same choice made with VLRCOFINS, tested apart from PIS, so an item can have one of
        // the two contributions without the other.
        if (Valor(t.Cofins) > 0) {
            item->Set_valorBaseCOFINS(PontoFixo(Valor(t.BaseCofins)));
            item->Set_basePercCOFINS("100");
            item->Set_aliquotaCOFINS(PontoGeral(p.AliqCofins));
            item->Set_valorCOFINS(PontoFixo(Valor(t.Cofins)));
        } else {
            item->Set_valorBaseCOFINS("0");
            item->Set_basePercCOFINS("0");
            item->Set_aliquotaCOFINS("0");
            item->Set_valorCOFINS("0");
        }
        item->Set_qtde(PontoGeral(p.Quantidade));
        item->Set_unVenda(p.UnidadeSaida);
        // The grade block needs both the parameter set to S and a product with a grade type above
        // 0; otherwise relacionamentoGrade is not touched.
        if (params_.ControleGrade == "S" && p.TipoGrade > 0) {
            PQuery g = RetornaGradeWeb(p.CodProd, p.GetCodGrade());
            const bool temLinha = !g->Eof();
            cupom::TXMLRelacionamentoGradeType* rel = item->Get_relacionamentoGrade();
            // Without a row, or with an id that is not a number, the id becomes -999. Each column
            // read from g is guarded by temLinha because the query may be at Eof; price and
            // reference come from the product and need no guard.
            rel->Set_idRelacionamentoGrade(
                plat::StrToIntDef(plat::Trim(temLinha ? C(*g, "Cod_Grade_Java") : std::string()), -999));
            rel->Set_ativo(temLinha && plat::Trim(C(*g, "Ativa")) == "S" ? "True" : "False");
            rel->Set_preco(PontoGeral(p.PrecoUnit));
            rel->Set_referencia(p.Referencia);
            rel->Set_descricao(temLinha ? C(*g, "Descricao") : std::string());
            rel->Set_descricaoCompleta(temLinha ? C(*g, "DescGradeCompleta") : std::string());
        }
        // Products without a serial list leave numSerie untouched, unlike in the returns, where it
        // is fetched for each item.
        if (p.Seriais) {
            cupom::TXMLSerieType* series = item->Get_numSerie()->Get_serie();
            for (int s = 0; s < p.Seriais->Count(); ++s) series->Add(p.Seriais->GetItem(s)->GetNumero());
        }
        item->Set_valorAproxTributoFederal(PontoDecimal(t.AproxFederal));
        item->Set_valorAproxTributoEstadual(PontoDecimal(t.AproxEstadual));
        item->Set_valorAproxTributoMunicipal(PontoDecimal(t.AproxMunicipal));
        item->Set_totalItemRateado(PontoGeral(p.TotalRateado));
        // Worked out from quantity and price and not taken from the product: 3 x 10.00 - 2.50 +
        // 1.00 gives 28.50. Rounding comes last, so fractions of a cent from a weighed quantity
        // still count in the sum.
        item->Set_vlrTotalImpressora(
            PontoGeral(f.Arredonda(2, p.Quantidade * p.PrecoUnit - p.DescontoVlr + p.AcrescimoVlr)));
    }

    // Prospect customer.
    const std::string prospeccao = C(linha, "CLIENTEPROSPECCAOWEB");
    // The prospect's code and key go out together or not at all; the key is looked up by the code.
    if (!prospeccao.empty()) {
        doc->Set_codigoClienteProspeccao(prospeccao);
        doc->Set_chaveClienteProspeccao(RetornaChaveClienteProspeccao(prospeccao));
    }
    return doc;
}

// Builds the document of one printer coupon from three sources: the sale row, the PDVFISC record
// and this object. numeroMaquina_ picks the record, while numeroSerie_ and grandeTotal_ go
// straight into the document, so all three must be set before the call. Unlike MontaCFe it has no
// block of tax totals and reads no CFESATI row for its items.
std::shared_ptr<cupom::TXMLCupomType> TAuxiliarSincronizacao::MontaCupomECF(Query& linha, const TFilial* filial) {
    const std::string codEmpresa = C(linha, "CodEmpresa");
    PQuery impressora = RetornaPdvFisc(numeroMaquina_, codEmpresa);
    const bool temImpressora = !impressora->Eof();
    // Reads a printer column, or gives empty text when no PDVFISC row was found, so each read
    // below is guarded in one place. It captures by reference and must not outlive this call.
    auto I = [&](const char* nome) { return temImpressora ? C(*impressora, nome) : std::string(); };
    auto doc = cupom::Newcupom();

    doc->Set_codDav(C(linha, "CODDAV"));
    doc->Set_coo(C(linha, "Cupom"));
    doc->Set_ccf(C(linha, "Ccf"));
    doc->Set_md5(params_.MD5);
    const std::string dataHora = C(linha, "DT_MOVIMENTO") + " " + C(linha, "HORA");
    doc->Set_dataHoraCupom(dataHora);
    doc->Set_filialEcf(codEmpresa);
    // Needed further down: characters 3 and 4 joined with the COO give the order key, so till 0012
    // and COO 004567 give 12004567. The item query also takes both values from the document, so
    // coo and pdv must be set before those steps.
    doc->Set_pdv(C(linha, "Pdv"));
    doc->Set_cancelado(C(linha, "CANCELADO"));
    // Any FLAG other than S, empty text included, is written as N.
    doc->Set_finalizado(C(linha, "FLAG") == "S" ? "S" : "N");
    doc->Set_mfAdicional(I("MFADICIONAL"));
    doc->Set_tipoECF(I("TIPOECF"));
    doc->Set_marcaECF(I("MARCA"));
    doc->Set_modeloECF(I("MODELO"));
    doc->Set_portaECF(params_.Porta);
    doc->Set_versaoSB(I("VERSAOSB"));
    const std::string instalacao = I("DATAINSTALACAOSB");
    doc->Set_dataHoraInstalacaoSB(instalacao);
    const std::string horaInstalacao = I("HORAINSTALACAOSB");
    // Replaces the bare date set above. When no time is recorded, 00:00:00 follows the date, so a
    // recorded installation date goes out with a time part in either case.
    doc->Set_dataHoraInstalacaoSB(horaInstalacao.empty() ? instalacao + " 00:00:00" : instalacao + " " + horaInstalacao);
    doc->Set_numeroMaquina(I("NUMEROMAQUINA"));
    doc->Set_numeroOrdem(I("NUMEROORDEMECF"));
    doc->Set_codigoNacional(I("CODIGONACIONAL"));
    doc->Set_filial(filial ? filial->CodFilialJava : std::string());
    doc->Set_serialImpressoraEncriptado(numeroSerie_);
    doc->Set_grandeTotal(grandeTotal_);
    montagem::EscreveTotalizadores(*doc, impressora_.totalizadores);
    montagem::EscreveCliente(*doc, conexao_, C(linha, "CODCLIENTE"), dataHora, C(linha, "TROCA"));

    // The totals of a printer coupon are rounded to two decimals through Arredonda2, while those
    // of the SAT document only pass through PontoDecimal.
    doc->Set_totalVenda(Arredonda2(C(linha, "TOTALVENDA")));
    doc->Set_vlrAcrescimo(Arredonda2(C(linha, "VLRACRESCIMO")));
    doc->Set_vlrCartao(Arredonda2(C(linha, "VLRCARTAO")));
    doc->Set_vlrCheque(Arredonda2(C(linha, "VLRCHEQUE")));
    doc->Set_vlrChequePre(Arredonda2(C(linha, "VLRCHPREDATADO")));
    doc->Set_vlrConvenio(Arredonda2(C(linha, "VLRCONVENIO")));
    doc->Set_vlrCredito(Arredonda2(C(linha, "VLRCREDITO")));
    doc->Set_vlrDesconto(Arredonda2(C(linha, "VLRDESCONTO")));
    doc->Set_vlrDinheiro(Arredonda2(C(linha, "VLRDINHEIRO")));
    doc->Set_vlrFinanceira(Arredonda2(C(linha, "VLRFINANCEIRA")));
    doc->Set_vlrFinanLiq(Arredonda2(C(linha, "VLRFINLIQ")));
    doc->Set_vlrReceber(Arredonda2(C(linha, "VLRRECEBER")));
    doc->Set_vlrTicket(Arredonda2(C(linha, "VLRTICKET")));
    doc->Set_vlrTroco(Arredonda2(C(linha, "VLRTROCO")));
    doc->Set_obs(C(linha, "OBSERVACAO"));

    // The order of a fiscal-printer sale is keyed by the till's characters 3 and 4 and the COO.
    montagem::EscrevePessoas(*doc, conexao_, C(linha, "CODVENDEDOR"), codEmpresa, "56",
                             plat::Copy(doc->Get_pdv(), 3, 2) + doc->Get_coo(), C(linha, "CODIGOOPERADOR"));

    // The first argument tells the shared payment code which kind of row it is given. The call
    // stands before the items, so the payment elements come first.
    AdicionaPagamentos(TTipoDocumentoPagamento::ImpressoraFiscal, linha, *doc, filial);

    std::unique_ptr<TColProdutos> itens = RetornaItensCupomECF(codEmpresa, doc->Get_pdv(), doc->Get_coo());
    for (int i = 0; itens && i < itens->Count(); ++i) {
        const classProduto::TProduto& p = *itens->GetItem(i);
        const bool servico = p.TipoProd == "S";
        cupom::TXMLItemJavaType* item = doc->Get_itens()->Add();
        item->Set_codProd(p.CodProd);
        item->Set_vlrUnit(PontoGeral(p.PrecoUnit));
        item->Set_totalItemRateado(PontoGeral(p.TotalRateado));
        // The item total is the one stored in the product for the printer; it is not worked out
        // again from quantity and price as in MontaCFe.
        item->Set_vlrTotalImpressora(PontoGeral(p.TotalItemImpressora));
        if (item->Get_vlrUnit() == "0") item->Set_vlrUnit("0.01");
        item->Set_vlrDesc(PontoGeral(p.DescontoVlr));
        item->Set_vlrAcre(PontoGeral(p.AcrescimoVlr));
        item->Set_baseISS(servico ? PontoGeral(p.BaseIcms) : "0");
        item->Set_aliqISS(servico ? PontoGeral(p.Aliquota) : "0");
        item->Set_baseICMS(servico ? "0" : PontoGeral(p.BaseIcms));
        item->Set_aliqICMSECF(servico ? "0" : PontoGeral(p.Aliquota));
        item->Set_situacaoTrib(SituacaoTributariaTotalizador(p.GetCodAliquota()));
        const std::string totalizador = RetornaTotalizadorIcmsItem(C(linha, "Pdv"), C(linha, "Cupom"), p, codEmpresa);
        // The totaliser recorded with the sale has priority; the classification of the product
        // counts only when that text is empty.
        item->Set_tipoProd(totalizador.empty() ? CodigoTributacaoItem(p) : totalizador);
        item->Set_qtde(PontoGeral(p.Quantidade));
        item->Set_unVenda(p.UnidadeSaida);
        // Cancelled items stay in the list and are marked with the words True or False, whereas
        // cancelado in the header copies its column as it is.
        item->Set_cancelado(p.Cancelado ? "True" : "False");
        // Same rules as for a SAT item: both conditions must hold, and a missing web row gives
        // -999, False and empty descriptions.
        if (params_.ControleGrade == "S" && p.TipoGrade > 0) {
            PQuery g = RetornaGradeWeb(p.CodProd, p.GetCodGrade());
            const bool temLinha = !g->Eof();
            cupom::TXMLRelacionamentoGradeType* rel = item->Get_relacionamentoGrade();
            rel->Set_idRelacionamentoGrade(
                plat::StrToIntDef(plat::Trim(temLinha ? C(*g, "Cod_Grade_Java") : std::string()), -999));
            rel->Set_ativo(temLinha && plat::Trim(C(*g, "Ativa")) == "S" ? "True" : "False");
            rel->Set_preco(PontoGeral(p.PrecoUnit));
            rel->Set_referencia(p.Referencia);
            rel->Set_descricao(temLinha ? C(*g, "Descricao") : std::string());
            rel->Set_descricaoCompleta(temLinha ? C(*g, "DescGradeCompleta") : std::string());
        }
        if (p.Seriais) {
            // Both getters stand before the loop, so a serial list that exists but is empty still
            // touches numSerie and serie.
            cupom::TXMLSerieType* series = item->Get_numSerie()->Get_serie();
            for (int s = 0; s < p.Seriais->Count(); ++s) series->Add(p.Seriais->GetItem(s)->GetNumero());
        }
    }

    const std::string prospeccao = C(linha, "CLIENTEPROSPECCAOWEB");
    // As in MontaCFe, the key is looked up only when the row names a prospect, and the two
    // elements come last in the document.
    if (!prospeccao.empty()) {
        doc->Set_codigoClienteProspeccao(prospeccao);
        doc->Set_chaveClienteProspeccao(RetornaChaveClienteProspeccao(prospeccao));
    }
    return doc;
}

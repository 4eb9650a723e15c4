// The NFC-e upload document.
#include <cmath>

#include "core/funcoes.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/parameters/paranfce.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/montagem.h"
#include "sync-payloads/nfceapi.h"
#include "sync-payloads/textos.h"
#include "pos-model/filial.h"

using plat::db::Query;
using textospayload::PontoDecimal;
using textospayload::PontoFixo;
using textospayload::PontoGeral;
using textospayload::TextoFixo;
using textospayload::TextoGeral;

namespace {

using montagem::C;
using montagem::Numero;

// CompareValue with the builders' tolerance: -1, 0 or 1.
int Compara(double a, double b) {
    // Amounts that differ by no more than 0.001 count as equal, so 10 and 10.0005 give 0 and the
    // remains of floating-point sums do not look like a real difference.
    if (std::fabs(a - b) <= 0.001) return 0;
    return a < b ? -1 : 1;
}

// The header's discount or surcharge less what the items already carry.
double Liquido(double cabecalho, double soma) {
    // A header of 10 with 4 on the items leaves 6, and equal amounts leave 0. A header smaller
    // than the sum is returned as it came: 3 against 5 stays 3.
    if (Compara(cabecalho, soma) > 0) cabecalho -= soma;
    else if (Compara(cabecalho, soma) == 0) cabecalho = 0;
    // A negative header amount is turned into 0.
    return cabecalho < 0 ? 0 : cabecalho;
}

// The name goes into the error text. The cast is done on a pointer, so a mismatch gives null
// instead of throwing.
const char* NomeClasse(const std::exception& e) {
    return dynamic_cast<const plat::db::EDatabaseError*>(&e) ? "EDatabaseError" : "Exception";
}

} // namespace

// Fills t only when the exact invoice line is found. On no row or on an error it returns quietly,
// so the caller must pass a fresh struct; its empty texts then read as 0 through Numero.
void TAuxiliarSincronizacao::RetornaImpostosItemNFCe(const std::string& codEmpresa, const std::string& numNf,
                                                     const std::string& serie, const std::string& codProd,
                                                     const std::string& codGrade, int sequencia,
                                                     TImpostosItemNFCe& t) {
    try {
        Query q(conexao_);
        q.SetSQL("SELECT NFSAIDI.BASEPIS, NFSAIDI.VLRPIS, NFSAIDI.BASECOFINS, NFSAIDI.VLRCOFINS, NFSAIDI.VLRBASEICMS, "
                 "NFSAIDI.TOTALRATEADO, NFSAIDI.VLRICMS, NFSAIDI.CFOP, NFSAIDI.PERCRATEIOITEM FROM NFSAIDI "
                 "WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIE "
                 "AND NFSAIDI.CODPROD = :PCODPROD AND NFSAIDI.CODGRADE = :PCODGRADE AND NFSAIDI.SEQUENCIA = :PSEQUENCIA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMNF").AsString(numNf);
        // The series is converted to the form the table is searched by. MontaNFCe converts it with
        // other flags for the document, so the two calls are not interchangeable.
        q.ParamByName("PSERIE").AsString(TFuncoes::converteSerie(serie, true, false));
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PCODGRADE").AsString(codGrade);
        q.ParamByName("PSEQUENCIA").AsInteger(sequencia);
        q.Open();
        if (q.Eof()) return;
        t.BasePis = C(q, "BASEPIS");
        t.Pis = C(q, "VLRPIS");
        t.BaseCofins = C(q, "BASECOFINS");
        t.Cofins = C(q, "VLRCOFINS");
        t.BaseIcms = C(q, "VLRBASEICMS");
        t.TotalRateado = C(q, "TOTALRATEADO");
        t.Icms = C(q, "VLRICMS");
        t.Cfop = C(q, "CFOP");
        t.PercRateio = C(q, "PERCRATEIOITEM");
    } catch (const std::exception&) {
        // The line's taxes are informative: without them the item goes with zeros.
    }
}

// The surcharge is read from the order and not from the invoice. MontaNFCe passes the invoice
// line's sequence, so a value comes back only where the order line has the same number, product
// and grade.
double TAuxiliarSincronizacao::RetornaAcrescimoItemPedido(const std::string& codEmpresa, const std::string& codPedido,
                                                          const std::string& codProd, const std::string& codGrade,
                                                          int sequencia) {
    try {
        Query q(conexao_);
        q.SetSQL("SELECT PEDIDOI.ACRESCIMOVLR FROM PEDIDOI WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA "
                 "AND PEDIDOI.CODPEDIDO = :PCODPEDIDO AND PEDIDOI.CODPROD = :PCODPROD "
                 "AND PEDIDOI.CODGRADE = :PCODGRADE AND PEDIDOI.SEQUENCIA = :PSEQUENCIA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PCODPEDIDO").AsString(codPedido);
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PCODGRADE").AsString(codGrade);
        q.ParamByName("PSEQUENCIA").AsInteger(sequencia);
        q.Open();
        return q.Eof() ? 0 : q.FieldByName("ACRESCIMOVLR").AsFloat();
    } catch (const std::exception&) {
        // A failed query counts as no surcharge. RetornaTotalRateadoItemPedido below differs: it
        // passes its failure on.
        return 0;
    }
}

// Gives the order line's apportioned total, rounded to two decimals. An error is thrown again with
// the failure text and error class, which stops the document.
double TAuxiliarSincronizacao::RetornaTotalRateadoItemPedido(const std::string& codEmpresa,
                                                             const std::string& codPedido, const std::string& codProd,
                                                             const std::string& codGrade, int sequencia) {
    try {
        Query q(conexao_);
        q.SetSQL("SELECT PEDIDOI.TOTALRATEADO FROM PEDIDOI WHERE PEDIDOI.CODEMPRESA = :CODEMPRESA "
                 "AND PEDIDOI.CODPEDIDO = :CODPEDIDO AND PEDIDOI.CODPROD = :CODPROD "
                 "AND PEDIDOI.CODGRADE = :CODGRADE AND PEDIDOI.SEQUENCIA = :SEQUENCIA");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("CODPEDIDO").AsString(codPedido);
        q.ParamByName("CODPROD").AsString(codProd);
        q.ParamByName("CODGRADE").AsString(codGrade);
        q.ParamByName("SEQUENCIA").AsInteger(sequencia);
        q.Open();
        // With 0 the caller keeps the amount it already had from the invoice.
        if (q.Eof()) return 0;
        return CriaFuncoesMirvano().Arredonda(2, q.FieldByName("TOTALRATEADO").AsFloat());
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um problema ao verificar o total rateado do item.") + "\r" + e.what() +
                              "\r" + NomeClasse(e));
    }
}

// There are three results. True with text means the XML was fetched; true with empty text means no
// API address is set for the company; false means the query failed and was logged. Incomplete
// credentials throw instead.
bool TAuxiliarSincronizacao::RetornaXmlNFCeAPI(const std::string& cnpj, const std::string& chaveAcesso,
                                               std::string& xml, const std::string& codEmpresa) {
    xml.clear();
    TParanfceDao dao(conexao_);
    std::unique_ptr<TParanfce> par = dao.buscar(codEmpresa);
    // The company may have no parameter row, which is treated like a blank address.
    const std::string endereco = par ? plat::Trim(par->EnderecoAPI) : std::string();
    if (endereco.empty()) return true;
    const TCredenciaisNFCeAPI credenciais = TCredenciaisNFCeAPI::DasConfiguracoes();
    // This check stands outside the try block, so a setup error reaches the caller and is not
    // mistaken for a failed query that a later run could repeat.
    if (!credenciais.Completas())
        throw plat::Exception("Credenciais da API de consulta de NFC-e não configuradas.");
    try {
        TNFCeAPI api(endereco, credenciais);
        const std::string base64 = api.consultarNFCe(cnpj, chaveAcesso, true);
        // The exception thrown here is caught just below, so a reply that is not Base64 ends as
        // false, like a failed call.
        if (!textospayload::DecodificaBase64(base64, xml))
            throw plat::Exception("O XML da NFC-e " + chaveAcesso + " não veio em Base64.");
        return true;
    } catch (const std::exception& e) {
        // Drops anything a failed decoding may have left, so false goes with an empty text.
        xml.clear();
        TLogECF::getInstancia().Erro("TAuxiliarSincronizacao", e.what());
        return false;
    }
}

// Builds one document from the current header row. Null means that the row is not to be sent now,
// either because the XML query failed or because AdicionaPagamentos returned false. Exceptions
// from the item list or the order totals pass through to the caller.
std::shared_ptr<cupom::TXMLCupomType> TAuxiliarSincronizacao::MontaNFCe(Query& linha, const TFilial* filial) {
    TFuncoesMirvano& f = CriaFuncoesMirvano();
    // A null filial makes this false, so the checkout branches may use filial without testing it
    // again.
    const bool checkout = filial && filial->UtilizaMirvanoCheckout;
    const std::string codEmpresa = C(linha, "CodEmpresa");
    const std::string codPedido = C(linha, "CODPEDIDO");
    auto doc = cupom::Newcupom();

    // 1. Header.
    doc->Set_emContingencia("N");
    doc->Set_codDav(C(linha, "CodPedidoImportado"));
    doc->Set_filialEcf(codEmpresa);
    // The terminal number is padded to four digits: 1 becomes 0001.
    doc->Set_pdv(f.ZerosEsquerda(params_.Pdv, 4));
    doc->Set_cancelado(C(linha, "CANCELADO"));
    doc->Set_finalizado("S");
    doc->Set_filial(filial ? filial->CodFilialJava : std::string());
    const std::string dataHora = C(linha, "DT_EMISSAO") + " " + C(linha, "HORAEMISSAO");
    doc->Set_dataHoraCupom(dataHora);
    montagem::EscreveTotalizadores(*doc, impressora_.totalizadores);
    montagem::EscreveCliente(*doc, conexao_, C(linha, "CODCLIENTE"), dataHora, C(linha, "TROCA"));
    doc->Set_totalVenda(PontoDecimal(C(linha, "TOTALNF")));
    doc->Set_vlrAcrescimo(PontoDecimal(C(linha, "VLRACRESCIMO")));
    doc->Set_vlrCartao(PontoDecimal(C(linha, "VLRCARTAO")));
    doc->Set_vlrCarteiraDigital(PontoDecimal(C(linha, "VLRCARTEIRADIGITAL")));
    doc->Set_vlrCheque(PontoDecimal(C(linha, "VLRCHEQUE")));
    doc->Set_vlrChequePre(PontoDecimal(C(linha, "VLRCHPREDATADO")));
    doc->Set_vlrConvenio(PontoDecimal(C(linha, "VLRCONVENIO")));
    doc->Set_vlrDesconto(PontoDecimal(C(linha, "VLRDESCONTO")));
    doc->Set_vlrDinheiro(PontoDecimal(C(linha, "VLRDINHEIRO")));
    doc->Set_vlrFinanceira(PontoDecimal(C(linha, "VLRFINANC")));
    doc->Set_vlrFinanLiq(PontoDecimal(C(linha, "VLRFINLIQ")));
    doc->Set_vlrReceber(PontoDecimal(C(linha, "VLRRECEBER")));
    doc->Set_vlrTicket(PontoDecimal(C(linha, "VLRTICKET")));
    doc->Set_vlrTroco(PontoDecimal(C(linha, "VLRTROCO")));
    // The two header amounts are also kept as numbers, because step 8 may replace the texts
    // already written.
    double descontoCabecalho = Numero(C(linha, "VLRDESCONTO"));
    double acrescimoCabecalho = Numero(C(linha, "VLRACRESCIMO"));
    doc->Set_obs(C(linha, "OBSERVACAO"));
    montagem::EscrevePessoas(*doc, conexao_, C(linha, "CODVENDEDOR"), codEmpresa, "56", codPedido,
                             C(linha, "CODIGOOPERADOR"));
    doc->Set_chaveAcesso(C(linha, "ChaveAcesso"));
    doc->Set_linkAcessoDanfeNFCe(C(linha, "QRCODE"));
    doc->Set_dataEmissao(C(linha, "DT_EMISSAO"));
    doc->Set_dataSaida(C(linha, "DATASAIDA"));
    doc->Set_horaSaida(C(linha, "HORASAIDA"));
    doc->Set_motivoCancelamento(C(linha, "MOTIVOCANC"));
    doc->Set_numeroNFCe(C(linha, "NUMNF"));
    doc->Set_numeroPedidoNFCe(codPedido);
    doc->Set_serie(TFuncoes::converteSerie(C(linha, "SERIE"), false, false));
    const bool cancelado = C(linha, "CANCELADO") == "S";
    // 100 and 101 are the NF-e status codes for authorised and cancelled. The description is
    // chosen from the code just set, so the two agree.
    doc->Set_codigoStatus(cancelado ? "101" : "100");
    doc->Set_status(doc->Get_codigoStatus() == "100" ? "AUTORIZADO O USO DA NF-E" : "CANCELAMENTO DE NF-E HOMOLOGADO");
    doc->Set_tipoAmbiente(C(linha, "TIPOAMBIENTE") == "1" ? "PRODUCAO" : "HOMOLOGACAO");

    // 2. The NFC-e XML.
    const std::string status = plat::Trim(C(linha, "STATUS"));
    // A checkout sale gets its XML from the API unless its status is "T". When no API address is
    // set the call succeeds with an empty text, and the document goes on without XML.
    if (checkout && status != "T") {
        std::string xml;
        // A failed query leaves the row for the next run rather than sending it without its XML.
        if (!RetornaXmlNFCeAPI(filial->Cnpj, C(linha, "CHAVEACESSO"), xml, codEmpresa)) return nullptr;
        doc->Set_xmlNFCe(xml);
    } else if (checkout) {
        // For status "T" no XML is set, and the header's earlier values are overwritten: the flag
        // becomes "S" and code 100 becomes 105. A cancelled sale keeps 101.
        doc->Set_emContingencia("S");
        doc->Set_codigoStatus(cancelado ? "101" : "105");
        doc->Set_status(doc->Get_codigoStatus() == "105" ? "EMITIDA EM CONTINGENCIA" : "CANCELAMENTO DE NF-E HOMOLOGADO");
    } else {
        // Outside checkout the XML comes from the row itself, with no call to the API.
        doc->Set_xmlNFCe(C(linha, "XMLLOTE"));
    }
    TLogECF::getInstancia().Debug("TAuxiliarSincronizacao", "XML: " + doc->Get_xmlNFCe());

    // 3.
    doc->Set_imprimiuDanfe(C(linha, "IMPDANFE"));
    doc->Set_valorTotalNFSemRetencao(PontoDecimal(C(linha, "TOTALNF")));
    doc->Set_valorTotalNF(PontoDecimal(C(linha, "TOTALNF")));

    // 4. Payments.
    if (!AdicionaPagamentos(TTipoDocumentoPagamento::NFCe, linha, *doc, filial)) return nullptr;

    // 5. Items.
    double somaDesconto = 0, somaAcrescimo = 0, totalItens = 0, totalProdutos = 0, totalServicos = 0;
    double baseIcms = 0, icms = 0, basePis = 0, pis = 0, baseCofins = 0, cofins = 0;
    // This is the expense amount for the whole sale; outside checkout each item adds its share of
    // it below.
    const double outrasDespesas = Numero(C(linha, "OUTRASDESPESAS"));
    std::unique_ptr<TColProdutos> itens = RetornaItensNFCe(codEmpresa, codPedido);
    // The list is null when the sale has no item rows. The loop is then skipped and the totals are
    // written as zero.
    for (int i = 0; itens && i < itens->Count(); ++i) {
        const classProduto::TProduto& p = *itens->GetItem(i);
        // An empty grade becomes "0000", since the lookups below compare CODGRADE exactly.
        const std::string codGrade = p.CodGrade.empty() ? "0000" : p.CodGrade;
        // It is declared inside the loop so that each item starts empty; otherwise an item without
        // a tax row would inherit the taxes of the one before.
        TImpostosItemNFCe ti;
        RetornaImpostosItemNFCe(codEmpresa, C(linha, "NUMNF"), C(linha, "SERIE"), p.CodProd, codGrade, p.Item, ti);
        const double a = RetornaAcrescimoItemPedido(codEmpresa, codPedido, p.CodProd, codGrade, p.Item);
        // The order total is asked for only at a checkout, the only place it is used, so other
        // sales cannot fail on this query.
        const double r = checkout ? RetornaTotalRateadoItemPedido(codEmpresa, codPedido, p.CodProd, codGrade, p.Item) : 0;
        const bool servico = p.TipoProd == "S";

        cupom::TXMLItemJavaType* item = doc->Get_itens()->Add();
        item->Set_codProd(p.CodProd);
        item->Set_vlrUnit(PontoGeral(p.PrecoUnit));
        // An item does not go out with a zero price; 0.01 is the same minimum the net price
        // calculation uses.
        if (item->Get_vlrUnit() == "0") item->Set_vlrUnit("0.01");
        item->Set_vlrDesc(PontoGeral(p.DescontoVlr));
        // These sums are compared with the header in step 8. The surcharge sum uses
        // p.AcrescimoVlr, not the order value a that is written to the item.
        somaDesconto += p.DescontoVlr;
        somaAcrescimo += p.AcrescimoVlr;
        item->Set_vlrAcre(PontoGeral(a));
        // At a checkout the item's share of the expenses joins the surcharge and replaces the
        // value just written: 0.50 of expenses and 1.50 of surcharge give 2.
        if (checkout) item->Set_vlrAcre(PontoGeral(p.RateioDespesas + a));
        // Only a service carries an ISS base and rate, taken from the fields that hold ICMS for
        // other products.
        item->Set_baseISS(PontoDecimal(servico ? TextoGeral(p.BaseIcms) : "0"));
        item->Set_aliqISS(PontoDecimal(servico ? TextoGeral(p.Aliquota) : "0"));
        // The ICMS fields depend on the amount recorded on the invoice line, not on the product's
        // rate. With no amount the whole group is zero, even if the product has a rate.
        if (Numero(ti.Icms) > 0) {
            item->Set_baseICMS(servico ? "0" : TextoGeral(p.BaseIcms));
            item->Set_baseValorICMS(PontoFixo(Numero(ti.BaseIcms)));
            // The total adds the value read back from its formatted text, so it matches the sum of
            // the item values as written and not the unrounded ones. PIS and COFINS do the same.
            baseIcms += plat::StrToFloat(TextoFixo(Numero(ti.BaseIcms)));
            item->Set_valorICMS(PontoFixo(Numero(ti.Icms)));
            icms += plat::StrToFloat(TextoFixo(Numero(ti.Icms)));
            item->Set_aliqICMSECF(servico ? "0" : PontoFixo(p.Aliquota));
            item->Set_aliqICMS(item->Get_aliqICMSECF());
        } else {
            item->Set_baseICMS("0");
            item->Set_baseValorICMS("0");
            item->Set_valorICMS("0");
            item->Set_aliqICMSECF("0");
            item->Set_aliqICMS("0");
        }
        item->Set_situacaoTrib(SituacaoTributaria(p));
        item->Set_tipoProd(CodigoTributacaoItem(p));
        item->Set_cfop(ti.Cfop);
        // A service with a blank CST gets "041"; other items send what the product has, even if it
        // is blank.
        item->Set_cst(servico && plat::Trim(p.CodTribut00).empty() ? std::string("041") : p.CodTribut00);
        // Only the last three characters are kept, so "0102" becomes "102"; shorter codes pass
        // unchanged.
        item->Set_csosn(p.CstCsosn.size() > 3 ? p.CstCsosn.substr(p.CstCsosn.size() - 3) : p.CstCsosn);
        item->Set_cstPIS(servico ? std::string("0") : PontoGeral(p.PisCst));
        if (Numero(ti.Pis) > 0) {
            item->Set_valorBasePIS(PontoFixo(Numero(ti.BasePis)));
            basePis += plat::StrToFloat(TextoFixo(Numero(ti.BasePis)));
            // The base is always the full 100 percent here, because the reduced amount, if there
            // is one, is already in valorBasePIS.
            item->Set_basePercPIS("100");
            item->Set_aliquotaPIS(servico ? std::string("0") : PontoGeral(p.AliqPis));
            item->Set_valorPIS(PontoFixo(Numero(ti.Pis)));
            pis += plat::StrToFloat(TextoFixo(Numero(ti.Pis)));
        } else {
            item->Set_valorBasePIS("0");
            item->Set_basePercPIS("0");
            item->Set_aliquotaPIS("0");
            item->Set_valorPIS("0");
        }
        // Unlike PIS, the COFINS code and rate are not zeroed for a service.
        item->Set_cstCOFINS(PontoGeral(p.CofinsCst));
        if (Numero(ti.Cofins) > 0) {
            item->Set_valorBaseCOFINS(PontoFixo(Numero(ti.BaseCofins)));
            baseCofins += plat::StrToFloat(TextoFixo(Numero(ti.BaseCofins)));
            item->Set_basePercCOFINS("100");
            item->Set_aliquotaCOFINS(PontoGeral(p.AliqCofins));
            item->Set_valorCOFINS(PontoFixo(Numero(ti.Cofins)));
            cofins += plat::StrToFloat(TextoFixo(Numero(ti.Cofins)));
        } else {
            item->Set_valorBaseCOFINS("0");
            item->Set_basePercCOFINS("0");
            item->Set_aliquotaCOFINS("0");
            item->Set_valorCOFINS("0");
        }
        item->Set_qtde(PontoGeral(p.Quantidade));
        item->Set_unVenda(p.UnidadeSaida);
        // A price of 10, quantity 2, discount 1 and surcharge 0.50 give 19.50. The surcharge here
        // is again p.AcrescimoVlr and not a.
        const double total = p.AcrescimoVlr + (p.PrecoUnit * p.Quantidade - p.DescontoVlr);
        item->Set_totalItemNFCe(PontoGeral(total));
        // If the tax lookup brought no total, the header row's totalrateado is used instead.
        std::string v = ti.TotalRateado.empty() ? C(linha, "totalrateado") : ti.TotalRateado;
        if (outrasDespesas > 0) {
            if (checkout) {
                // The order's total takes precedence when it is above 0.001; a zero, as for a line
                // that was not found, keeps the invoice's value.
                if (r - 0 > 0.001) v = TextoGeral(r);
                item->Set_totalRateadoNFCe(PontoDecimal(v));
            } else {
                // The item's percentage of the expenses is added to its total: 50 with a share of
                // 25 percent of 20 gives 55.
                item->Set_totalRateadoNFCe(PontoGeral(Numero(v) + Numero(ti.PercRateio) / 100 * outrasDespesas));
            }
        } else {
            item->Set_totalRateadoNFCe(PontoDecimal(v));
        }
        if (params_.ControleGrade == "S" && p.TipoGrade > 0) {
            PQuery g = RetornaGradeWeb(p.CodProd, codGrade);
            // A grade without a row still gets its block, with id -999, inactive and with empty
            // descriptions.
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
        // Numbers are copied without a test for blank, so the entry AdicionaProdutoItem adds for
        // an item without a serial number is written too.
        cupom::TXMLSerieType* series = item->Get_numSerie()->Get_serie();
        for (int s = 0; p.Seriais && s < p.Seriais->Count(); ++s) series->Add(p.Seriais->GetItem(s)->GetNumero());
        totalItens += total;
        (servico ? totalServicos : totalProdutos) += total;
    }

    // 6. Totals.
    doc->Set_valorTotalItens(PontoGeral(totalItens));
    // Each item total went to exactly one of these two sums, so together they make up
    // valorTotalItens.
    doc->Set_valorTotalProdutos(PontoGeral(totalProdutos));
    doc->Set_valorTotalServicos(PontoGeral(totalServicos));
    doc->Set_valorOutro(PontoDecimal(C(linha, "OUTRASDESPESAS")));
    doc->Set_totalBaseICMS(PontoGeral(baseIcms));
    doc->Set_totalICMS(PontoGeral(icms));
    doc->Set_totalPIS(PontoGeral(pis));
    doc->Set_totalBasePIS(PontoGeral(basePis));
    doc->Set_totalCOFINS(PontoGeral(cofins));
    doc->Set_totalBaseCOFINS(PontoGeral(baseCofins));

    // 7. Prospect customer.
    const std::string prospeccao = C(linha, "CLIENTEPROSPECCAOWEB");
    // The key is looked up only when the sale has a prospect code; otherwise both fields stay
    // unset.
    if (!prospeccao.empty()) {
        doc->Set_codigoClienteProspeccao(prospeccao);
        doc->Set_chaveClienteProspeccao(RetornaChaveClienteProspeccao(prospeccao));
    }

    // 8. A checkout's header discount and surcharge, less what the items carry.
    if (checkout) {
        // Only when the items carry a discount is the header's replaced: a header of 10 with 4 on
        // the items is rewritten as 6. With no item discount the text from step 1 stands. The
        // surcharge below follows the same rule with its own sum.
        if (Compara(somaDesconto, 0) > 0) {
            descontoCabecalho = Liquido(descontoCabecalho, somaDesconto);
            doc->Set_vlrDesconto(PontoGeral(descontoCabecalho));
        }
        if (Compara(somaAcrescimo, 0) > 0) {
            acrescimoCabecalho = Liquido(acrescimoCabecalho, somaAcrescimo);
            doc->Set_vlrAcrescimo(PontoGeral(acrescimoCabecalho));
        }
    }
    return doc;
}

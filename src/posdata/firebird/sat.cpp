// The CF-e SAT (and MF-e) sale tables: the header and items written at the closing, their
// cancellation, the complement stored from the authorised document, the values the device
// authorised copied back, and the SAT session generator, device serials and payment ids.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/xml/xml.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/documents/cfesat.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// The child element by name; nullptr when the parent or the child is missing.
plat::TXMLNode* No(plat::TXMLNode* pai, std::string_view nome) { return pai ? pai->FindChild(nome) : nullptr; }
// The text of a child element, "" when missing.
std::string TextoNo(plat::TXMLNode* pai, std::string_view nome) {
    plat::TXMLNode* n = No(pai, nome);
    return n ? n->Text() : std::string();
}
// A missing element reads as 0: TextoNo yields "" for it and ValorXmlParaReal turns "" into 0. The
// tax reading below counts on this, since many CF-e groups and fields are optional and are read
// without a check of their own.
double ValorNo(plat::TXMLNode* pai, std::string_view nome) {
    return TDmFireBird::ValorXmlParaReal(TextoNo(pai, nome));
}

// "yyyymmdd" and "hhmmss" of the CF-e as a date and time.
plat::TDateTime DataHoraCFe(const std::string& data, const std::string& hora) {
    // Reorders the compact texts into the day-first form handed to StrToDateTime: "20240315" and
    // "143005" become "15/03/2024 14:30:05". A date shorter than 8 characters gives a default
    // TDateTime instead of an error. An hour shorter than 6 characters is left out, so a caller
    // that wants the date alone passes "".
    if (data.size() < 8) return plat::TDateTime();
    std::string texto = data.substr(6, 2) + "/" + data.substr(4, 2) + "/" + data.substr(0, 4);
    if (hora.size() >= 6) texto += " " + hora.substr(0, 2) + ":" + hora.substr(2, 2) + ":" + hora.substr(4, 2);
    return plat::StrToDateTime(texto);
}

// Puts the colons into a compact hour, "143005" becoming "14:30:05". A text shorter than 6
// characters comes back unchanged, so an empty hour stays empty and substr is not asked for a
// position beyond the end.
std::string HoraCFe(const std::string& hora) {
    return hora.size() >= 6 ? hora.substr(0, 2) + ":" + hora.substr(2, 2) + ":" + hora.substr(4, 2) : hora;
}

// The tax situation codes are held as double, so the cast drops the fraction before the text is
// padded: 1.0 becomes "1" and then "01", while 49.0 stays "49".
std::string DoisDigitos(double cst) { return paf::Funcoes().ZerosEsquerda(plat::IntToStr(static_cast<int>(cst)), 2); }

} // namespace

// Turns an amount written with a decimal point, as the XML has it, into a number. The point is
// swapped for a comma because StrToFloat is given the comma form here: "12.50" goes in as "12,50"
// and gives 12.5. Every point is swapped, so the text must not carry thousands separators. Empty
// text is answered with 0 before any conversion.
double TDmFireBird::ValorXmlParaReal(const std::string& Texto) {
    if (Texto.empty()) return 0;
    std::string t = Texto;
    std::replace(t.begin(), t.end(), '.', ',');
    return plat::StrToFloat(t);
}

// Builds the key that ties the CF-e rows together: the last two characters of the till number
// followed by the device's coupon number, so till "0012" with coupon "000345" gives "12000345".
// The writing, the cancellation and the update after authorisation each work it out again, so the
// device must still answer the same coupon number at those moments or they will look for other
// rows.
std::string TDmFireBird::DocumentoCFe() const {
    return plat::RightStr(params_.Pdv, 2) + DispositivoFiscal().getNumeroCupom();
}

// The header is stored under this serial from the settings, while FAtualizaTabelasCFe looks for it
// by the nserieSAT found in the authorised document. The two texts must be equal for the header to
// be found again.
std::string TDmFireBird::SerieDispositivoCFe() const { return params_.NUMEROSERIE; }

// ---- Header and items at the closing ------------------------------------------------------

void TDmFireBird::GravaCFeSAT() {
    // Inserts the header first and then hands the items one by one to GravaItemCFeSAT. The amounts
    // written are the till's own calculation; once the device has authorised the sale,
    // FAtualizaTabelasCFe replaces most of them with those of the document. When an item throws,
    // the header's INSERT has already run, so undoing it is left to the caller.
    vendas::Debug("Inicio CFESATCI");
    TColProdutos& lista = ColProdutos();
    try {
        TEncerramento& e = EncerramentoAtual();
        TControlePDV* controle = ControlePDV();
        const std::string documento = DocumentoCFe();
        double desconto = 0, outras = 0, total = 0;
        // Just "D" means a discount; any other indicator, an empty one included, is treated as a
        // surcharge. With a subtotal of 100 and a value of 10, "D" gives desconto 10 and total 90,
        // and the other case gives outras 10 and total 110. The column that does not apply is
        // stored as 0.
        if (e.IndicadorDescAcresc != "D") {
            outras = e.VlrDescAcresc;
            total = e.SubTotal + e.VlrDescAcresc;
        } else {
            desconto = e.VlrDescAcresc;
            total = e.SubTotal - e.VlrDescAcresc;
        }
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(
            "INSERT INTO CFESATC (CODEMPRESA, NUMEROSERIE, NUMCUPOMINTERNO, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, "
            "CODCLIENTE, CODOPER, CODTRANSPT, CANCELADO, CODVENDEDOR, TOTALCUPOM, VLRBASEICMS, TOTALICMS, VLRBASEISS, "
            "TOTALISS, VLRBASEPIS, TOTALPIS, VLRBASECOFINS, TOTALCOFINS, VLRDESCONTO, OUTRASDESPESAS, DADOSADIC, "
            "DT_CANCELAMENTO, VALORISSRETIDO, DATASAIDA, HORASAIDA, HORAEMISSAO, CODIGOOPERADOR, VLRAPROXTRIBFEDERAL, "
            "VLRAPROXTRIBESTADUAL, VLRAPROXTRIBMUNICIPAL, CHAVEIBPT, SINCRONIZADO, ERRO_SINC_JAVA, CODDAV, IDCAIXA) "
            "VALUES (:PCODEMPRESA, :PNUMEROSERIE, :PNUMCUPOMINTERNO, :PCODPEDIDO, :PTIPOPEDIDO, :PDT_EMISSAO, "
            ":PCODCLIENTE, :PCODOPER, :PCODTRANSPT, :PCANCELADO, :PCODVENDEDOR, :PTOTALCUPOM, :PVLRBASEICMS, "
            ":PTOTALICMS, :PVLRBASEISS, :PTOTALISS, :PVLRBASEPIS, :PTOTALPIS, :PVLRBASECOFINS, :PTOTALCOFINS, "
            ":PVLRDESCONTO, :POUTRASDESPESAS, :PDADOSADIC, :PDT_CANCELAMENTO, :PVALORISSRETIDO, :PDATASAIDA, "
            ":PHORASAIDA, :PHORAEMISSAO, :PCODIGOOPERADOR, :PVLRAPROXTRIBFEDERAL, :PVLRAPROXTRIBESTADUAL, "
            ":PVLRAPROXTRIBMUNICIPAL, :PCHAVEIBPT, :PSINCRONIZADO, :PERRO_SINC_JAVA, :PCODDAV, :PIDCAIXA)");
        // Hands back a reference to a parameter of the current query, so it may be used only until
        // LiberaQuery runs. It exists to keep the long run of assignments readable.
        auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
        P("PCODEMPRESA").AsString(vendas::Empresa(params_));
        P("PNUMEROSERIE").AsString(SerieDispositivoCFe());
        P("PNUMCUPOMINTERNO").AsString(documento);
        P("PCODPEDIDO").AsString(documento);
        P("PTIPOPEDIDO").AsString("56");
        // The issue moment belongs to the authorised document, so the date starts as NULL and
        // HORAEMISSAO as empty text. FAtualizaTabelasCFe fills both from dEmi and hEmi.
        P("PDT_EMISSAO").Clear();
        P("PCODCLIENTE").AsString(e.Cliente ? e.Cliente->CodCliente : std::string());
        P("PCODOPER").AsString(e.TipoOperacao ? e.TipoOperacao->CodOper : std::string());
        P("PCODTRANSPT").AsString(e.CodTransportadora);
        P("PCANCELADO").AsString("N");
        P("PCODVENDEDOR").AsString(e.Vendedor ? e.Vendedor->CodVendedor : std::string());
        P("PTOTALCUPOM").AsFloat(total);
        P("PVLRBASEICMS").AsFloat(controle ? controle->somaBaseIcmsProdutos() : 0.0);
        P("PTOTALICMS").AsFloat(CalculaTotalIcms());
        P("PVLRBASEISS").AsFloat(0);
        P("PTOTALISS").AsFloat(0);
        // PIS and COFINS share one base in the header, so it is calculated once and bound to both
        // columns. Without a till controller the bases are stored as 0 and the sale still goes
        // through.
        const double basePisCofins = controle ? controle->somaBaseCalculo(true) : 0.0;
        P("PVLRBASEPIS").AsFloat(basePisCofins);
        P("PTOTALPIS").AsFloat(CalculaTotalPisCofins(true));
        P("PVLRBASECOFINS").AsFloat(basePisCofins);
        P("PTOTALCOFINS").AsFloat(CalculaTotalPisCofins(false));
        P("PVLRDESCONTO").AsFloat(desconto);
        P("POUTRASDESPESAS").AsFloat(outras);
        P("PDADOSADIC").AsString("");
        P("PDT_CANCELAMENTO").Clear();
        P("PVALORISSRETIDO").AsFloat(0);
        P("PDATASAIDA").AsDate(plat::Date());
        P("PHORASAIDA").AsString(plat::FormatDateTime("hh:nn", plat::Now()));
        P("PHORAEMISSAO").AsString("");
        P("PCODIGOOPERADOR").AsString(vendas::CodigoOperador());
        std::string f = "F", es = "E", m = "M";
        P("PVLRAPROXTRIBFEDERAL").AsFloat(CalculaValorTributos(f, ""));
        P("PVLRAPROXTRIBESTADUAL").AsFloat(CalculaValorTributos(es, ""));
        P("PVLRAPROXTRIBMUNICIPAL").AsFloat(CalculaValorTributos(m, ""));
        P("PCHAVEIBPT").AsString(BuscaChaveIBPT());
        P("PSINCRONIZADO").AsString("N");
        P("PERRO_SINC_JAVA").AsString("");
        P("PCODDAV").AsString(e.Pedido ? e.Pedido->CodPedido : std::string());
        // The checkout number is stored just when the setting is on and the number is positive;
        // otherwise the column gets 0, not NULL.
        P("PIDCAIXA").AsInteger(params_.UsaIdentificadorCheckout && params_.CheckoutId > 0 ? params_.CheckoutId : 0);
        // The inner catch releases the query and rethrows, so the release happens once on either
        // path. The outer catch then adds the message that says the header was the step that
        // failed.
        try {
            q->ExecSQL();
        } catch (...) {
            LiberaQuery(q);
            throw;
        }
        LiberaQuery(q);
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação do CF-e no banco de dados:") + ex.what());
    }
    // The loop stands outside the header's try on purpose for the messages: GravaItemCFeSAT wraps
    // its own errors, and inside that block its text would be wrapped a second time as a header
    // failure.
    for (int i = 0; i < lista.Count(); ++i) {
        classProduto::TProduto* p = lista.GetItem(i);
        // Items cancelled during the sale get no row, but the others keep their own item numbers,
        // so the stored numbers may have gaps. That is why FAtualizaTabelasCFe pairs rows with the
        // document by position and not by number.
        if (p->Cancelado) continue;
        vendas::Debug("Inicio CFESATI");
        GravaItemCFeSAT(p);
    }
}

void TDmFireBird::GravaItemCFeSAT(classProduto::TProduto* Produto) {
    // Writes one item as an insert or as an addition to a row that already exists. The SELECT
    // looks for company, document, product, grade and item number; the statement is then built for
    // the case found, and one block of parameter assignments serves both forms.
    try {
        classProduto::TProduto& p = *Produto;
        const std::string documento = DocumentoCFe();
        // The number is padded to three digits because it is stored and later sorted as text. Item
        // 2 as "002" comes before item 10 as "010", whereas "10" would sort before "2" and the
        // pairing with the document would go wrong.
        const std::string item = paf::Funcoes().ZerosEsquerda(plat::IntToStr(p.GetIdItem()), 3);
        vendas::Debug("Localizando CFESATI");
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CODPEDIDO FROM CFESATI WHERE CODEMPRESA = :PCODEMPRESA AND NUMCUPOMINTERNO = "
                  ":PNUMCUPOMINTERNO AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE AND ITEM = :PITEM");
        q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
        q->ParamByName("PNUMCUPOMINTERNO").AsString(documento);
        q->ParamByName("PCODPROD").AsString(p.CodProd);
        q->ParamByName("PCODGRADE").AsString(p.GetCodGrade());
        q->ParamByName("PITEM").AsString(item);
        q->Open();
        const bool existe = !q->Eof();
        q->Close();

        // This list drives both statements, which expect a parameter named P plus the column name.
        // A column added here therefore also needs its assignment below. The five key columns are
        // left out because they stand in the WHERE of the update and at the head of the insert.
        static const char* kColunas[] = {
            "QUANTIDADE", "PRECOUNIT", "DESCONTOVLR", "ACRESCIMOVLR", "CFOP", "CSTICMS", "CSOSN", "VLRBASEICMS",
            "ALIQICMS", "VLRICMS", "VLRBASEISS", "ALIQISS", "VLRISS", "CSTPIS", "VLRBASEPIS", "ALIQPIS", "VLRPIS",
            "CSTCOFINS", "VLRBASECOFINS", "ALIQCOFINS", "VLRCOFINS", "UNIDADESAIDA", "QTDEUNIDPADRAO", "TOTALITEM",
            "CODPEDIDO", "TIPOPEDIDO", "VLRAPROXTRIBFEDERAL", "VLRAPROXTRIBESTADUAL", "VLRAPROXTRIBMUNICIPAL",
            "IDSEQKIT", "NUMSERIE"};
        std::string sql;
        if (existe) {
            vendas::Debug("Altera CFESATI com FSqlUpdateCFeI");
            // The price becomes the average weighted by quantity. A row with 2 units at 10.00 that
            // receives 3 at 12.00 ends with (20 + 36) / 5 = 11.20 and quantity 5. The formula
            // needs the quantity from before the addition, which is why PRECOUNIT is assigned
            // ahead of QUANTIDADE.
            sql = "UPDATE CFESATI SET PRECOUNIT = (QUANTIDADE * PRECOUNIT + :PQUANTIDADE * :PPRECOUNIT) / (QUANTIDADE + "
                  ":PQUANTIDADE), QUANTIDADE = QUANTIDADE + :PQUANTIDADE";
            for (const char* c : kColunas) {
                const std::string col = c;
                if (col == "QUANTIDADE" || col == "PRECOUNIT") continue;
                // The ICMS, PIS and COFINS bases and amounts and the standard-unit quantity are
                // added to what the row holds, while codes and rates take the new value. COALESCE
                // is needed because in SQL NULL plus a number is NULL, which would lose the amount
                // being added.
                const bool soma = col == "VLRBASEICMS" || col == "VLRICMS" || col == "VLRBASEPIS" || col == "VLRPIS" ||
                                  col == "VLRBASECOFINS" || col == "VLRCOFINS" || col == "QTDEUNIDPADRAO";
                sql += ", " + col + " = " + (soma ? "COALESCE(" + col + ", 0) + :P" + col : ":P" + col);
            }
            sql += " WHERE CODEMPRESA = :PCODEMPRESA AND NUMCUPOMINTERNO = :PNUMCUPOMINTERNO AND CODPROD = :PCODPROD "
                   "AND CODGRADE = :PCODGRADE AND ITEM = :PITEM";
        } else {
            vendas::Debug("Insere CFESATI com FSqlInsertCFeI");
            std::string colunas = "CODEMPRESA, NUMCUPOMINTERNO, CODPROD, CODGRADE, ITEM";
            std::string valores = ":PCODEMPRESA, :PNUMCUPOMINTERNO, :PCODPROD, :PCODGRADE, :PITEM";
            for (const char* c : kColunas) {
                colunas += std::string(", ") + c;
                valores += std::string(", :P") + c;
            }
            sql = "INSERT INTO CFESATI (" + colunas + ") VALUES (" + valores + ")";
        }
        q->SetSQL(sql);
        auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
        TControlePDV* controle = ControlePDV();
        // The item's ICMS is worked out once and passed on to the PIS and COFINS base and amounts,
        // so the figures of one row rest on the same ICMS value.
        const double vlrIcms = CalculaIcmsItem(&p);
        // A company counts as normal regime unless it is loaded and its RegimeTributario is "S";
        // with no company loaded the result is true.
        const bool regimeNormal = !(EmpresaPdv() && EmpresaPdv()->RegimeTributario == "S");
        // Decides whether the item has a PIS or COFINS base. Codes 2 and 5 have one under either
        // regime, code 1 just under the normal regime, and the remaining codes store 0. For a
        // company with regime "S", code 1 therefore gives 0 while code 2 gives the calculated
        // base.
        auto basePisCofins = [&](double cst) {
            const int c = static_cast<int>(cst);
            return (regimeNormal && c == 1) || c == 2 || c == 5
                       ? (controle ? controle->calculaBaseCalculo(p, true, vlrIcms) : 0.0)
                       : 0.0;
        };
        P("PCODEMPRESA").AsString(vendas::Empresa(params_));
        P("PNUMCUPOMINTERNO").AsString(documento);
        P("PCODPEDIDO").AsString(documento);
        P("PCODPROD").AsString(p.CodProd);
        P("PCODGRADE").AsString(p.GetCodGrade());
        P("PITEM").AsString(item);
        P("PQUANTIDADE").AsFloat(p.Quantidade);
        P("PPRECOUNIT").AsFloat(p.PrecoUnit);
        P("PDESCONTOVLR").AsFloat(p.DescontoVlr);
        P("PACRESCIMOVLR").AsFloat(p.AcrescimoVlr);
        P("PCFOP").AsString(p.Cfop);
        P("PCSTICMS").AsString(p.CodTribut00);
        P("PCSOSN").AsString(paf::Funcoes().ZerosEsquerda(p.CstCsosn, 4));
        P("PVLRBASEICMS").AsFloat(controle ? controle->calculaBaseCalculo(p, false, 0) : 0.0);
        P("PALIQICMS").AsFloat(p.Aliquota);
        P("PVLRICMS").AsFloat(vlrIcms);
        P("PVLRBASEISS").AsFloat(0);
        P("PALIQISS").AsFloat(0);
        P("PVLRISS").AsFloat(0);
        P("PCSTPIS").AsString(DoisDigitos(p.PisCst));
        P("PVLRBASEPIS").AsFloat(basePisCofins(p.PisCst));
        P("PALIQPIS").AsFloat(p.AliqPis);
        P("PVLRPIS").AsFloat(CalculaPisCofinsItem(&p, true, vlrIcms));
        P("PCSTCOFINS").AsString(DoisDigitos(p.CofinsCst));
        P("PVLRBASECOFINS").AsFloat(basePisCofins(p.CofinsCst));
        P("PALIQCOFINS").AsFloat(p.AliqCofins);
        P("PVLRCOFINS").AsFloat(CalculaPisCofinsItem(&p, false, vlrIcms));
        P("PUNIDADESAIDA").AsString(p.GetUnidadeSaida());
        P("PQTDEUNIDPADRAO").AsFloat(p.Quantidade);
        P("PTOTALITEM").AsFloat(p.GetTotalItem());
        P("PTIPOPEDIDO").AsString("56");
        std::string f = "F", es = "E", m = "M";
        P("PVLRAPROXTRIBFEDERAL").AsFloat(CalculaValorTributos(f, p.CodProd));
        P("PVLRAPROXTRIBESTADUAL").AsFloat(CalculaValorTributos(es, p.CodProd));
        P("PVLRAPROXTRIBMUNICIPAL").AsFloat(CalculaValorTributos(m, p.CodProd));
        P("PIDSEQKIT").AsInteger(p.IdSeqKit);
        // The row has room for one serial, so the first of the list is taken, and an item without
        // serials stores empty text. The full list is handled by the serial movements in CONTSER.
        P("PNUMSERIE").AsString(p.Seriais && p.Seriais->Count() > 0 ? p.Seriais->GetItem(0)->GetNumero()
                                                                     : std::string());
        try {
            q->ExecSQL();
        } catch (...) {
            LiberaQuery(q);
            throw;
        }
        LiberaQuery(q);
        vendas::Debug("ExecSQL CFESATI");
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação do item do CF-e no banco de dados!\r") +
                              ex.what());
    }
}

void TDmFireBird::CancelaCFeSAT(bool Remove) {
    // Cancels the current document in one of two ways: Remove deletes the header and its items,
    // otherwise the header is kept and marked as cancelled. It ends without an error when neither
    // SAT nor MF-e is in use, or when no header exists for this serial and document.
    if (!params_.UsaSatCfe && !params_.UsaMFe) return;
    const std::string empresa = params_.CodEmpresa;
    const std::string documento = DocumentoCFe();
    TCfesatcDao dao(*CnMirvano);
    std::unique_ptr<TCfesatc> cabecalho = dao.buscar(empresa, SerieDispositivoCFe(), documento);
    if (!cabecalho) return;
    if (Remove) {
        dao.excluir(empresa, SerieDispositivoCFe(), documento);
        TCfesatiDao itens(*CnMirvano);
        std::unique_ptr<TColCfesati> lista = itens.listar(empresa, documento);
        // The items are read into a list first and then deleted one at a time by their full key,
        // so the deletions do not disturb the reading. An absent list simply ends the loop.
        for (int i = 0; lista && i < lista->Count(); ++i) {
            const TCfesati& it = *lista->GetItem(i);
            itens.excluir(it.Codempresa, it.Numcupominterno, it.Codprod, it.Codgrade, it.Item);
        }
    } else {
        // The item rows stay as they are; the header alone carries the cancellation. Sincronizado
        // goes back to "N" because the row has changed since it may last have been synchronised,
        // and "N" is also the state in which GravaCFeSAT creates it.
        cabecalho->Cancelado = "S";
        cabecalho->Dt_cancelamento = plat::Now();
        cabecalho->Sincronizado = "N";
        dao.alterar(*cabecalho);
    }
}

// ---- Complement and the values the device authorised ---------------------------------------

bool TDmFireBird::GravaComplementoCFe(plat::TXMLNode* Cfe, plat::TXMLNode* CfeCancelamento, bool Cancelamento,
                                      const std::string& NumCupomInterno) {
    // Works in two modes. An issue inserts the complement row under the current document number
    // and does not use NumCupomInterno. A cancellation adds its XML to the row that the issue
    // created, found by the serial in the cancellation document and by NumCupomInterno. The result
    // is false when the XML needed for the mode is missing or there is no row to complete.
    const std::string empresa = vendas::Empresa(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    if (Cancelamento) {
        if (!CfeCancelamento) return false;
        const std::string serie = TextoNo(No(No(CfeCancelamento, "infCFe"), "ide"), "nserieSAT");
        q->SetSQL("SELECT NUMCUPOMINTERNO FROM COMPLCFESAT WHERE CODEMPRESA = :PCODEMPRESA AND NUMEROSERIE = "
                  ":PNUMEROSERIE AND NUMCUPOMINTERNO = :PNUMCUPOMINTERNO");
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PNUMEROSERIE").AsString(serie);
        q->ParamByName("PNUMCUPOMINTERNO").AsString(NumCupomInterno);
        q->Open();
        // An UPDATE that matches no row raises no error, so the existence is tested beforehand.
        // That is what lets the caller learn, through false, that the cancellation was not stored.
        const bool existe = !q->Eof();
        q->Close();
        if (!existe) {
            LiberaQuery(q);
            return false;
        }
        q->SetSQL("UPDATE COMPLCFESAT SET CANCELAMENTOXML = :PCANCELAMENTOXML WHERE CODEMPRESA = :PCODEMPRESA AND "
                  "NUMEROSERIE = :PNUMEROSERIE AND NUMCUPOMINTERNO = :PNUMCUPOMINTERNO");
        q->ParamByName("PCANCELAMENTOXML").AsString(CfeCancelamento->XML());
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PNUMEROSERIE").AsString(serie);
        q->ParamByName("PNUMCUPOMINTERNO").AsString(NumCupomInterno);
        q->ExecSQL();
        LiberaQuery(q);
        return true;
    }
    if (!Cfe) return false;
    plat::TXMLNode* inf = No(Cfe, "infCFe");
    plat::TXMLNode* ide = No(inf, "ide");
    plat::TXMLNode* dest = No(inf, "dest");
    const std::string id = inf ? inf->Attribute("Id") : std::string();
    // The Id has a prefix before the 44-digit access key, so the last 44 characters are taken:
    // from an Id of 47 characters the first 3 are dropped. An Id of 44 characters or fewer is used
    // whole, and a missing infCFe gives an empty key.
    const std::string chave = id.size() > 44 ? id.substr(id.size() - 44) : id;
    // The key is also left in the open closing, if there is one, for the rest of the sale to use.
    // This happens before the INSERT, so it is set even when the INSERT then fails.
    if (TEncerramento* e = vendas::Encerramento()) e->ChaveAcesso = chave;
    const std::string dEmi = TextoNo(ide, "dEmi"), hEmi = TextoNo(ide, "hEmi");
    // The buyer is identified by either a CPF or a CNPJ, and the absent one reads as "". Joining
    // the two gives whichever is present, or an empty text for an unidentified buyer.
    const std::string cpfCnpj = TextoNo(dest, "CPF") + TextoNo(dest, "CNPJ");
    q->SetSQL("INSERT INTO COMPLCFESAT (CODEMPRESA, NUMEROSERIE, NUMCUPOMINTERNO, NUMCUPOMSAT, STATUS, CHAVEACESSO, "
              "CFEXML, CANCELAMENTOXML, PROTOCOLO, IMPEXTRATO, TIPOAMBIENTE, MOTIVOCANC, DATAHORAEMISSAO, SINCEMISSAO, "
              "SINCCANCELAMENTO, SINCERRO, QRCODE, NOMEDEST, CPFCNPJDEST) VALUES (:PCODEMPRESA, :PNUMEROSERIE, "
              ":PNUMCUPOMINTERNO, :PNUMCUPOMSAT, 'A', :PCHAVEACESSO, :PCFEXML, '', '', 'N', :PTIPOAMBIENTE, '', "
              ":PDATAHORAEMISSAO, 0, 0, '', :PQRCODE, :PNOMEDEST, :PCPFCNPJDEST)");
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->ParamByName("PNUMEROSERIE").AsString(TextoNo(ide, "nserieSAT"));
    q->ParamByName("PNUMCUPOMINTERNO").AsString(DocumentoCFe());
    q->ParamByName("PNUMCUPOMSAT").AsString(TextoNo(ide, "nCFe"));
    q->ParamByName("PCHAVEACESSO").AsString(chave);
    q->ParamByName("PCFEXML").AsString(Cfe->XML());
    q->ParamByName("PTIPOAMBIENTE").AsString(TextoNo(ide, "tpAmb"));
    q->ParamByName("PDATAHORAEMISSAO").AsDateTime(DataHoraCFe(dEmi, hEmi));
    // The QR text has five fields parted by bars: key, date and hour run together, total, buyer
    // and signature. The total is the raw XML text, such as 25.90, so its decimal point is kept.
    // With no buyer the field is empty but both bars remain, which keeps the signature in fifth
    // place.
    q->ParamByName("PQRCODE").AsString(chave + "|" + dEmi + hEmi + "|" + TextoNo(No(inf, "total"), "vCFe") + "|" +
                                       cpfCnpj + "|" + TextoNo(ide, "assinaturaQRCODE"));
    q->ParamByName("PNOMEDEST").AsString(TextoNo(dest, "xNome"));
    q->ParamByName("PCPFCNPJDEST").AsString(cpfCnpj);
    q->ExecSQL();
    LiberaQuery(q);
    return true;
}

bool TDmFireBird::FAtualizaTabelasCFe(plat::TXMLNode* Cfe) {
    // Replaces the amounts calculated at the closing with those the device authorised, first in
    // the items and then in the header. It needs the rows of GravaCFeSAT under the same document
    // number and returns false if there are none. A document without infCFe, or with fewer items
    // than rows, raises an exception.
    vendas::Debug("Iniciando processo FAtualizaTabelasCFe");
    const std::string empresa = vendas::Empresa(params_);
    const std::string documento = DocumentoCFe();
    TCfesatiDao itensDao(*CnMirvano);
    vendas::Debug("Criou ItemCFeDAO, empresa:" + empresa);
    std::unique_ptr<TColCfesati> lista = itensDao.listar(empresa, documento);
    if (!lista || lista->Count() == 0) return false;
    if (params_.UsaMFe) vendas::Debug("Retorno a coleção de Empresa: " + empresa + " CodPedido: " + documento);

    // The rows pair with the det elements by position: in the order of their item numbers.
    std::vector<TCfesati*> itens;
    // These are plain pointers into lista, which keeps ownership, so lista must outlive the
    // vector. Sorting the pointers leaves the collection itself in its original order.
    for (int i = 0; i < lista->Count(); ++i) itens.push_back(lista->GetItem(i));
    std::stable_sort(itens.begin(), itens.end(), [](const TCfesati* a, const TCfesati* b) { return a->Item < b->Item; });

    plat::TXMLNode* inf = No(Cfe, "infCFe");
    if (!inf) throw plat::Exception("O CF-e não possui o grupo infCFe.");
    std::vector<plat::TXMLNode*> dets;
    for (int i = 0; i < inf->ChildCount(); ++i) {
        plat::TXMLNode* n = inf->ChildAt(i);
        // The children of infCFe include other groups, and possibly the text nodes between
        // elements, so both type and name are tested. The det elements keep the order in which the
        // document has them.
        if (n->NodeType() == plat::TNodeType::ntElement && n->LocalName() == "det") dets.push_back(n);
    }
    bool resultado = true;
    double somaBasePis = 0, somaBaseCofins = 0, somaBaseIss = 0;
    for (std::size_t i = 0; i < itens.size(); ++i) {
        if (i >= dets.size())
            throw plat::Exception("O CF-e não possui o item " + plat::IntToStr(static_cast<int>(i) + 1) + ".");
        plat::TXMLNode* prod = No(dets[i], "prod");
        plat::TXMLNode* imposto = No(dets[i], "imposto");
        double icms = 0, pis = 0, basePis = 0, cofins = 0, baseCofins = 0, iss = 0, baseIss = 0;
        // The ICMS amount is read from the ICMS00 group alone; an item whose document carries
        // another ICMS group keeps 0.
        if (plat::TXMLNode* g = No(No(imposto, "ICMS"), "ICMS00")) icms = ValorNo(g, "vICMS");
        // Picks the amount from the first group that applies: by rate, by quantity, then the
        // "other" group. The first two count just when their amount is above zero. The base comes
        // from the rate group alone: PISAliq with vBC 100.00 and vPIS 1.65 gives 1.65 on 100.00,
        // while PISQtde with vPIS 0.80 gives 0.80 and leaves the base at 0.
        auto pisCofins = [&](const char* grupo, const char* aliq, const char* qtde, const char* outr, const char* campo,
                             double& valor, double& base) {
            plat::TXMLNode* g = No(imposto, grupo);
            if (plat::TXMLNode* a = No(g, aliq); a && ValorNo(a, campo) > 0) {
                valor = ValorNo(a, campo);
                base = ValorNo(a, "vBC");
            } else if (plat::TXMLNode* qt = No(g, qtde); qt && ValorNo(qt, campo) > 0) {
                valor = ValorNo(qt, campo);
            } else if (plat::TXMLNode* o = No(g, outr)) {
                valor = ValorNo(o, campo);
            }
        };
        pisCofins("PIS", "PISAliq", "PISQtde", "PISOutr", "vPIS", pis, basePis);
        pisCofins("COFINS", "COFINSAliq", "COFINSQtde", "COFINSOutr", "vCOFINS", cofins, baseCofins);
        if (plat::TXMLNode* g = No(imposto, "ISSQN")) {
            iss = ValorNo(g, "vISSQN");
            baseIss = ValorNo(g, "vBC");
        }
        // A reference to the row as it was read, so the fields not assigned here go back to
        // alterar with the values they had.
        TCfesati& item = *itens[i];
        item.Vlricms = icms;
        item.Vlrpis = pis;
        item.Vlrbasepis = basePis;
        item.Vlrcofins = cofins;
        item.Vlrbasecofins = baseCofins;
        item.Vlriss = iss;
        item.Vlrbaseiss = baseIss;
        item.Totalitem = ValorNo(prod, "vItem");
        // A discount or surcharge on the subtotal is shared among the items in the document, so
        // the row adds that share to the item's own value: vDesc 1.00 with vRatDesc 0.50 is stored
        // as 1.50.
        item.Descontovlr = ValorNo(prod, "vDesc") + ValorNo(prod, "vRatDesc");
        item.Acrescimovlr = ValorNo(prod, "vOutro") + ValorNo(prod, "vRatAcr");
        somaBasePis += basePis;
        somaBaseCofins += baseCofins;
        somaBaseIss += baseIss;
        vendas::Debug("Irei atualizar a tabela Cfesati com NumCupomSAT: " + documento + " Codprod: " + item.Codprod +
              " Grade: " + item.Codgrade + " Item: " + item.Item);
        // After the first row that alterar refuses, the flag stays false and no further row is
        // written. The loop still reads the remaining items, and the header is then left
        // untouched.
        if (resultado) resultado = itensDao.alterar(item);
    }
    if (!resultado) return false;

    plat::TXMLNode* ide = No(inf, "ide");
    plat::TXMLNode* total = No(inf, "total");
    TCfesatcDao cabecalhoDao(*CnMirvano);
    std::unique_ptr<TCfesatc> c = cabecalhoDao.buscar(empresa, TextoNo(ide, "nserieSAT"), documento);
    // A header that is not found does not count as a failure: the items have been updated by now
    // and the method answers true.
    if (!c) return true;
    // The hour is passed as "" so that this field holds the date alone; the time goes to
    // Horaemissao as text.
    c->Dt_emissao = DataHoraCFe(TextoNo(ide, "dEmi"), "");
    c->Horaemissao = HoraCFe(TextoNo(ide, "hEmi"));
    plat::TXMLNode* icmsTot = No(total, "ICMSTot");
    plat::TXMLNode* issqnTot = No(total, "ISSQNtot");
    c->Totalicms = ValorNo(icmsTot, "vICMS");
    // The document totals goods and services in separate groups, so PIS and COFINS add both: 1.65
    // in ICMSTot and 0.33 in ISSQNtot give 1.98. The bases below come from the sums gathered in
    // the item loop.
    c->Totalpis = ValorNo(icmsTot, "vPIS") + ValorNo(issqnTot, "vPIS");
    c->Totalcofins = ValorNo(icmsTot, "vCOFINS") + ValorNo(issqnTot, "vCOFINS");
    c->Totaliss = ValorNo(issqnTot, "vISS");
    c->Vlrbasepis = somaBasePis;
    c->Vlrbasecofins = somaBaseCofins;
    c->Vlrbaseiss = somaBaseIss;
    c->Totalcupom = ValorNo(total, "vCFe");
    plat::TXMLNode* descAcr = No(total, "DescAcrEntr");
    // These hold just the discount or surcharge given on the subtotal. When the group is missing
    // both become 0, replacing what GravaCFeSAT had stored.
    c->Vlrdesconto = ValorNo(descAcr, "vDescSubtot");
    c->Outrasdespesas = ValorNo(descAcr, "vAcresSubtot");
    // The number given by the device first reaches the header here, because the INSERT at the
    // closing does not fill this column.
    c->NumCupomSAT = TextoNo(ide, "nCFe");
    vendas::Debug("Irei atualizar a tabela Cfesatc com NumCupomSAT:" + c->NumCupomSAT);
    return cabecalhoDao.alterar(*c);
}

// ---- SAT session, serials and payment identifiers -----------------------------------------

void TDmFireBird::ReiniciaSessaoSat(int Sessao) {
    const std::string pdv = paf::Funcoes().ZerosEsquerda(params_.Pdv, 4);
    // The till's number is the only text that reaches the statement: digits only, so it can
    // never change what the statement does.
    if (pdv.size() != 4 || !std::all_of(pdv.begin(), pdv.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        throw plat::Exception("Número do PDV inválido para a sessão do SAT: " + params_.Pdv);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Each till has its own sequence, so till "12" uses G_SAT_COD_SESSAO_PDV0012. The name and the
    // start value are joined into the text because a DDL statement does not take them as
    // parameters. The start value is one below the session asked for: Sessao 500 sends 499.
    q->SetSQL("ALTER SEQUENCE G_SAT_COD_SESSAO_PDV" + pdv + " " + "RESTART WITH " + plat::IntToStr(Sessao - 1));
    try {
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

std::unique_ptr<std::vector<std::string>> TDmFireBird::ListaNumerosSerieSat() {
    // Answers a list even when the company has no device registered; it is then empty, not null.
    // The company loaded at the till comes first, and the code in the settings serves when none is
    // loaded or its code is empty.
    auto lista = std::make_unique<std::vector<std::string>>();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT NUMEROSERIE FROM PARASAT WHERE PARASAT.CODEMPRESA = :PCODEMPRESA");
    TEmpresa* empresa = EmpresaPdv();
    q->ParamByName("PCODEMPRESA").AsString(empresa && !empresa->CodEmpresa.empty() ? empresa->CodEmpresa
                                                                                   : params_.CodEmpresa);
    try {
        q->Open();
        for (; !q->Eof(); q->Next()) lista->push_back(consultas::Texto(*q, "NUMEROSERIE"));
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    return lista;
}

void TDmFireBird::AtualizaIdentificacaoPagamentoCartao(const std::string& CodEmpresa, const std::string& Pdv,
                                                       const std::string& Cupom, const std::string& Identificacao,
                                                       int IdPagamento, int IdRespostaFiscal,
                                                       const std::string& ChaveRequisicao) {
    // Completes a card row that the sale has already written, found by company, till, coupon and
    // identification. When no row matches, the UPDATE changes nothing and no error is raised, so
    // this must run after the row is stored.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("UPDATE ENCCARTAO SET IDPAGAMENTO = :PIDPAGAMENTO, IDRESPOSTAFISCAL = :PIDRESPOSTAFISCAL, "
                  "CHAVEREQUISICAO = :PCHAVEREQUISICAO WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND CUPOM = "
                  ":PCUPOM AND IDENTIFICACAO = :PIDENTIFICACAO");
        q->ParamByName("PIDPAGAMENTO").AsInteger(IdPagamento);
        q->ParamByName("PIDRESPOSTAFISCAL").AsInteger(IdRespostaFiscal);
        q->ParamByName("PCHAVEREQUISICAO").AsString(ChaveRequisicao);
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PPDV").AsString(Pdv);
        q->ParamByName("PCUPOM").AsString(Cupom);
        q->ParamByName("PIDENTIFICACAO").AsString(Identificacao);
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a atualização da EncCartao\r") + e.what() +
                              "\rEntre em contato com o suporte!");
    }
    LiberaQuery(q);
}

std::string TDmFireBird::SqlAtualizaIdentificacaoConvEnceFat() {
    // Gives just the statement text; the caller prepares it and must assign the nine distinct
    // parameters. Their names equal the columns, without the P in front that the other statements
    // here use.
    return "UPDATE CONVENCEFAT SET CONVENIADO = :CONVENIADO, VALOR = :VALOR, CODAUTORIZACAO = :CODAUTORIZACAO, "
           "IDPAGAMENTO = :IDPAGAMENTO, IDRESPOSTAFISCAL = :IDRESPOSTAFISCAL, CHAVEREQUISICAO = :CHAVEREQUISICAO "
           "WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO AND CODPEDIDO = :CODPEDIDO AND CONVENIO = "
           ":CONVENIO AND MATRICULA = :MATRICULA";
}

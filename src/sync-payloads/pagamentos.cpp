// The payment lists of the upload documents.
#include <cmath>

#include "dav/condpag.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "posdata-interface/dmpdvfisc.h"
#include "pos-records/finance/preterc.h"
#include "pos-records/parameters/dbacesso.h"
#include "general/funcoesmirvano.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/parcpedc.h"
#include "sync-payloads/textos.h"
#include "pos-model/filial.h"

using dbacesso::LeTexto;
using plat::db::Query;
using textospayload::PontoDecimal;

namespace {

using PQuery = TAuxiliarSincronizacao::PQuery;

// Tests the text, not the number: "0" counts as present, so only a total that is missing or blank
// skips its step.
bool Presente(const std::string& total) { return !total.empty(); }
// The comparison is with the exact text "0". "" and "0" skip the step, while "0.00" would still
// run it.
bool PresenteNaoZero(const std::string& total) { return !total.empty() && total != "0"; }

// A column the query did not select reads as empty text, the same as an empty value. One reading
// path can thus serve rows whose queries select different columns.
std::string Coluna(Query& q, const char* nome) {
    plat::db::Field* f = q.FindField(nome);
    return f ? f->AsString() : std::string();
}

// A total the builder wrote; read without creating the element the builder left out.
std::string Total(cupom::TXMLCupomType& doc, const char* nome) {
    // A missing element and an empty one both answer "", so the tests above treat them alike.
    plat::TXMLNode* n = doc.FindChild(nome);
    return n ? n->Text() : std::string();
}

// Blank text, or text that is no whole number, becomes 0 and never throws: " 42 " gives 42, "A42"
// gives 0.
int InteiroOuZero(const std::string& texto) { return plat::StrToIntDef(plat::Trim(texto), 0); }

} // namespace

// Agreements of one sale, returned open on the first row. The flag controls two pieces of the SQL,
// the CODAUTORIZACAO column and the DOCUREC join it reads from; adding one without the other makes
// the statement invalid. An agreement whose CONVENIO has no CARTCON row is dropped by the inner
// join.
PQuery TAuxiliarSincronizacao::RetornaConvenios(const std::string& codEmpresa, const std::string& tipoPedido,
                                                const std::string& codPedido, bool comAutorizacao) {
    std::string sql = "SELECT DISTINCT CONVENCEFAT.*, ";
    if (comAutorizacao) sql += "COALESCE(DOCUREC.CODAUTORIZACAO, '') AS CODAUTORIZACAO, ";
    sql += "CARTCON.COD_CONV_JAVA, CARTCON.COD_CONV_PLANO_JAVA FROM CONVENCEFAT "
           "INNER JOIN CARTCON ON CARTCON.CODIGO = CONVENCEFAT.CONVENIO ";
    // A left join, so an agreement without a receivable still comes back, with its authorisation
    // turned to '' by the COALESCE. The receivable's key is always '56' before the order code,
    // whatever tipoPedido is: order 01123456 is looked up as 5601123456.
    if (comAutorizacao)
        sql += "LEFT JOIN DOCUREC ON DOCUREC.CODEMPRESA = CONVENCEFAT.CODEMPRESA "
               "AND DOCUREC.NUMDOCORIG = '56' || CONVENCEFAT.CODPEDIDO ";
    sql += "WHERE CONVENCEFAT.CODEMPRESA = :PCodEmpresa AND CARTCON.TIPO = '2' "
           "AND CONVENCEFAT.TIPOPEDIDO = :PTipoPedido AND CONVENCEFAT.CODPEDIDO = :PCodPedido";
    PQuery q = CriaDataSet();
    q->SetSQL(sql);
    q->ParamByName("PCodEmpresa").AsString(codEmpresa);
    q->ParamByName("PTipoPedido").AsString(tipoPedido);
    q->ParamByName("PCodPedido").AsString(codPedido);
    q->Open();
    return q;
}

// Both joins are inner: a financing whose company or plan is not registered gives no row, so no
// entry without its COD_CONV_JAVA and COD_PLANO_JAVA sources reaches the document.
PQuery TAuxiliarSincronizacao::RetornaFinanciamentos(const std::string& codEmpresa, const std::string& tipoVenda,
                                                     const std::string& codVenda) {
    PQuery q = CriaDataSet();
    q->SetSQL("SELECT DISTINCT FINANCIAMENTO.*, FINANCEIRA.COD_CONV_JAVA, PLANOSFINANC.COD_PLANO_JAVA "
              "FROM FINANCIAMENTO INNER JOIN FINANCEIRA ON FINANCEIRA.CODFINANCEIRA = FINANCIAMENTO.CODFINANCEIRA "
              "INNER JOIN PLANOSFINANC ON PLANOSFINANC.CODPLANO = FINANCIAMENTO.CODPLANO "
              "WHERE FINANCIAMENTO.CODEMPRESA = :PCodEmpresa AND FINANCIAMENTO.TIPOVENDA = :PTipoVenda "
              "AND FINANCIAMENTO.CODVENDA = :PCodVenda");
    q->ParamByName("PCodEmpresa").AsString(codEmpresa);
    q->ParamByName("PTipoVenda").AsString(tipoVenda);
    q->ParamByName("PCodVenda").AsString(codVenda);
    q->Open();
    return q;
}

// Cards found by till and coupon number instead of by order. The value comes back as VALOR and the
// document text as DADOS, both out of ENCCARTAO.*, unlike the aliases of RetornaCartoesPedido; the
// caller has to pick the column names to match the query it ran.
PQuery TAuxiliarSincronizacao::RetornaCartoesCupom(const std::string& codEmpresa, const std::string& pdv,
                                                   const std::string& cupom) {
    PQuery q = CriaDataSet();
    q->SetSQL("SELECT DISTINCT ENCCARTAO.*, COALESCE(DOCUREC.CODAUTORIZACAO, '') AS CODAUTORIZACAO, "
              "CARTCON.COD_CONV_JAVA, CARTCON.COD_CONV_PLANO_JAVA FROM ENCCARTAO "
              "INNER JOIN CARTCON ON CARTCON.CODIGO = ENCCARTAO.CONVENIO "
              "LEFT JOIN DOCUREC ON DOCUREC.CODEMPRESA = ENCCARTAO.CODEMPRESA "
              "AND DOCUREC.NUMDOCORIG = '56' || ENCCARTAO.CODDOCTO "
              "WHERE ENCCARTAO.CODEMPRESA = :PCodEmpresa AND ENCCARTAO.PDV = :PPdv AND ENCCARTAO.CUPOM = :PCupom");
    q->ParamByName("PCodEmpresa").AsString(codEmpresa);
    q->ParamByName("PPdv").AsString(pdv);
    q->ParamByName("PCupom").AsString(cupom);
    q->Open();
    return q;
}

// Cards of an order, in two attempts: first the card records matched through the till and coupon
// held inside the order code, then, if there are none, the card total on the order itself. Both
// statements give the same column names, so the caller need not know which one answered.
PQuery TAuxiliarSincronizacao::RetornaCartoesPedido(const std::string& codEmpresa, const std::string& tipoPedido,
                                                    const TFilial* filial, const std::string& codPedido) {
    // A null branch counts as one without the checkout, and the authorisation is then read from
    // DOCUREC.
    const bool checkout = filial && filial->UtilizaMirvanoCheckout;
    std::string sql = "SELECT DISTINCT ENCCARTAO.VALOR AS VLRCARTAO, ";
    // With the checkout, authorisation and document come from the card record itself; otherwise
    // from the joined receivable. Either way they are named CODAUTORIZACAO and CODDOCTO, the names
    // the caller reads.
    sql += checkout ? "COALESCE(ENCCARTAO.CODAUTORIZACAO, '') AS CODAUTORIZACAO, "
                      "COALESCE(ENCCARTAO.DOCTOAUTORIZACAO, '') AS CODDOCTO, "
                    : "COALESCE(DOCUREC.CODAUTORIZACAO, '') AS CODAUTORIZACAO, DOCUREC.DOCTOAUTORIZACAO AS CODDOCTO, ";
    // The order code is cut into till and coupon: 01123456 gives till 01, padded to 0001, and
    // coupon 123456. The receivable's key is then rebuilt from the card record, '56' with till
    // characters 3 and 4 and the coupon, 5601123456. CODVINCULO also ties the receivable to the
    // card's own CONVENIO, so a sale paid with two different agreements does not mix their
    // authorisations.
    sql += "CARTCON.COD_CONV_JAVA, CARTCON.COD_CONV_PLANO_JAVA FROM ENCCARTAO "
           "INNER JOIN CARTCON ON CARTCON.CODIGO = ENCCARTAO.CONVENIO "
           "INNER JOIN ENCEFAT ON ENCEFAT.CODEMPRESA = ENCCARTAO.CODEMPRESA "
           "AND LPAD(SUBSTRING(ENCEFAT.CODPEDIDO FROM 1 FOR 2), 4, '0') = ENCCARTAO.PDV "
           "AND SUBSTRING(ENCEFAT.CODPEDIDO FROM 3 FOR 6) = ENCCARTAO.CUPOM "
           "LEFT JOIN DOCUREC ON DOCUREC.CODEMPRESA = ENCCARTAO.CODEMPRESA "
           "AND DOCUREC.NUMDOCORIG = '56' || SUBSTRING(ENCCARTAO.PDV FROM 3 FOR 2) || ENCCARTAO.CUPOM "
           "AND DOCUREC.CODVINCULO = ENCCARTAO.CONVENIO "
           "WHERE ENCEFAT.CODEMPRESA = :PCodEmpresa AND ENCEFAT.TIPOPEDIDO = :PTipoPedido "
           "AND ENCEFAT.CODPEDIDO = :PCodPedido";
    PQuery q = CriaDataSet();
    // Runs either statement on the same dataset. It closes the first result before changing the
    // SQL and binds the parameters again after it; both texts must keep the same three parameter
    // names.
    auto abre = [&](const std::string& texto) {
        q->Close();
        q->SetSQL(texto);
        q->ParamByName("PCodEmpresa").AsString(codEmpresa);
        q->ParamByName("PTipoPedido").AsString(tipoPedido);
        q->ParamByName("PCodPedido").AsString(codPedido);
        q->Open();
    };
    abre(sql);
    // No card record matched, so the order's own VLRCARTAO and CONVENIO stand in for it. If the
    // CONVENIO is not in CARTCON, this result is empty too.
    if (q->Eof())
        abre("SELECT DISTINCT ENCEFAT.VLRCARTAO, COALESCE(DOCUREC.CODAUTORIZACAO, '') AS CODAUTORIZACAO, "
             "DOCUREC.CODDOCTO, CARTCON.COD_CONV_JAVA, CARTCON.COD_CONV_PLANO_JAVA FROM ENCEFAT "
             "INNER JOIN CARTCON ON CARTCON.CODIGO = ENCEFAT.CONVENIO "
             "LEFT JOIN DOCUREC ON DOCUREC.CODEMPRESA = ENCEFAT.CODEMPRESA "
             "AND DOCUREC.NUMDOCORIG = '56' || ENCEFAT.CODPEDIDO "
             "WHERE ENCEFAT.CODEMPRESA = :PCodEmpresa AND ENCEFAT.TIPOPEDIDO = :PTipoPedido "
             "AND ENCEFAT.CODPEDIDO = :PCodPedido");
    return q;
}

// Wallet payments of one order. IDCARTEIRADIGITALMIRVANOWEB is the wallet's identifier for the
// upload, not the local ID used in the join, and AdicionaPagamentos refuses values below 1.
PQuery TAuxiliarSincronizacao::RetornaPagamentosDigitais(const std::string& codEmpresa, const std::string& tipoPedido,
                                                         const std::string& codPedido) {
    PQuery q = CriaDataSet();
    q->SetSQL("SELECT DISTINCT PAGAMENTODIGITAL.VALOR AS VLRCARTEIRADIGITAL, "
              "CARTEIRADIGITAL.IDCARTEIRADIGITALMIRVANOWEB FROM PAGAMENTODIGITAL "
              "INNER JOIN CARTEIRADIGITAL ON CARTEIRADIGITAL.ID = PAGAMENTODIGITAL.IDCARTEIRADIGITAL "
              "WHERE PAGAMENTODIGITAL.CODEMPRESA = :PCodEmpresa AND PAGAMENTODIGITAL.TIPOPEDIDO = :PTipoPedido "
              "AND PAGAMENTODIGITAL.CODPEDIDO = :PCodPedido");
    q->ParamByName("PCodEmpresa").AsString(codEmpresa);
    q->ParamByName("PTipoPedido").AsString(tipoPedido);
    q->ParamByName("PCodPedido").AsString(codPedido);
    q->Open();
    return q;
}

// Credits are matched by DOCUMENTOBAIXA, which here takes the bare document key without the "56"
// put before the cheque keys. Only rows with TIPOREGISTRO 'M' count, and the caller adds up their
// VALORMOVIMENTO.
PQuery TAuxiliarSincronizacao::RetornaCreditos(const std::string& codEmpresa, const std::string& documentoBaixa) {
    PQuery q = CriaDataSet();
    q->SetSQL("SELECT CREDITOS.* FROM CREDITOS WHERE CREDITOS.CODEMPRESA = :PCodEmpresa "
              "AND CREDITOS.DOCUMENTOBAIXA = :PDocumentoBaixa AND CREDITOS.TIPOREGISTRO = 'M'");
    q->ParamByName("PCodEmpresa").AsString(codEmpresa);
    q->ParamByName("PDocumentoBaixa").AsString(documentoBaixa);
    q->Open();
    return q;
}

// Cuts out what stands between "DOC=" and the next blank: "NSU=1 DOC=004512 AUT=9" gives "004512".
// Without the mark, or without a blank after it, the answer is empty, which the caller turns into
// 0.
std::string TAuxiliarSincronizacao::RetornaDocumentoCartao(const std::string& texto) {
    const int p = plat::Pos("DOC=", texto);
    if (p == 0) return "";
    const std::string t = plat::Copy(texto, p, static_cast<int>(texto.size()));
    const int branco = plat::Pos(" ", t);
    if (branco == 0) return "";
    // Positions count from 1, so 5 is the first character after "DOC=". In the example the blank
    // is at 11, leaving 11 - 5 = 6 characters.
    return plat::Copy(t, 5, branco - 5);
}

// Fills the payment lists of a document whose totals are already written, since those totals
// decide which steps run. The document type decides the key each search uses. It answers false
// only for a wallet without a valid web identifier, and the document then keeps whatever was added
// before that point.
bool TAuxiliarSincronizacao::AdicionaPagamentos(TTipoDocumentoPagamento tipo, Query& linha,
                                                cupom::TXMLCupomType& doc, const TFilial* filial) {
    TFuncoesMirvano& f = CriaFuncoesMirvano();
    const bool nfce = tipo == TTipoDocumentoPagamento::NFCe;
    const bool cfe = tipo == TTipoDocumentoPagamento::CFeSat;
    const bool ecf = tipo == TTipoDocumentoPagamento::ImpressoraFiscal;
    const std::string codEmpresa = plat::Trim(LeTexto(linha, "CodEmpresa"));
    // Read through Coluna because a row may lack these columns; the key is then empty.
    const std::string codPedido = plat::Trim(Coluna(linha, "CODPEDIDO"));
    const std::string tipoPedido = plat::Trim(Coluna(linha, "TIPOPEDIDO"));
    const std::string pdv = plat::Trim(Coluna(linha, "Pdv"));
    // The fiscal printer's keys: till characters 3 and 4, then the document's own COO.
    auto chaveEcf = [&] { return plat::Copy(pdv, 3, 2) + doc.Get_coo(); };

    // 1. Payment term or loose instalments.
    if (Presente(Total(doc, "vlrReceber"))) {
        // A term code on the sale takes precedence; instalments are searched only when it is
        // blank. A code that is not found sets nothing and does not fall back to the instalments.
        const std::string codPrazo = plat::Trim(Coluna(linha, "CODPRAZO"));
        if (!codPrazo.empty()) {
            TCondpagDaoImpl dao(conexao_);
            if (auto prazo = dao.buscar(codPrazo)) doc.Set_codCondPag(prazo->Cod_condpag_java);
        } else {
            TParcpedcDao dao(conexao_);
            // Only the CF-e is searched under its own order type; the other documents use "56",
            // the printer with its till and COO key.
            auto plano = cfe ? dao.buscar(codEmpresa, tipoPedido, codPedido)
                             : dao.buscar(codEmpresa, "56", ecf ? chaveEcf() : codPedido);
            if (plano) AdicionaParcelasAvulsas(doc, *plano);
        }
    }

    // 2. Cheques.
    if (Presente(Total(doc, "vlrCheque")) || Presente(Total(doc, "vlrChequePre"))) {
        // One search serves both cheque totals, so a sale with cash and post-dated cheques does
        // not list them twice.
        TPretercDaoImpl dao(conexao_);
        std::unique_ptr<TColPreterc> cheques;
        if (nfce) {
            cheques = dao.buscarPorDocumento(codEmpresa, "56" + codPedido);
            // Second key, tried only when the first search returns null: series 1 and number 4521
            // give "56" + "01" + "00004521".
            if (!cheques)
                cheques = dao.buscarPorDocumento(codEmpresa, "56" + f.ZerosEsquerda(Coluna(linha, "SERIE"), 2) +
                                                                 f.ZerosEsquerda(Coluna(linha, "NUMNF"), 8));
        } else {
            cheques = dao.buscarPorDocumento(codEmpresa, cfe ? tipoPedido + codPedido : "56" + chaveEcf());
        }
        // A null list means no cheques were found and the loop does not run.
        for (int i = 0; cheques && i < cheques->Count(); ++i) {
            const TPreterc* c = cheques->GetItem(i);
            cupom::TXMLChequeJavaType* item = doc.Get_cheques()->Add();
            const std::string banco = c->GetCodbanco();
            // The bank code is brought to three digits: "00341" keeps its last three, "341", and
            // "1" becomes "001".
            item->Set_codBanco(f.ZerosEsquerda(banco.size() > 3 ? banco.substr(banco.size() - 3) : banco, 3));
            item->Set_nomeBanco(c->GetNomebanco());
            item->Set_codAgencia(c->GetCodagen());
            item->Set_numConta(c->GetConta());
            item->Set_sacado(c->GetSacado());
            item->Set_telefone(c->GetTelefone());
            item->Set_cpfCnpj(c->GetCgccpf());
            item->Set_dataEmissao(textospayload::DataMeiaNoite(c->GetDt_emissao().value));
            item->Set_dataEntrada(textospayload::DataMeiaNoite(c->GetDt_entrada().value));
            item->Set_valor(textospayload::PontoGeral(c->GetVlrcheque()));
            item->Set_historico(c->GetHistorico());
            item->Set_numCheque(c->GetNumcheque());
            item->Set_codCliente(c->GetCodcliente());
        }
    }

    // 3. Agreements.
    if (PresenteNaoZero(Total(doc, "vlrConvenio"))) {
        // The receivable is joined only for a sale that carries a CODDAV.
        const bool comAutorizacao = !plat::Trim(Coluna(linha, "CODDAV")).empty();
        PQuery q = ecf ? RetornaConvenios(codEmpresa, "56", chaveEcf(), comAutorizacao)
                       : RetornaConvenios(codEmpresa, nfce ? "56" : tipoPedido, codPedido, comAutorizacao);
        for (; !q->Eof(); q->Next()) {
            const std::string plano = LeTexto(*q, "COD_CONV_PLANO_JAVA");
            // Without the receivable's join a sale by agreement has no authorisation to read.
            const std::string autorizacao = Coluna(*q, "CODAUTORIZACAO");
            // The plan code chooses the list: an agreement that has one is sent as a card, one
            // without it as an agreement. Each row goes to exactly one of the two.
            if (!plano.empty()) {
                cupom::TXMLCartaoJavaType* item = doc.Get_cartoes()->Add();
                item->Set_valor(PontoDecimal(LeTexto(*q, "VALOR")));
                item->Set_codAutorizacao(autorizacao);
                item->Set_docGerado(0);
                item->Set_idCartao(LeTexto(*q, "COD_CONV_JAVA"));
                item->Set_idPlano(plano);
            } else {
                cupom::TXMLConvenioJavaType* item = doc.Get_convenios()->Add();
                item->Set_matricula(LeTexto(*q, "MATRICULA"));
                item->Set_conveniado(LeTexto(*q, "CONVENIADO"));
                item->Set_vlrConvenio(PontoDecimal(LeTexto(*q, "VALOR")));
                item->Set_codAutorizacao(autorizacao);
                item->Set_idConvenioCartao(LeTexto(*q, "COD_CONV_JAVA"));
            }
        }
    }

    // 4. Finance companies.
    if (PresenteNaoZero(Total(doc, "vlrFinanceira"))) {
        PQuery q = RetornaFinanciamentos(codEmpresa, "56", nfce ? codPedido : chaveEcf());
        for (; !q->Eof(); q->Next()) {
            cupom::TXMLFinanceiraJavaType* item = doc.Get_financeiras()->Add();
            item->Set_idPlano(LeTexto(*q, "COD_PLANO_JAVA"));
            item->Set_valor(PontoDecimal(LeTexto(*q, "VALORFINANCIADO")));
            item->Set_idConvenioCartao(LeTexto(*q, "COD_CONV_JAVA"));
        }
    }

    // 5. Cards.
    if (PresenteNaoZero(Total(doc, "vlrCartao")) && (!cfe || params_.UsaSatCfe || params_.UsaMFe)) {
        // Decides both the query and, below, the columns read from it: VLRCARTAO and CODDOCTO by
        // order, VALOR and DADOS by coupon. Change the two together.
        const bool porPedido = cfe || (nfce && params_.UsaNFCe);
        PQuery q;
        // Only the NFC-e hands its branch on, so a CF-e always takes the authorisation from the
        // receivable. When the search is by coupon, the NFC-e takes the last six characters of the
        // order code, 123456 from 01123456, and the printer its COO.
        if (porPedido) q = RetornaCartoesPedido(codEmpresa, tipoPedido, nfce ? filial : nullptr, codPedido);
        else if (nfce) q = RetornaCartoesCupom(codEmpresa, pdv, plat::RightStr(codPedido, 6));
        else q = RetornaCartoesCupom(codEmpresa, pdv, doc.Get_coo());
        for (; !q->Eof(); q->Next()) {
            cupom::TXMLCartaoJavaType* item = doc.Get_cartoes()->Add();
            item->Set_valor(PontoDecimal(LeTexto(*q, porPedido ? "VLRCARTAO" : "VALOR")));
            item->Set_codAutorizacao(LeTexto(*q, "CODAUTORIZACAO"));
            const std::string documento = LeTexto(*q, porPedido ? "CODDOCTO" : "DADOS");
            item->Set_docGerado(InteiroOuZero(RetornaDocumentoCartao(documento)));
            // By order, the document column is also read whole as the NSU: "004512" gives nsu
            // 4512, while docGerado stays 0 because there is no "DOC=" mark.
            if (nfce && porPedido) item->Set_nsu(InteiroOuZero(documento));
            item->Set_idCartao(LeTexto(*q, "COD_CONV_JAVA"));
            item->Set_idPlano(LeTexto(*q, "COD_CONV_PLANO_JAVA"));
        }
    }

    // 6. Digital wallets.
    if (nfce && params_.UsaNFCe && PresenteNaoZero(Total(doc, "vlrCarteiraDigital"))) {
        PQuery q = RetornaPagamentosDigitais(codEmpresa, tipoPedido, codPedido);
        for (; !q->Eof(); q->Next()) {
            const int id = dbacesso::LeInteiro(*q, "IDCARTEIRADIGITALMIRVANOWEB");
            // Stops the whole method, so the credits below are not added either.
            if (id < 1) return false;
            cupom::TXMLCarteiraDigitalJavaType* item = doc.Get_carteirasDigitais()->Add();
            item->Set_valor(PontoDecimal(LeTexto(*q, "VLRCARTEIRADIGITAL")));
            item->Set_idCarteiraDigital(id);
        }
    }

    // 7. Customer credits.
    if (!ecf || Presente(Total(doc, "vlrCredito"))) {
        // Outside the printer this runs without looking at vlrCredito, because the total is worked
        // out here from the rows found.
        PQuery q = RetornaCreditos(codEmpresa, ecf ? chaveEcf() : codPedido);
        double soma = 0;
        std::unique_ptr<TOperador> operador;
        // The operator is looked up once, and only if there is a credit to put the user on.
        // Without the data module or the operator, the credits go without a user.
        if (!q->Eof())
            if (TDmPdvFisc* dm = DmPdvFisc()) operador = dm->BuscaOperador(plat::Trim(Coluna(linha, "CODIGOOPERADOR")));
        for (; !q->Eof(); q->Next()) {
            cupom::TXMLCreditoJavaType* item = doc.Get_creditos()->Add();
            item->Set_codigo(LeTexto(*q, "DOCUMENTO"));
            item->Set_codCliente(LeTexto(*q, "CODCLIENTE"));
            item->Set_codFilial(filial ? filial->CodFilialJava : std::string());
            item->Set_observacao("");
            item->Set_dataCredito(LeTexto(*q, "DATAMOVIMENTO"));
            item->Set_valorCredito(PontoDecimal(LeTexto(*q, "VALORMOVIMENTO")));
            if (operador) item->Set_usuario(operador->Usuario);
            soma += dbacesso::LeReal(*q, "VALORMOVIMENTO");
        }
        // The printer's document keeps the total it came with; the others get the sum of their
        // credits, which is zero when there are none.
        if (!ecf) doc.Set_vlrCredito(textospayload::PontoGeral(soma));
    }
    // Also the answer when no step found anything to add.
    return true;
}

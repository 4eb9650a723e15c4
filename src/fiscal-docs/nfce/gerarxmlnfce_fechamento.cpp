// The NFC-e closing groups: total, the home-delivery transport, the 3.10 payments, and the QR
// code put into the signed note.
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "core/funcoes.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "devices/eletronicos/controlenfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce_contexto.h"
#include "fiscal-docs/nfce/gerarxmlnfce_internos.h"
#include "nfe/sending/log.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "pos-model/utilpdv.h"
#include "pos-records/parameters/parafat.h"

using plat::db::Query;
using N = TClassGerarXmlNFCe;
using namespace nfceinterno;

// Sums the exempted ICMS of one note, counting only the items flagged ICMSDESONERADO = 1. An
// aggregate without GROUP BY returns one row even when no item matches, so that case arrives as a
// null V rather than through the Eof branch.
double TClassGerarXmlNFCe::TotalICMSDesonerado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                               const std::string& numero, const std::string& serie) {
    Query q(conexao);
    q.SetSQL("SELECT SUM(VLRICMSDESONERADO) AS V FROM NFSAIDI WHERE CODEMPRESA = :E AND NUMNF = :N AND SERIE = :S "
             "AND ICMSDESONERADO = 1");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(serie);
    q.Open();
    return q.Eof() ? 0.0 : Num(q, "V");
}

namespace nfceinterno {

// Builds the total group from two sources: the header query for taxes, freight and the note total,
// and the item loop's accumulators for products, discounts, surcharges, PIS, COFINS and services.
// It must therefore run after the items, and before the payment group that depends on
// valorTotalNF. The tags form a fixed sequence in the NF-e schema, so the order of the Add calls
// matters.
void GerarTotalNFCe(plat::db::Connection&, TContextoNFCe& ctx, TDocumentoNFe* doc, TNoNFe* infNFe, Query& cab,
                    Query& operacao) {
    const bool l4 = ctx.layout == "4.00";
    TNoNFe* total = N::CriarElemento(doc, "total");
    TNoNFe* t = N::CriarElemento(doc, "ICMSTot");
    Add(doc, t, "vBC", F2(Num(cab, "BASEICM")));
    Add(doc, t, "vICMS", F2(Num(cab, "TOTALICM")));
    // Summed by the header statement as TotalICMSDesonerado sums it.
    const double deson = Num(cab, "TOTALICMSDESONERADO");
    // A negative sum is written as zero; the tag itself is present in both layouts.
    Add(doc, t, "vICMSDeson", F2(deson > 0 ? deson : 0));
    if (l4) {
        double vFCP = Num(cab, "TOTALFCP");
        // The header's FCP total is reduced by the part gathered in fcpSemRetido, never below
        // zero: 10.00 less 3.00 writes 7.00, while 10.00 less 12.00 writes 0.00.
        if (ctx.fcpSemRetido > 0) vFCP = vFCP - ctx.fcpSemRetido > 0 ? vFCP - ctx.fcpSemRetido : 0;
        Add(doc, t, "vFCP", F2(vFCP));
    }
    Add(doc, t, "vBCST", F2(Num(cab, "BASESUBSTRIB")));
    Add(doc, t, "vST", F2(Num(cab, "TOTALICMSST")));
    if (l4) {
        Add(doc, t, "vFCPST", F2(Num(cab, "TOTALFCPST")));
        // Unlike its neighbours, this figure comes from the ICMS groups of the items through the
        // context, not from the header.
        Add(doc, t, "vFCPSTRet", F2(ctx.totalFCPSTRet));
    }
    // The small threshold keeps floating-point residue from opening the pair. Both tags hang on
    // the base alone, so the tax is written even when it is zero.
    if (Num(cab, "TOTALBCMONORET") > 0.001) {
        Add(doc, t, "qBCMonoRet", F2(Num(cab, "TOTALBCMONORET")));
        Add(doc, t, "vICMSMonoRet", F2(Num(cab, "TOTALICMSMONORET")));
    }
    // Rounded once and kept as text, so the log shows exactly the figure that goes into the note.
    const std::string vProd = F2(Arredonda(2, ctx.acc.ValorProdutos));
    RetornaLog().Info("Total, McvProd: " + vProd);
    Add(doc, t, "vProd", vProd);
    Add(doc, t, "vFrete", F2(Num(cab, "FRETE")));
    Add(doc, t, "vSeg", F2(Num(cab, "SEGURO")));
    Add(doc, t, "vDesc", F2(ctx.acc.TotalDesconto));
    Add(doc, t, "vII", "0.00");
    Add(doc, t, "vIPI", F2(Num(cab, "TOTALIPI")));
    if (l4) Add(doc, t, "vIPIDevol", "0.00");
    Add(doc, t, "vPIS", F2(ctx.acc.PISProdutos));
    Add(doc, t, "vCOFINS", F2(ctx.acc.COFINSProdutos));
    Add(doc, t, "vOutro", F2(ctx.acc.TotalAcrescimo));
    // Both conditions are needed to zero the note total: an operation of type D and the
    // import-complement flag at 1. A flag that is blank or not a number counts as 0.
    const bool zera = !operacao.Eof() && plat::Trim(Campo(operacao, "TPOPERACAO")) == "D" &&
                      plat::StrToIntDef(Campo(operacao, "NOTACOMPLEMENTOIMPORTACAO"), 0) == 1;
    const std::string vNF = zera ? "0.00" : F2(Num(cab, "TOTALNF"));
    Add(doc, t, "vNF", vNF);
    // Read back from the text just written, so the payment group has to cover the amount as
    // printed in the note, not the unrounded header value. When the total was zeroed, this is 0 as
    // well.
    ctx.valorTotalNF = std::strtod(vNF.c_str(), nullptr);
    N::AdicionarNo(total, t);
    // Either a service value or an ISS total opens the services group. With services but no ISS,
    // vServ and dCompet still go in while vBC and vISS stay out.
    if (ctx.acc.ValorServicos > 0 || Num(cab, "TOTALISS") > 0) {
        TNoNFe* s = N::CriarElemento(doc, "ISSQNtot");
        Add(doc, s, "vServ", F2(ctx.acc.ValorServicos));
        if (Num(cab, "TOTALISS") > 0) {
            Add(doc, s, "vBC", F2(Num(cab, "BASEISS")));
            Add(doc, s, "vISS", F2(Num(cab, "TOTALISS")));
        }
        // An issuer whose crt is 1 gets no service PIS or COFINS here, whatever the accumulators
        // hold.
        if (ctx.crt != "1") {
            if (ctx.acc.PISServicos > 0) Add(doc, s, "vPIS", F2(ctx.acc.PISServicos));
            if (ctx.acc.COFINSServicos > 0) Add(doc, s, "vCOFINS", F2(ctx.acc.COFINSServicos));
        }
        Add(doc, s, "dCompet", plat::FormatDateTime("yyyy-mm-dd", ctx.emissao));
        if (Num(cab, "VALORISSRETIDO") > 0) Add(doc, s, "vISSRet", F2(Num(cab, "VALORISSRETIDO")));
        N::AdicionarNo(total, s);
        N::AdicionarNo(total, N::CriarElemento(doc, "retTrib"));
    }
    N::AdicionarNo(infNFe, total);
}

// Writes the transport group with a carrier filled in: the one named in the note's header or, when
// the header names none, the issuer itself.
void GerarTranspEntrega(plat::db::Connection& cn, TContextoNFCe&, TDocumentoNFe* doc, Query& emi, Query& cab,
                        TNoNFe* infNFe) {
    TNoNFe* transp = N::CriarElemento(doc, "transp");
    Add(doc, transp, "modFrete", "0");
    TNoNFe* ta = N::CriarElemento(doc, "transporta");
    // The count of digits picks the tag: more than 11 makes a CNPJ padded to 14, anything else a
    // CPF padded to 11. A stored number of 12 digits thus becomes a CNPJ with two leading zeros.
    auto documento = [&](const std::string& d) {
        const std::string n = N::RetornaNumeros(d);
        if (n.size() > 11)
            Add(doc, ta, "CNPJ", StrZero(n, 14));
        else
            Add(doc, ta, "CPF", StrZero(n, 11));
    };
    const std::string codTranspt = plat::Trim(Campo(cab, "CODTRANSPT"));
    if (!codTranspt.empty()) {
        Query t(cn);
        t.SetSQL("SELECT NOME, CGCCPF, CODCIDADE, ENDERECO, ESTADO, INSCEST FROM TRANSPT WHERE CODTRANSPT = :C");
        t.ParamByName("C").AsString(codTranspt);
        t.Open();
        documento(Campo(t, "CGCCPF"));
        Add(doc, ta, "xNome", plat::Trim(Campo(t, "NOME")));
        Add(doc, ta, "IE", plat::Trim(Campo(t, "INSCEST")));
        Add(doc, ta, "xEnder", plat::Trim(Campo(t, "ENDERECO")));
        Add(doc, ta, "xMun", plat::Trim(N::RetornaNomeCidade(cn, Campo(t, "CODCIDADE"))));
        Add(doc, ta, "UF", plat::Trim(Campo(t, "ESTADO")));
    } else {
        documento(Emit(emi, "CGC"));
        Add(doc, ta, "xNome", plat::Trim(Emit(emi, "NOMEEMPRESA")));
        Add(doc, ta, "IE", plat::Trim(Emit(emi, "INSCEST")));
        // The group has a single address tag, so street, number and district are joined into one
        // text.
        Add(doc, ta, "xEnder", Emit(emi, "ENDERECO") + " " + Emit(emi, "NUMERO") + " " + Emit(emi, "BAIRRO"));
        Add(doc, ta, "xMun", plat::Trim(Emit(emi, "CIDADE")));
        Add(doc, ta, "UF", plat::Trim(Emit(emi, "ESTADO")));
    }
    N::AdicionarNo(transp, ta);
    N::AdicionarNo(infNFe, transp);
}

} // namespace nfceinterno

namespace {

// Appends one pag group straight to infNFe, so several payments become sibling groups in the order
// of the calls. The card node, when given, goes after vPag.
void Pagamento(TDocumentoNFe* doc, TNoNFe* infNFe, const std::string& tPag, double valor, TNoNFe* card = nullptr) {
    TNoNFe* p = N::CriarElemento(doc, "pag");
    Add(doc, p, "tPag", tPag);
    Add(doc, p, "vPag", F2(valor));
    if (card) N::AdicionarNo(p, card);
    N::AdicionarNo(infNFe, p);
}

// The document origin of the card rows of the receivables: an imported order whose billing
// operation makes receivables is found by its service order (when one closed it) or by itself;
// otherwise the till's own document.
std::string OrigemDocumento(plat::db::Connection& cn, TContextoNFCe& ctx, Query& fech) {
    const std::string tipoImp = plat::Trim(Campo(fech, "TIPOPEDIDOIMPORTADO")),
                      codImp = plat::Trim(Campo(fech, "CODPEDIDOIMPORTADO"));
    // Either field alone marks the order as imported. If the operation does not make receivables,
    // control falls through to the till's own document at the end.
    if (!tipoImp.empty() || !codImp.empty()) {
        // Stays empty when there are no billing parameters; the operation lookup then runs with an
        // empty code.
        std::string tpOpPad;
        if (TParafat* pf = TParametrosBO::getInstancia().getParafat()) tpOpPad = pf->Tpoppad;
        Query g(cn);
        g.SetSQL("SELECT GERAREC FROM CDOPERC WHERE CODOPER = :C");
        g.ParamByName("C").AsString(tpOpPad);
        g.Open();
        if (!g.Eof() && plat::Trim(Campo(g, "GERAREC")) == "S") {
            Query o(cn);
            o.SetSQL("SELECT FIRST 1 IDOS_OSCABECALHO FROM OS_OSENCERRAMENTO WHERE CODEMPRESA = :E AND TIPOPEDIDO = :T "
                     "AND CODPEDIDO = :P");
            o.ParamByName("E").AsString(ctx.codEmpresa);
            o.ParamByName("T").AsString(tipoImp);
            o.ParamByName("P").AsString(codImp);
            o.Open();
            // The service order takes precedence over the order it closed: id 123 gives
            // OS00000123.
            if (!o.Eof()) return "OS" + StrZero(Campo(o, "IDOS_OSCABECALHO"), 8);
            return tipoImp + codImp;
        }
    }
    // The number goes in as passed, without padding: series A and number 123 give 56A123.
    return "56" + ctx.serieLetra + ctx.numero;
}

} // namespace

// Writes one pag per means of payment in the closing record, splits cards by their own rows, and
// puts whatever is left of the note total in a last group 99. That remainder is worked out from
// the closing record's sums, so a new means of payment must be added to both the groups and the
// subtraction.
void TClassGerarXmlNFCe::GerarPag310(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, Query& cab,
                                     Query& fech, TNoNFe* infNFe) {
    const double dinheiro = Num(fech, "VLRDINHEIRO"), troco = Num(fech, "VLRTROCO"), cheque = Num(fech, "VLRCHEQUE"),
                 pre = Num(fech, "VLRCHPREDATADO"), convenio = Num(fech, "VLRCONVENIO"), cartao = Num(fech, "VLRCARTAO"),
                 credito = Num(fech, "DESCCREDITO");
    // Card rows left without a group of their own are summed here and return through the
    // remainder, so that the payments still add up to the note total.
    double pulados = 0;
    if (!fech.Eof()) {
        // Change is taken off the cash: 50.00 received with 12.50 change is written as 37.50.
        if (dinheiro > 0) Pagamento(doc, infNFe, "01", dinheiro - troco);
        if (cheque > 0 || pre > 0) Pagamento(doc, infNFe, "02", cheque + pre);
        if (convenio > 0 || cartao > 0) {
            const std::string colunas =
                "CARTCON.CODAUTORIZACAO AS CODAUTORIZACAO, CLIENTE.CGCCPF, CLIENTE.TIPOCLIENTE, CARTCON.CARTAODEBITO, "
                "CARTCON.TIPO, CARTCON.TIPOBANDEIRA, CARTCON.CARTAOPOS";
            Query c(cn);
            c.SetSQL("SELECT CONVENCEFAT.CODAUTORIZACAO, CONVENCEFAT.VALOR AS VALORDOCTO, CLIENTE.CGCCPF, "
                     "CLIENTE.TIPOCLIENTE, CARTCON.CARTAODEBITO, CARTCON.TIPO, CARTCON.TIPOBANDEIRA, CARTCON.CARTAOPOS "
                     "FROM CONVENCEFAT JOIN CARTCON ON CARTCON.CODIGO = CONVENCEFAT.CONVENIO "
                     "LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = CARTCON.CODCLIENTE "
                     "WHERE CONVENCEFAT.CODEMPRESA = :E AND CONVENCEFAT.TIPOPEDIDO = '56' AND CONVENCEFAT.CODPEDIDO = :P");
            c.ParamByName("E").AsString(ctx.codEmpresa);
            // The order key is the series followed by six digits of the number: series 1 and
            // number 1234 give 1001234. A longer number is cut to its last six digits.
            c.ParamByName("P").AsString(ctx.serieLetra + plat::RightStr(StrZero(ctx.numero, 6), 6));
            c.Open();
            // Declared outside the branch because linhas may point to it until the row loop ends.
            std::unique_ptr<Query> r;
            Query* linhas = &c;
            // Without rows in CONVENCEFAT, the receivables are searched by document origin. That
            // query returns the same column names, so the loop below reads either one alike.
            if (c.Eof()) {
                r = std::make_unique<Query>(cn);
                r->SetSQL("SELECT DOCUREC.CODAUTORIZACAO, DOCUREC.VALORDOCTO, CLIENTE.CGCCPF, CLIENTE.TIPOCLIENTE, "
                          "CARTCON.CARTAODEBITO, CARTCON.TIPO, CARTCON.TIPOBANDEIRA, CARTCON.CARTAOPOS FROM DOCUREC "
                          "LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = DOCUREC.CODCLIENTE "
                          "JOIN CARTCON ON CARTCON.CODIGO = DOCUREC.CODVINCULO "
                          "WHERE DOCUREC.CODEMPRESA = :E AND DOCUREC.NUMDOCORIG = :D");
                r->ParamByName("E").AsString(ctx.codEmpresa);
                r->ParamByName("D").AsString(OrigemDocumento(cn, ctx, fech));
                r->Open();
                linhas = r.get();
            }
            (void)colunas;
            // With no row in either source there is nothing to describe a card, so the whole
            // amount goes out as 99.
            if (linhas->Eof()) {
                Pagamento(doc, infNFe, "99", convenio + cartao);
            } else {
                // Judged by today's date, not the issue date; with tpAmb 2 the tag is written at
                // any date.
                const bool tpIntegraVigente =
                    plat::Date().value >= plat::EncodeDate(2016, 1, 1).value || ctx.tpAmb == "2";
                for (; !linhas->Eof(); linhas->Next()) {
                    Query& l = *linhas;
                    // Only N gives 03; a blank CARTAODEBITO counts as debit and gives 04.
                    const std::string tPag = plat::Trim(Campo(l, "CARTAODEBITO")) != "N" ? "04" : "03";
                    const std::string tipo = plat::Trim(Campo(l, "TIPO")), pos = plat::Trim(Campo(l, "CARTAOPOS"));
                    const std::string autorizacao = plat::Trim(Campo(l, "CODAUTORIZACAO"));
                    const double valor = Num(l, "VALORDOCTO");
                    // Two kinds of row get no card group, both with CARTAOPOS at N: those of type
                    // 2, and those whose client has a document but which lack an authorisation
                    // code.
                    if ((tipo == "2" && pos == "N") ||
                        (!plat::Trim(Campo(l, "CGCCPF")).empty() && autorizacao.empty() && pos == "N")) {
                        pulados += valor;
                        continue;
                    }
                    TNoNFe* card = CriarElemento(doc, "card");
                    if (tpIntegraVigente) Add(doc, card, "tpIntegra", (tipo == "1" || pos == "N") ? "1" : "2");
                    if (plat::Trim(Campo(l, "TIPOCLIENTE")) == "1")
                        Add(doc, card, "CNPJ", RetornaNumeros(Campo(l, "CGCCPF")));
                    const std::string bandeira = plat::UpperCase(plat::Trim(Campo(l, "TIPOBANDEIRA")));
                    // A brand outside 01 to 04, blank included, is written as 99.
                    Add(doc, card, "tBand",
                        (bandeira == "01" || bandeira == "02" || bandeira == "03" || bandeira == "04") ? bandeira : "99");
                    Add(doc, card, "cAut", autorizacao);
                    Pagamento(doc, infNFe, tPag, valor, card);
                }
            }
        }
        if (credito > 0) Pagamento(doc, infNFe, "05", credito);
    }
    // Worked example: total 100, cash 50 with 10 change, cards 60 of which 20 were skipped. The
    // groups already written hold 40 and 40; 100 - 50 + 10 - 60 + 20 leaves 20 for group 99.
    // Rounding before the test stops floating-point residue from adding a group of 0.00.
    const double resto = Num(cab, "TOTALNF") - dinheiro + troco - cheque - pre - convenio - cartao - credito + pulados;
    if (Arredonda(2, resto) > 0) Pagamento(doc, infNFe, "99", resto);
}

// Swaps the placeholders in the signed text instead of rebuilding the document, so the rest of the
// signed content keeps its exact form. The result is then written to arquivo. If writing fails,
// the user sees a message and the call returns false, but xmlFinal already holds the replaced
// text.
bool TClassGerarXmlNFCe::InserirQRCode(const std::string& xmlAssinado, const std::string& urlConsulta,
                                       const std::string& arquivo, const std::string& versaoLayout,
                                       const std::string& qrCode, std::string& xmlFinal) {
    xmlFinal = plat::ReplaceAll(xmlAssinado, "&QR-CODE&", qrCode);
    if (versaoLayout == "4.00") xmlFinal = plat::ReplaceAll(xmlFinal, "*URL-QR*", urlConsulta);
    try {
        plat::WriteFileBytes(arquivo, xmlFinal);
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao gravar XML Assinado: ") + e.what(), tmErro, btOk);
        return false;
    }
}

// Finds the QR address and token of the branch, has the QR text generated from the signed note,
// then passes it to InserirQRCode. A missing address, a failed write or an exception all end in
// false, and by then qrCode and xmlFinal may already have been changed.
bool TClassGerarXmlNFCe::MontaQRCode(plat::db::Connection& conexao, const TConfiguracaoNFCe& config,
                                     const std::string& xmlAssinado, const std::string& chave,
                                     const std::string& arquivo, std::string& qrCode, std::string& xmlFinal) {
    try {
        auto url = [&](const char* tipo, std::string& valor, std::string& idToken, std::string& codigoToken) {
            // The address is matched on the branch's state, environment and XML version, so one
            // service type can have a different address for each combination.
            Query q(conexao);
            q.SetSQL("SELECT W.URLWS, P.IDTOKEN, P.CODIGOTOKEN FROM PARANFCE P JOIN FILIAIS F ON F.CODEMPRESA = "
                     "P.CODEMPRESA JOIN PARANFCEWS W ON W.UFWS = F.ESTADO AND W.TIPOAMB = P.TIPOAMBIENTE AND "
                     "W.VERSAOXML = P.VERSAOCONSSITXML WHERE P.CODEMPRESA = :E AND W.TIPOWS = :T");
            q.ParamByName("E").AsString(config.CodEmpresa);
            q.ParamByName("T").AsString(tipo);
            q.Open();
            // Returns before touching the outputs; the consultation lookup below relies on this to
            // keep its default.
            if (q.Eof()) return false;
            valor = Campo(q, "URLWS");
            idToken = Campo(q, "IDTOKEN");
            codigoToken = Campo(q, "CODIGOTOKEN");
            return true;
        };
        std::string urlQR, idToken, codigoToken;
        if (!url("Q", urlQR, idToken, codigoToken)) return false;
        TControleNFCe dispositivo;
        dispositivo.setConexaoNFCe(&conexao, nullptr);
        qrCode = dispositivo.geraQRCode(xmlAssinado, config.CodEmpresa, chave, idToken, codigoToken, urlQR);
        // Drops the recipient parameter when it is empty; one with a value is left in place.
        qrCode = plat::ReplaceAll(qrCode, "&cDest=&", "&");
        xmlFinal = xmlAssinado;
        // The comparison is strict, so insertion starts on 2015-12-01, or at any date with
        // TipoAmbiente 2. Otherwise the call succeeds with xmlFinal equal to the signed note and
        // no file written.
        if (plat::Date().value > plat::EncodeDate(2015, 11, 30).value || config.TipoAmbiente == "2") {
            // Starts as the QR address, which stays in use when no row of type C exists; that is
            // why the result of the lookup is ignored. The tokens it returns go to throwaway
            // variables.
            std::string urlConsulta = urlQR, i2, c2;
            url("C", urlConsulta, i2, c2);
            if (!InserirQRCode(xmlAssinado, urlConsulta, arquivo, config.VersaoLayout, qrCode, xmlFinal)) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

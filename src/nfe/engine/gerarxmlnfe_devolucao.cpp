// References of return invoices: the documents listed by the return order (PEDIDOIDEVOLUCAO)
// and the rural producer's counter-note.
#include "nfe/engine/gerarxmlnfe.h"

#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using G = TClassGerarXmlNfe;

using namespace nfecomum;

namespace {

using plat::db::Query;


// Adds to ide the NFref elements that point a return invoice to its source documents. Sales and
// purchase returns both start from BuscarDocumentosOrigem and then choose a writer, sales by the
// type of each document, purchases by the type of the first. The invoice writers look the document
// up, prefer its access key and otherwise describe it field by field. The producer's note takes
// its own path, with a single query, and can add a second NFref for a transport document. Nodes
// are filled first and attached to ide last.
struct Documento {
    std::string CodEmpresa, Docto, Comp, Tipo;
};

// DISTINCT turns several return items of the same document into one entry, so it is not referenced
// repeatedly. The type is trimmed because callers compare it with fixed codes; the other columns
// go on as stored.
std::vector<Documento> BuscarDocumentosOrigem(plat::db::Connection& c, Query& cab) {
    Query q(c);
    q.SetSQL("SELECT DISTINCT CODEMPRESA, DOCTOORIGEM, COMPDOCTOORIGEM, TIPODOCTOORIGEM FROM PEDIDOIDEVOLUCAO "
             "WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO = :PCODPEDIDO");
    q.ParamByName("PCODEMPRESA").AsString(Campo(cab, "CODEMPRESA"));
    q.ParamByName("PTIPOPEDIDO").AsString(Campo(cab, "TIPOPEDIDO"));
    q.ParamByName("PCODPEDIDO").AsString(Campo(cab, "CODPEDIDO"));
    std::vector<Documento> docs;
    for (q.Open(); !q.Eof(); q.Next())
        docs.push_back({Campo(q, "CODEMPRESA"), Campo(q, "DOCTOORIGEM"), Campo(q, "COMPDOCTOORIGEM"),
                        CampoT(q, "TIPODOCTOORIGEM")});
    return docs;
}

std::string SerieIntegra(plat::db::Connection& c, const std::string& codEmpresa) {
    Query f(c);
    f.SetSQL("SELECT SERIESINTEGRA FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA");
    f.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    f.Open();
    return f.Eof() ? std::string() : CampoT(f, "SERIESINTEGRA");
}

// The number of an NFC-e as the return order lists it: its last 6 characters, padded to 8.
std::string NumeroNFCe(const std::string& docto) {
    // Trimming comes first so that trailing blanks do not count among the six: "123456789 "
    // becomes "456789" and then "00456789", and "42" becomes "00000042".
    const std::string t = plat::Trim(docto);
    return StrZero(t.size() > 6 ? t.substr(t.size() - 6) : t, 8);
}

// References an invoice held in NFSAIDC. Number and series are used as listed except for type NC,
// where both are first converted for the lookup; an NP document sent by the purchase path is
// therefore taken as it stands.
void GerarRefNotaPropria(plat::db::Connection& c, TDocumentoNFe* doc, TNoNFe* ide, const Documento& d,
                         Query& cab) {
    std::string numero = d.Docto, serie = d.Comp;
    if (d.Tipo == "NC") {
        numero = NumeroNFCe(d.Docto);
        serie = plat::Copy(TFuncoes::converteSerie(StrZero(d.Comp, 2), true, false), 1, 2);
    }
    Query q(c);
    // The inner joins require the customer and branch rows, while the left joins keep an invoice
    // that has no access key. COALESCE takes the COMPLNFE key and turns to COMPLNFCE when that is
    // null.
    q.SetSQL("SELECT N.NUMNF, N.SERIE, N.DT_EMISSAO, CLIENTE.ESTADO, CLIENTE.PESSOA_FJ, CLIENTE.CGCCPF, FILIAIS.CGC, "
             "COALESCE(COMPLNFE.CHAVEACESSO, COMPLNFCE.CHAVEACESSO) AS CHAVE FROM NFSAIDC N "
             "JOIN CLIENTE ON CLIENTE.CODCLIENTE = N.CODCLIENTE JOIN FILIAIS ON FILIAIS.CODEMPRESA = N.CODEMPRESA "
             "LEFT JOIN COMPLNFE ON COMPLNFE.CODEMPRESA = N.CODEMPRESA AND COMPLNFE.NUMNF = N.NUMNF "
             "AND COMPLNFE.SERIE = N.SERIE LEFT JOIN COMPLNFCE ON COMPLNFCE.CODEMPRESA = N.CODEMPRESA "
             "AND COMPLNFCE.NUMNFCE = N.NUMNF AND COMPLNFCE.SERIE = N.SERIE "
             "WHERE N.CODEMPRESA = :PCODEMPRESA AND N.NUMNF = :PNUMNF AND N.SERIE = :PSERIE");
    q.ParamByName("PCODEMPRESA").AsString(d.CodEmpresa);
    q.ParamByName("PNUMNF").AsString(numero);
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    TNoNFe* ref = G::CriarElemento(doc, "NFref");
    if (!q.Eof()) {
        const std::string chave = CampoT(q, "CHAVE");
        // The key is enough to identify the invoice. Without it the reference is spelt out from
        // state, year and month of issue, tax number, model, series and number.
        if (!chave.empty()) {
            G::AdicionarElemento(doc, ref, "refNFe", chave);
        } else {
            TNoNFe* g = G::CriarElemento(doc, "refNF");
            G::AdicionarElemento(doc, g, "cUF", std::to_string(G::RetornaCodigoUF(Campo(q, "ESTADO"))));
            G::AdicionarElemento(doc, g, "AAMM", plat::FormatDateTime("yymm", q.FieldByName("DT_EMISSAO").AsDateTime()));
            G::AdicionarElemento(doc, g, "CNPJ", Campo(q, "PESSOA_FJ") != "J" ? Campo(q, "CGC") : Campo(q, "CGCCPF"));
            G::AdicionarElemento(doc, g, "mod", "01");
            std::string s = CampoT(q, "SERIE");
            // A series of U is replaced by the SERIESINTEGRA of the return's company, taken from
            // cab and not from the source document. It comes back blank when that company has no
            // FILIAIS row.
            if (s == "U") s = SerieIntegra(c, Campo(cab, "CODEMPRESA"));
            G::AdicionarElemento(doc, g, "serie", s);
            G::AdicionarElemento(doc, g, "nNF", G::RemoveZerosEsquerda(Campo(q, "NUMNF")));
            G::AdicionarNo(ref, g);
        }
    }
    G::AdicionarNo(ide, ref);
}

// Looks the document up in NFENTRC by company, supplier and number together, since two suppliers
// can use the same number. The series listed in the return order plays no part in this search.
void GerarRefNotaFornecedor(plat::db::Connection& c, TDocumentoNFe* doc, TNoNFe* ide, const Documento& d,
                            Query& cab, const std::string& codFornecedor) {
    Query q(c);
    q.SetSQL("SELECT NFENTRC.CHAVENFE, NFENTRC.MODELO, NFENTRC.DT_EMISSAO, NFENTRC.SERIE, NFENTRC.NUMERONFORIGINAL, "
             "FORNECE.ESTADO, FORNECE.CGCCPF, FORNECE.PESSOA_FJ FROM NFENTRC "
             "JOIN FORNECE ON FORNECE.CODFORNEC = NFENTRC.CODFORNEC WHERE NFENTRC.CODEMPRESA = :PCODEMPRESA "
             "AND NFENTRC.CODFORNEC = :PCODFORNEC AND NFENTRC.NUMERONF = :PNUMERONF");
    q.ParamByName("PCODEMPRESA").AsString(d.CodEmpresa);
    q.ParamByName("PCODFORNEC").AsString(codFornecedor);
    q.ParamByName("PNUMERONF").AsString(d.Tipo == "NC" ? NumeroNFCe(d.Docto) : d.Docto);
    q.Open();
    TNoNFe* ref = G::CriarElemento(doc, "NFref");
    if (!q.Eof()) {
        // The key is used only together with model 55; a row that has a key but another model gets
        // the detailed form.
        if (!CampoT(q, "CHAVENFE").empty() && CampoT(q, "MODELO") == "55") {
            G::AdicionarElemento(doc, ref, "refNFe", Campo(q, "CHAVENFE"));
        } else {
            TNoNFe* g = G::CriarElemento(doc, "refNF");
            G::AdicionarElemento(doc, g, "cUF", std::to_string(G::RetornaCodigoUF(Campo(q, "ESTADO"))));
            G::AdicionarElemento(doc, g, "AAMM", plat::FormatDateTime("yymm", q.FieldByName("DT_EMISSAO").AsDateTime()));
            G::AdicionarElemento(doc, g, Campo(q, "PESSOA_FJ") == "J" ? "CNPJ" : "CPF", Campo(q, "CGCCPF"));
            G::AdicionarElemento(doc, g, "mod", "01");
            // Leading zeros are dropped, so "001" is written as "1". The test for U reads the
            // column again and overrides this result.
            std::string s = plat::Trim(G::RemoveZerosEsquerda(Campo(q, "SERIE")));
            if (CampoT(q, "SERIE") == "U") s = SerieIntegra(c, Campo(cab, "CODEMPRESA"));
            G::AdicionarElemento(doc, g, "serie", s);
            // The number written is NUMERONFORIGINAL, which is a different column from the
            // NUMERONF used to find the row.
            G::AdicionarElemento(doc, g, "nNF", G::RemoveZerosEsquerda(CampoT(q, "NUMERONFORIGINAL")));
            G::AdicionarNo(ref, g);
        }
    }
    G::AdicionarNo(ide, ref);
}

// For this type Comp is the PDV that issued the coupon, whereas the invoice writers read the same
// field as a series.
void GerarRefCupomFiscal(plat::db::Connection& c, TDocumentoNFe* doc, TNoNFe* ide, const Documento& d) {
    Query q(c);
    q.SetSQL("SELECT MAQUINA, CUPOM FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND CUPOM = :PCUPOM AND PDV = :PPDV");
    q.ParamByName("PCODEMPRESA").AsString(d.CodEmpresa);
    q.ParamByName("PCUPOM").AsString(d.Docto);
    q.ParamByName("PPDV").AsString(d.Comp);
    q.Open();
    TNoNFe* ref = G::CriarElemento(doc, "NFref");
    if (!q.Eof() && !Campo(q, "CUPOM").empty()) {
        TNoNFe* g = G::CriarElemento(doc, "refECF");
        G::AdicionarElemento(doc, g, "mod", "2D");
        G::AdicionarElemento(doc, g, "nECF", plat::Copy(Campo(q, "MAQUINA"), 2, 3));
        G::AdicionarElemento(doc, g, "nCOO", Campo(q, "CUPOM"));
        G::AdicionarNo(ref, g);
    }
    G::AdicionarNo(ide, ref);
}

void GerarRefCFeSAT(plat::db::Connection& c, TDocumentoNFe* doc, TNoNFe* ide, const Documento& d) {
    Query q(c);
    q.SetSQL("SELECT CHAVEACESSO FROM COMPLCFESAT WHERE CODEMPRESA = :PCODEMPRESA AND NUMEROSERIE = :PSERIE "
             "AND NUMCUPOMSAT = :PCUPOM");
    q.ParamByName("PCODEMPRESA").AsString(d.CodEmpresa);
    q.ParamByName("PSERIE").AsString(d.Comp);
    q.ParamByName("PCUPOM").AsString(d.Docto);
    q.Open();
    // Returning before the node is created means that a document without a key adds nothing to
    // ide.
    if (q.Eof() || CampoT(q, "CHAVEACESSO").empty()) return;
    TNoNFe* ref = G::CriarElemento(doc, "NFref");
    G::AdicionarElemento(doc, ref, "refNFe", Campo(q, "CHAVEACESSO"));
    G::AdicionarNo(ide, ref);
}

} // namespace

void TClassGerarXmlNfe::GerarRefDevolucaoVenda(plat::db::Connection& conexao, TDocumentoNFe* doc, TNoNFe* ide,
                                               Query& cab) {
    // The temporary list lives until the loop ends, so d stays valid throughout. A document of a
    // type not named here is passed over without a reference.
    for (const Documento& d : BuscarDocumentosOrigem(conexao, cab)) {
        if (d.Tipo == "NF" || d.Tipo == "NC") GerarRefNotaPropria(conexao, doc, ide, d, cab);
        else if (d.Tipo == "CF") GerarRefCupomFiscal(conexao, doc, ide, d);
        else if (d.Tipo == "ST") GerarRefCFeSAT(conexao, doc, ide, d);
    }
}

void TClassGerarXmlNfe::GerarRefDevolucaoCompra(plat::db::Connection& conexao, TDocumentoNFe* doc, TNoNFe* ide,
                                                Query& cab, const std::string& codFornecedor) {
    const std::vector<Documento> docs = BuscarDocumentosOrigem(conexao, cab);
    if (docs.empty()) return;
    // The first document decides for the whole list: with NP in front, that one alone is
    // referenced as an own invoice. Otherwise each listed document is sought among the supplier's.
    // The empty check above is what allows front() here.
    if (docs.front().Tipo == "NP") {
        GerarRefNotaPropria(conexao, doc, ide, docs.front(), cab);
        return;
    }
    for (const Documento& d : docs) GerarRefNotaFornecedor(conexao, doc, ide, d, cab, codFornecedor);
}

void TClassGerarXmlNfe::GerarRefNotaProdutor(plat::db::Connection& conexao, TDocumentoNFe* doc, TNoNFe* ide,
                                             const std::string& codEmpresa, const std::string& tipoPedido,
                                             const std::string& codPedido, Query& cab) {
    Query q(conexao);
    // FIRST 1 holds the subquery to one row, as a value in a select list must be. It reaches the
    // transport key through the supplier code stored in the customer's record, so a customer
    // without one yields no key.
    q.SetSQL("SELECT C.NUMNFPRODUTOR, C.SERIENFPRODUTOR, COALESCE(C.MODELONFPRODUTOR, ' 0 ') AS MODELONFPRODUTOR, "
             "C.DTEMISSAONFPRODUTOR, CLIENTE.ESTADO, CLIENTE.CGCCPF, CLIENTE.PESSOA_FJ, CLIENTE.INSCEST, "
             "(SELECT FIRST 1 V.CHAVEACESSO FROM CHAVENFEVINCULADACTE_NFENTRCMAT V WHERE V.CODEMPRESA = :PCODEMPRESA "
             "AND V.CODFORNEC = CLIENTE.CODFORNEC AND V.NUMERONF = :PNUMNF) AS CHAVECTE "
             "FROM CONTRANOTAPRODUTOR C JOIN PEDIDOC P ON P.CODEMPRESA = C.CODEMPRESA AND P.TIPOPEDIDO = C.TIPOPEDIDO "
             "AND P.CODPEDIDO = C.CODPEDIDO JOIN CLIENTE ON CLIENTE.CODCLIENTE = P.CODCLIENTE "
             "WHERE C.CODPEDIDO = :PCODPEDIDO AND C.TIPOPEDIDO = :PTIPOPEDIDO AND C.CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(Campo(cab, "NUMNF"));
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.Open();
    // An order without a counter-note adds no reference at all, not even the transport one,
    // because the key comes in the same row.
    if (q.Eof()) return;
    TNoNFe* ref = CriarElemento(doc, "NFref");
    TNoNFe* g = CriarElemento(doc, "refNFP");
    AdicionarElemento(doc, g, "cUF", std::to_string(RetornaCodigoUF(Campo(q, "ESTADO"))));
    AdicionarElemento(doc, g, "AAMM", plat::FormatDateTime("yymm", q.FieldByName("DTEMISSAONFPRODUTOR").AsDateTime()));
    AdicionarElemento(doc, g, Campo(q, "PESSOA_FJ") == "J" ? "CNPJ" : "CPF", Campo(q, "CGCCPF"));
    const std::string ie = Campo(q, "INSCEST");
    AdicionarElemento(doc, g, "IE", ie.empty() ? "ISENTO" : ie);
    // A null model comes from the query as " 0 " and is trimmed here to "0".
    AdicionarElemento(doc, g, "mod", CampoT(q, "MODELONFPRODUTOR"));
    AdicionarElemento(doc, g, "serie", Campo(q, "SERIENFPRODUTOR"));
    AdicionarElemento(doc, g, "nNF", Campo(q, "NUMNFPRODUTOR"));
    AdicionarNo(ref, g);
    AdicionarNo(ide, ref);
    const std::string cte = CampoT(q, "CHAVECTE");
    if (!cte.empty()) {
        // An NFref holds a single reference, so the transport key needs an element of its own
        // beside the producer's note.
        TNoNFe* ref2 = CriarElemento(doc, "NFref");
        AdicionarElemento(doc, ref2, "refCTe", cte);
        AdicionarNo(ide, ref2);
    }
}

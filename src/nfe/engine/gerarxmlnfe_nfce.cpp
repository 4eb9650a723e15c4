// The builder's operations that only the NFC-e builder calls: the lots text and GTIN of an item,
// the apportioned share of an amount and the legacy cancellation request.
#include "nfe/engine/gerarxmlnfe.h"

#include <memory>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/text/text.h"

namespace {

// A null date becomes an empty text, so the lot entry shows its label with nothing after it
// instead of a made-up date.
std::string DataCurta(const plat::db::Field& campo) {
    return campo.IsNull() ? std::string() : plat::DateToStr(campo.AsDateTime());
}

// The request's declaration names UTF-8: values are escaped and the whole line converted.
std::string EscapaXml(const std::string& valor) {
    // One pass over the bytes, so the ampersand of an entity just written is not escaped again.
    // Apostrophes stay as they are because the request quotes its attributes with double quotes.
    // CR and LF become character references, since a parser would otherwise normalise raw line
    // breaks.
    std::string out;
    out.reserve(valor.size());
    for (char c : valor) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

// Joins one entry per lot found, with lot code, quantity and two dates, separated by "; ". The pdv
// flag only chooses which table supplies the rows: both openers leave the same column names on the
// query, so the loop does not care. An item without lots gives an empty text.
std::string TClassGerarXmlNfe::RetornaTextoLotes(plat::db::Query& query, const std::string& codEmpresa,
                                                 const std::string& documento, const std::string& tipoMov,
                                                 const std::string& codProd, int idItem, bool pdv) {
    std::string texto;
    const bool abriu = pdv ? AbreLotesPDV(query, codEmpresa, documento, tipoMov, codProd, idItem)
                           : AbreLotesMovimento(query, codEmpresa, documento, tipoMov, codProd, idItem);
    if (!abriu) return texto;

    // The lookup in LOTES needs its own query on the same connection: LocalizaLote closes and
    // reopens what it receives, which would lose the position in the movement's rows.
    std::unique_ptr<plat::db::Query> lote = plat::db::Query::OnConnectionOf(query);
    while (!query.Eof()) {
        // The lot code as stored: LOTES is looked up untrimmed.
        const std::string codLote = query.FieldByName("CODLOTE").AsString();
        if (LocalizaLote(*lote, query.FieldByName("CODPROD").AsString(), codLote, codEmpresa)) {
            const plat::db::Field& fabMov = query.FieldByName("DT_FABRICACAO");
            const plat::db::Field& valMov = query.FieldByName("DT_VALIDADE");
            // Both dates come from one place: the movement when it has both, else the lot.
            const bool doMovimento = !fabMov.IsNull() && !valMov.IsNull();
            // The pair is never mixed: a movement row with a manufacture date but no expiry date
            // takes both from LOTES, even though one of them was at hand.
            const std::string fab = doMovimento ? DataCurta(fabMov) : DataCurta(lote->FieldByName("DT_FABRICACAO"));
            const std::string val = doMovimento ? DataCurta(valMov) : DataCurta(lote->FieldByName("DT_VALIDADE"));
            texto += "Lote: " + plat::Trim(codLote) + " Qtd: " +
                     FormataDecimal(2, query.FieldByName("QUANTIDADE").AsFloat()) + " Fab: " + fab + " Val: " + val;
        }
        lote->Close();
        query.Next();
        // A lot missing from LOTES adds no entry, yet the separator still follows the text so far.
        if (!query.Eof() && !texto.empty()) texto += "; ";
    }
    return texto;
}

// The movement type is only a gate here: anything but "51" returns false with the query untouched,
// and the search itself uses the fixed type '06', under which MVLOTES is read. The selected extra
// columns match those of AbreLotesMovimento, so a caller can read either result alike.
bool TClassGerarXmlNfe::AbreLotesPDV(plat::db::Query& query, const std::string& codEmpresa,
                                     const std::string& documento, const std::string& tipoMov,
                                     const std::string& codProd, int idItem) {
    if (tipoMov != "51") return false;
    query.Close();
    query.SetSQL(
        "SELECT MVLOTES.*, COALESCE(PRODUTO.CODREGISTROANVISA, 0) AS CODREGISTROANVISA, "
        "COALESCE(PRODUTO.ISENTOANVISA, 0) AS ISENTOANVISA, "
        "COALESCE(PRODUTO.MOTIVOISENTOANVISA, '') AS MOTIVOISENTOANVISA "
        "FROM MVLOTES JOIN PRODUTO ON PRODUTO.CODPROD = MVLOTES.CODPROD "
        "WHERE MVLOTES.CODEMPRESA = :CODEMPRESA AND MVLOTES.TIPOMOV = '06' "
        "AND MVLOTES.DOCUMENTO = :DOCUMENTO AND MVLOTES.CODPROD = :CODPROD AND MVLOTES.ID_ITEM = :ID_ITEM");
    query.ParamByName("CODEMPRESA").AsString(codEmpresa);
    query.ParamByName("DOCUMENTO").AsString(documento);
    query.ParamByName("CODPROD").AsString(codProd);
    query.ParamByName("ID_ITEM").AsInteger(idItem);
    query.Open();
    return !query.IsEmpty();
}

// Gives back the chosen code when it is all digits and 8, 12, 13 or 14 long, otherwise an empty
// text. There is no fallback to the other code, and nothing is trimmed: a 13-digit code with a
// trailing space is refused. An empty code passes the digit loop and is refused by its length. The
// check digit is not computed.
std::string TClassGerarXmlNfe::RetornaGTIN(bool usaSegundo, const std::string& codigo1,
                                           const std::string& codigo2) {
    const std::string& codigo = usaSegundo ? codigo2 : codigo1;
    for (char c : codigo)
        if (c < '0' || c > '9') return {};
    switch (codigo.size()) {
    case 8:
    case 12:
    case 13:
    case 14: return codigo;
    default: return {};
    }
}

// Gives the item the part of valor that its TOTALRATEADO has in the invoice's total. Products of
// type 'S' are left out of both the item search and the sum, so such an item finds no row and
// receives 0.
double TClassGerarXmlNfe::RetornaValorRateado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                              const std::string& numNF, const std::string& serie,
                                              const std::string& codProd, const std::string& codGrade,
                                              double valor, bool somenteComIcms) {
    // The same condition is written for two aliases: one goes inside the subquery, before its
    // closing parenthesis, the other at the end of the outer WHERE. Both must change together, or
    // an item would be measured against a total built from a different set of items.
    const char* comIcmsSoma = somenteComIcms ? " AND I2.ALIQICM > 0" : "";
    const char* comIcmsItem = somenteComIcms ? " AND NFSAIDI.ALIQICM > 0" : "";
    plat::db::Query q(conexao);
    // The item's part and the invoice's sum come back apart and the division is made here: an
    // invoice whose items sum to zero has no share to give (0, not a division error).
    q.SetSQL(std::string("SELECT NFSAIDI.TOTALRATEADO AS TOTALITEM, (SELECT SUM(I2.TOTALRATEADO) FROM NFSAIDI I2 "
                         "JOIN PRODUTO P2 ON P2.CODPROD = I2.CODPROD "
                         "WHERE I2.CODEMPRESA = NFSAIDI.CODEMPRESA AND I2.NUMNF = NFSAIDI.NUMNF "
                         "AND I2.SERIE = NFSAIDI.SERIE AND P2.TIPOPROD <> 'S'") +
             comIcmsSoma +
             ") AS TOTALNOTA FROM NFSAIDI JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
             "WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIE "
             "AND NFSAIDI.CODPROD = :PCODPROD AND NFSAIDI.CODGRADE = :PCODGRADE AND PRODUTO.TIPOPROD <> 'S'" +
             comIcmsItem);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PCODGRADE").AsString(codGrade);
    q.Open();
    if (q.Eof()) return 0;
    const double totalNota = q.FieldByName("TOTALNOTA").AsFloat();
    if (totalNota == 0) return 0;
    // With an item of 30 in an invoice of 120 the ratio is 0.25, so a valor of 10 yields 2.5. The
    // result is not rounded here, so rounding and any leftover cents are up to the caller.
    const double percRateio = q.FieldByName("TOTALITEM").AsFloat() / totalNota;
    return valor * percRateio;
}

// Builds the request as one line of text and writes it to arquivo. The key appears twice, after
// the "ID" prefix in the Id attribute and plain in chNFe, and both must come from the same chave.
void TClassGerarXmlNfe::MontaCancNFe(const std::string& versao, const std::string& arquivo,
                                     const std::string& chave, const std::string& tpAmb, const std::string& nProt,
                                     const std::string& xJust) {
    const std::string linha = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<cancNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" +
                              EscapaXml(versao) + "\"><infCanc Id=\"ID" + EscapaXml(chave) + "\"><tpAmb>" +
                              EscapaXml(tpAmb) + "</tpAmb><xServ>CANCELAR</xServ><chNFe>" + EscapaXml(chave) +
                              "</chNFe><nProt>" + EscapaXml(nProt) + "</nProt><xJust>" + EscapaXml(xJust) +
                              "</xJust></infCanc></cancNFe>";
    // The conversion comes after the assembly: the markup is plain ASCII and passes unchanged,
    // while accented letters in the justification become UTF-8, as the declaration says.
    plat::WriteFileBytes(arquivo, plat::Cp1252ToUtf8(linha) + "\r\n");
}

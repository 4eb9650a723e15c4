/*
 * Keeps the number and series of an electronic consumer note, checks the number, formats values
 * for the printouts and builds the QR-code text from the signed XML. Number, series, connection
 * and settings are held by the object; without a connection the voided-range query is skipped, and
 * without settings the formats use fixed decimals. For the QR code, geraQRCode looks up the
 * version and geraQRCodeVersao reads the XML, joins the parameters and appends a digest.
 * RegistraControleNFCe has to run before the factory can create the device by name.
 */
#include "devices/eletronicos/controlenfce.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/sha.h>

#include "devices/eletronicos/configuracaonfce.h"
#include "devices/registrodispositivos.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "pos-model/utilpdv.h"
#include "records/parametros.h"
#include "core/funcoes.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "posdata-interface/dmpdvfisc.h"
#include "devices/eletronicos/eletronicos_util.h"

using eletronicos::Zeros;

TControleNFCe::~TControleNFCe() = default;

std::string TControleNFCe::getNumeroCupom() { return Zeros(numeroNota_, 6); }

std::string TControleNFCe::getDataMovimento() { return plat::FormatDateTime("dd/mm/yy", plat::Date()); }

// The note number serves as the coupon counter too; no separate count is kept.
int TControleNFCe::getContadorCupomFiscal() { return numeroNota_; }

int TControleNFCe::incrementaNumeroNota() {
    ++numeroNota_;
    TDmPdvFisc* dm = DmPdvFisc();
    // Without a data module nothing is stored and the answer is 0, yet the number in memory has
    // already moved on.
    if (!dm) return 0;
    // A contingency series goes to its own counter inside IncrementaNumeroNFCe: a number that was
    // used must be stored whatever the series.
    return dm->IncrementaNumeroNFCe(getSerie(), numeroNota_) ? 1 : 0;
}

std::string TControleNFCe::getNumeroNota() const { return Zeros(numeroNota_, 8); }

std::string TControleNFCe::getSerie() const { return plat::Trim(serie_); }

void TControleNFCe::setNumeroNota(const std::string& numero) {
    numeroNota_ = plat::StrToIntDef(plat::Trim(numero), 0);
}

void TControleNFCe::setSerie(const std::string& serie) { serie_ = serie; }

std::string TControleNFCe::getNumeroDocumento() const {
    const std::string serie = plat::Trim(serie_);
    // The length is tested after trimming, so padding blanks do not turn a shorter series into a
    // three-character one.
    const std::string forma = serie.size() == 3 ? TFuncoes::converteSerie(serie, true, false) : serie;
    const std::string numero = getNumeroNota();
    // Number 1234567 is "01234567" in eight digits and gives "234567" here. The padding also
    // guarantees that there are six characters to take.
    return forma + numero.substr(numero.size() - 6);
}

std::string TControleNFCe::getHora() const { return plat::FormatDateTime("hh:nn", plat::Now()); }

// ---- number checks ------------------------------------------------------------------------------

bool TControleNFCe::validaNumeroNota() {
    bool valido = true;
    if (numeroNota_ > 999999) {
        mostraMensagem("Número da nota inválido!\rFavor incrementar número da nota.", tmAlerta, btOk);
        valido = false;
    }
    // Without a connection only the limit check counts.
    if (!conexao_) return valido;
    try {
        plat::db::Query q(*conexao_);
        // Both ends of a voided range are included: a range from 100 to 120 blocks 100 and 120 as
        // well. The named parameter occurs twice in the text and is set once.
        q.SetSQL("SELECT DATA, MOTIVO FROM INUTILIZACAONFCE WHERE SERIE = :SERIE AND LIMITEINICIAL <= :NUMERO "
                 "AND LIMITEFINAL >= :NUMERO");
        q.ParamByName("SERIE").AsString(serie_);
        q.ParamByName("NUMERO").AsInteger(numeroNota_);
        q.Open();
        if (!q.Eof()) {
            mostraMensagem("Número de nota " + plat::IntToStr(numeroNota_) + "/Série " + plat::Trim(serie_) +
                               " inválido!\rO mesmo já foi inutilizado em " +
                               plat::FormatDateTime("dd/mm/yyyy", q.FieldByName("DATA").AsDateTime()) +
                               ".\rMotivo: " + q.FieldByName("MOTIVO").AsString() +
                               ".\rFavor incrementar número da nota.",
                           tmAlerta, btOk);
            valido = false;
        }
    } catch (const std::exception&) {
        // A range that cannot be read does not block the note.
    }
    return valido;
}

// ---- values of the printouts ------------------------------------------------------------------

std::string TControleNFCe::formataDecimais(int casas, double valor) {
    // A negative count is raised to zero first; converted to an unsigned size it would ask for an
    // enormous string. Two decimals give the mask "########0.00".
    return plat::FormatFloat("########0." + std::string(static_cast<std::size_t>(std::max(casas, 0)), '0'), valor);
}

// Cutting works on the text, not on the number: with two decimals 12.349 gives 12.34, while the
// rounding path gives 12.35. Cutting never pads, so 12.5 stays 12.5 where the mask writes 12.50.
std::string TControleNFCe::formataValor(double valor) const {
    const int casas = configuracao_ ? configuracao_->CasasDecimaisValor : 2;
    if (configuracao_ && configuracao_->TipoArredondamento == "T") {
        std::string texto = plat::FloatToStr(valor);
        const char sep = plat::DefaultFormatSettings().decimalSeparator;
        const auto p = texto.find(sep);
        if (p != std::string::npos && texto.size() > p + 1 + static_cast<std::size_t>(casas))
            texto.resize(p + 1 + static_cast<std::size_t>(casas));
        // With zero decimals the cut leaves the separator at the end, and it is removed here.
        if (!texto.empty() && texto.back() == sep) texto.pop_back();
        return texto;
    }
    return formataDecimais(casas, valor);
}

// XML numbers use a point whatever the local settings are. The fraction is cut as text, the local
// separator is put in and the result is parsed, because the conversion expects the local form;
// text that is not a number counts as 0.
std::string TControleNFCe::formataXML(const std::string& numero, int casas) const {
    const auto p = numero.find('.');
    if (p == std::string::npos) return formataValor(plat::StrToFloatDef(numero, 0));
    const std::string fracao = numero.substr(p + 1, static_cast<std::size_t>(std::max(casas, 0)));
    const char sep = plat::DefaultFormatSettings().decimalSeparator;
    const std::string texto = numero.substr(0, p) + (fracao.empty() ? std::string() : std::string(1, sep) + fracao);
    return formataValor(plat::StrToFloatDef(texto, 0));
}

std::string TControleNFCe::formataValorXML(const std::string& numero) const {
    return formataXML(numero, configuracao_ ? configuracao_->CasasDecimaisValor : 2);
}

std::string TControleNFCe::formataQuantidadeXML(const std::string& numero) const {
    return formataXML(numero, configuracao_ ? configuracao_->CasasDecimaisQuantidade : 3);
}

// ---- QR code ------------------------------------------------------------------------------------

std::string SHA1Texto(const std::string& texto) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), d);
    static const char* hex = "0123456789abcdef";
    std::string s;
    s.reserve(2 * SHA_DIGEST_LENGTH);
    // Each byte gives its high half first, so 10 is written "0a" and the 20 bytes become 40
    // digits.
    for (unsigned char c : d) {
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s;
}

std::string TControleNFCe::textoParaHex(const std::string& texto) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    s.reserve(texto.size() * 2);
    // The unsigned type matters: accented bytes would be negative as plain char where char is
    // signed, and the shift would index outside the digit table. "A1" becomes "4131".
    for (unsigned char c : texto) {
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s;
}

namespace {

// libxml2 keeps the namespace apart from the name, so elements match whatever namespace or prefix
// the note declares.
bool NomeLocal(xmlNodePtr n, const char* nome) {
    return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), nome) == 0;
}

// The text of the last element of that name in document order (depth-first from n).
void BuscaValorTag(xmlNodePtr n, const char* nome, std::string& valor) {
    // Goes through n, its following siblings and all their descendants, each match overwriting the
    // one before. That makes vICMS end as the note's total, since the totals group follows the
    // items in the NF-e layout. Without a match the text is left as it was.
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (NomeLocal(n, nome)) {
            // The content is a fresh allocation owned by the caller, so it is copied into the
            // string before being freed.
            xmlChar* t = xmlNodeGetContent(n);
            valor = t ? reinterpret_cast<const char*>(t) : "";
            xmlFree(t);
        }
        BuscaValorTag(n->children, nome, valor);
    }
}

// Uses the same last-match rule as BuscaValorTag but returns the node; a match among the
// descendants replaces the element above it. Null when there is none.
xmlNodePtr BuscaElemento(xmlNodePtr n, const char* nome) {
    xmlNodePtr achado = nullptr;
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (NomeLocal(n, nome)) achado = n;
        if (xmlNodePtr f = BuscaElemento(n->children, nome)) achado = f;
    }
    return achado;
}

} // namespace

TControleNFCe::TDadosQRCode TControleNFCe::lerDadosQRCode(const std::string& xml) {
    TDadosQRCode d;
    try {
        // Blank or unparsable text is thrown here and caught below, where the message is shown.
        // The caller still gets a structure, with the fields left empty.
        if (plat::Trim(xml).empty()) throw std::runtime_error("XML de envio não carregado!");
        xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc) throw std::runtime_error("XML de envio não carregado!");
        // The document is freed when the block is left, by an exception too.
        std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> guarda(doc, xmlFreeDoc);
        xmlNodePtr raiz = xmlDocGetRootElement(doc);
        // Texts come back in UTF-8; the digest and hex forms use the note's own bytes.
        BuscaValorTag(raiz, "dhEmi", d.dhEmi);
        BuscaValorTag(raiz, "tpAmb", d.tpAmb);
        // The search starts at the children of dest. The issuer has a CNPJ of its own elsewhere in
        // the note, and starting at dest itself would run on into its following siblings. CNPJ is
        // tried only when no CPF was found.
        if (xmlNodePtr dest = BuscaElemento(raiz, "dest")) {
            BuscaValorTag(dest->children, "CPF", d.cDest);
            if (d.cDest.empty()) BuscaValorTag(dest->children, "CNPJ", d.cDest);
        }
        BuscaValorTag(raiz, "vICMS", d.vICMS);
        BuscaValorTag(raiz, "vNF", d.vNF);
        BuscaValorTag(raiz, "DigestValue", d.digVal);
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao processar emissão de DANFE!\r") + e.what(), tmErro, btOk);
    }
    return d;
}

std::string TControleNFCe::geraQRCodeVersao(const std::string& xml, const std::string& chave,
                                            const std::string& idToken, const std::string& codigoToken,
                                            const std::string& urlQR, const std::string& versao) {
    // Blanks are removed first because the position read below counts digits only.
    const std::string key = plat::ReplaceAll(chave, " ", "");
    const TDadosQRCode d = lerDadosQRCode(xml);
    // In the 44-digit access key the 35th digit is the emission type, after state, year and month,
    // CNPJ, model, series and number. A shorter key gives an empty text and takes the path of a
    // type other than 9.
    const std::string tpEmis = key.size() >= 35 ? key.substr(34, 1) : std::string();
    if (versao == "2") {
        // Version 2 takes the token identifier without leading zeros, "000001" becoming "1"; the
        // older form below sends it as given.
        const std::string token = plat::IntToStr(plat::StrToIntDef(plat::Trim(idToken), 0));
        std::string p;
        // Type 9 is offline contingency: the note may not have reached the authority yet, so the
        // code also carries day, total and digest value.
        if (tpEmis != "9") {
            p = key + "|2|" + d.tpAmb + "|" + token;
        } else {
            // The emission date starts with year-month-day, which puts the day at the ninth and
            // tenth characters.
            const std::string dia = d.dhEmi.size() >= 10 ? d.dhEmi.substr(8, 2) : std::string();
            p = key + "|2|" + d.tpAmb + "|" + dia + "|" + d.vNF + "|" + textoParaHex(d.digVal) + "|" + token;
        }
        // The secret code enters the digest but never the address. The digest covers the joined
        // values without the "p=" in front, so anything added to p must come before this line.
        return urlQR + "p=" + p + "|" + SHA1Texto(p + codigoToken);
    }
    // Here the digest covers names, signs and order as well as values, so the sequence of the
    // parameters cannot be changed freely. The consumer's document is left out entirely when the
    // note has none.
    std::string p = "chNFe=" + key + "&nVersao=" + versao + "&tpAmb=" + d.tpAmb;
    if (!d.cDest.empty()) p += "&cDest=" + d.cDest;
    p += "&dhEmi=" + textoParaHex(d.dhEmi) + "&vNF=" + d.vNF + "&vICMS=" + d.vICMS + "&digVal=" +
         textoParaHex(d.digVal) + "&cIdToken=" + idToken;
    return urlQR + p + "&cHashQRCode=" + SHA1Texto(p + codigoToken);
}

// The company code is not used. Without the parameter row the version stays empty and the older
// form is built.
std::string TControleNFCe::geraQRCode(const std::string& xml, const std::string&, const std::string& chave,
                                      const std::string& idToken, const std::string& codigoToken,
                                      const std::string& urlQR) {
    std::string versao;
    if (TParaDiv* p = TParametrosBO::getInstancia().getParaDiv("VERSAOQRCODE")) versao = p->GetCampoString();
    return geraQRCodeVersao(xml, chave, idToken, codigoToken, urlQR, versao);
}

// ---- factory ------------------------------------------------------------------------------------

void RegistraControleNFCe() {
    RegistraClasseDispositivo("TControleNFCe", [](const TArgumentosDispositivo& a) {
        auto d = std::make_unique<TControleNFCe>();
        // The factory supplies only a connection; the settings stay null until setConexaoNFCe is
        // called with them.
        if (a.conexao) d->setConexaoNFCe(a.conexao, nullptr);
        return d;
    });
}

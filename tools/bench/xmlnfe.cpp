/*
 * Measures reading a large NF-e through the NFe classes against reading it straight from a libxml2
 * tree. BenchNFe writes the text from Documento to a temporary file, and ComAVisao and Direto each
 * load that file and append the same fields, in the same order, to one string. Cronometrada wraps
 * each reader so that Corre gets seconds while the string stays available. The result is true when
 * the two strings are equal, so a field added, dropped or moved in one reader needs the same
 * change in the other.
 */
#include "xmlnfe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bindings/nfe/nfe.h"
#include "curto.h"

namespace fs = std::filesystem;

namespace {

// With 990 items the four-way tax rotation gives 248 items each to the first two groups and 247
// each to the last two, and 99 items carry a batch.
constexpr int kItens = 990;
const int kRodadas = bench::Rodadas(7);

// ---- the document: items rotate through ICMS00, ICMS40, ICMS60 and ICMSSN102, some with batches

std::string Elemento(const char* tag, const std::string& valor) {
    // The value is inserted without escaping, so callers must pass text free of & and <.
    return std::string("<") + tag + ">" + valor + "</" + tag + ">";
}

// Leaves out xCpl, which both address readers ask for, so the comparison also covers an absent
// element: each side must add an empty field there.
std::string Endereco(const char* tag) {
    return std::string("<") + tag + ">" + Elemento("xLgr", "RUA DAS FLORES") + Elemento("nro", "100") +
           Elemento("xBairro", "CENTRO") + Elemento("cMun", "3550308") + Elemento("xMun", "SAO PAULO") +
           Elemento("UF", "SP") + Elemento("CEP", "01001000") + Elemento("cPais", "1058") +
           Elemento("xPais", "BRASIL") + Elemento("fone", "1133334444") + "</" + tag + ">";
}

// Takes a zero-based index and numbers the item from one, so i = 0 produces nItem 1, product P1
// and lot L1.
std::string Item(int i) {
    const std::string n = std::to_string(i + 1);
    // The amounts fit together: 2 x 10 is 20.00, and less the 0.50 discount leaves the 19.50 used
    // as tax base. From it come 3.51 at 18 percent, 0.32 at 1.65 percent and 1.48 at 7.6 percent.
    std::string s = "<det nItem=\"" + n + "\"><prod>" + Elemento("cProd", "P" + n) + Elemento("cEAN", "SEM GTIN") +
                    Elemento("xProd", "PRODUTO NUMERO " + n) + Elemento("NCM", "73181500") +
                    Elemento("CFOP", "5102") + Elemento("uCom", "UN") + Elemento("qCom", "2.0000") +
                    Elemento("vUnCom", "10.0000000000") + Elemento("vProd", "20.00") +
                    Elemento("cEANTrib", "SEM GTIN") + Elemento("uTrib", "UN") + Elemento("qTrib", "2.0000") +
                    Elemento("vUnTrib", "10.0000000000") + Elemento("vDesc", "0.50") + Elemento("indTot", "1");
    // Items 1, 11, 21 and so on up to 981 get a batch, placed inside prod, where both readers look
    // for it.
    if (i % 10 == 0)
        s += "<rastro>" + Elemento("nLote", "L" + n) + Elemento("qLote", "2.000") + Elemento("dFab", "2024-01-01") +
             Elemento("dVal", "2026-01-01") + "</rastro>";
    s += "</prod><imposto>" + Elemento("vTotTrib", "4.00") + "<ICMS>";
    // The remainder picks the group: item 1 gets ICMS00, item 2 ICMS40, item 3 ICMS60 and item 4
    // ICMSSN102. ICMS40 carries CST 41, so a reader has to take the code from the element and
    // cannot derive it from the tag.
    switch (i % 4) {
    case 0:
        s += "<ICMS00>" + Elemento("orig", "0") + Elemento("CST", "00") + Elemento("modBC", "3") +
             Elemento("vBC", "19.50") + Elemento("pICMS", "18.0000") + Elemento("vICMS", "3.51") + "</ICMS00>";
        break;
    case 1:
        s += "<ICMS40>" + Elemento("orig", "0") + Elemento("CST", "41") + "</ICMS40>";
        break;
    case 2:
        s += "<ICMS60>" + Elemento("orig", "0") + Elemento("CST", "60") + Elemento("vBCSTRet", "12.00") +
             Elemento("vICMSSTRet", "2.16") + "</ICMS60>";
        break;
    default:
        s += "<ICMSSN102>" + Elemento("orig", "0") + Elemento("CSOSN", "102") + "</ICMSSN102>";
    }
    s += "</ICMS><IPI>" + Elemento("cEnq", "999") + "<IPITrib>" + Elemento("CST", "50") + Elemento("vBC", "20.00") +
         Elemento("pIPI", "5.0000") + Elemento("vIPI", "1.00") + "</IPITrib></IPI><PIS><PISAliq>" +
         Elemento("CST", "01") + Elemento("vBC", "19.50") + Elemento("pPIS", "1.6500") + Elemento("vPIS", "0.32") +
         "</PISAliq></PIS><COFINS><COFINSAliq>" + Elemento("CST", "01") + Elemento("vBC", "19.50") +
         Elemento("pCOFINS", "7.6000") + Elemento("vCOFINS", "1.48") + "</COFINSAliq></COFINS></imposto>" +
         Elemento("infAdProd", "ITEM " + n) + "</det>";
    return s;
}

// Builds the whole file as one string without whitespace between tags. Optional fields such as
// indPag, dhSaiEnt, IEST, email and marca are left out, so both readers must produce empty fields
// for them.
std::string Documento() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                    "<infNFe versao=\"4.00\" Id=\"NFe35241212345678000195550010000012341123456781\"><ide>" +
                    Elemento("cUF", "35") + Elemento("cNF", "12345678") + Elemento("natOp", "VENDA") +
                    Elemento("mod", "55") + Elemento("serie", "1") + Elemento("nNF", "1234") +
                    Elemento("dhEmi", "2024-12-10T10:30:00-03:00") + Elemento("tpNF", "1") +
                    Elemento("idDest", "1") + Elemento("cMunFG", "3550308") + Elemento("tpImp", "1") +
                    Elemento("tpEmis", "1") + Elemento("cDV", "1") + Elemento("tpAmb", "2") +
                    Elemento("finNFe", "1") + Elemento("indFinal", "0") + Elemento("indPres", "1") +
                    Elemento("procEmi", "0") + Elemento("verProc", "1.0") + "</ide><emit>" +
                    Elemento("CNPJ", "12345678000195") + Elemento("xNome", "LOJA MODELO LTDA") + Endereco("enderEmit") +
                    Elemento("IE", "111222333444") + Elemento("CRT", "3") + "</emit><dest>" +
                    Elemento("CNPJ", "98765432000110") + Elemento("xNome", "CLIENTE EXEMPLO SA") +
                    Endereco("enderDest") + Elemento("indIEDest", "1") + Elemento("IE", "12345678") + "</dest>";
    for (int i = 0; i < kItens; ++i) s += Item(i);
    s += "<total><ICMSTot>";
    // Each total is the constant 1.00 and not a sum over the items; the readers copy text and do
    // no arithmetic. Of these 19 tags they read 14.
    for (const char* t : {"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet", "vProd",
                          "vFrete", "vSeg", "vDesc", "vII", "vIPI", "vIPIDevol", "vPIS", "vCOFINS", "vOutro", "vNF"})
        s += Elemento(t, "1.00");
    s += "</ICMSTot></total><transp>" + Elemento("modFrete", "0") + "<transporta>" +
         Elemento("CNPJ", "55666777000190") + Elemento("xNome", "TRANSPORTADORA") + Elemento("IE", "555666777888") +
         Elemento("xEnder", "RODOVIA KM 10") + Elemento("xMun", "JUNDIAI") + Elemento("UF", "SP") +
         "</transporta><vol>" + Elemento("qVol", "3") + Elemento("esp", "CAIXA") + Elemento("pesoL", "10.000") +
         Elemento("pesoB", "11.000") + "</vol></transp><cobr><fat>" + Elemento("nFat", "1234") +
         Elemento("vOrig", "100.00") + Elemento("vLiq", "100.00") + "</fat>";
    // The zero padding is plain text joined to d, which fits single digits: d = 2 gives number 002
    // and due date 2025-02-10.
    for (int d = 1; d <= 3; ++d)
        s += "<dup>" + Elemento("nDup", "00" + std::to_string(d)) + Elemento("dVenc", "2025-0" + std::to_string(d) + "-10") +
             Elemento("vDup", "33.33") + "</dup>";
    s += "</cobr><pag><detPag>" + Elemento("tPag", "15") + Elemento("vPag", "100.00") + "</detPag></pag><infAdic>" +
         Elemento("infCpl", "PEDIDO 77") + "</infAdic></infNFe></NFe>";
    return s;
}

// ---- what the DANFE reads, in its order, appended to one text

void Add(std::string& out, const std::string& v) {
    // A bar follows each value, empty ones included, so "a" and "" give "a||". A missing field
    // thus keeps its place, and a shift between the two readers shows up in the comparison.
    out += v;
    out += '|';
}

// Through the view.
template <class Endereco>
void LeEnderecoV(std::string& o, Endereco* e) {
    // A template because the issuer's and recipient's addresses come from separate getters and may
    // differ in type. Inside it, the parameter name hides the Endereco function above. The eight
    // fields must match the list in LeEnderecoD.
    Add(o, e->Get_xLgr()); Add(o, e->Get_nro()); Add(o, e->Get_xCpl()); Add(o, e->Get_xBairro());
    Add(o, e->Get_xMun()); Add(o, e->Get_UF()); Add(o, e->Get_CEP()); Add(o, e->Get_fone());
}

// The first group with a non-empty code wins and the rest are not asked. Each getter's result is
// dereferenced at once, so the chain relies on a usable object even for a group the file lacks.
// Item 2 passes four empty groups and adds "041|", origin 0 joined to CST 41; item 4 passes ten
// and adds "0102|". The order must stay equal to the table in LeICMSD.
void LeICMSV(std::string& o, NFe::TXMLICMS* icms) {
    // Normal regime in the DANFE's order, then the Simples Nacional groups.
    if (auto* g = icms->Get_ICMS00(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST()); Add(o, g->Get_vBC()); Add(o, g->Get_pICMS()); Add(o, g->Get_vICMS());
    } else if (auto* g = icms->Get_ICMS10(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST()); Add(o, g->Get_vBC()); Add(o, g->Get_pICMS()); Add(o, g->Get_vICMS());
        Add(o, g->Get_vBCST()); Add(o, g->Get_vICMSST()); Add(o, g->Get_pMVAST());
    } else if (auto* g = icms->Get_ICMS20(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST()); Add(o, g->Get_vBC()); Add(o, g->Get_pICMS()); Add(o, g->Get_vICMS());
    } else if (auto* g = icms->Get_ICMS30(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST()); Add(o, g->Get_vBCST()); Add(o, g->Get_vICMSST()); Add(o, g->Get_pMVAST());
    } else if (auto* g = icms->Get_ICMS40(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST());
    } else if (auto* g = icms->Get_ICMS51(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST()); Add(o, g->Get_vBC()); Add(o, g->Get_pICMS()); Add(o, g->Get_vICMS());
    } else if (auto* g = icms->Get_ICMS60(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST()); Add(o, g->Get_vBCSTRet()); Add(o, g->Get_vICMSSTRet());
    } else if (auto* g = icms->Get_ICMS70(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST()); Add(o, g->Get_vBC()); Add(o, g->Get_pICMS()); Add(o, g->Get_vICMS());
        Add(o, g->Get_vBCST()); Add(o, g->Get_vICMSST()); Add(o, g->Get_pMVAST());
    } else if (auto* g = icms->Get_ICMS90(); !g->Get_CST().empty()) {
        Add(o, g->Get_orig() + g->Get_CST()); Add(o, g->Get_vBC()); Add(o, g->Get_pICMS()); Add(o, g->Get_vICMS());
        Add(o, g->Get_vBCST()); Add(o, g->Get_vICMSST()); Add(o, g->Get_pMVAST());
    } else if (auto* g = icms->Get_ICMSSN101(); !g->Get_CSOSN().empty()) {
        Add(o, g->Get_orig() + g->Get_CSOSN());
    } else if (auto* g = icms->Get_ICMSSN102(); !g->Get_CSOSN().empty()) {
        Add(o, g->Get_orig() + g->Get_CSOSN());
    } else {
        // One empty field marks an item without a recognised group, as LeICMSD does at its end.
        Add(o, "");
    }
}

std::string ComAVisao(const std::string& arquivo) {
    std::string o;
    // nfe stays in scope until the text is complete, since inf and the pointers taken from it
    // reach into that document.
    auto nfe = NFe::LoadNFe(arquivo);
    NFe::TXMLInfNFe* inf = nfe->Get_infNFe();
    Add(o, inf->Get_versao()); Add(o, inf->Get_Id());
    NFe::TXMLIde* ide = inf->Get_ide();
    Add(o, ide->Get_natOp()); Add(o, ide->Get_indPag()); Add(o, ide->Get_serie()); Add(o, ide->Get_nNF());
    Add(o, ide->Get_dhEmi()); Add(o, ide->Get_dhSaiEnt()); Add(o, ide->Get_tpNF()); Add(o, ide->Get_idDest());
    Add(o, ide->Get_tpEmis()); Add(o, ide->Get_tpAmb()); Add(o, ide->Get_finNFe());
    NFe::TXMLEmit* emitente = inf->Get_emit();
    Add(o, emitente->Get_CNPJ()); Add(o, emitente->Get_xNome()); Add(o, emitente->Get_IE()); Add(o, emitente->Get_IEST());
    Add(o, emitente->Get_IM()); LeEnderecoV(o, emitente->Get_enderEmit());
    NFe::TXMLDest* dest = inf->Get_dest();
    Add(o, dest->Get_CNPJ()); Add(o, dest->Get_CPF()); Add(o, dest->Get_xNome()); LeEnderecoV(o, dest->Get_enderDest());
    Add(o, dest->Get_indIEDest()); Add(o, dest->Get_IE()); Add(o, dest->Get_email());
    NFe::TXMLDetList* dets = inf->Get_det();
    for (int i = 0; i < dets->Count(); ++i) {
        NFe::TXMLDet* det = dets->Items(i);
        Add(o, det->Get_nItem()); Add(o, det->Get_infAdProd());
        NFe::TXMLProd* p = det->Get_prod();
        Add(o, p->Get_cProd()); Add(o, p->Get_xProd()); Add(o, p->Get_NCM()); Add(o, p->Get_CFOP());
        Add(o, p->Get_uCom()); Add(o, p->Get_qCom()); Add(o, p->Get_vUnCom()); Add(o, p->Get_vProd());
        Add(o, p->Get_vUnTrib()); Add(o, p->Get_vDesc());
        NFe::TXMLRastroList* rastro = p->Get_rastro();
        // An item without batches adds nothing here, not even an empty field. For item 11 the loop
        // adds "L11|2.000|2024-01-01|2026-01-01|".
        for (int r = 0; r < rastro->Count(); ++r) {
            NFe::TXMLRastro* l = rastro->Items(r);
            Add(o, l->Get_nLote()); Add(o, l->Get_qLote()); Add(o, l->Get_dFab()); Add(o, l->Get_dVal());
        }
        // The count is tested first because Items(0) needs an element. Direto likewise adds no
        // field when med is absent.
        if (p->Get_med()->Count() > 0) Add(o, p->Get_med()->Items(0)->Get_vPMC());
        NFe::TXMLImposto* imp = det->Get_imposto();
        LeICMSV(o, imp->Get_ICMS());
        NFe::TXMLIPITrib* ipi = imp->Get_IPI()->Get_IPITrib();
        Add(o, ipi->Get_pIPI()); Add(o, ipi->Get_vIPI());
    }
    NFe::TXMLICMSTot* t = inf->Get_total()->Get_ICMSTot();
    // Member pointers let one loop call the getters in turn. The braced list needs them all to
    // have the same type, so a getter with another signature cannot join it.
    for (auto get : {&NFe::TXMLICMSTot::Get_vBC, &NFe::TXMLICMSTot::Get_vICMS, &NFe::TXMLICMSTot::Get_vBCST,
                     &NFe::TXMLICMSTot::Get_vST, &NFe::TXMLICMSTot::Get_vProd, &NFe::TXMLICMSTot::Get_vFrete,
                     &NFe::TXMLICMSTot::Get_vSeg, &NFe::TXMLICMSTot::Get_vDesc, &NFe::TXMLICMSTot::Get_vII,
                     &NFe::TXMLICMSTot::Get_vIPI, &NFe::TXMLICMSTot::Get_vPIS, &NFe::TXMLICMSTot::Get_vCOFINS,
                     &NFe::TXMLICMSTot::Get_vOutro, &NFe::TXMLICMSTot::Get_vNF})
        Add(o, (t->*get)());
    NFe::TXMLTransp* tr = inf->Get_transp();
    Add(o, tr->Get_modFrete());
    NFe::TXMLTransporta* ta = tr->Get_transporta();
    Add(o, ta->Get_CNPJ()); Add(o, ta->Get_CPF()); Add(o, ta->Get_xNome()); Add(o, ta->Get_IE());
    Add(o, ta->Get_xEnder()); Add(o, ta->Get_xMun()); Add(o, ta->Get_UF());
    // The number of volumes is part of the text, while details come from the first one alone.
    // Direto counts and reads them the same way.
    Add(o, std::to_string(tr->Get_vol()->Count()));
    if (tr->Get_vol()->Count() > 0) {
        NFe::TXMLVol* v = tr->Get_vol()->Items(0);
        Add(o, v->Get_qVol()); Add(o, v->Get_esp()); Add(o, v->Get_marca()); Add(o, v->Get_nVol());
        Add(o, v->Get_pesoL()); Add(o, v->Get_pesoB());
    }
    NFe::TXMLDupList* dup = inf->Get_cobr()->Get_dup();
    for (int d = 0; d < dup->Count(); ++d) {
        Add(o, dup->Items(d)->Get_nDup()); Add(o, dup->Items(d)->Get_dVenc()); Add(o, dup->Items(d)->Get_vDup());
    }
    NFe::TXMLDetPagList* pag = inf->Get_pag()->Get_detPag();
    for (int d = 0; d < pag->Count(); ++d) {
        Add(o, pag->Items(d)->Get_tPag()); Add(o, pag->Items(d)->Get_vPag());
    }
    Add(o, inf->Get_infAdic()->Get_infAdFisco()); Add(o, inf->Get_infAdic()->Get_infCpl());
    return o;
}

// Directly on the libxml2 tree: an absent element reads "" and nothing is created.
xmlNodePtr Filho(xmlNodePtr p, const char* nome) {
    // Accepting null lets lookups be nested: if IPI is missing, the outer call for IPITrib also
    // returns null, and T then gives "".
    if (!p) return nullptr;
    // Returns the first match, so repeated elements such as det or dup need a loop over siblings
    // instead. The test uses the local name and ignores the namespace, and it skips text nodes.
    for (xmlNodePtr c = p->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, reinterpret_cast<const xmlChar*>(nome))) return c;
    return nullptr;
}

std::string Texto(xmlNodePtr e) {
    // Reads the first child's content without gathering further pieces, which suits the single
    // text node that plain values parse into. An element whose first child is another element
    // yields "", because element nodes have no content.
    if (!e || !e->children || !e->children->content) return {};
    return reinterpret_cast<const char*>(e->children->content);
}

std::string T(xmlNodePtr p, const char* nome) { return Texto(Filho(p, nome)); }

// xmlGetProp returns an allocated copy, or null when the attribute is absent, so the text is
// copied into s before the memory is released.
std::string Atributo(xmlNodePtr e, const char* nome) {
    xmlChar* v = xmlGetProp(e, reinterpret_cast<const xmlChar*>(nome));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// With a null e, T returns "" for each tag and eight empty fields are still added, which keeps
// later fields aligned.
void LeEnderecoD(std::string& o, xmlNodePtr e) {
    for (const char* t : {"xLgr", "nro", "xCpl", "xBairro", "xMun", "UF", "CEP", "fone"}) Add(o, T(e, t));
}

// Table form of the choice made in LeICMSV: the rows stand in the same order, and each lists the
// values to add after origin and code.
void LeICMSD(std::string& o, xmlNodePtr icms) {
    struct Grupo {
        const char* tag;
        const char* codigo;
        // An initializer_list refers to its array and does not own it. Because the table is
        // static, those arrays last as long as the table does.
        std::initializer_list<const char*> valores;
    };
    static const Grupo grupos[] = {
        {"ICMS00", "CST", {"vBC", "pICMS", "vICMS"}},
        {"ICMS10", "CST", {"vBC", "pICMS", "vICMS", "vBCST", "vICMSST", "pMVAST"}},
        {"ICMS20", "CST", {"vBC", "pICMS", "vICMS"}},
        {"ICMS30", "CST", {"vBCST", "vICMSST", "pMVAST"}},
        {"ICMS40", "CST", {}},
        {"ICMS51", "CST", {"vBC", "pICMS", "vICMS"}},
        {"ICMS60", "CST", {"vBCSTRet", "vICMSSTRet"}},
        {"ICMS70", "CST", {"vBC", "pICMS", "vICMS", "vBCST", "vICMSST", "pMVAST"}},
        {"ICMS90", "CST", {"vBC", "pICMS", "vICMS", "vBCST", "vICMSST", "pMVAST"}},
        {"ICMSSN101", "CSOSN", {}},
        {"ICMSSN102", "CSOSN", {}},
    };
    for (const Grupo& g : grupos) {
        xmlNodePtr n = Filho(icms, g.tag);
        // For an absent group n is null and the code comes back empty, so it is skipped just like
        // a group without a code. For item 3 the ICMS60 row matches and adds "060|12.00|2.16|".
        const std::string codigo = T(n, g.codigo);
        if (codigo.empty()) continue;
        Add(o, T(n, "orig") + codigo);
        for (const char* v : g.valores) Add(o, T(n, v));
        // Stopping at the first match keeps this to one group per item, as the else-if chain does.
        return;
    }
    Add(o, "");
}

std::string Direto(const std::string& arquivo) {
    std::string o;
    // NONET forbids network access while parsing, and NOBLANKS drops whitespace-only text nodes
    // from the tree.
    xmlDocPtr doc = xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    xmlNodePtr inf = Filho(xmlDocGetRootElement(doc), "infNFe");
    Add(o, Atributo(inf, "versao")); Add(o, Atributo(inf, "Id"));
    xmlNodePtr ide = Filho(inf, "ide");
    for (const char* t : {"natOp", "indPag", "serie", "nNF", "dhEmi", "dhSaiEnt", "tpNF", "idDest", "tpEmis", "tpAmb",
                          "finNFe"})
        Add(o, T(ide, t));
    xmlNodePtr emitente = Filho(inf, "emit");
    for (const char* t : {"CNPJ", "xNome", "IE", "IEST", "IM"}) Add(o, T(emitente, t));
    LeEnderecoD(o, Filho(emitente, "enderEmit"));
    xmlNodePtr dest = Filho(inf, "dest");
    for (const char* t : {"CNPJ", "CPF", "xNome"}) Add(o, T(dest, t));
    LeEnderecoD(o, Filho(dest, "enderDest"));
    for (const char* t : {"indIEDest", "IE", "email"}) Add(o, T(dest, t));
    // Walks the siblings once from the first child of infNFe. Finding items by position with a
    // search from the start would make the cost grow with the square of their number.
    for (xmlNodePtr det = inf->children; det; det = det->next) {
        if (det->type != XML_ELEMENT_NODE || !xmlStrEqual(det->name, reinterpret_cast<const xmlChar*>("det"))) continue;
        Add(o, Atributo(det, "nItem")); Add(o, T(det, "infAdProd"));
        xmlNodePtr p = Filho(det, "prod");
        for (const char* t : {"cProd", "xProd", "NCM", "CFOP", "uCom", "qCom", "vUnCom", "vProd", "vUnTrib", "vDesc"})
            Add(o, T(p, t));
        // Batches repeat, so they are collected by a sibling loop in file order; an item without
        // any adds no field.
        for (xmlNodePtr r = p->children; r; r = r->next)
            if (r->type == XML_ELEMENT_NODE && xmlStrEqual(r->name, reinterpret_cast<const xmlChar*>("rastro")))
                for (const char* t : {"nLote", "qLote", "dFab", "dVal"}) Add(o, T(r, t));
        if (xmlNodePtr med = Filho(p, "med")) Add(o, T(med, "vPMC"));
        xmlNodePtr imp = Filho(det, "imposto");
        LeICMSD(o, Filho(imp, "ICMS"));
        xmlNodePtr ipi = Filho(Filho(imp, "IPI"), "IPITrib");
        Add(o, T(ipi, "pIPI")); Add(o, T(ipi, "vIPI"));
    }
    xmlNodePtr t = Filho(Filho(inf, "total"), "ICMSTot");
    // The names follow the order of the getter list in ComAVisao. Swapping two would go unnoticed
    // with this document, since each total holds the same 1.00.
    for (const char* n : {"vBC", "vICMS", "vBCST", "vST", "vProd", "vFrete", "vSeg", "vDesc", "vII", "vIPI", "vPIS",
                          "vCOFINS", "vOutro", "vNF"})
        Add(o, T(t, n));
    xmlNodePtr tr = Filho(inf, "transp");
    Add(o, T(tr, "modFrete"));
    xmlNodePtr ta = Filho(tr, "transporta");
    for (const char* n : {"CNPJ", "CPF", "xNome", "IE", "xEnder", "xMun", "UF"}) Add(o, T(ta, n));
    int vols = 0;
    xmlNodePtr primeiro = nullptr;
    // The short circuit lets vols grow for vol elements alone. At the first one !0 is true, so
    // primeiro is set and vols becomes 1; at the second !1 is false, so primeiro stays and vols
    // becomes 2.
    for (xmlNodePtr v = tr->children; v; v = v->next)
        if (v->type == XML_ELEMENT_NODE && xmlStrEqual(v->name, reinterpret_cast<const xmlChar*>("vol")) && !vols++)
            primeiro = v;
    Add(o, std::to_string(vols));
    if (primeiro)
        for (const char* n : {"qVol", "esp", "marca", "nVol", "pesoL", "pesoB"}) Add(o, T(primeiro, n));
    // Reads the children of cobr directly, relying on the element being present; Documento writes
    // it, as it does pag below.
    for (xmlNodePtr d = Filho(inf, "cobr")->children; d; d = d->next)
        if (d->type == XML_ELEMENT_NODE && xmlStrEqual(d->name, reinterpret_cast<const xmlChar*>("dup")))
            for (const char* n : {"nDup", "dVenc", "vDup"}) Add(o, T(d, n));
    for (xmlNodePtr d = Filho(inf, "pag")->children; d; d = d->next)
        if (d->type == XML_ELEMENT_NODE && xmlStrEqual(d->name, reinterpret_cast<const xmlChar*>("detPag")))
            for (const char* n : {"tPag", "vPag"}) Add(o, T(d, n));
    xmlNodePtr ad = Filho(inf, "infAdic");
    Add(o, T(ad, "infAdFisco")); Add(o, T(ad, "infCpl"));
    // Freed last because the node pointers above point into doc; o holds its own copies of the
    // text.
    xmlFreeDoc(doc);
    return o;
}

// One round of `f`, its text kept in `saida`: its seconds.
template <class F>
auto Cronometrada(F f, std::string& saida) {
    // f is copied into the returned callable but saida is held by reference, so the string must
    // outlive it. A later round overwrites the text of the earlier one, and storing it falls
    // within the measured time.
    return [f, &saida] {
        const auto t0 = std::chrono::steady_clock::now();
        saida = f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
}

} // namespace

namespace bench {

bool BenchNFe() {
    const fs::path arquivo = fs::temp_directory_path() / ("bench_nfe_" + std::to_string(::getpid()) + ".xml");
    const std::string doc = Documento();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the first reader opens it. Binary mode keeps the bytes as built.
    std::ofstream(arquivo, std::ios::binary) << doc;
    std::string visao, direta;
    // Both callables parse the file anew in each round, so loading is part of the time on both
    // sides.
    const Corrida corrida = Corre(kRodadas, Cronometrada([&] { return ComAVisao(arquivo.string()); }, visao),
                                  Cronometrada([&] { return Direto(arquivo.string()); }, direta));
    std::error_code ec;
    // The file can go before printing, since the texts are in memory. With ec given, a failed
    // removal does not throw.
    fs::remove(arquivo, ec);
    std::printf("NF-e of %d items (%zu bytes) read as the DANFE reads it: %zu characters through LoadNFe, %zu direct\n",
                kItens, doc.size(), visao.size(), direta.size());
    ImprimeTempos("xml-nfe", corrida);
    ImprimeRazao("xml-nfe", corrida);
    // Compares the texts of the last round. A differing value, order or field count makes this
    // false, so timings from readers that disagree do not count as success.
    return visao == direta;
}

} // namespace bench

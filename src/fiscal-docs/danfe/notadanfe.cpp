/*
 * Loads a stored note from its XML file and flattens it into a TNotaDanfe, so that users of the
 * struct need not know which layout the file had. CarregaNotaDanfe picks the binding by version
 * and passes the document to the matching reader. Both readers fill the same text fields and
 * differ in value types, payments and change.
 */
#include "fiscal-docs/danfe/notadanfe.h"

#include "fiscal-docs/nfe310.h"
#include "bindings/nfe/nfe.h"
#include "platform/format/format.h"

namespace {

// This binding delivers the environment, city code and item number as integers, so they are
// converted to text to match the other reader. layout400 stays false and vTroco stays empty.
TNotaDanfe Le310(NFe310::TXMLNFeType& doc) {
    TNotaDanfe n;
    auto* inf = doc.Get_infNFe();
    n.Id = inf->Get_Id();
    n.dhEmi = inf->Get_ide()->Get_dhEmi();
    // homologacao() compares this text with "2", so the conversion must yield the bare number.
    n.tpAmb = plat::IntToStr(inf->Get_ide()->Get_tpAmb());
    auto* e = inf->Get_emit();
    auto* en = e->Get_enderEmit();
    // The values are matched to Emitente by position. All its members are strings, so a swapped
    // pair would compile unnoticed.
    n.emitente = {e->Get_xNome(), e->Get_CNPJ(), e->Get_IE(), e->Get_IM(), en->Get_xLgr(), en->Get_nro(),
              en->Get_xCpl(), en->Get_xBairro(), plat::IntToStr(en->Get_cMun()), en->Get_xMun(), en->Get_UF()};
    auto* d = inf->Get_dest();
    n.destCPF = d->Get_CPF();
    n.destCNPJ = d->Get_CNPJ();
    n.destxNome = d->Get_xNome();
    auto* det = inf->Get_det();
    for (int i = 0; i < det->Count(); ++i) {
        auto* it = det->Items(i);
        auto* p = it->Get_prod();
        n.det.push_back({plat::IntToStr(it->Get_nItem()), p->Get_cProd(), p->Get_xProd(), p->Get_uCom(), p->Get_qCom(),
                         p->Get_vUnCom(), p->Get_vProd()});
    }
    auto* t = inf->Get_total();
    n.vServ = t->Get_ISSQNtot()->Get_vServ();
    n.vProd = t->Get_ICMSTot()->Get_vProd();
    n.vDesc = t->Get_ICMSTot()->Get_vDesc();
    n.vOutro = t->Get_ICMSTot()->Get_vOutro();
    n.vNF = t->Get_ICMSTot()->Get_vNF();
    auto* pag = inf->Get_pag();
    // The 3.10 payments are a list directly under infNFe, each with its own type and value.
    for (int i = 0; i < pag->Count(); ++i) n.pag.push_back({pag->Items(i)->Get_tPag(), pag->Items(i)->Get_vPag()});
    return n;
}

// Mirrors Le310 field by field; a new field in the struct usually has to be filled in both.
TNotaDanfe Le400(NFe::TXMLTNFe& doc) {
    TNotaDanfe n;
    n.layout400 = true;
    auto* inf = doc.Get_infNFe();
    n.Id = inf->Get_Id();
    n.dhEmi = inf->Get_ide()->Get_dhEmi();
    n.tpAmb = inf->Get_ide()->Get_tpAmb();
    auto* e = inf->Get_emit();
    auto* en = e->Get_enderEmit();
    n.emitente = {e->Get_xNome(), e->Get_CNPJ(), e->Get_IE(), e->Get_IM(), en->Get_xLgr(), en->Get_nro(),
              en->Get_xCpl(), en->Get_xBairro(), en->Get_cMun(), en->Get_xMun(), en->Get_UF()};
    auto* d = inf->Get_dest();
    n.destCPF = d->Get_CPF();
    n.destCNPJ = d->Get_CNPJ();
    n.destxNome = d->Get_xNome();
    auto* det = inf->Get_det();
    for (int i = 0; i < det->Count(); ++i) {
        auto* it = det->Items(i);
        auto* p = it->Get_prod();
        n.det.push_back({it->Get_nItem(), p->Get_cProd(), p->Get_xProd(), p->Get_uCom(), p->Get_qCom(), p->Get_vUnCom(),
                         p->Get_vProd()});
    }
    auto* t = inf->Get_total();
    n.vServ = t->Get_ISSQNtot()->Get_vServ();
    n.vProd = t->Get_ICMSTot()->Get_vProd();
    n.vDesc = t->Get_ICMSTot()->Get_vDesc();
    n.vOutro = t->Get_ICMSTot()->Get_vOutro();
    n.vNF = t->Get_ICMSTot()->Get_vNF();
    auto* pag = inf->Get_pag();
    // In this layout the payments sit one level deeper, because the group also holds a single
    // change amount for the whole note.
    auto* dp = pag->Get_detPag();
    for (int i = 0; i < dp->Count(); ++i) n.pag.push_back({dp->Items(i)->Get_tPag(), dp->Items(i)->Get_vPag()});
    n.vTroco = pag->Get_vTroco();
    return n;
}

} // namespace

TNotaDanfe CarregaNotaDanfe(const std::string& arquivo, const std::string& versaoLayout) {
    // The comparison is exact, so "4.0" or an empty version goes to the 3.10 binding.
    if (versaoLayout == "4.00") {
        auto doc = NFe::LoadNFe(arquivo);
        return Le400(*doc);
    }
    auto doc = NFe310::LoadNFe310(arquivo);
    return Le310(*doc);
}

/*
 * Models an item's taxes as a tree: TXMLImposto holds one node per tax, and ICMS, IPI, PIS and
 * COFINS each branch again into alternative groups. The alternatives are separate classes because
 * their element sets differ, even where many names recur. Parents register their children's tags
 * in AfterConstruction, and the leaf classes hold nothing but text properties. No amount is
 * calculated or checked against its base and rate, so a reader gets the figures the issuer wrote.
 */
#pragma once
// NF-e view: an item's tax group (imposto) with the ICMS alternatives of the normal regime (3.10
// element sets, and ICMS61) and of the Simples Nacional, IPI, II, ISSQN, PIS, COFINS and the ICMS
// for the destination state, and the returned IPI (impostoDevol). No class tells which
// alternative a document holds: a reader reads the CST (CSOSN) of each candidate in its own order
// and takes the first that is not empty; an absent alternative is created empty by the reading.
#include "platform/xml/xml.h"

namespace NFe {

// ---- ICMS of the normal regime and of the Simples Nacional
class TXMLICMS00 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(modBC)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pICMS)
    MV_XML_TEXT(vICMS)
};

// Carries two taxes side by side: the item's own ICMS in the plain names and the substitution tax
// in those ending in ST. Adding vICMS and vICMSST together loses that distinction.
class TXMLICMS10 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(modBC)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pICMS)
    MV_XML_TEXT(vICMS)
    MV_XML_TEXT(modBCST)
    MV_XML_TEXT(pMVAST)
    MV_XML_TEXT(pRedBCST)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(pICMSST)
    MV_XML_TEXT(vICMSST)
};

// pRedBC is the percentage taken off the base, and vBC is the base already reduced: 1000.00 with a
// pRedBC of 20 gives a vBC of 800.00, so the reduction must not be applied again.
class TXMLICMS20 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(modBC)
    MV_XML_TEXT(pRedBC)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pICMS)
    MV_XML_TEXT(vICMS)
    MV_XML_TEXT(vICMSDeson)
    MV_XML_TEXT(motDesICMS)
};

// Has substitution fields but no vBC, pICMS or vICMS, so code summing the item's own ICMS finds
// nothing to read here.
class TXMLICMS30 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(modBCST)
    MV_XML_TEXT(pMVAST)
    MV_XML_TEXT(pRedBCST)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(pICMSST)
    MV_XML_TEXT(vICMSST)
    MV_XML_TEXT(vICMSDeson)
    MV_XML_TEXT(motDesICMS)
};

// The group also serves CST 41 and 50, so the element name does not give the code; it has to be
// read from CST.
class TXMLICMS40 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(vICMSDeson)
    MV_XML_TEXT(motDesICMS)
};

// vICMS is what remains after the deferral: a vICMSOp of 100.00 with a pDif of 40 gives a vICMSDif
// of 40.00 and a vICMS of 60.00.
class TXMLICMS51 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(modBC)
    MV_XML_TEXT(pRedBC)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pICMS)
    MV_XML_TEXT(vICMSOp)
    MV_XML_TEXT(pDif)
    MV_XML_TEXT(vICMSDif)
    MV_XML_TEXT(vICMS)
};

// The tax was withheld earlier in the chain, so the amounts are in the names ending in STRet and
// there is no vICMS.
class TXMLICMS60 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(vBCSTRet)
    MV_XML_TEXT(vICMSSTRet)
};

// Taxed by quantity and not by value: qBCMonoRet times adRemICMSRet gives vICMSMonoRet, so 100
// units at 1.50 give 150.00. adRemICMSRet is therefore an amount per unit, not a percentage.
class TXMLICMS61 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(qBCMonoRet)
    MV_XML_TEXT(adRemICMSRet)
    MV_XML_TEXT(vICMSMonoRet)
};

// Combines the reduced base of TXMLICMS20 with the substitution fields of TXMLICMS10.
class TXMLICMS70 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(modBC)
    MV_XML_TEXT(pRedBC)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pICMS)
    MV_XML_TEXT(vICMS)
    MV_XML_TEXT(modBCST)
    MV_XML_TEXT(pMVAST)
    MV_XML_TEXT(pRedBCST)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(pICMSST)
    MV_XML_TEXT(vICMSST)
    MV_XML_TEXT(vICMSDeson)
    MV_XML_TEXT(motDesICMS)
};

// Has the same properties as TXMLICMS70, with vBC listed before pRedBC.
class TXMLICMS90 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(modBC)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pRedBC)
    MV_XML_TEXT(pICMS)
    MV_XML_TEXT(vICMS)
    MV_XML_TEXT(modBCST)
    MV_XML_TEXT(pMVAST)
    MV_XML_TEXT(pRedBCST)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(pICMSST)
    MV_XML_TEXT(vICMSST)
    MV_XML_TEXT(vICMSDeson)
    MV_XML_TEXT(motDesICMS)
};

// Uses CST 10 or 90, the codes of ICMS10 and ICMS90 as well, so the code alone does not say which
// group was present. Unlike TXMLICMS90 it has pBCOp and UFST, and lacks vICMSDeson and motDesICMS.
class TXMLICMSPart : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(modBC)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pRedBC)
    MV_XML_TEXT(pICMS)
    MV_XML_TEXT(vICMS)
    MV_XML_TEXT(modBCST)
    MV_XML_TEXT(pMVAST)
    MV_XML_TEXT(pRedBCST)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(pICMSST)
    MV_XML_TEXT(vICMSST)
    MV_XML_TEXT(pBCOp)
    MV_XML_TEXT(UFST)
};

// Its CST can be 41, which also occurs in ICMS40; the element name is needed to tell them apart.
class TXMLICMSST : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CST)
    MV_XML_TEXT(vBCSTRet)
    MV_XML_TEXT(vICMSSTRet)
    MV_XML_TEXT(vBCSTDest)
    MV_XML_TEXT(vICMSSTDest)
};

// The Simples Nacional groups carry CSOSN in place of CST, so a reader that tests CST alone passes
// over them.
class TXMLICMSSN101 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CSOSN)
    MV_XML_TEXT(pCredSN)
    MV_XML_TEXT(vCredICMSSN)
};

// Also serves CSOSN 103, 300 and 400, none of which has amounts to report.
class TXMLICMSSN102 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CSOSN)
};

// TXMLICMSSN202 plus the credit pair pCredSN and vCredICMSSN.
class TXMLICMSSN201 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CSOSN)
    MV_XML_TEXT(modBCST)
    MV_XML_TEXT(pMVAST)
    MV_XML_TEXT(pRedBCST)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(pICMSST)
    MV_XML_TEXT(vICMSST)
    MV_XML_TEXT(pCredSN)
    MV_XML_TEXT(vCredICMSSN)
};

// Serves CSOSN 203 as well as 202.
class TXMLICMSSN202 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CSOSN)
    MV_XML_TEXT(modBCST)
    MV_XML_TEXT(pMVAST)
    MV_XML_TEXT(pRedBCST)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(pICMSST)
    MV_XML_TEXT(vICMSST)
};

// The Simples Nacional counterpart of TXMLICMS60, with CSOSN instead of CST.
class TXMLICMSSN500 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CSOSN)
    MV_XML_TEXT(vBCSTRet)
    MV_XML_TEXT(vICMSSTRet)
};

// The widest of the Simples Nacional groups: own ICMS, substitution tax and credit together, so
// any of the three parts may read as empty.
class TXMLICMSSN900 : public plat::TXMLNode {
public:
    MV_XML_TEXT(orig)
    MV_XML_TEXT(CSOSN)
    MV_XML_TEXT(modBC)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pRedBC)
    MV_XML_TEXT(pICMS)
    MV_XML_TEXT(vICMS)
    MV_XML_TEXT(modBCST)
    MV_XML_TEXT(pMVAST)
    MV_XML_TEXT(pRedBCST)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(pICMSST)
    MV_XML_TEXT(vICMSST)
    MV_XML_TEXT(pCredSN)
    MV_XML_TEXT(vCredICMSSN)
};

// One invoice item normally fills a single alternative. Because probing the others adds empty
// elements in memory, their mere presence after a read proves nothing.
class TXMLICMS : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLICMS00, ICMS00)
    MV_XML_NODE(TXMLICMS10, ICMS10)
    MV_XML_NODE(TXMLICMS20, ICMS20)
    MV_XML_NODE(TXMLICMS30, ICMS30)
    MV_XML_NODE(TXMLICMS40, ICMS40)
    MV_XML_NODE(TXMLICMS51, ICMS51)
    MV_XML_NODE(TXMLICMS60, ICMS60)
    MV_XML_NODE(TXMLICMS61, ICMS61)
    MV_XML_NODE(TXMLICMS70, ICMS70)
    MV_XML_NODE(TXMLICMS90, ICMS90)
    MV_XML_NODE(TXMLICMSPart, ICMSPart)
    MV_XML_NODE(TXMLICMSST, ICMSST)
    MV_XML_NODE(TXMLICMSSN101, ICMSSN101)
    MV_XML_NODE(TXMLICMSSN102, ICMSSN102)
    MV_XML_NODE(TXMLICMSSN201, ICMSSN201)
    MV_XML_NODE(TXMLICMSSN202, ICMSSN202)
    MV_XML_NODE(TXMLICMSSN500, ICMSSN500)
    MV_XML_NODE(TXMLICMSSN900, ICMSSN900)

protected:
    // A new alternative needs both a property above and a registration here, under exactly the
    // same tag.
    void AfterConstruction() override {
        RegisterChildNode<TXMLICMS00>("ICMS00");
        RegisterChildNode<TXMLICMS10>("ICMS10");
        RegisterChildNode<TXMLICMS20>("ICMS20");
        RegisterChildNode<TXMLICMS30>("ICMS30");
        RegisterChildNode<TXMLICMS40>("ICMS40");
        RegisterChildNode<TXMLICMS51>("ICMS51");
        RegisterChildNode<TXMLICMS60>("ICMS60");
        RegisterChildNode<TXMLICMS61>("ICMS61");
        RegisterChildNode<TXMLICMS70>("ICMS70");
        RegisterChildNode<TXMLICMS90>("ICMS90");
        RegisterChildNode<TXMLICMSPart>("ICMSPart");
        RegisterChildNode<TXMLICMSST>("ICMSST");
        RegisterChildNode<TXMLICMSSN101>("ICMSSN101");
        RegisterChildNode<TXMLICMSSN102>("ICMSSN102");
        RegisterChildNode<TXMLICMSSN201>("ICMSSN201");
        RegisterChildNode<TXMLICMSSN202>("ICMSSN202");
        RegisterChildNode<TXMLICMSSN500>("ICMSSN500");
        RegisterChildNode<TXMLICMSSN900>("ICMSSN900");
    }
};

// ---- IPI, II, ISSQN, PIS
class TXMLIPITrib : public plat::TXMLNode {
public:
    // vIPI comes either from a value or from a quantity: a vBC of 200.00 at a pIPI of 5 gives
    // 10.00, and so do a qUnid of 50 and a vUnid of 0.20. The pair not used reads as empty.
    MV_XML_TEXT(CST)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pIPI)
    MV_XML_TEXT(qUnid)
    MV_XML_TEXT(vUnid)
    MV_XML_TEXT(vIPI)
};

class TXMLIPINT : public plat::TXMLNode {
public:
    MV_XML_TEXT(CST)
};

// The IPI of imposto (beside ICMS or ISSQN); the IPI of impostoDevol is TXMLIPI.
class TXMLTIpi : public plat::TXMLNode {
public:
    // The CST sits one level down, in IPITrib or IPINT, so a reader has to try both.
    MV_XML_TEXT(clEnq)
    MV_XML_TEXT(CNPJProd)
    MV_XML_TEXT(cSelo)
    MV_XML_TEXT(qSelo)
    MV_XML_TEXT(cEnq)
    MV_XML_NODE(TXMLIPITrib, IPITrib)
    MV_XML_NODE(TXMLIPINT, IPINT)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLIPITrib>("IPITrib");
        RegisterChildNode<TXMLIPINT>("IPINT");
    }
};
// There is no CST here, so a reader has to judge the group by its amounts, not by an empty code.
class TXMLII : public plat::TXMLNode {
public:
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(vDespAdu)
    MV_XML_TEXT(vII)
    MV_XML_TEXT(vIOF)
};

// vAliq is the rate, despite the v that elsewhere marks an amount. cMunFG and cMun are separate
// elements and cannot stand in for each other.
class TXMLISSQN : public plat::TXMLNode {
public:
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(vAliq)
    MV_XML_TEXT(vISSQN)
    MV_XML_TEXT(cMunFG)
    MV_XML_TEXT(cListServ)
    MV_XML_TEXT(vDeducao)
    MV_XML_TEXT(vOutro)
    MV_XML_TEXT(vDescIncond)
    MV_XML_TEXT(vDescCond)
    MV_XML_TEXT(vISSRet)
    MV_XML_TEXT(indISS)
    MV_XML_TEXT(cServico)
    MV_XML_TEXT(cMun)
    MV_XML_TEXT(cPais)
    MV_XML_TEXT(nProcesso)
    MV_XML_TEXT(indIncentivo)
};

// Taxed by value, with pPIS as a percentage: a vBC of 1000.00 at 1.65 gives a vPIS of 16.50.
class TXMLPISAliq : public plat::TXMLNode {
public:
    MV_XML_TEXT(CST)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pPIS)
    MV_XML_TEXT(vPIS)
};

// Taxed by quantity, with vAliqProd as an amount per unit: 200 units at 0.05 give a vPIS of 10.00.
class TXMLPISQtde : public plat::TXMLNode {
public:
    MV_XML_TEXT(CST)
    MV_XML_TEXT(qBCProd)
    MV_XML_TEXT(vAliqProd)
    MV_XML_TEXT(vPIS)
};

class TXMLPISNT : public plat::TXMLNode {
public:
    MV_XML_TEXT(CST)
};

// Holds both the value pair and the quantity pair; which one is filled shows how vPIS was reached.
class TXMLPISOutr : public plat::TXMLNode {
public:
    MV_XML_TEXT(CST)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pPIS)
    MV_XML_TEXT(qBCProd)
    MV_XML_TEXT(vAliqProd)
    MV_XML_TEXT(vPIS)
};

class TXMLPIS : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLPISAliq, PISAliq)
    MV_XML_NODE(TXMLPISQtde, PISQtde)
    MV_XML_NODE(TXMLPISNT, PISNT)
    MV_XML_NODE(TXMLPISOutr, PISOutr)

protected:
    // Each of the four groups has its own CST, so a reader finds the PIS code by trying them in
    // turn.
    void AfterConstruction() override {
        RegisterChildNode<TXMLPISAliq>("PISAliq");
        RegisterChildNode<TXMLPISQtde>("PISQtde");
        RegisterChildNode<TXMLPISNT>("PISNT");
        RegisterChildNode<TXMLPISOutr>("PISOutr");
    }
};
// The fields of TXMLPISOutr without CST, placed directly under imposto and not inside PIS.
class TXMLPISST : public plat::TXMLNode {
public:
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pPIS)
    MV_XML_TEXT(qBCProd)
    MV_XML_TEXT(vAliqProd)
    MV_XML_TEXT(vPIS)
};


// ---- COFINS, ICMS for the destination state, returned IPI
class TXMLCOFINSAliq : public plat::TXMLNode {
public:
    // Mirrors TXMLPISAliq, with pCOFINS and vCOFINS as the names that change.
    MV_XML_TEXT(CST)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pCOFINS)
    MV_XML_TEXT(vCOFINS)
};

class TXMLCOFINSQtde : public plat::TXMLNode {
public:
    MV_XML_TEXT(CST)
    MV_XML_TEXT(qBCProd)
    MV_XML_TEXT(vAliqProd)
    MV_XML_TEXT(vCOFINS)
};

class TXMLCOFINSNT : public plat::TXMLNode {
public:
    MV_XML_TEXT(CST)
};

class TXMLCOFINSOutr : public plat::TXMLNode {
public:
    MV_XML_TEXT(CST)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pCOFINS)
    MV_XML_TEXT(qBCProd)
    MV_XML_TEXT(vAliqProd)
    MV_XML_TEXT(vCOFINS)
};

// Built like TXMLPIS, but the two are read separately: the CST found in one says nothing certain
// about the other.
class TXMLCOFINS : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLCOFINSAliq, COFINSAliq)
    MV_XML_NODE(TXMLCOFINSQtde, COFINSQtde)
    MV_XML_NODE(TXMLCOFINSNT, COFINSNT)
    MV_XML_NODE(TXMLCOFINSOutr, COFINSOutr)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLCOFINSAliq>("COFINSAliq");
        RegisterChildNode<TXMLCOFINSQtde>("COFINSQtde");
        RegisterChildNode<TXMLCOFINSNT>("COFINSNT");
        RegisterChildNode<TXMLCOFINSOutr>("COFINSOutr");
    }
};
// A sibling of COFINS under imposto, so its vCOFINS is distinct from the one in the COFINS groups.
class TXMLCOFINSST : public plat::TXMLNode {
public:
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(pCOFINS)
    MV_XML_TEXT(qBCProd)
    MV_XML_TEXT(vAliqProd)
    MV_XML_TEXT(vCOFINS)
};

// vBCFCPUFDest, which the layout places after vBCUFDest, has no property and stays untouched.
class TXMLICMSUFDest : public plat::TXMLNode {
public:
    // On a single base of 1000.00, a pICMSUFDest of 18 and a pICMSInter of 12 leave 6 percent, or
    // 60.00; a pICMSInterPart of 100 puts it all in vICMSUFDest and leaves vICMSUFRemet at 0.00.
    MV_XML_TEXT(vBCUFDest)
    MV_XML_TEXT(pFCPUFDest)
    MV_XML_TEXT(pICMSUFDest)
    MV_XML_TEXT(pICMSInter)
    MV_XML_TEXT(pICMSInterPart)
    MV_XML_TEXT(vFCPUFDest)
    MV_XML_TEXT(vICMSUFDest)
    MV_XML_TEXT(vICMSUFRemet)
};

// The goods and services forms of the layout in one list: IPI serves both.
class TXMLImposto : public plat::TXMLNode {
public:
    MV_XML_TEXT(vTotTrib)
    MV_XML_NODE(TXMLICMS, ICMS)
    MV_XML_NODE(TXMLTIpi, IPI)
    MV_XML_NODE(TXMLII, II)
    MV_XML_NODE(TXMLISSQN, ISSQN)
    MV_XML_NODE(TXMLPIS, PIS)
    MV_XML_NODE(TXMLPISST, PISST)
    MV_XML_NODE(TXMLCOFINS, COFINS)
    MV_XML_NODE(TXMLCOFINSST, COFINSST)
    MV_XML_NODE(TXMLICMSUFDest, ICMSUFDest)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLICMS>("ICMS");
        // The tag IPI means TXMLTIpi here and TXMLIPI under impostoDevol; each parent registers
        // its own class, so the two do not clash.
        RegisterChildNode<TXMLTIpi>("IPI");
        RegisterChildNode<TXMLII>("II");
        RegisterChildNode<TXMLISSQN>("ISSQN");
        RegisterChildNode<TXMLPIS>("PIS");
        RegisterChildNode<TXMLPISST>("PISST");
        RegisterChildNode<TXMLCOFINS>("COFINS");
        RegisterChildNode<TXMLCOFINSST>("COFINSST");
        RegisterChildNode<TXMLICMSUFDest>("ICMSUFDest");
    }
};
// The IPI under impostoDevol: only the returned amount.
class TXMLIPI : public plat::TXMLNode {
public:
    MV_XML_TEXT(vIPIDevol)
};

// Belongs to the item itself, beside imposto, so the returned IPI is not found by walking the
// imposto tree.
class TXMLImpostoDevol : public plat::TXMLNode {
public:
    MV_XML_TEXT(pDevol)
    MV_XML_NODE(TXMLIPI, IPI)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLIPI>("IPI");
    }
};
} // namespace NFe

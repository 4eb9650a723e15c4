/*
 * Carries tax figures between the code that computes them and the code that uses them. One
 * TImposto stands for one item and owns a separate object per tax, and its TICMS in turn owns
 * three TFCP objects. The objects are created together with their owner, so a new aggregate can be
 * filled at once. Since ownership is by unique_ptr, an aggregate has to be moved or filled field
 * by field and cannot be copied by plain assignment. Nothing checks that the base, rate and amount
 * of a tax agree; whoever fills them keeps them consistent.
 */
#pragma once
// The taxes computed for one sale or order item: plain value carriers, no tax is computed here.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

// One class serves three roles in TICMS: FCP, FCPST and FCPSTFora. A field added here therefore
// appears in all three.
class TFCP : public plat::TObject {
    MV_CLASS(TFCP, plat::TObject)
public:
    double Base = 0;
    double BasePerc = 0;
    double Aliquota = 0;
    double Valor = 0;
    // A second base, rate and amount, kept apart from the first so that filling one set does not
    // overwrite the other.
    double BaseDevol = 0;
    double AliquotaDevol = 0;
    double ValorDevol = 0;
};

// Has the same three numbers as TIRRF and TINSS, but each is its own type, so the compiler refuses
// to put one tax's holder in the place of another's.
class TCSLL : public plat::TObject {
    MV_CLASS(TCSLL, plat::TObject)
public:
    double Aliquota = 0;
    double Base = 0;
    double Valor = 0;
};

class TIRRF : public plat::TObject {
    MV_CLASS(TIRRF, plat::TObject)
public:
    double Aliquota = 0;
    double Base = 0;
    double Valor = 0;
};

class TINSS : public plat::TObject {
    MV_CLASS(TINSS, plat::TObject)
public:
    double Aliquota = 0;
    double Base = 0;
    double Valor = 0;
};

// Besides base, rate and amount it keeps a separate credit pair and a deduction from the base. The
// deduction is only stored: Base does not change when it is set.
class TISS : public plat::TObject {
    MV_CLASS(TISS, plat::TObject)
public:
    double Aliquota = 0;
    double Base = 0;
    double Valor = 0;
    double AliqCredito = 0;
    double ValorCredito = 0;
    double VlrDeducaoBase = 0;
    // Codes are text, so leading zeros and punctuation survive.
    std::string CodListaServico;
    std::string CodAtividade;
};

// Matches TCOFINS field for field, yet the two share no base class beyond TObject, so a change to
// one has to be repeated in the other.
class TPIS : public plat::TObject {
    MV_CLASS(TPIS, plat::TObject)
public:
    double Aliquota = 0;
    double Base = 0;
    double Valor = 0;
    std::string CST;
    bool ST = false;
    // Tells a reader of Base whether the ICMS was already taken out, so that it is not taken out
    // twice. Setting it does not alter Base.
    bool ExcluiuICMSBase = false;
};

class TCOFINS : public plat::TObject {
    MV_CLASS(TCOFINS, plat::TObject)
public:
    double Aliquota = 0;
    double Base = 0;
    double Valor = 0;
    std::string CST;
    bool ST = false;
    bool ExcluiuICMSBase = false;
};

class TIPI : public plat::TObject {
    MV_CLASS(TIPI, plat::TObject)
public:
    std::string CST;
    std::string CodEnq;
    double Aliquota = 0;
    double Base = 0;
    double Valor = 0;
    // An integer and not a flag, unlike NaoDestacaIPI below it; zero is the starting value.
    int IPIPorValor = 0;
    bool NaoDestacaIPI = false;
    double IPIDevolucao = 0;
};

// Holds amounts only, with no base or rate, so the figures cannot be recomputed from this object.
class TII : public plat::TObject {
    MV_CLASS(TII, plat::TObject)
public:
    double Valor = 0;
    double AFRMM = 0;
    double DespAdu = 0;
    double Siscomex = 0;
};

// Keeps the estimated burden split by level of government, along with the source, key and validity
// dates of the table it came from. The three amounts are separate and no total is stored.
class TTribAproximados : public plat::TObject {
    MV_CLASS(TTribAproximados, plat::TObject)
public:
    std::string Fonte;
    double TributoFederal = 0;
    double TributoEstadual = 0;
    double TributoMunicipal = 0;
    TDateTime VigenciaInicio;
    TDateTime VigenciaFim;
    std::string ChaveIBPT;
};

// Groups of fields stand side by side for the different ICMS situations of an item. A group that
// does not apply stays at its initial values, so zero can mean either not applicable or a computed
// zero.
class TICMS : public plat::TObject {
    MV_CLASS(TICMS, plat::TObject)
public:
    double Aliquota = 0;
    double Base = 0;
    double Valor = 0;
    double BasePerc = 0;
    // CST and CSOSN are separate fields and nothing here makes them exclusive. Code that fills one
    // should leave the other empty if readers choose by which is present.
    std::string CST;
    std::string CSOSN;
    std::string MensagemTrib;
    double Frete = 0;
    double FreteAutonomo = 0;
    double BaseFreteAutonomo = 0;
    double AliquotaAprovCreditoICMS = 0;
    double BaseAprovCreditoICMS = 0;
    double VlrAprovCreditoICMS = 0;
    double AliquotaICMSST = 0;
    double AliquotaICMSSTOrigem = 0;
    double BaseICMSST = 0;
    double BasePercICMSST = 0;
    double PercMVAICMSST = 0;
    double ValorICMSST = 0;
    double PercReducaoBaseST = 0;
    std::string CodAntecipacaoST;
    // Repeats the ICMSST set for the Fora case, so both results can be held at the same time.
    // BaseVlrICMSSTFora has no counterpart in the first set.
    double AliquotaICMSSTFora = 0;
    double BasePercICMSSTFora = 0;
    double BaseVlrICMSSTFora = 0;
    double BaseICMSSTFora = 0;
    double ValorICMSSTFora = 0;
    double PercMVAICMSSTFora = 0;
    std::string CodAntecipacaoSTFora;
    double PercReducaoBase = 0;
    double ValorICMSReducao = 0;
    double BaseICMSReducao = 0;
    double AliqIcmsUfDest = 0;
    double AliqIcmsInter = 0;
    double AliqIcmsOpInterestadual = 0;
    // The destination and origin shares are kept as two amounts, so splitting a value means
    // writing both fields.
    double VlrIcmsUfDest = 0;
    double VlrIcmsUfOrig = 0;
    double AliqFCPUFDest = 0;
    double AliqFCPUFOrig = 0;
    double VlrFCPUFDest = 0;
    double VlrFCPUFOrig = 0;
    bool NaoGeraCreditoICMS = false;
    double BaseDest = 0;
    double ValorICMSDesonerado = 0;
    // An integer beside the amount in ValorICMSDesonerado; setting one does not set the other.
    int IcmsDesonerado = 0;
    // The one number in this class that does not start at zero. Code that clears an existing
    // object must put 9 back to get the state of a new one.
    int MotivoDesoneracao = 9;
    double VlrBaseICMSOPAnterior = 0;
    double AliquotaICMSOPAnterior = 0;
    double VlrICMSOPAnterior = 0;
    double VlrBaseICMSSTAnterior = 0;
    double AliquotaICMSSTAnterior = 0;
    double VlrICMSSTAnterior = 0;
    double VlrBaseFCPSTAnterior = 0;
    double AliquotaFCPSTAnterior = 0;
    double VlrFCPSTAnterior = 0;
    double PercDiferimento = 0;
    double VlrICMSDiferido = 0;
    // Created with the object, so readers can use the three holders without a null test as long as
    // nobody resets or moves them out.
    std::unique_ptr<TFCP> FCP = std::make_unique<TFCP>();
    std::unique_ptr<TFCP> FCPST = std::make_unique<TFCP>();
    std::unique_ptr<TFCP> FCPSTFora = std::make_unique<TFCP>();
    double ValorBCSTRetido = 0;
    double AliquotaSuportadaConsFinal = 0;
    double ValorICMSSTRetido = 0;
    double ValorICMSSubstituto = 0;
    double ValorBCSTDestino = 0;
    double ValorICMSSTDestino = 0;
    std::string CodigoBeneficio;
    // Reduction, base, rate and amount of their own, independent of the Base, Aliquota and Valor
    // at the top of the class.
    double PercReducaoBaseICMSEfetivo = 0;
    double ValorBCICMSEfetivo = 0;
    double AliquotaICMSEfetivo = 0;
    double ValorICMSEfetivo = 0;
    bool FaturamentoDiretoVeiculos = false;
    double BCMonoRet = 0;
    double AdRemICMSRet = 0;
    double ICMSMonoRet = 0;
};

// The aggregate of one item: its CFOP and NCM and one holder per tax, all owned.
class TImposto : public plat::TObject {
    MV_CLASS(TImposto, plat::TObject)
public:
    std::string CFOP;
    std::string NCM;
    // These holders are public and, unlike the one behind GetII, are not created again. Resetting
    // or moving one out leaves a null that later readers would hit.
    std::unique_ptr<TISS> ISS = std::make_unique<TISS>();
    std::unique_ptr<TCSLL> CSLL = std::make_unique<TCSLL>();
    std::unique_ptr<TIRRF> IRRF = std::make_unique<TIRRF>();
    std::unique_ptr<TPIS> PIS = std::make_unique<TPIS>();
    std::unique_ptr<TCOFINS> COFINS = std::make_unique<TCOFINS>();
    std::unique_ptr<TINSS> INSS = std::make_unique<TINSS>();
    std::unique_ptr<TIPI> IPI = std::make_unique<TIPI>();
    std::unique_ptr<TICMS> ICMS = std::make_unique<TICMS>();
    std::unique_ptr<TTribAproximados> TributosAproximados = std::make_unique<TTribAproximados>();

    // Never nothing: a missing holder is created zeroed and kept on first read.
    TII* GetII();
    // Takes ownership and destroys the previous holder, so a pointer obtained earlier from GetII
    // must not be used afterwards. Passing null is allowed, because GetII makes a new one on the
    // next read.
    void SetII(std::unique_ptr<TII> ii) { FII = std::move(ii); }

private:
    // Private, so that access goes through GetII, which covers the null case.
    std::unique_ptr<TII> FII = std::make_unique<TII>();
};

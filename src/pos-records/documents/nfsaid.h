/*
 * Carries outbound invoices in memory and declares the queries that fill their item lists. The
 * records are plain storage: the inline setters store what they are given, with no checks, and no
 * total is derived from any other field. Control starts at the DAO, which works on a borrowed
 * connection and returns an owned list of items, or null when no row matches. That list can be
 * handed to the header record, which owns it with its branch, customer and seller. Each item in
 * turn owns its branch and product records, so destroying a header destroys the whole tree below
 * it.
 */
#pragma once
// Outbound invoices: the header record (NFSAIDC) with its branch, customer, seller and items,
// the item record (NFSAIDI) and the items' data access.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "pos-records/documents/lista.h"

namespace plat::db { class Connection; }
// These four record types are only declared here, which is enough to hold them in unique_ptr
// members and return raw pointers. Code that looks inside one, for example through GetFilial(),
// has to include the header that defines it. The same incompleteness is why constructors,
// destructors and owning setters below have no inline body.
class TFiliais;
class TCliente;
class TVendedor;
class TProduto;

// One NFSAIDI row with its branch and product records (either may be absent).
class TNfsaidi {
public:
    // Has to be defined where TFiliais and TProduto are complete, because a constructor must be
    // able to destroy the members already built if it throws. The default member initialisers
    // below apply before its body runs, except for a member that the constructor's own initialiser
    // list sets.
    TNfsaidi();
    // Defined out of line because deleting through unique_ptr needs the complete type; defaulting
    // it here would fail to compile in files that see only the forward declarations. Declaring it
    // also suppresses the implicit move operations, and the unique_ptr members rule out copying,
    // so an item can be neither copied nor moved. Pass it by pointer or reference.
    ~TNfsaidi();

    // Branch, number and series repeat the key of the invoice that the item belongs to. Nothing
    // ties them to a TNfsaidc that holds the item, so changing the number on the header leaves the
    // old one here. The fields are public and also have accessors; both routes reach the same
    // storage.
    std::string Codempresa;
    std::string Numnf;
    std::string Serie;
    std::string Codprod;
    // The initialiser matters: the constructor is user-provided, so even `new TNfsaidi()` would
    // otherwise leave a double with an indeterminate value. The price of the zero default is that
    // a quantity that was never set looks the same as one stored as zero.
    double Quantidade = 0;
    std::string Codtribut;
    double Precounit = 0;
    // One of several separate discount amounts on the item, next to Descrateado, Totdescitem,
    // Totalrateado, VlrRateioDesc and TOTDESCONTO. None is computed from another, so adding them
    // together without knowing how they were filled can count the same discount twice.
    double Descontovlr = 0;
    // Tax codes such as this one, Codtribut, Cstpis and Cfop are text and should stay text. A pass
    // through an integer would drop leading zeros: "01" would come back as "1" and no longer match
    // the code.
    std::string CSTIPI;
    std::string CodEnqIPI;
    double Aliqipi = 0;
    // Rates are stored as given, with no scaling. After SetAliqicm(18) the getter returns 18, not
    // 0.18, so the writer and the reader have to agree on the unit.
    double Aliqicm = 0;
    // Separate from Vlrbaseicms and PercBaseICMS further down: three members with similar names
    // and no link between them. Check which one a caller reads before filling or renaming any of
    // them.
    double Baseicm = 0;
    double Aliqiss = 0;
    std::string Codpedido;
    std::string Tipopedido;
    std::string Codgrade;
    std::string Unidadesaida;
    // Independent of Quantidade and Unidadesaida. Changing the quantity or the unit does not
    // convert this value, so code that alters one has to write the others itself.
    double Qtdeunidpadrao = 0;
    double Percicmssubstribsaida = 0;
    double Percbasesubstribsaida = 0;
    // The IPI figures are spread over the class: rate in Aliqipi, amount here, base in Vlrbaseipi,
    // and a further amount in Vlripindest. With a base of 200 and a rate of 5 stored, this stays 0
    // until someone writes 10 into it.
    double Valoripi = 0;
    std::string Cfop;
    double Descrateado = 0;
    double Precomaxconsumidor = 0;
    int Pagina = 0;
    int Numformulario = 0;
    double Volume = 0;
    double Peso = 0;
    std::string Descremanuf;
    double Percrateioitem = 0;
    double Totdescitem = 0;
    double PercBaseICMS = 0;
    // Bases and amounts for ICMS and for its ST counterpart, kept as finished results. A change to
    // Aliqicm, Quantidade or Precounit leaves these four untouched, so whoever edits an item has
    // to recalculate and store them too.
    double Vlrbaseicms = 0;
    double Vlrbaseicmsst = 0;
    double Vlricms = 0;
    double Vlricmsst = 0;
    // Read by two getters whose names differ only in the case of the first letter,
    // getTotalrateado() and GetTotalrateado(). Both return this member, so a change to one has to
    // be made to the other as well.
    double Totalrateado = 0;
    // Lives beside Codtribut rather than replacing it. The class does not stop both from being
    // filled, nor does it say which one applies; that choice belongs to the code that reads the
    // item.
    std::string Codcsosn;
    double Vlripindest = 0;
    double Vlricmsstndest = 0;
    // PIS and COFINS follow the same pattern: a rate, an amount, a code and a base for each tax.
    // The two sets are fully separate, so a change made for one normally needs its twin in the
    // other.
    double Aliqpis = 0;
    double Vlrpis = 0;
    std::string Cstpis;
    double Aliqcofins = 0;
    double Vlrcofins = 0;
    std::string Cstcofins;
    double Basepis = 0;
    double Basecofins = 0;
    // Held as a double although SEQUENCIA and ID_Item are int. Whole numbers survive exactly in a
    // double up to 2^53, but code that prints it or uses it as an integer has to convert it, or a
    // formatter may add decimals.
    double Linhapedidocompra = 0;
    double Vlrbaseipi = 0;
    double Percivasubstribsaida = 0;
    // Base and amount for ISS; the matching rate is Aliqiss, declared much earlier. All three have
    // to be written together for the item to be consistent.
    double ValorBaseISS = 0;
    double ValorISS = 0;
    // Rate, base and amount of one set, followed by another set of three for the reduction. Each
    // amount is stored, not worked out on reading, so the members of a set are to be updated
    // together.
    double AliquotaAprovCreditoICMS = 0;
    double VlrBaseAprovCreditoICMS = 0;
    double VlrAprovCreditoICMS = 0;
    double AliqIcmsReducao = 0;
    double VlrBaseIcmsReducao = 0;
    double VlrIcmsReducao = 0;
    // The item's portions of discount, insurance, freight and other expenses, which on the header
    // are Descontovlr, Seguro, Frete and Outrasdespesas. The sums are not checked against the
    // header: 10.00 split as 3.33 over three items gives 9.99 and is accepted, so the code that
    // splits has to place the remaining 0.01.
    double VlrRateioDesc = 0;
    double VlrRateioSeguro = 0;
    double VlrRateioFrete = 0;
    double VlrRateioODespesas = 0;
    // Rates and amounts split between destination and origin state. The header has its own
    // TotalICMSUFDest, TotalICMSUFRemet and TotalFCPUFDest, which are not refreshed when these
    // change. VlrFCPUfOrig has no header total of its own.
    double AliqIcmsUfDest = 0;
    double AliqIcmsInter = 0;
    double AliqIcmsOpInterestadual = 0;
    double VlrIcmsUfDest = 0;
    double VlrIcmsUfOrig = 0;
    double VlrFCPUfDest = 0;
    double AliqFCPUfDest = 0;
    double VlrFCPUfOrig = 0;
    double AliqFCPUfOrig = 0;
    double PercBaseRedST = 0;
    double BaseDest = 0;
    // An int here, while TNfsaidiDao::totalDescontoItem takes the item id as text. The default 0
    // turned into text is "0", which is not empty, so it does not select the sum over all lines of
    // the product; only an empty string does.
    int ID_Item = 0;
    std::string Codcidadeservprest;
    std::string NumSerie;
    // Rate, amount and base for FCP, then the same three for its ST form. The header counterparts
    // Totalfcp and Totalfcpst are stored separately, so after editing an item they have to be
    // brought up to date by the caller.
    double Aliqfcp = 0;
    double Valorfcp = 0;
    double BASEFCP = 0;
    double Basefcpst = 0;
    double Aliqfcpst = 0;
    double Valorfcpst = 0;
    // An int that accepts any value, unlike the bool ABATEUICMSDESONERADO below. It does not
    // govern Vlricmsdesonerado or Motivodesoneracao: clearing it leaves an amount and a reason
    // already stored in place.
    int Icmsdesonerado = 0;
    double Vlricmsdesonerado = 0;
    int Motivodesoneracao = 0;
    double QtdePercDevolvida = 0;
    double VALORPARTIDAANP = 0;
    // Two base and amount pairs, one ending in RETIDO and one in DESTINO. Keep each amount with
    // the base of the same ending; the four names are close enough to be swapped by mistake, and
    // all are doubles, so the compiler will not notice.
    double VALORBCSTRETIDO = 0;
    double VALORICMSSTRETIDO = 0;
    double VALORBCSTDESTINO = 0;
    double VALORICMSSTDESTINO = 0;
    std::string CODBICO;
    // Start reading, end reading and LITRAGEMBOMBA are three stored values. With 1000.0 and 1040.5
    // in the two readings, the volume is still 0 until 40.5 is written to it, and a final reading
    // below the initial one is accepted.
    double ENCERRANTEINICIAL = 0;
    double ENCERRANTEFINAL = 0;
    double LITRAGEMBOMBA = 0;
    // Not derived from quantity and price: Quantidade 3 and Precounit 2.50 leave this at 0 until
    // 7.50 is stored. The same holds for the discount and surcharge totals that follow.
    double TOTPRODUTO = 0;
    double TOTDESCONTO = 0;
    double TOTACRESCIMO = 0;
    double VALORIPIDEVOLUCAO = 0;
    std::string CODIGOBENEFICIO;
    // The class's only bool. The explicit false is needed for the same reason as the zeros on the
    // numbers: without it, reading an unset flag would be undefined behaviour.
    bool ABATEUICMSDESONERADO = false;
    double PERCDIFERIM = 0;
    double VALORICMSDIFERIM = 0;
    // A number separate from ID_Item. Setting it does not move the item inside its list, and the
    // position in the list does not update it.
    int SEQUENCIA = 0;
    double QUANTIDADE_ADICIONAL = 0;
    // TNfsaidc has a member of exactly the same name. They are independent, so a flag set on the
    // header is not passed down to the items, nor the other way round.
    int FLAGEXCLUIUICMSPISCOFINS = 0;
    // Base, rate and amount of one set. The header keeps TOTALBCMONORET and TOTALICMSMONORET for
    // the base and the amount but has no counterpart for the rate, since rates of different items
    // cannot be added up.
    double BCMONORET = 0;
    double ADREMICMSRET = 0;
    double ICMSMONORET = 0;
    double VLRPAUTAFISCAL = 0;

    // Owned by the item and null when the record is absent. There is no setter for either pointer:
    // assign to the public member, in a file where the record's type is complete, because
    // replacing it deletes the previous object.
    std::unique_ptr<TFiliais> Filial;
    std::unique_ptr<TProduto> Produto;

    // The item's share of the invoice's discount.
    double getTotalrateado() const { return Totalrateado; }
    // From here on the accessors follow one pattern: getters return by value, so changing a
    // returned string does not change the item, and setters overwrite without trimming, range
    // checks or side effects on other fields.
    std::string GetCodempresa() const { return Codempresa; }
    void SetCodempresa(const std::string& v) { Codempresa = v; }
    std::string GetNumnf() const { return Numnf; }
    void SetNumnf(const std::string& v) { Numnf = v; }
    std::string GetSerie() const { return Serie; }
    void SetSerie(const std::string& v) { Serie = v; }
    std::string GetCodprod() const { return Codprod; }
    void SetCodprod(const std::string& v) { Codprod = v; }
    double GetQuantidade() const { return Quantidade; }
    void SetQuantidade(double v) { Quantidade = v; }
    std::string GetCodtribut() const { return Codtribut; }
    void SetCodtribut(const std::string& v) { Codtribut = v; }
    double GetPrecounit() const { return Precounit; }
    void SetPrecounit(double v) { Precounit = v; }
    double GetDescontovlr() const { return Descontovlr; }
    void SetDescontovlr(double v) { Descontovlr = v; }
    std::string GetCSTIPI() const { return CSTIPI; }
    void SetCSTIPI(const std::string& v) { CSTIPI = v; }
    std::string GetCodEnqIPI() const { return CodEnqIPI; }
    void SetCodEnqIPI(const std::string& v) { CodEnqIPI = v; }
    double GetAliqipi() const { return Aliqipi; }
    void SetAliqipi(double v) { Aliqipi = v; }
    double GetAliqicm() const { return Aliqicm; }
    void SetAliqicm(double v) { Aliqicm = v; }
    double GetBaseicm() const { return Baseicm; }
    void SetBaseicm(double v) { Baseicm = v; }
    double GetAliqiss() const { return Aliqiss; }
    void SetAliqiss(double v) { Aliqiss = v; }
    std::string GetCodpedido() const { return Codpedido; }
    void SetCodpedido(const std::string& v) { Codpedido = v; }
    std::string GetTipopedido() const { return Tipopedido; }
    void SetTipopedido(const std::string& v) { Tipopedido = v; }
    std::string GetCodgrade() const { return Codgrade; }
    void SetCodgrade(const std::string& v) { Codgrade = v; }
    std::string GetUnidadesaida() const { return Unidadesaida; }
    void SetUnidadesaida(const std::string& v) { Unidadesaida = v; }
    double GetQtdeunidpadrao() const { return Qtdeunidpadrao; }
    void SetQtdeunidpadrao(double v) { Qtdeunidpadrao = v; }
    double GetPercicmssubstribsaida() const { return Percicmssubstribsaida; }
    void SetPercicmssubstribsaida(double v) { Percicmssubstribsaida = v; }
    double GetPercbasesubstribsaida() const { return Percbasesubstribsaida; }
    void SetPercbasesubstribsaida(double v) { Percbasesubstribsaida = v; }
    double GetValoripi() const { return Valoripi; }
    void SetValoripi(double v) { Valoripi = v; }
    std::string GetCfop() const { return Cfop; }
    void SetCfop(const std::string& v) { Cfop = v; }
    double GetDescrateado() const { return Descrateado; }
    void SetDescrateado(double v) { Descrateado = v; }
    double GetPrecomaxconsumidor() const { return Precomaxconsumidor; }
    void SetPrecomaxconsumidor(double v) { Precomaxconsumidor = v; }
    int GetPagina() const { return Pagina; }
    void SetPagina(int v) { Pagina = v; }
    int GetNumformulario() const { return Numformulario; }
    void SetNumformulario(int v) { Numformulario = v; }
    double GetVolume() const { return Volume; }
    void SetVolume(double v) { Volume = v; }
    double GetPeso() const { return Peso; }
    void SetPeso(double v) { Peso = v; }
    std::string GetDescremanuf() const { return Descremanuf; }
    void SetDescremanuf(const std::string& v) { Descremanuf = v; }
    double GetPercrateioitem() const { return Percrateioitem; }
    void SetPercrateioitem(double v) { Percrateioitem = v; }
    double GetTotdescitem() const { return Totdescitem; }
    void SetTotdescitem(double v) { Totdescitem = v; }
    double GetPercBaseICMS() const { return PercBaseICMS; }
    void SetPercBaseICMS(double v) { PercBaseICMS = v; }
    double GetVlrbaseicms() const { return Vlrbaseicms; }
    void SetVlrbaseicms(double v) { Vlrbaseicms = v; }
    double GetVlrbaseicmsst() const { return Vlrbaseicmsst; }
    void SetVlrbaseicmsst(double v) { Vlrbaseicmsst = v; }
    double GetVlricms() const { return Vlricms; }
    void SetVlricms(double v) { Vlricms = v; }
    double GetVlricmsst() const { return Vlricmsst; }
    void SetVlricmsst(double v) { Vlricmsst = v; }
    // Same result as getTotalrateado() above. C++ names are case sensitive, so these are two
    // distinct functions and callers may be using either one.
    double GetTotalrateado() const { return Totalrateado; }
    void SetTotalrateado(double v) { Totalrateado = v; }
    std::string GetCodcsosn() const { return Codcsosn; }
    void SetCodcsosn(const std::string& v) { Codcsosn = v; }
    double GetVlripindest() const { return Vlripindest; }
    void SetVlripindest(double v) { Vlripindest = v; }
    double GetVlricmsstndest() const { return Vlricmsstndest; }
    void SetVlricmsstndest(double v) { Vlricmsstndest = v; }
    double GetAliqpis() const { return Aliqpis; }
    void SetAliqpis(double v) { Aliqpis = v; }
    double GetVlrpis() const { return Vlrpis; }
    void SetVlrpis(double v) { Vlrpis = v; }
    std::string GetCstpis() const { return Cstpis; }
    void SetCstpis(const std::string& v) { Cstpis = v; }
    double GetAliqcofins() const { return Aliqcofins; }
    void SetAliqcofins(double v) { Aliqcofins = v; }
    double GetVlrcofins() const { return Vlrcofins; }
    void SetVlrcofins(double v) { Vlrcofins = v; }
    std::string GetCstcofins() const { return Cstcofins; }
    void SetCstcofins(const std::string& v) { Cstcofins = v; }
    double GetBasepis() const { return Basepis; }
    void SetBasepis(double v) { Basepis = v; }
    double GetBasecofins() const { return Basecofins; }
    void SetBasecofins(double v) { Basecofins = v; }
    double GetLinhapedidocompra() const { return Linhapedidocompra; }
    void SetLinhapedidocompra(double v) { Linhapedidocompra = v; }
    double GetVlrbaseipi() const { return Vlrbaseipi; }
    void SetVlrbaseipi(double v) { Vlrbaseipi = v; }
    double GetPercivasubstribsaida() const { return Percivasubstribsaida; }
    void SetPercivasubstribsaida(double v) { Percivasubstribsaida = v; }
    double GetValorBaseISS() const { return ValorBaseISS; }
    void SetValorBaseISS(double v) { ValorBaseISS = v; }
    double GetValorISS() const { return ValorISS; }
    void SetValorISS(double v) { ValorISS = v; }
    double GetAliquotaAprovCreditoICMS() const { return AliquotaAprovCreditoICMS; }
    void SetAliquotaAprovCreditoICMS(double v) { AliquotaAprovCreditoICMS = v; }
    double GetVlrBaseAprovCreditoICMS() const { return VlrBaseAprovCreditoICMS; }
    void SetVlrBaseAprovCreditoICMS(double v) { VlrBaseAprovCreditoICMS = v; }
    double GetVlrAprovCreditoICMS() const { return VlrAprovCreditoICMS; }
    void SetVlrAprovCreditoICMS(double v) { VlrAprovCreditoICMS = v; }
    double GetAliqIcmsReducao() const { return AliqIcmsReducao; }
    void SetAliqIcmsReducao(double v) { AliqIcmsReducao = v; }
    double GetVlrBaseIcmsReducao() const { return VlrBaseIcmsReducao; }
    void SetVlrBaseIcmsReducao(double v) { VlrBaseIcmsReducao = v; }
    double GetVlrIcmsReducao() const { return VlrIcmsReducao; }
    void SetVlrIcmsReducao(double v) { VlrIcmsReducao = v; }
    double GetVlrRateioDesc() const { return VlrRateioDesc; }
    void SetVlrRateioDesc(double v) { VlrRateioDesc = v; }
    double GetVlrRateioSeguro() const { return VlrRateioSeguro; }
    void SetVlrRateioSeguro(double v) { VlrRateioSeguro = v; }
    double GetVlrRateioFrete() const { return VlrRateioFrete; }
    void SetVlrRateioFrete(double v) { VlrRateioFrete = v; }
    double GetVlrRateioODespesas() const { return VlrRateioODespesas; }
    void SetVlrRateioODespesas(double v) { VlrRateioODespesas = v; }
    double GetAliqIcmsUfDest() const { return AliqIcmsUfDest; }
    void SetAliqIcmsUfDest(double v) { AliqIcmsUfDest = v; }
    double GetAliqIcmsInter() const { return AliqIcmsInter; }
    void SetAliqIcmsInter(double v) { AliqIcmsInter = v; }
    double GetAliqIcmsOpInterestadual() const { return AliqIcmsOpInterestadual; }
    void SetAliqIcmsOpInterestadual(double v) { AliqIcmsOpInterestadual = v; }
    double GetVlrIcmsUfDest() const { return VlrIcmsUfDest; }
    void SetVlrIcmsUfDest(double v) { VlrIcmsUfDest = v; }
    double GetVlrIcmsUfOrig() const { return VlrIcmsUfOrig; }
    void SetVlrIcmsUfOrig(double v) { VlrIcmsUfOrig = v; }
    double GetVlrFCPUfDest() const { return VlrFCPUfDest; }
    void SetVlrFCPUfDest(double v) { VlrFCPUfDest = v; }
    double GetAliqFCPUfDest() const { return AliqFCPUfDest; }
    void SetAliqFCPUfDest(double v) { AliqFCPUfDest = v; }
    double GetVlrFCPUfOrig() const { return VlrFCPUfOrig; }
    void SetVlrFCPUfOrig(double v) { VlrFCPUfOrig = v; }
    double GetAliqFCPUfOrig() const { return AliqFCPUfOrig; }
    void SetAliqFCPUfOrig(double v) { AliqFCPUfOrig = v; }
    double GetPercBaseRedST() const { return PercBaseRedST; }
    void SetPercBaseRedST(double v) { PercBaseRedST = v; }
    double GetBaseDest() const { return BaseDest; }
    void SetBaseDest(double v) { BaseDest = v; }
    int GetID_Item() const { return ID_Item; }
    void SetID_Item(int v) { ID_Item = v; }
    std::string GetCodcidadeservprest() const { return Codcidadeservprest; }
    void SetCodcidadeservprest(const std::string& v) { Codcidadeservprest = v; }
    std::string GetNumSerie() const { return NumSerie; }
    void SetNumSerie(const std::string& v) { NumSerie = v; }
    double GetAliqfcp() const { return Aliqfcp; }
    void SetAliqfcp(double v) { Aliqfcp = v; }
    double GetValorfcp() const { return Valorfcp; }
    void SetValorfcp(double v) { Valorfcp = v; }
    double GetBASEFCP() const { return BASEFCP; }
    void SetBASEFCP(double v) { BASEFCP = v; }
    double GetBasefcpst() const { return Basefcpst; }
    void SetBasefcpst(double v) { Basefcpst = v; }
    double GetAliqfcpst() const { return Aliqfcpst; }
    void SetAliqfcpst(double v) { Aliqfcpst = v; }
    double GetValorfcpst() const { return Valorfcpst; }
    void SetValorfcpst(double v) { Valorfcpst = v; }
    int GetIcmsdesonerado() const { return Icmsdesonerado; }
    void SetIcmsdesonerado(int v) { Icmsdesonerado = v; }
    double GetVlricmsdesonerado() const { return Vlricmsdesonerado; }
    void SetVlricmsdesonerado(double v) { Vlricmsdesonerado = v; }
    int GetMotivodesoneracao() const { return Motivodesoneracao; }
    void SetMotivodesoneracao(int v) { Motivodesoneracao = v; }
    double GetQtdePercDevolvida() const { return QtdePercDevolvida; }
    void SetQtdePercDevolvida(double v) { QtdePercDevolvida = v; }
    double GetVALORPARTIDAANP() const { return VALORPARTIDAANP; }
    void SetVALORPARTIDAANP(double v) { VALORPARTIDAANP = v; }
    double GetVALORBCSTRETIDO() const { return VALORBCSTRETIDO; }
    void SetVALORBCSTRETIDO(double v) { VALORBCSTRETIDO = v; }
    double GetVALORICMSSTRETIDO() const { return VALORICMSSTRETIDO; }
    void SetVALORICMSSTRETIDO(double v) { VALORICMSSTRETIDO = v; }
    double GetVALORBCSTDESTINO() const { return VALORBCSTDESTINO; }
    void SetVALORBCSTDESTINO(double v) { VALORBCSTDESTINO = v; }
    double GetVALORICMSSTDESTINO() const { return VALORICMSSTDESTINO; }
    void SetVALORICMSSTDESTINO(double v) { VALORICMSSTDESTINO = v; }
    std::string GetCODBICO() const { return CODBICO; }
    void SetCODBICO(const std::string& v) { CODBICO = v; }
    double GetENCERRANTEINICIAL() const { return ENCERRANTEINICIAL; }
    void SetENCERRANTEINICIAL(double v) { ENCERRANTEINICIAL = v; }
    double GetENCERRANTEFINAL() const { return ENCERRANTEFINAL; }
    void SetENCERRANTEFINAL(double v) { ENCERRANTEFINAL = v; }
    double GetLITRAGEMBOMBA() const { return LITRAGEMBOMBA; }
    void SetLITRAGEMBOMBA(double v) { LITRAGEMBOMBA = v; }
    double GetTOTPRODUTO() const { return TOTPRODUTO; }
    void SetTOTPRODUTO(double v) { TOTPRODUTO = v; }
    double GetTOTDESCONTO() const { return TOTDESCONTO; }
    void SetTOTDESCONTO(double v) { TOTDESCONTO = v; }
    double GetTOTACRESCIMO() const { return TOTACRESCIMO; }
    void SetTOTACRESCIMO(double v) { TOTACRESCIMO = v; }
    double GetVALORIPIDEVOLUCAO() const { return VALORIPIDEVOLUCAO; }
    void SetVALORIPIDEVOLUCAO(double v) { VALORIPIDEVOLUCAO = v; }
    std::string GetCODIGOBENEFICIO() const { return CODIGOBENEFICIO; }
    void SetCODIGOBENEFICIO(const std::string& v) { CODIGOBENEFICIO = v; }
    bool GetABATEUICMSDESONERADO() const { return ABATEUICMSDESONERADO; }
    void SetABATEUICMSDESONERADO(bool v) { ABATEUICMSDESONERADO = v; }
    double GetPERCDIFERIM() const { return PERCDIFERIM; }
    void SetPERCDIFERIM(double v) { PERCDIFERIM = v; }
    double GetVALORICMSDIFERIM() const { return VALORICMSDIFERIM; }
    void SetVALORICMSDIFERIM(double v) { VALORICMSDIFERIM = v; }
    int GetSEQUENCIA() const { return SEQUENCIA; }
    void SetSEQUENCIA(int v) { SEQUENCIA = v; }
    double GetQUANTIDADE_ADICIONAL() const { return QUANTIDADE_ADICIONAL; }
    void SetQUANTIDADE_ADICIONAL(double v) { QUANTIDADE_ADICIONAL = v; }
    int GetFLAGEXCLUIUICMSPISCOFINS() const { return FLAGEXCLUIUICMSPISCOFINS; }
    void SetFLAGEXCLUIUICMSPISCOFINS(int v) { FLAGEXCLUIUICMSPISCOFINS = v; }
    double GetBCMONORET() const { return BCMONORET; }
    void SetBCMONORET(double v) { BCMONORET = v; }
    double GetADREMICMSRET() const { return ADREMICMSRET; }
    void SetADREMICMSRET(double v) { ADREMICMSRET = v; }
    double GetICMSMONORET() const { return ICMSMONORET; }
    void SetICMSMONORET(double v) { ICMSMONORET = v; }
    double GetVLRPAUTAFISCAL() const { return VLRPAUTAFISCAL; }
    void SetVLRPAUTAFISCAL(double v) { VLRPAUTAFISCAL = v; }
    // Borrowed pointer, null when there is no branch record. It stays valid only while this item
    // lives and Filial is not reassigned, so do not delete or keep it. Although the method is
    // const, the record it points to can be modified through it; GetProduto() behaves the same
    // way.
    TFiliais* GetFilial() const { return Filial.get(); }
    TProduto* GetProduto() const { return Produto.get(); }
};

// A class of its own rather than an alias, so it can be forward declared, and a plain
// TListaRegistros<TNfsaidi> does not convert to it. It adds no members; its behaviour comes
// entirely from the base template. Constructors of the base other than the default one are not
// inherited.
class TColNfsaidi : public TListaRegistros<TNfsaidi> {};

// One NFSAIDC row. The series is kept in its display form (digits); keys use the letter form.
class TNfsaidc {
public:
    // Defined out of line for the same reason as in TNfsaidi: the header owns records whose types
    // are incomplete here. It is likewise neither copyable nor movable, so lists and functions
    // have to work with pointers or references to it.
    TNfsaidc();
    ~TNfsaidc();

    // One branch record, despite the plural name. The header has no branch code field for itself,
    // unlike the items with their Codempresa, so the invoice's branch is reached through this
    // pointer. Fill it before calling listarDaNota, which searches by branch.
    std::unique_ptr<TFiliais> Filiais;
    std::unique_ptr<TCliente> Cliente;
    std::unique_ptr<TVendedor> Vendedor;
    // Null and empty are different states: the DAO's listing methods return null when no row
    // matches, and that result can be passed on to SetItens. Test the pointer before looping over
    // the items.
    std::unique_ptr<TColNfsaidi> Itens;

    std::string Numnf;
    // Because this is the display form, it cannot go unchanged to listarDaChave or
    // totalDescontoItem, which take the series as stored; convert it first. A blank value also has
    // an effect: listarDaNota then leaves the series out of its search, so items of other series
    // with the same number can come back.
    std::string Serie;
    std::string Codpedido;
    std::string Tipopedido;
    // The date has its time of day in a separate text field, Horaemissao, and Datasaida is paired
    // with Horasaida in the same way. Code that moves one of these moments has to write both
    // parts. TDateTime members carry no initialiser because their own default constructor runs.
    TDateTime Dt_emissao;
    std::string Codoper;
    double Frete = 0;
    double Seguro = 0;
    std::string Codtranspt;
    std::string Tipofrete;
    // Text, not a bool, and empty until set, so "not cancelled" can appear as an empty string as
    // well as whatever value the data uses for it. Setting it does not fill Dt_cancelamento, and
    // setting that date does not change this.
    std::string Cancelado;
    std::string Codprazo;
    // The invoice totals are stored figures. Adding, removing or editing entries in Itens does not
    // alter them, so they can disagree with the items until the caller recalculates. As binary
    // doubles they should be compared with a tolerance: 0.1 + 0.2 is not exactly 0.3.
    double Totalnf = 0;
    double Totalicm = 0;
    double Totalipi = 0;
    double Baseicm = 0;
    double Totaliss = 0;
    double Qtdvolumes = 0;
    std::string Especie;
    double Pesobruto = 0;
    double Pesoliq = 0;
    double Baseiss = 0;
    // Text, whereas the item's Aliqiss is a number. It cannot be used in arithmetic without being
    // parsed first, and it is not built from the items.
    std::string Aliquotasiss;
    std::string Freteporconta;
    double Basesubstrib = 0;
    double Totalicmssubstrib = 0;
    double Outrasdespesas = 0;
    std::string Observacao;
    std::string Dadosadic;
    // Amount and percentage of the discount do not follow each other. On a total of 200, storing
    // 10 in Descontoperc does not put 20 in Descontovlr, so both have to be written.
    double Descontovlr = 0;
    double Descontoperc = 0;
    std::string Geralivro;
    std::string Geralivroipi;
    std::string Nop;
    std::string Obslivrofiscal;
    double Baseipi = 0;
    double Totalicmlucro = 0;
    // Two stored portions that are not checked against Totalnf: 60 and 30 are accepted beside a
    // total of 100.
    double Totalavista = 0;
    double Totalaprazo = 0;
    std::string Origemnota;
    // The nine numbered fields differ in type: 1 to 4 are text, 5 to 8 are doubles and 9 is a
    // date. They are also declared in two places, so a loop or a generic mapping over them has to
    // treat the three groups separately.
    std::string Campolivre1;
    std::string Campolivre2;
    std::string Campolivre3;
    std::string Campolivre4;
    std::string Anotacoes;
    // A combined amount, kept apart from ValorPisRetido and ValorCofinsRetido below. Storing those
    // two does not update this one, and adding all three would count the same retention twice if
    // this already holds their sum.
    double Vlrretpiscofins = 0;
    double Encforanf = 0;
    double Totalicmsopant = 0;
    // The matching base, ValorBaseIRRF, is declared much further down. Retained ISS and INSS are
    // scattered in the same way, so search the whole class for the parts of a tax before changing
    // how it is filled.
    double Irrf = 0;
    double Aliqirrf = 0;
    TDateTime Dt_cancelamento;
    double Icmsdispensado = 0;
    double Valorissretido = 0;
    TDateTime Datasaida;
    std::string Horasaida;
    std::string Nop2;
    std::string Numordctb;
    double Campolivre5 = 0;
    double Campolivre6 = 0;
    double Campolivre7 = 0;
    double Campolivre8 = 0;
    TDateTime Campolivre9;
    double Icmsreduzido = 0;
    std::string Numeronfse;
    double Percinssretido = 0;
    double Inssretido = 0;
    std::string Subserie;
    double Vlrcredpiscofins = 0;
    std::string Nftransf;
    double Freteautonomo = 0;
    std::string Modelo;
    std::string Pedidocompra;
    // Separate from Baseicm near the top of the header. Both are plain doubles with independent
    // setters, so writing one leaves the other at its old value.
    double Valorbaseicm = 0;
    double Vlrtotaltributos = 0;
    std::string Horaemissao;
    std::string Codigooperador;
    // Federal, state and municipal portions. They are not summed into Vlrtotaltributos: with 10, 5
    // and 2 stored here, that field does not become 17 by itself.
    double Vlraproxtribfederal = 0;
    double Vlraproxtribestadual = 0;
    double Vlraproxtribmunicipal = 0;
    std::string Chaveibpt;
    double ValorBaseIRRF = 0;
    double AliquotaCSLL = 0;
    double ValorBaseCSLL = 0;
    double ValorCSLL = 0;
    double AliquotaISSRetido = 0;
    double ValorBaseISSRetido = 0;
    double AliquotaPisRetido = 0;
    double ValorPisRetido = 0;
    double AliquotaCofinsRetido = 0;
    double ValorCofinsRetido = 0;
    // The one base shared by the retained PIS and the retained COFINS, each of which has its own
    // rate and amount. Changing it means both amounts have to be recalculated.
    double ValorBasePisCofinsRetido = 0;
    double TotalBaseICMSReducao = 0;
    double TotalICMSReducao = 0;
    double ValorBaseINSSRetido = 0;
    double TotalICMSUFDest = 0;
    double TotalICMSUFRemet = 0;
    double TotalFCPUFDest = 0;
    std::string Matricula_Cei;
    std::string Numero_Art;
    // Starts as "N" instead of empty, so a header that no code has touched already gives a
    // definite answer. Keep the default: a comparison with "N" would otherwise fail on new
    // records. MotivoFalhaRecalculo starts empty and is not cleared when this changes.
    std::string ResultadoRecalculo = "N";
    std::string MotivoFalhaRecalculo;
    double ALIQUOTACREDITOISS = 0;
    double VALORCREDITOISS = 0;
    std::string ObsCampo;
    std::string ObsTexto;
    double VlrDeducaoBaseIss = 0;
    // Number and series of another invoice that this one refers to. Neither identifies it alone,
    // so set and clear them together; the same goes for NUMNFSUBSTITUIDA with SERIENFSUBSTITUIDA.
    std::string NumNotaRemessaProduto;
    std::string SerieNfRemessaProduto;
    std::string CodTurno;
    // Starts at -1, while the other int members of this class start at 0. That keeps "not set"
    // distinct from a stored 0, so resetting the field means writing -1 back.
    int TipoSaldoCredor = -1;
    std::string CodCNAE;
    int FlagMultiSeries = 0;
    double VlrTotalRetencoesProdutos = 0;
    // An order code together with the branch it belongs to. The branch is kept here as text and is
    // not taken from Filiais, so the two may differ.
    std::string CodPedidoDav;
    std::string CodEmpresaDav;
    double Totalfcp = 0;
    double Totalfcpst = 0;
    std::string Placa;
    double KM = 0;
    std::string NUMNFSUBSTITUIDA;
    std::string SERIENFSUBSTITUIDA;
    double VALORRESTITUICAOICMSST = 0;
    // Differs from the item's Percivasubstribsaida only in case and class. They are separate
    // values, and setting the header's does not spread it to the items.
    double PERCIVASUBSTRIBSAIDA = 0;
    int FLAGEXCLUIUICMSPISCOFINS = 0;
    int IDPROCESSOREFERENCIADO = 0;
    TDateTime Dt_creditamentoicmsop;
    double Aliqfcpcomplemento = 0;
    double Aliqfcpstcomplemento = 0;
    std::string Notaempenho;
    std::string Numeropedido;
    // Code and type of an order, to be kept in step as a pair. They are distinct from Codpedido
    // and Tipopedido, the invoice's own order fields, and setting one pair does not affect the
    // other.
    std::string CODPEDIDO_DOCUREC_JIX;
    std::string TIPOPEDIDO_DOCUREC_JIX;
    std::string Numerocontrato;
    // Number, series and amount that describe one other document. All three are independent
    // members, so clearing the reference means resetting each of them.
    std::string NumeroCTEAnulacao;
    std::string SerieCTEAnulacao;
    double ValorCTEAnulacao = 0;
    double ALIQICMS = 0;
    double TOTALBCMONORET = 0;
    double TOTALICMSMONORET = 0;
    // An int used beside Itens but not computed from it. Adding or removing items leaves it as it
    // was, so the code that changes the list also has to refresh it.
    int POSSUI_ITEM_FINANCEIRO = 0;
    // Also text with a starting "N". Compare it with a string value; testing only whether it is
    // empty would treat an untouched header as if it had been answered.
    std::string EMITIDACONTINGTEF = "N";

    TFiliais* GetFiliais() const { return Filiais.get(); }
    // Takes the pointer by value, so the caller has to give up ownership with std::move and is
    // left with null. The body is not inline because replacing the member deletes the old record,
    // which needs the complete type. Raw pointers obtained earlier from GetFiliais() dangle once
    // that record is gone. SetCliente and SetVendedor follow the same pattern.
    void SetFiliais(std::unique_ptr<TFiliais> v);
    TCliente* GetCliente() const { return Cliente.get(); }
    void SetCliente(std::unique_ptr<TCliente> v);
    TVendedor* GetVendedor() const { return Vendedor.get(); }
    void SetVendedor(std::unique_ptr<TVendedor> v);
    // Borrowed pointer to the list, possibly null. A const header still gives write access to its
    // items, so const here does not protect them.
    TColNfsaidi* GetItens() const { return Itens.get(); }
    // Takes over a whole list, for instance the result of listarDaChave, including a null one. It
    // accepts TColNfsaidi only, not its base template. The invoice totals are separate members and
    // need their own update after the list is replaced.
    void SetItens(std::unique_ptr<TColNfsaidi> v);
    std::string GetNumnf() const { return Numnf; }
    void SetNumnf(const std::string& v) { Numnf = v; }
    // Returns the display form with no conversion to the letter form used in keys.
    std::string GetSerie() const { return Serie; }
    void SetSerie(const std::string& v) { Serie = v; }
    std::string GetCodpedido() const { return Codpedido; }
    void SetCodpedido(const std::string& v) { Codpedido = v; }
    std::string GetTipopedido() const { return Tipopedido; }
    void SetTipopedido(const std::string& v) { Tipopedido = v; }
    TDateTime GetDt_emissao() const { return Dt_emissao; }
    void SetDt_emissao(TDateTime v) { Dt_emissao = v; }
    std::string GetCodoper() const { return Codoper; }
    void SetCodoper(const std::string& v) { Codoper = v; }
    double GetFrete() const { return Frete; }
    void SetFrete(double v) { Frete = v; }
    double GetSeguro() const { return Seguro; }
    void SetSeguro(double v) { Seguro = v; }
    std::string GetCodtranspt() const { return Codtranspt; }
    void SetCodtranspt(const std::string& v) { Codtranspt = v; }
    std::string GetTipofrete() const { return Tipofrete; }
    void SetTipofrete(const std::string& v) { Tipofrete = v; }
    std::string GetCancelado() const { return Cancelado; }
    void SetCancelado(const std::string& v) { Cancelado = v; }
    std::string GetCodprazo() const { return Codprazo; }
    void SetCodprazo(const std::string& v) { Codprazo = v; }
    double GetTotalnf() const { return Totalnf; }
    void SetTotalnf(double v) { Totalnf = v; }
    double GetTotalicm() const { return Totalicm; }
    void SetTotalicm(double v) { Totalicm = v; }
    double GetTotalipi() const { return Totalipi; }
    void SetTotalipi(double v) { Totalipi = v; }
    double GetBaseicm() const { return Baseicm; }
    void SetBaseicm(double v) { Baseicm = v; }
    double GetTotaliss() const { return Totaliss; }
    void SetTotaliss(double v) { Totaliss = v; }
    double GetQtdvolumes() const { return Qtdvolumes; }
    void SetQtdvolumes(double v) { Qtdvolumes = v; }
    std::string GetEspecie() const { return Especie; }
    void SetEspecie(const std::string& v) { Especie = v; }
    double GetPesobruto() const { return Pesobruto; }
    void SetPesobruto(double v) { Pesobruto = v; }
    double GetPesoliq() const { return Pesoliq; }
    void SetPesoliq(double v) { Pesoliq = v; }
    double GetBaseiss() const { return Baseiss; }
    void SetBaseiss(double v) { Baseiss = v; }
    std::string GetAliquotasiss() const { return Aliquotasiss; }
    void SetAliquotasiss(const std::string& v) { Aliquotasiss = v; }
    std::string GetFreteporconta() const { return Freteporconta; }
    void SetFreteporconta(const std::string& v) { Freteporconta = v; }
    double GetBasesubstrib() const { return Basesubstrib; }
    void SetBasesubstrib(double v) { Basesubstrib = v; }
    double GetTotalicmssubstrib() const { return Totalicmssubstrib; }
    void SetTotalicmssubstrib(double v) { Totalicmssubstrib = v; }
    double GetOutrasdespesas() const { return Outrasdespesas; }
    void SetOutrasdespesas(double v) { Outrasdespesas = v; }
    std::string GetObservacao() const { return Observacao; }
    void SetObservacao(const std::string& v) { Observacao = v; }
    std::string GetDadosadic() const { return Dadosadic; }
    void SetDadosadic(const std::string& v) { Dadosadic = v; }
    double GetDescontovlr() const { return Descontovlr; }
    void SetDescontovlr(double v) { Descontovlr = v; }
    double GetDescontoperc() const { return Descontoperc; }
    void SetDescontoperc(double v) { Descontoperc = v; }
    std::string GetGeralivro() const { return Geralivro; }
    void SetGeralivro(const std::string& v) { Geralivro = v; }
    std::string GetGeralivroipi() const { return Geralivroipi; }
    void SetGeralivroipi(const std::string& v) { Geralivroipi = v; }
    std::string GetNop() const { return Nop; }
    void SetNop(const std::string& v) { Nop = v; }
    std::string GetObslivrofiscal() const { return Obslivrofiscal; }
    void SetObslivrofiscal(const std::string& v) { Obslivrofiscal = v; }
    double GetBaseipi() const { return Baseipi; }
    void SetBaseipi(double v) { Baseipi = v; }
    double GetTotalicmlucro() const { return Totalicmlucro; }
    void SetTotalicmlucro(double v) { Totalicmlucro = v; }
    double GetTotalavista() const { return Totalavista; }
    void SetTotalavista(double v) { Totalavista = v; }
    double GetTotalaprazo() const { return Totalaprazo; }
    void SetTotalaprazo(double v) { Totalaprazo = v; }
    std::string GetOrigemnota() const { return Origemnota; }
    void SetOrigemnota(const std::string& v) { Origemnota = v; }
    std::string GetCampolivre1() const { return Campolivre1; }
    void SetCampolivre1(const std::string& v) { Campolivre1 = v; }
    std::string GetCampolivre2() const { return Campolivre2; }
    void SetCampolivre2(const std::string& v) { Campolivre2 = v; }
    std::string GetCampolivre3() const { return Campolivre3; }
    void SetCampolivre3(const std::string& v) { Campolivre3 = v; }
    std::string GetCampolivre4() const { return Campolivre4; }
    void SetCampolivre4(const std::string& v) { Campolivre4 = v; }
    std::string GetAnotacoes() const { return Anotacoes; }
    void SetAnotacoes(const std::string& v) { Anotacoes = v; }
    double GetVlrretpiscofins() const { return Vlrretpiscofins; }
    void SetVlrretpiscofins(double v) { Vlrretpiscofins = v; }
    double GetEncforanf() const { return Encforanf; }
    void SetEncforanf(double v) { Encforanf = v; }
    double GetTotalicmsopant() const { return Totalicmsopant; }
    void SetTotalicmsopant(double v) { Totalicmsopant = v; }
    double GetIrrf() const { return Irrf; }
    void SetIrrf(double v) { Irrf = v; }
    double GetAliqirrf() const { return Aliqirrf; }
    void SetAliqirrf(double v) { Aliqirrf = v; }
    TDateTime GetDt_cancelamento() const { return Dt_cancelamento; }
    void SetDt_cancelamento(TDateTime v) { Dt_cancelamento = v; }
    double GetIcmsdispensado() const { return Icmsdispensado; }
    void SetIcmsdispensado(double v) { Icmsdispensado = v; }
    double GetValorissretido() const { return Valorissretido; }
    void SetValorissretido(double v) { Valorissretido = v; }
    TDateTime GetDatasaida() const { return Datasaida; }
    void SetDatasaida(TDateTime v) { Datasaida = v; }
    std::string GetHorasaida() const { return Horasaida; }
    void SetHorasaida(const std::string& v) { Horasaida = v; }
    std::string GetNop2() const { return Nop2; }
    void SetNop2(const std::string& v) { Nop2 = v; }
    std::string GetNumordctb() const { return Numordctb; }
    void SetNumordctb(const std::string& v) { Numordctb = v; }
    double GetCampolivre5() const { return Campolivre5; }
    void SetCampolivre5(double v) { Campolivre5 = v; }
    double GetCampolivre6() const { return Campolivre6; }
    void SetCampolivre6(double v) { Campolivre6 = v; }
    double GetCampolivre7() const { return Campolivre7; }
    void SetCampolivre7(double v) { Campolivre7 = v; }
    double GetCampolivre8() const { return Campolivre8; }
    void SetCampolivre8(double v) { Campolivre8 = v; }
    TDateTime GetCampolivre9() const { return Campolivre9; }
    void SetCampolivre9(TDateTime v) { Campolivre9 = v; }
    double GetIcmsreduzido() const { return Icmsreduzido; }
    void SetIcmsreduzido(double v) { Icmsreduzido = v; }
    std::string GetNumeronfse() const { return Numeronfse; }
    void SetNumeronfse(const std::string& v) { Numeronfse = v; }
    double GetPercinssretido() const { return Percinssretido; }
    void SetPercinssretido(double v) { Percinssretido = v; }
    double GetInssretido() const { return Inssretido; }
    void SetInssretido(double v) { Inssretido = v; }
    std::string GetSubserie() const { return Subserie; }
    void SetSubserie(const std::string& v) { Subserie = v; }
    double GetVlrcredpiscofins() const { return Vlrcredpiscofins; }
    void SetVlrcredpiscofins(double v) { Vlrcredpiscofins = v; }
    std::string GetNftransf() const { return Nftransf; }
    void SetNftransf(const std::string& v) { Nftransf = v; }
    double GetFreteautonomo() const { return Freteautonomo; }
    void SetFreteautonomo(double v) { Freteautonomo = v; }
    std::string GetModelo() const { return Modelo; }
    void SetModelo(const std::string& v) { Modelo = v; }
    std::string GetPedidocompra() const { return Pedidocompra; }
    void SetPedidocompra(const std::string& v) { Pedidocompra = v; }
    double GetValorbaseicm() const { return Valorbaseicm; }
    void SetValorbaseicm(double v) { Valorbaseicm = v; }
    double GetVlrtotaltributos() const { return Vlrtotaltributos; }
    void SetVlrtotaltributos(double v) { Vlrtotaltributos = v; }
    std::string GetHoraemissao() const { return Horaemissao; }
    void SetHoraemissao(const std::string& v) { Horaemissao = v; }
    std::string GetCodigooperador() const { return Codigooperador; }
    void SetCodigooperador(const std::string& v) { Codigooperador = v; }
    double GetVlraproxtribfederal() const { return Vlraproxtribfederal; }
    void SetVlraproxtribfederal(double v) { Vlraproxtribfederal = v; }
    double GetVlraproxtribestadual() const { return Vlraproxtribestadual; }
    void SetVlraproxtribestadual(double v) { Vlraproxtribestadual = v; }
    double GetVlraproxtribmunicipal() const { return Vlraproxtribmunicipal; }
    void SetVlraproxtribmunicipal(double v) { Vlraproxtribmunicipal = v; }
    std::string GetChaveibpt() const { return Chaveibpt; }
    void SetChaveibpt(const std::string& v) { Chaveibpt = v; }
    double GetValorBaseIRRF() const { return ValorBaseIRRF; }
    void SetValorBaseIRRF(double v) { ValorBaseIRRF = v; }
    double GetAliquotaCSLL() const { return AliquotaCSLL; }
    void SetAliquotaCSLL(double v) { AliquotaCSLL = v; }
    double GetValorBaseCSLL() const { return ValorBaseCSLL; }
    void SetValorBaseCSLL(double v) { ValorBaseCSLL = v; }
    double GetValorCSLL() const { return ValorCSLL; }
    void SetValorCSLL(double v) { ValorCSLL = v; }
    double GetAliquotaISSRetido() const { return AliquotaISSRetido; }
    void SetAliquotaISSRetido(double v) { AliquotaISSRetido = v; }
    double GetValorBaseISSRetido() const { return ValorBaseISSRetido; }
    void SetValorBaseISSRetido(double v) { ValorBaseISSRetido = v; }
    double GetAliquotaPisRetido() const { return AliquotaPisRetido; }
    void SetAliquotaPisRetido(double v) { AliquotaPisRetido = v; }
    double GetValorPisRetido() const { return ValorPisRetido; }
    void SetValorPisRetido(double v) { ValorPisRetido = v; }
    double GetAliquotaCofinsRetido() const { return AliquotaCofinsRetido; }
    void SetAliquotaCofinsRetido(double v) { AliquotaCofinsRetido = v; }
    double GetValorCofinsRetido() const { return ValorCofinsRetido; }
    void SetValorCofinsRetido(double v) { ValorCofinsRetido = v; }
    double GetValorBasePisCofinsRetido() const { return ValorBasePisCofinsRetido; }
    void SetValorBasePisCofinsRetido(double v) { ValorBasePisCofinsRetido = v; }
    double GetTotalBaseICMSReducao() const { return TotalBaseICMSReducao; }
    void SetTotalBaseICMSReducao(double v) { TotalBaseICMSReducao = v; }
    double GetTotalICMSReducao() const { return TotalICMSReducao; }
    void SetTotalICMSReducao(double v) { TotalICMSReducao = v; }
    double GetValorBaseINSSRetido() const { return ValorBaseINSSRetido; }
    void SetValorBaseINSSRetido(double v) { ValorBaseINSSRetido = v; }
    double GetTotalICMSUFDest() const { return TotalICMSUFDest; }
    void SetTotalICMSUFDest(double v) { TotalICMSUFDest = v; }
    double GetTotalICMSUFRemet() const { return TotalICMSUFRemet; }
    void SetTotalICMSUFRemet(double v) { TotalICMSUFRemet = v; }
    double GetTotalFCPUFDest() const { return TotalFCPUFDest; }
    void SetTotalFCPUFDest(double v) { TotalFCPUFDest = v; }
    std::string GetMatricula_Cei() const { return Matricula_Cei; }
    void SetMatricula_Cei(const std::string& v) { Matricula_Cei = v; }
    std::string GetNumero_Art() const { return Numero_Art; }
    void SetNumero_Art(const std::string& v) { Numero_Art = v; }
    std::string GetResultadoRecalculo() const { return ResultadoRecalculo; }
    void SetResultadoRecalculo(const std::string& v) { ResultadoRecalculo = v; }
    std::string GetMotivoFalhaRecalculo() const { return MotivoFalhaRecalculo; }
    void SetMotivoFalhaRecalculo(const std::string& v) { MotivoFalhaRecalculo = v; }
    double GetALIQUOTACREDITOISS() const { return ALIQUOTACREDITOISS; }
    void SetALIQUOTACREDITOISS(double v) { ALIQUOTACREDITOISS = v; }
    double GetVALORCREDITOISS() const { return VALORCREDITOISS; }
    void SetVALORCREDITOISS(double v) { VALORCREDITOISS = v; }
    std::string GetObsCampo() const { return ObsCampo; }
    void SetObsCampo(const std::string& v) { ObsCampo = v; }
    std::string GetObsTexto() const { return ObsTexto; }
    void SetObsTexto(const std::string& v) { ObsTexto = v; }
    double GetVlrDeducaoBaseIss() const { return VlrDeducaoBaseIss; }
    void SetVlrDeducaoBaseIss(double v) { VlrDeducaoBaseIss = v; }
    std::string GetNumNotaRemessaProduto() const { return NumNotaRemessaProduto; }
    void SetNumNotaRemessaProduto(const std::string& v) { NumNotaRemessaProduto = v; }
    std::string GetSerieNfRemessaProduto() const { return SerieNfRemessaProduto; }
    void SetSerieNfRemessaProduto(const std::string& v) { SerieNfRemessaProduto = v; }
    std::string GetCodTurno() const { return CodTurno; }
    void SetCodTurno(const std::string& v) { CodTurno = v; }
    // Test the result against explicit values. The unset state is -1, which counts as true in a
    // plain `if`, so a truth test would take a header that was never filled for one that has a
    // type.
    int GetTipoSaldoCredor() const { return TipoSaldoCredor; }
    void SetTipoSaldoCredor(int v) { TipoSaldoCredor = v; }
    std::string GetCodCNAE() const { return CodCNAE; }
    void SetCodCNAE(const std::string& v) { CodCNAE = v; }
    int GetFlagMultiSeries() const { return FlagMultiSeries; }
    void SetFlagMultiSeries(int v) { FlagMultiSeries = v; }
    double GetVlrTotalRetencoesProdutos() const { return VlrTotalRetencoesProdutos; }
    void SetVlrTotalRetencoesProdutos(double v) { VlrTotalRetencoesProdutos = v; }
    std::string GetCodPedidoDav() const { return CodPedidoDav; }
    void SetCodPedidoDav(const std::string& v) { CodPedidoDav = v; }
    std::string GetCodEmpresaDav() const { return CodEmpresaDav; }
    void SetCodEmpresaDav(const std::string& v) { CodEmpresaDav = v; }
    double GetTotalfcp() const { return Totalfcp; }
    void SetTotalfcp(double v) { Totalfcp = v; }
    double GetTotalfcpst() const { return Totalfcpst; }
    void SetTotalfcpst(double v) { Totalfcpst = v; }
    std::string GetPlaca() const { return Placa; }
    void SetPlaca(const std::string& v) { Placa = v; }
    double GetKM() const { return KM; }
    void SetKM(double v) { KM = v; }
    std::string GetNUMNFSUBSTITUIDA() const { return NUMNFSUBSTITUIDA; }
    void SetNUMNFSUBSTITUIDA(const std::string& v) { NUMNFSUBSTITUIDA = v; }
    std::string GetSERIENFSUBSTITUIDA() const { return SERIENFSUBSTITUIDA; }
    void SetSERIENFSUBSTITUIDA(const std::string& v) { SERIENFSUBSTITUIDA = v; }
    double GetVALORRESTITUICAOICMSST() const { return VALORRESTITUICAOICMSST; }
    void SetVALORRESTITUICAOICMSST(double v) { VALORRESTITUICAOICMSST = v; }
    double GetPERCIVASUBSTRIBSAIDA() const { return PERCIVASUBSTRIBSAIDA; }
    void SetPERCIVASUBSTRIBSAIDA(double v) { PERCIVASUBSTRIBSAIDA = v; }
    int GetFLAGEXCLUIUICMSPISCOFINS() const { return FLAGEXCLUIUICMSPISCOFINS; }
    void SetFLAGEXCLUIUICMSPISCOFINS(int v) { FLAGEXCLUIUICMSPISCOFINS = v; }
    int GetIDPROCESSOREFERENCIADO() const { return IDPROCESSOREFERENCIADO; }
    void SetIDPROCESSOREFERENCIADO(int v) { IDPROCESSOREFERENCIADO = v; }
    TDateTime GetDt_creditamentoicmsop() const { return Dt_creditamentoicmsop; }
    void SetDt_creditamentoicmsop(TDateTime v) { Dt_creditamentoicmsop = v; }
    double GetAliqfcpcomplemento() const { return Aliqfcpcomplemento; }
    void SetAliqfcpcomplemento(double v) { Aliqfcpcomplemento = v; }
    double GetAliqfcpstcomplemento() const { return Aliqfcpstcomplemento; }
    void SetAliqfcpstcomplemento(double v) { Aliqfcpstcomplemento = v; }
    std::string GetNotaempenho() const { return Notaempenho; }
    void SetNotaempenho(const std::string& v) { Notaempenho = v; }
    std::string GetNumeropedido() const { return Numeropedido; }
    void SetNumeropedido(const std::string& v) { Numeropedido = v; }
    std::string GetCODPEDIDO_DOCUREC_JIX() const { return CODPEDIDO_DOCUREC_JIX; }
    void SetCODPEDIDO_DOCUREC_JIX(const std::string& v) { CODPEDIDO_DOCUREC_JIX = v; }
    std::string GetTIPOPEDIDO_DOCUREC_JIX() const { return TIPOPEDIDO_DOCUREC_JIX; }
    void SetTIPOPEDIDO_DOCUREC_JIX(const std::string& v) { TIPOPEDIDO_DOCUREC_JIX = v; }
    std::string GetNumerocontrato() const { return Numerocontrato; }
    void SetNumerocontrato(const std::string& v) { Numerocontrato = v; }
    std::string GetNumeroCTEAnulacao() const { return NumeroCTEAnulacao; }
    void SetNumeroCTEAnulacao(const std::string& v) { NumeroCTEAnulacao = v; }
    std::string GetSerieCTEAnulacao() const { return SerieCTEAnulacao; }
    void SetSerieCTEAnulacao(const std::string& v) { SerieCTEAnulacao = v; }
    double GetValorCTEAnulacao() const { return ValorCTEAnulacao; }
    void SetValorCTEAnulacao(double v) { ValorCTEAnulacao = v; }
    double GetALIQICMS() const { return ALIQICMS; }
    void SetALIQICMS(double v) { ALIQICMS = v; }
    double GetTOTALBCMONORET() const { return TOTALBCMONORET; }
    void SetTOTALBCMONORET(double v) { TOTALBCMONORET = v; }
    double GetTOTALICMSMONORET() const { return TOTALICMSMONORET; }
    void SetTOTALICMSMONORET(double v) { TOTALICMSMONORET = v; }
    int GetPOSSUI_ITEM_FINANCEIRO() const { return POSSUI_ITEM_FINANCEIRO; }
    void SetPOSSUI_ITEM_FINANCEIRO(int v) { POSSUI_ITEM_FINANCEIRO = v; }
    std::string GetEMITIDACONTINGTEF() const { return EMITIDACONTINGTEF; }
    void SetEMITIDACONTINGTEF(const std::string& v) { EMITIDACONTINGTEF = v; }
};

// Reads items, and only items: the header record is an input here, never a result. Lists come back
// as unique_ptr, so the caller owns them and they remain usable after the DAO is gone. Choose
// listarDaNota when a filled header is at hand, listarDaChave when only the stored key is known,
// and listar for conditions that contain no outside values.
class TNfsaidiDao {
public:
    // Keeps a reference, not a copy, so the connection has to outlive the DAO. `explicit` stops a
    // Connection from turning silently into a DAO where one is expected as an argument.
    explicit TNfsaidiDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // `condicao` is a whole clause written by the program (no values from outside), added on a
    // line of its own. Nothing (not an empty list) when no row.
    std::unique_ptr<TColNfsaidi> listar(const std::string& condicao, bool distinto = false);
    // The invoice's items by branch, document type, number and (when not blank) series. Errors
    // come back with CR in front of their message.
    std::unique_ptr<TColNfsaidi> listarDaNota(const TNfsaidc& nota);
    // The invoice's items by its key (branch, number and series as stored), in item order.
    // Nothing when no row.
    std::unique_ptr<TColNfsaidi> listarDaChave(const std::string& codEmpresa, const std::string& numNf,
                                               const std::string& serie);
    // The item's own discount plus the wholesale discounts of its product in a non-cancelled
    // invoice; an empty item id sums every line of the product. The series is used as given.
    double totalDescontoItem(const std::string& codEmpresa, const std::string& numNf, const std::string& serie,
                             const std::string& codProd, const std::string& idItem);

private:
    // Only declared here; keeping the definition out of the header means the way parameters are
    // stored can change without recompiling the files that include it. Being private, it cannot be
    // named by callers, so they pass plain strings or a TNfsaidc instead.
    struct Parametros;
    // Differs from the public listar only in the capital letter, but does another job: it takes a
    // complete SQL text with its parameters apart from it. Values from outside belong in
    // `parametros`, not in `sql`. The pointer is to const and does not own the object, so the
    // parameters have to live until the call returns.
    std::unique_ptr<TColNfsaidi> Listar(const std::string& sql, const Parametros* parametros);
    // A reference cannot be null or be pointed at another connection later. It also removes copy
    // assignment from the class, though a DAO can still be copy constructed, in which case both
    // share the same connection.
    plat::db::Connection& conexao_;
};

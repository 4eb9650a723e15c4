#pragma once
// A product line of the coupon open at the point of sale, and the process-wide list of those
// lines. The data module builds the lines, the fiscal-printer drivers register them, the closing
// and the coupon business object read their totals. Nothing here touches the database.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TColSerial;
class TColLotes;
class TComponentesKit;
class TKit;
class TRegistroCargatrib;
class TProdunid;
class TProdutodescontoatacado;

// classProduto.TProduto: the registry record TProduto is another class.
namespace classProduto {

class TProduto {
public:
    TProduto();
    ~TProduto();
    TProduto(const TProduto&) = delete;
    TProduto& operator=(const TProduto&) = delete;

    std::string CodProd;
    int IdItem = 0;  // set by TColProdutos::Add
    std::string CodBico;
    std::string Referencia;
    std::string RefFabricante;
    std::unique_ptr<TColSerial> Seriais;
    std::string Descricao;
    int TipoGrade = 0;            // 1, 2 (no grade code, "0000") or 3
    std::string CodGrade;         // "0000" when empty
    std::string DescricaoGrade;
    std::string CodAliquota;      // the ECF tax code
    std::string TipoQuant;
    double Quantidade = 0;
    double LitragemBomba = 0;
    double PrecoUnit = 0;
    double Preco2 = 0, Preco3 = 0, Preco4 = 0;
    double PrecoCadastro = 0;
    double PrecoOriginal = 0;     // the "from" price
    std::string Rotulo1, Rotulo2, Rotulo3, Rotulo4;
    std::string TipoDesconto;
    double DescontoVlr = 0;
    double AcrescimoVlr = 0;
    std::string UnidadeSaida;
    std::string CodProdBaixa;
    double FatorConvBaixa = 0;
    std::string MultDivBaixa;     // "M" multiply, "D" divide by the factor
    bool Cancelado = false;
    std::string ControleSerie = "N";
    std::unique_ptr<TColLotes> Lotes;
    double PrecoPromocao = 0;
    TDateTime InicioPromocao;
    TDateTime FimPromocao;
    std::unique_ptr<TComponentesKit> Kit;
    std::string CstCsosn;
    bool ExcluidoTotais = false;  // left out of the net totals
    std::unique_ptr<TRegistroCargatrib> CargaTributaria;
    double PesoUnitario = 0;
    double ValorIcms = 0;
    double TotalItemImpressora = 0;  // the line total as the fiscal printer registered it
    double TotalRateado = 0;         // after the coupon's final discount or surcharge
    std::unique_ptr<TKit> KitCab;
    int IdSeqKit = 0;                // the kit sequence of a line sold as part of a kit

    // Values the data module's tax lookups fill.
    std::string TipoProd;         // "S" service (ISS), anything else goods (ICMS)
    std::string TipoAliquota;     // the tax kind letter ("T", "S", "R" ...)
    std::string SubsTrib;         // "S": tax substitution
    std::string ClasseIsencao;    // "0" exempt
    std::string CodProdANP;       // fuel code of the petroleum agency
    double Aliquota = 0;
    double BaseIcms = 100;
    std::string FlagTexto = "N";
    int ModoByte = 9;

    // ---- Values the upload payloads fill from the product tables and the item rows ----------
    int DecimaisValor = 0;
    std::string CodGrupo;
    std::string ControleLote;
    std::string Descricao2;
    bool Fracionado = false;
    bool FarmaciaPopular = false;
    std::string CodigoNcm;
    std::string Cest;                   // tax-substitution code (CEST), empty when none
    std::string CodTribut00;
    std::string CodigoNBS;
    std::string SituacaoIcms;           // "0" exempt, "1" not taxed, "2" substitution, "3" taxed
    double AliqPis = 0, PisCst = 0, AliqCofins = 0, CofinsCst = 0;
    std::string IAT;
    int Operacao = 0;
    std::string CodTVenda;
    bool ClaroTeste = false;
    std::string Tabela;
    int CodPromo = 0;
    bool CanceladoPedido = false;
    double PrecoLiquido = 0;            // the net unit price of an imported order's line
    double EstoqueWeb = 0;              // the web edition's stock of an imported order's line
    int Item = 0;                       // the item number of the document row
    double RateioDespesas = 0;
    bool LidoBalanca = false;           // read from a scale label
    // ---- end of the upload payloads' values -------------------------------------------------

    // ---- Values the product lookup of the data module fills ----------------------------------
    bool Ativo = true;                  // PRODUTO.ATIVO other than "N"
    bool Bloqueado = false;             // PRODBLOQUEADO = "S"
    std::string Cfop;
    double AliqFcp = 0;
    int MotivoDesoneracao = 0;          // ICMS relief reason, 0 for none
    std::string MensagemTributaria;
    double AliqIcmsPdv = 0;
    double AliqAdRem = 0;               // ad-rem ICMS rate of the fuel code
    std::string CodCest;
    std::string CodBarraGrade;          // the grade's own barcode
    std::int64_t IdProdutoJava = 0;
    // The sale-unit row (records' TProdunid) and the wholesale-discount rule
    // (TProdutodescontoatacado) the lookup found; empty when none.
    std::shared_ptr<TProdunid> Produnid;
    std::shared_ptr<TProdutodescontoatacado> DescontoAtacado;
    // ---- end of the product lookup's values ---------------------------------------------------

    // ---- Values the electronic-note recording reads -------------------------------------------
    double DescRateado = 0;             // the line's share of the coupon's header discount
    double FreteRateado = 0;            // the line's share of the imported order's freight
    double EncerranteInicial = 0, EncerranteFinal = 0;  // pump readings of a fuel line
    // ---- The fuelling a fuel line sells (its key in MVABAST with CodBico) ----------------------
    TDateTime DataAbastecimento;
    std::string HoraAbastecimento;
    // ---- The popular-pharmacy prescription line ------------------------------------------------
    double QuantidadeAutorizada = 0;
    int Posologia = 0;
    double ParcelaMS = 0, ParcelaPaciente = 0;  // the programme's and the patient's parts
    std::string Complemento;            // text printed after the description
    std::string CodigoBeneficio;        // fiscal benefit code (read back from a note)
    // How the line leaves the shop: "R" taken now, "A" delivered later, "M" part now and part
    // later, "I" recorded only, empty without delivery.
    std::string TipoEntrega;
    // ---- end of the electronic-note values ------------------------------------------------------

    std::string GetCodProd() const { return CodProd; }
    void SetCodProd(const std::string& v) { CodProd = v; }
    int GetIdItem() const { return IdItem; }
    std::string GetCodBico() const { return CodBico; }
    TDateTime GetDataAbastecimento() const { return DataAbastecimento; }
    std::string GetHoraAbastecimento() const { return HoraAbastecimento; }
    void SetIdItem(int v) { IdItem = v; }
    double GetQuantidade() const { return Quantidade; }
    void SetQuantidade(double v) { Quantidade = v; }
    double GetPrecoUnit() const { return PrecoUnit; }
    void SetPrecoUnit(double v) { PrecoUnit = v; }
    std::string GetDescricao() const { return Descricao; }
    std::string GetCodGrade() const { return CodGrade.empty() ? std::string("0000") : CodGrade; }
    std::string GetDescricaoGrade() const { return DescricaoGrade; }
    std::string GetCodAliquota() const { return CodAliquota; }
    std::string GetTipoDesconto() const { return TipoDesconto; }
    std::string GetUnidadeSaida() const;  // trimmed
    std::string GetCodProdBaixa() const { return CodProdBaixa; }
    int GetTipoGrade() const { return TipoGrade; }
    std::string GetControleSerie() const { return ControleSerie == "S" ? ControleSerie : std::string("N"); }
    // A blank caption reads as "Descrição", "Descrição 2", "Descrição 3", "Descrição 4".
    std::string GetRotulo(int n) const;
    double GetTotalItemImpressora() const { return TotalItemImpressora; }
    double GetValorIcms() const { return ValorIcms; }

    // Quantity x price - discount + surcharge, to 2 decimals by [LOCALCONFIG] TRUNCARRED.
    double GetTotalItem() const;
    // Referencia ("R") or the maker's reference ("F") by the settings' ImprimeReferencia when
    // not empty, else the code; at most 14 characters.
    std::string GetCodigoImpressao() const;
    // The promotion price while the device's movement date lies in the promotion and the price
    // is lower than the unit price; else the unit price.
    double GetPrecoPromocao() const;
    // "de: R$ x por: R$ y" when [LOCALCONFIG] IMPRIMEMSGDESCONTO is "S" and the line sells below
    // its original price; else empty.
    std::string GetMensagemDesconto() const;
    double GetPesoTotal() const { return Quantidade * PesoUnitario; }
    bool IsProdutoChip() const;
    bool CodigoContemMarca1() const;
    bool CodigoContemMarca2() const;
};

} // namespace classProduto

// The lines of a coupon; owns them.
class TColProdutos {
public:
    TColProdutos();
    ~TColProdutos();
    TColProdutos(const TColProdutos&) = delete;
    TColProdutos& operator=(const TColProdutos&) = delete;

    // Numbers the line (count + 1), appends it and wakes the item-printing thread when the
    // controller's current item lies before the end of the list.
    classProduto::TProduto* Add(std::unique_ptr<classProduto::TProduto> produto);
    int Count() const { return static_cast<int>(itens_.size()); }
    classProduto::TProduto* GetItem(int index) const;  // raises plat::EListError out of range
    // The first line not cancelled with the code; nullptr when none.
    classProduto::TProduto* BuscaPorCodigo(const std::string& codigo) const;
    void Clear() { itens_.clear(); }
    // Takes the line out of the list (the lines keep their numbers); nullptr out of range.
    std::unique_ptr<classProduto::TProduto> Extrai(int index);

    // Over the lines not cancelled (net and apportioned totals: nor left out of the totals).
    double GetTotalDesconto();
    double GetTotalAcrescimo() const;
    double GetTotalLiquido();  // not adjusted
    double GetTotalRateado() const;

private:
    std::vector<std::unique_ptr<classProduto::TProduto>> itens_;
    double ultimoTotalLiquido_ = 0;
    double ultimoTotalDesconto_ = 0;
};

// The totals of a list that may be missing: 0 for none.
double TotalDescontoLista(TColProdutos* lista);
double TotalAcrescimoLista(TColProdutos* lista);
double TotalLiquidoLista(TColProdutos* lista);
double TotalRateadoLista(TColProdutos* lista);

// The lines of the coupon open at the point of sale (created on first use).
TColProdutos& ColProdutos();

/*
 * Holds a product's columns in public fields and the records attached to it behind accessors. The
 * getters of attached records lend plain pointers, which may be null and last only until the
 * record is replaced or the product is destroyed. The setters for price, detail, units and
 * classification take over ownership, while the stock object is shared. Nothing is loaded on
 * demand here: a getter returns just what was attached before.
 */
#pragma once
// The product record (one PRODUTO row) and the records it holds: fiscal classification, detail
// row, sale units. Their data access is in pos-records/products.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

// Declarations are enough here, because the product holds these types only through pointers.
class TPrecofilial;
class TPrecosespeciais;
class IEstoque;

// One CLASFISC row: the tax classification products name in Codclasfis.
class TClasfisc : public plat::TPersistent {
    MV_CLASS(TClasfisc, plat::TPersistent)
public:
    std::string Codclasfis;
    std::string Codnbm;
    // A whole number, unlike the double Aliqipi of TProduto: assigning 6.5 would keep 6.
    int Aliqipi = 0;
    std::string Pisconfretido;
    std::string Codigoncm;
    std::string Codnatreceita;
    int Idclasfiscjava = 0;
    TDateTime Version;
    std::string Coddctf_pis;
    std::string Coddctf_cofins;
    int IdNatReceita = 0;

    // The accessors add no check or conversion, so writing the public field directly has the same
    // effect.
    std::string GetCodclasfis() const { return Codclasfis; }
    void SetCodclasfis(const std::string& v) { Codclasfis = v; }
    std::string GetCodnbm() const { return Codnbm; }
    void SetCodnbm(const std::string& v) { Codnbm = v; }
    int GetAliqipi() const { return Aliqipi; }
    void SetAliqipi(int v) { Aliqipi = v; }
    std::string GetPisconfretido() const { return Pisconfretido; }
    void SetPisconfretido(const std::string& v) { Pisconfretido = v; }
    std::string GetCodigoncm() const { return Codigoncm; }
    void SetCodigoncm(const std::string& v) { Codigoncm = v; }
    std::string GetCodnatreceita() const { return Codnatreceita; }
    void SetCodnatreceita(const std::string& v) { Codnatreceita = v; }
    int GetIdclasfiscjava() const { return Idclasfiscjava; }
    void SetIdclasfiscjava(int v) { Idclasfiscjava = v; }
    TDateTime GetVersion() const { return Version; }
    void SetVersion(TDateTime v) { Version = v; }
    std::string GetCoddctf_pis() const { return Coddctf_pis; }
    void SetCoddctf_pis(const std::string& v) { Coddctf_pis = v; }
    std::string GetCoddctf_cofins() const { return Coddctf_cofins; }
    void SetCoddctf_cofins(const std::string& v) { Coddctf_cofins = v; }
    int GetIdNatReceita() const { return IdNatReceita; }
    void SetIdNatReceita(int v) { IdNatReceita = v; }
};

// One PRODUNID row: a unit the product sells in, its bar code and prices. An empty Codempresa
// makes the row valid in every branch.
class TProdunid : public plat::TPersistent {
    MV_CLASS(TProdunid, plat::TPersistent)
public:
    // Product and unit are what TColProdunid::buscar compares. Codempresa is not passed to it, so
    // if rows of two branches share both values, the order of the list decides which is found.
    std::string Codprod;
    std::string Unidade;
    std::string Multdivide;  // carried as read: conversions always multiply by Fatorconversao
    // With 12, a quantity of 3 converts to 36. The initial 0 would turn every quantity into 0, so
    // set the factor before converting.
    double Fatorconversao = 0;
    std::string Codempresa;
    // Text keeps the leading zeros of a code, which a number would lose.
    std::string Codbarra;
    double Preco = 0;
    double Preco2 = 0;
    double Preco3 = 0;
    double Preco4 = 0;
};

// Owns its items.
class TColProdunid : public plat::TObjectList<TProdunid> {
public:
    // The list keeps ownership; the caller must not delete the item.
    TProdunid* GetItem(int indice) const { return Items(indice); }
    // The first entry of that product and unit, compared exactly (case and blanks count); nothing
    // when none.
    TProdunid* buscar(const std::string& codProd, const std::string& unidade) const;
};

// The PRODUTODETALHE row of a product: PIS/COFINS, CSOSN, service codes, promotion, bonus.
class TProdutodetalhe : public plat::TPersistent {
    MV_CLASS(TProdutodetalhe, plat::TPersistent)
public:
    std::string Codprod;
    std::string Controlereceituario;
    std::string Codigoatividade;
    std::string Codigolistaservico;
    int Codpromocao = 0;
    std::string Espelhomercserv;
    std::string Importadoportoseguro;
    double Aliqpis = 0;
    std::string Pis_cst;
    // Easily mixed up with Pis_cst: that one is text, this one a number, and neither is derived
    // from the other here. The COFINS pair has the same form.
    int Pis_st = 0;
    double Aliqcofins = 0;
    std::string Cofins_cst;
    int Cofins_st = 0;
    std::string Codcsosn;
    double Precomaxvenda = 0;
    int Pontobonus = 0;
    std::string Reduzbcicmsfrete;
    // From here on a second PIS/COFINS set has its own codes, numbers and rates. A change to the
    // first set does not carry over to it.
    std::string Pisent_cst;
    std::string Cofinsent_cst;
    int Pisent_st = 0;
    int Cofinsent_st = 0;
    double Aliqpisent = 0;
    double Aliqcofinsent = 0;
    std::string Tributacao;
    std::string Codcfps;
    std::string Codigonbs;
    std::string Codcidade_usonfse;
    // Five values, one without a number and then 1 to 4, the same numbering as the
    // Percivasubstribsaida fields of TProduto.
    double Percbaseredst = 0;
    double Percbaseredst1 = 0;
    double Percbaseredst2 = 0;
    double Percbaseredst3 = 0;
    double Percbaseredst4 = 0;
    int Incidempdobem = 0;
    int TributacaoMonofasica = 0;
    double VlrPautaFiscal = 0;
};

// A product: one published property per PRODUTO column, and what the reader attaches to it.
// The record owns everything it holds.
class TProduto : public plat::TPersistent {
    MV_CLASS(TProduto, plat::TPersistent)
public:
    TProduto();
    // Must be defined where TPrecofilial and TPrecosespeciais are complete types, since the
    // unique_ptr members delete through them. An inline default destructor in this header would
    // not compile for code that sees only the declarations.
    ~TProduto() override;

    std::string Codprod;
    std::string Ativo;
    std::string Referencia;
    std::string Reffabricante;
    std::string Descricao;
    std::string Descricao2;
    std::string Descricao3;
    std::string Codgrupo;
    std::string Codsubgrupo;
    std::string Tipoprod;
    double Estminimo = 0;
    int Diasestminimo = 0;
    double Estmaximo = 0;
    int Diasestmaximo = 0;
    std::string Codclasfis;
    double Aliqipi = 0;
    double Aliqiss = 0;
    // Four groups, 00 to 03, each hold a rate, a base, a tax code, a message and a relief reason.
    // Take all five from the same group, and extend all four when a field is added.
    double Aliqicmsreg00 = 0;
    double Baseicmsreg00 = 0;
    std::string Codtribut00;
    std::string Mensagem00;
    int MotivoDesoneracao00 = 0;
    double Aliqicmsreg01 = 0;
    double Baseicmsreg01 = 0;
    std::string Codtribut01;
    std::string Mensagem01;
    int MotivoDesoneracao01 = 0;
    double Aliqicmsreg02 = 0;
    double Baseicmsreg02 = 0;
    std::string Codtribut02;
    std::string Mensagem02;
    int MotivoDesoneracao02 = 0;
    double Aliqicmsreg03 = 0;
    double Baseicmsreg03 = 0;
    std::string Codtribut03;
    std::string Mensagem03;
    int MotivoDesoneracao03 = 0;
    std::string Substrib;
    double Lucrosubstrib = 0;
    double Comissao = 0;
    std::string Embalagem;
    std::string Codlocal;
    std::string Codfabric;
    double Peso = 0;
    std::string Unidadeent;
    std::string Unidadesaida;
    // Separate from the factor kept in each TProdunid row. It is 0 until set, so test it before
    // dividing.
    double Fatorconversao = 0;
    std::string Multdivide;
    // Each of the three numbered entries has five fields; the fifth, Nota_ult_ent, stands further
    // down. Moving an entry to another number means moving all five.
    double Pr_ult_ent1 = 0;
    TDateTime Data_ult_ent1;
    double Quant_ult_ent1 = 0;
    std::string Fornec_ult_ent1;
    double Pr_ult_ent2 = 0;
    TDateTime Data_ult_ent2;
    double Quant_ult_ent2 = 0;
    std::string Fornec_ult_ent2;
    double Pr_ult_ent3 = 0;
    TDateTime Data_ult_ent3;
    double Quant_ult_ent3 = 0;
    std::string Fornec_ult_ent3;
    double Dvv = 0;
    double Lucro = 0;
    double Sugestao = 0;
    double Preco = 0;
    std::string Prodbloqueado;
    std::string Campolivre1;
    std::string Campolivre2;
    std::string Campolivre3;
    std::string Campolivre4;
    std::string Principalfornec;
    std::string Nota_ult_ent1;
    std::string Nota_ult_ent2;
    std::string Nota_ult_ent3;
    std::string Controleserie;
    std::string Codprodbaixa;
    // Belongs with Codprodbaixa and Multdivbaixa. If only the code is set, this stays 0 and a
    // multiplication by it gives 0.
    double Fatorconvbaixa = 0;
    std::string Multdivbaixa;
    std::string Codfrete;
    TDateTime Dt_cadastro;
    std::string Descricaopreco;
    double Preco2 = 0;
    std::string Descricaopreco2;
    double Preco3 = 0;
    std::string Descricaopreco3;
    double Lucro2 = 0;
    double Lucro3 = 0;
    std::string Itemportaria790;
    std::string Enviado;
    double Precodolar = 0;
    TDateTime Data_ult_alteracao;
    double Percperda = 0;
    double Precopromo = 0;
    TDateTime Datainipromo;
    TDateTime Datafimpromo;
    std::string Substribsaida;
    double Percbasesubstribsaida = 0;
    double Percicmssubstribsaida = 0;
    std::string Temsubitens;
    std::string Codsegmentosubtribsaida;
    // The fields for rate, base, tax code, message and relief reason return further down with the
    // ending 2. Tipodiversos and Segmentoicmdiversos have no second field.
    double Aliqicmsdiversos = 0;
    double Baseicmsdiversos = 0;
    std::string Codtributdiversos;
    std::string Mensagemdiversos;
    int MotivoDesoneracaoDiversos = 0;
    std::string Tipodiversos;
    std::string Contacxa;
    double Percicmmargemlucro = 0;
    double Aliqinternaicmlucro = 0;
    std::string Segmentoicmlucro;
    std::string Segmentoicmdiversos;
    double Aliqicmsdiversos2 = 0;
    double Baseicmsdiversos2 = 0;
    std::string Codtributdiversos2;
    std::string Mensagemdiversos2;
    int MotivoDesoneracaoDiversos2 = 0;
    std::string Controlelote;
    int Grade = 0;
    std::string Aceitaprecozero;
    double Vlrcobraroper = 0;
    double Comissaovlr = 0;
    int Garantia = 0;
    double Aliqicmspdv = 0;
    double Custodolar = 0;
    double Lucro4 = 0;
    std::string Descricaopreco4;
    double Preco4 = 0;
    std::string Prodbalanca;
    // Continues Substribsaida with sets r1 to r4. The fourth stands apart after Unidademultiplo,
    // and the Percivasubstribsaida values of all five come later still, so a change to one set
    // touches three places.
    std::string Substribsaidar1;
    double Percbasesubstribsaidar1 = 0;
    double Percicmssubstribsaidar1 = 0;
    std::string Substribsaidar2;
    double Percbasesubstribsaidar2 = 0;
    double Percicmssubstribsaidar2 = 0;
    std::string Substribsaidar3;
    double Percbasesubstribsaidar3 = 0;
    double Percicmssubstribsaidar3 = 0;
    int Tipomedicamento = 0;
    double Descpercpadrao = 0;
    double Lucroprevisto = 0;
    double Redutor = 0;
    double Descontomaximo = 0;
    std::string Itemportariaforauf;
    TDateTime Data_ult_reajuste;
    double Preco_anterior = 0;
    std::string Observacao;
    std::string Codvolume;
    std::string Fracionado;
    std::string Codgeneroitem;
    double Custooperc = 0;
    double Perc_iva = 0;
    double Valoripi = 0;
    std::string Tipoentrega;
    double Liminiloteentrega = 0;
    double Limfimloteentrega = 0;
    std::string Consideracomissao;
    // Starts at 0, so code that divides by it has to test it first.
    double Multiplo = 0;
    std::string Unidademultiplo;
    std::string Substribsaidar4;
    double Percbasesubstribsaidar4 = 0;
    double Percicmssubstribsaidar4 = 0;
    std::string Tipolista;
    // A code held as a double: whole numbers are exact up to 2^53, which covers any 15 digits, but
    // leading zeros are lost.
    double CodRegistroAnvisa = 0;
    std::string Codprodproducao;
    std::string Farmaciapopular;
    std::string Cfopdentrouf;
    std::string Cfopforauf;
    std::string Codprodpai;
    std::string Codfamilia;
    std::string Codtipoproduto;
    std::string Codprodanp;
    TDateTime Version;
    std::string Agrotoxico;
    std::string Codigomapa;
    std::string Codigoembalagem;
    int Etqprecobase = 0;
    int Etqparcelamento = 0;
    double Etqtxmes = 0;
    std::string Etqinftxmes;
    std::string Etqinfprecobase;
    std::string Etqinfprecoaprazo;
    std::string Etqinftxdia;
    double Percivasubstribsaida = 0;
    double Percivasubstribsaida1 = 0;
    double Percivasubstribsaida2 = 0;
    double Percivasubstribsaida3 = 0;
    double Percivasubstribsaida4 = 0;
    int Idprodutojava = 0;
    std::string Tiposinc;
    int Importaprodecom = 0;
    int Idprodutoecom = 0;
    std::string IAT;
    std::string CodNatReceita;
    int IdNatReceita = 0;
    std::string CodCEST;
    std::string CodEnqIpi;
    int TipoEqpReducaoBaseDifal = 0;
    std::string CodSelfColor;
    std::string CodShotColor;
    double Markuppreco1 = 0;
    double Markuppreco2 = 0;
    double Markuppreco3 = 0;
    double Markuppreco4 = 0;
    // The other numeric columns start at 0, so a product built in code without a read differs from
    // them here.
    int EscalaRelevante = 1;  // 1 until read
    double Conversaoetiquetadeprecos = 0;
    std::string Unidadeaposconverter;
    double PERCGLPDERIVADO = 0;
    double PERCGASNATURAL = 0;
    double PERCGASNATURALINTERNACIONAL = 0;
    int IdImpostoProdutoJava = 0;
    std::string CODIGOEXTIPI;
    double PercMaxAcrescimo = 0;
    int IntegraCatalogoDigital = 0;
    int ImportarParaDiveva = 0;
    int Id_Marca = 0;
    int ENVIARGTIN = 0;
    int SOLICITA_QUANTIDADE_ADICIONAL = 0;
    // Kept as text and apart from Datainipromo, so code that copies the promotion dates must copy
    // this too.
    std::string HoraInicPromocao;
    double PERCPADRAODIFERIMENTO = 0;
    double PERCMVANAOCONTRIBUINTE = 0;

    // Not columns.
    std::string CodGradePesquisa;  // the grade through whose bar code the product was found
    // Test for null before walking the list: null means that nothing was read, which is not the
    // same as a list without items. Assigning a new list frees the old one.
    std::unique_ptr<plat::TObjectList<TPrecosespeciais>> PrecosEspeciais;  // in force; none until read

    // 0 lot, 1 serial, 2 plain, 3/4/5 grid kinds 1/2/3.
    std::uint8_t GetTipoEstoque() const { return tipoEstoque_; }
    // A grid kind is stored as kind plus 2, so kind 1 gives 3 and kind 3 gives 5. The range is not
    // checked here.
    void SetTipoEstoque(std::uint8_t tipo) { tipoEstoque_ = tipo; }

    // The branch price, the detail and the classification start empty (not nothing); a read
    // that finds no row leaves nothing.
    TPrecofilial* GetPrecofilial() const { return precofilial_.get(); }
    // The caller moves its record in and gives up ownership; nullptr stands for a read without a
    // row. Fetch the pointer again with GetPrecofilial afterwards.
    void SetPrecofilial(std::unique_ptr<TPrecofilial> preco);
    TProdutodetalhe* getProdutodetalhe() const { return produtodetalhe_.get(); }
    void setProdutodetalhe(std::unique_ptr<TProdutodetalhe> detalhe);
    // The units are not among the records that start empty, so test the pointer before using the
    // list.
    TColProdunid* GetProdunid() const { return produnid_.get(); }
    void SetProdunid(std::unique_ptr<TColProdunid> unidades);
    TClasfisc* GetClasfisc() const { return clasfisc_.get(); }
    void SetClasfisc(std::unique_ptr<TClasfisc> clasfisc);
    std::string GetCsosn() const { return csosn_; }
    // Changes only the product's own value; Codcsosn in the detail record stays as it was.
    void SetCsosn(const std::string& csosn) { csosn_ = csosn; }
    // The product's stock in a branch (grid, lot or serial), attached by the item business
    // object; none until then.
    IEstoque* GetEstoque() const { return estoque_.get(); }
    // Shared ownership lets the stock object outlive this product while another holder remains. A
    // new call drops this product's share in the previous one.
    void SetEstoque(std::shared_ptr<IEstoque> estoque) { estoque_ = std::move(estoque); }

private:
    // A product whose kind was never set counts as plain.
    std::uint8_t tipoEstoque_ = 2;
    std::unique_ptr<TPrecofilial> precofilial_;
    std::unique_ptr<TProdutodetalhe> produtodetalhe_;
    std::unique_ptr<TColProdunid> produnid_;
    std::unique_ptr<TClasfisc> clasfisc_;
    std::string csosn_;
    // Declared last and therefore destroyed first, while the other members still exist.
    std::shared_ptr<IEstoque> estoque_;
};

class TColProduto : public plat::TObjectList<TProduto> {
public:
    // The index goes to Items as given, with no range check at this level.
    TProduto* GetItem(int indice) const { return Items(indice); }
};

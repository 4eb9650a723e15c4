#pragma once
// One line of a DAV-family document (PEDIDOI) and the small holders the sale items carry:
// returned quantities, related items and the environments a line is split over.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TProduto;
class TFiliais;

class TPedidoi : public plat::TObject {
public:
    // Cancelado "N", the product, grouped product and branch created empty.
    TPedidoi();
    ~TPedidoi() override;
    TPedidoi(const TPedidoi&) = delete;
    TPedidoi& operator=(const TPedidoi&) = delete;

    std::string Codempresa;
    std::string Tipopedido;
    std::string Codpedido;
    std::string Codcliente;
    std::string Codgrade;  // "0000" for products without grade
    std::string CSTIPI;
    std::string CodEnqIPI;
    double Aliqipi = 0;
    double Aliqicm = 0;
    double Aliqiss = 0;
    double Baseicm = 0;
    double Quantidade = 0;
    double Precounit = 0;
    double Descontovlr = 0;  // per unit
    std::string Codtribut;
    std::string Unidadesaida;
    double Qtdeunidpadrao = 0;
    double Numpecas = 0;
    double Comprimento = 0;
    double Espessura = 0;
    double Largura = 0;
    std::string Mensagemtrib;
    double Precotabela = 0;
    std::string Cfop;
    double Totalitem = 0;
    double Totalrateado = 0;
    std::string Tipopreco;
    std::string Codtvenda;
    double Volume = 0;
    double Peso = 0;
    std::string Numserie;
    std::string Fone;
    std::string Contrato;
    std::string Numnf;
    int Operacao = 0;
    double Comissaoperc = 0;
    std::string Descremanuf;
    std::string Autrefidelizacao;
    double Qtauxrecporcfop = 0;
    std::string Tabela;
    int Codpromo = 0;
    std::string Flagintegracao;
    double Vlricmsst = 0;
    double Vlrbaseicmsst = 0;
    double Aliqicmsst = 0;
    std::string Codcsosn;
    std::string Cancelado = "N";
    int Sequencia = 0;
    std::string Cstpis;
    double Aliqpis = 0;
    std::string Cstcofins;
    double Aliqcofins = 0;
    int Pis_st = 0;
    int Cofins_st = 0;
    std::string Codcfps;
    double Linhapedidocompra = 0;
    std::string Codpedidoant;
    std::string Claroteste;
    int Item = 0;
    TDateTime Datainclusao;
    double Acrescimovlr = 0;  // per unit
    int Id_Item = 0;
    std::string GarantiaConfirmada;
    int IdSeqKit = 0;
    double BaseDest = 0;
    double AliqFCPUfDest = 0;
    double AliqIcmsUfDest = 0;
    double AliqIcmsInter = 0;
    double AliqIcmsOpInterestadual = 0;
    double VlrFCPUfDest = 0;
    double VlrIcmsUfDest = 0;
    double VlrIcmsUfOrig = 0;
    std::string DescricaoLivre;  // not a column: PRDNCAD.DESCLIVRE
    std::string Codcidadeservprest;
    std::string DescricaoTinta;
    double QuantidadeTinta = 0;
    int Icmsdesonerado = 0;
    int MotivoDesoneracao = 0;
    double PesoTotal = 0;
    int UsaICMSSTDifal = 0;
    int BloquearAlteracaoItemNF = 0;  // not a column
    int ID_PERFILIMPOSTO_TRIBUTACAO = 0;
    double AliqFCPST = 0;
    double ValorFCPST = 0;
    double BaseFCPST = 0;
    double AliqFCP = 0;
    double ValorFCP = 0;
    double BaseFCP = 0;
    double PERCIVASUBSTRIBSAIDA = 0;
    double Descontopercentual = 0;
    double PrecoEspecial = 0;
    std::string LegendaPrecoUtilizado;
    int LibProdComSenhaAlcada = 0;
    double ValorIPI = 0;
    int DescontoTipoVenda = 0;
    int AcrescimoTipoVenda = 0;
    bool ImportadoComReserva = false;
    int ID_ItemOrigImportacao = 0;
    double PercDiferim = 0;
    double ValorICMSDiferim = 0;
    double Quantidade_Adicional = 0;
    double DescontoManga = 0;
    bool TRIBUTACAOATUALIZADA = false;
    double BASEPERCICMSST = 0;

    // The product of the line; none when a read found no product for the code. A line owns
    // the product it was given, except one that refers to a sale item's product.
    TProduto* GetProduto() const { return produto_; }
    void SetProduto(std::unique_ptr<TProduto> produto);
    // Refers to a product owned elsewhere (the sale item's); the line never frees it.
    void ReferirProduto(TProduto* produto);
    bool ProdutoProprio() const { return produtoProprio_; }

    std::unique_ptr<TProduto> ProdutoAgrupado;
    std::unique_ptr<TFiliais> EmpresaPedidoAnterior;

    // The key columns taken from the objects (empty when the object is absent).
    std::string GetCodprod() const;
    std::string GetCodprodagrupado() const;
    std::string GetCodempresapedidoant() const;

private:
    void LiberaProduto();
    TProduto* produto_ = nullptr;
    bool produtoProprio_ = true;
};

// The lines of one header. An empty list answers no line for any index.
class TColPedidoi : public plat::TObjectList<TPedidoi> {
public:
    TPedidoi* Items(int indice) const { return IsEmpty() ? nullptr : TObjectList::Items(indice); }
};

// A quantity returned of a sold item (PEDIDOIDEVOLUCAO).
class TPedidoidevolucao : public plat::TObject {
public:
    std::string Codempresa;
    std::string Codprod;
    std::string Codgrade;
    std::string Compdoctoorigem;
    std::string Doctoorigem;
    int Id_itemorigem = 0;
    double Quantidade = 0;
};

class TColPedidoidevolucao : public plat::TObjectList<TPedidoidevolucao> {};

// An item related to a sale item; carried, never interpreted here.
class TPedidoIRelacionado : public plat::TObject {
public:
    std::string Codempresa;
    std::string Tipopedido;
    std::string Codpedido;
    std::string Codprod;
    int Id_Item = 0;
};

class TColPedidoIRelacionado : public plat::TObjectList<TPedidoIRelacionado> {};

// One environment row of a document line (DOCUMENTOAMBIENTE).
class TDocumentoambiente : public plat::TObject {
public:
    int Coddocumentoambiente = 0;
    int Codambiente = 0;
    double Quantidade = 0;
    std::string Codempresa;
    std::string Codorc;
    std::string Codprod;
    std::string Codgrade;
    int Id_item = 0;
    int Orcdav = 0;
    std::string Descambienteavulso;
};

class TColDocumentoambiente : public plat::TObjectList<TDocumentoambiente> {};

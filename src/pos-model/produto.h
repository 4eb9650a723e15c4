#pragma once
// A product line of the coupon open at the point of sale, and the process-wide list of those
// lines. Declared here with the values the point-of-sale data module reads; the sale-model issue
// completes it (prices, kits, tax burden, the remaining getters).
#include <memory>
#include <string>
#include <vector>

class TColSerial;
class TColLotes;

// classProduto.TProduto: the registry record TProduto is another class.
namespace classProduto {

class TProduto {
public:
    TProduto();
    ~TProduto();

    std::string CodProd;
    std::string Referencia;
    std::string Descricao;
    std::string TipoProd;         // "S" service (ISS), anything else goods (ICMS)
    std::string CodGrade;         // "0000" when empty
    std::string DescricaoGrade;
    std::string CodAliquota;      // the ECF tax code
    std::string TipoAliquota;     // the tax kind letter ("T", "S", "R" ...)
    std::string SubsTrib;         // "S": tax substitution
    std::string ClasseIsencao;    // "0" exempt
    double Aliquota = 0;
    double BaseIcms = 100;
    double Quantidade = 0;
    double PrecoUnit = 0;
    std::string TipoDesconto;
    double DescontoVlr = 0;
    double AcrescimoVlr = 0;
    std::string UnidadeSaida;
    bool Cancelado = false;
    std::unique_ptr<TColSerial> Seriais;
    std::unique_ptr<TColLotes> Lotes;

    std::string GetCodigoImpressao() const { return CodProd; }
    std::string GetDescricao() const { return Descricao; }
    std::string GetCodGrade() const { return CodGrade.empty() ? std::string("0000") : CodGrade; }
    std::string GetDescricaoGrade() const { return DescricaoGrade; }
    std::string GetCodAliquota() const { return CodAliquota; }
    std::string GetTipoDesconto() const { return TipoDesconto; }
    std::string GetUnidadeSaida() const;  // trimmed
};

} // namespace classProduto

// Owns its lines.
class TColProdutos {
public:
    TColProdutos();
    ~TColProdutos();
    classProduto::TProduto* Add(std::unique_ptr<classProduto::TProduto> produto);
    int Count() const { return static_cast<int>(itens_.size()); }
    classProduto::TProduto* GetItem(int index) const;  // raises plat::EListError out of range

private:
    std::vector<std::unique_ptr<classProduto::TProduto>> itens_;
};

// The lines of the coupon open at the point of sale (created on first use).
TColProdutos& ColProdutos();

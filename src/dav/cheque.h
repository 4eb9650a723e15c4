#pragma once
// A cheque given as payment, as the sale and the point-of-sale coupon hold it, and the list of a
// sale's or coupon's cheques, which refuses a cheque given twice.
#include <memory>
#include <string>
#include <vector>

class TCheque {
public:
    // Dates are texts in the short date format ("dd/mm/yyyy"); setting either recomputes Tipo.
    const std::string& GetDt_emissao() const { return FDt_emissao; }
    const std::string& GetDt_entrada() const { return FDt_entrada; }
    void SetDt_emissao(const std::string& data);
    void SetDt_entrada(const std::string& data);
    // The first 14 characters of CgcCpf.
    std::string GetCNPJCPF() const;

    std::string Codcliente;
    std::string Sacado;
    std::string PessoaFJ;
    std::string CgcCpf;
    std::string Telefone;
    std::string Codbanco;
    std::string Nomebanco;
    std::string Codagencia;
    std::string Conta;
    std::string Numcheque;
    double Valor = 0;
    // "PREDATADO", "A VISTA", or "XX" while either date is not a valid date.
    std::string Tipo;
    std::string Digagen;
    std::string Digconta;
    std::string Digcheque;
    std::string TipoServicoCDL;
    std::string ProtocoloCDL;
    std::string NumAutorizacao;
    std::string Lancado;
    std::string NumDocOrig;
    std::string Historico;
    std::string Codadmcartao;
    // A change cheque's due date ("dd/mm/yyyy") and a customer's cheque returned unpaid ("S").
    std::string Vencimento;
    std::string ChDevolvido;
    // Lines of the voucher the fiscal printer prints for the cheque.
    std::vector<std::string> Linhas;

private:
    void CalculaTipo();
    std::string FDt_emissao;
    std::string FDt_entrada;
};

// Owns its cheques.
class TColCheques {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises "List index out of bounds (i)" outside the list.
    TCheque* GetItem(int indice) const;
    TCheque* Items(int indice) const { return GetItem(indice); }
    // Appends the cheque, which the list then owns. A cheque whose bank, agency, account and
    // number (exact texts) are those of one already listed is refused with the information
    // "Cheque já Informado!": the list is unchanged, the answer False and the caller keeps it.
    bool adicionar(std::unique_ptr<TCheque>& cheque);
    // Sum of the cheques' Valor.
    double GetTotal() const;

private:
    std::vector<std::unique_ptr<TCheque>> itens_;
};

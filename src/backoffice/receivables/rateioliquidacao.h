#pragma once
// The documents a settlement apportions over cost centres and cash accounts, as the apportionment
// window receives them and hands them back. The window itself comes with the receipts' screens;
// the settlement only builds the list, hands it over and checks what comes back.
#include <memory>
#include <string>
#include <vector>

// One account of a document's apportionment.
struct TContaRateio {
    std::string CentroCusto, ContaCx;
    double Valor = 0;
};

// One document: its key, its origin (1 payable, 2 receivable, 3 debit, 4 credit; the settlement
// passes 2), the due date and situation texts (empty or "Aberto": not settled), the paid value,
// the interest, and its accounts.
struct TDadosDocRateio {
    std::string CodEmpresa, CodCliente, CodDocto, TipoDocto;
    int Tipo = 0;
    std::string Vencimento;
    std::string Situacao;
    double ValorPago = 0;
    double Juros = 0;
    std::vector<TContaRateio> Contas;
};

class TListaDocsRateio {
public:
    TDadosDocRateio* Localiza(const std::string& codEmpresa, const std::string& codCliente,
                              const std::string& codDocto, const std::string& tipoDocto);
    TDadosDocRateio& Adiciona(TDadosDocRateio doc);
    std::vector<TDadosDocRateio>& Documentos() { return docs_; }
    const std::vector<TDadosDocRateio>& Documentos() const { return docs_; }
    bool Vazia() const { return docs_.empty(); }

private:
    std::vector<TDadosDocRateio> docs_;
};

// The apportionment window: lets the user apportion the listed documents; true when saved, with
// the G_Enceliq value it drew for the rows it saved.
class TfrmRateio {
public:
    virtual ~TfrmRateio() = default;
    virtual bool executaRateio(TListaDocsRateio& lista, int& sequencia) = 0;
};

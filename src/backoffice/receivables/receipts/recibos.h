#pragma once
// Settlement receipts on a text printer: one document settled on its own, a batch, a settlement by
// value and an integrated settlement. A receipt is made with its data, prints once and is freed;
// the data, its lists and the branch and parameters it points at belong to the caller.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TFiliais;
struct TPararec;
class TColPreterc;
class TPrintFast;
class TVlrExtenso;
namespace plat::db {
class Connection;
}

// One settled document as a receipt prints it.
struct TDadosRecibo {
    virtual ~TDadosRecibo() = default;
    const TFiliais* filial = nullptr;
    std::string ordemLiqReceber, codLiqValor, codLiqIntegrada;
    std::string codCliente, nomeCliente;
    std::string tipoMov, tipoDocto, codDocto;
    TDateTime dtEmissao, dtPagamento, dtVencimento;
    double valorDocto = 0, valorPago = 0, jurosMulta = 0, valorDesconto = 0;
    double valorCorrigido = 0, valorAberto = 0;
    const TPararec* pararec = nullptr;
};

// The header carries branch, customer, payment date, parameters and totals; each document one line.
struct TDadosReciboLote : TDadosRecibo {
    std::vector<TDadosRecibo> documentos;
};
struct TDadosReciboValor : TDadosRecibo {
    std::vector<TDadosRecibo> documentos;
    const TColPreterc* cheques = nullptr;  // none: no cheque took part
};
struct TDadosReciboIntegrada : TDadosRecibo {
    std::vector<TDadosRecibo> documentos;
    const TColPreterc* cheques = nullptr;
};

class TBaseRecibo {
public:
    // Makes the words ("REAL"/"REAIS", upper case) and the printer (Epson 9 pins, 58 columns, 60
    // lines, Courier New, line space 20, preview on, no page header).
    TBaseRecibo(const TDadosRecibo& dados, plat::db::Connection& conexao);
    virtual ~TBaseRecibo();
    TBaseRecibo(const TBaseRecibo&) = delete;
    TBaseRecibo& operator=(const TBaseRecibo&) = delete;

    virtual std::string retornaDia(TDateTime data) const;
    virtual std::string retornaMes(TDateTime data) const;
    virtual std::string retornaAno(TDateTime data) const;
    // Splits `texto` longer than the page width at its last blank at or before the width: the part
    // before goes to `cabeca`, the text keeps what follows. No blank there (or a text that fits):
    // `cabeca` empty, the text unchanged.
    virtual void quebraLinha(std::string& texto, std::string& cabeca) const;
    virtual std::string formataCnpj(const std::string& cnpj) const;
    virtual void imprimir() = 0;

    TPrintFast& impressora() { return *impressora_; }

protected:
    // The stored settings of the receipt's option; begins the report. The page width stays.
    // False when no printer is configured (the clerk was told): nothing is printed.
    bool configura(const std::string& opcao, int largura);
    int W() const;
    std::string moeda(double valor) const;  // ",0.00"
    std::string palavras();                 // the amount paid in words
    std::string linhaData(TDateTime data) const;
    bool adicionais() const;
    void linha(const std::string& texto = {});
    void em(const std::string& texto, int coluna);  // on the current line
    void fim(const std::string& texto, int coluna);  // and ends the line
    void blocoEmpresa();
    void blocoDeclaracao(const std::string& declaracao, const std::string& clienteLinha,
                         const std::string& linhaValor, int s, int estrelas);
    void blocoValor(const std::string& linhaValor, int s, int estrelas);
    void blocoFechamento(const std::string& porSerVerdade, const std::string& data, int u, const std::string& nome,
                         int colNome, const std::string& cnpj, int colCnpj, int brancos);
    void fimPagina();

    const TDadosRecibo& dados_;
    plat::db::Connection& conexao_;
    std::unique_ptr<TPrintFast> impressora_;
    std::unique_ptr<TVlrExtenso> extenso_;
};

class TReciboLiquidacaoIndividual : public TBaseRecibo {
public:
    TReciboLiquidacaoIndividual(const TDadosRecibo& dados, plat::db::Connection& conexao);
    void imprimir() override;

    // The receipt the settlement screen prints right after a posting: the customer's name at
    // column 10, amounts with "###,###,###,###0.00", the date line on the work date and the CNPJ
    // line only when the parameters ask for it. Preview as given; set before imprimir.
    bool daLiquidacao = false;
    TDateTime dataTrabalho;
};

class TReciboLiquidacaoEmLote : public TBaseRecibo {
public:
    TReciboLiquidacaoEmLote(const TDadosReciboLote& dados, plat::db::Connection& conexao);
    void imprimir() override;

private:
    const TDadosReciboLote& lote_;
};

class TReciboLiquidacaoPorValor : public TBaseRecibo {
public:
    TReciboLiquidacaoPorValor(const TDadosReciboValor& dados, plat::db::Connection& conexao);
    void imprimir() override;

private:
    const TDadosReciboValor& valor_;
};

class TReciboLiquidacaoIntegrada : public TBaseRecibo {
public:
    TReciboLiquidacaoIntegrada(const TDadosReciboIntegrada& dados, plat::db::Connection& conexao);
    void imprimir() override;

private:
    const TDadosReciboIntegrada& integrada_;
};

// "12345678000190" as "12.345.678/0001-90" (no check of length or digits).
std::string FormataCGC(const std::string& cgc);

// The settlement screen's printouts after a posting, read back by the settlement's keys (the
// document of the logged branch, the movement of `numOrd`, the customer). `resposta` is the print
// prompt's answer: "C" prints nothing, "V" previews, any other prints.
void ImprimeReciboLiquidacao(plat::db::Connection& conexao, const std::string& codCliente,
                             const std::string& tipoDocto, const std::string& codDocto, const std::string& numOrd,
                             const std::string& resposta);
// The authentication line (option "LiqInd", 46 columns): user (last 10), payment date "DDMMYY",
// amount paid in 12, document in 15.
void AutenticaLiquidacao(plat::db::Connection& conexao, const std::string& codCliente, const std::string& tipoDocto,
                         const std::string& codDocto, const std::string& numOrd, const std::string& resposta);
std::string LinhaAutenticacao(const std::string& usuario, TDateTime dtPagto, double valorPago,
                              const std::string& codDocto);

#pragma once
// The cost-centre apportionment behind its window: the documents of a list, the working rows
// (one per cost centre and cash account of a document), the checks of a line, the confirmation
// and the store of the lines in RATEIOCXACENTROCUSTO. No window here; the window shows it.
#include <string>
#include <utility>
#include <vector>

#include "backoffice/receivables/rateioliquidacao.h"

namespace plat::db {
class Connection;
}

class TRateioCentroCusto {
public:
    // One row of the documents grid.
    struct Documento {
        std::string CodEmpresa, Numero, TipoDocto, CodAgente, Origem;  // Origem: "P", "R", "D" or "C"
        std::string Vencimento;
        double Valor = 0, Juros = 0;
    };
    // One row of the working table (key CodEmpresa;Documento;TipoDocto;CodAgente;Sequencia).
    struct Linha {
        std::string CodEmpresa, Documento, TipoDocto, CodAgente, TipoOrigem, CentroCusto, ContaCx;
        double Valor = 0;
        std::string Sequencia;
    };
    using Lookup = std::vector<std::pair<std::string, std::string>>;  // code, description

    // Draws the form's sequence from G_ENCELIQ (every opening takes one value).
    explicit TRateioCentroCusto(plat::db::Connection& conexao);

    // Loads the list: working rows of the first document's key, lookups, documents (a settled
    // document takes value and interest from its movement). Selects row 0.
    void carrega(const TListaDocsRateio& lista, bool somenteValor);
    // The lines of document `indice`: fills vlrParcela, vlrRateio and linhas().
    void seleciona(int indice);
    int selecionado() const { return selecionado_; }

    // The checks of the OK step, in order; empty when the line may be written. `centroCusto` is
    // completed to 7 digits. `atual` is the index in linhas() of the line being altered, -1 when
    // including. `verificaCentro`/`verificaConta`: only while the edits are enabled.
    std::string verifica(char operacao, std::string& centroCusto, const std::string& contaCx, double valor,
                         int atual, bool verificaCentro = true, bool verificaConta = true) const;
    std::string verificaCentro(std::string& centroCusto) const;
    std::string verificaConta(const std::string& contaCx) const;
    // Writes the line into the working table: "I" appends, "A" changes line `atual`, "E" deletes it
    // (the stored line goes only when the apportionment is confirmed).
    void grava(char operacao, const std::string& centroCusto, const std::string& contaCx, double valor, int atual);

    // The confirmation's checks over every document; empty when it may go on, else the message
    // (the offending document stays selected).
    std::string confere();
    // The list rebuilt from the documents and the working rows.
    void reconstroi(TListaDocsRateio& lista) const;
    // Makes the stored lines of the listed documents equal the working rows, in one transaction
    // (origins 1 and 2 only). Raises the cause on failure, after rolling back.
    void armazena();
    // The apportionment of documents whose lines do not add up to value plus interest.
    bool incompleto(int indice) const;

    std::string descricaoCentro(const std::string& codigo) const;
    std::string descricaoConta(const std::string& codigo) const;

    const std::vector<Documento>& documentos() const { return docs_; }
    const std::vector<Linha>& trabalho() const { return trabalho_; }
    // Indices in trabalho() of the selected document's lines, in key order.
    const std::vector<int>& linhas() const { return linhas_; }
    const Lookup& centros() const { return centros_; }
    const Lookup& contas() const { return contas_; }
    double vlrParcela() const { return vlrParcela_; }
    double vlrRateio() const { return vlrRateio_; }
    bool liquidado() const { return liquidado_; }
    bool pendente() const { return pendente_; }
    int origem() const { return origem_; }
    const std::string& Sequencia() const { return sequencia_; }

    static std::string LetraOrigem(int origem);
    static int NumeroOrigem(const std::string& letra);

private:
    void ordena();
    void linhasDe(int indice, std::vector<int>& r) const;

    plat::db::Connection& conexao_;
    std::string sequencia_;
    std::vector<Documento> docs_;
    std::vector<Linha> trabalho_;
    std::vector<int> linhas_;
    Lookup centros_, contas_;
    int selecionado_ = -1;
    int origem_ = 0;
    bool somenteValor_ = false;
    bool liquidado_ = false;
    bool pendente_ = false;
    double vlrParcela_ = 0, vlrRateio_ = 0;
};

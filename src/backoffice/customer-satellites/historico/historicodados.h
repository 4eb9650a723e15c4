#pragma once
// The customer history without a window: every tab's statement and every figure the tabs show,
// for one customer, read on one connection. The frame (ui/historicocli.h) only places them.
// Customer, branch and document codes always reach the statements as bound parameters.
#include <array>
#include <string>
#include <vector>

#include "core/juros.h"
#include "platform/datetime/datetime.h"

namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

// What the history reads of the parameter tables once per preparation.
struct TParametrosHistorico {
    bool TodasFiliais = false;     // PARACAD.AbrirComboFiliais = "S"
    bool Media3Meses = false;      // PARACAD.HistMedia3Meses = "S"
    std::string CorFaturado, CorNaoFaturado;  // PARACAD.Cor_PedidoFaturado / Cor_PedidoNaoFaturado
    std::string FormaPgtoCartorio;  // PARAREC
    int DecimaisPrecoDigNF = 2;     // PARAFAT
    int DecimaisQtdeEnt = 2;
    bool ControleGrade = false;     // PARAFAT.ControleGrade = "S"
    bool UtilizaDav = false;        // PARADIVEMP "UTILIZADAV" of the logged branch = 1
    int BaixaChequeFactoring = 0;   // PARABAN
};

// ---------------------------------------------------------------- summary tab
struct TCompra {
    TDateTime data;
    std::string codigo;
    double valor = 0;
};

struct TResumoCompras {
    bool temCompras = false;
    TCompra primeira, ultima, maior;
    double total = 0;
    int quantidade = 0;
    double media = 0;
    double mediaMensal = 0;
    std::string rotuloMedia;  // "Média Mensal", "Média (3 meses)", or empty: keep the label
};

struct TResumoAtrasos {
    double mediaAtrasos = 0;
    double maiorAtraso = 0;
    std::string docMaiorAtraso;
    int protestoQtde = 0;
    double protestoVlr = 0;
    int cartorioQtde = 0;
    double cartorioVlr = 0;
};

// The five cheque rows: 0 returned, 1 open, 2 discounted not settled, 3 discounted settled,
// 4 settled not discounted. A row the statement did not give keeps `preenchido` false.
struct TResumoCheques {
    std::array<bool, 5> preenchido{};
    std::array<int, 5> quantidade{};
    std::array<double, 5> valor{};
};

// ---------------------------------------------------------------- due dates and movements
// Not "TLinhaVencimento": the settlement has a row of that name (receivables/camposliquidacao.h),
// and two classes of one name in one program share their inline code, each damaging the other's
// rows.
struct TLinhaVencimentoHistorico {
    std::array<std::string, 9> celulas;  // Emp, Vencimento, TD., Documento, Valor, Vlr C/Juros-Multa, Emissão, Banco, Carteira
    bool vencido = false;
};

struct TVencimentos {
    std::vector<TLinhaVencimentoHistorico> linhas;
    double total = 0, totalJuros = 0, vencidos = 0, vencidosJuros = 0;
};

enum class TOrdemVencimentos { Nenhuma, Documento, TipoDocumento, Emissao, Vencimento };

using TLinhaMovimento = std::array<std::string, 10>;

// Where the history reads and what it reads for: the customer, the logged branch, the work date.
class THistoricoDados {
public:
    THistoricoDados(plat::db::Connection& conexao, std::string codEmpresaLogada);

    plat::db::Connection& Conexao() { return con_; }
    const TParametrosHistorico& Parametros() const { return par_; }
    TParametrosHistorico& Parametros() { return par_; }
    // Reads PARACAD, PARAREC, PARAFAT, PARADIVEMP and PARABAN into Parametros().
    void CarregaParametros();
    // The branch the views that follow the branch rule filter on: empty for all branches.
    std::string FilialDaRegra() const { return par_.TodasFiliais ? std::string() : empresa_; }
    const std::string& EmpresaLogada() const { return empresa_; }

    // ---- customer
    struct TCliente {
        bool existe = false;
        std::string nome, observacao;
        TDateTime cadastro;
    };
    TCliente LeCliente(const std::string& codCliente);

    // ---- summary
    // `hoje` is the date the registration age is measured to.
    TResumoCompras MontaHistorico(const std::string& codCliente, int modo, TDateTime cadastro, TDateTime hoje);
    // The two halves of the delay statistics (open documents late today, documents settled late);
    // `diaExato` >= 0 selects the documents late by exactly that many days.
    static std::string SQLAtrasos(const std::string& codEmpresa, const std::string& codCliente, bool documentos,
                                  double diaExato = -1);
    void PMontaSQLAtrasos(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente);
    void PMontaSQLDocAtraso(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                            double dias);
    TResumoAtrasos ResumoAtrasos(const std::string& codCliente);
    TResumoCheques ResumoCheques(const std::string& codCliente, TDateTime dataTrabalho);
    // The monthly-average mode of every PARACAD row ("S" the last three months).
    void GravaMedia3Meses(bool tresMeses);

    // ---- receivables
    // `colunas`: the document's columns to read (its whole row unless a caller needs fewer).
    bool FAbreDocurec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                      TOrdemVencimentos ordem, const std::string& colunas = "DOCUREC.*");
    bool FAbreMovirec(plat::db::Query& q, const std::string& codEmpresa, const std::string& tipoDocto,
                      const std::string& ordem, const std::string& tipoMov, const std::string& codCliente,
                      const std::string& codDocto);
    bool FProrrogadoSemDevolucao(const std::string& codEmpresa, const std::string& tipoDocto,
                                 const std::string& codCliente, const std::string& codDocto);
    TVencimentos MontaVencimentos(const std::string& codCliente, TOrdemVencimentos ordem, TDateTime dataTrabalho);
    std::vector<TLinhaMovimento> MontaMovimentos(const std::string& codCliente);
    // Observation, annotations and the grouped documents of one receivable, as the memo shows them.
    std::string TextoAnotacoes(const std::string& codEmpresa, const std::string& codCliente,
                               const std::string& codDocto, const std::string& tipoDocto);
    // The annotations alone.
    std::string AnotacoesDocumento(const std::string& codEmpresa, const std::string& codCliente,
                                   const std::string& tipoDocto, const std::string& codDocto);

    // ---- sales, quotes, invoices
    std::string SQLVendas() const;
    void MontaVendas(plat::RowSet& linhas, const std::string& codCliente);
    // Sums of TOTALVENDA: all rows, and those whose FATURADO is "S".
    static void TotaisVendas(plat::RowSet& linhas, double& total, double& faturado);
    void MontaOrcamentos(plat::RowSet& linhas, const std::string& codCliente, bool baixados);
    // The items of one quote; `soPreVenda` reads the pre-sale statement alone, `soAntigo` the old one
    // alone (the double-click), neither both (the inner tab).
    void MontaItensOrcamento(plat::RowSet& linhas, const std::string& codEmpresa, const std::string& codOrc,
                             const std::string& codCliente, bool soPreVenda, bool soAntigo, bool baixados);
    void MontaNotasFiscais(plat::RowSet& linhas, const std::string& codCliente, bool canceladas);
    void MontaItensNota(plat::RowSet& linhas, const std::string& codEmpresa, const std::string& numNF,
                        const std::string& serie);

    // ---- cheques and credits
    // Whether PRETERC has both CHDEVOLVIDO and CGCCPF (the "Devolvidos" tab and the longer list).
    bool ColunasChequeCompletas();
    // aba: 0 "Ambos", 1 "Baixados", 2 "Não Baixados", 3 "Devolvidos"; `ordem` the column list (empty: default).
    void MontaCheques(plat::RowSet& linhas, const std::string& codCliente, int aba, bool colunasCompletas,
                      const std::string& ordem);
    struct TTotaisCheques {
        double total = 0;
        int quantidade = 0;
        double somaPrazos = 0;
    };
    TTotaisCheques TotaisCheques(const std::string& codCliente, int aba);
    void MontaCreditos(plat::RowSet& linhas, const std::string& codCliente);
    // Generated and used credit of the customer, of one branch or (empty) all.
    void TotaisCredito(const std::string& codCliente, const std::string& codEmpresa, double& gerado,
                       double& aproveitado);
    // "Todas as filiais" followed by "code-name" of every branch.
    std::vector<std::string> ItensFiliais();

    // ---- exchanges, loans, card and covenant sales, service orders, deposits, cash
    static std::string FSQLTrocas();
    void MontaTrocas(plat::RowSet& linhas, const std::string& codCliente);
    // tipo: 0 loans, 1 returns, 2 all; dates 0 for no period.
    void MontaEmprestimos(plat::RowSet& linhas, const std::string& codCliente, TDateTime inicio, TDateTime fim,
                          int tipo);
    void MontaCartaoConvenio(plat::RowSet& linhas, const std::string& codCliente);
    static std::string StatusOS(int status);
    void MontaOrdensServico(plat::RowSet& linhas, const std::string& codCliente, bool canceladas, bool vencidos);
    void MontaServicosOS(plat::RowSet& linhas, int idOs);
    void MontaPecasOS(plat::RowSet& linhas, int idOs, bool canceladas);
    // Failures raise "Erro ao buscar movimentações de depósitos. Motivo: " / "... de dinheiro. Motivo: "
    // followed by the cause.
    void MontaDepositos(plat::RowSet& linhas, const std::string& codCliente);
    void MontaDinheiro(plat::RowSet& linhas, const std::string& codCliente);

    // ---- electronic invoices behind a receivable or an invoice row
    struct TNotaEncontrada {
        std::string tipo, numero, serie;  // tipo "NFe", "NFCe" or "NFSe"
    };
    // Without a wanted kind, every invoice found goes into `notas`; with one, `numero` and `serie`
    // take the invoice of that kind (or the last found) and `codigoTipo` 1 NFS-e, 2 NFC-e, 3 NF-e.
    // Nothing found: `numero` := the document, `serie` empty, `codigoTipo` 0, false.
    bool FLocalizaNotasDocumento(const std::string& codCliente, const std::string& codEmpresa,
                                 std::vector<TNotaEncontrada>& notas, int& codigoTipo, std::string& serie,
                                 std::string& numero, const std::string& tipoDesejado, bool dosVencimentos,
                                 const std::string& dtEmissao, const std::string& codDocto);
    enum class TSituacaoNota { NaoEletronica, NaoAutorizada, NFeAutorizada, NFSeAutorizada };
    // What an invoice is for a reprint: for an authorised NFS-e `numeroNFSe` gets its number.
    TSituacaoNota SituacaoNotaEletronica(const std::string& codEmpresa, const std::string& numero,
                                         const std::string& serie, std::string& numeroNFSe);

private:
    plat::db::Connection& con_;
    std::string empresa_;
    TParametrosHistorico par_;
};

// "Maior compra" keeps the earliest of equal values: a later one must exceed it by more than 0.001.
bool SuperaMaiorCompra(double valor, double maior);
// The document of the largest delay: type, "/" when both are filled, the code; cut to 18 characters.
std::string TextoDocMaiorAtraso(const std::string& tipo, const std::string& documento);
// The grouping key of a document code: up to and including its first "-", then "A".
std::string ChaveAgrupamento(const std::string& codDocto);
// The average term of cheques in whole days, halves to the even number.
int PrazoMedioCheques(double somaPrazos, int quantidade);
// The kind of an invoice by its series: "NFSe" for a series beginning with a capital letter other
// than "D" or "U", otherwise "NFe" ("NFCe" for an order of type "56").
std::string TipoNotaSerie(const std::string& serie, const std::string& tipoPedido);

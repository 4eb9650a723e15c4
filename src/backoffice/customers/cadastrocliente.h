#pragma once
// The data side of the customer screen, without a window: the walk-in customer, the code
// counter, the main row's insert and update, the NF-e address, the audit texts of an alteration,
// the usage probes, deactivation and deletion. Everything runs on one connection, and a save's
// steps in its transaction 1, so that one commit or one rollback covers them all.
#include <set>
#include <string>
#include <vector>

#include "backoffice/customers/rotinascadastro.h"

namespace plat::db { class Connection; }

// The filter of the customer screen's search list for a kind of cbTipoFiltro (0 "Iniciado por",
// 1 "Contendo", 2 "E-Mail", 3 "Nome Fantasia", 4 "CNPJ/CPF", 5 "Telefone/Cel") and the typed
// text, which travels as bound parameters. Empty text: no filter.
struct TFiltroListaClientes {
    std::string filtro;  // "Where ..." or empty
    std::vector<std::pair<std::string, std::string>> parametros;
};
TFiltroListaClientes MontaFiltroListaClientes(int tipo, const std::string& texto);

class TDadosCadastroCliente {
public:
    explicit TDadosCadastroCliente(plat::db::Connection& conexao);

    plat::db::Connection& Conexao() const { return con_; }

    // The columns of the insert statement, in its order.
    static const std::vector<std::string>& ColunasInsert();
    // Columns the update statement leaves untouched.
    static bool SoNaInclusao(const std::string& coluna);
    // The card columns: written only when the row carries them.
    static bool ColunaDeCartao(const std::string& coluna);

    // Inserts "00000000" "CLIENTE AVULSO" when CLIENTE has no such row.
    void GaranteClienteAvulso();

    // Transaction 1 of the connection; failures raised again with the routine's sentence.
    void PIniciaTransacao();
    void PConfirmaTransacao();
    void PCancelaTransacao();

    // The next code inside the open transaction: "M" keeps `codigo` and answers true; otherwise
    // the prefix (the branch with "S", else "00") and the counter moved on by one atomic update
    // (the first row inserted), six digits. True when no customer holds the code.
    bool FGeraCodigoCliente(const std::string& codClienteEmp, const std::string& filial, std::string& codigo);

    bool ClienteExiste(const std::string& codigo);
    // Every column of the customer; an empty row when there is none.
    TLinhaTabela LeCliente(const std::string& codigo);
    // The insert and the update of the main row (columns the table lacks are left out).
    void InsereCliente(const TLinhaTabela& linha);
    void AlteraCliente(const TLinhaTabela& linha);
    // The NF-e address of COMPCLIE: the row updated, or inserted when missing.
    void GravaEnderecoNfe(const std::string& codigo, const TLinhaTabela& endereco);

    // The values the audit of an alteration compares, as stored.
    struct TValoresAuditados {
        bool achou = false;
        double limite = 0;
        std::string ativo;
        std::string bloqueado;
    };
    TValoresAuditados LeValoresAuditados(const std::string& codigo);
    // Audit texts of an alteration ("A"): one row per change of the limit, the active flag and
    // the blocked flag, or one row without a note. Any other action writes nothing.
    void PGravaLogAlteracoes(const std::string& acao, const std::string& codigo, const TValoresAuditados& antes,
                             double limiteCampo, const std::string& textoLimite, bool desativado, bool bloqueado);

    // A supplier points to the customer (or the probe fails).
    bool FPossuiFornecedorVinculado(const std::string& codigo);
    // Usage probes: orders not cancelled, outbound invoices, receivable movements.
    bool FMontaSqlPedidoC(const std::string& codCliente);
    bool FMontaSqlNfsaidc(const std::string& codCliente);
    bool FMontaSqlMoviRec(const std::string& tipoDocto, const std::string& codDocto, const std::string& codCliente,
                          const std::string& tipoMov, const std::string& ordem);
    // Orders, invoices, movements or credits.
    bool PossuiMovimentos(const std::string& codigo);
    // Inside the open transaction.
    void DesativaCliente(const std::string& codigo);
    void ExcluiCliente(const std::string& codigo);

    // Statements of the last probe of each kind (tests).
    std::string SqlMoviRec;

private:
    plat::db::Connection& con_;
    std::set<std::string> colunas_;
    bool colunasLidas_ = false;
    const std::set<std::string>& ColunasTabela();
};

#pragma once
// Settlement, in the invoice database named in "caminho.ini" ([DATABASENF]), of the NF receivable
// that corresponds to the document on the settlement screen. The invoice database gets a second
// attachment of its own, only when it is another database; every statement of the settlement
// runs on it, in one transaction.
#include <memory>
#include <string>

namespace plat::db { class Connection; }

// The values of the settlement screen that the remote settlement uses.
struct TLiquidacaoTela {
    std::string CodEmpresa;          // empty: the logged branch
    std::string CodDocto;            // order type (2), order code (8), instalment (2)
    std::string CodCliente;
    double TotalDevido = 0, ValorPago = 0, ValorDesc = 0, JurosMulta = 0;
    std::string Dt_Pagto, Dt_Vencimento;  // dd/mm/yyyy as typed
    std::string CodOper, CodBancoPgto, CodAgenPgto, ContaPgto, NumDocPgto, ContaCxa, CodFormaPgto;
    std::string Historico;           // rewritten by the settlement: "Receb. Doc. " + code + " " + name
};

class TLiquidacaoRemota {
public:
    explicit TLiquidacaoRemota(plat::db::Connection& principal);
    ~TLiquidacaoRemota();

    // Reads [DATABASENF] CAMINHO, USUARIO, SENHA of the file (by default "caminho.ini" beside the
    // program) and opens the second attachment when the path is set and is not the main database's.
    // A failure to open leaves it closed; nothing is raised and the password is never written out.
    void PChecaConexoesEspeciais(const std::string& arquivoIni = {});
    bool Conectado() const { return conectado_; }

    // Settles the corresponding NF receivable there. Exactly one imported order and one receivable of
    // it must match, else nothing is written and "Documento não localizado na base de notas fiscais."
    // is raised. A database failure shows its warning and rolls the remote transaction back; any
    // failure rolls it back.
    void PLiquidaRemoto(TLiquidacaoTela& tela);

private:
    plat::db::Connection& principal_;
    std::unique_ptr<plat::db::Connection> remoto_;
    bool conectado_ = false;
};

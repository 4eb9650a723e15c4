#pragma once
// The printing module of the prescriptions: partial (the prescriptions alone) or total (their sale
// orders with items, payments and totals, and the prescriptions inside), each as a 120-column text
// report or as a graphic report through the output dialog. The print settings screen makes one for
// one print. No window here: the print prompt and the graphic output are hooks the program installs.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "search-print/printer/printfast.h"

namespace plat::db { class Connection; }
namespace plat::report { struct DisplayList; }
class TColReceitas;
class TReceita;

class TdmImprimeReceitas {
public:
    TdmImprimeReceitas();
    ~TdmImprimeReceitas();

    // The print prompt for a report key: "V" preview, "I" print, "C" cancel.
    static std::function<std::string(const std::string& relatorio)>& PerguntaImpressao();
    // Where a graphic report goes (the output dialog in the program).
    static std::function<void(const plat::report::DisplayList&, const std::string& titulo)>& SaidaGrafica();

    void PImprimeParcialGrafica(plat::db::Connection& con, const TColReceitas& lista);
    void PImprimeParcialMatricial(plat::db::Connection& con, const TColReceitas& lista, bool sozinho);
    void PImprimeTotalMatricial(plat::db::Connection& con, const std::string& codPedido, const TColReceitas& lista,
                                const std::string& codCliente, const std::string& codEmpresa, const std::string& tipoPedido);
    void PImprimeTotalGrafica(plat::db::Connection& con, const std::string& codPedido, const TColReceitas& lista,
                              const std::string& codCliente, const std::string& codEmpresa, const std::string& tipoPedido);

    // One row per prescription (opens the table when closed).
    void PCarregaKbmReceitas(plat::RowSet& tabela, const TColReceitas& lista);
    std::string FNomeFilial(const std::string& codEmpresa);
    // The column of the row whose key column equals the value; empty without a row. Column, table
    // and key column are the program's own names; the value is bound.
    std::string FBuscaCampo(const std::string& coluna, const std::string& tabela, const std::string& valor,
                            const std::string& colunaChave);
    void PAbrePedidos(const std::string& codPedido, const std::string& tipoPedido, const std::string& codCliente,
                      const std::string& codEmpresa);
    void PAbreItensPedido(const std::string& codPedido, const std::string& tipoPedido, const std::string& codEmpresa);
    void PCarregaParcelas(const std::string& codPedido, const std::string& tipoPedido, const std::string& codEmpresa);
    std::string FNumCupom(const std::string& codPedido, const std::string& tipoPedido, const std::string& codEmpresa);

    // The connection the lookups run on (each printout sets it from its own argument).
    void Conexao(plat::db::Connection& con) { con_ = &con; }
    // The prescription blocks ("Receitas: ", then per prescription its header and optical table)
    // written into a report already running.
    void PEscreveReceitas(TPrintFast& impressora, const TColReceitas& lista);
    // The order blocks of the total text report written into a report already running.
    void PEscreveTotal(TPrintFast& impressora, const std::string& codPedido, const TColReceitas& lista,
                       const std::string& codCliente, const std::string& codEmpresa, const std::string& tipoPedido);

    plat::RowSet KbmReceitas, kbmParcelas, sdsPedidoC, sdsPedidoI;
    TPrintFast PfReceitas;

private:
    void PEscreveReceita(TPrintFast& p, TReceita& r);
    void PEscrevePedido(TPrintFast& p, const TColReceitas* receitas);
    bool PreparaTexto(plat::db::Connection& con, const std::string& relatorio);
    plat::db::Connection* con_ = nullptr;
};

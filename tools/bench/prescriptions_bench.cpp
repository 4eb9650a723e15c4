// A customer's prescriptions as the customer screen opens them: 500 prescriptions of one customer
// (50 orders, 10 each, with their lens lines and order items) loaded by carregarPorCampos and put in
// the prescription screen's grid, against the same header and line rows fetched by one joined
// statement through Firebird's interface. Prints "prescriptions ratio X.XX" (load over direct).
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/inicio.h"
#include "direto.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "curto.h"

namespace bench_prescriptions {

namespace {

// With the ten prescriptions and two items of each order, this makes 100 rows in PEDIDOI, 500
// prescription headers and 500 lens lines.
constexpr int kPedidos = 50;
constexpr int kPorPedido = 10;
const int kRodadas = bench::Rodadas(9);

// Fills the base in one transaction: first the rows that others refer to, then each order with its
// items and prescriptions. Customer '00000001' and status '01' are indispensable to the direct
// statement, which reaches both by inner joins and would return nothing without them.
void Popula(plat::db::Connection& c) {
    c.StartTransaction(1);
    for (const char* s :
         {"INSERT INTO STATUSRECEITA (CODIGO, DESCRICAO, DESABILITADO) VALUES ('01', 'STAND BY', 0)",
          "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'OTICA')",
          "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000001', 'PACIENTE', 'S')",
          "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0001', 'VENDEDOR')",
          "INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000001', '1', 'MEDICO UM')",
          "INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000002', '2', 'MEDICO DOIS')",
          "INSERT INTO PRODUTO (CODPROD, DESCRICAO, GRADE) VALUES ('000001', 'LENTE UM', 0)",
          "INSERT INTO PRODUTO (CODPROD, DESCRICAO, GRADE) VALUES ('000002', 'LENTE DOIS', 0)"})
        c.ExecuteDirect(s);
    // Each statement's text is set once and the loops only change its parameters.
    plat::db::Query p(c), i(c), cab(c), lin(c);
    p.SetSQL("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODVENDEDOR, FATURADO, DATAPEDIDO) "
             "VALUES ('01', '55', :P, '00000001', '0001', 'S', :D)");
    i.SetSQL("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, SEQUENCIA) VALUES "
             "('01', '55', :P, '00000001', :PR, '0000', :S)");
    cab.SetSQL("INSERT INTO CAB_RECEITAOFTALMOLOGICA (CODIGO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODMEDICO, "
               "NUMRECEITA, DATARECEITA, CODSTATUSRECEITA, CANCELADA, AGUARDANDORECEITA, TRATAMENTO, COR) VALUES (:C, "
               "'01', '55', :P, '00000001', :M, :N, :D, '01', 0, 0, 'ANTIRREFLEXO', 'INCOLOR')");
    lin.SetSQL("INSERT INTO RECEITAOFTALMOLOGICA (CODIGO, CODEMPRESA, CODCABRECEITAOFT, BIFOCAL_MULTIFOCAL, LOD_CODPROD, "
               "LOD_CODGRADE, LOD_ESFERICO, LOD_CILINDRICO, LOD_EIXO, LOE_CODPROD, LOE_CODGRADE, LOE_ESFERICO, "
               "LOD_ADICAO, LOE_ADICAO) VALUES (:C, '01', :C, 'N', :PR, '0000', -1.5, 0.5, 90, :PR, '0000', -1.25, "
               "99999, 99999)");
    // Runs on across the orders, so codes don't repeat: the first order takes 1 to 10, the
    // fiftieth 491 to 500.
    int n = 0;
    for (int pedido = 1; pedido <= kPedidos; ++pedido) {
        const std::string cod = std::to_string(1000 + pedido);
        p.ParamByName("P").AsString(cod);
        // The remainders keep the month within 1 to 12 and the day within 1 to 28, a valid date in
        // any month. Order 24 gives 25 January.
        p.ParamByName("D").AsDate(plat::EncodeDate(2026, 1 + pedido % 12, 1 + pedido % 28));
        p.ExecSQL();
        for (int s = 1; s <= 2; ++s) {
            i.ParamByName("P").AsString(cod);
            i.ParamByName("PR").AsString(s == 1 ? "000001" : "000002");
            i.ParamByName("S").AsInteger(s);
            i.ExecSQL();
        }
        for (int k = 0; k < kPorPedido; ++k) {
            ++n;
            cab.ParamByName("C").AsString(std::to_string(n));
            cab.ParamByName("P").AsString(cod);
            // Odd prescriptions take the first doctor and, below, the first lens; even ones take
            // the second of each. Both values therefore vary from row to row.
            cab.ParamByName("M").AsString(n % 2 ? "00000001" : "00000002");
            cab.ParamByName("N").AsInteger(n);
            cab.ParamByName("D").AsDate(plat::EncodeDate(2026, 1 + n % 12, 1 + n % 28));
            cab.ExecSQL();
            lin.ParamByName("C").AsString(std::to_string(n));
            lin.ParamByName("PR").AsString(n % 2 ? "000001" : "000002");
            lin.ExecSQL();
        }
    }
    // The direct side reads through a connection of its own, which can't see these rows until they
    // are committed.
    c.Commit(1);
}

// The screen is made once (its widgets are not the load); each round loads a fresh list into its grid.
double Carrega(TFormReceitas& tela, plat::db::Connection& c, int& linhas) {
    // Emptied before the clock starts, so discarding the previous round's list isn't counted as
    // loading.
    tela.Lista().limpar();
    auto t0 = std::chrono::steady_clock::now();
    tela.PreparaConsulta(c, "00000001");
    linhas = tela.kbmReceitas.RecordCount();
    return bench::Seconds(t0);
}

// The customer is written into the text, so there is nothing to bind; it must be the one Carrega
// asks for. The test on Faturado sits in the join condition, not in the where: an order marked 'X'
// would lose its own columns but keep the prescription. Orders here are all 'S'.
const char* const kDireto =
    "select c.*, PedidoC.CodVendedor, PedidoC.DataPrevistaEntrega, PedidoC.DataPedido, PedidoC.CodCliente as "
    "CodClientePedido, Cliente.Nome as NomeClientePedido, Cli.Nome as NomeClientePaciente, Vendend.Nome as "
    "NomeVendedor, Medico.Nome as NomeMedico, Medico.CRM, StatusReceita.Descricao as StatusReceita, "
    "Filiais.NomeEmpresa, r.*, LOD_PROD.Descricao, LOE_PROD.Descricao, POD_PROD.Descricao, POE_PROD.Descricao "
    "from Cab_ReceitaOftalmologica c left join PedidoC on PedidoC.CodPedido = c.CodPedido and PedidoC.CodEmpresa = "
    "c.CodEmpresa and PedidoC.TipoPedido = c.TipoPedido and Coalesce(PedidoC.Faturado,'N') <> 'X' left join Vendend "
    "on Vendend.CodVendedor = PedidoC.CodVendedor left join Cliente on Cliente.CodCliente = PedidoC.CodCliente "
    "inner join Cliente Cli on Cli.CodCliente = c.CodCliente left join Medico on Medico.Codigo = c.CodMedico inner "
    "join StatusReceita on StatusReceita.Codigo = c.CodStatusReceita left join Filiais on Filiais.CodEmpresa = "
    "c.CodEmpresa left join ReceitaOftalmologica r on r.CodCabReceitaOft = c.Codigo and r.CodEmpresa = c.CodEmpresa "
    "left join Produto LOD_PROD on LOD_PROD.CodProd = r.LOD_CODPROD left join Produto LOE_PROD on LOE_PROD.CodProd = "
    "r.LOE_CODPROD left join Produto POD_PROD on POD_PROD.CodProd = r.POD_CODPROD left join Produto POE_PROD on "
    "POE_PROD.CodProd = r.POE_CODPROD where c.CodCliente = '00000001' order by c.CodEmpresa, c.CodPedido";

// Unlike the product search's direct side, this one calls Prepara inside the timing, at every
// round. The count is assigned, not added, so no reset is needed between rounds.
double Direto(bench::Banco& b, int& linhas) {
    auto t0 = std::chrono::steady_clock::now();
    Firebird::ITransaction* tra = b.Inicia();
    bench::Comando& cmd = b.Prepara(tra, kDireto);
    std::vector<bench::Linha> rows;
    b.Le(tra, cmd, rows);
    tra->commit(&b.st);
    bench::Check(b.st);
    linhas = static_cast<int>(rows.size());
    return bench::Seconds(t0);
}

} // namespace

}  // namespace bench_prescriptions

int bench_main_prescriptions(int argc, char** argv) {
    using namespace bench_prescriptions;
    // Qt chooses its platform plugin when QApplication is constructed, so this must come first. A
    // value already set is respected; otherwise the screen runs without a display.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char modelo[] = "/tmp/mvbenchrxXXXXXX";
    const std::string dir = ::mkdtemp(modelo);
    ::setenv("MV_EXE_DIR", dir.c_str(), 1);
    std::filesystem::current_path(dir);
    const std::string banco = dir + "/receitas.fdb";
    plat::db::TConnectionParams p;
    p.database = banco;
    plat::db::Connection::CreateDatabase(p, 8192, false);
    // The same branch code that Popula writes in its orders and prescriptions.
    CodEmpresaLogada = "01";
    // Declared outside the block below because the timings are printed after the screen and the
    // connections are gone.
    bench::Corrida corrida;
    int linhasC = 0, linhasD = 0;
    {
        plat::db::Connection c(p);
        bench::CriaEsquema(c);
        Popula(c);
        bench::Banco b(banco);
        // Needs the QApplication above, as any widget does. Being declared last, it is destroyed
        // first, while the connection it loaded from still exists.
        TFormReceitas tela;
        corrida = bench::Corre(
            kRodadas, [&] { return Carrega(tela, c, linhasC); }, [&] { return Direto(b, linhasD); },
            "prescriptions");
    }
    std::printf("prescriptions: %d prescriptions in the grid (%d direct rows)\n", linhasC, linhasD);
    // Leaves the temporary directory before deleting it, so the process doesn't stay in one that
    // no longer exists. The block above has already destroyed the objects that used the database.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    bench::ImprimeTempos("prescriptions", corrida);
    bench::ImprimeRazao("prescriptions", corrida);
    return 0;
}

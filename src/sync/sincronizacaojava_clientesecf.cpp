// Upload of the customers registered at the till: each goes up as a document of its own, is
// marked in a transaction of its own, and the customer download then brings the web edition's
// version of them back.
#include <memory>
#include <string>
#include <vector>

#include "core/conexao.h"
#include "dav/clientedao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/vendas.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "sync-payloads/bindings/cliente.h"
#include "sync/logsincronizacaojava.h"
#include "sync/pontoparada.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

const char* const kLegendaClienteECF = "Cliente ECF";

// The codes of a list written as "a, b, c", trimmed, empty ones left out.
std::vector<std::string> SeparaCodigos(const std::string& lista) {
    std::vector<std::string> codigos;
    std::string atual;
    // The comma added at the end closes the last code inside the loop, so no extra step is needed
    // after it. The list "12, ,34" gives "12" and "34", and an empty list gives no codes.
    for (char c : lista + ",") {
        if (c != ',') {
            atual += c;
            continue;
        }
        const std::string codigo = plat::Trim(atual);
        if (!codigo.empty()) codigos.push_back(codigo);
        atual.clear();
    }
    return codigos;
}

} // namespace

// An empty list sends the pending customers; a given list sends those codes even if they are
// already marked as synchronized. One customer's failure is logged and the loop goes on, while a
// failure to read the list or in the final download ends in the outer handler.
void TSincronizacaoJava::SincronizaClientesECF(const std::string& codigos) {
    AdicionaLinhaGrid(0, kLegendaClienteECF, "Iniciando sincronização de cliente cadastrados no ECF...");
    try {
        auto clientes = codigos.empty() ? RetornaClientesECFPendentes() : RetornaClientesECFPorCodigo(codigos);
        // Null comes back when none of the given codes was found, and the run then ends without
        // its closing lines.
        if (!clientes) return;
        std::vector<std::string> enviados;
        AtualizaProgressoReprocessamento(1, kLegendaClienteECF, clientes->Count());
        for (int i = 0; i < clientes->Count(); ++i) {
            TCliente& cliente = *clientes->Items(i);
            try {
                auto documento = Auxiliar().MontaClienteECF(&cliente);
                if (!documento) continue;
                const std::string codigo = documento->Get_codigo();
                AdicionaLinhaGrid(0, kLegendaClienteECF, "O Cliente " + codigo + " montado!");
                // Cut off last time between the upload and its mark: asked first, sent only when
                // the web edition lacks it.
                if (!(EnvioAnotado("CLIENTEECF", cliente.Codcliente) && ClienteRecebido(codigo))) {
                    // The note has to be written before the call. MarcaClienteSincronizado drops
                    // it together with setting the flag, so a note that is still there on the next
                    // run tells of an upload whose mark was not completed.
                    AnotaEnvio("CLIENTEECF", cliente.Codcliente);
                    Porta().retornaClientesECF(documento->XML());
                    PontoDeParada("enviado:CLIENTEECF");
                }
                AdicionaLinhaGrid(1, kLegendaClienteECF, "O Cliente " + codigo + " sincronizado com sucesso!");
                MarcaClienteSincronizado(cliente);
                // Reached only after the mark was committed. A single entry is enough to start the
                // customer download after the loop, which runs once for the whole batch.
                enviados.push_back(cliente.Codcliente);
                documento->ClearChildNodes();
                documento.reset();
                TLogSincronizacaoJavaBO::getInstancia().excluirLogErroECF("CLIENTEECF", cliente.Codcliente);
                AtualizaProgressoReprocessamento(1, "", 0);
            } catch (const std::exception& e) {
                const std::string motivo = LimpaMensagemErro(e.what());
                AdicionaLinhaGrid(3, kLegendaClienteECF, "Erro durante sincronização Cliente - " + motivo);
                GravaLogErroECF("CLIENTEECF", motivo, cliente.Codcliente);
            }
        }
        AdicionaLinhaGrid(0, kLegendaClienteECF, "Sincronização finalizada.");
        GravaLogTexto(std::string(132, '='));
        if (!enviados.empty()) SincronizaClientes();
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(3, kLegendaClienteECF,
                          std::string("Erro durante sincronização cliente cadastrados no ECF - ") + e.what());
        CancelaTransacao();
        GravaLogProcesso("CLIENTEECF", LimpaMensagemErro(e.what()));
    }
}

// The flag in this filter is the one MarcaClienteSincronizado sets to 1, which takes a customer
// out of the next selection. One whose upload failed keeps 0 and is picked up again.
std::unique_ptr<plat::TObjectList<TCliente>> TSincronizacaoJava::RetornaClientesECFPendentes() {
    try {
        TClienteDao dao(*conexao_);
        return dao.listar("CLIENTE.SINCRONIZADO = 0 AND CLIENTE.GRAVADOPELOECF = 1");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar clientes gravados pelo ECF para sincronização. Motivo: ") +
                              e.what());
    }
}

std::unique_ptr<plat::TObjectList<TCliente>> TSincronizacaoJava::RetornaClientesECFPorCodigo(
    const std::string& codigos) {
    try {
        TClienteDao dao(*conexao_);
        auto lista = std::make_unique<plat::TObjectList<TCliente>>();
        plat::db::Query q(*conexao_);
        // A code longer than the column matches nothing instead of failing the statement.
        q.SetSQL("SELECT CODCLIENTE FROM CLIENTE WHERE CODCLIENTE = CAST(:PCODCLIENTE AS VARCHAR(200))");
        for (const std::string& codigo : SeparaCodigos(codigos)) {
            // A code that matched nothing left the query open through the continue below, so it is
            // closed before the parameter changes.
            q.Close();
            q.ParamByName("PCODCLIENTE").AsString(codigo);
            q.Open();
            if (q.Eof()) continue;
            // The stored code is copied out before the query closes, and the customer is loaded by
            // it rather than by the code as typed in the list.
            const std::string achado = q.FieldByName("CODCLIENTE").AsString();
            q.Close();
            if (auto cliente = dao.buscar(achado)) lista->Add(std::move(cliente));
        }
        if (lista->Count() == 0) return nullptr;
        return lista;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar clientes gravados pelo ECF para sincronização. Motivo: ") +
                              e.what());
    }
}

// Setting the flag and dropping the upload note share one transaction, so neither is committed
// without the other. An error rolls both back and goes on to the per-customer handler of
// SincronizaClientesECF.
void TSincronizacaoJava::MarcaClienteSincronizado(TCliente& cliente) {
    try {
        IniciaTransacao();
        cliente.Sincronizado = 1;
        TClienteDao dao(*conexao_);
        dao.alterar(cliente);
        EsqueceEnvio("CLIENTEECF", cliente.Codcliente);
        ConfirmaTransacao();
    } catch (const std::exception& e) {
        CancelaTransacao();
        throw plat::Exception(std::string("Erro ao grava cliente como sincronizado. Motivo: ") + e.what());
    }
}

// Joins the keys in the form SeparaCodigos splits again: "A" and "B" become "A, B". No errors give
// an empty string, which SincronizaClientesECF would take as a request for the pending customers.
std::string TSincronizacaoJava::MontaListaCodigosClientes(const TColLogerrosincecfjava& erros) {
    std::string lista;
    for (int i = 0; i < erros.Count(); ++i) {
        if (i > 0) lista += ", ";
        lista += erros.Items(i)->Chave;
    }
    return lista;
}

// Sets company, connection, proxy and service itself before asking, so it does not rely on a cycle
// having prepared them. It replaces dados_.codEmpresa and conexao_ for later calls too, and leaves
// codigo as it was when the call fails.
void TSincronizacaoJava::RetornaProximoCodigoCliente(const std::string& codEmpresa, std::string& codigo) {
    try {
        dados_.codEmpresa = codEmpresa;
        conexao_ = &TConexao::getInstancia().getConexao();
        CarregaCredenciaisProxy();
        ConfiguraWebService();
        codigo = Porta().ultimoCodigoCliente();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao buscar proximo codigo cliente do Mirvano Web. Motivo: ") + e.what());
    }
}

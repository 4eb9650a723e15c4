// A cycle cut off as a power cut would (SIGKILL at chosen moments, in a child process), restarted
// and let finish, must leave the database as one uninterrupted cycle does, and must not send an
// upload twice where the web edition can be asked whether it arrived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/db/db.h"
#include "platform/os/process.h"
#include "platform/soap/remotable.h"
#include "standin/standin.h"
#include "support/testdb.h"
#include "bindings/sync/importapedidojava.h"

namespace {

namespace fs = std::filesystem;
namespace reg = standin::registros;

// The tables a cycle writes, each read whole (rows compared sorted).
const char* const kTabelas[] = {
    "CLASFISC",
    "CST",
    "CODCEST",
    "IMPOSTOPRODUTOJAVA",
    "PRODUTO",
    "PRODUTODETALHE",
    "COMPPROD",
    "CODIGOBENEFICIO",
    "PROMOCAOPRODUTO",
    "CLIENTE",
    "COMPCLIE",
    "CONDPAG",
    "VENDEND",
    "CARTCON",
    "FINANCEIRA",
    "CARTEIRADIGITAL",
    "CADUSUA",
    "CADOPER",
    "KITCAB",
    "KITITEM",
    "ECF_REGISTROD2",
    "ECF_REGISTROD3",
    "NFSAIDC",
    "REDUCOESZ",
    "ENVIOSINCJAVA",
    "LOGERROSINCJAVA",
};

// Columns that hold the moment of writing, not what was written.
bool Momento(const std::string& coluna) {
    static const std::set<std::string> nomes = {"DATASINC"};
    return nomes.count(coluna) > 0;
}

using Retrato = std::map<std::string, std::vector<std::string>>;

Retrato Fotografa(const std::string& banco) {
    plat::db::TConnectionParams p;
    p.database = banco;
    p.user = "SYSDBA";
    plat::db::Connection c;
    c.Open(p);
    Retrato r;
    for (const auto& t : kTabelas) {
        plat::db::Query q(c);
        q.SetSQL(std::string("SELECT * FROM ") + t);
        q.Open();
        std::vector<std::string> linhas;
        for (; !q.Eof(); q.Next()) {
            std::string l;
            for (int i = 0; i < q.FieldCount(); ++i) {
                if (Momento(q.Fields(i).Name())) continue;
                l += q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString();
                l += '|';
            }
            linhas.push_back(l);
        }
        std::sort(linhas.begin(), linhas.end());
        r[t] = linhas;
    }
    c.Close();
    return r;
}

std::string Diferencas(const Retrato& esperado, const Retrato& obtido) {
    std::ostringstream s;
    for (const auto& [tabela, linhas] : esperado) {
        const auto& outras = obtido.at(tabela);
        if (linhas == outras) continue;
        s << tabela << ": " << linhas.size() << " rows expected, " << outras.size() << " found\n";
        std::vector<std::string> faltam, sobram;
        std::set_difference(linhas.begin(), linhas.end(), outras.begin(), outras.end(), std::back_inserter(faltam));
        std::set_difference(outras.begin(), outras.end(), linhas.begin(), linhas.end(), std::back_inserter(sobram));
        for (std::size_t i = 0; i < std::min<std::size_t>(faltam.size(), 3); ++i)
            s << "  missing: " << faltam[i].substr(0, 200) << "\n";
        for (std::size_t i = 0; i < std::min<std::size_t>(sobram.size(), 3); ++i)
            s << "  unexpected: " << sobram[i].substr(0, 200) << "\n";
    }
    return s.str();
}

// What the till has to send, from the demo's script (one statement per ";"-ended block).
void AplicaDemo(plat::db::Connection& c) {
    std::ifstream f(MV_STANDIN_DEMO_SQL);
    std::string linha, comando;
    while (std::getline(f, linha)) {
        if (linha.rfind("--", 0) == 0) continue;
        comando += linha + "\n";
        if (!linha.empty() && linha.back() == ';') {
            comando.pop_back();
            comando.pop_back();
            c.ExecuteDirect(comando);
            comando.clear();
        }
    }
}

// One run of the web edition: the demo data set, more products pointing to the demo's tax record
// (so that the tax step and the mirror rewrite have some to go through), small pages.
struct Web {
    standin::StandIn servico;
    explicit Web() : servico(Opcoes()) {
        servico.Start();
        for (int i = 0; i < 12; ++i) {
            auto p = reg::Produto(2001 + i, "7" + std::to_string(10001 + i), "11/03/2026 10:00:00");
            p->idImpostoProduto = 1;
            servico.Modelo().Adiciona("sincronizaDadosProdutosJava_v2", *p);
        }
    }
    static standin::Options Opcoes() {
        standin::Options o;
        o.dataDir = MV_STANDIN_DATA;
        o.pageSize = 4;
        return o;
    }
    std::size_t Pedidos(const std::string& operacao) const {
        std::size_t n = 0;
        for (const auto& r : servico.Requests()) n += r.operation == operacao;
        return n;
    }
};

class ParadasTest : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() / ("sync_paradas_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(pasta_);
    }
    void TearDown() override { fs::remove_all(pasta_); }

    // A database of the demo till, released before the cycles attach to it.
    std::unique_ptr<mvtest::TestDatabase> Banco() {
        auto b = std::make_unique<mvtest::TestDatabase>();
        auto c = b->Connect();
        AplicaDemo(*c);
        c->Close();
        b->ReleaseForOtherProcesses();
        return b;
    }

    // A cycle in a child process of its own folder; `parada` names the moment it kills itself
    // at (empty: none).
    std::unique_ptr<plat::Process> Inicia(const std::string& nome, const std::string& banco, const Web& web,
                                          const std::string& parada) {
        const fs::path dir = pasta_ / nome;
        fs::create_directories(dir);
        {
            std::ofstream ini(dir / "MirvanoECF.Ini", std::ios::binary);
            ini << "[CONEXAO]\r\nCAMINHO=" << banco
                << "\r\n[LOCALCONFIG]\r\nCODEMPRESA=001\r\nPDV=1\r\n[NFC-E]\r\nUSANFCE=1\r\nCODEMPRESA=001\r\n"
                   "[IMPRESSORA]\r\nMAQUINA=001\r\n";
        }
        plat::ProcessOptions o;
        o.workingDir = dir.string();
        o.env = {{"MV_EXE_DIR", dir.string()}, {"MV_SYNC_PARADA", parada}};
        o.captureOutput = true;
        o.captureError = true;
        o.stdinFromNull = true;
        return plat::StartProcess(MV_SYNCCHECK_EXE, {"--ciclo", "--database", banco, "--empresa", "001", "--wsdl",
                                                     web.servico.WsdlUrl()},
                                  o);
    }
    static std::string Saida(plat::Process& p) { return p.Output() + p.ErrorOutput(); }

    fs::path pasta_;
};

} // namespace

TEST_F(ParadasTest, ACycleKilledAtAnyMomentAndRestartedEndsAsAnUninterruptedOne) {
    // The uninterrupted cycle, and what it confirmed.
    Retrato esperado;
    std::vector<std::string> confirmados;
    {
        auto banco = Banco();
        Web web;
        auto p = Inicia("inteiro", banco->Path(), web, "");
        p->WaitFor(-1);
        ASSERT_EQ(p->ExitCode(), 0) << Saida(*p);
        esperado = Fotografa(banco->Path());
        for (const auto& r : web.servico.Requests())
            if (r.operation == "marcaComoSincronizado") {
                const std::string c = r.Param("contexto");
                if (std::find(confirmados.begin(), confirmados.end(), c) == confirmados.end()) confirmados.push_back(c);
            }
        ASSERT_EQ(web.Pedidos("retornaClientesECF"), 1u);
        ASSERT_EQ(web.Pedidos("retornaNFCeGerada"), 1u);
        ASSERT_EQ(web.Pedidos("retornaReducoesZ"), 1u);
    }
    ASSERT_GE(esperado.at("PRODUTO").size(), 15u);
    for (const char* c : {"PRODUTO", "IMPOSTOPRODUTO", "CLIENTE"})
        ASSERT_NE(std::find(confirmados.begin(), confirmados.end(), c), confirmados.end()) << c;

    struct Parada {
        std::string momento;
        std::size_t clientes = 1, notas = 1, reducoes = 1;  // uploads the web edition gets in all
        std::unique_ptr<mvtest::TestDatabase> banco{};
        std::unique_ptr<Web> web{};
    };
    std::vector<Parada> paradas;
    // Right after the confirmation of the first page of a single-page step, of a product page in
    // the middle of the paging and of the page's grade relations, of the tax step and of the
    // customers (the step the customer upload runs again); every confirmed context with
    // MV_TESTE_PARADAS_TODAS=1 (each run starts the database engine anew: seconds apiece).
    const char* todas = std::getenv("MV_TESTE_PARADAS_TODAS");
    if (todas && std::string(todas) == "1") {
        for (const auto& c : confirmados) paradas.push_back({"confirmado:" + c});
    } else {
        for (const char* c : {"CLASSIFICACAOFISCAL", "GRADE", "IMPOSTOPRODUTO", "CLIENTE"})
            paradas.push_back({std::string("confirmado:") + c});
    }
    paradas.push_back({"confirmado:PRODUTO#3"});
    paradas.push_back({"espelho#5"});
    paradas.push_back({"enviado:CLIENTEECF"});
    // No operation tells whether an NFC-e arrived: it goes up again.
    paradas.push_back({"enviado:NFCE", 1, 2, 1});
    paradas.push_back({"enviado:REDUCAOZ"});

    // The runs are independent (a database and a web edition each): a few at a time, the cut
    // cycle and then its restart.
    const std::size_t juntas = 5;
    for (std::size_t inicio = 0; inicio < paradas.size(); inicio += juntas) {
        const std::size_t fim = std::min(paradas.size(), inicio + juntas);
        for (int fase = 0; fase < 2; ++fase) {
            std::vector<std::unique_ptr<plat::Process>> filhos;
            for (std::size_t k = inicio; k < fim; ++k) {
                Parada& p = paradas[k];
                if (fase == 0) {
                    p.banco = Banco();
                    p.web = std::make_unique<Web>();
                }
                filhos.push_back(Inicia(std::to_string(k), p.banco->Path(), *p.web, fase == 0 ? p.momento : ""));
            }
            for (std::size_t k = inicio; k < fim; ++k) {
                auto& f = *filhos[k - inicio];
                f.WaitFor(-1);
                if (fase == 0) {
                    ASSERT_EQ(f.ExitCode(), 128 + 9) << paradas[k].momento << ": not reached\n" << Saida(f);
                } else {
                    ASSERT_EQ(f.ExitCode(), 0) << paradas[k].momento << "\n" << Saida(f);
                }
            }
        }
        for (std::size_t k = inicio; k < fim; ++k) {
            Parada& p = paradas[k];
            SCOPED_TRACE(p.momento);
            EXPECT_EQ(Diferencas(esperado, Fotografa(p.banco->Path())), "");
            EXPECT_EQ(p.web->Pedidos("retornaClientesECF"), p.clientes);
            EXPECT_EQ(p.web->Pedidos("retornaNFCeGerada"), p.notas);
            EXPECT_EQ(p.web->Pedidos("retornaReducoesZ"), p.reducoes);
            p.web.reset();
            p.banco.reset();
        }
    }
}

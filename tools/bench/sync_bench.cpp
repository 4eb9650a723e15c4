// A whole synchronisation cycle against the stand-in web edition on loopback: 20,000 products
// (one in ten with three grade entries) and 5,000 customers in pages of 500, stored in an
// embedded database without a window and without the line pause; against the same records' rows
// (PRODUTO, PRODUTODETALHE, COMPPROD, PRODGRADE, CLIENTE, COMPCLIE) written into a fresh copy of
// the database by prepared UPDATE OR INSERT statements, one transaction per 500 records. Each
// round of each side on a fresh database, the two sides taking turns to go first; the figure is the
// median of the rounds' own ratios (bench::Corre).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/conexao.h"
#include "direto.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "records/sessao.h"
#include "standin/standin.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"
#include "curto.h"

namespace fs = std::filesystem;

namespace {

const int kProdutos = bench::Medida(20000, 1000);
const int kClientes = bench::Medida(5000, 600);
constexpr int kLote = 500;
const int kRodadas = bench::Rodadas(5);
const char* const kVersao = "10/03/2026 10:00:00";

std::string Codigo(int i) {
    std::string s = std::to_string(i);
    return std::string(6 - s.size(), '0') + s;
}

class SemJanela : public ISincronizacaoJanela {
public:
    void AdicionaLinha(std::unique_ptr<TStatus>, const std::string&, const std::string&, const std::string&) override {}
};

void Prepara(plat::db::Connection& c) {
    bench::CriaEsquema(c);
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA) "
                    "VALUES ('001', 'Matriz', 'Loja', '12345678000199', 'SP', '1')");
    c.ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('00001', 'SAO PAULO', 'SP', "
                    "'3550308')");
}

double Ciclo(const std::string& path, standin::StandIn& servico) {
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection c(params);
    TConexao::getInstancia().setConexao(&c);
    TDadosSincronizacao dados;
    dados.codEmpresa = "001";
    dados.enderecoServico = servico.WsdlUrl();
    dados.namespaceServico = standin::kNamespacePadrao;
    dados.pausaLinhaMs = 0;
    SemJanela janela;
    const auto inicio = std::chrono::steady_clock::now();
    TSincronizacaoJava::getInstancia().Sincronizar(c, &janela, nullptr, nullptr, dados);
    const double s = bench::Seconds(inicio);
    plat::db::Query q(c);
    q.SetSQL("SELECT (SELECT COUNT(*) FROM PRODUTO) + (SELECT COUNT(*) FROM CLIENTE) FROM RDB$DATABASE");
    q.Open();
    const int gravados = q.Fields(0).AsInteger();
    q.Close();
    if (gravados != kProdutos + kClientes) {
        std::fprintf(stderr, "sync: only %d of %d records stored\n", gravados, kProdutos + kClientes);
        std::exit(1);
    }
    TParametrosBO::ResetInstance();
    TSessao::ResetInstance();
    TConexao::getInstancia().setConexao(nullptr);
    return s;
}

// The same rows by statements prepared once; counts the statements executed.
double Direto(const std::string& path, long& comandos) {
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection c(params);
    const TDateTime versao = plat::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0);
    plat::db::Query produto(c), detalhe(c), comp(c), grade(c), prodgrade(c), cliente(c), compclie(c);
    produto.SetSQL("UPDATE OR INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, TIPOPROD, CODTRIBUT00, BASEICMSREG00, "
                   "ALIQICMSREG00, ALIQICMSPDV, UNIDADEENT, UNIDADESAIDA, PRECO, SUBSTRIB, PRODBLOQUEADO, GRADE, "
                   "IDPRODUTOJAVA, TIPOSINC, ATIVO, VERSION) VALUES (:C, :D, :R, 'R', '000', 100, 18, 18, 'UN', 'UN', "
                   "10, 'N', 'N', :G, :I, '1', 'S', :V) MATCHING (CODPROD)");
    detalhe.SetSQL("UPDATE OR INSERT INTO PRODUTODETALHE (CODPROD, PIS_CST, COFINS_CST, CODCSOSN, ESPELHOMERCSERV) "
                   "VALUES (:C, '01', '01', '0102', :E) MATCHING (CODPROD)");
    comp.SetSQL("UPDATE OR INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE) VALUES (:C, '001', :G) "
                "MATCHING (CODPROD, CODEMPRESA, CODGRADE)");
    grade.SetSQL("UPDATE OR INSERT INTO GRADE (CODGRADE, DESCRICAO, COD_GRADE_JAVA, VERSION) VALUES (:G, :D, :J, :V) "
                 "MATCHING (CODGRADE)");
    prodgrade.SetSQL("UPDATE OR INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA, PRECOGRADE, ATIVA) VALUES (:C, :G, "
                     ":B, 11, 'S') MATCHING (CODPROD, CODGRADE)");
    cliente.SetSQL("UPDATE OR INSERT INTO CLIENTE (CODCLIENTE, CGCCPF, PESSOA_FJ, IDCLIENTEJAVA, NOME, ENDERECO, BAIRRO, "
                   "CODCIDADE, ESTADO, CEP, ATIVO, VERSION) VALUES (:C, :F, 'F', :I, :N, 'RUA DAS FLORES, 10', "
                   "'CENTRO', '00001', 'SP', '01001000', 'S', :V) MATCHING (CODCLIENTE)");
    compclie.SetSQL("UPDATE OR INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES (:C, 'Rua das Flores', "
                    "'10') MATCHING (CODCLIENTE)");
    comandos = 0;
    auto exec = [&comandos](plat::db::Query& q) {
        q.ExecSQL();
        ++comandos;
    };
    const auto inicio = std::chrono::steady_clock::now();
    int gradeSeq = 0;
    for (int i = 1; i <= kProdutos; ++i) {
        if ((i - 1) % kLote == 0) c.StartTransaction(1);
        const std::string cod = Codigo(i);
        const bool usaGrade = i % 10 == 0;
        produto.ParamByName("C").AsString(cod);
        produto.ParamByName("D").AsString("ITEM " + cod);
        produto.ParamByName("R").AsString("REF" + cod);
        produto.ParamByName("G").AsInteger(usaGrade ? 1 : 0);
        produto.ParamByName("I").AsInteger(i);
        produto.ParamByName("V").AsDateTime(versao);
        exec(produto);
        detalhe.ParamByName("C").AsString(cod);
        detalhe.ParamByName("E").AsString("0123456789ABCDEF0123456789ABCDEF");
        exec(detalhe);
        if (!usaGrade) {
            comp.ParamByName("C").AsString(cod);
            comp.ParamByName("G").AsString("0000");
            exec(comp);
        } else {
            for (int n = 1; n <= 3; ++n) {
                const std::string g = Codigo(++gradeSeq).substr(2);
                grade.ParamByName("G").AsString(g);
                grade.ParamByName("D").AsString("Tam " + std::to_string(n));
                grade.ParamByName("J").AsString(std::to_string(i * 10 + n));
                grade.ParamByName("V").AsDateTime(versao);
                exec(grade);
                comp.ParamByName("C").AsString(cod);
                comp.ParamByName("G").AsString(g);
                exec(comp);
                prodgrade.ParamByName("C").AsString(cod);
                prodgrade.ParamByName("G").AsString(g);
                prodgrade.ParamByName("B").AsString(cod + "-" + std::to_string(n));
                exec(prodgrade);
            }
        }
        if (i % kLote == 0 || i == kProdutos) c.Commit(1);
    }
    for (int i = 1; i <= kClientes; ++i) {
        if ((i - 1) % kLote == 0) c.StartTransaction(1);
        const std::string cod = Codigo(i);
        compclie.ParamByName("C").AsString(cod);
        exec(compclie);
        cliente.ParamByName("C").AsString(cod);
        cliente.ParamByName("F").AsString("123.456.789-" + cod.substr(4));
        cliente.ParamByName("I").AsInteger(i);
        cliente.ParamByName("N").AsString("CLIENTE " + cod);
        cliente.ParamByName("V").AsDateTime(versao);
        exec(cliente);
        if (i % kLote == 0 || i == kClientes) c.Commit(1);
    }
    return bench::Seconds(inicio);
}

// A fresh database with the schema and the branch's rows.
void Cria(const std::string& path) {
    fs::remove(path);
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    plat::db::Connection c(params);
    Prepara(c);
}

} // namespace

int main() {
    const std::string base = (fs::temp_directory_path() / ("mvbench-sync-" + std::to_string(::getpid()))).string();
    const std::string nosso = base + "-ciclo.fdb", direto = base + "-direto.fdb";
    int rc = 0;
    try {
        standin::Options opcoes;
        opcoes.pageSize = kLote;
        standin::StandIn servico(opcoes);
        for (int i = 1; i <= kProdutos; ++i)
            servico.Modelo().Adiciona("sincronizaDadosProdutosJava_v2",
                                      *standin::registros::Produto(i, Codigo(i), kVersao, i % 10 == 0 ? 3 : 0));
        for (int i = 1; i <= kClientes; ++i)
            servico.Modelo().Adiciona("sincronizaDadosClientesJava_v2",
                                      *standin::registros::Cliente(i, Codigo(i), kVersao));
        servico.Start();

        // Each round of each way into a database made afresh (untimed).
        long comandos = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                Cria(nosso);
                return Ciclo(nosso, servico);
            },
            [&] {
                Cria(direto);
                comandos = 0;
                return Direto(direto, comandos);
            },
            "sync-download");
        servico.Stop();
        const int registros = kProdutos + kClientes;
        const double ciclo = corrida.nossa.Mediana(), cru = corrida.direta.Mediana();
        std::printf("sync-download: cycle %.0f records/s (%.2f s), direct %.0f records/s (%.2f s)\n", registros / ciclo,
                    ciclo, registros / cru, cru);
        std::printf("sync-download: direct statements per record %.2f (%d products, %d customers, pages of %d)\n",
                    static_cast<double>(comandos) / registros, kProdutos, kClientes, kLote);
        bench::ImprimeTempos("sync-download", corrida);
        bench::ImprimeRazao("sync-download", corrida, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sync: %s\n", e.what());
        rc = 1;
    }
    fs::remove(nosso);
    fs::remove(direto);
    return rc;
}

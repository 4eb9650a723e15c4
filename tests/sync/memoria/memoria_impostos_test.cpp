// The products of a tax record cost the tax page the same memory however many they are: their
// mirrors and benefit codes are read and written one product at a time. Every allocation of this
// thread (the C++ heap) is counted by the operators replaced below; the stand-in's threads are left
// out.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include <unistd.h>

#include "core/conexao.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "records/sessao.h"
#include "standin/standin.h"
#include "support/testdb.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

thread_local std::int64_t tlAtual = 0;
thread_local std::int64_t tlPico = 0;

void* Aloca(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    tlAtual += static_cast<std::int64_t>(malloc_usable_size(p));
    if (tlAtual > tlPico) tlPico = tlAtual;
    return p;
}
void Libera(void* p) noexcept {
    if (!p) return;
    tlAtual -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) { return Aloca(n); }
void* operator new[](std::size_t n) { return Aloca(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Aloca(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { Libera(p); }
void operator delete[](void* p) noexcept { Libera(p); }
void operator delete(void* p, std::size_t) noexcept { Libera(p); }
void operator delete[](void* p, std::size_t) noexcept { Libera(p); }

namespace {

namespace reg = standin::registros;

class LinhasMemoria : public ISincronizacaoJanela {
public:
    void AdicionaLinha(std::unique_ptr<TStatus>, const std::string&, const std::string&,
                       const std::string&) override {}
};

std::string ValorMemoria(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
}

// The most this thread held above its start during a cycle whose one tax record covers `produtos`
// products (each with its detail row and a benefit code to write).
std::int64_t PicoDoCiclo(int produtos) {
    const auto pasta = std::filesystem::temp_directory_path() /
                       ("sync_memoria_" + std::to_string(::getpid()) + "_" + std::to_string(produtos));
    std::filesystem::create_directories(pasta);
    setenv("MV_EXE_DIR", pasta.c_str(), 1);
    std::int64_t pico = 0;
    {
        mvtest::TestDatabase banco;
        auto conexao = banco.Connect();
        TConexao::getInstancia().setConexao(conexao.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        conexao->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA) "
                               "VALUES ('001', 'Matriz', 'Loja', '12.345.678/0001-99', 'SP', '42')");
        conexao->ExecuteDirect("INSERT INTO CODIGOBENEFICIO_CONFIG (UF, CODIGOTRIBUTARIO, TIPOCODTRIBUTARIO, "
                               "HABILITADO, OBRIGATORIO) VALUES ('SP', '00', 0, 1, 0)");
        conexao->ExecuteDirect(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE C VARCHAR(6); BEGIN WHILE (I < " +
            std::to_string(produtos) +
            ") DO BEGIN C = LPAD(I, 6, '0'); "
            "INSERT INTO PRODUTO (CODPROD, DESCRICAO, IDPRODUTOJAVA, UNIDADESAIDA, PRECO, IDIMPOSTOPRODUTOJAVA) "
            "VALUES (:C, 'PRODUTO DE TESTE ' || :C, 100000 + :I, 'UN', 9.9, 5); "
            "INSERT INTO PRODUTODETALHE (CODPROD) VALUES (:C); I = I + 1; END END");
        standin::StandIn servico;
        servico.Start();
        auto imposto = reg::Imposto(5, "10/03/2026 10:00:00");
        imposto->codigoBeneficio = "SP000001";
        servico.Modelo().Adiciona("sincronizaDadosImpostoProdutoJava", *imposto);
        TDadosSincronizacao dados;
        dados.codEmpresa = "001";
        dados.enderecoServico = servico.WsdlUrl();
        dados.namespaceServico = standin::kNamespacePadrao;
        dados.pausaLinhaMs = 0;
        LinhasMemoria janela;

        const std::int64_t base = tlAtual;
        tlPico = tlAtual;
        TSincronizacaoJava::getInstancia().Sincronizar(*conexao, &janela, nullptr, nullptr, dados);
        pico = tlPico - base;

        EXPECT_EQ(ValorMemoria(*conexao, "SELECT COUNT(*) FROM PRODUTODETALHE WHERE CHAR_LENGTH(ESPELHOMERCSERV) = 32"),
                  std::to_string(produtos));
        EXPECT_EQ(ValorMemoria(*conexao, "SELECT COUNT(*) FROM CODIGOBENEFICIO WHERE CODIGOBENEFICIO = 'SP000001'"),
                  std::to_string(produtos));
        // A cycle that wrote thousands of rows measures the indexes of the tables it wrote again: they
        // were made on empty tables and would keep an empty table's selectivity.
        const std::string estatisticas =
            ValorMemoria(*conexao, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'PRODUTO' "
                                   "AND COALESCE(RDB$STATISTICS, 0) = 0");
        if (produtos >= TSincronizacaoJava::kRegistrosParaEstatisticas) {
            EXPECT_EQ(estatisticas, "0");
        } else {
            EXPECT_NE(estatisticas, "0");
        }
        servico.Stop();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao->Close();
    }
    unsetenv("MV_EXE_DIR");
    std::filesystem::remove_all(pasta);
    return pico;
}

} // namespace

TEST(MemoriaImpostos, TheTaxPagesPeakDoesNotFollowTheProductsOfItsRecords) {
    const std::int64_t poucos = PicoDoCiclo(500);
    const std::int64_t muitos = PicoDoCiclo(4000);
    // Whole products held at once cost some 5 KB apiece here; the rows read one at a time, nothing.
    EXPECT_LT(muitos - poucos, 256 * 1024) << "500 products: " << poucos << " bytes, 4000: " << muitos << " bytes";
}

// The web-edition product store against Firebird's interface used directly, on one embedded
// database with the full schema: 10,000 web products, 30 % of them with two grades, through
// TDmFireBird::GravaProduto in one transaction, against direct prepared UPDATE OR INSERT
// statements of the same PRODUTO, PRODUTODETALHE, COMPPROD, GRADE and PRODGRADE rows in one
// transaction. Both sides run after a first store, so both find every row. Prints
// "web-products ratio X.XX": our time over the direct time.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "direto.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-model/paramsecf.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"
#include "bindings/sync/importapedidojava.h"
#include "curto.h"

namespace bench_web_products {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::CriaEsquema;
using bench::Seconds;

// Both sizes are multiples of ten. The check after the first store counts on it: kProdutos * 3 /
// 10 * 2 gives the exact number of grade rows only when the products form whole groups of ten.
const int kProdutos = bench::Medida(10000, 500);
const int kRodadas = bench::Rodadas(7);

// Answers the two questions the store may ask of the register: no electronic document, and company
// "01", the same as in the parameter rows and in TParamsEcf.
class Controle : public TControlePDV {
public:
    bool usaDocumentoEletronico() override { return false; }
    std::string getCodEmpresa() override { return "01"; }
};

// Three in each ten consecutive numbers: 1, 2 and 10 in the first ten, then 11, 12 and 20. Produto
// and Direto::Rodada both use it, and they must agree, or the direct side would write the wrong
// number of grade rows for a product.
bool ComGrades(int i) { return i % 10 < 3; }

// Builds product number i, counted from 1. Codes must sort in the order of i, because the direct
// side reads the rows back by CODPROD and works out from the position alone whether a product has
// grades.
std::unique_ptr<dadosProdutoJavaSincronizacaoECF> Produto(int i) {
    auto p = std::make_unique<dadosProdutoJavaSincronizacaoECF>();
    p->codigo = "01" + bench::Codigo(i);
    p->descricao = "Produto da web numero " + std::to_string(i);
    p->referencia = "REF" + std::to_string(i);
    p->referenciaFabricante = "FAB" + std::to_string(i);
    // Matches the only row put in CST by the main function, as idClassificacaoFiscal 1 below
    // matches the IDCLASFISCJAVA of the only CLASFISC row.
    p->cst = "000";
    p->situacaoTrib = "T";
    p->baseICMS = 100;
    p->aliqICMS = 18;
    p->unCompra = "CX";
    p->unVenda = "UN";
    p->vlrUnit = 10 + i % 97;
    p->bloqueado = "N";
    p->ativo = "S";
    p->fracionado = "N";
    p->controlaSerie = "N";
    // The same instant as Direto::versao, so both sides write the same version; change them
    // together.
    p->version = "2026-03-04 10:11:12.345";
    p->idItem = i;
    p->idClassificacaoFiscal = 1;
    p->cstPis = "049";
    p->cstCofins = "049";
    p->aliquotaPis = 1.65;
    p->aliquotaCofins = 7.6;
    p->CSOSN = "102";
    p->usaGrade = ComGrades(i);
    // Without grades the array pointer stays null, and usaGrade is false to say so.
    if (p->usaGrade) {
        p->arrayDadosRelacionamentoGrade = std::make_unique<arrayDadosRelacionamentoGradeImportacaoECF>();
        for (int g = 0; g < 2; ++g) {
            auto r = std::make_unique<dadosRelacionamentoGradeProdutoImportacaoECF>();
            // Two ids per product with no overlap: product 1 gets 100002 and 100003, product 2
            // would start at 100004. The references use the same i * 2 + g, so they differ between
            // grades as well.
            r->idRelacionamentoGrade = 100000LL + i * 2 + g;
            r->descricao = g ? "AZUL" : "VERDE";
            r->descricaoCompleta = r->descricao + " " + std::to_string(i);
            r->referencia = "789" + std::to_string(i * 2 + g);
            r->preco = 12.5;
            r->ativo = true;
            r->version = plat::EncodeDate(2026, 3, 4);
            p->arrayDadosRelacionamentoGrade->relacionamentoGrade.push_back(std::move(r));
        }
    }
    return p;
}

// Stores all products in one transaction and includes the commit in the time, as the direct side
// does. A refused product throws before the commit, so a partial store can't pass for a fast one.
double Nossa(TDmFireBird& dm, const std::vector<std::unique_ptr<dadosProdutoJavaSincronizacaoECF>>& produtos) {
    auto t0 = std::chrono::steady_clock::now();
    dm.IniciaTransacao(1);
    for (const auto& p : produtos)
        if (!dm.GravaProduto(*p)) throw std::runtime_error("GravaProduto failed: " + p->codigo);
    dm.ConfirmaTransacao(1);
    return Seconds(t0);
}

// The rows as the store wrote them, for the direct side to write again.
struct Linhas {
    std::vector<std::vector<std::string>> produto, detalhe, compprod, grade, prodgrade;
};

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Prepared once in the main function, which also fills versao; all must be set before the
    // first Rodada.
    Comando *produto{}, *detalhe{}, *compprod{}, *grade{}, *prodgrade{};
    ISC_TIMESTAMP versao{};

    // Texts are bound by position. The rows hold no VERSION, so versao is passed beside them for
    // the statements that end with that column. There is no output buffer, since these statements
    // return no row.
    void Executa(ITransaction* tra, Comando& c, const std::vector<std::string>& textos) {
        Liga(c, textos, &versao);
        c.stmt->execute(&st, tra, c.in, c.inBuf.data(), nullptr, nullptr);
        Check(st);
    }

    // Writes the saved rows product by product. A plain product takes 3 statements (PRODUTO,
    // PRODUTODETALHE, one COMPPROD) and one with grades takes 8, so 10000 products make 7000 * 3 +
    // 3000 * 8 = 45000 executions in one transaction.
    double Rodada(const Linhas& l) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        std::size_t g = 0, c = 0;
        for (std::size_t i = 0; i < l.produto.size(); ++i) {
            Executa(tra, *produto, l.produto[i]);
            Executa(tra, *detalhe, l.detalhe[i]);
            // Products are numbered from 1 and the vectors from 0, hence the + 1: row 0 is product
            // 1, which has grades.
            const int grades = ComGrades(static_cast<int>(i) + 1) ? 2 : 0;
            // The counters c and g keep running from one product to the next, so the rows must
            // come in product order, as the queries in the main function sort them.
            for (int k = 0; k < (grades ? grades : 1); ++k) Executa(tra, *compprod, l.compprod[c++]);
            for (int k = 0; k < grades; ++k, ++g) {
                Executa(tra, *grade, l.grade[g]);
                Executa(tra, *prodgrade, l.prodgrade[g]);
            }
        }
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

// Reads a query into texts, one per column in the order of the select list, which must be the
// order of the "?" marks in the statement that writes them again.
std::vector<std::vector<std::string>> Le(plat::db::Connection& c, const std::string& sql) {
    std::vector<std::vector<std::string>> r;
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        std::vector<std::string> linha;
        for (int k = 0; k < q.FieldCount(); ++k) {
            plat::db::Field& f = q.Fields(k);
            // A null still takes its place as an empty text; skipping it would move the later
            // columns to the wrong parameters. From here on null and empty look the same.
            if (f.IsNull()) {
                linha.emplace_back();
                continue;
            }
            // Numbers travel as C-locale texts; the direct binder reads them with stod/stoi.
            char b[64];
            if (f.SqlType() == SQL_DOUBLE || f.SqlType() == SQL_FLOAT) {
                // Six decimals with a point, so 1.65 travels as "1.650000".
                std::snprintf(b, sizeof b, "%.6f", f.AsFloat());
                linha.emplace_back(b);
            } else {
                linha.push_back(f.AsString());
            }
        }
        r.push_back(std::move(linha));
    }
    return r;
}

} // namespace

}  // namespace bench_web_products

int bench_main_web_products(int, char**) {
    using namespace bench_web_products;
    // A folder of its own, not just a file: MV_EXE_DIR also points to it, so removing the folder
    // at the end takes the database and whatever else was put there.
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-webprod-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string path = (pasta / "pdv.fdb").string();
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        {
            // This connection only prepares the schema and the fixed rows. Its block ends before
            // the store's data module is created.
            plat::db::Connection c(params);
            CriaEsquema(c);
            c.ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                            "VALUES ('01', 5, 'N', 'N', 'N')");
            c.ExecuteDirect("INSERT INTO PARAWEB (EMPRESARECEBER) VALUES ('')");
            c.ExecuteDirect("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('')");
            c.ExecuteDirect("INSERT INTO PARAREC (FINANCCLIENTETODASFILIAIS) VALUES ('N')");
            c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC) VALUES ('01', 'LOJA', '11222333000181')");
            c.ExecuteDirect("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM, IDCLASFISCJAVA) VALUES ('0001', '22021000', 1)");
            c.ExecuteDirect("INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('000', '1')");
        }
        // The global holder takes ownership, and parametros is a reference to that same object. It
        // stays valid until DefineParamsEcf is called again at the end.
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        TParamsEcf& parametros = *ParamsEcf();
        parametros.CaminhoBanco = path;
        parametros.CodEmpresa = "01";
        parametros.Pdv = "0001";
        parametros.TruncaArred = "A";
        DefineControlePDV(std::make_unique<Controle>());
        auto dm = std::make_unique<TDmFireBird>(parametros);

        std::vector<std::unique_ptr<dadosProdutoJavaSincronizacaoECF>> produtos;
        // Built once, outside the timed part, and reused in each round, so making the products
        // doesn't weigh on the ratio.
        for (int i = 1; i <= kProdutos; ++i) produtos.push_back(Produto(i));
        // This store stays out of the race. It creates the rows that the direct side copies, and
        // leaves both sides updating rows that already exist.
        const double primeira = Nossa(*dm, produtos);  // inserts every row
        std::printf("first store (inserts): %.3f s\n", primeira);

        Linhas l;
        plat::db::Connection& c = *dm->CnMirvano;
        // The 26 columns stand in the order of the first 26 parameters of the PRODUTO statement
        // below; its 27th is VERSION. A column added to one list must be added to the other at the
        // same place.
        l.produto = Le(c, "SELECT CODPROD, REFERENCIA, DESCRICAO, TIPOPROD, CODTRIBUT00, BASEICMSREG00, ALIQICMSREG00, "
                          "ALIQICMSPDV, SUBSTRIB, ALIQISS, UNIDADEENT, UNIDADESAIDA, FATORCONVERSAO, MULTDIVIDE, PRECO, "
                          "CONTROLESERIE, PRODBLOQUEADO, GRADE, IDPRODUTOJAVA, CODCLASFIS, TIPOSINC, ATIVO, "
                          "REFFABRICANTE, FRACIONADO, CODCEST, IAT FROM PRODUTO ORDER BY CODPROD");
        l.detalhe = Le(c, "SELECT CODPROD, PIS_CST, ALIQPIS, COFINS_CST, ALIQCOFINS, CODCSOSN, ESPELHOMERCSERV FROM "
                          "PRODUTODETALHE ORDER BY CODPROD");
        // The left join keeps the rows whose grade code has no GRADE row, which an inner join
        // would drop. Sorting by product and then by COD_GRADE_JAVA gives the same order as the
        // two queries below.
        l.compprod = Le(c, "SELECT C.CODEMPRESA, C.CODPROD, C.CODGRADE FROM COMPPROD C LEFT JOIN GRADE G ON "
                           "G.CODGRADE = C.CODGRADE ORDER BY C.CODPROD, G.COD_GRADE_JAVA");
        l.grade = Le(c, "SELECT G.CODGRADE, G.DESCRICAO, G.CODGRUPO, G.CODSUBGRUPO, G.DESCGRADECOMPLETA, "
                        "G.COD_GRADE_JAVA FROM PRODGRADE P JOIN GRADE G ON G.CODGRADE = P.CODGRADE "
                        "ORDER BY P.CODPROD, G.COD_GRADE_JAVA");
        l.prodgrade = Le(c, "SELECT P.CODPROD, P.CODGRADE, P.CODBARRA, P.PRECOGRADE, P.CODGRADEBAIXAR, P.ATIVA FROM "
                            "PRODGRADE P JOIN GRADE G ON G.CODGRADE = P.CODGRADE ORDER BY P.CODPROD, G.COD_GRADE_JAVA");
        // Rodada indexes detalhe, grade and prodgrade without checking their sizes, so the counts
        // are checked here. For 10000 products it expects 10000 * 3 / 10 * 2 = 6000 grade rows.
        if (static_cast<int>(l.produto.size()) != kProdutos || l.detalhe.size() != l.produto.size() ||
            l.grade.size() != l.prodgrade.size() || l.grade.size() != static_cast<std::size_t>(kProdutos * 3 / 10 * 2))
            throw std::runtime_error("rows missing after the first store");

        Direto direto(path);
        {
            // Preparing happens before the race and in a transaction of its own; the statements
            // remain usable after its commit.
            ITransaction* tra = direto.Inicia();
            // UPDATE OR INSERT updates the row that matches the MATCHING columns and inserts one
            // when none does. After the first store the rows exist, so the rounds measure updates.
            direto.produto = &direto.Prepara(
                tra, "UPDATE OR INSERT INTO PRODUTO (CODPROD, REFERENCIA, DESCRICAO, TIPOPROD, CODTRIBUT00, "
                     "BASEICMSREG00, ALIQICMSREG00, ALIQICMSPDV, SUBSTRIB, ALIQISS, UNIDADEENT, UNIDADESAIDA, "
                     "FATORCONVERSAO, MULTDIVIDE, PRECO, CONTROLESERIE, PRODBLOQUEADO, GRADE, IDPRODUTOJAVA, "
                     "CODCLASFIS, TIPOSINC, ATIVO, REFFABRICANTE, FRACIONADO, CODCEST, IAT, VERSION) VALUES (?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (CODPROD)");
            direto.detalhe = &direto.Prepara(
                tra, "UPDATE OR INSERT INTO PRODUTODETALHE (CODPROD, PIS_CST, ALIQPIS, COFINS_CST, ALIQCOFINS, "
                     "CODCSOSN, ESPELHOMERCSERV) VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (CODPROD)");
            // MATCHING names all three written columns, so an existing row is rewritten with the
            // values it already has.
            direto.compprod = &direto.Prepara(tra, "UPDATE OR INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) "
                                                   "VALUES (?, ?, ?) MATCHING (CODEMPRESA, CODPROD, CODGRADE)");
            direto.grade = &direto.Prepara(
                tra, "UPDATE OR INSERT INTO GRADE (CODGRADE, DESCRICAO, CODGRUPO, CODSUBGRUPO, DESCGRADECOMPLETA, "
                     "COD_GRADE_JAVA, VERSION) VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (CODGRADE)");
            direto.prodgrade = &direto.Prepara(
                tra, "UPDATE OR INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA, PRECOGRADE, CODGRADEBAIXAR, ATIVA) "
                     "VALUES (?, ?, ?, ?, ?, ?) MATCHING (CODPROD, CODGRADE)");
            tra->commit(&direto.st);
            Check(direto.st);
        }
        // 2026-03-04 10:11:12.345 as the engine keeps it.
        direto.versao.timestamp_date = 61103;
        // The time is in ten-thousandths of a second: 10:11:12 is 36672 seconds, and .345 adds
        // 3450, giving 366723450.
        direto.versao.timestamp_time = (10 * 3600 + 11 * 60 + 12) * 10000 + 3450;

        const bench::Corrida corrida = bench::Corre(
            kRodadas, [&] { return Nossa(*dm, produtos); }, [&] { return direto.Rodada(l); }, "web-products");
        // Products divided by the median seconds of a round, so higher is better here, while in
        // the ratio lower is better for the store.
        std::printf("web-products: %.0f products/s, direct %.0f products/s (%d products, GravaProduto)\n",
                    kProdutos / corrida.nossa.Mediana(), kProdutos / corrida.direta.Mediana(), kProdutos);
        bench::ImprimeTempos("web-products", corrida);
        bench::ImprimeRazao("web-products", corrida);
        // The data module was built from parametros, so it goes first, before the register and the
        // parameters are released.
        dm.reset();
        DefineControlePDV(nullptr);
        DefineParamsEcf(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_web-products: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return rc;
}

// Recording an exchange: 200 items, half with a serial number and half with a batch, saved by the
// exchange screen's save (header, items, complements, stock procedure calls, serials, batches and
// their movements, audit rows, one transaction); against the same rows and procedure calls written
// through Firebird's interface directly, each statement prepared once, in one transaction.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>

#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "direto.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "backoffice/exchanges/ui/frames.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "records/cadusua.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "curto.h"

namespace bench_trocagravar {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Seconds;

// Lines run from 1 to kItens: the 100 odd ones carry a serial number, the 100 even ones a batch.
// Preenche, PreencheTela and Rodada all rely on this same split.
constexpr int kItens = 200;
const int kRodadas = bench::Rodadas(15);

// Has to give the code that Preenche stores with LPAD(I, 6, '0'), '000007' for 7, or the lines
// would name products that do not exist.
std::string Prod(int i) { return bench::Codigo(i); }
std::string Serie(int rodada, int i) { return "S" + std::to_string(rodada) + "-" + std::to_string(i); }
std::string Lote(int i) { return "L" + std::to_string(i); }

// Loads the rows both sides depend on. The direct side writes serials, batches and audit rows
// unconditionally, so the flags set to 'S' here belong to the comparison: with the screen doing
// less, the two sides would no longer do equal work.
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA')");
    c.ExecuteDirect("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO) VALUES ('DEMO', 'DEMO', 'S')");
    c.ExecuteDirect("INSERT INTO PARACAD (USARLOG) VALUES ('S')");
    c.ExecuteDirect("INSERT INTO PARAFAT (CONTROLESERIE, CONTROLELOTE, PRECOPORFILIAL) VALUES ('S', 'S', 'N')");
    c.ExecuteDirect("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000123', 'MARIA', 'S')");
    c.ExecuteDirect("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST,"
                    " COMISSAO) VALUES ('700', 'TROCA ID', 'A', 'S', 'N', 'N', 'S', 'S', 'N')");
    c.ExecuteDirect("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST,"
                    " COMISSAO) VALUES ('701', 'TROCA NID', 'A', 'N', 'N', 'N', 'S', 'S', 'N')");
    // Refers to operations 700 and 701 inserted above, and to branch '01', the one the session is
    // logged into.
    c.ExecuteDirect("INSERT INTO PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS,"
                    " QTDEPADRAODIASCONSULTA, CONSIDERAACRESCIMO, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE,"
                    " GERACREDITOFINALTROCA, EMITECOMPROVANTEDETROCA) VALUES ('01', '700', '701', 10, 30, 0, 1, 1, 0, 0)");
    // All products are created, but a batch goes to the even ones alone, matching the lines that
    // PreencheTela marks with ControlaLote.
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kItens) +
                    ") DO BEGIN "
                    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO) VALUES (LPAD(:I, 6, '0'), 'PRODUTO ' || :I, 'S'); "
                    "IF (MOD(:I, 2) = 0) THEN INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD,"
                    " CODLOTE, DT_FABRICACAO, DT_VALIDADE, DT_ENTRADA, QUANTIDADE) VALUES ('01', '01', '000001',"
                    " '00000001', LPAD(:I, 6, '0'), 'L' || :I, '2025-01-01', '2026-01-01', '2025-01-02', 10); "
                    "I = I + 1; END END");
}

// The exchange screen in Inclusão with 200 lines of one counter sale: odd lines carry a serial
// number, even lines a batch.
void PreencheTela(TFrmLancamentoDeTrocas& tela, int rodada) {
    auto& t = tela.cdsTrocas;
    auto& c = tela.cdsComplementos;
    // The same screen serves all rounds, so the lines of the previous exchange must go before new
    // ones are appended.
    t.EmptyDataSet();
    c.EmptyDataSet();
    for (int i = 1; i <= kItens; ++i) {
        const bool serie = i % 2 == 1;
        t.Append();
        t.FieldByName("Id").AsInteger(i);
        t.FieldByName("Codprod").AsString(Prod(i));
        t.FieldByName("Codgrade").AsString("0000");
        t.FieldByName("Descricao").AsString("PRODUTO " + std::to_string(i));
        t.FieldByName("Unidade").AsString("UN");
        // The origin document, its type and its branch, with quantity 1 and price 10, are the same
        // values Rodada binds for its item rows. A change here needs the same change there.
        t.FieldByName("Tipodoctoorig").AsString("55");
        t.FieldByName("Documentoorig").AsString("00000040");
        t.FieldByName("Codpedido").AsString("00000040");
        t.FieldByName("Codemporig").AsString("01");
        t.FieldByName("Cliente").AsString("00000123 - MARIA");
        t.FieldByName("ComDoctoOrigem").AsBoolean(true);
        t.FieldByName("Qtdetroca").AsFloat(1);
        t.FieldByName("Valor").AsFloat(10);
        t.FieldByName("QtdeOriginal").AsFloat(1);
        t.FieldByName("PrecoUnit").AsFloat(10);
        t.FieldByName("Motivo").AsInteger(1);
        // Ties the line to its complement row, which is appended below with the same IdComp. There
        // is exactly one complement for a line.
        t.FieldByName("IdComp").AsInteger(i);
        t.FieldByName("ControlaSerie").AsString(serie ? "S" : "N");
        t.FieldByName("ControlaLote").AsString(serie ? "N" : "S");
        t.Post();
        c.Append();
        c.FieldByName("Codprod").AsString(Prod(i));
        c.FieldByName("Codgrade").AsString("0000");
        c.FieldByName("IdComp").AsInteger(i);
        c.FieldByName("SerieLote").AsString(serie ? "S" : "L");
        if (serie) c.FieldByName("Numserie").AsString(Serie(rodada, i));
        else {
            c.FieldByName("Codlote").AsString(Lote(i));
            c.FieldByName("Qtdelote").AsFloat(1);
        }
        c.Post();
    }
}

// Binds values in order by the parameter's type; an empty text is NULL for every type but texts.
struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // The one value bound to timestamp parameters. The caller fills in the date and the time part
    // stays zero, which is midnight; it has to be set before the first Rodada.
    ISC_TIMESTAMP hoje{};

    // Writes the values into the statement's message buffer at the offsets its metadata gives. v
    // needs at least as many entries as there are parameters. Of the empty texts, those for
    // timestamps become NULL; for numbers they are stored as 0, for CHAR as blanks and for VARCHAR
    // as zero length.
    void Liga(Comando& c, const std::vector<std::string>& v) {
        auto* buf = reinterpret_cast<unsigned char*>(c.inBuf.data());
        const unsigned n = c.in->getCount(&st);
        for (unsigned k = 0; k < n; ++k) {
            const unsigned off = c.in->getOffset(&st, k);
            // Firebird uses the lowest bit of the type code to mark a nullable value. Clearing it
            // turns 453 into 452, SQL_TEXT, so one comparison covers both forms.
            const unsigned tipo = c.in->getType(&st, k) & ~1u;
            auto* nulo = reinterpret_cast<short*>(buf + c.in->getNullOffset(&st, k));
            *nulo = 0;
            const std::string& s = v[k];
            // The text is not parsed: anything non-empty, such as the "d" used in Rodada, stands
            // for hoje.
            if (tipo == SQL_TIMESTAMP) {
                if (s.empty()) *nulo = -1;
                else std::memcpy(buf + off, &hoje, sizeof hoje);
            } else if (tipo == SQL_DOUBLE) {
                const double d = s.empty() ? 0 : std::stod(s);
                std::memcpy(buf + off, &d, sizeof d);
            } else if (tipo == SQL_LONG) {
                const std::int32_t d = s.empty() ? 0 : std::stoi(s);
                std::memcpy(buf + off, &d, sizeof d);
            } else if (tipo == SQL_SHORT) {
                const std::int16_t d = static_cast<std::int16_t>(s.empty() ? 0 : std::stoi(s));
                std::memcpy(buf + off, &d, sizeof d);
            } else if (tipo == SQL_TEXT) {
                // CHAR has a fixed length, so the field is filled with blanks first and longer
                // text is cut to fit.
                const unsigned len = c.in->getLength(&st, k);
                std::memset(buf + off, ' ', len);
                std::memcpy(buf + off, s.data(), std::min<std::size_t>(len, s.size()));
            } else {
                // What remains is treated as VARCHAR: a two-byte length, then the characters.
                // Nothing is cut here, so the text must fit the declared size of the parameter or
                // it runs into the next field.
                auto len = static_cast<std::uint16_t>(s.size());
                std::memcpy(buf + off, &len, 2);
                std::memcpy(buf + off + 2, s.data(), s.size());
            }
        }
        Check(st);
    }
    // Binds and runs a statement with no output buffer, which suits the inserts and the procedure
    // call, whose results are not read.
    void Executa(ITransaction* tra, Comando& c, const std::vector<std::string>& v) {
        Liga(c, v);
        c.stmt->execute(&st, tra, c.in, c.inBuf.data(), nullptr, nullptr);
        Check(st);
    }

    // Null until Prepara has run, and Rodada dereferences them without a test.
    Comando *cab{}, *item{}, *compSerie{}, *compLote{}, *estoque{}, *contser{}, *lotes{}, *mvlotes{}, *movlog{};

    // Prepares all nine statements once, outside the measured time. This member hides the base
    // class's Prepara, hence the qualified calls. Prepared statements belong to the attachment,
    // not to the transaction, so they stay usable after the commit below.
    void Prepara() {
        ITransaction* tra = Inicia();
        cab = &bench::Banco::Prepara(tra, "INSERT INTO Troca_cab (Idtroca, Codempresa, Data, Codcliente, Hora, Usuario,"
                                          " BaixouEstNaTroca, CodVendedor) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        item = &bench::Banco::Prepara(tra, "INSERT INTO Troca_Item (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE,"
                                           " VALOR, CODEMPRESADOCTOORIGEM, TIPODOCTOORIGEM, CODDOCTOORIGEM,"
                                           " CODCLIENTEORIGEM, MOTIVO, UNIDADE, QUANTNOPEDIDOORIGINAL,"
                                           " VALORUNITARIOORIGINAL, ESTOQUEPROCESSADO) VALUES"
                                           " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        compSerie = &bench::Banco::Prepara(tra, "INSERT INTO Troca_Item_Complemento_Serie (Idtroca, Iditemtroca, Codserie)"
                                                " VALUES (?, ?, ?)");
        compLote = &bench::Banco::Prepara(tra, "INSERT INTO Troca_Item_Complemento_Lote (Idtroca, Iditemtroca, Codlote,"
                                               " Quantidade) VALUES (?, ?, ?, ?)");
        // Takes 18 values, in the order Rodada lists them; the last is the item number.
        estoque = &bench::Banco::Prepara(tra, "Execute procedure PGRAVA_MVGERAL_COM_ID (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                                              " ?, ?, ?, ?, ?, ?)");
        contser = &bench::Banco::Prepara(tra, "Insert Into Contser (Numserie, Codprod, Codempresa, Tipomov, Documento,"
                                              " Codigoagente, Sequencia, Movatual, Dt_movimento, Valor, Precocusto,"
                                              " Ultimomov, Defeituoso, Codpedido, ID_ITEM, ID_ITEM_RESERVA) Values"
                                              " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Type '09' and supplier '000000' are fixed in the text, so ten values are bound for
        // twelve columns. The batch movement below binds the same two as parameters.
        lotes = &bench::Banco::Prepara(tra, "Insert Into Lotes (Codempresa, Tipomov, Codfornec, Documento, Codprod, Codlote,"
                                            " Dt_Fabricacao, Dt_Validade, Dt_Entrada, Quantidade, Numdocorig, Preco) Values"
                                            " (?, '09', '000000', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        mvlotes = &bench::Banco::Prepara(tra, "Insert Into Mvlotes (Codempresa, Tipomov, Documento, Codprod, Codlote,"
                                              " Quantidade, Dt_fabricacao, Dt_validade, Codfornec, Doctoorig, Id_Item)"
                                              " Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The server supplies DATA, which leaves seven values to bind for eight columns.
        movlog = &bench::Banco::Prepara(tra, "INSERT INTO MOVLOG (NOMETAB, CHAVE, ACAO, USUARIO, DATA, HORA, SISTEMA,"
                                             " OBSERVACAO) VALUES (?, ?, ?, ?, CURRENT_TIMESTAMP, ?, ?, ?)");
        tra->commit(&st);
        Check(st);
    }

    // Writes one complete exchange in one transaction and returns its time, commit included. That
    // makes 1,102 executions: 1 header, 200 items, 200 complements, 200 stock calls, 100 serials,
    // 100 batches, 100 batch movements and 201 audit rows.
    double Rodada(int rodada) {
        // Round 3 gives "9900000003". The leading "99" is how the final count tells these rows
        // from the screen's, so the screen's own numbers must not start with it.
        const std::string id = "99" + plat::PadLeft(std::to_string(rodada), 8, '0');
        const std::string cli = "00000123";
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        Executa(tra, *cab, {id, "01", "d", cli, "10:00:00", "DEMO", "1", ""});
        for (int i = 1; i <= kItens; ++i) {
            const std::string n = std::to_string(i);
            const bool serie = i % 2 == 1;
            Executa(tra, *item, {id, n, Prod(i), "0000", "1", "10", "01", "55", "00000040", "00000123", "1", "UN", "1",
                                 "10", "1"});
            if (serie) Executa(tra, *compSerie, {id, n, Serie(rodada, i)});
            else Executa(tra, *compLote, {id, n, Lote(i), "1"});
        }
        for (int i = 1; i <= kItens; ++i)
            Executa(tra, *estoque, {"01", Prod(i), "0000", "d", "C", cli, "09", id, "1", "0", "10", "10", "", "UN", "N",
                                    "N", "I", std::to_string(i)});
        // Starting at 1 in steps of 2 visits the serial lines; the two loops after it start at 2
        // and visit the batch lines.
        for (int i = 1; i <= kItens; i += 2)
            Executa(tra, *contser, {Serie(rodada, i), Prod(i), "01", "09", id, cli, "0", "", "d", "10", "0", "0", "", "",
                                    std::to_string(i), "0"});
        for (int i = 2; i <= kItens; i += 2)
            Executa(tra, *lotes, {"01", id, Prod(i), Lote(i), "d", "d", "d", "1", "00000040", "10"});
        for (int i = 2; i <= kItens; i += 2)
            Executa(tra, *mvlotes, {"01", "09", id, Prod(i), Lote(i), "1", "d", "d", "000000", "00000040",
                                    std::to_string(i)});
        // The audit key joins branch, exchange and customer: "01" + "9900000003" + "00000123".
        // Item rows add the product code and the grade to it.
        const std::string chave = "01" + id + cli;
        Executa(tra, *movlog, {"TROCA_CAB", chave, "Inclusão", "DEMO", "10:00:00", "MIRVANO", "Troca incluída em: x"});
        for (int i = 1; i <= kItens; ++i)
            Executa(tra, *movlog, {"TROCA_ITEM", chave + Prod(i) + "0000", "Inclusão", "DEMO", "10:00:00", "MIRVANO",
                                   "Item incluído em: x"});
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

// Reads the first column of the first row without testing for an empty result, which holds for
// SELECT COUNT(*), as that always returns one row.
int Conta(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

} // namespace

}  // namespace bench_trocagravar

int bench_main_trocagravar(int argc, char** argv) {
    using namespace bench_trocagravar;
    // Lets the benchmark run without a display, while a platform already chosen in the environment
    // is kept. Qt reads the variable when QApplication is constructed, so it has to be set first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string path = (fs::temp_directory_path() / ("mvbench-trocagravar-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        Preenche(c);
        // Hands over the address of a local, so the pointer has to be cleared before c goes out of
        // scope, as the end of this block does.
        TConexao::get().setConexao(&c);
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "01";
        filial->Nomeempresa = "LOJA";
        TSessao::get().setFilialLogada(std::move(filial));
        auto usuario = std::make_unique<TCadusua>();
        usuario->Usuario = "DEMO";
        TSessao::get().setUsuarioLogado(std::move(usuario));
        TSessao::get().setDataMovimento(plat::Date());
        // The logged branch and user are held in these globals as well as in the session. Both
        // have to name the '01' and 'DEMO' rows that Preenche inserted.
        CodEmpresaLogada = "01";
        NomeUsuarioLogado = "DEMO";
        UsuarioAtual = "DEMO";
        plat::ScopedRecordingMessages mensagens;

        Direto direto(path);
        int a, m, d;
        // Takes the same day the session received as its movement date and encodes it in
        // Firebird's own date format.
        plat::DecodeDate(plat::Date(), a, m, d);
        direto.hoje.timestamp_date = direto.m->getUtilInterface()->encodeDate(a, m, d);
        direto.Prepara();

        auto tela = std::make_unique<TFrmLancamentoDeTrocas>();
        tela->btnModoClick(1);
        tela->vClienteCredito->SetCodigo("00000123");
        // Filling the screen happens before the clock starts, so the save alone is measured. A
        // refused save throws, which ends the run with code 1 instead of timing work that was not
        // done.
        auto nossa = [&](int rodada) {
            PreencheTela(*tela, rodada);
            auto t0 = std::chrono::steady_clock::now();
            if (!tela->gravarTroca("I")) throw std::runtime_error("the save failed");
            return Seconds(t0);
        };

        // Each round its own exchange on each side.
        int rodadaNossa = 0, rodadaDireta = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas, [&] { return nossa(++rodadaNossa); }, [&] { return direto.Rodada(++rodadaDireta); },
            "trocagravar");
        // Both sides wrote the same rows.
        const char* tabelas[] = {"TROCA_ITEM", "TROCA_ITEM_COMPLEMENTO_SERIE", "TROCA_ITEM_COMPLEMENTO_LOTE",
                                 "MVGERAL_COM_ID_CHAMADAS", "CONTSER", "MVLOTES"};
        // Compares row counts, not contents, and equal counts need both sides to have run equally
        // often. LOTES is not in the list: the batches Preenche stored under document '00000001'
        // would count as the screen's.
        for (const char* t : tabelas) {
            // rfind with position 0 tests for a prefix, so the three TROCA tables are filtered by
            // IDTROCA, the procedure call table by PDOCUMENTO, and CONTSER and MVLOTES by
            // DOCUMENTO.
            const std::string campo = std::string(t).rfind("TROCA", 0) == 0 ? "IDTROCA"
                                      : std::string(t) == "MVGERAL_COM_ID_CHAMADAS" ? "PDOCUMENTO"
                                                                                     : "DOCUMENTO";
            const int nossas = Conta(c, std::string("SELECT COUNT(*) FROM ") + t + " WHERE " + campo + " NOT STARTING '99'");
            const int diretas = Conta(c, std::string("SELECT COUNT(*) FROM ") + t + " WHERE " + campo + " STARTING '99'");
            // Zero rows on both sides would be equal too, so an empty result is also counted as a
            // failure.
            if (nossas != diretas || nossas == 0) {
                std::fprintf(stderr, "bench_trocagravar: %s rows differ (%d, %d)\n", t, nossas, diretas);
                rc = 1;
            }
        }
        std::printf("trocagravar: %d items (%d serials, %d batches), screen save\n", kItens, kItens / 2, kItens / 2);
        bench::ImprimeTempos("trocagravar", corrida);
        bench::ImprimeRazao("trocagravar", corrida);
        // The screen goes first, then the shared instances, and the connection pointer last, all
        // while c is still open.
        tela.reset();
        TTrocaBO::ResetInstance();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::get().setConexao(nullptr);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_trocagravar: %s\n", ex.what());
        rc = 1;
    }
    // With an error code remove does not throw, so a file that cannot be deleted leaves rc as it
    // is. By now the end of the try block has closed both connections.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}

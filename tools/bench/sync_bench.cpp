// A whole synchronisation cycle against the stand-in web edition on loopback: 20,000 products
// (one in ten with three grade entries) and 5,000 customers in pages of 500, stored in an
// embedded database without a window and without the line pause; against the same rows
// (PRODUTO, PRODUTODETALHE, GRADE, COMPPROD, PRODGRADE, CLIENTE, COMPCLIE), every column as a cycle
// stores it, written into a fresh copy of the database by UPDATE OR INSERT statements prepared once
// through Firebird's interface, each taking a row's message as it was read, a record's rows
// together, one transaction per 500 records. The rows come from a cycle run once before the rounds,
// and after them both ways' tables hold as many rows. Each round of each side on a fresh database,
// the two sides taking turns to go first; the figure is the median of the rounds' own ratios
// (bench::Corre).
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unistd.h>
#include <vector>

#include "core/conexao.h"
#include "direto.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "records/sessao.h"
#include "standin/standin.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"
#include "curto.h"

namespace bench_sync {

namespace fs = std::filesystem;
using namespace Firebird;

namespace {

const int kProdutos = bench::Medida(20000, 1000);
const int kClientes = bench::Medida(5000, 600);
constexpr int kLote = 500;
const int kRodadas = bench::Rodadas(9);
const char* const kVersao = "10/03/2026 10:00:00";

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

// One table's rows as a cycle left them, each the message that a SELECT of every stored column gives:
// a statement whose parameters are those columns, in that order, takes the message as it is.
struct Tabela {
    Tabela(const char* n, const char* c, const char* g) : nome(n), chave(c), grupo(g) {}
    const char* nome;
    const char* chave;  // the MATCHING columns
    const char* grupo;  // the column tying a row to its record
    std::string colunas;
    unsigned nColunas = 0;
    IMessageMetadata* completa = nullptr;  // every column, as read
    std::vector<std::vector<std::uint64_t>> lidas;
    std::vector<std::unordered_map<unsigned, std::string>> textos;  // each row's blob texts by column
    // What the direct way writes: the VALUES list, a literal where every row holds the same value
    // (as a statement written for these rows would have it) and a parameter elsewhere, and each
    // row's message of those parameters.
    std::string valores;
    IMessageMetadata* meta = nullptr;
    std::vector<std::vector<std::uint64_t>> linhas;
    std::vector<std::string> grupos;  // each row's `grupo`
    std::vector<std::string> grades;  // each row's CODGRADE, where it names a grade and is not `grupo`
    // Each row's blob texts by the place of their identifier in its message (a null blob: no entry),
    // written as new blobs.
    std::vector<std::vector<std::pair<unsigned, std::string>>> textosBlob;
    std::unordered_map<std::string, std::vector<std::size_t>> porGrupo;
};

bool Nulo(IMessageMetadata* meta, CheckStatusWrapper& st, const unsigned char* linha, unsigned k) {
    return *reinterpret_cast<const short*>(linha + meta->getNullOffset(&st, k)) != 0;
}

// The bytes of a column's value as the message holds them (a VARCHAR's characters without their
// length, a CHAR's with its padding, a blob's identifier); empty when null.
std::string_view Bytes(IMessageMetadata* meta, CheckStatusWrapper& st, const unsigned char* linha, unsigned k) {
    if (Nulo(meta, st, linha, k)) return {};
    const auto* d = reinterpret_cast<const char*>(linha + meta->getOffset(&st, k));
    if ((meta->getType(&st, k) & ~1u) == SQL_VARYING) {
        std::uint16_t n;
        std::memcpy(&n, d, 2);
        return {d + 2, n};
    }
    return {d, meta->getLength(&st, k)};
}

// A text column's value without a CHAR's padding; empty when null.
std::string TextoDe(IMessageMetadata* meta, CheckStatusWrapper& st, const unsigned char* linha, unsigned k) {
    std::string t(Bytes(meta, st, linha, k));
    if ((meta->getType(&st, k) & ~1u) != SQL_VARYING) t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

std::string Aspas(std::string_view t) {
    std::string r = "'";
    for (char c : t) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

// A column's value as an SQL literal of dialect 1 that stores the same value.
std::string Literal(IMessageMetadata* meta, CheckStatusWrapper& st, const unsigned char* linha, unsigned k,
                    const std::string* blob) {
    if (Nulo(meta, st, linha, k)) return "NULL";
    const unsigned char* d = linha + meta->getOffset(&st, k);
    const int escala = meta->getScale(&st, k);
    char buf[64];
    auto inteiro = [&](std::int64_t v) {
        if (escala == 0) return std::to_string(v);
        std::string dig = std::to_string(v < 0 ? -v : v);
        const auto casas = static_cast<std::size_t>(-escala);
        if (dig.size() <= casas) dig.insert(0, casas + 1 - dig.size(), '0');
        dig.insert(dig.size() - casas, ".");
        return (v < 0 ? "-" : "") + dig;
    };
    IUtil* util = fb_get_master_interface()->getUtilInterface();
    switch (meta->getType(&st, k) & ~1u) {
    case SQL_TEXT:
    case SQL_VARYING: return Aspas(Bytes(meta, st, linha, k));
    case SQL_BLOB: return Aspas(*blob);
    case SQL_SHORT: {
        std::int16_t v;
        std::memcpy(&v, d, 2);
        return inteiro(v);
    }
    case SQL_LONG: {
        std::int32_t v;
        std::memcpy(&v, d, 4);
        return inteiro(v);
    }
    case SQL_INT64: {
        std::int64_t v;
        std::memcpy(&v, d, 8);
        return inteiro(v);
    }
    case SQL_DOUBLE: {
        double v;
        std::memcpy(&v, d, 8);
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return buf;
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, d, 4);
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
        return buf;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, sizeof ts);
        unsigned a, m, di, h, mi, se, fr;
        util->decodeDate(ts.timestamp_date, &a, &m, &di);
        util->decodeTime(ts.timestamp_time, &h, &mi, &se, &fr);
        std::snprintf(buf, sizeof buf, "CAST('%04u-%02u-%02u %02u:%02u:%02u.%04u' AS TIMESTAMP)", a, m, di, h, mi, se, fr);
        return buf;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, d, sizeof t);
        unsigned h, mi, se, fr;
        util->decodeTime(t, &h, &mi, &se, &fr);
        std::snprintf(buf, sizeof buf, "CAST('%02u:%02u:%02u.%04u' AS TIME)", h, mi, se, fr);
        return buf;
    }
    case SQL_BOOLEAN: return *d ? "TRUE" : "FALSE";
    default:
        std::fprintf(stderr, "sync: column %s of a type the direct way does not write\n", meta->getField(&st, k));
        std::exit(1);
    }
}

// What a cycle stored in the tables the direct way writes, read once (untimed) from a database that a
// cycle filled: the direct way writes these very rows, every column, so that both ways store the same.
class Copia {
public:
    explicit Copia(const std::string& path) : banco_(path) {
        tabelas_ = {{"PRODUTO", "CODPROD", "CODPROD"},
                    {"PRODUTODETALHE", "CODPROD", "CODPROD"},
                    {"GRADE", "CODGRADE", "CODGRADE"},
                    {"COMPPROD", "CODPROD, CODEMPRESA, CODGRADE", "CODPROD"},
                    {"PRODGRADE", "CODPROD, CODGRADE", "CODPROD"},
                    {"COMPCLIE", "CODCLIENTE", "CODCLIENTE"},
                    {"CLIENTE", "CODCLIENTE", "CODCLIENTE"}};
        CheckStatusWrapper& st = banco_.st;
        ITransaction* tra = banco_.Inicia();
        for (Tabela& t : tabelas_) {
            const std::string campos =
                std::string("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = '") +
                t.nome + "' AND F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION";
            std::vector<bench::Linha> nomes;
            banco_.Le(tra, banco_.Prepara(tra, campos.c_str()), nomes);
            for (const auto& n : nomes) t.colunas += (t.nColunas++ ? ", " : "") + n.textos[0];
            const std::string sql = "SELECT " + t.colunas + " FROM " + t.nome + " ORDER BY " + t.chave;
            IStatement* stmt = banco_.att->prepare(&st, tra, 0, sql.c_str(), 1, IStatement::PREPARE_PREFETCH_METADATA);
            bench::Check(st);
            IMessageMetadata* meta = t.completa = stmt->getOutputMetadata(&st);
            const unsigned tamanho = meta->getMessageLength(&st);
            unsigned grupo = 0;
            int grade = -1;
            std::vector<unsigned> blobs;
            for (unsigned k = 0; k < t.nColunas; ++k) {
                if ((meta->getType(&st, k) & ~1u) == SQL_BLOB) blobs.push_back(k);
                const std::string campo = meta->getField(&st, k);
                if (campo == t.grupo) grupo = k;
                else if (campo == "CODGRADE") grade = static_cast<int>(k);
            }
            auto& textos = t.textos;
            IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
            bench::Check(st);
            std::vector<std::uint64_t> buf(tamanho / 8 + 1);
            while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
                const auto* linha = reinterpret_cast<const unsigned char*>(buf.data());
                t.grupos.push_back(TextoDe(meta, st, linha, grupo));
                if (grade >= 0) t.grades.push_back(TextoDe(meta, st, linha, static_cast<unsigned>(grade)));
                // A blob's identifier belongs to its database: its text is written again as a new blob.
                textos.emplace_back();
                for (unsigned k : blobs) {
                    if (Nulo(meta, st, linha, k)) continue;
                    ISC_QUAD id;
                    std::memcpy(&id, linha + meta->getOffset(&st, k), sizeof id);
                    textos.back()[k] = LeBlob(tra, id);
                }
                t.porGrupo[t.grupos.back()].push_back(t.lidas.size());
                t.lidas.push_back(buf);
            }
            bench::Check(st);
            rs->close(&st);
            stmt->free(&st);
            bench::Check(st);

            // A column whose value is the same in every row is a literal of the statement.
            auto valor = [&](std::size_t i, unsigned k) -> std::string {
                const auto* linha = reinterpret_cast<const unsigned char*>(t.lidas[i].data());
                if (Nulo(meta, st, linha, k)) return std::string(1, '\0');
                const auto it = textos[i].find(k);
                if (it != textos[i].end()) return "T" + it->second;
                return "V" + std::string(Bytes(meta, st, linha, k));
            };
            std::vector<unsigned> variaveis;
            for (unsigned k = 0; k < t.nColunas; ++k) {
                bool constante = !t.lidas.empty();
                for (std::size_t i = 1; i < t.lidas.size() && constante; ++i) constante = valor(i, k) == valor(0, k);
                if (!t.valores.empty()) t.valores += ", ";
                if (constante) {
                    const auto it = textos[0].find(k);
                    t.valores += Literal(meta, st, reinterpret_cast<const unsigned char*>(t.lidas[0].data()), k,
                                         it == textos[0].end() ? nullptr : &it->second);
                } else {
                    t.valores += "?";
                    variaveis.push_back(k);
                }
            }
            IMetadataBuilder* construtor = meta->getBuilder(&st);
            bench::Check(st);
            for (unsigned k = t.nColunas; k-- > 0;)
                if (std::find(variaveis.begin(), variaveis.end(), k) == variaveis.end()) construtor->remove(&st, k);
            t.meta = construtor->getMetadata(&st);
            bench::Check(st);
            construtor->release();
            const unsigned compacto = t.meta->getMessageLength(&st);
            for (std::size_t i = 0; i < t.lidas.size(); ++i) {
                const auto* de = reinterpret_cast<const unsigned char*>(t.lidas[i].data());
                std::vector<std::uint64_t> para(compacto / 8 + 1, 0);
                auto* p = reinterpret_cast<unsigned char*>(para.data());
                t.textosBlob.emplace_back();
                for (unsigned j = 0; j < variaveis.size(); ++j) {
                    const unsigned k = variaveis[j];
                    std::memcpy(p + t.meta->getNullOffset(&st, j), de + meta->getNullOffset(&st, k), sizeof(short));
                    const bool varia = (meta->getType(&st, k) & ~1u) == SQL_VARYING;
                    std::memcpy(p + t.meta->getOffset(&st, j), de + meta->getOffset(&st, k),
                                meta->getLength(&st, k) + (varia ? 2 : 0));
                    const auto it = textos[i].find(k);
                    if (it != textos[i].end()) t.textosBlob.back().emplace_back(t.meta->getOffset(&st, j), it->second);
                }
                t.linhas.push_back(std::move(para));
            }
        }
        tra->commit(&st);
        bench::Check(st);
    }
    ~Copia() {
        for (Tabela& t : tabelas_) {
            if (t.meta) t.meta->release();
            if (t.completa) t.completa->release();
        }
    }
    Copia(const Copia&) = delete;
    Copia& operator=(const Copia&) = delete;

    std::vector<Tabela>& Tabelas() { return tabelas_; }

    std::string LeBlob(ITransaction* tra, ISC_QUAD id) { return LeBlob(banco_, tra, id); }
    static std::string LeBlob(bench::Banco& banco, ITransaction* tra, ISC_QUAD id) {
        CheckStatusWrapper& st = banco.st;
        IBlob* blob = banco.att->openBlob(&st, tra, &id, 0, nullptr);
        bench::Check(st);
        std::string texto;
        char parte[16384];
        for (;;) {
            unsigned lidos = 0;
            const int r = blob->getSegment(&st, sizeof parte, parte, &lidos);
            if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT) break;
            texto.append(parte, lidos);
        }
        bench::Check(st);
        blob->close(&st);
        bench::Check(st);
        return texto;
    }
    Tabela& Da(const char* nome) {
        for (Tabela& t : tabelas_)
            if (std::strcmp(t.nome, nome) == 0) return t;
        std::abort();
    }
    // The first difference between the rows read and those in the database at `path`; empty when
    // every table holds the same rows with the same values.
    std::string Diferenca(const std::string& path) {
        bench::Banco b(path);
        CheckStatusWrapper& st = b.st;
        ITransaction* tra = b.Inicia();
        std::string r;
        for (Tabela& t : tabelas_) {
            const std::string sql = "SELECT " + t.colunas + " FROM " + t.nome + " ORDER BY " + t.chave;
            IStatement* stmt = b.att->prepare(&st, tra, 0, sql.c_str(), 1, 0);
            bench::Check(st);
            IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, t.completa, 0);
            bench::Check(st);
            std::vector<std::uint64_t> buf(t.completa->getMessageLength(&st) / 8 + 1);
            std::size_t i = 0;
            while (r.empty() && rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
                if (i >= t.lidas.size()) {
                    r = std::string(t.nome) + ": more rows";
                    break;
                }
                const auto* a = reinterpret_cast<const unsigned char*>(t.lidas[i].data());
                const auto* d = reinterpret_cast<const unsigned char*>(buf.data());
                for (unsigned k = 0; k < t.nColunas && r.empty(); ++k) {
                    bool igual = Nulo(t.completa, st, a, k) == Nulo(t.completa, st, d, k);
                    if (igual && !Nulo(t.completa, st, a, k)) {
                        if ((t.completa->getType(&st, k) & ~1u) == SQL_BLOB) {
                            ISC_QUAD id;
                            std::memcpy(&id, d + t.completa->getOffset(&st, k), sizeof id);
                            igual = LeBlob(b, tra, id) == t.textos[i][k];
                        } else {
                            igual = Bytes(t.completa, st, a, k) == Bytes(t.completa, st, d, k);
                        }
                    }
                    if (!igual) r = std::string(t.nome) + "." + t.completa->getField(&st, k) + " of " + t.grupos[i];
                }
                ++i;
            }
            bench::Check(st);
            rs->close(&st);
            stmt->free(&st);
            if (r.empty() && i != t.lidas.size()) r = std::string(t.nome) + ": fewer rows";
            if (!r.empty()) break;
        }
        tra->commit(&st);
        return r;
    }

private:
    bench::Banco banco_;
    std::vector<Tabela> tabelas_;
};

// The same rows, every column, by statements prepared once whose parameters take each row's message
// as it was read, a record's rows together, one transaction per 500 records; counts the statements.
double Direto(Copia& copia, const std::string& path, long& comandos) {
    bench::Banco b(path);
    CheckStatusWrapper& st = b.st;
    comandos = 0;
    const auto inicio = std::chrono::steady_clock::now();
    ITransaction* tra = b.Inicia();
    std::vector<IStatement*> grava;
    std::vector<std::vector<char>> escrita;
    for (Tabela& t : copia.Tabelas()) {
        const std::string sql = std::string("UPDATE OR INSERT INTO ") + t.nome + " (" + t.colunas + ") VALUES (" +
                                t.valores + ") MATCHING (" + t.chave + ")";
        grava.push_back(b.att->prepare(&st, tra, 0, sql.c_str(), 1, 0));
        bench::Check(st);
        escrita.emplace_back(t.linhas.size(), 0);
    }
    auto escreve = [&](std::size_t tabela, std::size_t i) {
        if (escrita[tabela][i]) return;
        escrita[tabela][i] = 1;
        Tabela& t = copia.Tabelas()[tabela];
        auto* linha = reinterpret_cast<unsigned char*>(t.linhas[i].data());
        for (const auto& [lugar, texto] : t.textosBlob[i]) {
            ISC_QUAD id;
            IBlob* blob = b.att->createBlob(&st, tra, &id, 0, nullptr);
            bench::Check(st);
            for (std::size_t p = 0; p < texto.size(); p += 32768) {
                const auto n = static_cast<unsigned>(std::min<std::size_t>(32768, texto.size() - p));
                blob->putSegment(&st, n, texto.data() + p);
                bench::Check(st);
            }
            blob->close(&st);
            bench::Check(st);
            std::memcpy(linha + lugar, &id, sizeof id);
        }
        grava[tabela]->execute(&st, tra, t.meta, t.linhas[i].data(), nullptr, nullptr);
        bench::Check(st);
        ++comandos;
    };
    auto doGrupo = [&](std::size_t tabela, const std::string& g) {
        const auto& mapa = copia.Tabelas()[tabela].porGrupo;
        const auto it = mapa.find(g);
        if (it == mapa.end()) return;
        for (std::size_t i : it->second) escreve(tabela, i);
    };
    auto lote = [&](std::size_t n) {
        if (n % kLote == 0 && n > 0) {
            tra->commit(&st);
            bench::Check(st);
            tra = b.Inicia();
        }
    };
    enum { kProduto, kDetalhe, kGrade, kComp, kProdGrade, kCompClie, kCliente };
    const Tabela& prodgrade = copia.Tabelas()[kProdGrade];
    const std::vector<std::string>& produtos = copia.Tabelas()[kProduto].grupos;
    for (std::size_t i = 0; i < produtos.size(); ++i) {
        lote(i);
        escreve(kProduto, i);
        doGrupo(kDetalhe, produtos[i]);
        // A grade entry's GRADE row goes before the product's rows that name it.
        const auto entradas = prodgrade.porGrupo.find(produtos[i]);
        if (entradas != prodgrade.porGrupo.end())
            for (std::size_t j : entradas->second) doGrupo(kGrade, prodgrade.grades[j]);
        doGrupo(kComp, produtos[i]);
        doGrupo(kProdGrade, produtos[i]);
    }
    // Rows not tied to a product this copy holds.
    for (std::size_t tabela : {kDetalhe, kGrade, kComp, kProdGrade})
        for (std::size_t i = 0; i < copia.Tabelas()[tabela].linhas.size(); ++i) escreve(tabela, i);
    tra->commit(&st);
    bench::Check(st);
    tra = b.Inicia();
    const std::vector<std::string>& clientes = copia.Tabelas()[kCliente].grupos;
    for (std::size_t i = 0; i < clientes.size(); ++i) {
        lote(i);
        doGrupo(kCompClie, clientes[i]);
        escreve(kCliente, i);
    }
    for (std::size_t i = 0; i < copia.Tabelas()[kCompClie].linhas.size(); ++i) escreve(kCompClie, i);
    tra->commit(&st);
    bench::Check(st);
    const double s = bench::Seconds(inicio);
    for (IStatement* g : grava) g->free(&st);
    return s;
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

}  // namespace bench_sync

int bench_main_sync(int, char**) {
    using namespace bench_sync;
    const std::string base = (fs::temp_directory_path() / ("mvbench-sync-" + std::to_string(::getpid()))).string();
    const std::string nosso = base + "-ciclo.fdb", direto = base + "-direto.fdb";
    int rc = 0;
    try {
        standin::Options opcoes;
        opcoes.pageSize = kLote;
        standin::StandIn servico(opcoes);
        for (int i = 1; i <= kProdutos; ++i)
            servico.Modelo().Adiciona("sincronizaDadosProdutosJava_v2",
                                      *standin::registros::Produto(i, bench::Codigo(i), kVersao, i % 10 == 0 ? 3 : 0));
        for (int i = 1; i <= kClientes; ++i)
            servico.Modelo().Adiciona("sincronizaDadosClientesJava_v2",
                                      *standin::registros::Cliente(i, bench::Codigo(i), kVersao));
        servico.Start();

        // The rows the direct way writes: those a cycle stores (untimed).
        const std::string modelo = base + "-modelo.fdb";
        Cria(modelo);
        Ciclo(modelo, servico);
        std::unique_ptr<Copia> copia = std::make_unique<Copia>(modelo);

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
                return Direto(*copia, direto, comandos);
            },
            "sync-download");
        servico.Stop();
        // Both ways' last rounds stored the rows read, every value alike.
        std::string diferenca = copia->Diferenca(nosso);
        if (diferenca.empty()) diferenca = copia->Diferenca(direto);
        if (!diferenca.empty()) {
            std::fprintf(stderr, "sync: a way's rows differ from the first cycle's: %s\n", diferenca.c_str());
            std::exit(1);
        }
        copia.reset();
        fs::remove(modelo);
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

// What the benchmarks that race our readers against Firebird's interface used directly share: the
// database built from db/, the status check, and an attachment with statements prepared once,
// their parameters bound from texts and their rows decoded into plain structs.
#pragma once

#include <firebird/Interface.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::db {
class Connection;
}

namespace bench {

double Seconds(std::chrono::steady_clock::time_point since);

// The i-th product code, six digits.
std::string Codigo(int i);

// Any error ends the benchmark: a figure measured past one means nothing.
void Check(Firebird::CheckStatusWrapper& st);

// The schema of db/, as the database tool applies it.
void CriaEsquema(plat::db::Connection& c);

// A row decoded by its metadata: texts, integers and reals (dates as day numbers).
struct Linha {
    std::vector<std::string> textos;
    std::vector<std::int64_t> inteiros;
    std::vector<double> reais;
    void Limpa() {
        textos.clear();
        inteiros.clear();
        reais.clear();
    }
};

// A statement prepared once, with its message buffers and the layout of its output.
struct Comando {
    Firebird::IStatement* stmt = nullptr;
    Firebird::IMessageMetadata* in = nullptr;
    Firebird::IMessageMetadata* out = nullptr;
    std::vector<std::uint64_t> inBuf, outBuf;
    unsigned nOut = 0;
    std::vector<unsigned> off, nul, tipo, len;
};

// The database attached as the program attaches it (SYSDBA, WIN1252, dialect 1, embedded); frees
// the statements it prepared when it goes.
class Banco {
public:
    explicit Banco(const std::string& path);
    ~Banco();
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    // A read-committed writing transaction.
    Firebird::ITransaction* Inicia();
    Comando& Prepara(Firebird::ITransaction* tra, const char* sql);
    // Binds texts to the input message in order: as they are, or read as the number a DOUBLE
    // PRECISION or INTEGER parameter takes (C locale, "." decimals); a date takes the timestamp.
    void Liga(Comando& c, const std::vector<std::string>& textos, const ISC_TIMESTAMP* data = nullptr);
    void Decodifica(const Comando& c, Linha& l);
    // Every row of the statement.
    void Le(Firebird::ITransaction* tra, Comando& c, std::vector<Linha>& linhas);

    Firebird::IMaster* m = Firebird::fb_get_master_interface();
    Firebird::CheckStatusWrapper st{m->getStatus()};
    Firebird::IAttachment* att = nullptr;

private:
    std::vector<std::unique_ptr<Comando>> comandos_;
};

} // namespace bench

#pragma once
// A Firebird server of the test's own: the distribution's server program started on a free
// loopback port with a folder of its own (firebird.conf, databases.conf, security database, lock
// and temporary folders) and a user of its own, ended and removed with the object. Databases reach
// it as "127.0.0.1/<port>:<path>", as a shop's tills reach their server.
#include <memory>
#include <string>

#include "platform/db/db.h"

namespace plat {
class Process;
}

namespace mvtest {

class ServidorFirebird {
public:
    // The running server, or nothing with the reason in `motivo` (no server program installed, or
    // it did not start).
    static std::unique_ptr<ServidorFirebird> Inicia(std::string& motivo);
    ~ServidorFirebird();
    ServidorFirebird(const ServidorFirebird&) = delete;
    ServidorFirebird& operator=(const ServidorFirebird&) = delete;

    int Porta() const { return porta_; }
    const std::string& Pasta() const { return pasta_; }
    // A user that is not SYSDBA, and its password (made at random for this server).
    const std::string& Usuario() const { return usuario_; }
    const std::string& Senha() const { return senha_; }
    // The server's name for a database file.
    std::string Nome(const std::string& arquivo) const;
    plat::db::TConnectionParams Params(const std::string& arquivo) const;
    // A copy of the build's database template (`legado`: the one without the schema's additions)
    // in the server's folder; answers its file path.
    std::string CopiaModelo(const std::string& nome, bool legado = false) const;

private:
    ServidorFirebird() = default;
    std::string pasta_;
    int porta_ = 0;
    std::string usuario_ = "MVTESTE";
    std::string senha_;
    std::unique_ptr<plat::Process> processo_;
};

// Receivables `de` to `ate` (exclusive), each of its own document and our-number, in one
// transaction: rows that move the receivables' index figures as a day of titles does.
void InsereTitulosReceber(plat::db::Connection& c, int de, int ate);

} // namespace mvtest

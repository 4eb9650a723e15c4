#pragma once
// One synchronisation cycle per database at a time. Two tills on one server database, or a manual
// run while another process's timer fires, would otherwise both look a web id up, both miss it and
// both store it under the next free code. The lock is a row of TRAVASINCJAVA written in a
// transaction of an attachment of its own, held for the whole cycle and never committed: a second
// cycle's write of that row waits until the first one's transaction ends (also when its process
// dies), on the embedded engine and on a server alike.
#include <memory>

namespace plat::db {
class Connection;
}

class TTravaSincronizacao {
public:
    // Waits for the lock of the database `conexao` is attached to, for as long as its lock timeout
    // says (without limit by default); raises with a message when the wait runs out or the lock
    // cannot be taken. A cycle nested in one that holds the lock in this process takes nothing.
    explicit TTravaSincronizacao(plat::db::Connection& conexao);
    ~TTravaSincronizacao();
    TTravaSincronizacao(const TTravaSincronizacao&) = delete;
    TTravaSincronizacao& operator=(const TTravaSincronizacao&) = delete;

    static const char* MensagemOcupada();

private:
    std::unique_ptr<plat::db::Connection> trava_;
};

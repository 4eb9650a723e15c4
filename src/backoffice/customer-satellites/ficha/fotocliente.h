#pragma once
// The pictures of a customer (FOTOCLIENTE): listing, storing with the next sequence and deleting,
// each write in transaction 1 of the connection and rolled back on failure.
#include <string>
#include <vector>

namespace plat::db {
class Connection;
}

struct TFotoCliente {
    std::string codCliente;
    int sequencia = 0;
    std::string foto;  // the file's bytes as they came (JPEG data or a Windows bitmap)
};

class TFotoClienteDados {
public:
    explicit TFotoClienteDados(plat::db::Connection& conexao) : con_(conexao) {}
    // In the order the database returns them.
    std::vector<TFotoCliente> Lista(const std::string& codCliente);
    // The highest sequence of the customer plus one, read inside the insert's transaction: a
    // clash with another workstation fails on the key and is raised. Answers the sequence.
    int Insere(const std::string& codCliente, const std::string& bytes);
    void Exclui(const std::string& codCliente, int sequencia);

private:
    plat::db::Connection& con_;
};

// The file's extension with its dot, upper-cased, occurs in the upper-cased filter text.
bool ExtensaoPermitida(const std::string& arquivo, const std::string& filtro);
// The name of the temporary file of a customer's picture: the code's letters and digits only, then ".jpg".
std::string ArquivoTempFoto(const std::string& codCliente);

// mvsynccheck --database PATH --empresa CODE --wsdl URL [--namespace NS] [--user U] [--ciclo]
// The synchroniser engine's connection test against an integration service, headless; prints
// the status lines. Exit code 0 when the service answered, 1 when it did not, 2 on set-up errors.
// With --ciclo: a whole cycle, then the row counts of the register tables.
// The database password, when the server needs one, comes from MV_DB_PASSWORD.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/db/toollogin.h"
#include "sync/sincronizacaojava.h"

int main(int argc, char** argv) {
    TOpcoesTesteConexao o;
    bool ciclo = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--ciclo") {
            ciclo = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "mvsynccheck: falta o valor de " << a << "\n";
            return 2;
        }
        std::string v = argv[++i];
        if (a == "--database") o.banco = v;
        else if (a == "--empresa") o.codEmpresa = v;
        else if (a == "--wsdl") o.enderecoServico = v;
        else if (a == "--namespace") o.namespaceServico = v;
        else if (a == "--user") o.usuario = v;
        else {
            std::cerr << "uso: mvsynccheck --database PATH --empresa CODE --wsdl URL [--namespace NS] [--user U] [--ciclo]\n";
            return 2;
        }
    }
    if (o.banco.empty() || o.codEmpresa.empty() || o.enderecoServico.empty()) {
        std::cerr << "uso: mvsynccheck --database PATH --empresa CODE --wsdl URL [--namespace NS] [--user U] [--ciclo]\n";
        return 2;
    }
    o.senha = plat::db::ToolConnectionParams(o.banco, o.usuario).password;
    return ciclo ? ExecutaCicloSincronizador(o, std::cout) : ExecutaTesteConexaoSincronizador(o, std::cout);
}

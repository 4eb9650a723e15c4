#pragma once
// The signer settings of each branch and machine (NFECERT): the INI text with the chosen
// certificate and whether it is an A3 one.
#include <memory>
#include <string>

namespace plat::db {
class Connection;
}

class TNfecert {
public:
    std::string CodEmpresa;
    std::string TextoCertificado;
    std::string SerialHD;
    std::string CertificadoA3;
    std::string SerieCertificado;  // newer databases only
};

class TNfecertDao {
public:
    explicit TNfecertDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The row of the branch and machine, or nothing.
    std::unique_ptr<TNfecert> BuscarPorSerialHD(const std::string& codEmpresa, const std::string& serialHD);
    // The branch's first row, whatever its machine, or nothing.
    std::unique_ptr<TNfecert> BuscarPorEmpresa(const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};

class TCertificadoDigitalBO {
public:
    // One per process, on the shared connection.
    static TCertificadoDigitalBO& getInstancia();
    static TCertificadoDigitalBO& get() { return getInstancia(); }
    // Tests: forgets the instance.
    static void ResetInstance();

    // The row of the branch and machine, else the branch's first row; nothing for a blank branch.
    // Raises "Falha ao buscar os dados do certificado digital." + CR + the cause.
    std::unique_ptr<TNfecert> RetornaCertificado(const std::string& codEmpresa, const std::string& serialHD);
    // True when that row exists and its CertificadoA3 is exactly "S". Raises "Não foi possível
    // verificar tipo do certificado digital." + CR + the cause.
    bool CertificadoA3(const std::string& codEmpresa, const std::string& serialHD);

private:
    TCertificadoDigitalBO() = default;
};

// The signer settings text of the branch on this machine, else of the branch's first row; empty
// when table NFECERT does not exist.
void RetornaTextoCertificado(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& texto);

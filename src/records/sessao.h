#pragma once
// The process's session: logged user and branch, work date, calling program, computer.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"

class TCadusua;
class TFiliais;

class TSessao {
public:
    static TSessao& getInstancia();
    static TSessao& get() { return getInstancia(); }
    // Tests: forgets the session.
    static void ResetInstance();
    ~TSessao();

    // Raises "Filial Logada não definida." when none is set.
    TFiliais& getFilialLogada();
    // Reads the branch of that code on the shared connection; a failure (also a code that does
    // not exist) raises "Falha ao definir a filial logada." + CR + the cause.
    void setFilialLogada(const std::string& codEmpresa);
    void setFilialLogada(std::unique_ptr<TFiliais> filial);

    // Raises "Usuário logado não definido." when none is set.
    TCadusua& getUsuarioLogado();
    // Reads the user of that login on the shared connection; a failure raises
    // "Falha ao definir usuário logado." + CR + the cause.
    void setUsuarioLogado(const std::string& usuario);
    void setUsuarioLogado(std::unique_ptr<TCadusua> usuario);

    // Today when no date was set.
    TDateTime getDataMovimento() const;
    void setDataMovimento(TDateTime data);

    // Code of the calling program (0 to 28).
    int getSistema() const { return sistema_; }
    void setSistema(int sistema) { sistema_ = sistema; }

    std::string getNomeComputador() const;
    std::string getVersao() const { return versao_; }
    void setVersao(const std::string& versao) { versao_ = versao; }

    // The three-letter code of the calling program given on the command line (SistemaAtual).
    std::string getCodigoSistema() const;
    // This machine's identifier (the system's machine id, else the host name), read once.
    std::string getSerialMaquina();
    // Tests: another machine identifier.
    void setSerialMaquina(const std::string& serial) { serialMaquina_ = serial; }

    // 30 random characters, fixed for the life of the process.
    std::string getHashMaquina();
    // The login name of the process's user.
    std::string getUsuarioWindows() const;

    // The tax-partner switch of the link settings: off unless a build switches it on.
    bool getUtilizaParceiroTributario() const { return utilizaParceiroTributario_; }
    void setUtilizaParceiroTributario(bool v) { utilizaParceiroTributario_ = v; }

private:
    TSessao();
    std::unique_ptr<TCadusua> usuario_;
    std::unique_ptr<TFiliais> filial_;
    TDateTime dataMovimento_;
    int sistema_ = 0;
    std::string versao_;
    std::string hashMaquina_;
    std::string serialMaquina_;
    bool utilizaParceiroTributario_ = false;
};

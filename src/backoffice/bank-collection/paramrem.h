#pragma once
// The bank collection parameters of a company, bank, agency and account (one PARAMREM row).
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TBancos;
class TBancosDao;

class TParamrem {
public:
    TParamrem();
    ~TParamrem();

    std::string CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, SEQUENCIAL;
    double SEQUENCIALREM = 0;
    std::string DIRETDESTINO;
    int MODELO = 0;
    int PRAZO = 0;
    std::string MENSAGEM, NOSSONUMERO, DIGCONTA, DIGAGEN, CONVENIOLIDER, CAMINHORETORNO, VARIACAOCARTEIRA,
        CARTEIRABAIXADESCONTO, CONTACXBAIXADESCONTO, DIGITOINICIALNOSSONUM;
    int TIPOCARTEIRA = 0;
    std::string USACONTAUNICA, NUMDIASBAIXADEV, RANGENOSSONUMERO, TIPOOPNORDESTE, CODDOUSUARIO, CODFLASH;
    int NAORECEBERAPOSDIAS = 0;
    std::string PREFIXONOSSONUMERSICREDI, POSTOCOOPERATIVASICREDI;
    int ATUALIZARANGEAUTOMATICO = 0;
    std::string LOCALPAGAMENTOBOLETO;
    int ACEITE = 0;
    // Web-service credentials: kept only in memory, never written to a log or a message.
    std::string CLIENT_SECRET, CLIENT_ID, APPLICATION_KEY;

    TBancos* GetBancos() const { return bancos_.get(); }
    void SetBancos(std::unique_ptr<TBancos> bancos);

private:
    std::unique_ptr<TBancos> bancos_;
};

class TParamremDao {
public:
    explicit TParamremDao(plat::db::Connection& conexao);
    ~TParamremDao();
    // The row of the four values, with its bank; nothing when there is none.
    std::unique_ptr<TParamrem> buscar(const std::string& codEmpresa, const std::string& codBanco,
                                      const std::string& agencia, const std::string& conta);

private:
    plat::db::Connection& conexao_;
    std::unique_ptr<TBancosDao> bancosDao_;
};

#pragma once
// Digital wallets (CARTEIRADIGITAL) and a branch's configuration of one (CONFIGCARTEIRADIGITAL),
// both through the generic table access. Reading the configuration of a PenseBank wallet also
// loads the branch's PenseBank token from PARADIVEMP.
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TCarteiradigital : public plat::TPersistent {
    MV_CLASS(TCarteiradigital, plat::TPersistent)
public:
    int Id = 0;
    std::string Descricao;
    bool Web = false;
    bool Desktop = false;
    bool MQP = false;
    bool PenseBank = false;
    bool Sitef = false;
    std::string CodCliente;
    bool ACBr = false;
    int Ativo = 0;
    int IdCarteiraDigitalMirvanoWeb = 0;
    TDateTime Version;
    bool SmartTef = false;
};

class TConfigcarteiradigital : public plat::TPersistent {
    MV_CLASS(TConfigcarteiradigital, plat::TPersistent)
public:
    int Id = 0;
    std::string Codempresa;
    std::string Banco;
    std::string Agencia;
    std::string Conta;
    int Idcarteiradigital = 0;
    int Prevenda = 0;
    int Checkout = 0;
    std::string DescricaoCarteira;
    int TipoChavePix = 0;
    std::string ChavePix;
    int TipoTaxaDescontoPix = 0;  // 0 none, 1 percentage of the payment, 2 fixed amount
    double TaxaDescontoPix = 0;
    std::string TipoLancamentoTaxaPix;
    std::string ContaCaixaTaxaPix;
    std::string ImagemQrCodePix;  // blob column
    double ValorMinimo = 0;
    double ValorMaximo = 0;
    int NFE = 0;
    std::string Proxy_Host;
    int Proxy_Port = 0;
    std::string Proxy_User;
    std::string Proxy_Password;  // secret
    int TimeOut = 0;
    int Ambiente = 0;
    std::string Client_Id;
    std::string Client_Secret;  // secret
    std::string Developer_Aplication;
    std::string Access_Token_Key;  // secret
    std::string Account_Id;
    std::string Arquivo_Chave_Privada;
    std::string Arquivo_Certificado;
    std::string Arquivo_PFX;
    std::string Senha_Certificado;  // secret
    std::string Nome_Recebedor;
    std::string CEP_Recebedor;
    std::string Cidade_Recebedor;
    std::string Estado_Recebedor;
    std::string PSP_Atual;
    int IdCarteiraDigitalMirvanoWeb = 0;

    // The branch's PenseBank access token, loaded with a PenseBank configuration. Not published,
    // so the generic access never writes it to a table; it is carried, never shown or logged.
    std::string TokenPenseBank;
};

class TCarteiradigitalDAO : public TGenericDAO {
public:
    explicit TCarteiradigitalDAO(plat::db::Connection& conexao);

    // The first wallet meeting the condition ("IdCarteiraDigitalMirvanoWeb = :ID" with its
    // parameters), or nothing.
    std::unique_ptr<TCarteiradigital> buscar(const std::string& condicao, const TParametrosSql& parametros = {});
    bool inserir(TCarteiradigital& carteira);
    bool alterar(const TCarteiradigital& carteira, const std::string& condicao,
                 const TParametrosSql& parametros = {});
    // True when the wallet's PENSEBANK is 1. An id below 1 answers false without a query. A
    // database error raises its own message + CR + its class name.
    bool isPenseBank(int idCarteira);
};

// Answers, for the configuration reader, whether a wallet is a PenseBank wallet; always on the
// shared connection.
class TCarteiraDigitalController {
public:
    static TCarteiraDigitalController& get();

    // An error of the data access raises CR + its message + CR + its class name.
    bool isPenseBank(int idCarteira);

private:
    TCarteiraDigitalController() = default;
};

class TConfigcarteiradigitalDAO : public TGenericDAO {
public:
    explicit TConfigcarteiradigitalDAO(plat::db::Connection& conexao);

    // The first configuration meeting the condition, or nothing; a PenseBank configuration
    // carries its branch's token. A failing wallet check or token read fails the whole read.
    std::unique_ptr<TConfigcarteiradigital> buscar(const std::string& condicao,
                                                   const TParametrosSql& parametros = {});
    // The token is never written (it is not a column).
    bool inserir(TConfigcarteiradigital& configuracao, const std::string& campoRetorno = {});
    bool alterar(const TConfigcarteiradigital& configuracao, const std::string& condicao,
                 const TParametrosSql& parametros = {});
    // PARADIVEMP's TOKEN_PENSEBANK of the branch, or empty when the branch has none. An error
    // raises "Houve um problema ao buscar o ID_Token do PenseBank." CR + message + CR + class.
    std::string buscarTokenPenseBank(const std::string& codigoEmpresa);
};

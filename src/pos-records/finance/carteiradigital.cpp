/*
 * Reads and writes digital wallets and their branch configurations through the generic table
 * access, driven by the property lists published here. Loading a configuration takes up to three
 * steps: the row itself, a check of its wallet through the controller, and the branch token when
 * that check says PenseBank. The check uses the shared connection, while the row and the token are
 * read on the DAO's own. Each layer that catches an error adds its text and a class name,
 * separated by bare carriage returns.
 */
#include "pos-records/finance/carteiradigital.h"

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/finance/colunas.h"

// The constructors below hand these lists to TGenericDAO together with the table name. A member
// left out, as TokenPenseBank is from the second list, stays outside the generic access.
MV_PUBLISHED(TCarteiradigital,
    MV_PROP(Id),
    MV_PROP(Descricao),
    MV_PROP(Web),
    MV_PROP(Desktop),
    MV_PROP(MQP),
    MV_PROP(PenseBank),
    MV_PROP(Sitef),
    MV_PROP(CodCliente),
    MV_PROP(ACBr),
    MV_PROP(Ativo),
    MV_PROP(IdCarteiraDigitalMirvanoWeb),
    MV_PROP(Version),
    MV_PROP(SmartTef))

MV_PUBLISHED(TConfigcarteiradigital,
    MV_PROP(Id),
    MV_PROP(Codempresa),
    MV_PROP(Banco),
    MV_PROP(Agencia),
    MV_PROP(Conta),
    MV_PROP(Idcarteiradigital),
    MV_PROP(Prevenda),
    MV_PROP(Checkout),
    MV_PROP(DescricaoCarteira),
    MV_PROP(TipoChavePix),
    MV_PROP(ChavePix),
    MV_PROP(TipoTaxaDescontoPix),
    MV_PROP(TaxaDescontoPix),
    MV_PROP(TipoLancamentoTaxaPix),
    MV_PROP(ContaCaixaTaxaPix),
    MV_PROP(ImagemQrCodePix),
    MV_PROP(ValorMinimo),
    MV_PROP(ValorMaximo),
    MV_PROP(NFE),
    MV_PROP(Proxy_Host),
    MV_PROP(Proxy_Port),
    MV_PROP(Proxy_User),
    MV_PROP(Proxy_Password),
    MV_PROP(TimeOut),
    MV_PROP(Ambiente),
    MV_PROP(Client_Id),
    MV_PROP(Client_Secret),
    MV_PROP(Developer_Aplication),
    MV_PROP(Access_Token_Key),
    MV_PROP(Account_Id),
    MV_PROP(Arquivo_Chave_Privada),
    MV_PROP(Arquivo_Certificado),
    MV_PROP(Arquivo_PFX),
    MV_PROP(Senha_Certificado),
    MV_PROP(Nome_Recebedor),
    MV_PROP(CEP_Recebedor),
    MV_PROP(Cidade_Recebedor),
    MV_PROP(Estado_Recebedor),
    MV_PROP(PSP_Atual),
    MV_PROP(IdCarteiraDigitalMirvanoWeb))

TCarteiradigitalDAO::TCarteiradigitalDAO(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "CARTEIRADIGITAL", TCarteiradigital::StaticClassInfo()) {}

std::unique_ptr<TCarteiradigital> TCarteiradigitalDAO::buscar(const std::string& condicao,
                                                              const TParametrosSql& parametros) {
    return RetornaRegistroDe<TCarteiradigital>(condicao, parametros);
}

bool TCarteiradigitalDAO::inserir(TCarteiradigital& carteira) { return Inserir(carteira); }

bool TCarteiradigitalDAO::alterar(const TCarteiradigital& carteira, const std::string& condicao,
                                  const TParametrosSql& parametros) {
    return Atualizar(carteira, condicao, parametros);
}

bool TCarteiradigitalDAO::isPenseBank(int idCarteira) {
    // Covers a configuration with no wallet, whose Idcarteiradigital keeps its default 0.
    if (idCarteira < 1) return false;
    try {
        plat::db::Query query(Conexao());
        query.SetSQL("SELECT CT.PENSEBANK FROM CARTEIRADIGITAL CT  WHERE CT.ID = :CARTEIRA                    ");
        query.ParamByName("CARTEIRA").AsInteger(idCarteira);
        query.Open();
        // Eof is tested first, so no field is read when the wallet does not exist. An unknown
        // wallet and a PENSEBANK other than 1 both give false.
        return !query.Eof() && query.FieldByName("PENSEBANK").AsInteger() == 1;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\r" + financas::NomeClasseErro(e));
    }
}

TCarteiraDigitalController& TCarteiraDigitalController::get() {
    // Built on the first call and kept until the program ends; it holds no state, so callers share
    // nothing through it.
    static TCarteiraDigitalController instancia;
    return instancia;
}

bool TCarteiraDigitalController::isPenseBank(int idCarteira) {
    try {
        // Obtaining the connection lies inside the try as well, so a failure there gets the same
        // wrapping as a failed query.
        TCarteiradigitalDAO dao(TConexao::getInstancia().getConexao());
        return dao.isPenseBank(idCarteira);
    } catch (const std::exception& e) {
        // The DAO has already added a class name, so a database error "X" arrives as "X" CR
        // "EIBNativeException" and leaves as CR "X" CR "EIBNativeException" CR "Exception"; the
        // last name is that of the DAO's wrapper.
        throw plat::Exception("\r" + std::string(e.what()) + "\r" + financas::NomeClasseErro(e));
    }
}

TConfigcarteiradigitalDAO::TConfigcarteiradigitalDAO(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "CONFIGCARTEIRADIGITAL", TConfigcarteiradigital::StaticClassInfo()) {}

std::unique_ptr<TConfigcarteiradigital> TConfigcarteiradigitalDAO::buscar(const std::string& condicao,
                                                                          const TParametrosSql& parametros) {
    auto configuracao = RetornaRegistroDe<TConfigcarteiradigital>(condicao, parametros);
    // Must come before the wallet check, which reads Idcarteiradigital from the record.
    if (!configuracao) return nullptr;
    // For other wallets TokenPenseBank simply stays empty. Nothing is caught here, so the caller
    // sees the text of the controller or of the token read as it was raised.
    if (TCarteiraDigitalController::get().isPenseBank(configuracao->Idcarteiradigital))
        configuracao->TokenPenseBank = buscarTokenPenseBank(configuracao->Codempresa);
    return configuracao;
}

bool TConfigcarteiradigitalDAO::inserir(TConfigcarteiradigital& configuracao, const std::string& campoRetorno) {
    return Inserir(configuracao, campoRetorno);
}

bool TConfigcarteiradigitalDAO::alterar(const TConfigcarteiradigital& configuracao, const std::string& condicao,
                                        const TParametrosSql& parametros) {
    return Atualizar(configuracao, condicao, parametros);
}

std::string TConfigcarteiradigitalDAO::buscarTokenPenseBank(const std::string& codigoEmpresa) {
    std::string token;
    try {
        plat::db::Query query(Conexao());
        // The branch code travels inside the text, as a literal with its quotes doubled.
        query.SetSQL(" SELECT P.CAMPOBLOB FROM PARADIVEMP P          \r  WHERE P.ID_CODEMPRESA = " +
                     plat::QuotedStr(codigoEmpresa) + "\r    AND P.ID_DESCRICAO  = 'TOKEN_PENSEBANK'  \r");
        query.Open();
        // With no row the token stays empty and no error is raised, so a caller can't tell a
        // missing row from an empty blob.
        if (!query.Eof()) token = query.FieldByName("CAMPOBLOB").AsBlobText();
    } catch (const std::exception& e) {
        throw plat::Exception("Houve um problema ao buscar o ID_Token do PenseBank.\r" + std::string(e.what()) + "\r" +
                              financas::NomeClasseErro(e));
    }
    return token;
}

#include "backoffice/bank-collection/paramrem.h"

#include "platform/db/db.h"
#include "records/cadastros.h"

TParamrem::TParamrem() = default;
TParamrem::~TParamrem() = default;
void TParamrem::SetBancos(std::unique_ptr<TBancos> bancos) { bancos_ = std::move(bancos); }

TParamremDao::TParamremDao(plat::db::Connection& conexao) : conexao_(conexao) {}
TParamremDao::~TParamremDao() = default;

std::unique_ptr<TParamrem> TParamremDao::buscar(const std::string& codEmpresa, const std::string& codBanco,
                                                const std::string& agencia, const std::string& conta) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM PARAMREM WHERE CODEMPRESA = :CODEMPRESA AND CODBANCO = :CODBANCO AND AGENCIA = :AGENCIA"
             " AND CONTA = :CONTA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("CODBANCO").AsString(codBanco);
    q.ParamByName("AGENCIA").AsString(agencia);
    q.ParamByName("CONTA").AsString(conta);
    q.Open();
    if (q.Eof()) return nullptr;
    auto texto = [&](const char* c) {
        plat::db::Field* f = q.FindField(c);
        return f ? f->AsString() : std::string();
    };
    auto inteiro = [&](const char* c) {
        plat::db::Field* f = q.FindField(c);
        return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    auto p = std::make_unique<TParamrem>();
    p->CODEMPRESA = texto("CODEMPRESA");
    p->CODBANCO = texto("CODBANCO");
    p->AGENCIA = texto("AGENCIA");
    p->CONTA = texto("CONTA");
    p->NOCONVENIO = texto("NOCONVENIO");
    p->SEQUENCIAL = texto("SEQUENCIAL");
    if (plat::db::Field* f = q.FindField("SEQUENCIALREM"); f && !f->IsNull()) p->SEQUENCIALREM = f->AsFloat();
    p->DIRETDESTINO = texto("DIRETDESTINO");
    p->MODELO = inteiro("MODELO");
    p->PRAZO = inteiro("PRAZO");
    p->MENSAGEM = texto("MENSAGEM");
    p->NOSSONUMERO = texto("NOSSONUMERO");
    p->DIGCONTA = texto("DIGCONTA");
    p->DIGAGEN = texto("DIGAGEN");
    p->CONVENIOLIDER = texto("CONVENIOLIDER");
    p->CAMINHORETORNO = texto("CAMINHORETORNO");
    p->VARIACAOCARTEIRA = texto("VARIACAOCARTEIRA");
    p->CARTEIRABAIXADESCONTO = texto("CARTEIRABAIXADESCONTO");
    p->CONTACXBAIXADESCONTO = texto("CONTACXBAIXADESCONTO");
    p->DIGITOINICIALNOSSONUM = texto("DIGITOINICIALNOSSONUM");
    p->TIPOCARTEIRA = inteiro("TIPOCARTEIRA");
    p->USACONTAUNICA = texto("USACONTAUNICA");
    p->NUMDIASBAIXADEV = texto("NUMDIASBAIXADEV");
    p->RANGENOSSONUMERO = texto("RANGENOSSONUMERO");
    p->TIPOOPNORDESTE = texto("TIPOOPNORDESTE");
    p->CODDOUSUARIO = texto("CODDOUSUARIO");
    p->CODFLASH = texto("CODFLASH");
    p->NAORECEBERAPOSDIAS = inteiro("NAORECEBERAPOSDIAS");
    p->PREFIXONOSSONUMERSICREDI = texto("PREFIXONOSSONUMERSICREDI");
    p->POSTOCOOPERATIVASICREDI = texto("POSTOCOOPERATIVASICREDI");
    p->ATUALIZARANGEAUTOMATICO = inteiro("ATUALIZARANGEAUTOMATICO");
    p->LOCALPAGAMENTOBOLETO = texto("LOCALPAGAMENTOBOLETO");
    p->ACEITE = inteiro("ACEITE");
    p->CLIENT_SECRET = texto("CLIENT_SECRET");
    p->CLIENT_ID = texto("CLIENT_ID");
    p->APPLICATION_KEY = texto("APPLICATION_KEY");
    q.Close();
    if (!bancosDao_) bancosDao_ = std::make_unique<TBancosDao>(conexao_);
    p->SetBancos(bancosDao_->buscar(p->CODBANCO));
    return p;
}

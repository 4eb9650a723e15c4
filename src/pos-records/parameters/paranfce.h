#pragma once
// The NFC-e parameters of a branch (a row of PARANFCE) and its reader.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TParanfce : public plat::TPersistent {
    MV_CLASS(TParanfce, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Diretorioxsd;
    std::string Diretorioxml;
    std::string Tipoambiente;
    std::string Ufws;
    std::string Arquivologomarca;
    int Diasalerta = 0;
    std::string Regimetributario;
    std::string Idtoken;
    std::string Codigotoken;
    std::string Utilizacontingoffline;
    std::string Utilizacertificadoa3;
    std::string Gerarlog;
    int Tempoesperaconting = 0;
    std::string Contingencia;
    int Intervalo = 0;
    std::string Geraralertas;
    int Tempoaposemissao = 0;
    std::string Emailalerta;
    std::string Solicitasenhacontingoffline;
    std::string Portalfiscal;
    std::string Versaolayout;
    std::string Versaoapl;
    std::string Versaocabecxml;
    std::string Versaodadoscabecxml;
    std::string Versaocancxml;
    std::string Versaoenvilotexml;
    std::string Versaoproclotexml;
    std::string Versaoconssitxml;
    std::string Versaoinutxml;
    std::string Versaoprocdistxml;
    std::string Descabateicms;
    std::string Tipotransmissao;
    std::string Imprimirdanfe;
    std::string Urlwsjixinformatica;
    std::string Urlconsjixinformatica;
    std::string Sincronizanfejix;
    TDateTime Flagmonitor;
    std::string Mensageminteressecontribuinte;
    std::string Solicitarcpfcnpjiniciovenda;
    std::string EnderecoAPI;
    int GERARGRUPOCOMBUSTIVEL = 0;
    int TIMEOUTTRANSMISSAO = 0;
    TDateTime VERSION_CONTINGENCIA;
    TDateTime CONSUMO_INDEVIDO;
    int PERMITECONTINGENCIA = 1;
    bool AGRUPARITENSREPETIDOS = true;
    bool EXIBEDESCONTOITENS = true;
    bool USAENDENTREGAVENDADOMICILIO = false;
    int ACEITAPAGAMENTOPIX = 0;
    std::string TIPOLANCBANCARIO;
    int IMPRIMECOMPROVANTECARTDIGITAL = 0;
    int NUMEROVIASCARTDIGITAL = 0;
    int INFORMA_PRECO_MANUAL_CHECKOUT = 0;
    std::string CODOPER_PAGTO_ELETRONICO;
    std::string CODAJUSTE_PAGTO_ELETRONICO;
    std::string CODPROD_PAGTO_ELETRONICO;
    int CODBARRVENDINC = 0;

    // The accessors the NFC-e code reads by name; the other fields are read directly.
    std::string GetCodempresa() const { return Codempresa; }
    std::string GetDiretorioxml() const { return Diretorioxml; }
    std::string GetTipoambiente() const { return Tipoambiente; }
    std::string GetUtilizacertificadoa3() const { return Utilizacertificadoa3; }
    std::string GetPortalfiscal() const { return Portalfiscal; }
    std::string GetVersaolayout() const { return Versaolayout; }
    std::string GetVersaocancxml() const { return Versaocancxml; }
    std::string GetVersaoprocdistxml() const { return Versaoprocdistxml; }
    void SetCodempresa(const std::string& v) { Codempresa = v; }
    void SetVersaolayout(const std::string& v) { Versaolayout = v; }
};

class TParanfceDao {
public:
    // Keeps the connection; does not own it.
    explicit TParanfceDao(plat::db::Connection& conexao);

    // The PARANFCE row of the branch, or nothing. Optional columns are read only when the database
    // has them; the record keeps its constructor values otherwise. Database errors pass unchanged.
    std::unique_ptr<TParanfce> buscar(const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};

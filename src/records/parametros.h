#pragma once
// Parameter tables read through the parameter cache: PARACAD, PARADIV, PARAMECF, PARAMDAV,
// PARANFE, PARAPESQ, PARATLM and PERFILIMPOSTO_CONFIG, with their data access.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TParacad : public plat::TPersistent {
    MV_CLASS(TParacad, plat::TPersistent)
public:
    std::string Anobase;
    std::string Codempresaprod;  // "S", "E" or no rule
    std::string UsarLog;         // "S": audit rows are written
    std::string Localizaprodutoporempresa;
    double Icmspadrao = 0;  // last-resort ICMS rate of the relieved ICMS

    std::string GetAnobase() const { return Anobase; }
    std::string GetCodempresaprod() const { return Codempresaprod; }
    std::string GetUsarLog() const { return UsarLog; }
};

// One named setting of PARADIV.
class TParaDiv : public plat::TPersistent {
    MV_CLASS(TParaDiv, plat::TPersistent)
public:
    std::string Id_Descricao;
    std::string Tipo;  // "S" text, "C" character, "D" date, "F" float, "I" integer, "B" blob
    std::string CampoString;
    std::string CampoChar;
    TDateTime CampoDate;
    int CampoInteger = 0;
    double CampoFloat = 0;
    std::string Campoblob;
    std::string Legenda;

    std::string GetCampoString() const { return CampoString; }
    TDateTime GetCampoDate() const { return CampoDate; }
    int GetCampoInteger() const { return CampoInteger; }
    double GetCampoFloat() const { return CampoFloat; }
    // An absent entry reads as neutral values.
    static std::string GetCampoString(const TParaDiv* p) { return p ? p->CampoString : std::string(); }
    static TDateTime GetCampoDate(const TParaDiv* p) { return p ? p->CampoDate : TDateTime(); }
    static int GetCampoInteger(const TParaDiv* p) { return p ? p->CampoInteger : 0; }
    static double GetCampoFloat(const TParaDiv* p) { return p ? p->CampoFloat : 0; }
};

class TParamecf : public plat::TPersistent {
    MV_CLASS(TParamecf, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Utilizapafecf;
    int Intervalosincjava = 0;
    int Sincnfcecontingenciajava = 0;  // column added later: 0 on older databases

    // "N" for an absent record.
    static std::string GetUtilizapafecf(const TParamecf* p) { return p ? p->Utilizapafecf : std::string("N"); }
    std::string GetUtilizapafecf() const { return Utilizapafecf; }
    bool GetSincnfcecontingenciajava() const { return Sincnfcecontingenciajava == 1; }
};

class TParamdav : public plat::TPersistent {
    MV_CLASS(TParamdav, plat::TPersistent)
public:
    std::string Codempresa;
    int Efetuarreserva = 0;
    int Validadedavprevenda = 0;
    std::string Mascaraquant;
    std::string Mascaravalor;
    std::string UtilizaConferenciaCega;
    int UsaExpedicaoComplemento = 0;
    std::string Tpodav;
    int ValidarEstoque = 0;
    int AcaoAoValidarEstoque = 0;
    int ValidarEstoquePorGrupo = 0;
    std::string UtilizaControledeEntregasDAV;
};

class TParanfe : public plat::TPersistent {
    MV_CLASS(TParanfe, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Codregtribut;  // "1": simplified tax regime
    std::string Versaolayout;
    int Tipoambiente = 0;
    std::string Diretorioxml;
    std::string Buscardavws;
    // The NF-e road's settings.
    std::string Versaoapl;
    int Usaenviosincrono = 0;
    std::string Log;                     // "S": the NF-e log writes
    std::string Contingencia;
    std::string Versaoproclotexml;
    std::string Versaoenvilotexml;
    std::string Versaodadoscabecxml;
    std::string Ufws;
    std::string Versaocabecxml;
    std::string Versaoconssitxml;
    std::string Portalfiscal;            // the NF-e namespace
    std::string Exibirsenhacertificado;
    std::string Consultarnfe;
    std::string Ordenaritenspor;
    std::string Danfepaisagem;
    std::string Impreferencia;
    std::string Impdescprodgradecompl;
    std::string Imreffabricante;
    double Aliqcredito = 0;
    std::string Diretorioxsd;
    std::string Certificadoa3;           // "S": A3 certificate

    std::string GetCodregtribut() const { return Codregtribut; }
    std::string GetBuscardavws() const { return Buscardavws; }
};

class TParapesq : public plat::TPersistent {
    MV_CLASS(TParapesq, plat::TPersistent)
public:
    std::string Chave1;
    std::string Chave2;
    std::string Chave3;

    std::string GetChave1() const { return Chave1; }
    std::string GetChave2() const { return Chave2; }
    std::string GetChave3() const { return Chave3; }
};

class TParatlm : public plat::TPersistent {
    MV_CLASS(TParatlm, plat::TPersistent)
public:
    std::string Dtmvgeraldtpedido;
    std::string Dtmvgeraldtentrega;
    int Utiliza_Quantidade_Adicional = 0;
};

class TPerfilimposto_config : public plat::TPersistent {
    MV_CLASS(TPerfilimposto_config, plat::TPersistent)
public:
    bool ObrigaPerfilImposto = false;
    bool Usaclassificacaofiscal = false;
    bool Usasegmento = false;
    bool ConsiderarCSOSNPerfil = false;
};

// Readers return a new record owned by the caller, or nothing when no row matches; database
// errors reach the caller unchanged.
class TParacadDao {
public:
    explicit TParacadDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParacad> buscar();
private:
    plat::db::Connection& conexao_;
};

class TParaDivDao {
public:
    explicit TParaDivDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParaDiv> buscar(const std::string& descricao);
    // Update-or-insert by the key. A database error raises "Ocorreu um erro ao tentar inserir ou
    // atualizar os dados da TParaDivDao." + CR + "Motivo: " + the cause.
    bool gravar(const TParaDiv& registro);
private:
    plat::db::Connection& conexao_;
};

class TParamecfDao {
public:
    explicit TParamecfDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParamecf> buscar(const std::string& codEmpresa);
private:
    plat::db::Connection& conexao_;
};

class TParamdavDao {
public:
    explicit TParamdavDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParamdav> buscar(const std::string& codEmpresa);
private:
    plat::db::Connection& conexao_;
};

class TParanfeDao {
public:
    explicit TParanfeDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParanfe> buscar(const std::string& codEmpresa);
private:
    plat::db::Connection& conexao_;
};

class TParapesqDao {
public:
    explicit TParapesqDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParapesq> buscar();
private:
    plat::db::Connection& conexao_;
};

class TParatlmDao {
public:
    explicit TParatlmDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParatlm> buscar();
private:
    plat::db::Connection& conexao_;
};

class TPerfilimpostoConfigDao {
public:
    explicit TPerfilimpostoConfigDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TPerfilimposto_config> buscar();
private:
    plat::db::Connection& conexao_;
};

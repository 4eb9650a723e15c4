#pragma once
// Finance records: card agreements with their per-branch complements, financing, digital
// payments and the customer credit register's data access.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

// A card or agreement's complement for one branch.
class TCartconcompl : public plat::TPersistent {
    MV_CLASS(TCartconcompl, plat::TPersistent)
public:
    std::string Codigo;
    std::string Codempresa;
    double Txcontrato = 0;
};

using TColCartconcompl = plat::TObjectList<TCartconcompl>;

class TCartconcomplDao {
public:
    explicit TCartconcomplDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The complements of a card or agreement in the database's order, or nothing.
    std::unique_ptr<TColCartconcompl> buscar(const std::string& codigo);
private:
    plat::db::Connection& conexao_;
};

// A card administrator or agreement (CARTCON).
class TCartcon : public plat::TPersistent {
    MV_CLASS(TCartcon, plat::TPersistent)
public:
    std::string Codigo;
    std::string Tipo;
    std::string Nome;
    double Percdesc = 0;
    std::string Telefone;
    std::string Contato;
    std::string Codcliente;
    std::string Observacao;
    std::string Codprazo;
    int Diavencimento = 0;
    std::string Credauto;
    std::string Codbanco;
    std::string Codagen;
    std::string Conta;
    double Outrastxs = 0;
    double Vlrcomprovante = 0;
    std::string Contacxa;
    double Taxadefl = 0;
    int Bandeira = 0;  // TEF network number
    std::string Centrocusto;
    int Diascompensacao = 0;
    std::string Contacxaretencao;
    int Numeroparcelas = 0;
    double Indice = 0;
    std::string Desativado;    // "S" deactivated
    std::string Cartaodebito;
    double Taxamensalantecip = 0;
    std::string Tipocartao;
    std::string Importadoportoseguro;
    TDateTime Version;
    // Web-edition ids and branch code, kept as text.
    std::string Cod_conv_java;
    std::string Cod_conv_plano_java;
    std::string Cod_filial_java;
    int Id_filial_java = 0;
    std::string Tipobandeira;
    std::string Tipo_java;
    int Formapagamentoecom = 0;
    int Numeroparcelaecom = 0;
    TColCartconcompl ColCartconcompl;  // owned
    int ModeloCartao = -1;
    int TipoConvenio = 0;
    int IDOperadora = 0;
    std::string ContaCxaAntecipacao;
    int Revisar = 0;
    int IntegraSmartTef = 0;
};

// Financing of a payment.
class TFinanciamento : public plat::TPersistent {
    MV_CLASS(TFinanciamento, plat::TPersistent)
public:
    TFinanciamento() { Reset(); }
    // Empties every text and zeroes every number.
    void Reset();
    std::string Codfinanceira;
    std::string Formapagamento;
    std::string Codplano;
    double Valor = 0;
    double Vlrmensalidade = 0;
    double Seguro = 0;
    int Qtdparcelas = 0;
    double Vlrretencao = 0;
    double Tac = 0;
    // TAC borne by the store. Not published: the financing tables that extend this record have
    // no such column. Nothing writes it, so it reads 0.
    double Tacloja = 0;

    double GetTacloja() const { return Tacloja; }
};

class TPagamentoDigital : public plat::TPersistent {
    MV_CLASS(TPagamentoDigital, plat::TPersistent)
public:
    int Id = 0;
    std::string CodEmpresa;
    std::string TipoPedido;
    std::string CodPedido;
    std::string ID_DAVPV;
    int IdCarteiraDigital = 0;
    int IdPagamento = 0;
    double Valor = 0;
    int Status = 0;
    std::string LinkQrCode;
    TDateTime Data;
    int IdConfigCarteiraDigital = 0;
    int PixOffline = 0;
    std::string Documento;
    int IdLiqPagtoDigital = 0;
    std::string EndToEndID;
};

class TColPagamentoDigital : public plat::TObjectList<TPagamentoDigital> {
public:
    TPagamentoDigital* GetItem(int indice) const { return Items(indice); }
};

// Data access of the customer credit register (CREDITOS).
class TCreditosDaoImpl {
public:
    explicit TCreditosDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    plat::db::Connection& Conexao() const { return conexao_; }
private:
    plat::db::Connection& conexao_;
};

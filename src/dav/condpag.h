#pragma once
// Payment terms (CONDPAG) and the two payment parts of a sale that refer to terms and tickets:
// the payment on terms with its instalments and the ticket payment.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TCondpag : public plat::TObject {
public:
    std::string Codprazo;
    std::string Descricao;
    double Prazo1 = 0;
    double Prazo2 = 0;
    double Prazo3 = 0;
    double Prazo4 = 0;
    double Prazo5 = 0;
    double Prazo6 = 0;
    double Prazo7 = 0;
    double Percent1 = 0;
    double Percent2 = 0;
    double Percent3 = 0;
    double Percent4 = 0;
    double Percent5 = 0;
    double Percent6 = 0;
    double Percent7 = 0;
    std::string Tipoprazo;
    double Aumentopreco1 = 0;
    std::string Gerarcxatotal;
    std::string Descprivenc;
    double Prazo8 = 0;
    double Prazo9 = 0;
    double Prazo10 = 0;
    double Prazo11 = 0;
    double Prazo12 = 0;
    double Prazo13 = 0;
    double Percent8 = 0;
    double Percent9 = 0;
    double Percent10 = 0;
    double Percent11 = 0;
    double Percent12 = 0;
    double Percent13 = 0;
    std::string Codforma;
    int Carencia = 0;
    int Tipovenda = 0;
    std::string Libcredito;
    std::string Txadministracao;
    std::string Mudaprazomedio;
    int Tipointegracao = 0;
    int Diascompensacao = 0;
    std::string Geralancch;
    std::string Codbanco;
    std::string Codagen;
    std::string Conta;
    std::string Contacx;
    std::string Utilizaconvenio;
    double Percautorizado = 0;
    double Percperda = 0;
    std::string Utilizadoem;
    double Taxarentabilidade = 0;
    double Txemissaoboleto = 0;
    int Vencernodia = 0;
    int Numparcelas = 0;
    std::string Formapgtoapenasreceber;
    TDateTime Version;
    std::string Cod_condpag_java;
    int IntervaloDiasParcelas = 0;
    int FormaPgtoOutros = 0;
};

class TCondpagDaoImpl {
public:
    explicit TCondpagDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Nothing when no row matches; NULL columns read "" and 0.
    std::unique_ptr<TCondpag> buscar(const std::string& codPrazo);
    std::unique_ptr<TCondpag> buscarPorIdWeb(const std::string& idWeb);
    bool inserir(const TCondpag& condpag);
    bool alterar(const TCondpag& condpag);

private:
    std::unique_ptr<TCondpag> Busca(const std::string& condicao, const char* parametro, const std::string& valor);
    plat::db::Connection& conexao_;
};

// One instalment of a payment on terms.
class TParcelaPrazo : public plat::TObject {
public:
    int Numero = 0;
    double Valor = 0;  // without interest
    TDateTime Vencimento;
};

// The instalments as the till scheduled them, with the interest rate of a manual schedule.
class TColParcelaPrazo : public plat::TObjectList<TParcelaPrazo> {
public:
    double Juros = 0;
};

// A payment of a sale on terms. It owns nothing: the term and the instalments belong to whoever
// set them.
class TPagamentoPrazo : public plat::TObject {
public:
    TCondpag* Condpag = nullptr;
    TColParcelaPrazo* Parcelas = nullptr;
    TDateTime DataEmissao;
    double Valor = 0;
    bool ParcelasManuais = false;
    std::string TipoDoc;
    double EncargoPrazo = 0;

    // "Erro ao obter total de parcelas sem juros." + CR + the cause on failure.
    double totalParcelas() const;
    // "Erro ao retornar parcela." + CR + the cause for a position outside the list.
    TParcelaPrazo* parcela(int indice) const;
    static double somaParcelas(const TColParcelaPrazo* parcelas);
};

class TPagamentoTicket : public plat::TObject {
public:
    double Quantidade = 0;
    double Valorunitario = 0;
    double Descontoperc = 0;
    double Descontovalor = 0;  // per ticket

    // (unit value - discount value - the percentage of the unit value cut to cents) x quantity;
    // "Erro ao obter total de ticket´s." + CR + the cause on failure.
    double total() const;
};

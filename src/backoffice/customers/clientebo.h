#pragma once
// The customer business object: what other screens ask of a customer, or change in it, without
// the customer screen; the service-order header it consults; the receivable movements reader.
#include <memory>
#include <vector>
#include <string>

#include "core/genericdao.h"
#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"
#include "platform/variant/variant.h"

class TCliente;

// A row of the service-order header (OS_OSCABECALHO), one property per column.
class TOs_oscabecalho : public plat::TPersistent {
    MV_CLASS(TOs_oscabecalho, plat::TPersistent)
public:
    int Idos_oscabecalho = 0;
    std::string Codempresa;
    std::string Codcliente;
    int Idos_colaboradorfaturamto = 0;
    int Idos_colaboradorcancelmto = 0;
    int Idos_colaboradorautoriza = 0;
    int Idos_colaboradoraprovacao = 0;
    int Idos_colaboradoriniciou = 0;
    int Idos_colaboradorfechamto = 0;
    int Idos_colaboradorabertura = 0;
    int Idos_colaboradorexecutor = 0;
    int Idos_colaboradorvendedor = 0;
    int Idos_colaboradorlaudo = 0;
    int Idos_oscabecalhooriginal = 0;
    int Idos_setor = 0;
    int Idos_motivocancelmto = 0;
    int Idos_motivosuspensao = 0;
    int Idos_motivorecusa = 0;
    int Idos_tipoatividade = 0;
    int Idos_tipoatendimento = 0;
    int Idos_seguradora = 0;
    int Idos_contrato = 0;
    int Idos_prisma = 0;
    std::string Codprazo;
    std::string Usuario;
    int Segmento = 0;
    std::string Numerocontrole;
    std::string Numeroformulario;
    int Tipoos = 0;
    int Statusos = 0;
    int Statusatendimento = 0;
    std::string Numerochamado;
    TDateTime Datachamado;
    std::string Horachamado;
    int Faturarservicospor = 0;
    TDateTime Dataterminoorcamento;
    std::string Horaterminoorcamento;
    TDateTime Datavalidadeorcamento;
    TDateTime Dataaberturaos;
    std::string Horaaberturaos;
    TDateTime Dataprevisaoentrega;
    std::string Horaprevisaoentrega;
    TDateTime Datainicioservicos;
    std::string Horainicioservicos;
    TDateTime Dataterminoservicos;
    std::string Horaterminoservicos;
    TDateTime Dataaprovacao;
    std::string Horaaprovacao;
    TDateTime Datarecusa;
    std::string Horarecusa;
    TDateTime Dataconclusaolaudo;
    std::string Horaconclusaolaudo;
    TDateTime Dataautorizacao;
    std::string Horaautorizacao;
    TDateTime Dataparalizacao;
    std::string Horaparalizacao;
    TDateTime Datacancelamento;
    std::string Horacancelamento;
    TDateTime Datafechamento;
    std::string Horafechamento;
    TDateTime Datafaturamento;
    std::string Horafaturamento;
    std::string Orcamentonegociado;
    std::string Clienteavulso;
    std::string Patrimonioavulso;
    double Valornegociado = 0;
    double Valorservicoproprio = 0;
    double Valorservicoterceiro = 0;
    double Valorpecas = 0;
    double Percdescontoitens = 0;
    double Valordescontoitens = 0;
    double Percentualdesconto = 0;
    double Valordesconto = 0;
    double Valordeslocamento = 0;
    double Perccomissao = 0;
    double Percdescontofranquia = 0;
    double Percdescontocomissao = 0;
    double Perccomissaosuperior = 0;
    double Percdesccomissaosuperior = 0;
    double Totaldinheiro = 0;
    double Totalcheque = 0;
    double Totalcontasreceber = 0;
    double Totalconvenio = 0;
    std::string Observacao;
    TDateTime Datasaidaempresa;
    std::string Horasaidaempresa;
    TDateTime Datachegadacliente;
    std::string Horachegadacliente;
    TDateTime Datainicioatendimento;
    std::string Horainicioatendimento;
    TDateTime Dataterminoatendimento;
    std::string Horaterminoatendimento;
    TDateTime Datasaidacliente;
    std::string Horasaidacliente;
    TDateTime Datachegadaempresa;
    std::string Horachegadaempresa;
    int Meiotransporte = 0;
    std::string Placaveiculoutilizado;
    int Kminicialveiculo = 0;
    int Kmfinalveiculo = 0;
    std::string Pontoreferencialocal;
    std::string Marcagarantia;
    std::string Nrocontratogarantia;
    std::string Nrocertificadogarantia;
    std::string Nronfcompra;
    TDateTime Datacompra;
    int Prazogarantiameses = 0;
    std::string Nomerevenda;
    std::string Nroapoliceseguro;
    std::string Nrosinistro;
    TDateTime Datasinistro;
    std::string Tipopedido;
    TDateTime Datacadastro;
    std::string Horacadastro;
    TDateTime Dataatualizacao;
    std::string Horaatualizacao;
    std::string Entreguepor;
    std::string Telefoneentreguepor;
    std::string Textolaudotecnico;
    double Horasexcedentes = 0;
    double Valoracrescimo = 0;
    std::string Codtvenda;
};

class TOs_oscabecalhoDAO : public TGenericDAO {
public:
    explicit TOs_oscabecalhoDAO(plat::db::Connection& conexao);
    // The first header meeting the condition, or nothing.
    std::unique_ptr<TOs_oscabecalho> buscar(const std::string& condicao, const TParametrosSql& parametros = {});
};

// A receivable movement (MOVIREC): the columns the registry reads.
class TMovirec : public plat::TPersistent {
    MV_CLASS(TMovirec, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Tipodocto;
    std::string Coddocto;
    std::string Codcliente;
    std::string Tipomov;
    TDateTime Dt_movimento;
    double Valor = 0;
    // Settlement movements (read by listar).
    std::string Numord;
    double Valormov = 0, Valordesc = 0, Jurosmulta = 0;
    TDateTime Dt_vencimento;
    int Ordemliqreceber = 0, Codliqvalor = 0, Codliqintegrada = 0;
    std::string Codformapgto;
    std::string Descforma;  // the payment form's description, "" without a form
};

// Settlement movements sought by the reprint: the numbers as typed, dates dd/mm/yyyy (empty or
// without digits: no limit; the period applies only when both dates have digits).
struct TFiltroMovirec {
    std::string CodDocto{}, OrdemLiqReceber{}, CodLiqValor{}, CodLiqIntegrada{}, CodCliente{}, DataInicial{}, DataFinal{};
};

class TMovirecDao : public TGenericDAO {
public:
    explicit TMovirecDao(plat::db::Connection& conexao);
    // The first movement meeting the condition, or nothing.
    std::unique_ptr<TMovirec> buscar(const std::string& condicao, const TParametrosSql& parametros = {});
    // The live settlement movements ("04", "05") of a kind (0 individual, 1 batch, 2 by value,
    // 3 integrated) meeting the filter; every value bound. Empty when none.
    std::vector<std::unique_ptr<TMovirec>> listar(const TFiltroMovirec& filtro, int tipo);
    // The open balance of the movement's document: value plus interest less discount and paid.
    double saldoEmAberto(const TMovirec& movimento);
};

class TClienteBO {
public:
    static TClienteBO& getInstancia();
    static TClienteBO& get() { return getInstancia(); }

    // The customer with its complement, cities and states; nothing when absent. The caller owns it.
    std::unique_ptr<TCliente> getCliente(const std::string& codigo);
    // The column of the customer of that code (always bound, never a condition); false with an
    // empty value when there is no such customer. The column must be a plain column name.
    bool getValorCampo(const std::string& codigo, const std::string& campo, plat::Variant& valor);
    // The column of the first customer meeting a fixed condition whose values are bound.
    bool getValorCampoCondicao(const std::string& condicao, const TParametrosSql& parametros,
                               const std::string& campo, plat::Variant& valor);
    bool clienteDesativado(const std::string& codigo);
    bool desbloqueiaCliente(const std::string& codigo, const std::string& nomeFilial, bool silencioso);
    // Nothing happens for a code without a customer.
    void desativaCliente(const std::string& codigo);
    bool possuiCreditos(const std::string& codigo);
    bool bloqueiaAlteracaoCPFCNPJ(const std::string& codigo);

private:
    TClienteBO() = default;
};

/*
 * Declares the in-memory form of a receipt header and of its items, plus one data-access class for
 * each. A caller builds a DAO on an open connection, reads a record, changes its fields and hands
 * it back to be written or names its key to delete it. Header and items are fetched by separate
 * calls and hold no pointer to each other; the company code and the internal receipt number are
 * what ties them. An item also owns a product object, which is why its construction, destruction
 * and product setter are defined out of line. The records do no arithmetic and no validation, so
 * keeping totals and amounts consistent is the caller's job.
 */
#pragma once
// CF-e SAT receipts: the header (CFESATC) and its items (CFESATI) as the point of sale reads,
// updates and deletes them after issuing.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "pos-records/documents/lista.h"

namespace plat::db { class Connection; }
// Only the name is declared, which keeps the product header out of every file that includes this
// one. The price is that nothing inline here may create, delete or look inside a TProduto.
class TProduto;

// Plain value record: its members are strings, numbers and dates, so a copy is independent of the
// original. The fields are public and the accessors add no checks, so reading a field directly and
// calling its getter give the same value.
class TCfesatc {
public:
    std::string Codempresa;
    // Together with Codempresa and Numcupominterno this forms the key that buscar and excluir
    // take. The item record has no such field.
    std::string Numeroserie;
    std::string Numcupominterno;
    std::string Codpedido;
    std::string Tipopedido;
    // The time of day belongs in Horaemissao, a separate text. Because the update drops the time
    // part of dates, a value of 10/05/2024 14:30 put here is saved as 10/05/2024 only. Datasaida
    // and Horasaida are split the same way.
    TDateTime Dt_emissao;
    std::string Codcliente;
    std::string Codoper;
    std::string Codtranspt;
    // A text flag rather than a bool, and empty on a new record, so test it against the stored
    // text and allow for the empty case.
    std::string Cancelado;
    std::string Codvendedor;
    // The amounts are binary doubles starting at 0, and none is derived from another: changing
    // Vlrdesconto leaves Totalcupom as it was. Compare them with a tolerance or after rounding,
    // since 0.1 + 0.2 is not exactly 0.3 in this type.
    double Totalcupom = 0;
    double Vlrbaseicms = 0;
    double Totalicms = 0;
    double Vlrbaseiss = 0;
    double Totaliss = 0;
    double Vlrbasepis = 0;
    double Totalpis = 0;
    double Vlrbasecofins = 0;
    double Totalcofins = 0;
    double Vlrdesconto = 0;
    double Outrasdespesas = 0;
    std::string Dadosadic;
    TDateTime Dt_cancelamento;
    double Valorissretido = 0;
    TDateTime Datasaida;
    std::string Horasaida;
    std::string Horaemissao;
    std::string Codigooperador;
    double Vlraproxtribfederal = 0;
    double Vlraproxtribestadual = 0;
    double Vlraproxtribmunicipal = 0;
    std::string Chaveibpt;
    std::string Sincronizado;
    std::string Erro_sinc_java;
    std::string Coddav;
    // Distinct from Numcupominterno, which is the number the DAO methods search by. Passing this
    // one to buscar would look for a different value.
    std::string NumCupomSAT;
    // Starts at 0, so a record that never had it set looks the same as one set to 0.
    int IDCAIXA = 0;

    // String getters return a copy, so changing the result does not touch the record; changes go
    // through the setter or the public field.
    std::string GetCodempresa() const { return Codempresa; }
    void SetCodempresa(const std::string& v) { Codempresa = v; }
    std::string GetNumeroserie() const { return Numeroserie; }
    void SetNumeroserie(const std::string& v) { Numeroserie = v; }
    std::string GetNumcupominterno() const { return Numcupominterno; }
    void SetNumcupominterno(const std::string& v) { Numcupominterno = v; }
    std::string GetCodpedido() const { return Codpedido; }
    void SetCodpedido(const std::string& v) { Codpedido = v; }
    std::string GetTipopedido() const { return Tipopedido; }
    void SetTipopedido(const std::string& v) { Tipopedido = v; }
    TDateTime GetDt_emissao() const { return Dt_emissao; }
    void SetDt_emissao(TDateTime v) { Dt_emissao = v; }
    std::string GetCodcliente() const { return Codcliente; }
    void SetCodcliente(const std::string& v) { Codcliente = v; }
    std::string GetCodoper() const { return Codoper; }
    void SetCodoper(const std::string& v) { Codoper = v; }
    std::string GetCodtranspt() const { return Codtranspt; }
    void SetCodtranspt(const std::string& v) { Codtranspt = v; }
    std::string GetCancelado() const { return Cancelado; }
    void SetCancelado(const std::string& v) { Cancelado = v; }
    std::string GetCodvendedor() const { return Codvendedor; }
    void SetCodvendedor(const std::string& v) { Codvendedor = v; }
    double GetTotalcupom() const { return Totalcupom; }
    void SetTotalcupom(double v) { Totalcupom = v; }
    double GetVlrbaseicms() const { return Vlrbaseicms; }
    void SetVlrbaseicms(double v) { Vlrbaseicms = v; }
    double GetTotalicms() const { return Totalicms; }
    void SetTotalicms(double v) { Totalicms = v; }
    double GetVlrbaseiss() const { return Vlrbaseiss; }
    void SetVlrbaseiss(double v) { Vlrbaseiss = v; }
    double GetTotaliss() const { return Totaliss; }
    void SetTotaliss(double v) { Totaliss = v; }
    double GetVlrbasepis() const { return Vlrbasepis; }
    void SetVlrbasepis(double v) { Vlrbasepis = v; }
    double GetTotalpis() const { return Totalpis; }
    void SetTotalpis(double v) { Totalpis = v; }
    double GetVlrbasecofins() const { return Vlrbasecofins; }
    void SetVlrbasecofins(double v) { Vlrbasecofins = v; }
    double GetTotalcofins() const { return Totalcofins; }
    void SetTotalcofins(double v) { Totalcofins = v; }
    double GetVlrdesconto() const { return Vlrdesconto; }
    void SetVlrdesconto(double v) { Vlrdesconto = v; }
    double GetOutrasdespesas() const { return Outrasdespesas; }
    void SetOutrasdespesas(double v) { Outrasdespesas = v; }
    std::string GetDadosadic() const { return Dadosadic; }
    void SetDadosadic(const std::string& v) { Dadosadic = v; }
    TDateTime GetDt_cancelamento() const { return Dt_cancelamento; }
    void SetDt_cancelamento(TDateTime v) { Dt_cancelamento = v; }
    double GetValorissretido() const { return Valorissretido; }
    void SetValorissretido(double v) { Valorissretido = v; }
    TDateTime GetDatasaida() const { return Datasaida; }
    void SetDatasaida(TDateTime v) { Datasaida = v; }
    std::string GetHorasaida() const { return Horasaida; }
    void SetHorasaida(const std::string& v) { Horasaida = v; }
    std::string GetHoraemissao() const { return Horaemissao; }
    void SetHoraemissao(const std::string& v) { Horaemissao = v; }
    std::string GetCodigooperador() const { return Codigooperador; }
    void SetCodigooperador(const std::string& v) { Codigooperador = v; }
    double GetVlraproxtribfederal() const { return Vlraproxtribfederal; }
    void SetVlraproxtribfederal(double v) { Vlraproxtribfederal = v; }
    double GetVlraproxtribestadual() const { return Vlraproxtribestadual; }
    void SetVlraproxtribestadual(double v) { Vlraproxtribestadual = v; }
    double GetVlraproxtribmunicipal() const { return Vlraproxtribmunicipal; }
    void SetVlraproxtribmunicipal(double v) { Vlraproxtribmunicipal = v; }
    std::string GetChaveibpt() const { return Chaveibpt; }
    void SetChaveibpt(const std::string& v) { Chaveibpt = v; }
    std::string GetSincronizado() const { return Sincronizado; }
    void SetSincronizado(const std::string& v) { Sincronizado = v; }
    std::string GetErro_sinc_java() const { return Erro_sinc_java; }
    void SetErro_sinc_java(const std::string& v) { Erro_sinc_java = v; }
    std::string GetCoddav() const { return Coddav; }
    void SetCoddav(const std::string& v) { Coddav = v; }
    std::string GetNumCupomSAT() const { return NumCupomSAT; }
    void SetNumCupomSAT(const std::string& v) { NumCupomSAT = v; }
    int GetIDCAIXA() const { return IDCAIXA; }
    void SetIDCAIXA(int v) { IDCAIXA = v; }
};

// One receipt line. It can be neither copied nor moved: the unique_ptr member rules out copying,
// and the declared destructor stops the compiler from generating a move. Pass it by reference or
// hold it through a pointer.
class TCfesati {
public:
    // Defined out of line because it sets up Produto, and creating a product needs the full
    // TProduto type.
    TCfesati();
    // Must stay out of line too. A defaulted destructor written here would make unique_ptr delete
    // an incomplete type, which does not compile in files that lack the product header.
    ~TCfesati();

    std::string Codempresa;
    std::string Numcupominterno;
    // Produto is loaded from this code only when the item is read through the DAO. Assigning a new
    // code afterwards leaves the previous product attached until SetProduto is called.
    std::string Codprod;
    std::string Codgrade;
    // The line number is text, so a plain string comparison puts "10" before "2". Convert it
    // before sorting by number.
    std::string Item;
    // Quantity, unit price, discount and surcharge are stored side by side with Totalitem, and no
    // setter recalculates it. On a new item, SetQuantidade(3) and SetPrecounit(2.50) leave
    // Totalitem at 0 until the caller sets it.
    double Quantidade = 0;
    double Precounit = 0;
    double Descontovlr = 0;
    double Acrescimovlr = 0;
    std::string Cfop;
    std::string Csticms;
    std::string Csosn;
    // Base, rate and amount are three independent values for ICMS, and the same holds for ISS, PIS
    // and COFINS below. After changing a base or a rate, set the matching amount as well.
    double Vlrbaseicms = 0;
    double Aliqicms = 0;
    double Vlricms = 0;
    double Vlrbaseiss = 0;
    double Aliqiss = 0;
    double Vlriss = 0;
    std::string Cstpis;
    double Vlrbasepis = 0;
    double Aliqpis = 0;
    double Vlrpis = 0;
    std::string Cstcofins;
    double Vlrbasecofins = 0;
    double Aliqcofins = 0;
    double Vlrcofins = 0;
    std::string Unidadesaida;
    double Qtdeunidpadrao = 0;
    double Totalitem = 0;
    // The header carries its own Codpedido and Tipopedido. Nothing here keeps the two copies
    // equal, so a change of order must be made in both records.
    std::string Codpedido;
    std::string Tipopedido;
    double VlrAproxTribFederal = 0;
    double VlrAproxTribEstadual = 0;
    double VlrAproxTribMunicipal = 0;
    int IdSeqKit = 0;
    std::unique_ptr<TProduto> Produto;  // the product read by Codprod; empty one after creation

    std::string GetCodempresa() const { return Codempresa; }
    void SetCodempresa(const std::string& v) { Codempresa = v; }
    std::string GetNumcupominterno() const { return Numcupominterno; }
    void SetNumcupominterno(const std::string& v) { Numcupominterno = v; }
    std::string GetCodprod() const { return Codprod; }
    void SetCodprod(const std::string& v) { Codprod = v; }
    std::string GetCodgrade() const { return Codgrade; }
    void SetCodgrade(const std::string& v) { Codgrade = v; }
    std::string GetItem() const { return Item; }
    void SetItem(const std::string& v) { Item = v; }
    double GetQuantidade() const { return Quantidade; }
    void SetQuantidade(double v) { Quantidade = v; }
    double GetPrecounit() const { return Precounit; }
    void SetPrecounit(double v) { Precounit = v; }
    double GetDescontovlr() const { return Descontovlr; }
    void SetDescontovlr(double v) { Descontovlr = v; }
    double GetAcrescimovlr() const { return Acrescimovlr; }
    void SetAcrescimovlr(double v) { Acrescimovlr = v; }
    std::string GetCfop() const { return Cfop; }
    void SetCfop(const std::string& v) { Cfop = v; }
    std::string GetCsticms() const { return Csticms; }
    void SetCsticms(const std::string& v) { Csticms = v; }
    std::string GetCsosn() const { return Csosn; }
    void SetCsosn(const std::string& v) { Csosn = v; }
    double GetVlrbaseicms() const { return Vlrbaseicms; }
    void SetVlrbaseicms(double v) { Vlrbaseicms = v; }
    double GetAliqicms() const { return Aliqicms; }
    void SetAliqicms(double v) { Aliqicms = v; }
    double GetVlricms() const { return Vlricms; }
    void SetVlricms(double v) { Vlricms = v; }
    double GetVlrbaseiss() const { return Vlrbaseiss; }
    void SetVlrbaseiss(double v) { Vlrbaseiss = v; }
    double GetAliqiss() const { return Aliqiss; }
    void SetAliqiss(double v) { Aliqiss = v; }
    double GetVlriss() const { return Vlriss; }
    void SetVlriss(double v) { Vlriss = v; }
    std::string GetCstpis() const { return Cstpis; }
    void SetCstpis(const std::string& v) { Cstpis = v; }
    double GetVlrbasepis() const { return Vlrbasepis; }
    void SetVlrbasepis(double v) { Vlrbasepis = v; }
    double GetAliqpis() const { return Aliqpis; }
    void SetAliqpis(double v) { Aliqpis = v; }
    double GetVlrpis() const { return Vlrpis; }
    void SetVlrpis(double v) { Vlrpis = v; }
    std::string GetCstcofins() const { return Cstcofins; }
    void SetCstcofins(const std::string& v) { Cstcofins = v; }
    double GetVlrbasecofins() const { return Vlrbasecofins; }
    void SetVlrbasecofins(double v) { Vlrbasecofins = v; }
    double GetAliqcofins() const { return Aliqcofins; }
    void SetAliqcofins(double v) { Aliqcofins = v; }
    double GetVlrcofins() const { return Vlrcofins; }
    void SetVlrcofins(double v) { Vlrcofins = v; }
    std::string GetUnidadesaida() const { return Unidadesaida; }
    void SetUnidadesaida(const std::string& v) { Unidadesaida = v; }
    double GetQtdeunidpadrao() const { return Qtdeunidpadrao; }
    void SetQtdeunidpadrao(double v) { Qtdeunidpadrao = v; }
    double GetTotalitem() const { return Totalitem; }
    void SetTotalitem(double v) { Totalitem = v; }
    std::string GetCodpedido() const { return Codpedido; }
    void SetCodpedido(const std::string& v) { Codpedido = v; }
    std::string GetTipopedido() const { return Tipopedido; }
    void SetTipopedido(const std::string& v) { Tipopedido = v; }
    double GetVlrAproxTribFederal() const { return VlrAproxTribFederal; }
    void SetVlrAproxTribFederal(double v) { VlrAproxTribFederal = v; }
    double GetVlrAproxTribEstadual() const { return VlrAproxTribEstadual; }
    void SetVlrAproxTribEstadual(double v) { VlrAproxTribEstadual = v; }
    double GetVlrAproxTribMunicipal() const { return VlrAproxTribMunicipal; }
    void SetVlrAproxTribMunicipal(double v) { VlrAproxTribMunicipal = v; }
    int GetIdSeqKit() const { return IdSeqKit; }
    void SetIdSeqKit(int v) { IdSeqKit = v; }
    // Lends the product without giving up ownership. The pointer is good only while the item lives
    // and its product is not replaced; the caller must not delete it.
    TProduto* GetProduto() const { return Produto.get(); }
    // Takes ownership, so a caller with a named pointer passes it with std::move and is left
    // holding null. The body is out of line because replacing the old product deletes it, which
    // needs the complete type.
    void SetProduto(std::unique_ptr<TProduto> v);
};

// Adds nothing to the template. Being a class of its own rather than an alias, it can be
// forward-declared by name in other headers.
class TColCfesati : public TListaRegistros<TCfesati> {};

// Access to receipt headers. It keeps no record between calls, only the connection, so one object
// can serve many receipts.
class TCfesatcDao {
public:
    // Stores a reference and does not own the connection, which must outlive this object. The
    // constructor is explicit so that a connection is not silently turned into a DAO in a call.
    explicit TCfesatcDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Serial and internal number come back trimmed; nothing when absent.
    std::unique_ptr<TCfesatc> buscar(const std::string& codEmpresa, const std::string& numeroSerie,
                                     const std::string& numCupomInterno);
    // Dates written without their time; true also when no row matched.
    bool alterar(const TCfesatc& cupom);
    // Takes the same three values in the same order as buscar. All are strings, so swapped
    // arguments still compile and simply name another receipt.
    bool excluir(const std::string& codEmpresa, const std::string& numeroSerie, const std::string& numCupomInterno);

private:
    plat::db::Connection& conexao_;
};

// Access to receipt lines. Its methods identify the receipt by company and internal number alone,
// without the serial number that the header methods require.
class TCfesatiDao {
public:
    explicit TCfesatiDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Nothing (not an empty list) when the receipt has no items. An item with a product code gets
    // the product the counter search finds for it (no branch price, no detail).
    std::unique_ptr<TColCfesati> listar(const std::string& codEmpresa, const std::string& numCupomInterno);
    // The item comes in as const, so the call cannot write anything back into the caller's record.
    bool alterar(const TCfesati& item);
    // Five strings name the line: the receipt's two, then product, grade and item number. The
    // compiler cannot catch a wrong order, so check it at each call, above all codGrade against
    // item.
    bool excluir(const std::string& codEmpresa, const std::string& numCupomInterno, const std::string& codProd,
                 const std::string& codGrade, const std::string& item);

private:
    // A reference member cannot be reseated, so a DAO stays on one connection for life and cannot
    // be assigned to another.
    plat::db::Connection& conexao_;
};

/*
 * Models a coupon in memory and declares how its lines reach the database. A TEncerra owns a list
 * of TVendpdv lines, and each line owns its related records. TVendpdvDaoImpl borrows a connection,
 * reads a line without changing it and updates the row its key fields select, so those fields must
 * be filled before a write. The closing amounts stay in TEncerra, where the subtotal is computed
 * from them.
 */
#pragma once
// Point-of-sale sale lines (VENDPDV) and the closing record of a coupon in memory, with the data
// access that writes a line back: all its columns, or only its apportioned share.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }
// Names are enough here because constructors, destructors and the setters that replace these
// records are defined in the source file. Code that looks inside a record needs that record's own
// header.
class TProduto;
class TCliente;
class TFiliais;

// One VENDPDV row; owns its product, customer and branch records (empty ones after creation).
class TVendpdv : public plat::TPersistent {
    MV_CLASS(TVendpdv, plat::TPersistent)
public:
    // After this the three record getters return non-null, until a setter stores null.
    TVendpdv();
    ~TVendpdv() override;

    // Pdv, Cupom and Item belong to the row key of both updates, together with Codgrade, Id_item,
    // the product code and the branch's Codempresa. A wrong value in one of them selects another
    // row or none.
    std::string Pdv;
    std::string Cupom;
    std::string Item;
    // From here on, alterar writes back every field that is not part of the key. A line filled
    // only in part therefore overwrites the remaining columns with empty text and zeros, so load
    // or fill the whole line first.
    double Quantidade = 0;
    double Vlrunit = 0;
    std::string Codprazo;
    std::string Codsaida;
    double Aliqicms = 0;
    std::string Tipoaliqzero;
    std::string Baixouest;
    // Part of the row key, so neither update can change the stored value.
    std::string Codgrade;
    std::string Maquina;
    double Vlrdesc = 0;
    std::string Cancelado;
    std::string Flag;
    std::string Numserie;
    std::string Codaliqicms;
    double Baseicms = 0;
    std::string Unidadesaida;
    double Totalitem = 0;
    std::string Espelhodetalhecupom;
    double Vlracres = 0;
    double Valortotal = 0;
    // An integer key field, separate from the text field Item; both must match the stored row.
    int Id_item = 0;
    std::string Totalizadoricms;
    // Written by alterarRateio together with Valoricms. A full alterar writes both as well, so
    // calling it later with old values here undoes the apportionment.
    double TotalRateado = 0;
    std::string Iat;
    std::string Ippt;
    int Casasdecimaisqtde = 0;
    int Casasdecimaisvlr = 0;
    double Qtdecancelada = 0;
    double Vlrcancelado = 0;
    double Vlrcancelamentoacrescimo = 0;
    std::string Descricao;
    std::string Coo;
    double Totalitemimpressora = 0;
    double Valoricms = 0;
    std::string Codigooperador;
    // Identifies the row in alterarRateio only; alterar reads the code from Produto instead.
    std::string Codprod;

    // When null, alterar binds an empty product code to the key.
    std::unique_ptr<TProduto> Produto;
    std::unique_ptr<TCliente> Cliente;  // null: written as the walk-in customer "00000000"
    // Supplies Codempresa to the key of both updates; when null, an empty code is bound.
    std::unique_ptr<TFiliais> Filial;

    // The text getters return copies, so changing a result does not touch the line. The setters
    // store values as given, without checks or conversion, and the fields are public as well.
    std::string GetPdv() const { return Pdv; }
    void SetPdv(const std::string& v) { Pdv = v; }
    std::string GetCupom() const { return Cupom; }
    void SetCupom(const std::string& v) { Cupom = v; }
    std::string GetItem() const { return Item; }
    void SetItem(const std::string& v) { Item = v; }
    double GetQuantidade() const { return Quantidade; }
    void SetQuantidade(double v) { Quantidade = v; }
    double GetVlrunit() const { return Vlrunit; }
    void SetVlrunit(double v) { Vlrunit = v; }
    std::string GetCodprazo() const { return Codprazo; }
    void SetCodprazo(const std::string& v) { Codprazo = v; }
    std::string GetCodsaida() const { return Codsaida; }
    void SetCodsaida(const std::string& v) { Codsaida = v; }
    double GetAliqicms() const { return Aliqicms; }
    void SetAliqicms(double v) { Aliqicms = v; }
    std::string GetTipoaliqzero() const { return Tipoaliqzero; }
    void SetTipoaliqzero(const std::string& v) { Tipoaliqzero = v; }
    std::string GetBaixouest() const { return Baixouest; }
    void SetBaixouest(const std::string& v) { Baixouest = v; }
    std::string GetCodgrade() const { return Codgrade; }
    void SetCodgrade(const std::string& v) { Codgrade = v; }
    std::string GetMaquina() const { return Maquina; }
    void SetMaquina(const std::string& v) { Maquina = v; }
    double GetVlrdesc() const { return Vlrdesc; }
    void SetVlrdesc(double v) { Vlrdesc = v; }
    std::string GetCancelado() const { return Cancelado; }
    void SetCancelado(const std::string& v) { Cancelado = v; }
    std::string GetFlag() const { return Flag; }
    void SetFlag(const std::string& v) { Flag = v; }
    std::string GetNumserie() const { return Numserie; }
    void SetNumserie(const std::string& v) { Numserie = v; }
    std::string GetCodaliqicms() const { return Codaliqicms; }
    void SetCodaliqicms(const std::string& v) { Codaliqicms = v; }
    double GetBaseicms() const { return Baseicms; }
    void SetBaseicms(double v) { Baseicms = v; }
    std::string GetUnidadesaida() const { return Unidadesaida; }
    void SetUnidadesaida(const std::string& v) { Unidadesaida = v; }
    double GetTotalitem() const { return Totalitem; }
    void SetTotalitem(double v) { Totalitem = v; }
    std::string GetEspelhodetalhecupom() const { return Espelhodetalhecupom; }
    void SetEspelhodetalhecupom(const std::string& v) { Espelhodetalhecupom = v; }
    double GetVlracres() const { return Vlracres; }
    void SetVlracres(double v) { Vlracres = v; }
    double GetValortotal() const { return Valortotal; }
    void SetValortotal(double v) { Valortotal = v; }
    int GetId_item() const { return Id_item; }
    void SetId_item(int v) { Id_item = v; }
    std::string GetTotalizadoricms() const { return Totalizadoricms; }
    void SetTotalizadoricms(const std::string& v) { Totalizadoricms = v; }
    double GetTotalRateado() const { return TotalRateado; }
    void SetTotalRateado(double v) { TotalRateado = v; }
    std::string GetIat() const { return Iat; }
    void SetIat(const std::string& v) { Iat = v; }
    std::string GetIppt() const { return Ippt; }
    void SetIppt(const std::string& v) { Ippt = v; }
    int GetCasasdecimaisqtde() const { return Casasdecimaisqtde; }
    void SetCasasdecimaisqtde(int v) { Casasdecimaisqtde = v; }
    int GetCasasdecimaisvlr() const { return Casasdecimaisvlr; }
    void SetCasasdecimaisvlr(int v) { Casasdecimaisvlr = v; }
    double GetQtdecancelada() const { return Qtdecancelada; }
    void SetQtdecancelada(double v) { Qtdecancelada = v; }
    double GetVlrcancelado() const { return Vlrcancelado; }
    void SetVlrcancelado(double v) { Vlrcancelado = v; }
    double GetVlrcancelamentoacrescimo() const { return Vlrcancelamentoacrescimo; }
    void SetVlrcancelamentoacrescimo(double v) { Vlrcancelamentoacrescimo = v; }
    std::string GetDescricao() const { return Descricao; }
    void SetDescricao(const std::string& v) { Descricao = v; }
    std::string GetCoo() const { return Coo; }
    void SetCoo(const std::string& v) { Coo = v; }
    double GetTotalitemimpressora() const { return Totalitemimpressora; }
    void SetTotalitemimpressora(double v) { Totalitemimpressora = v; }
    double GetValoricms() const { return Valoricms; }
    void SetValoricms(double v) { Valoricms = v; }
    std::string GetCodigooperador() const { return Codigooperador; }
    void SetCodigooperador(const std::string& v) { Codigooperador = v; }
    std::string GetCodprod() const { return Codprod; }
    void SetCodprod(const std::string& v) { Codprod = v; }
    // The line keeps ownership: the pointer is valid only until the record is replaced or the line
    // is destroyed. The same holds for the customer and branch getters.
    TProduto* GetProduto() const { return Produto.get(); }
    // Does not copy the product's code into Codprod. Set both when the line will go through both
    // updates.
    void SetProduto(std::unique_ptr<TProduto> v);
    TCliente* GetCliente() const { return Cliente.get(); }
    void SetCliente(std::unique_ptr<TCliente> v);
    TFiliais* GetFilial() const { return Filial.get(); }
    void SetFilial(std::unique_ptr<TFiliais> v);
};

// Lines of one coupon; the closing record that holds the list owns them.
class TColVendpdv : public plat::TObjectList<TVendpdv> {
public:
    // Returns a line by its position in the list, which still owns it. It is unrelated to
    // TVendpdv::GetItem, which returns a line's item text.
    TVendpdv* GetItem(int indice) const { return Items(indice); }
};

// The closing of one coupon: amounts paid, adjustment and lines. Not stored by itself.
class TEncerra {
public:
    TEncerra();
    // Defined in the source file, where TFiliais is complete and can be deleted.
    ~TEncerra();

    // Coupon and register are stored for the closing alone; the lines carry their own, and nothing
    // here copies these values to them.
    void SetCupom(const std::string& v) { Cupom = v; }
    void SetPdv(const std::string& v) { Pdv = v; }
    // There is no matching setter: fill the branch through this pointer or replace the public
    // field.
    TFiliais* GetFilial() const { return Filial.get(); }
    double GetVlrdesconto() const { return Vlrdesconto; }
    // Give the discount as a positive amount, since Subtotal adds it back and Tipodescacresc
    // ignores values that are not above zero.
    void SetVlrdesconto(double v) { Vlrdesconto = v; }
    double GetVlracrescimo() const { return Vlracrescimo; }
    // Also a positive amount; Subtotal is what subtracts it.
    void SetVlracrescimo(double v) { Vlracrescimo = v; }
    void SetVlrcheque(double v) { Vlrcheque = v; }
    void SetVlrchpredatado(double v) { Vlrchpredatado = v; }
    void SetVlrconvenio(double v) { Vlrconvenio = v; }
    void SetVlrdinheiro(double v) { Vlrdinheiro = v; }
    // Change is a positive amount, and the cash field must hold what was handed over before
    // change: cash 50 with change 8 counts as 42 in Subtotal.
    void SetVlrtroco(double v) { Vlrtroco = v; }
    void SetVlrreceber(double v) { Vlrreceber = v; }
    void SetVlrcartao(double v) { Vlrcartao = v; }
    void SetVlrticket(double v) { Vlrticket = v; }
    void SetVlrcredito(double v) { Vlrcredito = v; }
    void SetVlrfinanceira(double v) { Vlrfinanceira = v; }
    void SetIat(const std::string& v) { Iat = v; }
    // Lines are added through this pointer. Subtotal works from the payments and does not read
    // them.
    TColVendpdv* GetItens() const { return Itens.get(); }

    // The value of the lines before the adjustment: discount + amounts paid (cash net of
    // change) - increase.
    double Subtotal() const;
    // "D" discount (wins over an increase), "A" increase, " " neither.
    std::string Tipodescacresc() const;

    std::string Cupom;
    std::string Pdv;
    std::unique_ptr<TFiliais> Filial;
    // The amounts start at zero so that a form of payment that was not used adds nothing to
    // Subtotal.
    double Vlrdesconto = 0;
    double Vlracrescimo = 0;
    double Vlrcheque = 0;
    double Vlrchpredatado = 0;
    double Vlrconvenio = 0;
    double Vlrdinheiro = 0;
    double Vlrtroco = 0;
    double Vlrreceber = 0;
    double Vlrcartao = 0;
    double Vlrticket = 0;
    double Vlrcredito = 0;
    double Vlrfinanceira = 0;
    // Separate from the Iat of each line; setting one does not change the other.
    std::string Iat;
    std::unique_ptr<TColVendpdv> Itens;
};

// Updates existing VENDPDV rows from lines in memory. Use one object for all the lines of a
// coupon, because the apportionment statement is kept inside it and a new object would have to
// build it again.
class TVendpdvDaoImpl {
public:
    explicit TVendpdvDaoImpl(plat::db::Connection& conexao);
    ~TVendpdvDaoImpl();
    // Copying is disabled because the object owns one cached update whose parameter pointers refer
    // to its own query.
    TVendpdvDaoImpl(const TVendpdvDaoImpl&) = delete;
    TVendpdvDaoImpl& operator=(const TVendpdvDaoImpl&) = delete;
    // Every column of the row keyed by the line (product code from the product record); true
    // when a row changed.
    bool alterar(const TVendpdv& linha);
    // The apportioned total and ICMS value of the row keyed by the line's own `Codprod` (the
    // one the coupon business object fills); true when a row changed.
    bool alterarRateio(const TVendpdv& linha);
    // This and the next method only forward to the two above, with the same result and the same
    // exceptions.
    bool Atualiza(const TVendpdv& linha) { return alterar(linha); }
    bool AtualizaRateio(const TVendpdv& linha) { return alterarRateio(linha); }

private:
    // Borrowed, so it must outlive this object; the cached query is built on it too.
    plat::db::Connection& conexao_;
    // The apportionment's update, kept ready with its parameters for every line of a coupon.
    struct Rateio;
    // Null until the first alterarRateio, then reused until this object is destroyed.
    std::unique_ptr<Rateio> rateio_;
};

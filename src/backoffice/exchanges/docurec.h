/*
 * Holds one receivable in memory as plain fields plus two owned records, the customer and the
 * convenio. A macro generates each simple column with its getter and setter, and the setters meet
 * in one list of changed names. Readers fill a record through these same setters and then clear
 * the list, so what stands in it afterwards is what later code changed. The list carries the field
 * names as spelled here, such as Dt_venda.
 */
#pragma once
// A receivable document (one DOCUREC row: one instalment of a customer's debt). Every setter
// notes the column it changed, so that a writer can send only what changed and a reader can
// hand out a record that reports no change.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TCliente;
class TCartcon;

// The setter compares first, so storing the value already held notes nothing: setting 0 on a fresh
// double leaves the list as it was. Doubles are compared exactly, without tolerance. Each
// expansion ends under private, so a member declared after one needs its own access label.
#define MV_DOCUREC_CAMPO(Tipo, Nome)                                                  \
public:                                                                              \
    const Tipo& Get##Nome() const { return F##Nome; }                                \
    void Set##Nome(const Tipo& valor) {                                              \
        if (!(F##Nome == valor)) { F##Nome = valor; Alterou(#Nome); }                \
    }                                                                                \
                                                                                     \
private:                                                                             \
    Tipo F##Nome{};

class TDocurec {
public:
    // Constructor and destructor are defined in the .cpp, since a unique_ptr to a forward-declared
    // type cannot be destroyed here.
    TDocurec();
    ~TDocurec();
    TDocurec(const TDocurec&) = delete;
    TDocurec& operator=(const TDocurec&) = delete;

    // The customer; an empty one is made on first read when none is set.
    TCliente* GetCliente();
    // Unlike the column setters, this and SetConvenio note a change on each call, even when handed
    // null or an equal record. The record takes ownership, and pointers got earlier from the
    // getter become invalid.
    void SetCliente(std::unique_ptr<TCliente> cliente);
    // Null when no convenio is set; unlike GetCliente it makes none.
    TCartcon* GetConvenio() const { return convenio_.get(); }
    void SetConvenio(std::unique_ptr<TCartcon> convenio);

    // Columns changed since the record was made or the list was last cleared.
    std::vector<std::string>& CamposAlterados() { return alterados_; }
    const std::vector<std::string>& CamposAlterados() const { return alterados_; }

    MV_DOCUREC_CAMPO(std::string, Codempresa)
    MV_DOCUREC_CAMPO(std::string, Tipodocto)
    MV_DOCUREC_CAMPO(std::string, Coddocto)
    MV_DOCUREC_CAMPO(TDateTime, Dt_venda)
    MV_DOCUREC_CAMPO(TDateTime, Dt_emissao)
    MV_DOCUREC_CAMPO(TDateTime, Dt_vencimento)
    MV_DOCUREC_CAMPO(std::string, Codmoeda)
    MV_DOCUREC_CAMPO(double, Valorvenda)
    MV_DOCUREC_CAMPO(double, Valordocto)
    MV_DOCUREC_CAMPO(double, Valordesc)
    MV_DOCUREC_CAMPO(double, Valorpago)
    MV_DOCUREC_CAMPO(double, Valordevol)
    MV_DOCUREC_CAMPO(std::string, Nossonumero)
    MV_DOCUREC_CAMPO(std::string, Numord)
    MV_DOCUREC_CAMPO(std::string, Numdocorig)
    MV_DOCUREC_CAMPO(std::string, Codbanco)
    MV_DOCUREC_CAMPO(std::string, Agencia)
    MV_DOCUREC_CAMPO(std::string, Conta)
    MV_DOCUREC_CAMPO(std::string, Codvendedor)
    MV_DOCUREC_CAMPO(std::string, Codcart)
    MV_DOCUREC_CAMPO(double, Comissao)
    MV_DOCUREC_CAMPO(std::string, Contacxa)
    MV_DOCUREC_CAMPO(std::string, Emitiuboleta)
    MV_DOCUREC_CAMPO(std::string, Sist_manu)
    MV_DOCUREC_CAMPO(std::string, Situacao)
    MV_DOCUREC_CAMPO(std::string, Observacao)
    MV_DOCUREC_CAMPO(std::string, Codoper)
    MV_DOCUREC_CAMPO(std::string, Ordem)
    MV_DOCUREC_CAMPO(double, Quantitens)
    MV_DOCUREC_CAMPO(double, Txantecip)
    MV_DOCUREC_CAMPO(double, Despadic)
    MV_DOCUREC_CAMPO(std::string, Anotacoes)
    MV_DOCUREC_CAMPO(std::string, Numdocbco)
    MV_DOCUREC_CAMPO(std::string, Tipovinculo)
    MV_DOCUREC_CAMPO(std::string, Codplanovinculo)
    MV_DOCUREC_CAMPO(std::string, Codformavinculo)
    MV_DOCUREC_CAMPO(double, Taxaretencao)
    MV_DOCUREC_CAMPO(int, Codproj)
    MV_DOCUREC_CAMPO(double, Descfinanc)
    MV_DOCUREC_CAMPO(std::string, Codcobrador)
    MV_DOCUREC_CAMPO(double, Txmanutencao)
    MV_DOCUREC_CAMPO(std::string, Gerouremessa)
    MV_DOCUREC_CAMPO(std::string, Codautorizacao)
    MV_DOCUREC_CAMPO(std::string, Doctoautorizacao)
    MV_DOCUREC_CAMPO(int, IncluiDoctoSpedF500)
    MV_DOCUREC_CAMPO(int, Status_Boleto)
    MV_DOCUREC_CAMPO(std::string, QrCode_Boleto)
    // Left as made by the reader.
    MV_DOCUREC_CAMPO(std::string, CodCliente)
    MV_DOCUREC_CAMPO(std::string, Bandeira)
    MV_DOCUREC_CAMPO(std::string, ProdutoBandeira)
    MV_DOCUREC_CAMPO(double, AcrescimoBoleto)

private:
    // Adds the name unless it is already listed.
    void Alterou(const char* campo);
    std::unique_ptr<TCliente> cliente_;
    std::unique_ptr<TCartcon> convenio_;
    std::vector<std::string> alterados_;
};

#undef MV_DOCUREC_CAMPO

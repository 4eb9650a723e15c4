/*
 * Gathers two flat record kinds, each in its own owning list, under one TRegistroJ. Invoice and
 * item records hold no pointers to each other; they have CNPJ, DataEmissao, NumNotaFiscal,
 * SerieNotaFiscal, ChaveAcesso and TipoDoc in common, so a link between them rests on equal
 * values.
 */
#pragma once
// Invoice registers J1 (invoices issued at the point of sale) and J2 (their items) of the
// PAF-ECF export, read by the data module from ECF_REGISTROJ1 and ECF_REGISTROJ2.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "statutory/listas.h"

class TNotaFiscalEmitida {
public:
    // Numeric members start at zero and texts empty, so a record that is only partly filled still
    // holds defined values.
    int Id = 0;
    std::string CNPJ;
    TDateTime DataEmissao;
    double Subtotal = 0;
    double DescSubtotal = 0;
    std::string IndTipoDesc;
    double AcrescSubtotal = 0;
    std::string IndTipoAcresc;
    double ValorTotLiq = 0;
    std::string IndCancelamento;
    double ValorCancAcresc = 0;
    std::string OrdemDescAcresc;
    std::string NomeCliente;
    std::string CgcCliente;
    std::string NumNotaFiscal;
    std::string SerieNotaFiscal;
    std::string ChaveAcesso;
    std::string TipoDoc;
};

class TDetalheNotaFiscalEmitida {
public:
    int Id = 0;
    std::string CNPJ;
    TDateTime DataEmissao;
    std::string Item;
    std::string CodProd;
    std::string Descricao;
    double Quantidade = 0;
    std::string Unidade;
    double ValorUnit = 0;
    double DescItem = 0;
    double AcrescItem = 0;
    double ValorTotLiq = 0;
    std::string TotalizadorParc;
    int CasasDecQuant = 0;
    int CasasDecValor = 0;
    std::string NumNotaFiscal;
    std::string SerieNotaFiscal;
    std::string ChaveAcesso;
    std::string TipoDoc;
};

class TJ1 : public estatutario::TListaDona<TNotaFiscalEmitida> {};
class TJ2 : public estatutario::TListaDona<TDetalheNotaFiscalEmitida> {};

class TRegistroJ {
public:
    // Both lists exist from construction, so a new TRegistroJ has empty lists rather than null
    // ones. In TRegistrosPAFECF the whole RegistroJ may be absent, so test that pointer first.
    TRegistroJ() : J1(std::make_unique<TJ1>()), J2(std::make_unique<TJ2>()) {}
    std::unique_ptr<TJ1> J1;
    std::unique_ptr<TJ2> J2;
};

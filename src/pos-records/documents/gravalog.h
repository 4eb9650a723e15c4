/*
 * Holds register rows and an owning list of them. One macro declares getter, setter and field for
 * each property, and the setters are defined in the source file, where trimming and zero padding
 * happen. A row is filled through its setters and then moved into the list, which hands out plain
 * pointers.
 */
#pragma once
// One row of the PAF-ECF DAV registers D2, D3 or D4 in memory. Some setters normalise the value
// into the fixed-width form the registers need.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

// Getters return a reference into the row, valid while the row lives. The braces zero the numeric
// fields. The expansion ends in a private section, so whatever follows the last property needs its
// own access label.
#define MV_GRAVALOG_PROP(Tipo, Nome)                           \
public:                                                        \
    const Tipo& Get##Nome() const { return F##Nome; }          \
    void Set##Nome(const Tipo& valor);                         \
private:                                                       \
    Tipo F##Nome{};

class TGravaLog {
    MV_GRAVALOG_PROP(std::string, Codempresa)
    MV_GRAVALOG_PROP(std::string, Numdav)
    MV_GRAVALOG_PROP(int, Numitem)
    MV_GRAVALOG_PROP(TDateTime, Data)
    MV_GRAVALOG_PROP(std::string, Hora_alteracao)
    MV_GRAVALOG_PROP(std::string, Tipoalteracao)
    MV_GRAVALOG_PROP(int, Id)
    MV_GRAVALOG_PROP(std::string, Cnpjemitente)
    MV_GRAVALOG_PROP(std::string, Nrofabricacaoecf)
    MV_GRAVALOG_PROP(std::string, Mfadicional)
    MV_GRAVALOG_PROP(std::string, Tipoecf)
    MV_GRAVALOG_PROP(std::string, Marcaecf)
    MV_GRAVALOG_PROP(std::string, Modeloecf)
    MV_GRAVALOG_PROP(std::string, Cooimpressao)
    MV_GRAVALOG_PROP(std::string, Titulodav)
    MV_GRAVALOG_PROP(double, Valordav)
    MV_GRAVALOG_PROP(std::string, Cooecffiscal)
    MV_GRAVALOG_PROP(int, Sequencialecffiscal)
    MV_GRAVALOG_PROP(std::string, Nomecliente)
    MV_GRAVALOG_PROP(std::string, Cnpjcliente)
    MV_GRAVALOG_PROP(TDateTime, Version)
    MV_GRAVALOG_PROP(std::string, Codprod)
    MV_GRAVALOG_PROP(std::string, Descricao)
    MV_GRAVALOG_PROP(double, Quantidade)
    MV_GRAVALOG_PROP(std::string, Unidade)
    MV_GRAVALOG_PROP(double, Vlrunit)
    MV_GRAVALOG_PROP(double, Vlrdesc)
    MV_GRAVALOG_PROP(double, Vlracresc)
    MV_GRAVALOG_PROP(double, Totalliquido)
    MV_GRAVALOG_PROP(std::string, Sittribut)
    MV_GRAVALOG_PROP(double, Aliquota)
    MV_GRAVALOG_PROP(std::string, Cancelado)
    MV_GRAVALOG_PROP(int, Casasdecimaisqtde)
    MV_GRAVALOG_PROP(int, Casasdecimaisvalor)
public:
    // A plain public field: unlike the properties, it is stored exactly as assigned.
    std::string Referencia;
};

#undef MV_GRAVALOG_PROP

// A list of register rows; it owns them.
class TColecaoGravaLog {
public:
    // Takes over the row; the caller's pointer is empty afterwards.
    void Add(std::unique_ptr<TGravaLog> registro) { itens_.push_back(std::move(registro)); }
    int Count() const { return static_cast<int>(itens_.size()); }
    TGravaLog* GetItem(int posicao) const;

private:
    // Rows are held by pointer, so addresses from GetItem stay valid when the list grows.
    std::vector<std::unique_ptr<TGravaLog>> itens_;
};

#pragma once
// Builder-internal helpers shared by the NFC-e builder's files.
#include <string>

#include "fiscal-docs/nfce/gerarxmlnfce.h"

namespace plat::db {
class Query;
}
struct TContextoNFCe;

namespace nfceinterno {

std::string Campo(plat::db::Query& q, const char* nome);
// A column of the issuer, which comes with the header row under the prefix "EMIT_".
std::string Emit(plat::db::Query& cabecalho, const char* nome);
double Num(plat::db::Query& q, const char* nome);
// Written unless empty or "0.000" (the element helper's rules); "0.00" kept.
void Add(TDocumentoNFe* doc, TNoNFe* pai, const char* tag, const std::string& valor);
// The same, but "0.00" is left out too.
void AddNZ(TDocumentoNFe* doc, TNoNFe* pai, const char* tag, const std::string& valor);
std::string F2(double v);
std::string F4(double v);
void AdicionaCDATA(TDocumentoNFe* doc, TNoNFe* no, const std::string& texto);
// Today on or after the date of the PARADIV / PARADIVEMP entry (false without one).
bool DataDivAtingida(const std::string& chave);
bool DataEmpAtingida(const std::string& codEmpresa, const std::string& chave);
int InteiroEmp(const std::string& codEmpresa, const std::string& chave);

// The note's items with the line's typed description and serial numbers (order type and code of
// the header; `documento` the till's document: series followed by the last six of the number).
// The fuel group's columns come only with the branch's fuel switch on (`combustivel`); the typed
// description and serial numbers are looked up only when the order has any (`detalhesLinha`),
// null otherwise.
void AbreItensNFCe(plat::db::Query& q, const std::string& codEmpresa, const std::string& numero,
                   const std::string& serie, const std::string& tipoPedido, const std::string& codPedido,
                   const std::string& documento, bool combustivel, bool detalhesLinha);
// The switches, rates and flags one document reads once (the single values come with the
// header row).
void LeParametrosDocumento(TContextoNFCe& ctx, plat::db::Query& cabecalho, plat::db::Query& operacao);
void GerarDet(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, std::string& erro,
              plat::db::Query& operacao, plat::db::Query& itens, plat::db::Query& cabecalho, TNoNFe* infNFe);
void GerarICMS(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, plat::db::Query& itens,
               TNoNFe* imposto);
void GerarTotalNFCe(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, TNoNFe* infNFe,
                    plat::db::Query& cabecalho, plat::db::Query& operacao);
// The issuer's columns are read from the header (`emitente` is the header query).
void GerarTranspEntrega(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, plat::db::Query& emitente,
                        plat::db::Query& cabecalho, TNoNFe* infNFe);

} // namespace nfceinterno

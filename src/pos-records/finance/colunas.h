#pragma once
// The column tables of the finance registers: each table lists its columns once, in the order
// the statements name them, with the member that holds each and how it is bound and read.
// Statements, parameters and record filling all come from that one list.
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"
#include "pos-records/parameters/dbacesso.h"

namespace financas {

enum class Tipo {
    Texto,
    Inteiro,
    Real,
    Data,      // a date with no time of day
    DataHora,  // a date with its time
    Versao,    // the web edition's time stamp: written as text "yyyy-mm-dd hh:nn:ss.zzz"
};

template <class R>
struct Coluna {
    const char* nome;
    Tipo tipo;
    std::string R::*texto = nullptr;
    int R::*inteiro = nullptr;
    double R::*real = nullptr;
    TDateTime R::*data = nullptr;
};

template <class R> constexpr Coluna<R> Txt(const char* n, std::string R::*m) { return {n, Tipo::Texto, m}; }
template <class R> constexpr Coluna<R> Int(const char* n, int R::*m) { return {n, Tipo::Inteiro, nullptr, m}; }
template <class R> constexpr Coluna<R> Dbl(const char* n, double R::*m) { return {n, Tipo::Real, nullptr, nullptr, m}; }
template <class R> constexpr Coluna<R> Dat(const char* n, TDateTime R::*m) {
    return {n, Tipo::Data, nullptr, nullptr, nullptr, m};
}
template <class R> constexpr Coluna<R> DtH(const char* n, TDateTime R::*m) {
    return {n, Tipo::DataHora, nullptr, nullptr, nullptr, m};
}
template <class R> constexpr Coluna<R> Ver(const char* n, TDateTime R::*m) {
    return {n, Tipo::Versao, nullptr, nullptr, nullptr, m};
}

// The time stamp as the statements send it: "2025-12-31 14:05:09.120".
std::string TextoVersao(TDateTime dt);

// Low-level binding and reading by kind (one value).
void Atribui(plat::db::Query& q, std::string_view param, Tipo tipo, const std::string* texto, int inteiro,
             double real, TDateTime data);
// The readers of the point-of-sale data access: one function each, whichever namespace names it.
using dbacesso::LeTexto;
using dbacesso::LeInteiro;
using dbacesso::LeReal;
TDateTime LeData(plat::db::Query& q, std::string_view campo);

template <class R>
void Atribui(plat::db::Query& q, const R& r, const Coluna<R>& c) {
    Atribui(q, c.nome, c.tipo, c.texto ? &(r.*c.texto) : nullptr, c.inteiro ? r.*c.inteiro : 0,
            c.real ? r.*c.real : 0.0, c.data ? r.*c.data : TDateTime());
}

template <class R>
void Le(plat::db::Query& q, R& r, const Coluna<R>& c) {
    switch (c.tipo) {
    case Tipo::Texto: r.*c.texto = LeTexto(q, c.nome); break;
    case Tipo::Inteiro: r.*c.inteiro = LeInteiro(q, c.nome); break;
    case Tipo::Real: r.*c.real = LeReal(q, c.nome); break;
    default: r.*c.data = LeData(q, c.nome); break;
    }
}

template <class R>
void AtribuiTodas(plat::db::Query& q, const R& r, std::span<const Coluna<R>> colunas) {
    for (const Coluna<R>& c : colunas) Atribui(q, r, c);
}

template <class R>
void LeTodas(plat::db::Query& q, R& r, std::span<const Coluna<R>> colunas) {
    for (const Coluna<R>& c : colunas) Le(q, r, c);
}

// "A, B, C" of the columns.
template <class R>
std::string Nomes(std::span<const Coluna<R>> colunas) {
    std::string s;
    for (const Coluna<R>& c : colunas) {
        if (!s.empty()) s += ", ";
        s += c.nome;
    }
    return s;
}

// ":A, :B, :C" of the columns.
template <class R>
std::string Parametros(std::span<const Coluna<R>> colunas) {
    std::string s;
    for (const Coluna<R>& c : colunas) {
        if (!s.empty()) s += ", ";
        s += ':';
        s += c.nome;
    }
    return s;
}

// "A = :A, B = :B" of the columns.
template <class R>
std::string Atribuicoes(std::span<const Coluna<R>> colunas) {
    std::string s;
    for (const Coluna<R>& c : colunas) {
        if (!s.empty()) s += ", ";
        s += c.nome;
        s += " = :";
        s += c.nome;
    }
    return s;
}

// The writers' error: "Ocorreu um erro ao tentar <verbo> os dados da <classe>." CR "Motivo: " ...
[[noreturn]] void ErroGravacao(std::string_view verbo, std::string_view classe, const std::exception& causa);

// The class name the error texts carry for a caught error.
std::string NomeClasseErro(const std::exception& e);

} // namespace financas

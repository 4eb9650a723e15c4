#pragma once
// A field of a plain finance record: the member named like the column, with its getter and
// setter (GetCodplano, SetCodplano) for callers that use accessors.
#define MV_FIN_CAMPO(Tipo, Nome)                              \
    Tipo Nome{};                                              \
    const Tipo& Get##Nome() const { return Nome; }            \
    void Set##Nome(const Tipo& valor) { Nome = valor; }

#pragma once
// The TEF client of the front end that drives the sale, as the cancellations of the sale document
// use it: whether TEF is active, its mode call and the cancellation of a transaction by the
// identification each card payment keeps. Whoever drives the sale installs one; without one the
// cancellations skip their TEF steps.
#include <string>

class TClienteTef {
public:
    virtual ~TClienteTef() = default;
    virtual bool Ativo() = 0;
    virtual void Modo(int Valor) = 0;
    virtual void CancelaTransacao(const std::string& Identificacao) = 0;
};

// The process's TEF client (not owned); nullptr when none is installed.
TClienteTef* ClienteTef();
void DefineClienteTef(TClienteTef* Cliente);

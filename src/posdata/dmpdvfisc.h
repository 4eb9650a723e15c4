#pragma once
// The point-of-sale data interface: every other subsystem reaches the local point-of-sale
// database only through its operations. Declared here with the operations the general
// functions use; the Firebird data module fills them in.
#include <memory>
#include <string>

class TDadosReducaoZ;

class TDmPdvFisc {
public:
    TDmPdvFisc() = default;
    virtual ~TDmPdvFisc();
    TDmPdvFisc(const TDmPdvFisc&) = delete;
    TDmPdvFisc& operator=(const TDmPdvFisc&) = delete;

    // The REDUCOESZ row of the company, machine and serial with the latest DATAMOVIMENTO not
    // after now, or nothing. A failure raises "Erro ao buscar componentes da Redução Z:" + CR +
    // the cause.
    virtual std::unique_ptr<TDadosReducaoZ> BuscaReducaoZ(const std::string& codEmpresa,
                                                          const std::string& maquina,
                                                          const std::string& numSerie) = 0;
};

// The process's data module: nullptr until the controller creates it.
TDmPdvFisc* DmPdvFisc();
void DefineDmPdvFisc(std::unique_ptr<TDmPdvFisc> dm);

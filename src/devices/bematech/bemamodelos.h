#pragma once
// The Bematech MP-40 and the Yanco 8500 and 8000 below the Bematech driver, the thermal MP-4000
// and MP-4200 below the TH2000: a constructor each and the few operations they do their way
// (the MP-40's cheque, the Yanco's plain item and closing, the MP-4000's card reversal, the
// MP-4200's till number, last-reduction date and Sintegra file).
#include <string>

#include "devices/bematech/bemavariantes.h"

class TBemaMP40 : public TBematech {
public:
    TBemaMP40();
    bool imprimeCheque(const std::string& banco, const std::string& favorecido, double valor, const std::string& cidade,
                       TDateTime data, const std::string& mensagem) override;
};

class TYanco8500 : public TBemaMP40 {
public:
    TYanco8500();
    bool vendeItem() override;
    bool fechaCupom() override;

protected:
    bool efetuaPagamentos() override;
};

class TYanco8000 : public TYanco8500 {
public:
    TYanco8000();
};

class TBemaTH4000 : public TBemaTH2000 {
public:
    TBemaTH4000();
    bool estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                     const std::string& endereco, TColCartoes* cartoes) override;
};

class TBemaTH4200 : public TBemaTH4000 {
public:
    TBemaTH4200() = default;
    std::string getNumeroCaixa() override;
    std::string getDataUltimaReducao() override;
    bool geraSintegra(int mes, int ano) override;
};

// Lets the controller's factory create "TBemaMP40", "TYanco8500", "TYanco8000", "TBemaTH4000"
// and "TBemaTH4200".
void RegistraBematechModelos();

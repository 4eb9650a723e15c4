#pragma once
// The coupons a management report lists (device slot 82): each entry printed its repeat count
// times with the totaliser name of its code, its amount and its lines.
#include <string>
#include <vector>

#include "platform/rtti/rtti.h"

struct TRelacaoCupom {
    int Repeticoes = 1;
    std::string CodigoTotalizador;
    double Valor = 0;
    std::vector<std::string> Linhas;
};

class TColRelacaoCupons : public plat::TObject {
public:
    std::vector<TRelacaoCupom> Itens;
};

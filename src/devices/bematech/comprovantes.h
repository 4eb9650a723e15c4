#pragma once
// The lists the linked-voucher prints take through the device's object arguments: the cheques
// whose consultation vouchers follow a coupon, and the payments of a payment list, each with its
// voucher lines and number of copies.
#include <string>
#include <vector>

#include "platform/rtti/rtti.h"

class TColCheques;

class TConsultasCheque : public plat::TObject {
public:
    TColCheques* cheques = nullptr;  // not owned
};

struct TComprovantePagamento {
    std::string codigo;  // the payment's totaliser code
    double valor = 0;
    int vias = 1;
    std::vector<std::string> linhas;
};

class TComprovantesPagamentos : public plat::TObject {
public:
    std::vector<TComprovantePagamento> itens;
};

#pragma once
// A masked edit as the shared date and period checks read, rewrite and focus it.
#include <string>

#include "core/funcoes.h"

namespace plat::qt { class MaskedEdit; }

class CampoMascarado : public ICampoEditavel {
public:
    explicit CampoMascarado(plat::qt::MaskedEdit& edit) : edit_(edit) {}
    std::string GetText() const override;
    void SetText(const std::string& texto) override;
    // A disabled edit is not focused.
    bool CanFocus() const override;
    void SetFocus() override;

private:
    plat::qt::MaskedEdit& edit_;
};

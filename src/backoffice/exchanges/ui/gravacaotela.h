#pragma once
// The dialogs that recording and printing an exchange open from the entry screen, replaceable
// (tests answer them; a console run has its own answers).
#include <functional>
#include <string>
#include <vector>

namespace plat::report { struct DisplayList; }

namespace gravacaotela {

// The message with up to four free captions: 0 to 3 for the button, 4 for Esc.
std::function<int(const std::string& texto, const std::vector<std::string>& botoes)>& MostraMensagem();
// The print choice: 0 nothing, 1 voucher, 2 full list, 3 half-sheet list. `primeira`: right after
// saving (the voucher button reads "Imprimir &Comprovante").
std::function<int(bool primeira)>& EscolheImpressao();
// The seller prompt (mandatory seller): true with the code chosen.
std::function<bool(const std::string& inicial, std::string& codigo)>& PedeVendedor();
// A finished report with its title (the preview by default).
std::function<void(const plat::report::DisplayList&, const std::string& titulo)>& MostraRelatorio();

} // namespace gravacaotela

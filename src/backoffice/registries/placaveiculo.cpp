/*
 * Checks a vehicle plate in steps, from length to leading letters to digits, stopping at the first
 * rule that decides. validaPlaca drives the other methods and shows the refusal message itself, so
 * callers need only the result.
 */
#include "backoffice/registries/placaveiculo.h"

#include <stdexcept>

#include "platform/messages/messages.h"
#include "platform/text/text.h"

namespace {
bool Letra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digito(char c) { return c >= '0' && c <= '9'; }
const char* const kPadrao = "Placa de veículo incompatível com o padrão da legislação.";
} // namespace

std::string TValidaPlacaVeiculo::contaDigitos(const std::string& placa) const {
    int n = 0;
    for (char c : placa)
        if (Digito(c)) ++n;
    return std::to_string(n);
}

bool TValidaPlacaVeiculo::letrasIniciaisInvalidas(const std::string& placa) const {
    if (placa.size() < 3) return true;
    return !(Letra(placa[0]) && Letra(placa[1]) && Letra(placa[2]));
}

// The size test comes first so that index 6 is never read from a shorter text.
bool TValidaPlacaVeiculo::ultimoCaractereNumerico(const std::string& placa) const {
    return placa.size() >= 7 && Digito(placa[6]);
}

bool TValidaPlacaVeiculo::validaPlaca(const std::string& texto) {
    try {
        const std::string placa = plat::Trim(texto);
        if (placa.empty()) return true;
        if (placa.size() != 7) {
            plat::ShowMessage(plat::MsgKind::Information, "O padrão são 7 dígitos para Placa de Veículo.");
            return false;
        }
        if (letrasIniciaisInvalidas(placa)) {
            plat::ShowMessage(plat::MsgKind::Information, kPadrao);
            return false;
        }
        // The count comes back as text, hence the comparison with "4". ABC1234 is accepted here;
        // ABC1D23 has three digits and goes on to the last-character test, which its final 3
        // passes.
        if (contaDigitos(placa) == "4") return true;
        if (!ultimoCaractereNumerico(placa)) {
            plat::ShowMessage(plat::MsgKind::Information, kPadrao);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // Only the message of the cause survives; its exception type becomes runtime_error.
        throw std::runtime_error(std::string("Erro ao realizar a validação da Placa do Veículo.\r") + e.what());
    }
}

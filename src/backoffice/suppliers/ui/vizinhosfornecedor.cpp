/*
 * Holds the process-wide hooks and switches of the supplier screens: each accessor returns a
 * reference to one static std::function, empty until something is assigned through it, and calling
 * an empty one throws std::bad_function_call.
 */
#include "backoffice/suppliers/ui/abrecontas.h"
#include "backoffice/suppliers/ui/fornecedoresglobais.h"

namespace abrecontas {
std::function<void()>& ContasContabeis() {
    static std::function<void()> f;
    return f;
}
std::function<void()>& ContasCaixa() {
    static std::function<void()> f;
    return f;
}
} // namespace abrecontas

bool UsaOrdemCompra = false;
bool UsaTransportadoraFornecedor = false;

std::function<bool(TDadosTransportadora&)>& TransportadoraAberta() {
    static std::function<bool(TDadosTransportadora&)> f;
    return f;
}

std::function<void(const std::string&, const std::string&)>& VinculaTransportadora() {
    static std::function<void(const std::string&, const std::string&)> f;
    return f;
}

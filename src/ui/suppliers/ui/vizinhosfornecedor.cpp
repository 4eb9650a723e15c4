/*
 * Keeps hooks in function-local statics returned by reference, so assigning to an accessor's
 * result installs the handler that later calls run.
 */
#include "ui/suppliers/ui/abrecontas.h"
#include "ui/suppliers/ui/filtrofo.h"
#include "ui/suppliers/ui/fornecedoresglobais.h"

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

void TFFiltroFo::Executa(int tag, QWidget* dono) {
    // Recorded before the hook is tested, so a call with no handler installed still shows up in
    // Chamadas().
    Chamadas().push_back(tag);
    if (Abre()) Abre()(tag, dono);
}

std::vector<int>& TFFiltroFo::Chamadas() {
    // Executa only appends, so tags stay in call order, repeats included.
    static std::vector<int> c;
    return c;
}

std::function<void(int, QWidget*)>& TFFiltroFo::Abre() {
    static std::function<void(int, QWidget*)> f;
    return f;
}

bool UsaOrdemCompra = false;
bool UsaTransportadoraFornecedor = false;

std::function<bool(TDadosTransportadora&)>& TransportadoraAberta() {
    // Starts empty; calling it before a handler is assigned throws std::bad_function_call.
    static std::function<bool(TDadosTransportadora&)> f;
    return f;
}

std::function<void(const std::string&, const std::string&)>& VinculaTransportadora() {
    static std::function<void(const std::string&, const std::string&)> f;
    return f;
}

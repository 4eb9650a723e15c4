/*
 * Keeps a cheque's type in step with its two dates and guards the list against duplicates. Both
 * date setters recompute the type, so they may be called in either order.
 */
#include "dav/cheque.h"
#include "dav/formatos.h"

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

// The callers write the dates as "dd/mm/yyyy" whatever the process's settings say.
using dav::Brasil;

void TCheque::SetDt_emissao(const std::string& data) {
    FDt_emissao = data;
    CalculaTipo();
}

void TCheque::SetDt_entrada(const std::string& data) {
    FDt_entrada = data;
    CalculaTipo();
}

void TCheque::CalculaTipo() {
    TDateTime entrada, emissao;
    // After the first setter call the other date is still empty, so the type is "XX" until both
    // texts parse.
    if (!plat::TryStrToDate(FDt_entrada, entrada, Brasil()) || !plat::TryStrToDate(FDt_emissao, emissao, Brasil())) {
        Tipo = "XX";
        return;
    }
    // An entry date five days after issue gives 5 and "PREDATADO"; the same day or an earlier one
    // gives "A VISTA".
    Tipo = entrada.value - emissao.value > 0 ? "PREDATADO" : "A VISTA";
}

std::string TCheque::GetCNPJCPF() const { return plat::Copy(CgcCpf, 1, 14); }

TCheque* TColCheques::GetItem(int indice) const {
    if (indice < 0 || indice >= Count())
        throw plat::EListError("List index out of bounds (" + plat::IntToStr(indice) + ")");
    return itens_[static_cast<std::size_t>(indice)].get();
}

bool TColCheques::adicionar(std::unique_ptr<TCheque>& cheque) {
    if (!cheque) return false;
    for (const auto& c : itens_) {
        // The four fields must all match, so equal numbers from different accounts are accepted.
        if (c->Codbanco == cheque->Codbanco && c->Codagencia == cheque->Codagencia && c->Conta == cheque->Conta &&
            c->Numcheque == cheque->Numcheque) {
            plat::ShowMessage(plat::MsgKind::Information, "Cheque já Informado!");
            return false;
        }
    }
    // The move leaves the caller's pointer empty.
    itens_.push_back(std::move(cheque));
    return true;
}

double TColCheques::GetTotal() const {
    double total = 0;
    for (const auto& c : itens_) total += c->Valor;
    return total;
}

// Cancellation of the sale document the device has just issued (fiscal-printer coupon, NFC-e,
// CF-e, NFS-e): the device is pointed at the document, its items are loaded into the module's
// product list, the last card transaction is reversed through the TEF client when one is active,
// and the movements of the sale are undone. Failures are shown here and answered false; the
// caller's transaction decides what stays.
#include <memory>
#include <string>

#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "devices-interface/jiximp.h"
#include "fiscal-docs/sat.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "posdata/firebird/clientetef.h"

namespace {

// Every cancellation ends the same way: the device's document number must come back as digits, the
// items go into ListaProdutos, a card reversal may run, and CancelaMovimentosCupom undoes the
// sale. CancelaCupom looks up the coupon number and its cards, while the three electronic forms
// set the number on the device and share CancelaEletronico, which takes the cards from the
// closing. The TEF client is one pointer shared by the whole program; it starts null and is set
// through DefineClienteTef. The reversal runs before the undo, so an exception in it leaves the
// movements untouched.
TClienteTef*& ClienteGlobal() {
    static TClienteTef* cliente = nullptr;
    return cliente;
}

// Blanks around the digits are tolerated, so " 12 " passes; an empty or all-blank text is refused,
// and so are signs and separators such as "-5" or "1.0".
bool Numerico(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

void Status(int codigo) {
    TMsgPadrao msg;
    CarregaMsgPadrao(JanelaStatusPDV(), codigo, msg);
    ExibeMsgPadrao(JanelaStatusPDV(), msg);
    ProcessaMensagens();
}

void DebugPdvFisc(const std::string& texto) { TLogECF::getInstancia().Debug("TDmPdvFisc", texto); }

// The null test comes first because the client may not have been defined yet. A true answer is
// what lets the code below use ClienteTef() without testing it again.
bool TefAtivo() {
    TClienteTef* c = ClienteTef();
    return c && c->Ativo();
}

// Reverses the last card of the list through the TEF client.
void CancelaUltimoCartao(const TColCartoes& cartoes) {
    // Count() - 1 is a valid index only on a list with cards, so both callers test Count() > 0
    // first. With three cards, item 2 is the one reversed.
    ClienteTef()->CancelaTransacao(cartoes.GetItem(cartoes.Count() - 1)->Identificacao);
}

// TEF reversal, status and undo of an electronic document (the card list as the closing holds it).
bool CancelaEletronico(TDmPdvFisc& dm, const std::string& textoTef, const std::string& textoMovimento,
                       bool cancelaDocumento, TAuditoria* auditoria) {
    dm.ListaProdutos = dm.CarregaItensPedido();
    TEncerramento* e = DispositivoFiscal().Encerramento;
    // These cards are the ones the closing holds in memory. With no active client, no closing, no
    // list or an empty list the reversal is skipped without a message, and the undo below still
    // runs.
    if (TefAtivo() && e && e->Cartoes && e->Cartoes->Count() > 0) {
        Status(39);
        DebugPdvFisc(textoTef);
        CancelaUltimoCartao(*e->Cartoes);
    }
    Status(2);
    DebugPdvFisc(textoMovimento);
    dm.CancelaMovimentosCupom(cancelaDocumento, auditoria);
    return true;
}

} // namespace

TClienteTef* ClienteTef() { return ClienteGlobal(); }
// Keeps the pointer without owning it: the client must outlive its registration, and passing null
// turns the card reversals off.
void DefineClienteTef(TClienteTef* Cliente) { ClienteGlobal() = Cliente; }

bool TDmPdvFisc::CancelaCupom() {
    TParamsEcf& params = CriaParamsEcf();
    try {
        TJixImp& d = DispositivoFiscal();
        // Cleared before the lookup so that a lookup that throws does not leave the number of an
        // earlier coupon on the device.
        d.numeroCupom.clear();
        std::string coo;
        BuscaCooPorCcf(d.getContadorCupomFiscal(), coo);
        d.numeroCupom = coo;
        // The number is read back through the device, and this answer, not coo, is what is checked
        // and used from here on.
        const std::string cupom = d.getNumeroCupom();
        if (!Numerico(cupom)) {
            ExibeMensagem("Não conseguiu pegar o número do cupom", tmErro, btOk);
            return false;
        }
        // An exchange coupon already printed for the sale blocks its cancellation. With NFC-e or
        // NFS-e in use the lookup is not made. The exception ends in the handler of this same
        // method, so the user reads the reason and the caller gets false.
        if (!params.UsaNFCe && !params.UsaNFSe && VerificaTrocaImpressa(cupom))
            throw plat::Exception("Cancelamento não permitido.\rJá foi emitido cupom de troca para o cupom " + cupom);
        params.ImportandoDocumento = false;
        ListaProdutos = CarregaItensCupom();
        if (TefAtivo()) {
            if (params.TipoTef == 2) ClienteTef()->Modo(0);
            std::unique_ptr<TColCartoes> cartoes = BuscaCartoesCupom(cupom, true, "", false);
            // A null answer becomes an empty list, so the steps below can count, move or clear it
            // without testing the pointer.
            if (!cartoes) cartoes = std::make_unique<TColCartoes>();
            Status(39);
            DebugPdvFisc("Cancelando transação TEF, Cancela Cupom");
            if (cartoes->Count() > 0) CancelaUltimoCartao(*cartoes);
            else
                ExibeMensagem("O cupom será cancelado. Não foram encontrados \rdados para o cancelamento do TEF.",
                              tmInformacao, btOk);
            // The closing takes over the list, which replaces the cards it held. After the move
            // cartoes is null and must not be used; without a closing the list is cleared and dies
            // with this block.
            if (TEncerramento* e = d.Encerramento) {
                if (e->Cartoes) e->Cartoes->Limpa();
                e->Cartoes = std::move(cartoes);
            } else {
                cartoes->Limpa();
            }
        }
        Status(2);
        DebugPdvFisc("Cancela Movimento Cupom");
        CancelaMovimentosCupom(false, nullptr);
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao Cancelar o Cupom.\rMotivo: ") + e.what(), tmInformacao, btOk);
        return false;
    }
}

bool TDmPdvFisc::CancelaNFCe(const std::string& NumeroDocumento, const std::string& Serie, bool CancelaDocumento,
                             TAuditoria* Auditoria) {
    try {
        TJixImp& d = DispositivoFiscal();
        // Number and series are set only when the active device is an NFC-e control; with another
        // device the number it already has is the one checked below.
        if (auto* nfce = dynamic_cast<TControleNFCe*>(&d)) {
            nfce->setNumeroNota("");
            // Text that is not a number is replaced, so "12A" and an empty text both end as "0".
            nfce->setNumeroNota(Numerico(NumeroDocumento) ? NumeroDocumento : "0");
            nfce->setSerie(Serie);
        }
        if (!Numerico(d.getNumeroCupom())) {
            ExibeMensagem("Não foi possível encontrar o número do cupom", tmErro, btOk);
            return false;
        }
        CriaParamsEcf().ImportandoDocumento = false;
        return CancelaEletronico(*this, "Cancelando transação TEF, Cancela NFCe", "Cancela movimento NFCe",
                                 CancelaDocumento, Auditoria);
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao Cancelar o Cupom.\rMotivo: ") + e.what(), tmInformacao, btOk);
        return false;
    }
}

bool TDmPdvFisc::CancelaCFe(const std::string& NumeroDocumento, bool CancelaDocumento) {
    try {
        TJixImp& d = DispositivoFiscal();
        if (auto* sat = dynamic_cast<TSAT*>(&d)) {
            // Blanks around the number are not digits of it: padded with them the device would be
            // pointed at no document.
            std::string numero = plat::Trim(NumeroDocumento);
            if (!numero.empty()) {
                // The cut comes before the padding because 6 - size() is unsigned and would wrap
                // to a huge count on a longer number. "1234567" becomes "234567" and " 42 "
                // becomes "000042"; an empty number stays empty.
                if (numero.size() > 6) numero = numero.substr(numero.size() - 6);
                numero = std::string(6 - numero.size(), '0') + numero;
            }
            sat->setNumeroCFe("");
            sat->setNumeroCFe(numero);
        }
        if (!Numerico(d.getNumeroCupom())) {
            ExibeMensagem("Não conseguiu pegar o número do cupom", tmErro, btOk);
            return false;
        }
        CriaParamsEcf().ImportandoDocumento = false;
        return CancelaEletronico(*this, "Cancelando transação TEF, Cancela CFe", "Cancela movimento CFe",
                                 CancelaDocumento, nullptr);
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao Cancelar o Cupom.\rMotivo: ") + e.what(), tmInformacao, btOk);
        return false;
    }
}

// Follows the steps of CancelaNFCe on the NFS-e control, but has no audit object to receive, so
// the undo is called with null.
bool TDmPdvFisc::CancelaNFSe(const std::string& NumeroDocumento, const std::string& Serie, bool CancelaDocumento) {
    try {
        TJixImp& d = DispositivoFiscal();
        if (auto* nfse = dynamic_cast<TControleNFSe*>(&d)) {
            nfse->setNumeroNFSe("");
            nfse->setNumeroNFSe(Numerico(NumeroDocumento) ? NumeroDocumento : "0");
            nfse->setSerie(Serie);
        }
        if (!Numerico(d.getNumeroCupom())) {
            ExibeMensagem("Não foi possível encontrar o número do cupom", tmErro, btOk);
            return false;
        }
        CriaParamsEcf().ImportandoDocumento = false;
        return CancelaEletronico(*this, "Cancelando transação TEF, Cancela NFSe", "Cancela movimento NFSe",
                                 CancelaDocumento, nullptr);
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao Cancelar o NFS-e.\rMotivo: ") + e.what(), tmInformacao, btOk);
        return false;
    }
}

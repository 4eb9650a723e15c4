// TDarumaFS700: the fiscal coupon, the day and cash operations and the non-fiscal receipts.
#include <cmath>
#include <exception>

#include "devices-interface/controlepdv.h"
#include "devices/daruma-framework/darumafs700.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"
#include "devices/daruma-framework/darumafs700_util.h"

using darumafs::Debug;
using darumafs::F;
using darumafs::P;
using darumafs::Valor;

namespace {

// The class name an error carries in the extended message of a settlement receipt.
std::string NomeClasse(const std::exception& e) {
    // The specific classes are tested before the fallback. Any other exception is reported as
    // plain "Exception", so a new class that should show its own name needs a test here.
    if (dynamic_cast<const plat::EConvertError*>(&e)) return "EConvertError";
    if (dynamic_cast<const plat::EListError*>(&e)) return "EListError";
    return "Exception";
}

// Quantities with the fixed Brazilian settings (comma), whatever the process uses.
std::string Valor3(double v) { return plat::FormatFloat("0.000", v); }

} // namespace

// ---- Simple operations -------------------------------------------------------------------------

bool TDarumaFS700::cancelaCupom() { return verificaRetorno(chama(funcoes.iCFCancelar)); }

// The item number goes out with three digits: item 7 is sent as "007".
bool TDarumaFS700::cancelaItem(int item) {
    return verificaRetorno(chama(funcoes.iCFCancelarItem, F().IntToStrZero(item, 3).c_str()));
}

bool TDarumaFS700::leituraX() { return verificaRetorno(chama(funcoes.iLeituraX)); }

bool TDarumaFS700::reducaoZ() {
    // One clock reading supplies both arguments. Two readings around midnight could pair the old
    // date with the new time.
    const TDateTime agora = plat::Now();
    return verificaRetorno(chama(funcoes.iReducaoZ, plat::FormatDateTime("ddmmyy", agora).c_str(),
                                 plat::FormatDateTime("hhnnss", agora).c_str()));
}

// Only the amount reaches the printer; the text argument is dropped and the framework's last
// argument is sent empty. suprimento works the same way.
bool TDarumaFS700::sangria(const std::string&, double valor) {
    return verificaRetorno(chama(funcoes.iSangria, Valor(valor).c_str(), ""));
}

bool TDarumaFS700::suprimento(const std::string&, const std::string&, double valor) {
    return verificaRetorno(chama(funcoes.iSuprimento, Valor(valor).c_str(), ""));
}

// Opening the day is just a cash supply of the opening amount, so its success is that of
// suprimento.
bool TDarumaFS700::aberturaDia(const std::string&, double valor) {
    Debug("TDarumaFS700.FAberturaDia: Valor: " + plat::FloatToStr(valor));
    return suprimento("", "", valor);
}

bool TDarumaFS700::abreGaveta() { return verificaRetorno(chama(funcoes.eAbrirGaveta)); }

// The framework's codes run against the usual reading of a flag: "0" asks for the total cut and
// "1" for the other one.
bool TDarumaFS700::acionaGuilhotina(bool total) {
    return verificaRetorno(chama(funcoes.eAcionarGuilhotina, total ? "0" : "1"));
}

// Answers success without sending a command, so a sale flow that asks for this step carries on.
// verificaTotalizadoresParciais does the same.
bool TDarumaFS700::autenticacao(const std::string&) { return true; }
bool TDarumaFS700::verificaTotalizadoresParciais(double) { return true; }

// ---- Coupon ----------------------------------------------------------------------------------------

bool TDarumaFS700::abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    // The three texts are cut before use: 20 characters for the taxpayer number and 30 each for
    // name and address.
    const std::string cpf = plat::Copy(cpfCnpj, 1, 20);
    const std::string nomeCortado = plat::Copy(nome, 1, 30);
    const std::string enderecoCortado = plat::Copy(endereco, 1, 30);
    Debug("TDarumaFS700.FAbreCupom: CNPJ: " + cpf);
    // The base class has its say first, with empty customer data, and its refusal ends the opening
    // before any command goes out.
    if (!TJixImp::abreCupom("", "", "")) return false;
    TControlePDV* c = ControlePDV();
    // A coupon that is already open counts as success. No second opening command is sent, and
    // numeroCupom keeps its value because it is cleared only after this test.
    if (c && c->isCupomAberto()) return true;
    numeroCupom.clear();
    // An imported pre-sale or DAV order opens for its customer's taxpayer number.
    const bool importado = Encerramento && !plat::Trim(Encerramento->GetCodDav()).empty();
    // Both a DAV code and a customer are needed. If either is missing, or the customer's number is
    // blank, the number given by the caller is used instead.
    const std::string cpfCliente =
        importado && Encerramento->Cliente ? plat::Trim(Encerramento->Cliente->CGCCPF) : std::string();
    if (!cpfCliente.empty()) {
        // The checks run left to right and stop at the first failure, so the coupon and
        // intervention numbers are asked for only after the opening and the last command's status
        // were accepted.
        return verificaRetorno(chama(funcoes.iCFAbrir, cpfCliente.c_str(), nomeCortado.c_str(), enderecoCortado.c_str())) &&
               verificaStatusUltimoComando() && !getNumeroCupom().empty() && !getNumeroIntervencoes().empty();
    }
    const bool aberto = verificaRetorno(chama(funcoes.iCFAbrir, cpf.c_str(), nomeCortado.c_str(), enderecoCortado.c_str()));
    // Unlike the branch above, both numbers and the status are read even when the opening was
    // refused. Success still needs all four: the command accepted, neither number empty, and a
    // good status.
    const std::string cro = getNumeroIntervencoes();
    const std::string coo = getNumeroCupom();
    const bool status = verificaStatusUltimoComando();
    return aberto && !cro.empty() && !coo.empty() && status;
}

std::string TDarumaFS700::montaDescricaoItem(const classProduto::TProduto& item) {
    // The width of 29 applies to the product's own text. Serials and the discount message are
    // appended after it, each behind a blank and only when present, and the prefix goes in front
    // last.
    std::string descricao = F().AlinhaEsquerda(item.GetDescricao(), 29, true);
    const std::string serie = item.Seriais ? item.Seriais->getTexto() : std::string();
    if (!serie.empty()) descricao += " " + serie;
    const std::string desconto = item.GetMensagemDesconto();
    if (!desconto.empty()) descricao += " " + desconto;
    return prefixoDescricaoItem(item) + descricao;
}

bool TDarumaFS700::vendeItem() {
    TControlePDV* c = ControlePDV();
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    // An item with both a surcharge and a discount goes with its net adjustment, so the coupon
    // agrees with the recorded sale.
    const double ajuste = item->AcrescimoVlr - item->DescontoVlr;
    // The sign moves into the type and the amount is sent as an absolute value. A surcharge of
    // 1.00 with a discount of 3.50 nets -2.50 and goes out as "D$" with 2.50; no adjustment goes
    // out as "D$" with zero.
    const std::string tipo = ajuste > 0 ? "A$" : "D$";
    const std::string aliquota = item->GetCodAliquota();
    // Quantity and unit price carry three decimals and a comma, so 1.5 is sent as "1,500". The
    // adjustment uses the money format of Valor instead.
    const std::string quantidade = Valor3(item->GetQuantidade());
    const std::string unitario = Valor3(item->GetPrecoUnit());
    const std::string valor = Valor(std::fabs(ajuste));
    const std::string codigo = item->GetCodigoImpressao();
    const std::string unidade = item->GetUnidadeSaida();
    const std::string descricao = montaDescricaoItem(*item);
    return verificaRetorno(chama(funcoes.iCFVender, aliquota.c_str(), quantidade.c_str(), unitario.c_str(), tipo.c_str(),
                                 valor.c_str(), codigo.c_str(), unidade.c_str(), descricao.c_str()));
}

bool TDarumaFS700::totalizaCupom() {
    // The direction comes from the indicator alone: "A" is a surcharge and anything else a
    // discount. The amount's own sign is removed below, and without closing data the coupon is
    // totalled with a zero discount.
    const bool acrescimo = Encerramento && Encerramento->IndicadorDescAcresc == "A";
    const double ajuste = Encerramento ? std::fabs(Encerramento->VlrDescAcresc) : 0;
    return verificaRetorno(chama(funcoes.iCFTotalizarCupom, acrescimo ? "A$" : "D$", Valor(ajuste).c_str()));
}

// Sends one payment command for each form with an amount above zero, with cash after all the
// others. The first refusal ends the sequence and fechaCupom then does not close the coupon.
// Without closing data there is nothing to send and the answer is true.
bool TDarumaFS700::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    const TRegTotalizadores& t = totalizadores;
    const bool rapido = P().EncerramentoRapido == "S";
    auto paga = [&](const std::string& nome, double valor) {
        if (verificaRetorno(chama(funcoes.iCFEfetuarPagamento, nome.c_str(), Valor(valor).c_str(), ""))) return true;
        // The operator sees which form was refused, since the false returned here only tells the
        // caller that payment stopped.
        ExibeMensagem("Forma de Pagamento " + nome + " não cadastrada na impressora.", tmInformacao, btOk);
        return false;
    };
    if (e.VlrCartao > 0) {
        // Quick closing, or a sale without card details, sends the card total as one payment under
        // the general name. Otherwise each card goes under its own totaliser: 80.00 made of 50.00
        // and 30.00 becomes two commands. The agreements below follow the same rule.
        if (rapido || !e.Cartoes) {
            if (!paga(t.nomeCartao, e.VlrCartao)) return false;
        } else {
            for (int i = 0; i < e.Cartoes->Count(); ++i) {
                const TCartao* c = e.Cartoes->GetItem(i);
                if (!paga(c->getNomeTotalizador(), c->Valor)) return false;
            }
        }
    }
    if (e.VlrCheque > 0 && !paga(t.nomeCheque, e.VlrCheque)) return false;
    if (e.VlrReceber > 0 && !paga(t.nomeReceber, e.VlrReceber)) return false;
    if (e.VlrConvenio > 0) {
        if (rapido || !e.Convenios) {
            if (!paga(t.nomeConvenio, e.VlrConvenio)) return false;
        } else {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                const TConvenio* c = e.Convenios->GetItem(i);
                // This writes to the shared closing data, not to a copy. recebimentoNaoFiscalMFD
                // reads FormaPagtoConvenio as a payment name, and with several agreements the last
                // one processed remains.
                if (P().UsarNomeAdmNaFormaPagto) e.FormaPagtoConvenio = c->Nome;
                if (!paga(c->getNomeTotalizador(), c->ValorConvenio)) return false;
            }
        }
    }
    // The table points at the names held in totalizadores instead of copying them, so it must not
    // outlive this call.
    const std::pair<const std::string*, double> outros[] = {
        {&t.nomeTicket, e.VlrTicket},     {&t.nomePreDatado, e.VlrChPreDatado}, {&t.nomeCredito, e.VlrCredito},
        {&t.nomeFinanceira, e.VlrFinanc}, {&t.nomeCartaFrete, e.VlrCartaFrete},
    };
    for (const auto& [nome, valor] : outros)
        if (valor > 0 && !paga(*nome, valor)) return false;
    // With no cash the work is already done and the answer is true; otherwise the cash payment
    // decides the result.
    return !(e.VlrDinheiro > 0) || paga(t.nomeDinheiro, e.VlrDinheiro);
}

// The order is fixed: the printer and its clock are checked, then the coupon is totalled, paid and
// finally closed with its message. Each step requires the one before it, so a failure returns at
// once and the closing command is not sent.
bool TDarumaFS700::fechaCupom() {
    Debug("TDarumaFS700.FFechaCupom:");
    plat::Sleep(kPausaFechamento);
    if (!verificaImpressora() || !verificaDataHora()) return false;
    if (!totalizaCupom() || !efetuaPagamentos()) return false;
    montaMensagemCupom();
    std::string mensagem;
    const std::size_t linhas = linhasMensagem ? linhasMensagem->size() : 0;
    // At most eight lines are joined with no separator, so any padding or line break must already
    // be in the lines. Eight lines of 48 characters exactly fill the 384 allowed below. Without a
    // list the coupon closes with an empty message.
    for (std::size_t i = 0; i < linhas && i < 8; ++i) mensagem += (*linhasMensagem)[i];
    mensagem = plat::Copy(mensagem, 1, 384);
    return verificaRetorno(chama(funcoes.iCFEncerrar, "0", mensagem.c_str()));
}

// ---- Non-fiscal receipts --------------------------------------------------------------------------

bool TDarumaFS700::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    // The same text is used for the amount received and the amount paid, so the receipt balances
    // exactly.
    const std::string quantia = Valor(valor);
    const std::string brancos(84, ' ');
    // The chain relies on short-circuiting: open, receive, total, pay, close, with each command
    // sent only if the previous one was accepted. texto1 names the receipt totaliser and texto4
    // the form of payment.
    return verificaRetorno(chama(funcoes.iCNFAbrirPadrao)) &&
           verificaRetorno(chama(funcoes.iCNFReceberSemDesc, pagamento.texto1.c_str(), quantia.c_str())) &&
           verificaRetorno(chama(funcoes.iCNFTotalizarComprovantePadrao)) &&
           verificaRetorno(chama(funcoes.iCNFEfetuarPagamento, pagamento.texto4.c_str(), quantia.c_str(), brancos.c_str())) &&
           verificaRetorno(chama(funcoes.iCNFEncerrarPadrao));
}

bool TDarumaFS700::recebimentoNaoFiscalMFD(double valor) {
    // Checked before anything is sent, so a missing setting does not leave a receipt open on the
    // printer.
    if (plat::Trim(textoNaoFiscal.texto1).empty()) {
        mostraMensagem("O código de recebimento não fiscal está em branco. \rFaça essa configuração no módulo Velmira: "
                       "Parâmetros do ECF -> Aba \"Diversos\" -> Aba \"Liquidação\" -> Totalizador - recebimento não "
                       "fiscal.\rA liquidação não será realizada.",
                       tmAlerta, btOk);
        return false;
    }
    if (!Encerramento) return false;
    const TEncerramento& e = *Encerramento;
    const std::string brancos(84, ' ');
    try {
        if (!verificaRetorno(chama(funcoes.iCNFAbrirPadrao)) ||
            !verificaRetorno(chama(funcoes.iCNFReceberSemDesc, textoNaoFiscal.texto1.c_str(), Valor(valor).c_str())) ||
            !verificaRetorno(chama(funcoes.iCNFTotalizarComprovantePadrao)))
            return false;
        // The receipt is opened for valor but paid from the closing data, so the caller must keep
        // the two in agreement. Forms with no amount are skipped.
        const std::pair<const std::string*, double> pagamentos[] = {
            {&e.FormaPagtoDinheiro, e.VlrDinheiro}, {&e.FormaPagtoConvenio, e.VlrConvenio},
            {&e.FormaPagtoCartao, e.VlrCartao},     {&e.FormaPagtoCheque, e.VlrCheque},
            {&e.FormaPagtoChPreDatado, e.VlrChPreDatado},
        };
        for (const auto& [forma, quantia] : pagamentos)
            if (quantia > 0 &&
                !verificaRetorno(chama(funcoes.iCNFEfetuarPagamento, forma->c_str(), Valor(quantia).c_str(), brancos.c_str())))
                return false;
        // The receipt is done only when the printer closed it.
        return verificaRetorno(chama(funcoes.iCNFEncerrarPadrao));
    } catch (const std::exception& erro) {
        // The rethrown error has one common type, so the original class survives only as text
        // after the carriage return, as in "message\rEConvertError".
        throw plat::Exception(std::string(erro.what()) + "\r" + NomeClasse(erro));
    }
}

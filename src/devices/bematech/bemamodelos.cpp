// TBemaMP40, TYanco8500, TYanco8000, TBemaTH4000 and TBemaTH4200.
#include "devices/bematech/bemamodelos.h"
#include "devices/bematech/bematech_util.h"

#include <cmath>
#include <cstring>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"

using bematech::Ajustado;
using bematech::Arg;
using bematech::F;
using bematech::Numero;
using bematech::P;

namespace {

// Counts bytes, and hands back a shorter string whole: the result may be under n and is never
// padded.
std::string Corta(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }
// Blank text becomes a single space, so the driver doesn't get an empty argument; other text comes
// back untrimmed.
std::string OuEspaco(const std::string& s) { return plat::Trim(s).empty() ? " " : s; }

} // namespace

// ---- MP-40 ---------------------------------------------------------------------------------------------

TBemaMP40::TBemaMP40() {
    flagModelo1 = true;
    // Runs after TBematech's constructor has set 48, so 40 is the width that stays, for the Yanco
    // classes below as well.
    colunas = 40;
}

// Sends the whole cheque in one driver call, so there is no half-sent cheque to undo; the result
// is whatever analisaRetorno makes of the return code.
bool TBemaMP40::imprimeCheque(const std::string& banco, const std::string& favorecido, double valor,
                              const std::string& cidade, TDateTime data, const std::string& mensagem) {
    // The bank is trimmed before its last three characters are taken and zero-padded: "0341" gives
    // "341" and "1" gives "001". Names and message are cut first and trimmed after, so they may
    // end up shorter than 45, 27 and 120. The Arg objects are named locals so that their char*
    // stay valid during the call.
    Arg b(F().ZerosEsquerda(plat::RightStr(plat::Trim(banco), 3), 3)), v(plat::FormatFloat("0.00", valor)),
        f(plat::Trim(Corta(favorecido, 45))), c(plat::Trim(Corta(cidade, 27))), d(plat::DateToStr(data)),
        m(plat::Trim(Corta(mensagem, 120)));
    return analisaRetorno(chama(funcoes.ImprimeCheque, static_cast<char*>(b), static_cast<char*>(v),
                                static_cast<char*>(f), static_cast<char*>(c), static_cast<char*>(d),
                                static_cast<char*>(m)));
}

// ---- Yanco 8500 and 8000 ----------------------------------------------------------------------------------

TYanco8500::TYanco8500() {
    // Replaces the ICMS prefixes that TBematech chose from UsaBematechVariante, so that setting
    // has no effect on them here; the ISS prefixes stay as the base set them.
    prefixosAliquota.SubstituicaoICMS = "FF";
    prefixosAliquota.NaoIncidenciaICMS = "NN";
    prefixosAliquota.IsencaoICMS = "II";
    flagModelo1 = true;
    colunas = 40;
}

// The TYanco8500 constructor has already run, so only flagModelo1 is turned back; the prefixes and
// the 40 columns remain.
TYanco8000::TYanco8000() { flagModelo1 = false; }

// Sells the controller's current item, or the one at index 0 when there is no controller. No
// command goes out if verificaAntesDeImprimir refuses.
bool TYanco8500::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    // The same number of decimals scales the unit price and is passed to the driver, so the two
    // must agree: a price of 2.50 goes as 250 with two decimals and as 2500 with three.
    const int casas = item->DecimaisValor;
    // Amounts go as scaled whole numbers: quantity in thousandths (1.5 becomes 1500) and discount
    // in hundredths (0.30 becomes 30).
    Arg codigo(item->GetCodigoImpressao()), desc(Ajustado(item->GetDescricao(), 29)),
        aliquota(plat::Copy(item->GetCodAliquota(), 1, 2)), tipoQuantidade(plat::Copy(item->TipoQuant, 1, 1)),
        quantidade(Numero(item->GetQuantidade() * 1000)), unitario(Numero(item->GetPrecoUnit() * std::pow(10.0, casas))),
        tipoDesconto(plat::Copy(item->GetTipoDesconto(), 1, 1)), valorDesconto(Numero(item->DescontoVlr * 100));
    const bool ok = analisaRetorno(chama(funcoes.VendeItem, static_cast<char*>(codigo), static_cast<char*>(desc),
                                         static_cast<char*>(aliquota), static_cast<char*>(tipoQuantidade),
                                         static_cast<char*>(quantidade), casas, static_cast<char*>(unitario),
                                         static_cast<char*>(tipoDesconto), static_cast<char*>(valorDesconto)));
    // Asked in a statement of its own, so the status is read even when the sale failed; inside the
    // && below it would be skipped. A good return code with an error in the status still gives
    // false.
    const bool status = verificaStatus();
    return ok && status;
}

// Registers the payments one by one, between the start and the end of the closing. The first
// refusal stops the rest, and payments already sent are not taken back. Without an Encerramento
// there is nothing to send and the result is true.
bool TYanco8500::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    const TRegTotalizadores& t = totalizadores;
    // Quick closing sends cards and agreements as one total each: two cards of 30 and 20 make a
    // single payment of 50 instead of two.
    const bool rapido = P().EncerramentoRapido == "S";
    auto paga = [&](const std::string& nome, double valor) {
        Arg n(nome), v(plat::FormatFloat("0.00", valor));
        return analisaRetorno(chama(funcoes.EfetuaFormaPagamento, static_cast<char*>(n), static_cast<char*>(v)));
    };
    if (e.VlrCartao > 0) {
        if (!rapido && e.Cartoes) {
            for (int i = 0; i < e.Cartoes->Count(); ++i)
                if (!paga(t.nomeCartao, e.Cartoes->GetItem(i)->Valor)) return false;
        } else if (!paga(t.nomeCartao, e.VlrCartao)) {
            return false;
        }
    }
    if (e.VlrDinheiro > 0 && !paga(t.nomeDinheiro, e.VlrDinheiro)) return false;
    if (e.VlrCheque > 0 && !paga(t.nomeCheque, e.VlrCheque)) return false;
    if (e.VlrReceber > 0 && !paga(t.nomeReceber, e.VlrReceber)) return false;
    // Entry by entry, each agreement is paid under its own totalizer name; the quick total falls
    // back on the general nomeConvenio.
    if (e.VlrConvenio > 0) {
        if (!rapido && e.Convenios) {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                const TConvenio* c = e.Convenios->GetItem(i);
                if (!paga(c->getNomeTotalizador(), c->ValorConvenio)) return false;
            }
        } else if (!paga(t.nomeConvenio, e.VlrConvenio)) {
            return false;
        }
    }
    // Freight-letter amounts are not sent to these printers.
    const std::pair<const std::string*, double> outros[] = {{&t.nomeTicket, e.VlrTicket},
                                                            {&t.nomePreDatado, e.VlrChPreDatado},
                                                            {&t.nomeCredito, e.VlrCredito},
                                                            {&t.nomeFinanceira, e.VlrFinanc}};
    // Sends in table order and skips zero amounts.
    for (const auto& [nome, valor] : outros)
        if (valor > 0 && !paga(*nome, valor)) return false;
    return true;
}

// The order of this chain matters: the printer and clock checks come before anything is sent, then
// the closing is started, and only then are payments made. The qualified call uses the base's
// iniciaFechamento even if a subclass overrides it.
bool TYanco8500::fechaCupom() {
    if (!verificaImpressora() || !verificaDataHora() || !TBematech::iniciaFechamento() || !efetuaPagamentos())
        return false;
    montaMensagemCupom();
    TListaTextos linhas;
    // Only the first four message lines are sent and later ones are dropped; with no list the
    // message is empty.
    if (linhasMensagem)
        for (std::size_t i = 0; i < linhasMensagem->size() && i < 4; ++i) linhas.push_back((*linhasMensagem)[i]);
    Arg mensagem(plat::JoinLines(linhas));
    return analisaRetorno(chama(funcoes.TerminaFechamentoCupom, static_cast<char*>(mensagem)));
}

// ---- MP-4000 and MP-4200 -------------------------------------------------------------------------------------

TBemaTH4000::TBemaTH4000() {
    // Set after the TH2000 constructor, so these values win; TBemaTH4200 inherits them through its
    // defaulted constructor.
    flagModelo3 = true;
    flagModelo4 = false;
}

// Reverses the card receipts in two passes: the first checks every card without touching the
// printer, the second sends the commands.
bool TBemaTH4000::estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                              const std::string& endereco, TColCartoes* cartoes) {
    if (!cartoes) {
        mostraMensagem("Não é possível cancelar o comprovante TEF.\rCartões não identificados.", tmAlerta, btOk);
        return false;
    }
    // Checking all cards first means an incomplete third card is found before the other two have
    // been reversed.
    for (int i = 0; i < cartoes->Count(); ++i) {
        const TCartao* c = cartoes->GetItem(i);
        if (c->Valor == 0 || c->GetCupom().empty() || c->GetCoo().empty()) {
            mostraMensagem("Não é possível cancelar o comprovante TEF.\rCartão com informações incompletas.", tmAlerta,
                           btOk);
            return false;
        }
    }
    // Goes from the last card to the first: three cards are reversed as 2, 1, 0. A failure stops
    // the loop, and the reversals already made stand.
    for (int i = cartoes->Count() - 1; i >= 0; --i) {
        const TCartao* c = cartoes->GetItem(i);
        Arg forma(totalizadores.nomeCartao), valor(plat::FormatFloat("##0.00", c->Valor)), cupom(c->GetCupom()),
            coo(c->GetCoo()), doc(OuEspaco(Corta(cpfCnpj, 29))), n(OuEspaco(Corta(nome, 30))),
            e(OuEspaco(Corta(endereco, 80)));
        if (!analisaRetorno(chama(funcoes.EstornoNaoFiscalVinculadoPosteriorMFD, static_cast<char*>(forma),
                                  static_cast<char*>(valor), static_cast<char*>(cupom), static_cast<char*>(coo),
                                  static_cast<char*>(doc), static_cast<char*>(n), static_cast<char*>(e))))
            return false;
        // Each reversal receipt is closed before the next card's is opened.
        if (!analisaRetorno(chama(funcoes.FechaComprovanteNaoFiscalVinculado))) return false;
    }
    return true;
}

// The base call's return value is dropped; the answer is built from the numeroCaixa field
// afterwards, zero-padded to four, so "12" becomes "0012".
std::string TBemaTH4200::getNumeroCaixa() {
    TBematech::getNumeroCaixa();
    return F().ZerosEsquerda(plat::Trim(numeroCaixa), 4);
}

// Takes the date out of the comma-separated reduction data and returns it as day/month/year with
// slashes, or "" when the driver call fails. TBematech::verificaStatus parses this text to tell
// whether the reduction was already made.
std::string TBemaTH4200::getDataUltimaReducao() {
    std::string dados(631, ' ');
    if (!analisaRetorno(chama(funcoes.DadosUltimaReducao, dados.data()))) return "";
    // The driver writes a C string into the space-filled buffer; this drops what lies after its
    // terminator.
    dados.resize(std::strlen(dados.c_str()));
    leArquivoRetorno(dados);
    std::vector<std::string> itens;
    std::string atual;
    // Empty fields are kept, because the date is found by its position.
    for (char ch : dados) {
        if (ch == ',') {
            itens.push_back(atual);
            atual.clear();
        } else {
            atual += ch;
        }
    }
    // No comma follows the last field, so it has to be added after the loop.
    itens.push_back(atual);
    const std::string item = itens.size() >= 14 ? itens[13] : std::string();
    // A day of "00" means the printer gave no usable date, so the movement date from the data
    // module is used, or "" without one.
    if (plat::Copy(item, 1, 2) == "00") {
        TDmPdvFisc* dm = DmPdvFisc();
        return dm ? plat::FormatDateTime("DD/MM/YY", dm->BuscaDataMovimentoEcf()) : std::string();
    }
    // Six digits are split in pairs: "150324" becomes "15/03/24".
    return plat::Copy(item, 1, 2) + "/" + plat::Copy(item, 3, 2) + "/" + plat::Copy(item, 5, static_cast<int>(item.size()));
}

// Has the driver write the month's Sintegra file beside the executable, with the company's data as
// header.
bool TBemaTH4200::geraSintegra(int mes, int ano) {
    const std::string arquivo = plat::BesideExe("SINTEGRA.TXT");
    // Removes the file of an earlier run, so its data isn't taken for this month's.
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
    TEmpresa* e = EmpresaPdv();
    // Blank number, telephone and fax go as "0", others are cut to n.
    auto ou0 = [](const std::string& s, std::size_t n) { return plat::Trim(s).empty() ? std::string("0") : Corta(s, n); };
    // Without a company record the fields fall back to empty text, "0" or a space, and the call is
    // still made.
    Arg a(arquivo), m(F().IntToStrZero(mes, 2)), y(std::to_string(ano)), razao(Corta(e ? e->NomeEmpresa : "", 35)),
        endereco(Corta(e ? e->Endereco : "", 34)), numero(ou0(e ? e->Numero : "", 5)), complemento(" "),
        bairro(Corta(e ? e->Bairro : "", 15)), cidade(Corta(e ? e->Cidade : "", 30)), cep(F().SoNumeros(e ? e->Cep : "")),
        telefone(ou0(e ? e->telefone : "", 12)), fax(ou0(e ? e->Fax : "", 10)), contato(" ");
    return analisaRetorno(chama(funcoes.RelatorioSintegraMFD, 63, static_cast<char*>(a), static_cast<char*>(m),
                                static_cast<char*>(y), static_cast<char*>(razao), static_cast<char*>(endereco),
                                static_cast<char*>(numero), static_cast<char*>(complemento), static_cast<char*>(bairro),
                                static_cast<char*>(cidade), static_cast<char*>(cep), static_cast<char*>(telefone),
                                static_cast<char*>(fax), static_cast<char*>(contato)));
}

// The strings are the keys by which the factory finds each class, so a renamed key makes that
// model impossible to create by its old name.
void RegistraBematechModelos() {
    RegistraClasseDispositivo("TBemaMP40", [](const TArgumentosDispositivo&) { return std::make_unique<TBemaMP40>(); });
    RegistraClasseDispositivo("TYanco8500", [](const TArgumentosDispositivo&) { return std::make_unique<TYanco8500>(); });
    RegistraClasseDispositivo("TYanco8000", [](const TArgumentosDispositivo&) { return std::make_unique<TYanco8000>(); });
    RegistraClasseDispositivo("TBemaTH4000", [](const TArgumentosDispositivo&) { return std::make_unique<TBemaTH4000>(); });
    RegistraClasseDispositivo("TBemaTH4200", [](const TArgumentosDispositivo&) { return std::make_unique<TBemaTH4200>(); });
}

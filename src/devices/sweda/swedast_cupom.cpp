// TSwedaST100: the fiscal coupon, cash operations, linked vouchers and management reports.
#include <cmath>

#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/sweda/swedast.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"
#include "devices/sweda/sweda_util.h"

using sweda::F;
using sweda::P;

namespace {

// Takes a sale through the printer from opening to closing and prints the vouchers and reports
// that go with it. Commands go to the library by name through chama, and analisaRetorno turns the
// answer into success or failure; many methods then confirm with verificaStatus. Closing a coupon
// has a fixed order: start the closing with the discount or surcharge, register the payments, then
// end with the message. Vouchers are opened, filled line by line and closed, and the loops stop at
// the first refusal. The closing record, the totaliser names and the cached coupon number are
// shared by these steps.
std::string V2(double v) { return plat::FormatFloat("0.00", v); }
// A real number as the system writes it: a whole number carries no separator.
std::string Numero(double v) { return plat::FloatToStr(v); }
// Cuts or pads to exactly n: with n 5, "ABC" gains two blanks and "ABCDEFG" becomes "ABCDE".
// AoMenos below only pads, so longer text passes through whole.
std::string Exato(const std::string& s, std::size_t n) { return plat::PadRight(plat::Copy(s, 1, static_cast<int>(n)), n); }
std::string AoMenos(const std::string& s, std::size_t n) { return s.size() >= n ? s : plat::PadRight(s, n); }
// A line made only of blanks comes back as one blank and not as empty text, so it still reaches
// the printer as a line.
std::string SemBrancosFinais(const std::string& s) {
    std::string t = s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t.empty() ? " " : t;
}

} // namespace

// ---- Coupon -----------------------------------------------------------------------------------------------

bool TSwedaST100::abreCupom(const std::string& cpfCnpj, const std::string&, const std::string&) {
    TControlePDV* c = ControlePDV();
    // A coupon already open counts as success: no command is sent and the cached number stays.
    if (c && c->isCupomAberto()) return true;
    numeroCupom.clear();
    std::string documento = cpfCnpj;
    if (Encerramento) {
        // For a sale that came from a budget or an order, the customer's document replaces the one
        // passed in, unless usacat52 is set. Without a customer it becomes empty; for other sales
        // the argument is kept.
        const bool importado = (Encerramento->Orcamento && !Encerramento->Orcamento->Codigo.empty()) ||
                               (Encerramento->Pedido && !Encerramento->Pedido->Codigo.empty());
        if (importado && !P().usacat52) documento = Encerramento->Cliente ? Encerramento->Cliente->CGCCPF : "";
    }
    if (!analisaRetorno(chama<int>("AbreCupomMFD", documento.c_str(), "", "")) || !verificaStatus()) return false;
    // The library accepting the command is not enough: the opening succeeds only if the coupon
    // number and the intervention count can both be obtained.
    if (getNumeroCupom().empty()) return false;
    return !getNumeroIntervencoes().empty();
}

bool TSwedaST100::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    // Without a controller the first item, index 0, is taken.
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    const std::string descricao = item->GetDescricao();
    const std::string serial = item->Seriais ? item->Seriais->getTexto() : "";
    const std::string lote = item->Lotes ? item->Lotes->getTexto() : "";
    std::string estendida = descricao;
    // Just one detail is used: the grade if there is one, else the serials, else the lots.
    const std::string complemento = !item->GetDescricaoGrade().empty() ? item->GetDescricaoGrade()
                                    : !serial.empty()                  ? serial
                                                                       : lote;
    // The name is fixed at 37 characters so that the detail starts at the same column: a
    // 10-character name with "AZUL" gives 37 + 1 + 4 = 42 characters.
    if (!complemento.empty()) estendida = AoMenos(Exato(descricao, 37) + " " + complemento, 29);
    const std::string desconto = item->GetMensagemDesconto();
    // Without a detail the text is still the bare name, so it is padded to 37 here to put the
    // discount message in the same column as a detail.
    if (!desconto.empty()) estendida = AoMenos(AoMenos(estendida, 37) + " " + desconto, 29);
    const std::string prefixo = prefixoDescricaoItem(*item);
    // Padding to 37 takes the text past the 29 tested below, so the extension goes out even for a
    // short name. It has to precede the sale command it belongs to.
    estendida = AoMenos(prefixo + AoMenos(estendida, 37), 29);
    // The extension carries the text built (grade, serials, lots, discount), not the bare name.
    if (descricao.size() < estendida.size() || estendida.size() > 29)
        chama<int>("AumentaDescricaoItem", estendida.c_str());
    // With serials the full name and the serials are sent uncut; otherwise the name is made
    // exactly 29 characters. The prefix comes on top of that length.
    const std::string enviada = prefixo + (!serial.empty() ? descricao + " " + serial : Exato(descricao, 29));
    const std::string aliquota = plat::Copy(item->GetCodAliquota(), 1, 2);
    // Price and quantity travel in thousandths, the surcharge and discount below in hundredths:
    // 12.50 becomes "12500", 2.5 units "2500" and a discount of 1.20 "120". Rounding first leaves
    // a whole number, so no decimal separator is sent.
    const std::string preco = Numero(F().Arredonda(0, item->GetPrecoUnit() * 1000));
    const std::string quantidade = Numero(F().Arredonda(0, item->GetQuantidade() * 1000));
    const std::string acrescimo = Numero(F().Arredonda(0, item->AcrescimoVlr * 100));
    const std::string descontoVlr = Numero(F().Arredonda(0, item->DescontoVlr * 100));
    const std::string unidade = plat::Copy(item->GetUnidadeSaida(), 1, 2);
    return analisaRetorno(chama<int>("VendeItemDepartamento", item->GetCodigoImpressao().c_str(), enviada.c_str(),
                                     aliquota.c_str(), preco.c_str(), quantidade.c_str(), acrescimo.c_str(),
                                     descontoVlr.c_str(), "01", unidade.c_str())) &&
           verificaStatus();
}

bool TSwedaST100::iniciaFechamento() {
    // These defaults stand when there is no closing record: a surcharge of zero, which changes
    // nothing.
    std::string tipo = "A", modo = "$", valor = "0";
    if (Encerramento) {
        tipo = Encerramento->IndicadorDescAcresc == "D" ? "D" : "A";
        // The direction is already in tipo, so the amount goes without its sign and in hundredths:
        // -5.25 and 5.25 both give "525".
        valor = plat::ReplaceAll(Numero(F().Arredonda(0, std::fabs(Encerramento->VlrDescAcresc) * 100)), ",", "");
    }
    return analisaRetorno(chama<int>("IniciaFechamentoCupom", tipo.c_str(), modo.c_str(), valor.c_str())) &&
           verificaStatus();
}

bool TSwedaST100::efetuaPagamentos() {
    // Without a closing record there is nothing to register, and fechaCupom goes on to the final
    // command.
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    const TRegTotalizadores& t = totalizadores;
    const bool rapido = P().EncerramentoRapido == "S";
    struct Pagamento {
        std::string nome;
        double valor;
        std::string descricao;
    };
    // The payments are gathered first and sent by one loop, so the order in this list is the order
    // on the printer.
    std::vector<Pagamento> pagamentos;
    if (e.VlrCartao > 0) {
        // In the normal closing each card is its own payment, under its own totaliser. The quick
        // closing, or a missing card list, sends the card total as one payment under the general
        // card totaliser.
        if (!rapido && e.Cartoes) {
            for (int i = 0; i < e.Cartoes->Count(); ++i) {
                const TCartao* c = e.Cartoes->GetItem(i);
                pagamentos.push_back({c->getNomeTotalizador(), c->Valor, e.FormaPagtoCartao});
            }
        } else {
            pagamentos.push_back({t.nomeCartao, e.VlrCartao, e.FormaPagtoCartao});
        }
    }
    // The forms without an amount test are added even when zero; the sending loop leaves them out.
    pagamentos.push_back({t.nomeCheque, e.VlrCheque, e.FormaPagtoCheque});
    pagamentos.push_back({t.nomeReceber, e.VlrReceber, e.FormaPagtoReceber});
    if (e.VlrConvenio > 0) {
        // Same choice as for the cards: one payment per agreement, or the total as one.
        if (!rapido && e.Convenios) {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                const TConvenio* c = e.Convenios->GetItem(i);
                pagamentos.push_back({c->getNomeTotalizador(), c->ValorConvenio, e.FormaPagtoConvenio});
            }
        } else {
            pagamentos.push_back({t.nomeConvenio, e.VlrConvenio, e.FormaPagtoConvenio});
        }
    }
    pagamentos.push_back({t.nomeTicket, e.VlrTicket, e.FormaPagtoTicket});
    pagamentos.push_back({t.nomePreDatado, e.VlrChPreDatado, e.FormaPagtoChPreDatado});
    pagamentos.push_back({t.nomeCredito, e.VlrCredito, e.FormaPagtoCredito});
    pagamentos.push_back({t.nomeFinanceira, e.VlrFinanc, e.FormaPagtoFinanc});
    pagamentos.push_back({t.nomeCartaFrete, e.VlrCartaFrete, e.FormaPagtoCartaFrete});
    pagamentos.push_back({t.nomeDinheiro, e.VlrDinheiro, e.FormaPagtoDinheiro});
    for (const Pagamento& p : pagamentos) {
        if (p.valor == 0) continue;
        // The amount goes as text with two decimals, not in hundredths as in iniciaFechamento. The
        // first refusal warns the operator and ends the loop; the payments accepted before it stay
        // registered.
        if (!analisaRetorno(chama<int>("EfetuaFormaPagamentoDescricaoForma", p.nome.c_str(), V2(p.valor).c_str(),
                                       p.descricao.c_str()))) {
            ExibeMensagem("Forma de pagamento não configurada corretamente.\rVenda não poderá ser finalizada. "
                          "Verifique as configurações.",
                          tmAlerta, btOk);
            return false;
        }
    }
    return true;
}

bool TSwedaST100::fechaCupom() {
    // The order matters: payments are registered only on a coupon whose closing has started, and a
    // failure at one step keeps the later ones from running.
    if (!verificaAntesDeImprimir() || !iniciaFechamento() || !efetuaPagamentos()) return false;
    montaMensagemCupom();
    std::string mensagem;
    // With no message lines the closing command still goes out, with empty text. At most eight
    // lines are used, so of ten the last two are dropped.
    const std::size_t n = linhasMensagem ? linhasMensagem->size() : 0;
    for (std::size_t i = 0; i < n && i < 8; ++i) mensagem += (*linhasMensagem)[i] + "\r\n";
    return analisaRetorno(chama<int>("TerminaFechamentoCupom", mensagem.c_str()));
}

bool TSwedaST100::cancelaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    // The cached number is dropped before the command, so it is gone even when the printer refuses
    // the cancellation.
    numeroCupom.clear();
    return analisaRetorno(chama<int>("CancelaCupom")) && verificaStatus();
}

bool TSwedaST100::cancelaItem(int item) {
    if (!verificaImpressora() || !verificaDataHora()) return false;
    // The item number is sent with three digits: item 7 goes as "007".
    const std::string numero = F().ZerosEsquerda(std::to_string(item), 3);
    return analisaRetorno(chama<int>("CancelaItemGenerico", numero.c_str())) && verificaStatus();
}

bool TSwedaST100::leituraX() { return analisaRetorno(chama<int>("LeituraX")) && verificaStatus(); }

bool TSwedaST100::reducaoZ() {
    // One reading of the clock serves both texts, so date and time cannot fall on different sides
    // of midnight.
    const TDateTime agora = plat::Now();
    const std::string data = plat::DateToStr(agora), hora = plat::FormatDateTime("hh:nn:ss", agora);
    return analisaRetorno(chama<int>("ReducaoZ", data.c_str(), hora.c_str())) && verificaStatus();
}

bool TSwedaST100::autenticacao(const std::string&) {
    return analisaRetorno(chama<int>("Autenticacao")) && verificaStatus();
}

bool TSwedaST100::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    // The receipt is a new document, so the number held for the previous one is dropped first.
    numeroCupom.clear();
    return analisaRetorno(chama<int>("RecebimentoNaoFiscal", pagamento.texto1.c_str(), V2(valor).c_str(),
                                     pagamento.texto4.c_str())) &&
           verificaStatus();
}

bool TSwedaST100::recebimentoNaoFiscalMFD(double valor) {
    try {
        return recebimentoNaoFiscal(textoNaoFiscal, valor);
    } catch (const std::exception& e) {
        // Rethrown as the platform's exception with the message first and the type name after it.
        // Since e is caught by reference, typeid names the type actually thrown, not
        // std::exception.
        throw plat::Exception(std::string(e.what()) + "\r" + typeid(e).name());
    }
}

bool TSwedaST100::abreGaveta() {
    // While more items remain the drawer is left alone, and that counts as success.
    if (maisItens()) return true;
    return analisaRetorno(chama<int>("AcionaGaveta"));
}

// True when the clocks agree after the switch (the library's answer itself says little); the
// program is asked to end when they do not.
bool TSwedaST100::programaHorarioVerao() {
    analisaRetorno(chama<int>("ProgramaHorarioVerao"));
    if (verificaDataHora()) return true;
    SolicitaTerminoAplicacao();
    return false;
}

bool TSwedaST100::sangria(const std::string&, double valor) { return analisaRetorno(chama<int>("Sangria", V2(valor).c_str())); }

bool TSwedaST100::suprimento(const std::string&, const std::string&, double valor) {
    return analisaRetorno(chama<int>("Suprimento", V2(valor).c_str(), "")) && verificaStatus();
}

bool TSwedaST100::aberturaDia(const std::string&, double valor) {
    return analisaRetorno(chama<int>("AberturaDoDia", V2(valor).c_str(), ""));
}

bool TSwedaST100::verificaGaveta() {
    const TParamsEcf& p = P();
    if (p.AbrirGaveta != "S" || maisItens()) return false;
    // Starts at -1 so that a call which leaves it untouched matches neither 0 nor 1 and the answer
    // is false.
    int estado = -1;
    chama<int>("VerificaEstadoGaveta", &estado);
    // The expected state is reversed by GavetaAcoplada: 0 when it is "S", 1 otherwise.
    return estado == (p.GavetaAcoplada == "S" ? 0 : 1);
}

bool TSwedaST100::nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) {
    return analisaRetorno(chama<int>("NomeiaRelatorioGerencialMFD", indice.c_str(), plat::Copy(nome, 1, 13).c_str()));
}

bool TSwedaST100::estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                              const std::string& endereco, TColCartoes*) {
    // The fields are cut to 20, 30 and 80 characters. An accepted reversal leaves a voucher open,
    // which the second command closes; a refused one has nothing to close.
    if (!analisaRetorno(chama<int>("EstornoNaoFiscalVinculadoMFD", plat::Copy(cpfCnpj, 1, 20).c_str(),
                                   plat::Copy(nome, 1, 30).c_str(), plat::Copy(endereco, 1, 80).c_str())))
        return false;
    return analisaRetorno(chama<int>("FechaComprovanteNaoFiscalVinculado"));
}

// ---- Linked vouchers ---------------------------------------------------------------------------------------

bool TSwedaST100::linhasComPausa(const char* funcao, const TListaTextos& linhas) {
    for (const std::string& l : linhas) {
        // The pause comes before each line, the first included, so a long text takes
        // proportionally longer. The first refusal ends the printing, and closing the document is
        // left to the caller.
        plat::Sleep(kPausaLinha);
        if (!analisaRetorno(chama<int>(funcao, SemBrancosFinais(l).c_str()))) return false;
    }
    return true;
}

bool TSwedaST100::cortaEntreVias(const TListaTextos* reduzida) {
    // The answer decides both whether the first copy is printed and whether a cut may be asked
    // for. A reduced copy that is absent or all blank gives true at once; with real text the
    // settings decide.
    bool vazia = !reduzida;
    if (reduzida) {
        vazia = true;
        for (const auto& l : *reduzida)
            if (!plat::Trim(l).empty()) vazia = false;
    }
    if (vazia) return true;
    const TParamsEcf& p = P();
    if (p.UsaPosto == "S" || p.ImpressaoEconomicaTEF == 0) return true;
    return p.ImpressaoEconomicaTEF == 1 && Encerramento && Encerramento->Cartoes && Encerramento->Cartoes->Count() > 1;
}

bool TSwedaST100::imprimeTextoVinculado(const TListaTextos& linhas, const TListaTextos* primeira,
                                        const TListaTextos* segunda, const TListaTextos* reduzida) {
    const char* usa = "UsaComprovanteNaoFiscalVinculado";
    // Without separate copies, linhas is the whole text. As soon as one copy is given, linhas is
    // ignored.
    if (!primeira && !segunda && !reduzida) return linhasComPausa(usa, linhas) && verificaStatus();
    const bool corta = cortaEntreVias(reduzida);
    if (corta && primeira && !linhasComPausa(usa, *primeira)) return false;
    if (segunda) {
        // The cut is asked for only between two copies that both print and both have more than
        // three lines. Its answer is not examined, so a refusal does not stop the second copy.
        if (corta && primeira && primeira->size() > 3 && segunda->size() > 3) chama<int>("AtivaDesativaCorteProximoMFD", 1);
        if (!linhasComPausa(usa, *segunda)) return false;
    }
    const TParamsEcf& p = P();
    // With ImpressaoEconomicaTEF at 1, two cards let the reduced copy print and a single card does
    // not; at 0, or with UsaPosto "S", it prints for one card too.
    const bool separadas = p.UsaPosto == "S" || p.ImpressaoEconomicaTEF == 0 ||
                           (p.ImpressaoEconomicaTEF == 1 && Encerramento && Encerramento->Cartoes &&
                            Encerramento->Cartoes->Count() > 1);
    if (reduzida && separadas) {
        std::string texto;
        // The reduced copy is joined and sent in one call, so it has none of the pauses between
        // lines.
        for (const auto& l : *reduzida) texto += l + "\r\n";
        return analisaRetorno(chama<int>(usa, texto.c_str())) && verificaStatus();
    }
    return verificaStatus();
}

bool TSwedaST100::abreVinculado(const std::string& totalizador, const std::string& valor, const std::string& coo) {
    return analisaRetorno(
        chama<int>("AbreComprovanteNaoFiscalVinculado", totalizador.c_str(), valor.c_str(), coo.c_str()));
}

// Opens one voucher, prints the text vezes times inside it and closes it. With vezes 3 and an
// interval set there are two pauses, since none comes before the first copy.
bool TSwedaST100::vinculado(const std::string& totalizador, double valor, const TListaTextos& linhas, int vezes,
                            int intervalo) {
    if (!abreVinculado(totalizador, V2(valor), getNumeroCupom())) return false;
    for (int v = 0; v < vezes; ++v) {
        if (v > 0 && intervalo > 0) plat::Sleep(intervalo);
        if (!imprimeTextoVinculado(linhas)) {
            // The voucher is closed after a refused line too, so that it does not stay open; the
            // result is already false, so this answer is not examined.
            chama<int>("FechaComprovanteNaoFiscalVinculado");
            return false;
        }
    }
    return analisaRetorno(chama<int>("FechaComprovanteNaoFiscalVinculado"));
}

bool TSwedaST100::imprimeComprovantesTEF(TColCartoes* cartoes) {
    const TParamsEcf& p = P();
    for (int i = 0; cartoes && i < cartoes->Count(); ++i) {
        TCartao* c = cartoes->GetItem(i);
        // Each card gets its own voucher, with its totaliser and amount, tied to the same coupon
        // number. A failure stops here and the vouchers already printed stand.
        if (!abreVinculado(c->getNomeTotalizador(), V2(c->Valor), getNumeroCupom())) return false;
        // A copy, so the blank lines added below do not pile up in the card's record when it is
        // printed again.
        TListaTextos linhas = c->Via1;
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back(" ");
        // A copy that is absent becomes a null pointer, which is how imprimeTextoVinculado knows
        // what to print. The pointers refer to text inside the card and are used only in this
        // pass.
        const TListaTextos* primeira = c->PrimeiraVia ? &*c->PrimeiraVia : nullptr;
        const TListaTextos* segunda = c->SegundaVia ? &*c->SegundaVia : nullptr;
        const TListaTextos* reduzida = c->ViaReduzida ? &*c->ViaReduzida : nullptr;
        if (!imprimeTextoVinculado(linhas, primeira, segunda, reduzida)) {
            chama<int>("FechaComprovanteNaoFiscalVinculado");
            return false;
        }
        if (p.NumeroVias > 0 && p.Intervalo > 0) plat::Sleep(p.Intervalo);
        if (!analisaRetorno(chama<int>("FechaComprovanteNaoFiscalVinculado"))) return false;
    }
    return true;
}

bool TSwedaST100::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    auto* lista = dynamic_cast<TConsultasCheque*>(consultas);
    // An object of another type, or one without cheques, means nothing to print and counts as
    // success.
    if (!lista || !lista->cheques) return true;
    const TParamsEcf& p = P();
    for (int i = 0; i < lista->cheques->Count(); ++i) {
        const TCheque* c = lista->cheques->GetItem(i);
        if (!c || c->Linhas.empty()) continue;
        TListaTextos linhas = c->Linhas;
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back("");
        // A NumeroVias of 0 still prints one copy, because of the minimum of 1.
        if (!vinculado(totalizadores.nomeCheque, c->Valor, linhas, std::max(1, p.NumeroVias), p.Intervalo)) return false;
    }
    return true;
}

void TSwedaST100::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    vinculado(totalizadores.nomeReceber, Encerramento ? Encerramento->VlrReceber : 0, linhas, 1);
}

void TSwedaST100::imprimeComprovanteCheque(const TListaTextos& linhas) {
    // The ordinary cheque has precedence; without one the voucher goes under the post-dated
    // totaliser. The outcome is not returned to the caller.
    if (Encerramento && Encerramento->VlrCheque > 0) vinculado(totalizadores.nomeCheque, Encerramento->VlrCheque, linhas, 1);
    else vinculado(totalizadores.nomePreDatado, Encerramento ? Encerramento->VlrChPreDatado : 0, linhas, 1);
}

bool TSwedaST100::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += l + "\n";
    // The lines are joined before wrapping to the printer's width, so that one too long becomes
    // several instead of being cut.
    TListaTextos quebradas = plat::SplitLines(F().QuebraTexto(texto, colunas));
    if (!abreVinculado(pagamento.texto4, "", "") || !verificaStatus()) return false;
    const int vias = P().NumeroViasRecibo;
    // With more than one copy, four blank lines are added to the text itself, so each copy ends
    // with them, the last included.
    if (vias > 1)
        for (int k = 0; k < 4; ++k) quebradas.push_back(" ");
    for (int v = 0; v < std::max(1, vias); ++v)
        if (!imprimeTextoVinculado(quebradas)) {
            chama<int>("FechaComprovanteNaoFiscalVinculado");
            return false;
        }
    return analisaRetorno(chama<int>("FechaComprovanteNaoFiscalVinculado"));
}

bool TSwedaST100::imprimeComprovantesPagamentos(plat::TObject* pagamentos) {
    auto* lista = dynamic_cast<TComprovantesPagamentos*>(pagamentos);
    if (!lista) return true;
    // Each payment gets its own voucher under the totaliser found from its code. The first failure
    // leaves the remaining ones unprinted.
    for (const auto& p : lista->itens)
        if (!vinculado(getNomeTotalizadorPorCodigo(p.codigo), p.valor, p.linhas, std::max(1, p.vias))) return false;
    return true;
}

// ---- Management reports ------------------------------------------------------------------------------------

bool TSwedaST100::relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool, bool,
                                     const TListaTextos* texto1, const TListaTextos* texto2, const TListaTextos* texto3) {
    ProcessaMensagens();
    // An empty tipo sends no opening command, which is how fechaVinculadoEImprimeGerencial calls
    // it. Otherwise only the first letter counts, and an unknown one sends an empty code.
    if (!tipo.empty()) {
        const TParamsEcf& p = P();
        std::string codigo;
        switch (tipo[0]) {
        case 'M': codigo = p.CodGerencialMeiosPGTO; break;
        case 'I': codigo = p.CodGerencialIdentPAF; break;
        case 'A': codigo = p.CodGerencialAbastPendente; break;
        case 'E': codigo = p.CodGerencialEncerrantes; break;
        case 'D': codigo = p.CodGerencialDavsEmitidos; break;
        case 'P': codigo = p.CodGerencialParamConfig; break;
        case 'F': codigo = p.CodGerencialAfericaoBico; break;
        case 'S': codigo = p.CodGerencialSemComunicacao; break;
        case 'R': codigo = p.CodGerencialPerdaComunicacao; break;
        case 'T': codigo = p.CodGerencialRetornoComunicacao; break;
        case 'C': codigo = p.CodGerencialDescontEncerrantes; break;
        default: break;
        }
        analisaRetorno(chama<int>("AbreRelatorioGerencialMFD", codigo.c_str()));
    }
    // One separate text is enough for linhas to be ignored. The cut between the first two follows
    // the same rule as in the vouchers.
    if (texto1 || texto2 || texto3) {
        if (texto1 && !linhasComPausa("RelatorioGerencial", *texto1)) return false;
        if (texto2) {
            if (texto1 && texto1->size() > 3 && texto2->size() > 3) chama<int>("AtivaDesativaCorteProximoMFD", 1);
            if (!linhasComPausa("RelatorioGerencial", *texto2)) return false;
        }
        if (texto3 && !linhasComPausa("RelatorioGerencial", *texto3)) return false;
    } else {
        for (const auto& l : linhas) {
            // Each line is made exactly colunas wide: if that is 48, a line of 60 is cut to 48 and
            // one of 10 is padded.
            const std::string linha = plat::PadRight(plat::Copy(l, 1, colunas), static_cast<std::size_t>(colunas));
            if (!analisaRetorno(chama<int>("RelatorioGerencial", linha.c_str()))) return false;
        }
    }
    return analisaRetorno(chama<int>("FechaRelatorioGerencial"));
}

bool TSwedaST100::imprimeTexto(const TListaTextos& texto) {
    TListaTextos linhas = texto;
    const TParamsEcf& p = P();
    // The copies become one long report with the feed lines between them: NumeroVias 3 runs this
    // loop twice and gives three texts, while 0 or 1 leaves a single one.
    for (int via = 1; via < p.NumeroVias; ++via) {
        for (const auto& l : plat::SplitLines(getAvancoLinhas())) linhas.push_back(l);
        linhas.insert(linhas.end(), texto.begin(), texto.end());
    }
    if (!verificaAntesDeImprimir()) return false;
    // Closes a voucher that may still be open before the report starts. The answer is not
    // examined, so having none open does not stop the printing.
    chama<int>("FechaComprovanteNaoFiscalVinculado");
    TControlePDV* c = ControlePDV();
    return c && c->imprimeGerencial(linhas, false, true, true, "");
}

bool TSwedaST100::fechaVinculadoEImprimeGerencial(const TListaTextos* texto1, const TListaTextos* texto2,
                                                  const TListaTextos* texto3) {
    if (!verificaAntesDeImprimir()) return false;
    chama<int>("FechaComprovanteNaoFiscalVinculado");
    return relatorioGerencial({}, "", true, true, texto1, texto2, texto3);
}

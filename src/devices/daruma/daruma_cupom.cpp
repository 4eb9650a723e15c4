// TDaruma: the fiscal coupon, the non-fiscal receipt, the linked vouchers, the management reports,
// the cash movements and the small device commands.
#include <cmath>

#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/daruma/daruma.h"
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
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"
#include "devices/driverutil.h"

using driver::Arg;
using driver::P;

namespace {

// Gives exactly n characters, cutting the end or padding with blanks: for n = 3, "ABCDE" gives
// "ABC", and "AB" gets one blank after it.
std::string Ajustado(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

std::string Valor(double v) { return plat::FormatFloat("0.00", v); }
std::string Texto(double v) { return plat::FloatToStr(v); }

} // namespace

// True means that a coupon is open, whether opened here or before. False after the open command
// does not prove the opposite, since the two reads at the end can fail with the coupon already
// open.
bool TDaruma::abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    if (!TJixImp::abreCupom(cpfCnpj, nome, endereco)) return false;
    TControlePDV* c = ControlePDV();
    // A coupon that the controller already holds open is kept, so no second open command reaches
    // the printer in the middle of it.
    if (c && c->isCupomAberto()) return true;
    // The number of the previous coupon is dropped before the new one opens, so that it is not
    // taken for the current one.
    numeroCupom.clear();
    std::string documento = cpfCnpj;
    if (Encerramento) {
        // A sale imported from a quote or an order takes the customer's document instead of the
        // caller's; with no customer it goes blank.
        const bool importado = (Encerramento->Orcamento && !Encerramento->Orcamento->Codigo.empty()) ||
                               (Encerramento->Pedido && !Encerramento->Pedido->Codigo.empty());
        if (importado) documento = Encerramento->Cliente ? Encerramento->Cliente->CGCCPF : "";
    }
    Arg d(documento);
    if (!verificaComStatus(chama(funcoes.FI_AbreCupom, static_cast<char*>(d)))) return false;
    return !getNumeroCupom().empty() && !getNumeroIntervencoes().empty();
}

void TDaruma::aumentaDescricaoItem(const classProduto::TProduto& item) {
    // The extra texts are led by the same 38 characters, the description cut or padded to 37 and a
    // blank, so the item's name stays in front of them. An empty text makes no call.
    const std::string base = Ajustado(item.GetDescricao(), 37) + " ";
    const std::string textos[] = {item.GetDescricaoGrade(), item.Seriais ? item.Seriais->getTexto() : "",
                                  item.Lotes ? item.Lotes->getTexto() : "", item.GetMensagemDesconto()};
    for (const std::string& t : textos) {
        if (t.empty()) continue;
        Arg a(base + t);
        chama(funcoes.FI_AumentaDescricaoItem, static_cast<char*>(a));
    }
}

bool TDaruma::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    aumentaDescricaoItem(*item);
    const int casas = item->DecimaisValor;
    // Numbers go as scaled text: quantity times 1000, discount times 100, price times ten to the
    // power casas. A quantity of 1.5 goes as "1500", and a price of 2.5 with three decimals as
    // "2500"; casas is passed along because the scaled price alone does not show where its
    // decimals begin. The description is cut or padded to 29 characters.
    Arg codigo(item->GetCodigoImpressao()), desc(Ajustado(item->GetDescricao(), 29)),
        aliquota(plat::Trim(item->GetCodAliquota())), tipoQuantidade(plat::Copy(item->TipoQuant, 1, 1)),
        quantidade(Texto(item->GetQuantidade() * 1000)), unitario(Texto(item->GetPrecoUnit() * std::pow(10.0, casas))),
        tipoDesconto(plat::Copy(item->GetTipoDesconto(), 1, 1)), desconto(Texto(item->DescontoVlr * 100));
    return verificaComStatus(chama(funcoes.FI_VendeItem, static_cast<char*>(codigo), static_cast<char*>(desc),
                                   static_cast<char*>(aliquota), static_cast<char*>(tipoQuantidade),
                                   static_cast<char*>(quantidade), casas, static_cast<char*>(unitario),
                                   static_cast<char*>(tipoDesconto), static_cast<char*>(desconto)));
}

bool TDaruma::cancelaItem(int item) {
    if (!verificaImpressora() || !verificaDataHora()) return false;
    // The item number goes with at least three digits: 7 becomes "007".
    std::string numero = std::to_string(item);
    if (numero.size() < 3) numero.insert(0, 3 - numero.size(), '0');
    Arg n(numero);
    return verificaComStatus(chama(funcoes.FI_CancelaItemGenerico, static_cast<char*>(n)));
}

bool TDaruma::cancelaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    numeroCupom.clear();
    Arg forma(""), mensagem("CANCELAMENTO");
    // The coupon is closed in short form before the cancel command. The answer is dropped, because
    // the cancel command's own code and status decide the result.
    chama(funcoes.FI_FechaCupomResumido, static_cast<char*>(forma), static_cast<char*>(mensagem));
    if (!verificaComStatus(chama(funcoes.FI_CancelaCupom))) return false;
    // The controller's flag changes after a confirmed cancellation, so a refused one leaves the
    // sale marked as it was.
    if (TControlePDV* c = ControlePDV()) c->setCupomAberto(false);
    return true;
}

bool TDaruma::iniciaFechamento() {
    // The closing keeps amounts, never percentages: the value type is always "$".
    std::string tipo = "A";
    double valor = 0;
    if (Encerramento) {
        tipo = Encerramento->IndicadorDescAcresc;
        valor = Encerramento->VlrDescAcresc;
    }
    // The text carries hundredths with no decimal mark: an amount of 12.5 goes as "1250".
    Arg a(tipo), t("$"), v(plat::StringReplace(Texto(valor * 100), ",", ""));
    return verificaComStatus(chama(funcoes.FI_IniciaFechamentoCupom, static_cast<char*>(a), static_cast<char*>(t),
                                   static_cast<char*>(v)));
}

bool TDaruma::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    const TParamsEcf& p = P();
    // In quick closing, cards and agreements go as one sum under the general name. Otherwise, when
    // their list exists, they go one by one under their own totalisers: two cards of 30 and 20
    // make two payments, against one of 50 in quick closing.
    const bool rapido = p.EncerramentoRapido == "S";
    struct Pagamento {
        std::string nome;
        double valor;
        std::string descricao;
    };
    // The closing keeps no description per payment kind: each payment goes with a blank one,
    // the agreement's administrator where the settings ask for it.
    std::vector<Pagamento> pagamentos;
    if (e.VlrCartao > 0) {
        if (!rapido && e.Cartoes) {
            for (int i = 0; i < e.Cartoes->Count(); ++i) {
                TCartao* c = e.Cartoes->GetItem(i);
                pagamentos.push_back({c->getNomeTotalizador(), c->Valor, " "});
            }
        } else {
            pagamentos.push_back({totalizadores.nomeCartao, e.VlrCartao, " "});
        }
    }
    // The kinds below are listed without testing their amounts; the sending loop drops those at
    // zero. They reach the printer in this order, with cash last.
    pagamentos.push_back({totalizadores.nomeCheque, e.VlrCheque, " "});
    pagamentos.push_back({totalizadores.nomeReceber, e.VlrReceber, " "});
    if (e.VlrConvenio > 0) {
        if (!rapido && e.Convenios) {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                TConvenio* c = e.Convenios->GetItem(i);
                pagamentos.push_back({c->getNomeTotalizador(), c->ValorConvenio,
                                      p.UsarNomeAdmNaFormaPagto ? c->Nome : std::string(" ")});
            }
        } else {
            pagamentos.push_back({totalizadores.nomeConvenio, e.VlrConvenio, " "});
        }
    }
    pagamentos.push_back({totalizadores.nomeTicket, e.VlrTicket, " "});
    pagamentos.push_back({totalizadores.nomePreDatado, e.VlrChPreDatado, " "});
    pagamentos.push_back({totalizadores.nomeCredito, e.VlrCredito, " "});
    pagamentos.push_back({totalizadores.nomeFinanceira, e.VlrFinanc, " "});
    pagamentos.push_back({totalizadores.nomeCartaFrete, e.VlrCartaFrete, " "});
    pagamentos.push_back({totalizadores.nomeDinheiro, e.VlrDinheiro, " "});
    for (const Pagamento& pg : pagamentos) {
        if (pg.valor <= 0) continue;
        Arg n(pg.nome), v(Valor(pg.valor)), d(pg.descricao);
        if (!verificaRetorno(chama(funcoes.FI_EfetuaFormaPagamentoDescricaoForma, static_cast<char*>(n),
                                   static_cast<char*>(v), static_cast<char*>(d))))
            return false;
    }
    return true;
}

bool TDaruma::fechaCupom() {
    plat::Sleep(kPausaFechamento);
    // The order matters, and a step runs only if the one before it succeeded: printer and clock
    // checks, start of the closing, payments. The message sent at the end then finishes the
    // coupon.
    if (!verificaImpressora() || !verificaDataHora() || !iniciaFechamento() || !efetuaPagamentos()) return false;
    montaMensagemCupom();
    std::string mensagem;
    const std::size_t n = linhasMensagem ? linhasMensagem->size() : 0;
    // At most eight lines are joined, with nothing put between them, so their separation depends
    // on the lines themselves.
    for (std::size_t i = 0; i < n && i < 8; ++i) mensagem += (*linhasMensagem)[i];
    TDmPdvFisc* dm = DmPdvFisc();
    const double atacado = dm ? dm->GetTotalDescontoAtacado() : 0;
    // With six message lines the wholesale discount becomes the seventh; with seven or more it is
    // left out.
    if (atacado > 0 && n < 7) mensagem += "Total de descontos por atacado R$ " + plat::FloatToStr(atacado);
    Arg m(mensagem);
    return verificaRetorno(chama(funcoes.FI_TerminaFechamentoCupom, static_cast<char*>(m)));
}

bool TDaruma::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    // The amount goes as hundredths in 14 digits: 10.5 becomes 1050 and then "00000000001050".
    std::string v = std::to_string(static_cast<long long>(valor * 100));
    if (v.size() < 14) v.insert(0, 14 - v.size(), '0');
    numeroCupom.clear();
    Arg indice(pagamento.texto1), a(v), forma(pagamento.texto4);
    if (!verificaRetorno(chama(funcoes.FI_RecebimentoNaoFiscal, static_cast<char*>(indice), static_cast<char*>(a),
                               static_cast<char*>(forma)))) {
        mostraMensagem("Nao Conseguiu Abrir Comprovante Não Fiscal Não Vinculado!", tmAlerta, btOk);
        return false;
    }
    return true;
}

bool TDaruma::abreVinculado(const std::string& forma, const std::string& valor, const std::string& coo, bool status) {
    Arg f(forma), v(valor), c(coo);
    const int r = chama(funcoes.FI_AbreComprovanteNaoFiscalVinculado, static_cast<char*>(f), static_cast<char*>(v),
                        static_cast<char*>(c));
    return status ? verificaComStatus(r) : verificaRetorno(r);
}

bool TDaruma::imprimeLinhasVinculado(const TListaTextos& linhas) {
    for (const std::string& l : linhas) {
        // Fitted to exactly colunas characters, so a longer line loses its end unless the caller
        // has wrapped it.
        Arg t(Ajustado(l, static_cast<std::size_t>(colunas)));
        if (!verificaRetorno(chama(funcoes.FI_UsaComprovanteNaoFiscalVinculado, static_cast<char*>(t)))) return false;
    }
    return leStatus();
}

// A null or empty list is a success with nothing printed. Each card gets a voucher of its own,
// opened, filled and closed before the next; a failure ends the run, and the vouchers already
// printed stay.
bool TDaruma::imprimeComprovantesTEF(TColCartoes* cartoes) {
    const TParamsEcf& p = P();
    const int n = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TCartao* c = cartoes->GetItem(i);
        if (!abreVinculado(c->getNomeTotalizador(), Valor(c->Valor), getNumeroCupom(), true)) return false;
        TListaTextos linhas = c->Via1;
        // The count is held at 0 or above, because a negative one converted to size_t would ask
        // for a huge insertion. The blanks go into a copy, so the card's own Via1 is unchanged.
        linhas.insert(linhas.end(), static_cast<std::size_t>(std::max(0, p.EspacoEntreLin)), " ");
        if (!imprimeLinhasVinculado(linhas)) {
            // The failure is already known, so the closing is sent just to avoid leaving the
            // voucher open, and its code is not looked at.
            chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado);
            return false;
        }
        if (!verificaRetorno(chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado))) return false;
        // The pinpad's next transaction waits as the copies of a cheque voucher do.
        if (i + 1 < n && p.Intervalo > 0) plat::Sleep(p.Intervalo);
    }
    return true;
}

bool TDaruma::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    auto* lista = dynamic_cast<TConsultasCheque*>(consultas);
    // An object of another type, or null, counts as nothing to print and not as an error.
    if (!lista || !lista->cheques) return true;
    const TParamsEcf& p = P();
    for (int i = 0; i < lista->cheques->Count(); ++i) {
        TCheque* cheque = lista->cheques->GetItem(i);
        if (cheque->Linhas.empty()) continue;
        if (!abreVinculado(totalizadores.nomeCheque, Valor(cheque->Valor), getNumeroCupom(), true)) return false;
        TListaTextos linhas = cheque->Linhas;
        linhas.insert(linhas.end(), static_cast<std::size_t>(std::max(0, p.EspacoEntreLin)), " ");
        // The copies share one voucher, with a pause between them but none after the last: three
        // copies make two pauses.
        for (int via = 1; via <= p.NumeroVias; ++via) {
            if (!imprimeLinhasVinculado(linhas)) {
                chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado);
                return false;
            }
            if (via < p.NumeroVias) plat::Sleep(p.Intervalo);
        }
        if (!verificaRetorno(chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado))) return false;
    }
    return true;
}

// There is no result to return, so a caller cannot tell whether the voucher was printed. A failed
// opening ends the method at once, as nothing then needs closing.
void TDaruma::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    const double valor = Encerramento ? Encerramento->VlrReceber : 0;
    if (!abreVinculado(totalizadores.nomeReceber, Valor(valor), getNumeroCupom(), false)) return;
    if (imprimeLinhasVinculado(linhas))
        verificaRetorno(chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado));
    else
        chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado);
}

void TDaruma::imprimeComprovanteCheque(const TListaTextos& linhas) {
    // The cheque amount wins when it is above zero; otherwise the voucher goes under the
    // post-dated name. With no cheque and 80 post-dated, it opens under nomePreDatado with an
    // amount of 80.
    const bool cheque = Encerramento && Encerramento->VlrCheque > 0;
    const double valor = !Encerramento ? 0 : cheque ? Encerramento->VlrCheque : Encerramento->VlrChPreDatado;
    if (!abreVinculado(cheque ? totalizadores.nomeCheque : totalizadores.nomePreDatado, Valor(valor), getNumeroCupom(),
                       false))
        return;
    if (imprimeLinhasVinculado(linhas))
        verificaRetorno(chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado));
    else
        chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado);
}

bool TDaruma::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) {
    TFuncoesMirvano* f = FuncoesMirvano();
    TFuncoesMirvano& gerais = f ? *f : CriaFuncoesMirvano();
    TListaTextos quebradas;
    // Long lines are wrapped to colunas here, because imprimeLinhasVinculado would cut off what
    // does not fit.
    for (const std::string& l : linhas)
        for (const std::string& q : plat::SplitLines(gerais.QuebraTexto(l, colunas))) quebradas.push_back(q);
    if (!abreVinculado(pagamento.texto4, "", "", true)) return false;
    const int vias = P().NumeroViasRecibo;
    // With more than one copy the blanks follow each of them, the last included, since they are
    // part of the repeated text.
    if (vias > 1) quebradas.insert(quebradas.end(), 4, " ");
    for (int via = 0; via < vias; ++via)
        if (!imprimeLinhasVinculado(quebradas)) {
            chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado);
            return false;
        }
    return verificaRetorno(chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado));
}

bool TDaruma::imprimeComprovantesPagamentos(plat::TObject* pagamentos) {
    auto* lista = dynamic_cast<TComprovantesPagamentos*>(pagamentos);
    if (!lista) return true;
    for (const TComprovantePagamento& pg : lista->itens) {
        if (!abreVinculado(getNomeTotalizadorPorCodigo(pg.codigo), Valor(pg.valor), getNumeroCupom(), false))
            return false;
        // The copies of a payment are printed one after the other inside its single voucher, with
        // no pause between them.
        for (int via = 0; via < pg.vias; ++via)
            if (!imprimeLinhasVinculado(pg.linhas)) {
                chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado);
                return false;
            }
        if (!verificaRetorno(chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado))) return false;
    }
    return true;
}

// The unnamed parameters are ignored. A call that gets past the opening always ends with the
// closing, so a report cannot be built up over several calls.
bool TDaruma::relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool, bool, const TListaTextos*,
                                 const TListaTextos*, const TListaTextos*) {
    ProcessaMensagens();
    if (!tipo.empty()) {
        const TParamsEcf& p = P();
        std::string descricao;
        switch (tipo[0]) {
        case 'M': descricao = p.DescGerencialMeiosPGTO; break;
        case 'I': descricao = p.DescGerencialIdentPAF; break;
        case 'A': descricao = p.DescGerencialAbastPendente; break;
        case 'E': descricao = p.DescGerencialEncerrantes; break;
        case 'D': descricao = p.DescGerencialDavsEmitidos; break;
        case 'P': descricao = p.DescGerencialParamConfig; break;
        // A letter not listed leaves the description empty, and the report is still opened with
        // it.
        default: break;
        }
        Arg d(descricao);
        if (!verificaRetorno(chama(funcoes.FIMFD_AbreRelatorioGerencial, static_cast<char*>(d)))) return false;
    }
    for (const std::string& l : linhas) {
        Arg t(Ajustado(l, static_cast<std::size_t>(colunas)));
        // A failed line leaves the loop instead of the method, so that the closing below is still
        // sent.
        if (!verificaRetorno(chama(funcoes.FI_RelatorioGerencial, static_cast<char*>(t)))) break;
    }
    return verificaRetorno(chama(funcoes.FI_FechaRelatorioGerencial));
}

bool TDaruma::imprimeTexto(const TListaTextos& texto) {
    TListaTextos lista = texto;
    // The copies are joined into one list, with the text of getAvancoLinhas between them: three
    // copies give text, feed, text, feed, text. With NumeroVias at 1 or less the text goes once.
    for (int via = 2; via <= P().NumeroVias; ++via) {
        TListaTextos nova = lista;
        for (const std::string& l : plat::SplitLines(getAvancoLinhas())) nova.push_back(l);
        nova.insert(nova.end(), texto.begin(), texto.end());
        lista = std::move(nova);
    }
    // A linked voucher left open is closed first; the code is dropped, so having none open does
    // not stop the print.
    chama(funcoes.FI_FechaComprovanteNaoFiscalVinculado);
    return relatorioGerencial(lista, "", true, true);
}

bool TDaruma::imprimeGerencialDuasVias(const TListaTextos& linhas) {
    // The second copy is a report of its own, sent only when the first came back true.
    return relatorioGerencial(linhas, "", true, true) && relatorioGerencial(linhas, "", true, true);
}

bool TDaruma::nomeiaRelatorioGerencial(const std::string&, const std::string& nome) {
    Arg n(nome);
    return verificaRetorno(chama(funcoes.FIMFD_ProgramaRelatoriosGerenciais, static_cast<char*>(n)));
}

bool TDaruma::sangria(const std::string&, double valor) {
    // The description stays out, as the entry takes the amount alone.
    Arg v(Valor(valor));
    return verificaRetorno(chama(funcoes.FI_Sangria, static_cast<char*>(v)));
}

bool TDaruma::suprimento(const std::string&, const std::string&, double valor) {
    Arg v(Valor(valor)), forma("");
    return verificaRetorno(chama(funcoes.FI_Suprimento, static_cast<char*>(v), static_cast<char*>(forma)));
}

bool TDaruma::aberturaDia(const std::string&, double valor) {
    Arg v(Valor(valor)), forma("");
    return verificaRetorno(chama(funcoes.FI_AberturaDoDia, static_cast<char*>(v), static_cast<char*>(forma)));
}

bool TDaruma::abreGaveta() { return verificaRetorno(chama(funcoes.FI_AcionaGaveta)); }

bool TDaruma::leituraX() { return verificaComStatus(chama(funcoes.FI_LeituraX)); }

bool TDaruma::reducaoZ() {
    // The clock is read once and used for both texts; two reads around midnight could pair one
    // day's date with the next day's time.
    const TDateTime agora = plat::Now();
    Arg data(plat::DateToStr(agora)), hora(plat::FormatDateTime("hh:nn:ss", agora));
    return verificaComStatus(chama(funcoes.FI_ReducaoZ, static_cast<char*>(data), static_cast<char*>(hora)));
}

bool TDaruma::autenticacao(const std::string&) { return verificaComStatus(chama(funcoes.FI_Autenticacao)); }

bool TDaruma::programaHorarioVerao() {
    if (!verificaRetorno(chama(funcoes.FI_ProgramaHorarioVerao))) return false;
    // The command itself has succeeded, so the result stays true even when the clock check fails;
    // the application is then asked to end.
    if (!verificaDataHora()) SolicitaTerminoAplicacao();
    return true;
}

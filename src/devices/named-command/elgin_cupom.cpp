// TElgin: the fiscal coupon, cash operations, non-fiscal receipts, vouchers, reports, the
// reduction data and the files of "elgin.dll".
#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/named-command/elgin.h"
#include "devices/named-command/nomeado_util.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"

using nomeado::Adiciona;
using nomeado::F;
using nomeado::P;
using nomeado::V2;

namespace {

// Two decimals with thousands grouping, used for vouchers and non-fiscal items. Item prices,
// quantities and adjustments go through Numero, which adds no grouping.
std::string Milhar(double v) { return plat::FormatFloat("#,##0.00", v); }
std::string Numero(double v) { return plat::FloatToStr(v); }

} // namespace

// ---- Small commands ----------------------------------------------------------------------------------

void TElgin::avancaPapel() { protocolo.comandoElgin("AvancaPapel", {{"Avanco", "200", g2InteiroElgin}}); }

// Each line is a command of its own, aligned to the printer's width. The first refusal stops the
// rest, and an empty list succeeds without sending anything.
bool TElgin::imprimeLinhas(const TListaTextos& linhas) {
    for (const std::string& l : linhas)
        if (!comando("ImprimeTexto", {{"TextoLivre", F().AlinhaEsquerda(l, colunas, true), g2Texto}})) return false;
    return true;
}

// The amount arrives already formatted, so the caller decides its text form.
bool TElgin::abreCreditoDebito(const std::string& nome, const std::string& valor) {
    return comando("AbreCreditoDebito", {{"NomeMeioPagamento", nome, g2Texto}, {"Valor", valor, g2Valor}});
}

bool TElgin::pagaCupom(const std::string& nome, double valor) {
    TParametrosG2 p;
    // Cash is recognised by comparing the name with the configured cash totalizer and is sent by
    // the fixed code -2. Other means are sent by name, so that name must match one the printer
    // knows.
    if (nome == totalizadores.nomeDinheiro) p.push_back({"CodMeioPagamento", "-2", g2InteiroElgin});
    else p.push_back({"NomeMeioPagamento", nome, g2Texto});
    p.push_back({"Valor", V2(valor), g2Valor});
    return comando("PagaCupom", p);
}

bool TElgin::abreCupomNaoFiscal() { return comando("AbreCupomNaoFiscal"); }

bool TElgin::emiteItemNaoFiscal(const std::string& codigo, const std::string& valor) {
    return comando("EmiteItemNaoFiscal", {{"CodNaoFiscal", codigo, g2InteiroElgin}, {"Valor", valor, g2Valor}});
}

bool TElgin::reimprimeVia() { return comando("ReimprimeViaCreditoDebito"); }
bool TElgin::encerraDocumento() { return comando("EncerraDocumento"); }

// ---- Coupon ---------------------------------------------------------------------------------------------

bool TElgin::abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    // The base class has its say first and also receives the name and address; the command below
    // carries just the consumer's document.
    if (!TJixImp::abreCupom(cpfCnpj, nome, endereco)) return false;
    TControlePDV* c = ControlePDV();
    // An already open coupon is a success: no second opening is sent, and the stored coupon number
    // is kept.
    if (c && c->isCupomAberto()) return true;
    // Cleared before the opening, so the previous coupon's number is not held over into the new
    // one.
    numeroCupom.clear();
    return comando("AbreCupomFiscal", {{"IdConsumidor", cpfCnpj, g2Texto}});
}

bool TElgin::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    // Without a sale controller the first position, index 0, is used.
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    const std::string descricao = item->GetDescricao();
    std::string nome = F().AlinhaEsquerda(descricao, 30, true);
    // One complement at most is printed: the grid description first, then the serial numbers, then
    // the lots. Each later source is tried only while the text is still empty.
    std::string complemento = item->GetDescricaoGrade();
    if (complemento.empty() && item->Seriais) complemento = item->Seriais->getTexto();
    if (complemento.empty() && item->Lotes) complemento = item->Lotes->getTexto();
    if (!complemento.empty()) nome += "    " + complemento;
    const std::string desconto = item->GetMensagemDesconto();
    // Padding to 30 makes the discount message start in the same column when there is no
    // complement. A longer text is followed by the four spaces directly.
    if (!desconto.empty()) nome = plat::PadRight(nome, 30) + "    " + desconto;
    // The prefix is put in front after the alignment, so it shifts the columns instead of using up
    // the 30 positions of the name.
    nome = prefixoDescricaoItem(*item) + nome;
    // The complement, discount message and prefix can make the name long, so what is sent stops at
    // 200 characters.
    const std::string enviado = plat::Copy(nome != descricao ? nome : descricao, 1, 200);
    // The item has to be registered before its adjustments, since those commands carry no item
    // number. A refusal here is the one that makes the method fail after the initial check.
    if (!comando("VendeItem", {{"CodAliquota", item->GetCodAliquota(), g2InteiroElgin},
                               {"CodProduto", item->GetCodigoImpressao(), g2Texto},
                               {"NomeProduto", enviado, g2Texto},
                               {"PrecoUnitario", Numero(item->GetPrecoUnit()), g2Valor},
                               {"Quantidade", Numero(item->GetQuantidade()), g2Valor},
                               {"Unidade", plat::Copy(item->GetUnidadeSaida(), 1, 2), g2Texto}}))
        return false;
    // An adjustment the printer refused is dropped from the sale, so the record agrees with the coupon.
    if (item->DescontoVlr > 0 &&
        !comando("AcresceItemFiscal", {{"Cancelar", "f", g2Flag}, {"ValorAcrescimo", "-" + Numero(item->DescontoVlr), g2Valor}}))
        item->DescontoVlr = 0;
    // Discount and surcharge use the same command and differ by sign: a discount of 5 is sent as
    // "-5", a surcharge of 5 as "5". The item is already sold at this point, so a refusal changes
    // the record but not the method's answer.
    if (item->AcrescimoVlr > 0 &&
        !comando("AcresceItemFiscal", {{"Cancelar", "f", g2Flag}, {"ValorAcrescimo", Numero(item->AcrescimoVlr), g2Valor}}))
        item->AcrescimoVlr = 0;
    return true;
}

bool TElgin::iniciaFechamento() {
    // With no closing data or a zero adjustment no command is sent, and the closing goes on to the
    // payments.
    if (!Encerramento || Encerramento->VlrDescAcresc == 0) return true;
    // The stored adjustment has its direction in a separate indicator: 5 with "D" is sent as "-5",
    // with another indicator as "5".
    const std::string sinal = Encerramento->IndicadorDescAcresc == "D" ? "-" : "";
    return comando("AcresceSubtotal",
                   {{"Cancelar", "f", g2Flag}, {"ValorAcrescimo", sinal + Numero(Encerramento->VlrDescAcresc), g2Valor}});
}

bool TElgin::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    const TRegTotalizadores& t = totalizadores;
    // Quick closing sends cards and agreements as one sum each under the general totalizer.
    // Otherwise each entry is paid under its own name.
    const bool rapido = P().EncerramentoRapido == "S";
    if (e.VlrCartao > 0) {
        // Cards of 30 and 20 give two payments in the normal closing, but a single payment of
        // e.VlrCartao in the quick one. The single payment is also the fallback when no card list
        // exists.
        if (!rapido && e.Cartoes) {
            for (int i = 0; i < e.Cartoes->Count(); ++i) {
                const TCartao* c = e.Cartoes->GetItem(i);
                if (!pagaCupom(c->getNomeTotalizador(), c->Valor)) return false;
            }
        } else if (!pagaCupom(t.nomeCartao, e.VlrCartao)) {
            return false;
        }
    }
    if (e.VlrCheque > 0 && !pagaCupom(t.nomeCheque, e.VlrCheque)) return false;
    if (e.VlrReceber > 0 && !pagaCupom(t.nomeReceber, e.VlrReceber)) return false;
    if (e.VlrConvenio > 0) {
        // Same rule as for the cards: itemised when there is a list and the closing is not quick,
        // otherwise one sum.
        if (!rapido && e.Convenios) {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                const TConvenio* c = e.Convenios->GetItem(i);
                if (!pagaCupom(c->getNomeTotalizador(), c->ValorConvenio)) return false;
            }
        } else if (!pagaCupom(t.nomeConvenio, e.VlrConvenio)) {
            return false;
        }
    }
    // The array sets the order in which these payments reach the printer, cash last. The names are
    // held by pointer, which is valid because totalizadores outlives the loop.
    const std::pair<const std::string*, double> outros[] = {
        {&t.nomeTicket, e.VlrTicket},     {&t.nomePreDatado, e.VlrChPreDatado}, {&t.nomeCredito, e.VlrCredito},
        {&t.nomeFinanceira, e.VlrFinanc}, {&t.nomeCartaFrete, e.VlrCartaFrete}, {&t.nomeDinheiro, e.VlrDinheiro},
    };
    for (const auto& [nome, valor] : outros)
        if (valor > 0 && !pagaCupom(*nome, valor)) return false;
    return true;
}

bool TElgin::fechaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    // The subtotal adjustment must go before the payments because it changes the amount they have
    // to cover.
    if (!iniciaFechamento() || !efetuaPagamentos()) return false;
    // Runs before linhasMensagem is read, so the text below is taken from the message of this
    // coupon.
    montaMensagemCupom();
    std::string texto;
    const std::size_t n = linhasMensagem ? linhasMensagem->size() : 0;
    // At most eight lines are used, joined with no separator, so any spacing or line break must
    // already be in the lines.
    for (std::size_t i = 0; i < n && i < 8; ++i) texto += (*linhasMensagem)[i];
    const TDmPdvFisc* dm = DmPdvFisc();
    const double atacado = dm ? dm->GetTotalDescontoAtacado() : 0;
    // The wholesale discount line is added while the message has fewer than seven lines; with
    // seven or more it is left out.
    if (atacado > 0 && n < 7) texto += "Total de descontos por atacado R$ " + Numero(atacado);
    if (!comando("EncerraDocumento", {{"TextoPromocional", texto, g2Texto}})) return false;
    avancaPapel();
    return true;
}

bool TElgin::cancelaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    // The number is cleared before the command, so it is empty afterwards even if the printer
    // refuses the cancellation.
    numeroCupom.clear();
    if (!comando("CancelaCupom")) return false;
    avancaPapel();
    return true;
}

bool TElgin::cancelaItem(int item) {
    // This checks the printer and the clock directly, where the sale methods use
    // verificaAntesDeImprimir.
    if (!verificaImpressora() || !verificaDataHora()) return false;
    return comando("CancelaItemFiscal", {{"NumItem", std::to_string(item), g2InteiroElgin}});
}

bool TElgin::leituraX() {
    const bool ok = comando("EmiteLeituraX");
    // The paper is advanced even when the reading was refused; the saved result is what the caller
    // gets.
    avancaPapel();
    return ok;
}

// The reduction's outcome is answered from the printer (it was always true, even when refused).
bool TElgin::reducaoZ() { return comando("EmiteReducaoZ"); }

bool TElgin::autenticacao(const std::string&) {
    // This calls the library function directly, not through a named command. If the function was
    // not loaded, its error code goes through the same analysis as a real answer.
    return analisaRetorno(protocolo.f.ImprimeAutenticacao ? protocolo.f.ImprimeAutenticacao() : kErroG2SemFuncao);
}

bool TElgin::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    // The receipt has a fixed order: open, one non-fiscal item, payment, close. Here texto1
    // supplies the item's code and texto4 the name of the payment.
    if (!abreCupomNaoFiscal() || !emiteItemNaoFiscal(pagamento.texto1, Milhar(valor))) return false;
    pagaCupom(pagamento.texto4, valor);
    if (!encerraDocumento()) return false;
    avancaPapel();
    return true;
}

// When maisItens() is true the method reports success without sending the command, since || stops
// at the first true operand.
bool TElgin::abreGaveta() { return maisItens() || comando("AbreGaveta"); }
bool TElgin::programaHorarioVerao() { return comando("AcertaHorarioVerao"); }

bool TElgin::sangria(const std::string&, double valor) {
    // A withdrawal is a non-fiscal receipt on its own configured totalizer, paid in cash for the
    // same value, so item and payment balance.
    if (!abreCupomNaoFiscal() || !emiteItemNaoFiscal(P().TotalizadorSangria, Milhar(valor))) return false;
    pagaCupom(totalizadores.nomeDinheiro, valor);
    if (!encerraDocumento()) return false;
    avancaPapel();
    return true;
}

bool TElgin::suprimento(const std::string&, const std::string&, double valor) {
    // Same steps as sangria, but on the cash-supply totalizer.
    if (!abreCupomNaoFiscal() || !emiteItemNaoFiscal(P().TotalizadorSuprimento, Milhar(valor))) return false;
    pagaCupom(totalizadores.nomeDinheiro, valor);
    if (!encerraDocumento()) return false;
    avancaPapel();
    return true;
}

// Opening the day with an amount is recorded as a cash supply, so it lands on that same totalizer.
bool TElgin::aberturaDia(const std::string& texto, double valor) { return suprimento(texto, "", valor); }

// ---- Vouchers and reports ------------------------------------------------------------------------------

bool TElgin::imprimeComprovantesTEF(TColCartoes* cartoes) {
    // A null list counts as empty and gives success.
    const int n = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TCartao* c = cartoes->GetItem(i);
        if (!abreCreditoDebito(c->getNomeTotalizador(), Milhar(c->Valor))) return false;
        // The result is kept aside so that the voucher can be closed before a print failure is
        // reported.
        const bool impresso = imprimeLinhas(c->Via1);
        if (!encerraDocumento() || !impresso) return false;
        avancaPapel();
        // The second copy is the printer's own reprint, not a second pass over Via1, so it has to
        // follow the closing of the voucher.
        if (!reimprimeVia()) return false;
        avancaPapel();
    }
    return true;
}

bool TElgin::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    auto* lista = dynamic_cast<TConsultasCheque*>(consultas);
    if (!lista || !lista->cheques) return true;
    for (int i = 0; i < lista->cheques->Count(); ++i) {
        TCheque* cheque = lista->cheques->GetItem(i);
        // Cheques without text to print are skipped before a voucher is opened for them.
        if (!cheque || cheque->Linhas.empty()) continue;
        if (!abreCreditoDebito(totalizadores.nomeCheque, Milhar(cheque->Valor))) return false;
        const bool impresso = imprimeLinhas(cheque->Linhas);
        if (!encerraDocumento() || !impresso) return false;
    }
    return true;
}

void TElgin::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    // The amount is the receivable part of the sale, or zero with no closing under way. If the
    // voucher cannot be opened the method ends here, and being void it tells the caller nothing.
    if (!abreCreditoDebito(totalizadores.nomeReceber, Milhar(Encerramento ? Encerramento->VlrReceber : 0))) return;
    imprimeLinhas(linhas);
    encerraDocumento();
    avancaPapel();
}

// The report kind is not read: every report opens report "01".
bool TElgin::relatorioGerencial(const TListaTextos& linhas, const std::string&, bool, bool, const TListaTextos*,
                                const TListaTextos*, const TListaTextos*) {
    if (!comando("AbreGerencial", {{"CodGerencial", "01", g2InteiroElgin}})) return false;
    if (!imprimeLinhas(linhas) || !encerraDocumento()) return false;
    avancaPapel();
    return true;
}

bool TElgin::imprimeTexto(const TListaTextos& texto) {
    TListaTextos linhas;
    const int vias = P().NumeroVias > 1 ? P().NumeroVias : 1;
    for (int via = 1; via <= vias; ++via) {
        linhas.insert(linhas.end(), texto.begin(), texto.end());
        // The feed goes between copies and not after the last: with two copies the list is text,
        // feed, text, all in a single report.
        if (via < vias) linhas.push_back(getAvancoLinhas());
    }
    // A coupon still open is closed first, and if that fails nothing is printed.
    if (isCupomAberto() && !encerraDocumento()) return false;
    avancaPapel();
    return relatorioGerencial(linhas, "", true, true);
}

bool TElgin::nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) {
    return analisaRetornoElgin(chamaElgin(elgin.NomeiaRelatorioGerencialMFD, indice.c_str(), nome.c_str()));
}

bool TElgin::estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                         const std::string& endereco, TColCartoes*) {
    // The three fields are limited to 29, 30 and 80 characters. Named strings are needed because
    // the call below receives pointers into them.
    const std::string cpf = plat::Copy(cpfCnpj, 1, 29), n = plat::Copy(nome, 1, 30), e = plat::Copy(endereco, 1, 80);
    if (!analisaRetornoElgin(chamaDireto(elgin.EstornoNaoFiscalVinculadoMFD, cpf.c_str(), n.c_str(), e.c_str())))
        return false;
    // The refund receipt is opened by the call above and still has to be closed; success requires
    // both.
    return analisaRetornoElgin(chamaDireto(elgin.FechaComprovanteNaoFiscalVinculado));
}

// ---- Reduction data ---------------------------------------------------------------------------------------

void TElgin::getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                      int& ordem) {
    // The amounts are digit strings with two implied decimals: "00000000012345" splits into
    // "000000000123" and "45", giving 123.45. Text that is not a number becomes 0 and is not
    // added.
    const double v = plat::StrToFloatDef(plat::Copy(valor, 1, 12) + "," + plat::Copy(valor, 13, 2), 0);
    if (v > 0) Adiciona(dados, codigo, v, ordem);
}

bool TElgin::leDadosUltimaReducao(std::vector<std::string>& campos) {
    std::string registro;
    // The record is read as a whole before campos is cleared, so a failed read leaves the caller's
    // list untouched.
    if (!leTexto(elgin.DadosUltimaReducaoMFD, 1278, registro)) return false;
    campos.clear();
    std::string campo;
    for (char c : registro) {
        if (c == ',') {
            campos.push_back(plat::Trim(campo));
            campo.clear();
        } else {
            campo += c;
        }
    }
    // No comma follows the last field, so it is stored after the loop. Padding the list to 37
    // entries then keeps the fixed indexes used by getDadosReducaoZ in range, even for a short
    // record.
    campos.push_back(plat::Trim(campo));
    while (campos.size() < 37) campos.emplace_back();
    return true;
}

std::unique_ptr<TDadosReducaoZ> TElgin::getDadosReducaoZ() {
    std::vector<std::string> c;
    if (!leDadosUltimaReducao(c)) return nullptr;
    auto dados = std::make_unique<TDadosReducaoZ>();
    // The same 12 + 2 digit rule as getTotalizadoresParciais, but it returns the number instead of
    // adding it to the data.
    auto valor = [](const std::string& campo14) {
        return plat::StrToFloatDef(plat::Copy(campo14, 1, 12) + "," + plat::Copy(campo14, 13, 2), 0);
    };
    // Field positions count from 0 in the comma-separated record. What is not taken from it comes
    // from separate queries to the printer, the configuration or the sale controller.
    dados->Coo = c[3];
    plat::TryStrToDate(getDataUltimaReducao(), dados->DataMovimento);
    dados->NumSerie = plat::Trim(getNumeroSerie());
    dados->Maquina = plat::Trim(getNumeroCaixa());
    dados->Crz = plat::Trim(getNumeroReducoes());
    dados->Cro = c[1];
    plat::TryStrToDate(getDataReducao(), dados->DataEmissao);
    dados->HoraEmissao = getHoraReducao();
    dados->DescontoISSQN = P().DescontoISSQN;
    TControlePDV* controle = ControlePDV();
    if (controle && controle->operador) dados->CodOperador = controle->operador->CodOper;
    // The grand total is wider than the other amounts, 16 digits plus 2 decimals, so the lambda
    // above would cut it short.
    dados->GrandeTotal = plat::FormatFloat(
        "0.00", plat::StrToFloatDef(plat::Copy(c[15], 1, 16) + "," + plat::Copy(c[15], 17, 2), 0));
    dados->Cancelamentos = valor(c[27]);
    dados->Descontos = valor(c[23]);
    int ordem = 0;
    // Field 16 packs sixteen totals of 14 digits, and field 35 their rates of 4 digits, in the
    // same order. For i = 1 the total starts at position 15 and the rate at 5; a rate "1800" gives
    // the code "T1800". Zero totals are left out.
    for (int i = 0; i < 16; ++i) {
        const double total = valor(plat::Copy(c[16], i * 14 + 1, 14));
        if (total > 0) Adiciona(*dados, "T" + plat::Copy(c[35], i * 4 + 1, 4), total, ordem);
    }
    // Each code is tied to its field index explicitly because the list order differs from the
    // record order. The same ordem variable runs on through this group and the next.
    const std::pair<const char*, int> situacoes[] = {{"F1", 19}, {"N1", 18}, {"I1", 17}, {"FS1", 22}, {"NS1", 21}, {"IS1", 20}};
    for (const auto& [codigo, campo] : situacoes) {
        const double v = valor(c[static_cast<std::size_t>(campo)]);
        if (v > 0) Adiciona(*dados, codigo, v, ordem);
    }
    double naoFiscais = 0;
    for (int campo : {32, 33, 34}) naoFiscais += valor(c[static_cast<std::size_t>(campo)]);
    // The sum is turned back into the record's own form so that it can share the loop below: 12.50
    // becomes "1250" and then "00000000001250", which getTotalizadoresParciais reads as 12.50
    // again.
    const std::string opnf = F().ZerosEsquerda(F().SoNumeros(plat::FormatFloat("0.00", naoFiscais)), 14);
    const std::pair<const char*, std::string> parciais[] = {{"Can-T", c[27]}, {"DT", c[23]}, {"DS", c[24]},
                                                            {"AT", c[25]},    {"AS", c[26]}, {"OPNF", opnf},
                                                            {"Can-S", c[28]}};
    // Fields 27 and 23, already stored above as total cancellations and discounts, go in again
    // here as coded entries.
    for (const auto& [codigo, campo] : parciais) getTotalizadoresParciais(*dados, campo, codigo, ordem);
    return dados;
}

// ---- Detail tape and binary files -------------------------------------------------------------------------

bool TElgin::downloadMFD(const std::string& destino, const std::string& tipo, const std::string& inicial,
                         const std::string& final_, const std::string& usuario) {
    // The download goes to a working file beside the executable, and a second call converts it
    // into destino. Both calls must receive the same kind and range; if the first fails, the
    // conversion is not tried.
    const std::string baixado = plat::IncludeTrailingPathDelimiter(plat::ExeDir()) + "Download.MFD";
    if (!analisaRetornoElgin(chamaElgin(elgin.DownloadMFD, baixado.c_str(), tipo.c_str(), inicial.c_str(),
                                        final_.c_str(), usuario.c_str())))
        return false;
    return analisaRetornoElgin(chamaElgin(elgin.FormatoDadosMFD, baixado.c_str(), destino.c_str(), "0", tipo.c_str(),
                                          inicial.c_str(), final_.c_str(), usuario.c_str()));
}

bool TElgin::downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) {
    // Kind "1" is a range of dates and "2", below, a range of coupon numbers. The date range needs
    // no user, so that argument is empty.
    return downloadMFD(arquivo, "1", plat::FormatDateTime("dd/mm/yyyy", inicial), plat::FormatDateTime("dd/mm/yyyy", final_),
                       "");
}

bool TElgin::downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) {
    // The user argument is filled with the number of owner substitutions, as in the binary
    // download by coupon number.
    return downloadMFD(arquivo, "2", inicial, final_, getNumeroSubstituicoesProprietario());
}

// The signature file is written only for a download that succeeded (it used to sign whatever was
// left under the name).
bool TElgin::binarioMFD(const std::string& tipo, const std::string& inicial, const std::string& final_,
                        const std::string& usuario) {
    TJixImp* global = ImpressoraFiscal();
    // The serial number comes from the global printer object when there is one, and from this
    // object otherwise.
    const std::string serie = plat::Trim(global ? global->getNumeroSerie() : getNumeroSerie());
    std::string movimento = getDataMovimento();
    TDateTime dia;
    // The year of the movement date is completed before parsing, since the file name needs it with
    // four digits.
    plat::TryStrToDate(DataAnoCompleto(movimento), dia);
    // Colons are not allowed in Windows file names, so "14:25:30" becomes "142530".
    const std::string hora = plat::ReplaceAll(leRegistrador("Hora", "ValorHora"), ":", "");
    const std::string pasta = F().PastaArquivosFiscais();
    const std::string nome = serie + "_" + plat::FormatDateTime("yyyymmdd", dia) + "_" + hora;
    const std::string base = pasta + nome;
    // The temporary string made by base + ".MFD" lives until the end of this full expression, so
    // its pointer stays valid during the call.
    const bool ok = analisaRetornoElgin(chamaElgin(elgin.DownloadMFD, (base + ".MFD").c_str(), tipo.c_str(),
                                                   inicial.c_str(), final_.c_str(), usuario.c_str()));
    if (!ok) return false;
    // The signature goes into a text file with the same base name, so the pair can be matched in
    // the folder.
    F().GravaArquivoEAD(base + ".MFD", base + ".TXT");
    ExibeMensagem("Arquivos " + nome + ".MFD \r" + "e " + nome + ".TXT \r" + "gerados no diretório " + pasta + ".",
                  tmInformacao, btOk);
    return true;
}

bool TElgin::geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) {
    // Coupon numbers are padded to six digits here, while downloadMFDPorCOO passes them on as
    // received.
    return binarioMFD("2", F().ZerosEsquerda(inicial, 6), F().ZerosEsquerda(final_, 6),
                      getNumeroSubstituicoesProprietario());
}

bool TElgin::geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) {
    // The dates go without separators in this call: 31 January 2024 is "31012024", where
    // downloadMFDPorData sends "31/01/2024".
    return binarioMFD("1", plat::FormatDateTime("ddmmyyyy", inicial), plat::FormatDateTime("ddmmyyyy", final_), "");
}

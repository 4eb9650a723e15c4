// TDigiarte: sale, vouchers, reports and cash operations.
#include <cmath>

#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"

#include "devices-interface/controlepdv.h"
#include "devices/digiarte/digiarte.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"
#include "devices/driverutil.h"

using driver::F;
using driver::P;

namespace {

// Brings a number to the n-digit text form of the printer's numeric fields; 7 with n 3 gives
// "007".
std::string ZE(long long v, int n) { return F().ZerosEsquerda(std::to_string(v), n); }
std::string AE(const std::string& s, int n) { return F().AlinhaEsquerda(s, n, true); }

// Whole cents, as the printer's 15-digit amount fields take them.
std::string Valor15(double v) { return ZE(std::llround(v * 100), 15); }

// Tells whether the current item closes the list: index 2 of 3 items gives 3 >= 3. Without a sale
// control the index counts as 0, and an empty list also answers true.
bool UltimoItem() {
    TControlePDV* c = ControlePDV();
    const int atual = c ? c->getIndiceItemAtual() : 0;
    return atual + 1 >= ColProdutos().Count();
}

} // namespace

// Turns one product into the text fields of the sale command. The description is the return value
// and the other fields go out through the references, so vendeItem can keep them all alive as
// locals during the library call.
std::string TDigiarte::montaCamposItem(classProduto::TProduto& item, std::string& tipo, std::string& codigo,
                                       std::string& aliquota, std::string& quantidade, std::string& unitario,
                                       std::string& desconto, std::string& unidade) {
    codigo = AE(item.GetCodigoImpressao(), 13);
    // Seriais and Lotes may be null; an empty text then makes the choice below pass over them.
    const std::string serie = item.Seriais ? item.Seriais->getTexto() : std::string();
    const std::string lote = item.Lotes ? item.Lotes->getTexto() : std::string();
    std::string descricao;
    // Type "2" goes with the 76-column description and type "1" with the 38-column one. Only the
    // last branch sets "1" back, so type and width must be changed together.
    tipo = "2";
    // One complement at most is printed: the grade wins over the serial numbers, and these over
    // the lots. The product description is laid out in 38 columns first, so that the complement
    // starts at a fixed place.
    if (!item.GetDescricaoGrade().empty())
        descricao = AE(AE(item.GetDescricao(), 38) + " " + item.GetDescricaoGrade(), 76);
    else if (!serie.empty())
        descricao = AE(AE(item.GetDescricao(), 38) + serie, 76);
    else if (!lote.empty())
        descricao = AE(AE(item.GetDescricao(), 38) + lote, 76);
    else {
        descricao = AE(item.GetDescricao(), 38);
        tipo = "1";
    }
    aliquota = item.GetCodAliquota();
    // A two-character code gets the letter in front, "01" becoming "T01"; a code of another length
    // goes as it is.
    if (aliquota.size() == 2) aliquota = "T" + aliquota;
    // The quantity travels in thousandths: 1.5 becomes "001500". Rounding instead of cutting
    // matters because a product such as 1.005 * 1000 can fall just below the whole number. Six
    // digits hold up to 999.999.
    quantidade = ZE(std::llround(item.GetQuantidade() * 1000), 6);
    // The scale follows the DecimaisValor setting: with 2 decimals a price of 12.34 goes as
    // "00000001234", with 3 as "00000012340". The discount below stays in cents whatever this
    // setting is.
    unitario = ZE(std::llround(F().AjustaValorUnitario(item.GetPrecoUnit()) * std::pow(10.0, P().DecimaisValor)), 11);
    desconto = ZE(std::llround(item.DescontoVlr * 100), 15);
    unidade = plat::Copy(item.GetUnidadeSaida(), 1, 2);
    return descricao;
}

// Sells the item at the sale control's current index, or the first one when there is no control.
// The list must hold an item at that index, because the pointer is dereferenced without a test.
bool TDigiarte::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    std::string tipo, codigo, aliquota, quantidade, unitario, desconto, unidade;
    const std::string descricao = montaCamposItem(*item, tipo, codigo, aliquota, quantidade, unitario, desconto, unidade);
    // The type goes as the character code of its digit, 49 for "1" and 50 for "2", not as the
    // number 1 or 2.
    return verificaRetorno(chama(funcoes.VendaItem, 0, quantidade.c_str(), unitario.c_str(), aliquota.c_str(), '&',
                                 desconto.c_str(), unidade.c_str(), codigo.c_str(), static_cast<int>(tipo[0]),
                                 descricao.c_str(), 0));
}

// Opens the coupon on the printer only after the base class has accepted the customer's data. A
// coupon that is already open counts as success and sends nothing, so a repeated call does not
// open a second one.
bool TDigiarte::abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    if (!TJixImp::abreCupom(cpfCnpj, nome, endereco)) return false;
    TControlePDV* c = ControlePDV();
    if (c && c->isCupomAberto()) return true;
    // The stored number belongs to the previous coupon and must go before getNumeroCupom is asked
    // again below.
    numeroCupom.clear();
    if (!verificaRetorno(chama(funcoes.AbreCupomFiscal))) return false;
    // Opening succeeds only if both numbers can be read back; the interventions are not asked for
    // when the coupon number came back empty.
    return !getNumeroCupom().empty() && !getNumeroIntervencoes().empty();
}

// Sends the adjustment of the whole sale. Its direction travels in the mode argument, '@' for a
// surcharge and 0 otherwise, so the amount goes without sign: -5.00 becomes "000000000000500".
// Without closing data a zero adjustment is sent.
bool TDigiarte::totalizaCupom() {
    const bool acrescimo = Encerramento && Encerramento->IndicadorDescAcresc == "A";
    const double ajuste = Encerramento ? std::fabs(Encerramento->VlrDescAcresc) : 0;
    return verificaRetorno(chama(funcoes.TotalizarCupom, acrescimo ? '@' : 0, '&', Valor15(ajuste).c_str(), ""));
}

// Sends one payment per form with a value above zero, then the final zero payment. A refusal of
// cash, cheque or card stops the closing at once.
bool TDigiarte::efetuaPagamentos() {
    const TRegTotalizadores& t = totalizadores;
    auto paga = [&](const std::string& codigo, double valor) {
        return verificaRetorno(chama(funcoes.Pagamento, codigo.c_str(), Valor15(valor).c_str(), '0'));
    };
    if (Encerramento) {
        TEncerramento& e = *Encerramento;
        if (e.VlrDinheiro > 0 && !paga(t.codDinheiro, e.VlrDinheiro)) return false;
        if (e.VlrCheque > 0 && !paga(t.codCheque, e.VlrCheque)) return false;
        // A refusal of these shows its message and the closing goes on.
        const std::pair<const std::string*, double> outros[] = {
            {&t.codReceber, e.VlrReceber},      {&t.codConvenio, e.VlrConvenio}, {&t.codTicket, e.VlrTicket},
            {&t.codPreDatado, e.VlrChPreDatado}, {&t.codCredito, e.VlrCredito},   {&t.codFinanceira, e.VlrFinanc},
        };
        for (const auto& [codigo, valor] : outros)
            if (valor > 0) paga(*codigo, valor);
        // Each card is a payment of its own under the same code: two cards of 10 and 20 give two
        // calls, not one of 30.
        if (e.Cartoes)
            for (int i = 0; i < e.Cartoes->Count(); ++i) {
                const TCartao* c = e.Cartoes->GetItem(i);
                if (c->Valor > 0 && !paga(t.codCartao, c->Valor)) return false;
            }
    }
    // The last call carries '1' where the others carry '0', with a zero amount under the cash
    // code. It is sent even when there is no closing data, and its answer decides the result.
    return verificaRetorno(chama(funcoes.Pagamento, t.codDinheiro.c_str(), "000000000000000", '1'));
}

// The order is fixed by the conditions: checks, total, payments, then message and closing. The
// first failure skips the rest, and nothing here undoes the steps already sent.
bool TDigiarte::fechaCupom() {
    if (!verificaImpressora() || !verificaDataHora() || !totalizaCupom() || !efetuaPagamentos()) return false;
    montaMensagemCupom();
    std::string mensagem;
    const std::size_t linhas = linhasMensagem ? linhasMensagem->size() : 0;
    // At most seven lines are used, joined with nothing between them.
    for (std::size_t i = 0; i < linhas && i < 7; ++i) mensagem += (*linhasMensagem)[i];
    TDmPdvFisc* dm = DmPdvFisc();
    const double atacado = dm ? dm->GetTotalDescontoAtacado() : 0;
    // The wholesale discount line is added only while there are five message lines or fewer; with
    // six or more it is left out.
    if (atacado > 0 && linhas < 6) mensagem += "Total de descontos por atacado R$ " + plat::FloatToStr(atacado);
    // The length must be taken after the last addition to the message. It counts bytes in three
    // digits: 48 bytes give "S048".
    const std::string tamanho = "S" + ZE(static_cast<long long>(mensagem.size()), 3);
    return verificaRetorno(chama(funcoes.FechaCupomFiscal, tamanho.c_str(), mensagem.c_str()));
}

// Drops the stored coupon number before the command goes out, so it is gone even when the printer
// refuses the cancellation.
bool TDigiarte::cancelaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    numeroCupom.clear();
    return verificaRetorno(chama(funcoes.CancelaCupomFiscal));
}

// The item number goes as three digits, item 7 as "007".
bool TDigiarte::cancelaItem(int item) {
    if (!verificaImpressora() || !verificaDataHora()) return false;
    return verificaRetorno(chama(funcoes.CancelamentoItem, ZE(item, 3).c_str()));
}

// The '0' asks for the plain reading; relatorioGerencial sends the same command with '1' and goes
// on to write its own lines.
bool TDigiarte::leituraX() { return verificaRetorno(chama(funcoes.LeituraX, '0')); }

bool TDigiarte::reducaoZ() { return verificaRetorno(chama(funcoes.ReducaoZ, 0)); }

// Two steps in a fixed order: the validation mode is selected first, and the text is sent only if
// that was accepted. The text argument is not used; the printed word is constant.
bool TDigiarte::autenticacao(const std::string&) {
    if (!verificaRetorno(chama(funcoes.ModoChequeValidacao, '0', '3'))) return false;
    return verificaRetorno(chama(funcoes.ImprimeValidacao, "PAGO ", ""));
}

// The common way out of a validation or non-fiscal document left open. Both commands are sent
// whatever the first one answers, and the results are dropped, so callers keep their own result.
void TDigiarte::cancelaChequeValidacao() {
    chama(funcoes.CancelaChequeValidacao);
    leRetorno();
    chama(funcoes.EncerraCupomNaoFiscal);
    leRetorno();
}

bool TDigiarte::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    // Cuts to whole cents where Valor15 rounds: 10.999 gives 1099 here and 1100 there. The small
    // addition makes up for binary fractions: 0.29 * 100 is slightly below 29 and would otherwise
    // be cut to 28.
    const std::string quantia = ZE(static_cast<long long>(std::trunc(valor * 100 + 1e-6)), 15);
    numeroCupom.clear();
    if (!verificaRetorno(chama(funcoes.AbreCupomNaoVinculado))) {
        mostraMensagem("Nao Conseguiu Abrir Comprovante Não Fiscal Não Vinculado!", tmAlerta, btOk);
        return false;
    }
    const bool r = verificaRetorno(chama(funcoes.OperRegNaoVinculado, pagamento.texto1.c_str(), quantia.c_str(), '@',
                                         '&', "000000000000000", ""));
    // The document is ended this way after success and refusal alike, which is why the result is
    // kept beforehand.
    cancelaChequeValidacao();
    return r;
}

// Opens a non-fiscal document, records the amount under the TotalizadorSangria setting and closes
// it. A refused record goes through cancelaChequeValidacao so that the document does not stay
// open.
bool TDigiarte::sangria(const std::string&, double valor) {
    if (!verificaRetorno(chama(funcoes.AbreCupomNaoVinculado))) return false;
    if (!verificaRetorno(chama(funcoes.OperRegNaoVinculado, P().TotalizadorSangria.c_str(), Valor15(valor).c_str(),
                               '@', '&', "000000000000000", ""))) {
        cancelaChequeValidacao();
        return false;
    }
    return verificaRetorno(chama(funcoes.EncerraCupomNaoFiscal));
}

// Takes the same steps as sangria with the TotalizadorSuprimento setting; neither text argument is
// used.
bool TDigiarte::suprimento(const std::string&, const std::string&, double valor) {
    if (!verificaRetorno(chama(funcoes.AbreCupomNaoVinculado))) return false;
    if (!verificaRetorno(chama(funcoes.OperRegNaoVinculado, P().TotalizadorSuprimento.c_str(),
                               Valor15(valor).c_str(), '@', '&', "000000000000000", ""))) {
        cancelaChequeValidacao();
        return false;
    }
    return verificaRetorno(chama(funcoes.EncerraCupomNaoFiscal));
}

// The opening amount is recorded as an ordinary suprimento, so a change there also changes the
// day's opening.
bool TDigiarte::aberturaDia(const std::string&, double valor) { return suprimento("", "", valor); }

bool TDigiarte::abreGaveta() { return verificaRetorno(chama(funcoes.AbrirGaveta, '0', '1', '0')); }

// Answers false at once unless AbrirGaveta is "S" and the last item has been reached; only then is
// the printer's status read. Position 23 holds the sensor, taken directly when GavetaAcoplada is
// "S" and inverted otherwise.
bool TDigiarte::verificaGaveta() {
    const TParamsEcf& p = P();
    if (p.AbrirGaveta != "S" || !UltimoItem()) return false;
    const bool sensor = plat::Copy(status(), 23, 1) == "1";
    return p.GavetaAcoplada == "S" ? sensor : !sensor;
}

// Works as a switch: position 2 of the status tells whether summer time is on, and the opposite is
// programmed. If the date and time check fails afterwards, the application is asked to end and the
// answer is true whatever the printer replied.
bool TDigiarte::programaHorarioVerao() {
    const bool emVerao = plat::Copy(status(), 2, 1) == "1";
    const bool r = verificaRetorno(chama(funcoes.ProgramaHorarioVerao, emVerao ? '-' : '+'));
    if (!verificaDataHora()) {
        SolicitaTerminoAplicacao();
        return true;
    }
    return r;
}

// Writes into a document the caller has already opened and must close. Stops at the first refused
// line; an empty list succeeds.
bool TDigiarte::imprimeLinhasVinculado(const TListaTextos& linhas) {
    for (const std::string& l : linhas)
        if (!verificaRetorno(chama(funcoes.ImprimeLinhaNaoFiscal, '0', AE(l, 48).c_str()))) return false;
    return true;
}

bool TDigiarte::relatorioGerencial(const TListaTextos& linhas, const std::string&, bool, bool,
                                   const TListaTextos* texto1, const TListaTextos* texto2, const TListaTextos* texto3) {
    ProcessaMensagens();
    // The lines are merged with the extra texts only when at least one of the three was given.
    const TListaTextos impressas =
        texto1 || texto2 || texto3 ? linhasRelatorioGerencial(linhas, texto1, texto2, texto3) : linhas;
    // The reading with '1' must be accepted before any line is sent. Either failure ends the
    // document through the clean-up call.
    if (!verificaRetorno(chama(funcoes.LeituraX, '1')) || !imprimeLinhasVinculado(impressas)) {
        cancelaChequeValidacao();
        return false;
    }
    return verificaRetorno(chama(funcoes.EncerraCupomNaoFiscal));
}

bool TDigiarte::imprimeTexto(const TListaTextos& texto) {
    TListaTextos linhas = texto;
    const TParamsEcf& p = P();
    // Starts at 1 because the first copy is already in the list, so a setting of 0 or 1 still
    // prints once. Ten lines, three copies and two blank lines between them make 10 + 2 * (2 + 10)
    // = 34 lines in a single report.
    for (int via = 1; via < p.NumeroVias; ++via) {
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back("");
        linhas.insert(linhas.end(), texto.begin(), texto.end());
    }
    // Ends a document that may still be open before the report starts its own.
    cancelaChequeValidacao();
    return relatorioGerencial(linhas, "", true, true);
}

bool TDigiarte::abreVinculado() { return verificaRetorno(chama(funcoes.AbreCupomVinculado)); }

// Takes the outcome of the printing and hands back the method's result, so callers can return it
// directly: failure cleans up and stays false, success depends on the normal closing.
bool TDigiarte::fechaVinculado(bool impresso) {
    if (!impresso) {
        cancelaChequeValidacao();
        return false;
    }
    return verificaRetorno(chama(funcoes.EncerraCupomNaoFiscal));
}

// Prints the Via1 text of every card in one linked document. A null or empty list still opens and
// closes the document.
bool TDigiarte::imprimeComprovantesTEF(TColCartoes* cartoes) {
    if (!abreVinculado()) return false;
    const TParamsEcf& p = P();
    const int n = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TListaTextos linhas = cartoes->GetItem(i)->Via1;
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back("");
        if (!imprimeLinhasVinculado(linhas)) return fechaVinculado(false);
        // The next transaction waits as the cheque copies do.
        if (i + 1 < n && p.Intervalo > 0) plat::Sleep(p.Intervalo);
    }
    return fechaVinculado(true);
}

// An object of another type, or null, gives no cheques; the document is then opened and closed
// without lines.
bool TDigiarte::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    const auto* lista = dynamic_cast<const TConsultasCheque*>(consultas);
    const TColCheques* cheques = lista ? lista->cheques : nullptr;
    if (!abreVinculado()) return false;
    const TParamsEcf& p = P();
    for (int i = 0; cheques && i < cheques->Count(); ++i) {
        const TCheque* c = cheques->GetItem(i);
        if (!c || c->Linhas.empty()) continue;
        TListaTextos linhas = c->Linhas;
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back("");
        // All copies of one cheque come out before the next cheque. The pause stands only between
        // copies of the same cheque, and a setting of 0 copies prints none.
        for (int via = 0; via < p.NumeroVias; ++via) {
            if (via > 0 && p.Intervalo > 0) plat::Sleep(p.Intervalo);
            if (!imprimeLinhasVinculado(linhas)) return fechaVinculado(false);
        }
    }
    return fechaVinculado(true);
}

// The caller learns nothing of a failure, and the document is ended by the clean-up call in both
// cases.
void TDigiarte::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    if (!abreVinculado()) return;
    imprimeLinhasVinculado(linhas);
    cancelaChequeValidacao();
}

bool TDigiarte::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq&, const TListaTextos& linhas) {
    if (!abreVinculado()) return false;
    TListaTextos quebradas;
    // Long lines are broken at 48 columns beforehand, the width to which imprimeLinhasVinculado
    // sets each line.
    for (const std::string& l : linhas)
        for (const std::string& q : plat::SplitLines(F().QuebraTexto(l, 48))) quebradas.push_back(q);
    const int vias = P().NumeroViasRecibo;
    // The blank lines become part of the text, so with several copies each one ends with them, the
    // last included.
    if (vias > 1)
        for (int k = 0; k < 4; ++k) quebradas.push_back("");
    for (int via = 0; via < vias; ++via)
        if (!imprimeLinhasVinculado(quebradas)) return fechaVinculado(false);
    return fechaVinculado(true);
}

// The reading is done by the printer command, so the returned list is always empty but never null.
// A request for a file only shows the message.
std::unique_ptr<TListaTextos> TDigiarte::leituraMemoriaFiscalReducao(const std::string& inicial,
                                                                     const std::string& final_, bool arquivo) {
    if (arquivo)
        mostraMensagem("Opção não disponível para essa impressora", tmInformacao, btOk);
    else
        verificaRetorno(chama(funcoes.LeMemFiscalReducao, inicial.c_str(), final_.c_str(), '0'));
    return std::make_unique<TListaTextos>();
}

std::unique_ptr<TListaTextos> TDigiarte::leituraMemoriaFiscalData(bool arquivo, TDateTime inicial,
                                                                  TDateTime final_) {
    if (arquivo) {
        mostraMensagem("Opção não disponível para essa impressora", tmInformacao, btOk);
    } else {
        // The range goes as day, month and two-digit year without separators.
        const std::string de = plat::FormatDateTime("ddmmyy", inicial), ate = plat::FormatDateTime("ddmmyy", final_);
        verificaRetorno(chama(funcoes.LeMemFiscalData, de.c_str(), ate.c_str(), '0'));
    }
    return std::make_unique<TListaTextos>();
}

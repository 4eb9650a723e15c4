// TEpson: the fiscal coupon, the non-fiscal receipt, the linked and unlinked vouchers, the
// management reports, the cash movements and the small device commands.
#include <cmath>

#include "core/funcoes.h"
#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/epson/epson.h"
#include "devices/epson/epson_util.h"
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

using epson::Arg;

namespace {

// Gives a reference even when no parameters have been loaded, by creating them, so the methods
// below need no null test.
const TParamsEcf& P() {
    const TParamsEcf* p = ParamsEcf();
    return p ? *p : CriaParamsEcf();
}

// The general float-to-text form of an amount in cents.
std::string Centavos(double v) { return plat::FloatToStr(v * 100); }

// Amount x 100 cut to two decimals, then to a whole number.
std::string CentavosTruncados(double v) {
    // The final cast drops what is left after the decimal point: 1.999 becomes 199.9 and then
    // "199". Centavos, in contrast, may leave decimals in its text.
    const double t = epson::F().Trunca(2, v * 100);
    return std::to_string(static_cast<long long>(t));
}

// Gives exactly n characters: longer text is cut, shorter text is filled with blanks.
std::string Ajustado(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

// Sets a lower limit alone: text longer than n is kept whole, unlike in Ajustado.
std::string NoMinimo(std::string s, std::size_t n) {
    if (s.size() < n) s.resize(n, ' ');
    return s;
}

// A payment totaliser code made numeric ("03" -> "3"); a code that is no number goes as it is.
std::string CodigoNumerico(const std::string& codigo) {
    // Blanks are removed in both outcomes. An empty code stays empty, and digits too long for an
    // integer fall back to -1 in the conversion and are returned as text.
    const std::string t = plat::Trim(codigo);
    int n = 0;
    if (plat::IsDigits(t) && !t.empty()) {
        n = plat::StrToIntDef(t, -1);
        if (n >= 0) return std::to_string(n);
    }
    return t;
}

} // namespace

bool TEpson::abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    // The inherited step runs first and can veto the opening. If a coupon is open after it, the
    // method succeeds without asking the driver for a second one.
    if (!TJixImp::abreCupom(cpfCnpj, nome, endereco)) return false;
    TControlePDV* c = ControlePDV();
    if (c && c->isCupomAberto()) return true;
    // The number held from the previous coupon is dropped before the new one is opened, so that it
    // is not taken for the new number.
    numeroCupom.clear();
    std::string documento = cpfCnpj;
    if (Encerramento) {
        // The customer's own document replaces the one passed in when the sale came from a
        // quotation or an order with a code, and the customer has a document on record. In other
        // sales the argument is used as received.
        const bool importado = (Encerramento->Orcamento && !Encerramento->Orcamento->Codigo.empty()) ||
                               (Encerramento->Pedido && !Encerramento->Pedido->Codigo.empty());
        if (importado && Encerramento->Cliente && !Encerramento->Cliente->CGCCPF.empty())
            documento = Encerramento->Cliente->CGCCPF;
    }
    Arg d(documento), n(""), e1(""), e2("");
    if (!verificaRetorno(chama(funcoes.Fiscal_Abrir_Cupom, static_cast<char*>(d), static_cast<char*>(n),
                               static_cast<char*>(e1), static_cast<char*>(e2), 2)))
        return false;
    // An accepted opening is not enough: the printer must also report a coupon number and an
    // intervention count, and an empty one makes the method return false.
    return !getNumeroCupom().empty() && !getNumeroIntervencoes().empty();
}

// Counts the T entries at the front of the rate table, 23 characters apart, and stops at the first
// other letter. Zero can mean either no such rate or a failed query. vendeItem uses the count to
// renumber service rates.
int TEpson::quantidadeAliquotasIcms() {
    std::string tabela;
    if (!consulta(funcoes.Obter_Tabela_Aliquotas, tabela, 553)) return 0;
    int n = 0;
    for (std::size_t i = 0; i + 1 <= tabela.size() && tabela[i] == 'T'; i += 23) ++n;
    return n;
}

bool TEpson::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    // Without a control object the first item is taken. The item is used at once, so the list must
    // hold one at that index.
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    const std::string descricao = item->GetDescricao();
    std::string texto = descricao;
    const std::string serial = item->Seriais ? item->Seriais->getTexto() : "";
    const std::string lote = item->Lotes ? item->Lotes->getTexto() : "";
    if (!item->GetDescricaoGrade().empty())
        texto = Ajustado(descricao, 44) + std::string(7, ' ') + item->GetDescricaoGrade();
    else if (!serial.empty())
        texto = Ajustado(descricao, 44) + std::string(7, ' ') + serial;
    else if (!lote.empty())
        texto = Ajustado(descricao, 44) + std::string(7, ' ') + lote;
    const std::string dePor = item->GetMensagemDesconto();
    if (!dePor.empty()) texto = NoMinimo(texto, 44) + std::string(7, ' ') + dePor;
    texto = prefixoDescricaoItem(*item) + texto;
    // The prefix shares the 50 characters with the description: a prefix of 5 leaves room for 45.
    // Trimming after the cut removes a blank that the cut may leave at the end.
    const std::string enviada = plat::Trim(plat::Copy(texto != descricao ? texto : descricao, 1, 50));

    const TParamsEcf& p = P();
    const int casasQuantidade = p.DecimaisQuant;
    const int casasPreco = item->DecimaisValor;
    std::string aliquota = item->GetCodAliquota();
    // A taxed item sends a letter pair in place of its code number: code 1 becomes "Ta" and 2
    // becomes "Tb". Items without a rate keep the code they came with.
    if (item->Aliquota > 0) {
        int numero = plat::StrToIntDef(plat::Trim(aliquota), 0);
        std::string letra = "T";
        if (item->TipoProd == "S") {
            // Service rates are numbered after the T rates in the table but lettered from "a"
            // again. With three T rates, code 5 becomes 5 - 3 = 2 and is sent as "Sb".
            numero -= quantidadeAliquotasIcms();
            letra = "S";
        }
        // A number outside 1 to 26 has no letter, and the type letter goes alone.
        aliquota = letra + (numero >= 1 && numero <= 26 ? std::string(1, static_cast<char>('a' + numero - 1)) : "");
    }
    // Quantity and price travel as whole numbers, with their decimal places as separate arguments:
    // 1.5 with three places goes as "1500" and 3. The scale and the count passed to the driver
    // must come from the same variable.
    Arg codigo(item->GetCodigoImpressao()), desc(enviada),
        quantidade(plat::FloatToStr(item->GetQuantidade() * std::pow(10.0, casasQuantidade))),
        unidade(plat::Copy(::TFuncoes::removeAcentos(item->GetUnidadeSaida(), false), 1, 2)),
        unitario(plat::FloatToStr(item->GetPrecoUnit() * std::pow(10.0, casasPreco))), aliq(aliquota);
    if (!verificaRetorno(chama(funcoes.Fiscal_Vender_Item, static_cast<char*>(codigo), static_cast<char*>(desc),
                               static_cast<char*>(quantidade), casasQuantidade, static_cast<char*>(unidade),
                               static_cast<char*>(unitario), casasPreco, static_cast<char*>(aliq), 2)))
        return false;
    // The argument after the decimal places is 0 for a surcharge and 1 for a discount. An item
    // with neither takes the second branch and sends a discount of "0".
    if (item->AcrescimoVlr > 0) {
        Arg v(CentavosTruncados(item->AcrescimoVlr));
        chama(funcoes.Fiscal_Desconto_Acrescimo_Item, static_cast<char*>(v), 2, 0, 0);
    } else {
        Arg v(CentavosTruncados(item->DescontoVlr));
        chama(funcoes.Fiscal_Desconto_Acrescimo_Item, static_cast<char*>(v), 2, 1, 0);
    }
    return true;
}

bool TEpson::cancelaItem(int item) {
    // The clock is checked after the printer has answered, and the cancellation is sent only when
    // both checks pass.
    if (!verificaImpressora() || !verificaDataHora()) return false;
    Arg n(std::to_string(item));
    return verificaRetorno(chama(funcoes.Fiscal_Cancelar_Item, static_cast<char*>(n)));
}

// Tries the fiscal coupon first and the non-fiscal receipt if that is refused, because the caller
// does not say which document is open. The codes are compared with 0 directly, so the expected
// refusal of the first attempt does not pass through verificaRetorno.
bool TEpson::cancelaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    numeroCupom.clear();
    // Room for the driver to write its answer; the text is not used afterwards.
    std::string ultimo(32, ' ');
    chama(funcoes.Obter_Informacao_Ultimo_Documento, ultimo.data());
    if (chama(funcoes.Fiscal_Cancelar_CupomEX) == 0) return true;
    return chama(funcoes.NaoFiscal_Cancelar_ComprovanteEX) == 0;
}

bool TEpson::descontoAcrescimoSubtotal() {
    if (!Encerramento) return true;
    const double valor = Encerramento->VlrDescAcresc;
    // Amounts under one cent are treated as no adjustment: 0.004 gives 0.4, which the cast cuts to
    // 0. Nothing is sent and the step counts as done.
    if (static_cast<long long>(valor * 100) == 0) return true;
    // The indicator "D" sends 1, a discount, and any other value sends 0, a surcharge, matching
    // the flag used for single items.
    Arg v(CentavosTruncados(valor));
    return verificaRetorno(chama(funcoes.Fiscal_Desconto_Acrescimo_Subtotal, static_cast<char*>(v), 2,
                                 Encerramento->IndicadorDescAcresc == "D" ? 1 : 0, 0));
}

// Collects every form of payment as a pair of code and amount, in a fixed order, and sends the
// pairs afterwards. Without closing data there is nothing to pay and the result is true.
bool TEpson::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    // With quick closing the cards go as one total, and so do the agreements. Otherwise each card
    // or agreement becomes a payment of its own, under its own totaliser.
    const bool rapido = P().EncerramentoRapido == "S";
    std::vector<std::pair<std::string, double>> pagamentos;
    if (e.VlrCartao > 0) {
        if (!rapido && e.Cartoes) {
            for (int i = 0; i < e.Cartoes->Count(); ++i) {
                TCartao* c = e.Cartoes->GetItem(i);
                pagamentos.emplace_back(CodigoNumerico(c->getCodigoTotalizador()), c->Valor);
            }
        } else {
            pagamentos.emplace_back(CodigoNumerico(totalizadores.codCartao), e.VlrCartao);
        }
    }
    // The remaining forms are added without testing the amount, since the sending loop skips those
    // at zero or below.
    pagamentos.emplace_back(CodigoNumerico(totalizadores.codCheque), e.VlrCheque);
    pagamentos.emplace_back(CodigoNumerico(totalizadores.codReceber), e.VlrReceber);
    if (e.VlrConvenio > 0) {
        if (!rapido && e.Convenios) {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                TConvenio* c = e.Convenios->GetItem(i);
                // Agreements are identified by the totaliser's name, so the text is not put
                // through CodigoNumerico.
                pagamentos.emplace_back(c->getNomeTotalizador(), c->ValorConvenio);
            }
        } else {
            pagamentos.emplace_back(totalizadores.nomeConvenio, e.VlrConvenio);
        }
    }
    pagamentos.emplace_back(CodigoNumerico(totalizadores.codTicket), e.VlrTicket);
    pagamentos.emplace_back(CodigoNumerico(totalizadores.codPreDatado), e.VlrChPreDatado);
    pagamentos.emplace_back(CodigoNumerico(totalizadores.codCredito), e.VlrCredito);
    pagamentos.emplace_back(CodigoNumerico(totalizadores.codFinanceira), e.VlrFinanc);
    pagamentos.emplace_back(CodigoNumerico(totalizadores.codCartaFrete), e.VlrCartaFrete);
    pagamentos.emplace_back(CodigoNumerico(totalizadores.codDinheiro), e.VlrDinheiro);
    // The vector's order is the order in which the printer receives the payments, with cash last.
    // The first refusal ends the loop with false, and payments already accepted before it are not
    // undone here.
    for (const auto& [forma, valor] : pagamentos) {
        if (valor <= 0) continue;
        Arg f(forma), v(plat::FloatToStr(epson::F().AjustaValorUnitario(valor * 100))), d1(""), d2("");
        if (!verificaRetorno(chama(funcoes.Fiscal_Pagamento, static_cast<char*>(f), static_cast<char*>(v), 2,
                                   static_cast<char*>(d1), static_cast<char*>(d2))))
            return false;
    }
    return true;
}

bool TEpson::fechaCupom() {
    // The order matters: the subtotal adjustment changes the amount due, so it has to precede the
    // payments. The chain stops at the first step that fails, and the coupon is then not closed.
    if (!verificaAntesDeImprimir() || !descontoAcrescimoSubtotal() || !efetuaPagamentos()) return false;
    montaMensagemCupom();
    // The driver call takes exactly eight lines. Missing ones go empty and those beyond the eighth
    // are left out.
    std::vector<std::string> linhas(8);
    const std::size_t n = linhasMensagem ? linhasMensagem->size() : 0;
    for (std::size_t i = 0; i < n && i < 8; ++i) linhas[i] = (*linhasMensagem)[i];
    TDmPdvFisc* dm = DmPdvFisc();
    const double atacado = dm ? dm->GetTotalDescontoAtacado() : 0;
    // The wholesale total takes the eighth line, provided there are fewer than seven message
    // lines. With five messages, lines six and seven stay empty above it.
    if (atacado > 0 && n < 7) linhas[7] = "Total de descontos por atacado R$ " + plat::FloatToStr(atacado);
    Arg l1(linhas[0]), l2(linhas[1]), l3(linhas[2]), l4(linhas[3]), l5(linhas[4]), l6(linhas[5]), l7(linhas[6]),
        l8(linhas[7]);
    // The result of the message is not examined; the closing call alone decides what the method
    // returns.
    chama(funcoes.Fiscal_Imprimir_Mensagem, static_cast<char*>(l1), static_cast<char*>(l2), static_cast<char*>(l3),
          static_cast<char*>(l4), static_cast<char*>(l5), static_cast<char*>(l6), static_cast<char*>(l7),
          static_cast<char*>(l8));
    return verificaRetorno(chama(funcoes.Fiscal_Fechar_Cupom, 1, 0));
}

// Runs the whole life of a receipt: open, one item, one payment, close. Item and payment carry the
// same amount, so the receipt is fully paid when it is closed. texto1 names the totaliser and
// texto3 the form of payment.
bool TEpson::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    // Two fixed decimals with the separator removed give cents: 12.5 becomes "12,50" and then
    // "1250". This depends on the comma being the decimal separator.
    const std::string texto = plat::StringReplace(plat::FormatFloat("0.00", valor), ",", "");
    Arg a(""), b(""), c(""), d("");
    if (!verificaRetorno(chama(funcoes.NaoFiscal_Abrir_Comprovante, static_cast<char*>(a), static_cast<char*>(b),
                               static_cast<char*>(c), static_cast<char*>(d), 1)))
        return false;
    Arg totalizador(pagamento.texto1), v(texto);
    if (!verificaRetorno(chama(funcoes.NaoFiscal_Vender_Item, static_cast<char*>(totalizador), static_cast<char*>(v), 2)))
        return false;
    Arg forma(pagamento.texto3), v2(texto), d1(""), d2("");
    if (!verificaRetorno(chama(funcoes.NaoFiscal_Pagamento, static_cast<char*>(forma), static_cast<char*>(v2), 2,
                               static_cast<char*>(d1), static_cast<char*>(d2))))
        return false;
    // The receipt changes the numbering, so the held number is dropped before closing.
    numeroCupom.clear();
    return verificaRetorno(chama(funcoes.NaoFiscal_Fechar_Comprovante, 1));
}

// Uses the payment record stored in textoNaoFiscal, which must have been filled in beforehand. A
// standard exception is thrown again as plat::Exception, with the original type's name on a second
// line of the message.
bool TEpson::recebimentoNaoFiscalMFD(double valor) {
    try {
        return recebimentoNaoFiscal(textoNaoFiscal, valor);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\r" + typeid(e).name());
    }
}

// Prints into a document the caller has already opened and will close. A card with its own texts
// prints those and linhas is ignored; otherwise linhas goes out line by line. False means a line
// was refused, and the caller is left to close the document.
bool TEpson::imprimeLinhasVinculado(const TListaTextos& linhas, TCartao* cartao) {
    auto imprime = [&](const std::string& texto) {
        Arg t(texto);
        return verificaRetorno(chama(funcoes.NaoFiscal_Imprimir_LinhaEX, static_cast<char*>(t)));
    };
    if (cartao && (cartao->PrimeiraVia || cartao->SegundaVia)) {
        const TParamsEcf& p = P();
        // A card with only a second text prints that text alone.
        if (cartao->PrimeiraVia) {
            TListaTextos primeira = *cartao->PrimeiraVia;
            // The four empty lines are added when another copy follows, to move the first text
            // clear of the cut.
            if (cartao->SegundaVia) primeira.insert(primeira.end(), 4, "");
            if (!imprime(plat::JoinLines(primeira))) return false;
        }
        if (cartao->SegundaVia) {
            const std::string segunda = plat::JoinLines(*cartao->SegundaVia);
            // NumeroVias counts repeats of the second text alone. With a first text and NumeroVias
            // 2, the sequence is first text, cut, second text, pause, cut, second text. The pause
            // falls between repeats and not after the last.
            for (int k = 1; k <= p.NumeroVias; ++k) {
                chama(funcoes.Impressora_Cortar_Papel);
                if (!imprime(segunda)) return false;
                if (k < p.NumeroVias) plat::Sleep(p.Intervalo);
            }
        }
        return true;
    }
    // Each line is made exactly as wide as the paper, so longer text is cut here. Callers that
    // need the whole text must wrap it beforehand.
    for (const std::string& l : linhas)
        if (!imprime(Ajustado(l, static_cast<std::size_t>(colunas)))) return false;
    return true;
}

// Opens and closes one linked voucher per card. A null list has nothing to print and succeeds.
bool TEpson::imprimeComprovantesTEF(TColCartoes* cartoes) {
    const TParamsEcf& p = P();
    const int n = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TCartao* c = cartoes->GetItem(i);
        // A card without an instalment list is sent as a single instalment.
        const std::string parcelas = c->Parcelas ? std::to_string(c->Parcelas->Count()) : "1";
        Arg forma(c->getCodigoTotalizador()), valor(Centavos(c->Valor)), par(parcelas);
        if (!verificaRetorno(chama(funcoes.NaoFiscal_Abrir_CCD, static_cast<char*>(forma), static_cast<char*>(valor), 2,
                                   static_cast<char*>(par))))
            return false;
        TListaTextos linhas = c->Via1;
        // A negative spacing is raised to 0 before the cast, since as an unsigned size it would
        // ask for an enormous number of lines.
        linhas.insert(linhas.end(), static_cast<std::size_t>(std::max(0, p.EspacoEntreLin)), " ");
        if (!imprimeLinhasVinculado(linhas, c)) {
            // The voucher is closed even though printing failed, so that it does not stay open and
            // block the next document. The closing result no longer matters, as the method is
            // already returning false.
            chama(funcoes.NaoFiscal_Fechar_CCD, 1);
            return false;
        }
        if (!verificaRetorno(chama(funcoes.NaoFiscal_Fechar_CCD, 1))) return false;
        // The pinpad's next transaction waits as the copies of a voucher do.
        if (i + 1 < n && p.Intervalo > 0) plat::Sleep(p.Intervalo);
    }
    return true;
}

bool TEpson::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    auto* lista = dynamic_cast<TConsultasCheque*>(consultas);
    // An object of another type, or one without cheques, counts as nothing to print and not as an
    // error.
    if (!lista || !lista->cheques) return true;
    const TParamsEcf& p = P();
    for (int i = 0; i < lista->cheques->Count(); ++i) {
        TCheque* cheque = lista->cheques->GetItem(i);
        // A cheque without value opens no voucher: its lines would have nowhere to go.
        if (cheque->Linhas.empty() || cheque->Valor <= 0) continue;
        Arg forma(totalizadores.codCheque), valor(Centavos(cheque->Valor)), numero(cheque->Numcheque);
        if (!verificaRetorno(chama(funcoes.NaoFiscal_Abrir_CCD, static_cast<char*>(forma), static_cast<char*>(valor), 2,
                                   static_cast<char*>(numero))))
            return false;
        TListaTextos linhas = cheque->Linhas;
        linhas.insert(linhas.end(), static_cast<std::size_t>(std::max(0, p.EspacoEntreLin)), " ");
        // The copies are printed inside the same voucher, with a pause between them. No card is
        // passed, so the text goes out line by line.
        for (int via = 1; via <= p.NumeroVias; ++via) {
            if (!imprimeLinhasVinculado(linhas)) {
                chama(funcoes.NaoFiscal_Fechar_CCD, 1);
                return false;
            }
            if (via < p.NumeroVias) plat::Sleep(p.Intervalo);
        }
        if (!verificaRetorno(chama(funcoes.NaoFiscal_Fechar_CCD, 1))) return false;
    }
    return true;
}

void TEpson::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    // The voucher is opened for the amount to be received, or for 0 without closing data. If the
    // opening is refused the method just returns, and the caller gets no result.
    const double valor = Encerramento ? Encerramento->VlrReceber : 0;
    Arg forma(totalizadores.codReceber), v(Centavos(valor)), par("1");
    if (!verificaRetorno(chama(funcoes.NaoFiscal_Abrir_CCD, static_cast<char*>(forma), static_cast<char*>(v), 2,
                               static_cast<char*>(par))))
        return;
    if (imprimeLinhasVinculado(linhas))
        verificaRetorno(chama(funcoes.NaoFiscal_Fechar_Comprovante, 1));
    else
        chama(funcoes.NaoFiscal_Fechar_Comprovante, 1);
}

void TEpson::imprimeComprovanteCheque(const TListaTextos& linhas) {
    // One flag selects both the totaliser and the amount, so the two agree. An ordinary cheque
    // takes precedence: with VlrCheque at 0 and 80.00 in post-dated cheques, codPreDatado is
    // opened with "8000".
    const bool cheque = Encerramento && Encerramento->VlrCheque > 0;
    const double valor = !Encerramento ? 0 : cheque ? Encerramento->VlrCheque : Encerramento->VlrChPreDatado;
    Arg forma(cheque ? totalizadores.codCheque : totalizadores.codPreDatado), v(Centavos(valor)), par("1");
    if (!verificaRetorno(chama(funcoes.NaoFiscal_Abrir_CCD, static_cast<char*>(forma), static_cast<char*>(v), 2,
                               static_cast<char*>(par))))
        return;
    // The voucher is closed whether or not the lines were printed.
    imprimeLinhasVinculado(linhas);
    chama(funcoes.NaoFiscal_Fechar_CCD, 1);
}

bool TEpson::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq&, const TListaTextos& linhas) {
    TListaTextos quebradas;
    // Long lines are wrapped to the paper width first and each piece becomes a line, because the
    // printing step would cut off the excess.
    for (const std::string& l : linhas)
        for (const std::string& q : plat::SplitLines(epson::F().QuebraTexto(l, colunas))) quebradas.push_back(q);
    Arg a(""), b(""), c(""), d("");
    if (!verificaRetorno(chama(funcoes.NaoFiscal_Abrir_Comprovante, static_cast<char*>(a), static_cast<char*>(b),
                               static_cast<char*>(c), static_cast<char*>(d), 1)))
        return false;
    const int vias = P().NumeroViasRecibo;
    // With more than one copy, four blank lines are added to the text itself, so they follow every
    // copy, the last included. All copies go into the one receipt opened above.
    if (vias > 1) quebradas.insert(quebradas.end(), 4, " ");
    for (int via = 0; via < vias; ++via)
        if (!imprimeLinhasVinculado(quebradas)) {
            chama(funcoes.NaoFiscal_Fechar_Comprovante, 1);
            return false;
        }
    return verificaRetorno(chama(funcoes.NaoFiscal_Fechar_Comprovante, 1));
}

bool TEpson::imprimeComprovantesPagamentos(plat::TObject* pagamentos) {
    auto* lista = dynamic_cast<TComprovantesPagamentos*>(pagamentos);
    if (!lista) return true;
    // Every payment gets its own receipt, with its copies inside it. The first failure ends the
    // method, leaving later payments unprinted while earlier receipts remain.
    for (const TComprovantePagamento& pg : lista->itens) {
        Arg a(""), b(""), c(""), d("");
        if (!verificaRetorno(chama(funcoes.NaoFiscal_Abrir_Comprovante, static_cast<char*>(a), static_cast<char*>(b),
                                   static_cast<char*>(c), static_cast<char*>(d), 1)))
            return false;
        for (int via = 0; via < pg.vias; ++via)
            if (!imprimeLinhasVinculado(pg.linhas)) {
                chama(funcoes.NaoFiscal_Fechar_Comprovante, 1);
                return false;
            }
        if (!verificaRetorno(chama(funcoes.NaoFiscal_Fechar_Comprovante, 1))) return false;
    }
    return true;
}

// A tab becomes six blanks and the characters with codes 14 and 20 are dropped; the rest is kept.
// "A<tab>B" therefore grows from three characters to eight, which is why the line is fitted to the
// paper afterwards.
std::string TEpson::limpaTextoGerencial(const std::string& linha) {
    std::string r;
    for (char c : linha) {
        if (c == '\t') r += std::string(6, ' ');
        else if (c != 14 && c != 20) r += c;
    }
    return r;
}

bool TEpson::relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool, bool, const TListaTextos*,
                                const TListaTextos*, const TListaTextos*) {
    ProcessaMensagens();
    const TParamsEcf& p = P();
    std::string relatorio;
    // Only the first letter of tipo counts. Six letters take a code from the parameters and the
    // other five a description; either goes to the driver as text.
    switch (tipo.empty() ? ' ' : tipo[0]) {
    case 'M': relatorio = p.CodGerencialMeiosPGTO; break;
    case 'I': relatorio = p.CodGerencialIdentPAF; break;
    case 'A': relatorio = p.CodGerencialAbastPendente; break;
    case 'E': relatorio = p.CodGerencialEncerrantes; break;
    case 'D': relatorio = p.CodGerencialDavsEmitidos; break;
    case 'P': relatorio = p.CodGerencialParamConfig; break;
    case 'F': relatorio = p.DescGerencialAfericaoBico; break;
    case 'S': relatorio = p.DescGerencialSemComunicacao; break;
    case 'R': relatorio = p.DescGerencialPerdaComunicacao; break;
    case 'T': relatorio = p.DescGerencialRetornoComunicacao; break;
    case 'C': relatorio = p.DescGerencialDescontEncerrantes; break;
    default: break;
    }
    // An empty or unknown type, or a parameter that was not filled in, falls back to report "1".
    if (relatorio.empty()) relatorio = "1";
    Arg r(relatorio);
    if (!verificaRetorno(chama(funcoes.NaoFiscal_Abrir_Relatorio_Gerencial, static_cast<char*>(r)))) return false;
    TControlePDV* c = ControlePDV();
    // The open mark is set once the driver has really opened the report, so a refused opening
    // leaves the control untouched.
    if (c) c->setCupomAberto(true);
    for (const std::string& original : linhas) {
        const std::string linha = p.ImpAutRelGerencial ? limpaTextoGerencial(original) : original;
        // Fitting to the width comes after the cleaning, because replaced tabs change the length.
        Arg l(Ajustado(linha, static_cast<std::size_t>(colunas)));
        if (!verificaRetorno(chama(funcoes.NaoFiscal_Imprimir_Linha, static_cast<char*>(l)))) {
            // A refused line still closes the report and clears the open mark before the failure
            // is returned.
            verificaRetorno(chama(funcoes.NaoFiscal_Fechar_Relatorio_Gerencial, 1));
            if (c) c->setCupomAberto(false);
            return false;
        }
    }
    if (!verificaRetorno(chama(funcoes.NaoFiscal_Fechar_Relatorio_Gerencial, 1))) return false;
    if (c) c->setCupomAberto(false);
    return true;
}

// Joins the copies into one list and prints them as a single report. With NumeroVias 3 the list is
// text, feed, text, feed, text; with 1 or less it is the text alone.
bool TEpson::imprimeTexto(const TListaTextos& texto) {
    TListaTextos lista = texto;
    for (int via = 2; via <= P().NumeroVias; ++via) {
        TListaTextos nova = lista;
        for (const std::string& l : plat::SplitLines(getAvancoLinhas())) nova.push_back(l);
        nova.insert(nova.end(), texto.begin(), texto.end());
        lista = std::move(nova);
    }
    // Closes a receipt that may still be open, as the readings below need the printer free. There
    // may be none, so a refusal is ignored.
    chama(funcoes.NaoFiscal_Fechar_Comprovante, 1);
    leituraX();
    return relatorioGerencial(lista, "", true, true);
}

bool TEpson::imprimeGerencialDuasVias(const TListaTextos& linhas) {
    // Two separate reports, unlike the joined copies of imprimeTexto. The second is not attempted
    // if the first fails.
    return relatorioGerencial(linhas, "", true, true) && relatorioGerencial(linhas, "", true, true);
}

bool TEpson::nomeiaRelatorioGerencial(const std::string&, const std::string& nome) {
    Arg n(nome);
    return verificaRetorno(chama(funcoes.Config_Relatorio_Gerencial, static_cast<char*>(n)));
}

bool TEpson::sangria(const std::string&, double valor) {
    // The amount goes in cents with 2 as its number of decimals: 50.00 is sent as "5000".
    Arg v(Centavos(valor));
    return verificaRetorno(chama(funcoes.NaoFiscal_Sangria, static_cast<char*>(v), 2));
}

bool TEpson::suprimento(const std::string&, const std::string&, double valor) {
    Arg v(Centavos(valor));
    return verificaRetorno(chama(funcoes.NaoFiscal_Fundo_Troco, static_cast<char*>(v), 2));
}

// The opening float is recorded as an ordinary cash supply. The text is passed along, but
// suprimento makes no use of it.
bool TEpson::aberturaDia(const std::string& texto, double valor) { return suprimento(texto, "", valor); }

bool TEpson::abreGaveta() {
    TControlePDV* c = ControlePDV();
    // Returns success without opening the drawer unless the current item is the last one. With
    // three items, indexes 0 and 1 skip it and index 2 opens it.
    if (c && c->getIndiceItemAtual() + 1 < ColProdutos().Count()) return true;
    return verificaRetorno(chama(funcoes.Impressora_Abrir_Gaveta));
}

bool TEpson::leituraX() { return verificaRetorno(chama(funcoes.RelatorioFiscal_LeituraX)); }

bool TEpson::reducaoZ() {
    // Date and time are sent empty, and the 20 characters give the driver room for its answer,
    // which is not read afterwards.
    Arg data(""), hora("");
    std::string resposta(20, ' ');
    return verificaRetorno(
        chama(funcoes.RelatorioFiscal_RZ, static_cast<char*>(data), static_cast<char*>(hora), 50, resposta.data()));
}

bool TEpson::programaHorarioVerao() {
    if (!verificaRetorno(chama(funcoes.Config_Horario_Verao))) return false;
    // The clock is checked again after the change. If it no longer passes, the application is
    // asked to end, yet the result stays true because the printer did accept the change.
    if (!verificaDataHora()) {
        SolicitaTerminoAplicacao();
        return true;
    }
    return true;
}

// Reports failure without sending anything to the printer, whatever the text.
bool TEpson::autenticacao(const std::string&) { return false; }

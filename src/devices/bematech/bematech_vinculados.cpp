// TBematech: the linked non-fiscal vouchers of a coupon's payments.
#include "dav/cheque.h"
#include "devices/bematech/bematech.h"
#include "devices/bematech/bematech_util.h"
#include "devices/bematech/comprovantes.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "general/funcoesmirvano.h"

using bematech::Arg;
using bematech::P;
using bematech::Valor;

namespace {

// The printer call takes one buffer, so a list of lines is joined into a single string; its joined
// size is also what imprimeTextoVinculado compares with kTamanhoViaEconomica.
std::string Texto(const TListaTextos& linhas) { return plat::JoinLines(linhas); }

} // namespace

// The Arg objects are named locals so that the char pointers taken from them stay valid until the
// library call has returned.
bool TBematech::abreVinculado(const std::string& forma, const std::string& valor, const std::string& coo) {
    Arg f(forma), v(valor), c(coo);
    return analisaRetorno(chama(funcoes.AbreComprovanteNaoFiscalVinculado, static_cast<char*>(f),
                                static_cast<char*>(v), static_cast<char*>(c)));
}

bool TBematech::fechaVinculado() { return analisaRetorno(chama(funcoes.FechaComprovanteNaoFiscalVinculado)); }

// Decides whether the full first copy is printed. A null or blank reduced text, UsaPosto "S" or
// ImpressaoEconomicaTEF 0 all answer true. Mode 1 answers true only for a sale with more than one
// card, so one card gives false and two give true; another mode answers false.
bool TBematech::imprimePrimeiraVia(const std::string* textoReduzido) {
    if (!textoReduzido || plat::Trim(*textoReduzido).empty()) return true;
    const TParamsEcf& p = P();
    if (p.UsaPosto == "S" || p.ImpressaoEconomicaTEF == 0) return true;
    return p.ImpressaoEconomicaTEF == 1 && Encerramento && Encerramento->Cartoes &&
           Encerramento->Cartoes->Count() > 1;
}

// Writes into a voucher the caller has already opened and must close afterwards. The first failed
// send returns false with the voucher still open, which is why the callers send the close
// themselves on failure.
bool TBematech::imprimeTextoVinculado(const TListaTextos& linhas, TCartao* cartao) {
    const TParamsEcf& p = P();
    auto envia = [&](const std::string& texto) {
        Arg t(texto);
        return analisaRetorno(chama(funcoes.UsaComprovanteNaoFiscalVinculado, static_cast<char*>(t)));
    };
    const std::string primeira = cartao && cartao->PrimeiraVia ? Texto(*cartao->PrimeiraVia) : std::string();
    const std::string segunda = cartao && cartao->SegundaVia ? Texto(*cartao->SegundaVia) : std::string();
    // The card's own copies go out as whole blocks only if both fit kTamanhoViaEconomica. A
    // missing copy counts as an empty text and passes the limit; one oversized copy moves the
    // whole voucher to the line-by-line route, which prints linhas instead.
    if (cartao && (cartao->PrimeiraVia || cartao->SegundaVia) && primeira.size() <= kTamanhoViaEconomica &&
        segunda.size() <= kTamanhoViaEconomica) {
        std::string reduzida;
        if (cartao->ViaReduzida) reduzida = Texto(*cartao->ViaReduzida);
        const bool completa = imprimePrimeiraVia(cartao->ViaReduzida ? &reduzida : nullptr);
        if (completa && cartao->PrimeiraVia) {
            // The list is copied because four empty lines are added when a second copy follows;
            // the card's own text must stay unchanged for a later print.
            TListaTextos via = *cartao->PrimeiraVia;
            if (cartao->SegundaVia) via.insert(via.end(), 4, "");
            if (!envia(Texto(via))) return false;
        }
        if (cartao->SegundaVia) {
            // A negative setting is raised to zero first, since converting it to size_t would ask
            // for an enormous list.
            const std::string entre = Texto(TListaTextos(static_cast<std::size_t>(
                std::max(0, p.LinhasEntreComprovantesTEF)), ""));
            // With NumeroVias 2 and a full first copy the order is: first copy, cut, second copy,
            // spacing, cut, second copy. When the first copy was held back, the cut before k = 1
            // is left out. The cutter's result is not checked, and the spacing goes only between
            // copies, not after the last.
            for (int k = 1; k <= p.NumeroVias; ++k) {
                if (completa || k > 1) chama(funcoes.AcionaGuilhotinaMFD, 0);
                if (!envia(segunda)) return false;
                if (p.LinhasEntreComprovantesTEF > 0 && k < p.NumeroVias && !envia(entre)) return false;
            }
        }
    } else {
        const bool mp4200 = p.Modelo == "MP4200-THFI";
        for (const std::string& l : linhas) {
            // A blank line is sent as one space rather than as an empty string. On the MP4200-THFI
            // it grows to 13 spaces, and underscores become hyphens.
            std::string linha = plat::TrimRight(l);
            if (linha.empty()) linha = " ";
            if (mp4200) {
                linha = plat::ReplaceAll(linha, "_", "-");
                if (linha == " ") linha = std::string(13, ' ');
            }
            // The pause comes before every line, so a voucher of 40 lines takes at least 40
            // pauses.
            plat::Sleep(kPausaLinhaVinculado);
            if (!envia(linha)) return false;
        }
    }
    return verificaStatus();
}

// Prints one voucher per card, in list order, and stops at the first failure. No list or an empty
// one counts as success. Failing to open or to print sets vinculadoPendente before returning.
bool TBematech::imprimeComprovantesTEF(TColCartoes* cartoes) {
    const TParamsEcf& p = P();
    const int n = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TCartao* c = cartoes->GetItem(i);
        if (!abreVinculado(c->getNomeTotalizador(), Valor(c->Valor), getNumeroCupom())) {
            vinculadoPendente = true;
            return false;
        }
        TListaTextos linhas = c->Via1;
        // These extra blank lines reach the paper only on the line-by-line route, because the
        // block route reads the card's copies and not linhas.
        linhas.insert(linhas.end(), static_cast<std::size_t>(std::max(0, p.EspacoEntreLin)), " ");
        if (!imprimeTextoVinculado(linhas, c)) {
            vinculadoPendente = true;
            // The close is sent without looking at its result, since the method already reports
            // failure.
            chama(funcoes.FechaComprovanteNaoFiscalVinculado);
            return false;
        }
        if (!fechaVinculado()) return false;
        // The pinpad's next transaction waits as the copies of a cheque voucher do.
        if (p.NumeroVias > 0 && p.Intervalo > 0) plat::Sleep(p.Intervalo);
    }
    return true;
}

// An object of another type, or null, counts as nothing to print and returns true. Cheques without
// lines are skipped before a voucher is opened for them.
bool TBematech::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    auto* lista = dynamic_cast<TConsultasCheque*>(consultas);
    if (!lista || !lista->cheques) return true;
    const TParamsEcf& p = P();
    for (int i = 0; i < lista->cheques->Count(); ++i) {
        TCheque* cheque = lista->cheques->GetItem(i);
        if (cheque->Linhas.empty()) continue;
        if (!abreVinculado(totalizadores.nomeCheque, Valor(cheque->Valor), getNumeroCupom())) return false;
        TListaTextos linhas = cheque->Linhas;
        linhas.insert(linhas.end(), static_cast<std::size_t>(std::max(0, p.EspacoEntreLin)), " ");
        // Two copies go into the same voucher whatever NumeroVias says; that setting only governs
        // the pause. With 1 there is none, with 2 one after the first copy, with 3 one after each.
        for (int via = 1; via <= 2; ++via) {
            if (!imprimeTextoVinculado(linhas)) {
                chama(funcoes.FechaComprovanteNaoFiscalVinculado);
                return false;
            }
            if (via < p.NumeroVias) plat::Sleep(p.Intervalo);
        }
        if (!fechaVinculado()) return false;
    }
    return true;
}

// Without a closing in progress the voucher is opened with the value 0. If opening fails there is
// nothing to close, and the caller gets no result.
void TBematech::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    const double valor = Encerramento ? Encerramento->VlrReceber : 0;
    if (!abreVinculado(totalizadores.nomeReceber, Valor(valor), getNumeroCupom())) return;
    if (imprimeTextoVinculado(linhas))
        fechaVinculado();
    else
        chama(funcoes.FechaComprovanteNaoFiscalVinculado);
}

// A positive VlrCheque wins over the pre-dated amount: 50 and 30 give a voucher of 50 under
// nomeCheque, 0 and 30 one of 30 under nomePreDatado. Value and totalizer must follow the same
// test, or the amount would be booked under the wrong name.
void TBematech::imprimeComprovanteCheque(const TListaTextos& linhas) {
    const bool cheque = Encerramento && Encerramento->VlrCheque > 0;
    const double valor = !Encerramento ? 0 : cheque ? Encerramento->VlrCheque : Encerramento->VlrChPreDatado;
    if (!abreVinculado(cheque ? totalizadores.nomeCheque : totalizadores.nomePreDatado, Valor(valor),
                       getNumeroCupom()))
        return;
    if (imprimeTextoVinculado(linhas))
        fechaVinculado();
    else
        chama(funcoes.FechaComprovanteNaoFiscalVinculado);
}

bool TBematech::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) {
    TFuncoesMirvano* f = FuncoesMirvano();
    TFuncoesMirvano& funcoesGerais = f ? *f : CriaFuncoesMirvano();
    TListaTextos quebradas;
    // Wrapping to colunas can turn one line into several, so the result is split again and each
    // piece is sent as its own line.
    for (const std::string& l : linhas)
        for (const std::string& q : plat::SplitLines(funcoesGerais.QuebraTexto(l, colunas))) quebradas.push_back(q);
    if (!abreVinculado(pagamento.texto4, "", "") || !verificaStatus()) return false;
    const int vias = P().NumeroViasRecibo;
    // The four blank lines are part of the text, so each copy ends with them, the last one
    // included.
    if (vias > 1) quebradas.insert(quebradas.end(), 4, " ");
    for (int via = 0; via < vias; ++via)
        if (!imprimeTextoVinculado(quebradas)) {
            chama(funcoes.FechaComprovanteNaoFiscalVinculado);
            return false;
        }
    return fechaVinculado();
}

// Each payment gets its own voucher holding pg.vias copies. Vouchers closed before a failure stay
// printed, so a repeated call with the same list would print them again.
bool TBematech::imprimeComprovantesPagamentos(plat::TObject* pagamentos) {
    auto* lista = dynamic_cast<TComprovantesPagamentos*>(pagamentos);
    if (!lista) return true;
    for (const TComprovantePagamento& pg : lista->itens) {
        if (!abreVinculado(getNomeTotalizadorPorCodigo(pg.codigo), Valor(pg.valor), getNumeroCupom())) return false;
        for (int via = 0; via < pg.vias; ++via)
            if (!imprimeTextoVinculado(pg.linhas)) {
                chama(funcoes.FechaComprovanteNaoFiscalVinculado);
                return false;
            }
        if (!fechaVinculado()) return false;
    }
    return true;
}

bool TBematech::estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                            const std::string& endereco, TColCartoes*) {
    // The three texts are cut to 29, 30 and 80 characters but not padded. The closing command is
    // sent only after the reversal has been accepted.
    Arg c(plat::Copy(cpfCnpj, 1, 29)), n(plat::Copy(nome, 1, 30)), e(plat::Copy(endereco, 1, 80));
    if (!analisaRetorno(chama(funcoes.EstornoNaoFiscalVinculadoMFD, static_cast<char*>(c), static_cast<char*>(n),
                              static_cast<char*>(e))))
        return false;
    return fechaVinculado();
}

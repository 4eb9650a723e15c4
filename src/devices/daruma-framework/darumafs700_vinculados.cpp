// TDarumaFS700: linked vouchers (CCD), management reports (RG) and bar codes.
#include "dav/cheque.h"
#include "devices-interface/controlepdv.h"
#include "devices/daruma-framework/darumafs700.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "general/funcoesmirvano.h"
#include "devices/daruma-framework/darumafs700_util.h"

using darumafs::F;
using darumafs::P;
using darumafs::Valor;

namespace {

// A text list as one text, each line ended by CR LF.
std::string Texto(const TListaTextos& linhas) {
    // A list with no entries gives an empty text, but one blank entry gives "\r\n", which is not
    // empty. The emptiness test on texto3 in relatorioGerencial depends on that difference.
    std::string t;
    for (const std::string& l : linhas) t += l + "\r\n";
    return t;
}

// Appends to the caller's own list, so callers that must keep their text pass a copy. A count of
// zero or less adds nothing.
void Brancos(TListaTextos& linhas, int n, const std::string& linha = " ") {
    for (int i = 0; i < n; ++i) linhas.push_back(linha);
}

} // namespace

// ---- Printing inside an open voucher ----------------------------------------------------------------

bool TDarumaFS700::imprimePrimeiraVia(const TListaTextos* viaReduzida) {
    // Answers whether the card's full first copy must be printed. Without a reduced text there is
    // nothing to replace it, so the answer is true whatever the settings say.
    if (!viaReduzida || plat::Trim(Texto(*viaReduzida)).empty()) return true;
    const TParamsEcf& p = P();
    if (p.UsaPosto == "S" || p.ImpressaoEconomicaTEF == 0) return true;
    // A missing Encerramento or card collection counts as zero cards, which the test below treats
    // like a single card.
    const int cartoes = Encerramento && Encerramento->Cartoes ? Encerramento->Cartoes->Count() : 0;
    // Reached with a reduced text and a setting other than 0. With setting 1, two cards give true
    // and one card gives false; another value gives false for both.
    return p.ImpressaoEconomicaTEF == 1 && cartoes > 1;
}

// Needs a voucher already open and leaves it open: the callers close it on success and on failure.
// A card carrying its own copies is printed from them, each as one block, and linhas is then
// ignored; otherwise linhas goes out one line at a time, aligned to colunas.
bool TDarumaFS700::imprimeLinhasVinculado(TListaTextos linhas, TCartao* cartao) {
    auto envia = [&](const std::string& texto) { return verificaRetorno(chama(funcoes.iCCDImprimirTexto, texto.c_str())); };
    if (cartao && (cartao->PrimeiraVia || cartao->SegundaVia)) {
        const bool completa = imprimePrimeiraVia(cartao->ViaReduzida ? &*cartao->ViaReduzida : nullptr);
        if (completa && cartao->PrimeiraVia) {
            // Works on a copy, so the six feed lines stay out of the card's own text.
            TListaTextos primeira = *cartao->PrimeiraVia;
            if (cartao->SegundaVia) Brancos(primeira, 6, "");
            if (!envia(Texto(primeira))) return false;
        }
        if (cartao->SegundaVia) {
            const int vias = P().NumeroVias;
            TListaTextos separador;
            if (vias > 1) Brancos(separador, 6, "");
            for (int i = 1; i <= vias; ++i) {
                // Cuts before a copy only when something was due ahead of it. With two copies and
                // no full first copy, the cut comes only before the second; with the full one,
                // before both.
                if (completa || i > 1) acionaGuilhotina(false);
                if (!envia(Texto(*cartao->SegundaVia))) return false;
                // The feed goes between copies and not after the last, so the separator is left
                // empty when there is a single copy.
                if (i < vias && !envia(Texto(separador))) return false;
            }
        }
    } else {
        for (const std::string& l : linhas)
            if (!envia(F().AlinhaEsquerda(l, colunas, true))) return false;
    }
    return verificaStatusUltimoComando();
}

// ---- Card and other vouchers ------------------------------------------------------------------------

bool TDarumaFS700::imprimeComprovantesTEF(TColCartoes* cartoes) {
    // All the cards of this call are opened against this one coupon number. When proximoCOO
    // answers true the number moves on by one and is padded again: "000122" becomes "000123", and
    // text that is not a number counts as 0 and gives "000001".
    std::string coo = getNumeroCupom();
    if (proximoCOO && proximoCOO()) coo = F().IntToStrZero(plat::StrToIntDef(coo, 0) + 1, 6);
    const TParamsEcf& p = P();
    const int n = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TCartao* c = cartoes->GetItem(i);
        // The temporaries behind these c_str() calls live until the whole condition has been
        // evaluated, so the pointers are valid during the call. Storing one in a variable first
        // would leave it dangling.
        if (!verificaRetorno(chama(funcoes.iCCDAbrirSimplificado, c->getNomeTotalizador().c_str(),
                                   std::to_string(c->NumeroParcelas).c_str(), coo.c_str(), Valor(c->Valor).c_str())) ||
            !verificaStatusUltimoComando())
            return false;
        Brancos(c->Via1, p.EspacoEntreLin);
        // A voucher whose printing failed is closed before the failure is told.
        if (!imprimeLinhasVinculado(c->Via1, c)) {
            verificaRetorno(chama(funcoes.iCCDFechar));
            return false;
        }
        if (p.NumeroVias > 0) plat::Sleep(p.Intervalo);
        if (!verificaRetorno(chama(funcoes.iCCDFechar))) return false;
    }
    return true;
}

bool TDarumaFS700::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    // The cast gives null for a null pointer and for an object of another type. Both mean nothing
    // to print, which counts as success.
    auto* lista = dynamic_cast<TColChequesConsulta*>(consultas);
    if (!lista) return true;
    const TParamsEcf& p = P();
    const std::string coo = getNumeroCupom();
    for (TCheque* cheque : lista->cheques) {
        if (!cheque || cheque->Linhas.empty()) continue;
        // Opened under the cheque totaliser: a coupon paid without a card refuses the card one.
        if (!verificaRetorno(chama(funcoes.iCCDAbrirSimplificado, totalizadores.nomeCheque.c_str(), "1", coo.c_str(),
                                   Valor(cheque->Valor).c_str())) ||
            !verificaStatusUltimoComando())
            return false;
        // The spacing goes on a copy, so printing again does not lengthen the cheque's own text.
        TListaTextos linhas = cheque->Linhas;
        Brancos(linhas, p.EspacoEntreLin);
        // All copies go inside one voucher, with a pause only between them: three copies make two
        // pauses.
        for (int via = 1; via <= p.NumeroVias; ++via) {
            if (!imprimeLinhasVinculado(linhas, nullptr)) {
                verificaRetorno(chama(funcoes.iCCDFechar));
                return false;
            }
            if (via < p.NumeroVias) plat::Sleep(p.Intervalo);
        }
        if (!verificaRetorno(chama(funcoes.iCCDFechar))) return false;
    }
    return true;
}

void TDarumaFS700::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    const double valor = Encerramento ? Encerramento->VlrReceber : 0;
    if (!verificaRetorno(chama(funcoes.iCCDAbrirSimplificado, totalizadores.nomeReceber.c_str(), "1",
                               getNumeroCupom().c_str(), Valor(valor).c_str())))
        return;
    // The result is not used, so the voucher is closed whether or not its text was printed. The
    // caller gets no answer either way.
    imprimeLinhasVinculado(linhas, nullptr);
    verificaRetorno(chama(funcoes.iCCDFechar));
}

void TDarumaFS700::imprimeComprovanteCheque(const TListaTextos& linhas) {
    // Same course as imprimeComprovanteCrediario, with the cheque amount and the cheque totaliser.
    // Without Encerramento the amount is zero.
    const double valor = Encerramento ? Encerramento->VlrCheque : 0;
    if (!verificaRetorno(chama(funcoes.iCCDAbrirSimplificado, totalizadores.nomeCheque.c_str(), "1",
                               getNumeroCupom().c_str(), Valor(valor).c_str())))
        return;
    imprimeLinhasVinculado(linhas, nullptr);
    verificaRetorno(chama(funcoes.iCCDFechar));
}

bool TDarumaFS700::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) {
    TListaTextos quebradas;
    // Wraps before anything is opened. A long line becomes several entries, because the line path
    // of imprimeLinhasVinculado sends each entry as one printed line.
    for (const std::string& l : linhas)
        for (const std::string& q : plat::SplitLines(F().QuebraTexto(l, colunas))) quebradas.push_back(q);
    // Opened under the payment's own form, as a settlement is paid.
    if (!verificaRetorno(chama(funcoes.iCCDAbrirSimplificado, pagamento.texto4.c_str(), "1", getNumeroCupom().c_str(),
                               "0,00")) ||
        !verificaStatusUltimoComando())
        return false;
    const int vias = P().NumeroViasRecibo;
    // The four blank lines become part of the text, so they follow each copy, the last one
    // included.
    if (vias > 1) Brancos(quebradas, 4);
    for (int via = 0; via < vias; ++via)
        if (!imprimeLinhasVinculado(quebradas, nullptr)) {
            verificaRetorno(chama(funcoes.iCCDFechar));
            return false;
        }
    return verificaRetorno(chama(funcoes.iCCDFechar));
}

bool TDarumaFS700::imprimeComprovantesPagamentos(plat::TObject* pagamentos) {
    auto* lista = dynamic_cast<TColPagamentosVinculados*>(pagamentos);
    if (!lista) return true;
    const std::string coo = getNumeroCupom();
    // Each payment gets its own voucher, under the totaliser found by its code, and all refer to
    // the same coupon. A failure stops the loop, leaving the earlier vouchers printed.
    for (const TPagamentoVinculado& pg : lista->pagamentos) {
        if (!verificaRetorno(chama(funcoes.iCCDAbrirSimplificado, getNomeTotalizadorPorCodigo(pg.codigoTotalizador).c_str(),
                                   "1", coo.c_str(), Valor(pg.valor).c_str())))
            return false;
        for (int via = 0; via < pg.vias; ++via)
            if (!imprimeLinhasVinculado(pg.linhas, nullptr)) {
                verificaRetorno(chama(funcoes.iCCDFechar));
                return false;
            }
        if (!verificaRetorno(chama(funcoes.iCCDFechar))) return false;
    }
    return true;
}

bool TDarumaFS700::estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                               const std::string& endereco, TColCartoes* cartoes) {
    // Cuts the customer data to 29, 30 and 80 characters before it goes to the library.
    const std::string cpf = plat::Copy(cpfCnpj, 1, 29), n = plat::Copy(nome, 1, 30), e = plat::Copy(endereco, 1, 80);
    const int total = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < total; ++i) {
        TCartao* c = cartoes->GetItem(i);
        const std::string coo = c->GetCoo();
        if (!verificaRetorno(chama(funcoes.iCCDAbrirEstorno, coo.c_str(), cpf.c_str(), n.c_str(), e.c_str()))) return false;
        if (c->SegundaVia) {
            // The heading goes into the card's own second copy. The escape is kept in a separate
            // literal because E and F are hexadecimal digits: joined to "\x1b" they would be read
            // as part of the number.
            c->SegundaVia->insert(c->SegundaVia->begin(),
                                  {"\x1b" "E" + std::string(9, ' ') + "COMPROVANTE CRÉDITO OU DÉBITO " + "\x1b" "F",
                                   "\x1b" "E" + std::string(20, ' ') + "ESTORNO " + "\x1b" "F"});
        }
        if (!verificaStatusUltimoComando()) return false;
        Brancos(c->Via1, P().EspacoEntreLin);
        if (!imprimeLinhasVinculado(c->Via1, c)) {
            verificaRetorno(chama(funcoes.iCCDFechar));
            return false;
        }
        // Uses the same number and customer data as the opening. After a good print this call
        // takes the place of iCCDFechar, which is used here only when printing failed.
        if (!verificaRetorno(chama(funcoes.iCCDEstornar, coo.c_str(), cpf.c_str(), n.c_str(), e.c_str()))) return false;
    }
    return true;
}

// ---- Management reports ---------------------------------------------------------------------------

bool TDarumaFS700::relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre, bool fecha,
                                      const TListaTextos* texto1, const TListaTextos* texto2, const TListaTextos* texto3) {
    auto envia = [&](const std::string& texto) { return verificaRetorno(chama(funcoes.iRGImprimirTexto, texto.c_str())); };
    // A type opens its report by name whatever abre says. With no type and abre false nothing is
    // opened, so an earlier call must have left a report open.
    if (!tipo.empty()) {
        const std::string descricao = nomeRelatorioGerencial(tipo.substr(0, 1));
        if (!verificaRetorno(chama(funcoes.iRGAbrir, descricao.c_str()))) return false;
    } else if (abre) {
        if (!verificaRetorno(chama(funcoes.iRGAbrirIndice, 1))) return false;
    }
    // One given text is enough for linhas to be ignored.
    if (texto1 || texto2 || texto3) {
        if (texto1 && !envia(Texto(*texto1))) return false;
        if (texto2) {
            // Cuts between the first two texts only when both have more than three lines; a text
            // of exactly three gets no cut.
            if (texto1 && texto1->size() > 3 && texto2->size() > 3) acionaGuilhotina(false);
            if (!envia(Texto(*texto2))) return false;
        }
        if (texto3 && !Texto(*texto3).empty() && !envia(Texto(*texto3))) return false;
    } else {
        for (const std::string& l : linhas)
            if (!envia(F().AlinhaEsquerda(l, 48, true))) return false;
    }
    // With fecha false the report stays open for a later call to go on with.
    return !fecha || verificaRetorno(chama(funcoes.iRGFechar));
}

bool TDarumaFS700::imprimeGerencialDuasVias(const TListaTextos& linhas) {
    // Two complete reports, each opened and closed. The second is not tried when the first fails.
    return relatorioGerencial(linhas, "", true, true) && relatorioGerencial(linhas, "", true, true);
}

bool TDarumaFS700::fechaVinculadoAberto() {
    std::string r;
    // A failed read answers false, and the callers then print nothing. An answer other than "3"
    // leaves nothing to close and counts as success.
    if (!leInformacao("56", 1, r)) return false;
    return r != "3" || verificaRetorno(chama(funcoes.iCCDFechar));
}

bool TDarumaFS700::imprimeTexto(const TListaTextos& texto) {
    TListaTextos copias = texto;
    const int vias = P().NumeroVias;
    // Joins the copies into one report with the line feed between them. Three copies add two
    // rounds to the original; a setting of 1 or less prints the text once.
    for (int via = 1; via < vias; ++via) {
        for (const std::string& l : plat::SplitLines(getAvancoLinhas())) copias.push_back(l);
        copias.insert(copias.end(), texto.begin(), texto.end());
    }
    if (!fechaVinculadoAberto()) return false;
    return relatorioGerencial(copias, "", true, true);
}

bool TDarumaFS700::fechaVinculadoEImprimeGerencial(const TListaTextos* texto1, const TListaTextos* texto2,
                                                   const TListaTextos* texto3) {
    if (!fechaVinculadoAberto()) return false;
    return relatorioGerencial({}, "", true, true, texto1, texto2, texto3);
}

bool TDarumaFS700::nomeiaRelatorioGerencial(const std::string&, const std::string& nome) {
    std::vector<char> buffer(361, ' ');
    // The ending zero keeps the buffer a bounded C string even where the library fills the 360
    // characters without ending them.
    buffer[360] = '\0';
    if (!verificaRetorno(chama(funcoes.rLerRG, buffer.data()))) return false;
    // Looks for the name anywhere in the list, ignoring case, so a name that is part of a longer
    // registered one counts as present and is not added.
    if (plat::Pos(plat::AnsiUpperCase(nome), plat::AnsiUpperCase(buffer.data())) > 0) return true;
    return verificaRetorno(chama(funcoes.confCadastrar, "RG", nome.c_str(), "|"));
}

bool TDarumaFS700::imprimeCodigoBarras(const std::string& tipo, const std::string& codigo, bool flag, int largura,
                                       int altura, int posicao) {
    return verificaRetorno(chama(funcoes.iImprimirCodigoBarras, "5", tipo.c_str(), codigo.c_str(), flag ? "1" : "0",
                                 std::to_string(largura).c_str(), std::to_string(altura).c_str(),
                                 std::to_string(posicao).c_str()));
}

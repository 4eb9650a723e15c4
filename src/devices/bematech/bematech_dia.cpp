// TBematech: day and cash operations, non-fiscal receipts and management reports.
#include <typeinfo>

#include "devices/bematech/bematech.h"
#include "devices/bematech/bematech_util.h"
#include "devices-interface/controlepdv.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"

using bematech::Arg;
using bematech::Valor;

namespace {

// The index counts from zero: with 3 items, index 1 gives 2 < 3 and more follow, while index 2
// gives 3 < 3 and it is the last. Both drawer methods use this to leave the drawer alone until the
// last item.
bool MaisItens() {
    TControlePDV* c = ControlePDV();
    const int atual = c ? c->getIndiceItemAtual() : 0;
    return atual + 1 < ColProdutos().Count();
}

// A code made only of blanks counts as missing. A code that is present is returned untrimmed.
std::string CodigoOuDescricao(const std::string& codigo, const std::string& descricao) {
    return plat::Trim(codigo).empty() ? descricao : codigo;
}

// The report index configured for a report letter.
std::string IndiceGerencial(char letra) {
    const TParamsEcf* p = ParamsEcf();
    if (!p) return "";
    // Letters C, F, R, S and T fall back to the report's description when no code is configured;
    // the others know only a code. A new report type needs its letter here, since
    // relatorioGerencial finds the index through this switch.
    switch (letra) {
    case 'A': return p->CodGerencialAbastPendente;
    case 'C': return CodigoOuDescricao(p->CodGerencialDescontEncerrantes, p->DescGerencialDescontEncerrantes);
    case 'D': return p->CodGerencialDavsEmitidos;
    case 'E': return p->CodGerencialEncerrantes;
    case 'F': return CodigoOuDescricao(p->CodGerencialAfericaoBico, p->DescGerencialAfericaoBico);
    case 'I': return p->CodGerencialIdentPAF;
    case 'M': return p->CodGerencialMeiosPGTO;
    case 'P': return p->CodGerencialParamConfig;
    case 'R': return CodigoOuDescricao(p->CodGerencialPerdaComunicacao, p->DescGerencialPerdaComunicacao);
    case 'S': return CodigoOuDescricao(p->CodGerencialSemComunicacao, p->DescGerencialSemComunicacao);
    case 'T': return CodigoOuDescricao(p->CodGerencialRetornoComunicacao, p->DescGerencialRetornoComunicacao);
    default: return "";
    }
}

} // namespace

// The status check stands on the left of && so that it runs even when the command was refused. The
// other methods here that return verificaStatus() && ok rely on the same order.
bool TBematech::leituraX() {
    const bool ok = analisaRetorno(chama(funcoes.LeituraX));
    return verificaStatus() && ok;
}

// Sends the computer's date and time, not the printer's. If either the command or the status
// fails, zPendente keeps its value and verificaZPendente goes on giving the earlier answer.
bool TBematech::reducaoZ() {
    Arg data(plat::DateToStr(plat::Date())), hora(plat::FormatDateTime("hh:nn:ss", plat::Now()));
    const bool ok = analisaRetorno(chama(funcoes.ReducaoZ, static_cast<char*>(data), static_cast<char*>(hora)));
    const bool status = verificaStatus();
    // The day is closed: the next check asks the printer again.
    if (ok && status) zPendente = -1;
    return ok && status;
}

// The text passed in is not used; the printer function takes no argument.
bool TBematech::autenticacao(const std::string&) {
    const bool ok = analisaRetorno(chama(funcoes.Autenticacao));
    return verificaStatus() && ok;
}

// Only the amount reaches the printer; the text parameter is ignored.
bool TBematech::sangria(const std::string&, double valor) {
    Arg v(Valor(valor));
    const bool ok = analisaRetorno(chama(funcoes.Sangria, static_cast<char*>(v)));
    return verificaStatus() && ok;
}

// Neither of the two texts is used. The amount is the only thing taken from the caller.
bool TBematech::suprimento(const std::string&, const std::string&, double valor) {
    Arg v(Valor(valor)), forma("");
    const bool ok = analisaRetorno(chama(funcoes.Suprimento, static_cast<char*>(v), static_cast<char*>(forma)));
    return verificaStatus() && ok;
}

// Judged by the return of the command alone: unlike sangria and suprimento, it does not check the
// printer status afterwards.
bool TBematech::aberturaDia(const std::string&, double valor) {
    Arg v(Valor(valor)), forma("");
    return analisaRetorno(chama(funcoes.AberturaDoDia, static_cast<char*>(v), static_cast<char*>(forma)));
}

bool TBematech::nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) {
    Arg i(indice), n(nome);
    return analisaRetorno(chama(funcoes.NomeiaRelatorioGerencialMFD, static_cast<char*>(i), static_cast<char*>(n)));
}

// Here texto1 carries the totalizer index and texto4 the payment form. The cached coupon number is
// dropped first, so the next getNumeroCupom reads it from the printer.
bool TBematech::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    numeroCupom.clear();
    Arg indice(pagamento.texto1), v(Valor(valor)), forma(pagamento.texto4);
    const bool ok = analisaRetorno(chama(funcoes.RecebimentoNaoFiscal, static_cast<char*>(indice),
                                         static_cast<char*>(v), static_cast<char*>(forma)));
    return verificaStatus() && ok;
}

// Runs a fixed sequence: open, register the amount, start the closing, register the payments,
// totalize, close. The first refusal returns false at once and the later commands are not sent.
// The totalizer and the Encerramento are checked before anything goes to the printer.
bool TBematech::recebimentoNaoFiscalMFD(double valor) {
    // The trimmed copy serves only to detect a blank setting; the printer gets texto1 as
    // configured.
    const std::string totalizador = plat::Trim(textoNaoFiscal.texto1);
    if (totalizador.empty()) {
        mostraMensagem("O código de recebimento não fiscal está em branco. \rFaça essa configuração no módulo "
                       "Velmira: Parâmetros do ECF -> Aba \"Diversos\" -> Aba \"Liquidação\" -> Totalizador - "
                       "recebimento não fiscal.\rA liquidação não será realizada.",
                       tmAlerta, btOk);
        return false;
    }
    if (!Encerramento) return false;
    try {
        numeroCupom.clear();
        Arg vazio1(""), vazio2(""), vazio3("");
        if (!analisaRetorno(chama(funcoes.AbreRecebimentoNaoFiscalMFD, static_cast<char*>(vazio1),
                                  static_cast<char*>(vazio2), static_cast<char*>(vazio3))))
            return false;
        Arg indice(textoNaoFiscal.texto1), v(Valor(valor));
        if (!analisaRetorno(chama(funcoes.EfetuaRecebimentoNaoFiscalMFD, static_cast<char*>(indice),
                                  static_cast<char*>(v))))
            return false;
        Arg x("X"), cifrao("$"), zero1(Valor(0)), zero2(Valor(0));
        if (!analisaRetorno(chama(funcoes.IniciaFechamentoRecebimentoNaoFiscalMFD, static_cast<char*>(x),
                                  static_cast<char*>(cifrao), static_cast<char*>(zero1), static_cast<char*>(zero2))))
            return false;
        const TEncerramento& e = *Encerramento;
        // Each form goes as one total, so cards and agreements are not split by totalizer as they
        // are in efetuaPagamentos.
        const std::pair<std::string, double> pagamentos[] = {
            {totalizadores.nomeDinheiro, e.VlrDinheiro}, {totalizadores.nomeConvenio, e.VlrConvenio},
            {totalizadores.nomeCartao, e.VlrCartao},     {totalizadores.nomeCheque, e.VlrCheque},
            {totalizadores.nomePreDatado, e.VlrChPreDatado},
        };
        for (const auto& [nome, quanto] : pagamentos) {
            // A zero amount means the form was not used, so it is not registered.
            if (quanto == 0) continue;
            Arg n(nome), q(Valor(quanto)), parcelas("1"), descricao("");
            if (!analisaRetorno(chama(funcoes.EfetuaFormaPagamentoMFD, static_cast<char*>(n), static_cast<char*>(q),
                                      static_cast<char*>(parcelas), static_cast<char*>(descricao))))
                return false;
        }
        if (!analisaRetorno(chama(funcoes.TotalizaRecebimentoMFD))) return false;
        Arg mensagem("");
        return analisaRetorno(chama(funcoes.FechaRecebimentoNaoFiscalMFD, static_cast<char*>(mensagem)));
    } catch (const std::exception& erro) {
        // The message gains the type name of the caught exception, since the new exception hides
        // the original type. Callers that want to handle it must catch plat::Exception.
        throw plat::Exception(std::string(erro.what()) + "\r" + typeid(erro).name());
    }
}

// While more items follow, it reports success without sending the command.
bool TBematech::abreGaveta() {
    if (MaisItens()) return true;
    return analisaRetorno(chama(funcoes.AcionaGaveta));
}

// Answers false without asking the printer unless AbrirGaveta is "S" and the current item is the
// last one. If the state cannot be read, the answer is true.
bool TBematech::verificaGaveta() {
    const TParamsEcf* p = ParamsEcf();
    if (!p || p->AbrirGaveta != "S" || MaisItens()) return false;
    int estado = 0;
    if (!analisaRetorno(chama(funcoes.VerificaEstadoGaveta, &estado))) return true;
    // The setting GavetaAcoplada reverses the reading: state 1 gives true with "S" and false
    // without it, and state 0 the other way round.
    return p->GavetaAcoplada == "S" ? estado == 1 : estado == 0;
}

// The answer to the command does not decide the result; verificaDataHora does. That check also
// fails when the printer's clock cannot be read, and the application is asked to end in that case
// too.
bool TBematech::programaHorarioVerao() {
    analisaRetorno(chama(funcoes.ProgramaHorarioVerao));
    // The switch succeeded when both clocks still agree afterwards; if they do not, the till
    // cannot go on issuing documents with a wrong time.
    if (verificaDataHora()) return true;
    SolicitaTerminoAplicacao();
    return false;
}

// The whole list goes in a single call, without fitting the lines to the printer's width as
// relatorioGerencial does for plain lines.
bool TBematech::enviaTextoGerencial(const TListaTextos& texto) {
    Arg t(plat::JoinLines(texto));
    return analisaRetorno(chama(funcoes.RelatorioGerencial, static_cast<char*>(t)));
}

// If any of the three texts is given, they are printed and linhas is ignored. The two flags are
// not used. A refused block or line returns false before the closing command at the end, so the
// report is not closed here; fechaRelatorio can do that.
bool TBematech::relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool, bool,
                                   const TListaTextos* texto1, const TListaTextos* texto2, const TListaTextos* texto3) {
    ProcessaMensagens();
    // Only the first letter of the type counts. A refused opening does not stop the method: the
    // lines are still sent and their own returns decide.
    if (!tipo.empty()) {
        Arg indice(IndiceGerencial(tipo[0]));
        analisaRetorno(chama(funcoes.AbreRelatorioGerencialMFD, static_cast<char*>(indice)));
    }
    if (texto1 || texto2 || texto3) {
        // Both texts need at least 4 lines for this. The first then loses its last line and the
        // guillotine runs before the second; with 4 lines in each, the first block goes out with
        // 3.
        const bool longos = texto1 && texto2 && texto1->size() > 3 && texto2->size() > 3;
        if (texto1) {
            // Works on a copy, because the caller's list is const and must keep its last line.
            TListaTextos x = *texto1;
            if (longos) x.pop_back();
            if (!enviaTextoGerencial(x)) return false;
        }
        if (texto2) {
            if (longos) chama(funcoes.AcionaGuilhotinaMFD, 0);
            if (!enviaTextoGerencial(*texto2)) return false;
        }
        if (texto3 && !enviaTextoGerencial(*texto3)) return false;
    } else {
        const std::size_t largura = static_cast<std::size_t>(colunas);
        for (const std::string& l : linhas) {
            // Each line is cut or padded to exactly the printer's width: at 48 columns, a line of
            // 60 loses 12 characters and one of 10 gains 38 blanks.
            std::string linha = l.substr(0, std::min(largura, l.size()));
            linha.resize(largura, ' ');
            Arg t(linha);
            // The status is read after each line, so a printer fault in the middle stops the
            // report there.
            if (!analisaRetorno(chama(funcoes.RelatorioGerencial, static_cast<char*>(t))) || !verificaStatus())
                return false;
        }
    }
    return analisaRetorno(chama(funcoes.FechaRelatorioGerencial));
}

bool TBematech::imprimeTexto(const TListaTextos& texto) {
    if (!verificaAntesDeImprimir()) return false;
    // The pending coupon has to be finished before the linked receipt is closed and a report
    // begins.
    if (vinculadoPendente) fechaCupomPendente();
    // The return is not analysed, so the report goes on whether or not there was a linked receipt
    // to close.
    chama(funcoes.FechaComprovanteNaoFiscalVinculado);
    TControlePDV* c = ControlePDV();
    return c && c->imprimeGerencial(texto, false, true, true, "");
}

bool TBematech::fechaVinculadoEImprimeGerencial(const TListaTextos* texto1, const TListaTextos* texto2,
                                                const TListaTextos* texto3) {
    if (!verificaAntesDeImprimir()) return false;
    if (vinculadoPendente) fechaCupomPendente();
    chama(funcoes.FechaComprovanteNaoFiscalVinculado);
    // Prints through this class directly instead of through the till controller as imprimeTexto
    // does, and with no type letter, so no report index is opened beforehand.
    return relatorioGerencial({}, "", true, true, texto1, texto2, texto3);
}

// Each copy is a complete run that ends with its own closing command. The second is not tried if
// the first failed.
bool TBematech::imprimeGerencialDuasVias(const TListaTextos& linhas) {
    return relatorioGerencial(linhas, "", true, true) && relatorioGerencial(linhas, "", true, true);
}

void TBematech::fechaRelatorio() {
    // The previous value is put back rather than true, so a caller that had already silenced the
    // messages finds them still silenced.
    const bool antes = mostraMensagens;
    mostraMensagens = false;
    // Both kinds of closing are tried one after the other, and a refusal of the first does not
    // prevent the second.
    analisaRetorno(chama(funcoes.FechaComprovanteNaoFiscalVinculado));
    analisaRetorno(chama(funcoes.FechaRelatorioGerencial));
    mostraMensagens = antes;
}

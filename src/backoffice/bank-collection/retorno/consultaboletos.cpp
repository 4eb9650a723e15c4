// The online slip queries of the return run (tab tsAPI): the steps every returned slip goes
// through, the cooperative bank's SOAP query (bank "0097") and the other banks' web-service query
// through the slip controller. Each slip is posted like a line of a return file, inside the run's
// one transaction.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "backoffice/bank-collection/boletocontroller.h"
#include "backoffice/bank-collection/credisisboleto.h"
#include "backoffice/bank-collection/paramrem.h"
#include "backoffice/bank-collection/respostabanco.h"
#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/juros.h"
#include "core/movimentos.h"
#include "parameters/parametrosbo.h"
#include "parameters/pararecdao.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

namespace {

std::string Hoje() { return plat::FormatDateTime("dd/mm/yyyy", plat::Date()); }
std::string Dia(TDateTime d) { return plat::FormatDateTime("dd/mm/yyyy", d); }

// What a settled slip may pay is the title's to say, the title the settlement would settle with it,
// as stored: ten times its value, or its value with the fine and interest the receivables settings
// charge up to the payment date, as the settlement screen reckons them. The slip's own figures say
// nothing of it: a slip that states a thousand times its value and pays it is no less absurd.
class TLimitePagamento {
public:
    explicit TLimitePagamento(TProcessaRetorno& p)
        : p_(p), juros_(CarregaParametrosJuros(p.Conexao())), feriados_(p.Conexao()) {}

    // Raises "Boleto <our-number>, campo <campo>: ..." when the slip of the current record pays
    // more than its title explains; the record is left as it was. A slip that settles no title
    // (none found, our-number on two) or pays nothing (a manual write-off) passes.
    void Confere(const std::string& campo) {
        TProcessaRetorno::TRegistroRetorno& r = p_.Registro;
        if (r.ValorPago <= 0) return;
        const TProcessaRetorno::TRegistroRetorno antes = r;
        const bool achou = !p_.FNossoNumeroDuplicado(r.NossoNumero) && p_.FLocalizaTitulo();
        const TTitulo titulo = p_.QDocurec;
        r = antes;
        if (!achou) return;
        // No interest is due past the work date, whatever date the bank states.
        const TDateTime trabalho = DataRetorno(DataTrabalhoRetorno());
        TDateTime pagamento = DataRetorno(r.DataOcorrencia);
        if (pagamento.value == 0 || (trabalho.value != 0 && pagamento.value > trabalho.value)) pagamento = trabalho;
        const std::string motivo = MotivoPagoAcimaDoTitulo(r.ValorPago, titulo.CodDocto, titulo.ValorDocto,
                                                           JurosMulta(titulo, pagamento), Dia(pagamento));
        if (!motivo.empty())
            throw plat::Exception("Boleto " + TextoDoBanco(plat::Trim(r.NossoNumero)) + ", campo " + campo + ": " +
                                  motivo + ", encontrado " + plat::FormatFloat("0.00", r.ValorPago) + ".");
    }

private:
    // The fine and interest of the title's open balance at the payment date. The interest routine
    // reads the program-wide settings; the settlement screen's are given back as they were.
    double JurosMulta(const TTitulo& t, TDateTime pagamento) {
        const TDateTime vencimento = DataRetorno(t.Dt_Vencimento);
        if (vencimento.value == 0) return 0;
        struct TGuarda {
            TParametrosJuros parametros = RegParamJuros;
            TResultadoJuros ultimo = UltimoCalculoJuros;
            ~TGuarda() {
                RegParamJuros = parametros;
                UltimoCalculoJuros = ultimo;
            }
        } guarda;
        RegParamJuros = juros_;
        TResultadoJuros j;
        CalculaJuros(t.Situacao, t.CodEmpresa, t.TipoDocto, t.CodCliente, t.CodDocto, j, p_.Conexao(),
                     ArredondaValor(2, t.ValorDocto - t.ValorDesc - t.ValorPago - t.ValorDevol), pagamento, vencimento,
                     &feriados_);
        return j.Juros + j.Multa;
    }

    TProcessaRetorno& p_;
    TParametrosJuros juros_;
    TFeriados feriados_;
};

// Runs the steps that post the current slip. The cash book refuses an entry dated on or before the
// branch's opening balance in its own words: the clerk is told which slip, and the field its date
// came from (or the work date, when the settings date movements with it).
void PostaBoleto(const TProcessaRetorno& p, const std::string& campoData, const std::function<void()>& passos) {
    const TProcessaRetorno::TRegistroRetorno& r = p.Registro;
    const bool doBoleto = p.ParaRec.UsarDtMov != "S" && DataRetorno(r.DataOcorrencia).value != 0;
    const std::string origem = "Boleto " + TextoDoBanco(plat::Trim(r.NossoNumero)) + ", " +
                               (doBoleto ? "campo " + campoData : std::string("data de trabalho")) + " (" +
                               r.DataMovimento + "): ";
    try {
        passos();
    } catch (const EDataAntesDoSaldo& e) {
        throw plat::Exception(origem + e.what());
    }
}

// The bank's answer states a slip's payment twice: the first is settled, the second is told in the
// run's report among the documents not processed, with why.
void PagamentoRepetido(TProcessaRetorno& p) {
    const TProcessaRetorno::TRegistroRetorno& r = p.Registro;
    p.PGravaOcorrencia(CodEmpresaLogada, r.SeuNumero, "3",
                       "Pagamento repetido do boleto " + plat::Trim(r.NossoNumero) +
                           " nesta consulta: só o primeiro foi processado.",
                       r.ValorAcrescimos, r.ValorDesconto, r.ValorLiquido, r.ValorPago, r.DataOcorrencia,
                       r.DataVencimento, r.CodCliente, r.NossoNumero);
}

} // namespace

void TProcessaRetorno::Chama(const char* nome, const std::function<void()>& rotina) {
    if (AoClassificar) AoClassificar(nome);
    rotina();
}

// ---- Shared steps ------------------------------------------------------------------------------

bool TProcessaRetorno::PreparaBoleto() {
    PLimpaRegistro();
    TRegistroRetorno& r = Registro;
    r.BancoArquivo = CodBanco;
    if (NomeBancoAPI.empty())
        if (const TBanco* b = LocalizaBanco(plat::Trim(CodBanco))) NomeBancoAPI = b->NomeBanco;
    r.NomeBancoArquivo = NomeBancoAPI;
    r.AgenciaArquivo = AgenciaAPI;
    r.ContaArquivo = ParamRem.NoConvenio;
    r.DataArquivo = Hoje();
    return FLocalizaContaCobranca();
}

void TProcessaRetorno::CompletaBoleto() {
    TRegistroRetorno& r = Registro;
    r.ValorAcrescimos = r.ValorPago - r.ValorTitulo > 0.001 ? ArredondaValor(2, r.ValorPago - r.ValorTitulo) : 0;
    r.ValorTarifa = 0;
    r.ValorAbatimento = 0;
    r.ValorIOF = 0;
    const std::string trabalho = DataTrabalhoRetorno();
    if (ParaRec.USARDTCREDLIQ == 1)
        r.DataCredito = DataRetorno(r.DataOcorrencia).value != 0 ? r.DataOcorrencia : trabalho;
    r.DataMovimento = ParaRec.UsarDtMov == "S" ? trabalho : r.DataOcorrencia;
    if (DataRetorno(r.DataMovimento).value == 0) r.DataMovimento = trabalho;
    r.LiquidadoEmCartorio = false;
}

// ---- The cooperative bank ----------------------------------------------------------------------

std::string TProcessaRetorno::PAjustaEnvelopeCredisis(const std::string& envelope) {
    const size_t body = envelope.find("Body");
    const size_t boleto = envelope.find("<boleto>");
    const size_t fimBoleto = envelope.find("</boleto>");
    const size_t fimBody = envelope.find("</SOAP-ENV:Body>");
    if (body == std::string::npos || boleto == std::string::npos || fimBoleto == std::string::npos ||
        fimBody == std::string::npos)
        return envelope;
    const size_t fim = fimBoleto + std::string("</boleto>").size();
    return envelope.substr(0, body + 5) + "<buscarBoletos>" + envelope.substr(boleto, fim - boleto) + "</buscarBoletos>" +
           envelope.substr(fimBody);
}

bool TProcessaRetorno::FBuscaBoletosCredisis(std::string& resposta) {
    try {
        auto param = TParamremDao(con_).buscar(CodEmpresaLogada, plat::Trim(CodBanco), plat::Trim(AgenciaAPI),
                                               plat::Trim(ContaAPI));
        if (!param) return false;
        const Chave chave{param->CLIENT_SECRET, param->NOCONVENIO};
        BoletosRequest pedido;
        pedido.periodo = {DataRetorno(DataIniAPI), DataRetorno(DataFimAPI), TipoPeriodo::operacao};
        pedido.operacoes = {TipoOperacao::INCLUSAO, TipoOperacao::BAIXA, TipoOperacao::CANCELAMENTO};
        std::string endereco;
        if (auto pararec = TPararecDao(con_).buscar()) endereco = plat::Trim(pararec->UrlWsBoletoCredisis);
        // The client posts the body PAjustaEnvelopeCredisis would make of it: one buscarBoletos
        // around one boleto.
        resposta = GetCredisisWebService(true, endereco, CaFileServicos)->buscarBoletos(chave, pedido).boleto;
        return true;
    } catch (const std::exception& e) {
        // The transport's cause may carry the service's own fault text: it is quoted cut.
        throw plat::Exception(std::string("Erro ao consultar boletos.\rMotivo: ") + TextoDoBanco(e.what()));
    }
}

bool TProcessaRetorno::FConsultaBoletosCredisis() {
    try {
        std::string resposta;
        if (!FBuscaBoletosCredisis(resposta)) return true;
        // The whole answer is read before anything is posted: what cannot be read refuses it.
        const TRespostaCredisis lida = LeBoletosCredisis(resposta);
        if (Tela.IniciaBarra) Tela.IniciaBarra(static_cast<int>(lida.filhos));
        if (lida.raiz == "ERROS") {
            plat::ShowMessage(plat::MsgKind::Warning, lida.erro);
            return false;
        }
        if (lida.raiz != "TITULOS") return true;
        ConfereDatasCredisis(lida, DataRetorno(DataIniAPI), DataRetorno(DataFimAPI), DataRetorno(DataTrabalhoRetorno()));
        TRegistroRetorno& r = Registro;
        // The record of a slip, as each step reads it.
        auto preenche = [&](const TTituloCredisis& t) {
            if (!PreparaBoleto()) return false;
            DtCreditoLiq.clear();
            r.NossoNumero = t.nossonumero;
            r.SeuNumero = t.documento;
            PDefineTitulo(r.SeuNumero, "", "");
            r.ValorTitulo = t.valor;
            r.DataVencimento = Dia(t.dataVencimento);
            r.InscricaoSacado = t.cpfCnpj;
            r.ValorDesconto = ArredondaValor(2, t.desconto[0] + t.desconto[1] + t.desconto[2]);
            if (!t.operacoes.empty()) {
                r.DataOcorrencia.clear();
                TDateTime tomada;
                for (const TTituloCredisis::Operacao& o : t.operacoes) {
                    // A later date takes over; an equal one keeps the operation taken first.
                    if (!r.DataOcorrencia.empty() && o.dataHora.value <= tomada.value) continue;
                    tomada = o.dataHora;
                    r.DataOcorrencia = Dia(o.dataHora);
                    r.CodOcorrencia = o.operacao;
                    r.Motivos = r.CodOcorrencia;
                    if (OperacaoPaga(r.CodOcorrencia)) r.ValorPago = r.ValorLiquido = o.valor;
                }
            }
            CompletaBoleto();
            return true;
        };
        // An operation is named whole: a piece of a name ("A") would run both steps.
        const auto liquida = [&] {
            return OperacaoEntre(r.CodOcorrencia, {"BAIXA", "BAIXA_MANUAL", "ANTECIPACAO"});
        };
        // Every slip the answer settles is bounded by its title before the first is posted.
        TLimitePagamento limite(*this);
        for (const TTituloCredisis& t : lida.titulos) {
            if (!preenche(t)) return false;
            if (liquida()) limite.Confere("operacoes/valor");
        }
        std::set<std::string> pagos;  // the our-numbers this answer settled
        for (const TTituloCredisis& t : lida.titulos) {
            Progresso();
            if (!preenche(t)) return false;
            PostaBoleto(*this, "operacoes/dataHora", [&] {
                if (OperacaoEntre(r.CodOcorrencia, {"CANCELAMENTO"}))
                    Chama("PRegistraBaixaBanco", [&] { PRegistraBaixaBanco(); });
                if (liquida() && !pagos.insert(plat::Trim(r.NossoNumero)).second) {
                    PagamentoRepetido(*this);
                } else if (liquida()) {
                    // What an earlier slip settled may have changed which title this one finds.
                    limite.Confere("operacoes/valor");
                    Chama("PLiquidaTitulo", [&] { PLiquidaTitulo(); });
                }
            });
        }
        PGravaMoviBanPendente();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao consultar boleto(s)\rMotivo: ") + e.what());
    }
}

// ---- The other banks' web services -------------------------------------------------------------

bool TProcessaRetorno::FConsultaBoletosWS() {
    std::unique_ptr<TColRetACBrParseJix> lista;
    try {
        TACBrBoletoController& controlador = TACBrBoletoController::get();
        if (!controlador.configurar(CodEmpresaLogada, plat::Trim(CodBanco), plat::Trim(AgenciaAPI), plat::Trim(ContaAPI),
                                    "", "", 1))
            return false;
        TDateTime inicio = DataRetorno(DataIniAPI), fim = DataRetorno(DataFimAPI);
        if (inicio.value == 0) inicio = TDateTime{plat::Now().value - 1};
        if (fim.value == 0) fim = plat::Now();
        lista = controlador.consultarBoletos(inicio, fim);
        if (!lista) return false;
        if (Tela.IniciaBarra) Tela.IniciaBarra(lista->Count());
        TRegistroRetorno& r = Registro;
        // The record of a slip, as each step reads it.
        auto preenche = [&](const TRetornoACBrParseJix& b) {
            if (!PreparaBoleto()) return false;
            DtCreditoLiq.clear();
            r.NossoNumero = b.NossoNumero;
            r.DataVencimento = plat::FormatDateTime("dd/mm/yyyy", b.DataVencimento);
            r.ValorTitulo = b.ValorDocumento;
            r.CodOcorrencia = r.Motivos = b.EstadoTitulo;
            r.DataOcorrencia = plat::FormatDateTime("dd/mm/yyyy", b.DataMovimento);
            r.ValorLiquido = static_cast<double>(b.ValorAtual);
            r.ValorPago = b.ValorPago;
            r.ValorDesconto = 0;
            CompletaBoleto();
            return true;
        };
        // Every slip the answer settles is bounded by its title before the first is posted; the
        // movement date of a slip that runs a step lies no later than the work date (the period
        // asked is the controller's to hold).
        TLimitePagamento limite(*this);
        const TDateTime trabalho = DataRetorno(DataTrabalhoRetorno());
        for (int i = 0; i < lista->Count(); ++i) {
            const TRetornoACBrParseJix& b = *lista->Items(i);
            if (!preenche(b)) return false;
            const std::string estado = plat::UpperCase(r.CodOcorrencia);
            const bool passo = EstadoContem(estado, "BAIXADO") || EstadoLiquidado(estado) ||
                               EstadoContem(estado, "PROTESTADO");
            const std::string data = passo ? MotivoDataDoBoleto(b.DataMovimento, {}, {}, trabalho) : std::string();
            if (!data.empty())
                throw plat::Exception("Boleto " + TextoDoBanco(plat::Trim(b.NossoNumero)) + ", campo dataMovimento: " +
                                      data + ", encontrado \"" + plat::FormatDateTime("dd.mm.yyyy", b.DataMovimento) +
                                      "\".");
            if (EstadoLiquidado(r.CodOcorrencia)) limite.Confere("valorPago");
        }
        std::set<std::string> pagos;  // the our-numbers this answer settled
        for (int i = 0; i < lista->Count(); ++i) {
            Progresso();
            if (!preenche(*lista->Items(i))) return false;
            const std::string estado = plat::UpperCase(r.CodOcorrencia);
            PostaBoleto(*this, "dataMovimento", [&] {
                // Each step runs for a state containing its word; a piece of a word ("ADO") runs none.
                if (EstadoContem(estado, "BAIXADO")) Chama("PRegistraBaixaBanco", [&] { PRegistraBaixaBanco(); });
                if (EstadoLiquidado(estado) && !pagos.insert(plat::Trim(r.NossoNumero)).second) {
                    PagamentoRepetido(*this);
                } else if (EstadoLiquidado(estado)) {
                    // What an earlier slip settled may have changed which title this one finds.
                    limite.Confere("valorPago");
                    Chama("PLiquidaTitulo", [&] { PLiquidaTitulo(); });
                }
                if (EstadoContem(estado, "PROTESTADO")) Chama("PRegistraCartorio", [&] { PRegistraCartorio(); });
            });
        }
        PGravaMoviBanPendente();
        return true;
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro ao consultar boletos.\rMotivo: ") + e.what());
        return false;
    }
}

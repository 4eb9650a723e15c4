// The online slip queries of the return run (tab tsAPI): the steps every returned slip goes
// through, the cooperative bank's SOAP query (bank "0097") and the other banks' web-service query
// through the slip controller. Each slip is posted like a line of a return file, inside the run's
// one transaction.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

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
#include "platform/xml/leitura.h"

namespace {

std::string Hoje() { return plat::FormatDateTime("dd/mm/yyyy", plat::Date()); }
std::string Dia(TDateTime d) { return plat::FormatDateTime("dd/mm/yyyy", d); }

// The title the current record's slip settles, found as the settlement would find it, the record
// left as it was; none when no title is found or its our-number is on two.
std::optional<TTitulo> TituloDoBoleto(TProcessaRetorno& p) {
    const TProcessaRetorno::TRegistroRetorno antes = p.Registro;
    const bool achou = !p.FNossoNumeroDuplicado(p.Registro.NossoNumero) && p.FLocalizaTitulo();
    std::optional<TTitulo> titulo;
    if (achou) titulo = p.QDocurec;
    p.Registro = antes;
    return titulo;
}

// What a settled slip may pay is the title's to say, the title the settlement would settle with it,
// as stored: ten times its value, or its value with the fine and interest the receivables settings
// charge up to the payment date, as the settlement screen reckons them. The slip's own figures say
// nothing of it: a slip that states a thousand times its value and pays it is no less absurd.
class TLimitePagamento {
public:
    explicit TLimitePagamento(TProcessaRetorno& p)
        : p_(p), juros_(CarregaParametrosJuros(p.Conexao())), feriados_(p.Conexao()) {}

    // Raises "Boleto <our-number>, campo <campo>: ..." (NomeDoBoleto) when the slip of the current record pays
    // more than its title explains; the record is left as it was. A slip that settles no title
    // (none found, our-number on two) or pays nothing (a manual write-off) passes.
    void Confere(const std::string& campo) {
        if (p_.Registro.ValorPago > 0) Confere(campo, TituloDoBoleto(p_));
    }
    // The same, against the title already found for the record.
    void Confere(const std::string& campo, const std::optional<TTitulo>& achado) {
        const TProcessaRetorno::TRegistroRetorno& r = p_.Registro;
        if (r.ValorPago <= 0 || !achado) return;
        const TTitulo& titulo = *achado;
        // No interest is due past the work date, whatever date the bank states.
        const TDateTime trabalho = DataRetorno(DataTrabalhoRetorno());
        TDateTime pagamento = DataRetorno(r.DataOcorrencia);
        if (pagamento.value == 0 || (trabalho.value != 0 && pagamento.value > trabalho.value)) pagamento = trabalho;
        const std::string motivo = MotivoPagoAcimaDoTitulo(r.ValorPago, titulo.CodDocto, titulo.ValorDocto,
                                                           JurosMulta(titulo, pagamento), Dia(pagamento));
        if (!motivo.empty())
            throw plat::Exception(NomeDoBoleto(r.NossoNumero, r.SeuNumero, true) + ", campo " + campo + ": " +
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
    const std::string origem = NomeDoBoleto(r.NossoNumero, r.SeuNumero, true) + ", " +
                               (doBoleto ? "campo " + campoData : std::string("data de trabalho")) + " (" +
                               r.DataMovimento + "): ";
    try {
        passos();
    } catch (const EDataAntesDoSaldo& e) {
        throw plat::Exception(origem + e.what());
    }
}

// The payments of an answer's slips: each bounded by the title it settles, as stored, before the
// first is posted, and settled once. A payment repeats another only when both settle the same
// title: two slips the bank left without an our-number are two titles found by their documents.
class TPagamentosDaConsulta {
public:
    explicit TPagamentosDaConsulta(TProcessaRetorno& p) : p_(p), limite_(p) {}

    // Before anything is posted, for every slip of the answer in order: the title a settling slip
    // finds, its payment bounded by it.
    void Confere(bool liquida, const std::string& campo) {
        std::optional<TTitulo> titulo;
        if (liquida) {
            titulo = TituloDoBoleto(p_);
            limite_.Confere(campo, titulo);
        }
        titulos_.push_back(std::move(titulo));
    }

    // Posting the slip `i`: settles its title, or tells in the run's report among the documents not
    // processed that an earlier slip of the answer paid the same title.
    void Liquida(std::size_t i, const std::string& campo) {
        const std::optional<TTitulo>& titulo = titulos_.at(i);
        if (titulo && !pagos_.insert(Chave(*titulo)).second) {
            const TProcessaRetorno::TRegistroRetorno& r = p_.Registro;
            p_.PGravaOcorrencia(CodEmpresaLogada, titulo->CodDocto, "3",
                                "Pagamento repetido do " + NomeDoBoleto(r.NossoNumero, titulo->CodDocto) +
                                    " nesta consulta: só o primeiro foi processado.",
                                r.ValorAcrescimos, r.ValorDesconto, r.ValorLiquido, r.ValorPago, r.DataOcorrencia,
                                r.DataVencimento, titulo->CodCliente, r.NossoNumero);
            return;
        }
        // What an earlier slip settled may have changed which title this one finds.
        limite_.Confere(campo);
        p_.Chama("PLiquidaTitulo", [&] { p_.PLiquidaTitulo(); });
    }

private:
    static std::string Chave(const TTitulo& t) {
        return t.CodEmpresa + '\x1f' + t.CodCliente + '\x1f' + t.TipoDocto + '\x1f' + t.CodDocto;
    }

    TProcessaRetorno& p_;
    TLimitePagamento limite_;
    std::vector<std::optional<TTitulo>> titulos_;  // per slip of the answer, the title it settles
    std::set<std::string> pagos_;                  // the titles settled so far
};

// The operations of a cooperative slip that the run does not act on (an advance a later write-off
// replaced, a payment a later change hides) are told in the run's report among the documents not
// processed: the row names the slip, the operation's date and what it paid; its reason, the
// operation that decides the slip's occurrence. So is an operation the service does not have
// ("LIQUIDACAO"), with what it states: whatever the bank meant by it, the run did nothing with it.
void OperacoesNaoProcessadas(TProcessaRetorno& p, const TTituloCredisis& t) {
    const TDecisaoCredisis d = DecideOperacoes(t);
    if (d.ocorrencia < 0) return;
    const TTituloCredisis::Operacao& decide = t.operacoes[static_cast<std::size_t>(d.ocorrencia)];
    const TProcessaRetorno::TRegistroRetorno& r = p.Registro;
    for (std::size_t i = 0; i < t.operacoes.size(); ++i) {
        const TTituloCredisis::Operacao& o = t.operacoes[i];
        const bool conhecida = OperacaoConhecida(o.operacao);
        if (conhecida && (!OperacaoDePasso(o.operacao) || OperacaoAtuada(t, d, i))) continue;
        const double pago = (!conhecida || OperacaoPaga(o.operacao)) ? o.valor : 0;
        const std::string nome = plat::Trim(o.operacao).empty() ? std::string("(sem nome)") : TextoDoBanco(o.operacao);
        const std::string motivo = conhecida ? "a ocorrência é " + TextoDoBanco(decide.operacao) + " de " +
                                                   Dia(decide.dataHora) + "."
                                             : std::string("o serviço de boletos não tem essa operação.");
        p.PGravaOcorrencia(CodEmpresaLogada, t.documento, "3",
                           "Operação " + nome + " de " + Dia(o.dataHora) + " não processada: " + motivo, 0, 0, pago,
                           pago, Dia(o.dataHora), r.DataVencimento, r.CodCliente, t.nossonumero);
    }
}

} // namespace

void TProcessaRetorno::Chama(const char* nome, const std::function<void()>& rotina) {
    if (AoClassificar) AoClassificar(nome);
    rotina();
}

// ---- Shared steps ------------------------------------------------------------------------------

bool TProcessaRetorno::PreparaBoleto() {
    // Each slip starts from an empty record, as the first slip of a new screen: a slip has no
    // header of its own, so nothing of the slip before it (its title above all) is this slip's.
    Registro = TRegistroRetorno{};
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
    // Read by the documents' reader, whatever prefixes the envelope carries: the Body ends up holding
    // one buscarBoletos (no prefix) around the one boleto. A text that is no envelope, or holds no
    // boleto, goes as it is.
    std::shared_ptr<plat::TXMLDocument> doc;
    try {
        doc = plat::LoadXMLBytes(envelope);
    } catch (const plat::EXMLDocError&) {
        return envelope;
    }
    plat::TXMLNode* raiz = doc->DocumentElement();
    plat::TXMLNode* corpo = raiz && raiz->LocalName() == "Envelope" ? plat::xml::Filho(raiz, "Body") : nullptr;
    const std::vector<plat::TXMLNode*> boletos = plat::xml::Elementos(corpo, "boleto");
    if (!corpo || boletos.empty()) return envelope;
    const std::vector<plat::TXMLNode*> filhos = plat::xml::Filhos(corpo);
    if (filhos.size() == 1 && filhos[0]->LocalName() == "buscarBoletos" && filhos[0]->NamespaceURI().empty() &&
        filhos[0]->Prefix().empty() && plat::xml::Filhos(filhos[0]).size() == 1 && plat::xml::Filhos(filhos[0])[0] == boletos[0])
        return envelope;
    const std::string boleto = plat::xml::ElementoComoDocumento(boletos[0]);
    // The Body's content is replaced by a mark, then the mark by the operation written out.
    const std::string marca = "buscarBoletos-marca-do-corpo";
    corpo->ClearChildNodes();
    corpo->SetText(marca);
    return plat::ReplaceAll(plat::xml::DocumentoComoTexto(*doc), marca, "<buscarBoletos>" + boleto + "</buscarBoletos>");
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
            const TDecisaoCredisis d = DecideOperacoes(t);
            if (d.ocorrencia >= 0) {
                const TTituloCredisis::Operacao& o = t.operacoes[static_cast<std::size_t>(d.ocorrencia)];
                r.DataOcorrencia = Dia(o.dataHora);
                r.CodOcorrencia = r.Motivos = o.operacao;
            }
            if (d.pagamento >= 0) r.ValorPago = r.ValorLiquido = t.operacoes[static_cast<std::size_t>(d.pagamento)].valor;
            CompletaBoleto();
            return true;
        };
        // An operation is named whole: a piece of a name ("A") would run both steps.
        const auto liquida = [&] { return OperacaoLiquida(r.CodOcorrencia); };
        TPagamentosDaConsulta pagamentos(*this);
        for (const TTituloCredisis& t : lida.titulos) {
            if (!preenche(t)) return false;
            pagamentos.Confere(liquida(), "operacoes/valor");
        }
        for (std::size_t i = 0; i < lida.titulos.size(); ++i) {
            const TTituloCredisis& t = lida.titulos[i];
            Progresso();
            if (!preenche(t)) return false;
            {
                // Every slip ends in one section of the report, one no step handles among the titles
                // not processed; the operations it did not act on are told after it, beside it.
                const TLinhaRelatorio linha(*this, OperacaoEntre(r.CodOcorrencia, {"CANCELAMENTO"}) || liquida());
                PostaBoleto(*this, "operacoes/dataHora", [&] {
                    if (OperacaoEntre(r.CodOcorrencia, {"CANCELAMENTO"}))
                        Chama("PRegistraBaixaBanco", [&] { PRegistraBaixaBanco(); });
                    if (liquida()) pagamentos.Liquida(i, "operacoes/valor");
                });
            }
            OperacoesNaoProcessadas(*this, t);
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
        // movement date a slip that runs a step states lies inside the period asked and no later
        // than the work date, a write-off's as a payment's (a slip without one is dated with the
        // work date).
        TPagamentosDaConsulta pagamentos(*this);
        const TDateTime trabalho = DataRetorno(DataTrabalhoRetorno());
        for (int i = 0; i < lista->Count(); ++i) {
            const TRetornoACBrParseJix& b = *lista->Items(i);
            if (!preenche(b)) return false;
            const std::string estado = plat::UpperCase(r.CodOcorrencia);
            const bool passo = EstadoContem(estado, "BAIXADO") || EstadoLiquidado(estado) ||
                               EstadoContem(estado, "PROTESTADO");
            const std::string data = passo && b.DataMovimento.value != 0
                                         ? MotivoDataDoBoleto(b.DataMovimento, inicio, fim, trabalho)
                                         : std::string();
            if (!data.empty())
                throw plat::Exception("Boleto " + TextoDoBanco(plat::Trim(b.NossoNumero)) + ", campo dataMovimento: " +
                                      data + ", encontrado \"" + plat::FormatDateTime("dd.mm.yyyy", b.DataMovimento) +
                                      "\".");
            pagamentos.Confere(EstadoLiquidado(estado), "valorPago");
        }
        for (int i = 0; i < lista->Count(); ++i) {
            Progresso();
            if (!preenche(*lista->Items(i))) return false;
            const std::string estado = plat::UpperCase(r.CodOcorrencia);
            // Every slip ends in one section of the report, one no step handles among the titles not
            // processed.
            const TLinhaRelatorio linha(*this, EstadoContem(estado, "BAIXADO") || EstadoLiquidado(estado) ||
                                                   EstadoContem(estado, "PROTESTADO"));
            PostaBoleto(*this, "dataMovimento", [&] {
                // Each step runs for a state containing its word; a piece of a word ("ADO") runs none.
                if (EstadoContem(estado, "BAIXADO")) Chama("PRegistraBaixaBanco", [&] { PRegistraBaixaBanco(); });
                if (EstadoLiquidado(estado)) pagamentos.Liquida(static_cast<std::size_t>(i), "valorPago");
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

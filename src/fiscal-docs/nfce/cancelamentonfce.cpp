// Cancellation of an authorised NFC-e: unless the authority already reports it cancelled, the
// event 110111 is built, checked, signed ("assina infEvento"), validated, sent ("cartacorrecao")
// and its answer stored with the procEventoNFe in COMPLNFCE. A note the authority already holds
// cancelled (a first cancellation whose answer was lost) is recorded from the query's answer; one
// whose cancellation is recorded here already is left as it is.
#include <exception>

#include "core/conexao.h"
#include "bindings/nfe/vinculo.h"
#include "core/funcoes.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/retornoevento.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/retornoa3.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "platform/xml/leitura.h"
#include "platform/xml/xml.h"
#include "fiscal-docs/nfce/auxiliarnfce.h"

using plat::db::Query;

using namespace nfceaux;

using N = TClassGerarXmlNFCe;

namespace {



std::string EscapaComAspas(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    }
    return r;
}

std::string ElementoEscapado(const char* tag, const std::string& v) { return std::string("<") + tag + ">" + EscapaComAspas(v) + "</" + tag + ">"; }

bool SoAlgarismos(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// What one cancellation carries from step to step.
struct Cancelamento {
    std::string codEmpresa, numero, serie, chave, protocolo, justificativa, codigoUF, uf;
    std::string ambiente, versaoLayout, versaoEvento, pasta;
    std::string arquivoPedido, arquivoAssinado, arquivoRetorno;
    TDateTime dataHora{};
    bool a3 = false;
};

// The console output saved as the answer's capture file, read as an A3 answer; a message raises.
void FTrataRetornoA3(plat::db::Connection& cn, const std::string& codEmpresa, const std::string& arquivoRetorno,
                     const std::string& saida) {
    plat::WriteFileBytes(arquivoRetorno + ".txt", saida);
    std::string mensagem;
    TTrataRetornoCertificadoA3(cn, codEmpresa, arquivoRetorno).RetornaMensagemErro(mensagem);
    if (!mensagem.empty()) throw plat::Exception(mensagem);
}

// One signer run (one hour at most); answers the command line and the console output, the form
// of every capture file (its first line is never searched for the signer's error).
std::string Executa(const std::vector<std::string>& argumentos) {
    plat::ProcessOptions o;
    o.captureOutput = true;
    o.captureError = true;
    o.stdinFromNull = true;
    std::shared_ptr<plat::Process> p = plat::StartProcess(assinador::Programa(assinador::kProgramaNFCe), argumentos, o);
    if (p->WaitFor(assinador::kTimeoutMs) != plat::WaitResult::Exited) p->Terminate();
    return N::LinhaComando(assinador::Programa(assinador::kProgramaNFCe), argumentos) + "\r\n" + p->Output() +
           p->ErrorOutput();
}

std::string XmlLeiauteTEvento(plat::db::Connection& cn, Cancelamento& c, const std::string& cnpj,
                              const std::string& idEvento) {
    std::string erro;
    if ((erro = N::ValidaOrgao(c.codigoUF)).empty() && (erro = N::ValidaAmbiente(c.ambiente)).empty() &&
        (erro = N::ValidaChaveAcesso(c.chave)).empty() && (erro = N::ValidaSequencial("1")).empty() &&
        (erro = N::ValidaJustificativa(c.justificativa)).empty())
        erro = N::VerificaAssinador();
    if (!erro.empty()) return erro;
    TLog& log = RetornaLog();
    try {
        log.Info("Gerar XmlLeiauteTEvento cancelamento Nota:" + c.numero);
        if (plat::Trim(c.versaoLayout).empty() || plat::Trim(c.ambiente).empty())
            throw plat::Exception("Deverá ser informado os parâmetros de versão e tipo de ambiente da NF-e.");
        std::string lote;
        N::FBuscarNumeroLote(cn, lote);
        const std::string texto =
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento xmlns=\"") + kNamespaceNFe +
            "\" versao=\"1.00\">" + ElementoEscapado("idLote", plat::Trim(lote)) + "<evento versao=\"1.00\"><infEvento Id=\"" +
            EscapaComAspas(idEvento) + "\">" + ElementoEscapado("cOrgao", c.codigoUF) + ElementoEscapado("tpAmb", c.ambiente) + ElementoEscapado("CNPJ", cnpj) +
            ElementoEscapado("chNFe", c.chave) + ElementoEscapado("dhEvento", N::FormataDataHoraUTC(c.uf, cn, c.dataHora)) +
            ElementoEscapado("tpEvento", "110111") + ElementoEscapado("nSeqEvento", "1") + ElementoEscapado("verEvento", "1.00") +
            "<detEvento versao=\"1.00\">" + ElementoEscapado("descEvento", "Cancelamento") + ElementoEscapado("nProt", c.protocolo) +
            ElementoEscapado("xJust", c.justificativa.substr(0, 255)) + "</detEvento></infEvento></evento></envEvento>";
        log.Info("Salvando xml:" + c.arquivoAssinado);
        plat::WriteFileBytes(c.arquivoAssinado, plat::Cp1252ToUtf8(texto));
        log.Info("Xml salvo:" + c.arquivoAssinado);
        N::RemoverNamespaceVazio(c.arquivoAssinado);
        log.Info("Fim XmlLeiauteTEvento Nota:" + c.numero);
    } catch (const std::exception& e) {
        return std::string("Erro ao gerar xml. Motivo: ") + e.what();
    }
    return "";
}

std::string AssinarXML(plat::db::Connection& cn, Cancelamento& c) {
    if (!plat::FileExists(c.arquivoAssinado))
        return "Arquivo Xml não encontrado encontrado para ser assinado: " + c.arquivoAssinado;
    TLog& log = RetornaLog();
    std::string erro;
    log.Info("Entrando AssinarXML :" + c.arquivoAssinado);
    try {
        log.Info("Entrando Sto_RedirectedExecute :" + c.arquivoAssinado);
        const std::string saida = Executa({assinador::kAssina, "infEvento", c.arquivoAssinado, c.arquivoAssinado});
        log.Info("Saindo Sto_RedirectedExecute :" + c.arquivoAssinado);
        FTrataRetornoA3(cn, c.codEmpresa, c.arquivoRetorno, saida);
        const std::string linha = N::ErroAssinadorNFCe(c.arquivoRetorno);
        if (!linha.empty()) erro = TTraraMsgErroWS::TrataMensagem(3, linha);
    } catch (const std::exception& e) {
        erro = std::string("Erro AssinarXML :") + e.what();
    }
    log.Info("Saindo AssinarXML :" + erro);
    return erro;
}

std::string TransimitirXMLManifDest(plat::db::Connection& cn, Cancelamento& c, const std::string& ufws) {
    TLog& log = RetornaLog();
    std::string erro;
    log.Info("Entrando TransimitirXMLManifDest :" + c.arquivoAssinado);
    try {
        std::string url;
        N::FRetornaURLWebService(cn, ufws, url, c.versaoEvento, c.ambiente, "4");
        if (url.empty()) {
            erro = "A URL de cancelamento da NF-e não foi cadastrada.";
        } else {
            plat::DeleteFile(c.arquivoRetorno);
            N::PExecutarWs(assinador::Programa(assinador::kProgramaNFCe),
                           {"cartacorrecao", url, assinador::UfVersao(c.codigoUF, c.versaoEvento), c.arquivoAssinado,
                            c.arquivoRetorno},
                           c.arquivoRetorno, false, true);
            if (!N::FAguardaArqRetorno(c.arquivoRetorno, false)) {
                const std::string linha = N::ErroAssinadorNFCe(c.arquivoRetorno);
                erro = !linha.empty() ? linha : "Arquivo de retorno " + c.arquivoRetorno + " não encontrado no diretório.";
            } else {
                log.Info("Saindo   TransimitirXMLManifDest :" + c.arquivoRetorno);
            }
        }
    } catch (const std::exception& e) {
        erro = e.what();
        log.Info("Erro TransimitirXMLManifDest :" + erro);
    }
    return erro.empty() ? erro : TTraraMsgErroWS::TrataMensagem(3, erro);
}

std::string FCancelamentoEvento(plat::db::Connection& cn, Cancelamento& c, const TConfiguracaoNFCe& config,
                                const std::string& ufws) {
    Query q(cn);
    q.SetSQL("SELECT F.CGC, F.ESTADO FROM FILIAIS F WHERE F.CODEMPRESA = :E");
    q.ParamByName("E").AsString(c.codEmpresa);
    q.Open();
    const std::string cnpj = q.Eof() ? std::string() : q.FieldByName("CGC").AsString();
    q.Close();
    c.versaoLayout = config.VersaoLayout;
    std::string erro = XmlLeiauteTEvento(cn, c, cnpj, "ID110111" + c.chave + "01");
    if (erro.empty()) erro = AssinarXML(cn, c);
    if (erro.empty()) {
        std::string nome = c.arquivoAssinado.substr(c.arquivoAssinado.find_last_of('/') + 1);
        N::FValidarXML(cn, "PCN", erro, config.GerarLog, c.codEmpresa, "\\" + nome);
    }
    if (erro.empty()) erro = TransimitirXMLManifDest(cn, c, ufws);
    return erro;
}

// The back office is told of a recorded cancellation by the distribution thread; a thread that
// cannot start is logged and leaves the recorded cancellation as it is.
void IniciaDistribuicao(const std::string& codEmpresa) {
    try {
        TThreadTransmissaoNFeWSJix::getInstancia().Iniciar(codEmpresa, plat::FormatDateTime("dd/mm/yy", plat::Date()), 0);
    } catch (const std::exception& e) {
        RetornaLog().Erro("CancelarNFCe distribuição " + std::string(e.what()));
    }
}

// The four columns a registered cancellation sets (one statement: all or nothing).
void GravaColunasCancelamento(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& resposta,
                              const std::string* procEvento, const std::string& justificativa, bool sincroniza,
                              const std::string& serie, const std::string& numero) {
    Query w(conexao);
    w.SetSQL(std::string("UPDATE COMPLNFCE SET CANCELAMENTOXML = :R, MOTIVOCANC = :M") +
             (procEvento ? ", CANCELASSINADAXML = :P" : "") + (sincroniza ? ", SINCCANCELAMENTO = 1" : "") +
             " WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
    w.ParamByName("R").AsString(resposta);
    if (procEvento) w.ParamByName("P").AsString(*procEvento);
    w.ParamByName("M").AsString(justificativa);
    w.ParamByName("E").AsString(plat::Trim(codEmpresa));
    w.ParamByName("N").AsString(plat::Trim(numero));
    w.ParamByName("S").AsString(SerieBD(plat::Trim(serie)));
    w.ExecSQL();
}

// procEventoNFe as this system stores it: the event, then the authority's answer to it, each a
// well-formed element that declares the namespaces it uses (neither carries a declaration or its lot).
std::string MontaProcEventoNFe(const std::string& portal, const std::string& versao, const std::string& evento,
                               const std::string& ret) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe  xmlns=\"" + portal + "\" versao=\"" + versao +
           "\">\r\n" + plat::Trim(evento) + "\r\n" + plat::Trim(ret) + "\r\n</procEventoNFe >";
}

// The element of that local name in the document as a document of its own; the whole document when
// it has none.
std::string ParteOuTudo(plat::TXMLDocument& documento, const char* nome) {
    if (plat::TXMLNode* parte = plat::xml::Primeiro(documento.DocumentElement(), nome))
        return plat::xml::ElementoComoDocumento(parte);
    return plat::xml::DocumentoComoTexto(documento);
}

// A note whose cancellation event is recorded here is cancelled: doing it again would only report
// it to the back office a second time.
const char* const kJaCancelada =
    "A NFC-e já está cancelada: o cancelamento já foi registrado neste PDV e nada foi alterado.";

const char* const kEventoABuscar =
    "A NFC-e já está cancelada na SEFAZ, mas a consulta não trouxe o evento de cancelamento. O cancelamento foi "
    "registrado; repita o cancelamento mais tarde para buscar o evento e enviá-lo à retaguarda.";

// A note the authority already holds cancelled is recorded as the event's own answer would have
// recorded it: the registered event and its answer from the query, the justification that event
// carries (not the one typed for this attempt) and the flag that reports it to the back office; no
// second event is sent. Without the event in the answer, the query's answer marks the note cancelled
// and the caller is told the event is still to be fetched (nothing is reported to the back office
// without it).
std::string GravaCancelamentoConsultado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                        const std::string& arquivoConsulta, const std::string& justificativa,
                                        const std::string& serie, const std::string& numero,
                                        const std::string& chave) {
    // The query's answer is about this note, and its cancellation events give one outcome for it;
    // otherwise nothing is recorded and the clerk is told what differs.
    std::shared_ptr<plat::TXMLDocument> resposta;
    try {
        resposta = plat::LoadXMLDocument(arquivoConsulta);
    } catch (const plat::EXMLDocError&) {
        return "A resposta da consulta da SEFAZ não é um XML válido: nada foi gravado.";
    }
    nfeVinculo::Enviado enviado;
    enviado.chave = chave;
    const std::string chaveConsulta = nfeVinculo::ChaveDaConsulta(*resposta);
    if (chaveConsulta != chave)
        return "A consulta da SEFAZ é sobre outra nota (chave " + chaveConsulta + "), não sobre a chave " + chave +
               ": nada foi gravado.";
    const nfeVinculo::Vinculo v = nfeVinculo::Evento(*resposta, enviado, "110111|110112");
    if (!v.vazio && !v.valido) return v.erro;
    try {
        nfeVinculo::CancelamentoConsultado achado;
        if (nfeVinculo::CancelamentoDaConsulta(*resposta, chave, achado)) {
            const std::string proc = MontaProcEventoNFe(N::RetornaCampoParaNFCe(conexao, codEmpresa, "PORTALFISCAL"),
                                                        "1.00", achado.evento, achado.retEvento);
            // The answer is kept with its event beside it: the event gives the key and type the
            // answer may leave out, so that every reader of the stored cancellation finds them.
            GravaColunasCancelamento(conexao, codEmpresa, achado.procEvento, &proc,
                                     achado.xJust.empty() ? justificativa : achado.xJust, true, serie, numero);
            return "";
        }
        GravaColunasCancelamento(conexao, codEmpresa, plat::xml::DocumentoComoTexto(*resposta), nullptr, justificativa,
                                 false, serie, numero);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar complnfe. Motivo: ") + e.what());
    }
    return kEventoABuscar;
}

} // namespace

std::string TClassGerarXmlNFCe::ValidaOrgao(const std::string& v) {
    return v.size() == 2 ? "" : "Código do órgão de recepção do Evento. Utilizar a Tabela do IBGE, utilizar 90 para "
                                "identificar o Ambiente Nacional :" + v;
}

std::string TClassGerarXmlNFCe::ValidaAmbiente(const std::string& v) {
    return v == "1" || v == "2" ? "" : "Identificação do Ambiente inválida: " + v;
}

std::string TClassGerarXmlNFCe::ValidaChaveAcesso(const std::string& v) {
    return v.size() == 44 ? "" : "Chave de acesso inválida: " + v;
}

std::string TClassGerarXmlNFCe::ValidaSequencial(const std::string& v) {
    return SoAlgarismos(v) && v.size() <= 2 && plat::StrToIntDef(v, 0) >= 1 ? "" : "Seqüencial do evento inválido: " + v;
}

std::string TClassGerarXmlNFCe::ValidaJustificativa(const std::string& v) {
    if (v.size() < 16 || v.size() > 255) return "Motivo deve ser maior que 15 e menor que 255.";
    // The authority's pattern for xJust takes printable characters only, from the blank to "ÿ",
    // and no blank at either end; it refuses the whole event otherwise (215), with an answer that
    // names nothing the clerk could mend.
    if (v.front() == ' ' || v.back() == ' ') return "O motivo não pode começar nem terminar com espaço.";
    for (const char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20) return "O motivo não pode ter quebra de linha, tabulação nem outro caractere de controle.";
        // Windows-1252's typographic signs (curly quotes, dashes, the euro) lie outside the pattern.
        if (c >= 0x80 && c <= 0x9F) return "O motivo não pode ter o caractere \"" + std::string(1, ch) + "\", que a SEFAZ não aceita.";
    }
    return "";
}

std::string TClassGerarXmlNFCe::VerificaAssinador() {
    return plat::FileExists(assinador::Programa(assinador::kProgramaNFCe))
               ? ""
               : std::string("Assinador Não encontrado: ") + assinador::kProgramaNFCe;
}

void TClassGerarXmlNFCe::FGravaCancelamento(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            const std::string& versao, const std::string& arquivoEvento,
                                            const std::string& arquivoRetorno, const std::string& justificativa,
                                            const std::string& serie, const std::string& numero) {
    try {
        const std::string portal = RetornaCampoParaNFCe(conexao, codEmpresa, "PORTALFISCAL");
        // 2: only this note's cancellation answer is kept among the answer's events
        const auto resposta = plat::LoadXMLDocument(arquivoRetorno);
        const auto evento = plat::LoadXMLDocument(arquivoEvento);
        nfeVinculo::SoCancelamentoDaChave(*resposta, nfeVinculo::ChaveDoEvento(*evento));
        // 3
        const std::string proc =
            MontaProcEventoNFe(portal, versao, ParteOuTudo(*evento, "evento"), ParteOuTudo(*resposta, "retEvento"));
        // 4
        GravaColunasCancelamento(conexao, codEmpresa, plat::xml::DocumentoComoTexto(*resposta), &proc, justificativa, true, serie, numero);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar complnfe. Motivo: ") + e.what());
    }
}

void TClassGerarXmlNFCe::CancelarNFCe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                                      const TConfiguracaoNFCe& config, const std::string& justificativa,
                                      const std::string& serie, const std::string& numero) {
    erro.clear();
    IniciaLog("NFCe", config.GerarLog ? "S" : "N");
    TLog& log = RetornaLog();
    try {
        Cancelamento c;
        c.codEmpresa = codEmpresa;
        c.numero = numero;
        c.serie = serie;
        c.justificativa = justificativa;
        // 1
        Query q(conexao);
        q.SetSQL("SELECT DIRETORIOXML, TIPOAMBIENTE, UFWS, VERSAOCANCXML, UTILIZACERTIFICADOA3 FROM PARANFCE WHERE "
                 "CODEMPRESA = :E");
        q.ParamByName("E").AsString(codEmpresa);
        q.Open();
        auto col = [&](const char* n) { return q.Eof() ? std::string() : q.FieldByName(n).AsString(); };
        c.pasta = col("DIRETORIOXML");
        c.ambiente = col("TIPOAMBIENTE");
        const std::string ufws = col("UFWS"), versaoCanc = col("VERSAOCANCXML");
        c.a3 = col("UTILIZACERTIFICADOA3") == "S";
        q.Close();
        RetornaEstadoFilial(conexao, codEmpresa, c.uf);
        c.codigoUF = std::to_string(RetornaCodigoUF(c.uf));
        c.versaoEvento = config.VersaoEvento;
        // 2-3: either check ends the cancellation before anything is signed or sent
        if (!SoAlgarismos(plat::Trim(numero))) {
            erro = "Erro ao selecionar a Nota Fiscal.\rA série da nota fiscal deverá ser \"U\".";
            return;
        }
        TDateTime dataProtocolo{};
        bool cancelada = false;
        {
            Query r(conexao);
            r.SetSQL("SELECT CHAVEACESSO, PROTOCOLO, DATAHORAPROTOCOLO, CANCELASSINADAXML FROM COMPLNFCE WHERE "
                     "CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
            r.ParamByName("E").AsString(codEmpresa);
            r.ParamByName("N").AsString(numero);
            r.ParamByName("S").AsString(SerieBD(serie));
            r.Open();
            if (!r.Eof()) {
                c.chave = r.FieldByName("CHAVEACESSO").AsString();
                c.protocolo = r.FieldByName("PROTOCOLO").AsString();
                dataProtocolo = r.FieldByName("DATAHORAPROTOCOLO").AsDateTime();
                cancelada = !plat::Trim(r.FieldByName("CANCELASSINADAXML").AsString()).empty();
            }
        }
        if (cancelada) {
            erro = kJaCancelada;
            return;
        }
        if (plat::Trim(c.chave).empty() || plat::Trim(c.protocolo).empty()) {
            erro = "Chave de acesso ou número do protocolo não encontrado. Chave de acesso: " + c.chave +
                   ", número do protocolo: " + c.protocolo + ".";
            return;
        }
        // A reason the event would refuse is told before the status query: each query spent on a
        // mistyped reason is one fewer for a retry whose answer was lost.
        if (!(erro = ValidaJustificativa(justificativa)).empty()) return;
        // 4
        const std::string carimbo = plat::FormatDateTime("ddmmyyhhnnss", plat::Now());
        c.arquivoPedido = assinador::NaPasta(c.pasta, "Canc" + carimbo + ".xml");
        c.arquivoAssinado = assinador::NaPasta(c.pasta, "CancAssinada" + carimbo + ".xml");
        c.arquivoRetorno = assinador::NaPasta(c.pasta, "RetCancela" + carimbo + ".xml");
        MontaCancNFe(versaoCanc, c.arquivoPedido, c.chave, c.ambiente, c.protocolo, justificativa);
        FTrataRetornoA3(conexao, codEmpresa, c.arquivoRetorno,
                        Executa({assinador::kAssina, "infCanc", c.arquivoPedido, c.arquivoAssinado}));
        // 5
        c.dataHora = plat::Now();
        if (c.dataHora < dataProtocolo) c.dataHora = plat::IncSecond(dataProtocolo, 1);
        // 6
        std::string status, protocolo, dataHora, mensagem, cStat;
        FConsultaNota(conexao, c.chave, status, config, codEmpresa, protocolo, dataHora, mensagem, cStat);
        log.Info("Cancelamento Status cStat:" + cStat);
        if (nfeVinculo::CancelamentoNaSituacao(plat::Trim(cStat))) {
            log.Info("Cancelamento Status 101 cStat:" + cStat);
            erro = GravaCancelamentoConsultado(conexao, codEmpresa, ArquivoRetConsulta(conexao, codEmpresa, c.chave),
                                               justificativa, serie, numero, plat::Trim(c.chave));
            if (!erro.empty()) {
                log.Info("Cancelamento sem evento na consulta Nota: " + numero);
                return;
            }
            IniciaDistribuicao(codEmpresa);
            return;
        }
        // 7
        erro = FCancelamentoEvento(conexao, c, config, ufws);
        log.Info("Cancelamento Processar Canc NF :" + erro);
        if (!plat::Trim(erro).empty()) return;
        // 8
        FTrataRetornoA3(conexao, codEmpresa, c.arquivoRetorno, plat::FileExists(c.arquivoRetorno + ".txt")
                                                                     ? plat::ReadFileBytes(c.arquivoRetorno + ".txt")
                                                                     : std::string());
        if (!FAguardaArqRetorno(c.arquivoRetorno, false)) {
            erro = "Foi aguardado 3 minutos, mas sem retorno do arquivo de cancelamento pela Sefaz, tente novamente "
                   "dentro de alguns minutos.";
            return;
        }
        // 9: the answer is taken only when its one cancellation answer is about this note
        {
            nfeVinculo::Enviado enviado;
            enviado.chave = plat::Trim(c.chave);
            const nfeVinculo::Vinculo v = nfeVinculo::EventoDoArquivo(c.arquivoRetorno, enviado, "110111|110112");
            if (!v.vazio && !v.valido) {
                erro = v.erro;
                log.Info("Cancelamento resposta recusada Nota: " + numero + " " + erro);
                return;
            }
            // The outcome is this note's event's, never another's beside it; an answer with no
            // event at all may only refuse (the lot's own code), never register.
            if (v.valido) {
                if (v.campos.cStat != "135" && v.campos.cStat != "155") {
                    erro = TMensagemnfeDao(conexao).RetornaMensagem(v.campos.cStat, v.campos.xMotivo, false, "", "", "");
                    log.Info("Cancelamento FRetornoCancelamento :" + erro);
                    return;
                }
            } else {
                erro = FRetornoCancelamento(c.arquivoRetorno);
                if (plat::Trim(erro).empty())
                    erro = "A resposta da SEFAZ não traz o evento de cancelamento da chave " + enviado.chave +
                           ": nada foi gravado.";
                log.Info("Cancelamento FRetornoCancelamento :" + erro);
                return;
            }
        }
        // 10
        log.Info("Irá GravarComplNfce Nota: " + numero);
        FGravaCancelamento(conexao, codEmpresa, "1.00", c.arquivoAssinado, c.arquivoRetorno, justificativa, serie,
                           numero);
        IniciaDistribuicao(codEmpresa);
    } catch (const std::exception& e) {
        // 11
        erro = e.what();
    }
}

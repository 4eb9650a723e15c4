// The query of an NFC-e by its access key ("consultanota"), the reading of its answer, the two
// ways of recording an authorisation it confirms, the excessive-query guard and the fallback
// after the window's time limit.
#include <exception>
#include <memory>

#include "bindings/orders/retconssitnfe.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/consumoindevido.h"
#include "fiscal-docs/nfce/execucaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/log.h"
#include "nfe/sending/retornoa3.h"
#include "platform/db/db.h"
#include "platform/xml/leitura.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "fiscal-docs/nfce/auxiliarnfce.h"

using plat::db::Query;

using namespace nfceaux;

namespace {


// Cuts the pieces out by position, so it relies on a year-first layout with one separator before
// the time: 2024-03-05T14:07:09-03:00 becomes 05/03/2024 14:07:09. The zone at the end is dropped,
// not applied. Text under 19 characters gives an empty string.
std::string DataHoraTexto(const std::string& t) {
    if (t.size() < 19) return {};
    return t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4) + " " + t.substr(11, 8);
}

} // namespace

// Has to give the same path that FConsultaNota hands to the signer as the return file:
// FConsultaAutorizacao and FAtualizaStatusConsulta find the answer through it. A change of folder
// or name here needs the same change there.
std::string TClassGerarXmlNFCe::ArquivoRetConsulta(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                   const std::string& chave) {
    return assinador::NaPasta(RetornaCampoParaNFCe(conexao, codEmpresa, "DIRETORIOXML"), assinador::RetConsulta(chave));
}

void TClassGerarXmlNFCe::FinalizaAssinador() { nfceexecucao::FinalizaRegistrados(); }

// Waits for the answer file, parses it, then checks that its protocol belongs to this key. The two
// early returns set only `mensagem`, so protocol, date and cStat keep what the caller passed in;
// pass them empty if an old value could be mistaken for an answer.
void TClassGerarXmlNFCe::FLerRetornoConsulta(plat::db::Connection& conexao, const std::string& arquivo,
                                             const std::string& chave, std::string& protocolo, std::string& dataHora,
                                             std::string& mensagem, std::string& cStat) {
    if (!FAguardaArqRetorno(arquivo, true)) {
        // FConsultaNota compares `mensagem` with this exact text to recognise a missing answer.
        // Change both together, otherwise a missing file would be reported as "Concluído.".
        mensagem = "Arquivo da consulta não foi retornado.";
        return;
    }
    std::shared_ptr<retConsSitNFeXsd::TXMLTRetConsSitNFe> r;
    try {
        r = retConsSitNFeXsd::LoadretConsSitNFe(arquivo);
    } catch (const std::exception&) {
        // Load failures of every std::exception kind end here, not just an absent file.
        // FConsultaNota then still reports "Concluído.", and the problem shows only in `mensagem`.
        mensagem = "Arquivo de retorno da consulta " + arquivo + " não encontrado no diretório.";
        return;
    }
    // A protocol another note holds is shown as the refusal it is, never as this note's authorisation.
    const nfeVinculo::Vinculo v = nfeVinculo::ConsultaDoArquivo(
        arquivo, nfeVinculo::EnviadoPelaChave(conexao, {"COMPLNFCE", "NUMNFCE", "NFCEASSINADAXML"}, plat::Trim(chave)));
    // Both flags are needed: an empty link is not a refusal and goes on below, where cStat and the
    // message are reported but protocol and date come out blank.
    if (!v.vazio && !v.valido) {
        // The blank cStat is a signal: FConsultaAutorizacao recognises a refusal by an empty cStat
        // together with a `mensagem` that Recusa accepts.
        cStat.clear();
        protocolo.clear();
        dataHora.clear();
        mensagem = v.erro;
        return;
    }
    cStat = r->Get_cStat();
    mensagem = TMensagemnfeDao(conexao).RetornaMensagem(cStat, r->Get_xMotivo());
    dataHora = v.valido ? DataHoraTexto(v.campos.dhRecbto) : std::string();
    protocolo = v.valido ? v.campos.nProt : std::string();
}

// Runs one query: guard, settings, request file, signer, then the reading by FLerRetornoConsulta.
// `status` tells how the run went ("Concluído.", the guard's text, an A3 or signer message, an
// exception's text), while `cStat` and `mensagem` tell what was answered. Those and the protocol
// data change only when the reading step is reached. The answer file stays on disk for the caller.
void TClassGerarXmlNFCe::FConsultaNota(plat::db::Connection& conexao, const std::string& chave, std::string& status,
                                       const TConfiguracaoNFCe& config, const std::string& codEmpresa,
                                       std::string& protocolo, std::string& dataHora, std::string& mensagem,
                                       std::string& cStat) {
    status.clear();
    try {
        // The note as the guard knows it: the key's series (characters 24-25) and number (27-34).
        const std::string serieGuarda = chave.size() >= 25 ? chave.substr(23, 2) : std::string();
        // substr counts from 0, so index 26 is the 27th character. In a 44-digit key with series
        // 001 and number 000001234 the two cuts give 01 and 00001234. A key that is too short
        // gives empty text instead of an out_of_range exception.
        const std::string numeroGuarda = chave.size() >= 34 ? chave.substr(26, 8) : std::string();
        TConsumoIndevidoBO guarda(conexao);
        // 1
        TDateTime inicio{};
        // The count holds queries already registered, so with a limit of 5 the sixth within the
        // hour is refused. If the window opened at 10:00, the text names 11:00 as the end of the
        // pause. `inicio` is set whenever the limit is met, because a count above 0 needs an
        // existing row.
        if (guarda.consultasNaHora(numeroGuarda, SerieBD(serieGuarda), inicio) >= TConsumoIndevidoBO::kLimiteConsultasHora) {
            status = "A consulta para validar se esta nota já se encontra no banco de dados da SEFAZ ficará "
                     "temporariamente paralisada até " +
                     plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", plat::IncHour(inicio, 1)) +
                     " pois foi identificado um número excessivo de consultas desta nota em um período de 1 hora. A "
                     "realização de várias consultas repetidas pode causar o bloqueio temporário na SEFAZ que "
                     "acabaria afetando as consultas para todas as notas. Por favor, aguarde este prazo para "
                     "realização de novas consultas para esta nota.";
            return;
        }
        // 2
        const std::string programa = assinador::Programa(assinador::kProgramaNFCe);
        Query q(conexao);
        q.SetSQL("SELECT DIRETORIOXML, TIPOAMBIENTE, VERSAOCABECXML, UFWS, VERSAOCONSSITXML, UTILIZACERTIFICADOA3, "
                 "VERSAOLAYOUT FROM PARANFCE WHERE CODEMPRESA = :E");
        q.ParamByName("E").AsString(codEmpresa);
        q.Open();
        // A branch without a PARANFCE row gives empty settings, not an error. The values are
        // copied to strings before q.Close(), since the lambda reads the open row.
        auto c = [&](const char* n) { return q.Eof() ? std::string() : q.FieldByName(n).AsString(); };
        const std::string pasta = c("DIRETORIOXML"), ambiente = c("TIPOAMBIENTE"), ufws = c("UFWS"),
                          versaoConsSit = c("VERSAOCONSSITXML"), versaoLayout = c("VERSAOLAYOUT");
        const bool a3 = c("UTILIZACERTIFICADOA3") == "S";
        q.Close();
        // 3
        const std::string pedido =
            assinador::NaPasta(pasta, "Consulta" + plat::FormatDateTime("ddmmyyhhnnss", plat::Now()) + ".xml");
        const std::string retorno = assinador::NaPasta(pasta, assinador::RetConsulta(chave));
        MontaConsSitNFe(pedido, chave, versaoConsSit, ambiente);
        // 4
        std::string url, uf;
        FRetornaURLWebService(conexao, ufws, url, versaoLayout, ambiente, "6");
        RetornaEstadoFilial(conexao, codEmpresa, uf);
        FGravaIniAssinador(conexao, "", config, codEmpresa);
        // 5-6
        guarda.registrarConsulta(numeroGuarda, SerieBD(serieGuarda));
        // 7
        plat::DeleteFile(retorno);
        // The query is counted before this call, so a run that fails or times out still uses up
        // one of the hour's five. The old answer file is deleted first too: PExecutarWs returns no
        // result, so the file's presence afterwards is the sign that an answer came, and a
        // leftover would be read as the new one.
        PExecutarWs(programa,
                    {assinador::kConsultaNota, url, assinador::UfVersao(std::to_string(RetornaCodigoUF(uf)), versaoConsSit),
                     pedido, retorno},
                    retorno, false, a3);
        // 8
        std::string a3msg;
        TTrataRetornoCertificadoA3(conexao, codEmpresa, retorno).RetornaMensagemErro(a3msg);
        if (!a3msg.empty()) {
            status = a3msg;
        } else {
            // 9
            FLerRetornoConsulta(conexao, retorno, chave, protocolo, dataHora, mensagem, cStat);
            // Whatever differs from the missing-file text counts as concluded, including a parse
            // failure, a refused protocol or a rejection. Callers must look at cStat and
            // `mensagem` before treating the note as authorised.
            if (mensagem != "Arquivo da consulta não foi retornado.") {
                status = "Concluído.";
            } else {
                const std::string linha = ErroAssinadorNFCe(retorno);
                status = !linha.empty() ? linha : "Arquivo de retorno " + retorno + " não encontrado no diretório.";
            }
        }
        // 10
        plat::DeleteFile(pedido);
    } catch (const std::exception& e) {
        status = e.what();
    }
}

namespace {

// Whether the note's stored distribution document is written again by a query: none is stored, or
// the one stored has an empty environment field (a protocol group stored before its answer came),
// as the documents' reader reads it. A stored group with its data stays as it is.
bool ProcASubstituir(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numero,
                     const std::string& serie) {
    Query q(conexao);
    q.SetSQL("SELECT PROTNFEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(SerieBD(serie));
    q.Open();
    const std::string guardado = q.Eof() ? std::string() : q.FieldByName("PROTNFEASSINADAXML").AsString();
    if (plat::Trim(guardado).empty()) return true;
    try {
        const auto doc = plat::xml::LeDocumento(guardado);
        // One blank tpAmb in the document is enough for replacement, so a complete note with an
        // unfinished protocol group still qualifies.
        for (plat::TXMLNode* tpAmb : plat::xml::Elementos(doc->DocumentElement(), "tpAmb"))
            if (plat::Trim(plat::xml::Texto(tpAmb)).empty()) return true;
    } catch (const plat::EXMLDocError&) {
    }
    // Reached when every tpAmb is filled, when there is none, and when the stored text does not
    // parse. In all three cases the stored document is kept and the UPDATE leaves
    // PROTNFEASSINADAXML out.
    return false;
}

} // namespace

// Unlike FConsultaAutorizacao it records nothing and does not delete the answer file, which
// FAtualizaStatusConsulta needs afterwards to record the authorisation.
void TClassGerarXmlNFCe::PConsultarChaveAcesso(plat::db::Connection& conexao, const std::string& chave,
                                               std::string& status, const TConfiguracaoNFCe& config,
                                               const std::string& codEmpresa, std::string& protocolo,
                                               std::string& dataHora, std::string& mensagem, std::string& cStat) {
    FConsultaNota(conexao, chave, status, config, codEmpresa, protocolo, dataHora, mensagem, cStat);
}

// Queries the key and records the note as authorised when the answer supports it. True means the
// COMPLNFCE row was updated and the transaction confirmed. A failure while recording is logged,
// copied to `recusa` when the caller gave one, and returned as false; a plain rejection returns
// false with `recusa` empty.
bool TClassGerarXmlNFCe::FConsultaAutorizacao(plat::db::Connection& conexao, const std::string& codEmpresa,
                                              const TConfiguracaoNFCe& config, const std::string& chave,
                                              const std::string& serie, const std::string& numero,
                                              std::string* recusa) {
    if (recusa) recusa->clear();
    if (plat::Trim(chave).empty()) return false;
    // They have to start empty, because FConsultaNota leaves cStat and `mensagem` untouched when
    // it stops early and the tests below decide on both.
    std::string status, protocolo, dataHora, mensagem, cStat;
    FConsultaNota(conexao, chave, status, config, codEmpresa, protocolo, dataHora, mensagem, cStat);
    const std::string arquivo = ArquivoRetConsulta(conexao, codEmpresa, chave);
    // An answer its reader refused (a protocol another note holds...) is told, not just logged.
    if (recusa && cStat.empty() && nfeVinculo::Recusa(mensagem)) *recusa = mensagem;
    bool autorizada = false;
    if (NFeAutorizada(cStat)) {
        try {
            auto r = retConsSitNFeXsd::LoadretConsSitNFe(arquivo);
            // The query's own status and the one protocol about this note must both authorise it.
            const nfeVinculo::Vinculo v =
                nfeVinculo::ProtocoloDoArquivo(arquivo, EnviadoNFCe(conexao, codEmpresa, chave, numero, serie));
            if (!v.valido || !NFeAutorizada(v.campos.cStat))
                throw plat::Exception(v.erro.empty() ? SemProtocolo(chave) : v.erro);
            const nfeVinculo::Campos* inf = &v.campos;
            IniciaTransacao(conexao, 1);
            try {
                // The stored note carries its own protocol group, as the query of the screen stores it.
                const std::string nfeProc = MontaNfeProcConsulta(
                    conexao, codEmpresa, numero, serie,
                    MontaRetConsReciNFe(chave, RetornaCampoParaNFCe(conexao, codEmpresa, "VERSAOPROCLOTEXML"), arquivo,
                                        RetornaCampoParaNFCe(conexao, codEmpresa, "PORTALFISCAL")));
                Query w(conexao);
                // Decided before SetSQL because the statement has a :X marker only when the
                // document is replaced; the binding below follows the same flag.
                const bool troca = ProcASubstituir(conexao, codEmpresa, numero, serie);
                w.SetSQL(std::string("UPDATE COMPLNFCE SET STATUS = 'A', STATUSPROC = :SP, PROTOCOLO = :P, "
                                     "DATAHORAPROTOCOLO = :D, CHAVEACESSO = :C") +
                         (troca ? ", PROTNFEASSINADAXML = :X" : "") +
                         " WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
                if (troca) w.ParamByName("X").AsString(nfeProc);
                w.ParamByName("SP").AsString(r->Get_cStat());
                w.ParamByName("P").AsString(inf->nProt);
                w.ParamByName("D").AsDateTime(ConverteDataHoraSEFAZ(inf->dhRecbto));
                w.ParamByName("C").AsString(chave);
                w.ParamByName("E").AsString(codEmpresa);
                w.ParamByName("N").AsString(numero);
                w.ParamByName("S").AsString(SerieBD(serie));
                w.ExecSQL();
                // Gone meanwhile: recorded nowhere, so not authorised here.
                if (w.RowsAffected() == 0) throw plat::Exception(nfeVinculo::NotaNaoExisteMais("NFC-e", numero, serie));
                // Set before the confirmation, but the outer catch puts it back to false if
                // AtualizaFusoHorario or ConfirmaTransacao throws an exception.
                autorizada = NFeAutorizada(r->Get_cStat());
                AtualizaFusoHorario(inf->dhRecbto, conexao);
                ConfirmaTransacao(conexao, 1);
            } catch (...) {
                CancelaTransacao(conexao, 1);
                throw;
            }
        } catch (const std::exception& e) {
            RetornaLog().Info("FConsultaAutorizacao Nota:" + numero + " " + e.what());
            if (recusa) *recusa = e.what();
            autorizada = false;
        }
    }
    // Has to stay after the two readings above. It also runs after a failed recording, so
    // FAtualizaStatusConsulta cannot be called on this answer afterwards.
    plat::DeleteFile(arquivo);
    return autorizada;
}

// Joins the signed note stored in COMPLNFCE, inserted as text without reparsing, and the protNFe
// element taken from `protocolo`. Protocol text that does not parse or has no protNFe gives a
// document without a protocol group, not an exception, so check the protocol before calling.
std::string TClassGerarXmlNFCe::MontaNfeProcConsulta(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                     const std::string& numero, const std::string& serie,
                                                     const std::string& protocolo) {
    Query q(conexao);
    q.SetSQL("SELECT NFCEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(SerieBD(serie));
    q.Open();
    // Without a row the note part is empty. The callers' UPDATE uses the same company, number and
    // series, so it matches nothing and that document is not stored.
    const std::string assinada = q.Eof() ? std::string() : q.FieldByName("NFCEASSINADAXML").AsString();
    // The protocol text is a whole retConsReciNFe: only its protNFe element goes in.
    std::string prot;
    try {
        const auto doc = plat::xml::LeDocumento(protocolo);
        if (plat::TXMLNode* p = plat::xml::Primeiro(doc->DocumentElement(), "protNFe"))
            prot = plat::xml::ElementoComoDocumento(p);
    } catch (const plat::EXMLDocError&) {
    }
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"") + kNamespaceNFe +
           "\" versao=\"4.00\">" + assinada + prot + "</nfeProc>";
}

// Records an authorisation from the answer file an earlier query left on disk; it sends nothing
// itself. Success is a silent return. It throws ESefaz when the answer or its protocol does not
// authorise the note, and plat::Exception when the file cannot be read or the recording fails.
void TClassGerarXmlNFCe::FAtualizaStatusConsulta(const std::string& codEmpresa, const std::string& numero,
                                                 plat::db::Connection& conexao, const std::string& chave,
                                                 const std::string& serie) {
    // 1
    const std::string arquivo = ArquivoRetConsulta(conexao, codEmpresa, chave);
    std::shared_ptr<retConsSitNFeXsd::TXMLTRetConsSitNFe> r;
    try {
        r = retConsSitNFeXsd::LoadretConsSitNFe(arquivo);
    } catch (const std::exception&) {
        throw plat::Exception("Erro na leitura do arquivo de retorno " + arquivo);
    }
    const nfeVinculo::Vinculo v =
        nfeVinculo::ConsultaDoArquivo(arquivo, EnviadoNFCe(conexao, codEmpresa, chave, numero, serie));
    if (!v.vazio && !v.valido) throw ESefaz(v.erro);
    // 2
    const std::string versao = RetornaCampoParaNFCe(conexao, codEmpresa, "VERSAOPROCLOTEXML");
    const std::string portal = RetornaCampoParaNFCe(conexao, codEmpresa, "PORTALFISCAL");
    const std::string texto = MontaRetConsReciNFe(chave, versao, arquivo, portal);
    // An answer that does not confirm the authorisation is raised before anything is written:
    // the note must never read "A" on its strength.
    std::string motivo = v.valido ? v.campos.xMotivo : std::string();
    // The reason in the protocol is preferred, since it concerns this note; the answer's general
    // one fills in when it is blank or there is no valid protocol.
    if (plat::Trim(motivo).empty()) motivo = r->Get_xMotivo();
    // Both statuses must authorise: first the answer's, then that of the protocol tied to this
    // note. If either fails, the method leaves before the transaction opens.
    if (!NFeAutorizada(r->Get_cStat()))
        throw ESefaz(TMensagemnfeDao(conexao).RetornaMensagem(r->Get_cStat(), motivo));
    if (!v.valido || !NFeAutorizada(v.campos.cStat)) throw ESefaz(v.erro.empty() ? SemProtocolo(chave) : v.erro);
    // 3-5
    try {
        IniciaTransacao(conexao, 1);
        const std::string nfeProc = MontaNfeProcConsulta(conexao, codEmpresa, numero, serie, texto);
        Query w(conexao);
        const bool troca = ProcASubstituir(conexao, codEmpresa, numero, serie);
        w.SetSQL(std::string("UPDATE COMPLNFCE SET STATUS = 'A', STATUSPROC = :SP, PROTOCOLO = :P, DATAHORAPROTOCOLO = :D") +
                 (troca ? ", PROTNFEASSINADAXML = :X" : "") + " WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        w.ParamByName("SP").AsString(r->Get_cStat());
        w.ParamByName("P").AsString(v.campos.nProt);
        w.ParamByName("D").AsDateTime(ConverteDataHoraSEFAZ(v.campos.dhRecbto));
        if (troca) w.ParamByName("X").AsString(nfeProc);
        w.ParamByName("E").AsString(codEmpresa);
        w.ParamByName("N").AsString(numero);
        w.ParamByName("S").AsString(SerieBD(serie));
        w.ExecSQL();
        if (w.RowsAffected() == 0) throw plat::Exception(nfeVinculo::NotaNaoExisteMais("NFC-e", numero, serie));
        AtualizaFusoHorario(v.campos.dhRecbto, conexao);
        ConfirmaTransacao(conexao, 1);
    } catch (const std::exception& e) {
        CancelaTransacao(conexao, 1);
        throw plat::Exception(std::string("Ocorreu erro na gravação do protocolo. Motivo: ") + e.what());
    }
}

// Switches nothing on: `status` merely says whether `config` is already in contingency. The
// missing communication is noted through FGravaUltimaTransmissao with the first series and number;
// the rest of the lists is not passed on.
void TClassGerarXmlNFCe::FHabilitaContingencia(plat::db::Connection& conexao, const std::string& codEmpresa,
                                               std::string& status, const TConfiguracaoNFCe& config,
                                               const std::vector<std::string>& series,
                                               const std::vector<std::string>& numeros) {
    status = config.EmContingencia ? "CONTINGENCIA" : "";
    FGravaUltimaTransmissao(conexao, codEmpresa, "SEM COMUNICAÇÃO COM A SEFAZ", Primeiro(series), Primeiro(numeros));
}

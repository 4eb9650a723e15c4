// Transmission of an NF-e lot through the signer, the authority's answers and the protocols.
#include <exception>
#include <filesystem>

#include "bindings/orders/retconsrecinfe.h"
#include "bindings/orders/retconssitnfe.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "bindings/nfe/retconsstatserv.h"
#include "bindings/nfe/retenvinfe.h"
#include "bindings/nfe/vinculo.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/emissaonfe.h"
#include "nfe/sending/executarprocesso.h"
#include "nfe/sending/log.h"
#include "nfe/sending/nfecert.h"
#include "nfe/sending/retornoa3.h"
#include "nfe/sending/utilnfe.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/db/db.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "platform/variant/variant.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "nfe/sending/auxiliarnfe.h"

using G = TClassGerarXmlNfe;

using namespace nfeenvio;

namespace {

// One hook for the whole program. Null means that nobody can ask for a stop, and
// CancelamentoSolicitado then answers false.
bool (*g_verificaParada)() = nullptr;

std::string NaoEncontrado(const std::string& arquivo) {
    return "Arquivo de retorno " + arquivo + " não encontrado no diretório.";
}

// What a failure says to the clerk: an answer outside the layout (its root or namespace dropped or
// changed) in Portuguese, instead of the binding's English.
std::string TextoDaFalha(const std::exception& e) {
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing,
    // so they fall through to their own text.
    if (dynamic_cast<const plat::EIntfCastError*>(&e))
        return "A resposta da SEFAZ não é do leiaute da NF-e (outro elemento ou outro namespace): nada foi gravado.";
    return e.what();
}

std::string NotaChave(const std::string& numNF, const std::string& chave) {
    return "Nota:" + numNF + " ChaveAcesso:" + chave;
}

// PARANFE settings used for sending. A text is empty when the row, the column or the value is
// missing, so an empty url or version shows up only where it is used.
struct ParanfeEnvio {
    std::string DiretorioXML, TipoAmbiente, UFWS, VersaoCabecXML, VersaoProcLoteXML, VersaoLayout, PortalFiscal,
        VersaoProcDistXML, ExibirSenhaCertificado, VersaoEnviLoteXML;
    int UsaEnvioSincrono = 0;
};

ParanfeEnvio LeParanfeEnvio(plat::db::Connection& conexao, const std::string& codEmpresa) {
    ParanfeEnvio p;
    plat::db::Query q(conexao);
    // All columns are selected and each is looked up with FindField, so a table that lacks one of
    // them reads as empty instead of failing the query.
    q.SetSQL("SELECT * FROM PARANFE WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return p;
    auto campo = [&q](const char* nome) {
        plat::db::Field* f = q.FindField(nome);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    p.DiretorioXML = campo("DIRETORIOXML");
    p.TipoAmbiente = campo("TIPOAMBIENTE");
    p.UFWS = campo("UFWS");
    p.VersaoCabecXML = campo("VERSAOCABECXML");
    p.VersaoProcLoteXML = campo("VERSAOPROCLOTEXML");
    p.VersaoLayout = campo("VERSAOLAYOUT");
    p.PortalFiscal = campo("PORTALFISCAL");
    p.VersaoProcDistXML = campo("VERSAOPROCDISTXML");
    p.VersaoEnviLoteXML = campo("VERSAOENVILOTEXML");
    p.ExibirSenhaCertificado = campo("EXIBIRSENHACERTIFICADO");
    // Blank or non-numeric text counts as 0.
    p.UsaEnvioSincrono = plat::StrToIntDef(campo("USAENVIOSINCRONO"), 0);
    return p;
}

// An answer file as one text. A leading XML declaration directly followed by another is dropped
// (and the file saved back), so the answer parses; any other text stays as it is.
bool LeRetorno(const std::string& arquivo, std::string& texto) {
    // False means only that the file is absent; an empty file gives true with an empty text.
    if (!plat::FileExists(arquivo)) return false;
    const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(arquivo));
    texto.clear();
    // The lines are joined with nothing between them, so the answer is kept in the database as one
    // line.
    for (const std::string& l : linhas) texto += l;
    // For example, "<?xml A?> <?xml B?><ret/>" becomes "<?xml B?><ret/>". An answer with a single
    // declaration has no second "<?xml" in resto and is left alone.
    if (texto.rfind("<?xml", 0) == 0) {
        const auto fim = texto.find("?>");
        if (fim != std::string::npos) {
            const std::string resto = plat::TrimLeft(texto.substr(fim + 2));
            if (resto.rfind("<?xml", 0) == 0) {
                texto = resto;
                // Saving matters because the callers pass the path, not texto, to the Loadret
                // functions, which would otherwise meet both declarations.
                plat::WriteFileBytes(arquivo, texto);
            }
        }
    }
    return true;
}

// Working character by character escapes each "&" of the input once: "a<b&c" becomes
// "a&lt;b&amp;c". Replacing over the whole text in turn could escape the "&" of an entity just
// written.
std::string EscapaXml(const std::string& texto) {
    std::string r;
    for (char c : texto) {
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

// This is the state of the branch logged in, which need not be that of the codEmpresa being sent;
// RetornaEstadoFilial gives the latter.
std::string UFLogada() { return TSessao::getInstancia().getFilialLogada().Estado; }

} // namespace

// ---- command runs and answer waits

void TClassGerarXmlNfe::DefineVerificacaoCancelamento(bool (*verifica)()) { g_verificaParada = verifica; }

bool TClassGerarXmlNfe::CancelamentoSolicitado() { return g_verificaParada && g_verificaParada(); }

void TClassGerarXmlNfe::DeletarArquivo(const std::string& arquivo) {
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
}

// A missing file puts the message into texto itself and gives no other sign, so the caller sees it
// as if it were content. LeRetorno is the one to use where the two must be told apart.
void TClassGerarXmlNfe::LerArquivoTexto(const std::string& arquivo, std::string& texto) {
    if (!plat::FileExists(arquivo)) {
        texto = NaoEncontrado(arquivo);
        return;
    }
    texto.clear();
    for (const std::string& l : plat::SplitLines(plat::ReadFileBytes(arquivo))) texto += l;
}

// Looks for the signer's fatal error in the transcript that PExecutarWs leaves beside the answer,
// and returns the line after the marker with "-" in front. With the marker on one line and
// "Timeout" on the next, texto is "-Timeout". It stays empty when there is no transcript, no
// marker, or nothing after the marker.
void TClassGerarXmlNfe::LerErroFatal(const std::string& arquivoRetorno, std::string& texto) {
    texto.clear();
    const std::string transcricao = arquivoRetorno + ".txt";
    if (!plat::FileExists(transcricao)) return;
    const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(transcricao));
    // The first line is the command line, which may name anything: only the output is searched.
    for (size_t i = 1; i < linhas.size(); ++i) {
        if (linhas[i].find(assinador::kErroFatal) != std::string::npos) {
            if (i + 1 < linhas.size()) texto = "-" + linhas[i + 1];
            return;
        }
    }
}

// uf is cleared first, so an unknown company gives an empty state and not the caller's old value.
void TClassGerarXmlNfe::RetornaEstadoFilial(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            std::string& uf) {
    uf.clear();
    plat::db::Query q(conexao);
    q.SetSQL("SELECT ESTADO FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (!q.Eof()) uf = q.FieldByName("ESTADO").AsString();
}

// Runs the signer once and returns nothing about the outcome. Callers find it in the files: the
// answer at arquivoRetorno if the signer wrote one, and the transcript at the same path plus
// ".txt", which LerErroFatal searches.
void TClassGerarXmlNfe::PExecutarWs(plat::db::Connection& conexao, const std::string& linhaComando,
                                    const std::string& arquivoRetorno, bool certificadoA3,
                                    const std::string& codEmpresa) {
    std::string ligado;
    // The company's log setting has to be read and handed to IniciaLog before RetornaLog is used
    // below.
    RetornaLogNFe(conexao, codEmpresa, ligado);
    IniciaLog("PExecutarWs", ligado);
    TLog& log = RetornaLog();
    log.Info("PExecutarWs :" + linhaComando);
    const ParanfeEnvio p = LeParanfeEnvio(conexao, codEmpresa);
    std::string saida, erro;
    // One signer at a time: every run of the road waits for its signer to end (or ends it at the
    // time-out), so no earlier instance of this process is left running here.
    ExecutarProcesso(linhaComando, saida, erro, assinador::kTimeoutMs, certificadoA3,
                     p.ExibirSenhaCertificado.empty() ? "S" : p.ExibirSenhaCertificado);
    FGravaIniCertificado(conexao, codEmpresa);
    log.Info("Output :" + saida);
    log.Info("Error :" + erro);
    // The command line must stay the first line, since LerErroFatal skips exactly that one. Only
    // saida goes in; erro is kept in the log alone.
    plat::WriteFileBytes(arquivoRetorno + ".txt", linhaComando + "\r\n" + saida + "\r\n");
}

// Polls for the answer file up to 201 times at 300 ms, about 60 seconds. It returns true only when
// the file is there, and false on a fatal error from the signer, a requested stop or the end of
// the time. contagem turns on the countdown on the sending screen.
bool TClassGerarXmlNfe::FAguardaArqRetorno(const std::string& arquivo, bool contagem) {
    TLog& log = RetornaLog();
    bool resultado = false;
    int contador = 60, ultimoSegundo = -1;
    for (int k = 0; k <= 200; ++k) {
        plat::Sleep(300);
        log.Info("Aguardando Retorno SEFAZ, Aguarda ArqRetorno");
        if (contagem && fEnviarNFE()) {
            // Integer division turns rounds into whole seconds, so the countdown moves about once
            // a second although the loop runs faster: k = 3 gives 900 / 1000 = 0 and k = 4 gives
            // 1. Starting ultimoSegundo at -1 makes the first round show 60.
            const int segundo = k * 300 / 1000;
            if (segundo != ultimoSegundo && contador != 0) {
                fEnviarNFE()->MostraProgresso("Aguardando Retorno SEFAZ. (" + std::to_string(contador) + ")", true);
                --contador;
            }
            ultimoSegundo = segundo;
        }
        log.Info("Aguardando Retorno SEFAZ, Aguarda ArqRetorno " + arquivo);
        // The transcript is searched only while the answer is missing. An error found there ends
        // the wait early, since the signer has already given up.
        if (!plat::FileExists(arquivo)) {
            std::string erro;
            LerErroFatal(arquivo, erro);
            log.Info("Avaliar Retorno Exec " + erro);
            if (!erro.empty()) return false;
        }
        // Tested before the file, so a requested stop wins even when the answer has just arrived,
        // and the answer is not processed.
        if (CancelamentoSolicitado()) return resultado;
        if (plat::FileExists(arquivo)) return true;
    }
    return resultado;
}

// ---- status tests

bool TClassGerarXmlNfe::StatusAutorizado(const std::string& cStat) { return cStat == "100" || cStat == "150"; }
bool TClassGerarXmlNfe::NFeAutorizada(const std::string& cStat) { return StatusAutorizado(cStat); }
// A denial is final and has a protocol of its own. That is why MontaProtNFe and FGravaProtocolo
// keep it as they keep an authorisation, though with status "D" and without queuing the note.
bool TClassGerarXmlNfe::StatusDenegado(const std::string& cStat) {
    return cStat == "301" || cStat == "302" || cStat == "303";
}
bool TClassGerarXmlNfe::StatusCodigo125(const std::string& cStat) { return cStat == "125"; }

TDateTime TClassGerarXmlNfe::ConverteDataHoraSEFAZ(const std::string& texto) {
    // "YYYY-MM-DDTHH:MM:SS" with an optional offset after it.
    auto n = [&texto](size_t pos, size_t len) { return plat::StrToIntDef(texto.substr(pos, len), -1); };
    TDateTime r;
    // The length is tested first because substr would throw on a shorter text. A part that is not
    // a number becomes -1, which is no valid date part. The offset is ignored: "14:30:00-03:00" is
    // kept as 14:30:00, the sender's local time. A text that cannot be read gives a default
    // TDateTime.
    if (texto.size() < 19 || !plat::TryEncodeDateTime(n(0, 4), n(5, 2), n(8, 2), n(11, 2), n(14, 2), n(17, 2), 0, r))
        return TDateTime();
    return r;
}

// ---- protocols

std::string TClassGerarXmlNfe::MontaProtNFe(plat::db::Connection& conexao, bool lote, const std::string& arquivo,
                                            const std::string& codEmpresa, const std::string& chave) {
    const ParanfeEnvio p = LeParanfeEnvio(conexao, codEmpresa);
    // "---" is what the caller gets when the answer has no protocol to show: none about this key,
    // or one that neither authorises nor denies.
    std::string texto = "---";
    // The answer is read as its kind (a file of another kind is refused as before): the sending's,
    // or the lot result's or the query's, which carry the protocol alike. The group is built from
    // the one protocol about this key, wherever it stands among the answer's protocols.
    if (!lote) {
        // The loaded object is not used. The call is there to throw when the file is of another
        // kind, and ExtrairProtNFe relies on that exception to try the other reading.
        retEnviNFe::LoadretEnviNFe(arquivo);
    } else {
        // Only a wrong root or namespace leads to the second reading. Any other error, such as a
        // broken file, goes straight to the caller.
        try {
            retConsReciNFeXsd::LoadretConsReciNFe(arquivo);
        } catch (const plat::EIntfCastError&) {
            retConsSitNFeXsd::LoadretConsSitNFe(arquivo);
        }
    }
    // Only the key is filled in. When recording, FGravaProtocolo has already made the fuller check
    // with EnviadoNFe before it reaches this method through MontaNfeProc.
    nfeVinculo::Enviado enviado;
    enviado.chave = chave;
    const nfeVinculo::Vinculo v = nfeVinculo::ProtocoloDoArquivo(arquivo, enviado);
    if (!v.valido || v.campos.chNFe != chave) return texto;
    const nfeVinculo::Campos& inf = v.campos;
    // A rejection can come with a protocol entry as well, but it does not make a distribution
    // document, so it ends here as "---".
    if (!StatusAutorizado(inf.cStat) && !StatusDenegado(inf.cStat)) return texto;
    TConfiguracaoEmissaoNFe& cfg = Configuracao();
    // Builds one element from a value. The binding's text is in Windows-1252 while the file
    // declares UTF-8, so it is converted; without that, accented letters in xMotivo would make the
    // file invalid.
    auto el = [](const char* tag, const std::string& v) {
        return std::string("<") + tag + ">" + plat::Cp1252ToUtf8(EscapaXml(v)) + "</" + tag + ">";
    };
    std::string t = "<protNFe xmlns=\"" + p.PortalFiscal + "\" versao=\"" + inf.versao + "\"><infProt>";
    t += el("tpAmb", inf.tpAmb);
    // The element is written in any case, so a blank application version is replaced by "SEF" and
    // not left empty.
    t += el("verAplic", inf.verAplic.empty() ? std::string("SEF") : inf.verAplic);
    // The schema defines infProt as a sequence, so the elements must keep this order.
    t += el("chNFe", inf.chNFe) + el("dhRecbto", inf.dhRecbto) + el("nProt", inf.nProt) + el("digVal", inf.digVal) +
         el("cStat", inf.cStat) + el("xMotivo", inf.xMotivo);
    // cMsg and xMsg are optional: written empty they put the file outside the schema.
    if (cfg.IncluirMensagemSEFAZ && !inf.cMsg.empty()) t += el("cMsg", inf.cMsg) + el("xMsg", inf.xMsg);
    t += "</infProt></protNFe>";
    texto = t;
    // The flag serves one group only. FGravaProtocolo raises it before asking for the document,
    // and clearing it here keeps the next note from taking over the setting.
    cfg.IncluirMensagemSEFAZ = false;
    return texto;
}

// Returns the distribution document as text for FGravaProtocolo to store; GerarArquivoNfeProc
// later writes that stored text as it is. The status must already be known as authorised or
// denied, because whatever MontaProtNFe returns is placed in the document, its "---" included.
std::string TClassGerarXmlNfe::MontaNfeProc(plat::db::Connection& conexao, bool lote, const std::string& arquivo,
                                            const std::string& codEmpresa, const std::string& numNF,
                                            const std::string& serie) {
    const ParanfeEnvio p = LeParanfeEnvio(conexao, codEmpresa);
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CHAVEACESSO, NFEASSINADAXML FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF "
             "AND SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(plat::Trim(numNF));
    q.ParamByName("SERIE").AsString(SerieGravada(serie));
    q.Open();
    std::string chave, assinada;
    if (!q.Eof()) {
        chave = q.FieldByName("CHAVEACESSO").AsString();
        assinada = q.FieldByName("NFEASSINADAXML").AsString();
    }
    q.Close();
    // The stored document keeps its own declaration out of the middle of the distribution file.
    if (assinada.rfind("<?xml", 0) == 0) {
        const auto f = assinada.find("?>");
        if (f != std::string::npos) assinada = plat::TrimLeft(assinada.substr(f + 2));
    }
    while (!assinada.empty() && (assinada.back() == '\n' || assinada.back() == '\r')) assinada.pop_back();
    // The protocol follows the signed note directly, since the note's own trailing line breaks
    // were taken off above.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + p.PortalFiscal + "\" versao=\"" +
           VersaoNfeProc(p.VersaoProcDistXML, assinada) + "\">\r\n" + assinada + MontaProtNFe(conexao, lote, arquivo, codEmpresa, chave) +
           "\r\n</nfeProc>";
}

// Records what the authority decided about each note, in two passes. The first reads the answer
// and keeps the protocols that pass the checks; the second opens one transaction and writes them
// to COMPLNFE, queuing authorised notes for distribution. chaves, series and numeros are parallel
// lists: position i in all three is the same note. The outcome comes back in mensagem and no
// std::exception leaves the method.
void TClassGerarXmlNfe::FGravaProtocolo(plat::db::Connection& conexao, bool lote, const std::string& arquivo,
                                        std::string& mensagem, const std::string& textoRetorno,
                                        const std::string& codEmpresa, const std::vector<std::string>& chaves,
                                        const std::vector<std::string>& series,
                                        const std::vector<std::string>& numeros) {
    TLog& log = RetornaLog();
    log.Info("FGravaProtocolo Nota:" + Primeiro(numeros));
    // "Processado" is the word for success. FAtualizaStatusRetorno and FRetornoStatusLote compare
    // with it literally and turn it into an empty message, so it must not be changed on one side
    // only.
    mensagem = "Processado";
    struct Protocolo {
        std::string versao, chNFe, cStat, xMotivo, nProt, dhRecbto, cMsg, xMsg;
    };
    std::vector<Protocolo> protocolos;
    TDadosNFe dados;
    // The queue is built on the same connection as the updates, which is what lets its rows share
    // their transaction.
    TClassDisponibilizaNFeWSJix fila(conexao);
    try {
        size_t notas = numeros.size();
        // The direct answer to a sending holds one protocol, so only the first note can be settled
        // by it.
        if (!lote) notas = std::min<size_t>(notas, 1);
        // Each invoice takes the one protocol of the answer that is about it: its key, the digest
        // of the invoice sent, a protocol number no other invoice holds, each field once. An
        // answer that gives it none, two, or one about another document records nothing for it.
        for (size_t i = 0; i < notas && i < chaves.size() && i < series.size(); ++i) {
            const nfeVinculo::Vinculo v = nfeVinculo::ProtocoloDoArquivo(
                arquivo, EnviadoNFe(conexao, codEmpresa, chaves[i], numeros[i], series[i]));
            // The note is skipped and the others go on. mensagem keeps the reason, so one bad note
            // in a lot is enough to make the result something other than "Processado".
            if (!v.valido) {
                mensagem = v.erro.empty() ? SemProtocoloNFe(chaves[i]) : v.erro;
                log.Info("FGravaProtocolo Nota:" + numeros[i] + " " + mensagem);
                continue;
            }
            // A denial is recorded with its protocol number, as an authorisation is: one without it
            // is incomplete and records nothing.
            if (StatusDenegado(v.campos.cStat) && v.campos.nProt.empty()) {
                mensagem = nfeVinculo::DenegacaoSemProtocolo(chaves[i]);
                log.Info("FGravaProtocolo Nota:" + numeros[i] + " " + mensagem);
                continue;
            }
            protocolos.push_back({v.campos.versao, v.campos.chNFe, v.campos.cStat, v.campos.xMotivo, v.campos.nProt,
                                  v.campos.dhRecbto, v.campos.cMsg, v.campos.xMsg});
        }
        log.Info("FGravaProtocolo IniciaTransacao Nota:" + Primeiro(numeros));
        IniciaTransacao(conexao, 1);
        for (const Protocolo& prot : protocolos) {
            for (size_t i = 0; i < notas && i < chaves.size() && i < series.size(); ++i) {
                log.Info("FGravaProtocolo RetConsReciNFe:" + prot.chNFe + " - " + chaves[i]);
                // Protocols are matched to notes by key and not by position, so the order of the
                // answer does not matter.
                if (prot.chNFe != chaves[i]) continue;
                log.Info("FGravaProtocolo Codigo Status(CStat):" + prot.cStat + " Protocolo:" + prot.nProt);
                plat::db::Query w(conexao);
                const bool autorizado = StatusAutorizado(prot.cStat), denegado = StatusDenegado(prot.cStat);
                std::string status;
                bool mensagemSefaz = false;
                // Neither authorised nor denied is a rejection: status "R" and the text for the
                // clerk, with no protocol number or processed document written for it.
                if (!autorizado && !denegado) {
                    status = "R";
                    mensagem = TMensagemnfeDao(conexao).RetornaMensagem(prot.cStat, prot.xMotivo, false, numeros[i],
                                                                       codEmpresa, series[i]);
                } else {
                    if (autorizado && !plat::Trim(prot.cMsg).empty()) {
                        // Must be set before MontaNfeProc is called below, because MontaProtNFe
                        // reads it to decide whether cMsg and xMsg go into the stored document.
                        Configuracao().IncluirMensagemSEFAZ = true;
                        mensagemSefaz = true;
                    }
                    if (denegado) {
                        status = "D";
                        // The authority's reason is finished into a sentence: code 303 gets a full
                        // stop, 301 and 302 get " junto a SEFAZ.". FRetornoStatusLote later
                        // recognises a denial by the opening words "Uso Denegado".
                        mensagem = prot.xMotivo + (prot.cStat == "303" ? "." : " junto a SEFAZ.");
                    } else {
                        status = "A";
                    }
                }
                // The statement grows with the case, and the parameters are bound below under the
                // same conditions. A column added here under a condition needs its binding under
                // that same condition.
                std::string sql = "UPDATE COMPLNFE SET STATUS = :STATUS, RETORNOENVIOXML = :RETORNO, STATUSPROC = "
                                  ":STATUSPROC";
                if (autorizado || denegado)
                    sql += ", PROTNFEASSINADAXML = :PROC, PROTOCOLO = :PROTOCOLO, DATAHORAPROTOCOLO = :DATAHORA";
                if (mensagemSefaz) sql += ", CODMENSAGEMSEFAZ = :CMSG, MENSAGEMSEFAZ = :XMSG";
                sql += " WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE";
                w.SetSQL(sql);
                w.ParamByName("STATUS").AsString(status);
                w.ParamByName("RETORNO").AsString(textoRetorno);
                w.ParamByName("STATUSPROC").AsString(prot.cStat);
                if (autorizado || denegado) {
                    w.ParamByName("PROC").AsString(
                        MontaNfeProc(conexao, lote, arquivo, codEmpresa, numeros[i], series[i]));
                    w.ParamByName("PROTOCOLO").AsString(prot.nProt);
                    // The conversion does not throw on a malformed time; it gives a default
                    // TDateTime, so the protocol itself is still recorded.
                    w.ParamByName("DATAHORA").AsDateTime(ConverteDataHoraSEFAZ(prot.dhRecbto));
                }
                if (mensagemSefaz) {
                    w.ParamByName("CMSG").AsString(prot.cMsg);
                    w.ParamByName("XMSG").AsString(prot.xMsg);
                }
                w.ParamByName("CODEMPRESA").AsString(codEmpresa);
                w.ParamByName("NUMNF").AsString(numeros[i]);
                w.ParamByName("SERIE").AsString(SerieGravada(series[i]));
                w.ExecSQL();
                // The invoice gone elsewhere while its answer was on the way: recorded nowhere, and
                // neither queued nor passed for a recorded one.
                if (w.RowsAffected() == 0)
                    throw plat::Exception(nfeVinculo::NotaNaoExisteMais("NF-e", numeros[i], series[i]));
                log.Info("FGravaProtocolo AtualizacaoComplNFe Nota:" + numeros[i]);
                // Denied and rejected notes are recorded but do not reach the distribution queue.
                if (autorizado) {
                    // In the same transaction: an invoice is never queued without its protocol.
                    dados.Limpar();
                    dados.SetTipoNFe(TTipoNFe::tpNFe);
                    dados.SetTipoSincNFe(TTipoSincNFe::tsEMISSAO);
                    dados.SetCodEmpresa(codEmpresa);
                    dados.SetNumNF(numeros[i]);
                    // A series the distribution record refuses (an NF-e series of two digits) keeps
                    // the invoice off the queue; it must not undo the authorisation being recorded.
                    bool distribuivel = true;
                    try {
                        dados.SetSerie(series[i]);
                    } catch (const std::exception& e) {
                        distribuivel = false;
                        log.Erro("FGravaProtocolo Nota:" + numeros[i] + " fora da distribuição: " + e.what());
                    }
                    if (distribuivel) fila.DisponibilizarNFe(dados, false);
                }
            }
        }
        ConfirmaTransacao(conexao, 1);
    } catch (const std::exception& e) {
        // One failure undoes the updates and queue entries of the whole call, those of notes
        // already written in this loop included. The error text then replaces the success word, so
        // the caller does not take the lot as recorded.
        CancelaTransacao(conexao, 1);
        mensagem = e.what();
    }
    log.Info("Fim FGravaProtocolo Nota:" + Primeiro(numeros));
}

// ---- answers

void TClassGerarXmlNfe::FAtualizaStatusRetorno(plat::db::Connection& conexao, const std::string& codEmpresa,
                                               std::string& mensagem, const std::vector<std::string>& chaves,
                                               const std::vector<std::string>& series,
                                               const std::vector<std::string>& numeros, std::string& recibo,
                                               const std::string& arquivo, int tipo) {
    std::string texto;
    // The file is read, and its double declaration removed, before the Loadret calls further down
    // open the same path.
    if (!LeRetorno(arquivo, texto)) {
        mensagem = NaoEncontrado(arquivo);
        return;
    }
    mensagem.clear();
    // Each note has a transaction of its own, so a failed update does not undo those of the other
    // notes.
    for (size_t i = 0; i < numeros.size() && i < series.size(); ++i) {
        try {
            IniciaTransacao(conexao, 1);
            plat::db::Query w(conexao);
            // tipo tells which answer is being stored: 1 is the service status check (status "V",
            // SITSERVXML), and any other value is the answer to the sending (status "E",
            // RECEBIMENTOXML).
            w.SetSQL(tipo == 1 ? "UPDATE COMPLNFE SET STATUS = 'V', SITSERVXML = :TEXTO WHERE CODEMPRESA = "
                                 ":CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE"
                               : "UPDATE COMPLNFE SET STATUS = 'E', RECEBIMENTOXML = :TEXTO WHERE CODEMPRESA = "
                                 ":CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
            w.ParamByName("TEXTO").AsString(texto);
            w.ParamByName("CODEMPRESA").AsString(codEmpresa);
            w.ParamByName("NUMNF").AsString(numeros[i]);
            w.ParamByName("SERIE").AsString(SerieGravada(series[i]));
            w.ExecSQL();
            ConfirmaTransacao(conexao, 1);
        } catch (const std::exception& e) {
            CancelaTransacao(conexao, 1);
            mensagem = TextoDaFalha(e);
        }
    }
    TMensagemnfeDao mensagens(conexao);
    if (tipo == 1) {
        auto st = retConsStatServ::LoadretConsStatServ(arquivo);
        // 107 (service in operation) and 113 leave mensagem as it is, normally empty, which
        // FTransmitirXML reads as leave to send. 114 says that the contingency service is disabled
        // and gets its own prefix; any other code becomes the text that stops the sending.
        const std::string c = st->Get_cStat();
        if (c == "114")
            mensagem = "-SVC desabilitada-" +
                       mensagens.RetornaMensagem(c, st->Get_xMotivo(), false, Primeiro(numeros), codEmpresa);
        else if (c != "107" && c != "113")
            mensagem = mensagens.RetornaMensagem(c, st->Get_xMotivo(), false, Primeiro(numeros), codEmpresa);
        return;
    }
    auto r = retEnviNFe::LoadretEnviNFe(arquivo);
    const std::string cStat = r->Get_cStat();
    // 104 means that the lot was processed at once, so the protocol is inside this answer. A 999
    // in it is an error of the authority and only gives a message; everything else, a missing
    // protocol included, goes to FGravaProtocolo, which checks it.
    if (cStat == "104") {
        auto* inf = r->Get_protNFe() ? r->Get_protNFe()->Get_infProt() : nullptr;
        if (inf && inf->Get_cStat() == "999")
            mensagem = mensagens.RetornaMensagem(inf->Get_cStat(), inf->Get_xMotivo(), false, Primeiro(numeros),
                                                 codEmpresa);
        else
            FGravaProtocolo(conexao, false, arquivo, mensagem, texto, codEmpresa, chaves, series, numeros);
    } else if (cStat == "103") {
        // 103 means only that the lot was received. Turning the synchronous mode off makes
        // FTransmitirXML go on to FRetornoStatusLote and ask for the result with the receipt.
        Configuracao().EnvioSincronoAtivo = false;
    } else {
        if (cStat == "922") {
            // On this answer the branch's state is added to a stored list, once. With "SP,MG" and
            // state "PR" the parameter becomes "SP,MG,PR"; an empty list becomes "PR"; a state
            // already listed changes nothing. The rejection is still reported below.
            const std::string uf = UFLogada();
            TParaDiv* pd = TParametrosBO::getInstancia().getParaDiv("UF_CONTRANFPRODRURALMOD4");
            std::string lista = pd ? plat::Trim(pd->CampoString) : std::string();
            bool tem = false;
            for (const std::string& e : plat::SplitString(lista, ","))
                if (plat::Trim(e) == uf) tem = true;
            if (!tem) {
                lista = lista.empty() ? uf : lista + "," + uf;
                TParametrosBO::getInstancia().gravarParaDiv("UF_CONTRANFPRODRURALMOD4", "S", &conexao,
                                                           plat::Variant(lista));
            }
        }
        mensagem = mensagens.RetornaMensagem(cStat, r->Get_xMotivo(), false, Primeiro(numeros), codEmpresa);
    }
    // Only an answer with a receipt group gives a number to ask with; otherwise recibo is emptied.
    recibo = r->Get_infRec() ? r->Get_infRec()->Get_nRec() : std::string();
    // For the caller an empty message is success, so the internal word is removed here.
    if (mensagem == "Processado") mensagem.clear();
}

// Writes the request that the signer sends to ask for the result of a lot, identified by its
// receipt number.
void TClassGerarXmlNfe::MontaConsReciNFe(const std::string& arquivo, const std::string& recibo,
                                         const std::string& versao, const std::string& ambiente) {
    plat::WriteFileBytes(arquivo, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><consReciNFe xmlns=\"") +
                                      kNamespaceNFe + "\" versao=\"" + versao + "\" ><tpAmb>" + ambiente +
                                      "</tpAmb><nRec>" + recibo + "</nRec></consReciNFe>\r\n");
    // The wait is on the request file just written, not on an answer, so it normally ends after
    // the first 300 ms.
    FAguardaArqRetorno(arquivo, false);
}

// Turns the answer about a lot into one text that FRetornoStatusLote compares literally:
// "EmProcessamento", "LoteNaoLocalizado", "Processado", or else a message for the clerk. A missing
// file gives the not-found text.
void TClassGerarXmlNfe::FTratarMensagemStatusLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                  std::string& resultado, const std::vector<std::string>& chaves,
                                                  const std::vector<std::string>& series,
                                                  const std::vector<std::string>& numeros,
                                                  const std::string& arquivo) {
    TLog& log = RetornaLog();
    log.Info("FTratarMensagemStatusLote Nota:" + Primeiro(numeros));
    std::string texto;
    if (!LeRetorno(arquivo, texto)) {
        resultado = NaoEncontrado(arquivo);
        log.Info("FTratarMensagemStatusLote Nota:" + Primeiro(numeros) + " Erro:" + resultado);
        return;
    }
    resultado.clear();
    auto r = retConsReciNFeXsd::LoadretConsReciNFe(arquivo);
    const std::string cStat = r->Get_cStat();
    // Nothing is written to the database for these two codes: they say nothing about the notes,
    // and the first of them usually means asking again.
    if (cStat == "105") {
        resultado = "EmProcessamento";
        return;
    }
    if (cStat == "106") {
        resultado = "LoteNaoLocalizado";
        return;
    }
    log.Info("FTratarMensagemStatusLote Nota:" + Primeiro(numeros) + " CodigoRetorno:" + cStat);
    TMensagemnfeDao mensagens(conexao);
    // Any other code refuses the lot as a whole, so there are no protocols to read. The answer is
    // stored on all its notes in one transaction, and their STATUS is left as it was.
    if (cStat != "104") {
        try {
            IniciaTransacao(conexao, 1);
            for (size_t i = 0; i < numeros.size() && i < series.size(); ++i) {
                plat::db::Query w(conexao);
                w.SetSQL("UPDATE COMPLNFE SET RETORNOENVIOXML = :TEXTO WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = "
                         ":NUMNF AND SERIE = :SERIE");
                w.ParamByName("TEXTO").AsString(texto);
                w.ParamByName("CODEMPRESA").AsString(codEmpresa);
                w.ParamByName("NUMNF").AsString(numeros[i]);
                w.ParamByName("SERIE").AsString(SerieGravada(series[i]));
                w.ExecSQL();
            }
            ConfirmaTransacao(conexao, 1);
            resultado = mensagens.RetornaMensagem(cStat, r->Get_xMotivo(), false, Primeiro(numeros), codEmpresa);
        } catch (const std::exception& e) {
            CancelaTransacao(conexao, 1);
            resultado = TextoDaFalha(e);
        }
        return;
    }
    auto* lista = r->Get_protNFe();
    // Only the first protocol is looked at here, to catch 999 and 806, which give a message and
    // record nothing. An empty list gives an empty cProt and goes on to FGravaProtocolo, which
    // reports the missing protocol note by note.
    auto* inf = lista->Count() > 0 ? lista->Items(0)->Get_infProt() : nullptr;
    const std::string cProt = inf ? inf->Get_cStat() : std::string();
    if (cProt == "999")
        resultado = mensagens.RetornaMensagem(cProt, inf->Get_xMotivo(), false, Primeiro(numeros), codEmpresa);
    else if (cProt == "806")
        resultado = mensagens.RetornaMensagem(cProt, inf->Get_xMotivo(), false, Primeiro(numeros), codEmpresa,
                                              Primeiro(series));
    else
        FGravaProtocolo(conexao, true, arquivo, resultado, texto, codEmpresa, chaves, series, numeros);
}

// Asks for the result of a lot until there is one. Each round runs the signer with the same
// request and lets FTratarMensagemStatusLote read the answer; the last text is then translated
// into mensagem, where empty means success.
void TClassGerarXmlNfe::FRetornoStatusLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                           std::string& mensagem, int intervaloMs,
                                           const std::vector<std::string>& chaves,
                                           const std::vector<std::string>& series,
                                           const std::vector<std::string>& numeros, const std::string& recibo) {
    TConfiguracaoEmissaoNFe& cfg = Configuracao();
    TLog& log = RetornaLog();
    cfg.CaminhoAssinador = assinador::Programa(assinador::kProgramaNFe);
    const ParanfeEnvio p = LeParanfeEnvio(conexao, codEmpresa);
    const bool a3 = TCertificadoDigitalBO::getInstancia().CertificadoA3(codEmpresa,
                                                                        TSessao::getInstancia().getSerialMaquina());
    const std::string numero = Primeiro(numeros), chave = Primeiro(chaves);
    const std::string pedido = assinador::NaPasta(p.DiretorioXML, assinador::ConsLote(numero));
    const std::string resposta = assinador::NaPasta(p.DiretorioXML, assinador::RetStatus(numero));
    MontaConsReciNFe(pedido, recibo, p.VersaoProcLoteXML, p.TipoAmbiente);
    // The company's usual group is the default. A note in SVC contingency was sent elsewhere, so
    // its result has to be asked for at that group's address.
    std::string grupo = p.UFWS, url, uf;
    if (FNotaEmContingenciaSVC(conexao, numero, codEmpresa, Primeiro(series)))
        RetornaGrupoEstado(conexao, FilialLogadaOu(codEmpresa), grupo);
    // The last argument picks the service: "3" is the lot result, while FTransmitirXML uses "1"
    // for the service status and "2" for the sending.
    FRetornaURLWebService(conexao, grupo, url, p.VersaoLayout, p.TipoAmbiente, "3");
    RetornaEstadoFilial(conexao, codEmpresa, uf);
    const std::string linha = assinador::LinhaComando(
        cfg.CaminhoAssinador, assinador::kResultado,
        {url, assinador::UfVersao(std::to_string(RetornaCodigoUF(uf)), p.VersaoCabecXML), pedido, resposta});
    // An answer left by an earlier run would pass the FileExists test below and be read as the
    // answer to this receipt.
    DeletarArquivo(resposta);
    FGravaIniAssinador(conexao, "", codEmpresa);
    // This text lives in the shared configuration, so what the last transmission left there would
    // end the loop at once.
    cfg.RetornoStatusLote.clear();
    log.Info("FRetornoStatusLote StatusLote Nota:" + numero);
    // At most 60 rounds. With the 2000 ms that FTransmitirXML passes, each takes at least 2.3
    // seconds plus the signer's own time, so the countdown shows rounds and not seconds.
    for (int i = 1; i <= 60; ++i) {
        if (fEnviarNFE()) fEnviarNFE()->MostraProgresso("Aguardando Retorno SEFAZ. (" + std::to_string(61 - i) + ")", true);
        plat::Sleep(intervaloMs);
        PExecutarWs(conexao, linha, resposta, a3, codEmpresa);
        log.Info("PExecutarWs " + NotaChave(numero, chave) + " Retorno:" + linha);
        plat::Sleep(300);
        if (plat::FileExists(resposta)) {
            FTratarMensagemStatusLote(conexao, codEmpresa, cfg.RetornoStatusLote, chaves, series, numeros, resposta);
            log.Info("MRetorno, " + NotaChave(numero, chave) + " Retorno:" + cfg.RetornoStatusLote);
            // Clearing the text means asking again. That is done for the first 14 rounds; if the
            // lot is still in process in round 15, the text stays, the loop ends and the clerk is
            // told so.
            if (cfg.RetornoStatusLote == "EmProcessamento" && i <= 14) cfg.RetornoStatusLote.clear();
        }
        // Any text left standing ends the loop, a rejection as much as a success. A round without
        // an answer file leaves it empty and the next round begins.
        if (!cfg.RetornoStatusLote.empty()) break;
    }
    const std::string& r = cfg.RetornoStatusLote;
    // Success becomes an empty message. A denial and the program's own refusal pass unchanged, no
    // answer or an unknown lot becomes kSemResposta, and only what remains is marked as a
    // rejection by the authority.
    if (r == "Processado")
        mensagem.clear();
    else if (r == "EmProcessamento")
        mensagem = "Lote em processamento";
    else if (r.substr(0, 12) == "Uso Denegado")
        mensagem = r;
    else if (r == "LoteNaoLocalizado" || r.empty())
        mensagem = kSemResposta;
    else if (nfeVinculo::Recusa(r))
        // The program's own refusal of the answer is no rejection of the authority's.
        mensagem = r;
    else
        mensagem = "-Rejeicao-" + r;
    log.Info("Result RetornoStatusLote, " + NotaChave(numero, chave) + " Retorno:" + mensagem);
}

// ---- transmission

bool TClassGerarXmlNfe::FNotaEmContingenciaSVC(plat::db::Connection& conexao, const std::string& numNF,
                                               const std::string& codEmpresa, const std::string& serie) {
    // The flag of the transmission under way comes first and spares the query. Otherwise the
    // note's own STATUSCONTING decides, and a note without a row counts as not in contingency.
    if (Configuracao().EnvioSVCAtivo) return true;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT STATUSCONTING FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = "
             ":SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(SerieGravada(serie));
    q.Open();
    return !q.Eof() && q.FieldByName("STATUSCONTING").AsString() == "SVC";
}

// Carries one lot from the connection check to its final result. It takes a lot number, signs if
// an A3 certificate has still to do so, checks the contingency service when that is the route,
// sends, polls for the result if needed and, on any failure text, asks about the note by its key.
// An empty mensagem at the end means success. Messages, log and working files go by the first note
// of the lists.
void TClassGerarXmlNfe::FTransmitirXML(plat::db::Connection& conexao, const std::string& codEmpresa,
                                       std::string& mensagem, bool svc, bool envioCompleto,
                                       bool continuaConsulta, std::vector<std::string>& chaves,
                                       std::vector<std::string>& series, std::vector<std::string>& numeros) {
    TConfiguracaoEmissaoNFe& cfg = Configuracao();
    TLog& log = RetornaLog();
    const std::string numero = Primeiro(numeros), chave = Primeiro(chaves);
    const std::string nc = NotaChave(numero, chave);
    std::string ultimaResposta;
    mensagem.clear();
    try {
        cfg.CaminhoAssinador = assinador::Programa(assinador::kProgramaNFe);
        std::string uf;
        RetornaEstadoFilial(conexao, codEmpresa, uf);
        // The parameter can only switch contingency on here; a flag already set stays. The last
        // line of the method clears it for the next note.
        if (!cfg.EnvioSVCAtivo) cfg.EnvioSVCAtivo = svc;

        // A short drop of the line is given time: after this check come up to three more, 200 ms
        // apart, and then a final one with true.
        bool conectado = VerificaConexaoInternet(false);
        log.Info("Verificando conexão internet, " + nc);
        for (int i = 0; i < 3 && !conectado; ++i) {
            plat::Sleep(200);
            conectado = VerificaConexaoInternet(false);
            log.Info("Testando conexão " + nc);
        }
        if (!conectado && !VerificaConexaoInternet(true)) {
            mensagem = "Falha de comunicação com a internet.";
            log.Info("Falha de comunicação com a internet. " + nc);
            // throw 0 is the way out once mensagem is settled. The empty catch (int) takes it, so
            // the clean-up, the start of the distribution and the reset of the contingency flag
            // still run; a plain return would skip them.
            throw 0;
        }

        // A signature that failed earlier is reported before a lot number is taken for a note that
        // could not be sent.
        if (FalhaAssinaturaA3) {
            mensagem = "Erro ao assinar XML.\rVerifique se o certificado digital A3 está conectado.";
            throw 0;
        }

        PCarregaParametrosNFe(codEmpresa);
        log.Info("FTransmitirXML " + nc);
        std::string lote;
        // On failure FBuscarNumeroLote's text parameter is used as the reason and not as a number.
        if (!FBuscarNumeroLote(conexao, lote)) throw plat::Exception(lote);
        FGravaIniAssinador(conexao, lote, codEmpresa);
        const bool a3 = TCertificadoDigitalBO::getInstancia().CertificadoA3(
            codEmpresa, TSessao::getInstancia().getSerialMaquina());

        const ParanfeEnvio p = LeParanfeEnvio(conexao, codEmpresa);
        const std::string pasta = p.DiretorioXML;
        const std::string cUF = std::to_string(RetornaCodigoUF(uf));

        // With an A3 certificate and a complete sending, one run of the signer does all the steps,
        // and this block only reads its results and leaves. The steps after it are for the other
        // cases.
        if (a3 && envioCompleto) {
            // The files of an earlier run go first, so that what is read after this one cannot
            // come from another note.
            DeletarArquivo(assinador::NaPasta(pasta, assinador::kRetornoA3));
            DeletarArquivo(assinador::NaPasta(pasta, "soap_log.txt"));
            const std::string linha =
                assinador::LinhaComando(cfg.CaminhoAssinador, assinador::kEnvioCompleto, {cUF, numero});
            log.Info("Executando enviocompleto " + nc);
            const std::string procA3 = assinador::NaPasta(pasta, "ProcA3" + numero);
            PExecutarWs(conexao, linha, procA3, true, codEmpresa);
            std::string erroA3;
            // Errors of the certificate or the signer are looked for first; only without one is
            // the authority's answer evaluated.
            TTrataRetornoCertificadoA3(conexao, FilialLogadaOu(codEmpresa), procA3)
                .RetornaMensagemErro(erroA3);
            if (!erroA3.empty()) {
                mensagem = erroA3;
            } else {
                FAvaliaRetornoCertA3(conexao, codEmpresa, mensagem,
                                     assinador::NaPasta(pasta, assinador::RetStatus(numero)), chaves, series,
                                     numeros);
                log.Info("Avalia RetornoCertA3, " + nc + " Retorno:" + mensagem);
            }
            // Naming the transcript's base as the last answer lets the clean-up at the end remove
            // it when the note went through.
            ultimaResposta = procA3;
            throw 0;
        }
        if (a3) {
            // A signed file already in the folder is used again; signing takes place only when
            // there is none.
            const std::string assinada = assinador::NaPasta(pasta, assinador::NFeAssinada(numero));
            if (!plat::FileExists(assinada)) {
                log.Info("Assinando XML, " + nc);
                std::string erro;
                FAssinaNFe(conexao, erro, "S", numero, codEmpresa, pasta, cfg.CaminhoAssinador);
                if (!erro.empty()) {
                    mensagem = erro;
                    throw 0;
                }
                log.Info("Gravando NFe Assinada, " + nc);
                // The signed text has to be in COMPLNFE before the sending, because MontaNfeProc
                // reads it from there to build the distribution document.
                FGravarNFEAssinada(conexao, codEmpresa, erro, plat::SplitLines(plat::ReadFileBytes(assinada)), chave,
                                   Primeiro(series), numero);
                if (!erro.empty()) {
                    mensagem = erro;
                    throw 0;
                }
            }
            if (!plat::FileExists(assinador::NaPasta(pasta, assinador::XmlLote(numero))))
                FMontaArquivoLote(conexao, codEmpresa, p.VersaoEnviLoteXML, pasta, series, numeros);
        }

        const bool rotaSVC = FNotaEmContingenciaSVC(conexao, numero, codEmpresa, Primeiro(series)) ||
                             cfg.EnvioSVCAtivo;
        std::string grupoSVC;
        if (rotaSVC) {
            log.Info("Verifica se Webservice SVC está Ativo " + nc);
            // The contingency group goes by the branch's state, and the same group then gives the
            // address of the sending below.
            RetornaGrupoEstado(conexao, FilialLogadaOu(codEmpresa), grupoSVC);
            std::string urlSVC, erroStatus, recibo;
            FRetornaURLWebService(conexao, grupoSVC, urlSVC, p.VersaoLayout, p.TipoAmbiente, "1");
            FConsultaStatusServico(conexao, numero, erroStatus, urlSVC, codEmpresa);
            const std::string retSit = assinador::NaPasta(pasta, assinador::RetSitWs(numero));
            // Even when the check reports an error, the answer file is processed, because the
            // message for the clerk comes from there and not from erroStatus.
            if (!erroStatus.empty()) {
                FAtualizaStatusRetorno(conexao, codEmpresa, mensagem, chaves, series, numeros, recibo, retSit, 1);
                throw 0;
            }
            std::string situacao;
            // An empty situacao means that the service is running and the sending may go on; any
            // text stops it.
            FAtualizaStatusRetorno(conexao, codEmpresa, situacao, chaves, series, numeros, recibo, retSit, 1);
            log.Info("Avalia RetornoCertA3, " + nc + " Retorno:" + situacao);
            if (!situacao.empty()) {
                mensagem = situacao;
                throw 0;
            }
            // The files of the check are removed only once the service is known to be up; when it
            // is not, they stay on disk with the reason.
            DeletarArquivo(retSit);
            DeletarArquivo(retSit + ".txt");
            DeletarArquivo(assinador::NaPasta(pasta, assinador::ConsSitWs(numero)));
        }

        const std::string resposta = assinador::NaPasta(pasta, assinador::RetEnvio(numero));
        // Set before the signer runs, so the clean-up knows which files belong to this sending.
        ultimaResposta = resposta;
        std::string url;
        // In contingency the address comes from the SVC group, otherwise from the company's own
        // UFWS.
        FRetornaURLWebService(conexao, rotaSVC ? grupoSVC : p.UFWS, url, p.VersaoLayout, p.TipoAmbiente, "2");
        if (url.empty()) {
            mensagem = "A URL para envio do lote para SEFAZ não foi cadastrada.";
            throw 0;
        }
        const std::string linha = assinador::LinhaComando(
            cfg.CaminhoAssinador, assinador::kEnvia,
            {url, assinador::UfVersao(cUF, p.VersaoCabecXML), assinador::NaPasta(pasta, assinador::XmlLote(numero)),
             resposta});
        log.Info("ExecutarWs, " + nc + " MParametros:" + linha);
        PExecutarWs(conexao, linha, resposta, a3, codEmpresa);
        log.Info("FAguardaArqRetorno " + nc);
        std::string recibo;
        if (!FAguardaArqRetorno(resposta, true)) {
            // The signer's reason (an answer cut, not XML, refused) says what happened; the answer
            // file's path on this machine says nothing to the clerk.
            std::string fatal;
            LerErroFatal(resposta, fatal);
            // LerErroFatal puts "-" in front of the reason, and it is taken off here: "-Timeout"
            // is shown as "Timeout". A lone "-" means that the line after the marker was blank, so
            // the not-found text is used.
            mensagem = fatal.size() > 1 && fatal[0] == '-' ? fatal.substr(1) : NaoEncontrado(resposta);
            log.Info("ArqRetorno, " + nc + " Retorno:" + mensagem);
        } else {
            // The stop may have been asked for after the wait ended. Leaving here means that the
            // answer is not recorded and mensagem stays empty.
            if (CancelamentoSolicitado()) throw 0;
            FAtualizaStatusRetorno(conexao, codEmpresa, mensagem, chaves, series, numeros, recibo, resposta, 2);
            log.Info("ArqRetorno, " + nc + " Retorno:" + mensagem);
        }
        // There is nothing to poll for when a message already exists, or when the answer was
        // synchronous and the caller did not ask to go on. In the remaining cases the receipt just
        // obtained is used to fetch the result. A text holding "- Rejeicao:" gets the same
        // "-Rejeicao-" mark that FRetornoStatusLote gives.
        if (!mensagem.empty() || (cfg.EnvioSincronoAtivo && !continuaConsulta)) {
            if (plat::Trim(mensagem).find("- Rejeicao:") != std::string::npos) mensagem = "-Rejeicao-" + mensagem;
        } else {
            log.Info("Aguarda Retorno Status Lote " + nc);
            FRetornoStatusLote(conexao, codEmpresa, mensagem, 2000, chaves, series, numeros, recibo);
            // From here on the lot result is the latest answer, so it takes the place of the
            // sending's file in the clean-up.
            ultimaResposta = assinador::NaPasta(p.DiretorioXML, assinador::RetStatus(numero));
            log.Info("Retorno Status Lote, " + nc + " Retorno:" + mensagem);
        }
        // In doubt the authority is asked about the invoice itself: an authorised one ends well.
        if (!mensagem.empty()) {
            log.Info("PConsultarChaveAcesso " + nc);
            // An answer the query refused to record (a protocol another invoice holds...) is what
            // the clerk reads: the authority holds the invoice, its rejection of the sending is
            // not the end of it.
            std::string recusa;
            // This matters when the note was authorised but its answer was lost, or when a
            // repeated sending was rejected: true from the query clears the failure. If the query
            // fails without a refusal, the first message stands.
            if (PConsultarChaveAcesso(conexao, codEmpresa, false, chave, Primeiro(series), numero, &recusa))
                mensagem.clear();
            else if (!recusa.empty())
                mensagem = recusa;
            log.Info("Aguarda Retorno Status Lote " + nc + " Retorno Consulta:" + mensagem);
        }
    } catch (int) {
    } catch (const std::exception& e) {
        // A failure becomes text here instead of leaving the method, so the steps below run after
        // it too.
        mensagem = TextoDaFalha(e);
    }
    log.Info("Fim FTransmitirXML " + nc);
    // The working files go only after success. After a failure they stay, transcript included, and
    // show what was sent and what came back.
    if (mensagem.empty() && !ultimaResposta.empty()) {
        const std::string pasta = cfg.DiretorioXML;
        DeletarArquivo(ultimaResposta);
        DeletarArquivo(ultimaResposta + ".txt");
        DeletarArquivo(assinador::NaPasta(pasta, "ProcA3" + numero + ".txt"));
        DeletarArquivo(assinador::NaPasta(pasta, assinador::RetStatus(numero)));
        DeletarArquivo(assinador::NaPasta(pasta, assinador::RetStatus(numero)) + ".txt");
        DeletarArquivo(assinador::NaPasta(pasta, assinador::ConsLote(numero)));
    }
    plat::Sleep(1000);
    try {
        // The distribution queue is started whatever became of this note, since notes recorded
        // earlier may be waiting in it.
        RetornaThreadTransmissao().Iniciar(
            FilialLogadaOu(codEmpresa), plat::FormatDateTime("dd/mm/yyyy", TSessao::getInstancia().getDataMovimento()), 0);
    } catch (const std::exception& e) {
        // The invoice's outcome stands; the queue is taken up by the next start.
        log.Erro(std::string("Distribuição: ") + e.what());
    }
    // The flag is shared by the whole program. Left on, it would send the next note to the
    // contingency service, because FNotaEmContingenciaSVC looks at it before the note's own data.
    cfg.EnvioSVCAtivo = false;
}

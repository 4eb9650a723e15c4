// Query of an NF-e by its access key and the authority's service status, through the signer.
#include <exception>

#include "bindings/orders/retconssitnfe.h"
#include "core/conexao.h"
#include "fiscal-helpers/fusohorario.h"
#include "bindings/nfe/retconsstatserv.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/atualizarnfe.h"
#include "nfe/sending/emissaonfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/nfecert.h"
#include "nfe/sending/retornoa3.h"
#include "nfe/sending/utilnfe.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "nfe/sending/auxiliarnfe.h"

using namespace nfeenvio;

namespace {

struct ParanfeConsulta {
    std::string DiretorioXML, TipoAmbiente, UFWS, VersaoCabecXML, VersaoConsSitXML, VersaoLayout,
        VersaoDadosCabecXML, VersaoProcLoteXML, PortalFiscal;
};

// Reads with FindField, so a column the table does not have gives "" just like a null one, instead
// of an error. A branch without a row gets the structure with every text empty, and callers have
// to test what they depend on, as FConsultaStatusServico does with TipoAmbiente.
ParanfeConsulta LeParanfeConsulta(plat::db::Connection& conexao, const std::string& codEmpresa) {
    ParanfeConsulta p;
    plat::db::Query q(conexao);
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
    p.VersaoConsSitXML = campo("VERSAOCONSSITXML");
    p.VersaoLayout = campo("VERSAOLAYOUT");
    p.VersaoDadosCabecXML = campo("VERSAODADOSCABECXML");
    p.VersaoProcLoteXML = campo("VERSAOPROCLOTEXML");
    p.PortalFiscal = campo("PORTALFISCAL");
    return p;
}

// The answer depends on the branch and on the serial of the machine the session runs on, so the
// same branch may differ between machines.
bool A3(const std::string& codEmpresa) {
    return TCertificadoDigitalBO::getInstancia().CertificadoA3(codEmpresa, TSessao::getInstancia().getSerialMaquina());
}

// Here mm is the month and nn the minutes: 5 March 2024 at 14:07:09 gives "050324140709".
std::string Carimbo() {
    return plat::FormatDateTime("ddmmyyhhnnss", plat::Now());
}

// "dd/mm/yyyy hh:nn:ss" of an answer's date-time.
std::string DataHoraTexto(const std::string& t) {
    // Cuts by fixed positions, so a text shorter than 19 characters gives "" instead of a failing
    // substr. "2024-03-05T14:07:09-03:00" becomes "05/03/2024 14:07:09"; the offset is dropped and
    // the hour is not converted.
    if (t.size() < 19) return {};
    return t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4) + " " + t.substr(11, 8);
}

// The value is inserted as it stands, and an empty one still gives the opening and closing tags,
// so the element is present either way.
std::string El(const char* tag, const std::string& v) {
    return std::string("<") + tag + ">" + v + "</" + tag + ">";
}

} // namespace

// The order of tpAmb, xServ and chNFe is fixed by the schema's sequence and must be kept when
// something is added here.
void TClassGerarXmlNfe::MontaConsSitNFe(const std::string& arquivo, const std::string& chave,
                                        const std::string& versao, const std::string& ambiente) {
    plat::WriteFileBytes(arquivo, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><consSitNFe xmlns=\"") +
                                      kNamespaceNFe + "\" versao=\"" + versao + "\">" + El("tpAmb", ambiente) +
                                      "<xServ>CONSULTAR</xServ>" + El("chNFe", chave) + "</consSitNFe>\r\n");
}

// Rewrites the answer of a single-invoice query in the form of a lot result. PConsultarChaveAcesso
// stores it in RETORNOENVIOXML, where ConfereChaveRetorno later loads it with the lot result's
// reader. That is why the outer cStat is always 104, the value that check demands, while the
// invoice's own status sits in the protocol group.
std::string TClassGerarXmlNfe::MontaRetConsReciNFe(const std::string& chave, const std::string& versao,
                                                   const std::string& arquivoRetorno,
                                                   const std::string& namespaceNFe) {
    // An empty version becomes "SEF". The same value fills the version attributes and both
    // verAplic elements, so verAplic here is not the one the authority sent.
    const std::string versaoLote = versao.empty() ? std::string("SEF") : versao;
    auto r = retConsSitNFeXsd::LoadretConsSitNFe(arquivoRetorno);
    // Only the protocol about this key goes in: another note's beside it is not this one's.
    nfeVinculo::Enviado enviado;
    // Only the key is set, so the protocol is matched by key alone; the number, series and signed
    // document are not given to the check.
    enviado.chave = chave;
    const nfeVinculo::Vinculo v = nfeVinculo::ProtocoloDoArquivo(arquivoRetorno, enviado);
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe xmlns=\"" + namespaceNFe +
                    "\" versao=\"" + versaoLote + "\">" + El("tpAmb", r->Get_tpAmb()) + El("verAplic", versaoLote) +
                    El("nRec", r->Get_cUF()) + El("cStat", "104") + El("xMotivo", r->Get_xMotivo()) +
                    El("cUF", r->Get_cUF());
    t += "<protNFe versao=\"" + versaoLote + "\"><infProt>";
    // Without a valid protocol the infProt group is still written, but empty, so a reader finds
    // the structure and no authorisation in it.
    if (v.valido) {
        const nfeVinculo::Campos& inf = v.campos;
        t += El("tpAmb", inf.tpAmb) + El("verAplic", versaoLote) + El("chNFe", chave) + El("dhRecbto", inf.dhRecbto) +
             El("nProt", inf.nProt) + El("digVal", inf.digVal) + El("cStat", inf.cStat) + El("xMotivo", inf.xMotivo);
        if (Configuracao().IncluirMensagemSEFAZ) t += El("cMsg", inf.cMsg) + El("xMsg", inf.xMsg);
    }
    t += "</infProt></protNFe></retConsReciNFe>";
    return t;
}

// Has four outcomes: no file, a file that cannot be loaded, a refused protocol, and an answer that
// was read. The first two set only mensagem and leave cStat, protocolo and dataHora as the caller
// passed them, so callers should start with these empty.
void TClassGerarXmlNfe::LerRetornoConsulta(plat::db::Connection& conexao, const std::string& arquivo,
                                           const std::string& chave, std::string& cStat, std::string& protocolo,
                                           std::string& dataHora, std::string& mensagem) {
    if (!FAguardaArqRetorno(arquivo, false)) {
        // FConsultaNota compares this text literally to tell that no answer came; change both
        // together.
        mensagem = "Arquivo da consulta não foi retornado.";
        return;
    }
    std::shared_ptr<retConsSitNFeXsd::TXMLTRetConsSitNFe> r;
    try {
        r = retConsSitNFeXsd::LoadretConsSitNFe(arquivo);
    } catch (const std::exception&) {
        mensagem = "Arquivo de retorno da consulta " + arquivo + " não encontrado no diretório.";
        return;
    }
    // A protocol another invoice holds is shown as the refusal it is, never as this one's authorisation.
    const nfeVinculo::Vinculo v = nfeVinculo::ConsultaDoArquivo(
        arquivo, nfeVinculo::EnviadoPelaChave(conexao, {"COMPLNFE", "NUMNF", "NFEASSINADAXML"}, chave));
    // An answer with no protocol at all passes, because the query's own status is still worth
    // showing. One that has a protocol which fails the check is refused, and the emptied cStat is
    // what lets PConsultarChaveAcesso recognise the refusal.
    if (!v.vazio && !v.valido) {
        cStat.clear();
        protocolo.clear();
        dataHora.clear();
        mensagem = v.erro;
        return;
    }
    // This is the status of the query answer itself. The protocol has its own cStat, which
    // PConsultarChaveAcesso checks separately before recording an authorisation.
    cStat = r->Get_cStat();
    mensagem = TMensagemnfeDao(conexao).RetornaMensagem(cStat, r->Get_xMotivo());
    dataHora = v.valido ? DataHoraTexto(v.campos.dhRecbto) : std::string();
    protocolo = v.valido ? v.campos.nProt : std::string();
}

// Runs one query from end to end: writes the request, finds the service address, starts the
// signer, checks for a certificate error and reads the answer. Nothing is written to the invoice's
// row here; that is left to PConsultarChaveAcesso. The shared configuration keeps the program
// path, folder and UFWS set on the way.
void TClassGerarXmlNfe::FConsultaNota(plat::db::Connection& conexao, const std::string& chave,
                                      std::string& mensagem, bool svc, const std::string& codEmpresa,
                                      std::string& protocolo, std::string& dataHora, std::string& mensagemRetorno,
                                      std::string& cStat) {
    TConfiguracaoEmissaoNFe& cfg = Configuracao();
    cfg.CaminhoAssinador = assinador::Programa(assinador::kProgramaNFe);
    const ParanfeConsulta p = LeParanfeConsulta(conexao, codEmpresa);
    cfg.DiretorioXML = p.DiretorioXML;
    cfg.UFWS = p.UFWS;
    const bool a3 = A3(codEmpresa);
    // The request is named by the time and the answer by the key. PConsultarChaveAcesso depends on
    // the latter, since it rebuilds the answer's path from the key to read the file again.
    const std::string pedido = assinador::NaPasta(p.DiretorioXML, assinador::Consulta(Carimbo()));
    const std::string resposta = assinador::NaPasta(p.DiretorioXML, assinador::RetConsulta(chave));
    MontaConsSitNFe(pedido, chave, p.VersaoConsSitXML, p.TipoAmbiente);
    // An invoice of the SVC route is asked of the authoriser of its state's group.
    if (svc) RetornaGrupoEstado(conexao, FilialLogadaOu(codEmpresa), cfg.UFWS);
    std::string url, uf;
    // Uses cfg.UFWS and not p.UFWS, because on the SVC route the line above has replaced it with
    // the group "VA" or "VR".
    FRetornaURLWebService(conexao, cfg.UFWS, url, p.VersaoLayout, p.TipoAmbiente, "6");
    RetornaEstadoFilial(conexao, codEmpresa, uf);
    // The code in the command is that of the branch's own state even on the SVC route; only the
    // address changes with the group.
    const std::string linha = assinador::LinhaComando(
        cfg.CaminhoAssinador, assinador::kConsultaNota,
        {url, assinador::UfVersao(std::to_string(RetornaCodigoUF(uf)), p.VersaoConsSitXML), pedido, resposta});
    FGravaIniAssinador(conexao, "", codEmpresa);
    // An answer left by an earlier query is not this query's answer.
    DeletarArquivo(resposta);
    PExecutarWs(conexao, linha, resposta, a3, codEmpresa);
    std::string erroA3;
    // Asked before the answer is read: with a certificate error the method ends here, leaving
    // cStat and mensagemRetorno as the caller passed them.
    TTrataRetornoCertificadoA3(conexao, codEmpresa, resposta).RetornaMensagemErro(erroA3);
    if (!erroA3.empty()) {
        mensagem = erroA3;
        return;
    }
    LerRetornoConsulta(conexao, resposta, chave, cStat, protocolo, dataHora, mensagemRetorno);
    // mensagem tells only whether an answer arrived. A refusal or rejection by the authority also
    // gives "Concluído.", and its reason is in mensagemRetorno.
    mensagem = mensagemRetorno == "Arquivo da consulta não foi retornado." ? mensagemRetorno : "Concluído.";
}

// Queries the key and records the result in the invoice's row. True means the row was updated and
// committed with an authorised status. False covers the rest, including a status accepted by
// StatusCodigo125, which is recorded as well. recusa may be null; an ordinary rejection leaves it
// empty, while a refused answer or an error puts its text there.
bool TClassGerarXmlNfe::PConsultarChaveAcesso(plat::db::Connection& conexao, const std::string& codEmpresa,
                                              bool semSVC, const std::string& chave, const std::string& serie,
                                              const std::string& numNF, std::string* recusa) {
    if (recusa) recusa->clear();
    const ParanfeConsulta p = LeParanfeConsulta(conexao, codEmpresa);
    // With semSVC set the contingency lookup is skipped altogether and the normal route is used.
    const bool svc = !semSVC && FNotaEmContingenciaSVC(conexao, numNF, codEmpresa, serie);
    // These must start empty: when the query ends early cStat is never assigned, and the empty
    // value then leads to the return of false below.
    std::string mensagem, protocolo, dataHora, mensagemRetorno, cStat;
    FConsultaNota(conexao, chave, mensagem, svc, codEmpresa, protocolo, dataHora, mensagemRetorno, cStat);
    // An answer its reader refused (a protocol another invoice holds...) is told, not just logged.
    if (recusa && cStat.empty() && nfeVinculo::Recusa(mensagemRetorno)) *recusa = mensagemRetorno;
    // Any other status ends here without touching the row, so a failed or rejected query never
    // overwrites what was recorded before.
    if (!StatusAutorizado(cStat) && !StatusCodigo125(cStat)) return false;
    const std::string resposta = assinador::NaPasta(p.DiretorioXML, assinador::RetConsulta(chave));
    try {
        auto r = retConsSitNFeXsd::LoadretConsSitNFe(resposta);
        // What is recorded comes only from the one protocol about this invoice: an authorisation
        // needs it, and no other note's protocol is ever written here.
        const nfeVinculo::Vinculo v =
            nfeVinculo::ProtocoloDoArquivo(resposta, EnviadoNFe(conexao, codEmpresa, chave, numNF, serie));
        // Two cases are refused: a protocol that is present but fails the check, and an authorised
        // query status without a valid protocol whose own cStat is authorised too. A status
        // accepted only by StatusCodigo125 may come without a protocol and goes on.
        if ((!v.vazio && !v.valido) || (StatusAutorizado(cStat) && (!v.valido || !StatusAutorizado(v.campos.cStat)))) {
            const std::string motivo = v.erro.empty() ? SemProtocoloNFe(chave) : v.erro;
            RetornaLog().Info("PConsultarChaveAcesso Nota:" + numNF + " " + motivo);
            if (recusa) *recusa = motivo;
            return false;
        }
        // Points into v, which lives until the end of the block. It is null when the answer had no
        // protocol; the protocol and date are then written from empty texts.
        const nfeVinculo::Campos* inf = v.valido ? &v.campos : nullptr;
        const std::string retorno = MontaRetConsReciNFe(chave, p.VersaoProcLoteXML, resposta, p.PortalFiscal);
        // An authorised invoice is stored with its own protocol group, as the sending stores it (a
        // group stored before stays).
        std::string proc =
            StatusAutorizado(cStat) ? MontaNfeProc(conexao, true, resposta, codEmpresa, numNF, serie) : std::string();
        // A document without its protocol group is dropped here, so the update leaves
        // PROTNFEASSINADAXML out and the stored content stays.
        if (!TemGrupoDeProtocolo(proc)) proc.clear();
        IniciaTransacao(conexao, 1);
        // A stored document with its protocol group stays as it is (read by the documents' reader,
        // in the transaction that writes).
        if (!proc.empty()) {
            plat::db::Query g(conexao);
            g.SetSQL("SELECT PROTNFEASSINADAXML FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND "
                     "SERIE = :SERIE");
            g.ParamByName("CODEMPRESA").AsString(codEmpresa);
            g.ParamByName("NUMNF").AsString(numNF);
            g.ParamByName("SERIE").AsString(SerieGravada(serie));
            g.Open();
            // Emptying proc is enough to protect the stored group, since the SQL text and the
            // binding below both depend on it.
            if (!g.Eof() && TemGrupoDeProtocolo(g.FieldByName("PROTNFEASSINADAXML").AsString())) proc.clear();
        }
        plat::db::Query w(conexao);
        // The PROC placeholder exists only when proc has content, and the binding uses the same
        // test; the two conditions must stay equal.
        w.SetSQL(std::string("UPDATE COMPLNFE SET STATUS = :STATUS, STATUSPROC = :STATUSPROC, PROTOCOLO = :PROTOCOLO, "
                             "DATAHORAPROTOCOLO = :DATAHORA, RETORNOENVIOXML = :RETORNO") +
                 (proc.empty() ? "" : ", PROTNFEASSINADAXML = :PROC") +
                 " WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
        if (!proc.empty()) w.ParamByName("PROC").AsString(proc);
        // Only two kinds of status get past the earlier test: those of StatusCodigo125 are kept as
        // "E", the authorised ones as "A", a letter FConfereProtocolo accepts once a protocol is
        // stored.
        w.ParamByName("STATUS").AsString(StatusCodigo125(cStat) ? "E" : "A");
        w.ParamByName("STATUSPROC").AsString(cStat);
        w.ParamByName("PROTOCOLO").AsString(inf ? inf->nProt : std::string());
        w.ParamByName("DATAHORA").AsDateTime(ConverteDataHoraSEFAZ(inf ? inf->dhRecbto : std::string()));
        w.ParamByName("RETORNO").AsString(retorno);
        w.ParamByName("CODEMPRESA").AsString(codEmpresa);
        w.ParamByName("NUMNF").AsString(numNF);
        w.ParamByName("SERIE").AsString(SerieGravada(serie));
        w.ExecSQL();
        // Gone meanwhile: recorded nowhere, so no success.
        if (w.RowsAffected() == 0) throw plat::Exception(nfeVinculo::NotaNaoExisteMais("NF-e", numNF, serie));
        // Reached only when a row was updated. With none, the exception above goes to this
        // method's own catch, which cancels the transaction and hands the text to recusa.
        ConfirmaTransacao(conexao, 1);
        return StatusAutorizado(r->Get_cStat());
    } catch (const std::exception& e) {
        CancelaTransacao(conexao, 1);
        RetornaLog().Info("PConsultarChaveAcesso Nota:" + numNF + " " + e.what());
        if (recusa) *recusa = e.what();
        return false;
    }
}

void TClassGerarXmlNfe::MontaConsStatServ(const std::string& uf, const std::string& arquivo,
                                          const std::string& versao, const std::string& ambiente) {
    plat::WriteFileBytes(arquivo, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><consStatServ xmlns=\"") +
                                      kNamespaceNFe + "\" versao=\"" + versao + "\">" + El("tpAmb", ambiente) +
                                      El("cUF", std::to_string(RetornaCodigoUF(uf))) +
                                      "<xServ>STATUS</xServ></consStatServ>\r\n");
    // Waits for the request just written, not for an answer, so the file is there before a command
    // naming it is run. The result is not used.
    FAguardaArqRetorno(arquivo, false);
}

// An empty mensagem at the end means the service is available; otherwise it holds the reason. The
// order matters: parameters are checked before files are written, the signer is brought up to date
// before it is run, and an old answer is deleted before the new one is awaited.
void TClassGerarXmlNfe::FConsultaStatusServico(plat::db::Connection& conexao, const std::string& identificador,
                                               std::string& mensagem, const std::string& urlDada,
                                               const std::string& codEmpresa) {
    // Cleared at the start so that a failure noted by an earlier operation is not taken for one of
    // this query.
    FalhaAssinaturaA3 = false;
    mensagem.clear();
    const ParanfeConsulta p = LeParanfeConsulta(conexao, codEmpresa);
    // Covers a null or missing column and also a branch with no row at all, since the reader then
    // returns every text empty.
    if (p.TipoAmbiente.empty()) {
        mensagem = "Falta informação do tipo de ambiente nos parametros da NFe.";
        return;
    }
    // Errors in writing the signers or schemas are not caught here; they reach the caller before
    // any request is written.
    TAtualizarNFe(conexao, codEmpresa).AtualizarArquivos();
    TConfiguracaoEmissaoNFe& cfg = Configuracao();
    cfg.CaminhoAssinador = assinador::Programa(assinador::kProgramaNFe);
    const bool a3 = A3(codEmpresa);
    cfg.VersaoLayout = p.VersaoLayout;
    std::string uf;
    RetornaEstadoFilial(conexao, codEmpresa, uf);
    // Request and answer share the identifier. FGravaRetornoCertA3 builds the same answer name
    // from the invoice number when it fills SITSERVXML.
    const std::string pedido = assinador::NaPasta(p.DiretorioXML, assinador::ConsSitWs(identificador));
    const std::string resposta = assinador::NaPasta(p.DiretorioXML, assinador::RetSitWs(identificador));
    MontaConsStatServ(uf, pedido, p.VersaoDadosCabecXML, p.TipoAmbiente);
    std::string url;
    FRetornaURLWebService(conexao, p.UFWS, url, p.VersaoLayout, p.TipoAmbiente, "1");
    if (!urlDada.empty()) url = urlDada;
    // Set after the given address has taken precedence over the one looked up, so the shared
    // configuration holds the address really used, or "" when there is none.
    cfg.URLWebService = url;
    if (url.empty()) {
        mensagem = "A URL para a consulta da situação do serviço na SEFAZ não foi cadastrada.";
        // The request is already on disk at this point, so this exit removes it, as do the
        // certificate error exit and the normal end.
        DeletarArquivo(pedido);
        return;
    }
    DeletarArquivo(resposta);
    const std::string linha = assinador::LinhaComando(
        cfg.CaminhoAssinador, assinador::kStatus,
        {url, assinador::UfVersao(std::to_string(RetornaCodigoUF(uf)), p.VersaoCabecXML), pedido, resposta});
    FGravaIniAssinador(conexao, "", codEmpresa);
    // An answer left by an earlier query is not this query's answer.
    DeletarArquivo(resposta);
    PExecutarWs(conexao, linha, resposta, a3, codEmpresa);
    std::string erroA3;
    TTrataRetornoCertificadoA3(conexao, codEmpresa, resposta).RetornaMensagemErro(erroA3);
    if (!erroA3.empty()) {
        mensagem = erroA3;
        DeletarArquivo(pedido);
        return;
    }
    if (FAguardaArqRetorno(resposta, false)) {
        auto r = retConsStatServ::LoadretConsStatServ(resposta);
        const std::string cStat = r->Get_cStat(), dh = r->Get_dhRecbto();
        // The authority's clock is kept only from a time that names its offset.
        if (!cStat.empty() && dh.size() >= 25 && (dh[dh.size() - 6] == '-' || dh[dh.size() - 6] == '+') &&
            dh[dh.size() - 3] == ':') {
            try {
                // For "2024-03-05T14:07:09-03:00", 25 characters long, the sign is at position 19
                // and the colon at 22; this passes "-03:00", "05/03/2024" and "14:07:09". A time
                // ending in "Z" has only 20 characters and is not stored.
                TFusoHorarioBO::getInstancia(&conexao).GravarUltimoHorarioSEFAZ(
                    dh.substr(dh.size() - 6), dh.substr(8, 2) + "/" + dh.substr(5, 2) + "/" + dh.substr(0, 4),
                    dh.substr(11, 8));
            } catch (const std::exception&) {
            }
        }
        // 107 and 113 both count as available and leave the message empty. 114 gets the prefix
        // "SVC desabilitada" ahead of the message text, and any other status, an empty one
        // included, shows its message.
        if (cStat == "107" || cStat == "113")
            mensagem.clear();
        else if (cStat == "114")
            mensagem = "SVC desabilitada" + TMensagemnfeDao(conexao).RetornaMensagem(cStat, r->Get_xMotivo());
        else
            mensagem = TMensagemnfeDao(conexao).RetornaMensagem(cStat, r->Get_xMotivo());
    } else {
        // Without an answer the reason may be in the signer's fatal error text. A leading '-'
        // marks one to be shown and is cut off: "-Falha" becomes "Falha". Any other text, or none,
        // gives the generic message with the file's path.
        std::string fatal;
        LerErroFatal(resposta, fatal);
        if (!fatal.empty() && fatal[0] == '-')
            mensagem = fatal.substr(1);
        else
            mensagem = "Arquivo de retorno " + resposta + " não encontrado no diretório.";
    }
    // Only the request is removed; the answer stays on disk, where FGravaRetornoCertA3 can still
    // read it.
    DeletarArquivo(pedido);
}

// The empty address makes the query use the one registered for the branch's UFWS, layout version
// and environment.
void TClassGerarXmlNfe::PConsultarStatusServico(plat::db::Connection& conexao, const std::string& identificador,
                                                std::string& mensagem, const std::string& codEmpresa) {
    FConsultaStatusServico(conexao, identificador, mensagem, "", codEmpresa);
}

// The issuing run of one NF-e: refusals, build, signing, store of the signed document, lot file.
#include "nfe/sending/emissaonfe.h"

#include <exception>

#include "bindings/nfe/vinculo.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/atualizarnfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/nfecert.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "nfe/sending/auxiliarnfe.h"

using G = TClassGerarXmlNfe;

using namespace nfeenvio;

namespace {

TfEnviarNFE* g_tela = nullptr;
FabricaEnviarNFE g_fabricaTela = nullptr;

std::string SufixoNotaChave(const std::string& numNF, const std::string& chave) {
    return ". Nota:" + numNF + " ChaveAcesso:" + chave;
}

// Decides which way FGravarNFEAssinada derives the electronic series. Surrounding blanks are
// ignored, while an empty text, a sign or a letter gives false: " 1 " passes, "" and "U1" do not.
bool SoAlgarismos(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// Keeps one zero when nothing else is left: "001" becomes "1", and both "000" and an empty text
// become "0".
std::string SemZerosEsquerda(const std::string& texto) {
    std::string t = plat::Trim(texto);
    const auto i = t.find_first_not_of('0');
    return i == std::string::npos ? "0" : t.substr(i);
}

// The series as COMPLNFE holds it: the store writes it left-filled to two characters, so every
// read pads it the same way (a caller passing "1" finds the row written as "01"). Longer series
// stay whole.
} // namespace

TfEnviarNFE* fEnviarNFE() { return g_tela; }
// Stores the bare pointer and takes no ownership; nullptr unregisters. A screen has to be
// unregistered before it is destroyed, or fEnviarNFE would hand out a dead pointer.
void DefineEnviarNFE(TfEnviarNFE* tela) { g_tela = tela; }
void DefineFabricaEnviarNFE(FabricaEnviarNFE fabrica) { g_fabricaTela = fabrica; }
// The screen made by the factory is kept in g_tela, so a second call returns the same one instead
// of making another.
TfEnviarNFE* CriaEnviarNFE() {
    if (!g_tela && g_fabricaTela) g_tela = g_fabricaTela();
    return g_tela;
}

// Built on the first call and handed out by reference, so a value set by one step is seen by the
// next. That is how the environment reaches FGravarNFEAssinada without being one of its
// parameters.
TConfiguracaoEmissaoNFe& TClassGerarXmlNfe::Configuracao() {
    static TConfiguracaoEmissaoNFe configuracao;
    return configuracao;
}

// Copies the branch parameters into the shared settings. It has to run before a step reads the
// layout version, the environment, the folder or the log setting.
void TClassGerarXmlNfe::PCarregaParametrosNFe(const std::string& codEmpresa) {
    TParanfe* p = TParametrosBO::getInstancia().getParanfe(codEmpresa);
    if (p) {
        TConfiguracaoEmissaoNFe& c = Configuracao();
        // The flags of a transmission stay with it; everything read from the branch is replaced.
        c.VersaoLayout = p->Versaolayout;
        c.VersaoAplicacao = p->Versaoapl;
        c.EnvioSincronoAtivo = p->Usaenviosincrono == 1;
        c.UFWS = p->Ufws;
        c.DiretorioXML = p->Diretorioxml;
        // An unset environment, 0, becomes an empty text and not "0", which is what lets
        // GerarXMLNFe refuse the run; 2 becomes "2".
        c.TipoAmbiente = p->Tipoambiente == 0 ? std::string() : std::to_string(p->Tipoambiente);
        c.Log = p->Log;
        c.Contingencia = p->Contingencia;
        c.VersaoProcLoteXML = p->Versaoproclotexml;
        c.VersaoEnviLoteXML = p->Versaoenvilotexml;
        c.VersaoDadosCabecXML = p->Versaodadoscabecxml;
        c.VersaoCabecXML = p->Versaocabecxml;
    }
    // The parameter record came from this instance, so the copying above must be finished before
    // the instance is destroyed.
    TParametrosBO::DestroyInstancia();
}

// The single test for a stored cancellation. The early status check and the store of the signed
// document both go through it, so they refuse the same rows.
bool TClassGerarXmlNfe::CancelamentoRegistrado(const std::string& texto, const std::string& chave) {
    return nfeVinculo::CancelamentoGuardado(texto, chave);
}

// Returns the reason why the invoice may not be issued again, or an empty text when it may, which
// includes an invoice with no COMPLNFE row yet. The series is padded as the store writes it, so
// "1" finds the row held as "01".
std::string TClassGerarXmlNfe::FVerificaSituacaoNota(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                     const std::string& numNF, const std::string& serie) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CANCELXML, STATUS, PROTOCOLO, DATAHORAPROTOCOLO FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA "
             "AND NUMNF = :NUMNF AND SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(SerieGravada(serie));
    q.Open();
    if (q.Eof()) return {};
    std::string mensagem;
    // Authorised means all three together: status A, a protocol that is not blank and a protocol
    // date. A row with status A but no date does not block a new issue.
    if (q.FieldByName("STATUS").AsString() == "A" && !plat::Trim(q.FieldByName("PROTOCOLO").AsString()).empty() &&
        !q.FieldByName("DATAHORAPROTOCOLO").IsNull())
        mensagem = "Nota fiscal já foi autorizada.";
    // Tested last so that it replaces the text above: an invoice authorised first and cancelled
    // later is reported as cancelled.
    if (CancelamentoRegistrado(q.FieldByName("CANCELXML").AsString())) mensagem = "Nota fiscal já foi cancelada.";
    return mensagem;
}

// True when the invoice has items that lack a CSOSN although the branch needs one; GerarXMLNFe
// then stops before a file is written.
bool TClassGerarXmlNfe::FVerificaCSOSN(plat::db::Connection& conexao, const std::string& numNF,
                                       const std::string& codEmpresa, const std::string& serie) {
    // The code is demanded just for tax regime "1"; a branch under another regime passes without a
    // look at its items.
    if (RetornaRegimeTributario(conexao, codEmpresa) != "1") return false;
    plat::db::Query q(conexao);
    // Items whose product type is S are left out of the count. The left join with COALESCE keeps
    // an item whose product is not registered, so a blank code there still counts.
    q.SetSQL("SELECT COUNT(*) AS QTD FROM NFSAIDI I LEFT JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
             "WHERE I.CODEMPRESA = :CODEMPRESA AND I.NUMNF = :NUMNF AND I.SERIE = :SERIE "
             "AND (I.CODCSOSN IS NULL OR TRIM(I.CODCSOSN) = '') AND COALESCE(P.TIPOPROD, '') <> 'S'");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    return q.FieldByName("QTD").AsInteger() > 0;
}

// Writes the opening part of the lot and leaves the enviNFe element open; the caller appends the
// signed invoice and the closing tag. The lot number goes out fifteen wide, so 123 is written as
// 000000000000123.
std::string TClassGerarXmlNfe::MontaCabecalhoLote(const std::string& versao, const std::string& numeroLote,
                                                  bool sincrono) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"") + kNamespaceNFe +
           "\" versao=\"" + versao + "\"><idLote>" + StrZero(numeroLote, 15) + "</idLote><indSinc>" +
           (sincrono ? "1" : "0") + "</indSinc>";
}

// On true, numero holds the next lot number; on false it holds the error text instead, which
// GerarXMLNFe puts in its message.
bool TClassGerarXmlNfe::FBuscarNumeroLote(plat::db::Connection& conexao, std::string& numero) {
    try {
        plat::db::Query q(conexao);
        // Gen_id advances the generator outside transaction control, so a rollback does not give
        // the number back. Gaps in the lot numbers are normal, and two runs do not draw the same
        // one.
        q.SetSQL("Select Gen_id( G_IDLOTENFE, 1 ) Proximo From RDB$Database");
        q.Open();
        numero = q.FieldByName("Proximo").AsString();
        return true;
    } catch (const std::exception& e) {
        CancelaTransacao(conexao, 1);
        numero = e.what();
        return false;
    }
}

void TClassGerarXmlNfe::FRetornaSerieSintegraFiliais(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                     std::string& serie) {
    RetornaLog().Info("FRetornaSerieSintegraFiliais Empresa: " + codEmpresa);
    // Cleared first, so a branch without a row yields an empty series and not what the caller had
    // in the variable.
    serie.clear();
    plat::db::Query q(conexao);
    q.SetSQL("SELECT SERIESINTEGRA FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (!q.Eof()) serie = q.FieldByName("SERIESINTEGRA").AsString();
    RetornaLog().Info("Fim FRetornaSerieSintegraFiliais [" + serie + "]");
}

// Inserts or updates the COMPLNFE row inside its own transaction, then reads it back. The caller
// looks at erro alone: empty means the row is committed with status I, and exceptions do not leave
// this method.
void TClassGerarXmlNfe::FGravarNFEAssinada(plat::db::Connection& conexao, const std::string& codEmpresa,
                                           std::string& erro, const std::vector<std::string>& linhas,
                                           const std::string& chaveAcesso, const std::string& serie,
                                           const std::string& numNF) {
    TLog& log = RetornaLog();
    log.Info("FGravarNFEAssinada Nota: " + numNF + " ChaveAcesso:" + chaveAcesso);
    erro.clear();
    // The padded form serves as the COMPLNFE key in the search, the write and the final check;
    // mixing it with the raw series would miss the row and insert a second one.
    const std::string serieGravada = SerieGravada(serie);
    try {
        IniciaTransacao(conexao, 1);
        plat::db::Query q(conexao);
        q.SetSQL("SELECT SERIE, CANCELXML, MOTIVOCANC, CHAVEACESSOORIGINAL FROM COMPLNFE WHERE CODEMPRESA = "
                 ":CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("NUMNF").AsString(numNF);
        q.ParamByName("SERIE").AsString(serieGravada);
        q.Open();
        const bool existe = !q.Eof();
        std::string chaveOriginal;
        if (existe) {
            // Checked again here, within the writing transaction, because building and signing
            // have taken time since GerarXMLNFe looked. The early return must roll back first, or
            // the transaction would stay open.
            if (CancelamentoRegistrado(q.FieldByName("CANCELXML").AsString())) {
                erro = "A nota fiscal eletrônica " + numNF + " está cancelada e não poderá ser emitida.\r" +
                       "Pesquise esta nota fiscal na opção de pesquisa status NF-e no menu NF-e.";
                q.Close();
                CancelaTransacao(conexao, 1);
                log.Info("Fim FGravarNFEAssinada [" + erro + "]");
                return;
            }
            chaveOriginal = q.FieldByName("CHAVEACESSOORIGINAL").AsString();
        }
        q.Close();

        std::string serieArquivo;
        // A series with letters has no number to put in the electronic file, so the one registered
        // for the branch is taken. A numeric series just loses its leading zeros, "001" giving
        // "1".
        if (!SoAlgarismos(serie)) {
            FRetornaSerieSintegraFiliais(conexao, codEmpresa, serieArquivo);
        } else {
            serieArquivo = SemZerosEsquerda(serie);
            // With this parameter at 1, a row in NUMERACAOSERIENFE overrides the number derived
            // above; without such a row the derived number stands.
            TParaDiv* pd = TParametrosBO::getInstancia().getParaDiv("UTILIZASERIEELETRONICA");
            if (pd && pd->CampoInteger == 1) {
                plat::db::Query s(conexao);
                s.SetSQL("SELECT SERIEELETRONICA FROM NUMERACAOSERIENFE WHERE SERIE = :SERIE AND CODEMPRESA = "
                         ":CODEMPRESA");
                s.ParamByName("SERIE").AsString(serie);
                s.ParamByName("CODEMPRESA").AsString(codEmpresa);
                s.Open();
                if (!s.Eof()) serieArquivo = s.FieldByName("SERIEELETRONICA").AsString();
            }
        }

        // Joins the lines with CR LF between them and none at the end: "a" and "b" give "a\r\nb".
        // An empty list, as the A3 path passes, stores an empty document.
        std::string documento;
        for (size_t i = 0; i < linhas.size(); ++i) {
            if (i) documento += "\r\n";
            documento += linhas[i];
        }

        plat::db::Query w(conexao);
        if (existe) {
            log.Info("FGravarNFEAssinada AtualizacaoComplNFe Nota: " + numNF + " ChaveAcesso:" + chaveAcesso);
            w.SetSQL("UPDATE COMPLNFE SET STATUS = :STATUS, NFEASSINADAXML = :NFEASSINADAXML, CHAVEACESSO = "
                     ":CHAVEACESSO, TIPOAMBIENTE = :TIPOAMBIENTE, SERIEARQUIVOELETRONICO = :SERIEARQUIVOELETRONICO, "
                     "CHAVEACESSOORIGINAL = :CHAVEACESSOORIGINAL WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF "
                     "AND SERIE = :SERIE");
        } else {
            log.Info("FGravarNFEAssinada InsercaoComplNFe Nota: " + numNF + " ChaveAcesso:" + chaveAcesso);
            w.SetSQL("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, NFEASSINADAXML, CHAVEACESSO, "
                     "TIPOAMBIENTE, SERIEARQUIVOELETRONICO, CHAVEACESSOORIGINAL) VALUES (:CODEMPRESA, :NUMNF, "
                     ":SERIE, :STATUS, :NFEASSINADAXML, :CHAVEACESSO, :TIPOAMBIENTE, :SERIEARQUIVOELETRONICO, "
                     ":CHAVEACESSOORIGINAL)");
        }
        w.ParamByName("CODEMPRESA").AsString(codEmpresa);
        w.ParamByName("NUMNF").AsString(numNF);
        w.ParamByName("SERIE").AsString(serieGravada);
        w.ParamByName("STATUS").AsString("I");
        w.ParamByName("NFEASSINADAXML").AsString(documento);
        w.ParamByName("CHAVEACESSO").AsString(chaveAcesso);
        w.ParamByName("TIPOAMBIENTE").AsString(Configuracao().TipoAmbiente);
        w.ParamByName("SERIEARQUIVOELETRONICO").AsString(serieArquivo);
        // The first key ever stored is kept. If an invoice was issued with key K1 and is built
        // again with K2, CHAVEACESSO becomes K2 while CHAVEACESSOORIGINAL stays K1.
        w.ParamByName("CHAVEACESSOORIGINAL").AsString(plat::Trim(chaveOriginal).empty() ? chaveAcesso : chaveOriginal);
        w.ExecSQL();
        ConfirmaTransacao(conexao, 1);

        // An UPDATE that matches no row raises no error, so the outcome is confirmed by reading
        // the status back after the commit.
        plat::db::Query c(conexao);
        c.SetSQL("SELECT STATUS FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
        c.ParamByName("CODEMPRESA").AsString(codEmpresa);
        c.ParamByName("NUMNF").AsString(numNF);
        c.ParamByName("SERIE").AsString(serieGravada);
        c.Open();
        if (c.Eof() || c.FieldByName("STATUS").AsString() != "I")
            erro = "Não existe o registro correspondente da nota fiscal eletrônica na tabela complnfe.";
    } catch (const std::exception& e) {
        CancelaTransacao(conexao, 1);
        erro = e.what();
        log.Erro("FGravarNFEAssinada " + erro);
    }
    log.Info("Fim FGravarNFEAssinada [" + erro + "]");
}

// Must run before signing: the signature covers the text of the invoice, and a change made
// afterwards would invalidate it.
void TClassGerarXmlNfe::RemoverNamespaceVazio(const std::string& arquivo) {
    const std::string texto = plat::ReadFileBytes(arquivo);
    plat::WriteFileBytes(arquivo, plat::ReplaceAll(texto, "xmlns=\"\"", ""));
}

// Number, series and key are appended to the caller's lists as soon as the XML is built, so they
// stay filled when signing or storing fails later. The caller has to pass empty lists if it means
// to read the first entry.
void TClassGerarXmlNfe::GerarXMLNFe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                                    bool flagExecucao, bool faturar, std::vector<std::string>& chaves,
                                    std::vector<std::string>& series, std::vector<std::string>& numeros,
                                    const std::string& gerarLote, const std::string& serie, const std::string& numNF,
                                    const std::string& tpEmis) {
    TConfiguracaoEmissaoNFe& cfg = Configuracao();
    // Deployment and the two refusals raise to the caller.
    TAtualizarNFe(conexao, codEmpresa).AtualizarArquivos();
    erro = FVerificaSituacaoNota(conexao, codEmpresa, numNF, serie);
    if (!erro.empty()) return;
    if (FVerificaCSOSN(conexao, numNF, codEmpresa, serie)) {
        erro = "Existem produtos com o código de CSOSN em branco.";
        return;
    }

    cfg.CaminhoAssinador = assinador::Programa(assinador::kProgramaNFe);
    cfg.FlagExecucao = flagExecucao;
    erro.clear();
    std::string chave;
    try {
        FGravaIniAssinador(conexao, "", codEmpresa);
        // The settings have to be loaded before the log is started, because the log setting is one
        // of them.
        PCarregaParametrosNFe(codEmpresa);
        IniciaLog("NFe", cfg.Log);
        TLog& log = RetornaLog();
        log.Info("GerarXMLNFe Nota:" + numNF);
        // Both values go into the invoice itself, so a branch without them is refused before the
        // engine is called.
        if (cfg.VersaoLayout.empty() || cfg.TipoAmbiente.empty()) {
            erro = "Deverá ser informado os parâmetros de versão e tipo de ambiente da NF-e.";
            return;
        }
        std::string certificadoA3 = "N";
        if (TCertificadoDigitalBO::getInstancia().CertificadoA3(codEmpresa, TSessao::getInstancia().getSerialMaquina()))
            certificadoA3 = "S";

        log.Info("Processar Nota Fiscal" + SufixoNotaChave(numNF, chave));
        TConfiguracaoNFe config;
        config.TipoAmbiente = cfg.TipoAmbiente;
        config.VersaoAplicacao = cfg.VersaoAplicacao;
        config.VersaoLayout = cfg.VersaoLayout;
        config.DiretorioXML = cfg.DiretorioXML;
        config.FlagExecucao = flagExecucao;
        config.Log = [&log](const std::string& linha) { log.Info(linha); };
        plat::db::Query cabecalho(conexao);
        FGerarXML(conexao, cabecalho, config, codEmpresa, numNF, serie, tpEmis, cfg.DiretorioXML, chave, faturar,
                  erro);
        if (!erro.empty()) return;
        log.Info("Processou Nota Fiscal" + SufixoNotaChave(numNF, chave));
        numeros.push_back(numNF);
        series.push_back(plat::Trim(serie));
        chaves.push_back(chave);

        const std::string xmlNFe = assinador::NaPasta(cfg.DiretorioXML, assinador::XmlNFe(numNF));
        RemoverNamespaceVazio(xmlNFe);

        // With an A3 certificate in an execution run, the row is stored with no signed text and
        // the method ends here. No signer call, no lot file and no deletion follow, so the built
        // XML stays in the folder.
        if (certificadoA3 == "S" && flagExecucao) {
            log.Info("Gravar NFEAssinada CertificadoA3" + SufixoNotaChave(numNF, chave));
            FGravarNFEAssinada(conexao, codEmpresa, erro, {}, chave, serie, numNF);
            return;
        }

        log.Info("Assina NFe" + SufixoNotaChave(numNF, chave));
        FAssinaNFe(conexao, erro, certificadoA3, numNF, codEmpresa, cfg.DiretorioXML, cfg.CaminhoAssinador);
        log.Info("GerarXMLNFe RetornoFAssinaNFe Nota:" + numNF + " Retorno:" + erro);
        // Without this return, the next lines would read a signed file that is absent or left from
        // an earlier attempt.
        if (!erro.empty()) return;

        const std::string assinada = assinador::NaPasta(cfg.DiretorioXML, assinador::NFeAssinada(numNF));
        const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(assinada));
        FGravarNFEAssinada(conexao, codEmpresa, erro, linhas, chave, serie, numNF);
        log.Info("Gravar NFEAssinada" + SufixoNotaChave(numNF, chave) + " Retorno:" + erro);
        log.Info("GerarXMLNFe RetornoFGravarNFeAssinada Nota:" + numNF + " Retorno:" + erro);
        if (!erro.empty()) return;

        if (gerarLote == "S") {
            std::string lote;
            long long numeroLote = 0;
            bool ok = FBuscarNumeroLote(conexao, lote);
            if (ok) {
                // Conversion doubles as a check that the generator gave a number. If it fails,
                // lote still holds the text received, and that text ends up in the message below.
                try {
                    numeroLote = std::stoll(plat::Trim(lote));
                } catch (const std::exception&) {
                    ok = false;
                }
            }
            if (!ok) {
                erro = "Erro ao buscar número do lote. Motivo: " + lote;
                return;
            }
            std::string texto = MontaCabecalhoLote(cfg.VersaoEnviLoteXML, std::to_string(numeroLote),
                                                   cfg.EnvioSincronoAtivo);
            // The signed file is copied in byte for byte, since reformatting it would break the
            // signature.
            texto += plat::ReadFileBytes(assinada);
            texto += "\r\n</enviNFe>\r\n";
            plat::WriteFileBytes(assinador::NaPasta(cfg.DiretorioXML, assinador::XmlLote(numNF)), texto);
        }
        // The unsigned file is removed just on full success; an earlier return leaves it in the
        // folder beside whatever was produced.
        plat::DeleteFile(xmlNFe);
    } catch (const std::exception& e) {
        erro = e.what();
    }
}

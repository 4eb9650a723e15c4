// Second stage of an NFC-e emission, on the window's transmission thread with a connection of its
// own: send the batch through the signer, read the sending answer, have the result read, fall
// back to the query by key when the outcome is doubtful, and record what failed.
#include <atomic>
#include <cctype>
#include <exception>
#include <functional>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/consumoindevido.h"
#include "fiscal-docs/nfce/execucaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/nfce/retconsrecinfenfce.h"
#include "bindings/nfe/retenvinfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/retornoa3.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "fiscal-docs/nfce/auxiliarnfce.h"

using plat::db::Query;

using namespace nfceaux;

using N = TClassGerarXmlNFCe;

namespace {


// Written as the last answer in COMPLNFCE when the connectivity probe fails; the clerk gets a
// different text through erro.
const char* const kSemComunicacao = "SEM COMUNICAÇÃO COM A SEFAZ";



// One place builds the working file names, so the step that writes a file and the step that waits
// for it agree on padding and series. An empty ext gives the bare name, to which ErroAssinadorNFCe
// adds its own ".txt".
std::string Arquivo(const std::string& pasta, const char* prefixo, const std::string& numero, const std::string& serie,
                    const char* ext) {
    return assinador::NaPasta(pasta, N::NomeArquivo(prefixo, numero, SerieArq(serie), ext));
}

// The digits from the start of the text.
int Digitos(const std::string& t) {
    int n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A missing row and a value other than 1 both read as off, so a company without the parameter
// needs no row.
bool ParametroEmpresa(plat::db::Connection& cn, const std::string& codEmpresa, const char* chave) {
    Query q(cn);
    q.SetSQL("SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = :E AND ID_DESCRICAO = :D");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("D").AsString(chave);
    q.Open();
    return !q.Eof() && q.FieldByName("CAMPOINTEGER").AsInteger() == 1;
}

// MATCHING on company and description makes a repeated call rewrite the same row instead of adding
// a second one.
void LigaParametroEmpresa(plat::db::Connection& cn, const std::string& codEmpresa, const char* chave) {
    Query q(cn);
    q.SetSQL("UPDATE OR INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES (:E, :D, 'I', 1) "
             "MATCHING (ID_CODEMPRESA, ID_DESCRICAO)");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("D").AsString(chave);
    q.ExecSQL();
}

} // namespace

bool FalhaAssinaturaA3NFCe() { return FalhaAssinaturaA3; }

// The signer's output is expected beside its answer, in a file of the same name plus ".txt". The
// message is the line after the first one holding kErroFatal: with lines command, marker, "X" the
// result is "X". Empty covers three cases: no capture file, no marker, or a marker with nothing
// after it yet.
std::string TClassGerarXmlNFCe::ErroAssinadorNFCe(const std::string& arquivoRetorno) {
    const std::string captura = arquivoRetorno + ".txt";
    if (!plat::FileExists(captura)) return "";
    const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(captura));
    // The first line is the command line, which may name anything: only the output is searched.
    for (std::size_t i = 1; i < linhas.size(); ++i)
        if (linhas[i].find(assinador::kErroFatal) != std::string::npos) return i + 1 < linhas.size() ? linhas[i + 1] : "";
    return "";
}

// Looks before it sleeps, so a file already there costs no wait, and looks once more after the
// limit passes. With segundos = 1 the checks fall at about 0, 300, 600, 900 and 1200 ms; with 0
// there is still one pause and a second look.
bool TClassGerarXmlNFCe::AguardaArquivo(const std::string& arquivo, int segundos) {
    int testes = 0;
    for (;;) {
        ++testes;
        if (plat::FileExists(arquivo)) return true;
        plat::Sleep(300);
        if (testes * 300 > segundos * 1000) return plat::FileExists(arquivo);
    }
}

// Waits at most 101 rounds of 300 ms, about 30 seconds, and gives up early once the signer's
// capture shows a fatal error. False therefore means either timeout or signer failure;
// ErroAssinadorNFCe on the same path tells them apart.
bool TClassGerarXmlNFCe::FAguardaArqRetorno(const std::string& arquivo, bool contagem) {
    TLog& log = RetornaLog();
    int contador = 30;
    long long segundoAnterior = 0;
    for (int i = 1; i <= 101; ++i) {
        plat::Sleep(300);
        log.Info("Aguardando Retorno SEFAZ, Aguarda ArqRetorno");
        // Integer division turns rounds into whole seconds, so the countdown moves once a second
        // and not on each round: round 4 is 1200 ms, second 1, and shows 30; round 100 is second
        // 30 and shows 1.
        const long long segundo = i * 300LL / 1000;
        if (contagem && segundo != segundoAnterior && contador > 0) {
            segundoAnterior = segundo;
            nfceexecucao::Mostra("Aguardando Retorno SEFAZ. (" + std::to_string(contador) + ")");
            --contador;
        }
        log.Info("Aguardando Retorno SEFAZ, Aguarda ArqRetorno " + arquivo);
        // The answer is tested before the capture, so a file that did arrive wins over an error
        // line in the output.
        if (plat::FileExists(arquivo)) return true;
        const std::string erro = ErroAssinadorNFCe(arquivo);
        log.Info("Avaliar Retorno Exec " + erro);
        if (!erro.empty()) return false;
    }
    return false;
}

// A plain byte search, with no XML parsing: it tells which kind of answer a file holds before a
// reader is chosen. A missing file counts as not containing the text.
bool TClassGerarXmlNFCe::ArquivoContemTexto(const std::string& texto, const std::string& arquivo) {
    return plat::FileExists(arquivo) && plat::ReadFileBytes(arquivo).find(texto) != std::string::npos;
}

// Stamps the note's row with the current time and the outcome. It only updates, so a note without
// a COMPLNFCE row leaves no trace.
void TClassGerarXmlNFCe::FGravaUltimaTransmissao(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                 const std::string& texto, const std::string& serie,
                                                 const std::string& numero) {
    Query q(conexao);
    q.SetSQL("UPDATE COMPLNFCE SET ULTIMATRANSMISSAO = :D, ULTIMORETORNOSEFAZ = :T WHERE CODEMPRESA = :E AND "
             "NUMNFCE = :N AND SERIE = :S");
    q.ParamByName("D").AsDateTime(plat::Now());
    // At most the first 100 bytes are stored; a shorter text goes in whole.
    q.ParamByName("T").AsString(texto.substr(0, 100));
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(SerieBD(serie));
    q.ExecSQL();
}

// Turns the item number of a rejection into "code - description", read from the signed XML stored
// in the database. The text is set only on success; any failure leaves as a plat::Exception with
// the working file already removed.
void TClassGerarXmlNFCe::RetornaItemRejeitado(const std::string& numero, const std::string& serie, std::string& texto,
                                              plat::db::Connection& conexao, const std::string& codEmpresa, int item) {
    // Declared outside the try so that the handler can delete the file; while it is still empty,
    // nothing has been written.
    std::string arquivo;
    try {
        Query q(conexao);
        q.SetSQL("SELECT NFCEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numero);
        q.ParamByName("S").AsString(SerieBD(serie));
        q.Open();
        if (q.Eof()) throw plat::Exception("Nota não encontrada.");
        const std::string xml = q.FieldByName("NFCEASSINADAXML").AsString();
        arquivo = assinador::NaPasta(RetornaCampoParaNFCe(conexao, codEmpresa, "DIRETORIOXML"),
                                     "NFE_ASSINADA" + plat::PadLeft(numero, 8, '0') + "_" + serie + ".XML");
        plat::WriteFileBytes(arquivo, xml);
        // The unique_ptr frees the document on each way out, the throws and the return inside the
        // loop included. NONET keeps libxml2 from fetching anything over the network.
        std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
            xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS), xmlFreeDoc);
        if (!doc) throw plat::Exception("XML inválido.");
        // Depth first: a node is compared, then its children, then its next sibling, and the first
        // match wins. The comparison uses the local name, so the note's default namespace does not
        // get in the way. It is a std::function because the lambda has to call itself.
        std::function<xmlNodePtr(xmlNodePtr, const char*)> acha = [&](xmlNodePtr n, const char* nome) -> xmlNodePtr {
            for (; n; n = n->next) {
                if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == nome) return n;
                if (xmlNodePtr f = acha(n->children, nome)) return f;
            }
            return nullptr;
        };
        xmlNodePtr inf = acha(xmlDocGetRootElement(doc.get()), "infNFe");
        if (!inf) throw plat::Exception("Grupo infNFe não encontrado.");
        int contador = 0;
        // Only direct children of infNFe count, and the item is the position among the det
        // elements starting at 1, not the value of an attribute. For item 2 the other groups and
        // the first det are passed over and the second det is used.
        for (xmlNodePtr d = inf->children; d; d = d->next) {
            if (d->type != XML_ELEMENT_NODE || std::string(reinterpret_cast<const char*>(d->name)) != "det") continue;
            if (++contador != item) continue;
            xmlNodePtr prod = acha(d->children, "prod");
            // A missing element gives an empty text rather than an error. xmlNodeGetContent
            // returns a copy that the caller must free, hence the xmlFree after it has been moved
            // into the string; the result goes to CP1252 like the rest of the program's text here.
            auto valor = [&](const char* nome) {
                xmlNodePtr n = prod ? acha(prod->children, nome) : nullptr;
                xmlChar* t = n ? xmlNodeGetContent(n) : nullptr;
                std::string s = t ? reinterpret_cast<const char*>(t) : "";
                xmlFree(t);
                return plat::Utf8ToCp1252(s);
            };
            texto = valor("cProd") + " - " + valor("xProd");
            plat::DeleteFile(arquivo);
            return;
        }
        throw plat::Exception("Item " + std::to_string(item) + " não encontrado.");
    } catch (const std::exception& e) {
        if (!arquivo.empty()) plat::DeleteFile(arquivo);
        throw plat::Exception(std::string("Não foi possivel localizar o item rejeitado.\r\n") + e.what());
    }
}

// Reads the sending answer and reports through erro: empty lets the caller go on to the result,
// "CONTINGENCIA" marks a service out of reach, anything else is the reason. A rejection counted in
// the synchronous branches leaves erro empty on purpose of the flow: the caller then reads the
// same file again for its result.
void TClassGerarXmlNFCe::FAtualizaStatusRetorno(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                std::string& erro, const std::vector<std::string>& chaves,
                                                const std::vector<std::string>& series,
                                                const std::vector<std::string>& numeros, std::string& recibo,
                                                const std::string& arquivo, int tipo, const std::string& uf) {
    erro.clear();
    recibo.clear();
    // 1
    if (!plat::FileExists(arquivo)) {
        erro = "Arquivo de retorno " + arquivo + " não encontrado no diretório.";
        return;
    }
    // 2: a leading declaration followed by another one is dropped
    {
        std::string texto;
        // Joining the lines lets the search below find a second declaration wherever the line
        // breaks fall.
        for (const std::string& l : plat::SplitLines(plat::ReadFileBytes(arquivo))) texto += l;
        // All three signs are required before the file is rewritten: a declaration at the start,
        // then another one and "UTF-8" after its end. XML allows a declaration only at the very
        // beginning, so "<?xml ...?><?xml ... UTF-8?><ret/>" would not parse until the first is
        // cut. Other files stay as received.
        if (texto.rfind("<?xml", 0) == 0) {
            const auto fim = texto.find("?>");
            if (fim != std::string::npos && texto.find("UTF-8", fim + 2) != std::string::npos &&
                texto.find("<?xml", fim + 2) != std::string::npos)
                plat::WriteFileBytes(arquivo, texto.substr(fim + 2));
        }
    }
    // This type carries no note: it returns before any row is marked or any rejection counted, and
    // only status 107 leaves erro empty.
    if (tipo == 1) {
        auto r = retEnviNFe::LoadretEnviNFe(arquivo);
        if (r->Get_cStat() != "107") erro = r->Get_xMotivo();
        return;
    }
    // 3
    for (std::size_t i = 0; i < numeros.size() && i < series.size(); ++i) {
        try {
            Query q(conexao);
            q.SetSQL("UPDATE COMPLNFCE SET STATUS = 'E' WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
            q.ParamByName("E").AsString(codEmpresa);
            q.ParamByName("N").AsString(numeros[i]);
            q.ParamByName("S").AsString(SerieBD(series[i]));
            q.ExecSQL();
        } catch (const std::exception& e) {
            erro = e.what();
        }
    }
    const bool sincrono = RetornaCampoParaNFCe(conexao, codEmpresa, "TIPOTRANSMISSAO") == "S";
    TConsumoIndevidoBO guarda(conexao);
    const std::string numero = Primeiro(numeros), serie = Primeiro(series);
    // 4
    if (uf != "AM" || !sincrono || !ArquivoContemTexto("retConsReciNFe", arquivo)) {
        auto r = retEnviNFe::LoadretEnviNFe(arquivo);
        const std::string cStat = r->Get_cStat();
        // Only the one protocol about the note sent says anything of it (a rejection to count, a
        // service out of reach); an answer about another note, or giving two outcomes, is refused
        // by the reader of the result.
        const nfeVinculo::Vinculo v = nfeVinculo::ProtocoloDoArquivo(
            arquivo, EnviadoNFCe(conexao, codEmpresa, Primeiro(chaves), Primeiro(numeros), Primeiro(series)));
        const std::string cStatProt = v.valido ? v.campos.cStat : std::string();
        const std::string nRec = r->Get_infRec() ? r->Get_infRec()->Get_nRec() : std::string();
        if (uf == "AM") {
            // A synchronous 104 carries its protocols: it is no failure.
            if (cStat == "104" && Indisponivel(cStatProt)) erro = "CONTINGENCIA";
            else if (Indisponivel(cStat)) erro = "CONTINGENCIA";
            else if (cStat != "103" && !(sincrono && cStat == "104")) erro = r->Get_xMotivo();
            recibo = nRec;
        } else if (!sincrono) {
            if (cStat != "103") erro = Indisponivel(cStat) ? std::string("CONTINGENCIA") : r->Get_xMotivo();
            // The receipt is handed over even when erro is set; the synchronous branches below
            // leave it empty, since their result is in the answer itself.
            recibo = nRec;
        } else if (cStat == "104") {
            // An authorisation out of time (150) is an authorisation, not a rejection to count.
            if (!StatusAutorizado(cStatProt) && !cStatProt.empty()) {
                if (Indisponivel(cStatProt)) erro = "CONTINGENCIA";
                else guarda.registrarRejeicao(plat::StrToIntDef(cStatProt, 0), numero, serie);
            }
        } else if (cStat.empty()) {
            // With no status there is nothing to count as a rejection, so the reason goes straight
            // to the caller.
            erro = r->Get_xMotivo();
        } else if (Indisponivel(cStat)) {
            erro = "CONTINGENCIA";
        } else {
            guarda.registrarRejeicao(plat::StrToIntDef(cStat, 0), numero, serie);
        }
        return;
    }
    // 5
    auto r = retConsReciNFeNFCe::LoadRetConsReciNFeType(arquivo);
    int cStat = 0;
    // A status that cannot be read becomes 0, which differs from 104 and so follows the failure
    // path below.
    try {
        cStat = r->Get_cStat();
    } catch (const std::exception&) {
        cStat = 0;
    }
    if (cStat != 104) {
        guarda.registrarRejeicao(cStat, numero, serie);
        auto* prot = r->Get_protNFe();
        auto* inf = prot ? prot->Get_infProt() : nullptr;
        // The protocol's reason is about the note itself and is preferred; the reason of the whole
        // answer serves when there is no protocol.
        erro = inf ? inf->Get_xMotivo() : r->Get_xMotivo();
    }
}

// Runs one sending from the block check to the clean-up, with the outcome in erro: empty is
// success. The first entry of each list names the files and the log lines. Inside the try a step
// ends the run by setting erro and throwing 0, which skips the remaining steps but still reaches
// step 13.
void TClassGerarXmlNFCe::FTransmitirXML(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                                        TConfiguracaoNFCe& config, std::vector<std::string>& chaves,
                                        std::vector<std::string>& series, std::vector<std::string>& numeros) {
    erro.clear();
    const std::string numero = Primeiro(numeros), serie = Primeiro(series), chave = Primeiro(chaves);
    // 1
    {
        TConsumoIndevidoBO guarda(conexao);
        // Returns before the try, so a blocked company sends nothing, records nothing and does not
        // start the distribution at the end.
        if (guarda.bloqueadoPelaSefaz()) {
            erro = "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até " +
                   plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", guarda.bloqueadoAte()) + ".\r" +
                   "Por favor, aguarde este prazo para tentar novamente.";
            return;
        }
    }
    IniciaLog("NFCe", config.GerarLog ? "S" : "N");
    TLog& log = RetornaLog();
    // Stays true when the run ends before a usable answer, and is cleared only once the sending
    // answer has been accepted.
    bool distribuir = true;
    std::string pasta;
    try {
        // 2
        const std::string programa = assinador::Programa(assinador::kProgramaNFCe);
        std::string uf;
        RetornaEstadoFilial(conexao, codEmpresa, uf);
        const std::string cUF = std::to_string(RetornaCodigoUF(uf));
        FGravaIniAssinador(conexao, "", config, codEmpresa);
        pasta = RetornaCampoParaNFCe(conexao, codEmpresa, "DIRETORIOXML");
        // 3
        bool conectado = plat::ConnectivityProbe::Instance().Online();
        // Up to three more probes, 200 ms apart, so a brief drop in the connection does not end
        // the run.
        for (int i = 0; i < 3 && !conectado; ++i) {
            plat::Sleep(200);
            conectado = plat::ConnectivityProbe::Instance().Online();
        }
        // 4
        if (config.EmContingencia || conectado) {
            if (FalhaAssinaturaA3NFCe()) {
                erro = "Erro ao assinar XML.\rVerifique se o certificado digital A3 está conectado.";
                throw 0;
            }
        } else {
            erro = "Falha de comunicação com a internet.";
            FGravaUltimaTransmissao(conexao, codEmpresa, kSemComunicacao, serie, numero);
            throw 0;
        }
        // 5
        const std::string ufws = config.UFWS;
        log.Info("FTransmitirXML Nota:" + numero + " ChaveAcesso:" + chave);
        // 6
        if (config.UtilizaCertificadoA3) {
            const std::string assinada = Arquivo(pasta, "NFE_ASSINADA", numero, serie, ".XML");
            // A signed file already in the folder is reused: signing and recording it are both
            // skipped. The batch below has its own test, so it can be rebuilt without signing
            // again.
            if (!plat::FileExists(assinada)) {
                FAssinaNFCe(conexao, codEmpresa, erro, false, config.GerarLog, true, numero, SerieArq(serie), pasta,
                            programa);
                if (erro.empty() && !plat::FileExists(assinada)) {
                    // The empty extension matters: the capture is looked up as the bare name plus
                    // ".txt", not ".XML.txt".
                    const std::string linha = ErroAssinadorNFCe(Arquivo(pasta, "NFE_ASSINADA", numero, serie, ""));
                    erro = !linha.empty() ? "Não foi possível assinar o XML. Motivo: \r" + linha
                                          : "Arquivo de retorno " + assinada + " não encontrado no diretório.";
                }
                if (!erro.empty()) throw 0;
                FGravarNFCEAssinada(conexao, config, erro, true, assinada,
                                    plat::SplitLines(plat::ReadFileBytes(assinada)), chave, serie, numero);
                if (!erro.empty()) throw 0;
            }
            if (!plat::FileExists(Arquivo(pasta, "XML_LOTE", numero, serie, ".XML")))
                FGerarXMLLote(conexao, codEmpresa, config.VersaoEnviLote, pasta, series, numeros);
        }
        // 7
        std::string url;
        FRetornaURLWebService(conexao, ufws, url, config.VersaoLayout, config.TipoAmbiente, "2");
        if (url.empty()) {
            erro = "A URL para envio do lote para SEFAZ não foi cadastrada.";
            throw 0;
        }
        // 8
        const std::string lote = Arquivo(pasta, "XML_LOTE", numero, serie, ".XML");
        const std::string retEnvio = Arquivo(pasta, "RetEnvio", numero, serie, ".xml");
        // An old answer must go before the signer runs: AguardaArquivo takes the mere existence of
        // the file as arrival, so a leftover would be read as the answer to this sending.
        plat::DeleteFile(retEnvio);
        PExecutarWs(programa, {assinador::kEnvia, url, assinador::UfVersao(cUF, config.VersaoCabecalho), lote, retEnvio},
                    retEnvio, config.GerarLog, config.UtilizaCertificadoA3);
        // 9-10
        if (AguardaArquivo(retEnvio, config.TempoEsperaEnvio)) {
            std::string recibo;
            FAtualizaStatusRetorno(conexao, codEmpresa, erro, chaves, series, numeros, recibo, retEnvio, 2, ufws);
            // The query by key ends the run well when it records the authorisation; an answer it
            // refused to record (a protocol another note holds...) is what the clerk reads, and the
            // run goes into no contingency for a note the authority holds.
            auto consultaPorChave = [&] {
                std::string recusa;
                if (FConsultaAutorizacao(conexao, codEmpresa, config, chave, serie, numero, &recusa))
                    erro.clear();
                else if (!recusa.empty())
                    erro = recusa;
            };
            TConsumoIndevidoBO guarda(conexao);
            // For MT the query by key is also tried when the last counted rejection is one of
            // these codes or none at all (0), whatever the text in erro. It comes before the loop,
            // which handles only "CONTINGENCIA".
            if (ufws == "MT" && !erro.empty()) {
                const int ultima = guarda.ultimaRejeicao(numero, serie);
                if (ultima == 0 || ultima == 108 || ultima == 109 || ultima == 656 || ultima == 999)
                    consultaPorChave();
            }
            // At most two tries, and only while erro is still exactly "CONTINGENCIA": a recorded
            // authorisation empties it and a refusal replaces it, and both stop the loop.
            for (int i = 0; i < 2 && erro == "CONTINGENCIA"; ++i) consultaPorChave();
            if (erro.empty()) {
                // 10.4
                distribuir = false;
                // Synchronous sending finds the result in the answer already received; otherwise
                // it has to be asked for with the receipt.
                if (RetornaCampoParaNFCe(conexao, codEmpresa, "TIPOTRANSMISSAO") == "S")
                    FTrataRetornoSincronoNFCe(conexao, codEmpresa, erro, ArquivoRetConsulta(conexao, codEmpresa, chave),
                                              chaves, series, numeros, retEnvio);
                else
                    FRetornoStatusLote(conexao, codEmpresa, erro, config, chaves, series, numeros, recibo);
                // Any error left by the result gets one more query by key before it is recorded,
                // as the note may be authorised all the same.
                if (!erro.empty()) consultaPorChave();
                const auto item = erro.find("[nItem:");
                if (item != std::string::npos) {
                    // The tag is 7 characters long, so the digits start at position 7. From
                    // "Motivo [nItem:3]" the piece is "[nItem:3]", Digitos reads 3, and the text
                    // becomes "Motivo .\r\nItem: " plus the description. The piece runs to the end
                    // of the message, so whatever follows the tag is replaced too.
                    const std::string trecho = erro.substr(item);
                    std::string descricao;
                    RetornaItemRejeitado(numero, serie, descricao, conexao, codEmpresa, Digitos(trecho.substr(7)));
                    erro = plat::StringReplace(erro, trecho, ".\r\nItem: " + descricao,
                                               plat::rfReplaceAll | plat::rfIgnoreCase);
                }
                if (!erro.empty()) FGravaUltimaTransmissao(conexao, codEmpresa, erro, serie, numero);
                // The first such rejection turns the parameter on and invites a retry; once it is
                // on, the hint is not repeated. The hint is added after the record above, so the
                // database keeps only the reason.
                if (erro.find("GTIN (cEAN) sem informação") != std::string::npos &&
                    !ParametroEmpresa(conexao, codEmpresa, "ENVIARSEMGTIN")) {
                    LigaParametroEmpresa(conexao, codEmpresa, "ENVIARSEMGTIN");
                    erro += "\rTente transmitir novamente.";
                }
            } else {
                // 10.5
                FGravaUltimaTransmissao(conexao, codEmpresa, erro, serie, numero);
            }
        } else {
            // 11
            const std::string linha = ErroAssinadorNFCe(retEnvio);
            erro = !linha.empty() ? linha : "Arquivo de retorno " + retEnvio + " não encontrado no diretório.";
            // The real reason is recorded before erro may be replaced by "CONTINGENCIA" on the
            // next line; the other order would store the marker instead.
            FGravaUltimaTransmissao(conexao, codEmpresa, erro, serie, numero);
            if (config.EmContingencia) erro = "CONTINGENCIA";
        }
    } catch (int) {
        // a step ended the run with its error
    } catch (const std::exception& e) {
        // 12
        erro = e.what();
    }
    // 13
    log.Info("Fim FTransmitirXML Nota:" + numero + " ChaveAcesso:" + chave);
    // The working files go only after a success; after an error they stay in the folder. An empty
    // pasta means the folder was never read, so there is no path to build.
    if (erro.empty() && !pasta.empty()) {
        plat::DeleteFile(Arquivo(pasta, "ProcA3", numero, serie, ".txt"));
        plat::DeleteFile(Arquivo(pasta, "RetStatus", numero, serie, ".xml"));
        plat::DeleteFile(Arquivo(pasta, "ConsLote", numero, serie, ".xml"));
    }
    if (distribuir) {
        try {
            TThreadTransmissaoNFeWSJix::getInstancia().Iniciar(
                codEmpresa, plat::FormatDateTime("dd/mm/yy", plat::Date()), 0);
        } catch (const std::exception& e) {
            // The distribution is a side task: its failure is logged and leaves erro, the outcome
            // of the sending, as it was.
            log.Erro("FTransmitirXML distribuição " + std::string(e.what()));
        }
    }
}

/*
 * Runs a synchronisation cycle between the local database and the back-office web service, and
 * keeps the state its steps share: connection, window, settings, working queries, branch, SOAP
 * clients and text log. Sincronizar and TestarConexaoServico store their arguments and pass
 * through Executa to ExecutaSincronizacao, which prepares that state, tests the link and only then
 * takes the lock and runs the steps. Steps run outside a cycle need Prepara or
 * IniciaEstadoReprocessamento first. The connection is held as a pointer, so it must outlive the
 * work done on it.
 */
#include "sync/sincronizacaojava.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <ostream>
#include <thread>

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/net/transfer.h"
#include "platform/os/files.h"
#include "platform/os/sleep.h"
#include "platform/os/paths.h"
#include "platform/soap/soapclient.h"
#include "platform/text/text.h"
#include "parameters/parametrosbo.h"
#include "pos-records/products/gradedao.h"
#include "records/sessao.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "sync/leiturapagina.h"
#include "sync/logsincronizacaojava.h"
#include "platform/db/statistics.h"
#include "sync/travasincronizacao.h"
#include "bindings/sync/importapedidojava.h"

const char* const kNamespaceImportaPedidoJava = "http://facade.ws.mirvano.com.br/";

namespace {

const char* const kArquivoConfig = "ConfigSinc.Ini";
const char* const kLegendaSinc = "Sincronização";
const char* const kLegendaTeste = "Teste de comunicação";

// Replaces until none is left, then trims.
std::string RemoveTudo(std::string texto, const std::string& parte) {
    while (plat::Pos(parte, texto) > 0) texto = plat::StringReplace(texto, parte, "", plat::rfReplaceAll);
    return plat::Trim(texto);
}

} // namespace

// Lays the INI file over what dados already holds: each present value is the default for its key,
// so a missing key changes nothing. Without the file dados is left untouched, zeros included.
void CarregaConfiguracaoServico(TDadosSincronizacao& dados) {
    const std::string arquivo = plat::BesideExe(kArquivoConfig);
    if (!plat::FileExists(arquivo)) return;
    plat::TIniFile ini(arquivo);
    dados.namespaceServico = ini.ReadString("SERVICOWEB", "NAMESPACE", dados.namespaceServico);
    dados.certificadosCA = ini.ReadString("SERVICOWEB", "CERTIFICADOSCA", dados.certificadosCA);
    plat::net::TransferLimits atuais;
    // Zero or less means unset and gets a fallback: 0 becomes 15000, while 8000 stays 8000. The
    // size limit and the minimum rate are passed on as they are, so a zero there isn't replaced.
    atuais.connectTimeoutMs = dados.timeoutConexaoMs > 0 ? dados.timeoutConexaoMs : 15000;
    atuais.readTimeoutMs = dados.timeoutLeituraMs > 0 ? dados.timeoutLeituraMs : 60000;
    atuais.maxAnswerBytes = dados.tamanhoMaxRespostaBytes;
    atuais.minBytesPerSecond = dados.taxaMinimaBytesSeg;
    atuais.totalTimeoutMs = dados.timeoutTotalMs > 0 ? dados.timeoutTotalMs : plat::net::kTempoTotalServicoMs;
    const plat::net::TransferLimits lidos = plat::net::ReadTransferLimits(ini, "SERVICOWEB", atuais);
    dados.timeoutConexaoMs = lidos.connectTimeoutMs;
    dados.timeoutLeituraMs = lidos.readTimeoutMs;
    dados.tamanhoMaxRespostaBytes = lidos.maxAnswerBytes;
    dados.taxaMinimaBytesSeg = lidos.minBytesPerSecond;
    dados.timeoutTotalMs = lidos.totalTimeoutMs;
}

// One instance serves the whole process, so its members carry over from run to run; that is why
// each entry point resets what the last one left.
TSincronizacaoJava& TSincronizacaoJava::getInstancia() {
    static TSincronizacaoJava instancia;
    return instancia;
}

// The main client exists from the start, but porta_ is only set by ConfiguraWebService; until then
// Porta throws.
TSincronizacaoJava::TSincronizacaoJava() : soap_(std::make_unique<plat::soap::SoapClient>()) {}

TSincronizacaoJava::~TSincronizacaoJava() {
    sincronizando_ = false;
    Reprocessando = false;
}

// Sets up the state for steps called outside a cycle. The helpers go first because they were built
// on the previous connection and settings. Reading the branch also sets the session's branch.
void TSincronizacaoJava::Prepara(plat::db::Connection& conexao, ISincronizacaoJanela* janela,
                                 const TDadosSincronizacao& dados) {
    gradeDao_.reset();
    auxiliar_.reset();
    pagina_.reset();
    conexao_ = &conexao;
    janela_ = janela;
    dados_ = dados;
    for (auto& q : consultas_) q = std::make_unique<plat::db::Query>(*conexao_);
    filial_ = RetornaFilial();
}

// Unlike Prepara, this doesn't read the branch, so filial_ stays as it was, and it doesn't raise
// Reprocessando. LimpaEstadoReprocessamento clears both at the end.
void TSincronizacaoJava::IniciaEstadoReprocessamento(plat::db::Connection& conexao, ISincronizacaoJanela* janela,
                                                     const TDadosSincronizacao& dados) {
    gradeDao_.reset();
    auxiliar_.reset();
    pagina_.reset();
    conexao_ = &conexao;
    janela_ = janela;
    dados_ = dados;
    for (auto& q : consultas_) q = std::make_unique<plat::db::Query>(*conexao_);
}

// Dropping logTexto_ closes the day's file; the next line logged opens it again. The connection
// pointer stays set.
void TSincronizacaoJava::LimpaEstadoReprocessamento() {
    Reprocessando = false;
    for (auto& q : consultas_) q.reset();
    auxiliar_.reset();
    filial_.reset();
    logTexto_.reset();
}

// Built on first use over the current connection. Code that changes conexao_ must reset gradeDao_
// too, or this would go on returning an object tied to the old one.
TGradeDaoImpl& TSincronizacaoJava::GradeDao() {
    if (!gradeDao_) gradeDao_ = std::make_unique<TGradeDaoImpl>(*conexao_);
    return *gradeDao_;
}

// A cycle that fails with a standard exception still returns normally, as ExecutaSincronizacao
// reports it in a line; the caller can't tell success from the return alone.
void TSincronizacaoJava::Sincronizar(plat::db::Connection& conexao, ISincronizacaoJanela* janela,
                                     TExibeProgresso exibeProgresso, TProgresso progresso,
                                     const TDadosSincronizacao& dados) {
    gradeDao_.reset();
    auxiliar_.reset();
    pagina_.reset();
    conexao_ = &conexao;
    janela_ = janela;
    dados_ = dados;
    exibeProgresso_ = std::move(exibeProgresso);
    progresso_ = std::move(progresso);
    Executa(false);
}

bool TSincronizacaoJava::TestarConexaoServico(plat::db::Connection& conexao, ISincronizacaoJanela* janela,
                                             const TDadosSincronizacao& dados) {
    gradeDao_.reset();
    conexao_ = &conexao;
    janela_ = janela;
    dados_ = dados;
    // Clears the callbacks of an earlier run, which would otherwise still be held by the shared
    // instance.
    exibeProgresso_ = nullptr;
    progresso_ = nullptr;
    Executa(true);
    return porta_ != nullptr && testeOk_;
}

void TSincronizacaoJava::Executa(bool somenteTeste) {
    somenteTeste_ = somenteTeste;
    // Cleared before anything can fail, so an error ahead of TestaConexao counts as a failed test
    // rather than showing the previous run's result.
    testeOk_ = false;
    sincronizando_ = true;
    try {
        ExecutaSincronizacao();
    } catch (...) {
        sincronizando_ = false;
        throw;
    }
    sincronizando_ = false;
}

void TSincronizacaoJava::ExecutaSincronizacao() {
    // Declared outside the try so that it is destroyed after the catch has written its line; it
    // then frees the queries and closes the log on every way out.
    struct Limpeza {
        TSincronizacaoJava& e;
        ~Limpeza() {
            for (auto& q : e.consultas_) {
                if (q) q->Close();
                q.reset();
            }
            e.auxiliar_.reset();
            e.filial_.reset();
            e.logTexto_.reset();
            e.pagina_.reset();
        }
    } limpeza{*this};
    // A run resolves the day's text log afresh: a step run outside a run may have left it open elsewhere.
    logTexto_.reset();
    try {
        AdicionaLinhaGrid(0, kLegendaSinc, "Iniciando Sincronização.");
        for (auto& q : consultas_) q = std::make_unique<plat::db::Query>(*conexao_);
        // The order matters from here: ConfiguraWebService copies the credentials loaded just
        // before it, and TestaConexao calls through the port it creates.
        filial_ = RetornaFilial();
        CarregaCredenciaisProxy();
        ConfiguraWebService();
        testeOk_ = TestaConexao();
        if (testeOk_ && !somenteTeste_) {
            // Held until the end of this block, statistics included. A connection test never takes
            // it, nor does a cycle whose service didn't answer.
            TTravaSincronizacao trava(*conexao_);
            const std::string erros = plat::BesideExe("ERROS_SINC_JAVA.LOG");
            // Removed only once the service has answered, so an attempt without a connection keeps
            // the previous cycle's error file.
            if (plat::FileExists(erros)) plat::DeleteFile(erros);
            registrosGravados_ = 0;
            ProcessaSincronizacao();
            // Measuring is worth its cost only after a bulk load, so a cycle that stored fewer
            // records than the threshold skips it.
            if (registrosGravados_ >= kRegistrosParaEstatisticas) AtualizaEstatisticasDoCiclo();
        }
        AdicionaLinhaGrid(0, kLegendaSinc, "Fim da Sincronização.");
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(3, kLegendaSinc,
                          std::string("Ao sincronizar os dados com o sistema retaguarda o seguinte erro foi encontrado: ") +
                              e.what());
    }
}

void TSincronizacaoJava::ProcessaSincronizacao() {
    // Puts the closing steps in a destructor so that they also run when a step below throws.
    struct Fim {
        TSincronizacaoJava& e;
        ~Fim() {
            e.AjustaLarguraDescricao();
            // The next run connects afresh.
            e.soap_->Disconnect();
            if (e.soapAntecipado_) e.soapAntecipado_->Disconnect();
        }
    } fim{*this};
    AdicionaLinhaGrid(0, "Inicializando...", "Iniciando sincronização com o Mirvano WEB");
    GravaTentativaSincronizacao();
    SincronizaCadastros();
    // Reached only if SincronizaCadastros didn't throw, so a first load broken off by an exception
    // leaves the parameter as it was.
    TParametrosBO::getInstancia().gravarParaDiv("PRIMEIRASINCRONIZACAOJAVA", "I", conexao_, plat::Variant(0));
    SincronizaClientesECF();
    // Each stage runs only if the one before returned true, and the time of the last
    // synchronisation is saved only when both did; otherwise the earlier time stands.
    if (SincronizaDocumentosFiscais())
        if (SincronizaReducoesZ()) GravaUltimaSincronizacao(plat::Now());
}

// The tables the downloads write in bulk; the lookups of the next cycle and of the till read them
// by their indexes. Only stale figures are measured, told by reading them: right after the owner's
// maintenance measured them a cycle of a user that may not measure asks nothing and says nothing.
void TSincronizacaoJava::AtualizaEstatisticasDoCiclo() {
    static const std::vector<std::string> tabelas = {
        "PRODUTO", "PRODUTODETALHE", "COMPPROD", "GRADE", "PRODGRADE", "CODIGOBENEFICIO", "CLIENTE", "COMPCLIE",
        "CIDADES", "KITCAB", "KITITEM", "PROMOCAOPRODUTO", "RELACIONAREFANT", "LOGERROSINCJAVA"};
    // The cycle's data is already stored by now, so a failure to measure goes to the text log and
    // doesn't turn the cycle into a failed one.
    try {
        // On a server, a user that does not own the database may measure none: said once a cycle.
        plat::db::IndexStatisticsRefusals recusas;
        plat::db::RefreshStaleIndexStatistics(*conexao_, tabelas, &recusas);
        if (recusas.count > 0) GravaLogTexto(plat::db::IndexStatisticsRefusalLine(recusas));
    } catch (const std::exception& e) {
        GravaLogTexto(std::string("Estatísticas dos índices não atualizadas: ") + e.what());
    }
}

// Returns a null pointer when the company code has no row, yet the session's branch is set in that
// case too. Callers must test filial_ before using it.
std::unique_ptr<TFilial> TSincronizacaoJava::RetornaFilial() {
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT * FROM FILIAIS WHERE CODEMPRESA = :pCODEMPRESA");
    q.ParamByName("pCODEMPRESA").AsString(dados_.codEmpresa);
    q.Open();
    // The log store stamps its rows with the session's branch.
    TSessao::getInstancia().setFilialLogada(dados_.codEmpresa);
    if (q.Eof()) return nullptr;
    auto f = std::make_unique<TFilial>();
    // Uses FindField and tests the pointer, so a database lacking one of these columns gives empty
    // text, just as a null does.
    auto texto = [&q](const char* campo) {
        plat::db::Field* c = q.FindField(campo);
        return c && !c->IsNull() ? c->AsString() : std::string();
    };
    f->Cnpj = texto("CGC");
    f->InscEstadual = texto("INSCEST");
    f->InscMunicipal = texto("INSCMUNICIPAL");
    f->RazaoSocial = texto("RAZAOSOCIAL");
    f->CodFilialJava = texto("COD_FILIAL_JAVA");
    // Held as text in the table: " 42 " gives 42, while an empty or non-numeric value gives 0.
    f->IdFilialJava = plat::StrToInt64Def(plat::Trim(texto("IDFILIALJAVA")), 0);
    f->Estado = texto("ESTADO");
    if (plat::db::Field* c = q.FindField("UTILIZAMIRVANOCHECKOUT"))
        f->UtilizaMirvanoCheckout = !c->IsNull() && c->AsInteger() == 1;
    return f;
}

// Clears the old values first, so a company without a PARAMECF row ends with no credentials
// instead of those of the previous run.
void TSincronizacaoJava::CarregaCredenciaisProxy() {
    usuarioHttp_.clear();
    senhaHttp_.clear();
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT USUARIOPROXYWSJAVA, SENHAPROXYWSJAVA FROM PARAMECF WHERE CODEMPRESA = :pCODEMPRESA");
    q.ParamByName("pCODEMPRESA").AsString(dados_.codEmpresa);
    q.Open();
    if (q.Eof()) return;
    usuarioHttp_ = q.FieldByName("USUARIOPROXYWSJAVA").AsString();
    senhaHttp_ = q.FieldByName("SENHAPROXYWSJAVA").AsString();
}

void TSincronizacaoJava::ConfiguraWebService() {
    plat::soap::SoapSettings s;
    s.wsdlLocation = dados_.enderecoServico;
    s.targetNamespace = dados_.namespaceServico;
    s.userName = usuarioHttp_;
    s.password = senhaHttp_;
    s.userAgent = "Borland SOAP 1.2";
    s.connectTimeoutMs = dados_.timeoutConexaoMs;
    s.readTimeoutMs = dados_.timeoutLeituraMs;
    s.maxAnswerBytes = dados_.tamanhoMaxRespostaBytes;
    s.minBytesPerSecond = dados_.taxaMinimaBytesSeg;
    s.totalTimeoutMs = dados_.timeoutTotalMs;
    s.caBundle = dados_.certificadosCA;
    // Two clients get the same settings and one port each. The port is bound to the client just
    // built, so the two must be renewed together.
    soapAntecipado_ = std::make_unique<plat::soap::SoapClient>();
    soapAntecipado_->Configure(s);
    portaAntecipada_ = GetImportaPedidoJavaWebserviceFacade(*soapAntecipado_);
    // Moves the settings away, so this has to stay the last use of s.
    soap_->Configure(std::move(s));
    porta_ = GetImportaPedidoJavaWebserviceFacade(*soap_);
}

ImportaPedidoJavaWebserviceFacade& TSincronizacaoJava::Porta() {
    if (!porta_) throw plat::Exception("Serviço de integração não configurado.");
    return *porta_;
}

// Counts from 1: Consulta(1) is consultas_[0] and Consulta(3) the last. An index of 0 or 4, or a
// query already released at the end of a run, throws.
plat::db::Query& TSincronizacaoJava::Consulta(int i) {
    if (i < 1 || i > 3 || !consultas_[i - 1]) throw plat::Exception("Consulta de trabalho indisponível.");
    return *consultas_[i - 1];
}

// Turns a failed call into false instead of letting it escape, so the cycle ends in order without
// running its steps. The error text is copied out so that the reporting happens after the handler
// is left.
bool TSincronizacaoJava::TestaConexao() {
    GravaLogTexto("Verificando conexão com o sistema retaguarda...");
    AdicionaLinhaGrid(0, kLegendaTeste, "Verifica comunicação com sistema retaguarda!");
    std::string erro;
    try {
        Porta().testaConexaoServidor();
        AdicionaLinhaGrid(0, kLegendaTeste, "Estabelecida comunicação com sistema retaguarda!");
        return true;
    } catch (const std::exception& e) {
        erro = e.what();
    }
    GravaLogTexto("Erro na comunicação: " + erro);
    AdicionaLinhaGrid(0, kLegendaTeste, "Erro na comunicação: " + erro);
    if (janela_) janela_->ProcessaMensagens();
    AdicionaLinhaGrid(3, kLegendaTeste, "Não estabelecida comunicação com sistema retaguarda!");
    GravaLogProcesso("TESTECOMUNICACAO", "Não estabelecida comunicação com sistema retaguarda!");
    return false;
}

// Joins a transaction that is already open instead of starting a second one. No depth is counted,
// so the first ConfirmaTransacao or CancelaTransacao ends the whole of it.
void TSincronizacaoJava::IniciaTransacao() {
    if (!conexao_->InTransaction()) conexao_->StartTransaction(1);
}

void TSincronizacaoJava::ConfirmaTransacao() {
    if (conexao_->InTransaction()) conexao_->Commit(1);
}

void TSincronizacaoJava::CancelaTransacao() {
    if (conexao_->InTransaction()) conexao_->Rollback(1);
}

namespace {

// FormatDateTime's "dd/mm/yy hh:nn:ss.zzz" (the log) or "dd/mm/yyyy hh:nn:ss.zzz" (the window):
// written a line per record, so without reading the pattern each time.
std::string Carimbo(TDateTime t, bool anoCompleto) {
    const plat::FormatSettings& fs = plat::DefaultFormatSettings();
    int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    plat::DecodeDateTime(t, a, m, d, h, n, s, z);
    // Room enough: the longer form takes 23 characters, 10 for the date, 1 for the space and 12
    // for the time.
    char buf[32];
    auto dois = [](char* p, int v) {
        // Writes the last two digits with a leading zero: 7 gives "07" and 2024 would give "24".
        p[0] = static_cast<char>('0' + v / 10 % 10);
        p[1] = static_cast<char>('0' + v % 10);
    };
    char* p = buf;
    dois(p, d);
    p[2] = fs.dateSeparator;
    dois(p + 3, m);
    p[5] = fs.dateSeparator;
    p += 6;
    if (anoCompleto) {
        // For 2024 this writes "20" and moves on two places; the shared line below then adds "24".
        dois(p, a / 100);
        p += 2;
    }
    dois(p, a % 100);
    p[2] = ' ';
    dois(p + 3, h);
    p[5] = fs.timeSeparator;
    dois(p + 6, n);
    p[8] = fs.timeSeparator;
    dois(p + 9, s);
    p[11] = '.';
    // Hundreds first, then the remaining two digits: 45 ms comes out as "045".
    p[12] = static_cast<char>('0' + z / 100 % 10);
    dois(p + 13, z % 100);
    // p still stands at the last two digits of the year, and 15 characters follow from there: 2
    // for the year, a space, 8 for the time, a point and 3 for the milliseconds.
    return std::string(buf, p + 15);
}

} // namespace

void TSincronizacaoJava::AdicionaLinhaGrid(std::uint8_t status, const std::string& legenda,
                                           const std::string& mensagem) {
    // While reprocessing, lines go to the text log alone: no pause, no window row and no message
    // pumping.
    if (Reprocessando) {
        GravaLogTexto(mensagem);
        return;
    }
    // Paces long runs so that the window keeps up.
    if (dados_.pausaLinhaMs > 0) plat::Sleep(dados_.pausaLinhaMs);
    // The clock is read once, after the pause, so that the window and the log show the same
    // instant for a line.
    const TDateTime agora = plat::Now();
    if (janela_) janela_->AdicionaLinha(std::make_unique<TStatus>(status), Carimbo(agora, true), legenda, mensagem);
    GravaLogTexto(mensagem, agora);
    if (janela_) janela_->ProcessaMensagens();
}

void TSincronizacaoJava::AjustaLarguraDescricao() {
    if (janela_) janela_->AjustaLarguraDescricao();
}

// For 5 March 2024 the name is LOG_SINC_JAVA_05.03.2024.LOG, so each day has its own file.
std::string TSincronizacaoJava::NomeLogTexto(TDateTime dia) {
    return plat::BesideExe("LOG_SINC_JAVA_" + plat::FormatDateTime("dd.mm.yyyy", dia) + ".LOG");
}

void TSincronizacaoJava::GravaLogTexto(const std::string& texto) { GravaLogTexto(texto, plat::Now()); }

// The day's file stays open during a run (a run writes a line per record); every line is flushed
// but those of a page being stored, which go out when the page ends.
void TSincronizacaoJava::GravaLogTexto(const std::string& texto, TDateTime agora) {
    // Resolving the file beside the executable reads its folder: done again only when the day
    // (and so the file) changes.
    const int dia = static_cast<int>(std::floor(agora.value));
    if (!logTexto_ || dia != diaLogTexto_) {
        const std::string nome = NomeLogTexto(agora);
        if (!logTexto_ || nomeLogTexto_ != nome) {
            // Opened for appending, so later runs of the same day add to the file. Binary mode
            // keeps the "\r\n" written below from being translated again on Windows.
            logTexto_ = std::make_unique<std::ofstream>(nome, std::ios::binary | std::ios::app);
            nomeLogTexto_ = nome;
        }
        diaLogTexto_ = dia;
    }
    static const std::string kSeparador = "\r\n" + std::string(120, '-') + "\r\n";
    std::string linha = Carimbo(agora, false);
    linha.reserve(linha.size() + 3 + texto.size() + kSeparador.size());
    linha += " - ";
    linha += texto;
    linha += kSeparador;
    logTexto_->write(linha.data(), static_cast<std::streamsize>(linha.size()));
    if (!linhasDaPagina_) logTexto_->flush();
    // Tested after the flush so that a full disk shows up here; for lines left in the buffer a
    // write error may only surface at a later one. The broken stream is dropped so that the next
    // call opens the file anew.
    if (!*logTexto_) {
        const std::string nome = nomeLogTexto_;
        logTexto_.reset();
        throw plat::Exception("Não foi possível gravar o arquivo " + nome + ".");
    }
}

// Records a failed record under its context and web id. If the row can't be stored this throws, so
// an error is never lost silently; the two methods below do the same.
void TSincronizacaoJava::GravaLogErro(const std::string& contexto, const std::string& mensagem, TDateTime version,
                                      std::int64_t idJava) {
    try {
        TLogerrosincjava log;
        log.Contexto = contexto;
        log.Erros = mensagem;
        log.Idtabelajava = static_cast<int>(idJava);
        log.Versiontabelajava = version;
        // A later record of the page with this id must delete the row again.
        if (pagina_ && pagina_->contextoErros == contexto) pagina_->erros.insert(log.Idtabelajava);
        TLogSincronizacaoJavaBO::getInstancia().gravarLogErro(log);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar log: ") + e.what());
    }
}

// Identifies the record by a text key, where GravaLogErro uses a numeric id and a version.
void TSincronizacaoJava::GravaLogErroECF(const std::string& contexto, const std::string& mensagem,
                                         const std::string& chave) {
    try {
        TLogerrosincecfjava log;
        log.Contexto = contexto;
        log.Erros = mensagem;
        log.Chave = chave;
        TLogSincronizacaoJavaBO::getInstancia().gravarLogErroECF(log);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar log: ") + e.what());
    }
}

void TSincronizacaoJava::GravaLogProcesso(const std::string& contexto, const std::string& mensagem) {
    try {
        TLogprocessosincjava log;
        log.Contexto = contexto;
        log.Erros = mensagem;
        TLogSincronizacaoJavaBO::getInstancia().gravarLogProcesso(log);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar log de processo: ") + e.what());
    }
}

// Strips the service's list markers in one pass each: "erros: [Produto inválido]" becomes "Produto
// inválido".
std::string TSincronizacaoJava::LimpaMensagemErro(const std::string& texto) {
    std::string s = plat::Trim(plat::StringReplace(texto, "erros: ", "", plat::rfReplaceAll));
    s = plat::Trim(plat::StringReplace(s, "alertas:", "", plat::rfReplaceAll));
    s = plat::Trim(plat::StringReplace(s, "[", "", plat::rfReplaceAll));
    return plat::Trim(plat::StringReplace(s, "]", "", plat::rfReplaceAll));
}

// Breaks the text into lines after stripping the markers: "erros: [A, B.]" becomes "A,\r B.\r".
// The breaks come after the last trim, so a final full stop leaves a CR at the end, and a number
// such as 1.5 is split too.
std::string TSincronizacaoJava::FormataMensagemErro(const std::string& texto) {
    std::string s = RemoveTudo(texto, "erros: ");
    s = RemoveTudo(s, "alertas:");
    s = RemoveTudo(s, "[");
    s = RemoveTudo(s, "]");
    s = plat::StringReplace(s, ",", ",\r", plat::rfReplaceAll);
    return plat::StringReplace(s, ".", ".\r", plat::rfReplaceAll);
}

// Written before the first step, so the mark stays even when the cycle then fails;
// GravaUltimaSincronizacao is the counterpart for a completed one.
void TSincronizacaoJava::GravaTentativaSincronizacao() {
    plat::TIniFile ini(plat::BesideExe(kArquivoConfig));
    ini.WriteString("ULTIMA_SINC", "TENTOUSINCRONIZAR", "S");
}

void TSincronizacaoJava::GravaUltimaSincronizacao(TDateTime momento) {
    plat::TIniFile ini(plat::BesideExe(kArquivoConfig));
    ini.WriteDateTime("ULTIMA_SINC", "HORA", momento);
}

// The callback is optional: TestarConexaoServico leaves it empty, and then nothing is reported.
void TSincronizacaoJava::AtualizaProgresso(const std::string& legenda, int valor) {
    if (progresso_) progresso_(legenda, valor);
}

void TSincronizacaoJava::AtualizaProgressoReprocessamento(int tipo, const std::string& legenda, int valor) {
    if (ProgressoReprocessamento) ProgressoReprocessamento(tipo, legenda, valor);
}

// Created on first use, so a connection test can run without the till's settings; a step that
// needs them throws if params, controle or impressora is missing. It is kept until the next reset,
// so changes to dados_ need auxiliar_ reset to take effect.
TAuxiliarSincronizacao& TSincronizacaoJava::Auxiliar() {
    if (!auxiliar_) {
        if (!dados_.params || !dados_.controle || !dados_.impressora)
            throw plat::Exception("Configurações do ponto de venda não carregadas para a sincronização.");
        auxiliar_ = std::make_unique<TAuxiliarSincronizacao>(*conexao_, *dados_.params, *dados_.impressora,
                                                             *dados_.controle, dados_.grandeTotal, dados_.maquina,
                                                             dados_.serialImpressora);
    }
    return *auxiliar_;
}

void TSincronizacaoJava::ExibeProgresso(bool visivel) {
    if (exibeProgresso_) exibeProgresso_(visivel);
}

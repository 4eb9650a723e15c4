/*
 * Sends one electronic invoice (NF-e) through the SVC contingency service and, when that
 * transmission fails in certain ways, falls back to the EPEC route. ProcessarSVC drives the flow:
 * record the reason, generate the XML, transmit it, check the returned key, then mark the row and
 * switch contingency on. A transmission error goes to AnalisaFalha, which either settles it or
 * hands it to Fallback, which may call ProcessarEPEC. Results reach the caller through mensagem,
 * the three lists and a one-letter code set on the sending screen by DefineRetorno. Database marks
 * share one transaction number, so each must be committed or rolled back before the next starts.
 */
#include "nfe/sending/contingenciasvc.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "core/conexao.h"
#include "fiscal-helpers/fusohorario.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/emissaonfe.h"
#include "nfe/sending/geraxmlepec.h"
#include "nfe/sending/log.h"
#include "nfe/sending/retornoa3.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/connectivity.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "nfe/sending/auxiliarnfe.h"

using G = TClassGerarXmlNfe;

// True while a ProcessarSVC call is running; SVCAndamento is what sets and clears it here.
bool ContingenciaSVCEmAndamento = false;

using namespace nfeenvio;

namespace {

// The markers' own transaction on the program's attachment.
constexpr int kTransacaoSVC = 12;
// Reason stored on the invoice before its XML is generated, on both the SVC and the EPEC route.
// ProcessarEPEC overwrites it with an empty text when the EPEC fails.
constexpr const char* kMotivo = "Falha de comunicacao com a SEFAZ de origem";
constexpr const char* kContato = "\n\rFavor entrar em contato com a Jix informando a mensagem: \n\r";
// Warning for failures AnalisaFalha could not classify. Fallback shows it only when the SVC status
// query fails and the internet is also down.
constexpr const char* kCaixaA =
    "No envio da Nota Fiscal Eletrônica houve falha de comunicação com a SEFAZ.\r\nNão foi possível identificar o "
    "status do serviço SVC.\r\nO sistema será retirado de contingência, consulte a NF-e, \rpela rotina de NF-e -> "
    "Pesquisa Status NF-e.";
// Same warning for the no-answer case (kSemResposta); it differs from kCaixaA only by a space
// after the last lone \r.
constexpr const char* kCaixaB =
    "No envio da Nota Fiscal Eletrônica houve falha de comunicação com a SEFAZ.\r\nNão foi possível identificar o "
    "status do serviço SVC.\r\nO sistema será retirado de contingência, consulte a NF-e, \r pela rotina de NF-e -> "
    "Pesquisa Status NF-e.";
plat::db::Connection& Conexao() { return TConexao::getInstancia().getConexao(); }

std::string FilialLogada() { return TSessao::getInstancia().getFilialLogada().Codempresa; }

void Alerta(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto, "Alerta"); }

// May be null when no sending screen exists, so users of this pointer test it first.
TfEnviarNFE* Tela() { return fEnviarNFE(); }
void MostraMensagem(const std::string& texto) {
    if (TfEnviarNFE* t = Tela()) t->MostraMensagem(texto);
}
// Without a screen there is nobody to ask for a stop, so the answer is false and the sending goes
// on.
bool Parada() {
    TfEnviarNFE* t = Tela();
    return t && t->VerificaParada();
}

// One UPDATE of an invoice row in the routines' own transaction; a failure is shown and rolled back.
void Marca(const std::string& sql, const std::string& numNF, const std::string& serie, const std::string& codEmpresa,
           const std::string& caixa, bool seriePreenchida = true) {
    // A failure does not reach the caller: the user sees caixa followed by the exception text, and
    // the calling routine carries on as if the mark had been made.
    plat::db::Connection& cn = Conexao();
    try {
        cn.StartTransaction(kTransacaoSVC);
        plat::db::Query q(cn);
        q.SetSQL(sql);
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMNF").AsString(numNF);
        // COMPLNFE rows are looked up by the series as SerieGravada returns it, while NFSAIDC
        // needs the raw one. Using the wrong form would make the UPDATE match no row, without
        // raising an error.
        q.ParamByName("PSERIE").AsString(seriePreenchida ? SerieGravada(serie) : serie);
        q.ExecSQL();
        cn.Commit(kTransacaoSVC);
    } catch (const std::exception& e) {
        cn.Rollback(kTransacaoSVC);
        Alerta(caixa + kContato + e.what());
    }
}

// Scope guard for ContingenciaSVCEmAndamento: the destructor clears the flag on every early return
// and on exceptions. The flag is a plain bool, not a counter, so a nested guard would clear it
// while the outer one is still alive.
struct SVCAndamento {
    SVCAndamento() { ContingenciaSVCEmAndamento = true; }
    ~SVCAndamento() { ContingenciaSVCEmAndamento = false; }
};

} // namespace

// Builds the UTC offset text from the system time zone, in whole hours with a fixed minus sign, as
// used for zones west of Greenwich. Errors are rethrown as plat::Exception with a prefix.
std::string RetornaFusoHorario(bool horarioVerao) {
    try {
        tzset();
        // timezone holds seconds west of UTC, filled in by tzset. For 10800 the bias is 180
        // minutes, and 180 / 60 gives "-03:00".
        int bias = static_cast<int>(timezone / 60);
        if (horarioVerao) {
            const std::time_t agora = std::time(nullptr);
            std::tm local{};
            localtime_r(&agora, &local);
            // Summer time counts only if the operating system and the stored setting both say so.
            // It brings the bias closer to UTC: 180 becomes 120, giving "-02:00". The setting is
            // not consulted when the system reports standard time.
            if (local.tm_isdst > 0 && TFusoHorarioDao::getInstancia(Conexao()).horarioVeraoAtivo()) bias -= 60;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "-%02d:00", bias / 60);
        return buf;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar fuso horário:") + e.what());
    }
}

// Turns the status stored on a denied invoice into a user text: 301 concerns the issuer, 302 the
// recipient, 303 a recipient not enabled in the state. Returns an empty string when no row has
// STATUS 'D' or the code is another one.
std::string TextoDenegacao(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numNF,
                           const std::string& serie) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT STATUSPROC FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE "
             "AND STATUS = 'D'");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(SerieGravada(serie));
    q.Open();
    if (q.Eof()) return {};
    const std::string s = plat::Trim(q.FieldByName("STATUSPROC").AsString());
    if (s == "301") return "NF-e denegada, irregularidade fiscal do emitente junto à SEFAZ.";
    if (s == "302") return "NF-e denegada, irregularidade fiscal do destinatário junto à SEFAZ.";
    if (s == "303") return "NF-e denegada, destinatário não habilitado a operar na UF.";
    return {};
}

// Switches the contingency parameter of the logged branch, not of a single invoice. It either
// returns true or throws after rolling back, so callers need not test the result but must expect
// the exception.
bool TEnviarNFEContigenciaSVC::AtualizaContingencia(bool ativa) {
    plat::db::Connection& cn = Conexao();
    try {
        const std::string filial = FilialLogada();
        cn.StartTransaction(kTransacaoSVC);
        plat::db::Query q(cn);
        q.SetSQL("UPDATE PARANFE SET CONTINGENCIA = :CONTINGENCIA WHERE CODEMPRESA = :CODEMPRESA");
        q.ParamByName("CONTINGENCIA").AsString(ativa ? "S" : "N");
        q.ParamByName("CODEMPRESA").AsString(filial);
        q.ExecSQL();
        cn.Commit(kTransacaoSVC);
    } catch (const std::exception& e) {
        cn.Rollback(kTransacaoSVC);
        throw plat::Exception(std::string("Ocorreu um erro ao tentar atualizar os dados da Contingencia.\rMotivo: ") +
                              e.what());
    }
    return true;
}

// Writes the contingency reason to the invoice of the logged branch; an empty motivo erases it.
// mensagem is only cleared, never filled: a failure is shown in a dialog and the caller goes on.
void TEnviarNFEContigenciaSVC::GravaMotivoContingencia(const std::string& numNF, const std::string& serie,
                                                       const std::string& motivo, std::string& mensagem) {
    mensagem.clear();
    plat::db::Connection& cn = Conexao();
    try {
        const std::string filial = FilialLogada();
        cn.StartTransaction(kTransacaoSVC);
        plat::db::Query q(cn);
        q.SetSQL("UPDATE COMPLNFE SET MOTIVOENTRCONTING = :PMOTIVOENTRCONTING WHERE CODEMPRESA = :PCODEMPRESA AND "
                 "NUMNF = :PNUMNF AND SERIE = :PSERIE");
        q.ParamByName("PMOTIVOENTRCONTING").AsString(motivo);
        q.ParamByName("PCODEMPRESA").AsString(filial);
        q.ParamByName("PNUMNF").AsString(numNF);
        q.ParamByName("PSERIE").AsString(SerieGravada(serie));
        q.ExecSQL();
        cn.Commit(kTransacaoSVC);
    } catch (const std::exception& e) {
        cn.Rollback(kTransacaoSVC);
        Alerta(std::string("Houve erro na gravação do motivo de contingência.") + kContato + e.what());
    }
}

void TEnviarNFEContigenciaSVC::GravaStatusNFe(const std::string& numNF, const std::string& serie,
                                              const std::string& codEmpresa) {
    Marca("UPDATE COMPLNFE SET STATUS = 'S' WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE",
          numNF, serie, codEmpresa, "Erro ao tentar gravar status da NFe.");
}

void TEnviarNFEContigenciaSVC::GravaNFSubstituidaSVC(const std::string& numNF, const std::string& serie,
                                                     const std::string& codEmpresa) {
    Marca("UPDATE COMPLNFE SET NFSUBSTITUIDASVC = 1 WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND "
          "SERIE = :PSERIE",
          numNF, serie, codEmpresa, "Erro ao tentar gravar status da Nota.");
}

void TEnviarNFEContigenciaSVC::LimpaPedidoNota(const std::string& numNF, const std::string& serie,
                                               const std::string& codEmpresa) {
    // NFSAIDC keeps the series as the invoice was typed.
    Marca("UPDATE NFSAIDC SET CODPEDIDO = '', TIPOPEDIDO = '' WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF "
          "AND SERIE = :PSERIE",
          numNF, serie, codEmpresa, "Erro ao tentar gravar atualizar os dados da NFe.", false);
}

void TEnviarNFEContigenciaSVC::GravaStatusSVC(const std::string& numNF, const std::string& serie,
                                              const std::string& codEmpresa) {
    // Marks the row as belonging to the SVC route. ProcessarSVC does it after the key check, and
    // Fallback does it when the machine is offline.
    Marca("UPDATE COMPLNFE SET STATUSCONTING = 'SVC' WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND "
          "SERIE = :PSERIE",
          numNF, serie, codEmpresa, "Erro ao tentar gravar status do SVC.");
}

// Looks up the operation code of the invoice and asks whether it is an export one. A missing
// invoice gives false, and so does an error, after a warning; in both cases Fallback goes on to
// the EPEC. The series is used as given because the table is NFSAIDC.
bool TEnviarNFEContigenciaSVC::NotaDeExportacao(const std::string& numNF, const std::string& serie) {
    try {
        plat::db::Connection& cn = Conexao();
        plat::db::Query q(cn);
        q.SetSQL("SELECT CODOPER FROM NFSAIDC WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
        q.ParamByName("PCODEMPRESA").AsString(FilialLogada());
        q.ParamByName("PNUMNF").AsString(numNF);
        q.ParamByName("PSERIE").AsString(serie);
        q.Open();
        if (q.Eof()) return false;
        const std::string codOper = q.FieldByName("CODOPER").AsString();
        q.Close();
        return G::OperacaoExportacao(cn, codOper) > 0;
    } catch (const std::exception& e) {
        Alerta(std::string("Erro ao tentar consultar se o tipo de operação é de exportação\n\r") + e.what());
        return false;
    }
}

// Asks the contingency service for its status. The address is chosen by the state group and must
// match the environment and layout version in the branch's PARANFE row; without such a row the
// service counts as inactive.
bool TEnviarNFEContigenciaSVC::ServicoSVCAtivo() {
    plat::db::Connection& cn = Conexao();
    const std::string filial = FilialLogada();
    std::string grupo;
    G::RetornaGrupoEstado(cn, filial, grupo);
    plat::db::Query q(cn);
    q.SetSQL("SELECT PARANFEWS.URLWS FROM PARANFEWS, PARANFE WHERE PARANFEWS.UFWS = :PUF AND PARANFEWS.TIPOWS = '1' "
             "AND PARANFEWS.TIPOAMB = PARANFE.TIPOAMBIENTE AND PARANFEWS.VERSAOXML = PARANFE.VERSAOLAYOUT AND "
             "PARANFE.CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PUF").AsString(grupo);
    q.ParamByName("PCODEMPRESA").AsString(filial);
    q.Open();
    if (q.Eof()) return false;
    const std::string url = plat::Trim(q.FieldByName("URLWS").AsString());
    q.Close();
    std::string mensagem;
    G::FConsultaStatusServico(cn, plat::FormatDateTime("ddmmyyyyhhnnss", plat::Now()), mensagem, url, filial);
    // The query reports trouble through its message, so an empty one means the service is up.
    return mensagem.empty();
}

// Hands the outcome letter to the screen, and does nothing if there is none. Here "N" ends a
// successful sending, "D" a denied invoice, "S" a user stop or a lost connection, and "C" the
// other failures.
void TEnviarNFEContigenciaSVC::DefineRetorno(const std::string& codigo) {
    if (TfEnviarNFE* t = Tela()) t->SetRetorno(codigo);
}

void TEnviarNFEContigenciaSVC::RestauraListas(std::vector<std::string>& notas, std::vector<std::string>& series,
                                              std::vector<std::string>& chaves,
                                              const std::vector<std::string>& notasCopia,
                                              const std::vector<std::string>& seriesCopia,
                                              const std::vector<std::string>& chavesCopia) {
    // The targets are emptied before copying, so the copies must be separate vectors; passing the
    // same one twice would lose its contents.
    notas.clear();
    series.clear();
    chaves.clear();
    for (const auto& n : notasCopia) notas.push_back(n);
    for (const auto& s : seriesCopia) series.push_back(s);
    for (const auto& c : chavesCopia) chaves.push_back(c);
}

// Classifies a transmission error by its text. False means the case is closed: mensagem and the
// return code are already set. True means the caller must run Fallback with the warning left in
// caixaFallback. The tests run from specific markers to the catch-all at the end, so their order
// decides which one wins.
bool TEnviarNFEContigenciaSVC::AnalisaFalha(const std::string& m, const std::string& numNF, const std::string& serie,
                                            const std::string& codEmpresa, std::string& mensagem,
                                            std::string& caixaFallback) {
    const std::string internet = "Falha de comunicação com a internet.";
    // Prefix test; a message shorter than the prefix simply compares unequal.
    auto comeca = [&m](const std::string& p) { return m.compare(0, p.size(), p) == 0; };
    if (comeca(internet)) {
        mensagem = internet;
        Alerta("No envio da Nota Fiscal Eletrônica houve falha de comunicação com a SEFAZ.\r\nNão foi possível "
               "identificar o status do serviço SVC.\r\nO sistema será retirado de contingência, tente emitir "
               "novamente a NF-e.");
        // A lost connection takes the branch out of contingency at once, without trying the EPEC.
        // This call can throw, in which case the line after it is skipped and ProcessarSVC sets
        // the code in its handler.
        AtualizaContingencia(false);
        DefineRetorno("C");
        return false;
    }
    if (comeca("-SVC desabilitada-")) {
        mensagem = "Contigência SVC não disponível.";
        DefineRetorno("C");
        return false;
    }
    if (comeca("-Rejeicao-")) {
        // The marker "-Rejeicao-" has 10 characters, so substr(10) keeps just the text behind it.
        // RespostaRecusada decides whether that text stands alone or gets the introductory
        // sentence.
        mensagem = nfeenvio::RespostaRecusada(m)
                       ? m.substr(10)
                       : "No envio da Nota Fiscal Eletrônica houve rejeição, avaliar a mensagem abaixo:\r\n" + m.substr(10);
        DefineRetorno("C");
        return false;
    }
    // Matches an 11-character marker that starts at index 4, as in "539 - Rejeicao: ...". The
    // length test (4 + 11 = 15) also keeps compare from throwing on a message shorter than 4
    // characters.
    if (m.size() >= 15 && m.compare(4, 11, "- Rejeicao:") == 0) {
        mensagem = kRejeicao + m.substr(11);
        DefineRetorno("C");
        return false;
    }
    // Catches the same marker at any other position, and here the whole message is kept.
    if (plat::Trim(m).find("- Rejeicao:") != std::string::npos) {
        mensagem = kRejeicao + m;
        DefineRetorno("C");
        return false;
    }
    TfEnviarNFE* tela = Tela();
    // This list of known messages belongs to the screen, so without a screen the test is skipped
    // and the later ones decide.
    if (tela && tela->VerificaMensagemAmigavel(m)) {
        mensagem = kRejeicao + m;
        RetornaLog().Info("Rejeicao: " + m + ". Nota: " + numNF);
        DefineRetorno("C");
        return false;
    }
    if (comeca("Uso Denegado")) {
        // The explanation comes from the status stored in the database, not from m. If
        // TextoDenegacao finds nothing, the sentence about the invoice number still appears, after
        // a line break.
        mensagem = TextoDenegacao(Conexao(), codEmpresa, numNF, serie) + "\r\n" +
                   "A numeração da nota fiscal não poderá ser reutilizada.";
        RetornaLog().Info("Uso Denegado. " + m + ". Nota: " + numNF);
        DefineRetorno("D");
        return false;
    }
    // No answer at all: the outcome is unknown, so mensagem stays empty and Fallback decides what
    // the user is told.
    if (m == kSemResposta) {
        mensagem.clear();
        caixaFallback = kCaixaB;
        return true;
    }
    // Any nonzero type marks a digital certificate message. It is shown and ends the sending,
    // since changing the route would not cure it.
    if (TTrataRetornoCertificadoA3::RetornaTipoMensagem(m) != 0) {
        mensagem = m;
        Alerta(m);
        DefineRetorno("C");
        return false;
    }
    // Anything unrecognised is treated as a possible communication failure and goes to Fallback.
    mensagem = m;
    caixaFallback = kCaixaA;
    return true;
}

// Chooses what follows a failed SVC transmission: give up if the machine is offline, refuse the
// EPEC for export invoices, or else run it. Connectivity is checked only when the SVC status query
// fails, because an answer from the service already proves the connection.
void TEnviarNFEContigenciaSVC::Fallback(std::vector<std::string>& notas, std::vector<std::string>& series,
                                        std::vector<std::string>& chaves, const std::string& numNF,
                                        const std::string& serie, const std::string& codEmpresa, const std::string& m,
                                        const std::string& caixa, std::string& mensagem) {
    if (!ServicoSVCAtivo()) {
        bool online = false;
        // Up to four probes, with a 200 ms pause after each failed one, then a last probe below. A
        // dead connection therefore costs five probes and 800 ms of waiting before it is accepted
        // as offline.
        for (int i = 0; i < 4 && !online; ++i) {
            online = VerificaConexaoInternet(false);
            if (!online) plat::Sleep(200);
        }
        if (!online) online = VerificaConexaoInternet(false);
        if (!online) {
            mensagem = "Falha de comunicação com a internet.";
            Alerta(caixa);
            // The row is marked before the parameter is changed because AtualizaContingencia can
            // throw, while GravaStatusSVC shows its own errors.
            GravaStatusSVC(numNF, serie, codEmpresa);
            AtualizaContingencia(false);
            DefineRetorno("S");
            return;
        }
    }
    // XML generation may have refilled the lists; if they are empty, the number and series kept by
    // ProcessarSVC are used.
    const std::string n = notas.empty() ? numNF : notas.front();
    const std::string s = series.empty() ? serie : series.front();
    // Export invoices do not take the EPEC route. The original error is shown here, so mensagem is
    // cleared to avoid handing it back as well.
    if (NotaDeExportacao(n, s)) {
        mensagem.clear();
        Alerta(m);
        AtualizaContingencia(false);
        DefineRetorno("C");
        return;
    }
    if (TfEnviarNFE* t = CriaEnviarNFE()) t->MostraProgresso("Iniciando envio EPEC.", false);
    MostraMensagem("Iniciando envio EPEC.");
    RetornaLog().Info("Iniciando envio EPEC.");
    std::string e;
    // On success ProcessarEPEC sets the code "N" itself. On failure it returns the text without
    // setting a code, and the block below shows it, leaves contingency and sets "C".
    ProcessarEPEC(notas, series, e, chaves);
    if (!plat::Trim(e).empty()) {
        mensagem.clear();
        Alerta(e);
        AtualizaContingencia(false);
        DefineRetorno("C");
    }
}

// Works on the first invoice of the lists only, then empties them so that they hold just what the
// XML generation adds. Nothing escapes from the main block as an exception: the outcome is read
// from the return code and mensagem.
void TEnviarNFEContigenciaSVC::ProcessarSVC(std::vector<std::string>& notas, std::vector<std::string>& series,
                                            std::string& mensagem, bool flagGeracao,
                                            std::vector<std::string>& chaves) {
    // Must be a named object: a temporary would be destroyed at the end of the statement and clear
    // the flag at once.
    const SVCAndamento andamento;
    try {
        mensagem.clear();
        MostraMensagem("Iniciando envio da NF-e (SVC).");
        // Copied before the lists are cleared; a reference to front() would dangle after clear().
        const std::string n = notas.empty() ? std::string() : notas.front();
        const std::string s = series.empty() ? std::string() : series.front();
        notas.clear();
        series.clear();
        chaves.clear();
        MostraMensagem("Gerando XML (SVC).");
        std::string ignorada;
        GravaMotivoContingencia(n, s, kMotivo, ignorada);

        plat::db::Connection& cn = Conexao();
        const std::string filial = FilialLogada();
        std::string grupo;
        G::RetornaGrupoEstado(cn, filial, grupo);
        // The emission type depends on the state group, since that group determines which SVC
        // serves the state.
        const std::string tpEmis = TipoEmissaoSVC(grupo);
        // The user can stop before generation and again before transmission. The contingency
        // reason is already stored at this point and stays on the row.
        if (Parada()) {
            DefineRetorno("S");
            return;
        }
        std::string m;
        G::GerarXMLNFe(cn, filial, m, flagGeracao, false, chaves, series, notas, "S", s, n, tpEmis);
        if (!m.empty()) {
            mensagem = "Não foi possível gerar o XML.\r\r Avaliar a mensagem abaixo:\r\n" + m;
            DefineRetorno("C");
            return;
        }
        MostraMensagem("Transmitindo XML (SVC).");
        if (Parada()) {
            DefineRetorno("S");
            return;
        }
        m.clear();
        G::FTransmitirXML(cn, filial, m, true, true, false, chaves, series, notas);
        if (!m.empty()) {
            std::string caixa;
            // Both outcomes end the routine here: AnalisaFalha has either set the code itself or
            // passed the decision to Fallback.
            if (AnalisaFalha(m, n, s, filial, mensagem, caixa))
                Fallback(notas, series, chaves, n, s, filial, m, caixa, mensagem);
            return;
        }
        // Stopped by the user while the transmission ran: nothing was answered yet, so the
        // invoice is left for a later status query instead of being taken as authorised.
        if (Parada()) {
            DefineRetorno("S");
            return;
        }
        MostraMensagem("Verificando chave de acesso.");
        // If the stored key disagrees with the returned XML, the invoice is neither marked as SVC
        // nor does the branch enter contingency; the user is sent to the status query instead.
        if (!G::ConfereChaveRetorno(cn, filial, s, n)) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "No envio da Nota Fiscal Eletrônica houve inconsistência da chave de acesso com o "
                              "arquivo xml retornado pela SEFAZ.\r\n\r\nVerificar na função pesquisa status NF-e a "
                              "situação desta nota fiscal eletrônica com a opção de consultar.",
                              "Operação Cancelada");
            DefineRetorno("C");
            return;
        }
        GravaStatusSVC(n, s, filial);
        if (TfEnviarNFE* t = Tela()) {
            t->SetNumNF(n);
            t->SetSerie(s);
        }
        // Contingency is switched on only after a confirmed sending. The code "N" comes last, so a
        // failure in this update ends as "C" even though the row is already marked.
        AtualizaContingencia(true);
        DefineRetorno("N");
    } catch (const std::exception&) {
        // Also receives what AtualizaContingencia, ServicoSVCAtivo and the Fallback path throw.
        // mensagem keeps whatever it held at that moment.
        DefineRetorno("C");
    }
}

// Regenerates each invoice with emission type "4", then builds and sends the event announcing
// them. The local m is the only success flag: while it is empty the next step runs, and the first
// text stops the rest. On failure the lists are restored and the text is returned in mensagem.
void TEnviarNFEContigenciaSVC::ProcessarEPEC(std::vector<std::string>& notas, std::vector<std::string>& series,
                                             std::string& mensagem, std::vector<std::string>& chaves) {
    plat::db::Connection& cn = Conexao();
    const std::vector<std::string> notasCopia = notas, seriesCopia = series;
    std::vector<std::string> chavesCopia;
    // Starts from the old keys converted to type "4", the same type passed to GerarXMLNFe below,
    // so usable keys exist even if generation fails midway.
    for (const auto& c : chaves) chavesCopia.push_back(G::FAlteraChaveAcesso(c, "4"));
    notas.clear();
    series.clear();
    chaves.clear();
    mensagem.clear();

    std::string m;
    try {
        const std::string filial = FilialLogada();
        for (std::size_t i = 0; i < notasCopia.size() && m.empty(); ++i) {
            // The series list may be shorter than the invoice list; a missing entry becomes an
            // empty series instead of an out-of-range read.
            const std::string s = i < seriesCopia.size() ? seriesCopia[i] : std::string();
            std::string ignorada;
            GravaMotivoContingencia(notasCopia[i], s, kMotivo, ignorada);
            // The NF-e of the EPEC route is always signed by the "assina" verb.
            G::GerarXMLNFe(cn, filial, m, true, false, chaves, series, notas, "S", s, notasCopia[i], "4");
        }
        // The keys of the documents just issued are the ones the event announces.
        if (m.empty() && chaves.size() == notasCopia.size()) chavesCopia = chaves;
        // Working copies for the EPEC calls; notasCopia and seriesCopia stay intact for the status
        // update or the restore that follows.
        std::vector<std::string> n = notasCopia, s = seriesCopia;
        if (m.empty()) {
            TGeraXMLEPEC epec(cn);
            epec.GerarEPEC(n, s, filial, m);
            if (m.empty()) epec.EnviarEPEC(filial, n, s, chavesCopia, m);
        }
    } catch (const std::exception& e) {
        m = e.what();
        // An exception without text would leave m empty and be taken for success, so a default
        // text replaces it.
        if (m.empty()) m = "Erro ao enviar o EPEC.";
    }

    if (m.empty()) {
        std::string ignorada;
        // Runs outside the try block, so an exception here is not turned into m but travels up to
        // the handler in ProcessarSVC.
        G::FGravaStatusNotas(cn, FilialLogada(), ignorada, chavesCopia, seriesCopia, notasCopia, "T");
        for (std::size_t i = 0; i < notasCopia.size(); ++i) {
            if (TfEnviarNFE* t = CriaEnviarNFE()) {
                t->SetNumNF(notasCopia[i]);
                t->SetSerie(i < seriesCopia.size() ? seriesCopia[i] : std::string());
            }
        }
        DefineRetorno("N");
        return;
    }
    for (std::size_t i = 0; i < notasCopia.size(); ++i) {
        std::string ignorada;
        // Undoes the reason written in the loop above. It covers all the invoices, including those
        // the loop never reached after an error.
        GravaMotivoContingencia(notasCopia[i], i < seriesCopia.size() ? seriesCopia[i] : std::string(), "", ignorada);
    }
    // Gives the caller back its invoices and series. The keys are not the original ones: they are
    // the converted "4" keys, or the newly generated ones if every document was issued.
    RestauraListas(notas, series, chaves, notasCopia, seriesCopia, chavesCopia);
    MostraMensagem("Operação Cancelada.\rMotivo : " + m);
    mensagem = m;
}

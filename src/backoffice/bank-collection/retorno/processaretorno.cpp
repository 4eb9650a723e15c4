// The return-file run: creation values, the one-transaction run, the shared posting steps and the
// steps of the common reader pattern.
#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/utilretorno.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/funcoes.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "core/restclient.h"
#include "core/rotinasreceber.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/statistics.h"
#include "platform/log/log.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "backoffice/customers/forpgto.h"
#include "backoffice/receivables/integracaocontabil.h"
#include "backoffice/receivables/liquidacoescontroller.h"
#include "backoffice/customers/rotinascadastro.h"

namespace {

// The run's transaction: the one of the older screens' database handle (DbMirvano).
constexpr int kTransacao = 2;

// Returns the trimmed text, or an empty string when the result has no such column, so a database
// lacking a parameter column behaves as if the parameter were blank.
std::string TextoCampo(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f ? plat::Trim(f->AsString()) : std::string();
}
// A missing column, a null and a text that is not a number all read as 0, so 0 has to be a valid
// "not set" value for each setting read through it.
int Int(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? plat::StrToIntDef(plat::Trim(f->AsString()), 0) : 0;
}
using retornoutil::R2;

// Readers by key. A plain bank code serves a file, a code with "/" is a layout chosen by another
// reader, and the "API" keys serve the online tab. The map is built on first use, so a
// registration made during static initialization already finds it filled.
std::map<std::string, TLeitorRetorno>& Mapa() {
    static std::map<std::string, TLeitorRetorno> m = {
        {"0001", [](TProcessaRetorno& p) { return p.FRetornoBancoBrasil(); }},
        {"0104", [](TProcessaRetorno& p) { return p.FRetornoCaixa(); }},
        {"0356", [](TProcessaRetorno& p) { return p.FRetornoReal(); }},
        {"0409", [](TProcessaRetorno& p) { return p.FRetornoUnibanco(); }},
        // The CNAB readers of the other banks and the online queries.
        {"0001/400", [](TProcessaRetorno& p) { return p.FProcessaBB400(); }},
        {"0001/240", [](TProcessaRetorno& p) { return p.FProcessaBB240(); }},
        {"0104/11", [](TProcessaRetorno& p) { return p.FProcessaCaixa240(); }},
        {"0033", [](TProcessaRetorno& p) { return p.FProcessaSantander(); }},
        {"0237", [](TProcessaRetorno& p) { return p.FProcessaBradesco400(); }},
        {"0341", [](TProcessaRetorno& p) { return p.FProcessaItau400(); }},
        {"0756", [](TProcessaRetorno& p) { return p.FProcessaSicoob(); }},
        {"0070", [](TProcessaRetorno& p) { return p.FProcessaBRB400(); }},
        {"0021", [](TProcessaRetorno& p) { return p.FProcessaBanestes(); }},
        {"0399", [](TProcessaRetorno& p) { return p.FProcessaHSBC(); }},
        {"0389", [](TProcessaRetorno& p) { return p.FProcessaMercantil(); }},
        {"0004", [](TProcessaRetorno& p) { return p.FProcessaBNB(); }},
        {"0422", [](TProcessaRetorno& p) { return p.FProcessaSafra(); }},
        {"0748", [](TProcessaRetorno& p) { return p.FProcessaSicredi(); }},
        {"API:0097", [](TProcessaRetorno& p) { return p.FConsultaBoletosCredisis(); }},
        {"API", [](TProcessaRetorno& p) { return p.FConsultaBoletosWS(); }},
    };
    return m;
}

std::string Logada() { return CodEmpresaLogada; }

} // namespace

// Registering a code that is already in the map replaces its reader; the last registration counts.
void RegistraLeitorRetorno(const std::string& codBanco, TLeitorRetorno leitor) { Mapa()[codBanco] = std::move(leitor); }
const std::map<std::string, TLeitorRetorno>& LeitoresRetorno() { return Mapa(); }

// Looks up a form of payment. A blank form is refused without a query, and tipoLanRec, which may
// be null, is written only when the form exists. A true result therefore does not promise a filled
// posting type.
bool LocalizaFormaPgto(plat::db::Connection& conexao, const std::string& forma, std::string* tipoLanRec) {
    if (plat::Trim(forma).empty()) return false;
    plat::db::Query q(conexao);
    q.SetSQL(std::string("SELECT TIPOLANREC FROM FORPGTO WHERE ") + forpgto::Codigo + " = :F");
    q.ParamByName("F").AsString(plat::Trim(forma));
    q.Open();
    if (q.Eof()) return false;
    if (tipoLanRec) *tipoLanRec = TextoCampo(q, "TIPOLANREC");
    return true;
}

// ---- Dates -------------------------------------------------------------------------------------

std::string DataTrabalhoRetorno() {
    // Three sources in order: DataAtual, then DataTrabalhoTexto, and the clock's date only when
    // both are empty.
    if (!DataAtual.empty()) return DataAtual;
    if (!DataTrabalhoTexto.empty()) return DataTrabalhoTexto;
    return plat::FormatDateTime("dd/mm/yyyy", plat::Date());
}

// "dd/mm/yy" or "dd/mm/yyyy" as a date; 0 when it is not one.
TDateTime DataRetorno(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    // The length test comes first because t[2] and t[5] are read next; it also makes sure the year
    // has exactly two or four characters.
    if (t.size() != 8 && t.size() != 10) return TDateTime();
    if (t[2] != '/' || t[5] != '/') return TDateTime();
    int d = 0, m = 0, a = 0;
    if (!plat::TryStrToInt(t.substr(0, 2), d) || !plat::TryStrToInt(t.substr(3, 2), m) ||
        !plat::TryStrToInt(t.substr(6), a))
        return TDateTime();
    if (t.size() == 8) {
        // The hundred years that begin 50 years before the current year (of the injectable clock).
        const int inicio = plat::YearOf(plat::Date()) - 50;
        // With 2025 as the current year the window starts at 1975 and 1900 is added: 80 becomes
        // 1980, while 24 becomes 1924, lies before 1975 and moves on to 2024.
        a += inicio - inicio % 100;
        if (a < inicio) a += 100;
    }
    TDateTime r;
    // Days that do not exist, such as 31/02, fail here and return the zero date that callers test
    // through value.
    return plat::TryEncodeDate(a, m, d, r) ? r : TDateTime();
}

namespace {
using retornoutil::DataOuTrabalho;
} // namespace

std::string DataHoraMovimento() {
    // Joins the work date with the clock's time in twelve digits: work date 15/03/2024 at 14:05:09
    // gives "150324140509". The two parts can belong to different days when the work date is not
    // today.
    TDateTime t = DataRetorno(DataTrabalhoRetorno());
    return plat::FormatDateTime("ddmmyy", t) + plat::FormatDateTime("hhnnss", plat::Now());
}

// ---- Creation ----------------------------------------------------------------------------------

TProcessaRetorno::TProcessaRetorno(plat::db::Connection& conexao) : con_(conexao) {}
TProcessaRetorno::~TProcessaRetorno() = default;

// The banks Inicializa looks for in BANCOS. Being listed only offers a bank: its file can be read
// only if the reader map has an entry under the same code.
const std::vector<std::string>& TProcessaRetorno::CodigosBancos() {
    static const std::vector<std::string> c = {"0001", "0004", "0021", "0033", "0070", "0097", "0104", "0237", "0341",
                                               "0356", "0389", "0399", "0409", "0422", "0745", "0748", "0756"};
    return c;
}

// The pointer leads into QBancos and holds only until that list is filled again. The argument is
// trimmed; the stored codes were trimmed when loaded.
const TProcessaRetorno::TBanco* TProcessaRetorno::LocalizaBanco(const std::string& codigo) const {
    for (const auto& b : QBancos)
        if (b.CodBanco == plat::Trim(codigo)) return &b;
    return nullptr;
}

// Boleto integration values 1 and 2 mean the bank is reached by service; a bank missing from
// QBancos counts as not.
bool TProcessaRetorno::BancoPorServico(const std::string& codigo) const {
    const TBanco* b = LocalizaBanco(codigo);
    return b && (b->IntegracaoBoleto == 1 || b->IntegracaoBoleto == 2);
}

// Loads the parameters the runs share and decides whether processing may start. False comes with
// ProcessamentoBloqueado set, either because the operation type is missing or because the user
// declined to go on.
bool TProcessaRetorno::Inicializa() {
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM PARAREC");
    q.Open();
    if (!q.Eof()) {
        ParaRec.OPLIQDOCREC = TextoCampo(q, "OPLIQDOCREC");
        ParaRec.FORMAPGTOCOBBAN = TextoCampo(q, "FORMAPGTOCOBBAN");
        ParaRec.FORMAPGTOCARTORIO = TextoCampo(q, "FORMAPGTOCARTORIO");
        ParaRec.UsarDtMov = TextoCampo(q, "USARDTMOV");
        ParaRec.ContaCxJurosLiq = TextoCampo(q, "CONTACXJUROSLIQ");
        ParaRec.GeraCaixadeLiquidacoes = TextoCampo(q, "GERACAIXADELIQUIDACOES");
        ParaRec.GeraBancoConciliado = TextoCampo(q, "GERABANCOCONCILIADO");
        ParaRec.GERAUMMOVIBAN = Int(q, "GERAUMMOVIBAN");
        ParaRec.USARDTCREDLIQ = Int(q, "USARDTCREDLIQ");
    }
    OpLiqDocRec = ParaRec.OPLIQDOCREC;
    // With accounting integration the operation type must be set up for the logged company in
    // INTCONTABILC; without it, an entry in CDOPERC is enough. That is why :PCodEmpresa is bound
    // only in the first case.
    q.SetSQL(UsaIntegracaoContabil
                 ? "SELECT INTCONTABILC.CODOPER, CDOPERC.DESCRICAO, INTCONTABILC.FORM FROM INTCONTABILC JOIN CDOPERC"
                   " ON CDOPERC.CODOPER = INTCONTABILC.CODOPER WHERE INTCONTABILC.CODOPER = :PCodTipoOperacao"
                   " AND INTCONTABILC.CODEMPRESA = :PCodEmpresa"
                 : "SELECT CODOPER, DESCRICAO FROM CDOPERC WHERE CODOPER = :PCodTipoOperacao");
    q.ParamByName("PCodTipoOperacao").AsString(OpLiqDocRec);
    if (UsaIntegracaoContabil) q.ParamByName("PCodEmpresa").AsString(Logada());
    q.Open();
    if (!q.Eof()) {
        CodTipoOp = TextoCampo(q, "CODOPER");
        DescTipoOp = TextoCampo(q, "DESCRICAO");
    }
    std::string lista;
    // Builds the quoted list for IN, starting '0001', '0004'. The codes come from the constant
    // list above and not from input, which is what allows them to be joined into the SQL.
    for (const auto& c : CodigosBancos()) lista += (lista.empty() ? "'" : ", '") + c + "'";
    q.SetSQL("SELECT CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO FROM BANCOS WHERE CODBANCO IN (" + lista +
             ") ORDER BY NOMEBANCO");
    q.Open();
    // Emptied first, so calling Inicializa again does not list the banks twice.
    QBancos.clear();
    for (; !q.Eof(); q.Next()) QBancos.push_back({TextoCampo(q, "CODBANCO"), TextoCampo(q, "NOMEBANCO"), Int(q, "INTEGRACAO_BOLETO")});
    q.SetSQL("SELECT * FROM PARABAN");
    q.Open();
    if (!q.Eof()) {
        QParaban.TipoLanTarifa = TextoCampo(q, "TIPOLANTARIFA");
        QParaban.ContaCXTarifa = TextoCampo(q, "CONTACXTARIFA");
        QParaban.GravaDespesasBancarias = TextoCampo(q, "GRAVADESPESASBANCARIAS");
        QParaban.GeraMoviBanDespBancaria = Int(q, "GERAMOVIBANDESPBANCARIA");
    }
    q.SetSQL("SELECT USARLOG FROM PARACAD");
    q.Open();
    // Without a PARACAD row the setting is empty, and since the log is written only for "S", that
    // means no log.
    UsarLog = q.Eof() ? "" : TextoCampo(q, "USARLOG");
    q.SetSQL("SELECT CODEMPRESA, CODBANCO, AGENCIA, CONTA FROM PARAMREM WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(Logada());
    q.Open();
    cdsAgenciaConta.clear();
    for (; !q.Eof(); q.Next())
        cdsAgenciaConta.push_back({TextoCampo(q, "CODEMPRESA"), TextoCampo(q, "CODBANCO"), TextoCampo(q, "AGENCIA"), TextoCampo(q, "CONTA")});

    // Settlements store this type in CODOPER and accounting looks it up, so processing stops here
    // instead of posting movements without one.
    if (OpLiqDocRec.empty()) {
        ProcessamentoBloqueado = true;
        plat::ShowMessage(plat::MsgKind::Information,
                          "As Liquidações não poderão ser realizadas pois o Tipo de Operação padrão para liquidação está "
                          "em branco.\rPara configurar, informe o tipo de operação em OPLIQDOCREC, na tabela PARAREC (parâmetros "
                          "de contas a receber) do banco de dados.");
        return false;
    }
    auto existeForma = [&](const std::string& forma) { return LocalizaFormaPgto(con_, forma); };
    // Stays true only if the collection form of payment exists. PosLiquidacao tests it before
    // posting to the bank, so a missing form costs the bank entries but not the settlements.
    IntegraBancos = true;
    std::string aviso;
    if (!existeForma(ParaRec.FORMAPGTOCOBBAN)) {
        IntegraBancos = false;
        aviso += "- As Liquidações não integrarão com o Bancos, porque o \"Tipo de Lançamento dos Recebimentos\" não "
                 "foi informado na \"Forma de Pagamento\" escolhida.";
    }
    // A missing notary form only adds a warning; it does not touch IntegraBancos.
    if (!existeForma(ParaRec.FORMAPGTOCARTORIO)) {
        if (!aviso.empty()) aviso += "\r";
        aviso += "- A forma de liquidação em cartório não foi informada nos parâmetros.\r"
                 "  As liquidações em cartório serão baixadas pela forma de cobrança bancária.";
    }
    if (!aviso.empty()) {
        aviso += "\r\r  Continuar o processamento?";
        // The question is put only when there is a warning, and anything other than Yes blocks
        // processing.
        if (plat::ShowMessage(plat::MsgKind::Confirmation, aviso, "Atenção", {plat::MsgButton::Yes, plat::MsgButton::No}) !=
            plat::MsgButton::Yes) {
            ProcessamentoBloqueado = true;
            return false;
        }
    }
    acumulado_.reset();
    return true;
}

// Reads the remittance parameters of the logged company and the chosen bank into ParamRem; false
// when that pair has no row.
bool TProcessaRetorno::AbreParamRem() {
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM PARAMREM WHERE CODEMPRESA = :PCodEmpresa AND CODBANCO = :PCodBanco");
    q.ParamByName("PCodEmpresa").AsString(Logada());
    q.ParamByName("PCodBanco").AsString(plat::Trim(CodBanco));
    q.Open();
    // Emptied before the row is tested, so a failed look-up cannot leave the folder or agreement
    // of the bank chosen before.
    ParamRem = TParamRemLinha{};
    if (q.Eof()) return false;
    ParamRem.CodEmpresa = TextoCampo(q, "CODEMPRESA");
    ParamRem.CodBanco = TextoCampo(q, "CODBANCO");
    ParamRem.Agencia = TextoCampo(q, "AGENCIA");
    ParamRem.Conta = TextoCampo(q, "CONTA");
    ParamRem.NoConvenio = TextoCampo(q, "NOCONVENIO");
    ParamRem.CaminhoRetorno = TextoCampo(q, "CAMINHORETORNO");
    ParamRem.Modelo = Int(q, "MODELO");
    return true;
}

// ---- The run -----------------------------------------------------------------------------------

namespace {
std::string ArquivoVazio(const std::string& arquivo) {
    return "Verificar o arquivo indicado: o arquivo está vazio (linha 1, o cabeçalho, não encontrada) - " + arquivo;
}
} // namespace

// Creates a new object on the same connection with the screen's choices, callbacks and loaded
// parameters, but without lists, caches or title state. A new setup field has to be copied here
// too, or the new run starts with its default.
std::unique_ptr<TProcessaRetorno> TProcessaRetorno::NovaExecucao() const {
    auto n = std::make_unique<TProcessaRetorno>(con_);
    n->Tela = Tela;
    n->AoClassificar = AoClassificar;
    n->ImprimeRelatorio = ImprimeRelatorio;
    n->CodBanco = CodBanco;
    n->Arquivo = Arquivo;
    n->AbaAPI = AbaAPI;
    n->AgenciaAPI = AgenciaAPI;
    n->ContaAPI = ContaAPI;
    n->DataIniAPI = DataIniAPI;
    n->DataFimAPI = DataFimAPI;
    n->NomeBancoAPI = NomeBancoAPI;
    n->CaFileServicos = CaFileServicos;
    n->CaminhoIni = CaminhoIni;
    n->OpLiqDocRec = OpLiqDocRec;
    n->CodTipoOp = CodTipoOp;
    n->DescTipoOp = DescTipoOp;
    n->IntegraBancos = IntegraBancos;
    n->ProcessamentoBloqueado = ProcessamentoBloqueado;
    n->cdsAgenciaConta = cdsAgenciaConta;
    n->QBancos = QBancos;
    n->ParaRec = ParaRec;
    n->QParaban = QParaban;
    n->UsarLog = UsarLog;
    n->ParamRem = ParamRem;
    return n;
}

// Puts the state of a run back to its start. The caches of names, portfolios and return types go
// as well, because the tables behind them may have changed since the last run.
void TProcessaRetorno::PIniciaExecucao() {
    nomes_.clear();
    carteiras_.clear();
    rateio_.clear();
    tiposRetorno_.clear();
    titulosExistentes_.clear();
    tipoLanRec_.clear();
    tipoLanRecLido_ = false;
    // A run rolled back before its pending bank movement was written leaves it here: never the next run's.
    acumulado_.reset();
    QtdeEntradas = 0;
    ImprimindoRelatorio = false;
    NovaPagina = false;
    Tag = 0;
    SequenciaEnceLiq = 0;
    NumOrdUltimaLiquidacao.clear();
    Registro = TRegistroRetorno{};
    Tarifa = TContextoTarifa{};
    QTipoRetorno = TTipoRetorno{};
    DtMovimentoRun.clear();
    DtCreditoLiq.clear();
    DataArquivo240.clear();
    NossoNumeroDV.clear();
    NomeCliente20.clear();
    VlrAbatDescRet = VlrDiferencaRet = 0;
    // TituloAceito points into Candidatos, so the two are reset together; clearing the list alone
    // would leave a dangling pointer.
    Candidatos.clear();
    TituloAceito = nullptr;
    QDocurec = TTitulo{};
    QDocurecAberto = false;
    MsgManuais.clear();
    MsgNaoEncontrados.clear();
    MsgBaixas.clear();
    MsgRejeitados.clear();
    Tabelas.LimpaResultados();
    Tabelas.LimpaTarifas();
}

// Refreshes the index figures, then reads the file and posts the bank charges in one transaction,
// and marks the file once that is committed. True means the postings are committed, even if
// marking the file failed.
bool TProcessaRetorno::Executa() {
    // The run's statements are prepared afresh for this run and let go when it ends, however it ends.
    LiberaComandos();
    struct TFimDaExecucao {
        TProcessaRetorno& p;
        ~TFimDaExecucao() { p.LiberaComandos(); }
    } fimDaExecucao{*this};
    PIniciaExecucao();
    // The screen's callbacks may be unset, so each is tested before it is called; a run without a
    // screen works the same way.
    auto habilita = [&](bool f) {
        if (Tela.HabilitaBotoes) Tela.HabilitaBotoes(f);
    };
    habilita(false);
    // The optimizer sees the receivables as they have grown (indexes made on empty tables keep
    // an empty table's figures); figures a shop's maintenance left sound are read, not measured
    // again. Only a help: a user without the right to measure (on a server, one that does not own
    // the database) runs all the same, and the log warns only of stale figures it could not measure.
    try {
        plat::db::IndexStatisticsRefusals recusas;
        const std::vector<std::string> tabelas{"DOCUREC", "MOVIREC"};
        plat::db::RefreshStaleIndexStatistics(con_, tabelas, &recusas);
        // The line names the maintenance command that measures them, for this database and these tables.
        if (recusas.count > 0)
            plat::DailyLog::Instance().Warning(
                "TProcessaRetorno", plat::db::IndexStatisticsRefusalLine(recusas, con_.Params().database, tabelas));
    } catch (const std::exception& e) {
        plat::DailyLog::Instance().Error("TProcessaRetorno", std::string("Estatísticas dos índices não atualizadas: ") + e.what());
    }
    try {
        // A transaction already open on this handle is continued, and the Commit or Rollback below
        // ends it together with whatever it held before.
        if (!con_.InTransaction(kTransacao)) con_.StartTransaction(kTransacao);
        // A reader that returns false undoes all it wrote, including a file date stored by
        // DataDoArquivoSemData. The file is not marked either, so it can be tried again.
        if (!FProcessaRetorno()) {
            con_.Rollback(kTransacao);
            habilita(true);
            return false;
        }
        // Charges are totalled by posting type over the whole file, so they can be posted only
        // after the last line, and before the commit so that they stand or fall with the
        // settlements.
        PGeraMoviBanTarifas();
        con_.Commit(kTransacao);
        // Stores the sequence on the last movement written by PosLiquidacao. Only type '04'
        // matches, so when the last one was a partial settlement, written as '05', no row changes.
        if (!NumOrdUltimaLiquidacao.empty()) {
            plat::db::Query q(con_);
            q.SetSQL("UPDATE MOVIREC SET SEQUENCIAENCELIQ = :PSequencia WHERE NUMORD = :PNumOrd AND TIPOMOV = :PTipoMov"
                     " AND ESTORNADO <> :PEstornado");
            q.ParamByName("PSequencia").AsInteger(SequenciaEnceLiq);
            q.ParamByName("PNumOrd").AsString(NumOrdUltimaLiquidacao);
            q.ParamByName("PTipoMov").AsString("04");
            q.ParamByName("PEstornado").AsString("S");
            q.ExecSQL();
        }
        habilita(true);
        plat::ShowMessage(plat::MsgKind::Information, "Processamento do arquivo retorno finalizado.");
        if (Tela.ZeraBarra) Tela.ZeraBarra();
        if (ImprimeRelatorio) ImprimeRelatorio();
    } catch (const std::exception& e) {
        con_.Rollback(kTransacao);
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro no processamento do arquivo retorno.\r") + e.what());
        habilita(true);
        return false;
    }
    try {
        PMarcaArquivoProcessado();
    } catch (const std::exception& e) {
        // The run is committed: only the mark is missing, and the user is told so.
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
    if (Tela.ZeraBarra) Tela.ZeraBarra();
    return true;
}

// Chooses the reader and runs it. The online tab needs no file; the other path loads the file
// first and refuses a missing or empty one. False from here makes Executa roll back.
bool TProcessaRetorno::FProcessaRetorno() {
    Tabelas.LimpaTarifas();
    if (AbaAPI) {
        // Drops the lines of a file read earlier, so an online query does not find them.
        Texto.Limpa();
        PPreparaProcessamento();
        // Bank 0097 has its own online query; the other banks share the general one.
        auto it = Mapa().find(plat::Trim(CodBanco) == "0097" ? "API:0097" : "API");
        if (it == Mapa().end()) {
            plat::ShowMessage(plat::MsgKind::Warning, "Retorno não implementado no sistema");
            return false;
        }
        return it->second(*this);
    }
    // Whether the file opened is kept apart from whether it has lines, because the two failures
    // give different messages.
    const bool aberto = Texto.Carrega(Arquivo);
    if (!aberto || Texto.Linhas.empty()) {
        // A file that is there but holds nothing is not "not found": the user is told which.
        plat::ShowMessage(plat::MsgKind::Warning,
                          aberto ? ArquivoVazio(Arquivo) : "Arquivo não foi localizado no diretório: " + Arquivo);
        if (Tela.HabilitaBtConv) Tela.HabilitaBtConv();
        return false;
    }
    if (Tela.IniciaBarra) Tela.IniciaBarra(static_cast<int>(Texto.Linhas.size()));
    Texto.Rewind();
    PPreparaProcessamento();
    auto it = Mapa().find(CodBanco);
    if (it == Mapa().end()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Retorno não implementado no sistema");
        return false;
    }
    return it->second(*this);
}

// Bank 0001 sends two layouts under one code, so the length of the first line picks the reader:
// 400 positions for one, 240 for the other.
bool TProcessaRetorno::FRetornoBancoBrasil() {
    const int tamanho = FTamanhoRegistro();
    // Zero means FTamanhoRegistro refused the file and already told the user why, so no second
    // message is shown.
    if (tamanho == 0) return false;
    auto it = Mapa().find(tamanho == 400 ? "0001/400" : "0001/240");
    if (it == Mapa().end()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Retorno não implementado no sistema");
        return false;
    }
    return it->second(*this);
}

// The message lists begin with their headings, so they are not empty even when no record was
// added; testing empty() on them says nothing about the result.
void TProcessaRetorno::PPreparaProcessamento() {
    MsgManuais = {"Os seguintes Registros terão que ser liquidados manualmente:",
                  "Nome do Cliente                  Codigo do Documento   Nosso Número", "."};
    MsgNaoEncontrados = {"Os seguintes Registros tiveram sua entrada confirmada no banco mas não foram encontrados na "
                         "base de dados",
                         "Localize o documento no sistema e insira o \"Nosso Número\" no registro.",
                         "Nome do Cliente                  Codigo do Documento  Nosso Número"};
    MsgBaixas = {"Os seguintes Registros tiveram sua baixa confirmada.", "Nome do Cliente                  Codigo do Documento",
                 "."};
    MsgRejeitados = {"Os Seguintes registros foram rejeitados:",
                     "* Para maiores detalhes, consultar Nota nº 20, no Layout de Arquivos do Banco Itaú.", "Motivos:"};
    // The file tab's lines were read once by the run; nothing is read again here.
    Tabelas.LimpaResultados();
}

// Puts a mark in front of the file's contents, then moves the file to the return folder if one is
// set. It runs after the commit; its exceptions are shown by Executa and undo no posting.
void TProcessaRetorno::PMarcaArquivoProcessado() {
    // The online tab has no file to mark.
    if (AbaAPI) return;
    namespace fs = std::filesystem;
    const fs::path origem(plat::MapWindowsPath(Arquivo));
    std::string conteudo;
    {
        // Opened at its end so that tellg gives the size, and in binary so that line ends are
        // copied back unchanged.
        std::ifstream f(origem, std::ios::binary | std::ios::ate);
        if (!f) return;
        conteudo.resize(static_cast<size_t>(f.tellg()));
        f.seekg(0);
        f.read(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    }
    // Written aside and renamed over the original, so a crash never leaves half a file.
    fs::path temp = origem;
    temp += ".marcando";
    {
        // Truncation discards what an interrupted earlier attempt may have left under the
        // temporary name.
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        o << "ARQUIVO JA PROCESSADO  " << conteudo;
        // Closed before it is tested, because a full disk may show only when the buffer is
        // flushed. The rename must not run on a file that was not completely written.
        o.close();
        if (!o) throw plat::Exception("Não foi possível marcar o arquivo como processado: " + Arquivo);
    }
    std::error_code erro;
    fs::rename(temp, origem, erro);
    if (erro) {
        fs::remove(temp, erro);
        throw plat::Exception("Não foi possível marcar o arquivo como processado: " + Arquivo);
    }
    // Without a return folder the file stays where it was, already marked.
    std::string destino = plat::Trim(ParamRem.CaminhoRetorno);
    if (destino.empty()) return;
    if (destino.back() != '\\' && destino.back() != '/') destino += "\\";
    const std::string nome = origem.filename().string();
    // Keeps at most the last 12 characters of the name: "COBRANCA_CB150301.RET" is stored as
    // "CB150301.RETProcessado". Names that end alike therefore share one target.
    const std::string ultimos = nome.size() > 12 ? nome.substr(nome.size() - 12) : nome;
    const fs::path alvo(plat::MapWindowsPath(destino + ultimos + "Processado"));
    std::error_code ec;
    fs::rename(origem, alvo, ec);
    // A rename fails between different volumes, so the file is then copied over the target and the
    // original removed. Both calls throw on failure, which leaves the marked original in place if
    // the copy fails.
    if (ec) {
        fs::copy_file(origem, alvo, fs::copy_options::overwrite_existing);
        fs::remove(origem);
    }
}

// ---- Shared steps ------------------------------------------------------------------------------

std::string TProcessaRetorno::ProximoNumOrd() {
    plat::db::Query q(con_);
    q.SetSQL("EXECUTE PROCEDURE PGERANUMORD");
    q.ExecSQL();
    std::string n = plat::Trim(q.FieldByName("NUM").AsString());
    while (n.size() < 12) n = "0" + n;
    return n.size() > 12 ? n.substr(n.size() - 12) : n;
}

// Returns the customer's name through a cache for the run, as the same customer can appear on many
// lines. achou tells a missing customer apart from one whose name is empty.
std::string TProcessaRetorno::NomeCliente(const std::string& codCliente, bool& achou) {
    auto it = nomes_.find(codCliente);
    if (it == nomes_.end()) {
        plat::db::Query q(con_);
        q.SetSQL("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = :PCodCliente");
        q.ParamByName("PCodCliente").AsString(codCliente);
        q.Open();
        // "\x01" stands for "no such customer", so a code that is not in the table is also asked
        // only once.
        it = nomes_.emplace(codCliente, q.Eof() ? std::string("\x01") : q.Fields(0).AsString()).first;
    }
    achou = it->second != "\x01";
    return achou ? it->second : std::string();
}

void TProcessaRetorno::Progresso() {
    if (Tela.AvancaBarra) Tela.AvancaBarra();
    if (Tela.ProcessaMensagens) Tela.ProcessaMensagens();
}

namespace {
// lido is set even when the form is not found: an empty posting type is then the remembered answer
// and the query is not repeated.
std::string TipoLanRecebimento(plat::db::Connection& con, const std::string& forma, std::string& cache, bool& lido) {
    if (lido) return cache;
    cache.clear();
    LocalizaFormaPgto(con, forma, &cache);
    lido = true;
    return cache;
}
} // namespace

// The bank credit still being added up; it reaches the database only through
// PGravaMoviBanAcumulado.
struct TProcessaRetorno::TMoviBanAcumulado {
    TMoviBan mov;
};

// Credits the bank account for the settlement just posted. With GERAUMMOVIBAN at 1 the amount only
// joins the pending total; otherwise each settlement gets its own MOVIBAN row under the same order
// number as its MOVIREC row.
void TProcessaRetorno::PGeraMoviBanLiquidacao() {
    if (ParaRec.GERAUMMOVIBAN == 1) {
        PAcumulaMoviBan();
        return;
    }
    TMoviBan m;
    m.CodEmpresa = CodEmpresaConta;
    m.CodBanco = CodBancoRet;
    m.CodAgen = AgenciaBanco;
    m.Conta = ContaBanco;
    // The credit date is used when USARDTCREDLIQ is 1 and the line has one; in the other cases the
    // movement date counts.
    m.DataMov = DataOuTrabalho(ParaRec.USARDTCREDLIQ == 1 && !plat::Trim(DtCreditoRet).empty() ? DtCreditoRet : DtMovimento);
    m.NumOrd = NumOrdLiq;
    m.TipoLanc = TipoLanRecebimento(con_, ParaRec.FORMAPGTOCOBBAN, tipoLanRec_, tipoLanRecLido_);
    m.NumDoc = "S/N";
    m.DC = "C";
    m.ValorMov = VlrPagoRet;
    m.Conciliado = ParaRec.GeraBancoConciliado;
    m.LancAvulso = "N";
    m.CodMoeda = "01";
    m.CodEmpresaOrigem = Logada();
    m.RotinaDeOrigem = Caption;
    m.Historico = HistoricoLiq;
    m.DataHora = plat::Now();
    GravaMoviBan(con_, m);
    if (UsarLog == "S")
        GravaMovLogBDE(con_, "MoviBan",
                       m.CodEmpresa + m.CodBanco + m.CodAgen + m.Conta + plat::FormatDateTime("dd/mm/yyyy", m.DataMov) +
                           m.NumOrd,
                       "I", "");
}

// Adds settlements of one account into a single credit: 100.00 and 50.00 become one movement of
// 150.00. Company, bank, branch and account must all match the pending credit, otherwise that one
// is written and a new one begins.
void TProcessaRetorno::PAcumulaMoviBan() {
    if (acumulado_) {
        const TMoviBan& a = acumulado_->mov;
        if (a.CodEmpresa == CodEmpresaConta && a.CodBanco == CodBancoRet && a.CodAgen == AgenciaBanco &&
            a.Conta == ContaBanco) {
            acumulado_->mov.ValorMov += VlrPagoRet;
            // The history text includes the document number, so two different documents are enough
            // to turn it into the general text, even when both belong to one customer.
            if (acumulado_->mov.Historico != HistoricoLiq) acumulado_->mov.Historico = "VÁRIOS CLIENTES";
            return;
        }
        // The pending credit has to be written before it is replaced below, or its total would be
        // lost.
        PGravaMoviBanAcumulado();
    }
    acumulado_ = std::make_unique<TMoviBanAcumulado>();
    TMoviBan& m = acumulado_->mov;
    m.CodEmpresa = CodEmpresaConta;
    m.CodBanco = CodBancoRet;
    m.CodAgen = AgenciaBanco;
    m.Conta = ContaBanco;
    m.DataMov = DataOuTrabalho(DtMovimento);
    // The combined movement carries the order number of its first settlement; those added later do
    // not change it.
    m.NumOrd = NumOrdLiq;
    m.TipoLanc = TipoLanRecebimento(con_, ParaRec.FORMAPGTOCOBBAN, tipoLanRec_, tipoLanRecLido_);
    m.NumDoc = "S/N";
    m.DC = "C";
    m.ValorMov = VlrPagoRet;
    m.Conciliado = ParaRec.GeraBancoConciliado;
    m.LancAvulso = "N";
    m.CodMoeda = "01";
    m.CodEmpresaOrigem = Logada();
    m.RotinaDeOrigem = Caption;
    m.CtContab = "0";
    m.Historico = HistoricoLiq;
}

// Writes the pending credit, if there is one. The total of the last account has no following
// account to push it out, so this must also be called after the last settlement and before the run
// commits.
void TProcessaRetorno::PGravaMoviBanAcumulado() {
    if (!acumulado_) return;
    TMoviBan m = acumulado_->mov;
    // Released before the write, so a second call finds nothing and cannot post the same total
    // again.
    acumulado_.reset();
    // Dated with the credit date of the last line read, when the credit date is the one used.
    if (ParaRec.USARDTCREDLIQ == 1) {
        // Falls back to DtCreditoLiq when the last line has no credit date. If neither can be read
        // as a date, the date set when the credit was started remains.
        const std::string credito = !plat::Trim(DtCreditoRet).empty() ? DtCreditoRet : DtCreditoLiq;
        if (DataRetorno(credito).value != 0) m.DataMov = DataRetorno(credito);
    }
    m.NumDocOrig = Logada();
    m.CtContab = "0";
    m.DataHora = plat::Now();
    GravaMoviBan(con_, m);
    if (UsarLog == "S")
        GravaMovLogBDE(con_, "MoviBan",
                       m.CodEmpresa + m.CodBanco + m.CodAgen + m.Conta + plat::FormatDateTime("dd/mm/yyyy", m.DataMov) +
                           m.NumOrd,
                       "I", "");
}

// Tells whether titles of this portfolio count for the bank posting. Only a stored "N" says no; an
// unknown portfolio or a blank setting counts as yes. The answer is kept for the run.
bool TProcessaRetorno::FCarteiraConsideraRec(const std::string& codCart) {
    auto it = carteiras_.find(codCart);
    if (it != carteiras_.end()) return it->second;
    plat::db::Query q(con_);
    q.SetSQL("SELECT CONSIDERAREC FROM CARTEIR WHERE CODCART = :PCodCart");
    q.ParamByName("PCodCart").AsString(codCart);
    q.Open();
    return carteiras_[codCart] = q.Eof() || plat::Trim(q.Fields(0).AsString()) != "N";
}

// Copies the result of the look-up below into the caller's variables, which stay untouched when
// nothing is configured. QTipoRetorno is changed in both cases.
bool TProcessaRetorno::FLocalizaTipoRetorno(const std::string& codOcorrencia, const std::string& motivos,
                                            std::string& codTipoLan, std::string& descricao, std::string& descMotivo) {
    if (!FLocalizaTipoRetorno(codOcorrencia, motivos)) return false;
    codTipoLan = QTipoRetorno.CodTipoLan;
    descricao = QTipoRetorno.Descricao;
    descMotivo = QTipoRetorno.DescMotivo;
    return true;
}

// Finds how a charge with this occurrence and reason is to be posted for the bank and leaves the
// answer in QTipoRetorno.
bool TProcessaRetorno::FLocalizaTipoRetorno(const std::string& codOcorrencia, const std::string& motivos) {
    // Emptied first, so a miss does not leave the type of the charge before it.
    QTipoRetorno = TTipoRetorno{};
    const std::string primeiros = motivos.substr(0, 2);
    // Only the first reason counts: "0612" is looked up as "06", and a blank field as "00".
    const std::string motivo = plat::Trim(primeiros).empty() ? "00" : primeiros;
    // Asked for every charge of the file with a few keys: read once per key for the run.
    const std::string chave = plat::Trim(CodBanco) + '\x01' + codOcorrencia + '\x01' + motivo;
    auto it = tiposRetorno_.find(chave);
    if (it == tiposRetorno_.end()) {
        TComandoRetorno c = Comando("SELECT CODTIPOLAN, DESCRICAO, DESCMOTIVO FROM CONFRETBANCOMTARIFA WHERE CODBANCO ="
                                    " :PCodBanco AND CODRETBAN = :PRetBan AND CODMOTIVO = :PMotivo");
        plat::db::Query& q = *c;
        q.ParamByName("PCodBanco").AsString(plat::Trim(CodBanco));
        q.ParamByName("PRetBan").AsString(codOcorrencia);
        q.ParamByName("PMotivo").AsString(motivo);
        q.Open();
        // An empty optional is cached as well, so a combination that is not configured costs one
        // query per run and not one per line.
        std::optional<TTipoRetorno> tipo;
        if (!q.Eof()) tipo = TTipoRetorno{TextoCampo(q, "CODTIPOLAN"), TextoCampo(q, "DESCRICAO"), TextoCampo(q, "DESCMOTIVO")};
        it = tiposRetorno_.emplace(chave, std::move(tipo)).first;
    }
    if (!it->second) return false;
    QTipoRetorno = *it->second;
    return true;
}

// Posts the charge of the current record; a record with no charge value is skipped before any
// look-up.
void TProcessaRetorno::PGravaTarifa() {
    if (Registro.ValorTarifa == 0) return;
    PRegistraTarifa(FLocalizaTipoRetorno(Registro.CodOcorrencia, Registro.Motivos));
}

// Copies the record into Tarifa, from which PAdicionaTarifa builds the row. With tipoConfigurado
// true, QTipoRetorno must still hold the look-up result for this same record.
void TProcessaRetorno::PRegistraTarifa(bool tipoConfigurado) {
    const TRegistroRetorno& r = Registro;
    Tarifa.CodEmpresa = r.CodEmpresaTitulo;
    Tarifa.CodCliente = r.CodCliente;
    Tarifa.TipoDocto = r.TipoDocto;
    Tarifa.CodDocto = r.CodDocto;
    Tarifa.CodOcorrencia = r.CodOcorrencia;
    Tarifa.Motivos = r.Motivos;
    Tarifa.DtOcorrencia = r.DataOcorrencia;
    Tarifa.DtVencimento = r.DataVencimento;
    Tarifa.NossoNumero = r.NossoNumero;
    Tarifa.Valor = r.ValorTarifa;
    Tarifa.LinhaArquivo = r.Linha;
    if (tipoConfigurado)
        PAdicionaTarifa(QTipoRetorno.CodTipoLan,
                        plat::Trim(QTipoRetorno.Descricao) + " / " + plat::Trim(QTipoRetorno.DescMotivo), false);
    else
        PAdicionaTarifa("", "Debito de tarifas / custas", true);
}

// Decides about a charge with no configured type. True means it was only noted as occurrence "7":
// that holds for setting 0, and for setting 1 while TipoLanTarifa is blank. Setting 2, or 1 with a
// type, returns false and the caller uses the default type.
bool TProcessaRetorno::FRegistraTarifaSemTipo() {
    const int gera = QParaban.GeraMoviBanDespBancaria;
    if (!(gera == 0 || (QParaban.TipoLanTarifa.empty() && gera != 2))) return false;
    PGravaOcorrencia(Logada(), Tarifa.CodDocto, "7",
                     "Retorno: " + Tarifa.CodOcorrencia + " Motivo Cobrança de Tarifa: " + Tarifa.Motivos.substr(0, 2), 0,
                     0, 0, VlrTarifaRet, Tarifa.DtOcorrencia, Tarifa.DtVencimento, Tarifa.CodCliente, Tarifa.NossoNumero);
    return true;
}

// The variant for readers that fill Tarifa and the line values themselves. The title's key in
// Tarifa comes from the last successful FLocalizaTitulo, so the look-up has to precede this call.
void TProcessaRetorno::PRegistraTarifa() {
    if (VlrTarifaRet == 0) return;
    std::string codTipoLan, descricao, descMotivo;
    if (FLocalizaTipoRetorno(Tarifa.CodOcorrencia, Tarifa.Motivos, codTipoLan, descricao, descMotivo))
        PAdicionaTarifa(codTipoLan, descricao + " / " + descMotivo, false);
    else
        PAdicionaTarifa("", "Debito de tarifas / custas", true);
}

void TProcessaRetorno::PAdicionaTarifa(const std::string& codTipoLan, const std::string& historico, bool tipoLanPadrao) {
    // A charge is dropped only when document, customer and document type are all blank; one of
    // them filled is enough to keep it.
    if (plat::Trim(Tarifa.CodDocto).empty() && plat::Trim(Tarifa.CodCliente).empty() && plat::Trim(Tarifa.TipoDocto).empty())
        return;
    TLinhaTarifa t;
    t.CodEmpresa = Tarifa.CodEmpresa;
    t.CodDocto = Tarifa.CodDocto;
    t.TipoDocto = Tarifa.TipoDocto;
    t.CodCliente = Tarifa.CodCliente;
    // Dated with the file's date (DefineDataArquivo: the work date of its first reading for a header
    // without one), as its expense and the run's bank debit: one date for every charge of a file, so
    // the debit of a posting type does not take the date of whichever line sorts first.
    t.Data = plat::Trim(DataArquivoRet).empty() ? DataTrabalhoRetorno() : DataArquivoRet;
    t.CodBanco = plat::Trim(CodBanco);
    t.CodRetBan = Tarifa.CodOcorrencia;
    t.CodMotivo = Tarifa.Motivos.substr(0, 2);
    t.Valor = VlrTarifaRet;
    // A record the file states twice is one charge: its DESPESASDECOBRANCA row and bank movement are
    // written at the end of the run, so the stored rows cannot tell. Two records of one title and day
    // that differ (the reasons after their first code, say) are two charges, even where the expense
    // rows' columns are alike.
    if (Tabelas.TemTarifa(Tarifa.LinhaArquivo)) return;
    // The expense is written later only if the title exists and no equal expense is stored yet.
    // The row joins the list in either case, so it still counts in the bank debit. The stored
    // expenses are not queried for a title that does not exist.
    const bool existe = FExisteTitulo(t.CodEmpresa, t.CodDocto, t.CodCliente, t.TipoDocto);
    t.GravaDespesa = existe && !FDespesaJaGravada(t.CodEmpresa, t.CodDocto, t.CodMotivo, t.CodRetBan, t.CodBanco, t.Data,
                                                  t.CodCliente, t.TipoDocto);
    t.CodTipoLan = codTipoLan;
    t.Historico = historico;
    t.TipoLanPadrao = tipoLanPadrao;
    // The call both writes the occurrence and gives the answer. When it returns true the posting
    // type stays empty, and PGeraMoviBanTarifas then leaves the row out of its total.
    if (tipoLanPadrao && !FRegistraTarifaSemTipo()) t.CodTipoLan = QParaban.TipoLanTarifa;
    Tabelas.AddTarifa(std::move(t), Tarifa.LinhaArquivo);
}

// Tells whether an earlier run stored this expense. Title, date, bank, occurrence and reason are
// compared but the amount is not, so a charge that differs only in value counts as already stored.
bool TProcessaRetorno::FDespesaJaGravada(const std::string& codEmpresa, const std::string& codDocto,
                                         const std::string& codMotivo, const std::string& codRetBan,
                                         const std::string& codBanco, const std::string& data,
                                         const std::string& codCliente, const std::string& tipoDocto) {
    // Without a date there is nothing to compare with, so the expense counts as new.
    if (plat::Trim(data).empty() || data == "00/00/0000" || data == "00/00/00") return false;
    TDateTime d = DataRetorno(data);
    // The exception leaves the reader and reaches Executa, which rolls the whole run back and
    // shows this text.
    if (d.value == 0) throw plat::Exception("Linha 1, campo data do arquivo: data inexistente, encontrado \"" + data + "\".");
    TComandoRetorno c = Comando(
        "SELECT COUNT(*) AS TOTAL FROM DESPESASDECOBRANCA WHERE CODEMPRESA = :PCodEmpresa AND CODDOCTO = :PCodDocto"
        " AND TIPODOCTO = :PTipoDocto AND CODCLIENTE = :PCodCliente AND DATA = :PData AND CODBANCO = :PCodBanco"
        " AND CODRETBAN = :PCodRetBan AND CODMOTIVO = :PCodMotivo");
    plat::db::Query& q = *c;
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.ParamByName("PCodDocto").AsString(codDocto);
    q.ParamByName("PTipoDocto").AsString(tipoDocto);
    q.ParamByName("PCodCliente").AsString(codCliente);
    q.ParamByName("PData").AsDate(d);
    q.ParamByName("PCodBanco").AsString(codBanco);
    q.ParamByName("PCodRetBan").AsString(codRetBan);
    q.ParamByName("PCodMotivo").AsString(codMotivo);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// Expenses are switched off by an explicit "N"; a blank setting writes them. GravaDespesa was
// settled when the charge joined the list.
void TProcessaRetorno::PGravaDespesaCobranca(const TLinhaTarifa& t) {
    if (QParaban.GravaDespesasBancarias == "N" || !t.GravaDespesa) return;
    TComandoRetorno c = Comando("INSERT INTO DESPESASDECOBRANCA (CODEMPRESA, CODDOCTO, TIPODOCTO, CODCLIENTE, DATA,"
                                " CODBANCO, CODRETBAN, CODMOTIVO, VALOR, CODTIPOLAN) VALUES (:E, :D, :T, :C, :DATA, :B, :R,"
                                " :M, :V, :L)");
    plat::db::Query& q = *c;
    q.ParamByName("E").AsString(t.CodEmpresa);
    q.ParamByName("D").AsString(t.CodDocto);
    q.ParamByName("T").AsString(t.TipoDocto);
    q.ParamByName("C").AsString(t.CodCliente);
    q.ParamByName("DATA").AsDate(DataOuTrabalho(t.Data));
    q.ParamByName("B").AsString(t.CodBanco);
    q.ParamByName("R").AsString(t.CodRetBan);
    q.ParamByName("M").AsString(t.CodMotivo);
    q.ParamByName("V").AsFloat(t.Valor);
    q.ParamByName("L").AsString(t.CodTipoLan);
    q.ExecSQL();
}

// Short form for the charges of this file: it fills in bank, company, branch and account. The
// longer form takes the amount before the date, so the two arguments change places here.
bool TProcessaRetorno::FExisteMoviBanTarifa(const std::string& codTipoLan, TDateTime data, double total) {
    return FExisteMoviBanTarifa(EmpresaTarifa(), plat::Trim(CodBanco), total, data, codTipoLan, ContaTarifa(),
                                AgenciaTarifa());
}

// Looks for a debit equal in account, posting type, document number, date and amount. It lets a
// file processed again find the debit of its first run; a different total is not a match.
bool TProcessaRetorno::FExisteMoviBanTarifa(const std::string& codEmpresa, const std::string& codBanco, double valor,
                                            TDateTime data, const std::string& codTipoLan, const std::string& conta,
                                            const std::string& agencia) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT NUMORD FROM MOVIBAN WHERE CODEMPRESA = :E AND CODBANCO = :B AND CODAGEN = :A AND CONTA = :C"
             " AND TIPOLANC = :L AND NUMDOC = :N AND DATAMOV = :D AND VALORMOV = :V");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("B").AsString(codBanco);
    q.ParamByName("A").AsString(agencia);
    q.ParamByName("C").AsString(conta);
    q.ParamByName("L").AsString(codTipoLan);
    q.ParamByName("N").AsString("RB" + DataArquivo240);
    q.ParamByName("D").AsDate(data);
    q.ParamByName("V").AsFloat(valor);
    q.Open();
    return !q.Eof();
}

// Writes the expenses of the charges and one bank debit per posting type. The inner loop closes a
// group when the type changes, so TarifasPorLancamento must return rows of one type next to each
// other.
void TProcessaRetorno::PGeraMoviBanTarifas() {
    if (Tabelas.KbTarifa.empty()) return;
    const auto linhas = Tabelas.TarifasPorLancamento();
    const std::string contaCx = QParaban.ContaCXTarifa;
    size_t i = 0;
    while (i < linhas.size()) {
        const std::string tipo = linhas[i]->CodTipoLan;
        // Taken from the first row of the group, and it dates the whole debit.
        const std::string dataGrupo = linhas[i]->Data;
        double total = 0;
        // This loop moves i past the group, so the continue statements further down go on with the
        // next type and cannot repeat this one.
        for (; i < linhas.size() && linhas[i]->CodTipoLan == tipo; ++i) {
            const TLinhaTarifa& t = *linhas[i];
            PGravaDespesaCobranca(t);
            // Setting 0 adds only charges with a configured type; setting 1 also adds those that
            // received the default type. Any other value adds nothing. Two counted charges of 2.50
            // and 1.50 give one debit of 4.00.
            if (QParaban.GeraMoviBanDespBancaria == 0) {
                if (!t.TipoLanPadrao) total += t.Valor;
            } else if (QParaban.GeraMoviBanDespBancaria == 1) {
                if (!t.CodTipoLan.empty()) total += t.Valor;
            }
        }
        // The expenses of the group are written by now; only the bank debit is left out when
        // nothing was added up.
        if (!(total > 0)) continue;
        plat::db::Query q(con_);
        q.SetSQL("SELECT * FROM TIPOLAN WHERE CODIGO = :Codigo");
        q.ParamByName("Codigo").AsString(tipo);
        q.Open();
        // A type missing from TIPOLAN gets no debit, since its description is needed for the
        // history text.
        if (q.Eof()) continue;
        const std::string descricao = TextoCampo(q, "DESCRICAO");
        const TDateTime data = DataOuTrabalho(dataGrupo);
        // A debit found in MOVIBAN is not posted twice; occurrence "8" tells the user which amount
        // was held back.
        if (FExisteMoviBanTarifa(tipo, data, total)) {
            PGravaOcorrencia(EmpresaTarifa(), "", "8",
                             "Não gerou bancos para: Lançamento:" + tipo + " Banco:" + CodBanco + " Agencia:" +
                                 AgenciaTarifa() + " Conta:" + ContaTarifa() + " Valor:" +
                                 plat::FormatFloat("R$###,###,##0.00", total),
                             0, 0, 0, 0, "", "", "", "");
            continue;
        }
        // Replaces the number of the last settlement in NumOrdLiq. Executa's later UPDATE relies
        // on NumOrdUltimaLiquidacao, which keeps its value.
        NumOrdLiq = ProximoNumOrd();
        TMoviBan m;
        m.CodEmpresa = EmpresaTarifa();
        m.CodBanco = plat::Trim(CodBanco);
        m.CodAgen = AgenciaTarifa();
        m.Conta = ContaTarifa();
        m.DataMov = data;
        m.NumOrd = NumOrdLiq;
        m.TipoLanc = tipo;
        m.NumDoc = "RB" + DataArquivo240;
        // "D" takes the money out of the account, where the settlements are posted with "C".
        m.DC = "D";
        m.ValorMov = total;
        m.Conciliado = "N";
        m.LancAvulso = "S";
        m.CodMoeda = "01";
        m.CC = contaCx;
        m.Historico = "Debito de tarifas: " + descricao;
        m.CodEmpresaOrigem = Logada();
        m.RotinaDeOrigem = Caption;
        m.DataHora = plat::Now();
        GravaMoviBan(con_, m);
    }
}

// Adds one row to the occurrence list. The four amounts come as increases, discount, net and paid,
// all of type double, so a swapped pair would compile unnoticed.
void TProcessaRetorno::PGravaOcorrencia(const std::string& codEmpresa, const std::string& documento,
                                        const std::string& tipoOcorre, const std::string& motivo, double acrescimos,
                                        double desconto, double valorLiquido, double valorPago,
                                        const std::string& dtOcorrencia, const std::string& dtVencimento,
                                        const std::string& codCliente, const std::string& nossoNumero) {
    TLinhaOcorrencia o;
    o.CodEmpresa = codEmpresa;
    o.Documento = documento;
    o.NossoNumero = nossoNumero;
    bool achou = false;
    const std::string nome = NomeCliente(codCliente, achou);
    // The name is cut to 47 characters; an unknown or blank customer code shows the fixed text
    // instead.
    o.Nome = achou ? nome.substr(0, 47) : "CLIENTE NAO LOCALIZADO";
    o.Dt_Vencimento = dtVencimento;
    o.Dt_Ocorrencia = dtOcorrencia;
    o.ValorPago = valorPago;
    o.ValorLiquido = valorLiquido;
    o.Desconto = desconto;
    o.Acrescimos = acrescimos;
    o.Motivo = motivo;
    o.TipoOcorre = tipoOcorre;
    Tabelas.AddOcorrencia(std::move(o));
}

// Books the receipt in cash, with the interest on its own account where one is set. Must run
// before the MOVIREC row is inserted, because that row stores the NumOrd2Liq chosen here.
void TProcessaRetorno::PGeraMoviMenLiquidacao(const std::string& dtMovimento, const std::string& contaCaixa,
                                              const std::string& codEmpresa, double juros, double valor,
                                              const std::string& historico) {
    const std::string empresa = codEmpresa.empty() ? Logada() : codEmpresa;
    // With no cash account the entry is replaced by occurrence "9" and the method just returns, so
    // the settlement continues.
    if (plat::Trim(contaCaixa).empty()) {
        PGravaOcorrencia("", "", "9",
                         "Conta caixa em branco; Emp: " + empresa + " Data:" + dtMovimento + " Valor:" +
                             plat::FormatFloat("R$###,###,##0.00", valor) + " Historico:" + historico,
                         0, 0, 0, 0, "", "", CodClienteRet, "");
        return;
    }
    const TDateTime data = DataOuTrabalho(dtMovimento);
    auto grava = [&](const std::string& conta, double v, const std::string& numOrd) {
        GravaMoviMen(con_, empresa, data, conta, v, "", empresa, "N", "", "", "", "C", numOrd, historico);
    };
    // With 105.00 received and 5.00 interest, 100.00 goes to the cash account and 5.00 to the
    // interest account.
    if (!ParaRec.ContaCxJurosLiq.empty() && juros > 0) {
        const double diferenca = valor - juros;
        if (diferenca > 0) {
            grava(contaCaixa, diferenca, NumOrdLiq);
            // The interest entry needs its own order number because the main entry already uses
            // NumOrdLiq.
            NumOrd2Liq = ProximoNumOrd();
        } else {
            // Interest at or above the receipt leaves nothing for the cash account: with 5.00
            // received and 8.00 interest, 5.00 goes to the interest account under the first
            // number.
            NumOrd2Liq = NumOrdLiq;
            juros = valor;
        }
        if (juros > 0) grava(ParaRec.ContaCxJurosLiq, juros, NumOrd2Liq);
    } else {
        grava(contaCaixa, valor, NumOrdLiq);
    }
}

// Passes the settlement to accounting. It reads the movement back by NumOrdLiq, so the row must be
// inserted and the number unchanged since then.
bool TProcessaRetorno::FGerarContabil() {
    TIntegracaoContabil contabil(con_, TChamadaContabil::RetornoBancario(DataRetorno(DataTrabalhoRetorno())));
    plat::db::Query mov(con_);
    mov.SetSQL(kSqlMovimentoEscrito);
    mov.ParamByName("E").AsString(Logada());
    mov.ParamByName("N").AsString(NumOrdLiq);
    mov.Open();
    if (!mov.Eof()) {
        contabil.Linhas().DefineDaConsulta("MOVIREC", mov);
        contabil.Movimento.CodEmpresa = TextoCampo(mov, "CODEMPRESA");
        contabil.Movimento.TipoDocto = TextoCampo(mov, "TIPODOCTO");
        contabil.Movimento.CodDocto = TextoCampo(mov, "CODDOCTO");
        contabil.Movimento.CodCliente = TextoCampo(mov, "CODCLIENTE");
        contabil.Movimento.TipoMov = TextoCampo(mov, "TIPOMOV");
        contabil.Movimento.NumOrd = NumOrdLiq;
        // Takes the movement date from the run's variable and not from the row just read.
        contabil.Movimento.Dt_Movimento = DataOuTrabalho(DtMovimento);
        contabil.CodCliente = contabil.Movimento.CodCliente;
    }
    return contabil.FGerarContabil(Logada(), ParaRec.OPLIQDOCREC);
}

// ---- Checks of the other readers (least forms) --------------------------------------------------

bool TProcessaRetorno::FVerificaArquivo(int tamanho) {
    Texto.Rewind();
    auto recusa = [&](const std::string& msg) {
        plat::ShowMessage(plat::MsgKind::Warning, msg);
        if (Tela.HabilitaBtConv) Tela.HabilitaBtConv();
        return false;
    };
    if (Texto.Linhas.empty()) return recusa(ArquivoVazio(Arquivo));
    const std::string& primeira = Texto.Linhas.front();
    // Tested before the length, because the mark makes the line longer and the user would
    // otherwise be told of a wrong record size.
    if (primeira.substr(0, 21) == "ARQUIVO JA PROCESSADO")
        return recusa("O arquivo indicado já foi processado anteriormente. Verificar.");
    // The length as read decides, blanks included. The message gives the trimmed length too, which
    // shows when only trailing blanks make the difference.
    if (static_cast<int>(primeira.size()) != tamanho)
        return recusa("Verificar o arquivo indicado: erro no tamanho do registro encontrado - " +
                      plat::IntToStr(static_cast<int>(plat::Trim(primeira).size())) + " (linha 1: " +
                      std::to_string(primeira.size()) + " posições, esperadas " + std::to_string(tamanho) + ").");
    return true;
}

// For layouts told apart by length: returns 240 or 400, and 0 after a refusal that has already
// been shown to the user.
int TProcessaRetorno::FTamanhoRegistro() {
    Texto.Rewind();
    auto recusa = [&](const std::string& msg) {
        plat::ShowMessage(plat::MsgKind::Warning, msg);
        if (Tela.HabilitaBtConv) Tela.HabilitaBtConv();
        return 0;
    };
    if (Texto.Linhas.empty()) return recusa(ArquivoVazio(Arquivo));
    const std::string& primeira = Texto.Linhas.front();
    if (primeira.substr(0, 21) == "ARQUIVO JA PROCESSADO")
        return recusa("O arquivo indicado já foi processado anteriormente. Verificar.");
    if (primeira.size() != 240 && primeira.size() != 400)
        return recusa("Verificar o arquivo indicado: tamanho do registro encontrado - " +
                      plat::IntToStr(static_cast<int>(plat::Trim(primeira).size())) + " (linha 1: " +
                      std::to_string(primeira.size()) + " posições, esperadas 240 ou 400).");
    return static_cast<int>(primeira.size());
}

// ---- The common reader pattern ------------------------------------------------------------------

const std::string& TProcessaRetorno::DefineDataArquivo(const std::string& coluna, bool anoCompleto) {
    // Only six or eight digits are accepted; blanks or signs in the column send the file to the
    // stored date.
    const bool digitos = (coluna.size() == 6 || coluna.size() == 8) &&
                         coluna.find_first_not_of("0123456789") == std::string::npos;
    // Digits alone are not enough: a column of zeros passes the test above but is no date. The
    // date is checked again after its year was completed.
    if (digitos && DataRetorno(DataComBarras(coluna)).value != 0) {
        const std::string data = anoCompleto ? CompletaData(DataComBarras(coluna)) : DataComBarras(coluna);
        if (DataRetorno(data).value != 0) return DataArquivoRet = data;
    }
    return DataArquivoRet = DataDoArquivoSemData();
}

// Gives a file without a date in its header the work date of its first reading, remembered under a
// hash of its contents. Reading it again on another day gives the same date, so its charges still
// match the stored ones.
std::string TProcessaRetorno::DataDoArquivoSemData() {
    // The file is its lines as read (a fresh copy of it is the same file), empty lines and a DOS
    // end-of-file mark after its last record left out.
    size_t fim = Texto.Linhas.size();
    while (fim > 0 && (Texto.Linhas[fim - 1].empty() || Texto.Linhas[fim - 1] == "\x1a")) --fim;
    std::string texto;
    for (size_t i = 0; i < fim; ++i) texto += Texto.Linhas[i] + '\n';
    // The hash stands for the contents, so a renamed copy is recognised and a file with one
    // changed line counts as new. The look-up is also separate for each bank.
    const std::string identidade = TRESTFunctions::geraSHA256(texto);
    const std::string banco = plat::Trim(CodBanco);
    plat::db::Query q(con_);
    q.SetSQL("SELECT DATAARQUIVO FROM DATAARQUIVORETORNO WHERE CODBANCO = :B AND IDENTIDADE = :I");
    q.ParamByName("B").AsString(banco);
    q.ParamByName("I").AsString(identidade);
    q.Open();
    // The first reading wins: the stored date is returned and the current work date is not
    // considered.
    if (!q.Eof()) return plat::FormatDateTime("dd/mm/yyyy", q.Fields(0).AsDateTime());
    // Kept with the run: a file the run refuses has not been read.
    const std::string trabalho = DataTrabalhoRetorno();
    q.SetSQL("INSERT INTO DATAARQUIVORETORNO (CODBANCO, IDENTIDADE, DATAARQUIVO) VALUES (:B, :I, :D)");
    q.ParamByName("B").AsString(banco);
    q.ParamByName("I").AsString(identidade);
    q.ParamByName("D").AsDate(DataRetorno(trabalho));
    q.ExecSQL();
    return trabalho;
}

// rfind limited to position 0 tests only the start of the line, so the same words later in a
// record do not count.
bool TProcessaRetorno::ArquivoMarcado() const {
    return !Texto.Linhas.empty() && Texto.Linhas.front().rfind("ARQUIVO JA PROCESSADO", 0) == 0;
}

// Shows why the file is refused and clears the bank on the screen. It returns false so that a
// reader can end with its result directly.
bool TProcessaRetorno::ArquivoInvalido(const std::string& layout, const std::string& falha) {
    // A file this screen already processed carries its mark before the header, which moves every
    // field of line 1: the mark is the cause to name, not the first field it pushed aside.
    std::string motivo = falha;
    if (ArquivoMarcado())
        motivo = "Linha 1: o arquivo traz a marca \"ARQUIVO JA PROCESSADO\" de um processamento anterior.";
    plat::ShowMessage(plat::MsgKind::Information,
                      "Não é possível fazer o processamento deste arquivo.\rArquivo inválido para o layout " + layout +
                          "\rVerifique se este arquivo já foi processado.\r"
                          "Em caso de dúvidas favor ligar para a Jix Informática." +
                          (motivo.empty() ? std::string() : "\r" + motivo));
    if (Tela.LimpaCodBanco) Tela.LimpaCodBanco();
    return false;
}

// Finds the account of the logged company to which the file belongs and sets CodEmpresaConta,
// ContaBanco and AgenciaBanco for the postings. They change only on a match; the first match by
// branch and account number wins.
bool TProcessaRetorno::IdentificaConta(const std::function<bool(const std::string&)>& confere,
                                       const std::string& contaArquivo, const std::string& agenciaArquivo) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODEMPRESA, CODBANCO, CODAGEN, CONTA FROM CONTAS ORDER BY CODBANCO, CODAGEN, CONTA");
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // An account's bank may be stored with three digits.
        if (StrZero(TextoCampo(q, "CODBANCO"), 4) != StrZero(plat::Trim(CodBanco), 4) || TextoCampo(q, "CODEMPRESA") != Logada())
            continue;
        // The reader's comparison receives the number without dashes, while ContaBanco below keeps
        // it as stored, since MOVIBAN and MOVIREC are written with that value.
        if (!confere(plat::ReplaceAll(TextoCampo(q, "CONTA"), "-", ""))) continue;
        CodEmpresaConta = TextoCampo(q, "CODEMPRESA");
        ContaBanco = TextoCampo(q, "CONTA");
        AgenciaBanco = TextoCampo(q, "CODAGEN");
        return true;
    }
    plat::ShowMessage(plat::MsgKind::Information, "A conta " + contaArquivo + " e/ou agência " + agenciaArquivo +
                                                      " deste retorno \rnão foram localizadas para a empresa/filial "
                                                      "selecionada \"" +
                                                      Logada() + "\".");
    if (Tela.LimpaCodBanco) Tela.LimpaCodBanco();
    return false;
}

// Fixes the movement date once per run: the first line with an occurrence date sets it and later
// lines return at once. A date of "00/00/00" is passed over and leaves the choice to a later line.
void TProcessaRetorno::RegraDataMovimento() {
    if (!DtMovimentoRun.empty() || DtOcorrenciaRet == "00/00/00") return;
    std::string d = ParaRec.UsarDtMov == "S" ? DataTrabalhoRetorno() : DtOcorrenciaRet;
    // An occurrence date that cannot be read falls back to the work date.
    if (DataRetorno(d).value == 0) d = DataTrabalhoRetorno();
    DtMovimento = d;
    DtMovimentoRun = d;
}

namespace {
using retornoutil::SemTraco;
std::string SemUltimo(const std::string& s) { return s.empty() ? s : s.substr(0, s.size() - 1); }
} // namespace

// Searches the title by the company's key, by the bank's number, or both in one query, and then
// decides which single candidate is meant. On true TituloAceito points to it; on false it is null
// and TituloOutroBanco may hold another bank's title.
bool TProcessaRetorno::FLocalizaTitulo(const std::string& codClienteLinha, const std::string& tipoDoctoLinha,
                                       const std::string& codDoctoLinha, const std::string& nossoNumeroLinha) {
    // Clearing the list ends the life of what TituloAceito pointed to, so the pointer is reset
    // with it. A caller that needs the title beyond the next look-up must copy it.
    Candidatos.clear();
    TituloAceito = nullptr;
    TituloOutroBanco.reset();
    // A blank field is an empty one: the engine ignores trailing blanks, so seven blanks would name
    // every title without an our-number. The our-number is read as every look-up reads it.
    const std::string codCliente = plat::Trim(codClienteLinha), tipoDocto = plat::Trim(tipoDoctoLinha),
                      codDocto = plat::Trim(codDoctoLinha), nossoNumero = NossoNumeroNormalizado(nossoNumeroLinha);
    // The key counts only when all three parts are there; a partial one is ignored and the bank's
    // number has to decide.
    const bool porChave = !codCliente.empty() && !tipoDocto.empty() && !codDocto.empty();
    const bool porNosso = !nossoNumero.empty();
    if (!porChave && !porNosso) return false;
    // The columns the run reads of a title, not every column of the table.
    std::string sql = " Select DocuRec.CodEmpresa, DocuRec.CodCliente, DocuRec.TipoDocto, DocuRec.CodDocto,"
                      " DocuRec.NossoNumero, DocuRec.Situacao, DocuRec.CodCart, DocuRec.ContaCxa, DocuRec.Dt_Vencimento,"
                      " DocuRec.ValorDocto, DocuRec.ValorDesc, DocuRec.ValorPago, DocuRec.ValorDevol, DocuRec.CodBanco"
                      " From Docurec Where ";
    if (porChave)
        sql += "(DocuRec.CodEmpresa = :PCodEmpresa And DocuRec.CodCliente = :PCodCliente And DocuRec.TipoDocto = "
               ":PTipoDocto And DocuRec.CodDocto = :PCodDocto)";
    // The number as given, without its last character, with "-" before it: each in every stored form.
    const std::string formas[] = {nossoNumero, SemUltimo(nossoNumero),
                                  porNosso ? nossoNumero.substr(0, nossoNumero.size() - 1) + "-" + nossoNumero.back()
                                           : std::string()};
    // A variant left empty (a number of one character has no shorter form) asks the number again.
    const std::string ligadas[] = {formas[0], formas[1].empty() ? nossoNumero : formas[1],
                                   formas[2].empty() ? nossoNumero : formas[2]};
    // Number "12345" is asked as "12345", "1234" and "1234-5". For the single character "7" the
    // shortened form would be empty, so "7" is asked twice, besides "-7".
    if (porNosso)
        sql += std::string(porChave ? " Or " : "") + retornoutil::EmFormas("DocuRec.NossoNumero", "PNNum1F", ligadas[0]) + " Or " +
               retornoutil::EmFormas("DocuRec.NossoNumero", "PNNum2F", ligadas[1]) + " Or " +
               retornoutil::EmFormas("DocuRec.NossoNumero", "PNNum3F", ligadas[2]);
    plat::db::Query q(con_);
    q.SetSQL(sql);
    if (porChave) {
        q.ParamByName("PCodEmpresa").AsString(Logada());
        q.ParamByName("PCodCliente").AsString(codCliente);
        q.ParamByName("PTipoDocto").AsString(tipoDocto);
        q.ParamByName("PCodDocto").AsString(codDocto);
    }
    // The prefixes PNNum1F to PNNum3F have to match the ones used in the SQL above, and each has
    // to receive the same text it was built from.
    if (porNosso)
        for (int i = 0; i < 3; ++i)
            retornoutil::LigaFormas(q, "PNNum" + std::to_string(i + 1) + "F", ligadas[i]);
    q.Open();
    // Titles of other branches are not ours to settle: they count as not found.
    for (; !q.Eof(); q.Next()) {
        TTitulo t = LeTituloDocurec(q);
        if (t.CodEmpresa == Logada()) Candidatos.push_back(std::move(t));
    }
    // The title the line names without doubt, or none. By the company's key: the title of that key
    // (the line's our-number is then only what is written into it, never a second way to find another
    // title). By the our-number alone: of the titles that compete for it (open, not another bank's),
    // the one that holds it as written wins over one that holds it without "-" or its check digit;
    // two with the same claim name neither. A settled title or another bank's claims nothing.
    auto mesmo = [](const std::string& guardado, const std::string& numero) {
        // An empty number equals nothing, so titles without a bank number do not match one another
        // here.
        return !numero.empty() && NossoNumeroNormalizado(guardado) == numero;
    };
    auto formasSemChave = [&](const std::string& guardado) {
        return mesmo(guardado, NossoNumeroNormalizado(SemTraco(nossoNumero))) ||
               mesmo(guardado, NossoNumeroNormalizado(SemUltimo(SemTraco(nossoNumero))));
    };
    // Will point into Candidatos, which is not changed from here to the end of the method.
    const TTitulo* aceito = nullptr;
    if (porChave) {
        // The query may also have brought titles found by the number; only the one that matches
        // all three parts of the key is accepted.
        for (const TTitulo& t : Candidatos)
            if (t.CodCliente == codCliente && t.TipoDocto == tipoDocto && t.CodDocto == codDocto) aceito = &t;
        // The key's title registered at another bank is not this line's to settle or confirm.
        if (aceito && TituloDeOutroBanco(*aceito)) {
            // Copied, so the title can still be reported although the look-up returns false.
            TituloOutroBanco = *aceito;
            aceito = nullptr;
        }
    } else {
        // Two ranks of match. With "12345" on the line, a title storing "12345" goes to exatos and
        // one storing "1234" to outros.
        std::vector<const TTitulo*> exatos, outros;
        for (const TTitulo& t : Candidatos) {
            if (!TituloConcorre(t)) {
                // Another bank's open title holding the number: named if the line names no title here.
                if (TituloDeOutroBanco(t) && t.Situacao == "1" && mesmo(t.NossoNumero, nossoNumero) && !TituloOutroBanco)
                    TituloOutroBanco = t;
                continue;
            }
            if (mesmo(t.NossoNumero, nossoNumero)) exatos.push_back(&t);
            else if (formasSemChave(t.NossoNumero)) outros.push_back(&t);
        }
        // One exact match wins whatever the second list holds. Two exact ones accept nothing, and
        // the weaker matches are then not tried either.
        if (exatos.size() == 1) aceito = exatos.front();
        else if (exatos.empty() && outros.size() == 1) aceito = outros.front();
    }
    if (!aceito) return false;
    // A title seen at another bank matters only when none was accepted here.
    TituloOutroBanco.reset();
    TituloAceito = aceito;
    // The key goes into Tarifa at once, so a charge registered after this look-up belongs to the
    // title found.
    Tarifa.CodEmpresa = aceito->CodEmpresa;
    Tarifa.CodCliente = aceito->CodCliente;
    Tarifa.CodDocto = aceito->CodDocto;
    Tarifa.TipoDocto = aceito->TipoDocto;
    return true;
}

// Writes the bank's number into the title with this key, through the same step that confirms a
// registration.
bool TProcessaRetorno::GravaNossoNumero(const std::string& codCliente, const std::string& tipoDocto,
                                        const std::string& codDocto, const std::string& nossoNumero) {
    TTitulo titulo;
    titulo.CodEmpresa = Logada();
    titulo.CodCliente = codCliente;
    titulo.TipoDocto = tipoDocto;
    titulo.CodDocto = codDocto;
    // When the last look-up accepted this very title, its full row is used; otherwise only the key
    // fields are filled.
    if (TituloAceito && TituloAceito->CodCliente == codCliente && TituloAceito->TipoDocto == tipoDocto &&
        TituloAceito->CodDocto == codDocto)
        titulo = *TituloAceito;
    return PGravaConfirmacao(titulo, nossoNumero);
}

// Notes the rejection as occurrence "2" under the number on the line, without looking for the
// title and without changing a receivable.
void TProcessaRetorno::Rejeicao() {
    PGravaOcorrencia(Logada(), SeuNumeroRet, "2", FMsgRejeicao(MotivosRet, CodBanco), VlrJurosRet, VlrDescontoRet,
                     VlrTituloRet, VlrPagoRet, DtOcorrenciaRet, DtVencimentoRet, CodClienteRet, NossoNumeroDV);
}

// Settles the title accepted by the last FLocalizaTitulo: checks that it is still unsettled,
// updates DOCUREC, adds occurrence "4" and leaves the movements to PosLiquidacao. The reader must
// have filled the line's values before the call.
void TProcessaRetorno::PostaLiquidacao(const TEscolhasLiquidacao& e) {
    auto ocorrencia = [&](const std::string& documento, const std::string& tipo, const std::string& texto) {
        PGravaOcorrencia(Logada(), documento, tipo, texto, VlrJurosRet, VlrDescontoRet, VlrTituloRet, VlrPagoRet,
                         DtOcorrenciaRet, DtVencimentoRet, CodClienteRet, NossoNumeroDV);
    };
    const char* naoLocalizado = "Liquidação não realizada. Documento não localizado no banco de dados";
    // Only the title the look-up accepted: another candidate (a title without an our-number, another
    // customer's) is never settled in its place.
    if (!TituloAceito) {
        // Comes first so that a title held at another bank is listed there and not reported a
        // second time as not found.
        if (PListaOutroBanco()) return;
        // A reader's own list of titles not processed, where it has one, is the line's one section.
        if (e.semTitulo) e.semTitulo();
        else ocorrencia(SeuNumeroRet, "3", naoLocalizado);
        return;
    }
    const TTitulo titulo = *TituloAceito;
    const std::string cliente = titulo.CodCliente, tipo = titulo.TipoDocto, docto = titulo.CodDocto;
    plat::db::Query q(con_);
    // Only full settlements, type '04', are looked for. A partial one is stored as '05' and so
    // does not stop a further payment.
    q.SetSQL("SELECT ESTORNADO FROM MOVIREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T"
             " AND CODDOCTO = :D AND TIPOMOV = '04'");
    q.ParamByName("E").AsString(Logada());
    q.ParamByName("C").AsString(cliente);
    q.ParamByName("T").AsString(tipo);
    q.ParamByName("D").AsString(docto);
    q.Open();
    bool liquidado = false;
    // A single '04' movement that is not reversed is enough; reversed ones, marked "S", do not
    // count, so a title whose settlement was undone can be settled again.
    for (; !q.Eof(); q.Next())
        if (plat::Trim(q.Fields(0).AsString()) != "S") liquidado = true;
    if (liquidado) {
        ocorrencia(titulo.CodDocto, "3", "Documento já liquidado no banco de dados.");
        return;
    }
    bool achou = false;
    const std::string nome = NomeCliente(titulo.CodCliente, achou);
    // PosLiquidacao puts this name into the history text, so it must be set before that call.
    NomeCliente20 = achou ? nome.substr(0, 20) : "Não Encontrado.";
    // A false answer ends the line here, before an order number is taken and before DOCUREC is
    // changed.
    if (!FVerificaRateio(titulo.CodDocto, Logada(), titulo.CodCliente, titulo.TipoDocto, VlrPagoRet)) return;
    NumOrdLiq = ProximoNumOrd();
    // Filled again only if the cash entry runs with an interest account; clearing it keeps the
    // second number of the previous settlement out of this one.
    NumOrd2Liq.clear();
    double saldo = e.saldoAberto;
    // The open balance either comes from the reader or is worked out here: a title of 100.00 with
    // 30.00 paid has 70.00 open. A payment of 75.00 without rebate then leaves a difference of
    // 5.00, which is posted as interest.
    if (e.saldoNaPostagem) {
        saldo = R2(titulo.ValorDocto - titulo.ValorDesc - titulo.ValorPago - titulo.ValorDevol);
        VlrDiferencaRet = R2(R2(VlrPagoRet) + VlrAbatDescRet - saldo);
    }
    // With 70.00 open a payment of 50.00 is partial: the title gets situation 3 and the movement
    // type "05". A payment equal to or above the balance gives situation 2 and "04".
    const bool parcial = R2(saldo) > R2(VlrPagoRet);
    plat::db::Query u(con_);
    // COALESCE lets the first payment start from zero; adding to a null would leave the paid value
    // null. The new payment is added to earlier ones, while the discount is replaced.
    u.SetSQL(std::string("Update Docurec ") + (parcial ? "Set Docurec.Situacao = 3," : "Set Docurec.Situacao = 2,") +
             " Docurec.ValorPago = COALESCE(Docurec.ValorPago, 0) + :PValorPago, Docurec.ValorDesc = :PValorDesc,"
             " Docurec.NossoNumero = :PNossoNum Where Docurec.CodEmpresa = :PCodEmpresa And Docurec.CodCliente = "
             ":PCodClie And Docurec.TipoDocto = :PTipoDoc And Docurec.CodDocto = :PCodDoc");
    u.ParamByName("PValorPago").AsFloat(VlrDescontoRet > 0 ? saldo : VlrPagoRet);
    u.ParamByName("PValorDesc").AsFloat(VlrDescontoRet);
    // When there is no number to write, the title's present one is written back unchanged.
    u.ParamByName("PNossoNum").AsString(NossoNumeroParaGravar(titulo, e.nossoNumeroGravado).value_or(titulo.NossoNumero));
    u.ParamByName("PCodEmpresa").AsString(Logada());
    u.ParamByName("PCodClie").AsString(cliente);
    u.ParamByName("PTipoDoc").AsString(tipo);
    u.ParamByName("PCodDoc").AsString(docto);
    // No row changed means the title is no longer there under this key. It is reported as not
    // located and no movement is written for it.
    if (u.ExecSQL() == 0) {
        ocorrencia(SeuNumeroRet, "3", naoLocalizado);
        return;
    }
    ocorrencia(titulo.CodDocto, "4", " ");
    // Interest here is the difference between payment and balance, and the same parcial flag that
    // set the situation above picks the movement type, so the two agree.
    PosLiquidacao(titulo, VlrPagoRet, VlrDiferencaRet, e.descontoAbatimento ? VlrAbatDescRet : VlrDescontoRet, true,
                  ParaRec.FORMAPGTOCOBBAN, parcial ? "05" : "04");
}

// Writes what follows a settlement: cash, integration, the MOVIREC movement, the bank credit and
// accounting. The order counts, since the cash step supplies NumOrd2Liq for MOVIREC and accounting
// reads the MOVIREC row.
void TProcessaRetorno::PosLiquidacao(const TTitulo& titulo, double pago, double juros, double valorDesc, bool comDesc,
                                     const std::string& formaPgto, const std::string& tipoMov) {
    const std::string historico = "Receb. doc. " + titulo.CodDocto + " " + NomeCliente20;
    // The empty company argument makes the cash entry use the logged company.
    if (ParaRec.GeraCaixadeLiquidacoes == "S")
        PGeraMoviMenLiquidacao(DtMovimento, titulo.ContaCxa, "", juros, pago, historico);
    bool impReceber = false;
    // PARAINT is read only when the integration is in use; the flag then controls both the title's
    // and the movement's transfer.
    if (UsaMvInteg) {
        plat::db::Query p(con_);
        p.SetSQL("SELECT * FROM PARAINT");
        p.Open();
        impReceber = !p.Eof() && TextoCampo(p, "IMPRECEBER") == "S";
    }
    const std::string chaveDoc = titulo.CodEmpresa + titulo.CodCliente + titulo.TipoDocto + titulo.CodDocto;
    if (impReceber) {
        plat::db::Query d(con_);
        d.SetSQL("SELECT * FROM DOCUREC WHERE CODEMPRESA = :E AND CODDOCTO = :D");
        d.ParamByName("E").AsString(titulo.CodEmpresa);
        d.ParamByName("D").AsString(titulo.CodDocto);
        d.Open();
        GeraMvIntegQuery(con_, "DocuRec", {titulo.CodEmpresa, titulo.CodCliente, titulo.CodDocto}, "A", d);
    }
    if (UsarLog == "S") GravaMovLogBDE(con_, "DocuRec", chaveDoc, "L", "");
    // PGeraMoviBanLiquidacao takes its history from this field, so it has to be set before the
    // bank step below.
    HistoricoLiq = historico;

    plat::db::Query m(con_);
    // comDesc adds both the VALORDESC column and its parameter. The two must change together,
    // along with the binding below, or columns and values no longer match.
    m.SetSQL(std::string("INSERT INTO MOVIREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMORD, NUMORD2, CONTACXA,"
                         " TIPOMOV, DT_MOVIMENTO, DT_VENCIMENTO, VALORMOV, JUROSMULTA, ") +
             (comDesc ? "VALORDESC, " : "") +
             "CODOPER, SIST_MANU, CODBANCOPGTO, CODAGENPGTO, CONTAPGTO, CODFORMAPGTO, USUARIO, DATAHORA, ESTORNADO)"
             " VALUES (:CODEMPRESA, :CODDOCTO, :CODCLIENTE, :TIPODOCTO, :NUMORD, :NUMORD2, :CONTACXA, :TIPOMOV,"
             " :DT_MOVIMENTO, :DT_VENCIMENTO, :VALORMOV, :JUROSMULTA, " +
             (comDesc ? ":VALORDESC, " : "") +
             ":CODOPER, 'B', :CODBANCOPGTO, :CODAGENPGTO, :CONTAPGTO, :CODFORMAPGTO, :USUARIO, :DATAHORA, 'N')");
    m.ParamByName("CODEMPRESA").AsString(Logada());
    m.ParamByName("CODDOCTO").AsString(titulo.CodDocto);
    m.ParamByName("CODCLIENTE").AsString(titulo.CodCliente);
    m.ParamByName("TIPODOCTO").AsString(titulo.TipoDocto);
    m.ParamByName("NUMORD").AsString(NumOrdLiq);
    m.ParamByName("NUMORD2").AsString(NumOrd2Liq);
    m.ParamByName("CONTACXA").AsString(titulo.ContaCxa);
    m.ParamByName("TIPOMOV").AsString(tipoMov);
    m.ParamByName("DT_MOVIMENTO").AsDate(DataOuTrabalho(DtMovimento));
    TDateTime venc = DataRetorno(titulo.Dt_Vencimento);
    // The due date is bound only if it is a real date.
    if (venc.value != 0) m.ParamByName("DT_VENCIMENTO").AsDate(venc);
    m.ParamByName("VALORMOV").AsFloat(pago);
    m.ParamByName("JUROSMULTA").AsFloat(juros);
    if (comDesc) m.ParamByName("VALORDESC").AsFloat(valorDesc);
    m.ParamByName("CODOPER").AsString(ParaRec.OPLIQDOCREC);
    m.ParamByName("CODBANCOPGTO").AsString(CodBancoRet);
    m.ParamByName("CODAGENPGTO").AsString(AgenciaBanco);
    m.ParamByName("CONTAPGTO").AsString(ContaBanco);
    m.ParamByName("CODFORMAPGTO").AsString(formaPgto);
    m.ParamByName("USUARIO").AsString(NomeUsuarioLogado.empty() ? UsuarioAtual : NomeUsuarioLogado);
    m.ParamByName("DATAHORA").AsString(DataHoraMovimento());
    m.ExecSQL();
    // Remembered for the UPDATE that Executa runs after the commit; it ends up as the number of
    // the run's last settlement.
    NumOrdUltimaLiquidacao = NumOrdLiq;
    // The movement's key puts type and document before the customer and ends with the movement
    // type, unlike the title's key above.
    const std::string chaveMov = Logada() + titulo.TipoDocto + titulo.CodDocto + titulo.CodCliente + tipoMov;
    if (impReceber) {
        plat::db::Query r(con_);
        // Fetched after the INSERT by company and order number, so the integration gets the row as
        // it was stored.
        r.SetSQL(kSqlMovimentoEscrito);
        r.ParamByName("E").AsString(Logada());
        r.ParamByName("N").AsString(NumOrdLiq);
        r.Open();
        GeraMvIntegQuery(con_, "MoviRec", {Logada(), titulo.TipoDocto, titulo.CodDocto, titulo.CodCliente, tipoMov, NumOrdLiq},
                         "I", r);
    }
    if (UsarLog == "S") GravaMovLogBDE(con_, "MoviRec", chaveMov, "L", "");
    // Two conditions for the bank credit: the collection form of payment exists, as Inicializa
    // checked, and the title's portfolio is not set to "N".
    if (IntegraBancos && FCarteiraConsideraRec(titulo.CodCart)) PGeraMoviBanLiquidacao();
    // Accounting needs both the general integration and the "S" of the settlement's operation
    // type; a type not found in CDOPERC produces no entry.
    if (UsaIntegracaoContabil) {
        plat::db::Query c(con_);
        c.SetSQL("SELECT GERACTB FROM CDOPERC WHERE CODOPER = :C");
        c.ParamByName("C").AsString(ParaRec.OPLIQDOCREC);
        c.Open();
        if (!c.Eof() && plat::Trim(c.Fields(0).AsString()) == "S") FGerarContabil();
    }
}

// Puts a dash before the last character: "12345" becomes "1234-5" and "7" becomes "-7". A blank
// number stays empty, since there is no last character to split off.
std::string NossoNumeroComDV(const std::string& nn) {
    const std::string t = plat::Trim(nn);
    return t.empty() ? t : t.substr(0, t.size() - 1) + "-" + t.substr(t.size() - 1);
}


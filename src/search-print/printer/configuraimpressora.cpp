/*
 * Prepares a text printer for a report: it applies the choices of the print prompt, finds the
 * report's settings, starts the printer and sends its control codes. Settings come from values
 * handed over by the form, else from RELATORP, else from RLPADRAO. The prompt choices and the
 * handed-over values are process-wide, so they must be filled before ConfiguraImpressora runs.
 * GravaConfiguracaoImpressao writes font and zoom back to RELATORP under the same three-part key
 * that the loading uses.
 */
#include "search-print/printer/configuraimpressora.h"

#include "core/inicio.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/text.h"

// The one instance lives as long as the process. ConfiguraImpressora reads it without resetting
// it, so a choice holds for later reports until it is overwritten.
TEscolhaTelaImp& EscolhaTelaImp() {
    static TEscolhaTelaImp e;
    return e;
}

std::optional<TConfigRelatorio>& ValoresConfigImp() {
    static std::optional<TConfigRelatorio> v;
    return v;
}

void TConfigImp::LinhaCarregada(const std::string& estiloWindows) {
    const std::string v = plat::Trim(estiloWindows);
    // Takes the same values as MarcadoSV, so the form and the report loading agree on what counts
    // as the Windows view. The flag is static, hence common to all printers.
    TPrintFast::SetVisaoWindows(v == "V" || v == "S" || plat::SameText(v, "True"));
}

std::string ConfigLocalAtual() {
    std::string c = plat::Trim(plat::TIniFile(plat::BesideExe("Mirvano.ini")).ReadString("IMPRESSAO", "CONFIGLOCAL", ""));
    // Only the computer name is upper-cased; a value from the ini file keeps its case. Either is
    // cut to 20 characters, so a name of 24 loses its last 4, and rows must be stored under the
    // shortened code to be found.
    if (c.empty()) c = plat::UpperCase(plat::ComputerName());
    return c.substr(0, 20);
}

bool UsarPreviewFastReport(plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    // The system table is asked first because a select naming a column the database lacks would
    // fail instead of answering false.
    q.SetSQL("select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'PARAFAT' "
             "and RDB$FIELD_NAME = 'USARPREVIEWFASTREPORT'");
    q.Open();
    if (q.IsEmpty()) return false;
    q.Close();
    q.SetSQL("select USARPREVIEWFASTREPORT from PARAFAT");
    q.Open();
    return !q.IsEmpty() && plat::Trim(q.FieldByName("USARPREVIEWFASTREPORT").AsString()) == "S";
}

namespace {

// "V" must be upper case, while "True" matches in any case. Anything else, empty text included, is
// unmarked.
bool Marcado(const std::string& v) {
    std::string t = plat::Trim(v);
    return t == "V" || plat::SameText(t, "True");
}

// The Windows style and landscape columns take "S" as well.
bool MarcadoSV(const std::string& v) {
    std::string t = plat::Trim(v);
    return t == "S" || Marcado(t);
}

// A column the table lacks reads as empty text, which lets DaLinha serve two tables with different
// columns.
std::string Texto(plat::RowSet& rs, const char* campo) {
    return rs.FindField(campo) ? rs.FieldByName(campo).AsString() : "";
}
// A missing or null column gives 0. In DaLinha this replaces the struct's defaults, so a row with
// a null TAMANHOFORM yields 0 and not 66.
int Inteiro(plat::RowSet& rs, const char* campo) {
    return rs.FindField(campo) && !rs.FieldByName(campo).IsNull() ? rs.FieldByName(campo).AsInteger() : 0;
}

TConfigRelatorio DaLinha(plat::RowSet& rs, bool relatorp) {
    TConfigRelatorio c;
    c.tamanhoForm = Inteiro(rs, "TAMANHOFORM");
    c.linhasCabecalho = Inteiro(rs, "LINHASCABECALHO");
    c.linhasRodape = Inteiro(rs, "LINHASRODAPE");
    c.porta = plat::Trim(Texto(rs, "PORTA"));
    c.compressao = plat::Trim(Texto(rs, "COMPRESSAO"));
    c.negrito = Texto(rs, "NEGRITO");
    c.expandido = Texto(rs, "EXPANDIDO");
    c.xlP = Texto(rs, "XL_P");
    c.impressora = plat::Trim(Texto(rs, "IMPRESSORA"));
    c.estiloWindows = Texto(rs, "ESTILOWINDOWS");
    c.daRelatorp = relatorp;
    // For an RLPADRAO row these fields keep their defaults: the empty landscape text means
    // portrait, and daRelatorp tells ConfiguraImpressora to leave the printer's font and zoom
    // alone.
    if (relatorp) {
        c.paisagem = Texto(rs, "PAISAGEM");
        c.tamFonteWin = Inteiro(rs, "TAMFONTEWIN");
        c.zoom = Inteiro(rs, "ZOOM");
        c.nomeFonte = plat::Trim(Texto(rs, "NOMEFONTE"));
        c.estiloFonte = Texto(rs, "ESTILOFONTE");
    }
    return c;
}

bool AbreRelatorp(plat::db::TSimpleDataSet& ds, const std::string& sistema, const std::string& opcao,
                  const std::string& configLocal) {
    // The same dataset is used for the workstation's row and then for the default one, so the
    // earlier result is closed before the command changes. On success it stays open on the row for
    // DaLinha.
    ds.Close();
    ds.SetCommandText("select * from RELATORP where SISTEMA = :PSISTEMA and OPCAOMENU = :POPCAOMENU "
                      "and CONFIGLOCAL = :PCONFIGLOCAL");
    ds.ParamByName("PSISTEMA").AsString(sistema);
    ds.ParamByName("POPCAOMENU").AsString(opcao);
    ds.ParamByName("PCONFIGLOCAL").AsString(configLocal);
    ds.Open();
    return !ds.IsEmpty();
}

} // namespace

bool ConfiguraImpressora(TPrintFast& imp, const std::string& nomeForm, plat::db::TSimpleDataSet& relatorP,
                         plat::db::TSimpleDataSet& rlPadrao, const std::string& codigoRelatorio, int qtdeLinhas) {
    imp.UtilizarFastReport = UsarPreviewFastReport(relatorP.GetConnection());
    // This report leaves FastReport from 20001 lines on; with 20000 it still follows the database
    // setting.
    if (plat::SameText(plat::Trim(codigoRelatorio), "MARKUPANA") && qtdeLinhas >= 20001) imp.UtilizarFastReport = false;

    const TEscolhaTelaImp& tela = EscolhaTelaImp();
    // With all pages chosen, any typed page list is dropped. A blank list counts as all pages too.
    const std::string paginas = tela.todasPaginas ? "" : tela.paginas;
    imp.setPaginas(paginas);
    imp.setTodasPaginas(tela.todasPaginas || plat::Trim(tela.paginas).empty());
    // Printing a saved file takes precedence over saving one, and each needs a name that is not
    // blank. Otherwise the name is cleared, so that one left from an earlier report is not used
    // again.
    const bool imprimirSalvo = tela.imprimirArquivo && !plat::Trim(tela.arquivoImprimir).empty();
    if (imprimirSalvo)
        imp.setArquivoPaginas(plat::Trim(tela.arquivoImprimir));
    else if (tela.salvarArquivo && !plat::Trim(tela.arquivoSalvar).empty())
        imp.setArquivoPaginas(plat::Trim(tela.arquivoSalvar));
    else
        imp.setArquivoPaginas("");
    imp.setImprimeArquivo(imprimirSalvo);
    imp.MargemSuperior = 0;

    const std::string sistema = SistemaChamador;
    // The menu key is the first eight characters of the form name: "RELVENDAS01" looks up
    // "RELVENDA".
    const std::string opcao = nomeForm.substr(0, 8);
    std::string configLocal = ConfigLocalAtual();
    std::optional<TConfigRelatorio> cfg;
    if (ValoresConfigImp()) {
        cfg = *ValoresConfigImp();
        // Emptied once taken, so the next report loads its settings from the tables again.
        ValoresConfigImp().reset();
    } else if (AbreRelatorp(relatorP, sistema, opcao, configLocal)) {
        cfg = DaLinha(relatorP, true);
    } else if (AbreRelatorp(relatorP, sistema, opcao, "*DEFAULT*")) {
        // Kept in step with the row found, because imp.ConfigLocal later reports which
        // configuration was used.
        configLocal = "*DEFAULT*";
        cfg = DaLinha(relatorP, true);
    } else {
        // The defaults table is opened once and left open, so later reports search the loaded
        // rows.
        if (!rlPadrao.Active()) {
            if (rlPadrao.CommandText().empty()) rlPadrao.SetCommandText("select * from RLPADRAO");
            rlPadrao.Open();
        }
        if (!rlPadrao.IsEmpty()) {
            rlPadrao.First();
            while (!rlPadrao.Eof()) {
                if (plat::Trim(Texto(rlPadrao, "SISTEMA")) == sistema && plat::Trim(Texto(rlPadrao, "OPCAOMENU")) == opcao) break;
                rlPadrao.Next();
            }
            // With no row for this report, the first row of the table serves as its settings. If
            // the table is empty, cfg stays unset and the printer keeps its own values.
            if (rlPadrao.Eof()) rlPadrao.First();
            cfg = DaLinha(rlPadrao, false);
        }
    }
    if (cfg) {
        // The lines left for the body: a form of 66 with 5 header and 3 footer lines gives 58.
        imp.QtLines = cfg->tamanhoForm - cfg->linhasCabecalho - cfg->linhasRodape;
        imp.LinesHeader = cfg->linhasCabecalho;
        imp.LinesFooter = cfg->linhasRodape;
        imp.PrinterPort = cfg->porta;
        TPrinterName modelo;
        // A printer name that is not recognised leaves the current model in place.
        if (PrinterNamePorNome(cfg->impressora, modelo)) imp.PrinterName = modelo;
        imp.Windows.PrintForWindows = MarcadoSV(cfg->estiloWindows);
        TPrintFast::SetVisaoWindows(imp.Windows.PrintForWindows);
        imp.Paisagem = MarcadoSV(cfg->paisagem);
        if (imp.Paisagem) imp.MargemSuperior = 1;
        if (cfg->daRelatorp) {
            imp.TamFonteWin = cfg->tamFonteWin;
            imp.Zoom = cfg->zoom;
            imp.NomeFonte = cfg->nomeFonte;
            imp.EstiloFonte = EstiloFonteDeTexto(cfg->estiloFonte);
        }
    }
    // Outside Windows printing a page holds at most 64 body lines, whatever the settings gave: 80
    // becomes 64, 58 stays. This must follow the lines above, which set both values.
    if (!imp.Windows.PrintForWindows && imp.QtLines > 64) imp.QtLines = 64;

    // Initialisation is tried first in either case; when it fails, a preview still goes on.
    if (imp.inicializa() || imp.GetPreview()) {
        // These controls go out for every report, before those its settings ask for, so that a
        // marked setting has the last word. An unlisted compression text adds none.
        for (int i : {1, 3, 5, 7, 9, 11}) imp.enviaControle(TPrintFast::Controle(i));
        if (cfg) {
            if (cfg->compressao == "pCompr20") imp.enviaControle(TPrintFast::Controle(2));
            else if (cfg->compressao == "pCompr175") imp.enviaControle(TPrintFast::Controle(0));
            else if (cfg->compressao == "pElite12") imp.enviaControle(TPrintFast::Controle(4));
            if (Marcado(cfg->negrito)) imp.enviaControle(TPrintFast::Controle(6));
            if (Marcado(cfg->expandido)) imp.enviaControle(TPrintFast::Controle(8));
            if (Marcado(cfg->xlP)) imp.enviaControle(TPrintFast::Controle(10));
        }
        imp.Sistema = sistema;
        imp.OpcaoMenu = opcao;
        imp.ConfigLocal = configLocal;
        return true;
    }
    // A report without a printer configured was told so, with where to set one, by the printer.
    if (!imp.SemImpressoraConfigurada()) plat::ShowMessage(plat::MsgKind::Warning, "Não conseguiu acessar a impressora!");
    return false;
}

bool GravaConfiguracaoImpressao(plat::db::Connection& con, int id, const std::string& sistema,
                                const std::string& opcaoMenu, const std::string& configLocal, int zoom, int tamanho,
                                TFontStyles estilo, const std::string& nomeFonte) {
    // Remembers whether the transaction has to be started here. Commit and rollback are also
    // issued on one that was already active on entry, so the caller's earlier work in it ends with
    // this call.
    const bool iniciou = !con.InTransaction(id);
    try {
        if (iniciou) con.StartTransaction(id);
        plat::db::Query q(con);
        q.SetSQL("select count(*) from RELATORP where SISTEMA = :PSISTEMA and OPCAOMENU = :POPCAOMENU "
                 "and CONFIGLOCAL = :PCONFIGLOCAL");
        q.ParamByName("PSISTEMA").AsString(sistema);
        q.ParamByName("POPCAOMENU").AsString(opcaoMenu);
        q.ParamByName("PCONFIGLOCAL").AsString(configLocal);
        q.Open();
        // Decides between update and insert. Both statements use the same parameter names, so one
        // block fills either; a new parameter must appear in both.
        const bool existe = q.Fields(0).AsInteger() > 0;
        q.Close();
        if (existe)
            q.SetSQL("update RELATORP set TAMFONTEWIN = :TAMFONTEWIN, ZOOM = :ZOOM, NOMEFONTE = :NOMEFONTE, "
                     "ESTILOFONTE = :ESTILOFONTE where SISTEMA = :PSISTEMA and OPCAOMENU = :POPCAOMENU "
                     "and CONFIGLOCAL = :PCONFIGLOCAL");
        else
            q.SetSQL("insert into RELATORP (SISTEMA, OPCAOMENU, CONFIGLOCAL, NUMERORELATORIO, TAMFONTEWIN, ZOOM, "
                     "NOMEFONTE, ESTILOFONTE) values (:PSISTEMA, :POPCAOMENU, :PCONFIGLOCAL, '0', :TAMFONTEWIN, "
                     ":ZOOM, :NOMEFONTE, :ESTILOFONTE)");
        q.ParamByName("PSISTEMA").AsString(sistema);
        q.ParamByName("POPCAOMENU").AsString(opcaoMenu);
        q.ParamByName("PCONFIGLOCAL").AsString(configLocal);
        q.ParamByName("TAMFONTEWIN").AsInteger(tamanho);
        q.ParamByName("ZOOM").AsInteger(zoom);
        q.ParamByName("NOMEFONTE").AsString(nomeFonte);
        q.ParamByName("ESTILOFONTE").AsString(EstiloFonteTexto(estilo));
        q.ExecSQL();
        if (iniciou || con.InTransaction(id)) con.Commit(id);
        return true;
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro ao tentar salvar as configurações de impressão:\r") + e.what());
        // A failing rollback is swallowed, so the caller gets false and no exception from the
        // clean-up.
        try {
            if (con.InTransaction(id)) con.Rollback(id);
        } catch (...) {
        }
        return false;
    }
}

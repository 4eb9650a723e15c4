/*
 * Supplies two windows of the return-file screen: one edits three posting options kept in PARAREC,
 * the other prints the bank charges of DESPESASDECOBRANCA for a period. The options window reads
 * its boxes on activation and writes them back on Ok. In the report window, validation first
 * completes the fields, then the query collects its rows into memory, and the printing loop works
 * from those. Key handling, printing and field enabling share state there: the disabled print
 * button marks a report in progress, and Interrompido carries the user's Escape into the loop. The
 * installer at the end hands TFProcRet the functions that create both windows.
 */
#include "backoffice/bank-collection/ui/configprocret.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>

#include "core/funcoes.h"
#include "core/movimentos.h"
#include "core/ui/campomascarado.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/telaimp.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "backoffice/bank-collection/ui/fprocret.h"
#include "backoffice/customers/rotinascadastro.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace fm = plat::qt::formulario;

// Centres a window over the main one, then lifts it by half the height of panel and toolbar. The
// toolbar's own size cancels out, rounding aside: client 1000x700, toolbar 600x40, panel 20 and
// window 400x160 give left 200 + 100 = 300 and top 330 - 60 - 30 = 240, where plain centring would
// give 270.
TPosicaoRetorno PosicaoNoPrincipal(int clienteLarg, int clienteAlt, int barraLarg, int barraAlt, int painelAlt,
                                   int larg, int alt) {
    TPosicaoRetorno p;
    p.left = (clienteLarg - barraLarg) / 2 - (larg - barraLarg) / 2;
    p.top = (clienteAlt - barraAlt) / 2 - (alt - barraAlt) / 2 - (painelAlt + barraAlt) / 2;
    return p;
}

namespace {

// Reads the widget's current width and height, so both constructors call it after setFixedSize.
// With no main window the widget keeps the place it has.
void Posiciona(QWidget* w) {
    TMenuPrin* m = TMenuPrin::Instancia();
    if (!m) return;
    const QSize cliente = m->size();
    const auto p = PosicaoNoPrincipal(cliente.width(), cliente.height(), m->ToolBar1->width(), m->ToolBar1->height(),
                                      m->Panel1->height(), w->width(), w->height());
    // A window larger than the main one gives negative coordinates; the clamp keeps its top left
    // corner from going past 0.
    w->move(std::max(0, p.left), std::max(0, p.top));
}

} // namespace

// ---- TFConfigProcRet ---------------------------------------------------------------------------

TFConfigProcRet::TFConfigProcRet(plat::db::Connection& conexao, QWidget* parent) : QWidget(parent), conexao_(conexao) {
    setObjectName("FConfigProcRet");
    setWindowTitle(ToQString("Configurações "));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Qt deletes the window once its close is accepted, so it has to be created with new and a
    // pointer kept by the caller dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grupo = new QGroupBox(ToQString(" Configurações "), this);
    grupo->setObjectName("GroupBox1");
    ChbGerarCaixa = new QCheckBox(ToQString("Gerar Caixa das Movimentações."), grupo);
    ChbGerarCaixa->setObjectName("ChbGerarCaixa");
    ChbGeraBanco = new QCheckBox(ToQString("Gera Banco Conciliado."), grupo);
    ChbGeraBanco->setObjectName("ChbGeraBanco");
    chkGeraUmMoviban = new QCheckBox(ToQString("Gera movimento bancário único"), grupo);
    chkGeraUmMoviban->setObjectName("chkGeraUmMoviban");
    // The original's places, as wide as the longest text needs in this font.
    int texto = 206;
    // The width grows with the widest caption and never falls below 206. At 206 the window is 232
    // wide, the group box 220, and BtCancelar runs from 146 to 224, which leaves a margin of 8.
    for (QCheckBox* c : {ChbGerarCaixa, ChbGeraBanco, chkGeraUmMoviban}) texto = std::max(texto, c->sizeHint().width());
    const int largura = texto + 26;
    setFixedSize(largura, 132);
    grupo->setGeometry(6, 4, largura - 12, 88);
    ChbGerarCaixa->setGeometry(8, 18, texto, 20);
    ChbGeraBanco->setGeometry(8, 40, texto, 20);
    chkGeraUmMoviban->setGeometry(8, 62, texto, 20);
    BtOk = fm::Botao("BtOk", "&Ok", this, largura - 170, 100, 78);
    BtCancelar = fm::Botao("BtCancelar", "&Cancelar", this, largura - 86, 100, 78);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
    Posiciona(this);
}

// Sets the boxes from the first row of PARAREC. Two columns hold "S" as text, compared after
// trimming, and the third is a number where 1 means on. An absent row, a null third column or
// another value leaves the box unticked.
void TFConfigProcRet::PCarregaParametros() {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT GERACAIXADELIQUIDACOES, GERABANCOCONCILIADO, GERAUMMOVIBAN FROM PARAREC");
    q.Open();
    const bool tem = !q.Eof();
    ChbGerarCaixa->setChecked(tem && plat::Trim(q.Fields(0).AsString()) == "S");
    ChbGeraBanco->setChecked(tem && plat::Trim(q.Fields(1).AsString()) == "S");
    chkGeraUmMoviban->setChecked(tem && !q.Fields(2).IsNull() && q.Fields(2).AsInteger() == 1);
}

// Writes the three boxes in the same encoding PCarregaParametros reads: "S" or "N" for the first
// two, 1 or 0 for the third. The UPDATE has no WHERE, so it applies to the whole table. Errors are
// rethrown for BtOkClick to show.
void TFConfigProcRet::PGravaParametros() {
    // When the caller already has a transaction open, the update joins it, and commit and rollback
    // stay with that caller.
    const bool minha = !conexao_.InTransaction(1);
    try {
        if (minha) conexao_.StartTransaction(1);
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE PARAREC SET GERACAIXADELIQUIDACOES = :CAIXA, GERABANCOCONCILIADO = :BANCO, "
                 "GERAUMMOVIBAN = :UNICO");
        q.ParamByName("CAIXA").AsString(ChbGerarCaixa->isChecked() ? "S" : "N");
        q.ParamByName("BANCO").AsString(ChbGeraBanco->isChecked() ? "S" : "N");
        q.ParamByName("UNICO").AsInteger(chkGeraUmMoviban->isChecked() ? 1 : 0);
        q.ExecSQL();
        if (minha) conexao_.Commit(1);
    } catch (...) {
        // The second test covers a failure that leaves no transaction open, such as
        // StartTransaction itself throwing; a rollback then could hide the first error.
        if (minha && conexao_.InTransaction(1)) conexao_.Rollback(1);
        throw;
    }
}

void TFConfigProcRet::BtOkClick() {
    try {
        PGravaParametros();
    } catch (const std::exception& e) {
        // The window stays open.
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return;
    }
    close();
}

void TFConfigProcRet::BtCancelarClick() { close(); }

// Reloading on activation shows values changed elsewhere in the meantime. It also means that ticks
// not yet saved give way to the stored ones when the user leaves for another window and comes
// back.
bool TFConfigProcRet::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) PCarregaParametros();
    return QWidget::event(e);
}

// Enter presses a focused button and otherwise moves on to the next control, Up moves back, and
// Escape closes without saving. Returning true keeps the key from the control itself, so a check
// box doesn't see these keys.
bool TFConfigProcRet::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(obj, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* b = qobject_cast<QPushButton*>(obj)) b->click();
        else focusNextChild();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    default:
        return QWidget::eventFilter(obj, event);
    }
}

// ---- TFRelTarifasBan ---------------------------------------------------------------------------

std::function<std::string()>& TFRelTarifasBan::PerguntaImpressao() {
    static std::function<std::string()> f = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    return f;
}

// Replaceable in the same way as PerguntaImpressao. The function returns nothing: FormKeyDown
// picks up the choice from the globals CodClientePesq and NomeClientePesq, so a replacement has to
// fill those.
std::function<void()>& TFRelTarifasBan::PesquisaCliente() {
    static std::function<void()> f = [] {
        TFPesqCliente p;
        p.exec();
    };
    return f;
}

TFRelTarifasBan::TFRelTarifasBan(plat::db::Connection& conexao, QWidget* parent) : QWidget(parent), conexao_(conexao) {
    setObjectName("FRelTarifasBan");
    setWindowTitle(ToQString("Relatório de Relação de Tarifas Bancárias"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(417, 163);
    fm::Rotulo("lblPeriodo", "Período", this, 2, 8, 68);
    DataIni = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    DataIni->setObjectName("DataIni");
    DataIni->setGeometry(70, 6, 84, 22);
    DataFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    DataFim->setObjectName("DataFim");
    DataFim->setGeometry(160, 6, 84, 22);
    fm::Rotulo("lblBanco", "Banco", this, 2, 34, 68);
    CodBanco = fm::Edit("CodBanco", this, 70, 32, 50);
    CodBanco->setMaxLength(4);
    MostraBanco = new QComboBox(this);
    MostraBanco->setObjectName("MostraBanco");
    MostraBanco->setGeometry(124, 32, 286, 22);
    fm::Rotulo("lblCliente", "Cliente", this, 2, 60, 68);
    CodCliente = fm::Edit("CodCliente", this, 70, 58, 70);
    CodCliente->setMaxLength(8);
    MostraCliente = fm::Edit("MostraCliente", this, 144, 58, 266);
    MostraCliente->setReadOnly(true);
    fm::Rotulo("lblDocto", "Documento", this, 2, 86, 68);
    CodDocto = fm::Edit("CodDocto", this, 70, 84, 120);
    CodDocto->setMaxLength(15);
    fm::Rotulo("lblRetorno", "Tipo Retorno", this, 200, 86, 80);
    TipoRetorno = fm::Edit("TipoRetorno", this, 284, 84, 40);
    TipoRetorno->setMaxLength(2);
    BtImp = fm::Botao("BtImp", "&Imprimir", this, 160, 114, 80);
    BtLimpar = fm::Botao("BtLimpar", "&Limpar", this, 244, 114, 80);
    BtSair = fm::Botao("BtSair", "&Sair", this, 328, 114, 80);
    barra = new QProgressBar(this);
    barra->setObjectName("barra");
    barra->setGeometry(0, 147, 417, 16);
    barra->setValue(0);

    // Drops characters that are not digits, pasted ones included. setText fires textChanged again,
    // and the comparison ends that recursion: "1a" becomes "1", and the nested call finds nothing
    // left to change.
    auto digitos = [](QLineEdit* e) {
        const QString t = e->text();
        QString d;
        for (QChar c : t)
            if (c.isDigit()) d += c;
        if (d != t) e->setText(d);
    };
    // The name belongs to the code it was looked up with, so a change of code clears it. Code that
    // fills both fields must therefore set CodCliente first and MostraCliente after it.
    connect(CodCliente, &QLineEdit::textChanged, this, [this, digitos] {
        digitos(CodCliente);
        MostraCliente->clear();
    });
    connect(TipoRetorno, &QLineEdit::textChanged, this, [this, digitos] { digitos(TipoRetorno); });
    // Keeps the list in step with the typed code: "1" is looked up as "0001". An empty or unknown
    // code leaves the list with no selection.
    connect(CodBanco, &QLineEdit::textChanged, this, [this, digitos] {
        digitos(CodBanco);
        const std::string c = plat::Trim(FromQString(CodBanco->text()));
        MostraBanco->setCurrentIndex(c.empty() ? -1 : MostraBanco->findData(ToQString(StrZero(c, 4))));
    });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the handler
    // above can select an entry without starting a loop between the two controls.
    connect(MostraBanco, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i >= 0) CodBanco->setText(MostraBanco->itemData(i).toString());
    });
    connect(BtImp, &QPushButton::clicked, this, [this] { BtImpClick(); });
    connect(BtLimpar, &QPushButton::clicked, this, [this] { PLimpaCampos(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
    plat::qt::FiltraControlesDaTela(this, this);
    Posiciona(this);
    PAbreBancos();
}

// Each entry shows the bank's name and carries its trimmed code as data. The trimming matters
// because findData compares the whole code, and padding from the column would make the lookups
// fail.
void TFRelTarifasBan::PAbreBancos() {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT CODBANCO, NOMEBANCO FROM BANCOS ORDER BY CODBANCO");
    MostraBanco->clear();
    for (q.Open(); !q.Eof(); q.Next())
        MostraBanco->addItem(ToQString(q.Fields(1).AsString()), ToQString(plat::Trim(q.Fields(0).AsString())));
    // Qt selects the first entry added to an empty list; without this line the window would open
    // showing a bank nobody chose.
    MostraBanco->setCurrentIndex(-1);
}

// The use is recorded under the window title, so a changed title changes the name it is recorded
// by. It happens per show event, not once per window.
void TFRelTarifasBan::showEvent(QShowEvent* event) {
    RegistraUsoRotina(FromQString(windowTitle()));
    QWidget::showEvent(event);
}

// A blank start date is written into the field as 01/01/1950 and accepted, so the query and the
// report title both use it. Otherwise the period is checked against the end date, and only once
// the date itself has passed.
bool TFRelTarifasBan::FValidaDataIni() {
    if (plat::Trim(DataIni->Texto()).size() <= 4 && plat::OnlyDigits(DataIni->Texto()).empty()) {
        DataIni->SetValue("01/01/1950");
        return true;
    }
    CampoMascarado ini(*DataIni), fim(*DataFim);
    return ValidaData(ini, "Data Inicial", false) && ValidaPeriodo(ini, fim, "Data Inicial", true, "Ini", "Data Final");
}

// Mirrors FValidaDataIni with 01/01/2999 as the upper limit. With both dates blank the report
// covers 01/01/1950 to 01/01/2999.
bool TFRelTarifasBan::FValidaDataFim() {
    if (plat::OnlyDigits(DataFim->Texto()).empty()) {
        DataFim->SetValue("01/01/2999");
        return true;
    }
    CampoMascarado ini(*DataIni), fim(*DataFim);
    return ValidaData(fim, "Data Final", false) && ValidaPeriodo(ini, fim, "Data Inicial", true, "Fim", "Data Final");
}

// An empty code passes and means no customer filter. Otherwise the code is padded to 8 and looked
// up; an unknown one is reported, cleared and given the focus, and the false result keeps the
// caller from moving on.
bool TFRelTarifasBan::FValidaCliente() {
    const std::string c = plat::Trim(FromQString(CodCliente->text()));
    if (c.empty()) return true;
    const std::string codigo = StrZero(c, 8);
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT CODCLIENTE, NOME FROM CLIENTE WHERE CODCLIENTE = :CODCLIENTE");
    q.ParamByName("CODCLIENTE").AsString(codigo);
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Cliente não cadastrado!");
        CodCliente->clear();
        CodCliente->setFocus();
        return false;
    }
    // The order matters: when this changes the text, the textChanged handler empties
    // MostraCliente, so the name is set afterwards.
    CodCliente->setText(ToQString(codigo));
    MostraCliente->setText(ToQString(q.Fields(1).AsString()));
    return true;
}

// Checks the code against the entries PAbreBancos loaded when the window was created, not against
// the database, so a bank registered since then is not found. An empty code means no bank filter.
bool TFRelTarifasBan::FValidaBanco() {
    const std::string c = plat::Trim(FromQString(CodBanco->text()));
    if (c.empty()) return true;
    const std::string codigo = StrZero(c, 4);
    if (MostraBanco->findData(ToQString(codigo)) < 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Banco não cadastrado.");
        CodBanco->clear();
        CodBanco->setFocus();
        return false;
    }
    CodBanco->setText(ToQString(codigo));
    return true;
}

// Stops at the first failure, so the user deals with one message at a time. The checks also
// complete the fields: BtImpClick relies on blank dates having been filled and codes padded before
// it reads them.
bool TFRelTarifasBan::FValidaDados() { return FValidaDataIni() && FValidaDataFim() && FValidaCliente() && FValidaBanco(); }

// Besides blocking input during a report, this gives FormKeyDown its sign that one is running: it
// looks at whether BtImp is enabled.
void TFRelTarifasBan::PHabilitaCampos(bool habilita) {
    for (QWidget* w : std::initializer_list<QWidget*>{DataIni, DataFim, CodBanco, MostraBanco, CodCliente, CodDocto,
                                                      TipoRetorno, BtImp, BtLimpar, BtSair})
        w->setEnabled(habilita);
}

void TFRelTarifasBan::PLimpaCampos() {
    DataIni->Clear();
    DataFim->Clear();
    CodCliente->clear();
    MostraCliente->clear();
    CodBanco->clear();
    CodDocto->clear();
    TipoRetorno->clear();
    MostraBanco->setCurrentIndex(-1);
}

// Runs a report from validation to print. A failed check returns before anything is disabled or
// cleared, so the user's entries stay.
void TFRelTarifasBan::BtImpClick() {
    if (!FValidaDados()) return;
    PHabilitaCampos(false);
    // The destructor restores the window on every way out from here: cancelled, no rows, error or
    // finished. Fields are enabled before setFocus because a disabled widget can't take the focus.
    // They are cleared last of all the work, as PImprime still reads the dates for its title.
    struct Fim {
        TFRelTarifasBan* f;
        ~Fim() {
            f->barra->setValue(0);
            f->PHabilitaCampos(true);
            f->PLimpaCampos();
            f->DataIni->setFocus();
        }
    } fim{this};
    try {
        barra->setMaximum(100);
        barra->setValue(1);
        // The inner joins leave out a charge whose bank, customer or DOCUREC title is missing,
        // while the left join keeps one without a configured tariff and prints "Não Cadastrado".
        // Both ends of the period are included. The reading loop below takes columns by position,
        // 0 to 10, so a change to the select list has to be made there too.
        std::string sql =
            "SELECT D.CODDOCTO, D.TIPODOCTO, D.CODCLIENTE, COALESCE(C.NOME, 'Não Identificado') AS NOME,"
            " R.VALORDOCTO, D.DATA, D.CODBANCO, B.NOMEBANCO, D.CODRETBAN,"
            " COALESCE(T.DESCRICAO, 'Não Cadastrado') AS DESCRICAO, D.VALOR"
            " FROM DESPESASDECOBRANCA D"
            " INNER JOIN BANCOS B ON B.CODBANCO = D.CODBANCO"
            " INNER JOIN CLIENTE C ON C.CODCLIENTE = D.CODCLIENTE"
            " INNER JOIN DOCUREC R ON R.CODDOCTO = D.CODDOCTO AND R.CODCLIENTE = D.CODCLIENTE AND"
            " R.TIPODOCTO = D.TIPODOCTO AND R.CODEMPRESA = D.CODEMPRESA"
            // A charge without reasons is stored with blank reasons and configured (and posted by the
            // return run) under "00": the report finds its description the same way.
            " LEFT JOIN CONFRETBANCOMTARIFA T ON T.CODBANCO = D.CODBANCO AND T.CODRETBAN = D.CODRETBAN AND"
            " T.CODMOTIVO = COALESCE(NULLIF(TRIM(D.CODMOTIVO), ''), '00')"
            " WHERE D.DATA BETWEEN :DATAINI AND :DATAFIM";
        const std::string cliente = plat::Trim(FromQString(CodCliente->text()));
        const std::string banco = plat::Trim(FromQString(CodBanco->text()));
        const std::string docto = plat::Trim(FromQString(CodDocto->text()));
        const std::string retorno = plat::Trim(FromQString(TipoRetorno->text()));
        // Each optional condition names a parameter that is bound further down under the same
        // test. The two groups must stay matched, or a parameter is left unbound or bound without
        // existing in the statement.
        if (!cliente.empty()) sql += "  And D.CodCliente = :CodCliente ";
        if (!banco.empty()) sql += "  And D.CodBanco = :CodBanco ";
        if (!docto.empty()) sql += "  And D.CodDocto = :CodDocto ";
        if (!retorno.empty()) sql += "  And D.CodRetBan = :CodRetBan ";
        plat::db::Query q(conexao_);
        q.SetSQL(sql);
        q.ParamByName("DATAINI").AsDate(plat::StrToDate(plat::Trim(DataIni->Texto())));
        q.ParamByName("DATAFIM").AsDate(plat::StrToDate(plat::Trim(DataFim->Texto())));
        if (!cliente.empty()) q.ParamByName("CodCliente").AsString(cliente);
        if (!banco.empty()) q.ParamByName("CodBanco").AsString(banco);
        if (!docto.empty()) q.ParamByName("CodDocto").AsString(docto);
        if (!retorno.empty()) q.ParamByName("CodRetBan").AsString(retorno);
        std::vector<std::vector<std::string>> linhas;
        std::vector<double> docs, tarifas;
        for (q.Open(); !q.Eof(); q.Next()) {
            auto t = [&](int i) { return q.Fields(i).AsString(); };
            // The empty fifth text holds the place of VALORDOCTO, which goes to docs as a number.
            // That way an index into the row equals the query's column number, and the date is
            // l[5] in PImprime. The three vectors grow together and share one index.
            linhas.push_back({t(0), t(1), t(2), t(3), "", plat::FormatDateTime("dd/mm/yyyy", q.Fields(5).AsDateTime()),
                              t(6), t(7), t(8), t(9)});
            docs.push_back(q.Fields(4).AsFloat());
            tarifas.push_back(q.Fields(10).AsFloat());
        }
        if (linhas.empty()) {
            plat::ShowMessage(plat::MsgKind::Information, "Nenhuma informação foi encontrada.");
            return;
        }
        // One step of the bar per row, replacing the provisional 1 of 100 shown while the query
        // ran.
        barra->setMaximum(static_cast<int>(linhas.size()));
        barra->setValue(0);
        PImprime(linhas, docs, tarifas);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
}

// Prints one line per row and the totals at the end. The three vectors must be of equal length,
// since the index of linhas is used on the other two unchecked.
void TFRelTarifasBan::PImprime(const std::vector<std::vector<std::string>>& linhas, const std::vector<double>& docs,
                               const std::vector<double>& tarifas) {
    const std::string destino = PerguntaImpressao()();
    if (destino == "C") return;
    // Escape sets this flag even when no report is running, so it's reset here; a leftover true
    // would stop the new report before its first row.
    Interrompido = false;
    plat::ScopedWaitCursor espera;
    TPrintFast p;
    p.PrinterName = pfEpson24pinos;
    p.PrinterPort = "LPT1";
    p.QtLines = 66;
    p.SetPreview(destino == "V");
    p.PageWidth = 120;
    p.SetPageHeader(true);
    p.HeaderData.Title1 = "RELAÇÃO DE TARIFAS BANCÁRIAS – COBRANÇA";
    p.HeaderData.Title2 = "Período: " + plat::Trim(DataIni->Texto()) + " a " + plat::Trim(DataFim->Texto());
    // Each heading carries its column after the comma, and the positions given to imprime in the
    // loop repeat those numbers: "Vlr. Docto,050" stands over the amount printed at 50. Move both
    // together.
    p.HeaderData.ColHeader1 =
        "Documento,000;Tipo,016;Cliente,021;Vlr. Docto,050;Data,061;Banco,072;Tipo Retorno,093;Vr. Tarifa,109";
    plat::db::TSimpleDataSet relatorP(conexao_), rlPadrao(conexao_);
    if (!ConfiguraImpressora(p, "FRelTarifasBan", relatorP, rlPadrao, "", 0)) return;
    // Right-aligns an amount by padding on the left. A width of 10 is just filled by 999,999.99.
    auto numero = [](double v, const char* mascara, int largura) {
        return plat::PadLeft(plat::FormatFloat(mascara, v), largura);
    };
    double totalDocs = 0, totalTarifas = 0;
    for (size_t i = 0; i < linhas.size(); ++i) {
        // Tested between rows, so an interruption never leaves half a line. The report then ends
        // with the notice and without totals, and still goes through novaPagina and finaliza like
        // a complete one.
        if (Interrompido) {
            p.imprime("", "", 0, true);
            p.imprime("", "", 0, true);
            p.imprime("", "****** RELATÓRIO INTERROMPIDO PELO USUARIO ******", 0, true);
            p.novaPagina();
            p.finaliza();
            return;
        }
        const auto& l = linhas[i];
        p.imprime("", l[0], 0, false);
        p.imprime("", CentralizaTexto(l[1], 4), 16, false);
        p.imprime("", l[2], 21, false);
        p.imprime("", "-", 29, false);
        // The cut to 18 characters ends the name at column 48, clear of the amount that starts at
        // 50.
        p.imprime("", plat::Copy(l[3], 1, 18), 30, false);
        p.imprime("", numero(docs[i], "###,##0.00", 10), 50, false);
        p.imprime("", l[5], 61, false);
        p.imprime("", l[6], 72, false);
        p.imprime("", "-", 76, false);
        p.imprime("", l[7], 77, false);
        p.imprime("", l[8], 93, false);
        p.imprime("", "-", 94, false);
        p.imprime("", plat::Copy(l[9], 1, 12), 95, false);
        p.imprime("", numero(tarifas[i], "###,##0.00", 10), 109, true);
        totalDocs += docs[i];
        totalTarifas += tarifas[i];
        barra->setValue(barra->value() + 1);
        // An optional hook called with the row's index. If it leads to Interrompido being set,
        // that takes effect before the next row; after the last row the totals still print.
        if (AposLinha) AposLinha(static_cast<int>(i));
    }
    p.imprime("", std::string(120, '-'), 0, true);
    p.imprime("", "Totais:", 0, false);
    // Three columns further left than the row amounts and three wider, so both end at the same
    // place: 47 + 13 = 50 + 10 = 60.
    p.imprime("", numero(totalDocs, "##,###,##0.00", 13), 47, false);
    p.imprime("", numero(totalTarifas, "##,###,##0.00", 13), 107, true);
    p.novaPagina();
    p.finaliza();
}

// Handles a key for the control obj and returns true when the key is used up. False lets it go on
// to the control, as happens with ordinary typing.
bool TFRelTarifasBan::FormKeyDown(QObject* obj, int key) {
    FUltimaTecla = key;
    if (key == Qt::Key_Escape) {
        // Set before anything else, so Escape during a report does just this and returns at the
        // next line; the printing loop does the rest.
        Interrompido = true;
        if (!BtImp->isEnabled()) return true;
        // With the bank list open, Escape backs out of the list alone and returns to the code
        // field, leaving the other fields as they are.
        if (CodBanco->isEnabled() && MostraBanco->view()->isVisible()) {
            MostraBanco->hidePopup();
            MostraBanco->setCurrentIndex(-1);
            CodBanco->setFocus();
            return true;
        }
        const bool vazio = MostraBanco->currentText().isEmpty() && MostraCliente->text().isEmpty() &&
                           CodDocto->text().isEmpty() && TipoRetorno->text().isEmpty() &&
                           plat::OnlyDigits(DataIni->Texto()).empty() && plat::OnlyDigits(DataFim->Texto()).empty();
        // Escape works in two steps: the first press clears a form that has something in it, the
        // next one closes the window.
        if (vazio) {
            close();
        } else {
            DataIni->setFocus();
            PLimpaCampos();
        }
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A failed check uses up the key, so the focus stays on the field at fault.
        if (obj == DataIni && !FValidaDataIni()) return true;
        if (obj == DataFim && !FValidaDataFim()) return true;
        if (obj == CodCliente) {
            if (plat::Trim(FromQString(CodCliente->text())).empty()) {
                // Emptied before the search so that a search closed without a choice doesn't bring
                // back the customer of an earlier one. In that case the code stays empty and the
                // focus moves on.
                CodClientePesq.clear();
                NomeClientePesq.clear();
                PesquisaCliente()();
                if (!CodClientePesq.empty()) {
                    CodCliente->setText(ToQString(CodClientePesq));
                    MostraCliente->setText(ToQString(NomeClientePesq));
                }
            } else if (!FValidaCliente()) {
                return true;
            }
        }
        if (obj == CodBanco && !FValidaBanco()) return true;
        if (auto* b = qobject_cast<QPushButton*>(obj)) {
            b->click();
            return true;
        }
        focusNextChild();
        // Arriving at the list without a bank code opens it at once; with a code typed, the list
        // already shows the matching bank.
        if (focusWidget() == MostraBanco && CodBanco->text().trimmed().isEmpty()) MostraBanco->showPopup();
        return true;
    }
    // With the list open, Up has to reach it to move through the entries.
    if (key == Qt::Key_Up && !MostraBanco->view()->isVisible()) {
        focusPreviousChild();
        return true;
    }
    return false;
}

bool TFRelTarifasBan::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress && plat::qt::TabAdiante(static_cast<QKeyEvent*>(event))) {
        // Tab checks the field it leaves as Enter does (the search an empty customer opens is Enter's).
        FUltimaTecla = Qt::Key_Tab;
        // A failed check returns true, which swallows the Tab and keeps the focus. When the checks
        // pass, the event continues to FormKeyDown, which returns false for Tab, and Qt moves the
        // focus as usual.
        if ((obj == DataIni && !FValidaDataIni()) || (obj == DataFim && !FValidaDataFim()) ||
            (obj == CodCliente && !CodCliente->text().trimmed().isEmpty() && !FValidaCliente()) ||
            (obj == CodBanco && !FValidaBanco()))
            return true;
    }
    if (event->type() == QEvent::KeyPress) {
        if (FormKeyDown(obj, static_cast<QKeyEvent*>(event)->key())) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        // FUltimaTecla holds a key from its press to the next release and is 0 otherwise.
        FUltimaTecla = 0;
    }
    return QWidget::eventFilter(obj, event);
}

// ---- Installer ---------------------------------------------------------------------------------

void InstalaJanelasRetorno(plat::db::Connection& conexao) {
    // The functions keep this pointer and the windows a reference to the same connection, so it
    // must outlive both. Each call creates a new window without a parent, which deletes itself on
    // closing.
    plat::db::Connection* con = &conexao;
    TFProcRet::CriaConfigProcRet() = [con]() -> QWidget* { return new TFConfigProcRet(*con); };
    TFProcRet::CriaRelTarifasBan() = [con]() -> QWidget* { return new TFRelTarifasBan(*con); };
}

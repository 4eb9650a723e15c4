/*
 * Runs a dialog that looks up past settlement movements of one kind and prints their receipts
 * again. A search copies the typed number, customer and period into a TFiltroMovirec, and dados_
 * answers with cdsMovirec, the rows the grid model reads. Double-clicking hands a row to dados_
 * for marking; the selection kept there decides both the X shown in the grid and whether printing
 * is enabled. Enter, Tab and mouse exits go through the same field checks in the event filter,
 * which uses ultimaTecla_ to tell a keyboard exit from a mouse one.
 */
#include "backoffice/receivables/ui/reimprimirliquidacao.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "core/funcoes.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "backoffice/receivables/receipts/reimpressao.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/customers/rotinascadastro.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace fm = plat::qt::formulario;

namespace {
// Looks for a digit instead of testing for empty text, since the mask's slashes can remain in a
// date nobody filled in.
bool TemDigitos(const std::string& s) {
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}
} // namespace

// Returns a reference to one function shared by the whole process, so assigning to it replaces the
// search for every window of this class.
std::function<void()>& TFrmReimprimirLiquidacao::PesquisaCliente() {
    static std::function<void()> f = [] {
        TFPesqCliente p;
        p.exec();
    };
    return f;
}

// The kind is fixed here for the life of the window: it picks the number column, the title, the
// filter field and the keys the number field accepts.
TFrmReimprimirLiquidacao::TFrmReimprimirLiquidacao(plat::db::Connection& conexao, int tipo, QWidget* parent)
    : QDialog(parent), dados_(std::make_unique<TReimpressaoLiquidacao>(conexao, tipo)) {
    setObjectName("frmReimprimirLiquidacao");
    setFixedSize(760, 460);
    lblNumero = fm::Rotulo("lblNumero", "Nº Liquidação", this, 8, 8, 110);
    edtCodLiq = fm::Edit("edtCodLiq", this, 8, 26, 110);
    edtCodLiq->setMaxLength(15);
    fm::Rotulo("lblPeriodo", "Período", this, 126, 8, 200);
    mskDataIni = new plat::qt::MaskedEdit("##/##/####;1;_", this);
    mskDataIni->setObjectName("mskDataIni");
    mskDataIni->setGeometry(126, 26, 90, 24);
    mskDataFim = new plat::qt::MaskedEdit("##/##/####;1;_", this);
    mskDataFim->setObjectName("mskDataFim");
    mskDataFim->setGeometry(222, 26, 90, 24);
    fm::Rotulo("lblCliente", "Cliente", this, 320, 8, 100);
    edtCodCliente = fm::Edit("edtCodCliente", this, 320, 26, 80);
    edtCodCliente->setMaxLength(8);
    edtNomeCliente = fm::Edit("edtNomeCliente", this, 404, 26, 348);
    edtNomeCliente->setEnabled(false);
    dbgDocs = new QTableView(this);
    dbgDocs->setObjectName("dbgDocs");
    dbgDocs->setGeometry(8, 58, 744, 320);
    dbgDocs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gauge = new QProgressBar(this);
    gauge->setObjectName("gauge");
    gauge->setGeometry(8, 384, 744, 16);
    gauge->hide();
    lblEncontrados = fm::Rotulo("lblEncontrados", "", this, 8, 404, 300);
    btnBuscar = fm::Botao("btnBuscar", "&Consultar", this, 424, 424, 80);
    btnImprimir = fm::Botao("btnImprimir", "&Imprimir", this, 508, 424, 80);
    btnLimpar = fm::Botao("btnLimpar", "&Limpar", this, 592, 424, 80);
    btnSair = fm::Botao("btnSair", "&Sair", this, 676, 424, 76);

    using C = plat::qt::GridColumn;
    // Kind 0 also falls through to the last name, but it is not used then: the number column is
    // added only for kinds above 0.
    const char* numero = tipo == 1 ? "ORDEMLIQRECEBER" : tipo == 2 ? "CODLIQVALOR" : "CODLIQINTEGRADA";
    std::vector<C> colunas{{"MARCA", "Marca", 40}};
    if (tipo > 0) colunas.push_back({numero, "Cód. Liquidação", 90});
    colunas.insert(colunas.end(), {{"CODDOCTO", "Cód. Docto.", 90},
                                   {"TIPODOCTO", "Tipo Doc.", 50},
                                   {"TIPOMOV", "Tipo Mov.", 50},
                                   {"NOMECLIENTE", "Cliente", 200},
                                   {"VALORDOCTO", "Valor Docto.", 80, ",0.00"},
                                   {"JUROSMULTA", "Juros/Multa", 70, ",0.00"},
                                   {"VALORDESC", "Desconto", 70, ",0.00"},
                                   {"VALORMOV", "Valor Pago", 80, ",0.00"},
                                   {"DT_EMISSAO", "Data Emissão", 80, "dd/mm/yyyy"},
                                   {"DT_MOVIMENTO", "Data Mov.", 80, "dd/mm/yyyy"},
                                   {"DT_VENCIMENTO", "Data Venc.", 80, "dd/mm/yyyy"}});
    // The model reads the rows held by dados_, which is declared before modelo_ and so is
    // destroyed after it. Keep that member order.
    modelo_ = std::make_unique<plat::qt::RowSetModel>(dados_->cdsMovirec, colunas);
    // The mark column shows the selection; the name column "code - name".
    modelo_->cellHook = [this](int row, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole) return {};
        // Goes by field name because the positions shift with the kind: NOMECLIENTE is column 4
        // for kind 0 and column 5 when the settlement number column is present.
        const std::string campo = modelo_->Columns()[static_cast<size_t>(column)].field;
        if (campo == "MARCA") return dados_->selecionado(row) ? QVariant(QStringLiteral("X")) : QVariant(QString());
        if (campo == "NOMECLIENTE") {
            plat::RowSet& r = dados_->cdsMovirec;
            const std::string nome = r.TextAt(row, r.FieldIndex("NOMECLIENTE"));
            // Without a name the cell stays blank, rather than showing the code followed by a
            // dangling dash.
            if (nome.empty()) return QVariant(QString());
            return ToQString(r.TextAt(row, r.FieldIndex("CODCLIENTE")) + " - " + nome);
        }
        return {};
    };
    dbgDocs->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*dbgDocs, *modelo_);

    connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { close(); });
    connect(dbgDocs, &QTableView::doubleClicked, this, [this] { dbgDocsDblClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
    // Comes last because it uses dados_, btnImprimir and lblNumero, which must exist by then.
    preparaTela();
}

// Defined here because the header only forward-declares the classes its unique_ptr members hold,
// and deleting them needs the full types.
TFrmReimprimirLiquidacao::~TFrmReimprimirLiquidacao() = default;

// Kind 0 relabels the number field "Documento", matching btnBuscarClick, which then searches by
// CodDocto. The title set here is also what showEvent passes to RegistraUsoRotina.
void TFrmReimprimirLiquidacao::preparaTela() {
    habilitaImpressao();
    lblNumero->setText(ToQString("Nº Liquidação"));
    switch (dados_->tipoLiquidacao()) {
    case 0:
        setWindowTitle(ToQString("Reimpressão de Liquidação"));
        lblNumero->setText(ToQString("Documento"));
        break;
    case 1: setWindowTitle(ToQString("Reimpressão de Liquidação em Lote")); break;
    case 2: setWindowTitle(ToQString("Reimpressão de Liquidação por Valor")); break;
    default: setWindowTitle(ToQString("Reimpressão de Liquidação Integrada")); break;
    }
}

void TFrmReimprimirLiquidacao::showEvent(QShowEvent* event) {
    RegistraUsoRotina(FromQString(windowTitle()));
    QDialog::showEvent(event);
}

// Nothing signals a change of selection, so whatever alters it must call this afterwards, as the
// search, the double click and the clearing do.
void TFrmReimprimirLiquidacao::habilitaImpressao() { btnImprimir->setEnabled(!dados_->selecao().empty()); }

// Returns false when the focus should stay on the code: the search was closed without a choice, or
// the customer does not exist. A picked code goes through the same completion and lookup as a
// typed one.
bool TFrmReimprimirLiquidacao::edtCodClienteExit() {
    try {
        // Depends on eventFilter storing the key before it calls here; with an empty code, only
        // Enter opens the search.
        if (ultimaTecla_ == Qt::Key_Return && plat::Trim(FromQString(edtCodCliente->text())).empty()) {
            // The choice comes back through globals, so they are emptied first; otherwise an
            // earlier choice would look like a new one after a cancelled search.
            CodClientePesq.clear();
            NomeClientePesq.clear();
            PesquisaCliente()();
            if (CodClientePesq.empty()) {
                edtCodCliente->clear();
                edtNomeCliente->clear();
                edtCodCliente->setFocus();
                return false;
            }
            edtCodCliente->setText(ToQString(CodClientePesq));
            edtNomeCliente->setText(ToQString(NomeClientePesq));
            CodClientePesq.clear();
            NomeClientePesq.clear();
        }
        const std::string codigo = plat::Trim(FromQString(edtCodCliente->text()));
        // An empty code is valid and means the search is not narrowed to one customer.
        if (codigo.empty()) return true;
        const std::string completo = StrZero(codigo, 8);
        edtCodCliente->setText(ToQString(completo));
        plat::Variant nome;
        if (!TClienteBO::get().getValorCampo(completo, "NOME", nome))
            throw plat::Exception("Cliente informado não encontrado.");
        edtNomeCliente->setText(ToQString(nome.AsString()));
        return true;
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, e.what());
        return false;
    }
}

// Checks the date being left against the other one. Equal dates pass, and the order is compared
// only when the other date can be read. With an end of 05/03/2020, leaving a start of 10/03/2020
// shows the warning, clears the start alone and returns false.
bool TFrmReimprimirLiquidacao::validaData(bool inicial) {
    plat::qt::MaskedEdit* campo = inicial ? mskDataIni : mskDataFim;
    plat::qt::MaskedEdit* outro = inicial ? mskDataFim : mskDataIni;
    if (TemDigitos(campo->Texto())) campo->SetValue(CompletaData(campo->Texto()));
    try {
        TDateTime esta, aquela;
        const bool le = plat::TryStrToDate(plat::Trim(campo->Texto()), esta);
        if (!le) {
            if (TemDigitos(campo->Texto())) throw plat::Exception("Data inválida!");
            // A blank date becomes an open bound: a blank start turns into 01/01/1901 and a blank
            // end into 01/01/2999. Text that has digits but is no date is refused just above
            // instead.
            campo->SetValue(inicial ? "01/01/1901" : "01/01/2999");
            return true;
        }
        if (TemDigitos(outro->Texto()) && plat::TryStrToDate(plat::Trim(outro->Texto()), aquela)) {
            if (inicial && aquela < esta) throw plat::Exception("A data inicial não pode ser maior que a final!");
            if (!inicial && aquela > esta) throw plat::Exception("Data final não pode ser menor que a inicial!");
        }
        return true;
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, e.what());
        campo->Clear();
        campo->setFocus();
        return false;
    }
}

bool TFrmReimprimirLiquidacao::mskDataIniExit() { return validaData(true); }
bool TFrmReimprimirLiquidacao::mskDataFimExit() { return validaData(false); }

void TFrmReimprimirLiquidacao::btnBuscarClick() {
    TFiltroMovirec f;
    const std::string numero = FromQString(edtCodLiq->text());
    // The same number field feeds a different filter member for each kind; the others keep their
    // defaults.
    switch (dados_->tipoLiquidacao()) {
    case 0: f.CodDocto = numero; break;
    case 1: f.OrdemLiqReceber = numero; break;
    case 2: f.CodLiqValor = numero; break;
    default: f.CodLiqIntegrada = numero; break;
    }
    f.CodCliente = plat::Trim(FromQString(edtCodCliente->text()));
    f.DataInicial = mskDataIni->Texto();
    f.DataFinal = mskDataFim->Texto();
    bool completa = true;
    try {
        gauge->show();
        completa = dados_->consultaLiquidacoes(f, [this](int atual, int total) {
            // The maximum is one below the total, so 50 rows give 0 to 49; std::max keeps a total
            // of 0 from giving -1.
            gauge->setMaximum(std::max(total - 1, 0));
            gauge->setValue(atual);
        });
    } catch (const std::exception& e) {
        gauge->hide();
        plat::ShowMessage(plat::MsgKind::Warning, e.what());
        // A failed search also wipes the typed filters and the earlier results, so no rows stay
        // listed under a filter that did not run.
        btnLimparClick();
        return;
    }
    gauge->hide();
    lblEncontrados->setText(ToQString(std::to_string(dados_->cdsMovirec.RecordCount()) + " documento(s) encontrado(s)"));
    // A false answer from the query sends the user back to the number field; the count and the
    // print button are updated either way.
    if (!completa) edtCodLiq->setFocus();
    else dbgDocs->setFocus();
    habilitaImpressao();
}

void TFrmReimprimirLiquidacao::dbgDocsDblClick() {
    // With no current cell, the dataset's own record is used; RecNo counts from 1 and grid rows
    // from 0, hence the subtraction.
    const int linha = dbgDocs->currentIndex().isValid() ? dbgDocs->currentIndex().row() : dados_->cdsMovirec.RecNo() - 1;
    dados_->marcaDocumentos(linha);
    // The X is worked out by cellHook at paint time and no model signal is sent here, so the grid
    // must be told to repaint.
    dbgDocs->viewport()->update();
    habilitaImpressao();
}

void TFrmReimprimirLiquidacao::btnImprimirClick() {
    // An enabled button stands for a non-empty selection, which front() below requires; this
    // method is public and can be called without the button.
    if (!btnImprimir->isEnabled()) return;
    try {
        const int atual = dbgDocs->currentIndex().isValid() ? dbgDocs->currentIndex().row() : dados_->selecao().front();
        dados_->imprime(atual);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, e.what());
    }
}

void TFrmReimprimirLiquidacao::btnLimparClick() {
    edtCodLiq->clear();
    mskDataIni->Clear();
    mskDataFim->Clear();
    edtCodCliente->clear();
    edtNomeCliente->clear();
    lblEncontrados->clear();
    // Must run before habilitaImpressao, which reads the selection to set the button.
    dados_->limpa();
    habilitaImpressao();
    edtCodLiq->setFocus();
}

// Returning true swallows the event, which is how a failed check keeps the focus where it is.
// Other events go on to QDialog.
bool TFrmReimprimirLiquidacao::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The keypad Enter is turned into Return so that later tests need only one key.
        const int key = k->key() == Qt::Key_Enter ? Qt::Key_Return : k->key();
        ultimaTecla_ = key;
        const bool numerico = obj == mskDataIni || obj == mskDataFim || obj == edtCodCliente ||
                              (obj == edtCodLiq && dados_->tipoLiquidacao() != 0);
        // Blocks printable characters other than digits, such as "a" or "/". Backspace and control
        // combinations are not printable and pass. For kind 0 the number field is exempt, as a
        // document code may hold letters.
        if (numerico && k->text().size() == 1 && k->text()[0].isPrint() && !k->text()[0].isDigit()) return true;
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        // Tab checks what it leaves as Enter does, before the focus moves (the search an empty
        // customer opens is Enter's).
        if (plat::qt::TabAdiante(k) &&
            ((obj == edtCodCliente && !plat::Trim(FromQString(edtCodCliente->text())).empty() && !edtCodClienteExit()) ||
             (obj == mskDataIni && !mskDataIniExit()) || (obj == mskDataFim && !mskDataFimExit())))
            return true;
        if (key == Qt::Key_Return) {
            if (obj == edtCodCliente && !edtCodClienteExit()) return true;
            if (obj == mskDataIni && !mskDataIniExit()) return true;
            if (obj == mskDataFim && !mskDataFimExit()) return true;
            if (auto* b = qobject_cast<QPushButton*>(obj)) {
                b->click();
                return true;
            }
            // Enter moves on like Tab and is swallowed, so QDialog does not also use it to press a
            // default button.
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) btnBuscar->click();
        // Zero means no key is down. A focus change caused by Enter or Tab normally arrives before
        // the release, so the FocusOut branch skips it and the check does not run twice.
        ultimaTecla_ = 0;
    } else if (event->type() == QEvent::FocusOut && ultimaTecla_ == 0) {
        // Left with the mouse: the customer code is still completed and read.
        if (obj == edtCodCliente && !plat::Trim(FromQString(edtCodCliente->text())).empty()) edtCodClienteExit();
        else if (obj == mskDataIni) mskDataIniExit();
        else if (obj == mskDataFim) mskDataFimExit();
    }
    return QDialog::eventFilter(obj, event);
}

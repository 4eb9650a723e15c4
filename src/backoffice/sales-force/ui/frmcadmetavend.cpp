/*
 * Edits the monthly goals of one salesperson in a grid whose real content is the vector linhas_;
 * the table widget only mirrors it and is redrawn by Pinta. The constructor takes the salesperson
 * from FCdVende, wires the signals and loads the stored goals. Typed cells travel from the
 * delegate through cellChanged to EntraCelula, which checks them, stores them in linhas_ and
 * repaints. The database is written by BtOkClick, which replaces the whole set, and by BtExcClick,
 * which removes the marked rows, each within one transaction. Marking a row switches Ok off and
 * Exclusão on.
 */
#include "backoffice/sales-force/ui/frmcadmetavend.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QToolBar>
#include <algorithm>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/registries/ui/abrejanela.h"
#include "backoffice/sales-force/metas.h"
#include "backoffice/sales-force/ui/fcdvende.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFrmCadMetaVend* FrmCadMetaVend = nullptr;

namespace {
// The marker column's two pictures: 0 not marked, 1 marked.
QIcon Imagem(bool marcado) {
    QPixmap p(12, 12);
    p.fill(Qt::white);
    QPainter g(&p);
    // The outline pen adds one pixel to the given size, so 11 by 11 fills the 12-pixel square
    // exactly.
    g.drawRect(0, 0, 11, 11);
    if (marcado) {
        g.drawLine(2, 6, 5, 9);
        g.drawLine(5, 9, 10, 2);
    }
    return QIcon(p);
}

// The cells as the clerk types them: Mes/Ano through its mask ("MM/AAAA", the slash part of the
// value, blanks shown as "_"), Meta and Base only digits and the comma. A cell opened and left
// untouched stores nothing.
class EditorCelula : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the line edits made by the base class get a mask or a validator; another kind of editor
    // is returned as it came. The validator belongs to the editor and is freed with it.
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        QWidget* w = QStyledItemDelegate::createEditor(pai, opcao, indice);
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e) return w;
        if (indice.column() == 1) e->setInputMask("99/9999;_");
        else e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9,]*"), e));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
        QStyledItemDelegate::setEditorData(editor, indice);
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            // A number shown with its thousands' dots is typed again without them.
            if (indice.column() != 1) e->setText(e->text().remove('.'));
            // Filling the editor is not typing: setModelData relies on this flag to tell an edited
            // cell from one that was merely opened.
            e->setModified(false);
        }
    }
    // Without the early return, opening a cell that shows 1.234,50 and leaving it would write back
    // 1234,50, fire cellChanged and count as an edit.
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
        if (auto* e = qobject_cast<QLineEdit*>(editor); e && !e->isModified()) return;
        QStyledItemDelegate::setModelData(editor, modelo, indice);
    }
};

// Text that can't be read as a number counts as 0, which FValidaMetas later refuses for Meta and
// Base.
double Numero(const std::string& texto) {
    double v = 0;
    return plat::TryStrToFloat(plat::Trim(texto), v) ? v : 0;
}
} // namespace

// The order matters: the salesperson's code must be in edtCodVendedor before PCarregaMetas reads
// it, and the table must exist before Pinta fills it. Without a given connection the screen uses
// the one of cnMirvano().
TFrmCadMetaVend::TFrmCadMetaVend(QWidget* parent, plat::db::Connection* conexao)
    : QWidget(parent), con_(conexao ? *conexao : cnMirvano().Conexao()) {
    FrmCadMetaVend = this;
    setObjectName("FrmCadMetaVend");
    setWindowTitle(ToQString("Cadastro de Metas Por Vendedor"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel(ToQString("Vendedor"), this));
    edtCodVendedor = new QLineEdit(this);
    edtCodVendedor->setObjectName("edtCodVendedor");
    edtNomeVendedor = new QLineEdit(this);
    edtNomeVendedor->setObjectName("edtNomeVendedor");
    for (QLineEdit* e : {edtCodVendedor, edtNomeVendedor}) {
        e->setEnabled(false);
        topo->addWidget(e);
    }
    cbBaseMeta = new QCheckBox(ToQString("Base sobre meta"), this);
    cbBaseMeta->setObjectName("cbBaseMeta");
    edtBaseMeta = new QLineEdit(this);
    edtBaseMeta->setObjectName("edtBaseMeta");
    edtBaseMeta->setMaxLength(3);
    edtBaseMeta->setEnabled(false);
    topo->addWidget(cbBaseMeta);
    topo->addWidget(edtBaseMeta);
    raiz->addLayout(topo);
    dbgMetaVendedor = new QTableWidget(0, 4, this);
    dbgMetaVendedor->setObjectName("dbgMetaVendedor");
    dbgMetaVendedor->setHorizontalHeaderLabels({ToQString("Marcar"), ToQString("Mes/Ano"), ToQString("Meta(R$)"),
                                                ToQString("Base(%)")});
    dbgMetaVendedor->setItemDelegate(new EditorCelula(dbgMetaVendedor));
    raiz->addWidget(dbgMetaVendedor, 1);
    auto* baixo = new QHBoxLayout();
    auto botao = [this, baixo](QPushButton*& b, const char* nome, const char* texto, const char* dica) {
        b = new QPushButton(ToQString(texto), this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        if (dica) b->setToolTip(ToQString(dica));
        baixo->addWidget(b);
    };
    botao(BtInc, "BtInc", "&Inclusão", "F2 - Inclusão");
    botao(BtExc, "BtExc", "&Exclusão", nullptr);
    botao(BtOk, "BtOk", "&Ok", nullptr);
    botao(BtSair, "BtSair", "&Sair", nullptr);
    raiz->addLayout(baixo);
    BtExc->setEnabled(false);
    // The salesperson shown by the salespeople screen.
    if (FCdVende) {
        edtCodVendedor->setText(FCdVende->CodVendedor->text());
        edtNomeVendedor->setText(FCdVende->Nome->text());
    }
    connect(cbBaseMeta, &QCheckBox::toggled, this, [this] { PSugereBase(); });
    // Keeps digits only, also for pasted text. textEdited fires for the user's input and not for
    // setText, so writing the text back doesn't call this handler again.
    connect(edtBaseMeta, &QLineEdit::textEdited, this, [this] {
        std::string d;
        for (char c : FromQString(edtBaseMeta->text()))
            if (c >= '0' && c <= '9') d += c;
        edtBaseMeta->setText(ToQString(d));
    });
    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    // "Sair" (and Esc) close the screen as they are, unasked.
    connect(BtSair, &QPushButton::clicked, this, [this] {
        // Inside the main window the form sits in an MDI subwindow, and it is that frame which has
        // to be closed.
        if (auto* s = qobject_cast<QWidget*>(parentWidget()); s && s->inherits("QMdiSubWindow")) FechaPelaTela(*s);
        else FechaPelaTela(*this);
    });
    connect(dbgMetaVendedor, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { Marca(r); });
    // Pinta also changes cells and would come back here, so its own changes are skipped through
    // pintando_. Column 0 holds the marker picture and has no typed value.
    connect(dbgMetaVendedor, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (pintando_ || c == 0) return;
        EdicaoMuda();
        EntraCelula(r, c, FromQString(dbgMetaVendedor->item(r, c)->text()));
    });
    dbgMetaVendedor->installEventFilter(this);
    // The filter is on the form as well as on the grid, so Esc and F2 also work for keys that a
    // child widget leaves unhandled and passes up.
    installEventFilter(this);
    PCarregaMetas();
}

// Covers a form destroyed without being closed. The comparison keeps a newer instance's pointer
// from being wiped.
TFrmCadMetaVend::~TFrmCadMetaVend() {
    if (FrmCadMetaVend == this) FrmCadMetaVend = nullptr;
}

// The tool bar's width cancels out across: an area 1000 wide, a bar of 200 and a form of 600 give
// 400 - 200 = 200. Downwards the form is raised by half of bar plus panel: area 700, bar 40, panel
// 60 and form 400 give 330 - 180 - 50 = 100. A form larger than the area is held at 0.
void TFrmCadMetaVend::Posiciona() {
    TMenuPrin* m = TMenuPrin::Instancia();
    if (!m) return;
    const int tw = m->ToolBar1->width(), th = m->ToolBar1->height(), ph = m->Panel1->height();
    const int esquerda = (m->MDI->width() - tw) / 2 - (width() - tw) / 2;
    const int topo = (m->MDI->height() - th) / 2 - (height() - th) / 2 - (th + ph) / 2;
    // Within a subwindow the form's own position is relative to that frame, so the frame is what
    // moves.
    QWidget* alvo = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
    alvo->move(std::max(0, esquerda), std::max(0, topo));
}

void TFrmCadMetaVend::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    dbgMetaVendedor->setFocus();
}

void TFrmCadMetaVend::closeEvent(QCloseEvent* event) {
    // WA_DeleteOnClose deletes the form later, from the event loop; clearing the pointer now keeps
    // others from reaching a form that is already closed.
    if (FrmCadMetaVend == this) FrmCadMetaVend = nullptr;
    QWidget::closeEvent(event);
}

// Rebuilds the table from linhas_, row r showing linhas_[r]; rows beyond the vector's size are
// dropped by setRowCount. pintando_ must stay true for the whole loop, or each setText would be
// taken for typing.
void TFrmCadMetaVend::Pinta() {
    pintando_ = true;
    dbgMetaVendedor->setRowCount(static_cast<int>(linhas_.size()));
    for (int r = 0; r < static_cast<int>(linhas_.size()); ++r) {
        const TLinha& l = linhas_[static_cast<size_t>(r)];
        // The cells are rewritten in place: this runs while a cell's edit is being stored.
        auto celula = [this, r](int coluna) {
            QTableWidgetItem* i = dbgMetaVendedor->item(r, coluna);
            if (!i) {
                i = new QTableWidgetItem();
                if (coluna == 0) i->setFlags(i->flags() & ~Qt::ItemIsEditable);
                dbgMetaVendedor->setItem(r, coluna, i);
            }
            return i;
        };
        celula(0)->setIcon(Imagem(l.marcador == "S"));
        celula(1)->setText(ToQString(l.mesAno));
        celula(2)->setText(ToQString(plat::FormatFloat("##,##0.00", l.meta)));
        celula(3)->setText(ToQString(plat::FormatFloat("##0.00", l.base)));
    }
    pintando_ = false;
}

// Appends to linhas_ without clearing it, so a second load must go through PRecarrega. Loaded rows
// start with an empty marker, which counts as not marked.
void TFrmCadMetaVend::PCarregaMetas() {
    TClassCadMetaVendDao dao(con_);
    for (const TClassCadMetaVend& m : dao.listar(FromQString(edtCodVendedor->text())))
        linhas_.push_back({"", m.getMesAno(), m.getMeta(), m.getBase()});
    Pinta();
}

void TFrmCadMetaVend::PSugereBase() {
    edtBaseMeta->setEnabled(cbBaseMeta->isChecked());
    edtBaseMeta->setText(cbBaseMeta->isChecked() ? "70" : "");
}

// A new row takes its Base from edtBaseMeta while that field is enabled and filled, for example 70
// after ticking the box, and 100 otherwise. Month and Meta start empty and 0, so FValidaMetas
// refuses the row until both are typed.
void TFrmCadMetaVend::BtIncClick() {
    TLinha l;
    const std::string base = plat::Trim(FromQString(edtBaseMeta->text()));
    l.base = edtBaseMeta->isEnabled() && !base.empty() ? Numero(base) : 100;
    linhas_.push_back(l);
    Pinta();
    // Set before EdicaoMuda, so that EdicaoAberta already answers "Inclusão" when the change is
    // announced.
    incluida_ = true;
    EdicaoMuda();
}

void TFrmCadMetaVend::EntraCelula(int linha, int coluna, const std::string& texto) {
    if (linha < 0 || linha >= static_cast<int>(linhas_.size())) return;
    TLinha& l = linhas_[static_cast<size_t>(linha)];
    if (coluna == 1) {
        // A month typed in part comes out shorter, as 3/2024 with six characters; the stored month
        // is then cleared.
        if (texto.size() != 7 || texto.find_first_of(" _") != std::string::npos) {
            plat::ShowMessage(plat::MsgKind::Information, "Campo incompleto! Informe o mês e o ano no formato MM/AAAA.");
            l.mesAno.clear();
        } else if (plat::StrToIntDef(texto.substr(0, 2), 0) > 12) {
            // Here l.mesAno keeps its former value: typing 13/2024 over 05/2024 brings 05/2024
            // back with the repaint.
            plat::ShowMessage(plat::MsgKind::Warning, "O mês informado não é válido!");
        } else {
            l.mesAno = texto;
        }
    } else if (coluna == 2 || coluna == 3) {
        // Meta goes up to 1000000 and Base up to 100, limits included. A Base of 150 shows the
        // message and is stored as 0.
        const double maximo = coluna == 2 ? 1000000 : 100;
        double v = Numero(texto);
        if (v > maximo) {
            plat::ShowMessage(plat::MsgKind::Information, "Valor superior ao permitido!");
            v = 0;
        }
        // The grid table itself refuses values below zero.
        if (v < 0) v = 0;
        (coluna == 2 ? l.meta : l.base) = v;
    }
    // Repaints after a refusal too, so the cell shows what linhas_ holds and not what was typed.
    Pinta();
}

void TFrmCadMetaVend::Marca(int linha) {
    if (linha < 0 || linha >= static_cast<int>(linhas_.size())) return;
    std::string& m = linhas_[static_cast<size_t>(linha)].marcador;
    // Both "" and "N" mean not marked, so the first toggle of either gives "S".
    m = m == "S" ? "N" : "S";
    Pinta();
    const bool marcada = FExisteMarcada();
    BtExc->setEnabled(marcada);
    BtOk->setEnabled(!marcada);
}

bool TFrmCadMetaVend::FExisteMarcada() {
    for (const TLinha& l : linhas_)
        if (l.marcador == "S") return true;
    return false;
}

// Stops at the first incomplete row, marked or not. An empty grid passes, and Ok then stores no
// month at all.
bool TFrmCadMetaVend::FValidaMetas() {
    for (const TLinha& l : linhas_)
        if (plat::Trim(l.mesAno).empty() || l.meta == 0 || l.base == 0) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "O campo Mes/Ano é obrigatório e os campos Meta e Base\r\ndevem ser maior que 0!");
            return false;
        }
    return true;
}

// Deletes the salesperson's stored goals and inserts every row of linhas_. It opens no transaction
// itself: BtOkClick wraps it, so that a failed insert also brings back the deleted months.
void TFrmCadMetaVend::FGravaMetas() {
    const std::string codigo = FromQString(edtCodVendedor->text());
    TClassCadMetaVend todas;
    todas.setCodVendedor(codigo);
    TClassCadMetaVendDao(con_).executar(todas, "D");
    for (const TLinha& l : linhas_) {
        TClassCadMetaVend m;
        m.setCodVendedor(codigo);
        m.setMesAno(l.mesAno);
        m.setMeta(l.meta);
        m.setBase(l.base);
        TClassCadMetaVendDao(con_).executar(m, "I");
    }
}

void TFrmCadMetaVend::FExcluiMarcadas() {
    TClassCadMetaVendDao dao(con_);
    const std::string codigo = FromQString(edtCodVendedor->text());
    for (size_t i = 0; i < linhas_.size();) {
        if (linhas_[i].marcador != "S") {
            ++i;
            continue;
        }
        // A row added but never stored with Ok has nothing to delete in the database and just
        // leaves the grid.
        if (dao.existeMeta(codigo, linhas_[i].mesAno)) {
            TClassCadMetaVend m;
            m.setCodVendedor(codigo);
            m.setMesAno(linhas_[i].mesAno);
            m.setMeta(linhas_[i].meta);
            dao.excluir(m);
        }
        linhas_.erase(linhas_.begin() + static_cast<std::ptrdiff_t>(i));
        // Erasing shifts the later rows down, so the scan starts again; the rows before were
        // unmarked and are passed over.
        i = 0;
    }
}

void TFrmCadMetaVend::PLimpaGrade() {
    linhas_.clear();
    Pinta();
}

// Clearing has to come first because PCarregaMetas appends.
void TFrmCadMetaVend::PRecarrega() {
    PLimpaGrade();
    PCarregaMetas();
    BtExc->setEnabled(false);
    // The grid is the stored one again.
    incluida_ = false;
    EdicaoRecomeca();
}

void TFrmCadMetaVend::BtExcClick() {
    if (!plat::ConfirmDefaultNo("Deseja realmente excluir esses registros ?")) return;
    try {
        con_.StartTransaction(1);
        FExcluiMarcadas();
        con_.Commit(1);
        plat::ShowMessage(plat::MsgKind::Information, "Alterações salvas com sucesso!");
    } catch (const std::exception& e) {
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro ao excluir os dados!") + e.what() + "\r\nEntre em contato com o suporte.");
    }
    Pinta();
    BtOk->setEnabled(true);
    BtExc->setEnabled(false);
}

// Checks before the transaction opens, so an incomplete grid touches nothing in the database. The
// reload then shows what is stored.
void TFrmCadMetaVend::BtOkClick() {
    if (!FValidaMetas()) return;
    try {
        con_.StartTransaction(1);
        FGravaMetas();
        con_.Commit(1);
        plat::ShowMessage(plat::MsgKind::Information, "Dados gravados com sucesso!");
    } catch (const std::exception& e) {
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro ao gravar os dados!") + e.what() + "\r\nEntre em contato com o suporte.");
    }
    PRecarrega();
}

bool TFrmCadMetaVend::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            BtSair->click();
            return true;
        }
        if (k->key() == Qt::Key_F2) {
            BtIncClick();
            return true;
        }
        if (obj == dbgMetaVendedor) {
            const int r = dbgMetaVendedor->currentRow();
            if (k->key() == Qt::Key_Space) {
                Marca(r);
                return true;
            }
            // currentRow is -1 without a current row, which must not index linhas_; Marca makes
            // that check itself. BtExcClick takes every marked row, so earlier marks go along with
            // this one.
            if (k->key() == Qt::Key_Delete && r >= 0) {
                linhas_[static_cast<size_t>(r)].marcador = "S";
                Pinta();
                BtExcClick();
                return true;
            }
        }
    }
    return QWidget::eventFilter(obj, event);
}

QWidget* AbreFrmCadMetaVend() { return AbreJanelaUnica(FrmCadMetaVend, "FrmCadMetaVend"); }

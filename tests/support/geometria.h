#pragma once
// What a clerk cannot see or reach on a window laid out on the display: a control outside the
// visible area and out of reach of any scroll bar, a control cut by the box that holds it or
// squeezed by it into a strip, two
// controls over one another, a button without text or icon, a text wider than its control (a
// label, a button, a box's title, a masked field's mask, the text of a field only read, a grid's
// column title) and a grid column wider than its grid; and, asked for a grid, the cells whose text
// its column cuts. The window is a window of its own or a child window of the main one.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace mvtest {

// What a window loses of the clerk's display's height under a window manager: the desktop's panel
// (44 px, the tallest of the usual desktops' bars, which run from 28 px up) and the title bar of
// the window's frame (30 px; a maximised window keeps it). The offscreen platform draws neither:
// its frame is 2 px a side.
constexpr int kPainelDaArea = 44;
constexpr int kBarraDeTitulo = 30;
constexpr int kMolduraOffscreen = 2;

// Before the test's QApplication: the offscreen display stands for a clerk's display of the given
// size (Qt's own is 800 x 800) as a window gets it under a window manager, so windows that size
// themselves by the display open as on the clerk's one. It is as wide, and as high as the room a
// maximised window gets there, the panel and the title bar taken off (the offscreen platform's own
// thin frame given back): the maximised main window's inner area of 1366 x 768 is 1362 x 694, a
// window of its own has as much. Another platform chosen by the environment is left alone. Answers
// the settings file the application reads when it is made (the caller removes it then), or nothing.
inline std::string TelaOffscreen(int largura, int altura) {
    altura -= kPainelDaArea + kBarraDeTitulo - 2 * kMolduraOffscreen;
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    if (!plataforma.isEmpty() && plataforma != "offscreen") return {};
    char caminho[] = "/tmp/mvtelaXXXXXX";
    const int fd = ::mkstemp(caminho);
    if (fd < 0) return {};
    const std::string json = "{\"screens\": [{\"name\": \"Tela\", \"x\": 0, \"y\": 0, \"width\": " +
                             std::to_string(largura) + ", \"height\": " + std::to_string(altura) +
                             ", \"logicalDpi\": 96, \"logicalBpp\": 32, \"dpr\": 1}]}";
    const bool escrito = ::write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
    ::close(fd);
    if (!escrito) {
        ::unlink(caminho);
        return {};
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + caminho);
    return caminho;
}

class VerificaGeometria {
public:
    // Checks the page on view of every tab; `nome` opens every fault.
    static std::vector<std::string> Falhas(QWidget& janela, const std::string& nome) {
        VerificaGeometria v(janela, nome);
        return v.falhas_;
    }

    // The window as it is, without scrolling: every field, button and grid on view lies whole
    // inside the window's visible area and inside every box and scrolled area that holds it.
    static std::vector<std::string> ForaDaVista(QWidget& janela, const std::string& nome) {
        std::vector<std::string> fora;
        QRect visivel = janela.rect();
        QWidget* corpo = &janela;
        if (auto* s = qobject_cast<QMdiSubWindow*>(&janela)) {
            if (s->widget()) corpo = s->widget();
            if (QMdiArea* mdi = s->mdiArea()) {
                const QRect area(mdi->viewport()->mapTo(s->parentWidget(), QPoint(0, 0)), mdi->viewport()->size());
                visivel = visivel.intersected(area.translated(-s->pos()));
            }
        }
        // The status line too: the mode and the hints a clerk reads there.
        auto controle = [](const QWidget* w) {
            return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
                   qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
                   qobject_cast<const QStatusBar*>(w) ||
                   (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
        };
        for (QWidget* w : corpo->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->rect().isEmpty() || !controle(w) || Interno(w)) continue;
            // The parts of a control (a combo's editor, a spin box's field, a tab bar's arrows)
            // go with it.
            bool parte = false;
            for (const QWidget* p = w->parentWidget(); p && p != corpo && !parte; p = p->parentWidget())
                parte = !Recipiente(p);
            if (parte) continue;
            QRect r(w->mapTo(&janela, QPoint(0, 0)), w->size());
            QRect vista = visivel;
            for (const QWidget* p = w->parentWidget(); p && p != &janela; p = p->parentWidget())
                vista = vista.intersected(QRect(p->mapTo(&janela, QPoint(0, 0)), p->size()));
            if (!vista.contains(r))
                fora.push_back(nome + ": " + NomeDe(w) + " fora de vista ao abrir: " + Ret(r) + " em " + Ret(vista));
        }
        return fora;
    }

    // The cells of a grid whose text is wider than its column (codes, dates, short names a clerk
    // must read whole); `colunas` empty: every column on view. A grid whose header is hidden keeps
    // its titles in its first row, measured as cells.
    static std::vector<std::string> CelulasCortadas(QTableView& g, const std::string& nome, std::vector<int> colunas = {}) {
        std::vector<std::string> falhas;
        QAbstractItemModel* m = g.model();
        if (!m) return falhas;
        if (colunas.empty())
            for (int c = 0; c < m->columnCount(); ++c) colunas.push_back(c);
        for (int c : colunas) {
            if (g.isColumnHidden(c)) continue;
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString t = m->index(r, c).data().toString().trimmed();
                if (t.isEmpty()) continue;
                // The text, the cell's margins on both sides (3 px each in the styles in use).
                const int precisa = g.fontMetrics().horizontalAdvance(t) + 6;
                if (g.columnWidth(c) < precisa)
                    falhas.push_back(nome + ": " + NomeDe(&g) + " celula " + std::to_string(r) + "," + std::to_string(c) +
                                     " cortada \"" + t.toStdString() + "\": " + std::to_string(g.columnWidth(c)) + " < " +
                                     std::to_string(precisa));
            }
        }
        return falhas;
    }

    // A window that lays a control over others on purpose (a list shown over the fields): no text
    // drawn over another control. A label without a background of its own that meets a control or
    // another text, where nothing opaque stacked above the label covers the place they share.
    static std::vector<std::string> TextosSobrepostos(QWidget& janela, const std::string& nome) {
        std::vector<std::string> falhas;
        QWidget* corpo = &janela;
        if (auto* s = qobject_cast<QMdiSubWindow*>(&janela); s && s->widget()) corpo = s->widget();
        auto opaco = [](const QWidget* w) {
            return w->autoFillBackground() ||
                   (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
        };
        auto comTexto = [](const QLabel* l) { return l && !l->text().trimmed().isEmpty() && !l->autoFillBackground(); };
        std::function<void(QWidget*)> percorre = [&](QWidget* p) {
            const std::vector<QWidget*> filhos = Filhos(p);  // from the bottom of the stack up
            for (size_t i = 0; i < filhos.size(); ++i) {
                if (Recipiente(filhos[i])) percorre(filhos[i]);
                auto* l = qobject_cast<QLabel*>(filhos[i]);
                if (!comTexto(l)) continue;
                for (size_t j = 0; j < filhos.size(); ++j) {
                    auto* outro = qobject_cast<QLabel*>(filhos[j]);
                    if (j == i || (outro && (!comTexto(outro) || j < i))) continue;
                    const QRect c = l->geometry().intersected(filhos[j]->geometry());
                    if (c.width() <= 2 || c.height() <= 2) continue;
                    // Hidden under anything opaque stacked above the label (the other control included).
                    bool coberto = false;
                    for (size_t k = i + 1; k < filhos.size() && !coberto; ++k)
                        coberto = opaco(filhos[k]) && filhos[k]->geometry().contains(c);
                    if (!coberto)
                        falhas.push_back(nome + ": " + NomeDe(l) + " escrito sobre " + NomeDe(filhos[j]) + " em " + Ret(c));
                }
            }
        };
        percorre(corpo);
        return falhas;
    }

    // A grid whose last columns its edge cuts ("PRODBLOQUEAD") while its window could still be
    // wider on the display.
    static std::vector<std::string> GradesCortadasNaBorda(QWidget& janela, const std::string& nome) {
        std::vector<std::string> falhas;
        const QScreen* tela = janela.screen();
        if (!tela || janela.frameGeometry().width() >= tela->availableGeometry().width()) return falhas;
        for (QTableView* g : janela.findChildren<QTableView*>()) {
            QHeaderView* h = g->horizontalHeader();
            if (!g->isVisible() || !g->model() || !h || h->isHidden() || h->length() <= g->viewport()->width()) continue;
            const int ultima = h->logicalIndex(h->count() - 1);
            falhas.push_back(nome + ": " + NomeDe(g) + " cortada na borda em \"" +
                             g->model()->headerData(ultima, Qt::Horizontal).toString().toStdString() + "\": " +
                             std::to_string(h->length()) + " > " + std::to_string(g->viewport()->width()));
        }
        return falhas;
    }

    // A field that shows its text scrolled, its start out of view ("00 | GRADE PADRÃO" left of
    // "000001 - LENTE ..."), while the clerk is not typing in it; an editable list's field too.
    static bool InicioEscondido(const QLineEdit* e) {
        const QString t = e->displayText();
        if (e->hasFocus() || t.isEmpty() || e->cursorPosition() == 0) return false;
        const int antes = e->fontMetrics().horizontalAdvance(t.left(e->cursorPosition()));
        return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() < antes;
    }

    static std::string NomeDe(const QWidget* w) {
        const std::string n = w->objectName().toStdString();
        return n.empty() ? std::string(w->metaObject()->className()) : n;
    }

private:
    QWidget& janela_;
    QWidget* corpo_;  // the window's content (the widget of a child window)
    std::string nome_;
    QRect visivel_;   // in the window's coordinates
    std::vector<std::string> falhas_;
    std::set<const QWidget*> cortados_;

    VerificaGeometria(QWidget& janela, const std::string& nome) : janela_(janela), corpo_(&janela), nome_(nome) {
        visivel_ = janela.rect();
        if (auto* s = qobject_cast<QMdiSubWindow*>(&janela)) {
            if (s->widget()) corpo_ = s->widget();
            if (QMdiArea* mdi = s->mdiArea()) {
                const QRect area(mdi->viewport()->mapTo(s->parentWidget(), QPoint(0, 0)), mdi->viewport()->size());
                visivel_ = visivel_.intersected(area.translated(-s->pos()));
            }
        }
        Percorre(corpo_);
    }

    static std::string Ret(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }
    void Falha(const QWidget* w, const std::string& o_que) { falhas_.push_back(nome_ + ": " + NomeDe(w) + " " + o_que); }

    // A widget whose children are other controls (boxes, panels, pages, frames of a form); the
    // children of any other control are its own parts.
    static bool Recipiente(const QWidget* w) {
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
            qobject_cast<const QLabel*>(w) || qobject_cast<const QTabBar*>(w) || qobject_cast<const QToolBar*>(w) ||
            qobject_cast<const QProgressBar*>(w) || qobject_cast<const QStatusBar*>(w) ||
            qobject_cast<const QScrollBar*>(w))
            return false;
        if (qobject_cast<const QAbstractScrollArea*>(w)) return qobject_cast<const QScrollArea*>(w) != nullptr;
        return true;
    }
    static bool Interno(const QWidget* w) {
        return qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QSplitterHandle*>(w) ||
               w->objectName().startsWith("qt_scrollarea_");
    }

    // The children of a container that are shown (for a scrolled area: its content).
    static std::vector<QWidget*> Filhos(QWidget* p) {
        std::vector<QWidget*> f;
        if (auto* sa = qobject_cast<QScrollArea*>(p)) {
            if (sa->widget() && sa->widget()->isVisible()) f.push_back(sa->widget());
            return f;
        }
        for (QObject* o : p->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !w->isWindow() && !Interno(w)) f.push_back(w);
        return f;
    }

    void Percorre(QWidget* p) {
        const std::vector<QWidget*> filhos = Filhos(p);
        for (size_t i = 0; i < filhos.size(); ++i) {
            QWidget* w = filhos[i];
            Alcance(w);
            Espremido(w);
            Textos(w);
            for (size_t j = i + 1; j < filhos.size(); ++j) {
                const QRect a = filhos[i]->geometry(), b = filhos[j]->geometry();
                const QRect c = a.intersected(b);
                // Frames drawn edge to edge may share a line of pixels; a backdrop covers its whole
                // window under the controls.
                const bool fundo = a == p->rect() || b == p->rect();
                if (c.width() > 2 && c.height() > 2 && !fundo && !qobject_cast<QScrollArea*>(p) &&
                    !MarcaTodosNaGrade(filhos[i], filhos[j]))
                    Falha(filhos[i], "sobre " + NomeDe(filhos[j]) + " em " + Ret(c));
            }
            if (Recipiente(w)) Percorre(w);
        }
    }

    // The control on view, or in reach of the scroll bars of an area that holds it.
    void Alcance(QWidget* w) {
        if (w->rect().isEmpty()) return;
        QRect r = w->rect();
        const QWidget* c = w;
        for (const QWidget* p = w->parentWidget(); c != corpo_ && p; c = p, p = p->parentWidget()) {
            if (cortados_.count(p)) return;  // its box was already named
            r.translate(c->pos());
            if (const auto* sa = qobject_cast<const QScrollArea*>(p ? p->parentWidget() : nullptr);
                sa && sa->viewport() == p && sa->widget() == c) {
                // The area reaches its whole content unless a needed scroll bar is switched off.
                const QSize vp = sa->viewport()->size(), ct = c->size();
                if ((ct.width() > vp.width() && sa->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) ||
                    (ct.height() > vp.height() && sa->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)) {
                    Falha(c, "maior que a area rolada sem barra");
                    cortados_.insert(c);
                    return;
                }
                r = p->rect();
                continue;
            }
            if (!p->rect().contains(r)) {
                Falha(w, "cortado por " + NomeDe(p) + ": " + Ret(r) + " em " + Ret(p->rect()));
                cortados_.insert(w);
                return;
            }
        }
        if (corpo_ != &janela_) r.translate(corpo_->mapTo(&janela_, QPoint(0, 0)));
        if (!visivel_.contains(r)) {
            Falha(w, "fora da area visivel: " + Ret(r) + " em " + Ret(visivel_));
            cortados_.insert(w);
        }
    }

    // A control its box squeezes into a strip (a group shown where nothing laid it out, its buttons
    // and check box a few pixels high): lower or narrower than a line of its text. The forms laid
    // out by coordinates keep their controls a little under Qt's own least sizes, which is no fault.
    void Espremido(QWidget* w) {
        if (cortados_.count(w) || w->rect().isEmpty() || Recipiente(w) || qobject_cast<QLabel*>(w) ||
            qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QScrollBar*>(w) || qobject_cast<QTabBar*>(w))
            return;
        const int linha = w->fontMetrics().height();
        if (w->width() >= linha && w->height() >= linha) return;
        Falha(w, "espremido: " + std::to_string(w->width()) + "x" + std::to_string(w->height()) + " < " +
                     std::to_string(linha) + " de altura do texto");
        cortados_.insert(w);
    }

    // A check box without text laid above a grid's title row, inside it: the mark-all of its marker
    // column, where the clerk finds it.
    static bool MarcaTodosNaGrade(QWidget* a, QWidget* b) {
        auto marca = [](QWidget* caixa, QWidget* grade) {
            auto* c = qobject_cast<QCheckBox*>(caixa);
            auto* g = qobject_cast<QTableView*>(grade);
            if (!c || !g || !c->text().isEmpty() || !g->horizontalHeader()->isVisible()) return false;
            const QRect titulos(g->geometry().topLeft(), QSize(g->width(), g->horizontalHeader()->height() + g->frameWidth()));
            return titulos.contains(c->geometry());
        };
        return marca(a, b) || marca(b, a);
    }

    static QString SemAtalho(QString t) {
        t.replace("&&", "\x01");
        t.remove('&');
        t.replace("\x01", "&");
        return t;
    }

    void Textos(QWidget* w) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QString t = SemAtalho(b->text()).trimmed();
            const bool botao = qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w);
            if (botao && t.isEmpty() && b->icon().isNull()) Falha(w, "sem texto nem imagem");
            if (t.isEmpty()) return;
            int precisa = b->fontMetrics().horizontalAdvance(t) + 4;
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) precisa = b->sizeHint().width() - 2;
            else if (!b->icon().isNull()) precisa += b->iconSize().width();
            if (b->width() < precisa)
                Falha(w, "texto cortado \"" + t.toStdString() + "\": " + std::to_string(b->width()) + " < " +
                             std::to_string(precisa));
            return;
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) return;
            QString t = l->text();
            if (Qt::mightBeRichText(t) && l->textFormat() != Qt::PlainText) {
                QTextDocument d;
                d.setHtml(t);
                t = d.toPlainText();
            } else if (l->textFormat() != Qt::PlainText) {
                t = SemAtalho(t);
            }
            int largura = 0;
            for (const QString& linha : t.split('\n')) largura = std::max(largura, l->fontMetrics().horizontalAdvance(linha));
            const int precisa = largura + 2 * l->frameWidth() + 2 * std::max(0, l->margin()) - 1;
            if (l->contentsRect().width() + 2 * l->frameWidth() < precisa)
                Falha(w, "texto cortado \"" + t.toStdString() + "\": " + std::to_string(l->width()) + " < " +
                             std::to_string(precisa));
            return;
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            const QString t = SemAtalho(g->title()).trimmed();
            const int precisa = g->fontMetrics().horizontalAdvance(t) + 12;
            if (!t.isEmpty() && g->width() < precisa)
                Falha(w, "titulo cortado \"" + t.toStdString() + "\": " + std::to_string(g->width()) + " < " +
                             std::to_string(precisa));
            return;
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable() && c->lineEdit() && InicioEscondido(c->lineEdit()))
                Falha(w, "texto cortado a esquerda \"" + c->currentText().toStdString() + "\"");
            return;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (InicioEscondido(e)) Falha(w, "texto cortado a esquerda \"" + e->text().toStdString() + "\"");
            // A text the clerk only reads (a description beside its code) shows whole: a field
            // scrolled to its end shows "DACAO DE TITULOS".
            if ((e->isReadOnly() || !e->isEnabled()) && e->inputMask().isEmpty() && !e->text().trimmed().isEmpty()) {
                const int precisa = e->fontMetrics().horizontalAdvance(e->displayText().trimmed()) + 8;
                if (e->width() < precisa)
                    Falha(w, "texto cortado \"" + e->text().trimmed().toStdString() + "\": " + std::to_string(e->width()) +
                                 " < " + std::to_string(precisa));
            }
            if (e->inputMask().isEmpty()) {
                // A name or an address: twenty capitals on view ("CLIENTE DEMONSTRACAO"); a mask
                // written out as the placeholder says nothing to a clerk ("aannnnnnnn").
                const QString dica = e->placeholderText();
                if (dica.size() >= 4 && QRegularExpression("^[aAnN9#0!LlCc]+$").match(dica).hasMatch())
                    Falha(w, "mascara crua como texto: " + dica.toStdString());
                const QString nome = e->objectName();
                const bool nomeOuEndereco = nome == "Nome" || nome == "NomeFantasia" || nome == "RazaoSocial" ||
                                            nome.startsWith("Endereco");
                const int n = std::min(e->maxLength(), 20);
                const int precisa = e->fontMetrics().horizontalAdvance(QString(n, 'N')) + 8;
                if (n >= 20 && nomeOuEndereco && e->width() < precisa)
                    Falha(w, "campo estreito para " + std::to_string(n) + " letras: " + std::to_string(e->width()) +
                                 " < " + std::to_string(precisa));
                return;
            }
            // The mask's whole width in digits, as a filled field shows it.
            const int precisa = e->fontMetrics().horizontalAdvance(QString(e->displayText().size(), '0')) + 8;
            if (e->width() < precisa)
                Falha(w, "mascara cortada: " + std::to_string(e->width()) + " < " + std::to_string(precisa));
            return;
        }
        if (auto* g = qobject_cast<QTableView*>(w)) {
            QHeaderView* h = g->horizontalHeader();
            if (!h || !h->isVisible() || !g->model()) return;
            for (int i = 0; i < h->count(); ++i) {
                if (h->isSectionHidden(i)) continue;
                const int tam = h->sectionSize(i);
                if (tam > g->viewport()->width() && g->viewport()->width() > 0) {
                    Falha(w, "coluna " + std::to_string(i) + " mais larga que a grade: " + std::to_string(tam));
                    continue;
                }
                const QString t = g->model()->headerData(i, Qt::Horizontal).toString().trimmed();
                if (t.isEmpty() || t.contains('\n')) continue;
                // A chosen row marks every section of a whole-row grid, and the header draws those in bold.
                QFont fonte = h->font();
                if (h->highlightSections() && g->selectionBehavior() == QAbstractItemView::SelectRows &&
                    g->selectionMode() != QAbstractItemView::NoSelection)
                    fonte.setBold(true);
                const int precisa = QFontMetrics(fonte).horizontalAdvance(t) + 6;
                if (tam > 0 && tam < precisa)
                    Falha(w, "titulo de coluna cortado \"" + t.toStdString() + "\": " + std::to_string(tam) + " < " +
                                 std::to_string(precisa));
            }
        }
    }
};

} // namespace mvtest

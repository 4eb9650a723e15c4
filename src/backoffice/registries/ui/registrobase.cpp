#include "backoffice/registries/ui/registrobase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "platform/qt/paginas.h"
#include "platform/qt/teclapresa.h"
#include "platform/qt/teclas.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/telaimp.h"
#include "backoffice/customers/rotinascadastro.h"
#include "core/bancotela.h"
#include "platform/data/dataset.h"
#include "platform/data/rowset.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "backoffice/registries/registros.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

QPushButton* BotaoRegistro(const char* nome, const char* texto, QWidget* pai) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

std::function<void()>& TFRegistro::Beep() {
    static std::function<void()> f = [] { QApplication::beep(); };
    return f;
}

std::function<std::string()>& TFRegistro::PerguntaImpressao() {
    static std::function<std::string()> f = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    return f;
}

std::function<bool(const std::string&)>& TFRegistro::AbreUrl() {
    static std::function<bool(const std::string&)> f = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(ToQString(url)));
    };
    return f;
}

TFRegistro::TFRegistro(const char* nome, const char* titulo, QWidget* parent) : QWidget(parent) {
    setObjectName(nome);
    setWindowTitle(ToQString(titulo));
    setAttribute(Qt::WA_DeleteOnClose);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) plat::qt::VigiaTeclasPresas(*app);
    auto* raiz = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout();
    BtInc = BotaoRegistro("BtInc", "&Inclusão", this);
    BtCons = BotaoRegistro("BtCons", "&Consulta", this);
    BtAlt = BotaoRegistro("BtAlt", "&Alteração", this);
    BtExc = BotaoRegistro("BtExc", "&Exclusão", this);
    BtPesq = BotaoRegistro("BtPesq", "&Pesquisa", this);
    BtLista = BotaoRegistro("BtLista", "&Lista", this);
    BtSair = BotaoRegistro("BtSair", "&Sair", this);
    BtVoltar = BotaoRegistro("BtVoltar", "&Voltar", this);
    for (QPushButton* b : {BtInc, BtCons, BtAlt, BtExc, BtPesq, BtLista, BtSair, BtVoltar}) linha->addWidget(b);
    raiz->addLayout(linha);
    corpo_ = new QVBoxLayout();
    raiz->addLayout(corpo_, 1);
    auto* acoes = new QHBoxLayout();
    BtOk = BotaoRegistro("BtOk", "&Ok", this);
    BtCancelar = BotaoRegistro("BtCancelar", "&Cancelar", this);
    BtAnterior = BotaoRegistro("BtAnterior", "A&nterior", this);
    BtProximo = BotaoRegistro("BtProximo", "&Próximo", this);
    btnVideoTrei = BotaoRegistro("btnVideoTrei", "?", this);
    btnVideoTrei->setToolTip(ToQString("Conheça o funcionamento desta rotina"));
    for (QPushButton* b : {BtOk, BtCancelar, BtAnterior, BtProximo, btnVideoTrei}) acoes->addWidget(b);
    raiz->addLayout(acoes);
    BarraStatus = new QStatusBar(this);
    BarraStatus->setObjectName("BarraStatus");
    BarraStatus->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* p = new QLabel(this);
        p->setObjectName(ToQString("Painel" + std::to_string(i)));
        BarraStatus->addWidget(p, i == 0 ? 0 : 1);
    }
    raiz->addWidget(BarraStatus);
    BtVoltar->hide();
    connect(BtSair, &QPushButton::clicked, this, [this] { FechaJanela(); });
    // A new operation starts with nothing changed (connected before the screen's own handlers).
    for (QPushButton* b : {BtInc, BtAlt}) connect(b, &QPushButton::clicked, this, [this] { EdicaoRecomeca(); });
}

TFRegistro::~TFRegistro() = default;

std::string TFRegistro::Painel(int indice) const {
    auto* p = findChild<QLabel*>(ToQString("Painel" + std::to_string(indice)));
    return p ? FromQString(p->text()) : std::string();
}

void TFRegistro::SetPainel(int indice, const std::string& texto) {
    if (auto* p = findChild<QLabel*>(ToQString("Painel" + std::to_string(indice)))) p->setText(ToQString(texto));
}

void TFRegistro::Posiciona() {
    TMenuPrin* m = TMenuPrin::Instancia();
    if (!m) return;
    const QSize cliente = m->MDI->size();
    const auto p = registros::PosicaoFilha(cliente.width(), cliente.height() + m->ToolBar1->height(),
                                           m->ToolBar1->width(), m->ToolBar1->height(), m->Panel1->height(),
                                           width(), height());
    QWidget* alvo = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    alvo->move(std::max(0, p.left), std::max(0, p.top));
}

std::vector<QPushButton*> TFRegistro::Operacoes() const { return {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista}; }

void TFRegistro::HabilitaOperacoes(bool habilitadas) {
    for (QPushButton* b : Operacoes()) b->setEnabled(habilitadas);
}

void TFRegistro::MostraOperacoes(bool visiveis) {
    for (QPushButton* b : {BtInc, BtCons, BtAlt, BtExc, BtPesq, BtLista, BtSair}) b->setVisible(visiveis);
}

void TFRegistro::BotoesPorNivel(const std::string& nivel) {
    if (nivel == "3") {
        HabilitaOperacoes(true);
        SetPainel(0, "");
        BtInc->setFocus();
    } else if (nivel == "2") {
        HabilitaOperacoes(true);
        BtExc->setEnabled(false);
        BtInc->setFocus();
    } else if (nivel == "1") {
        HabilitaOperacoes(false);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtCons->setFocus();
    } else {
        return;
    }
    BtCancelar->setEnabled(false);
}

bool TFRegistro::ConfiguraRelatorio(TPrintFast& impressora, const std::string& nomeForm) {
    if (TMenuPrin* m = TMenuPrin::Instancia())
        return ConfiguraImpressora(impressora, nomeForm, m->RelatorP(), m->RlPadrao(), "", 0);
    plat::db::TSimpleDataSet relatorP(cnMirvano().Conexao()), rlPadrao(cnMirvano().Conexao());
    return ConfiguraImpressora(impressora, nomeForm, relatorP, rlPadrao, "", 0);
}

void TFRegistro::AbreVideo(const std::string& chave) {
    try {
        const std::string url = RetornaUrlVideo(cnMirvano().Conexao(), chave);
        const std::string minusculo = plat::LowerCase(plat::Trim(url));
        // Only a web address is opened, and through the toolkit, never a shell.
        if (minusculo.rfind("http://", 0) != 0 && minusculo.rfind("https://", 0) != 0)
            throw std::runtime_error("Endereço inválido: " + url);
        if (!AbreUrl()(plat::Trim(url))) throw std::runtime_error(url);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Ocorreu um erro ao tentar abrir a URL do vídeo\r") + e.what());
    }
}

void TFRegistro::ImprimeListagem(const CabecalhoListagem& cabecalho, const std::function<void(TPrintFast&)>& gera) {
    const std::string escolha = PerguntaImpressao()();
    if (escolha != "C" && !escolha.empty()) {
        TPrintFast impressora;
        impressora.SetPreview(escolha == "V");
        impressora.SetPageHeader(true);
        impressora.HeaderData.FirstPage = cabecalho.primeiraPagina;
        impressora.HeaderData.Title1 = cabecalho.titulo;
        impressora.HeaderData.Left2 = NomeEmpresaRelatorio;
        impressora.HeaderData.Left3 = NomeSistemaRelatorio;
        impressora.HeaderData.ColHeader1 = cabecalho.colunas;
        if (!cabecalho.colunas2.empty()) impressora.HeaderData.ColHeader2 = cabecalho.colunas2;
        impressora.PageWidth = cabecalho.largura;
        if (ConfiguraRelatorio(impressora, cabecalho.nomeForm)) gera(impressora);
    }
    show();
}

void TFRegistro::ImprimeLinhas(TPrintFast& impressora, plat::RowSet& linhas, const std::function<void()>& linha) {
    const int atual = linhas.RecNo();
    for (linhas.First(); !linhas.Eof(); linhas.Next()) linha();
    if (atual > 0) linhas.SetRecNo(atual);
    impressora.novaPagina();
    impressora.finaliza();
}

void TFRegistro::Navega(plat::RowSet& linhas, bool proximo) {
    if (proximo ? linhas.RecNo() >= linhas.RecordCount() : linhas.RecNo() <= 1) {
        if (proximo) linhas.First();
        else linhas.Last();
        Beep()();
    } else if (proximo) {
        linhas.Next();
    } else {
        linhas.Prior();
    }
}

bool TFRegistro::Segue(QWidget* campo, bool valido) {
    if (valido && campo->hasFocus()) focusNextChild();
    return true;
}

void TFRegistro::FechaJanela() {
    if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget())) FechaPelaTela(*s);
    else FechaPelaTela(*this);
}

bool TFRegistro::TeclaEnter(QObject* obj) {
    if (saidaPorTab_) return false;
    if (auto* b = qobject_cast<QPushButton*>(obj)) {
        b->click();
        return true;
    }
    focusNextChild();
    return true;
}

bool TFRegistro::SobeLivre(QObject*) { return false; }
bool TFRegistro::TeclaGrade(QObject*, QKeyEvent*) { return false; }
bool TFRegistro::TeclaPropria(QObject*, QKeyEvent*) { return false; }

std::vector<QPointer<QWidget>> TFRegistro::CadeiaDeFoco() const {
    // A compound control (a spin box, an editable combo) counts once, with its inner editor; the
    // pages of a tab control hold controls of their own.
    std::vector<QPointer<QWidget>> ordem;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !isAncestorOf(w)) continue;
        bool interno = false;
        for (QWidget* p = w->parentWidget(); p && p != this && !interno; p = p->parentWidget())
            interno = (p->focusPolicy() & Qt::TabFocus) != 0 && !qobject_cast<QTabWidget*>(p);
        if (!interno) ordem.emplace_back(w);
    }
    return ordem;
}

void TFRegistro::AplicaOrdem(const std::vector<QPointer<QWidget>>& ordem) {
    QWidget* anterior = nullptr;
    for (const QPointer<QWidget>& w : ordem) {
        if (!w) continue;
        if (anterior) QWidget::setTabOrder(anterior, w);
        anterior = w;
    }
}

void TFRegistro::OrdenaFoco() {
    // The screen's own controls keep the order they were made in, between the operation row and
    // the pattern's other buttons: Enter (and Tab) through a record ends on Ok, never on Sair. A
    // button of the screen's own after its last field (a row of its own under the fields) comes
    // after them; the search's controls, hidden until it opens, are not fields.
    const std::vector<QWidget*> antes{BtInc, BtCons, BtAlt, BtExc, BtPesq, BtLista};
    const std::vector<QWidget*> depois{BtOk, BtCancelar, BtAnterior, BtProximo, BtSair, BtVoltar, btnVideoTrei};
    std::vector<QPointer<QWidget>> proprios;
    for (const QPointer<QWidget>& w : CadeiaDeFoco())
        if (std::find(antes.begin(), antes.end(), w.data()) == antes.end() &&
            std::find(depois.begin(), depois.end(), w.data()) == depois.end())
            proprios.push_back(w);
    auto ultimoCampo = std::find_if(proprios.rbegin(), proprios.rend(), [this](const QPointer<QWidget>& w) {
        return !qobject_cast<QPushButton*>(w.data()) && w->isVisibleTo(this);
    });
    const auto fimCampos = ultimoCampo.base();
    std::vector<QPointer<QWidget>> ordem(antes.begin(), antes.end());
    ordem.insert(ordem.end(), proprios.begin(), fimCampos);
    ordem.insert(ordem.end(), depois.begin(), depois.end());
    ordem.insert(ordem.end(), fimCampos, proprios.end());
    AplicaOrdem(ordem);
}

void TFRegistro::RolaCorpo() {
    auto* raiz = qobject_cast<QBoxLayout*>(layout());
    const int indice = raiz ? raiz->indexOf(corpo_) : -1;
    if (indice < 0) return;
    const QSize cheio = sizeHint();
    const bool dimensionada = testAttribute(Qt::WA_Resized);
    // Moving the fields puts them in the focus chain in layout order: the order they had (the one
    // Enter and Tab follow) is put back after.
    const std::vector<QPointer<QWidget>> ordem = CadeiaDeFoco();
    raiz->takeAt(indice);
    corpo_->setParent(nullptr);
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName("RolagemCorpo");
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setFocusPolicy(Qt::NoFocus);  // Enter and Up keep moving among the fields only
    auto* conteudo = new QWidget();
    conteudo->setObjectName("ConteudoCorpo");
    conteudo->setLayout(corpo_);
    rolagem->setWidget(conteudo);
    raiz->insertWidget(indice, rolagem, 1);
    AplicaOrdem(ordem);
    // Opens at the whole content's size (or its own, when larger), as far as the display holds it:
    // scroll bars only when the display is too small.
    QSize tamanho = dimensionada ? size().expandedTo(cheio) : cheio;
    if (const QScreen* tela = screen()) tamanho = tamanho.boundedTo(tela->availableGeometry().size());
    resize(tamanho);
}

void TFRegistro::ObservaFilhos() {
    OrdenaFoco();
    // What the clerk changes in an inclusion or alteration: a close the screen does not name asks
    // before it drops it (one left as the screen began it drops nothing).
    VigiaEdicao(*this);
    plat::qt::FiltraControlesDaTela(this, this);
    // After the filters above: the tabs' own clicks, wheel, keys and mnemonics are the guard's.
    for (QTabWidget* abas : findChildren<QTabWidget*>())
        plat::qt::GuardaPaginas(abas, [this, abas] { return SaiDaPagina(abas); });
}

bool TFRegistro::SaiDaPagina(QTabWidget* abas) {
    // The field another page would hide is left as Tab leaves it: through the Enter handler, whose
    // check keeps the focus on a refused field. A button or a grid has nothing to check; a handler
    // that takes no Tab lets it go on.
    QWidget* campo = plat::qt::CampoDaPagina(abas);
    if (!campo || qobject_cast<QAbstractButton*>(campo)) return true;
    for (QWidget* w = campo; w && w != abas; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView*>(w)) return true;
    if (!(campo->isEnabled() && campo->isVisible())) return true;
    const int tecla = ultimaTecla_;
    ultimaTecla_ = Qt::Key_Tab;
    bool tratado = false;
    {
        struct Saida {
            bool& porTab;
            ~Saida() { porTab = false; }
        } saida{saidaPorTab_ = true};
        tratado = TeclaEnter(campo);
    }
    ultimaTecla_ = tecla;
    return !tratado || plat::qt::CampoDaPagina(abas) != campo;
}

bool TFRegistro::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        ultimaTecla_ = 0;
        return QWidget::eventFilter(obj, event);
    }
    if (event->type() == QEvent::Paint) {
        auto* b = qobject_cast<QPushButton*>(obj);
        if (b && b->hasFocus()) return PintaComFoco(b, event);
        return QWidget::eventFilter(obj, event);
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // An Enter held down acts where it went down: its repeats do not carry on into the control
    // that press moved to (Enter on "Inclusão" would otherwise leave the empty code it just
    // focused, with that field's checks, as if the clerk had pressed Enter there). The repeats are
    // told however the display server sends them, flagged or not.
    if (enter) {
        if (!plat::qt::TeclaRepetida(k)) enterEm_ = obj;
        else if (obj != enterEm_) return true;
    }
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: ultimaTecla_ = 13; break;
        case Qt::Key_Escape: ultimaTecla_ = 27; break;
        case Qt::Key_Up: ultimaTecla_ = 38; break;
        case Qt::Key_Down: ultimaTecla_ = 40; break;
        case Qt::Key_Backspace: ultimaTecla_ = 8; break;
        default: ultimaTecla_ = k->key();
    }
    const bool grade = qobject_cast<QAbstractItemView*>(obj) != nullptr;
    if (grade && TeclaGrade(obj, k)) return true;
    if (TeclaPropria(obj, k)) return true;
    auto aperta = [](QPushButton* b) {
        if (b->isEnabled() && b->isVisible()) b->click();
        return true;
    };
    switch (k->key()) {
        case Qt::Key_F2: return aperta(BtInc);
        case Qt::Key_F3: return aperta(BtAlt);
        case Qt::Key_F4: return aperta(BtExc);
        case Qt::Key_F5: return aperta(BtCons);
        case Qt::Key_F6: return aperta(BtLista);
        case Qt::Key_F8: return aperta(BtPesq);
        case Qt::Key_Escape: TeclaEsc(); return true;
        case Qt::Key_Up:
            if (grade || SobeLivre(obj)) return false;
            focusPreviousChild();
            return true;
        default: break;
    }
    if (enter && !grade) return TeclaEnter(obj);
    if (plat::qt::TabAdiante(k) && !grade) {
        // A field the user cannot edit (disabled or off view) is never checked: a Tab that reaches
        // it anyway (sent straight to it) only moves on.
        if (auto* w = qobject_cast<QWidget*>(obj); w && !(w->isEnabled() && w->isVisible())) {
            focusNextChild();
            return true;
        }
        struct Saida {
            bool& porTab;
            ~Saida() { porTab = false; }
        } saida{saidaPorTab_ = true};
        return TeclaEnter(obj);
    }
    return QWidget::eventFilter(obj, event);
}

bool TFRegistro::PintaComFoco(QPushButton* b, QEvent* event) {
    // Enter presses the focused button: the clerk sees which one before pressing it. The button
    // draws itself as the style does, then a frame in the selection colour inside its border.
    static_cast<QObject*>(b)->event(event);
    QPainter p(b);
    QPen caneta(b->palette().color(QPalette::Active, QPalette::Highlight), 2);
    p.setPen(caneta);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(b->rect()).adjusted(3, 3, -3, -3));
    return true;
}

std::string TFRegistro::EdicaoAberta() const {
    if (modo_ == "I") return "Inclusão";
    if (modo_ == "A") return "Alteração";
    return "";
}

void TFRegistro::closeEvent(QCloseEvent* event) {
    FechaSemPerguntar(event);
}

void TFRegistro::FechaSemPerguntar(QCloseEvent* event) {
    modo_.clear();
    Esquece();
    QWidget::closeEvent(event);
}

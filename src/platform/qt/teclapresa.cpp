#include "platform/qt/teclapresa.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat::qt {

namespace {

struct EstadoTecla {
    bool pressionada = false;         // pressed, and no release of it delivered anywhere since
    bool repetida = false;            // the last press was a repeat
    const QEvent* pressao = nullptr;  // the last press, while it is passed on to its receiver's parents
    unsigned long tempoPressao = 0;
    bool marcada = false;             // and the toolkit's flag on it
    std::uint64_t inicio = 0;         // the press that began the key's hold, by its number
};

class Vigia : public QObject {
public:
    explicit Vigia(QObject* pai) : QObject(pai) { setObjectName("VigiaTeclasPresas"); }

    std::unordered_map<int, EstadoTecla> teclas;
    std::uint64_t pressoes = 0;  // presses of their own seen so far
    std::vector<std::pair<QPointer<QWidget>, std::uint64_t>> guardas;
    bool ultimaFoiEnter = false;  // the clerk's last input: a press of Enter of its own, no click since

    // The state of the key while its press `k` is being delivered.
    const EstadoTecla* Durante(const QKeyEvent* k) const {
        const auto it = teclas.find(k->key());
        if (it == teclas.end() || !it->second.pressionada || it->second.pressao != k ||
            it->second.tempoPressao != k->timestamp() || it->second.marcada != k->isAutoRepeat())
            return nullptr;
        return &it->second;
    }

    // Counts a press or a release, once however many watchers and receivers it passes. A release
    // counts wherever it was delivered (a window that dropped down and closed, a box): the next press
    // of the key is the clerk's own. A press is a repeat only when the toolkit flags it so, or when
    // no release of the key came since its last press.
    void Anota(const QKeyEvent* k) {
        if (k->type() == QEvent::KeyRelease) {
            // A release the toolkit flags belongs to a held key: the press it pairs with follows.
            if (k->isAutoRepeat()) return;
            EstadoTecla& e = teclas[k->key()];
            e.pressionada = false;
            e.pressao = nullptr;
            return;
        }
        if (k->type() != QEvent::KeyPress) return;
        EstadoTecla& e = teclas[k->key()];
        // A press passed on to the widgets that hold its receiver comes by again: it is read once.
        if (e.pressionada && e.pressao == k && e.tempoPressao == k->timestamp() && e.marcada == k->isAutoRepeat()) return;
        e.repetida = k->isAutoRepeat() || e.pressionada;
        if (!e.repetida) {
            e.inicio = ++pressoes;
            ultimaFoiEnter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        }
        e.pressionada = true;
        e.pressao = k;
        e.tempoPressao = k->timestamp();
        e.marcada = k->isAutoRepeat();
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ultimaFoiEnter = false;
        // The keyboard went to another program: the releases go there, and no key is held here.
        if (event->type() == QEvent::ApplicationDeactivate)
            for (auto& par : teclas) par.second.pressionada = false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        Anota(k);
        if (event->type() != QEvent::KeyPress) return false;
        const EstadoTecla& e = teclas[k->key()];
        if (!e.repetida) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        for (const auto& [janela, marco] : guardas)
            if (janela && w && (w == janela || janela->isAncestorOf(w)) && e.inicio <= marco) return true;
        return false;
    }
};

Vigia* Atual() {
    if (!qApp) return nullptr;
    return dynamic_cast<Vigia*>(qApp->findChild<QObject*>("VigiaTeclasPresas", Qt::FindDirectChildrenOnly));
}

} // namespace

void VigiaTeclasPresas(QApplication& app) {
    if (app.findChild<QObject*>("VigiaTeclasPresas", Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new Vigia(&app));
}

bool TeclaRepetida(const QKeyEvent* k) {
    if (Vigia* v = Atual()) {
        // Whichever watcher asks first, the press is counted before it is told.
        v->Anota(k);
        if (const EstadoTecla* e = v->Durante(k)) return e->repetida;
    }
    return k->isAutoRepeat();
}

void AnotaTecla(const QKeyEvent* k) {
    if (Vigia* v = Atual()) v->Anota(k);
}

bool UltimaEntradaFoiEnter() {
    const Vigia* v = Atual();
    return v && v->ultimaFoiEnter;
}

IgnoraTeclasPresas::IgnoraTeclasPresas(QWidget* janela) : janela_(janela) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || !janela) return;
    VigiaTeclasPresas(*app);
    Vigia* v = Atual();
    v->guardas.emplace_back(janela, v->pressoes);
}

IgnoraTeclasPresas::~IgnoraTeclasPresas() {
    Vigia* v = Atual();
    if (!v) return;
    auto& g = v->guardas;
    g.erase(std::remove_if(g.begin(), g.end(), [this](const auto& par) { return !par.first || par.first == janela_; }),
            g.end());
}

} // namespace plat::qt

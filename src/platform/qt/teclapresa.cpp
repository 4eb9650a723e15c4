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

// The longest wait between two presses of one key with no release between them that still reads
// as the key held down: the display server's first repeat comes after its delay (660 ms by default,
// rarely set above a second); a real second press needs a release first.
constexpr unsigned long kEsperaRepeticao = 1000;

struct EstadoTecla {
    bool pressionada = false;
    bool repetida = false;            // the last press was a repeat
    unsigned long tempoPressao = 0;   // the server's time of the last press (0: not given)
    unsigned long tempoSoltura = 0;   // and of the last release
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
        if (it == teclas.end() || !it->second.pressionada || it->second.tempoPressao != k->timestamp()) return nullptr;
        return &it->second;
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            EstadoTecla& e = teclas[k->key()];
            e.pressionada = false;
            e.tempoSoltura = k->timestamp();
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) ultimaFoiEnter = false;
        if (event->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        EstadoTecla& e = teclas[k->key()];
        const unsigned long t = k->timestamp();
        // A press passed on to the widgets that hold its receiver comes by again: it is read once.
        const bool jaVista = e.pressionada && t != 0 && e.tempoPressao == t;
        if (!jaVista) {
            const bool semSoltar = t != 0 && e.pressionada && e.tempoPressao != 0 && t - e.tempoPressao <= kEsperaRepeticao;
            const bool parDoServidor = t != 0 && !e.pressionada && e.tempoSoltura == t;
            e.repetida = k->isAutoRepeat() || semSoltar || parDoServidor;
            if (!e.repetida) e.inicio = ++pressoes;
            if (!e.repetida) ultimaFoiEnter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            e.pressionada = true;
            e.tempoPressao = t;
        }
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
    if (const Vigia* v = Atual())
        if (const EstadoTecla* e = v->Durante(k)) return e->repetida;
    return k->isAutoRepeat();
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

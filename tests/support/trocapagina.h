// Every key and move a clerk uses to change the page of a tabbed screen, sent as the display sends
// it: keys to the control that has the focus, a click and the wheel to the window under the
// pointer, over the tab bar.
#pragma once

#include <QApplication>
#include <QPointF>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <string>
#include <vector>

namespace mvtest {

enum class TrocaDePagina { Clique, RodaAbaixo, RodaAcima, CtrlTab, CtrlShiftTab, CtrlPgDn, CtrlPgUp, Mnemonico };

inline const std::vector<TrocaDePagina>& TodasAsTrocas() {
    static const std::vector<TrocaDePagina> todas = {
        TrocaDePagina::Clique,       TrocaDePagina::RodaAbaixo, TrocaDePagina::RodaAcima, TrocaDePagina::CtrlTab,
        TrocaDePagina::CtrlShiftTab, TrocaDePagina::CtrlPgDn,   TrocaDePagina::CtrlPgUp,  TrocaDePagina::Mnemonico};
    return todas;
}

inline std::string NomeDaTroca(TrocaDePagina t) {
    switch (t) {
    case TrocaDePagina::Clique: return "clique";
    case TrocaDePagina::RodaAbaixo: return "roda abaixo";
    case TrocaDePagina::RodaAcima: return "roda acima";
    case TrocaDePagina::CtrlTab: return "Ctrl+Tab";
    case TrocaDePagina::CtrlShiftTab: return "Ctrl+Shift+Tab";
    case TrocaDePagina::CtrlPgDn: return "Ctrl+PgDn";
    case TrocaDePagina::CtrlPgUp: return "Ctrl+PgUp";
    case TrocaDePagina::Mnemonico: return "mnemônico";
    }
    return {};
}

// True for the ways that go to the page before.
inline bool ParaTras(TrocaDePagina t) {
    return t == TrocaDePagina::RodaAcima || t == TrocaDePagina::CtrlShiftTab || t == TrocaDePagina::CtrlPgUp;
}

// Asks for page `alvo` of `abas` (the click and the mnemonic name it; the others are the page next
// to the one on view, forward or back as the way goes). The mnemonic is the tab's own; for a tab
// without one nothing is sent.
inline void TrocaPagina(QTabWidget* abas, TrocaDePagina t, int alvo) {
    QTabBar* barra = abas->tabBar();
    QWidget* janela = barra->window();
    QWidget* foco = QApplication::focusWidget();
    auto roda = [&](int angulo) {
        const QPointF ponto(barra->mapTo(janela, barra->tabRect(abas->currentIndex()).center()));
        QWheelEvent r(ponto, janela->mapToGlobal(ponto), QPoint(), QPoint(0, angulo), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(janela->windowHandle(), &r);
    };
    switch (t) {
    case TrocaDePagina::Clique:
        QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, {}, barra->mapTo(janela, barra->tabRect(alvo).center()));
        break;
    case TrocaDePagina::RodaAbaixo: roda(-120); break;
    case TrocaDePagina::RodaAcima: roda(120); break;
    case TrocaDePagina::CtrlTab: QTest::keyClick(foco, Qt::Key_Tab, Qt::ControlModifier); break;
    case TrocaDePagina::CtrlShiftTab:
        QTest::keyClick(foco, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    case TrocaDePagina::CtrlPgDn: QTest::keyClick(foco, Qt::Key_PageDown, Qt::ControlModifier); break;
    case TrocaDePagina::CtrlPgUp: QTest::keyClick(foco, Qt::Key_PageUp, Qt::ControlModifier); break;
    case TrocaDePagina::Mnemonico: {
        const QString texto = abas->tabText(alvo);
        const int e = texto.indexOf('&');
        if (e < 0 || e + 1 >= texto.size()) break;
        const QChar letra = texto.at(e + 1).toUpper();
        QTest::keyClick(foco, static_cast<Qt::Key>(letra.unicode()), Qt::AltModifier);
        break;
    }
    }
    QApplication::processEvents();
}

}  // namespace mvtest

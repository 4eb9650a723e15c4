#pragma once
// A search window opened by Enter on an empty field chooses nothing until the clerk types or moves
// in it: Enter after Enter, the clerk only passing through, would otherwise take whichever row the
// search lists first and tie it to the record. Opened by F2 or a click, Enter chooses as always.
#include <QObject>
#include <initializer_list>
#include <vector>

class QWidget;

namespace plat::qt {

class EscolhaAoMexer : public QObject {
public:
    // `campos`: the search's text boxes and lists, where typing or moving counts.
    EscolhaAoMexer(QObject* pai, std::initializer_list<QWidget*> campos);
    // From the window's showEvent: notes whether Enter opened it and forgets the clerk's moves.
    void Abriu();
    // The clerk typed or moved in the window, or a key other than Enter (or a click) opened it.
    bool PodeEscolher() const { return !porEnter_ || mexeu_; }
    void Mexeu() { mexeu_ = true; }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    std::vector<QWidget*> campos_;
    bool porEnter_ = false;
    bool mexeu_ = false;
};

} // namespace plat::qt

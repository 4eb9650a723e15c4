#pragma once
// The customer history frame as the customer search uses it. The frame itself belongs to the
// customer satellite screens; until it is built, a frame without content stands in, and
// CriaHistoricoCli lets the program (or a test) hand in the real one.
#include <QWidget>
#include <functional>
#include <string>

class TFHistoricoCli : public QWidget {
public:
    explicit TFHistoricoCli(QWidget* owner = nullptr) : QWidget(owner) { setObjectName("FHistoricoCli"); }
    ~TFHistoricoCli() override = default;
    // The customer whose history the loaders read; empty loads nothing.
    std::string CodCliente;
    bool Inicializado() const { return inicializado_; }
    virtual void PInicializa() { inicializado_ = true; }
    virtual void PMostraObservacao() {}
    virtual void PMontaHistorico() {}
    // Switches the frame's own pages to its "Histórico" tab.
    virtual void MostraAbaHistorico() {}
    virtual void FHistoricoCliChange() {}

protected:
    bool inicializado_ = false;
};

// Makes the frame on the given tab; the default makes the frame without content.
std::function<TFHistoricoCli*(QWidget*)>& CriaHistoricoCli();

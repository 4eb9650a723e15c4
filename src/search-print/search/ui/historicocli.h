#pragma once
// What the customer search and the customer registry ask of the customer history frame they
// host. The frame itself (TFHistoricoCli) belongs to the customer satellite screens, an area
// built above both hosts: the program hands it in through CriaHistoricoCli, and until it does a
// frame without content stands in.
#include <QWidget>
#include <functional>
#include <string>

class TQuadroHistoricoCli : public QWidget {
public:
    explicit TQuadroHistoricoCli(QWidget* owner = nullptr) : QWidget(owner) { setObjectName("FHistoricoCli"); }
    ~TQuadroHistoricoCli() override = default;
    // The customer whose history the loaders read; empty loads nothing.
    std::string CodigoCliente;
    // The registry's mode letter ("A", "C", "P").
    std::string ModoCadastro;
    bool Inicializado() const { return inicializado_; }
    virtual void PInicializa() { inicializado_ = true; }
    virtual void PMostraObservacao() {}
    virtual void PMontaHistorico() {}
    // Switches the frame's own pages to its "Histórico" tab.
    virtual void MostraAbaHistorico() {}
    virtual void FHistoricoCliChange() {}
    // The overdue summary (the summary tab's "Atualizar").
    virtual void AtualizaAtrasos() {}
    // The registry's showing: the "Observação" tab hidden, eight tabs hidden or shown by the
    // calling program, the first visible tab made active without filling it.
    virtual void PreparaAbasCadastro(bool ocultaOito) { (void)ocultaOito; }

protected:
    bool inicializado_ = false;
};

// Makes the frame on the given tab; the default makes the frame without content.
std::function<TQuadroHistoricoCli*(QWidget*)>& CriaHistoricoCli();

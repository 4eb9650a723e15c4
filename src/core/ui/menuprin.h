#pragma once
// The core program's main form: the frame of the child windows (MDI), its tool bar and top panel,
// the database handles and data sets the older screens use, and a menu the screens fill.
#include <QMainWindow>
#include <memory>
#include <string>

#include "core/bancotela.h"

class QMdiArea;
class QMenu;
class QToolBar;
namespace plat::db { class TSimpleDataSet; }

class TMenuPrin : public QMainWindow {
public:
    explicit TMenuPrin(QWidget* parent = nullptr);
    ~TMenuPrin() override;

    // The one main form of the process (nullptr before it exists).
    static TMenuPrin* Instancia();

    QMdiArea* MDI;
    QToolBar* ToolBar1;
    QWidget* Panel1;
    QMenu* mnCadastros;
    QMenu* mnRelatorios;
    TBancoTela& cnMirvano;
    TBancoTela& DbMirvano;
    // "select * from FILIAIS", on the logged branch's row.
    plat::db::TSimpleDataSet& Filiais();
    // "Select * From ParaCad"; open for the whole run.
    plat::db::TSimpleDataSet& ParaCad();
    plat::db::TSimpleDataSet& RelatorP();
    plat::db::TSimpleDataSet& RlPadrao();
    // The logged branch's company name.
    std::string NomeEmpresa();
    // PARACAD.CODEMPRESAPROD ("S" or "N"); empty when the column is missing in an older database.
    std::string CodEmpresaProd();

    // A child widget or one of the named components ("cnMirvano", "DbMirvano", "Filiais",
    // "ParaCad", "RelatorP", "RlPadrao") by name; nullptr for any other name.
    QObject* FindComponent(const std::string& nome) const;

    // Opens the data sets (the connection comes from TConexao).
    void AbreDados();
    // Adds a child window to the frame.
    void MostraFilha(QWidget* tela);

private:
    struct Dados;
    std::unique_ptr<Dados> dados_;
};

// The logged user's level for a form: the given form, else the frame's active child window, else
// the application's active window ("0" when there is none). When the answer is "0" and the form
// is a child window of the frame, every button of it is disabled.
std::string NivelAcessoForm(QWidget* form);

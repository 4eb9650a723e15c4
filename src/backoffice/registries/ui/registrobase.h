#pragma once
// The pattern of the older registry screens: a child window of the main window with a row of
// operation buttons (Inclusão, Consulta, Alteração, Exclusão, Pesquisa, Lista, Sair), Ok and
// Cancelar, Anterior and Próximo, Voltar during the search, a status bar of two panels, the
// operation mode ("I", "A", "E", "C", "P" or empty), the consult flag and the last key. The form
// sees every key first: Enter moves on, Up moves back (not in grids), F2 to F8 press their enabled
// buttons, Esc is the screen's. Each screen keeps its own operations.
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/menuprin.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QKeyEvent;
class QStatusBar;
class QTabWidget;
class TPrintFast;
namespace plat { class RowSet; }

class TFRegistro : public QWidget, public TTelaComEdicao {
public:
    TFRegistro(const char* nome, const char* titulo, QWidget* parent);
    ~TFRegistro() override;

    QPushButton *BtInc, *BtCons, *BtAlt, *BtExc, *BtSair, *BtVoltar, *BtPesq, *BtLista, *BtOk, *BtCancelar,
        *BtAnterior, *BtProximo, *btnVideoTrei;
    QStatusBar* BarraStatus;

    const std::string& Modo() const { return modo_; }
    bool Consulta() const { return consulta_; }
    int UltimaTecla() const { return ultimaTecla_; }
    void SetUltimaTecla(int t) { ultimaTecla_ = t; }
    std::string Painel(int indice) const;
    void SetPainel(int indice, const std::string& texto);
    std::string EdicaoAberta() const override;

    // The window became the active child (or was shown).
    virtual void FormActivate() {}

    // Places the window in the main window's client area (nothing without a main window).
    void Posiciona();

    // Tests and the program: the beep at either end of Anterior/Próximo, the print prompt's answer
    // ("V", "I" or "C"), and the opening of a web address.
    static std::function<void()>& Beep();
    static std::function<std::string()>& PerguntaImpressao();
    static std::function<bool(const std::string&)>& AbreUrl();

protected:
    std::string modo_;
    bool consulta_ = false;
    int ultimaTecla_ = 0;
    bool saidaPorTab_ = false;
    QPointer<QObject> enterEm_;  // where the Enter being held went down
    QBoxLayout* corpo_;  // the screen's fields and grid go here

    // For a body taller or wider than a 1366 x 768 display: the body (filled) moves into a scrolled
    // area between the button rows, so the window fits the display. Before ObservaFilhos.
    void RolaCorpo();

    // The controls that take the focus by keys, in their focus order (a compound one once).
    std::vector<QPointer<QWidget>> CadeiaDeFoco() const;
    static void AplicaOrdem(const std::vector<QPointer<QWidget>>& ordem);
    void OrdenaFoco();

    // The operation buttons in their row order.
    std::vector<QPushButton*> Operacoes() const;
    void HabilitaOperacoes(bool habilitadas);
    void MostraOperacoes(bool visiveis);
    // The idle buttons by level ("3", "2", "1"); any other level leaves them alone.
    void BotoesPorNivel(const std::string& nivel);
    // Loads the report's settings for the form name and begins it (ConfiguraImpressora with the
    // main window's RELATORP and RLPADRAO, or the screen's own without a main window).
    bool ConfiguraRelatorio(TPrintFast& impressora, const std::string& nomeForm);
    // The training video of the routine key: only http and https addresses, through the opener.
    void AbreVideo(const std::string& chave);

    // What Lista prints at the top of each page of a listing.
    struct CabecalhoListagem {
        std::string titulo;
        std::string colunas;
        std::string colunas2{};  // a second line of column captions, when the listing has one
        int largura = 0;
        std::string nomeForm{};  // the report's settings
        int primeiraPagina = 1;
    };
    // Lista: asks where to print (screen, printer or cancel) and, unless cancelled, prints the
    // listing with the company and the system under the title; the window shows again after.
    void ImprimeListagem(const CabecalhoListagem& cabecalho, const std::function<void(TPrintFast&)>& gera);
    // The listing's body: `linha` once per row from the first, the current row kept, then the page
    // closed and the report finished.
    void ImprimeLinhas(TPrintFast& impressora, plat::RowSet& linhas, const std::function<void()>& linha);
    // Próximo/Anterior: the next or previous row, round to the other end with a beep.
    void Navega(plat::RowSet& linhas, bool proximo);
    // Enter on a checked field: moves on when the check passed and left the focus there.
    bool Segue(QWidget* campo, bool valido);
    // Closes the window, or its sub-window inside the main window.
    void FechaJanela();

    // Links the operation, Ok/Cancelar, Anterior/Próximo and video buttons to the screen's handlers
    // of the same names (BtIncClick ... btnVideoTreiClick); a screen without a video handler leaves
    // that button alone.
    template <class Tela>
    void LigaBotoes(Tela* tela) {
        auto liga = [this](QPushButton* b, auto f) { connect(b, &QPushButton::clicked, this, f); };
        liga(BtInc, [tela] { tela->BtIncClick(); });
        liga(BtAlt, [tela] { tela->BtAltClick(); });
        liga(BtExc, [tela] { tela->BtExcClick(); });
        liga(BtCons, [tela] { tela->BtConsClick(); });
        liga(BtPesq, [tela] { tela->BtPesqClick(); });
        liga(BtLista, [tela] { tela->BtListaClick(); });
        liga(BtVoltar, [tela] { tela->BtVoltarClick(); });
        liga(BtOk, [tela] { tela->BtOkClick(); });
        liga(BtCancelar, [tela] { tela->BtCancelarClick(); });
        liga(BtAnterior, [tela] { tela->BtAnteriorClick(); });
        liga(BtProximo, [tela] { tela->BtProximoClick(); });
        if constexpr (requires { tela->btnVideoTreiClick(); })
            liga(btnVideoTrei, [tela] { tela->btnVideoTreiClick(); });
    }

    // Enter on a control (true: handled). Default: the next control. Tab on a field goes through
    // it too, so a field's check runs whichever key leaves it; what is not a check (opening a
    // list or a search, pressing a button) a screen leaves to Enter by asking SaidaPorTab().
    virtual bool TeclaEnter(QObject* obj);
    bool SaidaPorTab() const { return saidaPorTab_; }
    // Esc; the screen decides.
    virtual void TeclaEsc() = 0;
    // Up is left to the control (grids, open lists, memos).
    virtual bool SobeLivre(QObject* obj);
    // Keys of the search grid (true: consumed).
    virtual bool TeclaGrade(QObject* obj, QKeyEvent* k);
    // Any other key the screen handles itself (true: consumed).
    virtual bool TeclaPropria(QObject* obj, QKeyEvent* k);

    bool eventFilter(QObject* obj, QEvent* event) override;
    // A button with the focus, drawn with a frame the clerk sees.
    static bool PintaComFoco(QPushButton* b, QEvent* event);
    // The screen's own way out ("Sair", Esc) closes as its rules say; any other close (Ctrl+W, the
    // window's close button) was asked first, "Não" the default, when it would drop an inclusion or
    // an alteration the clerk changed (the one close question of TTelaComEdicao). The screen marks
    // where its modes begin and end (EdicaoRecomeca in its idle state and its PExecutaOpcao).
    void closeEvent(QCloseEvent* event) override;
    // What a close does once it may go on: a screen with a close of its own calls it.
    void FechaSemPerguntar(QCloseEvent* event);
    // Watches every child created so far and puts them in the pattern's focus order (call at the
    // end of the screen's constructor): the operation row, the screen's own controls in the order
    // they were made, then Ok, Cancelar, Anterior, Próximo, Sair, Voltar and the video button.
    void ObservaFilhos();
    // The exit of the field a page change of `abas` would hide, as Tab leaves it: false when its
    // check kept the focus there (ObservaFilhos guards every page control of the screen with it).
    bool SaiDaPagina(QTabWidget* abas);
    // Frees the window when it closes (the main window's child or a top-level window).
    virtual void Esquece() = 0;
};

// Button helper of the registry screens.
QPushButton* BotaoRegistro(const char* nome, const char* texto, QWidget* pai);

#pragma once
// The core program's main form: the frame of the child windows (MDI), its tool bar and top panel,
// the database handles and data sets the older screens use, and a menu the screens fill.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/bancotela.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
namespace plat::db { class TSimpleDataSet; }

// A screen that may hold an inclusion or alteration not saved yet: the main window's exit asks
// before it throws it away, and so does every close of its window the screen's rules do not name
// (the window manager's, Alt+F4, the close button, Ctrl+F4, Ctrl+W), but only once the clerk changed
// something in it since it began. The question is asked in one place for every such screen, before
// the screen's own close handling runs: a screen only says what its close would drop.
class TTelaComEdicao {
public:
    TTelaComEdicao();
    virtual ~TTelaComEdicao() = default;
    // The open operation whose typing Ok would save ("Inclusão", "Alteração"), or empty.
    virtual std::string EdicaoAberta() const = 0;
    // The clerk changed something in the operation since it began: typed or pasted into a field,
    // chose in a list or ticked a box, by keys or the mouse. What the screen fills itself (a code
    // proposed, a record shown) is no change.
    bool EdicaoAlterada() const { return alterada_; }
    // What a close would drop that the clerk would lose: the open operation changed since it began.
    // A screen whose work is not an inclusion or alteration (a line typed and not added yet, a
    // document located with its payment typed) says what its own is.
    virtual bool PerdeDigitacao() const { return alterada_ && !EdicaoAberta().empty(); }
    // The question a close that drops that work asks, where the screen's rules name one; empty for
    // the common one ("A tela ... tem uma inclusão não gravada. Deseja fechá-la e perdê-la?").
    virtual std::string PerguntaAoFechar() const { return {}; }

protected:
    // An operation begins or ends (entered, saved and entered again, cancelled, left for the idle
    // state): nothing is changed in it yet. Every screen calls it where its modes begin and end.
    void EdicaoRecomeca() { alterada_ = false; }
    // Watches the controls of `tela` (those made later too, once they take the focus) for what
    // the clerk changes while an operation is open. Once, from the screen's constructor.
    void VigiaEdicao(QWidget& tela);
    // A change no watched control tells: a line the clerk added or removed through a button, a
    // list's own keys or another window.
    void EdicaoMuda() {
        if (!EdicaoAberta().empty()) alterada_ = true;
    }
    // The screen's own way out ("Sair", or Esc where its rules close it): closes `janela` (the
    // screen, or the child window around it) as those rules say, with no question of the close.
    void FechaPelaTela(QWidget& janela);

private:
    bool alterada_ = false;
    bool fechaPelaTela_ = false;
    friend class TVigiaEdicao;
    friend class TGuardaFechamento;
};

// Whether a close of `tela` may drop what it holds: nothing would be lost, the program's exit asked
// already, or the clerk let it go when asked ("Não" the default). The one question every window's
// close asks; the screens do not call it themselves.
bool FechamentoPermitido(const QWidget& tela);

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
    // Shows a screen as a child window of the frame, in front and active. With the frame not on
    // view the screen is a window of its own; with a modal window on view (which would hold a child
    // of the frame behind it, taking no input) a window of its own over the modal one. Either way
    // it is freed when it closes, and a child window goes with its screen when the screen hides.
    void MostraFilha(QWidget* tela);
    // An entry of the "Cadastros" menu named `nome` (its object name): `abre` opens its screen once
    // the access check the program installs (AcessoEntrada) let it. Agrupa moves it where it belongs.
    QAction* AdicionaEntrada(const std::string& titulo, const char* nome, std::function<void()> abre);
    // The menus of the menu bar by the clerk's task, in order, each with its entries (by object name;
    // "-" a separator) in order; "mnCadastros" is the registries' menu. An entry no group names
    // stays at the end of "Cadastros"; a group without an entry the program has is left out.
    struct TGrupoMenu {
        const char* titulo;
        const char* nome;
        std::vector<const char*> entradas;
    };
    void Agrupa(const std::vector<TGrupoMenu>& grupos);
    // The logged user's access to an entry, by the entry's name; a refusal says why. Lets every
    // entry through when unset.
    static std::function<bool(const std::string& nome)>& AcessoEntrada();
    // The logged user's access to a screen, by its form's name ("FCadTrans"), read before the screen
    // is made however it is opened (a menu entry, a button or F2 of another screen), so its level is
    // known and its modes follow it; a refusal says why. Lets every screen through when unset.
    static std::function<bool(const std::string& form)>& AcessoTela();
    static bool PodeAbrir(const std::string& form);
    // The frame's title: "MirvanoCore", then the active child window's title.
    void SetTituloBase(const QString& titulo);

protected:
    // The program ends only after the clerk agreed to lose each screen's unsaved typing; then every
    // window it opened closes with it, and a window that keeps its typing on the clerk's "Não"
    // keeps the program running.
    void closeEvent(QCloseEvent* event) override;

private:
    // A child window's first size: the one its screen asked for (grown by what a scrolled body
    // lacks), as far as the frame's area holds it, and wholly inside that area.
    void AjustaAbertura(QMdiSubWindow* s, const QSize& pedido);
    struct Dados;
    std::unique_ptr<Dados> dados_;
};

// The logged user's level for a form: the given form, else the frame's active child window, else
// the application's active window ("0" when there is none). When the answer is "0" and the form
// is a child window of the frame, every button of it is disabled but its "Sair" (BtSair), so the
// clerk can always leave it.
std::string NivelAcessoForm(QWidget* form);

// A window a screen opens, or opens again: shown (restored when minimised), raised and made the
// active window; inside the frame, its child window becomes the active one.
void TrazParaFrente(QWidget* tela);

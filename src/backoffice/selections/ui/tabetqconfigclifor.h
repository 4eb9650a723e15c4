#pragma once
// "Configuração de Etiquetas" of customer and supplier layouts: inclusion, change, deletion,
// consultation and search of layouts, the ordered field list and the stored command built from
// it, the sheet, text and bar-code settings. One instance (FTabEtqConfigCliFor), created by the
// selections' "&Configurar"; the caller sets Tag (0 customers, 1 suppliers) and may put a code
// into CodEtiq before showing it modally. It frees itself when it closes.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "backoffice/labels/configetiqueta.h"
#include "core/ui/menuprin.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TNumEdit;
namespace plat::db { class Connection; }

class TFTabEtqConfigCliFor : public QDialog, public TTelaComEdicao {
public:
    explicit TFTabEtqConfigCliFor(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFTabEtqConfigCliFor() override;

    int Tag = 0;  // 0 customers, 1 suppliers
    std::string Opcao;
    // "Inclusão", or "Alteração" once the layout to change is on show; else empty.
    std::string EdicaoAberta() const override;
    bool Consultado = false;
    int UltimaTecla = 0;

    QGroupBox *GbEtiqueta, *GbConfig, *GbCodigoBarra, *GbAjuda;
    QLineEdit *CodEtiq, *NomeEtiq, *Mascara;
    QLabel *LbCampos, *LbImp, *LbDica;
    QListWidget *MostraCampos, *MostraImp;
    QPushButton *BtDir, *BtDirTodos, *BtEsq, *BtEsqTodos, *BtSobe, *BtDesce;
    QPushButton *BtInc, *BtAlt, *BtExc, *BtCons, *BtPesq, *BtOk, *BtCancel, *BtSair, *BtConfigurar;
    QPushButton *BtOkConfig, *BtAjuda, *BtVoltar;
    QAction* Configurarcampo1;
    TNumEdit *MargemLateral, *MargemSuperior, *Largura, *Altura, *Linha, *Coluna, *Fonte, *TamanhoTexto,
        *LarguraCodBarra, *AlturaCodBarra;
    QCheckBox* CkUsaCodBarra;
    QComboBox *CbCampos, *Modelo;

    // The layout search (the chosen code, or empty) and the field-settings dialog; replaceable.
    std::function<std::string(const std::string& tabela)> PesquisaEtiqueta;
    std::function<void(const std::string& codigo, const std::string& campo)> ConfiguraCampo;

    // "C" or "F" by Tag; CLIENTE or FORNECE.
    std::string Tabela() const;
    std::string TabelaPrincipal() const;
    static const std::vector<std::pair<std::string, std::string>>& TextosAjuda();

    void FormShow();
    void PreencheCampos();
    bool CarregaEtiqueta();
    void ExecutaOpcao(const std::string& opcao);
    void Cancela();
    void ValoresPadrao();
    void HabilitaEdicao(bool sim);

    void BtDirClick();
    void BtDirTodosClick();
    void BtEsqClick();
    void BtEsqTodosClick();
    void BtSobeClick();
    void BtDesceClick();
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtOkClick();
    void BtCancelClick();
    void BtSairClick();
    void BtConfigurarClick();
    void BtOkConfigClick();
    void BtAjudaClick();
    void BtVoltarClick();
    void CkUsaCodBarraClick();
    void MascaraExit();
    void Configurarcampo1Click();
    void Exclui();
    // A drag of the chosen fields of `origem` dropped on `destino`: moved when they are the two lists.
    void SoltaEm(QListWidget* destino, QObject* origem);

    std::vector<std::string> CamposImpressos() const;
    std::vector<std::string> CamposDisponiveis() const;
    // The layout as the boxes show it.
    etiquetas::TConfigEtiqueta DaTela() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
    std::vector<std::string> exclusaoPrincipal_, exclusaoCidades_;
    bool mostrado_ = false;
    bool TemEtiquetas();
    void MoveParaImp(bool todos);
    void MoveParaCampos(bool todos);
    void MoveNaImp(int delta);
    bool FormKeyDown(QObject* obj, int tecla);
};

extern TFTabEtqConfigCliFor* FTabEtqConfigCliFor;

// The selections' "&Configurar" of labels: the screen created when FTabEtqConfigCliFor is empty,
// its Tag (0 customers, 1 suppliers) and code box set, and shown modally through
// MostraTabEtqConfigCliFor. The caller reopens its layout list afterwards.
void ExecutaTabEtqConfigCliFor(int tag, const std::string& codigo, plat::db::Connection* conexao = nullptr);
// How the screen is shown (exec); tests put their own.
std::function<void(TFTabEtqConfigCliFor&)>& MostraTabEtqConfigCliFor();

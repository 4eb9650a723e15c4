#pragma once
// "Configuração de Etiquetas": the label layouts of one kind ("P" products by default, "V"
// salespeople): inclusion, change, deletion, consultation and search, the ordered field list and
// the stored SELECT built from it, the sheet, text and bar-code settings. One instance
// (FTabEtqConfig); the caller sets `TabelaEtiqueta` before showing it modally.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/menuprin.h"
#include "backoffice/labels/catalogoetiqueta.h"
#include "backoffice/labels/configetiqueta.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TNumEdit;
namespace plat::db { class Connection; }

class TFTabEtqConfig : public QDialog, public TTelaComEdicao {
public:
    explicit TFTabEtqConfig(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFTabEtqConfig() override;

    // "Inclusão", or "Alteração" once the layout to change is on show; else empty.
    std::string EdicaoAberta() const override;

    // Unit-level state, shared with the salesperson-label screen.
    static std::string Opcao;
    static bool RegistroEscolhido;
    static int UltimaTecla;

    std::string TabelaEtiqueta = "P";
    bool GravaComando = false;
    std::string TabelaAtual;
    std::string ComandoEtiqueta;
    std::string NovoCodigo;

    QLineEdit *CodEtiq, *NomeEtiq, *Mascara, *Rotulo;
    std::vector<QRadioButton*> Tabelas;
    QListWidget *MostraCampos, *MostraImp;
    QLabel *LbNota, *LbRotulo, *lblDica;
    QPushButton *BtInc, *BtAlt, *BtExc, *BtCons, *BtPesq, *BtOk, *BtCancel, *BtSair;
    QPushButton *BtDir, *BtEsq, *SpinButton1Up, *SpinButton1Down, *BtExcluiTodos, *BtConfigurar;
    QPushButton *BtOkConfig, *BtAjuda, *BtVoltar;
    QAction* Configurarcampo1;  // the list's popup entry "Configurar campo..."
    QGroupBox *GbConfig, *GbCodigoBarra, *GbAjuda, *GbTabelas;
    TNumEdit *MargemLateral, *MargemSuperior, *Largura, *Altura, *Linha, *Coluna, *Fonte, *TamanhoTexto,
        *LarguraCodBarra, *AlturaCodBarra;
    QCheckBox *CkUsaCodBarra, *chbxNegrito, *chbxitalico, *CkUsaRotulo, *cbxDecreto5903;
    QComboBox *CbCampos, *Modelo;

    // The layout search (code chosen, or empty) and the field-settings dialog; replaceable.
    std::function<std::string(const std::string& tabela)> PesquisaEtiqueta;
    std::function<void(const std::string& codigo, const std::string& campo, bool numerico)> ConfiguraCampo;

    // The help texts, one line per term.
    static const std::vector<std::pair<std::string, std::string>>& TextosAjuda();

    void FormShow();
    bool FLocalizaEtiqueta();
    void PExecutaOpcao();
    void HabilitaOpcao();
    void PCamposEnabled();
    void PCamposNaoEnabled();
    void PLimpaCampos();
    void PValoresPadrao();
    void PMostraDados(const etiquetas::TConfigEtiqueta& c);
    bool MontaComando();
    bool FCampoNumerico(const std::string& entrada);
    void AplicaRestricoes();

    void TabelasClick(int indice);
    int TabelaIndice() const;
    void BtDirClick();
    void BtEsqClick();
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void BtExcluiTodosClick();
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
    void CkUsaCodBarraClick();
    void CkUsaRotuloClick();
    void MascaraExit();
    void BtAjudaClick();
    void BtVoltarClick();
    void Configurarcampo1Click();
    void CodEtiqExit();

    // The fields of the list box, in order.
    std::vector<std::string> CamposImpressos() const;
    // The layout as the controls show it (code and kind included).
    etiquetas::TConfigEtiqueta DaTela() const;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    etiquetas::LocalizacaoProduto loc_;
    bool locPorEmpresa_ = false;
    bool consultaVazia_ = true;
    bool mostrado_ = false;
    void ContaEtiquetas();
    void PExclui();
    void Move(int delta);
    bool FormKeyDown(QObject* obj, int tecla, Qt::KeyboardModifiers mod);
};

extern TFTabEtqConfig* FTabEtqConfig;

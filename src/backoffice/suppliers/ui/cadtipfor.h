#pragma once
// "Cadastro de Tipos de Fornecedores": the supplier types (TIPOFOR) in the older register style:
// one operation at a time ("I" include, "A" change, "E" delete, "C" consult, "P" browse after the
// search), buttons by the user's access level, a search grid by description, a printed list.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/ui/menuprin.h"
#include "platform/data/rowset.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TCadTipFor : public QDialog, public TTelaComEdicao {
public:
    explicit TCadTipFor(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TCadTipFor() override;

    QLineEdit* CodTipo;
    QLineEdit* DescTipo;
    QPushButton* BtInc;
    QPushButton* BtCons;
    QPushButton* BtPesq;
    QPushButton* BtAlt;
    QPushButton* BtExc;
    QPushButton* BtSair;
    QPushButton* BtVoltar;
    QPushButton* BtLista;
    QPushButton* BtOk;
    QPushButton* BtAnt;
    QPushButton* BtProx;
    QPushButton* BtCanc;
    QPushButton* btnVideoTrei;
    QTableView* GridTipoFor;
    QLabel* StatusBar1;

    const std::string& Operacao() const { return operacao_; }
    std::string EdicaoAberta() const override {
        return operacao_ == "I" ? "Inclusão" : operacao_ == "A" ? "Alteração" : "";
    }
    bool VeioPesquisa() const { return veioPesquisa_; }
    plat::RowSet& TipoFor() { return *tipos_; }

    void HabilitaOpcao();
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtOkClick();
    void BtProxClick();
    void BtAntClick();
    void BtVoltarClick();
    void BtCancClick();
    void BtListaClick();
    void btnVideoTreiClick();
    bool CodTipoExit2();
    std::string ProximoCod();
    // A character typed in the search grid (the nearest description is sought).
    void GridTipoForTecla(const std::string& caractere);

    // Tests and the program: the beep at either end of the navigation, the print prompt's
    // answer ("V", "I" or "C") and the opening of the video's address.
    static std::function<void()>& Beep();
    static std::function<std::string()>& PerguntaImpressao();
    static std::function<bool(const std::string&)>& AbreUrl();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> tipos_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::string operacao_;
    void SaiPelaTela();
    bool veioPesquisa_ = false;
    std::string textoPesquisa_;
    int ultimaTecla_ = 0;

    std::string Nivel() const;
    void Status(const std::string& texto);
    void Recarrega(const std::string& codigo = {});
    void PrimaryOrder();
    void MostraRegistro();
    void LimpaCampos();
    void PExecutaOpcao();
    void PTestaPermissao();
    void Voltacons();
    void PExclui(bool daGrade);
    bool Vazia(const char* mensagem);
    void FalhaCodigo(const std::string& mensagem);
    void Grava(const std::string& acao);
    void MostraOpcoes(bool visiveis);
};

extern TCadTipFor* CadTipFor;
// The option of the user's access rows that gives the supplier types their level.
inline constexpr const char* kOpcaoTiposFornecedor = "TIPOFOR";

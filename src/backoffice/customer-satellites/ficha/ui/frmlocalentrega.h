#pragma once
// "Locais de Entrega": the alternative delivery places of one customer. The default address
// ("PADRÃO", read from the customer's delivery columns) is listed read-only; places are added,
// changed and removed in memory and written together, in one transaction, by "&Gravar".
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/menuprin.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TFreCliente;
namespace plat {
class RowSet;
}
namespace plat::qt {
class GridHelper;
class MaskedEdit;
class RowSetModel;
class WheelFilter;
} // namespace plat::qt

class TFrmLocalEntrega : public QWidget, public TTelaComEdicao {
public:
    explicit TFrmLocalEntrega(QWidget* parent = nullptr);
    ~TFrmLocalEntrega() override;

    // The one instance (created on demand; closing frees it and clears this).
    static TFrmLocalEntrega*& Instancia();

    TFreCliente* frameCliente;
    QLineEdit *edtLocalEntrega, *edtEndereco, *edtNumero, *edtComplemento, *edtBairro, *edtEstado, *edtCodCidade;
    plat::qt::MaskedEdit* edtCEP;
    QComboBox* cmbMostraCidade;
    QLabel* lblEmAlteracao;
    QPushButton *btnCep, *btnInfo, *btnIncluirEntrega, *btnLimparEntrega, *btnGravar, *btnLimpar, *btnSair;
    QTableView* grdLocaisEntrega;

    plat::RowSet& cdsLocaisEntrega() { return *locais_; }
    plat::RowSet& cdsCidades() { return *cidades_; }
    const std::string& NivelAcesso() const { return nivel_; }
    const std::vector<std::string>& IdsExcluir() const { return idsExcluir_; }
    int UltimaTecla = 0;

    void frameClienteedCodClienteExit();
    void PLimpaTela();
    void PLimpaEntrega();
    void PHabilitaCampos(bool habilita);
    void PVerificaNivelAcesso();
    bool FValidaCampo(QLineEdit* campo);
    bool FValidaLocal();
    bool FValidaCep();
    bool FValidaEstado();
    bool FValidaCidade();
    bool FValidaEntrega();
    void PPreencheEnderecoCep();
    void PAtualizaEntrega();
    void btnIncluirEntregaClick();
    // The grid's click (show the row read-only), double click (change it) and Ctrl+Delete (remove it).
    void grdLocaisEntregaCellClick();
    void grdLocaisEntregaDblClick();
    void PRemoveLocal();
    void btnGravarClick();

    // A place changed in its line, places added or removed and not saved, or a place typed in the
    // line and not added by "+" yet: what a close would drop, asked with the screen's own question
    // (the program's exit too).
    std::string EdicaoAberta() const override;
    bool PerdeDigitacao() const override;
    std::string PerguntaAoFechar() const override;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<plat::RowSet> locais_, estados_, cidades_;
    plat::qt::RowSetModel* modelo_ = nullptr;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::unique_ptr<plat::qt::WheelFilter> roda_;
    std::string nivel_ = "0";
    int indiceEditado_ = 0;
    std::vector<std::string> idsExcluir_;
    void FiltraCidades(const std::string& uf);
    std::string CodigoCliente() const;
    void MostraLinha();
    std::vector<QWidget*> CamposLocal() const;
    bool Recusa(QWidget* campo, const std::string& texto, bool limpa);
    bool movendoComEnter_ = false;  // Enter is moving the focus to the next control
    // The postcode whose address the fields hold (the place's, or the last one looked up): Enter
    // looks the postcode up again only when it differs, or when the address is empty.
    std::string cepDoEndereco_;
    // Entering the city code or its list: the state must be there first.
    void EntradaCidade();
};

// A text holding a character the fiscal documents cannot carry (the address goes into them):
// warns by itself, naming the field, and answers true.
bool possuiCaracterInvalido(const std::string& texto, const std::string& legenda);

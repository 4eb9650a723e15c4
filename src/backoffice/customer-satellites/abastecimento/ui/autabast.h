#pragma once
// "Contrato de Abastecimento": one fuel-supply contract per customer (authorisation date, vehicles,
// promotional prices, authorised products, how the customer pays and the rules the point of sale
// applies). One instance (FAutAbast), a child window of the main window opened by the customer
// screen's "Contrato Abastecimento"; it frees itself when it closes.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "backoffice/registries/ui/registrobase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;
class TNumEdit;
class TRadioGroup;
struct TContratoAbastecimento;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }
namespace plat::qt { class MaskedEdit; class StringGrid; class RowSetModel; class GridHelper; }

extern std::string ModoAutAbast;
extern bool ContratoEmTela;

class TFAutAbast : public TFRegistro {
public:
    explicit TFAutAbast(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFAutAbast() override;

    QLineEdit *CodCliente, *MostraCliente;
    plat::qt::MaskedEdit* DtAutorizacao;
    QPushButton *BtIncCliente, *BtIncPrazo, *BtClientesCF;
    QTabWidget* PageControl;
    QWidget *TabVeiculos, *TabPrecos, *TabProdutos, *TabConfiguracoes, *TabPagamentos;
    plat::qt::StringGrid *GridPlacas, *GridProd, *GridProdLib;
    QCheckBox *ExigeAut, *ImprimeNotinha, *PlacaObrigatoria, *ExigeKm, *UsaCartaFrete, *UsaNotinhas, *UsaVale,
        *UsaCtf, *SomenteCheque, *PagtoQuinzenal;
    TNumEdit* LimiteVale;
    TRadioGroup *TipoPagto, *DiaSemanal;
    QLineEdit *DiaVenc, *Carencia, *CodPrazo;
    QComboBox* MostraPrazo;
    QWidget *PanelDiaFixo, *PanelPrazo, *PanelSemanal;
    QTableView* GridClienteAut;

    // Back from the payment terms registry ("Inclui Prazos"), a term added there can be chosen.
    void FormActivate() override;
    void HabilitaOpcao();
    void PExecutaOpcao();
    bool CodClienteExit2();
    bool DtAutorizacaoExit2();
    bool CodPrazoExit2();
    bool DiaVencExit2();
    void PMostraDados(plat::RowSet& contrato);
    void PMostraPlacas(const std::string& codCliente);
    void PMostraProdutos(const std::string& codCliente);
    void PGravaDados();
    void PExclui();
    void Voltacons();
    void PImprime();
    void PCamposEnabled();
    void PCamposEnabled2();
    void PCamposNaoEnabled();
    void PCamposVisiveis();
    void PCamposLimpa();
    void MostraPainelPagamento();

    // The three grids' cell checks and their duplicate tests.
    bool FormataGrid(int col, int row);
    bool FormataGridProd(int col, int row);
    bool FormataGridProdLib(int col, int row);
    bool FExistePlaca(int row);
    bool FExisteProd(int row);
    bool FExisteProdLib(int row);

    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtListaClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtVoltarClick();
    void BtAnteriorClick();
    void BtProximoClick();

    // The contracts of the last search (shown in GridClienteAut).
    plat::RowSet* Pesquisa() { return pesquisa_.get(); }

    // Replaceable openings: the customer search (code, name), the product search (code,
    // description), the period prompt (true with both dates), the CF query, the customer
    // registry and the payment-term registry.
    static std::function<std::pair<std::string, std::string>()>& PesquisaCliente();
    static std::function<std::pair<std::string, std::string>()>& PesquisaProduto();
    static std::function<bool(std::string&, std::string&)>& DigitaPeriodo();
    static std::function<void()>& AbreClientesCF();
    static std::function<void()>& AbreCadastroClientes();

protected:
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool SobeLivre(QObject* obj) override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> pesquisa_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    bool okValidando_ = false;
    std::string carregado_;  // the customer whose contract is on the screen

    bool OkComFoco() const;
    void CriaControles();
    void CriaGrades();
    void LigaGrades();
    void CarregaPrazos();
    void MostraAtual();
    TContratoAbastecimento Contrato() const;
    void FalhaGrade(plat::qt::StringGrid* g, QWidget* aba, int col, int row);
    bool ProdutoDaGrade(plat::qt::StringGrid* g, QWidget* aba, int row, bool comPreco);
    bool NumeroDaGrade(plat::qt::StringGrid* g, QWidget* aba, int col, int row, const std::string& negativo,
                       const std::string& padraoFalha, bool zeroFalha, bool vazioZero);
    bool ValidaGrades();
};

extern TFAutAbast* FAutAbast;

// The option of the user's access rows that gives the contract screen its level.
inline constexpr const char* kOpcaoContratoAbastecimento = "AUTABAST";
// Opens the contract screen (one instance, a child of the main window, the user's level for it read
// first) or brings it to the front.
QWidget* AbreFAutAbast();
// Routes the customer screen's "TFAutAbast" opening to the contract screen.
void InstalaContratosAbastecimento();

#pragma once
// "Cadastro de Receitas": the optical prescriptions of one sale order, or, read-only, every
// prescription of one customer (the customer registry's opening, PConsultaReceitasCliente). The
// screen works on an in-memory list of prescriptions (TColReceitas) that its opener loads and, after
// Ok, stores; it reads the database only for lookups and writes only PARAFAT's calculation flag.
// Created by its opener, shown modally and freed by the opener.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/menuprin.h"
#include "platform/data/lookup.h"
#include "platform/data/rowset.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TColReceitas;
class TReceita;
namespace plat::db { class Connection; }
namespace plat::qt {
class GridHelper;
class LookupCombo;
class MaskedEdit;
class RowSetModel;
} // namespace plat::qt

// What the opener of an order edit hands over (no opener exists in this program; tests use it).
struct TAberturaPedidoReceitas {
    std::shared_ptr<TColReceitas> receitas;  // the order's prescriptions (the received list)
    std::string codPedido, tipoPedido = "55", codCliente, nomeCliente, codVendedor, nomeVendedor;
    std::string faturado = "N";
    struct Produto {
        std::string codProd, descricao, codGrade, grade;
        double quantidade = 0;
    };
    std::vector<Produto> produtos;  // the order's lens products
    std::string modoAbertura;       // "C" keeps Exclusão off
    std::string travaExclusao;      // "1" keeps the deletions off
};

class TFormReceitas : public QDialog, public TTelaComEdicao {
public:
    explicit TFormReceitas(QWidget* parent = nullptr);
    ~TFormReceitas() override;

    // The prescription being included or changed ("Inclusão", "Alteração"); else empty.
    std::string EdicaoAberta() const override {
        return modoReceita_ == "I" ? "Inclusão" : modoReceita_ == "A" ? "Alteração" : "";
    }

    // The customer registry's opening: every prescription of the customer, read-only; shown modally.
    bool PConsultaReceitasCliente(plat::db::Connection& con, const std::string& codCliente);
    // The same without the modal run (tests, and the opening above before it runs the dialog).
    void PreparaConsulta(plat::db::Connection& con, const std::string& codCliente);
    // The order edit as its opener prepares it (not shown).
    void PAbrePedido(plat::db::Connection& con, const TAberturaPedidoReceitas& abertura);

    // Hooks of the neighbouring screens (the program's defaults open them; tests replace them).
    static std::function<void(QWidget* dono)>& AbreCadastroMedico();
    static std::function<void(QWidget* dono)>& AbreCadastroCliente();
    // The customer search: the chosen code and name ("" when none).
    static std::function<std::pair<std::string, std::string>()>& PesquisaCliente();
    // The doctor search on a connection: the chosen code ("" when none).
    static std::function<std::string(QWidget* dono, plat::db::Connection&)>& PesquisaMedico();
    // The print settings screen's print entry and configuration entry.
    struct TPedidoImpressao {
        plat::db::Connection* con;
        TColReceitas* lista;
        plat::RowSet* marcas;
        std::string codCliente, codEmpresa, tipoPedido, codPedido;
        bool parcialFixo;      // "Parcial" chosen and locked (no sale number, or the customer registry's opening)
        bool parcialSugerido;  // "Parcial" chosen
        bool somenteParcial;   // the customer registry's opening: always partial
    };
    static std::function<void(QWidget* dono, const TPedidoImpressao&)>& ImprimeReceitas();
    static std::function<void(QWidget* dono)>& ConfiguraImpressaoReceitas();

    // Header.
    QLineEdit *NroVenda, *CodVendedor, *MostraVendedor;
    plat::qt::MaskedEdit *DataPrevistaEntrega, *DataEntrega;
    QTabWidget* pgcReceitas;
    QWidget *TabSheetConsulta, *TabSheetGraus;
    // "Consulta".
    plat::qt::MaskedEdit *DataReceita, *DataProgLaboratorio, *DataSaidaLab, *DataEntregaReceita;
    QLineEdit *CodMedico, *MostraMedico, *CodCliente, *MostraCliente, *Cor, *Observacao, *Tratamento, *NumReceita;
    QCheckBox *ChkAguardandoReceita, *ChkReceitaCancelada;
    plat::qt::LookupCombo* MostraStatusReceita;
    QPushButton *SpeedButton1, *BtIncluiClie;
    // "Graus": slot i = 0 far right (LOD), 1 far left (LOE), 2 near right (POD), 3 near left (POE).
    struct TSlot {
        QComboBox* Produto;
        QLineEdit *Esferico, *Cilindrico, *Eixo, *Dp, *Ap, *Prisma, *BasePrisma, *Adicao;  // Adicao null near
        QCheckBox* LenteEquilibrio;
    };
    TSlot Slots[4];
    QComboBox *&LOD_Produto = Slots[0].Produto, *&LOE_Produto = Slots[1].Produto, *&POD_Produto = Slots[2].Produto,
              *&POE_Produto = Slots[3].Produto;
    QCheckBox* cbBifocalMultifical;
    // Buttons.
    QPushButton *BtInc, *BtAlt, *BtExc, *btOk, *btCancelar, *BtSair, *BtIncOft, *BtAltOft, *BtExcOft, *btGravarOft,
        *BtCancelaOftal, *btImprimirOft, *BtConfig, *BtConfigImp;
    QTableView* GridReceitas;
    QCheckBox* CheckMarcarTodos;
    QLabel *Label6, *Painel1, *Painel2;
    QWidget* pnConfiguracaoDeReceita;
    QCheckBox* cbUtilizaValorAdicionalCalcGrauPerto;
    QPushButton* btOkConfig;
    QDialog* JanelaConfiguracao() const { return janelaConfig_; }

    // Memory tables.
    plat::RowSet kbmReceitas, kbmProd, KbmProdOriginal, PedidoC, sdsStatusReceita;

    // The lists: working, received (Cancelar goes back to it) and removed during the edit.
    TColReceitas& Lista() { return *lista_; }
    TColReceitas& Removidas() { return *removidas_; }
    std::string ModoReceita() const { return modoReceita_; }

    // Handlers (the buttons and keys run them; tests call them too).
    void BtAltClick();
    void BtExcClick();
    void btOkClick();
    void btCancelarClick();
    void BtSairClick();
    void BtIncOftClick();
    void BtAltOftClick();
    void BtExcOftClick();
    void btGravarOftClick();
    void BtCancelaOftalClick();
    void SpeedButton1Click();
    void BtIncluiClieClick();
    void GridReceitasCellClick();
    void GridReceitasDblClick();
    void CheckMarcarTodosClick();
    void btImprimirOftClick();
    void BtConfigImpClick();
    void BtConfigClick();
    void btOkConfigClick();
    void MostraStatusReceitaExit();
    void MostraStatusReceitaCloseUp();
    void LOD_AdicaoExit();
    void LOE_AdicaoExit();

    // Routines.
    void PHabilitaCamposAba(QWidget* aba, bool liga);
    void PLimpaCampos();
    void PAlternaBotoesReceita();
    void PCarregaReceitas(TColReceitas& lista);
    std::string FBuscaCampo(const std::string& coluna, const std::string& tabela, const std::string& valor,
                            const std::string& colunaChave);
    void PMostraReceita();
    void PGravaReceitaLista();
    void PMarcaTodas(bool marca);
    bool FTodasMarcadas();
    bool FLeParametroFat(const std::string& coluna);
    void PGravaParametroFat(const std::string& coluna, bool valor);
    // Checks.
    bool FValidaReceita();
    bool FValidaData(plat::qt::MaskedEdit* campo, const std::string& nome);
    bool FValidaPrevisaoEntrega();
    bool FValidaDataSaidaLab();
    bool FValidaDataEntregaReceita();
    bool FValidaMedico();
    bool FValidaCliente();
    bool FValidaStatus();
    bool FValidaStatusHabilitado();
    bool FValidaStatusEntregue();
    bool FValidaProdutoOlho(int slot, bool mensagens);
    bool FSemGraus();
    bool FValidaBifocal();
    bool FValidaItemLista(QComboBox* lista);
    bool FValidaGraus();
    bool FValidaValor(QLineEdit* campo);
    // Lens units.
    bool FVerificaQuantidadeInclusao(const std::string& produto);
    bool FVerificaQuantidadeAlteracao(const std::string& produto);
    bool FFaltamReceitas(bool mensagens);
    int FQuantidadeCanceladas(const std::string& codProd, const std::string& codGrade);
    void PDevolveProdutosReceita(TColReceitas& lista, const std::string& codigo);
    void PRefazProdutos();

    int UltimaTecla() const;
    void SetUltimaTecla(int tecla);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Monta();
    void FormKeyDown(QKeyEvent* k, bool& consumida);
    // The keys of a dropped list and its showing (true: handled).
    bool ListaSuspensa(QObject* obj, QEvent* event);
    bool SlotComValores(int slot) const;
    void PMovimentaProdutos();
    void PTomaUnidade(const std::string& codProd, const std::string& grade, int delta);
    void CampoSaida(QWidget* campo);
    void MostraCampo(QWidget* campo);
    std::string TextoCampo(QWidget* campo) const;
    std::string StatusEscolhido() const;
    std::string TextoProduto(int slot) const;
    bool EhReceitaAguardando() const;
    void HabilitaExcPorModo();
    TReceita* ReceitaDaLinha();

    plat::db::Connection* con_ = nullptr;
    std::shared_ptr<TColReceitas> lista_, recebida_, removidas_;
    std::string codCliente_, nomeCliente_, codPedido_, tipoPedido_ = "55";
    std::string modoReceita_, modoAbertura_, travaExclusao_, statusGravado_;
    bool listaAberta_ = false;
    bool listasProntas_ = false;  // the lists' watchers may look at the combos
    bool consulta_ = false;
    bool validando_ = false;
    plat::LookupBinding statusBinding_;
    int ultimaTecla_ = 0;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    QDialog* janelaConfig_ = nullptr;
};

#pragma once
// "Pesquisa de Produtos": the modal product picker. Openers create it into FPesqProduto when that
// is empty, show it modally and read CodProdutoPesq / DescricaoProdutoPesq afterwards.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "search-print/search/colunaspesquisa.h"
#include "search-print/search/parametrospesquisa.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QGroupBox;
class TRadioGroup;
namespace plat::db { class Connection; }
namespace plat::qt { class EscolhaAoMexer; class RowSetModel; class GridHelper; class LookupCombo; class WheelFilter; }

class TFPesqProduto : public QDialog {
public:
    // Runs on the main form's connection (cnMirvano) unless one is given.
    explicit TFPesqProduto(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFPesqProduto() override;

    QLineEdit* EdtDescProd;
    TRadioGroup* Ordenar;
    TRadioGroup* ProcuraPor;
    QLineEdit* edAplicacao;
    plat::qt::LookupCombo* cbbMostraAplic;
    TRadioGroup* rdgProdComEstoque;
    TRadioGroup* rdgProdDesativados;
    TRadioGroup* rdgProdBloqueados;
    QTableView* DbGridPesquisaProd;
    QTableWidget* GridAplic;
    QLabel* Imagem1;
    QLabel* lbEstoque1;
    QLabel* LbEstoque;
    QLabel* LbGrade1;
    QLabel* LbGrade;
    QLabel* LbEstSegundaFilial;
    QPushButton* BtNovaConsulta;
    QPushButton* BitBtn2;
    QPushButton* BtSair;
    QPushButton* BtProdSim;
    QPushButton* BtVoltar;
    QPushButton* btnMultiplasLocalizacoes;
    QGroupBox* gpbLegenda;
    QWidget* Panel1;
    QTableView* dbgEstoqueFiliais;
    QTableView* dbgLotes;

    // The result and the details (tests and callers read them).
    plat::RowSet& Resultado() { return *resultado_; }
    plat::RowSet& EstoqueFiliaisTabela() { return estoqueFiliais_; }
    plat::RowSet& LotesTabela() { return lotes_; }
    const std::string& UltimoSql() const { return ultimoSql_; }
    // One search; `similares` lists the similar products of the current row.
    void PPesquisaProd(bool similares);
    // Configuration of the grid (the popup's "Configurar Pesquisa").
    void PesquisaClick();
    void BtProdSimClick();
    void BtVoltarClick();
    void BtNovaConsultaClick();
    bool FTemSimilar(const std::string& codProd);
    // Row colours: the background of a row by its state, invalid for the grid's own.
    QVariant CorLinha(int linha) const;
    // Injected by tests: the configuration screen's run (default: TFConfPesq modal).
    static std::function<void()>& AbreConfPesq();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int r) override;

private:
    plat::db::Connection& con_;
    TParametrosPesquisa par_;
    int modoEmpresa_ = 0;
    bool veSegundaFilial_ = false;  // the configured company also sees a second branch's stock
    std::unique_ptr<plat::RowSet> resultado_;
    plat::qt::EscolhaAoMexer* escolha_;  // opened by Enter: nothing chosen until the clerk types or moves
    plat::RowSet aplicacoes_, estoqueFiliais_, lotes_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::unique_ptr<plat::qt::RowSetModel> modeloFiliais_, modeloLotes_;
    std::unique_ptr<plat::qt::GridHelper> gradeFiliais_, gradeLotes_;
    std::unique_ptr<plat::qt::WheelFilter> roda_;
    std::map<std::string, std::string> similares_;
    std::vector<std::string> codigosSimilares_;
    std::vector<TColunaPesquisa> colunas_;
    std::string textoSalvo_, codigoSalvo_;
    std::string ultimoSql_;
    double ultimoEstoque_ = 0;
    bool leuEstoque_ = false;
    bool aplicacoesAbertas_ = false;
    bool fechando_ = false;

    void FormCreate();
    void FormActivate();
    void FormClose();
    void EdtDescProdExit();
    void DbGridPesquisaProdExit();
    void DbGridPesquisaProdEnter();
    void PAcertaAplicacao();
    void PAtualizaDetalhes();
    void PCompoeGridAplic();
    void PChecaBtProdSim();
    void PTituloColunasPreco();
    void MontaGrade();
    void ChecaReferenciaCodBarra();
    void Fecha(int tecla);
    std::string ChaveBusca() const;
    std::string CampoAtual(const char* campo) const;
};

extern TFPesqProduto* FPesqProduto;

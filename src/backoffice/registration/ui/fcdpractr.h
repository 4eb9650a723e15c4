#pragma once
// "Cadastro de Praça de Trabalho": the work areas of the sales force (PRACTRA, one row per area and
// city; VENDEND.CODPRACA). An area is written city by city from the cities panel inside a
// transaction that each operation begins; Cancelar and closing roll it back. One instance
// (FCdPracTr), a child window of the main window, freed on close; the salespeople screen opens it.
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/registries/ui/registrobase.h"

class QComboBox;
class QLineEdit;
class QTableView;
class QWidget;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TFCdPracTr : public TFRegistro {
public:
    explicit TFCdPracTr(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCdPracTr() override;

    QLineEdit *CodPraca, *Descricao, *CodCidade;
    QPushButton *BtCidades, *BtIncCid, *BtExcCid, *BtVoltarCid;
    QTableView *GridPracTra, *GridCidades;
    QWidget* PnlCidades;
    QComboBox *cbEstados, *MostraCidade;
    plat::RowSet& QPracas() { return pracas_; }
    plat::RowSet& QPracTra() { return cidadesPraca_; }
    const std::string& Opcao() const { return modo_; }

    void FormActivate() override;
    void HabilitaOpcao();
    void PExecutaOpcao();
    bool CodPracaExit2();
    bool DescricaoExit2();
    bool CodCidadeExit2();
    void PMostraDados();
    void Voltacons();
    void ProximoCod();
    void PAlteracao();
    void PExclui();
    bool PracaVinculada(const std::string& codigo);
    void PImprime();

    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtListaClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtVoltarClick();
    void BtProximoClick();
    void BtAnteriorClick();
    void BtCidadesClick();
    void EscolheEstado(const std::string& uf);
    void BtIncCidClick();
    void BtExcCidClick();
    void SelecionaCidade(const std::string& codigo) { cidadeSelecionada_ = codigo; }
    void BtVoltarCidClick();

protected:
    void TeclaEsc() override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool TeclaEnter(QObject* obj) override;
    // Up is the controls' own here (the lists step back through their items).
    bool SobeLivre(QObject* obj) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;

private:
    plat::db::Connection& con_;
    int id_;
    plat::RowSet pracas_, cidadesPraca_;
    std::unique_ptr<plat::qt::RowSetModel> modeloPracas_, modeloCidades_;
    std::unique_ptr<plat::qt::GridHelper> gradePracas_, gradeCidades_;
    std::string descricaoCarregada_, cidadeSelecionada_, textoPesquisa_;
    bool estadoPorTecla_ = false;  // a key or the wheel is moving through the closed state list
    bool tomandoEstado_ = false;
    // Rows of the area the clerk's "-" deleted in the open transaction: an area left without rows
    // by them is the clerk's own to fill again, one left so by another station is gone.
    int cidadesRetiradas_ = 0;

    void TomaEstado();

    void AbrePracas();
    void AbreCidades(const std::string& codigo);
    bool PracasVazias();
    void Inicia();
    void Confirma();
    void Cancela();
    void AtualizaDescricao();
    // The rows deleted (none: another station deleted the area first).
    int ApagaArea(const std::string& codigo);
    // ApagaArea, or false with the reason told and the transaction rolled back.
    bool ApagaAreaOuDizPorque(const std::string& codigo, int& linhas);
    bool AreaAindaExiste(const std::string& codigo);
    void Falha(QWidget* w, const std::string& m, bool limpa);
    void PreencheCidadesDoEstado(const std::string& uf);
};

extern TFCdPracTr* FCdPracTr;

#pragma once
// "Cadastro de Países": the countries (PAISES) by the central bank's code. One instance
// (FCadPaises), a child window of the main window, opened by the customer screen's "Inclui Países"
// button. It reads through one query and writes each change with a statement of its own, in a
// transaction of its own.
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/registries/ui/registrobase.h"

class QLineEdit;
class QTableView;
class TPrintFast;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TFCadPaises : public TFRegistro {
public:
    explicit TFCadPaises(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCadPaises() override;

    QLineEdit *CodPais, *Descricao;
    QTableView* GridPesquisa;

    plat::RowSet& QryPaises() { return *paises_; }

    void FormActivate() override;
    void PHabilitaOpcao();
    void PTestaPermissao();
    void PExecutaOpcao();
    void PMostraDados();
    void PCamposLimpa();
    void PCamposEnabled(bool habilita);
    void PCamposVisiveis(bool visiveis);
    void POpVisiveis(bool visiveis);
    void PVoltaConsulta();
    bool FExistePais();
    bool FValidaCodigo();
    bool FValidaDescricao();
    void PIncluiPais();
    void PAlteraPais();
    void PExcluiPais();
    void PAtualizaConsulta();
    void PGeraImpressao(TPrintFast& impressora);

    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtListaClick();
    void BtVoltarClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtAnteriorClick();
    void BtProximoClick();
    void btnVideoTreiClick();

protected:
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool TeclaPropria(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> paises_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;

    bool gravou_ = false;  // the last write went through
    std::string Nivel();
    void Falha(QLineEdit* campo, const std::string& mensagem, bool limpa);
    // Runs one write in a transaction of its own; false after the rollback and the warning.
    bool Escreve(const std::string& sql, bool comNome, const std::string& erro);
};

extern TFCadPaises* FCadPaises;

#pragma once
// "Configuração de Impressão": how prescriptions print (partial or total, text or graphic, one or two
// copies), with the stored default that skips the screen. Opened by the prescription screen to print
// (PImprimeReceitas) or only to configure the default (PConfigura); the caller frees it.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"

class QCheckBox;
class QPushButton;
class TColReceitas;
class TParaimpreceita;
class TRadioGroupClique;
namespace plat::db { class Connection; }

class TFormConfigImpressaoReceita : public QDialog {
public:
    explicit TFormConfigImpressaoReceita(QWidget* parent = nullptr);
    ~TFormConfigImpressaoReceita() override;

    bool Imprimindo = false;
    // Opened from the customer registry: the partial form always, whatever the stored default says.
    bool SomenteParcial = false;
    TRadioGroupClique *rgParcialTotal, *rgMatricialGrafica, *RgNumCopias;
    QCheckBox* cbSalvaAltPadraoNaoMostraImp;
    QPushButton *btOk, *BtSair, *BtLimpaConf;

    // The print entry: the marked rows of `marcas` (Marcador "M", CodReceita, CodEmpresa, NroVenda)
    // choose the prescriptions of `lista`; the caller's table is left unfiltered.
    void PImprimeReceitas(plat::db::Connection& con, TColReceitas& lista, plat::RowSet* marcas,
                          const std::string& codCliente, const std::string& codEmpresa, const std::string& tipoPedido,
                          const std::string& codPedido);
    void PConfigura();

    // The lists each form prints (new lists sharing the caller's records).
    std::unique_ptr<TColReceitas> FListaParcial(TColReceitas& lista, plat::RowSet* marcas);
    std::unique_ptr<TColReceitas> FListaTotal(plat::db::Connection& con, TColReceitas& lista, plat::RowSet* marcas,
                                              const std::string& codPedido, const std::string& codEmpresa);
    static std::unique_ptr<TColReceitas> FDuplicaLista(const TColReceitas& lista);

    void btOkClick();
    void BtSairClick();
    void BtLimpaConfClick();
    void rgParcialTotalClick();
    void PCarregaConfiguracao(bool controles);
    void PGravaConfiguracao();
    void PLimpaCampos();

    // Shows the screen modally; true when it closed through Ok (tests answer it).
    static std::function<bool(TFormConfigImpressaoReceita&)>& Executa();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool DuasCopias() const;
    std::unique_ptr<TParaimpreceita> FParaimpreceita;
};

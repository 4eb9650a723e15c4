#pragma once
// TFPesqReferencia, " Referência ": the products of the company that carry one reference, so the
// user picks one. Created and freed by the product frame for one validation.
#include <memory>
#include <string>

#include <QDialog>

#include "platform/data/rowset.h"

class QTableView;
namespace plat::db { class Connection; }
namespace plat::qt {
class RowSetModel;
class GridHelper;
} // namespace plat::qt

class TFPesqReferencia : public QDialog {
public:
    explicit TFPesqReferencia(plat::db::Connection& conexao, QWidget* parent = nullptr);
    ~TFPesqReferencia() override;

    // More than one product of the company (inactive ones too) carries exactly that reference.
    static bool FContaReferencias(plat::db::Connection& conexao, const std::string& codEmpresa,
                                  const std::string& referencia);
    bool FContaReferencias(const std::string& codEmpresa, const std::string& referencia) {
        return FContaReferencias(conexao_, codEmpresa, referencia);
    }
    // Loads the active products of the reference held in `codigo`; with more than one shows the
    // choice and, confirmed, writes the chosen code into `codigo`; with one writes that code.
    void PMostraReferencias(const std::string& codEmpresa, std::string& codigo);
    void PCarregaReferencias(const std::string& codEmpresa, const std::string& referencia);
    // The current row's code when the list is open and the choice was confirmed; else empty.
    std::string FCodigoEscolhido() const;

    // Shows the choice; tests replace it (true: confirmed on the current row).
    static std::function<bool(TFPesqReferencia&)>& Mostra();

    QTableView* DBGridRef;
    plat::RowSet Referencia;

private:
    plat::db::Connection& conexao_;
    bool confirmado_ = false;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};

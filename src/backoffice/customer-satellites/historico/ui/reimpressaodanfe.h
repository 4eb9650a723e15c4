#pragma once
// "Reimpressão de DANFE (NF-e)": the main menu's way to the NF-e sending screen. The clerk names an
// invoice of the logged branch by number and series; it is checked and its DANFE printed (or
// e-mailed again) as the customer history does it for an invoice of its lists.
#include <QDialog>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class THistoricoDados;
namespace plat::db {
class Connection;
}

class TFReimpressaoDanfe : public QDialog {
public:
    explicit TFReimpressaoDanfe(plat::db::Connection& conexao, QWidget* parent = nullptr);
    ~TFReimpressaoDanfe() override;

    QLineEdit *edtNumero, *edtSerie;
    QPushButton *BtImprimir, *BtEmail, *BtSair;

    // The typed invoice checked, then its DANFE printed, or e-mailed with `email`.
    void Executa(bool email);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    // The series of the branch's invoice of that number, electronic or not, as stored ("01" for "1"
    // typed, "1" for "01"); empty when the branch issued no such invoice.
    std::string SerieGuardada(const std::string& numero, const std::string& serie);

    std::unique_ptr<THistoricoDados> dados_;
};

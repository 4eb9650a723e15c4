#pragma once
// "Seleção de Status": the customer statuses to filter by, as quoted codes joined by ",".
#include <QDialog>

#include <string>

class QListWidget;
class QPushButton;
namespace plat::db { class Connection; }

class TFSeleStatus : public QDialog {
public:
    explicit TFSeleStatus(QWidget* parent = nullptr);

    QListWidget* CheckListBox1;
    QPushButton *BtOk, *BtCancela, *BtMarcaTodos, *BtDesmarcaTodos;

    // The statuses of CLASCLI with those whose code occurs in `atual` checked; the checked codes
    // after "&Ok" ("" after "&Cancela", or when nothing is checked or there is no status).
    std::string PSelecionaStatus(plat::db::Connection& con, const std::string& atual);
    // The answer from the checked entries (also used by tests without showing the dialog).
    std::string Resultado() const;
    // Fills the list; false (with the message) when there is no status.
    bool Carrega(plat::db::Connection& con, const std::string& atual);

protected:
    void showEvent(QShowEvent* event) override;
};

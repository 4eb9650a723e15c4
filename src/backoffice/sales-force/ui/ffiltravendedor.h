#pragma once
// "Filtra vendedores": the route that restricts the salespeople listing. Its answer is
// RotaEscolhida: the route's code, empty for no filter (also after Esc), or "CANCELA".
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;
class TLookupBox;
namespace plat::db { class Connection; }

extern std::string RotaEscolhida;

class TFFiltraVendedor : public QDialog {
public:
    explicit TFFiltraVendedor(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFFiltraVendedor() override;

    QLineEdit* CodRota;
    TLookupBox* MostraRota;
    QPushButton *BtOk, *BtCancelar;

    bool CodRotaExit2();
    void BtOkClick();
    void BtCancelarClick();
    // Shows the screen modally and answers RotaEscolhida.
    static std::string Escolhe(QWidget* dono);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    int ultimaTecla_ = 0;
};

extern TFFiltraVendedor* FFiltraVendedor;

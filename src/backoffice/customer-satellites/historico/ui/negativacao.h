#pragma once
// TClienteNegativadoSPCSerasa: whether the customer is listed with the credit-protection bureaus,
// and the release ("baixa") an authorised user records, unblocking the customer on request.
// The customer history puts it at the bottom of its summary tab while the switch is on.
#include <string>

#include <QGroupBox>

#include "platform/datetime/datetime.h"

class QPushButton;
class QRadioButton;
class QLabel;

namespace plat::db {
class Connection;
}
namespace plat::qt {
class MaskedEdit;
}

class TClienteNegativadoSPCSerasa : public QGroupBox {
public:
    // Reads and saves on `conexao`, or on the process's shared connection.
    explicit TClienteNegativadoSPCSerasa(QWidget* owner = nullptr, plat::db::Connection* conexao = nullptr);
    ~TClienteNegativadoSPCSerasa() override;

    // The listing state of a customer, as loaded.
    struct TNegativacao {
        std::string codCliente;
        int negativado = 0;
        TDateTime dataNegativacao, dataBaixa;
        std::string bloqueado;
    };

    // Loads the customer (nothing for an empty code) and shows its state.
    void PCarregaCliente(const std::string& codCliente);
    void PMostraNegativacao(const TNegativacao& cliente);
    void btnBaixarClick();
    const TNegativacao& Cliente() const { return cliente_; }

    QRadioButton* rbtNegativadoSPCSerasa;
    QLabel *lblDataNegativacao, *lblDataBaixa;
    plat::qt::MaskedEdit *mskDataNegativacao, *mskDataBaixa;
    QPushButton* btnBaixar;

    // The panel on show, one per process.
    static TClienteNegativadoSPCSerasa* Atual;

private:
    plat::db::Connection& con_;
    TNegativacao cliente_;
};

// The customer history's demo: the demo customer's purchases and overdue receivables as the
// history frame computes them.
#include <iostream>
#include <string>

#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customer-satellites/historico/ui/historicocli.h"

#include <QLabel>
#include <QLineEdit>

// Uses the history frame without showing it and reads the totals from its labels and fields. The
// frame is initialised first, then given the customer's code, and only then asked for the note,
// the history and the due dates. It returns 0 whatever the figures are, so only an exception stops
// the caller here.
int DemoHistorico(plat::db::Connection& conexao) {
    TFHistoricoCli quadro(nullptr, &conexao);
    quadro.PInicializa();
    quadro.CodigoCliente = "00000001";
    quadro.PMostraObservacao();
    quadro.PMontaHistorico();
    quadro.PMontaVencimentos();
    auto texto = [](const QString& t) { return plat::qt::FromQString(t); };
    const std::string linha = "Histórico " + quadro.CodigoCliente + ": Total compra " +
                              texto(quadro.TotalGeralCompras->text()) + ", Total pedidos " +
                              texto(quadro.TotalDePedidos->text()) + ", Vencidos " +
                              texto(quadro.lblTotalVencidos->text());
    // The text is put together in the program's code page and converted once, as a whole line, for
    // the console.
    std::cout << plat::Cp1252ToUtf8(linha) << "\n";
    return 0;
}

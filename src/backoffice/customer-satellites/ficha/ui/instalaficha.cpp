/*
 * Fills the three TSatelitesCliente hooks with lambdas, so the code that calls a hook needs no
 * include of the screens it opens. The record hook passes the customer's data on by value, while
 * the photo and delivery-place hooks create their single window on first use and load the customer
 * into it before showing it.
 */
#include "backoffice/customer-satellites/ficha/ui/instalaficha.h"

#include <QLineEdit>

#include "core/ui/menuprin.h"
#include "platform/qt/qttext.h"
#include "backoffice/customer-satellites/ficha/ui/fcadcliefoto.h"
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"
#include "backoffice/customer-satellites/ficha/ui/frmlocalentrega.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/exchanges/ui/frames.h"

void InstalaSatelitesFicha() {
    TSatelitesCliente::Ficha() = [](const TSatelitesCliente::TDadosCliente& d, QWidget*) {
        AbreFichaCadastral({d.codigo, d.nome, d.cgccpf, d.endereco, d.numero, d.bairro, d.estado, d.codCidade, d.cep,
                            d.fone, d.prefixoCelular, d.celular, d.email});
    };
    TSatelitesCliente::Fotos() = [](const std::string& codigo, const std::string& nome, const std::string& modo,
                                    QWidget*) {
        // Kept after closing and reused by the next opening.
        if (!TFCadClieFoto::Instancia()) TFCadClieFoto::Instancia() = new TFCadClieFoto();
        TFCadClieFoto* tela = TFCadClieFoto::Instancia();
        tela->CodCliente->setText(plat::qt::ToQString(codigo));
        tela->NomeCliente->setText(plat::qt::ToQString(nome));
        tela->ModoCadastro = modo;
        tela->exec();
    };
    TSatelitesCliente::Locais() = [](const std::string& codigo, QWidget*) {
        if (!TFrmLocalEntrega::Instancia()) TFrmLocalEntrega::Instancia() = new TFrmLocalEntrega();
        TFrmLocalEntrega* tela = TFrmLocalEntrega::Instancia();
        // An empty code leaves the customer frame as it was. Otherwise the code must be set before
        // FValidaCliente runs, and the exit handler below follows in both cases.
        if (!codigo.empty()) {
            tela->frameCliente->edCodCliente->setText(plat::qt::ToQString(codigo));
            tela->frameCliente->FValidaCliente();
        }
        tela->frameClienteedCodClienteExit();
        TrazParaFrente(tela);
    };
}

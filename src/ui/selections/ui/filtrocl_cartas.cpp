// Letters from the customer selection (mode 0): the tab "Dados para Cartas", the documents of the
// selected customers, and the letters in text or graphic mode with their e-mail.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "search-print/search/ui/radiogroup.h"
#include "ui/selections/ui/filtrocl.h"

// Creates the controls of the letters tab and stacks them in one column. tsDadosCartas must
// already exist, and the control pointers are usable only after this has run. Run it once: Qt does
// not put a second layout on a widget that has one.
void TFFiltroCl::CriaAbaCartas() {
    auto* l = new QVBoxLayout(tsDadosCartas);
    edtCodCarta = new QLineEdit(tsDadosCartas);
    // Each object name equals the member's name, so a control can be found by name through Qt's
    // object tree.
    edtCodCarta->setObjectName("edtCodCarta");
    edtCodCarta->setMaxLength(2);
    MostraCarta = new plat::qt::LookupCombo(tsDadosCartas);
    MostraCarta->setObjectName("MostraCarta");
    // The two mode buttons share a parent, so Qt makes them exclude each other; neither is ticked
    // here.
    rbModoTexto = new QRadioButton("Modo texto", tsDadosCartas);
    rbModoTexto->setObjectName("rbModoTexto");
    rbModoGrafico = new QRadioButton(plat::qt::ToQString("Modo gráfico"), tsDadosCartas);
    rbModoGrafico->setObjectName("rbModoGrafico");
    // The due and issue dates, start and end, use the same mask: two, two and four digit positions
    // parted by slashes.
    edtVencInic = new plat::qt::MaskedEdit("!99/99/9999;1;_", tsDadosCartas);
    edtVencInic->setObjectName("edtVencInic");
    edtVencFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", tsDadosCartas);
    edtVencFim->setObjectName("edtVencFim");
    edtEmissaoInic = new plat::qt::MaskedEdit("!99/99/9999;1;_", tsDadosCartas);
    edtEmissaoInic->setObjectName("edtEmissaoInic");
    edtEmissaoFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", tsDadosCartas);
    edtEmissaoFim->setObjectName("edtEmissaoFim");
    rgTipoCarta = new TRadioGroup("Tipo de Carta", {"Simples", "Cobrança"}, 2, tsDadosCartas);
    rgTipoCarta->setObjectName("rgTipoCarta");
    // Starts on the first type, "Simples"; the document order below gets no initial choice here.
    rgTipoCarta->SetItemIndex(0);
    chkTodasFiliais = new QCheckBox("Todas as Filiais", tsDadosCartas);
    chkTodasFiliais->setObjectName("chkTodasFiliais");
    rgOrdenarDocs = new TRadioGroup("Ordenar Docs Selecionados", {"Cliente/Dt. Vencimento", "Cliente/Documento"}, 1,
                                    tsDadosCartas);
    rgOrdenarDocs->setObjectName("rgOrdenarDocs");
    BtConfigEmail = new QPushButton("Configurar envio e-mail", tsDadosCartas);
    BtConfigEmail->setObjectName("BtConfigEmail");
    // The order of this list is the order on screen, top to bottom. The element type is spelled
    // out because the pointers are of different classes and no common type would be deduced. The
    // tab is the parent of the controls and frees them.
    for (QWidget* w : std::initializer_list<QWidget*>{edtCodCarta, MostraCarta, rbModoTexto, rbModoGrafico, edtVencInic,
                                                      edtVencFim, edtEmissaoInic, edtEmissaoFim, rgTipoCarta,
                                                      chkTodasFiliais, rgOrdenarDocs, BtConfigEmail})
        l->addWidget(w);
}

void TFFiltroCl::ConectaCartas() {}
// Returns true whatever the tab contains.
bool TFFiltroCl::FValidaCartas() { return true; }
void TFFiltroCl::PSelecionaCartas() {}
void TFFiltroCl::PDocumentosCliente() {}
void TFFiltroCl::PMarcaDocumento() {}
void TFFiltroCl::PIncluiDocumentos() {}
void TFFiltroCl::PConfiguraEmail() {}
void TFFiltroCl::PCorpoEmail() {}
void TFFiltroCl::PImprimirCartasClick() {}
void TFFiltroCl::PTipoCartaClick() {}

// Letters from the customer selection (mode 0): the tab "Dados para Cartas", the documents of the
// selected customers, and the letters in text or graphic mode with their e-mail.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <map>
#include <set>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/juros.h"
#include "core/movimentos.h"
#include "core/ui/menuprin.h"
#include "core/validadata.h"
#include "nfe/ui/enviaremail.h"
#include "platform/qt/teclas.h"
#include "platform/data/dataset.h"
#include "platform/data/lookup.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/stringgrid.h"
#include "platform/text/text.h"
#include "records/vendas.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/selections/ui/cartas/enviaemail.h"
#include "backoffice/selections/ui/cartas/envioscartas.h"
#include "backoffice/selections/ui/cartas/frmcarta.h"
#include "backoffice/selections/ui/cartas/mostracorpoemail.h"
#include "backoffice/selections/ui/cartas/relcartas.h"
#include "backoffice/selections/ui/cartas/selecaodocumentos.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/filtrocl_comum.h"
#include "backoffice/selections/ui/filtrocl_dados.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using filtrocl::Rotulo;
using filtrocl::Texto;

namespace {

// The order matters: cells are written and read by column number. The length matters too, because
// DefineColunas treats 7 titles as the simple layout.
const std::vector<std::string> kTitulosSimples = {"Marcar", "Codigo", "Cliente", "Bairro", "Cidade", "Cep", "Dt. Aniver."};
// Eight columns, and PMarcaDocumento recognises a collection grid by that count. Columns 1, 2, 4
// and 5 (company, customer, type, document) are joined again on printing to find the hidden data,
// so moving one breaks that lookup.
const std::vector<std::string> kTitulosCobranca = {"Marcar",    "Empresa",   "Cliente", "Dt. Vencimento",
                                                   "Tp. Docto", "Documento", "Valor",   "Dt. Emissão"};
// Markers that PImprimirCartasClick looks for in a text letter of type "Simples". Finding one
// refuses the letter, because a simple grid has no document row to supply the values.
const char* const kMarcadoresCobranca[] = {"$DOCUMENTO",  "$TIPODOCTO",     "$DTVENCIMENTO", "$VALORORIG",
                                           "$NOVOVALOR",  "$JUROS",         "$VLRJUROS",     "$TOTVALORORIG",
                                           "$TOTNOVOVALOR", "$TOTVLRJUROS", "$NUMDOCCLIENTE", "$TIPODOCCLIENTE"};

// What the letters keep beside the screen: the letter list, the documents' hidden situation and
// company (by document, so the grid's sorting cannot separate them), the body editor.
// The letter list lives as a child of its lookup, so the lookup lets go of it before it goes.
struct TListaCartas : QObject {
    using QObject::QObject;
    plat::RowSet linhas;
};

// One instance per screen, reached through EstadoCartas. It keeps the letters' private data out of
// the form class.
struct TEstadoCartas {
    TListaCartas* lista = nullptr;
    // Key from ChaveDocumento; the value is the situation first and the company second. Emptied
    // and refilled together with the grid, so its entries match the rows on show.
    std::map<std::string, std::pair<std::string, std::string>> ocultos;
    // A guarded pointer: the dialog is a child of the screen, and the pointer turns null by itself
    // when the dialog is destroyed.
    QPointer<TFMostraCorpoEmail> corpo;
    QObject* teclas = nullptr;
};
// Keyed by the screen's address. The entry has to go when the screen does, otherwise a later
// screen created at the same address would inherit the old letter list pointer and documents.
std::map<const TFFiltroCl*, std::unique_ptr<TEstadoCartas>>& EstadosCartas() {
    static std::map<const TFFiltroCl*, std::unique_ptr<TEstadoCartas>> m;
    return m;
}
// Creates the state on first use. The reference stays valid while other screens come and go,
// because the map holds a pointer to the state and not the state itself.
TEstadoCartas& EstadoCartas(const TFFiltroCl* f) {
    auto& e = EstadosCartas()[f];
    if (!e) e = std::make_unique<TEstadoCartas>();
    return *e;
}

// Looks for digits instead of testing for an empty text, so a mask holding just separators and
// placeholders still counts as blank.
bool EmBranco(const plat::qt::MaskedEdit* e) { return plat::OnlyDigits(e->Texto()).empty(); }

// Builds the same key from a bare customer code and from the grid's "code - name" cell, since the
// first 8 characters are kept. Company "01", customer "00000012 - Nome", type "DP" and document
// "123" give "01|00000012|DP|123".
std::string ChaveDocumento(const std::string& empresa, const std::string& cliente, const std::string& tipo,
                           const std::string& documento) {
    return empresa + "|" + cliente.substr(0, 8) + "|" + tipo + "|" + documento;
}

// Switches the documents grid between the two layouts: column count, titles, widths and read-only
// columns. It does not empty the rows; callers that refill the grid call Limpa first.
void DefineColunas(plat::qt::StringGrid* g, const std::vector<std::string>& titulos) {
    g->setColumnCount(static_cast<int>(titulos.size()));
    QStringList t;
    for (const auto& s : titulos) t << ToQString(s);
    g->setHorizontalHeaderLabels(t);
    // The mark column's title in red, centred.
    if (auto* h = g->horizontalHeaderItem(0)) {
        h->setForeground(Qt::red);
        h->setTextAlignment(Qt::AlignCenter);
    }
    g->setColumnWidth(0, 40);
    // Seven titles mean the simple layout, where column 4 is the city and column 6 the birthday as
    // "dd/mm".
    if (titulos.size() == 7) {
        g->setColumnWidth(4, 100);
        g->setColumnWidth(6, 60);
    }
    // No cell can be typed over, so marks change through PMarcaDocumento or code that also keeps
    // the counter.
    for (int c = 0; c < g->columnCount(); ++c) g->SomenteLeitura.insert(c);
}

// Reads back the total shown on screen. The thousands points are removed before the conversion:
// "1.234,56" becomes "1234,56".
double LeTotal(const QLineEdit* e) {
    double v = 0;
    plat::TryStrToFloat(plat::StringReplace(FromQString(e->text()), ".", "", true), v);
    return v;
}

// The letter checks on Enter, the documents grid's marking keys and "Todas as Filiais": seen by
// the application before the screen's own key handling moves the focus.
class TTeclasCartas : public QObject {
public:
    // Installed on the application, so it sees events before the target widget and that widget's
    // own filters. As a child of the screen it is destroyed with it, and Qt then drops the filter.
    explicit TTeclasCartas(TFFiltroCl* f) : QObject(f), f_(f) { qApp->installEventFilter(this); }

protected:
    // Returning true swallows the event. The field checks return the negated result, so a refused
    // value stops the key and keeps the focus in the field, while an accepted one lets the key go
    // on to the screen's normal handling.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        // Only what the user does: nothing else touches the screen (it may be going away).
        if (ev->type() == QEvent::ShortcutOverride || ev->type() == QEvent::KeyPress) {
            // Esc on the open letter list empties the letter code (the list closes itself on the
            // shortcut check, before the key arrives).
            auto* k = static_cast<QKeyEvent*>(ev);
            if (k->key() == Qt::Key_Escape && f_->MostraCarta->view()->isVisible()) {
                f_->MostraCarta->hidePopup();
                // The box and the lookup are emptied together, so that they never show different
                // letters.
                f_->edtCodCarta->clear();
                f_->MostraCarta->SetKeyValue(plat::Variant(std::string()));
                f_->edtCodCarta->setFocus();
                return true;
            }
        }
        if (ev->type() != QEvent::MouseButtonDblClick && ev->type() != QEvent::KeyPress) return false;
        // Mouse events of a table arrive at its viewport, whereas key events arrive at the grid
        // itself; that is why this test and the key test below compare with different objects.
        if (ev->type() == QEvent::MouseButtonDblClick && f_->Tag() == TFFiltroCl::mdCartas &&
            obj == f_->GridDocs->viewport()) {
            f_->PMarcaDocumento();
            return true;
        }
        if (ev->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(ev);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter and Space toggle the current row here, and the key is consumed so that Enter does
        // not also move the focus.
        if (f_->Tag() == TFFiltroCl::mdCartas && obj == f_->GridDocs &&
            (enter || k->key() == Qt::Key_Space)) {
            f_->PMarcaDocumento();
            return true;
        }
        // Tab checks the field it leaves as Enter does.
        if (!enter && !plat::qt::TabAdiante(k)) return false;
        // The code box and the lookup share one check, because both stand for the same letter
        // code.
        if (obj == f_->edtCodCarta || obj == f_->MostraCarta) return !ValidaCampo(0);
        if (obj == f_->edtVencInic) return !ValidaCampo(1);
        if (obj == f_->edtVencFim) return !ValidaCampo(2);
        if (obj == f_->edtEmissaoInic) return !ValidaCampo(3);
        if (obj == f_->edtEmissaoFim) return !ValidaCampo(4);
        // Enter on the last option of the tab continues on "Dados Cliente". Tab is not caught here
        // and moves the focus as usual.
        if (obj == f_->chkTodasFiliais && enter) {
            f_->PageControl1->setCurrentWidget(f_->tsDadosCliente);
            return true;
        }
        return false;
    }

private:
    // Defined further down, because it needs TChecagensCartas complete.
    bool ValidaCampo(int n);
    TFFiltroCl* f_;
};

// The checks, each with its own failure (letters tab, field emptied or not, focus back).
struct TChecagensCartas {
    TFFiltroCl& f;
    TEstadoCartas& e;

    // Shows the message and returns false, so that a check can end with "return Falha(...)". The
    // tab comes forward before the focus is set, since the field may be on a page that is hidden
    // when "&Ok" is pressed.
    bool Falha(QWidget* campo, const std::string& mensagem, bool limpa) {
        plat::ShowMessage(plat::MsgKind::Warning, mensagem);
        f.PageControl1->setCurrentWidget(f.tsDadosCartas);
        if (limpa) {
            if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(campo)) m->Clear();
            else if (auto* l = qobject_cast<QLineEdit*>(campo)) l->clear();
        }
        campo->setFocus();
        return false;
    }

    // Besides answering, it leaves the list's cursor on the letter found. Callers read CARTA,
    // CORPO and RODAPE from that row, so call it right before reading them and do not move the
    // cursor in between.
    bool LocalizaCarta(const std::string& codigo) {
        for (e.lista->linhas.First(); !e.lista->linhas.Eof(); e.lista->linhas.Next())
            if (e.lista->linhas.FieldByName("CODCARTA").AsString() == codigo) return true;
        return false;
    }

    // With `peloOk` a blank code is refused; when the user merely leaves the field, a blank is
    // accepted so that the other fields stay reachable. A disabled box passes.
    bool Carta(bool peloOk) {
        if (!f.edtCodCarta->isEnabled()) return true;
        const std::string texto = Texto(f.edtCodCarta);
        if (texto.empty()) {
            if (peloOk) return Falha(f.edtCodCarta, "Código da carta não selecionado.", false);
            return true;
        }
        // Pads to the two characters used for the comparison with CODCARTA: "7" becomes "07". The
        // padded code goes back into the box.
        const std::string codigo = StrZero(texto, 2);
        f.edtCodCarta->setText(ToQString(codigo));
        if (!LocalizaCarta(codigo)) {
            // The lookup is emptied too, otherwise it would go on showing the previous letter
            // beside an empty code.
            f.MostraCarta->SetKeyValue(plat::Variant(std::string()));
            return Falha(f.edtCodCarta, "Código da carta não cadastrado.", true);
        }
        f.MostraCarta->SetKeyValue(plat::Variant(codigo));
        // Text mode needs CARTA and graphic mode needs CORPO, both from the row LocalizaCarta
        // stopped at. With neither mode chosen both tests are skipped; PImprimirCartasClick then
        // insists on a choice.
        if (f.rbModoTexto->isChecked() && plat::Trim(e.lista->linhas.FieldByName("CARTA").AsString()).empty())
            return Falha(f.edtCodCarta, "A carta selecionada não tem texto formatado.", true);
        if (f.rbModoGrafico->isChecked() && plat::Trim(e.lista->linhas.FieldByName("CORPO").AsString()).empty())
            return Falha(f.edtCodCarta, "A carta selecionada não tem gráfico formatado.", true);
        return true;
    }

    // A date box: completed; blank becomes `padrao`; the end not before the start.
    bool Data(plat::qt::MaskedEdit* campo, const std::string& padrao, plat::qt::MaskedEdit* inicio) {
        // A disabled box passes untouched. The four date boxes are disabled for simple letters, so
        // those letters are not held to any period.
        if (!campo->isEnabled()) return true;
        std::string texto = EmBranco(campo) ? padrao : plat::Trim(campo->Texto());
        // The current year is handed over for completing the typed date. Whatever still does not
        // convert is refused and emptied.
        texto = CompletaDataAno(texto, plat::YearOf(plat::Date()));
        TDateTime data;
        if (texto.empty() || !plat::TryStrToDate(texto, data)) return Falha(campo, "Data inválida.", true);
        // The full date is written back because PDocumentosCliente later converts the box's text
        // with StrToDate and has no check of its own.
        campo->SetValue(plat::FormatDateTime("dd/mm/yyyy", data));
        // The comparison is skipped when the start does not convert. Equal dates pass, so a period
        // of a single day is allowed.
        if (inicio) {
            TDateTime d0;
            if (plat::TryStrToDate(plat::Trim(inicio->Texto()), d0) && data < d0)
                return Falha(campo, "Data final não pode ser menor que a inicial.", true);
        }
        return true;
    }

    // Stops at the first failure, so the user gets one message at a time. Each start date is
    // checked before its end, because the end is compared with the completed start. With
    // everything blank, both periods run from 01/01/1901 to the working date.
    bool Todas(bool peloOk) {
        return Carta(peloOk) && Data(f.edtVencInic, "01/01/1901", nullptr) &&
               Data(f.edtVencFim, plat::DateToStr(DataTrabalho()),
                    f.edtVencInic) &&
               Data(f.edtEmissaoInic, "01/01/1901", nullptr) &&
               Data(f.edtEmissaoFim, plat::DateToStr(DataTrabalho()),
                    f.edtEmissaoInic);
    }
};

// Runs a single check by number while the user types. Here the letter code may stay blank;
// FValidaCartas is the stricter check used by "&Ok".
bool TTeclasCartas::ValidaCampo(int n) {
    TChecagensCartas c{*f_, EstadoCartas(f_)};
    const std::string hoje = plat::DateToStr(DataTrabalho());
    switch (n) {
    case 0: return c.Carta(false);
    case 1: return c.Data(f_->edtVencInic, "01/01/1901", nullptr);
    case 2: return c.Data(f_->edtVencFim, hoje, f_->edtVencInic);
    case 3: return c.Data(f_->edtEmissaoInic, "01/01/1901", nullptr);
    default: return c.Data(f_->edtEmissaoFim, hoje, f_->edtEmissaoInic);
    }
}

QGroupBox* Grupo(const char* nome, const std::string& titulo, QWidget* pai) {
    auto* g = new QGroupBox(ToQString(titulo), pai);
    g->setObjectName(nome);
    return g;
}

} // namespace

// ---- the tab ---------------------------------------------------------------------------------------

void TFFiltroCl::CriaAbaCartas() {
    // Only creates and lays out the controls. ConectaCartas must run afterwards, as it wires them,
    // fills the letter list and applies the initial letter type.
    QWidget* p = tsDadosCartas;
    auto* l = new QVBoxLayout(p);

    QGroupBox* gbCarta = Grupo("gbCartaPadrao", "Carta Padrão", p);
    auto* lc = new QHBoxLayout(gbCarta);
    lc->addWidget(Rotulo("lbCodCarta", "Código", gbCarta));
    edtCodCarta = new QLineEdit(gbCarta);
    edtCodCarta->setObjectName("edtCodCarta");
    // Same width as the padding in the letter check; a longer limit would admit codes that can
    // never match after StrZero(…, 2).
    edtCodCarta->setMaxLength(2);
    edtCodCarta->setFixedWidth(40);
    lc->addWidget(edtCodCarta);
    MostraCarta = new plat::qt::LookupCombo(gbCarta);
    MostraCarta->setObjectName("MostraCarta");
    lc->addWidget(MostraCarta, 1);
    rbModoTexto = new QRadioButton("Modo texto", gbCarta);
    rbModoTexto->setObjectName("rbModoTexto");
    rbModoGrafico = new QRadioButton(ToQString("Modo gráfico"), gbCarta);
    rbModoGrafico->setObjectName("rbModoGrafico");
    lc->addWidget(rbModoTexto);
    lc->addWidget(rbModoGrafico);
    l->addWidget(gbCarta);

    QGroupBox* gbVenc = Grupo("gbPeriodoVencidos", "Seleção por Período ", p);
    auto* lv = new QHBoxLayout(gbVenc);
    lv->addWidget(Rotulo("lbVencidos", "Vencidos", gbVenc));
    edtVencInic = new plat::qt::MaskedEdit("!99/99/9999;1;_", gbVenc);
    edtVencInic->setObjectName("edtVencInic");
    edtVencFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", gbVenc);
    edtVencFim->setObjectName("edtVencFim");
    lv->addWidget(edtVencInic);
    lv->addWidget(Rotulo("lbVencidosA", "a", gbVenc));
    lv->addWidget(edtVencFim);
    l->addWidget(gbVenc);

    rgTipoCarta = new TRadioGroup("Tipo de Carta", {"Simples", "Cobrança"}, 2, p);
    rgTipoCarta->setObjectName("rgTipoCarta");
    // Set before ConectaCartas assigns onClick, so PTipoCartaClick is called explicitly there to
    // bring the screen in line with this choice.
    rgTipoCarta->SetItemIndex(0);
    l->addWidget(rgTipoCarta);

    QGroupBox* gbEmissao = Grupo("gbDataEmissao", "Seleção por Data de Emissão", p);
    auto* le = new QHBoxLayout(gbEmissao);
    le->addWidget(Rotulo("lbEmissao", "Emissão", gbEmissao));
    edtEmissaoInic = new plat::qt::MaskedEdit("!99/99/9999;1;_", gbEmissao);
    edtEmissaoInic->setObjectName("edtEmissaoInic");
    edtEmissaoFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", gbEmissao);
    edtEmissaoFim->setObjectName("edtEmissaoFim");
    le->addWidget(edtEmissaoInic);
    le->addWidget(Rotulo("lbEmissaoA", "a", gbEmissao));
    le->addWidget(edtEmissaoFim);
    l->addWidget(gbEmissao);

    chkTodasFiliais = new QCheckBox("Todas as Filiais", p);
    chkTodasFiliais->setObjectName("chkTodasFiliais");
    l->addWidget(chkTodasFiliais);
    rgOrdenarDocs = new TRadioGroup("Ordenar Docs Selecionados", {"Cliente/Dt. Vencimento", "Cliente/Documento"}, 1, p);
    rgOrdenarDocs->setObjectName("rgOrdenarDocs");
    rgOrdenarDocs->SetItemIndex(0);
    l->addWidget(rgOrdenarDocs);
    BtConfigEmail = new QPushButton("Configurar envio e-mail", p);
    BtConfigEmail->setObjectName("BtConfigEmail");
    BtConfigEmail->setAutoDefault(false);
    l->addWidget(BtConfigEmail);
    l->addStretch(1);
}

// Needs the controls of CriaAbaCartas and also GridDocs and PageControl1, so it has to run after
// those are created.
void TFFiltroCl::ConectaCartas() {
    TEstadoCartas& e = EstadoCartas(this);
    // At this point the pointer serves just as the map key; the screen's members are no longer
    // touched.
    connect(this, &QObject::destroyed, [this] { EstadosCartas().erase(this); });
    e.lista = new TListaCartas(MostraCarta);
    plat::RowSet& cartas = e.lista->linhas;
    // The fields follow the order of the SELECT below, because the values are copied by position.
    cartas.SetFields({{"CODCARTA", plat::FieldType::String},
                        {"NOME", plat::FieldType::String},
                        {"CARTA", plat::FieldType::String},
                        {"CORPO", plat::FieldType::String},
                        {"RODAPE", plat::FieldType::String}});
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("SELECT CODCARTA, NOME, CARTA, CORPO, RODAPE FROM CADCARTA WHERE PRODUTOINDISPONIVEL = '0' "
                 "ORDER BY CODCARTA");
        for (q.Open(); !q.Eof(); q.Next()) {
            cartas.Append();
            // Positions 2 to 4 (CARTA, CORPO, RODAPE) are long texts and are read as blobs; the
            // first two are plain strings. A null column is not assigned.
            for (int i = 0; i < 5; ++i)
                if (!q.Fields(i).IsNull())
                    cartas.Fields(i).AsString(i >= 2 ? q.Fields(i).AsBlobText() : q.Fields(i).AsString());
            cartas.Post();
        }
    } catch (const std::exception&) {
        // An older database without the letter columns: no letters to offer.
    }
    cartas.First();
    MostraCarta->SetBinding(plat::LookupBinding{&cartas, "CODCARTA", "NOME"});
    // `activated` fires when the user picks an entry and not when the code calls SetKeyValue, so
    // the box and the lookup do not keep updating each other.
    connect(MostraCarta, &QComboBox::activated, this, [this] {
        const plat::Variant k = MostraCarta->KeyValue();
        edtCodCarta->setText(ToQString(k.IsNull() ? std::string() : k.AsString()));
    });
    rgTipoCarta->onClick = [this](int) { PTipoCartaClick(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == tsDadosCartas && edtCodCarta->isEnabled()) edtCodCarta->setFocus();
    });
    // A document row counts by its customer column: the mark column is empty on unmarked rows.
    GridDocs->ColunaChave = 1;
    // Created after the letter state and its list, which the key checks use.
    e.teclas = new TTeclasCartas(this);
    // Comes last: it sets the grid's columns and enables or disables the fields for the type
    // chosen at construction.
    PTipoCartaClick();
}

bool TFFiltroCl::FValidaCartas() { return TChecagensCartas{*this, EstadoCartas(this)}.Todas(true); }

// Adapts the tab and the grid titles to the chosen type. Disabling the date boxes also switches
// their checks off, and "Modo gráfico" is offered for collection letters alone.
void TFFiltroCl::PTipoCartaClick() {
    const bool cobranca = rgTipoCarta->ItemIndex() == 1;
    DefineColunas(GridDocs, cobranca ? kTitulosCobranca : kTitulosSimples);
    for (QWidget* w : std::initializer_list<QWidget*>{rgOrdenarDocs, edtVencInic, edtVencFim, edtEmissaoInic,
                                                      edtEmissaoFim, chkTodasFiliais, rbModoGrafico})
        w->setEnabled(cobranca);
    if (!cobranca) {
        rgOrdenarDocs->SetItemIndex(0);
        // Qt does not let code uncheck the selected button of an exclusive group, so exclusivity
        // is lifted for a moment. Without this, graphic mode would stay selected, though disabled,
        // for a simple letter.
        rbModoGrafico->setAutoExclusive(false);
        rbModoGrafico->setChecked(false);
        rbModoGrafico->setAutoExclusive(true);
    }
    // The company filter belongs to simple letters only, and only where customer codes carry the company.
    if (Tag() == mdCartas)
        for (QWidget* w : std::initializer_list<QWidget*>{lbEmpresa, CodEmpresa, MostraEmpresa})
            w->setVisible(!cobranca && d_->codClienteEmp == "S");
}

// ---- selection -------------------------------------------------------------------------------------

void TFFiltroCl::PSelecionaCartas() {
    if (!FValidaCartas()) return;
    TEstadoCartas& e = EstadoCartas(this);
    // Cleared first, or a cancellation from an earlier run would end this one at its first
    // customer.
    MarcaCancela.clear();
    const bool cobranca = rgTipoCarta->ItemIndex() == 1;
    GridDocs->Limpa();
    e.ocultos.clear();
    DefineColunas(GridDocs, cobranca ? kTitulosCobranca : kTitulosSimples);
    PMontaSelecao();
    plat::db::TSimpleDataSet& q = QrSelecao();
    // The upper limit is at least 1, because a QProgressBar with the range 0 to 0 shows a busy
    // animation instead of an empty bar.
    ProgressBar1->setRange(0, std::max(1, q.RecordCount()));
    ProgressBar1->setValue(0);
    QuantMarcados = 0;
    const std::string aniverInic = FromQString(edtAniverInic->text()), aniverFim = FromQString(edtAniverFim->text());
    const bool testaAniversario = !plat::OnlyDigits(aniverInic).empty() || !plat::OnlyDigits(aniverFim).empty();
    if (!cobranca) chkTodosClientes->setChecked(true);
    int linha = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        // Lets pending events run, so that a cancel can reach MarcaCancela during a long
        // selection. The test must stay right after it.
        ProcessaMensagens()();
        if (MarcaCancela == "Exit") return;
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        // Collection letters skip the birthday test and the mark counter below.
        if (cobranca) {
            PDocumentosCliente();
            continue;
        }
        const bool temNascimento = !q.FieldByName("DT_NASCIMENTO").IsNull();
        const std::string nascimento = temNascimento ? plat::DateToStr(q.FieldByName("DT_NASCIMENTO").AsDateTime()) : "";
        // While a birthday filter is typed, a customer without a birth date is left out. With both
        // boxes blank nobody is dropped here.
        if (testaAniversario && (!temNascimento || !FAniversarioNoPeriodo(nascimento, aniverInic, aniverFim))) continue;
        ++linha;
        GridDocs->SetCells(0, linha, "*");
        GridDocs->SetCells(1, linha, q.FieldByName("CODCLIENTE").AsString());
        GridDocs->SetCells(2, linha, q.FieldByName("NOME").AsString());
        GridDocs->SetCells(3, linha, q.FieldByName("BAIRRO").AsString());
        // FindField guards against a selection query that does not bring the city; the cell is
        // then left empty.
        GridDocs->SetCells(4, linha, q.FindField("CIDADE") ? q.FieldByName("CIDADE").AsString() : std::string());
        GridDocs->SetCells(5, linha, q.FieldByName("CEP").AsString());
        // Day and month only: "15/08/1970" is shown as "15/08".
        GridDocs->SetCells(6, linha, temNascimento ? nascimento.substr(0, 5) : std::string());
        ++QuantMarcados;
    }
    PageControl1->setCurrentWidget(tsDocsSelecionados);
    GridDocs->RemoveUltimaVazia();
    // For collection letters this shows 0, since their documents arrive unmarked and are counted
    // by PMarcaDocumento.
    edtQuantRegImp->setText(ToQString(std::to_string(QuantMarcados)));
    // Column 1 of the first row is filled whenever something was found, so "&Ok" stays available
    // just for an empty result.
    BtOk->setEnabled(plat::Trim(GridDocs->Cells(1, 1)).empty());
    ProgressBar1->setValue(0);
}

// Appends the documents of the customer at the current row of the selection query; it does not
// move that query. It expects the four dates already completed by FValidaCartas, as StrToDate
// fails on incomplete text.
void TFFiltroCl::PDocumentosCliente() {
    TEstadoCartas& e = EstadoCartas(this);
    plat::db::TSimpleDataSet& sel = QrSelecao();
    const std::string cliente = sel.FieldByName("CODCLIENTE").AsString();
    plat::db::Query q(Conexao());
    q.SetSQL(std::string("Select DocuRec.ValorDocto, DocuRec.ValorDesc, DocuRec.ValorPago, DocuRec.ValorDevol, "
                         "DocuRec.CodMoeda, DocuRec.Dt_Vencimento, DocuRec.CodEmpresa, DocuRec.Codcliente, Cliente.Nome, "
                         "DocuRec.TipoDocto, DocuRec.CodDocto, DocuRec.Dt_Emissao, DocuRec.Situacao From DocuRec Inner "
                         "Join Cliente On Cliente.CodCliente = DocuRec.CodCliente Where DocuRec.CodCliente = :PCliente "
                         "And DocuRec.Dt_Vencimento Between :PVencInic And :PVencFim And DocuRec.Dt_Emissao Between "
                         ":PEmisInic And :PEmisFim And DocuRec.Situacao In ('1', '3', '5') ") +
             (chkTodasFiliais->isChecked() ? "" : "And DocuRec.CodEmpresa = :PEmpresa ") +
             (rgOrdenarDocs->ItemIndex() == 1 ? "Order by Docurec.CodDocto" : "Order by Docurec.Dt_Vencimento"));
    q.ParamByName("PCliente").AsString(cliente);
    q.ParamByName("PVencInic").AsDate(plat::StrToDate(plat::Trim(edtVencInic->Texto())));
    q.ParamByName("PVencFim").AsDate(plat::StrToDate(plat::Trim(edtVencFim->Texto())));
    q.ParamByName("PEmisInic").AsDate(plat::StrToDate(plat::Trim(edtEmissaoInic->Texto())));
    q.ParamByName("PEmisFim").AsDate(plat::StrToDate(plat::Trim(edtEmissaoFim->Texto())));
    // Bound under the same condition that adds :PEmpresa to the SQL. The two conditions must
    // change together.
    if (!chkTodasFiliais->isChecked()) q.ParamByName("PEmpresa").AsString(CodEmpresaLogada);
    q.Open();
    // Row 0 holds the titles, so this is the last row in use. A freshly cleared grid still has one
    // blank row, and starting from 0 makes the first document fill it. With 3 documents listed,
    // RowCount is 4 and the next goes to row 4.
    int linha = GridDocs->RowCount() - 1;
    if (linha == 1 && plat::Trim(GridDocs->Cells(1, 1)).empty()) linha = 0;
    for (; !q.Eof(); q.Next()) {
        const std::string vencimento = plat::DateToStr(q.FieldByName("DT_VENCIMENTO").AsDateTime());
        // The open balance: a document of 100,00 with 5,00 discount, 40,00 paid and nothing
        // returned gives 55,00. It is then converted from the document's currency to "01", with
        // the due date passed as the date.
        const double aberto = q.FieldByName("VALORDOCTO").AsFloat() - q.FieldByName("VALORDESC").AsFloat() -
                              q.FieldByName("VALORPAGO").AsFloat() - q.FieldByName("VALORDEVOL").AsFloat();
        const double valor = ConverteMoeda(Conexao(), q.FieldByName("CODMOEDA").AsString(), "01", vencimento, aberto);
        const std::string empresa = q.FieldByName("CODEMPRESA").AsString();
        const std::string nome = q.FieldByName("NOME").AsString();
        const std::string tipo = q.FieldByName("TIPODOCTO").AsString(), doc = q.FieldByName("CODDOCTO").AsString();
        ++linha;
        GridDocs->SetCells(0, linha, "");
        GridDocs->SetCells(1, linha, empresa);
        // The layout is fixed: 8 characters of code, 3 of separator, then up to 30 of the name.
        // ChaveDocumento and the graphic letters cut the cell at positions 8 and 11.
        GridDocs->SetCells(2, linha, cliente + " - " + nome.substr(0, 30));
        GridDocs->SetCells(3, linha, vencimento);
        GridDocs->SetCells(4, linha, tipo);
        GridDocs->SetCells(5, linha, doc);
        GridDocs->SetCells(6, linha, plat::FormatFloat("###,###,##0.00", valor));
        GridDocs->SetCells(7, linha, q.FieldByName("DT_EMISSAO").IsNull()
                                         ? std::string()
                                         : plat::DateToStr(q.FieldByName("DT_EMISSAO").AsDateTime()));
        // Stored under the same key that printing rebuilds from the visible cells, so the user may
        // sort the grid freely.
        e.ocultos[ChaveDocumento(empresa, cliente, tipo, doc)] = {q.FieldByName("SITUACAO").AsString(), empresa};
    }
}

void TFFiltroCl::PMarcaDocumento() {
    const int r = GridDocs->Row();
    // Skips the blank row of an empty grid, which would otherwise be counted.
    if (plat::Trim(GridDocs->Cells(1, r)).empty()) return;
    const bool cobranca = GridDocs->ColCount() == 8;
    double valor = 0;
    bool temValor = false;
    if (cobranca) {
        try {
            valor = ConverteValor(GridDocs->Cells(6, r));
            temValor = true;
        } catch (const std::exception&) {
            // An amount that does not convert leaves the total as it was.
        }
    }
    // The running total lives in the box itself. Marking 55,00 when it shows "1.200,00" writes
    // "1.255,00"; unmarking takes it back.
    double total = LeTotal(edtTotalGeral);
    if (GridDocs->Cells(0, r) != "*") {
        GridDocs->SetCells(0, r, "*");
        ++QuantMarcados;
        if (temValor) total += valor;
    } else {
        GridDocs->SetCells(0, r, "");
        QuantMarcados = std::max(0, QuantMarcados - 1);
        if (temValor) total -= valor;
        // With one row unmarked, "all customers" no longer holds. Marking the row again does not
        // tick the box.
        chkTodosClientes->setChecked(false);
    }
    edtQuantRegImp->setText(ToQString(std::to_string(QuantMarcados)));
    if (temValor) edtTotalGeral->setText(ToQString(plat::FormatFloat("#,##0.00", total)));
}

// Replaces the grid's content with documents picked by hand, without running the selection query.
// Closing the picker without confirming leaves the grid as it was.
void TFFiltroCl::PIncluiDocumentos() {
    TEstadoCartas& e = EstadoCartas(this);
    Executando = 1;
    // Resets Executando on each way out, including the early return and an exception; otherwise
    // the screen would go on looking busy.
    struct Baixa {
        TFFiltroCl* f;
        ~Baixa() { f->Executando = 0; }
    } baixa{this};
    // Uses the picker that is already open, or else one that lives until this method ends. Its
    // documents must therefore be copied into the grid before returning.
    std::unique_ptr<TSelecaoDocumentosPorCliente> proprio;
    TSelecaoDocumentosPorCliente* sel = SelecaoDocumentosPorCliente;
    if (!sel) {
        proprio = std::make_unique<TSelecaoDocumentosPorCliente>(nullptr);
        sel = proprio.get();
    }
    sel->CodEmpresa = chkTodasFiliais->isChecked() ? std::string() : CodEmpresaLogada;
    if (cartas::Modal(*sel) != TSelecaoDocumentosPorCliente::mrYes) return;
    edtTotalGeral->setText("0,00");
    for (QWidget* w : std::initializer_list<QWidget*>{chkTodosClientes, BtImprimir, BtCancelar, edtTotalGeral})
        w->setEnabled(true);
    const bool cobranca = rgTipoCarta->ItemIndex() == 1;
    GridDocs->Limpa();
    e.ocultos.clear();
    DefineColunas(GridDocs, cobranca ? kTitulosCobranca : kTitulosSimples);
    QuantMarcados = 0;
    // Holds the document key for collection letters and the customer code for simple ones, so a
    // repeated document or customer gives a single row.
    std::set<std::string> vistos;
    int linha = 0;
    for (int i = 0; i < sel->Documentos.Count(); ++i) {
        TDocurec& d = *sel->Documentos.Items(i);
        // May be null, which is why name, address and birth date are tested below before use.
        const TCliente* c = d.GetCliente();
        const std::string cliente = CodigoClienteDocumento(d);
        if (cobranca) {
            const std::string chave = ChaveDocumento(d.GetCodempresa(), cliente, d.GetTipodocto(), d.GetCoddocto());
            if (!vistos.insert(chave).second) continue;
            ++linha;
            GridDocs->SetCells(0, linha, "");
            GridDocs->SetCells(1, linha, d.GetCodempresa());
            GridDocs->SetCells(2, linha, cliente + " - " + (c ? c->Nome.substr(0, 30) : std::string()));
            GridDocs->SetCells(3, linha, plat::DateToStr(d.GetDt_vencimento()));
            GridDocs->SetCells(4, linha, d.GetTipodocto());
            GridDocs->SetCells(5, linha, d.GetCoddocto());
            GridDocs->SetCells(6, linha, plat::FormatFloat("###,###,##0.00", d.GetValordocto() - d.GetValordesc() -
                                                                                 d.GetValorpago() - d.GetValordevol()));
            // A date value of 0 stands for "no date" and gives an empty cell; the birth date below
            // is treated the same way.
            GridDocs->SetCells(7, linha, d.GetDt_emissao().value == 0 ? std::string() : plat::DateToStr(d.GetDt_emissao()));
            e.ocultos[chave] = {d.GetSituacao(), d.GetCodempresa()};
        } else {
            // One row per customer: its first document.
            if (!vistos.insert(cliente).second) continue;
            // The document's customer carries just the city code, so the name is looked up. It
            // stays empty without a code or a matching city.
            std::string cidade;
            if (c && !c->Codcidade.empty()) {
                plat::db::Query q(Conexao());
                q.SetSQL("SELECT CIDADE FROM CIDADES WHERE CODCIDADE = :P");
                q.ParamByName("P").AsString(c->Codcidade);
                q.Open();
                if (!q.Eof()) cidade = q.Fields(0).AsString();
            }
            ++linha;
            GridDocs->SetCells(0, linha, "*");
            GridDocs->SetCells(1, linha, cliente);
            GridDocs->SetCells(2, linha, c ? c->Nome : std::string());
            GridDocs->SetCells(3, linha, c ? c->Bairro : std::string());
            GridDocs->SetCells(4, linha, cidade);
            GridDocs->SetCells(5, linha, c ? c->Cep : std::string());
            GridDocs->SetCells(6, linha, c && c->Dt_nascimento.value != 0
                                             ? plat::FormatDateTime("dd/mm", c->Dt_nascimento)
                                             : std::string());
            ++QuantMarcados;
        }
    }
    if (!cobranca) chkTodosClientes->setChecked(true);
    edtQuantRegImp->setText(ToQString(std::to_string(QuantMarcados)));
    PageControl1->setCurrentWidget(tsDocsSelecionados);
    GridDocs->setFocus();
}

void TFFiltroCl::PConfiguraEmail() {
    if (!fEnviarEmail) fEnviarEmail = new TfEnviarEmail(nullptr);
    cartas::Modal(*fEnviarEmail);
    TfEnviarEmail* f = fEnviarEmail;
    // The global is cleared before the delete, so that nothing can reach the form while it is
    // being destroyed. The next use finds null and creates a new one.
    fEnviarEmail = nullptr;
    delete f;
}

// ---- printing --------------------------------------------------------------------------------------

namespace {
// The letter form of the run (the selection hands it the e-mail body).
TFFRmCarta* FormCarta = nullptr;
} // namespace

// Lets the user edit the e-mail body and hands it to the running letter form. FormCarta must
// already be set, or the text is just kept in the dialog.
void TFFiltroCl::PCorpoEmail() {
    TEstadoCartas& e = EstadoCartas(this);
    if (!e.corpo) e.corpo = new TFMostraCorpoEmail(this);
    // The dialog survives between runs, so the user's text is kept; the initial text is loaded
    // only into an empty body.
    if (e.corpo->RichEditCorpoEmail->toPlainText().isEmpty()) {
        const std::string inicial = CorpoEmailCobrancaInf();
        if (!inicial.empty()) e.corpo->RichEditCorpoEmail->setPlainText(ToQString(inicial));
    }
    cartas::Modal(*e.corpo);
    if (FormCarta) FormCarta->CorpoEmail = FromQString(e.corpo->RichEditCorpoEmail->toPlainText());
}

// Prints the marked rows by one of two routes. Text mode copies the grid into TFFRmCarta and
// leaves the method from inside its block; graphic mode collects the documents in TRelCartas,
// sends the e-mails if asked and then shows the report.
void TFFiltroCl::PImprimirCartasClick() {
    TEstadoCartas& e = EstadoCartas(this);
    TChecagensCartas checagens{*this, e};
    if (!rbModoTexto->isChecked() && !rbModoGrafico->isChecked()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O modelo da carta deve ser selecionado.");
        PageControl1->setCurrentWidget(tsDadosCartas);
        return;
    }
    const bool cobranca = rgTipoCarta->ItemIndex() == 1;
    const std::string codigo = StrZero(Texto(edtCodCarta), 2);
    if (rbModoTexto->isChecked()) {
        // Also places the list's cursor for the two reads that follow. The code is searched again
        // because the box can have changed since the selection.
        if (!checagens.LocalizaCarta(codigo))
            return void(checagens.Falha(edtCodCarta, "Código da carta não cadastrado.", true));
        const std::string carta = e.lista->linhas.FieldByName("CARTA").AsString();
        const std::string rodape = e.lista->linhas.FieldByName("RODAPE").AsString();
        if (!cobranca) {
            for (const char* m : kMarcadoresCobranca)
                if (carta.find(m) != std::string::npos)
                    return void(checagens.Falha(edtCodCarta,
                                                "A carta selecionada contém variáveis no texto. Esta carta só poderá "
                                                "ser impressa no tipo cobrança.",
                                                true));
        }
        const std::string escolha = PerguntaImpressao()();
        if (escolha == "C") {
            PLimpaTela();
            PageControl1->setCurrentWidget(tsDadosCartas);
            return;
        }
        // Keeps the current row and just moves to the customer column.
        if (cobranca) GridDocs->SetCurrent(2, GridDocs->Row());
        if (plat::Trim(carta).empty()) {
            plat::ShowMessage(plat::MsgKind::Warning, "A carta selecionada não contém texto formatado.");
            return;
        }
        TFFRmCarta form(Conexao());
        // Points to a local object. Esquece is declared after the form and so is destroyed before
        // it, clearing the pointer on any exit while the form still exists.
        FormCarta = &form;
        struct Esquece {
            ~Esquece() { FormCarta = nullptr; }
        } esquece;
        form.Cobranca = cobranca;
        form.ColunasVisiveis = GridDocs->ColCount();
        form.Grade.assign(static_cast<std::size_t>(GridDocs->RowCount()), {});
        for (int r = 0; r < GridDocs->RowCount(); ++r) {
            auto& l = form.Grade[static_cast<std::size_t>(r)];
            // Copies the grid as it stands, title row and unmarked rows included; the marks travel
            // in column 0.
            for (int c = 0; c < GridDocs->ColCount(); ++c) l.push_back(GridDocs->Cells(c, r));
            // Adds three hidden values after the 8 visible ones: position 8 empty, 9 the
            // situation, 10 the company. ColunasVisiveis tells the form where the visible part
            // ends. If the document has no hidden entry, the situation is empty and the company
            // comes from column 1.
            if (cobranca && r > 0) {
                const auto it = e.ocultos.find(ChaveDocumento(l[1], l[2], l[4], l[5]));
                l.push_back("");
                l.push_back(it == e.ocultos.end() ? std::string() : it->second.first);
                l.push_back(it == e.ocultos.end() ? l[1] : it->second.second);
            }
        }
        form.UltimaLinha = GridDocs->RowCount() - 1;
        form.MemoCarta = carta;
        form.MemoRodape = rodape;
        form.EnviarEmail = chkEnviarEmail->isChecked();
        // Must follow the assignment of FormCarta and precede the output, because the form needs
        // the body before it sends.
        if (form.EnviarEmail) PCorpoEmail();
        if (escolha == "V")
            form.Visualiza();
        else
            form.Imprime();
        if (form.EnviarEmail && form.EmailNaoEnviado)
            plat::ShowMessage(plat::MsgKind::Warning,
                              "Alguns e-mails não foram enviados. Verifique o e-mail dos clientes selecionados.");
        BtCancelarClick();
        return;
    }

    // Graphic letters (collection only).
    TRelCartas rel;
    // Reads the letter model from the database by code, not from the letter list, and refuses the
    // letter if it is not there.
    if (!TModeloCarta::Le(Conexao(), codigo, rel.Modelo))
        return void(checagens.Falha(edtCodCarta, "Código da carta não cadastrado.", true));
    if (GridDocs->Cells(0, GridDocs->Row()) != "*") {
        plat::ShowMessage(plat::MsgKind::Warning, "Selecione ao menos um documento para cada cliente.");
        return;
    }
    for (int r = 1; r < GridDocs->RowCount(); ++r) {
        if (GridDocs->Cells(0, r) != "*") continue;
        TDocumentoCarta d;
        const std::string cliente = GridDocs->Cells(2, r);
        d.CodCliente = cliente.substr(0, 8);
        // The name starts after 8 characters of code and " - ". The size test avoids substr past
        // the end, which throws, for a cell without a name.
        d.Nome = cliente.size() > 11 ? cliente.substr(11) : std::string();
        d.CodDocto = GridDocs->Cells(5, r);
        d.DataVenc = GridDocs->Cells(3, r);
        try {
            d.Valor = ConverteValor(GridDocs->Cells(6, r));
        } catch (const std::exception&) {
            // An amount that does not convert goes out as zero, and the document still appears in
            // the letter.
            d.Valor = 0;
        }
        rel.kbmClientes.push_back(d);
    }
    rel.Filial = TFilialCarta::Le(Conexao(), CodEmpresaLogada);
    // The main menu supplies the company name when it exists; without it the configured name is
    // used.
    rel.Empresa = TMenuPrin::Instancia() ? TMenuPrin::Instancia()->NomeEmpresa() : NomeEmpresaConfigurada;
    if (chkEnviarEmail->isChecked()) {
        // The customers of the selection; after a manual inclusion, those of the chosen documents.
        std::vector<TClienteEnvio> clientes;
        plat::db::TSimpleDataSet& q = QrSelecao();
        if (q.Active() && !q.IsEmpty()) {
            for (q.First(); !q.Eof(); q.Next())
                clientes.push_back({q.FieldByName("CODCLIENTE").AsString(), q.FieldByName("EMAIL").AsString()});
        } else {
            // Several documents of one customer lead to a single entry, so the address is looked
            // up once and the customer is listed once.
            std::set<std::string> vistos;
            for (const TDocumentoCarta& d : rel.kbmClientes) {
                if (!vistos.insert(d.CodCliente).second) continue;
                plat::db::Query c(Conexao());
                c.SetSQL("SELECT EMAIL FROM CLIENTE WHERE CODCLIENTE = :P");
                c.ParamByName("P").AsString(d.CodCliente);
                c.Open();
                clientes.push_back({d.CodCliente, c.Eof() ? std::string() : c.Fields(0).AsString()});
            }
        }
        ggEmail->setRange(0, static_cast<int>(clientes.size()));
        ggEmail->setValue(0);
        ggEmail->show();
        Painel1->setText(ToQString("Enviando, aguarde..."));
        // The callback moves the gauge and lets events run, so the screen keeps repainting during
        // the sending.
        const TEnvioGrafico r = EnviaCartasGraficas(rel, clientes, [this](int n) {
            ggEmail->setValue(n);
            ProcessaMensagens()();
        });
        ggEmail->hide();
        Painel1->clear();
        // Without an e-mail configuration the run ends here: the report is not shown and the grid
        // keeps its marks, so the user can configure and try again.
        if (r == TEnvioGrafico::SemConfiguracao) return;
    }
    TRelCartas::Mostra()(rel.Monta());
    // Done after the report is built and shown, since clearing the screen would lose the code and
    // the selection it comes from.
    PLimpaTela();
    PageControl1->setCurrentWidget(tsDadosCartas);
    // Releases an e-mail form still held by the global pointer, cleared before the delete as in
    // PConfiguraEmail.
    if (fEnviarEmail) {
        TfEnviarEmail* f = fEnviarEmail;
        fEnviarEmail = nullptr;
        delete f;
    }
}

// The customer screen's smaller field behaviours: the taxpayer field's status hints, the code
// field's clipboard keys, the pesticide-reseller box and the focus after the delivery and the
// rural property groups.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/ui/fcadclie.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Reacts to focus, keys and clicks on several customer fields and chooses where the focus goes
// next. Entering the taxpayer field sets its mask and may show a yellow notice in the status bar;
// leaving it clears the colour and writes the remembered panel text back. PodeFocar is the test
// that the focus methods and the up-arrow handling share, with the contacts grid as the fallback
// taken without it. ModoCadastro and the person type decide which groups can be edited. The last
// routine probes a second database before it shows the export button.
void TFCadClie::CGCCPFEnter() {
    if (ModoCadastro == "C" && AguardandoChave.CpfCnpj) SetPainel(1, "Informe o CNPJ/CPF.");
    if (ModoCadastro == "A" && CGCCPF->isReadOnly()) {
        // Remembered before the notice below overwrites the panel, because CGCCPFExit writes this
        // text back.
        painelAntesCgc_ = Painel(1);
        QFont fonte = BarraStatus->font();
        fonte.setBold(false);
        fonte.setItalic(false);
        fonte.setUnderline(false);
        BarraStatus->setFont(fonte);
        BarraStatus->setStyleSheet("QStatusBar { background-color: yellow; }");
        SetPainel(1, "O CNPJ/CPF não pode ser alterado, pois exitem movimentações (conforme consta na aba "
                     "\"Histórico\") para este cliente.");
    }
    // While the person type is unknown the number has no mask and up to 14 places.
    const int tipo = MostraTipoPes->currentIndex();
    // The index follows FValidaTipoPessoa, where 0 stands for "F" and 1 for "J"; -1, with nothing
    // picked, falls to the unmasked branch.
    if (tipo == 0) {
        CGCCPF->SetEditMask("999.999.999-99;0;_");
    } else if (tipo == 1) {
        CGCCPF->SetEditMask("99.999.999/9999-99;0;_");
    } else {
        CGCCPF->SetEditMask("");
        CGCCPF->setMaxLength(14);
    }
}

void TFCadClie::CGCCPFExit() {
    const int t = UltimaTecla();
    // The number is checked only on Enter or Tab. Leaving by mouse skips the check, but the colour
    // and the panel text are reset either way.
    if (TeclaEnter() || t == Qt::Key_Tab) CGCCPFExit2();
    BarraStatus->setStyleSheet(QString());
    SetPainel(1, painelAntesCgc_);
}

// True means the key was dealt with, even when the paste or copy failed and a warning was shown.
// Any other key, or one without Ctrl, returns false and is left to the caller.
bool TFCadClie::CodClienteTeclaAreaTransferencia(QKeyEvent* k) {
    if (!(k->modifiers() & Qt::ControlModifier)) return false;
    if (k->key() == Qt::Key_V) {
        const QString texto = QApplication::clipboard() ? QApplication::clipboard()->text() : QString();
        int n = 0;
        if (plat::TryStrToInt(plat::Trim(FromQString(texto)), n)) {
            // The parsed number serves only as a test. The text itself is inserted, so "00012"
            // keeps its zeros instead of becoming 12.
            CodCliente->insert(texto.trimmed());
        } else {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "Não foi possivel colar o texto, devido a existência de caracteres inválidos. Verifique.");
            Foca(CodCliente);
        }
        return true;
    }
    if (k->key() == Qt::Key_C) {
        if (QApplication::clipboard()) {
            QApplication::clipboard()->setText(CodCliente->selectedText());
        } else {
            plat::ShowMessage(plat::MsgKind::Warning, "Não foi possível copiar o texto!");
            Foca(CodCliente);
        }
        return true;
    }
    return false;
}

void TFCadClie::ckRevendedorClick() {
    const bool revende = ckRevendedor->isChecked();
    if (ModoCadastro != "C") {
        // A company's residence group is left alone here, because PHabilitaProdutorPorTipoPessoa
        // keeps it disabled and unticking the box must not open it again.
        if (Texto(CodTipoPes) != "J") gbEndProdutor->setEnabled(!revende);
        gbDadosPropriedade->setEnabled(!revende);
    }
    // Unticking only reopens the groups; the values cleared by an earlier tick do not come back.
    if (!revende) return;
    // A reseller is no rural producer: its residence and property go.
    for (QLineEdit* e : {EnderecoPR, BairroPR, EstadoPR, CodCidadePR, CEPPR, NomeProp, EstadoProp, CodCidadeProp})
        e->clear();
    MostraCidadePR->setCurrentIndex(-1);
    MostraCidadeProp->setCurrentIndex(-1);
}

// "F" unticks and locks the reseller box, while "J" locks the residence group and frees the box
// outside mode "C". Any other type, blank included, changes nothing.
void TFCadClie::PHabilitaProdutorPorTipoPessoa() {
    const std::string tipo = Texto(CodTipoPes);
    if (tipo == "F") {
        ckRevendedor->setChecked(false);
        ckRevendedor->setEnabled(false);
    } else if (tipo == "J") {
        gbEndProdutor->setEnabled(false);
        ckRevendedor->setEnabled(ModoCadastro != "C");
    }
}

// A null widget answers false, so callers need no check of their own.
bool TFCadClie::PodeFocar(const QWidget* w) const {
    if (!w || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus || !Visivel(w)) return false;
    for (const QWidget* a = w->parentWidget(); a && a != this; a = a->parentWidget())
        if (!a->isEnabled()) return false;
    return true;
}

void TFCadClie::PFocaCamposPessoais() {
    if (PageCliente->isTabVisible(PageCliente->indexOf(CampPes))) {
        for (QWidget* w : CampPes->findChildren<QWidget*>())
            if (PodeFocar(w) && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QCheckBox*>(w))) {
                MostraPaginaFoca(CampPes, w);
                return;
            }
    }
    MostraPaginaFoca(Contatos, GridContatos);
}

// The candidates are tried in a fixed order: first card field, first usable free field, rural
// producer page, contacts grid.
void TFCadClie::PFocaAposEntrega() {
    if (TemCartoes() && PodeFocar(CartaoCredito1)) {
        MostraPaginaFoca(Cartoes, CartaoCredito1);
        return;
    }
    for (QLineEdit* livre : EdCampoLivre)
        if (PodeFocar(livre)) {
            MostraPaginaFoca(CampPes, livre);
            return;
        }
    if (PageCliente->isTabVisible(PageCliente->indexOf(TabProdRural))) {
        // The property name takes over when the residence cannot have the focus, as for a company,
        // whose residence group is disabled.
        MostraPaginaFoca(TabProdRural, PodeFocar(EnderecoPR) ? static_cast<QWidget*>(EnderecoPR) : NomeProp);
        return;
    }
    MostraPaginaFoca(Contatos, GridContatos);
}

void TFCadClie::MostraCidadeEntExit() {
    // Read before the city check runs, so the test after it still uses the key that left the
    // field.
    const int t = UltimaTecla();
    // A refused city keeps the focus on its code.
    if (TeclaEnter() && !CodCidadeEntExit2()) return;
    if (t == Qt::Key_Return || t == Qt::Key_Enter || t == Qt::Key_Tab) PFocaAposEntrega();
}

void TFCadClie::MostraCidadePropExit() {
    const int t = UltimaTecla();
    if (TeclaEnter() && !FValidaCidadePropriedade()) return;
    if (t == Qt::Key_Tab || qobject_cast<QPushButton*>(QApplication::focusWidget())) MostraPaginaFoca(Contatos, GridContatos);
}

bool TFCadClie::TeclaAcima(QObject* obj) {
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    const bool campo = qobject_cast<QLineEdit*>(obj) || qobject_cast<QComboBox*>(obj) ||
                       qobject_cast<QTabWidget*>(obj) || qobject_cast<QTabBar*>(obj);
    // The per-branch accounts and the tax settings keep the arrow for themselves.
    if (!campo || gbContas->isAncestorOf(w) || grpConfigTrib->isAncestorOf(w)) return false;
    QWidget* pagina = nullptr;
    // pagina is set only for the three fields where the arrow crosses to another page; for the
    // rest it stays null and Qt's own backward step is enough.
    if (w == CodClasCli) pagina = DadInic;
    else if (w == EnderecoCob) pagina = Complet;
    else if (w == EdCampoLivre[0]) pagina = CobEnt;
    if (!pagina) {
        focusPreviousChild();
        return true;
    }
    // The first field of a page goes back to the last field of the page before it.
    for (QWidget* a = w->previousInFocusChain(); a && a != w; a = a->previousInFocusChain()) {
        // The walk runs backwards, so the first match inside the page is its last usable field.
        // The focus chain is circular, and coming round to w ends the search.
        if (!pagina->isAncestorOf(a) || !PodeFocar(a)) continue;
        if (!(qobject_cast<QLineEdit*>(a) || qobject_cast<QComboBox*>(a) || qobject_cast<QCheckBox*>(a))) continue;
        MostraPaginaFoca(pagina, a);
        return true;
    }
    // Nothing on that page can take the focus, so the page is just shown and the key still counts
    // as handled.
    PageCliente->setCurrentWidget(pagina);
    return true;
}

void TFCadClie::PProvaExportacaoRemota() {
    // Shown only for a second database other than the main one that answers.
    btExportar->hide();
    plat::db::Connection* remota = ConexaoFiscal();
    // The names are compared as well as the objects, since two separate connections can point at
    // the same database.
    if (!remota || &con_ == remota || plat::Trim(remota->Params().database) == plat::Trim(con_.Params().database))
        return;
    try {
        plat::db::Query q(*remota);
        // RDB$DATABASE is Firebird's one-row system table, so the probe needs none of the
        // program's own tables.
        q.SetSQL("SELECT 1 FROM RDB$DATABASE");
        q.Open();
        btExportar->show();
    } catch (const std::exception&) {
        // A probe at creation fails silently: the button stays hidden.
    }
}

// The customer history's cheques, credits, exchanges, loans, card and covenant sales, service
// orders, deposits and cash, and the DANFE reprint and resend.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QApplication>
#include <QAction>

#include <cmath>

#include "core/inicio.h"
#include "core/juros.h"
#include "platform/base/exception.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "backoffice/customer-satellites/historico/ui/historicocli.h"
#include "backoffice/customer-satellites/historico/ui/historicocli_grade.h"
#include "backoffice/customer-satellites/historico/ui/danfehistorico.h"
#include "platform/os/paths.h"
#include "backoffice/customer-satellites/historico/vizinhos.h"
#include "backoffice/customers/rotinascadastro.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// item() gives null for a cell that was never filled. That comes back as empty text, so callers
// can name a row and column without checking first.
std::string Celula(QTableWidget* g, int linha, int coluna) {
    auto* item = g->item(linha, coluna);
    return item ? FromQString(item->text()) : std::string();
}

// The destructor restores the cursor on each way out of the scope, an exception from a query
// included. Qt stacks override cursors, so one set needs exactly one restore.
class CursorOcupado {
public:
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---------------------------------------------------------------- cheques

bool TFHistoricoCli::FColunaOrdenada(const std::string& coluna) const {
    // OrdemCheques is a comma-separated list of fields. A match at the start counts only when the
    // name ends there: with "VALORDESCONTADO", asking for "VALOR" meets a "D" next and is not
    // taken as sorted.
    if (OrdemCheques.rfind(coluna, 0) == 0 &&
        (OrdemCheques.size() == coluna.size() || OrdemCheques[coluna.size()] == ','))
        return true;
    // Later entries are searched with their leading comma, so a name that is the tail of another
    // does not match: "CHEQUE" is not found in "BANCO,NUMCHEQUE".
    const std::string busca = "," + coluna;
    // The search goes on after a longer name. In "A,VALORX,VALOR" the first hit ends at 7, on the
    // "X"; the second starts at 8 and ends at 14, the length of the text, so the column is sorted.
    for (auto p = OrdemCheques.find(busca); p != std::string::npos; p = OrdemCheques.find(busca, p + 1)) {
        const auto fim = p + busca.size();
        if (fim == OrdemCheques.size() || OrdemCheques[fim] == ',') return true;
    }
    return false;
}

// Without OrdemMultipla the clicked column replaces the order; with it the column becomes the last
// sort key, "BANCO" then "VALOR" giving "BANCO,VALOR". A column already listed changes nothing,
// but the cheques are still queried again.
void TFHistoricoCli::POrdenaCheques(const std::string& coluna) {
    if (!OrdemMultipla || OrdemCheques.empty()) OrdemCheques = coluna;
    else if (!FColunaOrdenada(coluna)) OrdemCheques += "," + coluna;
    PMontaCheques();
}

// One row set, cheques_, serves whichever cheque tab is in view, so it has to be loaded again when
// the tab or the order changes.
void TFHistoricoCli::PMontaCheques() {
    if (CodigoCliente.empty()) return;
    const int aba = PageCheques->currentIndex();
    dados_->MontaCheques(*cheques_, CodigoCliente, aba, temColunasCheque_, OrdemCheques);
    // The position in this table is the tab index, so it must follow the order in which
    // MontaControles adds the pages.
    QTableView* grades[] = {DBGridAmbos, DBGridBaixados, DBGridNBaixados, DBGridDevolvidos};
    // Swatch and caption of the pink legend are shown or hidden together, and only tab 2 has them.
    if (aba == 2) lbLegendaDescontados->setVisible(dados_->Parametros().BaixaChequeFactoring != 1),
                  lbLegendaDescontadosCor->setVisible(dados_->Parametros().BaixaChequeFactoring != 1);
    for (auto& g : grades_) {
        // currentIndex is -1 when a tab widget has no page; the clamp keeps the index inside the
        // table.
        if (g->view != grades[std::clamp(aba, 0, 3)]) continue;
        // The painter holds a raw pointer to the grid object that stores the painter itself, so
        // the two end together. The tab index is copied, which ties the colours to the tab that
        // was loaded.
        g->pinta = [this, aba, g = g.get()](int linha, int coluna, int papel) -> QVariant {
            // A column absent from the query gives an empty value, so the row is painted plainly
            // instead of the lookup failing.
            auto campo = [&](const char* nome) {
                const int f = cheques_->FieldIndex(nome);
                return f >= 0 ? cheques_->ValueAt(linha, f) : plat::Variant();
            };
            if (papel == Qt::BackgroundRole) {
                // This test comes before the sorted-column tint, so a discounted cheque not marked
                // "S" in LANCADO is pink across the whole row. The 0.001 limit keeps a rounding
                // residue such as 0.0004 from counting as a discount.
                if (aba == 2 && campo("VALORDESCONTADO").AsDouble() > 0.001 &&
                    plat::Trim(campo("LANCADO").AsString()) != "S")
                    return QColor(255, 128, 128);
                // Each column named in OrdemCheques gets the pale yellow, so an order of two
                // fields tints two columns. The bounds check comes first because the index is used
                // on the model's column list.
                const auto& cols = g->modelo->Columns();
                if (coluna < static_cast<int>(cols.size()) && FColunaOrdenada(cols[static_cast<size_t>(coluna)].field))
                    return QColor(0xFF, 0xFF, 0xE1);
                return {};
            }
            if (papel == Qt::ForegroundRole && aba == 0 && plat::Trim(campo("CHDEVOLVIDO").AsString()) == "S")
                return QColor(Qt::red);
            return {};
        };
        Recarrega(g->view);
    }
    // The totals come from a call of their own with the same customer and tab, not from adding up
    // the rows in the grid.
    const auto t = dados_->TotaisCheques(CodigoCliente, aba);
    if (t.quantidade > 0) lblPrazoMedio->setText(QString::number(PrazoMedioCheques(t.somaPrazos, t.quantidade)));
    VlrTotalCheques->setText(ToQString("R$" + plat::FormatFloat("###,###,###,##0.00", t.total)));
    LblQtdeCheques->setText(QString::number(t.quantidade));
}

// ---------------------------------------------------------------- credits

void TFHistoricoCli::PageCreditoShow() {
    // The branches are loaded on the first visit only; a filled combo is kept as it is.
    if (cmbFiliais->count() == 0) {
        cmbFiliais->setEnabled(true);
        for (const auto& item : dados_->ItensFiliais()) cmbFiliais->addItem(ToQString(item));
    }
    // Back to the first entry, which cmbFiliaisChange reads as no branch filter. The totals below
    // are therefore asked for with an empty branch and agree with the combo.
    cmbFiliais->setCurrentIndex(0);
    double gerado = 0, aproveitado = 0;
    dados_->TotaisCredito(CodigoCliente, "", gerado, aproveitado);
    dados_->MontaCreditos(*creditos_, CodigoCliente);
    for (auto& g : grades_)
        if (g->view == GridCredito)
            g->pinta = [this](int linha, int, int papel) -> QVariant {
                if (papel != Qt::BackgroundRole) return {};
                // The row is green when its branch is the one logged in. Without a CODEMPRESA
                // column the rows keep their normal background.
                const int f = creditos_->FieldIndex("CODEMPRESA");
                if (f >= 0 && plat::Trim(creditos_->TextAt(linha, f)) == CodEmpresaLogada) return QColor(0xC0, 0xDC, 0xC0);
                return {};
            };
    Recarrega(GridCredito);
    CredGer->setText(ToQString(plat::FormatFloat("#,##0.00", gerado)));
    CredApv->setText(ToQString(plat::FormatFloat("#,##0.00", aproveitado)));
    // What is available is the generated credit less the used part: 150.00 generated and 40.00
    // used leave 110.00.
    CredDis->setText(ToQString(plat::FormatFloat("#,##0.00", gerado - aproveitado)));
}

// Only the three totals follow the chosen branch; the credit rows in the grid are not loaded
// again.
void TFHistoricoCli::cmbFiliaisChange() {
    cmbFiliais->setEnabled(true);
    const std::string item = FromQString(cmbFiliais->currentText());
    // The first entry, or no selection, means no filter. Otherwise the branch code is the first
    // two characters of the item, so the items have to begin with it.
    const std::string filial = cmbFiliais->currentIndex() <= 0 ? std::string() : plat::Copy(item, 1, 2);
    double gerado = 0, aproveitado = 0;
    dados_->TotaisCredito(CodigoCliente, filial, gerado, aproveitado);
    CredGer->setText(ToQString(plat::FormatFloat("#,##0.00", gerado)));
    CredApv->setText(ToQString(plat::FormatFloat("#,##0.00", aproveitado)));
    CredDis->setText(ToQString(plat::FormatFloat("#,##0.00", gerado - aproveitado)));
}

// ---------------------------------------------------------------- the other tabs

void TFHistoricoCli::TrocasShow() {
    // Painting is held while trocas_ is emptied and filled, so the grid is not drawn from a
    // half-loaded row set.
    GridTrocas->setUpdatesEnabled(false);
    trocas_->Clear();
    try {
        dados_->MontaTrocas(*trocas_, CodigoCliente);
    } catch (...) {
        // The failure path must turn updates on again before passing the error on, or the grid
        // would stay frozen. The reload first brings the view in line with what the row set now
        // holds.
        Recarrega(GridTrocas);
        GridTrocas->setUpdatesEnabled(true);
        throw;
    }
    trocas_->First();
    Recarrega(GridTrocas);
    GridTrocas->setUpdatesEnabled(true);
}

void TFHistoricoCli::PMontaEmprestimos() {
    TDateTime inicio, fim;
    // The period counts only when both dates can be read. If the first fails, the second is not
    // even parsed, so both are replaced by an empty TDateTime and no half-open range is sent.
    const bool datas = plat::TryStrToDate(plat::Trim(DataIni->Texto()), inicio) &&
                       plat::TryStrToDate(plat::Trim(DataFim->Texto()), fim);
    const int tipo = rbTipoEmprestimo->isChecked() ? 0 : rbTipoDevolucao->isChecked() ? 1 : 2;
    dados_->MontaEmprestimos(*emprestimos_, CodigoCliente, datas ? inicio : TDateTime(), datas ? fim : TDateTime(), tipo);
    Recarrega(GridEmprestimo);
}

namespace {

// Completes a typed loan date; an empty field takes its default, an unreadable one is refused.
bool DataEmprestimo(plat::qt::MaskedEdit* campo, const char* padrao) {
    const std::string digitado = plat::Trim(campo->Texto());
    // A masked field can hold just its separators: "  /  /    " trims to "/  /". Text that is
    // nothing but slashes and blanks is therefore taken as empty.
    if (digitado.empty() || digitado == "/  /" || plat::Trim(plat::StringReplace(digitado, "/", "")).empty()) {
        campo->SetValue(padrao);
        return true;
    }
    const std::string completo = CompletaData(digitado);
    TDateTime d;
    // The false result tells the exit handler to stop there, so the two dates are not compared
    // after a refusal.
    if (completo.empty() || !plat::TryStrToDate(completo, d)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Data Inválida !");
        campo->Clear();
        campo->setFocus();
        return false;
    }
    // The completed date is written back because the range checks and PMontaEmprestimos read the
    // field again, not this local text.
    campo->SetValue(completo);
    return true;
}

} // namespace

void TFHistoricoCli::DataIniExit() {
    // An empty start becomes a very early date instead of staying blank, since PMontaEmprestimos
    // drops the period unless both fields hold a date.
    if (!DataEmprestimo(DataIni, "01/01/1901")) return;
    TDateTime ini, fim;
    // The dates are compared only when both can be read, so an end not yet typed raises no
    // warning. Equal dates pass and give a period of one day.
    if (plat::TryStrToDate(DataIni->Texto(), ini) && plat::TryStrToDate(DataFim->Texto(), fim) && ini.value > fim.value) {
        plat::ShowMessage(plat::MsgKind::Warning, "A Data Inicial não pode ser maior que a final !");
        DataIni->Clear();
        DataIni->setFocus();
    }
}

void TFHistoricoCli::DataFimExit() {
    // The default end lies far in the future, so a period with just a start typed reaches up to
    // the latest loans.
    if (!DataEmprestimo(DataFim, "01/01/2999")) return;
    TDateTime ini, fim;
    if (plat::TryStrToDate(DataIni->Texto(), ini) && plat::TryStrToDate(DataFim->Texto(), fim) && fim.value < ini.value) {
        plat::ShowMessage(plat::MsgKind::Warning, "Data Final não pode ser menor que a inicial !");
        DataFim->setFocus();
        DataFim->Clear();
    }
}

void TFHistoricoCli::PMontaCartaoConvenio() {
    dados_->MontaCartaoConvenio(*cartConv_, CodigoCliente);
    Recarrega(GridCartConv);
}

void TFHistoricoCli::PMontaOrdensServico() {
    if (CodigoCliente.empty()) return;
    dados_->MontaOrdensServico(*os_, CodigoCliente, ckOsCanceladas->isChecked(), ckOrcVencidos->isChecked());
    Recarrega(GridOs);
    // Moving to another order reloads its services and parts. The row number received is ignored:
    // both routines read the order from os_, which must already stand on the new row.
    for (auto& g : grades_)
        if (g->view == GridOs && g->modelo)
            g->modelo->onCurrentChanged = [this](int) {
                PMontaServicosOS();
                PMontaPecasOS();
            };
    // The details are loaded here too, so that they match the first order, or the empty list,
    // without waiting for a row change.
    PMontaServicosOS();
    PMontaPecasOS();
}

void TFHistoricoCli::PMontaServicosOS() {
    // Each new order brings the services page back to the front.
    PageItensOS->setCurrentIndex(0);
    // With no order there is no field to read, so -1 stands for "none" and the detail routine
    // still runs.
    const int id = os_->IsEmpty() ? -1 : os_->FieldByName("IDOS_OSCABECALHO").AsInteger();
    dados_->MontaServicosOS(*servicosOs_, id);
    Recarrega(GridServicos);
}

void TFHistoricoCli::PMontaPecasOS() {
    const int id = os_->IsEmpty() ? -1 : os_->FieldByName("IDOS_OSCABECALHO").AsInteger();
    // Parts follow the cancelled check box, unlike services, which are asked for by order alone.
    dados_->MontaPecasOS(*pecasOs_, id, ckOsCanceladas->isChecked());
    Recarrega(GridPecas);
}

void TFHistoricoCli::PMontaDepositos() {
    CursorOcupado cursor;
    // The grid is emptied before the query, so the rows of the previous customer are not on show
    // during the wait.
    depositos_->Clear();
    Recarrega(dbgDepositos);
    dados_->MontaDepositos(*depositos_, CodigoCliente);
    Recarrega(dbgDepositos);
}

void TFHistoricoCli::PMontaDinheiro() {
    CursorOcupado cursor;
    dinheiro_->Clear();
    Recarrega(dbgMovDinheiro);
    dados_->MontaDinheiro(*dinheiro_, CodigoCliente);
    Recarrega(dbgMovDinheiro);
}

// ---------------------------------------------------------------- DANFE reprint and resend

bool TFHistoricoCli::LocalizaNota(const std::string& numero, const std::string& serie) {
    // Besides the answer, a match leaves notas_ standing on the note, and callers then read its
    // branch from that row. Number and series are compared without outer blanks.
    for (notas_->First(); !notas_->Eof(); notas_->Next())
        if (plat::Trim(notas_->FieldByName("NUMNF").AsString()) == plat::Trim(numero) &&
            plat::Trim(notas_->FieldByName("SERIE").AsString()) == plat::Trim(serie))
            return true;
    return false;
}

namespace danfehistorico {

// True means one thing: an authorised NF-e that the caller may hand to Danfe. An authorised NFS-e
// is printed or mailed right here and also gives false, so false is not a sign of failure.
bool VerificaNota(THistoricoDados& dados, const std::string& codEmpresa, const std::string& numero,
                  const std::string& serie, bool email) {
    plat::ForceDirectories(plat::MapWindowsPath("C:\\ArqNFe"));
    std::string numeroNFSe;
    const auto situacao = dados.SituacaoNotaEletronica(codEmpresa, numero, serie, numeroNFSe);
    const bool servico = TipoNotaSerie(serie, "") == "NFSe";
    switch (situacao) {
    case THistoricoDados::TSituacaoNota::NaoEletronica:
        plat::ShowMessage(plat::MsgKind::Warning,
                          "A nota fiscal selecionada não é eletrônica. Para consultar, acesse a rotina de nota fiscal "
                          "simulada no menu de consultas do módulo Billmod.");
        return false;
    case THistoricoDados::TSituacaoNota::NaoAutorizada:
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Nota fiscal não foi autorizada, DANFE não poderá ser ") +
                                                      (email && !servico ? "enviado." : "impresso."));
        return false;
    case THistoricoDados::TSituacaoNota::NFSeAutorizada:
        if (email) {
            // A hook that is not set makes the action do nothing. The two hooks take the service
            // note number in different places, second for mail and last for print, and as the
            // arguments are texts the compiler would not notice a swap.
            if (VizinhosHistorico().EnviaEmailNFSe) VizinhosHistorico().EnviaEmailNFSe(codEmpresa, numeroNFSe, serie, numero);
        } else if (VizinhosHistorico().ImprimeNFSe) {
            VizinhosHistorico().ImprimeNFSe(codEmpresa, serie, numero, numeroNFSe);
        }
        return false;
    case THistoricoDados::TSituacaoNota::NFeAutorizada:
        return true;
    }
    return false;
}

// Number and series must be set before ImprimirDanfe, which receives neither. Its first two
// arguments are opposites, so one call either mails or prints. Without a screen from the hook
// nothing happens.
void Danfe(const std::string& numero, const std::string& serie, bool email) {
    TEnviarNFEHistorico* tela = VizinhosHistorico().EnviarNFE ? VizinhosHistorico().EnviarNFE() : nullptr;
    if (!tela) return;
    tela->SetNumNF(numero);
    tela->SetSerie(serie);
    tela->ImprimirDanfe(email, !email, true, false);
}

void LiberaTela() {
    if (VizinhosHistorico().LiberaEnviarNFE) VizinhosHistorico().LiberaEnviarNFE();
}

} // namespace danfehistorico

void TFHistoricoCli::PopAnotacoesPopup() {
    // Row 0 of GridVencCli holds the titles, so a settlement needs more than one row, besides mode
    // C or P and the due-dates tab.
    EfetuarLiquidacao->setEnabled((ModoCadastro == "C" || ModoCadastro == "P") && GridVencCli->rowCount() > 1 &&
                                  PageHistorico->currentWidget() == FichaVencimentos);
    const bool vencimentos = AbaVencimentosAtiva(), notas = AbaNotasAtiva();
    if (!vencimentos && !notas) return;
    // All three start hidden, so each early return below leaves them off; the final loop brings
    // back those that fit.
    for (QAction* a : {ReimprimirDanfeNFe, ReimprimirDanfeNFSe, ReenviarEmail}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    std::vector<THistoricoDados::TNotaEncontrada> lista;
    int codigo = 0;
    std::string serie, numero;
    if (vencimentos) {
        const int l = GridVencCli->currentRow();
        if (l < 1) return;
        // The branch is the first two characters of column 0; columns 6 and 3 are the issue date
        // and the document.
        dados_->FLocalizaNotasDocumento(CodigoCliente, plat::Copy(Celula(GridVencCli, l, 0), 1, 2), lista, codigo,
                                        serie, numero, "", true, Celula(GridVencCli, l, 6), Celula(GridVencCli, l, 3));
    } else {
        if (notas_->IsEmpty()) return;
        numero = notas_->FieldByName("NUMNF").AsString();
        serie = notas_->FieldByName("SERIE").AsString();
        dados_->FLocalizaNotasDocumento(CodigoCliente, notas_->FieldByName("CODEMPRESA").AsString(), lista, codigo,
                                        serie, numero, "", false, "", "");
    }
    for (const auto& n : lista) {
        // One document can come from both kinds of note, which shows both reprint actions. An
        // unknown type is passed over, and either known type also offers the resend.
        QAction* item = n.tipo == "NFSe" ? ReimprimirDanfeNFSe : n.tipo == "NFe" ? ReimprimirDanfeNFe : nullptr;
        if (!item) continue;
        item->setVisible(true);
        item->setEnabled(true);
        ReenviarEmail->setVisible(true);
        ReenviarEmail->setEnabled(true);
    }
}

namespace {
const char* const kNaoNota = "O documento selecionado não é uma nota fiscal ou não pertence à filial logada.";
const char* const kOutraFilial = "O documento selecionado não pertence à filial logada.";
} // namespace

// A false result has already shown its message, so callers just return. The search covers the
// logged branch, and the resend passes an empty tipo to take notes of both kinds.
bool TFHistoricoCli::NotasDoVencimento(int linha, const std::string& tipo, const char* naoNota,
                                       std::vector<THistoricoDados::TNotaEncontrada>& lista, std::string& serie,
                                       std::string& numero) {
    // Callers look the found notes up in notas_ afterwards, so it must be loaded even if the notes
    // tab was never opened.
    if (!notasAbertas_) PMontaNotasFiscais();
    int codigo = 0;
    if (dados_->FLocalizaNotasDocumento(CodigoCliente, CodEmpresaLogada, lista, codigo, serie, numero, tipo, true,
                                        Celula(GridVencCli, linha, 6), Celula(GridVencCli, linha, 3)))
        return true;
    plat::ShowMessage(plat::MsgKind::Warning,
                      plat::Trim(Celula(GridVencCli, linha, 2)) != "NF"
                          ? naoNota
                          : "O documento selecionado é do tipo \"NF\", mas não é oriundo de uma nota fiscal ou "
                            "não pertence à filial logada.");
    return false;
}

// Reads the current row of notas_, which must be placed first. A blank branch is accepted and
// leaves empresa empty; on refusal the message is already shown.
bool TFHistoricoCli::NotaDaFilialLogada(const char* aviso, std::string& empresa) {
    empresa = plat::Trim(notas_->FieldByName("CODEMPRESA").AsString());
    if (empresa.empty() || empresa == CodEmpresaLogada) return true;
    plat::ShowMessage(plat::MsgKind::Warning, aviso);
    return false;
}

void TFHistoricoCli::DanfeDaNotaAtual(bool email) {
    if (notas_->IsEmpty()) return;
    std::string empresa;
    if (!NotaDaFilialLogada("Nota Fiscal selecionada não pertence à filial logada.", empresa)) return;
    const std::string numero = notas_->FieldByName("NUMNF").AsString(), serie = notas_->FieldByName("SERIE").AsString();
    if (danfehistorico::VerificaNota(*dados_, empresa, numero, serie, email)) {
        danfehistorico::Danfe(numero, serie, email);
        danfehistorico::LiberaTela();
    }
}

void TFHistoricoCli::ReimprimirDanfeNFeClick() {
    if (AbaVencimentosAtiva()) {
        const int l = GridVencCli->currentRow();
        if (l < 1) return;
        std::vector<THistoricoDados::TNotaEncontrada> lista;
        std::string serie, numero, empresa;
        if (!NotasDoVencimento(l, "NFe",
                               "O documento selecionado não é uma nota fiscal, ou não pertence à filial logada.", lista,
                               serie, numero))
            return;
        // The lookup also moves notas_ to the note, and the branch check on the next line depends
        // on that.
        if (!LocalizaNota(numero, serie)) return;
        if (!NotaDaFilialLogada(kOutraFilial, empresa)) return;
        if (danfehistorico::VerificaNota(*dados_, empresa, numero, serie, false))
            danfehistorico::Danfe(numero, serie, false);
        return;
    }
    DanfeDaNotaAtual(false);
}

void TFHistoricoCli::ReenviarEmailClick() {
    if (AbaVencimentosAtiva()) {
        const int l = GridVencCli->currentRow();
        if (l < 1) return;
        std::vector<THistoricoDados::TNotaEncontrada> lista;
        std::string serie, numero, empresa;
        if (!NotasDoVencimento(l, "", kNaoNota, lista, serie, numero)) return;
        // A document may stem from several notes, and each is checked and mailed on its own. One
        // not found in notas_ is skipped, while one of another branch ends the loop after its
        // message.
        for (const auto& n : lista) {
            if (!LocalizaNota(n.numero, n.serie)) continue;
            if (!NotaDaFilialLogada(kOutraFilial, empresa)) return;
            if (danfehistorico::VerificaNota(*dados_, empresa, n.numero, n.serie, true))
                danfehistorico::Danfe(n.numero, n.serie, true);
        }
        return;
    }
    DanfeDaNotaAtual(true);
}

void TFHistoricoCli::ReimprimirDanfeNFSeClick() {
    if (AbaVencimentosAtiva()) {
        const int l = GridVencCli->currentRow();
        if (l < 1) return;
        std::vector<THistoricoDados::TNotaEncontrada> lista;
        std::string serie, numero;
        if (!NotasDoVencimento(l, "NFSe", kNaoNota, lista, serie, numero)) return;
        if (LocalizaNota(numero, serie)) {
            // The result is dropped because VerificaNota prints an NFS-e itself and leaves nothing
            // for Danfe to do.
            danfehistorico::VerificaNota(*dados_, plat::Trim(notas_->FieldByName("CODEMPRESA").AsString()), numero,
                                         serie, false);
            return;
        }
    }
    if (notas_->IsEmpty()) return;
    danfehistorico::VerificaNota(*dados_, plat::Trim(notas_->FieldByName("CODEMPRESA").AsString()),
                                 notas_->FieldByName("NUMNF").AsString(), notas_->FieldByName("SERIE").AsString(), false);
}

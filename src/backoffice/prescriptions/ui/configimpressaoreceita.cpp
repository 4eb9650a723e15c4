/*
 * Asks how optical prescriptions are to be printed, keeps that answer in the database as a
 * default, and prints. PImprimeReceitas loads the default into FParaimpreceita and opens the
 * dialog only when there is none; the form and the number of copies then come from the default, or
 * from the radio groups while FParaimpreceita is null. FListaParcial or FListaTotal builds the
 * list to print from the caller's list, and TdmImprimeReceitas prints it. PConfigura opens the
 * same dialog just to change the default. FParaimpreceita has to be loaded again after the dialog
 * has run, because saving and closing both clear it.
 */
#include "backoffice/prescriptions/ui/configimpressaoreceita.h"

#include <algorithm>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/prescriptions/imprimereceitas.h"
#include "backoffice/prescriptions/paraimpreceita.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/registration/ui/controles.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFormConfigImpressaoReceita::TFormConfigImpressaoReceita(QWidget* parent) : QDialog(parent) {
    setObjectName("FormConfigImpressaoReceita");
    setWindowTitle(ToQString("Configuração de Impressão"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    rgParcialTotal = new TRadioGroupClique("Impressão da(s) receita(s) de forma ", {"Parcial", "Total"}, 2, this);
    rgParcialTotal->setObjectName("rgParcialTotal");
    rgMatricialGrafica = new TRadioGroupClique("Opção de impressão", {"Matricial ", "Gráfica"}, 2, this);
    rgMatricialGrafica->setObjectName("rgMatricialGrafica");
    RgNumCopias = new TRadioGroupClique("Número de cópias", {"Uma cópia", "Duas cópias"}, 2, this);
    RgNumCopias->setObjectName("RgNumCopias");
    cbSalvaAltPadraoNaoMostraImp =
        new QCheckBox(ToQString("Salvar Alterações como Padrão e Não Mostrar a Tela antes de Imprimir"), this);
    cbSalvaAltPadraoNaoMostraImp->setObjectName("cbSalvaAltPadraoNaoMostraImp");
    // The original's places, as tall and as wide as the groups' titles and items and the check
    // box's whole text need in this font (the original's 50 pixels left the items a strip).
    const int largura = std::max(420, cbSalvaAltPadraoNaoMostraImp->sizeHint().width() + 16);
    // With the three groups at the minimum height of 50, y goes 8, 62, 116 and ends at 170, so the
    // check box starts at 172. A group with a taller size hint pushes down all that follows it.
    int y = 8;
    for (TRadioGroupClique* g : {rgParcialTotal, rgMatricialGrafica, RgNumCopias}) {
        const int altura = std::max(50, g->sizeHint().height());
        g->setGeometry(8, y, largura - 16, altura);
        y += altura + 4;
    }
    cbSalvaAltPadraoNaoMostraImp->setGeometry(8, y + 2, largura - 16, cbSalvaAltPadraoNaoMostraImp->sizeHint().height());
    y = cbSalvaAltPadraoNaoMostraImp->geometry().bottom() + 20;
    // y is captured by value, so the helper has to be made after y has reached the button row.
    // Without auto-default, Enter on a focused button is no click: it goes on to keyPressEvent,
    // which moves to the next control.
    auto botao = [this, y](const char* nome, const char* texto, const char* dica, int x, int w) {
        auto* b = new QPushButton(ToQString(texto), this);
        b->setObjectName(nome);
        b->setGeometry(x, y, w, 28);
        b->setToolTip(ToQString(dica));
        b->setAutoDefault(false);
        return b;
    };
    btOk = botao("btOk", "&Ok", "Ok <Alt + O>", 8, 80);
    BtSair = botao("BtSair", "&Sair", "Sair <Alt + S>", 92, 80);
    BtLimpaConf = botao("BtLimpaConf", "Limpar Configurações", "", largura - 160, 150);
    setFixedSize(largura, y + 40);
    // These first picks come before OnClick is set, so they cannot reach rgParcialTotalClick.
    rgParcialTotal->SetItemIndex(0);
    rgMatricialGrafica->SetItemIndex(0);
    RgNumCopias->SetItemIndex(0);
    rgParcialTotal->OnClick = [this] { rgParcialTotalClick(); };
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { BtSairClick(); });
    // Qt does not support exceptions that leave a slot, so a failed delete has to end here as a
    // message.
    connect(BtLimpaConf, &QPushButton::clicked, this, [this] {
        try {
            BtLimpaConfClick();
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
    });
}

// Defined here because the header only declares TParaimpreceita, and the unique_ptr needs the
// whole type to delete it.
TFormConfigImpressaoReceita::~TFormConfigImpressaoReceita() = default;

// The reference leads to one function shared by all instances, so a replacement holds for
// PConfigura and PImprimeReceitas alike until another is assigned.
std::function<bool(TFormConfigImpressaoReceita&)>& TFormConfigImpressaoReceita::Executa() {
    static std::function<bool(TFormConfigImpressaoReceita&)> f = [](TFormConfigImpressaoReceita& t) {
        return t.exec() == QDialog::Accepted;
    };
    return f;
}

void TFormConfigImpressaoReceita::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

// Clears the loaded default and the printing flag, so a later use of the same object starts from
// the database again. PImprimeReceitas has to put its flag back for this reason.
void TFormConfigImpressaoReceita::closeEvent(QCloseEvent* event) {
    FParaimpreceita.reset();
    Imprimindo = false;
    QDialog::closeEvent(event);
}

// Enter and Up walk through the controls. Escape leaves by way of BtSairClick and is not passed
// on, so a disabled BtSair also blocks the Escape handling of QDialog.
void TFormConfigImpressaoReceita::keyPressEvent(QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    case Qt::Key_Escape:
        if (BtSair->isEnabled()) BtSairClick();
        return;
    case Qt::Key_Up: focusPreviousChild(); return;
    default: QDialog::keyPressEvent(k);
    }
}

// Two copies exist only for the partial form: FListaTotal never doubles its list. Choosing "Total"
// therefore puts the copies back to one and locks the group.
void TFormConfigImpressaoReceita::rgParcialTotalClick() {
    const bool parcial = rgParcialTotal->ItemIndex() == 0;
    RgNumCopias->setEnabled(parcial);
    if (!parcial) RgNumCopias->SetItemIndex(0);
}

// With controles false only FParaimpreceita changes and the screen stays as it is, which is what
// printing needs. Without a stored default the controls also keep their state.
void TFormConfigImpressaoReceita::PCarregaConfiguracao(bool controles) {
    TParaimpreceitaDao dao(cnMirvano().Conexao());
    FParaimpreceita = dao.buscar();
    if (!FParaimpreceita || !controles) return;
    cbSalvaAltPadraoNaoMostraImp->setChecked(FParaimpreceita->Salvapadrao == "S");
    // The options are stored as the text of the item index, "0" or "1". A value that is no number
    // becomes -1 and, like any index outside the two items, leaves the group's present choice.
    auto poe = [](TRadioGroupClique* g, const std::string& v) {
        const int i = plat::StrToIntDef(v, -1);
        if (i == 0 || i == 1) g->SetItemIndex(i);
    };
    poe(rgParcialTotal, FParaimpreceita->Formaimpressao);
    poe(RgNumCopias, FParaimpreceita->Numerocopias);
    poe(rgMatricialGrafica, FParaimpreceita->Opcaoimpressao);
}

void TFormConfigImpressaoReceita::PGravaConfiguracao() {
    TParaimpreceitaDao dao(cnMirvano().Conexao());
    TParaimpreceita p;
    p.Salvapadrao = cbSalvaAltPadraoNaoMostraImp->isChecked() ? "S" : "N";
    p.Formaimpressao = std::to_string(rgParcialTotal->ItemIndex());
    p.Numerocopias = std::to_string(RgNumCopias->ItemIndex());
    p.Opcaoimpressao = std::to_string(rgMatricialGrafica->ItemIndex());
    try {
        // An existing row is changed and a new one is made only when there is none, so that saving
        // again does not add a second default.
        if (dao.buscarTodos()) dao.alterar(p);
        else dao.inserir(p);
        plat::ShowMessage(plat::MsgKind::Information, "Registro gravado com sucesso!");
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Falha ao gravar a configuração de impressão da receita.\r") + e.what());
    }
    // The loaded copy may no longer match the database. A failed save has only shown a warning,
    // and printing then goes on with whatever the next load finds.
    FParaimpreceita.reset();
}

void TFormConfigImpressaoReceita::PLimpaCampos() {
    rgParcialTotal->SetItemIndex(0);
    rgMatricialGrafica->SetItemIndex(0);
    RgNumCopias->SetItemIndex(0);
    cbSalvaAltPadraoNaoMostraImp->setChecked(false);
}

// The controls go back to their first choices only when excluir reports success, so the screen
// does not show a cleared default that is still stored.
void TFormConfigImpressaoReceita::BtLimpaConfClick() {
    TParaimpreceitaDao dao(cnMirvano().Conexao());
    if (dao.excluir()) PLimpaCampos();
}

// With the check box on, Ok saves and closes the screen only while Imprimindo is set; when just
// configuring, it stays open after the save. With the check box off nothing is stored and the
// choices count for this run alone.
void TFormConfigImpressaoReceita::btOkClick() {
    if (cbSalvaAltPadraoNaoMostraImp->isChecked()) {
        PGravaConfiguracao();
        if (Imprimindo) accept();
        return;
    }
    accept();
}

void TFormConfigImpressaoReceita::BtSairClick() { reject(); }

void TFormConfigImpressaoReceita::PConfigura() {
    PCarregaConfiguracao(true);
    Executa()(*this);
}

// Index 1 is "Duas cópias". A stored "1" gives two copies, and "0" or an unreadable value gives
// one; the radio group counts only when no default is loaded.
bool TFormConfigImpressaoReceita::DuasCopias() const {
    if (FParaimpreceita) return plat::StrToIntDef(FParaimpreceita->Numerocopias, 0) == 1;
    return RgNumCopias->ItemIndex() == 1;
}

// The two copies of a prescription stand side by side: A, B becomes A, A, B, B. Both entries point
// to the same record, so a change to one shows in the other.
std::unique_ptr<TColReceitas> TFormConfigImpressaoReceita::FDuplicaLista(const TColReceitas& lista) {
    auto r = std::make_unique<TColReceitas>();
    for (int i = 0; i < lista.Count(); ++i) {
        r->Add(lista.Item(i));
        r->Add(lista.Item(i));
    }
    return r;
}

namespace {
std::unique_ptr<TColReceitas> Copia(const TColReceitas& lista) {
    auto r = std::make_unique<TColReceitas>();
    for (int i = 0; i < lista.Count(); ++i) r->Add(lista.Item(i));
    return r;
}
} // namespace

// Follows the order of the marked rows, not that of the list: with A, B, C in the list, marks on C
// then A and two copies, the result is C, C, A, A. Without a table or without a mark, the whole
// list is taken.
std::unique_ptr<TColReceitas> TFormConfigImpressaoReceita::FListaParcial(TColReceitas& lista, plat::RowSet* marcas) {
    const bool duas = DuasCopias();
    auto inteira = [&] { return duas ? FDuplicaLista(lista) : Copia(lista); };
    if (!marcas) return inteira();
    std::vector<std::pair<std::string, std::string>> marcadas;
    const int iMarca = marcas->FieldIndex("Marcador"), iCod = marcas->FieldIndex("CodReceita"),
              iEmp = marcas->FieldIndex("CodEmpresa");
    for (int i = 0; i < marcas->RecordCount(); ++i)
        if (marcas->TextAt(i, iMarca) == "M") marcadas.emplace_back(marcas->TextAt(i, iCod), marcas->TextAt(i, iEmp));
    if (marcadas.empty()) return inteira();
    auto r = std::make_unique<TColReceitas>();
    for (const auto& [cod, emp] : marcadas) {
        auto x = lista.buscarReceitaPtr(cod, emp);
        // A marked prescription that the list does not hold is skipped. When none of the marked
        // ones is found the result is empty, not the whole list.
        if (!x) continue;
        r->Add(x);
        if (duas) r->Add(x);
    }
    return r;
}

// Prints by sale: each marked sale brings in all its prescriptions that the caller's list holds,
// even if only one of them was marked. The whole list is used when there is no table, no mark or
// no codPedido.
std::unique_ptr<TColReceitas> TFormConfigImpressaoReceita::FListaTotal(plat::db::Connection& con, TColReceitas& lista,
                                                                       plat::RowSet* marcas, const std::string& codPedido,
                                                                       const std::string& codEmpresa) {
    if (!marcas) return Copia(lista);
    std::vector<std::string> vendas;
    const int iMarca = marcas->FieldIndex("Marcador"), iVenda = marcas->FieldIndex("NroVenda");
    for (int i = 0; i < marcas->RecordCount(); ++i)
        if (marcas->TextAt(i, iMarca) == "M") vendas.push_back(marcas->TextAt(i, iVenda));
    if (vendas.empty() || codPedido.empty()) return Copia(lista);
    auto r = std::make_unique<TColReceitas>();
    // Only a sale equal to the one just before it is skipped, so the rows of one sale have to
    // stand together: 10, 10, 12 runs two queries. As ultima starts empty, leading rows without a
    // sale number are passed over too.
    std::string ultima;
    for (const std::string& venda : vendas) {
        if (venda == ultima) continue;
        ultima = venda;
        plat::db::Query q(con);
        q.SetSQL("select rec.codigo, rec.CodEmpresa from Cab_ReceitaOftalmologica cab inner join receitaoftalmologica rec "
                 "on rec.codigo = cab.codigo And rec.CodEmpresa = Cab.CodEmpresa where cab.codempresa = :PCODEMPRESA and "
                 "cab.codpedido = :PCODPEDIDO and cab.tipopedido = '55' ");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PCODPEDIDO").AsString(venda);
        // The query gives only the keys; the records come from the caller's list, and keys missing
        // there are left out.
        for (q.Open(); !q.Eof(); q.Next())
            if (auto x = lista.buscarReceitaPtr(q.Fields(0).AsString(), q.Fields(1).AsString())) r->Add(x);
    }
    return r;
}

void TFormConfigImpressaoReceita::PImprimeReceitas(plat::db::Connection& con, TColReceitas& lista, plat::RowSet* marcas,
                                                   const std::string& codCliente, const std::string& codEmpresa,
                                                   const std::string& tipoPedido, const std::string& codPedido) {
    PCarregaConfiguracao(false);
    if (!FParaimpreceita) {
        // closeEvent clears Imprimindo, so the value the caller had set is kept aside and put back
        // after an accepted screen.
        const bool imprimindo = Imprimindo;
        if (!Executa()(*this)) return;
        Imprimindo = imprimindo;
        // Ok may have just saved a default. Loading it again makes the form, the option and
        // DuasCopias all read from the same source.
        PCarregaConfiguracao(false);
    }
    TdmImprimeReceitas dm;
    int forma = rgParcialTotal->ItemIndex(), opcao = rgMatricialGrafica->ItemIndex();
    if (FParaimpreceita) {
        forma = plat::StrToIntDef(FParaimpreceita->Formaimpressao, 0);
        opcao = plat::StrToIntDef(FParaimpreceita->Opcaoimpressao, 0);
    }
    // Only the form is forced. The choice between text and graphic and the number of copies still
    // follow the default or the screen.
    if (SomenteParcial) forma = 0;
    // Errors while building the list or printing end as a message. Errors from loading the default
    // happen before this block and go to the caller.
    try {
        if (forma == 0) {
            auto l = FListaParcial(lista, marcas);
            if (opcao == 0) dm.PImprimeParcialMatricial(con, *l, true);
            else dm.PImprimeParcialGrafica(con, *l);
        } else {
            auto l = FListaTotal(con, lista, marcas, codPedido, codEmpresa);
            if (opcao == 0) dm.PImprimeTotalMatricial(con, codPedido, *l, codCliente, codEmpresa, tipoPedido);
            else dm.PImprimeTotalGrafica(con, codPedido, *l, codCliente, codEmpresa, tipoPedido);
        }
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
}

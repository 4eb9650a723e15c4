/*
 * Runs a modal search over the CEP table and turns the row picked into an REndereco. BtOkClick
 * builds the statement from the filled fields, loads the result into qcep_ and lays modelo_ and
 * grade_ over it; changing the order runs it again once a search is open. Aceita moves qcep_ to
 * the chosen row and ends the dialog, after which Executa reads the address from that same record.
 * Since modelo_ is built on *qcep_, the grid objects have to be released before qcep_ is replaced.
 */
#include "backoffice/customers/ui/filtrocep.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/ui/radiogroup.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {
// Upper-cases as the user types. textEdited is emitted for user edits but not for setText, so the
// handler does not call itself again.
QLineEdit* EditMaiusculo(const char* nome, int limite, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(limite);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        // setText moves the cursor to the end; without restoring it, a letter typed in the middle
        // of a word would send the next one to the end.
        const int p = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(p);
    });
    return e;
}
} // namespace

// The function lives in a static and is returned by reference, so assigning to the result installs
// a replacement for the dialog. It starts empty, which FSelecionaCep tests as false.
std::function<REndereco()>& TFFiltroCep::Seleciona() {
    static std::function<REndereco()> f;
    return f;
}

REndereco TFFiltroCep::FSelecionaCep() {
    if (Seleciona()) return Seleciona()();
    TFFiltroCep tela;
    return tela.Executa();
}

// With no connection given, the one from DbMirvano() is used. con_ is a reference, so the
// connection must outlive the dialog. qcep_ starts as an empty RowSet so that Aceita and Executa
// can ask IsEmpty() before a search has run.
TFFiltroCep::TFFiltroCep(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()), qcep_(std::make_unique<plat::RowSet>()) {
    setObjectName("FFiltroCep");
    setWindowTitle("Filtro de CEP");
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout();
    EdtRua = EditMaiusculo("EdtRua", 50, this);
    EdtBairro = EditMaiusculo("EdtBairro", 40, this);
    EdtCidade = EditMaiusculo("EdtCidade", 40, this);
    EdtEstado = EditMaiusculo("EdtEstado", 2, this);
    EdtCep = EditMaiusculo("EdtCep", 8, this);
    EdtEstado->setText("MG");
    int l = 0;
    for (auto [rot, e] : {std::pair<const char*, QLineEdit*>{"Rua:", EdtRua}, {"Bairro:", EdtBairro},
                          {"Cidade:", EdtCidade}, {"Estado:", EdtEstado}, {"Cep:", EdtCep}}) {
        g->addWidget(new QLabel(rot, this), l, 0);
        g->addWidget(e, l++, 1);
    }
    LbDicaCep = new QLabel(ToQString("(Sem Dígito). Ex.: 32210161"), this);
    LbDicaCep->hide();
    // After the loop l is 5, so l - 1 = 4 puts the hint beside the Cep field, the last row filled.
    g->addWidget(LbDicaCep, l - 1, 2);
    RgOrdem = new TRadioGroup("Ordenar por", {"Rua", "Bairro", "Cidade", "Estado", "CEP"}, 1, this);
    RgOrdem->SetItemIndex(0);
    g->addWidget(RgOrdem, 0, 3, 5, 1);
    raiz->addLayout(g);
    DBGradeCEP = new QTableView(this);
    DBGradeCEP->setObjectName("DBGradeCEP");
    DBGradeCEP->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGradeCEP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(DBGradeCEP, 1);
    auto* botoes = new QHBoxLayout();
    BtOk = new QPushButton("&Ok", this);
    BtLimpar = new QPushButton("&Limpar", this);
    BtSair = new QPushButton("&Sair", this);
    BtSair->hide();
    for (QPushButton* b : {BtOk, BtLimpar, BtSair}) {
        // In a QDialog an auto-default button would react to Enter pressed in a field; here Enter
        // is left to eventFilter, which moves the focus on.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtLimpar, &QPushButton::clicked, this, [this] { BtLimparClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(DBGradeCEP, &QTableView::doubleClicked, this, [this] { Aceita(); });
    RgOrdem->onClick = [this](int) {
        if (aberta_) BtOkClick();
    };
    plat::qt::FiltraControlesDaTela(this, this);
}

TFFiltroCep::~TFFiltroCep() = default;

void TFFiltroCep::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

void TFFiltroCep::BtOkClick() {
    // Indexed by RgOrdem's item, so it must keep the order of the captions: item 1, "Bairro",
    // sorts by Bairro1.
    static const char* const kOrdem[] = {"Rua", "Bairro1", "Cidade", "UF", "CEP"};
    // The typed texts travel as parameters: a quote typed in a field is just a character.
    std::vector<std::pair<std::string, std::string>> condicoes;
    for (auto [campo, coluna] : {std::pair<QLineEdit*, const char*>{EdtRua, "Rua"}, {EdtBairro, "Bairro1"},
                                 {EdtCidade, "Cidade"}, {EdtEstado, "UF"}, {EdtCep, "CEP"}}) {
        const std::string texto = FromQString(campo->text());
        // Blank fields add no condition. Trim only decides this: the text goes on untrimmed with
        // the wildcard added, so "SAO" becomes "SAO%".
        if (!plat::Trim(texto).empty()) condicoes.emplace_back(coluna, texto + "%");
    }
    sql_ = "Select RUA, CIDADE, BAIRRO1, CEP, UF from CEP";
    // Rua and Estado filled give "Where Rua Like cast(:P0 ...)" and "And UF Like cast(:P1 ...)".
    // The number is the position in condicoes, not the field's, and the binding loop below counts
    // the same way.
    for (std::size_t i = 0; i < condicoes.size(); ++i)
        sql_ += std::string(i == 0 ? "\nWhere" : "\nAnd") + " " + condicoes[i].first + " Like cast(:P" + std::to_string(i) + " as varchar(110))";
    const int ordem = RgOrdem->ItemIndex() < 0 ? 0 : RgOrdem->ItemIndex();
    sql_ += std::string("\nOrder By ") + kOrdem[ordem];
    plat::db::Query q(con_);
    q.SetSQL(sql_);
    for (std::size_t i = 0; i < condicoes.size(); ++i)
        q.ParamByName("P" + std::to_string(i)).AsString(condicoes[i].second);
    q.Open();
    // Released from the outside in: the grid helper uses the model, and the model uses the rows
    // about to be replaced.
    grade_.reset();
    modelo_.reset();
    qcep_ = std::make_unique<plat::RowSet>();
    qcep_->LoadFromQuery(q);
    std::vector<plat::qt::GridColumn> cols;
    for (auto [campo, titulo] : {std::pair<const char*, const char*>{"RUA", "RUA"}, {"BAIRRO1", "BAIRRO"},
                                 {"CIDADE", "CIDADE"}, {"UF", "UF"}, {"CEP", "CEP"}}) {
        plat::qt::GridColumn c;
        c.field = campo;
        c.caption = titulo;
        cols.push_back(c);
    }
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*qcep_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*DBGradeCEP, *modelo_);
    aberta_ = true;
    DBGradeCEP->setFocus();
    // Selecting the first row lets Enter in the grid accept it straight away.
    if (!qcep_->IsEmpty()) DBGradeCEP->selectRow(0);
}

// EdtEstado keeps its text, so the state still filters the next search. With aberta_ false,
// changing the order no longer starts a search.
void TFFiltroCep::BtLimparClick() {
    for (QLineEdit* e : {EdtRua, EdtBairro, EdtCidade, EdtCep}) e->clear();
    grade_.reset();
    modelo_.reset();
    qcep_ = std::make_unique<plat::RowSet>();
    aberta_ = false;
}

void TFFiltroCep::Aceita() {
    if (qcep_->IsEmpty()) return;
    // Grid rows count from 0 and records from 1, so grid row 0 is record 1. Without a current
    // cell, qcep_ stays on the record it is at.
    if (DBGradeCEP->currentIndex().isValid()) qcep_->SetRecNo(DBGradeCEP->currentIndex().row() + 1);
    accept();
}

// Returning true consumes the key. Enter accepts in the grid, clicks on a button and moves forward
// elsewhere; Up goes back, except in the grid, where it must still move between rows.
bool TFFiltroCep::eventFilter(QObject* obj, QEvent* event) {
    if (obj == EdtCep && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        LbDicaCep->setVisible(event->type() == QEvent::FocusIn);
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
        bool vazio = true;
        // EdtEstado is left out because BtLimparClick does not empty it: counted here, its initial
        // "MG" would keep Escape from closing the dialog. With text in another field, the first
        // Escape clears and the second closes.
        for (QLineEdit* e : {EdtRua, EdtBairro, EdtCidade, EdtCep}) vazio = vazio && e->text().trimmed().isEmpty();
        if (vazio) reject();
        else BtLimparClick();
        return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (obj == DBGradeCEP) Aceita();
        else if (auto* b = qobject_cast<QPushButton*>(obj)) b->click();
        else focusNextChild();
        return true;
    }
    if (k->key() == Qt::Key_Up && obj != DBGradeCEP) {
        focusPreviousChild();
        return true;
    }
    return QDialog::eventFilter(obj, event);
}

REndereco TFFiltroCep::Executa() {
    if (exec() != QDialog::Accepted || qcep_->IsEmpty()) return {};
    REndereco r;
    auto campo = [this](const char* nome) { return plat::UpperCase(plat::Trim(qcep_->FieldByName(nome).AsString())); };
    r.rua = campo("RUA");
    r.bairro = campo("BAIRRO1");
    r.estado = campo("UF");
    r.cep = campo("CEP");
    plat::db::Query c(con_);
    c.SetSQL("Select CodCidade From Cidades\nWhere Cidade = :PCidade And Estado = :PEstado");
    c.ParamByName("PCidade").AsString(campo("CIDADE"));
    c.ParamByName("PEstado").AsString(campo("UF"));
    c.Open();
    // A city not found in Cidades under that state leaves codCidade empty, while the rest of the
    // address is still returned.
    r.codCidade = c.Eof() ? std::string() : plat::Trim(c.Fields(0).AsString());
    return r;
}

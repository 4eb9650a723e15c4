/*
 * Searches one of three person registers and hands the chosen row back to the caller.
 * FExecutaConsulta builds the dialog and calls Carrega, which runs the statement from Instrucao
 * into CdsConsulta; from then on typing only changes the filter over those rows and runs no new
 * query. Confirma copies the current row into Escolha and accepts, and the static entry copies
 * Escolha into the caller's result. The kind in `tipo_` decides the statement, the title and
 * whether the commission is taken.
 */
#include "backoffice/exchanges/ui/consulta.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/messageutil.h"
#include "core/usorotina.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {
// These are aliases given by the statements in Instrucao. An alias renamed there drops out of the
// search without an error, because the filter skips a field it does not find.
const char* const kColunasFiltro[] = {"CODIGO", "NOME", "ENDERECO", "BAIRRO", "CIDADE", "ESTADO",
                                      "CEP", "CGCCPF", "INSCEST", "TELEFONE", "EMAIL"};
} // namespace

// Confirma reads CODIGO and NOME, so each statement has to return both. :CODEMPRESA is in the text
// only when `comEmpresa` is true and the kind is not 1; Carrega binds it under the same condition.
std::string TfrmConsulta::Instrucao(int tipo, bool comEmpresa) {
    switch (tipo) {
    case 0:
        // A seller whose company is null still passes the company filter, because Coalesce turns
        // the null into a value the list accepts.
        return std::string("Select Vendend.Codvendedor as Codigo, Vendend.Nome, Vendend.Endereco, Vendend.Bairro,"
                           " Cidades.Cidade, Vendend.Estado, Vendend.Cep, Vendend.Telefone, Vendend.Email,"
                           " Vendend.Cgccpf, Vendend.Inscest, Vendend.Comissao from Vendend left join Cidades on"
                           " Vendend.Codcidade = Cidades.Codcidade Where Vendend.Ativo = 'S'") +
               (comEmpresa ? " And Coalesce(Vendend.CodEmpresa, '') in ('', :CODEMPRESA)" : "");
    case 1:
        // Customers are tested for neither the active flag nor the company, so `comEmpresa`
        // changes nothing here.
        return "Select Cliente.Codcliente as Codigo, Cliente.Nome, Cliente.Nomefantasia, Cliente.Endereco,"
               " Cliente.Bairro, Cidades.Cidade, Cliente.Estado, Cliente.Cep, Cliente.Cgccpf, Cliente.Inscest,"
               " Cliente.Contato, Cliente.Fone as Telefone, Cliente.Email from Cliente left join Cidades on"
               " Cliente.Codcidade = Cidades.Codcidade";
    default:
        // The company test is a plain equality, so a professional with a null company is left out
        // once a company is given.
        return std::string("Select Profissional.Codprof as Codigo, Profissional.Nome, Profissional.Endereco,"
                           " Profissional.Bairro, Cidades.Cidade, Profissional.Estado, Profissional.Cep,"
                           " Profissional.Telefone, Profissional.Email, Profissional.Cgccpf, Profissional.Inscest,"
                           " Profissional.Comissao from Profissional left join Cidades on Profissional.Codcidade ="
                           " Cidades.Codcidade Where Profissional.Ativo = 'S'") +
               (comEmpresa ? " And Profissional.CodEmpresa = :CODEMPRESA" : "");
    }
}

TfrmConsulta::TfrmConsulta(plat::db::Connection& conexao, int tipo, const std::string& codEmpresa)
    : conexao_(conexao), tipo_(tipo), codEmpresa_(codEmpresa) {
    setObjectName("frmConsulta");
    static const char* const kPalavra[] = {" vendedores", " clientes", " profissionais"};
    // A kind outside 0 to 2 takes the last word, in step with the default branch of Instrucao:
    // kind 7 is titled "Pesquisa de profissionais" and lists them.
    setWindowTitle(ToQString(std::string("Pesquisa de") + kPalavra[tipo < 0 || tipo > 2 ? 2 : tipo]));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(ToQString("Digite o que deseja pesquisar "), this));
    EdConsulta = new QLineEdit(this);
    EdConsulta->setObjectName("EdConsulta");
    l->addWidget(EdConsulta);
    GridConsulta = new QTableView(this);
    GridConsulta->setObjectName("GridConsulta");
    GridConsulta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(GridConsulta, 1);
    auto* botoes = new QHBoxLayout();
    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnCancelar = new QPushButton("Cancelar", this);
    btnCancelar->setObjectName("btnCancelar");
    for (QPushButton* b : {btnOk, btnCancelar}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one; eventFilter decides what Enter does.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    l->addLayout(botoes);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->showMessage(ToQString("Basta clicar no título da coluna para ordernar os resultados da pesquisa."));
    l->addWidget(StatusBar1);
    connect(EdConsulta, &QLineEdit::textChanged, this, [this] { EdConsultaChange(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridConsulta, &QTableView::doubleClicked, this, [this] { Confirma(); });
    EdConsulta->installEventFilter(this);
    GridConsulta->installEventFilter(this);
    roda_ = std::make_unique<plat::qt::WheelFilter>();
}

TfrmConsulta::~TfrmConsulta() {
    // The helper was built on the model and the model on CdsConsulta, so they are released in the
    // reverse order.
    grade_.reset();
    modelo_.reset();
}

void TfrmConsulta::Carrega() {
    plat::db::Query q(conexao_);
    // The customer statement has no :CODEMPRESA, so kind 1 must not try to bind it.
    const bool comEmpresa = !plat::Trim(codEmpresa_).empty() && tipo_ != 1;
    q.SetSQL(Instrucao(tipo_, comEmpresa));
    if (comEmpresa) q.ParamByName("CODEMPRESA").AsString(codEmpresa_);
    // Helper and model go before the rows do, so neither is attached while CdsConsulta is cleared
    // and refilled.
    grade_.reset();
    modelo_.reset();
    CdsConsulta.Clear();
    CdsConsulta.LoadFromQuery(q);
    modelo_ = std::make_unique<plat::qt::RowSetModel>(CdsConsulta);
    GridConsulta->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridConsulta, *modelo_, true);
    // Set before the call below, which returns at once without it; the call applies whatever text
    // was typed before the rows came.
    carregado_ = true;
    EdConsultaChange();
}

void TfrmConsulta::EdConsultaChange() {
    if (!carregado_) return;
    // Both sides are compared in upper case, so "silva" is found in "Da Silva". Text made only of
    // blanks trims to nothing and lifts the filter.
    const std::string texto = plat::AnsiUpperCase(plat::Trim(FromQString(EdConsulta->text())));
    if (texto.empty()) {
        CdsConsulta.SetFiltered(false);
        return;
    }
    const bool cliente = tipo_ == 1;
    // A predicate, not a filter text: a typed quote or wildcard is only a character.
    CdsConsulta.SetFilter([texto, cliente](plat::RowSet& r) {
        // A field the current statement does not return counts as no match.
        auto contem = [&](const char* campo) {
            if (!r.FindField(campo)) return false;
            return plat::AnsiUpperCase(r.FieldByName(campo).AsString()).find(texto) != std::string::npos;
        };
        for (const char* c : kColunasFiltro)
            if (contem(c)) return true;
        return cliente && contem("NOMEFANTASIA");
    });
    CdsConsulta.SetFiltered(true);
    // Puts the cursor on the first match, the row that OK takes if the user moves no further.
    CdsConsulta.First();
}

// With `verificaVazio` false an empty list is ignored without a warning, as Enter in the grid asks
// for. True is returned only after the dialog was accepted.
bool TfrmConsulta::Confirma(bool verificaVazio) {
    if (verificaVazio && CdsConsulta.IsEmpty()) {
        TMessageUtil::alerta("Informe algum parâmetro na pesquisa.");
        EdConsulta->setFocus();
        return false;
    }
    if (CdsConsulta.IsEmpty()) return false;
    Escolha.Codigo = plat::Trim(CdsConsulta.FieldByName("CODIGO").AsString());
    Escolha.Nome = plat::Trim(CdsConsulta.FieldByName("NOME").AsString());
    // The professionals' statement returns a commission as well, but only a seller's is copied.
    if (tipo_ == 0 && CdsConsulta.FindField("COMISSAO")) Escolha.Comissao = CdsConsulta.FieldByName("COMISSAO").AsFloat();
    accept();
    return true;
}

bool TfrmConsulta::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (watched == GridConsulta && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            Confirma(false);
            return true;
        }
        if (watched == EdConsulta && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            // Enter in the text goes on to the next control instead of confirming, and loads the
            // rows first if Carrega has not run yet.
            if (!carregado_) Carrega();
            focusNextChild();
            return true;
        }
        if (watched == EdConsulta && tecla == Qt::Key_Down && carregado_) {
            GridConsulta->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// `Conexao` must not be null. `Resultado` is written only after acceptance, and its Comissao only
// for kind 0, so the other kinds keep the caller's value.
void TfrmConsulta::FExecutaConsulta(TResultadoConsulta& Resultado, plat::db::Connection* Conexao, int Tipo,
                                    const std::string& CodEmpresa) {
    try {
        TfrmConsulta dialogo(*Conexao, Tipo, CodEmpresa);
        RegistraUsoRotina(FromQString(dialogo.windowTitle()));
        // Loading comes before exec, so a failing query raises the wrapped error without the
        // dialog being shown.
        dialogo.Carrega();
        if (dialogo.exec() == QDialog::Accepted) {
            Resultado.Codigo = dialogo.Escolha.Codigo;
            Resultado.Nome = dialogo.Escolha.Nome;
            if (Tipo == 0) Resultado.Comissao = dialogo.Escolha.Comissao;
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um problema ao retornar o código selecionado.\rMotivo: ") + e.what());
    }
}

#include "core/ui/menuprin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/data/dataset.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

using plat::qt::ToQString;

namespace {
TMenuPrin* instancia = nullptr;

// A named non-visual component of the form.
class Componente : public QObject {
public:
    Componente(QObject* pai, const char* nome) : QObject(pai) { setObjectName(nome); }
};
} // namespace

struct TMenuPrin::Dados {
    std::unique_ptr<plat::db::TSimpleDataSet> filiais, paraCad, relatorP, rlPadrao;
    plat::db::TSimpleDataSet& Garante(std::unique_ptr<plat::db::TSimpleDataSet>& ds, const char* sql) {
        if (!ds) {
            ds = std::make_unique<plat::db::TSimpleDataSet>(TConexao::get().getConexao());
            ds->SetCommandText(sql);
        }
        return *ds;
    }
};

TMenuPrin::TMenuPrin(QWidget* parent)
    : QMainWindow(parent), cnMirvano(::cnMirvano()), DbMirvano(::DbMirvano()), dados_(std::make_unique<Dados>()) {
    instancia = this;
    setObjectName("MenuPrin");
    setWindowTitle("MirvanoCore");
    MDI = new QMdiArea(this);
    MDI->setObjectName("MDI");
    setCentralWidget(MDI);
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* lp = new QHBoxLayout(Panel1);
    auto* rotulo = new QLabel(Panel1);
    rotulo->setObjectName("lblEmpresa");
    lp->addWidget(rotulo);
    ToolBar1->addWidget(Panel1);
    mnCadastros = menuBar()->addMenu("&Cadastros");
    mnCadastros->setObjectName("mnCadastros");
    mnRelatorios = menuBar()->addMenu(ToQString("&Relatórios"));
    mnRelatorios->setObjectName("mnRelatorios");
    for (const TModulo& m : TModulosBO::Modulos()) {
        QAction* a = mnCadastros->addAction(ToQString(m.titulo));
        a->setObjectName(ToQString("mn" + m.nome));
        const std::string nome = m.nome;
        connect(a, &QAction::triggered, this, [nome] { TModulosBO::get().executa(nome); });
    }
    QAction* sair = menuBar()->addAction("&Sair");
    sair->setObjectName("mnSair");
    connect(sair, &QAction::triggered, this, &QWidget::close);
    for (const char* nome : {"cnMirvano", "DbMirvano", "Filiais", "ParaCad", "RelatorP", "RlPadrao"}) new Componente(this, nome);
    resize(1024, 700);
}

TMenuPrin::~TMenuPrin() {
    if (instancia == this) instancia = nullptr;
}

TMenuPrin* TMenuPrin::Instancia() { return instancia; }

plat::db::TSimpleDataSet& TMenuPrin::Filiais() { return dados_->Garante(dados_->filiais, "select * from FILIAIS"); }
plat::db::TSimpleDataSet& TMenuPrin::ParaCad() { return dados_->Garante(dados_->paraCad, "Select * From ParaCad"); }
plat::db::TSimpleDataSet& TMenuPrin::RelatorP() {
    return dados_->Garante(dados_->relatorP, "select * from RELATORP where SISTEMA = :PSISTEMA and OPCAOMENU = :POPCAOMENU "
                                             "and CONFIGLOCAL = :PCONFIGLOCAL");
}
plat::db::TSimpleDataSet& TMenuPrin::RlPadrao() { return dados_->Garante(dados_->rlPadrao, "select * from RLPADRAO"); }

void TMenuPrin::AbreDados() {
    Filiais().Open();
    ParaCad().Open();
    RlPadrao().Open();
    auto& f = Filiais();
    f.First();
    while (!f.Eof() && plat::Trim(f.FieldByName("CODEMPRESA").AsString()) != plat::Trim(CodEmpresaLogada)) f.Next();
    if (f.Eof()) f.First();
    if (auto* l = findChild<QLabel*>("lblEmpresa")) l->setText(ToQString(NomeEmpresa()));
}

std::string TMenuPrin::NomeEmpresa() {
    auto& f = Filiais();
    if (!f.Active() || f.IsEmpty() || f.Eof()) return "";
    return plat::Trim(f.FieldByName("NOMEEMPRESA").AsString());
}

std::string TMenuPrin::CodEmpresaProd() {
    auto& p = ParaCad();
    if (!p.Active() || p.IsEmpty() || !p.FindField("CODEMPRESAPROD")) return "";
    p.First();
    return plat::Trim(p.FieldByName("CODEMPRESAPROD").AsString());
}

QObject* TMenuPrin::FindComponent(const std::string& nome) const {
    return findChild<QObject*>(ToQString(nome));
}

void TMenuPrin::MostraFilha(QWidget* tela) {
    QMdiSubWindow* s = MDI->addSubWindow(tela);
    s->setAttribute(Qt::WA_DeleteOnClose);
    tela->show();
}

std::string NivelAcessoForm(QWidget* form) {
    QMdiSubWindow* filha = nullptr;
    if (!form) {
        if (TMenuPrin* m = TMenuPrin::Instancia(); m && m->MDI->activeSubWindow()) {
            filha = m->MDI->activeSubWindow();
            form = filha->widget();
        } else {
            form = QApplication::activeWindow();
        }
    } else if (TMenuPrin* m = TMenuPrin::Instancia()) {
        for (QMdiSubWindow* s : m->MDI->subWindowList())
            if (s->widget() == form) filha = s;
    }
    if (!form) return "0";
    const std::string nivel = NivelAcessoForm(plat::qt::FromQString(form->objectName()));
    if (nivel == "0" && filha)
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) b->setEnabled(false);
    return nivel;
}

#include "backoffice/suppliers/ui/aberturafornecedores.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/format/format.h"
#include "core/ui/menuprin.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttext.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/ui/confpesq.h"
#include "search-print/search/ui/pesqcliente.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/registries/ui/abrejanela.h"
#include "backoffice/registries/ui/fcadtrans.h"
#include "backoffice/suppliers/ui/fornecedoresglobais.h"
#include "platform/qt/edits.h"
#include <QComboBox>
#include <QLineEdit>
#include "backoffice/suppliers/ui/cadtipfor.h"
#include "backoffice/suppliers/ui/fcdforne.h"

QWidget* AbreFCdForne() { return AbreJanelaUnica(FCdForne, "FCdForne"); }

void InstalaFornecedores(TMenuPrin* menu) {
    // The supplier types: one window, a child of the main one when that is on view, brought to the
    // front when open already; it frees itself when it closes and empties CadTipFor.
    TFCdForne::AbreTiposFornecedor() = [] {
        if (CadTipFor) {
            TrazParaFrente(CadTipFor);
            return;
        }
        // The user's level for the types, read from the access rows as a menu entry reads its own.
        GravaNivelAcessoCache("CadTipFor", plat::IntToStr(TFuncoes::nivelAcesso(DbMirvano().Conexao(), NomeUsuarioLogado,
                                                                                 kOpcaoTiposFornecedor)));
        CadTipFor = new TCadTipFor();
        if (TMenuPrin* m = TMenuPrin::Instancia()) {
            m->MostraFilha(CadTipFor);
        } else {
            CadTipFor->setAttribute(Qt::WA_DeleteOnClose);
            TrazParaFrente(CadTipFor);
        }
    };
    TFCdForne::AbreCadastroClientes() = [] {
        if (FCadClie) TrazParaFrente(FCadClie);
        else if (!TMenuPrin::PodeAbrir("FCadClie")) return;
        else if (TMenuPrin* m = TMenuPrin::Instancia()) m->MostraFilha(new TFCadClie());
        else TrazParaFrente(new TFCadClie());
    };
    TFCdForne::PesquisaCliente() = [] {
        if (FPesqCliente) return;
        TFPesqCliente tela;
        tela.exec();
    };
    TFCdForne::AbreConfPesquisa() = [](const std::string& tabela) {
        DefineTabelaConfPesquisa(tabela);
        // The settings free themselves when they close: on the heap, as the searches make them.
        if (!FConfPesq) FConfPesq = new TFConfPesq;
        FConfPesq->exec();
    };
    // The carrier screen opens this one and, with the carrier-to-supplier switch, hands it its carrier.
    TFCadTrans::AbreFornecedores() = [] { AbreFCdForne(); };
    TransportadoraAberta() = [](TDadosTransportadora& d) {
        TFCadTrans* t = FCadTrans;
        if (!t) return false;
        auto txt = [](QLineEdit* e) { return plat::qt::FromQString(e->text()); };
        d.codigo = txt(t->CodTranspt);
        d.nome = txt(t->Nome);
        d.endereco = txt(t->Endereco);
        d.bairro = txt(t->Bairro);
        d.estado = txt(t->Estado);
        d.codCidade = txt(t->CodCidade);
        d.cep = t->Cep->Value();
        d.fone = txt(t->Fone);
        d.fax = txt(t->Fax);
        d.cgccpf = t->CGCCPF->Value();
        d.inscEst = txt(t->InscEst);
        d.contato = txt(t->Contato);
        d.pessoa = plat::qt::FromQString(t->MostraTipoPes->currentText());
        return true;
    };
    VinculaTransportadora() = [](const std::string& codigo, const std::string& nome) {
        if (!FCadTrans) return;
        FCadTrans->CodEmFornece->setText(plat::qt::ToQString(codigo));
        FCadTrans->MostraFornec->setText(plat::qt::ToQString(nome));
    };
    // The module: from the main window's menu a child window of it; from the command line (the
    // main window not on view, where a child of it would never be seen nor closed) a window of its
    // own, freed when it closes, run until then.
    TModulosBO::get().RegistraTela("FCdForne", [] {
        TMenuPrin* principal = TMenuPrin::Instancia();
        if (principal && principal->isVisible()) {
            AbreFCdForne();
            return;
        }
        QPointer<QWidget> tela;
        if (!FCdForne && !principal) {
            tela = new TFCdForne();
            tela->setAttribute(Qt::WA_DeleteOnClose);
            TrazParaFrente(tela);
        } else {
            tela = AbreFCdForne();
        }
        if (!tela) return;
        const plat::qt::TituloDoPrograma titulo(tela->windowTitle());
        QEventLoop laco;
        QObject::connect(tela, &QObject::destroyed, &laco, &QEventLoop::quit);
        laco.exec();
    });
    // The main window's menu opens the register as the module above ("Cadastro de &Fornecedores"),
    // which reads the user's level for it first.
    (void)menu;
}

// The customer screen's field events: the checks run when a field is left (with Enter, unless
// said otherwise), the key filters and the change handlers of the coded fields.
#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <tuple>
#include <vector>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QHBoxLayout>
#include <QIcon>
#include <QTabBar>
#include <QTimer>
#include <QTabWidget>
#include <QApplication>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QMdiSubWindow>
#include <QPointer>

#include "core/funcoes.h"
#include "platform/qt/aolado.h"
#include "core/validacoes.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/listasuspensa.h"
#include "platform/qt/mascaracep.h"
#include "platform/qt/paginas.h"
#include "platform/qt/aolado.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fimportfornec.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

class TFiltroVerificacoes : public QObject {
public:
    explicit TFiltroVerificacoes(QObject* pai) : QObject(pai) {}
    std::map<QObject*, std::function<void()>> saidas;
    std::map<QObject*, std::function<void()>> entradas;
    // A key filter answers true when the key is refused.
    std::map<QObject*, std::function<bool(QKeyEvent*)>> teclas;
    // Buttons enabled and disabled with a field.
    std::map<QObject*, std::vector<QWidget*>> seguidores;
    // Off once the form is going away: its fields lose the focus without being left.
    bool ativo = true;
    // The buttons that throw the typing away (Cancelar, Sair): a field left for one of them is not
    // checked, as a cancel confirmed checks nothing; `deixado` is that field, for a cancel refused.
    std::vector<QWidget*> descartam;
    QPointer<QWidget> deixado;
    // The page tabs (see SaidaRecusada).
    QTabBar* abas = nullptr;
    // Told of every control the focus comes to, before that control's own entry.
    std::function<void(QObject*)> aoEntrar;

    // Watches every control of the form for what may leave a field: clicks and mnemonics.
    void Vigia(QWidget* form) {
        plat::qt::FiltraControlesDaTela(form, this);
    }

    // A page change (a tab clicked, the wheel over the tabs, Ctrl+Tab, a tab's mnemonic) leaves
    // the field first: false keeps the page. A field that passed goes with the switch into the
    // new page, unchecked again.
    bool PodeTrocarPagina() { return !SaidaRecusada(abas, Qt::OtherFocusReason, true); }

private:
    bool ocupado_ = false;
    bool restaurando_ = false;
    QObject* verificado_ = nullptr;
    QObject* saiu_ = nullptr;
    // The last exit sent the focus elsewhere than where the clerk was going.
    bool desviou_ = false;
    // Where that exit sent it, while the click that left the field is still being handled.
    QPointer<QWidget> recusa_;

    QWidget* Form() const { return static_cast<QWidget*>(parent()); }
    bool Descarta(QWidget* destino) const {
        return destino && std::find(descartam.begin(), descartam.end(), destino) != descartam.end();
    }
    // Where the keyboard goes: the window's own focus while it is not active yet (a message box
    // just closed), which it takes back when it is.
    QWidget* Foco() const {
        QWidget* janela = Form()->window();
        if (QWidget* f = QApplication::focusWidget(); f && f->window() == janela) return f;
        return janela->focusWidget();
    }

    // Runs the exit of a field the focus leaves for `destino`. An exit that sends the focus
    // elsewhere (a refusal puts it back on its field) decides where the clerk goes on: what left
    // the field (a click on a tab, a field or a button, a key, a mnemonic) does nothing more, so
    // the page and the focus stay where the exit put them and what is typed next goes there. A
    // click gives the focus before the control under it sees the click, which comes after.
    void Sai(QObject* campo, QWidget* destino) {
        const bool clique = QGuiApplication::mouseButtons() != Qt::NoButton;
        saiu_ = campo;
        ocupado_ = true;
        try {
            saidas[campo]();
        } catch (const std::exception& e) {
            // A failing look-up must not leave through the event loop.
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
        ocupado_ = false;
        QWidget* agora = Foco();
        desviou_ = agora && agora != destino;
        if (desviou_ && clique) {
            recusa_ = agora;
            QTimer::singleShot(0, this, [this] { recusa_ = nullptr; });
        }
    }

    // An event that would leave the field behind (a page switch hides it while its check is still
    // putting the focus back on it; a mnemonic acts at once) leaves it first, for `destino`: true
    // when the event must not go on. With `devolve`, a field that passed takes the focus back
    // unannounced, and the page switch carries it into the new page without checking it again.
    bool SaidaRecusada(QWidget* destino, Qt::FocusReason motivo, bool devolve) {
        if (recusa_) return true;
        QWidget* campo = Foco();
        if (!destino || !campo || campo == destino || !saidas.count(campo) || !ativo || ocupado_) return false;
        if (Descarta(destino)) {
            deixado = campo;
            return false;
        }
        saiu_ = nullptr;
        desviou_ = false;
        destino->setFocus(motivo);
        if (saiu_ != campo) {
            if (Foco() != destino) return false;  // the focus cannot go there
            // A window that is not active yet (a message box just closed) moves the focus
            // without a FocusOut: the field is left here.
            Sai(campo, destino);
        }
        if (desviou_) return true;
        if (devolve) {
            restaurando_ = true;
            campo->setFocus(Qt::OtherFocusReason);
            restaurando_ = false;
            verificado_ = campo;
            // The switch leaves the field while this event is handled; a switch that did not
            // happen leaves nothing pending.
            QTimer::singleShot(0, this, [this] { verificado_ = nullptr; });
        }
        return false;
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusOut: {
            // A check that moves the focus back to its field makes other fields lose it: their
            // checks wait for the user, as one check at a time runs. Another window or a list's
            // popup taking the keyboard does not leave the field.
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
            if (obj == verificado_) {
                verificado_ = nullptr;  // already left, and checked, for the page switch
            } else if (saidas.count(obj) && Descarta(QApplication::focusWidget())) {
                deixado = static_cast<QWidget*>(obj);
            } else if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && saidas.count(obj) &&
                       !ocupado_ && ativo && Form()->isVisible()) {
                Sai(obj, QApplication::focusWidget());
            }
            break;
        }
        case QEvent::FocusIn:
            if (saidas.count(obj)) deixado = nullptr;
            if (aoEntrar && ativo && !restaurando_) aoEntrar(obj);
            if (auto e = entradas.find(obj); e != entradas.end() && ativo && !restaurando_) e->second();
            break;
        case QEvent::EnabledChange:
            if (auto g = seguidores.find(obj); g != seguidores.end())
                for (QWidget* w : g->second) w->setEnabled(static_cast<QWidget*>(obj)->isEnabled());
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (auto t = teclas.find(obj); t != teclas.end() && t->second(k)) return true;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            // A click that left a field whose exit kept the focus (the click gave the focus to
            // what it landed on before this) does not act.
            if (recusa_) return true;
            break;
        case QEvent::Shortcut: {
            // A mnemonic presses its button without leaving the field (a label's focuses its
            // buddy): the field is left first, as a click on the button leaves it, and a refusal
            // stops the mnemonic.
            QWidget* alvo = qobject_cast<QWidget*>(obj);
            if (auto* rotulo = qobject_cast<QLabel*>(obj)) alvo = rotulo->buddy();
            if (recusa_ || (alvo && alvo->focusPolicy() != Qt::NoFocus &&
                            SaidaRecusada(alvo, Qt::ShortcutFocusReason, alvo == abas)))
                return true;
            break;
        }
        default: break;
        }
        return QObject::eventFilter(obj, event);
    }
};

namespace {
// Keys that edit or move rather than type: never refused by a field's character filter (Tab
// carries a text of its own, and refusing it kept the focus in the field).
bool EhTeclaDeControle(QKeyEvent* k) {
    return k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return ||
           k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
           k->key() == Qt::Key_Escape || (k->modifiers() & Qt::ControlModifier);
}

// Drops a code's list once the focus came into it by a key (never from its own closing, nor from
// another window going away) and `desce` says so; the list drops after the key is handled, while
// it still has the focus.
class TDesceLista : public QObject {
public:
    TDesceLista(QComboBox* lista, std::function<bool()> desce, std::function<void()> aoDescer)
        : QObject(lista), lista_(lista), desce_(std::move(desce)), aoDescer_(std::move(aoDescer)) {
        lista->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason || !desce_()) return false;
        QTimer::singleShot(0, lista_, [this] {
            if (!lista_->hasFocus() || !lista_->isEnabled() || plat::qt::ListaAberta(lista_)) return;
            if (aoDescer_) aoDescer_();
            plat::qt::DesceLista(lista_);
        });
        return false;
    }

private:
    QComboBox* lista_;
    std::function<bool()> desce_;
    std::function<void()> aoDescer_;
};
} // namespace

void TFCadClie::DesligaVerificacoes() {
    if (filtroVerificacoes_) filtroVerificacoes_->ativo = false;
}

bool TFCadClie::VerificacoesLigadas() const { return filtroVerificacoes_ && filtroVerificacoes_->ativo; }

void TFCadClie::RetomaVerificacoes() {
    if (filtroVerificacoes_) filtroVerificacoes_->ativo = true;
}

QWidget* TFCadClie::CampoDeixadoAoCancelar() {
    if (!filtroVerificacoes_) return nullptr;
    QWidget* campo = filtroVerificacoes_->deixado;
    filtroVerificacoes_->deixado = nullptr;
    return campo;
}

void TFCadClie::VigiaSaidas() {
    if (filtroVerificacoes_) filtroVerificacoes_->Vigia(this);
}

void TFCadClie::LigaVerificacoes() {
    filtroVerificacoes_ = new TFiltroVerificacoes(this);
    auto& f = *filtroVerificacoes_;
    f.abas = PageCliente->tabBar();
    f.descartam = {BtCancelar, BtSair};
    f.abas->installEventFilter(&f);
    // Coming into "Dados Iniciais" from outside it (a mode begun, another page left) says which key
    // searches: the postcode's F9 in an inclusion, in bold, the taxpayer number's F7 in the other
    // modes; the search list's mode has none.
    f.aoEntrar = [this, dentro = std::make_shared<bool>(false)](QObject* obj) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || w->window() != window() || qobject_cast<QTabBar*>(w)) return;  // a tab is no control
        const bool agora = DadInic->isAncestorOf(w);
        if (agora && !*dentro) {
            if (ModoCadastro == "I") {
                SetPainel(1, "*** Para procurar o endereço pelo CEP - Tecle F9 ***");
                if (auto* l = BarraStatus->findChild<QLabel*>("BarraStatusPainel1")) {
                    QFont fonte = l->font();
                    fonte.setBold(true);
                    l->setFont(fonte);
                }
            } else {
                SetPainel(1, ModoCadastro == "P" ? "" : "Para procurar pelo CNPJ/CPF tecle F7");
            }
        }
        *dentro = agora;
    };
    // After the filter above: the tabs' own clicks and mnemonics are the page guard's.
    plat::qt::GuardaPaginas(PageCliente, [&f] { return f.PodeTrocarPagina(); });
    auto saida = [&f](QWidget* w, std::function<void()> acao) {
        f.saidas[w] = std::move(acao);
        w->installEventFilter(&f);
    };
    auto comEnter = [this](std::function<void()> acao) {
        return [this, acao] {
            if (TeclaEnter()) acao();
        };
    };
    // Exits that check on Enter.
    saida(CodCliente, [this] { CodClienteExit(); });
    saida(Nome, comEnter([this] {
              NomeExit2();
              SetUltimaTecla(0);
          }));
    saida(NomeFantasia, [this] {
        if (TeclaEnter()) {
            FValidaCaracteresNomeFantasia();
            if (EmInclusaoOuAlteracao()) FValidaNomeFantasia();
        }
        const bool chave = ModoCadastro == "A" || ModoCadastro == "C" || ModoCadastro == "E";
        if (chave && AguardandoChave.NomeFantasia && (TeclaEnter() || ModoCadastro == "C")) IdentificaPorNomeFantasia();
        SetUltimaTecla(0);
    });
    saida(Contato, comEnter([this] { FValidaContato(); }));
    saida(Dt_Cadastro, comEnter([this] { Dt_CadastroExit2(); }));
    saida(Dt_ValCad, comEnter([this] { Dt_ValCadExit2(); }));
    saida(Dt_Nascimento, comEnter([this] { Dt_NascimentoExit2(); }));
    saida(Fone, [this] {
        if (TeclaEnter()) FValidaTelefone();
        SetUltimaTecla(0);
    });
    saida(Celular, [this] {
        SetTexto(Celular, FormataTelefone(Texto(Celular)));
        if (!TeclaEnter()) return;
        if (!CelularExit2()) return;
        const std::string texto = Texto(Celular);
        if (texto.size() <= 2) return;
        const std::size_t n = ApenasDigitos(texto).size();
        std::string prefixo;
        if (n == 8) prefixo = plat::Copy(texto, 1, 2);
        else if (n > 8) prefixo = plat::Copy(texto, 2, 2);
        if (!prefixo.empty()) BuscaOpCel(prefixo);
    });
    saida(EMail, comEnter([this] {
              if (EmInclusaoOuAlteracao()) FValidaEmail();
          }));
    saida(LimiteCredito, comEnter([this] { FValidaLimiteCredito(); }));
    saida(DocEstrangeiro, comEnter([this] {
              if (FValidaDocEstrangeiro()) MostraPaginaFoca(Complet, CodClasCli);
          }));
    saida(InscEst, [this] {
        if (ModoCadastro == "I" && UltimaTecla() != Qt::Key_Up) PCopiaEndereco();
        if (TeclaEnter()) InscEstExit2();
    });
    saida(InscMun, [this] {
        if (ModoCadastro == "I" && UltimaTecla() != Qt::Key_Up) PCopiaEndereco();
    });
    saida(edtSUFRAMA, comEnter([this] {
              if (EmInclusaoOuAlteracao()) FValidaSuframa();
          }));
    saida(TipoCliente, comEnter([this] { FValidaTipoCliente(); }));
    saida(CGCCPF, [this] { CGCCPFExit(); });
    saida(CodTipoPes, comEnter([this] { FValidaTipoPessoa(); }));
    // Addresses.
    saida(Cep, [this] {
        if (plat::Trim(Texto(Endereco)).empty() && plat::Trim(Texto(Bairro)).empty() &&
            plat::Trim(Texto(Estado)).empty() && (plat::Trim(Texto(CodCidade)).empty() || MostraCidade->currentIndex() < 0))
            OrganizaCep();
        // Only what passes its check goes on to the other groups (checked without a word when the
        // field is left without Enter): a refused value copied would make them count as filled.
        const bool aceito = TeclaEnter() ? FValidaCep() : RecusaCep().empty();
        if (ModoCadastro == "I" && aceito) PCopiaCepPrincipal();
    });
    for (auto [campo, tipo] : std::initializer_list<std::pair<QLineEdit*, const char*>>{{CepCob, "Cob"}, {CepEnt, "Ent"}}) {
        saida(campo, [this, campo, tipo] {
            const int t = UltimaTecla();
            if (!(TeclaEnter() || t == Qt::Key_Tab)) return;
            const std::string salvo = Texto(campo);
            // The postcode the group's address came with, unchanged: the service is not asked again
            // (the local look-up keeps to the same rule), so Enter never replaces what the clerk kept.
            const bool mesmo = salvo == (std::string(tipo) == "Cob" ? cepCob_ : cepEnt_);
            if (mesmo || !FBuscaCepServico(tipo)) {
                SetTexto(campo, salvo);
                PBuscaCepLocalEndereco(tipo);
            }
            if (plat::Trim(Texto(campo)).empty()) {
                plat::ShowMessage(plat::MsgKind::Warning, "CEP não encontrado.", "Alerta");
                Foca(campo);
            } else if (!plat::Trim(Texto(std::string(tipo) == "Cob" ? EnderecoCob : EnderecoEnt)).empty()) {
                Foca(std::string(tipo) == "Cob" ? edtNumeroCob : edtNumeroEnt);
            }
        });
    }
    saida(edtCepNfe, [this] {
        const int t = UltimaTecla();
        if (TeclaEnter() || t == Qt::Key_Tab) FBuscaCepNfe();
    });
    saida(CEPPR, comEnter([this] { FValidaCepProdutor(); }));
    saida(Estado, [this] {
        const bool aceito = TeclaEnter() ? EstadoExit2() : EstadoAceito();
        if (ModoCadastro == "I" && aceito) {
            for (QLineEdit* e : {EstadoCob, EstadoEnt, edtEstadoNfe})
                if (Texto(e).empty()) CopiaAdiante(e, Texto(Estado));
        }
    });
    saida(Bairro, [this] {
        const bool aceito = TeclaEnter() ? FValidaBairro()
                                              : !plat::Trim(Texto(Bairro)).empty() &&
                                                    CaracteresXMLInvalidos(Texto(Bairro)).empty();
        if (ModoCadastro == "I" && aceito) {
            for (QLineEdit* e : {BairroCob, BairroEnt})
                if (Texto(e).empty()) CopiaAdiante(e, Texto(Bairro));
            if (plat::Trim(Texto(edtBairroNfe)).empty()) CopiaAdiante(edtBairroNfe, Texto(Bairro));
        }
    });
    saida(CodCidade, [this] {
        if (TeclaEnter()) CodCidadeExit2();
        if (ModoCadastro == "I" && MostraCidade->currentIndex() >= 0) {
            for (auto [e, lista, estado] : std::initializer_list<std::tuple<QLineEdit*, QComboBox*, QLineEdit*>>{
                     {CodCidadeCob, MostraCidadeCob, EstadoCob},
                     {CodCidadeEnt, MostraCidadeEnt, EstadoEnt},
                     {edtCodCidadeNfe, cmbMostraCidadeNfe, edtEstadoNfe}}) {
                if (!Texto(e).empty()) continue;
                CopiaAdiante(e, Texto(CodCidade));
                PosicionaCidadeCopiada(e, lista, estado);
            }
        }
    });
    saida(Endereco, comEnter([this] { EnderecoExit2(); }));
    saida(edtNumero, [this] {
        // The number's check first: a refused number goes nowhere, and the copies wait for it.
        if (!FValidaNumeroCampo(edtNumero)) return;
        if (ModoCadastro == "I") {
            auto vazios = [this](std::initializer_list<QLineEdit*> campos) { return GrupoVazio(campos); };
            if (docEletronico_ && EnderecoNfe->isEnabled()) {
                if (vazios({EnderecoNfe, NumeroNfe, ComplementoNfe, edtBairroNfe, edtEstadoNfe, edtCodCidadeNfe,
                            edtCepNfe})) {
                    SetTexto(EnderecoNfe, Texto(Endereco));
                    SetTexto(ComplementoNfe, Texto(edtComplemento));
                    SetTexto(edtBairroNfe, Texto(Bairro));
                    SetTexto(edtEstadoNfe, Texto(Estado));
                    SetTexto(edtCepNfe, Cep->Value());
                    SetTexto(edtCodCidadeNfe, Texto(CodCidade));
                    FValidaCidadeNfe();
                }
                if (plat::Trim(Texto(NumeroNfe)).empty()) SetTexto(NumeroNfe, Texto(edtNumero));
            }
            // An untouched billing or delivery group takes the whole main address.
            if (vazios({CepCob, EnderecoCob, edtNumeroCob, BairroCob, EstadoCob, CodCidadeCob})) {
                SetTexto(CepCob, Cep->Value());
                SetTexto(EnderecoCob, Texto(Endereco));
                SetTexto(edtNumeroCob, Texto(edtNumero));
                SetTexto(edtComplementoCob, plat::Trim(plat::Copy(Texto(edtComplemento), 1, 15)));
                SetTexto(BairroCob, Texto(Bairro));
                SetTexto(EstadoCob, Texto(Estado));
                SetTexto(CodCidadeCob, Texto(CodCidade));
                CodCidadeCobExit2();
            }
            if (vazios({CepEnt, EnderecoEnt, edtNumeroEnt, BairroEnt, EstadoEnt, CodCidadeEnt})) {
                SetTexto(CepEnt, Cep->Value());
                SetTexto(EnderecoEnt, Texto(Endereco));
                SetTexto(edtNumeroEnt, Texto(edtNumero));
                SetTexto(edtComplementoEnt, Texto(edtComplemento));
                SetTexto(BairroEnt, Texto(Bairro));
                SetTexto(EstadoEnt, Texto(Estado));
                SetTexto(CodCidadeEnt, Texto(CodCidade));
                CodCidadeEntExit2();
            }
            if (Texto(edtNumeroCob).empty()) SetTexto(edtNumeroCob, Texto(edtNumero));
            if (Texto(edtNumeroEnt).empty()) SetTexto(edtNumeroEnt, Texto(edtNumero));
        }
    });
    saida(edtComplemento, [this] {
        if (ModoCadastro == "I" && !Texto(EnderecoNfe).empty()) {
            if (Texto(ComplementoNfe).empty() && docEletronico_) SetTexto(ComplementoNfe, Texto(edtComplemento));
            if (Texto(edtComplementoCob).empty())
                SetTexto(edtComplementoCob, plat::Trim(plat::Copy(Texto(edtComplemento), 1, 15)));
            if (plat::Trim(Texto(edtComplementoEnt)).empty()) SetTexto(edtComplementoEnt, Texto(edtComplemento));
        }
        if (TeclaEnter()) FNormalizaComplemento();
    });
    saida(EnderecoCob, comEnter([this] { EnderecoCobExit2(); }));
    saida(EnderecoEnt, comEnter([this] { EnderecoEntExit2(); }));
    saida(BairroCob, comEnter([this] { FValidaBairroCob(); }));
    saida(BairroEnt, comEnter([this] { FValidaBairroEnt(); }));
    saida(EstadoCob, comEnter([this] { EstadoCobExit2(); }));
    saida(EstadoEnt, comEnter([this] {
              if (EstadoEntExit2() && Visivel(grpTPOPadraoPrevenda))
                  PCarregaOperacoesPrevenda(Texto(EstadoEnt), Texto(edtTPOPadraoPrevenda), true);
          }));
    saida(CodCidadeCob, comEnter([this] { CodCidadeCobExit2(); }));
    saida(CodCidadeEnt, comEnter([this] { CodCidadeEntExit2(); }));
    saida(EnderecoNfe, comEnter([this] { FValidaEnderecoNfe(); }));
    saida(NumeroNfe, comEnter([this] { FValidaNumeroCampo(NumeroNfe); }));
    saida(edtBairroNfe, [this] {
        if (TeclaEnter()) FValidaBairroNfe();
        SetUltimaTecla(0);
    });
    saida(edtEstadoNfe, [this] {
        if (TeclaEnter()) FValidaEstadoNfe();
        SetUltimaTecla(0);
    });
    saida(edtCodCidadeNfe, comEnter([this] { FValidaCidadeNfe(); }));
    saida(ComplementoNfe, comEnter([this] { FValidaComplementoNfe(); }));
    saida(edtComplementoEnt, comEnter([this] { FNormalizaComplementoEnt(); }));
    saida(EstadoPR, comEnter([this] { FValidaEstadoProdutor(); }));
    saida(CodCidadePR, comEnter([this] { FValidaCidadeProdutor(); }));
    saida(EnderecoPR, comEnter([this] { FValidaEnderecoProdutor(); }));
    saida(BairroPR, comEnter([this] { FValidaBairroProdutor(); }));
    saida(NomeProp, comEnter([this] { FValidaNomePropriedade(); }));
    saida(EstadoProp, comEnter([this] { FValidaEstadoPropriedade(); }));
    saida(CodCidadeProp, comEnter([this] { FValidaCidadePropriedade(); }));
    // Coded lookups.
    saida(CodClasCli, comEnter([this] { CodClasCliExit2(); }));
    saida(CodSegmento, comEnter([this] { CodSegmentoExit2(); }));
    saida(CodVendend1, comEnter([this] { CodVendend1Exit2(); }));
    saida(CodVendend2Diveva, comEnter([this] { FValidaVendedor2(); }));
    saida(CodTranspt, comEnter([this] { CodTransptExit2(); }));
    saida(CodPrazo, comEnter([this] { CodPrazoExit2(); }));
    saida(CtCtBred, comEnter([this] { CtCtBredExit2(); }));
    saida(CodRota, comEnter([this] { CodRotaExit2(); }));
    saida(CodOpCel, comEnter([this] { CodOpCelExit2(); }));
    saida(CodTVenda, comEnter([this] { CodTVendaExit2(); }));
    saida(CodPais, comEnter([this] { FValidaPais(); }));
    // A list left by Enter is its code left by Enter: the row taken is checked and the focus goes
    // where the code's check sends it, never by the order of the tabs.
    saida(MostraStatus, comEnter([this] { CodClasCliExit2(); }));
    saida(MostraSegmento, comEnter([this] { CodSegmentoExit2(); }));
    saida(MostraVendedor, comEnter([this] { CodVendend1Exit2(); }));
    saida(MostraVendedorDiveva, comEnter([this] { FValidaVendedor2(); }));
    saida(MostraTransportadora, comEnter([this] { CodTransptExit2(); }));
    saida(MostraPrazo, comEnter([this] { CodPrazoExit2(); }));
    saida(MostraRota, comEnter([this] { CodRotaExit2(); }));
    saida(CodFornec, [this] {
        if (TeclaEnter()) CodFornecExit2(true);
    });
    saida(edtTPOPadraoPrevenda, comEnter([this] { FValidaTPOPadraoPrevenda(false); }));
    saida(cmbTPOPadraoPrevenda, comEnter([this] { FValidaTPOPadraoPrevenda(true); }));
    saida(edtAliqIRRFServc, comEnter([this] { FValidaAliquotaIRRF(edtAliqIRRFServc); }));
    saida(edtAliqIRRFProd, comEnter([this] { FValidaAliquotaIRRF(edtAliqIRRFProd); }));

    // Key filters.
    auto tecla = [&f](QWidget* w, std::function<bool(QKeyEvent*)> recusa) {
        f.teclas[w] = std::move(recusa);
        if (!f.saidas.count(w)) w->installEventFilter(&f);
    };
    for (QLineEdit* e : {Nome, NomeFantasia, Endereco, Bairro, Contato, EnderecoCob, BairroCob, edtBairroNfe,
                         EnderecoEnt, BairroEnt, EnderecoNfe, ComplementoNfe, edtComplemento, edtComplementoCob,
                         edtComplementoEnt, EnderecoPR, BairroPR, NomeProp})
        tecla(e, [this](QKeyEvent* k) { return !k->text().isEmpty() && FCaractereProibido(k->text().at(0)); });
    auto soDigitos = [](QKeyEvent* k) {
        if (EhTeclaDeControle(k)) return false;
        return !k->text().at(0).isDigit();
    };
    for (QLineEdit* e : {CodCliente, TipoCliente, edtTPOPadraoPrevenda, edtSUFRAMA, CodCidade, CodCidadeCob,
                         CodCidadeEnt, edtCodCidadeNfe})
        tecla(e, soDigitos);
    for (QLineEdit* e : {Estado, EstadoCob, EstadoEnt, edtEstadoNfe})
        tecla(e, [](QKeyEvent* k) { return !k->text().isEmpty() && k->text().at(0).isDigit(); });
    for (QLineEdit* e : {edtNumero, edtNumeroCob, edtNumeroEnt, NumeroNfe})
        tecla(e, [](QKeyEvent* k) {
            if (EhTeclaDeControle(k)) return false;
            const QChar c = k->text().at(0);
            return !(c.isDigit() || c == 'S' || c == 'N' || c == 's' || c == 'n');
        });
    tecla(CodTipoPes, [this](QKeyEvent* k) {
        if (EhTeclaDeControle(k)) return false;
        const QChar c = k->text().at(0).toUpper();
        if (c != 'F' && c != 'J') return true;
        SetTexto(CodTipoPes, c == 'F' ? "F" : "J");
        return true;
    });

    // F2 on a code opens its registry, once per screen; the include buttons open it every time.
    struct Registro {
        QWidget* campo;
        const char* classe;
        const char* titulo;
    };
    for (const Registro r : {Registro{CodClasCli, "TFCdClCli", "Cadastro de Status de Clientes"},
                             Registro{MostraStatus, "TFCdClCli", "Cadastro de Status de Clientes"},
                             Registro{CodSegmento, "TCdSegm", "Cadastro de Segmento de Mercado"},
                             Registro{CodVendend1, "TFCdVende", "Cadastro de Vendedores"},
                             Registro{CodVendend2Diveva, "TFCdVende", "Cadastro de Vendedores"},
                             Registro{CodTranspt, "TFCadTrans", "Cadastro de Transportadoras"},
                             Registro{CodPrazo, "TCadCdPra", "Cadastro de Prazos de Pagamento"},
                             Registro{CodOpCel, "TFCdOpCel", "Operadoras de Telefonia Celular"},
                             Registro{CodCidade, "TCadCid", "Cadastro de Cidades"}}) {
        auto anterior = f.teclas.count(r.campo) ? f.teclas[r.campo] : std::function<bool(QKeyEvent*)>();
        const std::string classe = r.classe, titulo = r.titulo;
        const bool sempre = classe == "TFCdOpCel";
        tecla(r.campo, [this, anterior, classe, titulo, sempre](QKeyEvent* k) {
            if (k->key() != Qt::Key_F2) return anterior ? anterior(k) : false;
            if (sempre || !RegistroNaTela(classe)) {
                TRegistrosCliente::Abre(classe, titulo);
            }
            return true;
        });
    }
    connect(BtIncluiCidade, &QPushButton::clicked, this, [this] {
        TRegistrosCliente::Abre("TCadCid", "Cadastro de Cidades");
    });

    // The small registries: an include button beside the carrier, mobile-operator and country lists
    // (in the column after the row's fields), each opening its registry every time.
    struct Inclusao {
        QWidget* lista;
        const char* nome;
        const char* legenda;
        const char* classe;
        const char* titulo;
    };
    // A registry opened by its button every time; the screen reloads its lists when it comes back.
    auto abreRegistro = [this](QPushButton* b, const Inclusao& i) {
        const std::string classe = i.classe, titulo = i.titulo;
        connect(b, &QPushButton::clicked, this, [this, classe, titulo] {
            TRegistrosCliente::Abre(classe, titulo);
        });
    };
    // Out of the Enter order like every button beside a field: each has its key, told in its hint.
    const std::map<std::string, std::string> teclas = {{"BtIncluiTransp", "F2 no código da transportadora"},
                                                       {"btOperadora", "F2 no código da operadora"}};
    for (const Inclusao i : {Inclusao{MostraTransportadora, "BtIncluiTransp", "Inclui Transportadora", "TFCadTrans",
                                      "Cadastro de Transportadoras"},
                             Inclusao{MostraOpCel, "btOperadora", "Inclui Operadora de Cel.", "TFCdOpCel",
                                      "Operadoras de Telefonia Celular"},
                             Inclusao{MostraPais, "btPaises", "Inclui Países", "TFCadPaises", "Cadastro de Países"}}) {
        auto* grade = i.lista->parentWidget() ? qobject_cast<QGridLayout*>(i.lista->parentWidget()->layout()) : nullptr;
        auto* b = new QPushButton(plat::qt::ToQString(i.legenda), i.lista->parentWidget());
        b->setObjectName(i.nome);
        b->setAutoDefault(false);
        b->setToolTip(plat::qt::ToQString(i.legenda));
        if (i.nome == std::string("btPaises"))
            plat::qt::BotaoAoLado(b, QKeySequence(Qt::ALT | Qt::Key_H));
        else
            plat::qt::BotaoAoLadoPelaTela(b, plat::qt::ToQString(teclas.at(i.nome)));
        if (grade) {
            int linha = 0, coluna = 0, linhas = 0, colunas = 0;
            grade->getItemPosition(grade->indexOf(i.lista), &linha, &coluna, &linhas, &colunas);
            grade->addWidget(b, linha, 8);
        }
        abreRegistro(b, i);
    }

    // The buttons beside a field (the postcode look-ups, the status, segment, seller and payment-term
    // registries): in the field's own cell, after it, out of the Enter order as the original's
    // speed buttons were.
    auto aoLado = [this](QWidget* campo, const char* nome, const char* dica, const QIcon& icone, const char* texto) {
        auto* b = new QPushButton(ToQString(texto), campo->parentWidget());
        b->setObjectName(nome);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(ToQString(dica));
        if (!icone.isNull()) b->setIcon(icone);
        // An icon is a square beside the field, which keeps its width; a caption takes its room.
        if (!icone.isNull()) b->setFixedWidth(28);
        if (auto* grade = qobject_cast<QGridLayout*>(campo->parentWidget()->layout())) {
            int linha = 0, coluna = 0, linhas = 0, colunas = 0;
            grade->getItemPosition(grade->indexOf(campo), &linha, &coluna, &linhas, &colunas);
            grade->removeWidget(campo);
            auto* celula = new QHBoxLayout();
            celula->setContentsMargins(0, 0, 0, 0);
            celula->setSpacing(2);
            celula->addWidget(campo, 1);
            celula->addWidget(b);
            grade->addLayout(celula, linha, coluna, linhas, colunas);
        }
        return b;
    };
    // A postcode button works while its postcode can be typed.
    const QIcon atualiza = style()->standardIcon(QStyle::SP_BrowserReload);
    struct BotaoCep {
        QWidget* cep;
        const char* nome;
        const char* dica;
        const char* tipo;
        QKeySequence tecla;
    };
    for (const BotaoCep& c :
         {BotaoCep{Cep, "btCep", "Clique aqui p/ atualizar o endereço de acordo com o CEP digitado.", "Prin", QKeySequence(Qt::ALT | Qt::Key_G)},
          BotaoCep{CepCob, "btCepCob", "Clique aqui p/ atualizar o endereço de cobrança de acordo com o CEP digitado.",
                   "Cob", QKeySequence(Qt::ALT | Qt::Key_B)},
          BotaoCep{CepEnt, "btCepEnt", "Clique aqui p/ atualizar o endereço de acordo com o Cep digitado.", "Ent", QKeySequence(Qt::ALT | Qt::Key_J)},
          BotaoCep{edtCepNfe, "btnCepNfe",
                   "Clique aqui p/ atualizar o endereço de nota fiscal eletrônica de acordo com o CEP digitado.",
                   "Nfe", QKeySequence(Qt::ALT | Qt::Key_K)}}) {
        QPushButton* b = aoLado(c.cep, c.nome, c.dica, atualiza, "");
        plat::qt::BotaoAoLado(b, c.tecla);
        b->setEnabled(c.cep->isEnabled());
        f.seguidores[c.cep].push_back(b);
        c.cep->installEventFilter(&f);
        const std::string tipo = c.tipo;
        connect(b, &QPushButton::clicked, this, [this, tipo] {
            if (tipo == "Prin") {
                // btCepClick: the main address always looked up, then copied to the empty groups.
                OrganizaCep();
                if (!plat::Trim(Texto(Endereco)).empty() && !plat::Trim(Texto(Bairro)).empty() &&
                    !plat::Trim(Texto(Estado)).empty() && !plat::Trim(Cep->Value()).empty())
                    PCopiaEndereco();
                return;
            }
            QLineEdit* campo = tipo == "Cob" ? CepCob : tipo == "Ent" ? CepEnt : edtCepNfe;
            const std::string salvo = Texto(campo);
            if (!FBuscaCepServico(tipo)) {
                SetTexto(campo, salvo);
                PBuscaCepLocalEndereco(tipo);
            }
        });
    }
    // The registries of the status, segment, seller and payment-term lists, opened every time, each
    // from its button beside its list.
    for (const Inclusao r : {Inclusao{MostraStatus, "BtIncluiStatus", "Inclui Status", "TFCdClCli",
                                      "Cadastro de Status de Clientes"},
                             Inclusao{MostraSegmento, "BtIncluiSeg", "Inclui Segmento", "TCdSegm",
                                      "Cadastro de Segmento de Mercado"},
                             Inclusao{MostraVendedor, "BtIncluiVend", "Inclui Vendedor", "TFCdVende",
                                      "Cadastro de Vendedores"},
                             Inclusao{MostraVendedorDiveva, "btIncluirVendDiveva", "Inclui Vendedor", "TFCdVende",
                                      "Cadastro de Vendedores"},
                             Inclusao{MostraPrazo, "BtIncluiPrazo", "Inclui Prazo de Pagto.", "TCadCdPra",
                                      "Cadastro de Prazos de Pagamento"}})
    {
        QPushButton* b = aoLado(r.lista, r.nome, r.legenda, QIcon(), r.legenda);
        // F2 in the code beside the list opens the same registry.
        plat::qt::BotaoAoLadoPelaTela(b, "F2");
        abreRegistro(b, r);
    }

    // Card numbers and due days, on every exit while neither Cancelar nor Sair has the focus.
    for (QLineEdit* cartao : {CartaoCredito1, CartaoCredito2})
        saida(cartao, [this, cartao] {
            if (Texto(cartao).empty() || BtCancelar->hasFocus() || BtSair->hasFocus()) return;
            if (EhNumerico(Texto(cartao))) return;
            plat::ShowMessage(plat::MsgKind::Warning, "O cartão só pode conter números.");
            cartao->clear();
            Foca(cartao);
        });
    for (QLineEdit* venc : {VencCartao1, VencCartao2})
        saida(venc, [this, venc] {
            const std::string t = Texto(venc);
            if (t.empty() || BtCancelar->hasFocus() || BtSair->hasFocus()) return;
            std::string msg;
            if (!EhNumerico(t)) {
                msg = "O vencimento só pode conter números.";
            } else {
                const int dia = std::stoi(t);
                if (dia >= 1 && dia <= 31) SetTexto(venc, StrZero(t, 2));
                else msg = "O vencimento tem que ser menor que 31 e maior que zero.";
            }
            if (msg.empty()) return;
            plat::ShowMessage(plat::MsgKind::Warning, msg);
            venc->clear();
            Foca(venc);
        });
    saida(PrazoProtesto, [this] {
        if (PrazoProtesto->Value() < 0) PrazoProtesto->SetValue(0);
    });

    // Entering a postcode remembers it: leaving it unchanged looks nothing up.
    auto entrada = [&f](QWidget* w, std::function<void()> acao) {
        f.entradas[w] = std::move(acao);
        w->installEventFilter(&f);
    };
    entrada(CepCob, [this] { cepCob_ = Texto(CepCob); });
    entrada(CepEnt, [this] { cepEnt_ = Texto(CepEnt); });
    entrada(edtCepNfe, [this] { cepNfe_ = Texto(edtCepNfe); });
    entrada(Cep, [this] { plat::qt::MascaraCep(Cep); });
    // The fax is typed in the mask of eleven digits and shown, once left, in the mask of its length.
    entrada(Fax, [this] {
        if (Fax->isEnabled() && !Fax->isReadOnly()) MostraFax(Fax->Value(), true);
    });
    saida(Fax, [this] { MostraFax(Fax->Value()); });

    // Entering a code shows how to include a new one.
    for (auto [codigo, dica] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {CodClasCli, "Clique no botão ao lado ou tecle F2 para incluir uma classificação."},
             {CodSegmento, "Clique no botão ao lado ou tecle F2 para incluir um segmento."},
             {CodVendend1, "Clique no botão ao lado ou tecle F2 para incluir um vendedor."},
             {CodVendend2Diveva, "Clique no botão ao lado ou tecle F2 para incluir um vendedor."},
             {CodTranspt, "Clique no botão ao lado ou tecle F2 para incluir uma transportadora."},
             {CodPrazo, "Clique no botão ao lado ou tecle F2 para incluir um prazo."},
             {CtCtBred, "Clique no botão ao lado ou tecle F2 para incluir uma conta contábil."},
             {CodCidade, "Clique no botão ao lado ou tecle F2 para incluir uma cidade."}}) {
        const std::string texto = dica;
        entrada(codigo, [this, texto] { SetPainel(1, texto); });
    }

    // A city chosen in a list writes its code.
    for (auto [lista, codigo] : std::initializer_list<std::pair<QComboBox*, QLineEdit*>>{
             {MostraCidade, CodCidade}, {MostraCidadeCob, CodCidadeCob}, {MostraCidadeEnt, CodCidadeEnt},
             {cmbMostraCidadeNfe, edtCodCidadeNfe}, {MostraCidadePR, CodCidadePR}, {MostraCidadeProp, CodCidadeProp}})
        connect(lista, &QComboBox::activated, this,
                [lista, codigo] { codigo->setText(lista->currentData().toString()); });

    // Change handlers.
    connect(InscEst, &QLineEdit::textChanged, this, [this] {
        if (plat::Trim(Texto(InscEst)).empty()) ContribuinteICMS->setChecked(false);
    });
    connect(ContribuinteICMS, &QCheckBox::clicked, this, [this](bool marcado) {
        if (ContribuinteICMS->isEnabled() && marcado && Texto(InscEst).empty())
            plat::ShowMessage(plat::MsgKind::Information,
                              "Ao marcar o cliente como \"Contribuinte de ICMS\", é obrigatório informar a sua "
                              "inscrição estadual.");
    });
    connect(edtSUFRAMA, &QLineEdit::textChanged, this, [this] {
        const std::string d = SomenteNumeros(Texto(edtSUFRAMA));
        if (d != Texto(edtSUFRAMA)) SetTexto(edtSUFRAMA, d);
    });
    connect(Estado, &QLineEdit::textChanged, this, [this] {
        if (Texto(Estado).empty()) return;
        const bool zona = validacoes::areaLivreComercio(Texto(Estado), "", true);
        lblSuframa->setVisible(zona);
        edtSUFRAMA->setVisible(zona);
    });
    connect(CodCidade, &QLineEdit::textChanged, this, [this] {
        const int i = Texto(CodCidade).empty() ? -1 : MostraCidade->findData(ToQString(Texto(CodCidade)));
        MostraCidade->setCurrentIndex(i);
        if (Texto(CodCidade).empty()) return;
        const bool zona = validacoes::areaLivreComercio(Texto(Estado), FromQString(MostraCidade->currentText()), false);
        lblSuframa->setVisible(zona);
        edtSUFRAMA->setVisible(zona);
    });
    connect(TipoCliente, &QLineEdit::textChanged, this, [this] {
        const std::string t = plat::Trim(Texto(TipoCliente));
        if (t.empty()) {
            MostraTipoCliente->setCurrentIndex(-1);
            return;
        }
        int n = -1;
        if (!plat::TryStrToInt(t, n) || n < 0 || n > 8) {
            plat::ShowMessage(plat::MsgKind::Warning, "Tipo de cliente não existente.");
            TipoCliente->clear();
            return;
        }
        MostraTipoCliente->setCurrentIndex(n);
    });
    connect(MostraTipoCliente, &QComboBox::activated, this, [this](int i) { SetTexto(TipoCliente, std::to_string(i)); });
    connect(CodTipoPes, &QLineEdit::textChanged, this, [this] {
        const std::string t = Texto(CodTipoPes);
        if ((t == "F" && MostraTipoPes->currentIndex() != 0) || (t == "J" && MostraTipoPes->currentIndex() != 1))
            CGCCPF->Clear();
        if (t == "F") {
            MostraTipoPes->setCurrentIndex(0);
            CGCCPF->SetEditMask("999.999.999-99;0;_");
        } else if (t == "J") {
            MostraTipoPes->setCurrentIndex(1);
            CGCCPF->SetEditMask("99.999.999/9999-99;0;_");
        } else {
            MostraTipoPes->setCurrentIndex(-1);
        }
    });
    connect(MostraTipoPes, &QComboBox::activated, this,
            [this](int i) { SetTexto(CodTipoPes, i == 1 ? "J" : "F"); });
    connect(CodFornec, &QLineEdit::textChanged, this, [this] {
        if (Texto(CodFornec).empty()) MostraFornecedor->clear();
    });
    for (auto [codigo, lista] : std::initializer_list<std::pair<QLineEdit*, QComboBox*>>{
             {CodClasCli, MostraStatus}, {CodSegmento, MostraSegmento}, {CodVendend1, MostraVendedor},
             {CodVendend2Diveva, MostraVendedorDiveva}, {CodTranspt, MostraTransportadora}, {CodPrazo, MostraPrazo},
             {CodRota, MostraRota}, {CodTVenda, MostraTVenda}, {CodPais, MostraPais}, {CodOpCel, MostraOpCel},
             {edtTPOPadraoPrevenda, cmbTPOPadraoPrevenda}}) {
        connect(codigo, &QLineEdit::textChanged, this, [codigo, lista] {
            // While the list is down the code follows its highlighted row, which stays highlighted;
            // the box shows the code's row once the list closes.
            if (plat::qt::ListaAberta(lista)) return;
            const QString t = codigo->text();
            lista->setCurrentIndex(t.isEmpty() ? -1 : lista->findData(t));
        });
        connect(lista, &QComboBox::activated, this, [codigo, lista] { codigo->setText(lista->currentData().toString()); });
    }
    connect(btnRecuperaCPFCNPJ, &QPushButton::clicked, this, [this] { btnRecuperaCPFCNPJClick(); });
    // Fuel-supply contracts: their screen takes the opening once it is installed.
    connect(btContratoAbast, &QPushButton::clicked, this,
            [] { TRegistrosCliente::Abre("TFAutAbast", "Contrato de Abastecimento"); });

    // Customer checks: status hints of the taxpayer field, clipboard keys of the code, the
    // reseller box, and the focus after the delivery and property groups.
    entrada(CGCCPF, [this] { CGCCPFEnter(); });
    CodCliente->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), CodCliente));
    tecla(CodCliente, [this, soDigitos](QKeyEvent* k) { return CodClienteTeclaAreaTransferencia(k) || soDigitos(k); });
    connect(ckRevendedor, &QCheckBox::clicked, this, [this] { ckRevendedorClick(); });
    connect(CodTipoPes, &QLineEdit::textChanged, this, [this] { PHabilitaProdutorPorTipoPessoa(); });
    saida(MostraCidadeEnt, [this] { MostraCidadeEntExit(); });
    // Esc on a dropped city list clears the city code and goes back to it.
    for (auto [lista, codigo] : std::initializer_list<std::pair<QComboBox*, QLineEdit*>>{
             {MostraCidade, CodCidade}, {MostraCidadeCob, CodCidadeCob}, {MostraCidadeEnt, CodCidadeEnt}}) {
        tecla(lista->view(), [this, lista = lista, codigo = codigo](QKeyEvent* k) {
            if (k->key() != Qt::Key_Escape) return false;
            lista->hidePopup();
            codigo->clear();
            Foca(codigo);
            return true;
        });
    }
    saida(MostraCidadeProp, [this] { MostraCidadePropExit(); });
    LigaListasDeCodigo();
    {
        auto anterior = f.teclas.count(CepEnt) ? f.teclas[CepEnt] : std::function<bool(QKeyEvent*)>();
        tecla(CepEnt, [this, anterior](QKeyEvent* k) {
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !PodeFocar(CartaoCredito1) &&
                !PodeFocar(CartaoCredito2)) {
                SetUltimaTecla(k->key());
                PFocaCamposPessoais();
                return true;
            }
            return anterior ? anterior(k) : false;
        });
    }
    connect(BtImportar, &QPushButton::clicked, this, [this] {
        if (FImportFornec) return;
        plat::ScopedWaitCursor espera;
        TFImportFornec importa(*this, con_, this);
        importa.exec();
    });
}

bool TFCadClie::RegistroNaTela(const std::string& classe) {
    const QString nome = ToQString(classe.substr(1));
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == nome && w->isVisible() && (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget())))
            return true;
    return false;
}

// The coded lookups, each a code and its list beside it. Enter from an empty code into its list
// drops the list down, its first row highlighted (the person type writes "F" first); a row chosen in
// it (Enter, a click) goes into the code; while it is down, the status, segment, carrier,
// payment-term and route codes follow the highlighted row. Esc on the dropped list empties the code
// and goes on to the next control (status, segment, sellers, carrier, payment term), back to the
// code (account, route, person type) or stays on the list (operator, sale type, country, customer
// type); a row chosen with the mouse or a key other than Enter and Esc that closes it goes on to the
// next control, but from the operator, sale type, country and customer type, whose lists stay where
// they closed. A click outside the dropped list only closes it (the code as before it dropped).
void TFCadClie::LigaListasDeCodigo() {
    enum class AposEsc { Segue, Codigo, Fica };
    struct ListaCodigo {
        QLineEdit* codigo;
        QComboBox* lista;
        bool segueLinha;  // the code follows the highlighted row
        AposEsc esc;
        bool fechaSegue;  // closed by the mouse or another key, the focus goes on
    };
    for (const ListaCodigo l : {ListaCodigo{CodClasCli, MostraStatus, true, AposEsc::Segue, true},
                                ListaCodigo{CodSegmento, MostraSegmento, true, AposEsc::Segue, true},
                                ListaCodigo{CodVendend1, MostraVendedor, false, AposEsc::Segue, true},
                                ListaCodigo{CodVendend2Diveva, MostraVendedorDiveva, false, AposEsc::Segue, true},
                                ListaCodigo{CodTranspt, MostraTransportadora, true, AposEsc::Segue, true},
                                ListaCodigo{CodPrazo, MostraPrazo, true, AposEsc::Segue, true},
                                ListaCodigo{CtCtBred, MostraContaContabil, false, AposEsc::Codigo, true},
                                ListaCodigo{CodRota, MostraRota, true, AposEsc::Codigo, true},
                                ListaCodigo{CodOpCel, MostraOpCel, false, AposEsc::Fica, false},
                                ListaCodigo{CodTVenda, MostraTVenda, false, AposEsc::Fica, false},
                                ListaCodigo{CodPais, MostraPais, false, AposEsc::Fica, false},
                                ListaCodigo{CodTipoPes, MostraTipoPes, false, AposEsc::Codigo, true},
                                ListaCodigo{TipoCliente, MostraTipoCliente, false, AposEsc::Fica, false}}) {
        QComboBox* lista = l.lista;
        QLineEdit* codigo = l.codigo;
        const bool tipoPessoa = lista == MostraTipoPes;
        new TDesceLista(
            lista, [this, codigo] { return TeclaEnter() && plat::Trim(Texto(codigo)).empty(); },
            [this, tipoPessoa] {
                if (tipoPessoa) SetTexto(CodTipoPes, "F");
            });
        if (l.segueLinha)
            connect(lista->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [lista, codigo](const QModelIndex& linha) {
                        if (!linha.isValid() || !plat::qt::ListaAberta(lista)) return;
                        const QString chave = lista->itemData(linha.row()).toString();
                        if (codigo->text() != chave) codigo->setText(chave);
                    });
        new plat::qt::FechamentoLista(lista, [this, lista, codigo, esc = l.esc, segue = l.fechaSegue](int tecla) {
            if (tecla != Qt::Key_Escape && lista != MostraTipoPes && lista != MostraTipoCliente)
                lista->setCurrentIndex(codigo->text().isEmpty() ? -1 : lista->findData(codigo->text()));
            if (tecla == Qt::Key_Escape) {
                codigo->clear();
                lista->setCurrentIndex(-1);
                if (esc == AposEsc::Segue) focusNextChild();
                else if (esc == AposEsc::Codigo) Foca(codigo);
            } else if (segue && !plat::qt::TeclaFechaSemSeguir(tecla)) {
                focusNextChild();
            }
        }, codigo);
    }
}

/*
 * Entry fields for a customer, a seller and a product, each made of a label, a code and a disabled
 * field that shows the name found. The base class builds the controls and watches the code field:
 * when the focus leaves it, the last key, read through a pointer given by the host screen, decides
 * whether to validate. Validation opens a search for a blank code, completes the code, reads the
 * record, refuses unsuitable ones and fills in the name. PConfigura comes first, since it supplies
 * the connection, the exit button, the checks to apply and that key pointer.
 */
#include "backoffice/exchanges/ui/frames.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include "core/funcoes.h"
#include "core/messageutil.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/qt/paginas.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/produtodao.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "backoffice/exchanges/ui/consulta.h"
#include "backoffice/exchanges/ui/pesqreferencia.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// ---------------------------------------------------------------- base

TFreBase::TFreBase(QWidget* parent, const char* nome, const char* rotulo, int tamanho) : QFrame(parent) {
    setObjectName(nome);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    rotulo_ = new QLabel(ToQString(rotulo), this);
    codigo_ = new QLineEdit(this);
    codigo_->setMaxLength(tamanho);
    codigo_->setFixedWidth(90);
    mostra_ = new QLineEdit(this);
    // Disabled, so the focus skips it and the name can only be set by the code.
    mostra_->setEnabled(false);
    l->addWidget(rotulo_);
    l->addWidget(codigo_);
    l->addWidget(mostra_, 1);
    codigo_->installEventFilter(this);
    // textChanged also fires for setText and clear(), so AoMudar runs for changes made by the
    // program as well. It is called through a lambda so that the override in TFreProduto is
    // reached.
    connect(codigo_, &QLineEdit::textChanged, this, [this] { AoMudar(); });
}

std::string TFreBase::Codigo() const { return FromQString(codigo_->text()); }
void TFreBase::SetCodigo(const std::string& codigo) { codigo_->setText(ToQString(codigo)); }

void TFreBase::AoMudar() {
    if (plat::Trim(Codigo()).empty()) mostra_->clear();
}

bool TFreBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == codigo_) {
        if (event->type() == QEvent::FocusOut) {
            // Enter validates the code it leaves, and so does Tab when a code was typed (the
            // search an empty code opens is Enter's); the mouse and Shift+Tab validate nothing.
            const bool tab = tecla_ && (*tecla_ == 9 || *tecla_ == Qt::Key_Tab);
            if (tecla_ && (*tecla_ == 13 || (tab && !plat::Trim(Codigo()).empty()))) {
                *tecla_ = 0;
                // The key is zeroed before this call because validating can open a search or a
                // warning and move the focus; a second FocusOut would otherwise validate again for
                // the same key press.
                ValidaNaSaida();
            }
        } else if (event->type() == QEvent::KeyRelease) {
            // A released key no longer counts, so leaving the field later with the mouse is not
            // mistaken for Enter or Tab.
            if (tecla_) *tecla_ = 0;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The single flag valida switches all four checks on or off together; a frame that needs another
// mix changes them after this call. With a null tecla, leaving the field validates nothing.
void TFreBase::ConfiguraBase(plat::db::Connection* conexao, QPushButton* botao, bool valida, int* tecla) {
    SetConexao(conexao);
    inativo_ = bloqueado_ = obrigatorio_ = cpfCnpj_ = valida;
    // Without an exit button a hidden one stands in. It can never have the focus, so
    // BotaoSaidaComFoco stays false and a blank code is not refused as mandatory. It is created
    // once, reused by later calls and owned by the frame.
    if (!botao) {
        if (!botaoProprio_) {
            botaoProprio_ = new QPushButton(this);
            botaoProprio_->setVisible(false);
            botaoProprio_->setFocusPolicy(Qt::NoFocus);
        }
        botao = botaoProprio_;
    }
    botao_ = botao;
    tecla_ = tecla;
}

bool TFreBase::BotaoSaidaComFoco() const { return botao_ && botao_->hasFocus(); }

// Clearing the code triggers AoMudar, which wipes the displayed name too, so a refused record
// leaves nothing behind.
void TFreBase::Recusa() {
    codigo_->clear();
    if (codigo_->isEnabled()) codigo_->setFocus();
}

namespace {
// The screen whose field opens a search: the search is its window and closes with it, never left
// hidden behind once the screen is gone.
QWidget* TelaDoFoco() {
    // Climbs from the focused widget to its window, or to the content of an MDI subwindow if that
    // comes first, so that the search belongs to that one screen and not to the whole main window.
    // Null when nothing has the focus.
    QWidget* w = QApplication::focusWidget();
    while (w && !w->isWindow() && w->parentWidget() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

// A column's trimmed text; empty when the table has no such column.
std::string Coluna(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f ? plat::Trim(f->AsString()) : std::string();
}
} // namespace

// Applies the checks that are switched on in a fixed order (blocked, inactive, document) and
// reports just the first that fails. A missing column reads as empty, which is neither "S" nor
// "N", so the first two checks pass without it.
bool TFreBase::ConfereSituacao(plat::db::Query& q, const AvisosSituacao& avisos) {
    const char* recusa = nullptr;
    if (bloqueado_ && Coluna(q, "CLIBLOQUEADO") == "S") {
        recusa = avisos.bloqueado;
    } else if (inativo_ && Coluna(q, "ATIVO") == "N") {
        // Only an explicit "N" counts as inactive; an empty value passes.
        recusa = avisos.inativo;
    } else if (cpfCnpj_ && !(avisos.semDocumentoPassa && Coluna(q, "CGCCPF").empty())) {
        // Anything but "F" is checked as a company number. Punctuation is stripped first, so a
        // formatted number is judged by its digits alone.
        const bool fisica = Coluna(q, "PESSOA_FJ") == "F";
        if (!ValidaCpfCnpj(SomenteNumeros(Coluna(q, "CGCCPF")), fisica ? "F" : "J"))
            recusa = fisica ? avisos.cpfInvalido : avisos.cgcInvalido;
    }
    if (!recusa) return true;
    TMessageUtil::informacao(recusa);
    Recusa();
    return false;
}

// ---------------------------------------------------------------- customer

std::function<std::string(plat::db::Connection*)>& TFreCliente::AbrePesquisa() {
    // A static function object returned by reference, so assigning to it replaces the search for
    // every customer frame. By default one search dialog is kept in FPesqCliente and reused, and
    // the choice is read from a global after it closes.
    static std::function<std::string(plat::db::Connection*)> f = [](plat::db::Connection* c) {
        if (!FPesqCliente) FPesqCliente = new TFPesqCliente(TelaDoFoco(), c);
        FPesqCliente->exec();
        return CodClientePesq;
    };
    return f;
}

// The public names are aliases of the controls the base has built, not extra widgets; the object
// names are then changed to match them.
TFreCliente::TFreCliente(QWidget* parent) : TFreBase(parent, "FreCliente", "Cliente:", 8) {
    lbCliente = rotulo_;
    edCodCliente = codigo_;
    edMostraCliente = mostra_;
    lbCliente->setObjectName("lbCliente");
    edCodCliente->setObjectName("edCodCliente");
    edMostraCliente->setObjectName("edMostraCliente");
}

void TFreCliente::PConfigura(plat::db::Connection* Conexao, QPushButton* Botao, bool Valida, int* Key) {
    ConfiguraBase(Conexao, Botao, Valida, Key);
}

void TFreCliente::edCodClienteExit() { FValidaCliente(); }

// True means the screen may go on, not that a customer was found: a disabled field passes, and so
// does a blank code unless it is mandatory and the exit button has the focus.
bool TFreCliente::FValidaCliente() {
    if (!edCodCliente->isEnabled()) return true;
    // The search stays closed when the user is on the way to the exit button or to another page,
    // so leaving the screen is not held up by it.
    if (plat::Trim(Codigo()).empty() && !BotaoSaidaComFoco() && !plat::qt::SaindoParaOutraPagina()) {
        // An empty function assigned to AbrePesquisa() counts as a search with nothing chosen.
        const std::string escolhido = AbrePesquisa() ? AbrePesquisa()(conexao_) : std::string();
        if (!escolhido.empty()) SetCodigo(escolhido);
    }
    if (obrigatorio_ && plat::Trim(Codigo()).empty() && BotaoSaidaComFoco()) {
        TMessageUtil::informacao("O cliente não pode ficar em branco.");
        edCodCliente->setFocus();
        return false;
    }
    if (plat::Trim(Codigo()).empty()) return true;
    // The code is written back before the query, which reads it from the field again: "123" is
    // searched for as "00000123".
    SetCodigo(StrZero(Codigo(), 8));
    plat::db::Query q(*conexao_);
    q.SetSQL("Select * From Cliente Where CodCliente = :PCodCliente");
    q.ParamByName("PCodCliente").AsString(Codigo());
    q.Open();
    if (q.Eof()) {
        TMessageUtil::alerta("Cliente não cadastrado.");
        Recusa();
        return false;
    }
    // The final false means that a customer without a document is not exempt: the empty value goes
    // to the validation like any other.
    if (!ConfereSituacao(q, {"Cliente bloqueado.", "Cliente desativado.", "O CPF deste cliente está inválido.",
                             "O CGC deste cliente está inválido.", false}))
        return false;
    edMostraCliente->setText(ToQString(Coluna(q, "NOME")));
    return true;
}

// ---------------------------------------------------------------- seller

std::function<std::string(plat::db::Connection*)>& TFreVendedor::AbrePesquisa() {
    static std::function<std::string(plat::db::Connection*)> f = [](plat::db::Connection* c) {
        TResultadoConsulta r;
        TfrmConsulta::FExecutaConsulta(r, c, 0, "");
        return r.Codigo;
    };
    return f;
}

TFreVendedor::TFreVendedor(QWidget* parent) : TFreBase(parent, "FreVendedor", "Vendedor:", 8) {
    lbVendedor = rotulo_;
    edCodVendedor = codigo_;
    edMostraVendedor = mostra_;
    lbVendedor->setObjectName("lbVendedor");
    edCodVendedor->setObjectName("edCodVendedor");
    edMostraVendedor->setObjectName("edMostraVendedor");
}

void TFreVendedor::PConfigura(plat::db::Connection* Conexao, QPushButton* Botao, bool Valida, int* Key) {
    ConfiguraBase(Conexao, Botao, Valida, Key);
}

void TFreVendedor::edCodVendedorExit() { FValidaVendedor(); }

// Follows the customer's steps with three differences: a search left without a choice returns the
// focus to the field, codes are completed to four digits, and a seller without a document passes.
bool TFreVendedor::FValidaVendedor() {
    if (!edCodVendedor->isEnabled()) return true;
    if (plat::Trim(Codigo()).empty() && !BotaoSaidaComFoco() && !plat::qt::SaindoParaOutraPagina()) {
        const std::string escolhido = AbrePesquisa() ? AbrePesquisa()(conexao_) : std::string();
        if (!escolhido.empty()) SetCodigo(escolhido);
        else edCodVendedor->setFocus();
    }
    if (obrigatorio_ && plat::Trim(Codigo()).empty() && BotaoSaidaComFoco()) {
        TMessageUtil::informacao("O Vendedor não pode ficar em branco!");
        edCodVendedor->setFocus();
        return false;
    }
    if (plat::Trim(Codigo()).empty()) return true;
    // "7" becomes "0007"; the field itself accepts up to eight characters.
    SetCodigo(StrZero(Codigo(), 4));
    plat::db::Query q(*conexao_);
    q.SetSQL("Select * From vendend Where CodVendedor = :PCodVendedor");
    q.ParamByName("PCodVendedor").AsString(Codigo());
    q.Open();
    if (q.Eof()) {
        TMessageUtil::alerta("Vendedor não cadastrado!");
        Recusa();
        return false;
    }
    // A seller table without these columns passes the checks.
    if (!ConfereSituacao(q, {"Vendedor bloqueado!", "Vendedor desativado!", "O CPF deste Vendedor está inválido.",
                             "O CGC deste Vendedor está inválido.", true}))
        return false;
    edMostraVendedor->setText(ToQString(Coluna(q, "NOME")));
    return true;
}

// ---------------------------------------------------------------- product

std::function<std::pair<std::string, std::string>(plat::db::Connection*)>& TFreProduto::AbrePesquisa() {
    // The description travels with the code so that the caller need not read the product again
    // just to show its name.
    static std::function<std::pair<std::string, std::string>(plat::db::Connection*)> f = [](plat::db::Connection* c) {
        if (!FPesqProduto) FPesqProduto = new TFPesqProduto(TelaDoFoco(), c);
        FPesqProduto->exec();
        return std::make_pair(CodProdutoPesq, DescricaoProdutoPesq);
    };
    return f;
}

std::function<std::string(plat::db::Connection*, const std::string&, const std::string&)>&
TFreProduto::EscolheReferencia() {
    // The dialog lives only for this call and works on a copy of the reference; the answer is what
    // FCodigoEscolhido returns, not that copy.
    static std::function<std::string(plat::db::Connection*, const std::string&, const std::string&)> f =
        [](plat::db::Connection* c, const std::string& empresa, const std::string& referencia) {
            TFPesqReferencia dialogo(*c);
            std::string codigo = referencia;
            dialogo.PMostraReferencias(empresa, codigo);
            return dialogo.FCodigoEscolhido();
        };
    return f;
}

TFreProduto::TFreProduto(QWidget* parent) : TFreBase(parent, "FreProduto", "Produto:", 20) {
    lbProd = rotulo_;
    edCodProd = codigo_;
    edMostraProd = mostra_;
    lbProd->setObjectName("lbProd");
    edCodProd->setObjectName("edCodProd");
    edMostraProd->setObjectName("edMostraProd");
}

void TFreProduto::PConfigura(plat::db::Connection* Conexao, QPushButton* Botao, bool Valida, int* Key, int Opcao) {
    ConfiguraBase(Conexao, Botao, Valida, Key);
    // Has to follow ConfiguraBase, which has just set this flag from Valida along with the others;
    // a product has no CPF or CNPJ to check.
    cpfCnpj_ = false;
    opcao_ = Opcao;
}

// Besides the name, CodigoProduto has to go when the field is emptied, or the host could still
// read the code of a product no longer shown.
void TFreProduto::AoMudar() {
    if (plat::Trim(Codigo()).empty()) {
        mostra_->clear();
        CodigoProduto.clear();
    }
}

// Emptying the code also resets CodigoProduto, through AoMudar.
void TFreProduto::PLimpa() {
    edCodProd->clear();
    edMostraProd->clear();
}

void TFreProduto::edCodProdExit() { FValidaProduto(false); }

// PorCodigo restricts the lookup to the product code; otherwise localizaProduto decides which key
// the text matches. A false result does not mean an empty field: a pick from the search or from
// the reference list fills the frame and still returns false.
bool TFreProduto::FValidaProduto(bool PorCodigo) {
    if (!edCodProd->isEnabled()) return true;
    if (plat::Trim(Codigo()).empty() && !BotaoSaidaComFoco() && !plat::qt::SaindoParaOutraPagina()) {
        const auto [codigo, descricao] = AbrePesquisa() ? AbrePesquisa()(conexao_) : std::make_pair(std::string(), std::string());
        if (!codigo.empty()) {
            CodigoProduto = codigo;
            SetCodigo(codigo);
            std::string texto = descricao;
            // The product is read only when the search gave a code without a description.
            if (plat::Trim(texto).empty()) texto = TClassProdutoDAO::localizaPorCodigo(*conexao_, codigo)->Descricao;
            edMostraProd->setText(ToQString(texto));
            return false;
        }
    }
    if (obrigatorio_ && plat::Trim(Codigo()).empty() && BotaoSaidaComFoco()) {
        TMessageUtil::alerta("O produto não pode ficar em branco!");
        edCodProd->setFocus();
        return false;
    }
    if (plat::Trim(Codigo()).empty()) return true;
    const std::string digitado = Codigo();
    // Holds the typed text for now; the code of the product found replaces it at the end, and a
    // refusal empties it through AoMudar.
    CodigoProduto = digitado;
    auto produto = PorCodigo ? TClassProdutoDAO::localizaPorCodigo(*conexao_, digitado)
                             : TClassProdutoDAO::localizaProduto(*conexao_, digitado);
    // The typed text may be a reference shared by several products. The list is offered only if
    // the lookup reports key 2, Parapesq asks for it (GRIDREFREP "S" and CHAVE1 "REFERENCIA") and
    // FContaReferencias confirms it; otherwise the product already found is used.
    if (!produto->GetCodProd().empty() && produto->ChaveEncontrada == 2) {
        plat::db::Query p(*conexao_);
        // Only one row is read. A missing row or column leaves the setting empty, which skips the
        // reference list.
        p.SetSQL("Select First 1 * From Parapesq");
        p.Open();
        std::string grid, chave;
        if (!p.Eof()) {
            if (auto* f = p.FindField("GRIDREFREP")) grid = plat::Trim(f->AsString());
            if (auto* f = p.FindField("CHAVE1")) chave = f->AsString();
        }
        // These bytes are ê and Ê in the single-byte Latin encoding. They become a plain E before
        // the comparison, so "Referência" and "REFERENCIA" are treated alike.
        for (auto& c : chave)
            if (c == '\xEA' || c == '\xCA') c = 'E';
        if (grid == "S" && plat::UpperCase(plat::Trim(chave)) == "REFERENCIA") {
            std::string empresa;
            // If the session cannot supply the branch, empresa stays empty and the lookup goes on
            // instead of failing.
            try {
                empresa = TSessao::get().getFilialLogada().Codempresa;
            } catch (const std::exception&) {
            }
            if (TFPesqReferencia::FContaReferencias(*conexao_, empresa, digitado)) {
                const std::string escolhido = EscolheReferencia() ? EscolheReferencia()(conexao_, empresa, digitado)
                                                                  : std::string();
                if (!escolhido.empty()) {
                    SetCodigo(escolhido);
                    // Runs the whole validation again by code, so the chosen product also meets
                    // the blocked and inactive checks and gets its name displayed. Its result is
                    // dropped: the outer call returns false either way.
                    FValidaProduto(true);
                } else {
                    // Closing the list without a choice discards the typed reference, since it
                    // does not identify one product.
                    Recusa();
                }
                return false;
            }
        }
    }
    if (produto->GetCodProd().empty()) {
        TMessageUtil::alerta("Produto não cadastrado!");
        PLimpa();
        edCodProd->setFocus();
        return false;
    }
    // Blocked is tested before inactive, so a product that is both gives only the first warning.
    if (bloqueado_ && produto->Bloqueado) {
        TMessageUtil::alerta("Produto bloqueado!");
        Recusa();
        return false;
    }
    if (inativo_ && !produto->Ativo) {
        TMessageUtil::alerta("Produto desativado!");
        Recusa();
        return false;
    }
    // Whatever key matched, the field ends up with the product's own code, the same value as
    // CodigoProduto.
    SetCodigo(produto->GetCodProd());
    CodigoProduto = produto->GetCodProd();
    edMostraProd->setText(ToQString(produto->Descricao));
    return true;
}

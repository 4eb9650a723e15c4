#pragma once
// "Cadastro de Médicos" (MEDICO) and the doctor search "Pesquisa Médicos". The registry keeps its
// state in the form (Opcao, RegistroEscolhido, UltimaTecla), checks field by field on Enter, fills the
// address from the postcode table, upper-cases all typing, and writes each change in its own
// transaction 1. One instance (FormMedicos), freed on close.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/ui/menuprin.h"
#include "platform/data/rowset.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TPrintFast;
namespace plat::db { class Connection; }
namespace plat::qt {
class GridHelper;
class LookupCombo;
class MaskedEdit;
class RowSetModel;
} // namespace plat::qt

class TFormPesquisaMedicos : public QDialog {
public:
    explicit TFormPesquisaMedicos(QWidget* parent = nullptr);
    ~TFormPesquisaMedicos() override;
    // Shows the search modally; the chosen doctor's CODIGO, or "".
    std::string pesquisar(plat::db::Connection& con);
    // Tests answer the modal run (true: closed with a choice).
    static std::function<bool(TFormPesquisaMedicos&)>& Executa();
    void buscar();
    void btLimparClick();
    // The statement of the last search.
    const std::string& SqlBusca() const { return sqlBusca_; }

    QLineEdit* edtNome;
    QTableView* GridMedicos;
    QPushButton *btOk, *btLimpar, *btSair;
    plat::RowSet Resultado;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection* con_ = nullptr;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    int ultimaTecla_ = 0;
    std::string sqlBusca_;
};

class TFormMedicos : public QDialog, public TTelaComEdicao {
public:
    explicit TFormMedicos(QWidget* parent = nullptr, plat::db::Connection* con = nullptr);
    ~TFormMedicos() override;

    QLineEdit *EditCodigo, *EditCRM, *EditNome, *EditClinica, *EditEndereco, *EditBairro, *EditCodCidade, *EditEstado;
    plat::qt::MaskedEdit *MaskEditFone, *MaskEditCEP;
    plat::qt::LookupCombo* MostraCidade;
    QPushButton *BtInc, *BtAlt, *BtExc, *BtCons, *BtLista, *BtPesq, *BtOk, *BtCancelar, *BtSair, *BtProximo, *BtAnterior,
        *BtCep, *BtIncluiCidade;
    QLabel *Painel1, *Painel2;

    std::string Opcao;
    bool RegistroEscolhido = false;
    std::string EdicaoAberta() const override {
        return Opcao == "I" ? "Inclusão" : Opcao == "A" ? "Alteração" : "";
    }
    int UltimaTecla = 0;

    void habilitaOpcao();
    void executaOpcao();
    // Every activation: placed as the main window's children are; idle buttons when no operation runs.
    void FormActivate();
    void Posiciona();
    std::string proximoCodigo();
    bool validaCodigo();
    bool validaCrm();
    bool campoObrigatorio(QLineEdit* campo, const std::string& palavra);
    bool validaEstado();
    bool validaCidade();
    bool validaCep();
    bool validaDados();
    void buscaCep();
    void mostraDados(const std::string& codigo);
    void mostraConsulta();
    void excluir();
    bool existeMedico(const std::string& verbo);
    void proximoRegistro();
    void registroAnterior();
    void imprimir();
    void carregaCidades(const std::string& estado);

    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtListaClick();
    void BtPesqClick();
    void BtOkClick();
    void BtCancelarClick();

    // Hooks: the print prompt's answer, the report before it is finished (tests read it), and the
    // cities registry.
    static std::function<std::string()>& PerguntaImpressao();
    static std::function<void(QWidget* dono)>& AbreCidades();

    plat::RowSet sdsCidades;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Campos(bool liga);
    void LimpaCampos();
    void testaPermissao();
    void sondaVizinhos();
    bool Existe(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params);
    std::string Nivel() const;
    void Saida(QWidget* w);
    plat::db::Connection& Con();
    plat::db::Connection* con_;
    bool saindo_ = false;
    void SaiPelaTela();
    bool verificando_ = false;  // a field's check is running: the focus it sends back checks nothing
    bool temEmpresa_ = false;
    // The postcode whose address the fields hold (the record's, or the last one looked up): Enter
    // looks the postcode up again only when it differs, or when the address is empty.
    std::string cepDoEndereco_;
};

extern TFormMedicos* FormMedicos;

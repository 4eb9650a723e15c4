#pragma once
// "Ficha Cadastral": the credit application of a customer, a child window of the main window with
// four pages (the second and third with two sub-pages each), stepped through by the step buttons.
// The controls carry the names of the record's columns (see ficha_campos.cpp); each is found by
// name with Controle(). Operations run in one-letter modes ("I", "A", "E", "P"); OK checks the
// record in a fixed order, then saves it with the customer in one transaction.
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/customer-satellites/ficha/fichadados.h"
#include "core/ui/menuprin.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class TRadioGroup;
namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
}
namespace plat::report {
struct DisplayList;
}
namespace plat::qt {
class MaskedEdit;
class RowSetModel;
class GridHelper;
} // namespace plat::qt
namespace ficha {
struct TCampo;
}

class TFFichaCadastral : public QWidget, public TTelaComEdicao {
public:
    // Without a connection the shared one of TConexao is used.
    explicit TFFichaCadastral(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFFichaCadastral() override;

    // The one instance (the registry creates it on demand; closing clears it).
    static TFFichaCadastral*& Instancia();

    // The record being included, or changed once its fields are open ("Inclusão", "Alteração");
    // else empty (the alteration's code search is no typing of the record).
    std::string EdicaoAberta() const override {
        return Modo == "I" ? "Inclusão" : Modo == "A" && CamposHabilitados ? "Alteração" : "";
    }

    // Controls by name (nullptr when there is none); typed views of the common kinds.
    QWidget* Controle(const std::string& nome) const;
    QLineEdit* Edit(const std::string& nome) const;
    plat::qt::MaskedEdit* Mascara(const std::string& nome) const;
    // The text a control shows (a choice's caption, a list's item, a city's code).
    std::string Texto(const std::string& nome) const;
    void SetTexto(const std::string& nome, const std::string& texto);
    // Position chosen in a list or choice group (-1: none).
    int Escolha(const std::string& nome) const;
    void SetEscolha(const std::string& nome, int indice);

    QTabWidget *Paginas, *PgReferenciaConjuge, *PgDevedor;
    QWidget *TsCliente, *TsReferenciaConjuge, *TsReferencias, *TsConjuge, *TsDevedor, *TsDadosDevedor,
        *TsReferenciasDevedor, *TsObservacao;
    QLineEdit *EdTipoDoc, *EdCivil, *PesqCliente, *EdtPesq;
    QWidget* PnPesq;
    QTableView* GridPesquisar;
    QPushButton *BtInc, *BtAlt, *BtExc, *Pesquisar, *btOk, *btCancel, *btnImprimiFicha, *BtSair, *ProxPasso, *AntPasso,
        *BtIniciaPesq, *Voltar;
    QStatusBar* BarraStatus;

    // State of the screen.
    std::string Modo;
    bool FichaCarregada = false;
    bool CamposHabilitados = false;
    bool GravandoFicha = false;
    bool ClienteEncontrado = false;
    bool RecarregarAposPesquisa = false;
    int UltimaTecla = 0;
    bool ImportaSemPerguntar = false;
    const TParametrosFicha& Parametros() const { return parametros_; }
    // The record as loaded or as OK wrote it (column -> value).
    const TLinhaTabela& Registro() const { return registro_; }
    std::string Painel(int i) const;

    // Operations the registry calls.
    void PLimpaCampos();
    void PCarregaFicha(const std::string& cgccpf, const std::string& codCliente);
    void PPreencheDadosCliente(const std::string& codigo, const std::string& nome, const std::string& cgccpf,
                               const std::string& endereco, const std::string& numero, const std::string& bairro,
                               const std::string& estado, const std::string& codCidade, const std::string& cep,
                               const std::string& fone, const std::string& celular, const std::string& email);
    void SetImportaSemPerguntar(bool valor) { ImportaSemPerguntar = valor; }
    bool CGCCPFCLIExit2();

    // Modes and buttons.
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void PesquisarClick();
    void btOkClick();
    void btCancelClick();
    void btnImprimiFichaClick();
    void ProxPassoClick();
    void AntPassoClick();
    void MostraPaginaCliente() { MostraPagina(0); }
    void PCancela();
    void PAjustaBotoesNivel();
    void PTrataCampos();
    void PHabilitaTelefones(bool habilita);
    // Places the screen in the main window's client area (nothing without a main window).
    void Posiciona();
    // Closes the screen (its frame when it is a child of the main window).
    void Fecha();

    // Checks (true: the field may be saved), in the order OK runs them.
    virtual bool FValidaDados();
    bool NomeCliExit2();
    bool Dt_NascimentoExit2();
    bool MesResCliExit2();
    bool DataAdmissaoExit2();
    bool TempoContaCliExit2();
    bool TempoContaDevExit2();
    bool DtExpDocCliExit2();
    bool DataNascimentoConExit2();
    bool DataNascDevExit2();
    bool DtExpDocDevExit2();
    bool DtExpRgConExit2();
    bool CNPJEMPExit2();
    bool CPFCONExit2();
    bool CNPJEMPCONExit2();
    bool CPFDEVExit2();
    bool UFResCliExit2();
    bool UFEMPExit2();
    bool UFRESDEVExit2();

    // Loading and finding.
    void PAtribuiCampos();
    void PPegaDadosCliente(const TLinhaTabela& cliente);
    bool FPesqClienteExit2();
    void BtIniciaPesqClick();
    void GridPesquisarDblClick();
    void VoltarClick();
    void PExcluiFicha();
    plat::RowSet& LinhasPesquisa() { return *pesquisa_; }

    // The printout of the customer's record (preview or printer).
    void PImprimeFicha(const std::string& codCliente, bool visualizar);

    // Tests and the program: the print prompt's answer after a save ("V", "I" or "C"; the
    // default asks TTelaImp), and where a prepared printout goes (default: preview or printer).
    static std::function<std::string()>& PerguntaImpressao();
    struct TImpressao;
    static std::function<void(const TImpressao&, bool visualizar)>& MostraImpressao();
    // The page of the printout (A4, millimetres), for the preview, the printer or a PDF file.
    static plat::report::DisplayList DesenhaImpressao(const TImpressao& impressao);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<TFichaCadastralDados> dados_;
    TParametrosFicha parametros_;
    TLinhaTabela registro_;
    std::string cpfCnpjAnterior_;
    std::map<std::string, QWidget*> controles_;
    std::map<std::string, QLabel*> rotulos_;
    std::unique_ptr<plat::RowSet> pesquisa_;
    plat::qt::RowSetModel* modeloPesquisa_ = nullptr;
    std::unique_ptr<plat::qt::GridHelper> gradePesquisa_;
    bool voltarMantemLinhas_ = false;
    bool checando_ = false;
    bool saidaPorTab_ = false;  // the field being checked was left with Tab: no list drops for it

    void Monta();
    void MontaPagina(QWidget* pagina, int numero);
    void PExecutaOpcao();
    void PHabilitaBotoes(bool habilita);
    void EscondeBotoes();
    void PAtualizaPassos();
    void MostraPagina(int passo);
    int PassoAtual() const;
    void MostraPesqCliente();
    // The code search in the code field's place, or the field again.
    void PoePesqCliente(bool mostra);
    std::vector<QWidget*> Editaveis() const;
    void CarregaCidades(const std::string& campoCidade, const std::string& uf);
    void Sair(const std::string& nome);  // the field's exit handler
    bool movendoComEnter_ = false;       // Enter is moving the focus to the next control
    bool VoltaComShift(QWidget* w);
    void AbreLista(const std::string& nome, bool naPrimeira = false);  // drops a list down
    bool FiltraTecla(QWidget* w, int tecla, const std::string& texto);
    // The values of the controls into the record row, as OK writes them.
    void PreencheRegistro();
    // Checks' shared parts.
    bool ChecaData(const std::string& nome, int pagina);
    bool FDataMesAno(const std::string& nome, int pagina);
    bool ChecaMesAno(const std::string& nome, int pagina, const std::string& msgFutura);
    bool ChecaDocumento(const std::string& nomeCampo, const std::string& doc, std::size_t digitos, const char* tipo,
                        const std::string& mascara, const std::string& branco, const std::string& incompleto,
                        const std::string& invalido, int pagina);
    bool ChecaUf(const std::string& uf, const std::string& cidade, const std::string& vazio, bool abreLista);
    void Recusa(const std::string& nome, int pagina, bool limpa);
    void Aviso(const std::string& texto);
};

// What the printout shows: the label texts, prepared apart from painting.
struct TFFichaCadastral::TImpressao {
    std::string empresa, usuario, clienteDesde, renovar;
    // Label -> value, in the order printed (left and right columns of a line share an index).
    std::vector<std::pair<std::string, std::string>> esquerda, direita;
    std::string observacao;
    std::vector<std::pair<std::string, std::string>> referenciasPessoais;  // name, phone
    std::vector<std::string> referenciasComerciais;
    // The value printed after a label (empty when absent).
    std::string Valor(const std::string& rotulo) const;
};

// The registry's "&Ficha Cadastral ": refuses while a record screen it did not open is active,
// requires the code and the CPF/CNPJ, then loads the customer's record or, when there is none
// and the user agrees, starts one from the registry's values.
struct TDadosRegistroFicha {
    std::string codigo, nome, cgccpf, endereco, numero, bairro, estado, codCidade, cep, fone, prefixoCelular,
        celular, email;
};
void AbreFichaCadastral(const TDadosRegistroFicha& dados, QWidget* dono = nullptr);

// The level the credit record follows: its own form's, else the customer registry's ("0" when none).
std::string NivelFichaCadastral();

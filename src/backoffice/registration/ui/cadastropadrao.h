#pragma once
// The registration-screen pattern of the small registries: one table behind a table cursor, the
// registry buttons of TFRegistro, the four screen values (Opcao, RegistroEscolhido,
// TextoPesquisa, UltimaTecla), the idle state by access level, the code and description checks
// run by Enter, the search grid with typed search (the nearest key at or after the typed text,
// the first row past either end), deletion from the grid without leaving it (SemRetorno), the
// consult navigation that wraps with a beep, and the text-mode listing. The market-segment screen
// is the pattern itself; other screens change only what differs.
#include <memory>
#include <string>
#include <vector>

#include "backoffice/registration/tabelacadastro.h"
#include "backoffice/registries/ui/registrobase.h"

class QLineEdit;
class QTableView;
class QGridLayout;
class QHBoxLayout;
class TPrintFast;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; struct GridColumn; }

// What a screen of the pattern names.
struct TConfigCadastro {
    const char* nomeForm;
    const char* titulo;
    const char* tabela;
    const char* colCodigo;
    const char* colDescricao;
    int larguraCodigo = 3;
    int larguraDescricao = 20;
    const char* indicePesquisa;  // the second index of the grid ("CadSegm2")
    const char* camposPesquisa;  // its columns
    const char* nomeIntegracao;  // table name of the accounting-integration rows
    const char* chaveVideo;
};

class TFCadastroPadrao : public TFRegistro {
public:
    TFCadastroPadrao(const TConfigCadastro& config, QWidget* parent, plat::db::Connection* conexao);
    ~TFCadastroPadrao() override;

    QLineEdit* Codigo;     // the code field
    QLineEdit* Descricao;  // the description field
    QTableView* Grade;     // the search grid

    TTabelaCadastro& Tabela() { return *tabela_; }
    const std::string& Opcao() const { return modo_; }
    bool RegistroEscolhido() const { return consulta_; }
    const std::string& TextoPesquisa() const { return textoPesquisa_; }

    // The pattern's procedures.
    virtual void HabilitaOpcao();
    virtual void PExecutaOpcao();
    virtual void PCamposEnabled();
    virtual void PCamposNaoEnabled();
    virtual void PCamposLimpa();
    void PCamposVisiveis();
    void PCamposNaoVisiveis();
    void POpVisiveis();
    void POpNaoVisiveis();
    void PDesabOp();
    virtual void PMostraDados();
    virtual void Voltacons();
    void PTestaPermissao();
    virtual void PExclui(bool semRetorno);
    virtual void ProximoCod();
    virtual bool CodigoExit2();
    virtual bool DescricaoExit2();
    void PGeraImpressao();

    virtual void BtIncClick();
    virtual void BtAltClick();
    virtual void BtExcClick();
    virtual void BtConsClick();
    virtual void BtPesqClick();
    virtual void BtOkClick();
    virtual void BtCancelarClick();
    virtual void BtVoltarClick();
    virtual void BtProximoClick();
    virtual void BtAnteriorClick();
    virtual void BtListaClick();
    void btnVideoTreiClick();
    // The grid's keys and typing.
    void GradeDelete();
    void GradeTecla(const std::string& texto);

protected:
    TConfigCadastro cfg_;
    plat::db::Connection& con_;
    std::unique_ptr<TTabelaCadastro> tabela_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    QGridLayout* campos_;  // the column of fields being filled
    QHBoxLayout* colunasCampos_;
    std::string textoPesquisa_;
    int linhaCampos_ = 0;

    // Builds the grid over the table (call once the table is open).
    void MontaGrade(const std::vector<plat::qt::GridColumn>& colunas);
    QLineEdit* NovoCampo(const char* nome, const char* rotulo, int limite, bool maiusculas);
    void AdicionaCampo(QWidget* campo, const char* rotulo);
    // A control with a title of its own (a box, a check box) across the caption and field of its
    // row.
    void AdicionaLargo(QWidget* campo);
    // Beside the field added last, in its row (a lookup beside its code, a button beside its field),
    // taking `fator` shares of the row's width against the field's one.
    void AoLado(QWidget* campo, int fator = 1);
    // The fields added next go in a new column at the right, from its top: a screen with more
    // fields than a window's height holds lays them out side by side. The focus still follows the
    // order the fields were made in.
    void NovaColunaCampos();
    std::string Nivel() const;
    bool AvisaVazia();
    void Falha(QWidget* campo, const std::string& mensagem, bool limpa);
    void Foca(QWidget* w);
    void IntegracaoContabil(const std::string& acao);

    // What each screen says and writes.
    virtual std::string MensagemVazia() const = 0;
    virtual std::string MensagemCodigoBranco() const { return "O campo do código não pode ficar em branco!"; }
    virtual std::string MensagemCodigoInvalido() const { return "Código inválido!"; }
    virtual std::string MensagemJaCadastrado() const { return "Código já cadastrado!"; }
    virtual std::string MensagemNaoCadastrado() const { return "Código não cadastrado!"; }
    virtual std::string MensagemDescricaoBranco() const { return "Descrição não pode ficar em branco!"; }
    virtual bool EmUso() = 0;
    virtual std::string MensagemEmUso() const = 0;
    virtual std::string PerguntaExclusao() const = 0;
    // Extra columns of a save (the code and description are written by the pattern).
    virtual void GravaExtras() {}
    virtual void MostraExtras() {}
    virtual std::vector<QWidget*> Extras() const { return {}; }
    // The listing.
    virtual std::string TituloRelatorio() const = 0;
    virtual std::string CabecalhoRelatorio() const = 0;
    virtual int LarguraRelatorio() const { return 77; }
    virtual void LinhaRelatorio(TPrintFast& impressora) = 0;
    virtual bool ListaEmOrdemPrimaria() const { return true; }
    // The first Ok in "A" only opens the record (the pattern); a screen may go on with the save.
    virtual bool PrimeiroOkAbre() const { return true; }

    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    std::vector<QWidget*> CamposDados() const;
};

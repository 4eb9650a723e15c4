#pragma once
// "Cadastro de Cidades": the system's cities (CIDADES) with their official municipality code,
// SIAFI code and IRRF rates; postal codes follow a renamed city, a city in use is not deleted, the
// municipality search fills the municipality code, and the official list is imported from a
// workbook. One instance (CadCid), a child window of the main window, freed on close; the customer,
// carrier, supplier, salespeople, work-area and doctors' screens open it.
#include "backoffice/registration/ui/cadastropadrao.h"

class QGroupBox;
class QProgressBar;
class QWidget;
class TNumEdit;

class TCadCid : public TFCadastroPadrao {
public:
    explicit TCadCid(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TCadCid() override;

    QLineEdit*& CodCidade = Codigo;
    QLineEdit*& Cidade = Descricao;
    QLineEdit *Estado, *CodMun, *CodSIAFI;
    TNumEdit *edtAliqIRRFServc, *edtAliqIRRFProd;
    QPushButton *btnBuscaMunicipio, *btnImporta;
    QWidget* PnPesq;
    QLineEdit* EdtPesquisa;
    QPushButton* BtLocalizar;
    QGroupBox* grAbrir;
    QLineEdit* edtEndereco;
    QPushButton *btnAbrir, *btnConfImporta, *btnCancImporta;
    QProgressBar* Barra;
    QTableView*& GridCidades = Grade;
    bool UsaCodigoSiafi = false;

    void FormActivate() override;
    void HabilitaOpcao() override;
    void PExecutaOpcao() override;
    void PCamposEnabled() override;
    void PCamposNaoEnabled() override;
    void PCamposLimpa() override;
    void PMostraDados() override;
    void Voltacons() override;
    void PExclui(bool semRetorno) override;
    void ProximoCod() override;
    void BtPesqClick() override;
    void BtCancelarClick() override;
    void BtVoltarClick() override;
    void BtIncClick() override;
    void BtAltClick() override;
    void BtExcClick() override;
    void BtConsClick() override;
    void BtOkClick() override;
    void BtProximoClick() override;
    void BtAnteriorClick() override;
    void BtListaClick() override;
    void BtLocalizarClick();
    void btnBuscaMunicipioClick();
    void btnImportaClick();
    void btnConfImportaClick();
    void btnCancImportaClick();

    bool CidadeExit2();
    bool EstadoExit2();
    bool CodMunExit2() { return true; }
    bool FValidaAliquota(TNumEdit* edit);
    void PImportaMunicipios(const std::string& caminho);

protected:
    std::string MensagemVazia() const override { return "Nenhuma cidade cadastrada."; }
    std::string MensagemCodigoBranco() const override { return "O código da cidade não pode ficar em branco."; }
    std::string MensagemJaCadastrado() const override { return "Código da cidade já cadastrado."; }
    std::string MensagemNaoCadastrado() const override { return "Código não cadastrado."; }
    bool EmUso() override { return false; }
    std::string MensagemEmUso() const override { return {}; }
    std::string PerguntaExclusao() const override { return "Confirma exclusão desta cidade?"; }
    std::vector<QWidget*> Extras() const override;
    std::string TituloRelatorio() const override { return "Relatorio Cidades"; }
    std::string CabecalhoRelatorio() const override { return "Codigo,000;Cidade,028;Estado,069"; }
    void LinhaRelatorio(TPrintFast& impressora) override;
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool SobeLivre(QObject* obj) override;
    bool TeclaPropria(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;

private:
    void MostraTudo();
    void Navega(bool proximo);
    bool GravaAlteracao();
};

extern TCadCid* CadCid;

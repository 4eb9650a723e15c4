#pragma once
// "Cadastro de Status de Clientes": the customer status classes (CLASCLI, CLIENTE.CODCLASCLI).
// The registration pattern with its own differences: back to idle at every activation, the table
// in the order of "ClasCli2" until the first code proposal, the first Ok in "A" saves at once,
// Esc leaves an operation before it closes.
#include "backoffice/registration/ui/cadastropadrao.h"

class TFCdClCli : public TFCadastroPadrao {
public:
    explicit TFCdClCli(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCdClCli() override;

    QLineEdit*& CodClasCli = Codigo;
    QTableView*& GridClasCli = Grade;

    void FormActivate() override;
    void HabilitaOpcao() override;
    void PExecutaOpcao() override;
    void Voltacons() override;
    void BtPesqClick() override;
    void BtCancelarClick() override;
    void BtVoltarClick() override;
    bool FStatusEmUso();

protected:
    std::string MensagemVazia() const override { return "Não existe status cadastrado!"; }
    std::string MensagemCodigoBranco() const override { return "Código não pode ficar em branco !"; }
    std::string MensagemCodigoInvalido() const override { return "Código inválido !"; }
    std::string MensagemJaCadastrado() const override { return "Código já Cadastrado !"; }
    std::string MensagemNaoCadastrado() const override { return "Código não cadastrado !"; }
    std::string MensagemDescricaoBranco() const override { return "Descrição não pode ficar em branco !"; }
    bool EmUso() override { return FStatusEmUso(); }
    std::string MensagemEmUso() const override {
        return "Este Status está sendo utilizado no Cadastro de Clientes,\rnão é possível excluí-lo!";
    }
    std::string PerguntaExclusao() const override { return "Confirma Exclusão desta classificação de Cliente ?"; }
    std::string TituloRelatorio() const override { return "Classificacao de Clientes"; }
    std::string CabecalhoRelatorio() const override { return "Codigo,000;Descricao,025"; }
    void LinhaRelatorio(TPrintFast& impressora) override;
    bool PrimeiroOkAbre() const override { return false; }
    bool ListaEmOrdemPrimaria() const override { return false; }
    void TeclaEsc() override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;
};

extern TFCdClCli* FCdClCli;

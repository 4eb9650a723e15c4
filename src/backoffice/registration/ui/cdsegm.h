#pragma once
// "Cadastro de Segmento de Mercado": the market segments (CADSEGM) customers are classified by
// (CLIENTE.CODSEGMENTO). One instance (CdSegm), a child window of the main window, freed on close.
#include "backoffice/registration/ui/cadastropadrao.h"

class QCheckBox;

class TCdSegm : public TFCadastroPadrao {
public:
    explicit TCdSegm(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TCdSegm() override;

    QLineEdit*& CodSegmento = Codigo;
    QCheckBox* chkRetemPisConfins;
    QTableView*& GridSegmento = Grade;

    bool FSegmentoEmUso();
    bool CodSegmentoExit2() { return CodigoExit2(); }

protected:
    std::string MensagemVazia() const override { return "Não existe nenhum segmento cadastrado!"; }
    bool EmUso() override { return FSegmentoEmUso(); }
    std::string MensagemEmUso() const override {
        return "Este Segmento está sendo utilizado, não é possível excluí-lo!";
    }
    std::string PerguntaExclusao() const override { return "Confirma exclusão deste segmento de mercado?"; }
    void GravaExtras() override;
    void MostraExtras() override;
    std::vector<QWidget*> Extras() const override;
    std::string TituloRelatorio() const override { return "Relatorio Segmento de Mercado"; }
    std::string CabecalhoRelatorio() const override { return "Codigo,000;Descricao,010;Retem Pis/Confins,060"; }
    void LinhaRelatorio(TPrintFast& impressora) override;
    void Esquece() override;
};

extern TCdSegm* CdSegm;

#pragma once
// TFRespostaSAT, "Resposta S@T": the answer of a CF-e SAT or MF-e function as a list of labelled
// fields, with the answer's log saved on F3. One instance at a time, held in FRespostaSAT.
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

class TFRespostaSAT : public QDialog {
public:
    explicit TFRespostaSAT(QWidget* owner = nullptr);

    // Shows the answer modally, creating the screen when FRespostaSAT is empty. Whatever
    // happens the screen is freed and FRespostaSAT emptied before it returns (an answer of fewer
    // than two fields raises plat::EListError only then). Answers true.
    static bool mostrarResposta(const std::string& funcao, const std::string& resposta);

    // Fills the rows; false when the screen is not to be shown (a rejected sale, reported by a
    // message instead).
    bool preencherCampos(const std::string& funcao, const std::string& resposta);
    void salvarLog();

    // The label of the field at a position (from 1) for the function; "" past the table.
    static std::string descricaoCampo(const std::string& funcao, bool generico, int posicao);
    // The message of a SAT validation rejection code; "Rejeição: " and the code when unknown.
    static std::string mensagemRejeicao(const std::string& codigo);

    const std::string& logTexto() const { return log_; }
    const std::string& funcao() const { return funcao_; }

    QWidget* pnlForm;
    QLabel* lblCampo;
    QLabel* lblValor;
    QScrollArea* ScrollCampos;
    QPushButton* BtOk;
    QPushButton* BtSalvarLog;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool FormKeyDown(int key);
    void BtOkClick();
    void BtSalvarLogClick();
    void adicionarCampo(int posicao, const std::string& valor);
    void criarLinha(int posicao, const std::string& rotulo, const std::string& valor);

    QWidget* campos_;      // the scroll box's content, which holds the rows
    std::string funcao_;
    std::string log_;
    bool generico_ = false;
};

// The screen while one exists (the device driver creates it before each show).
extern TFRespostaSAT* FRespostaSAT;

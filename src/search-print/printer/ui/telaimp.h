#pragma once
// The print prompt "Você Deseja?": preview, print or cancel, the pages, and saving the report for
// later or printing one saved before. The choice goes to EscolhaTelaImp() for the report screen
// and the settings loader.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TTelaImp : public QDialog {
public:
    explicit TTelaImp(QWidget* parent = nullptr);

    QRadioButton* rbTodas;
    QRadioButton* rbPaginas;
    QLineEdit* edPaginas;
    QCheckBox* cbSalvarArquivo;
    QLineEdit* edArquivoSalvar;
    QCheckBox* cbImprimirArquivo;
    QLineEdit* edArquivoImprimir;
    QPushButton* btVisualizar;
    QPushButton* btImprimir;
    QPushButton* btCancelar;

    // Resets the choice to "C" and shows the form modally; answers the choice.
    std::string Pergunta();
    // The page text is checked on leaving it: "Intervalo de páginas inválido!" when it gives no page.
    bool edPaginasExit();
    void Escolhe(const char* acao);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
};

#pragma once
// "Digite um período": asks a period before the contracts are searched or listed and leaves it in
// DataInicial and DataFinal ("dd/mm/yyyy", both empty when cancelled). One instance (FDigitaData),
// shown modally by its caller and freed when it closes.
#include <QDialog>
#include <string>

class QPushButton;
namespace plat::qt { class MaskedEdit; }

extern std::string DataInicial;
extern std::string DataFinal;

class TFDigitaData : public QDialog {
public:
    explicit TFDigitaData(QWidget* parent = nullptr);
    ~TFDigitaData() override;

    plat::qt::MaskedEdit *DataIni, *DataFim;
    QPushButton *BtOK, *BtCancelar;

    bool DataIniExit();
    bool DataFimExit();
    void BtOKClick();
    void BtCancelarClick();

    // Creates the prompt when none exists, shows it modally and frees it; true when both dates came back.
    static bool Pergunta();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

extern TFDigitaData* FDigitaData;

#pragma once
// "Cadastro de Fotos do Cliente": pages through a customer's pictures, adds one from a .jpg,
// .jpeg or .bmp file, deletes the one shown and opens it in the system's picture viewer. Opened
// modally by the customer registry with its code, name and mode; the instance is reused.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/menuprin.h"
#include "backoffice/customer-satellites/ficha/fotocliente.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace plat::db {
class Connection;
}

class TFCadClieFoto : public QDialog, public TTelaComEdicao {
public:
    explicit TFCadClieFoto(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCadClieFoto() override;

    // "Inclusão" while a picture chosen waits for Ok; else empty.
    std::string EdicaoAberta() const override;

    static TFCadClieFoto*& Instancia();

    QLineEdit *CodCliente, *NomeCliente;
    QLabel *Imagem, *pnlPosicao;
    QPushButton *btnSair, *btnCancelar, *btnOk, *btnVisualizar, *btnInclusao, *btnExclusao, *btnAnterior,
        *btnProximo, *btnAjuda;

    std::string ModoCadastro;
    int QtdeFotos = 0;
    int IndiceFoto = 0;
    // Key of the picture last shown, kept across openings.
    static std::string CodClienteFoto;
    static int SequenciaFoto;
    std::string DiretorioTemp, ArquivoTemp;
    int UltimaTecla = 0;

    void ConsultarImagem();
    void CarregarImagem();
    void CarregarImagemAnterior();
    void CarregarProximaImagem();
    void EscolherImagem();
    void GravarImagem();
    void ExcluirImagem();
    void VisualizarImagem();
    void Cancelar();
    void Sair();
    void HabilitarOpcao();
    void HabilitarAntProx();
    bool ValidarDiretorio();
    void ApagarImagemTmp();
    bool CodClienteExit2() { return true; }

    // The bytes of the picture on the screen (the one shown, or the file chosen).
    const std::string& BytesImagem() const { return bytes_; }
    bool TemImagem() const;

    // Tests and the program: the file dialog (the path chosen, empty when cancelled), the opening
    // of a file in the system's viewer, and the access level the buttons follow.
    static std::function<std::string(QWidget*, const std::string& filtro)>& EscolheArquivo();
    static std::function<bool(const std::string& caminho)>& AbreArquivo();
    static std::function<std::string()>& Nivel();

    static constexpr const char* kFiltro =
        "All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|JPEG Image File "
        "(*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp";

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<TFotoClienteDados> dados_;
    std::vector<TFotoCliente> fotos_;
    std::string bytes_;
    bool MostraBytes(const std::string& bytes);
    void AtualizaPosicao();
    std::string Codigo() const;
};

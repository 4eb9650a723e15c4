#pragma once
// Lookup frames for a customer, product or seller code: a caption, the code field and a read-only
// name field. A blank code opens a search; a typed code is padded, looked up and its name shown;
// a refused code is emptied and keeps the focus. The code field validates when it is left with
// Enter (the host's last key is 13) and the host validates again before it uses the code.
#include <functional>
#include <string>

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
namespace plat::db { class Connection; class Query; }

// What the three frames share: controls, leave button, host's last key, connection.
class TFreBase : public QFrame {
public:
    explicit TFreBase(QWidget* parent, const char* nome, const char* rotulo, int tamanho);
    void SetConexao(plat::db::Connection* conexao) { conexao_ = conexao; }

    QLabel* rotulo_;
    QLineEdit* codigo_;
    QLineEdit* mostra_;

    std::string Codigo() const;
    void SetCodigo(const std::string& codigo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The validation the frame runs when its code field is left with Enter.
    virtual void ValidaNaSaida() = 0;
    virtual void AoMudar();
    void ConfiguraBase(plat::db::Connection* conexao, QPushButton* botao, bool valida, int* tecla);
    bool BotaoSaidaComFoco() const;
    // Empties the code field and gives it the focus (after a refusal).
    void Recusa();
    // The found customer or seller row: blocked, inactive and (unless `semDocumentoPassa` and it has
    // none) an invalid CPF/CNPJ are refused, as switched on, with the texts given; a refusal empties
    // the field. A missing column passes its check.
    struct AvisosSituacao {
        const char *bloqueado, *inativo, *cpfInvalido, *cgcInvalido;
        bool semDocumentoPassa;
    };
    bool ConfereSituacao(plat::db::Query& q, const AvisosSituacao& avisos);

    plat::db::Connection* conexao_ = nullptr;
    QPushButton* botao_ = nullptr;
    QPushButton* botaoProprio_ = nullptr;
    int* tecla_ = nullptr;
    bool inativo_ = false, bloqueado_ = false, obrigatorio_ = false, cpfCnpj_ = false;
};

class TFreCliente : public TFreBase {
public:
    explicit TFreCliente(QWidget* parent = nullptr);
    virtual bool FValidaCliente();
    virtual void PConfigura(plat::db::Connection* Conexao, QPushButton* Botao, bool Valida, int* Key);
    void edCodClienteExit();

    QLabel* lbCliente;
    QLineEdit* edCodCliente;
    QLineEdit* edMostraCliente;

    // Opens the customer search and answers the code chosen (empty: none). Tests replace it.
    static std::function<std::string(plat::db::Connection*)>& AbrePesquisa();

protected:
    void ValidaNaSaida() override { edCodClienteExit(); }
};

class TFreVendedor : public TFreBase {
public:
    explicit TFreVendedor(QWidget* parent = nullptr);
    virtual bool FValidaVendedor();
    virtual void PConfigura(plat::db::Connection* Conexao, QPushButton* Botao, bool Valida, int* Key);
    void edCodVendedorExit();

    QLabel* lbVendedor;
    QLineEdit* edCodVendedor;
    QLineEdit* edMostraVendedor;

    // The person search of sellers; answers the code chosen (empty: none). Tests replace it.
    static std::function<std::string(plat::db::Connection*)>& AbrePesquisa();

protected:
    void ValidaNaSaida() override { edCodVendedorExit(); }
};

class TFreProduto : public TFreBase {
public:
    explicit TFreProduto(QWidget* parent = nullptr);
    virtual bool FValidaProduto(bool PorCodigo);
    virtual void PLimpa();
    virtual void PConfigura(plat::db::Connection* Conexao, QPushButton* Botao, bool Valida, int* Key, int Opcao);
    void edCodProdExit();

    QLabel* lbProd;
    QLineEdit* edCodProd;
    QLineEdit* edMostraProd;
    // The last code the frame took; empty when the code field is emptied.
    std::string CodigoProduto;

    // The product search: answers code and description chosen (empty code: none).
    static std::function<std::pair<std::string, std::string>(plat::db::Connection*)>& AbrePesquisa();
    // The reference choice when several products carry the reference: the code chosen, empty
    // when cancelled. Tests replace it; the default opens TFPesqReferencia.
    static std::function<std::string(plat::db::Connection*, const std::string& codEmpresa,
                                     const std::string& referencia)>&
    EscolheReferencia();

protected:
    void ValidaNaSaida() override { edCodProdExit(); }
    void AoMudar() override;

private:
    int opcao_ = 0;
};

#pragma once
// Import of a registration text file (fixed-layout lines, type in the first character) into the
// local point-of-sale database, inside one transaction.
#include <string>
#include <vector>

namespace plat::db { class Connection; }

// The progress shown while importing (optional).
class IProgressoImportacao {
public:
    virtual ~IProgressoImportacao() = default;
    virtual void Inicia(int maximo) = 0;   // position 0, maximum, shown
    virtual void Avanca() = 0;             // one more line, repainted
};

class TImportaCadastros {
public:
    // True when the whole file was imported and committed (the file is then deleted). On any
    // failure the transaction is rolled back, the message with the line number is shown, the real
    // cause goes to the daily log and the file is kept.
    static bool ImportaArquivo(const std::string& codEmpresa, plat::db::Connection& conexao,
                               IProgressoImportacao* progresso, const std::string& arquivo);

    // The field at 1-based position `pos` and `largura` characters; a short line gives what it has.
    static std::string Campo(const std::string& linha, int pos, int largura);
    // Two-digit decimal character codes turned into the 8-character password in code form.
    static std::string Senha(const std::string& campo);

private:
    TImportaCadastros(const std::string& codEmpresa, plat::db::Connection& conexao);
    void Importa(IProgressoImportacao* progresso, const std::string& arquivo);
    void Linha(const std::string& linha);
    void Produto(const std::string& l);
    void Registro(char tipo, const std::string& l);
    void Cidade(const std::string& codigo, const std::string& nome, const std::string& estado);
    std::string CidadePorNome(const std::string& nome, const std::string& estado);
    void GaranteEstado(const std::string& estado);
    void Saldo(const std::string& l);
    void Movimento(const std::string& l);
    std::string ProdutoEstoque(const std::string& campoCodigo, const std::string& referencia);
    void Posta(const std::string& codProd, double data, const std::string& tipoMov, const std::string& documento,
               double quantidade, double custo, double venda);

    std::string codEmpresa_;
    plat::db::Connection& conexao_;
    int numeroLinha_ = 0;
};

#pragma once
// Where the final report of a return run goes: the text printer, or lines kept in memory (the
// demo, tests). Columns follow the text printer's rule: a text starts at its column unless the
// line already runs past it.
#include <string>
#include <vector>

class TPrintFast;

class TSaidaRelatorio {
public:
    virtual ~TSaidaRelatorio() = default;
    virtual void imprime(const std::string& texto, int coluna, bool fimLinha) = 0;
    virtual void finaliza() = 0;
};

class TSaidaPrintFast : public TSaidaRelatorio {
public:
    explicit TSaidaPrintFast(TPrintFast& pf) : pf_(pf) {}
    void imprime(const std::string& texto, int coluna, bool fimLinha) override;
    void finaliza() override;

private:
    TPrintFast& pf_;
};

class TSaidaMemoria : public TSaidaRelatorio {
public:
    void imprime(const std::string& texto, int coluna, bool fimLinha) override;
    void finaliza() override { finalizado = true; }
    std::vector<std::string> Linhas;
    bool finalizado = false;

private:
    std::string atual_;
    int coluna_ = 0;
};

// The section titles of the occurrence kinds "1" to "9"; empty for any other.
std::string TituloTipoOcorrencia(int tipo);
// An amount as the report prints it: "###,##0.00", right-aligned in 11 (a longer one whole).
std::string ValorRelatorio(double valor);

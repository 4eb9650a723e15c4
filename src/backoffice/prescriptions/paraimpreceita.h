#pragma once
// The stored default of the prescription printout: one row of PARAIMPRECEITA (global: no branch or
// user), whose "0"/"1" texts are the positions of the choices on the print settings screen.
#include <memory>
#include <string>
#include <vector>

namespace plat::db { class Connection; }

class TParaimpreceita {
public:
    std::string GetSalvapadrao() const { return Salvapadrao; }
    void SetSalvapadrao(const std::string& v) { Salvapadrao = v; }
    std::string GetFormaimpressao() const { return Formaimpressao; }
    void SetFormaimpressao(const std::string& v) { Formaimpressao = v; }
    std::string GetNumerocopias() const { return Numerocopias; }
    void SetNumerocopias(const std::string& v) { Numerocopias = v; }
    std::string GetOpcaoimpressao() const { return Opcaoimpressao; }
    void SetOpcaoimpressao(const std::string& v) { Opcaoimpressao = v; }

    std::string Salvapadrao;     // "S" saved as the default that skips the screen
    std::string Formaimpressao;  // "0" partial, "1" total
    std::string Numerocopias;    // "0" one copy, "1" two copies
    std::string Opcaoimpressao;  // "0" text, "1" graphic
};

class TColParaimpreceita {
public:
    void Add(std::unique_ptr<TParaimpreceita> p) { itens_.push_back(std::move(p)); }
    int Count() const { return static_cast<int>(itens_.size()); }
    TParaimpreceita* GetItem(int i) const { return itens_.at(static_cast<size_t>(i)).get(); }

private:
    std::vector<std::unique_ptr<TParaimpreceita>> itens_;
};

class TParaimpreceitaDao {
public:
    explicit TParaimpreceitaDao(plat::db::Connection& con) : con_(con) {}
    // The first row, or nullptr for an empty table.
    std::unique_ptr<TParaimpreceita> buscar();
    // Every row, or nullptr for an empty table.
    std::unique_ptr<TColParaimpreceita> buscarTodos();
    // Each raises "Ocorreu um erro ao tentar inserir/atualizar/apagar os dados da TParaimpreceitaDao."
    // + CR + "Motivo: " + the cause. alterar and excluir act on every row.
    bool inserir(const TParaimpreceita& p);
    bool alterar(const TParaimpreceita& p);
    bool excluir();

private:
    plat::db::Connection& con_;
};

/*
 * Holds one user's exchange permissions as integer flags, with a list that groups such records by
 * pointer. The flags start at 0, so a new record grants nothing until they are set; the Permite
 * methods then hold the test of what counts as granted.
 */
#pragma once
// What one user may authorise in the merchandise-exchange module (table PERMISSAOUSUARIOTROCA).
// A flag grants its permission only when it is exactly 1.
#include <string>
#include <vector>

class TPermissaousuariotroca {
public:
    TPermissaousuariotroca() = default;
    int Id = 0;
    std::string Usuario;
    int Semdocumentodeorigem = 0;
    int Trocaprecopromocional = 0;
    int Alterarcreditodoitem = 0;
    int Reimprimircomprovante = 0;
    int Alterardatadatroca = 0;

    // Setters that return this can be chained, as in p->SetId(7)->SetTrocaprecopromocional(1); one
    // that returns void can only end the chain.
    TPermissaousuariotroca* SetId(int v) { Id = v; return this; }
    const std::string& GetUsuario() const { return Usuario; }
    void SetUsuario(const std::string& v) { Usuario = v; }
    int GetSemdocumentodeorigem() const { return Semdocumentodeorigem; }
    TPermissaousuariotroca* SetSemdocumentodeorigem(int v) { Semdocumentodeorigem = v; return this; }
    int GetTrocaprecopromocional() const { return Trocaprecopromocional; }
    TPermissaousuariotroca* SetTrocaprecopromocional(int v) { Trocaprecopromocional = v; return this; }
    int GetAlterarcreditodoitem() const { return Alterarcreditodoitem; }
    void SetAlterarcreditodoitem(int v) { Alterarcreditodoitem = v; }
    int GetReimprimircomprovante() const { return Reimprimircomprovante; }
    void SetReimprimircomprovante(int v) { Reimprimircomprovante = v; }

    // A flag of 2 or -1 refuses just as 0 does, so these differ from a non-zero test.
    bool PermiteSemDocumentoDeOrigem() const { return Semdocumentodeorigem == 1; }
    bool PermiteTrocaPrecoPromocional() const { return Trocaprecopromocional == 1; }
    bool PermiteAlterarCreditoDoItem() const { return Alterarcreditodoitem == 1; }
    bool PermiteReimprimirComprovante() const { return Reimprimircomprovante == 1; }
    bool PermiteAlterarDataDaTroca() const { return Alterardatadatroca == 1; }
};

// A list that does not own its items: whoever fills it frees them.
class TColPermissaousuariotroca {
public:
    // Answers the index that GetItem takes, 0 for the first; a null or repeated pointer is stored
    // as given.
    int Add(TPermissaousuariotroca* item) {
        itens_.push_back(item);
        return static_cast<int>(itens_.size()) - 1;
    }
    // Past the end at() throws std::out_of_range; a negative i turns into a huge size_t and throws
    // too.
    TPermissaousuariotroca* GetItem(int i) const { return itens_.at(static_cast<size_t>(i)); }
    int Count() const { return static_cast<int>(itens_.size()); }

private:
    std::vector<TPermissaousuariotroca*> itens_;
};

#pragma once
// Whether a DAV tests stock and when it reserves, from the branch's DAV parameters, its PAF-ECF
// setting and its "UTILIZADAV" entry. The parameters live at class level: each new object
// replaces them, and the class-level answers read the latest.
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TParamdav;

class TDavValidaEstoqueBO {
public:
    // A new object on a copy of these parameters; it becomes the process-wide one.
    static TDavValidaEstoqueBO& getInstancia(const TParamdav& parametros);
    explicit TDavValidaEstoqueBO(const TParamdav& parametros);

    // Whether the product's stock must be validated under the group rule; "Não foi possível
    // verificar se o grupo/subgrupo valida estoque." + CR + the cause on failure.
    bool validaEstoqueDoGrupo(const std::string& codProd, plat::db::Connection& conexao);

    // These four answer false when a setting cannot be read; they raise nothing.
    static bool naoValidaEstoque();
    static bool validarEstoqueNivel3();
    static bool semReserva();
    static bool reservaNoFaturamento();

    // The same answers under the names the DAV writers use.
    static bool validaEstoque() { return naoValidaEstoque(); }
    static bool validaEstoqueNoFaturamento() { return validarEstoqueNivel3(); }
    static bool efetuaReserva() { return semReserva(); }
    static bool registraPrevisaoLote() { return reservaNoFaturamento(); }

    // Tests: forgets the class-level parameters.
    static void ResetInstance();
};

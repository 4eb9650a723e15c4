#pragma once
// The optical prescription as the screen and the printouts hold it: a header (CAB_RECEITAOFTALMOLOGICA)
// and one lens line (RECEITAOFTALMOLOGICA) with four slots, far right LOD, far left LOE, near right POD
// and near left POE. An optical value of 99999 is one left empty. The model only reads the database,
// apart from the numbering generator of each branch.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

// The value that stands for an empty optical value everywhere in the prescriptions.
constexpr double kValorVazioReceita = 99999;

#define MV_RECEITA_POSICAO(P)                                                                           \
    std::string P##_CodProd, P##_CodGrade, P##_Produto;                                                 \
    int P##_LenteEquilibrio = 0;                                                                        \
    double P##_Esferico = 0, P##_Cilindrico = 0, P##_Eixo = 0, P##_Dp = 0, P##_Ap = 0, P##_Prisma = 0, \
           P##_BasePrisma = 0;

// One slot seen through pointers into the line record (Adicao is null for the near slots).
struct TPosicaoReceita {
    const char* prefixo;
    std::string *CodProd, *CodGrade, *Produto;
    int* LenteEquilibrio;
    double *Esferico, *Cilindrico, *Eixo, *Dp, *Ap, *Prisma, *BasePrisma, *Adicao;
};

class TItensReceita {
public:
    std::string Codigo, CodCabReceitaOft, CodEmpresa, Bifocal_Multifocal;
    MV_RECEITA_POSICAO(LOD)
    MV_RECEITA_POSICAO(LOE)
    MV_RECEITA_POSICAO(POD)
    MV_RECEITA_POSICAO(POE)
    double LOD_Adicao = 0, LOE_Adicao = 0;

    // 0 LOD, 1 LOE, 2 POD, 3 POE.
    TPosicaoReceita Posicao(int i);
    static const char* const kPrefixos[4];

    // True when the product's family requires a prescription (FAMILIA.RECEITASOBRIGATORIAS = 1).
    static bool receitaObrigatoria(plat::db::Connection& con, const std::string& codProd);
};

class TReceita {
public:
    TReceita();
    std::string GetCodigo() const { return Codigo; }
    void SetCodigo(const std::string& codigo) { Codigo = codigo; }
    // Stores the code; "01" to "05" also set the status text, any other code leaves it.
    void SetCodStatusReceita(const std::string& codigo);
    // The grade's description by the product's grade kind ("GRADE PADRÃO" without grade).
    static std::string descricaoGrade(plat::db::Connection& con, const std::string& codProd,
                                      const std::string& codGrade);

    std::string Codigo;
    int NumReceita = 0;
    std::string CodEmpresa, TipoPedido, CodPedido;
    TDateTime DataPedido, DataReceita, DataProgLaboratorio, DataSaidaLaboratorio, DataEntregaReceita,
        DataPrevistaEntrega;
    std::string CodStatusReceita, StatusReceita;
    bool Cancelada = false;
    int AguardandoReceita = 0;
    std::string CodCliente, NomeClientePaciente, CodClientePedido, NomeClientePedido;
    std::string CodMedico, NomeMedico, CRM, CodVendedor, NomeVendedor, NomeEmpresa;
    std::string Tratamento, Cor, Observacao, Lentes;
    std::unique_ptr<TItensReceita> Itens;
};

// An ordered list of prescriptions. Records are shared: a list made from another one (a filter, a
// selection, a double copy) holds the same records, and a record lives while any list holds it.
class TColReceitas {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    TReceita* GetItem(int i) const { return itens_.at(static_cast<size_t>(i)).get(); }
    const std::shared_ptr<TReceita>& Item(int i) const { return itens_.at(static_cast<size_t>(i)); }
    void Add(std::shared_ptr<TReceita> receita) { itens_.push_back(std::move(receita)); }
    // Removes the entry holding the record (the record lives on in other lists).
    void Remove(const TReceita* receita);
    void limpar() { itens_.clear(); }
    // The last record whose Codigo and CodEmpresa equal both, or nullptr.
    TReceita* buscarReceita(const std::string& codigo, const std::string& codEmpresa) const;
    std::shared_ptr<TReceita> buscarReceitaPtr(const std::string& codigo, const std::string& codEmpresa) const;

    // Appends the prescriptions whose header fields (names separated by ";") equal the values (one
    // per field); empty values and the empty date "/  /" add no condition. Any error comes back as
    // a plain error with the same message.
    static void carregarPorCampos(plat::db::Connection& con, TColReceitas& lista, const std::vector<std::string>& valores,
                                  const std::string& campos);
    // Empties the list and loads the prescriptions of one sale order (of one customer when given).
    static void carregarPorPedidoCliente(plat::db::Connection& con, TColReceitas& lista, const std::string& codCliente,
                                         const std::string& codEmpresa, const std::string& tipoPedido,
                                         const std::string& codPedido);
    static void carregarPorPedido(plat::db::Connection& con, TColReceitas& lista, const std::string& codEmpresa,
                                  const std::string& tipoPedido, const std::string& codPedido);
    // The list's prescriptions of one order, last entry first.
    static std::unique_ptr<TColReceitas> filtrarPorPedido(const TColReceitas& lista, const std::string& codPedido,
                                                          const std::string& tipoPedido, const std::string& codEmpresa);
    // The next number of the logged branch from GEN_RECEITA<branch>, made (at 1) when missing.
    static int proximoNumeroReceita(plat::db::Connection& con);
    // The generator's name for a branch code; raises for a code that is not 1 to 3 of 0-9, A-Z.
    static std::string NomeGerador(const std::string& codEmpresa);

private:
    std::vector<std::shared_ptr<TReceita>> itens_;
};

// The status texts of the codes "01" to "05", empty for any other.
std::string TextoStatusReceita(const std::string& codigo);

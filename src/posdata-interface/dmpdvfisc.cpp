// The simple defaults of the point-of-sale data interface and the routines that need only the
// settings. The defaults with a body of their own, the constructor and the destructor are in
// posdata/firebird (they carry the virtual table).
#include "posdata-interface/dmpdvfisc.h"

#include "pos-model/ganchos.h"

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "pos-model/paramsecf.h"
#include "posdata-interface/itensvendidos.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define MV_PADRAO_ZERO(R, ASSINATURA) \
    R ASSINATURA { return {}; }
#define MV_PADRAO_TRUE(R, ASSINATURA) \
    R ASSINATURA { return true; }
#define MV_PADRAO_NADA(R, ASSINATURA) \
    R ASSINATURA {}
#define MV_PADRAO_ABSTRATO(R, ASSINATURA) \
    R ASSINATURA { throw plat::EAbstractError(); }
#define MV_PADRAO_PROPRIO(R, ASSINATURA)
// Owned results are answered in posdata/firebird/padroes.cpp, where their classes are complete.
#define MV_PADRAO_NULO(R, ASSINATURA)
#define MV_DMPDVFISC_DEFINE(R, N, P, D) MV_PADRAO_##D(R, TDmPdvFisc::N P)
MV_DMPDVFISC_OPERACOES(MV_DMPDVFISC_DEFINE)
// PAF-ECF mirrors and statutory registers, cash, payment and day checks.
MV_DMPDVFISC_OPERACOES_PAF(MV_DMPDVFISC_DEFINE)
// Fuel installation and integrity records, exchanges, interest, card payments, operators.
MV_DMPDVFISC_OPERACOES_POSTO(MV_DMPDVFISC_DEFINE)
#undef MV_DMPDVFISC_DEFINE

void TDmPdvFisc::MontaCupomFiscalImportacao(const std::string& SCF, ArrayOfcupomFiscal& Cupons) {
    Cupons.clear();
}

// Procedures that answer through their last text argument: the default empties it.
void TDmPdvFisc::BuscaGruposProdutos(TColProdutos* Produtos, std::string& Arg2) { Arg2.clear(); }
void TDmPdvFisc::BuscaClientePorCpf(const std::string& CgcCpf, std::string& CodCliente) { CodCliente.clear(); }
void TDmPdvFisc::BuscaTipoMidia(const std::string& CodMidia, std::string& Codigo) { Codigo.clear(); }
void TDmPdvFisc::BuscaMd5RegistroA2(int Arg1, std::string& Arg2) { Arg2.clear(); }
void TDmPdvFisc::BuscaMd5SubstPlacaEletronica(int Arg1, std::string& Arg2) { Arg2.clear(); }
void TDmPdvFisc::BuscaMd5EstoqueUltimaReducaoCab(std::string& Arg1) { Arg1.clear(); }
void TDmPdvFisc::BuscaClienteEncerra(const std::string& Arg1, std::string& Arg2) { Arg2.clear(); }
void TDmPdvFisc::BuscaCodAliquotaProduto(classProduto::TProduto&, std::string& Codigo) { Codigo.clear(); }
void TDmPdvFisc::OperacaoGeraReceber(std::string& Arg1) { Arg1.clear(); }
void TDmPdvFisc::BuscaCooPorCcf(int Arg1, std::string& Arg2) { Arg2.clear(); }

void TDmPdvFisc::CriaItensVendidos() {
    if (!KbmItensVendidos) KbmItensVendidos = std::make_unique<TItensVendidos>();
    KbmItensVendidos->BeforePost = [this](TItensVendidos& tabela) { KbmItensVendidosBeforePost(tabela); };
}

void TDmPdvFisc::KbmItensVendidosBeforePost(TItensVendidos& tabela) {
    // A row posted again as cancelled takes its values back out of the totals.
    const double sinal = tabela.Campo("Cancelado") == "S" ? -1.0 : 1.0;
    totalItens_ += sinal * plat::StrToFloatDef(tabela.Campo("TotalItem"), 0);
    totalDesconto_ += sinal * plat::StrToFloatDef(tabela.Campo("ValorDesc"), 0);
    totalAcrescimo_ += sinal * plat::StrToFloatDef(tabela.Campo("ValorAcres"), 0);
}

void TDmPdvFisc::SetValoresDescontoAtacado(
    std::unique_ptr<std::vector<std::shared_ptr<TValoresdescontoatacado>>> v) {
    valoresDescontoAtacado_ = std::move(v);
}

namespace {
// Both sides rounded to two decimals through their text, as the general functions' Arredonda.
double Duas(double valor) { return plat::StrToFloat(plat::FormatFloat("0.00", valor)); }
} // namespace

std::string TDmPdvFisc::BuscaIndiceAliquota(const std::string& Tipo, double Base, double Aliquota) {
    TParamsEcf* params = ParamsEcf();
    if (!params) return "xx";
    const double aliquota = Duas(Aliquota);
    const TColAliquota& lista = params->Aliquotas;
    // The entries' three-letter mark is "Sim" for the rates registered with a reduced base.
    if (Duas(Base) != 100.0) {
        for (int i = 0; i < lista.Count(); ++i) {
            const TAliquota* a = lista.GetItem(i);
            if (Duas(a->Valor) == aliquota && a->Complemento == "Sim") return a->Codigo;
        }
    }
    for (const std::string& tipo : {Tipo, std::string("N")}) {
        for (int i = 0; i < lista.Count(); ++i) {
            const TAliquota* a = lista.GetItem(i);
            if (Duas(a->Valor) == aliquota && a->Tipo == tipo) return a->Codigo;
        }
        if (Tipo != "R") break;
    }
    return "xx";
}

namespace {
std::unique_ptr<TDmPdvFisc>& Global() {
    static std::unique_ptr<TDmPdvFisc> dm;
    return dm;
}
} // namespace

TDmPdvFisc* DmPdvFisc() { return Global().get(); }
void DefineDmPdvFisc(std::unique_ptr<TDmPdvFisc> dm) {
    Global() = std::move(dm);
    GanchosPdv().ExistemCartoesPendentes =
        Global() ? std::function<bool()>([] { return DmPdvFisc()->ExistemCartoesPendentes(); }) : std::function<bool()>();
}

bool TDmPdvFisc::ExisteNotaFiscal(const std::string&, const std::string&, const std::string&) { return false; }

#pragma once
// Inside the item groups only: the values of one item build that cannot change while it runs
// (parameters, operation flags, the branch), read once per document, and the small readers the
// item files share. Not for callers outside src/nfe/engine.
#include <string>
#include <vector>

#include "nfe/engine/gerarxmlnfe.h"
#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

namespace nfeitens {

// Named apart from nfecomum's plain readers, which the document's other files take whole.
std::string CampoItem(plat::db::Query& q, const char* nome);    // as stored
std::string Aparado(plat::db::Query& q, const char* nome);      // trimmed
double NumeroItem(plat::db::Query& q, const char* nome);        // null reads 0
int InteiroItem(plat::db::Query& q, const char* nome);          // text or number; 0 when empty

// The item row's column groups that most invoices leave empty (IPI, ST, interstate share, ISS,
// poverty fund, fuel, the rest): an invoice whose rows all hold null in a group reads the items
// without its columns, and the readers above read them as null. Bit i of a mask is group i.
const std::vector<std::vector<const char*>>& GruposRaros();
// The item statement's select list and FROM, without the groups of the mask.
std::string SQLItens(unsigned ausentes);
// While alive, the missing columns of the `ausentes` groups read as null on `itens`.
class TItensSemGrupos {
public:
    TItensSemGrupos(const plat::db::Query& itens, unsigned ausentes);
    ~TItensSemGrupos();
    TItensSemGrupos(const TItensSemGrupos&) = delete;
    TItensSemGrupos& operator=(const TItensSemGrupos&) = delete;

private:
    const plat::db::Query* anterior_;
    unsigned ausentesAnteriores_;
};
// a / b, 0 for a zero divisor.
double Divide(double a, double b);
// Today is on or after the date (a zero date is always passed).
bool HojeAPartirDe(TDateTime data);
// The value formatted with "########0.000" and read back (rounded to 3 decimals).
double Arredonda3(double valor);

// What the items of one document read that cannot change during the build.
struct TParametrosItens {
    std::string CodEmpresa;        // of the invoice
    std::string FilialLogada;      // the session's branch
    std::string UFFilial;          // the session branch's state
    std::string UsarIPI;           // FILIAIS.USARIPI of the session branch
    std::string RegimeFilial;      // FILIAIS.REGIMETRIBUTARIO of the session branch, trimmed
    std::string VersaoLayout;      // PARANFE of the session branch
    std::string VersaoLayoutNFCe;  // PARANFCE of the session branch
    std::string CodRegTribut;      // PARANFE of the session branch
    double AliqCredito = 0;
    bool ImpDecimaisIPI = false;
    int TipoReferencia = 0;
    bool SistemaNFCe = false;
    bool MvaProdutoReducao = false;  // PARAFAT.USARMVACADPRODREDUCAOBASE "S"
    bool STSaida = false;            // PARACAD.SUBSTRIBSAIDA "S"
    bool BaseReduzidaOperacao = false;
    bool STPorUF = false;            // PARANF.USASTNASAIDAPORUF "S"
    bool DevolucaoCompra = false;
    bool DevolucaoVenda = false;
    std::string Produto3Descricoes;
    std::string ModoGrade;           // PARATLM.CONCATENAR_PRODUTO_GRADE
    int UtilizaQuantidadeAdicional = 0;
    bool EnviarSemGTIN = false;              // PARADIVEMP ENVIARSEMGTIN of the branch
    bool EnviarSemGTINComplemento = false;   // PARADIVEMP ENVIARSEMGTINCOMPLEMENTO
    bool EnviarSemCBenefComplemento = false; // PARADIVEMP ENVIARSEMCBENEFCOMPLEMENTO
    bool UsaEXTIPI = false;                  // PARADIVEMP USAEXTIPI
    bool STRetidoNFe = false;        // ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFE / _NFCE by system
    bool ICMSEfetivo = false;        // ENVIAR_ICMSEFETIVO
    bool TagsFCPSTRetido = false;    // PARADIV GERATAGSICMSSTFCPRETIDO
    bool NT2018 = false;             // PARADIV NOTATECNICA_2018.005_1.10 gate
    bool NTLotes = false;            // PARADIV DATA_NT_1.5 gate
    bool NTIsencaoAnvisa = false;    // either exemption gate of the running system
    bool EmiteNFVeiculo = false;     // PARADIV EMITENFVEICULO 1
    std::string GruposVeiculo;       // PARADIV EMITENFVEICULOGRUPO
    std::string UFDifalSimples;      // PARADIV UF_GERARDIFALSIMPLESNACIONAL
    bool Imreffabricante = false;    // PARANFE of the invoice's branch
    bool UsaPosto = false;           // PARAMECF of the session branch
    bool TemParamecf = false;
    std::string GrupoCombustivel;
    double AliquotaICMSFilial = 0;   // ESTADOS.ALIQICM of the session branch's state
};

// The branch and the general switches the items read; a build's reading holds them among its own.
const std::vector<std::string>& ChavesEmpresaItens();
const std::vector<std::string>& ChavesGeraisItens();

// Reads them for the invoice's branch and operation.
TParametrosItens LerParametros(plat::db::Connection& conexao, const std::string& codEmpresa,
                               const std::string& codOper);

} // namespace nfeitens

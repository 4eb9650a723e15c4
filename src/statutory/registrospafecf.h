#pragma once
// One PAF-ECF export in memory: one object per register kind, each record already holding the
// texts and numbers of its register (cut, padded and formatted by the data module). The lists
// the data module sorts by property name hold published records (TA2, TP2).
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"
#include "statutory/anexos.h"
#include "statutory/davemitidos.h"
#include "statutory/estoque.h"
#include "statutory/listas.h"
#include "statutory/registroj.h"

// U1: the user establishment.
class TU1 {
public:
    std::string TipoRegistro;
    std::string CNPJ;
    std::string InscricaoEstadual;
    std::string InscricaoMunicipal;
    std::string RazaoSocial;  // at most 50 characters
};

// A2: the total of a day by payment kind.
class TA2 : public plat::TPersistent {
    MV_CLASS(TA2, plat::TPersistent)
public:
    std::string TipoRegistro = "A2";
    TDateTime Data;
    std::string MeioPagamento;
    std::string CodigoTipoDocumento;
    double Valor = 0;
    int ID = 0;
};

// P2: the product table; every value is text.
class TP2 : public plat::TPersistent {
    MV_CLASS(TP2, plat::TPersistent)
public:
    std::string CNPJ;
    std::string Codigo;
    std::string CEST;
    std::string NCMSH;
    std::string Descricao;
    std::string Unidade;
    std::string IAT;
    std::string IPPT;
    std::string SituacaoTributaria;
    std::string Aliquota;  // "0000"
    std::string ValorUnitario;
};

// D2: a pre-sale document issued; every field already at its register width.
class TD2 {
public:
    std::string CNPJ;
    std::string NumeroFabricacao;
    std::string MFAdicional;
    std::string TipoECF;
    std::string Marca;
    std::string Modelo;
    std::string COO;
    std::string NumeroDAV;
    std::string DataDAV;  // "YYYYMMDD"
    std::string Titulo;
    std::string ValorTotal;  // cents
    std::string COOVinculado;
    std::string NumeroSequencialECF;
    std::string NomeCliente;
    std::string CPFCNPJCliente;
};

// D4: a change to an item of a pre-sale document.
class TD4 {
public:
    std::string NumeroDAV;
    TDateTime DataAlteracao;
    std::string HoraAlteracao;
    std::string CodigoProduto;
    std::string Referencia;
    std::string Descricao;
    double Quantidade = 0;
    std::string Unidade;
    double ValorUnitario = 0;
    double Desconto = 0;
    double Acrescimo = 0;
    double ValorTotal = 0;
    std::string SituacaoTributaria;
    double Aliquota = 0;
    bool Cancelado = false;
    int CasasDecimaisQuantidade = 0;
    int CasasDecimaisValor = 0;
    std::string TipoAlteracao;
    std::string IndicadorCancelamento;
};

// B2: the replacement of a fuel pump's electronic board.
class TB2 {
public:
    int CodSubstituicao = 0;
    std::string CNPJ;
    std::string Bomba;
    std::string Bico;
    TDateTime DataSubstituicao;
    std::string HoraSubstituicao;
    std::string Motivo;
    std::string CnpjEmpresaManutencao;
    std::string CpfTecnico;
    int LacresRemovidos = 0;
    int LacresAplicados = 0;
    double EncerranteAntes = 0;
    double EncerranteApos = 0;
};

class TColA2 : public plat::TObjectList<TA2> {};
class TColP2 : public plat::TObjectList<TP2> {};
class TColD2 : public estatutario::TListaDona<TD2> {};
class TColD4 : public estatutario::TListaDona<TD4> {};
class TColB2 : public estatutario::TListaDona<TB2> {};

// The whole export; a part the data module did not build stays absent, and the writer accepts
// it so (a company of "MG" gets only U1, D2, D3, D4, B2 and the Anexo IX).
class TRegistrosPAFECF {
public:
    TRegistrosPAFECF();
    ~TRegistrosPAFECF();
    TColA2* GetA2() const { return A2.get(); }
    TColP2* GetP2() const { return P2.get(); }

    std::unique_ptr<TU1> U1;
    std::unique_ptr<TColA2> A2;
    std::unique_ptr<TColP2> P2;
    std::unique_ptr<TArqEstoque> Estoque;
    std::unique_ptr<TColD2> D2;
    std::unique_ptr<TColItemDavEmitido> D3;
    std::unique_ptr<TColD4> D4;
    std::unique_ptr<TColB2> B2;
    std::unique_ptr<TAnexoIX> AnexoIX;
    std::unique_ptr<TColecaoAnexoVI> AnexoVI;
    std::unique_ptr<TRegistroJ> RegistroJ;
    TDateTime DataFinal;
    std::string NumeroECF;
};

// The question-mark filling of a text whose row failed its integrity check: padded on the right
// with blanks to the width and every blank turned into "?", or all "?" when the trimmed text
// already fills the width (D2's model at 20, D4's and D3's description at 100).
std::string MarcaTextoAlterado(const std::string& texto, int largura);

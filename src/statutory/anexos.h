#pragma once
// The Anexo VI data of the PAF-ECF export (registers R01 to R07: one fiscal printer with its
// identification, reductions, coupons, other documents and payments), the Anexo IX data (C1, C2,
// C9: fuel supplies), the software-house data of R01 and the managerial-report lines. The data
// module fills them; the lists that the data module sorts by property name hold published
// records (TDetalheReducaoZ, TDetalheMeioPagamento).
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"
#include "pos-model/demaisdocumentos.h"
#include "statutory/listas.h"

// The developer's data, read from "DadosSotwareHouse.Ini" beside the executable, section
// [SOFTWAREHOUSE], each value kept in the three-digit code form. No file: empty fields.
class TDadosSoftwareHouse {
public:
    TDadosSoftwareHouse();
    std::string RazaoSocial;
    std::string CNPJ;
    std::string InscricaoEstadual;
    std::string InscricaoMunicipal;
    std::string NomeAplicativo;
};

// R01: identification of the printer, the user, the program and its developer.
class TR01 {
public:
    // Fills what does not depend on the printer: the branch (from the data module), the
    // developer, the program's version, the MD5 of "ArqEleAnexoX.txt" in the fiscal-files folder
    // (a missing file raises the file error) and "0202".
    TR01();
    std::string NumeroSerie;
    std::string MFAdicional;
    std::string TipoECF;
    std::string Marca;
    std::string Modelo;
    std::string VersaoSB;
    TDateTime DataInstalacaoSB;   // 0 when the stored value is empty or not a date
    std::string HoraInstalacaoSB; // empty when the date is 0
    std::string NumeroOrdemECF;
    std::string CNPJUsuario;
    std::string IEUsuario;
    std::string CNPJDesenvolvedora;
    std::string IEDesenvolvedora;
    std::string IMDesenvolvedora;
    std::string RazaoSocialDesenvolvedora;
    std::string NomePAF;
    std::string VersaoPAF;
    std::string MD5PAF;
    TDateTime DataInicial;
    TDateTime DataFinal;
    std::string VersaoER;
    std::string NumOrdemECF;
};

// R02: one daily reduction.
class TRelacaoReducaoZ {
public:
    int CodigoOperador = 0;
    int CRZ = 0;
    int COO = 0;
    int CRO = 0;
    TDateTime DataMovimento;
    TDateTime DataEmissao;
    std::string HoraEmissao;
    double VendaBrutaDiaria = 0;
    bool DescontoISSQN = false;  // the stored indicator is 1
    std::string Codigooperador;
};

// R03: one partial totaliser of a reduction.
class TDetalheReducaoZ : public plat::TPersistent {
    MV_CLASS(TDetalheReducaoZ, plat::TPersistent)
public:
    int NumeroUsuario = 0;
    int CRZ = 0;
    std::string TotalizadorParcial;
    double ValorAcumulado = 0;
    TDateTime DataMovimento;
    int Sequencia = 0;
    std::string Codigooperador;
};

// R04: one fiscal coupon.
class TDadosCupomFiscal {
public:
    int CodigoOperador = 0;
    int CCF = 0;
    int COO = 0;
    TDateTime DataMovimento;
    double Subtotal = 0;
    double VlrDesconto = 0;
    std::string IndicadorDesconto;
    double VlrAcrescimo = 0;
    std::string IndicadorAcrescimo;
    double TotalLiquido = 0;
    std::string Cancelado;
    double VlrCancAcrescimo = 0;
    std::string OrdemAplicDescAcresc;
    std::string NomeCliente;
    std::string CpfCnpj;
    std::string Pdv;
    std::string Codigooperador;
};

// R05: one coupon item.
class TDetalheCupomFiscal {
public:
    int CodigoOperador = 0;
    int COO = 0;
    int CCF = 0;
    int Item = 0;
    std::string CodProd;
    std::string Descricao;
    double Quantidade = 0;
    std::string UnidadeSaida;
    double VlrUnit = 0;
    double VlrDesc = 0;
    double VlrAcres = 0;
    double TotalItem = 0;
    std::string TotalizadorICMS;
    std::string Cancelado;
    double QtdeCancelada = 0;
    double VlrCancelado = 0;
    double VlrCancelamentoAcrescimo = 0;
    std::string IAT;
    std::string IPPT;
    int CasasDecimaisQtde = 0;
    int CasasDecimaisVlr = 0;
    std::string Pdv;
    std::string CodGrade;
    std::string Referencia;
    std::string AliqICMS;
    std::string IcmsIssqn;  // "S" for a service (ISSQN), else "T"
    std::string Flag;
    std::string Codigooperador;
};

// R06 (TDemaisDocumentos): another document the printer issued, in pos-model/demaisdocumentos.h.

// R07: one payment line.
class TDetalheMeioPagamento : public plat::TPersistent {
    MV_CLASS(TDetalheMeioPagamento, plat::TPersistent)
public:
    std::string NumeroSerie;
    int NumeroUsuario = 0;
    int COO = 0;
    int CCF = 0;
    int GNF = 0;
    std::string MeioPagamento;
    double Valor = 0;
    std::string Cancelado;
    double ValorCancelado = 0;
    std::string CodigoOperador;
    std::string Maquina;  // four digits
    int TipoPagamento = 0;
};

class TR02 : public estatutario::TListaDona<TRelacaoReducaoZ> {};
// Published records, so the generic sort by property applies.
class TR03 : public plat::TObjectList<TDetalheReducaoZ> {};
class TR04 : public estatutario::TListaDona<TDadosCupomFiscal> {};
class TR05 : public estatutario::TListaDona<TDetalheCupomFiscal> {};
class TR06 : public estatutario::TListaDona<TDemaisDocumentos> {};
class TR07 : public plat::TObjectList<TDetalheMeioPagamento> {};

// One fiscal printer of the export.
class TAnexoVI {
public:
    TAnexoVI();  // creates R01 (see TR01) and the six empty lists
    ~TAnexoVI();
    std::string CodigoNacional;
    int NumeroMaquina = 0;
    std::string NumeroSerie;  // readable form
    TDateTime DataFinal;
    std::unique_ptr<TR01> R01;
    std::unique_ptr<TR02> R02;
    std::unique_ptr<TR03> R03;
    std::unique_ptr<TR04> R04;
    std::unique_ptr<TR05> R05;
    std::unique_ptr<TR06> R06;
    std::unique_ptr<TR07> R07;
};

class TColecaoAnexoVI : public estatutario::TListaDona<TAnexoVI> {};

// ---- Anexo IX ---------------------------------------------------------------------------------

class TRegistroC01 {
public:
    std::string TipoRegistro = "C1";
    std::string CNPJ;
    std::string InscricaoEstadual;
    std::string InscricaoMunicipal;
    std::string RazaoSocial;
};

// One fuel supply.
class TRegistroC02 {
public:
    std::string TipoRegistro = "C2";
    std::string CNPJ;
    std::string Id;
    std::string Tanque;
    std::string Bomba;
    std::string Bico;
    std::string Combustivel;
    TDateTime DataAbastecimento;
    std::string HoraAbastecimento;
    double EncerranteInicial = 0;
    double EncerranteFinal = 0;
    std::string Status;
    std::string NumeroSerie;
    TDateTime DataMovimento;
    std::string Hora;
    int Cupom = 0;
    int NotaFiscal = 0;
    double Volume = 0;
};

class TRegistroC09 {
public:
    std::string TipoRegistro = "C9";
    std::string CNPJ;
    std::string InscricaoEstadual;
    int TotalRegistros = 0;  // the number of C2 records
};

class TListaRegistroC02 : public estatutario::TListaDona<TRegistroC02> {};

class TAnexoIX {
public:
    TAnexoIX();
    ~TAnexoIX();
    std::unique_ptr<TRegistroC01> C1;
    std::unique_ptr<TListaRegistroC02> C2;
    std::unique_ptr<TRegistroC09> C9;
};

// ---- Managerial report lines --------------------------------------------------------------

class TDesc {
public:
    std::string Texto;
    int TamanhoMaximo = 500;
};
class TQuant {
public:
    double Valor = 0;
};
class TValor {
public:
    double Valor = 0;
};

class TRelGerencData {
public:
    TRelGerencData();
    ~TRelGerencData();
    std::unique_ptr<TDesc> Descricao;
    std::unique_ptr<TQuant> Quantidade;
    std::unique_ptr<TValor> Valor;
};

class TColRelGerencData : public estatutario::TListaDona<TRelGerencData> {};

// The rate lines of such a report: the ICMS of a day's items per rate.
class TRelGerencAliquota {
public:
    std::string Codigo;  // the rate's totaliser code
    double Base = 0;
    double Valor = 0;
};
class TColRelGerencAliquota : public estatutario::TListaDona<TRelGerencAliquota> {};

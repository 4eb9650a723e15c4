#pragma once
// The in-memory result tables of a return run: typed rows, each text field cut to its width when
// the row is appended, in the order the rows came.
#include <string>
#include <unordered_set>
#include <vector>

// Liquidados, NaoProcessados and the first fields of GravaOcorrencias.
struct TLinhaValores {
    std::string CodEmpresa, Documento, NossoNumero, Nome, Dt_Vencimento, Dt_Ocorrencia;
    double ValorPago = 0, ValorLiquido = 0, Desconto = 0, Acrescimos = 0;
};
struct TLinhaOcorrencia : TLinhaValores {
    std::string Motivo, TipoOcorre;
};
// Rejeitados, RetEmail.
struct TLinhaRejeitado {
    std::string CodEmpresa, CodCliente, TipoDocto, Documento, NossoNumero, Motivo;
};
// Cartorios, Protestos.
struct TLinhaCartorio {
    std::string CodEmpresa, Documento, NossoNumero, Motivo;
};
// kbmTransfProc, kbmTransfNaoProc.
struct TLinhaTransf {
    std::string CodEmpresa, Documento, NossoNumero, Cliente, Dt_Vencimento, Dt_Ocorrencia;
    double ValorDoTitulo = 0, Acrescimos = 0, ValorDebitado = 0;
};
struct TLinhaSemRateio {
    std::string Cliente, Documento, Tipodocto, Dt_Vencimento;
    double Valor = 0;
    std::string CodEmpresa;
};
struct TLinhaTransferido {
    std::string CodEmpresa, Documento, NossoNumero, Nome;
    int Tipo = 0;
    std::string Motivo;
};
struct TLinhaTarifa {
    std::string CodBanco, CodRetBan, CodMotivo, CodTipoLan, ContaCX, CodEmpresa, CodDocto, TipoDocto, CodCliente, Data;
    double Valor = 0;
    std::string Historico;
    bool TipoLanPadrao = false, GravaDespesa = false;
};
// A DOCUREC row as the title lookups read it.
struct TTitulo {
    std::string CodEmpresa, CodCliente, TipoDocto, CodDocto, NossoNumero, Situacao, CodCart, ContaCxa, CodBanco;
    std::string Dt_Vencimento;  // "dd/mm/yyyy"
    double ValorDocto = 0, ValorDesc = 0, ValorPago = 0, ValorDevol = 0;
    int StatusBoleto = 0;
};
namespace plat::db { class Query; }
// The current row of a DOCUREC query as a title; columns the query did not select stay empty.
TTitulo LeTituloDocurec(plat::db::Query& q);

class TTabelasRetorno {
public:
    std::vector<TLinhaValores> Liquidados, NaoProcessados;
    std::vector<TLinhaOcorrencia> GravaOcorrencias;
    std::vector<TLinhaRejeitado> Rejeitados, RetEmail;
    std::vector<TLinhaCartorio> Cartorios, Protestos;
    std::vector<TLinhaTransf> kbmTransfProc, kbmTransfNaoProc;
    std::vector<TLinhaSemRateio> kbmSemRateio;
    std::vector<TLinhaTransferido> kbmTransferidos;
    std::vector<std::string> kbmNossoNumDupl;
    std::vector<TLinhaTarifa> KbTarifa;

    // Appenders that cut every text to its field's width.
    void AddLiquidado(TLinhaValores l);
    void AddNaoProcessado(TLinhaValores l);
    void AddOcorrencia(TLinhaOcorrencia l);
    void AddRejeitado(TLinhaRejeitado l);
    void AddRetEmail(TLinhaRejeitado l);
    void AddCartorio(TLinhaCartorio l);
    void AddProtesto(TLinhaCartorio l);
    void AddSemRateio(TLinhaSemRateio l);
    void AddTransferido(TLinhaTransferido l);
    void AddNossoNumDupl(const std::string& nn);
    // A charge of the file's record `registro` (its text as the file states it; empty: of no record).
    void AddTarifa(TLinhaTarifa l, const std::string& registro = {});
    // A row of KbTarifa taken from this very record text already (never for an empty text).
    bool TemTarifa(const std::string& registro) const;
    // Empties KbTarifa and what TemTarifa knows of it.
    void LimpaTarifas();
    // GravaOcorrencias in its index order (TipoOcorre, CodEmpresa, NossoNumero; equal keys as they came).
    std::vector<const TLinhaOcorrencia*> OcorrenciasPorIndice() const;
    // KbTarifa in the order of KbLancamento (CodTipoLan, CodRetBan, CodMotivo).
    std::vector<const TLinhaTarifa*> TarifasPorLancamento() const;
    // The tables the run preparation empties (KbTarifa and RetEmail are emptied by the run itself).
    void LimpaResultados();

    // ---- Each line of a file, each slip of an answer, in one section of the report.
    // While a line is open, the first row it adds to a section of the report (settled, confirmed,
    // not processed, rejected, notary, protest, e-mail collection, transferred, shared our-number,
    // apportionment, the occurrence sections 1 to 6) is its section; a later row of the same line
    // is not added, so no line is told twice. The charges' sections (7 and 8) and the cash one (9)
    // tell what a line's money did, not what became of the line: they are added as they come.
    void AbreLinha();
    // Ends the open line; false when it took no section (its reader then lists it as not processed).
    bool FechaLinha();
    // The open line is dropped (a run that fails keeps nothing of it).
    void DescartaLinha() { aberta_ = false; }
    // An entry whose our-number the run wrote (or the title already held): true when it counts (the
    // report prints the count of the entries confirmed, each a title holding its number).
    bool AddConfirmado();
    // The lines closed so far and the section each took ("" for none).
    const std::vector<std::string>& SecoesDasLinhas() const { return secoesDasLinhas_; }

private:
    // True when the row of `secao` is to be added: no line is open, or the open one has no section yet.
    bool Secao(const char* secao);
    bool aberta_ = false;
    std::string secaoAberta_;
    std::vector<std::string> secoesDasLinhas_;
    // The records KbTarifa's charges were taken from, so a file of many charges asks in constant time.
    std::unordered_set<std::string> registrosTarifa_;
};

// The text cut to `largura` bytes.
std::string Corta(const std::string& texto, size_t largura);

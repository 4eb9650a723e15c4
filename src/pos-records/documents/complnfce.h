/*
 * Declares the complement record of an NFC-e and the class that loads and updates it. The usual
 * path is buscar, then changes through setters or fields, then alterar with the same record, which
 * writes the whole of it back. The record does nothing by itself: statuses, dates and counters
 * change only when a caller sets them. The pointer from buscar must be tested before use, and the
 * caller owns the object behind it.
 */
#pragma once
// The NFC-e complement (COMPLNFCE): the electronic document's life beside its invoice header -
// access key, signed XML, the tax authority's answers, cancellation, contingency, upload state
// and the consumer's identification.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

// Copyable value record with public fields; the accessors neither check nor convert. A copy taken
// before editing keeps the old state, since alterar does not compare with what is stored.
class TComplnfce {
public:
    // Company, number and series identify the row. alterar uses them only to find it and never
    // writes them.
    std::string Codempresa;
    std::string Numnfce;
    // Held in display form after buscar. alterar converts it again on the way to the database, so
    // callers need not pad it themselves.
    std::string Serie;
    std::string Status;
    std::string Chaveacesso;
    // The XML fields hold whole documents as strings. Their getters return copies, so for large
    // texts or repeated reads the public field avoids the copying.
    std::string Nfceassinadaxml;
    std::string Retornoautorizacaoxml;
    std::string Cancelamentoxml;
    std::string Protocolo;
    // A date left unset is saved as null. The same rule covers Datahoraemissao, Ultimatransmissao
    // and DATAHORACONSULTA, so clearing one in the record also erases it in the table.
    TDateTime Datahoraprotocolo;
    std::string Impdanfe;
    std::string Tipoambiente;
    std::string Motivocanc;
    std::string Statuscontingencia;
    std::string Cancelassinadaxml;
    std::string Protnfeassinadaxml;
    std::string Sitservxml;
    std::string Recebimentoxml;
    std::string Statusproc;
    TDateTime Datahoraemissao;
    TDateTime Ultimatransmissao;
    std::string Ultimoretornosefaz;
    // Both Sinc numbers are plain ints starting at 0, and alterar writes them as they stand, so a
    // new record saved without setting them stores 0.
    int Sincemissao = 0;
    int Sinccancelamento = 0;
    std::string Sincerro;
    std::string Xmllote;
    std::string Cpfcnpj;
    std::string IdEstrangeiro;
    std::string Nome;
    std::string Email;
    // An ordinary string here, but alterar sends this field and VersaoLayout as blobs, unlike the
    // neighbouring Nome and Email.
    std::string Qrcode;
    std::string VersaoLayout;
    // This name and the three after it are in capitals, and so are their accessors. C++ is
    // case-sensitive, so callers must write GetCODRETORNOSEFAZ exactly.
    std::string CODRETORNOSEFAZ;
    // Stored apart from Chaveacesso; setting either key leaves the other alone.
    std::string CHAVEACESSOORIGINAL;
    TDateTime DATAHORACONSULTA;
    // Nothing here increments it, and the update stores the given number rather than adding to the
    // column. A record read with 4 needs SetCONTACONSULTA(5) before alterar for the table to hold
    // 5.
    int CONTACONSULTA = 0;

    std::string GetCodempresa() const { return Codempresa; }
    void SetCodempresa(const std::string& v) { Codempresa = v; }
    std::string GetNumnfce() const { return Numnfce; }
    void SetNumnfce(const std::string& v) { Numnfce = v; }
    std::string GetSerie() const { return Serie; }
    // Keeps the text exactly as given; the conversion happens only inside the DAO. Two records may
    // therefore hold "1" and "001" and compare as different although they mean the same series.
    void SetSerie(const std::string& v) { Serie = v; }
    std::string GetStatus() const { return Status; }
    void SetStatus(const std::string& v) { Status = v; }
    std::string GetChaveacesso() const { return Chaveacesso; }
    void SetChaveacesso(const std::string& v) { Chaveacesso = v; }
    std::string GetNfceassinadaxml() const { return Nfceassinadaxml; }
    void SetNfceassinadaxml(const std::string& v) { Nfceassinadaxml = v; }
    std::string GetRetornoautorizacaoxml() const { return Retornoautorizacaoxml; }
    void SetRetornoautorizacaoxml(const std::string& v) { Retornoautorizacaoxml = v; }
    std::string GetCancelamentoxml() const { return Cancelamentoxml; }
    void SetCancelamentoxml(const std::string& v) { Cancelamentoxml = v; }
    std::string GetProtocolo() const { return Protocolo; }
    void SetProtocolo(const std::string& v) { Protocolo = v; }
    TDateTime GetDatahoraprotocolo() const { return Datahoraprotocolo; }
    void SetDatahoraprotocolo(TDateTime v) { Datahoraprotocolo = v; }
    std::string GetImpdanfe() const { return Impdanfe; }
    void SetImpdanfe(const std::string& v) { Impdanfe = v; }
    std::string GetTipoambiente() const { return Tipoambiente; }
    void SetTipoambiente(const std::string& v) { Tipoambiente = v; }
    std::string GetMotivocanc() const { return Motivocanc; }
    void SetMotivocanc(const std::string& v) { Motivocanc = v; }
    std::string GetStatuscontingencia() const { return Statuscontingencia; }
    void SetStatuscontingencia(const std::string& v) { Statuscontingencia = v; }
    std::string GetCancelassinadaxml() const { return Cancelassinadaxml; }
    void SetCancelassinadaxml(const std::string& v) { Cancelassinadaxml = v; }
    std::string GetProtnfeassinadaxml() const { return Protnfeassinadaxml; }
    void SetProtnfeassinadaxml(const std::string& v) { Protnfeassinadaxml = v; }
    std::string GetSitservxml() const { return Sitservxml; }
    void SetSitservxml(const std::string& v) { Sitservxml = v; }
    std::string GetRecebimentoxml() const { return Recebimentoxml; }
    void SetRecebimentoxml(const std::string& v) { Recebimentoxml = v; }
    std::string GetStatusproc() const { return Statusproc; }
    void SetStatusproc(const std::string& v) { Statusproc = v; }
    TDateTime GetDatahoraemissao() const { return Datahoraemissao; }
    void SetDatahoraemissao(TDateTime v) { Datahoraemissao = v; }
    TDateTime GetUltimatransmissao() const { return Ultimatransmissao; }
    void SetUltimatransmissao(TDateTime v) { Ultimatransmissao = v; }
    std::string GetUltimoretornosefaz() const { return Ultimoretornosefaz; }
    void SetUltimoretornosefaz(const std::string& v) { Ultimoretornosefaz = v; }
    int GetSincemissao() const { return Sincemissao; }
    void SetSincemissao(int v) { Sincemissao = v; }
    int GetSinccancelamento() const { return Sinccancelamento; }
    void SetSinccancelamento(int v) { Sinccancelamento = v; }
    std::string GetSincerro() const { return Sincerro; }
    void SetSincerro(const std::string& v) { Sincerro = v; }
    std::string GetXmllote() const { return Xmllote; }
    void SetXmllote(const std::string& v) { Xmllote = v; }
    std::string GetCpfcnpj() const { return Cpfcnpj; }
    void SetCpfcnpj(const std::string& v) { Cpfcnpj = v; }
    std::string GetIdEstrangeiro() const { return IdEstrangeiro; }
    void SetIdEstrangeiro(const std::string& v) { IdEstrangeiro = v; }
    std::string GetNome() const { return Nome; }
    void SetNome(const std::string& v) { Nome = v; }
    std::string GetEmail() const { return Email; }
    void SetEmail(const std::string& v) { Email = v; }
    std::string GetQrcode() const { return Qrcode; }
    void SetQrcode(const std::string& v) { Qrcode = v; }
    std::string GetVersaoLayout() const { return VersaoLayout; }
    void SetVersaoLayout(const std::string& v) { VersaoLayout = v; }
    std::string GetCODRETORNOSEFAZ() const { return CODRETORNOSEFAZ; }
    void SetCODRETORNOSEFAZ(const std::string& v) { CODRETORNOSEFAZ = v; }
    std::string GetCHAVEACESSOORIGINAL() const { return CHAVEACESSOORIGINAL; }
    void SetCHAVEACESSOORIGINAL(const std::string& v) { CHAVEACESSOORIGINAL = v; }
    TDateTime GetDATAHORACONSULTA() const { return DATAHORACONSULTA; }
    void SetDATAHORACONSULTA(TDateTime v) { DATAHORACONSULTA = v; }
    int GetCONTACONSULTA() const { return CONTACONSULTA; }
    void SetCONTACONSULTA(int v) { CONTACONSULTA = v; }
};

// Loads and updates the record but offers no way to create or delete a row, so the row must
// already exist for alterar to have an effect.
class TComplnfceDao {
public:
    // Keeps a reference to the caller's connection, on which every query of this object runs.
    // Destroy the DAO before the connection.
    explicit TComplnfceDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The series in any form ("1", "001", "01"); the record carries it as displayed. Nothing when
    // absent.
    std::unique_ptr<TComplnfce> buscar(const std::string& codEmpresa, const std::string& numNfce,
                                       const std::string& serie);
    // Every column of the row; true also when no row matched.
    bool alterar(const TComplnfce& registro);

private:
    // Not owned, and neither opened nor closed by this class; transactions, if needed, are up to
    // whoever holds the connection.
    plat::db::Connection& conexao_;
};

#pragma once
// The two validating records of the distribution of fiscal documents to the reception API: the
// issuer (TLoginSinc) and one document in one direction (TDadosNFe). Every setter checks its rule
// and raises the rule's message at once.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

// Distribution state of a document in one direction, stored as its integer.
enum class TSituacaoSinc { ssNenhuma = 0, ssPendente = 1, ssSincronizada = 2, ssErro = 3 };
int RetornaValorSituacao(TSituacaoSinc situacao);

enum class TTipoAmbienteNFe { taHOMOLOGACAO, taPRODUCAO };
enum class TTipoNFe { tpNulo, tpNFe, tpNFSe, tpNFCe };
enum class TTipoSincNFe { tsEMISSAO, tsCANCELAMENTO };

class TLoginSinc : public plat::TPersistent {
    MV_CLASS(TLoginSinc, plat::TPersistent)
public:
    TLoginSinc() { Limpar(); }
    void Limpar();

    const std::string& GetCNPJ() const { return cnpj_; }
    void SetCNPJ(const std::string& valor);
    TDateTime GetDataMov() const { return dataMov_; }
    void SetDataMov(TDateTime valor);
    const std::string& GetSenhaAcesso() const { return senha_; }
    void SetSenhaAcesso(const std::string& valor);

    // The access password derived from the CNPJ's digits and the day and year of DataMov.
    std::string GerarSenhaAcesso() const;

private:
    std::string cnpj_;
    TDateTime dataMov_;
    std::string senha_;
};

class TDadosNFe : public plat::TPersistent {
    MV_CLASS(TDadosNFe, plat::TPersistent)
public:
    TDadosNFe() { Limpar(); }
    void Limpar();

    TTipoAmbienteNFe GetTipoAmbiente() const { return tipoAmbiente_; }
    void SetTipoAmbiente(TTipoAmbienteNFe v) { tipoAmbiente_ = v; }
    TTipoNFe GetTipoNFe() const { return tipoNFe_; }
    void SetTipoNFe(TTipoNFe v) { tipoNFe_ = v; }
    TTipoSincNFe GetTipoSincNFe() const { return tipoSinc_; }
    void SetTipoSincNFe(TTipoSincNFe v) { tipoSinc_ = v; }
    const std::string& GetCodEmpresa() const { return codEmpresa_; }
    void SetCodEmpresa(const std::string& v);
    const std::string& GetNumNF() const { return numNF_; }
    void SetNumNF(const std::string& v);
    const std::string& GetSerie() const { return serie_; }
    // Trimmed; a whole number becomes its decimal text ("01" -> "1"); then the kind's rule.
    void SetSerie(const std::string& v);
    TDateTime GetDataEmissao() const { return dataEmissao_; }
    void SetDataEmissao(TDateTime v);
    const std::string& GetNumeroNFSe() const { return numeroNFSe_; }
    void SetNumeroNFSe(const std::string& v);
    const std::string& GetChave() const { return chave_; }
    void SetChave(const std::string& v);
    const std::string& GetXML() const { return xml_; }
    void SetXML(const std::string& v);
    const std::string& GetXML_CANCELAMENTO() const { return xmlCancelamento_; }
    void SetXML_CANCELAMENTO(const std::string& v);

    // "NFS-e" for an NFS-e, "NF-e" for every other kind.
    std::string TipoDescricao() const;
    // Applies the setters again to the current values (only the key fields when asked); true or
    // the first rule's message raised.
    bool Validar(bool somenteChaves = false);

private:
    TTipoAmbienteNFe tipoAmbiente_ = TTipoAmbienteNFe::taHOMOLOGACAO;
    TTipoNFe tipoNFe_ = TTipoNFe::tpNFe;
    TTipoSincNFe tipoSinc_ = TTipoSincNFe::tsEMISSAO;
    std::string codEmpresa_, numNF_, serie_;
    TDateTime dataEmissao_;
    std::string numeroNFSe_, chave_, xml_, xmlCancelamento_;
};

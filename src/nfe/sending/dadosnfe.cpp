/*
 * Registers two records' properties by name and puts the rules into their setters, which work on a
 * trimmed copy and assign it last, so a refused value leaves the stored one as it was. In
 * TDadosNFe the rules for series, NFS-e number, key and XML read the kind and direction already
 * stored, so those two must be set first. Validar runs the stored values through the same setters
 * again. In TLoginSinc the derived password is computed from the CNPJ and the date, which
 * therefore come before it.
 */
#include "nfe/sending/dadosnfe.h"

#include <cctype>

#include "platform/base/exception.h"
#include "platform/text/text.h"

MV_PUBLISHED(TLoginSinc,
    MV_PROP_RW("CNPJ", &TLoginSinc::GetCNPJ, &TLoginSinc::SetCNPJ),
    MV_PROP_RW("DataMov", &TLoginSinc::GetDataMov, &TLoginSinc::SetDataMov),
    MV_PROP_RW("SenhaAcesso", &TLoginSinc::GetSenhaAcesso, &TLoginSinc::SetSenhaAcesso))

MV_PUBLISHED(TDadosNFe,
    MV_PROP_RW_ENUM("TipoAmbiente", &TDadosNFe::GetTipoAmbiente, &TDadosNFe::SetTipoAmbiente,
                    {"taHOMOLOGACAO", "taPRODUCAO"}),
    MV_PROP_RW_ENUM("TipoNFe", &TDadosNFe::GetTipoNFe, &TDadosNFe::SetTipoNFe, {"tpNulo", "tpNFe", "tpNFSe", "tpNFCe"}),
    MV_PROP_RW_ENUM("TipoSincNFe", &TDadosNFe::GetTipoSincNFe, &TDadosNFe::SetTipoSincNFe,
                    {"tsEMISSAO", "tsCANCELAMENTO"}),
    MV_PROP_RW("CodEmpresa", &TDadosNFe::GetCodEmpresa, &TDadosNFe::SetCodEmpresa),
    MV_PROP_RW("NumNF", &TDadosNFe::GetNumNF, &TDadosNFe::SetNumNF),
    MV_PROP_RW("Serie", &TDadosNFe::GetSerie, &TDadosNFe::SetSerie),
    MV_PROP_RW("DataEmissao", &TDadosNFe::GetDataEmissao, &TDadosNFe::SetDataEmissao),
    MV_PROP_RW("NumeroNFSe", &TDadosNFe::GetNumeroNFSe, &TDadosNFe::SetNumeroNFSe),
    MV_PROP_RW("Chave", &TDadosNFe::GetChave, &TDadosNFe::SetChave),
    MV_PROP_RW("XML", &TDadosNFe::GetXML, &TDadosNFe::SetXML),
    MV_PROP_RW("XML_CANCELAMENTO", &TDadosNFe::GetXML_CANCELAMENTO, &TDadosNFe::SetXML_CANCELAMENTO))

namespace {

[[noreturn]] void Falha(const std::string& mensagem) { throw plat::Exception(mensagem); }

// One optional sign, then one to nine digits: "-7" passes, "+" alone and ten digits do not. The
// limit of nine keeps the later std::stol in range even where long has 32 bits.
bool InteiroComSinal(const std::string& t) {
    if (t.empty()) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size() || t.size() - i > 9) return false;
    for (; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

} // namespace

int RetornaValorSituacao(TSituacaoSinc situacao) { return static_cast<int>(situacao); }

// ---- TLoginSinc

void TLoginSinc::Limpar() {
    // The fields are assigned directly because the setters would refuse the blank values.
    cnpj_.clear();
    dataMov_ = TDateTime();
    senha_.clear();
}

// The rule is about the trimmed length alone: a CNPJ with its punctuation has 18 characters and is
// refused.
void TLoginSinc::SetCNPJ(const std::string& valor) {
    const std::string t = plat::Trim(valor);
    if (t.empty()) Falha("O CNPJ do emissor não pode ficar em branco!");
    if (t.size() != 14) Falha("O CNPJ do emissor deve possuir 14 caracteres!");
    cnpj_ = t;
}

void TLoginSinc::SetDataMov(TDateTime valor) {
    if (valor.value == 0) Falha("A data de movimentação não pode ficar em branco!");
    dataMov_ = valor;
}

void TLoginSinc::SetSenhaAcesso(const std::string& valor) {
    const std::string t = plat::Trim(valor);
    if (t.empty()) Falha("A senha de acesso não pode ficar em branco!");
    senha_ = t;
}

// With CNPJ 12345678000195 and the date 15/03/2024 the result is 12345678 * 15 + 2024 = 185187194.
// The month is decoded but has no part in it. Eight digits times 31 can pass 3 billion, hence the
// long long.
std::string TLoginSinc::GerarSenhaAcesso() const {
    // The first eight digits of the CNPJ, times the day, plus the year.
    long long base = 0;
    int n = 0;
    for (char c : cnpj_) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || n == 8) continue;
        base = base * 10 + (c - '0');
        ++n;
    }
    int ano = 0, mes = 0, dia = 0;
    plat::DecodeDate(dataMov_, ano, mes, dia);
    return std::to_string(base * (dia > 0 ? dia : 1) + ano);
}

// ---- TDadosNFe

void TDadosNFe::Limpar() {
    // The kind and direction go back to NF-e and emission too, so the setters of the next document
    // follow those rules until told otherwise.
    tipoAmbiente_ = TTipoAmbienteNFe::taHOMOLOGACAO;
    tipoNFe_ = TTipoNFe::tpNFe;
    tipoSinc_ = TTipoSincNFe::tsEMISSAO;
    codEmpresa_.clear();
    numNF_.clear();
    serie_.clear();
    dataEmissao_ = TDateTime();
    numeroNFSe_.clear();
    chave_.clear();
    xml_.clear();
    xmlCancelamento_.clear();
}

std::string TDadosNFe::TipoDescricao() const { return tipoNFe_ == TTipoNFe::tpNFSe ? "NFS-e" : "NF-e"; }

void TDadosNFe::SetCodEmpresa(const std::string& v) {
    const std::string t = plat::Trim(v);
    if (t.empty()) Falha("O código da empresa da NF não pode ficar em branco!");
    if (t.size() != 2) Falha("O código da empresa da NF deve possuir 2 caracteres!");
    codEmpresa_ = t;
}

void TDadosNFe::SetNumNF(const std::string& v) {
    const std::string t = plat::Trim(v);
    if (t.empty()) Falha("O número da NF não pode ficar em branco!");
    if (t.size() != 8) Falha("O número da NF deve possuir 8 caracteres!");
    numNF_ = t;
}

void TDadosNFe::SetSerie(const std::string& v) {
    std::string t = plat::Trim(v);
    if (t.empty()) Falha("A série da NF não pode ficar em branco!");
    // Normalised before the length is tested, so a zero-padded "01" counts as the one-character
    // series "1".
    if (InteiroComSinal(t)) t = std::to_string(std::stol(t));
    if (tipoNFe_ == TTipoNFe::tpNFCe) {
        const bool ok = t.size() == 2 && InteiroComSinal(t) && std::stol(t) >= 10 && std::stol(t) <= 79;
        if (!ok) Falha("A série da NFC-e deve possuir 2 caracteres entre 10 e 79!");
    } else if (t.size() == 2 && t[0] != '9') {
        // Outside NFC-e, a two-character series passes when it begins with 9: "90" is accepted,
        // "10" is refused.
        Falha("A série da NF deve possuir 1 caracter!");
    }
    serie_ = t;
}

void TDadosNFe::SetDataEmissao(TDateTime v) {
    if (v.value == 0) Falha("A data de emissão não pode ficar em branco!");
    dataEmissao_ = v;
}

void TDadosNFe::SetNumeroNFSe(const std::string& v) {
    const std::string t = plat::Trim(v);
    // The number is required only for the emission of an NFS-e; in the other cases it is stored as
    // given, blank included.
    if (tipoNFe_ == TTipoNFe::tpNFSe && tipoSinc_ == TTipoSincNFe::tsEMISSAO) {
        if (t.empty()) Falha("O número da NFS-e não pode ficar em branco!");
        if (t.size() > 15) Falha("O número da NFS-e não pode conter mais de 15 caracteres!");
    }
    numeroNFSe_ = t;
}

void TDadosNFe::SetChave(const std::string& v) {
    const std::string t = plat::Trim(v);
    // A cancellation skips both checks, so its key may be empty.
    if (tipoSinc_ != TTipoSincNFe::tsCANCELAMENTO) {
        if (t.empty()) Falha("A chave da " + TipoDescricao() + " não pode ficar em branco!");
        if (t.size() > 44) Falha("A chave da " + TipoDescricao() + " não pode conter mais de 44 caracteres!");
    }
    chave_ = t;
}

void TDadosNFe::SetXML(const std::string& v) {
    const std::string t = plat::Trim(v);
    if (tipoSinc_ != TTipoSincNFe::tsCANCELAMENTO && t.empty())
        Falha("O XML do tipo de sincronização da " + TipoDescricao() + " não pode ficar em branco!");
    xml_ = t;
}

void TDadosNFe::SetXML_CANCELAMENTO(const std::string& v) { xmlCancelamento_ = plat::Trim(v); }

// Running the rules again matters when the kind or direction changed after a value was set: series
// "10", accepted for an NFC-e, raises here once the kind is NF-e.
bool TDadosNFe::Validar(bool somenteChaves) {
    SetTipoAmbiente(tipoAmbiente_);
    SetTipoNFe(tipoNFe_);
    SetTipoSincNFe(tipoSinc_);
    SetCodEmpresa(std::string(codEmpresa_));
    SetNumNF(std::string(numNF_));
    SetSerie(std::string(serie_));
    // Branch, number and series identify the document's row, so they are checked even when the
    // rest is skipped.
    if (!somenteChaves) {
        SetDataEmissao(dataEmissao_);
        SetNumeroNFSe(std::string(numeroNFSe_));
        SetChave(std::string(chave_));
        SetXML(std::string(xml_));
        SetXML_CANCELAMENTO(std::string(xmlCancelamento_));
    }
    return true;
}

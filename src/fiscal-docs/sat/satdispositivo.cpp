// The CF-e SAT device over the maker's library: binding, the ConsultarSAT check, the checking and
// logging of answers, session numbers and the till's CF-e number.
#include <cctype>
#include <exception>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "fiscal-docs/sat.h"
#include "fiscal-docs/sat/logsat.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/vendorlib.h"
#include "platform/random/random.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

using TFuncaoSessao = const char* (*)(int);

// One block of the device's answer codes: numbers from inicio to inicio + 99 belong to funcao.
// sucesso is kept as text because it is compared with the leading zero the device sends.
struct Faixa {
    int inicio;
    const char* funcao;
    const char* sucesso;
};

// Searched from top to bottom, by number in getNomeFuncao and by name in isCodigoSucesso. The
// blocks are 1000 apart and 100 wide, so they cannot overlap. For example, "06010" is read as 6010
// and falls in 6000..6099, EnviarDadosVenda, but it is not that function's success code "06000".
const Faixa kFaixas[] = {
    {4000, "AtivarSAT", "04000"},
    {5000, "ComunicarCertificadoICPBRASIL", "05000"},
    {6000, "EnviarDadosVenda", "06000"},
    {7000, "CancelarUltimaVenda", "07000"},
    {8000, "ConsultarSAT", "08000"},
    {9000, "TesteFimAFim", "09000"},
    {10000, "ConsultarStatusOperacional", "10000"},
    {11000, "ConsultarNumeroSessao", "11000"},
    {12000, "ConfigurarInterfaceDeRede", "12000"},
    {13000, "AssociarAssinatura", "13000"},
    {14000, "AtualizarSoftwareSAT", "14000"},
    {15000, "ExtrairLogs", "15000"},
    {16000, "BloquearSAT", "16000"},
    {17000, "DesbloquearSAT", "17000"},
    {18000, "TrocarCodigoDeAtivacao", "18000"},
};

// The answer's fields for the check: line breaks split too, empty fields dropped.
std::vector<std::string> CamposNaoVazios(const std::string& retorno) {
    // Dropping empty fields shifts the positions: "123||06000|ok" gives "123", "06000", "ok", so
    // the code is still at index 1, where trataRetorno looks for it.
    std::vector<std::string> r;
    std::string campo;
    for (char c : retorno) {
        if (c == '|' || c == '\r' || c == '\n') {
            if (!campo.empty()) r.push_back(campo);
            campo.clear();
        } else {
            campo += c;
        }
    }
    // The last field has no separator after it, so it is added here.
    if (!campo.empty()) r.push_back(campo);
    return r;
}

// The till's control object decides the company when there is one; otherwise it is the branch
// logged in to the session.
std::string CodEmpresa() {
    if (TControlePDV* c = ControlePDV()) return c->getCodEmpresa();
    return TSessao::getInstancia().getFilialLogada().Codempresa;
}

std::string NumeroSerie() { return ParamsEcf() ? ParamsEcf()->NUMEROSERIE : std::string(); }

// Empty text is refused. The cast matters because isdigit is undefined for negative values, which
// accented Windows-1252 letters give where char is signed.
bool SoDigitos(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

// Returns a reference, so a caller installs the window by assigning to the result. The static
// starts as an empty function, which trataRetorno tests before calling it.
std::function<void(const std::string&, const std::string&)>& JanelaRespostaSAT() {
    static std::function<void(const std::string&, const std::string&)> janela;
    return janela;
}

const char* const TSAT::kFuncoes[15] = {
    "AssociarAssinatura", "AtivarSAT", "ConsultarSAT", "ConsultarStatusOperacional", "AtualizarSoftwareSAT",
    "BloquearSAT", "CancelarUltimaVenda", "ComunicarCertificadoICPBRASIL", "ConfigurarInterfaceDeRede",
    "ConsultarNumeroSessao", "DesbloquearSAT", "EnviarDadosVenda", "ExtrairLogs", "TesteFimAFim",
    "TrocarCodigoDeAtivacao"};

// Maker 0 stands for "not configured": the clerk is told and no library is opened. RegistraSAT
// also passes 0 when the maker's text is not a number.
TSAT::TSAT(int fabricante, const std::string& pdv, const std::string& codigoAtivacao, plat::db::Connection* conexao)
    : fabricante_(fabricante), pdv_(pdv), codigoAtivacao_(codigoAtivacao), conexao_(conexao) {
    if (fabricante_ == 0) {
        ExibeMensagem("Fabricante do SAT não configurado!", tmAlerta, btOk);
        return;
    }
    carregaDllSat();
}

std::string TSAT::getNomeBiblioteca(int fabricante) {
    switch (fabricante) {
    case 1: return "BemaSAT32.dll";
    case 2: return "SAT.dll";
    case 3: return "dllsat.dll";
    default: return "";
    }
}

// Binds the library first and then asks the device for an answer through it. A failed check only
// shows a warning: the library stays bound, so later calls can still reach the device.
void TSAT::carregaDllSat() {
    const std::string arquivo = getNomeBiblioteca();
    biblioteca_ = arquivo.empty() ? nullptr : plat::VendorLibrary::Open(arquivo);
    if (!biblioteca_) {
        ExibeMensagem("Não foi possível carregar a biblioteca " + arquivo + "!", tmErro, btOk);
        return;
    }
    if (!consultarSAT(false))
        ExibeMensagem("Equipamento SAT não encontrado!\rVerifique a comunicação com o equipamento.", tmAlerta, btOk);
}

void* TSAT::EntryPoint(const std::string& nome) const { return biblioteca_ ? biblioteca_->Address(nome) : nullptr; }

// Every std::exception in here, including a missing entry point and the one trataRetorno throws
// for a malformed answer, ends as a message and false, so the constructor that leads here is not
// interrupted by it.
bool TSAT::consultarSAT(bool mostraJanela) {
    try {
        const int sessao = getNumeroSessao();
        auto f = reinterpret_cast<TFuncaoSessao>(EntryPoint("ConsultarSAT"));
        if (!f) throw plat::Exception("A função ConsultarSAT não foi encontrada na biblioteca do SAT.");
        // The answer may be a null pointer, from which no std::string can be built; it is replaced
        // by empty text before the conversion.
        const char* r = f(sessao);
        return trataRetorno(plat::Utf8ToCp1252(r ? r : ""), mostraJanela);
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Falha ao realizar a consultar do CF-e.\rMotivo: ") + e.what(), tmErro, btOk);
        return false;
    }
}

// Both ends of a block count: 8000 and 8099 give ConsultarSAT, while 8100 gives an empty name. So
// does the 0 that trataRetorno passes for a code that is not a number.
std::string TSAT::getNomeFuncao(int codigo) {
    for (const Faixa& f : kFaixas)
        if (codigo >= f.inicio && codigo <= f.inicio + 99) return f.funcao;
    return "";
}

// Compares text, not numbers: "08000" is a success for ConsultarSAT and "8000" is not. An unknown
// function has no success code.
bool TSAT::isCodigoSucesso(const std::string& funcao, const std::string& codigo) {
    for (const Faixa& f : kFaixas)
        if (funcao == f.funcao) return codigo == f.sucesso;
    return false;
}

// Takes the second field as the code, derives the function from it and judges success from the
// two. The answer is logged before the window opens, so the record does not wait for the clerk.
bool TSAT::trataRetorno(const std::string& retorno, bool mostraJanela) {
    if (retorno.empty()) return true;
    const std::vector<std::string> campos = CamposNaoVazios(retorno);
    if (campos.size() < 2) throw plat::Exception("Retorno inválido do SAT: " + retorno);
    const std::string& codigo = campos[1];
    const std::string funcao = getNomeFuncao(plat::StrToIntDef(codigo, 0));
    const bool sucesso = !funcao.empty() && isCodigoSucesso(funcao, codigo);
    gravaLogFuncao(funcao, retorno);
    // A sale or a cancellation opens the window only on failure, whatever mostraJanela says; the
    // other functions follow mostraJanela alone.
    const bool mostra = funcao == "EnviarDadosVenda" || funcao == "CancelarUltimaVenda" ? !sucesso : mostraJanela;
    if (mostra && JanelaRespostaSAT()) JanelaRespostaSAT()(funcao, retorno);
    return sucesso;
}

// Writes one log row per answer and does nothing without a connection. The session number is the
// answer's first field, taken with separaCamposRetorno rather than with the check's own splitting.
void TSAT::gravaLogFuncao(const std::string& funcao, const std::string& retorno) {
    if (!conexao_) return;
    try {
        TLogfuncoessat r;
        r.Codempresa = CodEmpresa();
        r.Pdv = pdv_;
        r.Numeroserie = NumeroSerie();
        const std::vector<std::string> campos = separaCamposRetorno(retorno);
        r.Numsessao = campos.empty() ? std::string() : campos[0];
        // The clock is read once and Hora is formatted from Data, so the two cannot fall on
        // different sides of midnight.
        r.Data = plat::Now();
        r.Hora = plat::FormatDateTime("hh:nn:ss.zzz", r.Data);
        r.Nomefuncao = funcao;
        r.Retorno_sat = retorno;
        TLogSat(*conexao_).grava(r);
    } catch (const std::exception&) {
        // Logging never stops the operation.
    }
}

std::string TSAT::NomeGeradorSessao(const std::string& pdv) {
    // The PDV enters the statement's text: only 1 to 4 digits do.
    const std::string p = plat::Trim(pdv);
    // A generator's name cannot be a bound parameter, hence the strict check. "7" gives
    // G_SAT_COD_SESSAO_PDV0007; "A1" and "12345" give empty text, which getSessaoGerador takes as
    // no generator.
    if (!SoDigitos(p) || p.size() > 4) return "";
    return "G_SAT_COD_SESSAO_PDV" + plat::PadLeft(p, 4, '0');
}

// Returns 0 for every case without a number: unusable PDV, no connection, or a failed query.
// GEN_ID advances the Firebird generator outside transaction control, so a number drawn is not
// given back by a rollback.
int TSAT::getSessaoGerador() {
    const std::string gerador = NomeGeradorSessao(pdv_);
    if (gerador.empty() || !conexao_) return 0;
    try {
        plat::db::Query q(*conexao_);
        q.SetSQL("SELECT GEN_ID(" + gerador + ",1) AS NUMSESSAOSAT FROM RDB$DATABASE");
        q.Open();
        return q.Eof() ? 0 : static_cast<int>(q.FieldByName("NUMSESSAOSAT").AsInteger());
    } catch (const std::exception&) {
        return 0;
    }
}

// The upper bound keeps the number within six digits.
int TSAT::geraSessaoAleatoria() { return static_cast<int>(plat::RandomInt(0, 999998)); }

// The till's generator comes first; 0 or a negative value falls back to a random number, so a
// device call can go on without the database.
int TSAT::getNumeroSessao() {
    const int n = getSessaoGerador();
    return n > 0 ? n : geraSessaoAleatoria();
}

// The missing connection is thrown so that it meets the same message as a failed query. A till
// without a row gives "000000" silently.
std::string TSAT::buscaNumeroCFe() {
    try {
        if (!conexao_) throw plat::Exception("Sem conexão com o banco de dados.");
        plat::db::Query q(*conexao_);
        q.SetSQL("SELECT NUMSAT FROM NUMEROSAT WHERE CODEMPRESA = :PCODEMPRESA AND NUMEROSERIE = :PNUMEROSERIE AND "
                 "PDV = :PPDV");
        q.ParamByName("PCODEMPRESA").AsString(CodEmpresa());
        q.ParamByName("PNUMEROSERIE").AsString(NumeroSerie());
        // Padded to four digits, as in the generator's name: till "7" is looked up as "0007".
        q.ParamByName("PPDV").AsString(plat::PadLeft(plat::Trim(pdv_), 4, '0'));
        q.Open();
        if (q.Eof()) return "000000";
        return plat::PadLeft(std::to_string(q.FieldByName("NUMSAT").AsInteger()), 6, '0');
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao consultar o número do CF-e!\r") + e.what(), tmErro, btOk);
        return "000000";
    }
}

// The database is read only while numeroCFe_ is empty. Whatever comes back is kept, "000000"
// included, until setNumeroCFe changes it.
std::string TSAT::getNumeroCupom() {
    if (numeroCFe_.empty()) numeroCFe_ = buscaNumeroCFe();
    return plat::PadLeft(numeroCFe_, 6, '0');
}

// Keeps the last six characters: "1234567" becomes "234567" and "42" becomes "000042". Blank text
// empties the field, which makes getNumeroCupom read the database again.
void TSAT::setNumeroCFe(const std::string& numero) {
    const std::string t = plat::Trim(numero);
    if (t.empty()) {
        numeroCFe_.clear();
        return;
    }
    numeroCFe_ = plat::PadLeft(t.size() > 6 ? t.substr(t.size() - 6) : t, 6, '0');
}

// Joins the last two characters of the PDV to the coupon number: till "0012" with coupon 42 gives
// "12000042".
std::string TSAT::getNumeroDocumento() {
    const std::string p = pdv_.size() > 2 ? pdv_.substr(pdv_.size() - 2) : pdv_;
    return p + getNumeroCupom();
}

std::string TSAT::getData() { return plat::FormatDateTime("dd/mm/yy", plat::Now()); }

std::string TSAT::getHora() { return plat::FormatDateTime("hh:nn", plat::Now()); }

void RegistraSAT() {
    RegistraClasseDispositivo("TSAT", [](const TArgumentosDispositivo& a) {
        return std::make_unique<TSAT>(plat::StrToIntDef(a.fabricante, 0), a.numeroCaixa, a.codigoAtivacao, a.conexao);
    });
}

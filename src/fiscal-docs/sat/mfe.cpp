/*
 * Sends and cancels NFC-e through the integrator and turns its '|'-separated answers into "" for
 * success or a text for the operator. Both operations take a session number, hand the command to
 * TGerarXMLMFE, strip the answer's leading characters and pass it to trataRetorno, which finds the
 * function by code range and logs the answer. A sale answer is recorded there as the
 * authorisation, while a cancellation goes on to read the authority's decision itself. The
 * constructor fills settings shared through TGerarXMLMFE::Configuracao(), so a second device
 * replaces the folders and environment of the first.
 */
#include "fiscal-docs/sat/mfe.h"

#include <exception>

#include "devices/registrodispositivos.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/sat/gerarxmlmfe.h"
#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "pos-model/utilpdv.h"
#include "pos-model/paramsecf.h"
#include "pos-model/rastro.h"
#include "pos-records/finance/base64.h"

namespace {

// The codes from inicio to inicio + 99 belong to funcao. Success is compared as text, leading zero
// included: "6000" would be found as EnviarDadosVenda and still not count as its success "06000".
struct FaixaMFe {
    int inicio;
    const char* funcao;
    const char* sucesso;
};

const FaixaMFe kFaixasMFe[] = {
    {4000, "AtivarMFe", "04000"},
    {5000, "ComunicarCertificadoICPBRASIL", "05000"},
    {6000, "EnviarDadosVenda", "06000"},
    {7000, "CancelarUltimaVenda", "07000"},
    {8000, "ConsultarMFe", "08000"},
    {9000, "TesteFimAFim", "09000"},
    {10000, "ConsultarStatusOperacionalMFE", "10000"},
    {11000, "ConsultarNumeroSessao", "11000"},
    {12000, "ConfigurarInterfaceDeRedeMFE", "12000"},
    {13000, "AssociarAssinatura", "13000"},
    {14000, "AtualizarSoftwareMFe", "14000"},
    {15000, "ExtrairLogs", "15000"},
    {16000, "BloquearMFe", "16000"},
    {17000, "DesbloquearMFe", "17000"},
    {18000, "TrocarCodigoDeAtivacao", "18000"},
};

// Empty fields are dropped, so an index counts filled fields only: "123||06000|ok" gives 123,
// 06000, ok, with the code at index 1. One more empty field in an answer never shifts the code,
// but one filled field more or less does.
std::vector<std::string> CamposNaoVaziosMFe(const std::string& retorno) {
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
    if (!campo.empty()) r.push_back(campo);
    return r;
}

} // namespace

TMFE::TMFE(int fabricante, const std::string& pdv, const std::string& codigoAtivacao, const std::string& entrada,
           const std::string& saida, const std::string& chaveValidador, int ambiente, plat::db::Connection* conexao,
           std::function<void(int)> reiniciaSessao)
    : chaveValidador_(chaveValidador) {
    fabricante_ = fabricante;
    pdv_ = pdv;
    codigoAtivacao_ = codigoAtivacao;
    conexao_ = conexao;
    TConfiguracaoIntegrador& c = TGerarXMLMFE::Configuracao();
    c.entrada = entrada;
    c.saida = saida;
    c.ambiente = ambiente;
    c.reiniciaSessao = std::move(reiniciaSessao);
    // Index 0 only warns: the object is still built, with the settings above already in place.
    if (fabricante_ == 0) ExibeMensagem("Fabricante do MFE não configurado!", tmAlerta, btOk);
}

// 6010 gives EnviarDadosVenda; 6100 lies between two ranges and gives "", as does the 0 that
// stands for a code that is no number.
std::string TMFE::getNomeFuncao(int codigo) {
    for (const FaixaMFe& f : kFaixasMFe)
        if (codigo >= f.inicio && codigo <= f.inicio + 99) return f.funcao;
    return "";
}

bool TMFE::isCodigoSucesso(const std::string& funcao, const std::string& codigo) {
    for (const FaixaMFe& f : kFaixasMFe)
        if (funcao == f.funcao) return codigo == f.sucesso;
    return false;
}

std::string TMFE::impressoraComprovante() const {
    TParamsEcf* p = ParamsEcf();
    return p ? p->ImpressoraMFe : std::string();
}

// The result tells only whether the integrator's code is a success. A text from trataRetornoNFCe
// is thrown instead, even when the code was "06000", and the callers turn it into their result.
bool TMFE::trataRetorno(const std::string& retorno, bool mostraJanela, const std::string& numero,
                        plat::db::Connection& conexao, const std::string& serie, bool autorizacao) {
    const std::vector<std::string> campos = CamposNaoVaziosMFe(retorno);
    if (campos.size() < 2) return false;
    const std::string& codigo = campos[1];
    // The no-answer message also gets this far, since its CRs split it into two fields. Its second
    // field is no number, so no function is found and it counts as a failure.
    const std::string funcao = getNomeFuncao(plat::StrToIntDef(codigo, 0));
    const bool sucesso = !funcao.empty() && isCodigoSucesso(funcao, codigo);
    // Logged before the authorisation is handled, because that step can throw and the answer would
    // then leave no row.
    gravaLogFuncao(funcao, retorno);
    if (!sucesso) {
        // The till's text log keeps every field, empty ones included, so positions can be read.
        std::vector<std::string> todos;
        separaRetorno(retorno, todos);
        std::string texto;
        for (std::size_t i = 0; i < todos.size(); ++i) texto += (i ? " - " : "") + todos[i];
        if (TParamsEcf* p = ParamsEcf(); p && p->Log)
            GravaLogECF("TMFE - Retorno inválido do MFE \"" + funcao + "\": " + texto);
    }
    // Chosen by function and not by success, so any code from 6000 to 6099 with a fifth field has
    // its content handled.
    if (autorizacao && funcao == "EnviarDadosVenda" && campos.size() > 4) {
        const std::string texto = TGerarXMLMFE::trataRetornoNFCe(conexao, decodificaBase64(campos[4]), numero, serie);
        if (!texto.empty()) throw plat::Exception(texto);
    }
    // A failed sale opens the window only if asked, a failed cancellation regardless of
    // mostraJanela, and the other functions follow mostraJanela whether they succeeded or not.
    const bool mostra = funcao == "EnviarDadosVenda" ? mostraJanela && !sucesso
                        : funcao == "CancelarUltimaVenda" ? !sucesso
                                                          : mostraJanela;
    if (mostra && JanelaRespostaSAT()) JanelaRespostaSAT()(funcao, retorno);
    return sucesso;
}

std::string TMFE::enviaNFCe(plat::db::Connection& conexao, const std::string& arquivoLote, const std::string& numero,
                            int codigoUF, const std::string& serie) {
    std::string resultado = "Erro";
    const int sessao = getNumeroSessao();
    std::string resposta = TGerarXMLMFE::enviaNFCe(conexao, arquivoLote, numero, codigoUF, sessao, serie);
    // The backslash must go first: an answer starting with \" loses both characters, so the first
    // field starts clean.
    if (!resposta.empty() && resposta[0] == '\\') resposta.erase(0, 1);
    if (!resposta.empty() && resposta[0] == '"') resposta.erase(0, 1);
    try {
        resultado = trataRetorno(resposta, false, numero, conexao, serie) ? std::string() : resposta;
        // An empty answer is a failure whose text is also empty, which the caller would read as
        // success; it becomes "Erro".
        if (resultado.empty() && resposta.empty()) resultado = "Erro";
    } catch (const std::exception& e) {
        resultado = e.what();
    }
    return resultado;
}

std::string TMFE::cancelaNFCe(plat::db::Connection& conexao, const std::string& justificativa,
                              const std::string& numero, int codigoUF, const std::string& serie) {
    // A reason the authority's pattern refuses would only come back refused (215), a session number
    // and a signer run later: it is told as the NFC-e's cancellation tells it, nothing sent.
    if (std::string erro = TClassGerarXmlNFCe::ValidaJustificativa(justificativa); !erro.empty()) return erro;
    std::string resultado = "Erro";
    const int sessao = getNumeroSessao();
    std::string resposta = TGerarXMLMFE::cancelaNFCe(conexao, justificativa, numero, codigoUF, sessao, serie);
    if (!resposta.empty() && resposta[0] == '\\') resposta.erase(0, 1);
    if (!resposta.empty() && resposta[0] == '"') resposta.erase(0, 1);
    try {
        // The event's answer is no authorisation: nothing of it is recorded as one.
        const bool sucesso = trataRetorno(resposta, false, numero, conexao, serie, false);
        const std::vector<std::string> campos = CamposNaoVaziosMFe(resposta);
        if (campos.size() > 4) {
            // The authority decided the cancellation, whatever code the integrator gave its answer
            // (integrators answer an event with the send's code as well as the cancellation's).
            std::string chave;
            {
                // The key stored for this note, looked up under the logged-in branch and the
                // converted series, is what the event's answer is checked against.
                plat::db::Query q(conexao);
                q.SetSQL("SELECT CHAVEACESSO FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
                q.ParamByName("E").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
                q.ParamByName("N").AsString(numero);
                q.ParamByName("S").AsString(TFuncoes::converteSerie(serie, true, false));
                q.Open();
                if (!q.Eof()) chave = plat::Trim(q.FieldByName("CHAVEACESSO").AsString());
            }
            const TGerarXMLMFE::TRetornoEvento r =
                TGerarXMLMFE::trataRetornoEvento(decodificaBase64(campos[4]), chave);
            // Checked before cStat, since with erro set neither cStat nor xMotivo may be used.
            if (!r.erro.empty()) return r.erro;
            if (r.cStat.empty()) return "Retorno da SEFAZ inválido.";
            const std::string decisao = r.cStat + " - " + r.xMotivo;
            // Any other decision is returned as the error text, such as "215 - " and its motive.
            if (r.cStat != "135" && r.cStat != "155") return decisao;
            ExibeMensagem(decisao, tmInformacao, btOk);
            return "";
        }
        // Reached only with four fields or fewer, when there is no authority's answer to read and
        // the integrator's code alone decides.
        resultado = sucesso ? std::string() : resposta;
        if (resultado.empty() && resposta.empty()) resultado = "Erro";
    } catch (const std::exception& e) {
        resultado = e.what();
    }
    return resultado;
}

// Makes the device available under the name "TMFE". A maker that is no number becomes 0 and so
// brings up the constructor's warning.
void RegistraMFE() {
    RegistraClasseDispositivo("TMFE", [](const TArgumentosDispositivo& a) {
        return std::make_unique<TMFE>(plat::StrToIntDef(a.fabricante, 0), a.numeroCaixa, a.codigoAtivacao,
                                      a.diretorioEntrada, a.diretorioSaida, a.chaveValidador, a.tipoAmbiente, a.conexao,
                                      a.reiniciaSessaoSat);
    });
}

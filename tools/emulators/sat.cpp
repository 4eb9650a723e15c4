// Stand-in for the SAT makers' libraries ("BemaSAT32.dll", "SAT.dll", "dllsat.dll"): the fifteen
// functions of the SAT requirements, each taking the session number first and answering a UTF-8
// text "session|code|message|..." whose code is the function's success code unless a test
// scripted another answer (emu_control "scripts": {"fn", "answer"}, "{sessao}" standing for the
// session number). Every call is journaled with its arguments.
#include <string>

#include "emulador.h"

namespace {

// A null pointer becomes an empty string, since building a std::string from null is undefined. The
// bytes are passed on as they came.
std::string Texto(const char* s) { return s ? s : ""; }

// All the exported functions go through here: the call is counted, the default answer is built, a
// script may replace it, and the result is journaled and handed out. No equipment state is kept,
// so blocking the SAT does not change what a later sale answers.
const char* Responde(const std::string& fn, int sessao, const char* sucesso, const std::string& mensagem,
                     nlohmann::json argumentos) {
    // The returned pointer refers to this buffer, so it has to outlive the call. The functions
    // share one buffer per thread: the next call on the same thread overwrites the text, while
    // calls on other threads do not touch it.
    static thread_local std::string saida;
    emu::Emulador& e = emu::Emulador::Instancia();
    const int chamada = e.Chamada(fn);
    // Session 123 on ConsultarSAT gives "123|08000|SAT em operação||". The fields after the
    // message stay empty, so a test that needs data there has to script the whole answer.
    std::string r = std::to_string(sessao) + "|" + sucesso + "|" + mensagem + "||";
    // A scripted text wins over semResposta when a script carries both.
    if (const emu::Roteiro* roteiro = e.Roteirizado(fn, chamada); roteiro && roteiro->resposta) {
        r = *roteiro->resposta;
        // The search restarts from the beginning after each replacement, so repeated marks are
        // filled in too. It ends because the digits put in can never form the mark again. The 8 is
        // the length of "{sessao}".
        for (auto p = r.find("{sessao}"); p != std::string::npos; p = r.find("{sessao}"))
            r.replace(p, 8, std::to_string(sessao));
        r = emu::Utf8(r);
    } else if (roteiro && roteiro->semResposta) {
        // No answer means an empty string, not a null pointer.
        r.clear();
    }
    // Indexing by key works on a JSON object but throws on an array, so callers must pass named
    // arguments.
    argumentos["sessao"] = sessao;
    e.Registra(fn, std::move(argumentos), r);
    saida = r;
    return saida.c_str();
}

} // namespace

// The parameter s is the session number in each of these functions; Responde adds it to the
// journal, so it is not listed among the named arguments.
EMU_EXPORT const char* AssociarAssinatura(int s, const char* cod, const char* cnpj, const char* assinatura) {
    return Responde("AssociarAssinatura", s, "13000", "Assinatura do AC Registrada",
                    {{"codigo", Texto(cod)}, {"cnpj", Texto(cnpj)}, {"assinatura", Texto(assinatura)}});
}
EMU_EXPORT const char* AtivarSAT(int s, int sub, const char* cod, const char* cnpj, int cUF) {
    return Responde("AtivarSAT", s, "04000", "Ativado corretamente",
                    {{"subcomando", sub}, {"codigo", Texto(cod)}, {"cnpj", Texto(cnpj)}, {"cUF", cUF}});
}
// With no arguments of its own, this call passes an explicit empty object for Responde to add the
// session to.
EMU_EXPORT const char* ConsultarSAT(int s) {
    return Responde("ConsultarSAT", s, "08000", "SAT em operação", nlohmann::json::object());
}
EMU_EXPORT const char* ConsultarStatusOperacional(int s, const char* cod) {
    return Responde("ConsultarStatusOperacional", s, "10000", "Resposta com Sucesso", {{"codigo", Texto(cod)}});
}
EMU_EXPORT const char* AtualizarSoftwareSAT(int s, const char* cod) {
    return Responde("AtualizarSoftwareSAT", s, "14000", "Software Atualizado com Sucesso", {{"codigo", Texto(cod)}});
}
EMU_EXPORT const char* BloquearSAT(int s, const char* cod) {
    return Responde("BloquearSAT", s, "16000", "Equipamento SAT bloqueado com sucesso", {{"codigo", Texto(cod)}});
}
EMU_EXPORT const char* CancelarUltimaVenda(int s, const char* cod, const char* chave, const char* dados) {
    return Responde("CancelarUltimaVenda", s, "07000", "Cupom cancelado com sucesso",
                    {{"codigo", Texto(cod)}, {"chave", Texto(chave)}, {"dados", Texto(dados)}});
}
EMU_EXPORT const char* ComunicarCertificadoICPBRASIL(int s, const char* cod, const char* certificado) {
    return Responde("ComunicarCertificadoICPBRASIL", s, "05000", "Certificado transmitido com sucesso",
                    {{"codigo", Texto(cod)}, {"certificado", Texto(certificado)}});
}
EMU_EXPORT const char* ConfigurarInterfaceDeRede(int s, const char* cod, const char* dados) {
    return Responde("ConfigurarInterfaceDeRede", s, "12000", "Rede Configurada com Sucesso",
                    {{"codigo", Texto(cod)}, {"dados", Texto(dados)}});
}
// Two session numbers meet here: s is this call's own and opens the answer, while consultada is
// the one asked about and is only journaled. Earlier answers are not looked up.
EMU_EXPORT const char* ConsultarNumeroSessao(int s, const char* cod, int consultada) {
    return Responde("ConsultarNumeroSessao", s, "11000", "Sessão consultada", {{"codigo", Texto(cod)}, {"consultada", consultada}});
}
EMU_EXPORT const char* DesbloquearSAT(int s, const char* cod) {
    return Responde("DesbloquearSAT", s, "17000", "Equipamento SAT desbloqueado com sucesso", {{"codigo", Texto(cod)}});
}
EMU_EXPORT const char* EnviarDadosVenda(int s, const char* cod, const char* dados) {
    return Responde("EnviarDadosVenda", s, "06000", "Emitido com sucesso", {{"codigo", Texto(cod)}, {"dados", Texto(dados)}});
}
EMU_EXPORT const char* ExtrairLogs(int s, const char* cod) {
    return Responde("ExtrairLogs", s, "15000", "Transferência completa", {{"codigo", Texto(cod)}});
}
EMU_EXPORT const char* TesteFimAFim(int s, const char* cod, const char* dados) {
    return Responde("TesteFimAFim", s, "09000", "Emitido com sucesso em modo de teste",
                    {{"codigo", Texto(cod)}, {"dados", Texto(dados)}});
}
// The new code and its confirmation are journaled but not compared, so differing values still get
// the success code.
EMU_EXPORT const char* TrocarCodigoDeAtivacao(int s, const char* cod, int opcao, const char* novo, const char* confirmacao) {
    return Responde("TrocarCodigoDeAtivacao", s, "18000", "Código de ativação alterado com sucesso",
                    {{"codigo", Texto(cod)}, {"opcao", opcao}, {"novo", Texto(novo)}, {"confirmacao", Texto(confirmacao)}});
}

/*
 * Runs named commands and register reads on a printer through function pointers that liga takes
 * from the loaded library. A command empties the library's parameter list, fills it, executes,
 * fetches the error code and only then asks for the answer, because each step works on what the
 * one before left in the channel. The outcome stays in ultimoErro, resultadoComando and, for the
 * DataRegis form, resposta, until the next call overwrites it. Before liga has run the pointers
 * are null, and the calls then report a missing function or give an empty text instead of reaching
 * the library.
 */
#include "devices/named-command/protocolo.h"

#include <type_traits>

#include "platform/os/vendorlib.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {

// The value of one return entry ("Name= value") of an answer, up to the end of its line; the
// whole rest when the answer has no such name (a library that answers the value alone).
std::string Entrada(const std::string& resposta, const std::string& nome) {
    // With "ValorInteiro= 42\r\n" the prefix takes 13 characters, the blank moves i to 14, the
    // line end is found at 16, and "42" comes back.
    const std::string prefixo = nome + "=";
    const auto p = resposta.find(prefixo);
    if (p == std::string::npos) return resposta;
    std::size_t i = p + prefixo.size();
    if (i < resposta.size() && resposta[i] == ' ') ++i;
    const auto fim = resposta.find_first_of("\r\n", i);
    return resposta.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
}

// The value of the printed-text entry: everything after its name (the text holds line feeds).
std::string EntradaLonga(const std::string& resposta, const std::string& nome) {
    const std::string prefixo = nome + "=";
    const auto p = resposta.find(prefixo);
    if (p == std::string::npos) return resposta;
    std::size_t i = p + prefixo.size();
    if (i < resposta.size() && resposta[i] == ' ') ++i;
    return resposta.substr(i);
}

// A value between delimiters ("#05/11/12#", "\"TEXTO\""): the delimiters dropped.
std::string SemDelimitadores(const std::string& v, char d) {
    std::string r = v;
    // Each side is tested by itself, so a value with one delimiter or none passes too. The second
    // emptiness test matters for a lone "#", which the first step has already used up.
    if (!r.empty() && r.front() == d) r.erase(0, 1);
    if (!r.empty() && r.back() == d) r.pop_back();
    return r;
}

} // namespace

void TProtocoloG2::liga(const plat::VendorLibrary& lib) {
    // decltype(fn) is a reference, so it is stripped to get the pointer type to cast to; one
    // lambda then serves every signature. The cast checks nothing: the declaration in TFuncoes
    // must match what the library exports.
    auto liga = [&](auto& fn, const char* nome) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib.Address(nome));
    };
    liga(f.IniciaDriver, "DLLG2_IniciaDriver");
    liga(f.ConfiguraDriver, "DLLG2_ConfiguraDriver");
    liga(f.EncerraDriver, "DLLG2_EncerraDriver");
    liga(f.DefineTimeout, "DLLG2_DefineTimeout");
    liga(f.LeTimeout, "DLLG2_LeTimeout");
    liga(f.SetaArquivoLog, "DLLG2_SetaArquivoLog");
    liga(f.LimpaParams, "DLLG2_LimpaParams");
    liga(f.AdicionaParam, "DLLG2_AdicionaParam");
    liga(f.ListaParams, "DLLG2_ListaParams");
    liga(f.ExecutaComando, "DLLG2_ExecutaComando");
    liga(f.ObtemCodErro, "DLLG2_ObtemCodErro");
    liga(f.ObtemNomeErro, "DLLG2_ObtemNomeErro");
    liga(f.ObtemRetornos, "DLLG2_ObtemRetornos");
    liga(f.LeRegistrador, "DLLG2_LeRegistrador");
    liga(f.Retorno, "DLLG2_Retorno");
    liga(f.ImprimeAutenticacao, "DLLG2_ImprimeAutenticacao");
    liga(f.Versao, "DLLG2_Versao");
    liga(f.ObtemNomeLog, "DLLG2_ObtemNomeLog");
    liga(f.TotalRetornos, "DLLG2_TotalRetornos");
}

int TProtocoloG2::comando(int canal, const std::string& nome, const TParametrosG2& parametros) {
    // Cleared before the early return, so a command that was not sent leaves no answer of the
    // previous one behind.
    resposta.clear();
    listaParametros.clear();
    // A library without the entries of one command leaves it unsent.
    if (!f.LimpaParams || !f.AdicionaParam || !f.ExecutaComando || !f.ObtemCodErro || !f.ObtemNomeErro ||
        !f.ObtemRetornos) {
        ultimoErro = kErroG2SemFuncao;
        return ultimoErro;
    }
    char bufferErro[100] = {};
    char bufferLista[100] = {};
    f.LimpaParams(canal);
    for (const auto& p : parametros)
        if (!p.valor.empty()) f.AdicionaParam(canal, p.nome.c_str(), p.valor.c_str(), p.tipo);
    // ListaParams is optional and missing from the guard above: without it the command still runs
    // and listaParametros stays empty.
    if (f.ListaParams) {
        const char* lista = f.ListaParams(canal, bufferLista, 0);
        listaParametros = lista ? lista : "";
    }
    resultadoComando = f.ExecutaComando(canal, nome.c_str());
    ultimoErro = f.ObtemCodErro(canal);
    // A code above 0 fetches the error's name, any other the return values. Both land in resposta,
    // so read ultimoErro first to know which it holds.
    const char* texto = ultimoErro > 0 ? f.ObtemNomeErro(canal, bufferErro, 0) : f.ObtemRetornos(canal, bufferErro, 50);
    resposta = texto ? texto : "";
    return ultimoErro;
}

std::string TProtocoloG2::le(int canal, const std::string& tipo, const std::string& registrador) {
    resposta.clear();
    if (!f.LimpaParams || !f.AdicionaParam || !f.ExecutaComando || !f.ObtemCodErro || !f.ObtemNomeErro ||
        !f.ObtemRetornos) {
        ultimoErro = kErroG2SemFuncao;
        return "";
    }
    // One row per read command: the parameter that carries the register's name, the return entry
    // that holds the value, and the delimiter to strip, 0 for none.
    struct Leitura {
        const char* tipo;
        const char* parametro;
        const char* retorno;
        char delimitador;
    };
    static const Leitura leituras[] = {
        {"LeData", "NomeData", "ValorData", '#'},
        {"LeHora", "NomeHora", "ValorHora", '#'},
        {"LeTexto", "NomeTexto", "ValorTexto", '"'},
        {"LeImpressao", nullptr, "TextoImpressao", '"'},
        {"LeInteiro", "NomeInteiro", "ValorInteiro", 0},
        {"LeMoeda", "NomeDadoMonetario", "ValorMoeda", 0},
        {"LeIndicador", "NomeIndicador", "ValorNumericoIndicador", 0},
    };
    const Leitura* l = nullptr;
    for (const auto& x : leituras)
        if (tipo == x.tipo) l = &x;
    if (!l) return "";
    char buffer[100] = {};
    f.LimpaParams(canal);
    // LeImpressao has no parameter name in its row, so registrador is ignored for it.
    if (l->parametro) f.AdicionaParam(canal, l->parametro, registrador.c_str(), g2Texto);
    resultadoComando = f.ExecutaComando(canal, tipo.c_str());
    ultimoErro = f.ObtemCodErro(canal);
    if (ultimoErro > 0) {
        const char* e = f.ObtemNomeErro(canal, buffer, 0);
        resposta = e ? e : "";
        return resposta;
    }
    const char* r = f.ObtemRetornos(canal, buffer, 0);
    resposta = r ? r : "";
    std::string valor = tipo == "LeImpressao" ? EntradaLonga(resposta, l->retorno) : Entrada(resposta, l->retorno);
    if (l->delimitador) valor = SemDelimitadores(valor, l->delimitador);
    // Only the thousands points go: "1.234,56" becomes "1234,56", with the decimal comma kept.
    if (tipo == "LeMoeda") valor = plat::ReplaceAll(valor, ".", "");
    // Text that is not a number counts as 0 and so reads as "FALSE".
    if (tipo == "LeIndicador") valor = plat::StrToIntDef(plat::Trim(valor), 0) > 0 ? "TRUE" : "FALSE";
    return valor;
}

// Leaves resposta and listaParametros untouched; return values are fetched afterwards by name with
// retornoElgin.
int TProtocoloG2::comandoElgin(const std::string& nome, const TParametrosG2& parametros) {
    if (!f.LimpaParams || !f.AdicionaParam || !f.ExecutaComando || !f.ObtemCodErro) {
        ultimoErro = kErroG2SemFuncao;
        return ultimoErro;
    }
    f.LimpaParams(0);
    for (const auto& p : parametros) f.AdicionaParam(0, p.nome.c_str(), p.valor.c_str(), p.tipo);
    resultadoComando = f.ExecutaComando(0, nome.c_str());
    ultimoErro = f.ObtemCodErro(0);
    return ultimoErro;
}

bool TProtocoloG2::preparaLeitura(const std::string& registrador, std::string& comandoLeitura) {
    // Also tests the entries that leRegistrador and retornoElgin call next, since the template
    // calls ExecutaComando and ObtemCodErro without a test of its own.
    if (!f.LeRegistrador || !f.ExecutaComando || !f.ObtemCodErro || !f.Retorno) return false;
    std::string buffer(50, ' ');
    // The extra zero at index 50 ends the text even when the library fills all 50 places.
    buffer.push_back('\0');
    f.LeRegistrador(0, registrador.c_str(), buffer.data(), 50);
    comandoLeitura = buffer.c_str();
    return true;
}

std::string TProtocoloG2::retornoElgin(const std::string& nome) {
    if (!f.Retorno) return "";
    std::string buffer(4000, ' ');
    buffer.push_back('\0');
    f.Retorno(0, 0, nome.c_str(), 4000, buffer.data(), 4000);
    // Going through c_str() cuts the result at the first zero, dropping the unused rest of the
    // buffer.
    return buffer.c_str();
}

std::string DataAnoCompleto(const std::string& data) {
    const std::string d = plat::Trim(data);
    // "05/11/12" gives "05/11/" + "20" + "12", that is "05/11/2012". The length is tested first so
    // that the indexes exist; other forms come back merely trimmed.
    if (d.size() == 8 && d[2] == '/' && d[5] == '/') return d.substr(0, 6) + "20" + d.substr(6, 2);
    return d;
}

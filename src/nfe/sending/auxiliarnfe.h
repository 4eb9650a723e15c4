#pragma once
// Small readers and texts the NF-e sending files share. Not for callers outside src/nfe/sending.
#include <string>
#include <vector>

#include "bindings/nfe/vinculo.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace nfeenvio {

constexpr const char* kRejeicao = "No envio da Nota Fiscal Eletrônica houve rejeição, avaliar a mensagem abaixo.\r\n";
constexpr const char* kSemResposta =
    "Foi esperado o arquivo de retorno pela SEFAZ, mas não houve resposta.\r\nConsulte a NF-e, pela rotina de "
    "NF-e -> Pesquisa Status NF-e.";

// An answer the program refused (about another note, two outcomes, without its protocol...) ends
// so: the authority rejected nothing, and the clerk reads the reason as it is, not as a rejection.
inline bool RespostaRecusada(const std::string& texto) {
    const std::string fim = "nada foi gravado.";
    return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// The series as the invoice tables keep it: two digits at least.
inline std::string SerieGravada(const std::string& serie) {
    const std::string t = plat::Trim(serie);
    return t.size() >= 2 ? t : plat::PadLeft(t, 2, '0');
}

// The column, "" for null.
inline std::string Campo(plat::db::Query& q, const char* nome) {
    plat::db::Field& f = q.FieldByName(nome);
    return f.IsNull() ? std::string() : f.AsString();
}

inline std::string Primeiro(const std::vector<std::string>& v) { return v.empty() ? std::string() : v.front(); }

// What was sent of one invoice, for checking an answer of the authority against it.
inline nfeVinculo::Enviado EnviadoNFe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                      const std::string& chave, const std::string& numero, const std::string& serie) {
    return nfeVinculo::EnviadoDaTabela(conexao, {"COMPLNFE", "NUMNF", "NFEASSINADAXML"}, codEmpresa, chave, numero,
                                       SerieGravada(serie));
}

inline std::string SemProtocoloNFe(const std::string& chave) { return nfeVinculo::SemProtocolo(chave); }

} // namespace nfeenvio

#pragma once
// The signer program's verbs, as the system runs them (see nfe/sending/assinador.h):
//   assina <tag> <input> <output>                      sign the elements named tag
//   envia|resultado|status|consultanota|epecrecepcao|cartacorrecao <url> <cUF;version> <request> <answer>
//   enviocompleto <cUF> <n>                            status, sign, send and fetch invoice n
// Success: the output file. Failure: no output file, a line "Erro Fatal" and the reason on the
// output stream, exit code 1.
#include <iosfwd>
#include <string>
#include <vector>

namespace assinatura {

int Executa(const std::vector<std::string>& argumentos, std::ostream& saida);

} // namespace assinatura

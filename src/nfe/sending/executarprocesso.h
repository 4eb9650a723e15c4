#pragma once
// Runs one console program (the signer) with its output and error streams collected and an
// optional input, bounded by a time-out.
#include <string>

// The command line is split into words (plat::SplitCommandLine: quoted parts and bare words such
// as infNFe) and started directly, never through a shell; the first word is the program. True when
// the program started and ended within the time-out; at the time-out it is ended (SIGTERM, then
// SIGKILL) and the answer is false. Output and error hold everything the program wrote (what was
// read until then after a time-out); both stay empty when it could not start. An empty input
// gives the program no input stream. There are no windows here: the off-screen flag and the show
// text ("N" hides the window) are accepted and ignored.
bool ExecutarProcesso(const std::string& linhaComando, std::string& saida, std::string& erro, int timeoutMs,
                      bool foraDaTela = false, const std::string& exibe = "S", const std::string& entrada = {});

#pragma once
// Named moments of a cycle at which a crash is tried. The crash tests run a cycle in a child
// process with MV_SYNC_PARADA="<moment>" or "<moment>#<n>" in its environment; the process kills
// itself with SIGKILL (as a power cut would stop it) the n-th time (the first by default) it
// reaches that moment. Without the variable a call only tests a flag.
// Moments: "confirmado:<context>" right after the service was told of a page of the context,
// "espelho" after each product mirror rewritten, "enviado:<context>" after an upload went out and
// before its mark ("CLIENTEECF", "NFCE", "CFE", "CUPOM", "DEVOLUCAO", "REDUCAOZ").
#include <string_view>

void PontoDeParada(std::string_view momento);

#pragma once
// The usage report: each screen shown posts its name in the background. Nothing is posted
// without an address in the settings; no failure ever reaches the caller.
#include <string>

class TThreadDataAnalyticsRest {
public:
    // Starts one background post of the caption.
    static void Executa(const std::string& caption, const std::string& rotina = {});
    // The address read from "Mirvano.ini" [USOROTINA] URL beside the executable ("" = none). The
    // same section may bound the post as every web client's (TIMEOUTCONEXAO, TIMEOUTLEITURA, the
    // post's whole time too, TAXAMINIMA; TAMANHOMAXRESPOSTA at most 1 MB).
    static std::string Endereco();
    // Waits for pending posts, at most `milissegundos`; true when none is left. The program's
    // exit waits the same way, at most 2 seconds.
    static bool AguardaPendentes(int milissegundos);
};

void RegistraUsoRotina(const std::string& rotina, const std::string& caption = {});

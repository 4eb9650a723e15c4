#pragma once
// Free-mail providers the e-mail forms treat apart: the domain part of an address (from "@",
// compared without regard to case) against each provider's domains.
#include <string>

bool EmailGmailBR(const std::string& endereco);
bool EmailHotmailLiveOutlookBR(const std::string& endereco);
// The text names one of those providers ("hotmail" or "outlook" anywhere in it).
bool EmailHotmailOutlook(const std::string& texto);

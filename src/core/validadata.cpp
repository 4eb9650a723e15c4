/*
 * Completes a typed day and month into a full date and checks an editable field with the result.
 * The field check settles the disabled and blank cases first, then hands the text to the
 * completion, whose empty answer means that no date could be made. The field is rewritten only
 * after a successful completion, so a refused one keeps what was typed.
 */
#include "core/validadata.h"

#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

std::string CompletaDataAno(const std::string& texto, int ano) {
    std::vector<std::string> partes;
    std::string atual;
    // Blanks and underscores are dropped, so "5_/3_/____" splits into "5", "3" and an empty year,
    // which then falls back to `ano`.
    for (char c : texto) {
        if (c == '/') {
            partes.push_back(plat::Trim(atual));
            atual.clear();
        } else if (c != ' ' && c != '_') {
            atual += c;
        }
    }
    partes.push_back(plat::Trim(atual));
    while (!partes.empty() && partes.back().empty() && partes.size() > 2) partes.pop_back();
    if (partes.size() < 2 || partes[0].empty() || partes[1].empty()) return {};
    for (const auto& p : partes)
        for (char c : p)
            if (c < '0' || c > '9') return {};
    const int dia = plat::StrToIntDef(partes[0], 0), mes = plat::StrToIntDef(partes[1], 0);
    int a = ano;
    if (partes.size() >= 3 && !partes[2].empty()) {
        a = plat::StrToIntDef(partes[2], 0);
        // 49 becomes 2049 and 50 becomes 1950; `ano` itself is never widened.
        if (partes[2].size() <= 2) a += a < 50 ? 2000 : 1900;
    }
    TDateTime d;
    // Refuses dates the calendar lacks, such as 31/02.
    if (!plat::TryEncodeDate(a, mes, dia, d)) return {};
    return plat::FormatDateTime("dd/mm/yyyy", d);
}

bool validaData(ICampoEditavel& campo, const std::string& nome, int ano, bool permiteBranco, bool habilitado) {
    if (!habilitado) return true;
    std::string texto = campo.GetText();
    // Judging by digits makes a text of bare separators, "__/__/____", count as blank.
    std::string digitos;
    for (char c : texto)
        if (c >= '0' && c <= '9') digitos += c;
    if (digitos.empty()) {
        if (permiteBranco) return true;
        plat::ShowMessage(plat::MsgKind::Warning, nome + " não pode ficar em branco. ", "Alerta");
        if (campo.CanFocus()) campo.SetFocus();
        return false;
    }
    const std::string completa = CompletaDataAno(texto, ano);
    if (completa.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, nome + " inválida. ", "Alerta");
        if (campo.CanFocus()) campo.SetFocus();
        return false;
    }
    campo.SetText(completa);
    return true;
}

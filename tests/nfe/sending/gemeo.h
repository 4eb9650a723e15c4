#pragma once
// The signer twin deployed in place of the signer programs: the program carries the real signer,
// and tests that script the signer's answers need the twin beside the executable instead.
#include <optional>
#include <span>
#include <string>

#include "nfe/sending/atualizarnfe.h"
#include "platform/os/files.h"
#include "platform/os/resources.h"

std::span<const MvRecurso> RecursosNFe();
std::span<const MvRecurso> RecursosBibliotecas();

namespace nfetest {

// Until ParaDeUsarGemeo: every signer program deployed is the twin; other resources as carried.
inline void UsaGemeoComoAssinador() {
    TAtualizarNFe::DefineFonteRecursos([](const std::string& tipo, const std::string& nome) -> std::optional<std::string> {
        if (tipo == "EXEFILE") return plat::ReadFileBytes(MV_SIGNER_TWIN);
        if (auto r = plat::FindResource(RecursosNFe(), tipo, nome)) return std::string(*r);
        if (auto r = plat::FindResource(RecursosBibliotecas(), tipo, nome)) return std::string(*r);
        return std::nullopt;
    });
}

inline void ParaDeUsarGemeo() { TAtualizarNFe::DefineFonteRecursos(nullptr); }

} // namespace nfetest

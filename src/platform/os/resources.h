#pragma once
// Files carried inside the program, found by type and name (the Windows resources' part). A
// library lists them in a manifest embedded by mv_embed_resources (cmake/EmbedResources.cmake),
// which defines a function giving its table.
#include <optional>
#include <span>
#include <string_view>

struct MvRecurso {
    const char* tipo;
    const char* nome;
    const char* inicio;
    const char* fim;
};

namespace plat {

// The bytes of the resource of that type and name in the table (names compared exactly).
inline std::optional<std::string_view> FindResource(std::span<const MvRecurso> tabela, std::string_view tipo,
                                                    std::string_view nome) {
    for (const auto& r : tabela)
        if (tipo == r.tipo && nome == r.nome) return std::string_view(r.inicio, static_cast<std::size_t>(r.fim - r.inicio));
    return std::nullopt;
}

} // namespace plat

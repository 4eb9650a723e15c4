#pragma once
#include <string>
#include <string_view>
#include <vector>

class TManipulaMD5 {
public:
    // MD5 of the lines' whole text, each line followed by CR LF, as 32 upper-case hex digits.
    // Any failure raises "Erro ao gerar MD5." + CR + the cause.
    static std::string GeraMD5(const std::vector<std::string>& linhas);
    // The same of a text already joined (its lines already followed by CR LF).
    static std::string GeraMD5Texto(std::string_view texto);
};

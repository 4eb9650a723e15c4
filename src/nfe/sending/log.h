#pragma once
// The diagnostic log of the NF-e road: one shared instance per process, off unless the branch's
// NF-e settings switch it on, one file per name and creation day beside the executable
// ("log/Log<name><yyyymmdd>.txt"). Writing never raises: a line that cannot be written is lost.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class TLog {
public:
    // name empty: the executable's name without extension; on only when ligado is exactly "S".
    TLog(const std::string& nome, const std::string& ligado);
    // Tests: another folder in place of the executable's "log".
    TLog(const std::string& nome, const std::string& ligado, const std::string& pasta);
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // origem: the class name of the writer, empty for none ("*").
    void Info(std::string_view texto, std::string_view origem = {}) noexcept;
    void Erro(std::string_view texto, std::string_view origem = {}) noexcept;

    bool Ligado() const { return ligado_; }
    const std::string& NomeArquivo() const { return arquivo_; }

    // The line as written, without CR LF (level 0 DEBUG, 1 INFO, 2 ALERTA, 3 ERRO).
    static std::string FormataLinha(const std::string& carimbo, int thread, int nivel, std::string_view origem,
                                    std::string_view texto);

private:
    void Inicia(const std::string& nome, const std::string& ligado, std::string pasta);
    void Escreve(int nivel, std::string_view origem, std::string_view texto) noexcept;

    std::string arquivo_;
    std::mutex lock_;
    bool ligado_ = false;
};

// The shared log; a log first made here is off for the rest of the process.
TLog& RetornaLog();
// Makes the shared log with that name and switch unless one exists already.
void IniciaLog(const std::string& nome, const std::string& ligado);

namespace nfelog {
// Tests: forgets the shared log (closing it), so the next call makes a new one; the folder of the
// logs the shared instance makes from now on (empty: beside the executable).
void Reinicia();
void DefinePasta(std::string pasta);
} // namespace nfelog

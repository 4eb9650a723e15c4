#pragma once
// The program's daily text log, as the business classes call it.
#include <string>

class TLogArquivo {
public:
    static TLogArquivo& getInstancia();
    // Never raises to the caller.
    void debug(const std::string& classe, const std::string& mensagem);
    void info(const std::string& classe, const std::string& mensagem);
    void erro(const std::string& classe, const std::string& mensagem);
    // The one-argument form of the shared routines.
    void debug(const std::string& mensagem) { debug("TLogArquivo", mensagem); }
};

#pragma once
// Audit rows of the business code.
#include <string>

namespace plat::db { class Connection; }

class TLogBO {
public:
    static TLogBO& getInstancia();
    static TLogBO& get() { return getInstancia(); }
    // One MOVLOG row: table upper-cased, the key, the action word of the code, the text as
    // note, the session's work date and user, the current time and the calling program.
    void GravaLog(const std::string& tabela, const std::string& chave, const std::string& descricao, int acao);
};

// One MOVLOG row on the connection when PARACAD.UsarLog is "S": table upper-cased, the action
// letter as its word, the program-wide user, work date and program, the current time.
void GravaMovLog(const std::string& tabela, const std::string& chave, const std::string& acao,
                 const std::string& observacao, plat::db::Connection& conexao);

#pragma once
// Audit rows (MOVLOG): what was done to which row, by whom and when.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TMovlog : public plat::TPersistent {
    MV_CLASS(TMovlog, plat::TPersistent)
public:
    std::string Nometab;
    std::string Chave;
    std::string Acao;
    std::string Usuario;
    TDateTime Data;
    std::string Hora;
    std::string Sistema;
    std::string Observacao;
};

class TMovlogDao {
public:
    explicit TMovlogDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // A failure raises "Ocorreu um erro ao tentar inserir os dados da TMovlogDao." + CR +
    // "Motivo: " + the cause.
    bool insere(const TMovlog& registro);
private:
    plat::db::Connection& conexao_;
};

// The action word of an audit code: 0 "Inclusão", 1 "Exclusão", 2 "Alteração", 3 "Desativou",
// 4 "Liquidação", 5 "Protesto", 6 "Prorrogação", 7 "Transferência", 8 "Estorno"; "" otherwise.
std::string AcaoMovLog(int codigo);
// The action word of a letter: "I" "Inclusão", "E" "Exclusão", "A" "Alteração"; the letter otherwise.
std::string AcaoMovLog(const std::string& letra);

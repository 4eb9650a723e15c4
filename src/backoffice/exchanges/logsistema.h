#pragma once
// The authorisation log of point-of-sale documents (LOGSISTEMA): one row when goods of a
// point-of-sale document come back in an exchange, with who released it.
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

class TLogSistema {
public:
    std::string Codempresa;
    std::string Rotina;
    std::string Numnf;
    std::string Serie;
    int IdCaixa = 0;
    std::string Cadoper;
    std::string Usuario;
    TDateTime Data;
    std::string Hora;
    std::string Codturno;
    std::string Liberadopor;
    std::string Tipoliberacao;
    std::string Descricao;
    std::string Historico;
    std::string Codcliente;
    double Valortotalnfce = 0;
    double Descontoglobal = 0;
    double Acrescimoglobal = 0;
};

class TLogSistemaDao {
public:
    explicit TLogSistemaDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Texts cut to their columns' widths. A failure is never shown to the user: it goes to the
    // daily log and the answer is false.
    bool inserir(const TLogSistema& log);

private:
    plat::db::Connection& conexao_;
};

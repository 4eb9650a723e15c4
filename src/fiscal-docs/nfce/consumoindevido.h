#pragma once
// The tax authority blocks a taxpayer that keeps sending the same rejected NFC-e or queries one
// note too often. The guard counts the rejections of each note (REJEICOESEMISSAO), the status
// queries of the current hour (COMPLNFCE DATAHORACONSULTA/CONTACONSULTA) and reads the moment
// until which the company is blocked (PARANFCE CONSUMO_INDEVIDO). It only counts and answers:
// the messages and decisions are its callers'.
//
// Every call works on the connection its caller gives: the emission window and its two worker
// threads each use their own attachment, and no connection is shared between threads.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
}

class TRejeicoesEmissao {
public:
    int Id = 0;
    std::string Codempresa;
    int Status = 0;
    std::string NumeroDfe;
    std::string SerieDfe;
};

// The rows of one note of one company; every value is bound.
struct TSeletorRejeicoes {
    std::string Codempresa;
    std::string NumeroDfe;
    std::string SerieDfe;
};

class TRejeicoesEmissaoDao {
public:
    explicit TRejeicoesEmissaoDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // True when some STATUS occurs at least `limite` times among the selected rows.
    bool atingiuLimite(int limite, const TSeletorRejeicoes& condicao);
    // Failures raise "Falha ao inserir dados na tabela \"REJEICOESEMISSAO\".\rMotivo: " + cause.
    bool inserir(const TRejeicoesEmissao& registro);
    // Failures raise "Falha ao excluir dados na tabela \"REJEICOESEMISSAO\".\rMotivo: " + cause.
    bool excluir(const TSeletorRejeicoes& condicao);
    // The selected rows in insertion order; empty when none.
    std::vector<std::unique_ptr<TRejeicoesEmissao>> buscar(const TSeletorRejeicoes& condicao);

private:
    plat::db::Connection& conexao_;
};

class TConsumoIndevidoBO {
public:
    static constexpr int kLimiteRejeicoes = 15;
    static constexpr int kLimiteConsultasHora = 5;

    explicit TConsumoIndevidoBO(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The logged branch's PARANFCE row exists and now is earlier than its CONSUMO_INDEVIDO.
    bool bloqueadoPelaSefaz();
    // CONSUMO_INDEVIDO of the logged branch (zero when no row).
    TDateTime bloqueadoAte();
    bool excedeuRejeicoes(const std::string& numero, const std::string& serie);
    bool registrarRejeicao(int status, const std::string& numero, const std::string& serie);
    bool limparRejeicoes(const std::string& numero, const std::string& serie);
    // STATUS of the note's last rejection; 0 when none.
    int ultimaRejeicao(const std::string& numero, const std::string& serie);
    // Queries counted in the note's current one-hour window (0 when it has closed or there is no
    // row); `inicioJanela` gets the window's start when the row exists.
    int consultasNaHora(const std::string& numero, const std::string& serie, TDateTime& inicioJanela);
    // Counts one query: a new window (now, 1) when the last began an hour ago or more. False
    // without a COMPLNFCE row.
    bool registrarConsulta(const std::string& numero, const std::string& serie);

private:
    TSeletorRejeicoes Seletor(const std::string& numero, const std::string& serie);
    plat::db::Connection& conexao_;
};

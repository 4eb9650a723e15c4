#pragma once
// "Listagem de Fornecedores": the "Total" listing of the supplier selection, every field of each
// supplier in a framed block of nine lines, on the banded report layer (A4 portrait, 12.7 mm
// margins, millimetres, Arial). The values of a block are prepared outside the painting: the
// register's cities, accounts, cash accounts and types are read once into maps.
#include <map>
#include <string>

#include "platform/report/report.h"

namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
}

class TFListaFornece {
public:
    // The register's look-up tables, keyed by their trimmed codes.
    struct TTabelas {
        std::map<std::string, std::string> cidades;  // CODCIDADE -> CIDADE
        std::map<std::string, std::string> contas;   // CONTAREDU -> DESCRICAO (the register's CONTACT list)
        std::map<std::string, std::string> caixa;    // CONTACX -> DESCRICAO
        std::map<std::string, std::string> tipos;    // CODTIPO -> DESCTIPO
        void Carrega(plat::db::Connection& con);
    };

    TFListaFornece();
    ~TFListaFornece();
    TFListaFornece(const TFListaFornece&) = delete;
    TFListaFornece& operator=(const TFListaFornece&) = delete;

    // Header captions and the summary.
    std::string NomeEmpresa, NomeSistema, LbTotal;
    // Free-field captions (nothing gives them a value).
    std::string RotuloCampoLivre1, RotuloCampoLivre2;
    TTabelas Tabelas;

    // The report bound to the selection's rows.
    plat::report::Report Relatorio;
    // Lays the report out over `query` (the selection's listing rows).
    const plat::report::DisplayList& Prepara(plat::RowSet& query);
    const plat::report::DisplayList& Lista() const { return lista_; }

    // Values of the block of the query's current row.
    static std::string Cidade(const TTabelas& t, const std::string& codCidade);
    static std::string ContaContabil(const TTabelas& t, const std::string& ctCtbRed);
    static std::string ContaCaixa(const TTabelas& t, const std::string& contaCx);
    static std::string Tipo(const TTabelas& t, const std::string& codTipo);
    static std::string TipoPessoa(const std::string& pessoa);
    static std::string Cep(const std::string& cep);
    static std::string CgcCpf(const std::string& pessoa, const std::string& numero);

private:
    plat::report::DisplayList lista_;
    void Monta();
};

extern TFListaFornece* FListaFornece;

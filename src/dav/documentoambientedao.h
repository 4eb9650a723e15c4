#pragma once
// The environment rows of document lines (DOCUMENTOAMBIENTE).
#include <string>

namespace plat::db { class Connection; }
class TDocumentoambiente;
class TColDocumentoambiente;

class TDocumentoambienteDao {
public:
    explicit TDocumentoambienteDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The greatest row id + 1 (1 on an empty table); not reserved.
    int proximoCodigo();
    bool inserir(const TDocumentoambiente& linha);
    // Stops at the first row not inserted; an empty list gives true.
    bool inserirLista(const TColDocumentoambiente& lista);
    // The rows of the document, or of its line with that item id when above 0.
    bool excluir(const std::string& codEmpresa, const std::string& codOrc, int idItem);

private:
    plat::db::Connection& conexao_;
};

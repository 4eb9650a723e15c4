#pragma once
// Kits sold in a sale document (DOCUMENTOKIT): one row per kit, numbered within the document;
// the document's lines that belong to a kit carry its number.
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TDocumentokit : public plat::TObject {
public:
    std::string Codempresa;
    std::string Tipodocto;  // "56" for point-of-sale coupons
    std::string Coddocto;
    int Idseqkit = 0;  // from 1 within the document
    int Id_kit = 0;
    double Quantidade = 0;
    double Pcounitario = 0;
    double Vlrdesconto = 0;
    double Vlracrescimo = 0;
    bool Gravado = false;  // set once the insert ran
};

class TColDocumentokit : public plat::TObjectList<TDocumentokit> {
public:
    // Whether one kit of the list has both that kit id and that sequence.
    static bool possuiKit(const TColDocumentokit* lista, int idKit, int idSeqKit);
};

class TDocumentokitDao {
public:
    explicit TDocumentokitDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Marks the kit written when the statement ran.
    bool inserir(TDocumentokit& kit);
    // "Delete From DocumentoKit " + the caller's complete WHERE clause; a blank one deletes
    // nothing.
    bool excluir(const std::string& condicao);
    // Moves every later kit of the document down by one after one was removed.
    bool ajustarIdSeqKit(const std::string& codEmpresa, const std::string& tipoDocto, const std::string& codDocto,
                         int idSeqKitRemovido);

private:
    plat::db::Connection& conexao_;
};

#pragma once
// The catalogue of friendly texts for the tax authority's status codes (table MENSAGENSNFE) and
// the user message built from an answer's status and motive.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db {
class Connection;
}

class TMensagemnfe : public plat::TPersistent {
    MV_CLASS(TMensagemnfe, plat::TPersistent)
public:
    int Id = 0;  // 0: no entry found
    std::string Codigo;
    std::string Tipo;
    std::string Descricao_Regra;
    std::string MensagemAmigavel;
};

class TMensagemnfeDao {
public:
    explicit TMensagemnfeDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    static std::unique_ptr<TMensagemnfeDao> Create(plat::db::Connection& conexao) {
        return std::make_unique<TMensagemnfeDao>(conexao);
    }

    // Always a new entry; Id 0 when the code has none. Database errors pass to the caller.
    std::unique_ptr<TMensagemnfe> buscar(const std::string& codigo);

    // "Status: " + status + " - " + the text for the user:
    // - status 806 of a known invoice (number, branch and series): the motive and the codes of
    //   the invoice's products that need a CEST and have none, eleven to a line;
    // - else the entry's friendly text (its rule when that is empty; rule and text in the long
    //   form) of the first 20 characters of the status, or the motive when there is none; an item
    //   the motive quotes ("[nItem:3]") is named by its product code and description.
    // Database errors and the item lookup's error reach the caller.
    std::string RetornaMensagem(const std::string& cStat, const std::string& xMotivo, bool formaLonga = false,
                                const std::string& numNF = {}, const std::string& codEmpresa = {},
                                const std::string& serie = {});

    // The schema validator's first error as a message for the user (the element out of place
    // and the one expected, or the value refused by a pattern with the catalogue's guidance for
    // that tag); any other text unchanged. Never raises.
    std::string TraduzErroSchema(const std::string& mensagem);

private:
    std::string ListaProdutosSemCEST(const std::string& numNF, const std::string& codEmpresa,
                                     const std::string& serie, bool& temLinhas);
    plat::db::Connection& conexao_;
};

// Reads of the signed NF-e files of the invoice folder.
class TXMLNFUtil {
public:
    // cProd + " - " + xProd of item `item` (counted from 1) of the invoice's signed file
    // (PARANFE DiretorioXML of the branch, "NFE_ASSINADA" + number in 8 digits + ".XML", read on
    // the shared connection); empty when the file or the item is not there. Any other failure
    // raises "Não foi possivel localizar o item." + CR LF + the cause.
    static std::string RetornaProdutoItem(const std::string& item, const std::string& codEmpresa,
                                          const std::string& numNF);
};

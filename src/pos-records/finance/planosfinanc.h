#pragma once
// Financing plans of a finance company and payment form (PLANOSFINANC): the instalment
// coefficients by offset of the first due date (-15 to +150 days in steps of 5) and the plan's
// charges. The synchroniser finds plans by web-edition id, inserts the new and updates the rest.
#include <memory>
#include <string>

#include "pos-records/finance/campo.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

// Key: (Codfinanceira, Codformapgto, Codplano). Members in the order the statements name them,
// which is not the numeric order of the coefficients.
class TPlanosfinanc {
public:
    MV_FIN_CAMPO(std::string, Codfinanceira)
    MV_FIN_CAMPO(std::string, Codformapgto)
    MV_FIN_CAMPO(std::string, Codplano)
    MV_FIN_CAMPO(std::string, Descformapgto)
    MV_FIN_CAMPO(double, Numparc)
    MV_FIN_CAMPO(double, Coeficientemenos15)
    MV_FIN_CAMPO(double, Coeficientemenos10)
    MV_FIN_CAMPO(double, Coeficientemenos5)
    MV_FIN_CAMPO(double, Coeficiente00)
    MV_FIN_CAMPO(double, Coeficientemais5)
    MV_FIN_CAMPO(double, Coeficientemais10)
    MV_FIN_CAMPO(double, Coeficientemais15)
    MV_FIN_CAMPO(double, Coeficientemais20)
    MV_FIN_CAMPO(double, Coeficientemais25)
    MV_FIN_CAMPO(double, Coeficientemais30)
    MV_FIN_CAMPO(double, Taxaam)
    MV_FIN_CAMPO(double, Taxaa)
    MV_FIN_CAMPO(double, Tac)
    MV_FIN_CAMPO(double, Segurofinanciamento)
    MV_FIN_CAMPO(double, Coeficientemais35)
    MV_FIN_CAMPO(double, Coeficientemais40)
    MV_FIN_CAMPO(double, Coeficientemais45)
    MV_FIN_CAMPO(double, Coeficientemais50)
    MV_FIN_CAMPO(double, Coeficientemais55)
    MV_FIN_CAMPO(double, Coeficientemais60)
    MV_FIN_CAMPO(double, Taxacobrada)
    MV_FIN_CAMPO(std::string, Ativo)
    MV_FIN_CAMPO(std::string, Entrada)
    MV_FIN_CAMPO(double, Coeficientemais65)
    MV_FIN_CAMPO(double, Coeficientemais70)
    MV_FIN_CAMPO(double, Coeficientemais75)
    MV_FIN_CAMPO(double, Coeficientemais80)
    MV_FIN_CAMPO(double, Coeficientemais85)
    MV_FIN_CAMPO(double, Coeficientemais90)
    MV_FIN_CAMPO(double, Coeficientemais95)
    MV_FIN_CAMPO(double, Coeficientemais100)
    MV_FIN_CAMPO(double, Coeficientemais105)
    MV_FIN_CAMPO(double, Coeficientemais110)
    MV_FIN_CAMPO(double, Coeficientemais115)
    MV_FIN_CAMPO(double, Coeficientemais120)
    MV_FIN_CAMPO(double, Taxaretencao)
    MV_FIN_CAMPO(double, Tacloja)
    MV_FIN_CAMPO(double, Retencaolimitealemmaximo)
    MV_FIN_CAMPO(double, Coeficientemais125)
    MV_FIN_CAMPO(double, Coeficientemais130)
    MV_FIN_CAMPO(double, Coeficientemais135)
    MV_FIN_CAMPO(double, Coeficientemais140)
    MV_FIN_CAMPO(double, Coeficientemais145)
    MV_FIN_CAMPO(double, Coeficientemais150)
    MV_FIN_CAMPO(std::string, Cod_plano_java)
    MV_FIN_CAMPO(std::string, Cod_filial_java)
    MV_FIN_CAMPO(int, Id_filial_java)
};

class TPlanosfinancDaoImpl {
public:
    // Keeps the connection; does not own it.
    explicit TPlanosfinancDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}

    // All 52 columns; Numparc goes as given (no rounding). A database error raises "Ocorreu um
    // erro ao tentar inserir os dados da TPlanosfinancDaoImpl." CR "Motivo: " + its message.
    bool inserir(const TPlanosfinanc& plano);
    // Columns 4 to 52 by the plan's key; false when no plan has that key (nothing is inserted).
    bool alterar(const TPlanosfinanc& plano);
    // The first plan whose COD_PLANO_JAVA is exactly the id, or nothing.
    std::unique_ptr<TPlanosfinanc> buscarPorCodPlanoJava(const std::string& idWeb);
    // A plan from the current row of an open query over the 52 columns.
    std::unique_ptr<TPlanosfinanc> criaPlano(plat::db::Query& query);

private:
    plat::db::Connection& conexao_;
};

#include "pos-records/finance/planosfinanc.h"

#include <array>

#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/finance/colunas.h"

using namespace financas;

namespace {

using P = TPlanosfinanc;

const std::array<Coluna<P>, 52> kColunas{{
    Txt<P>("CODFINANCEIRA", &P::Codfinanceira),
    Txt<P>("CODFORMAPGTO", &P::Codformapgto),
    Txt<P>("CODPLANO", &P::Codplano),
    Txt<P>("DESCFORMAPGTO", &P::Descformapgto),
    Dbl<P>("NUMPARC", &P::Numparc),
    Dbl<P>("COEFICIENTEMENOS15", &P::Coeficientemenos15),
    Dbl<P>("COEFICIENTEMENOS10", &P::Coeficientemenos10),
    Dbl<P>("COEFICIENTEMENOS5", &P::Coeficientemenos5),
    Dbl<P>("COEFICIENTE00", &P::Coeficiente00),
    Dbl<P>("COEFICIENTEMAIS5", &P::Coeficientemais5),
    Dbl<P>("COEFICIENTEMAIS10", &P::Coeficientemais10),
    Dbl<P>("COEFICIENTEMAIS15", &P::Coeficientemais15),
    Dbl<P>("COEFICIENTEMAIS20", &P::Coeficientemais20),
    Dbl<P>("COEFICIENTEMAIS25", &P::Coeficientemais25),
    Dbl<P>("COEFICIENTEMAIS30", &P::Coeficientemais30),
    Dbl<P>("TAXAAM", &P::Taxaam),
    Dbl<P>("TAXAA", &P::Taxaa),
    Dbl<P>("TAC", &P::Tac),
    Dbl<P>("SEGUROFINANCIAMENTO", &P::Segurofinanciamento),
    Dbl<P>("COEFICIENTEMAIS35", &P::Coeficientemais35),
    Dbl<P>("COEFICIENTEMAIS40", &P::Coeficientemais40),
    Dbl<P>("COEFICIENTEMAIS45", &P::Coeficientemais45),
    Dbl<P>("COEFICIENTEMAIS50", &P::Coeficientemais50),
    Dbl<P>("COEFICIENTEMAIS55", &P::Coeficientemais55),
    Dbl<P>("COEFICIENTEMAIS60", &P::Coeficientemais60),
    Dbl<P>("TAXACOBRADA", &P::Taxacobrada),
    Txt<P>("ATIVO", &P::Ativo),
    Txt<P>("ENTRADA", &P::Entrada),
    Dbl<P>("COEFICIENTEMAIS65", &P::Coeficientemais65),
    Dbl<P>("COEFICIENTEMAIS70", &P::Coeficientemais70),
    Dbl<P>("COEFICIENTEMAIS75", &P::Coeficientemais75),
    Dbl<P>("COEFICIENTEMAIS80", &P::Coeficientemais80),
    Dbl<P>("COEFICIENTEMAIS85", &P::Coeficientemais85),
    Dbl<P>("COEFICIENTEMAIS90", &P::Coeficientemais90),
    Dbl<P>("COEFICIENTEMAIS95", &P::Coeficientemais95),
    Dbl<P>("COEFICIENTEMAIS100", &P::Coeficientemais100),
    Dbl<P>("COEFICIENTEMAIS105", &P::Coeficientemais105),
    Dbl<P>("COEFICIENTEMAIS110", &P::Coeficientemais110),
    Dbl<P>("COEFICIENTEMAIS115", &P::Coeficientemais115),
    Dbl<P>("COEFICIENTEMAIS120", &P::Coeficientemais120),
    Dbl<P>("TAXARETENCAO", &P::Taxaretencao),
    Dbl<P>("TACLOJA", &P::Tacloja),
    Dbl<P>("RETENCAOLIMITEALEMMAXIMO", &P::Retencaolimitealemmaximo),
    Dbl<P>("COEFICIENTEMAIS125", &P::Coeficientemais125),
    Dbl<P>("COEFICIENTEMAIS130", &P::Coeficientemais130),
    Dbl<P>("COEFICIENTEMAIS135", &P::Coeficientemais135),
    Dbl<P>("COEFICIENTEMAIS140", &P::Coeficientemais140),
    Dbl<P>("COEFICIENTEMAIS145", &P::Coeficientemais145),
    Dbl<P>("COEFICIENTEMAIS150", &P::Coeficientemais150),
    Txt<P>("COD_PLANO_JAVA", &P::Cod_plano_java),
    Txt<P>("COD_FILIAL_JAVA", &P::Cod_filial_java),
    Int<P>("ID_FILIAL_JAVA", &P::Id_filial_java),
}};

std::span<const Coluna<P>> Todas() { return kColunas; }

} // namespace

bool TPlanosfinancDaoImpl::inserir(const TPlanosfinanc& plano) {
    try {
        plat::db::Query query(conexao_);
        query.SetSQL("INSERT INTO Planosfinanc (" + Nomes(Todas()) + ") VALUES (" + Parametros(Todas()) + ")");
        AtribuiTodas(query, plano, Todas());
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        ErroGravacao("inserir", "TPlanosfinancDaoImpl", e);
    }
}

bool TPlanosfinancDaoImpl::alterar(const TPlanosfinanc& plano) {
    try {
        plat::db::Query query(conexao_);
        query.SetSQL("UPDATE Planosfinanc SET " + Atribuicoes(Todas().subspan(3)) +
                     " WHERE CODFINANCEIRA = :CODFINANCEIRA And CODFORMAPGTO = :CODFORMAPGTO And CODPLANO = :CODPLANO");
        AtribuiTodas(query, plano, Todas());
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        ErroGravacao("atualizar", "TPlanosfinancDaoImpl", e);
    }
}

std::unique_ptr<TPlanosfinanc> TPlanosfinancDaoImpl::buscarPorCodPlanoJava(const std::string& idWeb) {
    plat::db::Query query(conexao_);
    // The id travels inside the text, as a literal with its quotes doubled.
    query.SetSQL("SELECT " + Nomes(Todas()) + " FROM Planosfinanc\r\nWHERE COD_PLANO_JAVA = " + plat::QuotedStr(idWeb));
    query.Open();
    if (query.Eof()) return nullptr;
    return criaPlano(query);
}

std::unique_ptr<TPlanosfinanc> TPlanosfinancDaoImpl::criaPlano(plat::db::Query& query) {
    auto plano = std::make_unique<TPlanosfinanc>();
    LeTodas(query, *plano, Todas());
    return plano;
}

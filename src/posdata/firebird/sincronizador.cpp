// What the synchroniser asks of the data module.
#include <memory>
#include <string>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "posdata/firebird/catalogo.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

int TDmFireBird::BuscaIdUsuarioJava(const std::string& Arg1) {
    const std::string codigo = TFuncoesMirvano().ZerosEsquerda(Arg1, 5);
    // A longer code is not cut and can be no operator's.
    if (!consultas::CabeNaColuna(codigo, 5)) return 0;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlIdUsuarioJavaOperador());
        q->ParamByName("PCODOPER").AsString(codigo);
        q->Open();
        if (q->Eof() || q->Fields(0).IsNull()) return 0;
        return q->Fields(0).AsInteger();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao busca Id Java do Usuario vinculado ao operador. Motivo: ") +
                              e.what());
    }
}

#include "pos-records/finance/preterc.h"

#include <array>

#include "platform/db/db.h"
#include "pos-records/finance/colunas.h"

using namespace financas;

namespace {

using P = TPreterc;

const std::array<Coluna<P>, 48> kColunas{{
    Txt<P>("CODEMPRESA", &P::Codempresa),
    Txt<P>("CODBANCO", &P::Codbanco),
    Txt<P>("CODAGEN", &P::Codagen),
    Txt<P>("CONTA", &P::Conta),
    Txt<P>("NUMCHEQUE", &P::Numcheque),
    Txt<P>("MARCADO", &P::Marcado),
    Txt<P>("NOMEBANCO", &P::Nomebanco),
    DtH<P>("DT_EMISSAO", &P::Dt_emissao),
    DtH<P>("DT_ENTRADA", &P::Dt_entrada),
    Dbl<P>("VLRCHEQUE", &P::Vlrcheque),
    Txt<P>("HISTORICO", &P::Historico),
    Txt<P>("SACADO", &P::Sacado),
    Txt<P>("CODCLIENTE", &P::Codcliente),
    Txt<P>("LANCADO", &P::Lancado),
    Txt<P>("CODMOEDA", &P::Codmoeda),
    Txt<P>("VENDEDOR", &P::Vendedor),
    Txt<P>("NUMDOCORIG", &P::Numdocorig),
    Txt<P>("CHDEVOLVIDO", &P::Chdevolvido),
    Txt<P>("CGCCPF", &P::Cgccpf),
    Txt<P>("CODFORNEC", &P::Codfornec),
    Int<P>("ORDEMLIQPAGAR", &P::Ordemliqpagar),
    Txt<P>("TELEFONE", &P::Telefone),
    DtH<P>("DT_BAIXA", &P::Dt_baixa),
    Txt<P>("NUMORD", &P::Numord),
    Int<P>("CODLIQVALOR", &P::Codliqvalor),
    Txt<P>("CODBANCODESCONTO", &P::Codbancodesconto),
    Dbl<P>("VALORDESCONTADO", &P::Valordescontado),
    DtH<P>("DATADESCONTO", &P::Datadesconto),
    Txt<P>("USUARIO", &P::Usuario),
    Txt<P>("BANDAMAGNETICA", &P::Bandamagnetica),
    Txt<P>("DESTINO", &P::Destino),
    Txt<P>("CODBANCOCUSTODIA", &P::Codbancocustodia),
    Txt<P>("CODCARTCUSTODIA", &P::Codcartcustodia),
    Int<P>("NUMCUSTODIA", &P::Numcustodia),
    DtH<P>("DATACUSTODIA", &P::Datacustodia),
    Txt<P>("CODBANCOCUSTODIAANT", &P::Codbancocustodiaant),
    Txt<P>("CODCARTCUSTODIAANT", &P::Codcartcustodiaant),
    Int<P>("NUMCUSTODIAANT", &P::Numcustodiaant),
    DtH<P>("DATACUSTODIAANT", &P::Datacustodiaant),
    Txt<P>("TIPOSERVICOCDL", &P::Tiposervicocdl),
    Txt<P>("PROTOCOLOCDL", &P::Protocolocdl),
    Txt<P>("NUMAUTORIZACAO", &P::Numautorizacao),
    DtH<P>("DT_ESTORNO", &P::Dt_estorno),
    Dbl<P>("JUROS", &P::Juros),
    Txt<P>("NUMORDRECEBER", &P::Numordreceber),
    Txt<P>("NUMORDMOVIREC", &P::Numordmovirec),
    Txt<P>("NUMDOCORIGPED", &P::Numdocorigped),
    Txt<P>("NUMORDLANCCTB", &P::Numordlancctb),
}};

std::string Select() { return "SELECT " + Nomes<P>(kColunas) + " FROM Preterc"; }

std::unique_ptr<TPreterc> Cheque(plat::db::Query& query) {
    auto cheque = std::make_unique<TPreterc>();
    LeTodas<P>(query, *cheque, kColunas);
    return cheque;
}

} // namespace

std::unique_ptr<TPreterc> TPretercDaoImpl::buscarPorCgccpf(const std::string& cgccpf) {
    plat::db::Query query(conexao_);
    query.SetSQL(Select() + " WHERE Preterc.Cgccpf = :Cgccpf");
    query.ParamByName("Cgccpf").AsString(cgccpf);
    query.Open();
    if (query.Eof()) return nullptr;
    return Cheque(query);
}

std::unique_ptr<TColPreterc> TPretercDaoImpl::buscarPorDocumento(const std::string& codigoEmpresa,
                                                                 const std::string& documentoOrigem) {
    plat::db::Query query(conexao_);
    query.SetSQL(Select() + " WHERE Preterc.CodEmpresa = :CodEmpresa And Preterc.NumDocOrig = :NumDocOrig");
    query.ParamByName("CodEmpresa").AsString(codigoEmpresa);
    query.ParamByName("NumDocOrig").AsString(documentoOrigem);
    query.Open();
    if (query.Eof()) return nullptr;
    auto lista = std::make_unique<TColPreterc>();
    for (; !query.Eof(); query.Next()) lista->Add(Cheque(query));
    return lista;
}

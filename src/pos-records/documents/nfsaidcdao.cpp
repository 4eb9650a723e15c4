/*
 * Loads one outbound invoice by branch, number and series and assembles it as a single object. The
 * header row is read first because its customer code drives the customer lookup. Branch, customer
 * and optional items then come from separate reads on the same connection, and a missing one does
 * not stop the load.
 */
#include "pos-records/documents/nfsaidcdao.h"

#include "platform/db/db.h"
#include "pos-records/documents/nfsaid.h"
#include "pos-records/parameters/dbacesso.h"
#include "records/filiais.h"
#include "records/vendas.h"

using namespace dbacesso;

std::unique_ptr<TNfsaidc> TNfsaidcDao::buscar(const std::string& codEmpresa, const std::string& numNf,
                                              bool comItens, const std::string& serie) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM NFSAIDC WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNf);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    if (q.Eof()) return nullptr;
    auto nota = std::make_unique<TNfsaidc>();
    nota->Numnf = LeTexto(q, "NUMNF");
    nota->Serie = LeTexto(q, "SERIE");
    nota->Codpedido = LeTexto(q, "CODPEDIDO");
    nota->Tipopedido = LeTexto(q, "TIPOPEDIDO");
    nota->Codoper = LeTexto(q, "CODOPER");
    nota->Dt_emissao = LeDataHora(q, "DT_EMISSAO");
    nota->Cancelado = LeTexto(q, "CANCELADO");
    nota->Totalnf = LeReal(q, "TOTALNF");
    nota->Outrasdespesas = LeReal(q, "OUTRASDESPESAS");
    nota->Descontovlr = LeReal(q, "DESCONTOVLR");
    nota->Frete = LeReal(q, "FRETE");
    nota->Seguro = LeReal(q, "SEGURO");
    const std::string codCliente = LeTexto(q, "CODCLIENTE");
    // The customer code is copied out before this close because the same query object is reused
    // for CLIENTE below.
    q.Close();
    if (auto filial = TFiliaisDao(conexao_).buscar(codEmpresa)) nota->Filiais = std::move(filial);
    // Set before the lookup, so the invoice keeps its customer code even when CLIENTE has no such
    // row; only the name and CGCCPF are then left unfilled.
    nota->Cliente->Codcliente = codCliente;
    q.SetSQL("SELECT NOME, CGCCPF FROM CLIENTE WHERE CODCLIENTE = :CODCLIENTE");
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.Open();
    if (!q.Eof()) {
        nota->Cliente->Nome = LeTexto(q, "NOME");
        nota->Cliente->Cgccpf = LeTexto(q, "CGCCPF");
    }
    if (comItens) {
        auto itens = TNfsaidiDao(conexao_).listarDaChave(codEmpresa, numNf, serie);
        if (itens) nota->Itens = std::move(itens);
    }
    return nota;
}

/*
 * Writes the header blocks that sale documents have in common: payment totalisers, customer,
 * salespeople and operator. The functions keep no state of their own; they take values from their
 * arguments, from DAOs opened on the given connection and from the fiscal data module, and put
 * them straight into the document. A person who is not found leaves the matching fields untouched
 * instead of raising an error, so a builder should pass a fresh document. The two small readers
 * turn columns into text and text into numbers.
 */
#include "sync-payloads/montagem.h"

#include "dav/clientedao.h"
#include "dav/pedidoc.h"
#include "dav/pedidocdao.h"
#include "dav/vendedordao.h"
#include "devices-interface/jiximp.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/registros.h"
#include "posdata-interface/dmpdvfisc.h"
#include "records/vendas.h"
#include "sync-payloads/bindings/cupom.h"

namespace montagem {

std::string C(plat::db::Query& q, const char* nome) { return q.FieldByName(nome).AsString(); }

double Numero(const std::string& texto) { return plat::StrToFloatDef(plat::Trim(texto), 0); }

void EscreveTotalizadores(cupom::TXMLCupomType& doc, const TRegTotalizadores& t) {
    doc.Set_CodiTotDinheiro(t.codDinheiro);
    doc.Set_DescTotDinheiro(t.nomeDinheiro);
    doc.Set_CodiTotCheque(t.codCheque);
    doc.Set_DescTotCheque(t.nomeCheque);
    doc.Set_CodiTotCartao(t.codCartao);
    doc.Set_DescTotCartao(t.nomeCartao);
    doc.Set_CodiTotReceber(t.codReceber);
    doc.Set_DescTotReceber(t.nomeReceber);
    doc.Set_CodiTotConvenio(t.codConvenio);
    doc.Set_DescTotConvenio(t.nomeConvenio);
    doc.Set_CodiTotConvenioCred(t.codConvenioCredito);
    doc.Set_DescTotConvenioCred(t.nomeConvenioCredito);
    doc.Set_CodiTotPreDatado(t.codPreDatado);
    doc.Set_DescTotPreDatado(t.nomePreDatado);
    doc.Set_CodiTotTicket(t.codTicket);
    doc.Set_DescTotTicket(t.nomeTicket);
    doc.Set_CodiTotCredito(t.codCredito);
    doc.Set_DescTotCredito(t.nomeCredito);
    doc.Set_CodiTotFinanceira(t.codFinanceira);
    doc.Set_DescTotFinanceira(t.nomeFinanceira);
    doc.Set_CodiTotRecebimento(t.codRecebimento);
    doc.Set_DescTotRecebimento(t.nomeRecebimento);
    doc.Set_CodiTotFarmaciaPopular(t.codFarmaciaPopular);
    doc.Set_DescTotFarmaciaPopular(t.nomeFarmaciaPopular);
    doc.Set_CodiTotCartafrete(t.codCartaFrete);
    doc.Set_DescTotCartaFrete(t.nomeCartaFrete);
}

void EscreveCliente(cupom::TXMLCupomType& doc, plat::db::Connection& conexao, const std::string& codCliente,
                    const std::string& dataHora, const std::string& troca) {
    {
        TClienteDao clientes(conexao);
        // Only the tax number depends on the lookup; codigoClie below is written from the argument
        // even when the customer is unknown.
        if (auto cliente = clientes.buscar(codCliente)) doc.Set_cnpjCpf(cliente->Cgccpf);
    }
    doc.Set_endereco("");
    doc.Set_nome("");
    doc.Set_codigoClie(codCliente);
    doc.Set_dataEncerramento(dataHora);
    doc.Set_geraCredito("");
    // The flag is compared as a number, so "1", " 1" and "01" all give "S", while blank or
    // non-numeric text counts as 0 and gives "N".
    doc.Set_faturaTroca(plat::StrToIntDef(plat::Trim(troca), 0) == 1 ? "S" : "N");
}

void EscrevePessoas(cupom::TXMLCupomType& doc, plat::db::Connection& conexao, const std::string& codVendedor,
                    const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido,
                    const std::string& codOperador) {
    TVendedorDaoImpl vendedores(conexao);
    // The document carries Cod_vendedor_java and not the local code that was used for the search.
    if (auto v = vendedores.buscar(codVendedor, false)) doc.Set_codVendedor(plat::IntToStr(v->Cod_vendedor_java));
    TPedidocDaoImpl pedidos(conexao);
    if (auto pedido = pedidos.buscar(codEmpresa, tipoPedido, codPedido))
        if (TVendedor* v2 = pedido->GetVendedor2()) doc.Set_codVendedor2(plat::IntToStr(v2->Cod_vendedor_java));
    // The module may not exist, and then the operator's fields are simply not written.
    if (TDmPdvFisc* dm = DmPdvFisc()) {
        if (auto operador = dm->BuscaOperador(codOperador)) {
            doc.Set_usuario(operador->Usuario);
            doc.Set_operador(operador->Nome);
        }
    }
}

} // namespace montagem

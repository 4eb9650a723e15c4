/*
 * Draws document numbers and writes a sale's header, complement, payments and D2 register on the
 * connection it was given. The header comes first on a new sale, because it fixes the order code
 * and the DAV number that the later rows are filed under. Payments and the register can be written
 * again for the same document: payments are deleted and reinserted, the register is looked up and
 * updated. Failures travel up as exceptions, leaving the rollback to the caller.
 */
#include "dav/escritores/vendabo.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "core/conexao.h"
#include "dav/davpv.h"
#include "dav/davpvdao.h"
#include "dav/genpdv.h"
#include "dav/gravalogdao.h"
#include "pos-records/documents/gravalog.h"
#include "records/vendas.h"
#include "dav/pedidoc.h"
#include "dav/pedidocdao.h"
#include "dav/venda.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

// The precision pads with zeros but never cuts: 42 with 8 digits gives 00000042, while 123456789
// with 8 digits keeps its nine.
std::string Preenchido(std::int64_t valor, int digitos) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*lld", digitos, static_cast<long long>(valor));
    return buf;
}

// The branch object's code wins; if it is missing or blank the header's own Codempresa is used,
// and without a header the result is empty.
std::string Filial(const TVenda& venda) {
    const TFiliais* f = venda.vCabecalho ? venda.vCabecalho->GetFiliais() : nullptr;
    return f && !f->Codempresa.empty() ? f->Codempresa : (venda.vCabecalho ? venda.vCabecalho->Codempresa : std::string());
}

// Generator names are built from the branch code: only letters and digits may reach the statement.
void ConfereFilial(const std::string& codEmpresa) {
    if (codEmpresa.empty()) throw plat::Exception("Código de filial inválido para o gerador de números: " + codEmpresa);
    // Read as unsigned char because std::isalnum is undefined for negative values, which accented
    // letters can give in a plain char.
    for (unsigned char c : codEmpresa)
        if (!std::isalnum(c)) throw plat::Exception("Código de filial inválido para o gerador de números: " + codEmpresa);
}

} // namespace

// The name is joined into the statement, since an identifier cannot be bound as a parameter. The
// caller must pass a checked one; getNumeroGenerator builds its name from a branch that passed
// ConfereFilial.
void ReiniciaGenerator(const std::string& nome, plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    q.SetSQL("Alter Sequence " + nome + " Restart With 0");
    q.ExecSQL();
}

// The first call binds the object for good to the connection TConexao returns at that moment.
TVendaBO& TVendaBO::getInstancia() {
    static TVendaBO instancia(TConexao::getInstancia().getConexao());
    return instancia;
}

// The branch is checked before it enters the generator's name. Gen_ID works outside transaction
// control, so a save that is rolled back still uses up its number and leaves a gap.
std::string TVendaBO::getNumeroGenerator(const std::string& codEmpresa, std::uint8_t tipoVenda) {
    ConfereFilial(codEmpresa);
    // Types 1 and 6 count on GEN_PREVENDA with ten digits; the other types share GEN_DAV with
    // nine.
    const bool preVenda = tipoVenda == 1 || tipoVenda == 6;
    const std::string generator = (preVenda ? "GEN_PREVENDA" : "GEN_DAV") + codEmpresa;
    const int digitos = preVenda ? 10 : 9;
    const std::int64_t maximo = preVenda ? 9999999999LL : 999999999LL;
    std::int64_t codigo = 0;
    std::string numero;
    // Runs after the number is formatted, so the last value is still handed out: a DAV draw of
    // 999999999 is returned and the following draw gives 1 instead of a ten-digit number.
    auto reinicia = [&] {
        // A billed DAV's draw never restarts the shared DAV generator.
        if (codigo == maximo && tipoVenda != 10) ReiniciaGenerator(generator, conexao_);
    };
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(" Select Gen_ID(" + generator + ",1) as Codigo from RDB$DATABASE");
        q.Open();
        codigo = q.FieldByName("Codigo").AsInt64();
        numero = Preenchido(codigo, digitos);
    } catch (...) {
        // If the draw itself failed, codigo is still 0 and nothing restarts.
        reinicia();
        throw;
    }
    reinicia();
    return numero;
}

bool TVendaBO::inserirCabecalho(TVenda& venda) {
    if (!venda.vCabecalho) throw plat::Exception("Não há cabeçalho na venda.");
    TPedidoc& cab = *venda.vCabecalho;
    TPedidocDaoImpl dao(conexao_);
    TGenPDV gen(conexao_);
    const std::string filial = Filial(venda);
    // Without a type object the header keeps the Id_davpv it already has.
    if (venda.vTipoVenda) cab.Id_davpv = venda.vTipoVenda->gerarNumero(venda);
    TSessao& sessao = TSessao::getInstancia();
    int anterior = -1;
    // Repeats until a code is both free and accepted by the insert. Example: the generator stands
    // at -5, the draw is not positive, so getCodigo answers the highest code in use, 41. That code
    // exists, the generator is set to 41, and the next turn draws 42.
    for (;;) {
        int numero = gen.getCodigo(filial, true);
        // Without a usable generator the code in use comes back; never try one code twice.
        if (numero <= anterior) numero = anterior + 1;
        anterior = numero;
        const std::string codigo = Preenchido(numero, 8);
        if (!dao.existe(filial, "55", codigo)) {
            cab.Codpedido = codigo;
            cab.Faturado = "N";
            cab.Usadopor = plat::Trim(sessao.getUsuarioLogado().Usuario);
            cab.Registroemuso = "S";
            cab.UsuarioWindows = plat::UpperCase(sessao.getUsuarioWindows());
            cab.NomeMaquina = plat::UpperCase(sessao.getNomeComputador());
            cab.HashMaquina = plat::Trim(sessao.getHashMaquina());
            cab.AplicativoUsandoRegistro = "PREVENDA";
            cab.Versao = plat::UpperCase(sessao.getVersao());
            // A refused insert does not end the loop; the generator is set to the tried number and
            // another code is taken.
            if (dao.inserir(&cab)) break;
        }
        gen.atualizarGenerator(TGenPDV::NomeGenerator(filial), numero, true);
    }
    if (venda.vComplemento) {
        TComppedidoc& comp = *venda.vComplemento;
        // Copied here because the order code is known only once the loop has ended.
        comp.Tipopedido = cab.Tipopedido;
        comp.Codpedido = cab.Codpedido;
        TComppedidocDaoImpl(conexao_).inserir(comp);
    }
    // Called after both rows are written but before the caller commits, so an exception from it
    // also undoes the header.
    if (venda.vAoGravarCabecalho) venda.vAoGravarCabecalho();
    return true;
}

// Draws no numbers: an update keeps the order code and the DAV number of the first save.
void TVendaBO::alterarCabecalho(TVenda& venda) {
    if (!venda.vCabecalho) throw plat::Exception("Não há cabeçalho na venda.");
    TPedidocDaoImpl(conexao_).alterar(venda.vCabecalho.get());
    if (venda.vComplemento) TComppedidocDaoImpl(conexao_).alterar(venda.vComplemento.get());
    if (venda.vAoGravarCabecalho) venda.vAoGravarCabecalho();
}

// Deleting before inserting lets a document be saved repeatedly without doubling its payments, and
// clears rows of payments since removed. A sale without payments therefore just ends with none.
void TVendaBO::inserirPagamentos(TVenda& venda) {
    const std::string filial = Filial(venda);
    const std::string dav = venda.getIdDavpv();
    const TColPagamentos* pag = venda.vPagamentos.get();
    try {
        TDavpv_dinheiroDaoImpl dinheiroDao(conexao_);
        dinheiroDao.excluir(filial, dav);
        if (pag && pag->Dinheiro > 0) {
            TDavpv_dinheiro dinheiro;
            dinheiro.CodEmpresa = filial;
            dinheiro.Id_davpv = dav;
            dinheiro.Valor = pag->Dinheiro;
            dinheiroDao.gravar(dinheiro);
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao inserir pagamentos em dinheiro.\r") + e.what());
    }
    try {
        TDavpv_cartaoDaoImpl cartaoDao(conexao_);
        cartaoDao.excluir(filial, dav);
        if (pag && pag->Cartoes) {
            double total = 0;
            for (int i = 0; i < pag->Cartoes->Count(); ++i) total += pag->Cartoes->GetItem(i)->GetTotal();
            // The sum decides for the whole list: cards of 0 and 50 are both inserted, while two
            // cards of 0 leave no row.
            if (total > 0)
                for (int i = 0; i < pag->Cartoes->Count(); ++i) {
                    TDavpv_cartao* c = pag->Cartoes->GetItem(i);
                    // The key is stamped on the sale's own card objects, so it stays on them after
                    // the call.
                    c->CodEmpresa = filial;
                    c->Id_davpv = dav;
                    cartaoDao.inserir(*c);
                }
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao inserir pagamentos em cartão.\r") + e.what());
    }
}

// Copies the header as it stands, so it must run after the header has its number. The ECF fields
// are written blank, and a missing branch or customer gives empty texts.
void TVendaBO::gravarRegistroD2(TVenda& venda) {
    if (!venda.vCabecalho) throw plat::Exception("Não há cabeçalho na venda.");
    const TPedidoc& cab = *venda.vCabecalho;
    TGravaLog d2;
    d2.SetCodempresa(Filial(venda));
    d2.SetNumdav(venda.getIdDavpv());
    d2.SetCnpjemitente(cab.GetFiliais() ? cab.GetFiliais()->Cgc : std::string());
    d2.SetNrofabricacaoecf("");
    d2.SetMfadicional("");
    d2.SetTipoecf("");
    d2.SetMarcaecf("");
    d2.SetModeloecf("");
    d2.SetCooimpressao("");
    d2.SetData(cab.Datapedido);
    // Any type other than O, an empty one included, is titled PEDIDO.
    d2.SetTitulodav(cab.Tipodav == "O" ? "ORÇAMENTO" : "PEDIDO");
    d2.SetValordav(cab.Totalpedido);
    d2.SetCooecffiscal("");
    d2.SetSequencialecffiscal(0);
    d2.SetNomecliente(cab.GetCliente() ? cab.GetCliente()->Nome : std::string());
    d2.SetCnpjcliente(cab.GetCliente() ? cab.GetCliente()->Cgccpf : std::string());
    TGravaLogDao dao(conexao_);
    // Saving the same document again updates its register instead of adding a second one.
    if (dao.existeRegistroD2(d2))
        dao.alterarRegistroD2(d2);
    else
        dao.inserirRegistroD2(d2);
}

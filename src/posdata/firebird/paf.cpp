// PAF-ECF records of the data module: the mirror tables with their MD5, the count checks, the
// stock at the last reduction Z, the registers A2 and R07 with their mirrors, the J readers and
// the DAV registers D2-D4 of the web edition's change log.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "dav/gravalogdao.h"
#include "pos-records/finance/tipoformapagamento.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "statutory/davemitidos.h"
#include "statutory/estoque.h"
#include "statutory/registroa2.h"
#include "statutory/registroj.h"
#include "posdata/firebird/catalogo_paf.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "bindings/sync/importapedidojava.h"

namespace {

using TValores = std::vector<std::pair<std::string, plat::Variant>>;

// Column names in the order of the pairs. That order becomes the column list of the generated
// statement, and Liga later finds the parameters by these same names, so both calls must receive
// the same list.
std::vector<std::string> Nomes(const TValores& valores) {
    std::vector<std::string> nomes;
    for (const auto& [nome, valor] : valores) nomes.push_back(nome);
    return nomes;
}

// Binds by name, not by position: the mirror statements use parameters called exactly like their
// columns, without the P prefix of the other statements here. The query's SQL must be set before
// this runs.
void Liga(plat::db::Query& q, const TValores& valores) {
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).Value(valor);
}

// Keeps the whole day and drops the time: 45000.75 becomes 45000. DATAMOVIMENTO is part of the
// mirror key, so two calls on the same day with different hours must give the same key, or the
// delete would miss the row and the insert would add a second one.
plat::Variant DiaVariant(plat::TDateTime data) { return plat::Variant(plat::TDateTime(std::floor(data.value))); }

// Delete of the mirror rows of the key, then insert of the key and the values: each failure
// shows its sentence; the insert is tried even when the delete failed. Nothing is committed.
// Without `exclui` the caller knows the key has no row: the insert alone.
bool GravaEspelho(TDmFireBird& dm, const std::string& tabela, const TValores& chave, const TValores& valores,
                  const std::string& fraseExclui, const std::string& fraseInsere, bool exclui = true) {
    // Starts true and is lowered by either step, so a true result means that both the delete and
    // the insert went through. A failed delete followed by a good insert still reports false.
    bool ok = true;
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    if (exclui) {
        try {
            q->SetSQL(catalogo::SqlExcluiEspelho(tabela, Nomes(chave)));
            Liga(*q, chave);
            q->ExecSQL();
        } catch (const std::exception& e) {
            paf::AlertaMotivo(fraseExclui, e);
            ok = false;
        }
    }
    try {
        // The row is the key columns followed by the value columns, and both the column list and
        // the bindings come from this joined list. A column must therefore stand in the key or in
        // the values, not in both. SEQUENCIA, for instance, is a value in SalvaEspelhoItemPedido
        // and a key in RegravaEspelhoItemPedido.
        TValores todos = chave;
        todos.insert(todos.end(), valores.begin(), valores.end());
        q->SetSQL(catalogo::SqlInsereEspelho(tabela, Nomes(todos)));
        Liga(*q, todos);
        q->ExecSQL();
    } catch (const std::exception& e) {
        paf::AlertaMotivo(fraseInsere, e);
        ok = false;
    }
    TDmFireBird::LiberaQuery(q);
    return ok;
}

// One column of the mirror row of a key; empty when there is no row.
std::string LeEspelho(TDmFireBird& dm, const std::string& tabela, const std::string& coluna, const TValores& chave) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(catalogo::SqlColunaEspelho(tabela, coluna, Nomes(chave)));
    Liga(*q, chave);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, coluna);
}

const std::string kEncerra = "ESPELHOENCERRA";

} // namespace

// ---- Mirror tables -------------------------------------------------------------------------

bool TDmFireBird::SalvaEspelhoCupom(const std::string& Pdv, const std::string& Cupom, const std::string& MD5,
                                    const std::string& MD5R7) {
    // Both digests of the coupon share one row, so this save replaces the two together. To change
    // one and keep the other, RegravaMd5Cupom and RegravaMd5R7Cupom read the row first.
    return GravaEspelho(*this, kEncerra,
                        {{"PDV", Pdv}, {"CUPOM", Cupom}, {"CODEMPRESA", paf::EmpresaRegistro(params_)}},
                        {{"MD5", MD5}, {"MD5R7", MD5R7}},
                        "Erro ao tentar deletar o registro na tabela EspelhoEncerra.",
                        "Erro ao tentar salvar o registro na tabela EspelhoEncerra.");
}

bool TDmFireBird::SalvaEspelhoItemCupom(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                                        const std::string& CodProd, const std::string& CodGrade,
                                        const std::string& MD5) {
    // The open-coupon state held by the module is told of the item before its mirror row changes.
    // RegravaEspelhoItemCupom keeps the same order, while GravaEspelhoItemCupom leaves this call
    // to whoever uses it directly.
    EsqueceCupomAbertoSeOutroItem(Pdv, Cupom, Item);
    return GravaEspelhoItemCupom(Pdv, Cupom, Item, CodProd, CodGrade, MD5, true);
}

// The write behind SalvaEspelhoItemCupom, with the delete made optional. Passing Exclui as false
// skips one statement per item, but it is right only when the caller knows that this exact key of
// till, coupon, item, product, grade and company has no mirror yet.
bool TDmFireBird::GravaEspelhoItemCupom(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                                        const std::string& CodProd, const std::string& CodGrade,
                                        const std::string& MD5, bool Exclui) {
    return GravaEspelho(*this, "ESPELHOVENDPDV",
                        {{"PDV", Pdv}, {"CUPOM", Cupom}, {"ITEM", Item}, {"CODPROD", CodProd}, {"CODGRADE", CodGrade},
                         {"CODEMPRESA", paf::EmpresaRegistro(params_)}},
                        {{"MD5", MD5}}, "Erro ao tentar deletar o registro na tabela EspelhoVendPdv.",
                        "Erro ao tentar salvar o registro na tabela EspelhoVendPdv.", Exclui);
}

// The mirror of an order header is keyed by company, order type and order number. The same number
// may exist under two order types, and each keeps its own digest.
bool TDmFireBird::SalvaEspelhoPedido(const std::string& TipoPedido, const std::string& CodPedido,
                                     const std::string& /*Reservado*/, const std::string& MD5) {
    return GravaEspelho(*this, "ESPELHOPEDIDOC",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"TIPOPEDIDO", TipoPedido},
                         {"CODPEDIDO", CodPedido}},
                        {{"MD5", MD5}}, "Erro ao tentar deletar o registro na tabela EspelhoPedidoC.",
                        "Erro ao tentar salvar o registro na tabela EspelhoPedidoC.");
}

// The key here stops at product and grade, so the delete takes the mirror rows of that product and
// grade in the order whatever their sequence. RegravaEspelhoItemPedido has the sequence in its key
// and replaces just the row of one item.
bool TDmFireBird::SalvaEspelhoItemPedido(const std::string& TipoPedido, const std::string& CodPedido,
                                         const std::string& CodProd, const std::string& CodGrade,
                                         const std::string& MD5) {
    // The item mirror's table requires a sequence; the plain save has none and writes 0 (the
    // re-save writes the item's own).
    return GravaEspelho(*this, "ESPELHOPEDIDOI",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"TIPOPEDIDO", TipoPedido},
                         {"CODPEDIDO", CodPedido}, {"CODPROD", CodProd}, {"CODGRADE", CodGrade}},
                        {{"SEQUENCIA", 0}, {"MD5", MD5}}, "Erro ao tentar deletar o registro na tabela EspelhoPedidoI.",
                        "Erro ao tentar salvar o registro na tabela EspelhoPedidoI.");
}

bool TDmFireBird::SalvaEspelhoDavTxt(const std::string& CodDav, const std::string& MD5) {
    return GravaEspelho(*this, "ESPELHODAVTXT", {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"CODDAV", CodDav}},
                        {{"MD5", MD5}}, "Erro ao tentar deletar o registro da tabela EspelhoDavTxt.",
                        "Erro ao tentar salvar o registro na tabela EspelhoDavTxt.");
}

// Maquina is stored exactly as given, while RegravaEspelhoReducaoZ passes it through Zeros with
// width 4. A caller that uses both for the same reduction must hand over the machine in that
// four-position form here, or the second save will not find the row of the first.
bool TDmFireBird::SalvaEspelhoReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                       const std::string& MD5, plat::TDateTime DataMovimento) {
    return GravaEspelho(*this, "ESPELHOREDUCOESZ",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"MAQUINA", Maquina}, {"NUMSERIE", NumSerie},
                         {"DATAMOVIMENTO", DiaVariant(DataMovimento)}},
                        {{"MD5", MD5}}, "Erro ao tentar deletar o registro na tabela EspelhoReducoesZ.",
                        "Erro ao tentar salvar o registro na tabela EspelhoReducoeZ.");
}

// Sequencia extends the reduction's key, so one reduction can hold several detail mirrors. Saving
// detail 2 leaves the digest of detail 1 untouched.
bool TDmFireBird::SalvaEspelhoDetalheReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                              const std::string& MD5, int Sequencia, plat::TDateTime DataMovimento) {
    return GravaEspelho(*this, "ESPELHODETALHEREDUCOESZ",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"MAQUINA", Maquina}, {"NUMSERIE", NumSerie},
                         {"DATAMOVIMENTO", DiaVariant(DataMovimento)}, {"SEQUENCIA", Sequencia}},
                        {{"MD5", MD5}}, "Erro ao tentar deletar o registro na tabela EspelhoDetalheReducoesZ.",
                        "Erro ao tentar salvar o registro na tabela EspelhoDetalheReducoesZ.");
}

// The COO is part of the key beside machine, serial and day, which lets several documents of the
// same day keep separate digests.
bool TDmFireBird::SalvaEspelhoDemaisDocumentos(const std::string& Maquina, const std::string& NumSerie,
                                               const std::string& MD5, plat::TDateTime DataMovimento, int COO) {
    return GravaEspelho(*this, "ESPELHODEMAISDOCUMENTOSECF",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"MAQUINA", Maquina}, {"NUMSERIE", NumSerie},
                         {"DATAMOVIMENTO", DiaVariant(DataMovimento)}, {"COO", COO}},
                        {{"MD5", MD5}}, "Erro ao tentar deletar o registro da tabela EspelhoDemaisDocumentosECF.",
                        "Erro ao tentar Salvar o registro da tabela EspelhoDemaisDocumentosECF.");
}

bool TDmFireBird::SalvaEspelhoSangria(const std::string& CodSangria, const std::string& Usuario,
                                      const std::string& MD5) {
    return GravaEspelho(*this, "ESPELHOSANGRIA",
                        {{"CODSANGRIA", CodSangria}, {"USUARIO", Usuario}, {"CODEMPRESA", paf::EmpresaRegistro(params_)}},
                        {{"MD5", MD5}}, "Erro ao tentar deletar o registro da tabela EspelhoSangria.",
                        "Erro ao tentar Salvar o registro da tabela EspelhoSangria.");
}

// The company comes from the caller and not from the module's parameters, as it does in most of
// the neighbouring saves, so the mirror of another branch's till can be written through it.
bool TDmFireBird::SalvaEspelhoPdvFisc(const std::string& CodEmpresa, const std::string& Maquina,
                                      const std::string& MD5) {
    return GravaEspelho(*this, "ESPELHOPDVFISC", {{"MAQUINA", Maquina}, {"CODEMPRESA", CodEmpresa}}, {{"MD5", MD5}},
                        "Erro ao tentar deletar o registro da tabela EspelhoPdvFisc.",
                        "Erro ao tentar salvar o registro da tabela EspelhoPdvFisc.");
}

bool TDmFireBird::SalvaEspelhoEstoque(const std::string& CodProd, const std::string& CodGrade, const std::string& MD5) {
    return GravaEspelho(*this, "ESPELHOESTOQUEULTIMAREDZ",
                        {{"CODPROD", CodProd}, {"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"CODGRADE", CodGrade}},
                        {{"MD5", MD5}}, "Erro ao tentar deletar o registro na tabela espelhoestoqueultimaredz.",
                        "Erro ao tentar salvar o registro na tabela espelhoestoqueultimaredz.");
}

// The key is the product alone, with no company: branches that share the database share this
// digest, and a save from one replaces the row seen by the others.
bool TDmFireBird::SalvaEspelhoProdutoDetalhe(const std::string& CodProd, const std::string& MD5) {
    return GravaEspelho(*this, "ESPELHOPRODUTODETALHE", {{"CODPROD", CodProd}}, {{"MD5", MD5}},
                        "Ocorreu um erro ao tentar deletar o registro da tabela espelhoProdutodetalhe.",
                        "Ocorreu um erro ao tentar inserir o registro da tabela espelhoProdutodetalhe.");
}

// The result of GravaEspelho is dropped, so a failure shows its sentence but the caller cannot
// react to it. Code that has to stop on failure calls GravaEspelho directly, as
// GravaEstoqueUltimaReducaoZ does.
void TDmFireBird::SalvaEspelhoEstoqueUltimaReducaoZC(const std::string& CodEmpresa, const std::string& NumSerie,
                                                     const std::string& MD5) {
    GravaEspelho(*this, "ESPELHOESTOQUEULTIMAREDZ_C", {{"NUMSERIE", NumSerie}, {"CODEMPRESA", CodEmpresa}},
                 {{"MD5", MD5}}, "Erro ao tentar deletar o registro na tabela espelhoestoqueultimaredz_c.",
                 "Erro ao tentar salvar o registro na tabela espelhoestoqueultimaredz_c.");
}

// ---- Re-saves --------------------------------------------------------------------------------

bool TDmFireBird::RegravaEspelhoPedido(TDAVEmitidos* Dav, const std::string& MD5) {
    if (!Dav) return false;
    return GravaEspelho(*this, "ESPELHOPEDIDOC",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"TIPOPEDIDO", Dav->GetTipoPedidoImportado()},
                         {"CODPEDIDO", Dav->GetNumeroDAV()}},
                        {{"MD5", MD5}}, "Ocorreu um erro ao tentar excluir o registro da tabela EspelhoPedidoC.",
                        "Ocorreu um erro ao tentar inserir o registro da tabela EspelhoPedidoC.");
}

bool TDmFireBird::RegravaEspelhoItemPedido(TItemDAVEmitido* Item, const std::string& MD5) {
    if (!Item) return false;
    // The item number arrives as text and is turned into the integer sequence: " 003 " gives 3,
    // and text that is no number gives 0. Since the sequence is in the key, two lines of the same
    // product in one order keep separate mirrors.
    TValores chave{{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"TIPOPEDIDO", Item->TipoPedido},
                   {"CODPEDIDO", Item->NumeroDAV}, {"CODPROD", Item->CodProd}, {"CODGRADE", Item->CodGrade},
                   {"SEQUENCIA", plat::StrToIntDef(plat::Trim(Item->NumeroItem), 0)}};
    // In the web setting, contract and serial number join the key, in line with
    // BuscaMd5ItemPedido, which binds the same two under the same flag. Change the two places
    // together, or a digest could be written under a key that the reader does not look up.
    if (params_.UsaSistemaWeb) {
        chave.push_back({"CONTRATO", Item->Contrato});
        chave.push_back({"NUMSERIE", Item->NumSerie});
    }
    return GravaEspelho(*this, "ESPELHOPEDIDOI", chave, {{"MD5", MD5}},
                        "Ocorreu um erro ao tentar deletar o registro da tabela EspelhoPedidoI.",
                        "Ocorreu um erro ao tentar inserir o registro da tabela EspelhoPedidoI.");
}

// Differs from SalvaEspelhoReducaoZ in the machine, which goes through Zeros with width 4 before
// it enters the key. The delete and the insert use the same form.
bool TDmFireBird::RegravaEspelhoReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                         const std::string& MD5, plat::TDateTime DataMovimento) {
    return GravaEspelho(*this, "ESPELHOREDUCOESZ",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"MAQUINA", paf::Zeros(Maquina, 4)},
                         {"NUMSERIE", NumSerie}, {"DATAMOVIMENTO", DiaVariant(DataMovimento)}},
                        {{"MD5", MD5}}, "Ocorreu um erro ao tentar deletar o registro da tabela espelhoReducoesZ.",
                        "Ocorreu um erro ao tentar inserir o registro da tabela espelhoReducoesZ.");
}

bool TDmFireBird::RegravaEspelhoDetalheReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                                const std::string& MD5, int Sequencia, plat::TDateTime DataMovimento) {
    return GravaEspelho(*this, "ESPELHODETALHEREDUCOESZ",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"MAQUINA", paf::Zeros(Maquina, 4)},
                         {"NUMSERIE", NumSerie}, {"DATAMOVIMENTO", DiaVariant(DataMovimento)}, {"SEQUENCIA", Sequencia}},
                        {{"MD5", MD5}},
                        "Ocorreu um erro ao tentar deletar o registro da tabela espelhoDetalheReducoesZ.",
                        "Ocorreu um erro ao tentar inserir o registro da tabela espelhoDetalheReducoesZ.");
}

bool TDmFireBird::RegravaEspelhoDemaisDocumentos(const std::string& Maquina, const std::string& NumSerie,
                                                 const std::string& MD5, plat::TDateTime DataMovimento, int COO) {
    return GravaEspelho(*this, "ESPELHODEMAISDOCUMENTOSECF",
                        {{"CODEMPRESA", paf::EmpresaRegistro(params_)}, {"MAQUINA", paf::Zeros(Maquina, 4)},
                         {"NUMSERIE", NumSerie}, {"DATAMOVIMENTO", DiaVariant(DataMovimento)}, {"COO", COO}},
                        {{"MD5", MD5}},
                        "Ocorreu um erro ao tentar deletar o registro da tabela espelhodemaisdocumentosecf.",
                        "Ocorreu um erro ao tentar inserir o registro da tabela espelhodemaisdocumentosecf.");
}

// Same table, key and open-coupon call as SalvaEspelhoItemCupom, with other failure sentences. The
// delete always comes first here, because a re-save expects an earlier row.
bool TDmFireBird::RegravaEspelhoItemCupom(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                                          const std::string& CodProd, const std::string& CodGrade,
                                          const std::string& MD5) {
    EsqueceCupomAbertoSeOutroItem(Pdv, Cupom, Item);
    return GravaEspelho(*this, "ESPELHOVENDPDV",
                        {{"PDV", Pdv}, {"CUPOM", Cupom}, {"ITEM", Item}, {"CODPROD", CodProd}, {"CODGRADE", CodGrade},
                         {"CODEMPRESA", paf::EmpresaRegistro(params_)}},
                        {{"MD5", MD5}}, "Ocorreu um erro ao tentar deletar o registro da tabela espelhovendpdv.",
                        "Ocorreu um erro ao tentar inserir o registro da tabela espelhovendpdv.");
}

namespace {
// Exactly one of the two digest pointers must be set; the null one marks the digest to keep. With
// MD5 given, MD5R7 is read from the stored row and written back beside the new value. When the
// coupon has no row yet, the kept digest is empty and the row is created.
bool RegravaCupom(TDmFireBird& dm, const TParamsEcf& params, const std::string& Pdv, const std::string& Cupom,
                  const std::string* MD5, const std::string* MD5R7) {
    const TValores chave{{"PDV", Pdv}, {"CUPOM", Cupom}, {"CODEMPRESA", paf::EmpresaRegistro(params)}};
    // The other digest of the coupon is written back unchanged.
    std::string outro;
    // The read must come before the delete in GravaEspelho, as afterwards the other digest would
    // be gone. If the read fails, the method stops here and the existing row stays intact, instead
    // of being rewritten with an empty digest.
    try {
        outro = LeEspelho(dm, kEncerra, MD5 ? "MD5R7" : "MD5", chave);
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Ocorreu um erro ao tentar deletar o registro da tabela espelhoencerra.", e);
        return false;
    }
    return GravaEspelho(dm, kEncerra, chave, {{"MD5", MD5 ? *MD5 : outro}, {"MD5R7", MD5R7 ? *MD5R7 : outro}},
                        "Ocorreu um erro ao tentar deletar o registro da tabela espelhoencerra.",
                        "Ocorreu um erro ao tentar inserir o registro da tabela espelhoencerra.");
}
} // namespace

bool TDmFireBird::RegravaMd5Cupom(const std::string& Pdv, const std::string& Cupom, const std::string& MD5) {
    return RegravaCupom(*this, params_, Pdv, Cupom, &MD5, nullptr);
}

bool TDmFireBird::RegravaMd5R7Cupom(const std::string& Pdv, const std::string& Cupom, const std::string& MD5R7) {
    return RegravaCupom(*this, params_, Pdv, Cupom, nullptr, &MD5R7);
}

// ---- Readers of a stored digest --------------------------------------------------------------

std::string TDmFireBird::BuscaMd5EstoqueUltimaReducaoZ(const std::string& CodProd, const std::string& CodGrade) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlMd5EstoqueProduto());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->ParamByName("PCODGRADE").AsString(CodGrade);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "MD5");
}

// Looks up by company alone, without the serial number that is also in the mirror's key, and takes
// the first row the statement gives.
std::string TDmFireBird::BuscaMd5EstoqueUltimaReducaoZC() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlMd5EstoqueControle());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "MD5");
}

std::string TDmFireBird::BuscaMd5EstoqueUltimaReducao(const std::string& CodProd, const std::string& CodGrade) {
    return BuscaMd5EstoqueUltimaReducaoZ(CodProd, CodGrade);
}

// The header digest handed back through a reference. MD5 is overwritten even when there is no row,
// in which case it becomes empty.
void TDmFireBird::BuscaMd5EstoqueUltimaReducaoCab(std::string& MD5) { MD5 = BuscaMd5EstoqueUltimaReducaoZC(); }

std::string TDmFireBird::BuscaMd5ItemPedido(const std::string& CodPedido, const std::string& TipoPedido,
                                            const std::string& /*Reservado*/, const std::string& CodProd,
                                            const std::string& CodGrade, const std::string& Contrato,
                                            const std::string& NumSerie, int Sequencia) {
    std::string pedido = CodPedido;
    // With this setting the order number loses its first two characters and keeps at most eight of
    // the rest: "0012345678" is searched as "12345678". The size test matters because substr
    // throws when its start lies beyond the end, so "7" gives an empty number instead of an
    // exception.
    if (params_.ImportaOSQuelmoSeguro) pedido = pedido.size() > 2 ? pedido.substr(2, 8) : std::string();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlMd5ItemPedido(params_.UsaSistemaWeb));
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
    q->ParamByName("PCODPEDIDO").AsString(pedido);
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->ParamByName("PCODGRADE").AsString(CodGrade);
    q->ParamByName("PSEQUENCIA").AsInteger(Sequencia);
    // The flag that chose the form of the statement also decides on these two bindings. The flag
    // passed to SqlMd5ItemPedido and this test must stay the same, so that parameters and
    // statement agree.
    if (params_.UsaSistemaWeb) {
        q->ParamByName("PCONTRATO").AsString(Contrato);
        q->ParamByName("PNUMSERIE").AsString(NumSerie);
    }
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "MD5");
}

// ---- Count check and the Anexo X staging ------------------------------------------------------

int TDmFireBird::ContaDivergenciasRegistroPaf(const std::string& Registro, const std::string& Maquina) {
    const std::string sql = catalogo::SqlDivergenciaRegistroPaf(Registro);
    // An unknown register name must not end as a total of 0, which a caller would read as no
    // divergence at all. Hence the exception instead of a number.
    if (sql.empty()) throw plat::Exception("Registro do PAF-ECF desconhecido: " + Registro);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(sql);
    // The statements of the registers do not share one parameter list, so each parameter is bound
    // only when the chosen statement has it. The machine goes in as given when the third character
    // of the register name is '1', and in its four-position form for the rest.
    if (q->FindParam("PCODEMPRESA")) q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    if (q->FindParam("PMAQUINA"))
        q->ParamByName("PMAQUINA").AsString(Registro.size() >= 3 && Registro[2] == '1' ? Maquina : paf::Zeros(Maquina, 4));
    q->Open();
    int total = 0;
    // The statement may give several partial counts, one per row, and the total is their sum: rows
    // of 2, 0 and 3 give 5. No row at all gives 0.
    for (; !q->Eof(); q->Next()) total += consultas::Inteiro(*q, "QUANTIDADE");
    return total;
}

void TDmFireBird::LimpaDadosArquivoAnexoX() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlLimpaAnexoX());
    q->ExecSQL();
}

// Replaces the whole staging content: the old lines go first, then the new ones are inserted in
// the order of the vector through one statement bound again per line. An empty vector just clears
// the table. No transaction is opened here, so a failure halfway leaves it to the caller what
// becomes of the lines already sent.
void TDmFireBird::GravaDadosArquivoAnexoX(const std::vector<std::string>& Strings) {
    LimpaDadosArquivoAnexoX();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlInsereAnexoX());
    for (const std::string& linha : Strings) {
        q->ParamByName("pRegistro").AsString(linha);
        q->ExecSQL();
    }
}

// ---- Registers A2 and R07, the mirror count and the J readers ---------------------------------

void TDmFireBird::GravaRegistroA2(const std::string& CodEmpresa, const std::string& Data,
                                  const std::string& CodTipoDocto, int TipoPagamento, bool Subtrai, double Valor) {
    try {
        TEcf_registroa2Dao dao(*CnMirvano);
        const plat::TDateTime data = plat::StrToDate(Data);
        std::unique_ptr<TEcf_registroa2> registro =
            dao.buscarPorChave(CodEmpresa, CodTipoDocto, static_cast<TTipoFormaPagamento>(TipoPagamento), data);
        if (registro) {
            // A subtraction that would leave zero or less removes the row instead of storing it.
            // With 80 stored, taking 30 leaves 50; with 50 stored, taking 50 or 60 deletes the
            // row.
            if (Subtrai && !(registro->Valor > Valor)) {
                dao.excluir(*registro);
            } else {
                registro->Valor = Subtrai ? registro->Valor - Valor : registro->Valor + Valor;
                dao.alterar(*registro);
            }
        } else if (!Subtrai) {
            TEcf_registroa2 novo;
            novo.Codempresa = CodEmpresa;
            novo.Data = data;
            novo.Codtipodocto = CodTipoDocto;
            novo.Tipopagamento = TipoPagamento;
            // The description is the totalizer's name as the till control knows it. Without a till
            // control the row is still written, with an empty description.
            TControlePDV* controle = ControlePDV();
            novo.Descricao = controle ? controle->getNomeTotalizador(TipoPagamento) : std::string();
            novo.Valor = Valor;
            dao.inserir(novo);
        }
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao gravar o registro A2.\r") + e.what(), tmErro, btOk);
    }
}

// The digest is computed again from the row as it stands now, not read from a stored column, so it
// changes as soon as the row's data changes. An unknown Id gives an empty text.
std::string TDmFireBird::BuscaMD5RegistroA2(int Id) {
    TEcf_registroa2Dao dao(*CnMirvano);
    std::unique_ptr<TEcf_registroa2> registro = dao.buscarPorId(Id);
    return registro ? dao.gerarMD5(*registro) : std::string();
}

int TDmFireBird::ContaDivergenciasEspelhos() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDivergenciasEspelhos());
    q->Open();
    return q->Eof() ? 0 : consultas::Inteiro(*q, "QUANTIDADE");
}

namespace {
const char* const kFalhaPagamento = "Houve um erro ao gravar o registro de pagamento!\r";

// Writes one payment of a coupon and its mirror. Everything is read from the device and both
// statements are fully bound, digest included, before the first one runs: if the device or the
// digest fails, neither row is sent. A failure is shown and swallowed, so the caller goes on to
// the next payment.
void GravaPagamentoR07(TDmFireBird& dm, const TParamsEcf& params, int modo, int tipo, double valor,
                       std::optional<int> gnfDocumento) {
    try {
        TJixImp& ecf = paf::Dispositivo();
        const std::string caixa = ecf.getNumeroCaixa();
        // The till number without its first character, at most three long: "0001" is looked up as
        // "001". A number of one character or none gives an empty search text, which avoids a
        // substr beyond the end.
        std::unique_ptr<TECFUtilizado> utilizado = dm.BuscaEcfUtilizado(caixa.size() > 1 ? caixa.substr(1, 3) : "");
        TControlePDV* controle = ControlePDV();
        const std::string operador = controle && controle->operador ? controle->operador->CodOper : std::string();
        // In mode 2 the COO comes from the device's counter, formatted to six digits. In the other
        // modes it is the number of the current coupon, which the device already gives as text.
        const std::string coo =
            modo == 2 ? paf::Funcoes().IntToStrZero(ecf.getContadorCOO(), 6) : ecf.getNumeroCupom();
        const std::string serie = ecf.getNumeroSerie();
        // The additional memory letter recorded for the till wins over the one the device reports.
        // The same value goes into the row and into the digest.
        const std::string mfAdicional = utilizado ? utilizado->MFAdicional : ecf.getMFAdicional();
        // The two counters exclude each other: with a document GNF given, the CCF is written as 0
        // and the GNF carries the number; without one, the CCF is read from the device and the GNF
        // is 0.
        const int ccf = gnfDocumento ? 0 : ecf.getContadorCupomFiscal();
        const int gnf = gnfDocumento ? *gnfDocumento : 0;
        const std::string meio = controle ? controle->getNomeTotalizador(tipo) : std::string();
        // Mode 1 marks a cancellation. A payment of 25.00 is then written with value 25.00, "S"
        // and a cancelled value of 25.00; in the other modes the same payment has "N" and 0.
        const std::string cancelado = modo == 1 ? "S" : "N";
        const double valorCancelado = modo == 1 ? valor : 0.0;
        const std::string empresa = consultas::CodEmpresaPdv(params);

        std::unique_ptr<plat::db::Query> registro;
        dm.CriaQuery(registro);
        registro->SetSQL(catalogo::SqlGravaR07());
        registro->ParamByName("PCODEMPRESA").AsString(empresa);
        registro->ParamByName("PMAQUINA").AsString(caixa);
        registro->ParamByName("PCODIGOOPERADOR").AsString(operador);
        registro->ParamByName("PCOO").AsString(coo);
        registro->ParamByName("PTIPOPAGAMENTO").AsInteger(tipo);
        registro->ParamByName("PDATA").AsDate(consultas::DataMovimento());
        registro->ParamByName("PNUMEROSERIE").AsString(serie);
        registro->ParamByName("PMFADICIONAL").AsString(mfAdicional);
        registro->ParamByName("PMODELOECF").AsString(params.Modelo);
        registro->ParamByName("PCCF").AsInteger(ccf);
        registro->ParamByName("PGNF").AsInteger(gnf);
        registro->ParamByName("PMEIOPAGTO").AsString(meio);
        registro->ParamByName("PVALOR").AsFloat(valor);
        registro->ParamByName("PCANCELADO").AsString(cancelado);
        registro->ParamByName("PVALORCANCELADO").AsFloat(valorCancelado);

        std::unique_ptr<plat::db::Query> espelho;
        dm.CriaQuery(espelho);
        espelho->SetSQL(catalogo::SqlGravaEspelhoR07());
        espelho->ParamByName("PCODEMPRESA").AsString(empresa);
        espelho->ParamByName("PMAQUINA").AsString(caixa);
        espelho->ParamByName("PCOO").AsString(coo);
        espelho->ParamByName("PTIPOPAGAMENTO").AsInteger(tipo);
        // The digest takes the operator as at most two characters from the fourth position on, so
        // "00012" enters as "12", whereas the row stores the full code. A code of three characters
        // or fewer enters as empty. The remaining arguments are the very variables bound to the
        // row, which keeps digest and row in step.
        espelho->ParamByName("PMD5").AsString(paf::Funcoes().GeraEspelhoMeioPagamento(
            serie, mfAdicional, params.Modelo, operador.size() > 3 ? operador.substr(3, 2) : std::string(), coo, ccf,
            gnf, meio, valor, cancelado, valorCancelado));
        registro->ExecSQL();
        espelho->ExecSQL();
    } catch (const std::exception& e) {
        ExibeMensagem(kFalhaPagamento + std::string(e.what()), tmAlerta, btOk);
    }
}
} // namespace

// Collects the payments by type and hands them one by one to GravaPagamentoR07. In mode 2 the
// amounts come from the closing object held by the device; in the other modes they come from the
// stored closing row of the current coupon.
bool TDmFireBird::GravaPagamentosCupom(int Modo, std::optional<int> GnfDocumento) {
    std::vector<std::pair<int, double>> pagamentos;
    if (Modo != 2) {
        try {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL(catalogo::SqlPagamentosEncerra());
            q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
            q->ParamByName("PPDV").AsString(paf::Zeros(params_.Pdv, 4));
            q->ParamByName("PCUPOM").AsString(paf::Dispositivo().getNumeroCupom());
            q->Open();
            // Shorthand for a numeric column of the open row. It captures the query by reference,
            // so it must be used while the query lives; the amounts are copied into the list
            // before the block ends.
            auto v = [&](const char* campo) { return consultas::Numero(*q, campo); };
            pagamentos = {{tfpCheque, v("VLRCHEQUE")},  {tfpReceber, v("VLRRECEBER")},  {tfpConvenio, v("VLRCONVENIO")},
                          {tfpTicket, v("VLRTICKET")},  {tfpCredito, v("VLRCREDITO")},  {tfpFinanceira, v("VLRFINLIQ")},
                          {tfpDinheiro, v("VLRDINHEIRO")}, {tfpCartao, v("VLRCARTAO")}};
        } catch (const std::exception& e) {
            ExibeMensagem(kFalhaPagamento + std::string(e.what()), tmAlerta, btOk);
            return false;
        }
    } else {
        TEncerramento* fechamento = paf::Dispositivo().Encerramento;
        // Without a closing object there are no amounts to read in mode 2, and nothing is written
        // or shown.
        if (!fechamento) return false;
        const TEncerramento& f = *fechamento;
        pagamentos = {{tfpDinheiro, f.VlrDinheiro - std::fabs(f.VlrDescAcresc)},
                      {tfpCheque, f.VlrCheque},
                      {tfpConvenio, f.VlrConvenio},
                      {tfpCartao, f.VlrCartao}};
    }
    // Types with no amount get no row. Closing values of 30 in cash, 0 by cheque and 20 by card
    // give two R07 rows and two mirrors.
    for (const auto& [tipo, valor] : pagamentos)
        if (valor > 0) GravaPagamentoR07(*this, params_, Modo, tipo, valor, GnfDocumento);
    return false;
}

// The empty text has two causes here: the payment has no mirror, or the query failed, in which
// case the message has already been shown. A caller cannot tell them apart from the result.
std::string TDmFireBird::BuscaMD5PagamentoCupom(const std::string& Maquina, const std::string& Coo,
                                                int TipoPagamento) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlMd5R07());
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PMAQUINA").AsString(Maquina);
        q->ParamByName("PCOO").AsString(Coo);
        q->ParamByName("PTIPOPAGAMENTO").AsInteger(TipoPagamento);
        q->Open();
        return q->Eof() ? std::string() : consultas::Texto(*q, "MD5");
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Houve um erro ao consultar o registro de pagamento!\r") + e.what(), tmAlerta, btOk);
        return std::string();
    }
}

std::string TDmFireBird::BuscaMd5RegistroR07(const std::string& Maquina, const std::string& Coo, int TipoPagamento) {
    return BuscaMD5PagamentoCupom(Maquina, Coo, TipoPagamento);
}

// The notes of the period for the J1 register, as objects owned by the returned list. When the
// period has none, the result is null and not an empty list, so callers must test the pointer
// before walking it.
std::unique_ptr<TJ1> TDmFireBird::BuscaRegistrosJ1(plat::TDateTime DataInicial, plat::TDateTime DataFinal) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistrosJ1());
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PDATAINI").AsDate(DataInicial);
    q->ParamByName("PDATAFIM").AsDate(DataFinal);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TJ1>();
    for (; !q->Eof(); q->Next()) {
        auto n = std::make_unique<TNotaFiscalEmitida>();
        n->Id = consultas::Inteiro(*q, "ID");
        n->CNPJ = consultas::Texto(*q, "CNPJ");
        n->DataEmissao = q->FieldByName("DATAEMISSAO").AsDateTime();
        n->Subtotal = consultas::Numero(*q, "SUBTOTAL");
        n->DescSubtotal = consultas::Numero(*q, "DESCSUBTOTAL");
        n->IndTipoDesc = consultas::Texto(*q, "INDTIPODESC");
        n->AcrescSubtotal = consultas::Numero(*q, "ACRESCSUBTOTAL");
        n->IndTipoAcresc = consultas::Texto(*q, "INDTIPOACRESC");
        n->ValorTotLiq = consultas::Numero(*q, "VALORTOTLIQ");
        n->IndCancelamento = consultas::Texto(*q, "INDCANCELAMENTO");
        n->ValorCancAcresc = consultas::Numero(*q, "VALORCANCACRESC");
        n->OrdemDescAcresc = consultas::Texto(*q, "ORDEMDESCACRESC");
        n->NomeCliente = consultas::Texto(*q, "NOMECLIENTE");
        n->CgcCliente = consultas::Texto(*q, "CGCCLIENTE");
        n->NumNotaFiscal = consultas::Texto(*q, "NUMNOTAFISCAL");
        n->SerieNotaFiscal = consultas::Texto(*q, "SERIENOTAFISCAL");
        n->ChaveAcesso = consultas::Texto(*q, "CHAVEACESSO");
        n->TipoDoc = consultas::Texto(*q, "TIPODOC");
        lista->Add(std::move(n));
    }
    return lista;
}

// Item lines for the J2 register, built like J1 from a statement of its own with the same company
// and period. Number, series, access key and document type are repeated on each line and tie it to
// its note. Null stands for no lines.
std::unique_ptr<TJ2> TDmFireBird::BuscaRegistrosJ2(plat::TDateTime DataInicial, plat::TDateTime DataFinal) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistrosJ2());
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PDATAINI").AsDate(DataInicial);
    q->ParamByName("PDATAFIM").AsDate(DataFinal);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TJ2>();
    for (; !q->Eof(); q->Next()) {
        auto d = std::make_unique<TDetalheNotaFiscalEmitida>();
        d->Id = consultas::Inteiro(*q, "ID");
        d->CNPJ = consultas::Texto(*q, "CNPJ");
        d->DataEmissao = q->FieldByName("DATAEMISSAO").AsDateTime();
        d->Item = consultas::Texto(*q, "ITEM");
        d->CodProd = consultas::Texto(*q, "CODPROD");
        d->Descricao = consultas::Texto(*q, "DESCRICAO");
        d->Quantidade = consultas::Numero(*q, "QUANTIDADE");
        d->Unidade = consultas::Texto(*q, "UNIDADE");
        d->ValorUnit = consultas::Numero(*q, "VALORUNIT");
        d->DescItem = consultas::Numero(*q, "DESCITEM");
        d->AcrescItem = consultas::Numero(*q, "ACRESCITEM");
        d->ValorTotLiq = consultas::Numero(*q, "VALORTOTLIQ");
        d->TotalizadorParc = consultas::Texto(*q, "TOTALIZADORPARC");
        d->CasasDecQuant = consultas::Inteiro(*q, "CASASDECQUANT");
        d->CasasDecValor = consultas::Inteiro(*q, "CASASDECVALOR");
        d->NumNotaFiscal = consultas::Texto(*q, "NUMNOTAFISCAL");
        d->SerieNotaFiscal = consultas::Texto(*q, "SERIENOTAFISCAL");
        d->ChaveAcesso = consultas::Texto(*q, "CHAVEACESSO");
        d->TipoDoc = consultas::Texto(*q, "TIPODOC");
        lista->Add(std::move(d));
    }
    return lista;
}

// The order of the tests decides the result: product type, then tax substitution, then the rate,
// then exemption. A product with type "S" gives "S" even if SubsTrib is also "S". Only the rate
// text "0000" counts as no rate, so "1800" gives "T", and the rate must arrive as four digits.
std::string TDmFireBird::RetornaIndicadorTributacao(const std::string& TipoProduto, const std::string& SubsTrib,
                                                    const std::string& IsentoOutras, const std::string& Aliquota,
                                                    double BaseIcms) {
    if (TipoProduto == "9") return "9";
    if (TipoProduto == "S") return "S";
    if (SubsTrib == "S") return "F";
    if (Aliquota != "0000") return "T";
    // Reached only with rate "0000". A blank IsentoOutras leaves the choice to the ICMS base: a
    // base of 100 gives "I" and a base of 0 gives "N". When it is filled, "0" gives "I" and other
    // texts give "N", whatever the base.
    if (IsentoOutras.empty()) return BaseIcms > 0 ? "I" : "N";
    return IsentoOutras == "0" ? "I" : "N";
}

// ---- Stock at the last reduction Z -------------------------------------------------------------

namespace {

// The branch's CNPJ: the company record's, else its FILIAIS row's.
std::string CnpjFilial(TDmFireBird& dm, const std::string& empresa) {
    // A company record that exists but has a blank CNPJ is treated like no record, and the search
    // goes on to the table. If that has no row either, the result is empty.
    if (TEmpresa* e = EmpresaPdv(); e && !e->CGC.empty()) return e->CGC;
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistroE9());
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CGC");
}

// A product and grade of the snapshot, with its stock when the list statement could compute it
// (kits and subdivision bases are asked of the stock routine one by one).
struct TProdutoEstoque {
    std::unique_ptr<classProduto::TProduto> Produto;
    double Estoque = 0;
    // True for rows the statement marks with "S". Estoque is then ignored and
    // GravaEstoqueUltimaReducaoZ asks ConsultaEstoque instead.
    bool Especial = false;
};

// Opens the query itself, so the caller sets the SQL and the parameters but does not open it. The
// rows are copied to memory, which lets the caller drop the query before it starts deleting and
// inserting stock rows.
std::vector<TProdutoEstoque> LeProdutosEstoque(plat::db::Query& q) {
    std::vector<TProdutoEstoque> lista;
    for (q.Open(); !q.Eof(); q.Next()) {
        TProdutoEstoque item;
        item.Produto = std::make_unique<classProduto::TProduto>();
        classProduto::TProduto& p = *item.Produto;
        p.CodProd = consultas::Texto(q, "CODPROD");
        p.Descricao = consultas::Texto(q, "DESCRICAO");
        p.Referencia = consultas::Texto(q, "REFERENCIA");
        p.UnidadeSaida = consultas::Texto(q, "UNIDADESAIDA");
        p.CodCest = consultas::Texto(q, "CODCEST");
        p.Cest = p.CodCest;
        p.CodigoNcm = consultas::Texto(q, "CODIGONCM");
        p.CodGrade = consultas::Texto(q, "CODGRADE");
        item.Estoque = consultas::Numero(q, "ESTOQUE");
        item.Especial = consultas::Texto(q, "ESPECIAL") == "S";
        lista.push_back(std::move(item));
    }
    return lista;
}

// A savepoint inside the caller's transaction: the snapshot's rows go back alone when it fails.
class TPontoSalvamento {
public:
    // Active only when the caller already had a transaction open; otherwise the object does
    // nothing from start to end. The savepoint name is fixed, so nested instances in one
    // transaction would share it.
    TPontoSalvamento(TDmFireBird& dm, bool ativo) : dm_(dm), ativo_(ativo) {
        if (ativo_) Executa("SAVEPOINT ESTOQUEULTIMAREDZ");
    }
    // Leaving the scope without Libera, by an early return or an exception, undoes the work done
    // since the savepoint. Errors are swallowed because an exception leaving a destructor ends the
    // program, above all while another one is already on its way.
    ~TPontoSalvamento() {
        if (!ativo_) return;
        try {
            Executa("ROLLBACK TO SAVEPOINT ESTOQUEULTIMAREDZ");
        } catch (...) {
        }
    }
    // The flag falls after the release has worked. If the release throws, the object is still
    // active and its destructor rolls back to the savepoint.
    void Libera() {
        if (ativo_) Executa("RELEASE SAVEPOINT ESTOQUEULTIMAREDZ");
        ativo_ = false;
    }

private:
    void Executa(const std::string& sql) {
        std::unique_ptr<plat::db::Query> q;
        dm_.CriaQuery(q);
        q->SetSQL(sql);
        q->ExecSQL();
    }
    // Kept as a reference, so the module must outlive the object. Both users create it as a local
    // of a method of that same module.
    TDmFireBird& dm_;
    bool ativo_;
};

} // namespace

// Takes the stock snapshot that goes with the last document of the device: a full list the first
// time, later just the products that moved. True means that a snapshot for that date stands,
// whether written now or before; false means that a step failed and the work of this run is
// undone.
bool TDmFireBird::GravaEstoqueUltimaReducaoZ() {
    TControlePDV* controle = ControlePDV();
    // Once a run has written the snapshot, the till control remembers it and later calls return
    // before touching the device or the database. Without a till control the check is skipped and
    // the stored date below decides.
    if (controle && controle->estoqueUltimaReducaoGravado) return true;

    TJixImp& ecf = paf::Dispositivo();
    const plat::TDateTime dataDocumento = ecf.getDataUltimoDocumento();
    const std::string horaDocumento = ecf.getHoraUltimoDocumento();
    const std::string numeroCaixa = ecf.getNumeroCaixa();
    const std::string maquina = numeroCaixa.size() > 1 ? numeroCaixa.substr(1, 3) : std::string();
    std::unique_ptr<TECFUtilizado> ecfUtilizado = BuscaEcfUtilizado(maquina);
    const std::string serie = ecfUtilizado ? ecfUtilizado->NumSerie : std::string();
    // The header's digest covers the till's identification and the date and hour of the last
    // document. With no till record the identification fields enter as empty texts. It is computed
    // now but stored last, after the stock rows.
    const std::string md5Ecf = paf::Funcoes().GeraEspelhoECF(
        serie, ecfUtilizado ? plat::Trim(ecfUtilizado->MFAdicional) : std::string(),
        ecfUtilizado ? ecfUtilizado->TipoECF : std::string(), ecfUtilizado ? ecfUtilizado->Marca : std::string(),
        ecfUtilizado ? ecfUtilizado->Modelo : std::string(), dataDocumento, horaDocumento);

    const std::string empresa = paf::EmpresaRegistro(params_);
    // A snapshot of that date or a later one stands: nothing is written.
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlDataControleEstoque());
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->Open();
        // Compares whole days, so the hour plays no part: a stored 45000.9 against a document at
        // 45000.2 counts as the same day. With no row or a null date there is no snapshot to
        // respect, and the work goes on.
        if (!q->Eof() && !consultas::Nulo(*q, "DATA") &&
            std::floor(q->FieldByName("DATA").AsDateTime().value) >= std::floor(dataDocumento.value))
            return true;
    }

    // Stock rows first, the control row and its mirror last, all or nothing: a snapshot cut in
    // the middle is never taken for a complete one, and the next run takes it again.
    const bool transacaoDoChamador = CnMirvano->InTransaction();
    TTransacaoPropria transacao(*this);
    // Declared after the transaction object, hence destroyed before it: on an early return the
    // rollback to the savepoint runs first, while the transaction is still there. Swapping the two
    // declarations would break that order.
    TPontoSalvamento ponto(*this, transacaoDoChamador);

    bool primeiro = false;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlExisteEstoqueEmpresa());
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->Open();
        // No stock row for the company means a first snapshot. This one flag decides on the
        // product list, on how the old mirrors are removed and on which statements write the rows,
        // so it must not change on the way.
        primeiro = q->Eof();
    }
    std::vector<TProdutoEstoque> produtos;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        if (primeiro) {
            q->SetSQL(catalogo::SqlProdutosEstoqueTodos());
        } else {
            // The movement search starts from the date of the device's last reduction. When the
            // device gives none, today's date stays.
            plat::TDateTime dataMovimento = plat::Date();
            const std::string ultimaReducao = plat::Trim(ecf.getDataUltimaReducao());
            // One known detail, the reduction date or the till number, is enough to restrict the
            // movement to the company. The flag shapes the statement, and PEMPRESAMOV is bound
            // under the same flag a few lines below.
            const bool filtraEmpresa = !ultimaReducao.empty() || !plat::Trim(numeroCaixa).empty();
            if (!ultimaReducao.empty()) plat::TryStrToDate(ultimaReducao, dataMovimento);
            q->SetSQL(catalogo::SqlProdutosEstoqueMovimentados(filtraEmpresa));
            q->ParamByName("PDATAMOV").AsDate(dataMovimento);
            q->ParamByName("PHOJE").AsDate(plat::Date());
            if (filtraEmpresa) q->ParamByName("PEMPRESAMOV").AsString(consultas::CodEmpresaPdv(params_));
        }
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        produtos = LeProdutosEstoque(*q);
    }

    const std::string cnpj = CnpjFilial(*this, empresa);
    // A first snapshot has no stock row to replace: the branch's stray mirrors go at once and
    // each product is only inserted, through two statements kept for the whole list.
    std::unique_ptr<plat::db::Query> insereEstoque, insereEspelho;
    if (primeiro) {
        try {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL(catalogo::SqlExcluiEspelhosEstoqueEmpresa());
            q->ParamByName("PCODEMPRESA").AsString(empresa);
            q->ExecSQL();
        } catch (const std::exception& e) {
            paf::AlertaMotivo("Erro ao tentar deletar o registro na tabela espelhoestoqueultimaredz.", e);
            return false;
        }
        CriaQuery(insereEstoque);
        insereEstoque->SetSQL(catalogo::SqlInsereEstoqueProduto());
        CriaQuery(insereEspelho);
        // The mirror's table and key columns come from the catalogue, and MD5 is added as the last
        // column. The loop below binds CODPROD, CODEMPRESA, CODGRADE and MD5 by name, so a new key
        // column in the catalogue needs a binding there too.
        const catalogo::TEspelho& espelho = catalogo::Espelho("ESTOQUEULTIMAREDZ");
        std::vector<std::string> colunas = espelho.Chave;
        colunas.push_back("MD5");
        insereEspelho->SetSQL(catalogo::SqlInsereEspelho(espelho.Tabela, colunas));
    }
    for (TProdutoEstoque& item : produtos) {
        classProduto::TProduto& p = *item.Produto;
        // The stock of the list is used as it is, except for the special products, which cost one
        // call of the stock routine each.
        const double bruto = item.Especial ? ConsultaEstoque(&p, true) : item.Estoque;
        // The reduced value goes both into the digest and into the row. Using the raw figure in
        // one of them would make the digest disagree with the stored stock.
        const double estoque = paf::Funcoes().Trunca(3, bruto);
        const std::string md5 = paf::Funcoes().GeraEspelhoEstoque(cnpj, p.CodProd, p.Referencia, p.CodCest,
                                                                  p.CodigoNcm, p.Descricao, estoque, p.UnidadeSaida);
        // On later snapshots the product may already have a row, so the method with delete and
        // insert does the work. The first product that fails ends the run, and the destructors
        // take back the products written before it.
        if (!primeiro) {
            if (!GravaEstoqueProdutoUltimaReducaoZ(cnpj, empresa, estoque, p.Referencia, p.UnidadeSaida, p.Descricao,
                                                   p.GetCodGrade(), md5, p.CodProd))
                return false;
            continue;
        }
        try {
            plat::db::Query& q = *insereEstoque;
            q.ParamByName("PCODPROD").AsString(p.CodProd);
            q.ParamByName("PCODEMPRESA").AsString(empresa);
            q.ParamByName("PESTOQUE").AsFloat(estoque);
            q.ParamByName("PCODGRADE").AsString(p.GetCodGrade());
            q.ParamByName("PCNPJ").AsString(cnpj);
            q.ParamByName("PDESCRICAO").AsString(p.Descricao);
            q.ParamByName("PUNIDADE").AsString(p.UnidadeSaida);
            // Just the first 13 characters of the reference are stored. A shorter or empty one
            // passes whole, since substr from position 0 accepts it. The digest was built with the
            // full reference.
            q.ParamByName("PCODPRODCOMPLETO").AsString(p.Referencia.substr(0, 13));
            q.ExecSQL();
        } catch (const std::exception& e) {
            paf::AlertaMotivo("Não foi possível salvar o estoque atual do produto " + p.CodProd + ".", e);
            return false;
        }
        // The prepared mirror insert stays on the same SQL for the whole list and gets new values
        // per product. All four parameters are set on each turn, so nothing is left over from the
        // product before.
        try {
            plat::db::Query& q = *insereEspelho;
            q.ParamByName("CODPROD").AsString(p.CodProd);
            q.ParamByName("CODEMPRESA").AsString(empresa);
            q.ParamByName("CODGRADE").AsString(p.GetCodGrade());
            q.ParamByName("MD5").AsString(md5);
            q.ExecSQL();
        } catch (const std::exception& e) {
            paf::AlertaMotivo("Erro ao tentar salvar o registro na tabela espelhoestoqueultimaredz.", e);
            return false;
        }
    }
    // This repeats the date check made at the start. As this run wrote no control row in between,
    // a false here normally means that its delete or insert failed.
    if (!GravaControleEstoqueUltimaReducaoZ(serie, numeroCaixa, dataDocumento, horaDocumento)) return false;
    // GravaEspelho is called directly because its result is needed:
    // SalvaEspelhoEstoqueUltimaReducaoZC writes the same table but returns nothing, and a failed
    // mirror would then be confirmed with the rest.
    if (!GravaEspelho(*this, "ESPELHOESTOQUEULTIMAREDZ_C",
                      {{"NUMSERIE", serie}, {"CODEMPRESA", consultas::CodEmpresaPdv(params_)}}, {{"MD5", md5Ecf}},
                      "Erro ao tentar deletar o registro na tabela espelhoestoqueultimaredz_c.",
                      "Erro ao tentar salvar o registro na tabela espelhoestoqueultimaredz_c."))
        return false;
    // The savepoint is released while the transaction is still open, then the transaction object
    // confirms. In the reverse order the release could find no transaction to work in.
    ponto.Libera();
    transacao.Confirma();
    // Set after the confirmation, so a run that fails leaves the flag down and the next call tries
    // again.
    if (controle) controle->estoqueUltimaReducaoGravado = true;
    return true;
}

// Replaces the company's control row, which holds the date, hour, serial and machine of the
// snapshot. The date is the mark by which a snapshot counts as taken, so the stock rows must be
// written before it. False covers both a failure and a control row of the same day or later, which
// is left as it is.
bool TDmFireBird::GravaControleEstoqueUltimaReducaoZ(const std::string& NumSerie, const std::string& NumeroEcf,
                                                     plat::TDateTime Data, const std::string& Hora) {
    const std::string empresa = paf::EmpresaRegistro(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDataControleEstoque());
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->Open();
    if (!q->Eof() && !consultas::Nulo(*q, "DATA") &&
        std::floor(q->FieldByName("DATA").AsDateTime().value) >= std::floor(Data.value))
        return false;
    // The same query object serves the two statements that follow, so the open result is closed
    // before the SQL changes.
    q->Close();
    try {
        q->SetSQL(catalogo::SqlExcluiControleEstoque());
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ExecSQL();
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Ocorreu um erro ao tentar deletar o registro da tabela estoqueultimaredz_c.", e);
        return false;
    }
    try {
        q->SetSQL(catalogo::SqlInsereControleEstoque());
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PNUMSERIE").AsString(NumSerie);
        // The date goes as text with points, day first, a form Firebird reads without regard to
        // the machine's date settings. The fifth of March begins with 05.03.
        q->ParamByName("PDATA").AsString(plat::FormatDateTime("dd.mm.yyyy", Data));
        q->ParamByName("PHORA").AsString(Hora);
        q->ParamByName("PMAQUINA").AsString(NumeroEcf);
        q->ExecSQL();
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Ocorreu um erro ao tentar inserir o registro da tabela estoqueultimaredz_c.", e);
        return false;
    }
    return true;
}

// True means that the statement ran, not that a row existed: a product with no stock row also
// gives true. The mirror row is not touched here; SalvaEspelhoEstoque replaces it.
bool TDmFireBird::ExcluiEstoqueUltimaReducaoZ(const std::string& CodEmpresa, const std::string& CodProd,
                                             const std::string& CodGrade) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlExcluiEstoqueProduto());
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->ParamByName("PCODGRADE").AsString(CodGrade);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Ocorreu um erro ao tentar deletar o registro da tabela estoqueultimaredz.", e);
        return false;
    }
}

bool TDmFireBird::GravaEstoqueProdutoUltimaReducaoZ(const std::string& Cnpj, const std::string& CodEmpresa,
                                                    double Estoque, const std::string& Referencia,
                                                    const std::string& Unidade, const std::string& Descricao,
                                                    const std::string& CodGrade, const std::string& MD5,
                                                    const std::string& CodProd) {
    // Unlike GravaEspelho, a failed delete ends the work here, and neither the new row nor its
    // mirror is tried.
    if (!ExcluiEstoqueUltimaReducaoZ(CodEmpresa, CodProd, CodGrade)) return false;
    bool ok = true;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlInsereEstoqueProduto());
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PESTOQUE").AsFloat(Estoque);
        q->ParamByName("PCODGRADE").AsString(CodGrade);
        q->ParamByName("PCNPJ").AsString(Cnpj);
        q->ParamByName("PDESCRICAO").AsString(Descricao);
        q->ParamByName("PUNIDADE").AsString(Unidade);
        q->ParamByName("PCODPRODCOMPLETO").AsString(Referencia.substr(0, 13));
        q->ExecSQL();
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Não foi possível salvar o estoque atual do produto " + CodProd + ".", e);
        ok = false;
    }
    // The mirror is written even if the stock insert failed, so both failures can be shown, but
    // the result is already false. GravaEstoqueUltimaReducaoZ stops on that false and takes both
    // back.
    if (!SalvaEspelhoEstoque(CodProd, CodGrade, MD5)) ok = false;
    return ok;
}

// No row gives 0, which looks the same as a product whose stored stock is 0.
double TDmFireBird::BuscaEstoqueUltimaReducaoZ(const std::string& CodProd, const std::string& CodGrade) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlEstoqueProduto());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->ParamByName("PCODGRADE").AsString(CodGrade);
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "ESTOQUE");
}

// Assembles the stock file from the registers E1, E2, E3 and E9 and hands them over to the
// returned object. The object itself is never null, but each register in it can be, when its query
// finds no row.
std::unique_ptr<TArqEstoque> TDmFireBird::BuscaArquivoEstoque(bool VerificaReducoes, TColProdutos* Produtos,
                                                              plat::TDateTime /*Data*/) {
    std::string empresa, serie;
    {
        // Company and serial come from the first control row, not from the module's parameters.
        // With no control row both stay empty, and the searches below run with empty keys.
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlPrimeiroControleEstoque());
        q->Open();
        if (!q->Eof()) {
            empresa = consultas::Texto(*q, "CODEMPRESA");
            serie = consultas::Texto(*q, "NUMSERIE");
        }
    }
    auto arquivo = std::make_unique<TArqEstoque>();
    arquivo->SetE1(BuscaRegistroE1(serie, empresa));
    TJixImp& ecf = paf::Dispositivo();
    TControlePDV* controle = ControlePDV();
    plat::TDateTime data;
    const std::string texto = controle && controle->usaDataUltimaReducao ? ecf.getDataUltimaReducao()
                                                                          : ecf.getDataMovimento();
    plat::TryStrToDate(plat::Trim(texto), data);
    std::unique_ptr<TColE2> e2;
    // The product list is skipped only when the caller asks for the reduction check and that check
    // says no. With VerificaReducoes false the date is not consulted at all.
    if (!VerificaReducoes || ReducaoZDataSomenteDesteEcf(true, data)) e2 = ListaRegistrosE2(empresa, Produtos);
    if (e2) {
        // Sorted by reference or by product code, following the same setting that decides what is
        // printed. The list is sorted before it is moved into the file object, as the local
        // pointer is empty afterwards.
        const std::string campo = params_.ImprimeReferencia == "R" ? "Referencia" : "CodProd";
        paf::Funcoes().OrdenaPorCampo(*e2, campo, 0);
    }
    arquivo->SetE2(std::move(e2));
    arquivo->SetE3(BuscaRegistroE3(empresa));
    arquivo->SetE9(BuscaRegistroE9(empresa));
    return arquivo;
}

std::unique_ptr<TE1> TDmFireBird::BuscaRegistroE1(const std::string& NumSerie, const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistroE1());
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    // The serial is searched in the form CriptografaCodigos gives it, since that is the form the
    // statement's parameter expects. Its second argument is the length of the plain serial.
    q->ParamByName("PNUMSERIECRIPT").AsString(
        paf::Funcoes().CriptografaCodigos(NumSerie, static_cast<int>(NumSerie.size())));
    q->Open();
    if (q->Eof()) return nullptr;
    auto e1 = std::make_unique<TE1>();
    e1->CNPJ = consultas::Texto(*q, "CGC");
    e1->InscricaoEstadual = consultas::Texto(*q, "INSCEST");
    e1->InscricaoMunicipal = consultas::Texto(*q, "INSCMUNICIPAL");
    e1->RazaoSocial = consultas::Texto(*q, "RAZAOSOCIAL");
    e1->NumeroSerie = consultas::Texto(*q, "NUMSERIE");
    // A null date leaves the field with its initial value instead of converting a null.
    // BuscaRegistroE3 treats its date the same way.
    if (!consultas::Nulo(*q, "DATA")) e1->Data = q->FieldByName("DATA").AsDateTime();
    e1->Hora = consultas::Texto(*q, "HORA");
    // A fixed blank, not a value from the row. BuscaRegistroE3, in contrast, reads the letter from
    // its own query.
    e1->MFAdicional = " ";
    e1->TipoECF = consultas::Texto(*q, "TIPOECF");
    e1->Marca = consultas::Texto(*q, "MARCA");
    e1->Modelo = consultas::Texto(*q, "MODELO");
    return e1;
}

std::unique_ptr<TColE2> TDmFireBird::ListaRegistrosE2(const std::string& /*CodEmpresa*/, TColProdutos* Produtos) {
    // Builds the product filter as quoted codes, such as '000001', '000002'. A null collection and
    // an empty one both leave the text empty, so the statement cannot tell one from the other.
    // QuotedStr is needed because the text goes into the SQL itself and not into a parameter.
    std::string lista;
    if (Produtos)
        for (int i = 0; i < Produtos->Count(); ++i)
            lista += (lista.empty() ? "" : ", ") + plat::QuotedStr(Produtos->GetItem(i)->CodProd);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistrosE2(lista));
    // The company is the one of the module's parameters; the argument is ignored. The caller
    // BuscaArquivoEstoque takes its own from the control row and uses that for the other
    // registers.
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->Open();
    if (q->Eof()) return nullptr;
    auto e2 = std::make_unique<TColE2>();
    for (; !q->Eof(); q->Next()) {
        auto r = std::make_unique<TE2>();
        r->CNPJ = consultas::Texto(*q, "CGC");
        r->CodProd = consultas::Texto(*q, "CODPROD");
        r->CodGrade = consultas::Texto(*q, "CODGRADE");
        r->Descricao = consultas::Texto(*q, "DESCRICAO");
        r->Unidade = consultas::Texto(*q, "UNIDADE");
        r->Referencia = consultas::Texto(*q, "REFERENCIA");
        r->CEST = consultas::Texto(*q, "CODCEST");
        r->NCMSH = consultas::Texto(*q, "CODIGONCM");
        r->Estoque = consultas::Numero(*q, "ESTOQUE");
        // The sign is kept apart for the layout, and the stock keeps its own sign as well: -2.5
        // gives "-" with Estoque still at -2.5. Zero counts as "+".
        r->Mensuracao = r->Estoque < 0 ? "-" : "+";
        r->CodProdCompleto = r->CodProd;
        e2->Add(std::move(r));
    }
    return e2;
}

std::unique_ptr<TE3> TDmFireBird::BuscaRegistroE3(const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistroE3());
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->Open();
    if (q->Eof()) return nullptr;
    auto e3 = std::make_unique<TE3>();
    e3->Maquina = consultas::Texto(*q, "MAQUINA");
    // This column already holds the readable serial, so no call to DescriptografaCodigos is
    // needed, unlike in BuscaDavEmitido.
    e3->NumeroSerie = consultas::Texto(*q, "NUMSERIEDESCRIPTOGRAFADO");
    e3->MFAdicional = consultas::Texto(*q, "MFADICIONAL");
    e3->TipoECF = consultas::Texto(*q, "TIPOECF");
    e3->Marca = consultas::Texto(*q, "MARCA");
    e3->Modelo = consultas::Texto(*q, "MODELO");
    if (!consultas::Nulo(*q, "DATA")) e3->DataEstoque = q->FieldByName("DATA").AsDateTime();
    e3->HoraEstoque = consultas::Texto(*q, "HORA");
    return e3;
}

std::unique_ptr<TE9> TDmFireBird::BuscaRegistroE9(const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The same statement that CnpjFilial uses, so a change to its columns affects the snapshot's
    // digest as well as this register.
    q->SetSQL(catalogo::SqlRegistroE9());
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->Open();
    if (q->Eof()) return nullptr;
    auto e9 = std::make_unique<TE9>();
    e9->CNPJ = consultas::Texto(*q, "CGC");
    e9->InscricaoEstadual = consultas::Texto(*q, "INSCEST");
    return e9;
}

// ---- DAV registers D2-D4 -----------------------------------------------------------------------

bool TDmFireBird::GravaLogOperacao(const std::string& NumeroDav, bool Impressao) {
    if (plat::Trim(NumeroDav).empty()) return false;
    TGravaLogDao dao(*CnMirvano);
    std::unique_ptr<TGravaLog> d2 = dao.buscarRegistroD2(consultas::CodEmpresaPdv(params_), paf::Zeros(NumeroDav, 13));
    if (!d2) return false;
    TJixImp& ecf = paf::Dispositivo();
    // When printing, the device's identification and the COO of the print are stored. Otherwise
    // the DAV has become a fiscal coupon, and the coupon number and the till's number are stored.
    // One group leaves the other as it was read.
    if (Impressao) {
        d2->SetNrofabricacaoecf(ecf.getNumeroSerie());
        d2->SetMfadicional(ecf.getMFAdicional());
        d2->SetTipoecf(params_.TipoEcf);
        d2->SetMarcaecf(params_.Marca);
        d2->SetModeloecf(params_.Modelo);
        d2->SetCooimpressao(plat::IntToStr(ecf.getContadorCOO()));
    } else {
        d2->SetCooecffiscal(ecf.getNumeroCupom());
        d2->SetSequencialecffiscal(plat::StrToIntDef(plat::Trim(ecf.getNumeroCaixa()), 0));
    }
    return dao.alterarRegistroD2(*d2);
}

namespace {
// Decimals the web edition sends with a point.
double DecimalWeb(const std::string& texto) {
    return plat::StrToFloatDef(plat::StringReplace(plat::Trim(texto), ".", ",", plat::rfReplaceAll), 0);
}
// Changes dashes to slashes before the conversion, so "05-03-2024" is read as "05/03/2024".
plat::TDateTime DataWeb(const std::string& texto) {
    plat::TDateTime data;
    plat::TryStrToDate(plat::StringReplace(texto, "-", "/", plat::rfReplaceAll), data);
    return data;
}
} // namespace

// Writes a batch of web changes as D2, D3 and D4 registers, all or none. The records of one DAV
// must stand together in the list, because the old D3 and D4 rows are deleted whenever the DAV
// number changes; a DAV that came back later in the list would lose the rows just written.
bool TDmFireBird::GravaLogDav(const std::vector<std::unique_ptr<logDav>>& Registros) {
    if (Registros.empty()) return false;
    const std::string empresa = consultas::CodEmpresaPdv(params_);
    TEmpresa* registroEmpresa = EmpresaPdv();
    const std::string cnpj = registroEmpresa ? registroEmpresa->CGC : CnpjFilial(*this, empresa);
    const bool transacaoDoChamador = CnMirvano->InTransaction();
    TTransacaoPropria transacao(*this);
    // Same arrangement as in GravaEstoqueUltimaReducaoZ: the savepoint object comes last, so on an
    // early return or an exception it acts before the transaction object.
    TPontoSalvamento ponto(*this, transacaoDoChamador);
    TGravaLogDao dao(*CnMirvano);

    auto quantosDoDav = [&](const std::string& codDav) {
        return std::count_if(Registros.begin(), Registros.end(),
                             [&](const auto& r) { return r && r->codDav == codDav; });
    };
    // Looks through the whole batch, not just the records up to the current one, so a deletion
    // that comes later already keeps the product's D3 row from being written.
    auto excluido = [&](const std::string& codDav, const std::string& codProd) {
        return std::any_of(Registros.begin(), Registros.end(), [&](const auto& r) {
            return r && r->codDav == codDav && r->codProd == codProd && r->tipoAlteracao == "E";
        });
    };
    auto referencia = [&](const std::string& codProd) {
        // The product is searched by the last six characters of the web code: "0000123456" becomes
        // "123456". Shorter codes go unchanged, and a product that is not found gives an empty
        // reference.
        const std::string codigo = codProd.size() > 6 ? codProd.substr(codProd.size() - 6) : codProd;
        std::unique_ptr<classProduto::TProduto> produto = BuscaProduto(codigo, false, true, false, true, "");
        return produto ? produto->Referencia : std::string();
    };

    std::string ultimoDav;
    for (const auto& registro : Registros) {
        if (!registro) continue;
        const logDav& e = *registro;
        if (e.codDav != ultimoDav) {
            // A failed deletion reaches the caller; the transaction goes back with it.
            ultimoDav = e.codDav;
            TGravaLog chave;
            chave.SetCodempresa(empresa);
            chave.SetNumdav(e.codDav);
            dao.excluirRegistrosD3(chave);
            dao.excluirRegistrosD4(chave);
        }
        // Any register that cannot be written leaves the whole log as it was.
        try {
            TGravaLog d2;
            d2.SetCodempresa(empresa);
            d2.SetNumdav(e.codDav);
            d2.SetCnpjemitente(cnpj);
            const std::string p = e.dataPedido;
            plat::TDateTime dataPedido;
            // Takes day, month and year by position and ignores the separators and whatever
            // follows, so "05-03-2024 10:15" is read as "05/03/2024". The length test keeps substr
            // within the text; a shorter date is not parsed.
            if (p.size() >= 10) plat::TryStrToDate(p.substr(0, 2) + "/" + p.substr(3, 2) + "/" + p.substr(6, 4), dataPedido);
            d2.SetData(dataPedido);
            d2.SetTitulodav("PEDIDO");
            d2.SetValordav(e.totalLiquidoPedido);
            d2.SetNomecliente(e.nomeCliente);
            d2.SetCnpjcliente(e.cpf_cnpj);
            // The D2 is written once per record of the DAV, inserted the first time and altered
            // after that, so the values of its last record are the ones that remain.
            if (dao.existeRegistroD2(d2)) dao.alterarRegistroD2(d2);
            else dao.inserirRegistroD2(d2);
            // Type "C" carries nothing for an item: the DAV's header is enough, and the loop moves
            // on to the next record.
            if (e.tipoAlteracao == "C") continue;

            TGravaLog d3;
            d3.SetCodempresa(empresa);
            d3.SetNumdav(e.codDav);
            d3.SetNumitem(e.numOrdem);
            d3.SetData(DataWeb(e.dataAlteracao));
            d3.SetCodprod(e.codProd);
            d3.Referencia = referencia(e.codProd);
            d3.SetDescricao(e.descricao);
            d3.SetUnidade(e.unidade);
            d3.SetVlrunit(e.vlrUnitario);
            d3.SetSittribut(e.subsTributaria);
            d3.SetAliquota(DecimalWeb(e.aliqIcmsIssqn.text));
            d3.SetCancelado(e.indCancelamento);
            d3.SetQuantidade(e.quantidade);
            d3.SetVlrdesc(DecimalWeb(e.vlrDesconto.text));
            d3.SetVlracresc(e.vlrAcrescimo);
            d3.SetTotalliquido(e.totalLiquido);
            d3.SetCasasdecimaisqtde(e.numCasasDecimaisQuant);
            d3.SetCasasdecimaisvalor(e.numCasasDecimaisValor);
            // A product deleted anywhere in the batch has no current line in the DAV, so it gets
            // no D3. The filled object is still needed below, where the deletion itself is logged
            // as D4.
            if (!excluido(e.codDav, e.codProd)) {
                // The line is found by its order number. If two records of the batch carry the
                // same number, the later one replaces the values of the earlier.
                if (dao.buscarRegistroD3(empresa, e.codDav, e.numOrdem)) dao.alterarRegistroD3(d3);
                else dao.inserirRegistroD3(d3);
            }
            // A D4 needs more than two records of the DAV in the batch, and besides that either
            // items stored before or a deletion. With two records no D4 is written; with three, a
            // change to an already stored item is logged.
            if (quantosDoDav(e.codDav) > 2 && (e.existiaItensGravados || e.tipoAlteracao == "E")) {
                // This is the same object under another name, not a copy. It must stay after the
                // D3 was written, because the setters below overwrite its quantity and totals.
                TGravaLog& d4 = d3;
                d4.SetHora_alteracao(e.horaAlteracao);
                d4.SetTipoalteracao(e.tipoAlteracao);
                // For a change, D4 keeps the figures from before it: quantity, discount, increase,
                // total and decimals. An item that went from 2 to 5 has 5 in D3 and 2 in D4. The
                // other fields, such as description and unit price, stay those of the current
                // record.
                if (e.tipoAlteracao == "A") {
                    d4.SetQuantidade(e.quantidadeAnterior);
                    d4.SetVlrdesc(DecimalWeb(e.vlrDescontoAnterior.text));
                    d4.SetVlracresc(e.vlrAcrescimoAnterior);
                    d4.SetTotalliquido(e.totalLiquidoAnterior);
                    d4.SetCasasdecimaisqtde(e.numCasasDecimaisQuantAnterior);
                    d4.SetCasasdecimaisvalor(e.numCasasDecimaisValorAnterior);
                }
                dao.inserirRegistroD4(d4);
            }
        } catch (const std::exception&) {
            // The error text is not shown; the caller learns of the failure by false alone.
            // Leaving here skips Libera and Confirma, so the two objects above undo the batch.
            return false;
        }
    }
    ponto.Libera();
    transacao.Confirma();
    return true;
}

// ---- DAV records -------------------------------------------------------------------------------

std::unique_ptr<TDAVEmitidos> TDmFireBird::BuscaDavEmitido(const std::string& CodDav) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDavEmitido());
    q->ParamByName("PCODDAV").AsString(CodDav);
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->Open();
    if (q->Eof()) return nullptr;
    auto dav = std::make_unique<TDAVEmitidos>();
    dav->SetCCF(consultas::Texto(*q, "CCF"));
    dav->SetCOO(paf::Zeros(consultas::Texto(*q, "CUPOM"), 6));
    const std::string serie = consultas::Texto(*q, "NUMSERIE");
    // The stored serial takes three characters for each character of the plain one, so a stored
    // text of 60 is passed with a length of 20.
    dav->SetNumeroSerie(paf::Funcoes().DescriptografaCodigos(serie, static_cast<int>(serie.size() / 3)));
    dav->SetTipoECF(consultas::Texto(*q, "TIPOECF"));
    dav->SetMarca(consultas::Texto(*q, "MARCA"));
    dav->SetModelo(consultas::Texto(*q, "MODELO"));
    dav->SetCancelado(consultas::Texto(*q, "CANCELADO") == "S");
    dav->SetTipoPedidoImportado(consultas::Texto(*q, "TIPOPEDIDO"));
    dav->SetCodPedidoImportado(consultas::Texto(*q, "CODPEDIDO"));
    dav->SetCodCliente(consultas::Texto(*q, "CODCLIENTE"));
    dav->SetCooDavImpFiscal(consultas::Texto(*q, "COODAVIMPFISCAL"));
    return dav;
}

// Stores the COO on the DAV and, if asked, renews the order's mirror. The two parts are
// independent: a failed write shows its message and the mirror is still computed from what the
// database holds.
void TDmFireBird::GravaCooDav(TDAV* Dav, bool RegravaEspelho) {
    if (!Dav) return;
    const std::string coo = paf::Funcoes().IntToStrZero(paf::Dispositivo().getContadorCOO(), 6);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        std::string sql;
        // The first setting that applies wins, so order import goes before the two text routes.
        // The parameters below are bound by the same first test and must change with it.
        if (params_.ImportaPedido == "S") sql = catalogo::SqlCooDavPedido();
        else if (params_.ImportaOSQuelmoSeguro) sql = catalogo::SqlGravaDavTxt();
        else if (params_.ImpDocAuxVenda == "S") sql = catalogo::SqlAtualizaDavTxt();
        // With none of the three settings there is nowhere to write the COO.
        if (!sql.empty()) {
            q->SetSQL(sql);
            q->ParamByName("PCODEMPRESA").AsString(Dav->CodEmpresa);
            if (params_.ImportaPedido == "S") {
                q->ParamByName("PCOO").AsString(coo);
                q->ParamByName("PTIPOPEDIDO").AsString(Dav->TipoPedido);
                q->ParamByName("PCODPEDIDO").AsString(Dav->Codigo);
            } else {
                q->ParamByName("PCOO").AsString(Dav->Texto);
                q->ParamByName("PCODDAV").AsString(Dav->Codigo);
            }
            q->ExecSQL();
        }
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Erro ao tentar gravar o número do COO.", e);
    }
    if (!RegravaEspelho) return;
    // The order is read again after the update instead of using the DAV object, so the digest
    // covers the values as stored, including the COO just written. If the order has no row, no
    // mirror is made.
    q->SetSQL(catalogo::SqlPedidoEspelhoDav());
    q->ParamByName("PCODEMPRESA").AsString(Dav->CodEmpresa);
    q->ParamByName("PTIPOPEDIDO").AsString(Dav->TipoPedido);
    q->ParamByName("PCODPEDIDO").AsString(Dav->Codigo);
    q->Open();
    if (q->Eof()) return;
    // The order of the arguments and the formats, such as six positions for the two coupon
    // numbers, four for the machine and the date with slashes, are part of the digest. A change in
    // one of them gives a different MD5 for the same order. A null date enters as empty text.
    const std::string md5 = paf::Funcoes().GeraEspelhoDAV(
        paf::Zeros(consultas::Texto(*q, "NUMCUPOM"), 6), paf::Zeros(consultas::Texto(*q, "COODAVIMPFISCAL"), 6),
        paf::Zeros(consultas::Texto(*q, "MAQUINA"), 4), consultas::Texto(*q, "NOME"), consultas::Texto(*q, "CGCCPF"),
        consultas::Texto(*q, "CODPEDIDO"),
        consultas::Nulo(*q, "DATAPEDIDO") ? std::string()
                                          : plat::FormatDateTime("dd/mm/yyyy", q->FieldByName("DATAPEDIDO").AsDateTime()),
        consultas::Numero(*q, "TOTALPEDIDO"));
    q->Close();
    SalvaEspelhoPedido(Dav->TipoPedido, Dav->Codigo, "", md5);
}

bool TDmFireBird::ExisteDavTxt(const std::string& CodDav) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDavTxt());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PCODDAV").AsString(CodDav);
    q->Open();
    return !q->Eof();
}

bool TDmFireBird::GravaCooDavTxt(const std::string& CodDav) {
    // The text DAV is keyed by its last eight characters: "0000012345678" becomes "12345678".
    // ExisteDavTxt does not shorten its argument, so the cut has to come before the call.
    const std::string codigo = CodDav.size() > 8 ? CodDav.substr(CodDav.size() - 8) : CodDav;
    // The existence check chooses between update and insert, and later also the failure sentence.
    // It stands outside the try, so an error in the check goes to the caller, while an error in
    // the write is shown and gives false.
    const bool existe = ExisteDavTxt(codigo);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(existe ? catalogo::SqlAtualizaDavTxt() : catalogo::SqlInsereDavTxt());
        q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
        q->ParamByName("PCODDAV").AsString(codigo);
        q->ParamByName("PCOO").AsString(paf::Funcoes().IntToStrZero(paf::Dispositivo().getContadorCOO(), 6));
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        paf::AlertaMotivo(existe ? "Ocorreu um erro ao tentar atualizar o coo do dav."
                                 : "Ocorreu um erro ao tentar inserir o coo do dav.",
                          e);
        return false;
    }
}

// A DAV counts as pending when it has no row yet, or when it is of today and still has no fiscal
// coupon number. One from yesterday is not pending, even without a coupon.
bool TDmFireBird::VerificaDavPendenteImpressao(const std::string& NumeroDav) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDavPendente());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PNUMDAV").AsString(NumeroDav);
    q->Open();
    if (q->Eof()) return true;
    // Compares the day alone, so a DAV made at any hour of today matches. A null date counts as
    // not being of today.
    const bool hoje = !consultas::Nulo(*q, "DATADAV") &&
                      std::floor(q->FieldByName("DATADAV").AsDateTime().value) == std::floor(plat::Date().value);
    return hoje && plat::Trim(consultas::Texto(*q, "COOECFFISCAL")).empty();
}

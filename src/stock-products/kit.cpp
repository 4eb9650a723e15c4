/*
 * Reads and writes kits, a header row in KITCAB with its components in KITITEM, through one class
 * per table. Both header lookups end in LeKit, which asks TKititemDao for the components; each
 * component gets its product either by one lookup per row or from a catalogue read once. A write
 * issues a statement for its own table only, so a caller that saves or deletes a whole kit must
 * call both classes. Transactions are left to the caller.
 */
#include "stock-products/kit.h"

#include <unordered_map>

#include "core/campoutil.h"
#include "core/globais.h"
#include "dav-items/itembo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/products/produtodao.h"
#include "pos-records/stock/erros.h"
#include "records/produto.h"

namespace {

// For reads: the given text brings its own closing CR, then come the cause, another CR and the
// class name. Writes report through Executa instead.
[[noreturn]] void Relanca(const std::string& texto, const std::exception& e) {
    throw plat::Exception(texto + e.what() + "\r" + estoque::NomeClasseErro(e));
}

// False means that no row was touched, so changing or deleting an absent key is an answer and not
// an error. Only a failure of the statement itself throws, with the verb and class worked into the
// message.
bool Executa(plat::db::Query& q, const char* verbo, const char* classe) {
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao(verbo, classe, e));
    }
}

// The version is bound as text, day first. In this mask "nn" stands for the minutes, since "mm" is
// the month.
std::string Versao(TDateTime v) { return plat::FormatDateTime("dd.mm.yyyy hh:nn:ss", v); }

} // namespace

// The query must already stand on a row: the fields of the current one are read and the cursor is
// not moved.
std::unique_ptr<TKitcab> TKitcabDao::LeKit(plat::db::Query& q) {
    auto kit = std::make_unique<TKitcab>();
    kit->Id_kit = q.FieldByName("ID_KIT").AsInteger();
    kit->Codprod = q.FieldByName("CODPROD").AsString();
    kit->Tipopreco = q.FieldByName("TIPOPRECO").AsInteger();
    kit->IdKitJava = q.FieldByName("IDKITJAVA").AsInteger();
    // The condition is joined as text, which an integer allows without quoting. Without preload
    // each component costs a product lookup of its own. Itens stays null when the kit has no
    // component rows.
    kit->Itens = TKititemDao(conexao_).buscarLista("Where Id_Kit = " + std::to_string(kit->Id_kit), false, false);
    return kit;
}

std::unique_ptr<TKitcab> TKitcabDao::buscar(int idKit) {
    if (!ExisteTabela(conexao_, "KITCAB")) return nullptr;
    plat::db::Query q(conexao_);
    q.SetSQL(" Select * From Kitcab Where ID_KIT = :ID_KIT ");
    q.ParamByName("ID_KIT").AsInteger(idKit);
    q.Open();
    if (q.Eof()) return nullptr;
    return LeKit(q);
}

std::unique_ptr<TKitcab> TKitcabDao::buscarPorIdKitJava(int idKitJava) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(" Select * From Kitcab  Where IDKITJAVA = '" + std::to_string(idKitJava) + "'");
        q.Open();
        if (q.Eof()) return nullptr;
        return LeKit(q);
    } catch (const std::exception& e) {
        Relanca("Houve um erro ao consultar o kit pelo código do produto do kit.\r", e);
    }
}

bool TKitcabDao::inserir(const TKitcab& kit) {
    plat::db::Query q(conexao_);
    q.SetSQL("INSERT INTO Kitcab (Kitcab.Id_kit, Kitcab.Codprod, Kitcab.Tipopreco, Kitcab.IdKitJava, Kitcab.Version) "
             "VALUES (:Id_kit, :Codprod, :Tipopreco, :IdKitJava, :Version)");
    q.ParamByName("Id_kit").AsInteger(kit.Id_kit);
    q.ParamByName("Codprod").AsString(kit.Codprod);
    q.ParamByName("Tipopreco").AsInteger(kit.Tipopreco);
    q.ParamByName("IdKitJava").AsInteger(kit.IdKitJava);
    q.ParamByName("Version").AsString(Versao(kit.Version));
    return Executa(q, "inserir", "TKitcabDao");
}

bool TKitcabDao::alterar(const TKitcab& kit) {
    plat::db::Query q(conexao_);
    q.SetSQL("UPDATE Kitcab SET Codprod = :Codprod, Tipopreco = :Tipopreco, IdKitJava = :IDKITJAVA, "
             "Version = :Version Where ID_KIT = :ID_KIT");
    q.ParamByName("Codprod").AsString(kit.Codprod);
    q.ParamByName("Tipopreco").AsInteger(kit.Tipopreco);
    q.ParamByName("IDKITJAVA").AsInteger(kit.IdKitJava);
    q.ParamByName("Version").AsString(Versao(kit.Version));
    q.ParamByName("ID_KIT").AsInteger(kit.Id_kit);
    return Executa(q, "atualizar", "TKitcabDao");
}

bool TKitcabDao::excluir(int idKit) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Delete From Kitcab Where ID_KIT = :ID_KIT ");
    q.ParamByName("ID_KIT").AsInteger(idKit);
    return Executa(q, "apagar", "TKitcabDao");
}

std::unique_ptr<TColKititem> TKititemDao::buscarLista(const std::string& condicao, bool resumido, bool preCarregar) {
    std::string sql = " Select * From Kititem ";
    // The condition is raw SQL and must bring its own "Where" and quoted values; Trim only decides
    // whether it is blank.
    if (!plat::Trim(condicao).empty()) sql += "\r\n" + condicao;
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    // Null means that no row matched. Rows whose products are all missing give an empty list
    // instead, so callers must tell the two apart.
    if (q.Eof()) return nullptr;

    auto lista = std::make_unique<TColKititem>();
    // The catalogue read once; each product it holds is handed to the components by code, the
    // first product of a code shared by every component naming it.
    std::unique_ptr<TColProduto> catalogo;
    // Product code to position in the catalogue. emplace keeps the first position when a code
    // appears twice.
    std::unordered_map<std::string, int> indice;
    // Products already taken out of the catalogue. Components with the same code share one object,
    // so a change made through one is seen by the others.
    std::unordered_map<std::string, std::shared_ptr<TProduto>> entregues;
    if (preCarregar) {
        // The summary flag counts only here; the lookup per row ignores it. A null catalogue
        // leaves the index empty, and then every component is dropped below.
        catalogo = TProdutoDaoImpl(conexao_).listar("", EmpresaAtual, false, resumido);
        if (catalogo)
            for (int i = 0; i < catalogo->Count(); ++i) indice.emplace(catalogo->Items(i)->Codprod, i);
    }
    for (; !q.Eof(); q.Next()) {
        auto item = std::make_unique<TKititem>();
        item->Id_kit = q.FieldByName("ID_KIT").AsInteger();
        const std::string codProd = q.FieldByName("CODPROD").AsString();
        if (preCarregar) {
            try {
                // This search must come before the index: once a product is handed out, its
                // indexed position holds only a blank record, which a second component of the same
                // code would otherwise receive.
                auto entregue = entregues.find(codProd);
                if (entregue != entregues.end()) {
                    item->Produto = entregue->second;
                } else if (auto achado = indice.find(codProd); achado != indice.end()) {
                    // Taking the record out of the catalogue moves later entries: the index then
                    // points at a stand-in left in its place.
                    std::unique_ptr<TProduto> produto = catalogo->Extract(achado->second);
                    catalogo->Insert(achado->second, std::make_unique<TProduto>());
                    item->Produto = std::shared_ptr<TProduto>(std::move(produto));
                    entregues.emplace(codProd, item->Produto);
                }
            } catch (const std::exception& e) {
                throw plat::Exception(std::string("Ocorreu um erro ao buscar o produto do kit.\rMotivo: ") + e.what());
            }
        } else {
            item->Produto = TItemBO::getInstancia(conexao_, EmpresaAtual)
                                .buscarProduto(codProd, EmpresaAtual, true, true, false, false, false);
        }
        // In both modes a component without a product is left out of the list, whereas buscar
        // returns it with a null product.
        if (!item->Produto) continue;
        item->Codgrade = q.FieldByName("CODGRADE").AsString();
        item->Quantidade = q.FieldByName("QUANTIDADE").AsFloat();
        item->MPdoBem = q.FieldByName("MPDOBEM").AsInteger();
        lista->adicionar(std::move(item));
    }
    return lista;
}

std::unique_ptr<TKititem> TKititemDao::buscar(int idKit, const std::string& codProd, const std::string& codGrade) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Select * From Kititem         Where ID_KIT   = :ID_KIT       And CODPROD  = :CODPROD      "
             "And CODGRADE = :CODGRADE ");
    q.ParamByName("ID_KIT").AsInteger(idKit);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("CODGRADE").AsString(codGrade);
    q.Open();
    if (q.Eof()) return nullptr;
    auto item = std::make_unique<TKititem>();
    item->Id_kit = q.FieldByName("ID_KIT").AsInteger();
    item->Codgrade = q.FieldByName("CODGRADE").AsString();
    item->Quantidade = q.FieldByName("QUANTIDADE").AsFloat();
    item->MPdoBem = q.FieldByName("MPDOBEM").AsInteger();
    item->Produto = TItemBO::getInstancia(conexao_, EmpresaAtual)
                        .buscarProduto(q.FieldByName("CODPROD").AsString(), EmpresaAtual, false, true, false, false,
                                       false);
    return item;
}

bool TKititemDao::inserir(const TKititem& item) {
    plat::db::Query q(conexao_);
    q.SetSQL("INSERT INTO Kititem (Kititem.Id_kit, Kititem.Codprod, Kititem.Codgrade, Kititem.Quantidade, "
             "KitItem.MPdoBem) VALUES (:Id_kit, :Codprod, :Codgrade, :Quantidade, :MPdoBem)");
    q.ParamByName("Id_kit").AsInteger(item.Id_kit);
    // A component without a product is written with an empty code, not with null.
    q.ParamByName("Codprod").AsString(item.Produto ? item.Produto->Codprod : std::string());
    q.ParamByName("Codgrade").AsString(item.Codgrade);
    q.ParamByName("Quantidade").AsFloat(item.Quantidade);
    q.ParamByName("MPdoBem").AsInteger(item.MPdoBem);
    return Executa(q, "inserir", "TKititemDao");
}

// Product, grade and kit form the key and are only compared, never changed. Moving a component to
// another product or grade takes excluir and then inserir.
bool TKititemDao::alterar(const TKititem& item) {
    plat::db::Query q(conexao_);
    q.SetSQL(" UPDATE Kititem SET                               Kititem.Quantidade = :Quantidade,         "
             "Kititem.MPdoBem    = :MPdoBem       Where ID_KIT   = :ID_KIT                    "
             "And CODPROD  = :CODPROD                   And CODGRADE = :CODGRADE              ");
    q.ParamByName("Quantidade").AsFloat(item.Quantidade);
    q.ParamByName("MPdoBem").AsInteger(item.MPdoBem);
    q.ParamByName("ID_KIT").AsInteger(item.Id_kit);
    q.ParamByName("CODPROD").AsString(item.Produto ? item.Produto->Codprod : std::string());
    q.ParamByName("CODGRADE").AsString(item.Codgrade);
    return Executa(q, "atualizar", "TKititemDao");
}

bool TKititemDao::excluir(int idKit, const std::string& codProd, const std::string& codGrade) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Delete From Kititem           Where ID_KIT   = :ID_KIT       And CODPROD  = :CODPROD      "
             "And CODGRADE = :CODGRADE ");
    q.ParamByName("ID_KIT").AsInteger(idKit);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("CODGRADE").AsString(codGrade);
    return Executa(q, "apagar", "TKititemDao");
}

bool TKititemDao::usaMPdoBem(const std::string& codPedido, const std::string& codEmpresa, const std::string& codProd,
                             const std::string& codGrade) {
    // Held by pointer so that the query outlives the first try block: errors while preparing it
    // are reported, those while opening it are handled apart.
    std::unique_ptr<plat::db::Query> q;
    try {
        q = std::make_unique<plat::db::Query>(conexao_);
        // Counts pairs of order item and kit component marked with Mpdobem = 1. That condition in
        // the Where discards the rows with no kit, so the left joins work as inner ones. The
        // values are written into the text and therefore need QuotedStr.
        q->SetSQL(" Select Count(*) As UsaMPdoBem   From Pedidoi Pi   Left Join DocumentoKit Dk "
                  "On (Dk.Codempresa = Pi.Codempresa And Dk.Tipodocto = Pi.Tipopedido And Dk.Coddocto = Pi.Codpedido) "
                  "  Left Join KitItem Kit On (Kit.Codprod = Pi.Codprod And Kit.Codgrade = Pi.Codgrade "
                  "And Kit.Id_Kit = Dk.Id_Kit)  Where Pi.Codempresa = " + plat::QuotedStr(codEmpresa) +
                  "   And Pi.Codpedido  = " + plat::QuotedStr(codPedido) +
                  "   And Pi.CodProd    = " + plat::QuotedStr(codProd) +
                  "   And Pi.Codgrade   = " + plat::QuotedStr(codGrade) +
                  "   And Pi.Tipopedido = '55'   And Kit.Mpdobem = 1 ");
    } catch (const std::exception& e) {
        Relanca("Houve um problema ao verificar se o item utiliza o benefício da MP do bem.\r", e);
    }
    // A failure to run the count, such as a table absent from the database, answers false instead
    // of raising.
    try {
        q->Open();
        // The comparison is with exactly 1: an item found in two of the order's kits counts 2 and
        // gives false.
        return q->FieldByName("UsaMPdoBem").AsInteger() == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// Kits of the web edition and the PAF-ECF DAV registers of its change log.
#include <algorithm>
#include <set>

#include "core/funcoes.h"
#include "dav/gravalogdao.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/products/produtodao.h"
#include "stock-products/kit.h"
#include "records/produto.h"
#include "sync/logsincronizacaojava.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

// Creates, updates or deletes the local kit that carries the web kit's id, then hands its items to
// GravaItensKit. A failure is written to the grid and thrown on to the caller with its translated
// message.
void TSincronizacaoJava::GravaKit(const dadosKitJavaSincronizacaoECF& d) {
    const std::string legenda = "Kit";
    const std::string id = std::to_string(d.idKit);
    try {
        TKitcabDao dao(*conexao_);
        const int idWeb = sincconv::Id32(d.idKit);
        if (d.ativo == "N") {
            // An inactive kit is deleted by its local Id_kit, found through the web id. One that
            // was never stored here is no error: there is nothing to remove, and the method
            // returns either way before the writing steps.
            if (auto k = dao.buscarPorIdKitJava(idWeb)) dao.excluir(k->Id_kit);
            return;
        }
        auto k = dao.buscarPorIdKitJava(idWeb);
        const bool novo = !k;
        if (novo) {
            k = std::make_unique<TKitcab>();
            // The local number is the highest ID_KIT plus one, so 42 when the highest is 41. It is
            // separate from the web id, which is kept in IdKitJava so that the next download finds
            // this same kit and updates it.
            k->Id_kit = RetornaMaiorCodigo("ID_KIT", "KITCAB") + 1;
            k->IdKitJava = idWeb;
            k->Tipopreco = 1;
        }
        k->Codprod = sincconv::Direita(d.codItemPai, 6);
        k->Version = sincconv::VersaoTexto(d.version);
        // A write that reports false ends here without an exception: the items stay as they were
        // and no success line appears.
        if (!(novo ? dao.inserir(*k) : dao.alterar(*k))) return;
        AdicionaLinhaGrid(1, legenda, "Registro kit gravado - COD. " + id);
        // The header goes first because the items are stored under its Id_kit. The kit's error
        // entry, keyed by the web id and not by the local one, is cleared only once the items
        // report success.
        if (GravaItensKit(k->Id_kit, d.arrayDadosItemKitJavaSincronizacaoECF_.get())) {
            AdicionaLinhaGrid(1, legenda, "Item do kit gravados - COD. " + id);
            TLogSincronizacaoJavaBO::getInstancia().excluirLogErro("KIT", idWeb);
        }
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(3, legenda, "Registro do kit NÃO gravado - COD. " + id + ": " + e.what());
        throw plat::Exception(TraduzErroGravacao(e, legenda));
    }
}

namespace {

// One stored KITITEM row with what the removal pass needs from its product. idProdutoJava stays 0
// when the product is missing or has no web id, and usaGrade is then false for a missing product.
struct TItemLocal {
    std::string codProd, codGrade;
    int idProdutoJava = 0;
    bool usaGrade = false;
};

// Translates a web grade code into the local CODGRADE. An unknown code gives an empty string, not
// an error.
std::string GradeDoCodigoWeb(plat::db::Connection& c, const std::string& codGradeWeb) {
    plat::db::Query q(c);
    q.SetSQL("SELECT CODGRADE FROM GRADE WHERE COD_GRADE_JAVA = :COD_GRADE_JAVA");
    q.ParamByName("COD_GRADE_JAVA").AsString(codGradeWeb);
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("CODGRADE").AsString();
}

} // namespace

// Makes the kit's rows match the payload in two passes: first it removes rows that no payload item
// names, then it inserts or updates the items. A null or empty payload removes all rows of the kit
// and returns false, since nothing was written.
bool TSincronizacaoJava::GravaItensKit(int idKit, const arrayDadosItemKitJavaSincronizacaoECF* itens) {
    // Both branches of the conditional below are lvalues of the same vector type, so payload is a
    // plain reference. The vector holds unique_ptr and could not be copied; being static, the
    // empty one outlives the reference.
    static const std::vector<std::unique_ptr<dadosItemKitJavaSincronizacaoECF>> vazio;
    const auto& payload = itens ? itens->itensKit : vazio;
    TKititemDao dao(*conexao_);

    // Removal pass: a row stays when some payload item names its product (by code or web id)
    // and, for a product with grades, its grade.
    std::vector<TItemLocal> atuais;
    {
        // The rows are read into memory and the query goes out of scope before any deletion, so no
        // cursor is open on KITITEM while its rows are removed.
        plat::db::Query q(*conexao_);
        // The LEFT JOIN keeps rows whose product no longer exists; an inner join would hide them
        // from the removal pass. Their IDPRODUTOJAVA and GRADE come back null, hence the null
        // checks below.
        q.SetSQL("SELECT K.CODPROD, K.CODGRADE, P.IDPRODUTOJAVA, P.GRADE FROM KITITEM K "
                 "LEFT JOIN PRODUTO P ON P.CODPROD = K.CODPROD WHERE K.ID_KIT = :ID_KIT");
        q.ParamByName("ID_KIT").AsInteger(idKit);
        for (q.Open(); !q.Eof(); q.Next()) {
            TItemLocal l;
            l.codProd = q.FieldByName("CODPROD").AsString();
            l.codGrade = q.FieldByName("CODGRADE").AsString();
            l.idProdutoJava = q.FieldByName("IDPRODUTOJAVA").IsNull() ? 0 : q.FieldByName("IDPRODUTOJAVA").AsInteger();
            l.usaGrade = !q.FieldByName("GRADE").IsNull() && q.FieldByName("GRADE").AsInteger() == 1;
            atuais.push_back(l);
        }
    }
    for (const auto& l : atuais) {
        bool fica = false;
        for (const auto& it : payload) {
            if (!it) continue;
            // The product matches by either identity: an item code of "5012" also keeps a row
            // whose idProdutoJava is 5012, whatever its local code. The numeric conversion runs
            // only when the code comparison has failed.
            const bool produto = sincconv::Direita(it->codProd, 6) == l.codProd ||
                                 plat::StrToInt64(plat::Trim(it->codProd)) == l.idProdutoJava;
            // For a product without grades the row's grade is ignored. The grade query runs only
            // after the product has matched and is known to use grades.
            if (produto && (!l.usaGrade || GradeDoCodigoWeb(*conexao_, it->codGrade) == l.codGrade)) {
                fica = true;
                break;
            }
        }
        if (!fica) dao.excluir(idKit, l.codProd, l.codGrade);
    }

    // Write pass, items in payload order, each product and grade once.
    bool resultado = false;
    // Product and grade pairs already handled in this call. Both parts are needed, because a
    // product with grades may appear once per grade.
    std::set<std::pair<std::string, std::string>> escritos;
    TProdutoDaoImpl produtos(*conexao_);
    for (const auto& it : payload) {
        if (!it) continue;
        const std::string codProd = sincconv::Direita(it->codProd, 6);
        auto produto = produtos.buscar(codProd, dados_.codEmpresa, false, false, false, false, true);
        // "0000" is the grade stored for a product without grades, and also for one not found
        // locally.
        std::string codGrade = "0000";
        if (produto && produto->Grade == 1) codGrade = GradeDoCodigoWeb(*conexao_, it->codGrade);
        auto item = dao.buscar(idKit, codProd, codGrade);
        const bool novo = !item;
        if (novo) {
            item = std::make_unique<TKititem>();
            item->Id_kit = idKit;
        }
        // The item gets a fresh product object carrying just the code, not the record loaded
        // above.
        auto p = std::make_shared<TProduto>();
        p->Codprod = codProd;
        item->Produto = p;
        item->Codgrade = codGrade;
        item->Quantidade = it->qtde;
        // The first item of a pair wins: if the same product and grade come with quantities 2 and
        // then 5, 2 is written and 5 is dropped.
        if (!escritos.insert({codProd, codGrade}).second) continue;
        resultado = novo ? dao.inserir(*item) : dao.alterar(*item);
    }
    return resultado;
}

namespace {

// Rebuilds a day-first date with slashes and drops what follows the tenth character: "05-03-2024
// 10:15" becomes "05/03/2024". A year-first text does not fit: "2024-03-05" would give
// "20/4-/3-05".
std::string TextoDataComBarras(const std::string& t) {
    // Characters 1-2, 4-5 and 7-10 of the text: day, month and year whatever the separators.
    if (t.size() < 10) throw plat::EConvertError("'" + t + "' is not a valid date");
    return t.substr(0, 2) + "/" + t.substr(3, 2) + "/" + t.substr(6, 4);
}

TDateTime Data(const std::string& texto) {
    static const plat::FormatSettings brasil;
    return plat::StrToDate(texto, brasil);
}

// The D4 row of that change of that item, already written by an earlier answer.
bool ExisteRegistroD4(plat::db::Connection& c, const std::string& codEmpresa, const std::string& numDav, int numItem,
                      const std::string& tipo, TDateTime data, const std::string& hora) {
    plat::db::Query q(c);
    // Type, date and time belong to the key along with the item number, because one item may
    // change several times in the same DAV.
    q.SetSQL("SELECT FIRST 1 ID FROM ECF_REGISTROD4 WHERE CODEMPRESA = :PCODEMPRESA AND NUMDAV = :PNUMDAV "
             "AND NUMITEM = :PNUMITEM AND TIPOALTERACAO = :PTIPO AND DT_ALTERACAO = :PDATA "
             "AND HORA_ALTERACAO = :PHORA");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMDAV").AsString(numDav);
    q.ParamByName("PNUMITEM").AsInteger(numItem);
    q.ParamByName("PTIPO").AsString(tipo);
    q.ParamByName("PDATA").AsDateTime(data);
    q.ParamByName("PHORA").AsString(hora);
    q.Open();
    return !q.Eof();
}

// Reads a decimal written with a point or a comma: "12.50" becomes "12,50" and then 12.5, and
// blank text counts as 0. The text must have no thousands separator, since "1.234,56" would turn
// into "1,234,56".
double DecimalComVirgula(const std::string& texto) {
    static const plat::FormatSettings brasil;
    const std::string t = plat::Trim(plat::StringReplace(texto, ".", ",", plat::rfReplaceAll));
    return t.empty() ? 0 : plat::StrToFloat(t, brasil);
}

} // namespace

// Rebuilds the D2, D3 and D4 registers of each DAV from its log entries. With parcial false the
// DAV's D3 and D4 rows are deleted first and written anew; with parcial true existing rows stay
// and just the missing ones are added. One DAV's failed entry does not stop the others, and a
// single commit at the end covers them all.
void TSincronizacaoJava::GravaRegistroD(const std::vector<std::unique_ptr<logDav>>& registros, bool parcial) {
    const std::string legenda = "Registros D";
    IniciaTransacao();
    TGravaLogDao dao(*conexao_);
    if (ProgressoReprocessamento) ProgressoReprocessamento(1, "Registro D", static_cast<int>(registros.size()));
    // Each DAV is rewritten whole or not at all: a savepoint per DAV; a failed entry takes its
    // DAV back to its previous registers, and its error rows are written after that rollback.
    struct TFalha {
        std::string mensagem, versao;
        std::int64_t idLog;
    };
    // Collects the DAV's entries from the whole answer, as non-owning pointers into registros.
    auto entradasDoDav = [&registros](const std::string& codDav) {
        std::vector<const logDav*> r;
        for (const auto& e : registros)
            if (e && e->codDav == codDav) r.push_back(e.get());
        return r;
    };
    // True when an "E" entry for the product appears anywhere in the DAV, even after the entry
    // being processed, so an item later excluded never enters D3.
    auto temExclusao = [](const std::vector<const logDav*>& dav, const std::string& codProd) {
        return std::any_of(dav.begin(), dav.end(),
                           [&](const logDav* e) { return e->codProd == codProd && e->tipoAlteracao == "E"; });
    };
    bool algumGravado = false, algumFalhou = false;
    std::size_t i = 0;
    while (i < registros.size()) {
        if (!registros[i]) {
            ++i;
            continue;
        }
        const std::string codDav = registros[i]->codDav;
        // The DAV is processed as a run of adjacent entries, so the caller must supply them
        // grouped: in a full rewrite, a second run of the same DAV would delete the rows of the
        // first.
        std::size_t fim = i;
        while (fim < registros.size() && registros[fim] && registros[fim]->codDav == codDav) ++fim;
        const auto dav = entradasDoDav(codDav);
        // Sort keys that number the D3 items. The order number is zero-padded so that text order
        // equals numeric order: "002" sorts before "010", while "10" would sort before "2". With
        // orders 1, 2 and 3 and the second product excluded, the keys left are those of 1 and 3,
        // and the third product becomes item 2.
        std::vector<std::string> ordem;
        for (const logDav* e : dav)
            if (e->tipoAlteracao != "C" && !temExclusao(dav, e->codProd))
                ordem.push_back(StrZero(std::to_string(e->numOrdem), 3) + ";" + e->codProd);
        std::sort(ordem.begin(), ordem.end());
        // Finds the 1-based position by comparing the end of each key, where the product code
        // sits. The D3 step below calls it under the same conditions that put a product in ordem,
        // so it does not get the 0 there.
        auto posicao = [&ordem](const std::string& codProd) {
            for (std::size_t k = 0; k < ordem.size(); ++k)
                if (ordem[k].size() >= codProd.size() &&
                    ordem[k].compare(ordem[k].size() - codProd.size(), codProd.size(), codProd) == 0)
                    return static_cast<int>(k + 1);
            return 0;
        };
        plat::db::Query sp(*conexao_);
        sp.SetSQL("SAVEPOINT REGISTROD");
        sp.ExecSQL();
        std::vector<TFalha> falhas;
        std::vector<std::int64_t> gravados;
        for (std::size_t k = i; k < fim; ++k) {
            const logDav& e = *registros[k];
            try {
                // Old rows go once per run, before its first write, and after the savepoint, so a
                // later failure brings them back.
                if (k == i && !parcial) {
                    TGravaLog chave;
                    chave.SetCodempresa(dados_.codEmpresa);
                    chave.SetNumdav(codDav);
                    dao.excluirRegistrosD3(chave);
                    dao.excluirRegistrosD4(chave);
                }
                TGravaLog d2;
                d2.SetCodempresa(dados_.codEmpresa);
                d2.SetNumdav(e.codDav);
                d2.SetCnpjemitente(filial_ ? filial_->Cnpj : std::string());
                d2.SetData(Data(TextoDataComBarras(e.dataPedido)));
                d2.SetTitulodav("PEDIDO");
                d2.SetValordav(e.totalLiquidoPedido);
                d2.SetNomecliente(e.nomeCliente);
                d2.SetCnpjcliente(e.cpf_cnpj);
                d2.SetVersion(sincconv::VersaoTexto(e.version));
                // The D2 header is written for each entry of the DAV: the first may insert it, the
                // following ones update it, and the last entry's values remain.
                if (dao.existeRegistroD2(d2)) dao.alterarRegistroD2(d2);
                else dao.inserirRegistroD2(d2);
                // A "C" entry contributes to the D2 header alone; it was left out of the item
                // numbering as well.
                if (e.tipoAlteracao == "C") continue;
                const TDateTime data = Data(plat::StringReplace(e.dataAlteracao, "-", "/", plat::rfReplaceAll));
                if (!temExclusao(dav, e.codProd)) {
                    TGravaLog d3;
                    d3.SetCodempresa(dados_.codEmpresa);
                    d3.SetNumdav(e.codDav);
                    d3.SetNumitem(posicao(e.codProd));
                    d3.SetData(data);
                    d3.SetCodprod(e.codProd);
                    d3.SetDescricao(e.descricao);
                    d3.SetQuantidade(e.quantidade);
                    d3.SetUnidade(e.unidade);
                    d3.SetVlrunit(e.vlrUnitario);
                    d3.SetVlrdesc(DecimalComVirgula(e.vlrDesconto.text));
                    d3.SetVlracresc(e.vlrAcrescimo);
                    d3.SetTotalliquido(e.totalLiquido);
                    d3.SetSittribut(e.subsTributaria);
                    d3.SetAliquota(DecimalComVirgula(e.aliqIcmsIssqn.text));
                    d3.SetCancelado(e.indCancelamento);
                    d3.SetCasasdecimaisqtde(e.numCasasDecimaisQuant);
                    d3.SetCasasdecimaisvalor(e.numCasasDecimaisValor);
                    // In a full rewrite the old D3 rows are already gone, so a row found here came
                    // from an earlier entry for the same product, and the later entry replaces it.
                    // In a partial run the stored row is left untouched.
                    if (dao.buscarRegistroD3(dados_.codEmpresa, e.codDav, d3.GetNumitem())) {
                        if (!parcial) dao.alterarRegistroD3(d3);
                    } else {
                        dao.inserirRegistroD3(d3);
                    }
                }
                // D4 change rows are considered only when the answer holds more than two entries
                // for the DAV, "C" entries included. Two entries yield D2 and D3 rows at most.
                if (dav.size() > 2) {
                    if (!e.existiaItensGravados && e.tipoAlteracao != "E") continue;
                    // An "A" entry stores the values from before the change: if a quantity went
                    // from 3 to 5, D4 gets 3 while D3 gets 5. The unit price is the exception and
                    // is taken from the current value.
                    const bool anterior = e.tipoAlteracao == "A";
                    TGravaLog d4;
                    d4.SetCodempresa(dados_.codEmpresa);
                    d4.SetNumdav(e.codDav);
                    // Uses the entry's own order number, not the D3 position: an excluded item has
                    // no position but still needs its D4 row.
                    d4.SetNumitem(e.numOrdem);
                    d4.SetData(data);
                    d4.SetHora_alteracao(e.horaAlteracao);
                    d4.SetCodprod(e.codProd);
                    d4.SetDescricao(e.descricao);
                    d4.SetUnidade(e.unidade);
                    d4.SetSittribut(e.subsTributaria);
                    d4.SetAliquota(DecimalComVirgula(e.aliqIcmsIssqn.text));
                    d4.SetCancelado(e.indCancelamento);
                    d4.SetTipoalteracao(e.tipoAlteracao);
                    d4.SetQuantidade(anterior ? e.quantidadeAnterior : e.quantidade);
                    d4.SetVlrdesc(DecimalComVirgula(anterior ? e.vlrDescontoAnterior.text : e.vlrDesconto.text));
                    d4.SetVlracresc(anterior ? e.vlrAcrescimoAnterior : e.vlrAcrescimo);
                    d4.SetTotalliquido(anterior ? e.totalLiquidoAnterior : e.totalLiquido);
                    d4.SetCasasdecimaisqtde(anterior ? e.numCasasDecimaisQuantAnterior : e.numCasasDecimaisQuant);
                    d4.SetCasasdecimaisvalor(anterior ? e.numCasasDecimaisValorAnterior : e.numCasasDecimaisValor);
                    d4.SetVlrunit(e.vlrUnitario);
                    // A partial run keeps earlier D4 rows, so a repeated answer would duplicate
                    // them without this query. A full rewrite has deleted them and skips the
                    // query.
                    if (!parcial || !ExisteRegistroD4(*conexao_, dados_.codEmpresa, e.codDav, e.numOrdem,
                                                      e.tipoAlteracao, data, e.horaAlteracao))
                        dao.inserirRegistroD4(d4);
                }
                // Only noted for now: the error row may be cleared once the whole DAV has
                // succeeded, and a later entry can still fail.
                gravados.push_back(e.idLog);
            } catch (const std::exception& x) {
                // The loop goes on after a failure so that each failing entry of the DAV gets its
                // own error row, although one is enough to undo the DAV.
                falhas.push_back({x.what(), e.version, e.idLog});
            }
            if (ProgressoReprocessamento) ProgressoReprocessamento(1, "", 0);
        }
        if (falhas.empty()) {
            sp.SetSQL("RELEASE SAVEPOINT REGISTROD");
            sp.ExecSQL();
            for (std::int64_t id : gravados) TLogSincronizacaoJavaBO::getInstancia().excluirLogErro("REGISTROD", static_cast<int>(id));
            algumGravado = true;
        } else {
            sp.SetSQL("ROLLBACK TO SAVEPOINT REGISTROD");
            sp.ExecSQL();
            // Rolling back to a savepoint leaves it in place, so it is released too before the
            // next DAV sets one of the same name.
            sp.SetSQL("RELEASE SAVEPOINT REGISTROD");
            sp.ExecSQL();
            algumFalhou = true;
            for (const auto& f : falhas) {
                // The version text may itself be what made the entry fail, as SetVersion converts
                // it too. The date then stays 0 and the error row is still written, instead of the
                // exception abandoning the remaining DAVs.
                TDateTime v(0);
                try {
                    v = sincconv::VersaoTexto(f.versao);
                } catch (const std::exception&) {
                }
                GravaLogErro("REGISTROD", f.mensagem, v, static_cast<int>(f.idLog));
            }
        }
        i = fim;
    }
    // Commits the DAVs that succeeded together with the error rows of those that failed.
    ConfirmaTransacao();
    // Success is reported only when at least one DAV was written and none failed; an empty list
    // therefore gets the "NÃO gravados" line.
    if (algumFalhou || !algumGravado)
        AdicionaLinhaGrid(2, legenda, "Registros D NÃO gravados corretamente");
    else
        AdicionaLinhaGrid(1, legenda, "Registros D gravados corretamente");
}

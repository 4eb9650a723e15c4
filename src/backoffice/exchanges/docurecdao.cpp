/*
 * Reads receivable documents into records, lowers the receivables of a sale when goods from it are
 * exchanged, and puts them back when the exchange is undone. Both directions first turn an
 * exchange item into the key its sale's receivables are filed under, then work on the rows with
 * that key, branch and customer. Abating falls back to a cash refund when no such row exists.
 * Receivable writes go item by item through one transaction helper, which adapts to whether the
 * caller already holds a transaction. A replaceable factory at the end decides which store the
 * rest of the program gets.
 */
#include "backoffice/exchanges/docurecdao.h"
#include "backoffice/exchanges/trocas_comum.h"

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/rotinasreceber.h"
#include "dav/clientedao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/variant/variant.h"
#include "pos-records/finance/cartcondao.h"
#include "records/financeiro.h"
#include "records/vendas.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/exchanges/docurec.h"
#include "backoffice/exchanges/financeirotroca.h"
#include "backoffice/exchanges/troca.h"
#include "backoffice/exchanges/trocadao.h"

using trocas::Inteiro;
using trocas::Data;
using trocas::Real;

namespace {

// The name a failure carries in the raised text, as the system's own classes are called.
std::string NomeClasse(const std::exception& e) {
    // The dynamic type decides; whatever is neither of these two is reported as plain "Exception".
    if (dynamic_cast<const plat::db::DbError*>(&e)) return "EDatabaseError";
    if (dynamic_cast<const plat::EConvertError*>(&e)) return "EConvertError";
    return "Exception";
}

void Executa(plat::db::Connection& conexao, const std::string& sql) {
    plat::db::Query q(conexao);
    q.SetSQL(sql);
    q.ExecSQL();
}

// One item's writes: inside the caller's transaction behind a savepoint, else in transaction 1 of
// their own; undone on failure either way, then the failure goes on.
template <class Passo>
void EmTransacaoDoItem(plat::db::Connection& conexao, const char* savepoint, Passo passo) {
    // Asked once, before anything starts: after iniciaTransacao the connection would be in a
    // transaction either way, and the ending steps could no longer tell whose it is.
    const bool doChamador = conexao.InTransaction();
    if (doChamador) Executa(conexao, std::string("SAVEPOINT ") + savepoint);
    else TConexao::get().iniciaTransacao(1, &conexao);
    // The release or commit stands inside the try as well, so a failure there is also rolled back.
    try {
        passo();
        if (doChamador) Executa(conexao, std::string("RELEASE SAVEPOINT ") + savepoint);
        else TConexao::get().confirmaTransacao(1, &conexao);
    } catch (...) {
        // An error while undoing is swallowed so that it cannot replace the one that caused it.
        try {
            if (doChamador) Executa(conexao, std::string("ROLLBACK TO SAVEPOINT ") + savepoint);
            else TConexao::get().cancelaTransacao(1, &conexao);
        } catch (const std::exception&) {
        }
        // The inner handler has ended by now, so this passes on the original exception with its
        // type intact.
        throw;
    }
}

// A column absent from the result reads as empty text. The text is not trimmed, which is why the
// lookups below trim their codes themselves.
std::string TextoCru(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f ? f->AsString() : std::string();
}

// Builds a record from the row the query stands on, so the caller must have ruled out Eof.
// Customer and convenio come from further reads on the same connection.
std::unique_ptr<TDocurec> PreencheDocurec(plat::db::Connection& conexao, plat::db::Query& q) {
    try {
        auto d = std::make_unique<TDocurec>();
        d->SetCodempresa(TextoCru(q, "CODEMPRESA"));
        {
            TClienteDao clientes(conexao);
            // When the customer is not found none is set, and GetCliente later supplies an empty
            // one.
            if (auto cliente = clientes.buscar(plat::Trim(TextoCru(q, "CODCLIENTE")))) d->SetCliente(std::move(cliente));
        }
        d->SetTipodocto(TextoCru(q, "TIPODOCTO"));
        d->SetCoddocto(TextoCru(q, "CODDOCTO"));
        d->SetDt_venda(Data(q, "DT_VENDA"));
        d->SetDt_emissao(Data(q, "DT_EMISSAO"));
        d->SetDt_vencimento(Data(q, "DT_VENCIMENTO"));
        d->SetCodmoeda(TextoCru(q, "CODMOEDA"));
        d->SetValorvenda(Real(q, "VALORVENDA"));
        d->SetValordocto(Real(q, "VALORDOCTO"));
        d->SetValordesc(Real(q, "VALORDESC"));
        d->SetValorpago(Real(q, "VALORPAGO"));
        d->SetValordevol(Real(q, "VALORDEVOL"));
        d->SetNossonumero(TextoCru(q, "NOSSONUMERO"));
        d->SetNumord(TextoCru(q, "NUMORD"));
        d->SetNumdocorig(TextoCru(q, "NUMDOCORIG"));
        d->SetCodbanco(TextoCru(q, "CODBANCO"));
        d->SetAgencia(TextoCru(q, "AGENCIA"));
        d->SetConta(TextoCru(q, "CONTA"));
        d->SetCodvendedor(TextoCru(q, "CODVENDEDOR"));
        d->SetCodcart(TextoCru(q, "CODCART"));
        d->SetComissao(Real(q, "COMISSAO"));
        d->SetContacxa(TextoCru(q, "CONTACXA"));
        d->SetEmitiuboleta(TextoCru(q, "EMITIUBOLETA"));
        d->SetSist_manu(TextoCru(q, "SIST_MANU"));
        d->SetSituacao(TextoCru(q, "SITUACAO"));
        d->SetObservacao(TextoCru(q, "OBSERVACAO"));
        d->SetCodoper(TextoCru(q, "CODOPER"));
        d->SetOrdem(TextoCru(q, "ORDEM"));
        d->SetQuantitens(Real(q, "QUANTITENS"));
        d->SetTxantecip(Real(q, "TXANTECIP"));
        d->SetDespadic(Real(q, "DESPADIC"));
        d->SetAnotacoes(TextoCru(q, "ANOTACOES"));
        d->SetNumdocbco(TextoCru(q, "NUMDOCBCO"));
        d->SetTipovinculo(TextoCru(q, "TIPOVINCULO"));
        {
            const std::string vinculo = plat::Trim(TextoCru(q, "CODVINCULO"));
            // A blank CODVINCULO skips the lookup; then, as when the lookup finds nothing,
            // GetConvenio stays null.
            if (!vinculo.empty()) {
                TCartconDao convenios(conexao);
                if (auto convenio = convenios.buscar(vinculo)) d->SetConvenio(std::move(convenio));
            }
        }
        d->SetCodplanovinculo(TextoCru(q, "CODPLANOVINCULO"));
        d->SetCodformavinculo(TextoCru(q, "CODFORMAVINCULO"));
        d->SetTaxaretencao(Real(q, "TAXARETENCAO"));
        d->SetCodproj(Inteiro(q, "CODPROJ"));
        d->SetDescfinanc(Real(q, "DESCFINANC"));
        d->SetCodcobrador(TextoCru(q, "CODCOBRADOR"));
        d->SetTxmanutencao(Real(q, "TXMANUTENCAO"));
        d->SetGerouremessa(TextoCru(q, "GEROUREMESSA"));
        d->SetCodautorizacao(TextoCru(q, "CODAUTORIZACAO"));
        d->SetDoctoautorizacao(TextoCru(q, "DOCTOAUTORIZACAO"));
        d->SetIncluiDoctoSpedF500(Inteiro(q, "INCLUIDOCTOSPEDF500"));
        d->SetStatus_Boleto(Inteiro(q, "STATUS_BOLETO"));
        d->SetQrCode_Boleto(TextoCru(q, "QRCODE_BOLETO"));
        // Has to follow the last setter: those above have listed each column that differs from its
        // default, and a writer would take them for changes.
        d->CamposAlterados().clear();
        return d;
    } catch (const std::exception& e) {
        // The failure leaves as a plat::Exception whatever its type was; the original message
        // follows the carriage return.
        throw plat::Exception(std::string("Erro ao preencher objeto docurec.") + "\r" + e.what());
    }
}

} // namespace

TDocurecDao::TDocurecDao(plat::db::Connection& conexao) : conexao_(conexao) {}
TDocurecDao::~TDocurecDao() = default;

std::unique_ptr<TDocurec> TDocurecDao::buscar(const std::string& codEmpresa, const std::string& codCliente,
                                              const std::string& tipoDocto, const std::string& codDocto) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM DOCUREC WHERE CODEMPRESA = :CODEMPRESA AND CODCLIENTE = :CODCLIENTE"
             " AND TIPODOCTO = :TIPODOCTO AND CODDOCTO = :CODDOCTO");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.ParamByName("TIPODOCTO").AsString(tipoDocto);
    q.ParamByName("CODDOCTO").AsString(codDocto);
    q.Open();
    if (q.Eof()) return nullptr;
    return PreencheDocurec(conexao_, q);
}

std::unique_ptr<TDocurec> TDocurecDao::buscarPorCondicao(const std::string& condicao) {
    std::string sql = "SELECT * FROM DOCUREC";
    // An empty condition adds no filter, so the result is whichever row of the table comes first.
    if (!condicao.empty()) {
        if (plat::UpperCase(condicao).find("WHERE") != std::string::npos) sql += "\n" + condicao;
        else sql += "\nWHERE" + condicao;
    }
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    if (q.Eof()) return nullptr;
    return PreencheDocurec(conexao_, q);
}

// Three ways to a key: type "56" looks up the invoice, type "65" uses the number directly, and
// other types ask whether the order belongs to an OS. Abatement and undo both come through here,
// so a change to the key format affects both, as well as rows already filed under the old one.
bool TDocurecDao::chaveDocumentoOrigem(const TTroca_item& item, const std::string& codEmpresaCab, bool exigeCliente,
                                       std::string& chave) {
    // Cleared first so that a failed lookup leaves an empty key; abaterItem ignores the returned
    // flag and relies on that.
    chave.clear();
    const std::string& tipo = item.Tipodoctoorigem;
    const std::string& numero = item.Coddoctoorigem;
    if (tipo == "56") {
        plat::db::Query q(conexao_);
        // The join only filters: an invoice counts when some receivable shares its branch and
        // issue date, and with exigeCliente its customer too. The abatement asks for the customer
        // match, the undo does not.
        q.SetSQL(std::string("SELECT FIRST 1 N.TIPOPEDIDO, N.SERIE, N.NUMNF FROM NFSAIDC N INNER JOIN DOCUREC D"
                             " ON D.CODEMPRESA = N.CODEMPRESA AND D.DT_EMISSAO = N.DT_EMISSAO") +
                 (exigeCliente ? " AND D.CODCLIENTE = N.CODCLIENTE" : "") + " WHERE N.CODPEDIDO = :CODPEDIDO");
        q.ParamByName("CODPEDIDO").AsString(numero);
        q.Open();
        if (q.Eof()) return false;
        // Type, series and number run together without separators: "01", "1" and "000045" give
        // "011000045".
        chave = q.Fields(0).AsString() + q.Fields(1).AsString() + q.Fields(2).AsString();
        return true;
    }
    if (tipo == "65") {
        // Number "00001234" gives "OS00001234"; it is used as it stands, without the StrZero call
        // applied further down.
        chave = "OS" + numero;
        return true;
    }
    std::string idOs;
    RetornaOSPedido(conexao_, tipo, numero, item.Codclienteorigem, codEmpresaCab, idOs);
    // With idOs left blank the key is type plus number, so type "01" and number "000123" give
    // "01000123". Otherwise the receivables are looked for under the OS.
    chave = !plat::Trim(idOs).empty() ? "OS" + StrZero(idOs, 8) : tipo + numero;
    return true;
}

// Always hands over a valid pointer, so this entry returns true or throws.
bool TDocurecDao::abaterDocurecTroca(TTroca_cab& troca, bool) { return abaterDocurecTroca(&troca); }

bool TDocurecDao::abaterDocurecTroca(TTroca_cab* troca) {
    // Results of the previous run go first, even when there is no exchange, so a reused store
    // never shows old totals.
    TotaisPedidos.clear();
    possuiTotais_ = false;
    if (!troca) return false;
    // Set before the loop: if an item fails, the lines gathered so far remain readable.
    possuiTotais_ = true;
    try {
        if (troca->GetItens())
            for (const auto& item : *troca->GetItens()) abaterItem(*troca, *item);
    } catch (const std::exception& e) {
        // An error from the abating part of abaterItem already carries its class name and gets a
        // second one here: a database error ends in "EDatabaseError", then "Exception". Errors
        // from the key lookup or the refund get just the one.
        throw plat::Exception(std::string(e.what()) + "\r" + NomeClasse(e));
    }
    return true;
}

// Handles one item: finds the key, checks whether receivables exist under it, then either refunds
// in cash or notes the open total and abates.
void TDocurecDao::abaterItem(const TTroca_cab& troca, const TTroca_item& item) {
    std::string chave;
    chaveDocumentoOrigem(item, troca.Codempresa, true, chave);

    // An empty key (an invoice not found) must not meet receivables filed without an origin.
    bool temReceber = false;
    if (!chave.empty()) {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT * FROM DOCUREC WHERE NUMDOCORIG = :PNUMDOCORIG AND CODEMPRESA = :PCODEMPRESA"
                 " AND CODCLIENTE = :PCODCLIENTE");
        q.ParamByName("PNUMDOCORIG").AsString(chave);
        q.ParamByName("PCODEMPRESA").AsString(troca.Codempresa);
        q.ParamByName("PCODCLIENTE").AsString(item.Codclienteorigem);
        q.Open();
        temReceber = !q.Eof();
    }

    // Only the existence of a row counts here, not whether it still has an open value; a sale with
    // fully paid receivables takes the abating path.
    if (!temReceber) {
        // The sale left nothing to abate: the value goes back in cash, with the change handed over.
        std::string contaCx;
        // Without a parameter row the account stays empty and is passed on that way.
        if (auto param = TParamtrocasDao(conexao_).buscar()) contaCx = param->Abaterfinanceirocontacxdev;
        plat::Variant nome;
        TClienteBO::get().getValorCampo(item.Codclienteorigem, "NOME", nome);
        const std::string historico = "Ref. Devolução de troca nº " + troca.Idtroca + " do Pedido " +
                                      item.Tipodoctoorigem + " - " + item.Coddoctoorigem + " de " +
                                      plat::VarToStr(nome) + ";";
        TMovimenDao(conexao_).gravarDevolucao(item.Codempresadoctoorigem, contaCx, item.Valor, "D",
                                              item.Tipodoctoorigem + item.Coddoctoorigem, historico);
        TSangriaDao(conexao_).gravarTrocoTroca(item.Codempresadoctoorigem, item.Coddoctoorigem, item.Valor,
                                               troca.Idtroca);
        // A refunded item leaves no line in TotaisPedidos.
        return;
    }

    try {
        // The open total of the order, read before anything changes.
        {
            plat::db::Query t(conexao_);
            // The open total is the sale value less what was paid over all rows of the key. MAX
            // takes the sale value once: three instalments each carrying 300, with 100 paid in
            // all, give 300 - 100 = 200. The outer WHERE decides which rows supply the sale value
            // and whether there is a result at all, but does not reduce the paid sum. The join to
            // TOTALIZADORES is what confines the outer rows to this key, branch and customer.
            t.SetSQL("WITH TOTALIZADORES AS (SELECT CODEMPRESA, CODCLIENTE, NUMDOCORIG,"
                     " SUM(VALORDOCTO) AS TOTAL_DOCTO, SUM(VALORDESC) AS TOTAL_DESC, SUM(VALORPAGO) AS TOTAL_PAGO,"
                     " SUM(VALORDEVOL) AS TOTAL_DEVOL FROM DOCUREC WHERE CODEMPRESA = :CODEMPRESA"
                     " AND CODCLIENTE = :CODCLIENTE AND NUMDOCORIG = :NUMDOCORIG"
                     " GROUP BY CODEMPRESA, CODCLIENTE, NUMDOCORIG)"
                     " SELECT MAX(D.VALORVENDA) - T.TOTAL_PAGO AS TOTAL_ABERTO FROM DOCUREC D"
                     " INNER JOIN TOTALIZADORES T ON T.CODEMPRESA = D.CODEMPRESA AND T.CODCLIENTE = D.CODCLIENTE"
                     " AND T.NUMDOCORIG = D.NUMDOCORIG"
                     " WHERE COALESCE(D.SITUACAO, '') NOT IN ('1', '6')"
                     " OR (COALESCE(D.NOSSONUMERO, '') <> '' AND COALESCE(D.GEROUREMESSA, '') <> 'S')"
                     " GROUP BY D.CODEMPRESA, D.CODCLIENTE, D.NUMDOCORIG, T.TOTAL_DOCTO, T.TOTAL_DESC, T.TOTAL_PAGO,"
                     " T.TOTAL_DEVOL");
            t.ParamByName("CODEMPRESA").AsString(troca.Codempresa);
            t.ParamByName("CODCLIENTE").AsString(item.Codclienteorigem);
            t.ParamByName("NUMDOCORIG").AsString(chave);
            t.Open();
            if (!t.Eof()) {
                // SUM and MAX yield null when all their values are null, and the subtraction then
                // does too; that counts as 0.
                const double aberto = t.FieldByName("TOTAL_ABERTO").IsNull() ? 0 : t.FieldByName("TOTAL_ABERTO").AsFloat();
                // A line may read "01000123/01/000007/01/50/200": 50 exchanged against 200 open.
                // It is added before the writes, so it stays in the list even if they fail.
                TotaisPedidos.push_back(chave + "/" + troca.Codempresa + "/" + item.Codclienteorigem + "/" +
                                        item.Tipodoctoorigem + "/" + plat::FloatToStr(item.Valor) + "/" +
                                        plat::FloatToStr(aberto));
            }
        }
        // The movement mark and the abatement share one unit, so neither stands without the other.
        EmTransacaoDoItem(conexao_, "ABATERDOCUREC", [&] {
            plat::db::Query m(conexao_);
            // Marks the movements of receivables whose value is already zero. It runs before the
            // procedure and so judges VALORDOCTO as it was before this item's abatement; run
            // afterwards, it could also catch documents the procedure had just changed.
            m.SetSQL("UPDATE MOVIREC SET TIPOMOV = '09' WHERE MOVIREC.CODEMPRESA = :CODEMPRESA"
                     " AND MOVIREC.CODCLIENTE = :CODCLIENTE AND EXISTS (SELECT 1 FROM DOCUREC D"
                     " WHERE D.CODCLIENTE = MOVIREC.CODCLIENTE AND D.CODEMPRESA = MOVIREC.CODEMPRESA"
                     " AND D.TIPODOCTO = MOVIREC.TIPODOCTO AND D.CODDOCTO = MOVIREC.CODDOCTO"
                     " AND D.NUMDOCORIG = :NUMDOCORIG AND D.VALORDOCTO = 0)");
            m.ParamByName("CODEMPRESA").AsString(troca.Codempresa);
            m.ParamByName("CODCLIENTE").AsString(item.Codclienteorigem);
            m.ParamByName("NUMDOCORIG").AsString(chave);
            m.ExecSQL();

            plat::db::Query p(conexao_);
            // The item's whole value goes in one call; how it is spread over the documents is
            // decided in the database, and no result is read back.
            p.SetSQL("EXECUTE PROCEDURE SP_ABATER_DOCUREC_PROPORCIONAL(:PNUMDOCORIG, :PCODEMPRESA, :PCODCLIENTE,"
                     " :PVALORASERABATIDO)");
            p.ParamByName("PNUMDOCORIG").AsString(chave);
            p.ParamByName("PCODEMPRESA").AsString(item.Codempresadoctoorigem);
            p.ParamByName("PCODCLIENTE").AsString(item.Codclienteorigem);
            p.ParamByName("PVALORASERABATIDO").AsFloat(item.Valor);
            p.ExecSQL();
        });
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\r" + NomeClasse(e));
    }
}

// True means that the exchange has items, not that a value was restored: items without a key are
// skipped, and an UPDATE that matches no row passes silently.
bool TDocurecDao::existeDocurecOrigemTroca(const std::string& idTroca) {
    struct Item {
        TTroca_item item;
        std::string codEmpresa;
    };
    // The items are read to the end first and the query goes out of scope, so no cursor is open
    // while the loop below starts and ends its transactions.
    std::vector<std::unique_ptr<Item>> itens;
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT TI.CODDOCTOORIGEM, TI.TIPODOCTOORIGEM, TI.CODCLIENTEORIGEM, TC.CODEMPRESA FROM TROCA_ITEM TI"
                 " INNER JOIN TROCA_CAB TC ON TC.IDTROCA = TI.IDTROCA WHERE TI.IDTROCA = :PIDTROCA");
        q.ParamByName("PIDTROCA").AsString(idTroca);
        for (q.Open(); !q.Eof(); q.Next()) {
            auto i = std::make_unique<Item>();
            i->item.Coddoctoorigem = q.Fields(0).AsString();
            i->item.Tipodoctoorigem = q.Fields(1).AsString();
            i->item.Codclienteorigem = q.Fields(2).AsString();
            i->codEmpresa = q.Fields(3).AsString();
            itens.push_back(std::move(i));
        }
    }
    if (itens.empty()) return false;

    for (const auto& i : itens) {
        std::string chave;
        // An invoice that is no longer found is passed over, and the remaining items are still
        // restored.
        if (!chaveDocumentoOrigem(i->item, i->codEmpresa, false, chave)) continue;
        try {
            EmTransacaoDoItem(conexao_, "RESTAURADOCUREC", [&] {
                plat::db::Query u(conexao_);
                // A document abated from 100 to 60 holds VALORDOCTO 60 and VALORORIGABATIMENTO
                // 100; it returns to 100 and 0. It then no longer meets the last condition, so a
                // second item of the same sale, or a second run, changes nothing. A null
                // GEROUREMESSA counts as not sent, while a null VALORORIGABATIMENTO keeps the row
                // out.
                u.SetSQL("UPDATE DOCUREC SET VALORDOCTO = VALORORIGABATIMENTO, SITUACAO = '1', VALORORIGABATIMENTO = 0"
                         " WHERE NUMDOCORIG = :NUMDOCORIG AND CODEMPRESA = :CODEMPRESA AND CODCLIENTE = :CODCLIENTE"
                         " AND COALESCE(GEROUREMESSA, '') <> 'S' AND VALORDOCTO < VALORORIGABATIMENTO");
                u.ParamByName("NUMDOCORIG").AsString(chave);
                u.ParamByName("CODEMPRESA").AsString(i->codEmpresa);
                u.ParamByName("CODCLIENTE").AsString(i->item.Codclienteorigem);
                u.ExecSQL();
            });
        } catch (const std::exception& e) {
            // Stops at the first failing item. Those restored before it stay restored unless the
            // caller rolls back its own transaction.
            throw plat::Exception(std::string("Erro ao atualizar abatimento: ") + e.what());
        }
    }
    return true;
}

namespace {
// Created on first use, so it can be set from other static initialisers whatever their order. The
// one factory is shared by the whole program.
TFabricaDocurecDao& Fabrica() {
    static TFabricaDocurecDao f;
    return f;
}
} // namespace

TFabricaDocurecDao DefineFabricaDocurecDao(TFabricaDocurecDao fabrica) {
    // The old factory is moved out before the slot is overwritten; handing the returned value back
    // to this function restores it.
    TFabricaDocurecDao anterior = std::move(Fabrica());
    Fabrica() = std::move(fabrica);
    return anterior;
}

std::unique_ptr<TDocurecDao> CriaDocurecDao(plat::db::Connection& conexao) {
    // An empty function tests false, which leads to the standard store.
    if (Fabrica()) return Fabrica()(conexao);
    return std::make_unique<TDocurecDao>(conexao);
}

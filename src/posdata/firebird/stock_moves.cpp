// Stock movements of the sale through the base's stock procedure: the write-off of each item at
// the closing (kits by component, product subdivisions through their own write-off), the return
// of a cancelled coupon's products, the move of the coupon's movements to its real customer, and
// the billing header ENCEFAT of the coupon.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/conexao.h"
#include "dav-documents/baixa/itembaixarbo.h"
#include "pos-model/item.h"
#include "records/produto.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/random/random.h"
#include "platform/text/text.h"
#include "sale/convert.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/estoque_venda.h"
#include "posdata/firebird/storedproc.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// Only a database error that reports a deadlock, an update conflict or a lock conflict counts as
// worth retrying. The cast gives null for every other exception type, so those count as final.
bool ErroDeBloqueio(const std::exception& e) {
    const auto* db = dynamic_cast<const plat::db::DbError*>(&e);
    return db && (db->IsDeadlock() || db->IsUpdateConflict() || db->IsLockConflict());
}

// Fills every parameter of the stock procedure for one movement, with type "56" and agent type "C"
// fixed. The callers pass "I" to write stock off and "E" to return it. One statement serves many
// movements in a row, so a parameter left out here would keep the value of the previous product.
void Parametros(TSQLStoredProc& sp, const std::string& empresa, const std::string& codProd,
                const std::string& codGrade, const std::string& agente, const std::string& documento,
                double quantidade, double preco, const std::string& unidade, const std::string& operacao) {
    sp.SetParam("PCODEMPRESA", empresa);
    sp.SetParam("PCODPROD", codProd);
    sp.SetParam("PCODGRADE", codGrade);
    sp.SetParam("PDT_MOVIMENTO", consultas::DataMovimento());
    sp.SetParam("PTIPOAGENTE", "C");
    sp.SetParam("PCODIGOAGENTE", agente);
    sp.SetParam("PTIPOMOV", "56");
    sp.SetParam("PDOCUMENTO", documento);
    sp.SetParam("PQUANTIDADE", quantidade);
    sp.SetParam("PPRECOCUSTO", 0.0);
    sp.SetParam("PPRECOVENDA", preco);
    sp.SetParam("PPRECOENTRADA", 0.0);
    // A return sends a null PTURNO, while any other operation sends an empty string, which the
    // base does not treat as null.
    sp.SetParam("PTURNO", operacao == "E" ? plat::Variant::Null() : plat::Variant(std::string()));
    sp.SetParam("PUNIDADESAIDA", unidade);
    sp.SetParam("PCONVERTER_QUANT_PRECO", "S");
    sp.SetParam("PBAIXAR_OUTRO_PRODUTO", "S");
    sp.SetParam("POPERACAO", operacao);
}

// The grade a product line moves: none for a line with a write-off product or without grade.
std::string GradeMovimento(const classProduto::TProduto& p) {
    // "0000" is also the grade that kit components move under. MarcaItemMovimento filters on
    // CODGRADE, so it must be given this same value or it will not find the row just written.
    return !p.CodProdBaixa.empty() || p.TipoGrade == 2 ? std::string("0000") : p.GetCodGrade();
}

// The unit chosen on the line wins when it has a name; a line without one, or with a blank one,
// falls back to the product's own output unit.
std::string UnidadeMovimento(const classProduto::TProduto& p) {
    return p.Produnid && !p.Produnid->Unidade.empty() ? p.Produnid->Unidade : p.GetUnidadeSaida();
}

} // namespace

// Looks for one movement with exactly this product, agent and quantity. The quantity is part of
// the match, so a movement of 2 does not answer for a line of 3. With IdItem 0 the item condition
// is dropped and an equal movement of any line of the document is accepted.
bool TDmFireBird::ExisteMvGeralItem(const std::string& CodEmpresa, const std::string& Documento, int IdItem,
                                    double Quantidade, const std::string& TipoMov, const std::string& TipoAgente,
                                    const std::string& CodProd, const std::string& CodigoAgente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    std::string sql =
        "SELECT FIRST 1 1 FROM MVGERAL WHERE MVGERAL.CODEMPRESA = :PCODEMPRESA AND MVGERAL.DOCUMENTO = :PDOCUMENTO "
        "AND MVGERAL.CODIGOAGENTE = :PCODIGOAGENTE AND MVGERAL.CODPROD = :PCODPROD AND MVGERAL.TIPOAGENTE = "
        ":PTIPOAGENTE AND MVGERAL.TIPOMOV = :PTIPOMOV AND MVGERAL.QUANTIDADE = :PQUANTIDADE";
    if (IdItem != 0) sql += " AND MVGERAL.ID_ITEM = :pIditem";
    q->SetSQL(sql);
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PDOCUMENTO").AsString(Documento);
    q->ParamByName("PCODIGOAGENTE").AsString(CodigoAgente);
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->ParamByName("PTIPOAGENTE").AsString(TipoAgente);
    q->ParamByName("PTIPOMOV").AsString(TipoMov);
    q->ParamByName("PQUANTIDADE").AsFloat(Quantidade);
    // The parameter is in the text only when the item number is not zero, so this test must stay
    // the same as the one that extends the SQL above.
    if (IdItem != 0) q->ParamByName("pIditem").AsInteger(IdItem);
    q->Open();
    const bool existe = !q->Eof();
    LiberaQuery(q);
    return existe;
}

// Runs the procedure until it succeeds, fails for a reason other than a lock, or the operator
// gives up. There is no upper limit of attempts: as long as the operator answers yes, the loop
// goes on.
void TDmFireBird::ExecutaComRetentativa(TSQLStoredProc& Sp) {
    int tentativas = 0;
    for (;;) {
        try {
            Sp.ExecProc();
            return;
        } catch (const std::exception& e) {
            // Rethrown as it came, so the caller still sees the original exception type.
            if (!ErroDeBloqueio(e)) throw;
            ++tentativas;
            // Attempts 1 to 9 are silent; the question comes at 10, 20, 30 and so on. A refusal
            // raises the text of the last lock error.
            if (tentativas % 10 == 0) {
                const std::string pergunta = "Erro ao Baixar Estoque:\rDeadlock após " + plat::IntToStr(tentativas) +
                                             " tentativas.\rDeseja continuar tentando?";
                if (ExibeMensagem(pergunta, tmConfirmacao, btSimNao) != mrSim) throw plat::Exception(e.what());
            }
            // The random part on top of the fixed 100 ms keeps two stations that blocked each
            // other from trying again in step.
            plat::Sleep(100 + static_cast<int>(plat::RandomInt(0, 499)));
        }
    }
}

namespace {

// Builds one statement that answers four questions about a line at once. RDB$DATABASE has a single
// row, so there is a result row in every case, and a column is null when its subselect finds
// nothing. The reader must therefore test each column for null and not the end of the data.
std::string SqlChecagemLinha(bool comItem) {
    std::string sql =
        "SELECT (SELECT FIRST 1 1 FROM MVGERAL WHERE MVGERAL.CODEMPRESA = :PCODEMPRESA AND MVGERAL.DOCUMENTO = "
        ":PDOCUMENTO AND MVGERAL.CODIGOAGENTE = :PCODIGOAGENTE AND MVGERAL.CODPROD = :PCODPROD AND "
        "MVGERAL.TIPOAGENTE = :PTIPOAGENTE AND MVGERAL.TIPOMOV = :PTIPOMOV AND MVGERAL.QUANTIDADE = :PQUANTIDADE";
    if (comItem) sql += " AND MVGERAL.ID_ITEM = :PIDITEM";
    sql += ") AS MOVIDO, (SELECT FIRST 1 1 FROM KITPADRAO WHERE CODKIT = :PCODPROD) AS KITPADRAO, "
           "(SELECT FIRST 1 1 FROM KITCAB WHERE CODPROD = :PCODPROD) AS KITCAB, "
           "(SELECT FIRST 1 1 FROM ITEMBAIXAR WHERE CODPRODBASE = :PCODPRODBASE) AS SUBDIVIDE FROM RDB$DATABASE";
    return sql;
}

// Whether the document has any movement of the sale's agent (a row of kind 0), and the kit (1, 2)
// and subdivision (3) rows of `produtos` products, padded with the last so that few statements
// serve every sale. Each table is read once for them all rather than once a product.
std::string SqlChecagemProdutos(std::size_t produtos) {
    // Parameter names are numbered from zero: for 3 products the list is ":PCODPROD0, :PCODPROD1,
    // :PCODPROD2". A count of zero would leave an empty IN list, which is not valid SQL; the
    // caller asks for at least 1.
    std::string codigos, bases;
    for (std::size_t k = 0; k < produtos; ++k) {
        codigos += (k ? ", :PCODPROD" : ":PCODPROD") + std::to_string(k);
        bases += (k ? ", :PCODPRODBASE" : ":PCODPRODBASE") + std::to_string(k);
    }
    // The product list stands in both kit branches under the same names, so the caller sets each
    // code once for the two. The first column tells the reader which branch a row came from.
    return "SELECT 0 AS TIPO, '' AS CODIGO FROM RDB$DATABASE WHERE EXISTS(SELECT 1 FROM MVGERAL WHERE "
           "MVGERAL.CODEMPRESA = :PCODEMPRESA AND MVGERAL.DOCUMENTO = :PDOCUMENTO AND MVGERAL.CODIGOAGENTE = "
           ":PCODIGOAGENTE AND MVGERAL.TIPOAGENTE = :PTIPOAGENTE AND MVGERAL.TIPOMOV = :PTIPOMOV) "
           "UNION ALL SELECT 1, CODKIT FROM KITPADRAO WHERE CODKIT IN (" + codigos + ") "
           "UNION ALL SELECT 2, CODPROD FROM KITCAB WHERE CODPROD IN (" + codigos + ") "
           "UNION ALL SELECT 3, CODPRODBASE FROM ITEMBAIXAR WHERE CODPRODBASE IN (" + bases + ")";
}

// Gives the agent set for the sale, or the default customer when none is set. The result is a
// reference into one of the two arguments, so it follows later changes to them and must not
// outlive them.
const std::string& AgenteMovimento(const TDmFireBird::TEstoqueVenda& venda, const TParamsEcf& params) {
    return venda.agente.empty() ? params.ClienteAv : venda.agente;
}

// A code as the base compares it: trailing blanks do not count.
std::string SemBrancosFinais(std::string codigo) {
    // For an empty or all-blank code the search returns npos, and npos + 1 wraps to 0, so the
    // whole text is erased. For "AB  " it returns 1 and the erase starts at 2.
    codigo.erase(codigo.find_last_not_of(' ') + 1);
    return codigo;
}

// Reads in a few statements what ChecaLinhaEstoque would otherwise ask line by line. It collects
// the distinct codes of the lines not cancelled, queries them in batches, and leaves in `venda`
// the kit and subdivision answers by product, the item numbers used once, and whether the document
// had no movement at all.
void LeLinhasVenda(plat::db::Query& q, TDmFireBird::TEstoqueVenda& venda, const std::string& empresa,
                   const std::string& documento, const std::string& agente) {
    venda.linhasLidas = true;
    // The key the answers were read for. ChecaLinhaEstoque compares it before using them, so
    // another document, company or agent does not receive answers that belong to this one.
    venda.empresaLida = empresa;
    venda.documentoLido = documento;
    venda.agenteLido = agente;
    TColProdutos& lista = ColProdutos();
    std::unordered_map<int, int> itens;
    std::vector<std::string> codigos;
    std::unordered_set<std::string> vistos;
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto& p = *lista.GetItem(i);
        // Cancelled lines are counted too, so a number shared between a cancelled line and a live
        // one does not pass as unique.
        ++itens[p.GetIdItem()];
        if (!p.Cancelado && vistos.insert(p.CodProd).second) codigos.push_back(p.CodProd);
    }
    // Stays true when no batch runs, which happens if every line is cancelled. The product map is
    // then empty as well, so ChecaLinhaEstoque finds no entry and asks the base for the line.
    bool semMovimento = true;
    std::unordered_set<std::string> kits, bases;
    for (std::size_t inicio = 0; inicio < codigos.size();) {
        const std::size_t restantes = codigos.size() - inicio;
        // Only three statement sizes exist. With 7 codes the size is 10 and 3 places are padded;
        // with 63 codes the first pass takes 50 and the second uses size 50 again for the
        // remaining 13.
        const std::size_t tamanho = restantes == 1 ? 1 : restantes <= 10 ? 10 : 50;
        const std::size_t usados = std::min(restantes, tamanho);
        q.SetSQL(SqlChecagemProdutos(tamanho));
        q.ParamByName("PCODEMPRESA").AsString(empresa);
        q.ParamByName("PDOCUMENTO").AsString(documento);
        q.ParamByName("PCODIGOAGENTE").AsString(agente);
        q.ParamByName("PTIPOAGENTE").AsString("C");
        q.ParamByName("PTIPOMOV").AsString("56");
        for (std::size_t k = 0; k < tamanho; ++k) {
            // Past the last real code the index stops at usados - 1. With 7 codes in a statement
            // of 10, places 7, 8 and 9 repeat the code at place 6, which adds nothing to an IN
            // list.
            const std::string& codigo = codigos[inicio + std::min(k, usados - 1)];
            const std::string n = std::to_string(k);
            q.ParamByName("PCODPROD" + n).AsString(codigo);
            q.ParamByName("PCODPRODBASE" + n).AsString(TItemBaixarBO::CodigoBase(codigo));
        }
        for (q.Open(); !q.Eof(); q.Next()) {
            const int tipo = q.Fields(0).AsInteger();
            // Kinds 1 and 2 both end in `kits`, since a product found in either kit table is a
            // kit. Codes are trimmed here and again at the lookup below, otherwise a blank-padded
            // column would not match the line's code.
            if (tipo == 0) semMovimento = false;
            else (tipo == 3 ? bases : kits).insert(SemBrancosFinais(q.Fields(1).AsString()));
        }
        q.Close();
        inicio += usados;
    }
    // Each code gets an entry, even when it is neither a kit nor subdivided, so a missing entry
    // means that the product was not read. The key is the untrimmed code, because the lookup uses
    // the line's CodProd as it stands. Whether the line moved is not set here, as the entries
    // serve only a document without movements.
    for (const std::string& codigo : codigos) {
        TDmFireBird::TChecagemEstoque& c = venda.produtos[codigo];
        c.kit = kits.count(SemBrancosFinais(codigo)) != 0;
        c.subdivide = bases.count(SemBrancosFinais(TItemBaixarBO::CodigoBase(codigo))) != 0;
    }
    // For item numbers 1, 2, 2 and 0 only 1 is kept. Lines that share a number, or have none, must
    // ask the base again: the write-off of an earlier line may since have created a movement that
    // matches them.
    for (const auto& [item, vezes] : itens)
        if (item != 0 && vezes == 1) venda.itensUnicos.insert(item);
    // Set last, after all batches have been read, so a failure halfway does not declare the
    // document free of movements.
    venda.documentoSemMovimento = semMovimento;
}

} // namespace

// Tells whether a line has already moved, whether it is a kit and whether it is subdivided. It
// uses the separate checks, the answers read for the whole sale, or one statement for the line, in
// that order of choice. The caller must first set the procedure name, the agent and the kit flags
// in `venda`, and may use `venda.sp` only after this call, which creates it.
TDmFireBird::TChecagemEstoque TDmFireBird::ChecaLinhaEstoque(TEstoqueVenda& venda, const classProduto::TProduto& p,
                                                             const std::string& empresa,
                                                             const std::string& documento) {
    if (!venda.sp) {
        venda.comId = venda.nome == "PGRAVA_MVGERAL_COM_ID";
        venda.sp = CriaStoredProc(venda.nome);
        try {
            // Compares addresses, not settings. The joined statement runs on one connection, so it
            // is used only when the shared connection and the module's own are the same object.
            venda.checagemUnica = &TConexao::getInstancia().getConexao() == CnMirvano.get();
        } catch (const std::exception&) {
            venda.checagemUnica = false;  // the checks one by one then fail as they always did
        }
    }
    TChecagemEstoque checagem;
    const int idItem = p.GetIdItem();
    const std::string& agente = AgenteMovimento(venda, params_);
    // This path leaves `subdivide` unset; GravaMvGeral looks at checagemUnica and asks
    // TItemBaixarBO itself in that case.
    if (!venda.checagemUnica) {
        checagem.movido = ExisteMvGeralItem(empresa, documento, idItem, p.Quantidade, "56", "C", p.CodProd, agente);
        checagem.kit = VerificaKit(p.CodProd);
        if (!checagem.movido && checagem.kit) checagem.movido = KitMovido(venda, p, empresa, documento);
        return checagem;
    }
    // The query is kept in `venda` and reused for the following lines of the sale.
    if (!venda.checagem) CriaQuery(venda.checagem);
    plat::db::Query& q = *venda.checagem;
    try {
        if (venda.linhasDaVenda) {
            if (!venda.linhasLidas) LeLinhasVenda(q, venda, empresa, documento, agente);
            // If one of these conditions fails, the line goes on to its own statement below. The
            // answers read earlier stay valid as the closing writes, because a line with a unique
            // item number cannot match a movement marked with another number.
            if (venda.documentoSemMovimento && venda.itensUnicos.count(idItem) && empresa == venda.empresaLida &&
                documento == venda.documentoLido && agente == venda.agenteLido) {
                auto it = venda.produtos.find(p.CodProd);
                // No KitMovido is needed here: a document without any movement has none for the
                // components either.
                if (it != venda.produtos.end()) return it->second;
            }
        }
        q.SetSQL(SqlChecagemLinha(idItem != 0));
        q.ParamByName("PCODEMPRESA").AsString(empresa);
        q.ParamByName("PDOCUMENTO").AsString(documento);
        q.ParamByName("PCODIGOAGENTE").AsString(agente);
        q.ParamByName("PCODPROD").AsString(p.CodProd);
        q.ParamByName("PTIPOAGENTE").AsString("C");
        q.ParamByName("PTIPOMOV").AsString("56");
        q.ParamByName("PQUANTIDADE").AsFloat(p.Quantidade);
        if (idItem != 0) q.ParamByName("PIDITEM").AsInteger(idItem);
        q.ParamByName("PCODPRODBASE").AsString(TItemBaixarBO::CodigoBase(p.CodProd));
        q.Open();
        checagem.movido = !q.FieldByName("MOVIDO").IsNull();
        checagem.kit = !q.FieldByName("KITPADRAO").IsNull() || !q.FieldByName("KITCAB").IsNull();
        checagem.subdivide = !q.FieldByName("SUBDIVIDE").IsNull();
        q.Close();
    } catch (const std::exception& e) {
        // The query outlives this call inside `venda`, so it is closed before the error leaves,
        // ready for the next line.
        q.Close();
        throw plat::Exception(std::string("Erro ao verificar Kit:\r") + e.what());
    }
    // A kit is written under the codes of its components, so a search by the kit's own code finds
    // nothing even after it has moved.
    if (!checagem.movido && checagem.kit) checagem.movido = KitMovido(venda, p, empresa, documento);
    return checagem;
}

// Chooses the components a kit line was moved with: the line's own when the sale says so and there
// are some, otherwise those from the base. The pointer returned is not owned by the caller. It may
// point into `buscados`, which must live as long as it is used, and it is null when the search
// brings nothing.
TComponentesKit* TDmFireBird::ComponentesMovidos(const TEstoqueVenda& venda, const classProduto::TProduto& p,
                                                 std::unique_ptr<TComponentesKit>& buscados) {
    if (venda.kitDaLinha && p.Kit && p.Kit->Count() > 0) return p.Kit.get();
    buscados = BuscaComponentesKit(p.CodProd);
    return buscados.get();
}

bool TDmFireBird::KitMovido(const TEstoqueVenda& venda, const classProduto::TProduto& p, const std::string& empresa,
                            const std::string& documento) {
    std::unique_ptr<TComponentesKit> buscados;
    TComponentesKit* componentes = ComponentesMovidos(venda, p, buscados);
    // The closing writes all of a line's components in one transaction: one found means all were.
    for (int i = 0; componentes && i < componentes->Count(); ++i) {
        const TComponenteKit& c = *componentes->GetItem(i);
        // Must give the figure that was written, as the match is exact. For 2 kits with 3 of a
        // component it looks for 6, or for 3 when the sale records the component's own quantity.
        const double quantidade = venda.quantidadeDoComponente ? c.GetQuantidade() : p.Quantidade * c.GetQuantidade();
        if (ExisteMvGeralItem(empresa, documento, p.GetIdItem(), quantidade, "56", "C", c.GetCodProd(),
                              AgenteMovimento(venda, params_)))
            return true;
    }
    return false;
}

// Puts the line's item number on the movement the procedure has just written, so that
// ExisteMvGeralItem can later find it by that number.
void TDmFireBird::MarcaItemMovimento(const std::string& empresa, const std::string& documento,
                                     const std::string& codProd, const std::string& codGrade,
                                     const std::string& agente, int idItem) {
    if (idItem == 0) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Only rows still without a number are touched. When a product is sold on items 1 and 2, the
    // row of item 1 is already marked when item 2 is written. This holds only if each write is
    // marked before the next one of the same product.
    q->SetSQL("UPDATE MVGERAL SET ID_ITEM = :PIDITEM WHERE CODEMPRESA = :PCODEMPRESA AND DOCUMENTO = "
              ":PDOCUMENTO AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE AND TIPOMOV = '56' AND "
              "TIPOAGENTE = 'C' AND CODIGOAGENTE = :PCODIGOAGENTE AND (ID_ITEM IS NULL OR ID_ITEM = 0)");
    q->ParamByName("PIDITEM").AsInteger(idItem);
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->ParamByName("PDOCUMENTO").AsString(documento);
    q->ParamByName("PCODPROD").AsString(codProd);
    q->ParamByName("PCODGRADE").AsString(codGrade);
    q->ParamByName("PCODIGOAGENTE").AsString(agente);
    q->ExecSQL();
    LiberaQuery(q);
}

// Writes off the stock of one line, given by its zero-based position in the product list. A line
// whose movement already exists is left alone, so the closing can be repeated without moving it
// twice.
void TDmFireBird::GravaMvGeral(int Indice) {
    // Used when there is no state for the whole sale, or when that state is tied to another
    // procedure. The checks then start afresh for this line alone.
    TEstoqueVenda propria;
    // A sale moving through the other procedure keeps its statement to itself.
    const bool daVenda = estoqueVenda_ && (estoqueVenda_->nome.empty() || estoqueVenda_->nome == "PGRAVA_MVGERAL");
    TEstoqueVenda& venda = daVenda ? *estoqueVenda_ : propria;
    try {
        classProduto::TProduto& p = *ColProdutos().GetItem(Indice);
        const std::string empresa = vendas::Empresa(params_);
        const std::string documento = vendas::Documento(params_);
        const std::string agente = params_.ClienteAv;
        if (venda.nome.empty()) venda.nome = "PGRAVA_MVGERAL";
        // Reset on each call because the state is shared. The two values make KitMovido look for
        // base components at line quantity times component quantity, which is what the loop below
        // writes.
        venda.kitDaLinha = venda.quantidadeDoComponente = false;
        venda.agente = agente;
        const TChecagemEstoque checagem = ChecaLinhaEstoque(venda, p, empresa, documento);
        if (checagem.movido) return;

        TEncerramento* enc = vendas::Encerramento();
        // Without a closing or an operation type, the stock does move; only an operation that says
        // not to update it stops the line here.
        if (enc && enc->TipoOperacao && !enc->TipoOperacao->AtualEst) return;
        if (params_.ImportaPedido == "S" && p.CanceladoPedido) return;
        if (p.TipoProd == "S") return;

        // The item's own number: the controller's current index no longer follows the items while
        // the closing moves them one after the other.
        if (p.GetControleSerie() == "S") GravaControleSerie(p.CodProd, p.Seriais.get(), p.PrecoUnit, Indice + 1);

        TSQLStoredProc* sp = venda.sp.get();
        if (checagem.kit) {
            // The kit's own code gets no movement. Each component moves separately: 2 kits with 3
            // of a component write off 6 of it, at the component's price but in the unit of the
            // kit line.
            std::unique_ptr<TComponentesKit> componentes = BuscaComponentesKit(p.CodProd);
            for (int i = 0; componentes && i < componentes->Count(); ++i) {
                const TComponenteKit& c = *componentes->GetItem(i);
                Parametros(*sp, empresa, c.GetCodProd(), "0000", agente, documento, p.Quantidade * c.GetQuantidade(),
                           c.GetPreco(), UnidadeMovimento(p), "I");
                ExecutaComRetentativa(*sp);
                MarcaItemMovimento(empresa, documento, c.GetCodProd(), "0000", agente, p.GetIdItem());
            }
        } else if (venda.checagemUnica ? checagem.subdivide : TItemBaixarBO::get().possuiItensABaixar(p.CodProd)) {
            // A subdivided product goes wholly through its own write-off: the procedure statement,
            // the item marking and the lots below are not used for it.
            std::unique_ptr<TItem> item = TConvert::getInstancia().ProdutoParaItem(empresa, p, documento, agente);
            TItemBaixarBO::get().baixarEstoque(*item);
        } else {
            Parametros(*sp, empresa, p.CodProd, GradeMovimento(p), agente, documento, p.Quantidade, p.PrecoUnit,
                       UnidadeMovimento(p), "I");
            ExecutaComRetentativa(*sp);
            MarcaItemMovimento(empresa, documento, p.CodProd, GradeMovimento(p), agente, p.GetIdItem());
            GravaLotesItem(p.Lotes.get(), Indice);
        }
    } catch (const std::exception& e) {
        // The new exception no longer carries the database error type, so a caller cannot
        // recognise a lock from it. Retrying has to happen inside, in ExecutaComRetentativa.
        throw plat::Exception(std::string("Erro ao baixar estoque:\r") + e.what());
    }
}

// ---- Stock return of a cancelled coupon ----------------------------------------------------

bool TDmFireBird::VerificaSerieProduto(classProduto::TProduto* /*Produto*/, int /*Opcao*/) { return false; }

// The customer of a CF-e is the one of its order "56" (numbered by the device's document), as a
// note's is the note's: a cancellation returns the serials and books the stock back to them.
std::string TDmFireBird::BuscaClienteCfe(const std::string& Documento) {
    // Grouped sales stay under the default customer, so the order is not consulted.
    if (params_.AgruparVendas == "S") return params_.ClienteAv;
    std::string cliente = params_.ClienteAv;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODCLIENTE FROM PEDIDOC WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = '56' AND "
              "CODPEDIDO = :PCODPEDIDO");
    q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
    q->ParamByName("PCODPEDIDO").AsString(plat::Trim(Documento));
    q->Open();
    // The default customer remains both when the order is not found and when its customer code is
    // blank.
    if (!q->Eof()) {
        const std::string codigo = plat::Trim(q->FieldByName("CODCLIENTE").AsString());
        if (!codigo.empty()) cliente = codigo;
    }
    return cliente;
}

void TDmFireBird::EstornaEstoqueItens() {
    TColProdutos& lista = ColProdutos();
    for (int i = 0; i < lista.Count(); ++i) EstornaMvGeralProduto(lista.GetItem(i), false, 0);
}

// Returns the stock of one line with operation "E", along the same three ways as GravaMvGeral: kit
// components, subdivision or the product itself. It does not ask whether a return was already
// booked, so it must be called once for each line.
void TDmFireBird::EstornaMvGeralProduto(classProduto::TProduto* produto, bool origemAlternativa, int opcaoSerie) {
    classProduto::TProduto& p = *produto;
    const std::string empresa = vendas::Empresa(params_);
    try {
        TJixImp& d = paf::Dispositivo();
        // A note is recorded under its own number (8 digits), not the device's 6-digit coupon.
        if (params_.UsaNFCe || params_.UsaNFSe) CodClienteCupom = BuscaClienteNota(NotaAtual().Numero);
        else if (params_.UsaSatCfe || params_.UsaMFe) CodClienteCupom = BuscaClienteCfe(vendas::Documento(params_));
        else CodClienteCupom = BuscaClienteCupom(d.getNumeroCupom());
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar recuperar o código do Cliente:\r") + e.what());
    }
    try {
        PedidoCupomCancelado = BuscaPedidoImportado();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar recuperar os dados do pedido cancelado:\r") +
                              e.what());
    }
    // This test comes after the two searches on purpose of order: CodClienteCupom and
    // PedidoCupomCancelado are filled even for a line that has no stock to return.
    if (p.TipoProd == "S" || p.Cancelado) return;

    if (p.GetControleSerie() == "S" && !VerificaSerieProduto(&p, opcaoSerie))
        CancelaControleSerie(p.CodProd, p.Seriais.get());

    std::unique_ptr<TSQLStoredProc> sp = CriaStoredProc("PGRAVA_MVGERAL");
    // The return goes to the coupon's customer and not to the default one, since
    // GravaMovimentoAgente has moved the coupon's movements to that customer.
    std::string agente = CodClienteCupom;
    std::string documento = vendas::Documento(params_);
    // With this option the caller must have placed the agent in Referencia and the document in
    // RefFabricante; both fields are read here as the key of the movement.
    if (origemAlternativa) {
        agente = p.Referencia;
        documento = p.RefFabricante;
    }
    // A failure of the stock procedure fails the cancellation: going on would cancel the coupon
    // with its stock not returned.
    if (VerificaKit(p.CodProd)) {
        std::unique_ptr<TComponentesKit> componentes = BuscaComponentesKit(p.CodProd);
        for (int i = 0; componentes && i < componentes->Count(); ++i) {
            const TComponenteKit& c = *componentes->GetItem(i);
            Parametros(*sp, empresa, c.GetCodProd(), "0000", agente, documento, p.Quantidade * c.GetQuantidade(),
                       c.GetPreco(), p.GetUnidadeSaida(), "E");
            // Called directly, without the retries of the write-off, so a lock error ends the
            // return at once.
            sp->ExecProc();
        }
    } else if (TItemBaixarBO::get().possuiItensABaixar(p.CodProd)) {
        std::unique_ptr<TItem> item = TConvert::getInstancia().ProdutoParaItem(empresa, p, documento, agente);
        TItemBaixarBO::get().estornarItem(*item);
    } else {
        Parametros(*sp, empresa, p.CodProd, GradeMovimento(p), agente, documento, p.Quantidade, p.PrecoUnit,
                   p.GetUnidadeSaida(), "E");
        sp->ExecProc();
        if (p.Lotes) ExcluiLotesItem(p.Lotes.get(), p.GetIdItem());
    }
    LiberaObjeto(sp);
}

// Moves the coupon's movements from the default customer to the one of the closing. It has to run
// after every line has been written: GravaMvGeral writes and searches under the default customer,
// and would no longer find rows already moved.
void TDmFireBird::GravaMovimentoAgente() {
    if (params_.AgruparVendas == "S") return;
    TEncerramento* enc = vendas::Encerramento();
    const std::string cliente = enc && enc->Cliente ? enc->Cliente->CodCliente : std::string();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Update MvGeral Set CodigoAgente = :PCodigoAgente Where CodEmpresa = :PCodEmpresa And Dt_Movimento = "
              ":PDt_Movimento And TipoAgente = 'C' And CodigoAgente = :PClienteAv And TipoMov = '56' And Documento = "
              ":PDocumento");
    q->ParamByName("PCodigoAgente").AsString(cliente);
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    // The date is part of the match, so it must be the same movement date the lines were written
    // with.
    q->ParamByName("PDt_Movimento").AsDate(consultas::DataMovimento());
    q->ParamByName("PClienteAv").AsString(params_.ClienteAv);
    q->ParamByName("PDocumento").AsString(vendas::Documento(params_));
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a atualização do Cliente na MvGeral: \r") +
                              e.what());
    }
    LiberaQuery(q);
}

// Deletes the movements held under the imported order's own company, customer, number and type.
// Without a closing or an imported order it does nothing.
void TDmFireBird::ExcluiMvGeralPedidoImportado() {
    TEncerramento* enc = vendas::Encerramento();
    if (!enc || !enc->Pedido) return;
    const TPedido& pedido = *enc->Pedido;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Delete From MvGeral Where CodEmpresa = :PCodEmpresa And CodigoAgente = :PCodigoAgente And Documento = "
              ":PDocumento And TipoMov = :PTipoMov And TipoAgente = 'C'");
    q->ParamByName("PCodEmpresa").AsString(pedido.CodEmpresa);
    q->ParamByName("PCodigoAgente").AsString(pedido.CodCliente);
    q->ParamByName("PDocumento").AsString(pedido.CodPedido);
    q->ParamByName("PTipoMov").AsString(pedido.TipoPedido);
    q->ExecSQL();
    LiberaQuery(q);
}

// ---- Billing header ------------------------------------------------------------------------

void TDmFireBird::GravaEncefat() {
    // Writes the coupon's billing header from the closing in progress. This check stands outside
    // the try, so its message, which already has the prefix, is not wrapped a second time.
    TEncerramento* enc = vendas::Encerramento();
    if (!enc) throw plat::Exception("Erro ao gravar dados da ENCEFAT: \rNenhum encerramento de cupom está em andamento.");
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(SqlGravaEncefat());
        q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
        q->ParamByName("PTIPOPEDIDO").AsString("56");
        // Electronic documents are numbered by the device; the others use the sale's document
        // number.
        const bool eletronico = params_.UsaNFCe || params_.UsaSatCfe || params_.UsaMFe || params_.UsaNFSe;
        q->ParamByName("PCODPEDIDO")
            .AsString(eletronico ? paf::Dispositivo().getNumeroCupom() : vendas::Documento(params_));
        q->ParamByName("PDT_MOVIMENTO").AsDate(consultas::DataMovimento());
        std::string vendedor = enc->Vendedor ? enc->Vendedor->CodVendedor : std::string();
        if (vendedor.empty()) vendedor = vendas::VendedorOperador();
        q->ParamByName("PCODVENDEDOR").AsString(vendedor);
        // One field of the closing holds both amounts. A value of 5 with "D" gives discount 5 and
        // surcharge 0; with any other indicator it gives 0 and 5.
        const bool desconto = enc->IndicadorDescAcresc == "D";
        q->ParamByName("PVLRDESCONTO").AsFloat(desconto ? enc->VlrDescAcresc : 0.0);
        q->ParamByName("PVLRACRESCIMO").AsFloat(desconto ? 0.0 : enc->VlrDescAcresc);
        q->ParamByName("PVLRCHEQUE").AsFloat(enc->VlrCheque);
        q->ParamByName("PVLRCHPREDATADO").AsFloat(enc->VlrChPreDatado);
        q->ParamByName("PVLRCONVENIO").AsFloat(enc->VlrConvenio);
        q->ParamByName("PVLRDINHEIRO").AsFloat(enc->VlrDinheiro);
        q->ParamByName("PVLRTROCO").AsFloat(enc->VlrTroco);
        q->ParamByName("PVLRRECEBER").AsFloat(enc->VlrReceber);
        q->ParamByName("PVLRCARTAO").AsFloat(enc->VlrCartao);
        q->ParamByName("PVLRFINANC").AsFloat(enc->VlrFinanc);
        q->ParamByName("PVLRFINLIQ").AsFloat(enc->VlrFinLiq);
        q->ParamByName("PVLRTICKET").AsFloat(enc->VlrTicket);
        q->ParamByName("PVLRCARTAFRETE").AsFloat(enc->VlrCartaFrete);
        q->ParamByName("POBSERVACAO").AsString(enc->TextoLivre);
        q->ParamByName("PCODCLIENTE")
            .AsString(params_.AgruparVendas == "S" || !enc->Cliente ? params_.ClienteAv : enc->Cliente->CodCliente);
        // "000" needs some cash and nothing to receive later; other payments do not matter, so 20
        // in cash and 30 by card still give "000". Otherwise the term comes from the payment
        // condition, or stays empty when there is none.
        const double aPrazo = enc->VlrReceber;
        std::string prazo;
        if (aPrazo == 0 && enc->VlrDinheiro > 0) prazo = "000";
        else if (enc->Receber && enc->Receber->CondPag) prazo = enc->Receber->CondPag->CodPrazo;
        q->ParamByName("PCODPRAZO").AsString(prazo);
        // The statement does not have these parameters in every case, so each is looked up before
        // it is set. The first agreement replaces the first card's code when the sale has both,
        // and only an agreement fills PMATRICULA and PCONVENIADO.
        if (q->FindParam("PCONVENIO")) {
            std::string convenio;
            if (enc->Cartoes && enc->Cartoes->Count() > 0) convenio = enc->Cartoes->GetItem(0)->Codigo;
            if (enc->Convenios && enc->Convenios->Count() > 0) {
                const TConvenio& c = *enc->Convenios->GetItem(0);
                convenio = c.Codigo;
                q->ParamByName("PMATRICULA").AsString(c.Matricula);
                q->ParamByName("PCONVENIADO").AsString(c.Conveniado);
            }
            q->ParamByName("PCONVENIO").AsString(convenio);
        }
        q->ParamByName("PCODIGOOPERADOR").AsString(vendas::CodigoOperador());
        if (q->FindParam("PTURNO")) q->ParamByName("PTURNO").AsString(BuscaCaixaAberto());
        // Takes up to 15 characters from position 63 of the text BuscaTurnoVendedor returns, so a
        // change to that text's layout must be followed here.
        if (q->FindParam("PCONTROLE"))
            q->ParamByName("PCONTROLE")
                .AsString(plat::Trim(plat::Copy(BuscaTurnoVendedor(vendas::VendedorOperador(), false), 63, 15)));
        // The exchange the imported-order record carries, by its number (the column is numeric).
        q->ParamByName("PTROCA").AsFloat(enc->Pedido ? enc->Pedido->Inteiro : 0);
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao gravar dados da ENCEFAT: \r") + e.what());
    }
    LiberaQuery(q);
}

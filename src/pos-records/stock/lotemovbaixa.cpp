/*
 * Keeps lot movement rows and links each one read to its lot. A movement can own its lot or borrow
 * one, and a list keeps alive the movements its searches create. The data-access class checks
 * once, when built, whether the table has the ID_LOTE column, and inserts follow that answer.
 * Reading fills the record from the row, then looks for the lot in steps, from the closest match
 * to the loosest. Deletes work by item, with or without the lot code, and false means no row
 * matched.
 */
#include "pos-records/stock/lotemovbaixa.h"

#include "core/campoutil.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/stock/lotesdao.h"

MV_PUBLISHED(TLotemovbaixa,
    MV_PROP(CodEmpresa),
    MV_PROP(Tipomov),
    MV_PROP(Documento),
    MV_PROP(CodProd),
    MV_PROP(CodCliente),
    MV_PROP(Dt_movimento),
    MV_PROP(Quantidade),
    MV_PROP(Quantenviadacons),
    MV_PROP(Quantfatemcons),
    MV_PROP(Doctoorig),
    MV_PROP(Id_item),
    MV_PROP(Quantreservada),
    MV_PROP(Codlote),
    MV_PROP(QuantPrevista),
    MV_PROP(ID_Lote),
    MV_PROP(Dt_Fabricacao),
    MV_PROP(Dt_Validade),
    MV_PROP(CodLoteOrigem),
    MV_PROP(DataAlteracaoLote),
    MV_PROP(HoraAlteracaoLote),
    MV_PROP(UsuarioQueAlterouLote))

MV_PUBLISHED(TColLotemovbaixa)

TLotemovbaixa::TLotemovbaixa() = default;
TLotemovbaixa::~TLotemovbaixa() = default;

// Borrows the lot, which must then outlive its use here. Passing the lot already owned keeps it,
// since freeing it first would leave lote_ pointing at a destroyed object. Any other pointer, null
// included, frees the owned one.
void TLotemovbaixa::SetLote(TLotes* lote) {
    if (lote != loteProprio_.get()) loteProprio_.reset();
    lote_ = lote;
}

// Takes over the lot and frees the one owned before. lote_ is read from loteProprio_ after the
// move, since the argument is empty by then; a null argument leaves no lot.
void TLotemovbaixa::SetLote(std::unique_ptr<TLotes> lote) {
    loteProprio_ = std::move(lote);
    lote_ = loteProprio_.get();
}

TColLotemovbaixa::TColLotemovbaixa() = default;
TColLotemovbaixa::~TColLotemovbaixa() = default;

TLotemovbaixa* TColLotemovbaixa::GetItem(int indice) const {
    if (indice < 0 || indice >= Count())
        throw plat::EListError("List index out of bounds (" + std::to_string(indice) + ")");
    return itens_[static_cast<std::size_t>(indice)];
}

TLotemovbaixa* TColLotemovbaixa::adicionar(std::unique_ptr<TLotemovbaixa> movimento) {
    TLotemovbaixa* p = movimento.get();
    proprios_.push_back(std::move(movimento));
    itens_.push_back(p);
    return p;
}

namespace {

const char* const kClasse = "TLotemovbaixaDaoImpl";

} // namespace

// Asks the database once per object whether ID_LOTE exists, so inserir doesn't repeat the check. A
// column added later is seen only by objects built afterwards.
TLotemovbaixaDaoImpl::TLotemovbaixaDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {
    try {
        temIdLote_ = TCampoUtil::existeCampo(conexao_, "LOTEMOVBAIXA", "ID_LOTE");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao instanciar ") + kClasse + ".\r" + e.what());
    }
}

// The last four columns are read only when the result has them; otherwise those fields keep their
// initial values. ID_LOTE isn't read here: the callers find the lot by its code and dates.
void TLotemovbaixaDaoImpl::LeColunas(plat::db::Query& q, TLotemovbaixa& m) {
    using namespace dbacesso;
    m.CodEmpresa = LeTexto(q, "CODEMPRESA");
    m.Tipomov = LeTexto(q, "TIPOMOV");
    m.Documento = LeTexto(q, "DOCUMENTO");
    m.CodProd = LeTexto(q, "CODPROD");
    m.CodCliente = LeTexto(q, "CODCLIENTE");
    m.Dt_movimento = LeDataHora(q, "DT_MOVIMENTO");
    m.Quantidade = LeReal(q, "QUANTIDADE");
    m.Quantenviadacons = LeReal(q, "QUANTENVIADACONS");
    m.Quantfatemcons = LeReal(q, "QUANTFATEMCONS");
    m.Doctoorig = LeTexto(q, "DOCTOORIG");
    m.Id_item = LeInteiro(q, "ID_ITEM");
    m.Quantreservada = LeReal(q, "QUANTRESERVADA");
    m.QuantPrevista = LeReal(q, "QUANTPREVISTA");
    m.Codlote = LeTexto(q, "CODLOTE");
    m.Dt_Fabricacao = LeDataHora(q, "DT_FABRICACAO");
    m.Dt_Validade = LeDataHora(q, "DT_VALIDADE");
    if (TemCampo(q, "CODLOTEORIGEM")) m.CodLoteOrigem = LeTexto(q, "CODLOTEORIGEM");
    if (TemCampo(q, "DATAALTERACAOLOTE")) m.DataAlteracaoLote = LeDataHora(q, "DATAALTERACAOLOTE");
    if (TemCampo(q, "HORAALTERACAOLOTE")) m.HoraAlteracaoLote = LeTexto(q, "HORAALTERACAOLOTE");
    if (TemCampo(q, "USUARIOQUEALTEROULOTE")) m.UsuarioQueAlterouLote = LeTexto(q, "USUARIOQUEALTEROULOTE");
}

// Null when nothing matches. The clause comes with its keyword, and an empty one reads the whole
// table; since each row costs one to three lot searches, a narrow clause matters.
std::unique_ptr<TColLotemovbaixa> TLotemovbaixaDaoImpl::buscarLista(const std::string& clausula) {
    std::string sql = " Select * From Lotemovbaixa ";
    if (!clausula.empty()) sql += "\r\n" + clausula;
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColLotemovbaixa>();
    TLotesDaoImpl lotesDao(conexao_);
    for (; !q.Eof(); q.Next()) {
        auto m = std::make_unique<TLotemovbaixa>();
        LeColunas(q, *m);
        // The lot entry this very document made, else the balance of the lot with its dates, else
        // with any dates.
        std::string condicao = "codEmpresa = " + plat::QuotedStr(m->CodEmpresa) + " AND tipoMov = " +
                               plat::QuotedStr(m->Tipomov) + " AND documento = " + plat::QuotedStr(m->Documento) +
                               " AND codProd = " + plat::QuotedStr(m->CodProd) +
                               " AND codLote = " + plat::QuotedStr(m->Codlote);
        // Matching the document as well keeps apart entries that share a lot code: with lot L1
        // entered by documents 10 and 11, a movement of document 11 gets the row of 11.
        std::unique_ptr<TLotes> lote = lotesDao.buscarPorCondicao(condicao);
        if (!lote) lote = lotesDao.buscarLote(m->CodEmpresa, m->CodProd, m->Codlote, m->Dt_Validade, m->Dt_Fabricacao);
        if (!lote) lote = lotesDao.buscarLote(m->CodEmpresa, m->CodProd, m->Codlote, TDateTime(), TDateTime());
        // A movement whose lot isn't found still enters the list, without a lot attached, so
        // callers test for one before using it.
        if (lote) m->SetLote(std::move(lote));
        lista->adicionar(std::move(m));
    }
    return lista;
}

// Looks up one movement by six values; null when there is none, and the first row if there are
// more. Unlike buscarLista it skips the search by document and starts at the lot with the
// movement's dates.
std::unique_ptr<TLotemovbaixa> TLotemovbaixaDaoImpl::buscar(const std::string& codEmpresa, const std::string& tipoMov,
                                                            int idItem, const std::string& codLote,
                                                            const std::string& codProd, const std::string& documento) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Select * From Lotemovbaixa        Where CODEMPRESA = :CODEMPRESA     And TIPOMOV    = :TIPOMOV  "
             "      And DOCUMENTO  = :DOCUMENTO      And CODPROD    = :CODPROD        And CODLOTE    = :CODLOTE  "
             "      And ID_ITEM    = :ID_ITEM    ");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("TIPOMOV").AsString(tipoMov);
    q.ParamByName("DOCUMENTO").AsString(documento);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("CODLOTE").AsString(codLote);
    q.ParamByName("ID_ITEM").AsInteger(idItem);
    q.Open();
    if (q.Eof()) return nullptr;
    auto m = std::make_unique<TLotemovbaixa>();
    LeColunas(q, *m);
    TLotesDaoImpl lotesDao(conexao_);
    std::unique_ptr<TLotes> lote = lotesDao.buscarLote(m->CodEmpresa, m->CodProd, m->Codlote, m->Dt_Validade, m->Dt_Fabricacao);
    if (!lote) lote = lotesDao.buscarLote(m->CodEmpresa, m->CodProd, m->Codlote, TDateTime(), TDateTime());
    if (lote) m->SetLote(std::move(lote));
    return m;
}

// Column and value lists are written side by side and must keep the same order; a column added to
// one needs its parameter in the other and a binding below.
bool TLotemovbaixaDaoImpl::inserir(const TLotemovbaixa& m) {
    std::string colunas =
        "Codempresa, Tipomov, Documento, Codprod, Codlote, Codcliente, Dt_movimento, Quantidade, "
        "Quantenviadacons, Quantfatemcons, Doctoorig, Id_item, Quantreservada, Quantprevista, Dt_Fabricacao, "
        "Dt_Validade, CodLoteOrigem, DataAlteracaoLote, HoraAlteracaoLote, UsuarioQueAlterouLote";
    std::string valores =
        ":Codempresa, :Tipomov, :Documento, :Codprod, :Codlote, :Codcliente, :Dt_movimento, :Quantidade, "
        ":Quantenviadacons, :Quantfatemcons, :Doctoorig, :Id_item, :Quantreservada, :Quantprevista, :Dt_Fabricacao, "
        ":Dt_Validade, :CodLoteOrigem, :DataAlteracaoLote, :HoraAlteracaoLote, :UsuarioQueAlterouLote";
    // On a table without ID_LOTE the insert would fail if it named the column, so it joins both
    // lists or neither.
    if (temIdLote_) {
        colunas += ", iD_lote";
        valores += ", :iD_lote";
    }
    plat::db::Query q(conexao_);
    q.SetSQL("INSERT INTO Lotemovbaixa ( " + colunas + " ) VALUES ( " + valores + " )");
    using namespace dbacesso;
    Texto(q, "Codempresa", m.CodEmpresa);
    Texto(q, "Tipomov", m.Tipomov);
    Texto(q, "Documento", m.Documento);
    Texto(q, "Codprod", m.CodProd);
    Texto(q, "Codlote", m.Codlote);
    Texto(q, "Codcliente", m.CodCliente);
    Data(q, "Dt_movimento", m.Dt_movimento);
    Real(q, "Quantidade", m.Quantidade);
    Real(q, "Quantenviadacons", m.Quantenviadacons);
    Real(q, "Quantfatemcons", m.Quantfatemcons);
    Texto(q, "Doctoorig", m.Doctoorig);
    Inteiro(q, "Id_item", m.Id_item);
    Real(q, "Quantreservada", m.Quantreservada);
    Real(q, "Quantprevista", m.QuantPrevista);
    Data(q, "Dt_Fabricacao", m.Dt_Fabricacao);
    Data(q, "Dt_Validade", m.Dt_Validade);
    Texto(q, "CodLoteOrigem", m.CodLoteOrigem);
    Data(q, "DataAlteracaoLote", m.DataAlteracaoLote);
    Texto(q, "HoraAlteracaoLote", m.HoraAlteracaoLote);
    Texto(q, "UsuarioQueAlterouLote", m.UsuarioQueAlterouLote);
    // Bound under the same flag as the text, since the parameter exists only then. An attached lot
    // wins over the stored number: with lot ID 12 attached and ID_Lote 7, 12 is written; with
    // none, 7.
    if (temIdLote_) Inteiro(q, "iD_lote", m.GetLote() ? m.GetLote()->ID : m.ID_Lote);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao("inserir", kClasse, e));
    }
}

bool TLotemovbaixaDaoImpl::inserirLista(const TColLotemovbaixa& lista) {
    for (int i = 0; i < lista.Count(); ++i)
        if (!inserir(*lista.GetItem(i))) return false;
    return true;
}

// Removes one lot's share of an item. The texts are trimmed before matching, so codes the caller
// pads with blanks still find rows stored without them: " 12 " is compared as "12".
bool TLotemovbaixaDaoImpl::excluir(const std::string& codEmpresa, const std::string& tipoMov, int idItem,
                                   const std::string& codLote, const std::string& codProd,
                                   const std::string& documento) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Delete From Lotemovbaixa          Where CODEMPRESA = :CODEMPRESA     And TIPOMOV    = :TIPOMOV  "
             "      And DOCUMENTO  = :DOCUMENTO      And CODPROD    = :CODPROD        And CODLOTE    = :CODLOTE  "
             "      And ID_ITEM    = :ID_ITEM    ");
    q.ParamByName("CODEMPRESA").AsString(plat::Trim(codEmpresa));
    q.ParamByName("TIPOMOV").AsString(plat::Trim(tipoMov));
    q.ParamByName("DOCUMENTO").AsString(plat::Trim(documento));
    q.ParamByName("CODPROD").AsString(plat::Trim(codProd));
    q.ParamByName("CODLOTE").AsString(plat::Trim(codLote));
    q.ParamByName("ID_ITEM").AsInteger(idItem);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("apagar", kClasse, e));
    }
}

// excluir has already worded the database error, so the final text holds both, with this prefix on
// the first line.
bool TLotemovbaixaDaoImpl::excluirMovimento(const TLotemovbaixa& m) {
    try {
        return excluir(m.CodEmpresa, m.Tipomov, m.Id_item, m.Codlote, m.CodProd, m.Documento);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao deletar lote.\r") + e.what());
    }
}

// Leaves the lot code out, so it removes the item's rows for all lots: item 3 split into lots A
// and B loses both rows in one call, where excluir would need one call per lot. True says that at
// least one went.
bool TLotemovbaixaDaoImpl::excluirItem(const std::string& codEmpresa, const std::string& tipoMov, int idItem,
                                       const std::string& codProd, const std::string& documento) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Delete From Lotemovbaixa Where CODEMPRESA = :CODEMPRESA And TIPOMOV = :TIPOMOV "
             "And DOCUMENTO = :DOCUMENTO And CODPROD = :CODPROD And ID_ITEM = :ID_ITEM ");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("TIPOMOV").AsString(tipoMov);
    q.ParamByName("DOCUMENTO").AsString(documento);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("ID_ITEM").AsInteger(idItem);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("apagar", kClasse, e));
    }
}

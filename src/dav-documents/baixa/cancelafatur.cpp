/*
 * Reverses the stock movements of a cancelled document. The movements live in MvGeral, reached
 * through estoque_, which is either the given connection or a second one opened from caminho.ini;
 * settings, log and the exchange table CtPermu are read or written through the given connection. A
 * reversal selects the matching movements, copies them to memory, and for each one removes the
 * movements of exchanged products before the movement itself. Nothing here starts, commits or
 * rolls back a transaction.
 */
#include "dav-documents/baixa/cancelafatur.h"

#include <filesystem>
#include <system_error>

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "records/logbo.h"
#include "general/mvgeral.h"

MV_PUBLISHED(TRegistroCancelFatur,
    MV_PROP(Codempresa),
    MV_PROP(Numnf),
    MV_PROP(Serie),
    MV_PROP(Chaveacesso),
    MV_PROP(Datahora),
    MV_PROP(Justificativa),
    MV_PROP(Sequencia),
    MV_PROP(ArquivoAssinado),
    MV_PROP(ArquivoRetorno),
    MV_PROP(Protocolo),
    MV_PROP(CodigoUF))

namespace {

// "host:path" reaches a server and stays as written; anything else is a stored Windows path.
std::string CaminhoLocal(const std::string& caminho) {
    // A colon at position 1 is a drive letter, as in "C:\dados", and the path is mapped; in
    // "servidor:/dados" it stands at position 8, so the text is returned untouched.
    const auto doisPontos = caminho.find(':');
    if (doisPontos != std::string::npos && doisPontos > 1) return caminho;
    return plat::MapWindowsPath(caminho);
}

bool MesmoBanco(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // The error code form does not throw for a path that cannot be examined, such as one on a
    // server; the two then count as different databases.
    std::error_code erro;
    return std::filesystem::equivalent(a, b, erro) && !erro;
}

std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

} // namespace

// The connection must be settled before the queries are made: movimentos_ is bound to whatever
// estoque_ points to at that moment, and conectar may redirect it. permutas_ stays on the given
// connection in either case.
TCancelaFatur::TCancelaFatur(plat::db::Connection& conexao, bool lerArquivo) : conexao_(conexao), estoque_(&conexao) {
    if (lerArquivo) conectar();
    movimentos_ = std::make_unique<plat::db::Query>(*estoque_);
    permutas_ = std::make_unique<plat::db::Query>(conexao_);
    // Double quotes are string literals in dialect 1.
    permutas_->SetSQL(
        "select c.CodProdUsado, Count(c.NumSerie) as Quantidade From CtPermu c inner join Produto p "
        "on (c.CodProdUsado = p.CodProd) Where p.TipoProd <> \"S\" and c.CodEmpresa = :PCodEmpresa "
        "and c.TipoPedido = :PTipoPedido and c.CodPedido = :PCodPedido and c.CodProdNovo = :PCodProdNovo "
        "Group by c.CodProdUsado");
}

// The queries go first, since movimentos_ may still be using the connection closed here. The given
// connection is not owned and stays open.
TCancelaFatur::~TCancelaFatur() {
    movimentos_.reset();
    permutas_.reset();
    if (propria_ && propria_->Connected()) propria_->Close();
}

// Leaves estoque_ on the given connection when the file is absent, the path is blank or the path
// leads to the same database.
void TCancelaFatur::conectar() {
    const std::string arquivo = plat::BesideExe("caminho.ini");
    if (!plat::FileExists(arquivo)) return;
    plat::TIniFile ini(arquivo);
    const std::string caminho = plat::Trim(ini.ReadString("DATABASENF", "CAMINHO", ""));
    if (caminho.empty()) return;
    // Starts from a copy of the given connection's parameters, so that whatever is not overwritten
    // below carries over.
    plat::db::TConnectionParams params = conexao_.Params();
    params.database = CaminhoLocal(caminho);
    // One attachment per database: the given connection already reaches it.
    if (MesmoBanco(params.database, conexao_.Params().database)) return;
    params.user = plat::Trim(ini.ReadString("DATABASENF", "USUARIO", ""));
    params.password = plat::Trim(ini.ReadString("DATABASENF", "SENHA", ""));
    // Held locally until Open succeeds; if it throws, propria_ and estoque_ are unchanged.
    auto propria = std::make_unique<plat::db::Connection>();
    propria->Open(params);
    propria_ = std::move(propria);
    estoque_ = propria_.get();
}

// Reads the first row's value. A missing row, a null and a failed query all give an empty text, so
// a caller comparing with "S" treats the option as switched off.
std::string TCancelaFatur::lerParametro(const std::string& tabela, const std::string& coluna) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT " + coluna + " FROM " + tabela);
        q.Open();
        if (q.Eof() || q.Fields(0).IsNull()) return {};
        return q.Fields(0).AsString();
    } catch (const std::exception&) {
        return {};
    }
}

// Leaves movimentos_ open on its first row when the answer is true. A blank argument drops its
// condition, so each one left out widens the selection.
bool TCancelaFatur::selecionarMovimentos(const std::string& codEmpresa, const std::string& tipoAgente,
                                         const std::string& codigoAgente, const std::string& documento,
                                         const std::string& codProd, const std::string& codGrade,
                                         const std::string& dtMovimento, const std::string& tipoMov) {
    struct Condicao {
        const std::string& valor;
        const char* coluna;
        const char* parametro;
    };
    const Condicao condicoes[] = {
        {codEmpresa, "CodEmpresa", "PCodEmpresa"},       {codProd, "CodProd", "PCodProd"},
        {codGrade, "CodGrade", "PCodGrade"},             {tipoAgente, "TipoAgente", "PTipoAgente"},
        {codigoAgente, "CodigoAgente", "PCodigoAgente"}, {documento, "Documento", "PDocumento"},
        {dtMovimento, "Dt_Movimento", "PDt_Movimento"},  {tipoMov, "TipoMov", "PTipoMov"},
    };
    plat::db::Query& q = *movimentos_;
    q.Close();
    std::string sql = "Select *\r\nFrom MvGeral";
    bool primeira = true;
    for (const Condicao& c : condicoes) {
        if (plat::Trim(c.valor).empty()) continue;
        sql += std::string("\r\n ") + (primeira ? " WHERE " : " AND ") + " " + c.coluna + " = :" + c.parametro;
        primeira = false;
    }
    q.SetSQL(sql);
    // Must skip exactly the values the loop above skipped, as the statement holds parameters for
    // the others alone.
    for (const Condicao& c : condicoes) {
        if (plat::Trim(c.valor).empty()) continue;
        plat::db::Param& p = q.ParamByName(c.parametro);
        // The column decides how the value is bound: a product "123" is padded to "000123", the
        // date is converted from text, and the rest are merely trimmed.
        const std::string coluna = c.coluna;
        // The branch column holds three characters: "001" must stay "001".
        if (coluna == "CodEmpresa") p.AsString(StrZero(plat::Trim(c.valor), 3));
        else if (coluna == "CodProd") p.AsString(StrZero(plat::Trim(c.valor), 6));
        else if (coluna == "Dt_Movimento") p.AsDate(plat::StrToDate(plat::Trim(c.valor)));
        else p.AsString(plat::Trim(c.valor));
    }
    q.Open();
    return !q.Eof();
}

void TCancelaFatur::excluirMovimentosEstoque(const std::string& codEmpresa, const std::string& tipoMov,
                                             const std::string& codigoAgente, const std::string& documento,
                                             const std::string& codProd, const std::string& codGrade) {
    // The agent type is fixed to "C" and the date is left open, so movements of any date match.
    // Finding none is not an error.
    if (!selecionarMovimentos(codEmpresa, "C", codigoAgente, documento, codProd, codGrade, "", tipoMov)) return;
    const bool usaLog = lerParametro("ParaCad", "USARLOG") == "S";
    TStoredProcMvGeral procedimento{*estoque_};
    plat::db::Query& q = *movimentos_;
    // The reversal changes the rows read; walk a copy of what was selected.
    struct Movimento {
        std::string codEmpresa, codProd, codGrade, data, tipoAgente, codigoAgente, tipoMov, documento;
        double quantidade = 0;
    };
    std::vector<Movimento> lista;
    for (; !q.Eof(); q.Next()) {
        Movimento m;
        m.codEmpresa = Texto(q, "CODEMPRESA");
        m.codProd = Texto(q, "CODPROD");
        m.codGrade = Texto(q, "CODGRADE");
        m.data = q.FieldByName("DT_MOVIMENTO").IsNull() ? std::string()
                                                         : plat::DateToStr(q.FieldByName("DT_MOVIMENTO").AsDateTime());
        m.tipoAgente = Texto(q, "TIPOAGENTE");
        m.codigoAgente = Texto(q, "CODIGOAGENTE");
        m.tipoMov = Texto(q, "TIPOMOV");
        m.documento = Texto(q, "DOCUMENTO");
        m.quantidade = q.FieldByName("QUANTIDADE").IsNull() ? 0 : q.FieldByName("QUANTIDADE").AsFloat();
        lista.push_back(std::move(m));
    }
    // Closed before the first reversal, so no cursor is open on the rows about to change.
    q.Close();
    for (const Movimento& m : lista) {
        if (usaLog)
            GravaMovLog("MVGERAL",
                        m.codEmpresa + m.codProd + m.codGrade + m.data + m.tipoAgente + m.codigoAgente + m.tipoMov +
                            m.documento,
                        "E", "", conexao_);
        // The movement type and product of the row become the order type and new product that the
        // exchange lookup filters by.
        excluirMovimentosPermuta(m.codEmpresa, m.tipoAgente, m.codigoAgente, m.tipoMov, m.documento, m.data, m.codProd);
        // A refusal raises and abandons the remaining rows; reversals already made are not undone
        // here, so the caller has to deal with them.
        if (!FGrava_MvGeral(procedimento, m.codEmpresa, m.codProd, m.codGrade, m.data, m.tipoAgente, m.codigoAgente,
                            m.tipoMov, m.documento, m.quantidade, 0, 0, 0, "", "", "N", "N", "E"))
            throw plat::Exception("A última exclusão na MvGeral foi cancelada.");
    }
}

void TCancelaFatur::excluirMovimentosPermuta(const std::string& codEmpresa, const std::string& tipoAgente,
                                             const std::string& codigoAgente, const std::string& tipoMov,
                                             const std::string& documento, const std::string& dtMovimento,
                                             const std::string& codProd) {
    // Exchanges matter only when serial control is on; the setting is read again for each
    // movement.
    if (lerParametro("ParaFat", "ControleSerie") != "S") return;
    if (!selecionarPermutas(codEmpresa, tipoMov, codProd, documento)) return;
    TStoredProcMvGeral procedimento{*estoque_};
    plat::db::Query& q = *permutas_;
    for (; !q.Eof(); q.Next()) {
        const std::string usado = Texto(q, "CODPRODUSADO");
        // The quantity is the number of serial entries counted for that used product, so three
        // entries reverse three units.
        const double quantidade = q.FieldByName("QUANTIDADE").AsFloat();
        // The used product is reversed under grade "0000" and type "07", whatever the original
        // movement carried, but with its date, agent and document.
        if (!FGrava_MvGeral(procedimento, codEmpresa, usado, "0000", dtMovimento, tipoAgente, codigoAgente, "07",
                            documento, quantidade, 0, 0, 0, "", "", "N", "N", "E")) {
            // Unlike a refusal in excluirMovimentosEstoque, this one only informs and ends the
            // loop; the caller still goes on to delete the main movement.
            plat::ShowMessage(plat::MsgKind::Information, "Atenção. Não conseguiu excluir o MvGeral das Permutas.");
            break;
        }
    }
    q.Close();
}

// Unlike selecionarMovimentos, the statement is fixed and all four values always filter, unpadded
// and untrimmed; a blank one therefore does not widen the search.
bool TCancelaFatur::selecionarPermutas(const std::string& codEmpresa, const std::string& tipoPedido,
                                       const std::string& codProdNovo, const std::string& codPedido) {
    plat::db::Query& q = *permutas_;
    // The previous movement's result is closed before new values are bound, since the same query
    // object serves every call.
    q.Close();
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.ParamByName("PTipoPedido").AsString(tipoPedido);
    q.ParamByName("PCodPedido").AsString(codPedido);
    q.ParamByName("PCodProdNovo").AsString(codProdNovo);
    q.Open();
    return !q.Eof();
}

/*
 * Keeps the records an exchange leaves in the cash book, the withdrawals and the batch movements,
 * and checks whether an item is already in delivery. The cash-book and withdrawal rows are found
 * again by their text, which is built from the exchange id, so the code that writes a row and the
 * code that looks it up must build the same text. A reversal reads the earlier postings and sends
 * the opposite ones back through the ordinary posting insert. Some failures come back as false and
 * others as exceptions, and rows written before a failure stay in the caller's transaction for it
 * to settle.
 */
#include "backoffice/exchanges/financeirotroca.h"

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "general/mvgeral.h"

namespace {

// Without a logged user the answer is an empty string, so a posting is still written, just with a
// blank user.
std::string UsuarioLogado() {
    try {
        return TSessao::get().getUsuarioLogado().Usuario;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------- cash book

bool TMovimenDao::gravarDevolucao(const std::string& codEmpresa, const std::string& contaCx, double valor,
                                  const std::string& dc, const std::string& numDocOrig,
                                  const std::string& historico) {
    // The order number is drawn inside the try as well, so a failure there reaches the caller with
    // the same message prefix as a failed insert.
    try {
        const std::string numOrd = TFuncoes::strZero(std::to_string(TProceduresBD::getInstancia().proximoNumOrd()), 12);
        plat::db::Query q(conexao_);
        q.SetSQL("Insert Into Movimen (Codempresa, Contacx, Dt_Movimento, Historico, Valormov, Dc, Numdocorig,"
                 " Numord, Usuario, Lancavulso, Simulado, Codempresadespesa, Centrocusto, Codturno)"
                 " Values (:CODEMPRESA, :CONTACX, :DT_MOVIMENTO, :HISTORICO, :VALORMOV, :DC, :NUMDOCORIG,"
                 " :NUMORD, :USUARIO, 'N', 'N', '', '', '')");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("CONTACX").AsString(contaCx);
        q.ParamByName("DT_MOVIMENTO").AsDate(plat::Date());
        // Only the first 70 bytes are stored. excluirDevolucao and gravarEstorno cut their search
        // text in the same way; change one limit without the others and long histories stop
        // matching.
        q.ParamByName("HISTORICO").AsString(historico.substr(0, 70));
        q.ParamByName("VALORMOV").AsFloat(valor);
        q.ParamByName("DC").AsString(dc);
        q.ParamByName("NUMDOCORIG").AsString(numDocOrig);
        q.ParamByName("NUMORD").AsString(numOrd);
        q.ParamByName("USUARIO").AsString(UsuarioLogado());
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        // Only the message text survives the rethrow. A caller cannot read the SQL code of the
        // original database error from it.
        throw plat::Exception(std::string("Erro ao inserir movimentação de devolução: ") + e.what());
    }
}

// The search is for equality with the whole history, so reversal postings, which start with
// "Estorno ", are neither counted nor deleted.
bool TMovimenDao::excluirDevolucao(const std::string& idTroca) {
    const std::string historico = HistoricoDevolucao(idTroca).substr(0, 70);
    plat::db::Query q(conexao_);
    q.SetSQL("Select Count(*) From Movimen Where Historico = :HISTORICO And Dt_Movimento = :HOJE");
    q.ParamByName("HISTORICO").AsString(historico);
    q.ParamByName("HOJE").AsDate(plat::Date());
    q.Open();
    // Count(*) gives one row even when nothing matches, so the field can be read without testing
    // Eof.
    const bool existe = q.Fields(0).AsInteger() > 0;
    q.Close();
    if (!existe) return false;
    plat::db::Query d(conexao_);
    d.SetSQL("Delete From Movimen Where Historico = :HISTORICO");
    d.ParamByName("HISTORICO").AsString(historico);
    d.ExecSQL();
    return true;
}

// Copies company, value and document from each posting found, but books the reversal on the
// account passed in. The answer is true even when there was nothing to reverse.
bool TMovimenDao::gravarEstorno(const std::string& idTroca, const std::string& contaCx) {
    const std::string historico = HistoricoDevolucao(idTroca).substr(0, 70);
    struct Lancamento {
        std::string empresa, dc, doc;
        double valor;
    };
    // The postings are gathered first and the query closed before inserting, because the inserts
    // go into the same table that is being read.
    std::vector<Lancamento> lancamentos;
    plat::db::Query q(conexao_);
    // The reversal postings carry the same history: they are not themselves reversed again.
    q.SetSQL("Select Codempresa, Valormov, Dc, Numdocorig From Movimen Where Historico = :HISTORICO");
    q.ParamByName("HISTORICO").AsString(historico);
    for (q.Open(); !q.Eof(); q.Next())
        lancamentos.push_back({plat::Trim(q.Fields(0).AsString()), plat::Trim(q.Fields(2).AsString()),
                               plat::Trim(q.Fields(3).AsString()), q.Fields(1).AsFloat()});
    q.Close();
    // A "D" of 50.00 becomes a "C" of 50.00; whatever is not "D" becomes "D". The "Estorno "
    // prefix keeps the new rows out of the equality search above.
    for (const Lancamento& l : lancamentos)
        gravarDevolucao(l.empresa, contaCx, l.valor, l.dc == "D" ? "C" : "D", l.doc,
                        "Estorno " + HistoricoDevolucao(idTroca));
    return true;
}

// ---------------------------------------------------------------- change withdrawals

bool TSangriaDao::gravarTrocoTroca(const std::string& codEmpresa, const std::string& codPedido, double valor,
                                   const std::string& idTroca) {
    const std::string usuario = UsuarioLogado();
    std::string filial;
    try {
        filial = TSessao::get().getFilialLogada().Codempresa;
    } catch (const std::exception&) {
        // With no branch in the session, the register is looked up at the company of the exchange
        // instead. The withdrawal itself is stored under codEmpresa in both cases.
        filial = codEmpresa;
    }
    plat::db::Query a(conexao_);
    a.SetSQL("Select First 1 Codturno From Aberturacaixa Where Usuario = :USUARIO And Codempresa = :CODEMPRESA"
             " And Dataabertura = :DATA And Datafechamento Is Null");
    a.ParamByName("USUARIO").AsString(usuario);
    a.ParamByName("CODEMPRESA").AsString(filial);
    a.ParamByName("DATA").AsDate(plat::DateOf(TSessao::get().getDataMovimento()));
    a.Open();
    // No open register means no shift code to record, so the method leaves before inserting
    // anything.
    if (a.Eof()) return false;
    const std::string turno = plat::Trim(a.Fields(0).AsString());
    a.Close();

    constexpr int kTentativas = 5;
    // The loop has no condition of its own: it ends by the return after a good insert or by the
    // rethrow.
    for (int tentativa = 1;; ++tentativa) {
        plat::db::Query m(conexao_);
        m.SetSQL("Select Max(Codsangria) From Sangria Where Codempresa = :CODEMPRESA");
        m.ParamByName("CODEMPRESA").AsString(codEmpresa);
        m.Open();
        // Adding the attempt number moves the code on even if the transaction cannot yet see the
        // other till's row. With a maximum of 41 the first try uses 42, and if 41 is still read,
        // the second uses 43. A branch without withdrawals gives NULL, hence 0, and starts at 1.
        const long long proximo = (m.Fields(0).IsNull() ? 0 : std::atoll(m.Fields(0).AsString().c_str())) + tentativa;
        m.Close();
        try {
            plat::db::Query q(conexao_);
            q.SetSQL("Insert Into Sangria (Codsangria, Codempresa, Datasangria, Horasangria, Hora, Valor, Dc, Motivo,"
                     " Usuario, Codturno) Values (:CODSANGRIA, :CODEMPRESA, :DATA, :HORA, :HORA, :VALOR, 'D',"
                     " :MOTIVO, :USUARIO, :CODTURNO)");
            q.ParamByName("CODSANGRIA").AsString(TFuncoes::strZero(std::to_string(proximo), 8));
            q.ParamByName("CODEMPRESA").AsString(codEmpresa);
            q.ParamByName("DATA").AsDate(plat::Date());
            // In this format "nn" stands for minutes, as "mm" would be the month. The one
            // parameter fills both Horasangria and Hora.
            q.ParamByName("HORA").AsString(plat::FormatDateTime("hh:nn", plat::Now()));
            q.ParamByName("VALOR").AsFloat(valor);
            q.ParamByName("MOTIVO").AsString(MotivoTroco(idTroca, codPedido));
            q.ParamByName("USUARIO").AsString(usuario);
            q.ParamByName("CODTURNO").AsString(turno);
            q.ExecSQL();
            return true;
        } catch (const plat::db::DbError& e) {
            // Another till took that code in the meantime: draw again, a bounded number of times.
            if (tentativa >= kTentativas || e.SqlCode() != -803) throw;
        }
    }
}

bool TSangriaDao::excluirTrocoTroca(const std::string& idTroca) {
    plat::db::Query q(conexao_);
    // The order number at the end of the text is not known here, so the search goes by prefix,
    // which must stay equal to the start of MotivoTroco. The space after the id keeps exchange 12
    // from also deleting the withdrawals of 123.
    q.SetSQL("Delete From Sangria Where Motivo Starting With :MOTIVO");
    q.ParamByName("MOTIVO").AsString("Troco referente a troca nº " + idTroca + " ");
    return q.ExecSQL() > 0;
}

// ---------------------------------------------------------------- batch movements

bool TMvlotesDao::inserirLista(const std::vector<TMvlotes>& lista) {
    // One query serves all rows, so each parameter must be set or cleared on every pass, or a row
    // would inherit the value of the one before. An empty list answers true.
    plat::db::Query q(conexao_);
    q.SetSQL("Insert Into Mvlotes (Codempresa, Tipomov, Documento, Codprod, Codlote, Quantidade, Dt_fabricacao,"
             " Dt_validade, Codfornec, Doctoorig, Id_Item) Values (:CODEMPRESA, :TIPOMOV, :DOCUMENTO, :CODPROD,"
             " :CODLOTE, :QUANTIDADE, :DT_FABRICACAO, :DT_VALIDADE, :CODFORNEC, :DOCTOORIG, :ID_ITEM)");
    for (const TMvlotes& m : lista) {
        try {
            q.ParamByName("CODEMPRESA").AsString(m.Codempresa);
            q.ParamByName("TIPOMOV").AsString(m.Tipomov);
            q.ParamByName("DOCUMENTO").AsString(m.Documento);
            q.ParamByName("CODPROD").AsString(m.Codprod);
            q.ParamByName("CODLOTE").AsString(m.Codlote);
            q.ParamByName("QUANTIDADE").AsFloat(m.Quantidade);
            // A date value of 0 means no date was given and is stored as NULL.
            if (m.Dt_fabricacao.value == 0) q.ParamByName("DT_FABRICACAO").Clear();
            else q.ParamByName("DT_FABRICACAO").AsDate(m.Dt_fabricacao);
            if (m.Dt_validade.value == 0) q.ParamByName("DT_VALIDADE").Clear();
            else q.ParamByName("DT_VALIDADE").AsDate(m.Dt_validade);
            q.ParamByName("CODFORNEC").AsString(m.Codfornec);
            q.ParamByName("DOCTOORIG").AsString(m.Doctoorig);
            q.ParamByName("ID_ITEM").AsInteger(m.Id_Item);
            if (q.ExecSQL() < 1) return false;
        } catch (const std::exception&) {
            // The cause is dropped here and the caller learns only that the list failed. Rows
            // inserted earlier in the loop are not taken back.
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- delivery items

bool TEntregaiDAO::existeItemEntrega(const std::string& codEmpresa, const std::string& tipo,
                                     const std::string& documento, const std::string& codProd, int idItem) {
    // Product and item id must both match, which tells apart two lines of one document that carry
    // the same product.
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT COUNT(ENTREGAI.CODPROD) AS QTDE FROM ENTREGAI INNER JOIN ENTREGAC ON ENTREGAI.CODEMPRESA ="
             " ENTREGAC.CODEMPRESA AND ENTREGAI.IDENTREGAC = ENTREGAC.IDENTREGAC WHERE ENTREGAC.CODEMPRESA ="
             " :CODEMPRESA AND ENTREGAC.DOCUMENTO = :DOCUMENTO AND ENTREGAC.TIPO = :TIPO AND ENTREGAI.CODPROD ="
             " :CODPROD AND ENTREGAI.IDITEM = :IDITEM AND ENTREGAI.STATUS IN ('03','04')");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("DOCUMENTO").AsString(documento);
    q.ParamByName("TIPO").AsString(tipo);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("IDITEM").AsInteger(idItem);
    q.Open();
    return q.FieldByName("QTDE").AsInteger() > 0;
}

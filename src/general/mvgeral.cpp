/*
 * Posts general stock movements through stored procedures, by two routes. The TProceduresBD
 * methods make a single attempt and turn a failure into an exception, while FGrava_MvGeral checks
 * its input, repeats the attempt on lock conflicts and answers a database failure with a message
 * and false. Both routes share one parameter text and one binding function, and the caller of that
 * function adds the movement date itself. No transaction is started, committed or rolled back
 * here. The pause between attempts is a replaceable function shared by the whole process.
 */
#include "general/mvgeral.h"

#include <chrono>
#include <random>
#include <thread>

#include "core/conexao.h"
#include "core/logarquivo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"

namespace {

// The 17 parameters in the procedure's order.
const char* const kParametros =
    " (:pCodEmpresa, :pCodProd, :pCodGrade, :pDt_Movimento, "
    ":pTipoAgente, :pCodigoAgente, :pTipoMov, :pDocumento, :pQuantidade, :pPrecoCusto, "
    ":pPrecoVenda, :pPrecoEntrada, :pTurno, :pUnidadeSaida, :pConverter_Quant_Preco, "
    ":pBaixar_Outro_Produto, :pOperacao)";

// Holds references to the caller's strings, not copies, so it must not outlive the call that
// builds it. It is filled by position: a new or moved field has to change in all three brace
// lists, and two swapped strings would still compile.
struct Movimento {
    const std::string& codEmpresa;
    const std::string& codProd;
    const std::string& codGrade;
    const std::string& tipoAgente;
    const std::string& codigoAgente;
    const std::string& tipoMov;
    const std::string& documento;
    double quantidade, precoCusto, precoVenda, precoEntrada;
    const std::string& turno;
    const std::string& unidadeSaida;
    const std::string& converter;
    const std::string& baixarOutro;
    const std::string& operacao;
};

// Binds every parameter but the movement date, whose type differs between the two callers.
void VinculaMovimento(plat::db::Query& q, const Movimento& m) {
    // Binding goes by name, so the order here is free, but each name must match one in
    // kParametros.
    q.ParamByName("pCodEmpresa").AsString(m.codEmpresa);
    q.ParamByName("pCodProd").AsString(m.codProd);
    q.ParamByName("pCodGrade").AsString(m.codGrade);
    q.ParamByName("pTipoAgente").AsString(m.tipoAgente);
    q.ParamByName("pCodigoAgente").AsString(m.codigoAgente);
    q.ParamByName("pTipoMov").AsString(m.tipoMov);
    q.ParamByName("pDocumento").AsString(m.documento);
    q.ParamByName("pQuantidade").AsFloat(m.quantidade);
    q.ParamByName("pPrecoCusto").AsFloat(m.precoCusto);
    q.ParamByName("pPrecoVenda").AsFloat(m.precoVenda);
    q.ParamByName("pPrecoEntrada").AsFloat(m.precoEntrada);
    q.ParamByName("pTurno").AsString(m.turno);
    q.ParamByName("pUnidadeSaida").AsString(m.unidadeSaida);
    q.ParamByName("pConverter_Quant_Preco").AsString(m.converter);
    q.ParamByName("pBaixar_Outro_Produto").AsString(m.baixarOutro);
    q.ParamByName("pOperacao").AsString(m.operacao);
}

void PausaPadrao(int ms) { plat::Sleep(ms); }

// Returns a reference to the stored function, so DefinePausaMvGeral can assign through it and the
// retry loop picks up the replacement at its next call.
TPausaMvGeral& Pausa() {
    static TPausaMvGeral pausa = PausaPadrao;
    return pausa;
}

// The upper bound of the distribution is inclusive, hence the minus one: Sorteio(500) gives 0 to
// 499. The limit must be at least 1. Each thread has its own generator, so no lock is needed.
int Sorteio(int limite) {
    static thread_local std::mt19937 gerador{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, limite - 1)(gerador);
}

void LogMvGeral(const std::string& texto) { TLogArquivo::getInstancia().debug(texto); }

void Informacao(const std::string& texto) {
    plat::ShowMessage(plat::MsgKind::Information, texto);
}

// Competing tills meet each other on the same balance rows; the server says so by code.
bool EhConflitoDeTrava(const plat::db::DbError& e) {
    // These three conditions are the only ones FGrava_MvGeral retries; any other database error
    // ends the posting at once.
    return e.IsDeadlock() || e.IsUpdateConflict() || e.IsLockConflict();
}

} // namespace

TPausaMvGeral DefinePausaMvGeral(TPausaMvGeral pausa) {
    TPausaMvGeral anterior = Pausa();
    // The old function was copied out first because this assignment overwrites it. An empty
    // std::function would throw when called, so the default takes its place.
    Pausa() = pausa ? std::move(pausa) : TPausaMvGeral(PausaPadrao);
    return anterior;
}

TProceduresBD& TProceduresBD::getInstancia() {
    static TProceduresBD instancia;
    return instancia;
}

// Makes one attempt only: a lock conflict fails like any other error. What reaches the caller is a
// plat::Exception carrying text, so the error codes can no longer be tested there.
bool TProceduresBD::gravaMvGeral(const std::string& codEmpresa, const std::string& codProd,
                                 const std::string& codGrade, const std::string& tipoAgente,
                                 const std::string& codigoAgente, const std::string& tipoMov,
                                 const std::string& documento, TDateTime dtMovimento,
                                 double quantidade, double precoCusto, double precoVenda,
                                 double precoEntrada, const std::string& turno,
                                 const std::string& unidadeSaida,
                                 const std::string& converterQuantPreco,
                                 const std::string& baixarOutroProduto,
                                 const std::string& operacao) {
    try {
        plat::db::Query q(TConexao::getInstancia().getConexao());
        q.SetSQL(std::string("Execute procedure PGRAVA_MVGERAL") + kParametros);
        VinculaMovimento(q, Movimento{codEmpresa, codProd, codGrade, tipoAgente, codigoAgente,
                                      tipoMov, documento, quantidade, precoCusto, precoVenda,
                                      precoEntrada, turno, unidadeSaida, converterQuantPreco,
                                      baixarOutroProduto, operacao});
        q.ParamByName("pDt_Movimento").AsDate(dtMovimento);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao executar a procedure PGRAVA_MVGERAL.\r") + e.what());
    }
    return true;
}

// Merchandise exchanges
bool TProceduresBD::gravaMvGeralComId(const std::string& codEmpresa, const std::string& codProd,
                                      const std::string& codGrade, TDateTime dtMovimento,
                                      const std::string& tipoAgente, const std::string& codigoAgente,
                                      const std::string& tipoMov, const std::string& documento,
                                      double quantidade, double precoCusto, double precoVenda,
                                      double precoEntrada, const std::string& turno,
                                      const std::string& unidadeSaida,
                                      const std::string& converterQuantPreco,
                                      const std::string& baixarOutroProduto,
                                      const std::string& operacao, int idItem,
                                      plat::db::Connection* conexao) {
    try {
        plat::db::Query q(conexao ? *conexao : TConexao::getInstancia().getConexao());
        std::string parametros = kParametros;
        // Inserts before the last character, which must stay the closing parenthesis:
        // ":pOperacao)" becomes ":pOperacao, :pID_Item)". A trailing space in kParametros would
        // break the statement.
        parametros.insert(parametros.size() - 1, ", :pID_Item");
        q.SetSQL(std::string("Execute procedure PGRAVA_MVGERAL_COM_ID") + parametros);
        VinculaMovimento(q, Movimento{codEmpresa, codProd, codGrade, tipoAgente, codigoAgente,
                                      tipoMov, documento, quantidade, precoCusto, precoVenda,
                                      precoEntrada, turno, unidadeSaida, converterQuantPreco,
                                      baixarOutroProduto, operacao});
        q.ParamByName("pDt_Movimento").AsDate(dtMovimento);
        q.ParamByName("pID_Item").AsInteger(idItem);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao executar procedure PGrava_MvGeral_com_ID.\r") + e.what());
    }
    return true;
}

std::int64_t TProceduresBD::proximoNumOrd() {
    try {
        plat::db::Query q(TConexao::getInstancia().getConexao());
        // GEN_ID adds 1 and returns the new value, so 41 gives 42. RDB$DATABASE has exactly one
        // row, so the generator advances once per call. Generators stand outside transactions: a
        // rollback does not give the number back, and gaps are normal.
        q.SetSQL("SELECT GEN_ID(G_NUMORD, 1) as NUMORD from RDB$DATABASE");
        q.Open();
        return q.FieldByName("NUMORD").AsInt64();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu o seguinte erro ao tentar obter o numord :\r") + e.what());
    }
}

bool FGrava_MvGeral(TStoredProcMvGeral& proc, const std::string& codEmpresa,
                    const std::string& codProd, const std::string& codGrade,
                    const std::string& dtMovimento, const std::string& tipoAgente,
                    const std::string& codigoAgente, const std::string& tipoMov,
                    const std::string& documento, double quantidade, double precoCusto,
                    double precoVenda, double precoEntrada, const std::string& turno,
                    const std::string& unidadeSaida, const std::string& converterQuantPreco,
                    const std::string& baixarOutroProduto, const std::string& operacao) {
    const bool bde = proc.camada == TCamadaBD::BDE;
    if (bde) LogMvGeral("Inicio FGrava_MvGeral [funcoes]");

    // Exactly one capital letter is accepted; "i" or an empty text stops here, before any SQL. The
    // code below relies on this when it treats whatever is neither of two letters as the third.
    if (operacao != "I" && operacao != "A" && operacao != "E") {
        Informacao("Foi passada uma operação inválida p/ a função \"FGrava_MvGeral\"!");
        return false;
    }

    TDateTime data;
    if (!plat::TryStrToDate(dtMovimento, data)) {
        const char* verbo = operacao == "A" ? "alterar" : operacao == "E" ? "excluir" : "incluir";
        Informacao(std::string("Erro ao tentar ") + verbo +
                   " na MvGeral: \"A data do movimento é inválida!\"");
        return false;
    }

    plat::db::Query q(proc.conexao);
    // A procedure name cannot be a bound parameter, so it is joined into the text. Any name put in
    // proc must take the same 17 parameters in this order.
    q.SetSQL("Execute procedure " + proc.StoredProcName + kParametros);
    VinculaMovimento(q, Movimento{codEmpresa, codProd, codGrade, tipoAgente, codigoAgente, tipoMov,
                                  documento, quantidade, precoCusto, precoVenda, precoEntrada,
                                  turno, unidadeSaida, converterQuantPreco, baixarOutroProduto,
                                  operacao});
    // Bound as a date-time, where the TProceduresBD methods bind a date; this is why
    // VinculaMovimento leaves the parameter out.
    q.ParamByName("pDt_Movimento").AsDateTime(data);

    try {
        if (bde) {
            LogMvGeral("Executando gravação na MVGeral. Produto:" + codProd + ", grade: " + codGrade +
                       ", documento: " + documento);
            // Inside the outer try but ahead of the loop: a failure to prepare is shown to the
            // user and is not retried, even if it is a lock conflict.
            q.Prepare();
        }
        // Counts failed attempts only. The parameters were bound once above, and each attempt runs
        // the same query again.
        int tentativas = 0;
        for (;;) {
            try {
                q.ExecSQL();
                break;
            } catch (const plat::db::DbError& e) {
                // A bare throw keeps the original exception, so the outer handler shows the
                // database's own message.
                if (!EhConflitoDeTrava(e)) throw;
                ++tentativas;
                // A till without anyone to answer, or a lock that never goes, must not hold
                // the posting for ever.
                if (tentativas >= kMaxTentativasMvGeral) throw;
                // The question comes at 32, 64 and so on up to 288 failures. At 320 the limit test
                // above has already thrown, so there is no tenth question.
                if (tentativas % 32 == 0) {
                    const std::string falha = plat::Format(
                        "Falha na gravação de estoque.\rDeadlock após %d tentativas.", {tentativas});
                    if (bde) LogMvGeral(falha);
                    // Answering No rethrows the last conflict, which the outer handler reports
                    // before returning false.
                    if (!plat::Confirm(falha + "\rDeseja continuar tentando?")) throw;
                }
                // Waits 100 to 599 ms. The random part keeps two tills that collided from retrying
                // in step. At most 319 pauses are asked for, about 191 seconds in total, besides
                // the time spent in the database and on the questions.
                Pausa()(100 + Sorteio(500));
            }
        }
        if (bde) LogMvGeral("Fim FGrava_MvGeral [funcoes]");
        return true;
    } catch (const std::exception& e) {
        // The leading zero lets an empty movement type read as 0. Text that is not a number raises
        // from inside this handler, so it leaves the function instead of giving false.
        const int tipo = plat::StrToInt("0" + tipoMov);
        std::string prefixo;
        if (operacao == "I")
            prefixo = "Ocorreu o seguinte erro durante a inclusão  no arquivo MvGeral:\r";
        else if (operacao == "A")
            prefixo = "Ocorreu o seguinte erro durante a alteração no arquivo MvGeral:\r";
        else
            prefixo = "Ocorreu o seguinte erro durante a exclusão  no arquivo MvGeral:\r";
        std::string conselho;
        // The movement type decides before the layer does: 50 and above get the invoicing advice
        // on both layers, while 49 goes on to the test of the layer.
        if (tipo >= 50)
            conselho = "Cancele o faturamento e fature novamente o pedido!";
        else if (bde)
            conselho = "Exclua o produto e inclua novamente!";
        else
            conselho = "Exclua o produto e inclua novamente! OU Utilize alterar a série para todos os itens!";
        Informacao(prefixo + e.what() + "\r" + conselho);
        return false;
    }
}

// Uploads in flight: what lets a cycle restarted after a crash tell an upload that already
// reached the web edition from one that did not, where the web edition can be asked.
#include <cstdio>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// A movement date as a reduction carries it ("dd/mm/yyyy", or ISO 8601 from the web edition);
// 0 when unreadable.
double DataDoMovimento(const std::string& texto) {
    int d = 0, m = 0, a = 0;
    if (std::sscanf(texto.c_str(), "%d/%d/%d", &d, &m, &a) != 3 && std::sscanf(texto.c_str(), "%d-%d-%d", &a, &m, &d) != 3)
        return 0;
    try {
        return plat::EncodeDate(a, m, d).value;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

bool TSincronizacaoJava::EnvioAnotado(const std::string& contexto, const std::string& chave) {
    try {
        plat::db::Query q(*conexao_);
        q.SetSQL("SELECT 1 FROM ENVIOSINCJAVA WHERE CONTEXTO = :PCONTEXTO AND CHAVE = :PCHAVE");
        q.ParamByName("PCONTEXTO").AsString(contexto);
        q.ParamByName("PCHAVE").AsString(chave);
        q.Open();
        const bool achou = !q.Eof();
        q.Close();
        return achou;
    } catch (const std::exception&) {
        return false;
    }
}

void TSincronizacaoJava::AnotaEnvio(const std::string& contexto, const std::string& chave) {
    try {
        IniciaTransacao();
        plat::db::Query q(*conexao_);
        q.SetSQL("UPDATE OR INSERT INTO ENVIOSINCJAVA (CONTEXTO, CHAVE) VALUES (:PCONTEXTO, :PCHAVE) "
                 "MATCHING (CONTEXTO, CHAVE)");
        q.ParamByName("PCONTEXTO").AsString(contexto);
        q.ParamByName("PCHAVE").AsString(chave);
        q.ExecSQL();
        ConfirmaTransacao();
    } catch (const std::exception&) {
        CancelaTransacao();
    }
}

void TSincronizacaoJava::EsqueceEnvio(const std::string& contexto, const std::string& chave) {
    try {
        plat::db::Query q(*conexao_);
        q.SetSQL("DELETE FROM ENVIOSINCJAVA WHERE CONTEXTO = :PCONTEXTO AND CHAVE = :PCHAVE");
        q.ParamByName("PCONTEXTO").AsString(contexto);
        q.ParamByName("PCHAVE").AsString(chave);
        q.ExecSQL();
    } catch (const std::exception&) {
        // No table: nothing was noted either.
    }
}

// The customer's code came from the web edition's own numbering, so a customer of that code there
// is this upload. A failed question counts as not received: sending twice beats losing it.
bool TSincronizacaoJava::ClienteRecebido(const std::string& codigo) {
    try {
        auto r = Porta().buscaDadosCliente(codigo);
        return r && !plat::Trim(codigo).empty() && plat::Trim(r->codigo) == plat::Trim(codigo);
    } catch (const std::exception&) {
        return false;
    }
}

// One reduction per printer and day: the web edition's newest date of the printer being this
// reduction's means it arrived. An older one would not show, and then it goes out again.
bool TSincronizacaoJava::ReducaoRecebida(const std::string& numeroSerie, const std::string& dataMovimento) {
    try {
        const std::string ultima = plat::Trim(Porta().retornaDataUltimaReducaoZ(numeroSerie));
        if (ultima.empty()) return false;
        const double a = DataDoMovimento(ultima), b = DataDoMovimento(plat::Trim(dataMovimento));
        return a != 0 && b != 0 ? static_cast<long>(a) == static_cast<long>(b) : ultima == plat::Trim(dataMovimento);
    } catch (const std::exception&) {
        return false;
    }
}

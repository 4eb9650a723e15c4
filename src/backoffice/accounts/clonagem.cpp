// The copy of chart accounts from one company to others.
#include <set>

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "backoffice/accounts/planocontas.h"

namespace planocontas {

// Works in two phases: the accounts are read, filtered and numbered in memory first, and the
// transaction then covers only the inserts. When nothing needs copying it still commits and
// returns true.
bool ClonaContas(plat::db::Connection& con, const std::string& origem, const std::vector<std::string>& destinos,
                 const std::vector<TContact>& marcadas) {
    bool iniciou = false;
    try {
        TContactDao dao(con);
        int proximo = dao.maiorCodigo() + 1;
        std::vector<TContact> novas;
        novas.reserve(destinos.size() * marcadas.size());
        for (const std::string& destino : destinos) {
            // Both sides are trimmed so that padding cannot let the origin through as a
            // destination.
            if (plat::Trim(destino) == plat::Trim(origem)) continue;
            std::set<std::string> existentes;
            plat::db::Query q(con);
            q.SetSQL("Select Contact.Contaanal, Contact.Codempresa    From Contact Where Contact.Codempresa = :CodEmp ");
            q.ParamByName("CodEmp").AsString(destino);
            for (q.Open(); !q.Eof(); q.Next()) existentes.insert(q.FieldByName("CONTAANAL").AsString());
            for (const TContact& o : marcadas) {
                if (existentes.count(o.ContaAnal)) continue;
                TContact c;
                // The number advances only for accounts really copied: with 40 as the highest
                // code, the first two get 41 and 42, whatever their destination. Fields not
                // assigned below keep TContact's defaults.
                c.ContaRedu = proximo++;
                c.ContaAnal = o.ContaAnal;
                c.Descricao = o.Descricao;
                c.NatLancamentos = o.NatLancamentos;
                c.NatSaldo = o.NatSaldo;
                c.AnalSint = o.AnalSint;
                c.Grau = o.Grau;
                c.ContaRef = o.ContaRef;
                c.CodAlterData = o.CodAlterData;
                c.CodEmpresa = destino;
                novas.push_back(c);
            }
        }
        // The list holds pointers into novas, so novas must be complete by now and outlive the
        // inserts.
        TColContact lista;
        for (TContact& c : novas) lista.Add(&c);
        TConexao::get().iniciaTransacao(1, &con);
        // Set only after the start succeeds, so the handler does not cancel a transaction that
        // never began.
        iniciou = true;
        if (dao.inserirLista(lista)) {
            TConexao::get().confirmaTransacao(1, &con);
            return true;
        }
        TConexao::get().cancelaTransacao(1, &con);
        return false;
    } catch (const std::exception& e) {
        if (iniciou) TConexao::get().cancelaTransacao(1, &con);
        const bool banco = dynamic_cast<const plat::db::EDatabaseError*>(&e) != nullptr;
        // TContactDao::inserir rethrows its failures as plat::Exception, so a failed insert ends
        // in "Exception" here even when the database caused it.
        throw plat::Exception(std::string(e.what()) + "\r" + (banco ? "EDatabaseError" : "Exception"));
    }
}

} // namespace planocontas

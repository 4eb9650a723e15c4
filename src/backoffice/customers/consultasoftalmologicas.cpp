#include "backoffice/customers/consultasoftalmologicas.h"

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace {

// A stored row's key, bound; the date as the date it is.
void VinculaChave(plat::db::Query& q, const std::string& cod, const std::string& data, const std::string& paciente) {
    q.ParamByName("PCODORIGINAL").AsString(cod);
    q.ParamByName("PDATAORIGINAL").AsDate(plat::StrToDate(data));
    q.ParamByName("PPACIENTEORIGINAL").AsString(paciente);
}

constexpr const char* kChave =
    " WHERE CODCLIENTE = :PCODORIGINAL AND DATACONS = :PDATAORIGINAL AND PACIENTE = :PPACIENTEORIGINAL";

} // namespace

std::string TConsultasOftalmologicas::DataDaLinha(const TLinhaTabela& l) {
    const plat::Variant v = l.Valor("DATACONS");
    if (v.IsNull()) return {};
    if (v.Type() == plat::VarType::String) return plat::Trim(v.AsString());
    return plat::FormatDateTime("dd/mm/yyyy", v.AsDateTime());
}

void TConsultasOftalmologicas::AbreVazio(const std::string&) {
    linhas_.clear();
    excluidas_.clear();
}

void TConsultasOftalmologicas::Abre(plat::db::Connection& conexao, const std::string& codCliente) {
    AbreVazio(codCliente);
    plat::db::Query q(conexao);
    q.SetSQL("Select * From ClienteOftalmologico Where CodCliente = :pCodCliente");
    q.ParamByName("pCodCliente").AsString(codCliente);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        TConsulta c;
        for (int i = 0; i < q.FieldCount(); ++i) c.dados.Define(q.Fields(i).Name(), q.Fields(i).AsVariant());
        c.codOriginal = plat::Trim(c.dados.Texto("CODCLIENTE"));
        c.dataOriginal = DataDaLinha(c.dados);
        c.pacienteOriginal = c.dados.Texto("PACIENTE");
        c.lida = true;
        linhas_.push_back(std::move(c));
    }
}

int TConsultasOftalmologicas::Localiza(const std::string& codCliente, const std::string& data,
                                       const std::string& paciente) const {
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const TLinhaTabela& l = linhas_[i].dados;
        if (plat::Trim(l.Texto("CODCLIENTE")) == plat::Trim(codCliente) && DataDaLinha(l) == plat::Trim(data) &&
            plat::Trim(l.Texto("PACIENTE")) == plat::Trim(paciente))
            return static_cast<int>(i);
    }
    return -1;
}

int TConsultasOftalmologicas::Acrescenta(const TLinhaTabela& dados) {
    TConsulta c;
    c.dados = dados;
    linhas_.push_back(std::move(c));
    return static_cast<int>(linhas_.size()) - 1;
}

void TConsultasOftalmologicas::Exclui(int i) {
    if (i < 0 || i >= Quantidade()) return;
    if (linhas_[i].lida) excluidas_.push_back(linhas_[i]);
    linhas_.erase(linhas_.begin() + i);
}

void TConsultasOftalmologicas::Aplica(plat::db::Connection& conexao, const std::string& codCliente) {
    for (const TConsulta& c : excluidas_) {
        plat::db::Query d(conexao);
        d.SetSQL(std::string("DELETE FROM CLIENTEOFTALMOLOGICO") + kChave);
        VinculaChave(d, c.codOriginal, c.dataOriginal, c.pacienteOriginal);
        d.ExecSQL();
    }
    excluidas_.clear();
    for (TConsulta& c : linhas_) {
        c.dados.Define("CODCLIENTE", codCliente);
        const auto& colunas = c.dados.Colunas();
        std::string sql;
        if (c.lida) {
            sql = "UPDATE CLIENTEOFTALMOLOGICO SET ";
            for (std::size_t i = 0; i < colunas.size(); ++i)
                sql += (i ? ", " : "") + colunas[i].first + " = :" + colunas[i].first;
            sql += kChave;
        } else {
            std::string nomes, valores;
            for (std::size_t i = 0; i < colunas.size(); ++i) {
                nomes += (i ? ", " : "") + colunas[i].first;
                valores += (i ? ", :" : ":") + colunas[i].first;
            }
            sql = "INSERT INTO CLIENTEOFTALMOLOGICO (" + nomes + ") VALUES (" + valores + ")";
        }
        plat::db::Query q(conexao);
        q.SetSQL(sql);
        for (const auto& [coluna, valor] : colunas) {
            if (coluna == "DATACONS" && valor.Type() == plat::VarType::String) {
                const std::string t = plat::Trim(valor.AsString());
                if (t.empty()) q.ParamByName(coluna).Clear();
                else q.ParamByName(coluna).AsDate(plat::StrToDate(t));
            } else {
                q.ParamByName(coluna).Value(valor);
            }
        }
        if (c.lida) VinculaChave(q, c.codOriginal, c.dataOriginal, c.pacienteOriginal);
        q.ExecSQL();
        c.codOriginal = codCliente;
        c.dataOriginal = DataDaLinha(c.dados);
        c.pacienteOriginal = c.dados.Texto("PACIENTE");
        c.lida = true;
    }
}

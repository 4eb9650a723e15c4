/*
 * Finds order codes for a branch from its own database generator, or from the highest code stored
 * when the generator is absent or gives nothing positive. getCodigo chooses the source,
 * proximoCodigo draws and skips codes already taken, and atualizarGenerator sets the counter. The
 * result is a proposal, not a reservation: the caller still checks the code and inserts the order.
 */
#include "dav/genpdv.h"

#include "core/conexao.h"
#include "core/querybdedbexpress.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {

// Compares ASCII ranges, so the answer does not depend on the locale. An empty text passes, which
// makes NomeGenerator return the bare prefix.
bool SoLetrasEDigitos(const std::string& s) {
    for (unsigned char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// A generator name goes into statements as text: only a plain identifier may.
bool NomeValido(const std::string& s) {
    // GENPREVENDA01 passes; 01GEN does not, since the first character must be a letter.
    if (s.empty() || s.size() > 63) return false;
    const unsigned char p = static_cast<unsigned char>(s[0]);
    if (!((p >= 'A' && p <= 'Z') || (p >= 'a' && p <= 'z'))) return false;
    for (unsigned char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'))
            return false;
    return true;
}

} // namespace

std::string TGenPDV::NomeGenerator(const std::string& codEmpresa) {
    if (!SoLetrasEDigitos(codEmpresa))
        throw plat::Exception("Código de filial inválido para o gerador de códigos: " + codEmpresa);
    return "GENPREVENDA" + codEmpresa;
}

// The fallback answers the highest code in use, not the next one, and 0 when there are no orders;
// the caller has to step past it.
int TGenPDV::getCodigo(const std::string& codEmpresa, bool usaGenerator) {
    if (usaGenerator && existeGenerator(NomeGenerator(codEmpresa))) {
        const int codigo = proximoCodigo(codEmpresa);
        if (codigo > 0) return codigo;
    }
    TQueryBdeDbExpress q(&conexao_);
    q.SQL().Add(" Select Coalesce(Max(CodPedido),0) As CodPedido from PedidoC ");
    q.SQL().Add(" Where TipoPedido = '55' ");
    // Codes are compared as text, where P sorts above the digits: P0000001 would win over 00000041
    // and then convert to 0.
    q.SQL().Add("   and CodPedido not like '%P%' ");
    if (!codEmpresa.empty()) {
        q.SQL().Add(" And CodEmpresa = :pCodEmpresa ");
        q.ParamByName("pCodEmpresa").AsString(codEmpresa);
    }
    q.Open();
    return q.Eof() ? 0 : plat::StrToIntDef(plat::Trim(q.FieldByName("CodPedido").AsString()), 0);
}

// Example: the draw gives 41, and orders 41 and 42 exist. The loop stops at 43 and the generator
// is advanced by 2, so later draws start beyond the taken codes.
int TGenPDV::proximoCodigo(const std::string& codEmpresa) {
    const std::string generator = NomeGenerator(codEmpresa);
    int sorteado = 0;
    {
        TQueryBdeDbExpress q(&conexao_);
        q.SQL().Add(" Select Gen_ID(" + generator + ",1) as CodPedido from RDB$DATABASE ");
        q.Open();
        sorteado = q.FieldByName("CodPedido").AsInteger();
    }
    int livre = sorteado;
    {
        TQueryBdeDbExpress q(&conexao_);
        q.SQL().Add(" Select CodPedido From PedidoC ");
        q.SQL().Add("  Where CodEmpresa = :CodEmpresa ");
        q.SQL().Add("    And TipoPedido = '55' ");
        q.SQL().Add("    And CodPedido  = :CodPedido ");
        for (;;) {
            q.ParamByName("CodEmpresa").AsString(codEmpresa);
            // Padded to eight digits as inserirCabecalho stores the code; an unpadded 41 would not
            // match 00000041.
            q.ParamByName("CodPedido").AsString(plat::FormatFloat("00000000", livre));
            q.Open();
            const bool ocupado = !q.Eof();
            q.Close();
            if (!ocupado) break;
            ++livre;
        }
    }
    if (livre == sorteado) return sorteado;
    TQueryBdeDbExpress q(&conexao_);
    q.SQL().Add("select Gen_ID(" + generator + "," + plat::IntToStr(livre - sorteado) + ") as CodPedido from RDB$DATABASE");
    q.Open();
    // Returns the generator's new value, which is above livre if another connection drew in
    // between.
    return q.FieldByName("CodPedido").AsInteger();
}

bool TGenPDV::existeGenerator(const std::string& nome) {
    TQueryBdeDbExpress q(&TConexao::get().getConexao());
    q.SQL().Add("Select Count(1) Existe From RDB$Generators Where Trim(RDB$Generator_Name) = :Verificacao");
    // Firebird keeps unquoted names in upper case and pads them with blanks, hence the upper case
    // here and the Trim in the statement.
    q.ParamByName("Verificacao").AsString(plat::UpperCase(plat::Trim(nome)));
    q.Open();
    return q.FieldByName("Existe").AsInteger() > 0;
}

// Without forcado the counter can only rise: at 50, a valor of 41 changes nothing, while forcado
// sets it to 41.
void TGenPDV::atualizarGenerator(const std::string& nome, int valor, bool forcado) {
    try {
        if (!NomeValido(nome)) throw plat::Exception("Nome de generator inválido: " + nome);
        int atual = 0;
        {
            TQueryBdeDbExpress q(&conexao_);
            // An increment of 0 reads the counter without using up a number.
            q.SQL().Add("Select Gen_Id(" + nome + ",0) As Valor From Rdb$DataBase");
            q.Open();
            atual = q.FieldByName("Valor").AsInteger();
        }
        if (valor <= atual && !forcado) return;
        TQueryBdeDbExpress q(&conexao_);
        q.SQL().Add("SET GENERATOR " + nome + " TO " + plat::IntToStr(valor));
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Problemas ao atualizar generator.\rMotivo: ") + e.what());
    }
}

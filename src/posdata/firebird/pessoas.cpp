// Sellers, operators, users and payment terms of a sale.
#include <memory>

#include "platform/data/dataset.h"
#include "platform/format/format.h"
#include "pos-model/consultas.h"
#include "pos-model/registros.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

using consultas::Texto;

// Returns nothing for an unknown, inactive or web-less seller, and the user has been told why by
// then, so callers need no message of their own.
std::unique_ptr<classVendedor::TVendedor> TDmFireBird::BuscaVendedor(const std::string& codigo) {
    // Padded and then cut to four characters: "7" is searched as "0007", and "12345" as "1234".
    const std::string parametro = TFuncoesMirvano().ZerosEsquerda(codigo, 4).substr(0, 4);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlVendedor(params_.UtilizaDavJava, true));
    q->ParamByName("PCODVENDEDOR").AsString(parametro);
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->Open();
    if (q->Eof()) {
        // The query is released before the second search opens its own. That search shows its own
        // messages when it finds the seller in another branch, so the alert here is left for when
        // it finds none.
        LiberaQuery(q);
        if (!VerificaVendedorOutraFilial(parametro)) consultas::Alerta("Vendedor não cadastrado!");
        return nullptr;
    }
    if (Texto(*q, "ATIVO") == "N") {
        consultas::Alerta("Vendedor inativo!");
        return nullptr;
    }
    // With the web DAV in use the seller also needs a web code above zero. A blank or non-numeric
    // one reads as 0 and is refused like a missing one.
    if (params_.UtilizaDavJava && plat::StrToIntDef(plat::Trim(Texto(*q, "COD_VENDEDOR_JAVA")), 0) <= 0) {
        consultas::Alerta("O vendedor informado não está cadastrado no Mirvano Web.");
        return nullptr;
    }
    auto vendedor = std::make_unique<classVendedor::TVendedor>();
    vendedor->CodVendedor = Texto(*q, "CODVENDEDOR");
    vendedor->Nome = Texto(*q, "NOME");
    vendedor->Comissao = consultas::Numero(*q, "COMISSAO");
    vendedor->CGCCPF = Texto(*q, "CGCCPF");
    vendedor->SenhaFarmPop = Texto(*q, "SENHAFARMPOP");
    return vendedor;
}

// Tells whether the code exists in another branch, informing the user when it does. A code wider
// than the six-character column is answered with false without a query.
bool TDmFireBird::VerificaVendedorOutraFilial(const std::string& CodVendedor) {
    if (!consultas::CabeNaColuna(CodVendedor, 6)) return false;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlVendedorOutraFilial(params_.UtilizaDavJava));
    q->ParamByName("PCODVENDEDOR").AsString(CodVendedor);
    q->Open();
    if (q->Eof()) return false;
    // An inactive seller gets both messages, and the answer is still true because the seller was
    // found.
    if (Texto(*q, "ATIVO") == "N") consultas::Informacao("Vendedor inativo!");
    consultas::Informacao("Vendedor cadastrado em outra filial!");
    return true;
}

// Unlike BuscaVendedor it says nothing on failure: an unknown code simply returns no operator, and
// the caller decides what to show.
std::unique_ptr<TOperador> TDmFireBird::BuscaOperador(const std::string& codigo) {
    const std::string parametro = TFuncoesMirvano().ZerosEsquerda(codigo, 5);
    // A longer code is not cut and can be no operator's.
    if (!consultas::CabeNaColuna(parametro, 5)) return nullptr;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlOperador());
    q->ParamByName("PCodOper").AsString(parametro);
    q->Open();
    if (q->Eof()) return nullptr;
    // Permission columns grant on exactly "S"; an empty or different value denies.
    auto sim = [&](const char* campo) { return Texto(*q, campo) == "S"; };
    auto operador = std::make_unique<TOperador>();
    operador->CodOper = Texto(*q, "CODOPER");
    operador->Nome = Texto(*q, "NOME");
    // A stored code that is no code (empty, not digits) gives no password rather than an error.
    const std::string senha = Texto(*q, "SENHA");
    if (!plat::Trim(senha).empty()) {
        try {
            operador->SetSenha(senha);
        } catch (const std::exception&) {
        }
    }
    operador->Usuario = Texto(*q, "USUARIO");
    operador->Sangria = sim("SANGRIA");
    operador->CancelaItem = sim("CANCELAITEM");
    operador->CancelaVenda = sim("CANCELAVENDA");
    operador->LeituraX = sim("LEITURAX");
    operador->LeituraZ = sim("LEITURAZ");
    operador->LeituraMemoria = sim("LEITURAMEMORIA");
    operador->AberturaGaveta = sim("ABERTURAGAVETA");
    operador->CancelaAtual = sim("CANCELAATUAL");
    // The numeric flags do not share one test: here a value other than 0 counts, while the ones
    // below need exactly 1. A stored 2 would switch this one on and ResumoDiario off.
    operador->HistoricoCliente = consultas::Inteiro(*q, "HISTORICOCLIENTE") != 0;
    operador->LiquidaDocuRec = sim("LIQUIDADOCUREC");
    operador->PesqStatusNFCe = consultas::Inteiro(*q, "PESQSTATUSNFCE") == 1;
    operador->CodVendedor = Texto(*q, "CODVENDEDOR");
    operador->ResumoDiario = consultas::Inteiro(*q, "RESUMODIARIO") == 1;
    // An inactive operator is still returned, with the flag off; refusing it is left to the
    // caller.
    operador->Ativo = consultas::Inteiro(*q, "ATIVO") == 1;
    return operador;
}

// Database errors are caught and shown here, so the caller sees them as a missing user and not as
// an exception.
std::unique_ptr<TUsuario> TDmFireBird::BuscaUsuario(const std::string& usuario) {
    try {
        // A name longer than the 20-character column cannot match and an empty one is not
        // searched; both get the same alert as an unknown user.
        if (!consultas::CabeNaColuna(usuario, 20) || usuario.empty()) {
            consultas::Alerta("Usuário não encontrado!");
            return nullptr;
        }
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlUsuario());
        q->ParamByName("PUsuario").AsString(usuario);
        q->Open();
        if (q->Eof()) {
            consultas::Alerta("Usuário não encontrado!");
            return nullptr;
        }
        auto u = std::make_unique<TUsuario>();
        u->Nome = Texto(*q, "NOME");
        u->Usuario = Texto(*q, "USUARIO");
        u->Senha = Texto(*q, "SENHA");
        u->Gerente = Texto(*q, "GERENTE") == "S";
        u->PercDescMax = consultas::Numero(*q, "PERCDESCMAX");
        return u;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Ocorreu um erro ao tentar consultar o usuário!\r") + e.what(), tmErro, btOk);
        return nullptr;
    }
}

// An unknown or too long code gives a blank term rather than a null pointer, so callers must look
// at its contents to know whether it was found. Codes are padded to three: "7" is searched as
// "007".
std::unique_ptr<TCondPag> TDmFireBird::BuscaPrazo(const std::string& codigo) {
    auto prazo = std::make_unique<TCondPag>();
    const std::string parametro = TFuncoesMirvano().ZerosEsquerda(codigo, 3);
    if (!consultas::CabeNaColuna(parametro, 3)) return prazo;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlPrazo());
    q->ParamByName("PCodPrazo").AsString(parametro);
    q->Open();
    if (q->Eof()) return prazo;
    prazo->CodPrazo = Texto(*q, "CODPRAZO");
    prazo->Descricao = Texto(*q, "DESCRICAO");
    // The table keeps thirteen numbered pairs, PRAZO1 and PERCENT1 to PRAZO13 and PERCENT13, and
    // the setters count from 1 too. The cast drops a fraction: 30.9 becomes 30.
    for (int k = 1; k <= 13; ++k) {
        prazo->SetPrazo(k, static_cast<int>(consultas::Numero(*q, "PRAZO" + std::to_string(k))));
        prazo->SetPercent(k, consultas::Numero(*q, "PERCENT" + std::to_string(k)));
    }
    prazo->AumentoPreco1 = consultas::Numero(*q, "AUMENTOPRECO1");
    prazo->GeraLancCh = Texto(*q, "GERALANCCH") == "S";
    // Optional columns: read only where the table has them.
    prazo->VencerNoDia = consultas::Inteiro(*q, "VENCERNODIA");
    prazo->Carencia = consultas::Inteiro(*q, "CARENCIA");
    prazo->NumParcelas = consultas::Inteiro(*q, "NUMPARCELAS");
    prazo->IntervaloDiasParcelas = consultas::Inteiro(*q, "INTERVALODIASPARCELAS");
    if (params_.UtilizaDavJava) prazo->CodCondPagWeb = Texto(*q, "COD_CONDPAG_JAVA");
    return prazo;
}

// Uses the company of the settings directly, while BuscaVendedor goes through CodEmpresaPdv. The
// caller owns the returned source.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsListaDaEmpresa() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlVendedoresEmpresa(params_.UtilizaDavJava));
    lista->ParamByName("PCodEmpresa").AsString(params_.CodEmpresa);
    lista->Open();
    // The source takes over the opened list, which therefore lives as long as the source. Anything
    // to be set on the list must be done before this move, as lista is null afterwards.
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

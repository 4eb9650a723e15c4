// The session every test of the customer screen opens it in: user DEMO with the screen's full
// access level, branch 01, work date 13/12/2026, and the rows each of them needs first (the user,
// Minas Gerais with Belo Horizonte). Tests that check addresses against the branch's state log the
// branch in, in Minas Gerais.
#pragma once

#include <memory>

#include "backoffice/customers/ui/fcadclie.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "backoffice/customers/dados.h"

namespace mvtest {

enum class FilialLogada { Nenhuma, MinasGerais };

inline void AbreSessaoTelaClientes(plat::db::Connection& con, FilialLogada filial = FilialLogada::Nenhuma) {
    TConexao::get().setConexao(&con);
    TParametrosBO::ResetInstance();
    if (filial == FilialLogada::MinasGerais) {
        TSessao::ResetInstance();
        auto f = std::make_unique<TFiliais>();
        f->Codempresa = "01";
        f->Estado = "MG";
        TSessao::get().setFilialLogada(std::move(f));
    }
    CodEmpresaLogada = "01";
    NomeUsuarioLogado = "DEMO";
    UsuarioAtual = "DEMO";
    DataAtual = "13/12/2026";
    DataTrabalhoTexto = "13/12/2026";
    LimpaNivelAcessoCache();
    GravaNivelAcessoCache("FCadClie", "3");
    ModoCadastro.clear();
    ExecutaSql(con, {"INSERT INTO CADUSUA (USUARIO, NOME, AUTORIZALIMCLI) VALUES ('DEMO', 'DEMO', 'S')",
                  "INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('MG', 'MINAS GERAIS')",
                  "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES "
                  "('00001', 'BELO HORIZONTE', 'MG', '3106200')"});
}

} // namespace mvtest

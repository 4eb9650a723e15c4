#include "iniciomirvanocore.h"

#include "core/globais.h"
#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"

bool LeLinhaComando(const std::vector<std::string>& argumentos, TLinhaComando& linha) {
    std::vector<std::string> valores;
    for (const auto& a : argumentos) {
        if (a == "--menu") linha.menu = true;
        else valores.push_back(a);
    }
    if (valores.size() < 5) return false;
    linha.modulo = valores[0];
    linha.usuario = valores[1];
    linha.filial = valores[2];
    linha.data = valores[3];
    linha.sistema = valores[4];
    return true;
}

void IniciaSessaoMirvanoCore(const TLinhaComando& linha) {
    NomeUsuarioLogado = linha.usuario;
    CodEmpresaLogada = linha.filial;
    SistemaChamador = linha.sistema;
    NomeEmpresaConfigurada = NomeClienteConfigurado("NOMEEMPRESA");
    TDateTime data = plat::Date();
    if (!plat::SameText(plat::Trim(linha.data), "DATAATUAL")) data = plat::StrToDate(plat::Trim(linha.data));
    DataTrabalhoTexto = plat::FormatDateTime("dd/mm/yyyy", data);

    TSessao& sessao = TSessao::getInstancia();
    sessao.setUsuarioLogado(linha.usuario);
    sessao.setFilialLogada(linha.filial);
    sessao.setDataMovimento(data);
    sessao.setSistema(TProgramasChamadores::Numero(linha.sistema));

    // The shared routines' values for audit rows and lookups.
    UsuarioAtual = linha.usuario;
    EmpresaAtual = linha.filial;
    DataAtual = DataTrabalhoTexto;
    SistemaAtual = linha.sistema;
}

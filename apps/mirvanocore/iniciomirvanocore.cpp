#include "iniciomirvanocore.h"

#include <cstdlib>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/falhaabertura.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/aplicacao.h"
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

namespace {

// The database variables that are set and those missing, each as a list ("A, B").
void VariaveisDoBanco(std::string& definidas, std::string& faltam) {
    static const char* const kVariaveis[] = {"CAMINHOBANCOMIRVANO", "USUARIOBANCOMIRVANO", "SENHABANCOMIRVANO"};
    for (const char* v : kVariaveis) {
        std::string& lista = std::getenv(v) ? definidas : faltam;
        lista += (lista.empty() ? "" : ", ") + std::string(v);
    }
}

} // namespace

std::string AvisoVariaveisIncompletas() {
    std::string definidas, faltam;
    VariaveisDoBanco(definidas, faltam);
    if (definidas.empty() || faltam.empty()) return {};
    std::string origem;
    const std::string banco = plat::Trim(TConexao::LerConfiguracao(&origem).database);
    const bool uma = definidas.find(',') == std::string::npos;
    std::string m = std::string(uma ? "A variável de ambiente " : "As variáveis de ambiente ") + definidas +
                    (uma ? " não foi usada" : " não foram usadas") +
                    ": CAMINHOBANCOMIRVANO, USUARIOBANCOMIRVANO e SENHABANCOMIRVANO só valem juntas, e falta(m) " +
                    faltam + ".";
    if (!banco.empty()) m += "\rBanco de dados aberto: " + banco + (origem.empty() ? "" : ", configurado " + origem) + ".";
    return m;
}

std::string MensagemBancoNaoAberto(const std::exception& falha) {
    std::string definidas, faltam;
    VariaveisDoBanco(definidas, faltam);
    std::string m = "Não foi possível abrir o banco de dados do MirvanoCore.";
    // The three variables are read only together: one or two of them set are ignored.
    if (!definidas.empty() && !faltam.empty())
        m += "\rAs variáveis de ambiente CAMINHOBANCOMIRVANO, USUARIOBANCOMIRVANO e SENHABANCOMIRVANO só valem "
             "juntas: " + definidas + " definida(s), falta(m) " + faltam + ".";
    std::string origem;
    const std::string banco = plat::Trim(TConexao::LerConfiguracao(&origem).database);
    if (banco.empty())
        m += "\rNenhum banco foi configurado. Defina as três variáveis de ambiente, ou a seção [CONEXAO] (CAMINHO, "
             "USUARIO, SENHA) de Caminho.ini, Mirvano.ini ou MirvanoCheckout.ini, ou o caminho em Caminho.Dir, na "
             "pasta do programa (" + plat::ExeDir() + ").";
    const plat::db::TFalhaAbertura causa = plat::db::DescreveFalhaAbertura(falha, banco);
    if (!banco.empty() && !causa.texto.empty())
        m += "\r" + causa.texto;
    // A missing file or folder: only the path is to check, where it was set.
    if (!banco.empty() && causa.causa == plat::db::TCausaFalhaAbertura::NaoEncontrado && !origem.empty())
        m += "\rVerifique o caminho do banco " + origem + ".";
    else if (!banco.empty() && causa.texto.empty())
        m += "\rVerifique o caminho do banco (" + banco + "), o usuário e a senha configurados e, num servidor, se "
             "ele está no ar.";
    // The engine's own words, in its language, only as the detail below.
    if (!causa.detalhe.empty()) m += "\r\rDetalhe: " + causa.detalhe;
    return m;
}

void IniciaSessaoMirvanoCore(const TLinhaComando& linha) {
    // Without a database every later step fails with the engine's bare I/O error; say what the
    // connection reads instead.
    try {
        TConexao::get().getConexao();
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemBancoNaoAberto(e));
    }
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

void AvisaVariaveisIncompletas() {
    // Opened, but maybe not the database the variables name: say so rather than work silently on
    // another one, in a box too, for the clerk who started the program from an icon.
    const std::string aviso = AvisoVariaveisIncompletas();
    if (aviso.empty()) return;
    plat::qt::EscreveTerminal(aviso);
    plat::ShowMessage(plat::MsgKind::Warning, aviso);
}

void AvisaFalhaInicio(const std::string& texto) {
    plat::qt::EscreveTerminal(texto);
    plat::ShowMessage(plat::MsgKind::Error, texto);
}

bool ModuloConhecido(const std::string& modulo) {
    TModulosBO& modulos = TModulosBO::get();
    const TModulo* m = TModulosBO::Busca(modulo);
    if (m && modulos.TemTela(m->nome)) return true;
    std::string lista;
    for (const TModulo& c : TModulosBO::Modulos())
        if (modulos.TemTela(c.nome)) lista += (lista.empty() ? "" : ", ") + c.nome;
    AvisaFalhaInicio("Módulo \"" + modulo + "\" desconhecido.\rMódulos deste programa: " + lista + ".");
    return false;
}

int AbreModuloLinhaComando(const std::string& modulo) {
    TModulosBO& modulos = TModulosBO::get();
    if (!ModuloConhecido(modulo)) return 2;
    const TModulo* m = TModulosBO::Busca(modulo);
    if (!modulos.verificaAcesso(m->opcaoMenu, m->nome)) {
        plat::qt::EscreveTerminal(m->recusa);
        plat::ShowMessage(plat::MsgKind::Warning, m->recusa);
        return 3;
    }
    modulos.executa(m->nome);
    return 0;
}

// The headless connection check and the headless cycle of the synchroniser (a console
// program's entry calls them).
#include <ostream>

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "sync/sincronizacaojava.h"

namespace {

// Status lines as text: time, status, caption and message; line breaks inside become blanks.
class TJanelaTexto final : public ISincronizacaoJanela {
public:
    explicit TJanelaTexto(std::ostream& saida) : saida_(saida) {}
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string& hora, const std::string& legenda,
                       const std::string& mensagem) override {
        static const char* const nomes[] = {"INFO", "SUCESSO", "ALERTA", "ERRO"};
        const char* nome = status && status->Status < 4 ? nomes[status->Status] : "?";
        std::string linha = hora + " [" + nome + "] " + legenda + ": " + mensagem;
        linha = plat::StringReplace(linha, "\r\n", " ", plat::rfReplaceAll);
        linha = plat::StringReplace(linha, "\r", " ", plat::rfReplaceAll);
        saida_ << plat::Cp1252ToUtf8(linha) << "\n";
        saida_.flush();
    }

private:
    std::ostream& saida_;
};

} // namespace

int ExecutaTesteConexaoSincronizador(const TOpcoesTesteConexao& opcoes, std::ostream& saida) {
    return ExecutaSincronizador(opcoes, saida, false);
}

int ExecutaCicloSincronizador(const TOpcoesTesteConexao& opcoes, std::ostream& saida) {
    return ExecutaSincronizador(opcoes, saida, true);
}

int ExecutaSincronizador(const TOpcoesTesteConexao& opcoes, std::ostream& saida, bool ciclo) {
    TJanelaTexto janela(saida);
    plat::db::Connection conexao;
    try {
        plat::db::TConnectionParams p;
        p.database = opcoes.banco;
        p.user = opcoes.usuario;
        p.password = opcoes.senha;
        conexao.Open(p);
    } catch (const std::exception& e) {
        saida << plat::Cp1252ToUtf8(std::string("Não foi possível abrir o banco de dados: ") + e.what()) << "\n";
        return 2;
    }
    TConexao::getInstancia().setConexao(&conexao);
    TDadosSincronizacao dados;
    dados.codEmpresa = opcoes.codEmpresa;
    dados.enderecoServico = opcoes.enderecoServico;
    dados.namespaceServico = opcoes.namespaceServico;
    dados.timeoutConexaoMs = opcoes.timeoutConexaoMs;
    dados.timeoutLeituraMs = opcoes.timeoutLeituraMs;
    CarregaConfiguracaoServico(dados);
    int resultado = 2;
    try {
        if (ciclo) {
            // Headless: no pause after the lines.
            dados.pausaLinhaMs = 0;
            TSincronizacaoJava::getInstancia().Sincronizar(conexao, &janela, nullptr, nullptr, dados);
            resultado = 0;
            saida << "\n";
            static const char* const tabelas[] = {
                "CLASFISC", "CST", "CODCEST", "IMPOSTOPRODUTOJAVA", "PRODUTO", "PRODUTODETALHE", "COMPPROD", "GRADE",
                "PRODGRADE", "PROMOCAOPRODUTO", "CLIENTE", "COMPCLIE", "CIDADES", "CONDPAG", "VENDEND", "CARTCON",
                "FINANCEIRA", "PLANOSFINANC", "CARTEIRADIGITAL", "CONFIGCARTEIRADIGITAL", "CADUSUA", "CADOPER",
                "ACESSOS", "ECF_REGISTROD2", "ECF_REGISTROD3", "ECF_REGISTROD4", "KITCAB", "KITITEM",
                "LOGERROSINCJAVA"};
            for (const char* t : tabelas) {
                plat::db::Query q(conexao);
                q.SetSQL(std::string("SELECT COUNT(*) FROM ") + t);
                q.Open();
                saida << t << ": " << q.Fields(0).AsInteger() << "\n";
            }
        } else {
            resultado = TSincronizacaoJava::getInstancia().TestarConexaoServico(conexao, &janela, dados) ? 0 : 1;
        }
    } catch (const std::exception& e) {
        saida << plat::Cp1252ToUtf8(e.what()) << "\n";
    }
    TConexao::getInstancia().setConexao(nullptr);
    return resultado;
}

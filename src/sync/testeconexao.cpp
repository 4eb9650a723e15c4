// The headless connection check and the headless cycle of the synchroniser (a console
// program's entry calls them).
#include <ostream>

#include "core/conexao.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "pos-model/paramsecf.h"
#include "platform/db/db.h"
#include "platform/db/falhaabertura.h"
#include "platform/text/text.h"
#include "sync/sincronizacaojava.h"

namespace {

// Status lines as text: time, status, caption and message; line breaks inside become blanks.
class TJanelaTexto final : public ISincronizacaoJanela {
public:
    explicit TJanelaTexto(std::ostream& saida) : saida_(saida) {}
    // The call owns the status object and frees it on return; only the printed line remains of it.
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string& hora, const std::string& legenda,
                       const std::string& mensagem) override {
        static const char* const nomes[] = {"INFO", "SUCESSO", "ALERTA", "ERRO"};
        // A null status or a code of 4 or more prints "?"; code 2, for example, prints ALERTA.
        const char* nome = status && status->Status < 4 ? nomes[status->Status] : "?";
        std::string linha = hora + " [" + nome + "] " + legenda + ": " + mensagem;
        // The pair goes before the lone carriage return so that it yields a single blank; in the
        // other order its line feed would stay behind and split the line.
        linha = plat::StringReplace(linha, "\r\n", " ", plat::rfReplaceAll);
        linha = plat::StringReplace(linha, "\r", " ", plat::rfReplaceAll);
        saida_ << plat::Cp1252ToUtf8(linha) << "\n";
        saida_.flush();
    }

private:
    std::ostream& saida_;
};

} // namespace

std::string RetornaNumeroSerialPdv(plat::db::Connection& conexao, const std::string& maquina,
                                   const std::string& codEmpresa) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT NUMSERIEDESCRIPTOGRAFADO FROM PDVFISC WHERE MAQUINA = :PMAQUINA AND CODEMPRESA = :PCODEMPRESA");
    // The lookup uses the last three characters of the machine name: "CAIXA012" searches for
    // "012", while a name of three characters or fewer is used whole.
    q.ParamByName("PMAQUINA").AsString(maquina.size() > 3 ? maquina.substr(maquina.size() - 3) : maquina);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    // Only the first row is read; a missing row and a null serial both come back as an empty
    // string.
    return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
}

int ExecutaTesteConexaoSincronizador(const TOpcoesTesteConexao& opcoes, std::ostream& saida) {
    return ExecutaSincronizador(opcoes, saida, false);
}

int ExecutaCicloSincronizador(const TOpcoesTesteConexao& opcoes, std::ostream& saida) {
    return ExecutaSincronizador(opcoes, saida, true);
}

// Returns 2 when the database cannot be opened or the work raises before it has a result.
// Otherwise a check returns 0 or 1 by the service's answer, and a cycle returns 0 once both engine
// calls have come back without raising, whatever lines they wrote to the window.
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
        // The cause in Portuguese with what to do (another program holding the database first of
        // all), the engine's words as the detail.
        const plat::db::TFalhaAbertura causa = plat::db::DescreveFalhaAbertura(e, opcoes.banco);
        std::string texto = "Não foi possível abrir o banco de dados: ";
        texto += causa.texto.empty() ? e.what() : causa.texto + "\rDetalhe: " + causa.detalhe;
        saida << plat::Cp1252ToUtf8(plat::StringReplace(texto, "\r", "\n", plat::rfReplaceAll)) << "\n";
        return 2;
    }
    // The singleton gets the address of a local object, so it has to be reset before this function
    // returns.
    TConexao::getInstancia().setConexao(&conexao);
    TDadosSincronizacao dados;
    dados.codEmpresa = opcoes.codEmpresa;
    dados.enderecoServico = opcoes.enderecoServico;
    dados.namespaceServico = opcoes.namespaceServico;
    dados.timeoutConexaoMs = opcoes.timeoutConexaoMs;
    dados.timeoutLeituraMs = opcoes.timeoutLeituraMs;
    CarregaConfiguracaoServico(dados);
    // Starts as the failure code, so an exception caught below needs no assignment of its own.
    int resultado = 2;
    try {
        if (ciclo) {
            // Headless: no pause after the lines. The point of sale comes from the settings beside
            // the executable ("MirvanoECF.Ini": mode, till, machine); the device is the base one,
            // with the payment totalisers of those settings.
            dados.pausaLinhaMs = 0;
            TParamsEcf& params = CriaParamsEcf();
            // The branch from the options only fills a gap: one already present in the settings
            // wins. This must come before the serial lookup, which filters by it.
            if (params.CodEmpresa.empty()) params.CodEmpresa = opcoes.codEmpresa;
            TControlePDV controle;
            TJixImp impressora;
            impressora.carregaTotalizadores();
            // The data holds plain pointers to objects of this block, which therefore have to
            // outlive both engine calls.
            dados.params = &params;
            dados.controle = &controle;
            dados.impressora = &impressora;
            dados.maquina = params.Maquina;
            dados.serialImpressora = RetornaNumeroSerialPdv(conexao, params.Maquina, params.CodEmpresa);
            // Only an exact "T" selects "T"; an empty or different setting becomes "A".
            dados.regraValorItem = params.TruncaArred == "T" ? "T" : "A";
            TSincronizacaoJava& motor = TSincronizacaoJava::getInstancia();
            // Reprocessing comes first, and if it raises, the synchronisation after it is skipped.
            motor.Reprocessar(conexao, &janela, dados);
            motor.Sincronizar(conexao, &janela, nullptr, nullptr, dados);
            // Settled before the counts, so an exception among them ends the listing but leaves
            // the result at 0.
            resultado = 0;
            saida << "\n";
            static const char* const tabelas[] = {
                "CLASFISC", "CST", "CODCEST", "IMPOSTOPRODUTOJAVA", "PRODUTO", "PRODUTODETALHE", "COMPPROD", "GRADE",
                "PRODGRADE", "PROMOCAOPRODUTO", "CLIENTE", "COMPCLIE", "CIDADES", "CONDPAG", "VENDEND", "CARTCON",
                "FINANCEIRA", "PLANOSFINANC", "CARTEIRADIGITAL", "CONFIGCARTEIRADIGITAL", "CADUSUA", "CADOPER",
                "ACESSOS", "ECF_REGISTROD2", "ECF_REGISTROD3", "ECF_REGISTROD4", "KITCAB", "KITITEM",
                "LOGERROSINCJAVA", "LOGERROSINCECFJAVA"};
            for (const char* t : tabelas) {
                plat::db::Query q(conexao);
                // A table name cannot be a bound parameter, so it is joined into the text; the
                // names come only from the fixed list above. Each count covers the whole table,
                // not just the branch.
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
    // Success and a caught failure both arrive here, which detaches the singleton before the local
    // connection is destroyed.
    TConexao::getInstancia().setConexao(nullptr);
    return resultado;
}

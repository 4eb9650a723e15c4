// mvretornodemo --database FILE --pasta DIR: on a database made from db/, records a branch, its
// collection settings, a Unibanco account and four receivables, writes a Unibanco return file
// (an entry confirmed, a rejection, two liquidations, a fee) into DIR, processes it in one
// transaction and prints the messages and the final report.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "collection/retorno/processaretorno.h"
#include "collection/retorno/relatorioretorno.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

namespace {

std::string Linha(std::vector<std::pair<size_t, std::string>> campos) {
    std::string s(400, ' ');
    for (const auto& [pos, texto] : campos) s.replace(pos - 1, texto.size(), texto);
    return s;
}
std::string Valor(long long centavos) {
    std::string v = std::to_string(centavos);
    return std::string(13 - v.size(), '0') + v;
}
std::string Detalhe(const std::string& oc, const std::string& doc, const std::string& nosso, long long pago,
                    long long tarifa = 0, const std::string& motivo = "") {
    return Linha({{1, "1"}, {18, "1234"}, {22, "012345"}, {38, "DP"}, {40, "00000001"}, {49, doc}, {109, oc},
                  {111, "040325"}, {117, doc}, {127, nosso}, {147, "100325"}, {153, Valor(25000)},
                  {176, Valor(tarifa)}, {189, Valor(0)}, {228, Valor(0)}, {241, Valor(0)}, {254, Valor(pago)},
                  {267, Valor(0)}, {380, motivo}});
}

} // namespace

int main(int argc, char** argv) {
    std::string banco, pasta;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--database") banco = argv[i + 1];
        if (std::string(argv[i]) == "--pasta") pasta = argv[i + 1];
    }
    if (banco.empty() || pasta.empty()) {
        std::fprintf(stderr, "uso: mvretornodemo --database ARQUIVO --pasta PASTA\n");
        return 2;
    }
    plat::ScopedRecordingMessages msgs;
    try {
        plat::db::TConnectionParams p;
        p.database = banco;
        plat::db::Connection con(p);
        TConexao::get().setConexao(&con);
        CodEmpresaLogada = "01";
        NomeUsuarioLogado = "DEMO";
        UsuarioAtual = "DEMO";
        DataAtual = "05/03/2025";
        for (const char* s : {
                 "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA DEMO')",
                 "INSERT INTO PARACAD (USARLOG) VALUES ('S')",
                 "INSERT INTO PARAREC (OPLIQDOCREC, FORMAPGTOCOBBAN, FORMAPGTOCARTORIO, GERACAIXADELIQUIDACOES,"
                 " GERABANCOCONCILIADO, GERAUMMOVIBAN, USARDTCREDLIQ) VALUES ('001', '05', '06', 'N', 'N', 0, 0)",
                 "INSERT INTO FORPGTO (CODFORPGTO, DESCRICAO, TIPOLANREC) VALUES ('05', 'COBRANCA', 'REC')",
                 "INSERT INTO FORPGTO (CODFORPGTO, DESCRICAO, TIPOLANREC) VALUES ('06', 'CARTORIO', 'REC')",
                 "INSERT INTO CDOPERC (CODOPER, DESCRICAO, GERACTB) VALUES ('001', 'LIQUIDACAO', 'N')",
                 "INSERT INTO PARABAN (TIPOLANTARIFA, CONTACXTARIFA, GRAVADESPESASBANCARIAS, GERAMOVIBANDESPBANCARIA)"
                 " VALUES ('TAR', '', 'S', 1)",
                 "INSERT INTO TIPOLAN (CODIGO, DESCRICAO, DC) VALUES ('TAR', 'TARIFA BANCARIA', 'D')",
                 "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0409', 'UNIBANCO')",
                 "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('409', '1234', '0012345-6', '01')",
                 "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO) VALUES ('01', '0409', '1234',"
                 " '0012345-6', 0)",
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000001', 'JOSE DA SILVA', 'S')",
             })
            con.ExecuteDirect(s);
        for (const char* doc : {"DUP-0001", "DUP-0002", "DUP-0003", "DUP-0004"}) {
            plat::db::Query q(con);
            q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO,"
                     " VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, CODCART) VALUES ('01', :D, '00000001', 'DP', '1',"
                     " '2025-03-10', 250, 0, 0, 0, '001')");
            q.ParamByName("D").AsString(doc);
            q.ExecSQL();
        }
        const std::string arquivo = pasta + "/UNIBANCO.RET";
        {
            std::ofstream f(arquivo, std::ios::binary);
            for (const std::string& l :
                 {Linha({{1, "02RETORNO"}, {77, "409UNIBANCO"}, {95, "050325"}}),
                  Detalhe("02", "DUP-0001", "40900000011", 0, 180), Detalhe("03", "DUP-0009", "40900000099", 0, 0, "48"),
                  Detalhe("06", "DUP-0002", "40900000022", 25000), Detalhe("06", "DUP-0003", "40900000033", 10000),
                  Linha({{1, "9"}})})
                f << l << "\r\n";
        }
        TProcessaRetorno run(con);
        run.Inicializa();
        run.CodBanco = "0409";
        run.Arquivo = arquivo;
        run.AbreParamRem();
        TSaidaMemoria saida;
        run.ImprimeRelatorio = [&] {
            if (run.TabelasVazias()) return;
            run.PImprimeAvisos(saida);
            run.PImprimeSecoes(saida);
        };
        const bool ok = run.Executa();
        for (const auto& m : msgs->shown) std::cout << plat::Cp1252ToUtf8(m.text) << "\n";
        if (!ok) return 1;
        std::cout << "RELATORIO FINAL DO ARQUIVO - Banco: " << run.CodBancoRet << " - " << run.NomeBancoRet
                  << " - Data do arquivo processado: " << run.DataArquivoRet << "\n";
        for (const auto& l : saida.Linhas) std::cout << plat::Cp1252ToUtf8(l) << "\n";
        std::ifstream marcado(arquivo, std::ios::binary);
        std::string primeira;
        std::getline(marcado, primeira);
        std::cout << "Arquivo: " << primeira.substr(0, 32) << "...\n";
        TConexao::get().setConexao(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", plat::Cp1252ToUtf8(e.what()).c_str());
        return 1;
    }
    return 0;
}

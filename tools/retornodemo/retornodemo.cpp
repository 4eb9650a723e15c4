// mvretornodemo --database FILE --pasta DIR: on a database made from db/, records a branch, its
// collection settings, a Unibanco account and four receivables, writes a Unibanco return file
// (an entry confirmed, a rejection, two liquidations, a fee) into DIR, processes it in one
// transaction and prints the messages and the final report; then does the same with a Bradesco
// CNAB 400 file and with a cooperative-bank slip query answered by the collection stand-in.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cobrancastandin.h"
#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/relatorioretorno.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/db/toollogin.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

namespace {

// Builds a 400-column record of blanks and writes each text at its column, counted from 1 as in a
// bank layout: {109, "02"} fills columns 109 and 110, which are indexes 108 and 109. A text must
// end by column 400 or the record grows; {395, "000006"} ends exactly there.
std::string Linha(std::vector<std::pair<size_t, std::string>> campos) {
    std::string s(400, ' ');
    for (const auto& [pos, texto] : campos) s.replace(pos - 1, texto.size(), texto);
    return s;
}
// An amount in cents as 13 digits with leading zeros: 25000, which is 250.00, gives 0000000025000.
// The amount must not be negative or longer than 13 digits, since the padding is 13 less its
// length.
std::string Valor(long long centavos) {
    std::string v = std::to_string(centavos);
    return std::string(13 - v.size(), '0') + v;
}
// A detail record for the Unibanco file. The occurrence goes to column 109, the document to both
// 49 and 117, the bank's number to 127, the fee to 176, the amount paid to 254 and the rejection
// reason to 380. The title's own value is fixed at 250.00 and its due date at 10/03/25, as in the
// DOCUREC rows that main inserts.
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
    // Steps by one, not by pairs, so the login options read later by ToolConnectionParams can
    // stand anywhere among these. A name given last, with no value after it, is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--database") banco = argv[i + 1];
        if (std::string(argv[i]) == "--pasta") pasta = argv[i + 1];
    }
    if (banco.empty() || pasta.empty()) {
        std::fprintf(stderr, "uso: mvretornodemo --database ARQUIVO --pasta PASTA %s\n", plat::db::kToolLoginUsage);
        return 2;
    }
    plat::ScopedRecordingMessages msgs;
    try {
        plat::db::Connection con(plat::db::ToolConnectionParams(banco, argc, argv));
        TConexao::get().setConexao(&con);
        CodEmpresaLogada = "01";
        NomeUsuarioLogado = "DEMO";
        UsuarioAtual = "DEMO";
        // The same day as the 050325 in both file headers and the last day of the slip query, so
        // the run does not depend on the clock.
        DataAtual = "05/03/2025";
        // Plain inserts with fixed keys, meant for a freshly made database: a second run on the
        // same one would try to add the same rows again. The bank is 0409 in BANCOS and PARAMREM
        // but 409 in CONTAS.
        for (const char* s : {
                 "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA DEMO')",
                 "INSERT INTO PARACAD (USARLOG) VALUES ('S')",
                 "INSERT INTO PARAREC (OPLIQDOCREC, FORMAPGTOCOBBAN, FORMAPGTOCARTORIO, GERACAIXADELIQUIDACOES,"
                 " GERABANCOCONCILIADO, GERAUMMOVIBAN, USARDTCREDLIQ) VALUES ('001', '05', '06', 'N', 'N', 0, 0)",
                 "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC) VALUES ('05', 'COBRANCA', 'REC')",
                 "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC) VALUES ('06', 'CARTORIO', 'REC')",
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
        // Four open titles of 250.00 each. The file below names the first three; DUP-0004 has no
        // record in it, and DUP-0009, which the file rejects, is not inserted here.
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
            // Binary mode keeps the CR LF pairs as written. The enclosing block closes the stream,
            // so the whole file is on disk before the run reads it.
            std::ofstream f(arquivo, std::ios::binary);
            // Six records, as the trailer's 000006 says: the header, an entry (02) with a fee of
            // 1.80, a rejection (03) with reason 48, a payment (06) of the full 250.00, a payment
            // of 100.00 against a title of 250.00, and the trailer.
            for (const std::string& l :
                 {Linha({{1, "02RETORNO"}, {77, "409UNIBANCO"}, {95, "050325"}}),
                  Detalhe("02", "DUP-0001", "40900000011", 0, 180), Detalhe("03", "DUP-0009", "40900000099", 0, 0, "48"),
                  Detalhe("06", "DUP-0002", "40900000022", 25000), Detalhe("06", "DUP-0003", "40900000033", 10000),
                  Linha({{1, "9"}, {395, "000006"}})})
                f << l << "\r\n";
        }
        // One run of the screen: the messages, the report's lines and, for a file, its mark.
        auto processa = [&](TProcessaRetorno& run) {
            // The recorder is shared by the three runs, so it is emptied first or the messages of
            // an earlier run would be printed again.
            msgs->Clear();
            TSaidaMemoria saida;
            // The callback keeps references to saida, which lives only for this call, so it must
            // not be invoked after processa returns. Each run below is destroyed right after its
            // call. With empty tables it adds no lines, and the heading is printed alone.
            run.ImprimeRelatorio = [&] {
                if (run.TabelasVazias()) return;
                run.PImprimeAvisos(saida);
                run.PImprimeSecoes(saida);
            };
            const bool ok = run.Executa();
            // Printed before the result is tested, so a run that fails still shows its messages.
            for (const auto& m : msgs->shown) std::cout << plat::Cp1252ToUtf8(m.text) << "\n";
            if (!ok) return false;
            std::cout << "RELATORIO FINAL DO ARQUIVO - Banco: " << run.CodBancoRet << " - " << run.NomeBancoRet
                      << " - Data do arquivo processado: " << run.DataArquivoRet << "\n";
            for (const auto& l : saida.Linhas) std::cout << plat::Cp1252ToUtf8(l) << "\n";
            // A slip query has no file to read back. For a file, the first record is read again
            // from disk: both headers were written as 02RETORNO followed by blanks up to column
            // 32, so anything else in these 32 characters was put there by the processing.
            if (!run.AbaAPI) {
                std::ifstream marcado(run.Arquivo, std::ios::binary);
                std::string primeira;
                std::getline(marcado, primeira);
                std::cout << "Arquivo: " << primeira.substr(0, 32) << "...\n";
            }
            return true;
        };
        {
            // The three runs share this order: Inicializa first, then the bank and its source of
            // data, then AbreParamRem, then the processing. A new object for each run keeps one
            // bank's state out of the next.
            TProcessaRetorno run(con);
            run.Inicializa();
            run.CodBanco = "0409";
            run.Arquivo = arquivo;
            run.AbreParamRem();
            if (!processa(run)) return 1;
        }

        // Bradesco, CNAB 400: an entry confirmed and a title paid with a fee.
        for (const char* s : {
                 "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0237', 'BRADESCO')",
                 "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('237', '0400', '12345', '01')",
                 "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO) VALUES ('01', '0237', '0400',"
                 " '12345', 0)",
                 "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
                 " VALORPAGO, VALORDESC, VALORDEVOL, CODCART, CODBANCO, NOSSONUMERO) VALUES ('01', 'DUP-0005',"
                 " '00000001', 'DP', '1', '2025-03-10', 250, 0, 0, 0, '001', '0237', '237000000055')",
                 "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
                 " VALORPAGO, VALORDESC, VALORDEVOL, CODCART, CODBANCO) VALUES ('01', 'DUP-0007', '00000001', 'DP', '1',"
                 " '2025-03-20', 250, 0, 0, 0, '001', '0237')",
             })
            con.ExecuteDirect(s);
        const std::string bradesco = pasta + "/BRADESCO.RET";
        {
            // Unlike Detalhe, this layout carries the bank's number at column 71 instead of 127,
            // leaves column 49 blank and puts 00 at column 319.
            auto detalhe = [](const std::string& oc, const std::string& doc, const std::string& nosso, long long pago,
                              long long tarifa) {
                return Linha({{1, "1"}, {71, nosso}, {109, oc}, {111, "040325"}, {117, doc}, {147, "100325"},
                              {153, Valor(25000)}, {176, Valor(tarifa)}, {254, Valor(pago)}, {319, "00"}});
            };
            // DUP-0007 was inserted without a NOSSONUMERO and its entry record brings one,
            // 237000000077. DUP-0005 already holds the number its payment record carries: 250.00
            // paid, with a fee of 2.50.
            std::ofstream f(bradesco, std::ios::binary);
            for (const std::string& l : {Linha({{1, "02RETORNO"}, {40, "0012345"}, {77, "237BRADESCO"}, {95, "050325"}}),
                                         detalhe("02", "DUP-0007", "237000000077", 0, 0),
                                         detalhe("06", "DUP-0005", "237000000055", 25000, 250),
                                         Linha({{1, "9"}, {395, "000004"}})})
                f << l << "\r\n";
        }
        std::cout << "\n== Bradesco CNAB 400 return file\n";
        {
            TProcessaRetorno run(con);
            run.Inicializa();
            run.CodBanco = "0237";
            run.Arquivo = bradesco;
            run.AbreParamRem();
            if (!processa(run)) return 1;
        }

        // The cooperative bank's slip query, answered by the stand-in on loopback.
        cobrancastandin::CobrancaStandIn standin;
        // One title with a single BAIXA of 250.00 on 2025-03-04, inside the period asked for
        // below. Its number and document are those of the DUP-0006 row inserted next.
        standin.CredisisResposta(
            "<titulos><titulo><nossonumero>970000000066</nossonumero><documento>DUP-0006</documento><valor>250.00"
            "</valor><dataVencimento>2025-03-10</dataVencimento><operacoes><operacao><operacao>BAIXA</operacao><valor>"
            "250.00</valor><dataHora>2025-03-04T10:00:00</dataHora></operacao></operacoes></titulo></titulos>");
        for (const std::string& s : {
                 std::string("UPDATE PARAREC SET URLWSBOLETOCREDISIS = '") + standin.EnderecoWsdl() + "'",
                 std::string("INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0097', 'CREDISIS', 2)"),
                 std::string("INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('097', '0001', '555', '01')"),
                 std::string("INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, CLIENT_SECRET) VALUES"
                             " ('01', '0097', '0001', '555', '123456', 'credisis-token')"),
                 std::string("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO,"
                             " VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, CODCART, CODBANCO, NOSSONUMERO) VALUES ('01',"
                             " 'DUP-0006', '00000001', 'DP', '1', '2025-03-10', 250, 0, 0, 0, '001', '0097', "
                             "'970000000066')"),
             })
            con.ExecuteDirect(s);
        std::cout << "\n== Cooperative bank slip query (stand-in on loopback)\n";
        {
            TProcessaRetorno run(con);
            run.Inicializa();
            run.CodBanco = "0097";
            // Marks the run as a query: branch, account and period take the place of the file, and
            // processa skips the file's mark. Branch 0001 and account 555 match the CONTAS and
            // PARAMREM rows.
            run.AbaAPI = true;
            run.AgenciaAPI = "0001";
            run.ContaAPI = "555";
            run.DataIniAPI = "01/03/2025";
            run.DataFimAPI = "05/03/2025";
            run.AbreParamRem();
            if (!processa(run)) return 1;
        }
        // The connection ends with this block, so the global holder gives up its address first.
        TConexao::get().setConexao(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", plat::Cp1252ToUtf8(e.what()).c_str());
        return 1;
    }
    return 0;
}

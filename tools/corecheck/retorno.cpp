// The return files' demo: a return file of the shop's bank (Unibanco, 400 columns) with an entry
// confirmed for one of the shop's duplicates and another one paid with a fee, written beside the
// program ("retorno/UNIBANCO.RET", for the return-file screen) and a copy of it read by the return
// run on the demo's settings; the messages and the final report are printed.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/relatorioretorno.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {

std::string Linha(const std::vector<std::pair<size_t, std::string>>& campos) {
    std::string s(400, ' ');
    for (const auto& [pos, texto] : campos) s.replace(pos - 1, texto.size(), texto);
    return s;
}
std::string Valor(long long centavos) {
    const std::string v = std::to_string(centavos);
    return std::string(13 - v.size(), '0') + v;
}
// A detail line: occurrence, customer, document, the bank's number, the title's value, the paid
// value and the fee (in cents).
std::string Detalhe(const std::string& oc, const std::string& cliente, const std::string& doc, const std::string& nosso,
                    long long titulo, long long pago, long long tarifa) {
    return Linha({{1, "1"}, {18, "1234"}, {22, "012345"}, {38, "DP"}, {40, cliente}, {49, doc}, {109, oc},
                  {111, "051226"}, {117, doc}, {127, nosso}, {147, "050127"}, {153, Valor(titulo)},
                  {176, Valor(tarifa)}, {189, Valor(0)}, {228, Valor(0)}, {241, Valor(0)}, {254, Valor(pago)},
                  {267, Valor(0)}});
}

} // namespace

int DemoRetorno(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    const std::string pasta = plat::ExeDir() + "retorno";
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    const std::vector<std::string> linhas = {
        Linha({{1, "02RETORNO"}, {77, "409UNIBANCO"}, {95, "051226"}}),
        Detalhe("02", "00000002", "R00002-1", "40900000202", 30000, 0, 180),
        Detalhe("06", "00000003", "R00003-1", "40900000303", 8990, 8990, 250),
        Linha({{1, "9"}, {395, "000004"}})};
    for (const std::string& nome : {std::string("/UNIBANCO.RET"), std::string("/UNIBANCO-DEMO.RET")}) {
        std::ofstream f(pasta + nome, std::ios::binary | std::ios::trunc);
        for (const std::string& l : linhas) f << l << "\r\n";
    }
    plat::ScopedRecordingMessages mensagens;
    TProcessaRetorno run(conexao);
    if (!run.Inicializa()) {
        for (const auto& m : mensagens->shown) linha(m.text);
        return 1;
    }
    run.CodBanco = "0409";
    run.Arquivo = pasta + "/UNIBANCO-DEMO.RET";
    run.AbreParamRem();
    TSaidaMemoria saida;
    run.ImprimeRelatorio = [&] {
        if (run.TabelasVazias()) return;
        run.PImprimeAvisos(saida);
        run.PImprimeSecoes(saida);
    };
    linha("Arquivo de retorno " + pasta + "/UNIBANCO.RET (Unibanco) lido pelo processamento:");
    const bool ok = run.Executa();
    for (const auto& m : mensagens->shown) linha(m.text);
    if (!ok) return 1;
    for (const auto& l : saida.Linhas) linha(l);
    return 0;
}

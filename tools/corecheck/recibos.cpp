// The settlement receipt's demo: the text receipt of the demo settlement printed to a page file
// beside the program and read back, as the clerk would see it in the preview.
#include <iostream>
#include <string>

#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "backoffice/receivables/receipts/recibos.h"
#include "search-print/printer/configuraimpressora.h"

// Looks up the newest settlement of document LIQDEMO01 that is not reversed, prints its receipt
// with page saving turned on, and echoes the saved text to the terminal. The shared print choice
// in EscolhaTelaImp carries the file name to the printing code, so it is filled just before the
// call and cleared right after it. The result is 1 when the query finds no settlement and 0
// otherwise.
int DemoRecibo(plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 NUMORD FROM MOVIREC WHERE CODEMPRESA = '01' AND CODDOCTO = 'LIQDEMO01' AND "
             "ESTORNADO = 'N' ORDER BY NUMORD DESC");
    q.Open();
    if (q.Eof()) {
        std::cout << plat::Cp1252ToUtf8("Recibo: nenhuma liquidação do documento LIQDEMO01") << "\n";
        return 1;
    }
    const std::string numOrd = q.Fields(0).AsString();
    q.Close();
    const std::string arquivo = plat::IncludeTrailingPathDelimiter(plat::GetCurrentDir()) + "recibo_liquidacao.txt";
    EscolhaTelaImp() = {};
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = arquivo;
    ImprimeReciboLiquidacao(conexao, "00000001", "DP", "LIQDEMO01", numOrd, "V");
    EscolhaTelaImp() = {};
    std::cout << plat::Cp1252ToUtf8("Recibo da liquidação (" + arquivo + "):") << "\n";
    const std::string texto = plat::ReadFileBytes(arquivo);
    size_t i = 0;
    // The last line may have no CRLF: f then becomes the size, i passes it and the loop ends. A
    // line such as "[Pag1]=TOTAL" prints "TOTAL".
    while (i < texto.size()) {
        size_t f = texto.find("\r\n", i);
        if (f == std::string::npos) f = texto.size();
        const std::string l = texto.substr(i, f - i);
        i = f + 2;
        const auto igual = l.find("]=");
        if (l.rfind("[Pag", 0) == 0 && igual != std::string::npos)
            std::cout << "  | " << plat::Cp1252ToUtf8(l.substr(igual + 2)) << "\n";
    }
    return 0;
}

// The label demo: a salesperson layout of two columns and three rows, the demo salespeople loaded
// into the salesperson-label screen, every row marked with four labels, printed to
// "etiquetas.pdf" beside the program.
#include <QApplication>
#include <QLineEdit>
#include <iostream>
#include <string>

#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/labels/catalogoetiqueta.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/labels/ui/etqvend.h"

// Prepares its own data, drives the label screen by calling its handlers, and sends the result to
// a PDF instead of a printer. The layout's code links the two halves: it is looked up or created
// first, then typed into the screen, which prints with it. A static output hook on the printing
// class is set for this run and removed right after. The return value is 0 only when at least one
// label was printed.
int DemoEtiquetas(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    // MATCHING on the code makes a repeated run overwrite these two rows instead of adding more.
    for (const char* sql : {"UPDATE OR INSERT INTO VENDEND (CODVENDEDOR, NOME, CODEMPRESA, ATIVO) VALUES ('0002', "
                            "'ANA PAULA LIMA', '01', 'S') MATCHING (CODVENDEDOR)",
                            "UPDATE OR INSERT INTO VENDEND (CODVENDEDOR, NOME, CODEMPRESA, ATIVO) VALUES ('0003', "
                            "'BRUNO COSTA', '01', 'S') MATCHING (CODVENDEDOR)"})
        conexao.ExecuteDirect(sql);
    std::string codigo;
    // Only an exact name is accepted from the search results; if several layouts carry it, the
    // last one returned is used.
    for (const auto& [cod, nome] : etiquetas::PesquisaEtiquetas(conexao, "V", "DEMO VENDEDOR"))
        if (nome == "DEMO VENDEDOR") codigo = cod;
    if (codigo.empty()) {
        etiquetas::TConfigEtiqueta c;
        // The new code goes into codigo as well, so the screen below gets a code whether the
        // layout was found or just created.
        c.codEtiq = codigo = etiquetas::ProximoCodigo(conexao);
        c.nome = "DEMO VENDEDOR";
        c.tabela = "V";
        // Two columns by three rows give six labels a page, so four labels for each of two
        // salespeople, eight in all, need a second page.
        c.coluna = 2;
        c.linha = 3;
        c.largura = 9.0;
        c.altura = 4.0;
        c.margemLateral = 1.0;
        c.margemSuperior = 1.0;
        c.fonte = 10;
        c.tamanhoTexto = 30;
        c.usaCodBarra = true;
        c.campoUsaCodBarra = 0;
        c.modelo = 1;
        c.larguraCodBarra = 0.03;
        c.alturaCodBarra = 1.0;
        c.usaRotulo = true;
        c.rotulo = ";Vendedor: ";
        c.comando = etiquetas::MontaComando({"VENDEND.CODVENDEDOR", "VENDEND.NOME"}, true, false);
        etiquetas::IncluiConfigEtiqueta(conexao, c);
    }
    const std::string pdf = plat::ExeDir() + "etiquetas.pdf";
    // The hook holds pdf by reference, so it must not outlive this function's local string; it is
    // cleared once the print button's handler returns.
    TFImprimirEtiqueta::Saida() = [&pdf](const plat::report::DisplayList& l) {
        plat::report::SaveToPdf(l, pdf, "ReportPrinter Report");
    };
    TFEtqVend tela(nullptr, &conexao);
    tela.FormShow();
    tela.CodEtiq->setText(plat::qt::ToQString(codigo));
    tela.NumeroEtiquetas->SetValue(4);
    tela.BtProcClick();
    // The box is checked before its handler is called, so the handler finds the new state.
    tela.ChkMarca->setChecked(true);
    tela.ChkMarcaClick();
    tela.BtImpClick();
    TFImprimirEtiqueta::Saida() = nullptr;
    const auto& imp = tela.UltimaImpressao();
    linha("Etiquetas: " + std::to_string(imp.EtiquetasImpressas()) + " etiqueta(s), " +
          std::to_string(imp.Lista().PageCount()) + " página(s)");
    linha("Arquivo: " + pdf);
    return imp.EtiquetasImpressas() > 0 ? 0 : 1;
}

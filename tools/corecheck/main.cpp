// mvcorecheck: the core program's start and its text printer on a database, without windows.
// Usage: mvcorecheck --database <file.fdb>. Settings ("Mirvano.ini" with the port map) come from
// MV_EXE_DIR. Prints the session, the access of the demo users to the customer module, and the
// branch listing printed to LPT1 as read back from its page file.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "iniciomirvanocore.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/db/toollogin.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "search-print/printer/printfast.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "saida.h"

// The small registries' demo (registros.cpp).
int DemoRegistros(plat::db::Connection& conexao);
// The customer satellites' demo (satelites.cpp).
int DemoSatelites(plat::db::Connection& conexao);
// The unavailable-product module's demo (solprod.cpp).
int DemoSolProd(plat::db::Connection& conexao);
// Credit record and delivery places (fichacadastral.cpp).
int DemoFichaCadastral(plat::db::Connection& conexao);
// The customer history's demo (historico.cpp).
int DemoHistorico(plat::db::Connection& conexao);
// Receivables settlement's demo (liquidacao.cpp).
int DemoLiquidacao(plat::db::Connection& conexao, plat::RecordingMessageService& mensagens);
// Settlement receipts' demo (recibos.cpp).
int DemoRecibo(plat::db::Connection& conexao);
// Return files: the shop's bank's return file read by the return run (retorno.cpp).
int DemoRetorno(plat::db::Connection& conexao);
// The exchange module's demo (trocas.cpp).
int DemoTrocas(plat::db::Connection& conexao);
// Labels: the demo salespeople's labels to a PDF (etiquetas.cpp).
int DemoEtiquetas(plat::db::Connection& conexao);
// The registration screens: the municipality import and the cities and payment-term listings.
int DemoCadastros(plat::db::Connection& conexao);
// The cash accounts: their listing read back from LPT1 (contas.cpp).
int DemoContas(plat::db::Connection& conexao);
// The sales force: a salesperson included and the salespeople listing (vendedores.cpp).
int DemoVendedores(plat::db::Connection& conexao);
// The supplier register: an inclusion and its deletion through the screen (fornecedores.cpp).
int DemoFornecedores(plat::db::Connection& conexao, plat::RecordingMessageService& mensagens);
// Optical prescriptions: the demo customer's prescriptions and their text printout (receitas.cpp).
int DemoReceitas(plat::db::Connection& conexao);
// The supplier selection: the demo suppliers' listing read back from LPT1 (selecaofornecedores.cpp).
int DemoSelecaoFornecedores(plat::db::Connection& conexao);
// The customer selection: the customer listing from the customer screen to LPT1 (filtrocl.cpp).
int DemoFiltroCl(plat::db::Connection& conexao);

namespace {
using corecheck::Linha;

// The rows of a picker's list, one line each, the fields separated by " | ".
void Linhas(plat::RowSet& rs, const std::vector<const char*>& campos) {
    for (rs.First(); !rs.Eof(); rs.Next()) {
        std::string l = "  ";
        for (size_t i = 0; i < campos.size(); ++i)
            l += (i ? " | " : "") + plat::Trim(rs.FieldByName(campos[i]).AsString());
        Linha(l);
    }
}

// Both pickers as a user drives them: text typed, Enter.
void Pickers(plat::db::Connection& conexao) {
    {
        TFPesqCliente tela(nullptr, &conexao);
        tela.show();
        QApplication::setActiveWindow(&tela);
        tela.PesquisaPor->SetItemIndex(0);
        tela.edtNomeParcial->setFocus();
        QTest::keyClicks(tela.edtNomeParcial, "MAR");
        tela.btnOkClick();
        Linha("Pesquisa Cliente (Nome) \"MAR\": " + std::to_string(tela.Clientes().RecordCount()) + " cliente(s)");
        Linhas(tela.Clientes(), {"CODCLIENTE", "NOME", "CGCCPF"});
        tela.close();
    }
    {
        TFPesqProduto tela(nullptr, &conexao);
        tela.show();
        QApplication::setActiveWindow(&tela);
        tela.ProcuraPor->SetItemIndex(7);
        tela.EdtDescProd->setFocus();
        tela.EdtDescProd->clear();
        QTest::keyClicks(tela.EdtDescProd, "PARAF SEXT");
        QTest::keyClick(tela.EdtDescProd, Qt::Key_Return);
        Linha("Pesquisa de Produtos (Contendo, em todas as descrições) \"PARAF SEXT\": " +
              std::to_string(tela.Resultado().RecordCount()) + " produto(s)");
        Linhas(tela.Resultado(), {"CODPROD", "DESCRICAO", "REFERENCIA", "PRECO"});
        tela.close();
    }
}
// The customer screen as a user drives it: an inclusion, then a consultation by code.
void CadastroClientes(plat::db::Connection& conexao, plat::RecordingMessageService& mensagens) {
    const TModulo* m = TModulosBO::Busca("FCadClie");
    TModulosBO::get().verificaAcesso(m->opcaoMenu, m->nome);
    auto* tela = new TFCadClie(nullptr, &conexao);
    tela->show();
    QApplication::setActiveWindow(tela);
    QTest::keyClick(tela->BtInc, Qt::Key_F2);
    auto texto = [](const QLineEdit* e) { return plat::qt::FromQString(e->text()); };
    auto digitaCliente = [&] {
        tela->Nome->setFocus();
        QTest::keyClicks(tela->Nome, "CLIENTE DEMONSTRACAO");
        tela->CodTipoPes->setText("J");
        tela->CGCCPF->setFocus();
        tela->CGCCPF->SetValue("11222333000181");
        QTest::keyClick(tela->CGCCPF, Qt::Key_Return);
    };
    mensagens.Clear();
    digitaCliente();
    // A postcode of the demo table, left with Enter, fills the address.
    tela->Cep->setFocus();
    tela->Cep->SetValue("01001000");
    QTest::keyClick(tela->Cep, Qt::Key_Return);
    Linha("CEP 01001-000: " + texto(tela->Endereco) + ", " + texto(tela->Bairro) + ", " + texto(tela->Estado) +
          ", cidade " + texto(tela->CodCidade));
    tela->edtNumero->setText("100");
    tela->BtOk->setFocus();
    tela->BtOkClick();
    for (const auto& msg : mensagens.shown) Linha(msg.text);
    // The same CNPJ for a second customer is refused.
    mensagens.Clear();
    digitaCliente();
    for (const auto& msg : mensagens.shown) Linha("Segunda inclusão com o mesmo CNPJ: " + msg.text);
    mensagens.script = {plat::MsgButton::Yes};
    tela->BtCancelarClick();
    QTest::keyClick(tela->BtCons, Qt::Key_F5);
    tela->CodCliente->setFocus();
    // The shop's three customers come first: the one just included is the fourth.
    QTest::keyClicks(tela->CodCliente, "4");
    QTest::keyClick(tela->CodCliente, Qt::Key_Return);
    Linha("Consulta " + plat::qt::FromQString(tela->CodCliente->text()) + ": " +
          plat::qt::FromQString(tela->Nome->text()));
    tela->BtCancelarClick();
    delete tela;
}
} // namespace

int main(int argc, char** argv) {
    std::string banco;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--database") banco = argv[i + 1];
    if (banco.empty()) {
        std::cerr << "uso: mvcorecheck --database <arquivo.fdb> " << plat::db::kToolLoginUsage << "\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plat::ScopedRecordingMessages mensagens;
    try {
        plat::db::TConnectionParams params = plat::db::ToolConnectionParams(banco, argc, argv);
        plat::db::Connection conexao(params);
        TConexao::get().setConexao(&conexao);

        TLinhaComando linha;
        LeLinhaComando({"FCadClie", "DEMO", "01", "DATAATUAL", "MVC"}, linha);
        IniciaSessaoMirvanoCore(linha);
        Linha("Sessão: usuário " + NomeUsuarioLogado + ", filial " + CodEmpresaLogada + " - " +
              plat::Trim(TSessao::get().getFilialLogada().Nomeempresa) + ", data " + DataTrabalhoTexto);

        for (const char* usuario : {"DEMO", "SEMACESSO"}) {
            NomeUsuarioLogado = usuario;
            mensagens->Clear();
            const TModulo* m = TModulosBO::Busca("FCadClie");
            if (TModulosBO::get().verificaAcesso(m->opcaoMenu, m->nome))
                Linha("Módulo FCadClie (" + std::string(usuario) + "): nível " + NivelAcessoCache("FCadClie"));
            else
                Linha("Módulo FCadClie (" + std::string(usuario) + "): " + m->recusa);
        }
        NomeUsuarioLogado = "DEMO";

        // The branch listing, saved as a page file to be read back.
        const std::string arquivoPaginas = plat::ExeDir() + "filiais.txt";
        EscolhaTelaImp() = TEscolhaTelaImp{};
        EscolhaTelaImp().acao = "I";
        EscolhaTelaImp().salvarArquivo = true;
        EscolhaTelaImp().arquivoSalvar = arquivoPaginas;
        plat::db::TSimpleDataSet relatorP(conexao), rlPadrao(conexao);
        TPrintFast impressora;
        impressora.PageWidth = 80;
        impressora.HeaderData.Title1 = "RELAÇÃO DE FILIAIS";
        impressora.HeaderData.Left2 = NomeEmpresaRelatorio;
        impressora.HeaderData.ColHeader1 = "Código,000;Nome,008;Cidade,050;UF,075";
        if (!ConfiguraImpressora(impressora, "FRelFiliais", relatorP, rlPadrao, "", 0)) {
            for (const auto& m : mensagens->shown) Linha("Impressora: " + m.text);
            return 1;
        }
        plat::db::Query q(conexao);
        q.SetSQL("select CODEMPRESA, NOMEEMPRESA, CIDADE, ESTADO from FILIAIS order by CODEMPRESA");
        for (q.Open(); !q.Eof(); q.Next()) {
            impressora.imprime("", q.FieldByName("CODEMPRESA").AsString(), 0, false);
            impressora.imprime("", q.FieldByName("NOMEEMPRESA").AsString(), 8, false);
            impressora.imprime("", q.FieldByName("CIDADE").AsString(), 50, false);
            impressora.imprime("", q.FieldByName("ESTADO").AsString(), 75, true);
        }
        q.Close();
        impressora.novaPagina();
        impressora.finaliza();

        Linha("Relação de filiais em " + impressora.PrinterPort + " (arquivo de páginas):");
        TFilePage paginas;
        paginas.setNomeArquivo(arquivoPaginas);
        if (!paginas.abre()) {
            Linha("arquivo de páginas não encontrado: " + arquivoPaginas);
            return 1;
        }
        const int total = paginas.contaPaginas();
        for (int p = 1; p <= total; ++p) {
            std::string texto;
            if (!paginas.lePagina(p, texto)) continue;
            std::string saida = plat::TrimRight(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll));
            Linha(saida);
        }
        Linha("Páginas: " + std::to_string(total));
        Pickers(conexao);
        for (const auto& m : mensagens->shown) Linha("Mensagem: " + m.text);
        CadastroClientes(conexao, mensagens.service());
        // The small registries: the carrier listing.
        if (DemoRegistros(conexao) != 0) return 1;
        // The customer satellites: the demo customer's record.
        if (DemoSatelites(conexao) != 0) return 1;
        // The unavailable-product module: a request recorded and the report.
        if (DemoSolProd(conexao) != 0) return 1;
        // Credit record and delivery places.
        if (DemoFichaCadastral(conexao) != 0) return 1;
        // The customer history: the demo customer's purchases and overdue receivables.
        if (DemoHistorico(conexao) != 0) return 1;
        // Receivables settlement: the demo receivable settled through the posting.
        if (DemoLiquidacao(conexao, mensagens.service()) != 0) return 1;
        // Settlement receipts: the demo settlement's text receipt read back from its page file.
        if (DemoRecibo(conexao) != 0) return 1;
        // Return files: the shop's bank's file read, a duplicate settled and its fee recorded.
        if (DemoRetorno(conexao) != 0) return 1;
        // The exchange module: goods of the demo coupon taken back with their credit and voucher.
        if (DemoTrocas(conexao) != 0) return 1;
        // Labels: the demo salespeople's labels printed to etiquetas.pdf.
        if (DemoEtiquetas(conexao) != 0) return 1;
        // The registration screens: municipalities imported, cities and payment terms listed.
        if (DemoCadastros(conexao) != 0) return 1;
        // The cash accounts: their listing with the first levels in bold.
        if (DemoContas(conexao) != 0) return 1;
        // The sales force: a salesperson included through its screen and the listing.
        if (DemoVendedores(conexao) != 0) return 1;
        // The supplier register: a supplier included, shown its code and deleted.
        if (DemoFornecedores(conexao, mensagens.service()) != 0) return 1;
        // The supplier selection: the demo suppliers' "Tabulado" listing.
        if (DemoSelecaoFornecedores(conexao) != 0) return 1;
        // Optical prescriptions: the demo customer's prescriptions printed to LPT1.
        if (DemoReceitas(conexao) != 0) return 1;
        // The customer selection: "&Lista" of the customer screen and the listing read back from LPT1.
        if (DemoFiltroCl(conexao) != 0) return 1;
        TConexao::get().setConexao(nullptr);
    } catch (const std::exception& e) {
        Linha(std::string("Falha: ") + e.what());
        return 1;
    }
    return 0;
}

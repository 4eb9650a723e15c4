// The contract screen's three grids: vehicles, promotional prices and authorised products.
#include <QLabel>
#include <QTabWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/stringgrid.h"
#include "platform/text/text.h"
#include "search-print/search/localizacadastro.h"
#include "backoffice/customer-satellites/abastecimento/contratoabastecimento.h"
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"

#include <QVBoxLayout>

using plat::qt::StringGrid;

namespace {

bool ExisteNaGrade(const StringGrid* g, int row) {
    const std::string texto = plat::Trim(g->Cells(0, row));
    for (int r = 1; r < g->RowCount(); ++r)
        if (r != row && plat::Trim(g->Cells(0, r)) == texto) return true;
    return false;
}

bool LinhaVazia(const StringGrid* g, int row) {
    for (int c = 0; c < g->ColCount(); ++c)
        if (!plat::Trim(g->Cells(c, row)).empty()) return false;
    return true;
}

} // namespace

void TFAutAbast::CriaGrades() {
    auto poe = [](QWidget* aba, StringGrid* g) {
        auto* l = new QVBoxLayout(aba);
        l->addWidget(g);
        return l;
    };
    GridPlacas = new StringGrid({"Placa", "Veículo"}, TabVeiculos);
    GridPlacas->setObjectName("GridPlacas");
    poe(TabVeiculos, GridPlacas);
    GridProd = new StringGrid({"Código", "Produto", "Preço Prom.", "Qtd. Máxima", "Vlr. Máximo"}, TabPrecos);
    GridProd->setObjectName("GridProd");
    poe(TabPrecos, GridProd);
    GridProdLib = new StringGrid({"Código", "Produto", "Qtd. Máxima", "Vlr. Máximo"}, TabProdutos);
    GridProdLib->setObjectName("GridProdLib");
    auto* l = poe(TabProdutos, GridProdLib);
    auto* nota = new QLabel(plat::qt::ToQString(
                                "Atenção: Deixe em branco para autorizar venda de todos os produtos para este cliente!"),
                            TabProdutos);
    nota->setObjectName("lblProdutosAutorizados");
    l->addWidget(nota);
}

void TFAutAbast::LigaGrades() {
    GridPlacas->ValidaCelula = [this](int c, int r) { return FormataGrid(c, r); };
    // The vehicles are optional: Enter on the plate of the empty row after them goes on to the rest
    // of the contract.
    GridPlacas->SaiPelaLinhaVazia = true;
    GridProd->ValidaCelula = [this](int c, int r) { return FormataGridProd(c, r); };
    GridProdLib->ValidaCelula = [this](int c, int r) { return FormataGridProdLib(c, r); };
    GridPlacas->ConfirmaExclusao = [this](int r) {
        return plat::ConfirmDefaultNo("Deseja excluir a placa " + GridPlacas->Cells(0, r) + "?");
    };
    for (StringGrid* g : {GridProd, GridProdLib}) {
        g->PontoVirgula = true;
        g->SomenteLeitura = {1};
        g->Saltadas = {1};
        g->ConfirmaExclusao = [g](int r) { return plat::ConfirmDefaultNo("Deseja excluir o produto " + g->Cells(0, r) + "?"); };
        g->AoEntrar = [g] { g->SetCurrent(plat::Trim(g->Cells(0, g->Row())).empty() ? 0 : 2, g->Row()); };
    }
}

void TFAutAbast::FalhaGrade(StringGrid* g, QWidget* aba, int col, int row) {
    PageControl->setCurrentWidget(aba);
    g->SetCurrent(col, row);
    g->setFocus();
}

bool TFAutAbast::FExistePlaca(int row) {
    // A plate stored before plates took a hyphen ("ABC1234"), or in small letters, is the same
    // vehicle as the one typed today: compared without either.
    auto chave = [](std::string placa) {
        placa = plat::UpperCase(plat::Trim(placa));
        placa.erase(std::remove(placa.begin(), placa.end(), '-'), placa.end());
        return placa;
    };
    const std::string procurada = chave(GridPlacas->Cells(0, row));
    for (int r = 1; r < GridPlacas->RowCount(); ++r)
        if (r != row && chave(GridPlacas->Cells(0, r)) == procurada) return true;
    return false;
}
bool TFAutAbast::FExisteProd(int row) { return ExisteNaGrade(GridProd, row); }
bool TFAutAbast::FExisteProdLib(int row) { return ExisteNaGrade(GridProdLib, row); }

bool TFAutAbast::FormataGrid(int col, int row) {
    if (col != 0 || GridPlacas->Guardada(col, row)) return true;
    std::string placa = GridPlacas->Cells(0, row), mensagem;
    if (!abastecimento::FormataPlaca(placa, mensagem)) {
        plat::ShowMessage(plat::MsgKind::Warning, mensagem);
        FalhaGrade(GridPlacas, TabVeiculos, col, row);
        return false;
    }
    GridPlacas->SetCells(0, row, placa);
    if (FExistePlaca(row)) {
        plat::ShowMessage(plat::MsgKind::Warning, "A placa " + placa + " já exite na lista!");
        FalhaGrade(GridPlacas, TabVeiculos, col, row);
        return false;
    }
    return true;
}

// The code cell of either product grid: search, lookup among active products, duplicates.
bool TFAutAbast::ProdutoDaGrade(StringGrid* g, QWidget* aba, int row, bool comPreco) {
    const auto kind = comPreco ? plat::MsgKind::Warning : plat::MsgKind::Information;
    auto falha = [&](const std::string& mensagem) {
        if (!mensagem.empty()) plat::ShowMessage(kind, mensagem);
        // A row read from the contract is kept as the clerk left it, to be mended or deleted: emptied,
        // the next Ok would store the contract without it.
        if (!g->LinhaGuardada(row)) g->LimpaLinha(row);
        FalhaGrade(g, aba, 0, row);
        return false;
    };
    std::string codigo = plat::Trim(g->Cells(0, row));
    if (codigo.empty()) {
        if (OkComFoco()) {
            plat::ShowMessage(kind, "O código do produto não pode ficar em branco!");
            FalhaGrade(g, aba, 0, row);
            return false;
        }
        const auto escolhido = PesquisaProduto() ? PesquisaProduto()() : std::pair<std::string, std::string>();
        if (plat::Trim(escolhido.first).empty()) return falha("");
        codigo = plat::Trim(escolhido.first);
        g->SetCells(0, row, codigo);
        g->SetCells(1, row, escolhido.second);
    }
    plat::db::Query q(con_);
    const std::string digitado = codigo;
    // A stored row the clerk changed stays on view: the refusal names the code as typed and its row,
    // since Ok checks every row and the one refused may not be the one the clerk is looking at.
    // A code refused over a stored row stays for the clerk to mend, but no longer beside the name of
    // the product it replaced: the row shows the code and nothing it does not name.
    auto recusa = [&](const std::string& mensagem) {
        if (g->LinhaGuardada(row)) g->SetCells(1, row, "");
        return falha(mensagem);
    };
    if (!LocalizaProduto(codigo, q, true))
        return recusa(g->LinhaGuardada(row)
                          ? "Produto não cadastrado! Código " + digitado + " na linha " + std::to_string(row) + "."
                          : std::string("Produto não cadastrado!"));
    if (!comPreco && plat::Trim(q.FieldByName("CODGRUPO").AsString()) == plat::Trim(CodGrupoCombustivel))
        return recusa("Nesta operação só serão aceitos produtos que não pertencem ao grupo de combustíveis!");
    codigo = plat::Trim(q.FieldByName("CODPROD").AsString());
    g->SetCells(0, row, codigo);
    g->SetCells(1, row, q.FieldByName("DESCRICAO").AsString());
    if (comPreco && plat::Trim(g->Cells(2, row)).empty())
        g->SetCells(2, row, plat::FormatFloat("0.000", q.FieldByName("PRECO").AsFloat()));
    if (ExisteNaGrade(g, row)) return falha("O código " + codigo + " já exite na lista!");
    return true;
}

bool TFAutAbast::NumeroDaGrade(StringGrid* g, QWidget* aba, int col, int row, const std::string& negativo,
                               const std::string& padraoFalha, bool zeroFalha, bool vazioZero) {
    std::string texto = plat::Trim(g->Cells(col, row));
    if (texto.empty()) {
        if (!vazioZero) return true;
        texto = "0";
    }
    const auto kind = g == GridProd ? plat::MsgKind::Warning : plat::MsgKind::Information;
    if (!abastecimento::FormataNumero3(texto)) {
        plat::ShowMessage(kind, "Valor Inválido!");
        g->SetCells(col, row, padraoFalha);
        FalhaGrade(g, aba, col, row);
        return false;
    }
    g->SetCells(col, row, texto);
    const double v = plat::StrToFloat(texto);
    if (v < 0 || (zeroFalha && v == 0)) {
        plat::ShowMessage(kind, negativo);
        g->SetCells(col, row, padraoFalha);
        FalhaGrade(g, aba, col, row);
        return false;
    }
    return true;
}

bool TFAutAbast::FormataGridProd(int col, int row) {
    // What the contract holds and the clerk did not touch passes as stored: a product made inactive
    // since, or moved to another group, stays in the contract until the clerk takes it out.
    if (GridProd->Guardada(col, row)) return true;
    switch (col) {
        case 0: return ProdutoDaGrade(GridProd, TabPrecos, row, true);
        case 2: return NumeroDaGrade(GridProd, TabPrecos, col, row, "O Preço Promocional deve ser maior que 0!", "1,000",
                                     true, false);
        case 3: return NumeroDaGrade(GridProd, TabPrecos, col, row, "A Quantidade Máxima não pode ser menor que zero!",
                                     "0,000", false, true);
        case 4: return NumeroDaGrade(GridProd, TabPrecos, col, row, "Valor Máximo não pode ser menor que zero!", "0,000",
                                     false, true);
        default: return true;
    }
}

bool TFAutAbast::FormataGridProdLib(int col, int row) {
    if (GridProdLib->Guardada(col, row)) return true;
    switch (col) {
        case 0: return ProdutoDaGrade(GridProdLib, TabProdutos, row, false);
        case 2: return NumeroDaGrade(GridProdLib, TabProdutos, col, row, "A Quantidade Máxima tem que ser maior que zero!",
                                     "1,000", false, true);
        case 3: return NumeroDaGrade(GridProdLib, TabProdutos, col, row, "Valor Máximo tem que ser maior que zero!",
                                     "1,000", false, true);
        default: return true;
    }
}

bool TFAutAbast::ValidaGrades() {
    const std::pair<StringGrid*, bool (TFAutAbast::*)(int, int)> grades[] = {
        {GridPlacas, &TFAutAbast::FormataGrid},
        {GridProd, &TFAutAbast::FormataGridProd},
        {GridProdLib, &TFAutAbast::FormataGridProdLib}};
    // A row's first cell (a plate, a product code) is checked as Enter checks it before the rest of
    // its grid: one typed and never entered would otherwise be stored as typed, a product that does
    // not exist included, and the tills read these rows. Only a row with nothing in it is passed
    // over: a row still showing a name or limits without its plate or product (a stored row whose
    // code the clerk emptied) is refused, since the save would drop it without a word, and an
    // emptied "Produtos Autorizados" authorises every product at the tills.
    for (const auto& [g, valida] : grades) {
        // Read before the checks, which write a default into an empty limit.
        std::vector<bool> vazia(static_cast<size_t>(g->RowCount()));
        for (int r = 1; r < g->RowCount(); ++r) vazia[static_cast<size_t>(r)] = LinhaVazia(g, r);
        for (int c = 0; c < g->ColCount(); ++c)
            for (int r = 1; r < g->RowCount(); ++r) {
                if (vazia[static_cast<size_t>(r)]) continue;
                if (!(this->*valida)(c, r)) return false;
            }
    }
    return true;
}

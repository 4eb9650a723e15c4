// The exchange entry screen: the origin-document search, taking items of a document, taking items
// without one, the lines' total and their deletion.
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "core/campoutil.h"
#include "core/conexao.h"
#include "core/ui/campomascarado.h"
#include "core/funcoes.h"
#include "core/messageutil.h"
#include "dav/erros.h"
#include "nfe/engine/unidadebo.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/marcadores.h"
#include "platform/qt/paginas.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/products/gradedao.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/permissaousuariotroca.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/exchanges/lancamento.h"
#include "backoffice/exchanges/permissoes.h"
#include "backoffice/exchanges/precobo.h"
#include "backoffice/exchanges/ui/detalhetroca.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// The time is kept to the minute. In this format "nn" stands for minutes, because "mm" would give
// the month. Both ways of adding a line and both ways of editing one store it beside the date of a
// credit change.
std::string Hora() { return plat::FormatDateTime("hh:nn", plat::Now()); }

// Reads from the row the set currently stands on, so the caller must have positioned it first. The
// trim matters because the result is compared with other trimmed codes and tested for emptiness: a
// field holding just blanks counts as having no value, which is how a header without a fiscal
// document is recognised.
std::string ItemTexto(plat::RowSet& r, const char* campo) { return plat::Trim(r.FieldByName(campo).AsString()); }

} // namespace

// ---------------------------------------------------------------- total and grid state

void TFrmLancamentoDeTrocas::totalizaTroca() {
    // The total is summed afresh from the Valor of the lines rather than adjusted by differences,
    // so it can't drift after edits and deletions. The 1e-9 margin treats the tiny remainder of a
    // floating-point sum as zero, and then both the caption and the value are hidden.
    TotalTroca = cdsTrocas.Sum("Valor");
    const bool mostra = std::fabs(TotalTroca) > 1e-9;
    // A blank or missing mask falls back to two decimals with thousands separators, so the total
    // can still be formatted when no parameters are loaded.
    const std::string mascara =
        Parametros && !plat::Trim(Parametros->Mascaravalor).empty() ? Parametros->Mascaravalor : "#,##0.00";
    lblValorTroca->setText(mostra ? ToQString(plat::FormatFloat(mascara, TotalTroca)) : QString());
    lblTroca->setVisible(mostra);
    lblValorTroca->setVisible(mostra);
}

// Brings everything that depends on the set of lines back in step: the total, the popup flag, the
// delete-all entry and the exchange date. Both deletion methods call it after removing lines.
// Delete-all needs at least two lines, since a single one has its own command.
void TFrmLancamentoDeTrocas::mudouLinhaTrocas() {
    totalizaTroca();
    const bool vazio = cdsTrocas.IsEmpty();
    grdItensTroca->setProperty("semPopup", vazio);
    mnExcluirTodos->setEnabled(cdsTrocas.RecordCount() > 1);
    // In mode "I" the date is open just while there are no lines and AlteraData allows it, so
    // deleting the last line opens it again. In the other modes this method can lock the date but
    // doesn't unlock it.
    if (Modo == "I") edtDtTroca->setEnabled(vazio && AlteraData);
    else if (!vazio) edtDtTroca->setEnabled(false);
}

// Takes the highest number among the remembered one and those of the lines, then adds one. With 3
// remembered and lines numbered 1 and 7 the result is 8. Remembering the last number keeps the id
// of a deleted line from being handed out again, which matters because the series and lot rows are
// tied to their line by IdComp alone.
int TFrmLancamentoDeTrocas::proximoIdComp() {
    int maior = proximoId_;
    for (int i = 0; i < cdsTrocas.RecordCount(); ++i)
        maior = std::max(maior, cdsTrocas.ValueAt(i, cdsTrocas.FieldIndex("IdComp")).AsInteger());
    proximoId_ = maior + 1;
    return proximoId_;
}

// ---------------------------------------------------------------- origin search

TFiltroPesquisaDocumentos TFrmLancamentoDeTrocas::MontaFiltros() const {
    // Turns the search fields into the filter. The document number goes in as typed, merely
    // trimmed; pesquisaDocumentos then replaces Pedidos with its own padded or expanded list.
    // Documents already exchanged in full are left out here, unlike in atualizaItemTroca, which
    // builds its own filter to find them.
    TFiltroPesquisaDocumentos f;
    f.ConsideraAcrescimo = Parametros && Parametros->Consideraacrescimo == 1;
    f.SomenteFaturados = Parametros && Parametros->Visualizapedidosfaturados > 0;
    f.CodVendedor = plat::Trim(vVendedor->Codigo());
    f.ModoPaf = ModoPaf;
    f.FiltraTrocadosTotalmente = true;
    // The tick boxes don't follow the order of the kinds: chkNfe stands for 51, chkPdv for 55,
    // chkEcf for 56 and chkOrs for 65. The same pairing is relied on where pesquisaDocumentos
    // ticks boxes by itself.
    f.Tipo51 = chkNfe->isChecked();
    f.Tipo55 = chkPdv->isChecked();
    f.Tipo56 = chkEcf->isChecked();
    f.Tipo65 = chkOrs->isChecked();
    lancamentotroca::LeData(edtDtIni->Texto(), f.DataIni);
    lancamentotroca::LeData(edtDtFim->Texto(), f.DataFim);
    f.NumSerie = plat::Trim(FromQString(edtNumSerie->text()));
    const std::string docto = plat::Trim(FromQString(edtDocto->text()));
    if (!docto.empty()) f.Pedidos = {docto};
    f.CodCliente = plat::Trim(vClienteCompra->Codigo());
    f.CodProduto = plat::Trim(vProduto->Codigo());
    f.Limite = static_cast<int>(edtQtdeDoctos->Value());
    return f;
}

// The test is on digits because the separators of a date mask remain in an empty field. An empty
// start date is replaced by the default and accepted at once; the period as a whole is still
// checked when validaDataFinal runs next.
bool TFrmLancamentoDeTrocas::validaDataInicial() {
    if (plat::OnlyDigits(edtDtIni->Texto()).empty()) {
        edtDtIni->SetValue(lancamentotroca::TextoData(DataInicialPadrao));
        return true;
    }
    CampoMascarado ini(*edtDtIni), fim(*edtDtFim);
    return ValidaPeriodo(ini, fim, "Data Inicial", false, "Ini", "Data Final");
}

// An empty end date becomes today and, unlike the start date, still goes through the period check.
// After that the end date may not pass the exchange date.
bool TFrmLancamentoDeTrocas::validaDataFinal() {
    if (plat::OnlyDigits(edtDtFim->Texto()).empty()) edtDtFim->SetValue(lancamentotroca::TextoData(plat::Date()));
    CampoMascarado ini(*edtDtIni), fim(*edtDtFim);
    if (!ValidaPeriodo(ini, fim, "Data Inicial", false, "Fim", "Data Final")) return false;
    TDateTime b, troca;
    // DateOf drops the time, so an end date equal to the exchange date passes whatever the hour.
    // The comparison is made when both fields hold a readable date, and is skipped otherwise.
    if (lancamentotroca::LeData(edtDtFim->Texto(), b) && lancamentotroca::LeData(edtDtTroca->Texto(), troca) &&
        plat::DateOf(b).value > plat::DateOf(troca).value) {
        TMessageUtil::alerta("Data de emissão final não pode ser maior que a data da troca.");
        edtDtFim->setFocus();
        return false;
    }
    return true;
}

// The number is brought to its eight-character form, the same width pesquisaDocumentos uses. An
// empty field stays empty, because an empty number means that the search isn't limited to one
// document.
void TFrmLancamentoDeTrocas::edtDoctoExit() {
    const std::string docto = plat::Trim(FromQString(edtDocto->text()));
    if (!docto.empty()) edtDocto->setText(ToQString(StrZero(docto, 8)));
}

// Runs the search from the fields to the grids: dates are checked, codes padded, a typed order is
// possibly exchanged for the fiscal documents it became, and then the two queries are built and
// opened. With no result it works out the most precise message, clears the form and puts the focus
// where the next try should start.
void TFrmLancamentoDeTrocas::pesquisaDocumentos() {
    if (!validaDataInicial() || !validaDataFinal()) return;
    plat::ScopedWaitCursor cursor;
    // The old results go before anything is queried, so the early return below and a search
    // without results don't leave items of an earlier document that could still be taken.
    cdsItens.EmptyDataSet();
    cdsCabec.EmptyDataSet();
    auto pad = [](TFreBase* frame, int tamanho) {
        // Blank codes are skipped on purpose: a blank means no filter, while a padded blank would
        // become a code to search for.
        if (!plat::Trim(frame->Codigo()).empty()) frame->SetCodigo(StrZero(frame->Codigo(), tamanho));
    };
    pad(vProduto, 6);
    pad(vClienteCompra, 8);
    pad(vVendedor, 4);
    // The existence test has to come first: the short circuit keeps the parameter from being read
    // on a database that lacks the table. Without the table, or with a value other than "S", an
    // order is searched for by its own number.
    const bool reimporta = ExisteTabela(*Conexao, "PARAMECF") &&
                           lancamentotroca::ValorParametro(*Conexao, "PARAMECF", "REIMPORTAPEDIDO") == "S";
    std::vector<std::string> pedidos;
    std::string docto = plat::Trim(FromQString(edtDocto->text()));
    bool primeiro = false;
    if (!docto.empty()) {
        docto = StrZero(docto, 8);
        edtDocto->setText(ToQString(docto));
        pedidos = {docto};
        // With re-import on, one order may have ended up in several fiscal documents. The
        // condition built here asks for the typed order under the current company, narrowed by the
        // same customer, seller and product fields as the main search.
        if (reimporta) {
            // Values quoted where the business object takes the filter as text.
            std::string filtro = " Where Pedidoc.CodEmpresa = " + plat::QuotedStr(TSessao::get().getFilialLogada().Codempresa) +
                                 "\r   And Pedidoc.Codpedido  = " + plat::QuotedStr(docto) + "\r";
            const std::string tipos = TTrocaBO::listaTiposPesquisa(MontaFiltros());
            // With no kind ticked the condition on the kind is left out entirely, so the order is
            // looked for whatever its kind.
            if (chkNfe->isChecked() || chkPdv->isChecked() || chkEcf->isChecked() || chkOrs->isChecked())
                filtro += " And Pedidoc.TipoPedido in (" + tipos + ")\r";
            if (!plat::Trim(vClienteCompra->Codigo()).empty())
                filtro += " And Pedidoc.Codcliente = " + plat::QuotedStr(vClienteCompra->Codigo()) + "\r";
            if (!plat::Trim(vVendedor->Codigo()).empty())
                filtro += " And Pedidoc.Codvendedor = " + plat::QuotedStr(vVendedor->Codigo()) + "\r";
            if (!plat::Trim(vProduto->Codigo()).empty())
                filtro += " And Pedidoi.Codprod = " + plat::QuotedStr(vProduto->Codigo()) + "\r";
            std::string numeros;
            std::vector<std::string> linhas;
            if (TTrocaBO::get().pedidoEmMaisDeUmDocumento(filtro, numeros, linhas)) {
                std::string texto = "O pedido \"" + docto + "\" foi importado para mais de um documento fiscal. São eles:\r\r";
                for (const auto& linha : linhas) {
                    texto += linha + "\r";
                    // The kind appears between double quotes in the text of the document, so the
                    // quotes are part of what is searched for and a 51 inside a number doesn't
                    // match. Ticking the box makes the filter built further down include the kinds
                    // that were found.
                    if (linha.find("\"51\"") != std::string::npos) chkNfe->setChecked(true);
                    if (linha.find("\"56\"") != std::string::npos) chkEcf->setChecked(true);
                }
                texto += "\rO sistema vai mostrar somente os documentos fiscais que ainda possuem saldo para troca.\r"
                         "Deseja continuar?";
                if (!plat::Confirm(texto)) {
                    limpaComOrigem();
                    return;
                }
                // From here on the search goes by the numbers of the fiscal documents and no
                // longer by the typed order. Leaving the order in the list would mix both kinds of
                // number.
                pedidos.clear();
                for (const auto& n : plat::SplitString(numeros, ","))
                    if (!plat::Trim(n).empty()) {
                        std::string numero = plat::Trim(n);
                        // The numbers may come wrapped in quotes, which are cut because the filter
                        // expects the bare value: '00001234' is ten characters long, and eight of
                        // them from position 1 give 00001234. The size test keeps a lone quote
                        // from being cut.
                        if (numero.size() >= 2 && (numero.front() == '"' || numero.front() == '\'')) numero = numero.substr(1, numero.size() - 2);
                        pedidos.push_back(numero);
                    }
            }
        }
    } else {
        // This flag can be set only when no document number was typed; a search for a given number
        // leaves it false.
        primeiro = reimporta && chkPdv->isChecked();
    }
    // The filter must be built after the block above, which may have padded the number and ticked
    // further kinds. Pedidos is then overwritten, because MontaFiltros knows just the single
    // number in the field and not the list of documents.
    TFiltroPesquisaDocumentos f = MontaFiltros();
    f.Pedidos = pedidos;
    f.PrimeiroRegistro = primeiro;
    // Both queries are kept in members since the one for the items is used again later, whenever
    // carregaItensCabecalhoAtual loads the items of the header then current.
    TTrocaBO::get().montarSQLPesquisaDocumentos(sqlCabec_, sqlItens_, f);
    lancamentotroca::AbreCabecalhos(*Conexao, sqlCabec_, cdsCabec);
    carregaItensCabecalhoAtual();
    if (!cdsCabec.IsEmpty()) {
        cdsCabec.First();
        // The end date of the search was checked against the exchange date, so the latter is
        // locked while the documents found are on screen. limpaComOrigem unlocks it again if the
        // rules for the date allow that.
        edtDtTroca->setEnabled(false);
        grdCabecDocto->setFocus();
        return;
    }
    std::string mensagem = "Não existem registros para essa consulta.";
    // A search by serial number that finds nothing may mean the piece was already returned, so the
    // earlier exchange is looked up and named in place of the general message.
    if (!f.NumSerie.empty()) {
        auto item = TTrocaBO::get().buscarTrocaDaSerie(f.NumSerie);
        if (item && !plat::Trim(item->Idtroca).empty())
            mensagem = "O produto com o número de série informado já foi devolvido.\rPré-venda número: " +
                       item->Coddoctoorigem + "\rTroca número: " + item->Idtroca;
    }
    // This is filled by the call below and stays false when the call isn't made. It later decides
    // the focus. If the order turns out to have no fiscal document, that message replaces the one
    // about the serial number.
    bool existePedido = false;
    if (!docto.empty() && Parametros && Parametros->Visualizapedidosfaturados > 0) {
        if (TTrocaBO::get().pedidoImportadoParaDoctoFiscal(docto, TSessao::get().getFilialLogada().Codempresa,
                                                            TTrocaBO::listaTiposPesquisa(f), f.DataIni, f.DataFim,
                                                            existePedido))
            mensagem = "Não foi gerado nenhum documento fiscal para o pedido \"" + docto + "\", portanto não poderá ser trocado.";
    }
    TMessageUtil::alerta(mensagem);
    limpaComOrigem();
    // limpaComOrigem puts the default end date back unless AlteraData is set. Here the end date
    // follows the exchange date in both cases, which also satisfies the limit tested in
    // validaDataFinal.
    edtDtFim->SetValue(edtDtTroca->Texto());
    cdsCabec.EmptyDataSet();
    // The form has just been cleared and the focus set on the product. When the order does exist,
    // the focus moves back to the document number, as that is the field to correct.
    if (existePedido) edtDocto->setFocus();
    else vProduto->edCodProd->setFocus();
}

// Does nothing until a search has built the item query and a header is present, so it can be
// called at any moment. A failure while loading is shown to the user and goes no further, which
// means that the caller continues with whatever items are in the set.
void TFrmLancamentoDeTrocas::carregaItensCabecalhoAtual() {
    if (sqlItens_.Sql.empty() || cdsCabec.IsEmpty() || cdsCabec.FieldCount() == 0) return;
    try {
        lancamentotroca::CarregaItensCabecalho(*Conexao, sqlItens_, cdsCabec, cdsItens);
    } catch (const std::exception& e) {
        TMessageUtil::erro(plat::TextoDaFalha(e));
    }
}

// Resets the search half of the screen: fields, grids, default reason and the stored preferences
// section. Lines already taken in the exchange are kept. Code that wants to prefill a new search
// has to call this first and fill the fields afterwards.
void TFrmLancamentoDeTrocas::limpaComOrigem() {
    edtDocto->clear();
    edtNumSerie->clear();
    edtDtIni->SetValue(lancamentotroca::TextoData(DataInicialPadrao));
    edtDtFim->SetValue(lancamentotroca::TextoData(DataFinalPadrao));
    edtQtdeDoctos->SetValue(Parametros ? Parametros->Qtdepadraodocumentos : 10);
    for (TFreBase* f : std::initializer_list<TFreBase*>{vClienteCompra, vProduto, vVendedor}) f->SetCodigo("");
    for (QCheckBox* c : {chkNfe, chkPdv, chkEcf, chkOrs}) c->setChecked(false);
    cdsItens.EmptyDataSet();
    cdsCabec.EmptyDataSet();
    MotivoPadrao.clear();
    DescMotivoPadrao.clear();
    JustificativaPadrao.clear();
    // Overrides the default end date set above: when the user may change the exchange date, the
    // search ends on that date. The exchange date itself is unlocked just when there are no lines,
    // the same rule mudouLinhaTrocas applies in mode "I".
    if (AlteraData) edtDtFim->SetValue(edtDtTroca->Texto());
    edtDtTroca->setEnabled(AlteraData && cdsTrocas.IsEmpty());
    vProduto->edCodProd->setFocus();
    if (preferencias_) preferencias_->EraseSection("LancamentoDeTrocas");
}

// ---------------------------------------------------------------- items of a document

double TFrmLancamentoDeTrocas::valorUnitarioItem(double qtdItemPedido) {
    // Returns the price per unit that was really paid. A total of 90 for 3 units gives 30, even
    // when PRECOUNIT says 35. For kind "55" with the surcharge parameter on, PRECOUNIT is used as
    // it stands. A quantity of zero also falls back to PRECOUNIT, which avoids dividing by zero.
    // It reads the current rows of both the header and the items.
    const bool acrescimo55 = Parametros && Parametros->Consideraacrescimo == 1 &&
                             cdsCabec.FieldByName("TIPOPEDIDO").AsString() == "55";
    if (acrescimo55) return cdsItens.FieldByName("PRECOUNIT").AsFloat();
    if (qtdItemPedido != 0) return cdsItens.FieldByName("TOTALITEM").AsFloat() / qtdItemPedido;
    return cdsItens.FieldByName("PRECOUNIT").AsFloat();
}

// Decides whether an item sold at a promotional price may be taken. Under rule 1 the user's own
// permission is enough; otherwise another user has to identify himself and hold that permission.
// Rule 0 counts as released here, so callers must refuse it beforehand, as both callers in the
// screen do.
bool TFrmLancamentoDeTrocas::liberaPrecoPromocional() {
    const int regra = Parametros ? Parametros->Trocaitemprecopromocional : 0;
    if ((regra == 1 && Permissoes && Permissoes->PermiteTrocaPrecoPromocional()) || regra == 0) return true;
    std::string usuario;
    if (!PedeLiberacao()(false, usuario)) return false;
    auto liberador = PermissoesDao->buscarPorUsuario(usuario);
    if (!liberador->PermiteTrocaPrecoPromocional()) {
        TMessageUtil::alerta("O usuário informado não está autorizado a permitir trocas de itens vendidos com preço "
                             "promocional.");
        return false;
    }
    // The name is kept until the line is written: the two methods that add lines store it in
    // UsuLibPrecoPromo and clear it afterwards, so that one release doesn't cover the next item.
    UsuarioPrecoPromo = usuario;
    return true;
}

// Takes the current item of the current document. The checks run from refusal to inclusion:
// delivery, service, redirection to a coupon, validity of the origin, a line that already exists,
// another exchange, and promotional price. With incluirTodos it is one step of the run started by
// btIncluirTodosClick, which has asked and informed the user beforehand.
void TFrmLancamentoDeTrocas::selecionaItemDocumento(bool incluirTodos) {
    if (cdsItens.IsEmpty() || cdsCabec.IsEmpty()) {
        mostraDica(0);
        return;
    }
    MarcaDesmarca(cdsItens);
    const std::string empresa = ItemTexto(cdsCabec, "CODEMPRESA");
    const std::string tipo = ItemTexto(cdsCabec, "TIPOPEDIDO");
    const std::string pedido = ItemTexto(cdsCabec, "CODPEDIDO");
    const std::string tipoFiscal = ItemTexto(cdsCabec, "TIPODOCTOFISCAL");
    const std::string doctoFiscal = ItemTexto(cdsCabec, "DOCTOFISCAL");
    const bool comFiscal = !doctoFiscal.empty();
    // A header with items in delivery ("03", "04") asks whether this one is among them.
    bool emEntrega = false;
    for (int i = 0; i < cdsItens.RecordCount() && !emEntrega; ++i) {
        const std::string status = cdsItens.TextAt(i, cdsItens.FieldIndex("STATUS"));
        emEntrega = status == "03" || status == "04";
    }
    // The first operand spares a database query for the usual document, where no item has a
    // delivery status. The query then tells whether the selected item itself is concerned, and not
    // just a neighbour.
    if (emEntrega && TTrocaBO::get().itemEmProcessoDeEntrega(TSessao::get().getFilialLogada().Codempresa, tipo, pedido,
                                                              ItemTexto(cdsItens, "CODPROD"),
                                                              cdsItens.FieldByName("ID_ITEM").AsInteger())) {
        TMessageUtil::alerta("Não é permitido fazer trocas para itens que estão em processo de entrega.");
        // Raising the flag ends the include-all run. The refusals further down return without it,
        // so for those the run moves on to the next item.
        if (incluirTodos) InterrompeInclusao = true;
        grdItensDocto->setFocus();
        return;
    }
    // Settles under which document the line is known. When a fiscal document exists, its kind,
    // number and item id count; otherwise those of the order do, with SEQUENCIA as the item id for
    // kind "56". An order of kind 55 billed as note 51 is therefore recorded under 51.
    // incluiItemTroca stores its key fields by the same rule, and the two must stay in step.
    std::string tipoDocto = comFiscal ? tipoFiscal : tipo;
    std::string numDocto = comFiscal ? doctoFiscal : pedido;
    const int idItem = comFiscal ? cdsItens.FieldByName("ID_ITEM_FISCAL").AsInteger()
                                 : (tipo == "56" ? cdsItens.FieldByName("SEQUENCIA").AsInteger()
                                                 : cdsItens.FieldByName("ID_ITEM").AsInteger());
    // The notice is left out of the include-all run because btIncluirTodosClick shows it once
    // before starting; here it would come up for each item.
    if (!incluirTodos && comFiscal && (tipo == "55" || (tipo == "56" && tipoFiscal == "51")))
        TMessageUtil::informacao("Foi emitida uma nota/cupom fiscal para o pedido selecionado.\r\nO sistema irá considerar "
                                 "para fins de troca, o pedido da nota/cupom fiscal emitida(o).\r\n\r\nPedido: " +
                                 doctoFiscal + "\r\nTipo: " + (tipoFiscal == "56" ? "56 - NFC-e/ECF" : "51 - Nota Fiscal"));
    if (ItemTexto(cdsItens, "TIPOPROD") == "S") {
        TMessageUtil::alerta("Não é permitido informar itens de serviço.");
        grdItensDocto->setFocus();
        mostraDica(0);
        return;
    }
    // A note tied to a coupon isn't exchanged through the note. The search is repeated for the
    // coupon and the user chooses the item from that result, so nothing is added in this call. The
    // message shows the first two characters of the number widened to four, then those from the
    // third on.
    if (tipo == "51" && tipoFiscal == "56") {
        TMessageUtil::alerta("A nota fiscal selecionada está associada ao cupom fiscal \"" +
                             StrZero(doctoFiscal.substr(0, 2), 4) + " - " + plat::Copy(doctoFiscal, 3, 8) + "\".\rA "
                             "pesquisa será refeita automaticamente buscando por este cupom para dar prosseguimento na troca.");
        // The clearing has to come first, as it empties the very fields filled next. The number
        // survives because doctoFiscal is a local copy taken before the header set is emptied. The
        // very early start date keeps the period from hiding an old coupon.
        limpaComOrigem();
        chkEcf->setChecked(true);
        edtDocto->setText(ToQString(StrZero(doctoFiscal, 8)));
        edtDtIni->SetValue("01/01/1950");
        edtDtFim->SetValue(lancamentotroca::TextoData(plat::Date()));
        pesquisaDocumentos();
        mostraDica(0);
        return;
    }
    if (!TTrocaBO::get().validarDocumentoOrigem(tipoDocto, numDocto, tipoFiscal, doctoFiscal)) return;
    const std::string codProd = ItemTexto(cdsItens, "CODPROD");
    const std::string codGrade = ItemTexto(cdsItens, "CODGRADE");
    // The check is shared by two paths, the edit of an existing line and the inclusion of a new
    // one. It concerns notes of kind 51 and orders of kind 55 billed as 51; for other documents it
    // passes without a query.
    auto validaSimplesFaturamento = [&] {
        const bool nota = tipo == "51" || (tipo == "55" && tipoFiscal == "51");
        if (nota && TTrocaBO::get().notaDeSimplesRemessa(empresa, tipo, pedido, tipo == "55")) {
            TMessageUtil::alerta("Não é permitido realizar troca de itens de nota de simples faturamento.");
            grdItensDocto->setFocus();
            return false;
        }
        return true;
    };
    // An item that already has a line in this exchange is edited instead of added twice. Five
    // values identify it: product, grid, kind, number and item id of the origin. Record numbers
    // start at 1 while the loop starts at 0, hence i + 1. The document is on screen already, so
    // the edit is told not to read it again.
    for (int i = 0; i < cdsTrocas.RecordCount(); ++i) {
        auto t = [&](const char* c) { return plat::Trim(cdsTrocas.TextAt(i, cdsTrocas.FieldIndex(c))); };
        if (t("Codprod") == codProd && t("Codgrade") == codGrade && t("Tipodoctoorig") == tipoDocto &&
            t("Documentoorig") == numDocto && cdsTrocas.ValueAt(i, cdsTrocas.FieldIndex("Iditemdocorigem")).AsInteger() == idItem) {
            if (!validaSimplesFaturamento()) return;
            cdsTrocas.SetRecNo(i + 1);
            atualizaItemTroca(false);
            mostraDica(0);
            return;
        }
    }
    // The same item may have been taken in another exchange under the fiscal document. That case
    // is refused and the other exchange is named; if some balance remains, the message adds that
    // the same document has to be used.
    if (comFiscal) {
        std::string trocas;
        TTrocaBO::get().buscarTrocasDoItem(empresa, codProd, codGrade, doctoFiscal, tipoFiscal, false, trocas);
        if (!plat::Trim(trocas).empty()) {
            std::string texto = "Este item já foi incluído na troca \"" + plat::Trim(trocas) + "\", pelo documento fiscal \"" +
                                tipoFiscal + "-" + doctoFiscal + "\".";
            if (cdsItens.FieldByName("QUANTIDADE").AsFloat() > 0) texto += "\rUtilize o mesmo documento para novas inclusões.";
            TMessageUtil::alerta(texto);
            grdItensDocto->setFocus();
            return;
        }
    }
    if (!validaSimplesFaturamento()) return;
    const int regra = Parametros ? Parametros->Trocaitemprecopromocional : 0;
    // A value other than "N" is handled as promotional, a blank included. Such items pass directly
    // under rule 1 with the user's own permission, are refused under rule 0, and need a release by
    // another user in the remaining cases.
    if (ItemTexto(cdsItens, "PRECOPROMOCIONAL") == "N" ||
        (regra == 1 && Permissoes && Permissoes->PermiteTrocaPrecoPromocional())) {
        incluiItemTroca(incluirTodos);
    } else if (regra == 0) {
        TMessageUtil::alerta("Não é permitido fazer trocas de itens que foram vendidos com preço promocional.");
        return;
    } else {
        TMessageUtil::alerta("Item vendido com preço promocional, informe \rusuário e senha para autorizar essa operação.");
        if (liberaPrecoPromocional()) incluiItemTroca(incluirTodos);
    }
    mostraDica(0);
}

// Collects quantity, credit and reason for the current item, then writes three sets together: the
// line in cdsTrocas, the reduced balance in cdsItens and the series or lot rows in
// cdsComplementos. False means that nothing was taken, or that an exception was reported to the
// user.
bool TFrmLancamentoDeTrocas::incluiItemTroca(bool incluirTodos) {
    try {
        const std::string tipo = ItemTexto(cdsCabec, "TIPOPEDIDO");
        const std::string pedido = ItemTexto(cdsCabec, "CODPEDIDO");
        const std::string empresa = ItemTexto(cdsCabec, "CODEMPRESA");
        const std::string tipoFiscal = ItemTexto(cdsCabec, "TIPODOCTOFISCAL");
        const std::string doctoFiscal = ItemTexto(cdsCabec, "DOCTOFISCAL");
        const bool comFiscal = !doctoFiscal.empty();
        const bool serie = ItemTexto(cdsItens, "CONTROLESERIE") == "S";
        const bool lote = ItemTexto(cdsItens, "CONTROLELOTE") == "S";
        // The reason of the last line is proposed for the new one, which saves typing when several
        // items come back for the same cause. "0" stands for no proposal.
        std::string motivoPadrao = "0";
        if (!cdsTrocas.IsEmpty()) {
            const int m = cdsTrocas.ValueAt(cdsTrocas.RecordCount() - 1, cdsTrocas.FieldIndex("Motivo")).AsInteger();
            if (m != 0) motivoPadrao = plat::IntToStr(m);
        }
        const double qtdItemPedido = cdsItens.FieldByName("QUANTITEMPEDIDO").AsFloat();
        const double v = valorUnitarioItem(qtdItemPedido);
        const double saldo = cdsItens.FieldByName("QUANTIDADE").AsFloat();
        // QUANTIDADE holds what is still left to exchange, already reduced by lines taken on this
        // screen. The test comes before the dialogs, so the user isn't asked for details of an
        // item that has nothing left.
        if (saldo <= 0) {
            TMessageUtil::alerta("O item não possui saldo para realizar a troca.");
            return false;
        }
        TDetalheItem d;
        d.CodProd = ItemTexto(cdsItens, "CODPROD");
        d.ValorUnitario = v;
        d.Disponivel = saldo;
        d.TipoPedido = tipo;
        d.Quantidade = saldo;
        d.ValorCredito = v;
        d.Motivo = motivoPadrao;
        const int idOrigem = tipo == "56" ? cdsItens.FieldByName("SEQUENCIA").AsInteger() : cdsItens.FieldByName("ID_ITEM").AsInteger();
        TDetalheComplemento comp;
        // Items with series or lot control need their own dialog, because the pieces must be named
        // one by one. A refusal there is turned into quantity zero, so it leaves through the same
        // test as a cancelled ordinary dialog.
        if (serie || lote) {
            comp.IdTroca = FromQString(edtIdTroca->text());
            comp.LinhaTroca = cdsTrocas.RecordCount() + 1;
            comp.DoctoFiscal = doctoFiscal;
            comp.TipoDoctoFiscal = tipoFiscal;
            comp.IdItem = idOrigem;
            comp.NumSerie = ItemTexto(cdsItens, "NUMSERIE");
            comp.ControlaLote = lote;
            comp.ControlaSerie = serie;
            comp.Fracionado = ItemTexto(cdsItens, "FRACIONADO") == "S" ? "S" : "N";
            comp.CodPedido = pedido;
            comp.TipoPedido = tipo;
            if (!DetalheComplementoTroca()(d, comp)) d.Quantidade = 0;
        } else if (!incluirTodos) {
            DetalheItemTroca()(d);
        } else {
            // In the include-all run the reason is asked for once, on the first item that gets
            // here, and kept in the members for those that follow. Refusing it stops the whole
            // run, not just this item.
            if (MotivoPadrao.empty()) {
                TDetalheItem m = d;
                m.Motivo = motivoPadrao;
                if (!MotivoItemTroca()(m)) {
                    InterrompeInclusao = true;
                    return false;
                }
                MotivoPadrao = m.Motivo;
                DescMotivoPadrao = m.DescMotivo;
                JustificativaPadrao = m.Justificativa;
            }
            d.Quantidade = saldo;
            d.ValorCredito = v;
            d.Motivo = MotivoPadrao;
            d.DescMotivo = DescMotivoPadrao;
            d.Justificativa = JustificativaPadrao;
        }
        // Zero in either value is the sign of a cancelled entry. The method leaves before any of
        // the sets is changed.
        if (d.Quantidade == 0 || d.ValorCredito == 0) return false;
        const double valor = d.ValorCredito;
        // A line of the same order item grows instead of a second one.
        const std::string codProd = d.CodProd;
        const std::string codGrade = ItemTexto(cdsItens, "CODGRADE");
        int linha = -1;
        for (int i = 0; i < cdsTrocas.RecordCount() && linha < 0; ++i) {
            auto t = [&](const char* c) { return plat::Trim(cdsTrocas.TextAt(i, cdsTrocas.FieldIndex(c))); };
            if (t("Codprod") == codProd && t("Codgrade") == codGrade && t("Tipopedido") == tipo && t("Codpedido") == pedido &&
                t("Codemporig") == empresa &&
                cdsTrocas.ValueAt(i, cdsTrocas.FieldIndex("Iditemdocorigem")).AsInteger() == idOrigem)
                linha = i;
        }
        int idComp;
        if (linha >= 0) {
            cdsTrocas.SetRecNo(linha + 1);
            cdsTrocas.Edit();
            // The new quantity is added to what the line already has: 2 on the line and 3 taken
            // now make 5. The value is then recalculated for the whole quantity and not increased
            // by the part. The line keeps its IdComp, so the new series or lots join the earlier
            // ones.
            const double qtde = cdsTrocas.FieldByName("Qtdetroca").AsFloat() + d.Quantidade;
            cdsTrocas.FieldByName("Qtdetroca").AsFloat(qtde);
            cdsTrocas.FieldByName("Valor").AsFloat(cdsItens.FieldByName("PRECOUNIT").AsFloat() * qtde);
            idComp = cdsTrocas.FieldByName("IdComp").AsInteger();
            cdsTrocas.Post();
        } else {
            const bool utilizaDav = TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(
                                        TSessao::get().getFilialLogada().Codempresa, "UTILIZADAV")) == 1;
            TParapdv* pdv = TParametrosBO::get().getParapdv();
            const bool truncar = pdv && plat::Trim(pdv->Truncarvalores) == "S";
            const double qtdeOriginal = cdsItens.FieldByName("QTDEORIGINAL").AsFloat();
            // Writes the calculated unit price back to the item, because PrecoUnit of the line
            // below and the value of a line that grows later are both read from PRECOUNIT. It must
            // therefore happen before the line is filled. The tolerance avoids an edit when the
            // prices already agree.
            if (std::fabs(v - cdsItens.FieldByName("PRECOUNIT").AsFloat()) > 1e-12) {
                cdsItens.Edit();
                cdsItens.FieldByName("PRECOUNIT").AsFloat(v);
                cdsItens.Post();
            }
            // The number is drawn before Append, so that the scan for the highest id sees just
            // finished lines. A new line receives the same number in Id and IdComp.
            idComp = proximoIdComp();
            cdsTrocas.Append();
            auto f = [&](const char* n) { return cdsTrocas.FieldByName(n); };
            f("Id").AsInteger(idComp);
            f("Codprod").AsString(codProd);
            f("Codgrade").AsString(codGrade);
            f("DescGrade").AsString(codGrade == "0000" ? "0000 - GRADE PADRÃO" : ItemTexto(cdsItens, "DESCGRADE"));
            f("Descricao").AsString(ItemTexto(cdsItens, "DESCRICAO"));
            f("Unidade").AsString(ItemTexto(cdsItens, "UNIDADESAIDA"));
            // These three fields are the ones selecionaItemDocumento compares to recognise a line.
            // Tipopedido and Codpedido further down keep the order itself, which
            // posicionaCabecalhoDaLinha needs to find the header again.
            f("Tipodoctoorig").AsString(comFiscal ? tipoFiscal : tipo);
            f("Documentoorig").AsString(comFiscal ? doctoFiscal : pedido);
            f("Iditemdocorigem").AsInteger(comFiscal ? cdsItens.FieldByName("ID_ITEM_FISCAL").AsInteger() : idOrigem);
            f("Codemporig").AsString(empresa);
            f("Cliente").AsString(ItemTexto(cdsCabec, "CODCLIENTE"));
            f("QtdeOriginal").AsFloat(qtdeOriginal);
            f("Qtdetroca").AsFloat(d.Quantidade);
            f("QtdTrocaOrigem").AsFloat(0);
            f("Motivo").AsInteger(plat::StrToIntDef(d.Motivo, 0));
            f("DescMotivo").AsString(d.DescMotivo);
            f("Justificativa").AsString(d.Justificativa);
            f("Valor").AsFloat(lancamentotroca::ValorLinhaDocumento(tipo, valor, d.Quantidade, qtdeOriginal, utilizaDav, truncar));
            f("IdComp").AsInteger(idComp);
            f("ControlaSerie").AsString(serie ? "S" : "N");
            f("ControlaLote").AsString(lote ? "S" : "N");
            f("Fracionado").AsString(ItemTexto(cdsItens, "FRACIONADO"));
            f("ComDoctoOrigem").AsBoolean(true);
            f("Tipopedido").AsString(tipo);
            f("Codpedido").AsString(pedido);
            f("PrecoUnit").AsFloat(cdsItens.FieldByName("PRECOUNIT").AsFloat());
            const int regra = Parametros ? Parametros->Trocaitemprecopromocional : 0;
            // The releasing user is recorded just for items sold at a promotional price under a
            // rule that permits a release; other lines get an empty name.
            f("UsuLibPrecoPromo").AsString(ItemTexto(cdsItens, "PRECOPROMOCIONAL") == "S" && regra > 0 ? UsuarioPrecoPromo : "");
            f("UsuLibAlteracaoCredito").AsString(d.UsuarioAutorizacao);
            f("DataAlteracaoCredito").AsDateTime(plat::Date());
            f("HoraAlteracaoCredito").AsString(Hora());
            cdsTrocas.Post();
        }
        cdsItens.Edit();
        // Keeps the grid honest about what is left: a balance of 5 with 2 taken becomes 3, and a
        // second attempt can't exceed it. devolveSaldo reverses this step when the line is
        // deleted, and atualizaItemTroca recalculates it on an edit.
        cdsItens.FieldByName("QUANTIDADE").AsFloat(cdsItens.FieldByName("QUANTIDADE").AsFloat() - d.Quantidade);
        cdsItens.Post();
        // Writes one row per serial number or lot, tied to the line by IdComp. A serial number
        // stands for a single piece, so Qtdelote is filled for lots alone. Ordinary items have
        // neither list, and no row is written for them.
        auto complemento = [&](const std::string& serieLote, const std::string& codigo, double qtde) {
            cdsComplementos.Append();
            cdsComplementos.FieldByName("IdComp").AsInteger(idComp);
            cdsComplementos.FieldByName("Codprod").AsString(codProd);
            cdsComplementos.FieldByName("Codgrade").AsString(codGrade);
            cdsComplementos.FieldByName("Tipodocto").AsString(tipo);
            cdsComplementos.FieldByName("Coddocto").AsString(pedido);
            cdsComplementos.FieldByName(serieLote == "S" ? "Numserie" : "Codlote").AsString(codigo);
            if (serieLote == "L") cdsComplementos.FieldByName("Qtdelote").AsFloat(qtde);
            cdsComplementos.FieldByName("SerieLote").AsString(serieLote);
            cdsComplementos.Post();
        };
        if (comp.Series)
            for (const auto& s : *comp.Series) complemento("S", s->Codserie, 0);
        if (comp.Lotes)
            for (const auto& l : *comp.Lotes) complemento("L", l->Codlote, l->Quantidade);
        UsuarioPrecoPromo.clear();
        cdsTrocas.First();
        return true;
    } catch (const std::exception& e) {
        UsuarioPrecoPromo.clear();
        TMessageUtil::erro(plat::TextoDaFalha(e));
        return false;
    }
}

// Moves cdsItens to the item that belongs to the current line and leaves it there on success, so
// the caller can edit it directly. The header has to be positioned beforehand, because its kind
// and fiscal document decide which id column is compared.
bool TFrmLancamentoDeTrocas::localizaItemDaLinha() {
    if (cdsItens.IsEmpty()) return false;
    const std::string codProd = plat::Trim(cdsTrocas.FieldByName("Codprod").AsString());
    const std::string codGrade = plat::Trim(cdsTrocas.FieldByName("Codgrade").AsString());
    const int id = cdsTrocas.FieldByName("Iditemdocorigem").AsInteger();
    const bool comFiscal = !ItemTexto(cdsCabec, "DOCTOFISCAL").empty();
    const std::string tipo = ItemTexto(cdsCabec, "TIPOPEDIDO");
    for (cdsItens.First(); !cdsItens.Eof(); cdsItens.Next()) {
        const int idItem = comFiscal ? cdsItens.FieldByName("ID_ITEM_FISCAL").AsInteger()
                                     : (tipo == "56" ? cdsItens.FieldByName("SEQUENCIA").AsInteger()
                                                     : (tipo == "65" ? 0 : cdsItens.FieldByName("ID_ITEM").AsInteger()));
        // Product and grid must agree, and then one of three id tests. For kind "65" a line stored
        // with id 0 matches on product and grid alone. The last test also accepts the order's own
        // item id, whatever column was chosen above.
        if (ItemTexto(cdsItens, "CODPROD") == codProd && ItemTexto(cdsItens, "CODGRADE") == codGrade &&
            (idItem == id || (tipo == "65" && id == 0) || cdsItens.FieldByName("ID_ITEM").AsInteger() == id))
            return true;
    }
    return false;
}

void TFrmLancamentoDeTrocas::posicionaCabecalhoDaLinha() {
    // Finds the header by company, order number and kind of order, not by the fiscal document,
    // since the header rows are orders. With no lines or no headers there is nothing to find and
    // the position stays as it is.
    if (cdsTrocas.IsEmpty() || cdsCabec.IsEmpty()) return;
    cdsCabec.Locate("CODEMPRESA;CODPEDIDO;TIPOPEDIDO",
                    {plat::Variant(cdsTrocas.FieldByName("Codemporig").AsString()),
                     plat::Variant(cdsTrocas.FieldByName("Codpedido").AsString()),
                     plat::Variant(cdsTrocas.FieldByName("Tipopedido").AsString())});
}

// Reopens a line for editing and rewrites it, the item balance and the series or lot rows. From a
// double click the document is read again, as the grids may show another one; from
// selecionaItemDocumento it is already on screen. A line without an origin document is passed to
// the other page.
void TFrmLancamentoDeTrocas::atualizaItemTroca(bool deDuploClique) {
    if (cdsTrocas.IsEmpty()) return;
    if (deDuploClique) {
        if (plat::Trim(cdsTrocas.FieldByName("Codprod").AsString()).empty()) return;
        if (!cdsTrocas.FieldByName("ComDoctoOrigem").AsBoolean()) {
            editaItemSemOrigem();
            return;
        }
        // The line's document is read again, without the kinds and the fully-exchanged filter.
        TFiltroPesquisaDocumentos f;
        f.ConsideraAcrescimo = Parametros && Parametros->Consideraacrescimo == 1;
        f.ModoPaf = ModoPaf;
        // A document whose items have all been exchanged would drop out of the search, and its
        // line could then not be edited. The limit of one is enough, as a single order number is
        // asked for. Both stored queries are replaced, so the grids now show this document in
        // place of the last search.
        f.FiltraTrocadosTotalmente = false;
        f.Pedidos = {plat::Trim(cdsTrocas.FieldByName("Codpedido").AsString())};
        f.Limite = 1;
        TTrocaBO::get().montarSQLPesquisaDocumentos(sqlCabec_, sqlItens_, f);
        cdsItens.EmptyDataSet();
        lancamentotroca::AbreCabecalhos(*Conexao, sqlCabec_, cdsCabec);
        carregaItensCabecalhoAtual();
    }
    posicionaCabecalhoDaLinha();
    if (!localizaItemDaLinha()) return;
    const double qtdTrocaOrigem = cdsTrocas.FieldByName("QtdTrocaOrigem").AsFloat();
    const double qtdeOriginal = cdsItens.FieldByName("QTDEORIGINAL").AsFloat();
    // The line's own quantity counts as available again while it is edited, so the user may raise
    // it up to what would be free if the line didn't exist. devolveSaldo uses the same function to
    // work out the balance after a deletion.
    const double maximo = lancamentotroca::SaldoDevolvido(qtdTrocaOrigem, qtdeOriginal,
                                                          cdsItens.FieldByName("QUANTIDADE").AsFloat(),
                                                          cdsTrocas.FieldByName("Qtdetroca").AsFloat());
    if (maximo <= 0) return;
    const double v = valorUnitarioItem(cdsItens.FieldByName("QUANTITEMPEDIDO").AsFloat());
    const int idComp = cdsTrocas.FieldByName("IdComp").AsInteger();
    TDetalheItem d;
    d.CodProd = ItemTexto(cdsItens, "CODPROD");
    d.ValorUnitario = v;
    d.Disponivel = maximo;
    d.TipoPedido = ItemTexto(cdsCabec, "TIPOPEDIDO");
    d.Quantidade = cdsTrocas.FieldByName("Qtdetroca").AsFloat();
    d.ValorCredito = v;
    d.Motivo = plat::IntToStr(cdsTrocas.FieldByName("Motivo").AsInteger());
    d.Justificativa = cdsTrocas.FieldByName("Justificativa").AsString();
    const bool serie = ItemTexto(cdsItens, "CONTROLESERIE") == "S";
    const bool lote = ItemTexto(cdsItens, "CONTROLELOTE") == "S";
    TDetalheComplemento comp;
    if (serie || lote) {
        comp.IdTroca = FromQString(edtIdTroca->text());
        comp.LinhaTroca = cdsTrocas.FieldByName("Id").AsInteger();
        comp.DoctoFiscal = ItemTexto(cdsCabec, "DOCTOFISCAL");
        comp.TipoDoctoFiscal = ItemTexto(cdsCabec, "TIPODOCTOFISCAL");
        comp.IdItem = cdsTrocas.FieldByName("Iditemdocorigem").AsInteger();
        comp.ControlaLote = lote;
        comp.ControlaSerie = serie;
        comp.Fracionado = ItemTexto(cdsItens, "FRACIONADO") == "S" ? "S" : "N";
        comp.CodPedido = ItemTexto(cdsCabec, "CODPEDIDO");
        comp.TipoPedido = ItemTexto(cdsCabec, "TIPOPEDIDO");
        // The pieces already chosen for this line are handed to the dialog, so that it can start
        // from the present choice. They are found by IdComp, the sole link between a line and its
        // rows.
        for (int i = 0; i < cdsComplementos.RecordCount(); ++i) {
            if (cdsComplementos.ValueAt(i, cdsComplementos.FieldIndex("IdComp")).AsInteger() != idComp) continue;
            const std::string tipoComp = cdsComplementos.TextAt(i, cdsComplementos.FieldIndex("SerieLote"));
            if (tipoComp == "S") comp.SeriesEscolhidas.push_back(cdsComplementos.TextAt(i, cdsComplementos.FieldIndex("Numserie")));
            else comp.LotesEscolhidos.emplace_back(cdsComplementos.TextAt(i, cdsComplementos.FieldIndex("Codlote")),
                                                   cdsComplementos.ValueAt(i, cdsComplementos.FieldIndex("Qtdelote")).AsDouble());
        }
        if (!DetalheComplementoTroca()(d, comp)) d.Quantidade = 0;
    } else {
        DetalheItemTroca()(d);
    }
    // A cancelled dialog leaves the line, the balance and the complements as they were. The
    // releasing user is forgotten here too, so the name can't end up on another line.
    if (d.Quantidade == 0 || d.ValorCredito == 0) {
        UsuarioPrecoPromo.clear();
        return;
    }
    double valor = d.ValorCredito;
    cdsItens.Edit();
    cdsItens.FieldByName("PRECOUNIT").AsFloat(valor);
    // The balance is set from the maximum and not from the previous balance. With 5 available and
    // 2 now on the line, 3 remain, whatever quantity the line had before. The line's value follows
    // as quantity times credit: 2 at 12.50 give 25.
    cdsItens.FieldByName("QUANTIDADE").AsFloat(maximo - d.Quantidade);
    cdsItens.Post();
    cdsTrocas.Edit();
    cdsTrocas.FieldByName("Qtdetroca").AsFloat(d.Quantidade);
    cdsTrocas.FieldByName("Valor").AsFloat(d.Quantidade * valor);
    cdsTrocas.FieldByName("Motivo").AsInteger(plat::StrToIntDef(d.Motivo, 0));
    cdsTrocas.FieldByName("DescMotivo").AsString(d.DescMotivo);
    cdsTrocas.FieldByName("Justificativa").AsString(d.Justificativa);
    cdsTrocas.FieldByName("PrecoUnit").AsFloat(valor);
    // The authorisation is rewritten when the dialog brings a new one. Without it, the user, date
    // and time of an earlier release stay on the line.
    if (!d.UsuarioAutorizacao.empty()) {
        cdsTrocas.FieldByName("UsuLibAlteracaoCredito").AsString(d.UsuarioAutorizacao);
        cdsTrocas.FieldByName("DataAlteracaoCredito").AsDateTime(plat::Date());
        cdsTrocas.FieldByName("HoraAlteracaoCredito").AsString(Hora());
    }
    cdsTrocas.Post();
    // The old rows are replaced as a whole, but just when the dialog returned a list; without one
    // they are kept. Deleting from the end means that a removed row doesn't shift the ones still
    // to be visited.
    if ((serie || lote) && (comp.Series || comp.Lotes)) {
        for (int i = cdsComplementos.RecordCount() - 1; i >= 0; --i)
            if (cdsComplementos.ValueAt(i, cdsComplementos.FieldIndex("IdComp")).AsInteger() == idComp) {
                cdsComplementos.SetRecNo(i + 1);
                cdsComplementos.Delete();
            }
        auto adiciona = [&](const char* serieLote, const std::string& codigo, double qtde) {
            cdsComplementos.Append();
            cdsComplementos.FieldByName("IdComp").AsInteger(idComp);
            cdsComplementos.FieldByName("Codprod").AsString(d.CodProd);
            cdsComplementos.FieldByName("Codgrade").AsString(ItemTexto(cdsItens, "CODGRADE"));
            cdsComplementos.FieldByName("Tipodocto").AsString(comp.TipoPedido);
            cdsComplementos.FieldByName("Coddocto").AsString(comp.CodPedido);
            cdsComplementos.FieldByName(std::string(serieLote) == "S" ? "Numserie" : "Codlote").AsString(codigo);
            if (std::string(serieLote) == "L") cdsComplementos.FieldByName("Qtdelote").AsFloat(qtde);
            cdsComplementos.FieldByName("SerieLote").AsString(serieLote);
            cdsComplementos.Post();
        };
        if (comp.Series)
            for (const auto& s : *comp.Series) adiciona("S", s->Codserie, 0);
        if (comp.Lotes)
            for (const auto& l : *comp.Lotes) adiciona("L", l->Codlote, l->Quantidade);
    }
    UsuarioPrecoPromo.clear();
    cdsTrocas.First();
}

// Takes the items of the current document one after another through selecionaItemDocumento, under
// a single confirmation and a single reason. The default reason and the stop flag are reset at the
// start, so a reason from an earlier run isn't reused silently.
void TFrmLancamentoDeTrocas::btIncluirTodosClick() {
    MotivoPadrao.clear();
    DescMotivoPadrao.clear();
    JustificativaPadrao.clear();
    InterrompeInclusao = false;
    if (cdsItens.IsEmpty()) {
        TMessageUtil::alerta("Nenhum item localizado para inclusão.");
        return;
    }
    if (!plat::ConfirmDefaultNo("Todos os itens da grade serão incluídos na troca com a mesma quantidade e o mesmo preço de "
                       "venda.\r\rDeseja continuar?"))
        return;
    // One item under series or lot control stops the run before the first line is written, as its
    // pieces have to be named in a dialog. Checking beforehand avoids an exchange that is left
    // half filled.
    for (int i = 0; i < cdsItens.RecordCount(); ++i)
        if (cdsItens.TextAt(i, cdsItens.FieldIndex("CONTROLESERIE")) == "S" ||
            cdsItens.TextAt(i, cdsItens.FieldIndex("CONTROLELOTE")) == "S") {
            TMessageUtil::alerta("Existe itens que possuem controle de série ou lote, \reles deverão serem incluídos manualmente.");
            return;
        }
    const std::string tipo = ItemTexto(cdsCabec, "TIPOPEDIDO");
    const std::string tipoFiscal = ItemTexto(cdsCabec, "TIPODOCTOFISCAL");
    const std::string doctoFiscal = ItemTexto(cdsCabec, "DOCTOFISCAL");
    if (!doctoFiscal.empty() && (tipo == "55" || (tipo == "56" && tipoFiscal == "51")))
        TMessageUtil::informacao("Foi emitida uma nota/cupom fiscal para o pedido selecionado.\r\nO sistema irá considerar "
                                 "para fins de troca, o pedido da nota/cupom fiscal emitida(o).\r\n\r\nPedido: " +
                                 doctoFiscal + "\r\nTipo: " + (tipoFiscal == "56" ? "56 - NFC-e/ECF" : "51 - Nota Fiscal"));
    const int atual = cdsItens.RecNo();
    // Record numbers run from 1. The count is read again on each pass because
    // selecionaItemDocumento can start a new search and so change the set. InterrompeInclusao ends
    // the loop after a refused reason or an item in delivery.
    for (int i = 1; i <= cdsItens.RecordCount() && !InterrompeInclusao; ++i) {
        cdsItens.SetRecNo(i);
        selecionaItemDocumento(true);
    }
    // Goes back to the item that was selected before the run, provided the set still has that many
    // rows.
    if (atual > 0 && atual <= cdsItens.RecordCount()) cdsItens.SetRecNo(atual);
}

// ---------------------------------------------------------------- deleting lines

void TFrmLancamentoDeTrocas::devolveSaldo() {
    // Undoes what the current line took: the quantity returns to the item and the series or lot
    // rows go. The line itself is left for the caller to delete, so this has to run first. If its
    // document isn't on screen the balance step is skipped, but the complements are removed all
    // the same.
    const int idComp = cdsTrocas.FieldByName("IdComp").AsInteger();
    if (!cdsCabec.IsEmpty() && cdsTrocas.FieldByName("ComDoctoOrigem").AsBoolean()) {
        const auto linha = cdsTrocas.GetBookmark();
        posicionaCabecalhoDaLinha();
        if (localizaItemDaLinha()) {
            cdsItens.Edit();
            cdsItens.FieldByName("MARCADOR").AsString("N");
            cdsItens.FieldByName("QUANTIDADE")
                .AsFloat(lancamentotroca::SaldoDevolvido(cdsTrocas.FieldByName("QtdTrocaOrigem").AsFloat(),
                                                         cdsItens.FieldByName("QTDEORIGINAL").AsFloat(),
                                                         cdsItens.FieldByName("QUANTIDADE").AsFloat(),
                                                         cdsTrocas.FieldByName("Qtdetroca").AsFloat()));
            cdsItens.Post();
        }
        // The callers go on with the line the set stands on, one deleting it and the other
        // stepping to the next, so the position is restored after the searches above.
        if (cdsTrocas.BookmarkValid(linha)) cdsTrocas.GotoBookmark(linha);
    }
    for (int i = cdsComplementos.RecordCount() - 1; i >= 0; --i)
        if (cdsComplementos.ValueAt(i, cdsComplementos.FieldIndex("IdComp")).AsInteger() == idComp) {
            cdsComplementos.SetRecNo(i + 1);
            cdsComplementos.Delete();
        }
}

// Deletes the current line after a question. perguntaTecla selects the wording and adds a test
// that the mode is "I" or "A". In both variants the grid must be enabled and not read-only, and
// the answer proposed is no.
void TFrmLancamentoDeTrocas::excluiItemTroca(bool perguntaTecla) {
    if (cdsTrocas.IsEmpty() || !grdItensTroca->isEnabled() || grdItensTroca->property("somenteLeitura").toBool()) return;
    if (perguntaTecla) {
        if (Modo != "I" && Modo != "A") return;
        if (!plat::ConfirmDefaultNo("Deseja excluir esse item de troca?")) {
            grdItensTroca->setFocus();
            return;
        }
    } else if (!plat::ConfirmDefaultNo("Deseja excluir o item \"" + cdsTrocas.FieldByName("Codprod").AsString() + "\"?")) {
        grdItensTroca->setFocus();
        return;
    }
    // The order is fixed: devolveSaldo reads the product, document and quantity from the line, so
    // deletion comes after it. The total and the date rule are then recalculated for the lines
    // that remain.
    devolveSaldo();
    cdsTrocas.Delete();
    mudouLinhaTrocas();
    mostraDica(0);
}

void TFrmLancamentoDeTrocas::excluiTodosItens() {
    if (cdsTrocas.IsEmpty() || !grdItensTroca->isEnabled() || grdItensTroca->property("somenteLeitura").toBool()) return;
    if (!plat::ConfirmDefaultNo("Deseja excluir todos os itens dessa troca?")) return;
    // The balances are returned line by line while the grid display is suspended, and then both
    // sets are emptied at once. Deleting inside the loop would shift the rows under it.
    cdsTrocas.DisableControls();
    for (cdsTrocas.First(); !cdsTrocas.Eof(); cdsTrocas.Next()) devolveSaldo();
    cdsTrocas.EnableControls();
    cdsTrocas.EmptyDataSet();
    cdsComplementos.EmptyDataSet();
    mudouLinhaTrocas();
}

// Sends the line to the editor that suits it. Lines without an origin go to the form on the other
// page. Lines from a document are edited just while the first page is showing, since the edit
// reloads the grids there.
void TFrmLancamentoDeTrocas::grdItensTrocaDblClick() {
    if (!grdItensTroca->isEnabled() || grdItensTroca->property("somenteLeitura").toBool()) return;
    if (Modo != "I" && Modo != "A") return;
    if (!cdsTrocas.FieldByName("ComDoctoOrigem").AsBoolean()) {
        editaItemSemOrigem();
        return;
    }
    if (tbsDocumentos->currentIndex() != 0) return;
    atualizaItemTroca(true);
}

// ---------------------------------------------------------------- items without a document

void TFrmLancamentoDeTrocas::limpaSemOrigem() {
    // Returns the form for items without a document to its empty state, after an inclusion or a
    // declined edit. The button text is more than a label: verificaItemIncluido reads it to know
    // whether a line is being edited, so it has to be reset here.
    btnSelecionarItem->setText(ToQString("&Selecionar item"));
    // editaItemSemOrigem disables the grid during an edit, and this is where it comes back in
    // modes "I" and "A". In other modes its present state is kept.
    grdItensTroca->setEnabled(grdItensTroca->isEnabled() || Modo == "I" || Modo == "A");
    grdItensTroca->setProperty("somenteLeitura", false);
    vProdutoSemOrig->edCodProd->setEnabled(true);
    vProdutoSemOrig->edMostraProd->setEnabled(false);
    cdsGrades.EmptyDataSet();
    cmbGrade->clear();
    cmbGrade->setEnabled(false);
    ProdutoSemOrigem.reset();
    UsuarioLiberacaoCredito.clear();
    edtCodMotivo->clear();
    cmbMotivos->setCurrentIndex(-1);
    cdsUnidade.EmptyDataSet();
    cmbUnidade->clear();
    cmbUnidade->setEnabled(false);
    for (TNumEdit* e : {edtQtdeSemOrig, edtPrecoSemOrig, edtTotalSemOrig, edtVlrCredito}) e->clear();
    edtJustificativaSemOrig->clear();
    vProdutoSemOrig->PLimpa();
    // The focus moves just when this page is the one showing; otherwise clearing the form would
    // pull the focus away from the page in use.
    if (tbsDocumentos->currentWidget() == SemDoctoOrigem) vProdutoSemOrig->edCodProd->setFocus();
}

// Returns the displayed text, such as "0000 - GRADE PADRÃO", and not the bare code. Callers that
// need the code cut the first four characters, so the entries have to begin with it. With nothing
// chosen the result is empty, which btnSelecionarItemClick refuses.
std::string TFrmLancamentoDeTrocas::gradeEscolhida() const {
    return cmbGrade->currentIndex() < 0 ? std::string() : FromQString(cmbGrade->currentText());
}

// An empty result means that no unit is chosen. Besides the inclusion checks,
// carregaPrecoSemOrigem uses this text to ask for the price of the unit.
std::string TFrmLancamentoDeTrocas::unidadeEscolhida() const {
    return cmbUnidade->currentIndex() < 0 ? std::string() : FromQString(cmbUnidade->currentText());
}

void TFrmLancamentoDeTrocas::vProdutoSemOrigExit() {
    // The text is kept as typed, because the validation may replace the field's content, while bar
    // codes of units and grids are later compared with what was entered. The code is read again
    // after the validation for the same reason.
    const std::string digitado = plat::Trim(vProdutoSemOrig->Codigo());
    // Leaving for another page checks the code and nothing more: the product already taken keeps
    // its grid, unit and values, no question is asked, and the focus goes to no other field of the
    // page left; a refused code keeps the focus, and so the page.
    const bool outraPagina = plat::qt::SaindoParaOutraPagina();
    if (outraPagina && ProdutoSemOrigem && !digitado.empty() && StrZero(digitado, 6) == ProdutoSemOrigem->Codprod)
        return;
    const bool aceito = vProdutoSemOrig->FValidaProduto(false);
    const std::string codigo = plat::Trim(vProdutoSemOrig->Codigo());
    const bool carregado = !codigo.empty() && carregaProdutoSemOrigem(codigo, digitado);
    if (outraPagina) {
        if ((!aceito || !carregado) && !digitado.empty()) vProdutoSemOrig->edCodProd->setFocus();
        return;
    }
    // The question about a repeated item needs a complete choice of grid and unit. While one of
    // the two lists is still open to the user it would come too early.
    if (!cmbGrade->isEnabled() && !cmbUnidade->isEnabled()) verificaItemIncluido();
}

// Tells whether the loaded product may be exchanged without an origin document. Services, kits and
// products under series or lot control are refused. If the code no longer matches the loaded
// product it is fetched again. It is called on loading and again by the select button, since the
// field may have changed in between.
bool TFrmLancamentoDeTrocas::validaProdutoSemOrigem(const std::string& codigo) {
    // A refusal clears the product field, so the refused code can't be submitted again by the
    // button. The return value lets the checks below leave in a single statement.
    auto recusa = [&](const char* texto) {
        TMessageUtil::alerta(texto);
        vProdutoSemOrig->PLimpa();
        return false;
    };
    if (!ProdutoSemOrigem) {
        vProdutoSemOrig->edCodProd->setFocus();
        return false;
    }
    if (StrZero(codigo, 6) != ProdutoSemOrigem->Codprod) {
        ProdutoSemOrigem = lancamentotroca::BuscaProduto(*Conexao, StrZero(codigo, 6));
        if (!ProdutoSemOrigem) {
            TMessageUtil::alerta("Informe um produto válido.");
            vProdutoSemOrig->edCodProd->setFocus();
            return false;
        }
    }
    if (ProdutoSemOrigem->Tipoprod == "S") return recusa("Não é possível realizar a troca de um serviço.");
    if (lancamentotroca::ProdutoKit(*Conexao, ProdutoSemOrigem->Codprod))
        return recusa("O produto informado é um Kit. Para devolvê-lo, informe os itens que compôem o kit.");
    if (ProdutoSemOrigem->Controleserie == "S")
        return recusa("O produto informado possúi controle de Série. Não é possível realizar troca de item com série sem "
                      "documento de origem.");
    if (ProdutoSemOrigem->Controlelote == "S")
        return recusa("O produto informado possúi controle de Lote. Não é possível realizar troca de item com lote sem "
                      "documento de origem.");
    return true;
}

// Loads the product and prepares units, grids, price and focus. codigo is the product code,
// digitado what the user entered, possibly a bar code that already tells the unit or the grid. On
// a refusal the product is dropped, so that no later step works with it.
bool TFrmLancamentoDeTrocas::carregaProdutoSemOrigem(const std::string& codigo, const std::string& digitado) {
    try {
        aplicaDecimais();
        ProdutoSemOrigem = lancamentotroca::BuscaProduto(*Conexao, StrZero(codigo, 6));
        if (!validaProdutoSemOrigem(codigo)) {
            ProdutoSemOrigem.reset();
            return false;
        }
        // Units: the alternative ones with their bar codes, then the sale unit.
        cdsUnidade.EmptyDataSet();
        cmbUnidade->clear();
        if (auto unidades = TUnidadeBO::getInstancia().buscarUnidadesProduto(ProdutoSemOrigem->Codprod))
            for (int i = 0; i < unidades->Count(); ++i) {
                const TProdunid* u = unidades->GetItem(i);
                cdsUnidade.Append();
                cdsUnidade.FieldByName("Unidade").AsString(plat::Trim(u->Unidade));
                cdsUnidade.FieldByName("CODBARRA").AsString(plat::Trim(u->Codbarra));
                cdsUnidade.Post();
                cmbUnidade->addItem(ToQString(plat::Trim(u->Unidade)));
            }
        cdsUnidade.Append();
        cdsUnidade.FieldByName("Unidade").AsString(ProdutoSemOrigem->Unidadesaida);
        cdsUnidade.Post();
        cmbUnidade->addItem(ToQString(ProdutoSemOrigem->Unidadesaida));
        // The sale unit was added last, so the last entry is the one selected by default. With it
        // as the sole entry there is nothing to choose and the list is locked.
        cmbUnidade->setCurrentIndex(cmbUnidade->count() - 1);
        if (cdsUnidade.RecordCount() < 2) {
            cmbUnidade->setEnabled(false);
        } else {
            bool porBarra = false;
            for (int i = 0; i < cdsUnidade.RecordCount(); ++i)
                if (!digitado.empty() && cdsUnidade.TextAt(i, 1) == digitado) {
                    cmbUnidade->setCurrentIndex(i);
                    porBarra = true;
                }
            cmbUnidade->setEnabled(!porBarra);
        }
        // Grids.
        cdsGrades.EmptyDataSet();
        cmbGrade->clear();
        const auto grades = lancamentotroca::GradesProduto(*Conexao, *ProdutoSemOrigem);
        if (ProdutoSemOrigem->Grade != 0 && !grades.empty()) {
            for (const auto& [cod, texto] : grades) {
                cdsGrades.Append();
                cdsGrades.FieldByName("CodGrade").AsString(cod);
                cdsGrades.FieldByName("DescGrade").AsString(texto);
                cdsGrades.Post();
                cmbGrade->addItem(ToQString(texto), ToQString(cod));
            }
            // No grid is preselected, which forces a deliberate choice: until then gradeEscolhida
            // is empty and the item can't be added. Products without grids get the single entry
            // "0000", selected and locked.
            cmbGrade->setCurrentIndex(-1);
            cmbGrade->setEnabled(true);
        } else {
            cdsGrades.Append();
            cdsGrades.FieldByName("CodGrade").AsString("0000");
            cdsGrades.FieldByName("DescGrade").AsString("0000 - GRADE PADRÃO");
            cdsGrades.Post();
            cmbGrade->addItem(ToQString("0000 - GRADE PADRÃO"), "0000");
            cmbGrade->setCurrentIndex(0);
            cmbGrade->setEnabled(false);
        }
        // The price comes after the units, because with several of them it depends on the one
        // selected. The price field is then locked; a different amount can be entered just as
        // credit, where validaValorCredito checks it.
        carregaPrecoSemOrigem();
        edtPrecoSemOrig->setEnabled(false);
        // On the way to another page the product is taken where it is: no list drops down and the
        // focus stays for the page change.
        const bool outraPagina = plat::qt::SaindoParaOutraPagina();
        // The focus goes to the first thing still undecided: the grid, then the unit, then the
        // quantity.
        if (cmbGrade->isEnabled()) {
            if (!outraPagina) cmbGrade->setFocus();
            if (selecionaGradePorCodigoBarras(digitado, ProdutoSemOrigem->Codprod)) {
                if (!outraPagina) focusNextChild();
            } else if (isVisible() && !outraPagina) {
                cmbGrade->showPopup();
            }
        } else if (cmbUnidade->isEnabled()) {
            if (!outraPagina) {
                cmbUnidade->setFocus();
                if (isVisible()) cmbUnidade->showPopup();
            }
        } else if (!outraPagina) {
            edtQtdeSemOrig->setFocus();
        }
        return true;
    } catch (const std::exception& e) {
        TMessageUtil::erro(plat::TextoDaFalha(e));
        return false;
    }
}

void TFrmLancamentoDeTrocas::carregaPrecoSemOrigem() {
    if (!ProdutoSemOrigem) return;
    auto& preco = TPrecoBO::getInstancia(TSessao::get().getFilialLogada().Codempresa, 0);
    // More than one row means that there are alternative units besides the sale unit, and the
    // price is asked for the chosen one. Otherwise the current price for grid "0000" applies.
    // Price and credit start out equal, so an untouched credit needs no release.
    double valor = cdsUnidade.RecordCount() > 1 ? preco.precoUnidade(0, ProdutoSemOrigem->Codprod, unidadeEscolhida())
                                                : preco.precoAtual(0, ProdutoSemOrigem->Codprod, "0000", false, false);
    edtPrecoSemOrig->SetValue(valor);
    edtVlrCredito->SetValue(valor);
}

bool TFrmLancamentoDeTrocas::selecionaGradePorCodigoBarras(const std::string& digitado, const std::string& codProd) {
    // Input that is just the product code isn't a bar code of a grid. Both sides are brought to
    // the same width of 50 before comparing, so a code typed without its leading zeros is still
    // recognised.
    if (plat::Trim(digitado).empty() || StrZero(digitado, 50) == StrZero(codProd, 50)) return false;
    try {
        plat::db::Query q(*Conexao);
        q.SetSQL("Select Codprod, Codgrade, Precograde From Prodgrade Where Codbarra = :CODBARRA");
        q.ParamByName("CODBARRA").AsString(plat::Trim(digitado));
        q.Open();
        // The bar code has to belong to the product just loaded; a grid of another product is
        // ignored. A grid price above zero replaces both price and credit, and otherwise the
        // values already loaded remain.
        if (!q.Eof() && plat::Trim(q.FieldByName("CODPROD").AsString()) == codProd) {
            const int i = cmbGrade->findData(ToQString(plat::Trim(q.FieldByName("CODGRADE").AsString())));
            if (i >= 0) cmbGrade->setCurrentIndex(i);
            const double precoGrade = q.FieldByName("PRECOGRADE").AsFloat();
            if (precoGrade > 0) {
                edtPrecoSemOrig->SetValue(precoGrade);
                edtVlrCredito->SetValue(precoGrade);
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Recalculates the price for the chosen grid. An active grid with a price of its own prevails;
// with Precograde at 0 the current price stays. The credit is reset together with the price, so an
// amount typed before the grid was changed is lost.
void TFrmLancamentoDeTrocas::cmbGradeClick() {
    if (!ProdutoSemOrigem || cdsGrades.IsEmpty() || cmbGrade->currentIndex() < 0) return;
    const std::string grade = FromQString(cmbGrade->currentData().toString());
    auto& preco = TPrecoBO::getInstancia(TSessao::get().getFilialLogada().Codempresa, 0);
    double valor = preco.precoAtual(0, ProdutoSemOrigem->Codprod, grade, false, false);
    if (grade != "0000")
        if (auto pg = TProdgradeDaoImpl(*Conexao).buscar(ProdutoSemOrigem->Codprod, grade))
            if (plat::Trim(pg->Ativa) == "S" && pg->Precograde != 0) valor = pg->Precograde;
    edtPrecoSemOrig->SetValue(valor);
    edtVlrCredito->SetValue(valor);
}

void TFrmLancamentoDeTrocas::cmbUnidadeClick() {
    // A locked list is ignored, because its unit was settled by a bar code or by the line being
    // edited, and a new price would overwrite the values loaded for it.
    if (!ProdutoSemOrigem || !cmbUnidade->isEnabled()) return;
    carregaPrecoSemOrigem();
}

// Asks whether to edit when the chosen product, grid and unit already have a line without a
// document. It applies in mode "I" and not during an edit, which the button text reveals.
// Declining clears the form, since going on would overwrite that line.
void TFrmLancamentoDeTrocas::verificaItemIncluido() {
    if (!ProdutoSemOrigem || gradeEscolhida().empty() || unidadeEscolhida().empty()) return;
    if (Modo != "I" || cdsTrocas.IsEmpty()) return;
    if (FromQString(btnSelecionarItem->text()) == "Atualizar item") return;
    for (int i = 0; i < cdsTrocas.RecordCount(); ++i) {
        auto t = [&](const char* c) { return plat::Trim(cdsTrocas.TextAt(i, cdsTrocas.FieldIndex(c))); };
        if (!cdsTrocas.ValueAt(i, cdsTrocas.FieldIndex("ComDoctoOrigem")).AsBoolean() &&
            t("Codprod") == ProdutoSemOrigem->Codprod && t("Codgrade") == gradeEscolhida().substr(0, 4) &&
            t("Unidade") == unidadeEscolhida()) {
            // The unit list may still be open from the loading of the product, so it is closed
            // before the question appears.
            cmbUnidade->hidePopup();
            if (plat::Confirm("O item " + ProdutoSemOrigem->Codprod + " - " + ProdutoSemOrigem->Descricao + "\r" +
                              " já foi inserido na troca!" + "\r" + "\r" + "Deseja alterar o mesmo?")) {
                cdsTrocas.SetRecNo(i + 1);
                editaItemSemOrigem();
                // The code is locked because the line is recognised by its product; with another
                // code the update would create a second line. limpaSemOrigem unlocks it.
                vProdutoSemOrig->edCodProd->setEnabled(false);
            } else {
                limpaSemOrigem();
            }
            return;
        }
    }
}

bool TFrmLancamentoDeTrocas::validaQuantidade() {
    const double q = edtQtdeSemOrig->Value();
    // A product marked "N" needs a whole quantity: 2.5 is refused and 2 passes. The margin accepts
    // floating-point remainders. Zero passes this test and is caught by the next one.
    if (ProdutoSemOrigem && ProdutoSemOrigem->Fracionado == "N" && std::fabs(q - std::trunc(q)) > 1e-9) {
        TMessageUtil::alerta("Esse produto não pode ser fracionado.");
        edtQtdeSemOrig->clear();
        edtQtdeSemOrig->setFocus();
        return false;
    }
    if (q <= 0) {
        TMessageUtil::alerta("Quantidade não pode ser menor ou igual a zero.");
        edtQtdeSemOrig->setFocus();
        return false;
    }
    return true;
}

// Matches the typed reason with the list. An empty code is valid here and clears the selection, so
// that the field can be left; btnSelecionarItemClick is what makes the reason obligatory. Text
// that isn't a number becomes -1 and counts as not found. An accepted code is written back
// plainly, "007" as 7.
bool TFrmLancamentoDeTrocas::validaMotivo(QLineEdit* codigo, QComboBox* combo) {
    const std::string texto = plat::Trim(FromQString(codigo->text()));
    if (texto.empty()) {
        combo->setCurrentIndex(-1);
        return true;
    }
    const int id = plat::StrToIntDef(texto, -1);
    const int i = id < 0 ? -1 : combo->findData(id);
    if (i < 0) {
        TMessageUtil::alerta("Motivo de troca não encontrado.");
        codigo->clear();
        codigo->setFocus();
        return false;
    }
    codigo->setText(QString::number(id));
    combo->setCurrentIndex(i);
    return true;
}

// Decides who may change the credit. Rule 0 leaves it free, rule 1 accepts the user's own
// permission, and the other cases ask for a user who holds it. That name goes onto the line in
// incluiItemSemOrigem and is cleared by limpaSemOrigem.
bool TFrmLancamentoDeTrocas::liberaAlteracaoCredito() {
    const int regra = Parametros ? Parametros->Alteracreditoitem : 0;
    if (regra == 0) return true;
    if (regra == 1 && Permissoes && Permissoes->PermiteAlterarCreditoDoItem()) return true;
    std::string usuario;
    if (!PedeLiberacao()(false, usuario)) return false;
    auto liberador = PermissoesDao->buscarPorUsuario(usuario);
    if (!liberador->PermiteAlterarCreditoDoItem()) {
        TMessageUtil::alerta("O usuário informado não está autorizado a alterar o credito gerado para um item de troca.");
        return false;
    }
    UsuarioLiberacaoCredito = usuario;
    return true;
}

bool TFrmLancamentoDeTrocas::validaValorCredito() {
    const int regra = Parametros ? Parametros->Alteracreditoitem : 0;
    // Credit and price are compared with a margin, since both are floating-point values. With a
    // price of 10.00 a credit of 10.00 passes quietly, and so does a changed one under rule 1 with
    // the user's permission.
    if (std::fabs(edtVlrCredito->Value() - edtPrecoSemOrig->Value()) < 1e-9 ||
        (regra == 1 && Permissoes && Permissoes->PermiteAlterarCreditoDoItem()))
        return true;
    TMessageUtil::alerta("O valor de crédito está diferente do valor que o item foi vendido, \rinforme usuário e senha "
                         "para autorizar essa operação.");
    if (!liberaAlteracaoCredito()) {
        btnSelecionarItem->setFocus();
        return false;
    }
    return true;
}

// Puts the current line into the form. The product is loaded first, because loading resets grid,
// unit, price and credit; the line's own values are then set over the defaults. Changing that
// order would show today's price instead of the recorded one.
void TFrmLancamentoDeTrocas::editaItemSemOrigem() {
    if (cdsTrocas.IsEmpty()) return;
    tbsDocumentos->setCurrentWidget(SemDoctoOrigem);
    // With the grid disabled the user can't move to another line or delete this one during the
    // edit. limpaSemOrigem enables it again.
    grdItensTroca->setEnabled(false);
    const std::string codProd = plat::Trim(cdsTrocas.FieldByName("Codprod").AsString());
    vProdutoSemOrig->SetCodigo(codProd);
    vProdutoSemOrig->FValidaProduto(true);
    carregaProdutoSemOrigem(codProd, codProd);
    vProdutoSemOrig->edMostraProd->setEnabled(false);
    const int g = cmbGrade->findData(ToQString(plat::Trim(cdsTrocas.FieldByName("Codgrade").AsString())));
    if (g >= 0) cmbGrade->setCurrentIndex(g);
    const int u = cmbUnidade->findText(ToQString(plat::Trim(cdsTrocas.FieldByName("Unidade").AsString())));
    if (u >= 0) cmbUnidade->setCurrentIndex(u);
    // Grid and unit are part of what identifies the line in incluiItemSemOrigem. If they could
    // change, the update would no longer find the line and would add another.
    cmbGrade->setEnabled(false);
    cmbUnidade->setEnabled(false);
    const double qtde = cdsTrocas.FieldByName("Qtdetroca").AsFloat();
    edtQtdeSemOrig->SetValue(qtde);
    edtPrecoSemOrig->SetValue(cdsTrocas.FieldByName("PrecoUnit").AsFloat());
    // The line stores the total, so the credit per unit is recovered by division: 45 for 3 units
    // gives 15. A quantity of zero yields 0 instead of a division by zero.
    edtVlrCredito->SetValue(qtde == 0 ? 0 : cdsTrocas.FieldByName("Valor").AsFloat() / qtde);
    edtCodMotivo->setText(QString::number(cdsTrocas.FieldByName("Motivo").AsInteger()));
    validaMotivo(edtCodMotivo, cmbMotivos);
    edtJustificativaSemOrig->setPlainText(ToQString(cdsTrocas.FieldByName("Justificativa").AsString()));
    edtQtdeSemOrig->setFocus();
    btnSelecionarItem->setText(ToQString("Atualizar item"));
}

// Checks the form in the order of its fields and stops at the first problem, so the user sees one
// message at a time. After the product, quantity, credit, reason and promotion checks the line is
// written and the form cleared.
void TFrmLancamentoDeTrocas::btnSelecionarItemClick() {
    if (plat::Trim(vProdutoSemOrig->Codigo()).empty()) {
        TMessageUtil::alerta("Informe o código do produto a ser trocado.");
        vProdutoSemOrig->edCodProd->setFocus();
        return;
    }
    if (gradeEscolhida().empty()) {
        TMessageUtil::alerta("Grade não pode ficar em branco.");
        cmbGrade->setFocus();
        return;
    }
    if (unidadeEscolhida().empty()) {
        TMessageUtil::alerta("Unidade não pode ficar em branco.");
        cmbUnidade->setFocus();
        return;
    }
    const std::string codigo = plat::Trim(vProdutoSemOrig->Codigo());
    // The button can be reached with a code that differs from the loaded product. Loading it
    // resets the form, so unit, grid, quantity and credit are saved first and put back afterwards,
    // the unit and grid just if the product has them.
    if (!ProdutoSemOrigem || StrZero(codigo, 6) != ProdutoSemOrigem->Codprod) {
        const std::string unidade = unidadeEscolhida();
        const std::string grade = FromQString(cmbGrade->currentData().toString());
        const double qtde = edtQtdeSemOrig->Value(), credito = edtVlrCredito->Value();
        carregaProdutoSemOrigem(codigo, codigo);
        if (const int u = cmbUnidade->findText(ToQString(unidade)); u >= 0) cmbUnidade->setCurrentIndex(u);
        if (const int g = cmbGrade->findData(ToQString(grade)); g >= 0) cmbGrade->setCurrentIndex(g);
        edtQtdeSemOrig->SetValue(qtde);
        edtVlrCredito->SetValue(credito);
    }
    if (!validaProdutoSemOrigem(codigo) || !validaQuantidade() || !validaValorCredito()) return;
    if (plat::Trim(FromQString(edtCodMotivo->text())).empty()) {
        TMessageUtil::alerta("Motivo da troca não pode ficar em branco.");
        edtCodMotivo->setFocus();
        return;
    }
    if (ProdutoSemOrigem->Grade == 0 && cmbGrade->currentIndex() < 0) cmbGrade->setCurrentIndex(0);
    const int regra = Parametros ? Parametros->Trocaitemprecopromocional : 0;
    const TDateTime hoje = plat::DateOf(plat::Date());
    // Without a document the price of the sale is unknown, so the product's promotion on the
    // current day decides. The first and last day both count, and a promotional price of zero
    // means that there is no promotion.
    const bool promocao = ProdutoSemOrigem->Precopromo > 0 && ProdutoSemOrigem->Datainipromo.value <= hoje.value &&
                          hoje.value <= ProdutoSemOrigem->Datafimpromo.value;
    // The same rule as for items of a document: rule 1 with the user's own permission passes, rule
    // 0 refuses, and the rest needs a release. Rule 0 must be handled here because
    // liberaPrecoPromocional would let it through.
    if (promocao && !(regra == 1 && Permissoes && Permissoes->PermiteTrocaPrecoPromocional())) {
        if (regra == 0) {
            TMessageUtil::alerta("Não é permitido fazer trocas de itens que foram vendidos com preço promocional.");
            return;
        }
        TMessageUtil::alerta("Item vendido com preço promocional, informe \rusuário e senha para autorizar essa operação.");
        if (!liberaPrecoPromocional()) return;
    }
    incluiItemSemOrigem();
    // Clearing comes after the inclusion, which still reads the form fields and the name of the
    // user who released the credit.
    limpaSemOrigem();
    mostraDica(0);
}

// Writes the form to cdsTrocas, either into the line with the same product, grid and unit or as a
// new one. The quantity replaces the old one: 2 on the line and 3 in the form give 3, whereas
// incluiItemTroca would make it 5. The form shows the whole line, not an addition to it.
void TFrmLancamentoDeTrocas::incluiItemSemOrigem() {
    try {
        const std::string codProd = StrZero(vProdutoSemOrig->Codigo(), 6);
        const std::string grade = gradeEscolhida();
        const std::string codGrade = grade.substr(0, 4);
        const std::string unidade = unidadeEscolhida();
        const double qtde = edtQtdeSemOrig->Value();
        const double credito = edtVlrCredito->Value();
        const std::string justificativa = FromQString(edtJustificativaSemOrig->toPlainText());
        const int motivo = plat::StrToIntDef(plat::Trim(FromQString(edtCodMotivo->text())), 0);
        const std::string descMotivo = FromQString(cmbMotivos->currentText());
        int linha = -1;
        for (int i = 0; i < cdsTrocas.RecordCount() && linha < 0; ++i) {
            auto t = [&](const char* c) { return plat::Trim(cdsTrocas.TextAt(i, cdsTrocas.FieldIndex(c))); };
            if (!cdsTrocas.ValueAt(i, cdsTrocas.FieldIndex("ComDoctoOrigem")).AsBoolean() && t("Codprod") == codProd &&
                t("Codgrade") == codGrade && t("Unidade") == unidade)
                linha = i;
        }
        // Without a release in this entry the three fields are left alone, so updating a line
        // doesn't erase an authorisation recorded earlier.
        auto liberacao = [&] {
            if (UsuarioLiberacaoCredito.empty()) return;
            cdsTrocas.FieldByName("UsuLibAlteracaoCredito").AsString(UsuarioLiberacaoCredito);
            cdsTrocas.FieldByName("DataAlteracaoCredito").AsDateTime(plat::Date());
            cdsTrocas.FieldByName("HoraAlteracaoCredito").AsString(Hora());
        };
        if (linha >= 0) {
            cdsTrocas.SetRecNo(linha + 1);
            cdsTrocas.Edit();
            cdsTrocas.FieldByName("Qtdetroca").AsFloat(qtde);
            cdsTrocas.FieldByName("Valor").AsFloat(credito * qtde);
            cdsTrocas.FieldByName("Motivo").AsInteger(motivo);
            cdsTrocas.FieldByName("DescMotivo").AsString(descMotivo);
            cdsTrocas.FieldByName("Justificativa").AsString(justificativa);
            liberacao();
            cdsTrocas.Post();
            return;
        }
        const int idComp = proximoIdComp();
        cdsTrocas.Append();
        auto f = [&](const char* n) { return cdsTrocas.FieldByName(n); };
        f("Id").AsInteger(idComp);
        f("Codprod").AsString(codProd);
        f("Codgrade").AsString(codGrade);
        f("DescGrade").AsString(grade);
        f("Descricao").AsString(FromQString(vProdutoSemOrig->edMostraProd->text()));
        f("Unidade").AsString(unidade);
        // There is no origin, so the original quantity and the item id are zero. Together with
        // ComDoctoOrigem set to false this marks the line as one without a balance to return:
        // devolveSaldo skips that step, and a double click opens this form.
        f("QtdeOriginal").AsFloat(0);
        f("Iditemdocorigem").AsInteger(0);
        f("PrecoUnit").AsFloat(edtPrecoSemOrig->Value());
        f("Qtdetroca").AsFloat(qtde);
        f("QtdTrocaOrigem").AsFloat(0);
        f("Valor").AsFloat(credito * qtde);
        f("Motivo").AsInteger(motivo);
        f("DescMotivo").AsString(descMotivo);
        f("Justificativa").AsString(justificativa);
        f("IdComp").AsInteger(idComp);
        f("ControlaSerie").AsString(ProdutoSemOrigem->Controleserie);
        f("ControlaLote").AsString(ProdutoSemOrigem->Controlelote);
        f("Fracionado").AsString(ProdutoSemOrigem->Fracionado);
        f("UsuLibPrecoPromo").AsString(UsuarioPrecoPromo);
        f("ComDoctoOrigem").AsBoolean(false);
        liberacao();
        cdsTrocas.Post();
        UsuarioPrecoPromo.clear();
    } catch (const std::exception& e) {
        TMessageUtil::erro(plat::TextoDaFalha(e));
    }
}

void TFrmLancamentoDeTrocas::edtJustificativaSemOrigChange() {
    const std::string texto = FromQString(edtJustificativaSemOrig->toPlainText());
    // The limit is 250 characters, with line breaks not counted. The loop copies the text up to
    // the character that would be the 251st: 260 plain letters keep the first 250, and line breaks
    // on the way are copied without using up the limit.
    if (lancamentotroca::CaracteresJustificativa(texto) > 250) {
        std::string cortado;
        int n = 0;
        for (char c : texto) {
            if (c != '\r' && c != '\n') {
                if (n == 250) break;
                ++n;
            }
            cortado += c;
        }
        // The method returns without updating the counter, because replacing the text is itself a
        // change of the field; the shortened text then comes through within the limit and sets the
        // label.
        edtJustificativaSemOrig->setPlainText(ToQString(cortado));
        return;
    }
    lblContador->setText(ToQString(lancamentotroca::TextoContador(texto)));
}

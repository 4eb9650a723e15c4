/*
 * Shows the stock of a product, reserves and releases it for the items of a sale, and writes it
 * off. The product's stock type picks the path: 0 goes to lots, 1 to serials, 2 to 5 to grades. An
 * item carries its lots, serials or grade row as its variation, and asking for a kind it does not
 * carry gives null. Reserving first writes the reservation header and the item's row, then the
 * lots or serials; releasing follows the same order. The header is kept in the sale, where the
 * methods share it, and each write-off ends in the general stock movement.
 */
#include "pos-stock/estoquebo.h"

#include <cmath>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "dav/reservas.h"
#include "dav/venda.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-records/products/compproddao.h"
#include "pos-records/products/gradedao.h"
#include "pos-records/products/produniddao.h"
#include "pos-records/stock/contserdao.h"
#include "pos-records/stock/erros.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/stock/lotemovbaixa.h"
#include "pos-records/stock/lotesdao.h"
#include "pos-records/tax/cdoperc.h"
#include "pos-stock/davvalidaestoquebo.h"
#include "pos-stock/reservalotebo.h"
#include "parameters/parametrosbo.h"
#include "records/filiais.h"
#include "records/grade.h"
#include "records/logbo.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "records/vendas.h"
#include "general/mvgeral.h"

namespace {

// Slack for the comparison in possuiEstoque, since doubles cannot hold most decimal quantities
// exactly.
constexpr double kTolerancia = 0.0001;
// The vTipoDAV for which baixarEstoque accepts lots and serials and takes the date from
// dataMovimento. In reservarGrade it skips the stock test unless AcaoAoValidarEstoque is 1.
constexpr int kDavFaturado = 10;

// Holds the one instance for both getInstancia and get. Whichever runs first decides the
// connection, and a different connection passed later is ignored until ResetInstance.
std::unique_ptr<TEstoqueBO>& InstanciaEstoque() {
    static std::unique_ptr<TEstoqueBO> instancia;
    return instancia;
}

std::string Q(const std::string& v) { return plat::QuotedStr(v); }

// What the stock reads of the sale an item belongs to.
TVenda& VendaDe(const TItem& item) {
    // Raises an error instead of giving null, so callers can use the reference at once. Where an
    // item without a sale is acceptable, as in reservarSeries and dataMovimento, GetVenda is
    // tested beforehand.
    if (!item.GetVenda()) throw plat::Exception("Item sem venda.");
    return *item.GetVenda();
}

// The sale must already carry its order header, because the pointer is followed without a test.
TPedidoc& PedidoDe(const TVenda& venda) { return *venda.vCabecalho; }

std::string EmpresaDe(const TPedidoc& pedido) { return pedido.CodEmpresaFilial(); }

std::string ClienteDe(const TPedidoc& pedido) { return pedido.CodClienteCliente(); }

// A sale without DAV parameters gets a shared default object, so the callers read fields without a
// null test and the default values of TParamdav decide.
const TParamdav& ParametrosDe(const TVenda& venda) {
    static const TParamdav vazio;
    return venda.vParametrosDav ? *venda.vParametrosDav : vazio;
}

const TProduto& ProdutoDe(const TItem& item) {
    if (!item.GetProduto()) throw plat::Exception("Item sem produto.");
    return *item.GetProduto();
}

// When this is 1, a lot-controlled item may come without its lots: existeReservaLote then answers
// true and baixarEstoque writes only the general movement.
bool UtilizaComplementoLoteSerie() {
    return TParaDiv::GetCampoInteger(TParametrosBO::get().getParaDiv("UTILIZACOMPLEMENTOLOTESERIE")) == 1;
}

std::string ClasseMensagem(const std::exception& e) {
    return plat::Format("Classe: %s - %s.", {estoque::NomeClasseErro(e), std::string(e.what())});
}

// The same sequence a reservation row of the item is written under.
int SequenciaReserva(const TPedidoc& pedido, const TItem& item) {
    // With Sequencial 3 and IdItem 812, the row goes under 3 when Id_davpv is blank and under 812
    // otherwise. Writing, searching and deleting must all use this choice, or the rows of an item
    // are no longer found.
    return plat::Trim(pedido.Id_davpv).empty() ? item.Sequencial : item.IdItem;
}

} // namespace

TEstoqueBO& TEstoqueBO::getInstancia(plat::db::Connection& conexao) {
    if (!InstanciaEstoque()) InstanciaEstoque() = std::make_unique<TEstoqueBO>(conexao);
    return *InstanciaEstoque();
}

TEstoqueBO& TEstoqueBO::get() {
    if (!InstanciaEstoque()) InstanciaEstoque() = std::make_unique<TEstoqueBO>(TConexao::getInstancia().getConexao());
    return *InstanciaEstoque();
}

void TEstoqueBO::ResetInstance() { InstanciaEstoque().reset(); }

// ---------------------------------------------------------------------------------------------
// Stock views.

std::unique_ptr<TEstoqueGrade> TEstoqueBO::obterEstoqueGrade(const TProduto& produto, const std::string& codEmpresa) {
    // Type 4 builds one row for each grade of the product; the other types read the stored rows.
    // When neither gives a list, a single default row stands in. The rows are then described, and
    // for types 3 and 5 the "0000" row is taken out, so their view can end up empty.
    try {
        const int tipo = produto.GetTipoEstoque();
        TCompprodDaoImpl compprodDao(conexao_);
        std::unique_ptr<TColCompprod> lista;
        // A type 4 product without grades leaves the list null and so falls through to the default
        // row below.
        if (tipo == 4) {
            std::unique_ptr<TColGrade> grades = TGradeDaoImpl(conexao_).buscarGradesProduto(produto.Codprod);
            if (grades && grades->Count() > 0) {
                // The grades share the stock of grade "0000"; a branch without that row shows
                // each grade with no stock.
                std::unique_ptr<TCompprod> base = compprodDao.buscar(produto.Codprod, codEmpresa, "0000");
                lista = std::make_unique<TColCompprod>();
                for (const TGrade* grade : *grades) {
                    // Each grade gets its own copy because the list owns its rows. If "0000" holds
                    // 10 and there are three grades, the view has three rows of 10: it is the same
                    // stock, not to be added up.
                    std::unique_ptr<TCompprod> c = base ? plat::CopyObjectAs(*base) : std::make_unique<TCompprod>();
                    c->Codempresa = codEmpresa;
                    c->Codgrade = grade->Codgrade;
                    c->Codprod = produto.Codprod;
                    c->DescricaoGrade = grade->Descricao;
                    lista->Add(std::move(c));
                }
            }
        } else {
            lista = compprodDao.buscarLista(produto.Codprod, codEmpresa);
        }
        if (!lista) {
            lista = std::make_unique<TColCompprod>();
            TCompprod* c = lista->AddNew();
            c->Codprod = produto.Codprod;
            c->Codempresa = codEmpresa;
            c->Codgrade = "0000";
            c->DescricaoGrade = "GRADE PADRÃO";
        }
        // The position is only noted in the loop and the row deleted afterwards, so that the
        // indexes do not shift while the rows are being visited.
        int padrao = -1;
        for (int i = 0; i < lista->Count(); ++i) {
            TCompprod* c = lista->Items(i);
            if ((tipo == 3 || tipo == 5) && c->Codgrade == "0000") padrao = i;
            else descreverGrade(*c, tipo);
        }
        if (padrao >= 0) lista->Delete(padrao);
        return std::make_unique<TEstoqueGrade>(std::move(lista));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter estoque de grades.\r") + e.what());
    }
}

// Fills in the description of a row according to the stock type. When the grade or one of the two
// subgrades is not found, the description already in the row stays.
void TEstoqueBO::descreverGrade(TCompprod& c, int tipoEstoque) {
    try {
        switch (tipoEstoque) {
        case 2:
            c.DescricaoGrade = "GRADE PADRÃO";
            break;
        case 3:
        case 4:
            if (c.Codgrade != "0000") {
                std::unique_ptr<TGrade> grade = TGradeDaoImpl(conexao_).buscar(c.Codgrade);
                if (grade) c.DescricaoGrade = grade->Descricao;
            }
            break;
        case 5: {
            TSubgradeDaoImpl dao(conexao_);
            // A type 5 code joins two subgrades: for "0102" the type 1 subgrade is "01" and the
            // type 2 subgrade is "02". The description needs both, joined by a blank.
            std::unique_ptr<TSubgrade> primeira = dao.buscarPorTipo(plat::Copy(c.Codgrade, 1, 2), 1);
            std::unique_ptr<TSubgrade> segunda = dao.buscarPorTipo(plat::Copy(c.Codgrade, 3, 4), 2);
            if (primeira && segunda) c.DescricaoGrade = primeira->Descsubgrade + " " + segunda->Descsubgrade;
            break;
        }
        // Reached by the types without grades of their own, such as lots (0) and serials (1).
        default:
            c.DescricaoGrade = "Grade Padrão";
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

std::unique_ptr<TEstoqueSerie> TEstoqueBO::obterEstoqueSerie(const TProduto& produto, const std::string& codEmpresa) {
    try {
        // Only current movements below 50 count as stock. baixarSeries marks the old row "N" and
        // adds a current one of type "55", so a serial that was written off drops out of this
        // list.
        std::unique_ptr<TColContser> lista = TContserDaoImpl(conexao_).buscarLista(
            "codProd = " + Q(produto.Codprod) + " and tipoMov < 50 and movAtual = 'S' and codEmpresa = " +
            Q(codEmpresa) + " ");
        // No serial in stock gives null, not an empty view, so callers must test the result.
        if (!lista) return nullptr;
        return std::make_unique<TEstoqueSerie>(std::move(lista));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter estoque da série.\r") + e.what());
    }
}

std::unique_ptr<TEstoqueLote> TEstoqueBO::obterEstoqueLote(const TProduto& produto, const std::string& codEmpresa) {
    try {
        return TReservaLoteBO(conexao_).obterEstoqueLote(produto, codEmpresa);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

std::unique_ptr<ULotes::TColLotes> TEstoqueBO::obterLotes(const std::string& codProd, const std::string& codEmpresa) {
    try {
        return TLotesDaoImpl(conexao_).buscarSaldos(codProd, codEmpresa);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter lista de lotes.\r") + e.what());
    }
}

std::unique_ptr<TCompprod> TEstoqueBO::obterCompprod(const std::string& codEmpresa, const std::string& codProd,
                                                     const std::string& codGrade) {
    try {
        return TCompprodDaoImpl(conexao_).buscar(codProd, codEmpresa, codGrade);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter compprod.\r") + e.what());
    }
}

std::unique_ptr<TCompprod> TEstoqueBO::consultarCompprod(const std::string& codEmpresa, const std::string& codProd,
                                                         const std::string& codGrade) {
    try {
        return obterCompprod(codEmpresa, codProd, codGrade);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// The condition is SQL text and goes to the search unchanged, so the caller has to quote its own
// values, as obterEstoqueSerie does.
std::unique_ptr<TColContser> TEstoqueBO::obterSeries(const std::string& condicao) {
    try {
        return TContserDaoImpl(conexao_).buscarLista(condicao);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar lista de series.\r") + e.what());
    }
}

// Compares the wanted quantity with what the branch has free in that grade. A missing stock row
// means no stock, even for a quantity of 0.
bool TEstoqueBO::possuiEstoque(const std::string& codEmpresa, const std::string& codProd,
                               const std::string& codGrade, double quantidadeReservada, double quantidade) {
    std::unique_ptr<TCompprod> c = consultarCompprod(codEmpresa, codProd, codGrade);
    if (!c) return false;
    // The quantity this item had already reserved is added back. With 10 in stock, 8 blocked and 3
    // of those reserved by the item, 5 are available: 5 passes, 5.00005 passes through the
    // tolerance, and 5.01 is refused.
    const double disponivel = c->Estoque - c->Quantbloqueada + quantidadeReservada;
    return disponivel >= quantidade || std::fabs(disponivel - quantidade) <= kTolerancia;
}

// ---------------------------------------------------------------------------------------------
// Reservation.

void TEstoqueBO::efetuarReserva(TItem& item, bool itemCompleto, bool mensagem, bool gravar) {
    // The reservation row comes first, because a shortage found there stops the item before its
    // lots or serials are touched. Without gravar that step is left out; with mensagem the lots
    // and serials are left out. With gravar false and mensagem true nothing is done.
    try {
        if (gravar) reservarGrade(item, mensagem);
        if (!mensagem) {
            const int tipo = ProdutoDe(item).GetTipoEstoque();
            if (tipo == 0) reservarLotes(item, itemCompleto);
            else if (tipo == 1) reservarSeries(item);
        }
    } catch (const std::exception& e) {
        // Whatever was raised leaves as plat::Exception with the same text, so callers meet one
        // error class. The original class is lost here; code that needs its name must read it
        // before this point, as ClasseMensagem does.
        throw plat::Exception(e.what());
    }
}

void TEstoqueBO::reservarItemCompleto(TItem& item, bool itemCompleto, bool gravar) {
    efetuarReserva(item, itemCompleto, false, gravar);
}

// Goes by the product's Controleserie flag instead of its stock type, and handles only the
// serials: the reservation row and its header are not written here.
void TEstoqueBO::reservarSeriesControladas(TItem& item) {
    if (ProdutoDe(item).Controleserie == "S") reservarSeries(item);
}

// Only asks whether the item already has its reservation; it writes nothing. With pular, a lot or
// serial item that carries no list counts as reserved. sequenciaZero matters only for grades. A
// stock type outside 0 to 5 answers false.
bool TEstoqueBO::reservarItem(TItem& item, bool pular, bool sequenciaZero) {
    try {
        switch (ProdutoDe(item).GetTipoEstoque()) {
        case 0: return existeReservaLote(item, pular);
        case 1: return existeReservaSerie(item, pular);
        case 2:
        case 3:
        case 4:
        case 5: return existeReservaGrade(item, sequenciaZero);
        default: return false;
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Counts the items that have a reservation; the count serves only to decide whether the header may
// stay.
int TEstoqueBO::reservarVenda(TVenda& venda, bool pular) {
    int reservados = 0;
    for (TItem* item : *venda.vItens)
        if (reservarItem(*item, pular, false)) ++reservados;
    // A header without any reserved item is deleted from the database while the sale still holds
    // its object. reservarGrade copes with that by checking that the header exists before using
    // it.
    if (reservados == 0 && venda.vReservasC) TReservascDaoImpl(conexao_).excluir(venda.vReservasC->Codreserva);
    return 0;
}

// Gives the stored header of the order or a new one filled from it. A new one takes its code at
// once but is not saved here: the caller has to save it before adding rows that refer to that
// code.
std::unique_ptr<TReservasc> TEstoqueBO::prepararCabecalhoReserva(const TPedidoc& pedido) {
    try {
        TReservascDaoImpl dao(conexao_);
        std::unique_ptr<TReservasc> reserva = dao.buscar(EmpresaDe(pedido), pedido.Codpedido, true, pedido.Tipopedido);
        if (reserva) return reserva;
        reserva = std::make_unique<TReservasc>();
        reserva->Codreserva = dao.proximoCodigo();
        reserva->Datareserva = pedido.Datapedido;
        reserva->Filiais().Codempresa = EmpresaDe(pedido);
        reserva->Cliente().Codcliente = ClienteDe(pedido);
        reserva->Usuario = pedido.Usuario;
        reserva->Codpedido = pedido.Codpedido;
        reserva->TipoPedido = pedido.Tipopedido;
        reserva->Vendedor().Codvendedor = pedido.CodVendedorVendedor();
        return reserva;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao preparar cabecalho de reserva.\r") + e.what());
    }
}

// Builds the reservation row of an item without saving it. reservarGrade uses it to write and
// excluirReservaGrade to delete, so a change to the product, sequence or grade set here affects
// both and has to keep them alike.
std::unique_ptr<TReservasi> TEstoqueBO::montarReservaItem(const TReservasc& reserva, const TItem& item,
                                                         const TVenda& venda) {
    try {
        const TProduto& produto = ProdutoDe(item);
        auto linha = std::make_unique<TReservasi>();
        linha->Codreserva = reserva.Codreserva;
        linha->SetCodprod(produto.Codprod);
        linha->SetTipoEstoque(produto.GetTipoEstoque());
        linha->Quantidade = item.Quantidade;
        // The row holds the quantity in the product's Unidadesaida. For 2 boxes with a
        // Fatorconversao of 12 it becomes 24; if the unit is not registered for the product, the
        // item's own quantity stays.
        if (item.Unidade != produto.Unidadesaida) {
            std::unique_ptr<TProdunid> unidade =
                TProdunidDao(TConexao::getInstancia().getConexao()).buscar(produto.Codprod, item.Unidade, "", false);
            if (unidade) linha->Quantidade = unidade->Fatorconversao * item.Quantidade;
        }
        linha->Preco = item.PrecoVenda;
        linha->Sequencia = SequenciaReserva(PedidoDe(venda), item);
        const TCompprod* variacao = item.Variacao<TCompprod>();
        // Lot and serial products are reserved under the default grade, as is an item without a
        // grade row. Only a grade item with its variation set keeps a grade code of its own.
        if (produto.Controlelote == "S" || produto.Controleserie == "S" || !item.GetEstoqueVariacao() || !variacao)
            linha->Codgrade = "0000";
        else
            linha->Codgrade = variacao->Codgrade;
        return linha;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao preparar item de reserva.\r") + e.what());
    }
}

// Makes sure the sale has a saved header, tests the stock where the DAV's settings ask for it,
// writes the item's row and removes the row of a grade the item no longer has.
void TEstoqueBO::reservarGrade(TItem& item, bool mensagem) {
    try {
        TVenda& venda = VendaDe(item);
        const TPedidoc& pedido = PedidoDe(venda);
        const TParamdav& parametros = ParametrosDe(venda);
        TReservascDaoImpl cabecalhos(conexao_);
        // The header in memory may already be gone from the database, for instance after
        // reservarVenda found nothing reserved. It is dropped here so that the next step finds or
        // creates a valid one; otherwise the new rows would refer to a missing header.
        if (venda.vReservasC &&
            !cabecalhos.existe(venda.vReservasC->Codreserva, pedido.Codempresa, pedido.Tipopedido))
            venda.vReservasC.reset();
        if (!venda.vReservasC) {
            venda.vReservasC = prepararCabecalhoReserva(pedido);
            cabecalhos.gravar(*venda.vReservasC);
        }

        std::unique_ptr<TReservasi> linha = montarReservaItem(*venda.vReservasC, item, venda);
        const std::string codProd = linha->GetCodprod();
        // The grades of a type 4 product share the stock of "0000", so the balance is tested there
        // and not under the item's own grade.
        const std::string grade = ProdutoDe(item).GetTipoEstoque() == 4 ? std::string("0000") : linha->Codgrade;
        TReservasiDaoImpl itens(conexao_);
        // When vVendaAntigaPDVORC is set, the earlier row is looked for under sequence 0 instead
        // of the item's own.
        std::unique_ptr<TReservasi> existente =
            itens.buscar(linha->Codreserva, codProd, venda.vVendaAntigaPDVORC ? 0 : linha->Sequencia, grade);
        // Needed to reserve the same item twice. With 10 in stock, all blocked, 4 of them by this
        // row, reserving 4 again gives 10 - 10 + 4 = 4 and passes; without the 4 it would be
        // refused.
        const double jaReservado = existente ? existente->Quantidade : 0;

        if (venda.vTipoDAV != kDavFaturado || parametros.AcaoAoValidarEstoque == 1) {
            // A shortage matters only while LibProdComSenhaAlcada is 0; any other value lets the
            // item through to the save.
            if (!possuiEstoque(EmpresaDe(pedido), codProd, grade, jaReservado, linha->Quantidade) &&
                item.LibProdComSenhaAlcada == 0) {
                // An item without a variation gets a default one here, so that it names a grade
                // from now on. This happens even when the shortage does not lead to a refusal.
                if (!item.GetEstoqueVariacao()) {
                    auto padrao = std::make_unique<TCompprod>();
                    padrao->Codgrade = "0000";
                    padrao->DescricaoGrade = "GRADE PADRÃO";
                    item.SetEstoqueVariacao(std::move(padrao));
                }
                // A shortage stops the reservation only with ValidarEstoque 3 and vGravaFatura 5.
                // In the other cases the row is saved although the stock does not cover it.
                if (parametros.ValidarEstoque == 3 && venda.vGravaFatura == 5) {
                    // With ValidarEstoquePorGrupo 0 the shortage is refused outright, with 1 only
                    // if the product's group is not exempt, and with any other value it is
                    // accepted.
                    bool recusa = parametros.ValidarEstoquePorGrupo == 0;
                    // Besides answering, getInstancia replaces the parameters held by
                    // TDavValidaEstoqueBO with those of this sale, and its static answers use them
                    // from then on.
                    if (parametros.ValidarEstoquePorGrupo == 1)
                        recusa = TDavValidaEstoqueBO::getInstancia(parametros).validaEstoqueDoGrupo(codProd, conexao_);
                    if (recusa) {
                        // A lot or serial item carries its lots or serials, not a grade: it is
                        // named under the default grade.
                        const TCompprod* variacao = item.Variacao<TCompprod>();
                        const std::string codGrade = variacao ? variacao->Codgrade : std::string("0000");
                        const std::string descricao = variacao ? variacao->DescricaoGrade : std::string("GRADE PADRÃO");
                        throw plat::Exception(plat::Format(
                            "Não há estoque suficiente para reservar o produto %s -%s / Grade %s-%s.",
                            {codProd, ProdutoDe(item).Descricao, codGrade, descricao}));
                    }
                }
            }
            itens.gravar(*linha, false);
        } else {
            // Here the stock is not tested. The row is written for vGravaFatura 5, or for 6 when
            // the operation does not update stock and Efetuarreserva is not 2. With 6 and an
            // operation whose Atualest is "S" nothing is written; a missing operation counts as
            // not updating.
            const TCdoperc* operacao = pedido.GetCdoperc();
            const bool atualizaEstoque = operacao && operacao->Atualest == "S";
            if (venda.vGravaFatura == 5 ||
                (venda.vGravaFatura == 6 && !atualizaEstoque && parametros.Efetuarreserva != 2))
                itens.gravar(*linha, venda.vVendaAntigaPDVORC);
        }

        // The row an earlier grade of the same item left behind.
        std::unique_ptr<TReservasi> anterior = itens.buscarPorSequencia(linha->Codreserva, codProd, linha->Sequencia);
        // If the item went from grade "0001" to "0002", the new row has just been written and the
        // "0001" row under the same sequence is deleted here. When the search brings back the row
        // just saved, the grades match and it stays.
        if (anterior && anterior->GetCodprod() == codProd && anterior->Codreserva == linha->Codreserva &&
            anterior->Codgrade != linha->Codgrade)
            itens.excluirItem(*anterior);
    } catch (const std::exception& e) {
        // With mensagem the text is passed on bare; otherwise it gets the sentence that the item
        // could not be reserved.
        if (mensagem) throw plat::Exception(e.what());
        throw plat::Exception(std::string("Não foi possível reservar o item.\rMotivo: ") + e.what());
    }
}

// Replaces the lot reservations of an item: the old rows go, then each lot is tested and reserved
// in turn. If a later lot is refused, the earlier ones have already been written and this method
// does not undo them.
void TEstoqueBO::reservarLotes(TItem& item, bool itemCompleto) {
    try {
        const TVenda& venda = VendaDe(item);
        const TPedidoc& pedido = PedidoDe(venda);
        const TProduto& produto = ProdutoDe(item);
        TReservaLoteBO lotes(conexao_);
        TColLotemovbaixa* lista = item.Variacao<TColLotemovbaixa>();
        // An item without a lot list has nothing to reserve, but rows from an earlier state may
        // remain, so they are removed by the order and item keys.
        if (!lista) {
            lotes.excluirReservasItem(EmpresaDe(pedido), pedido.Tipopedido, item.IdItem, produto.Codprod,
                                      pedido.Codpedido);
            return;
        }
        auto ajusta = [&](TLotemovbaixa& m) {
            m.Documento = pedido.Codpedido;
            m.Doctoorig = pedido.Codpedido;
            m.Id_item = item.IdItem;
        };
        // The entries must point to this order and item before the deletion, because
        // excluirReservaLotes hands these same objects to the lot rules.
        for (int i = 0; i < lista->Count(); ++i) ajusta(*lista->GetItem(i));
        // The item's earlier reservation rows go before anything is written.
        excluirReservaLotes(item, itemCompleto);
        for (int i = 0; i < lista->Count(); ++i) {
            TLotemovbaixa& m = *lista->GetItem(i);
            ajusta(m);
            TLotes chave;
            const TLotes* lote = m.GetLote();
            // The keys come from the attached lot when there is one, and from the movement's own
            // fields otherwise.
            chave.CodEmpresa = lote ? lote->CodEmpresa : m.CodEmpresa;
            chave.CodProd = lote ? lote->CodProd : m.CodProd;
            chave.Codlote = lote ? lote->Codlote : m.Codlote;
            // The lot's free quantity is counted once, by the test itself: the rows this item
            // reserved before are already gone.
            if (!lotes.possuiSaldo(chave, 0, m.Quantreservada))
                throw plat::Exception(plat::Format("Não há estoque suficiente para reservar o produto %s / Lote: %s.",
                                                   {chave.CodProd, chave.Codlote}));
            lotes.reservar(m);
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao reservar lote.\r") + e.what());
    }
}

// Replaces the serial reservations of an item. An item without a serial list or without a sale is
// left alone with no error.
void TEstoqueBO::reservarSeries(TItem& item) {
    TColContser* lista = item.Variacao<TColContser>();
    if (!lista || !item.GetVenda()) return;
    try {
        const TVenda& venda = VendaDe(item);
        const TPedidoc& pedido = PedidoDe(venda);
        const TProduto& produto = ProdutoDe(item);
        TContserDaoImpl series(conexao_);
        // The old reservations and usage rows are cleared before the loop, so that reserving the
        // same item again does not pile up rows for serials it no longer has.
        series.excluirReservas(pedido.Tipopedido, pedido.Codpedido, item.IdItem, produto.Codprod, EmpresaDe(pedido));
        excluirUsoSeriais(venda, item);
        for (const TContser* serie : *lista) {
            // Tested just before each reservation, so a serial that is already taken stops the
            // loop at that point; the serials before it have been reserved by then.
            if (series.estaReservada(serie, serie->Doctoreserva, serie->Tipodocreserva))
                throw plat::Exception(plat::Format(
                    "Já existe uma reserva com a série que está sendo utilizada no produto '%s'.", {serie->Codprod}));
            series.reservar(pedido.Tipopedido, pedido.Codpedido, item.IdItem, *serie);
            // Each reserved serial also gets a usage row with the order, the customer and the
            // item, which excluirUsoSeriais later finds by order, customer and product.
            gravarUsoSerial(venda, item, serie->Numserie);
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao reservar série do item.\r") + ClasseMensagem(e));
    }
}

// Answers whether the lots of the item are reserved for its order, changing neither the item nor
// its lots.
bool TEstoqueBO::existeReservaLote(TItem& item, bool pular) {
    try {
        TColLotemovbaixa* lista = item.Variacao<TColLotemovbaixa>();
        // No lot list counts as reserved when the caller passes pular or the complement setting is
        // on. A list that exists but is empty answers false.
        if (!lista) return pular || UtilizaComplementoLoteSerie();
        const TPedidoc& pedido = PedidoDe(VendaDe(item));
        TReservaLoteBO lotes(conexao_);
        bool existe = false;
        for (int i = 0; i < lista->Count(); ++i) {
            const TLotemovbaixa& m = *lista->GetItem(i);
            // A separate object carries the search keys, so the movement held by the item keeps
            // its own values.
            TLotemovbaixa sonda;
            sonda.CodEmpresa = EmpresaDe(pedido);
            sonda.Tipomov = pedido.Tipopedido;
            sonda.Documento = pedido.Codpedido;
            sonda.Doctoorig = pedido.Codpedido;
            sonda.Id_item = item.IdItem;
            sonda.CodProd = ProdutoDe(item).Codprod;
            sonda.Codlote = m.Codlote;
            sonda.SetLote(m.GetLote());
            sonda.Quantreservada = item.Quantidade;
            existe = lotes.existeMovimento(sonda);
        }
        return existe;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao reservar lote.\r") + e.what());
    }
}

// Answers whether the item's serials are reserved for its order.
bool TEstoqueBO::existeReservaSerie(TItem& item, bool pular) {
    try {
        TColContser* lista = item.Variacao<TColContser>();
        // The order of these two tests matters: a missing list is accepted with pular and refused
        // without it, while an empty list is refused in both cases.
        if (pular && !lista) return true;
        if (!lista || lista->Count() == 0) return false;
        const TPedidoc& pedido = PedidoDe(VendaDe(item));
        return TContserDaoImpl(conexao_).estaReservada(lista->Last(), pedido.Codpedido, pedido.Tipopedido);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao reservar a série ") + e.what());
    }
}

// Looks for the reservation row of a grade item. Without a header in the sale there can be no row
// to look for, so the answer is false without a query.
bool TEstoqueBO::existeReservaGrade(TItem& item, bool sequenciaZero) {
    const TVenda& venda = VendaDe(item);
    if (!venda.vReservasC) return false;
    const TCompprod* variacao = item.Variacao<TCompprod>();
    const std::string codProd = variacao ? variacao->Codprod : ProdutoDe(item).Codprod;
    // The grade comes from the variation, else from the item, and a blank one becomes "0000", the
    // code under which montarReservaItem stores items without a grade row.
    std::string codGrade = variacao ? variacao->Codgrade : item.CodGrade;
    if (codGrade.empty()) codGrade = "0000";
    // Sequence 0 is the one reservarGrade searches when vVendaAntigaPDVORC is set; otherwise the
    // sequence has to be the one the row was written under.
    const int sequencia = sequenciaZero ? 0 : SequenciaReserva(PedidoDe(venda), item);
    return TReservasiDaoImpl(conexao_).existe(venda.vReservasC->Codreserva, codProd, sequencia, codGrade);
}

// ---------------------------------------------------------------------------------------------
// Release.

void TEstoqueBO::excluirReserva(TItem& item, bool manterLinha, bool itemCompleto, bool manterLotes) {
    // The flags keep parts of the reservation: manterLinha leaves the reservation row and writes
    // no log, manterLotes leaves the lots or serials. With both set nothing is released.
    try {
        const int tipo = ProdutoDe(item).GetTipoEstoque();
        if (!manterLinha) {
            excluirReservaGrade(item);
            const TVenda& venda = VendaDe(item);
            if (venda.vCabecalho) {
                const TPedidoc& pedido = PedidoDe(venda);
                // The text names what was released. For product 123, grade "0000" and lots A1 and
                // B2 it reads: Exclusão da reserva do item "123-0000" Lote(s): A1/B2/
                std::string texto = "Exclusão da reserva do item \"" + ProdutoDe(item).Codprod + "-" + item.CodGrade + "\"";
                if (tipo == 0) {
                    if (const TColLotemovbaixa* lotes = item.Variacao<TColLotemovbaixa>()) {
                        texto += " Lote(s): ";
                        for (int i = 0; i < lotes->Count(); ++i) texto += plat::Trim(lotes->GetItem(i)->Codlote) + "/";
                    }
                } else if (tipo == 1) {
                    if (const TColContser* series = item.Variacao<TColContser>()) {
                        texto += " Série(s): ";
                        for (const TContser* s : *series) texto += plat::Trim(s->Numserie) + "/";
                    }
                }
                // The log entry goes under the table that fits the stock type, with company, order
                // type and order number joined by semicolons as its key.
                const char* tabela = tipo == 0 ? "LOTEMOVBAIXA" : tipo == 1 ? "CONTSER" : "RESERVASC";
                TLogBO::get().GravaLog(tabela, pedido.Codempresa + ";" + pedido.Tipopedido + ";" + pedido.Codpedido,
                                       texto, 1);
            }
        }
        if (!manterLotes) {
            if (tipo == 0) excluirReservaLotes(item, itemCompleto);
            else if (tipo == 1) excluirReservaSeries(item);
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// The items go first because excluirReservaGrade needs the header in the sale to find their rows.
// Only then is the header deleted and cleared, so that a later reservation of the same sale
// prepares another one.
int TEstoqueBO::excluirReservaVenda(TVenda& venda) {
    for (TItem* item : *venda.vItens) excluirReserva(*item, false, false, false);
    if (venda.vReservasC) {
        TReservascDaoImpl(conexao_).excluir(venda.vReservasC->Codreserva);
        venda.vReservasC.reset();
    }
    return 0;
}

// For callers that have only the keys: it removes the lot reservations without needing the item or
// its lot list.
void TEstoqueBO::excluirReservaLotesItem(const std::string& codEmpresa, const std::string& tipoPedido, int idItem,
                                         const std::string& codProd, const std::string& codPedido) {
    try {
        TReservaLoteBO(conexao_).excluirReservasItem(codEmpresa, tipoPedido, idItem, codProd, codPedido);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um erro ao excluir a reserva completa do item.\r") + e.what());
    }
}

// Rebuilds the item's row from its present state to get the keys for the deletion, so it must run
// before the item's grade or sequence changes. Without a header it returns at once, and the serial
// usage rows stay as well.
void TEstoqueBO::excluirReservaGrade(TItem& item) {
    const TVenda& venda = VendaDe(item);
    if (!venda.vReservasC) return;
    std::unique_ptr<TReservasi> linha = montarReservaItem(*venda.vReservasC, item, venda);
    TReservasiDaoImpl(conexao_).excluirItem(*linha);
    excluirUsoSeriais(venda, item);
}

void TEstoqueBO::excluirReservaLotes(TItem& item, bool itemCompleto) {
    const TColLotemovbaixa* lista = item.Variacao<TColLotemovbaixa>();
    if (!lista) return;
    TReservaLoteBO lotes(conexao_);
    for (int i = 0; i < lista->Count(); ++i) {
        const TLotemovbaixa& m = *lista->GetItem(i);
        // Entries with neither a reserved nor a forecast quantity hold no reservation and are
        // passed over.
        if (m.Quantreservada > 0 || m.QuantPrevista > 0) lotes.excluirReserva(m, itemCompleto);
    }
}

void TEstoqueBO::excluirReservaSeries(TItem& item) {
    const TColContser* lista = item.Variacao<TColContser>();
    if (!lista) return;
    try {
        TContserDaoImpl series(conexao_);
        // Only serials that are still reserved under the document they carry are changed.
        for (const TContser* serie : *lista)
            if (series.estaReservada(serie, serie->Doctoreserva, serie->Tipodocreserva))
                series.reservar("", "", item.IdItem, *serie);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao excluir a reserva de série do item.\r") + ClasseMensagem(e));
    }
}

// Deletes the usage rows of the product for this order and customer, whichever item of the order
// wrote them. Both reservarSeries and baixarSeries call it before writing their own rows, so a
// serial is not recorded twice.
void TEstoqueBO::excluirUsoSeriais(const TVenda& venda, const TItem& item) {
    const TPedidoc& pedido = PedidoDe(venda);
    TMvusoserialDao dao(conexao_);
    std::unique_ptr<TColMvusoserial> linhas = dao.buscarLista(
        "WHERE CODEMPRESA = " + Q(EmpresaDe(pedido)) + "  AND CODDOCTO   = " + Q(pedido.Codpedido) +
        "  AND TIPODOCTO  = " + Q(pedido.Tipopedido) + "  AND CODCLIENTE = " + Q(ClienteDe(pedido)) +
        "  AND CODPROD    = " + Q(ProdutoDe(item).Codprod));
    if (!linhas) return;
    for (int i = 0; i < linhas->Count(); ++i) dao.excluir(*linhas->GetItem(i));
}

void TEstoqueBO::gravarUsoSerial(const TVenda& venda, const TItem& item, const std::string& numSerie) {
    const TPedidoc& pedido = PedidoDe(venda);
    TMvusoserial linha;
    linha.Codempresa = EmpresaDe(pedido);
    linha.Coddocto = pedido.Codpedido;
    linha.Tipodocto = pedido.Tipopedido;
    linha.Codcliente = ClienteDe(pedido);
    linha.Codprod = ProdutoDe(item).Codprod;
    linha.Numserie = numSerie;
    linha.Id_item = item.IdItem;
    TMvusoserialDao(conexao_).inserir(linha);
}

// ---------------------------------------------------------------------------------------------
// Substitute product.

std::unique_ptr<TItem> TEstoqueBO::CopiaParaProdutoBaixa(const TItem& item, const TProduto& produto) {
    // The copy function hands back a base-class object, so ownership is released and taken up
    // again under the type TItem. All changes go to this copy; the caller's item stays as it was.
    std::unique_ptr<TItem> copia(static_cast<TItem*>(TFuncoes::copiaObjeto(item).release()));
    // The reservation methods reach the order through the item's sale, so the copy has to point to
    // the same one. It therefore shares that sale's reservation header.
    copia->SetVenda(item.GetVenda());
    std::unique_ptr<TProduto> substituto = plat::CopyObjectAs(produto);
    // Set explicitly because this type picks the path through lots, serials or grades in each
    // later step.
    substituto->SetTipoEstoque(produto.GetTipoEstoque());
    copia->SetProduto(std::move(substituto));
    copia->CodGrade = "0000";
    // The stock row is read for the logged-in branch under the default grade and may be absent. As
    // the variation is never a lot or serial list, a substitute of type 0 only has old lot
    // reservations cleared and one of type 1 has no serials handled.
    copia->SetEstoqueVariacao(
        obterCompprod(TSessao::getInstancia().getFilialLogada().Codempresa, produto.Codprod, "0000"));
    return copia;
}

void TEstoqueBO::reservarProdutoBaixa(TItem* item, bool itemCompleto, const TProduto* produto, bool gravar,
                                      bool mensagem) {
    // A missing item or substitute means there is nothing to do, so callers may pass null.
    if (!item || !produto) return;
    try {
        std::unique_ptr<TItem> copia = CopiaParaProdutoBaixa(*item, *produto);
        efetuarReserva(*copia, itemCompleto, mensagem, gravar);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

void TEstoqueBO::reservarProdutoBaixaCompleto(TItem* item, bool itemCompleto, const TProduto* produto, bool gravar) {
    if (!item || !produto) return;
    try {
        std::unique_ptr<TItem> copia = CopiaParaProdutoBaixa(*item, *produto);
        reservarItemCompleto(*copia, itemCompleto, gravar);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

void TEstoqueBO::excluirReservaProdutoBaixa(TItem* item, const TProduto* produto) {
    if (!item || !produto) return;
    try {
        std::unique_ptr<TItem> copia = CopiaParaProdutoBaixa(*item, *produto);
        // All three flags are false, so both the reservation row and the lots or serials of the
        // substitute are released, and the log names the substitute's code.
        excluirReserva(*copia, false, false, false);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Asks about the substitute under the same order and item keys; it answers false when the item or
// the substitute is missing.
bool TEstoqueBO::existeReservaProdutoBaixa(TItem* item, const TProduto* produto) {
    if (!item || !produto) return false;
    try {
        std::unique_ptr<TItem> copia = CopiaParaProdutoBaixa(*item, *produto);
        return get().reservarItem(*copia, false, false);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Write-off.

void TEstoqueBO::baixarEstoque(TItem& item) {
    // Checks that the lots or serials are there, writes them off and then records the general
    // movement. Errors in the first part keep the general movement from being written.
    try {
        const TProduto& produto = ProdutoDe(item);
        // Products of Tipoprod "S" and those whose code begins with "P", such as "P100", move no
        // stock.
        if (produto.Tipoprod == "S" || (!produto.Codprod.empty() && produto.Codprod[0] == 'P')) return;
        const TVenda& venda = VendaDe(item);
        const std::string nome = "\"" + produto.Codprod + "-" + produto.Descricao + "\".";
        switch (produto.GetTipoEstoque()) {
        case 0:
            if (venda.vTipoDAV != kDavFaturado)
                throw plat::Exception("Esta rotina não suporta baixa de estoque de produtos com lote.");
            // Missing lots are an error unless the complement setting is on; in that case only the
            // general movement is written.
            if (item.Variacao<TColLotemovbaixa>()) baixarLotes(item);
            else if (!UtilizaComplementoLoteSerie())
                throw plat::Exception("Favor preencher os lotes do produto " + nome);
            baixarMvGeral(item);
            break;
        case 1:
            if (venda.vTipoDAV != kDavFaturado)
                throw plat::Exception("Esta rotina não suporta baixa de estoque de produtos com série.");
            if (!item.Variacao<TColContser>()) throw plat::Exception("Favor preencher as séries do produto " + nome);
            baixarSeries(item);
            baixarMvGeral(item);
            break;
        // Products without lots or serials need no detail rows, and vTipoDAV does not restrict
        // them.
        default:
            baixarMvGeral(item);
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Picks the grade and date, then writes one movement for the item.
void TEstoqueBO::baixarMvGeral(TItem& item) {
    const TVenda& venda = VendaDe(item);
    const TPedidoc& pedido = PedidoDe(venda);
    const TProduto& produto = ProdutoDe(item);
    const int tipo = produto.GetTipoEstoque();
    const TCompprod* variacao = item.Variacao<TCompprod>();
    std::string grade;
    // Type 4 moves the shared "0000" stock and type 5 takes the grade of the variation. The others
    // start from the item's CodGrade, and only types above 1 fall back on the variation: a type 3
    // item with a blank CodGrade and variation "0012" goes under "0012".
    if (tipo == 4) {
        grade = "0000";
    } else if (tipo == 5) {
        grade = variacao && !variacao->Codgrade.empty() ? variacao->Codgrade : std::string("0000");
    } else {
        grade = item.CodGrade;
        if (tipo > 1 && grade.empty() && variacao && !variacao->Codgrade.empty()) grade = variacao->Codgrade;
    }
    // Catches what is still blank, such as a lot or serial item without a grade code.
    if (grade.empty()) grade = "0000";
    const TDateTime data = venda.vTipoDAV == kDavFaturado ? dataMovimento(item) : TSessao::getInstancia().getDataMovimento();
    // The quantity goes out in the item's own unit, with that unit beside it; it is not converted
    // here as it is in montarReservaItem. The price is net: 100 less a discount of 5 is written as
    // 95.
    TProceduresBD::getInstancia().gravaMvGeral(EmpresaDe(pedido), produto.Codprod, grade, "C", ClienteDe(pedido),
                                               pedido.Tipopedido, pedido.Codpedido, data, item.Quantidade, 0,
                                               item.PrecoVenda - item.Desconto, 0, "", item.Unidade, "S", "S", "I");
}

// Picks the movement date for an invoiced item: the session's date, unless the parameters ask for
// that of the order or the delivery.
TDateTime TEstoqueBO::dataMovimento(const TItem& item) {
    const TDateTime sessao = TSessao::getInstancia().getDataMovimento();
    TDateTime data = sessao;
    if (item.GetVenda()) {
        const TPedidoc& pedido = PedidoDe(*item.GetVenda());
        const TParatlm* paratlm = TParametrosBO::get().getParatlm();
        if (paratlm && paratlm->Dtmvgeraldtpedido == "S") data = pedido.Datapedido;
        // Tested last, so delivery wins when both settings are "S": an order of 10 March delivered
        // on 15 March moves on the 15th.
        if (paratlm && paratlm->Dtmvgeraldtentrega == "S") data = pedido.Dataentrega;
    }
    // A zero date falls back to the session's. If both settings are on and the delivery date is
    // empty, the session date is used, not the order date.
    if (data.value == 0) data = sessao;
    return data;
}

// Turns the item's lot reservations into write-off rows. All lots are prepared and checked in
// memory first, so a lot without a quantity is refused before the database is changed.
void TEstoqueBO::baixarLotes(TItem& item) {
    TColLotemovbaixa* lista = item.Variacao<TColLotemovbaixa>();
    if (!lista) throw plat::Exception("Não foram encontrados os registros referentes ao lote.");
    const TProduto& produto = ProdutoDe(item);
    // Kept outside the try so that the error text can name the lot being handled when it failed.
    std::string lote;
    try {
        const TVenda& venda = VendaDe(item);
        const TPedidoc& pedido = PedidoDe(venda);
        TColLotemovbaixa baixas;
        for (int i = 0; i < lista->Count(); ++i) {
            TLotemovbaixa& m = *lista->GetItem(i);
            lote = plat::Trim(m.Codlote);
            m.Dt_movimento = plat::Now();
            m.Documento = pedido.Codpedido;
            m.Id_item = item.IdItem;
            if (venda.vTipoDAV == kDavFaturado) {
                // The reserved quantity becomes the moved one, else the forecast: 3 reserved gives
                // 3, none reserved with 5 forecast gives 5. Both are then zeroed in the item
                // itself, so a second run on the same list finds nothing to move and is refused
                // below.
                m.Quantidade = m.Quantreservada > 0 ? m.Quantreservada : m.QuantPrevista;
                m.Quantreservada = 0;
                m.QuantPrevista = 0;
            }
            if (m.Quantidade <= 0 && m.Quantreservada <= 0 && m.QuantPrevista <= 0)
                throw plat::Exception("Não foram informados quantidades para o lote " + lote + " do produto " +
                                      produto.Codprod + ".");
            baixas.adicionar(&m);
        }
        if (baixas.Count() > 0) {
            TLotemovbaixaDaoImpl dao(conexao_);
            // The item's existing lot rows, its reservations among them, go before the write-off
            // rows are inserted; otherwise the lot would carry both.
            dao.excluirItem(EmpresaDe(pedido), pedido.Tipopedido, item.IdItem, produto.Codprod, pedido.Codpedido);
            dao.inserirLista(baixas);
        }
    } catch (const std::exception& e) {
        throw plat::Exception("Erro ao baixar estoque do produto: " + Q(produto.Codprod) + " lote: " + Q(lote) +
                              ".\r\n" + e.what() + ".");
    }
}

// Closes the present movement of each serial and opens a new one for the sale. The serials come
// from the item, and baixarEstoque adds the text of any error to its own exception.
void TEstoqueBO::baixarSeries(TItem& item) {
    TColContser* lista = item.Variacao<TColContser>();
    if (!lista) throw plat::Exception("Favor preencher as séries do produto \"" + ProdutoDe(item).Codprod + "\".");
    const TVenda& venda = VendaDe(item);
    const TPedidoc& pedido = PedidoDe(venda);
    excluirUsoSeriais(venda, item);
    TColContser novas;
    for (TContser* serie : *lista) {
        // The old row stops being current before it is copied, and the copy is made current again
        // below. Changing both together keeps one current movement for each serial.
        serie->Movatual = "N";
        std::unique_ptr<TContser> nova = plat::CopyObjectAs(*serie);
        // The document under which the serial was reserved wins; the order number serves when
        // there was no reservation.
        nova->Documento = !serie->Doctoreserva.empty() ? serie->Doctoreserva : pedido.Codpedido;
        nova->Tipomov = "55";
        nova->Movatual = "S";
        nova->Dt_movimento = TSessao::getInstancia().getDataMovimento();
        nova->Id_Item = item.IdItem;
        novas.Add(std::move(nova));
        gravarUsoSerial(venda, item, serie->Numserie);
    }
    TContserDaoImpl dao(conexao_);
    // The old rows are updated before the new ones are inserted, so that two current rows for one
    // serial do not stand side by side in between.
    dao.alterarLista(*lista);
    dao.inserirLista(novas);
}

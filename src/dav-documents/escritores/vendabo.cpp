/*
 * Draws document numbers and writes a sale's header, payments and D2 register. inserirCabecalho
 * asks the sale's writer for the DAV number, which may come back here through getNumeroGenerator,
 * then looks for a free order code and inserts the header and its complement. inserirPagamentos
 * and gravarRegistroD2 use the branch and DAV number the header holds, so the header has to be
 * written first. Transactions are left to the caller, and failures are thrown on with a text that
 * tells the step, so a caller must roll back on any exception.
 */
#include "dav-documents/escritores/vendabo.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/conexao.h"
#include "dav/cheque.h"
#include "dav/clientedao.h"
#include "dav/condpag.h"
#include "dav/creditodav.h"
#include "dav/davpv.h"
#include "records/cadastros.h"
#include "records/financeiro.h"
#include "records/vendas.h"
#include <functional>
#include <vector>
#include "dav/davpvdao.h"
#include "dav/erros.h"
#include "dav/genpdv.h"
#include "dav/gravalogdao.h"
#include "pos-records/documents/gravalog.h"
#include "records/vendas.h"
#include "dav/pedidoc.h"
#include "dav/pedidocdao.h"
#include "dav/venda.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

// The precision pads with zeros and never cuts: 123 with 8 digits gives "00000123", while a value
// of nine digits keeps all nine.
std::string Preenchido(std::int64_t valor, int digitos) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*lld", digitos, static_cast<long long>(valor));
    return buf;
}

// The code of the attached branch object wins; the header's own Codempresa is used when that
// object is absent or has no code, and a sale without a header gives an empty string.
std::string FilialDaVenda(const TVenda& venda) {
    const TFiliais* f = venda.vCabecalho ? venda.vCabecalho->GetFiliais() : nullptr;
    return f && !f->Codempresa.empty() ? f->Codempresa : (venda.vCabecalho ? venda.vCabecalho->Codempresa : std::string());
}

// Generator names are built from the branch code: only letters and digits may reach the statement.
void ConfereFilial(const std::string& codEmpresa) {
    // An empty code would pass the loop below and name a generator with no branch at all, so it is
    // refused first.
    if (codEmpresa.empty()) throw plat::Exception("Código de filial inválido para o gerador de números: " + codEmpresa);
    for (unsigned char c : codEmpresa)
        if (!std::isalnum(c)) throw plat::Exception("Código de filial inválido para o gerador de números: " + codEmpresa);
}

// The payment terms of a receivable the sale holds, when it has a value; empty otherwise.
std::string PrazoDoReceber(const TVenda& venda) {
    const TPagamentoPrazo* prazo = venda.vPagamentos ? venda.vPagamentos->Prazo : nullptr;
    if (prazo && prazo->Condpag && prazo->Valor > 0) return prazo->Condpag->Codprazo;
    return {};
}

// Fills a payment record; a failure is told with the preparation's text before the cause.
void Prepara(const char* prefixo, const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(prefixo) + e.what());
    }
}

// The header of a receivable scheduled by hand. What the till gathers has no down payment of its
// own: the part of the amount the instalments leave out is it, due on the issue date; the interval
// is that of the first two due dates, else the term's.
void PreparaReceberManual(TDavpv_recebermanualcab& cab, const TPagamentoPrazo& prazo, const std::string& filial,
                          const std::string& dav) {
    const TColParcelaPrazo* lista = prazo.Parcelas;
    const int n = lista ? lista->Count() : 0;
    cab.CodEmpresa = filial;
    cab.Id_davpv = dav;
    cab.Dtemissao = prazo.DataEmissao;
    cab.Valorreceber = prazo.Valor;
    cab.Taxajuros = lista ? lista->Juros : 0;
    cab.Numeroparcelas = n;
    // Without instalments there is no first due date to copy, and the field keeps its default.
    if (n > 0) cab.Dtinicial = lista->Items(0)->Vencimento;
    cab.TipoDoc = prazo.TipoDoc;
    cab.Dtentrada = prazo.DataEmissao;
    // Rounding to cents keeps a binary residue from passing as a down payment. An amount of 100.00
    // with three instalments of 30.00 gives 10.00; instalments that add up to the amount or more
    // give zero.
    const double entrada = std::round((prazo.Valor - TPagamentoPrazo::somaParcelas(lista)) * 100) / 100;
    cab.Valorentrada = entrada > 0 ? entrada : 0;
    if (n > 1)
        cab.Intervalo = plat::DaysBetween(lista->Items(1)->Vencimento, lista->Items(0)->Vencimento);
    else if (prazo.Condpag)
        cab.Intervalo = prazo.Condpag->IntervaloDiasParcelas;
}

} // namespace

// Returns the sale's own complement, not a copy, and null when it has none. Header values are
// copied into it, so on a new sale this must run after the order code is set.
TComppedidoc* TVendaBO::prepararComplemento(TVenda& venda) {
    if (!venda.vComplemento) return nullptr;
    try {
        TComppedidoc& comp = *venda.vComplemento;
        if (venda.vCabecalho) {
            const TPedidoc& cab = *venda.vCabecalho;
            comp.Datavalidade = cab.Dtvalidadedocto;
            comp.Filiais = cab.GetFiliais();
            comp.Tipopedido = cab.Tipopedido;
            comp.Codpedido = cab.Codpedido;
            comp.Cliente = cab.GetCliente();
        }
        // The commission and branch come from the professional at each save, replacing what the
        // complement held.
        if (comp.Profissional) {
            comp.Comissaoprof = comp.Profissional->Comissao;
            comp.FiliaisProf = comp.Profissional->Filiais;
        }
        return &comp;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao preparar complemento para pedidoC.\r") + e.what());
    }
}

// A sequence name cannot be a bound parameter, so it is joined to the statement;
// getNumeroGenerator checks the branch code before building it.
void ReiniciaGenerator(const std::string& nome, plat::db::Connection& conexao) {
    try {
        plat::db::Query q(conexao);
        q.SetSQL("Alter Sequence " + nome + " Restart With 0");
        q.ExecSQL();
    } catch (const std::exception& e) {
        dav::RelancaComo(e, "Houve um problema ao reiniciar o generator " + nome + "." + "\r" + e.what() + "\r" +
                                dav::NomeClasse(e));
    }
}

// Built on the first call and tied to the program-wide connection. The writers hold a TVendaBO of
// their own, made with the connection on which they open their transaction.
TVendaBO& TVendaBO::getInstancia() {
    static TVendaBO instancia(TConexao::getInstancia().getConexao());
    return instancia;
}

std::string TVendaBO::getNumeroGenerator(const std::string& codEmpresa, std::uint8_t tipoVenda) {
    try {
        // Must precede the building of the generator name, which goes into the SQL as text.
        ConfereFilial(codEmpresa);
        const bool preVenda = tipoVenda == 1 || tipoVenda == 6;
        const std::string generator = (preVenda ? "GEN_PREVENDA" : "GEN_DAV") + codEmpresa;
        const int digitos = preVenda ? 10 : 9;
        // The largest number that fits the width: ten nines for types 1 and 6, nine nines for the
        // others.
        const std::int64_t maximo = preVenda ? 9999999999LL : 999999999LL;
        std::int64_t codigo = 0;
        std::string numero;
        // Captures codigo by reference, so it tests the value drawn by the time it is called. If
        // the draw itself failed, codigo is still 0 and nothing restarts.
        auto reinicia = [&] {
            // A billed DAV's draw never restarts the shared DAV generator.
            if (codigo == maximo && tipoVenda != 10) ReiniciaGenerator(generator, conexao_);
        };
        try {
            plat::db::Query q(conexao_);
            // The generator is 64-bit but a dialect-1 statement answers GEN_ID cut to 32 bits:
            // pre-sale numbers from 2^31 on would come back negative and never reach the restart.
            q.SetSQL("SET SQL DIALECT 3; Select Gen_ID(" + generator + ",1) as Codigo from RDB$DATABASE");
            q.Open();
            codigo = q.FieldByName("Codigo").AsInt64();
            numero = Preenchido(codigo, digitos);
        } catch (...) {
            // A draw may succeed and the code after it fail; the restart is still attempted,
            // because that last number has already been used up.
            reinicia();
            throw;
        }
        // The number at the limit is itself valid and is returned; the restart concerns the draws
        // that follow.
        reinicia();
        return numero;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter generator do DAV.\r") + e.what());
    }
}

bool TVendaBO::inserirCabecalho(TVenda& venda) {
    if (!venda.vCabecalho) throw plat::Exception("Não há cabeçalho na venda.");
    TPedidoc& cab = *venda.vCabecalho;
    try {
        TPedidocDaoImpl dao(conexao_);
        TGenPDV gen(conexao_);
        const std::string filial = FilialDaVenda(venda);
        // Drawn once, before the loop, so that retrying order codes does not use up further DAV
        // numbers. The writer decides the format; without a writer the header keeps the number it
        // had.
        if (venda.vTipoVenda) cab.Id_davpv = venda.vTipoVenda->gerarNumero(venda);
        TSessao& sessao = TSessao::getInstancia();
        int anterior = -1;
        for (;;) {
            // Each pass tries one order code. If the generator answers 41 again after 41 was
            // tried, the pass goes on with 42, so the loop always moves upward.
            int numero = gen.getCodigo(filial, true);
            // Without a usable generator the code in use comes back; never try one code twice.
            if (numero <= anterior) numero = anterior + 1;
            anterior = numero;
            const std::string codigo = Preenchido(numero, 8);
            if (!dao.existe(filial, "55", codigo)) {
                cab.Codpedido = codigo;
                cab.Faturado = "N";
                cab.Usadopor = plat::Trim(sessao.getUsuarioLogado().Usuario);
                // The header is inserted already marked as in use, with the user and machine that
                // hold it.
                cab.Registroemuso = "S";
                cab.UsuarioWindows = plat::UpperCase(sessao.getUsuarioWindows());
                cab.NomeMaquina = plat::UpperCase(sessao.getNomeComputador());
                cab.HashMaquina = plat::Trim(sessao.getHashMaquina());
                cab.AplicativoUsandoRegistro = "PREVENDA";
                cab.Versao = plat::UpperCase(sessao.getVersao());
                const std::string prazo = PrazoDoReceber(venda);
                // A sale without a receivable keeps the term already on the header.
                if (!prazo.empty()) cab.Codprazo = prazo;
                // A refused insert is treated like a code already taken: the loop goes on to the
                // next number.
                if (dao.inserir(&cab)) break;
            }
            // Reached when the code was taken or the insert refused; it moves the generator to the
            // number just tried, so the next pass does not start behind it.
            gen.atualizarGenerator(TGenPDV::NomeGenerator(filial), numero, true);
        }
        // Comes after the loop because the complement copies the order code, which is settled only
        // when the insert succeeds.
        if (venda.vComplemento) TComppedidocDaoImpl(conexao_).inserir(*prepararComplemento(venda));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao inserir cabeçalho na PedidoC\r") + "Classe: " + dav::NomeClasse(e) +
                              " - " + e.what() + ".");
    }
    // Called outside the try block: an exception from the callback reaches the caller without the
    // header prefix, and by then the header is written.
    if (venda.vAoGravarCabecalho) venda.vAoGravarCabecalho();
    return true;
}

void TVendaBO::alterarCabecalho(TVenda& venda) {
    if (!venda.vCabecalho) throw plat::Exception("Não há cabeçalho na venda.");
    try {
        // Unlike the insertion, this assigns even an empty term, so a billed DAV that lost its
        // receivable loses the old term too.
        if (venda.vTipoDAV == 10) venda.vCabecalho->Codprazo = PrazoDoReceber(venda);
        TPedidocDaoImpl(conexao_).alterar(venda.vCabecalho.get());
        if (venda.vComplemento) TComppedidocDaoImpl(conexao_).alterar(prepararComplemento(venda));
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
    if (venda.vAoGravarCabecalho) venda.vAoGravarCabecalho();
}

void TVendaBO::inserirPagamentos(TVenda& venda) {
    const std::string filial = FilialDaVenda(venda);
    const std::string dav = venda.getIdDavpv();
    // May be null. Each step then just removes what the DAV had of its kind, which leaves the sale
    // without payments.
    const TColPagamentos* pag = venda.vPagamentos.get();
    // Each kind replaces what the DAV had of it; the prefix names the kind that failed.
    auto passo = [](const char* prefixo, const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            throw plat::Exception(std::string(prefixo) + e.what());
        }
    };
    // Prefixes build up from the outside in: the general text, the payment kind, sometimes the
    // preparation, then the cause, each on its own line.
    try {
        passo("Erro ao atualizar dinheiro do DAV.\r", [&] {
            TDavpv_dinheiroDaoImpl dao(conexao_);
            // Deleting first covers both a changed amount and one that fell to zero, for which no
            // new row follows.
            dao.excluir(filial, dav);
            if (pag && pag->Dinheiro > 0) {
                TDavpv_dinheiro dinheiro;
                dinheiro.CodEmpresa = filial;
                dinheiro.Id_davpv = dav;
                dinheiro.Valor = pag->Dinheiro;
                dao.gravar(dinheiro);
            }
        });
        passo("Erro ao atualizar cheques do DAV.\r", [&] {
            TDavpv_chequeDaoImpl dao(conexao_);
            TDavpv_cheque chave;
            chave.Id_davpv = dav;
            chave.Codempresa = filial;
            dao.excluir(chave);
            if (!pag || !pag->Cheques || pag->Cheques->GetTotal() <= 0) return;
            TColDavpv_cheque lista;
            // The list receives raw pointers while this vector owns the records, so it must live
            // until inserirLista has returned.
            std::vector<std::unique_ptr<TDavpv_cheque>> donos;
            try {
                TBancosDao bancos(conexao_);
                TAgenciaDao agencias(conexao_);
                TClienteDao clientes(conexao_);
                for (int i = 0; i < pag->Cheques->Count(); ++i) {
                    const TCheque& c = *pag->Cheques->GetItem(i);
                    auto d = std::make_unique<TDavpv_cheque>();
                    d->Id_davpv = dav;
                    d->Codempresa = filial;
                    d->Banco = bancos.buscar(c.Codbanco);
                    // A bank missing from the table does not stop the cheque: a record is made
                    // from the code and name on the cheque itself. The branch office below falls
                    // back the same way.
                    if (!d->Banco) d->Banco = std::make_unique<TBancos>(c.Codbanco, c.Nomebanco);
                    d->Agencia = agencias.buscar(c.Codbanco, c.Codagencia);
                    if (!d->Agencia)
                        d->Agencia = std::make_unique<TAgencia>(std::make_unique<TBancos>(c.Codbanco, c.Nomebanco),
                                                                c.Codagencia);
                    d->Dt_emissao = plat::StrToDate(c.GetDt_emissao());
                    d->Dt_entrada = plat::StrToDate(c.GetDt_entrada());
                    d->Cliente = clientes.buscar(c.Codcliente);
                    d->Marcado = c.Tipo;
                    d->Conta = c.Conta;
                    d->Numcheque = c.Numcheque;
                    d->Vlrcheque = c.Valor;
                    d->Sacado = c.Sacado;
                    d->Lancado = c.Lancado;
                    d->Digconta = c.Digconta;
                    d->Digagen = c.Digagen;
                    d->Nomebanco = c.Nomebanco;
                    d->Digcheque = c.Digcheque;
                    d->PessoaFJ = c.PessoaFJ;
                    d->CNPJCPF = c.GetCNPJCPF();
                    d->Telefone = c.Telefone;
                    lista.Add(d.get());
                    donos.push_back(std::move(d));
                }
            } catch (const std::exception& e) {
                throw plat::Exception(std::string("Erro ao gerar receber com cheques.\r") + e.what());
            }
            // Outside the inner try, so a failed insert is not reported as a failure to generate
            // the cheques.
            dao.inserirLista(lista);
        });
        passo("Erro ao atualizar ticket do DAV.\r", [&] {
            TDavpv_ticketDaoImpl dao(conexao_);
            dao.excluir(filial, dav);
            if (!pag || !pag->Ticket || pag->Ticket->total() <= 0) return;
            TDavpv_ticket ticket;
            Prepara("Erro ao prepara receber com ticket.\r", [&] {
                ticket.CodEmpresa = filial;
                ticket.Id_davpv = dav;
                ticket.Quantidade = static_cast<int>(pag->Ticket->Quantidade);
                ticket.Valorunitario = pag->Ticket->Valorunitario;
                ticket.Descontoperc = pag->Ticket->Descontoperc;
                ticket.Descontovalor = pag->Ticket->Descontovalor;
            });
            dao.inserir(ticket);
        });
        const TPagamentoPrazo* prazo = pag ? pag->Prazo : nullptr;
        passo("Erro ao atualizar receber do DAV.\r", [&] {
            TDavpv_recebermanualcabDaoImpl cabecalhos(conexao_);
            TDavpv_recebermanualparcDaoImpl parcelas(conexao_);
            // Both tables are cleared before the tests, so a receivable that turned automatic
            // leaves no manual schedule behind. The next step does the same in the other
            // direction, and at most one of the two forms remains.
            cabecalhos.excluir(filial, dav);
            parcelas.excluir(filial, dav);
            if (!prazo || prazo->Valor <= 0 || !prazo->ParcelasManuais) return;
            TDavpv_recebermanualcab cab;
            Prepara("Erro ao gerar receber manualmente.\r", [&] { PreparaReceberManual(cab, *prazo, filial, dav); });
            // The instalments are all prepared before the first insert, so a preparation error is
            // raised with no new row written.
            std::vector<TDavpv_recebermanualparc> novas;
            Prepara("Erro ao gerar parcelas do receber manualmente.\r", [&] {
                // A manual receivable without an instalment list writes its header alone, with
                // zero instalments.
                for (int i = 0; prazo->Parcelas && i < prazo->Parcelas->Count(); ++i) {
                    const TParcelaPrazo& p = *prazo->Parcelas->Items(i);
                    TDavpv_recebermanualparc parcela;
                    parcela.CodEmpresa = filial;
                    parcela.Id_davpv = dav;
                    parcela.Numeroparcela = p.Numero;
                    parcela.Vencimento = p.Vencimento;
                    parcela.Valor = p.Valor;
                    novas.push_back(std::move(parcela));
                }
            });
            cabecalhos.inserir(cab);
            for (const TDavpv_recebermanualparc& parcela : novas) parcelas.inserir(parcela);
        });
        passo("Erro ao atualizar receber do DAV.\r", [&] {
            TDavpv_receberDaoImpl dao(conexao_);
            dao.excluir(filial, dav);
            if (!prazo || prazo->Valor <= 0 || prazo->ParcelasManuais) return;
            TDavpv_receber receber;
            Prepara("Erro ao gerar receber automático.\r", [&] {
                receber.CodEmpresa = filial;
                receber.Id_davpv = dav;
                // A receivable without a payment term is still written, with an empty term code.
                receber.Codprazo = prazo->Condpag ? prazo->Condpag->Codprazo : std::string();
                receber.Valor = prazo->Valor;
                receber.TipoDoc = prazo->TipoDoc;
                receber.EncargoPrazo = prazo->EncargoPrazo;
            });
            dao.inserir(receber);
        });
        passo("Erro ao atualizar Cartão POS.\r", [&] {
            TDavpv_convenioDaoImpl dao(conexao_);
            dao.excluir(filial, dav);
            if (!pag || !pag->Convenios || pag->Convenios->GetTotal() <= 0) return;
            for (int i = 0; i < pag->Convenios->Count(); ++i) {
                // The sale's own object is given the branch and DAV number, not a copy, so these
                // values stay on it after the save. The TEF cards, financing and deposit below
                // work the same way.
                TDavpv_convenio* c = pag->Convenios->GetItem(i);
                c->CodEmpresa = filial;
                c->Id_davpv = dav;
                dao.inserir(*c);
            }
        });
        passo("Erro ao atualizar Cartão TEF.\r", [&] {
            TDavpv_cartaoDaoImpl dao(conexao_);
            dao.excluir(filial, dav);
            if (!pag || !pag->Cartoes || pag->Cartoes->GetTotal() <= 0) return;
            for (int i = 0; i < pag->Cartoes->Count(); ++i) {
                TDavpv_cartao* c = pag->Cartoes->GetItem(i);
                c->CodEmpresa = filial;
                c->Id_davpv = dav;
                dao.inserir(*c);
            }
        });
        passo("Erro ao atualizar financiamento.\r", [&] {
            TDavpv_financiamentoDaoImpl dao(conexao_);
            TDavpv_financiamento* f = pag ? pag->Financiamento : nullptr;
            if (f && f->Valor > 0) {
                f->CodEmpresa = filial;
                f->Id_davpv = dav;
                // At most one financing is handled per DAV, so an existing row is updated instead
                // of being deleted and inserted again; a value of zero or less removes it. The
                // deposit follows the same pattern.
                if (dao.buscar(filial, dav)) dao.alterar(*f);
                else dao.inserir(*f);
            } else {
                dao.excluir(filial, dav);
            }
        });
        passo("Erro ao atualizar depósito.\r", [&] {
            TDavpv_depositoDaoImpl dao(conexao_);
            TDavpv_deposito* d = pag ? pag->Deposito : nullptr;
            if (d && d->Valor > 0) {
                d->CodEmpresa = filial;
                d->Id_davpv = dav;
                if (dao.buscar(filial, dav)) dao.alterar(*d);
                else dao.inserir(*d);
            } else {
                dao.excluir(filial, dav);
            }
        });
        passo("Erro ao atualizar Pagamentos Digitais.\r", [&] {
            TColPagamentoDigital* digitais = pag ? pag->PagamentosDigitais : nullptr;
            if (digitais)
                for (TPagamentoDigital* d : *digitais) {
                    d->CodEmpresa = filial;
                    d->ID_DAVPV = dav;
                }
            TPagamentoDigitalDAO dao(conexao_);
            dao.Excluir(" ID_DAVPV = :PID AND CODEMPRESA = :PEMPRESA", {{"PID", dav}, {"PEMPRESA", filial}});
            if (!digitais) return;
            for (TPagamentoDigital* d : *digitais) {
                // The order code and type come from the header, one more reason for it to be
                // written before the payments.
                d->CodPedido = venda.getCodPedido();
                d->TipoPedido = venda.vCabecalho ? venda.vCabecalho->Tipopedido : std::string();
                if (d->Id <= 0) dao.inserir(*d);
                else dao.atualizar(*d);
            }
        });
        // A billed DAV leaves the customer's credits to its billing.
        if (!venda.vDAVFaturado)
            passo("Erro ao atualizar créditos.\r", [&] {
                TDavpv_creditoDaoImpl dao(conexao_);
                const std::string codPedido = venda.getCodPedido();
                // The condition is passed as text, so the values go through QuotedStr. Besides the
                // DAV and branch it asks for this order as the settling document, so credits
                // settled by another document are left alone.
                if (auto atuais = dao.listar("id_davpv=" + plat::QuotedStr(dav) + " And documentobaixa=" +
                                             plat::QuotedStr(codPedido) + " And codempresa=" + plat::QuotedStr(filial)))
                    for (int i = 0; i < atuais->Count(); ++i) dao.excluirCredito(*atuais->GetItem(i));
                if (!pag || !pag->Creditos || pag->Creditos->GetTotal() <= 0) return;
                for (int i = 0; i < pag->Creditos->Count(); ++i) {
                    const TDavpv_credito& c = *pag->Creditos->GetItem(i);
                    // A fresh record takes just the fields needed from the sale's credit, which
                    // stays unchanged, and names this order as the settling document.
                    TDavpv_credito novo;
                    novo.CodEmpresa = filial;
                    novo.Id_davpv = dav;
                    novo.Tipodocumento = c.Tipodocumento;
                    novo.Documento = c.Documento;
                    novo.Tiporegistro = "M";
                    // The same type code under which inserirCabecalho looks up order codes.
                    novo.Tipodocumentobaixa = "55";
                    novo.Documentobaixa = codPedido;
                    novo.Valorreservado = c.Valorreservado;
                    novo.CodEmpresaOrigem = c.CodEmpresaOrigem;
                    // A credit still found after the clearing above is updated when it reserves a
                    // value and removed when it does not.
                    const bool existe = dao.buscarCredito(novo) != nullptr;
                    if (!existe) dao.inserir(novo);
                    else if (novo.Valorreservado > 0) dao.alterar(novo);
                    else dao.excluirCredito(novo);
                }
            });
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao inserir pagamentos da venda.\r") + e.what());
    }
}

void TVendaBO::gravarRegistroD2(TVenda& venda) {
    if (!venda.vCabecalho) throw plat::Exception("Não há cabeçalho na venda.");
    const TPedidoc& cab = *venda.vCabecalho;
    try {
        TGravaLog d2;
        // The branch and DAV number are filled in before existeRegistroD2 is asked, since it
        // receives this record as its key.
        d2.SetCodempresa(FilialDaVenda(venda));
        d2.SetNumdav(venda.getIdDavpv());
        d2.SetCnpjemitente(cab.GetFiliais() ? cab.GetFiliais()->Cgc : std::string());
        d2.SetNrofabricacaoecf("");
        d2.SetMfadicional("");
        d2.SetTipoecf("");
        d2.SetMarcaecf("");
        d2.SetModeloecf("");
        d2.SetCooimpressao("");
        d2.SetData(cab.Datapedido);
        d2.SetTitulodav(cab.Tipodav == "O" ? "ORÇAMENTO" : "PEDIDO");
        // Total, date and customer are taken from the header as it stands, so its amounts must be
        // final before this call.
        d2.SetValordav(cab.Totalpedido);
        d2.SetCooecffiscal("");
        d2.SetSequencialecffiscal(0);
        // A sale without a customer is registered with an empty name and document instead of
        // failing.
        d2.SetNomecliente(cab.GetCliente() ? cab.GetCliente()->Nome : std::string());
        d2.SetCnpjcliente(cab.GetCliente() ? cab.GetCliente()->Cgccpf : std::string());
        TGravaLogDao dao(conexao_);
        // Saving the same DAV again updates its register, so repeated saves do not pile up D2
        // rows.
        if (dao.existeRegistroD2(d2))
            dao.alterarRegistroD2(d2);
        else
            dao.inserirRegistroD2(d2);
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string("Erro ao gravar registro D2.\r") + e.what() + "\r" + dav::NomeClasse(e));
    }
}

// The sale road on the demo database (scripts/run sale): Orvalen's point-of-sale start on the
// database of "MirvanoECF.Ini" beside the executable (MV_EXE_DIR), then a scripted front end with
// the demonstration device closes a cash sale, a sale on card and on account, and a third sale it
// then cancels. One line per coupon with its COO, total and the rows it wrote, and the check that
// nothing is left of the cancelled one.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "inicioecf.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "posdata-interface/dmpdvfisc.h"
#include "posdata/firebird/dmfirebird.h"

namespace {

// Converts from code page 1252 for the terminal and flushes each line, so what was reported stays
// visible if a later step ends the process.
void Imprime(const std::string& linha) {
    std::printf("%s\n", plat::Cp1252ToUtf8(linha).c_str());
    std::fflush(stdout);
}

// Undoes the global set-up on each way out of main's try block, early returns and exceptions
// included. By then the front end, which owns the closing, is already destroyed, so the device's
// pointer to it is cleared first, while the device can still be reached. The device may be missing
// if the start failed.
struct Encerra {
    ~Encerra() {
        if (TJixImp* d = ImpressoraFiscal()) d->Encerramento = nullptr;
        ColProdutos().Clear();
        DefineImpressoraFiscal(nullptr);
        DefineDmPdvFisc(nullptr);
    }
};

// Counts rows; the text starts with the table name and goes on with its WHERE. Values are bound by
// position as strings, the first to :P0 and the second to :P1, so the text must number its
// parameters the same way.
int Conta(TDmFireBird& dm, const std::string& sql, const std::vector<std::string>& valores) {
    plat::db::Query q(*dm.CnMirvano);
    q.SetSQL("SELECT COUNT(*) FROM " + sql);
    for (std::size_t i = 0; i < valores.size(); ++i) q.ParamByName("P" + std::to_string(i)).AsString(valores[i]);
    q.Open();
    return q.Fields(0).AsInteger();
}

// The keys the closing wrote the coupon under.
struct TChaves {
    std::string Empresa, Pdv4, Coo, Documento, Origem, OrigemCaixa;
};

// Takes copies of the keys while the coupon is still open, so the checks after closing or
// cancelling do not depend on what the device and the controller then report.
TChaves Chaves(const TParamsEcf& p, TJixImp& d) {
    TChaves c;
    c.Empresa = p.CodEmpresa;
    // Pads the till number to four digits: 1 becomes 0001. The min keeps the subtraction from
    // going below zero, so a longer number stays as it is.
    c.Pdv4 = std::string(4 - std::min<std::size_t>(4, plat::Trim(p.Pdv).size()), '0') + plat::Trim(p.Pdv);
    c.Coo = d.getNumeroCupom();
    TControlePDV* controle = ControlePDV();
    c.Documento = controle->getNumeroDocumento();
    // The origin joins 56, the order type used in the counts, with the till number and the coupon
    // number. DOCUREC and MOVIMEN rows are found by it.
    c.Origem = "56" + controle->getNumeroPdv() + c.Coo;
    c.OrigemCaixa = c.Origem;
    return c;
}

// The scripted front end. Calls go in the order AbreCupom, Vende, payment amounts set through
// Fechamento, FechaCupom and, if wanted, CancelaCupom. Fechamento needs an opened coupon, as the
// closing does not exist before that. The data module, device and controller are borrowed and must
// outlive it.
class TFrente {
public:
    TFrente(TDmFireBird& dm, TJixImp& d, TControlePDV& c) : dm_(dm), d_(d), c_(c) {}

    void AbreCupom() {
        // Empties the shared item list, so the first item of the new coupon gets index 0. The open
        // flag is raised only after the device accepts, so a refusal leaves it down.
        ColProdutos().Clear();
        c_.setCupomAberto(false);
        if (!d_.abreCupom("", "", "")) throw std::runtime_error("O dispositivo não abriu o cupom.");
        c_.setCupomAberto(true);
        encerramento_ = std::make_unique<TEncerramento>();
        auto op = std::make_unique<TTipoOperacao>();
        op->CodOper = "001";
        op->AtualEst = op->IntCxa = op->GeraRec = op->Intpredata = true;
        encerramento_->TipoOperacao = std::move(op);
        encerramento_->Cliente->CodCliente = "900001";
        encerramento_->Cliente->Nome = "Cliente do Caixa";
        // The device gets a plain pointer; the closing stays owned here until the next AbreCupom
        // replaces it.
        d_.Encerramento = encerramento_.get();
    }
    // Sells one item and sets the subtotal from it: 2 x 12.50 gives 25.00. The script sells a
    // single item per coupon. An unknown product throws before the list or the database is
    // touched.
    void Vende(const std::string& codigo, double quantidade) {
        std::unique_ptr<classProduto::TProduto> p = dm_.BuscaProduto(codigo, false, false, false, true, "");
        if (!p) throw std::runtime_error("Produto " + codigo + " não encontrado.");
        p->Quantidade = quantidade;
        p->TotalItemImpressora = quantidade * p->PrecoUnit;
        total_ = p->TotalItemImpressora;
        ColProdutos().Add(std::move(p));
        // GravaItemVenda and vendeItem take no arguments, so the item reaches them through the
        // shared list and the controller's current index. Both must be set before the transaction
        // starts.
        const int indice = ColProdutos().Count() - 1;
        c_.setIndiceItemAtual(indice);
        dm_.IniciaTransacao(1);
        try {
            // The row is written before the device sells and confirmed after it. If the device
            // refuses, the throw leads to the rollback below and no row of the item stays.
            dm_.GravaItemVenda();
            if (!d_.vendeItem()) throw std::runtime_error("O dispositivo não vendeu o item.");
            dm_.ConfirmaImpressaoItem(indice);
            dm_.ConfirmaTransacao(1);
        } catch (...) {
            dm_.CancelaTransacao(1);
            throw;
        }
        encerramento_->SubTotal = total_;
    }
    TEncerramento& Fechamento() { return *encerramento_; }
    double Total() const { return total_; }

    // The device closes first, outside the transaction: if it refuses, nothing is written. The
    // item movements and the closing are then saved together or not at all, and the open flag
    // drops only after the commit.
    bool FechaCupom() {
        if (!d_.fechaCupom()) return false;
        dm_.IniciaTransacao(1);
        try {
            dm_.GravaMvGeralItens();
            if (!dm_.GravaFinalizacaoCupom()) {
                dm_.CancelaTransacao(1);
                return false;
            }
            dm_.ConfirmaTransacao(1);
        } catch (...) {
            dm_.CancelaTransacao(1);
            throw;
        }
        c_.setCupomAberto(false);
        return true;
    }
    // Takes no coupon key, so it is called right after the closing of the coupon to cancel, before
    // another one is opened. A refusal is rolled back and reported as false.
    bool CancelaCupom() {
        dm_.IniciaTransacao(1);
        if (!dm_.CancelaCupom()) {
            dm_.CancelaTransacao(1);
            return false;
        }
        dm_.ConfirmaTransacao(1);
        return true;
    }

private:
    TDmFireBird& dm_;
    TJixImp& d_;
    TControlePDV& c_;
    std::unique_ptr<TEncerramento> encerramento_;
    double total_ = 0;
};

// Reports what the closing wrote, each table by its own key: ENCERRA by till and coupon, PEDIDOC
// and ENCEFAT by document, DOCUREC and MOVIMEN by origin. The counts are printed for the reader,
// not compared with expected values.
std::string Linha(TDmFireBird& dm, const TChaves& k, double total) {
    const std::vector<std::string> cupom{k.Empresa, k.Pdv4, k.Coo};
    const std::vector<std::string> pedido{k.Empresa, k.Documento};
    const std::string where = " WHERE CODEMPRESA = :P0 AND TIPOPEDIDO = '56' AND CODPEDIDO = :P1";
    return "Cupom " + k.Coo + " total " + plat::FormatFloat("0.00", total) +
           ": ENCERRA " + std::to_string(Conta(dm, "ENCERRA WHERE CODEMPRESA = :P0 AND PDV = :P1 AND CUPOM = :P2 AND FLAG = 'S'", cupom)) +
           ", PEDIDOC " + std::to_string(Conta(dm, "PEDIDOC" + where, pedido)) +
           ", ENCEFAT " + std::to_string(Conta(dm, "ENCEFAT" + where, pedido)) +
           ", DOCUREC " + std::to_string(Conta(dm, "DOCUREC WHERE NUMDOCORIG = :P0", {k.Origem})) +
           ", MOVIMEN " + std::to_string(Conta(dm, "MOVIMEN WHERE NUMDOCORIG = :P0", {k.OrigemCaixa}));
}

} // namespace

int main() {
    // Declared outside the try block so that the handler at the end can still print the recorded
    // messages.
    plat::ScopedRecordingMessages mensagens;
    try {
        // Declared before the clean-up object and so destroyed after it: the data module is
        // withdrawn while the connection still exists.
        std::unique_ptr<plat::db::Connection> conexao;
        Encerra encerra;
        if (!CarregaConfiguracaoPdv(conexao)) {
            for (const auto& m : mensagens->shown) Imprime("Mensagem: " + m.text);
            Imprime("Início do PDV falhou: sem conexão ou sem módulo de dados.");
            return 1;
        }
        // The cast gives null when the registered data module is of another kind, so the test
        // below covers that case as well as a missing one.
        auto* dm = dynamic_cast<TDmFireBird*>(DmPdvFisc());
        TJixImp* d = ImpressoraFiscal();
        TControlePDV* c = ControlePDV();
        if (!dm || !d || !c) {
            Imprime("Módulo de dados, dispositivo ou controlador ausente.");
            return 1;
        }
        // The demo till's settings for the sale road: money recorded at the closing, cash posted
        // to account 0001 (no cash openings), the demo customer as the cash-sale customer.
        TParamsEcf& p = dm->Params();
        // p refers to the data module's own parameters, so these values act on the sales below
        // without being passed on.
        p.EncerramentoRapido = "N";
        p.CtaCxaVdVista = "0001";
        p.UsaAberturaCaixa = "N";
        p.ClienteAv = "900001";
        auto operador = std::make_shared<TOperador>();
        operador->CodOper = "00001";
        operador->CodVendedor = "000001";
        operador->Usuario = "CAIXA";
        c->operador = operador;
        const std::string vencimento = plat::FormatDateTime("dd/mm/yyyy", plat::Date() + 30);
        // The demo device counts its coupons in its settings file, which this run's set-up writes anew; when the
        // database already holds the next numbers (an earlier run), the counter moves past them, as the operator
        // does when the device answers that the coupon already exists.
        {
            plat::TIniFile ini(plat::BesideExe("MirvanoECF.Ini"));
            long long n = ini.ReadInteger("DEMO", "NUMEROCUPOM", 1);
            // Pads to the six digits of a coupon number: 7 becomes 000007, and a longer number is
            // left whole.
            auto seis = [](long long v) {
                std::string t = std::to_string(v);
                return std::string(t.size() < 6 ? 6 - t.size() : 0, '0') + t;
            };
            while (dm->ExisteCupom(seis(n + 1)) || dm->ExisteCupom(seis(n + 2))) ++n;
            ini.WriteString("DEMO", "NUMEROCUPOM", seis(n));
        }
        TFrente frente(*dm, *d, *c);

        // A cash sale: 2 x 12.50, cash 30.00, change 5.00.
        frente.AbreCupom();
        frente.Vende("900001", 2);
        frente.Fechamento().VlrDinheiro = 30;
        frente.Fechamento().VlrTroco = 5;
        TChaves k = Chaves(p, *d);
        if (!frente.FechaCupom()) throw std::runtime_error("O cupom " + k.Coo + " não foi encerrado.");
        Imprime(Linha(*dm, k, frente.Total()));

        // On card and on account: 4 x 12.50, card 20.00, on account 30.00 in 30 days.
        frente.AbreCupom();
        frente.Vende("900001", 4);
        TEncerramento& e = frente.Fechamento();
        // The two parts must add up to the subtotal: 20.00 on card and 30.00 on account make 4 x
        // 12.50 = 50.00. Each part is repeated in a single instalment of its own, both due on the
        // same date.
        e.VlrCartao = 20;
        auto* cartao = new TCartao();
        cartao->Codigo = "0001";
        cartao->Valor = 20;
        cartao->ValorTotal = 20;
        cartao->Identificacao = "TEF0001";
        // The card layer numbers the card's receivables from the sale's document.
        cartao->DocumentoBase = c->getNumeroDocumento();
        auto parcelaCartao = std::make_unique<TParc>();
        parcelaCartao->Vencimento = vencimento;
        parcelaCartao->ValorParc = 20;
        cartao->Parcelas->Add(std::move(parcelaCartao));
        e.Cartoes->Add(cartao);
        e.VlrReceber = 30;
        e.Receber->CodCliente = "900001";
        e.Receber->CondPag = std::make_unique<TCondPag>();
        e.Receber->CondPag->CodPrazo = "030";
        auto parcela = std::make_unique<TParc>();
        parcela->Vencimento = vencimento;
        parcela->ValorParc = 30;
        e.Receber->Parcelas->Add(std::move(parcela));
        k = Chaves(p, *d);
        if (!frente.FechaCupom()) throw std::runtime_error("O cupom " + k.Coo + " não foi encerrado.");
        Imprime(Linha(*dm, k, frente.Total()));

        // A third cash sale, closed and then cancelled as the device layer cancels it.
        frente.AbreCupom();
        frente.Vende("900001", 1);
        frente.Fechamento().VlrDinheiro = 12.5;
        // These keys are used again after the cancellation to look for what the coupon left
        // behind.
        k = Chaves(p, *d);
        if (!frente.FechaCupom()) throw std::runtime_error("O cupom " + k.Coo + " não foi encerrado.");
        Imprime(Linha(*dm, k, frente.Total()));
        if (!frente.CancelaCupom()) throw std::runtime_error("O cupom " + k.Coo + " não foi cancelado.");
        const std::string where = " WHERE CODEMPRESA = :P0 AND TIPOPEDIDO = '56' AND CODPEDIDO = :P1";
        // Adds up the rows still found under the coupon's keys, including the PEDIDOI items that
        // the printed line does not show. An ENCERRA row may stay if it is marked as cancelled;
        // COALESCE makes an empty mark count as not cancelled. Any sum above zero ends the run
        // with 1.
        const int restantes = Conta(*dm, "PEDIDOC" + where, {k.Empresa, k.Documento}) +
                              Conta(*dm, "PEDIDOI" + where, {k.Empresa, k.Documento}) +
                              Conta(*dm, "ENCEFAT" + where, {k.Empresa, k.Documento}) +
                              Conta(*dm, "DOCUREC WHERE NUMDOCORIG = :P0", {k.Origem}) +
                              Conta(*dm, "MOVIMEN WHERE NUMDOCORIG = :P0", {k.OrigemCaixa}) +
                              Conta(*dm, "ENCERRA WHERE CODEMPRESA = :P0 AND PDV = :P1 AND CUPOM = :P2 AND "
                                         "COALESCE(CANCELADO, 'N') <> 'S'",
                                    {k.Empresa, k.Pdv4, k.Coo});
        if (restantes != 0) {
            Imprime(std::to_string(restantes) + " rows left of coupon " + k.Coo);
            return 1;
        }
        Imprime("nothing left of coupon " + k.Coo);
        return 0;
    } catch (const std::exception& e) {
        // The recorded messages come before the error itself, since they may tell what led to it.
        for (const auto& m : mensagens->shown) Imprime("Mensagem: " + m.text);
        Imprime(std::string("Erro: ") + e.what());
        return 1;
    }
}

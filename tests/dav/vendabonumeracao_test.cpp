// The DAV business object's numbers past 2^31 and the texts its failures reach the user with.
#include <gtest/gtest.h>

#include "dav/condpag.h"
#include "dav/davpv.h"
#include "dav/davpvdao.h"
#include "dav-documents/escritores/dav.h"
#include "dav-documents/escritores/vendabo.h"
#include "dav/pedidoc.h"
#include "dav/venda.h"
#include "davfixture.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "records/cadastros.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

// Runs the sale business object on the shared DAV database, with helpers to place a generator at a
// chosen value, build a minimal sale and capture the text of an exception.
class VendaBONumeracao : public mvtest::DavFixture {
protected:
    // The generator set through a dialect-3 statement: dialect 1 takes no literal past 2^31.
    void Gerador(const std::string& nome, long long valor) {
        plat::db::Query q(*conexao_);
        q.SetSQL("SET SQL DIALECT 3; SET GENERATOR " + nome + " TO " + std::to_string(valor));
        q.ExecSQL();
    }
    std::unique_ptr<TVenda> Venda() {
        auto venda = std::make_unique<TVenda>(0, std::make_shared<TDav>(*conexao_, nullptr));
        TPedidoc& p = *venda->vCabecalho;
        p.Codempresa = "001";
        p.GetFiliais()->Codempresa = "001";
        p.Tipopedido = "55";
        p.Datapedido = plat::Date();
        // Key of the sale's receivable rows: the payment test looks its header up again by this
        // value.
        p.Id_davpv = "2026000000042";
        p.GetCliente()->Codcliente = "000010";
        return venda;
    }
    // Returns the message of whatever the call throws. If nothing is thrown the result is a marker
    // text, so the prefix checks fail with a readable value.
    template <class F>
    std::string Erro(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<nenhum>";
    }
};

// A generator set to n hands out n + 1. From 2147483646 the first number is the largest a signed
// 32-bit integer holds and the next two go past it; 4294967295 does the same at the unsigned
// limit. Any 32-bit step on the way would show up as a negative or wrapped number.
TEST_F(VendaBONumeracao, PreSaleNumbersAroundTwoToTheThirtyFirst) {
    TVendaBO bo(*conexao_);
    Gerador("GEN_PREVENDA001", 2147483646);
    EXPECT_EQ(bo.getNumeroGenerator("001", 1), "2147483647");
    EXPECT_EQ(bo.getNumeroGenerator("001", 1), "2147483648");
    EXPECT_EQ(bo.getNumeroGenerator("001", 1), "2147483649");
    Gerador("GEN_PREVENDA001", 4294967295LL);
    EXPECT_EQ(bo.getNumeroGenerator("001", 1), "4294967296");
}

// Numbers have ten digits, so 9999999999 is the last one. The next call restarts the generator and
// gives 1, padded with zeros to keep the width, and counting goes on from there.
TEST_F(VendaBONumeracao, PreSaleGeneratorRestartsAfterItsLastNumber) {
    TVendaBO bo(*conexao_);
    Gerador("GEN_PREVENDA001", 9999999998LL);
    EXPECT_EQ(bo.getNumeroGenerator("001", 1), "9999999999");
    EXPECT_EQ(bo.getNumeroGenerator("001", 1), "0000000001");
    EXPECT_EQ(bo.getNumeroGenerator("001", 1), "0000000002");
}

TEST_F(VendaBONumeracao, MissingGeneratorAndFailedRestartAreNamed) {
    TVendaBO bo(*conexao_);
    // Branch 777 has no generator, so the number request fails in the database and must come back
    // under the DAV's own heading.
    const std::string semGerador = Erro([&] { bo.getNumeroGenerator("777", 1); });
    EXPECT_EQ(semGerador.rfind("Erro ao obter generator do DAV.\r", 0), 0u) << semGerador;
    try {
        ReiniciaGenerator("GEN_PREVENDA777", *conexao_);
        FAIL() << "restarted";
    } catch (const plat::db::EDatabaseError& e) {
        const std::string texto = e.what();
        EXPECT_EQ(texto.rfind("Houve um problema ao reiniciar o generator GEN_PREVENDA777.\r", 0), 0u) << texto;
        // The text ends with the class of the error: a carriage return plus the 14 letters of
        // EDatabaseError make the 15 characters compared.
        EXPECT_EQ(texto.substr(texto.size() - 15), "\rEDatabaseError");
    }
}

TEST_F(VendaBONumeracao, HeaderAndD2FailuresCarryTheirTexts) {
    auto usuario = std::make_unique<TCadusua>();
    usuario->Usuario = "MARIA";
    // The session is a single shared instance that takes over the user, so this login outlives the
    // test.
    TSessao::getInstancia().setUsuarioLogado(std::move(usuario));
    TVendaBO bo(*conexao_);
    auto venda = Venda();
    venda->vTipoVenda = nullptr;
    // A NOT NULL column the insert does not know about makes the header insert fail, whatever the
    // sale contains.
    conexao_->ExecuteDirect("ALTER TABLE PEDIDOC ADD MV_FALHA INTEGER NOT NULL");
    const std::string cabecalho = Erro([&] { bo.inserirCabecalho(*venda); });
    // Two layers show in the text: the business object's heading and exception class, then the
    // DAO's own message inside it.
    EXPECT_EQ(cabecalho.rfind("Erro ao inserir cabeçalho na PedidoC\rClasse: Exception - Ocorreu um erro ao tentar inserir", 0), 0u) << cabecalho;
    EXPECT_EQ(cabecalho.back(), '.');

    // Without its table the D2 record cannot be written, which forces the second failure.
    conexao_->ExecuteDirect("DROP TABLE ECF_REGISTROD2");
    try {
        bo.gravarRegistroD2(*venda);
        FAIL() << "written";
    } catch (const plat::db::EDatabaseError& e) {
        const std::string texto = e.what();
        EXPECT_EQ(texto.rfind("Erro ao gravar registro D2.\r", 0), 0u) << texto;
        EXPECT_EQ(texto.substr(texto.size() - 15), "\rEDatabaseError");
    }
}

// The header row is derived from the installments. Three of 30 cover 90 of the 100, so the down
// payment is 10, dated on the issue day. The interval is the 15 days between due dates.
TEST_F(VendaBONumeracao, ManualReceivableHeaderKeepsDownPaymentAndInterval) {
    auto venda = Venda();
    TColParcelaPrazo parcelas;
    parcelas.Juros = 1.5;
    for (int n = 1; n <= 3; ++n) {
        auto p = std::make_unique<TParcelaPrazo>();
        p->Numero = n;
        p->Valor = 30;
        // Due dates are 10 March, 25 March and 9 April; the first becomes the header's initial
        // date.
        p->Vencimento = plat::EncodeDate(2026, 3, 10) + 15.0 * (n - 1);
        parcelas.Add(std::move(p));
    }
    TPagamentoPrazo prazo;
    prazo.Parcelas = &parcelas;
    prazo.ParcelasManuais = true;
    prazo.Valor = 100;
    prazo.DataEmissao = plat::EncodeDate(2026, 2, 20);
    prazo.TipoDoc = "DUP";
    venda->vPagamentos->Prazo = &prazo;
    TVendaBO(*conexao_).inserirPagamentos(*venda);
    // The payment object lives on this stack and is destroyed before the sale, so the sale must
    // let go of it first.
    venda->vPagamentos->Prazo = nullptr;

    TDavpv_recebermanualcabDaoImpl dao(*conexao_);
    auto cab = dao.buscar("001", "2026000000042");
    ASSERT_TRUE(cab);
    EXPECT_EQ(cab->Numeroparcelas, 3);
    EXPECT_DOUBLE_EQ(cab->Valorentrada, 10);
    EXPECT_EQ(plat::DateToStr(cab->Dtentrada), plat::DateToStr(plat::EncodeDate(2026, 2, 20)));
    EXPECT_EQ(cab->Intervalo, 15);
    EXPECT_EQ(plat::DateToStr(cab->Dtinicial), plat::DateToStr(plat::EncodeDate(2026, 3, 10)));
    ASSERT_TRUE(cab->Parcelas);
    EXPECT_EQ(cab->Parcelas->Count(), 3);
}

} // namespace

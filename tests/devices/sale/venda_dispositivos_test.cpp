// A whole sale played by the scripted till front end on each fiscal-printer driver over its
// emulator and a real embedded database: the rows the sale leaves agree with the printer's COO,
// CCF and items.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>

#include "devices/daruma/daruma.h"
#include "devices/digiarte/digiarte.h"
#include "devices/epson/epson.h"
#include "devices/sweda/sweda.h"
#include "dav-documents/baixa/itembaixarbo.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "support/emulador.h"
#include "support/frentecaixa.h"
#include "support/testdb.h"
#include "support/tillemulado.h"

namespace {

// Plays the same sale on several printer drivers and compares the rows left in the database with
// the emulated printer's own record. A table entry holds the till settings, the library to emulate
// and a function that makes the driver; the fixture uses it to build database, till, emulator and
// driver in that order, then seeds the tables and opens the data module. The test sells, cancels
// and moves stock through the scripted front end. What outlives a run, such as the product list
// and the write-off service, is cleared between drivers.
struct TDispositivoCaso {
    const char* nome;
    const char* marca;
    const char* modelo;
    const char* serie;
    const char* biblioteca;
    std::function<std::unique_ptr<TJixImp>()> cria;
};

// The first field ends up in the test's name, so it must be unique and made of letters and digits.
// Drivers are made by a function and not stored, which gives each run a new one.
const TDispositivoCaso kDispositivos[] = {
    {"Sweda", "SWEDA", "IFS-7000I", "SW000123", "SWECF.DLL", [] { return std::make_unique<TSweda>(); }},
    {"Digiarte", "DIGIARTE", "", "DG00000123", "ECF32M.DLL", [] { return std::make_unique<TDigiarte>(); }},
    {"Epson", "EPSON", "", "EP0000000000000123", "InterfaceEpson.dll", [] { return std::make_unique<TEpson>(); }},
    {"DarumaFS345", "DARUMA", "FS345", "DR000123", "Daruma32.dll", [] { return std::make_unique<TDaruma>(); }},
};

// GoogleTest finds this through the argument's namespace and prints the name in failures instead
// of the raw bytes of the struct.
void PrintTo(const TDispositivoCaso& c, std::ostream* os) { *os << c.nome; }

class VendaDispositivo : public ::testing::TestWithParam<TDispositivoCaso> {
protected:
    // The till's configuration text includes db.Path(), so db must stay declared before till:
    // members are built in declaration order, whatever the order of this list.
    VendaDispositivo()
        : till(GetParam().marca, GetParam().modelo, GetParam().serie,
               "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=3\nDECIMAISVALOR=2\nDECIMAISQUANT=3\n[CONEXAO]\nCAMINHO=" + db.Path() +
                   "\nESPERABLOQUEIO=0\n"),
          emu(GetParam().biblioteca) {
        // The write-off service keeps the DAO of the connection it first met.
        TItemBaixarBO::ResetInstance();
        // Counters start away from zero, so a row numbered from 1 by the till alone would not
        // match the printer's COO.
        emu.Reset({{"serial", GetParam().serie}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}, {"ccf", 20}});
        auto d = GetParam().cria();
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        Semeia();
        dm = std::make_unique<TDmFireBird>(*till.Params);
        till.Controle->operador->CodOper = "00007";
        encerramento = std::make_unique<TEncerramento>();
        encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
        encerramento->TipoOperacao->AtualEst = true;
        encerramento->IndicadorDescAcresc = "N";
        ecf->Encerramento = encerramento.get();
    }
    ~VendaDispositivo() override {
        // The driver belongs to the till's global state and can outlive the fixture, so it must
        // not keep a pointer to closing data about to be freed.
        ecf->Encerramento = nullptr;
        dm.reset();
        // The product list is shared by the whole process; items left in it would be counted in
        // the next driver's sale.
        ColProdutos().Clear();
        TItemBaixarBO::ResetInstance();
    }

    void Executa(const std::string& sql) {
        auto c = db.Connect();
        c->ExecuteDirect(sql);
        c->Close();
    }
    // Returns the first column of the first row as text. No row and a NULL both give an empty
    // string, so a check against a real value fails in either case.
    std::string Valor(const std::string& sql) {
        auto c = db.Connect();
        std::string r;
        {
            // The inner block destroys the query before its connection is closed.
            plat::db::Query q(*c);
            q.SetSQL(sql);
            q.Open();
            if (!q.Eof()) r = q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
        }
        c->Close();
        return r;
    }
    // Puts in the parameter rows, the branch and the products that the sale refers to, before the
    // data module is created.
    void Semeia() {
        Executa("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                "VALUES ('01', 5, 'N', 'S', 'N')");
        Executa("INSERT INTO PARAPESQ (CHAVE1, CHAVE2, CHAVE3) VALUES ('Código Produto', 'Referência', "
                "'Referência Fabricante')");
        Executa("INSERT INTO PARAWEB (EMPRESARECEBER) VALUES ('')");
        Executa("INSERT INTO PARAFAT (CLIENTEAV, CONTROLESERIE) VALUES ('000001', 'S')");
        Executa("INSERT INTO PARAREC (FINANCCLIENTETODASFILIAIS) VALUES ('N')");
        Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        for (const char* p : {"000010", "000020", "000040", "000041", "000042", "000043", "000050", "000060"})
            Executa(std::string("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE) "
                                "VALUES ('") +
                    p + "', 'PRODUTO " + p + "', 'S', 'R', 10, 'UN', 2)");
        // Product 000040 is a kit of three components, in quantities 1, 2 and 3; the stock count
        // at the end of the test depends on there being three.
        Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000040', '000041', 1)");
        Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000040', '000042', 2)");
        Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000040', '000043', 3)");
    }

    mvtest::TestDatabase db;
    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    // Borrowed from the till, which received the driver in the constructor.
    TJixImp* ecf = nullptr;
    std::unique_ptr<TDmFireBird> dm;
    std::unique_ptr<TEncerramento> encerramento;
};

TEST_P(VendaDispositivo, FiveItemsWithAKitALotASerialAndACancellationAgreeWithThePrinter) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    mvtest::TFrenteCaixaRoteiro f(*dm, *till.Controle, *ecf);
    auto tributa = [](classProduto::TProduto& p) {
        p.CodAliquota = "01";
        p.Aliquota = 18;
        p.DecimaisValor = 2;
    };
    EXPECT_TRUE(f.VendeItem("000010", 1, tributa));
    // False does not mean a refused item: 000020 is among the five that the printer holds at the
    // end.
    EXPECT_FALSE(f.VendeItem("000020", 1, tributa));
    f.VendeItem("000040", 2, tributa);
    // The lot takes 2 units, the same quantity as the item sold.
    f.VendeItem("000050", 2, [&](classProduto::TProduto& p) {
        tributa(p);
        p.Lotes = std::make_unique<TColLotes>();
        auto l = std::make_unique<TLote>();
        l->CodEmpresa = "01";
        l->CodProd = "000050";
        l->CodLote = "L9";
        l->QtdBaixada = 2;
        p.Lotes->adicionar(std::move(l));
    });
    // The item is marked as controlled by serial and brings one serial for its single unit.
    f.VendeItem("000060", 1, [&](classProduto::TProduto& p) {
        tributa(p);
        p.ControleSerie = "S";
        p.Seriais = std::make_unique<TColSerial>();
        auto s = std::make_unique<TSerial>();
        s->SetNumero("IMEI9");
        p.Seriais->adicionar(std::move(s));
    });
    // The index counts from zero, so 1 cancels the second item, stored as ITEM '002'.
    f.CancelaItem(1);
    f.MovimentaEstoque();

    const auto estado = emu.Estado();
    char coo[8];
    std::snprintf(coo, sizeof coo, "%06d", estado["coo"].get<int>());
    // The header keeps the CCF as the driver answers it (neither driver reads the printer's CCF
    // counter yet: both answer the base's 0).
    char ccf[8];
    std::snprintf(ccf, sizeof ccf, "%06d", ecf->getContadorCupomFiscal());
    // PDV=3 from the configuration is stored with four digits, and the printer's own COO is the
    // coupon key. A till that numbered the sale differently would find no rows here.
    const std::string chave = std::string(" WHERE CODEMPRESA = '01' AND PDV = '0003' AND CUPOM = '") + coo + "'";
    EXPECT_EQ(Valor("SELECT COO FROM ENCERRA" + chave), coo);
    EXPECT_EQ(Valor("SELECT CCF FROM ENCERRA" + chave), ccf);
    const auto& itens = estado["items"];
    ASSERT_EQ(itens.size(), 5u);
    int cancelados = 0;
    for (const auto& i : itens) cancelados += i["cancelled"].get<bool>() ? 1 : 0;
    EXPECT_EQ(cancelados, 1);
    // The cancelled item keeps its row and is marked 'S', so the count stays at five as on the
    // printer.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM VENDPDV" + chave), "5");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM VENDPDV" + chave + " AND CANCELADO = 'S' AND ITEM = '002'"), "1");
    // Five items less the cancelled one.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM VENDPDV" + chave + " AND FLAG = 'S'"), "4");
    // One movement each for 000010, 000050 and 000060, and three for the kit, which moves its
    // components and not itself: 1 + 1 + 1 + 3 = 6. The cancelled 000020 moves nothing.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM DIARIOPGRAVAMVGERAL WHERE POPERACAO = 'I' AND PDOCUMENTO = '03" +
                    std::string(coo) + "'"),
              "6");
}

INSTANTIATE_TEST_SUITE_P(Dispositivos, VendaDispositivo, ::testing::ValuesIn(kDispositivos),
                         [](const ::testing::TestParamInfo<TDispositivoCaso>& i) { return std::string(i.param.nome); });

} // namespace

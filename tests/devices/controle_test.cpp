// The controller's operations over a till: document numbers, totaliser names, the management
// report with its "RG" record in one transaction, the export file, the customer check and the
// demonstration device's coupon check against ENCERRA, on embedded databases.
#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <stdexcept>
#include <string>

#include "dav/documentokit.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "devices/relacaocupons.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/os/files.h"
#include "sale/encerramento.h"
#include "pos-model/demaisdocumentos.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "stock-products/kit.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// The data module with the two operations the controller and the base device need, over the
// till's base; the other-documents table belongs to the fiscal-day records, so the double keeps
// its rows in a table of the test.
class TDmTeste : public TDmFireBird {
public:
    using TDmFireBird::TDmFireBird;
    bool FalhaGravacao = false;
    bool LancaConsulta = false;

    bool ExisteCupom(const std::string& cupom) override {
        if (LancaConsulta) throw std::runtime_error("falha na consulta");
        plat::db::Query q(*GetConexao());
        q.SetSQL("SELECT COUNT(*) FROM ENCERRA WHERE CODEMPRESA = :E AND PDV = :P AND CUPOM = :C");
        q.ParamByName("E").AsString(ControlePDV()->getCodEmpresa());
        q.ParamByName("P").AsString(ParamsEcf()->Pdv);
        q.ParamByName("C").AsString(cupom);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    }
    void GravaDemaisDocumentos(TDemaisDocumentos* d) override {
        plat::db::Query q(*GetConexao());
        q.SetSQL("INSERT INTO DEMAIS_TESTE (COO, GRG, DENOMINACAO, OPERADOR) VALUES (:C, :G, :D, :O)");
        q.ParamByName("C").AsInteger(d->COO);
        q.ParamByName("G").AsInteger(d->GRG);
        q.ParamByName("D").AsString(d->Denominacao);
        q.ParamByName("O").AsString(d->Codigooperador);
        q.ExecSQL();
        if (FalhaGravacao) throw std::runtime_error("falha depois de gravar");
    }
};

class TGerencial : public TJixImp {
public:
    bool Resultado = true;
    int Chamadas = 0;
    std::string Tipo;
    TListaTextos Linhas;
    bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool, bool, const TListaTextos*,
                            const TListaTextos*, const TListaTextos*) override {
        ++Chamadas;
        Tipo = tipo;
        Linhas = linhas;
        return Resultado;
    }
    int getContadorCOO() override { return 1234; }
    int getContadorRelatoriosGerenciais() override { return 7; }
    int getContadorCupomFiscal() override { return 55; }
    std::string getNumeroCaixa() override { return "3"; }
    std::string getDataMovimento() override { return "05/03/24"; }
    std::string getNumeroCupom() override { return "000321"; }
};

struct Till {
    Till() {
        till.SemeiaParametros();
        till.Executa("CREATE TABLE DEMAIS_TESTE (COO INTEGER, GRG INTEGER, DENOMINACAO VARCHAR(2), OPERADOR VARCHAR(10))");
        till.Params->CodEmpresa = "01";
        auto dm = std::make_unique<TDmTeste>(*till.Params);
        Dm = dm.get();
        DefineDmPdvFisc(std::move(dm));
        auto d = std::make_unique<TGerencial>();
        Dispositivo = d.get();
        DefineImpressoraFiscal(std::move(d));
    }
    ~Till() {
        DefineImpressoraFiscal(nullptr);
        DefineDmPdvFisc(nullptr);
    }
    int Linhas(const std::string& sql) {
        plat::db::Query q(*Dm->GetConexao());
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    TTillFixture till;
    TDmTeste* Dm = nullptr;
    TGerencial* Dispositivo = nullptr;
};

TEST(Controle, ManagementReportRecordsItsRgRowInOneTransaction) {
    Till t;
    auto op = std::make_shared<TOperador>();
    op->CodOper = "OP1";
    t.till.Controle->operador = op;
    EXPECT_TRUE(t.till.Controle->imprimeGerencial({"linha"}, true, true, true, "M"));
    EXPECT_EQ(t.Dispositivo->Tipo, "M");
    EXPECT_FALSE(t.Dm->GetConexao()->InTransaction());
    EXPECT_EQ(t.Linhas("SELECT COUNT(*) FROM DEMAIS_TESTE WHERE COO = 1234 AND GRG = 7 AND DENOMINACAO = 'RG' "
                       "AND OPERADOR = 'OP1'"),
              1);
}

TEST(Controle, ManagementReportFailuresLeaveNoRowAndNoTransaction) {
    Till t;
    t.Dispositivo->Resultado = false;
    EXPECT_FALSE(t.till.Controle->imprimeGerencial({"linha"}, true, true, true, ""));
    EXPECT_FALSE(t.Dm->GetConexao()->InTransaction());
    EXPECT_EQ(t.Linhas("SELECT COUNT(*) FROM DEMAIS_TESTE"), 0);

    // The record written and then a failure: rolled back, and nothing raised.
    t.Dispositivo->Resultado = true;
    t.Dm->FalhaGravacao = true;
    EXPECT_FALSE(t.till.Controle->imprimeGerencial({"linha"}, true, true, true, ""));
    EXPECT_FALSE(t.Dm->GetConexao()->InTransaction());
    EXPECT_EQ(t.Linhas("SELECT COUNT(*) FROM DEMAIS_TESTE"), 0);
}

TEST(Controle, CouponListPrintsAsOneManagementReport) {
    Till t;
    t.Dispositivo->totalizadores.codCartao = "03";
    t.Dispositivo->totalizadores.nomeCartao = "CARTAO";
    TColRelacaoCupons cupons;
    cupons.Itens.push_back(TRelacaoCupom{2, "03", 12.5, {"via"}});
    EXPECT_TRUE(t.Dispositivo->imprimeRelacaoCupons(&cupons));
    EXPECT_EQ(t.Dispositivo->Linhas, (TListaTextos{"Cupom: 000321", "CARTAO", "12,50", "via", " ", "Cupom: 000321",
                                                   "CARTAO", "12,50", "via", " "}));
    EXPECT_EQ(t.Dispositivo->Tipo, "");
    EXPECT_EQ(t.Linhas("SELECT COUNT(*) FROM DEMAIS_TESTE"), 1);
}

TEST(Controle, DocumentNumbers) {
    Till t;
    TControlePDV& c = *t.till.Controle;
    EXPECT_EQ(c.getNumeroPdv(), "03");
    EXPECT_EQ(c.getNumeroDocumento(), "03000321");
    t.till.Params->AgruparVendas = "S";
    EXPECT_EQ(c.getNumeroDocumento(), "03050324");
    EXPECT_EQ(c.getNumeroDocumentoVenda(), "03050324");
    t.till.Params->UsaNFCe = true;
    t.till.Params->SerieNFCe = " 1 ";
    EXPECT_EQ(c.getNumeroPdv(), "1");
    EXPECT_EQ(c.getNumeroDocumento(), "1050324");
    EXPECT_EQ(c.getNumeroDocumentoVenda(), "1000055");
    t.till.Params->AgruparVendas = "N";
    EXPECT_EQ(c.getNumeroDocumento(), "1000055");

    TKitcab kit;
    kit.Id_kit = 9;
    kit.Quantidade = 2;
    c.sequenciaKit = 4;
    auto doc = c.criaDocumentoKit(kit, 0);
    EXPECT_EQ(doc->Tipodocto, "56");
    EXPECT_EQ(doc->Coddocto, "1000055");
    EXPECT_EQ(doc->Idseqkit, 4);
    EXPECT_EQ(c.criaDocumentoKit(kit, 2)->Idseqkit, 2);
}

TEST(Controle, ExportFileOfTheLastCoupon) {
    // The day is the test's own: read twice from the real clock, it could change between the reads.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    Till t;
    t.till.Params->PathCupomEmit = " " + t.till.Pasta().string() + " ";
    t.till.Params->TipoGerCupomEmit = 0;
    t.till.Controle->geraArquivoExportacao();
    const std::string texto = plat::ReadFileBytes((t.till.Pasta() / "0003001234.TXT").string());
    EXPECT_EQ(texto, "0JIX INFORMATICAARQUIVO DE EXPORTACAO DE VENDAS DO PDV FISCAL (MIRVANO)20052026"
                         "\r\n40003000055\r\n");

    std::filesystem::remove(t.till.Pasta() / "0003001234.TXT");
    t.till.Params->TipoGerCupomEmit = 1;
    t.till.Controle->geraArquivoExportacao();
    EXPECT_FALSE(std::filesystem::exists(t.till.Pasta() / "0003001234.TXT"));
}

TEST(Controle, TotaliserNamesByPaymentKind) {
    Till t;
    TRegTotalizadores& r = t.Dispositivo->totalizadores;
    r.nomeConvenio = "CONVENIO";
    r.nomeCartao = "CARTAO";
    r.nomeFinanceira = "FIN";
    TControlePDV& c = *t.till.Controle;
    EXPECT_EQ(c.getNomeTotalizador(2), "CONVENIO");
    EXPECT_EQ(c.getNomeTotalizador(4), "CONVENIO");
    EXPECT_EQ(c.getNomeTotalizador(3), "CARTAO");
    EXPECT_EQ(c.getNomeTotalizador(9), "FIN");
    EXPECT_EQ(c.getNomeTotalizador(8), "");
    EXPECT_EQ(c.getNomeTotalizador(11), "");
}

TEST(Controle, CustomerDocumentCheck) {
    Till t;
    TEncerramento enc;
    t.Dispositivo->Encerramento = &enc;
    // The till's start-up may already have warned about its own settings (no operation type here).
    t.till.Mensagens->shown.clear();
    EXPECT_FALSE(t.till.Controle->validaDocumentoCliente());
    ASSERT_EQ(t.till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(t.till.Mensagens->shown[0].text, "Cliente não identificado!\rPor favor, tente novamente.");
    t.Dispositivo->Encerramento = nullptr;
}

// The demonstration device's opening against the till's base.
TEST(DemonstracaoBanco, CouponAlreadyRecordedRefusesTheOpeningAndFreesTheToken) {
    Till t;
    t.till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM) VALUES ('01', '03', '000006')");
    plat::TIniFile(plat::BesideExe("MirvanoECF.Ini")).WriteString("DEMO", "NUMEROCUPOM", "000004");
    DefineImpressoraFiscal(std::make_unique<TJixImp>());
    t.Dispositivo = nullptr;
    TJixImp& d = *ImpressoraFiscal();
    // The counter goes to 000005; the next coupon, 000006, is already recorded.
    EXPECT_FALSE(d.abreCupom("", "", ""));
    ASSERT_EQ(t.till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(t.till.Mensagens->shown[0].text,
              "Cupom já existe no banco de dados!\rFavor incrementar o número do PDV no sistema de configurações.");
    EXPECT_EQ(TokenVenda().Flag, 1);
    // 000006 is recorded: the next opening moves on to 000007, which is free.
    EXPECT_TRUE(d.abreCupom("", "", ""));
    EXPECT_EQ(TokenVenda().Flag, 1);

    // An error of the data module propagates after the token was given back.
    t.Dm->LancaConsulta = true;
    EXPECT_THROW(d.abreCupom("", "", ""), std::runtime_error);
    EXPECT_EQ(TokenVenda().Flag, 1);
}

} // namespace

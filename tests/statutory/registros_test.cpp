/*
 * Checks the in-memory records behind the fiscal reports: values worked out by single records,
 * lists that own and sort their items, and containers whose parts start empty or null. The last
 * group builds the Annex VI identification, whose constructors read files from the application's
 * folders and branch data from a replaceable data module. Files and module must therefore be in
 * place before the object is created, and the fixture removes the module after each test.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/os/files.h"
#include "pos-model/codigos.h"
#include "statutory/anexos.h"
#include "statutory/atocotepe.h"
#include "statutory/davemitidos.h"
#include "statutory/registrospafecf.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"
#include "sync/sincronizacaojava.h"
#include "pos-model/pastaexe.h"

namespace {

TEST(DAVEmitidos, MFAdicionalPelaUltimaLetraDaSerie) {
    struct Caso {
        const char* serie;
        const char* esperado;
    };
    // Only a final uppercase letter is returned: ABW gives W, while a final digit or the lowercase
    // z of ABCz gives a single space.
    for (const Caso& c : {Caso{"BE0910101000112B", "B"}, Caso{"BE09101010001121", " "}, Caso{"", " "},
                          Caso{"ABCz", " "}, Caso{"ABW", "W"}}) {
        TDAVEmitidos dav;
        dav.SetNumeroSerie(c.serie);
        EXPECT_EQ(dav.GetMFAdicional(), c.esperado) << c.serie;
    }
}

TEST(DAVEmitidos, TituloDoDocumento) {
    // Type O ignores the flag, D with the flag gives PEDIDO, and ORCAMENTO keeps its own title
    // only when the flag is true.
    EXPECT_EQ(TDAVEmitidos::TituloDAV("O", false), "ORDEM DE SERVIÇO");
    EXPECT_EQ(TDAVEmitidos::TituloDAV("O", true), "ORDEM DE SERVIÇO");
    EXPECT_EQ(TDAVEmitidos::TituloDAV("D", true), "PEDIDO");
    EXPECT_EQ(TDAVEmitidos::TituloDAV("ORCAMENTO", true), "ORCAMENTO");
    EXPECT_EQ(TDAVEmitidos::TituloDAV("ORCAMENTO", false), "PEDIDO");
}

TEST(DAVEmitidos, AcessoresVirtuaisEListaQueLibera) {
    struct Derivado : TDAVEmitidos {
        std::string GetNumeroSerie() const override { return "XYZ"; }
    };
    Derivado d;
    EXPECT_EQ(d.GetMFAdicional(), "Z");  // the derived reader decides
    TColDAVEmitidos lista;
    EXPECT_EQ(lista.Add(std::make_unique<TDAVEmitidos>()), 0);
    EXPECT_EQ(lista.Add(std::make_unique<Derivado>()), 1);
    EXPECT_EQ(lista.Count(), 2);
    EXPECT_THROW(lista.GetItem(2), plat::EListError);
    EXPECT_EQ(TItemDAVEmitido().TipoRegistro, "D3");
}

TEST(RegistrosPafEcf, TextoMarcadoDeLinhaAlterada) {
    // Spaces become question marks and the text is padded with them to the width: 7 characters
    // plus 13 marks make 20.
    EXPECT_EQ(MarcaTextoAlterado("MP 2100", 20), "MP?2100?????????????");
    // With no space and no room for padding nothing would show the change, so the whole text is
    // replaced.
    EXPECT_EQ(MarcaTextoAlterado("ABCDEFGHIJKLMNOPQRST", 20), std::string(20, '?'));
    EXPECT_EQ(MarcaTextoAlterado("", 3), "???");
}

TEST(RegistrosPafEcf, A2OrdenadoPeloMeioDePagamento) {
    TColA2 lista;
    for (const char* meio : {"DINHEIRO", "CARTAO", "CHEQUE"}) {
        auto a2 = std::make_unique<TA2>();
        a2->MeioPagamento = meio;
        lista.Add(std::move(a2));
    }
    EXPECT_EQ(lista[0]->TipoRegistro, "A2");
    TFuncoesMirvano().OrdenaPorCampo(lista, "MeioPagamento", 0);
    EXPECT_EQ(lista[0]->MeioPagamento, "CARTAO");
    EXPECT_EQ(lista[1]->MeioPagamento, "CHEQUE");
    EXPECT_EQ(lista[2]->MeioPagamento, "DINHEIRO");
}

TEST(RegistrosPafEcf, PartesAusentesEBlocosVazios) {
    TRegistrosPAFECF registros;
    EXPECT_EQ(registros.GetA2(), nullptr);
    EXPECT_EQ(registros.Estoque, nullptr);
    TArqEstoque estoque;
    // The constructor creates these three, but E3 stays null, so code using E3 has to test it
    // first.
    ASSERT_TRUE(estoque.E1 && estoque.E2 && estoque.E9);
    EXPECT_EQ(estoque.E3, nullptr);
    EXPECT_EQ(estoque.E2->Count(), 0);
    EXPECT_EQ(estoque.E9->TotalRegistros, 0);
    TAnexoIX anexo;
    EXPECT_EQ(anexo.C1->TipoRegistro, "C1");
    EXPECT_EQ(anexo.C9->TipoRegistro, "C9");
    EXPECT_EQ(anexo.C2->Count(), 0);
    EXPECT_EQ(TRelGerencData().Descricao->TamanhoMaximo, 500);
}

TEST(AtoCotepe, PeriodoSemDocumentosTemSeisListasVazias) {
    TAtoCotepe3505 ato;
    ASSERT_TRUE(ato.A020 && ato.A300 && ato.A350 && ato.C020 && ato.C550 && ato.C600);
    EXPECT_EQ(ato.A020->Count() + ato.A300->Count() + ato.A350->Count() + ato.C020->Count() + ato.C550->Count() +
                  ato.C600->Count(),
              0);
    auto c600 = std::make_unique<TListaC600>();
    c600->Add(std::make_unique<TC600>());
    // Takes over the new list in place of the empty one made by the constructor.
    ato.SetC600(std::move(c600));
    EXPECT_EQ(ato.C600->Count(), 1);
}

// ---- Anexo VI identification ------------------------------------------------------------------

class DmFilial : public TDmPdvFisc {
public:
    std::unique_ptr<TFilial> BuscaFilial() override {
        auto f = std::make_unique<TFilial>();
        f->Cnpj = "12345678000199";
        f->InscEstadual = "123456789";
        return f;
    }
};

class AnexoVI : public ::testing::Test {
protected:
    PastaExe pasta;
    // The module is shared by the whole process; left in place, its branch would show up in
    // SemModuloDeDadosFilialVazia, which expects none.
    void TearDown() override { DefineDmPdvFisc(nullptr); }
    void GravaArquivoAnexoX(const std::string& conteudo) {
        plat::WriteFileBytes(TFuncoesMirvano().PastaArquivosFiscais() + "ArqEleAnexoX.txt", conteudo);
    }
};

TEST_F(AnexoVI, SemArquivoDaSoftwareHouseCamposVazios) {
    TDadosSoftwareHouse dados;
    EXPECT_EQ(dados.RazaoSocial, "");
    EXPECT_EQ(dados.CNPJ, "");
    EXPECT_EQ(dados.NomeAplicativo, "");
}

TEST_F(AnexoVI, SoftwareHouseDecodificada) {
    // Each value is stored encoded, and the second argument equals the length of the plain text:
    // 18, 14 and 7.
    pasta.Grava("DadosSotwareHouse.Ini", "[SOFTWAREHOUSE]\nRAZAOSOCIAL=" + CodificaTresDigitos("ACME SISTEMAS LTDA", 18) +
                                             "\nCNPJ=" + CodificaTresDigitos("11222333000181", 14) +
                                             "\nNOMEAPLICATIVO=" + CodificaTresDigitos("MIRVANO", 7) + "\n");
    TDadosSoftwareHouse dados;
    EXPECT_EQ(dados.RazaoSocial, "ACME SISTEMAS LTDA");
    EXPECT_EQ(dados.CNPJ, "11222333000181");
    EXPECT_EQ(plat::Trim(dados.NomeAplicativo), "MIRVANO");
    EXPECT_EQ(dados.InscricaoEstadual, "");
}

TEST_F(AnexoVI, SemArquivoAnexoXAConstrucaoFalha) {
    EXPECT_THROW(TR01(), plat::Exception);
    // TAnexoVI fails too because it creates its R01 while being built.
    EXPECT_THROW(TAnexoVI(), plat::Exception);
}

TEST_F(AnexoVI, IdentificacaoComFilialEMd5DoArquivo) {
    GravaArquivoAnexoX("abc");
    DefineDmPdvFisc(std::make_unique<DmFilial>());
    TAnexoVI anexo;
    ASSERT_TRUE(anexo.R01);
    EXPECT_EQ(anexo.R01->CNPJUsuario, "12345678000199");
    EXPECT_EQ(anexo.R01->IEUsuario, "123456789");
    EXPECT_EQ(anexo.R01->MD5PAF, "900150983CD24FB0D6963F7D28E17F72");  // MD5 of "abc"
    EXPECT_EQ(anexo.R01->VersaoER, "0202");
    EXPECT_EQ(anexo.R02->Count() + anexo.R03->Count() + anexo.R04->Count() + anexo.R05->Count() +
                  anexo.R06->Count() + anexo.R07->Count(),
              0);
}

TEST_F(AnexoVI, SemModuloDeDadosFilialVazia) {
    // A file of zero bytes is enough: the hash below is the MD5 of empty input, and the missing
    // module leaves the branch empty instead of failing.
    GravaArquivoAnexoX("");
    TR01 r01;
    EXPECT_EQ(r01.CNPJUsuario, "");
    EXPECT_EQ(r01.MD5PAF, "D41D8CD98F00B204E9800998ECF8427E");
}

} // namespace

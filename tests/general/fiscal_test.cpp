#include <gtest/gtest.h>

#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/rtti/rtti.h"
#include "pos-model/dadosreducaoz.h"
#include "general/funcoesmirvano.h"
#include "general/funcoesteste.h"

namespace {

class ImpressoraCodigos : public TJixImp {
public:
    std::string getModoArredondamento() override { return "A"; }
    std::string getNumeroSerie() override { return ""; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }
};

using geralteste::f;

class TEnderecoTeste : public plat::TPersistent {
    MV_CLASS(TEnderecoTeste, plat::TPersistent)
public:
    std::string Cidade;
};

class TPessoaTeste : public plat::TPersistent {
    MV_CLASS(TPessoaTeste, plat::TPersistent)
public:
    std::string Nome;
    int Idade = 0;
    std::unique_ptr<TEnderecoTeste> Endereco = std::make_unique<TEnderecoTeste>();
};

class TSemPropriedades : public plat::TObject {
    MV_CLASS(TSemPropriedades, plat::TObject)
};

} // namespace

MV_PUBLISHED(TEnderecoTeste, MV_PROP(Cidade))
MV_PUBLISHED(TPessoaTeste, MV_PROP(Nome), MV_PROP(Idade), MV_PROP(Endereco))
MV_PUBLISHED(TSemPropriedades)

TEST(FuncoesFiscais, NormalizaTotalizadorETotalizadorPorCST) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"FF", "F1"},   {"-2", "F1"},   {"F", "F1"},    {"NN", "N1"},   {"-4", "N1"},  {"N", "N1"},
        {"II", "I1"},   {"-3", "I1"},   {"I", "I1"},    {"SF", "FS1"},  {"-11", "FS1"}, {"FS", "FS1"},
        {"SN", "NS1"},  {"-13", "NS1"}, {"NS", "NS1"},  {"SI", "IS1"},  {"-12", "IS1"}, {"IS", "IS1"},
        {"T1700", "T1700"}, {"ff", "ff"}, {"", ""},
    };
    for (const auto& [entrada, saida] : casos) EXPECT_EQ(f.NormalizaTotalizador(entrada), saida) << entrada;
    EXPECT_EQ(f.TotalizadorPorCST("0400"), "I1");
    EXPECT_EQ(f.TotalizadorPorCST("040"), "I1");
    EXPECT_EQ(f.TotalizadorPorCST("0500"), "F1");
    EXPECT_EQ(f.TotalizadorPorCST("060"), "F1");
    EXPECT_EQ(f.TotalizadorPorCST("000"), "N1");
}

TEST(FuncoesFiscais, TipoAliquotaZeroPelosTotalizadoresDoDispositivo) {
    auto d = std::make_unique<ImpressoraCodigos>();
    d->prefixosAliquota = {"-2", "-4", "-3", "-11", "-13", "-12"};
    DefineImpressoraFiscal(std::move(d));
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"-4", "1"}, {"-2", "2"}, {"-3", "3"}, {"-13", "4"}, {"-11", "5"}, {"-12", "6"},
    };
    for (const auto& [codigo, tipo] : casos) {
        double aliquota = 17;
        EXPECT_EQ(f.TipoAliquotaZero(codigo, aliquota), tipo) << codigo;
        EXPECT_EQ(aliquota, 0) << codigo;
    }
    double aliquota = 17;
    EXPECT_EQ(f.TipoAliquotaZero("T1700", aliquota), "");
    EXPECT_EQ(aliquota, 17);
    DefineImpressoraFiscal(nullptr);
}

TEST(FuncoesFiscais, CPFeCNPJ) {
    EXPECT_TRUE(f.ValidaCPFCNPJ("52998224725", "F"));
    EXPECT_FALSE(f.ValidaCPFCNPJ("52998224724", "F"));
    EXPECT_FALSE(f.ValidaCPFCNPJ("52998224735", "F"));
    EXPECT_TRUE(f.ValidaCPFCNPJ("11144477735", ""));
    EXPECT_TRUE(f.ValidaCPFCNPJ("11222333000181", "J"));
    EXPECT_FALSE(f.ValidaCPFCNPJ("11222333000182", "J"));
    EXPECT_FALSE(f.ValidaCPFCNPJ("11222333000191", "J"));
    for (const char* tipo : {"F", "J"}) {
        EXPECT_FALSE(f.ValidaCPFCNPJ("11111111111", tipo));
        EXPECT_FALSE(f.ValidaCPFCNPJ("00000000000000", tipo));
        EXPECT_FALSE(f.ValidaCPFCNPJ("1234567890", tipo));  // ten characters or fewer
    }
    EXPECT_EQ(f.DigitoCNPJ("112223330001"), "8");
    EXPECT_EQ(f.DigitoCNPJ("1122233300018"), "1");
    EXPECT_THROW(f.ValidaCPFCNPJ("5299822472X", "F"), plat::EConvertError);
}

TEST(FuncoesFiscais, GTIN) {
    EXPECT_TRUE(TFuncoesMirvano::ValidaDigitoGTIN("7894900011517"));
    for (char d = '0'; d <= '9'; ++d)
        if (d != '7') {
            EXPECT_FALSE(TFuncoesMirvano::ValidaDigitoGTIN(std::string("789490001151") + d));
        }
    EXPECT_TRUE(TFuncoesMirvano::ValidaDigitoGTIN("96385074"));        // GTIN-8
    EXPECT_TRUE(TFuncoesMirvano::ValidaDigitoGTIN("036000291452"));    // GTIN-12
    EXPECT_TRUE(TFuncoesMirvano::ValidaDigitoGTIN("17894900011514"));  // GTIN-14
    EXPECT_FALSE(TFuncoesMirvano::ValidaDigitoGTIN("1234567895"));     // ten digits
    EXPECT_FALSE(TFuncoesMirvano::ValidaDigitoGTIN(""));
    EXPECT_FALSE(TFuncoesMirvano::ValidaDigitoGTIN("789490001151A"));

    EXPECT_TRUE(TFuncoesMirvano::ValidaPrefixoGTIN("7894900011517"));
    EXPECT_FALSE(TFuncoesMirvano::ValidaPrefixoGTIN("1404900011517"));  // a gap between ranges
    EXPECT_FALSE(TFuncoesMirvano::ValidaPrefixoGTIN("0000012345678"));
    EXPECT_TRUE(TFuncoesMirvano::ValidaPrefixoGTIN("0000112345678"));
    EXPECT_TRUE(TFuncoesMirvano::ValidaPrefixoGTIN("0001234567890"));
    EXPECT_TRUE(TFuncoesMirvano::ValidaPrefixoGTIN("9912345678901"));
    EXPECT_TRUE(TFuncoesMirvano::ValidaPrefixoGTIN(" 383000000000 "));
    EXPECT_FALSE(TFuncoesMirvano::ValidaPrefixoGTIN("3840000000000"));
    EXPECT_FALSE(TFuncoesMirvano::ValidaPrefixoGTIN(""));
    EXPECT_FALSE(TFuncoesMirvano::ValidaPrefixoGTIN("78A"));
}

TEST(FuncoesFiscais, ParDeCodigos) {
    EXPECT_EQ(f.CriptografaCodigos("AB", 2), "066065");
    EXPECT_EQ(f.DescriptografaCodigos("066065", 2), "AB");
    std::string todos;
    for (int c = 0; c < 256; ++c) todos += static_cast<char>(c);
    EXPECT_EQ(f.DescriptografaCodigos(f.CriptografaCodigos(todos, 256), 256), todos);
}

TEST(OrdenaPorCampo, PorCaminhoComPontoNasDuasOrdens) {
    plat::TObjectList<TPessoaTeste> lista;
    const std::vector<std::tuple<const char*, int, const char*>> dados = {
        {"Ana", 30, "Recife"}, {"Bia", 25, "Natal"}, {"Caio", 30, "Belém"}, {"Davi", 41, "Natal"}};
    for (const auto& [nome, idade, cidade] : dados) {
        TPessoaTeste* p = lista.AddNew();
        p->Nome = nome;
        p->Idade = idade;
        p->Endereco->Cidade = cidade;
    }
    auto nomes = [&] {
        std::string s;
        for (TPessoaTeste* p : lista) s += p->Nome + ",";
        return s;
    };
    f.OrdenaPorCampo(lista, "Endereco.Cidade", 0);
    EXPECT_EQ(nomes(), "Caio,Bia,Davi,Ana,");
    f.OrdenaPorCampo(lista, "Idade", -1);
    EXPECT_EQ(nomes(), "Davi,Caio,Ana,Bia,");  // the first 30 found stays first
    f.OrdenaPorCampo(lista, "Idade", 1);
    EXPECT_EQ(nomes(), "Bia,Caio,Ana,Davi,");

    try {
        f.OrdenaPorCampo(lista, "Nome.Cidade", 0);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Propriedade Nome não é um objeto");
    }

    plat::TObjectList<TSemPropriedades> outros;
    outros.AddNew();
    try {
        f.OrdenaPorCampo(outros, "Nome", 0);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Para usar o método \"OrdenaPorCampo\" os objetos da lista precisam herdar da classe \"Persistent\"");
    }
}

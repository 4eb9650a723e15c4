/*
 * Checks the starting state of the tax holders inside TImposto, the getter that recreates a
 * cleared II holder, and the fixed consumption table. The holder checks walk the published
 * properties through ClassInfo, so a newly published scalar is covered without editing the test.
 * Reads through property paths and copies must go through the same getter as direct calls.
 */
#include <gtest/gtest.h>

#include "pos-records/tax/imposto.h"
#include "pos-records/tax/tabelaconsumo.h"

namespace {
// Every published scalar of the holder is zero, empty or false.
void EsperaZerado(const plat::TObject& obj, const std::string& excecao = "") {
    for (const plat::PropInfo* p : obj.ClassInfo()->Properties()) {
        // Nested objects have no scalar value to compare and are skipped, so a caller must check
        // them separately. The excepted name is for a field whose starting value is not zero.
        if (p->Kind() == plat::PropKind::Object || p->Name() == excecao) continue;
        const plat::Variant v = p->GetValue(obj);
        if (p->Kind() == plat::PropKind::String) {
            EXPECT_EQ(v.AsString(), "") << obj.ClassName() << "." << p->Name();
        } else {
            // Numbers and booleans share this branch, since false reads as 0.
            EXPECT_EQ(v.AsDouble(), 0) << obj.ClassName() << "." << p->Name();
        }
    }
}
}

TEST(Imposto, NovoTemOsDezDetentoresZerados) {
    TImposto imposto;
    EXPECT_EQ(imposto.CFOP, "");
    EXPECT_EQ(imposto.NCM, "");
    int objetos = 0;
    for (const plat::PropInfo* p : imposto.ClassInfo()->Properties()) {
        if (p->Kind() != plat::PropKind::Object) continue;
        ++objetos;
        const plat::TObject* detentor = p->GetObject(imposto);
        ASSERT_NE(detentor, nullptr) << p->Name();
        EsperaZerado(*detentor, "MotivoDesoneracao");
    }
    EXPECT_EQ(objetos, 10);
    EXPECT_EQ(imposto.ICMS->MotivoDesoneracao, 9);
    // These three hang below ICMS, and EsperaZerado passes over object properties, so the loop
    // above did not look inside them.
    for (const TFCP* fcp : {imposto.ICMS->FCP.get(), imposto.ICMS->FCPST.get(), imposto.ICMS->FCPSTFora.get()}) {
        ASSERT_NE(fcp, nullptr);
        EsperaZerado(*fcp);
    }
    // The count includes object properties as well as scalars. Publishing or removing a property
    // of ICMS changes it.
    EXPECT_EQ(imposto.ICMS->ClassInfo()->Properties().size(), 74u);
}

TEST(Imposto, IIAusenteRecriadoNaLeitura) {
    TImposto imposto;
    // The 10 marks the first holder: reading 0 after the clear proves that a new one was made.
    imposto.GetII()->Valor = 10;
    imposto.SetII(nullptr);
    TII* ii = imposto.GetII();
    ASSERT_NE(ii, nullptr);
    EXPECT_EQ(ii->Valor, 0);
    EXPECT_EQ(ii->AFRMM, 0);
    EXPECT_EQ(ii->DespAdu, 0);
    EXPECT_EQ(ii->Siscomex, 0);
    // The second read must return the same pointer; a getter that built a holder on each call
    // would lose values written to the earlier one.
    EXPECT_EQ(imposto.GetII(), ii);
}

// Copies and property paths read the holder as the getter does: after it was cleared, a zeroed
// holder, kept, never nothing.
TEST(Imposto, IIPublicadoLidoPeloGetter) {
    TImposto imposto;
    const plat::PropInfo* p = imposto.ClassInfo()->FindProperty("II");
    ASSERT_NE(p, nullptr);

    imposto.SetII(nullptr);
    plat::TObject* lido = p->GetObject(imposto);
    ASSERT_NE(lido, nullptr);
    EsperaZerado(*lido);
    EXPECT_EQ(lido, imposto.GetII());

    imposto.SetII(nullptr);
    EXPECT_EQ(plat::GetPropertyPath(imposto, "II.Valor").AsDouble(), 0);
    EXPECT_FALSE(plat::GetPropertyPath(imposto, "II.Valor").IsNull());
    TII* criado = imposto.GetII();
    criado->Siscomex = 7.5;
    EXPECT_EQ(plat::GetPropertyPath(imposto, "II.Siscomex").AsDouble(), 7.5);

    imposto.SetII(nullptr);
    // The source has no II at this moment. The copy must still end up with a holder, and its own
    // one, since sharing would let a change in one record reach the other.
    std::unique_ptr<plat::TObject> copia = plat::CopyObject(imposto);
    TImposto& c = static_cast<TImposto&>(*copia);
    const plat::TObject* daCopia = p->GetObject(c);
    ASSERT_NE(daCopia, nullptr);
    EXPECT_EQ(daCopia, c.GetII());
    EXPECT_NE(imposto.GetII(), c.GetII());

    // Writes and clears go to the holder itself.
    auto novo = std::make_unique<TII>();
    novo->AFRMM = 3;
    // Ownership of the new holder passes to imposto here, so novo is empty afterwards.
    p->SetObject(imposto, std::move(novo));
    EXPECT_EQ(imposto.GetII()->AFRMM, 3);
    p->Clear(imposto);
    EXPECT_EQ(imposto.GetII()->AFRMM, 0);
}

TEST(TabelaConsumo, VinteECincoEntradasNaOrdem) {
    const TListaTabelaConsumo& t = TabelaConsumo();
    ASSERT_EQ(t.quantidade(), 25);
    EXPECT_EQ(t.item(0)->CodigoConsumo, "00");
    EXPECT_EQ(t.item(0)->Categorias, std::set<int>{1});
    EXPECT_EQ(t.item(0)->Limite, 50);
    EXPECT_EQ(t.item(7)->CodigoConsumo, "07");
    EXPECT_EQ(t.item(7)->Limite, -1);
    EXPECT_EQ(t.item(8)->Categorias, (std::set<int>{2, 3}));
    // Position and code agree at 0 and 7, but position 16 holds "80", so an entry cannot be found
    // by using its code as an index.
    EXPECT_EQ(t.item(16)->CodigoConsumo, "80");
    EXPECT_EQ(t.item(16)->Categorias, std::set<int>{4});
    EXPECT_EQ(t.item(24)->CodigoConsumo, "97");
    EXPECT_EQ(t.item(24)->Categorias, std::set<int>{0});
    EXPECT_EQ(t.item(23)->Limite, 1000);
    // Valid positions run from 0 to 24; the first one past the end must throw.
    EXPECT_THROW(t.item(25), plat::EListError);
}

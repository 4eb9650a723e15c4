/*
 * Exercises published properties: how they are described, read, written, copied and followed along
 * a dotted path, and the owning list that holds child objects. The sample classes come first, then
 * the MV_PUBLISHED tables that list their properties, then the tests. A test gets a ClassInfo from
 * a class or an object, looks up a PropInfo by name and uses it on an instance. The samples are
 * shaped for contrasts the tests rely on, such as non-zero constructor values and a child that
 * republishes a parent's name, so changing a default or a table entry alters expected results
 * further down.
 */
#include "platform/rtti/rtti.h"

#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"

using plat::PropKind;

namespace {

// The ordinals 0, 1 and 2 index the name list given to MV_PROP_ENUM in TRegistro's table, so
// reordering the enumerators means reordering that list too.
enum class TTipoDesconto { tceNaoUtiliza, tcePorDescontoConcedido, tcePorValor };

class TEstado : public plat::TPersistent {
    MV_CLASS(TEstado, plat::TPersistent)
public:
    std::string Uf;
    std::unique_ptr<TEstado> Capital;   // a class holding its own kind
};

class TBairro : public plat::TPersistent {
    MV_CLASS(TBairro, plat::TPersistent)
public:
    std::string Nome;
    int Codigo = 0;
};

// Every kind of published property; the constructor sets values a blank instance must not have.
class TRegistro : public plat::TPersistent {
    MV_CLASS(TRegistro, plat::TPersistent)
public:
    TRegistro() : Texto("padrao"), Inteiro(7), Grande(9), Real(1.5), Data(2.0), Flag(true),
                  Tipo(TTipoDesconto::tcePorValor), Estado(std::make_unique<TEstado>()) {}
    std::string Texto;
    int Inteiro;
    std::int64_t Grande;
    double Real;
    TDateTime Data;
    bool Flag;
    TTipoDesconto Tipo;
    std::unique_ptr<TEstado> Estado;
    plat::TObjectList<TBairro> Bairros;
    int codigoInterno = 0;

    // Published without a setter, so the property is computed on each read and cannot be written:
    // the constructor's Inteiro of 7 reads as 14.
    int GetDobro() const { return Inteiro * 2; }
    const std::string& GetApelido() const { return apelido_; }
    // The brackets make every pass through the setter visible. Setting "a" stores "[a]", and
    // writing that result back through the setter stores "[[a]]".
    void SetApelido(const std::string& v) { apelido_ = "[" + v + "]"; }

private:
    std::string apelido_;
};

class TRegistroFilho : public TRegistro {
    MV_CLASS(TRegistroFilho, TRegistro)
public:
    std::string Extra;
    double Inteiro2 = 0;   // published again as "Inteiro": replaces the parent's in its place
};

// Publishes nothing of its own, which shows that an empty table still yields the parent's whole
// property list.
class TSemPropriedades : public TRegistro {
    MV_CLASS(TSemPropriedades, TRegistro)
};

// An object held through a plain pointer the record deletes itself.
class TComPonteiro : public plat::TPersistent {
    MV_CLASS(TComPonteiro, plat::TPersistent)
public:
    TComPonteiro() = default;
    // SetObject hands ownership to this raw pointer, so the destructor has to free whatever was
    // set last; deleting null is harmless.
    ~TComPonteiro() override { delete Bairro; }
    TBairro* Bairro = nullptr;
};

// The pure virtual method means no instance can be built, while the class still has a ClassInfo
// and a published property.
class TAbstrata : public plat::TPersistent {
    MV_CLASS(TAbstrata, plat::TPersistent)
public:
    virtual void Faz() = 0;
    std::string Nome;
};

} // namespace

MV_PUBLISHED(TEstado, MV_PROP(Uf), MV_PROP(Capital))
MV_PUBLISHED(TBairro, MV_PROP(Nome), MV_PROP(Codigo))
MV_PUBLISHED(TRegistro,
    MV_PROP(Texto),
    MV_PROP(Inteiro),
    MV_PROP(Grande),
    MV_PROP(Real),
    MV_PROP(Data),
    MV_PROP(Flag),
    MV_PROP_ENUM(Tipo, {"tceNaoUtiliza", "tcePorDescontoConcedido", "tcePorValor"}),
    MV_PROP(Estado),
    MV_PROP(Bairros),
    MV_PROP_NAMED("CODIGO_INTERNO", codigoInterno),
    MV_PROP_READ("Dobro", &TRegistro::GetDobro),
    MV_PROP_RW("Apelido", &TRegistro::GetApelido, &TRegistro::SetApelido))
MV_PUBLISHED(TRegistroFilho, MV_PROP(Extra), MV_PROP_NAMED("Inteiro", Inteiro2))
MV_PUBLISHED(TSemPropriedades)
MV_PUBLISHED(TAbstrata, MV_PROP(Nome))
MV_PUBLISHED(TComPonteiro, MV_PROP(Bairro))

namespace {

// Keeps the order of Properties(), since the inheritance test compares positions as well as names.
std::vector<std::string> Names(const plat::ClassInfo& ci) {
    std::vector<std::string> r;
    for (auto* p : ci.Properties()) r.push_back(p->Name());
    return r;
}

TEST(Rtti, KindsAreDeducedFromTheMembers) {
    const plat::ClassInfo& ci = TRegistro::StaticClassInfo();
    // The writable flag is true where a value or object can be set: "Bairros" is false because a
    // list is filled in place, and "Dobro" because it has only a getter.
    struct Case { const char* name; PropKind kind; bool writable; };
    const Case cases[] = {
        {"Texto", PropKind::String, true},     {"Inteiro", PropKind::Integer, true},
        {"Grande", PropKind::Int64, true},     {"Real", PropKind::Double, true},
        {"Data", PropKind::DateTime, true},    {"Flag", PropKind::Boolean, true},
        {"Tipo", PropKind::Enum, true},        {"Estado", PropKind::Object, true},
        {"Bairros", PropKind::List, false},    {"CODIGO_INTERNO", PropKind::Integer, true},
        {"Dobro", PropKind::Integer, false},   {"Apelido", PropKind::String, true},
    };
    for (const Case& c : cases) {
        const plat::PropInfo* p = ci.FindProperty(c.name);
        // ASSERT rather than EXPECT, because the lines below dereference the pointer; the streamed
        // name tells which case failed.
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->Kind(), c.kind) << c.name;
        EXPECT_EQ(p->IsWritable(), c.writable) << c.name;
        EXPECT_TRUE(p->IsReadable()) << c.name;
    }
    // For an object property this is the class held, for a list the class of its items, and for a
    // plain value null.
    EXPECT_EQ(ci.FindProperty("Estado")->ObjectClass(), &TEstado::StaticClassInfo());
    EXPECT_EQ(ci.FindProperty("Bairros")->ObjectClass(), &TBairro::StaticClassInfo());
    EXPECT_EQ(ci.FindProperty("Texto")->ObjectClass(), nullptr);
    EXPECT_EQ(ci.FindProperty("codigoInterno"), nullptr);  // published under its column name only
}

TEST(Rtti, ClassNamesParentsAndInheritance) {
    TRegistroFilho f;
    // The calls go through a TObject reference, so the names and parents must come from the
    // object's real class and not from the static type.
    plat::TObject& o = f;
    EXPECT_EQ(o.ClassName(), "TRegistroFilho");
    EXPECT_EQ(o.ClassInfo()->Parent(), &TRegistro::StaticClassInfo());
    EXPECT_TRUE(o.InheritsFrom(plat::TPersistent::StaticClassInfo()));
    EXPECT_TRUE(o.InheritsFrom(plat::TObject::StaticClassInfo()));
    EXPECT_FALSE(o.InheritsFrom(TEstado::StaticClassInfo()));
    EXPECT_EQ(plat::TPersistent::StaticClassInfo().Parent(), &plat::TObject::StaticClassInfo());
    // The root has no parent, which is what ends a walk up the ancestors.
    EXPECT_EQ(plat::TObject::StaticClassInfo().Parent(), nullptr);
    EXPECT_FALSE(plat::TPersistent::StaticClassInfo().HasPublishedProperties());
}

TEST(Rtti, PropertiesAreInheritedFirstAndARepublishedNameKeepsItsPlace) {
    std::vector<std::string> parent = Names(TRegistro::StaticClassInfo());
    std::vector<std::string> child = Names(TRegistroFilho::StaticClassInfo());
    // The parent publishes 12 names and the child 13: only "Extra" is appended, because the
    // child's "Inteiro" takes over the slot the parent's already had.
    std::vector<std::string> expected = parent;
    expected.push_back("Extra");
    EXPECT_EQ(child, expected);
    EXPECT_EQ(Names(TSemPropriedades::StaticClassInfo()), parent);

    const plat::PropInfo* p = TRegistroFilho::StaticClassInfo().FindProperty("inteiro");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind(), PropKind::Double);
    // The owner is the class that published the entry in use, here the child, even though the slot
    // came from the parent.
    EXPECT_EQ(p->Owner(), &TRegistroFilho::StaticClassInfo());
    // Replacing the entry in the child must leave the parent's own table untouched.
    EXPECT_EQ(TRegistro::StaticClassInfo().FindProperty("inteiro")->Kind(), PropKind::Integer);
}

TEST(Rtti, FindPropertyIgnoresCase) {
    const plat::ClassInfo& ci = TRegistro::StaticClassInfo();
    for (const char* n : {"texto", "TEXTO", "TeXtO", "codigo_interno", "apelido"})
        EXPECT_NE(ci.FindProperty(n), nullptr) << n;
    EXPECT_EQ(ci.FindProperty(""), nullptr);
    EXPECT_EQ(ci.FindProperty("Textos"), nullptr);
    // A name far longer than any published one must simply not be found.
    EXPECT_EQ(ci.FindProperty(std::string(200, 'X')), nullptr);
    // Both spellings must give the same PropInfo object, so its address can be compared or kept.
    EXPECT_EQ(ci.FindProperty("texto"), ci.FindProperty("Texto"));
}

TEST(Rtti, GetValueGivesEachKindAndEnumerationsAsOrdinals) {
    TRegistro r;
    const plat::ClassInfo& ci = *r.ClassInfo();
    EXPECT_EQ(ci.FindProperty("Texto")->GetValue(r).AsString(), "padrao");
    EXPECT_EQ(ci.FindProperty("Inteiro")->GetValue(r).Type(), plat::VarType::Integer);
    EXPECT_EQ(ci.FindProperty("Grande")->GetValue(r).Type(), plat::VarType::Int64);
    EXPECT_EQ(ci.FindProperty("Real")->GetValue(r).AsDouble(), 1.5);
    EXPECT_EQ(ci.FindProperty("Data")->GetValue(r).Type(), plat::VarType::DateTime);
    EXPECT_EQ(ci.FindProperty("Flag")->GetValue(r).Type(), plat::VarType::Boolean);
    const plat::PropInfo* tipo = ci.FindProperty("Tipo");
    EXPECT_EQ(tipo->GetValue(r).Type(), plat::VarType::Integer);
    // GetValue gives the ordinal, 2 for tcePorValor, while GetValueText gives the name; code that
    // needs the name must not go through GetValue.
    EXPECT_EQ(tipo->GetValue(r).AsInteger(), 2);
    EXPECT_EQ(tipo->GetValueText(r), "tcePorValor");
    EXPECT_EQ(tipo->GetEnumName(1), "tcePorDescontoConcedido");
    // Ordinals run from 0 to 2, so 3 is the first one outside; it gives an empty name, and an
    // unknown name gives -1, without raising.
    EXPECT_EQ(tipo->GetEnumName(3), "");
    EXPECT_EQ(tipo->GetEnumValue("TCENAOUTILIZA"), 0);
    EXPECT_EQ(tipo->GetEnumValue("outro"), -1);
    EXPECT_EQ(ci.FindProperty("Dobro")->GetValue(r).AsInteger(), 14);
    // Objects and lists have their own accessors, which return the address of what the record
    // holds and not a copy.
    EXPECT_EQ(ci.FindProperty("Estado")->GetObject(r), r.Estado.get());
    EXPECT_EQ(ci.FindProperty("Bairros")->GetList(r), &r.Bairros);
    // Using the accessor of another kind raises, in both directions, instead of returning an empty
    // result.
    EXPECT_THROW(ci.FindProperty("Estado")->GetValue(r), plat::Exception);
    EXPECT_THROW(ci.FindProperty("Texto")->GetObject(r), plat::Exception);
}

TEST(Rtti, SetValueConvertsTheVariant) {
    // The expected text is what GetValueText returns after the write, so each case checks the
    // conversion in and the formatting out.
    struct Case { const char* prop; Variant value; const char* expected; };
    // Numbers use a decimal comma, so 2.5 becomes "2,5" and "1234,5" is read back the same way.
    // "9000000000" does not fit in 32 bits and proves the Int64 path. An enumeration takes an
    // ordinal, a name in any case, or an ordinal as text: "2" gives tcePorValor. A null Variant
    // stores the empty value of the kind, "" or 0, rather than raising.
    const Case cases[] = {
        {"Texto", Variant("não"), "não"},
        {"Texto", Variant(12), "12"},
        {"Texto", Variant(2.5), "2,5"},
        {"Inteiro", Variant("42"), "42"},
        {"Inteiro", Variant(std::int64_t{5}), "5"},
        {"Grande", Variant("9000000000"), "9000000000"},
        {"Real", Variant("1234,5"), "1234,5"},
        {"Real", Variant(3), "3"},
        {"Data", Variant("05/03/2024"), "05/03/2024"},
        {"Data", Variant(plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0)), "05/03/2024 14:03:07"},
        {"Flag", Variant(false), "False"},
        {"Flag", Variant(1), "True"},
        {"Tipo", Variant(1), "tcePorDescontoConcedido"},
        {"Tipo", Variant("tcenaoutiliza"), "tceNaoUtiliza"},
        {"Tipo", Variant("2"), "tcePorValor"},
        {"Apelido", Variant("x"), "[x]"},
        {"Texto", Variant(), ""},
        {"Inteiro", Variant(), "0"},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps one write from hiding the failure of the next.
        TRegistro r;
        const plat::PropInfo* p = r.ClassInfo()->FindProperty(c.prop);
        p->SetValue(r, c.value);
        EXPECT_EQ(p->GetValueText(r), c.expected) << c.prop << " <- " << c.value.AsString();
    }
}

TEST(Rtti, SetValueRaisesOnWhatDoesNotConvert) {
    TRegistro r;
    const plat::ClassInfo& ci = *r.ClassInfo();
    EXPECT_THROW(ci.FindProperty("Inteiro")->SetValue(r, Variant("abc")), plat::EConvertError);
    // The last valid ordinal is 2, so 3 must be refused rather than cast into the enumeration.
    EXPECT_THROW(ci.FindProperty("Tipo")->SetValue(r, Variant(3)), plat::EConvertError);
    EXPECT_THROW(ci.FindProperty("Tipo")->SetValue(r, Variant("desconhecido")), plat::EConvertError);
    EXPECT_THROW(ci.FindProperty("Dobro")->SetValue(r, Variant(1)), plat::Exception);
    // A refused write leaves the previous value, here still the constructor's.
    EXPECT_EQ(r.Inteiro, 7);
    EXPECT_EQ(r.Tipo, TTipoDesconto::tcePorValor);
}

TEST(Rtti, AssignPropertySwallowsEveryFailure) {
    TRegistro r;
    // Unlike SetValue, this reports nothing on failure, so the only sign of a bad name or value is
    // that the member did not change.
    plat::AssignProperty(r, "inteiro", Variant("15"));
    EXPECT_EQ(r.Inteiro, 15);
    plat::AssignProperty(r, "Inteiro", Variant("quinze"));   // not a number
    plat::AssignProperty(r, "NaoExiste", Variant(1));
    plat::AssignProperty(r, "Dobro", Variant(1));            // read-only
    plat::AssignProperty(r, "Estado", Variant(1));           // an object
    // The object may also be passed as a pointer, and a null one is ignored.
    plat::AssignProperty(nullptr, "Inteiro", Variant(1));
    EXPECT_EQ(r.Inteiro, 15);
    // The refused write to an object property must not release the object already held.
    EXPECT_NE(r.Estado, nullptr);
}

TEST(Rtti, NewInstanceRunsTheConstructorAndBlankInstanceZeroesEveryPublishedMember) {
    auto made = TRegistro::StaticClassInfo().NewInstance();
    auto* r = dynamic_cast<TRegistro*>(made.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Texto, "padrao");
    EXPECT_NE(r->Estado, nullptr);

    // The 7 left in Inteiro shows that the constructor does run here; the published properties are
    // emptied afterwards, so members outside the table keep their constructor values.
    auto blank = TRegistroFilho::StaticClassInfo().NewBlankInstance();
    auto* b = dynamic_cast<TRegistroFilho*>(blank.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Texto, "");
    EXPECT_EQ(b->Inteiro, 7);   // hidden by the child's "Inteiro": not published in the child
    EXPECT_EQ(b->Inteiro2, 0);
    EXPECT_EQ(b->Grande, 0);
    EXPECT_EQ(b->Real, 0);
    EXPECT_EQ(b->Data, TDateTime());
    EXPECT_FALSE(b->Flag);
    EXPECT_EQ(b->Tipo, TTipoDesconto::tceNaoUtiliza);
    EXPECT_EQ(b->Estado, nullptr);
    EXPECT_EQ(b->Bairros.Count(), 0);
    // Blanking goes through the setter as well: an empty string arrives and "[" + "" + "]" is
    // stored.
    EXPECT_EQ(b->GetApelido(), "[]");

    // An abstract class gives a null pointer, not an exception, so callers of either method must
    // check the result.
    EXPECT_EQ(TAbstrata::StaticClassInfo().NewInstance(), nullptr);
    EXPECT_EQ(TAbstrata::StaticClassInfo().NewBlankInstance(), nullptr);
}

TEST(Rtti, CopyObjectCopiesDeeplyIntoABlankInstance) {
    TRegistroFilho src;
    src.Texto = "Açúcar";
    // The child's table maps "Inteiro" to Inteiro2, so no published property reaches this member
    // any more.
    src.Inteiro = 99;   // hidden by the child's "Inteiro", so not copied
    src.Inteiro2 = 2.25;
    src.Real = 10.125;
    // The 250 milliseconds check that the copy keeps the date's full precision and does not pass
    // through text in whole seconds.
    src.Data = plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250);
    src.Flag = false;
    src.Tipo = TTipoDesconto::tcePorDescontoConcedido;
    src.Estado->Uf = "SP";
    // A second level of nesting shows that the copy recurses; it ends at the inner Capital, which
    // is null.
    src.Estado->Capital = std::make_unique<TEstado>();
    src.Estado->Capital->Uf = "SP-CAP";
    src.Bairros.AddNew()->Nome = "Centro";
    src.Bairros.AddNew()->Codigo = 5;
    src.SetApelido("a");
    src.Extra = "e";

    std::unique_ptr<TRegistroFilho> copy = plat::CopyObjectAs(src);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassName(), "TRegistroFilho");
    EXPECT_EQ(copy->Texto, "Açúcar");
    EXPECT_EQ(copy->Inteiro2, 2.25);
    // The 7 is the constructor's value in the new object; the 99 in the source was never read.
    EXPECT_EQ(copy->Inteiro, 7);
    EXPECT_EQ(copy->Real, 10.125);
    EXPECT_EQ(copy->Data, src.Data);
    EXPECT_FALSE(copy->Flag);
    EXPECT_EQ(copy->Tipo, TTipoDesconto::tcePorDescontoConcedido);
    EXPECT_EQ(copy->Extra, "e");
    EXPECT_EQ(copy->GetApelido(), "[[a]]");   // copied through its setter
    ASSERT_NE(copy->Estado, nullptr);
    // Different addresses with equal contents: each record owns its own child, so both can be
    // destroyed independently.
    EXPECT_NE(copy->Estado.get(), src.Estado.get());
    EXPECT_EQ(copy->Estado->Uf, "SP");
    ASSERT_NE(copy->Estado->Capital, nullptr);
    EXPECT_EQ(copy->Estado->Capital->Uf, "SP-CAP");
    EXPECT_EQ(copy->Estado->Capital->Capital, nullptr);
    ASSERT_EQ(copy->Bairros.Count(), 2);
    // List items are cloned one by one in the same order, not shared.
    EXPECT_NE(copy->Bairros[0], src.Bairros[0]);
    EXPECT_EQ(copy->Bairros[0]->Nome, "Centro");
    EXPECT_EQ(copy->Bairros[1]->Codigo, 5);

    src.Estado.reset();
    // The type is named here because it is a base of the source's class; without it the result
    // type follows the argument, as in the first copy.
    auto copy2 = plat::CopyObjectAs<TRegistro>(src);
    EXPECT_EQ(copy2->Estado, nullptr);   // an absent object stays absent, not the constructor's
}

TEST(Rtti, ObjectsHeldByPlainPointers) {
    TComPonteiro r;
    const plat::PropInfo* p = r.ClassInfo()->FindProperty("bairro");
    ASSERT_EQ(p->Kind(), PropKind::Object);
    EXPECT_EQ(p->GetObject(r), nullptr);
    auto b = std::make_unique<TBairro>();
    b->Nome = "Vila";
    // Ownership moves into the record's plain pointer, and TComPonteiro's destructor frees it from
    // then on.
    p->SetObject(r, std::move(b));
    ASSERT_NE(r.Bairro, nullptr);
    EXPECT_EQ(plat::GetPropertyPath(r, "Bairro.Nome").AsString(), "Vila");
    // The class is checked before anything is replaced, so the refused call leaves "Vila" in
    // place.
    EXPECT_THROW(p->SetObject(r, std::make_unique<TEstado>()), plat::Exception);   // not a TBairro
    EXPECT_EQ(r.Bairro->Nome, "Vila");

    p->SetObject(r, std::make_unique<TBairro>());   // the one held before is freed
    r.Bairro->Nome = "Vila";

    auto blank = TComPonteiro::StaticClassInfo().NewBlankInstance();
    // The unchecked cast is valid because the instance was built from TComPonteiro's own
    // ClassInfo.
    EXPECT_EQ(static_cast<TComPonteiro&>(*blank).Bairro, nullptr);

    auto copy = plat::CopyObjectAs(r);
    ASSERT_NE(copy->Bairro, nullptr);
    // Sharing the pointer here would make both destructors delete the same TBairro.
    EXPECT_NE(copy->Bairro, r.Bairro);
    EXPECT_EQ(copy->Bairro->Nome, "Vila");
}

TEST(Rtti, GetPropertyPathReadsThroughObjectsWithEnumerationsByName) {
    TRegistro r;
    r.Estado->Uf = "MG";
    r.Estado->Capital = std::make_unique<TEstado>();
    r.Estado->Capital->Uf = "BH";
    EXPECT_EQ(plat::GetPropertyPath(r, "Estado.Uf").AsString(), "MG");
    EXPECT_EQ(plat::GetPropertyPath(r, "estado.capital.uf").AsString(), "BH");
    // A path gives an enumeration as its name, where GetValue on the same property gives the
    // ordinal 2.
    EXPECT_EQ(plat::GetPropertyPath(r, "Tipo").AsString(), "tcePorValor");
    EXPECT_EQ(plat::GetPropertyPath(r, "Inteiro").AsInteger(), 7);
    // Estado and its Capital exist but the next Capital is null, so the walk stops there and gives
    // a null Variant instead of raising.
    EXPECT_TRUE(plat::GetPropertyPath(r, "Estado.Capital.Capital.Uf").IsNull());

    struct Case { const char* path; const char* message; };
    // Before the last step, an unknown name and a name that is not an object give the same
    // message; only an unknown last name is reported as not found.
    const Case cases[] = {
        {"Texto.Uf", "Propriedade Texto não é um objeto"},
        {"Nada.Uf", "Propriedade Nada não é um objeto"},
        {"Estado.Nada", "Propriedade Nada não encontrada"},
    };
    for (const Case& c : cases) {
        try {
            plat::GetPropertyPath(r, c.path);
            // Reached only if nothing was raised, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.path;
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(ObjectList, OwnsItsItemsAndChecksIndexes) {
    plat::TObjectList<TBairro> list;
    EXPECT_EQ(list.Add(std::make_unique<TBairro>()), 0);
    list.AddNew()->Codigo = 2;
    // Inserting at 0 shifts the two earlier items up, so after the assignments below the codes
    // stand as 1, 3, 2, out of order for the sort.
    list.Insert(0, std::make_unique<TBairro>());
    list[0]->Codigo = 1;
    list[1]->Codigo = 3;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(list[2]), 2);

    list.Sort([](const TBairro& a, const TBairro& b) { return a.Codigo < b.Codigo; });
    std::vector<int> codes;
    for (TBairro* b : list) codes.push_back(b->Codigo);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));

    // The codes go from 1, 2, 3 to 3, 2, 1. Extracting index 1 then takes out the 2, and deleting
    // index 0 drops the 3, leaving only the 1.
    list.Exchange(0, 2);
    EXPECT_EQ(list.First()->Codigo, 3);
    // Extract passes ownership to the caller, so the item stays usable after leaving the list,
    // whereas Delete destroys it.
    std::unique_ptr<TBairro> taken = list.Extract(1);
    EXPECT_EQ(taken->Codigo, 2);
    EXPECT_EQ(list.Count(), 2);
    list.Delete(0);
    EXPECT_EQ(list.Last()->Codigo, 1);

    try {
        list.Items(5);
        ADD_FAILURE();
    } catch (const plat::EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_THROW(list.Items(-1), plat::EListError);
    // One item is left, so index 1 is already outside; the check on Insert likewise refuses
    // position 3, which lies past the end.
    EXPECT_THROW(list.Delete(1), plat::EListError);
    EXPECT_THROW(list.Insert(3, nullptr), plat::EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ObjectList, TypeErasedAccessChecksTheItemClass) {
    plat::TObjectList<TBairro> list;
    plat::TObjectListBase& base = list;
    EXPECT_EQ(&base.ItemClass(), &TBairro::StaticClassInfo());
    EXPECT_EQ(base.AddObject(TBairro::StaticClassInfo().NewInstance()), 0);
    // The base interface accepts objects of other classes at compile time, so the item class can
    // only be enforced at run time; the refused object is not added and the count stays 1.
    EXPECT_THROW(base.AddObject(std::make_unique<TEstado>()), plat::Exception);
    EXPECT_EQ(base.Count(), 1);
    EXPECT_EQ(base.Item(0), list[0]);
}

} // namespace

/*
 * Walks one class through the program-wide class registry: absent at first, registered, found by
 * name, instantiated, then removed so that the registry ends as it began.
 */
#include <gtest/gtest.h>

#include "platform/rtti/registroclasses.h"

namespace {

class TRegistrada : public plat::TPersistent {
    MV_CLASS(TRegistrada, plat::TPersistent)
public:
    std::string Nome;
};

class TOutraRegistrada : public plat::TPersistent {
    MV_CLASS(TOutraRegistrada, plat::TPersistent)
};

} // namespace

MV_PUBLISHED(TRegistrada, MV_PROP(Nome))
MV_PUBLISHED(TOutraRegistrada)

namespace {

TEST(RegistroClasses, RegistraAchaSemCaixaERemove) {
    EXPECT_EQ(plat::GetClass("TRegistrada"), nullptr);
    plat::RegisterClass(TRegistrada::StaticClassInfo());
    // The second registration must change nothing: one UnRegisterClass further down still has to
    // make the name unknown, so registrations are not counted.
    plat::RegisterClass(TRegistrada::StaticClassInfo());
    EXPECT_EQ(plat::GetClass("tregistrada"), &TRegistrada::StaticClassInfo());
    auto objeto = plat::GetClass("TRegistrada")->NewInstance();
    EXPECT_NE(dynamic_cast<TRegistrada*>(objeto.get()), nullptr);

    plat::UnRegisterClass(TOutraRegistrada::StaticClassInfo());  // not registered: nothing changes
    EXPECT_NE(plat::GetClass("TRegistrada"), nullptr);
    plat::UnRegisterClass(TRegistrada::StaticClassInfo());
    EXPECT_EQ(plat::GetClass("TRegistrada"), nullptr);
}

} // namespace

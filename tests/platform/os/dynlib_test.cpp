/*
 * Checks that a shared library opens by full path, by a Windows name looked up beside the
 * executable, or by a plain system name, and that functions are then resolved by name. A failed
 * load does not throw from the constructor: the object keeps the message, and Symbol or Require
 * raises it when the library is first needed. The tests therefore ask Loaded() before they call
 * through a symbol.
 */
#include "platform/os/dynlib.h"

#include <gtest/gtest.h>

#include "platform/os/paths.h"
#include "tempdir.h"

namespace {

using ostest::ScopedEnv;

TEST(SharedLibrary, LoadsByPathAndResolvesFunctions) {
    plat::SharedLibrary lib(MV_TESTLIB_PATH);
    ASSERT_TRUE(lib.Loaded()) << lib.ErrorMessage();
    EXPECT_EQ(lib.ErrorMessage(), "");
    auto* soma = lib.Symbol<int(int, int)>("mv_soma");
    EXPECT_EQ(soma(2, 3), 5);
    // A missing function is null from TrySymbol but an exception from Symbol, so only the first
    // needs a null check.
    EXPECT_EQ(lib.TrySymbol<int(int, int)>("nao_existe"), nullptr);
    try {
        lib.Symbol<void()>("Daruma_Abre");
        ADD_FAILURE();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), std::string("Função Daruma_Abre não encontrada em ") + MV_TESTLIB_PATH);
    }
}

TEST(SharedLibrary, AWindowsNameIsFoundBesideTheExecutable) {
    ScopedEnv env("MV_EXE_DIR", plat::ExtractFilePath(MV_TESTLIB_PATH));
    plat::SharedLibrary lib("mvtestlib.dll");   // the file is libMvTestLib.so
    ASSERT_TRUE(lib.Loaded()) << lib.ErrorMessage();
    EXPECT_EQ(lib.Path(), std::string(MV_TESTLIB_PATH));
    EXPECT_EQ(lib.Symbol<int(int, int)>("mv_soma")(40, 2), 42);

    plat::SharedLibrary moved(std::move(lib));
    EXPECT_TRUE(moved.Loaded());
    // Moving empties the source, so the loaded library has one owner at a time.
    EXPECT_FALSE(lib.Loaded());
    EXPECT_EQ(moved.Symbol<int(int, int)>("mv_soma")(1, 1), 2);
}

TEST(SharedLibrary, SystemLibrariesLoadByName) {
    plat::SharedLibrary lib("libm.so.6");
    ASSERT_TRUE(lib.Loaded()) << lib.ErrorMessage();
    EXPECT_NE(lib.Address("cos"), nullptr);
}

TEST(SharedLibrary, AMissingLibraryIsReportedByName) {
    ostest::TempDir dir;
    ScopedEnv env("MV_EXE_DIR", dir.Path());
    plat::SharedLibrary lib("Fabricante.dll");
    EXPECT_FALSE(lib.Loaded());
    // rfind from position 0 is a starts-with test; the loader's own reason follows the prefix and
    // varies.
    EXPECT_EQ(lib.ErrorMessage().rfind("Não foi possível carregar a biblioteca Fabricante.dll: ", 0), 0u)
        << lib.ErrorMessage();
    EXPECT_NE(lib.ErrorMessage().find("Fabricante.dll"), std::string::npos);
    EXPECT_EQ(lib.Address("x"), nullptr);
    EXPECT_THROW(lib.Require(), plat::Exception);
    try {
        lib.Symbol<void()>("x");
        ADD_FAILURE();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), lib.ErrorMessage());
    }
}

} // namespace

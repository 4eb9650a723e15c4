/*
 * Checks how a vendor's Windows library name becomes a local file name, and that the file is
 * loaded from one folder alone. FileName consults a table shared by the process, to which
 * RegisterName adds. Open looks for that file in Folder(), returns null on failure and leaves the
 * reason in LastError.
 */
#include "platform/os/vendorlib.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/paths.h"
#include "tempdir.h"

namespace {

using ostest::ScopedEnv;
using ostest::TempDir;

TEST(VendorLibrary, NameTableMapsWindowsNamesWithoutRegardToCase) {
    EXPECT_EQ(plat::VendorLibrary::FileName("SWECF.DLL"), "libswecf.so");
    EXPECT_EQ(plat::VendorLibrary::FileName("ecf32m.dll"), "libecf32m.so");
    EXPECT_EQ(plat::VendorLibrary::FileName("InterfaceEpson.dll"), "libinterfaceepson.so");
    EXPECT_EQ(plat::VendorLibrary::FileName("Daruma32.DLL"), "libdaruma32.so");
    // A name that was not registered gets "lib" in front, lower case and ".so".
    EXPECT_EQ(plat::VendorLibrary::FileName("Outra.DLL"), "liboutra.so");
    plat::VendorLibrary::RegisterName("Elgin.DLL", "libelginfiscal.so");
    EXPECT_EQ(plat::VendorLibrary::FileName("ELGIN.dll"), "libelginfiscal.so");
}

TEST(VendorLibrary, OnlyItsFolderIsSearched) {
    TempDir exe, pasta;
    ScopedEnv exeDir("MV_EXE_DIR", exe.Path());
    ScopedEnv libDir("MV_VENDOR_LIB_DIR", std::nullopt);
    // Without the variable the folder is libs/ under the executable's.
    EXPECT_EQ(plat::VendorLibrary::Folder(), exe.Path() + "libs/");
    plat::VendorLibrary::RegisterName("MVTESTE.DLL", "libMvTestLib.so");
    // Beside the executable is not the folder.
    std::filesystem::copy_file(MV_TESTLIB_PATH, exe / "libMvTestLib.so");
    EXPECT_EQ(plat::VendorLibrary::Open("MVTESTE.DLL"), nullptr);

    ScopedEnv outra("MV_VENDOR_LIB_DIR", pasta.Path());
    EXPECT_EQ(plat::VendorLibrary::Open("MVTESTE.DLL"), nullptr);
    EXPECT_NE(plat::VendorLibrary::LastError().find("libMvTestLib.so"), std::string::npos);
    std::filesystem::copy_file(MV_TESTLIB_PATH, pasta / "libMvTestLib.so");
    // The same name failed twice above, so a failure must not be remembered: once the file is
    // there, Open succeeds.
    plat::VendorLibrary* lib = plat::VendorLibrary::Open("mvteste.dll");
    ASSERT_NE(lib, nullptr) << plat::VendorLibrary::LastError();
    EXPECT_EQ(lib->Path(), pasta / "libMvTestLib.so");
    EXPECT_EQ(lib->Function<int(int, int)>("mv_soma")(2, 3), 5);
    EXPECT_EQ(lib->Address("nao_existe"), nullptr);
    // Ordinal 3 is looked up as the exported name ordinal_3, which triples its argument: 5 gives
    // 15. Nothing is exported for 7, so the result is null.
    EXPECT_EQ(lib->FunctionByOrdinal<int(int)>(3)(5), 15);
    EXPECT_EQ(lib->FunctionByOrdinal<int(int)>(7), nullptr);
    // Kept for the process: the same object every time.
    EXPECT_EQ(plat::VendorLibrary::Open("MVTESTE.DLL"), lib);
}

} // namespace

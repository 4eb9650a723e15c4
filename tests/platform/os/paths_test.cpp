/*
 * Checks how paths are found and taken apart: the executable's folder, names matched on disk
 * without regard to case, stored Windows paths mapped to local ones, and the splitting of names.
 * MV_EXE_DIR and MV_DRIVE_ROOT steer the lookups, and the tests point them at temporary folders
 * holding a few files of known spelling. The mapping works on paths that do not exist yet, because
 * callers may be about to create them. The splitting routines work on the text alone.
 */
#include "platform/os/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/files.h"
#include "tempdir.h"

namespace {

using ostest::ScopedEnv;
using ostest::TempDir;

TEST(Paths, ExeDirIsTheExecutablesFolderUnlessOverridden) {
    {
        // Removes the variable for this block, so a value from the surrounding environment cannot
        // decide the result.
        ScopedEnv env("MV_EXE_DIR", std::nullopt);
        std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        // The folder keeps its closing slash, so a file name can be appended directly: "/a/b"
        // gives "/a/".
        EXPECT_EQ(plat::ExeDir(), exe.substr(0, exe.rfind('/') + 1));
        EXPECT_EQ(plat::ExePath(), exe);
    }
    {
        ScopedEnv env("MV_EXE_DIR", std::string("/opt/mirvano"));
        EXPECT_EQ(plat::ExeDir(), "/opt/mirvano/");
    }
    {
        ScopedEnv env("MV_EXE_DIR", std::string(""));
        // An empty override must not become the root folder, which is what adding the closing
        // delimiter to an empty string would give.
        EXPECT_NE(plat::ExeDir(), "/");
    }
}

TEST(Paths, BesideExeFindsTheFileWithoutRegardToCase) {
    TempDir dir;
    ScopedEnv env("MV_EXE_DIR", dir.Path());
    plat::WriteFileBytes(dir / "MirvanoECF.Ini", "x");
    ASSERT_TRUE(plat::ForceDirectories(dir / "Arquivos Fiscais"));
    plat::WriteFileBytes(dir / "Arquivos Fiscais/Espelho.TXT", "x");

    // The result carries the spelling found on disk, not the one asked for, since the file system
    // tells the two apart.
    EXPECT_EQ(plat::BesideExe("MirvanoECF.ini"), dir / "MirvanoECF.Ini");
    EXPECT_EQ(plat::BesideExe("MIRVANOECF.INI"), dir / "MirvanoECF.Ini");
    EXPECT_EQ(plat::BesideExe("MirvanoECF.Ini"), dir / "MirvanoECF.Ini");
    EXPECT_EQ(plat::BesideExe("arquivos fiscais\\espelho.txt"), dir / "Arquivos Fiscais/Espelho.TXT");
    EXPECT_EQ(plat::BesideExe("Novo.ini"), dir / "Novo.ini");
    // Matching goes part by part: the existing folder takes its real spelling, and from the first
    // part not found the rest stays as given, with backslashes turned into slashes.
    EXPECT_EQ(plat::BesideExe("arquivos fiscais\\Novo\\a.txt"), dir / "Arquivos Fiscais/Novo/a.txt");
}

TEST(Paths, MapWindowsPathPlacesDrivesAndMatchesCase) {
    TempDir exe;
    TempDir root;
    ASSERT_TRUE(plat::ForceDirectories(exe / "Mirvano/Xml"));
    ASSERT_TRUE(plat::ForceDirectories(root / "d/Dados"));
    ScopedEnv envExe("MV_EXE_DIR", exe.Path());
    {
        ScopedEnv envRoot("MV_DRIVE_ROOT", std::nullopt);
        struct Case { const char* stored; std::string expected; };
        // With no drive root, C: and D: both land in the executable's folder, and so do relative
        // and network paths. "c:\MIRVANO\xml\a.xml" loses its drive, Mirvano and Xml take their
        // spelling on disk, and a.xml stays as it is. A path that is already absolute here, or
        // empty, comes back unchanged.
        const Case cases[] = {
            {"C:\\Mirvano\\Xml\\a.xml", exe / "Mirvano/Xml/a.xml"},
            {"c:\\MIRVANO\\xml\\a.xml", exe / "Mirvano/Xml/a.xml"},
            {"C:/Mirvano/Xml/", exe / "Mirvano/Xml/"},
            {"D:Mirvano", exe / "Mirvano"},
            {"Xml\\a.xml", exe / "Xml/a.xml"},
            {"mirvano\\XML", exe / "Mirvano/Xml"},
            {"/var/tmp/x", "/var/tmp/x"},
            {"\\\\servidor\\pasta\\a.txt", exe / "servidor/pasta/a.txt"},
            {"", ""},
        };
        for (const Case& c : cases) EXPECT_EQ(plat::MapWindowsPath(c.stored), c.expected) << c.stored;
    }
    {
        ScopedEnv envRoot("MV_DRIVE_ROOT", root.Path());
        // With a drive root each letter becomes a lower-case folder under it: D:\DADOS\base.fdb
        // goes to d/Dados/base.fdb. Relative paths still start at the executable's folder.
        EXPECT_EQ(plat::MapWindowsPath("D:\\DADOS\\base.fdb"), root / "d/Dados/base.fdb");
        // There is no folder c here; the mapping does not need one.
        EXPECT_EQ(plat::MapWindowsPath("C:\\Mirvano"), root / "c/Mirvano");
        EXPECT_EQ(plat::MapWindowsPath("Xml\\a.xml"), exe / "Xml/a.xml");
    }
}

TEST(Paths, FileNameRoutines) {
    struct Case { const char* path; const char* name; const char* filePath; const char* dir; const char* ext; };
    // Both separators count. The folder without its closing separator keeps it at a root, "/" or
    // "C:\", where dropping it would change the meaning. The extension starts at the last dot of
    // the name, so the dot in "/a/b.d/c" gives none.
    const Case cases[] = {
        {"/a/b/c.txt", "c.txt", "/a/b/", "/a/b", ".txt"},
        {"C:\\Mirvano\\Mirvano.ini", "Mirvano.ini", "C:\\Mirvano\\", "C:\\Mirvano", ".ini"},
        {"c.tar.gz", "c.tar.gz", "", "", ".gz"},
        {"/a/b.d/c", "c", "/a/b.d/", "/a/b.d", ""},
        {"/a/", "", "/a/", "/a", ""},
        {"/c", "c", "/", "/", ""},
        {"C:\\x", "x", "C:\\", "C:\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(plat::ExtractFilePath(c.path), c.filePath) << c.path;
        EXPECT_EQ(plat::ExtractFileDir(c.path), c.dir) << c.path;
        EXPECT_EQ(plat::ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(plat::ChangeFileExt("/a/b.xml", ".pdf"), "/a/b.pdf");
    // The dot belongs to the folder, so the extension is added rather than replaced.
    EXPECT_EQ(plat::ChangeFileExt("/a.d/b", ".pdf"), "/a.d/b.pdf");
    EXPECT_EQ(plat::ChangeFileExt("b.xml", ""), "b");
    EXPECT_EQ(plat::IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(plat::IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(plat::IncludeTrailingPathDelimiter("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(plat::IncludeTrailingPathDelimiter(""), "/");
    // Repeated closing slashes all go, but the root keeps its own.
    EXPECT_EQ(plat::ExcludeTrailingPathDelimiter("/a//"), "/a");
    EXPECT_EQ(plat::ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(Paths, ExistenceAndForceDirectories) {
    TempDir dir;
    EXPECT_TRUE(plat::DirectoryExists(dir.Path()));
    EXPECT_FALSE(plat::FileExists(dir.Path()));
    EXPECT_TRUE(plat::ForceDirectories(dir / "a/b/c/"));
    EXPECT_TRUE(plat::DirectoryExists(dir / "a/b/c"));
    // Folders that already exist count as success, so callers need not check first.
    EXPECT_TRUE(plat::ForceDirectories(dir / "a/b/c"));
    plat::WriteFileBytes(dir / "a/f", "");
    EXPECT_TRUE(plat::FileExists(dir / "a/f"));
    EXPECT_FALSE(plat::DirectoryExists(dir / "a/f"));
    // A file stands where a folder is needed: the answer is false, not an exception.
    EXPECT_FALSE(plat::ForceDirectories(dir / "a/f/g"));
    EXPECT_FALSE(plat::FileExists(dir / "nada"));
    EXPECT_FALSE(plat::FileExists(""));
}

} // namespace

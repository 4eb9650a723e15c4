/*
 * Checks the file helpers against real files in a folder made for each test: raw bytes,
 * permissions, times, copies, masks and listings. Reading, writing, restricting and making
 * temporary files report failure by exception, while copying, renaming, deleting and setting times
 * return false. The tests usually write a file, act on it and read it back, so most of them also
 * lean on WriteFileBytes and ReadFileBytes.
 */
#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/datetime/datetime.h"
#include "platform/os/paths.h"
#include "tempdir.h"

namespace {

using ostest::TempDir;

TEST(Files, WholeFileBytesRoundTripUnchanged) {
    TempDir dir;
    const char raw[] = "a\0b\r\nç\xE3\xFF";
    // The length is given because the text holds a NUL: built from the pointer alone, the string
    // would stop after "a". The minus one drops the literal's closing NUL.
    std::string data(raw, sizeof raw - 1);
    plat::WriteFileBytes(dir / "f.bin", data);
    EXPECT_EQ(plat::ReadFileBytes(dir / "f.bin"), data);
    plat::AppendToFile(dir / "f.bin", "++");
    plat::AppendToFile(dir / "novo.txt", "x");
    EXPECT_EQ(plat::ReadFileBytes(dir / "f.bin"), data + "++");
    EXPECT_EQ(plat::ReadFileBytes(dir / "novo.txt"), "x");
    // Writing nothing still truncates the file. Size 0 means an empty file and -1 a missing one,
    // so callers must not treat them alike.
    plat::WriteFileBytes(dir / "f.bin", "");
    EXPECT_EQ(plat::FileSize(dir / "f.bin"), 0);
    EXPECT_EQ(plat::FileSize(dir / "nada"), -1);
}

TEST(Files, FailuresRaiseNamingTheFile) {
    TempDir dir;
    try {
        plat::ReadFileBytes(dir / "nada.txt");
        ADD_FAILURE();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + (dir / "nada.txt") + "\". No such file or directory");
    }
    EXPECT_THROW(plat::WriteFileBytes(dir / "sem/pasta.txt", "x"), plat::Exception);
    EXPECT_THROW(plat::ReplaceFileAtomic(dir / "sem/pasta.txt", "x"), plat::Exception);
    // On Linux a folder can be opened for reading and fails only at the first read, so an error
    // there has to raise too, not just one from the open.
    EXPECT_THROW(plat::ReadFileBytes(dir.Path()), plat::Exception);
}

// A file of secrets stays its owner's through later atomic writes; its content is kept.
TEST(Files, RestrictToOwnerCreatesOrTightensAndAtomicWritesKeepIt) {
    TempDir dir;
    const std::string novo = dir / "novo.ini";
    // A file that does not exist yet is not open to others, and asking does not raise.
    EXPECT_FALSE(plat::FileOpenToOthers(novo));
    plat::RestrictToOwner(novo);
    struct stat st;
    ASSERT_EQ(::stat(novo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(plat::FileSize(novo), 0);

    const std::string velho = dir / "velho.ini";
    plat::WriteFileBytes(velho, "[Email]\r\n");
    ::chmod(velho.c_str(), 0664);
    // 0664 lets the group read and write and others read; any such bit is more than the owner's
    // 0600.
    EXPECT_TRUE(plat::FileOpenToOthers(velho));
    plat::RestrictToOwner(velho);
    EXPECT_FALSE(plat::FileOpenToOthers(velho));
    ASSERT_EQ(::stat(velho.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    plat::ReplaceFileAtomic(velho, "[Email]\r\nDe=a@b.com\r\n");
    EXPECT_FALSE(plat::FileOpenToOthers(velho));
    EXPECT_EQ(plat::ReadFileBytes(velho), "[Email]\r\nDe=a@b.com\r\n");

    EXPECT_THROW(plat::RestrictToOwner(dir / "sem/pasta.ini"), plat::Exception);
}

TEST(Files, ReplaceFileAtomicKeepsPermissionsAndLeavesNothingBehind) {
    TempDir dir;
    std::string f = dir / "Mirvano.ini";
    plat::WriteFileBytes(f, "velho");
    ::chmod(f.c_str(), 0640);
    plat::ReplaceFileAtomic(f, "novo");
    EXPECT_EQ(plat::ReadFileBytes(f), "novo");
    struct stat st;
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // 0640 differs from the 0644 a new file usually gets, so a replacement that did not carry the
    // old mode over would show here.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    plat::ReplaceFileAtomic(dir / "criado.ini", "c");
    // The exact list proves that no temporary file stayed in the folder. Upper case sorts before
    // lower case, so "M" comes ahead of "c".
    EXPECT_EQ(plat::ListDirectory(dir.Path(), "*", plat::ListKind::All),
              (std::vector<std::string>{"Mirvano.ini", "criado.ini"}));
}

TEST(Files, CopyKeepsTheModificationTime) {
    TempDir dir;
    std::string from = dir / "a.txt", to = dir / "b.txt";
    plat::WriteFileBytes(from, "conteúdo");
    // A date long past, so that a copy stamped with the current time cannot pass.
    TDateTime when = plat::EncodeDateTime(2020, 1, 2, 3, 4, 5, 0);
    ASSERT_TRUE(plat::SetFileAge(from, when));
    ASSERT_TRUE(plat::CopyFileKeepTime(from, to));
    EXPECT_EQ(plat::ReadFileBytes(to), "conteúdo");
    EXPECT_EQ(plat::FileAge(to), when);

    plat::WriteFileBytes(to, "outro");
    // With true as the third argument an existing target is refused and its content kept; with
    // false it is overwritten.
    EXPECT_FALSE(plat::CopyFileKeepTime(from, to, true));
    EXPECT_EQ(plat::ReadFileBytes(to), "outro");
    EXPECT_TRUE(plat::CopyFileKeepTime(from, to, false));
    EXPECT_EQ(plat::ReadFileBytes(to), "conteúdo");
    // A missing source must fail before the target is created, or an empty c.txt would be left.
    EXPECT_FALSE(plat::CopyFileKeepTime(dir / "nada", dir / "c.txt"));
    EXPECT_FALSE(plat::FileExists(dir / "c.txt"));
}

TEST(Files, CopyOntoItselfFailsAndKeepsTheContent) {
    TempDir dir;
    std::string from = dir / "a.txt";
    plat::WriteFileBytes(from, "conteúdo");
    ASSERT_EQ(::symlink(from.c_str(), (dir / "link.txt").c_str()), 0);
    // Three spellings of one file: the same path, a symbolic link and a path with "./". Comparing
    // the strings would catch only the first, and opening the target for writing would empty the
    // source before it was read.
    for (const std::string& to : {from, dir / "link.txt", dir / "./a.txt"}) {
        EXPECT_FALSE(plat::CopyFileKeepTime(from, to, false)) << to;
        EXPECT_EQ(plat::ReadFileBytes(from), "conteúdo") << to;
    }
}

TEST(Files, FileAgeIsLocalTimeToTheMillisecond) {
    TempDir dir;
    std::string f = dir / "a.txt";
    TDateTime age;
    EXPECT_FALSE(plat::FileAge(f, age));
    // On failure the output argument holds the default value, not whatever it had before.
    EXPECT_EQ(age, TDateTime());
    plat::WriteFileBytes(f, "");
    // One time carries 250 ms, which whole-second storage would lose. March and July fall under
    // different offsets in zones that change their clocks, so the local conversion must use the
    // offset of the date itself. The comparison is on text, which leaves out differences below a
    // millisecond.
    for (TDateTime t : {plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250), plat::EncodeDateTime(2024, 7, 1, 0, 0, 0, 0)}) {
        ASSERT_TRUE(plat::SetFileAge(f, t));
        ASSERT_TRUE(plat::FileAge(f, age));
        EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", age), plat::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", t));
    }
    EXPECT_FALSE(plat::SetFileAge(dir / "nada", TDateTime(45000.0)));
}

TEST(Files, RenameAndDelete) {
    TempDir dir;
    plat::WriteFileBytes(dir / "a", "1");
    plat::WriteFileBytes(dir / "b", "2");
    // The system's rename silently replaces an existing target, so this refusal has to come from
    // RenameFile itself.
    EXPECT_FALSE(plat::RenameFile(dir / "a", dir / "b"));   // an existing target stays
    EXPECT_EQ(plat::ReadFileBytes(dir / "b"), "2");
    EXPECT_TRUE(plat::RenameFile(dir / "a", dir / "c"));
    EXPECT_FALSE(plat::FileExists(dir / "a"));
    EXPECT_TRUE(plat::DeleteFile(dir / "c"));
    EXPECT_FALSE(plat::DeleteFile(dir / "c"));
}

TEST(Files, MasksMatchWithoutRegardToCase) {
    struct Case { const char* name; const char* mask; bool match; };
    // "*.*" also matches a name without a dot, as on Windows, and "?" stands for exactly one
    // character. "*abc" on "abcabc" needs backtracking: the first "abc" fits but leaves text over,
    // so the star must grow to take it. An empty mask does not match "x".
    const Case cases[] = {
        {"NOTA.XML", "*.xml", true},   {"nota.xml", "*.XML", true},   {"nota.xml.bak", "*.xml", false},
        {"nota", "*.*", true},         {"nota", "*", true},           {"a1.txt", "a?.txt", true},
        {"a12.txt", "a?.txt", false},  {"LOG_SINC_JAVA_01.01.2024.LOG", "log_sinc_*.log", true},
        {"abcabc", "*abc", true},      {"ab", "a*b*c", false},        {"", "*", true},
        {"x", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Files, ListDirectoryByMaskAndKind) {
    TempDir dir;
    for (const char* n : {"b.txt", "A.TXT", "c.xml"}) plat::WriteFileBytes(dir / n, "");
    ASSERT_TRUE(plat::ForceDirectories(dir / "sub.txt"));
    using V = std::vector<std::string>;
    // Without a kind only files are listed, so the folder sub.txt is left out although its name
    // fits the mask.
    EXPECT_EQ(plat::ListDirectory(dir.Path(), "*.txt"), (V{"A.TXT", "b.txt"}));
    EXPECT_EQ(plat::ListDirectory(dir.Path(), "*.txt", plat::ListKind::Directories), (V{"sub.txt"}));
    EXPECT_EQ(plat::ListDirectory(dir.Path(), "*.txt", plat::ListKind::All), (V{"A.TXT", "b.txt", "sub.txt"}));
    EXPECT_EQ(plat::ListDirectory(dir.Path()), (V{"A.TXT", "b.txt", "c.xml"}));
    // A missing folder gives an empty list, the same answer as a folder with no match.
    EXPECT_EQ(plat::ListDirectory(dir / "nada"), V{});
}

TEST(Files, UniqueTempFilesAreNewAndDistinct) {
    TempDir dir;
    std::string a = plat::UniqueTempFile("mv", dir.Path());
    std::string b = plat::UniqueTempFile("mv", dir.Path());
    EXPECT_NE(a, b);
    EXPECT_EQ(plat::ExtractFilePath(a), dir.Path());
    EXPECT_EQ(plat::ExtractFileName(a).substr(0, 2), "mv");
    // The call creates the empty file, not just a name, which keeps the name taken for the next
    // call.
    EXPECT_EQ(plat::FileSize(a), 0);
    std::string t = plat::UniqueTempFile("x");
    EXPECT_TRUE(plat::FileExists(t));
    // This one was made outside the test's folder, so nothing else would remove it.
    plat::DeleteFile(t);
    EXPECT_THROW(plat::UniqueTempFile("x", dir / "nada"), plat::Exception);
}

} // namespace

/*
 * Runs real system programs to check starting, feeding, waiting for and ending a child process,
 * then the splitting of a Windows command line into words. StartProcess takes the program, its
 * arguments and the options; the tests wait with WaitFor and read the exit code and captured text
 * once it reports Exited. Until then the exit code is -1. A program that cannot be started raises
 * from StartProcess, so there is no process object to ask.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/os/files.h"
#include "tempdir.h"

namespace {

using plat::ProcessOptions;
using plat::WaitResult;

// Common starting options: both streams captured, each on its own. Tests that need input, a folder
// or variables add them to the copy returned.
ProcessOptions Capture() {
    ProcessOptions o;
    o.captureOutput = true;
    o.captureError = true;
    return o;
}

TEST(Process, RunsWithAnArgumentVectorAndCapturesOutput) {
    // Shell characters reach the program as they are: nothing interprets them.
    auto p = plat::StartProcess("/bin/echo", {"olá", "$HOME;", "a b"}, Capture());
    // An assertion that stops the test, because the exit code and output mean nothing until the
    // program has ended.
    ASSERT_EQ(p->WaitFor(10000), WaitResult::Exited);
    EXPECT_EQ(p->ExitCode(), 0);
    EXPECT_FALSE(p->Signaled());
    EXPECT_FALSE(p->Running());
    EXPECT_EQ(p->Output(), "olá $HOME; a b\n");
    EXPECT_EQ(p->ErrorOutput(), "");
}

TEST(Process, ReportsExitCodesAndStandardError) {
    struct Case { const char* script; int code; const char* out; const char* err; };
    const Case cases[] = {
        {"exit 3", 3, "", ""},
        {"echo saida; echo erro >&2; exit 1", 1, "saida\n", "erro\n"},
        {"true", 0, "", ""},
    };
    for (const Case& c : cases) {
        auto p = plat::StartProcess("/bin/sh", {"-c", c.script}, Capture());
        ASSERT_EQ(p->WaitFor(10000), WaitResult::Exited) << c.script;
        EXPECT_EQ(p->ExitCode(), c.code) << c.script;
        EXPECT_EQ(p->Output(), c.out) << c.script;
        EXPECT_EQ(p->ErrorOutput(), c.err) << c.script;
    }
}

TEST(Process, LargeInputAndOutputDoNotDeadlock) {
    ProcessOptions o = Capture();
    o.withStdin = true;
    // 3 MiB is far more than a pipe holds. cat writes while it reads, so a parent that sent all
    // the input before reading any output would block, and cat with it.
    o.stdinText.assign(3 * 1024 * 1024, 'x');
    // A lone 0xE7 is not valid UTF-8, so any text conversion on the way would change the bytes and
    // fail the comparison.
    for (std::size_t i = 0; i < o.stdinText.size(); i += 1000) o.stdinText[i] = '\xE7';
    auto p = plat::StartProcess("/bin/cat", {}, o);
    ASSERT_EQ(p->WaitFor(60000), WaitResult::Exited);
    EXPECT_EQ(p->ExitCode(), 0);
    EXPECT_EQ(p->Output(), o.stdinText);

    // Output nobody asks for while the program runs still does not block it.
    auto q = plat::StartProcess("/bin/sh", {"-c", "head -c 2000000 /dev/zero; head -c 500000 /dev/zero >&2"}, Capture());
    // Both pipes have to be emptied during the wait: if only standard output were read, the
    // program would stall on its 500000 bytes of errors.
    ASSERT_EQ(q->WaitFor(60000), WaitResult::Exited);
    EXPECT_EQ(q->Output().size(), 2000000u);
    EXPECT_EQ(q->ErrorOutput().size(), 500000u);
}

TEST(Process, EmptyInputIsEndOfFile) {
    ProcessOptions o = Capture();
    // Input is asked for but left empty, so the pipe must be closed at once; held open, it would
    // keep cat waiting until the time ran out.
    o.withStdin = true;
    auto p = plat::StartProcess("/bin/cat", {}, o);
    ASSERT_EQ(p->WaitFor(10000), WaitResult::Exited);
    EXPECT_EQ(p->Output(), "");
}

TEST(Process, WorkingFolderAndEnvironment) {
    ostest::TempDir dir;
    ProcessOptions o = Capture();
    o.workingDir = dir.Path();
    // HOME already exists as a rule and must be replaced, while MV_TESTE is new. The program is
    // given as plain "sh", so it is also looked up in the search path.
    o.env = {{"MV_TESTE", "valor 1"}, {"HOME", "/outro"}};
    auto p = plat::StartProcess("sh", {"-c", "pwd; echo \"$MV_TESTE\"; echo \"$HOME\""}, o);
    ASSERT_EQ(p->WaitFor(10000), WaitResult::Exited);
    // pwd prints no closing slash, but Path() ends in one.
    std::string expectedDir = dir.Path().substr(0, dir.Path().size() - 1);
    EXPECT_EQ(p->Output(), expectedDir + "\nvalor 1\n/outro\n");
}

TEST(Process, TimeOutThenTerminate) {
    auto p = plat::StartProcess("/bin/sleep", {"30"});
    EXPECT_GT(p->Pid(), 0);
    // Running out of time does not end the program; it goes on until Terminate.
    EXPECT_EQ(p->WaitFor(100), WaitResult::Timeout);
    EXPECT_TRUE(p->Running());
    EXPECT_EQ(p->ExitCode(), -1);
    p->Terminate();
    EXPECT_FALSE(p->Running());
    EXPECT_TRUE(p->Signaled());
    // An end by signal is reported as 128 plus its number, as shells do: TERM is 15, giving 143.
    EXPECT_EQ(p->ExitCode(), 128 + 15);
    p->Terminate();   // once ended, nothing more happens
    EXPECT_EQ(p->ExitCode(), 128 + 15);
}

// The program ignores TERM from its first instruction: it inherits the ignoring (kept across exec)
// rather than setting it itself, which a shell did only once it ran, and a request sent before
// that, on a loaded machine, ended it with TERM.
TEST(Process, TerminateEscalatesWhenTheProgramIgnoresTheRequest) {
    struct sigaction ignora {}, antes {};
    ignora.sa_handler = SIG_IGN;
    ::sigemptyset(&ignora.sa_mask);
    // The earlier handling is kept in antes and put back right after the start, so this process
    // ignores TERM only while the child is created.
    ASSERT_EQ(::sigaction(SIGTERM, &ignora, &antes), 0);
    auto p = plat::StartProcess("/bin/sleep", {"30"});
    ::sigaction(SIGTERM, &antes, nullptr);
    EXPECT_TRUE(p->Running());
    p->Terminate(200);
    EXPECT_FALSE(p->Running());
    // TERM had no effect, so the end came from KILL, signal 9: 128 + 9 = 137.
    EXPECT_EQ(p->ExitCode(), 128 + 9);
}

TEST(Process, AProgramThatCannotStartRaises) {
    ostest::TempDir dir;
    std::string notExecutable = dir / "assina.txt";
    // Written without execute permission, so the file is found but the system refuses to run it.
    plat::WriteFileBytes(notExecutable, "#!/bin/sh\n");
    struct Case { std::string program; const char* reason; };
    const Case cases[] = {
        {"/nao/existe", "No such file or directory"},
        {"programa-que-nao-existe-mv", "No such file or directory"},
        {notExecutable, "Permission denied"},
    };
    for (const Case& c : cases) {
        try {
            plat::StartProcess(c.program, {});
            ADD_FAILURE() << c.program;
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.Message(), "Não foi possível executar " + c.program + ": " + c.reason);
        }
    }
}

TEST(Process, IdentityOfThisProcess) {
    EXPECT_EQ(plat::CurrentProcessId(), static_cast<int>(::getpid()));
    EXPECT_EQ(plat::CurrentThreadId(), static_cast<int>(::getpid()));   // the main thread
    EXPECT_FALSE(plat::ComputerName().empty());
    // The name is the short one, without a domain part.
    EXPECT_EQ(plat::ComputerName().find('.'), std::string::npos);
}

} // namespace

namespace {

TEST(SplitCommandLine, QuotedPartsAndBareWords) {
    struct Caso {
        const char* linha;
        std::vector<std::string> palavras;
    };
    // Quotes group words and are dropped, even inside a word: x"y z"w is the one word "xy zw". A
    // doubled quote within quotes stands for one quote, and "" alone is an empty word that must be
    // kept. Backslashes are ordinary characters, or Windows paths would break.
    const Caso casos[] = {
        {R"("C:\Prog\Jix.exe" assina infNFe "C:\Xml\XML_NFE1.XML" "C:\Xml\NFE_ASSINADA1.XML")",
         {R"(C:\Prog\Jix.exe)", "assina", "infNFe", R"(C:\Xml\XML_NFE1.XML)", R"(C:\Xml\NFE_ASSINADA1.XML)"}},
        {"  a\t b  ", {"a", "b"}},
        {R"("com espaço" "" x"y z"w)", {"com espaço", "", "xy zw"}},
        {R"("diz ""oi""")", {R"(diz "oi")"}},
        {"", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(plat::SplitCommandLine(c.linha), c.palavras) << c.linha;
}

} // namespace

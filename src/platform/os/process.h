#pragma once
// Starting other programs (an argument vector, never a shell), waiting for them with a
// time-out, their output, and the identity of this process.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/exception.h"

namespace plat {

struct ProcessOptions {
    std::string workingDir;                                  // empty: ours
    std::vector<std::pair<std::string, std::string>> env;    // added to ours (replacing a name)
    bool captureOutput = false;                              // standard output into Output()
    bool captureError = false;                               // standard error into ErrorOutput()
    bool withStdin = false;                                  // feed stdinText, then end of file
    std::string stdinText;
    bool stdinFromNull = false;                              // without withStdin: /dev/null, not ours
};

enum class WaitResult { Exited, Timeout };

// A program we started. The output pipes are drained in the background from the start, so a
// chatty program never blocks on a full pipe. Destroying the object neither waits for the
// program nor ends it.
class Process {
public:
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int Pid() const;
    // Waits up to timeoutMs (negative: without limit) for the program to end and its output
    // to be read to the end.
    WaitResult WaitFor(int timeoutMs);
    bool Running() const;
    // The exit status once it ended: the program's exit code, or 128 + the signal number when a
    // signal ended it; -1 while running.
    int ExitCode() const;
    bool Signaled() const;
    // Ends the program (SIGTERM, then SIGKILL after graceMs) and waits for it. Does nothing once
    // it has ended; never touches a process we did not start.
    void Terminate(int graceMs = 2000);

    // Everything read so far (complete once WaitFor answered Exited).
    std::string Output() const;
    std::string ErrorOutput() const;

    struct State;

private:
    friend std::unique_ptr<Process> StartProcess(const std::string&, const std::vector<std::string>&,
                                                 const ProcessOptions&);
    explicit Process(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

// Starts program (a path, or a bare name looked up in PATH) with args (argv[1..]). Raises
// plat::Exception "Não foi possível executar <program>: <reason>" when it cannot start.
std::unique_ptr<Process> StartProcess(const std::string& program, const std::vector<std::string>& args,
                                      const ProcessOptions& options = {});

// Starts program with args (argv[1..]) in a session of its own, standard input from /dev/null,
// and does not keep it: it outlives us (a program starting its new build and ending). Answers
// its process id; raises like StartProcess when it cannot start.
int StartDetached(const std::string& program, const std::vector<std::string>& args);

// A command line as its words, the way Windows programs read theirs: blanks and tabs separate
// words; a double quote starts or ends a quoted part, in which blanks belong to the word; two
// double quotes inside a quoted part stand for one; a backslash is an ordinary character (the
// command lines carry Windows paths). An empty quoted part ("") is an empty word.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The host name up to its first dot.
std::string ComputerName();
int CurrentProcessId();
int CurrentThreadId();   // the kernel's thread id

} // namespace plat

/*
 * Starts other programs through posix_spawn, feeds their input, collects their output and reports
 * how they ended. StartProcess finds the program, prepares arguments, environment and pipes,
 * spawns the child and hands the pid and pipe ends to a detached thread running Pump. Pump and the
 * Process object share one State: Pump fills it and alone reaps the child, then sets finished and
 * wakes the waiters, while the Process methods read it under the same mutex. StartDetached goes
 * its own way, without pipes or State. The routines at the end split command lines and answer
 * machine, process and thread identity.
 */
#include "platform/os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/base/exception.h"
#include "platform/os/paths.h"

extern char** environ;

namespace plat {

// Held by shared_ptr from both the Process and the Pump thread, so either may go away first. The
// pid is set before the thread starts and does not change afterwards, hence it is read without the
// lock.
struct Process::State {
    pid_t pid = -1;
    // Guards the result flags, the exit code and the collected texts.
    mutable std::mutex mutex;
    std::condition_variable done;
    bool finished = false;   // reaped and output read
    bool reaped = false;
    int exitCode = -1;
    bool signaled = false;
    std::string out, err;
    // Pump-side only.
    int inFd = -1, outFd = -1, errFd = -1;
    std::string stdinText;
};

namespace {

// Resetting to -1 makes a second call harmless; closing the old number again could hit a
// descriptor opened since.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// DrainInto reads until nothing is left, so on a blocking descriptor its last read would stall the
// whole Pump loop.
void SetNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Reads what is there; false at end of file or on error.
bool DrainInto(int fd, std::string& sink, std::mutex& mutex) {
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            // Locked only for the append, not for the read, so Output() can be called while the
            // program is still writing.
            std::lock_guard<std::mutex> lock(mutex);
            sink.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The pipe is empty but still open, so the caller keeps it.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

// WNOWAIT leaves the ended child unreaped, which keeps its pid reserved until Pump calls waitpid.
// When nothing has ended yet, waitid succeeds with si_pid 0, so the comparison fails. ECHILD means
// there is no child left to wait for and counts as ended.
bool ChildExited(pid_t pid) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid == pid;
}

void Pump(std::shared_ptr<Process::State> s) {
    // A program that closes its input early must not kill us with SIGPIPE.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    // The mask holds for this thread alone. A write to a closed pipe then fails with EPIPE, which
    // closes the input further down.
    pthread_sigmask(SIG_BLOCK, &block, nullptr);

    // A pidfd turns readable when the process ends, so poll can wait for the pipes and the exit
    // together. Where the kernel lacks the call, the result is -1 and the loop checks at intervals
    // instead.
    int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, s->pid, 0));
    std::size_t written = 0;
    // With nothing to send, the program must see end of file at once, or one that reads its input
    // to the end would wait forever.
    if (s->inFd >= 0 && s->stdinText.empty()) CloseFd(s->inFd);

    bool exited = false;
    while (true) {
        if (!exited) exited = ChildExited(s->pid);
        // The child's exit ends the loop, not end of file on the pipes: a grandchild that
        // inherited them could hold them open long afterwards.
        if (exited) {
            // Whatever the program wrote before it ended is in the pipes now.
            if (s->outFd >= 0) { DrainInto(s->outFd, s->out, s->mutex); CloseFd(s->outFd); }
            if (s->errFd >= 0) { DrainInto(s->errFd, s->err, s->mutex); CloseFd(s->errFd); }
            CloseFd(s->inFd);
            break;
        }
        pollfd fds[4];
        int n = 0;
        // Positions in fds shift with the pipes still open, so each is remembered; -1 means that
        // pipe is not polled this round.
        int iIn = -1, iOut = -1, iErr = -1;
        if (s->inFd >= 0) { iIn = n; fds[n++] = {s->inFd, POLLOUT, 0}; }
        if (s->outFd >= 0) { iOut = n; fds[n++] = {s->outFd, POLLIN, 0}; }
        if (s->errFd >= 0) { iErr = n; fds[n++] = {s->errFd, POLLIN, 0}; }
        if (pidFd >= 0) fds[n++] = {pidFd, POLLIN, 0};
        int timeout = pidFd >= 0 ? -1 : 20;
        int r = ::poll(fds, static_cast<nfds_t>(n), timeout);
        // Keeps a failing poll from turning the loop into a busy spin.
        if (r < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (r <= 0) continue;
        // Any event counts, including the error reported when the program closed its end; the
        // write then fails and the input is closed.
        if (iIn >= 0 && fds[iIn].revents) {
            // A write may take only part of the text. With 100000 bytes and a pipe holding 65536,
            // the first takes at most 65536 and later rounds send the rest from written on.
            ssize_t w = ::write(s->inFd, s->stdinText.data() + written, s->stdinText.size() - written);
            if (w > 0) written += static_cast<std::size_t>(w);
            if ((w < 0 && errno != EAGAIN && errno != EINTR) || written >= s->stdinText.size())
                CloseFd(s->inFd);
        }
        // A finished pipe must leave the poll set, since its hang-up would make every further poll
        // return at once.
        if (iOut >= 0 && fds[iOut].revents && !DrainInto(s->outFd, s->out, s->mutex)) CloseFd(s->outFd);
        if (iErr >= 0 && fds[iErr].revents && !DrainInto(s->errFd, s->err, s->mutex)) CloseFd(s->errFd);
    }
    if (pidFd >= 0) ::close(pidFd);

    // The lock covers both waitpid and setting reaped, so Terminate cannot signal a pid that was
    // just released. The child has already ended, so waitpid does not hold the lock for long.
    std::lock_guard<std::mutex> lock(s->mutex);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(s->pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    s->reaped = true;
    if (r == s->pid) {
        if (WIFEXITED(status)) {
            s->exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            s->signaled = true;
            // Follows the shell convention: a program killed by SIGKILL (9) reports 137.
            s->exitCode = 128 + WTERMSIG(status);
        }
    }
    s->finished = true;
    s->done.notify_all();
}

// Releases the actions on each way out of StartProcess, including the exception raised by fail.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&a_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&a_); }
    posix_spawn_file_actions_t* get() { return &a_; }
private:
    posix_spawn_file_actions_t a_;
};

} // namespace

Process::Process(std::shared_ptr<State> state) : state_(std::move(state)) {}
// Neither stops nor waits for the program; Pump keeps its own share of the State and carries on.
Process::~Process() = default;

int Process::Pid() const { return state_->pid; }

// Exited means Pump is done, so the exit code and the collected output are final. A negative time
// waits without limit, and 0 merely asks.
WaitResult Process::WaitFor(int timeoutMs) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (timeoutMs < 0) {
        state_->done.wait(lock, [&] { return state_->finished; });
        return WaitResult::Exited;
    }
    return state_->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state_->finished; })
               ? WaitResult::Exited
               : WaitResult::Timeout;
}

bool Process::Running() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return !state_->finished;
}

// Answers -1 while the program runs; a death by signal shows as 128 plus the signal number.
int Process::ExitCode() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->finished ? state_->exitCode : -1;
}

bool Process::Signaled() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->signaled;
}

// Asks with SIGTERM first and uses SIGKILL only once graceMs has passed. A negative graceMs waits
// without limit, so SIGKILL is then never reached.
void Process::Terminate(int graceMs) {
    {
        // Until reaped the pid cannot be reused, so the signal reaches our child only.
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->reaped) return;
        ::kill(state_->pid, SIGTERM);
    }
    if (WaitFor(graceMs) == WaitResult::Exited) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Pump may have reaped the child between the timeout and this lock, so the flag is tested
        // again.
        if (!state_->reaped) ::kill(state_->pid, SIGKILL);
    }
    // Returns only after Pump has recorded the end, so ExitCode and Output are final for the
    // caller.
    WaitFor(-1);
}

// A copy of what has arrived so far; complete once WaitFor has answered Exited.
std::string Process::Output() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->out;
}

std::string Process::ErrorOutput() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->err;
}

std::unique_ptr<Process> StartProcess(const std::string& program, const std::vector<std::string>& args,
                                      const ProcessOptions& options) {
    // Always throws, so nothing after a call to it runs; the return type is only formal.
    auto fail = [&](int err) -> std::unique_ptr<Process> {
        throw Exception("Não foi possível executar " + program + ": " + std::strerror(err));
    };
    if (program.empty()) fail(ENOENT);

    // Found before starting, so that a missing program is reported the same way everywhere
    // (a failed exec inside the child would only show as exit code 127). A relative path names a
    // file from our folder, not from the program's working folder.
    std::string path = program;
    if (path.find('/') != std::string::npos) {
        if (path[0] != '/') path = IncludeTrailingPathDelimiter(GetCurrentDir()) + path;
        if (::access(path.c_str(), X_OK) != 0) fail(errno);
    } else {
        const char* searchPath = std::getenv("PATH");
        std::string dirs = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
        std::string found;
        std::size_t start = 0;
        // For "/a:/b" start takes the values 0 and 3, then 6, which is past the length 5 and ends
        // the search. Empty entries are skipped.
        while (found.empty() && start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            if (!dir.empty()) {
                std::string candidate = IncludeTrailingPathDelimiter(dir) + program;
                // Folders pass the X_OK test too when they may be entered, so they are ruled out
                // separately.
                if (::access(candidate.c_str(), X_OK) == 0 && !DirectoryExists(candidate)) found = candidate;
            }
            start = end + 1;
        }
        if (found.empty()) fail(ENOENT);
        path = found;
    }

    std::vector<std::string> argStore;
    argStore.reserve(args.size() + 1);
    // The program sees its name as the caller gave it, not the path found above.
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once argStore is complete, because a growing vector would move the
    // strings.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited variable that the options also set is left out, so the name does not appear
        // twice with two values.
        for (auto& [k, v] : options.env)
            if (k == name) replaced = true;
        if (!replaced) envStore.emplace_back(entry);
    }
    for (auto& [k, v] : options.env) envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* p : {inPipe, outPipe, errPipe}) {
            CloseFd(p[0]);
            CloseFd(p[1]);
        }
    };
    // O_CLOEXEC keeps these descriptors out of other programs started meanwhile, where a stray
    // write end would hold back end of file. The copies dup2 makes on 0, 1 and 2 lack the flag, so
    // the child keeps those.
    if ((options.withStdin && ::pipe2(inPipe, O_CLOEXEC) != 0) ||
        (options.captureOutput && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (options.captureError && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
        // Saved first, because the closes may overwrite errno.
        int err = errno;
        closeAll();
        fail(err);
    }

    SpawnActions actions;
    if (options.withStdin) posix_spawn_file_actions_adddup2(actions.get(), inPipe[0], 0);
    else if (options.stdinFromNull) posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    if (options.captureOutput) posix_spawn_file_actions_adddup2(actions.get(), outPipe[1], 1);
    if (options.captureError) posix_spawn_file_actions_adddup2(actions.get(), errPipe[1], 2);
    // Takes effect in the child only. A program given with a "/" was made absolute above, so it is
    // still found.
    if (!options.workingDir.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), options.workingDir.c_str());

    // A program that blocks its end-of-session signals to read them in its event loop must not
    // hand that mask on: the child starts with none blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t nenhum;
    sigemptyset(&nenhum);
    posix_spawnattr_setsigmask(&attr, &nenhum);
    // Without this flag the mask set in attr would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // posix_spawn returns the error number itself and not through errno, so rc goes straight to
    // fail.
    int rc = ::posix_spawn(&pid, path.c_str(), actions.get(), &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        closeAll();
        fail(rc);
    }
    // The child has its own copies. Keeping the write ends open here would prevent end of file on
    // the outputs, and keeping the read end would hide that the program closed its input.
    CloseFd(inPipe[0]);
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);

    auto state = std::make_shared<Process::State>();
    state->pid = pid;
    state->inFd = inPipe[1];
    state->outFd = outPipe[0];
    state->errFd = errPipe[0];
    state->stdinText = options.withStdin ? options.stdinText : std::string();
    for (int fd : {state->inFd, state->outFd, state->errFd})
        if (fd >= 0) SetNonBlocking(fd);
    // From here on the pipe ends belong to Pump, which closes them; its copy of the shared_ptr
    // keeps the State alive.
    std::thread(Pump, state).detach();
    return std::unique_ptr<Process>(new Process(state));
}

// The program reads from /dev/null but shares the caller's output and error streams.
int StartDetached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argvText;
    argvText.push_back(program);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argvPtr;
    for (auto& a : argvText) argvPtr.push_back(a.data());
    argvPtr.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t nenhum;
    sigemptyset(&nenhum);
    posix_spawnattr_setsigmask(&attr, &nenhum);
    // A session of its own detaches the program from the caller's terminal, so Ctrl+C or a hang-up
    // there does not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    // A name with "/" is used as a path; otherwise posix_spawnp searches PATH.
    int rc = program.find('/') != std::string::npos
                 ? ::posix_spawn(&pid, program.c_str(), &actions, &attr, argvPtr.data(), environ)
                 : ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argvPtr.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw Exception("Não foi possível executar " + program + ": " + std::strerror(rc));
    return static_cast<int>(pid);
}

// Splits at blanks and tabs outside double quotes. temPalavra records that a word has begun even
// if it has no characters, so a "" b yields three words, the middle one empty.
std::vector<std::string> SplitCommandLine(std::string_view linha) {
    std::vector<std::string> palavras;
    std::string atual;
    bool temPalavra = false, aspas = false;
    for (std::size_t i = 0; i < linha.size(); ++i) {
        const char c = linha[i];
        if (c == '"') {
            // Inside quotes a doubled quote stands for one: "x""y" gives x"y. The extra step of i
            // skips the second of the pair.
            if (aspas && i + 1 < linha.size() && linha[i + 1] == '"') {
                atual += '"';
                ++i;
            } else {
                aspas = !aspas;
            }
            temPalavra = true;
        } else if (!aspas && (c == ' ' || c == '\t')) {
            if (temPalavra) palavras.push_back(std::move(atual));
            // A moved-from string has unspecified content, so it is cleared before the next word.
            atual.clear();
            temPalavra = false;
        } else {
            atual += c;
            temPalavra = true;
        }
    }
    // The last word has no blank after it; an unclosed quote simply runs to the end of the text.
    if (temPalavra) palavras.push_back(std::move(atual));
    return palavras;
}

std::string ComputerName() {
    char buf[256] = {};
    // The last byte is left out of the size given, so the zeroed buffer stays terminated even if
    // the name fills it.
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    std::string name(buf);
    std::size_t dot = name.find('.');
    // Keeps the host part alone: "pc1.rede.local" becomes "pc1".
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

// The kernel's thread id, which in the main thread equals the process id.
int CurrentThreadId() { return static_cast<int>(::gettid()); }

} // namespace plat

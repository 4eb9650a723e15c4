#pragma once
// A client that hangs up while a loopback stand-in is still writing to it (a refused certificate, a
// timeout, a test that has what it needs) makes the stand-in's write fail. With SIGPIPE at its
// default, that failure would end the whole program the stand-in runs in, a test or a demo, instead
// of the one connection. Blocked in the thread that listens, the signal stays blocked in the threads
// it starts to serve connections, and their writes fail with EPIPE.
#include <pthread.h>
#include <signal.h>

namespace loopback {

inline void SemSigpipeNestaLinha() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

} // namespace loopback

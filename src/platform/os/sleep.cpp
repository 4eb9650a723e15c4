/*
 * Sends each plat::Sleep call to one process-wide sleeper, which can be swapped for one that
 * records instead of blocking. Instance and Install share a mutex around that pointer, and Install
 * hands the replaced sleeper to its caller, who then owns it and can put it back.
 */
#include "platform/os/sleep.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/datetime/datetime.h"

namespace plat {

namespace {

class RealSleeper : public Sleeper {
public:
    void Sleep(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

std::mutex& SleeperGuard() {
    static std::mutex m;
    return m;
}

std::unique_ptr<Sleeper>& CurrentSleeper() {
    static std::unique_ptr<Sleeper> s = std::make_unique<RealSleeper>();
    return s;
}

} // namespace

Sleeper& Sleeper::Instance() {
    std::lock_guard<std::mutex> lock(SleeperGuard());
    return *CurrentSleeper();
}

std::unique_ptr<Sleeper> Sleeper::Install(std::unique_ptr<Sleeper> sleeper) {
    std::lock_guard<std::mutex> lock(SleeperGuard());
    if (!sleeper) sleeper = std::make_unique<RealSleeper>();
    // After the swap the parameter holds the old sleeper, so the return passes its ownership out.
    std::swap(sleeper, CurrentSleeper());
    return sleeper;
}

void Sleep(int milliseconds) { Sleeper::Instance().Sleep(milliseconds); }

void RecordingSleeper::Sleep(int milliseconds) {
    waits.push_back(milliseconds);
    if (Clock::IsSet()) Clock::Set(IncMilliSecond(Now(), milliseconds));
}

ScopedRecordingSleeper::ScopedRecordingSleeper() {
    auto s = std::make_unique<RecordingSleeper>();
    // Kept before the move, because Install takes the ownership.
    sleeper_ = s.get();
    previous_ = Sleeper::Install(std::move(s));
}

ScopedRecordingSleeper::~ScopedRecordingSleeper() { Sleeper::Install(std::move(previous_)); }

} // namespace plat

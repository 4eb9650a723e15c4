#pragma once
// Waiting, through one injectable sleeper so that tests never wait: they install a
// RecordingSleeper, which only records the waits (and moves the test clock when one is set).
#include <memory>
#include <vector>

namespace plat {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void Sleep(int milliseconds) = 0;

    static Sleeper& Instance();
    // Installs a sleeper and answers the one it replaces; nullptr installs the real one.
    static std::unique_ptr<Sleeper> Install(std::unique_ptr<Sleeper> sleeper);
};

// The original's Sleep(ms), through the installed sleeper.
void Sleep(int milliseconds);

class RecordingSleeper : public Sleeper {
public:
    void Sleep(int milliseconds) override;
    std::vector<int> waits;
};

// Installs a RecordingSleeper for the lifetime of the object.
class ScopedRecordingSleeper {
public:
    ScopedRecordingSleeper();
    ~ScopedRecordingSleeper();
    RecordingSleeper* operator->() { return sleeper_; }
    RecordingSleeper& sleeper() { return *sleeper_; }

private:
    RecordingSleeper* sleeper_;
    std::unique_ptr<Sleeper> previous_;
};

} // namespace plat

#pragma once
// The one message service of the system. Business code asks it for every message box;
// the programs install a Qt implementation, console programs and tests the recording one.
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class MsgKind { Warning, Error, Information, Confirmation, Custom };

// Buttons and answers, as the original's message dialogs name them.
enum class MsgButton { None, OK, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll, Close, Help };

struct MessageRequest {
    MsgKind kind = MsgKind::Information;
    std::string title;                 // empty: the program's title
    std::string text;                  // Windows-1252
    std::vector<MsgButton> buttons{MsgButton::OK};
    MsgButton defaultButton = MsgButton::None;  // None: the first button
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the message and answers the button chosen.
    virtual MsgButton Show(const MessageRequest& request) = 0;

    // The installed service; a recording service answering the default button until one is installed.
    static MessageService& Instance();
    // Installs a service and returns the one it replaces; nullptr installs the default one
    // (records, answers the default button, never confirms).
    static std::unique_ptr<MessageService> Install(std::unique_ptr<MessageService> service);
};

// Records every message and answers from a script; with an empty script it answers the
// request's default button (the first button when none), or MsgButton::No for a
// confirmation when so configured (a program without a window must not say yes).
class RecordingMessageService : public MessageService {
public:
    MsgButton Show(const MessageRequest& request) override;

    std::vector<MessageRequest> shown;
    std::deque<MsgButton> script;      // answers, consumed in order
    bool answerNoToConfirmations = false;

    void Clear() { shown.clear(); script.clear(); }
};

// Installs a RecordingMessageService for the lifetime of the object (tests, console programs).
class ScopedRecordingMessages {
public:
    ScopedRecordingMessages();
    ~ScopedRecordingMessages();
    RecordingMessageService& service() { return *service_; }
    RecordingMessageService* operator->() { return service_; }
private:
    RecordingMessageService* service_;
    std::unique_ptr<MessageService> previous_;
};

// Short forms used everywhere.
MsgButton ShowMessage(MsgKind kind, const std::string& text, const std::string& title = {},
                      std::vector<MsgButton> buttons = {MsgButton::OK},
                      MsgButton defaultButton = MsgButton::None);
bool Confirm(const std::string& text, const std::string& title = {});  // Yes/No; true on Yes

} // namespace plat

#pragma once
// The one message service of the system. Business code asks it for every message box;
// the programs install a Qt implementation, console programs and tests the recording one.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

enum class MsgKind { Warning, Error, Information, Confirmation, Custom };

// Buttons and answers, as the original's message dialogs name them.
enum class MsgButton { None, OK, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll, Close, Help };

// A one-line text asked of the user (the original's InputBox/InputQuery).
struct InputRequest {
    std::string title;
    std::string prompt;
    std::string defaultValue;
};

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
    // Asks for a text; true with the text typed when confirmed, false when cancelled. A service
    // that cannot ask cancels.
    virtual bool Input(const InputRequest& request, std::string& value);
    // The wait cursor over the program's windows while a long operation runs (nothing headless).
    virtual void WaitCursor(bool on);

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
    // Input boxes: every request, and answers consumed in order (nullopt cancels); with an
    // empty script the default value is confirmed.
    bool Input(const InputRequest& request, std::string& value) override;
    std::vector<InputRequest> inputs;
    std::deque<std::optional<std::string>> inputScript;
    // The wait cursor's switches, in order.
    void WaitCursor(bool on) override { waitCursor.push_back(on); }
    std::vector<bool> waitCursor;

    void Clear() { shown.clear(); script.clear(); inputs.clear(); inputScript.clear(); waitCursor.clear(); }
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
// Yes/No with "Não" as the default: a question that deletes, ties, overwrites or cancels data, or
// throws away what the clerk typed, so that an Enter meant for the screen changes nothing.
bool ConfirmDefaultNo(const std::string& text, const std::string& title = {});
// The original's InputBox: the text typed, or the default when the box is cancelled.
std::string InputBox(const std::string& title, const std::string& prompt, const std::string& defaultValue);
// Shows the wait cursor for the lifetime of the object.
class ScopedWaitCursor {
public:
    ScopedWaitCursor() { MessageService::Instance().WaitCursor(true); }
    ~ScopedWaitCursor() { MessageService::Instance().WaitCursor(false); }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
};

} // namespace plat

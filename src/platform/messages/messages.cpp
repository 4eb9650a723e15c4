/*
 * Keeps the one installed MessageService and sends message boxes and input prompts through it.
 * ShowMessage cleans the text and builds the request, and Confirm and ConfirmDefaultNo reduce its
 * answer to a bool. RecordingMessageService stores each request and answers without a user, from a
 * script or by fixed rules; it is also the default until another service is installed.
 */
#include "platform/messages/messages.h"

#include "platform/messages/falhas.h"

#include <mutex>

namespace plat {

namespace {
std::mutex g_mutex;
std::unique_ptr<MessageService> SafeDefault() {
    auto recording = std::make_unique<RecordingMessageService>();
    recording->answerNoToConfirmations = true;  // nobody to ask: never a silent yes
    return recording;
}
// Built on first use, so it does not depend on the order of static construction. Callers hold
// g_mutex while they touch the pointer.
std::unique_ptr<MessageService>& installed() {
    static std::unique_ptr<MessageService> service = SafeDefault();
    return service;
}
} // namespace

// The lock covers the lookup only. The reference is good for as long as the service lives, so
// whoever replaces it must not destroy the old one while a call is still running in it.
MessageService& MessageService::Instance() {
    std::lock_guard lock(g_mutex);
    return *installed();
}

// The caller becomes owner of the previous service and can install it again later; dropping the
// result destroys it.
std::unique_ptr<MessageService> MessageService::Install(std::unique_ptr<MessageService> service) {
    std::lock_guard lock(g_mutex);
    auto previous = std::move(installed());
    // Nothing installed would leave every message box without an answer.
    installed() = service ? std::move(service) : SafeDefault();
    return previous;
}

bool MessageService::Input(const InputRequest&, std::string&) { return false; }

void MessageService::WaitCursor(bool) {}

bool RecordingMessageService::Input(const InputRequest& request, std::string& value) {
    inputs.push_back(request);
    if (!inputScript.empty()) {
        std::optional<std::string> answer = inputScript.front();
        inputScript.pop_front();
        // An empty script entry plays a cancelled prompt: value stays untouched and InputBox
        // returns its default.
        if (!answer) return false;
        value = *answer;
        return true;
    }
    value = request.defaultValue;
    return true;
}

MsgButton RecordingMessageService::Show(const MessageRequest& request) {
    shown.push_back(request);
    if (!script.empty()) {
        MsgButton answer = script.front();
        script.pop_front();
        return answer;
    }
    // Checked before the default button, so with this flag an unscripted confirmation gets No even
    // when its default is Yes.
    if (answerNoToConfirmations && request.kind == MsgKind::Confirmation)
        return MsgButton::No;
    if (request.defaultButton != MsgButton::None) return request.defaultButton;
    return request.buttons.empty() ? MsgButton::OK : request.buttons.front();
}

ScopedRecordingMessages::ScopedRecordingMessages() {
    auto service = std::make_unique<RecordingMessageService>();
    // The raw pointer is taken before the move gives ownership to Install; it is valid only while
    // the recording service exists.
    service_ = service.get();
    previous_ = MessageService::Install(std::move(service));
}

ScopedRecordingMessages::~ScopedRecordingMessages() {
    // The discarded result is the service being replaced, which is destroyed here. Nested scopes
    // must therefore end in reverse order.
    MessageService::Install(std::move(previous_));
}

MsgButton ShowMessage(MsgKind kind, const std::string& text, const std::string& title,
                      std::vector<MsgButton> buttons, MsgButton defaultButton) {
    MessageRequest request;
    request.kind = kind;
    request.title = title;
    // Whatever layer wrote it, the clerk reads no type name and no engine English.
    request.text = TextoParaOUsuario(text);
    request.buttons = std::move(buttons);
    request.defaultButton = defaultButton;
    return MessageService::Instance().Show(request);
}

bool Confirm(const std::string& text, const std::string& title) {
    return ShowMessage(MsgKind::Confirmation, text, title, {MsgButton::Yes, MsgButton::No}) == MsgButton::Yes;
}

bool ConfirmDefaultNo(const std::string& text, const std::string& title) {
    return ShowMessage(MsgKind::Confirmation, text, title, {MsgButton::Yes, MsgButton::No}, MsgButton::No) ==
           MsgButton::Yes;
}

std::string InputBox(const std::string& title, const std::string& prompt, const std::string& defaultValue) {
    InputRequest request{title, prompt, defaultValue};
    std::string value = defaultValue;
    if (!MessageService::Instance().Input(request, value)) return defaultValue;
    return value;
}

} // namespace plat

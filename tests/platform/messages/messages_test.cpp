/*
 * Checks messages, confirmations and input boxes without a screen. Most tests install a recording
 * service for one scope, queue the answers, call the same free functions a program calls, then
 * read back what was recorded. The installed service is state the tests share, so each one leaves
 * it as found, through the scope object or by reinstalling it by hand.
 */
#include "platform/messages/messages.h"

#include <gtest/gtest.h>

namespace {

using plat::MsgButton;
using plat::MsgKind;

TEST(Messages, WithoutAnInstalledServiceNothingIsConfirmed) {
    // The service a program starts with: nobody to ask, so a confirmation is never a yes.
    EXPECT_FALSE(plat::Confirm("Deseja excluir?"));
    EXPECT_EQ(plat::ShowMessage(MsgKind::Warning, "Atenção"), MsgButton::OK);
}

TEST(Messages, RecordingServiceAnswersFromTheScriptThenTheDefaults) {
    plat::ScopedRecordingMessages messages;
    // Answers leave the script one per message: Yes goes to the first row, Cancel to the second,
    // and the third finds it empty. The rows therefore depend on their order.
    messages->script = {MsgButton::Yes, MsgButton::Cancel};
    struct Case { std::vector<MsgButton> buttons; MsgButton def; MsgButton expected; };
    const Case cases[] = {
        {{MsgButton::Yes, MsgButton::No}, MsgButton::None, MsgButton::Yes},        // scripted
        {{MsgButton::OK, MsgButton::Cancel}, MsgButton::None, MsgButton::Cancel},  // scripted
        {{MsgButton::Yes, MsgButton::No}, MsgButton::No, MsgButton::No},           // default button
        {{MsgButton::Retry, MsgButton::Abort}, MsgButton::None, MsgButton::Retry}, // first button
        {{}, MsgButton::None, MsgButton::OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ShowMessage(MsgKind::Custom, "t", "", c.buttons, c.def), c.expected);
    ASSERT_EQ(messages->shown.size(), 5u);
    EXPECT_TRUE(messages->script.empty());
}

TEST(Messages, RequestsAreRecordedAsShown) {
    plat::ScopedRecordingMessages messages;
    plat::ShowMessage(MsgKind::Error, "Não foi possível gravar.", "Alerta");
    EXPECT_TRUE(plat::Confirm("Confirma?"));   // a test's recorder says yes unless told
    // ASSERT, because the lines below index both entries and would read out of range if one were
    // absent.
    ASSERT_EQ(messages->shown.size(), 2u);
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);
    EXPECT_EQ(messages->shown[0].text, "Não foi possível gravar.");
    EXPECT_EQ(messages->shown[0].title, "Alerta");
    EXPECT_EQ(messages->shown[0].buttons, std::vector<MsgButton>{MsgButton::OK});
    EXPECT_EQ(messages->shown[1].kind, MsgKind::Confirmation);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(messages->shown[1].buttons, (std::vector<MsgButton>{MsgButton::Yes, MsgButton::No}));
    messages->answerNoToConfirmations = true;
    EXPECT_FALSE(plat::Confirm("Confirma?"));
    messages->Clear();
    EXPECT_TRUE(messages->shown.empty());
}

TEST(Messages, ScopesNestAndRestoreTheServiceBefore) {
    // The address is kept, so the end of the test proves that the same object came back, not
    // merely a similar one.
    plat::MessageService* before = &plat::MessageService::Instance();
    {
        plat::ScopedRecordingMessages outer;
        {
            plat::ScopedRecordingMessages inner;
            plat::ShowMessage(MsgKind::Information, "dentro");
            EXPECT_EQ(inner->shown.size(), 1u);
        }
        plat::ShowMessage(MsgKind::Information, "fora");
        // A count of one also shows that "dentro" went to the inner recorder alone.
        ASSERT_EQ(outer->shown.size(), 1u);
        EXPECT_EQ(outer->shown[0].text, "fora");
    }
    EXPECT_EQ(&plat::MessageService::Instance(), before);
}

TEST(Messages, InstallingNothingFallsBackToASafeService) {
    auto previous = plat::MessageService::Install(nullptr);
    EXPECT_FALSE(plat::Confirm("Apagar tudo?"));
    // Without this, later tests would run on the fallback service.
    plat::MessageService::Install(std::move(previous));
}

TEST(Messages, InputBoxAnswersTheTextOrTheDefaultWhenCancelled) {
    plat::ScopedRecordingMessages messages;
    messages->inputScript.push_back(std::string("12,34"));
    // A null entry plays the user cancelling, so the second call returns its default "0".
    messages->inputScript.push_back(std::nullopt);
    EXPECT_EQ(plat::InputBox("Totalizar Cupom", "Digite o valor", "0"), "12,34");
    EXPECT_EQ(plat::InputBox("Totalizar Cupom", "Digite o valor", "0"), "0");
    EXPECT_EQ(plat::InputBox("T", "P", "7"), "7");  // nothing scripted: the default is confirmed
    ASSERT_EQ(messages->inputs.size(), 3u);
    EXPECT_EQ(messages->inputs[0].title, "Totalizar Cupom");
    EXPECT_EQ(messages->inputs[0].prompt, "Digite o valor");
    EXPECT_EQ(messages->inputs[0].defaultValue, "0");
    {
        // The inner block ends the cursor's life before the check: true is recorded on entry,
        // false on exit.
        plat::ScopedWaitCursor espera;
    }
    EXPECT_EQ(messages->waitCursor, (std::vector<bool>{true, false}));
}

} // namespace

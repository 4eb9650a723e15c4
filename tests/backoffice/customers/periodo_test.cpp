/*
 * Checks ValidaPeriodo, which completes and validates the two dates of a period, using in-memory
 * edits in place of screen fields. The clock is fixed where a date has to be completed, and
 * messages are recorded so that text, title and kind can be compared. A refusal must show one
 * message and focus one edit.
 */
#include <gtest/gtest.h>

#include "core/funcoes.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "backoffice/customers/rotinascadastro.h"

namespace {

// Holds the text that ValidaPeriodo reads and rewrites, and counts focus calls so a test can tell
// which edit got the focus and how often.
class CampoFalso : public ICampoEditavel {
public:
    explicit CampoFalso(std::string t) : texto(std::move(t)) {}
    std::string GetText() const override { return texto; }
    void SetText(const std::string& t) override { texto = t; }
    void SetFocus() override { ++focos; }
    std::string texto;
    int focos = 0;
};

// What a date mask holds with nothing typed: the slashes stay, so the text is blank without being
// an empty string.
constexpr const char* kVazia = "  /  /    ";

TEST(ValidaPeriodo, CompletesBothDatesAndLetsAnEmptyOtherEndPass) {
    plat::ScopedClock relogio(plat::EncodeDate(2026, 3, 15));
    plat::ScopedRecordingMessages mensagens;
    // The start only gains zeros and a century; the end has just a day, so month and year come
    // from the fixed clock: 10/03/2026.
    CampoFalso ini("5/3/26"), fim("10/  /    ");
    EXPECT_TRUE(ValidaPeriodo(ini, fim, "Data Inicial", false, "Ini", "Data Final"));
    EXPECT_EQ(ini.texto, "05/03/2026");
    EXPECT_EQ(fim.texto, "10/03/2026");
    CampoFalso soInicio("01/02/2026"), vazio(kVazia);
    EXPECT_TRUE(ValidaPeriodo(soInicio, vazio, "Data Inicial", false, "Ini", "Data Final"));
    EXPECT_EQ(vazio.texto, kVazia);
    EXPECT_TRUE(mensagens->shown.empty());
}

TEST(ValidaPeriodo, RefusesWithTheFieldNamesAndFocusesTheFailingEdit) {
    plat::ScopedClock relogio(plat::EncodeDate(2026, 3, 15));
    // lado is the edit being left. It decides the wording when the dates are reversed, and a blank
    // date is refused only on that side.
    const struct {
        const char* ini; const char* fim; const char* lado; const char* mensagem; bool focaInicio;
    } casos[] = {
        {kVazia, "05/03/2026", "Ini", "Data Inicial não pode ficar em branco.", true},
        {"05/03/2026", kVazia, "Fim", "Data Final não pode ficar em branco.", false},
        {"31/02/2026", "05/03/2026", "Ini", "Data Inicial inválida.", true},
        // The edit left is fine, the other one is not: the other one is named and focused.
        {"31/02/2026", "05/03/2026", "Fim", "Data Inicial inválida.", true},
        {"10/03/2026", "05/03/2026", "Ini", "Data Inicial não pode ser maior que Data Final", true},
        {"10/03/2026", "05/03/2026", "Fim", "Data Final não pode ser menor que Data Inicial", false},
    };
    for (const auto& c : casos) {
        // A new recorder for each case keeps the count at one message.
        plat::ScopedRecordingMessages mensagens;
        CampoFalso ini(c.ini), fim(c.fim);
        EXPECT_FALSE(ValidaPeriodo(ini, fim, "Data Inicial", false, c.lado, "Data Final")) << c.mensagem;
        ASSERT_EQ(mensagens->shown.size(), 1u) << c.mensagem;
        EXPECT_EQ(mensagens->shown[0].text, c.mensagem);
        EXPECT_EQ(mensagens->shown[0].title, "Alerta");
        EXPECT_EQ(mensagens->shown[0].kind, plat::MsgKind::Warning);
        EXPECT_EQ(ini.focos, c.focaInicio ? 1 : 0) << c.mensagem;
        EXPECT_EQ(fim.focos, c.focaInicio ? 0 : 1) << c.mensagem;
    }
}

// Equal dates are accepted; only a start later than the end is refused.
TEST(ValidaPeriodo, TheSameDayIsAPeriod) {
    plat::ScopedRecordingMessages mensagens;
    CampoFalso ini("05/03/2026"), fim("05/03/2026");
    EXPECT_TRUE(ValidaPeriodo(ini, fim, "Data inicial", false, "Fim", "Data final"));
    EXPECT_TRUE(mensagens->shown.empty());
}

} // namespace

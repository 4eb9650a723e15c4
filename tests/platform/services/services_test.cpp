#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/connectivity.h"
#include "platform/os/sleep.h"
#include "platform/random/random.h"

namespace {

TEST(Connectivity, OfflineWarnsOnlyWhenAsked) {
    plat::ScopedRecordingMessages msgs;
    {
        // The inner block ends this probe's scope before the offline one is installed.
        plat::ScopedConnectivityProbe probe(true);
        EXPECT_TRUE(VerificaConexaoInternet(true));
        EXPECT_TRUE(msgs->shown.empty());
    }
    plat::ScopedConnectivityProbe probe(false);
    EXPECT_FALSE(VerificaConexaoInternet(false));
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_FALSE(VerificaConexaoInternet(true));
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Warning);
    EXPECT_EQ(msgs->shown[0].text.substr(0, 42), "Não foi encontrada conexão com a internet!");
    // Both offline calls reach the probe; the argument decides only whether the user is warned.
    EXPECT_EQ(probe->calls, 2);
    EXPECT_FALSE(OnLineServidor);
}

TEST(Connectivity, TcpProbeSeesAListeningPortAndNotAClosedOne) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialization leaves the port at 0, so the system picks a free one and getsockname
    // reads it back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    // No accept is needed: the kernel completes the connection for a listening socket.
    EXPECT_TRUE(plat::SystemConnectivityProbe::TcpAnswers("127.0.0.1", port, 1000));
    ::close(fd);
    EXPECT_FALSE(plat::SystemConnectivityProbe::TcpAnswers("127.0.0.1", port, 1000));
}

TEST(Random, IntegersStayInRangeAndTheSourceIsInjectable) {
    // The range includes both ends, so it has 7 values, and 2000 draws leave practically no chance
    // of missing one.
    std::set<std::int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        auto v = plat::RandomInt(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(plat::RandomBytes(32).size(), 32u);
    EXPECT_NE(plat::RandomBytes(16), plat::RandomBytes(16));
    auto code = plat::RandomString(8);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);

    // These bytes make each draw give 7: RandomInt(0, 9) returns 7, and index 7 of "ABCDEFGHIJ" is
    // H, three times over.
    plat::ScopedRandomSource fixed(std::make_unique<plat::FixedRandomSource>(std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(plat::RandomInt(0, 9), 7);
    EXPECT_EQ(plat::RandomString(3, "ABCDEFGHIJ"), "HHH");
    EXPECT_THROW(plat::RandomInt(5, 4), plat::Exception);
}

TEST(Sleep, RecordedAndMovesTheTestClock) {
    // The recorded waits advance this clock by 200 + 1500 ms, hence 14:00:01.700.
    plat::ScopedClock clock(plat::EncodeDateTime(2024, 3, 5, 14, 0, 0, 0));
    plat::ScopedRecordingSleeper sleeper;
    plat::Sleep(200);
    plat::Sleep(1500);
    EXPECT_EQ(sleeper->waits, (std::vector<int>{200, 1500}));
    EXPECT_EQ(plat::FormatDateTime("hh:nn:ss.zzz", plat::Now()), "14:00:01.700");
}

} // namespace

#include "platform/text/editmask.h"

namespace {

TEST(EditMask, ValuesDisplaysAndEntriesAsTheMaskSays) {
    struct Case {
        const char* mask;
        const char* value;    // given to EntryOf
        const char* display;  // Display of that entry
        const char* saved;    // Value of that entry
        bool complete;
    };
    // After the pattern, 0 saves only the typed characters and 1 keeps the literals; the last
    // field is the blank shown for unfilled places. With the same "119999", the mask of 9s is
    // complete while the one of 0s is not, because 0 demands a digit. An empty entry saves as "",
    // even with literals kept.
    const Case cases[] = {
        {"99999-999;0;_", "01310100", "01310-100", "01310100", true},
        {"99999-999;0;_", "01310-100", "01310-100", "01310100", true},
        {"!99/99/9999;1;_", "05/03/2024", "05/03/2024", "05/03/2024", true},
        {"!99/99/9999;1;_", "05032024", "05/03/2024", "05/03/2024", true},
        {"(99)9999-9999;0;_", "119999", "(11)9999-____", "119999", true},  // 9: optional digits
        {"(00)0000-0000;0;_", "119999", "(11)9999-____", "119999", false},
        {">LL\\-000;1; ", "ab-123", "AB-123", "AB-123", true},
        {"<LLL;0;*", "ABC", "abc", "abc", true},
        {"00:00;1;_", "", "__:__", "", false},
    };
    for (const Case& c : cases) {
        plat::EditMask m(c.mask);
        std::string entry = m.EntryOf(c.value);
        EXPECT_EQ(m.Display(entry), c.display) << c.mask << " " << c.value;
        EXPECT_EQ(m.Value(entry), c.saved) << c.mask << " " << c.value;
        EXPECT_EQ(m.IsComplete(entry), c.complete) << c.mask << " " << c.value;
    }
    plat::EditMask cnpj("00.000.000/0000-00;0;_");
    // Only digit places count: 2 + 3 + 3 + 4 + 2 = 14.
    EXPECT_EQ(cnpj.EditableCount(), 14);
    EXPECT_FALSE(cnpj.SaveLiterals());
    // A refused character gives 0, an accepted one comes back.
    EXPECT_EQ(cnpj.Accept(0, 'a'), 0);
    EXPECT_EQ(cnpj.Accept(0, '7'), '7');
}

} // namespace

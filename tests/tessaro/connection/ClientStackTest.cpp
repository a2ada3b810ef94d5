// The connection's own pieces without a session: what SendClientMsg accepts, the proxy settings
// and the host-name look-up.
#include "tests/support/Loopback.h"
#include "tests/support/SessionHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace
{

using namespace testsupport;
using Ostra::ClientStack;
using Ostra::ProxySettings;

// A queue item as the sender takes it off the outgoing queue: the host-order count, the message.
std::vector<char> Item(int msgLen, int count)
{
    std::vector<char> item(static_cast<size_t>(4 + msgLen), 'm');
    const std::int32_t c = count;
    std::memcpy(item.data(), &c, 4);
    return item;
}

std::vector<char> Item(int msgLen)
{
    return Item(msgLen, msgLen);
}

// A connection stack whose node is one end of a socket pair that takes nothing more, not started:
// what it is given stays in its write buffer.
class PairedStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_pair), 0);
        ASSERT_GT(SaturateSocket(m_pair[0]), 0u);
        const int index = stack.AddSocketNode(m_pair[0], 3, Ostra::kFrameHeaderLen, 0, false);
        ASSERT_EQ(index, 0);
        stack.m_iIndex = index;
        std::memcpy(stack.m_szKey, Ostra::kWireKeyText, sizeof(Ostra::kWireKeyText));
    }
    void TearDown() override { close(m_pair[1]); }

    LogCapture log;
    ClientStack stack;
    int m_pair[2] = {-1, -1};
};

ProxySettings Sentinel()
{
    ProxySettings p;
    p.iEnabled = 7;
    std::strcpy(p.szHost, "untouched");
    return p;
}

} // namespace

TEST_F(PairedStack, SendClientMsgFramesUpToTheLongestMessage)
{
    auto longest = Item(6124);
    EXPECT_EQ(stack.SendClientMsg(longest.data(), static_cast<int>(longest.size())), 6144);
    EXPECT_EQ(stack.GetPendingWrite(0), 6144);

    auto tooLong = Item(6125);
    EXPECT_EQ(stack.SendClientMsg(tooLong.data(), static_cast<int>(tooLong.size())), -1);
    EXPECT_TRUE(log.Contains("SendClientMsg message too long[6125] max[6124]")) << log.Text();
    EXPECT_EQ(stack.GetPendingWrite(0), 6144);

    auto empty = Item(0);
    EXPECT_EQ(stack.SendClientMsg(empty.data(), 4), 20);
}

TEST_F(PairedStack, SendClientMsgRefusesCountsItsItemCannotHold)
{
    auto item = Item(12, 13); // claims one byte more than the item has
    EXPECT_EQ(stack.SendClientMsg(item.data(), static_cast<int>(item.size())), -1);
    auto negative = Item(12, -1);
    EXPECT_EQ(stack.SendClientMsg(negative.data(), static_cast<int>(negative.size())), -1);
    EXPECT_EQ(stack.SendClientMsg(nullptr, 16), -1);
    EXPECT_EQ(log.Count("SendClientMsg bad item count"), 2u) << log.Text();
    EXPECT_EQ(stack.GetPendingWrite(0), 0);
}

TEST_F(PairedStack, FullWriteBufferRefusesTheWholeFrame)
{
    // Five of the longest frames fill 30720 of the 30848 bytes; the sixth does not fit.
    auto longest = Item(6124);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(stack.SendClientMsg(longest.data(), static_cast<int>(longest.size())), 6144);
    EXPECT_EQ(stack.SendClientMsg(longest.data(), static_cast<int>(longest.size())), -1);
    EXPECT_EQ(stack.GetPendingWrite(0), 5 * 6144);
    EXPECT_TRUE(log.Contains("write buffer error")) << log.Text();
    // What still fits goes.
    auto small = Item(100);
    EXPECT_EQ(stack.SendClientMsg(small.data(), static_cast<int>(small.size())), 120);
}

TEST(ClientStackAlone, SendWithoutAConnectionFails)
{
    LogCapture log;
    ClientStack stack;
    auto item = Item(12);
    EXPECT_EQ(stack.SendClientMsg(item.data(), static_cast<int>(item.size())), -1);
    EXPECT_TRUE(log.Contains("socket index error, index:-1")) << log.Text();
}

TEST(ProxyText, GoodTexts)
{
    struct Case
    {
        const char* text;
        int type;
        const char* host;
        unsigned short port;
        const char* user;
        const char* pass;
    };
    const Case cases[] = {
        {"socks5://proxy.example:1080", 1, "proxy.example", 1080, "", ""},
        {"socks4://10.0.0.1:1080", 0, "10.0.0.1", 1080, "", ""},
        {"http://user:secret@10.0.0.2:3128/", 2, "10.0.0.2", 3128, "user", "secret"},
        {"HTTP://h:8080", 2, "h", 8080, "", ""},
        {"SOCKS5://h:1", 1, "h", 1, "", ""},
        {"h:65535", 1, "h", 65535, "", ""},              // no scheme: SOCKS5
        {"  socks5://u@h:9  \r\n", 1, "h", 9, "u", ""},  // blanks around; a user without password
        {"socks5://u:p@ss@h:9", 1, "h", 9, "u", "p@ss"}, // the last '@' ends the credentials
        {"socks5://u:a:b@h:9", 1, "h", 9, "u", "a:b"},   // the first ':' ends the user
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ProxySettings p = Sentinel();
        ASSERT_TRUE(Ostra::ParseProxyText(c.text, &p));
        EXPECT_EQ(p.iEnabled, 1);
        EXPECT_EQ(p.iType, c.type);
        EXPECT_STREQ(p.szHost, c.host);
        EXPECT_EQ(p.usPort, c.port);
        EXPECT_STREQ(p.szUser, c.user);
        EXPECT_STREQ(p.szPass, c.pass);
    }
}

TEST(ProxyText, BadTextsLeaveTheSettingsAlone)
{
    const std::string longHost(64, 'h');
    const std::string longUser(64, 'u');
    const std::string texts[] = {
        "",
        "   ",
        "none",
        "ftp://h:21",
        "socks6://h:1",
        "h",
        "h:",
        ":1080",
        "h:0",
        "h:65536",
        "h:123456",
        "h:12a",
        "h:-1",
        "socks5://:pw@h:1",
        "socks5://@h:1",
        longHost + ":1",
        longUser + "@h:1",
    };
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        ProxySettings p = Sentinel();
        EXPECT_FALSE(Ostra::ParseProxyText(text, &p));
        EXPECT_EQ(p.iEnabled, 7);
        EXPECT_STREQ(p.szHost, "untouched");
    }
    // The longest fields that fit.
    ProxySettings p;
    EXPECT_TRUE(Ostra::ParseProxyText(std::string(63, 'h') + ":1", &p));
    EXPECT_EQ(std::strlen(p.szHost), 63u);
}

TEST(ProxyText, ReadFromTheEnvironmentThenTheFile)
{
    LogCapture log;
    const auto oldDir = std::filesystem::current_path();
    char tmpl[] = "/tmp/tessaro-proxy-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::filesystem::current_path(tmpl);

    setenv("TESSARO_PROXY", "http://a:b@127.0.0.1:3128", 1);
    ProxySettings p = Sentinel();
    EXPECT_TRUE(Ostra::ReadProxySettings(&p));
    EXPECT_EQ(p.iType, 2);
    EXPECT_STREQ(p.szUser, "a");

    // The environment wins over the file, even when it says there is no proxy.
    {
        std::ofstream("proxy.conf") << "# the office proxy\n\n   \nsocks4://10.1.1.1:1080\nhttp://ignored:1\n";
    }
    setenv("TESSARO_PROXY", "none", 1);
    p = Sentinel();
    EXPECT_FALSE(Ostra::ReadProxySettings(&p));
    EXPECT_EQ(p.iEnabled, 7);
    setenv("TESSARO_PROXY", "socks5://h", 1);
    EXPECT_FALSE(Ostra::ReadProxySettings(&p));
    EXPECT_TRUE(log.Contains("proxy setting refused[socks5://h]")) << log.Text();

    unsetenv("TESSARO_PROXY");
    EXPECT_TRUE(Ostra::ReadProxySettings(&p));
    EXPECT_EQ(p.iType, 0);
    EXPECT_STREQ(p.szHost, "10.1.1.1");

    std::filesystem::remove("proxy.conf");
    p = Sentinel();
    EXPECT_FALSE(Ostra::ReadProxySettings(&p));
    EXPECT_EQ(p.iEnabled, 7);
    EXPECT_FALSE(Ostra::ReadProxySettings(nullptr));

    std::filesystem::current_path(oldDir);
    std::filesystem::remove_all(tmpl);
}

TEST(HostLookup, NamesBecomeAddressesAndTheRestStays)
{
    char host[16] = "localhost";
    ClientStack::GetDNSResultIP(host);
    EXPECT_STREQ(host, "127.0.0.1");

    char dotted[16] = "10.20.30.40";
    ClientStack::GetDNSResultIP(dotted);
    EXPECT_STREQ(dotted, "10.20.30.40");

    char unknown[16] = "nohost.invalid";
    ClientStack::GetDNSResultIP(unknown);
    EXPECT_STREQ(unknown, "nohost.invalid");

    ClientStack::GetDNSResultIP(nullptr); // nothing to do, nothing to break
}

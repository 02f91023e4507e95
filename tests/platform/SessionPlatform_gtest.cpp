// The platform the program asks Qt for in a desktop session: X11 wherever an
// X server answers, unless the user chose one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SessionPlatform.h"
#include "tests/EnvGuard.h"

using platform::PrefersX11;
using platform::SessionSettings;

namespace {

struct Case {
    const char* what;
    SessionSettings session;
    bool reachable;  // what the stand-in X connection answers
    bool expected;
};

const Case kCases[] = {
    {"Wayland session with XWayland", {nullptr, ":1", false}, true, true},
    {"X11 session", {nullptr, ":0", false}, true, true},
    {"an empty QT_QPA_PLATFORM chooses nothing", {"", ":1", false}, true, true},
    {"Wayland session without XWayland", {nullptr, nullptr, false}, true, false},
    {"an empty DISPLAY", {nullptr, "", false}, true, false},
    {"DISPLAY set, no X server answers", {nullptr, ":1", false}, false, false},
    {"the user chose wayland", {"wayland", ":1", false}, true, false},
    {"the user chose xcb", {"xcb", ":1", false}, true, false},
    {"the tests' offscreen platform", {"offscreen", ":1", false}, true, false},
    {"a platform on the command line", {nullptr, ":1", true}, true, false},
};

}  // namespace

TEST(SessionPlatform, X11WhereverItAnswersUnlessAPlatformWasChosen)
{
    for (const Case& c : kCases) {
        std::vector<std::string> asked;
        const bool got = PrefersX11(c.session, [&](const std::string& display) {
            asked.push_back(display);
            return c.reachable;
        });
        EXPECT_EQ(got, c.expected) << c.what;
        // The X server is asked only when the answer depends on it.
        const bool askable = c.session.display && *c.session.display && !c.session.platformArgument &&
            !(c.session.qtPlatform && *c.session.qtPlatform);
        EXPECT_EQ(asked, askable ? std::vector<std::string>{c.session.display} : std::vector<std::string>{})
            << c.what;
    }
}

TEST(SessionPlatform, NoServerOnADisplayIsUnreachable)
{
    EXPECT_FALSE(platform::X11Reachable(""));
    EXPECT_FALSE(platform::X11Reachable(":65000"));
    EXPECT_FALSE(platform::X11Reachable("no display"));
}

TEST(SessionPlatform, ArgumentsNameAPlatformOnlyWhenX11Answers)
{
    char program[] = "quomira";
    char* argv[] = {program, nullptr};
    const std::vector<char*> unchanged{program, nullptr};
    {
        const EnvGuard platform("QT_QPA_PLATFORM", std::nullopt);
        const EnvGuard display("DISPLAY", ":65000");
        EXPECT_EQ(platform::SessionArguments(1, argv), unchanged);
    }
    {
        const EnvGuard platform("QT_QPA_PLATFORM", "offscreen");
        const EnvGuard display("DISPLAY", ":65000");
        EXPECT_EQ(platform::SessionArguments(1, argv), unchanged);
    }
    {
        const EnvGuard platform("QT_QPA_PLATFORM", std::nullopt);
        const EnvGuard display("DISPLAY", std::nullopt);
        EXPECT_EQ(platform::SessionArguments(1, argv), unchanged);
    }
}

TEST(SessionPlatform, APlatformArgumentIsTheUsersChoice)
{
    for (const char* option : {"-platform", "--platform"}) {
        char program[] = "quomira";
        std::string name = option;
        char wayland[] = "wayland";
        char* argv[] = {program, name.data(), wayland, nullptr};
        EXPECT_TRUE(platform::NamesAPlatform(3, argv)) << option;
    }
    char program[] = "quomira";
    char other[] = "-platformtheme";
    char* argv[] = {program, other, nullptr};
    EXPECT_FALSE(platform::NamesAPlatform(2, argv));
}

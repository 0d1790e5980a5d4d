#include "app/start_up.h"

#include <map>

#include <gtest/gtest.h>

namespace {

std::optional<std::string> CheckWith(const std::map<std::string, std::string>& variables)
{
    return MissingDisplayMessage([&](const char* name) -> std::optional<std::string> {
        auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    });
}

TEST(StartUp, AnyDisplayOrQtPlatformWillDo)
{
    EXPECT_FALSE(CheckWith({{"DISPLAY", ":0"}}));
    EXPECT_FALSE(CheckWith({{"WAYLAND_DISPLAY", "wayland-0"}}));
    EXPECT_FALSE(CheckWith({{"QT_QPA_PLATFORM", "offscreen"}}));
}

TEST(StartUp, WithoutOneSaysHowToRunItInOneLine)
{
    for (const auto& variables : {std::map<std::string, std::string>{},
                                  std::map<std::string, std::string>{{"DISPLAY", ""}, {"HOME", "/root"}}}) {
        const std::optional<std::string> message = CheckWith(variables);
        ASSERT_TRUE(message);
        EXPECT_NE(message->find("xvfb-run"), std::string::npos);
        EXPECT_EQ(message->find('\n'), std::string::npos);
    }
}

} // namespace

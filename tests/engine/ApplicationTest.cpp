#include "platform/engine/core/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Links reach the opener only when they are web or store links; everything else, and anything
// that could smuggle a second argument or a control sequence, is refused before it.
TEST(ApplicationTest, OpenURLPassesOnlyWebAndStoreLinks) {
  std::vector<std::string> opened;
  engine::Application::SetUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.org/privacy", true},
      {"HTTP://example.org/", true},
      {"market://details?id=com.example.kitchen", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"", false},
      {"https://example.org/\nrm -rf /", false},
      {"https://example.org/; touch /tmp/x", true},  // one argv entry: the shell never sees it
  };
  for (const Case& c : cases) {
    opened.clear();
    EXPECT_EQ(engine::Application::OpenURL(c.url), c.allowed) << c.url;
    EXPECT_EQ(opened.size(), c.allowed ? 1u : 0u) << c.url;
    if (c.allowed && !opened.empty()) {
      EXPECT_EQ(opened[0], c.url);
    }
  }
  engine::Application::SetUrlOpener(nullptr);
}

TEST(ApplicationTest, QuitAndDevelopmentFlags) {
  engine::Application::ResetQuit();
  EXPECT_FALSE(engine::Application::quitRequested());
  engine::Application::Quit();
  EXPECT_TRUE(engine::Application::quitRequested());
  engine::Application::ResetQuit();
  engine::Application::SetDevelopmentBuild(true);
  EXPECT_TRUE(engine::Application::isDevelopmentBuild());
  engine::Application::SetDevelopmentBuild(false);
  EXPECT_FALSE(engine::Application::isDevelopmentBuild());
}

}  // namespace

/*
 * Builds the AppContext once per suite with build_app_context and checks what it holds: the shell
 * configuration, the package details parsed from it, the icons, the page assets and the access
 * check. The fixture keeps the context in a static pointer set in SetUpTestSuite and deleted in
 * TearDownTestSuite, so every test reads the same object.
 */
#include "context/app_context.h"

#include <gtest/gtest.h>

#include "context/config.h"
#include "context/window_icon.h"
#include "main/own_command_names.h"

namespace brenvo::context {
namespace {

class AppContextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto built = build_app_context(AssetTable(), kOwnCommandNames);
    ASSERT_TRUE(built) << built.error();
    // If building fails, the ASSERT returns before context_ is set, leaving it null.
    context_ = new AppContext(std::move(*built));
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  static const AppContext& context() { return *context_; }

 private:
  static inline AppContext* context_ = nullptr;
};

TEST_F(AppContextTest, CarriesTheProgramsConfiguration) {
  const ShellConfig& config = context().config;
  EXPECT_EQ(config.product_name, "Brenvo");
  EXPECT_EQ(config.version, "1.2.0");
  EXPECT_EQ(config.identifier, "ai.brenvo.mail");
  EXPECT_EQ(config.identifier.size(), 14u);
  EXPECT_EQ(config.frontend_dir, "../frontend-stub");
  EXPECT_TRUE(config.bundle_active);
  EXPECT_EQ(config.bundle_icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                      "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_TRUE(config.global_api);

  ASSERT_EQ(config.plugin_settings.size(), 1u);
  EXPECT_EQ(config.plugin_settings.begin()->first, "deep-link");
  // Only the deep-link plugin has settings; dump() gives compact JSON, so any change of content or
  // key order breaks this string.
  EXPECT_EQ(config.plugin_settings.begin()->second.dump(), R"({"desktop":{"schemes":["brenvo"]}})");
}

TEST_F(AppContextTest, PackageDetailsParseTheVersion) {
  const PackageDetails& package = context().package;
  EXPECT_EQ(package.name, "Brenvo");
  // The package version is the parsed form of the config's version text, with empty pre-release
  // and build parts.
  EXPECT_EQ(package.version, *SemanticVersion::parse("1.2.0"));
  EXPECT_EQ(package.version.major, 1u);
  EXPECT_EQ(package.version.minor, 2u);
  EXPECT_EQ(package.version.patch, 0u);
  EXPECT_TRUE(package.version.pre_release.empty());
  EXPECT_TRUE(package.version.build.empty());
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "");
  EXPECT_EQ(package.package_name, "brenvo-mail");
}

TEST_F(AppContextTest, HoldsIconsPagesAndTheAccessCheck) {
  // No app or tray icon is set; the window icon falls back to the 16 × 16 built-in image, compared
  // byte for byte.
  EXPECT_FALSE(context().app_icon);
  EXPECT_FALSE(context().tray_icon);
  EXPECT_EQ(context().default_window_icon.width, 16u);
  EXPECT_EQ(context().default_window_icon.height, 16u);
  EXPECT_TRUE(std::equal(DEFAULT_WINDOW_ICON.begin(), DEFAULT_WINDOW_ICON.end(),
                         context().default_window_icon.rgba.begin(),
                         context().default_window_icon.rgba.end()));

  ASSERT_NE(context().assets, nullptr);
  EXPECT_EQ(context().assets->get("/index.html")->size(), 373u);
  // "/" is not mapped to index.html; only the full path finds the page.
  EXPECT_FALSE(context().assets->get("/"));

  // The context's check uses the same resolved grant as the access table tests, hence 135 allowed
  // keys.
  EXPECT_EQ(context().access_check.manifests().size(), 16u);
  EXPECT_EQ(context().access_check.table().allowed.size(), 135u);
  EXPECT_TRUE(context().access_check.admit("window_close", "main", "main", CallOrigin::local_page()));
}

}  // namespace
}  // namespace brenvo::context

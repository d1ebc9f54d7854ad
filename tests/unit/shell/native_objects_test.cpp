// The argument checks of the native objects pages make: image sizes and pixels, bytes as arrays
// or Base64, the image files a page may name, menu entry options and accelerators, tray options,
// and owner-bound lookups in the resource table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/page_api/images.h"
#include "shell/page_api/menu_items.h"
#include "shell/page_api/object_args.h"
#include "shell/page_api/resources.h"
#include "shell/page_api/tray_options.h"

namespace brenvo::shell::page_api {
namespace {

using nlohmann::json;

TEST(PageImages, NewChecksSizeAndPixelLength) {
  auto made = image_from_new_args(json{{"rgba", "AQIDBAUGBwg="}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->width, 2u);
  EXPECT_EQ(made->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(image_size_json(*made), (json{{"width", 2}, {"height", 1}}));

  struct Case {
    json args;
    const char* error;
  };
  const Case cases[] = {
      {{{"rgba", json::array({1, 2, 3})}, {"width", 1}, {"height", 1}},
       "The RGBA bytes of a 1 x 1 image are 4 bytes, not 3"},
      {{{"rgba", json::array()}, {"width", 0}, {"height", 1}}, "An image needs a width and a height of at least 1 pixel"},
      {{{"rgba", ""}, {"width", 4097}, {"height", 1}},
       "invalid args `width` for command `new`: expected a whole number from 0 to 4096"},
      {{{"rgba", ""}, {"width", -1}, {"height", 1}},
       "invalid args `width` for command `new`: expected a whole number from 0 to 4096"},
      {{{"rgba", ""}, {"width", "2"}, {"height", 1}},
       "invalid args `width` for command `new`: expected a whole number from 0 to 4096"},
      {{{"rgba", json::array({1, 2, 3, 256})}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: expected bytes (numbers 0 to 255)"},
      {{{"rgba", "not base64!"}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: not Base64: Invalid symbol 32, offset 3."},
      {{{"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: expected bytes (an array of numbers 0 to 255, or Base64 text)"},
  };
  for (const Case& c : cases) {
    auto refused = image_from_new_args(c.args);
    ASSERT_FALSE(refused) << c.args.dump();
    EXPECT_EQ(refused.error().message, c.error) << c.args.dump();
  }
}

TEST(PageImages, SizeLimitsHoldForSidesAndPixelCount) {
  EXPECT_TRUE(check_image_size(4096, 4096));
  EXPECT_FALSE(check_image_size(4097, 1));
  EXPECT_FALSE(check_image_size(1, 4097));
  EXPECT_FALSE(check_image_size(0, 10));
}

TEST(PageImages, BytesArgKeepsItsCapForArraysAndBase64) {
  EXPECT_TRUE(bytes_arg(json{{"b", json::array({1, 2, 3, 4})}}, "c", "b", 4));
  EXPECT_FALSE(bytes_arg(json{{"b", json::array({1, 2, 3, 4, 5})}}, "c", "b", 4));
  EXPECT_TRUE(bytes_arg(json{{"b", "AQIDBA=="}}, "c", "b", 4));
  auto over = bytes_arg(json{{"b", "AQIDBAU="}}, "c", "b", 4);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "invalid args `b` for command `c`: more than 4 bytes");
  // A text far over the cap is refused before it is decoded.
  EXPECT_FALSE(bytes_arg(json{{"b", std::string(4000, 'A')}}, "c", "b", 4));
}

TEST(PageImages, ImagePathsStayInsideTheRootsAndOutOfHiddenFolders) {
  const std::vector<std::string> roots = {"/home/ann", "/opt/brenvo/"};
  struct Case {
    const char* path;
    bool allowed;
  };
  const Case cases[] = {
      {"/home/ann/Pictures/logo.png", true},
      {"/home/ann/photo.JPEG", true},
      {"/home/ann/a/b/c/icon.ico", true},
      {"/opt/brenvo/icons/tray.jpg", true},
      {"/home/ann/.ssh/id_rsa.png", false},       // hidden folders hold programs' data and keys
      {"/home/ann/Pictures/.secret.png", false},
      {"/home/annex/logo.png", false},            // a sibling that shares the root's prefix
      {"/home/ann", false},
      {"/etc/passwd", false},
      {"/dev/zero.png", false},
      {"/home/ann/notes.txt", false},
      {"/home/ann/logo.svg", false},              // vector images are not read at all
      {"/home/ann/Pictures//logo.png", false},
      {"/home/ann/./logo.png", false},
      {"/home/ann/x/../logo.png", false},         // named directly, never by a detour
      {"/home/ann/Pictures/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<bool>(check_image_path(c.path, roots)), c.allowed) << c.path;
  const auto place = check_image_path("/opt/brenvo/icons/tray.jpg", roots);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->root, "/opt/brenvo");
  EXPECT_EQ(place->parts, (std::vector<std::string>{"icons", "tray.jpg"}));
  EXPECT_FALSE(check_image_path("/home/ann/logo.png", {}));
  EXPECT_FALSE(check_image_path("/home/ann/logo.png", {"relative/root"}));
}

TEST(PageMenus, AcceleratorsAreNormalizedOrRefused) {
  const std::pair<const char*, const char*> good[] = {
      {"CmdOrCtrl+Shift+k", "Ctrl+Shift+K"}, {"Alt+F4", "Alt+F4"},          {"ctrl+plus", "Ctrl++"},
      {"Shift+Control+Delete", "Ctrl+Shift+Del"}, {"Super+Space", "Meta+Space"}, {"F24", "F24"},
      {"CommandOrControl+Enter", "Ctrl+Return"},  {"Alt+ArrowUp", "Alt+Up"},      {"Ctrl+/", "Ctrl+/"},
  };
  for (const auto& [given, expected] : good) {
    auto normalized = normalize_accelerator(given);
    ASSERT_TRUE(normalized) << given << ": " << normalized.error();
    EXPECT_EQ(*normalized, expected) << given;
  }
  for (const char* bad : {"", "Ctrl+", "Hyper+K", "Ctrl+F25", "Ctrl+F0", "Ctrl+KK", "+", "Ctrl++"}) {
    EXPECT_FALSE(normalize_accelerator(bad)) << bad;
  }
}

TEST(PageMenus, NewReadsNestedEntriesAndIds) {
  const json args = {{"kind", "menu"},
                     {"options",
                      {{"items",
                        json::array({7,
                                     {{"id", "open"}, {"text", "Open"}, {"accelerator", "CmdOrCtrl+O"}},
                                     {{"text", "Wrap"}, {"checked", true}},
                                     {{"item", "copy"}},
                                     {{"text", "More"}, {"items", json::array({{{"kind", "predefined"}, {"item", "separator"}}})}}})}}}};
  auto menu = menu_entry_from_new_args(args);
  ASSERT_TRUE(menu) << menu.error().message;
  EXPECT_EQ(menu->kind, MenuEntryKind::Menu);
  ASSERT_EQ(menu->items.size(), 5u);
  EXPECT_EQ(std::get<ResourceId>(menu->items[0]), 7u);
  const auto& open = *std::get<std::shared_ptr<MenuEntryOptions>>(menu->items[1]);
  EXPECT_EQ(open.kind, MenuEntryKind::Item);
  EXPECT_EQ(open.id, "open");
  EXPECT_EQ(open.accelerator, "Ctrl+O");
  const auto& wrap = *std::get<std::shared_ptr<MenuEntryOptions>>(menu->items[2]);
  EXPECT_EQ(wrap.kind, MenuEntryKind::Check);
  EXPECT_TRUE(wrap.checked);
  const auto& copy = *std::get<std::shared_ptr<MenuEntryOptions>>(menu->items[3]);
  EXPECT_EQ(copy.kind, MenuEntryKind::Predefined);
  EXPECT_EQ(copy.predefined, PredefinedItem::Copy);
  EXPECT_EQ(copy.text, "Copy");
  const auto& more = *std::get<std::shared_ptr<MenuEntryOptions>>(menu->items[4]);
  EXPECT_EQ(more.kind, MenuEntryKind::Submenu);
  ASSERT_EQ(more.items.size(), 1u);
}

TEST(PageMenus, NewRefusesBadOptionsWithReasons) {
  struct Case {
    json args;
    const char* error;
  };
  const Case cases[] = {
      {{{"kind", "toolbar"}},
       "invalid args `kind` for command `new`: expected menu, submenu, menuitem, check or predefined, not \"toolbar\""},
      {{{"kind", 3}}, "invalid args `kind` for command `new`: invalid type: integer `3`, expected a string"},
      {{{"kind", "predefined"}, {"options", {{"item", "launch"}}}}, "There is no predefined menu item \"launch\""},
      {{{"kind", "predefined"}}, "invalid args `item` for command `new`: a string is required"},
      {{{"kind", "menuitem"}, {"options", {{"enabled", "yes"}}}},
       "invalid args `enabled` for command `new`: invalid type: string \"yes\", expected a boolean"},
      {{{"kind", "menuitem"}, {"options", {{"items", json::array()}}}},
       "invalid args `items` for command `new`: only a menu or submenu holds items"},
      {{{"kind", "menuitem"}, {"options", {{"id", ""}}}}, "A menu entry's id must not be empty"},
      {{{"kind", "menu"}, {"options", {{"items", json::array({{{"kind", "menu"}}})}}}},
       "invalid args `kind` for command `new`: an entry is a submenu, menuitem, check or predefined"},
      {{{"kind", "menu"}, {"options", {{"items", json::array({"open"})}}}},
       "invalid args `items` for command `new`: expected a resource id or an object for each entry"},
      {{{"kind", "menuitem"}, {"options", "Open"}}, "invalid args `options` for command `new`: expected an object"},
  };
  for (const Case& c : cases) {
    auto refused = menu_entry_from_new_args(c.args);
    ASSERT_FALSE(refused) << c.args.dump();
    EXPECT_EQ(refused.error().message, c.error) << c.args.dump();
  }
}

TEST(PageMenus, NewBoundsDepthAndEntryCount) {
  json nested = {{"text", "leaf"}};
  for (std::size_t i = 0; i < kMaxMenuDepth + 1; ++i) nested = {{"kind", "submenu"}, {"items", json::array({nested})}};
  auto deep = menu_entry_from_new_args(json{{"kind", "menu"}, {"options", {{"items", json::array({nested})}}}});
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "Menus may nest at most 16 submenus deep");

  auto many = menu_entry_from_new_args(
      json{{"kind", "menu"}, {"options", {{"items", json(std::vector<json>(kMaxMenuEntries + 1, json{{"text", "x"}}))}}}});
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().message, "A menu may be made with at most 1000 entries");
}

TEST(PageMenus, ItemsArgTakesOneIdOrANonEmptyList) {
  EXPECT_EQ(*menu_items_arg(json{{"items", 3}}, "append"), (std::vector<ResourceId>{3}));
  EXPECT_EQ(*menu_items_arg(json{{"items", {3, 4}}}, "append"), (std::vector<ResourceId>{3, 4}));
  for (const json& bad : {json{{"items", json::array()}}, json{{"items", {3, "4"}}}, json::object(), json{{"items", -1}}}) {
    EXPECT_FALSE(menu_items_arg(bad, "append")) << bad.dump();
  }
}

TEST(PageTrays, OptionsAndIds) {
  auto options = tray_options_from_new_args(
      json{{"options", {{"id", "sync:1"}, {"icon", 4}, {"tooltip", "Syncing"}, {"showMenuOnLeftClick", false}}}});
  ASSERT_TRUE(options) << options.error().message;
  EXPECT_EQ(options->id, "sync:1");
  EXPECT_EQ(options->icon, 4u);
  EXPECT_FALSE(options->menu);
  EXPECT_FALSE(options->show_menu_on_left_click);
  EXPECT_TRUE(tray_options_from_new_args(json::object()));
  EXPECT_TRUE(tray_options_from_new_args(json{{"options", nullptr}}));

  for (const json& bad : {json{{"options", {{"id", "with space"}}}}, json{{"options", {{"id", std::string(65, 'a')}}}},
                          json{{"options", {{"icon", "logo"}}}}, json{{"options", {{"tooltip", 5}}}},
                          json{{"options", 3}}}) {
    EXPECT_FALSE(tray_options_from_new_args(bad)) << bad.dump();
  }
}

TEST(PageResources, OwnedLookupAnswersAnotherWebViewsObjectAsUnknown) {
  ResourceTable table;
  const ResourceId rid = table.add("main", std::string(kImageKind), std::make_shared<PageImage>());
  EXPECT_TRUE(table.get_owned<PageImage>("main", rid, kImageKind));
  auto other = table.get_owned<PageImage>("oauth", rid, kImageKind);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), unknown_resource_text(rid));
  auto kind = table.get_owned<PageImage>("main", rid, kMenuKind);
  ASSERT_FALSE(kind);
  EXPECT_EQ(kind.error(), "Resource 1 is of kind image, not menu");
}

}  // namespace
}  // namespace brenvo::shell::page_api

// The argument checks of the native objects pages make: image sizes and pixels, bytes as arrays
// or Base64, the image files a page may name, menu entry options and accelerators, tray options,
// kept texts; the resource table's owners and documents; and the links between menus. The caps are
// the ledger's (resource_ledger_test.cpp).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/page_api/images.h"
#include "shell/page_api/menu_items.h"
#include "shell/page_api/menu_links.h"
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
    // ASSERT stops at a case that is wrongly accepted, so error() is only read from a refusal.
    ASSERT_FALSE(refused) << c.args.dump();
    EXPECT_EQ(refused.error().message, c.error) << c.args.dump();
  }
}

// Each side may run from 1 to 4096. 4096 x 4096 is the largest size accepted, and one pixel more
// on either side, or a side of 0, is refused.
TEST(PageImages, SizeLimitsHoldForSidesAndPixelCount) {
  EXPECT_TRUE(check_image_size(4096, 4096));
  EXPECT_FALSE(check_image_size(4097, 1));
  EXPECT_FALSE(check_image_size(1, 4097));
  EXPECT_FALSE(check_image_size(0, 10));
}

// The cap of 4 is applied to the decoded byte count, so it holds the same way for both forms. Four
// array numbers, or Base64 text for four bytes, pass; five bytes fail either way.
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

// Roots are compared name by name, so /home/annex does not fall under /home/ann. A root's trailing
// slash is dropped, as the root reported below shows.
TEST(PageImages, ImagePathsStayInsideTheRootsAndOutOfHiddenFolders) {
  const std::vector<std::string> roots = {"/home/ann", "/opt/brenvo/"};
  struct Case {
    const char* path;
    bool allowed;
  };
  // A path passes only when it names a file strictly below a root and has an image extension,
  // matched regardless of case. No part of it may start with a dot or be empty, . or .. . The root
  // itself and a path ending in a slash are refused, as is anything outside the roots, such as
  // /dev/zero.png.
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
  // A match reports the root without its trailing slash and the names after it, split at each
  // slash.
  const auto place = check_image_path("/opt/brenvo/icons/tray.jpg", roots);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->root, "/opt/brenvo");
  EXPECT_EQ(place->parts, (std::vector<std::string>{"icons", "tray.jpg"}));
  // No roots, or a root that is not absolute, admit no path.
  EXPECT_FALSE(check_image_path("/home/ann/logo.png", {}));
  EXPECT_FALSE(check_image_path("/home/ann/logo.png", {"relative/root"}));
}

// Aliases map to one spelling: CmdOrCtrl, CommandOrControl and Control become Ctrl, Super becomes
// Meta, Enter becomes Return, Delete becomes Del, ArrowUp becomes Up, and plus becomes +. A single
// letter is capitalized, and modifiers are put in a fixed order, as Shift+Control turning into
// Ctrl+Shift shows.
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
  // The refusals are an empty text, a missing key, an unknown modifier, F0 and F25, a key of two
  // letters, and a bare + as the key. The + key must be written as plus, even though the
  // normalized form prints it as Ctrl++.
  for (const char* bad : {"", "Ctrl+", "Hyper+K", "Ctrl+F25", "Ctrl+F0", "Ctrl+KK", "+", "Ctrl++"}) {
    EXPECT_FALSE(normalize_accelerator(bad)) << bad;
  }
}

TEST(PageMenus, NewReadsNestedEntriesAndIds) {
  // Items may be resource ids or inline option objects. An inline entry's kind comes from its
  // fields: a nested items list makes a submenu, checked makes a check, item names a predefined
  // entry, and anything else is a plain item.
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
  // A predefined entry given no text gets a default label, Copy for copy.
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
  // Each case breaks one rule. Shape errors name the field and the command, while errors about
  // meaning are plain sentences. The rules are a kind among the five names, given as a string; a
  // known item string for predefined; typed option fields; items only on a menu or submenu; a
  // non-empty id; no top menu nested as an entry; entries only as ids or objects; and options as
  // an object.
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
  // Each pass wraps the previous entry in one more submenu, so kMaxMenuDepth + 1 submenus end up
  // under the top menu, one over the limit the message states.
  for (std::size_t i = 0; i < kMaxMenuDepth + 1; ++i) nested = {{"kind", "submenu"}, {"items", json::array({nested})}};
  auto deep = menu_entry_from_new_args(json{{"kind", "menu"}, {"options", {{"items", json::array({nested})}}}});
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "Menus may nest at most 16 submenus deep");

  // A flat list one entry longer than kMaxMenuEntries is refused with the count named in the
  // message.
  auto many = menu_entry_from_new_args(
      json{{"kind", "menu"}, {"options", {{"items", json(std::vector<json>(kMaxMenuEntries + 1, json{{"text", "x"}}))}}}});
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().message, "A menu may be made with at most 1000 entries");
}

TEST(PageMenus, ItemsArgTakesOneIdOrANonEmptyList) {
  // A single number is taken as a list of one. An empty list, a list holding a non-number, a
  // missing field or a negative id is refused.
  EXPECT_EQ(*menu_items_arg(json{{"items", 3}}, "append"), (std::vector<ResourceId>{3}));
  EXPECT_EQ(*menu_items_arg(json{{"items", {3, 4}}}, "append"), (std::vector<ResourceId>{3, 4}));
  for (const json& bad : {json{{"items", json::array()}}, json{{"items", {3, "4"}}}, json::object(), json{{"items", -1}}}) {
    EXPECT_FALSE(menu_items_arg(bad, "append")) << bad.dump();
  }
}

TEST(PageTrays, OptionsAndIds) {
  // An id may contain a colon. An absent menu stays empty, and showMenuOnLeftClick false is kept.
  // Absent or null options give defaults.
  auto options = tray_options_from_new_args(
      json{{"options", {{"id", "sync:1"}, {"icon", 4}, {"tooltip", "Syncing"}, {"showMenuOnLeftClick", false}}}});
  ASSERT_TRUE(options) << options.error().message;
  EXPECT_EQ(options->id, "sync:1");
  EXPECT_EQ(options->icon, 4u);
  EXPECT_FALSE(options->menu);
  EXPECT_FALSE(options->show_menu_on_left_click);
  EXPECT_TRUE(tray_options_from_new_args(json::object()));
  EXPECT_TRUE(tray_options_from_new_args(json{{"options", nullptr}}));

  // The refusals are an id with a space, an id of 65 characters, an icon that is not a resource
  // id, a tooltip that is not text, and options that are not an object.
  for (const json& bad : {json{{"options", {{"id", "with space"}}}}, json{{"options", {{"id", std::string(65, 'a')}}}},
                          json{{"options", {{"icon", "logo"}}}}, json{{"options", {{"tooltip", 5}}}},
                          json{{"options", 3}}}) {
    EXPECT_FALSE(tray_options_from_new_args(bad)) << bad.dump();
  }
}

TEST(PageResources, OwnedLookupAnswersAnotherWebViewsOrDocumentsObjectAsUnknown) {
  ResourceTable table;
  // An owner pairs a web view's name with its document, as the document_changed calls in the next
  // test show.
  const ResourceOwner main{"main", "1"};
  const ResourceId rid = *table.add(main, std::string(kImageKind), std::make_shared<PageImage>(), kImageCap.what);
  EXPECT_TRUE(table.get_owned<PageImage>(main, rid, kImageKind));
  // Another web view, or another document in the same web view, gets the same text as a missing
  // id, from get_owned and from close alike.
  for (const ResourceOwner& other : {ResourceOwner{"oauth", "1"}, ResourceOwner{"main", "2"}}) {
    auto found = table.get_owned<PageImage>(other, rid, kImageKind);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), unknown_resource_text(rid));
    EXPECT_EQ(table.close(other, rid).error(), unknown_resource_text(rid));
  }
  // The right owner asking for the wrong kind gets a kind message instead. The first id handed out
  // is 1, as that message shows.
  auto kind = table.get_owned<PageImage>(main, rid, kMenuKind);
  ASSERT_FALSE(kind);
  EXPECT_EQ(kind.error(), "Resource 1 is of kind image, not menu");
}

// A new document in a web view drops what earlier documents there held (the objects end), and
// keeps nothing made for them later; other web views keep theirs.
TEST(PageResources, ANewDocumentDropsWhatTheEarlierOnesHeld) {
  ResourceTable table;
  const ResourceOwner first{"main", "1"}, second{"main", "2"}, oauth{"oauth", "1"};
  auto image = std::make_shared<PageImage>();
  // The test keeps only this weak pointer after the move, so its expiry shows that the table's
  // drop really ended the image.
  std::weak_ptr<PageImage> watched = image;
  const ResourceId old_rid = *table.add(first, std::string(kImageKind), std::move(image), kImageCap.what);
  const ResourceId other_rid = *table.add(oauth, std::string(kImageKind), std::make_shared<PageImage>(), kImageCap.what);
  table.document_changed("main", "1");  // the same document again: nothing goes
  EXPECT_TRUE(table.get_owned<PageImage>(first, old_rid, kImageKind));

  // Moving main to document 2 ends what document 1 held, while oauth's image is untouched.
  table.document_changed("main", "2");
  EXPECT_TRUE(watched.expired());
  EXPECT_FALSE(table.get_owned<PageImage>(second, old_rid, kImageKind));
  EXPECT_TRUE(table.get_owned<PageImage>(oauth, other_rid, kImageKind));
  // A call of the first document that ends after the change (an image decoded meanwhile).
  auto late = table.add(first, std::string(kImageKind), std::make_shared<PageImage>(), kImageCap.what);
  // The table refuses an add for a document that is no longer current, so an object finished after
  // the change is not kept.
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "The page's document changed before its images could be kept");
  // The current document may still add objects.
  EXPECT_TRUE(table.add(second, std::string(kImageKind), std::make_shared<PageImage>(), kImageCap.what));

  // forget_owner removes every object of the web view, whatever its document, so only oauth's
  // image remains.
  table.forget_owner("main");
  EXPECT_EQ(table.count("main", kImageKind), 0u);
  EXPECT_EQ(table.size(), 1u);
}

// The ICO file's directory and the image it holds may give different sizes: the larger of each
// side is what a decode may take.
TEST(PageImages, AnIcoFilesSizeIsBoundedByItsDirectoryAndTheImageItHolds) {
  // Builds an ICO file with one directory entry. The fixed bytes carry listed_width and
  // listed_height at positions 6 and 7. They are followed by the image's byte count and 22, each
  // pushed least significant byte first, and then the image itself. 22 is the length of everything
  // before the image: 14 fixed bytes plus two 4-byte values.
  const auto ico = [](std::uint8_t listed_width, std::uint8_t listed_height, std::vector<std::uint8_t> image) {
    std::vector<std::uint8_t> bytes = {0, 0, 1, 0, 1, 0, listed_width, listed_height, 0, 0, 1, 0, 32, 0};
    const auto size = static_cast<std::uint32_t>(image.size());
    for (std::uint32_t value : {size, 22u}) {
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
  };
  // A PNG's signature and header chunk: 4096 x 300, big-endian.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 0x10, 0, 0, 0, 0x01, 0x2c};
  // A BMP's header: 40 bytes, 64 wide, 2 x 48 high (the image and its mask), little-endian.
  const std::vector<std::uint8_t> bmp = {40, 0, 0, 0, 64, 0, 0, 0, 96, 0, 0, 0};
  // Each side's bound is the larger of the listed and the stored value. PNG 4096 x 300 beats a
  // listed 16 x 16, and a listed 0 counts as 256, which still loses to 4096. The BMP's 96 is
  // halved to 48 for its mask, giving 64 x 48, while a listed 0, 0 makes 256 x 256 win. An empty
  // image leaves the listed 32 x 32. Bytes with no entry, or a bare PNG, give no bound.
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::optional<ImageSize> bound;
  } cases[] = {
      {ico(16, 16, png), ImageSize{4096, 300}},
      {ico(0, 16, png), ImageSize{4096, 300}},
      {ico(16, 16, bmp), ImageSize{64, 48}},
      {ico(0, 0, bmp), ImageSize{256, 256}},  // 0 stands for 256
      {ico(32, 32, {}), ImageSize{32, 32}},
      {{0, 0, 1, 0, 0, 0}, std::nullopt},     // no entry
      {std::vector<std::uint8_t>(png.begin(), png.end()), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto bound = ico_image_size_bound(c.bytes);
    ASSERT_EQ(bound.has_value(), c.bound.has_value());
    if (bound) {
      EXPECT_EQ(bound->width, c.bound->width);
      EXPECT_EQ(bound->height, c.bound->height);
    }
  }
}

TEST(PageResources, KeptTextsAreCapped) {
  // Exactly kMaxObjectText bytes pass and one more is refused. An absent optional text is a
  // success holding nothing. The same cap holds inside tray and menu options read by new.
  EXPECT_TRUE(kept_text_arg(json{{"text", std::string(kMaxObjectText, 'x')}}, "set_text", "text"));
  auto refused = kept_text_arg(json{{"text", std::string(kMaxObjectText + 1, 'x')}}, "set_text", "text");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "invalid args `text` for command `set_text`: longer than 4096 bytes");
  EXPECT_FALSE(optional_kept_text_arg(json::object(), "set_tooltip", "tooltip").value());
  auto tooltip = tray_options_from_new_args(json{{"options", {{"tooltip", std::string(1'000'000, 'x')}}}});
  ASSERT_FALSE(tooltip);
  EXPECT_EQ(tooltip.error().message, "invalid args `tooltip` for command `new`: longer than 4096 bytes");
  auto menu_text = menu_entry_from_new_args(json{{"kind", "menuitem"}, {"options", {{"text", std::string(5000, 'x')}}}});
  ASSERT_FALSE(menu_text);
  EXPECT_EQ(menu_text.error().message, "invalid args `text` for command `new`: longer than 4096 bytes");
}

// Menus linked by page_api::MenuLinks, without Qt.
struct Entry : MenuLinks<Entry> {
  // MenuLinks takes the entry type itself as its parameter. This entry only sets the kind and id
  // fields it inherits.
  Entry(MenuEntryKind of, std::string named = {}) {
    kind = of;
    id = std::move(named);
  }
};

std::shared_ptr<Entry> make(MenuEntryKind kind, std::string id = {}) { return std::make_shared<Entry>(kind, std::move(id)); }

// Appends child after the current entries, but only when may_hold accepts it. Every link in these
// tests therefore goes through the same depth, cycle and duplicate checks.
Status put(Entry& menu, const std::shared_ptr<Entry>& child) {
  BRENVO_TRY_STATUS(menu.may_hold(*child));
  menu.link(menu.entries().size(), child);
  return {};
}

// Unlinked submenus, none inside another.
std::vector<std::shared_ptr<Entry>> chain(std::size_t length) {
  std::vector<std::shared_ptr<Entry>> subs;
  for (std::size_t i = 0; i < length; ++i) subs.push_back(make(MenuEntryKind::Submenu));
  return subs;
}

// Submenus each inside the one before.
std::vector<std::shared_ptr<Entry>> linked_chain(std::size_t length) {
  auto subs = chain(length);
  // EXPECT is used rather than ASSERT, since ASSERT cannot appear in a function that returns a
  // value.
  for (std::size_t i = 1; i < subs.size(); ++i) EXPECT_TRUE(put(*subs[i - 1], subs[i]));
  return subs;
}

// Eight menus a level, each holding all eight of the level below, sixteen levels of submenus: far
// more paths than atoms in the world, yet every walk looks at each distinct entry once.
TEST(PageMenuLinks, SharedSubmenusAreWalkedOncePerDistinctEntry) {
  constexpr int kWide = 8;
  // There are kMaxMenuDepth + 2 levels: top menus at 0, kMaxMenuDepth levels of submenus, and leaf
  // items last.
  std::vector<std::vector<std::shared_ptr<Entry>>> levels(kMaxMenuDepth + 2);
  for (int i = 0; i < kWide; ++i) levels.back().push_back(make(MenuEntryKind::Item, "leaf-" + std::to_string(i)));
  // level-- > 0 runs from the second-to-last level down to 0, so each level is built after the one
  // below it exists.
  for (std::size_t level = levels.size() - 1; level-- > 0;) {
    for (int i = 0; i < kWide; ++i) {
      auto menu = make(level == 0 ? MenuEntryKind::Menu : MenuEntryKind::Submenu,
                       "menu-" + std::to_string(level) + "-" + std::to_string(i));
      for (const auto& below : levels[level + 1]) ASSERT_TRUE(put(*menu, below)) << level;
      levels[level].push_back(std::move(menu));
    }
  }
  Entry& top = *levels[0][0];
  std::size_t visits = 0;
  // The callback counts each call and always returns true. The count must equal the distinct
  // entries below top, eight on each level after the first, not the far larger number of paths.
  top.visit_below([&](const Entry&) { return ++visits > 0; });
  EXPECT_EQ(visits, kWide * (levels.size() - 1));

  EXPECT_EQ(top.find("leaf-7"), levels.back()[7].get());
  EXPECT_EQ(top.find("menu-16-3"), levels[16][3].get());
  EXPECT_EQ(top.find("nowhere"), nullptr);
  // The deepest submenu may not take one that lies above it, nor one more submenu.
  EXPECT_EQ(levels[16][0]->may_hold(*levels[1][5]).error(), "A submenu cannot go inside itself");
  EXPECT_EQ(levels[16][0]->may_hold(*make(MenuEntryKind::Submenu)).error(), "Menus may nest at most 16 submenus deep");
  EXPECT_TRUE(levels[16][0]->may_hold(*make(MenuEntryKind::Item)));
  // Each level-3 menu already holds every level-4 menu, so linking one again is a duplicate.
  // levels[4][0] was linked first, and the message names entry 0.
  EXPECT_EQ(levels[3][0]->may_hold(*levels[4][0]).error(), "Menu entry 0 is in this menu already");
}

// The depth cap holds however a chain is put together: linked top down or bottom up, a chain
// put into a menu or a submenu, a shared submenu counted by its deepest place.
TEST(PageMenuLinks, TheDepthCapHoldsOnEveryLink) {
  const std::string too_deep = "Menus may nest at most 16 submenus deep";

  // Bottom up, each put wraps the chain built so far in one more submenu. The loop stops at the
  // first refusal, when kMaxMenuDepth submenus are linked.
  auto bottom_up = chain(kMaxMenuDepth + 8);
  std::size_t linked = 1;
  for (std::size_t i = 1; i < bottom_up.size() && put(*bottom_up[i], bottom_up[i - 1]); ++i) ++linked;
  EXPECT_EQ(linked, kMaxMenuDepth);

  auto top_down = chain(kMaxMenuDepth + 8);
  linked = 1;
  // Top down, each put adds one submenu below the deepest, and the cap is reached at the same
  // count.
  for (std::size_t i = 1; i < top_down.size() && put(*top_down[i - 1], top_down[i]); ++i) ++linked;
  EXPECT_EQ(linked, kMaxMenuDepth);

  auto full = linked_chain(kMaxMenuDepth);
  auto menu = make(MenuEntryKind::Menu);
  EXPECT_TRUE(put(*menu, full.front()));  // a top menu is no submenu level
  // A submenu above the full chain would make kMaxMenuDepth + 1 submenu levels.
  EXPECT_EQ(put(*make(MenuEntryKind::Submenu), full.front()).error(), too_deep);

  // A submenu shared by a deep and a shallow menu: its place in the deep one decides.
  auto shallow = make(MenuEntryKind::Menu);
  auto shared = make(MenuEntryKind::Submenu);
  auto deep = linked_chain(kMaxMenuDepth - 2);
  ASSERT_TRUE(put(*shallow, shared));
  ASSERT_TRUE(put(*deep.back(), shared));  // 15 submenus on the chain
  auto two = linked_chain(2);
  // two[0] carries two[1], so it brings two levels below shared's 15th, 17 in all. two[1] alone
  // brings one.
  EXPECT_EQ(put(*shared, two[0]).error(), too_deep);
  EXPECT_TRUE(put(*shared, two[1]));  // 16
  // Taken out of the deep one, it takes more.
  deep.back()->unlink(0);
  // shared is now one submenu level deep, and two[0] with two[1] makes three.
  EXPECT_TRUE(put(*shared, two[0]));
}

TEST(PageMenuLinks, AnEndedMenuNoLongerCountsAboveItsEntries) {
  auto sub = make(MenuEntryKind::Submenu);
  {
    auto deep = linked_chain(kMaxMenuDepth - 1);
    // sub ends a chain of kMaxMenuDepth - 1 submenus, so it is at the last allowed level and can
    // take no further submenu.
    ASSERT_TRUE(put(*deep.back(), sub));
    EXPECT_FALSE(put(*sub, make(MenuEntryKind::Submenu)));
  }
  // Once the chain's vector ends at the brace, the test expects those submenus no longer to count
  // above sub. sub can then take a chain of kMaxMenuDepth - 1 submenus.
  EXPECT_TRUE(put(*sub, linked_chain(kMaxMenuDepth - 1).front()));
}

}  // namespace
}  // namespace brenvo::shell::page_api

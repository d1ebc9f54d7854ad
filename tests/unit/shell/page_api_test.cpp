/*
 * Tests the page-facing helpers for paths, named folders, event names and listeners, path
 * commands, resource ids and the bundle type. Most tests hold a table of cases and loop over it,
 * with SCOPED_TRACE naming each input. Folder tests build a DesktopFolders from in-memory maps;
 * one builds a real temporary tree with symlinks so that folders reached through links can be
 * checked. EventHub and ResourceTable tests run a fixed order of calls, and each expectation
 * depends on the calls before it. The bundle-type test writes an executable shell script and
 * points bundle_type_of at it as the package query program.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/page_api/bundle_type.h"
#include "shell/page_api/directories.h"
#include "shell/page_api/events.h"
#include "shell/page_api/path_commands.h"
#include "shell/page_api/paths.h"
#include "shell/page_api/resources.h"

namespace brenvo::shell::page_api {
namespace {

// One input path and the expected result of normalize_path, path_dirname, path_basename and
// path_extname for it.
struct PathCase {
  const char* path;
  const char* normalized;
  const char* dirname;
  const char* basename;
  const char* extname;
};

TEST(PagePaths, NormalizeDirnameBasenameExtname) {
  // Rules these rows pin down. Empty input normalizes to "." but has an empty basename. normalize
  // keeps a trailing slash, while dirname and basename drop it. dirname does not normalize:
  // "/home//user/." keeps its double slash and dot. A ".." above the root collapses to "/", but
  // stays in a relative path. A leading dot alone does not start an extension, so ".bashrc" has
  // none while "..." has ".".
  const PathCase cases[] = {
      {"", ".", ".", "", ""},
      {"/", "/", "/", "", ""},
      {"//", "/", "/", "", ""},
      {".", ".", ".", ".", ""},
      {"./", "./", ".", ".", ""},
      {"..", "..", ".", "..", ""},
      {"a/b/../../..", "..", "a/b/../..", "..", ""},
      {"/a/b/../../..", "/", "/a/b/../..", "..", ""},
      {"/home//user/./docs/", "/home/user/docs/", "/home//user/.", "docs", ""},
      {"/home/user/report.final.pdf", "/home/user/report.final.pdf", "/home/user", "report.final.pdf", ".pdf"},
      {"notes.", "notes.", ".", "notes.", "."},
      {".bashrc", ".bashrc", ".", ".bashrc", ""},
      {".config.json", ".config.json", ".", ".config.json", ".json"},
      {"...", "...", ".", "...", "."},
      {"dir/sub/", "dir/sub/", "dir", "sub", ""},
      {"/a", "/a", "/", "a", ""},
  };
  for (const PathCase& c : cases) {
    // Each failure inside this iteration is reported with the path that caused it.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(normalize_path(c.path), c.normalized);
    EXPECT_EQ(path_dirname(c.path), c.dirname);
    EXPECT_EQ(path_basename(c.path), c.basename);
    EXPECT_EQ(path_extname(c.path), c.extname);
  }
}

// A suffix is removed only when it matches the end of the basename and is shorter than it. So
// "report.pdf" given as the whole name stays unchanged. The trailing slash is dropped first, so
// "/a/report.pdf/" with "pdf" gives "report.".
TEST(PagePaths, BasenameStripsOnlyAProperSuffix) {
  EXPECT_EQ(path_basename("/a/report.pdf", ".pdf"), "report");
  EXPECT_EQ(path_basename("/a/report.pdf", "report.pdf"), "report.pdf");
  EXPECT_EQ(path_basename("/a/report.pdf", ".txt"), "report.pdf");
  EXPECT_EQ(path_basename("/a/report.pdf/", "pdf"), "report.");
  EXPECT_EQ(path_basename("/a/report.pdf", ""), "report.pdf");
}

TEST(PagePaths, JoinResolveIsAbsolute) {
  // With no parts, or only empty ones, the join is ".". A later absolute part such as "/b" is
  // appended, not taken as a new start.
  EXPECT_EQ(join_paths({}), ".");
  EXPECT_EQ(join_paths({"", ""}), ".");
  EXPECT_EQ(join_paths({"/home", "user", "../other", "file.txt"}), "/home/other/file.txt");
  EXPECT_EQ(join_paths({"a", "/b"}), "a/b");
  EXPECT_EQ(join_paths({"..", "x"}), "../x");

  EXPECT_EQ(resolve_paths("/work", {}), "/work");
  EXPECT_EQ(resolve_paths("/work", {"a", "b/"}), "/work/a/b");
  // Unlike join, resolve restarts at an absolute part, so "/etc" discards "/work/a". The following
  // "x/.." then cancels out, leaving "/etc".
  EXPECT_EQ(resolve_paths("/work", {"a", "/etc", "x/.."}), "/etc");
  // Climbing above the root stops at "/" rather than failing.
  EXPECT_EQ(resolve_paths("/work", {"../../../.."}), "/");
  EXPECT_EQ(resolve_paths("/work", {"", "docs"}), "/work/docs");

  EXPECT_TRUE(path_is_absolute("/x"));
  EXPECT_FALSE(path_is_absolute("x/y"));
  EXPECT_FALSE(path_is_absolute(""));
}

// Builds folders whose environment and user_dir lookups read from the two maps. The lambdas
// capture the maps by value, so the result outlives the arguments. A missing key gives nullopt.
// The fixed home, temp, executable folder and identifier are what the expected strings below are
// built from; real_path is left unset.
DesktopFolders made_up_desktop(std::map<std::string, std::string> env, std::map<std::string, std::string> dirs) {
  DesktopFolders folders;
  folders.environment = [env](std::string_view name) -> std::optional<std::string> {
    auto found = env.find(std::string(name));
    if (found == env.end()) return std::nullopt;
    return found->second;
  };
  folders.user_dir = [dirs](std::string_view name) -> std::optional<std::string> {
    auto found = dirs.find(std::string(name));
    if (found == dirs.end()) return std::nullopt;
    return found->second;
  };
  folders.home = "/home/ana";
  folders.temp = "/run/user/1000";
  folders.executable_dir = "/opt/brenvo";
  folders.identifier = "ai.brenvo.mail";
  return folders;
}

// "plain" sets no XDG variables, so config, data and cache fall back under the home. "moved" sets
// them, but XDG_CACHE_HOME is relative and is ignored, so appCache still falls back to "~/.cache".
TEST(PageDirectories, NamedFoldersFollowTheXdgLocations) {
  DesktopFolders plain = made_up_desktop({}, {{"XDG_DOWNLOAD_DIR", "/home/ana/Downloads"}});
  DesktopFolders moved = made_up_desktop(
      {{"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CACHE_HOME", "relative/is/ignored"},
       {"XDG_RUNTIME_DIR", "/run/user/1000"}},
      {});
  struct Case {
    const DesktopFolders* folders;
    const char* name;
    const char* expected;
  } cases[] = {
      {&plain, "home", "/home/ana"},
      {&plain, "downloads", "/home/ana/Downloads"},
      {&plain, "config", "/home/ana/.config"},
      {&plain, "data", "/home/ana/.local/share"},
      {&plain, "localData", "/home/ana/.local/share"},
      {&plain, "cache", "/home/ana/.cache"},
      {&plain, "fonts", "/home/ana/.local/share/fonts"},
      {&plain, "executable", "/home/ana/.local/bin"},
      {&plain, "resources", "/opt/brenvo"},
      {&plain, "temp", "/run/user/1000"},
      {&plain, "appConfig", "/home/ana/.config/ai.brenvo.mail"},
      {&plain, "appLog", "/home/ana/.local/share/ai.brenvo.mail/logs"},
      {&moved, "appConfig", "/cfg/ai.brenvo.mail"},
      {&moved, "appData", "/data/ai.brenvo.mail"},
      {&moved, "appCache", "/home/ana/.cache/ai.brenvo.mail"},
      {&moved, "runtime", "/run/user/1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Passing nullopt asks for the folder itself, with no sub-path appended.
    auto path = resolve_named_directory(*c.folders, c.name, std::nullopt);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(*path, c.expected);
  }
  // The sub-path is normalized before joining: "in/../box/a.pdf" becomes "box/a.pdf".
  EXPECT_EQ(*resolve_named_directory(plain, "downloads", "in/../box/a.pdf"), "/home/ana/Downloads/box/a.pdf");
  // Pins the total count of folder names the lookup knows.
  EXPECT_EQ(directory_names().size(), 23u);
}

TEST(PageDirectories, SubPathsStayInsideTheirFolder) {
  // The trailing slash of "/cfg/" does not double up: the config case below expects "/cfg/x.json".
  DesktopFolders folders = made_up_desktop({{"XDG_CONFIG_HOME", "/cfg/"}}, {});
  struct Case {
    const char* name;
    const char* sub_path;
    const char* expected;  // the path, or the failure text
    bool ok;
  } cases[] = {
      {"home", "a/../b.txt", "/home/ana/b.txt", true},
      {"home", "a/..", "/home/ana", true},
      {"home", "/etc/passwd", "/home/ana/etc/passwd", true},  // joined on, never taken as absolute
      {"config", "x.json", "/cfg/x.json", true},
      {"home", "../../etc/shadow", "The path \"../../etc/shadow\" leaves the home folder", false},
      {"home", "..", "The path \"..\" leaves the home folder", false},
      {"home", "a/../../ana2/x", "The path \"a/../../ana2/x\" leaves the home folder", false},
      {"appConfig", "../other.mail/keys", "The path \"../other.mail/keys\" leaves the program's configuration folder",
       false},
      {"config", "../cfg2", "The path \"../cfg2\" leaves the configuration folder", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.sub_path);
    auto path = resolve_named_directory(folders, c.name, std::string_view(c.sub_path));
    // Prints whichever of the value or the error is present, so a wrong outcome shows what came
    // back.
    ASSERT_EQ(path.ok(), c.ok) << (path.ok() ? *path : path.error());
    EXPECT_EQ(c.ok ? *path : path.error(), c.expected);
  }
}

TEST(PageDirectories, UnknownAndMissingFoldersSayWhich) {
  // Neither map holds a desktop or runtime entry, so those known names fail as absent. "Desktop"
  // fails differently: names are case-sensitive.
  DesktopFolders folders = made_up_desktop({}, {});
  EXPECT_EQ(resolve_named_directory(folders, "Desktop", std::nullopt).error(), "Unknown folder name \"Desktop\"");
  EXPECT_EQ(resolve_named_directory(folders, "desktop", std::nullopt).error(), "This desktop has no desktop folder");
  EXPECT_EQ(resolve_named_directory(folders, "runtime", std::nullopt).error(), "This desktop has no runtime folder");
  // With no home and no XDG_CONFIG_HOME, the program's configuration folder has nothing to stand
  // on.
  folders.home.reset();
  EXPECT_EQ(resolve_named_directory(folders, "appConfig", std::nullopt).error(),
            "This desktop has no program's configuration folder");
}

// Folders reached through links, on a real disk: inside the home they are answered where they
// really lie (below the home as it is set), which the program's reads accept; a link that leads
// out of the home, and a folder that does not exist, are answered as named.
TEST(PageDirectories, LinkedFoldersInsideTheHomeAreAnsweredWhereTheyLie) {
  std::string pattern = (std::filesystem::temp_directory_path() / "brenvo-dirs-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so pattern then holds the
  // created folder's name.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // The temp folder may itself lie behind a link. Taking its canonical form keeps the expected
  // strings comparable with what real_path returns.
  const std::string root = std::filesystem::canonical(pattern).string();
  const std::string home = root + "/home";
  std::filesystem::create_directories(home + "/Media/Pics");
  std::filesystem::create_directories(home + "/Desktop");
  std::filesystem::create_directories(root + "/elsewhere");
  std::filesystem::create_symlink(home + "/Media/Pics", home + "/PicsLink");
  // A relative link target is read against the link's own folder, so this points at home/Media.
  std::filesystem::create_symlink("Media", home + "/MediaLink");  // relative
  std::filesystem::create_symlink(root + "/elsewhere", home + "/Out");
  // A link to the whole home, used below as a home set through a link.
  std::filesystem::create_symlink(home, root + "/home-link");

  const auto desktop_with = [&](std::string home_as_set, std::map<std::string, std::string> dirs) {
    DesktopFolders folders = made_up_desktop({}, std::move(dirs));
    folders.home = std::move(home_as_set);
    // The error_code overload of canonical reports a missing folder through the code instead of
    // throwing. That becomes nullopt, which is the case for the absent "~/.config".
    folders.real_path = [](const std::string& folder) -> std::optional<std::string> {
      std::error_code error;
      auto real = std::filesystem::canonical(folder, error);
      if (error) return std::nullopt;
      return real.string();
    };
    return folders;
  };
  const DesktopFolders plain = desktop_with(home, {{"XDG_PICTURES_DIR", home + "/PicsLink"},
                                                   {"XDG_MUSIC_DIR", home + "/MediaLink/Pics"},
                                                   {"XDG_DOCUMENTS_DIR", home + "/Out"},
                                                   {"XDG_DESKTOP_DIR", home + "/Desktop"}});
  // Home is set through home-link. Pictures is expected under home-link, not under the canonical
  // root/home, so the answer keeps the home as it was set.
  const DesktopFolders linked_home =
      desktop_with(root + "/home-link", {{"XDG_PICTURES_DIR", root + "/home-link/PicsLink"}});
  const struct {
    const DesktopFolders* folders;
    const char* name;
    std::optional<std::string_view> sub_path;
    std::string expected;
  } cases[] = {
      {&plain, "pictures", std::nullopt, home + "/Media/Pics"},
      {&plain, "pictures", "2026/a.png", home + "/Media/Pics/2026/a.png"},
      {&plain, "music", std::nullopt, home + "/Media/Pics"},
      {&plain, "documents", std::nullopt, home + "/Out"},  // it lies outside the home
      {&plain, "desktop", std::nullopt, home + "/Desktop"},
      {&plain, "home", std::nullopt, home},
      {&plain, "config", std::nullopt, home + "/.config"},  // no such folder
      {&linked_home, "pictures", std::nullopt, root + "/home-link/Media/Pics"},
      {&linked_home, "home", std::nullopt, root + "/home-link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.sub_path.value_or("")));
    auto path = resolve_named_directory(*c.folders, c.name, c.sub_path);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(*path, c.expected);
  }
  // A sub-path is joined as the page wrote it: its links stay for the reads to refuse.
  EXPECT_EQ(*resolve_named_directory(plain, "home", "PicsLink/a.png"), home + "/PicsLink/a.png");
  std::filesystem::remove_all(root);
}

TEST(PageEvents, NamesAreChecked) {
  // Uppercase letters, '-', '/', ':' and '_' are all accepted. A URL-like name passes because it
  // holds only these.
  for (const char* good : {"x", "deep-link://new-url", "app:ready_2", "A/b"}) {
    EXPECT_TRUE(check_event_name(good).ok()) << good;
  }
  EXPECT_EQ(check_event_name("").error(), "An event name must not be empty");
  // Space, dot, non-ASCII letters, quotes, newlines and angle brackets each give the same refusal
  // text.
  for (const char* bad : {"a b", "a.b", "é", "a\"b", "a\n", "<x>"}) {
    EXPECT_EQ(check_event_name(bad).error(), "Event names may only hold letters, digits, '-', '/', ':' and '_'")
        << bad;
  }
}

TEST(PageEvents, EmitReachesEveryListeningViewAndEmitToOnlyItsTarget) {
  EventHub hub;
  // A second id for the same view and event is a second listener, not a duplicate.
  ASSERT_TRUE(hub.listen({"main", "main", "doc1"}, "sync", 1).ok());
  ASSERT_TRUE(hub.listen({"main", "main", "doc1"}, "sync", 2).ok());
  ASSERT_TRUE(hub.listen({"oauth", "oauth", "docA"}, "sync", 1).ok());
  ASSERT_TRUE(hub.listen({"oauth", "oauth", "docA"}, "other", 9).ok());
  // A bad event name is refused by listen as well, and adds nothing.
  EXPECT_FALSE(hub.listen({"oauth", "oauth", "docA"}, "bad name", 3).ok());

  EXPECT_EQ(hub.listening_webviews("sync"), (std::vector<std::string>{"main", "oauth"}));
  // The optional second argument limits the answer to that target view, and is empty when it does
  // not listen.
  EXPECT_EQ(hub.listening_webviews("sync", "oauth"), (std::vector<std::string>{"oauth"}));
  EXPECT_EQ(hub.listening_webviews("sync", "nobody"), std::vector<std::string>{});
  EXPECT_EQ(hub.listening_webviews("none"), std::vector<std::string>{});

  hub.unlisten("main", "sync", 1);
  // "main" still listens through id 2, so removing id 1 alone leaves it in the list.
  EXPECT_EQ(hub.listening_webviews("sync"), (std::vector<std::string>{"main", "oauth"}));
  hub.unlisten("main", "sync", 2);
  hub.unlisten("main", "sync", 2);  // twice is harmless
  EXPECT_EQ(hub.listening_webviews("sync"), (std::vector<std::string>{"oauth"}));
}

TEST(PageEvents, ListenersGoWithTheirDocument) {
  EventHub hub;
  ASSERT_TRUE(hub.listen({"main", "main", "doc1"}, "sync", 1).ok());
  // Only a different document drops a view's listeners; repeating the current one keeps them.
  hub.document_changed("main", "doc1");  // the same document: kept
  EXPECT_EQ(hub.listener_count("main"), 1u);
  hub.document_changed("main", "doc2");  // navigated or reloaded
  EXPECT_EQ(hub.listener_count("main"), 0u);
  EXPECT_EQ(hub.listening_webviews("sync"), std::vector<std::string>{});

  // A late call of a document that has gone adds nothing, and takes nothing of the one shown.
  ASSERT_TRUE(hub.listen({"main", "main", "doc2"}, "a", 1).ok());
  // This listen names doc1 after the view moved to doc2, so it is refused. The doc2 listener for
  // "a" stays.
  const Status late = hub.listen({"main", "main", "doc1"}, "b", 1);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error(), "The page's document changed before its listener could be kept");
  EXPECT_EQ(hub.listening_webviews("a"), std::vector<std::string>{"main"});
  EXPECT_EQ(hub.listening_webviews("b"), std::vector<std::string>{});
  // The shell names a web view's first document before any call of it: only that one listens.
  hub.document_changed("side", "doc7");
  EXPECT_FALSE(hub.listen({"side", "side", "doc6"}, "a", 1).ok());
  EXPECT_TRUE(hub.listen({"side", "side", "doc7"}, "a", 1).ok());

  // Dropping the whole view removes every listener it holds.
  hub.forget_webview("main");
  EXPECT_EQ(hub.listener_count("main"), 0u);
}

TEST(PagePathCommands, AnswerJsonAndNameTheBadArgument) {
  DesktopFolders folders = made_up_desktop({}, {});
  // Builds a call named "plugin:path|<command>" and sends it to its handler. resolve gets "/work"
  // as its base and resolve_directory gets the made-up folders. The rest go through a table of
  // function pointers. An unknown name records a failure and still returns a failed result, so the
  // loop can go on.
  auto run = [&](std::string_view command, nlohmann::json args) {
    CommandCall call;
    call.name = "plugin:path|" + std::string(command);
    call.args = std::move(args);
    if (command == "resolve") return resolve_command(call, "/work");
    if (command == "resolve_directory") return resolve_directory_command(call, folders);
    const std::pair<std::string_view, CommandResult (*)(const CommandCall&)> texts[] = {
        {"basename", basename_command}, {"dirname", dirname_command},     {"extname", extname_command},
        {"is_absolute", is_absolute_command}, {"normalize", normalize_command}, {"join", join_command}};
    for (const auto& [name, text] : texts) {
      if (name == command) return text(call);
    }
    ADD_FAILURE() << "no path command " << command;
    return CommandResult(fail_command("none"));
  };
  const struct {
    std::string_view command;
    nlohmann::json args;
    const char* answer;
  } good[] = {
      {"basename", {{"path", "/a/b.pdf"}, {"ext", ".pdf"}}, "\"b\""},
      {"basename", {{"path", "/a/b.pdf"}, {"ext", nullptr}}, "\"b.pdf\""},
      {"dirname", {{"path", "/a/b.pdf"}}, "\"/a\""},
      {"extname", {{"path", "b.tar.gz"}}, "\".gz\""},
      {"is_absolute", {{"path", "a/b"}}, "false"},
      {"normalize", {{"path", "a//./b/../c"}}, "\"a/c\""},
      {"join", {{"paths", {"a", "b"}}}, "\"a/b\""},
      {"resolve", {{"paths", {"x", "../y"}}}, "\"/work/y\""},
      {"resolve_directory", {{"directory", "appConfig"}, {"path", "a.json"}}, "\"/home/ana/.config/ai.brenvo.mail/a.json\""},
  };
  for (const auto& c : good) {
    auto answer = run(c.command, c.args);
    ASSERT_TRUE(answer.ok()) << c.command << ": " << answer.error().message;
    EXPECT_EQ(*answer, c.answer) << c.command;
  }
  // Errors name the argument, the command and the type that was found.
  EXPECT_EQ(run("dirname", {{"path", 3}}).error().message,
            "invalid args `path` for command `dirname`: invalid type: integer `3`, expected a string");
  EXPECT_EQ(run("join", {{"paths", "a"}}).error().message,
            "invalid args `paths` for command `join`: invalid type: string \"a\", expected a list of strings");
  // For a list, the error describes the offending element, not the list as a whole.
  EXPECT_EQ(run("resolve", {{"paths", {"a", 1}}}).error().message,
            "invalid args `paths` for command `resolve`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(run("join", nlohmann::json::object()).error().message,
            "invalid args `paths` for command `join`: missing required key paths");
  // A folder lookup error is passed through with its own text, without the argument wrapper.
  EXPECT_EQ(run("resolve_directory", {{"directory", "nowhere"}}).error().message, "Unknown folder name \"nowhere\"");
}

TEST(PageResources, IdsAreKindCheckedOwnedClosedOnceAndNeverReused) {
  ResourceTable table;
  const ResourceOwner main{"main", "1"};
  constexpr std::string_view cap = "objects";
  auto seven = std::make_shared<int>(7);
  // add takes the owner, the kind, a shared value and the capability, and returns the new id.
  const ResourceId first = *table.add(main, "image", seven, cap);
  const ResourceId second = *table.add(main, "menu", std::make_shared<std::string>("File"), cap);
  const ResourceId other = *table.add({"signin", "1"}, "image", std::make_shared<int>(1), cap);
  EXPECT_NE(first, second);

  auto image = table.get<int>(first, "image");
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(**image, 7);
  // get checks the stored kind against the requested one and names both when they differ.
  EXPECT_EQ(table.get<int>(second, "image").error(), "Resource " + std::to_string(second) + " is of kind menu, not image");

  // Another web view's id is unknown to this one and stays.
  EXPECT_EQ(table.close(main, other).error(), "There is no resource with id " + std::to_string(other));
  EXPECT_TRUE(table.close(main, first).ok());
  EXPECT_EQ(table.close(main, first).error(), "There is no resource with id " + std::to_string(first));
  EXPECT_EQ(table.get<int>(first, "image").error(), "There is no resource with id " + std::to_string(first));
  // The table's copy is released on close, but the caller's shared pointer keeps the value alive.
  EXPECT_EQ(*seven, 7);  // the caller's hold outlives the table's
  // A new id is greater than every earlier one, including ids already closed.
  EXPECT_GT(*table.add(main, "image", seven, cap), other);
  EXPECT_EQ(table.close(main, 0).error(), "There is no resource with id 0");

  table.forget_owner("main");
  // forget_owner removes both of main's remaining entries, "second" and the last one added,
  // leaving only the other owner's.
  EXPECT_EQ(table.size(), 1u);
  EXPECT_TRUE(table.get<int>(other, "image").ok());
}

TEST(PageBundleType, DebOnlyWhenThePackageManagerListsTheRunningExecutable) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "brenvo-dpkg-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  // A stand-in for the package manager's query, with brenvo installed and nothing else.
  const std::string query = (folder / "dpkg-query").string();
  // The script answers only "--listfiles brenvo". Any other first argument exits with 2. Any other
  // package prints a not-installed message and exits with 1. The last listed line has no trailing
  // newline.
  std::ofstream(query)
      << "#!/bin/sh\n[ \"$1\" = --listfiles ] || exit 2\n"
         "[ \"$2\" = brenvo ] || { echo \"package '$2' is not installed\" >&2; exit 1; }\n"
         "printf '/.\\n/usr\\n/usr/bin\\n/usr/bin/brenvo\\n/usr/share/applications/brenvo.desktop'\n";
  // owner_all sets the execute bit, so the script can be run as a program.
  fs::permissions(query, fs::perms::owner_all);

  EXPECT_EQ(bundle_type_of("/usr/bin/brenvo", query, "brenvo"), "deb");
  EXPECT_EQ(bundle_type_of("/usr/share/applications/brenvo.desktop", query, "brenvo"),
            "deb");  // the last line
  EXPECT_EQ(bundle_type_of("/work/build/brenvo", query, "brenvo"), std::nullopt);
  // Matching is by whole line, so a path that is only a prefix of a listed one is not found.
  EXPECT_EQ(bundle_type_of("/usr/bin/brenv", query, "brenvo"), std::nullopt);
  EXPECT_EQ(bundle_type_of("/usr/bin/brenvo", query, "brenvo-extras"), std::nullopt);  // not installed
  // A query program that does not exist gives no bundle type rather than an error.
  EXPECT_EQ(bundle_type_of("/usr/bin/brenvo", (folder / "missing").string(), "brenvo"), std::nullopt);
  fs::remove_all(folder);

  // The real package manager answers the same way for one of its own files.
  if (fs::exists(std::string(kPackageQueryProgram))) {
    EXPECT_EQ(bundle_type_of("/usr/bin/dpkg", std::string(kPackageQueryProgram), "dpkg"), "deb");
    EXPECT_EQ(bundle_type_of("/usr/bin/dpkg", std::string(kPackageQueryProgram), "brenvo-no-such-package"),
              std::nullopt);
  }
}

}  // namespace
}  // namespace brenvo::shell::page_api

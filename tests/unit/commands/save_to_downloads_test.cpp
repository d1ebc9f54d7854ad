/*
 * Tests save_to_downloads. The command checks its arguments and decodes dataB64 completely before
 * it shows a save dialog. The dialog suggests the request's filename unchanged, starts in the
 * user's download folder or at home, and carries one filter derived from the name's extension. The
 * bytes then go to the chosen path, and the answer is only that path's file name as a JSON string.
 * The fake dialog service answers from results queued by choose and records each request shown.
 * The write tests check that a chosen file is either replaced whole or left as it was.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "commands/commands.h"
#include "formats/base64.h"

namespace brenvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::error;
using testing::ok;
using testing::read_file;

class SaveToDownloads : public testing::FileCommandTest {
 protected:
  SaveToDownloads() : FileCommandTest(spawn_save_to_downloads, "save_to_downloads") {}
  void SetUp() override {
    fs::create_directories(home_.home() / "Downloads");
    // A user-dirs.dirs naming $HOME/Downloads, with that folder present, is the normal case.
    // target_ is a separate folder that the dialog answers point into.
    std::ofstream(home_.home() / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
    target_ = (home_.root() / "chosen").string();
    fs::create_directories(target_);
  }
  shell::Answer save(const nlohmann::json& args) { return call(args); }
  void choose(const std::string& path) { app_.dialogs().play(shell::DialogPath{path}); }
  std::vector<brenvo::testing::FakeDialogService::Shown> shown() { return app_.dialogs().shown(); }

  std::string target_;
};

TEST_F(SaveToDownloads, WritesTheBytesAndAnswersTheNameOnly) {
  choose(target_ + "/Rechnung März.pdf");
  // Only the last component of the chosen path comes back, non-ASCII letters included.
  EXPECT_EQ(save({{"filename", "a/b/c.pdf"}, {"dataB64", "JVBERi0="}}), ok("\"Rechnung März.pdf\""));
  EXPECT_EQ(read_file(target_ + "/Rechnung März.pdf"), "%PDF-");

  const auto dialogs = shown();
  ASSERT_EQ(dialogs.size(), 1u);
  const auto& shown_dialog = dialogs[0];
  EXPECT_EQ(shown_dialog.kind, brenvo::testing::FakeDialogService::Kind::Save);
  const auto& request = shown_dialog.request;
  EXPECT_EQ(request.suggested_name, "a/b/c.pdf");  // unchanged, separators and all
  EXPECT_EQ(request.start_folder, (home_.home() / "Downloads").string());
  EXPECT_EQ(request.title, std::nullopt);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "PDF");
  EXPECT_EQ(request.filters[0].extensions, std::vector<std::string>{"pdf"});
}

TEST_F(SaveToDownloads, FilterFollowsTheProposedName) {
  struct Case {
    std::string file_name;
    std::optional<std::string> filter_name;  // none: no filter
    std::string extension;
  };
  // The filter name is the extension upper-cased with full mapping, so the sharp s becomes two
  // letters, while the extension list keeps the original text. A name without an extension gets no
  // filter at all.
  const std::vector<Case> cases = {
      {"archive.tar.gz", "GZ", "gz"}, {"Photo.JPG", "JPG", "JPG"},    {"strasse.maß", "MASS", "maß"},
      {"report.", std::nullopt, ""},  {".profile", std::nullopt, ""}, {"", std::nullopt, ""},
      {"README", std::nullopt, ""},
  };
  // All answers are queued first; each save consumes one, in order.
  for (std::size_t i = 0; i < cases.size(); ++i) choose(target_ + "/x");
  for (const auto& c : cases) {
    EXPECT_EQ(save({{"filename", c.file_name}, {"dataB64", ""}}), ok("\"x\"")) << c.file_name;
  }
  const auto dialogs = shown();
  ASSERT_EQ(dialogs.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& request = dialogs[i].request;
    EXPECT_EQ(request.suggested_name, cases[i].file_name);
    if (!cases[i].filter_name) {
      EXPECT_TRUE(request.filters.empty()) << cases[i].file_name;
      continue;
    }
    ASSERT_EQ(request.filters.size(), 1u) << cases[i].file_name;
    EXPECT_EQ(request.filters[0].name, *cases[i].filter_name);
    EXPECT_EQ(request.filters[0].extensions, std::vector<std::string>{cases[i].extension});
  }
}

TEST_F(SaveToDownloads, EmptyContentWritesAnEmptyFile) {
  fs::path existing = fs::path(target_) / "old.bin";
  std::ofstream(existing) << "previous content";
  choose(existing.string());
  // An empty filename still saves, and empty data truncates the existing file to nothing.
  EXPECT_EQ(save({{"filename", ""}, {"dataB64", ""}}), ok("\"old.bin\""));
  EXPECT_EQ(read_file(existing), "");
  choose(target_ + "/one");
  EXPECT_EQ(save({{"filename", "one"}, {"dataB64", "QQ=="}}), ok("\"one\""));
  EXPECT_EQ(read_file(target_ + "/one"), "A");
}

// Never the folder the program was started from: without user directories the dialog starts in
// ~/Downloads, and without that at home, so the page's "Saved to Downloads/…" stays true where
// it can.
TEST_F(SaveToDownloads, StartsInHomeDownloadsWithoutUserDirectoriesElseAtHome) {
  // Without user-dirs.dirs the start folder is ~/Downloads; once that folder is removed too, it is
  // home.
  fs::remove(home_.home() / ".config" / "user-dirs.dirs");
  choose(target_ + "/x");
  EXPECT_EQ(save({{"filename", "x"}, {"dataB64", ""}}), ok("\"x\""));
  fs::remove(home_.home() / "Downloads");
  choose(target_ + "/y");
  EXPECT_EQ(save({{"filename", "y"}, {"dataB64", ""}}), ok("\"y\""));
  const auto dialogs = shown();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].request.start_folder, (home_.home() / "Downloads").string());
  EXPECT_EQ(dialogs[1].request.start_folder, home_.home().string());
}

TEST_F(SaveToDownloads, DecodeFailuresOpenNoDialogAndWriteNothing) {
  // Each message gives the offending character's code and its offset from the start of the text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"QQ", "base64 decode error: Invalid padding"},
      {"QR==", "base64 decode error: Invalid last symbol 82, offset 1."},
      {"QUJDR", "base64 decode error: Invalid input length: 5"},
      {"QU JD", "base64 decode error: Invalid symbol 32, offset 2."},
  };
  for (const auto& [data, text] : cases) {
    choose(target_ + "/never");
    EXPECT_EQ(save({{"filename", "x.pdf"}, {"dataB64", data}}), error(text)) << data;
  }
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(fs::exists(target_ + "/never"));
}

// A file of several slices, random bytes; its text ends in one "=".
std::vector<std::uint8_t> large_file() {
  // One byte past 1 MiB leaves two bytes over a multiple of three, so the encoding ends in one
  // '='. The fixed seed gives the same bytes on every run.
  std::vector<std::uint8_t> bytes(1024 * 1024 + 1);
  std::mt19937 random(5);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// The whole text is checked before the dialog: a fault deep inside a large file, or in its last
// group, opens no dialog either.
TEST_F(SaveToDownloads, AFaultAnywhereInALargeFileOpensNoDialog) {
  const std::string good = formats::base64_encode(large_file());
  std::string deep = good;
  // '-' is character 45 and lies outside the alphabet; offset 1000003 is far past the first slice.
  deep[1000003] = '-';
  std::string last_bits = good;
  last_bits[good.size() - 2] = 'R';  // "..R=": bits no byte takes
  // With two bytes left over, the last symbol before '=' must have its two low bits zero. 'R' sets
  // one of them, so it is reported as symbol 82 at that offset.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {deep, "base64 decode error: Invalid symbol 45, offset 1000003."},
      {last_bits,
       "base64 decode error: Invalid last symbol 82, offset " + std::to_string(good.size() - 2) + "."},
      // A lone character left over is reported first, before the "=" that is no longer last.
      {good + "*", "base64 decode error: Invalid symbol 42, offset " + std::to_string(good.size()) + "."},
  };
  for (const auto& [data, text] : cases) {
    choose(target_ + "/never");
    EXPECT_EQ(save({{"filename", "x.pdf"}, {"dataB64", data}}), error(text));
  }
  EXPECT_TRUE(shown().empty());
  // No dialog is shown, and the chosen folder stays empty.
  EXPECT_TRUE(fs::is_empty(target_));
}

TEST_F(SaveToDownloads, ALargeFileIsWrittenWhole) {
  const auto bytes = large_file();
  const std::string existing = target_ + "/large.bin";
  std::ofstream(existing) << "previous content";
  choose(existing);
  EXPECT_EQ(save({{"filename", "large.bin"}, {"dataB64", formats::base64_encode(bytes)}}),
            ok("\"large.bin\""));
  // The previous content is replaced whole, and the folder holds only that one file afterwards.
  EXPECT_TRUE(read_file(existing) == std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(std::distance(fs::directory_iterator(target_), fs::directory_iterator()), 1);
}

// A write the system refuses part way (beyond the process's file size limit) leaves the chosen
// path as it was and nothing beside it.
TEST_F(SaveToDownloads, AWriteThatFailsPartWayLeavesThePathAsItWas) {
  const std::string existing = target_ + "/large.bin";
  std::ofstream(existing) << "previous content";
  choose(existing);
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  // About 300 KiB lets the first part of the file through before the limit stops it. SIGXFSZ is
  // ignored so the write returns an error instead of the signal ending the test process.
  small.rlim_cur = 300 * 1024;  // a slice or so
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto answer = save({{"filename", "large.bin"}, {"dataB64", formats::base64_encode(large_file())}});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  // The answer is the system's message followed by its error number.
  EXPECT_EQ(answer, error("File too large (os error 27)"));
  EXPECT_EQ(read_file(existing), "previous content");
  EXPECT_EQ(std::distance(fs::directory_iterator(target_), fs::directory_iterator()), 1);
}

TEST_F(SaveToDownloads, ArgumentFailuresNameTheFirstMissingKey) {
  EXPECT_EQ(
      save(nlohmann::json::object()),
      error("invalid args `filename` for command `save_to_downloads`: command save_to_downloads missing "
            "required key filename"));
  // An array for dataB64 is a type error and is reported in the "sequence" wording.
  EXPECT_EQ(save({{"filename", "x"}, {"dataB64", {1, 2}}}),
            error("invalid args `dataB64` for command `save_to_downloads`: invalid type: sequence, expected "
                  "a string"));
  EXPECT_TRUE(shown().empty());
}

TEST_F(SaveToDownloads, CancelOtherResultAndWriteFailure) {
  // Cancelling, a result that is not a path, and a write into a missing folder each answer an
  // error, and none of them leaves anything in the target folder.
  app_.dialogs().play(shell::DialogCancelled{});
  EXPECT_EQ(save({{"filename", "x"}, {"dataB64", "QQ=="}}), error("cancelled"));
  app_.dialogs().play(shell::DialogOtherResult{"content://downloads/1"});
  EXPECT_EQ(save({{"filename", "x"}, {"dataB64", "QQ=="}}), error("Invalid save path"));
  choose(target_ + "/missing-folder/x");
  EXPECT_EQ(save({{"filename", "x"}, {"dataB64", "QQ=="}}), error("No such file or directory (os error 2)"));
  EXPECT_TRUE(fs::is_empty(target_));
}

TEST_F(SaveToDownloads, NameThatIsNotValidUtf8IsAnsweredLossily) {
  // The ill-formed byte in the chosen name is replaced in the answer rather than failing the save.
  choose(target_ + "/bad\xFF.txt");
  EXPECT_EQ(save({{"filename", "x"}, {"dataB64", ""}}), ok("\"bad\xEF\xBF\xBD.txt\""));
}

TEST(SaveToDownloadsWithoutDialogs, AnswersAClearFailure) {
  // An app with no dialog service answers through the call probe with a plain failure message.
  testing::AppWithoutDialogs app;
  brenvo::testing::CallProbe probe;
  spawn_save_to_downloads(brenvo::testing::make_call(app, "save_to_downloads",
                                                     {{"filename", "x"}, {"dataB64", "QQ=="}}, {}, probe));
  EXPECT_EQ(probe.wait(), error("the dialog service is not available"));
}

}  // namespace
}  // namespace brenvo::commands

// The web engine's own files in window "main": a download the engine wrote into the shell's
// private folder is saved through the save dialog and the whole-file writer, and the private copy
// goes in every case; a page the engine printed is written where print_pdf writes and opened.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "command_runner.h"
#include "commands/engine_files.h"

namespace brenvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

std::vector<fs::path> entries_of(const fs::path& folder) {
  return {fs::directory_iterator(folder), fs::directory_iterator()};
}

std::string random_bytes(std::size_t size) {
  // The fixed seed 7 gives the same content on every run; each generator output is cut to one
  // char.
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

class EngineDownloadSave : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home_.home() / "Downloads");
    // This line makes the Downloads folder under the fake home the dialog's start folder, which
    // the slice test checks.
    std::ofstream(home_.home() / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
    fs::create_directories(private_folder_);
    fs::create_directories(chosen_);
  }

  // A file as the engine leaves it in the shell's private folder.
  std::string downloaded(const std::string& content) {
    // The fixed name means each call rewrites the same private file.
    const std::string path = (private_folder_ / "4242-1").string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  Result<std::optional<std::string>> save(const std::string& private_file, const std::string& name) {
    return save_engine_download(app_, private_file, name);
  }

  testing::ScopedHome home_;
  brenvo::testing::FakeApp app_;
  fs::path private_folder_ = home_.root() / "cache" / "downloads";
  fs::path chosen_ = home_.root() / "chosen";
};

TEST_F(EngineDownloadSave, CopiesTheWholeFileSliceBySliceAndAnswersItsName) {
  // Two slices and a bit: the copy crosses slice edges.
  const std::string content = random_bytes(2 * kDownloadCopySlice + 3);
  const std::string file = downloaded(content);
  // The fake save dialog answers with this path.
  app_.dialogs().play(shell::DialogPath{(chosen_ / "Rechnung März.pdf").string()});

  const auto saved = save(file, "Rechnung März.pdf");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, std::optional<std::string>("Rechnung März.pdf"));
  EXPECT_EQ(read_file(chosen_ / "Rechnung März.pdf"), content);
  // After a save the private file is gone and its folder is empty.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::is_empty(private_folder_));

  // The dialog of the page's own downloads: the engine's name, Downloads, the name's own kind.
  const auto shown = app_.dialogs().shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, brenvo::testing::FakeDialogService::Kind::Save);
  EXPECT_EQ(shown[0].request.suggested_name, "Rechnung März.pdf");
  EXPECT_EQ(shown[0].request.start_folder, (home_.home() / "Downloads").string());
  ASSERT_EQ(shown[0].request.filters.size(), 1u);
  // The single filter comes from the ".pdf" ending of the suggested name.
  EXPECT_EQ(shown[0].request.filters[0].name, "PDF");
}

TEST_F(EngineDownloadSave, ReplacesAnExistingFileWhole) {
  std::ofstream(chosen_ / "notes.txt") << "the old notes";
  app_.dialogs().play(shell::DialogPath{(chosen_ / "notes.txt").string()});
  ASSERT_TRUE(save(downloaded("new"), "notes.txt"));
  EXPECT_EQ(read_file(chosen_ / "notes.txt"), "new");
  // Replacing a file leaves no temporary sibling beside it.
  EXPECT_EQ(entries_of(chosen_), std::vector<fs::path>{chosen_ / "notes.txt"}) << "no sibling is left beside it";
}

TEST_F(EngineDownloadSave, ThePrivateCopyGoesWhateverTheDialogSays) {
  struct Case {
    const char* what;
    // A reference is held so that each case can run against a different AppHandle.
    shell::AppHandle& app;
    std::optional<shell::DialogOutcome> outcome;
    std::optional<std::string> failure;  // none: a cancel
  };
  testing::AppWithoutDialogs without_dialogs;
  const std::vector<Case> cases = {
      {"cancelled", app_, shell::DialogCancelled{}, std::nullopt},
      {"no local path", app_, shell::DialogOtherResult{"content://x"}, "Invalid save path"},
      {"no dialog service", without_dialogs, std::nullopt, "the dialog service is not available"},
  };
  for (const auto& c : cases) {
    // No outcome is queued for the case without a dialog service.
    if (c.outcome) app_.dialogs().play(*c.outcome);
    const std::string file = downloaded("bytes");
    const auto saved = save_engine_download(c.app, file, "a.bin");
    if (c.failure) {
      ASSERT_FALSE(saved) << c.what;
      EXPECT_EQ(saved.error(), *c.failure) << c.what;
    } else {
      ASSERT_TRUE(saved) << c.what;
      EXPECT_EQ(*saved, std::nullopt) << c.what;
    }
    // Whatever the outcome, the private file is removed and nothing is written to chosen_.
    EXPECT_FALSE(fs::exists(file)) << c.what;
    EXPECT_TRUE(fs::is_empty(chosen_)) << c.what;
  }
}

TEST_F(EngineDownloadSave, AFailedWriteLeavesTheTargetAsItWas) {
  std::ofstream(chosen_ / "kept.txt") << "kept";
  // A folder where the file should go: the rename over it fails after the copy.
  fs::create_directories(chosen_ / "taken" / "inside");
  const struct {
    fs::path target;
    const char* failure_starts;
  } cases[] = {
      {chosen_ / "missing" / "x.txt", "No such file or directory"},
      {chosen_ / "taken", "Is a directory"},
  };
  for (const auto& c : cases) {
    app_.dialogs().play(shell::DialogPath{c.target.string()});
    const std::string file = downloaded("new content");
    const auto saved = save(file, "x.txt");
    ASSERT_FALSE(saved) << c.target;
    EXPECT_TRUE(saved.error().starts_with(c.failure_starts)) << saved.error();
    EXPECT_FALSE(fs::exists(file));
  }
  EXPECT_EQ(read_file(chosen_ / "kept.txt"), "kept");
  EXPECT_TRUE(fs::is_directory(chosen_ / "taken" / "inside"));
  // Only kept.txt and taken remain.
  EXPECT_EQ(entries_of(chosen_).size(), 2u) << "no sibling is left behind";
}

TEST_F(EngineDownloadSave, AChoiceOfThePrivateFileItselfKeepsTheSavedCopy) {
  const std::string file = downloaded("itself");
  app_.dialogs().play(shell::DialogPath{file});
  const auto saved = save(file, "4242-1");
  ASSERT_TRUE(saved) << saved.error();
  // When the dialog picks the private file itself, its content survives rather than being deleted.
  EXPECT_EQ(read_file(file), "itself");
}

TEST_F(EngineDownloadSave, AMissingPrivateFileFailsWithTheSystemsText) {
  app_.dialogs().play(shell::DialogPath{(chosen_ / "x").string()});
  const auto saved = save((private_folder_ / "gone").string(), "x");
  ASSERT_FALSE(saved);
  // The error carries the system's text and its error number.
  EXPECT_EQ(saved.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(fs::is_empty(chosen_));
}

class PrintedPage : public ::testing::Test {
 protected:
  fs::path print_file(const std::string& cleaned) const {
    // print_pdf writes to temp_folder/brenvo-print-<pid>-<cleaned title>.
    return home_.temp_folder() / ("brenvo-print-" + std::to_string(::getpid()) + "-" + cleaned);
  }
  testing::ScopedHome home_;
  brenvo::testing::FakeApp app_;
};

TEST_F(PrintedPage, WritesWherePrintPdfWritesAndOpensIt) {
  const struct {
    std::string title;
    std::string cleaned;
  } cases[] = {
      {"Inbox (3) – Brenvo", "Inbox__3____Brenvo.pdf"},
      {"", "page.pdf"},
      {"report.PDF", "report.PDF"},
      {std::string(150, 'x'), std::string(kPrintTitleLength, 'x') + ".pdf"},
  };
  std::vector<std::string> opened;
  for (const auto& c : cases) {
    ASSERT_TRUE(open_printed_page({c.title, {'%', 'P', 'D', 'F', '-'}})) << c.title;
    EXPECT_EQ(read_file(print_file(c.cleaned)), "%PDF-") << c.title;
    opened.push_back(print_file(c.cleaned).string());
  }
  // The opener received every written path, in order.
  EXPECT_EQ(app_.opener().opened(), opened);
}

TEST_F(PrintedPage, FailuresOfTheFolderAndTheOpenerAreReturned) {
  // The fake opener's failure text is returned unchanged.
  app_.opener().fail_with("no PDF application");
  const auto opened = open_printed_page({"x", {'%'}});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "no PDF application");

  // The opener is reset so that the next failure can only come from the folder check.
  app_.opener().fail_with(std::nullopt);
  // A temporary folder that someone else may read is refused.
  fs::permissions(home_.temp_folder(), fs::perms::group_read, fs::perm_options::add);
  const auto refused = open_printed_page({"x", {'%'}});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().find("is not a private folder of this user") != std::string::npos) << refused.error();
}

}  // namespace
}  // namespace brenvo::commands

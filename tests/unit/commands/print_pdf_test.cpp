/*
 * Tests print_pdf through FileCommandTest: the command decodes dataB64, writes the bytes into the
 * user's private temporary folder under a name built from the process id and the cleaned filename,
 * and hands that path to the opener. Names are cleaned one underscore per character and get ".pdf"
 * appended unless they already end in it. Other cases cover replacing an existing file or a
 * planted link, refusing a temporary folder that is a link, and which failures leave what behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "commands/commands.h"

namespace brenvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::error;
using testing::ok;
using testing::read_file;

class PrintPdf : public testing::FileCommandTest {
 protected:
  PrintPdf() : FileCommandTest(spawn_print_pdf, "print_pdf") {}
  shell::Answer print(const nlohmann::json& args) { return call(args); }
  fs::path print_file(const std::string& cleaned) const {
    // Rebuilds the command's path: "brenvo-print-", the process id, a dash, then the cleaned name.
    return home_.temp_folder() / ("brenvo-print-" + std::to_string(::getpid()) + "-" + cleaned);
  }
};

TEST_F(PrintPdf, WritesIntoThePrivateTemporaryFolderAndOpensTheFile) {
  EXPECT_EQ(print({{"filename", "Invoice 2024/05.pdf"}, {"dataB64", "JVBERi0="}}), ok("null"));
  const fs::path expected = print_file("Invoice_2024_05.pdf");
  EXPECT_EQ(read_file(expected), "%PDF-");
  EXPECT_EQ(app_.opener().opened(), std::vector<std::string>{expected.string()});
  // The folder itself is left with owner-only permissions.
  EXPECT_EQ(fs::status(home_.temp_folder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(PrintPdf, CleanedNamesOnDisk) {
  // ".pdf" is appended when the cleaned name does not end in it, here regardless of case. A
  // trailing space becomes an underscore, so "x.pdf " gains a suffix. Both "" and ".pdf" end up as
  // ".pdf".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Report.PDF", "Report.PDF"},
      {"report.pdf.txt", "report.pdf.txt.pdf"},
      {"pdf", "pdf.pdf"},
      {"x.pdf ", "x.pdf_.pdf"},
      {"r\xC3\xA9sum\xC3\xA9", "r_sum_.pdf"},
      {"\xF0\x9F\x98\x80", "_.pdf"},
      {"../x", ".._x.pdf"},
      {"", ".pdf"},
      {".pdf", ".pdf"},
  };
  for (const auto& [name, cleaned] : cases) {
    EXPECT_EQ(print({{"filename", name}, {"dataB64", ""}}), ok("null")) << name;
    EXPECT_TRUE(fs::is_regular_file(print_file(cleaned))) << name << " -> " << cleaned;
  }
  // Nothing is written outside the folder, and "" and ".pdf" share one file.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home_.temp_folder())) ++files;
  // One file fewer than cases, since two names share ".pdf", while the opener is called once per
  // print.
  EXPECT_EQ(files, cases.size() - 1);
  EXPECT_EQ(app_.opener().opened().size(), cases.size());
}

TEST_F(PrintPdf, SameNameTwiceReplacesTheFile) {
  EXPECT_EQ(print({{"filename", "a.pdf"}, {"dataB64", "QQ=="}}), ok("null"));
  EXPECT_EQ(print({{"filename", "a.pdf"}, {"dataB64", "Qg=="}}), ok("null"));
  EXPECT_EQ(read_file(print_file("a.pdf")), "B");
}

TEST_F(PrintPdf, LinkPlantedAtThePrintNameIsReplacedNotFollowed) {
  EXPECT_EQ(print({{"filename", "first"}, {"dataB64", ""}}), ok("null"));
  const fs::path victim = home_.root() / "victim.txt";
  std::ofstream(victim) << "keep me";
  // The first print makes the folder exist. The write must replace the link itself, leaving the
  // file it points to untouched.
  fs::create_symlink(victim, print_file("a.pdf"));
  EXPECT_EQ(print({{"filename", "a.pdf"}, {"dataB64", "QQ=="}}), ok("null"));
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(print_file("a.pdf")));
  EXPECT_EQ(read_file(print_file("a.pdf")), "A");
}

TEST_F(PrintPdf, DecodeFailureWritesAndOpensNothing) {
  EXPECT_EQ(print({{"filename", "a.pdf"}, {"dataB64", "QQ"}}), error("base64 decode error: Invalid padding"));
  // Decoding fails before the folder is even created.
  EXPECT_FALSE(fs::exists(home_.temp_folder()));
  EXPECT_TRUE(app_.opener().opened().empty());
}

TEST_F(PrintPdf, ArgumentFailureNamesFilenameFirst) {
  // Missing keys are reported one at a time, filename before dataB64.
  EXPECT_EQ(print(nlohmann::json::object()), error("invalid args `filename` for command `print_pdf`: command "
                                                   "print_pdf missing required key filename"));
  EXPECT_EQ(
      print({{"filename", "a"}}),
      error(
          "invalid args `dataB64` for command `print_pdf`: command print_pdf missing required key dataB64"));
  EXPECT_TRUE(app_.opener().opened().empty());
}

TEST_F(PrintPdf, OpenerFailureLeavesTheFile) {
  app_.opener().fail_with("No application is registered as handling this file");
  EXPECT_EQ(print({{"filename", "a.pdf"}, {"dataB64", "QQ=="}}),
            error("No application is registered as handling this file"));
  // The file written before the opener failed is kept.
  EXPECT_EQ(read_file(print_file("a.pdf")), "A");
}

TEST_F(PrintPdf, WriteFailureAnswersTheSystemText) {
  // A folder where the file should be cannot be replaced by a file.
  EXPECT_EQ(print({{"filename", "first"}, {"dataB64", ""}}), ok("null"));
  // A non-empty directory at the print path cannot be replaced, so the write fails with the
  // system's text and "(os error N)". The opener count stays at the one call from the first print.
  fs::create_directories(print_file("busy.pdf"));
  fs::create_directories(print_file("busy.pdf") / "inside");
  const auto answer = print({{"filename", "busy.pdf"}, {"dataB64", "QQ=="}});
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.ends_with(")") && answer.body.find(" (os error ") != std::string::npos)
      << answer.body;
  EXPECT_EQ(app_.opener().opened().size(), 1u);
}

TEST_F(PrintPdf, UnsafeTemporaryFolderIsRefused) {
  fs::create_directories(home_.root() / "elsewhere");
  // A symbolic link in place of the temporary folder is refused before anything is written through
  // it, so its target stays empty.
  fs::create_directory_symlink(home_.root() / "elsewhere", home_.temp_folder());
  const auto answer = print({{"filename", "a.pdf"}, {"dataB64", "QQ=="}});
  EXPECT_EQ(answer, error("The temporary folder " + home_.temp_folder().string() +
                          " is not a private folder of this user"));
  EXPECT_TRUE(fs::is_empty(home_.root() / "elsewhere"));
}

}  // namespace
}  // namespace brenvo::commands

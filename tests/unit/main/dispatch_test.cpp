// The command dispatcher and the table of own commands: byte-exact names, matched by length first.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fake_shell.h"
#include "main/dispatch.h"

namespace brenvo {
namespace {

using namespace std::string_literals;

// Each fake spawner records which command it was handed, and the call it now owns.
std::vector<std::string>& spawned() {
  // A function-local static, so the recorders, which are plain function pointers with no state of
  // their own, can all write to one list; SetUp clears it before each test.
  static std::vector<std::string> names;
  return names;
}

// The command name is a template argument, so each table entry gets its own function that knows
// which name it stands for and checks that the call it received carries that name.
template <const char* kName>
void record(shell::CommandCall call) {
  EXPECT_EQ(call.name, kName);
  spawned().emplace_back(kName);
}

// The program's table with a recorder in place of each spawner.
#define BRENVO_OWN_COMMAND(name, spawner, reads) constexpr char k_##name[] = #name;
#include "main/own_commands.def"
#undef BRENVO_OWN_COMMAND

// Built from the same own_commands.def as the program's table, so it has the same names, order and
// reads, with a recorder as each spawner.
constexpr OwnCommand kRecorders[] = {
#define BRENVO_OWN_COMMAND(name, spawner, reads) {#name, record<k_##name>, reads},
#include "main/own_commands.def"
#undef BRENVO_OWN_COMMAND
};

// Unsorted; the table test sorts a copy before comparing, so own_commands() must list the names in
// byte order.
const std::vector<std::string> kCommandNames = {
    "print_pdf",         "window_close",       "open_external",       "set_badge_count",
    "window_minimize",   "window_maximize",    "read_watch_file",     "open_oauth_window",
    "save_to_downloads", "pick_watch_folder",  "scan_watch_folder",   "clear_watch_folder",
    "watch_folder_status", "set_default_mail_app", "default_mail_app_status"};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { spawned().clear(); }
  // Builds a call with an empty object as arguments and hands it to dispatch_command with the
  // recorder table; the result says whether any entry took the call.
  bool dispatch(const std::string& name) {
    testing::CallProbe probe;
    auto call = testing::make_call(app, name, nlohmann::json::object(), std::nullopt, probe);
    return dispatch_command(call, kRecorders);
  }
  testing::FakeApp app;
};

TEST_F(DispatchTest, TheTableHoldsTheFifteenCommands) {
  std::vector<std::string> table;
  for (const OwnCommand& command : own_commands()) table.emplace_back(command.name);
  std::vector<std::string> expected = kCommandNames;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(table, expected);
  // The spawner check runs on the program's own table, not on the recorders.
  for (const OwnCommand& command : own_commands()) EXPECT_NE(command.spawn, nullptr) << command.name;
}

TEST_F(DispatchTest, EachOfTheFifteenGoesToItsOwnCommand) {
  // Pins the count at fifteen, so dropping a name from kCommandNames fails here instead of
  // shrinking the loop below.
  ASSERT_EQ(kCommandNames.size(), 15u);
  for (const auto& name : kCommandNames) {
    SCOPED_TRACE(name);
    // Cleared for each name, so every dispatch must record exactly one spawn, its own.
    spawned().clear();
    EXPECT_TRUE(dispatch(name));
    EXPECT_EQ(spawned(), std::vector<std::string>{name});
  }
}

TEST_F(DispatchTest, AnythingElseIsNotHandled) {
  // Near misses: changed case, a trailing space or NUL (the s literal keeps the NUL), prefixes and
  // extensions, one letter off, and runs of x at 16, 21 and 22 bytes, lengths no command has;
  // plugin:window|close and set_default_mail_ap share watch_folder_status's 19 bytes.
  const std::vector<std::string> names = {
      "Print_pdf",
      "print_pdf ",
      "print",
      "",
      "PRINT_PDF",
      "print_pdf\0"s,
      std::string(16, 'x'),
      std::string(21, 'x'),
      std::string(22, 'x'),
      "window_maximise",
      "read_watch_files",
      "open_oauth_windo",
      "default_mail_app_statuses",
      "plugin:window|close",
      "set_default_mail_ap"s,
  };
  for (const auto& name : names) EXPECT_FALSE(dispatch(name)) << name;
  // A false result is not enough: no recorder may have run for any of these names.
  EXPECT_TRUE(spawned().empty());
}

TEST_F(DispatchTest, AnUnhandledCallStaysWithTheCaller) {
  testing::CallProbe probe;
  auto call = testing::make_call(app, "nope", nlohmann::json::object(), std::nullopt, probe);
  // An unmatched call must come back untouched, neither answered nor renamed, so the caller still
  // holds it as it was.
  EXPECT_FALSE(dispatch_command(call, kRecorders));
  EXPECT_FALSE(call.responder.answered());
  EXPECT_EQ(call.name, "nope");
}

}  // namespace
}  // namespace brenvo

namespace brenvo {
namespace {

// The README's command reference: each "- `name` (reads `a`, `b`): …" line of its section, as
// the name and the comma-separated keys it reads.
std::vector<std::pair<std::string, std::string>> readme_command_reference() {
  // The README is found two folders above the test data folder; if it is missing, the EXPECT
  // records it and the loop reads nothing, so the comparison below fails against an empty list.
  std::ifstream readme(BRENVO_TEST_DATA_DIR "/../../README.md");
  EXPECT_TRUE(readme) << "README.md not found";
  std::vector<std::pair<std::string, std::string>> listed;
  bool in_section = false;
  for (std::string line; std::getline(readme, line);) {
    // Every level-two heading switches the section, on for exactly this heading and off for any
    // other, so bullets elsewhere in the file are ignored.
    if (line.starts_with("## ")) in_section = line == "## The program's commands";
    if (!in_section || !line.starts_with("- `")) continue;
    // The name runs from offset 3, just after the dash, space and backquote, to the next
    // backquote.
    const auto name_end = line.find('`', 3);
    std::string name = line.substr(3, name_end - 3);
    std::string reads;
    const auto reads_at = line.find(" (reads ", name_end);
    const auto colon = line.find(':', name_end);
    // The reads part counts only when it opens before the colon, so a " (reads " inside the
    // description is not taken.
    if (reads_at != std::string::npos && reads_at < colon) {
      // 8 is the length of " (reads "; the keys run from there to the closing parenthesis, such as
      // `a`, `b`.
      const std::string keys = line.substr(reads_at + 8, line.find(')', reads_at) - reads_at - 8);
      // Each backquoted key is appended and joined by a comma and a space, so `a`, `b` becomes a,
      // b, the form the table's reads must have to compare equal.
      for (std::size_t at = keys.find('`'); at != std::string::npos; at = keys.find('`', at)) {
        const auto end = keys.find('`', at + 1);
        if (!reads.empty()) reads += ", ";
        reads += keys.substr(at + 1, end - at - 1);
        at = end + 1;
      }
    }
    // A bullet with no reads part still gives an entry, with empty reads.
    listed.emplace_back(std::move(name), std::move(reads));
  }
  return listed;
}

// Compared as ordered lists, so the README must list the commands in the table's order, each with
// the table's reads.
TEST(OwnCommandReference, TheReadmeListsExactlyTheTablesCommandsAndWhatTheyRead) {
  std::vector<std::pair<std::string, std::string>> table;
  for (const OwnCommand& command : own_commands()) table.emplace_back(command.name, command.reads);
  EXPECT_EQ(readme_command_reference(), table);
}

}  // namespace
}  // namespace brenvo

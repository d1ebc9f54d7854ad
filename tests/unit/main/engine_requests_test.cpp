// The web engine's own downloads and prints in window "main", on the fake shell: what the page
// is told at each step, and where the files go.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "env_guard.h"
#include "fake_shell.h"
#include "js_string_reader.h"
#include "main/engine_requests.h"
#include "main/setup.h"
#include "temp_folder.h"

namespace brenvo {
namespace {

namespace fs = std::filesystem;

// What a script of the flow tells the page: the page function, the stage and the detail, read
// back as the page's JavaScript would read them.
struct PageReport {
  std::string function;
  std::string stage;
  std::string detail;
  friend bool operator==(const PageReport&, const PageReport&) = default;
  // Printed in the shape of the page call, so a failed comparison reads like the script itself.
  friend std::ostream& operator<<(std::ostream& out, const PageReport& r) {
    return out << r.function << "('" << r.stage << "', " << r.detail << ")";
  }
};

// Finds the first ")window." in the script and takes the function name up to the next "(". It then
// reads two JavaScript string literals joined by a comma with no space, and requires the script to
// end with ");" right after the second. Anything else gives nothing. The literals are decoded as
// JavaScript would decode them, so a hostile name comes back as plain text only if it stayed
// inside its literal.
std::optional<PageReport> read_report(const std::string& script) {
  const std::string call = ")window.";
  const auto name_start = script.find(call);
  if (name_start == std::string::npos) return std::nullopt;
  const auto open = script.find('(', name_start + call.size());
  const auto stage = testing::read_js_string_literal(script, open + 1);
  if (!stage || script[stage->end] != ',') return std::nullopt;
  const auto detail = testing::read_js_string_literal(script, stage->end + 1);
  // Requiring exactly ");" up to the end means any text that escaped the literal makes the read
  // fail.
  if (!detail || script.substr(detail->end) != ");") return std::nullopt;
  return PageReport{script.substr(name_start + call.size(), open - name_start - call.size()), stage->value,
                    detail->value};
}

// The expected reports for the two page functions the flows call.
PageReport download(std::string stage, std::string detail) {
  return {"__desktopEngineDownload", std::move(stage), std::move(detail)};
}
PageReport print(std::string stage, std::string detail) {
  return {"__desktopEnginePrint", std::move(stage), std::move(detail)};
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class EngineRequests : public ::testing::Test {
 protected:
  // HOME and TMPDIR point into the test's own folder and the XDG variables are removed, so every
  // path the flows derive lands inside it; setup_app runs on the loop and must succeed before a
  // test starts.
  void SetUp() override {
    env_.set("HOME", folder_.file("home"));
    env_.set("TMPDIR", folder_.path());
    env_.unset("XDG_RUNTIME_DIR");
    env_.unset("XDG_CONFIG_HOME");
    fs::create_directories(folder_.file("engine"));
    const SetupCapture capture{"https://brenvohq.com/app/", "/* title bar */", "/* bridge */"};
    app_.on_loop([&] { ASSERT_TRUE(setup_app(app_, capture, [](std::string_view) {}).ok()); });
  }

  // The scripts the flow ran in window "main" from the `first`-th on, once there are `count` of them.
  std::vector<std::string> scripts(std::size_t first, std::size_t count) {
    // Waits for first + count scripts in window main; the check below fails if a different number
    // comes back.
    auto all = app_.wait_for_scripts("main", first + count);
    EXPECT_EQ(all.size(), first + count);
    // The min keeps the erase in range when fewer scripts arrived than first.
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())));
    return all;
  }
  // Each script must read as one page report; one that does not is reported with its text and left
  // out.
  std::vector<PageReport> reports(std::size_t first, std::size_t count) {
    std::vector<PageReport> read;
    for (const auto& script : scripts(first, count)) {
      const auto report = read_report(script);
      EXPECT_TRUE(report) << script;
      if (report) read.push_back(*report);
    }
    return read;
  }
  // Taken before a step starts, so that step's scripts can be picked out by their offset.
  std::size_t scripts_so_far() { return app_.window("main")->scripts.size(); }

  // A file as the engine leaves it in the shell's private folder.
  std::string engine_file(const std::string& content) {
    // Always the same name, so each case overwrites the last, and the tests can check that this
    // path is gone after the flow.
    const std::string path = folder_.file("engine/1-1");
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::vector<std::string> wait_for_opened(std::size_t count) {
    // Polls the opener every millisecond for up to ten seconds; on timeout it returns what was
    // opened so far, and the caller's comparison fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app_.opener().opened().size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return app_.opener().opened();
  }

  testing::TempFolder folder_;
  testing::EnvScope env_;
  testing::FakeApp app_;
};

TEST_F(EngineRequests, ADownloadIsSavedWhereTheUserChose) {
  const std::size_t before = scripts_so_far();
  const auto end = app_.start_engine_download(
      "main", {"https://brenvohq.com/mail/attachment?_part=2", "Rechnung März.pdf"});
  ASSERT_TRUE(end);
  // The started report comes first, with the URL as its detail, before any dialog is answered.
  const auto started = scripts(before, 1);
  EXPECT_EQ(read_report(started[0]), download("started", "https://brenvohq.com/mail/attachment?_part=2"));

  const std::string target = folder_.file("Rechnung März.pdf");
  // The dialog's answer is set before the engine finishes, so it is ready when the flow asks where
  // to save.
  app_.dialogs().play(shell::DialogPath{target});
  const std::string file = engine_file("%PDF-1.7 attachment");
  app_.end_on_loop(end, Result<std::string>(file));
  EXPECT_EQ(reports(before + 1, 1), std::vector{download("saved", "Rechnung März.pdf")});
  EXPECT_EQ(read_file(target), "%PDF-1.7 attachment");
  // The engine's copy must be gone once the file has been saved to the chosen path.
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(app_.dialogs().shown().size(), 1u);
  // The dialog proposes the engine's suggested name unchanged, space and non-ASCII letters
  // included.
  EXPECT_EQ(app_.dialogs().shown()[0].request.suggested_name, "Rechnung März.pdf");
}

TEST_F(EngineRequests, EveryWayADownloadEndsIsToldToThePage) {
  struct Case {
    const char* what;
    std::string suggested;
    std::optional<shell::DialogOutcome> dialog;  // none: the engine failed, no dialog
    PageReport told;
    std::string proposed;  // the name the dialog proposed
  };
  // Quotes, a comment start and a closing script tag. This name is only proposed to the dialog,
  // and the report names the chosen file; read_report would fail if any of it leaked out of a
  // literal.
  const std::string hostile = "a');alert(1)//\"</script>.pdf";
  // A failed engine download shows no dialog and reports the engine's message. An empty suggested
  // name is proposed as "download". An answer that is not a local path is reported as an invalid
  // save path.
  const std::vector<Case> cases = {
      {"cancelled", "x.pdf", shell::DialogCancelled{}, download("cancelled", ""), "x.pdf"},
      {"not a local path", "x.pdf", shell::DialogOtherResult{"content://x"}, download("failed", "Invalid save path"),
       "x.pdf"},
      {"the engine stopped", "x.pdf", std::nullopt, download("failed", "Network Failed"), ""},
      {"no name from the engine", "", shell::DialogCancelled{}, download("cancelled", ""), "download"},
      {"a name that is a script", hostile, shell::DialogPath{folder_.file("saved")}, download("saved", "saved"),
       hostile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = scripts_so_far();
    const std::size_t dialogs_before = app_.dialogs().shown().size();
    const auto end = app_.start_engine_download("main", {"https://brenvohq.com/f", c.suggested});
    ASSERT_TRUE(end);
    if (c.dialog) {
      app_.dialogs().play(*c.dialog);
      app_.end_on_loop(end, Result<std::string>(engine_file("bytes")));
    } else {
      app_.end_on_loop(end, Result<std::string>(fail("Network Failed")));
    }
    EXPECT_EQ(reports(before + 1, 1), std::vector{c.told});
    // Whatever the ending, the engine's file must not stay behind, the cancelled and invalid-path
    // cases included.
    EXPECT_FALSE(fs::exists(folder_.file("engine/1-1")));
    const auto shown = app_.dialogs().shown();
    // A dialog is shown only when the engine delivered a file.
    ASSERT_EQ(shown.size(), dialogs_before + (c.dialog ? 1 : 0));
    if (c.dialog) {
      EXPECT_EQ(shown.back().request.suggested_name, c.proposed);
    }
  }
}

TEST_F(EngineRequests, APrintGoesToThePdfApplicationAndAFailureIsTold) {
  const std::size_t before = scripts_so_far();
  // The page is told "started" as soon as the print is requested, before the engine has finished.
  const auto end = app_.request_print("main");
  ASSERT_TRUE(end);
  EXPECT_EQ(reports(before, 1), std::vector{print("started", "")});
  app_.end_on_loop(end, Result<shell::PrintedPage>(shell::PrintedPage{"Inbox – Brenvo", {'%', 'P', 'D', 'F'}}));
  const auto opened = wait_for_opened(1);
  // The PDF goes in a per-user folder under TMPDIR, named with the process id and the page title:
  // in "Inbox – Brenvo" the space, the three-byte en dash and the space each become one
  // underscore.
  const fs::path expected =
      fs::path(folder_.path()) / ("brenvo-" + std::to_string(::getuid())) /
      ("brenvo-print-" + std::to_string(::getpid()) + "-Inbox___Brenvo.pdf");
  EXPECT_EQ(opened, std::vector<std::string>{expected.string()});
  EXPECT_EQ(read_file(expected), "%PDF");

  // The engine could not print; then the PDF application could not be started.
  const auto unprinted = app_.request_print("main");
  // The engine's failure message reaches the page as the detail of "failed".
  app_.end_on_loop(unprinted, Result<shell::PrintedPage>(fail("the page could not be printed")));
  EXPECT_EQ(reports(before + 1, 2), (std::vector{print("started", ""), print("failed", "the page could not be printed")}));
  // From here on the opener fails, so the third print gets its PDF but reports the opener's error.
  app_.opener().fail_with("no PDF application");
  const auto unopened = app_.request_print("main");
  app_.end_on_loop(unopened, Result<shell::PrintedPage>(shell::PrintedPage{"", {'%'}}));
  // before + 3 skips the first print's started report and the second print's two reports.
  EXPECT_EQ(reports(before + 3, 2), (std::vector{print("started", ""), print("failed", "no PDF application")}));
}

}  // namespace
}  // namespace brenvo

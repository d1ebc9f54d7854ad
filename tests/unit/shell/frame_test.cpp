// The command frame driven as the dispatcher drives it: a call made by the fake shell, a task
// spawned with spawn_command_task, and a small body that takes its parameters in order.

#include "shell/command_frame.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "shell/runtime.h"

namespace brenvo::shell {
namespace {

using testing::CallProbe;
using testing::FakeApp;
using testing::make_call;

// What a test body takes from its call, in the order its parameter list gives.
enum class Kind { App, Window, Text, Int };
struct Param {
  Kind kind;
  std::string key;  // for Text and Int
};

// A body that takes `params` in order and answers them as a JSON array ("app", the window's
// label, the text, the integer). `ran` counts the bodies that got past their parameters.
CommandBody body_taking(std::vector<Param> params, std::shared_ptr<std::atomic<int>> ran = nullptr) {
  // The parameter list is moved into the body, and `ran` is shared so the test can read it after
  // the task ends.
  return [params = std::move(params), ran](CommandCall& call) -> CommandResult {
    nlohmann::json taken = nlohmann::json::array();
    for (const auto& param : params) {
      switch (param.kind) {
        case Kind::App:
          // The handle is compared by address with the call's app, so any other app shows up in
          // the answer.
          taken.push_back(&invoke_app_handle(call) == call.app ? "app" : "another app");
          break;
        case Kind::Window: {
          // A missing or unsuitable window ends the body with that failure before later parameters
          // are looked at.
          auto window = invoke_calling_window(call, call.name);
          if (!window) return Failure{window.error()};
          taken.push_back(window->label);
          break;
        }
        case Kind::Text: {
          // Each take is made under the call's own name, which is why the failure texts name the
          // command that was called.
          auto text = take_string_arg(call, call.name, param.key);
          if (!text) return Failure{text.error()};
          taken.push_back(*text);
          break;
        }
        case Kind::Int: {
          auto number = take_int_arg(call, call.name, param.key);
          if (!number) return Failure{number.error()};
          taken.push_back(*number);
          break;
        }
      }
    }
    // Reached only when every parameter was taken, so a failing case leaves the count at 0.
    if (ran) ++*ran;
    // The array becomes the answer body, compact, as in ["app","docs/a.pdf"].
    return to_json_text(taken);
  };
}

// Parameter lists shaped like those of the commands they are named after; the body only takes and
// echoes them.
const std::vector<Param> kReadWatchFile = {{Kind::App, ""}, {Kind::Text, "relPath"}};
const std::vector<Param> kSetBadgeCount = {{Kind::App, ""}, {Kind::Int, "count"}};
const std::vector<Param> kSaveToDownloads = {
    {Kind::App, ""}, {Kind::Text, "filename"}, {Kind::Text, "dataB64"}};
// Takes only the calling window, never anything the page sent.
const std::vector<Param> kWindowClose = {{Kind::Window, ""}};
// Takes only the app handle, so the page's arguments are never read.
const std::vector<Param> kClearWatchFolder = {{Kind::App, ""}};

// One call and the answer it must get: `ok` says whether the answer is a success, `body` holds the
// expected text.
struct FrameCase {
  std::string command;
  std::vector<Param> params;
  std::string args;  // JSON text, as the page sent it
  bool ok;
  std::string body;  // the JSON body, or the failure text
};

// Lets gtest name a failing case by its command and arguments instead of raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.command << " " << c.args; }

// Each case gets a fresh FakeApp, so windows added by one case never meet the next.
class FrameTest : public ::testing::TestWithParam<FrameCase> {
 protected:
  FakeApp app_;
};

// Spawns one call, waits for its answer and checks the body, how often the body ran, the single
// answer and the thread it came from.
TEST_P(FrameTest, AnswersOnceWithTheBodyOrTheFirstParameterFailure) {
  const FrameCase& c = GetParam();
  // The call comes from "main", so a Window parameter answers "main".
  const WindowRef main = app_.add_window("main");
  CallProbe probe;
  auto ran = std::make_shared<std::atomic<int>>(0);
  // The arguments are parsed here as the page's JSON; a text that is not JSON would throw before
  // any task starts.
  spawn_command_task(make_call(app_, c.command, nlohmann::json::parse(c.args), main, probe),
                     body_taking(c.params, ran));
  // Blocks until the worker answers.
  const auto answer = probe.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->ok, c.ok);
  EXPECT_EQ(answer->body, c.body);
  EXPECT_EQ(*ran, c.ok ? 1 : 0) << "the body runs only when every parameter was taken";
  EXPECT_EQ(probe.answer_count(), 1u);
  // The answer is given on a worker thread, not the test's.
  EXPECT_TRUE(probe.answered_on_worker());
}

// Every failure text is "invalid args `key` for command `name`: " followed by the reason.
const std::string kMissingRelPath =
    "invalid args `relPath` for command `read_watch_file`: command read_watch_file missing required key "
    "relPath";
std::string count_failure(const std::string& reason) {
  return "invalid args `count` for command `set_badge_count`: " + reason;
}
std::string rel_path_failure(const std::string& reason) {
  return "invalid args `relPath` for command `read_watch_file`: " + reason;
}

// Any string is taken as it is, empty or with spaces, escapes and non-ASCII. Keys match exactly,
// so "relpath" and "RelPath" count as missing, and so does every argument that is not an object
// (array, string, null). Each other type is reported by name, scalars with their value.
INSTANTIATE_TEST_SUITE_P(
    TextParameters, FrameTest,
    ::testing::Values(
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":"docs/a.pdf"})", true,
                  R"(["app","docs/a.pdf"])"},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":""})", true, R"(["app",""])"},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":"  é\n "})", true,
                  "[\"app\",\"  é\\n \"]"},
        FrameCase{"read_watch_file", kReadWatchFile, R"({})", false, kMissingRelPath},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relpath":"a.pdf"})", false, kMissingRelPath},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"RelPath":"a.pdf"})", false, kMissingRelPath},
        FrameCase{"read_watch_file", kReadWatchFile, R"([{"relPath":"a.pdf"}])", false, kMissingRelPath},
        FrameCase{"read_watch_file", kReadWatchFile, R"("relPath")", false, kMissingRelPath},
        FrameCase{"read_watch_file", kReadWatchFile, R"(null)", false, kMissingRelPath},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":null})", false,
                  rel_path_failure("invalid type: null, expected a string")},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":5})", false,
                  rel_path_failure("invalid type: integer `5`, expected a string")},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":-5})", false,
                  rel_path_failure("invalid type: integer `-5`, expected a string")},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":1.5})", false,
                  rel_path_failure("invalid type: floating point `1.5`, expected a string")},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":true})", false,
                  rel_path_failure("invalid type: boolean `true`, expected a string")},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":false})", false,
                  rel_path_failure("invalid type: boolean `false`, expected a string")},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":["a.pdf"]})", false,
                  rel_path_failure("invalid type: sequence, expected a string")},
        FrameCase{"read_watch_file", kReadWatchFile, R"({"relPath":{"path":"a.pdf"}})", false,
                  rel_path_failure("invalid type: map, expected a string")}));

INSTANTIATE_TEST_SUITE_P(
    IntegerParameters, FrameTest,
    ::testing::Values(
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":0})", true, R"(["app",0])"},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":-0})", true, R"(["app",0])"},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":2147483647})", true,
                  R"(["app",2147483647])"},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":-2147483648})", true,
                  R"(["app",-2147483648])"},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":2147483648})", false,
                  count_failure("invalid value: integer `2147483648`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":-2147483649})", false,
                  count_failure("invalid value: integer `-2147483649`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":18446744073709551615})", false,
                  count_failure("invalid value: integer `18446744073709551615`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":-9223372036854775808})", false,
                  count_failure("invalid value: integer `-9223372036854775808`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":1.0})", false,
                  count_failure("invalid type: floating point `1.0`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":1.5})", false,
                  count_failure("invalid type: floating point `1.5`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":-0.25})", false,
                  count_failure("invalid type: floating point `-0.25`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":1e2})", false,
                  count_failure("invalid type: floating point `100.0`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":1e21})", false,
                  count_failure("invalid type: floating point `1000000000000000000000.0`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":1e-7})", false,
                  count_failure("invalid type: floating point `0.0000001`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":18446744073709551616})", false,
                  count_failure("invalid type: floating point `18446744073709552000.0`, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":"5"})", false,
                  count_failure("invalid type: string \"5\", expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":"a\"b\\c\n\t\u0001/é"})", false,
                  count_failure("invalid type: string \"a\\\"b\\\\c\\n\\t\\u0001/é\", expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":null})", false,
                  count_failure("invalid type: null, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":[]})", false,
                  count_failure("invalid type: sequence, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"count":{}})", false,
                  count_failure("invalid type: map, expected i32")},
        FrameCase{"set_badge_count", kSetBadgeCount, R"({"Count":3})", false,
                  count_failure("command set_badge_count missing required key count")}));

// Parameters are taken in the command's order; the first failure decides and later ones are
// never looked at.
INSTANTIATE_TEST_SUITE_P(
    ParameterOrder, FrameTest,
    ::testing::Values(
        FrameCase{"save_to_downloads", kSaveToDownloads, R"({"filename":"a.pdf","dataB64":"QQ=="})", true,
                  R"(["app","a.pdf","QQ=="])"},
        FrameCase{
            "save_to_downloads", kSaveToDownloads, R"({})", false,
            "invalid args `filename` for command `save_to_downloads`: command save_to_downloads missing "
            "required key filename"},
        FrameCase{
            "save_to_downloads", kSaveToDownloads, R"({"filename":7,"dataB64":7})", false,
            "invalid args `filename` for command `save_to_downloads`: invalid type: integer `7`, expected a "
            "string"},
        FrameCase{
            "save_to_downloads", kSaveToDownloads, R"({"filename":"a.pdf","dataB64":7})", false,
            "invalid args `dataB64` for command `save_to_downloads`: invalid type: integer `7`, expected a "
            "string"},
        FrameCase{"print_pdf", kSaveToDownloads, R"({"dataB64":"QQ=="})", false,
                  "invalid args `filename` for command `print_pdf`: command print_pdf missing required key "
                  "filename"}));

// The application handle and the calling window come from the call, never from the arguments.
INSTANTIATE_TEST_SUITE_P(
    BridgeParameters, FrameTest,
    ::testing::Values(FrameCase{"window_close", kWindowClose, R"({})", true, R"(["main"])"},
                      FrameCase{"window_close", kWindowClose, R"({"url":"https://x.test","window":"oauth"})",
                                true, R"(["main"])"},
                      FrameCase{"window_close", kWindowClose, R"([1,2])", true, R"(["main"])"},
                      FrameCase{"clear_watch_folder", kClearWatchFolder, R"({"app":null})", true,
                                R"(["app"])"},
                      FrameCase{"clear_watch_folder", kClearWatchFolder, R"(null)", true, R"(["app"])"}));

// Cases that need more than a call and its answer, each with a fresh FakeApp.
class FrameCallTest : public ::testing::Test {
 protected:
  FakeApp app_;
};

TEST_F(FrameCallTest, TheCallingWindowFailsWithoutAWebViewWindow) {
  CallProbe probe;
  // The body's only parameter is the calling window, and the call has none.
  spawn_command_task(make_call(app_, "window_minimize", nlohmann::json::object(), std::nullopt, probe),
                     body_taking(kWindowClose));
  const auto answer = probe.wait();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->body, "current webview is not a WebviewWindow");
}

TEST_F(FrameCallTest, ABytesPayloadFailsEveryArgument) {
  // Both failures name `read_watch_file` because both calls are made under that name, whatever
  // parameters the body takes.
  for (const auto& [params, failure] : std::vector<std::pair<std::vector<Param>, std::string>>{
           {kReadWatchFile,
            "invalid args `relPath` for command `read_watch_file`: command read_watch_file expected a value "
            "for key "
            "relPath but the IPC call used a bytes payload"},
           {kSetBadgeCount,
            "invalid args `count` for command `read_watch_file`: command read_watch_file expected a value "
            "for key "
            "count but the IPC call used a bytes payload"}}) {
    CallProbe probe;
    CommandCall call = make_call(app_, "read_watch_file", nullptr, app_.add_window("main"), probe);
    // The bytes spell "{}", but a bytes payload is never parsed as JSON, so no key can be found in
    // it.
    call.args = RawBytes{'{', '}'};
    spawn_command_task(std::move(call), body_taking(params));
    const auto answer = probe.wait();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->body, failure);
    // Removed so the next round can add "main" afresh.
    app_.remove_window("main");
  }
  // A command that takes nothing from the page runs whatever the payload.
  CallProbe probe;
  // This body takes only the app handle, so the bytes are never looked at.
  CommandCall call = make_call(app_, "clear_watch_folder", nullptr, std::nullopt, probe);
  call.args = RawBytes{1, 2, 3};
  spawn_command_task(std::move(call), body_taking(kClearWatchFolder));
  const auto answer = probe.wait();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
}

// Only the first answer reaches the probe; later answers and the body's return value are dropped.
TEST_F(FrameCallTest, ASecondAnswerIsIgnored) {
  CallProbe probe;
  spawn_command_task(make_call(app_, "open_external", nlohmann::json::object(), std::nullopt, probe),
                     [](CommandCall& call) -> CommandResult {
                       // The failure text "first" is the body the probe sees.
                       answer_invoke(call, fail_command("first"));
                       answer_invoke(call, std::string("\"second\""));
                       return std::string("\"third\"");
                     });
  const auto answer = probe.wait();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->body, "first");
  // Whatever came after has had its chance once the call has been released.
  while (probe.state.use_count() > 1) std::this_thread::yield();
  // Counted only after the call has been released, when no later answer can still arrive.
  EXPECT_EQ(probe.answer_count(), 1u);
}

// Sixteen calls of the same command run at once, each with its own probe and its own relPath, the
// call's index.
TEST_F(FrameCallTest, ConcurrentCallsOfOneCommandAreAnsweredOnceEach) {
  constexpr int kCalls = 16;
  std::vector<CallProbe> probes(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    spawn_command_task(
        make_call(app_, "read_watch_file", {{"relPath", std::to_string(i)}}, std::nullopt, probes[i]),
        body_taking(kReadWatchFile));
  }
  // Each probe gets back its own index, so answers are never crossed between calls.
  for (int i = 0; i < kCalls; ++i) {
    const auto answer = probes[i].wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "[\"app\",\"" + std::to_string(i) + "\"]");
  }
  // Each call must be released before its count is final.
  for (auto& probe : probes) {
    while (probe.state.use_count() > 1) std::this_thread::yield();
    EXPECT_EQ(probe.answer_count(), 1u);
  }
}

// A task that waited for a worker while the document that asked went does not run: nobody would
// hear its answer.
TEST_F(FrameCallTest, ATaskWhoseAnswerNobodyCanHearDoesNotRun) {
  // The responder's second function says whether anyone still listens; the body must run only when
  // it says so.
  for (const bool heard : {false, true}) {
    SCOPED_TRACE(heard ? "still heard" : "gone");
    CallProbe probe;
    CommandCall call = make_call(app_, "scan_watch_folder", nlohmann::json::object(), std::nullopt, probe);
    // The probe's responder is wrapped: answers are forwarded to it unchanged, and the listening
    // check is the `heard` flag.
    call.responder = Responder([to_probe = std::make_shared<Responder>(std::move(call.responder))](
                                   Answer answer) { to_probe->respond(std::move(answer)); },
                               [heard] { return heard; });
    auto ran = std::make_shared<std::atomic<bool>>(false);
    spawn_command_task(std::move(call), [ran](CommandCall&) -> CommandResult {
      ran->store(true);
      return null_body();
    });
    // When nobody listens no answer ever comes, so waiting would block; the release of the call is
    // awaited instead.
    if (heard) {
      ASSERT_TRUE(probe.wait());
    }
    while (probe.state.use_count() > 1) std::this_thread::yield();
    // Run and answered once when heard, neither run nor answered when gone.
    EXPECT_EQ(ran->load(), heard);
    EXPECT_EQ(probe.answer_count(), heard ? 1u : 0u);
  }
}

// A body returning `null_body()` is answered with the text "null" as a success.
TEST_F(FrameCallTest, ABodyWithoutAResultAnswersNull) {
  CallProbe probe;
  spawn_command_task(make_call(app_, "window_close", nlohmann::json::object(), std::nullopt, probe),
                     [](CommandCall&) { return null_body(); });
  const auto answer = probe.wait();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->body, "null");
}

// An internal fault ends its task: the call is released unanswered and other tasks go on.
TEST_F(FrameCallTest, AFaultingBodyReleasesItsCallUnanswered) {
  // The body throws instead of returning.
  CallProbe faulty;
  spawn_command_task(make_call(app_, "pick_watch_folder", nlohmann::json::object(), std::nullopt, faulty),
                     [](CommandCall&) -> CommandResult { throw std::logic_error("dialog service missing"); });
  while (faulty.state.use_count() > 1) std::this_thread::yield();
  // The thrown fault produces no answer at all, not even a failure.
  EXPECT_EQ(faulty.answer_count(), 0u);

  // A call spawned after the fault is answered normally.
  CallProbe next;
  spawn_command_task(make_call(app_, "clear_watch_folder", nlohmann::json::object(), std::nullopt, next),
                     body_taking(kClearWatchFolder));
  const auto answer = next.wait();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
}

// The call is spawned from a loop task, and the body checks that the spawner had finished and that
// it is itself off the loop.
TEST_F(FrameCallTest, SpawnReturnsBeforeTheCommandRunsAndNeverOnTheLoop) {
  std::recursive_mutex spawning;  // recursive, so that a task run inside spawn would not deadlock
  bool spawn_returned = false;
  std::atomic<bool> saw_return{false};
  std::atomic<bool> ran_on_loop{true};
  CallProbe probe;
  // Runs on the loop thread, where the dispatcher would spawn commands.
  app_.on_loop([&] {
    // Held across the spawn and the setting of `spawn_returned`; the body takes the same lock, so
    // it can only read the flag once the spawner has let go.
    std::lock_guard lock(spawning);
    spawn_command_task(make_call(app_, "window_close", nlohmann::json::object(), std::nullopt, probe),
                       [&](CommandCall&) {
                         // Had the task run inside the spawn on this same thread, the recursive
                         // lock would let it in and it would see false.
                         std::lock_guard wait_for_spawner(spawning);
                         saw_return = spawn_returned;
                         ran_on_loop = app_.loop().on_loop_thread();
                         return null_body();
                       });
    spawn_returned = true;
  });
  // The probe's answer is the only sign that the task ran, so the flags are read after it.
  ASSERT_TRUE(probe.wait());
  EXPECT_TRUE(saw_return);
  EXPECT_FALSE(ran_on_loop);
  EXPECT_TRUE(probe.answered_on_worker());
}

TEST(FrameBodiesTest, JsonStringBody) {
  EXPECT_EQ(json_string_body(""), R"("")");
  EXPECT_EQ(json_string_body("report.pdf"), R"("report.pdf")");
  EXPECT_EQ(json_string_body("a\"b\\c\n\x01/é"), R"("a\"b\\c\n\u0001/é")");
  EXPECT_EQ(json_string_body("bad\xff"), "\"bad\xEF\xBF\xBD\"");
}

// Output has no spaces, as the bridge sends it; a null JSON value becomes "null".
TEST(FrameBodiesTest, ToJsonTextIsCompactOrAJsonError) {
  auto list = to_json_text(nlohmann::json::array({nlohmann::json{{"rel_path", "a b.pdf"}, {"size", 3}}}));
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, R"([{"rel_path":"a b.pdf","size":3}])");
  auto absent = to_json_text(nullptr);
  ASSERT_TRUE(absent);
  EXPECT_EQ(*absent, "null");

  // The string "\xff" is not valid UTF-8, so serializing fails and the error reports the byte and
  // its index within that string.
  auto broken = to_json_text(nlohmann::json::array({"ok", "\xff"}));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "JSON error: invalid UTF-8 byte at index 0: 0xFF");
}

}  // namespace
}  // namespace brenvo::shell

// The page-call pipeline on the fake shell: admission, argument decoding, the two routes and
// the one answer of every call.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "fake_shell.h"
#include "shell/command_frame.h"
#include "shell/page_call.h"

namespace brenvo::shell {
namespace {

using testing::CallProbe;

// What the admission and the routes were handed, and how they answer.
struct Routes {
  std::vector<std::string> admitted_keys;
  std::string seen_window_label;
  std::string seen_webview_label;
  bool seen_local = false;
  std::optional<std::string> seen_url;
  std::vector<std::string> shell_calls;
  std::vector<std::string> own_calls;
  std::optional<std::string> seen_label_arg;
  // Whether every route ran on the event-loop thread (the owned path routes there).
  bool routed_off_loop = false;
  testing::EventLoopThread* loop = nullptr;
  std::size_t max_args_bytes = kMaxCallArgsBytes;

  PageCallRoutes make() {
    PageCallRoutes routes;
    routes.max_args_bytes = max_args_bytes;
    routes.admit = [this](std::string_view key, std::string_view window_label, std::string_view webview_label,
                          const PageOrigin& origin) -> Status {
      seen_window_label = window_label;
      seen_webview_label = webview_label;
      seen_local = origin.local;
      if (origin.url) seen_url = origin.url->href();
      if (key.starts_with("refused")) return fail("Command " + std::string(key) + " not allowed by ACL");
      admitted_keys.emplace_back(key);
      return {};
    };
    routes.shell_commands = [this](CommandCall& call) {
      if (loop && !loop->on_loop_thread()) routed_off_loop = true;
      shell_calls.push_back(call.name);
      if (call.name != "plugin:window|title") return false;
      answer_invoke(call, std::string("\"Brenvo\""));
      return true;
    };
    routes.own_commands = [this](CommandCall& call) {
      if (loop && !loop->on_loop_thread()) routed_off_loop = true;
      own_calls.push_back(call.name);
      const auto& args = std::get<nlohmann::json>(call.args);
      if (args.contains("label")) seen_label_arg = args["label"].get<std::string>();
      if (call.name == "throws") throw std::runtime_error("broken");
      if (call.name == "throws_in_task") {
        spawn_command_task(std::move(call), [](CommandCall&) -> CommandResult { throw std::runtime_error("x"); });
        return true;
      }
      if (call.name != "print_pdf") return false;
      spawn_command_task(std::move(call), [](CommandCall&) -> CommandResult { return null_body(); });
      return true;
    };
    if (loop) routes.to_event_loop = [loop = loop](std::function<void()> task) { loop->post(std::move(task)); };
    return routes;
  }
};

struct Sent {
  std::optional<Answer> answer;
  std::size_t answers = 0;
};

class PageCallTest : public ::testing::Test {
 protected:
  Sent send(const std::string& name, std::string_view args_json, const PageOrigin& origin = local_page()) {
    CallProbe probe;
    auto responder = testing::make_call(app, "", {}, std::nullopt, probe).responder;
    const PageCaller caller{"main", WindowRef{"main", 7}, "1"};
    const PageCallRoutes page_routes = routes.make();
    handle_page_call(page_routes, app, caller, origin, name, args_json, std::move(responder));
    Sent sent;
    sent.answer = probe.wait(std::chrono::seconds(5));
    sent.answers = probe.answer_count();
    return sent;
  }
  // The same call handed over whole, as the shell's bridge does, from the event-loop thread.
  Sent send_owned(const std::string& name, std::string args_json) {
    CallProbe probe;
    auto responder = testing::make_call(app, "", {}, std::nullopt, probe).responder;
    routes.loop = &app.loop();
    const PageCallRoutes page_routes = routes.make();
    app.on_loop([&] {
      handle_owned_page_call(page_routes, app, PageCaller{"main", WindowRef{"main", 7}, "1"}, local_page(), name,
                             std::move(args_json), std::move(responder));
    });
    Sent sent;
    sent.answer = probe.wait(std::chrono::seconds(5));
    app.drain();
    sent.answers = probe.answer_count();
    return sent;
  }
  static PageOrigin local_page() { return PageOrigin{true, std::nullopt}; }

  testing::FakeApp app;
  Routes routes;
};

struct Case {
  const char* what;
  std::string name;
  std::string args;
  bool ok;
  std::string body;
};

const std::vector<Case>& answer_cases() {
  static const std::vector<Case> cases = {
      {"refused", "refused_command", "{}", false, "Command refused_command not allowed by ACL"},
      {"refused before its arguments are read", "refused_too", "{", false, "Command refused_too not allowed by ACL"},
      {"bad JSON", "print_pdf", "{\"path\":", false, "invalid args for command `print_pdf`: not valid JSON"},
      {"unknown own name", "print_pdfs", "{}", false, "Command print_pdfs not found"},
      {"granted shell command", "plugin:window|title", "{}", true, "\"Brenvo\""},
      {"admitted shell key not carried out", "plugin:path|join", "{}", false,
       "Command plugin:path|join is not available in this shell"},
      {"own command", "print_pdf", "{\"path\":\"a.pdf\"}", true, "null"},
      {"a command that throws", "throws", "{}", false, "Command throws failed with an internal error"},
  };
  return cases;
}

TEST_F(PageCallTest, EachCallEndsInExactlyOneAnswer) {
  for (const Case& c : answer_cases()) {
    SCOPED_TRACE(c.what);
    const Sent sent = send(c.name, c.args);
    ASSERT_TRUE(sent.answer);
    EXPECT_EQ(sent.answer->ok, c.ok);
    EXPECT_EQ(sent.answer->body, c.body);
    app.drain();
    EXPECT_EQ(sent.answers, 1u);
  }
}

// Large arguments are parsed on a worker: the answers and their order of checks stay the same,
// and the routes still run on the event-loop thread.
TEST_F(PageCallTest, LargeArgumentsHandedOverGiveTheSameAnswersAndRouteOnTheLoop) {
  for (const bool large : {false, true}) {
    for (const Case& c : answer_cases()) {
      SCOPED_TRACE(std::string(c.what) + (large ? ", large" : ", small"));
      // JSON allows any amount of white space after the value.
      const std::string padding(large ? kWorkerParseBytes : 0, ' ');
      const Sent sent = send_owned(c.name, c.args + padding);
      ASSERT_TRUE(sent.answer);
      EXPECT_EQ(sent.answer->ok, c.ok);
      EXPECT_EQ(sent.answer->body, c.body);
      EXPECT_EQ(sent.answers, 1u);
    }
  }
  EXPECT_FALSE(routes.routed_off_loop);
  EXPECT_FALSE(routes.own_calls.empty());
}

TEST_F(PageCallTest, EachCallReachesOneRouteOnlyOnceAdmittedAndDecoded) {
  (void)send("refused_command", "{}");
  (void)send("print_pdf", "[");
  EXPECT_TRUE(routes.own_calls.empty());
  EXPECT_TRUE(routes.shell_calls.empty());

  (void)send("plugin:window|title", "{}");
  (void)send("plugin:window-state|filename", "{}");
  EXPECT_EQ(routes.shell_calls, (std::vector<std::string>{"plugin:window|title", "plugin:window-state|filename"}));
  EXPECT_TRUE(routes.own_calls.empty());

  (void)send("print_pdf", "{\"label\":\"oauth\"}");
  EXPECT_EQ(routes.own_calls, std::vector<std::string>{"print_pdf"});
  EXPECT_EQ(routes.seen_label_arg, "oauth");
}

TEST_F(PageCallTest, TheAdmissionSeesTheOriginTheShellGaveAndTheCaller) {
  auto page = web::parse_url("https://app.brenvohq.com/inbox");
  ASSERT_TRUE(page);
  (void)send("print_pdf", "{}", PageOrigin{false, *page});
  EXPECT_FALSE(routes.seen_local);
  EXPECT_EQ(routes.seen_url, "https://app.brenvohq.com/inbox");
  EXPECT_EQ(routes.seen_window_label, "main");
  EXPECT_EQ(routes.seen_webview_label, "main");

  (void)send("print_pdf", "{}");
  EXPECT_TRUE(routes.seen_local);
}

TEST_F(PageCallTest, ArgumentsLongerThanTheLargestCallAreAnsweredOnceAdmitted) {
  // A bound just above the size handed to a worker, so that both ways of taking the text meet it.
  routes.max_args_bytes = 2 * kWorkerParseBytes;
  const std::string too_long = "{}" + std::string(routes.max_args_bytes - 1, ' ');
  const std::string text = "Command print_pdf is too large: its arguments may be at most " +
                           size_bound_text(routes.max_args_bytes);
  const struct {
    const char* what;
    bool owned;
    const char* name;
    std::string body;
  } cases[] = {
      {"in place", false, "print_pdf", text},
      {"handed over", true, "print_pdf", text},
      {"refused first", false, "refused_command", "Command refused_command not allowed by ACL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Sent sent = c.owned ? send_owned(c.name, too_long) : send(c.name, too_long);
    ASSERT_TRUE(sent.answer);
    EXPECT_FALSE(sent.answer->ok);
    EXPECT_EQ(sent.answer->body, c.body);
    EXPECT_EQ(sent.answers, 1u);
  }
  EXPECT_TRUE(routes.own_calls.empty());
  EXPECT_EQ(size_bound_text(kMaxCallArgsBytes), "512 MiB");
}

// The admission alone, as a sliced call asks it at its first slice: the same check and the same
// refusal text as a whole call gets.
TEST_F(PageCallTest, TheAdmissionAloneRefusesWithThePipelinesText) {
  const PageCallRoutes page_routes = routes.make();
  const Status refused = admit_page_call(page_routes, PageCaller{"main", WindowRef{"main", 7}, "1"}, local_page(),
                                         "refused_command");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), send("refused_command", "{}").answer->body);

  // A web view outside a web-view window is asked for under its own label.
  EXPECT_TRUE(admit_page_call(page_routes, PageCaller{"side", std::nullopt, "1"}, local_page(), "print_pdf"));
  EXPECT_EQ(routes.seen_window_label, "side");
  EXPECT_TRUE(routes.own_calls.empty());
}

TEST_F(PageCallTest, ACallATaskTookIsThatTasksToAnswer) {
  // The task fails with an internal fault after taking the call: the pipeline adds no answer.
  CallProbe probe;
  auto responder = testing::make_call(app, "", {}, std::nullopt, probe).responder;
  const PageCallRoutes page_routes = routes.make();
  handle_page_call(page_routes, app, PageCaller{"main", WindowRef{"main", 7}, "1"}, local_page(), "throws_in_task",
                   "{}", std::move(responder));
  // Once the task has released the call, only the probe still holds its state.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (probe.state.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(probe.state.use_count(), 1);
  EXPECT_EQ(probe.answer_count(), 0u);
}

}  // namespace
}  // namespace brenvo::shell

#pragma once

// One admitted page call, as the command bridge hands it to the dispatcher and its task.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/window.h"

namespace brenvo::shell {

class AppHandle;

// A settled call as it leaves for the page: a JSON body on success, a message text on failure.
// Commands and the shell never make one themselves: they settle a call with a `CommandResult`
// (command_frame.h), whose failure is a `CommandError`, and `answer_invoke` turns it into this.
struct Answer {
  bool ok = true;
  std::string body;  // JSON text when ok; the failure's message text otherwise
  // Held until the answer has left for the page or is dropped: what a large answer weighs in
  // its web view's ledger while it is under way (page_api/resource_ledger.h); mostly none.
  std::shared_ptr<const void> weight = nullptr;
};

// The one-shot channel back to the calling page. Answering a second time does nothing. The shell
// may tell whether the answer can still be heard: once the document that asked has gone, it is
// dropped wherever it is given, and work for it that has not begun is better skipped.
class Responder {
 public:
  Responder() = default;
  explicit Responder(std::function<void(Answer)> deliver, std::function<bool()> wanted = nullptr)
      : deliver_(std::move(deliver)), wanted_(std::move(wanted)) {}
  Responder(Responder&&) = default;
  Responder& operator=(Responder&&) = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  bool answered() const { return !deliver_; }
  // Whether the page that asked may still hear the answer. Any thread.
  bool wanted() const { return deliver_ && (!wanted_ || wanted_()); }
  void respond(Answer answer) {
    if (!deliver_) return;
    auto deliver = std::move(deliver_);
    deliver_ = nullptr;
    deliver(std::move(answer));
  }

 private:
  std::function<void(Answer)> deliver_;
  std::function<bool()> wanted_;
};

using RawBytes = std::vector<std::uint8_t>;

struct CommandCall {
  std::string name;
  std::variant<nlohmann::json, RawBytes> args = nlohmann::json::object();
  AppHandle* app = nullptr;
  std::string webview_label;
  // The mark of the calling web view's document that sent the call: what the call makes belongs
  // to that document. Empty where the shell tells no documents apart.
  std::string document;
  // The web-view window that holds the calling web view; none when the web view is not the
  // web view of a web-view window.
  std::optional<WindowRef> window;
  Responder responder;
};

}  // namespace brenvo::shell

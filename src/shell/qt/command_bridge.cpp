#include "shell/qt/command_bridge.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

#include "formats/fill_buffer.h"
#include "shell/qt/gui_thread.h"
#include "shell/qt/qt_app.h"
#include "shell/qt/web_view_window.h"

namespace brenvo::shell::qt {
namespace {

// The body cut into slices of at most `chars` UTF-16 units, never inside a character. Runs on
// the thread that answers, so that the GUI thread only hands the slices on.
std::vector<QString> slices_of(const std::string& body, std::size_t chars) {
  const QString text = QString::fromStdString(body);
  std::vector<QString> slices;
  qsizetype from = 0;
  while (from < text.size()) {
    qsizetype to = std::min<qsizetype>(text.size(), from + static_cast<qsizetype>(chars));
    if (to < text.size() && text.at(to - 1).isHighSurrogate()) --to;
    slices.push_back(text.mid(from, to - from));
    from = to;
  }
  return slices;
}

// The slices of one answer, handed to the page one per turn of the GUI thread's event loop, so
// that the input that arrives meanwhile is handled between them.
struct SlicedAnswer {
  QPointer<CommandBridge> bridge;
  QString call_id;
  bool ok = true;
  std::vector<QString> slices;
  std::size_t next = 0;
};

void send_next_slice(const std::shared_ptr<GuiThread>& gui, const std::shared_ptr<SlicedAnswer>& answer) {
  if (!answer->bridge) return;
  if (answer->next == answer->slices.size()) {
    emit answer->bridge->answeredInParts(answer->call_id, answer->ok);
    return;
  }
  emit answer->bridge->answeredPart(answer->call_id, answer->slices[answer->next]);
  answer->slices[answer->next++] = QString();
  gui->post([gui, answer] { send_next_slice(gui, answer); });
}

}  // namespace

CommandBridge::CommandBridge(QtApp& app, WebViewWindow& window)
    : QObject(&window), app_(app), window_(window) {}

void CommandBridge::invoke(const QString& command, const QString& args_json, const QString& call_id) {
  app_.handle_page_call(window_, command.toStdString(), args_json.toStdString(), responder_for(call_id));
}

namespace {

// A large call's text grows by doubling, each new buffer advised for huge pages before the text
// so far is copied into it: tens of MiB of arguments then cost a few dozen page faults.
void append_slice(std::string& text, const std::string& slice) {
  if (text.size() + slice.size() > text.capacity()) {
    std::string grown;
    grown.reserve(std::max(text.capacity() * 2, text.size() + slice.size()));
    formats::advise_huge_pages(grown.data(), grown.capacity());
    grown.append(text);
    text.swap(grown);
  }
  text.append(slice);
}

}  // namespace

void CommandBridge::invokePart(const QString& call_id, const QString& slice) {
  auto found = partial_.find(call_id);
  if (found == partial_.end()) {
    if (partial_.size() >= kMaxPartialCalls) {
      const auto oldest = std::min_element(partial_order_.begin(), partial_order_.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
      partial_.erase(oldest->first);
      partial_order_.erase(oldest);
    }
    found = partial_.emplace(call_id, std::string()).first;
    partial_order_[call_id] = next_partial_++;
  }
  append_slice(found->second, slice.toStdString());
}

void CommandBridge::invokeAssembled(const QString& command, const QString& call_id) {
  std::string args_json;
  if (const auto found = partial_.find(call_id); found != partial_.end()) {
    args_json = std::move(found->second);
    partial_.erase(found);
    partial_order_.erase(call_id);
  }
  // No slices at all is an empty text, which the pipeline answers as not JSON.
  app_.handle_page_call(window_, command.toStdString(), std::move(args_json), responder_for(call_id));
}

// Any page of the window reaches this object, so the move is admitted like the window commands.
void CommandBridge::beginWindowMove() {
  if (app_.admits_window_move(window_)) window_.begin_move();
}

Responder CommandBridge::responder_for(const QString& call_id) {
  return Responder([gui = app_.gui(), bridge = QPointer<CommandBridge>(this), call_id](Answer answer) {
    // Answers come from worker threads; the signals leave from the GUI thread, where the
    // bridge lives, and only while the page that asked is still there.
    if (answer.body.size() >= kAnswerSliceChars) {
      auto sliced = std::make_shared<SlicedAnswer>();
      sliced->bridge = bridge;
      sliced->call_id = call_id;
      sliced->ok = answer.ok;
      sliced->slices = slices_of(answer.body, kAnswerSliceChars);
      std::string().swap(answer.body);
      gui->post([gui, sliced] { send_next_slice(gui, sliced); });
      return;
    }
    gui->post([bridge, call_id, answer = std::move(answer)] {
      if (bridge) emit bridge->answered(call_id, answer.ok, QString::fromStdString(answer.body));
    });
  });
}

}  // namespace brenvo::shell::qt

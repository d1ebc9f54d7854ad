#include "shell/qt/app/command_bridge.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "shell/qt/app/gui_thread.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/window/web_view_window.h"
#include "shell/runtime.h"

namespace brenvo::shell::qt {
namespace {

// The body cut into slices of at most `chars` UTF-16 units, never inside a character, each made
// from its own part of the UTF-8 text: no UTF-16 copy of the whole body is ever held beside the
// slices. Runs on the thread that answers, so that the GUI thread only hands the slices on.
std::vector<QString> slices_of(const std::string& body, std::size_t chars) {
  std::vector<QString> slices;
  std::size_t from = 0;
  while (from < body.size()) {
    std::size_t to = from;
    std::size_t units = 0;
    while (to < body.size()) {
      const auto lead = static_cast<unsigned char>(body[to]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      const std::size_t needs = length == 4 ? 2 : 1;  // a character beyond 16 bits takes a pair
      if (units + needs > chars) break;
      units += needs;
      to = std::min(body.size(), to + length);
    }
    slices.push_back(QString::fromUtf8(body.data() + from, static_cast<qsizetype>(to - from)));
    from = to;
  }
  return slices;
}

}  // namespace

// The slices of one answer, handed to the page one per turn of the GUI thread's event loop, so
// that the input that arrives meanwhile is handled between them.
struct SlicedAnswer {
  std::uint64_t document = 0;
  QString call_id;
  bool ok = true;
  std::vector<QString> slices;
  std::size_t next = 0;
  std::shared_ptr<const void> weight;  // the answer's, until its last slice has left
};

CommandBridge::CommandBridge(QtApp& app, WebViewWindow& window)
    : QObject(&window), app_(app), window_(window) {
  quiet_timer_.setSingleShot(true);
  connect(&quiet_timer_, &QTimer::timeout, this, &CommandBridge::drop_quiet_calls);
  // The calls a document was sending go with it: nobody is left to wait for their answers. What
  // carrying its slices cost (the channel's messages, refused ones included, run to hundreds of
  // MiB) the allocator keeps as free memory: it goes back to the system now.
  connect(&window, &WebViewWindow::document_began, this, [this] {
    sliced_.drop_all();
    quiet_timer_.stop();
    if (std::exchange(slices_since_document_, false)) return_free_memory();
  });
}

void CommandBridge::invoke(const QString& command, const QString& args_json, const QString& call_id) {
  const std::uint64_t document = window_.document_for_call();
  app_.handle_page_call(window_, document, command.toStdString(), args_json.toStdString(), responder_for(call_id));
}

// Every slice asks for the document first: the first slice of a new document's call finds the
// calls of the document before dropped.
void CommandBridge::invokeFirstPart(const QString& command, const QString& call_id, const QString& slice) {
  window_.document_for_call();
  slices_since_document_ = true;
  const std::string name = command.toStdString();
  if (auto admitted = app_.admit_page_call(window_, name); !admitted) {
    answer_failure(call_id, std::move(admitted).error());
    return;
  }
  follow(call_id, sliced_.begin(call_id.toStdString(), name, slice.toStdString(), SliceClock::now()));
}

void CommandBridge::invokePart(const QString& call_id, const QString& slice) {
  window_.document_for_call();
  slices_since_document_ = true;
  const std::string id = call_id.toStdString();
  // The slice of a call not pending is not even converted.
  if (!sliced_.holds(id)) return;
  follow(call_id, sliced_.add(id, slice.toStdString(), SliceClock::now()));
}

void CommandBridge::invokeAssembled(const QString& call_id) {
  const std::uint64_t document = window_.document_for_call();
  auto call = sliced_.finish(call_id.toStdString());
  follow_quiet_time();
  // A call not pending was refused or dropped, and answered then, or never began: no answer.
  if (!call) return;
  app_.handle_page_call(window_, document, std::move(call->command), std::move(call->args_json),
                        responder_for(call_id));
}

void CommandBridge::answer_failure(const QString& call_id, std::string text) {
  responder_for(call_id).respond(Answer{false, std::move(text)});
}

void CommandBridge::follow(const QString& call_id, SliceOutcome outcome) {
  if (outcome.kind == SliceOutcome::Kind::Dropped) answer_failure(call_id, std::move(outcome.error));
  follow_quiet_time();
}

void CommandBridge::follow_quiet_time() {
  if (sliced_.empty()) {
    quiet_timer_.stop();
  } else if (!quiet_timer_.isActive()) {
    arm_quiet_timer();
  }
}

void CommandBridge::drop_quiet_calls() {
  for (DroppedCall& dropped : sliced_.drop_quiet(SliceClock::now())) {
    answer_failure(QString::fromStdString(dropped.call_id), std::move(dropped.error));
  }
  arm_quiet_timer();
}

// Armed for the first call to fall quiet as its slices stood then; when it fires, the calls that
// got slices meanwhile are kept and the timer is armed again for the next one.
void CommandBridge::arm_quiet_timer() {
  const auto next = sliced_.next_quiet_time();
  if (!next) {
    quiet_timer_.stop();
    return;
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - SliceClock::now());
  quiet_timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}

// Any page of the window reaches this object, so the move is admitted like the window commands.
void CommandBridge::beginWindowMove() {
  if (app_.admits_window_move(window_)) window_.begin_move();
}

Responder CommandBridge::responder_for(const QString& call_id) {
  const std::uint64_t document = window_.document();
  ShownDocument::Life life = window_.document_life();
  auto deliver = [gui = app_.gui(), bridge = QPointer<CommandBridge>(this), call_id, document,
                  life](Answer answer) {
    // Answers come from worker threads; the signals leave from the GUI thread, where the bridge
    // lives. An answer whose document has gone is dropped here, before it is converted.
    if (!life->load()) return;
    if (answer.body.size() >= kAnswerSliceChars) {
      auto sliced = std::make_shared<SlicedAnswer>();
      sliced->document = document;
      sliced->call_id = call_id;
      sliced->ok = answer.ok;
      sliced->slices = slices_of(answer.body, kAnswerSliceChars);
      sliced->weight = std::move(answer.weight);
      std::string().swap(answer.body);
      gui->post([bridge, sliced] {
        if (bridge) bridge->send_next_slice(sliced);
      });
      return;
    }
    // An answer given on the GUI thread itself (a shell command's) leaves at once; one from a
    // worker waits for the GUI thread.
    if (GuiThread::is_current()) {
      if (bridge) bridge->send_answer(document, call_id, answer.ok, std::move(answer.body));
      return;
    }
    gui->post([bridge, document, call_id, answer = std::move(answer)]() mutable {
      if (bridge) bridge->send_answer(document, call_id, answer.ok, std::move(answer.body));
    });
  };
  return Responder(std::move(deliver), [life] { return life->load(); });
}

void CommandBridge::send_answer(std::uint64_t document, const QString& call_id, bool ok, std::string body) {
  window_.deliver_to_document(document, [this, call_id, ok, body = std::move(body)] {
    emit answered(call_id, ok, QString::fromStdString(body));
  });
}

// One slice per turn of the event loop, each through the document's door: a navigation under
// way holds the rest, a new document drops it.
void CommandBridge::send_next_slice(const std::shared_ptr<SlicedAnswer>& answer) {
  window_.deliver_to_document(answer->document, [this, answer] {
    if (answer->next == answer->slices.size()) {
      emit answeredInParts(answer->call_id, answer->ok);
      return;
    }
    emit answeredPart(answer->call_id, answer->slices[answer->next]);
    answer->slices[answer->next++] = QString();
    app_.gui()->post([bridge = QPointer<CommandBridge>(this), answer] {
      if (bridge) bridge->send_next_slice(answer);
    });
  });
}

}  // namespace brenvo::shell::qt

#include "shell/qt/app/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace brenvo::shell::qt {

GuiThread::GuiThread() : receiver_(new QObject) {}

GuiThread::~GuiThread() { close(); }

bool GuiThread::is_current() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool GuiThread::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  pending_.push_back(std::move(task));
  if (!drain_scheduled_) {
    drain_scheduled_ = true;
    schedule_drain();
  }
  return true;
}

void GuiThread::schedule_drain() {
  QMetaObject::invokeMethod(
      receiver_, [this] { run_next(); }, Qt::QueuedConnection);
}

void GuiThread::run_next() {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty() || closed_) {
      drain_scheduled_ = false;
      return;
    }
    task = std::move(pending_.front());
    pending_.pop_front();
    // One task per event: a task that opens a nested event loop (a modal dialog) does not hold
    // back the tasks queued behind it.
    if (pending_.empty()) {
      drain_scheduled_ = false;
    } else {
      schedule_drain();
    }
  }
  task();
}

void GuiThread::close() {
  std::deque<std::function<void()>> dropped;
  QObject* receiver = nullptr;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
    std::swap(receiver, receiver_);
  }
  delete receiver;
  // Destroying the tasks breaks their promises, which wakes any thread waiting for them.
  dropped.clear();
}

bool GuiThread::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace brenvo::shell::qt

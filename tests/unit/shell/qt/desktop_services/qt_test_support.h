#pragma once

// What the service tests share: a command outcome as the page gets it, one QApplication on the offscreen platform, event pumping with
// a deadline, a private temporary folder and an environment variable set for one test.

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "env_guard.h"
#include "temp_folder.h"
#include "shell/command_frame.h"

#include <QApplication>
#include <QElapsedTimer>

namespace brenvo::testing {

// A service's command outcome as the page would get it.

// Made once and kept to the end of the process: the services need an event loop, windows need
// a QApplication.
inline QApplication& test_application() {
  static QApplication* app = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qt_services_test";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Runs the event loop until `done()` holds or `limit` has passed; returns `done()`.
template <class Done>
bool pump_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  test_application();
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

inline void pump_for(std::chrono::milliseconds span) {
  pump_until([] { return false; }, span);
}

inline std::string read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace brenvo::testing

#pragma once

// The one Qt application object a Qt test program needs, made on first use and kept to the end
// of the program. Call from the test's main thread only.

#include <QApplication>
#include <QCoreApplication>

namespace brenvo::shell::qt {

// `Application` is QCoreApplication for tests without widgets, QApplication for those with.
template <class Application = QCoreApplication>
void ensure_qt_application() {
  static int argc = 1;
  static char name[] = "brenvo_qt_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new Application(argc, argv);
}

}  // namespace brenvo::shell::qt

// Brenvo: the program's start-up, run on the Qt WebEngine shell.

#include "main/startup.h"
#include "shell/qt/qt_builder.h"

int main(int argc, char** argv) {
  brenvo::shell::qt::QtAppBuilder builder(argc, argv);
  return brenvo::run_main(builder);
}

// Brenvo: the program's start-up, run on the Qt WebEngine shell.

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "main/startup.h"
#include "shell/qt/qt_builder.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Before any thread starts: glibc would give threads that meet on the allocator arenas of
  // their own, up to eight per core, and a burst of commands on many worker threads leaves its
  // freed memory spread over them, kept. Two arenas let the worker pool give it back.
  ::mallopt(M_ARENA_MAX, 2);
#endif
  brenvo::shell::qt::QtAppBuilder builder(argc, argv);
  return brenvo::run_main(builder);
}

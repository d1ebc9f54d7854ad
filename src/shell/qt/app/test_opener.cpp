/*
 * Appends each target handed to the system opener to the file named by the environment variable,
 * one line per target, instead of opening it. The opener is a function-local static, so the
 * pointer given to the platform stays valid until the program ends.
 */
#include "shell/qt/app/test_opener.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/fs.h"
#include "platform/opener.h"

namespace brenvo::shell::qt {
namespace {

class RecordingOpener final : public platform::SystemOpener {
 public:
  explicit RecordingOpener(std::string log_path) : log_path_(std::move(log_path)) {}

  Status open(std::string_view target) override {
    std::lock_guard lock(mutex_);
    std::string line(target);
    line.push_back('\n');
    // The file is opened and closed on every call, with O_APPEND so each line lands at its end;
    // the mutex keeps calls from running at once.
    const int fd = ::open(log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return fail(platform::os_error_text(errno));
    const ssize_t written = ::write(fd, line.data(), line.size());
    // errno is saved before close can change it, so a short write reports the write's own error.
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) return fail(platform::os_error_text(error));
    return {};
  }

 private:
  std::mutex mutex_;
  std::string log_path_;
};

}  // namespace

void install_test_opener_from_environment() {
  const char* log_path = std::getenv(kTestOpenerLogVariable);
  // An unset or empty variable leaves the installed opener as it was.
  if (!log_path || !*log_path) return;
  static RecordingOpener opener(log_path);
  platform::install_system_opener(&opener);
}

}  // namespace brenvo::shell::qt

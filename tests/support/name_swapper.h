#pragma once

// Races on names for the tests of reads that must not follow links: a thread that exchanges two
// entries of a folder (a folder and a link, say) again and again, each exchange atomic, until the
// swapper ends. Linux only (renameat2 with RENAME_EXCHANGE).

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>

namespace brenvo::testing {

class NameSwapper {
 public:
  NameSwapper(std::string first, std::string second)
      : first_(std::move(first)), second_(std::move(second)), thread_([this] { run(); }) {
    // The race starts before the caller's first try.
    while (swaps_.load() == 0 && !failed_.load()) std::this_thread::yield();
  }
  ~NameSwapper() {
    stop_ = true;
    thread_.join();
  }
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

  // False when the system refused an exchange (the race never ran).
  bool ran() const { return !failed_.load(); }
  unsigned long swaps() const { return swaps_.load(); }

 private:
  void run() {
    while (!stop_.load()) {
      if (::renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(), RENAME_EXCHANGE) != 0) {
        failed_ = true;
        return;
      }
      ++swaps_;
    }
  }

  std::string first_;
  std::string second_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::atomic<unsigned long> swaps_{0};
  std::thread thread_;
};

}  // namespace brenvo::testing

#pragma once

// The stored choice as last read from watch_folder.json, read again only when the file changed.
// Each look asks the file system for the file's stamp (volume, file id, size, modification and
// change times to the nanosecond) and reads the file only when that differs from the stamp it
// was read under, so another program's edit, replacement or removal shows in the next answer.
//
// A stamp is trusted only once the file's times lie well before the read: a file written in the
// very tick of a read could be written again in that tick with the same size, giving the same
// stamp for other bytes, so a file that recent is read again on the next look.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace brenvo::watch_folder {

template <class T>
class SettingsFileCache {
 public:
  using Clock = std::chrono::system_clock;
  // What the bytes of the file mean; none counts as no stored value.
  using Reader = std::function<std::optional<T>(std::string_view bytes)>;

  // How long before a read the file's times must lie for its stamp to be trusted: more than the
  // coarsest file-system clock (FAT keeps modification times to 2 seconds).
  static constexpr std::chrono::seconds kSettledAfter{3};

  explicit SettingsFileCache(Reader reader) : reader_(std::move(reader)) {}

  // The value that `file` holds now; none for a missing or unreadable file. `now` is the time of
  // the look (tests give one of their own).
  std::optional<T> load(const std::string& file, Clock::time_point now = Clock::now()) {
    const auto before = platform::file_stamp(file);
    if (!before) return forget();
    {
      std::lock_guard lock(mutex_);
      if (entry_ && entry_->file == file && entry_->trusted && entry_->stamp == *before) return entry_->value;
    }
    const auto bytes = platform::read_whole_file(file);
    if (!bytes) return forget();
    std::optional<T> value = reader_(*bytes);
    // The bytes belong to the stamp only when the file was the same before and after the read.
    const auto after = platform::file_stamp(file);
    std::lock_guard lock(mutex_);
    ++reads_;
    if (after && *after == *before) {
      entry_ = Entry{file, *before, settled(*before, now), value};
    } else {
      entry_.reset();
    }
    return value;
  }

  // How many times a file was read, for the tests.
  unsigned long reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
  }

 private:
  struct Entry {
    std::string file;
    platform::FileStamp stamp;
    bool trusted = false;
    std::optional<T> value;
  };

  static bool settled(const platform::FileStamp& stamp, Clock::time_point now) {
    const auto limit = now - kSettledAfter;
    const auto at = [](platform::FileTime time) {
      return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
          std::chrono::seconds(time.seconds) + std::chrono::nanoseconds(time.nanoseconds)));
    };
    return at(stamp.modified) < limit && at(stamp.changed) < limit;
  }

  std::optional<T> forget() {
    std::lock_guard lock(mutex_);
    entry_.reset();
    return std::nullopt;
  }

  Reader reader_;
  mutable std::mutex mutex_;
  std::optional<Entry> entry_;
  unsigned long reads_ = 0;
};

}  // namespace brenvo::watch_folder

#include "watch_folder/watch_config.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "formats/json.h"
#include "platform/fs.h"
#include "watch_folder/settings_cache.h"

namespace brenvo::watch_folder {
namespace {

constexpr const char* kExpected = "struct WatchConfig";

// Reads the record from the parser's events, so that a second "path" member is seen (a DOM
// parse would keep one of the two silently). Members other than "path" are skipped whatever
// they hold.
class WatchConfigReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return scalar("null", false); }
  bool boolean(bool value) override { return scalar(value ? "boolean `true`" : "boolean `false`", false); }
  bool number_integer(number_integer_t value) override {
    return scalar("integer `" + std::to_string(value) + "`", false);
  }
  bool number_unsigned(number_unsigned_t value) override {
    return scalar("integer `" + std::to_string(value) + "`", false);
  }
  bool number_float(number_float_t, const string_t& text) override {
    return scalar("floating point `" + text + "`", false);
  }
  bool string(string_t& value) override {
    if (depth_ == 1 && (shape_ == Shape::Array ? elements_ == 0 : expecting_path_)) path_ = value;
    return scalar("string", true);
  }
  bool binary(binary_t&) override { return scalar("bytes", false); }

  bool start_object(std::size_t) override { return open_container("map", Shape::Object); }
  bool start_array(std::size_t) override { return open_container("sequence", Shape::Array); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    expecting_path_ = name == "path";
    if (expecting_path_ && seen_path_) return error("duplicate field `path`");
    return true;
  }

  bool end_object() override {
    if (--depth_ == 0 && !seen_path_) return error("missing field `path`");
    return true;
  }
  bool end_array() override {
    if (--depth_ == 0 && shape_ == Shape::Array && elements_ == 0) {
      return error("invalid length 0, expected " + std::string(kExpected) + " with 1 element");
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    if (error_.empty()) error_ = e.what();
    return false;
  }

  const std::string& error_text() const { return error_; }
  std::optional<WatchConfig> result() const {
    if (!seen_path_) return std::nullopt;
    return WatchConfig{path_};
  }

 private:
  enum class Shape { None, Object, Array };

  // A value at the current depth; `is_string` tells whether it may serve as the path.
  bool scalar(const std::string& description, bool is_string) {
    if (depth_ == 0) return invalid_type(description);
    if (depth_ == 1) return top_level_value(description, is_string);
    return true;
  }

  bool open_container(const std::string& description, Shape shape) {
    if (depth_ == 0) {
      shape_ = shape;
    } else if (depth_ == 1 && !top_level_value(description, false)) {
      return false;
    }
    ++depth_;
    return true;
  }

  // A member value of the top-level object, or an element of the top-level array.
  bool top_level_value(const std::string& description, bool is_string) {
    if (shape_ == Shape::Array) {
      if (elements_++ > 0)
        return error("invalid length 2, expected " + std::string(kExpected) + " with 1 element");
      if (!is_string) return invalid_type(description, "a string");
      seen_path_ = true;
      return true;
    }
    if (!expecting_path_) return true;
    expecting_path_ = false;
    if (!is_string) return invalid_type(description, "a string");
    seen_path_ = true;
    return true;
  }

  bool invalid_type(const std::string& description, const std::string& expected = kExpected) {
    return error("invalid type: " + description + ", expected " + expected);
  }
  bool error(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

  Shape shape_ = Shape::None;
  int depth_ = 0;
  std::size_t elements_ = 0;
  bool expecting_path_ = false;
  bool seen_path_ = false;
  std::string path_;
  std::string error_;
};

std::string config_path(const std::string& folder) { return platform::join_path(folder, kConfigFileName); }

}  // namespace

Result<std::string> settings_folder(shell::AppHandle& app) {
  const auto paths = app.lookup_managed_state<shell::PathService>();
  // The shell always installs the path service; without it there is no settings folder either.
  if (!paths) return fail("Internal error: the path service is missing");
  auto folder = paths->app_data_folder();
  if (!folder) return fail(kNoSettingsFolder);
  return std::move(folder).value();
}

Result<std::string> serialize_watch_config(const WatchConfig& config) {
  if (!is_valid_utf8(config.path)) return fail("the path is not valid Unicode");
  std::string out = "{\"path\":";
  // The path is valid UTF-8 here, so the JSON string holds its bytes, escaped as JSON requires.
  out += formats::to_json_string(config.path);
  out += '}';
  return out;
}

Result<WatchConfig> parse_watch_config(std::string_view bytes) {
  // The JSON parser would skip a byte-order mark by itself; the stored form never has one.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return fail("unexpected byte-order mark");
  // With a handler of our own the parser throws nothing: every syntax error reaches the reader's
  // parse_error(), which keeps the parser's text, and the parse returns false.
  WatchConfigReader reader;
  const bool parsed = nlohmann::json::sax_parse(bytes, &reader, nlohmann::json::input_format_t::json, true);
  auto config = reader.result();
  if (!parsed || !config)
    return fail(reader.error_text().empty() ? "invalid settings file" : reader.error_text());
  return std::move(*config);
}

std::optional<WatchConfig> stored_choice_from(std::string_view bytes) {
  auto config = parse_watch_config(bytes);
  if (!config || !platform::is_absolute_path(config->path)) return std::nullopt;
  return std::move(config).value();
}

namespace {

// One for the process: every command of every window reads the same file.
SettingsFileCache<WatchConfig>& stored_choice_cache() {
  static SettingsFileCache<WatchConfig> cache(stored_choice_from);
  return cache;
}

}  // namespace

std::optional<WatchConfig> load_watch_config(const std::string& folder) {
  // The file may have been written by someone else than the dialog: the folder it names passes
  // the dialog's own refusals when it is opened (open_watch_root), not here by its name.
  return stored_choice_cache().load(config_path(folder));
}

Status save_watch_config(const std::string& folder, const WatchConfig& config) {
  if (!platform::create_folders(folder)) return fail(kSaveFailed);
  const auto bytes = serialize_watch_config(config);
  if (!bytes) return fail(kSaveFailed);
  const std::string target = config_path(folder);
  const std::string temp = target + std::string(kConfigTempSuffix);
  // The temporary file is itself written whole and flushed before it is renamed into place, so
  // the stored file is always the old record or the new one.
  if (!platform::write_whole_file(temp, *bytes)) return fail(kSaveFailed);
  if (!platform::rename_replacing(temp, target)) return fail(kSaveFailed);
  return {};
}

Status clear_watch_config(const std::string& folder) {
  const auto deleted = platform::delete_file(config_path(folder));
  if (!deleted && !deleted.error().not_found()) return fail(kClearFailed);
  return {};
}

Result<std::string> current_watch_folder(shell::AppHandle& app) {
  BRENVO_TRY(const std::string folder, settings_folder(app));
  auto config = load_watch_config(folder);
  if (!config) return fail(kNothingWatched);
  return std::move(config->path);
}

}  // namespace brenvo::watch_folder

/*
 * Reads the JSON arguments of the notification commands into PageNotification,
 * NotificationActionType, NotificationChannel, listener kinds and id lists, and writes
 * notifications and channels back out as JSON. Each reader builds a Place that names the argument
 * and command, and every failure message goes through it. Inside lists, the Place also gives the
 * 1-based position of the failing item. The small helpers absent, optional_text, required_text and
 * whole_number set the common rules: null counts as missing, texts must be strings, and numbers
 * must be integers within a range.
 */
#include "shell/page_api/notification_options.h"

#include <cmath>
#include <limits>
#include <set>

#include "formats/json.h"

namespace brenvo::shell::page_api {
namespace {

using nlohmann::json;

// Where a failure was found: "invalid args `<arg>` for command `<command>`" and, inside a list,
// the item's place.
struct Place {
  std::string_view arg;
  std::string_view command;
  std::optional<std::size_t> item;

  // Builds the message prefix. For the third item of `notifications` in `batch`, it reads "invalid
  // args `notifications` for command `batch`: item 3: ".
  Failure<std::string> fail(std::string detail) const {
    std::string text = "invalid args `" + std::string(arg) + "` for command `" + std::string(command) + "`: ";
    if (item) text += "item " + std::to_string(*item + 1) + ": ";
    return brenvo::fail(text + detail);
  }
  Failure<std::string> wrong_type(std::string_view key, const json& value, std::string_view expected) const {
    return fail("invalid type for `" + std::string(key) + "`: " + formats::describe_json_value(value) +
                ", expected " + std::string(expected));
  }
  // Copies the argument and command names and sets the 0-based item index, which fail shows as
  // index + 1.
  Place at(std::size_t index) const { return {arg, command, index}; }
};

bool absent(const json& object, const char* key) {
  const auto found = object.find(key);
  // A key set to null counts as absent, just like a missing key.
  return found == object.end() || found->is_null();
}

// The text under `key`; "" when absent or null.
Result<std::string> optional_text(const json& object, const char* key, const Place& place) {
  if (absent(object, key)) return std::string();
  const json& value = object.at(key);
  if (!value.is_string()) return place.wrong_type(key, value, "a string");
  return value.get<std::string>();
}

Result<std::string> required_text(const json& object, const char* key, const Place& place) {
  // Tells apart three cases: a missing key, a value that is not a string (reported by
  // optional_text), and an empty string.
  if (absent(object, key)) return place.fail("`" + std::string(key) + "` is missing");
  BRENVO_TRY(std::string text, optional_text(object, key, place));
  if (text.empty()) return place.fail("`" + std::string(key) + "` must not be empty");
  return text;
}

Result<std::int64_t> whole_number(const json& value, std::string_view key, std::int64_t low, std::int64_t high,
                                  const Place& place) {
  const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  // nlohmann stores non-negative integers as unsigned, so those are only checked against `high`.
  // Signed values are checked against both bounds. Floating values, even 3.0, fail
  // is_number_integer and are refused.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) return place.wrong_type(key, value, range);
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  if (!value.is_number_integer()) return place.wrong_type(key, value, range);
  const std::int64_t number = value.get<std::int64_t>();
  if (number < low || number > high) return place.wrong_type(key, value, range);
  return number;
}

// Accepts exactly the range of NotificationId.
Result<NotificationId> notification_id(const json& value, const Place& place) {
  BRENVO_TRY(std::int64_t id, whole_number(value, "id", std::numeric_limits<NotificationId>::min(),
                                           std::numeric_limits<NotificationId>::max(), place));
  return static_cast<NotificationId>(id);
}

Result<std::int64_t> schedule_time(const json& schedule, const Place& place) {
  constexpr std::string_view kExpected = "{at: the time in milliseconds since 1970}";
  if (!schedule.is_object()) return place.wrong_type("schedule", schedule, kExpected);
  const auto at = schedule.find("at");
  // Only a one-off {at: number} is read. A non-finite `at`, or any other shape of schedule, is
  // refused.
  if (at == schedule.end() || !at->is_number() || !std::isfinite(at->get<double>())) {
    return place.fail("`schedule` must be " + std::string(kExpected) + "; repeating schedules are not kept");
  }
  // Within ±2^53 ms the page's number is exact; beyond it no date of the page's clock lies.
  constexpr double kLimit = 9007199254740992.0;
  const double ms = at->get<double>();
  // The range check keeps the cast below within std::int64_t.
  if (ms < -kLimit || ms > kLimit) return place.fail("`schedule.at` lies outside the range of dates");
  // Rounds toward earlier times: 1500.7 becomes 1500, and -0.5 becomes -1.
  return static_cast<std::int64_t>(std::floor(ms));
}

Result<PageNotification> read_options(const json& options, const Place& place) {
  if (!options.is_object()) return place.fail("invalid type: " + formats::describe_json_value(options) + ", expected a map");
  PageNotification notification;
  if (!absent(options, "id")) {
    BRENVO_TRY(notification.id, notification_id(options.at("id"), place));
  }
  BRENVO_TRY(notification.title, optional_text(options, "title", place));
  BRENVO_TRY(notification.body, optional_text(options, "body", place));
  BRENVO_TRY(notification.action_type_id, optional_text(options, "actionTypeId", place));
  BRENVO_TRY(notification.channel_id, optional_text(options, "channelId", place));
  if (!absent(options, "schedule")) {
    BRENVO_TRY(notification.at_ms, schedule_time(options.at("schedule"), place));
  }
  // `extra` is kept as any JSON value, uninterpreted. A null extra stays null, and
  // notification_json then leaves it out.
  if (const auto extra = options.find("extra"); extra != options.end()) notification.extra = *extra;
  if (notification.title.empty() && notification.body.empty()) {
    std::string text = "A notification needs a title or a body";
    // This message does not use the Place prefix; inside a batch it just appends the item
    // position.
    if (place.item) text += " (item " + std::to_string(*place.item + 1) + " of `" + std::string(place.arg) + "`)";
    return fail(std::move(text));
  }
  return notification;
}

const json& list_arg(const json& args, const char* key) {
  // Returns a reference to a function-static null, so callers treat non-object args and a missing
  // key in the same way.
  static const json kNull = nullptr;
  if (!args.is_object()) return kNull;
  const auto found = args.find(key);
  return found == args.end() ? kNull : *found;
}

}  // namespace

Result<PageNotification> read_notification_args(const json& args, std::string_view command) {
  // The page namespace sends {options: {...}}; a flat object is read the same way.
  const json* options = &args;
  if (args.is_object()) {
    // If `options` is present but not an object, the whole of `args` is read as the flat form.
    if (const auto found = args.find("options"); found != args.end() && found->is_object()) options = &*found;
  }
  return read_options(*options, {"options", command, std::nullopt});
}

Result<std::vector<PageNotification>> read_notification_batch(const json& args) {
  const Place place{"notifications", "batch", std::nullopt};
  const json& list = list_arg(args, "notifications");
  if (!list.is_array()) return place.fail("invalid type: " + formats::describe_json_value(list) + ", expected a sequence");
  // An empty batch is refused. Only ids the page gives are checked for repeats; notifications
  // without an id are not compared.
  if (list.empty()) return place.fail("expected at least one notification");
  std::vector<PageNotification> notifications;
  std::set<NotificationId> ids;
  for (std::size_t i = 0; i < list.size(); ++i) {
    BRENVO_TRY(PageNotification notification, read_options(list[i], place.at(i)));
    if (notification.id && !ids.insert(*notification.id).second) {
      return place.at(i).fail("id " + std::to_string(*notification.id) + " is given twice");
    }
    notifications.push_back(std::move(notification));
  }
  return notifications;
}

Result<std::optional<std::vector<NotificationId>>> read_notification_ids(const json& args, std::string_view command) {
  const Place place{"notifications", command, std::nullopt};
  const json& list = list_arg(args, "notifications");
  // A missing or null list means "all", which NotificationBook's drop_pending and take_active take
  // as selecting every id. An empty array instead selects none.
  if (list.is_null()) return std::optional<std::vector<NotificationId>>();
  if (!list.is_array()) {
    return place.fail("invalid type: " + formats::describe_json_value(list) + ", expected a sequence of ids");
  }
  std::vector<NotificationId> ids;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    // An id, or a notification as get_pending and get_active list it.
    const json* id = &entry;
    if (entry.is_object()) {
      const auto found = entry.find("id");
      // An object without `id` fails, while a bare number is read directly. Either way, the id
      // must fit NotificationId.
      if (found == entry.end()) return place.at(i).fail("`id` is missing");
      id = &*found;
    }
    BRENVO_TRY(NotificationId value, notification_id(*id, place.at(i)));
    ids.push_back(value);
  }
  return std::optional(std::move(ids));
}

Result<std::vector<NotificationActionType>> read_action_types(const json& args) {
  const Place place{"types", "register_action_types", std::nullopt};
  const json& list = list_arg(args, "types");
  if (!list.is_array()) return place.fail("invalid type: " + formats::describe_json_value(list) + ", expected a sequence");
  std::vector<NotificationActionType> types;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Place item = place.at(i);
    const json& entry = list[i];
    if (!entry.is_object()) return item.fail("invalid type: " + formats::describe_json_value(entry) + ", expected a map");
    NotificationActionType type;
    // Each type needs a non-empty id and an `actions` array. Ids repeated across types are not
    // refused here; NotificationBook lets the later type replace the earlier one.
    BRENVO_TRY(type.id, required_text(entry, "id", item));
    const json& actions = list_arg(entry, "actions");
    if (!actions.is_array()) return item.wrong_type("actions", actions, "a sequence");
    std::set<std::string> action_ids;
    for (const json& action : actions) {
      if (!action.is_object()) return item.wrong_type("actions", action, "a sequence of maps");
      NotificationAction read;
      BRENVO_TRY(read.id, required_text(action, "id", item));
      BRENVO_TRY(read.title, required_text(action, "title", item));
      // Action ids must be unique within one type. Failures about an action are reported at the
      // place of its type.
      if (!action_ids.insert(read.id).second) {
        return item.fail("action `" + read.id + "` is given twice in action type `" + type.id + "`");
      }
      type.actions.push_back(std::move(read));
    }
    types.push_back(std::move(type));
  }
  return types;
}

Result<NotificationChannel> read_channel(const json& args) {
  const Place place{"channel", "create_channel", std::nullopt};
  if (!args.is_object()) return place.fail("invalid type: " + formats::describe_json_value(args) + ", expected a map");
  NotificationChannel channel;
  BRENVO_TRY(channel.id, required_text(args, "id", place));
  BRENVO_TRY(channel.name, required_text(args, "name", place));
  BRENVO_TRY(channel.description, optional_text(args, "description", place));
  if (!absent(args, "importance")) {
    // Importance is read as a whole number from 0 to 5, and visibility from -1 to 1. Each is
    // stored only when it is given.
    BRENVO_TRY(std::int64_t importance, whole_number(args.at("importance"), "importance", 0, 5, place));
    channel.importance = static_cast<int>(importance);
  }
  if (!absent(args, "visibility")) {
    BRENVO_TRY(std::int64_t visibility, whole_number(args.at("visibility"), "visibility", -1, 1, place));
    channel.visibility = static_cast<int>(visibility);
  }
  return channel;
}

Result<std::string> read_channel_id(const json& args) {
  const Place place{"id", "delete_channel", std::nullopt};
  if (!args.is_object()) return place.fail("invalid type: " + formats::describe_json_value(args) + ", expected a map");
  return required_text(args, "id", place);
}

Result<NotificationListener> read_listener(const json& args) {
  const json& event = list_arg(args, "event");
  // Comparing the JSON value with a string literal is false for non-strings and for the null that
  // list_arg gives, so those fall through to the failure.
  if (event == "action") return NotificationListener::Action;
  if (event == "closed") return NotificationListener::Closed;
  return fail("invalid args `event` for command `register_listener`: " + formats::describe_json_value(event) +
              ", expected \"action\" or \"closed\"");
}

json notification_json(const PageNotification& notification) {
  // Title and body are always written. The other fields appear only when set, and the schedule is
  // written back as {at: ms}, so read_notification_ids can take these objects as they are.
  json out = {{"title", notification.title}, {"body", notification.body}};
  if (notification.id) out["id"] = *notification.id;
  if (!notification.action_type_id.empty()) out["actionTypeId"] = notification.action_type_id;
  if (!notification.channel_id.empty()) out["channelId"] = notification.channel_id;
  if (notification.at_ms) out["schedule"] = {{"at", *notification.at_ms}};
  if (!notification.extra.is_null()) out["extra"] = notification.extra;
  return out;
}

json channel_json(const NotificationChannel& channel) {
  json out = {{"id", channel.id},
              {"name", channel.name},
              {"description", channel.description},
              {"importance", channel.importance}};
  // Visibility is written only when the channel has one, the same as read_channel stores it.
  if (channel.visibility) out["visibility"] = *channel.visibility;
  return out;
}

}  // namespace brenvo::shell::page_api

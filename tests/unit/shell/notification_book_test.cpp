/*
 * Tests the readers that turn a page's notification JSON into notifications, batches, action
 * types, channels, listeners and id lists, each refusing with a message that names the argument
 * and the command. Also tests the NotificationBook that keeps what they produce. The book refuses
 * notifications that name an unregistered action type or a missing channel, and hands out the
 * lowest id not held. It keeps scheduled notifications in due order under a cap. Shown
 * notifications are kept by page id and by the desktop's server id under a cap that drops the
 * oldest. Channels and action types are replaced by id, and listeners are kept once per web view
 * and kind.
 */
#include <gtest/gtest.h>

#include "shell/page_api/notification_book.h"
#include "shell/page_api/notification_options.h"

namespace brenvo::shell::page_api {
namespace {

using nlohmann::json;

TEST(NotificationOptions, NotificationsAreReadWithEveryField) {
  // Fields come from options under the page's camel-case names. An id may be negative, and the
  // fraction of schedule.at is dropped, so 1700000000123.7 becomes 1700000000123. Unknown keys
  // such as icon are ignored and not echoed back.
  auto read = read_notification_args(json::parse(R"({"options": {"id": -4, "title": "New mail", "body": "From Ann",
      "actionTypeId": "mail", "channelId": "inbox", "schedule": {"at": 1700000000123.7}, "extra": {"uid": [1, 2]},
      "icon": "ignored"}})"),
                                     "notify");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->id, -4);
  EXPECT_EQ(read->title, "New mail");
  EXPECT_EQ(read->body, "From Ann");
  EXPECT_EQ(read->action_type_id, "mail");
  EXPECT_EQ(read->channel_id, "inbox");
  EXPECT_EQ(read->at_ms, 1700000000123);
  // The JSON form the page gets back carries the same fields under the page's names.
  EXPECT_EQ(notification_json(*read), json::parse(R"({"id": -4, "title": "New mail", "body": "From Ann",
      "actionTypeId": "mail", "channelId": "inbox", "schedule": {"at": 1700000000123}, "extra": {"uid": [1, 2]}})"));

  // Without options, the fields are read from the arguments themselves. An absent id or schedule
  // stays empty and is left out of the JSON, while the missing title comes back as an empty
  // string.
  auto flat = read_notification_args(json{{"body", "only a body"}}, "show");
  ASSERT_TRUE(flat);
  EXPECT_FALSE(flat->id);
  EXPECT_FALSE(flat->at_ms);
  EXPECT_EQ(notification_json(*flat), json({{"title", ""}, {"body", "only a body"}}));
}

TEST(NotificationOptions, BadArgumentsAreRefusedWithTheirPlace) {
  // An id must be a whole number that fits in signed 32 bits: 2147483648 is one past the top, and
  // 1.5 is not whole. schedule must be an object giving at, and a repeating form is refused. at
  // must lie within the range of dates. A notification needs a non-empty title or a body, and the
  // arguments must be an object.
  const struct {
    const char* args;
    const char* failure;
  } cases[] = {
      {R"({"options": {"title": "t", "id": 2147483648}})",
       "invalid args `options` for command `notify`: invalid type for `id`: integer `2147483648`, expected a whole "
       "number from -2147483648 to 2147483647"},
      {R"({"options": {"title": "t", "id": 1.5}})",
       "invalid args `options` for command `notify`: invalid type for `id`: floating point `1.5`, expected a whole "
       "number from -2147483648 to 2147483647"},
      {R"({"options": {"title": "t", "actionTypeId": 3}})",
       "invalid args `options` for command `notify`: invalid type for `actionTypeId`: integer `3`, expected a string"},
      {R"({"options": {"title": "t", "schedule": "tomorrow"}})",
       "invalid args `options` for command `notify`: invalid type for `schedule`: string \"tomorrow\", expected {at: "
       "the time in milliseconds since 1970}"},
      {R"({"options": {"title": "t", "schedule": {"every": "day"}}})",
       "invalid args `options` for command `notify`: `schedule` must be {at: the time in milliseconds since 1970}; "
       "repeating schedules are not kept"},
      {R"({"options": {"title": "t", "schedule": {"at": 1e300}}})",
       "invalid args `options` for command `notify`: `schedule.at` lies outside the range of dates"},
      {R"({"options": {"title": "", "body": null}})", "A notification needs a title or a body"},
      {R"("New mail")", "invalid args `options` for command `notify`: invalid type: string \"New mail\", expected a map"},
  };
  for (const auto& c : cases) {
    auto read = read_notification_args(json::parse(c.args), "notify");
    ASSERT_FALSE(read) << c.args;
    EXPECT_EQ(read.error(), c.failure);
  }
}

// A reader's outcome without its value.
template <class T>
Status status_of(const Result<T>& read) {
  // Drops the value, so readers of different result types fit the one function pointer type in the
  // table below.
  if (read) return {};
  return fail(read.error());
}

Status batch(const json& a) { return status_of(read_notification_batch(a)); }
Status action_types(const json& a) { return status_of(read_action_types(a)); }
Status channel(const json& a) { return status_of(read_channel(a)); }
Status cancel_ids(const json& a) { return status_of(read_notification_ids(a, "cancel")); }
Status listener(const json& a) { return status_of(read_listener(a)); }

TEST(NotificationOptions, ListsAreCheckedItemByItem) {
  // List errors give a 1-based item number, so the second notification fails as item 2. A batch
  // must not be empty or repeat an id. Action titles must not be empty, and action ids may not
  // repeat within a type. importance runs from 0 to 5. cancel takes numbers or objects carrying an
  // id, and a listener's event is action or closed.
  const struct {
    Status (*read)(const json&);
    const char* args;
    const char* failure;  // "" when the list is good
  } cases[] = {
      {batch,
       R"({"notifications": [{"title": "a", "id": 1}, {"body": "b"}]})", ""},
      {batch,
       R"({"notifications": []})", "invalid args `notifications` for command `batch`: expected at least one notification"},
      {batch,
       R"({"notifications": [{"title": "a"}, {"title": 7}]})",
       "invalid args `notifications` for command `batch`: item 2: invalid type for `title`: integer `7`, expected a "
       "string"},
      {batch,
       R"({"notifications": [{"title": "a"}, {}]})", "A notification needs a title or a body (item 2 of `notifications`)"},
      {batch,
       R"({"notifications": [{"title": "a", "id": 3}, {"title": "b", "id": 3}]})",
       "invalid args `notifications` for command `batch`: item 2: id 3 is given twice"},
      {action_types,
       R"({"types": [{"id": "mail", "actions": [{"id": "reply", "title": "Reply", "input": true}]}]})", ""},
      {action_types,
       R"({"types": [{"id": "mail", "actions": [{"id": "reply", "title": ""}]}]})",
       "invalid args `types` for command `register_action_types`: item 1: `title` must not be empty"},
      {action_types,
       R"({"types": [{"id": "mail", "actions": [{"id": "a", "title": "A"}, {"id": "a", "title": "B"}]}]})",
       "invalid args `types` for command `register_action_types`: item 1: action `a` is given twice in action type "
       "`mail`"},
      {action_types,
       R"({"types": [{"actions": []}]})", "invalid args `types` for command `register_action_types`: item 1: `id` is missing"},
      {channel,
       R"({"id": "inbox", "name": "Inbox", "importance": 6})",
       "invalid args `channel` for command `create_channel`: invalid type for `importance`: integer `6`, expected a "
       "whole number from 0 to 5"},
      {channel,
       R"({"name": "Inbox"})", "invalid args `channel` for command `create_channel`: `id` is missing"},
      {cancel_ids,
       R"({"notifications": [3, {"id": 4, "title": "x"}]})", ""},
      {cancel_ids,
       R"({"notifications": 3})",
       "invalid args `notifications` for command `cancel`: invalid type: integer `3`, expected a sequence of ids"},
      {cancel_ids,
       R"({"notifications": [{"title": "x"}]})", "invalid args `notifications` for command `cancel`: item 1: `id` is missing"},
      {listener,
       R"({"event": "click"})",
       "invalid args `event` for command `register_listener`: string \"click\", expected \"action\" or \"closed\""},
  };
  for (const auto& c : cases) {
    auto read = c.read(json::parse(c.args));
    // An empty failure text marks a case that must be accepted.
    if (std::string_view(c.failure).empty()) {
      EXPECT_TRUE(read) << c.args << ": " << read.error();
    } else {
      ASSERT_FALSE(read) << c.args;
      EXPECT_EQ(read.error(), c.failure);
    }
  }
  // With no list the reader succeeds holding nothing, which stands for every notification.
  auto all = read_notification_ids(json::object(), "remove_active");
  ASSERT_TRUE(all);
  EXPECT_FALSE(*all) << "no list means every notification";
  // Missing description and importance get defaults, an empty text and 3, while the given
  // visibility of -1 is kept.
  auto inbox = read_channel(json{{"id", "inbox"}, {"name", "Inbox"}, {"visibility", -1}});
  ASSERT_TRUE(inbox);
  EXPECT_EQ(channel_json(*inbox), json::parse(R"({"id": "inbox", "name": "Inbox", "description": "",
      "importance": 3, "visibility": -1})"));
}

PageNotification titled(std::string title, std::optional<NotificationId> id = std::nullopt,
                        std::optional<std::int64_t> at = std::nullopt) {
  PageNotification notification;
  notification.id = id;
  notification.title = std::move(title);
  notification.at_ms = at;
  return notification;
}

std::vector<std::string> titles(const std::vector<PageNotification>& notifications) {
  std::vector<std::string> out;
  for (const auto& n : notifications) out.push_back(n.title);
  return out;
}

TEST(NotificationBook, AdmitChecksWhatANotificationNamesAndPicksFreeIds) {
  NotificationBook book;
  PageNotification typed = titled("t");
  typed.action_type_id = "mail";
  // The type is checked before anything else is done, and the same notification is admitted once
  // mail is registered. A channel is checked the same way.
  EXPECT_EQ(book.admit(typed).error(),
            "There is no notification action type `mail`: register it with registerActionTypes first");
  book.register_action_types({{"mail", {{"reply", "Reply"}}}});
  EXPECT_TRUE(book.admit(typed));
  PageNotification channelled = titled("t", 9);
  channelled.channel_id = "inbox";
  EXPECT_EQ(book.admit(channelled).error(), "There is no notification channel `inbox`: create it first");

  // Ids in flight, scheduled or shown are not given out again; a released one is.
  NotificationBook ids;
  // Admitting without an id takes the lowest id not held. a and b keep 1 and 2 while in flight,
  // and c and d keep 3 and 4 by being shown and scheduled. Releasing 1 frees it for e, and f then
  // gets 5.
  EXPECT_EQ(ids.admit(titled("a"))->id, 1);
  EXPECT_EQ(ids.admit(titled("b"))->id, 2);
  ids.shown(*ids.admit(titled("c", 3)), 70);
  ASSERT_TRUE(ids.schedule(*ids.admit(titled("d", 4, 100))));
  ids.release(1);
  EXPECT_EQ(ids.admit(titled("e"))->id, 1);
  EXPECT_EQ(ids.admit(titled("f"))->id, 5);
}

TEST(NotificationBook, PendingNotificationsComeDueInTimeOrder) {
  NotificationBook book;
  // Pending notifications are ordered by due time and, at equal times, by the order they were
  // scheduled. Scheduling id 1 again replaces the earlier one, moving it to 50.
  ASSERT_TRUE(book.schedule(titled("late", 1, 300)));
  ASSERT_TRUE(book.schedule(titled("early", 2, 100)));
  ASSERT_TRUE(book.schedule(titled("same time, later call", 3, 100)));
  ASSERT_TRUE(book.schedule(titled("moved", 1, 50)));  // the same id replaces the one before
  EXPECT_EQ(titles(book.pending()), (std::vector<std::string>{"moved", "early", "same time, later call"}));
  EXPECT_EQ(book.next_due(), 50);
  // take_due takes everything due at or before the given time. 49 takes nothing, while 100 takes
  // all three, including the two due at exactly 100.
  EXPECT_TRUE(book.take_due(49).empty());
  EXPECT_EQ(titles(book.take_due(100)), (std::vector<std::string>{"moved", "early", "same time, later call"}));
  EXPECT_FALSE(book.next_due());

  // The list is filled to kMaxPendingNotifications with ids from 1 on. A further new id is
  // refused, but replacing id 1 keeps the count and is accepted.
  for (NotificationId id = 1; id <= static_cast<NotificationId>(kMaxPendingNotifications); ++id) {
    ASSERT_TRUE(book.schedule(titled("n", id, 1000)));
  }
  EXPECT_FALSE(book.schedule(titled("one too many", 0, 1000)));
  EXPECT_TRUE(book.schedule(titled("replacing is fine", 1, 1000)));
  // drop_pending counts only the ids that were pending, so 999 adds nothing. No list drops all
  // that remain.
  EXPECT_EQ(book.drop_pending(std::vector<NotificationId>{1, 2, 999}), 2u);
  EXPECT_EQ(book.drop_pending(std::nullopt), kMaxPendingNotifications - 2);
  EXPECT_TRUE(book.pending().empty());
}

TEST(NotificationBook, ActiveNotificationsAreKeptByIdUntilClosed) {
  NotificationBook book;
  book.shown(titled("a", 1), 11);
  book.shown(titled("b", 2), 12);
  // A notification shown again under the same page id replaces the old one and moves to the end.
  book.shown(titled("a again", 1), 11);  // shown again under its id: replaced, now last
  EXPECT_EQ(titles(book.active()), (std::vector<std::string>{"b", "a again"}));
  // server_id_of maps a page id to the desktop's id, and find_shown maps back. A server id the
  // book never recorded finds nothing.
  EXPECT_EQ(book.server_id_of(1), 11u);
  EXPECT_FALSE(book.server_id_of(3));
  EXPECT_EQ(book.find_shown(12)->title, "b");
  EXPECT_FALSE(book.find_shown(99)) << "another program's notification";

  // closed removes the entry and returns it, so a second close of 12 finds nothing.
  EXPECT_EQ(book.closed(12)->title, "b");
  EXPECT_FALSE(book.closed(12));
  book.shown(titled("c", 3), 13);
  // take_active removes and returns the server ids of the listed notifications that are shown,
  // skipping 8, which is absent. No list takes all.
  EXPECT_EQ(book.take_active(std::vector<NotificationId>{3, 8}), (std::vector<ServerNotificationId>{13}));
  EXPECT_EQ(book.take_active(std::nullopt), (std::vector<ServerNotificationId>{11}));
  EXPECT_TRUE(book.active().empty());

  // A desktop that never reports closings: the oldest is forgotten first.
  for (NotificationId id = 1; id <= static_cast<NotificationId>(kMaxActiveNotifications) + 1; ++id) {
    book.shown(titled(std::to_string(id), id), static_cast<ServerNotificationId>(100 + id));
  }
  EXPECT_EQ(book.active().size(), kMaxActiveNotifications);
  EXPECT_EQ(book.active().front().title, "2");
}

TEST(NotificationBook, ChannelsAndActionTypesAreReplacedByIdAndListenersKeptByKind) {
  NotificationBook book;
  // Putting a channel under an existing id replaces its fields but keeps its first position.
  // Deleting a missing channel is an error.
  book.put_channel({"inbox", "Inbox", "", 3, std::nullopt});
  book.put_channel({"alerts", "Alerts", "", 5, std::nullopt});
  book.put_channel({"inbox", "All mail", "renamed", 2, 1});
  const auto channels = book.channels();
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].name, "All mail") << "kept in the order first created";
  EXPECT_EQ(channels[1].id, "alerts");
  EXPECT_TRUE(book.delete_channel("alerts"));
  EXPECT_EQ(book.delete_channel("alerts").error(), "There is no notification channel `alerts`");

  book.register_action_types({{"mail", {{"reply", "Reply"}}}});
  // Registering a type again replaces its whole action list, so mail ends with two actions, not
  // three.
  book.register_action_types({{"mail", {{"archive", "Archive"}, {"delete", "Delete"}}}});
  EXPECT_EQ(book.action_type("mail")->actions.size(), 2u);
  EXPECT_FALSE(book.action_type("other"));

  // Listeners are kept once per web view and kind, in the order first added, so the repeated main
  // adds nothing.
  book.add_listener(NotificationListener::Action, "main");
  book.add_listener(NotificationListener::Action, "main");
  book.add_listener(NotificationListener::Action, "oauth");
  book.add_listener(NotificationListener::Closed, "oauth");
  EXPECT_EQ(book.listeners(NotificationListener::Action), (std::vector<std::string>{"main", "oauth"}));
  EXPECT_EQ(book.listeners(NotificationListener::Closed), (std::vector<std::string>{"oauth"}));
}

}  // namespace
}  // namespace brenvo::shell::page_api

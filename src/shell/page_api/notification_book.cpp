/*
 * Keeps the notification tables behind one mutex, and every public method takes that lock for its
 * whole body. The flow runs like this: admit checks a notification and reserves its id; then
 * schedule puts it in pending_, or shown puts it in active_; release hands the id back if it goes
 * nowhere. The private helpers id_in_use and unreserve take no lock, so they may only be called
 * from a method that already holds it.
 */
#include "shell/page_api/notification_book.h"

#include <algorithm>

namespace brenvo::shell::page_api {
namespace {

// An absent list selects every id. A present but empty list selects none.
bool selected(const std::optional<std::vector<NotificationId>>& ids, NotificationId id) {
  return !ids || std::find(ids->begin(), ids->end(), id) != ids->end();
}

}  // namespace

void NotificationBook::register_action_types(std::vector<NotificationActionType> types) {
  std::lock_guard lock(mutex_);
  for (NotificationActionType& type : types) {
    // The key is copied out before `type` is moved into the map, so the key never depends on a
    // moved-from object. When the list names one id twice, the later type wins.
    std::string id = type.id;
    action_types_.insert_or_assign(std::move(id), std::move(type));
  }
}

std::optional<NotificationActionType> NotificationBook::action_type(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto found = action_types_.find(id);
  if (found == action_types_.end()) return std::nullopt;
  return found->second;
}

void NotificationBook::put_channel(NotificationChannel channel) {
  std::lock_guard lock(mutex_);
  // The channel is replaced where it already sits, so channels() keeps the order in which channels
  // were first created.
  const auto same = std::find_if(channels_.begin(), channels_.end(),
                                 [&](const NotificationChannel& kept) { return kept.id == channel.id; });
  if (same != channels_.end()) {
    *same = std::move(channel);
  } else {
    channels_.push_back(std::move(channel));
  }
}

Status NotificationBook::delete_channel(std::string_view id) {
  std::lock_guard lock(mutex_);
  // Removes every channel of that id; put_channel keeps at most one. The call fails only when none
  // matched.
  const auto erased = std::erase_if(channels_, [&](const NotificationChannel& kept) { return kept.id == id; });
  if (erased == 0) return fail("There is no notification channel `" + std::string(id) + "`");
  return {};
}

std::vector<NotificationChannel> NotificationBook::channels() const {
  std::lock_guard lock(mutex_);
  return channels_;
}

bool NotificationBook::id_in_use(NotificationId id) const {
  // Scans pending_, active_ and reserved_ one after another, so an id counts as taken as soon as
  // admit reserves it, even before it is scheduled or shown.
  return std::any_of(pending_.begin(), pending_.end(), [id](const PageNotification& n) { return n.id == id; }) ||
         std::any_of(active_.begin(), active_.end(),
                     [id](const ActiveNotification& n) { return n.notification.id == id; }) ||
         reserved_.contains(id);
}

void NotificationBook::unreserve(NotificationId id) {
  // Erases one copy through its iterator rather than by key. reserved_ is a multiset, so if the
  // same id was admitted twice, one unreserve leaves the other reservation in place.
  if (const auto found = reserved_.find(id); found != reserved_.end()) reserved_.erase(found);
}

void NotificationBook::release(NotificationId id) {
  std::lock_guard lock(mutex_);
  unreserve(id);
}

Result<PageNotification> NotificationBook::admit(PageNotification notification) {
  std::lock_guard lock(mutex_);
  // An empty action type or channel id means none was named, so only a non-empty one has to exist.
  if (!notification.action_type_id.empty() && !action_types_.contains(notification.action_type_id)) {
    return fail("There is no notification action type `" + notification.action_type_id +
                "`: register it with registerActionTypes first");
  }
  if (!notification.channel_id.empty() &&
      std::none_of(channels_.begin(), channels_.end(),
                   [&](const NotificationChannel& kept) { return kept.id == notification.channel_id; })) {
    return fail("There is no notification channel `" + notification.channel_id + "`: create it first");
  }
  if (!notification.id) {
    // The tables are bounded, so a free id lies within the first few hundred.
    NotificationId id = 1;
    while (id_in_use(id)) ++id;
    notification.id = id;
  }
  // A page-given id is reserved as well, so a second admit of the same id adds a second copy to
  // the multiset.
  reserved_.insert(*notification.id);
  return notification;
}

Status NotificationBook::schedule(PageNotification notification) {
  std::lock_guard lock(mutex_);
  if (notification.id) unreserve(*notification.id);
  std::erase_if(pending_, [&](const PageNotification& kept) { return kept.id == notification.id; });
  if (pending_.size() >= kMaxPendingNotifications) {
    return fail("Too many notifications are scheduled (at most " + std::to_string(kMaxPendingNotifications) +
                "); cancel some first");
  }
  // upper_bound places the new notification after every entry with the same time, which keeps
  // pending_ sorted by time and then by arrival. With times 100, 200, 200, a new 200 goes fourth.
  // An empty optional compares below any time, so untimed notifications sort first.
  const auto later = std::upper_bound(pending_.begin(), pending_.end(), notification.at_ms,
                                      [](const std::optional<std::int64_t>& at, const PageNotification& kept) {
                                        return at < kept.at_ms;
                                      });
  pending_.insert(later, std::move(notification));
  return {};
}

std::vector<PageNotification> NotificationBook::take_due(std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  // Because pending_ is sorted, the due ones form a prefix ending at the first later entry. An
  // empty at_ms never compares greater than now_ms, so an untimed notification is always due.
  const auto first_later = std::find_if(pending_.begin(), pending_.end(),
                                        [now_ms](const PageNotification& kept) { return kept.at_ms > now_ms; });
  std::vector<PageNotification> due(std::make_move_iterator(pending_.begin()), std::make_move_iterator(first_later));
  pending_.erase(pending_.begin(), first_later);
  return due;
}

std::optional<std::int64_t> NotificationBook::next_due() const {
  std::lock_guard lock(mutex_);
  if (pending_.empty()) return std::nullopt;
  return pending_.front().at_ms;
}

std::vector<PageNotification> NotificationBook::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

void NotificationBook::shown(PageNotification notification, ServerNotificationId server_id) {
  std::lock_guard lock(mutex_);
  if (notification.id) unreserve(*notification.id);
  // A notification shown again under its id replaces the earlier one.
  std::erase_if(active_, [&](const ActiveNotification& kept) {
    // Also drops an entry under the same server id, since the desktop may reuse one. When the
    // table is still full, the oldest shown entry at the front is forgotten.
    return kept.notification.id == notification.id || kept.server_id == server_id;
  });
  if (active_.size() >= kMaxActiveNotifications) active_.erase(active_.begin());
  active_.push_back({std::move(notification), server_id});
}

std::optional<ServerNotificationId> NotificationBook::server_id_of(NotificationId id) const {
  std::lock_guard lock(mutex_);
  for (const ActiveNotification& kept : active_) {
    if (kept.notification.id == id) return kept.server_id;
  }
  return std::nullopt;
}

std::optional<PageNotification> NotificationBook::find_shown(ServerNotificationId server_id) const {
  std::lock_guard lock(mutex_);
  for (const ActiveNotification& kept : active_) {
    if (kept.server_id == server_id) return kept.notification;
  }
  return std::nullopt;
}

std::optional<PageNotification> NotificationBook::closed(ServerNotificationId server_id) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(active_.begin(), active_.end(),
                                  [server_id](const ActiveNotification& kept) { return kept.server_id == server_id; });
  if (found == active_.end()) return std::nullopt;
  // The notification is moved out before its slot is erased.
  PageNotification notification = std::move(found->notification);
  active_.erase(found);
  return notification;
}

std::vector<PageNotification> NotificationBook::active() const {
  std::lock_guard lock(mutex_);
  std::vector<PageNotification> shown;
  for (const ActiveNotification& kept : active_) shown.push_back(kept.notification);
  return shown;
}

std::size_t NotificationBook::drop_pending(const std::optional<std::vector<NotificationId>>& ids) {
  std::lock_guard lock(mutex_);
  // Dereferences each id, relying on every pending notification having one, as admit gives.
  return std::erase_if(pending_, [&](const PageNotification& kept) { return selected(ids, *kept.id); });
}

std::vector<ServerNotificationId> NotificationBook::take_active(const std::optional<std::vector<NotificationId>>& ids) {
  std::lock_guard lock(mutex_);
  std::vector<ServerNotificationId> taken;
  // Collects the server ids while erasing, in the order the notifications were shown.
  std::erase_if(active_, [&](const ActiveNotification& kept) {
    if (!selected(ids, *kept.notification.id)) return false;
    taken.push_back(kept.server_id);
    return true;
  });
  return taken;
}

void NotificationBook::add_listener(NotificationListener kind, std::string webview) {
  std::lock_guard lock(mutex_);
  (kind == NotificationListener::Action ? action_listeners_ : closed_listeners_).insert(std::move(webview));
}

std::vector<std::string> NotificationBook::listeners(NotificationListener kind) const {
  std::lock_guard lock(mutex_);
  const auto& set = kind == NotificationListener::Action ? action_listeners_ : closed_listeners_;
  // Copied out of the sorted set, so the web views come in label order.
  return {set.begin(), set.end()};
}

}  // namespace brenvo::shell::page_api

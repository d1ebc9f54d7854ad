#pragma once

// The links between a page's menu entries: the entries a menu or submenu holds, in order, and the
// menus that hold an entry. One entry may sit in many menus, so the entries form a graph without
// cycles rather than a tree, with far more paths than entries; every walk here looks at each
// distinct entry once, so its cost grows with the entries and links there are, never with the
// paths between them. Each link is checked before it is made: no top menu inside another, no
// entry twice in one menu, no submenu inside itself, and at most kMaxMenuDepth submenus on any
// chain of submenus within submenus, however the chain was put together. Plain data, no Qt; one
// thread (the GUI thread).
//
// `Entry` derives from MenuLinks<Entry> and adds what it shows.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "shell/page_api/menu_items.h"

namespace brenvo::shell::page_api {

template <class Entry>
class MenuLinks {
 public:
  MenuLinks() = default;
  MenuLinks(const MenuLinks&) = delete;
  MenuLinks& operator=(const MenuLinks&) = delete;
  // An entry outlives the menus that hold it (they hold it), so it only has to leave their lists.
  ~MenuLinks() {
    for (const auto& entry : entries_) std::erase(entry->holders_, this);
  }

  MenuEntryKind kind = MenuEntryKind::Item;
  ResourceId rid = 0;
  std::string id;  // the page's id of the entry

  const std::vector<std::shared_ptr<Entry>>& entries() const { return entries_; }

  // Whether `child` may go into this menu.
  Status may_hold(const Entry& child) const {
    if (child.kind == MenuEntryKind::Menu) return fail("A menu cannot go inside another menu; make it a submenu");
    if (std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.get() == &child; })) {
      return fail("Menu entry " + std::to_string(child.rid) + " is in this menu already");
    }
    if (&child == this || child.holds_below(*this)) return fail("A submenu cannot go inside itself");
    std::unordered_map<const MenuLinks*, std::size_t> memo;
    const std::size_t above = submenus_above(*this, memo) + (kind == MenuEntryKind::Submenu ? 1 : 0);
    memo.clear();
    if (above + submenus_from(child, memo) > kMaxMenuDepth) {
      return fail("Menus may nest at most " + std::to_string(kMaxMenuDepth) + " submenus deep");
    }
    return {};
  }

  // Puts `child` at `position` (at most the number of entries); may_hold has said yes.
  void link(std::size_t position, std::shared_ptr<Entry> child) {
    child->holders_.push_back(this);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), std::move(child));
  }

  // Takes the entry at `position` out and answers it.
  std::shared_ptr<Entry> unlink(std::size_t position) {
    std::shared_ptr<Entry> removed = entries_[position];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    std::erase(removed->holders_, this);
    return removed;
  }

  // The first entry below with the page's id `id`, depth first in order, or null.
  const Entry* find(std::string_view wanted) const {
    const Entry* found = nullptr;
    visit_below([&](const Entry& entry) {
      if (entry.id == wanted) found = &entry;
      return found == nullptr;
    });
    return found;
  }

  // Whether `entry` lies anywhere below this one.
  bool holds_below(const MenuLinks& entry) const {
    bool found = false;
    visit_below([&](const Entry& each) {
      found = static_cast<const MenuLinks*>(&each) == &entry;
      return !found;
    });
    return found;
  }

  // Calls `visit` on each distinct entry below this one once, depth first in order, until it
  // answers false. A shared entry is looked into where it is first met: what lies below it is the
  // same wherever it sits.
  template <class Visit>
  void visit_below(Visit&& visit) const {
    std::unordered_set<const MenuLinks*> seen;
    walk_below(*this, seen, visit);
  }

 private:
  template <class Visit>
  static bool walk_below(const MenuLinks& menu, std::unordered_set<const MenuLinks*>& seen, Visit& visit) {
    for (const auto& entry : menu.entries_) {
      if (!seen.insert(entry.get()).second) continue;
      if (!visit(*entry) || !walk_below(*entry, seen, visit)) return false;
    }
    return true;
  }

  // The most submenus on a chain of holders above `entry`, each holder counted once.
  static std::size_t submenus_above(const MenuLinks& entry, std::unordered_map<const MenuLinks*, std::size_t>& memo) {
    if (const auto known = memo.find(&entry); known != memo.end()) return known->second;
    std::size_t most = 0;
    for (const MenuLinks* holder : entry.holders_) {
      most = std::max(most, submenus_above(*holder, memo) + (holder->kind == MenuEntryKind::Submenu ? 1 : 0));
    }
    memo.emplace(&entry, most);
    return most;
  }

  // The most submenus on a chain that starts at `entry` and goes down, `entry` included.
  static std::size_t submenus_from(const MenuLinks& entry, std::unordered_map<const MenuLinks*, std::size_t>& memo) {
    if (const auto known = memo.find(&entry); known != memo.end()) return known->second;
    std::size_t most = 0;
    for (const auto& child : entry.entries_) most = std::max(most, submenus_from(*child, memo));
    most += entry.kind == MenuEntryKind::Submenu ? 1 : 0;
    memo.emplace(&entry, most);
    return most;
  }

  std::vector<std::shared_ptr<Entry>> entries_;  // menus and submenus
  std::vector<MenuLinks*> holders_;             // the menus that hold this entry
};

}  // namespace brenvo::shell::page_api

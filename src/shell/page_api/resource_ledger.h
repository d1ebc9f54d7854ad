#pragma once

// What each web view's native objects keep alive, whether the page still holds them by id or not:
// the caps of the page API are checked here, not against the resource table. An object joins the
// ledger when it is made, with what it weighs (a count and bytes against one cap), and leaves it
// when it ends, so a closed menu item that a menu still holds, an image that a menu item or a
// task still uses, an icon's copy of an image's pixels, a decode under way and an answer on its
// way to the page all count until they are freed. A share is reserved before the memory it
// stands for is taken, so that over a cap nothing is made at all.
//
// Accounts are per web view and per cap (named by its `what`): kinds that share a cap share its
// account (an image's pixels and the icons made of them). Thread-safe: one lock around the
// accounts; a share may end on any thread, also after the ledger itself.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace brenvo::shell::page_api {

// How much a web view may keep alive at once under one cap.
struct ResourceCap {
  std::string_view what;    // the account's name in the failure text: "images", "trays" …
  std::size_t count = 0;    // objects; 0: not counted
  std::uint64_t bytes = 0;  // their bytes together; 0: not counted
  std::string_view advice = "close some first";  // what the page can do when refused
};

class ResourceLedger;

// One object's part of its web view's account: what it weighs, counted from when it joined until
// the share ends (or is moved from). An empty share weighs nothing.
class LedgerShare {
 public:
  LedgerShare() = default;
  LedgerShare(LedgerShare&& other) noexcept { *this = std::move(other); }
  LedgerShare& operator=(LedgerShare&& other) noexcept;
  LedgerShare(const LedgerShare&) = delete;
  LedgerShare& operator=(const LedgerShare&) = delete;
  ~LedgerShare() { leave(); }

  std::uint64_t bytes() const { return bytes_; }
  // Gives back what the object no longer takes (a decode's working copy, once it is done);
  // a share only ever shrinks, so this never fails.
  void shrink_to(std::uint64_t bytes);

 private:
  friend class ResourceLedger;
  struct Accounts;
  void leave();

  std::shared_ptr<Accounts> accounts_;
  std::string webview_;
  std::string what_;
  std::size_t count_ = 0;
  std::uint64_t bytes_ = 0;
};

class ResourceLedger {
 public:
  ResourceLedger();

  // A share of `count` objects and `bytes` bytes in `webview`'s account under `cap`, or the
  // failure that names the cap when the account would go over it (then nothing is counted).
  Result<LedgerShare> join(std::string_view webview, const ResourceCap& cap, std::size_t count,
                           std::uint64_t bytes = 0);

  // What `webview` keeps alive under the cap named `what`.
  std::size_t count(std::string_view webview, std::string_view what) const;
  std::uint64_t bytes(std::string_view webview, std::string_view what) const;

 private:
  std::shared_ptr<LedgerShare::Accounts> accounts_;
};

}  // namespace brenvo::shell::page_api

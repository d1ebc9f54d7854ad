/*
 * Counts, for each webview and each cap name, how many objects and how many bytes a page holds,
 * and refuses a new holding that would go past the cap. ResourceLedger owns the Accounts through a
 * shared_ptr, and each LedgerShare it hands out holds the same pointer. A share can therefore give
 * its count and bytes back through leave or shrink_to, and the Accounts live as long as any share
 * does. Every read and change of the tallies takes the Accounts' mutex, and join checks and adds
 * under one lock, so two concurrent joins cannot both slip past a cap.
 */
#include "shell/page_api/resource_ledger.h"

#include <functional>
#include <map>
#include <mutex>

namespace brenvo::shell::page_api {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string bytes_text(std::uint64_t bytes) {
  // Whole mebibytes read as such: 8388608 gives "8 MiB", and 1000 gives "1000 bytes".
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

// The tallies that the ledger and all its shares change, together with the mutex that guards them.
struct LedgerShare::Accounts {
  struct Tally {
    std::size_t count = 0;
    std::uint64_t bytes = 0;
  };
  using Tallies = std::map<std::string, Tally, std::less<>>;  // by the cap's name

  // The tally, or null when nothing is counted there.
  const Tally* find(std::string_view webview, std::string_view what) const {
    const auto view = by_webview.find(webview);
    if (view == by_webview.end()) return nullptr;
    const auto tally = view->second.find(what);
    return tally == view->second.end() ? nullptr : &tally->second;
  }

  // Takes `count` and `bytes` off a tally; an account that reaches nothing goes.
  void take_off(const std::string& webview, const std::string& what, std::size_t count, std::uint64_t bytes) {
    const auto view = by_webview.find(webview);
    if (view == by_webview.end()) return;
    const auto tally = view->second.find(what);
    if (tally == view->second.end()) return;
    // The amounts taken off are those the share added in join, less whatever shrink_to has already
    // removed.
    tally->second.count -= count;
    tally->second.bytes -= bytes;
    // Emptied tallies and webviews are erased, so by_webview holds only what is still held and a
    // lookup of either falls back to 0.
    if (tally->second.count == 0 && tally->second.bytes == 0) view->second.erase(tally);
    if (view->second.empty()) by_webview.erase(view);
  }

  // Mutable so that the const readers count and bytes can lock it.
  mutable std::mutex mutex;
  std::map<std::string, Tallies, std::less<>> by_webview;
};

LedgerShare& LedgerShare::operator=(LedgerShare&& other) noexcept {
  if (this == &other) return *this;
  // This share gives back what it holds before it takes over the other's holding.
  leave();
  accounts_ = std::move(other.accounts_);
  webview_ = std::move(other.webview_);
  what_ = std::move(other.what_);
  // The moved-from shared_ptr is empty, so the other share's later leave does nothing and the
  // holding is given back only once.
  count_ = std::exchange(other.count_, 0);
  bytes_ = std::exchange(other.bytes_, 0);
  return *this;
}

void LedgerShare::shrink_to(std::uint64_t bytes) {
  // Only lowers, and never checks a cap: a share of 10 MiB shrunk to 4 MiB takes 6 MiB off the
  // tally and leaves its count unchanged. An equal or larger value does nothing.
  if (!accounts_ || bytes >= bytes_) return;
  std::lock_guard lock(accounts_->mutex);
  accounts_->take_off(webview_, what_, 0, bytes_ - bytes);
  bytes_ = bytes;
}

void LedgerShare::leave() {
  // A share that has already left, or was moved from, has no accounts, so leaving twice does
  // nothing.
  if (!accounts_) return;
  {
    std::lock_guard lock(accounts_->mutex);
    // The lock's scope closes before the reset, because the reset may destroy the Accounts, and
    // with them the mutex, when this share is their last owner.
    accounts_->take_off(webview_, what_, count_, bytes_);
  }
  accounts_.reset();
  count_ = 0;
  bytes_ = 0;
}

ResourceLedger::ResourceLedger() : accounts_(std::make_shared<LedgerShare::Accounts>()) {}

Result<LedgerShare> ResourceLedger::join(std::string_view webview, const ResourceCap& cap, std::size_t count,
                                         std::uint64_t bytes) {
  std::lock_guard lock(accounts_->mutex);
  LedgerShare::Accounts::Tally held;
  if (const auto* tally = accounts_->find(webview, cap.what)) held = *tally;
  // A cap of 0 means no limit. The test is written without adding held and count, so it cannot
  // overflow: with a cap of 8 and 6 held, a count of 3 fails (6 > 5), while a count of 2 passes
  // and brings the total to 8.
  if (cap.count != 0 && (count > cap.count || held.count > cap.count - count)) {
    return fail("A page may hold at most " + std::to_string(cap.count) + " " + std::string(cap.what) +
                " at once; " + std::string(cap.advice));
  }
  // The same test for bytes, with the same overflow-free form.
  if (cap.bytes != 0 && (bytes > cap.bytes || held.bytes > cap.bytes - bytes)) {
    return fail("A page's " + std::string(cap.what) + " may take at most " + bytes_text(cap.bytes) +
                " together; " + std::string(cap.advice));
  }
  LedgerShare share;
  share.accounts_ = accounts_;
  share.webview_ = std::string(webview);
  share.what_ = std::string(cap.what);
  share.count_ = count;
  share.bytes_ = bytes;
  // operator[] creates the webview's and the cap's entries when they are absent.
  auto& tally = accounts_->by_webview[share.webview_][share.what_];
  tally.count += count;
  tally.bytes += bytes;
  return share;
}

std::size_t ResourceLedger::count(std::string_view webview, std::string_view what) const {
  std::lock_guard lock(accounts_->mutex);
  const auto* tally = accounts_->find(webview, what);
  // A webview or cap with nothing counted reads 0.
  return tally ? tally->count : 0;
}

std::uint64_t ResourceLedger::bytes(std::string_view webview, std::string_view what) const {
  std::lock_guard lock(accounts_->mutex);
  const auto* tally = accounts_->find(webview, what);
  return tally ? tally->bytes : 0;
}

}  // namespace brenvo::shell::page_api

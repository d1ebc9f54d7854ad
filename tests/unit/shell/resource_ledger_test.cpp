// The ledger the caps of the page API are weighed in: per web view and per cap, counting what is
// alive from when it joins until its share ends, whether the resource table still holds it or
// not; over a cap nothing is counted and the text names the cap; shares that join at once from
// many threads never take an account over its cap together.

#include "shell/page_api/resource_ledger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "shell/page_api/images.h"
#include "shell/page_api/menu_items.h"
#include "shell/page_api/resources.h"
#include "shell/page_api/tray_options.h"

namespace brenvo::shell::page_api {
namespace {

TEST(ResourceLedger, CountsAndBytesPerWebViewAndCapUntilTheSharesEnd) {
  ResourceLedger ledger;
  const ResourceCap cap{"images", 3, 100};
  auto first = ledger.join("main", cap, 1, 60);
  ASSERT_TRUE(first);
  auto second = ledger.join("main", cap, 1, 40);
  ASSERT_TRUE(second);
  auto heavy = ledger.join("main", cap, 1, 1);
  ASSERT_FALSE(heavy);
  EXPECT_EQ(heavy.error(), "A page's images may take at most 100 bytes together; close some first");
  // Bytes without a count (an icon's copy) weigh in the same account.
  EXPECT_EQ(ledger.join("main", cap, 0, 1).error(), heavy.error());
  EXPECT_TRUE(ledger.join("oauth", cap, 1, 100));  // another web view has caps of its own
  EXPECT_TRUE(ledger.join("main", ResourceCap{"trays", 1}, 1));  // another cap too
  auto empty = ledger.join("main", cap, 1, 0);
  ASSERT_TRUE(empty);
  auto many = ledger.join("main", cap, 1, 0);
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error(), "A page may hold at most 3 images at once; close some first");
  EXPECT_EQ(ledger.count("main", "images"), 3u);
  EXPECT_EQ(ledger.bytes("main", "images"), 100u);

  // Ending, moving and shrinking a share.
  { LedgerShare ended = std::move(first).value(); }
  EXPECT_EQ(ledger.count("main", "images"), 2u);
  EXPECT_EQ(ledger.bytes("main", "images"), 40u);
  LedgerShare moved = std::move(second).value();
  LedgerShare taken = std::move(moved);
  EXPECT_EQ(ledger.bytes("main", "images"), 40u);
  taken.shrink_to(10);
  taken.shrink_to(30);  // a share never grows
  EXPECT_EQ(taken.bytes(), 10u);
  EXPECT_EQ(ledger.bytes("main", "images"), 10u);
  taken = LedgerShare();
  EXPECT_EQ(ledger.count("main", "images"), 1u);
  EXPECT_EQ(ledger.bytes("main", "images"), 0u);

  // A cap without a count weighs only bytes, and says what the page can do in its own words.
  const ResourceCap answers{"answers under way", 0, 10, "wait for some first"};
  std::vector<LedgerShare> held;
  for (int i = 0; i < 10; ++i) held.push_back(ledger.join("main", answers, 0, 1).value());
  EXPECT_EQ(ledger.join("main", answers, 0, 1).error(),
            "A page's answers under way may take at most 10 bytes together; wait for some first");
  EXPECT_EQ(kImageCap.bytes, 256u * 1024 * 1024);
  EXPECT_EQ(kAnswerCap.bytes, 128u * 1024 * 1024);
}

// An object that the table no longer holds still counts while anything keeps it alive: a closed
// menu item inside a menu, an image a task still uses. A share may outlive its ledger.
TEST(ResourceLedger, WhatTheTableLetGoOfCountsUntilItEnds) {
  struct Entry {
    LedgerShare weight;
  };
  auto table = std::make_unique<ResourceTable>();
  const ResourceOwner page{"main", "1"};
  auto made = [&] {
    auto entry = std::make_shared<Entry>();
    entry->weight = table->ledger().join("main", kMenuEntryCap, 1).value();
    return entry;
  };
  auto item = made();
  const ResourceId rid = table->add(page, std::string(kMenuKind), item, kMenuEntryCap.what).value();
  std::vector<std::shared_ptr<Entry>> menu = {item};  // a menu holds the item
  item.reset();
  ASSERT_TRUE(table->close(page, rid));
  EXPECT_EQ(table->count("main", kMenuKind), 0u);
  EXPECT_EQ(table->ledger().count("main", kMenuEntryCap.what), 1u);
  menu.clear();
  EXPECT_EQ(table->ledger().count("main", kMenuEntryCap.what), 0u);

  // The web view's end drops the table's hold; what a task keeps ends later, after the table.
  auto kept = made();
  table->add(page, std::string(kMenuKind), kept, kMenuEntryCap.what).value();
  table->forget_owner("main");
  EXPECT_EQ(table->ledger().count("main", kMenuEntryCap.what), 1u);
  table.reset();
  kept.reset();
}

// Joins that race from many threads (decodes sent at once) take the account up to its cap and
// no further.
TEST(ResourceLedger, JoinsFromManyThreadsStayWithinTheCap) {
  ResourceLedger ledger;
  const ResourceCap cap{"images", 256, 256};
  constexpr int kThreads = 16;
  std::atomic<int> ready = 0;
  std::atomic<std::uint64_t> most = 0;
  std::vector<std::vector<LedgerShare>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      for (int i = 0; i < 200; ++i) {
        auto share = ledger.join("main", cap, 1, 8);
        const std::uint64_t now = ledger.bytes("main", "images");
        for (std::uint64_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        if (share) kept[t].push_back(std::move(share).value());
        if (i % 3 == 0 && !kept[t].empty()) kept[t].pop_back();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(most.load(), 256u);
  std::size_t alive = 0;
  for (const auto& shares : kept) alive += shares.size();
  EXPECT_EQ(ledger.count("main", "images"), alive);
  EXPECT_EQ(ledger.bytes("main", "images"), alive * 8);
  kept.clear();
  EXPECT_EQ(ledger.count("main", "images"), 0u);
}

}  // namespace
}  // namespace brenvo::shell::page_api

#include "shell/shown_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenvo::shell {
namespace {

// A web view's document as the shell follows it, with what went out to it, in order.
struct Followed {
  ShownDocument shown{"entry 0"};
  std::vector<ShownDocument::Mark> began;
  std::vector<std::string> sent;

  Followed() {
    shown.on_began([this](ShownDocument::Mark mark) { began.push_back(mark); });
  }
  void send(ShownDocument::Mark to, std::string what) {
    shown.deliver(to, [this, what] { sent.push_back(what); });
  }
};

TEST(ShownDocument, ANavigationThatEndsWithoutADocumentKeepsItAndReleasesWhatWasHeld) {
  // A download, a 204, window.stop(), a refused or aborted load: the engine reports the end as
  // stopped, and the committed entry never changed.
  Followed web_view;
  const auto document = web_view.shown.current();
  const auto life = web_view.shown.life();
  web_view.send(document, "before");
  web_view.shown.navigation_started("entry 0");
  web_view.send(document, "held 1");
  web_view.send(document, "held 2");
  EXPECT_EQ(web_view.sent, std::vector<std::string>{"before"});
  EXPECT_EQ(web_view.shown.held(), 2u);

  EXPECT_FALSE(web_view.shown.navigation_ended(false, "entry 0"));
  EXPECT_EQ(web_view.shown.current(), document);
  EXPECT_TRUE(life->load());
  EXPECT_EQ(web_view.sent, (std::vector<std::string>{"before", "held 1", "held 2"}));
  EXPECT_TRUE(web_view.began.empty());
  web_view.send(document, "after");
  EXPECT_EQ(web_view.sent.back(), "after");
}

TEST(ShownDocument, ACommitDropsWhatWasHeldAndEndsTheDocumentsLife) {
  struct Case {
    const char* what;
    bool commit_seen;       // the entry's change seen before the end (the address, a first call)
    bool loaded;            // the engine ends it as a page: loaded, or its error page
    const char* end_entry;  // the committed entry at the end
  };
  const Case cases[] = {
      // The entry changes at the commit (a new address, a reload's new time of visit) and shows
      // it before the end does.
      {"commit seen, then loaded", true, true, "entry 1"},
      {"commit seen, then stopped while loading", true, false, "entry 1"},
      // The end alone tells: a load that succeeded or an error page, whatever the entry says.
      {"loaded, the entry alike", false, true, "entry 0"},
      // A failure that committed the server's own page (an HTTP error) changed the entry.
      {"failed with a page of its own", false, false, "entry 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Followed web_view;
    const auto old_document = web_view.shown.current();
    const auto old_life = web_view.shown.life();
    web_view.shown.navigation_started("entry 0");
    web_view.send(old_document, "for the old document");
    if (c.commit_seen) web_view.shown.entry_seen("entry 1");
    const bool made = web_view.shown.navigation_ended(c.loaded, c.end_entry);
    EXPECT_TRUE(made);
    ASSERT_EQ(web_view.began.size(), 1u);
    EXPECT_EQ(web_view.began[0], web_view.shown.current());
    EXPECT_NE(web_view.shown.current(), old_document);
    EXPECT_FALSE(old_life->load());
    EXPECT_TRUE(web_view.shown.life()->load());
    EXPECT_EQ(web_view.shown.held(), 0u);
    // Nothing meant for the old document reaches the new one, now or later.
    web_view.send(old_document, "late for the old document");
    web_view.send(web_view.shown.current(), "for the new document");
    EXPECT_EQ(web_view.sent, std::vector<std::string>{"for the new document"});
  }
}

TEST(ShownDocument, AfterTheCommitTheNewDocumentIsAnsweredWhileItsPageStillLoads) {
  Followed web_view;
  web_view.shown.navigation_started("entry 0");
  web_view.shown.entry_seen("entry 1");
  EXPECT_FALSE(web_view.shown.navigating());
  web_view.send(web_view.shown.current(), "answer");
  EXPECT_EQ(web_view.sent, std::vector<std::string>{"answer"});
  // The end of the load that committed makes no second document.
  EXPECT_TRUE(web_view.shown.navigation_ended(true, "entry 1"));
  EXPECT_EQ(web_view.began.size(), 1u);
}

TEST(ShownDocument, ChangesOfTheEntryWithoutANavigationAreTheSameDocument) {
  // A change of the fragment, pushState: the engine reports no navigation's start.
  Followed web_view;
  const auto document = web_view.shown.current();
  web_view.shown.entry_seen("entry 0#moved");
  web_view.shown.entry_seen("entry 1 pushed");
  EXPECT_EQ(web_view.shown.current(), document);
  // A navigation after them compares with the entry as they left it.
  web_view.shown.navigation_started("entry 1 pushed");
  EXPECT_FALSE(web_view.shown.navigation_ended(false, "entry 1 pushed"));
  EXPECT_EQ(web_view.shown.current(), document);
  EXPECT_TRUE(web_view.began.empty());
}

TEST(ShownDocument, TheProcessEndingTakesTheDocumentWithIt) {
  Followed web_view;
  const auto document = web_view.shown.current();
  web_view.shown.navigation_started("entry 0");
  web_view.send(document, "held");
  web_view.shown.process_ended("entry 0");
  EXPECT_NE(web_view.shown.current(), document);
  EXPECT_FALSE(web_view.shown.navigating());
  EXPECT_EQ(web_view.shown.held(), 0u);
  EXPECT_TRUE(web_view.sent.empty());
  EXPECT_EQ(web_view.began.size(), 1u);
}

TEST(ShownDocument, MarksAreNeverSharedAndLifeEndsWithTheWebView) {
  ShownDocument::Life life;
  ShownDocument::Mark first = 0;
  {
    ShownDocument one;
    ShownDocument two;
    EXPECT_NE(one.current(), two.current());
    first = one.current();
    life = one.life();
  }
  EXPECT_FALSE(life->load());
  ShownDocument later;
  EXPECT_GT(later.current(), first);
}

}  // namespace
}  // namespace brenvo::shell

/*
 * Tests reading one file of the watched folder: the text checks on a relative path, the quoted
 * Base64 body, the read below a root, and the read_watch_file command. The text checks run in a
 * fixed order, so each case expects only the first refusal that applies. The FileRead fixture
 * builds a temporary tree whose folder "w" is the root, and turns every result into one string so
 * bytes and refusals compare alike. Two tests run many reads while a NameSwapper keeps exchanging
 * two names, to show a link swapped in mid-read is never followed. ReadCommand runs the command
 * through a FakeApp whose settings folder holds the saved watch config.
 */
#include "watch_folder/file_read.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "formats/base64.h"
#include "name_swapper.h"
#include "temp_tree.h"
#include "watch_folder/folder_scan.h"
#include "watch_folder/watch_commands.h"
#include "watch_folder/watch_config.h"

namespace brenvo::watch_folder {
namespace {

using testing::NameSwapper;
using testing::TempTree;

// Each case pairs a path with the refusal expected from the first check that fails.
// "1/2/3/4/5/6/7/a.pdf" has eight parts and passes, while nine parts is too deep.
// "1/2/3/4/../6/7/8/a.pdf" also has nine parts but reports the escape, so the escape check runs
// before the depth check.
TEST(ReadPathText, ChecksInTheirOrder) {
  const struct {
    // Held as std::string so that cases built with an explicit length, such as ("a\0.pdf", 6),
    // keep their embedded NUL. Built from the literal alone, the text would end at the NUL.
    std::string rel_path;
    const char* refusal;  // null: passes the text checks
  } cases[] = {
      {"", "empty path"},
      {std::string("a\0.pdf", 6), "invalid path"},
      {std::string("../\0a.pdf", 9), "invalid path"},  // the NUL test comes before the parts
      {"/a.pdf", "absolute paths are not allowed"},
      {"\\a.pdf", "absolute paths are not allowed"},
      {"//server/share/a.pdf", "absolute paths are not allowed"},
      {"\\\\server\\share\\a.pdf", "absolute paths are not allowed"},
      {"C:\\a.pdf", "absolute paths are not allowed"},
      {"C:/a.pdf", "absolute paths are not allowed"},
      {"C:a.pdf", "absolute paths are not allowed"},
      {"C:", "absolute paths are not allowed"},
      {"C:x/../a.pdf", "path escapes the watched folder"},  // the parts are tested first
      {"a/./b.pdf", "invalid path"},
      {"a//b.pdf", "invalid path"},
      {"a/", "invalid path"},
      {"./a.pdf", "invalid path"},
      {"../a.pdf", "path escapes the watched folder"},
      {"a/../b.pdf", "path escapes the watched folder"},
      {"a\\..\\b.pdf", "path escapes the watched folder"},
      {"...", "not a document"},
      {".git/a.pdf", "not a document"},
      {"~$plan.xlsx", "not a document"},
      {"Thumbs.db", "not a document"},
      {"sub/desktop.ini", "not a document"},
      {"sub/.hidden/a.pdf", "not a document"},
      {"1/2/3/4/5/6/7/a.pdf", nullptr},
      {"1/2/3/4/5/6/7/8/a.pdf", "path is too deep"},
      {"1/2/3/4/../6/7/8/a.pdf", "path escapes the watched folder"},
      {"a.pdf.", "Brenvo can't read this kind of file"},
      {"a.pdf ", "Brenvo can't read this kind of file"},
      {"a.pdf:zone", "Brenvo can't read this kind of file"},
      {"notes.md", "Brenvo can't read this kind of file"},
      {"folder", "Brenvo can't read this kind of file"},
      {"dir./a.pdf", nullptr},
      {"zone:a.pdf", nullptr},
      {"a/C:x.pdf", nullptr},
      {"a\\b/c.pdf", nullptr},
      {"REPORT.PDF", nullptr},
  };
  for (const auto& c : cases) {
    const auto refusal = check_rel_path_text(c.rel_path);
    if (c.refusal) {
      // value_or gives a path that unexpectedly passes a readable mismatch instead of reading an
      // empty optional.
      EXPECT_EQ(refusal.value_or("<passes>"), c.refusal) << c.rel_path;
    } else {
      // The streamed message, and with it *refusal, is evaluated only when the check fails, that
      // is, when refusal holds a text.
      EXPECT_FALSE(refusal) << c.rel_path << ": " << *refusal;
    }
  }
}

// Sizes 0 to 3 cover no input and each Base64 remainder. 196,608 (3 × 64 KiB) divides by 3.
// 196,609 leaves 1 and ends in "==", and 393,218 leaves 2 and ends in "=". Whatever pieces the
// body is built from, it must equal one base64_encode wrapped in quotes.
TEST(ReadAnswer, SlicedEncodingJoinsIntoOneBase64Text) {
  for (const std::size_t size :
       {0u, 1u, 2u, 3u, 3u * 64 * 1024, 3u * 64 * 1024 + 1, 3u * 64 * 1024 * 2 + 2}) {
    std::vector<std::uint8_t> bytes(size);
    // Fills a varying pattern that the cast wraps modulo 256: i = 1 gives 7, and i = 251 gives
    // 1,758, stored as 222.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    EXPECT_EQ(json_base64_body(bytes), "\"" + formats::base64_encode(bytes) + "\"") << size;
  }
}

class FileRead : public ::testing::Test {
 protected:
  // An empty folder means the fixture root. A refusal gets the "refused: " prefix, so an empty
  // file ("") never looks like a refusal.
  std::string read_text(const std::string& rel_path, const std::string& folder = "") {
    auto bytes = read_watched_file(folder.empty() ? root : folder, rel_path);
    if (!bytes) return "refused: " + bytes.error();
    return std::string(bytes->begin(), bytes->end());
  }
  TempTree tree;
  // Initialised after tree because members initialise in declaration order, and tree must exist
  // before it can make "w".
  std::string root = tree.dir("w");
};

TEST_F(FileRead, ReadsFilesBelowTheRoot) {
  tree.file("w/a.pdf", "content of a");
  tree.file("w/a/b/c.pdf", "abc");
  tree.file("w/REPORT.PDF", "upper");
  tree.file("w/dir./a.pdf", "dotted folder");
  tree.file("w/zone:a.pdf", "colon");
  tree.file("w/empty.txt", "");
  EXPECT_EQ(read_text("a.pdf"), "content of a");
  // The backslash is taken as a separator, so this names w/a/b/c.pdf.
  EXPECT_EQ(read_text("a\\b/c.pdf"), "abc");
  EXPECT_EQ(read_text("REPORT.PDF"), "upper");
  EXPECT_EQ(read_text("dir./a.pdf"), "dotted folder");
  EXPECT_EQ(read_text("zone:a.pdf"), "colon");
  EXPECT_EQ(read_text("empty.txt"), "");
}

// Every case passes the text checks, so each refusal comes from looking at the disk. A folder
// named x.pdf is "Not a file". Every link gets "File not found", whether it stays inside, leads
// out, or dangles, and so does a file used as a folder ("a.pdf/b.pdf").
TEST_F(FileRead, RefusesWhatIsNoFileOfTheFolder) {
  tree.file("w/a.pdf");
  tree.dir("w/x.pdf");
  tree.file("w/sub/in.pdf", "in");
  tree.file("outside/secret.pdf", "secret");
  tree.link("w/link.pdf", tree.path("w/a.pdf"));
  tree.link("w/linked-sub", tree.path("w/sub"));
  tree.link("w/out.pdf", tree.path("outside/secret.pdf"));
  tree.link("w/out", tree.path("outside"));
  tree.link("w/dangling.pdf", tree.path("nothing"));
  const struct {
    std::string rel_path;
    std::string answer;
  } cases[] = {
      {"missing.pdf", "refused: File not found"},       {"nope/a.pdf", "refused: File not found"},
      {"a.pdf/b.pdf", "refused: File not found"},       {"x.pdf", "refused: Not a file"},
      {"link.pdf", "refused: File not found"},  // a link, even one that stays inside
      {"linked-sub/in.pdf", "refused: File not found"}, {"out.pdf", "refused: File not found"},
      {"out/secret.pdf", "refused: File not found"},    {"dangling.pdf", "refused: File not found"},
      {"a/C:x.pdf", "refused: File not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(c.rel_path), c.answer) << c.rel_path;
}

// The root itself may be a link and is followed. A missing root and a file given as the root each
// get their own refusal.
TEST_F(FileRead, ReadsBelowALinkedRootAndReportsTheRoot) {
  tree.file("w/a.pdf", "through the root link");
  tree.link("root-link", root);
  EXPECT_EQ(read_text("a.pdf", tree.path("root-link")), "through the root link");
  EXPECT_EQ(read_text("a.pdf", tree.path("gone")), "refused: The watched folder can't be found");
  EXPECT_EQ(read_text("a.pdf", tree.path("w/a.pdf")), "refused: The watched path is not a folder");
  // The text checks come before the root is looked at.
  EXPECT_EQ(read_text("../a.pdf", tree.path("gone")), "refused: path escapes the watched folder");
}

// A folder on the way swapped for a link while the read runs: the link is never followed, so a
// hidden folder's file (which only a link leads to) never comes back.
TEST_F(FileRead, AFolderSwappedForALinkDuringTheReadIsNotFollowed) {
  tree.file("w/sub/doc.pdf", "inside");
  tree.file("w/.hidden/doc.pdf", "hidden");
  // Whenever the swapper has exchanged the names, "sub" is this link, and the link leads to
  // .hidden/doc.pdf with the text "hidden".
  tree.link("w/swap", tree.path("w/.hidden"));
  std::map<std::string, int> answers;
  {
    // The names are exchanged over and over while swapper is in scope. Leaving the block ends it
    // before the counts are checked.
    NameSwapper swapper(tree.path("w/sub"), tree.path("w/swap"));
    ASSERT_TRUE(swapper.ran());
    // Many reads make it likely that some fall between the steps of a swap. answers counts each
    // distinct result.
    for (int i = 0; i < 20000; ++i) ++answers[read_text("sub/doc.pdf")];
  }
  // Lists every result with its count, for the failure messages below.
  std::string seen;
  for (const auto& [answer, count] : answers) seen += answer + " x" + std::to_string(count) + "; ";
  EXPECT_EQ(answers.count("hidden"), 0u) << seen;
  for (const auto& [answer, count] : answers) {
    // Allowed results are the read before the swap, the link refused as no file, and a read that
    // fails part-way.
    EXPECT_TRUE(answer == "inside" || answer == "refused: File not found" ||
                answer == "refused: Couldn't read this file")
        << seen;
  }
}

// The stored folder is a link exchanged again and again with one to "/" while reads and scans
// run. The folder opened is the folder checked and the one read below: a read never gives the
// file that the same relative path names from "/", outside the folder, and a scan never lists
// anything of the disk.
TEST_F(FileRead, AStoredLinkSwappedForTheDiskRootReadsOnlyTheFolderChecked) {
  // Dropping the leading "/" turns this tree's absolute path into a path relative to "/". For
  // example, a root "/tmp/t1" gives "tmp/t1/outside.pdf", which names outside.pdf from "/" and
  // race/tmp/t1/outside.pdf from the stored folder.
  const std::string rel_path = tree.root().substr(1) + "/outside.pdf";  // from "/", this tree's file
  tree.file("outside.pdf", "outside");
  tree.file("race/" + rel_path, "inside");
  tree.link("stored", tree.path("race"));
  tree.link("swap", "/");
  std::map<std::string, int> answers;
  std::map<std::string, int> listed;
  {
    NameSwapper swapper(tree.path("stored"), tree.path("swap"));
    ASSERT_TRUE(swapper.ran());
    // A scan runs on every 40th read, 100 scans in all, so scans also meet the swap.
    for (int i = 0; i < 4000; ++i) {
      ++answers[read_text(rel_path, tree.path("stored"))];
      if (i % 40 == 0) {
        const auto found = scan_watch_root(tree.path("stored"));
        // A scan that fails adds nothing. Only a listed path is checked below.
        if (found) {
          for (const auto& entry : *found) ++listed[entry.rel_path];
        }
      }
    }
  }
  std::string seen;
  for (const auto& [answer, count] : answers) seen += answer + " x" + std::to_string(count) + "; ";
  EXPECT_EQ(answers.count("outside"), 0u) << seen;
  for (const auto& [answer, count] : answers) {
    // A read that opens the stored link while it points at "/" is refused with the text for no
    // watched folder. It never reads below "/".
    EXPECT_TRUE(answer == "inside" || answer == "refused: No folder is being watched") << seen;
  }
  // Every listed path must be the one file inside race.
  for (const auto& [path, count] : listed) EXPECT_EQ(path, rel_path);
}

TEST_F(FileRead, SizeLimit) {
  // 26,214,400 bytes is 25 × 1024 × 1024, the largest size that is read. One byte more is refused
  // below.
  const std::string limit = tree.sparse_file("w/limit.pdf", 26'214'400);
  tree.sparse_file("w/over.pdf", 26'214'401);
  auto bytes = read_watched_file(root, "limit.pdf");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes->size(), 26'214'400u);
  EXPECT_EQ(read_text("over.pdf"), "refused: Bigger than 25 MB");
}

// Only regular files are read: a FIFO, a socket or a device is refused as no file, without
// waiting on it (a FIFO with no writer would otherwise block the open or read as empty).
TEST_F(FileRead, RefusesFifosAndSocketsWithoutWaiting) {
  // No writer ever opens these FIFOs, so a read that opened one blocking would hang the test.
  ASSERT_EQ(::mkfifo(tree.path("w/pipe.txt").c_str(), 0600), 0);
  EXPECT_EQ(read_text("pipe.txt"), "refused: Not a file");
  ASSERT_EQ(::mkfifo(tree.path("w/pipe.pdf").c_str(), 0600), 0);
  EXPECT_EQ(read_text("pipe.pdf"), "refused: Not a file");

  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = tree.path("w/socket.pdf");
  // sun_path must hold the path and its NUL, which the memcpy below copies with size() + 1.
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // bind creates the socket file at that path in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_EQ(read_text("socket.pdf"), "refused: Not a file");
  ::close(sock);
}

TEST_F(FileRead, UnreadableFile) {
  if (testing::running_as_root()) GTEST_SKIP() << "root opens every file, whatever its mode";
  ::chmod(tree.file("w/locked.pdf").c_str(), 0);
  EXPECT_EQ(read_text("locked.pdf"), "refused: Couldn't read this file");
}

class ReadCommand : public ::testing::Test {
 protected:
  // The FakeApp looks for the watch config in this folder, the same one save_watch_config writes
  // to below.
  void SetUp() override { app.paths().set_folder(settings); }
  shell::Answer read(nlohmann::json args) {
    return testing::run_command(app, spawn_read_watch_file, "read_watch_file", std::move(args));
  }
  TempTree tree;
  std::string settings = tree.path("settings");
  testing::FakeApp app;
};

TEST_F(ReadCommand, AnswersBase64InAJsonString) {
  // No config has been saved yet.
  auto answer = read({{"relPath", ""}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "No folder is being watched");  // before any check of the path

  ASSERT_TRUE(save_watch_config(settings, {tree.dir("w")}));
  tree.file("w/a.pdf", "hello");
  tree.file("w/empty.pdf", "");
  // Keys other than relPath are accepted and ignored. The five bytes of "hello" encode to eight
  // characters ending in one pad, inside JSON quotes.
  answer = read({{"relPath", "a.pdf"}, {"app", 1}, {"window", 2}});
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.body, "\"aGVsbG8=\"");
  EXPECT_EQ(read({{"relPath", "empty.pdf"}}).body, "\"\"");
  // A refusal body is plain text, not a JSON string.
  EXPECT_EQ(read({{"relPath", "../a.pdf"}}).body, "path escapes the watched folder");
}

TEST_F(ReadCommand, ArgumentFailures) {
  // Keys are case-sensitive, so "relpath" counts as the required key missing.
  EXPECT_EQ(read({{"relpath", "a.pdf"}}).body,
            "invalid args `relPath` for command `read_watch_file`: command read_watch_file missing required "
            "key relPath");
  EXPECT_EQ(read({{"relPath", nullptr}}).body,
            "invalid args `relPath` for command `read_watch_file`: invalid type: null, expected a string");
}

TEST_F(ReadCommand, TheLimitFileRoundTrips) {
  ASSERT_TRUE(save_watch_config(settings, {tree.dir("w")}));
  tree.sparse_file("w/limit.pdf", 26'214'400);
  const auto answer = read({{"relPath", "limit.pdf"}});
  ASSERT_TRUE(answer.ok) << answer.body;
  // 26,214,400 bytes is 8,738,133 groups of three with 1 byte left over, so 8,738,134 groups of
  // four characters make 34,952,536.
  ASSERT_EQ(answer.body.size(), 34'952'536u + 2);  // the Base64 text between two quotes
  // The two quotes are stripped before decoding.
  const auto decoded = formats::base64_decode(std::string_view(answer.body).substr(1, answer.body.size() - 2));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), 26'214'400u);
}

}  // namespace
}  // namespace brenvo::watch_folder

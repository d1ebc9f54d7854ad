// The page API's rows, held to what they must agree with: the access table the program's grant
// resolves to (a key the grant admits without a row would answer "not available"), the page
// scripts that send the keys, and the README's page-API reference.

#include "shell/qt/page_api/page_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "context/grant.h"
#include "context/manifests.h"
#include "global_api_scripts.h"
#include "main/own_command_names.h"

namespace brenvo::shell::qt {
namespace {

class PageCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto resolved = context::resolve_grant(context::app_grant(kOwnCommandNames),
                                           context::build_manifest_map(kOwnCommandNames));
    ASSERT_TRUE(resolved) << resolved.error();
    for (const auto& [key, rules] : resolved->allowed) admitted_.insert(key);
  }
  static inline std::set<std::string, std::less<>> admitted_;
};

// The part of a key after its "|".
std::string_view command_of(std::string_view key) { return key.substr(key.find('|') + 1); }

TEST_F(PageCommandsTest, EveryRowIsListedOnceFoundByItsKeyAndAdmitted) {
  std::set<std::string_view> seen;
  for (const PageNamespace* page_namespace : page_namespaces()) {
    for (const PageCommand& command : page_namespace->commands) {
      EXPECT_TRUE(seen.insert(command.key).second) << command.key << " has two rows";
      EXPECT_EQ(find_page_command(command.key), &command) << command.key;
      EXPECT_NE(command.run, nullptr) << command.key;
      EXPECT_TRUE(admitted_.contains(command.key)) << command.key << " has a row but the grant refuses it";
    }
  }
  EXPECT_EQ(find_page_command("plugin:window|no_such_command"), nullptr);
}

TEST_F(PageCommandsTest, EveryShellKeyTheGrantAdmitsHasARow) {
  std::set<std::string_view> own(std::begin(kOwnCommandNames), std::end(kOwnCommandNames));
  std::vector<std::string> without_row;
  std::set<std::string_view> own_admitted;
  for (const std::string& key : admitted_) {
    if (!key.starts_with("plugin:")) {
      EXPECT_TRUE(own.contains(key)) << key << " is admitted but is neither a shell key nor an own command";
      own_admitted.insert(key);
    } else if (!find_page_command(key)) {
      without_row.push_back(key);
    }
  }
  EXPECT_EQ(own_admitted, own);
  EXPECT_EQ(without_row, std::vector<std::string>{});
}

// The page scripts as the shell adds them to every page.
std::string page_scripts() {
  std::string all;
  for (std::string_view script : global_api::kScripts) all.append(script).append("\n");
  return all;
}

TEST_F(PageCommandsTest, EveryPageFunctionOfARowIsInThePageScriptsAndNamesItsKey) {
  const std::string scripts = page_scripts();
  for (const PageNamespace* page_namespace : page_namespaces()) {
    // Put on the global object by its name, as a text.
    EXPECT_NE(scripts.find("'" + std::string(page_namespace->name) + "'"), std::string::npos)
        << "no namespace " << page_namespace->name << " on the page's global object";
    for (const PageCommand& command : page_namespace->commands) {
      if (command.page_function.empty()) continue;
      // A member of its namespace's object, or set on it afterwards.
      const std::string function(command.page_function);
      const bool defined = scripts.find(" " + function + ": ") != std::string::npos ||
                           scripts.find("." + function + " = ") != std::string::npos;
      EXPECT_TRUE(defined) << command.key << ": no page function " << function;
      // Sent by its whole key, or built from its namespace's prefix and its command.
      const bool named = scripts.find("'" + std::string(command.key) + "'") != std::string::npos ||
                         scripts.find("'" + std::string(command_of(command.key)) + "'") != std::string::npos;
      EXPECT_TRUE(named) << command.key << " is sent by no page script";
    }
  }
}

// The README's "## The page API" section, split into its "### <namespace>" parts.
std::map<std::string, std::string, std::less<>> readme_page_api() {
  std::ifstream readme(BRENVO_TEST_DATA_DIR "/../../README.md");
  EXPECT_TRUE(readme) << "README.md not found";
  std::map<std::string, std::string, std::less<>> sections;
  std::string line;
  std::string* section = nullptr;
  bool in_page_api = false;
  while (std::getline(readme, line)) {
    if (line.starts_with("## ")) in_page_api = line == "## The page API";
    if (!in_page_api) continue;
    if (line.starts_with("### ")) {
      section = &sections[line.substr(4)];
    } else if (section) {
      section->append(line).append("\n");
    }
  }
  return sections;
}

TEST_F(PageCommandsTest, TheReadmeNamesEveryRowInItsNamespacesSection) {
  const auto sections = readme_page_api();
  for (const PageNamespace* page_namespace : page_namespaces()) {
    const auto section = sections.find(page_namespace->name);
    ASSERT_NE(section, sections.end()) << "README has no section ### " << page_namespace->name;
    for (const PageCommand& command : page_namespace->commands) {
      const std::string& text = section->second;
      if (command.page_function.empty()) {
        const bool named = text.find("`" + std::string(command_of(command.key)) + "`") != std::string::npos ||
                           text.find(command.key) != std::string::npos;
        EXPECT_TRUE(named) << "README ### " << page_namespace->name << " does not name " << command.key;
      } else {
        const std::string call = std::string(command.page_function) + "(";
        const bool named = text.find("`" + call) != std::string::npos || text.find("." + call) != std::string::npos;
        EXPECT_TRUE(named) << "README ### " << page_namespace->name << " does not list " << call << ") for "
                           << command.key;
      }
    }
  }
}

}  // namespace
}  // namespace brenvo::shell::qt

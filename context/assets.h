#pragma once

// The embedded local pages (AssetTable) and the shell's asset-source interface.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenvo::context {

// The shell's asset-source interface.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  virtual void setup() {}  // does nothing for the embedded table
  // The page's decompressed bytes, or nothing for any other path ("/" included).
  virtual std::optional<std::string> get(std::string_view path) const = 0;
  // Path and compressed bytes of every entry.
  virtual std::vector<std::pair<std::string_view, std::string_view>> entries() const = 0;
  // CSP hashes of a page (none in this program).
  virtual std::vector<std::string> csp_hashes(std::string_view path) const = 0;
};

}  // namespace brenvo::context

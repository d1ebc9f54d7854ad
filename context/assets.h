#pragma once

// The embedded local pages (AssetTable) and the shell's asset-source interface.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenvo::context {

// The shell's asset-source interface.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // Nothing calls it: the embedded table needs no set-up. Kept as the interface's first
  // operation for a source that does.
  virtual void setup() {}
  // The page's decompressed bytes, or nothing for any other path ("/" included).
  virtual std::optional<std::string> get(std::string_view path) const = 0;
  // Path and compressed bytes of every entry.
  virtual std::vector<std::pair<std::string_view, std::string_view>> entries() const = 0;
  // CSP hashes of a page (none in this program). Only the tests read it: the shell adds no
  // Content-Security-Policy of its own to the pages it serves.
  virtual std::vector<std::string> csp_hashes(std::string_view path) const = 0;
};

}  // namespace brenvo::context

namespace brenvo::context {

// One embedded page: its path and its Brotli-compressed bytes (RFC 7932).
struct EmbeddedAsset {
  std::string_view path;
  std::string_view compressed;
  std::size_t original_size = 0;
};

// The embedded local pages: one entry, "/index.html" (STUB_PAGE), compressed when the program is
// built and decompressed at every lookup. No CSP hashes, neither for all pages nor per page.
class AssetTable final : public AssetSource {
 public:
  AssetTable();  // the program's built-in table
  explicit AssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

  std::optional<std::string> get(std::string_view path) const override;
  std::vector<std::pair<std::string_view, std::string_view>> entries() const override;
  std::vector<std::string> csp_hashes(std::string_view path) const override;

 private:
  std::span<const EmbeddedAsset> assets_;
};

}  // namespace brenvo::context

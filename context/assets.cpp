#include "context/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "context/generated/stub_page_br.h"

namespace brenvo::context {

namespace {

// STUB_PAGE (frontend-stub/index.html): a dark page with "Loading..." centred in small grey
// monospace letters, served at the shell's local origin.
constexpr std::array kBuiltInAssets = {
    EmbeddedAsset{"/index.html", embedded::STUB_PAGE_BROTLI, embedded::STUB_PAGE_SIZE},
};

// The stored size is known when the program is built, so one call decodes the whole page; a
// stream that does not decode to exactly that size gives nothing.
std::optional<std::string> decompress(const EmbeddedAsset& asset) {
  std::string out(asset.original_size, '\0');
  std::size_t decoded_size = out.size();
  const auto result = BrotliDecoderDecompress(asset.compressed.size(),
                                              reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
                                              &decoded_size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.original_size) return std::nullopt;
  return out;
}

}  // namespace

AssetTable::AssetTable() : assets_(kBuiltInAssets) {}

std::optional<std::string> AssetTable::get(std::string_view path) const {
  const auto it = std::find_if(assets_.begin(), assets_.end(),
                               [path](const EmbeddedAsset& asset) { return asset.path == path; });
  if (it == assets_.end()) return std::nullopt;
  return decompress(*it);
}

std::vector<std::pair<std::string_view, std::string_view>> AssetTable::entries() const {
  std::vector<std::pair<std::string_view, std::string_view>> list;
  list.reserve(assets_.size());
  for (const EmbeddedAsset& asset : assets_) list.emplace_back(asset.path, asset.compressed);
  return list;
}

std::vector<std::string> AssetTable::csp_hashes(std::string_view) const { return {}; }

}  // namespace brenvo::context

// Build-time tool: compresses one file with Brotli and writes a C++ header that holds the
// compressed bytes and the original size, so the program carries only the compressed form.
//
//   brotli_embed <input> <output.h> <namespace> <NAME>
//
// The header defines NAME_BROTLI (the compressed bytes) and NAME_SIZE (the original size).

#include <brotli/encode.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool read_file(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::vector<unsigned char> compress(const std::string& input) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(input.size()));
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, input.size(),
                             reinterpret_cast<const std::uint8_t*>(input.data()), &out_size, out.data()))
    return {};
  out.resize(out_size);
  return out;
}

std::string header_text(const std::string& source_name, const std::string& ns, const std::string& name,
                        const std::vector<unsigned char>& bytes, std::size_t original_size) {
  std::ostringstream h;
  h << "// Generated at build time from " << source_name << " (Brotli); do not edit.\n"
    << "#pragma once\n\n#include <cstddef>\n#include <string_view>\n\n"
    << "namespace " << ns << " {\n\n"
    << "inline constexpr char " << name << "_BROTLI_BYTES[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) h << "\n   ";
    char cell[16];
    std::snprintf(cell, sizeof cell, " '\\x%02x',", bytes[i]);
    h << cell;
  }
  h << "\n};\n"
    << "inline constexpr std::string_view " << name << "_BROTLI{" << name << "_BROTLI_BYTES, " << bytes.size()
    << "};\n"
    << "inline constexpr std::size_t " << name << "_SIZE = " << original_size << ";\n\n"
    << "}  // namespace " << ns << "\n";
  return h.str();
}

// Writes a sibling file first and renames it over the target, so a failed build never leaves a
// half-written header behind.
bool write_whole(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: brotli_embed <input> <output.h> <namespace> <NAME>\n");
    return 2;
  }
  const std::filesystem::path input_path = argv[1];
  std::string input;
  if (!read_file(input_path, input)) {
    std::fprintf(stderr, "brotli_embed: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<unsigned char> compressed = compress(input);
  if (compressed.empty()) {
    std::fprintf(stderr, "brotli_embed: compression of %s failed\n", argv[1]);
    return 1;
  }
  if (!write_whole(argv[2],
                   header_text(input_path.filename().string(), argv[3], argv[4], compressed, input.size()))) {
    std::fprintf(stderr, "brotli_embed: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

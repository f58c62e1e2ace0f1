#include "platform/gfx/picture_file.h"

#include <QByteArray>

#include <cstdint>

#include "platform/winsys/file_read.h"

namespace gfx {
namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// A run-length coded bitmap (RLE8 or RLE4) whose codes end before their
// end-of-bitmap mark.
bool codes_cut_short(const std::string& b, std::uint64_t at, bool four_bits) {
  while (at + 2 <= b.size()) {
    const auto count = static_cast<unsigned char>(b[at]), code = static_cast<unsigned char>(b[at + 1]);
    at += 2;
    if (count != 0) continue;      // a run of one colour
    if (code == 1) return false;   // end of the bitmap
    if (code == 0) continue;       // end of a line
    if (code == 2) {               // a move by the next two bytes
      at += 2;
      continue;
    }
    const std::uint64_t bytes = four_bits ? (code + 1u) / 2 : code;  // literal pixels, kept to whole words
    at += (bytes + 1) / 2 * 2;
  }
  return true;
}

// A bitmap whose pixels run past the end of its bytes: the decoder would
// draw what is there and leave the rest blank.  Rows stored as they are
// (no compression, or bit fields: the masks only say how a pixel reads) are
// counted; run-length codes are walked to their end mark.
bool bitmap_cut_short(const std::string& b) {
  if (b.size() < 34 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint64_t offset = le32(b, 10);
  const auto width = static_cast<std::int32_t>(le32(b, 18));
  const auto height = static_cast<std::int32_t>(le32(b, 22));
  const std::uint32_t bits = static_cast<unsigned char>(b[28]) | static_cast<unsigned char>(b[29]) << 8;
  const std::uint32_t compression = le32(b, 30);
  constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
  if (width <= 0 || height == 0 || bits == 0) return false;  // the decoder judges those
  if (compression == kRle8 || compression == kRle4) return codes_cut_short(b, offset, compression == kRle4);
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) return false;
  const std::uint64_t row = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
  const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  return offset + row * rows > b.size();
}

}  // namespace

std::optional<QImage> read_picture_file(const std::filesystem::path& file, std::string* why, std::uint64_t max_size) {
  const std::optional<std::string> bytes = ws::read_regular_file(file, why, max_size);
  if (!bytes) return std::nullopt;
  QImage img;
  const auto data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
  // The format from the bytes, as a load from the file would find it.
  if (bytes->empty() || !img.loadFromData(data) || img.isNull()) {
    if (why != nullptr) *why = bytes->empty() ? "is empty" : "holds no picture";
    return std::nullopt;
  }
  if (bitmap_cut_short(*bytes)) {
    if (why != nullptr) *why = "is cut short";
    return std::nullopt;
  }
  return img;
}

}  // namespace gfx

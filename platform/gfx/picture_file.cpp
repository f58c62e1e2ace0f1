#include "platform/gfx/picture_file.h"

#include <QByteArray>

#include "platform/winsys/file_read.h"

namespace gfx {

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
  return img;
}

}  // namespace gfx

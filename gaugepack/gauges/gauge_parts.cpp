#include "gaugepack/gauges/gauge_parts.h"

#include <cstdio>

namespace gp::parts {

void write_text(panel::ElementHeader* element, const char* format, ...) {
  auto* s = panel::as<panel::ElementString>(element);
  if (s == nullptr || s->string == nullptr || s->max_string_length < 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(s->string, static_cast<std::size_t>(s->max_string_length) + 1, format, args);
  va_end(args);
}

void clear_text(panel::ElementHeader* element) {
  auto* s = panel::as<panel::ElementString>(element);
  if (s != nullptr && s->string != nullptr && s->max_string_length >= 0) s->string[0] = '\0';
}

}  // namespace gp::parts

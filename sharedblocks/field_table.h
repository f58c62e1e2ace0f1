// Compile-time lookup of typed field handles in a block's field table, so
// that each block's layout is written once, as its table.
#pragma once

#include <span>
#include <stdexcept>
#include <string_view>

#include "sharedblocks/catalog.h"

namespace blocks::detail {

template <std::size_t N>
constexpr FieldInfo lookup(const FieldInfo (&table)[N], std::string_view name, FieldType type) {
  for (const FieldInfo& f : table)
    if (f.name == name) {
      if (f.type != type) throw std::logic_error("field has another type");
      return f;
    }
  throw std::logic_error("no such field");
}

template <BlockId B, std::size_t N>
consteval I32<B> i32(const FieldInfo (&t)[N], std::string_view name) {
  return {lookup(t, name, FieldType::Int32).offset};
}
template <BlockId B, std::size_t N>
consteval F32<B> f32(const FieldInfo (&t)[N], std::string_view name) {
  return {lookup(t, name, FieldType::Float32).offset};
}
template <BlockId B, std::size_t N>
consteval Ident<B> ident(const FieldInfo (&t)[N], std::string_view name) {
  return {lookup(t, name, FieldType::Ident).offset};
}
template <BlockId B, std::size_t N>
consteval FieldArray<I32, B> i32s(const FieldInfo (&t)[N], std::string_view name) {
  const FieldInfo f = lookup(t, name, FieldType::Int32);
  return {f.offset, f.count, 4};
}
template <BlockId B, std::size_t N>
consteval FieldArray<F32, B> f32s(const FieldInfo (&t)[N], std::string_view name) {
  const FieldInfo f = lookup(t, name, FieldType::Float32);
  return {f.offset, f.count, 4};
}

// True when the fields lie in order, do not overlap and fill the block.
template <std::size_t N>
consteval bool tiles(const FieldInfo (&t)[N], std::size_t size) {
  std::size_t at = 0;
  for (const FieldInfo& f : t) {
    if (f.offset != at) return false;
    at = f.end();
  }
  return at == size;
}

}  // namespace blocks::detail

// Byte searches over lines, sixteen bytes at a time.
//
// Lines are short (a median of about 120 bytes), so calling memchr for each
// colon or line end costs more in calls than in scanning. These loops stay
// inline and use the compiler's portable vector types (GCC and Clang); only
// the step that turns a comparison into a bit mask has a faster form on x86.
#ifndef TSCA_CONVERSION_INPUT_BYTE_SCAN_H_
#define TSCA_CONVERSION_INPUT_BYTE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tsca::byte_scan {

using Block = signed char __attribute__((vector_size(16)));
inline constexpr std::size_t kBlockSize = 16;

inline Block Load(const char* at) {
  Block block;
  std::memcpy(&block, at, kBlockSize);
  return block;
}

// Bit i set when lane i of a comparison result is true.
#if defined(__SSE2__)
inline unsigned MaskOf(Block lanes) {
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
}
#else
inline unsigned MaskOf(Block lanes) {
  unsigned mask = 0;
  for (std::size_t i = 0; i < kBlockSize; ++i) mask |= (lanes[i] ? 1u : 0u) << i;
  return mask;
}
#endif

inline bool IsPrintable(unsigned char c) { return static_cast<unsigned char>(c - 32) < 95; }

// Lanes outside 32 to 126: as signed bytes those are below 32 (8-bit bytes
// are negative) or exactly 127.
inline unsigned UnprintableMask(Block block) {
  return MaskOf((block < static_cast<signed char>(32)) | (block == static_cast<signed char>(127)));
}

// The offset of the first byte outside 32 to 126, or `size` when none is.
inline std::size_t FindUnprintable(const char* text, std::size_t size) {
  std::size_t i = 0;
  for (; i + kBlockSize <= size; i += kBlockSize)
    if (unsigned bad = UnprintableMask(Load(text + i))) return i + std::countr_zero(bad);
  for (; i < size; ++i)
    if (!IsPrintable(static_cast<unsigned char>(text[i]))) return i;
  return size;
}

// The offset of the first byte equal to any of the four, or `size` when
// none is: a CSV field's end (separator, LF, CR) or a quote.
inline std::size_t FindAnyOf(const char* text, std::size_t size, char a, char b, char c, char d) {
  std::size_t i = 0;
  for (; i + kBlockSize <= size; i += kBlockSize) {
    const Block block = Load(text + i);
    if (unsigned hit =
            MaskOf((block == static_cast<signed char>(a)) | (block == static_cast<signed char>(b)) |
                   (block == static_cast<signed char>(c)) | (block == static_cast<signed char>(d))))
      return i + std::countr_zero(hit);
  }
  for (; i < size; ++i)
    if (text[i] == a || text[i] == b || text[i] == c || text[i] == d) return i;
  return size;
}

// Calls visit(offset) for every byte equal to `first` or `second`, in order.
template <class Visit>
inline void ForEachOf(const char* text, std::size_t size, char first, char second, Visit visit) {
  if (size < kBlockSize) {
    for (std::size_t i = 0; i < size; ++i)
      if (text[i] == first || text[i] == second) visit(i);
    return;
  }
  auto hits = [&](std::size_t at) {
    const Block block = Load(text + at);
    return MaskOf((block == static_cast<signed char>(first)) |
                  (block == static_cast<signed char>(second)));
  };
  std::size_t i = 0;
  for (; i + kBlockSize <= size; i += kBlockSize)
    for (unsigned mask = hits(i); mask; mask &= mask - 1) visit(i + std::countr_zero(mask));
  // The rest as one block that ends with the text, less the lanes seen.
  if (i < size) {
    const std::size_t last = size - kBlockSize;
    for (unsigned mask = hits(last) >> (i - last); mask; mask &= mask - 1)
      visit(i + std::countr_zero(mask));
  }
}

}  // namespace tsca::byte_scan

#endif  // TSCA_CONVERSION_INPUT_BYTE_SCAN_H_

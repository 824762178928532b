#include "conversion/input/utf16_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "conversion/input/read_ahead.h"

namespace tsca {
namespace {

constexpr std::size_t kInputSize = 64 * 1024;

using Units = std::uint16_t __attribute__((vector_size(32)));
using Narrowed = std::uint8_t __attribute__((vector_size(16)));

// How many of the first `count` units are ASCII, up to a multiple of
// sixteen, written a byte each to `out`: sixteen at a time with the
// compiler's vector types, as nearly every unit of a table is ASCII.
std::size_t NarrowAscii(const char* units, std::size_t count, bool swap, char* out) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    Units lanes;
    std::memcpy(&lanes, units + 2 * i, sizeof lanes);
    if (swap) lanes = (lanes >> 8) | (lanes << 8);
    const Units high = lanes & static_cast<std::uint16_t>(0xFF80);
    std::uint64_t words[4];
    std::memcpy(words, &high, sizeof words);
    if (words[0] | words[1] | words[2] | words[3]) break;
    const Narrowed bytes = __builtin_convertvector(lanes, Narrowed);
    std::memcpy(out + i, &bytes, sizeof bytes);
  }
  return i;
}

class Utf16Source : public ByteSource {
 public:
  Utf16Source(std::unique_ptr<ByteSource> bytes, bool big_endian)
      : bytes_(std::move(bytes)),
        big_endian_(big_endian),
        swap_(big_endian != (std::endian::native == std::endian::big)),
        input_(new char[kInputSize]),
        next_(input_.get()),
        end_(input_.get()) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t out = 0;
    // What did not fit the last read comes first.
    while (pending_at_ < pending_size_ && out < size) buffer[out++] = pending_[pending_at_++];
    if (out == size) return out;
    if (size - out >= 4) return out + Decode(buffer + out, size - out);
    // Less room than a code point may take: it is converted aside.
    pending_size_ = Decode(pending_, sizeof pending_);
    pending_at_ = 0;
    while (pending_at_ < pending_size_ && out < size) buffer[out++] = pending_[pending_at_++];
    return out;
  }

 private:
  // Converts into `buffer`, of four bytes or more, as much as fits; 0 only
  // at the end.
  std::size_t Decode(char* buffer, std::size_t size) {
    std::size_t out = 0;
    // A code point takes at most four bytes of UTF-8.
    while (out + 4 <= size) {
      while (end_ - next_ < 4 && FillInput()) {
      }
      if (end_ - next_ < 2) {
        if (end_ > next_) {
          next_ = end_;  // an odd last byte
          out += Put(0xFFFD, buffer + out);
        }
        break;
      }
      // Runs of ASCII, nearly the whole of a table, a byte each.
      const std::size_t units =
          std::min(static_cast<std::size_t>(end_ - next_) / 2, size - out - 3);
      const int high = big_endian_ ? 0 : 1, low = 1 - high;
      std::size_t k = NarrowAscii(next_, units, swap_, buffer + out);
      while (k < units && next_[2 * k + high] == 0 &&
             static_cast<unsigned char>(next_[2 * k + low]) < 0x80) {
        buffer[out + k] = next_[2 * k + low];
        ++k;
      }
      out += k;
      next_ += 2 * k;
      if (k == units || (end_ - next_ < 4 && !ended_)) continue;
      const std::uint32_t unit = Unit(next_);
      next_ += 2;
      std::uint32_t code = unit;
      if (unit >= 0xD800 && unit <= 0xDBFF && end_ - next_ >= 2) {
        const std::uint32_t low_unit = Unit(next_);
        if (low_unit >= 0xDC00 && low_unit <= 0xDFFF) {
          next_ += 2;
          code = 0x10000 + ((unit - 0xD800) << 10) + (low_unit - 0xDC00);
        } else {
          code = 0xFFFD;
        }
      } else if (unit >= 0xD800 && unit <= 0xDFFF) {
        code = 0xFFFD;
      }
      out += Put(code, buffer + out);
    }
    return out;
  }

  std::uint32_t Unit(const char* at) const {
    const auto a = static_cast<unsigned char>(at[0]), b = static_cast<unsigned char>(at[1]);
    return big_endian_ ? (a << 8 | b) : (b << 8 | a);
  }

  static std::size_t Put(std::uint32_t code, char* to) {
    if (code < 0x80) {
      to[0] = static_cast<char>(code);
      return 1;
    }
    if (code < 0x800) {
      to[0] = static_cast<char>(0xC0 | (code >> 6));
      to[1] = static_cast<char>(0x80 | (code & 0x3F));
      return 2;
    }
    if (code < 0x10000) {
      to[0] = static_cast<char>(0xE0 | (code >> 12));
      to[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      to[2] = static_cast<char>(0x80 | (code & 0x3F));
      return 3;
    }
    to[0] = static_cast<char>(0xF0 | (code >> 18));
    to[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    to[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    to[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
  }

  // Moves what is left to the start and reads more after it; false when
  // nothing more came.
  bool FillInput() {
    if (ended_) return false;
    const std::size_t left = static_cast<std::size_t>(end_ - next_);
    std::memmove(input_.get(), next_, left);
    next_ = input_.get();
    end_ = next_ + left;
    const std::size_t got = bytes_->Read(input_.get() + left, kInputSize - left);
    end_ += got;
    ended_ = got == 0;
    return got > 0;
  }

  std::unique_ptr<ByteSource> bytes_;
  bool big_endian_;
  // Whether a unit's bytes are the other way round from the machine's.
  bool swap_;
  std::unique_ptr<char[]> input_;
  const char* next_;
  const char* end_;
  bool ended_ = false;
  char pending_[4];
  std::size_t pending_size_ = 0;
  std::size_t pending_at_ = 0;
};

bool Printable(char c) { return (c >= 32 && c < 127) || c == '\t'; }

}  // namespace

Utf16Order FindUtf16(std::string_view start) {
  if (start.size() < 2) return Utf16Order::kNone;
  if (start[0] == '\xFF' && start[1] == '\xFE') return Utf16Order::kLittleEndian;
  if (start[0] == '\xFE' && start[1] == '\xFF') return Utf16Order::kBigEndian;
  if (start.size() < 4) return Utf16Order::kNone;
  if (Printable(start[0]) && start[1] == 0 && Printable(start[2]) && start[3] == 0)
    return Utf16Order::kLittleEndian;
  if (start[0] == 0 && Printable(start[1]) && start[2] == 0 && Printable(start[3]))
    return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

void ReadUtf16AsUtf8(InputFile& file) {
  const std::string_view start = file.Available();
  const Utf16Order order = FindUtf16(start);
  if (order == Utf16Order::kNone) return;
  if (static_cast<unsigned char>(start[0]) >= 0xFE) file.Consume(2);
  // A regular file is converted ahead of the conversion, on a thread of its
  // own; a pipe is not, as a thread waiting on it could not be stopped.
  const bool ahead = file.kind() == FileKind::kRegular;
  file.Transcode([order, ahead](std::unique_ptr<ByteSource> bytes) -> std::unique_ptr<ByteSource> {
    auto text = std::make_unique<Utf16Source>(std::move(bytes), order == Utf16Order::kBigEndian);
    if (!ahead) return text;
    return ReadAhead(std::move(text));
  });
}

}  // namespace tsca

/*
 * Detects UTF-16 text at the start of an input file and routes the file's later reads through a
 * decoder that yields UTF-8. FindUtf16 picks the byte order from a byte-order mark, or from two
 * printable ASCII characters each beside a zero byte. ReadUtf16AsUtf8 skips a mark and passes
 * Transcode a factory that wraps the file's byte source in a Utf16Source. Utf16Source pulls raw
 * bytes into its own 64 KiB buffer, copies runs of ASCII through a byte each, joins surrogate
 * pairs, and puts U+FFFD for a lone surrogate or an odd last byte.
 */
#include "conversion/utf16_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace tsca {
namespace {

constexpr std::size_t kInputSize = 64 * 1024;

class Utf16Source : public ByteSource {
 public:
  Utf16Source(std::unique_ptr<ByteSource> bytes, bool big_endian)
      : bytes_(std::move(bytes)),
        big_endian_(big_endian),
        input_(new char[kInputSize]),
        next_(input_.get()),
        end_(input_.get()) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t out = 0;
    // A code point takes at most four bytes of UTF-8.
    while (out + 4 <= size) {
      // Refill until four bytes, a whole surrogate pair, are ready, or the source has ended.
      while (end_ - next_ < 4 && FillInput()) {
      }
      // Fewer than two bytes here means FillInput found no more, so this is the end of the text.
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
      std::size_t k = 0;
      while (k < units && next_[2 * k + high] == 0 &&
             static_cast<unsigned char>(next_[2 * k + low]) < 0x80) {
        buffer[out + k] = next_[2 * k + low];
        ++k;
      }
      out += k;
      next_ += 2 * k;
      // Go round again when the whole run was ASCII, or when fewer than four bytes remain but more
      // may come, so a surrogate pair is never split across a refill.
      if (k == units || (end_ - next_ < 4 && !ended_)) continue;
      const std::uint32_t unit = Unit(next_);
      next_ += 2;
      std::uint32_t code = unit;
      // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
      // (0x3D << 10) + 0x200 = 0x1F600. When the next unit is not a low surrogate, only the high
      // one is taken and the next unit is decoded on its own.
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

 private:
  std::uint32_t Unit(const char* at) const {
    const auto a = static_cast<unsigned char>(at[0]), b = static_cast<unsigned char>(at[1]);
    // The order fixes which byte of the pair is high; 0x41 0x00 reads as 0x0041 little-endian and
    // 0x4100 big-endian.
    return big_endian_ ? (a << 8 | b) : (b << 8 | a);
  }

  // Encodes one code point as UTF-8 and returns how many bytes it wrote; the decoder never
  // produces a value above 0x10FFFF, so four bytes always suffice.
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
    // Once a read has returned nothing, the source is not asked again.
    if (ended_) return false;
    const std::size_t left = static_cast<std::size_t>(end_ - next_);
    std::memmove(input_.get(), next_, left);
    next_ = input_.get();
    end_ = next_ + left;
    const std::size_t got = bytes_->Read(input_.get() + left, kInputSize - left);
    end_ += got;
    // A zero-byte read marks the end; Read then decodes what is left and stops.
    ended_ = got == 0;
    return got > 0;
  }

  std::unique_ptr<ByteSource> bytes_;
  bool big_endian_;
  std::unique_ptr<char[]> input_;
  const char* next_;
  const char* end_;
  bool ended_ = false;
};

// Tab or a byte from 32 to 126, the characters the zero-byte guess accepts beside a zero.
bool Printable(char c) { return (c >= 32 && c < 127) || c == '\t'; }

}  // namespace

Utf16Order FindUtf16(std::string_view start) {
  if (start.size() < 2) return Utf16Order::kNone;
  if (start[0] == '\xFF' && start[1] == '\xFE') return Utf16Order::kLittleEndian;
  if (start[0] == '\xFE' && start[1] == '\xFF') return Utf16Order::kBigEndian;
  // Without a mark, the guess needs two whole units to look at.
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
  // Only a mark starts with 0xFE or 0xFF; a guessed order starts with a printable byte, so nothing
  // is skipped then.
  if (static_cast<unsigned char>(start[0]) >= 0xFE) file.Consume(2);
  file.Transcode([order](std::unique_ptr<ByteSource> bytes) -> std::unique_ptr<ByteSource> {
    return std::make_unique<Utf16Source>(std::move(bytes), order == Utf16Order::kBigEndian);
  });
}

}  // namespace tsca

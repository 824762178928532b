#include "conversion/line_reader.h"

#include <cstring>

namespace tsca {
namespace {

constexpr char kLineFeed = 10;
constexpr char kEndOfData = 26;

bool IsKept(unsigned char c) { return static_cast<unsigned char>(c - 32) < 95; }

// Branch-free over the whole range so the compiler can vectorise it; lines
// are short enough that stopping early would not pay.
bool AllKept(const char* text, std::size_t size) {
  unsigned bad = 0;
  for (std::size_t i = 0; i < size; ++i)
    bad |= !IsKept(static_cast<unsigned char>(text[i]));
  return bad == 0;
}

}  // namespace

bool InventoryHasMoreData(InputFile& inventory) {
  std::string_view data = inventory.Available();
  return !data.empty() && data.front() != kEndOfData;
}

std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch) {
  std::string_view data = inventory.Available();

  // Nearly every line lies whole in the buffer and is clean but for a CR
  // before its line feed: hand it out in place, without copying.
  if (const void* found = std::memchr(data.data(), kLineFeed, data.size())) {
    std::size_t length = static_cast<const char*>(found) - data.data();
    std::size_t kept = length;
    if (kept > 0 && data[kept - 1] == '\r') --kept;
    if (AllKept(data.data(), kept)) {
      inventory.Consume(length + 1);
      return data.substr(0, kept);
    }
  }

  scratch.clear();
  for (; !data.empty(); data = inventory.Available()) {
    const char* begin = data.data();
    const char* end = begin + data.size();
    const char* run = begin;
    for (const char* p = begin; p != end; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (IsKept(c)) continue;
      scratch.append(run, p);
      run = p + 1;
      if (c == kLineFeed) {
        inventory.Consume(run - begin);
        return scratch;
      }
      if (c == kEndOfData) {
        // Left unconsumed: every later test finds the end again.
        inventory.Consume(p - begin);
        return scratch;
      }
    }
    scratch.append(run, end);
    inventory.Consume(data.size());
  }
  return scratch;
}

}  // namespace tsca

#include "conversion/input/line_reader.h"

#include <algorithm>

#include "conversion/input/byte_scan.h"

namespace tsca {
namespace {

constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;
constexpr char kEndOfData = 26;

}  // namespace

bool InventoryHasMoreData(InputFile& inventory) {
  std::string_view data = inventory.Available();
  return !data.empty() && data.front() != kEndOfData;
}

namespace {

// Compiled with and without counting the dropped bytes, so that the plain
// reader pays nothing for the count.
template <bool kCount>
std::string_view ReadLine(InputFile& inventory, std::string& scratch, DroppedBytes* dropped,
                          std::size_t most, bool* too_long) {
  std::string_view data = inventory.Available();
  if constexpr (kCount) {
    dropped->count = 0;
    dropped->positions.clear();
  }

  // Nearly every line lies whole in the buffer and is clean but for a CR
  // before its line feed: hand it out in place, without copying.
  std::size_t clean = byte_scan::FindUnprintable(data.data(), data.size());
  if (clean < data.size()) {
    if (data[clean] == kLineFeed) {
      inventory.Consume(clean + 1);
      return data.substr(0, clean);
    }
    if (data[clean] == kCarriageReturn && clean + 1 < data.size() && data[clean + 1] == kLineFeed) {
      inventory.Consume(clean + 2);
      return data.substr(0, clean);
    }
  }

  // A CR counts as dropped only once the next byte shows it does not end
  // the line, which may be in the next buffer; it stood where the line was
  // when it came.
  bool carriage_return = false;
  std::size_t carriage_return_at = 0;
  auto drop = [&](std::size_t at) {
    if constexpr (kCount) {
      if (at > most) return;
      ++dropped->count;
      if (dropped->positions.empty() || dropped->positions.back() != at)
        dropped->positions.push_back(at);
    }
  };
  auto finish = [&](bool line_end) -> std::string_view {
    if (carriage_return && !line_end) drop(carriage_return_at);
    return scratch;
  };
  scratch.assign(data.data(), clean);
  inventory.Consume(clean);
  for (data = inventory.Available(); !data.empty(); data = inventory.Available()) {
    const std::size_t kept = byte_scan::FindUnprintable(data.data(), data.size());
    if (kept > 0 && carriage_return) {
      drop(carriage_return_at);
      carriage_return = false;
    }
    if (scratch.size() + kept <= most) {
      scratch.append(data.data(), kept);
    } else {
      // Past the bound the line's bytes are only passed over.
      scratch.append(data.data(), most - std::min(most, scratch.size()));
      if (too_long) *too_long = true;
    }
    if (kept == data.size()) {
      inventory.Consume(kept);
      continue;
    }
    const char c = data[kept];
    if (c == kEndOfData) {
      // Left unconsumed: every later test finds the end again.
      inventory.Consume(kept);
      return finish(false);
    }
    inventory.Consume(kept + 1);
    if (c == kLineFeed) return finish(true);
    if (carriage_return) drop(carriage_return_at);
    carriage_return = c == kCarriageReturn;
    if (carriage_return) {
      carriage_return_at = scratch.size();
    } else {
      drop(scratch.size());
    }
  }
  return finish(false);
}

}  // namespace

std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch) {
  return ReadLine<false>(inventory, scratch, nullptr, kNoLongestLine, nullptr);
}

std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch,
                                   DroppedBytes& dropped) {
  return ReadLine<true>(inventory, scratch, &dropped, kNoLongestLine, nullptr);
}

std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch, std::size_t most,
                                   bool& too_long) {
  too_long = false;
  return ReadLine<false>(inventory, scratch, nullptr, most, &too_long);
}

std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch,
                                   DroppedBytes& dropped, std::size_t most, bool& too_long) {
  too_long = false;
  return ReadLine<true>(inventory, scratch, &dropped, most, &too_long);
}

bool DroppedBytes::Inside(std::string_view line, std::string_view text) const {
  if (positions.empty() || text.empty()) return false;
  const std::size_t start = static_cast<std::size_t>(text.data() - line.data());
  for (const std::size_t at : positions)
    if (at > start && at < start + text.size()) return true;
  return false;
}

}  // namespace tsca

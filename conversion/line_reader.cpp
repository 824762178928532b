#include "conversion/line_reader.h"

#include "conversion/byte_scan.h"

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

std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch) {
  std::string_view data = inventory.Available();

  // Nearly every line lies whole in the buffer and is clean but for a CR
  // before its line feed: hand it out in place, without copying.
  std::size_t clean = byte_scan::FindUnprintable(data.data(), data.size());
  if (clean < data.size()) {
    if (data[clean] == kLineFeed) {
      inventory.Consume(clean + 1);
      return data.substr(0, clean);
    }
    if (data[clean] == kCarriageReturn && clean + 1 < data.size() &&
        data[clean + 1] == kLineFeed) {
      inventory.Consume(clean + 2);
      return data.substr(0, clean);
    }
  }

  scratch.assign(data.data(), clean);
  inventory.Consume(clean);
  for (data = inventory.Available(); !data.empty();
       data = inventory.Available()) {
    const std::size_t kept = byte_scan::FindUnprintable(data.data(), data.size());
    scratch.append(data.data(), kept);
    if (kept == data.size()) {
      inventory.Consume(kept);
      continue;
    }
    const char c = data[kept];
    if (c == kEndOfData) {
      // Left unconsumed: every later test finds the end again.
      inventory.Consume(kept);
      return scratch;
    }
    inventory.Consume(kept + 1);
    if (c == kLineFeed) return scratch;
  }
  return scratch;
}

}  // namespace tsca

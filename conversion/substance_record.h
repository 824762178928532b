// One substance as a reader of the inventory hands it to the conversion:
// the fields the library writes, and what the report and the standard
// library tell of it. The pass over the inventory, the libraries and the
// report work on these alone, whichever form the inventory came in (the
// labelled listing, conversion/input/line_reader.h; the agency's table,
// conversion/input/inventory_table.h).
#ifndef TSCA_CONVERSION_SUBSTANCE_RECORD_H_
#define TSCA_CONVERSION_SUBSTANCE_RECORD_H_

#include <cstddef>
#include <string_view>

#include "conversion/library/library_entry.h"

namespace tsca {

struct SubstanceRecord {
  // What the line or row is: a substance, or one of the kinds that are
  // counted but never exported: a polymer, "Unspecified", a row of the
  // table without a registry number, or one that is not whole.
  enum class Kind { kSubstance, kPolymer, kUnspecified, kUnregistered, kMalformed };
  Kind kind = Kind::kSubstance;
  // Why a row of the last two kinds is not exported, in the report's words.
  const char* reason = nullptr;
  // The fields as the library writes them, untrimmed, and what exporting
  // yields. Views into the reader's storage, valid until its next record.
  LibraryEntry entry;
  // Whether the inventory gave a formula at all: its table has none.
  bool formula_known = true;
  // The formula as listed, before any cut, and the synonym, both trimmed.
  // Filled only where the pass asks for them (a report, or jcamp).
  std::string_view listed;
  std::string_view synonym;
  // Whether bytes outside 32 to 126 were dropped from the fields every
  // library writes (the registry number, the name, a joined formula), and
  // whether one was inside the listed formula, which then is not what the
  // listing held.
  bool bytes_dropped = false;
  bool formula_lost_bytes = false;
  // Whether those fields had characters written otherwise in ASCII ("µ" as
  // "mu"), and which ("µ as mu; ° as deg"); the same for what the inventory
  // says, which only the standard library writes. Notes are filled only
  // where the pass asks for the record whole.
  bool written_as_ascii = false;
  std::string_view ascii_notes;
  bool says_dropped = false;
  bool says_as_ascii = false;
  std::string_view says_ascii_notes;
  // What the table's CASRN held where the registry number was rebuilt from
  // its casregno (a date a spreadsheet made of it); empty otherwise.
  std::string_view registry_number_held;
  // The formulas two rows of the user's formula table give this registry
  // number, "A / B", where they disagree; no formula is joined then.
  std::string_view formulas_disagree;
  // What the inventory says of the substance, trimmed, in ASCII: its
  // table's ID, ACTIVITY ("ACTIVE", "INACTIVE"), FLAG, DEF (the
  // definition of a UVCB substance), UID (a confidential identity's
  // identifier) and EXP (its claim's expiry); empty where it says nothing. Whether it
  // is a UVCB substance: the table's UVCB column, a listing's "UV: Y".
  std::string_view id;
  std::string_view activity;
  std::string_view flag;
  std::string_view definition;
  std::string_view uid;
  std::string_view expiry;
  bool uvcb = false;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_SUBSTANCE_RECORD_H_

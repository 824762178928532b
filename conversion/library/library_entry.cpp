/*
 * Cuts the registry number, name and formula out of an inventory line and writes them as one
 * fixed-form JCAMP-DX library entry. PrepareLibraryEntry decides from the formula whether the line
 * is exported, and whether the formula was cut at a ".". WriteLibraryEntry then lays down the
 * fixed text and the three field views in order. ExportLibraryEntry chains label scanning,
 * preparation and writing for one line. The views point into the line, so the line must outlive
 * the write.
 */
#include "conversion/library/library_entry.h"

#include <algorithm>

#include "conversion/text/field_text.h"

namespace tsca {
namespace {

// The entry's fixed text around the three fields, written as whole blocks.
constexpr std::string_view kEntryHead =
    "##TITLE=Library Entry 1 in TSCA\r\n"
    "##JCAMPDX=Revision 4.10\r\n"
    "##DATA TYPE=MASS SPECTRUM\r\n"
    "##SAMPLE DESCRIPTION= TSCA Listing\r\n"
    "##NAMES=\r\n"
    "##CAS NAME=";
constexpr std::string_view kBeforeFormula = "\r\n##MOLFORM=";
constexpr std::string_view kBeforeRegistryNumber = "\r\n##CAS REGISTRY NO=";
constexpr std::string_view kEntryTail =
    "\r\n"
    "##MP=-3.00000e+02\r\n"
    "##BP=-3.00000e+02\r\n"
    "##MW=\r\n"
    "##$RETENTION INDEX=0.00000e+00\r\n"
    "##$CONDENSED SPECTRUM=NO\r\n"
    "##NPOINTS=1\r\n"
    "##XYDATA=(XY..XY)\r\n"
    "  2  1000\r\n";
constexpr std::string_view kEndRecord = "##END=\r\n";

}  // namespace

LibraryEntry PrepareLibraryEntry(std::string_view line, const LineLabels& labels) {
  const LineLabels& l = labels;
  LibraryEntry entry;
  // Each field starts four characters past its label: with "RN:" at 0 and "IN:" at 12, the number
  // is the 8 characters starting at 4.
  entry.registry_number = Substring(line, l.rn + 4, l.in - l.rn - 4);
  entry.name = Substring(line, l.in + 4, l.sn - l.in - 4);
  entry.formula = Substring(line, l.mf + 4, l.uv - l.mf - 4);
  // A blank or all-space formula gives no entry.
  if (Trim(entry.formula).empty()) {
    entry.result = ExportResult::NotExported;
  } else if (auto dot = std::find(entry.formula.begin(), entry.formula.end(), '.');
             dot != entry.formula.end()) {
    // A formula is a few characters: a plain loop beats a call of memchr.
    entry.formula = entry.formula.substr(0, static_cast<std::size_t>(dot - entry.formula.begin()));
    // The formula was shortened, for example "C6H12O6.H2O" kept as "C6H12O6".
    entry.result = ExportResult::ExportedComplex;
  } else {
    entry.result = ExportResult::Exported;
  }
  return entry;
}

ExportResult ExportLibraryEntry(std::string_view line, OutputFile& library, bool end_records) {
  return WriteLibraryEntry(PrepareLibraryEntry(line, ScanLabels(line)), library, end_records);
}

ExportResult WriteLibraryEntry(const LibraryEntry& entry, OutputFile& library, bool end_records) {
  if (entry.result == ExportResult::NotExported) return entry.result;
  // The parts in file order. Without end_records the last part is empty and adds nothing.
  const std::string_view parts[] = {kEntryHead,
                                    entry.name,
                                    kBeforeFormula,
                                    entry.formula,
                                    kBeforeRegistryNumber,
                                    entry.registry_number,
                                    kEntryTail,
                                    end_records ? kEndRecord : std::string_view()};
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  // Nearly always the entry fits the buffer's room: copy it there at once
  // rather than testing for room at each part.
  if (char* out = library.Reserve(size)) {
    for (std::string_view part : parts) out = std::copy(part.begin(), part.end(), out);
    library.Commit(size);
    return entry.result;
  }
  // Where Reserve gives no room, each part goes through Write instead.
  for (std::string_view part : parts) library.Write(part);
  return entry.result;
}

}  // namespace tsca

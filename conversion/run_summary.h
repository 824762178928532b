// What a run says of itself: the summary's six lines, and the counts and
// reasons as the command line's --json and the page give them.
#ifndef TSCA_CONVERSION_RUN_SUMMARY_H_
#define TSCA_CONVERSION_RUN_SUMMARY_H_

#include <string>
#include <string_view>

#include "conversion/conversion_run.h"

namespace tsca {

// The six summary lines, each ended by CR LF.
std::string FormatRunSummary(const RunTally& tally, std::string_view date);

// The run's counts as the members of a JSON object, without its braces:
// the five counts, "not_exported_no_formula", "labelled" and one member for
// each of the report's reasons on exported lines, named after the reason
// ("formula_cut", "comment_mark" for "$$ in a field").
std::string RunCountsJson(const RunResult& result);

// Every reason of the report with its count of lines, in the report's
// order, the lines not exported first, as a JSON array of [words, lines]
// ([["polymer", 5], ..., ["registry number check digit", 0]]); "no
// molecular weight" and "no standard atomic weight" only where `masses` are
// written. No reason's words need escaping.
std::string ReasonTalliesJson(const RunResult& result, bool masses);

// Whether the listing had no line with any of the labels.
inline bool LooksLikeNoListing(const RunTally& tally) { return tally.labelled == 0; }

// What a user is told then, naming the listing as they know it.
std::string NoListingWarning(std::string_view listing_name);

}  // namespace tsca

#endif  // TSCA_CONVERSION_RUN_SUMMARY_H_

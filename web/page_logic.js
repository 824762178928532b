// The page's state, its decisions and its words, apart from the document
// and the worker: what the form asks for, whether a chosen file is still
// the one chosen, what a finished or failed run shows. page.js draws what
// these say; node --test exercises them with plain objects.
"use strict";

const PageLogic = (() => {
  function size(bytes) {
    if (bytes < 1000) return bytes === 1 ? "1 byte" : bytes.toLocaleString() + " bytes";
    const [value, unit] = bytes < 1e6 ? [bytes / 1e3, " kB"] : [bytes / 1e6, " MB"];
    return value.toLocaleString(undefined, { maximumFractionDigits: 1 }) + unit;
  }

  function count(n, one, many = one) {
    return n.toLocaleString() + " " + (n === 1 ? one : many);
  }

  // The options a run is made with, from the form's values: the end records
  // belong to hpj only, jcamp blocks always ending with one.
  // `formulas`: the chosen file of formulas, or null.
  function optionsOf({ format, endRecords, report, formulas = null }) {
    return { format, endRecords: format === "hpj" && endRecords, report, formulas };
  }

  function sameOptions(a, b) {
    return a.format === b.format && a.endRecords === b.endRecords && a.report === b.report &&
      (a.formulas || null) === (b.formulas || null);
  }

  // The options `now`, and of the formulas what changed since `then`: a
  // table of formulas taken away is named too, so that files made with it
  // are never offered as if made without.
  function describe({ format, endRecords, report, formulas }, then = {}) {
    const parts = [format];
    if (format === "hpj") parts.push(endRecords ? "##END= lines" : "no ##END= lines");
    parts.push(report ? "the report" : "no report");
    const before = then.formulas || null;
    const made = before && before !== formulas
      ? " (these files were made with those of " + before.name + ")" : "";
    if (formulas) parts.push("the formulas of " + formulas.name + made);
    else if (before) parts.push("no formulas" + made);
    return parts.join(", ");
  }

  // The note on files that the form no longer matches; empty when it does.
  function staleNote(now, offeredWith) {
    if (!offeredWith || sameOptions(now, offeredWith)) return "";
    return "The options have changed to " + describe(now, offeredWith) +
      " since these files were made: press Convert to make them with the new options.";
  }

  // Whether a failure's words ask for the file to be chosen again: the
  // chooser must then take even the same file as a new choice.
  function asksToChooseAgain(text) {
    return text.endsWith(" If the file changed after it was chosen, choose it again.");
  }

  // What a file was when it was chosen, to tell later whether it changed.
  function snapshot(file) {
    return { size: file.size, modified: file.lastModified };
  }

  // Whether `file` no longer has the size or time of change it had when it
  // was chosen: a browser reads a changed file as it is now, or not at all.
  function changedSinceChosen(file, chosenAs) {
    return file.size !== chosenAs.size || file.lastModified !== chosenAs.modified;
  }

  // The words for a listing that is no longer what was chosen; `reason` is
  // the message of the failure it gave.
  function changedText(name, reason) {
    return "The conversion failed: " + name + ": " + reason + ". Nothing was written." +
      " If the file changed after it was chosen, choose it again.";
  }

  // The message for a browser's failure to read a chosen file.
  function readFailureReason(error) {
    return error && error.name === "NotFoundError" ? "File not found" : "File access denied";
  }

  // The words for a failed run, from the worker's message ({message, file});
  // the listing goes by the name the user chose it by.
  function failureText({ message, file }, chosenName) {
    if (file && file === chosenName) return changedText(file, message);
    return "The conversion failed: " + (file ? file + ": " : "") + message +
      ". Nothing was written.";
  }

  function crashText(message) {
    return "The conversion failed: " + (message || "the converter stopped") +
      ". Nothing was written.";
  }

  const cancelledText = "The conversion was cancelled. Nothing was written.";
  const folderText = "A folder cannot be converted: choose the listing file inside it.";

  // The status a finished run leaves for the live region, said once: the
  // file by its name and the bytes that were converted, what was exported
  // and what not, and the conversion's warning where it has one.
  function finishedText(name, counts, bytes, warning = "") {
    const skipped = [[counts.polymers, "polymer", "polymers"],
                     [counts.unspecified, "unspecified"],
                     [counts.not_exported_no_formula, "without a formula"],
                     [counts.not_exported_no_registry_number || 0, "without a registry number"],
                     [counts.not_exported_malformed || 0, "not whole"]]
      .filter(([n]) => n > 0).map(([n, one, many]) => count(n, one, many));
    const notExported = counts.examined - counts.exported;
    return "Converted " + name + " (" + size(bytes) + "): " + counts.exported.toLocaleString() +
      " exported" +
      (notExported > 0 ? ", " + notExported.toLocaleString() + " not: " + skipped.join(", ")
                       : "") + "." + (warning ? " " + warning : "");
  }

  function madeWithText(name, options) {
    return "Made from " + name + " with " + describe(options) + ".";
  }

  // The report's rows as cells: they are the listing's bytes, decoded by
  // the caller, one row a line, tab-separated.
  function reportCells(text) {
    return text.split("\n").filter((line) => line !== "").map((line) => line.split("\t"));
  }

  // One page's state: the listing chosen, what it was then, and the options
  // that made the files on offer.
  class PageState {
    constructor() {
      this.listing = null;
      this.chosenAs = null;
      this.offeredWith = null;
      this.busy = false;
    }

    choose(file) {
      this.listing = file;
      this.chosenAs = snapshot(file);
    }

    // Whether the chooser's `file` is a new choice: the File already chosen
    // comes back when the chooser is dismissed, and then nothing starts;
    // the same file chosen again comes as a new File, and converts.
    isNewChoice(file) {
      return file !== this.listing;
    }

    // Marks a run as starting; false while one is already, so that one
    // click is one run however fast the second follows.
    begin() {
      if (this.busy) return false;
      this.busy = true;
      return true;
    }

    end() {
      this.busy = false;
    }

    forget() {
      this.listing = null;
      this.chosenAs = null;
    }

    // The listing to convert, { file }, or why it may not be: { failure }
    // in words, when it changed since it was chosen.
    take() {
      if (changedSinceChosen(this.listing, this.chosenAs))
        return { failure: changedText(this.listing.name, "File access denied") };
      return { file: this.listing };
    }

    offered(options) {
      this.offeredWith = options;
    }

    cleared() {
      this.offeredWith = null;
    }

    staleNote(now) {
      return staleNote(now, this.offeredWith);
    }
  }

  // The stages of a run, in the order they end, each with its own label.
  const stageLabels = Object.freeze({
    unpacking: "Unpacking the listing",
    formulas: "Reading the table of formulas",
    reading: "Reading the listing",
  });

  // One bar over the stages of a run ([{ stage, total }], totals in bytes):
  // each stage's share of the bar is its bytes' share of all of them, and
  // the bar stands at the bytes done in every stage, so that it never goes
  // back when the next stage starts or a stage is heard out of order (the
  // listing's first slice is read before the table of formulas). The label
  // and the words are those of the first stage not yet done.
  class RunProgress {
    constructor(stages) {
      this.stages = stages.map(({ stage, total }) => ({ stage, total, done: 0 }));
      this.max = Math.max(1, this.stages.reduce((sum, { total }) => sum + total, 0));
      this.value = 0;
    }

    report(stage, done) {
      const reported = this.stages.find((entry) => entry.stage === stage);
      if (reported) reported.done = Math.max(reported.done, Math.min(done, reported.total));
      this.value = this.stages.reduce((sum, entry) => sum + entry.done, 0);
      const current = this.stages.find((entry) => entry.done < entry.total) ||
        this.stages[this.stages.length - 1];
      return {
        label: stageLabels[current.stage],
        text: size(current.done) + " of " + size(current.total),
        value: this.value,
        max: this.max,
      };
    }
  }

  return {
    size, count, optionsOf, sameOptions, describe, staleNote, snapshot, changedSinceChosen,
    changedText, readFailureReason, failureText, crashText, cancelledText, folderText,
    asksToChooseAgain,
    finishedText, madeWithText, reportCells, PageState, RunProgress,
  };
})();

if (typeof module === "object") module.exports = PageLogic;

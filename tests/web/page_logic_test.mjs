// The page's decisions and words under Node, with plain objects for the
// files and the worker's messages: what the form asks, whether a chosen
// file is still the one chosen, what a finished or failed run says.
// Usage: node --test page_logic_test.mjs
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";

const require = createRequire(import.meta.url);
const PageLogic = require(join(dirname(fileURLToPath(import.meta.url)), "../../web/page_logic.js"));

describe("a chosen file", () => {
  const chosen = { name: "tscainv.dat", size: 48, lastModified: 1700000000000 };
  const cases = [
    ["the same size and time", { size: 48, lastModified: 1700000000000 }, false],
    ["grown", { size: 49, lastModified: 1700000000000 }, true],
    ["shrunk to nothing", { size: 0, lastModified: 1700000000000 }, true],
    ["changed in place", { size: 48, lastModified: 1700000000001 }, true],
  ];
  for (const [what, now, changed] of cases) {
    test(`${what}: ${changed ? "refused" : "converted"}`, () => {
      const state = new PageLogic.PageState();
      state.choose(chosen);
      // The page keeps the File object; the browser changes what it says.
      state.listing = { ...chosen, ...now };
      assert.deepEqual(state.take(), changed
        ? { failure: "The conversion failed: tscainv.dat: File access denied. Nothing was " +
                     "written. If the file changed after it was chosen, choose it again." }
        : { file: state.listing });
    });
  }

  test("the chooser dismissed gives back the File chosen: no new choice", () => {
    const state = new PageLogic.PageState();
    assert.equal(state.isNewChoice(chosen), true);
    state.choose(chosen);
    assert.equal(state.isNewChoice(chosen), false);
    // The same file chosen again is a new File object.
    assert.equal(state.isNewChoice({ ...chosen }), true);
  });

  test("one run at a time, however fast the second click", () => {
    const state = new PageLogic.PageState();
    assert.equal(state.begin(), true);
    assert.equal(state.begin(), false);
    state.end();
    assert.equal(state.begin(), true);
  });

  test("chosen again, it is taken as it is now", () => {
    const state = new PageLogic.PageState();
    state.choose(chosen);
    const again = { ...chosen, size: 96 };
    state.choose(again);
    assert.deepEqual(state.take(), { file: again });
  });

  test("a failed read says whether the file is gone or unreadable", () => {
    assert.equal(PageLogic.readFailureReason({ name: "NotFoundError" }), "File not found");
    assert.equal(PageLogic.readFailureReason({ name: "NotReadableError" }), "File access denied");
    assert.equal(PageLogic.readFailureReason(undefined), "File access denied");
  });
});

describe("the form", () => {
  test("the end records belong to hpj only", () => {
    assert.deepEqual(PageLogic.optionsOf({ format: "hpj", endRecords: true, report: false }),
                     { format: "hpj", endRecords: true, report: false, formulas: null });
    assert.deepEqual(PageLogic.optionsOf({ format: "jcamp", endRecords: true, report: true }),
                     { format: "jcamp", endRecords: false, report: true, formulas: null });
  });

  test("files made with other options are marked, never with the same", () => {
    const made = { format: "hpj", endRecords: false, report: false };
    const state = new PageLogic.PageState();
    assert.equal(state.staleNote({ ...made, report: true }), "", "nothing on offer yet");
    state.offered(made);
    assert.equal(state.staleNote({ ...made }), "");
    const cases = [
      [{ ...made, report: true }, "hpj, no ##END= lines, the report"],
      [{ ...made, endRecords: true }, "hpj, ##END= lines, no report"],
      [{ format: "jcamp", endRecords: false, report: false }, "jcamp, no report"],
      [{ ...made, formulas: { name: "comptox.csv" } },
       "hpj, no ##END= lines, no report, the formulas of comptox.csv"],
    ];
    for (const [now, described] of cases) {
      assert.equal(state.staleNote(now), `The options have changed to ${described} since these ` +
                   "files were made: press Convert to make them with the new options.");
    }
    // Files made with a table of formulas: taking it away, or choosing
    // another, is named, never offered as if the files were made without.
    const comptox = { name: "comptox.csv" }, pubchem = { name: "pubchem.tsv" };
    state.offered({ ...made, formulas: comptox });
    for (const [now, described] of [
      [{ ...made }, "hpj, no ##END= lines, no report, no formulas (these files were made with" +
                    " those of comptox.csv)"],
      [{ ...made, formulas: pubchem }, "hpj, no ##END= lines, no report, the formulas of" +
                                       " pubchem.tsv (these files were made with those of comptox.csv)"],
      [{ ...made, formulas: comptox, report: true },
       "hpj, no ##END= lines, the report, the formulas of comptox.csv"],
    ]) {
      assert.equal(state.staleNote(now), `The options have changed to ${described} since these ` +
                   "files were made: press Convert to make them with the new options.");
    }
    state.cleared();
    assert.equal(state.staleNote(cases[0][0]), "");
  });

  test("what files were made with", () => {
    assert.equal(PageLogic.madeWithText("a.dat", { format: "hpj", endRecords: false,
                                                   report: true, formulas: { name: "f.csv" } }),
                 "Made from a.dat with hpj, no ##END= lines, the report, the formulas of f.csv.");
  });

  test("a failure that asks for the file again is told apart", () => {
    assert.ok(PageLogic.asksToChooseAgain(PageLogic.changedText("a.dat", "File not found")));
    assert.ok(!PageLogic.asksToChooseAgain(PageLogic.failureText({ message: "Out of memory" },
                                                                 "a.dat")));
    assert.ok(!PageLogic.asksToChooseAgain(PageLogic.folderText));
  });
});

describe("the words of a run", () => {
  const counts = (over) => ({ exported: 0, polymers: 0, unspecified: 0, examined: 0,
                              not_exported_no_formula: 0, ...over });

  test("a finished run counts what was not exported, by kind", () => {
    const cases = [
      [counts({ exported: 3, examined: 3 }), "Converted a.dat (48 bytes): 3 exported."],
      [counts({ exported: 1234, polymers: 1, unspecified: 2, not_exported_no_formula: 3,
                examined: 1240 }),
       "Converted a.dat (48 bytes): 1,234 exported, 6 not: 1 polymer, 2 unspecified, 3 without" +
       " a formula."],
      [counts({ polymers: 2, examined: 2 }), "Converted a.dat (48 bytes): 0 exported, 2 not: 2 polymers."],
      [counts({ exported: 20, not_exported_no_registry_number: 1, not_exported_malformed: 2,
                examined: 23 }),
       "Converted a.dat (48 bytes): 20 exported, 3 not: 1 without a registry number, 2 not whole."],
    ];
    for (const [given, text] of cases)
      assert.equal(PageLogic.finishedText("a.dat", given, 48), text);
    // A file that is no listing: the warning is said with the result.
    assert.equal(PageLogic.finishedText("a.png", counts({}), 2500, "No line of a.png ..."),
                 "Converted a.png (2.5 kB): 0 exported. No line of a.png ...");
  });

  test("a failure names the file as the user chose it, with a hint for the listing", () => {
    assert.equal(PageLogic.failureText({ message: "File access denied", file: "a.dat" }, "a.dat"),
                 "The conversion failed: a.dat: File access denied. Nothing was written." +
                 " If the file changed after it was chosen, choose it again.");
    assert.equal(PageLogic.failureText({ message: "Disk full", file: "tsca.hpj" }, "a.dat"),
                 "The conversion failed: tsca.hpj: Disk full. Nothing was written.");
    assert.equal(PageLogic.failureText({ message: "Out of memory", file: "" }, "a.dat"),
                 "The conversion failed: Out of memory. Nothing was written.");
    assert.equal(PageLogic.crashText(""),
                 "The conversion failed: the converter stopped. Nothing was written.");
  });

  test("sizes are in bytes under 1 kB", () => {
    const cases = [[0, "0 bytes"], [1, "1 byte"], [999, "999 bytes"], [1000, "1 kB"],
                   [1550, "1.6 kB"], [2_500_000, "2.5 MB"]];
    for (const [bytes, text] of cases) assert.equal(PageLogic.size(bytes), text);
  });

  test("the report's rows are cut into cells, blank lines dropped", () => {
    assert.deepEqual(PageLogic.reportCells("1\tpolymer\t\tA\t(C)x\n\n2\tno formula\t1\tB\t\n"),
                     [["1", "polymer", "", "A", "(C)x"], ["2", "no formula", "1", "B", ""]]);
  });
});

describe("the progress of a run", () => {
  test("one bar over the stages, never backwards, each stage under its own label", () => {
    // A ZIP of 1,000 bytes with a table of formulas of 500: the listing's
    // first slice is heard before the formulas, as the converter reads it.
    const progress = new PageLogic.RunProgress([
      { stage: "unpacking", total: 1000 },
      { stage: "formulas", total: 500 },
      { stage: "reading", total: 1000 },
    ]);
    const steps = [
      ["unpacking", 400, "Unpacking the listing", "400 bytes of 1 kB", 400],
      ["unpacking", 1000, "Reading the table of formulas", "0 bytes of 500 bytes", 1000],
      ["reading", 300, "Reading the table of formulas", "0 bytes of 500 bytes", 1300],
      ["formulas", 500, "Reading the listing", "300 bytes of 1 kB", 1800],
      // A report of less than before, or past the stage's end, moves nothing back.
      ["reading", 200, "Reading the listing", "300 bytes of 1 kB", 1800],
      ["reading", 5000, "Reading the listing", "1 kB of 1 kB", 2500],
    ];
    for (const [stage, done, label, text, value] of steps) {
      assert.deepEqual(progress.report(stage, done), { label, text, value, max: 2500 },
                       `${stage} ${done}`);
    }
  });

  test("an empty listing ends the bar full", () => {
    const progress = new PageLogic.RunProgress([{ stage: "reading", total: 0 }]);
    assert.deepEqual(progress.report("reading", 0),
                     { label: "Reading the listing", text: "0 bytes of 0 bytes", value: 0, max: 1 });
  });
});

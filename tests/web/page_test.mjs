// tsca.html from disk in Debian's headless Chromium or Firefox ESR: the same
// bytes as tsca-convert, the browser's own short date, no connection of any
// kind, no request of its own, the failures in words, files that match the
// form, what was skipped and why, memory that stays flat over many runs, and
// a page usable by keyboard, on a phone's screen, narrow and dark.
// Usage: TSCA_PAGE=tsca.html TSCA_CONVERT=tsca-convert [TSCA_BROWSER=firefox]
//   node --test page_test.mjs
// Tests that need Chromium's DevTools (emulations, synthetic drags) are
// skipped in Firefox.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, unlinkSync,
         writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { browserMemory, convert, download, isFirefox, launch, openPage, runAgain, setOptions,
         waitForEnd } from "./browser.mjs";

const top = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pagePath = resolve(process.env.TSCA_PAGE);
const tscaConvert = resolve(process.env.TSCA_CONVERT);
const work = mkdtempSync(join(tmpdir(), "tsca-page-test-"));
const sample = join(top, "examples", "tscainv.dat");
const table = join(top, "examples", "TSCAINV_122026.csv");
const generated = join(work, "generated.dat");
// The agency's download as it comes: the table deflated beside the
// confidential one, stored, and a larger one in a folder.
const deflatedZip = join(work, "tsca_download.zip");
const storedZip = join(work, "stored.zip");
const largeZip = join(work, "large.zip");
const tableFreeZip = join(work, "confidential.zip");
// The agency's table as spreadsheets save it again.
const semicolonTable = join(work, "semicolons.csv");
const utf16Table = join(work, "unicode.csv");
const downloads = join(work, "downloads");
mkdirSync(downloads);

let browser;

before(async () => {
  execFileSync("python3", [join(top, "bench", "generate_listing.py"), "20000", generated]);
  execFileSync("python3", ["-c", `
import sys, zipfile
table, deflated, stored, large, table_free, semicolons, utf16 = sys.argv[1:]
rows = open(table, "rb").read().splitlines(keepends=True)
confidential = b"Accession No,Generic Name\\r\\n12345,Substituted alkane\\r\\n"
with zipfile.ZipFile(deflated, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("TSCAINV_122026.csv", b"".join(rows))
    z.writestr("PMNACC_122026.csv", confidential)
with zipfile.ZipFile(stored, "w", zipfile.ZIP_STORED) as z:
    z.writestr("TSCAINV_122026.csv", b"".join(rows))
with zipfile.ZipFile(large, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("2026/TSCAINV_122026.csv", rows[0] + b"".join(rows[1 + i % 20] for i in range(60000)))
with zipfile.ZipFile(table_free, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("PMNACC_122026.csv", confidential)
import csv, io
rows = list(csv.reader(io.StringIO(open(table, encoding="utf-8", newline="").read(), newline="")))
for name, separator, encoding in ((semicolons, ";", "cp1252"), (utf16, "\\t", "utf-16")):
    out = io.StringIO(newline="")
    csv.writer(out, delimiter=separator, lineterminator="\\r\\n").writerows(rows)
    open(name, "wb").write(out.getvalue().encode(encoding, errors="replace"))
`, table, deflatedZip, storedZip, largeZip, tableFreeZip, semicolonTable, utf16Table]);
  browser = await launch(downloads);
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// tsca-convert's outputs for the same listing and options, written to files.
function nativeOutputs(listing, { format = "hpj", endRecords = false, report = false }) {
  const folder = mkdtempSync(join(work, "native-"));
  const args = ["-q", "--format", format];
  if (endRecords) args.push("--end-records");
  if (report) args.push("--report", "tsca-report.tsv");
  execFileSync(tscaConvert, [...args, listing], { cwd: folder });
  const read = (name) => readFileSync(join(folder, name));
  return { library: read("tsca.hpj"), summary: read("tsca.txt").toString("latin1"),
           report: report ? read("tsca-report.tsv") : null };
}

const withoutDate = (summary) => summary.split("\r\n").slice(1).join("\r\n");

// Every request the page makes, as request interception sees it.
async function interceptRequests(page) {
  const requests = [];
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    requests.push(request.url());
    request.continue();
  });
  return requests;
}

async function pageWithRequests() {
  const opened = await openPage(browser, pagePath, downloads);
  const requests = await interceptRequests(opened.page);
  await opened.page.reload({ waitUntil: "load" });
  return { ...opened, requests };
}

const chromiumOnly = { skip: isFirefox && "needs Chromium's DevTools" };

const libraryName = (format) => (format === "jcamp" ? "tsca.jdx" : "tsca.hpj");

const foreign = (requests) => requests.filter((url) => !/^(file|blob|data):/.test(url));

describe("the page's outputs", () => {
  const cases = [
    ["the sample", sample, { format: "hpj" }],
    ["the sample", sample, { format: "hpj", endRecords: true, report: true }],
    ["the sample", sample, { format: "jcamp", report: true }],
    ["a 20,000-line listing", generated, { format: "hpj", report: true }],
    ["a 20,000-line listing", generated, { format: "jcamp", report: true }],
    // The agency's table, by its own name: its edition comes with it.
    ["the agency's table", table, { format: "hpj", report: true }],
    ["the agency's table", table, { format: "jcamp", report: true }],
    // Its download, read inside the ZIP, the browser inflating.
    ["the agency's ZIP", deflatedZip, { format: "jcamp", report: true }],
    ["the agency's ZIP, stored", storedZip, { format: "hpj" }],
    ["a ZIP of 60,000 rows", largeZip, { format: "jcamp" }],
    // Saved again by a spreadsheet.
    ["the table with semicolons in Windows-1252", semicolonTable, { format: "jcamp", report: true }],
    ["the table with tabs in UTF-16", utf16Table, { format: "hpj", report: true }],
  ];
  for (const [what, listing, options] of cases) {
    test(`${what}, ${JSON.stringify(options)}: the bytes of tsca-convert`, async () => {
      const { page, downloads: session, requests } = await pageWithRequests();
      assert.equal(await convert(page, listing, options), "done");
      const saved = await download(page, session, downloads);
      const libraryFile = libraryName(options.format);
      assert.deepEqual(saved, [...(options.report ? ["tsca-report.tsv"] : []), libraryFile,
                               "tsca.txt"].sort());
      const native = nativeOutputs(listing, options);
      const library = readFileSync(join(downloads, libraryFile));
      assert.ok(library.equals(native.library), "the library differs from tsca-convert's");
      if (options.format === "jcamp" && listing === generated) {
        assert.match(library.toString("latin1"),
                     /^##TITLE=.*\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=LINK\r\n##BLOCKS=0+[1-9]/);
      }
      if (options.report) {
        assert.ok(readFileSync(join(downloads, "tsca-report.tsv")).equals(native.report),
                  "the report differs from tsca-convert's");
      }
      const summary = readFileSync(join(downloads, "tsca.txt"), "utf8");
      assert.equal(withoutDate(summary), withoutDate(native.summary));
      assert.equal(await page.$eval("#summary", (pre) => pre.textContent), summary);
      // A ZIP's progress counts the archive's bytes, not the table's: twice
      // when the browser unpacks it first.
      if (listing.endsWith(".zip")) {
        const stages = listing === storedZip ? 1 : 2;
        assert.equal(await page.$eval("#progress", (bar) => [bar.max, bar.value].join()),
                     [stages * statSync(listing).size, stages * statSync(listing).size].join());
      }
      const memory = Number(await page.evaluate(() => document.body.dataset.memory));
      assert.ok(memory > 0 && memory < 64 * 1024 * 1024, `WebAssembly memory ${memory}`);
      assert.deepEqual(foreign(requests), []);
      await page.close();
    });
  }
});

describe("formulas from a table the user has", () => {
  test("the agency's table with a table of formulas: the bytes of tsca-convert", async () => {
    const formulas = join(work, "comptox.csv");
    writeFileSync(formulas, "DTXSID,PREFERRED_NAME,CASRN,MOLECULAR_FORMULA\r\n" +
                            "DTXSID7020637,Formaldehyde,50-00-0,CH2O\r\n" +
                            "DTXSID5021124,Guanidine hydrochloride,50-01-1,CH5N3.ClH\r\n" +
                            "DTXSID9020584,Ethene homopolymer,9002-88-4,(C2H4)x\r\n");
    const { page, downloads: session } = await openPage(browser, pagePath, downloads);
    await (await page.$("#formulas")).uploadFile(formulas);
    assert.equal(await convert(page, table, { format: "jcamp", report: true }), "done");
    await download(page, session, downloads);
    const folder = mkdtempSync(join(work, "native-"));
    execFileSync(tscaConvert, ["-q", "--format", "jcamp", "--report", "tsca-report.tsv",
                               "--formulas", formulas, table], { cwd: folder });
    for (const [mine, theirs] of [["tsca.jdx", "tsca.hpj"], ["tsca-report.tsv", "tsca-report.tsv"]])
      assert.ok(readFileSync(join(downloads, mine)).equals(readFileSync(join(folder, theirs))), mine);
    assert.match(readFileSync(join(downloads, "tsca.jdx"), "latin1"),
                 /##MOLFORM=CH5N3\r\n##\$TSCA MOLFORM=CH5N3\.ClH\r\n##\$TSCA MW=95\.530\r\n/);
    assert.equal(withoutDate(readFileSync(join(downloads, "tsca.txt"), "utf8")),
                 withoutDate(readFileSync(join(folder, "tsca.txt"), "utf8")));
    await page.close();
  });
});

describe("the progress", () => {
  test("one bar over a ZIP's stages and a table of formulas, never back, each its own label",
       async () => {
    const formulas = join(work, "progress-formulas.csv");
    writeFileSync(formulas, "CASRN,MOLECULAR_FORMULA\r\n" +
                            Array.from({ length: 20000 }, (_, i) => `${i}-00-0,CH2O\r\n`).join(""));
    const { page } = await openPage(browser, pagePath, downloads);
    await (await page.$("#formulas")).uploadFile(formulas);
    await page.evaluate(() => {
      const bar = document.getElementById("progress");
      const label = document.getElementById("progress-label");
      window.shown = [];
      new MutationObserver(() => window.shown.push([label.textContent, bar.value / bar.max]))
        .observe(bar, { attributes: true });
    });
    assert.equal(await convert(page, largeZip, { format: "hpj" }), "done");
    // From the first report on: the start empties the bar under the last label.
    const shown = (await page.evaluate(() => window.shown)).filter(([, done]) => done > 0);
    const order = ["Unpacking the listing", "Reading the table of formulas", "Reading the listing"];
    for (let i = 1; i < shown.length; ++i) {
      assert.ok(shown[i][1] >= shown[i - 1][1], `back from ${shown[i - 1]} to ${shown[i]}`);
      assert.ok(order.indexOf(shown[i][0]) >= order.indexOf(shown[i - 1][0]),
                `${shown[i - 1][0]} after ${shown[i][0]}`);
    }
    assert.deepEqual([...new Set(shown.map(([label]) => label))], order);
    assert.equal(shown[shown.length - 1][1], 1);
    await page.close();
  });
});

describe("the summary's date", () => {
  for (const locale of ["en-US", "de-DE"]) {
    test(`is the browser's short date in ${locale}`, chromiumOnly, async () => {
      const { page, session } = await openPage(browser, pagePath, downloads);
      await session.send("Emulation.setLocaleOverride", { locale });
      assert.equal(await convert(page, sample), "done");
      const [first] = (await page.$eval("#summary", (pre) => pre.textContent)).split("\r\n");
      const today = await page.evaluate(() => [
        Intl.DateTimeFormat().resolvedOptions().locale,
        new Intl.DateTimeFormat(undefined, { dateStyle: "short" }).format(new Date()),
      ]);
      assert.equal(today[0], locale);
      assert.equal(first, `TSCA DATA RUN ON ${today[1]}`);
      assert.match(first, locale === "de-DE" ? /\d\d\.\d\d\.\d\d$/ : /\d{1,2}\/\d{1,2}\/\d\d$/);
      await page.close();
    });
  }
});

describe("the network", () => {
  test("the page converts offline", async () => {
    const { page, requests } = await pageWithRequests();
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: "load" });
    assert.equal(await convert(page, sample, { format: "jcamp", report: true }), "done");
    assert.equal((await page.$$("#downloads a")).length, 3);
    assert.deepEqual(foreign(requests), []);
    await page.close();
  });

  test("the count of requests would see one", async () => {
    const probe = await browser.newPage();
    const requests = await interceptRequests(probe);
    await probe.goto("http://tsca.invalid/").catch(() => {});
    assert.deepEqual(foreign(requests), ["http://tsca.invalid/"]);
    await probe.close();
  });
});

// Firefox does not tell a removed file from a changed one: both fail to read
// as "aborted", which the page takes for a file it may no longer read.
const removedMessage = isFirefox ? "File access denied" : "File not found";

describe("a failure", () => {
  const cases = [
    ["removed", (path) => unlinkSync(path), removedMessage],
    ["rewritten", (path) => writeFileSync(path, "RN: 50-00-0 IN: Changed MF: C UV: N\r\n"),
     "File access denied"],
  ];
  for (const [what, change, message] of cases) {
    test(`a listing ${what} after it was chosen is reported and nothing is offered`, async () => {
      const chosen = join(work, `chosen ${what}.dat`);
      copyFileSync(sample, chosen);
      const { page } = await openPage(browser, pagePath, downloads);
      assert.equal(await convert(page, chosen), "done");
      change(chosen);
      assert.equal(await runAgain(page, () => page.click("#convert")), "failed");
      const failure = await page.$eval("#failure", (p) => (p.hidden ? "" : p.textContent));
      assert.ok(failure.includes(`chosen ${what}.dat: ${message}. Nothing was written.`), failure);
      assert.equal((await page.$$("#downloads a")).length, 0);
      assert.equal(await page.$eval("#result", (section) => section.hidden), true);
      await page.close();
    });
  }
});

describe("a ZIP that cannot be converted", () => {
  const damaged = join(work, "damaged.zip");
  const cases = [
    [tableFreeZip, "The conversion failed: confidential.zip: is a ZIP archive without the" +
                   " inventory's table TSCAINV_*.csv (it holds PMNACC_122026.csv). Nothing was" +
                   " written."],
    [damaged, "The conversion failed: damaged.zip: 2026/TSCAINV_122026.csv is damaged: its" +
              " deflated data is not whole. Nothing was written."],
  ];
  for (const [archive, message] of cases) {
    test(`${archive.split("/").pop()} is refused in words, with nothing offered`, async () => {
      const bytes = readFileSync(largeZip);
      for (let at = 200; at < 600; at += 7) bytes[at] ^= 0x5a;
      writeFileSync(damaged, bytes);
      const { page } = await openPage(browser, pagePath, downloads);
      assert.equal(await convert(page, archive), "failed");
      assert.equal(await page.$eval("#failure", (p) => p.textContent), message);
      assert.equal((await page.$$("#downloads a")).length, 0);
      await page.close();
    });
  }
});

describe("a listing that changed after it was chosen", () => {
  const failureText = (page) =>
    page.$eval("#failure", (p) => (p.hidden ? "" : p.textContent));
  const line = "RN: 50-00-0 IN: Changed SN: MF: C UV: N\r\n";

  // An empty listing is never read by the conversion, so only the page's
  // own check can notice that it changed.
  // Firefox keeps an empty file's size and time of change as they were when
  // it was chosen, and reads it as empty: no page can see it filled.
  const cases = [
    ["filled", (path) => writeFileSync(path, line), "File access denied",
     { skip: isFirefox && "Firefox reads an empty file as chosen" }],
    ["removed", (path) => unlinkSync(path), removedMessage, {}],
  ];
  for (const [what, change, message, options] of cases) {
    test(`an empty listing ${what} after it was chosen is not converted`, options, async () => {
      const chosen = join(work, `empty ${what}.dat`);
      writeFileSync(chosen, "");
      const { page } = await openPage(browser, pagePath, downloads);
      assert.equal(await convert(page, chosen), "done");
      change(chosen);
      assert.equal(await runAgain(page, () => page.click("#convert")), "failed");
      assert.equal(await failureText(page),
                   `The conversion failed: empty ${what}.dat: ${message}. Nothing was written.` +
                   " If the file changed after it was chosen, choose it again.");
      assert.equal((await page.$$("#downloads a")).length, 0);
      await page.close();
    });
  }

  test("converts once the same file is chosen again through the chooser", async () => {
    const chosen = join(work, "chosen again.dat");
    copyFileSync(sample, chosen);
    const { page } = await openPage(browser, pagePath, downloads);
    assert.equal(await convert(page, chosen), "done");
    writeFileSync(chosen, line);
    assert.equal(await runAgain(page, () => page.click("#convert")), "failed");
    // The control is emptied, Convert disabled until a file is chosen: the
    // same file then comes as a change, in Firefox too.
    assert.deepEqual(await page.$eval("#listing", (control) => [control.files.length,
                                                               control.value]), [0, ""]);
    assert.equal(await page.$eval("#convert", (button) => button.disabled), true);
    const input = await page.$("#listing");
    assert.equal(await runAgain(page, () => input.uploadFile(chosen)), "done");
    assert.match(await page.$eval("#summary", (pre) => pre.textContent), /Total examined: 1\r?\n/);
    await page.close();
  });

  test("a dropped folder is named as such", chromiumOnly, async () => {
    const folder = join(work, "a folder");
    mkdirSync(folder, { recursive: true });
    const { page, session } = await openPage(browser, pagePath, downloads);
    // After a file was chosen and converted.
    assert.equal(await convert(page, sample), "done");
    await page.evaluate(() => { delete document.body.dataset.state; });
    const zone = await page.$("#drop-zone");
    await zone.evaluate((element) => element.scrollIntoView({ block: "center" }));
    const box = await zone.boundingBox();
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    for (const type of ["dragEnter", "dragOver", "drop"])
      await session.send("Input.dispatchDragEvent", { type, ...at, data });
    assert.equal(await waitForEnd(page), "failed");
    assert.equal(await failureText(page),
                 "A folder cannot be converted: choose the listing file inside it.");
    assert.equal(await page.$eval("#convert", (button) => button.disabled), true);
    // The control names nothing, as no file of it is to be converted.
    assert.equal(await page.$eval("#listing", (control) => control.files.length), 0);
    await page.close();
  });
});

describe("a long run", () => {
  test("shows its progress and is cancelled with nothing offered", async () => {
    // 120 MB of the sample over and over: a few seconds in the page.
    const long = join(work, "long.dat");
    writeFileSync(long, Buffer.concat(Array(50000).fill(readFileSync(sample))));
    const { page } = await openPage(browser, pagePath, downloads);
    await (await page.$("#listing")).uploadFile(long);
    await page.waitForFunction(() => document.getElementById("progress").value > 0);
    const [value, max, shown] = await page.$eval("#progress", (bar) =>
      [bar.value, bar.max, !bar.closest("section").hidden]);
    assert.ok(shown && value > 0 && max === 50000 * readFileSync(sample).length, `${value} of ${max}`);
    assert.equal(await page.evaluate(() => document.activeElement.id), "cancel");
    await page.click("#cancel");
    assert.equal(await page.evaluate(() => document.body.dataset.state), "cancelled");
    // The failure takes the focus from the hidden Cancel.
    assert.equal(await page.evaluate(() => document.activeElement.id), "failure");
    assert.equal(await page.title(), "Cancelled – TSCA");
    assert.equal(await page.$eval("#failure", (p) => p.textContent),
                 "The conversion was cancelled. Nothing was written.");
    assert.equal((await page.$$("#downloads a")).length, 0);
    await page.close();
  });
});

describe("the page itself", () => {
  test("converts a listing dropped on it", async () => {
    const { page } = await openPage(browser, pagePath, downloads);
    await page.evaluate((bytes) => {
      const dropped = new DataTransfer();
      dropped.items.add(new File([new Uint8Array(bytes)], "dropped listing.txt"));
      document.getElementById("drop-zone").dispatchEvent(
        new DragEvent("drop", { dataTransfer: dropped, bubbles: true, cancelable: true }));
    }, [...readFileSync(sample)]);
    assert.equal(await waitForEnd(page), "done");
    assert.equal(await page.$eval("#status", (p) => p.textContent),
                 "Converted dropped listing.txt (2.4 kB): 26 exported, 14 not: 5 polymers," +
                 " 4 unspecified, 5 without a formula.");
    // The file control names the file that was converted.
    assert.equal(await page.$eval("#listing", (input) => input.files[0]?.name),
                 "dropped listing.txt");
    assert.equal(withoutDate(await page.$eval("#summary", (pre) => pre.textContent)),
                 withoutDate(nativeOutputs(sample, {}).summary));
    await page.close();
  });

  test("every control is labelled and reached with the keyboard alone", async () => {
    const { page } = await openPage(browser, pagePath, downloads);
    const unlabelled = await page.evaluate(() =>
      [...document.querySelectorAll("input, button")]
        .filter((control) => !control.labels?.length && !control.textContent.trim())
        .map((control) => control.outerHTML));
    assert.deepEqual(unlabelled, []);
    assert.equal(await page.title(), "TSCA");
    const reached = [];
    for (let i = 0; i < 5; ++i) {
      await page.keyboard.press("Tab");
      reached.push(await page.evaluate(() => document.activeElement.id ||
                                             document.activeElement.value));
    }
    assert.deepEqual(reached, ["listing", "formulas", "hpj", "end-records", "report"]);
    // Choose jcamp with the arrow keys, convert with Enter on the button.
    await page.focus("input[value=hpj]");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.forms[0].elements.format.value), "jcamp");
    assert.equal(await convert(page, sample, { format: "jcamp" }), "done");
    await page.focus("#convert");
    assert.equal(await runAgain(page, () => page.keyboard.press("Enter")), "done");
    await page.close();
  });

  test("is readable 320 px wide", async () => {
    const { page } = await openPage(browser, pagePath, downloads);
    await page.setViewport({ width: 320, height: 800 });
    assert.equal(await convert(page, generated, { report: true }), "done");
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 320),
              "the page scrolls sideways at 320 px");
    await page.close();
  });

  test("follows the dark mode", chromiumOnly, async () => {
    const { page } = await openPage(browser, pagePath, downloads);
    const colours = async () => page.evaluate(() => {
      const style = getComputedStyle(document.body);
      return [style.backgroundColor, style.color];
    });
    const light = await colours();
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    const dark = await colours();
    const brightness = (rgb) => rgb.match(/\d+/g).slice(0, 3).reduce((sum, c) => sum + +c, 0);
    assert.ok(brightness(light[0]) > brightness(light[1]), `light: ${light}`);
    assert.ok(brightness(dark[0]) < brightness(dark[1]), `dark: ${dark}`);
    await page.close();
  });
});

// The reasons table as the page shows it: reason to count.
const shownReasons = (page) => page.$$eval("#reasons tbody tr", (rows) =>
  Object.fromEntries(rows.map((row) => [row.cells[0].textContent,
                                        Number(row.cells[1].textContent.replace(/\D/g, ""))])));

// How many rows of a report name each reason.
function reportReasons(report) {
  const counts = {};
  for (const row of report.toString("latin1").split("\n").slice(1, -1))
    for (const reason of row.split("\t")[1].split(",")) counts[reason] = (counts[reason] || 0) + 1;
  return counts;
}

describe("what was skipped and why", () => {
  test("the table's counts and first rows are the report's", async () => {
    const { page, downloads: session } = await openPage(browser, pagePath, downloads);
    for (const format of ["hpj", "jcamp"]) {
      assert.equal(await convert(page, generated, { format, report: true }), "done");
      await download(page, session, downloads);
      const report = readFileSync(join(downloads, "tsca-report.tsv"));
      const named = reportReasons(report);
      const shown = await shownReasons(page);
      // Every reason the report knows has a row, those it did not find at 0.
      assert.equal(Object.keys(shown).length, format === "jcamp" ? 19 : 15);
      for (const [reason, count] of Object.entries(shown))
        assert.equal(count, named[reason] || 0, `${format}: ${reason}`);
      for (const reason of Object.keys(named)) assert.ok(reason in shown, reason);
      const rows = await page.$$eval("#report-rows tbody tr", (all) =>
        all.map((row) => [...row.cells].map((cell) => cell.textContent).join("\t")));
      assert.deepEqual(rows, report.toString("latin1").split("\n").slice(1, 11));
    }
    // Without the report's box ticked the page still shows them, and offers
    // no report.
    const counts = await shownReasons(page);
    assert.equal(await convert(page, generated, { format: "jcamp" }), "done");
    assert.deepEqual(await shownReasons(page), counts);
    assert.deepEqual(await page.$$eval("#downloads a", (all) => all.map((a) => a.download)),
                     ["tsca.jdx", "tsca.txt"]);
    await page.close();
  });

  test("a file that is no listing is said to be one, and its files are offered", async () => {
    const picture = join(work, "picture.png");
    writeFileSync(picture, Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"),
                                          Buffer.alloc(3000, 7)]));
    const { page } = await openPage(browser, pagePath, downloads);
    const warning = () => page.$eval("#no-listing", (p) => (p.hidden ? "" : p.textContent));
    assert.equal(await convert(page, picture), "done");
    assert.equal(await warning(),
                 "No line of picture.png looked like a listing (RN: ... IN: ... MF: ...), nor was" +
                 " it an inventory table (CSV with the columns CASRN and ChemName): is it the" +
                 " right file?");
    assert.equal((await page.$$("#downloads a")).length, 2);
    // Announced with the result: the status does not say "Converted" alone.
    assert.equal(await page.$eval("#status", (p) => p.textContent),
                 "Converted picture.png (3 kB): 0 exported, 1 not: 1 without a formula. " +
                 (await warning()));
    assert.equal(await convert(page, sample), "done");
    assert.equal(await warning(), "");
    await page.close();
  });

  test("the chooser dismissed starts nothing, and the files on offer stay", async () => {
    const { page } = await openPage(browser, pagePath, downloads);
    assert.equal(await convert(page, sample), "done");
    const before = await page.$eval("#status", (p) => p.textContent);
    // Esc or Cancel in the chooser: "cancel" with the File already chosen.
    await page.evaluate(() => {
      const input = document.getElementById("listing");
      input.dispatchEvent(new Event("cancel"));
      input.dispatchEvent(new Event("change"));
    });
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await page.evaluate(() => document.body.dataset.state), "done");
    assert.equal(await page.$eval("#status", (p) => p.textContent), before);
    assert.equal((await page.$$("#downloads a")).length, 2);
    await page.close();
  });

  test("sizes under 1 kB are in bytes", async () => {
    const one = join(work, "one clean line.dat");
    writeFileSync(one, "RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV:\r\n");
    const empty = join(work, "empty.dat");
    writeFileSync(empty, "");
    const { page } = await openPage(browser, pagePath, downloads);
    const sizes = () => page.$$eval("#downloads li", (all) => all.map((item) => item.textContent));
    assert.equal(await convert(page, one, { report: true }), "done");
    // The report of a listing with nothing to report is its header alone.
    assert.ok((await sizes()).includes("tsca-report.tsv (41 bytes)"), await sizes());
    assert.equal(await convert(page, empty), "done");
    assert.equal((await sizes())[0], "tsca.hpj (0 bytes)");
    assert.equal(await convert(page, generated), "done");
    assert.match((await sizes())[0], /^tsca\.hpj \(\d+(\.\d)? MB\)$/);
    await page.close();
  });
});

describe("files that match the form", () => {
  test("an option changed after a run marks the files, and Convert makes them anew", async () => {
    const { page, downloads: session } = await openPage(browser, pagePath, downloads);
    const shown = () => page.evaluate(() => ({
      madeWith: document.getElementById("made-with").textContent,
      stale: document.getElementById("stale").hidden ? "" : document.getElementById("stale").textContent,
      names: [...document.querySelectorAll("#downloads a")].map((a) => a.download),
    }));
    assert.equal(await convert(page, sample), "done");
    assert.deepEqual(await shown(), {
      madeWith: "Made from tscainv.dat with hpj, no ##END= lines, no report.", stale: "",
      names: ["tsca.hpj", "tsca.txt"] });
    await setOptions(page, { format: "jcamp", report: true });
    const marked = await shown();
    assert.equal(marked.stale, "The options have changed to jcamp, the report since these files" +
                 " were made: press Convert to make them with the new options.");
    assert.deepEqual(marked.names, ["tsca.hpj", "tsca.txt"]);
    // Back as they were, the files match the form again.
    await setOptions(page, { format: "hpj" });
    assert.equal((await shown()).stale, "");
    await setOptions(page, { format: "jcamp", report: true });
    assert.equal(await runAgain(page, () => page.click("#convert")), "done");
    assert.deepEqual(await shown(), {
      madeWith: "Made from tscainv.dat with jcamp, the report.", stale: "",
      names: ["tsca.jdx", "tsca.txt", "tsca-report.tsv"] });
    await download(page, session, downloads);
    const native = nativeOutputs(sample, { format: "jcamp", report: true });
    assert.ok(readFileSync(join(downloads, "tsca.jdx")).equals(native.library));
    assert.ok(readFileSync(join(downloads, "tsca-report.tsv")).equals(native.report));
    await page.close();
  });

  test("the end-records box follows the format on load, on change and after a reload", async () => {
    const { page } = await openPage(browser, pagePath, downloads);
    const form = () => page.evaluate(() => [document.forms[0].elements.format.value,
                                            document.getElementById("end-records").disabled]);
    assert.deepEqual(await form(), ["hpj", false]);
    await setOptions(page, { format: "hpj", endRecords: true });
    await setOptions(page, { format: "jcamp", endRecords: true });
    assert.deepEqual(await form(), ["jcamp", true]);
    await page.reload({ waitUntil: "load" });
    const [format, disabled] = await form();
    assert.equal(disabled, format !== "hpj");
    // Firefox gives the form back as it was left; the page must follow it.
    if (isFirefox) assert.equal(format, "jcamp");
    assert.equal(await page.$eval("#convert", (button) => button.disabled), true);
    await page.close();
  });
});

describe("every step in view", () => {
  for (const [width, height] of [[375, 667], [1280, 800]]) {
    test(`at ${width}×${height} the progress and then the result are in view and focused`,
         async () => {
      const { page } = await openPage(browser, pagePath, downloads);
      await page.setViewport({ width, height });
      // Seen from inside the page as the run starts and ends.
      await page.evaluate(() => {
        const inView = (id) => {
          const box = document.getElementById(id).getBoundingClientRect();
          return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;
        };
        window.seen = [];
        new MutationObserver(() => {
          const state = document.body.dataset.state;
          if (!state) return;
          window.seen.push({ state, focus: document.activeElement.id, title: document.title,
                             progress: inView("progress"), cancel: inView("cancel"),
                             heading: inView("result-heading") });
        }).observe(document.body, { attributes: true, attributeFilter: ["data-state"] });
        window.said = [];
        const status = document.getElementById("status");
        new MutationObserver(() => window.said.push(status.textContent))
          .observe(status, { childList: true, characterData: true, subtree: true });
      });
      assert.equal(await convert(page, sample, { report: true }), "done");
      const seen = await page.evaluate(() => window.seen);
      assert.deepEqual(seen[0], { state: "running", focus: "cancel", title: "Converting tscainv.dat – TSCA",
                                  progress: true, cancel: true, heading: false });
      assert.deepEqual(seen.at(-1), { state: "done", focus: "result", title: "Converted tscainv.dat – TSCA",
                                      progress: false, cancel: false, heading: true });
      // The counts are said once, when the run ends.
      assert.deepEqual(await page.evaluate(() => window.said), [
        "Converting tscainv.dat…",
        "Converted tscainv.dat (2.4 kB): 26 exported, 14 not: 5 polymers, 4 unspecified, 5 " +
        "without a formula."]);
      // The keyboard goes on from the result: the first download.
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => document.activeElement.download), "tsca.hpj");
      await page.close();
    });
  }
});

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The Theil–Sen estimate of the growth per step of `readings`.
function medianSlope(readings) {
  const slopes = [];
  for (let i = 0; i < readings.length; ++i)
    for (let j = i + 1; j < readings.length; ++j)
      slopes.push((readings[j] - readings[i]) / (j - i));
  return median(slopes);
}

describe("memory over many runs", () => {
  test("ten runs in one tab hold one run's outputs, not ten", async () => {
    const listing = join(work, "memory.dat");
    execFileSync("python3", [join(top, "bench", "generate_listing.py"), "200000", listing]);
    const native = nativeOutputs(listing, { report: true });
    const outputs = (native.library.length + native.report.length) / (1 << 20);
    const { page } = await openPage(browser, pagePath, downloads);
    const held = [];
    const pages = [];
    for (let run = 1; run <= 10; ++run) {
      assert.equal(await convert(page, listing, { report: true }), "done");
      // Runs in quick succession: a Blob the page's script held would
      // wait for its collector, in Firefox for seconds of idle tab.
      await new Promise((resolve) => setTimeout(resolve, 500));
      const { processes, pages: inPages, disk } = browserMemory(browser);
      held.push(processes + disk);
      pages.push(inPages);
    }
    const mib = (readings) => readings.map((reading) => reading.toFixed(0)).join(", ");
    console.log(`${outputs.toFixed(0)} MiB of outputs a run; the browser held, MiB: ` +
                `${mib(held)}; its pages' processes: ${mib(pages)}`);
    // What the page itself holds after a run is the last run's outputs, as
    // after the first run: earlier runs' outputs that wait there for a
    // collection (Firefox's tab held up to three more) lift the readings
    // that follow, their median included.
    const pagesMore = median(pages.slice(1)) - pages[0];
    assert.ok(pagesMore < outputs / 2,
              `the pages' processes held ${pagesMore.toFixed(0)} MiB more than after the first ` +
              `run, against ${outputs.toFixed(0)} MiB of outputs a run`);
    // Each run's outputs kept would add them up, a growth of one run's
    // outputs a run; released, the browser holds the last run's and noise
    // of ±100 MiB from reading to reading (Firefox settles a run later
    // than Chromium). The trend from the second run on, as the median of
    // the slopes between every two readings, is not moved by a few wild
    // ones as a least-squares slope or a largest reading would be.
    const growth = medianSlope(held.slice(1));
    assert.ok(growth < outputs / 2,
              `grew by ${growth.toFixed(1)} MiB a run, against ${outputs.toFixed(0)} MiB of ` +
              "outputs a run");
    await page.close();
  });
});

// tsca.html from disk in Debian's headless Chromium: the same bytes as
// tsca-convert, the browser's own short date, no connection of any kind,
// no request of its own, the failures in words, and a page usable by keyboard, narrow and dark.
// Usage: TSCA_PAGE=tsca.html TSCA_CONVERT=tsca-convert node --test page_test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { convert, download, launch, openPage, runAgain, waitForEnd } from "./browser.mjs";

const top = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pagePath = resolve(process.env.TSCA_PAGE);
const tscaConvert = resolve(process.env.TSCA_CONVERT);
const work = mkdtempSync(join(tmpdir(), "tsca-page-test-"));
const sample = join(top, "examples", "tscainv.dat");
const generated = join(work, "generated.dat");
const downloads = join(work, "downloads");
mkdirSync(downloads);

let browser;

before(async () => {
  execFileSync("python3", [join(top, "bench", "generate_listing.py"), "20000", generated]);
  browser = await launch();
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

const foreign = (requests) => requests.filter((url) => !/^(file|blob|data):/.test(url));

describe("the page's outputs", () => {
  const cases = [
    ["the sample", sample, { format: "hpj" }],
    ["the sample", sample, { format: "hpj", endRecords: true, report: true }],
    ["the sample", sample, { format: "jcamp", report: true }],
    ["a 20,000-line listing", generated, { format: "hpj", report: true }],
    ["a 20,000-line listing", generated, { format: "jcamp", report: true }],
  ];
  for (const [what, listing, options] of cases) {
    test(`${what}, ${JSON.stringify(options)}: the bytes of tsca-convert`, async () => {
      const { page, downloads: session, requests } = await pageWithRequests();
      assert.equal(await convert(page, listing, options), "done");
      const saved = await download(page, session, downloads);
      assert.deepEqual(saved, options.report
        ? ["tsca-report.tsv", "tsca.hpj", "tsca.txt"] : ["tsca.hpj", "tsca.txt"]);
      const native = nativeOutputs(listing, options);
      const library = readFileSync(join(downloads, "tsca.hpj"));
      assert.ok(library.equals(native.library), "the library differs from tsca-convert's");
      if (options.format === "jcamp") {
        assert.match(library.toString("latin1"),
                     /^##TITLE=.*\r\n##JCAMP-DX=4.24 \$\$[^\r]*\r\n##DATA TYPE=LINK\r\n##BLOCKS=0+[1-9]/);
      }
      if (options.report) {
        assert.ok(readFileSync(join(downloads, "tsca-report.tsv")).equals(native.report),
                  "the report differs from tsca-convert's");
      }
      const summary = readFileSync(join(downloads, "tsca.txt"), "utf8");
      assert.equal(withoutDate(summary), withoutDate(native.summary));
      assert.equal(await page.$eval("#summary", (pre) => pre.textContent), summary);
      const memory = Number(await page.evaluate(() => document.body.dataset.memory));
      assert.ok(memory > 0 && memory < 64 * 1024 * 1024, `WebAssembly memory ${memory}`);
      assert.deepEqual(foreign(requests), []);
      await page.close();
    });
  }
});

describe("the summary's date", () => {
  for (const locale of ["en-US", "de-DE"]) {
    test(`is the browser's short date in ${locale}`, async () => {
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

describe("a failure", () => {
  const cases = [
    ["removed", (path) => unlinkSync(path), "File not found"],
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

describe("a listing that changed after it was chosen", () => {
  const failureText = (page) =>
    page.$eval("#failure", (p) => (p.hidden ? "" : p.textContent));
  const line = "RN: 50-00-0 IN: Changed SN: MF: C UV: N\r\n";

  // An empty listing is never read by the conversion, so only the page's
  // own check can notice that it changed.
  const cases = [
    ["filled", (path) => writeFileSync(path, line), "File access denied"],
    ["removed", (path) => unlinkSync(path), "File not found"],
  ];
  for (const [what, change, message] of cases) {
    test(`an empty listing ${what} after it was chosen is not converted`, async () => {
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
    // The chooser gives the same file again: the input fires "cancel".
    const input = await page.$("#listing");
    assert.equal(await runAgain(page, () => input.uploadFile(chosen)), "done");
    assert.match(await page.$eval("#summary", (pre) => pre.textContent), /Total examined: 1\r?\n/);
    await page.close();
  });

  test("a dropped folder is named as such", async () => {
    const folder = join(work, "a folder");
    mkdirSync(folder, { recursive: true });
    const { page, session } = await openPage(browser, pagePath, downloads);
    const zone = await page.$("#drop-zone");
    const box = await zone.boundingBox();
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    for (const type of ["dragEnter", "dragOver", "drop"])
      await session.send("Input.dispatchDragEvent", { type, ...at, data });
    assert.equal(await waitForEnd(page), "failed");
    assert.equal(await failureText(page),
                 "A folder cannot be converted: choose the listing file inside it.");
    assert.equal(await page.$eval("#convert", (button) => button.disabled), true);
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
    await page.click("#cancel");
    assert.equal(await page.evaluate(() => document.body.dataset.state), "cancelled");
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
                 "Converted dropped listing.txt.");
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
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press("Tab");
      reached.push(await page.evaluate(() => document.activeElement.id ||
                                             document.activeElement.value));
    }
    assert.deepEqual(reached, ["listing", "hpj", "end-records", "report"]);
    // Choose jcamp with the arrow keys, convert with Enter on the button.
    await page.focus("input[value=hpj]");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.forms[0].elements.format.value), "jcamp");
    assert.equal(await convert(page, sample, { format: "jcamp" }), "done");
    await page.focus("#convert");
    assert.equal(await runAgain(page, () => page.keyboard.press("Enter")), "done");
    await page.close();
  });

  test("is readable 320 px wide and follows the dark mode", async () => {
    const { page } = await openPage(browser, pagePath, downloads);
    await page.setViewport({ width: 320, height: 800 });
    assert.equal(await convert(page, generated, { report: true }), "done");
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 320),
              "the page scrolls sideways at 320 px");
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

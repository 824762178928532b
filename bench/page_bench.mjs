// The page against the native converter: the time from choosing a listing
// to the downloads being offered, in Debian's headless Chromium; the peak
// of the page's WebAssembly memory; and the browser's own floor for the
// same bytes: the listing read in the page's slices and as many output bytes
// as the run wrote put into Blobs by the page's file store, with no
// conversion between.
// Usage: node bench/page_bench.mjs PAGE LISTING RUNS FORMAT OUTPUT_BYTES
// Prints one JSON object: medians and every run in ms, and the memory.
import { readFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { convert, launch, openPage } from "../tests/web/browser.mjs";

const [pagePath, listing, runs = "5", format = "hpj", outputBytes = "0"] = process.argv.slice(2);
const store = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../web/file_store.js"),
                           "utf8");

// The floor's worker: the page's store, the converter's 100 kB writes.
const floorWorker = `${store}
self.onmessage = ({ data: { listing, outputBytes } }) => {
  const reader = new FileReaderSync();
  const files = new FileStore({ readSlice: (blob, start, end) =>
    new Uint8Array(reader.readAsArrayBuffer(blob.slice(start, end))) });
  files.addInput("in", listing);
  const input = files.open("in", false);
  const output = files.open("out", true);
  const buffer = new Uint8Array(102400);
  let left = outputBytes;
  while (files.read(input, buffer) > 0) {}
  while (left > 0) {
    const part = Math.min(left, buffer.length);
    files.write(output, buffer.subarray(0, part));
    left -= part;
  }
  postMessage(files.output("out").size);
};`;

async function floorRun(browser) {
  const tab = await browser.newPage();
  await tab.goto("about:blank");
  await tab.evaluate((source) => {
    const input = document.createElement("input");
    input.type = "file";
    document.body.append(input);
    input.onchange = () => {
      const worker = new Worker(URL.createObjectURL(new Blob([source])));
      worker.onmessage = () => { document.title = "done"; };
      worker.postMessage({ listing: input.files[0], outputBytes: window.outputBytes });
    };
  }, floorWorker);
  await tab.evaluate((bytes) => { window.outputBytes = bytes; }, Number(outputBytes));
  const start = performance.now();
  await (await tab.$("input")).uploadFile(listing);
  await tab.waitForFunction(() => document.title === "done", { timeout: 600000, polling: 20 });
  const took = performance.now() - start;
  await tab.close();
  return took;
}

const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
const rounded = (times) => times.map((t) => Number(t.toFixed(1)));

const folder = mkdtempSync(join(tmpdir(), "tsca-page-bench-"));
const browser = await launch();
try {
  const page = [];
  const floor = [];
  let memory = 0;
  // The first round warms the browser up, as hyperfine's warm-up does natively.
  for (let run = 0; run <= Number(runs); ++run) {
    const { page: tab } = await openPage(browser, pagePath, folder);
    const start = performance.now();
    const state = await convert(tab, listing, { format });
    const took = performance.now() - start;
    if (state !== "done") throw new Error(`the run ended ${state}`);
    memory = Math.max(memory, Number(await tab.evaluate(() => document.body.dataset.memory)));
    await tab.close();
    const floorTook = await floorRun(browser);
    if (run > 0) {
      page.push(took);
      floor.push(floorTook);
    }
  }
  console.log(JSON.stringify({
    page_ms: Number(median(page).toFixed(1)), page_runs_ms: rounded(page),
    floor_ms: Number(median(floor).toFixed(1)), floor_runs_ms: rounded(floor),
    wasm_memory_bytes: memory,
  }));
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}

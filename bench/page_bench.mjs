// The page against the native converter: the time from choosing a listing
// to the downloads being offered, in Debian's headless Chromium, and the
// peak of the page's WebAssembly memory.
// Usage: node bench/page_bench.mjs PAGE LISTING RUNS [FORMAT]
// Prints one JSON object: the median and every run in ms, and the memory.
import { launch, openPage, convert } from "../tests/web/browser.mjs";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [page, listing, runs = "5", format = "hpj"] = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), "tsca-page-bench-"));
const browser = await launch();
try {
  const times = [];
  let memory = 0;
  // The first run warms the page up, as hyperfine's warm-up does natively.
  for (let run = 0; run <= Number(runs); ++run) {
    const { page: tab } = await openPage(browser, page, folder);
    const start = performance.now();
    const state = await convert(tab, listing, { format });
    const took = performance.now() - start;
    if (state !== "done") throw new Error(`the run ended ${state}`);
    memory = Math.max(memory, Number(await tab.evaluate(() => document.body.dataset.memory)));
    if (run > 0) times.push(took);
    await tab.close();
  }
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(JSON.stringify({ median_ms: Number(median.toFixed(1)),
                               runs_ms: times.map((t) => Number(t.toFixed(1))),
                               wasm_memory_bytes: memory }));
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}

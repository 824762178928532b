// The browser's memory over many runs of the page in one tab: after each
// run, the proportional set size of all the browser's processes, of those
// that run pages, and what its profile keeps on disk, in MiB. TSCA_BROWSER picks the browser
// (tests/web/browser.mjs).
// Usage: node bench/page_memory.mjs PAGE LISTING [RUNS] [PAUSE_MS]
//   PAUSE_MS: the wait after each run before measuring (default 1000).
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { browserMemory, browserName, convert, launch, openPage } from "../tests/web/browser.mjs";

const [pagePath, listing, runs = "10", pause = "1000"] = process.argv.slice(2);
const downloads = mkdtempSync(join(tmpdir(), "tsca-memory-"));
const browser = await launch(downloads);
try {
  const { page } = await openPage(browser, pagePath, downloads);
  console.log(`${browserName}, ${pause} ms after each run: run, processes MiB, disk MiB, ` +
              "total MiB, pages' processes MiB");
  for (let run = 1; run <= Number(runs); ++run) {
    const state = await convert(page, listing, { report: true });
    if (state !== "done") throw new Error(`run ${run} ended ${state}`);
    await new Promise((resolve) => setTimeout(resolve, Number(pause)));
    const { processes, pages, disk } = browserMemory(browser);
    console.log(`${run}, ${processes.toFixed(0)}, ${disk.toFixed(0)}, ` +
                `${(processes + disk).toFixed(0)}, ${pages.toFixed(0)}`);
  }
} finally {
  await browser.close();
  rmSync(downloads, { recursive: true, force: true });
}

// The README's pictures of the page: before a conversion, and after one of
// the sample with the report, in light and in dark mode at a phone's width.
// Usage: node tests/web/screenshots.mjs PAGE LISTING FOLDER
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { convert, launch, openPage } from "./browser.mjs";

const [pagePath, listing, folder] = process.argv.slice(2);
const downloads = mkdtempSync(join(tmpdir(), "tsca-shots-"));
const browser = await launch();
try {
  const { page } = await openPage(browser, pagePath, downloads);
  await page.setViewport({ width: 760, height: 600 });
  await page.screenshot({ path: join(folder, "page.png"), fullPage: true });
  await convert(page, listing, { report: true });
  await page.screenshot({ path: join(folder, "page-converted.png"), fullPage: true });
  await page.setViewport({ width: 320, height: 600 });
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await page.screenshot({ path: join(folder, "page-dark-320.png"), fullPage: true });
  for (const name of ["page.png", "page-converted.png", "page-dark-320.png"]) {
    console.log(join(folder, name));
  }
} finally {
  await browser.close();
  rmSync(downloads, { recursive: true, force: true });
}

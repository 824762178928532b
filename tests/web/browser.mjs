// Debian's Chromium, headless, as the page's tests and benchmark drive it:
// a fresh profile, nothing of its own on the network, and downloads saved
// where the caller says.
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

export const chromium = process.env.TSCA_CHROMIUM || "/usr/bin/chromium";

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "tsca-chromium-"));
  const args = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`,
  ];
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                           defaultViewport: { width: 900, height: 1000 } });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

export function pageUrl(path) {
  return pathToFileURL(path).href;
}

// Opens the page with the downloads going into `folder` and the DevTools
// session at hand for the emulations.
export async function openPage(browser, path, folder) {
  const page = await browser.newPage();
  const session = await page.createCDPSession();
  const downloads = await browser.target().createCDPSession();
  await downloads.send("Browser.setDownloadBehavior", {
    behavior: "allow", downloadPath: folder, eventsEnabled: true,
  });
  await page.goto(pageUrl(path), { waitUntil: "load" });
  return { page, session, downloads };
}

// Chooses `listing` in the file input and waits for the run to end, as the
// page's state tells: "done", "failed" or "cancelled".
export async function convert(page, listing, { format = "hpj", endRecords = false,
                                               report = false } = {}) {
  await page.evaluate(({ format, endRecords, report }) => {
    document.querySelector(`input[name=format][value=${format}]`).click();
    document.getElementById("end-records").checked = endRecords;
    document.getElementById("report").checked = report;
    // Choosing the same file again must be a change too.
    document.getElementById("listing").value = "";
    delete document.body.dataset.state;
  }, { format, endRecords, report });
  const input = await page.$("#listing");
  await input.uploadFile(listing);
  return waitForEnd(page);
}

// Starts another run on the chosen file by `start` (a click, a key) and
// waits for its end as waitForEnd does.
export async function runAgain(page, start) {
  await page.evaluate(() => delete document.body.dataset.state);
  await start();
  return waitForEnd(page);
}

export async function waitForEnd(page, timeout = 600000) {
  await page.waitForFunction(() => ["done", "failed", "cancelled"]
    .includes(document.body.dataset.state), { timeout, polling: 20 });
  return page.evaluate(() => document.body.dataset.state);
}

// Clicks every download link and waits until the files are saved into
// `folder`; returns their names as the browser saved them. `downloads` is the
// browser's session that openPage gave.
export async function download(page, downloads, folder) {
  for (const name of readdirSync(folder)) rmSync(join(folder, name), { force: true });
  const links = await page.$$("#downloads a");
  let progress;
  const finished = new Promise((resolve, reject) => {
    let left = links.length;
    if (left === 0) resolve();
    progress = (event) => {
      if (event.state === "canceled") reject(new Error("a download was cancelled"));
      if (event.state === "completed" && --left === 0) resolve();
    };
    downloads.on("Browser.downloadProgress", progress);
  });
  for (const link of links) await link.click();
  try {
    await finished;
  } finally {
    downloads.off("Browser.downloadProgress", progress);
  }
  return readdirSync(folder).sort();
}

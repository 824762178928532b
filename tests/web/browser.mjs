// The browsers the page's tests and benchmark drive: Debian's Chromium
// through its DevTools protocol, and Debian's Firefox ESR through WebDriver
// BiDi, as TSCA_BROWSER says ("chromium", the default, or "firefox"). Each
// gets a fresh profile, nothing of its own on the network, and saves
// downloads where the caller says.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

export const browserName = process.env.TSCA_BROWSER || "chromium";
export const isFirefox = browserName === "firefox";
export const chromium = process.env.TSCA_CHROMIUM || "/usr/bin/chromium";
export const firefox = process.env.TSCA_FIREFOX || "/usr/bin/firefox-esr";

// Firefox takes its download folder when it starts.
let firefoxDownloads = null;

// `downloads`: where Firefox saves them (Chromium is told per page).
export async function launch(downloads = null) {
  const profile = mkdtempSync(join(tmpdir(), `tsca-${browserName}-`));
  if (isFirefox && downloads === null) downloads = join(profile, "downloads");
  let browser;
  if (isFirefox) {
    firefoxDownloads = downloads;
    browser = await puppeteer.launch({
      browser: "firefox", executablePath: firefox, headless: true, userDataDir: profile,
      defaultViewport: { width: 900, height: 1000 },
      extraPrefsFirefox: {
        "browser.download.folderList": 2,
        "browser.download.dir": downloads,
        "browser.download.useDownloadDir": true,
        "browser.download.always_ask_before_handling_new_types": false,
        "browser.download.alwaysOpenPanel": false,
        "browser.download.start_downloads_in_tmp_dir": false,
        "network.captive-portal-service.enabled": false,
        "app.update.enabled": false,
      },
    });
  } else {
    const args = [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      `--user-data-dir=${profile}`,
    ];
    browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                       defaultViewport: { width: 900, height: 1000 } });
  }
  browser.profile = profile;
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

// Opens the page with the downloads going into `folder` (for Firefox, the
// folder it was launched with) and, in Chromium, the DevTools sessions at
// hand for the emulations and the downloads.
export async function openPage(browser, path, folder) {
  const page = await browser.newPage();
  let session = null;
  let downloads = null;
  if (isFirefox) {
    if (folder !== firefoxDownloads) throw new Error("Firefox saves downloads where it was launched to");
  } else {
    session = await page.createCDPSession();
    downloads = await browser.target().createCDPSession();
    await downloads.send("Browser.setDownloadBehavior", {
      behavior: "allow", downloadPath: folder, eventsEnabled: true,
    });
  }
  await page.goto(pageUrl(path), { waitUntil: "load" });
  return { page, session, downloads };
}

// Sets the form as a user would leave it before choosing a file.
export async function setOptions(page, { format = "hpj", endRecords = false, report = false } = {}) {
  await page.evaluate(({ format, endRecords, report }) => {
    document.querySelector(`input[name=format][value=${format}]`).click();
    const ended = document.getElementById("end-records");
    if (ended.checked !== endRecords) ended.click();
    const reported = document.getElementById("report");
    if (reported.checked !== report) reported.click();
  }, { format, endRecords, report });
}

// Chooses `listing` in the file input and waits for the run to end, as the
// page's state tells: "done", "failed" or "cancelled".
export async function convert(page, listing, options = {}) {
  await setOptions(page, options);
  await page.evaluate(() => {
    // Choosing the same file again must be a change too.
    document.getElementById("listing").value = "";
    delete document.body.dataset.state;
  });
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
// `folder`; returns their names as the browser saved them. `downloads` is
// Chromium's session that openPage gave.
export async function download(page, downloads, folder) {
  for (const name of readdirSync(folder)) rmSync(join(folder, name), { force: true });
  const links = await page.$$("#downloads a");
  if (isFirefox) {
    const names = await page.$$eval("#downloads a", (all) => all.map((a) => a.download));
    for (const link of links) await link.click();
    // Firefox writes a file under its name as it goes: done when every file
    // is there, no partial file is left and the sizes hold still.
    let last = "";
    for (const deadline = Date.now() + 120000; Date.now() < deadline;) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      const present = readdirSync(folder);
      if (present.some((name) => name.endsWith(".part")) ||
          !names.every((name) => present.includes(name))) continue;
      const now = present.map((name) => name + statSync(join(folder, name)).size).join();
      if (now === last) return present.sort();
      last = now;
    }
    throw new Error("the downloads did not finish");
  }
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

// A process that runs pages and their workers: Chromium's renderers,
// Firefox's content processes. Chromium writes its arguments anew as one
// string, so the command line is searched as text.
const pageProcess = (command) =>
  command.includes("--type=renderer") || command.includes("-isForBrowser");

// The memory the browser holds, in MiB: the proportional set size of all its
// processes, and of those among them that run pages (`pages`), and what its
// profile keeps on disk (Chromium moves large Blobs there).
export function browserMemory(browser) {
  const parents = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // The process ended meanwhile.
    }
  }
  const family = [browser.process().pid];
  for (let i = 0; i < family.length; ++i)
    for (const [pid, parent] of parents) if (parent === family[i]) family.push(pid);
  let kib = 0;
  let pageKib = 0;
  for (const pid of family) {
    try {
      const pss = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+)/m);
      if (!pss) continue;
      kib += Number(pss[1]);
      if (pageProcess(readFileSync(`/proc/${pid}/cmdline`, "utf8")))
        pageKib += Number(pss[1]);
    } catch {
      // As above.
    }
  }
  return { processes: kib / 1024, pages: pageKib / 1024,
           disk: folderSize(browser.profile) / (1 << 20) };
}

function folderSize(folder) {
  let bytes = 0;
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    try {
      bytes += entry.isDirectory() ? folderSize(path) : statSync(path).size;
    } catch {
      // A file the browser removed meanwhile.
    }
  }
  return bytes;
}

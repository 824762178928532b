// The page: chooses the listing, runs the conversion in a worker, and
// offers the outputs for download.
"use strict";

(() => {
  const form = document.getElementById("convert-form");
  const input = document.getElementById("listing");
  const dropZone = document.getElementById("drop-zone");
  const convertButton = document.getElementById("convert");
  const cancelButton = document.getElementById("cancel");
  const endRecords = form.elements["end-records"];
  const progressSection = document.getElementById("progress-section");
  const progress = document.getElementById("progress");
  const progressText = document.getElementById("progress-text");
  const status = document.getElementById("status");
  const failure = document.getElementById("failure");
  const result = document.getElementById("result");
  const madeWith = document.getElementById("made-with");
  const stale = document.getElementById("stale");
  const summary = document.getElementById("summary");
  const noListing = document.getElementById("no-listing");
  const reasonsBody = document.querySelector("#reasons tbody");
  const reportRowsPart = document.getElementById("report-rows-part");
  const reportRowsBody = document.querySelector("#report-rows tbody");
  const downloads = document.getElementById("downloads");
  const title = document.title;

  // The worker's script is part of this page: a worker from a blob: URL is
  // the one kind a page opened from disk may start.
  const workerUrl = URL.createObjectURL(
    new Blob([document.getElementById("worker-source").textContent],
             { type: "text/javascript" }));

  let listing = null;
  // The listing's size and time of change when it was chosen.
  let chosenAs = null;
  let worker = null;
  // The offered files' URLs, the page's only hold on their Blobs.
  let downloadUrls = [];
  // The options that made the files on offer.
  let offeredWith = null;

  function size(bytes) {
    if (bytes < 1000) return bytes === 1 ? "1 byte" : bytes.toLocaleString() + " bytes";
    const [value, unit] = bytes < 1e6 ? [bytes / 1e3, " kB"] : [bytes / 1e6, " MB"];
    return value.toLocaleString(undefined, { maximumFractionDigits: 1 }) + unit;
  }

  function count(n, one, many = one) {
    return n.toLocaleString() + " " + (n === 1 ? one : many);
  }

  function chosenOptions() {
    const format = form.elements.format.value;
    return {
      format,
      endRecords: format === "hpj" && endRecords.checked,
      report: form.elements.report.checked,
    };
  }

  function describe({ format, endRecords: ended, report }) {
    const parts = [format];
    if (format === "hpj") parts.push(ended ? "##END= lines" : "no ##END= lines");
    parts.push(report ? "the report" : "no report");
    return parts.join(", ");
  }

  // The end records belong to hpj only: jcamp blocks always end with one.
  // Derived from the format whenever it may have changed, a browser's
  // restoring the form after a reload included.
  function syncForm() {
    endRecords.disabled = form.elements.format.value !== "hpj";
    markStale();
  }

  // The files on offer are what the options were when they were made; once
  // the form says otherwise they are marked as such, never swapped unasked.
  function markStale() {
    if (!offeredWith) return;
    const now = chosenOptions();
    const same = now.format === offeredWith.format && now.report === offeredWith.report &&
                 now.endRecords === offeredWith.endRecords;
    stale.hidden = same;
    stale.textContent = same ? "" : "The options have changed to " + describe(now) +
      " since these files were made: press Convert to make them with the new options.";
    downloads.classList.toggle("outdated", !same);
  }

  function setTitle(state) {
    document.title = state ? state + " – " + title : title;
  }

  function endWorker() {
    if (worker) worker.terminate();
    worker = null;
  }

  // Nothing holds the last run's Blobs once their URLs are revoked, but a
  // browser frees them only when its collector next runs, and that is
  // timed by the growth of the script's own memory, to which a Blob of
  // hundreds of MB adds a few bytes: run after run, the outputs pile up.
  // Memory promised to ArrayBuffers counts towards that growth and brings
  // the collection on; never written to, its pages are never used.
  function promptCollection() {
    try {
      for (let i = 0; i < 2; ++i) new ArrayBuffer(64 << 20);
    } catch {
      // A device that cannot promise that much has no memory to lose either.
    }
  }

  function clearResult() {
    for (const url of downloadUrls) URL.revokeObjectURL(url);
    downloadUrls = [];
    promptCollection();
    offeredWith = null;
    downloads.replaceChildren();
    downloads.classList.remove("outdated");
    summary.textContent = "";
    reasonsBody.replaceChildren();
    reportRowsBody.replaceChildren();
    stale.hidden = true;
    noListing.hidden = true;
    result.hidden = true;
    failure.hidden = true;
    failure.textContent = "";
  }

  function finish() {
    endWorker();
    progressSection.hidden = true;
    convertButton.disabled = listing === null;
    document.body.removeAttribute("aria-busy");
  }

  // Shows the end of a run and gives it the focus, so that it is where the
  // user looks, on a phone's screen too.
  function show(element) {
    element.scrollIntoView({ block: "start" });
    element.focus({ preventScroll: true });
  }

  function fail(text, state = "failed") {
    finish();
    status.textContent = "";
    failure.textContent = text;
    failure.hidden = false;
    document.body.dataset.state = state;
    setTitle(state === "cancelled" ? "Cancelled" : "Failed");
    show(failure);
  }

  // `label`: the column's name, which a narrow screen shows beside the value.
  function cell(row, text, label) {
    const td = document.createElement("td");
    td.textContent = text;
    if (label) td.dataset.label = label;
    row.append(td);
  }

  function offer(message, chosen, options) {
    finish();
    const counts = message.counts;
    offeredWith = options;
    madeWith.textContent = "Made from " + chosen.name + " with " + describe(options) + ".";
    summary.textContent = message.summary;
    for (const { name, blob } of message.files) {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      downloadUrls.push(link.href);
      link.download = name;
      link.textContent = name;
      const item = document.createElement("li");
      item.append(link, " (" + size(blob.size) + ")");
      downloads.append(item);
    }
    noListing.textContent = "No line of " + chosen.name +
      " looked like a listing: is it the right file?";
    noListing.hidden = counts.labelled > 0;
    // Every reason the report knows, as the conversion lists them.
    for (const [reason, lines] of counts.reasons) {
      const row = document.createElement("tr");
      cell(row, reason);
      cell(row, lines.toLocaleString());
      reasonsBody.append(row);
    }
    // The rows are the listing's bytes; the listing is in an 8-bit code.
    const rows = new TextDecoder("windows-1252").decode(message.reportRows);
    const columns = [...document.querySelectorAll("#report-rows th")].map((th) => th.textContent);
    for (const line of rows.split("\n").filter((text) => text !== "")) {
      const row = document.createElement("tr");
      line.split("\t").forEach((field, column) => cell(row, field, columns[column]));
      reportRowsBody.append(row);
    }
    reportRowsPart.hidden = reportRowsBody.childElementCount === 0;
    markStale();
    result.hidden = false;
    const skipped = [[counts.polymers, "polymer", "polymers"],
                     [counts.unspecified, "unspecified"],
                     [counts.not_exported_no_formula, "without a formula"]]
      .filter(([n]) => n > 0).map(([n, one, many]) => count(n, one, many));
    const notExported = counts.examined - counts.exported;
    // Said once, when the run ends: the live region hears nothing more.
    status.textContent = "Converted " + chosen.name + ": " + counts.exported.toLocaleString() +
      " exported" + (notExported > 0
        ? ", " + notExported.toLocaleString() + " not: " + skipped.join(", ") : "") + ".";
    document.body.dataset.state = "done";
    document.body.dataset.memory = String(message.memory);
    setTitle("Converted " + chosen.name);
    show(result);
  }

  // The failure of a listing that is no longer what was chosen.
  function failChanged(file, message) {
    fail("The conversion failed: " + file.name + ": " + message + ". Nothing was written." +
         " If the file changed after it was chosen, choose it again.");
  }

  // Whether the file still is what was chosen: the same size and time of
  // change, and readable as chosen. A browser notices a change only when it
  // reads, and a slice of an empty file reads nothing: the empty file is
  // read whole, which costs nothing.
  async function stillAsChosen(file) {
    if (file.size !== chosenAs.size || file.lastModified !== chosenAs.modified) {
      failChanged(file, "File access denied");
      return false;
    }
    try {
      await (file.size === 0 ? file : file.slice(0, 65536)).arrayBuffer();
    } catch (error) {
      failChanged(file, error.name === "NotFoundError" ? "File not found" : "File access denied");
      return false;
    }
    return true;
  }

  async function convert() {
    if (!listing) return;
    // The last run's files go before the next run makes its own.
    endWorker();
    clearResult();
    const chosen = listing;
    if (!(await stillAsChosen(chosen)) || chosen !== listing) return;
    const options = chosenOptions();
    document.body.dataset.state = "running";
    document.body.setAttribute("aria-busy", "true");
    status.textContent = "Converting " + chosen.name + "…";
    setTitle("Converting " + chosen.name);
    progress.value = 0;
    progressText.textContent = "";
    progressSection.hidden = false;
    convertButton.disabled = true;
    show(progressSection);
    cancelButton.focus({ preventScroll: true });

    const running = new Worker(workerUrl);
    worker = running;
    running.onmessage = ({ data }) => {
      if (running !== worker) return;
      if (data.type === "progress") {
        progress.max = data.total;
        progress.value = data.done;
        progressText.textContent = size(data.done) + " of " + size(data.total);
      } else if (data.type === "done") {
        offer(data, chosen, options);
      } else {
        const file = data.file ? data.file + ": " : "";
        // The browser reads the file as it was when chosen; a changed or
        // removed file fails until it is chosen again.
        const hint = data.file === chosen.name
          ? " If the file changed after it was chosen, choose it again." : "";
        fail("The conversion failed: " + file + data.message + ". Nothing was written." + hint);
      }
    };
    running.onerror = (event) => {
      event.preventDefault();
      if (running !== worker) return;
      fail("The conversion failed: " + (event.message || "the converter stopped") +
           ". Nothing was written.");
    };
    running.postMessage({ listing: chosen, ...options });
  }

  function choose(file) {
    listing = file;
    chosenAs = { size: file.size, modified: file.lastModified };
    convert();
  }

  // Choosing the same file again through the chooser fires "cancel", not
  // "change"; the input then holds the file anew, as it is now.
  for (const type of ["change", "cancel"]) {
    input.addEventListener(type, () => {
      if (input.files.length > 0) choose(input.files[0]);
    });
  }

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    convert();
  });

  cancelButton.addEventListener("click", () => {
    fail("The conversion was cancelled. Nothing was written.", "cancelled");
  });

  for (const control of [...form.elements.format, endRecords, form.elements.report])
    control.addEventListener("change", syncForm);
  // A browser may restore the form after a reload, the disabled states it
  // set included: the page starts from what the form says, with no listing.
  function startFromTheForm() {
    if (listing === null) {
      input.value = "";
      convertButton.disabled = true;
    }
    syncForm();
  }
  startFromTheForm();
  window.addEventListener("pageshow", startFromTheForm);

  for (const type of ["dragenter", "dragover"]) {
    dropZone.addEventListener(type, (event) => {
      event.preventDefault();
      dropZone.classList.add("dragging");
    });
  }
  for (const type of ["dragleave", "drop"]) {
    dropZone.addEventListener(type, () => dropZone.classList.remove("dragging"));
  }
  dropZone.addEventListener("drop", (event) => {
    event.preventDefault();
    const files = event.dataTransfer.files;
    const item = event.dataTransfer.items[0];
    const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry && entry.isDirectory) {
      listing = null;
      clearResult();
      fail("A folder cannot be converted: choose the listing file inside it.");
      return;
    }
    if (files.length > 0) choose(files[0]);
  });
  // A file dropped beside the zone is not opened in place of the page.
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => event.preventDefault());
})();

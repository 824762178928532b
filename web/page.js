// The page: chooses the listing, runs the conversion in a worker, and
// offers the outputs for download.
"use strict";

(() => {
  const form = document.getElementById("convert-form");
  const input = document.getElementById("listing");
  const dropZone = document.getElementById("drop-zone");
  const convertButton = document.getElementById("convert");
  const cancelButton = document.getElementById("cancel");
  const progressSection = document.getElementById("progress-section");
  const progress = document.getElementById("progress");
  const progressText = document.getElementById("progress-text");
  const status = document.getElementById("status");
  const failure = document.getElementById("failure");
  const result = document.getElementById("result");
  const summary = document.getElementById("summary");
  const downloads = document.getElementById("downloads");

  // The worker's script is part of this page: a worker from a blob: URL is
  // the one kind a page opened from disk may start.
  const workerUrl = URL.createObjectURL(
    new Blob([document.getElementById("worker-source").textContent],
             { type: "text/javascript" }));

  let listing = null;
  // The listing's size and time of change when it was chosen.
  let chosenAs = null;
  let worker = null;
  let downloadUrls = [];

  function megabytes(bytes) {
    const [size, unit] = bytes < 1e6 ? [bytes / 1e3, " kB"] : [bytes / 1e6, " MB"];
    return size.toLocaleString(undefined, { maximumFractionDigits: 1 }) + unit;
  }

  function clearResult() {
    for (const url of downloadUrls) URL.revokeObjectURL(url);
    downloadUrls = [];
    downloads.replaceChildren();
    summary.textContent = "";
    result.hidden = true;
    failure.hidden = true;
    failure.textContent = "";
  }

  function finish() {
    if (worker) worker.terminate();
    worker = null;
    progressSection.hidden = true;
    cancelButton.hidden = true;
    convertButton.disabled = listing === null;
    document.body.removeAttribute("aria-busy");
  }

  function fail(text) {
    finish();
    status.textContent = "";
    failure.textContent = text;
    failure.hidden = false;
    document.body.dataset.state = "failed";
  }

  function offer(message) {
    finish();
    summary.textContent = message.summary;
    for (const { name, blob } of message.files) {
      const url = URL.createObjectURL(blob);
      downloadUrls.push(url);
      const link = document.createElement("a");
      link.href = url;
      link.download = name;
      link.textContent = name;
      const item = document.createElement("li");
      item.append(link, " (" + megabytes(blob.size) + ")");
      downloads.append(item);
    }
    result.hidden = false;
    status.textContent = "Converted " + listing.name + ".";
    document.body.dataset.state = "done";
    document.body.dataset.memory = String(message.memory);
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
    if (worker) worker.terminate();
    worker = null;
    clearResult();
    const chosen = listing;
    if (!(await stillAsChosen(chosen)) || chosen !== listing) return;
    document.body.dataset.state = "running";
    document.body.setAttribute("aria-busy", "true");
    status.textContent = "Converting " + chosen.name + "…";
    progress.value = 0;
    progressText.textContent = "";
    progressSection.hidden = false;
    cancelButton.hidden = false;
    convertButton.disabled = true;

    worker = new Worker(workerUrl);
    worker.onmessage = ({ data }) => {
      if (data.type === "progress") {
        progress.max = data.total;
        progress.value = data.done;
        progressText.textContent = megabytes(data.done) + " of " + megabytes(data.total);
      } else if (data.type === "done") {
        offer(data);
      } else {
        const file = data.file ? data.file + ": " : "";
        // The browser reads the file as it was when chosen; a changed or
        // removed file fails until it is chosen again.
        const hint = data.file === listing.name
          ? " If the file changed after it was chosen, choose it again." : "";
        fail("The conversion failed: " + file + data.message + ". Nothing was written." + hint);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      fail("The conversion failed: " + (event.message || "the converter stopped") +
           ". Nothing was written.");
    };
    worker.postMessage({
      listing: chosen,
      format: form.elements.format.value,
      endRecords: form.elements["end-records"].checked,
      report: form.elements.report.checked,
    });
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
    fail("The conversion was cancelled. Nothing was written.");
    document.body.dataset.state = "cancelled";
    input.focus();
  });

  // The end records belong to hpj only: jcamp blocks always end with one.
  const endRecords = form.elements["end-records"];
  for (const radio of form.elements.format) {
    radio.addEventListener("change", () => {
      endRecords.disabled = form.elements.format.value !== "hpj";
    });
  }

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

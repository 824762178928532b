// The page: chooses the listing, runs the conversion in a worker, and
// offers the outputs for download. Its state, decisions and words are
// PageLogic's (page_logic.js, inlined before this script); this draws them.
"use strict";

(() => {
  const form = document.getElementById("convert-form");
  const input = document.getElementById("listing");
  const formulasInput = document.getElementById("formulas");
  const dropZone = document.getElementById("drop-zone");
  const convertButton = document.getElementById("convert");
  const cancelButton = document.getElementById("cancel");
  const endRecords = form.elements["end-records"];
  const progressSection = document.getElementById("progress-section");
  const progress = document.getElementById("progress");
  const progressText = document.getElementById("progress-text");
  const progressLabel = document.getElementById("progress-label");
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

  // The workers' scripts are part of this page: a worker from a blob: URL
  // is the one kind a page opened from disk may start.
  const scriptUrl = (id) => URL.createObjectURL(
    new Blob([document.getElementById(id).textContent], { type: "text/javascript" }));
  const workerUrl = scriptUrl("worker-source");
  const holderUrl = scriptUrl("holder-source");

  const { size } = PageLogic;
  const state = new PageLogic.PageState();
  // The run under way, and the worker that holds its outputs: once the run
  // has ended, the files on offer.
  let worker = null;
  let holder = null;
  // The URLs the page made for files on offer, where their holder could not.
  let downloadUrls = [];

  // Whether the page may open a URL that a worker made. Firefox lets it;
  // Chromium gives a worker started from a blob: URL of a page opened from
  // disk an origin of its own, whose URLs the page may not open.
  const workerUrlsOpen = new Promise((resolve) => {
    const maker = new Worker(holderUrl);
    const settle = (opened) => {
      maker.terminate();
      resolve(opened);
    };
    maker.onmessage = ({ data: url }) => {
      try {
        const opened = new Worker(url);
        opened.onmessage = () => {
          opened.terminate();
          settle(true);
        };
        opened.onerror = (event) => {
          event.preventDefault();
          settle(false);
        };
      } catch {
        settle(false);
      }
    };
    maker.onerror = (event) => {
      event.preventDefault();
      settle(false);
    };
    maker.postMessage({ probe: true });
  });

  function chosenOptions() {
    return PageLogic.optionsOf({
      format: form.elements.format.value,
      endRecords: endRecords.checked,
      report: form.elements.report.checked,
      formulas: formulasInput.files.length > 0 ? formulasInput.files[0] : null,
    });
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
    if (!state.offeredWith) return;
    const note = state.staleNote(chosenOptions());
    stale.hidden = note === "";
    stale.textContent = note;
    downloads.classList.toggle("outdated", note !== "");
  }

  function setTitle(state) {
    document.title = state ? state + " – " + title : title;
  }

  // Ending a worker frees all it has at once, collected or not: the run's
  // read slices and buffers, and a holder's outputs and their URLs.
  function endWorker() {
    if (worker) worker.terminate();
    worker = null;
  }

  // A Blob the page's script held is freed only when the page's collector
  // next runs, which a browser times by the growth of script memory:
  // memory promised to ArrayBuffers counts towards it and brings the
  // collection on; never written to, its pages are never used.
  function promptCollection() {
    try {
      for (let i = 0; i < 2; ++i) new ArrayBuffer(64 << 20);
    } catch {
      // A device that cannot promise that much has no memory to lose either.
    }
  }

  // The outputs of the last run go, offered or still to come.
  function releaseOutputs() {
    if (holder) holder.terminate();
    holder = null;
    if (downloadUrls.length > 0) {
      for (const url of downloadUrls) URL.revokeObjectURL(url);
      downloadUrls = [];
      promptCollection();
    }
  }

  function clearResult() {
    releaseOutputs();
    state.cleared();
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
    state.end();
    progressSection.hidden = true;
    convertButton.disabled = state.listing === null;
    document.body.removeAttribute("aria-busy");
  }

  // Shows the end of a run and gives it the focus, so that it is where the
  // user looks, on a phone's screen too.
  function show(element) {
    element.scrollIntoView({ block: "start" });
    element.focus({ preventScroll: true });
  }

  function fail(text, outcome = "failed") {
    // Firefox gives back the same File when the same file is chosen again,
    // and fires "cancel" as for a dismissed chooser: an empty control makes
    // the next choice a change, whatever the file.
    if (PageLogic.asksToChooseAgain(text)) {
      input.value = "";
      state.forget();
    }
    finish();
    // A failed or cancelled run offers nothing: its holder goes too.
    releaseOutputs();
    status.textContent = "";
    failure.textContent = text;
    failure.hidden = false;
    document.body.dataset.state = outcome;
    setTitle(outcome === "cancelled" ? "Cancelled" : "Failed");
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
    state.offered(options);
    madeWith.textContent = PageLogic.madeWithText(chosen.name, options);
    summary.textContent = message.summary;
    for (const file of message.files) {
      const link = document.createElement("a");
      link.href = file.url || URL.createObjectURL(file.blob);
      if (!file.url) downloadUrls.push(link.href);
      link.download = file.name;
      link.textContent = file.name;
      const item = document.createElement("li");
      item.append(link, " (" + size(file.size) + ")");
      downloads.append(item);
    }
    // The conversion's own words, naming the file as the user chose it.
    noListing.textContent = message.warning;
    noListing.hidden = message.warning === "";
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
    for (const fields of PageLogic.reportCells(rows)) {
      const row = document.createElement("tr");
      fields.forEach((field, column) => cell(row, field, columns[column]));
      reportRowsBody.append(row);
    }
    reportRowsPart.hidden = reportRowsBody.childElementCount === 0;
    markStale();
    result.hidden = false;
    // Said once, when the run ends, with the warning where there is one:
    // the live region hears nothing more.
    status.textContent = PageLogic.finishedText(chosen.name, counts, chosen.size, message.warning);
    document.body.dataset.state = "done";
    document.body.dataset.memory = String(message.memory);
    setTitle("Converted " + chosen.name);
    show(result);
  }

  // The chosen listing when it still is what was chosen: the same size and
  // time of change, and readable as chosen; null after saying why not. A
  // browser notices a change only when it reads, and a slice of an empty
  // file reads nothing: the empty file is read whole, which costs nothing.
  async function stillAsChosen() {
    const { file, failure } = state.take();
    if (failure) {
      fail(failure);
      return null;
    }
    try {
      await (file.size === 0 ? file : file.slice(0, 65536)).arrayBuffer();
    } catch (error) {
      fail(PageLogic.changedText(file.name, PageLogic.readFailureReason(error)));
      return null;
    }
    return file;
  }

  async function convert() {
    if (!state.listing) return;
    // Convert is disabled before anything else, so that a second click
    // starts no second run; a new choice ends the run under way.
    convertButton.disabled = true;
    endWorker();
    state.end();
    state.begin();
    // The last run's files go before the next run makes its own.
    clearResult();
    const chosen = await stillAsChosen();
    const makeUrls = await workerUrlsOpen;
    // A failed check has said why; a new choice has started its own run.
    if (!chosen || chosen !== state.listing) return;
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
    const keeper = new Worker(holderUrl);
    worker = running;
    holder = keeper;
    const outputs = new MessageChannel();
    keeper.postMessage({ outputs: outputs.port1, makeUrls }, [outputs.port1]);
    // The outputs' URLs, from their holder: the run's worker has handed
    // them over and may end.
    keeper.onmessage = ({ data }) => {
      if (keeper === holder) offer(data, chosen, options);
    };
    keeper.onerror = (event) => {
      event.preventDefault();
      if (keeper !== holder) return;
      fail(PageLogic.crashText(event.message));
    };
    let runProgress = null;
    running.onmessage = ({ data }) => {
      if (running !== worker) return;
      if (data.type === "stages") {
        runProgress = new PageLogic.RunProgress(data.stages);
      } else if (data.type === "progress") {
        if (!runProgress) return;
        const shown = runProgress.report(data.stage, data.done);
        progressLabel.textContent = shown.label;
        progress.max = shown.max;
        progress.value = shown.value;
        progressText.textContent = shown.text;
      } else {
        // The browser reads the file as it was when chosen; a changed or
        // removed file fails until it is chosen again.
        fail(PageLogic.failureText(data, chosen.name));
      }
    };
    running.onerror = (event) => {
      event.preventDefault();
      if (running !== worker) return;
      fail(PageLogic.crashText(event.message));
    };
    running.postMessage({ listing: chosen, ...options, outputs: outputs.port2 },
                        [outputs.port2]);
  }

  function choose(file) {
    state.choose(file);
    convert();
  }

  // Choosing the same file again through the chooser fires "cancel", not
  // "change"; the input then holds the file anew, as it is now. Dismissing
  // the chooser fires "cancel" too, with the File already chosen: that
  // starts nothing, and a run under way goes on.
  for (const type of ["change", "cancel"]) {
    input.addEventListener(type, () => {
      if (input.files.length > 0 && state.isNewChoice(input.files[0])) choose(input.files[0]);
    });
  }

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    if (state.busy) return;
    convert();
  });

  cancelButton.addEventListener("click", () => {
    fail(PageLogic.cancelledText, "cancelled");
  });

  for (const control of [...form.elements.format, endRecords, form.elements.report, formulasInput])
    control.addEventListener("change", syncForm);
  // A browser may restore the form after a reload, the disabled states it
  // set included: the page starts from what the form says, with no listing.
  function startFromTheForm() {
    if (state.listing === null) {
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
      // The file control names nothing: no file of it is to be converted.
      input.value = "";
      state.forget();
      clearResult();
      fail(PageLogic.folderText);
      return;
    }
    if (files.length > 0) {
      // The file control names the file that is converted.
      try {
        input.files = files;
      } catch {
        // A browser that will not take them leaves the control as it was.
      }
      choose(files[0]);
    }
  });
  // A file dropped beside the zone is not opened in place of the page.
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => event.preventDefault());
})();

// The page's worker: one conversion, on its own thread so that the page
// stays responsive. The page starts a new worker for every run and ends it
// when the run ends or is cancelled. It needs the converter's module
// (createTsca) and the file store before it.
"use strict";

// The module compiles its WebAssembly at once and is ready when its
// runtime is.
const converter = createTsca().ready;

self.onmessage = (event) => {
  converter.then((tsca) => postMessage(convert(tsca, event.data)),
                 (error) => postMessage({ type: "failed", message: String(error), file: "" }));
};

const kListing = "tscainv.dat";
const kFormulas = "formulas.csv";
const kLibrary = "tsca.hpj";
const kOutputs = [kLibrary, "tsca.txt", "tsca-report.tsv"];

// The library's name for the user: a JCAMP-DX file goes by the extension
// that readers and users know it by.
function downloadName(name, format) {
  return name === kLibrary && format === "jcamp" ? "tsca.jdx" : name;
}

// What one run gives the page: the summary and the outputs as Blobs, or the
// failure in words. Nothing of a failed run is offered.
function convert(tsca, { listing, formulas, format, endRecords, report }) {
  const reader = new FileReaderSync();
  const store = new FileStore({
    readSlice: (blob, start, end) =>
      new Uint8Array(reader.readAsArrayBuffer(blob.slice(start, end))),
    onRead: (done, total) => postMessage({ type: "progress", done, total }),
  });
  store.addInput(kListing, listing);
  if (formulas) store.addInput(kFormulas, formulas);
  tsca.tscaStore = store;
  const failed = tsca.ccall("tsca_page_convert", "number",
                            ["string", "number", "number", "string", "number"],
                            [format, endRecords ? 1 : 0, report ? 1 : 0, listing.name,
                             formulas ? 1 : 0]);
  const memory = tsca.HEAPU8.length;
  if (failed) {
    const path = tsca.UTF8ToString(tsca._tsca_page_failure_path());
    return {
      type: "failed",
      message: tsca.UTF8ToString(tsca._tsca_page_failure()),
      // The inputs go by the names the user knows them by.
      file: path === kListing ? listing.name : path === kFormulas && formulas ? formulas.name : path,
      memory,
    };
  }
  try {
    const files = [];
    for (const name of kOutputs) {
      const blob = store.output(name);
      if (blob) files.push({ name: downloadName(name, format), blob });
    }
    const rows = tsca._tsca_page_report_rows();
    return {
      type: "done",
      summary: tsca.UTF8ToString(tsca._tsca_page_summary()),
      counts: JSON.parse(tsca.UTF8ToString(tsca._tsca_page_counts())),
      warning: tsca.UTF8ToString(tsca._tsca_page_warning()),
      reportRows: tsca.HEAPU8.slice(rows, rows + tsca._tsca_page_report_rows_size()),
      files,
      memory,
    };
  } catch (error) {
    return { type: "failed", message: "Out of memory", file: "", memory };
  }
}

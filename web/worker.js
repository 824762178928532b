// The page's worker: one conversion, on its own thread so that the page
// stays responsive. The page starts a new worker for every run and ends it
// when the run ends or is cancelled; a finished run's outputs go to the
// worker that holds them (holder.js), through the port the job brings. It
// needs the converter's module (createTsca) and the file store before it.
"use strict";

// The module compiles its WebAssembly at once and is ready when its
// runtime is.
const converter = createTsca().ready;

self.onmessage = ({ data: { outputs, ...job } }) => {
  converter.then((tsca) => run(tsca, job))
    .then((message) => (message.type === "done" ? outputs : self).postMessage(message),
          (error) => postMessage({ type: "failed", message: String(error), file: "" }));
};

const kListing = "tscainv.dat";
const kFormulas = "formulas.csv";
// A ZIP's deflated table, inflated here before the run
// (conversion/input/zip_inflate_web.cpp).
const kInflated = kListing + ".inflated";
const kLibrary = "tsca.hpj";
// How much of the inflated table is gathered before it becomes a Blob.
const kInflatedPiece = 16 << 20;
const kOutputs = [kLibrary, "tsca.txt", "tsca-report.tsv"];

// The library's name for the user: a JCAMP-DX file goes by the extension
// that readers and users know it by.
function downloadName(name, format) {
  return name === kLibrary && format === "jcamp" ? "tsca.jdx" : name;
}

// The failure of the last call into the converter, its files by the names
// the user knows them by.
function runFailure(tsca, listing, formulas, memory) {
  const path = tsca.UTF8ToString(tsca._tsca_page_failure_path());
  // A refusal names the listing as the user chose it already.
  const message = tsca.UTF8ToString(tsca._tsca_page_failure());
  return {
    type: "failed",
    message,
    file: path === kListing ? listing.name : path === kFormulas && formulas ? formulas.name : path,
    memory,
  };
}

// The deflated table of a ZIP archive, inflated by the browser into Blobs,
// the progress counting the archive's bytes read. A table that inflates to
// more than its directory says is cut one byte past it, for the converter
// to refuse as it does everywhere.
async function inflate(archive, member) {
  let read = member.offset;
  const counted = new TransformStream({
    transform(chunk, controller) {
      read += chunk.length;
      postMessage({ type: "progress", stage: "unpacking", done: read });
      controller.enqueue(chunk);
    },
  });
  const reader = archive.slice(member.offset, member.offset + member.compressed).stream()
    .pipeThrough(counted).pipeThrough(new DecompressionStream("deflate-raw")).getReader();
  const pieces = [];
  let gathered = [];
  let gatheredSize = 0;
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    const kept = value.subarray(0, Math.min(value.length, member.size + 1 - size));
    gathered.push(kept);
    gatheredSize += kept.length;
    size += kept.length;
    if (gatheredSize >= kInflatedPiece) {
      pieces.push(new Blob(gathered));
      gathered = [];
      gatheredSize = 0;
    }
    if (size > member.size) {
      reader.cancel();
      break;
    }
  }
  pieces.push(new Blob(gathered));
  return new Blob(pieces);
}

// One run: a ZIP archive's table found by the converter and inflated,
// then the conversion.
async function run(tsca, job) {
  const reader = new FileReaderSync();
  let member = null;
  const store = new FileStore({
    readSlice: (blob, start, end) =>
      new Uint8Array(reader.readAsArrayBuffer(blob.slice(start, end))),
    // The inflated table's bytes are counted as the archive's bytes that
    // held them.
    onRead: (done, total, name) => {
      if (name === kFormulas) {
        postMessage({ type: "progress", stage: "formulas", done });
        return;
      }
      if (name === kInflated) {
        // The archive's records around the table were read with it.
        done = done >= total ? job.listing.size
          : member.offset + Math.round(member.compressed * (done / total));
      }
      postMessage({ type: "progress", stage: "reading", done });
    },
  });
  store.addInput(kListing, job.listing);
  if (job.formulas) store.addInput(kFormulas, job.formulas);
  tsca.tscaStore = store;
  if (tsca.ccall("tsca_page_zip_member", "number", ["string"], [job.listing.name]))
    return runFailure(tsca, job.listing, job.formulas, tsca.HEAPU8.length);
  const found = tsca.UTF8ToString(tsca._tsca_page_member());
  if (found) member = JSON.parse(found);
  const inflating = member !== null && member.method === 8;
  // The stages, in bytes: a ZIP's are counted twice, unpacked and then
  // converted.
  postMessage({
    type: "stages",
    stages: [
      ...(inflating ? [{ stage: "unpacking", total: job.listing.size }] : []),
      ...(job.formulas ? [{ stage: "formulas", total: job.formulas.size }] : []),
      { stage: "reading", total: job.listing.size },
    ],
  });
  if (inflating) {
    try {
      store.addInput(kInflated, await inflate(job.listing, member));
    } catch (error) {
      return {
        type: "failed",
        message: tsca.UTF8ToString(tsca._tsca_page_inflate_failure()),
        file: "",
        memory: tsca.HEAPU8.length,
      };
    }
    // The directory after the table is read too, by the converter.
    postMessage({ type: "progress", stage: "unpacking", done: job.listing.size });
  }
  return convert(tsca, store, job);
}

// What one run gives the page: the summary and the outputs as Blobs, or the
// failure in words. Nothing of a failed run is offered.
function convert(tsca, store, { listing, formulas, format, endRecords, report }) {
  const failed = tsca.ccall("tsca_page_convert", "number",
                            ["string", "number", "number", "string", "string"],
                            [format, endRecords ? 1 : 0, report ? 1 : 0, listing.name,
                             formulas ? formulas.name : ""]);
  const memory = tsca.HEAPU8.length;
  if (failed) return runFailure(tsca, listing, formulas, memory);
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

// The worker that holds one run's outputs for as long as the page offers
// them. The run's worker hands them over through a port and ends with its
// run, and this worker makes their URLs, so that when the page ends it the
// outputs and their URLs go at once. Held by the page's script instead, a
// Blob waits for the page's collector, which a browser times by the growth
// of script memory that a Blob of hundreds of MB hardly adds to (Firefox:
// until the tab has been idle for seconds), and quick runs pile up their
// outputs.
//
// Where the page may not open a URL that a worker made (Chromium, for a
// page opened from disk), the Blobs go on to the page to make their URLs.
"use strict";

self.onmessage = ({ data }) => {
  // The page asks for a URL of ours that it tries to open: a script that
  // says it ran.
  if (data.probe) {
    postMessage(URL.createObjectURL(new Blob(["postMessage(0)"], { type: "text/javascript" })));
    return;
  }
  const { outputs, makeUrls } = data;
  outputs.onmessage = ({ data: done }) => {
    const files = done.files.map(({ name, blob }) => (makeUrls
      ? { name, size: blob.size, url: URL.createObjectURL(blob) }
      : { name, size: blob.size, blob }));
    postMessage({ ...done, files });
  };
};

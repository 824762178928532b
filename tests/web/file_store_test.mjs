// The page's file store under Node: outputs written over across their
// pieces, listings read in slices, and the failures the converter sees.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";

const require = createRequire(import.meta.url);
const { FileStore, StoreFailure } = require(
  join(dirname(fileURLToPath(import.meta.url)), "../../web/file_store.js"));

const bytes = (text) => new TextEncoder().encode(text);

// A store whose inputs are read at once, as FileReaderSync does in a worker.
function storeOf(inputs = {}, readSlice) {
  const store = new FileStore({
    readSlice: readSlice || ((blob, start, end) => blob.bytes.subarray(start, end)),
  });
  for (const [name, data] of Object.entries(inputs)) {
    store.addInput(name, { size: data.length, bytes: data, slice: () => null });
  }
  return store;
}

async function textOf(store, name) {
  return Buffer.from(await store.output(name).arrayBuffer()).toString("latin1");
}

describe("an output", () => {
  // Writes in parts of `part` bytes, so that Blobs and the array being
  // filled both hold some of the output, then writes over `at`.
  const cases = [
    ["in the array being filled", 40, 3],
    ["inside a Blob", 4, 1],
    ["across two Blobs and the array", 4, 3],
    ["running past the end", 4, 22],
    ["beyond the end", 4, 30],
  ];
  for (const [where, part, at] of cases) {
    test(`written over ${where}`, async () => {
      const store = storeOf();
      const handle = store.open("out", true);
      const sink = store.entries.get("out").sink;
      const text = "abcdefghijklmnopqrstuvwx";
      // Seal after each part, as a full array would be.
      for (let i = 0; i < text.length; i += part) {
        assert.equal(store.write(handle, bytes(text.slice(i, i + part))), Math.min(part, text.length - i));
        if (part < 40 && i + part < 16) sink.seal();
      }
      assert.equal(store.writeAt(handle, at, bytes("XYZ")), 0);
      const expected = text.padEnd(at, "\0").slice(0, at) + "XYZ" + text.slice(at + 3);
      assert.equal(await textOf(store, "out"), expected);
      assert.equal(sink.size, expected.length);
    });
  }

  test("emptied and written again; created only once", async () => {
    const store = storeOf();
    let created = 0;
    const handle = store.open("out", true, () => ++created);
    store.write(handle, bytes("old bytes"));
    assert.equal(store.truncate(handle), 0);
    store.write(handle, bytes("new"));
    store.close(handle);
    store.open("out", true, () => ++created);
    assert.equal(created, 1);
    assert.equal(await textOf(store, "out"), "new");
  });
});

test("an output nothing was written to is empty, whether emptied or not", async () => {
  for (const emptied of [false, true]) {
    const store = storeOf();
    const handle = store.open("out", true);
    if (emptied) assert.equal(store.truncate(handle), 0);
    assert.equal(store.close(handle), 0);
    assert.equal(store.output("out").size, 0, `emptied: ${emptied}`);
    assert.equal(await textOf(store, "out"), "");
  }
});

describe("a listing", () => {
  test("is read in slices into any buffer size", () => {
    const data = bytes("x".repeat(100) + "y".repeat(50));
    const slices = [];
    const store = storeOf({ listing: data }, (blob, start, end) => {
      slices.push([start, end]);
      return blob.bytes.subarray(start, end);
    });
    const handle = store.open("listing", false);
    const target = new Uint8Array(64);
    const got = [];
    for (let count; (count = store.read(handle, target)) > 0;) got.push(...target.subarray(0, count));
    assert.deepEqual(Uint8Array.from(got), data);
    assert.deepEqual(slices, [[0, 150]]);
  });

  const failures = [
    ["removed", { name: "NotFoundError" }, StoreFailure.notFound],
    ["changed", { name: "NotReadableError" }, StoreFailure.notReadable],
    ["changed or removed, in Firefox", { name: "AbortError" }, StoreFailure.notReadable],
    ["of no memory", new RangeError("Array buffer allocation failed"), StoreFailure.full],
    // Firefox's for a file that shrank: whatever it is, the listing is not
    // readable as it was chosen.
    ["of a kind no browser names", { name: "NS_ERROR_FAILURE" }, StoreFailure.notReadable],
  ];
  for (const [what, error, code] of failures) {
    test(`whose read fails as ${what} gives its failure`, () => {
      const store = storeOf({ listing: bytes("abc") }, () => { throw error; });
      assert.equal(store.read(store.open("listing", false), new Uint8Array(8)), code);
    });
  }

  test("that shrank after it was chosen is not read as whole", () => {
    const store = storeOf({ listing: bytes("abcdef") }, (blob) => blob.bytes.subarray(0, 2));
    assert.equal(store.read(store.open("listing", false), new Uint8Array(8)),
                 StoreFailure.notReadable);
  });

  test("cannot be opened for writing, nor an output for reading, nor a missing name", () => {
    const store = storeOf({ listing: bytes("abc") });
    store.open("out", true);
    assert.equal(store.open("listing", true), StoreFailure.notReadable);
    assert.equal(store.open("out", false), StoreFailure.notReadable);
    assert.equal(store.open("missing", false), StoreFailure.notFound);
    assert.equal(store.read(12345, new Uint8Array(1)), StoreFailure.badHandle);
  });
});

describe("an archive read by offset", () => {
  test("gives the bytes at any offset, fewer at its end, and leaves read where it was", () => {
    const store = storeOf({ archive: bytes("0123456789") });
    const handle = store.open("archive", false);
    const target = new Uint8Array(4);
    assert.equal(store.readAt(handle, 6, target), 4);
    assert.equal(Buffer.from(target).toString(), "6789");
    assert.equal(store.readAt(handle, 8, target), 2);
    assert.equal(store.readAt(handle, 10, target), 0);
    assert.equal(store.size(handle), 10);
    assert.equal(store.read(handle, target), 4);
    assert.equal(Buffer.from(target).toString(), "0123");
  });

  test("counts as progress a member's data, not the archive's small records", () => {
    const heard = [];
    const data = new Uint8Array(200 << 10);
    const store = new FileStore({
      readSlice: (blob, start, end) => blob.bytes.subarray(start, end),
      onRead: (done, total, name) => heard.push([done, total, name]),
    });
    store.addInput("archive", { size: data.length, bytes: data });
    const handle = store.open("archive", false);
    store.readAt(handle, data.length - 22, new Uint8Array(22));
    store.readAt(handle, 0, new Uint8Array(100 << 10));
    assert.deepEqual(heard, [[100 << 10, 200 << 10, "archive"]]);
  });

  test("that shrank after it was chosen is not read as whole", () => {
    const store = storeOf({ archive: bytes("abcdef") }, (blob) => blob.bytes.subarray(0, 1));
    assert.equal(store.readAt(store.open("archive", false), 2, new Uint8Array(3)),
                 StoreFailure.notReadable);
  });
});

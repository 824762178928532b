// The worker's files: the listing the user chose, read in slices, and the
// outputs, which leave the WebAssembly memory as soon as the converter's
// buffer is written and collect into Blobs that the browser may keep on
// disk. The converter reaches it through native_file_web.js.
//
// Failures are returned as the negative codes that native_file_web.cpp
// turns into error codes.
"use strict";

const StoreFailure = Object.freeze({
  notFound: -1,
  notReadable: -2,
  badHandle: -3,
  full: -4,
  io: -5,
});

// How much of the listing is read at a time, and how much output is kept
// in one array before it becomes a Blob.
const kReadSlice = 32 << 20;
const kOutputChunk = 64 << 20;
// Reads by offset of at least this much are counted as progress.
const kProgressRead = 64 << 10;

// The exception of a failed read or write (a DOMException, or RangeError
// where the browser refuses memory), as a store failure; one the browser
// does not name (Firefox's NS_ERROR_FAILURE for a file that shrank) is
// `otherwise`.
function failureOf(error, otherwise = StoreFailure.io) {
  switch (error && error.name) {
    case "NotFoundError":
      return StoreFailure.notFound;
    case "NotReadableError":
    case "SecurityError":
    // Firefox's word for a file changed or removed after it was chosen.
    case "AbortError":
      return StoreFailure.notReadable;
    case "RangeError":
    case "QuotaExceededError":
      return StoreFailure.full;
    default:
      return otherwise;
  }
}

// An output: Blobs for what is written out, and one array being filled.
class Sink {
  constructor() {
    this.truncate();
  }

  truncate() {
    this.pieces = [];   // Blobs, in order
    this.sealed = 0;    // bytes in the pieces
    this.chunk = null;  // the bytes after them
    this.used = 0;
  }

  get size() {
    return this.sealed + this.used;
  }

  append(bytes) {
    let from = 0;
    while (from < bytes.length) {
      if (!this.chunk) this.chunk = new Uint8Array(kOutputChunk);
      const part = Math.min(bytes.length - from, this.chunk.length - this.used);
      this.chunk.set(bytes.subarray(from, from + part), this.used);
      this.used += part;
      from += part;
      if (this.used === this.chunk.length) this.seal();
    }
  }

  // The Blob copies the bytes, so that the array can be filled again.
  seal() {
    if (this.used === 0) return;
    this.pieces.push(new Blob([this.chunk.subarray(0, this.used)]));
    this.sealed += this.used;
    this.used = 0;
  }

  // Writes `bytes` over the bytes from `offset` on, extending the output
  // where they run past its end. A Blob is never changed: the piece is cut
  // around the bytes written over.
  writeAt(offset, bytes) {
    if (offset > this.size) {
      this.seal();
      this.pieces.push(new Blob([new Uint8Array(offset - this.size)]));
      this.sealed = offset;
    }
    const end = Math.min(offset + bytes.length, this.size);
    const pieces = [];
    let start = 0;
    for (const piece of this.pieces) {
      const stop = start + piece.size;
      if (stop <= offset || start >= end) {
        pieces.push(piece);
      } else {
        const from = Math.max(offset, start);
        const to = Math.min(end, stop);
        if (from > start) pieces.push(piece.slice(0, from - start));
        pieces.push(new Blob([bytes.subarray(from - offset, to - offset)]));
        if (to < stop) pieces.push(piece.slice(to - start));
      }
      start = stop;
    }
    this.pieces = pieces;
    if (end > this.sealed) {
      const from = Math.max(offset, this.sealed);
      this.chunk.set(bytes.subarray(from - offset, end - offset), from - this.sealed);
    }
    if (end < offset + bytes.length) this.append(bytes.subarray(end - offset));
  }

  blob() {
    this.seal();
    return new Blob(this.pieces);
  }
}

class FileStore {
  // `readSlice(blob, start, end)` returns the bytes of a slice of an input
  // at once (FileReaderSync in a worker); `onRead(done, total, name)` hears
  // how far the reading of the input `name` got.
  constructor({ readSlice, onRead = () => {} }) {
    this.readSlice = readSlice;
    this.onRead = onRead;
    this.entries = new Map();  // name: {id, input} or {id, sink}
    this.handles = new Map();  // handle: {entry, position, cache, cacheStart}
    this.nextId = 1;
  }

  addInput(name, blob) {
    this.entries.set(name, { id: this.nextId++, input: blob, name });
  }

  // A handle, or a failure; `created` learns whether the output is new.
  open(name, forWriting, created = () => {}) {
    let entry = this.entries.get(name);
    if (forWriting) {
      if (entry && entry.input) return StoreFailure.notReadable;
      if (!entry) {
        entry = { id: this.nextId++, sink: new Sink() };
        this.entries.set(name, entry);
        created();
      }
    } else if (!entry) {
      return StoreFailure.notFound;
    } else if (!entry.input) {
      return StoreFailure.notReadable;
    }
    const handle = this.nextId++;
    this.handles.set(handle, { entry, position: 0, cache: null, cacheStart: 0 });
    return handle;
  }

  entry(handle) {
    const open = this.handles.get(handle);
    return open ? open.entry.id : StoreFailure.badHandle;
  }

  // Fills `target` from where the handle stands; 0 at the end.
  read(handle, target) {
    const open = this.handles.get(handle);
    if (!open || !open.entry.input) return StoreFailure.badHandle;
    const input = open.entry.input;
    if (open.position >= input.size) return 0;
    if (!open.cache || open.position >= open.cacheStart + open.cache.length) {
      const end = Math.min(input.size, open.position + Math.max(kReadSlice, target.length));
      try {
        open.cache = this.readSlice(input, open.position, end);
      } catch (error) {
        open.cache = null;
        // A listing that cannot be read as it was chosen.
        return failureOf(error, StoreFailure.notReadable);
      }
      open.cacheStart = open.position;
      // A file that shrank after it was chosen cannot be read whole.
      if (open.cache.length !== end - open.position) {
        open.cache = null;
        return StoreFailure.notReadable;
      }
      this.onRead(end, input.size, open.entry.name);
    }
    const from = open.position - open.cacheStart;
    const count = Math.min(target.length, open.cache.length - from);
    target.set(open.cache.subarray(from, from + count));
    open.position += count;
    return count;
  }

  // Fills `target` from `offset` of the input, fewer bytes only at its end,
  // without moving where read goes on. The archive's directory and members
  // are read so, in pieces too small to be worth a cache.
  readAt(handle, offset, target) {
    const open = this.handles.get(handle);
    if (!open || !open.entry.input) return StoreFailure.badHandle;
    const input = open.entry.input;
    const end = Math.min(input.size, offset + target.length);
    if (offset >= end) return 0;
    let bytes;
    try {
      bytes = this.readSlice(input, offset, end);
    } catch (error) {
      return failureOf(error, StoreFailure.notReadable);
    }
    if (bytes.length !== end - offset) return StoreFailure.notReadable;
    target.set(bytes);
    // A member's data, not the archive's small records around it.
    if (bytes.length >= kProgressRead) this.onRead(end, input.size, open.entry.name);
    return bytes.length;
  }

  size(handle) {
    const open = this.handles.get(handle);
    if (!open) return StoreFailure.badHandle;
    return open.entry.input ? open.entry.input.size : open.entry.sink.size;
  }

  write(handle, bytes) {
    const sink = this.sinkOf(handle);
    if (!sink) return StoreFailure.badHandle;
    return this.guard(() => {
      sink.append(bytes);
      return bytes.length;
    });
  }

  writeAt(handle, offset, bytes) {
    const sink = this.sinkOf(handle);
    if (!sink) return StoreFailure.badHandle;
    return this.guard(() => {
      sink.writeAt(offset, bytes);
      return 0;
    });
  }

  truncate(handle) {
    const sink = this.sinkOf(handle);
    if (!sink) return StoreFailure.badHandle;
    sink.truncate();
    return 0;
  }

  close(handle) {
    return this.handles.delete(handle) ? 0 : StoreFailure.badHandle;
  }

  remove(name) {
    return this.entries.delete(name) ? 0 : StoreFailure.notFound;
  }

  exists(name) {
    return this.entries.has(name);
  }

  // The whole output of that name, or null when the run left none.
  output(name) {
    const entry = this.entries.get(name);
    return entry && entry.sink ? entry.sink.blob() : null;
  }

  sinkOf(handle) {
    const open = this.handles.get(handle);
    return open && open.entry.sink ? open.entry.sink : null;
  }

  guard(write) {
    try {
      return write();
    } catch (error) {
      return failureOf(error);
    }
  }
}

if (typeof module === "object") module.exports = { FileStore, StoreFailure };

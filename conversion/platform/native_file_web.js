// The imports of native_file_web.cpp: calls into the worker's file store
// (web/file_store.js), which the worker sets as Module.tscaStore before
// each run. The views of the memory are taken afresh on every call, as the
// memory may have grown since the last.
mergeInto(LibraryManager.library, {
  tsca_store_open: function (path, forWriting, created) {
    HEAP32[created >> 2] = 0;
    return Module["tscaStore"].open(UTF8ToString(path), forWriting !== 0, function () {
      HEAP32[created >> 2] = 1;
    });
  },
  tsca_store_read: function (handle, buffer, size) {
    return Module["tscaStore"].read(handle, HEAPU8.subarray(buffer, buffer + size));
  },
  tsca_store_read_at: function (handle, offset, buffer, size) {
    return Module["tscaStore"].readAt(handle, offset, HEAPU8.subarray(buffer, buffer + size));
  },
  tsca_store_size: function (handle) {
    return Module["tscaStore"].size(handle);
  },
  tsca_store_write: function (handle, bytes, size) {
    return Module["tscaStore"].write(handle, HEAPU8.subarray(bytes, bytes + size));
  },
  tsca_store_write_at: function (handle, offset, bytes, size) {
    return Module["tscaStore"].writeAt(handle, offset, HEAPU8.subarray(bytes, bytes + size));
  },
  tsca_store_truncate: function (handle) {
    return Module["tscaStore"].truncate(handle);
  },
  tsca_store_entry: function (handle) {
    return Module["tscaStore"].entry(handle);
  },
  tsca_store_close: function (handle) {
    return Module["tscaStore"].close(handle);
  },
  tsca_store_remove: function (path) {
    return Module["tscaStore"].remove(UTF8ToString(path));
  },
  tsca_store_exists: function (path) {
    return Module["tscaStore"].exists(UTF8ToString(path)) ? 1 : 0;
  },
});

# Puts the page together as one file that needs nothing beside it: the
# style, the page's script and the workers' scripts (the converter's module,
# the WebAssembly inside it, then the file store and the worker itself; the
# outputs' holder) inlined into the template.
# Usage: cmake -DTEMPLATE=page.html -DSTYLE=page.css "-DSCRIPT=page_logic.js;page.js"
#              "-DWORKER=module.js;file_store.js;worker.js" -DHOLDER=holder.js
#              -DOUTPUT=tsca.html -P inline_page.cmake
file(READ "${TEMPLATE}" page)
file(READ "${STYLE}" style)
# Each of SCRIPT, WORKER and HOLDER is a list of files, put together in order.
foreach(list IN ITEMS SCRIPT WORKER HOLDER)
  string(TOLOWER "${list}" joined)
  set(${joined} "")
  foreach(part IN LISTS ${list})
    file(READ "${part}" text)
    string(APPEND ${joined} "${text}\n")
  endforeach()
endforeach()

# Inside a script element only "</script" ends it early; nothing of ours
# or of the generated module may hold it.
foreach(text IN ITEMS script worker holder)
  string(TOLOWER "${${text}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the ${text} to inline holds \"</script\"")
  endif()
endforeach()

string(REPLACE "/*INLINE page.css*/" "${style}" page "${page}")
string(REPLACE "/*INLINE worker*/" "${worker}" page "${page}")
string(REPLACE "/*INLINE holder*/" "${holder}" page "${page}")
string(REPLACE "/*INLINE page.js*/" "${script}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")

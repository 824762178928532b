# Run by CPack before it packs: a package without the page is not made.
if(NOT EXISTS "@TSCA_PAGE@" OR "@TSCA_PAGE@" STREQUAL "")
  message(FATAL_ERROR "No page to pack (TSCA_PAGE): build the packages with scripts/package.sh")
endif()

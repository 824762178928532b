/*
 * Finds the agency's inventory files in a folder. A .csv file counts when
 * tsca::NamesAnInventoryTable accepts its path. A .zip file counts when it starts as a ZIP archive
 * and ZipArchive finds its inventory member. InventoriesIn joins each folder entry to the folder
 * path, tests it with IsInventoryFile and returns the matching bare names, sorted.
 */
#include "shell/inventory_folder.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "conversion/input/zip_archive.h"
#include "conversion/platform/native_file.h"
#include "conversion/platform/text_file.h"

namespace tsca_shell {
namespace {

// Only ASCII A-Z in `name` is folded, so `extension` must be lowercase: "DATA.CSV" matches ".csv".
// A name shorter than the extension fails before remove_prefix.
bool EndsInCaseless(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  name.remove_prefix(name.size() - extension.size());
  return std::equal(name.begin(), name.end(), extension.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

}  // namespace

bool IsInventoryFile(const std::string& path) {
  // The table's name is the last part of its path, as of a member's.
  if (EndsInCaseless(path, ".csv")) return tsca::NamesAnInventoryTable(path);
  if (!EndsInCaseless(path, ".zip")) return false;
  // Any exception thrown while opening or reading the archive gives false, so a broken ZIP or one
  // without the member is skipped.
  try {
    tsca::InputFile file(path, 4096);
    if (!tsca::StartsAZipArchive(file.Available())) return false;
    tsca::ZipArchive(file).InventoryMember();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<std::string> InventoriesIn(const std::string& folder) {
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  // Windows takes no "/" after the prefix of its long paths.
  const char* separator = separated ? "" : folder.rfind("\\\\?\\", 0) == 0 ? "\\" : "/";
  std::vector<std::string> found;
  for (std::string& name : tsca::FilesInFolder(folder))
    if (IsInventoryFile(folder + separator + name)) found.push_back(std::move(name));
  // Comparing std::string sorts the names by their char values.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace tsca_shell

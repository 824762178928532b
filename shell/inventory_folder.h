// The agency's files in a folder: what the desktop program and the Windows
// launcher convert where a folder they are given holds no listing.
#ifndef TSCA_SHELL_INVENTORY_FOLDER_H_
#define TSCA_SHELL_INVENTORY_FOLDER_H_

#include <string>
#include <vector>

namespace tsca_shell {

// Whether the file at `path` (UTF-8) is one the agency publishes: its
// table, by name, or a ZIP whose directory holds the table, read as the
// conversion reads it.
bool IsInventoryFile(const std::string& path);

// The names of the inventory files in `folder`, in byte order.
std::vector<std::string> InventoriesIn(const std::string& folder);

}  // namespace tsca_shell

#endif  // TSCA_SHELL_INVENTORY_FOLDER_H_

// tsca-here: runs tsca.exe in a folder, for Explorer and the Start menu.
// Explorer starts a verb's program in the parent of a folder it was chosen
// on; this hands the folder over. Given a folder, or a tscainv.dat file, it
// runs tsca.exe in that folder (on the one inventory table or ZIP there
// where the folder has no tscainv.dat); given a .csv or .zip file, tsca.exe
// on that file; given none, it asks for a folder with Windows' own folder
// picker. Unlike
// tsca.exe it always says what happened: a box for a path it cannot take
// or a folder without a listing, Explorer on the new library after a run.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <vector>

#include "conversion/platform/wide_text.h"
#include "shell/inventory_folder.h"

namespace {

constexpr wchar_t kTitle[] = L"TSCA";
constexpr wchar_t kListing[] = L"tscainv.dat";

int Tell(const std::wstring& text) {
  MessageBoxW(nullptr, text.c_str(), kTitle, MB_ICONWARNING | MB_OK);
  return 1;
}

// The folder the user picks, or empty when the picker is cancelled.
std::wstring PickFolder() {
  std::wstring folder;
  IFileOpenDialog* dialog = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&dialog)))) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(L"TSCA: the folder that holds tscainv.dat");
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->Show(nullptr)) && SUCCEEDED(dialog->GetResult(&item))) {
      wchar_t* path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        folder = path;
        CoTaskMemFree(path);
      }
      item->Release();
    }
    dialog->Release();
  }
  return folder;
}

// The path after the program's name on the raw command line, read by hand:
// the usual argument rules take the "\"" that ends "D:\data\" or "E:\" for
// an escaped quote and hand over another path. A path holds no quote, so
// one pair of quotes around it is all there is to take off. Sets `quoted`
// when quotes are left inside.
std::wstring PathArgument(const wchar_t* line, bool* quoted) {
  std::wstring rest(line);
  std::size_t at = 0;
  if (!rest.empty() && rest[0] == L'"') {
    const std::size_t close = rest.find(L'"', 1);
    at = close == std::wstring::npos ? rest.size() : close + 1;
  } else {
    at = rest.find_first_of(L" \t");
    if (at == std::wstring::npos) at = rest.size();
  }
  rest.erase(0, at);
  const std::size_t first = rest.find_first_not_of(L" \t");
  const std::size_t last = rest.find_last_not_of(L" \t");
  rest = first == std::wstring::npos ? std::wstring() : rest.substr(first, last - first + 1);
  if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"')
    rest = rest.substr(1, rest.size() - 2);
  *quoted = rest.find(L'"') != std::wstring::npos;
  return rest;
}

std::wstring Joined(const std::wstring& folder, const wchar_t* name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + L"\\" + name;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// `path` made whole: a folder of the drive's own ("C:" alone, as a
// batch file's "%~d0" gives it, is the current folder of drive C, not
// its root), "." and ".." resolved; empty where Windows cannot.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return {};
  full.resize(got);
  return full;
}

// A path as Windows takes it past MAX_PATH: \\?\C:\... or \\?\UNC\....
std::wstring Extended(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

bool SameName(const std::wstring& a, const wchar_t* b) {
  return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

bool HasExtension(const std::wstring& name, const wchar_t* extension) {
  const std::size_t dot = name.find_last_of(L'.');
  return dot != std::wstring::npos && SameName(name.substr(dot), extension);
}

std::wstring NameOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
}

// The inventories in `folder`: its tables and the ZIPs that hold one.
std::vector<std::wstring> InventoriesIn(const std::wstring& folder) {
  std::vector<std::wstring> found;
  const std::optional<std::string> utf8 = tsca::Utf8FromWide(Extended(folder));
  if (!utf8) return found;
  for (const std::string& name : tsca_shell::InventoriesIn(*utf8))
    if (std::optional<std::wstring> wide = tsca::WideFromUtf8(name))
      found.push_back(Joined(folder, wide->c_str()));
  return found;
}

// tsca.exe beside this program.
std::wstring Program() {
  wchar_t path[32768];
  const DWORD size = GetModuleFileNameW(nullptr, path, 32768);
  std::wstring program(path, size);
  return program.substr(0, program.find_last_of(L"\\/") + 1) + L"tsca.exe";
}

// Explorer on the folder, the new library selected: the result in sight
// without a box to close.
void ShowLibrary(const std::wstring& folder) {
  const std::wstring library = Joined(folder, L"tsca.hpj");
  if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(library.c_str())) {
    SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
  }
}

// Runs tsca.exe on the listing `file` of `folder`: in that folder, as it
// always ran, or given the file where it is named otherwise or the folder
// is too long to be a working folder (MAX_PATH); Explorer on the library
// after a run.
int Run(const std::wstring& folder, const std::wstring& file, bool named) {
  // A working folder holds at most MAX_PATH - 2 characters, its last
  // backslash included, and room for the outputs' names is kept.
  const bool long_folder = Joined(folder, L"").size() + 12 >= MAX_PATH;
  const std::wstring program = Program();
  std::wstring command = L"\"" + program + L"\"";
  if (named || long_folder) command += L" \"" + (long_folder ? Extended(file) : file) + L"\"";
  const std::wstring start_in = long_folder ? FolderOf(program) : folder;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      start_in.c_str(), &startup, &process))
    return Tell(L"tsca.exe could not be started for " + folder + L".");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A failed run has shown its own error box; nothing is added to it.
  if (status == 0) ShowLibrary(folder);
  return static_cast<int>(status);
}

// A folder's tscainv.dat, or else the one inventory table or ZIP in it,
// named in a box once converted.
int RunFolder(const std::wstring& folder) {
  const std::wstring listing = Joined(folder, kListing);
  if (IsFile(Extended(listing))) return Run(folder, listing, false);
  const std::vector<std::wstring> found = InventoriesIn(folder);
  if (found.empty())
    return Tell(L"No tscainv.dat in " + folder +
                L", nor an inventory table (TSCAINV_*.csv) or a ZIP that holds one.");
  if (found.size() > 1) {
    std::wstring names;
    for (const std::wstring& path : found) names += (names.empty() ? L"" : L", ") + NameOf(path);
    return Tell(folder + L" holds no tscainv.dat but several inventories (" + names +
                L"): convert one of them with \"Convert with TSCA\" on the file.");
  }
  const int status = Run(folder, found.front(), true);
  if (status == 0)
    MessageBoxW(nullptr,
                (L"Converted " + NameOf(found.front()) + L", the inventory in " + folder +
                 L", which holds no tscainv.dat.")
                    .c_str(),
                kTitle, MB_ICONINFORMATION | MB_OK);
  return status;
}

// What the launcher was given: a folder, a listing, or an inventory file
// that a verb on .csv and .zip files hands over.
int RunPath(const std::wstring& given) {
  const std::wstring path = FullPath(given);
  if (path.empty()) return Tell(given + L" is not a path Windows can use.");
  const DWORD attributes = GetFileAttributesW(Extended(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Tell(path + L" does not exist.");
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RunFolder(path);
  const std::wstring name = NameOf(path);
  if (SameName(name, kListing)) return Run(FolderOf(path), path, false);
  if (HasExtension(name, L".csv") || HasExtension(name, L".zip"))
    return Run(FolderOf(path), path, true);
  return Tell(path +
              L" is not a listing: choose tscainv.dat, the agency's table or ZIP, or the"
              L" folder that holds it.");
}

}  // namespace

// Exits 0 only after a conversion: 1 when none was started (a refusal, a
// picker dismissed), or tsca.exe's own status.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const bool com =
      SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  bool quoted = false;
  const std::wstring path = PathArgument(GetCommandLineW(), &quoted);
  int status = 1;
  if (quoted) {
    status = Tell(L"The path " + path + L" holds quotes: give the folder without them.");
  } else if (path.empty()) {
    const std::wstring folder = PickFolder();
    if (!folder.empty()) status = RunFolder(folder);
  } else {
    status = RunPath(path);
  }
  if (com) CoUninitialize();
  return status;
}

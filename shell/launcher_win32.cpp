// tsca-here: runs tsca.exe in a folder, for Explorer and the Start menu.
// Explorer starts a verb's program in the parent of a folder it was chosen
// on, and tsca.exe reads no argument; this hands the folder over. Given a
// folder, or a tscainv.dat file, it runs tsca.exe in that folder; given
// none, it asks for a folder with Windows' own folder picker. Unlike
// tsca.exe it always says what happened: a box for a path it cannot take
// or a folder without a listing, Explorer on the new library after a run.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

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

// The folder to convert for `path`, or empty after telling the user why
// there is none.
std::wstring FolderFor(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    Tell(path + L" does not exist.");
    return {};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return path;
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (CompareStringOrdinal(name.c_str(), -1, kListing, -1, TRUE) != CSTR_EQUAL) {
    Tell(path + L" is not a listing: choose tscainv.dat, or the folder that holds it.");
    return {};
  }
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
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

int Run(const std::wstring& folder) {
  if (!IsFile(Joined(folder, kListing))) return Tell(L"No tscainv.dat in " + folder + L".");
  const std::wstring program = Program();
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process))
    return Tell(L"tsca.exe could not be started in " + folder + L".");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A failed run has shown its own error box; nothing is added to it.
  if (status == 0) ShowLibrary(folder);
  return static_cast<int>(status);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const bool com =
      SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  bool quoted = false;
  const std::wstring path = PathArgument(GetCommandLineW(), &quoted);
  int status = 0;
  if (quoted) {
    status = Tell(L"The path " + path + L" holds quotes: give the folder without them.");
  } else if (path.empty()) {
    const std::wstring folder = PickFolder();
    if (!folder.empty()) status = Run(folder);
  } else {
    const std::wstring folder = FolderFor(path);
    status = folder.empty() ? 1 : Run(folder);
  }
  if (com) CoUninitialize();
  return status;
}

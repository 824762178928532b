// tsca-here: runs tsca.exe in a folder, for Explorer and the Start menu.
// Explorer starts a verb's program in the parent of a folder it was chosen
// on, and tsca.exe reads no argument; this hands the folder over. Given a
// path, it runs tsca.exe in that folder, or in the folder of that file;
// given none, it asks for a folder with Windows' own folder picker.
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <string>

namespace {

// The folder the user picks, or empty when the picker is cancelled.
std::wstring PickFolder() {
  std::wstring folder;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    return folder;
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
  CoUninitialize();
  return folder;
}

// The folder itself, or the folder a file stands in.
std::wstring FolderOf(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return path;
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
}

// tsca.exe beside this program.
std::wstring Program() {
  wchar_t path[32768];
  const DWORD size = GetModuleFileNameW(nullptr, path, 32768);
  std::wstring program(path, size);
  return program.substr(0, program.find_last_of(L"\\/") + 1) + L"tsca.exe";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::wstring folder = count > 1 ? FolderOf(arguments[1]) : PickFolder();
  LocalFree(arguments);
  if (folder.empty()) return 0;
  const std::wstring program = Program();
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    const std::wstring text = L"tsca.exe could not be started in " + folder + L".";
    MessageBoxW(nullptr, text.c_str(), L"tsca", MB_ICONERROR | MB_OK);
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

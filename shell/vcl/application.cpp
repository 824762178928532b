/*
 * Derives the title from the start path, takes forms in with the callbacks that destroy them, and
 * turns the loop's run into an exit status: 1 once ShowException was called during it, else 0.
 */
#include "shell/vcl/application.h"

#include "conversion/platform/io_failure.h"
#include "shell/vcl/form.h"

namespace vcl {

TApplication* Application = nullptr;

std::string ApplicationTitle(std::string_view program) {
  const std::size_t folder = program.find_last_of("/\\");
  std::string name(folder == std::string_view::npos ? program : program.substr(folder + 1));
  // No "." gives npos, which keeps the whole name; "C:\Tools\TSCA.EXE" becomes "TSCA.EXE", then
  // "TSCA", then "Tsca".
  name = name.substr(0, name.find('.'));
  for (std::size_t i = 1; i < name.size(); ++i)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  return name;
}

void TApplication::AddForm(TForm* form, std::function<void()> release) {
  if (!main_form_) main_form_ = form;
  form->SetOwner(this);
  release_forms_.push_back(std::move(release));
}

void TApplication::ReleaseForms() {
  for (auto release = release_forms_.rbegin(); release != release_forms_.rend(); ++release)
    (*release)();
  release_forms_.clear();
}

int TApplication::Run() {
  // Reset so that a repeated Run reports only its own loop.
  exception_shown_ = false;
  RunLoop();
  return exception_shown_ ? 1 : 0;
}

void TApplication::ShowException(const std::exception& error) {
  exception_shown_ = true;
  ShowErrorBox(tsca::FailureMessage(error) + ".");
}

}  // namespace vcl

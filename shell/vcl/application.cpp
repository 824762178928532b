#include "shell/vcl/application.h"

#include <new>

#include "shell/vcl/form.h"

namespace vcl {

TApplication* Application = nullptr;

std::string ApplicationTitle(std::string_view program) {
  const std::size_t folder = program.find_last_of("/\\");
  std::string name(folder == std::string_view::npos ? program : program.substr(folder + 1));
  name = name.substr(0, name.find('.'));
  for (std::size_t i = 1; i < name.size(); ++i)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  return name;
}

void TApplication::AddForm(TForm* form, std::function<void()> release) {
  if (!main_form_) main_form_ = form;
  release_forms_.push_back(std::move(release));
}

int TApplication::Run() {
  exception_shown_ = false;
  RunLoop();
  return exception_shown_ ? 1 : 0;
}

void TApplication::ShowException(const std::exception& error) {
  exception_shown_ = true;
  const bool out_of_memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
  ShowErrorBox(std::string(out_of_memory ? "Out of memory" : error.what()) + ".");
}

}  // namespace vcl

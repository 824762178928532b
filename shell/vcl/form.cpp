#include "shell/vcl/form.h"

#include <algorithm>
#include <exception>

namespace vcl {

void TForm::WindowActivated() {
  // A platform may report one activation more than once, and reports the
  // form's return from a message box; neither makes it a new active form.
  if (!owner_ || owner_->ActiveForm() == this) return;
  owner_->SetActiveForm(this);
  // From the loop, not from inside the activation: a close made there can
  // be lost on some platforms.
  Post([this] { DispatchActivate(); });
}

int CentredStart(int screen, int outer) { return std::max(0, (screen - outer) / 2); }

TPanel* TForm::FindPanel(const std::string& name) {
  std::unique_ptr<TPanel> panel = MakePanel(name);
  if (!panel) return nullptr;
  panels_.push_back(std::move(panel));
  return panels_.back().get();
}

void TForm::DispatchActivate() {
  if (!OnActivate) return;
  try {
    OnActivate(this);
  } catch (const std::exception& error) {
    if (owner_) owner_->ShowException(error);
  }
}

}  // namespace vcl

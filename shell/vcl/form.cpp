#include "shell/vcl/form.h"

#include <exception>

#include "shell/vcl/application.h"

namespace vcl {

void TForm::WindowActivated() {
  // A platform may report one activation more than once, and reports the
  // form's return from a message box; neither makes it a new active form.
  if (!Application || Application->ActiveForm() == this) return;
  Application->SetActiveForm(this);
  // From the loop, not from inside the activation: a close made there can
  // be lost on some platforms.
  Post([this] { DispatchActivate(); });
}

void TForm::DispatchActivate() {
  if (!OnActivate) return;
  try {
    OnActivate(this);
  } catch (const std::exception& error) {
    if (Application) Application->ShowException(error);
  }
}

}  // namespace vcl

// TForm: a top-level window built from a stored description, with an
// activation event.
#ifndef TSCA_SHELL_VCL_FORM_H_
#define TSCA_SHELL_VCL_FORM_H_

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/vcl/classes.h"
#include "shell/vcl/panel.h"

namespace vcl {

class TForm;

// What a form asks of the application that owns it (TApplication): which
// form became active last, and to show an exception its handler threw. A
// form knows the level above it only by this.
class TFormOwner {
 public:
  virtual TForm* ActiveForm() const = 0;
  virtual void SetActiveForm(TForm* form) = 0;
  virtual void ShowException(const std::exception& error) = 0;

 protected:
  ~TFormOwner() = default;
};

class TForm : public TObject {
 public:
  // The platform's own window (vcl/qt/, vcl/win32/).
  struct Native;

  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Called when the form becomes the application's active form after
  // another form, or none, had been; a message box is not a form, so its
  // closing does not call it again. The handler runs from the event loop;
  // an exception it throws is shown by the application, and the form stays.
  TNotifyEvent OnActivate;

  // Closes the form; closing the main form ends the application's loop.
  void Close();

  // The window's title, as the description gives it.
  std::string Caption() const;

  // Whether the window is shown: false once closed, by Close or the user.
  bool Visible() const;

  Native& native() { return *native_; }

  // For the platform layer: the window has become the active window.
  void WindowActivated();

  // For the application that takes the form in; without an owner the form
  // reports its activations to nobody.
  void SetOwner(TFormOwner* owner) { owner_ = owner; }

 protected:
  // Builds the window from the stored description of that name (a resource
  // of the program, in the platform's own form). Its stored size is the
  // outer one, frame included; the window is centred on the whole primary
  // screen before it is first shown. Aborts when there is no description of
  // that name, which is a fault of the build.
  explicit TForm(const char* description);

  // The panel of that name in the description; owned by the form. Null when
  // there is none.
  TPanel* FindPanel(const std::string& name);

 private:
  // The platform's part of FindPanel: a new panel object for the control of
  // that name, or null.
  std::unique_ptr<TPanel> MakePanel(const std::string& name);
  // Runs `task` from the event loop, once the current event is done.
  void Post(std::function<void()> task);
  void DispatchActivate();

  std::unique_ptr<Native> native_;
  std::vector<std::unique_ptr<TPanel>> panels_;
  TFormOwner* owner_ = nullptr;
};

// Where a window `outer` wide (or high), frame included, starts to stand
// centred on a screen `screen` wide (or high); never off its left or top.
int CentredStart(int screen, int outer);

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_FORM_H_

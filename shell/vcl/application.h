// TApplication: the program's one application object.
#ifndef TSCA_SHELL_VCL_APPLICATION_H_
#define TSCA_SHELL_VCL_APPLICATION_H_

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/vcl/form.h"

namespace vcl {

class TApplication : public TFormOwner {
 public:
  // The platform's own application state (vcl/qt/, vcl/win32/).
  struct Native;

  // Initialises the platform. `program` is the path the program was started
  // as (argv[0]), from which the title comes where the platform has no
  // better source (Windows asks for the executable's own file name); no
  // argument reaches the platform. The icon resource MAINICON becomes every
  // window's icon. The object must outlive every form; there is one per
  // process.
  explicit TApplication(const char* program);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Creates a form of class T into `form`; the first one created becomes the
  // main form. The application owns its forms: they are destroyed, and
  // `form` reset, with it.
  template <class T>
  void CreateForm(T*& form) {
    form = new T();
    AddForm(form, [&form] {
      delete form;
      form = nullptr;
    });
  }

  // Shows the main form, asks for it to be activated, and handles events
  // until the main form closes. Returns the program's exit status: 1 when an
  // exception was shown to the user during the loop, else 0.
  int Run();

  // The file name the program was started as, without folder, cut at its
  // first ".", every letter after the first in lower case.
  const std::string& Title() const { return title_; }

  // Shows `error`'s message (tsca::FailureMessage) followed by
  // "." in a box owned by the application: the title, the error icon, one
  // OK button; the application's forms are disabled meanwhile. Returns when
  // the user has closed it.
  void ShowException(const std::exception& error) override;

  // Handles the events waiting, and returns: for a handler that holds the
  // loop, so that its window is drawn and can be closed meanwhile.
  void ProcessMessages();

  // Shows `text` as ShowException shows an error, as it stands, without a
  // form: for a refusal where there is nowhere else to tell it.
  void ShowErrorBox(const std::string& text);

  // The form that became active last; a message box is not a form.
  TForm* ActiveForm() const override { return active_form_; }
  void SetActiveForm(TForm* form) override { active_form_ = form; }

  TForm* MainForm() const { return main_form_; }
  Native& native() { return *native_; }

 private:
  void AddForm(TForm* form, std::function<void()> release);
  // Destroys the forms, the last created first; for the destructor.
  void ReleaseForms();
  // The platform's part of Run and of ShowException.
  void RunLoop();

  std::unique_ptr<Native> native_;
  std::string title_;
  std::vector<std::function<void()>> release_forms_;
  TForm* main_form_ = nullptr;
  TForm* active_form_ = nullptr;
  bool exception_shown_ = false;
};

// The application object while one exists, for the forms' use.
extern TApplication* Application;

// The application title for a program started as `program` (UTF-8; only
// ASCII letters change case).
std::string ApplicationTitle(std::string_view program);

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_APPLICATION_H_

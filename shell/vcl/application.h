// TApplication: the program's one application object, on Qt Widgets.
#ifndef TSCA_SHELL_VCL_APPLICATION_H_
#define TSCA_SHELL_VCL_APPLICATION_H_

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace vcl {

class TForm;

class TApplication {
 public:
  // Initialises the platform. `program` is the path the program was started
  // as (argv[0]): Qt is given only that, so no argument reaches it. The icon
  // resource MAINICON, where linked in, becomes every window's icon. The
  // object must outlive every form; there is one per process.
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
    if (!main_form_) main_form_ = form;
    release_forms_.push_back([&form] {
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
  const QString& Title() const { return title_; }

  // Shows `error`'s message ("Out of memory" for std::bad_alloc) followed by
  // "." in a box owned by the application: the title, a critical icon, one
  // OK button. Returns when the user has closed it.
  void ShowException(const std::exception& error);

  // The form that became active last; a message box is not a form.
  TForm* ActiveForm() const { return active_form_; }
  void SetActiveForm(TForm* form) { active_form_ = form; }

 private:
  QString title_;
  int argc_ = 1;
  char* argv_[2];
  std::unique_ptr<QApplication> qt_;
  std::vector<std::function<void()>> release_forms_;
  TForm* main_form_ = nullptr;
  TForm* active_form_ = nullptr;
  bool exception_shown_ = false;
};

// The application object while one exists, for the forms' use.
extern TApplication* Application;

// The application title for a program started as `program`.
QString ApplicationTitle(const QString& program);

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_APPLICATION_H_

// The Qt Widgets side of the window classes: the widgets behind TForm and
// TPanel, and the registry of the forms' stored descriptions (.ui files).
#ifndef TSCA_SHELL_VCL_QT_NATIVE_QT_H_
#define TSCA_SHELL_VCL_QT_NATIVE_QT_H_

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QWidget>
#include <memory>

#include "shell/vcl/application.h"
#include "shell/vcl/form.h"
#include "shell/vcl/panel.h"

namespace vcl::qt {

// The top-level widget of a form: places itself by its outer size and
// reports its activations to the form.
class FormWidget : public QWidget {
  Q_OBJECT

 public:
  explicit FormWidget(TForm* form);

  // The size of the window including the frame a window manager draws
  // around it; the client area is fitted once the frame is known.
  void SetOuterSize(QSize size) { outer_size_ = size; }

  // For a platform whose compositor alone decides which window is active
  // (Wayland), where the activation may never come: once the window is
  // first exposed and kActivationGraceMs pass without an activation, the
  // form is told it was activated. Call after the window was shown.
  void ActivateWhenShown();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceOnScreen();
  void FitToFrame();

  // A compositor that activates a new window does so with its first
  // configure, before the window is exposed; 150 ms leaves a loaded
  // machine room for that and is still too short for a user to notice.
  static constexpr int kActivationGraceMs = 150;
  bool activate_when_shown_ = false;

  TForm* form_;
  QSize outer_size_;
  QPoint outer_position_;
  QMargins fitted_margins_;
  bool placed_ = false;
};

class PanelWidget : public QFrame {
  Q_OBJECT

 public:
  explicit PanelWidget(QWidget* parent = nullptr);

  void SetCaption(const QString& text);
  QString Caption() const;

 private:
  QLabel* caption_;
};

// A stored description: uic's setup of a .ui file. A static object of this
// type beside the form's unit registers it under the name the form asks for.
using Setup = void (*)(FormWidget* form);
struct StoredDescription {
  StoredDescription(const char* name, Setup setup);
};

}  // namespace vcl::qt

struct vcl::TForm::Native {
  std::unique_ptr<qt::FormWidget> widget;
};

struct vcl::TPanel::Native {
  qt::PanelWidget* widget;  // owned by its form's widget
};

struct vcl::TApplication::Native {
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> qt;
};

#endif  // TSCA_SHELL_VCL_QT_NATIVE_QT_H_

#include "shell/vcl/form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "shell/vcl/application.h"

namespace vcl {

TForm::TForm(QWidget* parent) : QWidget(parent) {}

bool TForm::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      if (!placed_) PlaceOnScreen();
      break;
    case QEvent::Move:
    case QEvent::Resize:
      FitToFrame();
      break;
    case QEvent::WindowActivate:
    case QEvent::ActivationChange:
      // A window manager frames a window before it activates it.
      FitToFrame();
      // A window manager sends both for one activation, and activates the
      // form again when a message box closes; neither makes it a new
      // active form.
      if (isActiveWindow() && Application &&
          Application->ActiveForm() != this) {
        Application->SetActiveForm(this);
        // From the loop, not from inside the activation: a close made there
        // can be lost on some platforms.
        QTimer::singleShot(0, this, &TForm::DispatchActivate);
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

// Centred on the whole primary screen, not its work area, by the outer size.
void TForm::PlaceOnScreen() {
  placed_ = true;
  if (!outer_size_.isValid()) outer_size_ = size();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  outer_position_ = QPoint(
      std::max(0, (screen.width() - outer_size_.width()) / 2),
      std::max(0, (screen.height() - outer_size_.height()) / 2));
  setGeometry(QRect(outer_position_, outer_size_));
}

// The frame is known only once a window manager has adopted the window. The
// client's own geometry is set, so no window manager has to guess which
// corner a position means.
void TForm::FitToFrame() {
  if (!placed_ || !windowHandle()) return;
  const QMargins margins = windowHandle()->frameMargins();
  if (margins == fitted_margins_) return;
  fitted_margins_ = margins;
  setGeometry(QRect(
      outer_position_ + QPoint(margins.left(), margins.top()),
      QSize(std::max(1, outer_size_.width() - margins.left() - margins.right()),
            std::max(1, outer_size_.height() - margins.top() - margins.bottom()))));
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

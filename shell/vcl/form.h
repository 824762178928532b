// TForm: a top-level window with an activation event, on Qt Widgets.
#ifndef TSCA_SHELL_VCL_FORM_H_
#define TSCA_SHELL_VCL_FORM_H_

#include <QMargins>
#include <QSize>
#include <QWidget>
#include <functional>

namespace vcl {

using TObject = QObject;
// An event handler, given the object the event happened to.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);

  // Called when the form becomes the application's active form after
  // another form, or none, had been. The handler runs from the event loop;
  // an exception it throws is shown by the application, and the form stays.
  TNotifyEvent OnActivate;

  // The size of the window including the frame a window manager draws
  // around it; the client area is fitted once the frame is known.
  void SetOuterSize(QSize size) { outer_size_ = size; }

  // Closes the form; closing the main form ends the application's loop.
  void Close() { close(); }

 protected:
  bool event(QEvent* event) override;

 private:
  void PlaceOnScreen();
  void FitToFrame();
  void DispatchActivate();

  QSize outer_size_;
  QPoint outer_position_;
  QMargins fitted_margins_;
  bool placed_ = false;
};

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_FORM_H_

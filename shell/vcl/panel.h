// TPanel: a plain raised panel in the button-face colour.
#ifndef TSCA_SHELL_VCL_PANEL_H_
#define TSCA_SHELL_VCL_PANEL_H_

#include <QFrame>

namespace vcl {

class TPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TPanel(QWidget* parent = nullptr) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
  }
};

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_PANEL_H_

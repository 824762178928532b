#include <QFile>
#include <QIcon>
#include <QMessageBox>

#include "shell/vcl/qt/native_qt.h"

namespace vcl {

TApplication::TApplication(const char* program)
    : native_(std::make_unique<Native>()), title_(ApplicationTitle(program)) {
  // Qt is given the program's path and nothing else.
  native_->argv[0] = const_cast<char*>(program);
  native_->qt = std::make_unique<QApplication>(native_->argc, native_->argv);
  Application = this;
  // Every window of the program, message boxes included, shows this icon.
  QIcon icon;
  for (const char* size : {"", "-48", "-32", "-16"}) {
    const QString name = QString(":/MAINICON") + size;
    if (QFile::exists(name)) icon.addFile(name);
  }
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

TApplication::~TApplication() {
  ReleaseForms();
  if (Application == this) Application = nullptr;
}

void TApplication::RunLoop() {
  if (main_form_) {
    QWidget* window = main_form_->native().widget.get();
    window->show();
    // Without a window manager nothing activates a new window by itself. On
    // Wayland this asks the compositor, with the launcher's activation
    // token (XDG_ACTIVATION_TOKEN) where there is one, and the compositor
    // may still refuse: the window being shown then counts as activated.
    window->activateWindow();
    if (QGuiApplication::platformName().startsWith("wayland"))
      main_form_->native().widget->ActivateWhenShown();
  }
  QApplication::exec();
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

void TApplication::ShowErrorBox(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
                  QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
  box.exec();
}

}  // namespace vcl

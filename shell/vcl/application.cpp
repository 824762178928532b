#include "shell/vcl/application.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <new>

#include "shell/vcl/form.h"

namespace vcl {

TApplication* Application = nullptr;

QString ApplicationTitle(const QString& program) {
  QString name = QFileInfo(program).fileName();
  name.truncate(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
  return name.left(1) + name.mid(1).toLower();
}

TApplication::TApplication(const char* program)
    : title_(ApplicationTitle(QString::fromLocal8Bit(program))),
      argv_{const_cast<char*>(program), nullptr},
      qt_(std::make_unique<QApplication>(argc_, argv_)) {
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
  for (auto release = release_forms_.rbegin(); release != release_forms_.rend();
       ++release)
    (*release)();
  if (Application == this) Application = nullptr;
}

int TApplication::Run() {
  exception_shown_ = false;
  if (main_form_) {
    main_form_->show();
    // Without a window manager nothing activates a new window by itself.
    main_form_->activateWindow();
  }
  QApplication::exec();
  return exception_shown_ ? 1 : 0;
}

void TApplication::ShowException(const std::exception& error) {
  exception_shown_ = true;
  const QString message = dynamic_cast<const std::bad_alloc*>(&error)
                              ? QString("Out of memory")
                              : QString::fromLocal8Bit(error.what());
  QMessageBox box(QMessageBox::Critical, title_, message + '.', QMessageBox::Ok);
  box.exec();
}

}  // namespace vcl

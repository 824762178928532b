#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "shell/vcl/qt/native_qt.h"

namespace vcl {
namespace qt {
namespace {

std::map<std::string, Setup>& Descriptions() {
  static std::map<std::string, Setup> descriptions;
  return descriptions;
}

}  // namespace

StoredDescription::StoredDescription(const char* name, Setup setup) {
  Descriptions()[name] = setup;
}

FormWidget::FormWidget(TForm* form) : form_(form) {}

bool FormWidget::event(QEvent* event) {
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
      if (isActiveWindow()) form_->WindowActivated();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void FormWidget::ActivateWhenShown() {
  if (!windowHandle()) return;
  activate_when_shown_ = true;
  windowHandle()->installEventFilter(this);
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
  if (activate_when_shown_ && watched == windowHandle() && event->type() == QEvent::Expose &&
      windowHandle()->isExposed()) {
    activate_when_shown_ = false;
    // The form takes a second report of the same activation as none.
    QTimer::singleShot(kActivationGraceMs, this, [this] { form_->WindowActivated(); });
  }
  return QWidget::eventFilter(watched, event);
}

// Centred on the whole primary screen, not its work area, by the outer size.
void FormWidget::PlaceOnScreen() {
  placed_ = true;
  if (!outer_size_.isValid()) outer_size_ = size();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  outer_position_ = QPoint(CentredStart(screen.width(), outer_size_.width()),
                           CentredStart(screen.height(), outer_size_.height()));
  setGeometry(QRect(outer_position_, outer_size_));
}

// The frame is known only once a window manager has adopted the window. The
// client's own geometry is set, so no window manager has to guess which
// corner a position means.
void FormWidget::FitToFrame() {
  if (!placed_ || !windowHandle()) return;
  const QMargins margins = windowHandle()->frameMargins();
  if (margins == fitted_margins_) return;
  fitted_margins_ = margins;
  setGeometry(QRect(outer_position_ + QPoint(margins.left(), margins.top()),
                    QSize(std::max(1, outer_size_.width() - margins.left() - margins.right()),
                          std::max(1, outer_size_.height() - margins.top() - margins.bottom()))));
}

PanelWidget::PanelWidget(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  caption_ = new QLabel(this);
  caption_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->addWidget(caption_);
}

void PanelWidget::SetCaption(const QString& text) { caption_->setText(text); }

QString PanelWidget::Caption() const { return caption_->text(); }

}  // namespace qt

TPanel::TPanel(std::unique_ptr<Native> native) : native_(std::move(native)) {}
TPanel::~TPanel() = default;

void TPanel::SetCaption(const std::string& text) {
  native_->widget->SetCaption(QString::fromStdString(text));
}

TForm::TForm(const char* description) : native_(std::make_unique<Native>()) {
  native_->widget = std::make_unique<qt::FormWidget>(this);
  const auto found = qt::Descriptions().find(description);
  if (found == qt::Descriptions().end()) {
    std::fprintf(stderr, "no stored description %s\n", description);
    std::abort();
  }
  qt::FormWidget& widget = *native_->widget;
  found->second(&widget);
  // The stored size is the outer one, frame included, and the font's size is
  // meant at 96 pixels per inch, as on the platform the description is from.
  widget.SetOuterSize(widget.size());
  QFont stored = widget.font();
  if (stored.pointSizeF() > 0) stored.setPixelSize(qRound(stored.pointSizeF() * 96 / 72));
  widget.setFont(stored);
}

TForm::~TForm() = default;

void TForm::Close() { native_->widget->close(); }

std::string TForm::Caption() const { return native_->widget->windowTitle().toStdString(); }

bool TForm::Visible() const { return native_->widget->isVisible(); }

std::unique_ptr<TPanel> TForm::MakePanel(const std::string& name) {
  auto* widget = native_->widget->findChild<qt::PanelWidget*>(QString::fromStdString(name));
  if (!widget) return nullptr;
  return std::make_unique<TPanel>(std::make_unique<TPanel::Native>(TPanel::Native{widget}));
}

void TForm::Post(std::function<void()> task) {
  QTimer::singleShot(0, native_->widget.get(), std::move(task));
}

}  // namespace vcl

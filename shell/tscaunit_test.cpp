// The main window's behaviour under Qt's offscreen platform, with the real
// conversion in scratch folders and the real event loop.
#include "shell/tscaunit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <new>

#include "shell/vcl/application.h"
#include "shell/vcl/qt/native_qt.h"

namespace {

// As the program would be started on Windows, so that the title's rule
// shows: the file name without folder, cut at its first ".", the letters
// after the first in lower case.
const char* const program_path = "C:\\Tools\\TSCA.EXE";

QString SampleListing() {
  return qEnvironmentVariable("TSCA_SOURCE_DIR") + "/examples/tscainv.dat";
}

// What the error box showed, read while it was up.
struct ShownBox {
  int count = 0;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type buttons = 0;
  bool ok_button = false;
};

// Watches for the application's modal box; records and dismisses it.
void DismissBoxes(ShownBox& shown, QObject* context) {
  auto* poll = new QTimer(context);
  QObject::connect(poll, &QTimer::timeout, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    ++shown.count;
    shown.title = box->windowTitle();
    shown.text = box->text();
    shown.icon = box->icon();
    shown.buttons = box->buttons().size();
    shown.ok_button = box->button(QMessageBox::Ok) != nullptr;
    box->button(QMessageBox::Ok)->click();
  });
  poll->start(20);
}

QWidget* Window(vcl::TForm* form) { return form->native().widget.get(); }

// Counts the activations the platform delivers to a window.
class ActivationCounter : public QObject {
 public:
  explicit ActivationCounter(QWidget* window) { window->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) ++count;
    return false;
  }
};

}  // namespace

class TForm1Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A hang fails the test rather than blocking the run.
    alarm(120);
  }

  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(QDir::setCurrent(folder_->path()));
  }

  void cleanup() {
    QDir::setCurrent(QDir::tempPath());
    folder_.reset();
  }

  void ClosesAfterAFinishedRun() {
    QVERIFY(QFile::copy(SampleListing(), "tscainv.dat"));
    vcl::TApplication application(program_path);
    application.CreateForm(Form1);
    QCOMPARE(Form1->Caption(), std::string("TSCA"));
    QCOMPARE(Window(Form1)->font().pixelSize(), 11);
    QCOMPARE(application.Run(), 0);
    QVERIFY(QFile::exists("tsca.hpj"));
    QVERIFY(QFile("tsca.txt").size() > 0);
  }

  void ClosesWithoutAListing() {
    vcl::TApplication application(program_path);
    application.CreateForm(Form1);
    QCOMPARE(application.Run(), 0);
    QCOMPARE(QDir(".").entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
  }

  void NamedPipeWaitIsShownAndClosingGivesItUp() {
    QVERIFY(mkfifo("tscainv.dat", 0600) == 0);
    vcl::TApplication application(program_path);
    application.CreateForm(Form1);
    // Once the panel tells the wait, the window is closed as a user would.
    QString told;
    auto* watch = new QTimer(Window(Form1));
    QObject::connect(watch, &QTimer::timeout, [&] {
      told = Window(Form1)->findChild<vcl::qt::PanelWidget*>("Panel1")->Caption();
      if (told.isEmpty()) return;
      watch->stop();
      Window(Form1)->close();
    });
    watch->start(20);
    QCOMPARE(application.Run(), 0);
    QCOMPARE(told, QString("tscainv.dat: No program writes this named pipe yet: waiting"));
    // A named pipe is a "system" entry to QDir.
    QCOMPARE(QDir(".").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{"tscainv.dat"});
  }

  void FailureShowsOneBoxAndNeverRunsAgain() {
    QVERIFY(QFile::copy(SampleListing(), "tscainv.dat"));
    QVERIFY(QDir(".").mkdir("tsca.hpj"));
    vcl::TApplication application(program_path);
    application.CreateForm(Form1);
    ShownBox shown;
    DismissBoxes(shown, Window(Form1));

    bool open_after_box = false;
    bool reactivated = false;
    bool reran = false;
    // Once the box is gone: clear the fault, activate the window anew, and
    // once that activation has been seen, and the loop has handled what it
    // would have posted, see that the run did not happen again; then close
    // as a user would.
    ActivationCounter activations(Window(Form1));
    auto* step = new QTimer(Window(Form1));
    QObject::connect(step, &QTimer::timeout, [&] {
      if (shown.count == 0) return;
      step->stop();
      open_after_box = Window(Form1)->isVisible();
      QDir(".").rmdir("tsca.hpj");
      const int before = activations.count;
      Window(Form1)->hide();
      Window(Form1)->show();
      Window(Form1)->activateWindow();
      auto* watch = new QTimer(Window(Form1));
      QObject::connect(watch, &QTimer::timeout, [&, watch, before] {
        if (activations.count == before) return;
        watch->stop();
        reactivated = true;
        QTimer::singleShot(0, Window(Form1), [&] {
          QTimer::singleShot(0, Window(Form1), [&] {
            reran = QFile::exists("tsca.hpj");
            Form1->Close();
          });
        });
      });
      watch->start(10);
    });
    step->start(20);

    QCOMPARE(application.Run(), 1);
    QCOMPARE(shown.count, 1);
    QCOMPARE(shown.title, QString("Tsca"));
    QCOMPARE(shown.text, QString("I/O error 21."));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.buttons, 1);
    QVERIFY(shown.ok_button);
    QVERIFY(open_after_box);
    QVERIFY(reactivated);
    QVERIFY(!reran);
  }

  void OutOfMemoryIsShownByName() {
    vcl::TApplication application(program_path);
    application.CreateForm(Form1);
    ShownBox shown;
    DismissBoxes(shown, Window(Form1));
    application.ShowException(std::bad_alloc());
    QCOMPARE(shown.count, 1);
    QCOMPARE(shown.text, QString("Out of memory."));
    QVERIFY(!QApplication::windowIcon().isNull());
  }

  void ApplicationTitle_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    QTest::newRow("Windows folder") << "C:\\Tools\\TSCA.EXE"
                                    << "Tsca";
    QTest::newRow("plain") << "tsca"
                           << "tsca";
    QTest::newRow("folder") << "/usr/bin/tsca"
                            << "tsca";
    QTest::newRow("upper case with a dot") << "./TSCA.Tool"
                                           << "Tsca";
    QTest::newRow("first dot cuts") << "My.App.exe"
                                    << "My";
    QTest::newRow("mixed case") << "tScA"
                                << "tsca";
  }

  void ApplicationTitle() {
    QFETCH(QString, program);
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdString(vcl::ApplicationTitle(program.toStdString())), title);
  }

 private:
  std::unique_ptr<QTemporaryDir> folder_;
};

int main(int argc, char* argv[]) {
  TForm1Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "tscaunit_test.moc"

// The main window: a strip titled "TSCA" that runs the conversion when it is
// first activated and closes itself when the run is done.
#ifndef TSCA_SHELL_TSCAUNIT_H_
#define TSCA_SHELL_TSCAUNIT_H_

#include <memory>

#include "shell/vcl/form.h"
#include "shell/vcl/panel.h"

namespace Ui {
class TFORM1;
}

class TForm1 : public vcl::TForm {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  vcl::TPanel* Panel1;

  // Runs the conversion in the working directory; closes the window after a
  // finished run or when there is no listing. A file failure propagates to
  // the application, which shows it, and the window stays open.
  void FormActivate(vcl::TObject* Sender);

 private:
  std::unique_ptr<Ui::TFORM1> ui_;
};

extern TForm1* Form1;

#endif  // TSCA_SHELL_TSCAUNIT_H_

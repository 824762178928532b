// The main window: a strip titled "TSCA" that runs the conversion when it is
// first activated and closes itself when the run is done.
#ifndef TSCA_SHELL_TSCAUNIT_H_
#define TSCA_SHELL_TSCAUNIT_H_

#include "shell/vcl/form.h"
#include "shell/vcl/panel.h"

class TForm1 : public vcl::TForm {
 public:
  // Built from the stored description TFORM1: tscaunit.ui for Qt,
  // tscaunit.form for Win32.
  TForm1();

  vcl::TPanel* Panel1;

  // Runs the conversion in the working directory; closes the window after a
  // finished run or when there is no listing. A failure propagates to the
  // application, which shows it, and the window stays open. While the run
  // waits for a named pipe, Panel1 says so; the window closed meanwhile
  // ends the run with nothing touched.
  void FormActivate(vcl::TObject* Sender);
};

extern TForm1* Form1;

#endif  // TSCA_SHELL_TSCAUNIT_H_

#include "shell/tscaunit.h"

#include <string>

#include "shell/startup.h"
#include "shell/vcl/application.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : vcl::TForm("TFORM1"), Panel1(FindPanel("Panel1")) {
  OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
}

void TForm1::FormActivate(vcl::TObject* /*Sender*/) {
  // While the run waits for a named pipe, the window says so, is drawn and
  // can be closed: closing it gives the run up, nothing touched.
  tsca_shell::Waiting waiting;
  waiting.notice = [this](const std::string& text) { Panel1->SetCaption(text); };
  waiting.still_wanted = [this] {
    vcl::Application->ProcessMessages();
    return Visible();
  };
  try {
    tsca_shell::RunStartupConversion(waiting);
  } catch (...) {
    if (Visible()) throw;
    return;
  }
  Close();
}

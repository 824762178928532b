#include "shell/tscaunit.h"

#include "conversion/conversion_run.h"
#include "shell/startup.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : vcl::TForm("TFORM1"), Panel1(FindPanel("Panel1")) {
  OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
}

void TForm1::FormActivate(vcl::TObject* /*Sender*/) {
  switch (tsca_shell::RunStartupConversion()) {
    case tsca::RunOutcome::Finished:
    case tsca::RunOutcome::InputMissing:
      Close();
      break;
  }
}

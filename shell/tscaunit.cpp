#include "shell/tscaunit.h"

#include "conversion/conversion_run.h"
#include "ui_tscaunit.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : vcl::TForm(parent), ui_(std::make_unique<Ui::TFORM1>()) {
  ui_->setupUi(this);
  Panel1 = ui_->Panel1;
  // The stored size is the outer one, frame included, and the font height
  // is in pixels, as on the platform the description comes from.
  SetOuterSize(size());
  QFont stored = font();
  stored.setPixelSize(11);
  setFont(stored);
  OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
}

TForm1::~TForm1() = default;

void TForm1::FormActivate(vcl::TObject* /*Sender*/) {
  switch (tsca::RunConversion()) {
    case tsca::RunOutcome::Finished:
    case tsca::RunOutcome::InputMissing:
      Close();
      break;
  }
}

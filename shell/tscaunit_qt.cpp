// TFORM1 as the Qt build stores it: tscaunit.ui, compiled in by uic.
#include "shell/vcl/qt/native_qt.h"
#include "ui_tscaunit.h"

namespace {

const vcl::qt::StoredDescription kTForm1("TFORM1", [](vcl::qt::FormWidget* form) {
  Ui::TFORM1().setupUi(form);
});

}  // namespace

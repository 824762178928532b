// TPanel: a plain raised panel in the button-face colour, made by its form
// from the form's stored description.
#ifndef TSCA_SHELL_VCL_PANEL_H_
#define TSCA_SHELL_VCL_PANEL_H_

#include <memory>
#include <string>

#include "shell/vcl/classes.h"

namespace vcl {

class TPanel : public TObject {
 public:
  // The platform's own control (vcl/qt/, vcl/win32/).
  struct Native;

  explicit TPanel(std::unique_ptr<Native> native);
  ~TPanel() override;
  TPanel(const TPanel&) = delete;
  TPanel& operator=(const TPanel&) = delete;

  // Shows `text` (UTF-8) centred on the panel, in its form's font; empty
  // shows nothing.
  void SetCaption(const std::string& text);

  Native& native() { return *native_; }

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_PANEL_H_

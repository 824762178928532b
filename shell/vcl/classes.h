// The roots of the window classes: every object an event can come from, and
// the handlers events call.
#ifndef TSCA_SHELL_VCL_CLASSES_H_
#define TSCA_SHELL_VCL_CLASSES_H_

#include <functional>

namespace vcl {

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler, given the object the event happened to.
using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_CLASSES_H_

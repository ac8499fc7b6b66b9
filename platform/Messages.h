#pragma once
// The three modal message displays, each with one OK button. The plain
// message window and the general error display carry the application title,
// which the implementation is given. What they show is decided by the
// layers above.
#include "base/Texts.h"

class IMessages {
 public:
  virtual ~IMessages() = default;
  // The captioned box: the given caption and the warning icon.
  virtual void CaptionedBox(const Text& text, const Text& caption) = 0;
  // The plain message window: the application title as caption, no icon.
  virtual void ShowMessage(const Text& text) = 0;
  // The general error display: the application title, the error icon. The
  // text is shown as given: its callers add the closing full stop
  // (WithClosingFullStop).
  virtual void ErrorBox(const Text& text) = 0;
};

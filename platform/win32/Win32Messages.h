/*
 * Declares message boxes that share one stored application title, used as the caption wherever the
 * caller gives none of its own.
 */
#pragma once
// The three message displays over MessageBoxW.
#include <utility>

#include "platform/Messages.h"

class Win32Messages : public IMessages {
 public:
  explicit Win32Messages(Text applicationTitle) : title_(std::move(applicationTitle)) {}
  void CaptionedBox(const Text& text, const Text& caption) override;
  void ShowMessage(const Text& text) override;
  void ErrorBox(const Text& text) override;

 private:
  Text title_;
};

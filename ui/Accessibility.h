#pragma once
// What screen readers are told about the login window's controls.
//
// The system's accessible objects know a control only by its class: a
// window of the program's own class has no role, and the pictures and labels
// the form paints are no windows at all. Each described control answers
// WM_GETOBJECT for its client area with the system's standard object for it,
// whose name, role and state (checked, hidden, focusable) follow the
// description instead; the form's object has the painted parts as children
// of its own, each known by its control id.
#include <windows.h>

#include <array>
#include <span>

struct ReaderView {
  const wchar_t* name = nullptr;  // what a reader says, a text of the program's own; null: no name
  long role = 0;            // an MSAA role, ROLE_SYSTEM_...
  bool decorative = false;  // a picture that says nothing: hidden from readers
  bool focusable = true;    // false: the control never takes the focus
};

// A part the form paints, without a window: a child of the form's object,
// never focusable. One without a name is a picture that only decorates,
// hidden from readers.
struct PaintedChild {
  long id = 0;                    // its child id: the control id
  RECT place{};                   // in the form's client coordinates
  bool fillsClient = false;       // its place is the whole client area, whatever its size
  long role = 0;                  // an MSAA role, ROLE_SYSTEM_...
  const wchar_t* name = nullptr;  // what a reader says, a text of the program's own
};
constexpr size_t kMostPainted = 8;

// A control with a window, and how readers are told it.
struct DescribedControl {
  HWND window = nullptr;
  ReaderView view;
};
constexpr size_t kMostDescribed = 8;

// Readers reach the described controls through COM: the window's thread
// enters a single-threaded apartment, and oleacc is loaded, at the first
// question of a reader, so that a start without one pays for neither.
class ScreenReaders {
 public:
  ScreenReaders() = default;
  // The descriptions leave the windows that are still there.
  ~ScreenReaders();
  ScreenReaders(const ScreenReaders&) = delete;
  ScreenReaders& operator=(const ScreenReaders&) = delete;

  // Describes each control for the life of its window, and the painted
  // parts as the form's children.
  void Describe(std::span<const PaintedChild> painted, std::span<const DescribedControl> controls);

  // The form's answer to WM_GETOBJECT: its client object, with the painted
  // parts as children; 0 for any other question.
  LRESULT AnswerForForm(HWND form, WPARAM wParam, LPARAM lParam) const;

 private:
  // Where each described control's subclass finds its description.
  std::array<DescribedControl, kMostDescribed> described_{};
  size_t describedCount_ = 0;
  std::array<PaintedChild, kMostPainted> painted_{};
  size_t paintedCount_ = 0;
};

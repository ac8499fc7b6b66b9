#pragma once
// The names by which the product shows itself to the user and to Windows.
#include "base/Texts.h"

// The caption of the plain message window and of the general error display,
// and the task bar button's text.
inline const Text kApplicationTitle = "Tovira B2b";

// The single-instance mutex; no namespace prefix.
inline constexpr char kSingleInstanceName[] = "Olvandir";

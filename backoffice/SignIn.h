#pragma once
#include "shared/Context.h"

// The sign-in procedure's inputs, in the order of its parameters.
inline constexpr char kUserNameInput[] = "@KulAdi";
inline constexpr char kPasswordInput[] = "@Sifre";

// The sign-in button's click handler.
void btn_girisClick(LauncherContext& ctx);

// Splits the sign-in reply at its "|"s: the first field is the status, the
// second the value, later fields are dropped. After each "|" only the next 255
// characters are kept. A field the reply lacks leaves its target as it was;
// the reply keeps what followed the last "|".
void SplitSignInReply(Text& reply, Text& status, Text& value);

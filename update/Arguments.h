#pragma once
// The updater's command line. The launcher hands over " " FirmCode " "
// AccessWord; a firm code may hold spaces, so the access word is the last
// word and the firm code everything before it.
#include <optional>

#include "base/Texts.h"

struct UpdaterArguments {
  Text firmCode, accessWord;
};

// The whole command line as Windows gives it (the program's own path first,
// quoted or not). Nothing but the program: nullopt.
std::optional<UpdaterArguments> ReadUpdaterArguments(const Text& commandLine);

// The arguments are this build's own: its firm code and its access word
// (revealed from the scrambled setting).
bool AreOwnArguments(const std::optional<UpdaterArguments>& arguments, const Text& firmCode,
                     const Text& accessWord);

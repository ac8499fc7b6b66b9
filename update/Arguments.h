#pragma once
// The updater's command line. The launcher hands over " " FirmCode " "
// AccessWord; a firm code may hold spaces, so the access word is the last
// word and the firm code everything before it.
#include <cstdint>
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

// The hand-over to the updater's copy in its state folder: the copy gets the
// parameters its original got, then " /devral:<n>", n the value of the
// single-copy lock's handle it inherits. An access word is letters and
// digits only, so the mark is never taken for one.
Text HandOverParameters(const Text& commandLine, std::uint32_t lock);

// Takes the mark off the end of the command line; the lock's handle value,
// or nullopt when there is no mark.
std::optional<std::uint32_t> TakeHandOverMark(Text& commandLine);

# The rules for the ScrambleKey's high byte, in one place: the configure step
# refuses and warns by them, and the scramble tool's advice is generated from
# them (tovira_write_scramble_key_rules).

# The request digits go on the wire scrambled and unencoded: each must
# scramble into a byte that may stand as it is in a request target.
# Returns the reason a build refuses the high byte, or "".
function(tovira_scramble_key_refusal high out)
  set(forbidden 34 35 37 60 62 92 94 96 123 124 125)
  foreach(digit RANGE 48 57)
    math(EXPR b "${digit} ^ ${high}")
    list(FIND forbidden ${b} at)
    if(b LESS_EQUAL 32 OR b GREATER 126 OR NOT at EQUAL -1)
      math(EXPR d "${digit} - 48")
      set(${out} "scrambles the digit ${d} into byte ${b}, which cannot stand unescaped in an HTTP request target" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Replies are trimmed before they are revealed: letters that scramble into a
# byte of 32 or less vanish from either end of a reply. Returns them.
function(tovira_scramble_key_lost_letters high out)
  set(lost "")
  foreach(letter RANGE 65 122)
    if(letter GREATER 90 AND letter LESS 97)
      continue()
    endif()
    math(EXPR b "${letter} ^ ${high}")
    if(b LESS_EQUAL 32)
      string(ASCII ${letter} ch)
      string(APPEND lost "${ch}")
    endif()
  endforeach()
  set(${out} "${lost}" PARENT_SCOPE)
endfunction()

# A C++ header with the rules for every high byte, for the scramble tool.
function(tovira_write_scramble_key_rules outFile)
  set(rows "")
  foreach(high RANGE 255)
    tovira_scramble_key_refusal(${high} refusal)
    tovira_scramble_key_lost_letters(${high} lost)
    if(refusal STREQUAL "")
      set(refusal "nullptr")
    else()
      set(refusal "\"${refusal}\"")
    endif()
    string(APPEND rows "    {${refusal}, \"${lost}\"},\n")
  endforeach()
  file(WRITE "${outFile}.tmp"
"// Generated from cmake/ScrambleKey.cmake, the rules the configure step applies.
#pragma once

struct ScrambleKeyRule {
  const char* refusal;      // why a build refuses the high byte, or nullptr
  const char* lostLetters;  // letters lost in trimming at the ends of a reply
};

// Indexed by the key's high byte.
inline constexpr ScrambleKeyRule kScrambleKeyRules[256] = {
${rows}};
")
  file(COPY_FILE "${outFile}.tmp" "${outFile}" ONLY_IF_DIFFERENT)
  file(REMOVE "${outFile}.tmp")
endfunction()

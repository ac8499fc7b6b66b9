#include "platform/Errors.h"
#include "platform/odbc/ConnectionTextParts.h"

namespace connection_text {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

Piece TrimBlanks(View text) { return Piece(Trimmed(text)); }

char16_t LowerUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

Piece Lower(Piece text) {
  for (char16_t& c : text) c = LowerUnit(c);
  return text;
}

View Trimmed(View text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

[[noreturn]] void Unusable(const std::string& why) {
  throw DatabaseError("The connection text cannot be used: " + why);
}

[[noreturn]] void UnknownKey() {
  Unusable("a key is neither a keyword of the SQL Server providers nor one they ignore");
}

// key=value pairs by the OLE DB rules, in one pass: a value may be quoted
// with " or ' (the quote doubled inside), otherwise it runs to the next ';'
// and is trimmed. Every value read is added to `values` at once.
Pairs ParseOleDb(View text, Values& values) {
  Pairs pairs;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t k = i;
    while (k < n && text[k] != u'=' && text[k] != u';') ++k;
    if (k == n || text[k] == u';') {
      // A segment without '=' may be a piece of a password: kept for the mask.
      const View stray = Trimmed(text.substr(i, k - i));
      if (!stray.empty()) {
        values.emplace_back(stray);
        Unusable("a segment has no '='");
      }
      i = k + 1;
      continue;
    }
    Pair pair{Lower(TrimBlanks(text.substr(i, k - i))), {}};
    std::size_t j = k + 1;
    while (j < n && IsBlank(text[j])) ++j;
    if (j < n && (text[j] == u'"' || text[j] == u'\'')) {
      const char16_t quote = text[j++];
      for (;; ++j) {
        if (j >= n) {
          values.emplace_back(pair.value);
          Unusable("a quoted value lacks its closing quote");
        }
        if (text[j] == quote) {
          if (j + 1 < n && text[j + 1] == quote) {
            pair.value += quote;
            ++j;
            continue;
          }
          ++j;
          break;
        }
        pair.value += text[j];
      }
      values.emplace_back(pair.value);
      while (j < n && IsBlank(text[j])) ++j;
      if (j < n && text[j] != u';') {
        std::size_t end = j;
        while (end < n && text[end] != u';') ++end;
        values.emplace_back(Trimmed(text.substr(j, end - j)));
        Unusable("text follows a quoted value");
      }
    } else {
      std::size_t end = j;
      while (end < n && text[end] != u';') ++end;
      pair.value = TrimBlanks(text.substr(j, end - j));
      values.emplace_back(pair.value);
      j = end;
    }
    if (pair.key.empty()) Unusable("a value has no key");
    // Refused at once, so that a long broken text costs no more than its
    // first unknown key; the keys kept are then never more than the table's.
    if (!FindRow(pair.key)) UnknownKey();
    // A later value of the same key replaces the earlier one. Only keys of
    // the table come this far, so the pairs are never more than its rows.
    Pair* same = nullptr;
    for (Pair& earlier : pairs)
      if (earlier.key == pair.key) same = &earlier;
    if (same) same->value = std::move(pair.value);
    else pairs.push_back(std::move(pair));
    i = j + 1;
  }
  return pairs;
}

// key=value pairs by the ODBC rules, in one pass: a value in braces may hold
// ';' and a doubled '}'.
Pairs ParseOdbc(View text, Values& values) {
  Pairs pairs;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t k = i;
    while (k < n && text[k] != u'=' && text[k] != u';') ++k;
    if (k == n) break;
    if (text[k] == u';') {  // a segment without '=' holds no attribute
      i = k + 1;
      continue;
    }
    Pair pair{Lower(TrimBlanks(text.substr(i, k - i))), {}};
    std::size_t j = k + 1;
    bool braced = false;
    if (j < n && text[j] == u'{') {
      braced = true;
      for (++j; j < n; ++j) {
        if (text[j] == u'}') {
          if (j + 1 < n && text[j + 1] == u'}') {
            pair.value += u'}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        pair.value += text[j];
      }
    }
    std::size_t semi = j;
    while (semi < n && text[semi] != u';') ++semi;
    if (!braced || pair.value.empty()) pair.value = Piece(text.substr(j, semi - j));
    values.emplace_back(pair.value);
    pairs.push_back(std::move(pair));
    i = semi + 1;
  }
  return pairs;
}

// Whether the text names a provider by the ODBC rules (outside braces): a
// pass that keeps nothing, so that the OLE DB form is read only once.
bool NamesProvider(View text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t k = i;
    while (k < n && text[k] != u'=' && text[k] != u';') ++k;
    if (k == n) return false;
    if (text[k] == u'=' && Lower(TrimBlanks(text.substr(i, k - i))) == u"provider") return true;
    std::size_t j = k + 1;
    if (text[k] == u'=' && j < n && text[j] == u'{') {
      for (++j; j < n; ++j) {
        if (text[j] != u'}') continue;
        if (j + 1 < n && text[j + 1] == u'}') {
          ++j;
          continue;
        }
        ++j;
        break;
      }
    }
    if (text[k] == u'=')
      while (j < n && text[j] != u';') ++j;
    i = (text[k] == u';' ? k : j) + 1;
  }
  return false;
}

// The words of a text that failed to parse: every piece between ';', '=',
// quotes and braces, but the known keys, which a message may name.
std::vector<View> Words(View text) {
  std::vector<View> words;
  std::size_t start = 0;
  bool inKey = true;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char16_t c = i < text.size() ? text[i] : u';';
    const bool split = c == u';' || c == u'=' || c == u'"' || c == u'\'' || c == u'{' || c == u'}';
    if (!split) continue;
    const View word = Trimmed(text.substr(start, i - start));
    if (word.size() >= 3 && !(inKey && c == u'=' && FindRow(Lower(Piece(word))))) words.push_back(word);
    if (c == u';') inKey = true;
    else if (c == u'=') inKey = false;
    start = i + 1;
  }
  return words;
}

}  // namespace connection_text

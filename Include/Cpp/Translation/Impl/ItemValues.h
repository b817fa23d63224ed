#pragma once

#include <map>
#include <set>
#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"

// The values that the items of the model (forms, components, texts, messages)
// have in common: the language codes that key their per-language values, the
// form in which a text enters the model, the per-language maps and the
// highlight rectangle on a screenshot.
namespace TranslationImpl {

// True for exactly two ASCII letters, the only form of a language code that
// the items keep and write.
bool IsLanguageCode(const std::string& Code);

// The key of a language: the code upper-cased; the source language's empty
// code stays empty.
std::string LanguageKey(const std::string& Lang);

// A text as the model holds it. The characters that XML forbids are dropped
// and bytes that are no UTF-8 are replaced (XML::FilterXMLChars), so that the
// item's element can always be written and read again; and every line end (a
// lone LF, a lone CR, or CR LF) becomes CR LF, as the editor's controls give
// them and as the XML library reads element texts back, so that a save and an
// open change nothing.
std::string ModelText(const std::string& Text);
TUnicode ModelText(const TUnicode& Text);

// An identifier or a type name as the model holds it: only the XML filter;
// line ends stay as they are (attribute values keep them exactly).
std::string ModelName(const std::string& Text);

// Texts per language under the upper-cased code; no entry holds an empty text.
class TLanguageTexts {
public:
  // Stores Text (as ModelText) under the language, or removes the language's
  // entry when Text is empty. False only when there was nothing to remove,
  // the one case in which the item reports no change. Storing under a code
  // that is not a language code ends the program, reported for Function.
  bool Set(const std::string& Lang, const TUnicode& Text, const char* Function);
  // The stored text, or the empty text.
  TUnicode Get(const std::string& Lang) const;
  // Adds the keys in use to Languages.
  void AddLanguages(std::set<std::string>& Languages) const;
  bool IsEmpty() const { return MValues.empty(); }
  const std::map<std::string, TUnicode>& GetValues() const { return MValues; }

  friend bool operator==(const TLanguageTexts&, const TLanguageTexts&) = default;

private:
  std::map<std::string, TUnicode> MValues;
};

// Version numbers per language under the upper-cased code; no entry holds 0.
class TLanguageVersions {
public:
  // As TLanguageTexts::Set, with a version of 0 in the place of the empty
  // text. Negative versions are stored like positive ones.
  bool Set(const std::string& Lang, int Version, const char* Function);
  // The stored version, or 0.
  int Get(const std::string& Lang) const;
  void AddLanguages(std::set<std::string>& Languages) const;
  const std::map<std::string, int>& GetValues() const { return MValues; }

  friend bool operator==(const TLanguageVersions&, const TLanguageVersions&) = default;

private:
  std::map<std::string, int> MValues;
};

// The highlight rectangle on an item's screenshot; none while Left is below 0.
struct TImageRect {
  int Left = -1;
  int Top = -1;
  int Right = -1;
  int Bottom = -1;

  bool IsSet() const { return Left >= 0; }
  void Get(int& OutLeft, int& OutTop, int& OutRight, int& OutBottom) const {
    OutLeft = Left;
    OutTop = Top;
    OutRight = Right;
    OutBottom = Bottom;
  }
  friend bool operator==(const TImageRect&, const TImageRect&) = default;
};

} // namespace TranslationImpl

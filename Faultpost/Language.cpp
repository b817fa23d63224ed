/*
 * Loads the reporter's texts from a language file named Faultpost plus a code, with the extension
 * btx, from the program folder or a given folder. It also offers string helpers for those texts.
 * LoadLanguageFile must run before GetLanguageString, which reads the shared LanguageTexts and
 * turns each %n into a line break. A missing, wrong-version or damaged file, or a failed read,
 * ends the process through ShowInternalErrorAndExit.
 */
#include "Faultpost/Language.h"

#include "Faultpost/InternalErrors.h"
#include "Include/Cpp/FileUtils/FileUtils.h"

namespace Faultpost {

const std::string DefaultLanguage = "eng";

TEXTS LanguageTexts;

namespace {

constexpr std::int16_t LanguageFileVersion = 3;

bool IsAsciiLetter(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

FileUtils::TFileName LanguageFileName(const FileUtils::TFileName& Folder, const std::string& Code) {
  FileUtils::TFileName Name;
  Name.SetFolder(Folder.GetFolder());
  Name.SetName("Faultpost" + Code);
  Name.SetExtension("btx");
  return Name;
}

} // namespace

bool IsLanguageCode(const std::string& Code) {
  if (Code.size() < 2 || Code.size() > 3)
    return false;
  for (const char C : Code)
    if (!IsAsciiLetter(C))
      return false;
  return true;
}

void LoadLanguageFile(const std::string& LanguageCode) {
  LoadLanguageFile(LanguageCode, FileUtils::GetProgramFolder());
}

void LoadLanguageFile(const std::string& LanguageCode, const FileUtils::TFileName& Folder) {
  // A non-empty code that is not 2 or 3 ASCII letters is replaced by the default. For example,
  // "de" stays, while "de-AT" becomes "eng".
  const std::string Code =
      LanguageCode.empty() || IsLanguageCode(LanguageCode) ? LanguageCode : DefaultLanguage;
  FileUtils::TFileName Name = LanguageFileName(Folder, Code);
  if (!FileUtils::FileExists(Name))
    Name = LanguageFileName(Folder, DefaultLanguage);
  if (!FileUtils::FileExists(Name))
    ShowInternalErrorAndExit("Could not find the language file \"" + Name.GetFileName() + "\".");
  // Closing first lets a later call switch to another language.
  LanguageTexts.Close();
  LanguageTexts.Open(Name.GetFileName());
  if (LanguageTexts.GetVersion() != LanguageFileVersion)
    ShowInternalErrorAndExit("Language file is of wrong version.");
  if (LanguageTexts.IsDamaged())
    ShowInternalErrorAndExit("Language file \"" + Name.GetFileName() + "\" is damaged.");
}

std::string GetLanguageString(int Index) {
  const std::string Text = ExpandNewLines(LanguageTexts.Get(Index, -1));
  if (LanguageTexts.GetError())
    ShowInternalErrorAndExit("Error loading language string.");
  return Text;
}

std::string ExpandNewLines(const std::string& Text) {
  // A string shorter than two characters cannot hold a %n.
  if (Text.size() < 2)
    return Text;
  std::string Result;
  Result.reserve(Text.size());
  std::size_t Index = 0;
  while (Index < Text.size()) {
    if (Index + 1 < Text.size() && Text[Index] == '%' && Text[Index + 1] == 'n') {
      Result += "\r\n";
      Index += 2;
    } else {
      Result += Text[Index++];
    }
  }
  return Result;
}

std::string ReplaceFirst(const std::string& Text, const std::string& Sought,
                         const std::string& Replacement) {
  const std::size_t At = Text.find(Sought);
  if (At == std::string::npos)
    return Text;
  // Only the first match is replaced. For example, replacing "%s" in "%s/%s" with "a" gives
  // "a/%s".
  return Text.substr(0, At) + Replacement + Text.substr(At + Sought.size());
}

std::string CutForWindow(const std::string& Text, std::size_t MaxLength) {
  if (Text.size() <= MaxLength)
    return Text;
  std::size_t End = MaxLength;
  // Steps back over UTF-8 continuation bytes, those of the form 10xxxxxx, so the cut never splits
  // a character.
  while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
    --End;
  // A cut between \r and \n also drops the \r, so no lone carriage return comes before the dots.
  // The result can be up to 3 bytes longer than MaxLength.
  if (End > 0 && Text[End - 1] == '\r' && Text[End] == '\n')
    --End;
  return Text.substr(0, End) + "...";
}

std::string FillPlaceholders(const std::string& Text, const std::vector<std::string>& Values) {
  std::string Result;
  std::size_t Next = 0;
  std::size_t Index = 0;
  while (Index < Text.size()) {
    // Each %s takes the next value in order, and once the values run out the rest stay as a
    // literal %s. For example, "%s of %s" with the single value "3" gives "3 of %s".
    if (Next < Values.size() && Index + 1 < Text.size() && Text[Index] == '%' &&
        Text[Index + 1] == 's') {
      Result += Values[Next++];
      Index += 2;
    } else {
      Result += Text[Index++];
    }
  }
  return Result;
}

} // namespace Faultpost

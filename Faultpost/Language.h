#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Faultpost/Texts.h"
#include "Include/Cpp/FileUtils/FileName.h"

// The reporter's words: the language-text file that gives them and the
// helpers that prepare them for the window and the page.
namespace Faultpost {

// The language taken when the report's own has no file: "eng".
extern const std::string DefaultLanguage;

// The open language-text file; every window and page string comes from its
// section 0.
extern TEXTS LanguageTexts;

// The strings of section 0, by use. "%n" in any of them is a line break.
enum TLanguageString {
  lsCaption = 0,      // the window caption; %s = program name
  lsReportButton = 1, //
  lsCloseButton = 2,  //
  lsInfoText = 3,     // %s = program name, then company name
  lsErrorLabel = 4,   // also before the page's message box
  lsEmailText = 5,    // before the page's e-mail field
  lsSubject = 6,      // the posted subject; %s = program name
  lsPageTitle = 7,    // %s = program name
  lsCommentText = 8,  // before the page's comment field
  lsAfterCommentText = 9,
  lsSubmitButton = 10,
  lsSubmitFinishedMsg = 11,
};

// True for a code of 2 or 3 ASCII letters.
bool IsLanguageCode(const std::string& Code);

// Opens "Faultpost<code>.btx" of the program's folder, else the file of
// DefaultLanguage. The code is used as given when it is empty or a language
// code (IsLanguageCode); any other text stands for DefaultLanguage, so the
// parameters file cannot steer the reporter to another folder. Ends the
// process through ShowInternalErrorAndExit when no file is found or the file
// is not a readable language-text file of version 3.
void LoadLanguageFile(const std::string& LanguageCode);
// The same in Folder.
void LoadLanguageFile(const std::string& LanguageCode, const FileUtils::TFileName& Folder);

// String Index of the current section with "%n" expanded. Ends the process
// when the language-text file failed to open.
std::string GetLanguageString(int Index);

// Every non-overlapping "%n", from the left, as CR LF.
std::string ExpandNewLines(const std::string& Text);

// Text with the first occurrence of Sought replaced.
std::string ReplaceFirst(const std::string& Text, const std::string& Sought,
                         const std::string& Replacement);

// Fills the "%s" of Text with Values in one pass from left to right: the
// first with the first value, the next with the next; what the values bring
// in is never filled again. "%s" beyond the values stay as they are.
std::string FillPlaceholders(const std::string& Text, const std::vector<std::string>& Values);

// The most of a name (program or company) and of the error message that the
// window shows, in bytes. Laying out text takes time that grows faster than
// the text (a word of a megabyte holds the window for a minute); the report
// and its page keep the whole values. The language strings that the window
// shows are cut alike: the info text as the message, the others as names.
constexpr std::size_t MaxShownNameLength = 256;
constexpr std::size_t MaxShownMessageLength = 65536;

// Text as the window shows it: unchanged up to MaxLength bytes; a longer one
// is cut at a character boundary at or before MaxLength, never between CR and
// LF, and "..." follows the cut.
std::string CutForWindow(const std::string& Text, std::size_t MaxLength);

} // namespace Faultpost

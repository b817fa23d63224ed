/*
 * Imports an XML file of Desc entries as a new text list of a project. ImportTextList checks and
 * parses the file, and adds the list only after every check that can fail, so a refused file
 * leaves the project as it was. Each field of each Desc then goes through ImportField, which
 * builds a free-standing TText and adds it to the list by copy. A failed entry only sets a flag,
 * which yields one warning at the end instead of stopping the import.
 */
#include "Include/Cpp/Translation/TextListUtils.h"

#include <memory>
#include <string>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLParser.h"

namespace Translation::TextListUtils {

namespace {

// Title of the warnings that end the import; the closing warning about skipped fields uses a title
// of its own.
const char* const FAILED = "Import Failed";

// ASCII letters only, matching TText::IsLegalFirsIDChar; an empty string gives false, so a blank
// ID is rejected too.
bool BeginsWithLetter(const std::string& Text) {
  return !Text.empty() &&
         ((Text[0] >= 'a' && Text[0] <= 'z') || (Text[0] >= 'A' && Text[0] <= 'Z'));
}

// Adds the field Name of the entry ID as a text of List, unless its value is
// empty; false when its text ID is taken.
bool ImportField(TTranslationProject& Project, TTextListPointer List, const std::string& ID,
                 const std::string& Name, const std::string& Value, bool Enabled, bool MultiLine) {
  // For example, ID "Main" and Name "Caption" give "Main$Caption", labelled "Main Caption"; ID is
  // used untrimmed. Checking before adding also rejects a second field of the same name under a
  // repeated Desc ID.
  const std::string TextID = ID + "$" + Name;
  if (Project.ContainsText(TextID))
    return false;
  TText Text(TextID);
  Text.SetLabel(TUnicode(ID + " " + Name));
  // Only a false value is set, so an enabled field keeps the text's own default.
  if (!Enabled)
    Text.SetEnabled(false);
  Text.SetMultiLine(MultiLine);
  Text.SetText("", TUnicode(Value));
  Text.SetVersion("", 1);
  // The stored value is tested after trimming: a value of blanks only adds nothing, yet the result
  // stays true, so an empty field raises no warning.
  if (!StringUtils::Trim(Text.GetText("").Get()).empty())
    List->Add(Text);
  return true;
}

} // namespace

bool ImportTextList(TTranslationProject& Project, const FileUtils::TFileName& TextListFile) {
  const std::string FileName = TextListFile.GetFileName();
  TRACK("ImportTextList", FileName);
  // A file may go between the choice and the import.
  if (!FileUtils::FileExists(TextListFile)) {
    ShowWarningMessage("The file '" + FileName + "' does not exist.", FAILED);
    return false;
  }
  // A multi-line value's line breaks and outer blanks are the translator's.
  XML::TParser Parser(XML::TDoctypePolicy::RefuseAny, XML::TWhiteSpacePolicy::Keep);
  std::unique_ptr<XML::TDocument> Document;
  // A file that cannot be read throws EFileError; a file that is read but is not well-formed XML
  // gives null instead, which is handled below.
  try {
    Document.reset(Parser.ParseFile(FileName));
  } catch (const FileUtils::EFileError& Error) {
    ShowWarningMessage(Error.what(), FAILED);
    return false;
  }
  if (!Document) {
    const XML::TParseError Position = Parser.GetErrorPosition();
    ShowWarningMessage(
        "Parsing failed at line " + UnsignedToString(static_cast<std::uint32_t>(Position.Line)) +
            " column " + UnsignedToString(static_cast<std::uint32_t>(Position.Column)) + " : " +
            Parser.GetErrorString(),
        FAILED);
    return false;
  }
  const XML::TElement* Root = Document->GetRootElement();
  if (Root->GetElementCount("Desc") == 0) {
    ShowWarningMessage("The file did not contain any Desc elements.", FAILED);
    return false;
  }

  // The list is added only now, after every check that returns false.
  TTextListPointer List = Project.AddTextList();
  // A name that is not UTF-8 loses only the bytes that are no character.
  List->SetLabel(
      TUnicode(Unicode::AnsiToUTF8(Unicode::ReplaceMalformedUTF8(TextListFile.GetName()))));
  bool Skipped = false;
  // All child elements of the root are walked; those not named Desc are passed over without
  // setting Skipped.
  for (int Index = 0; Index < Root->GetElementCount(); ++Index) {
    Progress::Heartbeat();
    const XML::TElement* Desc = Root->GetElement(Index);
    if (Desc->GetName() != "Desc")
      continue;
    if (!Desc->HasAttribute("ID")) {
      Skipped = true;
      continue;
    }
    const std::string ID = Desc->GetAttribute("ID")->GetValue();
    // The test runs on the trimmed ID, which also meets the TText constructor's precondition (not
    // empty when trimmed, a letter first) for every "ID$Name" built from it.
    if (!BeginsWithLetter(StringUtils::Trim(ID))) {
      Skipped = true;
      continue;
    }
    for (int Attribute = 0; Attribute < Desc->GetAttributeCount(); ++Attribute) {
      const XML::TAttribute* Field = Desc->GetAttribute(Attribute);
      const std::string& Name = Field->GetName();
      if (Name == "ID")
        continue;
      if (!ImportField(Project, List, ID, Name, Field->GetValue(), Name == "Label", false))
        Skipped = true;
    }
    for (int Child = 0; Child < Desc->GetElementCount(); ++Child) {
      const XML::TElement* Field = Desc->GetElement(Child);
      if (!ImportField(Project, List, ID, Field->GetName(), Field->GetText(), true, true))
        Skipped = true;
    }
  }
  if (Skipped)
    ShowWarningMessage("Some fields could not be imported because of missing/invalid IDs or "
                       "duplicating attributes/elements.",
                       "Import Text List");
  // Returns true even when fields were skipped or the new list ended up empty.
  return true;
}

} // namespace Translation::TextListUtils

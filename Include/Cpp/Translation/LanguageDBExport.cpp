#include "Include/Cpp/Translation/LanguageDBExport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/FileReplacement.h"
#include "Include/Cpp/Translation/Impl/LanguageDBWriter.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Translation::LanguageDBExport {

using TranslationImpl::TFileReplacement;
using TranslationImpl::LangDBImpl::TLanguageDBWriter;
using TranslationImpl::LangDBImpl::TLanguageString;
using TranslationImpl::LangDBImpl::TLanguageStrings;

namespace {

const char* const CAPTION = "Export Language DB";
const char* const UNNAMED_NS_FUNCTION = "<unnamedNS>::GetLanguageStrings";
// Keys named in the warning about shared keys; the rest is counted.
constexpr std::size_t NAMED_KEYS = 10;

// The value under the pass's language, or the source value when it has none.
std::string Pick(const TUnicode& Value, const TUnicode& Source) {
  return Value.IsEmpty() ? Source.Get() : Value.Get();
}

void Append(TLanguageStrings& Strings, std::string ID, std::string Text) {
  Strings.push_back(TLanguageString{std::move(ID), std::move(Text)});
}

void GetLanguageStrings(const std::string& Lang, const TTranslationProject& Project,
                        TConstTextPointer Text, TLanguageStrings& Strings) {
  TRACK("GetLanguageStrings");
  const TConstTextPointer Source =
      Text->HasLink() ? Project.GetTextFromIDRef(Text->GetLink()) : Text;
  const TUnicode SourceText = Source->GetText("");
  if (!SourceText.IsEmpty())
    Append(Strings, Text->GetID(), Pick(Source->GetText(Lang), SourceText));
}

void GetLanguageStrings(const std::string& Lang, const TTranslationProject& Project,
                        TConstMessagePointer Message, TLanguageStrings& Strings) {
  TRACK(UNNAMED_NS_FUNCTION);
  const TConstMessagePointer TitleSource =
      Message->HasTitleLink() ? Project.GetMessageFromIDRef(Message->GetTitleLink()) : Message;
  const TUnicode SourceTitle = TitleSource->GetTitle("");
  if (!SourceTitle.IsEmpty())
    Append(Strings, "!" + Message->GetID() + "$T", Pick(TitleSource->GetTitle(Lang), SourceTitle));
  const TConstMessagePointer MessageSource =
      Message->HasMessageLink() ? Project.GetMessageFromIDRef(Message->GetMessageLink()) : Message;
  const TUnicode SourceMessage = MessageSource->GetMessage("");
  if (!SourceMessage.IsEmpty())
    Append(Strings, "!" + Message->GetID() + "$M",
           Pick(MessageSource->GetMessage(Lang), SourceMessage));
}

void GetLanguageStrings(const std::string& Lang, const TTranslationProject& Project,
                        TConstTextListPointer TextList, TLanguageStrings& Strings) {
  TRACK(UNNAMED_NS_FUNCTION);
  for (int Index = 0; Index < TextList->Count(); ++Index)
    GetLanguageStrings(Lang, Project, TextList->Get(Index), Strings);
}

void GetLanguageStrings(const std::string& Lang, const TTranslationProject& Project,
                        TConstMessageListPointer MessageList, TLanguageStrings& Strings) {
  TRACK(UNNAMED_NS_FUNCTION);
  for (int Index = 0; Index < MessageList->Count(); ++Index)
    GetLanguageStrings(Lang, Project, MessageList->Get(Index), Strings);
}

void GetLanguageStrings(const std::string& Lang, const TTranslationProject& Project,
                        const std::string& FormID, TConstComponentPointer Component,
                        TLanguageStrings& Strings) {
  TRACK(UNNAMED_NS_FUNCTION);
  const std::string Key = "#" + FormID + ":" + Component->GetID();
  // A linked component keeps its own keys and takes every value and flag
  // from its target.
  const TConstComponentPointer Source =
      Component->HasLink() ? Project.GetComponentFromIDRef(Component->GetLink()) : Component;
  const TUnicode SourceCaption = Source->GetCaption("");
  const std::string Caption = Source->GetShowCaption()
                                  ? Pick(Source->GetCaption(Lang), SourceCaption)
                                  : SourceCaption.Get();
  if (!SourceCaption.IsEmpty())
    Append(Strings, Key + "$C", Caption);
  if (Source->GetHintUsesCaption()) {
    if (!SourceCaption.IsEmpty())
      Append(Strings, Key + "$H", Caption);
    return;
  }
  const TUnicode SourceHint = Source->GetHint("");
  if (!SourceHint.IsEmpty())
    Append(Strings, Key + "$H",
           Source->GetShowHint() ? Pick(Source->GetHint(Lang), SourceHint) : SourceHint.Get());
}

void GetLanguageStrings(const std::string& Lang, const TTranslationProject& Project,
                        TConstFormPointer Form, TLanguageStrings& Strings) {
  TRACK(UNNAMED_NS_FUNCTION);
  const std::string FormID = Form->GetID();
  const TUnicode SourceCaption = Form->GetCaption("");
  if (!SourceCaption.IsEmpty())
    Append(Strings, "#" + FormID, Pick(Form->GetCaption(Lang), SourceCaption));
  for (int Index = 0; Index < Form->ComponentCount(); ++Index)
    GetLanguageStrings(Lang, Project, FormID, Form->GetComponent(Index), Strings);
  for (int Index = 0; Index < Form->TextListCount(); ++Index)
    GetLanguageStrings(Lang, Project, Form->GetTextList(Index), Strings);
  for (int Index = 0; Index < Form->MessageListCount(); ++Index)
    GetLanguageStrings(Lang, Project, Form->GetMessageList(Index), Strings);
}

// Every string of the project in the pass of language key Lang (the empty
// key: the source texts).
TLanguageStrings GetLanguageStrings(const std::string& Lang, const TTranslationProject& Project) {
  TRACK(UNNAMED_NS_FUNCTION);
  TLanguageStrings Strings;
  for (int Index = 0; Index < Project.FormCount(); ++Index)
    GetLanguageStrings(Lang, Project, Project.GetForm(Index), Strings);
  for (int Index = 0; Index < Project.TextListCount(); ++Index)
    GetLanguageStrings(Lang, Project, Project.GetTextList(Index), Strings);
  for (int Index = 0; Index < Project.MessageListCount(); ++Index)
    GetLanguageStrings(Lang, Project, Project.GetMessageList(Index), Strings);
  return Strings;
}

// The codes to export: the default language first, then the ticked ones in
// the project's order. A project file written elsewhere may list the default
// code or a code twice; each code goes in once.
std::vector<std::string> ExportedLanguages(const TTranslationProject& Project) {
  std::vector<std::string> Codes = {Project.GetDefaultLanguage()};
  std::set<std::string> Seen = {StringUtils::UpperCase(Codes[0])};
  for (int Index = 0; Index < Project.LanguageCount(); ++Index) {
    if (!Project.IsLanguageSelected(Index))
      continue;
    const std::string Code = Project.GetLanguage(Index);
    if (Seen.insert(StringUtils::UpperCase(Code)).second)
      Codes.push_back(Code);
  }
  return Codes;
}

// The keys that more than one value of a pass has, in byte order.
std::vector<std::string> SharedKeys(const TLanguageStrings& Strings) {
  std::vector<std::string> Keys;
  Keys.reserve(Strings.size());
  for (const TLanguageString& String : Strings)
    Keys.push_back(String.ID);
  std::sort(Keys.begin(), Keys.end());
  std::vector<std::string> Shared;
  for (std::size_t Index = 1; Index < Keys.size(); ++Index)
    if (Keys[Index] == Keys[Index - 1] && (Shared.empty() || Shared.back() != Keys[Index]))
      Shared.push_back(Keys[Index]);
  return Shared;
}

std::int64_t BlockSize(const TLanguageStrings& Strings) {
  std::int64_t Size = 0;
  for (const TLanguageString& String : Strings)
    Size += static_cast<std::int64_t>(String.ID.size() + String.Text.size() + 2);
  return Size;
}

void Refuse(const std::string& Reason) {
  ShowWarningMessage("The language database was not exported because " + Reason, CAPTION);
}

} // namespace

bool ExportLanguageDB(const TTranslationProject& Project, const FileUtils::TFileName& Dest) {
  TRACK("ExportLanguageDB");
  REQUIRE(FileUtils::CanOverwriteFile(Dest), "CanOverwriteFile(Dest)",
          "Cannot overwrite the file '" + Dest.GetFileName() + "'.", "ExportLanguageDB");

  // Everything that can keep the database from being written is found before
  // anything is created.
  const int Version = Project.GetVersion();
  const int BackVersion = Project.GetBackVersion();
  if (Version < 0 || BackVersion < 0 || BackVersion > Version) {
    Refuse("its version numbers cannot be stored: the Version is " + IntToString(Version) +
           " and the Back Version is " + IntToString(BackVersion) +
           ". Both must be 0 or greater, and the Back Version cannot be greater than the Version.");
    return false;
  }
  const std::vector<std::string> Codes = ExportedLanguages(Project);
  if (Codes.size() > 0xFF) {
    Refuse("it would hold " + IntToString(static_cast<int>(Codes.size())) +
           " languages, and a language database holds at most 255.");
    return false;
  }
  std::vector<TLanguageStrings> Passes;
  Passes.reserve(Codes.size());
  Passes.push_back(GetLanguageStrings("", Project));
  const TLanguageStrings& Source = Passes.front();
  if (Source.empty()) {
    Refuse("the translation project holds no text to export.");
    return false;
  }
  if (Source.size() > 0xFFFF) {
    Refuse("it would hold " + IntToString(static_cast<int>(Source.size())) +
           " strings per language, and a language database holds at most 65535.");
    return false;
  }
  const std::vector<std::string> Shared = SharedKeys(Source);
  if (!Shared.empty()) {
    std::string List;
    for (std::size_t Index = 0; Index < Shared.size() && Index < NAMED_KEYS; ++Index)
      List += "\n" + Shared[Index];
    if (Shared.size() > NAMED_KEYS)
      List += "\n(and " + IntToString(static_cast<int>(Shared.size() - NAMED_KEYS)) + " more)";
    Refuse("several items give the same key; an ID that holds \":\" can do that. The keys:" + List);
    return false;
  }
  std::int64_t FileSize =
      TLanguageDBWriter::HEADER_SIZE +
      TLanguageDBWriter::DIRECTORY_ENTRY_SIZE * static_cast<std::int64_t>(Codes.size()) +
      BlockSize(Source);
  for (std::size_t Index = 1; Index < Codes.size(); ++Index) {
    Passes.push_back(GetLanguageStrings(Codes[Index], Project));
    FileSize += BlockSize(Passes.back());
  }
  if (FileSize > TLanguageDBWriter::MAX_FILE_SIZE) {
    Refuse("it would be 2 GB or larger.");
    return false;
  }

  // The new database is written beside Dest and takes its place when it is
  // complete, so a failure leaves the user's old file as it was.
  TFileReplacement Replacement(Dest.GetFileName());
  TLanguageDBWriter Writer(Replacement.Path());
  Writer.SetID(Project.GetID());
  Writer.SetVersion(Version);
  Writer.SetBackVersion(BackVersion);
  for (std::size_t Index = 0; Index < Codes.size(); ++Index)
    Writer.AddLanguage(Codes[Index], std::move(Passes[Index]));
  try {
    errno = 0;
    if (Writer.Commit() && Replacement.Commit())
      return true;
    const int Error = errno;
    if (Replacement.Replaced())
      ShowWarningMessage(TranslationImpl::UnconfirmedReplacementText(Dest.GetFileName()),
                         "Operation failed");
    else if (Error == 0 || Error == ENOSPC || Error == EDQUOT)
      ShowWarningMessage(
          "Not enough disk space to perform the operation, free some space and try again.",
          "Operation failed");
    else
      ShowWarningMessage("Error occured using the file \"" + Dest.GetFileName() + "\". " +
                             std::strerror(Error),
                         "Operation failed");
  } catch (const FileUtils::EFileError& Error) {
    // A full disk may refuse the file's creation or a write as well as its
    // growth: the same text for each.
    const int Reported = Exceptions::GetLastReportedError();
    if (Reported == ENOSPC || Reported == EDQUOT)
      ShowWarningMessage(
          "Not enough disk space to perform the operation, free some space and try again.",
          "Operation failed");
    else
      ShowWarningMessage(Replacement.Named(Error.what()), "Operation failed");
  }
  return false;
}

} // namespace Translation::LanguageDBExport

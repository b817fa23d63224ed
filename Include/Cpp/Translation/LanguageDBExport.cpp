#include "Include/Cpp/Translation/LanguageDBExport.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/LanguageDBWriter.h"
#include "Include/Cpp/Translation/Impl/MessageImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/SaveFailures.h"
#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/Result.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Translation::LanguageDBExport {

using TranslationImpl::LangDBImpl::TLanguageDBWriter;
using TranslationImpl::LangDBImpl::TLanguageString;
using TranslationImpl::LangDBImpl::TLanguageStrings;
using TranslationImpl::LangDBImpl::TTextColumn;

namespace {

constexpr char UNNAMED_NS_FUNCTION[] = "<unnamedNS>::GetLanguageStrings";
// Keys named in the warning about shared keys; the rest is counted.
constexpr std::size_t NAMED_KEYS = 10;

// The value under the pass's language, or the source value when it has none.
std::string_view Pick(std::string_view Value, std::string_view Source) {
  return Value.empty() ? Source : Value;
}

// "!<ID><Suffix>", the key of a message's title or text.
std::string MessageKey(const std::string& ID, const char* Suffix) {
  std::string Key = "!";
  Key += ID;
  Key += Suffix;
  return Key;
}

// Every string of the project in every pass at once: the source pass (the
// empty language key) as pairs, each later pass as the texts of the same keys
// in the same order. Whether an item gives a string depends on its source
// values alone, so every pass holds the same keys; each key is made once.
// The values are read where the items keep them, each copied once, into the
// list it goes to.
class TCollector {
public:
  // Codes: the languages of the passes after the source pass.
  TCollector(const TTranslationProject& Project, std::vector<std::string> Codes)
      : MProject(Project), MCodes(std::move(Codes)), MTexts(MCodes.size()) {
    for (const std::string& Code : MCodes)
      MKeys.push_back(TranslationImpl::KeyOf(Code));
  }

  void Collect() {
    TRACK(UNNAMED_NS_FUNCTION);
    const std::size_t Most = MostStrings();
    MSource.reserve(Most);
    for (TTextColumn& Texts : MTexts)
      Texts.Reserve(Most);
    for (int Index = 0; Index < MProject.FormCount(); ++Index)
      Add(MProject.GetForm(Index));
    for (int Index = 0; Index < MProject.TextListCount(); ++Index)
      Add(MProject.GetTextList(Index));
    for (int Index = 0; Index < MProject.MessageListCount(); ++Index)
      Add(MProject.GetMessageList(Index));
  }

  TLanguageStrings& Source() { return MSource; }
  // The texts of the pass of MCodes[Index].
  TTextColumn& Texts(std::size_t Index) { return MTexts[Index]; }

private:
  using TKey = TranslationImpl::TLanguageKey;
  static constexpr TKey SourceKey = 0;

  // How many strings the items can give at the most: a form's caption, a
  // component's caption and hint, a text, a message's title and text.
  std::size_t MostStrings() const {
    std::size_t Count = 0;
    auto AddLists = [&Count](const auto& Owner) {
      for (int Index = 0; Index < Owner->TextListCount(); ++Index)
        Count += static_cast<std::size_t>(Owner->GetTextList(Index)->Count());
      for (int Index = 0; Index < Owner->MessageListCount(); ++Index)
        Count += 2 * static_cast<std::size_t>(Owner->GetMessageList(Index)->Count());
    };
    for (int Index = 0; Index < MProject.FormCount(); ++Index) {
      const TConstFormPointer Form = MProject.GetForm(Index);
      Count += 1 + 2 * static_cast<std::size_t>(Form->ComponentCount());
      AddLists(Form);
    }
    AddLists(&MProject);
    return Count;
  }

  // The string Key with Value(language key) in every pass, Source its value
  // in the source pass. A value may stand in MScratch: each is copied before
  // the next is asked for.
  template <class TValue> void Put(std::string Key, std::string_view Source, TValue Value) {
    MSource.push_back(TLanguageString{std::move(Key), std::string(Source)});
    for (std::size_t Index = 0; Index < MKeys.size(); ++Index)
      MTexts[Index].Add(Value(MKeys[Index]));
  }

  void Add(TConstTextPointer Text) {
    TRACK("GetLanguageStrings");
    const TConstTextPointer Source =
        Text->HasLink() ? MProject.GetTextFromIDRef(Text->GetLink()) : Text;
    const TranslationImpl::TTextImpl& Impl = *Source->GetImpl();
    const std::string_view SourceText = Impl.ViewText(SourceKey, MSourceScratch);
    if (!SourceText.empty())
      Put(Text->GetID(), SourceText,
          [&](TKey Lang) { return Pick(Impl.ViewText(Lang, MScratch), SourceText); });
  }

  void Add(TConstMessagePointer Message) {
    TRACK(UNNAMED_NS_FUNCTION);
    const TConstMessagePointer TitleSource =
        Message->HasTitleLink() ? MProject.GetMessageFromIDRef(Message->GetTitleLink()) : Message;
    const TranslationImpl::TMessageImpl& Title = *TitleSource->GetImpl();
    const std::string_view SourceTitle = Title.ViewTitle(SourceKey, MSourceScratch);
    if (!SourceTitle.empty())
      Put(MessageKey(Message->GetID(), "$T"), SourceTitle,
          [&](TKey Lang) { return Pick(Title.ViewTitle(Lang, MScratch), SourceTitle); });
    const TConstMessagePointer MessageSource =
        Message->HasMessageLink() ? MProject.GetMessageFromIDRef(Message->GetMessageLink())
                                  : Message;
    const TranslationImpl::TMessageImpl& Text = *MessageSource->GetImpl();
    const std::string_view SourceMessage = Text.ViewMessage(SourceKey);
    if (!SourceMessage.empty())
      Put(MessageKey(Message->GetID(), "$M"), SourceMessage,
          [&](TKey Lang) { return Pick(Text.ViewMessage(Lang), SourceMessage); });
  }

  void Add(TConstTextListPointer TextList) {
    TRACK(UNNAMED_NS_FUNCTION);
    for (int Index = 0; Index < TextList->Count(); ++Index)
      Add(TextList->Get(Index));
  }

  void Add(TConstMessageListPointer MessageList) {
    TRACK(UNNAMED_NS_FUNCTION);
    for (int Index = 0; Index < MessageList->Count(); ++Index)
      Add(MessageList->Get(Index));
  }

  void Add(const std::string& FormID, TConstComponentPointer Component) {
    TRACK(UNNAMED_NS_FUNCTION);
    std::string Key = "#" + FormID + ":" + Component->GetID();
    const std::size_t KeyLength = Key.size();
    // A linked component keeps its own keys and takes every value and flag
    // from its target.
    const TConstComponentPointer Source =
        Component->HasLink() ? MProject.GetComponentFromIDRef(Component->GetLink()) : Component;
    const TranslationImpl::TComponentImpl& Impl = *Source->GetImpl();
    const std::string_view SourceCaption = Impl.ViewCaption(SourceKey, MSourceScratch);
    const bool ShowCaption = Source->GetShowCaption();
    auto Caption = [&](TKey Lang) {
      return ShowCaption ? Pick(Impl.ViewCaption(Lang, MScratch), SourceCaption) : SourceCaption;
    };
    if (!SourceCaption.empty())
      Put(Key + "$C", SourceCaption, Caption);
    Key.resize(KeyLength);
    if (Source->GetHintUsesCaption()) {
      if (!SourceCaption.empty())
        Put(Key + "$H", SourceCaption, Caption);
      return;
    }
    const std::string_view SourceHint = Impl.ViewHint(SourceKey);
    const bool ShowHint = Source->GetShowHint();
    if (!SourceHint.empty())
      Put(Key + "$H", SourceHint,
          [&](TKey Lang) { return ShowHint ? Pick(Impl.ViewHint(Lang), SourceHint) : SourceHint; });
  }

  void Add(TConstFormPointer Form) {
    TRACK(UNNAMED_NS_FUNCTION);
    const std::string FormID = Form->GetID();
    const TranslationImpl::TFormImpl& Impl = *Form->GetImpl();
    const std::string_view SourceCaption = Impl.ViewCaption(SourceKey, MSourceScratch);
    if (!SourceCaption.empty())
      Put("#" + FormID, SourceCaption,
          [&](TKey Lang) { return Pick(Impl.ViewCaption(Lang, MScratch), SourceCaption); });
    for (int Index = 0; Index < Form->ComponentCount(); ++Index)
      Add(FormID, Form->GetComponent(Index));
    for (int Index = 0; Index < Form->TextListCount(); ++Index)
      Add(Form->GetTextList(Index));
    for (int Index = 0; Index < Form->MessageListCount(); ++Index)
      Add(Form->GetMessageList(Index));
  }

  const TTranslationProject& MProject;
  const std::vector<std::string> MCodes;
  std::vector<TKey> MKeys;
  TLanguageStrings MSource;
  std::vector<TTextColumn> MTexts;
  // Where a value that the item changes for showing (line breaks removed)
  // is made: the source value, and the value of a pass.
  std::string MSourceScratch;
  std::string MScratch;
};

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
  std::vector<std::string_view> Keys;
  Keys.reserve(Strings.size());
  for (const TLanguageString& String : Strings)
    Keys.push_back(String.ID);
  std::sort(Keys.begin(), Keys.end());
  std::vector<std::string> Shared;
  for (std::size_t Index = 1; Index < Keys.size(); ++Index)
    if (Keys[Index] == Keys[Index - 1] && (Shared.empty() || Shared.back() != Keys[Index]))
      Shared.emplace_back(Keys[Index]);
  return Shared;
}

std::int64_t BlockSize(const TLanguageStrings& Strings) {
  std::int64_t Size = 0;
  for (const TLanguageString& String : Strings)
    Size += static_cast<std::int64_t>(String.ID.size() + String.Text.size() + 2);
  return Size;
}

// The block of Texts under the keys of Source.
std::int64_t BlockSize(const TLanguageStrings& Source, const TTextColumn& Texts) {
  std::int64_t Size = static_cast<std::int64_t>(Texts.Bytes().size());
  for (const TLanguageString& String : Source)
    Size += static_cast<std::int64_t>(String.ID.size()) + 1;
  return Size;
}

TSaveFailure Refusal(const std::string& Reason) {
  return TSaveFailure{TSaveFailure::REFUSED,
                      "The language database was not exported because " + Reason,
                      FileUtils::TFileError()};
}

// The refusal of a project that makes no database in the languages Codes,
// else the values of Project that the database holds: everything that can
// keep it from being written is found before anything is created.
Utils::TResult<TCollector, TSaveFailure> RefuseOrCollect(const TTranslationProject& Project,
                                                         const std::vector<std::string>& Codes) {
  const int Version = Project.GetVersion();
  const int BackVersion = Project.GetBackVersion();
  if (Version < 0 || BackVersion < 0 || BackVersion > Version) {
    return Refusal(
        "its version numbers cannot be stored: the Version is " + IntToString(Version) +
        " and the Back Version is " + IntToString(BackVersion) +
        ". Both must be 0 or greater, and the Back Version cannot be greater than the Version.");
  }
  if (Codes.size() > 0xFF) {
    return Refusal("it would hold " + IntToString(static_cast<int>(Codes.size())) +
                   " languages, and a language database holds at most 255.");
  }
  TCollector Collector(Project, std::vector<std::string>(Codes.begin() + 1, Codes.end()));
  Collector.Collect();
  const TLanguageStrings& Source = Collector.Source();
  if (Source.empty()) {
    return Refusal("the translation project holds no text to export.");
  }
  if (Source.size() > 0xFFFF) {
    return Refusal("it would hold " + IntToString(static_cast<int>(Source.size())) +
                   " strings per language, and a language database holds at most 65535.");
  }
  const std::vector<std::string> Shared = SharedKeys(Source);
  if (!Shared.empty()) {
    std::string List;
    for (std::size_t Index = 0; Index < Shared.size() && Index < NAMED_KEYS; ++Index)
      List += "\n" + Shared[Index];
    if (Shared.size() > NAMED_KEYS)
      List += "\n(and " + IntToString(static_cast<int>(Shared.size() - NAMED_KEYS)) + " more)";
    return Refusal(
        "several items give the same key; an ID that holds \":\" can do that. The keys:" + List);
  }
  std::int64_t FileSize =
      TLanguageDBWriter::HEADER_SIZE +
      TLanguageDBWriter::DIRECTORY_ENTRY_SIZE * static_cast<std::int64_t>(Codes.size()) +
      BlockSize(Source);
  for (std::size_t Index = 1; Index < Codes.size(); ++Index)
    FileSize += BlockSize(Source, Collector.Texts(Index - 1));
  if (FileSize > TLanguageDBWriter::MAX_FILE_SIZE) {
    return Refusal("it would be 2 GB or larger.");
  }
  return Collector;
}

} // namespace

bool ExportLanguageDB(const TTranslationProject& Project, const FileUtils::TFileName& Dest) {
  return static_cast<bool>(ExportLanguageDB(Project, Dest, {}));
}

TSaveResult ExportLanguageDB(const TTranslationProject& Project, const FileUtils::TFileName& Dest,
                             const FileUtils::TAgreedTarget& Agreed) {
  TRACK("ExportLanguageDB");
  // Terms that say what may be replaced leave it to the last look before
  // the rename: what stands at Dest may change until then.
  REQUIRE(Agreed.Held != nullptr || Agreed.How == FileUtils::TReplace::ONLY_NEW ||
              FileUtils::CanOverwriteFile(Dest),
          "CanOverwriteFile(Dest)", "Cannot overwrite the file '" + Dest.GetFileName() + "'.",
          "ExportLanguageDB");
  const std::vector<std::string> Codes = ExportedLanguages(Project);
  Utils::TResult<TCollector, TSaveFailure> Collected = RefuseOrCollect(Project, Codes);
  if (!Collected)
    return Collected.Reason();
  TCollector& Collector = *Collected;

  // The new database is written beside Dest and takes its place when it is
  // complete, so a failure leaves the user's old file as it was.
  FileUtils::TFileReplacement Replacement(Dest);
  const std::string Failed = "Error occured using the file \"" + Dest.GetFileName() + "\".";
  if (const FileUtils::TResult<void> Created = Replacement.Create(); !Created)
    return TranslationImpl::FileFailure(Created.Reason(), Failed);
  TLanguageDBWriter Writer;
  Writer.SetID(Project.GetID());
  Writer.SetVersion(Project.GetVersion());
  Writer.SetBackVersion(Project.GetBackVersion());
  Writer.AddLanguage(Codes[0], std::move(Collector.Source()));
  for (std::size_t Index = 1; Index < Codes.size(); ++Index)
    Writer.AddLanguageTexts(Codes[Index], std::move(Collector.Texts(Index - 1)));
  try {
    // The replacement is committed once the database is written: the
    // failure is the first call's that failed.
    if (const FileUtils::TResult<void> Written = Writer.Commit(Replacement.File()); !Written)
      return TranslationImpl::FileFailure(Written.Reason(), Failed);
    return TranslationImpl::CommitReplacement(Replacement, Dest, Agreed);
  } catch (const FileUtils::EFileError& Error) {
    // A full disk may refuse a write as well as the file's growth: the same
    // failure for each.
    const FileUtils::TFileError Reported(Error.GetSystemError());
    if (Reported.IsDiskFull())
      return TranslationImpl::FileFailure(Reported, std::string());
    return TSaveFailure{TSaveFailure::FILE_ERROR, Replacement.Named(Error.what()), Reported};
  }
}

} // namespace Translation::LanguageDBExport

// Random edits through the public model, with saves and opens in between:
// every project that is saved opens again with every value it had, and a
// copy to the user's file holds the same project. The texts are made of the
// awkward pieces (blanks, tabs, every kind of line end, characters beyond
// the BMP, characters XML forbids, markup and "]]>").
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Translation::TTranslationProject;

// The item a safe pointer names.
template <class TPointer> const auto& Ref(const TPointer& Pointer) {
  // Goes through operator-> rather than unary *, the only access the shown code uses on these
  // pointers, and returns a reference, so TDump reads the item in place.
  return *Pointer.operator->();
}

// Every value the model gives for the project, as one text.
class TDump {
public:
  // The whole dump is written here in the constructor, and Text only returns it. The language list
  // is the default first, then the project's languages, then five fixed codes. A code such as "fr"
  // can therefore appear twice and its values print twice, but that happens the same way before
  // and after an open, so the comparison still holds.
  explicit TDump(const TTranslationProject& Project) : MProject(Project) {
    MLanguages.push_back(Project.GetDefaultLanguage());
    for (int Index = 0; Index < Project.LanguageCount(); ++Index)
      MLanguages.push_back(Project.GetLanguage(Index));
    // Values may be kept for languages the project had once; a few more
    // codes show them.
    for (const char* Code : {"DE", "fr", "Sv", "no", "JA"})
      MLanguages.push_back(Code);
    // The header covers every project-level value. Two dumps match only if the project ID, label,
    // comment, test file, both versions and the auto flag all match.
    Out << "ID[" << Project.GetID() << "] Label[" << Project.GetLabel().Get() << "] Comment["
        << Project.GetComment().Get() << "] TestFile[" << Project.GetTestFile().Get()
        << "] Version " << Project.GetVersion() << "/" << Project.GetBackVersion() << " Auto "
        << Project.GetAutoIncVersion() << "\nLanguages " << Project.GetDefaultLanguage();
    // Each language is followed by + or - for its selected flag. For "de" selected and "fr" not,
    // the line reads "Languages en de+ fr-".
    for (int Index = 0; Index < Project.LanguageCount(); ++Index)
      Out << " " << Project.GetLanguage(Index) << (Project.IsLanguageSelected(Index) ? "+" : "-");
    Out << "\n";
    // Forms, then project text lists, then project message lists, each in index order. The dump is
    // compared as one string, so a reordering from a swap must also survive the save and open.
    for (int F = 0; F < Project.FormCount(); ++F)
      Form(Ref(Project.GetForm(F)));
    for (int Index = 0; Index < Project.TextListCount(); ++Index)
      TextList(Ref(Project.GetTextList(Index)));
    for (int Index = 0; Index < Project.MessageListCount(); ++Index)
      MessageList(Ref(Project.GetMessageList(Index)));
  }

  // Returns a copy of everything written so far. Since all of it was written in the constructor,
  // every call gives the same text.
  std::string Text() const { return Out.str(); }

private:
  // Calls Get once for each language code and prints only non-empty values. An empty value and an
  // absent one therefore look the same. Example: a caption "OK" in "en" only gives "
  // Caption.en[OK]".
  template <class TGet> void PerLanguage(const char* Name, TGet Get) {
    for (const std::string& Lang : MLanguages) {
      const std::string Value = Get(Lang);
      if (!Value.empty())
        Out << " " << Name << "." << Lang << "[" << Value << "]";
    }
  }
  // Only non-zero versions are printed, so a version set to 0 reads like one never set.
  template <class TItem> void Versions(const TItem& Item) {
    for (const std::string& Lang : MLanguages)
      if (Item.GetVersion(Lang) != 0)
        Out << " V." << Lang << "=" << Item.GetVersion(Lang);
  }
  // The image is always printed, with -1 when there is none. The rectangle is printed only when
  // HasImageRect says one exists.
  template <class TItem> void Rect(const TItem& Item) {
    Out << " Image " << Item.GetImage();
    if (Item.HasImageRect()) {
      int L = 0, T = 0, R = 0, B = 0;
      Item.GetImageRect(L, T, R, B);
      Out << " Rect " << L << "," << T << "," << R << "," << B;
    }
  }
  // Prints each image's ID, label and raw bytes, so a changed byte anywhere in the data shows in
  // the dump.
  void Images(const Translation::TImageList& List) {
    Out << "  Images " << List.GetIDRef();
    for (int Index = 0; Index < List.Count(); ++Index) {
      const Translation::TImageData Data = List.GetImageData(Index);
      // The string is sized to GetSize before Read fills it, so the read has exactly that many
      // bytes of room.
      std::string Bytes(static_cast<std::size_t>(Data->GetSize()), '\0');
      Data->Read(Bytes.data(), 0, Data->GetSize());
      Out << " " << List.GetID(Index) << "[" << List.GetLabel(Index) << "]:" << Bytes;
    }
    Out << "\n";
  }
  // Form line first, then the form's images, components, text lists and message lists, all nested
  // under it in the text.
  void Form(const Translation::TForm& Form) {
    Out << "Form " << Form.GetIDRef() << " [" << Form.GetID() << "] Label[" << Form.GetLabel()
        << "] Comment[" << Form.GetComment() << "]";
    Rect(Form);
    PerLanguage("Caption", [&](const std::string& L) { return Form.GetCaption(L); });
    PerLanguage("Note", [&](const std::string& L) { return Form.GetNote(L); });
    Versions(Form);
    Out << "\n";
    Images(Ref(Form.GetImageList()));
    // The five flags are streamed one after another as 0 or 1 digits, so "Flags 10110" means
    // enabled, not multi-line, shown caption, shown hint, hint not from caption.
    for (int Index = 0; Index < Form.ComponentCount(); ++Index) {
      const Translation::TComponent& C = Ref(Form.GetComponent(Index));
      Out << "  Component " << C.GetIDRef() << " [" << C.GetID() << "] Type[" << C.GetType()
          << "] Label[" << C.GetLabel().Get() << "] Comment[" << C.GetComment().Get() << "] Link "
          << C.GetLink() << " Flags " << C.GetEnabled() << C.GetMultiLineCaption()
          << C.GetShowCaption() << C.GetShowHint() << C.GetHintUsesCaption();
      Rect(C);
      PerLanguage("Caption", [&](const std::string& L) { return C.GetCaption(L).Get(); });
      PerLanguage("Hint", [&](const std::string& L) { return C.GetHint(L).Get(); });
      PerLanguage("Note", [&](const std::string& L) { return C.GetNote(L).Get(); });
      Versions(C);
      Out << "\n";
    }
    for (int Index = 0; Index < Form.TextListCount(); ++Index)
      TextList(Ref(Form.GetTextList(Index)));
    for (int Index = 0; Index < Form.MessageListCount(); ++Index)
      MessageList(Ref(Form.GetMessageList(Index)));
  }
  // Same layout as a form's lists: the list line, its images, then one line per text with its two
  // flags.
  void TextList(const Translation::TTextList& List) {
    Out << " TextList " << List.GetIDRef() << " Label[" << List.GetLabel().Get() << "] Comment["
        << List.GetComment().Get() << "]\n";
    Images(Ref(List.GetImageList()));
    for (int Index = 0; Index < List.Count(); ++Index) {
      const Translation::TText& T = Ref(List.Get(Index));
      Out << "  Text " << T.GetIDRef() << " [" << T.GetID() << "] Label[" << T.GetLabel().Get()
          << "] Comment[" << T.GetComment().Get() << "] Link " << T.GetLink() << " Flags "
          << T.GetEnabled() << T.GetMultiLine();
      Rect(T);
      PerLanguage("Text", [&](const std::string& L) { return T.GetText(L).Get(); });
      PerLanguage("Note", [&](const std::string& L) { return T.GetNote(L).Get(); });
      Versions(T);
      Out << "\n";
    }
  }
  // Message lists have no image list, so only the list line and one line per message with both
  // link IDRefs are printed.
  void MessageList(const Translation::TMessageList& List) {
    Out << " MessageList " << List.GetIDRef() << " Label[" << List.GetLabel() << "] Comment["
        << List.GetComment() << "]\n";
    for (int Index = 0; Index < List.Count(); ++Index) {
      const Translation::TMessage& M = Ref(List.Get(Index));
      Out << "  Message " << M.GetIDRef() << " [" << M.GetID() << "] Label[" << M.GetLabel().Get()
          << "] Comment[" << M.GetComment().Get() << "] Links " << M.GetTitleLink() << ","
          << M.GetMessageLink();
      PerLanguage("Title", [&](const std::string& L) { return M.GetTitle(L).Get(); });
      PerLanguage("Message", [&](const std::string& L) { return M.GetMessage(L).Get(); });
      PerLanguage("Note", [&](const std::string& L) { return M.GetNote(L).Get(); });
      Versions(M);
      Out << "\n";
    }
  }

  const TTranslationProject& MProject;
  std::vector<std::string> MLanguages;
  std::ostringstream Out;
};

// Random edits of one project; the seed makes the run repeatable.
class TEditor {
public:
  // Holds a pointer rather than a reference so that SetProject can aim it at the project reopened
  // after each round. The seed fixes every later Pick.
  TEditor(TTranslationProject& Project, std::uint32_t Seed) : MProject(&Project), MRandom(Seed) {}

  // Must be called after the old project is destroyed and a new one opened, before the next Step.
  // Otherwise MProject still names the destroyed object.
  void SetProject(TTranslationProject& Project) { MProject = &Project; }

  // A text of awkward pieces; the model keeps line ends as CR LF and drops
  // what XML cannot hold, and so reads it back after an open.
  std::string Awkward(int MaxPieces = 6) {
    // Each piece is chosen so that, alone or joined, it tests whitespace, line ends, multibyte
    // characters, characters XML cannot hold, or markup inside the saved file.
    static const char* const Pieces[] = {"a",
                                         "Z",
                                         " ",
                                         "  ",
                                         "\t",
                                         "\r\n",
                                         "\n",
                                         "\r",
                                         "\r\r\n",
                                         "\xC3\xA9",
                                         "\xF0\x9F\x98\x80",
                                         "\xC2\xA0",
                                         "\x01",
                                         "\x1F",
                                         "\xEF\xBF\xBE",
                                         "]]>",
                                         "<b>",
                                         "&amp;",
                                         "\"",
                                         "'",
                                         "\xE2\x80\xA8",
                                         "x\r\n\r\n",
                                         " \t\r\n "};
    std::string Text;
    // Pick(MaxPieces + 1) gives 0 to MaxPieces, so an empty text is possible. With the default of
    // 6 a text has 0 to 6 pieces.
    const int Count = Pick(MaxPieces + 1);
    for (int Index = 0; Index < Count; ++Index)
      Text += Pieces[Pick(sizeof(Pieces) / sizeof(Pieces[0]))];
    return Text;
  }

  void Step() {
    // Pick(22) gives 0 to 21. Cases 16 to 21 all fall to the default, so component edits take 6 of
    // 22 steps, text lists 3, message lists 2 and forms 2.
    switch (Pick(22)) {
    case 0:
      // The caps on forms and lists keep the project and each dump to a bounded size over twelve
      // rounds.
      if (MProject->FormCount() < 6)
        MProject->AddForm(NewFormID());
      break;
    case 1:
      if (MProject->TextListCount() < 4)
        MProject->AddTextList();
      break;
    case 2:
      if (MProject->MessageListCount() < 4)
        MProject->AddMessageList();
      break;
    case 3:
      EditProject();
      break;
    case 4:
    case 5:
      // Step never adds a form itself when there are none; only case 0 does, so form and component
      // edits wait for it.
      if (MProject->FormCount() > 0)
        EditForm(*MProject->GetForm(Pick(MProject->FormCount())).operator->());
      break;
    case 6:
    case 7:
    case 8:
      // Text lists come from the project and from every form, so form-level lists get edited too.
      if (auto Lists = TextLists(); !Lists.empty())
        EditTexts(*Lists[Pick(Lists.size())].operator->());
      break;
    case 9:
    case 10:
      if (auto Lists = MessageLists(); !Lists.empty())
        EditMessages(*Lists[Pick(Lists.size())].operator->());
      break;
    case 11:
      // Erasing needs more than one form and also a 1-in-4 draw, so forms are added more often
      // than removed.
      if (MProject->FormCount() > 1 && Pick(4) == 0)
        MProject->EraseForm(Pick(MProject->FormCount()));
      break;
    case 12:
      if (MProject->TextListCount() > 1 && Pick(3) == 0)
        MProject->EraseTextList(Pick(MProject->TextListCount()));
      break;
    case 13:
      if (MProject->MessageListCount() > 1 && Pick(3) == 0)
        MProject->EraseMessageList(Pick(MProject->MessageListCount()));
      break;
    case 14:
      // Both indexes are drawn separately and may be equal, which swaps an item with itself.
      if (MProject->FormCount() > 1)
        MProject->SwapForm(Pick(MProject->FormCount()), Pick(MProject->FormCount()));
      if (MProject->TextListCount() > 1)
        MProject->SwapTextList(Pick(MProject->TextListCount()), Pick(MProject->TextListCount()));
      if (MProject->MessageListCount() > 1)
        MProject->SwapMessageList(Pick(MProject->MessageListCount()),
                                  Pick(MProject->MessageListCount()));
      break;
    case 15:
      EditImages();
      break;
    default:
      if (MProject->FormCount() > 0)
        EditComponents(*MProject->GetForm(Pick(MProject->FormCount())).operator->());
      break;
    }
  }

  // Uniform in 0 to Count - 1; Count must be at least 1, which every caller checks first. Each
  // call advances MRandom, so a seed repeats a run only if the calls come in the same order.
  int Pick(std::size_t Count) {
    return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, Count - 1)(MRandom));
  }

private:
  // Draws the default or one of the project's languages. One time in three it XORs every character
  // with 0x20, which turns "en" into "EN", so the setters also get codes in a case other than the
  // stored one.
  std::string Lang() {
    std::vector<std::string> Codes = {MProject->GetDefaultLanguage()};
    for (int Index = 0; Index < MProject->LanguageCount(); ++Index)
      Codes.push_back(MProject->GetLanguage(Index));
    std::string Code = Codes[Pick(Codes.size())];
    if (Pick(3) == 0)
      for (char& C : Code)
        C = static_cast<char>(C ^ 0x20); // the other case
    return Code;
  }
  // Retries until ContainsForm says the ID is unused. A leading or trailing blank and numbers 0 to
  // 49 give 200 candidates, far more than the cap of six forms.
  std::string NewFormID() {
    for (;;) {
      const std::string ID =
          (Pick(2) ? " Form" : "form") + std::to_string(Pick(50)) + (Pick(2) ? " " : "");
      if (!MProject->ContainsForm(ID))
        return ID;
    }
  }
  // Candidates differ in letter case, number 0 to 1999 and a trailing tab one time in three, so
  // the loop soon finds an unused ID.
  std::string NewTextID() {
    for (;;) {
      const std::string ID =
          std::string(Pick(2) ? "T" : "t") + std::to_string(Pick(2000)) + (Pick(3) ? "" : "\t");
      if (!MProject->ContainsText(ID))
        return ID;
    }
  }
  // 4000 candidates, one form of which holds a blank inside the ID.
  std::string NewMessageID() {
    for (;;) {
      const std::string ID = std::string(Pick(2) ? "M" : "msg ") + std::to_string(Pick(2000));
      if (!MProject->ContainsMessage(ID))
        return ID;
    }
  }
  // Collects image IDs, not indexes, from form image lists, their text lists' image lists and
  // project text lists. It returns -1 when there are none or one time in four, so items also lose
  // their image.
  int AnyImage() {
    std::vector<int> IDs;
    auto Collect = [&IDs](Translation::TConstImageListPointer List) {
      for (int Index = 0; Index < List->Count(); ++Index)
        IDs.push_back(List->GetID(Index));
    };
    const TTranslationProject& Project = *MProject;
    for (int F = 0; F < Project.FormCount(); ++F) {
      Collect(Project.GetForm(F)->GetImageList());
      for (int Index = 0; Index < Project.GetForm(F)->TextListCount(); ++Index)
        Collect(Project.GetForm(F)->GetTextList(Index)->GetImageList());
    }
    for (int Index = 0; Index < Project.TextListCount(); ++Index)
      Collect(Project.GetTextList(Index)->GetImageList());
    return IDs.empty() || Pick(4) == 0 ? -1 : IDs[Pick(IDs.size())];
  }
  // Project lists come first, then each form's lists in order, so an index into the result may
  // land on either kind.
  std::vector<Translation::TTextListPointer> TextLists() {
    std::vector<Translation::TTextListPointer> Lists;
    for (int Index = 0; Index < MProject->TextListCount(); ++Index)
      Lists.push_back(MProject->GetTextList(Index));
    for (int F = 0; F < MProject->FormCount(); ++F)
      for (int Index = 0; Index < MProject->GetForm(F)->TextListCount(); ++Index)
        Lists.push_back(MProject->GetForm(F)->GetTextList(Index));
    return Lists;
  }
  std::vector<Translation::TMessageListPointer> MessageLists() {
    std::vector<Translation::TMessageListPointer> Lists;
    for (int Index = 0; Index < MProject->MessageListCount(); ++Index)
      Lists.push_back(MProject->GetMessageList(Index));
    for (int F = 0; F < MProject->FormCount(); ++F)
      for (int Index = 0; Index < MProject->GetForm(F)->MessageListCount(); ++Index)
        Lists.push_back(MProject->GetForm(F)->GetMessageList(Index));
    return Lists;
  }
  // Texts picks text IDRefs, false picks message IDRefs. The flag in each loop condition skips the
  // other kind's loops entirely. The generic lambda serves both list types.
  std::vector<int> IDRefsOf(bool Texts) {
    std::vector<int> IDRefs;
    auto From = [&IDRefs](auto List) {
      for (int Index = 0; Index < List->Count(); ++Index)
        IDRefs.push_back(List->Get(Index)->GetIDRef());
    };
    for (int F = 0; F < MProject->FormCount(); ++F) {
      Translation::TFormPointer Form = MProject->GetForm(F);
      for (int Index = 0; Index < Form->TextListCount() && Texts; ++Index)
        From(Form->GetTextList(Index));
      for (int Index = 0; Index < Form->MessageListCount() && !Texts; ++Index)
        From(Form->GetMessageList(Index));
    }
    for (int Index = 0; Index < MProject->TextListCount() && Texts; ++Index)
      From(MProject->GetTextList(Index));
    for (int Index = 0; Index < MProject->MessageListCount() && !Texts; ++Index)
      From(MProject->GetMessageList(Index));
    return IDRefs;
  }
  // Returns -1 one time in three or when nothing exists, and never the item's own IDRef. Example:
  // IDRefs {3, 7}, Own 7, drawn 7 gives -1.
  int LinkFor(const std::vector<int>& IDRefs, int Own) {
    if (IDRefs.empty() || Pick(3) == 0)
      return -1;
    const int Link = IDRefs[Pick(IDRefs.size())];
    return Link == Own ? -1 : Link;
  }

  // A new image and rectangle for a form, component or text.
  template <class TItem> void EditImage(TItem& Item) {
    Item.SetImage(AnyImage());
    Item.SetImageRect(Pick(4) - 1, Pick(300), Pick(300), Pick(300));
  }
  // The item edited as a copy and assigned back, as a dialog does.
  template <class TItem, class TPointer, class TEdit> void EditCopy(TPointer Pointer, TEdit Edit) {
    TItem Copy(Ref(Pointer));
    Edit(Copy);
    *Pointer.operator->() = Copy;
  }
  // An item of a text or message list erased, or swapped with another.
  template <class TList> void EraseOrSwap(TList& List, int Index) {
    if (Pick(2))
      List.Erase(Index);
    else
      List.Swap(Index, Pick(List.Count()));
  }

  // Pick(8) gives eight branches; 7 falls to the default, which sets both versions and the auto
  // flag together.
  void EditProject() {
    switch (Pick(8)) {
    case 0:
      MProject->SetLabel(TUnicode(Awkward()));
      break;
    case 1:
      MProject->SetComment(TUnicode(Awkward()));
      break;
    case 2:
      MProject->SetTestFile(TUnicode(Awkward()));
      break;
    case 3:
      // Up to 20 pieces, so the project ID can carry every awkward piece.
      MProject->SetID(Awkward(20));
      break;
    case 4: {
      // Codes in mixed case, checked with ContainsLanguage first, so an existing language is not
      // added twice.
      static const char* const Codes[] = {"de", "FR", "sv", "No", "ja"};
      const std::string Code = Codes[Pick(5)];
      if (!MProject->ContainsLanguage(Code))
        MProject->AddLanguage(Code);
      break;
    }
    case 5:
      if (MProject->LanguageCount() > 0)
        MProject->EraseLanguage(Pick(MProject->LanguageCount()));
      break;
    case 6:
      if (MProject->LanguageCount() > 0)
        MProject->SetLanguageSelected(Pick(MProject->LanguageCount()), Pick(2) == 0);
      break;
    default:
      // Versions run from 1 to 1000 and never 0.
      MProject->SetVersion(Pick(1000) + 1);
      MProject->SetBackVersion(Pick(1000) + 1);
      MProject->SetAutoIncVersion(Pick(2) == 0);
      break;
    }
  }
  void EditForm(Translation::TForm& Form) {
    switch (Pick(7)) {
    case 0:
      Form.SetLabel(Awkward());
      Form.SetComment(Awkward());
      break;
    case 1:
      Form.SetCaption(Lang(), Awkward());
      break;
    case 2:
      Form.SetNote(Lang(), Awkward());
      Form.SetVersion(Lang(), Pick(5));
      break;
    case 3:
      EditImage(Form);
      break;
    case 4:
      // Keeps at most two text lists per form: below two it adds one, at two it erases one of the
      // first two.
      if (Form.TextListCount() < 2)
        Form.AddTextList();
      else
        Form.EraseTextList(Pick(2));
      break;
    case 5:
      if (Form.MessageListCount() < 2)
        Form.AddMessageList();
      else
        Form.EraseMessageList(Pick(2));
      break;
    default: {
      const std::string ID = NewFormID();
      // Either a fresh unused ID or the current one wrapped in blanks, to test how IDs with outer
      // blanks are kept.
      Form.SetID(Pick(2) ? ID : ' ' + Form.GetID() + ' ');
      break;
    }
    }
  }
  void EditComponents(Translation::TForm& Form) {
    // Adds a component when the form has none or one time in four; IDs are C0 to C99, retried
    // until unused in this form.
    if (Form.ComponentCount() == 0 || Pick(4) == 0) {
      std::string ID;
      do
        ID = 'C' + std::to_string(Pick(100));
      while (Form.ContainsComponent(ID));
      // " TEdit " carries outer blanks, so the stored type string is tested with them.
      Translation::TComponent Component(ID, Pick(2) ? "TButton" : " TEdit ");
      Form.AddComponent(Component);
      return;
    }
    const int Index = Pick(Form.ComponentCount());
    Translation::TComponentPointer Component = Form.GetComponent(Index);
    switch (Pick(9)) {
    case 0:
      Component->SetCaption(Lang(), TUnicode(Awkward()));
      break;
    case 1:
      Component->SetHint(Lang(), TUnicode(Awkward()));
      break;
    case 2:
      Component->SetNote(Lang(), TUnicode(Awkward()));
      Component->SetVersion(Lang(), Pick(4));
      break;
    case 3:
      Component->SetLabel(TUnicode(Awkward()));
      Component->SetComment(TUnicode(Awkward()));
      Component->SetType(Pick(2) ? "TLabel" : "\tTMemo ");
      break;
    case 4:
      Component->SetEnabled(Pick(2) == 0);
      Component->SetMultiLineCaption(Pick(2) == 0);
      Component->SetShowCaption(Pick(2) == 0);
      Component->SetShowHint(Pick(2) == 0);
      Component->SetHintUsesCaption(Pick(2) == 0);
      break;
    case 5: {
      // IDRefs are taken from every form, so a component may link to one on another form.
      std::vector<int> IDRefs;
      for (int F = 0; F < MProject->FormCount(); ++F)
        for (int C = 0; C < MProject->GetForm(F)->ComponentCount(); ++C)
          IDRefs.push_back(MProject->GetForm(F)->GetComponent(C)->GetIDRef());
      Component->SetLink(LinkFor(IDRefs, Component->GetIDRef()));
      break;
    }
    case 6:
      EditImage(*Component.operator->());
      break;
    case 7:
      EditCopy<Translation::TComponent>(Component, [&](Translation::TComponent& Copy) {
        Copy.SetCaption(Lang(), TUnicode(Awkward()));
      });
      break;
    // Pick(9) reaches this default only on 8, where the component is erased or swapped.
    default:
      if (Pick(2))
        Form.EraseComponent(Index);
      else
        Form.SwapComponent(Index, Pick(Form.ComponentCount()));
      break;
    }
  }
  void EditTexts(Translation::TTextList& List) {
    // A new text is added one time in four or when the list is empty. Half the time it is the
    // prepared text, otherwise a default one from Add().
    if (List.Count() == 0 || Pick(4) == 0) {
      Translation::TText Text(NewTextID());
      Text.SetText(Lang(), TUnicode(Awkward()));
      if (Pick(2))
        List.Add(Text);
      else
        List.Add();
      return;
    }
    const int Index = Pick(List.Count());
    Translation::TTextPointer Text = List.Get(Index);
    // Cases 0 and 1 both set text, so text values change most often.
    switch (Pick(9)) {
    case 0:
    case 1:
      Text->SetText(Lang(), TUnicode(Awkward()));
      break;
    case 2:
      Text->SetNote(Lang(), TUnicode(Awkward()));
      Text->SetVersion(Lang(), Pick(4));
      break;
    case 3:
      Text->SetLabel(TUnicode(Awkward()));
      Text->SetComment(TUnicode(Awkward()));
      Text->SetEnabled(Pick(2) == 0);
      Text->SetMultiLine(Pick(2) == 0);
      break;
    case 4:
      Text->SetLink(LinkFor(IDRefsOf(true), Text->GetIDRef()));
      break;
    case 5:
      EditImage(*Text.operator->());
      break;
    case 6:
      Text->SetID(NewTextID());
      break;
    case 7:
      EditCopy<Translation::TText>(
          Text, [&](Translation::TText& Copy) { Copy.SetText(Lang(), TUnicode(Awkward())); });
      break;
    default:
      EraseOrSwap(List, Index);
      break;
    }
    // One time in ten the list's own label and comment change too, whatever happened above.
    if (Pick(10) == 0) {
      List.SetLabel(TUnicode(Awkward()));
      List.SetComment(TUnicode(Awkward()));
    }
  }
  // Mirrors EditTexts, but a new message always carries its ID and a message text.
  void EditMessages(Translation::TMessageList& List) {
    if (List.Count() == 0 || Pick(4) == 0) {
      Translation::TMessage Message(NewMessageID());
      Message.SetMessage(Lang(), TUnicode(Awkward()));
      List.Add(Message);
      return;
    }
    const int Index = Pick(List.Count());
    Translation::TMessagePointer Message = List.Get(Index);
    switch (Pick(8)) {
    case 0:
      Message->SetTitle(Lang(), TUnicode(Awkward()));
      break;
    case 1:
      Message->SetMessage(Lang(), TUnicode(Awkward()));
      break;
    case 2:
      Message->SetNote(Lang(), TUnicode(Awkward()));
      Message->SetVersion(Lang(), Pick(4));
      break;
    case 3:
      Message->SetLabel(TUnicode(Awkward()));
      Message->SetComment(TUnicode(Awkward()));
      break;
    case 4: {
      // Title and message links each get their own LinkFor draw from the same message IDRefs, so
      // they may differ.
      const std::vector<int> IDRefs = IDRefsOf(false);
      Message->SetTitleLink(LinkFor(IDRefs, Message->GetIDRef()));
      Message->SetMessageLink(LinkFor(IDRefs, Message->GetIDRef()));
      break;
    }
    case 5:
      Message->SetID(NewMessageID());
      break;
    case 6:
      EditCopy<Translation::TMessage>(Message, [&](Translation::TMessage& Copy) {
        Copy.SetTitle(Lang(), TUnicode(Awkward()));
      });
      break;
    default:
      EraseOrSwap(List, Index);
      break;
    }
    if (Pick(10) == 0) {
      List.SetLabel(Awkward());
      List.SetComment(Awkward());
    }
  }
  // Only form image lists and project text lists' image lists are edited here, not those of form
  // text lists, though AnyImage reads all three.
  void EditImages() {
    std::vector<Translation::TImageListPointer> Lists;
    for (int F = 0; F < MProject->FormCount(); ++F)
      Lists.push_back(MProject->GetForm(F)->GetImageList());
    for (int Index = 0; Index < MProject->TextListCount(); ++Index)
      Lists.push_back(MProject->GetTextList(Index)->GetImageList());
    if (Lists.empty())
      return;
    Translation::TImageListPointer List = Lists[Pick(Lists.size())];
    if (List->Count() == 0 || Pick(3) == 0) {
      // Size 1 to 3000, each byte random, so the dump's raw bytes catch any change in size or
      // content.
      const int Size = 1 + Pick(3000);
      Translation::TImageData Data(new FileUtils::TDataBuffer(Size));
      for (int Byte = 0; Byte < Size; ++Byte)
        Data->Write_uint8(Byte, static_cast<std::uint8_t>(Pick(256)));
      // The expected minimum of 1 is above ValueOr's fallback argument 0, so the check wants an
      // image ID of at least 1.
      EXPECT_GE(TestSupport::ValueOr(List->Add(Data, Awkward()), 0), 1);
    } else if (Pick(2)) {
      List->SetLabel(Pick(List->Count()), Awkward());
    } else {
      List->Erase(Pick(List->Count()));
    }
  }

  // Repointed by SetProject after each reopen.
  TTranslationProject* MProject;
  // Seeded once in the constructor and never reseeded, so its position carries across rounds.
  std::mt19937 MRandom;
};

// Parameterised by the seed, so each value is one repeatable random run.
class RandomRoundTripTest : public ::testing::TestWithParam<std::uint32_t> {};

// Twelve rounds, each of random edits, a dump, an optional copy, a close, a reopen and a second
// dump. Edits carry over from round to round.
TEST_P(RandomRoundTripTest, EverySavedProjectOpensWithTheSameValues) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "work.ctrprj";
  auto Project = std::make_unique<TTranslationProject>(Path, "en");
  TEditor Editor(*Project, GetParam());
  for (int Round = 0; Round < 12; ++Round) {
    // 5 to 64 steps per round.
    const int Steps = 5 + Editor.Pick(60);
    for (int Step = 0; Step < Steps; ++Step)
      Editor.Step();
    // Taken before any copy or close, so both the copy and the reopened project are compared
    // against the state the edits left.
    const std::string Before = TDump(*Project).Text();
    // A copy for the user, taken while the work goes on.
    if (Editor.Pick(3) == 0) {
      const std::string Copy = Folder / ("copy" + std::to_string(Round) + ".ctrprj");
      // The copy must succeed, pass VerifyCheckSum and open to the same dump while the working
      // project stays open.
      ASSERT_TRUE(Project->Copy(Copy));
      ASSERT_TRUE(TTranslationProject::VerifyCheckSum(Copy));
      TTranslationProject Copied(Copy);
      ASSERT_EQ(TDump(Copied).Text(), Before) << "copy of round " << Round;
    }
    // Close, then destruction, then a fresh one-argument open of the same path, so After reads
    // only what Close left in the file.
    Project->Close();
    Project.reset();
    Project = std::make_unique<TTranslationProject>(Path);
    // Without this the next round's Step would use the destroyed project.
    Editor.SetProject(*Project);
    const std::string After = TDump(*Project).Text();
    ASSERT_EQ(After, Before) << "round " << Round;
  }
}

// Twelve seeds, each a separate, repeatable test case.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomRoundTripTest,
                         ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u));

// The pieces the model keeps as they are, alone and together, read back
// unchanged from every text field after a save and an open.
TEST(AwkwardTextTest, KeptPiecesReadBackExactly) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "p.ctrprj";
  // Each text is stored in four fields: text, label, message and hint.
  const std::vector<std::string> Texts = {" leading and trailing ",
                                          "\t",
                                          "\r\n",
                                          "\r\n\r\n",
                                          " \r\n ",
                                          "\xF0\x9F\x98\x80",
                                          "]]>",
                                          "a]]>b]]]]>",
                                          "<![CDATA[x]]>",
                                          "&lt; & <",
                                          "\xC2\xA0x\xC2\xA0",
                                          "\"'",
                                          "\r\n leading line end",
                                          "trailing line end \r\n"};
  {
    // Scoped, so this project is closed and destroyed before the file is reopened below.
    TTranslationProject Project(Path, "en");
    Project.AddForm("F");
    Translation::TTextListPointer List = Project.AddTextList();
    Translation::TMessageListPointer Messages = Project.AddMessageList();
    for (std::size_t Index = 0; Index < Texts.size(); ++Index) {
      // IDs T0, T1 and so on follow the index, so item Index after the open holds Texts[Index].
      Translation::TText Text('T' + std::to_string(Index));
      Text.SetText("en", TUnicode(Texts[Index]));
      Text.SetLabel(TUnicode(Texts[Index]));
      List->Add(Text);
      Translation::TMessage Message('M' + std::to_string(Index));
      Message.SetMessage("en", TUnicode(Texts[Index]));
      Messages->Add(Message);
      // All components go to form 0, the only form added.
      Translation::TComponent Component('C' + std::to_string(Index), "T");
      Component.SetHint("en", TUnicode(Texts[Index]));
      Project.GetForm(0)->AddComponent(Component);
    }
    Project.Close();
  }
  // The one-argument constructor opens the file written above; the two-argument form used earlier
  // creates a project with default language "en".
  TTranslationProject Project(Path);
  for (std::size_t Index = 0; Index < Texts.size(); ++Index) {
    EXPECT_EQ(Project.GetTextList(0)->Get(static_cast<int>(Index))->GetText("en").Get(),
              Texts[Index]);
    EXPECT_EQ(Project.GetTextList(0)->Get(static_cast<int>(Index))->GetLabel().Get(), Texts[Index]);
    EXPECT_EQ(Project.GetMessageList(0)->Get(static_cast<int>(Index))->GetMessage("en").Get(),
              Texts[Index]);
    EXPECT_EQ(Project.GetForm(0)->GetComponent(static_cast<int>(Index))->GetHint("en").Get(),
              Texts[Index]);
  }
}

} // namespace

namespace {

// The project's own texts enter the model as the items' do: a character XML
// cannot hold goes, so that the save takes the text, and a lone line end
// becomes CR LF, so that the text comes back unchanged after an open.
TEST(AwkwardTextTest, ProjectTextsEnterAsItemTextsDo) {
  // Values are checked both before the save and after the open, so the change happens when a value
  // is set, not when it is saved.
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "p.ctrprj";
  {
    TTranslationProject Project(Path, "en");
    // The literal is split so that the hex escape ends before "b". As one literal, "\x01b" would
    // be read as a single escape.
    Project.SetLabel(TUnicode("a\x01"
                              "b\n"));
    // Split for the same reason before "d". The lone CR at the start is expected back as CR LF.
    Project.SetComment(TUnicode("\rc\x1F"
                                "d\xEF\xBF\xBE"));
    Project.SetTestFile(TUnicode("e\nf"));
    // "a", the dropped byte, "b" and LF give "ab" followed by CR LF.
    EXPECT_EQ(Project.GetLabel().Get(), "ab\r\n");
    EXPECT_EQ(Project.GetComment().Get(), "\r\ncd");
    EXPECT_EQ(Project.GetTestFile().Get(), "e\r\nf");
    Project.Close();
  }
  TTranslationProject Project(Path);
  // The same three values after the open show that the converted text is what the save stored.
  EXPECT_EQ(Project.GetLabel().Get(), "ab\r\n");
  EXPECT_EQ(Project.GetComment().Get(), "\r\ncd");
  EXPECT_EQ(Project.GetTestFile().Get(), "e\r\nf");
}

} // namespace

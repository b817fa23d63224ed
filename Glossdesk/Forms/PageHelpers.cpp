// Helpers of the edit pages at file scope of the main window: the highlight
// frame, labels and identifiers made from what the user typed, look-ups of a
// text or a message by identifier, and the first screenshot of a form.
#include "Glossdesk/Forms/PageHelpers.h"

#include "Platform/ClassLib/Graphics.h"

#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"

namespace Glossdesk {

namespace {

// Bytes outside ASCII, which are negative where char is signed, match none of these ranges, so
// MakeIdentifier turns them into blanks.
bool IsAsciiLetterOrDigit(char Byte) {
  return (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z') ||
         (Byte >= '0' && Byte <= '9');
}

// The first item of the lists, in list order and then item order, whose
// identifier equals ID when both are upper-cased; null when none.
template <class TListPointer, class TItemPointer>
bool FindInList(TListPointer List, const std::string& UpperID, TItemPointer& Found) {
  // Found is written only on a match, so the caller's pointer keeps its earlier value when nothing
  // matches; UpperID must already be upper-cased, as only the items' IDs are converted here.
  for (int Index = 0; Index < List->Count(); ++Index) {
    TItemPointer Item = List->Get(Index);
    if (StringUtils::UpperCase(Item->GetID()) == UpperID) {
      Found = Item;
      return true;
    }
  }
  return false;
}

} // namespace

// The clear brush keeps the rectangle from painting over the screenshot inside it; the canvas
// keeps this brush style, pen width and colour for whatever is drawn after.
void DrawHighlightFrame(ClassLib::TCanvas* Canvas, int Left, int Top, int Right, int Bottom) {
  Canvas->GetBrush()->Style = ClassLib::bsClear;
  Canvas->GetPen()->Width = 2;
  Canvas->GetPen()->Color = ClassLib::clRed;
  Canvas->Rectangle(Left, Top, Right, Bottom);
}

bool HasLowerCase(const std::string& Text) {
  for (char Byte : Text)
    if (Byte >= 'a' && Byte <= 'z')
      return true;
  return false;
}

std::string MakeIdentifier(const std::string& Text) {
  // The choice is made on the untrimmed text, before lower-casing: "  SAVE FILE " has no
  // lower-case letter, so it is trimmed to "SAVE FILE", lowered to "save file" and ends as "Save
  // File".
  const bool Capitalise = !HasLowerCase(Text);
  std::string Result = StringUtils::Trim(Text);
  if (Capitalise)
    Result = StringUtils::LowerCase(Result);
  // Starting as a blank makes the first letter a word start; Previous holds the byte after
  // blanking, so a digit is not a word break ("2ND" gives "2nd").
  char Previous = ' ';
  for (char& Byte : Result) {
    if (!IsAsciiLetterOrDigit(Byte))
      Byte = ' ';
    if (Capitalise && Previous == ' ' && Byte >= 'a' && Byte <= 'z')
      Byte = static_cast<char>(Byte - 'a' + 'A');
    Previous = Byte;
  }
  return Result;
}

std::string ToUpperCaseUnderscoreID(const std::string& Text) {
  // Only the blank itself becomes an underscore; tabs and other bytes stay. "Save File" gives
  // "SAVE_FILE".
  std::string Result = StringUtils::UpperCase(Text);
  for (char& Byte : Result)
    if (Byte == ' ')
      Byte = '_';
  return Result;
}

Translation::TTextPointer GetTextFromID(Translation::TTranslationProject& Project,
                                        const std::string& ID) {
  // The ID is upper-cased once here, so "save" finds an item whose ID is "SAVE".
  const std::string UpperID = StringUtils::UpperCase(ID);
  Translation::TTextPointer Found;
  // The project's own lists are searched before any form's, so a project-level text wins over a
  // form's text with the same ID.
  for (int List = 0; List < Project.TextListCount(); ++List)
    if (FindInList(Project.GetTextList(List), UpperID, Found))
      return Found;
  for (int Form = 0; Form < Project.FormCount(); ++Form) {
    Translation::TFormPointer Owner = Project.GetForm(Form);
    for (int List = 0; List < Owner->TextListCount(); ++List)
      if (FindInList(Owner->GetTextList(List), UpperID, Found))
        return Found;
  }
  // Reached only when no list holds the ID; if REQUIRE returns, the still-empty Found is returned.
  REQUIRE(false, "false", "Could not find a text with ID '" + ID + "'.", "GetTextFromID");
  return Found;
}

Translation::TMessagePointer GetMessageFromID(Translation::TTranslationProject& Project,
                                              const std::string& ID) {
  const std::string UpperID = StringUtils::UpperCase(ID);
  Translation::TMessagePointer Found;
  // Same order as for texts: the project's message lists, then each form's in form order.
  for (int List = 0; List < Project.MessageListCount(); ++List)
    if (FindInList(Project.GetMessageList(List), UpperID, Found))
      return Found;
  for (int Form = 0; Form < Project.FormCount(); ++Form) {
    Translation::TFormPointer Owner = Project.GetForm(Form);
    for (int List = 0; List < Owner->MessageListCount(); ++List)
      if (FindInList(Owner->GetMessageList(List), UpperID, Found))
        return Found;
  }
  REQUIRE(false, "false", "Could not find a Message with ID '" + ID + "'.", "GetMessageFromID");
  return Found;
}

void AssignNewImage(Translation::TFormPointer Form) {
  // Entry 0 is read without a check, so the form's image list must not be empty.
  const int ImageID = Form->GetImageList()->GetID(0);
  // -1 marks a form without an image; a form that already has one keeps it.
  if (Form->GetImage() == -1)
    Form->SetImage(ImageID);
  for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
    Translation::TComponentPointer Component = Form->GetComponent(Index);
    // Disabled or linked components get no image even when they have none.
    if (Component->GetImage() == -1 && !Component->HasLink() && Component->GetEnabled())
      Component->SetImage(ImageID);
  }
}

} // namespace Glossdesk

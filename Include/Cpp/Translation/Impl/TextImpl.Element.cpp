// The Text element: its reader, which refuses a malformed or inconsistent
// element with Translation::EInvalidFile, and its writer.
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

void TTextImpl::Initialize() {
  const char* const Function = "TTextImpl::Initialize";
  REQUIRE(MOwner != nullptr, "MOwner!=NULL", "Cannot call this method if not Owner is set.",
          Function);
  REQUIRE(MElement != nullptr, "MElement!=NULL", "Cannot initialize.", Function);
  MInitializing = true;
  const XML::TElement& Element = *MElement;
  TTranslationProjectImpl& Project = *GetProject();
  CheckElementName(Element, "Text");

  MIDRef = ReadIDRef(Element, Project);

  MID = ReadID(Element);
  if (Project.ContainsText(MID))
    InvalidFile("Duplicating Text ID. ID='" + MID + "'.");
  if (!Translation::TText::IsLegalFirsIDChar(MID[0]))
    InvalidFile("Text ID must start with a letter. ID='" + MID + "'.");

  MLink = ReadLink(Element, "Link", MIDRef);
  MLabel = TUnicode(ReadLabel(Element));
  MComment = ReadChildText(Element, "Comment");
  MEnabled = ReadFlag(Element, "Enabled", true);
  MMultiLine = ReadFlag(Element, "MultiLine", true);
  MImage = ReadImage(Element, Project);
  MImageRect = ReadImageRectChild(Element);

  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TElement& Child = *Element.GetElement(Index);
    const std::string& Name = Child.GetName();
    if (Name == "Txt")
      SetText(ReadLanguage(Child), TUnicode(GetStoredText(Child)));
    else if (Name == "Note")
      SetNote(ReadLanguage(Child), TUnicode(GetStoredText(Child)));
    else if (Name == "Version")
      SetVersion(ReadLanguage(Child), ReadVersion(Child));
  }

  // Registered once every test has passed, so that a refused element leaves
  // nothing behind in the project.
  Project.AddTextID(MID);
  MElement.reset();
  MInitializing = false;
}

void TTextImpl::BuildElement() {
  REQUIRE(MOwner != nullptr, "MOwner!=NULL", "Cannot call this method if not Owner is set.",
          "TTextImpl::BuildElement");
  if (MElement != nullptr)
    return;
  auto Element = std::make_unique<XML::TElement>("Text");
  Element->AddAttribute("IDRef", IntToString(MIDRef));
  Element->AddAttribute("ID", MID);
  AddReferenceAttribute(*Element, "Link", MLink);
  AddTextAttribute(*Element, "Label", MLabel.Get());
  AddFlagAttribute(*Element, "Enabled", MEnabled, true);
  AddFlagAttribute(*Element, "MultiLine", MMultiLine, true);
  AddReferenceAttribute(*Element, "Image", MImage);
  const std::set<std::string> Languages = GetLanguages();
  for (const std::string& Lang : Languages)
    AddLanguageChild(*Element, "Txt", Lang, GetText(Lang).Get());
  for (const std::string& Lang : Languages)
    AddLanguageChild(*Element, "Note", Lang, GetNote(Lang).Get());
  for (const std::string& Lang : Languages)
    AddVersionChild(*Element, Lang, GetVersion(Lang));
  AddTextChild(*Element, "Comment", MComment.Get());
  AddImageRectChild(*Element, MImageRect);
  MElement = std::move(Element);
}

} // namespace TranslationImpl

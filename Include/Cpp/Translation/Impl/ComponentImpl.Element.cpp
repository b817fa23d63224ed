// The Component element: its reader, which refuses a malformed or
// inconsistent element with Translation::EInvalidFile, and its writer.
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

void TComponentImpl::Initialize() {
  REQUIRE(MElement != nullptr, "MElement!=NULL", "Cannot initialize.",
          "TComponentImpl::Initialize");
  MInitializing = true;
  const XML::TElement& Element = *MElement;
  TTranslationProjectImpl& Project = *GetProject();
  CheckElementName(Element, "Component");

  MIDRef = ReadIDRef(Element, Project);

  MID = ReadID(Element);
  if (MOwner->ContainsComponent(MID))
    InvalidFile("Duplicating Component ID. ID='" + MID + "'.");

  if (!Element.HasAttribute("Type"))
    InvalidFile("Component element is missing Type attribute.");
  MType = StringUtils::Trim(Element.GetAttribute("Type")->GetValue());
  if (MType.empty())
    InvalidFile("Component Type is empty.");

  MLink = ReadLink(Element, "Link", MIDRef);
  MLabel = TUnicode(ReadLabel(Element));
  MComment = ReadChildText(Element, "Comment");
  MEnabled = ReadFlag(Element, "Enabled", true);
  MMultiLineCaption = ReadFlag(Element, "MultiLineCaption", false);
  MShowCaption = ReadFlag(Element, "ShowCaption", true);
  MShowHint = ReadFlag(Element, "ShowHint", true);
  MHintUsesCaption = ReadFlag(Element, "HintUsesCaption", false);
  MImage = ReadImage(Element, Project);
  MImageRect = ReadImageRectChild(Element);

  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TElement& Child = *Element.GetElement(Index);
    const std::string& Name = Child.GetName();
    if (Name == "Caption")
      SetCaption(ReadLanguage(Child), TUnicode(GetStoredText(Child)));
    else if (Name == "Hint")
      SetHint(ReadLanguage(Child), TUnicode(GetStoredText(Child)));
    else if (Name == "Note")
      SetNote(ReadLanguage(Child), TUnicode(GetStoredText(Child)));
    else if (Name == "Version")
      SetVersion(ReadLanguage(Child), ReadVersion(Child));
  }

  MElement.reset();
  MInitializing = false;
}

void TComponentImpl::BuildElement() {
  if (MElement != nullptr)
    return;
  auto Element = std::make_unique<XML::TElement>("Component");
  Element->AddAttribute("IDRef", IntToString(MIDRef));
  Element->AddAttribute("ID", MID);
  Element->AddAttribute("Type", MType);
  AddReferenceAttribute(*Element, "Link", MLink);
  AddTextAttribute(*Element, "Label", MLabel.Get());
  AddFlagAttribute(*Element, "Enabled", MEnabled, true);
  AddFlagAttribute(*Element, "MultiLineCaption", MMultiLineCaption, false);
  AddFlagAttribute(*Element, "ShowCaption", MShowCaption, true);
  AddFlagAttribute(*Element, "ShowHint", MShowHint, true);
  AddFlagAttribute(*Element, "HintUsesCaption", MHintUsesCaption, false);
  AddReferenceAttribute(*Element, "Image", MImage);
  const std::set<std::string> Languages = GetLanguages();
  for (const std::string& Lang : Languages)
    AddLanguageChild(*Element, "Caption", Lang, GetCaption(Lang).Get());
  for (const std::string& Lang : Languages)
    AddLanguageChild(*Element, "Hint", Lang, GetHint(Lang).Get());
  for (const std::string& Lang : Languages)
    AddLanguageChild(*Element, "Note", Lang, GetNote(Lang).Get());
  for (const std::string& Lang : Languages)
    AddVersionChild(*Element, Lang, GetVersion(Lang));
  AddTextChild(*Element, "Comment", MComment.Get());
  AddImageRectChild(*Element, MImageRect);
  MElement = std::move(Element);
}

} // namespace TranslationImpl

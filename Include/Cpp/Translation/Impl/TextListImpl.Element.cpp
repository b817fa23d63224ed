// The TextList element: its reader, which refuses a malformed or inconsistent
// element with Translation::EInvalidFile, and its writer.
#include "Include/Cpp/Translation/Impl/TextListImpl.h"

#include <algorithm>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLUtils.h"

namespace TranslationImpl {

namespace {

// The list's own number is registered by its owner only after the list is
// read, so a child that repeats it would pass the child's own test and break
// the registry later: it is refused here.
void CheckNotListIDRef(int IDRef, int ListIDRef, const char* Kind) {
  if (IDRef == ListIDRef)
    InvalidFile(std::string("Duplicating IDRef for ") + Kind + ". IDRef='" + IntToString(IDRef) +
                "'.");
}

} // namespace

void TTextListImpl::Initialize(const XML::TIndexedElement& Element) {
  MInitializing = true;
  TTranslationProjectImpl& Project = *GetTranslationProjectImpl();
  CheckElementName(Element, "TextList");
  MIDRef = ReadIDRef(Element, Project);
  MLabel = TUnicode(ReadLabel(Element));
  MComment = ReadChildText(Element, "Comment");

  if (Project.HasIDRefs() && !Element.HasElement("ImageList"))
    InvalidFile("TextList element is missing ImageList element.");
  if (Element.HasElement("ImageList"))
    MImageList.SetPointer(
        new Translation::TImageList(new TImageListImpl(this, Element.GetElement("ImageList"))));
  else
    MImageList.SetPointer(new Translation::TImageList(new TImageListImpl(this)));
  CheckNotListIDRef(MImageList->GetIDRef(), MIDRef, "ImageList");
  Project.AddImageListPointer(MImageList);
  MImageListRegistered = true;

  // From the last child to the first, as the file's numbering expects of
  // texts without an IDRef; the texts are collected back to front and put in
  // document order at the end (a text put in front each time moved all the
  // others: a list of many texts opened in a time that grew with its square).
  const int First = MTexts.Count();
  MTexts.Reserve(First + Element.GetElementCount());
  for (int Index = Element.GetElementCount() - 1; Index >= 0; --Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    if (Child.GetName() != "Text")
      continue;
    std::unique_ptr<Translation::TText> Text(new Translation::TText(new TTextImpl(this, Child)));
    CheckNotListIDRef(Text->GetIDRef(), MIDRef, "Text");
    Project.AddTextPointer(AddText(MTexts.Count(), Text.release()));
  }
  std::reverse(MTexts.begin() + First, MTexts.end());

  MInitializing = false;
}

void TTextListImpl::Write(TItemWriter& Writer) const {
  Writer.Start("TextList");
  Writer.Attribute("IDRef", IntToString(MIDRef));
  Writer.TextAttribute("Label", MLabel.Get());
  for (const auto& Entry : MTexts)
    (*Entry.Item)->GetImpl()->Write(Writer);
  Writer.TextChild("Comment", MComment.Get());
  MImageList->GetImpl()->Write(Writer);
  Writer.End();
}

} // namespace TranslationImpl

// The copies of images, items and lists into a translator's file under
// construction.
#include <string>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslatorsFile_p.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Translation::TranslatorsFile {

// ---------------------------------------------------------------------------
// Images

FileUtils::TResult<void> CopyImages(TConstImageListPointer Source, TImageListPointer Target,
                                    ImageIDMap& ImageIDs) {
  TRACK("CopyImages");
  // Each image of Source is added to Target in order, with its data and label. The ID that Target
  // hands back is recorded in ImageIDs under the source image's ID, so items copied later can be
  // pointed at their new images.
  const int Count = Source->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const FileUtils::TResult<int> NewID =
        Target->GetImpl()->Add(Source->GetImageData(Index), Source->GetLabel(Index));
    // The first failed Add returns its reason at once. Images added before it stay in Target, and
    // their entries stay in ImageIDs.
    if (!NewID)
      return NewID.Reason();
    // If Source repeats an ID, the later image's new ID overwrites the earlier entry.
    ImageIDs[Source->GetID(Index)] = *NewID;
  }
  return FileUtils::TResult<void>::Done();
}

// Maps a source image ID to its ID in the copy. Example: with ImageIDs {5→0}, 5 gives 0 and 7
// gives -1, so an item whose image was not copied ends up with no image.
int TranslateImageID(const ImageIDMap& ImageIDs, int ImageID) {
  TRACK("TranslateImageID");
  // -1 stands for no image and stays -1 without a lookup.
  if (ImageID == -1)
    return -1;
  const auto It = ImageIDs.find(ImageID);
  return It == ImageIDs.end() ? -1 : It->second;
}

// ---------------------------------------------------------------------------
// Items

TComponent CopyComponent(TConstComponentPointer Component, const std::string& Language,
                         const ImageIDMap& ImageIDs) {
  TRACK("CopyComponent");
  // The copy starts from the source's ID and type only; every other property is set one by one
  // below.
  TComponent Copy(Component->GetID(), Component->GetType());
  Copy.SetLabel(Component->GetLabel());
  Copy.SetEnabled(Component->GetEnabled());
  Copy.SetMultiLineCaption(Component->GetMultiLineCaption());
  Copy.SetShowCaption(Component->GetShowCaption());
  Copy.SetShowHint(Component->GetShowHint());
  Copy.SetHintUsesCaption(Component->GetHintUsesCaption());
  // Per-language values are copied for exactly two keys, the empty one and Language; every other
  // language of the source is left out of the copy.
  for (const std::string& Lang : {std::string(), Language}) {
    Copy.SetCaption(Lang, Component->GetCaption(Lang));
    Copy.SetHint(Lang, Component->GetHint(Lang));
    // Notes are copied only for Language, never for the empty key.
    if (!Lang.empty())
      Copy.SetNote(Lang, Component->GetNote(Lang));
    Copy.SetVersion(Lang, Component->GetVersion(Lang));
  }
  Copy.SetComment(Component->GetComment());
  // The image ID is translated through ImageIDs, so it names the image in the target's pool and
  // not the source's.
  Copy.SetImage(TranslateImageID(ImageIDs, Component->GetImage()));
  // After the image: another image resets the rectangle.
  int Left, Top, Right, Bottom;
  Component->GetImageRect(Left, Top, Right, Bottom);
  Copy.SetImageRect(Left, Top, Right, Bottom);
  return Copy;
}

// Copies a text in the same way as CopyComponent: only the empty key and Language, notes only for
// Language, and the image translated through ImageIDs.
TText CopyText(TConstTextPointer Text, const std::string& Language, const ImageIDMap& ImageIDs) {
  TRACK("CopyText");
  TText Copy(Text->GetID());
  Copy.SetLabel(Text->GetLabel());
  Copy.SetEnabled(Text->GetEnabled());
  Copy.SetMultiLine(Text->GetMultiLine());
  for (const std::string& Lang : {std::string(), Language}) {
    Copy.SetText(Lang, Text->GetText(Lang));
    if (!Lang.empty())
      Copy.SetNote(Lang, Text->GetNote(Lang));
    Copy.SetVersion(Lang, Text->GetVersion(Lang));
  }
  Copy.SetComment(Text->GetComment());
  Copy.SetImage(TranslateImageID(ImageIDs, Text->GetImage()));
  // As in CopyComponent, the rectangle is set after the image.
  int Left, Top, Right, Bottom;
  Text->GetImageRect(Left, Top, Right, Bottom);
  Copy.SetImageRect(Left, Top, Right, Bottom);
  return Copy;
}

// Messages carry no image, so no image map is needed here.
TMessage CopyMessage(TConstMessagePointer Message, const std::string& Language) {
  TRACK("CopyMessage");
  TMessage Copy(Message->GetID());
  Copy.SetLabel(Message->GetLabel());
  for (const std::string& Lang : {std::string(), Language}) {
    Copy.SetTitle(Lang, Message->GetTitle(Lang));
    Copy.SetMessage(Lang, Message->GetMessage(Lang));
    if (!Lang.empty())
      Copy.SetNote(Lang, Message->GetNote(Lang));
    Copy.SetVersion(Lang, Message->GetVersion(Lang));
  }
  Copy.SetComment(Message->GetComment());
  return Copy;
}

// ---------------------------------------------------------------------------
// Lists

FileUtils::TResult<void> CopyTextList(TConstTextListPointer Source, TTextListPointer Target,
                                      const std::string& Language, IDRefMap& IDRefs) {
  TRACK("CopyTextList");
  // The map is fresh for each list because each text list has an image list of its own; image IDs
  // are translated only within this list.
  ImageIDMap ImageIDs;
  FileUtils::TResult<void> Images =
      CopyImages(Source->GetImageList(), Target->GetImageList(), ImageIDs);
  // On failure, nothing else is copied: label, comment and texts are skipped, and Target keeps the
  // images added so far.
  if (!Images)
    return Images;
  Target->SetLabel(Source->GetLabel());
  Target->SetComment(Source->GetComment());
  const int Count = Source->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const TConstTextPointer Text = Source->Get(Index);
    Target->Add(CopyText(Text, Language, ImageIDs));
    // Add places the copy last, so its IDRef is read from the last item. The pair source
    // IDRef→copy IDRef is what ConvertLinks later looks up for every linked item.
    IDRefs[Text->GetIDRef()] = Target->Get(Target->Count() - 1)->GetIDRef();
  }
  return FileUtils::TResult<void>::Done();
}

// Copies a message list in the same way as CopyTextList but without images, and records the IDRef
// pairs the same way.
bool CopyMessageList(TConstMessageListPointer Source, TMessageListPointer Target,
                     const std::string& Language, IDRefMap& IDRefs) {
  TRACK("CopyMessageList");
  Target->SetLabel(Source->GetLabel());
  Target->SetComment(Source->GetComment());
  const int Count = Source->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const TConstMessagePointer Message = Source->Get(Index);
    Target->Add(CopyMessage(Message, Language));
    IDRefs[Message->GetIDRef()] = Target->Get(Target->Count() - 1)->GetIDRef();
  }
  // There is no failing step here, so the result is always true.
  return true;
}

} // namespace Translation::TranslatorsFile

#pragma once

// The steps of the translator's file exchange, shared by the module's source
// files: the copy of a project into a new translator's file, the rewriting of
// its links, and the walks of a returned file that validate and import it.

#include <map>
#include <string>

#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Translation/Pointers.h"

namespace Translation {
class TTranslationProject;
}

namespace Translation::TranslatorsFile {

// ---------------------------------------------------------------------------
// Identifier maps of an export. IDRef numbers and image IDs are given out by
// each file on its own; these carry the project's numbers to those of the
// file under construction.

// IDRef of a component, text or message of the project to the IDRef of its
// copy. Forms and lists get no entry: no link points to them.
typedef std::map<int, int> IDRefMap;
// Image ID in the project's pool to the ID of its copy, one map per image
// list copied (a form's or a text list's).
typedef std::map<int, int> ImageIDMap;

// Copies every image of Source, in order with its label and bytes, into
// Target and enters each pair of IDs in ImageIDs. Fails, with the reason, as
// soon as the new file refuses an image; the copies made until then stay.
FileUtils::TResult<void> CopyImages(TConstImageListPointer Source, TImageListPointer Target,
                                    ImageIDMap& ImageIDs);

// The new file's ID of the image ImageID; -1 for -1, and -1 for an image
// that is not in the map: an item of a file written elsewhere may show an
// image outside its own image list, and its copy then shows none.
int TranslateImageID(const ImageIDMap& ImageIDs, int ImageID);

// ---------------------------------------------------------------------------
// Copies of items and lists. A copy keeps the item's ID and carries the
// values under the empty key (the source) and under Language only; links are
// not copied (ConvertLinks sets them once every item exists). Values pass
// through the getters, so what they deliver without line breaks arrives so.

// Free-standing copies, the image translated through the container's map.
TComponent CopyComponent(TConstComponentPointer Component, const std::string& Language,
                         const ImageIDMap& ImageIDs);
TText CopyText(TConstTextPointer Text, const std::string& Language, const ImageIDMap& ImageIDs);
TMessage CopyMessage(TConstMessagePointer Message, const std::string& Language);

// Fill Target, a list just added to the new file, from Source and enter every
// text or message in IDRefs. CopyTextList copies the list's images first and
// fails, with the reason and nothing else copied, when the new file refuses
// one.
FileUtils::TResult<void> CopyTextList(TConstTextListPointer Source, TTextListPointer Target,
                                      const std::string& Language, IDRefMap& IDRefs);
bool CopyMessageList(TConstMessageListPointer Source, TMessageListPointer Target,
                     const std::string& Language, IDRefMap& IDRefs);

// Appends to NewFile a copy of Form with its images, components and lists,
// under NewFile's second language; fails, with the reason, when the new file
// refuses an image.
FileUtils::TResult<void> CopyForm(TTranslationProject& NewFile, TConstFormPointer Form,
                                  IDRefMap& IDRefs);

// ---------------------------------------------------------------------------
// Links of the new file, set once every item has been copied.

// Precondition (fatal): IDRefs holds IDRef.
int ConvertIDRef(int IDRef, const IDRefMap& IDRefs);
// Sets on each copy in NewFile the link that its item has in Project,
// pointing to the copy of the target.
void ConvertLinks(const TTranslationProject& Project, TTranslationProject& NewFile,
                  const IDRefMap& IDRefs);
void ConvertTextLinks(TConstTextListPointer TextList, TTranslationProject& NewFile,
                      const IDRefMap& IDRefs);
void ConvertMessageLinks(TConstMessageListPointer MessageList, TTranslationProject& NewFile,
                         const IDRefMap& IDRefs);

// ---------------------------------------------------------------------------
// Where the texts and messages of one container (the project's own lists, or
// one form's) lie, by ID. Keys are the IDs exactly as stored, compared byte
// for byte, so texts and messages match with regard to case. An entry
// addresses its item by list and position: the container must not change
// while the map is in use.

struct TTextLocation {
  TTextListPointer MTextList; // non-owning
  int MIndex = 0;
};

struct TMessageLocation {
  TMessageListPointer MMessageList; // non-owning
  int MIndex = 0;
};

typedef std::map<std::string, TTextLocation> TTextLocationMap;
typedef std::map<std::string, TMessageLocation> TMessageLocationMap;

// Add every text (message) of the container's lists to Map; of two with one
// ID the later in list order wins. TContainer is TTranslationProject (its own
// lists) or TForm.
template <class TContainer> void BuildTextMap(TContainer& Container, TTextLocationMap& Map);
template <class TContainer> void BuildMessageMap(TContainer& Container, TMessageLocationMap& Map);

// The project's item that a location addresses.
TTextPointer GetCounterpart(const TTextLocation& Location);
TMessagePointer GetCounterpart(const TMessageLocation& Location);

// Calls Visit(Item, Counterpart) for each item of the file's List, in list
// order, that has a counterpart by ID in Map; stops at the first call that
// returns false and returns false then.
template <class TListPointer, class TLocationMap, class TVisit>
bool VisitCounterparts(const TListPointer& List, const TLocationMap& Map, TVisit&& Visit) {
  const int Count = List->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const auto Item = List->Get(Index);
    const auto Location = Map.find(Item->GetID());
    if (Location != Map.end() && !Visit(Item, GetCounterpart(Location->second)))
      return false;
  }
  return true;
}

// Calls VisitTextList(List, Map) for each text list of Source (a pointer to
// the returned file or one of its forms) with the map of Target's texts (the project or
// its form of that ID), then VisitMessageList likewise for the message
// lists; stops at the first call that returns false and returns false then.
template <class TSourcePointer, class TTarget, class TTextVisit, class TMessageVisit>
bool VisitLists(const TSourcePointer& Source, TTarget& Target, TTextVisit&& VisitTextList,
                TMessageVisit&& VisitMessageList) {
  TTextLocationMap Texts;
  BuildTextMap(Target, Texts);
  const int TextLists = Source->TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    if (!VisitTextList(Source->GetTextList(Index), Texts))
      return false;

  TMessageLocationMap Messages;
  BuildMessageMap(Target, Messages);
  const int MessageLists = Source->MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    if (!VisitMessageList(Source->GetMessageList(Index), Messages))
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// Validation of a returned file: false when an item holds a lower version
// under Language than its counterpart in the project.

// Precondition (fatal) of the validation and the import, reported for
// Function: the returned file was made from this project (the IDs match).
void CheckMatchingIdentifier(const TTranslationProject& TranslationProject,
                             const TTranslationProject& TranslatorsFile, const char* Function);

bool ValidateForm(TConstFormPointer Form, TTranslationProject& Project,
                  const std::string& Language);
bool ValidateComponent(TConstComponentPointer Component, TConstFormPointer ProjectForm,
                       const std::string& Language);
bool ValidateTextList(TConstTextListPointer TextList, const TTextLocationMap& Map,
                      const std::string& Language);
bool ValidateMessageList(TConstMessageListPointer MessageList, const TMessageLocationMap& Map,
                         const std::string& Language);

// ---------------------------------------------------------------------------
// Import of a returned file: the values, note and version under Language of
// each item go to its counterpart in the project; items without one are
// passed over.

void ImportForm(TConstFormPointer Form, TTranslationProject& Project, const std::string& Language);
void ImportComponent(TConstComponentPointer Component, TFormPointer ProjectForm,
                     const std::string& Language);
void ImportTextList(TConstTextListPointer TextList, const TTextLocationMap& Map,
                    const std::string& Language);
void ImportMessageList(TConstMessageListPointer MessageList, const TMessageLocationMap& Map,
                       const std::string& Language);

} // namespace Translation::TranslatorsFile

#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/Translation/Impl/ItemList.h"
#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

namespace Translation {
class TMessage;
}

namespace TranslationImpl {

class TItemWriter;

class TMessageImpl;

// A list of messages under one IDRef, a label and a comment, owned by the
// project or by a form. It owns its messages in the user's order, indexes
// them by ID without regard to case, registers each with the project, tells
// its owner of every change and reads and writes itself as a MessageList
// element.
class TMessageListImpl : public TCopyProtected {
public:
  // A new empty list with a fresh IDRef; the owner registers it.
  explicit TMessageListImpl(TMessageListManager* Owner);
  // A list read from its MessageList element; a malformed element raises
  // Translation::EInvalidFile and leaves the project's registries as they
  // were. The owner registers the list.
  TMessageListImpl(TMessageListManager* Owner, const XML::TIndexedElement& Element);
  // Unregisters the messages still in the list; links to them stay.
  ~TMessageListImpl() override;

  // An unchanged text changes nothing.
  void SetLabel(const std::string& Label);
  void SetComment(const std::string& Comment);
  // Appends a new message with the first free ID "Message<n>".
  void Add();
  // Appends a new message with the ID and values of Message, which may come
  // from another project; the ID must be free in this one.
  void Add(const Translation::TMessage& Message);
  // Unregisters the message, resets every link to it and deletes it.
  void Erase(int Index);
  // Unregisters every message and resets every link to them, then empties
  // the list without reporting a change; called just before the list itself
  // is erased. With Erased, the messages' numbers are added to it and the
  // links are the caller's to clear.
  void EraseAll(std::set<int>* Erased = nullptr);
  void Swap(int Index1, int Index2);

  int GetIDRef() const;
  std::string GetLabel() const;
  std::string GetComment() const;
  int Count() const;
  Translation::TMessagePointer Get(int Index) const;
  // The message of that ID in any letter case; it must exist.
  Translation::TMessagePointer Get(const std::string& ID) const;

  // The cached MessageList element, built when there is none; the list keeps
  // it until its next change.
  XML::TElement* GetElement();
  // Writes the element straight from the model; GetElement's tree is the
  // one this text parses to.
  void Write(TItemWriter& Writer) const;

  // For the list's messages: re-keys the index from OldID to NewID.
  void ChangeMessageID(const std::string& OldID, const std::string& NewID);
  void EraseFromMessageMap(const std::string& ID);
  // Drops the cached element and tells the owner; nothing while reading.
  void Changed();
  int GetFreeIDRef();

private:
  friend class TMessageImpl;

  void Initialize(const XML::TIndexedElement& Element);
  // Appends Impl's message to the list and its index; the owning handle.
  Translation::TMessagePointer& Append(TMessageImpl* Impl);
  TTranslationProjectImpl* GetProject() const;

  TMessageListManager* MOwner;
  int MIDRef;
  std::unique_ptr<XML::TElement> MElement;
  bool MInitializing;
  std::string MLabel;
  std::string MComment;
  // The messages by their IDs upper-cased: made at the first look-up by ID
  // and kept in step from then on, so that a list that is only read, shown
  // and saved never has one.
  const std::map<std::string, Translation::TMessagePointer>& MessageMap() const;

  TItemList<Translation::TMessage> MMessages;
  mutable std::map<std::string, Translation::TMessagePointer> MMessageMap;
  mutable bool MMessageMapMade = false;
};

} // namespace TranslationImpl

// A form's components, text lists and message lists: each kept in step with
// the project's registries and reported as a change of the form.
#include "Include/Cpp/Translation/Impl/FormImpl.h"

#include <utility>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"

namespace TranslationImpl {

// ---------------------------------------------------------------------------
// Components

void TFormImpl::AddComponent(const Translation::TComponent& Component) {
  const char* const Function = "TFormImpl::AddComponent";
  const std::string ID = Component.GetID();
  // The look-up upper-cases both sides, so an ID that differs only in case, such as "button1"
  // beside "Button1", is refused too.
  REQUIRE(!ContainsComponent(ID), "!ContainsComponent(Component.GetID())",
          "The ID='" + ID + "' has already been used.", Function);
  // An image of 0 or below stands for none and passes without a look-up; only a positive number
  // must name an image of the project.
  const int Image = Component.GetImage();
  REQUIRE(Image <= 0 || MOwner->ContainsImage(Image), "MOwner->ContainsImage(Component.GetImage())",
          "There is no image with ID='" + IntToString(Image) + "'.", Function);
  // The new component belongs to this form and takes the given one's ID and type. It is put in the
  // list first and then given all of the given component's values by assignment, so the caller's
  // object is copied, never held.
  auto* Impl = new TComponentImpl(this, ID, Component.GetType());
  MComponents.Append(new Translation::TComponent(Impl));
  *Impl = *Component.GetImpl();
  // It is registered with the project only once it holds the copied values.
  MOwner->AddComponentPointer(MComponents.Back());
  // A valid look-up is extended rather than dropped. The new component sits last, at
  // ComponentCount() - 1, e.g. index 3 when it is the fourth. An invalid look-up is rebuilt at the
  // next use anyway.
  if (MComponentIndexesValid)
    MComponentIndexes.emplace(StringUtils::UpperCase(Impl->GetID()), ComponentCount() - 1);
  Changed();
}

void TFormImpl::EraseComponent(int Index) {
  REQUIRE(Index >= 0 && Index < ComponentCount(), "Index>=0&&Index<ComponentCount()",
          OutOfBounds(Index), "TFormImpl::EraseComponent");
  // This is a reference into the list. The project is told and the links are cleared while it
  // still names the component, since Erase ends it.
  Translation::TComponentPointer& Component = MComponents.Get(Index);
  MOwner->EraseComponentPointer(Component);
  // Every link in the project to this component's IDRef is reset, so none is left pointing at an
  // erased item.
  MOwner->ClearLinksTo(Component->GetIDRef());
  MComponents.Erase(Index);
  // Each later component moves down one place, so the stored indexes no longer hold; the next
  // look-up rebuilds them.
  MComponentIndexesValid = false;
  Changed();
  MOwner->UpdateBackVersion();
}

void TFormImpl::SwapComponent(int Index1, int Index2) {
  const char* const Function = "TFormImpl::SwapComponent";
  REQUIRE(Index1 >= 0 && Index1 < ComponentCount(), "Index1>=0&&Index1<ComponentCount()",
          OutOfBounds(Index1), Function);
  REQUIRE(Index2 >= 0 && Index2 < ComponentCount(), "Index2>=0&&Index2<ComponentCount()",
          OutOfBounds(Index2), Function);
  MComponents.Swap(Index1, Index2);
  // The two swapped components' stored indexes would be crossed, so the look-up is rebuilt at its
  // next use.
  MComponentIndexesValid = false;
  Changed();
}

bool TFormImpl::ContainsComponent(const std::string& ID) const {
  return GetComponentIndex(ID) != -1;
}

int TFormImpl::GetComponentIndex(const std::string& ID) const {
  // The map is built lazily: the whole of it is made in one pass over the components at the first
  // look-up after the list changed.
  if (!MComponentIndexesValid) {
    MComponentIndexes.clear();
    // The first of equal IDs, as a search in order finds it.
    for (int Index = 0; Index < MComponents.Count(); ++Index)
      MComponentIndexes.emplace(StringUtils::UpperCase(MComponents.Get(Index)->GetID()), Index);
    MComponentIndexesValid = true;
  }
  // Found without regard to case. With components Edit1 and Button1 the map holds EDIT1 -> 0 and
  // BUTTON1 -> 1, so "button1" gives 1 and an unknown ID gives -1.
  const auto Found = MComponentIndexes.find(StringUtils::UpperCase(ID));
  return Found == MComponentIndexes.end() ? -1 : Found->second;
}

int TFormImpl::ComponentCount() const {
  return MComponents.Count();
}

Translation::TComponentPointer TFormImpl::GetComponent(int Index) const {
  REQUIRE(Index >= 0 && Index < ComponentCount(), "Index>=0&&Index<ComponentCount()",
          OutOfBounds(Index), "TFormImpl::GetComponent");
  return MComponents.Get(Index);
}

Translation::TComponentPointer TFormImpl::GetComponent(const std::string& ID) const {
  const int Index = GetComponentIndex(ID);
  // An unknown ID is always refused here; ContainsComponent is the check that does not raise.
  REQUIRE(Index != -1, "false", "There is no component with ID='" + ID + "'.",
          "TFormImpl::GetComponent");
  return MComponents.Get(Index);
}

// ---------------------------------------------------------------------------
// Text lists

Translation::TTextListPointer TFormImpl::AddTextList() {
  // The form is several managers at once, and the cast hands the text list the text-list owner
  // interface. The list later reports its changes through that interface.
  MTextLists.Append(
      new Translation::TTextList(new TTextListImpl(static_cast<TTextListManager*>(this))));
  // It is registered through the list's own pointer, the same one the caller receives.
  MOwner->AddTextListPointer(MTextLists.Back());
  Changed();
  return MTextLists.Back();
}

void TFormImpl::EraseTextList(int Index) {
  REQUIRE(Index >= 0 && Index < TextListCount(), "Index>=0&&Index<TextListCount()",
          OutOfBounds(Index), "TFormImpl::EraseTextList");
  Translation::TTextListPointer& TextList = MTextLists.Get(Index);
  // The list's own entries are erased before the list leaves the project's registry and the form.
  TextList->GetImpl()->EraseAll();
  MOwner->EraseTextListPointer(TextList);
  MTextLists.Erase(Index);
  Changed();
}

void TFormImpl::SwapTextList(int Index1, int Index2) {
  const char* const Function = "TFormImpl::SwapTextList";
  REQUIRE(Index1 >= 0 && Index1 < TextListCount(), "Index1>=0&&Index1<TextListCount()",
          OutOfBounds(Index1), Function);
  REQUIRE(Index2 >= 0 && Index2 < TextListCount(), "Index2>=0&&Index2<TextListCount()",
          OutOfBounds(Index2), Function);
  // Text lists have no look-up by index to keep, so a swap only changes the order and reports the
  // form changed.
  MTextLists.Swap(Index1, Index2);
  Changed();
}

int TFormImpl::TextListCount() const {
  return MTextLists.Count();
}

Translation::TTextListPointer TFormImpl::GetTextList(int Index) const {
  REQUIRE(Index >= 0 && Index < TextListCount(), "Index>=0&&Index<TextListCount()",
          OutOfBounds(Index), "TFormImpl::GetTextList");
  return MTextLists.Get(Index);
}

// ---------------------------------------------------------------------------
// Message lists

Translation::TMessageListPointer TFormImpl::AddMessageList() {
  // As with text lists, the message list gets the form as its message-list owner and is registered
  // through the pointer the list holds.
  MMessageLists.Append(
      new Translation::TMessageList(new TMessageListImpl(static_cast<TMessageListManager*>(this))));
  MOwner->AddMessageListPointer(MMessageLists.Back());
  Changed();
  return MMessageLists.Back();
}

void TFormImpl::EraseMessageList(int Index) {
  REQUIRE(Index >= 0 && Index < MessageListCount(), "Index>=0&&Index<MessageListCount()",
          OutOfBounds(Index), "TFormImpl::EraseMessageList");
  Translation::TMessageListPointer& MessageList = MMessageLists.Get(Index);
  // The list is emptied first, then unregistered and dropped, in the same order as a text list.
  MessageList->GetImpl()->EraseAll();
  MOwner->EraseMessageListPointer(MessageList);
  MMessageLists.Erase(Index);
  Changed();
}

void TFormImpl::SwapMessageList(int Index1, int Index2) {
  const char* const Function = "TFormImpl::SwapMessageList";
  REQUIRE(Index1 >= 0 && Index1 < MessageListCount(), "Index1>=0&&Index1<MessageListCount()",
          OutOfBounds(Index1), Function);
  REQUIRE(Index2 >= 0 && Index2 < MessageListCount(), "Index2>=0&&Index2<MessageListCount()",
          OutOfBounds(Index2), Function);
  MMessageLists.Swap(Index1, Index2);
  Changed();
}

int TFormImpl::MessageListCount() const {
  return MMessageLists.Count();
}

Translation::TMessageListPointer TFormImpl::GetMessageList(int Index) const {
  REQUIRE(Index >= 0 && Index < MessageListCount(), "Index>=0&&Index<MessageListCount()",
          OutOfBounds(Index), "TFormImpl::GetMessageList");
  return MMessageLists.Get(Index);
}

} // namespace TranslationImpl

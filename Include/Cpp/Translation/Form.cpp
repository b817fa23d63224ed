/*
 * Presents one form of the translation project as a thin handle. Every method forwards unchanged
 * to the TFormImpl held in MImpl, which keeps the data, checks the preconditions and holds the
 * components, text lists and message lists. Non-const and const overloads come in pairs, so a
 * const form gives out only const pointers to its parts. The implementation is fixed at
 * construction and no method replaces it, so every call reaches the same TFormImpl.
 */
#include "Include/Cpp/Translation/Form.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"

namespace Translation {

TForm::TForm(TranslationImpl::TFormImpl* Impl) : MImpl(Impl) {
  // The check runs after MImpl is initialised. A null Impl is stopped here, so no forwarding
  // method below dereferences a null pointer.
  REQUIRE(Impl != nullptr, "Impl!=NULL", "Invalid parameter value.", "TForm::TForm");
}

// Defaulted in this file, where FormImpl.h makes TFormImpl a complete type, so the header's
// forward declaration is enough for code that only uses TForm.
TForm::~TForm() = default;

// Reaches the implementation for code that needs more than the public interface offers; the const
// overload below keeps a const form read-only.
TranslationImpl::TFormImpl* TForm::GetImpl() {
  return MImpl.Get();
}

const TranslationImpl::TFormImpl* TForm::GetImpl() const {
  return MImpl.Get();
}

void TForm::SetID(const std::string& ID) {
  MImpl->SetID(ID);
}

void TForm::SetLabel(const std::string& Label) {
  MImpl->SetLabel(Label);
}

void TForm::SetComment(const std::string& Comment) {
  MImpl->SetComment(Comment);
}

void TForm::SetImage(int ImageID) {
  MImpl->SetImage(ImageID);
}

void TForm::SetImageRect(int Left, int Top, int Right, int Bottom) {
  MImpl->SetImageRect(Left, Top, Right, Bottom);
}

void TForm::SetCaption(const std::string& Lang, const std::string& Caption) {
  MImpl->SetCaption(Lang, Caption);
}

void TForm::SetNote(const std::string& Lang, const std::string& Note) {
  MImpl->SetNote(Lang, Note);
}

void TForm::SetVersion(const std::string& Lang, int Version) {
  MImpl->SetVersion(Lang, Version);
}

int TForm::GetIDRef() const {
  return MImpl->GetIDRef();
}

std::string TForm::GetID() const {
  return MImpl->GetID();
}

std::string TForm::GetLabel() const {
  return MImpl->GetLabel();
}

std::string TForm::GetComment() const {
  return MImpl->GetComment();
}

int TForm::GetImage() const {
  return MImpl->GetImage();
}

bool TForm::HasImageRect() const {
  return MImpl->HasImageRect();
}

// Results come back through the four references rather than a return value; by the header's rule a
// rectangle exists only while Left is 0 or more, so HasImageRect tells whether these values mean
// anything.
void TForm::GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const {
  MImpl->GetImageRect(Left, Top, Right, Bottom);
}

std::string TForm::GetCaption(const std::string& Lang) const {
  return MImpl->GetCaption(Lang);
}

std::string TForm::GetNote(const std::string& Lang) const {
  return MImpl->GetNote(Lang);
}

int TForm::GetVersion(const std::string& Lang) const {
  return MImpl->GetVersion(Lang);
}

TImageListPointer TForm::GetImageList() {
  return MImpl->GetImageList();
}

TConstImageListPointer TForm::GetImageList() const {
  return MImpl->GetImageList();
}

// The form builds its own component from Component's values with a fresh IDRef, and the argument
// stays as it is.
void TForm::AddComponent(const TComponent& Component) {
  MImpl->AddComponent(Component);
}

// Indexes follow the form's current order, which erasing and swapping change, so an index kept
// across these calls may point at another component.
void TForm::EraseComponent(int Index) {
  MImpl->EraseComponent(Index);
}

void TForm::SwapComponent(int Index1, int Index2) {
  MImpl->SwapComponent(Index1, Index2);
}

bool TForm::ContainsComponent(const std::string& ID) const {
  return MImpl->ContainsComponent(ID);
}

int TForm::GetComponentIndex(const std::string& ID) const {
  return MImpl->GetComponentIndex(ID);
}

int TForm::ComponentCount() const {
  return MImpl->ComponentCount();
}

TComponentPointer TForm::GetComponent(int Index) {
  return MImpl->GetComponent(Index);
}

TConstComponentPointer TForm::GetComponent(int Index) const {
  return MImpl->GetComponent(Index);
}

// Lookup by ID, unlike the index overloads, requires that a component has the ID; test
// ContainsComponent first.
TComponentPointer TForm::GetComponent(const std::string& ID) {
  return MImpl->GetComponent(ID);
}

TConstComponentPointer TForm::GetComponent(const std::string& ID) const {
  return MImpl->GetComponent(ID);
}

TTextListPointer TForm::AddTextList() {
  return MImpl->AddTextList();
}

void TForm::EraseTextList(int Index) {
  MImpl->EraseTextList(Index);
}

void TForm::SwapTextList(int Index1, int Index2) {
  MImpl->SwapTextList(Index1, Index2);
}

int TForm::TextListCount() const {
  return MImpl->TextListCount();
}

TTextListPointer TForm::GetTextList(int Index) {
  return MImpl->GetTextList(Index);
}

TConstTextListPointer TForm::GetTextList(int Index) const {
  return MImpl->GetTextList(Index);
}

TMessageListPointer TForm::AddMessageList() {
  return MImpl->AddMessageList();
}

void TForm::EraseMessageList(int Index) {
  MImpl->EraseMessageList(Index);
}

void TForm::SwapMessageList(int Index1, int Index2) {
  MImpl->SwapMessageList(Index1, Index2);
}

int TForm::MessageListCount() const {
  return MImpl->MessageListCount();
}

TMessageListPointer TForm::GetMessageList(int Index) {
  return MImpl->GetMessageList(Index);
}

TConstMessageListPointer TForm::GetMessageList(int Index) const {
  return MImpl->GetMessageList(Index);
}

} // namespace Translation

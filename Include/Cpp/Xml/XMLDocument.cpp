// The nodes of the object model and who holds them. Validation of names and
// values stands in XMLDocument.Validators.cpp, writing in XMLDocument.Writer.cpp.
#include "Include/Cpp/Xml/XMLDocument.h"

#include <algorithm>
#include <memory>

#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Xml/XMLDocument.Impl.h"

using XML::TAttribute;
using XML::TCharData;
using XML::TElement;
using XML::TElementContent;
using XML::TMisc;

namespace XMLImpl {

// ---- Adoption marks ----

template <class TNodeClass> bool* TAdoption::MarkOfNode(TNodeClass* Node) {
  // Only character data (CDATA sections included, as they derive from it), comments and processing
  // instructions carry an adoption flag. Any other node gets null and is accepted without the flag
  // check.
  if (auto* CharData = dynamic_cast<XML::TCharData*>(Node))
    return &CharData->MImpl->MAdopted;
  if (auto* Comment = dynamic_cast<XML::TComment*>(Node))
    return &Comment->MImpl->MAdopted;
  if (auto* Instruction = dynamic_cast<XML::TProcessingInstruction*>(Node))
    return &Instruction->MImpl->MAdopted;
  return nullptr;
}

// Both overloads share the template. A null result tells callers that the node has no flag to test
// or set.
bool* TAdoption::MarkOf(TElementContent* Content) {
  return MarkOfNode(Content);
}

bool* TAdoption::MarkOf(TMisc* Misc) {
  return MarkOfNode(Misc);
}

// ---- Comment ----

TCommentImpl::TCommentImpl(const std::string& Text) : MText(XML::FilterXMLChars(Text)) {
  // The text is filtered first, and the rule applies to what remains. For example, "a-" is
  // rejected because written as "<!--a--->" it would hold "--".
  if (MText.find("--") != std::string::npos || (!MText.empty() && MText.back() == '-'))
    InvalidOp("A comment can not hold \"--\" or end with \"-\"");
  CheckUTF8(MText);
}

// ---- Element ----

TElementImpl::~TElementImpl() {
  // A tree may be deeper than the stack could follow: child elements that
  // have children of their own are taken apart here, one after the other,
  // so that no element destroyed below has an element under it.
  TElement* Pending = nullptr;
  // This element's attributes, leaf children and other content are deleted here. Children that
  // have children of their own are chained onto Pending instead.
  ReleaseContents(Pending);
  while (Pending) {
    TElement* Element = Pending;
    TElementImpl* Impl = Of(Element);
    // While an element waits on Pending, its parent field holds the next pending element, not its
    // real parent.
    Pending = Impl->Parent();
    // The link is cleared before the element's own contents are released and may push new elements
    // onto Pending.
    Impl->SetParent(nullptr);
    Impl->ReleaseContents(Pending);
    // The element's lists were cleared by ReleaseContents, so its own destructor finds nothing and
    // does not recurse. For a chain A>B>C, A is pushed, then B while A is released, then C.
    delete Element;
  }
}

// Each content node is deleted at most once, and each deferred element is pushed once. This holds
// only while the content list and the element list keep the same relative order.
void TElementImpl::ReleaseContents(TElement*& Pending) noexcept {
  for (TAttribute* Attribute : Attributes())
    delete Attribute;
  const TItems<TElement> Children = Elements();
  std::size_t NextElement = 0;
  for (TElementContent* Content : Contents()) {
    // Child elements stand in the element list in content order.
    if (NextElement < Children.size() && Content == Children[NextElement]) {
      TElement* Element = Children[NextElement++];
      TElementImpl* Impl = Of(Element);
      // A childless element is deleted at once, since its destructor has no deeper tree to walk.
      if (Impl->Elements().size() > 0) {
        Impl->SetParent(Pending);
        Pending = Element;
        continue;
      }
    }
    delete Content;
  }
  // The lists are emptied so that the owner's later destruction never touches the freed nodes.
  MLists.Clear();
}

// Owner is the element that would take Element in, and this impl is Owner's. Rejected cases throw
// before anything changes.
void TElementImpl::TestAdoptable(const TElement* Owner, const TElement* Element) const {
  const TElementImpl* Impl = Of(Element);
  if (Impl->Parent())
    InvalidOp("'Element' already has a parent");
  if (Impl->IsRoot())
    InvalidOp("'Element' is the root of a document");
  if (Element == Owner)
    InvalidOp("'Element' can not contain itself");
  // Only an element with children can be an ancestor; new ones (all that
  // the parser adds) skip the walk, which deep documents would make costly.
  if (Impl->Elements().size() == 0)
    return;
  // The walk starts at Owner's parent because Owner itself was checked above. It climbs to the top
  // of the tree, which costs depth steps.
  for (const TElement* Ancestor = Parent(); Ancestor; Ancestor = Ancestor->GetParent())
    if (Ancestor == Element)
      InvalidOp("'Element' can not contain itself");
}

// Both lists are reserved before the parent is set or either list changes, so the element and
// content lists can only grow together.
void TElementImpl::AppendElement(TElement* Owner, TElement* Element) {
  TestAdoptable(Owner, Element);
  MLists.Reserve(TElementLists::Elements);
  MLists.Reserve(TElementLists::Contents);
  Of(Element)->SetParent(Owner);
  MLists.Append<TElement>(TElementLists::Elements, Element);
  MLists.Append<TElementContent>(TElementLists::Contents, Element);
}

// The flag is set only after the append succeeds, so a throwing append leaves the node unadopted.
// Nodes without a flag are appended without any check.
void TElementImpl::AppendContent(TElementContent* Content) {
  bool* Adopted = TAdoption::MarkOf(Content);
  if (Adopted && *Adopted)
    InvalidOp("'Content' already has a parent");
  MLists.Append(TElementLists::Contents, Content);
  if (Adopted)
    *Adopted = true;
}

// The scan is linear and returns the first matching attribute, or -1 when none matches.
int TElementImpl::IndexOfAttribute(const std::string& Name) const {
  const TItems<TAttribute> Items = Attributes();
  for (std::size_t Index = 0; Index < Items.size(); ++Index)
    if (IsSameString(Items[Index]->GetName(), Name))
      return static_cast<int>(Index);
  return -1;
}

// Only direct child elements are searched. Index is a position in the element list, not in the
// content list.
int TElementImpl::IndexOfElement(const std::string& Name) const {
  const TItems<TElement> Items = Elements();
  for (std::size_t Index = 0; Index < Items.size(); ++Index)
    if (IsSameString(Items[Index]->GetName(), Name))
      return static_cast<int>(Index);
  return -1;
}

// Index counts child elements only. The same pointer is then found and removed from the content
// list, and the caller owns the returned element.
TElement* TElementImpl::ReleaseElement(std::size_t Index) {
  TElement* Element = Elements()[Index];
  MLists.Erase<TElement>(TElementLists::Elements, Index);
  // Readers take the children out from the last to the first: a search from
  // the end finds each at once, where one from the start made taking all of
  // them out grow with the square of their count.
  const TItems<TElementContent> Items = Contents();
  for (std::size_t Position = Items.size(); Position-- > 0;)
    if (Items[Position] == Element) {
      MLists.Erase<TElementContent>(TElementLists::Contents, Position);
      break;
    }
  Of(Element)->SetParent(nullptr);
  return Element;
}

void TElementImpl::SetText(const std::string& Text) {
  // The loop runs backwards so that an erase shifts only positions already visited. Every
  // character data node, CDATA sections included, is deleted, while elements, comments and
  // instructions stay.
  for (std::size_t Index = Contents().size(); Index-- > 0;) {
    if (dynamic_cast<TCharData*>(Contents()[Index])) {
      delete Contents()[Index];
      MLists.Erase<TElementContent>(TElementLists::Contents, Index);
    }
  }
  const std::string Filtered = XML::FilterXMLChars(Text);
  // Text that filtering empties leaves the element with no text node at all.
  if (Filtered.empty())
    return;
  std::unique_ptr<TCharData> Content;
  if (!XML::IsCollapsedWhiteSpace(Filtered))
    Content = std::make_unique<XML::TCdataSection>(Filtered);
  else
    Content = std::make_unique<TCharData>(Filtered);
  // The unique_ptr lets go only after the append succeeds, so a throw frees the new node.
  AppendContent(Content.get());
  Content.release();
}

// ---- Document ----

void TDocumentImpl::TestAdoptable(const TElement* Root) {
  // A child of another element (of the present root, say) would be owned
  // twice, or destroyed with the root it replaces.
  if (!Root)
    return;
  // A root is never taken from another element. Null passes the checks and means no root.
  if (Root->GetParent())
    InvalidOp("'Root' already has a parent");
  if (TElementImpl::Of(Root)->IsRoot())
    InvalidOp("'Root' is the root of a document already");
}

} // namespace XMLImpl

namespace XML {

// ---- Nodes ----

void* TNode::operator new(std::size_t Size) {
  // Every node is allocated and freed through the XMLImpl node memory functions. The sized delete
  // hands back the same size that was allocated.
  return XMLImpl::AllocateNodeMemory(Size);
}

void TNode::operator delete(void* Node, std::size_t Size) noexcept {
  XMLImpl::FreeNodeMemory(Node, Size);
}

// Only an empty name is passed to the validator, which rejects an empty text at position 0. The
// comma operator runs this check before Acquire.
TNamedNode::TNamedNode(const TName& Name)
    : MImpl((
          // A default-made name is empty without having met the validator.
          Name.IsEmpty() ? TNameValidator::Validate(Name.Get()) : void(),
          XMLImpl::TNamedNodeImpl::Acquire(Name.Get()))) {}

TNamedNode::~TNamedNode() = default;

const std::string& TNamedNode::GetName() const {
  return MImpl->MName;
}

TElementContent::~TElementContent() = default;

TMisc::~TMisc() = default;

// ---- Misc sequence ----

TMiscSequence::TMiscSequence() : MImpl(new XMLImpl::TMiscSequenceImpl) {}

TMiscSequence::~TMiscSequence() = default;

void TMiscSequence::AddMisc(TMisc* Misc) {
  // A null misc throws before the list or any flag is touched.
  if (!Misc)
    XMLImpl::TMiscSequenceImpl::InvalidOp("Misc==NULL");
  std::vector<TMisc*>& Miscs = MImpl->MMiscs;
  bool* Adopted = XMLImpl::TAdoption::MarkOf(Misc);
  // A node with an unset flag cannot already be in any list, so the search is skipped. If the node
  // is found in this list it counts as a duplicate; otherwise a set flag means another owner holds
  // it.
  if (!Adopted || *Adopted) {
    if (std::find(Miscs.begin(), Miscs.end(), Misc) != Miscs.end())
      XMLImpl::TMiscSequenceImpl::InvalidOp("'Misc' already exist");
    if (Adopted)
      XMLImpl::TMiscSequenceImpl::InvalidOp("'Misc' already has a parent");
  }
  Miscs.push_back(Misc);
  if (Adopted)
    *Adopted = true;
}

// ---- Comment ----

TComment::TComment(const std::string& Text) : MImpl(new XMLImpl::TCommentImpl(Text)) {}

TComment::~TComment() = default;

// ---- Processing instruction ----

TProcessingInstruction::TProcessingInstruction(const TPITarget& Target, const TPIData& Data)
    : MImpl((
          // A default-made target is empty without having met the validator.
          Target.IsEmpty() ? TPITargetValidator::Validate(Target.Get()) : void(),
          new XMLImpl::TProcessingInstructionImpl(Target.Get(), Data.Get()))) {}

TProcessingInstruction::~TProcessingInstruction() = default;

// ---- Character data ----

TCharData::TCharData() : MImpl(new XMLImpl::TCharDataImpl) {}

// Delegating first gives an empty impl, then SetText converts Text through ConvertText.
TCharData::TCharData(const std::string& Text) : TCharData() {
  SetText(Text);
}

TCharData::~TCharData() = default;

std::string TCharData::ConvertText(const std::string& Text) const {
  return XMLImpl::CharDataText(Text);
}

void TCharData::SetText(const std::string& Text) {
  MImpl->MText = ConvertText(Text);
}

const std::string& TCharData::GetText() const {
  return MImpl->MText;
}

// The base is already built here, so SetText uses the section's ConvertText, which only filters.
// The base constructor itself left the text empty.
TCdataSection::TCdataSection(const std::string& Text) {
  SetText(Text);
}

std::string TCdataSection::ConvertText(const std::string& Text) const {
  return FilterXMLChars(Text);
}

// ---- Attribute ----

TAttribute::TAttribute(const TName& Name, const TAttributeValue& Value)
    : TNamedNode(Name), MImpl(new XMLImpl::TAttributeImpl(Value.Get())) {}

TAttribute::~TAttribute() = default;

const std::string& TAttribute::GetValue() const {
  return MImpl->MValue;
}

// ---- Element ----

TElement::TElement(const TName& Name) : TNamedNode(Name), MImpl(new XMLImpl::TElementImpl) {}

TElement::TElement(const TName& Name, const std::string& Text) : TElement(Name) {
  MImpl->SetText(Text);
}

TElement::~TElement() = default;

// Duplicates are rejected before the attribute is built. The unique_ptr frees it if appending
// throws.
void TElement::AddAttribute(const TName& Name, const TAttributeValue& Value) {
  if (MImpl->IndexOfAttribute(Name.Get()) != -1)
    MImpl->InvalidOp("'Attribute' already exist");
  auto Attribute = std::make_unique<TAttribute>(Name, Value);
  XMLImpl::TParsedElements::AppendAttribute(*this, Attribute.get());
  Attribute.release();
}

void TElement::AddAttribute(TAttribute* Attribute) {
  if (!Attribute)
    MImpl->InvalidOp("Attribute==NULL");
  // Another attribute with the same name is rejected even when it is a different object.
  if (MImpl->IndexOfAttribute(Attribute->GetName()) != -1)
    MImpl->InvalidOp("'Attribute' already exist");
  // The attribute's adoption flag is set once any element appends it.
  if (XMLImpl::TAdoption::MarkOf(Attribute))
    MImpl->InvalidOp("'Attribute' already has a parent");
  XMLImpl::TParsedElements::AppendAttribute(*this, Attribute);
}

int TElement::GetAttributeCount() const {
  return static_cast<int>(MImpl->Attributes().size());
}

TAttribute* TElement::GetAttribute(int Index) {
  // The non-const overload forwards to the const one, so the bounds check lives in one place.
  return const_cast<TAttribute*>(static_cast<const TElement*>(this)->GetAttribute(Index));
}

const TAttribute* TElement::GetAttribute(int Index) const {
  if (Index < 0 || Index >= GetAttributeCount())
    MImpl->InvalidOp("'Index' out of bounds");
  return MImpl->Attributes()[static_cast<std::size_t>(Index)];
}

TAttribute* TElement::GetAttribute(const TName& Name) {
  return const_cast<TAttribute*>(static_cast<const TElement*>(this)->GetAttribute(Name));
}

const TAttribute* TElement::GetAttribute(const TName& Name) const {
  // A missing name throws, so check HasAttribute first if a missing name is a normal case.
  const int Index = MImpl->IndexOfAttribute(Name.Get());
  if (Index == -1)
    MImpl->InvalidOp("'" + Name.Get() + "' doesn't exist");
  return MImpl->Attributes()[static_cast<std::size_t>(Index)];
}

bool TElement::HasAttribute(const TName& Name) const {
  return MImpl->IndexOfAttribute(Name.Get()) != -1;
}

void TElement::AddContent(TElementContent* Content) {
  if (!Content)
    MImpl->InvalidOp("Content==NULL");
  // Elements go through AppendElement with its parent and cycle checks. Other content goes through
  // the adoption flag.
  if (auto* Element = dynamic_cast<TElement*>(Content))
    MImpl->AppendElement(this, Element);
  else
    MImpl->AppendContent(Content);
}

// The new element belongs to this one; the returned pointer is for access only.
TElement* TElement::AddElement(const TName& Name) {
  auto Element = std::make_unique<TElement>(Name);
  MImpl->AppendElement(this, Element.get());
  return Element.release();
}

TElement* TElement::AddElement(const TName& Name, const std::string& Text) {
  auto Element = std::make_unique<TElement>(Name, Text);
  MImpl->AppendElement(this, Element.get());
  return Element.release();
}

void TElement::AddElement(TElement* Element) {
  if (!Element)
    MImpl->InvalidOp("Element==NULL");
  MImpl->AppendElement(this, Element);
}

// Index counts child elements only. The element comes back with no parent, and the caller owns it.
TElement* TElement::RemoveElement(int Index) {
  if (Index < 0 || Index >= GetElementCount())
    MImpl->InvalidOp("'Index' out of bounds");
  return MImpl->ReleaseElement(static_cast<std::size_t>(Index));
}

TElement* TElement::RemoveElement(const TName& Name) {
  const int Index = MImpl->IndexOfElement(Name.Get());
  if (Index == -1)
    MImpl->InvalidOp("'" + Name.Get() + "' doesn't exist");
  return MImpl->ReleaseElement(static_cast<std::size_t>(Index));
}

int TElement::GetElementCount() const {
  return static_cast<int>(MImpl->Elements().size());
}

// Every matching child is counted, while GetElement(Name) returns only the first.
int TElement::GetElementCount(const TName& Name) const {
  const XMLImpl::TItems<TElement> Elements = MImpl->Elements();
  return static_cast<int>(
      std::count_if(Elements.begin(), Elements.end(), [&](const TElement* Element) {
        return IsSameString(Element->GetName(), Name);
      }));
}

TElement* TElement::GetElement(int Index) {
  return const_cast<TElement*>(static_cast<const TElement*>(this)->GetElement(Index));
}

const TElement* TElement::GetElement(int Index) const {
  if (Index < 0 || Index >= GetElementCount())
    MImpl->InvalidOp("'Index' out of bounds");
  return MImpl->Elements()[static_cast<std::size_t>(Index)];
}

TElement* TElement::GetElement(const TName& Name) {
  return const_cast<TElement*>(static_cast<const TElement*>(this)->GetElement(Name));
}

const TElement* TElement::GetElement(const TName& Name) const {
  const int Index = MImpl->IndexOfElement(Name.Get());
  if (Index == -1)
    MImpl->InvalidOp("'" + Name.Get() + "' doesn't exist");
  return MImpl->Elements()[static_cast<std::size_t>(Index)];
}

bool TElement::HasElement(const TName& Name) const {
  return MImpl->IndexOfElement(Name.Get()) != -1;
}

TElement* TElement::GetParent() const {
  return MImpl->Parent();
}

// The direct character data and CDATA texts are joined in content order. Text inside child
// elements is left out.
std::string TElement::GetText() const {
  std::string Text;
  for (const TElementContent* Content : MImpl->Contents())
    if (const auto* CharData = dynamic_cast<const TCharData*>(Content))
      Text += CharData->GetText();
  XMLImpl::CheckUTF8(Text);
  return Text;
}

// ---- Document ----

TDocument::TDocument() : MImpl(new XMLImpl::TDocumentImpl) {}

TDocument::TDocument(TElement* Root) : TDocument() {
  SetRootElement(Root);
}

TDocument::~TDocument() = default;

void TDocument::SetRootElement(TElement* Root) {
  // Setting the present root again must return here, or the delete below would destroy it and
  // leave a dangling pointer.
  if (Root == MImpl->MRoot)
    return;
  // The checks run before the old root is deleted, so a rejected root leaves the document
  // unchanged. A null Root simply deletes the present one.
  XMLImpl::TDocumentImpl::TestAdoptable(Root);
  delete MImpl->MRoot;
  MImpl->MRoot = Root;
  if (Root)
    XMLImpl::TElementImpl::Of(Root)->SetRoot(true);
}

TElement* TDocument::ReleaseRootElement() {
  // The caller takes ownership. The root mark is cleared so the element can be adopted elsewhere.
  TElement* Root = MImpl->MRoot;
  MImpl->MRoot = nullptr;
  if (Root)
    XMLImpl::TElementImpl::Of(Root)->SetRoot(false);
  return Root;
}

TElement* TDocument::GetRootElement() {
  return MImpl->MRoot;
}

const TElement* TDocument::GetRootElement() const {
  return MImpl->MRoot;
}

TMiscSequence* TDocument::GetMiscSequence(int Index) {
  // There are three sequences: 0 and 1 are written before the root element, and 2 after it.
  if (Index < 0 || Index > 2)
    XMLImpl::TDocumentImpl::InvalidOp("'Index' out of bounds");
  return &MImpl->MMiscSequences[Index];
}

} // namespace XML

namespace XMLImpl {

// No duplicate check is made here; callers that need one check the name first. Appending sets the
// attribute's adoption flag.
void TParsedElements::AppendAttribute(TElement& Element, TAttribute* Attribute) {
  Element.MImpl->MLists.Append(TElementLists::Attributes, Attribute);
  TAdoption::MarkOf(Attribute) = true;
}

void TParsedElements::Fit(TElement& Element) {
  Element.MImpl->MLists.Fit();
}

} // namespace XMLImpl

#include "Include/Cpp/Xml/XMLDocument.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <expat.h>

#include "Include/Cpp/StringUtils/StringUtils.h"

using XML::TAttribute;
using XML::TCharData;
using XML::TElement;
using XML::TElementContent;
using XML::TMisc;
using XML::TMiscSequence;

namespace {

const std::string NewLine = "\n";

// Puts text straight into the stream's buffer: the writer makes many small
// insertions, and formatted insertion costs more than the text itself.
class TOut {
public:
  explicit TOut(std::ostream& Stream) : MStream(Stream), MBuffer(Stream.rdbuf()) {}
  TOut& operator<<(std::string_view Text) {
    const auto Size = static_cast<std::streamsize>(Text.size());
    if (Size > 0 && (!MBuffer || MBuffer->sputn(Text.data(), Size) != Size))
      MStream.setstate(std::ios::badbit);
    return *this;
  }
  TOut& operator<<(char C) {
    if (!MBuffer || MBuffer->sputc(C) == std::char_traits<char>::eof())
      MStream.setstate(std::ios::badbit);
    return *this;
  }

private:
  std::ostream& MStream;
  std::streambuf* MBuffer;
};

// Writes Text with the escapes of character data (Attribute false) or of an
// attribute value in quotation marks (Attribute true). Character data drops
// carriage returns; attribute values keep tab, line feed and carriage return
// as character references, which the parser does not normalise.
void WriteEscaped(std::ostream& Stream, std::string_view Text, bool Attribute) {
  TOut Out(Stream);
  std::size_t Start = 0;
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    const char* Replacement;
    switch (Text[Index]) {
    case '&':
      Replacement = "&amp;";
      break;
    case '<':
      Replacement = "&lt;";
      break;
    case '>':
      Replacement = "&gt;";
      break;
    case '"':
      Replacement = Attribute ? "&quot;" : nullptr;
      break;
    case '\t':
      Replacement = Attribute ? "&#9;" : nullptr;
      break;
    case '\n':
      Replacement = Attribute ? "&#10;" : nullptr;
      break;
    case '\r':
      Replacement = Attribute ? "&#13;" : "";
      break;
    default:
      Replacement = nullptr;
    }
    if (Replacement) {
      Out << Text.substr(Start, Index - Start) << Replacement;
      Start = Index + 1;
    }
  }
  Out << Text.substr(Start);
}

// Line ends as XML would read them: CR LF and a lone CR become LF, so a line
// break of a CDATA text is never lost.
std::string NormalizeLineEnds(const std::string& Text) {
  if (Text.find('\r') == std::string::npos)
    return Text;
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    if (Text[Index] != '\r')
      Result += Text[Index];
    else if (Index + 1 >= Text.size() || Text[Index + 1] != '\n')
      Result += '\n';
  }
  return Result;
}

std::int32_t ToPosition(std::size_t Index) {
  return Index > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(Index);
}

bool IsAsciiNameStart(unsigned char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == ':';
}

bool IsAsciiNameChar(unsigned char C) {
  return IsAsciiNameStart(C) || (C >= '0' && C <= '9') || C == '-' || C == '.';
}

// Whether expat takes the non-ASCII character Char (its UTF-8 bytes) in a
// name, as the first character or further on. Asking expat itself keeps
// every written name readable by the parser.
bool ExpatTakesNameChar(const std::string& Char, bool First) {
  struct TProbe {
    std::string Expected;
    bool Matched = false;
  } Probe;
  Probe.Expected = First ? Char : "a" + Char;
  const std::string Text = "<" + Probe.Expected + "/>";
  XML_Parser Parser = XML_ParserCreate("UTF-8");
  if (!Parser)
    throw std::bad_alloc();
  XML_SetUserData(Parser, &Probe);
  XML_SetStartElementHandler(Parser, [](void* UserData, const XML_Char* Name, const XML_Char**) {
    auto* P = static_cast<TProbe*>(UserData);
    P->Matched = P->Expected == Name;
  });
  const bool Parsed =
      XML_Parse(Parser, Text.data(), static_cast<int>(Text.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(Parser);
  return Parsed && Probe.Matched;
}

// Expat's answers per character of the Basic Multilingual Plane, remembered
// for the whole program: names are checked on every lookup, and a parser per
// check would be slow. Bits: 1 known as first character, 2 taken as first,
// 4 known further on, 8 taken further on. Racing threads store the same bits.
std::atomic<unsigned char> KnownNameChars[0x10000];

// Whether expat takes the non-ASCII character of Length bytes at Text[Index]
// (a well-formed sequence of an XML character) in a name.
bool IsNonAsciiNameChar(const std::string& Text, std::size_t Index, std::size_t Length,
                        bool First) {
  const auto Byte = [&](std::size_t Offset) {
    return static_cast<unsigned>(static_cast<unsigned char>(Text[Index + Offset]));
  };
  // Characters beyond the plane are rare in names (expat takes none): asked each time.
  if (Length == 4)
    return ExpatTakesNameChar(Text.substr(Index, Length), First);
  const unsigned CodePoint =
      Length == 2 ? ((Byte(0) & 0x1F) << 6) | (Byte(1) & 0x3F)
                  : ((Byte(0) & 0x0F) << 12) | ((Byte(1) & 0x3F) << 6) | (Byte(2) & 0x3F);
  const unsigned char KnownBit = First ? 1 : 4;
  const unsigned char TakenBit = First ? 2 : 8;
  const unsigned char Bits = KnownNameChars[CodePoint].load(std::memory_order_relaxed);
  if (Bits & KnownBit)
    return Bits & TakenBit;
  const bool Taken = ExpatTakesNameChar(Text.substr(Index, Length), First);
  KnownNameChars[CodePoint].fetch_or(KnownBit | (Taken ? TakenBit : 0), std::memory_order_relaxed);
  return Taken;
}

std::int32_t FindInvalidNamePosition(const std::string& Text) {
  if (Text.empty())
    return 0;
  std::size_t Index = 0;
  while (Index < Text.size()) {
    const unsigned char C = static_cast<unsigned char>(Text[Index]);
    const bool First = Index == 0;
    if (C < 0x80) {
      if (!(First ? IsAsciiNameStart(C) : IsAsciiNameChar(C)))
        return ToPosition(Index);
      ++Index;
      continue;
    }
    const std::size_t Length = XMLImpl::XMLCharLength(Text, Index);
    if (Length == 0 || !IsNonAsciiNameChar(Text, Index, Length, First))
      return ToPosition(Index);
    Index += Length;
  }
  return -1;
}

} // namespace

namespace XMLImpl {

// The name of a node. Documents repeat a few names many times, so nodes of
// the same name share one record, counted, which keeps the model small.
class TNamedNodeImpl {
public:
  static TNamedNodeImpl* Acquire(const std::string& Name) {
    std::lock_guard<std::mutex> Lock(Names().Mutex);
    auto& Map = Names().Map;
    const auto Found = Map.find(Name);
    if (Found != Map.end()) {
      ++Found->second->MUses;
      return Found->second;
    }
    auto Impl = std::unique_ptr<TNamedNodeImpl>(new TNamedNodeImpl(Name));
    Map.emplace(Impl->MName, Impl.get());
    return Impl.release();
  }

  static void Release(TNamedNodeImpl* Impl) {
    std::lock_guard<std::mutex> Lock(Names().Mutex);
    if (--Impl->MUses > 0)
      return;
    Names().Map.erase(Impl->MName);
    delete Impl;
  }

  const std::string MName;

private:
  explicit TNamedNodeImpl(const std::string& Name) : MName(Name) {}

  struct TNames {
    std::mutex Mutex;
    std::unordered_map<std::string_view, TNamedNodeImpl*> Map;
  };
  // Never destroyed, so that nodes destroyed at program end still find it.
  static TNames& Names() {
    static TNames* const Table = new TNames;
    return *Table;
  }

  std::size_t MUses = 1;
};

// A growable array of pointers: it moves to one twice as large when full.
// Smaller than a vector, which matters with an array or three per element.
template <class T> class TPointerArray {
public:
  TPointerArray() = default;
  TPointerArray(const TPointerArray&) = delete;
  TPointerArray& operator=(const TPointerArray&) = delete;
  ~TPointerArray() { delete[] MItems; }

  std::size_t size() const { return MCount; }
  T* operator[](std::size_t Index) const { return MItems[Index]; }
  T* const* begin() const { return MItems; }
  T* const* end() const { return MItems + MCount; }

  // Makes room for one more entry.
  void Reserve() {
    if (MCount < MCapacity)
      return;
    if (MCapacity >= 0x40000000u)
      throw std::length_error("TPointerArray");
    const std::uint32_t Capacity = MCapacity == 0 ? 1 : 2 * MCapacity;
    T** Items = new T*[Capacity];
    std::copy(MItems, MItems + MCount, Items);
    delete[] MItems;
    MItems = Items;
    MCapacity = Capacity;
  }
  // Gives back the room beyond the entries.
  void Fit() {
    if (MCapacity == MCount)
      return;
    T** Items = MCount == 0 ? nullptr : new T*[MCount];
    std::copy(MItems, MItems + MCount, Items);
    delete[] MItems;
    MItems = Items;
    MCapacity = MCount;
  }
  void Append(T* Item) {
    Reserve();
    MItems[MCount++] = Item;
  }
  void Erase(std::size_t Index) {
    std::copy(MItems + Index + 1, MItems + MCount, MItems + Index);
    --MCount;
  }
  // Index of Item, or size() when absent.
  std::size_t Find(const T* Item) const {
    return static_cast<std::size_t>(std::find(begin(), end(), Item) - begin());
  }

private:
  T** MItems = nullptr;
  std::uint32_t MCount = 0;
  std::uint32_t MCapacity = 0;
};

class TMiscSequenceImpl {
public:
  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::EMiscSequenceError, Message, "TMiscSequenceImpl::InvalidOp");
  }
  ~TMiscSequenceImpl() {
    for (TMisc* Misc : MMiscs)
      delete Misc;
  }
  std::vector<TMisc*> MMiscs;
  // The same items, for the test against adopting one twice.
  std::unordered_set<const TMisc*> MIndex;
};

class TCommentImpl {
public:
  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::ECommentError, Message, "TCommentImpl::InvalidOp");
  }
  explicit TCommentImpl(const std::string& Text) : MText(XML::FilterXMLChars(Text)) {
    if (MText.find("--") != std::string::npos || (!MText.empty() && MText.back() == '-'))
      InvalidOp("A comment can not hold \"--\" or end with \"-\"");
    CheckUTF8(MText);
  }
  std::string MText;
};

class TProcessingInstructionImpl {
public:
  TProcessingInstructionImpl(const std::string& Target, const std::string& Data)
      : MTarget(Target), MData(Data) {}
  std::string MTarget;
  std::string MData;
};

class TCharDataImpl {
public:
  explicit TCharDataImpl(TCharData* Owner) : MOwner(Owner) {}
  void SetText(const std::string& Text) { MText = MOwner->ConvertText(Text); }
  TCharData* MOwner;
  std::string MText;
};

class TAttributeImpl {
public:
  TAttributeImpl(TAttribute* Owner, const std::string& Value) : MOwner(Owner), MValue(Value) {}
  TAttribute* MOwner;
  std::string MValue;
};

class TElementImpl {
public:
  explicit TElementImpl(TElement* Owner) : MOwner(Owner) {}
  ~TElementImpl() {
    for (TAttribute* Attribute : MAttributes)
      delete Attribute;
    for (TElementContent* Content : MContents)
      delete Content;
  }

  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::EElementError, Message, "TElementImpl::InvalidOp");
  }

  static TElementImpl* Of(TElement* Element) { return Element->MImpl; }

  // An element that belongs to another one, or that would contain itself,
  // would be owned twice.
  void TestAdoptable(TElement* Element) const {
    if (Element->GetParent())
      InvalidOp("'Element' already has a parent");
    if (Element == MOwner)
      InvalidOp("'Element' can not contain itself");
    // Only an element with children can be an ancestor; new ones (all that
    // the parser adds) skip the walk, which deep documents would make costly.
    if (Of(Element)->MElements.size() == 0)
      return;
    for (const TElement* Ancestor = MParent; Ancestor; Ancestor = Ancestor->GetParent())
      if (Ancestor == Element)
        InvalidOp("'Element' can not contain itself");
  }

  void AppendElement(TElement* Element) {
    TestAdoptable(Element);
    MElements.Reserve();
    MContents.Reserve();
    Of(Element)->MParent = MOwner;
    MElements.Append(Element);
    MContents.Append(Element);
  }

  int IndexOfAttribute(const std::string& Name) const {
    for (std::size_t Index = 0; Index < MAttributes.size(); ++Index)
      if (IsSameString(MAttributes[Index]->GetName(), Name))
        return static_cast<int>(Index);
    return -1;
  }

  int IndexOfElement(const std::string& Name) const {
    for (std::size_t Index = 0; Index < MElements.size(); ++Index)
      if (IsSameString(MElements[Index]->GetName(), Name))
        return static_cast<int>(Index);
    return -1;
  }

  TElement* ReleaseElement(std::size_t Index) {
    TElement* Element = MElements[Index];
    MElements.Erase(Index);
    const std::size_t InContents = MContents.Find(Element);
    if (InContents < MContents.size())
      MContents.Erase(InContents);
    Of(Element)->MParent = nullptr;
    return Element;
  }

  // The element's text: character data when collapsing its white space
  // changes nothing, otherwise a CDATA section, so it reads back unchanged.
  void SetText(const std::string& Text) {
    for (std::size_t Index = MContents.size(); Index-- > 0;) {
      if (dynamic_cast<TCharData*>(MContents[Index])) {
        delete MContents[Index];
        MContents.Erase(Index);
      }
    }
    const std::string Filtered = XML::FilterXMLChars(Text);
    if (Filtered.empty())
      return;
    std::unique_ptr<TCharData> Content;
    if (NeedsCdataSection(Filtered))
      Content = std::make_unique<XML::TCdataSection>(Filtered);
    else
      Content = std::make_unique<TCharData>(Filtered);
    MContents.Append(Content.get());
    Content.release();
  }

  static bool NeedsCdataSection(const std::string& Text) {
    return XML::CollapseWhiteSpace(Text) != Text;
  }

  bool HasWrittenContent() const {
    for (const TElementContent* Content : MContents) {
      const auto* CharData = dynamic_cast<const TCharData*>(Content);
      if (!CharData || !CharData->GetText().empty())
        return true;
    }
    return false;
  }

  TElement* MOwner;
  TElement* MParent = nullptr;
  TPointerArray<TAttribute> MAttributes;
  TPointerArray<TElementContent> MContents;
  TPointerArray<TElement> MElements;
};

// Whether a content node is written at all, and whether its text begins or
// ends with character data (which reads white space around it as its own):
// character data does; a CDATA section does where its text begins or ends
// with "]]>", which is written escaped outside the section.
struct TTextEdges {
  bool Empty = false;
  bool StartsWithText = false;
  bool EndsInText = false;

  static TTextEdges Of(const TElementContent* Content) {
    TTextEdges Edges;
    const auto* CharData = dynamic_cast<const TCharData*>(Content);
    if (!CharData)
      return Edges;
    const std::string& Text = CharData->GetText();
    Edges.Empty = Text.empty();
    if (dynamic_cast<const XML::TCdataSection*>(CharData)) {
      Edges.StartsWithText = Text.starts_with("]]>");
      Edges.EndsInText = Text.ends_with("]]>");
    } else {
      Edges.StartsWithText = Edges.EndsInText = true;
    }
    return Edges;
  }
};

class TDocumentImpl {
public:
  [[noreturn]] static void InvalidOp(const std::string& Message) {
    THROW_EXCEPTION(XML::EDocumentError, Message, "TDocumentImpl::InvalidOp");
  }
  explicit TDocumentImpl(TElement* Root) : MRoot(Root) {}
  // A child of another element (of the present root, say) would be owned
  // twice, or destroyed with the root it replaces.
  static void TestAdoptable(const TElement* Root) {
    if (Root && Root->GetParent())
      InvalidOp("'Root' already has a parent");
  }
  ~TDocumentImpl() { delete MRoot; }
  TElement* MRoot;
  TMiscSequence MMiscSequences[3];
};

} // namespace XMLImpl

namespace XML {

// ---- Validators ----

std::int32_t TNameValidator::FindInvalidPosition(const std::string& Text) {
  return FindInvalidNamePosition(Text);
}

bool TNameValidator::IsValid(const std::string& Text) {
  return FindInvalidPosition(Text) == -1;
}

void TNameValidator::Validate(const std::string& Text) {
  if (!IsValid(Text))
    THROW_EXCEPTION(ENameError, "The name contains illegal characters", "TNameValidator::Validate");
}

std::int32_t TAttributeValueValidator::FindInvalidPosition(const std::string& Text) {
  return FindNonXMLChar(Text);
}

bool TAttributeValueValidator::IsValid(const std::string& Text) {
  return FindInvalidPosition(Text) == -1;
}

void TAttributeValueValidator::Validate(const std::string& Text) {
  if (!IsValid(Text))
    THROW_EXCEPTION(EAttributeValueError, "Attribute value contains illegal characters",
                    "TAttributeValueValidator::Validate");
}

std::int32_t TPITargetValidator::FindInvalidPosition(const std::string& Text) {
  // "xml" in any letter case is reserved for the XML declaration.
  if (Text.size() == 3 && StringUtils::LowerCase(Text) == "xml")
    return 0;
  return FindInvalidNamePosition(Text);
}

bool TPITargetValidator::IsValid(const std::string& Text) {
  return FindInvalidPosition(Text) == -1;
}

void TPITargetValidator::Validate(const std::string& Text) {
  if (!IsValid(Text))
    THROW_EXCEPTION(EPITargetError, "Processing instruction target contains illegal characters",
                    "TPITargetValidator::Validate");
}

std::int32_t TPIDataValidator::FindInvalidPosition(const std::string& Text) {
  const std::int32_t NonXML = FindNonXMLChar(Text);
  const std::size_t End = Text.find("?>");
  if (End == std::string::npos)
    return NonXML;
  const std::int32_t EndPosition = ToPosition(End);
  return NonXML == -1 ? EndPosition : std::min(NonXML, EndPosition);
}

bool TPIDataValidator::IsValid(const std::string& Text) {
  return FindInvalidPosition(Text) == -1;
}

void TPIDataValidator::Validate(const std::string& Text) {
  if (!IsValid(Text))
    THROW_EXCEPTION(EPIDataError, "Processing instruction data contains illegal characters",
                    "TPIDataValidator::Validate");
}

// ---- Nodes ----

TNamedNode::TNamedNode(const TName& Name) : MImpl(nullptr) {
  // A default-made name is empty without having met the validator.
  if (Name.IsEmpty())
    TNameValidator::Validate(Name.Get());
  MImpl = XMLImpl::TNamedNodeImpl::Acquire(Name.Get());
}

TNamedNode::~TNamedNode() {
  XMLImpl::TNamedNodeImpl::Release(MImpl);
}

const std::string& TNamedNode::GetName() const {
  return MImpl->MName;
}

TElementContent::~TElementContent() = default;

TMisc::~TMisc() = default;

// ---- Misc sequence ----

TMiscSequence::TMiscSequence() : MImpl(new XMLImpl::TMiscSequenceImpl) {}

TMiscSequence::~TMiscSequence() {
  delete MImpl;
}

void TMiscSequence::AddMisc(TMisc* Misc) {
  if (!Misc)
    XMLImpl::TMiscSequenceImpl::InvalidOp("Misc==NULL");
  if (MImpl->MIndex.count(Misc))
    XMLImpl::TMiscSequenceImpl::InvalidOp("'Misc' already exist");
  MImpl->MMiscs.reserve(MImpl->MMiscs.size() + 1);
  MImpl->MIndex.insert(Misc);
  MImpl->MMiscs.push_back(Misc);
}

void TMiscSequence::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                          bool LineBreaks) const {
  TOut Out(Stream);
  for (const TMisc* Misc : MImpl->MMiscs) {
    Misc->Write(Stream, Indent, Compact, LineBreaks);
    if (!Compact || LineBreaks)
      Out << NewLine;
  }
}

// ---- Comment ----

TComment::TComment(const std::string& Text) : MImpl(new XMLImpl::TCommentImpl(Text)) {}

TComment::~TComment() {
  delete MImpl;
}

void TComment::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                     bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  Out << "<!--" << MImpl->MText << "-->";
}

// ---- Processing instruction ----

TProcessingInstruction::TProcessingInstruction(const TPITarget& Target, const TPIData& Data)
    : MImpl(nullptr) {
  // A default-made target is empty without having met the validator.
  if (Target.IsEmpty())
    TPITargetValidator::Validate(Target.Get());
  MImpl = new XMLImpl::TProcessingInstructionImpl(Target.Get(), Data.Get());
}

TProcessingInstruction::~TProcessingInstruction() {
  delete MImpl;
}

void TProcessingInstruction::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                                   bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  Out << "<?" << MImpl->MTarget;
  if (!MImpl->MData.empty())
    Out << ' ' << MImpl->MData;
  Out << "?>";
}

// ---- Character data ----

TCharData::TCharData() : MImpl(new XMLImpl::TCharDataImpl(this)) {}

TCharData::TCharData(const std::string& Text) : MImpl(new XMLImpl::TCharDataImpl(this)) {
  std::unique_ptr<XMLImpl::TCharDataImpl> Guard(MImpl);
  SetText(Text);
  Guard.release();
}

TCharData::~TCharData() {
  delete MImpl;
}

void TCharData::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                      bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  WriteEscaped(Stream, MImpl->MText, false);
}

std::string TCharData::ConvertText(const std::string& Text) const {
  std::string Result = FindNonXMLChar(Text) == -1 ? CollapseWhiteSpace(Text)
                                                  : CollapseWhiteSpace(FilterXMLChars(Text));
  XMLImpl::CheckUTF8(Result);
  return Result;
}

void TCharData::SetText(const std::string& Text) {
  MImpl->SetText(Text);
}

const std::string& TCharData::GetText() const {
  return MImpl->MText;
}

TCdataSection::TCdataSection(const std::string& Text) {
  SetText(Text);
}

void TCdataSection::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                          bool LineBreaks) const {
  TOut Out(Stream);
  // "]]>" can not stand inside a section: the text is cut there and the
  // terminator written escaped between two sections.
  const std::string Text = NormalizeLineEnds(GetText());
  const bool EndLines = !Compact || LineBreaks;
  std::string Pending;
  std::size_t Written = 0;
  for (std::size_t End = Text.find("]]>"); End != std::string::npos;
       End = Text.find("]]>", Written)) {
    if (End > Written) {
      if (!Pending.empty()) {
        if (!Compact)
          Out << Indent;
        Out << Pending;
        if (EndLines)
          Out << NewLine;
        Pending.clear();
      }
      if (!Compact)
        Out << Indent;
      Out << "<![CDATA[";
      Out << std::string_view(Text).substr(Written, End - Written);
      Out << "]]>";
      if (EndLines)
        Out << NewLine;
    }
    Pending += "]]&gt;";
    Written = End + 3;
  }
  if (!Pending.empty()) {
    if (!Compact)
      Out << Indent;
    Out << Pending;
    if (Written < Text.size() && EndLines)
      Out << NewLine;
  }
  if (Written < Text.size()) {
    if (!Compact)
      Out << Indent;
    Out << "<![CDATA[";
    Out << std::string_view(Text).substr(Written);
    Out << "]]>";
  }
}

std::string TCdataSection::ConvertText(const std::string& Text) const {
  return FilterXMLChars(Text);
}

// ---- Attribute ----

TAttribute::TAttribute(const TName& Name, const TAttributeValue& Value)
    : TNamedNode(Name), MImpl(new XMLImpl::TAttributeImpl(this, Value.Get())) {}

TAttribute::~TAttribute() {
  delete MImpl;
}

const std::string& TAttribute::GetValue() const {
  return MImpl->MValue;
}

void TAttribute::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                       bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  Out << GetName() << "=\"";
  WriteEscaped(Stream, MImpl->MValue, true);
  Out << '"';
}

// ---- Element ----

TElement::TElement(const TName& Name) : TNamedNode(Name), MImpl(new XMLImpl::TElementImpl(this)) {}

TElement::TElement(const TName& Name, const std::string& Text)
    : TNamedNode(Name), MImpl(new XMLImpl::TElementImpl(this)) {
  std::unique_ptr<XMLImpl::TElementImpl> Guard(MImpl);
  MImpl->SetText(Text);
  Guard.release();
}

TElement::~TElement() {
  delete MImpl;
}

void TElement::AddAttribute(const TName& Name, const TAttributeValue& Value) {
  if (MImpl->IndexOfAttribute(Name.Get()) != -1)
    MImpl->InvalidOp("'Attribute' already exist");
  auto Attribute = std::make_unique<TAttribute>(Name, Value);
  AddAttribute(Attribute.get());
  Attribute.release();
}

void TElement::AddAttribute(TAttribute* Attribute) {
  if (!Attribute)
    MImpl->InvalidOp("Attribute==NULL");
  if (MImpl->IndexOfAttribute(Attribute->GetName()) != -1)
    MImpl->InvalidOp("'Attribute' already exist");
  XMLImpl::TParsedElements::AppendAttribute(*this, Attribute);
}

int TElement::GetAttributeCount() const {
  return static_cast<int>(MImpl->MAttributes.size());
}

TAttribute* TElement::GetAttribute(int Index) {
  return static_cast<const TElement*>(this)->GetAttribute(Index);
}

TAttribute* TElement::GetAttribute(int Index) const {
  if (Index < 0 || Index >= GetAttributeCount())
    MImpl->InvalidOp("'Index' out of bounds");
  return MImpl->MAttributes[static_cast<std::size_t>(Index)];
}

TAttribute* TElement::GetAttribute(const TName& Name) {
  const int Index = MImpl->IndexOfAttribute(Name.Get());
  if (Index == -1)
    MImpl->InvalidOp("'" + Name.Get() + "' doesn't exist");
  return MImpl->MAttributes[static_cast<std::size_t>(Index)];
}

const TAttribute* TElement::GetAttribute(const TName& Name) const {
  return const_cast<TElement*>(this)->GetAttribute(Name);
}

bool TElement::HasAttribute(const TName& Name) const {
  return MImpl->IndexOfAttribute(Name.Get()) != -1;
}

void TElement::AddContent(TElementContent* Content) {
  if (!Content)
    MImpl->InvalidOp("Content==NULL");
  if (auto* Element = dynamic_cast<TElement*>(Content)) {
    MImpl->AppendElement(Element);
    return;
  }
  MImpl->MContents.Append(Content);
}

TElement* TElement::AddElement(const TName& Name) {
  auto Element = std::make_unique<TElement>(Name);
  MImpl->AppendElement(Element.get());
  return Element.release();
}

TElement* TElement::AddElement(const TName& Name, const std::string& Text) {
  auto Element = std::make_unique<TElement>(Name, Text);
  MImpl->AppendElement(Element.get());
  return Element.release();
}

void TElement::AddElement(TElement* Element) {
  if (!Element)
    MImpl->InvalidOp("Element==NULL");
  MImpl->AppendElement(Element);
}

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
  return static_cast<int>(MImpl->MElements.size());
}

int TElement::GetElementCount(const TName& Name) const {
  return static_cast<int>(
      std::count_if(MImpl->MElements.begin(), MImpl->MElements.end(), [&](const TElement* Element) {
        return IsSameString(Element->GetName(), Name);
      }));
}

TElement* TElement::GetElement(int Index) {
  if (Index < 0 || Index >= GetElementCount())
    MImpl->InvalidOp("'Index' out of bounds");
  return MImpl->MElements[static_cast<std::size_t>(Index)];
}

const TElement* TElement::GetElement(int Index) const {
  return const_cast<TElement*>(this)->GetElement(Index);
}

TElement* TElement::GetElement(const TName& Name) {
  const int Index = MImpl->IndexOfElement(Name.Get());
  if (Index == -1)
    MImpl->InvalidOp("'" + Name.Get() + "' doesn't exist");
  return MImpl->MElements[static_cast<std::size_t>(Index)];
}

const TElement* TElement::GetElement(const TName& Name) const {
  return const_cast<TElement*>(this)->GetElement(Name);
}

bool TElement::HasElement(const TName& Name) const {
  return MImpl->IndexOfElement(Name.Get()) != -1;
}

TElement* TElement::GetParent() const {
  return MImpl->MParent;
}

std::string TElement::GetText() const {
  std::string Text;
  for (const TElementContent* Content : MImpl->MContents)
    if (const auto* CharData = dynamic_cast<const TCharData*>(Content))
      Text += CharData->GetText();
  XMLImpl::CheckUTF8(Text);
  return Text;
}

void TElement::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                     bool LineBreaks) const {
  TOut Out(Stream);
  if (!Compact)
    Out << Indent;
  Out << '<' << GetName();
  for (const TAttribute* Attribute : MImpl->MAttributes) {
    Out << ' ';
    Attribute->Write(Stream, "", false, true);
  }
  if (!MImpl->HasWrittenContent()) {
    Out << "/>";
    return;
  }
  Out << '>';
  const bool EndLines = !Compact || LineBreaks;
  if (EndLines)
    Out << NewLine;
  const std::string Inner = Compact ? Indent : Indent + "  ";
  XMLImpl::TTextEdges Previous;
  bool First = true;
  for (const TElementContent* Content : MImpl->MContents) {
    const XMLImpl::TTextEdges Edges = XMLImpl::TTextEdges::Of(Content);
    if (Edges.Empty)
      continue;
    // Between two texts a line end and indentation would be read as a blank
    // of the text: the second follows the first directly.
    const bool Joined = !First && Previous.EndsInText && Edges.StartsWithText;
    if (!First && !Joined && EndLines)
      Out << NewLine;
    if (Joined && !Compact) {
      // Its own layout, without the indentation of its first line.
      std::ostringstream Text;
      Content->Write(Text, Inner, Compact, LineBreaks);
      Out << Text.view().substr(std::min(Inner.size(), Text.view().size()));
    } else {
      Content->Write(Stream, Inner, Compact, LineBreaks);
    }
    Previous = Edges;
    First = false;
  }
  if (EndLines)
    Out << NewLine;
  if (!Compact)
    Out << Indent;
  Out << "</" << GetName() << '>';
}

// ---- Document ----

TDocument::TDocument() : MImpl(new XMLImpl::TDocumentImpl(nullptr)) {}

TDocument::TDocument(TElement* Root) {
  XMLImpl::TDocumentImpl::TestAdoptable(Root);
  MImpl = new XMLImpl::TDocumentImpl(Root);
}

TDocument::~TDocument() {
  delete MImpl;
}

void TDocument::SetRootElement(TElement* Root) {
  if (Root == MImpl->MRoot)
    return;
  MImpl->TestAdoptable(Root);
  delete MImpl->MRoot;
  MImpl->MRoot = Root;
}

TElement* TDocument::ReleaseRootElement() {
  TElement* Root = MImpl->MRoot;
  MImpl->MRoot = nullptr;
  return Root;
}

TElement* TDocument::GetRootElement() const {
  return MImpl->MRoot;
}

TMiscSequence* TDocument::GetMiscSequence(int Index) {
  if (Index < 0 || Index > 2)
    XMLImpl::TDocumentImpl::InvalidOp("'Index' out of bounds");
  return &MImpl->MMiscSequences[Index];
}

void TDocument::Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                      bool LineBreaks) const {
  // Composed in memory and written in one piece.
  std::ostringstream Text;
  TOut Out(Text);
  Out << "<?xml version='1.0' encoding='UTF-8'?>";
  if (!Compact || LineBreaks)
    Out << NewLine;
  MImpl->MMiscSequences[0].Write(Text, Indent, Compact, LineBreaks);
  MImpl->MMiscSequences[1].Write(Text, Indent, Compact, LineBreaks);
  if (MImpl->MRoot)
    MImpl->MRoot->Write(Text, Indent, Compact, LineBreaks);
  MImpl->MMiscSequences[2].Write(Text, Indent, Compact, LineBreaks);
  Out << NewLine;
  TOut(Stream) << Text.view();
}

std::ostream& operator<<(std::ostream& Stream, const TStreamableNode& Node) {
  Node.Write(Stream, "", false, true);
  return Stream;
}

} // namespace XML

namespace XMLImpl {

void TParsedElements::AppendAttribute(TElement& Element, TAttribute* Attribute) {
  Element.MImpl->MAttributes.Append(Attribute);
}

void TParsedElements::Fit(TElement& Element) {
  Element.MImpl->MAttributes.Fit();
  Element.MImpl->MContents.Fit();
  Element.MImpl->MElements.Fit();
}

} // namespace XMLImpl

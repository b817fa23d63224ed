#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/StringUtils/StringValidators.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"
#include "Include/Cpp/Xml/XMLUtils.h"

// The XML object model: a document with one root element and comments and
// processing instructions around it; elements with attributes and an ordered
// content list. Every node writes itself as XML text (Write).
//
// Ownership: an element, a misc sequence and a document adopt the nodes added
// to them and destroy them with themselves. A node belongs to one holder at a
// time: adding a node that already belongs to an element, a sequence or a
// document (as its root) is refused, and only RemoveElement and
// ReleaseRootElement give a node back.

namespace XMLImpl {
class TNamedNodeImpl;
class TMiscSequenceImpl;
class TCommentImpl;
class TProcessingInstructionImpl;
class TCharDataImpl;
class TAttributeImpl;
class TElementImpl;
class TDocumentImpl;
class TParsedElements;
class TAdoption;
} // namespace XMLImpl

// Element and attribute names are shared, counted records.
template <> struct Memory::TImplOwnership<XMLImpl::TNamedNodeImpl>;

namespace XML {

DECLARE_EXCEPTION_CLASS(ENameError, "XML::ENameError");
DECLARE_EXCEPTION_CLASS(EAttributeValueError, "XML::EAttributeValueError");
DECLARE_EXCEPTION_CLASS(EPITargetError, "XML::EPITargetError");
DECLARE_EXCEPTION_CLASS(EPIDataError, "XML::EPIDataError");
DECLARE_EXCEPTION_CLASS(EElementError, "XML::EElementError");
DECLARE_EXCEPTION_CLASS(EMiscSequenceError, "XML::EMiscSequenceError");
DECLARE_EXCEPTION_CLASS(ECommentError, "XML::ECommentError");

// Validator policies of the texts that enter the model. Each refuses what
// would make a written document fail to parse again. FindInvalidPosition
// gives the byte position of the first refused character (-1: none);
// Validate throws the policy's exception for a refused text.

// Element and attribute names: XML names as expat reads them.
class TNameValidator {
public:
  TNameValidator() = delete;
  static std::int32_t FindInvalidPosition(const std::string& Text);
  static bool IsValid(const std::string& Text);
  static void Validate(const std::string& Text);
};

// Attribute values: any text of XML characters.
class TAttributeValueValidator {
public:
  TAttributeValueValidator() = delete;
  static std::int32_t FindInvalidPosition(const std::string& Text);
  static bool IsValid(const std::string& Text);
  static void Validate(const std::string& Text);
};

// Processing-instruction targets: names other than "xml" in any letter case.
class TPITargetValidator {
public:
  TPITargetValidator() = delete;
  static std::int32_t FindInvalidPosition(const std::string& Text);
  static bool IsValid(const std::string& Text);
  static void Validate(const std::string& Text);
};

// Processing-instruction data: XML characters without "?>".
class TPIDataValidator {
public:
  TPIDataValidator() = delete;
  static std::int32_t FindInvalidPosition(const std::string& Text);
  static bool IsValid(const std::string& Text);
  static void Validate(const std::string& Text);
};

using TName = Wrappers::TStringValidatorDualWrapper<std::string, std::u16string,
                                                    Unicode::TUnicodeUTF8Converter, TNameValidator>;
using TAttributeValue =
    Wrappers::TStringValidatorDualWrapper<std::string, std::u16string,
                                          Unicode::TUnicodeUTF8Converter, TAttributeValueValidator>;
using TPITarget =
    Wrappers::TStringValidatorDualWrapper<std::string, std::u16string,
                                          Unicode::TUnicodeUTF8Converter, TPITargetValidator>;
using TPIData =
    Wrappers::TStringValidatorDualWrapper<std::string, std::u16string,
                                          Unicode::TUnicodeUTF8Converter, TPIDataValidator>;

class TElement;

class TNode : public TCopyProtected {
public:
  ~TNode() override = default;

  // Nodes are made in great numbers and small: they come from a pool of the
  // model that spares the general heap's overhead per block.
  static void* operator new(std::size_t Size);
  static void operator delete(void* Node, std::size_t Size) noexcept;

protected:
  TNode() = default;
};

class TNamedNode : public TNode {
public:
  ~TNamedNode() override;
  const std::string& GetName() const;

protected:
  explicit TNamedNode(const TName& Name);

private:
  Memory::TImplPointer<XMLImpl::TNamedNodeImpl> MImpl;
};

class TStreamableNode {
public:
  virtual ~TStreamableNode() = default;
  // Writes the node as XML text. Indent is put before each line unless
  // Compact; LineBreaks decides, in the compact form, whether line ends
  // stand between nodes.
  virtual void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
                     bool LineBreaks) const = 0;
};

// What may stand in an element's content list.
class TElementContent : public TNode, public TStreamableNode {
public:
  ~TElementContent() override = 0;

protected:
  TElementContent() = default;
};

// What may stand in a misc sequence of a document.
class TMisc : public TNode, public TStreamableNode {
public:
  ~TMisc() override = 0;

protected:
  TMisc() = default;
};

class TMiscSequence : public TNode, public TStreamableNode {
public:
  TMiscSequence();
  ~TMiscSequence() override;
  // Appends Misc and adopts it; refused when it belongs to a holder already.
  void AddMisc(TMisc* Misc);
  void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
             bool LineBreaks) const override;

private:
  Memory::TImplPointer<XMLImpl::TMiscSequenceImpl> MImpl;
};

class TComment : public TElementContent, public TMisc {
public:
  // Characters that XML forbids are dropped; a text holding "--" or ending
  // in "-" cannot be a comment and is refused with ECommentError.
  explicit TComment(const std::string& Text);
  ~TComment() override;
  void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
             bool LineBreaks) const override;

private:
  friend class XMLImpl::TAdoption;
  Memory::TImplPointer<XMLImpl::TCommentImpl> MImpl;
};

class TProcessingInstruction : public TElementContent, public TMisc {
public:
  TProcessingInstruction(const TPITarget& Target, const TPIData& Data);
  ~TProcessingInstruction() override;
  void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
             bool LineBreaks) const override;

private:
  friend class XMLImpl::TAdoption;
  Memory::TImplPointer<XMLImpl::TProcessingInstructionImpl> MImpl;
};

// Character data: its white space is collapsed as it is stored.
class TCharData : public TElementContent {
public:
  TCharData();
  explicit TCharData(const std::string& Text);
  ~TCharData() override;
  void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
             bool LineBreaks) const override;
  // The text this node stores for Text; characters that XML forbids are dropped.
  virtual std::string ConvertText(const std::string& Text) const;

  void SetText(const std::string& Text);
  const std::string& GetText() const;

private:
  friend class XMLImpl::TAdoption;
  Memory::TImplPointer<XMLImpl::TCharDataImpl> MImpl;
};

// A CDATA section: its text is stored as given.
class TCdataSection : public TCharData {
public:
  explicit TCdataSection(const std::string& Text);
  void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
             bool LineBreaks) const override;
  std::string ConvertText(const std::string& Text) const override;
};

class TAttribute : public TNamedNode, public TStreamableNode {
public:
  TAttribute(const TName& Name, const TAttributeValue& Value);
  ~TAttribute() override;
  const std::string& GetValue() const;
  void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
             bool LineBreaks) const override;

private:
  friend class XMLImpl::TAdoption;
  Memory::TImplPointer<XMLImpl::TAttributeImpl> MImpl;
};

class TElement : public TElementContent, public TNamedNode {
public:
  explicit TElement(const TName& Name);
  // Text is kept exactly: as character data when collapsing its white space
  // would not change it, otherwise as a CDATA section.
  TElement(const TName& Name, const std::string& Text);
  ~TElement() override;

  void AddAttribute(const TName& Name, const TAttributeValue& Value);
  // Appends Attribute and adopts it, unless one of its name is present or it
  // belongs to an element already.
  void AddAttribute(TAttribute* Attribute);
  int GetAttributeCount() const;
  TAttribute* GetAttribute(int Index);
  const TAttribute* GetAttribute(int Index) const;
  TAttribute* GetAttribute(const TName& Name);
  const TAttribute* GetAttribute(const TName& Name) const;
  bool HasAttribute(const TName& Name) const;

  // Appends Content and adopts it; refused when it belongs to a holder
  // already (an element with a parent, a document's root).
  void AddContent(TElementContent* Content);
  TElement* AddElement(const TName& Name);
  TElement* AddElement(const TName& Name, const std::string& Text);
  // Appends Element as a child and adopts it, as AddContent does.
  void AddElement(TElement* Element);
  // Detach a child element; the caller owns it afterwards.
  TElement* RemoveElement(int Index);
  TElement* RemoveElement(const TName& Name);

  int GetElementCount() const;
  int GetElementCount(const TName& Name) const;
  TElement* GetElement(int Index);
  const TElement* GetElement(int Index) const;
  TElement* GetElement(const TName& Name);
  const TElement* GetElement(const TName& Name) const;
  bool HasElement(const TName& Name) const;
  TElement* GetParent() const;

  // The texts of the character data and CDATA sections, joined in order.
  std::string GetText() const;

  void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
             bool LineBreaks) const override;

private:
  friend class XMLImpl::TElementImpl;
  friend class XMLImpl::TParsedElements;
  Memory::TImplPointer<XMLImpl::TElementImpl> MImpl;
};

class TDocument : public TNode, public TStreamableNode {
public:
  TDocument();
  // Adopts Root (null allowed).
  explicit TDocument(TElement* Root);
  ~TDocument() override;

  // Destroys the present root, unless it is Root, and adopts Root; refused
  // when Root belongs to a holder already.
  void SetRootElement(TElement* Root);
  // Hands the root (or null) to the caller; the document keeps none.
  TElement* ReleaseRootElement();
  TElement* GetRootElement();
  const TElement* GetRootElement() const;
  // Sequences 0 and 1 stand before the root element, 2 after it.
  TMiscSequence* GetMiscSequence(int Index);

  void Write(std::ostream& Stream, const std::string& Indent, bool Compact,
             bool LineBreaks) const override;

private:
  Memory::TImplPointer<XMLImpl::TDocumentImpl> MImpl;
};

// Writes Node in the indented form.
std::ostream& operator<<(std::ostream& Stream, const TStreamableNode& Node);

} // namespace XML

namespace XMLImpl {

// What the parser does to the elements it builds, past the tests of the
// public operations that expat has made already.
class TParsedElements {
public:
  // Appends and adopts Attribute without the linear test for its name:
  // expat refuses duplicate attributes.
  static void AppendAttribute(XML::TElement& Element, XML::TAttribute* Attribute);
  // Cuts the element's lists to their entries once the element is complete.
  static void Fit(XML::TElement& Element);
};

} // namespace XMLImpl

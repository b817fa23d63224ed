#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace XMLImpl {
class TParserImpl;
}

namespace XML {

class TElementIndex;

struct TTextPosition {
  std::int32_t Line = 1;
  std::int32_t Column = 1;
};

// The expat error code of a failed parse and where expat stopped: lines
// counted from 1, columns from 0.
struct TParseError {
  std::int32_t Code = 0;
  std::int32_t Line = 1;
  std::int32_t Column = 1;
};

// What a parser accepts of a document type declaration (<!DOCTYPE ...>).
enum class TDoctypePolicy {
  // A declaration without an internal subset is passed over; one with an
  // internal subset (entity and attribute-default declarations) is refused.
  RefuseInternalSubset,
  // Any declaration is refused. For files that the program writes itself and
  // that never hold one: the project's item blocks and the files read by the
  // translation model.
  RefuseAny,
};

// What a parser makes of the white space of character data outside CDATA
// sections.
enum class TWhiteSpacePolicy {
  // Collapsed as the object model holds character data; white space alone
  // between elements is dropped.
  Collapse,
  // Kept as the document gives it, line ends made CR LF as in CDATA sections:
  // for texts whose line breaks and outer blanks are their own (a
  // translator's multi-line text). Text that collapsing would change is held
  // in a CDATA section, as an element built with such a text holds it.
  Keep,
};

// Builds a document from XML text with expat. One parser reads one document.
// Malformed text gives no document (null) and leaves the error for
// GetErrorPosition and GetErrorString. Documents are untrusted: external
// entities are never read, a document type declaration is refused as
// Doctype says, and so is element nesting deeper than MaxDepth.
// Behind an accepted declaration, a reference in a text to an entity that
// only its unread external subset could declare is refused rather than
// dropped; expat drops such a reference in an attribute value without a
// word, so a reader that must lose nothing refuses every declaration.
//
// Readers of the project's own files refuse every declaration:
//   XML::TParser Parser(XML::TDoctypePolicy::RefuseAny);
class TParser : public TCopyProtected {
public:
  static constexpr int MaxDepth = 1024;

  explicit TParser(TDoctypePolicy Doctype = TDoctypePolicy::RefuseInternalSubset,
                   TWhiteSpacePolicy WhiteSpace = TWhiteSpacePolicy::Collapse);
  ~TParser() override;

  // Each returns a document owned by the caller, or null.
  virtual TDocument* Parse(std::istream& Stream);
  // A file that cannot be opened raises FileUtils::EFileError; an empty one
  // is malformed text.
  virtual TDocument* ParseFile(const std::string& FileName);
  virtual TDocument* ParseString(const std::string& Text);
  // Text into Index in place of a document (XMLIndex.h): the same elements,
  // refused for the same reasons with the same error. False when Text is
  // malformed; Index then holds no element. Unlike a document, an index may
  // be read by one parser again and again: each index parse starts afresh,
  // with the memory of the last.
  virtual bool ParseIndex(const std::string& Text, TElementIndex& Index);
  // An index parse of a text that the caller writes straight into the
  // parser's own buffer (a decompressor), so that it is never copied:
  // GetBuffer gives room for Size bytes (null when there is no memory for
  // them), and ParseBuffer reads the Size bytes written there as ParseIndex
  // reads a string.
  virtual char* GetBuffer(std::size_t Size);
  virtual bool ParseBuffer(std::size_t Size, TElementIndex& Index);

  virtual TParseError GetErrorPosition() const;
  // Expat's text for the last error; empty when there is none.
  virtual std::string GetErrorString() const;

private:
  Memory::TImplPointer<XMLImpl::TParserImpl> MImpl;
};

} // namespace XML

#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace XMLImpl {
class TParserImpl;
}

namespace XML {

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

// Builds a document from XML text with expat. One parser reads one document.
// Malformed text gives no document (null) and leaves the error for
// GetErrorPosition and GetErrorString. Documents are untrusted: external
// entities are never read, a document type declaration with an internal
// subset is refused, and so is element nesting deeper than MaxDepth.
class TParser : public TCopyProtected {
public:
  static constexpr int MaxDepth = 1024;

  TParser();
  ~TParser() override;

  // Each returns a document owned by the caller, or null.
  virtual TDocument* Parse(std::istream& Stream);
  // A file that cannot be opened raises FileUtils::EFileError; an empty one
  // is malformed text.
  virtual TDocument* ParseFile(const std::string& FileName);
  virtual TDocument* ParseString(const std::string& Text);

  virtual TParseError GetErrorPosition() const;
  // Expat's text for the last error; empty when there is none.
  virtual std::string GetErrorString() const;

private:
  XMLImpl::TParserImpl* MImpl;
};

} // namespace XML

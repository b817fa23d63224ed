// The parser front-end on untrusted text: it either refuses the text or gives
// a document, and then every form the writer gives of that document parses
// again and is written again the same, so a save and an open change nothing.
// The element index holds what the document holds, or refuses the text with
// the same error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "Include/Cpp/Xml/XMLParser.h"
#include "Include/Cpp/Xml/XMLUtils.h"
#include "tests/support/IndexedParse.h"

namespace {

std::string WriteIn(int Form, const XML::TDocument& Document) {
  std::ostringstream Stream;
  if (Form == 0)
    Stream << Document;
  else
    Document.Write(Stream, "", true, Form == 1);
  return Stream.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  XML::TParser Parser;
  std::unique_ptr<XML::TDocument> Document(Parser.ParseString(Text));
  {
    // The stream source reads in pieces and must agree.
    std::istringstream Stream(Text);
    XML::TParser StreamParser;
    std::unique_ptr<XML::TDocument> FromStream(StreamParser.Parse(Stream));
    if (bool(FromStream) != bool(Document))
      std::abort();
  }
  {
    // Refusing every document type declaration accepts nothing more.
    XML::TParser Strict(XML::TDoctypePolicy::RefuseAny);
    std::unique_ptr<XML::TDocument> FromStrict(Strict.ParseString(Text));
    if (FromStrict && !Document)
      std::abort();
  }
  for (const XML::TDoctypePolicy Doctype :
       {XML::TDoctypePolicy::RefuseInternalSubset, XML::TDoctypePolicy::RefuseAny})
    if (!TestSupport::IndexedParse::Compare(Text, Doctype).empty())
      std::abort(); // the index and the tree disagree
  if (!Document) {
    if (Parser.GetErrorString().empty() || Parser.GetErrorPosition().Code == 0)
      std::abort(); // a failure without its description
    return 0;
  }

  for (int Form = 0; Form < 3; ++Form) {
    const std::string Written = WriteIn(Form, *Document);
    XML::TParser Again;
    std::unique_ptr<XML::TDocument> Reread(Again.ParseString(Written));
    if (!Reread)
      std::abort(); // a written document that does not parse
    if (WriteIn(Form, *Reread) != Written)
      std::abort(); // a value changed on the way
  }

  if (const XML::TElement* Root = Document->GetRootElement()) {
    std::unique_ptr<XML::TElement> Clone(XML::CloneElement(*Root));
    std::ostringstream Original, Copy;
    Root->Write(Original, "", true, false);
    Clone->Write(Copy, "", true, false);
    if (Original.str() != Copy.str() || Clone->GetText() != Root->GetText())
      std::abort();
  }
  return 0;
}

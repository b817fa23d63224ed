#pragma once

// An item element as the project reads it from a block: text parsed into an
// index of its own, which stands for its root element while the object lives.

#include <memory>
#include <stdexcept>
#include <string>

#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLParser.h"

namespace ItemTests {

class TParsed {
public:
  // Text that does not parse fails the test that made it.
  explicit TParsed(const std::string& Text) : MIndex(std::make_unique<XML::TElementIndex>()) {
    XML::TParser Parser(XML::TDoctypePolicy::RefuseAny);
    if (!Parser.ParseIndex(Text, *MIndex))
      throw std::runtime_error("test text does not parse: " + Text);
  }

  XML::TIndexedElement Root() const { return MIndex->GetRootElement(); }
  operator XML::TIndexedElement() const { return Root(); }

private:
  std::unique_ptr<XML::TElementIndex> MIndex;
};

} // namespace ItemTests

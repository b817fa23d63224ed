#pragma once

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "tests/support/ExpectRaised.h"

namespace XmlTest {

// The text Node writes in the given form.
template <class TNodeClass>
std::string Written(const TNodeClass& Node, bool Compact, bool LineBreaks,
                    const std::string& Indent = "") {
  std::ostringstream Stream;
  Node.Write(Stream, Indent, Compact, LineBreaks);
  return Stream.str();
}

// The text Node writes in the compact form without line breaks.
template <class TNodeClass> std::string OneLine(const TNodeClass& Node) {
  return Written(Node, true, false);
}

} // namespace XmlTest

// Runs Statement and expects it to throw Class with Message, raised through
// Function in Module.
#define EXPECT_XML_ERROR(Statement, Class, MessageText, FunctionText, ModuleText)                  \
  do {                                                                                             \
    EXPECT_RAISED(Statement, Class, MessageText, FunctionText, ModuleText);                        \
    EXPECT_EQ(::Exceptions::GetLastExceptionInfo().GetExceptionName(), Class::ClassName);          \
  } while (false)

#define EXPECT_ELEMENT_ERROR(Statement, MessageText)                                               \
  EXPECT_XML_ERROR(Statement, XML::EElementError, MessageText, "TElementImpl::InvalidOp",          \
                   "Include/Cpp/Xml/XMLDocument")

#pragma once

// Fixtures of the item tests: a project in a scratch folder with one text
// list and one form, the test whether an operation reached the project as a
// change, and elements parsed from text and written as text.

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "tests/Translation/ParsedElement.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

namespace ItemTests {

// The element of Text as the project reads it from a block.
inline TParsed Parse(const std::string& Text) {
  return TParsed(Text);
}

// The element in the compact form without line breaks.
inline std::string Written(const XML::TElement& Element) {
  std::ostringstream Stream;
  Element.Write(Stream, "", true, false);
  return Stream.str();
}

// Runs Statement and gives the message of the EInvalidFile it raises; the
// empty text when it raises none.
inline std::string InvalidFileMessage(const std::function<void()>& Statement) {
  try {
    Statement();
  } catch (const Translation::EInvalidFile& Error) {
    return Error.what();
  }
  return std::string();
}

class ItemTest : public ::testing::Test {
protected:
  ItemTest() : Project(std::make_unique<Translation::TTranslationProject>(Path(), "en")) {
    Project->AddLanguage("de");
    Project->AddLanguage("fr");
    Project->AddTextList();
    Project->AddForm("Main");
  }

  std::string Path() const { return Folder / "p.ctrprj"; }
  TranslationImpl::TTranslationProjectImpl& Impl() { return *Project->GetImpl(); }
  Translation::TTextListPointer List() { return Project->GetTextList(0); }
  Translation::TFormPointer Form() { return Project->GetForm(0); }

  // A new image of the project's pool, stored through the text list's image
  // list; its identifier.
  int AddImage() {
    Translation::TImageData Data(new FileUtils::TDataBuffer(4));
    const int ID = TestSupport::ValueOr(List()->GetImageList()->Add(Data, "shot"), 0);
    EXPECT_GE(ID, 1);
    return ID;
  }

  // True when Statement reported a change that reached the project.
  bool Reported(const std::function<void()>& Statement) {
    EXPECT_TRUE(Impl().Save());
    Impl().ClearModified();
    Statement();
    return Impl().IsModified();
  }

  void Reopen() {
    Project->Close();
    Project.reset();
    Project = std::make_unique<Translation::TTranslationProject>(Path());
  }

  TestSupport::TScratchFolder Folder;
  std::unique_ptr<Translation::TTranslationProject> Project;
};

} // namespace ItemTests

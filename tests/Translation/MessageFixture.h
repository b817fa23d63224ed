#pragma once

// A project to hold messages, and message lists whose owner counts the
// changes they report.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "tests/Translation/ParsedElement.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/support/ScratchFolder.h"

namespace MessageTests {

class TCountingOwner : public TranslationImpl::TMessageListManager {
public:
  explicit TCountingOwner(TranslationImpl::TTranslationProjectImpl& Project) : MProject(Project) {}
  void MessageListChanged(TranslationImpl::TMessageListImpl*) override { ++Changes; }
  TranslationImpl::TTranslationProjectImpl* GetTranslationProjectImpl() override {
    return &MProject;
  }
  const TranslationImpl::TTranslationProjectImpl* GetTranslationProjectImpl() const override {
    return &MProject;
  }

  int Changes = 0;

private:
  TranslationImpl::TTranslationProjectImpl& MProject;
};

// The element of Text as the project reads it from a block.
inline ItemTests::TParsed ParseElement(const std::string& Text) {
  return ItemTests::TParsed(Text);
}

// The element as compact XML text.
inline std::string ElementText(const XML::TElement& Element) {
  std::ostringstream Stream;
  Element.Write(Stream, "", true, false);
  return Stream.str();
}

class MessageFixture : public ::testing::Test {
protected:
  MessageFixture() { Open(std::make_unique<Translation::TTranslationProject>(Path(), "en")); }

  std::string Path() const { return Folder / "p.ctrprj"; }
  TranslationImpl::TTranslationProjectImpl& Impl() { return *Project->GetImpl(); }

  // A list outside the project's own, whose changes Owner counts.
  std::unique_ptr<TranslationImpl::TMessageListImpl> NewList() {
    return std::make_unique<TranslationImpl::TMessageListImpl>(Owner.get());
  }
  std::unique_ptr<TranslationImpl::TMessageListImpl> ReadList(const std::string& Text) {
    return std::make_unique<TranslationImpl::TMessageListImpl>(Owner.get(), ParseElement(Text));
  }

  void Reopen() {
    Project->Close();
    Open(nullptr);
    Open(std::make_unique<Translation::TTranslationProject>(Path()));
  }

  // The project opened from a file of the format before IDRefs, whose items
  // may come without them.
  void ReopenAsOlderFormat() {
    Project->Close();
    Open(nullptr);
    ProjectFiles::Patch(Path(), 10, 200602, 4);
    Open(std::make_unique<Translation::TTranslationProject>(Path()));
  }

  TestSupport::TScratchFolder Folder;
  std::unique_ptr<Translation::TTranslationProject> Project;
  std::unique_ptr<TCountingOwner> Owner;

private:
  void Open(std::unique_ptr<Translation::TTranslationProject> Opened) {
    Owner.reset();
    Project = std::move(Opened);
    if (Project)
      Owner = std::make_unique<TCountingOwner>(Impl());
  }
};

} // namespace MessageTests

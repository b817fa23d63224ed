// Arbitrary text read as an item element, as the project reads an item block:
// a Component element by a form, any other root by a text list. The reader
// either refuses it as an invalid file or builds an item whose element, read
// again, gives the same element. Nothing else may happen: no crash, no fatal
// error, no other exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "tests/support/ScratchFile.h"

namespace {

// The owner of the lists read here: the project's, without a record of them.
class TOwner final : public TranslationImpl::TTextListManager {
public:
  explicit TOwner(TranslationImpl::TTranslationProjectImpl& Project) : MProject(Project) {}
  void TextListChanged(TranslationImpl::TTextListImpl*) override {}
  TranslationImpl::TTranslationProjectImpl* GetTranslationProjectImpl() override {
    return &MProject;
  }
  const TranslationImpl::TTranslationProjectImpl* GetTranslationProjectImpl() const override {
    return &MProject;
  }

private:
  TranslationImpl::TTranslationProjectImpl& MProject;
};

// One project for the whole run, with a form for the components.
struct TFixture {
  TFixture() : Scratch("itemelement-fuzz-") {
    std::remove(Scratch.Path().c_str());
    Project = std::make_unique<Translation::TTranslationProject>(Scratch.Path(), "en");
    Project->AddForm("Form");
    Owner = std::make_unique<TOwner>(*Project->GetImpl());
  }

  TestSupport::TScratchFile Scratch;
  std::unique_ptr<Translation::TTranslationProject> Project;
  std::unique_ptr<TOwner> Owner;
};

std::string Written(const XML::TElement& Element) {
  std::ostringstream Stream;
  Element.Write(Stream, "", true, true);
  return Stream.str();
}

// The element read back from its text as the project reads a block; true when
// it parses.
bool Reread(const std::string& Text, XML::TElementIndex& Index) {
  XML::TParser Parser(XML::TDoctypePolicy::RefuseAny);
  return Parser.ParseIndex(Text, Index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TFixture Fixture;
  XML::TElementIndex Index;
  if (!Reread(std::string(reinterpret_cast<const char*>(Data), Size), Index))
    return 0;
  const XML::TIndexedElement Root = Index.GetRootElement();
  // What the reader accepts and writes, it reads again: a refusal there
  // escapes and is a finding.
  XML::TElementIndex Again;
  if (Root.GetName() == "Component") {
    TranslationImpl::TFormImpl* Form = Fixture.Project->GetForm(0)->GetImpl();
    std::unique_ptr<TranslationImpl::TComponentImpl> Component;
    try {
      Component = std::make_unique<TranslationImpl::TComponentImpl>(Form, Root);
    } catch (const Translation::EInvalidFile&) {
      return 0;
    }
    const std::string Element = Written(*Component->GetElement());
    if (!Reread(Element, Again))
      std::abort();
    TranslationImpl::TComponentImpl Read(Form, Again.GetRootElement());
    if (Written(*Read.GetElement()) != Element)
      std::abort();
  } else {
    std::unique_ptr<TranslationImpl::TTextListImpl> List;
    try {
      List = std::make_unique<TranslationImpl::TTextListImpl>(Fixture.Owner.get(), Root);
    } catch (const Translation::EInvalidFile&) {
      return 0;
    }
    const std::string Element = Written(*List->GetElement());
    // The list goes first: its texts and image list leave the registries.
    List.reset();
    if (!Reread(Element, Again))
      std::abort();
    TranslationImpl::TTextListImpl Read(Fixture.Owner.get(), Again.GetRootElement());
    if (Written(*Read.GetElement()) != Element)
      std::abort();
  }
  return 0;
}

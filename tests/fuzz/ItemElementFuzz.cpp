// Arbitrary text read as an item element: a Component element by a form, any
// other root by a text list. The reader either refuses it as an invalid file
// or builds an item whose element, read again, gives the same element.
// Nothing else may happen: no crash, no fatal error, no other exception.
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
#include "Include/Cpp/Xml/XMLParser.h"
#include "Include/Cpp/Xml/XMLUtils.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TFixture Fixture;
  XML::TParser Parser(XML::TDoctypePolicy::RefuseAny);
  std::unique_ptr<XML::TDocument> Document(
      Parser.ParseString(std::string(reinterpret_cast<const char*>(Data), Size)));
  if (Document == nullptr || Document->GetRootElement() == nullptr)
    return 0;
  XML::TElement* Root = Document->ReleaseRootElement();
  // What the reader accepts and writes, it reads again: a refusal there
  // escapes and is a finding.
  if (Root->GetName() == "Component") {
    TranslationImpl::TFormImpl* Form = Fixture.Project->GetForm(0)->GetImpl();
    std::unique_ptr<TranslationImpl::TComponentImpl> Component;
    try {
      Component = std::make_unique<TranslationImpl::TComponentImpl>(Form, Root);
    } catch (const Translation::EInvalidFile&) {
      return 0;
    }
    const std::string Element = Written(*Component->GetElement());
    TranslationImpl::TComponentImpl Again(Form, XML::CloneElement(*Component->GetElement()));
    if (Written(*Again.GetElement()) != Element)
      std::abort();
  } else {
    std::unique_ptr<TranslationImpl::TTextListImpl> List;
    try {
      List = std::make_unique<TranslationImpl::TTextListImpl>(Fixture.Owner.get(), Root);
    } catch (const Translation::EInvalidFile&) {
      return 0;
    }
    const std::string Element = Written(*List->GetElement());
    XML::TElement* Copy = XML::CloneElement(*List->GetElement());
    // The list goes first: its texts and image list leave the registries.
    List.reset();
    TranslationImpl::TTextListImpl Again(Fixture.Owner.get(), Copy);
    if (Written(*Again.GetElement()) != Element)
      std::abort();
  }
  return 0;
}

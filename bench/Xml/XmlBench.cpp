// Parsing a 10 MB document of project-like elements into the object model,
// writing it, the memory the model takes, and element copies.
// Targets: parsing 40 MB/s or more, writing 80 MB/s or more, the model under
// 8 times the document's size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <sstream>
#include <string>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "Include/Cpp/Xml/XMLUtils.h"

namespace {

constexpr std::size_t DocumentSize = 10 * 1024 * 1024;

// A component as a form stores it: identifiers, flags, captions and hints
// in three languages, versions and a highlight rectangle.
XML::TElement* Component(int IDRef) {
  auto* Element = new XML::TElement("Component");
  const std::string Number = IntToString(IDRef);
  Element->AddAttribute("IDRef", Number);
  Element->AddAttribute("ID", "ButtonApply" + Number);
  Element->AddAttribute("Type", "TButton");
  if (IDRef % 3 == 0)
    Element->AddAttribute("Enabled", "FALSE");
  Element->AddElement("Caption", "&Apply");
  Element->AddElement("Caption", "\xC3\x9C&bernehmen")->AddAttribute("Lang", "DE");
  Element->AddElement("Caption", "&Appliquer")->AddAttribute("Lang", "FR");
  Element->AddElement("Hint", "Applies the changes and keeps the dialog open");
  Element
      ->AddElement("Hint", "\xC3\x9C"
                           "bernimmt die \xC3\x84nderungen, der Dialog bleibt offen")
      ->AddAttribute("Lang", "DE");
  if (IDRef % 4 == 0)
    Element->AddElement("Note", "Line one\r\n  indented line two");
  Element->AddElement("Version")->AddAttribute("Value", "3");
  XML::TElement* Version = Element->AddElement("Version");
  Version->AddAttribute("Value", "2");
  Version->AddAttribute("Lang", "DE");
  XML::TElement* Rect = Element->AddElement("ImageRect");
  Rect->AddAttribute("Left", IntToString(IDRef % 500));
  Rect->AddAttribute("Top", "20");
  Rect->AddAttribute("Right", "110");
  Rect->AddAttribute("Bottom", "45");
  return Element;
}

// Forms of components until the text, written as the project writes its
// blocks (compact with line breaks), reaches the size.
const std::string& ProjectText() {
  static const std::string Text = [] {
    auto* Root = new XML::TElement("Project");
    XML::TDocument Document(Root);
    std::size_t Size = 0;
    int IDRef = 1;
    while (Size < DocumentSize) {
      XML::TElement* Form = Root->AddElement("Form");
      Form->AddAttribute("IDRef", IntToString(IDRef++));
      Form->AddAttribute("ID", "FormOptions" + IntToString(IDRef));
      Form->AddElement("Caption", "Options");
      for (int Index = 0; Index < 50; ++Index) {
        XML::TElement* Element = Component(IDRef++);
        Form->AddElement(Element);
        std::ostringstream Stream;
        Element->Write(Stream, "", true, true);
        Size += Stream.str().size() + 1;
      }
    }
    std::ostringstream Stream;
    Document.Write(Stream, "", true, true);
    return Stream.str();
  }();
  return Text;
}

std::unique_ptr<XML::TDocument> Parsed(const std::string& Text) {
  XML::TParser Parser;
  std::unique_ptr<XML::TDocument> Document(Parser.ParseString(Text));
  if (!Document)
    std::abort();
  return Document;
}

// Times parsing Text into the model; freeing the model is not timed.
void TimeParsing(benchmark::State& State, const std::string& Text) {
  for (auto _ : State) {
    auto Document = Parsed(Text);
    benchmark::DoNotOptimize(Document.get());
    State.PauseTiming();
    Document.reset();
    State.ResumeTiming();
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Text.size()));
}

void BM_ParseDocument(benchmark::State& State) {
  const std::string& Text = ProjectText();
  TimeParsing(State, Text);
  State.counters["DocumentMB"] = double(Text.size()) / (1024 * 1024);
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_ModelMemory(benchmark::State& State) {
  const std::string& Text = ProjectText();
  double Ratio = 0;
  for (auto _ : State) {
    malloc_trim(0);
    const std::size_t Before = mallinfo2().uordblks;
    auto Document = Parsed(Text);
    const std::size_t After = mallinfo2().uordblks;
    Ratio = double(After - Before) / double(Text.size());
  }
  State.counters["ModelPerDocumentByte"] = Ratio;
  if (Ratio >= 8)
    State.SkipWithError("the model takes 8 times the document's size or more");
}
BENCHMARK(BM_ModelMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteDocument(benchmark::State& State) {
  auto Document = Parsed(ProjectText());
  const bool Indented = State.range(0) == 1;
  std::size_t Written = 0;
  for (auto _ : State) {
    std::ostringstream Stream;
    if (Indented)
      Stream << *Document;
    else
      Document->Write(Stream, "", true, true);
    Written = Stream.tellp();
    benchmark::DoNotOptimize(Written);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Written));
  State.SetLabel(Indented ? "indented" : "compact with line breaks");
}
BENCHMARK(BM_WriteDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Shapes an untrusted document may take, 3 MB each: 1.4 million empty
// elements 1023 levels deep, and names of 20,000 different CJK characters.
const std::string& HostileText(int Shape) {
  static const std::string Deep = [] {
    const int Depth = 1023;
    std::string Text;
    for (int Level = 0; Level < Depth; ++Level)
      Text += "<e>";
    for (int Index = 0; Index < 700000; ++Index)
      Text += "<a/>";
    for (int Level = 0; Level < Depth; ++Level)
      Text += "</e>";
    return Text;
  }();
  static const std::string Names = [] {
    std::string Text = "<r>";
    for (unsigned Index = 0; Index < 400000; ++Index) {
      const unsigned CodePoint = 0x4E00 + Index % 20000;
      Text += "<a";
      Text += static_cast<char>(0xE0 | (CodePoint >> 12));
      Text += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
      Text += static_cast<char>(0x80 | (CodePoint & 0x3F));
      Text += "/>";
    }
    return Text + "</r>";
  }();
  return Shape == 0 ? Deep : Names;
}

void BM_ParseHostileShape(benchmark::State& State) {
  TimeParsing(State, HostileText(static_cast<int>(State.range(0))));
  State.SetLabel(State.range(0) == 0 ? "deep and wide" : "distinct non-ASCII names");
}
BENCHMARK(BM_ParseHostileShape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CloneComponent(benchmark::State& State) {
  std::unique_ptr<XML::TElement> Element(Component(4));
  for (auto _ : State) {
    std::unique_ptr<XML::TElement> Clone(XML::CloneElement(*Element));
    benchmark::DoNotOptimize(Clone.get());
  }
}
BENCHMARK(BM_CloneComponent);

} // namespace

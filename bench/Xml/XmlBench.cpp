// Parsing a 10 MB document of project-like elements into the object model,
// writing it, the memory the model takes, element copies, and values of many
// megabytes through every road of the parser.
// Targets: parsing 40 MB/s or more, writing 80 MB/s or more, the model under
// 8 times the document's size (forms of components and text lists, as the
// project's item blocks hold them), a large value at 10 MB/s or more (its
// cost linear in its size).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <vector>

#include <iterator>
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

// A text list as the project stores it in an item block: many small Text
// elements, each with identifiers, the texts of a user interface in three
// languages and their versions, until the text reaches the size.
const std::string& TextListText() {
  static const char* const Texts[][3] = {
      {"Saved", "Gespeichert", "Enregistr\xC3\xA9"},
      {"&File", "&Datei", "&Fichier"},
      {"Open...",
       "\xC3\x96"
       "ffnen...",
       "Ouvrir..."},
      {"Do you want to save the changes?",
       "M\xC3\xB6"
       "chten Sie die \xC3\x84nderungen speichern?",
       "Voulez-vous enregistrer les modifications ?"},
      {"Cancel", "Abbrechen", "Annuler"},
      {"The file could not be found.", "Die Datei wurde nicht gefunden.",
       "Le fichier est introuvable."},
      {"Replace &all", "&Alle ersetzen", "Tout &remplacer"},
      {"Ready", "Bereit", "Pr\xC3\xAAt"},
      {"Page %d of %d", "Seite %d von %d", "Page %d sur %d"},
      {"Search text not found", "Suchtext nicht gefunden", "Texte introuvable"},
      {"Options", "Optionen", "Options"},
      {"Undo",
       "R\xC3\xBC"
       "ckg\xC3\xA4ngig",
       "Annuler"},
  };
  static const std::string Text = [] {
    auto* Root = new XML::TElement("TextList");
    XML::TDocument Document(Root);
    Root->AddAttribute("IDRef", "1");
    Root->AddAttribute("Label", "Messages of the main window");
    std::size_t Size = 0;
    for (int IDRef = 2; Size < DocumentSize; ++IDRef) {
      const std::string Number = IntToString(IDRef);
      const auto& Values = Texts[IDRef % std::size(Texts)];
      XML::TElement* Text = Root->AddElement("Text");
      Text->AddAttribute("IDRef", Number);
      Text->AddAttribute("ID", "TextMain" + Number);
      if (IDRef % 5 == 0)
        Text->AddAttribute("Label", "Status line");
      if (IDRef % 7 == 0)
        Text->AddAttribute("Link", IntToString(IDRef - 3));
      Text->AddElement("Txt", Values[0]);
      Text->AddElement("Txt", Values[1])->AddAttribute("Lang", "DE");
      Text->AddElement("Txt", Values[2])->AddAttribute("Lang", "FR");
      if (IDRef % 3 == 0)
        Text->AddElement("Note", "Keep it short")->AddAttribute("Lang", "DE");
      Text->AddElement("Version")->AddAttribute("Value", "4");
      XML::TElement* German = Text->AddElement("Version");
      German->AddAttribute("Value", "3");
      German->AddAttribute("Lang", "DE");
      XML::TElement* French = Text->AddElement("Version");
      French->AddAttribute("Value", "1");
      French->AddAttribute("Lang", "FR");
      std::ostringstream Stream;
      Text->Write(Stream, "", true, true);
      Size += Stream.str().size() + 1;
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

// Bytes the program holds from the heap, mapped blocks included.
std::size_t HeapInUse() {
  const struct mallinfo2 Info = mallinfo2();
  return Info.uordblks + Info.hblkhd;
}

void BM_ModelMemory(benchmark::State& State) {
  const std::string& Text = State.range(0) == 0 ? ProjectText() : TextListText();
  double Ratio = 0;
  for (auto _ : State) {
    malloc_trim(0);
    const std::size_t Before = HeapInUse();
    auto Document = Parsed(Text);
    const std::size_t After = HeapInUse();
    Ratio = double(After - Before) / double(Text.size());
  }
  State.counters["ModelPerDocumentByte"] = Ratio;
  State.SetLabel(State.range(0) == 0 ? "forms of components" : "text list");
  if (Ratio >= 8)
    State.SkipWithError(
        ("the model takes " + std::to_string(Ratio) + " times the document's size").c_str());
}
BENCHMARK(BM_ModelMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The process's resident memory, in MiB.
double ResidentMiB() {
  std::ifstream In("/proc/self/statm");
  long Pages = 0;
  long Resident = 0;
  In >> Pages >> Resident;
  return double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// Five copies of the 10 MB document freed while a small document lives: the
// node pool gives their memory back instead of keeping it for the session.
void BM_MemoryAfterLargeDocumentsFreed(benchmark::State& State) {
  const std::string& Text = ProjectText();
  const auto Small = Parsed("<Small><Kept Value='1'/></Small>");
  double Before = 0;
  double Peak = 0;
  double After = 0;
  for (auto _ : State) {
    Before = ResidentMiB();
    {
      std::vector<std::unique_ptr<XML::TDocument>> Documents;
      for (int Copy = 0; Copy < 5; ++Copy)
        Documents.push_back(Parsed(Text));
      Peak = ResidentMiB();
    }
    After = ResidentMiB();
  }
  benchmark::DoNotOptimize(Small.get());
  State.counters["before_MiB"] = Before;
  State.counters["peak_MiB"] = Peak;
  State.counters["after_MiB"] = After;
}
BENCHMARK(BM_MemoryAfterLargeDocumentsFreed)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// Fails the benchmark when Bytes took longer than a linear cost allows.
void ExpectLinearCost(benchmark::State& State, std::size_t Bytes, double Seconds) {
  const double BytesPerSecond = double(Bytes) / Seconds;
  State.counters["MBPerSecond"] = BytesPerSecond / 1e6;
  if (BytesPerSecond < 10e6)
    State.SkipWithError(
        ("a large value read at " + std::to_string(BytesPerSecond / 1e6) + " MB/s, under 10 MB/s")
            .c_str());
}

// A document of one value of Size bytes: an attribute, a comment, a text, a
// CDATA section or a processing instruction.
std::string LargeValueDocument(int Kind, std::size_t Size) {
  static const char* const Around[][2] = {
      {"<a v='", "'/>"},           {"<a><!--", "--></a>"}, {"<a>", "</a>"},
      {"<a><![CDATA[", "]]></a>"}, {"<a><?p ", "?></a>"},
  };
  std::string Value(Size, 'v');
  for (std::size_t Index = 79; Index < Size; Index += 80)
    Value[Index] = ' ';
  return Around[Kind][0] + Value + Around[Kind][1];
}

const char* const ValueKinds[] = {"attribute", "comment", "text", "CDATA section",
                                  "processing instruction"};

// 10 MB values through the string road and the stream road (which reads in
// pieces; a value longer than a piece must not be read again and again).
void BM_ParseLargeValue(benchmark::State& State) {
  const int Kind = static_cast<int>(State.range(0));
  const bool FromStream = State.range(1) == 1;
  const std::string Text = LargeValueDocument(Kind, 10 * 1000 * 1000);
  double Seconds = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    XML::TParser Parser;
    std::unique_ptr<XML::TDocument> Document;
    if (FromStream) {
      std::istringstream Stream(Text);
      Document.reset(Parser.Parse(Stream));
    } else {
      Document.reset(Parser.ParseString(Text));
    }
    if (!Document)
      std::abort();
    Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    State.PauseTiming();
    Document.reset();
    State.ResumeTiming();
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Text.size()));
  State.SetLabel(std::string(ValueKinds[Kind]) + (FromStream ? ", stream" : ", string"));
  ExpectLinearCost(State, State.iterations() * Text.size(), Seconds);
}
BENCHMARK(BM_ParseLargeValue)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// An element with an attribute of 1 to 16 MiB copied (written and parsed
// again through the stream road); the fit shows the cost linear in the size.
void BM_CloneLargeAttribute(benchmark::State& State) {
  const auto Size = static_cast<std::size_t>(State.range(0));
  XML::TElement Element("Text");
  Element.AddAttribute("Label", std::string(Size, 'l'));
  double Seconds = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    std::unique_ptr<XML::TElement> Clone(XML::CloneElement(Element));
    benchmark::DoNotOptimize(Clone.get());
    Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  State.SetComplexityN(static_cast<std::int64_t>(Size));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Size));
  ExpectLinearCost(State, State.iterations() * Size, Seconds);
}
BENCHMARK(BM_CloneLargeAttribute)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

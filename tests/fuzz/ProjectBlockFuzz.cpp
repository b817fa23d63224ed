// Arbitrary XML in the item blocks of a valid project file. The input is a
// list of texts separated by NUL bytes; the i-th replaces the i-th XML block
// of a project made at start (the project information, the image pool, every
// form, text list and message list, in block order), an empty one keeps the
// block as it is. Each text is compressed and stored as a block of its own,
// so the mutations reach the item readers past the Huffman layer.
//
// The open either refuses the file as invalid or gives a project that can be
// walked, edited (links followed, items, languages and images erased), saved
// and opened again. Nothing else may happen: no crash, no fatal error, no
// other exception.
//
// GLOSSDESK_WRITE_SEED=<file> writes the blocks of the project made at start
// as one input and exits, to seed the corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/Compression/Huffman.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/Translation/ProjectTour.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFile.h"

namespace {

using TestSupport::FileBytes::Load;
using TestSupport::FileBytes::Store;

std::string ReadFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
  Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!Stream)
    std::abort();
}

struct TBlock {
  std::size_t TableEntry; // offset of its entry inside the table block
  std::string Text;
};

// The project made at start: a bit of everything the readers know.
struct TBase {
  TBase() : Scratch("projectblock-fuzz-") {
    std::remove(Scratch.Path().c_str());
    {
      Translation::TTranslationProject Project(Scratch.Path(), "en");
      ProjectTour::AddEveryItem(Project);
      Project.Close();
    }
    Bytes = ReadFile(Scratch.Path());
    const std::size_t Table = Load(Bytes, 103, 6);
    const std::uint64_t Count = Load(Bytes, Table, 4);
    Compression::THuffman Huffman;
    for (std::uint64_t Index = 0; Index < Count; ++Index) {
      const std::size_t Entry = Table + 4 + 15 * Index;
      const std::size_t Position = Load(Bytes, Entry + 4, 6);
      const std::size_t Size = Load(Bytes, Entry + 10, 4);
      try {
        const std::string Text = Huffman.Decompress(Bytes.substr(Position, Size));
        if (Text.compare(0, 5, "<?xml") == 0)
          Blocks.push_back({4 + 15 * Index, Text});
      } catch (...) {
        // The image bytes and the lists of block numbers.
      }
    }
    if (Blocks.size() < 5)
      std::abort();
  }

  // The project with the texts in place of its XML blocks.
  std::string With(const std::vector<std::string>& Texts) const {
    const std::size_t TablePosition = Load(Bytes, 103, 6);
    std::string TableBlock = Bytes.substr(TablePosition);
    std::string Result = Bytes.substr(0, TablePosition);
    for (std::size_t Index = 0; Index < Texts.size() && Index < Blocks.size(); ++Index) {
      if (Texts[Index].empty())
        continue;
      Compression::THuffman Huffman;
      int Length = 0;
      std::unique_ptr<unsigned char[]> Data(Huffman.Compress(Texts[Index], Length));
      Store(TableBlock, Blocks[Index].TableEntry + 4, Result.size(), 6);
      Store(TableBlock, Blocks[Index].TableEntry + 10, static_cast<std::uint64_t>(Length), 4);
      Result.append(reinterpret_cast<const char*>(Data.get()), static_cast<std::size_t>(Length));
    }
    Store(Result, 103, Result.size(), 6);
    Result += TableBlock;
    Store(Result, 14, Result.size(), 6);
    Store(Result, 20, 0, 8); // no checksum
    return Result;
  }

  TestSupport::TScratchFile Scratch;
  std::string Bytes;
  std::vector<TBlock> Blocks;
};

const TBase& Base() {
  static const TBase Instance;
  return Instance;
}

// Edits that reach every registry and link: a language, images, the first
// item of each kind.
void Edit(Translation::TTranslationProject& Project) {
  if (Project.FormCount() > 0) {
    Translation::TFormPointer Form = Project.GetForm(0);
    if (Form->GetImageList()->Count() > 0)
      Form->GetImageList()->Erase(0);
    if (Form->ComponentCount() > 0)
      Form->EraseComponent(0);
    if (Form->TextListCount() > 0 && Form->GetTextList(0)->Count() > 0)
      Form->GetTextList(0)->Erase(0);
  }
  if (Project.TextListCount() > 0) {
    Translation::TTextListPointer List = Project.GetTextList(0);
    if (List->GetImageList()->Count() > 0)
      List->GetImageList()->Erase(0);
    if (List->Count() > 0)
      List->Erase(0);
  }
  if (Project.MessageListCount() > 0 && Project.GetMessageList(0)->Count() > 0)
    Project.GetMessageList(0)->Erase(0);
  if (Project.FormCount() > 1)
    Project.EraseForm(1);
  // A value typed in every language of the project.
  Translation::TTextListPointer Added = Project.AddTextList();
  Added->Add();
  Added->Get(0)->SetText(Project.GetDefaultLanguage(), TUnicode("typed"));
  for (int L = 0; L < Project.LanguageCount(); ++L)
    Added->Get(0)->SetText(Project.GetLanguage(L), TUnicode("typed"));
  if (Project.LanguageCount() > 1)
    Project.EraseLanguage(Project.LanguageCount() - 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* SeedPath = std::getenv("GLOSSDESK_WRITE_SEED")) {
    std::string Seed;
    for (std::size_t Index = 0; Index < Base().Blocks.size(); ++Index) {
      if (Index > 0)
        Seed += '\0';
      Seed += Base().Blocks[Index].Text;
    }
    WriteFile(SeedPath, Seed);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const TestSupport::TScratchFile Scratch("projectblock-fuzz-open-");
  std::vector<std::string> Texts(1);
  for (std::size_t Index = 0; Index < Size; ++Index) {
    if (Data[Index] == 0)
      Texts.emplace_back();
    else
      Texts.back() += static_cast<char>(Data[Index]);
  }
  WriteFile(Scratch.Path(), Base().With(Texts));
  bool Opened = false;
  try {
    Translation::TTranslationProject Project(Scratch.Path());
    ProjectTour::Walk(Project);
    Edit(Project);
    ProjectTour::Walk(Project);
    Project.Close();
    Opened = true;
  } catch (const Translation::EInvalidFile&) {
  }
  if (Opened) {
    // What opened and was saved opens again, and can be walked.
    Translation::TTranslationProject Project(Scratch.Path());
    ProjectTour::Walk(Project);
  }
  return 0;
}

// The arena that a project's items keep the texts read from its file in: its
// blocks, and the texts' lives in and beyond the project that read them.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/TextArena.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/SampleProject.h"
#include "tests/support/ScratchFolder.h"

using Translation::TTranslationProject;
using TranslationImpl::TLanguageTexts;
using TranslationImpl::TTextArena;

namespace {

// Blocks of every small size, one after the other: each starts aligned, none
// overlaps another, and what was written to each stands while many more are
// handed out after it, over several chunks.
TEST(TextArenaTest, BlocksAreAlignedApartAndStandWhileMoreAreTaken) {
  TTextArena Arena;
  struct TTaken {
    char* Block;
    std::size_t Size;
  };
  std::vector<TTaken> Taken;
  std::size_t Total = 0;
  for (std::size_t Index = 0; Total < 3 * TTextArena::ChunkSize; ++Index) {
    const std::size_t Size = 1 + Index % 97;
    char* const Block = Arena.Allocate(Size);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(Block) % TTextArena::Alignment, 0u) << Index;
    std::memset(Block, static_cast<int>(Index & 0xFF), Size);
    Taken.push_back({Block, Size});
    Total += Size;
  }
  for (std::size_t Index = 0; Index < Taken.size(); ++Index)
    ASSERT_EQ(std::string(Taken[Index].Block, Taken[Index].Size),
              std::string(Taken[Index].Size, static_cast<char>(Index & 0xFF)))
        << "block " << Index << " was overwritten";
  EXPECT_GE(Arena.GetReservedBytes(), Total);
  EXPECT_LE(Arena.GetReservedBytes(), 2 * Total + TTextArena::ChunkSize);
}

// A block beyond a chunk's size gets a chunk of its own, and the small blocks
// after it still fill the chunk they were filling.
TEST(TextArenaTest, ALargeBlockTakesAChunkOfItsOwn) {
  TTextArena Arena;
  char* const Small = Arena.Allocate(10);
  const std::size_t AfterSmall = Arena.GetReservedBytes();
  const std::size_t LargeSize = 3 * TTextArena::ChunkSize + 5;
  char* const Large = Arena.Allocate(LargeSize);
  std::memset(Large, 'L', LargeSize);
  EXPECT_GE(Arena.GetReservedBytes() - AfterSmall, LargeSize);
  EXPECT_LT(Arena.GetReservedBytes() - AfterSmall, LargeSize + 64 * 1024);
  char* const Next = Arena.Allocate(10);
  EXPECT_LT(Next - Small, static_cast<std::ptrdiff_t>(TTextArena::ChunkSize))
      << "the small block went to the chunk of the small ones";
  EXPECT_EQ(Large[0], 'L');
  EXPECT_EQ(Large[LargeSize - 1], 'L');
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Large) % TTextArena::Alignment, 0u);
}

// Texts stored in an arena read as those the setter stores on the heap,
// equal to them, and a copy of them is the heap's: it outlives the arena.
TEST(TextArenaTest, TextsInAnArenaReadAndCompareAsTheHeapsAndCopiesOutliveIt) {
  const std::string Long(200000, 'x');
  TLanguageTexts Set;
  Set.Set("", TUnicode("word"), "F");
  Set.Set("de", TUnicode(Long), "F");
  TLanguageTexts Copy;
  {
    TTextArena Arena;
    TLanguageTexts::TBuilder Builder;
    Builder.Put("de", Long, "F");
    Builder.Put("", "word", "F");
    TLanguageTexts Stored;
    Builder.StoreIn(Stored, Arena);
    EXPECT_TRUE(Stored == Set);
    EXPECT_EQ(Stored.View(TranslationImpl::KeyOf("de")), Long);
    Copy = Stored;
    // A text set afterwards goes to the heap; the arena's block stays.
    TLanguageTexts Edited = Stored;
    EXPECT_TRUE(Stored.Set("fr", TUnicode("mot"), "F"));
    EXPECT_EQ(Stored.Get("fr").Get(), "mot");
    EXPECT_EQ(Stored.Get("").Get(), "word");
    EXPECT_FALSE(Stored == Edited);
  }
  EXPECT_TRUE(Copy == Set);
  EXPECT_EQ(Copy.Get("de").Get(), Long);
}

void ExpectSample(TTranslationProject& Project, const std::string& Where) {
  using TestSupport::SampleProject::Value;
  ASSERT_EQ(Project.FormCount(), 3) << Where;
  EXPECT_EQ(Project.GetForm(2)->GetComponent(1)->GetCaption("de").Get(), Value("de", 68)) << Where;
  EXPECT_EQ(Project.GetTextList(1)->Get(3)->GetText("nl").Get(), Value("nl", 174)) << Where;
  EXPECT_EQ(Project.GetMessageList(0)->Get(1)->GetMessage("").Get(), Value("", 224)) << Where;
}

// Many projects read from files, open together and closed in another order
// than they were opened: the texts of those still open stay whole, and items
// copied from a closed project into another, or kept as copies, still read
// their texts.
TEST(TextArenaTest, TextsOutliveTheOtherProjectsAndCopiesOutliveTheirProject) {
  TestSupport::TScratchFolder Folder;
  const TestSupport::SampleProject::TSize Size{3, 5, 2, 10, 1, 4};
  const std::string File = Folder / "sample.ctrprj";
  {
    TTranslationProject Made(File, "en");
    TestSupport::SampleProject::Fill(Made, Size);
    Made.Close();
  }
  std::vector<std::unique_ptr<TTranslationProject>> Open;
  for (int Index = 0; Index < 6; ++Index) {
    std::string Name = "p";
    Name += std::to_string(Index);
    Name += ".ctrprj";
    const std::string Copy = Folder / Name;
    std::filesystem::copy_file(File, Copy);
    Open.push_back(std::make_unique<TTranslationProject>(Copy));
  }
  TTranslationProject Target(Folder / "target.ctrprj", "en");
  Target.AddLanguage("de");
  Target.AddForm("Kept");
  Target.GetForm(0)->AddComponent(*Open[3]->GetForm(2)->GetComponent(1));
  const Translation::TComponent Kept = *Open[3]->GetForm(2)->GetComponent(1);
  for (const int Index : {3, 0, 5}) {
    Open[Index]->Close();
    Open[Index].reset();
  }
  for (const int Index : {1, 2, 4})
    ExpectSample(*Open[Index], "project " + std::to_string(Index));
  EXPECT_EQ(Target.GetForm(0)->GetComponent(0)->GetCaption("de").Get(),
            TestSupport::SampleProject::Value("de", 68));
  EXPECT_EQ(Kept.GetCaption("de").Get(), TestSupport::SampleProject::Value("de", 68));
}

} // namespace
